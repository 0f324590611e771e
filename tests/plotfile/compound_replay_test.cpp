// Plots made by the compound writer and the diagram writer, replayed
// through the recording sink and held to golden files: the compound
// drawings (arcs, arrows, radial lines, bearing ticks, sectors,
// strike-and-dip symbols, triangle edges, labels, a framed message, a
// point-list fill, a project legend), the map border added to a plot
// file, the profile border and one plot appended to another. A last plot
// with a colour fill, a map border, a legend and a scale bar is painted
// into a picture, and a few of its pixels are checked against the
// primitives that the recording sink saw.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "platform/database.h"
#include "plotfile/compound_writer.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_services.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/plot_painter_sink.h"
#include "tests/plotfile/plot_replay_support.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace replay_test;
namespace fs = std::filesystem;

namespace {

using plotfile_test::source_root;

using plotfile_test::red;
using plotfile_test::blue;
constexpr int32_t green = windows_rgb(0, 160, 0);
constexpr int32_t yellow = windows_rgb(255, 255, 0);
constexpr int32_t grey = windows_rgb(128, 128, 128);

// The settings built from the installed menu definitions, the libraries
// of the source tree, a fresh user folder and a project database with a
// lithology type table. Messages are recorded; none are expected.
struct CompoundReplay : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> recorder;
    std::string folder;
    db_connection db;
    recording_sink sink;

