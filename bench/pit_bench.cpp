// EXTRACT_SOLID's optimiser on a 200 x 200 x 100 grade model with a block
// of 10,000 ore voxels at depth under flat ground: three passes (the
// maximum depth shrinks twice), the cones within each apex's box on all
// threads. Beside it the floating cones alone on a model an eighth the
// size (100 x 100 x 50, 1,296 ore voxels): the bounded cones against the
// scan of every voxel for every apex, with the count of voxels whose class
// differs (0 expected).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/grid_object.h"
#include "core/solid_model.h"
#include "gridtools/pit_extraction.h"

namespace {

namespace fs = std::filesystem;

struct files {
    std::string folder, ground, grades;
    files()
    {
        folder = (fs::temp_directory_path() / "ov_pit_bench").string() + "/";
        fs::create_directories(folder);
        ground = folder + "ground.grd";
        grades = folder + "grades.mod";
        grid_object g;
        g.set_dimensions({0, 995, 5, 200, 0, 995, 5, 200});
        g.initialize(200);
        g.save_to_file(ground);
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 5, m.nx = 200, m.x_max = 995;
        m.y_min = 0, m.y_spacing = 5, m.ny = 200, m.y_max = 995;
        m.z_min = 0, m.z_spacing = 2, m.nz = 100, m.z_max = 198;
        m.initialize(0.1f);
        // 25 x 25 x 16 voxels of grade 3 at z 80 to 110.
        for (int i = 88; i < 113; ++i)
            for (int j = 88; j < 113; ++j)
                for (int k = 40; k < 56; ++k) m.set_node(i, j, k, 3);
        m.save_to_file(grades);
    }
    ~files() { fs::remove_all(folder); }
};

void BM_PitThreePasses(benchmark::State& state)
{
    static const files f;
    pit_settings s;
    s.threshold_min = 2, s.threshold_max = 5;
    s.max_slope = -45;
    s.optimize = true;
    s.max_stripping_ratio = 1;
    s.depth_increment = 20;
    pit_run run;
    for (auto _ : state) run = extract_pit(f.ground, f.grades, f.folder + "pit.grd", f.folder + "out.mod", s);
    state.counters["passes"] = run.passes;
    state.counters["ore_volume"] = run.results.ore_volume;
    state.counters["stripping_ratio"] = run.results.stripping_ratio;
}

pit_lattice eighth_lattice()
{
    pit_lattice l;
    l.nx = 100, l.ny = 100, l.nz = 50;
    l.x_spacing = 5, l.y_spacing = 5, l.z_spacing = 2;
    l.classes.assign(std::size_t(l.nx * l.ny * l.nz), pit_waste);
    for (int i = 44; i < 56; ++i)
        for (int j = 44; j < 56; ++j)
            for (int k = 20; k < 29; ++k) l.classes[l.index(i, j, k)] = pit_target;
    return l;
}

void BM_ConesBounded(benchmark::State& state)
{
    pit_lattice l;
    for (auto _ : state) {
        l = eighth_lattice();
        mark_floating_cones(l, -45, true);
    }
    pit_lattice full = eighth_lattice();
    mark_floating_cones(full, -45, false);
    int64_t differing = 0;
    for (std::size_t n = 0; n < l.classes.size(); ++n) differing += l.classes[n] != full.classes[n];
    state.counters["differing"] = double(differing);
}

void BM_ConesFullScan(benchmark::State& state)
{
    pit_lattice l;
    for (auto _ : state) {
        l = eighth_lattice();
        mark_floating_cones(l, -45, false);
    }
}

} // namespace

BENCHMARK(BM_PitThreePasses)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConesBounded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConesFullScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
