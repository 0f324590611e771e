// The point-map layer over a three-row datasheet: the points it reads,
// the symbols of each mode with their sizes, the range table, the labels
// in boxes, radial and stacked, and the overplotting mask that moves a
// colliding label; the records are read back from the plot file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/status.h"
#include "core/run_context.h"
#include "diagrams/overplotting_mask.h"
#include "diagrams/point_map.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/plotfile/plotfile_test_support.h"

namespace {

const collecting_run_context never_cancelled;

using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;
using diagrams_test::of_type;

// Three rows: (0, 0), (30, 40) and a bearing N60E = 60 with 80, so the
// extent is 60 by 80 and its diagonal 100. Column 3 a value, 4 a name,
// 5 a symbol, 6 a colour.
const diagrams_test::sheet three_rows{{
    {"X", "Y", "Value", "Name", "Symbol", "Colour"},
    {"0", "0", "5", "A", "5/255", "65280"},
    {"30", "40", "10", "B", "", ""},
    {"n60e", "80", "15", "C", "9", "255"},
}};

struct point_map_fixture : diagrams_test::diagrams_fixture {
    datasheet_cells cells = three_rows.cells();
    std::unique_ptr<test_env::status_capture> status = std::make_unique<test_env::status_capture>();

    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        settings_store->write_string(section, key, value);
    }
    // Runs a layer made by make over the sheet and reads the plot back.
    template <typename Configure>
    plot_contents run(Configure configure, bool expect_ok = true)
    {
        const std::string file = folder + "points.vs6";
        {
            diagram_object d(1, file);
            pointmap_object layer;
            layer.grid = &cells;
            layer.writer = &d;
            configure(layer);
            EXPECT_EQ(layer.plot_points(), expect_ok);
            d.finish(true, false, 1.0);
        }
        return read_plot(file);
    }
    plot_contents run() { return run([](pointmap_object&) {}); }
    bool saw_status(const std::string& text) const
    {
        for (const std::string& l : status->lines)
            if (l == text) return true;
        return false;
    }
};

TEST_F(point_map_fixture, UniformSymbolsOfFixedSizeAtEveryReadablePoint)
{
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_UNISYM", "1");
    set("SYMAP", "UNISYM_SYMBOL", "7/255");
    set("SYMAP", "UNISYM_FIXED", "1");
    set("SYMAP", "UNISYM_FIXED_SIZE", "2");
    const auto symbols = of_type(run(), plot_symbol_type);
    ASSERT_EQ(symbols.size(), 3u);
    const xy_point at[] = {{0, 0}, {30, 40}, {60, 80}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto s = symbols[i].as<plot_symbol_payload>();
        EXPECT_DOUBLE_EQ(s.x, at[i].x);
        EXPECT_DOUBLE_EQ(s.y, at[i].y);
        EXPECT_EQ(s.Index, 7);
        EXPECT_DOUBLE_EQ(s.Width, 2);  // 2 % of the diagonal 100
        EXPECT_DOUBLE_EQ(s.Height, 2);
        EXPECT_EQ(s.Line.colour, 255);
        EXPECT_EQ(s.layer, 0);
    }
    EXPECT_TRUE(saw_status("Total points = 3"));
}