    void SetUp() override
    {
        abort_requested = false;
        program_folder = source_root();
        folder = test_env::fresh_user_folder();
        fs::copy_file(source_root() + "System/color_names.tab", folder + "color_names.tab");
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        recorder = std::make_unique<message_scope>();
        create_default_settings();
        settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
        plot_hooks().project.diagram_size = [] { return 100.0; };

        ASSERT_TRUE(db.open(folder + "project.sqlite", db_connection::open_mode::create));
        ASSERT_TRUE(db.execute("CREATE TABLE LithType (Id INTEGER PRIMARY KEY, Name TEXT, PatternTypeId INTEGER, "
                               "PatternSize REAL, PatternThick INTEGER, Background INTEGER, Foreground INTEGER, "
                               "ShowInLegend INTEGER)"));
        ASSERT_TRUE(db.execute("INSERT INTO LithType (Name, PatternTypeId, PatternSize, PatternThick, Background, "
                               "Foreground, ShowInLegend) VALUES "
                               "('Sand', 5, 2, 1, 65535, 0, 1), ('clay', 9, 1, 2, 8421504, 255, 1), "
                               "('Hidden', 3, 1, 1, 0, 0, 0)"));
        set_project_connection(&db);
    }
    void TearDown() override
    {
        EXPECT_TRUE(recorder->messages.empty()) << recorder->texts().front();
        recorder.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    void set_bool(const std::string& s, const std::string& k, bool v) { settings_store->write_bool(s, k, v); }
    void set_int(const std::string& s, const std::string& k, int v) { settings_store->write_integer(s, k, v); }
    void set_real(const std::string& s, const std::string& k, double v) { settings_store->write_float(s, k, v); }
    void set_string(const std::string& s, const std::string& k, const std::string& v)
    {
        settings_store->write_string(s, k, v);
    }

    std::vector<std::string> replay(const std::string& file)
    {
        sink.events.clear();
        sink.file_name = file;
        sink.replay();
        return sink.lines();
    }

    // The map border of a manual box 0..300 x 0..400 (diagonal 500) with
    // margins of 10 and 5, ticks of 5, labels of 10 and titles of 15,
    // labels every 100 (x) and 200 (y), and the grid under it.
    void map_border_settings()
    {
        set_bool("MAP_BORDER", "PLOT_BORDER", true);
        set_int("BORDER", "DIMENSIONING", 3);
        set_real("BORDER", "X_MIN", 0);
        set_real("BORDER", "X_MAX", 300);
        set_real("BORDER", "Y_MIN", 0);
        set_real("BORDER", "Y_MAX", 400);
        set_real("BORDER", "HORZ_MARGIN", 2);
        set_real("BORDER", "VERT_MARGIN", 1);
        set_real("BORDER", "TICK_SIZE", 1);
        set_real("BORDER", "TICK_LABEL_SIZE", 2);
        set_real("BORDER", "TITLE_SIZE", 3);
        set_int("BORDER", "LABEL_COLOR", blue);
        set_int("BORDER", "TITLE_COLOR", red);
        set_string("BORDER", "BORDER_LTYPE", "Solid/2/Red");
        set_bool("BORDER", "MANUAL_INTERVALS", true);
        set_real("BORDER", "X_MINOR", 50);
        set_real("BORDER", "X_MAJOR", 100);
        set_real("BORDER", "Y_MINOR", 100);
        set_real("BORDER", "Y_MAJOR", 200);
        set_bool("BORDER", "HORIZONTAL_DIVIDERS", true);
        set_bool("BORDER", "VERTICAL_DIVIDERS", true);
        set_string("BORDER", "WESTERN_TITLE", "West");
        set_string("BORDER", "EASTERN_TITLE", "East");
        set_string("BORDER", "SOUTHERN_TITLE", "South");
        set_string("BORDER", "NORTHERN_TITLE", "North");
    }
};

TEST_F(CompoundReplay, CompoundDrawingsReplayToTheirGoldenPrimitives)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    const std::string file = folder + "compound.vs6";
    {
        diagram_object d(1, file);
        ASSERT_TRUE(d.has_plot());
        d.write_arc(1, lt(0, 1, red), 50, 50, 10, 0, 90, 30);
        d.write_arc(1, lt(0, 1, red), 50, 50, 10, 0, 90, 0);
        d.write_arrow(lt(0, 1, blue), 0, 0, 10, 0, 2, true);
        d.write_arrow(lt(1, 2, blue), 0, 10, 3, 14, 1, false);
        d.write_arrow(lt(0, 1, blue), 5, 5, 5, 5, 1, true);  // no length: nothing
        d.write_radial_line(lt(1, 1, 0), 20, 20, 90, 2, 5);
        TFont2DRec font;
        font.height = 2;
        font.colour = green;
        for (double azimuth : {0.0, 45.0, 200.0, -90.0})
            d.write_bearing_tick(2, font, 30, 30, azimuth, 5, false, 0, "B" + num(azimuth), false);
        for (double azimuth : {135.0, 270.0})
            d.write_bearing_tick(2, font, 30, 30, azimuth, 5, true, yellow, "R" + num(azimuth), true);
        d.write_sector(0, true, 70, 20, 0, 10, 3, 0, yellow, true, lt(0, 1, 0), false, 0, lt(0, 1, 0), 0);
        d.write_sector(0, false, 70, 20, 5, 8, 10.5, 12, 0, true, lt(0, 1, red), true, 7, lt(0, 1, blue), 2);
        d.write_strike_dip_symbol(3, lt(0, 1, 0), 80, 80, 30, 45, 4, true, 2);
        d.write_strike_dip_symbol(3, lt(0, 1, 0), 90, 80, 300, 0.5, 4, true, 2);
        d.write_strike_dip_symbol(3, lt(0, 1, 0), 100, 80, 0, 0.05, 4, true, 2);
        TTriangleList triangles;
        triangles.AddTriangle({0, 40, 1}, {10, 40, 2}, {0, 50, 3});
        triangles.AddTriangle({10, 40, 2}, {10, 50, 4}, {0, 50, 3});
        d.write_triangle_edges(4, lt(2, 1, grey), triangles);
        d.write_label(0, 1, 40, 70, 90, 3, 2, red, true, yellow, "Label");
        for (const xy_point& p : {xy_point{60, 60}, {70, 60}, {65, 68}}) d.points.Add(p);
        d.write_point_list_fill(0, green);
        d.write_message("Note");
        d.write_lithology_legend({110, 0, 150, 60});
        d.finish(true, false, 1.0);
    }
    expect_golden(replay(file), "compound.txt");

