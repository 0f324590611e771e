// Golden listings of the point-map layer: the overlap answers and free
// places of the mask at its edges, the points read from awkward rows, and
// the plot of each label arrangement with all eight items round one point
// (and a stack of three), replayed through the recording sink of the
// plot-file tests. The listings live in tests/data/plot_replay; set
// OV_UPDATE_GOLDEN=1 to rewrite them after checking a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/run_context.h"
#include "diagrams/overplotting_mask.h"
#include "diagrams/point_map.h"
#include "plotfile/diagram_writer.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/plotfile/plot_replay_support.h"

namespace {

const collecting_run_context mask_search_context;

using replay_test::expect_golden;
using replay_test::num;

std::string box_text(double x1, double y1, double x2, double y2)
{
    return "(" + num(x1) + ", " + num(y1) + ")-(" + num(x2) + ", " + num(y2) + ")";
}

TEST(point_map_golden, MaskEdgeCases)
{
    std::vector<std::string> lines;
    mask_object_type m;
    m.ring_step = 1;
    auto ask = [&](const char* what, double x1, double y1, double x2, double y2) {
        lines.push_back(std::string("overlaps ") + what + " " + box_text(x1, y1, x2, y2) + " = " +
                        (m.overlaps(x1, y1, x2, y2) ? "true" : "false"));
    };
    ask("empty mask", -1e9, -1e9, 1e9, 1e9);
    m.add_box(4, 4, 0, 0);
    lines.push_back("stored " + box_text(m.boxes()[0].x_min, m.boxes()[0].y_min, m.boxes()[0].x_max,
                                         m.boxes()[0].y_max));
    ask("touching the right edge", 4, 1, 6, 3);
    ask("touching the top edge", 1, 4, 3, 6);
    ask("touching a corner", 4, 4, 5, 5);
    ask("inside", 1, 1, 2, 2);
    ask("covering", -1, -1, 5, 5);
    ask("just apart", 4.000001, 0, 6, 4);
    ask("crossing through its centre", 1.5, -3, 2.5, 7);
    ask("plus-sign crossing", 3.6, -10, 3.8, 20);
    ask("unordered, centre inside", 3, 3, 1, 1);
    ask("unordered, corners outside", 6, 6, -2, -2);
    auto place = [&](const char* what, double x1, double y1, double ax, double ay, double x2, double y2) {
        const bool found = m.find_free_place(x1, y1, ax, ay, x2, y2, mask_search_context);
        lines.push_back(std::string("free place ") + what + " anchor (" + num(ax) + ", " + num(ay) + ") -> " +
                        (found ? box_text(x1, y1, x2, y2) : "aborted") + " count " + std::to_string(m.count));
    };
    place("already free", 10, 10, 9, 9, 11, 11);
    place("centred on its anchor", 1, 1, 2, 2, 3, 3);
    place("right of its anchor", 4, 1, 3, 2, 5, 3);
    place("next to the last", 10, 10, 9, 9, 11, 11);
    expect_golden(lines, "mask_edge_cases.txt");
}

struct golden_fixture : diagrams_test::diagrams_fixture {
    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        settings_store->write_string(section, key, value);
    }
    // Runs a layer over the cells into a plot and replays it.
    std::vector<std::string> replayed(const datasheet_cells& cells, double diagonal)
    {
        const std::string file = folder + "golden.vs6";
        {
            diagram_object d(1, file);
            pointmap_object layer;
            layer.grid = &cells;
            layer.writer = &d;
            layer.size_reference_set = true;
            layer.diagonal = diagonal;
            EXPECT_TRUE(layer.plot_points());
            d.finish(true, false, 1.0);
        }
        replay_test::recording_sink sink;
        sink.file_name = file;
        EXPECT_FALSE(sink.replay());
        return sink.lines();
    }
};

