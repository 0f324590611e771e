// LITH_SURFACE's cut of a lithology model by a surface grid: a 400 x 400 x
// 200 model of five types (32,000,000 voxels) cut by a wavy surface on the
// same x-y lattice (cut_model_at_surface), beside numpy cutting the same
// float32 voxels layer by layer with the same bands (z - dz / 2 to z + dz,
// a higher layer overwriting) as an outside run timed by itself (the
// python start and the file reads left out). Both grids are compared node
// by node: "agree" is 1 when they are identical.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/grid_object.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/plan_maps.h"

namespace {

// Two benchmarks share one model and one surface, both built on first use and kept for the whole
// run. The first leaves its last cut in our_cut. The second dumps the voxels, the surface and that
// cut to temporary files, lets a generated Python script repeat the cut, and reads back its time
// and the comparison. The second therefore needs the first to have run before it in the same
// process, which the order of registration gives.
constexpr int nx = 400, ny = 400, nz = 200;

std::string temp(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void write_model_options()
{
    settings_store = std::make_unique<ini_store>();
    for (const char* key : {"ALGORITHM", "DWEIGHT_DIRECTION", "DWEIGHT_STRENGTH", "IDW_HOR_INCREMENT",
                            "IDW_VERT_INCREMENT", "IDW_HORIZONTAL_EXPONENT", "IDW_VERTICAL_EXPONENT"})
        settings_store->write_integer("MOD", key, 0);
    settings_store->write_bool("MOD", "IDW_ALL_POINTS", false);
    settings_store->write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 10);
    settings_store->write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 5);
}

solid_model_object& model()
{
    static solid_model_object m = [] {
        write_model_options();
        solid_model_object s;
        // The maximum is the position of the last node, not the end of a cell: 400 nodes 10 apart
        // end at 3990.
        s.x_min = 0, s.x_spacing = 10, s.nx = nx, s.x_max = (nx - 1) * 10.0;
        s.y_min = 0, s.y_spacing = 10, s.ny = ny, s.y_max = (ny - 1) * 10.0;
        s.z_min = 0, s.z_spacing = 1, s.nz = nz, s.z_max = nz - 1;
        if (s.initialize(0)) std::abort();
        // The types run from 1 to 5 and differ between direct neighbours on every axis (steps of
        // 2, 3 and 1 modulo 5), so a cut that is one node off gives other values. Node (1, 2, 3)
        // gets 1 + 16 % 5 = 2.
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) s.set_node(i, j, k, float(1 + (7 * i + 3 * j + k) % 5));
        return s;
    }();
    return m;
}

grid_object& surface()
{
    static grid_object g = [] {
        grid_dimensions d{0, (nx - 1) * 10.0, 10, nx, 0, (ny - 1) * 10.0, 10, ny};
        grid_object s;
        s.set_dimensions(d);
        // The heights stay within 10 to 190, inside the model's 0 to 199, so the surface meets a
        // layer at every node.
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) s.set_node(i, j, 100 + 90 * std::sin(i / 37.0) * std::cos(j / 53.0));
        return s;
    }();
    return g;
}

grid_object our_cut;

void BM_cut_model_at_surface(benchmark::State& state)
{
    // Fetched before the loop, so that building them is not timed.
    const solid_model_object& m = model();
    const grid_object& s = surface();
    for (auto _ : state) {
        our_cut = grid_object();
        our_cut.set_dimensions({0, (nx - 1) * 10.0, 10, nx, 0, (ny - 1) * 10.0, 10, ny});
        // Starts from zeros as the script's numpy.zeros does; both sides count this preparation in
        // their time.
        our_cut.initialize(0.0);
        benchmark::DoNotOptimize(cut_model_at_surface(m, s, our_cut));
    }
}
BENCHMARK(BM_cut_model_at_surface)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_numpy_cut(benchmark::State& state)
{
    const std::string voxels = temp("lith_surface_bench_voxels.bin"), grids = temp("lith_surface_bench_grids.bin"),
                      script = temp("lith_surface_bench.py");
    {
        const solid_model_object& m = model();
        // x runs fastest, then y, then z, which is what the script's reshape(nz, ny, nx) expects.
        // The enclosing block closes both files, and so flushes them, before Python reads them.
        std::ofstream out(voxels, std::ios::binary);
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const float v = m.get_node(i, j, k);
                    out.write(reinterpret_cast<const char*>(&v), 4);
                }
        // The surface, then our cut, row by row.
        std::ofstream g(grids, std::ios::binary);
        for (grid_object* grid : {&surface(), &our_cut})
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const double v = grid->get_node(i, j);
                    g.write(reinterpret_cast<const char*>(&v), 8);
                }
    }
    // The script repeats the lattice sizes, the base 0.0 and the spacing 1.0 as literals, so they
    // must change together with the constants and model(). A surface at 100.7 lies in the bands of
    // layer 100 (99.5 to 101) and layer 101 (100.5 to 102); the later layer 101 wins.
    std::ofstream(script) << "import sys, time, numpy\n"
                             "nx, ny, nz = 400, 400, 200\n"
                             "v = numpy.fromfile(sys.argv[1], dtype='<f4').reshape(nz, ny, nx)\n"
                             "g = numpy.fromfile(sys.argv[2], dtype='<f8').reshape(2, ny, nx)\n"
                             "s, ours = g[0], g[1]\n"
                             "t = time.perf_counter()\n"
                             "out = numpy.zeros((ny, nx))\n"
                             "for k in range(nz):\n"
                             "    z = 0.0 + k * 1.0\n"
                             "    m = (s >= z - 1.0 / 2) & (s <= z + 1.0)\n"
                             "    out[m] = v[k][m]\n"
                             "ms = (time.perf_counter() - t) * 1000\n"
                             "print('%.3f %d %g' % (ms, int(numpy.array_equal(out, ours)), abs(out - ours).max()))\n";
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script + " " + voxels + " " + grids).c_str(), "r");
        double ms = 0, largest = 0;
        int agree = 0;
        // All three numbers must be read; otherwise the run is marked as an error and the values
        // not read stay 0.
        if (p == nullptr || std::fscanf(p, "%lf %d %lf", &ms, &agree, &largest) != 3)
            state.SkipWithError("no output from numpy");
        if (p != nullptr) pclose(p);
        // This is the time to set beside ours; the benchmark's own time also holds the Python
        // start and the file reads.
        state.counters["numpy_ms"] = ms;
        state.counters["agree"] = agree;
        state.counters["largest_difference"] = largest;
    }
    std::filesystem::remove(voxels);
    std::filesystem::remove(grids);
    std::filesystem::remove(script);
}
BENCHMARK(BM_numpy_cut)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
