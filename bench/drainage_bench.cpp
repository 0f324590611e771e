// The flow tracer over every node of a 1000 x 1000 valley (as the
// drainage count grid traces it) and the pit removal of a 1000 x 1000
// surface with seeded random single-node pits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/grid_object.h"
#include "gridtools/drainage.h"

namespace {

grid_object square_grid(int32_t n)
{
    grid_object g;
    g.set_dimensions({0, n - 1.0, 1, n, 0, n - 1.0, 1, n});
    return g;
}

void BM_trace_every_node(benchmark::State& state)
{
    const int32_t n = 1000;
    // Slope and aspect of a valley along y: flow toward the axis and south.
    grid_object slope = square_grid(n), aspect = square_grid(n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            slope.nodes[i][j] = 20;
            aspect.nodes[i][j] = i < n / 2 ? 116.6 : 243.4;
        }
    const flow_tracer tracer(slope, aspect, 0, 90);
    for (auto _ : state) {
        int64_t steps = 0;
        for (int32_t i = 1; i < n; ++i)
            for (int32_t j = 1; j < n; ++j) tracer.trace(i, j, [&steps](const flow_step&) { ++steps; });
        benchmark::DoNotOptimize(steps);
    }
    state.SetItemsProcessed(state.iterations() * (n - 1) * (n - 1));
}
BENCHMARK(BM_trace_every_node)->Unit(benchmark::kMillisecond);

void BM_remove_pits(benchmark::State& state)
{
    const int32_t n = 1000;
    grid_object source = square_grid(n);
    std::mt19937_64 generator(1000);
    std::uniform_int_distribution<int32_t> node(2, n - 3);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) source.nodes[i][j] = 0.5 * i + 0.25 * j;
    for (int k = 0; k < 10000; ++k) source.nodes[node(generator)][node(generator)] -= 50;
    for (auto _ : state) {
        state.PauseTiming();
        grid_object g = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(remove_grid_pits(g));
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_remove_pits)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