TEST_F(golden_fixture, ReadPointCases)
{
    // Columns: X, Y, Z.
    const diagrams_test::sheet rows{{
        {"X", "Y", "Z"},
        {"12.5", "-3", "1"},
        {"N30E", "S30W", "2"},   // bearings: 30 and 210
        {"n45w", "10", "3"},     // 315
        {"E", "W", "4"},         // one letter: first and last are bearing letters
        {"30E", "5", "5"},       // a bearing needs a letter at both ends: no number either
        {"", "5", "6"},
        {"5", "", "7"},
        {"abc", "5", "8"},
        {"0", "0", "0"},         // all zero with a Z column
        {"0", "0", "1e-8"},      // within 1e-7 of zero as well
        {"0", "0", "0.001"},
        {"1", "2", "x"},         // unreadable Z
        {"1,000", "2", "3"},     // thousands separator
        {"7", "8", ""},          // empty Z
    }};
    const datasheet_cells cells = rows.cells();
    std::vector<std::string> lines;
    for (const int z_column : {3, 0}) {
        set("MAP", "Z_COLUMN", std::to_string(z_column));
        pointmap_object layer;
        layer.grid = &cells;
        lines.push_back("Z column " + std::to_string(z_column));
        for (int row = 1; row < cells.row_count; ++row) {
            double x = 0, y = 0, z = 0;
            const bool found = layer.read_point(row, x, y, z);
            lines.push_back("  row " + std::to_string(row) + " \"" + cells.cell(1, row) + "\" \"" + cells.cell(2, row) +
                            "\" \"" + cells.cell(3, row) + "\": " +
                            (found ? "(" + num(x) + ", " + num(y) + ", " + num(z) + ")" : "no point"));
        }
    }
    // With a window only the points inside it (bounds included) count.
    set("MAP", "Z_COLUMN", "0");
    pointmap_object windowed;
    windowed.grid = &cells;
    windowed.window_set = true;
    windowed.window_x_min = 0;
    windowed.window_x_max = 30;
    windowed.window_y_min = -3;
    windowed.window_y_max = 10;
    lines.push_back("window 0..30, -3..10");
    for (int row = 1; row < cells.row_count; ++row) {
        double x = 0, y = 0, z = 0;
        if (windowed.read_point(row, x, y, z)) lines.push_back("  row " + std::to_string(row));
    }
    expect_golden(lines, "point_map_read_point.txt");
}

struct label_golden_fixture : golden_fixture {
    // One point at (10, 20) with a text for each of the eight items.
    const diagrams_test::sheet one_point{{
        {"X", "Y", "1", "2", "3", "4", "5", "6", "7", "8"},
        {"10", "20", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"},
    }};
    void SetUp() override
    {
        golden_fixture::SetUp();
        set("RADLAB", "PLOT_LABELS", "1");
        set("RADLAB", "FONT_SIZE", "2");
        set("RADLAB", "OFFSET", "3");
        set("RADLAB", "PERIMETER_FRAME", "1");
        set("RADLAB", "FRAME_COLOR", "255");
        set("RADLAB", "FRAME_THICKNESS", "1");
        set("RADLAB", "LEADER_COLOR", "65280");
        set("RADLAB", "LEADER_THICKNESS", "1");
    }
    void items(int count)
    {
        for (int n = 1; n <= count; ++n) {
            const std::string i = std::to_string(n);
            set("RADLAB", "PLOT_" + i, "1");
            set("RADLAB", "COLUMN_" + i, std::to_string(n + 2));
            set("RADLAB", "FOREGROUND_" + i, std::to_string(n * 100));
            set("RADLAB", "OPAQUE_" + i, n % 2 == 0 ? "1" : "0");
            set("RADLAB", "BACKGROUND_" + i, "65535");
        }
    }
};

TEST_F(label_golden_fixture, EachArrangementWithItemsOneToEight)
{
    items(8);
    const datasheet_cells cells = one_point.cells();
    struct arrangement { const char* file; const char* orientation; bool pointer, leader; };
    const arrangement arrangements[] = {
        {"point_labels_box.txt", "1", false, false},
        {"point_labels_box_pointer.txt", "1", true, true},
        {"point_labels_radial.txt", "2", false, false},
        {"point_labels_radial_pointer.txt", "2", true, true},
        {"point_labels_stacked.txt", "3", true, true},
    };
    for (const arrangement& a : arrangements) {
        SCOPED_TRACE(a.file);
        set("RADLAB", "ORIENTATION", a.orientation);
        set("RADLAB", "PERIMETER_POINTER", a.pointer ? "1" : "0");
        set("RADLAB", "PERIMETER_LEADER", a.leader ? "1" : "0");
        expect_golden(replayed(cells, 100), a.file);
    }
}

TEST_F(label_golden_fixture, AStackOfThreeItems)
{
    items(3);
    set("RADLAB", "ORIENTATION", "3");
    set("RADLAB", "PERIMETER_POINTER", "1");
    expect_golden(replayed(one_point.cells(), 100), "point_labels_stack_of_three.txt");
}

} // namespace