    // The message's frame is closed and bounds its text, "Note" at 45
    // degrees centred on (0, 0) from the base line up to the cap height.
    // Worked by hand: with s = sin 45, W the text's width and C its cap
    // height, the frame runs from -s (W / 2 + C) to s W / 2 in x and from
    // -s W / 2 to s (W / 2 + C) in y. Liberation Sans advances N 1479,
    // o 1139, t 569, e 1139 and cap height 1547 per 2048 units at height
    // 10 give W = 21.12 and C = 7.55.
    const std::vector<event> runs = sink.of("run");
    ASSERT_FALSE(runs.empty());
    const event& frame = runs.back();
    ASSERT_EQ(frame.pts.size(), 5u);
    EXPECT_EQ(point_text(frame.pts.front()), point_text(frame.pts.back()));
    const double s = std::sqrt(0.5), width = 4326.0 / 2048 * 10, cap = 1547.0 / 2048 * 10;
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const xy_point& p : frame.pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    EXPECT_NEAR(x0, -s * (width / 2 + cap), 0.05);
    EXPECT_NEAR(x1, s * width / 2, 0.05);
    EXPECT_NEAR(y0, -s * width / 2, 0.05);
    EXPECT_NEAR(y1, s * (width / 2 + cap), 0.05);
}

