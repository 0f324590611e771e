// The plot objects on a large plot: 200,000 objects of eight kinds
// (lines, polylines, polygons, circles, symbols, texts, rectangles and
// triangle fills) loaded into an object list, drawn into a 2000 x 2000
// picture and saved again; and the deletion of a layer that holds every
// other object of a list of 200,000.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "plotfile/plot_canvas.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/shape_objects.h"
#include "plotfile/plot_writer.h"

namespace {

// The load, draw and save cases share one plot file in the temporary folder, which large_plot()
// builds on first use and main() deletes at the end. They read it into a TVskList that prepare()
// has connected to a layer tree and to the pattern and symbol tables, and the drawing cases then
// pass the list to a vsk2can_object that paints on a QImage. The layer deletion builds its own
// list of circles in memory instead. Results that a timing cannot show, such as object counts and
// the saved size, are reported as counters.
const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";
const std::string patterns = system_folder + "ov_pat.pat";
const std::string symbols = system_folder + "ov_sym.sym";
constexpr int object_count = 200000;

std::string scratch(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

const std::string& large_plot()
{
    // The initialiser of a function static runs once, so the first call writes the file and later
    // calls only return its path.
    static const std::string plot = [] {
        const std::string file = scratch("plot_objects_bench.vs6");
        g_primal_object w(patterns, symbols);
        w.begin_plot(file);
        TLineTypeRec line;
        line.colour = 0x804020;
        double l, t, r, b;
        for (int i = 0; i < object_count; ++i) {
            // Objects stand 1000 to a row, 10 apart, with rows 50 apart: i = 12345 gives x = 3450
            // and y = 600. The shapes given by corners are at most 8 wide and 40 high, so they
            // stay clear of their neighbours.
            const double x = (i % 1000) * 10.0, y = (i / 1000) * 50.0;
            // 1000 is a multiple of 8, so a column holds a single kind all the way up, and each
            // kind gets 25,000 objects.
            switch (i % 8) {
            case 0: w.write_line(-1, line, x, y, x + 8, y + 20, true); break;
            case 1:
                // Vertices go to the writer through its points member, not as arguments. Adding i
                // to the phase gives neighbouring polylines different shapes.
                for (int k = 0; k < 8; ++k) w.points.Add({x + k, y + 3 * std::sin(k + i)});
                w.write_polyline(-1, line, polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1,
                                 .CaptionOpaque = false, .CaptionBackground = 0, .CaptionSpacing = 0, .Z = 0,
                                 .Smoothing = 0, .AppendageType = 0, .AppendageSize = 0, .AppendageSpacing = 0,
                                 .SymbolNumber = 0}, true);
                break;
            case 2:
                w.points.Add({x, y});
                w.points.Add({x + 8, y});
                w.points.Add({x + 6, y + 30});
                w.points.Add({x + 1, y + 25});
                w.write_polyfill(-1, line, polyfill_fields{.FillBackground = true, .BackgroundColour = 0x00C0FF, .Border = true,
                                 .PatternFill = false, .PatternNumber = 1, .PatternLineType = line, .PatternSize = 3},
                                 true);
                break;
            case 3: w.write_circle(-1, {x + 4, y + 4}, circle_fields{.Radius = 4, .Filled = true, .Border = true,
                                   .BorderStyle = line}, 0xFF8000, true); break;
            // The index runs from 1 to 15, never 0; i = 12 gives symbol 13.
            case 4: w.write_symbol(-1, {x + 4, y + 4}, symbol_fields{.Index = static_cast<uint16_t>(1 + i % 15),
                                   .Line = line, .Height = 6, .Width = 6, .Angle = 0}, true); break;
            case 5: w.write_text(-1, {x, y + 20}, text_fields{.TextHeight = 5, .Angle = 90, .HAlign = 0, .VAlign = 0, .Foreground = 0,
                                 .Opaque = false, .Background = 0, .Text = "BH-" + std::to_string(i)}, l, t, r, b,
                                 true); break;
            case 6: w.write_rectangle(-1, x, y, x + 8, y + 40, rectangle_fields{.LineType = line,
                                      .FillBackground = true, .BackgroundColour = 0xE0E0E0, .PatternFill = false,
                                      .PatternNumber = 1, .PatternLineType = line, .PatternSize = 3}, true); break;
            default: w.write_triangle_fill(0x40A040, 0, x, y, x + 8, y, x + 4, y + 40); break;
            }
        }
        w.finish();
        return file;
    }();
    return plot;
}

void prepare(TVskList& list, plot_layer_tree& tree)
{
    // The list is given the tree's address, so the tree has to outlive it. Callers declare the
    // tree first, which makes the list go first.
    list.LayerTree = &tree;
    list.pattern_file = patterns;
    list.symbol_file = symbols;
}

// Tree and list are new in each iteration, so the timing covers their construction and destruction
// as well as the reading.
void BM_load(benchmark::State& state)
{
    // Fetched before the loop, so that writing the file on first use is not timed.
    const std::string& plot = large_plot();
    int count = 0;
    for (auto _ : state) {
        plot_layer_tree tree;
        TVskList list(true);
        prepare(list, tree);
        list.LoadFromFile(plot, false);
        // Copied out because the list is gone when the counter is set.
        count = list.Count();
    }
    state.counters["objects"] = count;
}
// A fixed iteration count stops the library from repeating the case until it reaches its minimum
// time.
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_draw(benchmark::State& state)
{
    plot_layer_tree tree;
    TVskList list(true);
    prepare(list, tree);
    list.LoadFromFile(large_plot(), false);
    QImage image(2000, 2000, QImage::Format_RGB32);
    vsk2can_object renderer(patterns, symbols);
    renderer.plot_min_x = list.XMin;
    renderer.plot_min_y = list.YMin;
    // The x extent alone sets both scales, which keeps the proportions. 2000 / 96.0 is about
    // 20.83, so an extent of 10,000 gives 480; an integer 96 would cut the divisor to 20 and give
    // 500.
    renderer.horizontal_scale = renderer.vertical_scale = (list.XMax - list.XMin) / (2000 / 96.0);
    renderer.device_height = 2000;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.set_canvas(&painter);
        list.Draw(renderer);
        // Detached before the painter goes out of scope, so that the renderer is not left with a
        // pointer to a destroyed painter.
        renderer.set_canvas(nullptr);
    }
}
BENCHMARK(BM_draw)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_save(benchmark::State& state)
{
    plot_layer_tree tree;
    TVskList list(true);
    prepare(list, tree);
    list.LoadFromFile(large_plot(), false);
    const std::string out = scratch("plot_objects_bench_saved.vs6");
    for (auto _ : state) list.SaveToFile(out);
    // Read before the file is removed; the unit is a million bytes.
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(out)) / 1e6;
    std::filesystem::remove(out);
}
BENCHMARK(BM_save)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_load_draw_save(benchmark::State& state)
{
    const std::string out = scratch("plot_objects_bench_saved.vs6");
    QImage image(2000, 2000, QImage::Format_RGB32);
    for (auto _ : state) {
        plot_layer_tree tree;
        TVskList list(true);
        prepare(list, tree);
        list.LoadFromFile(large_plot(), false);
        // The renderer can be set up only after loading, since its origin and scale come from the
        // list's extent.
        vsk2can_object renderer(patterns, symbols);
        renderer.plot_min_x = list.XMin;
        renderer.plot_min_y = list.YMin;
        renderer.horizontal_scale = renderer.vertical_scale = (list.XMax - list.XMin) / (2000 / 96.0);
        renderer.device_height = 2000;
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the save begins.
            QPainter painter(&image);
            renderer.set_canvas(&painter);
            list.Draw(renderer);
            renderer.set_canvas(nullptr);
        }
        list.SaveToFile(out);
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_load_draw_save)->Unit(benchmark::kMillisecond)->Iterations(3);

