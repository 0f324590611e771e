// The average-minimum-distance walk of the dimension scans over random
// point sets, up to 100,000 points, and over stacked points: 40,000 at one
// place, and 40,000 in a few clusters of equal coordinates.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/project_dimensions.h"

namespace {

// Times average_minimum_distance on generated points, called directly on scattered and on stacked
// sets, then reached through scan_datasheet_cells, which gets its cells as text from a callback.
// The points come from random_points in each case, straight or by way of clustered_points. Each
// case makes its input before its timing loop, so only the scan is measured, and hands a result to
// DoNotOptimize so that the call can't be dropped.
std::vector<xy_point> random_points(std::size_t n)
{
    // The seed is fixed, so every run gets the same points, and a smaller set is the beginning of
    // a larger one.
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

// 40,000 points at one place (clusters = 1), or spread over a few places
// of a random field, each place holding an equal share.
std::vector<xy_point> clustered_points(std::size_t n, std::size_t clusters)
{
    const auto places = random_points(clusters);
    std::vector<xy_point> points(n);
    // 7919 is prime and shares no factor with the cluster counts used, so the step visits every
    // place in turn: with 5 clusters the places go 0, 4, 3, 2, 1 and each gets 8,000 points.
    // clusters must not be zero.
    for (std::size_t i = 0; i < n; ++i) points[i] = places[(i * 7919) % clusters];
    return points;
}

void average_minimum_distance_clustered(benchmark::State& state)
{
    const auto clusters = static_cast<std::size_t>(state.range(0));
    const auto rule = state.range(1) == 0 ? coincident_rule::ignore : coincident_rule::count_as_zero;
    const auto points = clustered_points(40000, clusters);
    for (auto _ : state) {
        const auto r = average_minimum_distance(points, rule);
        benchmark::DoNotOptimize(r.sum);
    }
    state.SetLabel(std::to_string(clusters) + (clusters == 1 ? " place, " : " places, ") +
                   (rule == coincident_rule::ignore ? "boreholes" : "datasheet points"));
}
BENCHMARK(average_minimum_distance_clustered)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({200, 0})
    ->Unit(benchmark::kMillisecond);

void datasheet_scan_random(benchmark::State& state)
{
    const auto points = random_points(100000);
    datasheet_cells sheet;
    // Row 0 counts too, though the callback returns an empty cell for it; point i sits in row i +
    // 1.
    sheet.row_count = static_cast<int>(points.size()) + 1;
    // The text is made here, outside the timing; to_string keeps six decimals.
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
