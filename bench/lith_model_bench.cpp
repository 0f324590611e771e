// LITH_MODEL's modelling run (solid_model_object::make_lithology_model_on_lattice
// with the outlier fill, the model file written) over synthetic projects
// of 500, 1,000 and 2,000 vertical boreholes sampled every 2.5 units down
// the hole, beside scipy's cKDTree nearest-point model of the same voxels
// (every voxel takes the code of its nearest point), run as an outside
// program on the 2,000 boreholes. The counter "equal_pct" is the share of
// the voxels where the two models hold the same code; "points" shows how
// the input grows with the boreholes. The neighbour search alone runs at
// 500, 1,000, 2,000 and 8,000 boreholes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "gridding/control_points.h"
#include "gridding/solid_modelling.h"

namespace fs = std::filesystem;

namespace {

std::string scratch_root;

// The scratch folder goes at the end of the run, whichever benchmarks ran.
struct scratch_cleanup {
    ~scratch_cleanup()
    {
        std::error_code ec;
        if (!scratch_root.empty()) fs::remove_all(scratch_root, ec);
    }
} cleanup_at_exit;

std::string scratch(const std::string& name)
{
    if (scratch_root.empty()) {
        std::string folder = "/tmp/lith_model_bench.XXXXXX";
        if (!::mkdtemp(folder.data())) throw std::runtime_error("no scratch folder");
        scratch_root = folder;
        user_folder = scratch_root + "/";
        settings_store = std::make_unique<ini_store>();
        for (const char* key : {"RANDOMIZE", "INTERPOLATE_OUTLIERS"})
            settings_store->write_bool("LITHOMOD", key, std::string(key) == "INTERPOLATE_OUTLIERS");
        for (const char* key : {"UPPER_FILTER", "LOWER_FILTER"}) settings_store->write_bool("STRATABOUND", key, false);
        settings_store->write_bool("MODEL_TILTING", "TILT", false);
        settings_store->write_bool("MODEL_WARPING", "WARP", false);
    }
    return scratch_root + "/" + name;
}

// The lattice: 10,000 x 10,000 every 50 (201 x 201 nodes), z 140 .. 200
// every 2.5 (25 layers, the heights every hole passes): 1,010,025 voxels.
solid_model_object lattice()
{
    solid_model_object m;
    m.x_min = 0, m.x_max = 10000, m.x_spacing = 50, m.nx = 201;
    m.y_min = 0, m.y_max = 10000, m.y_spacing = 50, m.ny = 201;
    m.z_min = 140, m.z_max = 200, m.z_spacing = 2.5, m.nz = 25;
    return m;
}

// Holes at random places with collars at 200 .. 210, 70 .. 80 deep,
// sampled every 2.5 from the collar; six codes in layers that wave across
// the project.
std::vector<xyzg_point> project_points(int boreholes)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> place(0, 10000), collar(200, 210), depth(70, 80);
    std::vector<xyzg_point> points;
    for (int b = 0; b < boreholes; ++b) {
        const double x = place(random), y = place(random), top = collar(random), bottom = depth(random);
        for (double d = 0; d <= bottom; d += 2.5) {
            const double z = top - d;
            const double level = z + 10 * std::sin(x / 900) + 8 * std::cos(y / 700);
            points.push_back({x, y, z, double(1 + int(std::floor(level / 15)) % 6)});
        }
    }
    return points;
}

std::vector<float> our_voxels;

void run_ours(benchmark::State& state, int boreholes)
{
    const std::vector<xyzg_point> points = project_points(boreholes);
    const std::string file = scratch("ours.mod");
    for (auto _ : state) {
        solid_model_object m = lattice();
        if (!m.make_lithology_model_on_lattice(file, points)) {
            state.SkipWithError("the model was not made");
            return;
        }
        our_voxels = m.voxels;
    }
    state.counters["boreholes"] = boreholes;
    state.counters["points"] = double(points.size());
    state.counters["voxels"] = double(our_voxels.size());
}

