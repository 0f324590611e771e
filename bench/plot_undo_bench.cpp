// The plot window's undo history on a plot of 200,000 objects: one undo
// state recorded (the whole plot written to an "UNDO" temporary, the
// oldest beyond the depth deleted) and one state restored (the plot read
// back from the newest file, which is then deleted).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/globals.h"
#include "plotfile/plot_writer.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_window_model.h"

namespace {

const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";
constexpr int object_count = 200000;

std::string folder()
{
    static const std::string f = [] {
        const auto p = std::filesystem::temp_directory_path() / "plot_undo_bench/";
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return f;
}

const std::string& large_plot()
{
    static const std::string plot = [] {
        const std::string file = folder() + "large.vs6";
        g_primal_object w(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
        w.begin_plot(file);
        TLineTypeRec line;
        circle_fields circle;
        for (int i = 0; i < object_count; ++i) {
            const double x = (i % 1000) * 10.0, y = (i / 1000) * 50.0;
            if (i % 2) w.write_line(-1, line, x, y, x + 8, y + 20, true);
            else {
                circle.Radius = 3;
                w.write_circle(-1, {x, y}, circle, 16711680, true);
            }
        }
        w.finish();
        return file;
    }();
    return plot;
}

struct undo_rig {
    plot_window_model model;
    plot_editor editor{model, plot_editor_host{}};
    undo_rig()
    {
        user_folder = folder();
        model.plot.pattern_file = system_folder + "ov_pat.pat";
        model.plot.symbol_file = system_folder + "ov_sym.sym";
        if (model.load_plot(large_plot(), true).failed()) std::abort();
        plot_window_shared_options().undo_levels = 5;
    }
};

void BM_PushUndo(benchmark::State& state)
{
    undo_rig rig;
    for (auto _ : state) rig.editor.push_undo();
    state.counters["objects"] = rig.model.plot.Count();
}
BENCHMARK(BM_PushUndo)->Unit(benchmark::kMillisecond);

void BM_PopUndo(benchmark::State& state)
{
    undo_rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.editor.push_undo();
        state.ResumeTiming();
        rig.editor.pop_undo(true);
    }
    state.counters["objects"] = rig.model.plot.Count();
}
BENCHMARK(BM_PopUndo)->Unit(benchmark::kMillisecond);

} // namespace