TEST_F(point_map_fixture, ScaledSizesByTheValueRange)
{
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_UNISYM", "1");
    set("SYMAP", "UNISYM_Z_COLUMN", "3");
    struct row { const char* what; bool linear; double expected[3]; };
    const row rows[] = {
        // Values 5, 10, 15 between 1 % and 3 % of the diagonal.
        {"between min and max", false, {1, 2, 3}},
        // Value times 0.5 plot units.
        {"linear", true, {2.5, 5, 7.5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto symbols = of_type(run([&](pointmap_object& l) {
            l.unisym_linear = r.linear;
            l.unisym_scaler = 0.5;
            l.unisym_min = 1;
            l.unisym_max = 3;
        }), plot_symbol_type);
        ASSERT_EQ(symbols.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(symbols[i].as<plot_symbol_payload>().Width, r.expected[i]);
    }
    // A size cell that is no number skips the row in this mode.
    diagrams_test::sheet changed = three_rows;
    changed.rows[2][2] = "n/a";
    cells = changed.cells();
    EXPECT_EQ(of_type(run([](pointmap_object& l) { l.unisym_min = 1; l.unisym_max = 3; }), plot_symbol_type).size(),
              2u);
}

TEST_F(point_map_fixture, ColumnSymbolsAndCirclesTakeTheirCells)
{
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_COLMSYM", "1");
    set("SYMAP", "COLMSYM_SYMBOL_COLUMN", "5");
    set("SYMAP", "COLMSYM_FIXED", "1");
    set("SYMAP", "COLMSYM_FIXED_SIZE", "4");
    set("SYMAP", "PLOT_CIRCSYM", "1");
    set("SYMAP", "CIRCSYM_FIXED", "1");
    set("SYMAP", "CIRCSYM_FIXED_SIZE", "1");
    set("SYMAP", "CIRCSYM_COLOR_COLUMN", "6");
    set("SYMAP", "MONOCHROME_CIRCSYM_COLOR", "16711680");
    set("SYMAP", "FILL_CIRCSYM", "1");
    set("SYMAP", "CIRCSYM_PERIMETER_THICKNESS", "3");
    const plot_contents p = run();
    // Circles come first, then the column-defined symbols.
    const auto types = p.drawing_types();
    ASSERT_EQ(types.size(), 5u);
    EXPECT_EQ(types[0], plot_circle_type);
    EXPECT_EQ(types[3], plot_symbol_type);
    const auto circles = of_type(p, plot_circle_type);
    const int32_t colours[] = {65280, 16711680, 255};  // the empty cell keeps the one colour
    for (size_t i = 0; i < 3; ++i) {
        const auto c = circles[i].as<plot_circle_payload>();
        EXPECT_DOUBLE_EQ(c.Radius, 1);
        EXPECT_EQ(c.fill_colour, colours[i]);
        EXPECT_EQ(c.BorderStyle.width, 3);
        EXPECT_TRUE(c.Filled);
    }
    // The row with an empty symbol cell gets none; "9" alone is colour 0.
    const auto symbols = of_type(p, plot_symbol_type);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].as<plot_symbol_payload>().Index, 5);
    EXPECT_EQ(symbols[0].as<plot_symbol_payload>().Line.colour, 255);
    EXPECT_EQ(symbols[1].as<plot_symbol_payload>().Index, 9);
    EXPECT_EQ(symbols[1].as<plot_symbol_payload>().Line.colour, 0);
    EXPECT_DOUBLE_EQ(symbols[1].as<plot_symbol_payload>().Width, 4);
}

TEST_F(point_map_fixture, RangeTableBoundsAreInsideAndOverlapsDrawTwice)
{
    const std::string table = folder + "ranges.tab";
    test_env::write_file(table, "0\t5\t3/255\t2\r\n5\t12\t4\t1\r\n\t\t\t\r\n14\t20\t6/65280\t3\textra\r\n");
    set("TABLES", "SYMBOL_RANGE_TABLE", table);
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_TABSYM", "1");
    set("SYMAP", "TABSYM_Z_COLUMN", "3");
    const auto symbols = of_type(run(), plot_symbol_type);
    // 5 lies in 0..5 and 5..12, 10 in 5..12, 15 in 14..20.
    ASSERT_EQ(symbols.size(), 4u);
    const int indexes[] = {3, 4, 4, 6};
    const double sizes[] = {2, 1, 1, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(symbols[i].as<plot_symbol_payload>().Index, indexes[i]);
        EXPECT_DOUBLE_EQ(symbols[i].as<plot_symbol_payload>().Width, sizes[i]);
    }
    // A table that cannot be opened is reported by name; the layer goes
    // on with its labels.
    set("TABLES", "SYMBOL_RANGE_TABLE", folder + "missing.tab");
    set("RADLAB", "PLOT_LABELS", "1");
    set("RADLAB", "ORIENTATION", "1");
    set("RADLAB", "FONT_SIZE", "2");
    set("RADLAB", "PLOT_1", "1");
    set("RADLAB", "COLUMN_1", "4");
    expect_messages = true;
    messages->messages.clear();
    const plot_contents p = run();
    EXPECT_TRUE(of_type(p, plot_symbol_type).empty());
    EXPECT_EQ(of_type(p, plot_text_type).size(), 3u);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_NE(messages->messages[0].second.find("missing.tab"), std::string::npos);
}

TEST_F(point_map_fixture, ARangeTableOfMoreThanTwentyFiveLinesUsesTheFirstAndSaysSoOnce)
{
    // 30 ranges k..k + 1 from 0, symbol k + 1 for range k; only the
    // first 25 (up to 24..25) are used.
    std::string text;
    for (int k = 0; k < 30; ++k)
        text += std::to_string(k) + "\t" + std::to_string(k + 1) + "\t" + std::to_string(k + 1) + "\t1\r\n";
    const std::string table = folder + "long.tab";
    test_env::write_file(table, text);
    const diagrams_test::sheet values{{{"X", "Y", "V"}, {"0", "0", "25.5"}, {"10", "10", "24.5"}, {"5", "5", "25"}}};
    cells = values.cells();
    set("TABLES", "SYMBOL_RANGE_TABLE", table);
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_TABSYM", "1");
    set("SYMAP", "TABSYM_Z_COLUMN", "3");
    expect_messages = true;
    const auto symbols = of_type(run(), plot_symbol_type);
    // 25.5 lies only in the 26th range: nothing; 24.5 in 24..25; 25 on
    // the upper bound of 24..25 and the lower one of the 26th.
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].as<plot_symbol_payload>().Index, 25);
    EXPECT_EQ(symbols[1].as<plot_symbol_payload>().Index, 25);
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_NE(messages->messages[0].second.find("long.tab"), std::string::npos);
    EXPECT_NE(messages->messages[0].second.find("25"), std::string::npos);
}