// 200,000 circles, every other one on the layer that is deleted; the
// question whether to delete them is answered Yes.
void BM_delete_layer(benchmark::State& state)
{
    const TVskList::layer_delete_questions answer_yes{nullptr, [](const std::string&) { return true; }};
    int remaining = 0;
    // Made and destroyed outside the measured part.
    std::unique_ptr<plot_layer_tree> tree;
    // Declared after the tree, so that it is destroyed before the tree it points to, also on an
    // early exit.
    std::unique_ptr<TVskList> list;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous list must go before the next line replaces its tree. Both happen while the
        // timer is paused.
        list.reset();
        tree = std::make_unique<plot_layer_tree>();
        list = std::make_unique<TVskList>(true);
        prepare(*list, *tree);
        list->AddLayer(0, "Default", false, true);
        list->AddLayer(1, "Wells", true, true);
        for (int i = 0; i < object_count; ++i) {
            // Even numbers go to layer 0 and odd ones to layer 1, 100,000 each, so the objects to
            // delete are scattered through the list and not one block.
            auto* c = new TVSCircle(i % 2, list.get());
            c->AddPoint({i * 1.0, 0});
            c->Radius = 1;
            list->Add(c);
        }
        state.ResumeTiming();
        list->DeleteCurrentLayer(answer_yes);
        remaining = list->Count();
    }
    list.reset();
    state.counters["objects left"] = remaining;
}
BENCHMARK(BM_delete_layer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The platform variable is set before the application object because Qt picks its platform plugin
// there; the final 0 keeps a value already set in the environment.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Runs after Qt has taken its own options out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter left out the cases that use the plot, this call writes the file just before it
    // is removed.
    std::filesystem::remove(large_plot());
    return 0;
}
