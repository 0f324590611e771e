// The average-minimum-distance walk of the dimension scans over random
// point sets, up to 100,000 points.
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/project_dimensions.h"

namespace {

std::vector<xy_point> random_points(std::size_t n)
{
    std::mt19937_64 random(20260515);
    std::uniform_real_distribution<double> easting(500000, 510000), northing(4000000, 4010000);
    std::vector<xy_point> points(n);
    for (auto& p : points) p = {easting(random), northing(random)};
    return points;
}

void average_minimum_distance_random(benchmark::State& state)
{
    const auto points = random_points(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto r = average_minimum_distance(points, coincident_rule::ignore);
        benchmark::DoNotOptimize(r.sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(average_minimum_distance_random)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void datasheet_scan_random(benchmark::State& state)
{
    const auto points = random_points(100000);
    datasheet_cells sheet;
    sheet.row_count = static_cast<int>(points.size()) + 1;
    std::vector<std::string> xs, ys;
    for (const auto& p : points) {
        xs.push_back(std::to_string(p.x));
        ys.push_back(std::to_string(p.y));
    }
    sheet.cell = [&](int column, int row) -> std::string {
        if (row < 1) return {};
        return column == 1 ? xs[row - 1] : column == 2 ? ys[row - 1] : "10";
    };
    const dimension_scan_options options;
    const datasheet_scan_settings settings;
    for (auto _ : state) {
        const auto r = scan_datasheet_cells({}, sheet, settings, options, [](int64_t) { return true; });
        benchmark::DoNotOptimize(r.average);
    }
}
BENCHMARK(datasheet_scan_random)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
