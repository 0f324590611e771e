// A 2D plot of 1,000,000 vertices (1,000 polylines of 1,000 points)
// draped over a grid of 2,000 x 2,000 nodes: the elevations alone, and
// the whole conversion into a scene document written to disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "plotfile/diagram_writer.h"
#include "plotwindow/convert/plot_to_scene.h"
#include "scene/scene_writer.h"

namespace {

// Measures draping at two levels over the same geometry. setup() prepares the global settings, the
// hooks, a project folder, a saved grid and a plot file once per process, and both benchmarks call
// it first. BM_DrapedElevations then asks ov2dto3d_object for the elevation at each point of
// vertex(), using a grid held in memory, while BM_DrapedPlotToScene gives convert_plot_to_3d() the
// plot file holding those same points.
constexpr int lines = 1000;
constexpr int line_points = 1000;
constexpr int nodes = 2000;

std::string scratch(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / "plot_to_scene_bench";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

xy_point vertex(int line, int i) { return {0.3 + i * 1.0 + line * 0.5, 0.7 + line * 1.9}; }

std::unique_ptr<grid_object> make_grid()
{
    auto g = std::make_unique<grid_object>();
    grid_dimensions d;
    // 2000 nodes one unit apart span 1999 units, hence the maximum of nodes - 1.
    d.xmin = 0, d.xmax = nodes - 1, d.xspacing = 1, d.ncols = nodes;
    d.ymin = 0, d.ymax = nodes - 1, d.yspacing = 1, d.nrows = nodes;
    g->set_dimensions(d);
    // A sloping plane plus a step of 0 to 4 that changes from node to node, so that neighbouring
    // nodes differ: i = 1, j = 0 gives 0.01 + 2 = 2.01.
    for (int i = 0; i < nodes; ++i)
        for (int j = 0; j < nodes; ++j) g->nodes[i][j] = 0.01 * i + 0.02 * j + (i * 7 + j * 3) % 5;
    return g;
}

// The scratch files (a 100 MB grid, a 90 MB scene) go when the run ends.
struct scratch_remover {
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the program.
    ~scratch_remover()
    {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / "plot_to_scene_bench", ec);
    }
};

void setup()
{
    // The library may call a benchmark function several times while it looks for an iteration
    // count; the flag keeps the large files from being written again.
    static bool done = false;
    if (done) return;
    done = true;
    // Being static, it is destroyed at normal program exit, so the files last from one benchmark
    // to the next.
    static scratch_remover remover;
    user_folder = scratch("") + "/";
    settings_store = std::make_unique<ini_store>();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    settings_store->write_bool("VS2D_TO_VS3D", "FLOAT", false);
    settings_store->write_string("VS2D_TO_VS3D", "GRID_NAME", scratch("surface.grd"));
    settings_store->write_string("VS2D_TO_VS3D", "OFFSET", "1");
    settings_store->write_string("VS2D_TO_VS3D", "ELEVATION", "0");
    settings_store->write_string("VS2D_TO_VS3D", "FONT", "Arial/10/0");
    settings_store->write_string("VS2D_TO_VS3D", "GROUP_TITLE", "Plot");
    settings_store->write_bool("GENERAL", "3D_DISPLAY", false);
    batch_mode = true;
    settings_store->write_string("GENERAL", "3D_OUTPUT", scratch("scene.xml"));
    global_obj = std::make_unique<TGlobalObj>();
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    std::filesystem::create_directories(scratch("project"));
    // The temporary stream creates an empty file and closes it at once, so the database file
    // exists before SetProjectFolder runs.
    std::ofstream(database_file_of(scratch("project")));
    global_obj->SetProjectFolder(scratch("project"));
    // An empty hook, so that no viewer is started through it during the timed conversion.
    scene_hooks().start_viewer = [](const std::string&) {};
    make_grid()->save_to_file(scratch("surface.grd"));

    diagram_object plot(1, scratch("lines.vs6"));
    for (int l = 0; l < lines; ++l) {
        // The point list is reused, so it is emptied before the next line's vertices go in.
        plot.points.Clear();
        for (int i = 0; i < line_points; ++i) plot.points.Add(vertex(l, i));
        plot.write_polyline(0, TLineTypeRec{0, 1, 0}, imported_polyline_fields(0.0), true);
    }
    plot.finish(true, false, 1.0);
}

void BM_DrapedElevations(benchmark::State& state)
{
    setup();
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    ov2dto3d_object c(system + "ov_pat.pat", system + "ov_sym.sym");
    // Set directly on the object, to the same value that setup() stores under FLOAT for the full
    // conversion.
    c.floating = false;
    c.set_grid(make_grid());
    for (auto _ : state) {
        double sum = 0;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < line_points; ++i) {
                const xy_point p = vertex(l, i);
                sum += c.elevation_at(p.x, p.y);
            }
        // Makes the sum count as used, so that the compiler cannot drop the elevation calls.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * lines * line_points);
}
BENCHMARK(BM_DrapedElevations)->Unit(benchmark::kMillisecond);

void BM_DrapedPlotToScene(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        const io_error e = convert_plot_to_3d(scratch("lines.vs6"));
        if (e) {
            // SkipWithError does not leave the loop by itself. Returning also avoids asking for
            // the size of a scene that may not have been written.
            state.SkipWithError(e.text.c_str());
            return;
        }
    }
    state.counters["scene_bytes"] = double(std::filesystem::file_size(scratch("scene.xml")));
}
BENCHMARK(BM_DrapedPlotToScene)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