TEST_F(point_map_fixture, RowsWithoutAPointAreSkipped)
{
    const diagrams_test::sheet odd{{
        {"X", "Y", "Z"},
        {"", "5", "1"},      // empty X
        {"abc", "5", "1"},   // no number
        {"0", "0", "0"},     // all zero with a Z column
        {"3", "4", "x"},     // unreadable Z
        {"3", "4", "2"},
    }};
    cells = odd.cells();
    set("MAP", "Z_COLUMN", "3");
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_UNISYM", "1");
    set("SYMAP", "UNISYM_FIXED", "1");
    set("SYMAP", "UNISYM_FIXED_SIZE", "10");
    const auto symbols = of_type(run([](pointmap_object& l) {
        l.size_reference_set = true;
        l.diagonal = 50;
    }), plot_symbol_type);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_DOUBLE_EQ(symbols[0].as<plot_symbol_payload>().Width, 5);  // the caller's diagonal
    EXPECT_TRUE(saw_status("Total points = 1"));
    // Without a Z column the point at 0, 0 is drawn, and so is the row
    // whose Z cell is no number.
    set("MAP", "Z_COLUMN", "0");
    EXPECT_EQ(of_type(run(), plot_symbol_type).size(), 3u);
    // Nothing readable: still true, nothing drawn.
    const diagrams_test::sheet empty{{{"X", "Y"}, {"", ""}}};
    cells = empty.cells();
    EXPECT_TRUE(run().drawings().empty());
    EXPECT_TRUE(saw_status("Total points = 0"));
}

TEST_F(point_map_fixture, WindowLimitsThePointsAndGivesTheDiagonal)
{
    set("SYMAP", "PLOT_SYMBOLS", "1");
    set("SYMAP", "PLOT_UNISYM", "1");
    set("SYMAP", "UNISYM_FIXED", "1");
    set("SYMAP", "UNISYM_FIXED_SIZE", "10");
    const auto symbols = of_type(run([](pointmap_object& l) {
        l.window_set = true;
        l.window_x_min = 0;
        l.window_x_max = 30;  // bound included
        l.window_y_min = 0;
        l.window_y_max = 40;
    }), plot_symbol_type);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_DOUBLE_EQ(symbols[0].as<plot_symbol_payload>().Width, 5);  // 10 % of 50
}

