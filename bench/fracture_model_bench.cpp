// FRAC_MODEL's disc loop: a 100 x 100 x 50 model (500,000 voxels) over
// 1,000 fracture discs of random centre, azimuth, inclination and radius,
// every voxel taking its distance to the nearest disc (the model file
// loaded, filled by X slice on the threads and saved, as the builder runs
// it), on 2 threads and on all the machine has. Beside it numpy computes
// the same distances by brute force in double precision, timed by itself
// (the python start and the file reads left out), and compares them with
// our model: "largest_relative" is the largest difference relative to the
// distance (or to 1 below 1).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "gridding/control_points.h"
#include "gridtools/fracture_discs.h"

namespace {

constexpr int nx = 100, ny = 100, nz = 50, disc_count = 1000;

std::string bench_temp(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

const std::vector<fracture_point>& discs()
{
    static const std::vector<fracture_point> d = [] {
        std::mt19937 random(2006);
        std::uniform_real_distribution<double> x(0, 990), z(0, 490), azimuth(0, 360), dip(0, 90), radius(5, 60);
        std::vector<fracture_point> out;
        for (int n = 0; n < disc_count; ++n) out.push_back({x(random), x(random), z(random), azimuth(random),
                                                            dip(random), radius(random), 0});
        return out;
    }();
    return d;
}

const std::string& model_file()
{
    static const std::string file = bench_temp("fracture_model_bench.mod");
    return file;
}

void write_empty_model()
{
    solid_model_object m;
    m.x_min = 0, m.x_spacing = 10, m.nx = nx, m.x_max = (nx - 1) * 10.0;
    m.y_min = 0, m.y_spacing = 10, m.ny = ny, m.y_max = (ny - 1) * 10.0;
    m.z_min = 0, m.z_spacing = 10, m.nz = nz, m.z_max = (nz - 1) * 10.0;
    if (m.initialize(0) || m.save_to_file(model_file())) std::abort();
}

void run_disc_loop(benchmark::State& state, int threads)
{
    if (!settings_store) settings_store = std::make_unique<ini_store>();
    omp_set_num_threads(threads);
    for (auto _ : state) {
        state.PauseTiming();
        write_empty_model();
        std::vector<fracture_point> fractures = discs();
        state.ResumeTiming();
        if (io_error e = interpolate_disc_model(model_file(), std::move(fractures))) state.SkipWithError(e.text.c_str());
    }
    state.counters["threads"] = threads;
    state.counters["voxels"] = double(nx) * ny * nz;
    state.counters["discs"] = disc_count;
}

void BM_fracture_model_2_threads(benchmark::State& state) { run_disc_loop(state, 2); }
BENCHMARK(BM_fracture_model_2_threads)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_fracture_model_all_threads(benchmark::State& state) { run_disc_loop(state, omp_get_num_procs()); }
BENCHMARK(BM_fracture_model_all_threads)->Unit(benchmark::kMillisecond)->Iterations(1);

// After the runs above: numpy's distances against the model they left.
void BM_numpy_disc_distances(benchmark::State& state)
{
    const std::string disc_file = bench_temp("fracture_model_bench_discs.bin"),
                      script = bench_temp("fracture_model_bench.py");
    {
        std::ofstream out(disc_file, std::ios::binary);
        for (const fracture_point& d : discs()) {
            const double v[6] = {d.x, d.y, d.z, d.azimuth, d.inclination, d.radius};
            out.write(reinterpret_cast<const char*>(v), sizeof v);
        }
    }
    std::ofstream(script) <<
        "import sys, time, numpy\n"
        "nx, ny, nz = 100, 100, 50\n"
        "discs = numpy.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 6)\n"
        "ours = numpy.loadtxt(sys.argv[2], skiprows=12).reshape(nz, ny, nx)\n"
        "t = time.perf_counter()\n"
        "z, y, x = numpy.meshgrid(10.0 * numpy.arange(nz), 10.0 * numpy.arange(ny), 10.0 * numpy.arange(nx),\n"
        "                         indexing='ij')\n"
        "best = numpy.full(x.shape, numpy.inf)\n"
        "for cx, cy, cz, a, i, r in discs:\n"
        "    a, i = numpy.radians(a), numpy.radians(i)\n"
        "    n = (numpy.sin(a) * numpy.sin(i), numpy.cos(a) * numpy.sin(i), numpy.cos(i))\n"
        "    px, py, pz = x - cx, y - cy, z - cz\n"
        "    h = px * n[0] + py * n[1] + pz * n[2]\n"
        "    rho = numpy.sqrt(numpy.maximum(px * px + py * py + pz * pz - h * h, 0))\n"
        "    d = numpy.where(rho < r, numpy.abs(h), numpy.hypot(h, rho - r))\n"
        "    numpy.minimum(best, d, out=best)\n"
        "ms = (time.perf_counter() - t) * 1000\n"
        "worst = (numpy.abs(ours - best) / numpy.maximum(best, 1.0)).max()\n"
        "print('%.3f %g' % (ms, worst))\n";
    for (auto _ : state) {
        FILE* p = popen(("/usr/bin/python3 " + script + " " + disc_file + " " + model_file()).c_str(), "r");
        double ms = 0, worst = 1;
        if (p == nullptr || std::fscanf(p, "%lf %lf", &ms, &worst) != 2) state.SkipWithError("no output from numpy");
        if (p != nullptr) pclose(p);
        state.counters["numpy_ms"] = ms;
        state.counters["largest_relative"] = worst;
    }
    std::filesystem::remove(disc_file);
    std::filesystem::remove(script);
    std::filesystem::remove(model_file());
}
BENCHMARK(BM_numpy_disc_distances)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
