// The point-map layer with automatic overplotting prevention: 20,000
// seeded random points, each with a uniform symbol and a box label, the
// mask's boxes filed in its grid of cells against the plain scan over
// every box (the same boxes come out of both), and the whole layer run
// into a plot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagrams/overplotting_mask.h"
#include "diagrams/point_map.h"
#include "plotfile/diagram_writer.h"

namespace {

const collecting_run_context never_cancelled;

constexpr int point_count = 20000;

struct random_points {
    std::vector<double> x, y;
    std::vector<double> width;  // label widths, as texts of 3 to 7 characters
    random_points()
    {
        std::mt19937 random(20000);
        std::uniform_real_distribution<double> at(0, 4000);
        std::uniform_int_distribution<int> characters(3, 7);
        for (int i = 0; i < point_count; ++i) {
            x.push_back(at(random));
            y.push_back(at(random));
            width.push_back(characters(random) * 4.0 + 2.0);
        }
    }
};

const random_points& points()
{
    static const random_points p;
    return p;
}

// What the layer asks of the mask for its points: a symbol box, then the
// label box right of the point moved to a free place (widths as the
// layer measures texts of 3 to 7 characters, roughly). Returns the boxes.
std::vector<mask_object_type::box> label_points(bool prefilter)
{
    const random_points& p = points();
    // Sizes of 0.1 % of the diagonal: the labels cover about a third of
    // the plot, so that many have to move.
    const double diagonal = 4000 * std::sqrt(2.0), size = 0.001 * diagonal, font = 0.001 * diagonal;
    const double offset = 0.001 * diagonal, h15 = 1.5 * font;
    mask_object_type mask;
    mask.prefilter = prefilter;
    mask.ring_step = 0.01 * diagonal;
    for (int i = 0; i < point_count; ++i)
        mask.add_box(p.x[i] - 0.4 * size, p.y[i] - 0.4 * size, p.x[i] + 0.4 * size, p.y[i] + 0.4 * size);
    for (int i = 0; i < point_count; ++i) {
        double x1 = p.x[i] + offset, y1 = p.y[i] - 0.5 * h15, x2 = x1 + p.width[i] * font / 4, y2 = y1 + h15;
        mask.find_free_place(x1, y1, p.x[i], p.y[i], x2, y2, never_cancelled);
    }
    return mask.boxes();
}

void BM_mask_labels(benchmark::State& state)
{
    const bool prefilter = state.range(0) != 0;
    std::vector<mask_object_type::box> boxes;
    for (auto _ : state) {
        boxes = label_points(prefilter);
        benchmark::DoNotOptimize(boxes.data());
    }
    // The plain scan's boxes, once, to show that both give the same.
    static const std::vector<mask_object_type::box> plain = label_points(false);
    size_t differing = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        differing += boxes[i].x_min != plain[i].x_min || boxes[i].y_min != plain[i].y_min ||
                     boxes[i].x_max != plain[i].x_max || boxes[i].y_max != plain[i].y_max;
    state.counters["boxes"] = static_cast<double>(boxes.size());
    state.counters["differing_from_plain"] = static_cast<double>(differing);
}
BENCHMARK(BM_mask_labels)->Arg(1)->Arg(0)->ArgName("prefilter")->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_layer_with_labels(benchmark::State& state)
{
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    settings_store = std::make_unique<ini_store>();
    ini_store& s = *settings_store;
    s.write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    s.write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    s.write_string("TABLES", "SYMBOL_RANGE_TABLE", "");
    const char* const zero_keys[][2] = {
        {"MAP", "Z_COLUMN"}, {"SYMAP", "PLOT_COLMSYM"}, {"SYMAP", "PLOT_CIRCSYM"}, {"SYMAP", "PLOT_TABSYM"},
        {"RADLAB", "PERIMETER_POINTER"}, {"RADLAB", "PERIMETER_LEADER"}};
    for (const auto& k : zero_keys) s.write_string(k[0], k[1], "0");
    const char* const values[][3] = {
        {"MAP", "X_COLUMN", "1"}, {"MAP", "Y_COLUMN", "2"}, {"SYMAP", "PLOT_SYMBOLS", "1"},
        {"SYMAP", "PLOT_UNISYM", "1"}, {"SYMAP", "UNISYM_SYMBOL", "14/0"}, {"SYMAP", "UNISYM_FIXED", "1"},
        {"SYMAP", "UNISYM_FIXED_SIZE", "0.1"}, {"RADLAB", "PLOT_LABELS", "1"}, {"RADLAB", "AUTO_OFFSET", "1"},
        {"RADLAB", "ORIENTATION", "1"}, {"RADLAB", "FONT_SIZE", "0.1"}, {"RADLAB", "OFFSET", "0.1"},
        {"RADLAB", "PERIMETER_FRAME", "1"}, {"RADLAB", "PLOT_2", "1"}, {"RADLAB", "COLUMN_2", "3"}};
    for (const auto& v : values) s.write_string(v[0], v[1], v[2]);
    const random_points& p = points();
    std::vector<std::string> texts;
    for (int i = 0; i < point_count; ++i) texts.push_back("P" + std::to_string(i));
    datasheet_cells cells;
    cells.row_count = point_count + 1;
    cells.cell = [&](int column, int row) -> std::string {
        if (row < 1 || row > point_count) return {};
        const size_t i = static_cast<size_t>(row - 1);
        if (column == 1) return std::to_string(p.x[i]);
        if (column == 2) return std::to_string(p.y[i]);
        if (column == 3) return texts[i];
        return {};
    };
    const std::string file = (std::filesystem::temp_directory_path() / "point_map_bench.vs6").string();
    for (auto _ : state) {
        diagram_object plot(1, file);
        pointmap_object layer;
        layer.grid = &cells;
        layer.writer = &plot;
        layer.plot_points();
        plot.finish(true, false, 1.0);
    }
    std::filesystem::remove(file);
    settings_store.reset();
}
BENCHMARK(BM_layer_with_labels)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