// ---------------------------------------------------------------- labels

struct label_fixture : point_map_fixture {
    void SetUp() override
    {
        point_map_fixture::SetUp();
        set("RADLAB", "PLOT_LABELS", "1");
        set("RADLAB", "FONT_SIZE", "2");  // 2 plot units on the diagonal 100
        set("RADLAB", "OFFSET", "3");
    }
    void item(int n, int column, const std::string& prefix = "", const std::string& suffix = "")
    {
        const std::string i = std::to_string(n);
        set("RADLAB", "PLOT_" + i, "1");
        set("RADLAB", "COLUMN_" + i, std::to_string(column));
        set("RADLAB", "FOREGROUND_" + i, "255");
        set("RADLAB", "PREFIX_" + i, prefix);
        set("RADLAB", "SUFFIX_" + i, suffix);
    }
    // Width (with the 0.2 FS margin) and cap height of a label text.
    std::pair<double, double> measure(const std::string& text)
    {
        diagram_object d(1, folder + "measure.vs6");
        double w = 0, h = 0;
        d.text_size(text, 2, w, h);
        return {w + 0.4, h};
    }
};

TEST_F(label_fixture, BoxLabelsAboveAndBesideTheirPoints)
{
    set("RADLAB", "ORIENTATION", "1");
    item(8, 4, "<", ">");  // above
    item(2, 3);            // right
    const plot_contents p = run();
    const auto texts = of_type(p, plot_text_type);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(of_type(p, plot_polyfill_type).size(), 6u);
    // Row 2 (30, 40): "10" to the right, centred on the point (items go
    // in their order), then "<B>" centred above, its box's lower edge
    // OFF + 0.5 * 1.5 h above the point.
    const auto right = texts[2].as<plot_text_payload>();
    const auto above = texts[3].as<plot_text_payload>();
    EXPECT_EQ(above.Text, "<B>");
    EXPECT_EQ(right.Text, "10");
    const auto [wa, ha] = measure("<B>");
    EXPECT_NEAR(above.x, 30 - wa / 2 + 0.3, 1e-9);
    EXPECT_NEAR(above.y, 40 + 3 + 0.75 * ha + 0.25 * ha, 1e-9);
    const auto [wr, hr] = measure("10");
    EXPECT_NEAR(right.x, 33 + 0.3, 1e-9);
    EXPECT_NEAR(right.y, 40 - 0.75 * hr + 0.25 * hr, 1e-9);
    EXPECT_EQ(above.Angle, 90);
    EXPECT_EQ(above.HAlign, 0);
    EXPECT_EQ(above.VAlign, 2);
    EXPECT_EQ(above.Foreground, 255);
    EXPECT_FALSE(above.Opaque);
    // Without pointer the frame is the box itself, closed.
    const auto frame = of_type(p, plot_polyfill_type)[2].points();
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_NEAR(frame[0].x, 33, 1e-9);
    EXPECT_NEAR(frame[0].y, 40 - 0.75 * hr, 1e-9);
    EXPECT_NEAR(frame[2].x, 33 + wr, 1e-9);
    EXPECT_NEAR(frame[2].y, 40 + 0.75 * hr, 1e-9);
}

