// The duplicate point filter (DUPECHECK) of the borehole XYZG extractors
// on 1,000,000 points, beside scipy's cKDTree.query_pairs(1e-6) on the
// same points as an outside run timed by itself (the python start and the
// file read left out). A tenth of the points repeat an earlier one within
// 1e-7 (the duplicates two holes with identical collars give); the rest
// lie apart. Both sides remove a point when it lies within 1e-6 of one
// kept before it, and report how many they removed and the sum of their
// indices, which must agree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "striplogs/point_extractors.h"

namespace {

// What our filter removed, for the agreement with scipy.
int64_t our_removed = -1;
double our_index_sum = -1;

constexpr int point_count = 1'000'000;

const std::vector<xyzg_point>& points()
{
    static const std::vector<xyzg_point> p = [] {
        std::mt19937_64 engine(29);
        std::uniform_real_distribution<double> plan(0, 10'000), depth(-500, 500), jitter(-1e-7, 1e-7);
        std::uniform_int_distribution<int> tenth(0, 9);
        std::vector<xyzg_point> out;
        out.reserve(point_count);
        for (int i = 0; i < point_count; ++i) {
            if (i > 0 && tenth(engine) == 0) {
                const xyzg_point& o = out[std::uniform_int_distribution<int>(0, i - 1)(engine)];
                out.push_back({o.x + jitter(engine), o.y + jitter(engine), o.z + jitter(engine), double(i)});
            } else {
                out.push_back({plan(engine), plan(engine), depth(engine), double(i)});
            }
        }
        return out;
    }();
    return p;
}

std::string temp(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_dupecheck(benchmark::State& state)
{
    settings_store = std::make_unique<ini_store>();
    settings_store->write_bool("DUPECHECK", "ACTIVE", true);
    settings_store->write_bool("XYZG_FILTER", "FILTER", false);
    for (const char* key : {"UPPER_FILTER", "LOWER_FILTER", "IGNORE_POINTS"})
        settings_store->write_bool("STRATABOUND", key, false);
    settings_store->write_bool("SHOWFILTER", "ACTIVE", false);
    const std::vector<xyzg_point>& input = points();
    for (auto _ : state) {
        int64_t removed = 0;
        std::vector<xyzg_point> kept;
        {
            data_to_xyzg_object filter;
            for (const xyzg_point& p : input) filter.add_point(p.x, p.y, p.z, p.g, "Bench");
            removed = filter.duplicates;
            kept = std::move(filter.points);
        }
        // The removed indices: all minus the kept ones (g is the index).
        double sum = double(point_count) * (point_count - 1) / 2;
        for (const xyzg_point& p : kept) sum -= p.g;
        state.counters["removed"] = double(removed);
        state.counters["index_sum"] = sum;
        our_removed = removed, our_index_sum = sum;
    }
}
BENCHMARK(BM_dupecheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_scipy_query_pairs(benchmark::State& state)
{
    const std::string data = temp("dupecheck_bench.bin"), script = temp("dupecheck_bench.py");
    {
        std::ofstream out(data, std::ios::binary);
        for (const xyzg_point& p : points()) out.write(reinterpret_cast<const char*>(&p), 24);
    }
    std::ofstream(script) << "import sys, time, numpy\n"
                             "from scipy.spatial import cKDTree\n"
                             "p = numpy.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 3)\n"
                             "t = time.perf_counter()\n"
                             "pairs = cKDTree(p).query_pairs(1e-6, output_type='ndarray')\n"
                             "pairs.sort(axis=1)\n"
                             "pairs = pairs[numpy.lexsort((pairs[:, 0], pairs[:, 1]))]\n"
                             "removed = numpy.zeros(len(p), dtype=bool)\n"
                             "for i, j in pairs:\n"
                             "    if not removed[i]:\n"
                             "        removed[j] = True\n"
                             "ms = (time.perf_counter() - t) * 1000\n"
                             "print('%.3f %d %.0f' % (ms, removed.sum(), numpy.flatnonzero(removed).sum()))\n";
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script + " " + data).c_str(), "r");
        double ms = 0, sum = 0;
        long removed = 0;
        if (p == nullptr || std::fscanf(p, "%lf %ld %lf", &ms, &removed, &sum) != 3)
            state.SkipWithError("no output from scipy");
        if (p != nullptr) pclose(p);
        state.counters["scipy_ms"] = ms;
        state.counters["removed"] = double(removed);
        state.counters["index_sum"] = sum;
        state.counters["agree"] = our_removed == removed && our_index_sum == sum;
    }
    std::filesystem::remove(data);
    std::filesystem::remove(script);
}
BENCHMARK(BM_scipy_query_pairs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