TEST_F(CompoundReplay, MapBorderAddedToAPlotFileReplaysToItsGoldenPrimitives)
{
    map_border_settings();
    const std::string file = folder + "map.vs6";
    {
        diagram_object d(1, file);
        d.write_line(0, lt(0, 1, 0), 0, 0, 300, 400, true);
        d.finish(true, false, 1.0);
    }
    add_border_annotation(file);
    const std::vector<std::string> lines = replay(file);
    expect_golden(lines, "map_border.txt");

    // The frame is the last primitive: a black rectangle D / 200 = 2.5
    // outside every other primitive of the plot.
    const std::vector<event> rectangles = sink.of("rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const event& e : sink.events) {
        if (e.kind == "layer" || e.kind == "rectangle") continue;
        for (const xy_point& p : e.pts) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    EXPECT_EQ(sink.events.back().kind, "rectangle");
    EXPECT_LT(rectangles[0].pts[0].x, x0 - 2.5 + 1e-9);
    EXPECT_LT(rectangles[0].pts[0].y, y0 - 2.5 + 1e-9);
    EXPECT_GT(rectangles[0].pts[1].x, x1 + 2.5 - 1e-9);
    EXPECT_GT(rectangles[0].pts[1].y, y1 + 2.5 - 1e-9);
}

TEST_F(CompoundReplay, ProfileBorderReplaysToItsGoldenPrimitives)
{
    // Diagram size 100: labels of 2, vertical ticks of 1.5, horizontal
    // ticks of 1 / VE 2 = 0.5; elevations -20..20; distance axes 0..100
    // with ticks every 25 and labels every 50.
    set_bool("PROFILE_BORDER", "INCLUDE_BORDER", true);
    set_real("PROFILE_BORDER", "FONT_SIZE", 2);
    set_real("PROFILE_BORDER", "HORIZONTAL_TICK_SIZE", 1);
    set_real("PROFILE_BORDER", "VERTICAL_TICK_SIZE", 1.5);
    set_bool("PROFILE_BORDER", "HORIZONTAL_AXIS", true);
    set_bool("PROFILE_BORDER", "MANUAL_X_INTERVALS", true);
    set_real("PROFILE_BORDER", "X_TICK_INTERVAL", 25);
    set_real("PROFILE_BORDER", "X_LABEL_INTERVAL", 50);
    set_bool("PROFILE_BORDER", "MANUAL_Y_INTERVALS", true);
    set_real("PROFILE_BORDER", "Y_TICK_INTERVAL", 10);
    set_real("PROFILE_BORDER", "Y_LABEL_INTERVAL", 20);
    set_int("PROFILE_BORDER", "DIMENSION_METHOD", 2);
    set_real("PROFILE_BORDER", "MINIMUM_ELEVATION", -20);
    set_real("PROFILE_BORDER", "MAXIMUM_ELEVATION", 20);
    set_real("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 2);
    const std::string file = folder + "profile.vs6";
    {
        diagram_object d(1, file);
        d.write_line(0, lt(0, 1, 0), 0, -15, 100, 15, true);
        d.write_profile_border(true, 100, 1000, 2000, 1100, 2100);
        d.finish(true, false, 1.0);
    }
    expect_golden(replay(file), "profile_border.txt");
}

TEST_F(CompoundReplay, AnAppendedPlotReplaysAfterThePlotItJoins)
{
    const std::string a = folder + "a.vs6", b = folder + "b.vs6";
    {
        diagram_object d(1, a);
        d.write_rectangle(0, 0, 0, 10, 10, rectangle_fields{.LineType = lt(0, 1, 0), .FillBackground = true,
                          .BackgroundColour = yellow, .PatternFill = false, .PatternNumber = 0,
                          .PatternLineType = lt(0, 1, 0), .PatternSize = 0}, true);
        d.finish(true, false, 1.0);
    }
    {
        diagram_object d(1, b);
        d.write_layer("Wells", true, 0, 77);
        d.write_circle(-1, {50, 60}, circle_fields{.Radius = 5, .Filled = true, .Border = true,
                       .BorderStyle = lt(0, 1, 0)}, red, true);
        d.write_label(-1, 0, 50, 70, 90, 3, 2, 0, false, 0, "W1");
        d.finish(true, false, 1.0);
    }
    std::vector<std::string> expected = replay(a);
    for (const std::string& l : replay(b)) expected.push_back(l);
    const std::string b_before = test_env::read_file(b);

    append_plot_file(a, b);
    const std::vector<std::string> joined = replay(a);
    EXPECT_EQ(joined, expected);
    expect_golden(joined, "append.txt");
    EXPECT_EQ(test_env::read_file(b), b_before);

    // The extents reach over both plots.
    g_primal_object reader(plotfile_test::system_folder() + "ov_pat.pat",
                           plotfile_test::system_folder() + "ov_sym.sym");
    ASSERT_FALSE(reader.open_plot(a).failed());
    EXPECT_DOUBLE_EQ(reader.extents.x_min, 0);
    EXPECT_DOUBLE_EQ(reader.extents.y_min, 0);
    EXPECT_GE(reader.extents.x_max, 55);
    EXPECT_GE(reader.extents.y_max, 70);
}

// A map of 0..100 x 0..80 with a colour fill, a scale bar below it, the
// lithology legend beside it and, last as a program adds it, the map
// border around its manual box with the frame around everything.
void write_render_map(g_object& w, const std::string& file)
{
    w.begin_plot(file);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const double x0 = i * 20, y0 = j * 20, x1 = x0 + 20, y1 = y0 + 20;
            auto z = [](double x, double y) { return x + y / 2; };
            w.triangles.AddTriangle({x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)});
            w.triangles.AddTriangle({x0, y0, z(x0, y0)}, {x1, y1, z(x1, y1)}, {x0, y1, z(x0, y1)});
        }
    w.write_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 140, .ColorScheme = 2, .ContourInterval = 20,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, true);
    w.write_scalebar(0, {0, -25}, {50, -25}, scalebar_fields{.Value1 = 0, .Value2 = 50, .ReferenceLength = 0,
                     .AxisLineType = lt(0, 2, blue), .LabelFG = blue, .LabelOpaque = false, .LabelBG = 0,
                     .LabelsRight = true, .EndCaption = "m", .CharSize = 2.5, .LabelsParallel = true, .TickSize = 1.5,
                     .ManualIntervals = false, .TickInterval = 0, .LabelInterval = 0, .TitleFG = 0,
                     .TitleOpaque = false, .TitleBG = 0, .TitleCharSize = 3, .TitleParallel = true, .Title = "Metres",
                     .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false, .TickStyle = 3}, true);
    w.write_lithology_legend({125, 0, 165, 60});
    w.write_map_border();
    w.finish();
}