TEST_F(label_fixture, BoxLabelsLeftOfThePointGrowToTheLeftWithAPointer)
{
    set("RADLAB", "ORIENTATION", "1");
    set("RADLAB", "PERIMETER_POINTER", "1");
    set("RADLAB", "PERIMETER_LEADER", "1");
    set("RADLAB", "LEADER_COLOR", "255");
    item(6, 4);  // left
    const plot_contents p = run();
    const auto fills = of_type(p, plot_polyfill_type);
    ASSERT_EQ(fills.size(), 3u);
    const auto [w, h] = measure("A");
    // Row 1 at (0, 0): the lower right corner is the offset point moved
    // down half a box: B = (-3, -0.75 h); the nearest side is the right
    // one, so the polygon runs point, p1, B, A, D, C, p2, point.
    const auto poly = fills[0].points();
    ASSERT_EQ(poly.size(), 8u);
    EXPECT_NEAR(poly[0].x, 0, 1e-12);
    EXPECT_NEAR(poly[2].x, -3, 1e-9);
    EXPECT_NEAR(poly[2].y, -0.75 * h, 1e-9);
    EXPECT_NEAR(poly[3].x, -3 - w, 1e-9);
    EXPECT_NEAR(poly[1].x, -3, 1e-9);  // pointer bases on the right side
    EXPECT_NEAR(poly[1].y, -0.4, 1e-9);
    EXPECT_NEAR(poly[6].y, 0.4, 1e-9);
    // The leader from the point to the middle of that side.
    const auto lines = of_type(p, plot_line_type);
    ASSERT_EQ(lines.size(), 3u);
    const auto leader = lines[0].as<plot_line_payload>();
    EXPECT_NEAR(leader.x2, -3, 1e-9);
    EXPECT_NEAR(leader.y2, 0, 1e-9);
    EXPECT_EQ(leader.LineType.colour, 255);
}

TEST_F(label_fixture, StackedLabelsStandBelowThePoint)
{
    set("RADLAB", "ORIENTATION", "3");
    set("RADLAB", "PERIMETER_FRAME", "1");
    item(1, 4);
    item(2, 3);
    item(3, 1);
    set("RADLAB", "OPAQUE_2", "1");
    set("RADLAB", "BACKGROUND_2", "65535");
    const plot_contents p = run();
    // Per row: one band (item 2), three texts, one frame polyline.
    EXPECT_EQ(of_type(p, plot_text_type).size(), 9u);
    EXPECT_EQ(of_type(p, plot_polyline_type).size(), 3u);
    const auto bands = of_type(p, plot_polyfill_type);
    ASSERT_EQ(bands.size(), 3u);
    // Row 1: three lines of FS = 2 below the point at OFF = 3, as wide
    // as the widest label.
    const auto frame = of_type(p, plot_polyline_type)[0].points();
    ASSERT_EQ(frame.size(), 5u);
    double widest = 0;
    for (const char* t : {"A", "5", "0"}) widest = std::max(widest, measure(t).first);
    EXPECT_NEAR(frame[0].x, -widest / 2, 1e-9);
    EXPECT_NEAR(frame[0].y, -3 - 6, 1e-9);
    EXPECT_NEAR(frame[2].y, -3, 1e-9);
    const auto second = of_type(p, plot_text_type)[1].as<plot_text_payload>();
    EXPECT_EQ(second.Text, "5");
    EXPECT_NEAR(second.y, -3 - 2 - 0.2, 1e-9);
    EXPECT_EQ(second.VAlign, 0);
    EXPECT_NEAR(bands[0].points()[0].y, -5, 1e-9);
}

TEST_F(label_fixture, RadialLabelsRunAlongTheirDirection)
{
    set("RADLAB", "ORIENTATION", "2");
    item(2, 4);  // right: along azimuth 90
    item(6, 4);  // left: read from the far end
    const plot_contents p = run();
    const auto texts = of_type(p, plot_text_type);
    ASSERT_EQ(texts.size(), 6u);
    const auto [w, h] = measure("A");
    // The box's near side P3 (above) to P1 (below) stands at the offset
    // 3 from the point, opened by phi with tan phi = 0.75 h / 3; the text
    // starts 0.1 FS out from it, half its height below the direction.
    const double phi = std::atan2(0.75 * h, 3.0);
    const auto right = texts[0].as<plot_text_payload>();
    EXPECT_DOUBLE_EQ(right.Angle, 90);
    // (The point-at-azimuth routine works with its own approximation of
    // the degree, good to 1e-7 here.)
    EXPECT_NEAR(right.x, 3 * std::cos(phi) + 0.2, 1e-6);
    EXPECT_NEAR(right.y, -h / 2, 1e-9);
    // Leftward the text runs from the far end (angle 270 - 180).
    const auto left = texts[1].as<plot_text_payload>();
    EXPECT_DOUBLE_EQ(left.Angle, 90);
    EXPECT_NEAR(left.x, -3 * std::cos(phi) - w + 0.2, 1e-6);
    EXPECT_NEAR(left.y, -h / 2, 1e-9);
}

