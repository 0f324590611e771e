// LITH_FENCE's panels: ten fence panels cut from a lithology model of
// 500 x 500 x 200 voxels (e2_object::model_fence_panel, each panel grid
// saved in the project folder), beside scipy's map_coordinates (order 0)
// sampling the same nodes of the same voxels, run as an outside program.
// The counter "equal" is 1 when every node of every panel grid holds the
// value scipy sampled there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/exchange_bench_support.h"
#include "boreholedb/commands.h"
#include "boreholedb/data_module.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/e2_object.h"

namespace fs = std::filesystem;

namespace {

constexpr int nx = 500, ny = 500, nz = 200;
std::string scratch_root;

std::string scratch(const std::string& name) { return bench_scratch_file(scratch_root, "lith_fence_bench", name); }

struct panel {
    double x1, y1, x2, y2;
};

// Ten panels across the lattice (x and y 0 .. 4990 every 10), their ends
// off the half-way points between nodes.
std::vector<panel> panels()
{
    std::vector<panel> out;
    for (int p = 0; p < 10; ++p)
        out.push_back({13.37 + 401.3 * p, 7.77, 4971.13 - 97.1 * p, 4983.41 - 433.3 * p});
    return out;
}

std::unique_ptr<solid_model_object> lattice()
{
    auto m = std::make_unique<solid_model_object>();
    m->x_min = 0, m->x_spacing = 10, m->nx = nx, m->x_max = 10.0 * (nx - 1);
    m->y_min = 0, m->y_spacing = 10, m->ny = ny, m->y_max = 10.0 * (ny - 1);
    m->z_min = 0, m->z_spacing = 2, m->nz = nz, m->z_max = 2.0 * (nz - 1);
    if (m->initialize(0)) throw std::runtime_error("no voxels");
    // Lithology codes 1 .. 6 in layers that wave across the lattice.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                m->voxels[m->index_of(i, j, k)] = float(1 + (k + (i * 7 + j * 3) / 50) / 40 % 6);
    return m;
}

void start_project()
{
    const std::string folder = scratch("fixture");
    make_empty_project(scratch_root);
    fs::create_directories(folder);
    {
        ini_store seed(user_folder + "MenuSettings.ini");
        seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
        if (!seed.save()) throw std::runtime_error("no settings file");
    }
    // The options the program object reads are missing: their getters
    // log so in batch mode and give empty values.
    settings_store = std::make_unique<ini_store>(user_folder + "MenuSettings.ini");
    batch_mode = true;
    register_data_module_services();
    dm = std::make_unique<Tdm>();
}

std::unique_ptr<solid_model_object> model;

void fence_panels(benchmark::State& state)
{
    start_project();
    model = lattice();
    e2_object e2;
    e2.model = std::move(model);
    int32_t counter = 0;
    for (auto _ : state) {
        counter = 0;
        for (const panel& p : panels())
            if (!e2.model_fence_panel(p.x1, p.y1, p.x2, p.y2, counter, true)) state.SkipWithError("no panel");
    }
    model = std::move(e2.model);
    state.counters["panels"] = double(panels().size());
}
BENCHMARK(fence_panels)->Iterations(1)->Unit(benchmark::kMillisecond);

void scipy_map_coordinates(benchmark::State& state)
{
    if (!model) {
        state.SkipWithError("the panels were not cut");
        return;
    }
    const std::string voxels = scratch("voxels.f32"), plan = scratch("panels.txt"), sampled = scratch("sampled.f32");
    {
        std::ofstream out(voxels, std::ios::binary);
        out.write(reinterpret_cast<const char*>(model->voxels.data()), std::streamsize(model->voxels.size() * 4));
    }
    // Each panel's nodes as the panel frame places them: column c at
    // (x1, y1) + c steps, row r on layer r.
    std::vector<int> columns;
    {
        std::ofstream out(plan);
        e2_object e2;
        for (const panel& p : panels()) {
            double length = 0, step = 0, sx = 0, sy = 0;
            e2.plan_slice(length, step, 10, 10, p.x1, p.y1, p.x2, p.y2, sx, sy);
            const int n = int(std::nearbyint(length / step)) + 1;
            columns.push_back(n);
            char line[200];
            std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g %.17g\n", n, p.x1, p.y1, sx, sy);
            out << line;
        }
    }
    const std::string script =
        "import sys,time,numpy as np\n"
        "from scipy.ndimage import map_coordinates\n"
        "v=np.fromfile(sys.argv[1],dtype=np.float32).reshape(" + std::to_string(nx) + "," + std::to_string(ny) + "," +
        std::to_string(nz) + ")\n"
        "rows=[l.split() for l in open(sys.argv[2])]\n"
        "t=time.perf_counter()\n"
        "out=[]\n"
        "for n,x1,y1,sx,sy in rows:\n"
        " n=int(n);c=np.arange(n)\n"
        " i=np.repeat((float(x1)+c*float(sx))/10.0,v.shape[2]);j=np.repeat((float(y1)+c*float(sy))/10.0,v.shape[2])\n"
        " k=np.tile(np.arange(v.shape[2],dtype=float),n)\n"
        " out.append(map_coordinates(v,[i,j,k],order=0,mode='nearest'))\n"
        "sys.stdout.write('%.6f\\n'%(time.perf_counter()-t))\n"
        "np.concatenate(out).astype(np.float32).tofile(sys.argv[3])\n";
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string command = "/usr/bin/python3 -c \"$LITH_FENCE_SCRIPT\" '" + voxels + "' '" + plan + "' '" +
                                    sampled + "' > '" + scratch("seconds.txt") + "'";
        ::setenv("LITH_FENCE_SCRIPT", script.c_str(), 1);
        if (std::system(command.c_str()) != 0) state.SkipWithError("python3 failed");
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::ifstream timing(scratch("seconds.txt"));
    double sampling = 0;
    timing >> sampling;
    state.counters["map_coordinates_s"] = sampling;
    state.counters["python_s"] = seconds;

    // Ours: the panel grids Fence_1, 3, .. 19 of the last pass.
    std::ifstream in(sampled, std::ios::binary);
    std::vector<float> theirs;
    float f = 0;
    while (in.read(reinterpret_cast<char*>(&f), 4)) theirs.push_back(f);
    std::size_t at = 0, differ = 0, compared = 0;
    for (std::size_t p = 0; p < columns.size(); ++p) {
        grid_object g;
        if (g.load_from_file(scratch("fixture/Fence_" + std::to_string(2 * p + 1) + ".grd"))) {
            state.SkipWithError("a panel grid did not load");
            return;
        }
        for (int c = 0; c < columns[p]; ++c)
            for (int r = 0; r < nz; ++r, ++at, ++compared)
                if (at >= theirs.size() || float(g.get_node(c, r)) != theirs[at]) ++differ;
    }
    state.counters["nodes"] = double(compared);
    state.counters["equal"] = differ == 0 && at == theirs.size() ? 1 : 0;
    std::error_code ec;
    dm.reset();
    fs::remove_all(scratch_root, ec);
}
BENCHMARK(scipy_map_coordinates)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