TEST_F(CompoundReplay, AMapWithBorderLegendScaleBarAndFillIsPaintedIntoAPicture)
{
    ASSERT_TRUE(plot_measuring_font::instance().ok()) << plot_measuring_font::instance().error();
    map_border_settings();
    set_real("BORDER", "X_MAX", 100);
    set_real("BORDER", "Y_MAX", 80);
    set_real("BORDER", "HORZ_MARGIN", 0);
    set_real("BORDER", "VERT_MARGIN", 0);
    set_real("BORDER", "X_MINOR", 10);
    set_real("BORDER", "X_MAJOR", 50);
    set_real("BORDER", "Y_MINOR", 10);
    set_real("BORDER", "Y_MAJOR", 40);
    set_bool("BORDER", "HORIZONTAL_DIVIDERS", false);
    set_bool("BORDER", "VERTICAL_DIVIDERS", false);
    const std::string file = folder + "render.vs6";
    {
        g_object w(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
        write_render_map(w, file);
    }
    replay(file);

    QImage image(1000, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        painter_sink painter(image, -25, -40, 175, 105);
        painter.file_name = file;
        painter.replay();

        // Some pixel within two of the point has the colour.
        auto near = [&](const xy_point& at, int32_t colour) {
            const QPoint p = painter.px(at.x, at.y).toPoint();
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (image.pixelColor(p.x() + dx, p.y() + dy) == qcolour(colour)) return true;
            return false;
        };
        // The colour fill: the middle of a few of its triangles.
        const std::vector<event> fills = sink.of("triangle");
        ASSERT_GT(fills.size(), 10u);
        int checked = 0;
        for (size_t i = 0; i < fills.size(); i += fills.size() / 7) {
            const event& t = fills[i];
            if (area_of(t) < 20) continue;
            const xy_point c{(t.pts[0].x + t.pts[1].x + t.pts[2].x) / 3, (t.pts[0].y + t.pts[1].y + t.pts[2].y) / 3};
            EXPECT_TRUE(near(c, t.colour)) << t.line;
            ++checked;
        }
        EXPECT_GT(checked, 2);
        // The west axis of the border (red, 2 wide) half way up; the scale
        // bar (blue) at its middle.
        EXPECT_TRUE(near({0, 45}, red));
        EXPECT_TRUE(near({25, -25}, blue));
        // The legend's cells in their background colours.
        int cells = 0;
        for (const event& e : sink.of("polyfill")) {
            if (e.colour != 65535 && e.colour != 8421504) continue;
            double cx = 0, cy = 0;
            for (const xy_point& p : e.pts) {
                cx += p.x / e.pts.size();
                cy += p.y / e.pts.size();
            }
            bool found = false;
            const QPoint p = painter.px(cx, cy).toPoint();
            for (int dx = -6; dx <= 6 && !found; ++dx)
                for (int dy = -6; dy <= 6 && !found; ++dy)
                    found = image.pixelColor(p.x() + dx, p.y() + dy) == qcolour(e.colour);
            EXPECT_TRUE(found) << e.line;
            ++cells;
        }
        EXPECT_GE(cells, 2);
        // The black frame around everything, the legend included, and
        // white paper outside it.
        const std::vector<event> frames = sink.of("rectangle");
        ASSERT_EQ(frames.size(), 1u);
        const xy_point low = frames[0].pts[0], high = frames[0].pts[1];
        EXPECT_GT(high.x, 165);
        // (A thin line between pixels is drawn softened: dark, not black.)
        auto dark_near = [&](const xy_point& at) {
            const QPoint p = painter.px(at.x, at.y).toPoint();
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (image.pixelColor(p.x() + dx, p.y() + dy).lightness() < 128) return true;
            return false;
        };
        EXPECT_TRUE(dark_near({low.x, (low.y + high.y) / 2}));
        EXPECT_TRUE(dark_near({(low.x + high.x) / 2, high.y}));
        EXPECT_EQ(image.pixelColor(painter.px(low.x - 2, high.y + 2).toPoint()), QColor(Qt::white));
    }
}

} // namespace
