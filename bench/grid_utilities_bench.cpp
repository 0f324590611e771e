// The small-area removal over 3000 x 3000 nodes, once as one area covering
// the whole grid (the deepest search) and once over seeded random blobs,
// and the slope and aspect grids of a 2000 x 2000 grid with their
// first-derivative file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "core/globals.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/grid_utilities.h"

namespace {

// Times the area filter and the slope and aspect computation on square grids with nodes at 0 to n
// - 1, one unit apart, so a node's index is also its coordinate. Both filter cases keep an
// untouched source and hand each iteration its own copy. The slope case works on file paths, so
// file access counts in its time.
grid_object square_grid(int32_t n)
{
    grid_object g;
    g.set_dimensions({0, n - 1.0, 1, n, 0, n - 1.0, 1, n});
    return g;
}

void BM_min_area_one_area(benchmark::State& state)
{
    grid_object source = square_grid(3000);
    // With one value everywhere, no node falls on the other side of 0.5, so all 9,000,000 form a
    // single area.
    source.initialize(1);
    collecting_run_context context;
    for (auto _ : state) {
        // Copying 72 MB of nodes would distort the result, so the clock stops for it.
        state.PauseTiming();
        grid_object g = source;
        state.ResumeTiming();
        grid_min_area_filter_object::filter(g, 0.5, 100, context);
        benchmark::DoNotOptimize(g.nodes[0][0]);
    }
    // The product starts from the 64-bit iteration count; in 32 bits it would overflow from 239
    // iterations on.
    state.SetItemsProcessed(state.iterations() * 3000 * 3000);
}
BENCHMARK(BM_min_area_one_area)->Unit(benchmark::kMillisecond);

void BM_min_area_random_blobs(benchmark::State& state)
{
    grid_object source = square_grid(3000);
    // The fixed seed gives the same blobs in every run, which keeps timings comparable.
    std::mt19937_64 generator(3000);
    std::uniform_real_distribution<double> value(0.0, 1.0);
    for (auto& column : source.nodes)
        for (double& v : column) v = value(generator);
    collecting_run_context context;
    for (auto _ : state) {
        state.PauseTiming();
        grid_object g = source;
        state.ResumeTiming();
        // Uniform values against 0.6 put about 40 % of the nodes above it, scattered in many small
        // groups.
        grid_min_area_filter_object::filter(g, 0.6, 5, context);
        benchmark::DoNotOptimize(g.nodes[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * 3000 * 3000);
}
BENCHMARK(BM_min_area_random_blobs)->Unit(benchmark::kMillisecond);

void BM_slope_aspect(benchmark::State& state)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "grid_utilities_bench";
    std::filesystem::create_directories(folder);
    // The closing slash lets a file name be appended directly.
    user_folder = folder.string() + "/";
    grid_object g = square_grid(2000);
    // The tilt of 0.2 per column adds to a wave whose slope along i reaches 50 / 97, about 0.52.
    for (int32_t i = 0; i < 2000; ++i)
        for (int32_t j = 0; j < 2000; ++j) g.nodes[i][j] = 50 * std::sin(i / 97.0) * std::cos(j / 61.0) + 0.2 * i;
    const std::string in = (folder / "surface.grd").string();
    // A true result means the save failed.
    if (g.save_to_file(in)) {
        state.SkipWithError("cannot write the input grid");
        return;
    }
    collecting_run_context context;
    for (auto _ : state) {
        const io_error e = compute_slope_aspect_grids(in, (folder / "slope.grd").string(),
                                                      (folder / "aspect.grd").string(), context);
        if (e) state.SkipWithError(e.text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 2000);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_slope_aspect)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
