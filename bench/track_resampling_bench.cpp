// IDATA_EXPORT's inverse-distance resampling (1/d², a d² of 0 as 1e-6)
// of 2,000 vertical boreholes of 500 intervals each, every unit of depth
// down 500, beside numpy computing the same samples from the same values
// as an outside run timed by itself (the python start and the file read
// left out). Both report the sum of the sampled values, which must agree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "striplogs/track_extraction.h"

namespace {

// Our sum of the samples, for the agreement with numpy's.
double our_sum = 0;

constexpr int borehole_count = 2'000, interval_count = 500;
constexpr double total_depth = 500;

// The intervals of each borehole: 500 of one unit each with random values.
const std::vector<std::vector<interval_record>>& boreholes()
{
    static const std::vector<std::vector<interval_record>> b = [] {
        std::mt19937_64 engine(41);
        std::uniform_real_distribution<double> value(0, 100);
        std::vector<std::vector<interval_record>> out(borehole_count);
        for (auto& intervals : out)
            for (int k = 0; k < interval_count; ++k) {
                interval_record r{};
                r.depth1 = k, r.depth2 = k + 1, r.mid_depth = k + 0.5, r.g = value(engine);
                intervals.push_back(r);
            }
        return out;
    }();
    return b;
}

std::string temp(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_idata_weighted_resampling(benchmark::State& state)
{
    settings_store = std::make_unique<ini_store>();
    for (auto _ : state) {
        idata_handler_object h;
        h.resample = true;
        h.resample_interval = 1;
        h.weighted_average = true;
        double sum = 0;
        size_t count = 0;
        for (int b = 0; b < borehole_count; ++b) {
            TWorm path(1, 1000.0 * b, 0, 100, total_depth);
            h.records.clear();
            h.resample_weighted(boreholes()[size_t(b)], total_depth, path);
            for (const interval_record& r : h.records) sum += r.g;
            count += h.records.size();
        }
        state.counters["samples"] = double(count);
        state.counters["g_sum"] = sum;
        our_sum = sum;
    }
}
BENCHMARK(BM_idata_weighted_resampling)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_numpy_weighted_resampling(benchmark::State& state)
{
    const std::string data = temp("track_resampling_bench.bin"), script = temp("track_resampling_bench.py");
    {
        std::ofstream out(data, std::ios::binary);
        for (const auto& intervals : boreholes())
            for (const interval_record& r : intervals) out.write(reinterpret_cast<const char*>(&r.g), 8);
    }
    std::ofstream(script) << "import sys, time, numpy\n"
                             "g = numpy.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 500)\n"
                             "t = time.perf_counter()\n"
                             "mids = numpy.arange(500) + 0.5\n"
                             "p = numpy.arange(500) + 0.5\n"
                             "d2 = (p[:, None] - mids[None, :]) ** 2\n"
                             "d2[d2 == 0] = 1e-6\n"
                             "w = 1 / d2\n"
                             "samples = (g @ w.T) / w.sum(axis=1)\n"
                             "ms = (time.perf_counter() - t) * 1000\n"
                             "print('%.3f %d %.17g' % (ms, samples.size, samples.sum()))\n";
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script + " " + data).c_str(), "r");
        double ms = 0, sum = 0;
        long count = 0;
        if (p == nullptr || std::fscanf(p, "%lf %ld %lf", &ms, &count, &sum) != 3)
            state.SkipWithError("no output from numpy");
        if (p != nullptr) pclose(p);
        state.counters["numpy_ms"] = ms;
        state.counters["samples"] = double(count);
        state.counters["g_sum"] = sum;
        if (our_sum != 0) state.counters["relative_difference"] = std::abs(our_sum - sum) / std::abs(sum);
    }
    std::filesystem::remove(data);
    std::filesystem::remove(script);
}
BENCHMARK(BM_numpy_weighted_resampling)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
