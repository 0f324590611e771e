// Distance-classed reserves of a 200 x 200 x 100 voxel model against
// 5,000 seeded samples: the k-d tree beside the scan of every sample for
// every voxel. Both must give the same four class volumes.
#include <benchmark/benchmark.h>

#include <random>

#include "core/solid_model.h"
#include "gridtools/solid_operations.h"

namespace {

// Times classify_distance_reserves on one shared voxel model and sample set, with its last
// argument true in one case and false in the other. The first call to data() builds the fixture,
// and both cases call it before their loops, so construction stays off the clock. Each case then
// hands its result to report, which publishes the four class figures as counters for comparison
// between the two.
struct fixture {
    solid_model_object model;
    std::vector<xyzg_point> points;
    fixture()
    {
        // Each maximum is the last node, (200 - 1) * 5 = 995 and (100 - 1) * 2 = 198, and must
        // follow a changed count or spacing.
        model.x_min = 0, model.x_spacing = 5, model.nx = 200, model.x_max = 995;
        model.y_min = 0, model.y_spacing = 5, model.ny = 200, model.y_max = 995;
        model.z_min = 0, model.z_spacing = 2, model.nz = 100, model.z_max = 198;
        model.initialize(0);
        // Voxels and samples draw from this one generator in turn, so a different voxel count also
        // moves the samples.
        std::mt19937 random(20261216);
        std::uniform_real_distribution<double> unit(0, 1);
        for (float& v : model.voxels) v = unit(random) < 0.4 ? 1.0f : 0.0f;
        for (int n = 0; n < 5000; ++n) points.push_back({unit(random) * 995, unit(random) * 995, unit(random) * 198, 0});
    }
};

const fixture& data()
{
    static const fixture f;
    return f;
}

void report(benchmark::State& state, const distance_reserves& r)
{
    state.counters["proven"] = r.proven;
    state.counters["probable"] = r.probable;
    state.counters["inferred"] = r.inferred;
    state.counters["unclassified"] = r.unclassified;
}

void BM_DistanceReservesTree(benchmark::State& state)
{
    const fixture& f = data();
    distance_reserves r;
    for (auto _ : state) benchmark::DoNotOptimize(r = classify_distance_reserves(f.model, f.points, 10, 20, 40, true));
    report(state, r);
}

void BM_DistanceReservesScan(benchmark::State& state)
{
    const fixture& f = data();
    distance_reserves r;
    for (auto _ : state) benchmark::DoNotOptimize(r = classify_distance_reserves(f.model, f.points, 10, 20, 40, false));
    report(state, r);
}

} // namespace

BENCHMARK(BM_DistanceReservesTree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DistanceReservesScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