TEST_F(label_fixture, AutomaticOffsetMovesACollidingLabel)
{
    const diagrams_test::sheet close{{
        {"X", "Y", "Name"},
        {"0", "0", "First"},
        {"0.5", "0", "Second"},
        {"100", "0", "Far"},
    }};
    cells = close.cells();
    set("RADLAB", "ORIENTATION", "1");
    set("RADLAB", "AUTO_OFFSET", "1");
    item(2, 3);
    const auto fills = of_type(run(), plot_polyfill_type);
    ASSERT_EQ(fills.size(), 3u);
    auto box_of = [](const record& r) {
        const auto pts = r.points();
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        for (const auto& q : pts) {
            x1 = std::min(x1, q.x);
            y1 = std::min(y1, q.y);
            x2 = std::max(x2, q.x);
            y2 = std::max(y2, q.y);
        }
        return mask_object_type::box{x1, y1, x2, y2};
    };
    const auto first = box_of(fills[0]), second = box_of(fills[1]), far = box_of(fills[2]);
    // The first and the far label keep their natural place (right of
    // their points at OFF = 3 % of 100); the second moved off the first.
    EXPECT_NEAR(first.x_min, 3, 1e-9);
    EXPECT_NEAR(far.x_min, 103, 1e-9);
    mask_object_type m;
    m.add_box(first.x_min, first.y_min, first.x_max, first.y_max);
    EXPECT_FALSE(m.overlaps(second.x_min, second.y_min, second.x_max, second.y_max));
    EXPECT_GT(std::fabs(second.x_min - 3.5) + std::fabs(second.y_min - first.y_min), 1e-6);
}

// ---------------------------------------------------------------- mask

TEST(overplotting_mask, OverlapsCountEdgesAndCornersButNotACross)
{
    mask_object_type m;
    EXPECT_FALSE(m.overlaps(0, 0, 1, 1));
    m.add_box(2, 2, 0, 0);  // stored in order
    EXPECT_EQ(m.boxes()[0].x_min, 0);
    EXPECT_EQ(m.boxes()[0].y_max, 2);
    struct row { const char* what; double x1, y1, x2, y2; bool overlaps; };
    const row rows[] = {
        {"inside", 0.5, 0.5, 1, 1, true},
        {"touching the right edge", 2, 0.5, 3, 1.5, true},
        {"touching a corner", 2, 2, 3, 3, true},
        {"covering it", -1, -1, 3, 3, true},
        {"apart", 2.01, 0, 3, 1, false},
    };
    for (const row& r : rows) EXPECT_EQ(m.overlaps(r.x1, r.y1, r.x2, r.y2), r.overlaps) << r.what;
    // Two bars crossing like a plus sign away from both centres: no
    // corner or centre of either lies in the other.
    mask_object_type bar;
    bar.add_box(0, 1, 10, 2);
    EXPECT_FALSE(bar.overlaps(8, 0, 9, 10));
}

TEST(overplotting_mask, FreePlaceKeepsAFreeBoxAndRingsOutward)
{
    mask_object_type m;
    m.ring_step = 1;
    double x1 = 1, y1 = 1, x2 = 2, y2 = 2;
    ASSERT_TRUE(m.find_free_place(x1, y1, 0, 0, x2, y2, never_cancelled));
    EXPECT_NEAR(x1, 1, 1e-12);
    EXPECT_NEAR(y2, 2, 1e-12);
    EXPECT_EQ(m.count, 1);

    // A unit box centred on its anchor over an occupied unit box: the
    // first ring has radius 0, every place of the second (radius 1)
    // still touches it, the third starts straight up and is free.
    mask_object_type n;
    n.ring_step = 1;
    n.add_box(1, 1, 2, 2);
    double a1 = 1, b1 = 1, a2 = 2, b2 = 2;
    ASSERT_TRUE(n.find_free_place(a1, b1, 1.5, 1.5, a2, b2, never_cancelled));
    EXPECT_NEAR(a1, 1, 1e-12);
    EXPECT_NEAR(a2 - a1, 1, 1e-12);
    EXPECT_NEAR(b1, 3, 1e-12);
    EXPECT_NEAR(b2, 4, 1e-12);
    EXPECT_EQ(n.count, 2);
}

