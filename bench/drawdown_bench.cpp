// DRAWDOWN_GRID's node loop (static level by inverse squared distance plus
// the Theis drawdown of every well) over 500 x 500 nodes from 100 seeded
// wells, beside the same sum written in numpy with scipy.special.exp1 and
// run by python3 in the same run. The largest difference between the two
// grids is reported; the well function's approximations stay within 5e-5
// relative of the exponential integral.
#include <benchmark/benchmark.h>

#include <QProcess>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "hydrosurvey/drawdown.h"

namespace {

const char* const numpy_script = R"(import sys, time
import numpy as np
from scipy.special import exp1
wells = np.loadtxt(sys.argv[1], ndmin=2)
ncols, nrows, xmin, ymin, step = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
start = time.perf_counter()
x = (xmin + step * np.arange(ncols))[:, None]
y = (ymin + step * np.arange(nrows))[None, :]
sz = np.zeros((ncols, nrows)); sw = np.zeros((ncols, nrows)); s = np.zeros((ncols, nrows))
for wx, wy, z, q, r, t, st, b, days in wells:
    d2 = (x - wx) ** 2 + (y - wy) ** 2
    sz += z / d2; sw += 1 / d2
    rr = np.sqrt(d2)
    u = 1.8701 * rr * rr * st / (t * days)
    s += np.maximum(-114.6 * q * exp1(u) / t, -b)
grid = sz / sw + s
elapsed = time.perf_counter() - start
np.save(sys.argv[2], grid)
print(elapsed * 1000)
)";

void BM_drawdown_grid_500x500_100_wells(benchmark::State& state)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "ov_drawdown_bench").string() + "/";
    std::filesystem::create_directories(folder);
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    user_folder = folder;
    settings_store = std::make_unique<ini_store>();
    message_scope quiet;
    (void)create_default_settings();
    const std::string grid_file = folder + "drawdown.grd";

    // Wells off the nodes (the nodes fall on whole multiples of 10), imperial.
    drawdown_object d(drawdown_grid_options{}, program_run_context());
    d.imperial = true;
    d.output_file = grid_file;
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(0, 4990), level(180, 220), rate(100, 900),
        transmissivity(5000, 40000), storativity(1e-5, 1e-3);
    std::ofstream wells(folder + "wells.txt");
    wells.precision(17);
    for (int k = 0; k < 100; ++k) {
        const drawdown_well w{coordinate(random) + 0.5, coordinate(random) + 0.5, level(random), rate(random), 0.5,
                              transmissivity(random), storativity(random), 80, 60};
        d.wells.push_back(w);
        d.well_rows.push_back(k + 1);
        wells << w.x << ' ' << w.y << ' ' << w.static_level << ' ' << w.rate << ' ' << w.radius << ' '
              << w.transmissivity << ' ' << w.storativity << ' ' << w.thickness << ' ' << w.duration << '\n';
    }
    wells.close();
    d.dims = {0, 4990, 10, 500, 0, 4990, 10, 500};

    for (auto _ : state) benchmark::DoNotOptimize(d.compute_grid());

    QProcess python;
    const std::string script = folder + "drawdown.py", npy = folder + "numpy_grid.npy";
    std::ofstream(script) << numpy_script;
    python.start("/usr/bin/python3", {QString::fromStdString(script), QString::fromStdString(folder + "wells.txt"),
                                      QString::fromStdString(npy), "500", "500", "0", "0", "10"});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        state.SkipWithError("python3 with numpy and scipy did not run");
        return;
    }
    const double numpy_ms = std::stod(python.readAllStandardOutput().toStdString());
    // The numpy grid read back as its raw doubles (the .npy header, then
    // the values in column order).
    std::ifstream in(npy, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t header = bytes.size() - size_t(500) * 500 * 8;
    grid_object g;
    (void)g.load_from_file(grid_file);
    double largest = 0;
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 500; ++j) {
            double v;
            std::memcpy(&v, bytes.data() + header + (size_t(i) * 500 + j) * 8, 8);
            largest = std::max(largest, std::fabs(g.get_node(i, j) - v));
        }
    state.counters["numpy_ms"] = numpy_ms;
    state.counters["largest_difference"] = largest;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_drawdown_grid_500x500_100_wells)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
