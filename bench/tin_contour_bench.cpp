// Triangle-network contouring of 100,000 seeded random points with 50
// levels: the network is built once, then each run integerizes a copy of
// the stream, traces, joins, densifies and writes every level into a plot
// and finishes the plot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridtools/trimap.h"
#include "plotfile/compound_writer.h"
#include "tests/gridtools/contour_options.h"
#include "bench/temp_user_folder.h"

namespace {

// Times contour_triangle_network on a large synthetic surface, including the writing of a real
// plot file. points_network builds the triangle stream once and records the height range, from
// which the benchmark derives its contour interval. The options travel through the global
// settings_store, so they have to be in place before the loop starts. Each pass then works on its
// own stream copy and its own writer, and the plot is measured and deleted at the end.
constexpr int point_count = 100000;
constexpr int level_count = 50;

struct network {
    triangle_stream stream;
    // The range starts inverted, so the first point replaces both limits.
    double zmin = 1e300, zmax = -1e300;
};

// Hills over a slope at random places in a 10 km square.
const network& points_network()
{
    static const network n = [] {
        network out;
        std::mt19937_64 generator(2006);
        std::uniform_real_distribution<double> u(0.0, 10000.0);
        std::vector<xyz_point> points;
        points.reserve(point_count);
        for (int i = 0; i < point_count; ++i) {
            const double x = u(generator), y = u(generator);
            const double z = 120 + 60 * std::sin(x / 970.0) * std::cos(y / 710.0) + 25 * std::sin((x + 2 * y) / 330.0) +
                             0.002 * (x + y);
            out.zmin = std::min(out.zmin, z);
            out.zmax = std::max(out.zmax, z);
            points.push_back({x, y, z});
        }
        // The fixed seed makes the network repeatable, as the generator's seed above does for the
        // points.
        triangulate_points(points, out.stream, seeded_random(1));
        return out;
    }();
    return n;
}

void BM_tin_contours(benchmark::State& state)
{
    const network& n = points_network();
    use_temp_user_folder();
    settings_store = std::make_unique<ini_store>();
    // A range 50.5 intervals wide holds at least 50 evenly spaced levels wherever the first one
    // falls. A range of 202, for example, gives an interval of 4.
    const double interval = (n.zmax - n.zmin) / (level_count + 0.5);
    contour_test::write_contour_options(*settings_store, std::string(OV_SOURCE_DIR) + "/System/color_names.tab", "",
                                        interval, interval * 5);
    // These three are stored after write_contour_options so that they override whatever it set for
    // the same keys.
    settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", true);
    settings_store->write_integer("CONTOURS", "SMOOTHING_FACTOR", 2);
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    const std::string plot_file = (std::filesystem::temp_directory_path() / "tin_contour_bench.vs6").string();
    for (auto _ : state) {
        state.PauseTiming();
        // Contouring changes the stream it is given, so each pass needs an untouched copy; the
        // clock is stopped while it is made.
        triangle_stream stream = n.stream;
        state.ResumeTiming();
        g_object writer(system + "ov_pat.pat", system + "ov_sym.sym");
        writer.begin_plot(plot_file);
        const io_result<bool> r = contour_triangle_network(stream, writer);
        if (!r.ok() || !r.value) state.SkipWithError("contouring failed");
        writer.finish();
    }
    state.counters["triangles"] = double(n.stream.size() - 1);
    // Read only after the last writer has finished, as the size would otherwise miss output still
    // to be written.
    state.counters["plot_bytes"] = double(std::filesystem::file_size(plot_file));
    std::filesystem::remove(plot_file);
}
BENCHMARK(BM_tin_contours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