TEST(overplotting_mask, PrefilterAnswersAsThePlainScanOnRandomBoxes)
{
    // Boxes of mixed sizes (a few far larger than the cells, a few
    // without extent, corners in any order) and candidates, some given
    // unordered; every answer and every free place must be the plain
    // scan's.
    std::mt19937 random(102);
    std::uniform_real_distribution<double> at(-50, 50), size(0, 4), big(20, 200);
    std::uniform_int_distribution<int> kind(0, 19);
    mask_object_type filtered, plain;
    plain.prefilter = false;
    filtered.ring_step = plain.ring_step = 0.5;
    auto random_box = [&](double& x1, double& y1, double& x2, double& y2, bool stored = false) {
        x1 = at(random);
        y1 = at(random);
        int k = kind(random);
        if (k == 2 && !stored) k = 3;
        // Some far larger than the cells, some stored ones spanning the
        // whole field (not filed in cells but scanned), some without
        // extent.
        const double w = k == 0 ? big(random) : k == 1 ? 0 : k == 2 ? 5000 : size(random);
        const double h = k == 0 ? big(random) : k == 1 ? 0 : k == 2 ? 0.5 : size(random);
        x2 = x1 + w;
        y2 = y1 + h;
    };
    for (int i = 0; i < 400; ++i) {
        double x1, y1, x2, y2;
        random_box(x1, y1, x2, y2, true);
        if (i % 3 == 0) {
            filtered.add_box(x2, y2, x1, y1);
            plain.add_box(x2, y2, x1, y1);
        } else {
            filtered.add_box(x1, y1, x2, y2);
            plain.add_box(x1, y1, x2, y2);
        }
    }
    // A box beyond the cell numbers is scanned as well.
    filtered.add_box(1e15, 1e15, 1e15 + 1, 1e15 + 1);
    plain.add_box(1e15, 1e15, 1e15 + 1, 1e15 + 1);
    EXPECT_TRUE(filtered.overlaps(1e15, 1e15, 1e15 + 0.5, 1e15 + 0.5));
    int overlapping = 0;
    for (int i = 0; i < 5000; ++i) {
        double x1, y1, x2, y2;
        random_box(x1, y1, x2, y2);
        if (i % 4 == 0) std::swap(x1, x2);  // an unordered candidate
        const bool expected = plain.overlaps(x1, y1, x2, y2);
        ASSERT_EQ(filtered.overlaps(x1, y1, x2, y2), expected) << i;
        overlapping += expected;
    }
    // Both answers occur often.
    EXPECT_GT(overlapping, 250);
    EXPECT_LT(overlapping, 4750);
    for (int i = 0; i < 200; ++i) {
        double a1, b1, a2, b2;
        random_box(a1, b1, a2, b2);
        double c1 = a1, d1 = b1, c2 = a2, d2 = b2;
        const double ax = at(random), ay = at(random);
        ASSERT_TRUE(filtered.find_free_place(a1, b1, ax, ay, a2, b2, never_cancelled));
        ASSERT_TRUE(plain.find_free_place(c1, d1, ax, ay, c2, d2, never_cancelled));
        ASSERT_EQ(a1, c1);
        ASSERT_EQ(b1, d1);
        ASSERT_EQ(a2, c2);
        ASSERT_EQ(b2, d2);
    }
    EXPECT_EQ(filtered.count, plain.count);
}

TEST(overplotting_mask, AnAbortDuringTheSearchRecordsNothing)
{
    mask_object_type m;
    m.add_box(-10, -10, 10, 10);
    collecting_run_context cancelled;
    cancelled.cancel = true;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    EXPECT_FALSE(m.find_free_place(x1, y1, 0, 0, x2, y2, cancelled));
    EXPECT_EQ(m.count, 1);
}

} // namespace