void lith_model_500(benchmark::State& state) { run_ours(state, 500); }
void lith_model_1000(benchmark::State& state) { run_ours(state, 1000); }
void lith_model_2000_ours(benchmark::State& state) { run_ours(state, 2000); }
BENCHMARK(lith_model_500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(lith_model_1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(lith_model_2000_ours)->Iterations(1)->Unit(benchmark::kMillisecond);

// The neighbour search alone (each point's nearest level point), whose
// cost the voxels do not hide: n log n in the points.
void lith_level_neighbours(benchmark::State& state)
{
    const std::vector<xyzg_point> points = project_points(int(state.range(0)));
    std::vector<double> distances;
    for (auto _ : state)
        if (!level_neighbour_distances(points, distances, program_run_context())) state.SkipWithError("stopped");
    state.counters["points"] = double(points.size());
}
BENCHMARK(lith_level_neighbours)->Arg(500)->Arg(1000)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void lith_model_2000_scipy(benchmark::State& state)
{
    if (our_voxels.empty()) {
        state.SkipWithError("our model was not made");
        return;
    }
    const std::vector<xyzg_point> points = project_points(2000);
    const std::string input = scratch("points.f64"), output = scratch("scipy.f32"), seconds = scratch("seconds.txt");
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(points.data()), std::streamsize(points.size() * sizeof(xyzg_point)));
    }
    const solid_model_object m = lattice();
    char axes[256];
    std::snprintf(axes, sizeof axes, "%.17g,%.17g,%d,%.17g,%.17g,%d,%.17g,%.17g,%d", m.x_min, m.x_spacing, m.nx,
                  m.y_min, m.y_spacing, m.ny, m.z_min, m.z_spacing, m.nz);
    // The voxels in our order: column outermost, then row, layer innermost.
    const std::string script = std::string(
                                   "import sys,time,numpy as np\n"
                                   "from scipy.spatial import cKDTree\n"
                                   "p=np.fromfile(sys.argv[1],dtype=np.float64).reshape(-1,4)\n"
                                   "a=[float(v) for v in sys.argv[2].split(',')]\n"
                                   "t=time.perf_counter()\n"
                                   "x=a[0]+a[1]*np.arange(int(a[2]));y=a[3]+a[4]*np.arange(int(a[5]));"
                                   "z=a[6]+a[7]*np.arange(int(a[8]))\n"
                                   "X,Y,Z=np.meshgrid(x,y,z,indexing='ij')\n"
                                   "q=np.column_stack([X.ravel(),Y.ravel(),Z.ravel()])\n"
                                   "_,i=cKDTree(p[:,:3]).query(q,workers=-1)\n"
                                   "g=p[i,3].astype(np.float32)\n"
                                   "g.tofile(sys.argv[3])\n"
                                   "sys.stdout.write('%.6f\\n'%(time.perf_counter()-t))\n");
    ::setenv("LITH_MODEL_SCRIPT", script.c_str(), 1);
    for (auto _ : state) {
        const std::string command = "/usr/bin/python3 -c \"$LITH_MODEL_SCRIPT\" '" + input + "' '" + axes + "' '" +
                                    output + "' > '" + seconds + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("python3 failed");
            return;
        }
        std::ifstream timing(seconds);
        double s = 0;
        timing >> s;
        state.SetIterationTime(s);
    }
    std::ifstream in(output, std::ios::binary);
    std::vector<float> theirs(our_voxels.size());
    in.read(reinterpret_cast<char*>(theirs.data()), std::streamsize(theirs.size() * sizeof(float)));
    std::size_t equal = 0;
    if (in)
        for (std::size_t n = 0; n < theirs.size(); ++n) equal += theirs[n] == our_voxels[n];
    state.counters["equal_pct"] = 100.0 * double(equal) / double(theirs.size());
}
BENCHMARK(lith_model_2000_scipy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
