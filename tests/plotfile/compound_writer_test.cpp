// The compound plot writer: each drawing is written to a plot file and
// read back record by record with the plot record reader; the map border
// is read a second time by the outside decoder (decode_plot.py). The
// settings come from the installed menu definitions, so a key that the
// writer reads but the menus do not declare shows up as an "undefined"
// message.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "platform/database.h"
#include "plotfile/compound_writer.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_services.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotfile_test::test_folder;
using plotfile_test::source_root;
constexpr double pi = 3.14159265358979323846;
using plotfile_test::white;

// The three fields are compared one at a time, so the same check serves a line type read from a
// payload, one built by lt, and default_line_type. Any other difference between two records does
// not count here.
bool same_line_type(const TLineTypeRec& a, const TLineTypeRec& b)
{
    return a.style == b.style && a.width == b.width && a.colour == b.colour;
}




using plotfile_test::plot_contents;
using plotfile_test::read_plot;
using plotfile_test::record;

// What decode_plot.py makes of a file.
QJsonObject decode_with_python(const std::string& plot)
{
    // The decoder gets one minute. A timeout or a nonzero exit code is reported as a non-fatal
    // failure and gives an empty object. In Qt a missing key of a const object reads as undefined,
    // which is not null, so the callers' check that decoded["error"].isNull() fails as well,
    // rather than taking an empty result for a good one.
    QProcess python;
    python.start("python3", {QString::fromStdString((test_folder / "decode_plot.py").string()),
                             QString::fromStdString(plot)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "decode_plot.py failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Azimuths are in degrees clockwise from north (the y axis), so x takes the sine and y the cosine,
// the reverse of the usual mathematical angle. From (0, 0) at distance 10, azimuth 90 gives (10,
// 0) and azimuth 180 gives (0, -10). Angles below 0 or above 360 need no reduction, because the
// functions are periodic.
xy_point at_azimuth(double x0, double y0, double azimuth, double distance)
{
    return {x0 + distance * std::sin(azimuth * pi / 180), y0 + distance * std::cos(azimuth * pi / 180)};
}

void expect_near_point(const xy_point& actual, const xy_point& expected, const std::string& what)
{
    // The tolerance absorbs the rounding of sine and cosine: the cosine of 90 degrees comes out
    // near 6e-17, not 0, so an exact comparison would fail on points that are right.
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// A writer on a new plot in a fresh user folder, with the settings built
// from the installed menu definitions and the libraries of the source
// tree. Messages are recorded; the tests expect none unless they say so.
struct compound_fixture : ::testing::Test {
    // Holds the program's own settings store while the test runs on a fresh one. TearDown moves it
    // back, so settings written by one test do not reach the next.
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> recorder;
    // The plot is already open when a test body starts. A test may call begin_plot on it again to
    // start a second plot under the same name, as the profile mode and project legend tests do.
    std::unique_ptr<g_object> w;
    std::string folder;

    void SetUp() override
    {
        // The steps depend on their order. The old store is moved away before the new one takes
        // its place, and the recorder exists before create_default_settings runs, so messages from
        // building the defaults are caught too. The two library paths are written after the
        // defaults, which could otherwise replace them, and the writer is made last, when the
        // settings and the folder are ready.
        program_folder = source_root();
        folder = test_env::fresh_user_folder();
        fs::copy_file(source_root() + "System/color_names.tab", folder + "color_names.tab");
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        recorder = std::make_unique<message_scope>();
        create_default_settings();
        set_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        set_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
        w = std::make_unique<g_object>(plotfile_test::system_folder() + "ov_pat.pat",
                                       plotfile_test::system_folder() + "ov_sym.sym");
        w->begin_plot(folder + "plot.vs6");
    }
    void TearDown() override
    {
        // The writer goes first, while the recorder and the test's settings still exist, so a
        // message given during its destruction is still counted by the check that follows.
        w.reset();
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list. A test that provokes messages must clear them itself before it ends,
        // or it fails here.
        EXPECT_TRUE(recorder->messages.empty()) << recorder->texts().front();
        recorder.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    void set_string(const std::string& s, const std::string& k, const std::string& v)
    {
        settings_store->write_string(s, k, v);
    }
    void set_bool(const std::string& s, const std::string& k, bool v) { settings_store->write_bool(s, k, v); }
    void set_int(const std::string& s, const std::string& k, int v) { settings_store->write_integer(s, k, v); }
    void set_real(const std::string& s, const std::string& k, double v) { settings_store->write_float(s, k, v); }

    // Finishes the plot and reads it back.
    plot_contents finish_and_read()
    {
        // The plot must be finished before it is read, since the reader opens the file by name.
        // Tests then mostly use drawings(), which leaves out the layer records: a plot with one
        // line has two records, the Default layer and the line, but one drawing.
        w->finish();
        return read_plot(w->file_name);
    }
    // Widens the extents to the rectangle with one line along its diagonal.
    void draw_extent(double x1, double y1, double x2, double y2)
    {
        // The line is a drawing of its own. Where a test calls this first, index 0 of drawings()
        // is this line and the records under test start at index 1.
        w->write_line(0, default_line_type, x1, y1, x2, y2, true);
    }
};

// ---------------------------------------------------------------- boxes

TEST_F(compound_fixture, ExtentBoxPercentPlacesTheBoxRightOfThePlot)
{
    // The extents are set directly, with nothing drawn, because the box is computed from them
    // alone.
    w->extents.x_min = 0;
    w->extents.x_max = 1000;
    w->extents.y_min = 0;
    w->extents.y_max = 500;
    struct box_case {
        double width, height, x_offset, y_offset;
        plot_rect expected;
    };
    // Worked by hand: left = 1000 + 1000 * x offset / 100, right = left +
    // 1000 * width / 100; h = 500 * height / 100, bottom = 500 * y offset
    // / 100 + (500 - h) / 2.
    const box_case cases[] = {
        {20, 80, 5, 0, {1050, 50, 1250, 450}},
        {10, 50, 0, 10, {1000, 175, 1100, 425}},
        {20, 100, -10, -20, {900, -100, 1100, 400}},
        {0, 0, 0, 0, {1000, 250, 1000, 250}},
    };
    // Traced for the first case: left is 1000 + 50 = 1050 and right 1050 + 200 = 1250; the height
    // is 400, so the bottom is 0 + (500 - 400) / 2 = 50 and the top 450. Negative offsets are
    // allowed and move the box over the plot or below it: the third case starts at 1000 - 100 =
    // 900 and at -100.
    for (const box_case& c : cases) {
        const plot_rect b = w->extent_box_percent(c.width, c.height, c.x_offset, c.y_offset);
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.height) + " " + std::to_string(c.x_offset));
        EXPECT_DOUBLE_EQ(b.x_min, c.expected.x_min);
        EXPECT_DOUBLE_EQ(b.y_min, c.expected.y_min);
        EXPECT_DOUBLE_EQ(b.x_max, c.expected.x_max);
        EXPECT_DOUBLE_EQ(b.y_max, c.expected.y_max);
    }
}

// ---------------------------------------------------------------- arcs and arrows

TEST_F(compound_fixture, ArcHasAPointPerStepAndTheEndPointAgain)
{
    const TLineTypeRec blue = plotfile_test::lt(1, 2, 16711680);
    // The sweep of 90 is a whole number of steps of 30, so the stepping itself reaches 90 and the
    // end point is then written once more. The second arc ends between two steps: it stops
    // stepping at 90 and the added end lies at 100. Both therefore have five points.
    w->write_arc(5, blue, 100, 200, 10, 0, 90, 30);
    w->write_arc(0, blue, 0, 0, 10, 0, 100, 30);
    w->write_arc(0, blue, 0, 0, 10, 20, 40, 0);  // a step that is not positive
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 3u);

    const auto first = records[0].as<plot_polyline_payload>();
    EXPECT_EQ(records[0].type, plot_polyline_type);
    EXPECT_EQ(first.layer, 5);
    EXPECT_TRUE(same_line_type(first.LineType, blue));
    EXPECT_EQ(first.Caption, "");
    EXPECT_EQ(first.Smoothing, 0);
    EXPECT_EQ(first.AppendageType, 0);
    const std::vector<xy_point> p = records[0].points();
    ASSERT_EQ(p.size(), 5u);  // 0, 30, 60, 90, then 90 again
    // This is 10 times the sine of 60 degrees, about 8.66. The point at azimuth 30 is thus 5 to
    // the east and 8.66 to the north of the centre, and the one at azimuth 60 has the two swapped.
    const double s = 5 * std::sqrt(3.0);
    expect_near_point(p[0], {100, 210}, "0");
    expect_near_point(p[1], {105, 200 + s}, "30");
    expect_near_point(p[2], {100 + s, 205}, "60");
    expect_near_point(p[3], {110, 200}, "90");
    expect_near_point(p[4], {110, 200}, "end");
    // The record's box is that of the points: the line is 2 wide, yet the box starts exactly at
    // the centre's x of 100 and ends at 210.
    EXPECT_NEAR(first.box.x_min, 100, 1e-9);
    EXPECT_NEAR(first.box.y_max, 210, 1e-9);

    const std::vector<xy_point> q = records[1].points();
    ASSERT_EQ(q.size(), 5u);  // 0, 30, 60, 90, then the end at 100
    expect_near_point(q[4], at_azimuth(0, 0, 100, 10), "end 100");

    // With a step of 0 there are no points between the ends, so the arc shrinks to its chord from
    // azimuth 20 to azimuth 40.
    const std::vector<xy_point> r = records[2].points();
    ASSERT_EQ(r.size(), 2u);
    expect_near_point(r[0], at_azimuth(0, 0, 20, 10), "start");
    expect_near_point(r[1], at_azimuth(0, 0, 40, 10), "end");
}

// Steps that would never end, or end only after millions of points, keep
// only the arc's ends (and a sector's four corners).
TEST_F(compound_fixture, ArcsAndSectorsThatCannotBeSteppedKeepTheirEnds)
{
    const TLineTypeRec blue = plotfile_test::lt(0, 1, 16711680);
    // Each arc defeats stepping in its own way. At 1e300 a double is far too coarse for a step of
    // 1 to change it, so the angle would stand still (and 1e300 + 1 equals 1e300, so both ends
    // agree). A step of 1e-12 over 90 degrees would take 9e13 points. Minus infinity plus 10 is
    // still minus infinity.
    struct {
        double start, end, step;
    } arcs[] = {{1e300, 1e300 + 1, 1}, {0, 90, 1e-12}, {-INFINITY, 0, 10}};
    for (const auto& a : arcs) w->write_arc(0, blue, 0, 0, 10, a.start, a.end, a.step);
    // Sectors step by whole degrees, so a range up to 1e300 could not be finished. What remains
    // are the start and the end on the outer radius 10 and the same two on the inner radius 5,
    // which makes four points.
    w->write_sector(0, true, 0, 0, 5, 10, 0, 1e300, 255, false, blue, false, 0, blue, 0);
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records[static_cast<size_t>(i)].points().size(), 2u) << "arc " << i;
    EXPECT_EQ(records[3].points().size(), 4u) << "the sector's corners";
}

TEST_F(compound_fixture, ArrowIsALineToTheHeadAndATriangleOnLayerZero)
{
    w->write_layer("Other", true, 0, 77);  // the current layer is not 0
    const TLineTypeRec red = plotfile_test::lt(0, 3, 255);
    // The arguments after the line type are the tail, the tip, the head size and whether the head
    // is filled. With a head of 2 the shaft stops at x = 8, at the base of the head, and does not
    // run on to the tip at 10.
    w->write_arrow(red, 0, 0, 10, 0, 2, true);
    w->write_arrow(red, 5, 5, 5, 1, 1, false);  // pointing south
    w->write_arrow(red, 3, 3, 3, 3, 1, true);   // no direction: nothing
    const auto records = finish_and_read().drawings();
    // Each drawn arrow gives two records, the shaft and then the head. The third has its tail and
    // tip at one point, so no direction can be worked out and neither record is written.
    ASSERT_EQ(records.size(), 4u);

    const auto shaft = records[0].as<plot_line_payload>();
    ASSERT_EQ(records[0].type, plot_line_type);
    EXPECT_EQ(shaft.layer, 0);
    EXPECT_TRUE(same_line_type(shaft.LineType, red));
    EXPECT_DOUBLE_EQ(shaft.x1, 0);
    EXPECT_DOUBLE_EQ(shaft.y1, 0);
    EXPECT_DOUBLE_EQ(shaft.x2, 8);
    EXPECT_DOUBLE_EQ(shaft.y2, 0);

    ASSERT_EQ(records[1].type, plot_polyfill_type);
    const auto head = records[1].as<plot_polyfill_payload>();
    EXPECT_EQ(head.layer, 0);
    EXPECT_EQ(head.FillBackground, 1);
    EXPECT_EQ(head.BackgroundColour, 255);
    EXPECT_EQ(head.Border, 1);
    EXPECT_TRUE(same_line_type(head.LineType, red));
    EXPECT_EQ(head.PatternFill, 0);
    const auto corners = records[1].points();
    // The corner on the right of the direction of travel comes first, then the one on the left,
    // then the tip. For the arrow to the east the right is the south side, (8, -1); for the one to
    // the south it is the west side, (4.5, 2).
    ASSERT_EQ(corners.size(), 3u);
    // The base centre lies 2 from the tip towards the tail; the corners
    // half the head size on either side of it.
    expect_near_point(corners[0], {8, -1}, "corner 1");
    expect_near_point(corners[1], {8, 1}, "corner 2");
    expect_near_point(corners[2], {10, 0}, "tip");

    const auto south = records[3].as<plot_polyfill_payload>();
    // An unfilled head is still a closed polygon of three points; just its background is switched
    // off.
    EXPECT_EQ(south.FillBackground, 0);
    const auto south_corners = records[3].points();
    ASSERT_EQ(south_corners.size(), 3u);
    expect_near_point(south_corners[0], {4.5, 2}, "south corner 1");
    expect_near_point(south_corners[1], {5.5, 2}, "south corner 2");
    expect_near_point(south_corners[2], {5, 1}, "south tip");
}

TEST_F(compound_fixture, RadialLineRunsAlongTheAzimuth)
{
    // The last two arguments are distances from the centre, so the line need not touch it: at
    // azimuth 90, distances 1 and 5 from (10, 20) give a line from (11, 20) to (15, 20).
    w->write_radial_line(default_line_type, 10, 20, 90, 1, 5);
    w->write_radial_line(default_line_type, 10, 20, 225, 2, 4);
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    const auto east = records[0].as<plot_line_payload>();
    EXPECT_EQ(east.layer, 0);
    expect_near_point({east.x1, east.y1}, {11, 20}, "from");
    expect_near_point({east.x2, east.y2}, {15, 20}, "to");
    const auto south_west = records[1].as<plot_line_payload>();
    // Azimuth 225 points to the south-west, where sine and cosine are both minus the square root
    // of one half. Distance 2 therefore moves each coordinate by -1.414 and distance 4 by twice as
    // much.
    const double h = std::sqrt(2.0);
    expect_near_point({south_west.x1, south_west.y1}, {10 - h, 20 - h}, "from");
    expect_near_point({south_west.x2, south_west.y2}, {10 - 2 * h, 20 - 2 * h}, "to");
}

// ---------------------------------------------------------------- bearing ticks

TEST_F(compound_fixture, BearingTickLabelsAreAlignedByTheirAzimuth)
{
    TFont2DRec font;
    font.height = 3;
    font.colour = 32768;
    struct tick_case {
        double azimuth;
        bool rotate;
        int32_t h_align, v_align;
        double angle;
    };
    // Without rotation the alignment goes by the azimuth rounded to whole degrees: horizontally 1
    // at 0 and 180, 0 between them and 2 beyond 180; vertically 2 up to 30, 1 up to 150, 0 up to
    // 210, 1 up to 330 and 2 after that. So 30.4 still counts as 30, and 359.6 rounds to 360 and
    // is treated like north. A rotated label is always vertically 1 and takes the azimuth as its
    // angle, less 180 beyond 180: 200 gives 20, and -45, which is 315, gives 135.
    const tick_case cases[] = {
        {0, false, 1, 2, 90},      {15, false, 0, 2, 90},     {30, false, 0, 2, 90},
        {31, false, 0, 1, 90},     {150, false, 0, 1, 90},    {151, false, 0, 0, 90},
        {179, false, 0, 0, 90},    {180, false, 1, 0, 90},    {181, false, 2, 0, 90},
        {210, false, 2, 0, 90},    {211, false, 2, 1, 90},    {330, false, 2, 1, 90},
        {331, false, 2, 2, 90},    {359.4, false, 2, 2, 90},  {359.6, false, 1, 2, 90},
        {-90, false, 2, 1, 90},    {450, false, 0, 1, 90},    {30.4, false, 0, 2, 90},
        {200, true, 2, 1, 20},     {100, true, 0, 1, 100},    {180, true, 0, 1, 180},
        {-45, true, 2, 1, 135},
    };
    for (const tick_case& c : cases)
        w->write_bearing_tick(4, font, 50, 60, c.azimuth, 10, true, 255, "N", c.rotate);
    const auto records = finish_and_read().drawings();
    // Every tick writes its line first and its label second, so case i is found at records 2i and
    // 2i + 1.
    ASSERT_EQ(records.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const tick_case& c = cases[i];
        SCOPED_TRACE("azimuth " + std::to_string(c.azimuth) + (c.rotate ? " rotated" : ""));
        // fmod keeps the sign of its argument, so -90 stays -90 and needs 360 added, while 450
        // becomes 90. The end point is taken from the unrounded azimuth: rounding to whole degrees
        // affects the alignment, not the position.
        double a = std::fmod(c.azimuth, 360.0);
        if (a < 0) a += 360;
        const xy_point end = at_azimuth(50, 60, a, 10);
        ASSERT_EQ(records[2 * i].type, plot_line_type);
        const auto spoke = records[2 * i].as<plot_line_payload>();
        // The layer argument reaches the label alone: the line goes to layer 0 while the text goes
        // to layer 4. The line has no type of its own either; it is solid, 1 wide and in the
        // colour of the font.
        EXPECT_EQ(spoke.layer, 0);
        EXPECT_TRUE(same_line_type(spoke.LineType, plotfile_test::lt(0, 1, 32768)));
        expect_near_point({spoke.x1, spoke.y1}, {50, 60}, "centre");
        expect_near_point({spoke.x2, spoke.y2}, end, "end");
        ASSERT_EQ(records[2 * i + 1].type, plot_text_type);
        const auto label = records[2 * i + 1].as<plot_text_payload>();
        EXPECT_EQ(label.layer, 4);
        EXPECT_EQ(label.HAlign, c.h_align);
        EXPECT_EQ(label.VAlign, c.v_align);
        EXPECT_NEAR(label.Angle, c.angle, 1e-9);
        EXPECT_DOUBLE_EQ(label.TextHeight, 3);
        EXPECT_EQ(label.Foreground, 32768);
        EXPECT_EQ(label.Opaque, 1);
        EXPECT_EQ(label.Background, 255);
        EXPECT_EQ(label.Text, "N");
        expect_near_point({label.x, label.y}, end, "label");
    }
}

// ---------------------------------------------------------------- fills, messages, labels

TEST_F(compound_fixture, PointListFillUsesTheCurrentListWithoutBorderOrPattern)
{
    w->points.Add({0, 0});
    w->points.Add({4, 0});
    w->points.Add({4, 3});
    w->write_point_list_fill(3, 65535);
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 1u);
    const auto fill = records[0].as<plot_polyfill_payload>();
    EXPECT_EQ(fill.layer, 3);
    EXPECT_EQ(fill.FillBackground, 1);
    EXPECT_EQ(fill.BackgroundColour, 65535);
    EXPECT_EQ(fill.Border, 0);
    EXPECT_EQ(fill.PatternFill, 0);
    EXPECT_EQ(records[0].points().size(), 3u);
    // Writing the fill empties the shared point list. Otherwise the next drawing made from the
    // list would begin with these three points.
    EXPECT_EQ(w->points.Count(), 0);
}

TEST_F(compound_fixture, MessageIsATextInAClosedFrame)
{
    w->write_message("Nothing to draw");
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].type, plot_text_type);
    const auto text = records[0].as<plot_text_payload>();
    EXPECT_EQ(text.layer, 0);
    EXPECT_DOUBLE_EQ(text.x, 0);
    EXPECT_DOUBLE_EQ(text.y, 0);
    EXPECT_DOUBLE_EQ(text.TextHeight, 10);
    EXPECT_DOUBLE_EQ(text.Angle, 45);
    EXPECT_EQ(text.HAlign, 1);
    EXPECT_EQ(text.VAlign, 2);
    EXPECT_EQ(text.Foreground, 0);
    EXPECT_EQ(text.Background, white);
    EXPECT_EQ(text.Text, "Nothing to draw");

    // The frame is an ordinary polyline, so it closes only because its first corner is written
    // again as the fifth point. It starts at the top left and goes round clockwise.
    ASSERT_EQ(records[1].type, plot_polyline_type);
    const auto frame = records[1].as<plot_polyline_payload>();
    EXPECT_EQ(frame.layer, 0);
    EXPECT_TRUE(same_line_type(frame.LineType, default_line_type));
    const auto p = records[1].points();
    ASSERT_EQ(p.size(), 5u);
    // Around the text's box: its four corners, closed.
    const xy_point corners[] = {{text.box.x_min, text.box.y_max},
                                {text.box.x_max, text.box.y_max},
                                {text.box.x_max, text.box.y_min},
                                {text.box.x_min, text.box.y_min},
                                {text.box.x_min, text.box.y_max}};
    for (size_t i = 0; i < 5; ++i) expect_near_point(p[i], corners[i], "corner " + std::to_string(i));
    // The corners above are compared with the text's own box, so they would also agree if that box
    // had no size. These two checks make sure that the text was really measured.
    EXPECT_LT(text.box.x_min, text.box.x_max);
    EXPECT_LT(text.box.y_min, text.box.y_max);
}

TEST_F(compound_fixture, LabelIsOneVisibleText)
{
    // The arguments are, in order, layer, horizontal alignment, x, y, angle, text height, vertical
    // alignment, text colour, the opaque flag, background colour and text. Most are plain numbers,
    // so a change in their order would still compile.
    w->write_label(2, 2, 7, 8, 0, 4, 1, 255, true, 65280, "Well A");
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 1u);
    const auto t = records[0].as<plot_text_payload>();
    EXPECT_EQ(t.layer, 2);
    EXPECT_EQ(t.HAlign, 2);
    EXPECT_DOUBLE_EQ(t.x, 7);
    EXPECT_DOUBLE_EQ(t.y, 8);
    EXPECT_DOUBLE_EQ(t.Angle, 0);
    EXPECT_DOUBLE_EQ(t.TextHeight, 4);
    EXPECT_EQ(t.VAlign, 1);
    EXPECT_EQ(t.Foreground, 255);
    EXPECT_EQ(t.Opaque, 1);
    EXPECT_EQ(t.Background, 65280);
    EXPECT_EQ(t.box.visible, 1);
}

// ---------------------------------------------------------------- sectors

TEST_F(compound_fixture, SectorsRunFromTheSmallerAzimuthWithoutWrappingThroughNorth)
{
    const TLineTypeRec border = plotfile_test::lt(0, 2, 0);
    const TLineTypeRec pattern = plotfile_test::lt(0, 1, 255);
    // The arguments are layer, background flag, centre, inner and outer radius, the two azimuths,
    // background colour, border flag and type, then pattern flag, number, line type and size. The
    // smaller azimuth always becomes the start, so 350 and 10 describe the 340 degrees through
    // south and not the 20 degrees through north.
    w->write_sector(6, true, 0, 0, 0, 10, 350, 10, 65280, true, border, true, 12, pattern, 2.5);  // wedge
    // The azimuths are given the wrong way round on purpose: 3 and 0 must give the same outline as
    // 0 and 3.
    w->write_sector(0, false, 0, 0, 5, 10, 3, 0, 255, false, border, false, 0, pattern, 0);       // annulus
    w->write_sector(0, true, 0, 0, 0, 10, 0, 2.5, 255, false, border, false, 0, pattern, 0);
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 3u);

    const auto wedge = records[0].as<plot_polyfill_payload>();
    EXPECT_EQ(wedge.layer, 6);
    EXPECT_EQ(wedge.FillBackground, 1);
    EXPECT_EQ(wedge.BackgroundColour, 65280);
    EXPECT_EQ(wedge.Border, 1);
    EXPECT_TRUE(same_line_type(wedge.LineType, border));
    EXPECT_EQ(wedge.PatternFill, 1);
    EXPECT_EQ(wedge.PatternNumber, 12);
    EXPECT_TRUE(same_line_type(wedge.PatternLineType, pattern));
    EXPECT_DOUBLE_EQ(wedge.PatternSize, 2.5);
    EXPECT_EQ(wedge.box.visible, 1);
    const auto wp = records[0].points();
    // Outer points 10, 11, ..., 349, then 350, then the centre: the long
    // way round, through south.
    ASSERT_EQ(wp.size(), 340u + 1 + 1);
    expect_near_point(wp.front(), at_azimuth(0, 0, 10, 10), "first");
    // The points are one degree apart from azimuth 10 on, so index i holds azimuth 10 + i and due
    // south is index 170. The whole degrees 10 to 349 fill indices 0 to 339, the end at 350 is
    // index 340 and the centre is index 341. An inner radius of 0 gives that single centre point
    // in place of an inner arc.
    expect_near_point(wp[180 - 10], {0, -10}, "south");
    expect_near_point(wp[340], at_azimuth(0, 0, 350, 10), "last outer");
    expect_near_point(wp.back(), {0, 0}, "centre");

    const auto ap = records[1].points();
    // Outer 0, 1, 2, then 3; inner 3, 2, 1, then 0.
    ASSERT_EQ(ap.size(), 8u);
    // The inner arc runs back from 3 to 0, against the outer one. The outline then goes round the
    // ring without crossing itself; with both arcs in the same direction the two joining sides
    // would cross.
    for (int i = 0; i < 4; ++i) expect_near_point(ap[i], at_azimuth(0, 0, i, 10), "outer " + std::to_string(i));
    for (int i = 0; i < 4; ++i)
        expect_near_point(ap[4 + i], at_azimuth(0, 0, 3 - i, 5), "inner " + std::to_string(3 - i));
    EXPECT_EQ(records[1].as<plot_polyfill_payload>().FillBackground, 0);

    const auto fp = records[2].points();
    // 0, 1, 2, then 2.5, then the centre.
    ASSERT_EQ(fp.size(), 5u);
    // The end point is written at its exact azimuth after the whole degrees, so a sector that ends
    // between two degrees is not cut off at the lower one.
    expect_near_point(fp[3], at_azimuth(0, 0, 2.5, 10), "fractional end");
}

// ---------------------------------------------------------------- strike and dip

TEST_F(compound_fixture, StrikeDipLabelOffsetTable)
{
    struct offset_case {
        int bearing;
        bool found;
        double turn, factor;
    };
    // The first and last bearing of every band, and beyond the table.
    const offset_case cases[] = {
        {0, true, 65, 0.6},     {1, true, 70, 0.6},     {10, true, 70, 0.6},    {11, true, 65, 0.7},
        {30, true, 65, 0.8},    {40, true, 65, 0.9},    {50, true, 60, 1.0},    {60, true, 60, 1.1},
        {70, true, 55, 1.1},    {80, true, 60, 1.0},    {81, true, -20, 0.6},   {90, true, -20, 0.6},
        {100, true, -15, 0.7},  {110, true, -20, 0.8},  {120, true, -25, 0.9},  {121, true, -30, 1.0},
        {150, true, -30, 1.0},  {170, true, -35, 1.0},  {180, true, -40, 1.0},  {190, true, -40, 1.0},
        {200, true, -45, 1.2},  {210, true, -45, 1.1},  {220, true, -50, 1.2},  {230, true, -50, 1.1},
        {240, true, -55, 1.1},  {241, true, -55, 1.0},  {260, true, -55, 1.0},  {280, true, -60, 1.0},
        {290, true, -55, 1.0},  {310, true, -60, 1.0},  {320, true, -60, 0.9},  {330, true, -60, 0.7},
        {340, true, -65, 0.7},  {350, true, -65, 0.6},  {351, true, -55, 0.5},  {360, true, -55, 0.5},
        {361, false, 0, 0},     {-1, false, 0, 0},
    };
    for (const offset_case& c : cases) {
        // Both outputs start at 99, a value that no row of the table has, so a row that is found
        // but leaves one of them unset is noticed.
        double turn = 99, factor = 99;
        EXPECT_EQ(strike_dip_label_offset(c.bearing, turn, factor), c.found) << c.bearing;
        // Outside 0 to 360 the answer is just that there is no entry; what the two outputs then
        // hold is left open.
        if (!c.found) continue;
        EXPECT_DOUBLE_EQ(turn, c.turn) << c.bearing;
        EXPECT_DOUBLE_EQ(factor, c.factor) << c.bearing;
    }
}

TEST_F(compound_fixture, StrikeDipSymbolsAndTheirLabels)
{
    const TLineTypeRec lt = plotfile_test::lt(0, 2, 255);
    struct symbol_case {
        double azimuth, value;
        std::string text;
        double label_azimuth, label_distance;  // from the centre; distance 0: on the centre
    };
    // L = azimuth + 90 (less 360 above 360), then the table's turn and
    // factor: az 0 gives L 90 (-20, 0.6), az 270 gives L 360 (-55, 0.5),
    // az 280 gives L 10 (+70, 0.6), az 95 gives L 185 (-40, 1.0), az -100
    // gives L -10, outside the table.
    const symbol_case cases[] = {
        {0, 35, "35", 70, 6},    {270, 0.5, "0.5", 305, 5}, {280, 1, "1", 80, 6},
        {95, 12.6, "13", 145, 10}, {-100, 45, "45", 0, 0},  {0, 0.1, "0.1", 70, 6},
    };
    // The text follows the value: 12.6 is rounded to "13" and 35 stays "35", while 0.5 and 0.1
    // keep one decimal, as they would otherwise lose their meaning. The label's place is the
    // symbol size times the factor, at the turned bearing: azimuth 280 gives bearing 10, turned by
    // 70 to 80, at 10 * 0.6 = 6 from the centre. Where the table has no entry, as for azimuth
    // -100, the label stays on the centre.
    for (const symbol_case& c : cases) w->write_strike_dip_symbol(3, lt, 100, 100, c.azimuth, c.value, 10, true, 2);
    w->write_strike_dip_symbol(3, lt, 100, 100, 45, 20, 10, false, 2);  // no label
    w->write_strike_dip_symbol(3, lt, 50, 50, 45, 0.05, 10, true, 2);   // horizontal
    const auto records = finish_and_read().drawings();
    // A labelled symbol has three records (strike line, dip tick, label), one without a label has
    // two, and the horizontal symbol has three (a circle and two lines). The indices below rest on
    // this count.
    ASSERT_EQ(records.size(), 3 * std::size(cases) + 2 + 3);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const symbol_case& c = cases[i];
        SCOPED_TRACE("azimuth " + std::to_string(c.azimuth) + " value " + std::to_string(c.value));
        const auto strike = records[3 * i].as<plot_line_payload>();
        EXPECT_EQ(strike.layer, 3);
        EXPECT_TRUE(same_line_type(strike.LineType, lt));
        expect_near_point({strike.x1, strike.y1}, at_azimuth(100, 100, c.azimuth - 180, 10), "strike start");
        expect_near_point({strike.x2, strike.y2}, at_azimuth(100, 100, c.azimuth, 10), "strike end");
        const auto tick = records[3 * i + 1].as<plot_line_payload>();
        EXPECT_EQ(tick.layer, 3);
        expect_near_point({tick.x1, tick.y1}, {100, 100}, "tick start");
        expect_near_point({tick.x2, tick.y2}, at_azimuth(100, 100, c.azimuth + 90, 7.5), "tick end");
        ASSERT_EQ(records[3 * i + 2].type, plot_text_type);
        const auto label = records[3 * i + 2].as<plot_text_payload>();
        // The symbol's lines go to the layer that was asked for, here 3, but its label goes to
        // layer 0.
        EXPECT_EQ(label.layer, 0);
        EXPECT_EQ(label.Text, c.text);
        EXPECT_DOUBLE_EQ(label.TextHeight, 2);
        EXPECT_DOUBLE_EQ(label.Angle, 90);
        EXPECT_EQ(label.HAlign, 0);
        EXPECT_EQ(label.VAlign, 2);
        EXPECT_EQ(label.Foreground, 0);
        EXPECT_EQ(label.Background, white);
        expect_near_point({label.x, label.y}, at_azimuth(100, 100, c.label_azimuth, c.label_distance), "label");
    }
    // A hand-worked position: azimuth 0, size 10 puts the label 6 from
    // the centre at azimuth 70.
    const auto first = records[2].as<plot_text_payload>();
    EXPECT_NEAR(first.x, 105.638155, 1e-6);
    EXPECT_NEAR(first.y, 102.052121, 1e-6);

    const size_t n = 3 * std::size(cases);
    EXPECT_EQ(records[n].type, plot_line_type);
    EXPECT_EQ(records[n + 1].type, plot_line_type);  // no label without the flag

    // The horizontal symbol: circle and cross on layer 0, no label.
    ASSERT_EQ(records[n + 2].type, plot_circle_type);
    // A dip of 0.05 is taken as horizontal, whereas 0.1 in the cases above still gets a strike
    // line and a label. Strike has no meaning for a horizontal bed, so the azimuth of 45 is not
    // used: the cross lies along the axes, and the circle's radius and the arms of the cross are
    // half the size.
    const auto circle = records[n + 2].as<plot_circle_payload>();
    EXPECT_EQ(circle.layer, 0);
    EXPECT_DOUBLE_EQ(circle.x, 50);
    EXPECT_DOUBLE_EQ(circle.y, 50);
    EXPECT_DOUBLE_EQ(circle.Radius, 5);
    EXPECT_EQ(circle.Filled, 0);
    EXPECT_EQ(circle.fill_colour, white);
    EXPECT_EQ(circle.Border, 1);
    EXPECT_TRUE(same_line_type(circle.BorderStyle, lt));
    const auto across = records[n + 3].as<plot_line_payload>();
    const auto up = records[n + 4].as<plot_line_payload>();
    EXPECT_EQ(across.layer, 0);
    EXPECT_EQ(up.layer, 0);
    expect_near_point({across.x1, across.y1}, {45, 50}, "across");
    expect_near_point({across.x2, across.y2}, {55, 50}, "across");
    expect_near_point({up.x1, up.y1}, {50, 45}, "up");
    expect_near_point({up.x2, up.y2}, {50, 55}, "up");
}

// ---------------------------------------------------------------- triangle edges

TEST_F(compound_fixture, TriangleEdgesDrawEveryTriangleTheFirstIncluded)
{
    const TLineTypeRec lt = plotfile_test::lt(2, 1, 128);
    TTriangleList one;
    // A triangle gives three lines in the order first to second, second to third and third back to
    // first corner. The third coordinate takes no part in them.
    one.AddTriangle({0, 0, 1}, {10, 0, 2}, {0, 10, 3});
    TTriangleList two;
    two.AddTriangle({0, 0, 1}, {10, 0, 2}, {0, 10, 3});
    two.AddTriangle({10, 0, 1}, {10, 10, 2}, {0, 10, 3});
    // A stream with a cut-off last record: only whole triangles count.
    TTriangleList cut;
    cut.AddTriangle({20, 20, 0}, {30, 20, 0}, {20, 30, 0});
    const char tail[10] = {};
    // The stream is moved to its end before the write, so the ten bytes follow the whole triangle
    // and do not overwrite it. They are too few for another triangle and must be left out without
    // an error.
    cut.seek(cut.size());
    cut.write(tail, sizeof tail);

    w->write_triangle_edges(1, lt, one);
    w->write_triangle_edges(2, lt, two);
    w->write_triangle_edges(3, lt, cut);
    w->write_triangle_edges(4, lt, TTriangleList{});
    const auto records = finish_and_read().drawings();
    // The edges of the lists with one, two and one whole triangles; the empty list adds nothing.
    // Shared edges are not merged: the two triangles of the second list have the side between (10,
    // 0) and (0, 10) in common, and it appears twice, once in each direction.
    ASSERT_EQ(records.size(), 3u + 6u + 3u);
    struct edge {
        int32_t layer;
        double x1, y1, x2, y2;
    };
    const edge expected[] = {
        {1, 0, 0, 10, 0},   {1, 10, 0, 0, 10},  {1, 0, 10, 0, 0},
        {2, 0, 0, 10, 0},   {2, 10, 0, 0, 10},  {2, 0, 10, 0, 0},
        {2, 10, 0, 10, 10}, {2, 10, 10, 0, 10}, {2, 0, 10, 10, 0},
        {3, 20, 20, 30, 20}, {3, 30, 20, 20, 30}, {3, 20, 30, 20, 20},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("edge " + std::to_string(i));
        const auto l = records[i].as<plot_line_payload>();
        EXPECT_EQ(l.layer, expected[i].layer);
        EXPECT_TRUE(same_line_type(l.LineType, lt));
        EXPECT_DOUBLE_EQ(l.x1, expected[i].x1);
        EXPECT_DOUBLE_EQ(l.y1, expected[i].y1);
        EXPECT_DOUBLE_EQ(l.x2, expected[i].x2);
        EXPECT_DOUBLE_EQ(l.y2, expected[i].y2);
    }
}

// ---------------------------------------------------------------- map border

struct map_border_fixture : compound_fixture {
    void SetUp() override
    {
        // The base has to run first: it builds the settings that the lines below change. The sizes
        // and margins are percentages of the box's diagonal, and 300 by 400 is chosen because its
        // diagonal is exactly 500: a tick size of 1 is 5, a label size of 2 is 10 and a title size
        // of 3 is 15.
        compound_fixture::SetUp();
        set_bool("MAP_BORDER", "PLOT_BORDER", true);
        // A manual box 0..300 by 0..400: diagonal 500.
        set_int("BORDER", "DIMENSIONING", 3);
        set_real("BORDER", "X_MIN", 0);
        set_real("BORDER", "X_MAX", 300);
        set_real("BORDER", "Y_MIN", 0);
        set_real("BORDER", "Y_MAX", 400);
        set_real("BORDER", "HORZ_MARGIN", 2);  // 10 on the left and the right
        set_real("BORDER", "VERT_MARGIN", 1);  // 5 at the bottom and the top
        set_real("BORDER", "TICK_SIZE", 1);
        set_real("BORDER", "TICK_LABEL_SIZE", 2);
        set_real("BORDER", "TITLE_SIZE", 3);
        set_int("BORDER", "LABEL_COLOR", 255);
        set_int("BORDER", "TITLE_COLOR", 16711680);
        // A line type setting is read as style, width and colour. This one must come out as style
        // 1, width 2 and colour 255 in the axis records.
        set_string("BORDER", "BORDER_LTYPE", "Dash/2/Red");
        set_bool("BORDER", "AUTOMATIC_DECIMALS", false);
        set_int("BORDER", "DECIMAL_PLACES", 2);
        set_bool("BORDER", "MANUAL_INTERVALS", true);
        set_real("BORDER", "X_MINOR", 10);
        set_real("BORDER", "X_MAJOR", 50);
        set_real("BORDER", "Y_MINOR", 20);
        set_real("BORDER", "Y_MAJOR", 100);
        set_string("BORDER", "WESTERN_TITLE", "West side");
        set_string("BORDER", "EASTERN_TITLE", "East side");
        set_string("BORDER", "SOUTHERN_TITLE", "South side");
        set_string("BORDER", "NORTHERN_TITLE", "North side");
        // With both dividers off there is no grid record, so the first drawing is an axis.
        // Switching on either of them puts one grid record in front of the axes.
        set_bool("BORDER", "HORIZONTAL_DIVIDERS", false);
        set_bool("BORDER", "VERTICAL_DIVIDERS", false);
    }
    // The parameters are in the order in which the axes are written, west, north, east, south, and
    // not in the usual order of the compass points.
    void only_axes(bool west, bool north, bool east, bool south)
    {
        set_bool("BORDER", "PLOT_WEST_AXIS", west);
        set_bool("BORDER", "PLOT_NORTH_AXIS", north);
        set_bool("BORDER", "PLOT_EAST_AXIS", east);
        set_bool("BORDER", "PLOT_SOUTH_AXIS", south);
    }
    // The frame must lie D / 200 outside everything written before it.
    static void expect_frame_around(const std::vector<record>& records, double d)
    {
        // The caller passes the result of drawings() with the frame as its last record. A failed
        // ASSERT leaves just this helper, not the test that called it.
        ASSERT_FALSE(records.empty());
        ASSERT_EQ(records.back().type, plot_rectangle_type);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        // The last record is the frame itself and is left out, as it would otherwise be measured
        // against itself.
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            const record& r = records[i];
            // The box sits at a different place in each kind of payload, so its offset is looked
            // up by record type. It is copied out with memcpy because the payload is a run of
            // bytes, with no promise that a double in it is aligned.
            const int16_t at = find_plot_record_kind(r.type)->box_tail_offset;
            plot_box_tail b;
            std::memcpy(&b, r.payload.data() + at, sizeof b);
            x0 = std::min(x0, b.x_min);
            y0 = std::min(y0, b.y_min);
            x1 = std::max(x1, b.x_max);
            y1 = std::max(y1, b.y_max);
        }
        const auto frame = records.back().as<plot_rectangle_payload>();
        EXPECT_EQ(frame.layer, 0);
        EXPECT_TRUE(same_line_type(frame.LineType, plotfile_test::lt(0, 1, 0)));
        EXPECT_EQ(frame.FillBackground, 0);
        EXPECT_EQ(frame.PatternFill, 0);
        EXPECT_NEAR(frame.x_min, x0 - d / 200, 1e-9);
        EXPECT_NEAR(frame.y_min, y0 - d / 200, 1e-9);
        EXPECT_NEAR(frame.x_max, x1 + d / 200, 1e-9);
        EXPECT_NEAR(frame.y_max, y1 + d / 200, 1e-9);
    }
};

TEST_F(map_border_fixture, OnlyTheEastAxisIsDrawnOnTheEastSideWithItsTitle)
{
    only_axes(false, false, true, false);
    w->write_map_border();
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].type, plot_scalebar_type);
    const auto axis = records[0].as<plot_scalebar_payload>();
    EXPECT_EQ(axis.layer, 0);
    // The axis stands on the widened box: 300 plus the margin of 10 gives x = 310, and the margin
    // of 5 takes y from -5 to 405. The values at its ends are those same coordinates.
    EXPECT_DOUBLE_EQ(axis.start_x, 310);
    EXPECT_DOUBLE_EQ(axis.start_y, -5);
    EXPECT_DOUBLE_EQ(axis.end_x, 310);
    EXPECT_DOUBLE_EQ(axis.end_y, 405);
    EXPECT_DOUBLE_EQ(axis.Value1, -5);
    EXPECT_DOUBLE_EQ(axis.Value2, 405);
    // The reference length is the diagonal of the box before the margins are added. The widened
    // box of 320 by 410 would give about 520, and the label and tick sizes would no longer be 10
    // and 5.
    EXPECT_DOUBLE_EQ(axis.ReferenceLength, 500);
    EXPECT_TRUE(same_line_type(axis.AxisLineType, plotfile_test::lt(1, 2, 255)));
    EXPECT_EQ(axis.LabelFG, 255);
    EXPECT_EQ(axis.LabelOpaque, 0);
    EXPECT_EQ(axis.LabelBG, white);
    EXPECT_EQ(axis.LabelsRight, 1);
    EXPECT_EQ(axis.EndCaption, "");
    EXPECT_DOUBLE_EQ(axis.CharSize, 10);  // 2 % of 500
    EXPECT_EQ(axis.LabelsParallel, 1);
    EXPECT_DOUBLE_EQ(axis.TickSize, 5);
    EXPECT_EQ(axis.ManualIntervals, 1);
    EXPECT_DOUBLE_EQ(axis.TickInterval, 20);
    EXPECT_DOUBLE_EQ(axis.LabelInterval, 100);
    EXPECT_EQ(axis.TitleFG, 16711680);
    EXPECT_EQ(axis.TitleOpaque, 0);
    EXPECT_EQ(axis.TitleBG, white);
    EXPECT_DOUBLE_EQ(axis.TitleCharSize, 15);
    EXPECT_EQ(axis.TitleParallel, 1);
    EXPECT_EQ(axis.Title, "East side");
    EXPECT_EQ(axis.PlotLabels, 1);
    // The setting AUTOMATIC_DECIMALS and this field have opposite senses: false in the settings
    // becomes 1 here, which makes the 2 decimal places count.
    EXPECT_EQ(axis.ManualDecimals, 1);
    EXPECT_EQ(axis.Decimals, 2);
    EXPECT_EQ(axis.Clip, 1);
    EXPECT_EQ(axis.TickStyle, 1);
    EXPECT_EQ(axis.box.visible, 1);
    expect_frame_around(records, 500);
}

TEST_F(map_border_fixture, FourAxesGoWestNorthEastSouthAroundTheWidenedBox)
{
    only_axes(true, true, true, true);
    set_bool("BORDER", "HORIZONTAL_DIVIDERS", true);
    set_string("BORDER", "DIVIDER_STYLE", "Dot/1/Gray");
    w->write_map_border();
    const std::string file = w->file_name;
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].type, plot_grid_type);
    const auto grid = records[0].as<plot_grid_payload>();
    EXPECT_EQ(grid.layer, 0);
    EXPECT_DOUBLE_EQ(grid.x_min, -10);
    EXPECT_DOUBLE_EQ(grid.x_max, 310);
    EXPECT_DOUBLE_EQ(grid.y_min, -5);
    EXPECT_DOUBLE_EQ(grid.y_max, 405);
    EXPECT_DOUBLE_EQ(grid.XMinorSpacing, 10);
    EXPECT_DOUBLE_EQ(grid.XMajorSpacing, 50);
    EXPECT_DOUBLE_EQ(grid.YMinorSpacing, 20);
    EXPECT_DOUBLE_EQ(grid.YMajorSpacing, 100);
    // The horizontal and the vertical dividers are separate options, and each switches the major
    // and the minor lines of its direction together. All four line types of the grid come from the
    // one DIVIDER_STYLE setting.
    EXPECT_EQ(grid.PlotMajorHorz, 1);
    EXPECT_EQ(grid.PlotMinorHorz, 1);
    EXPECT_EQ(grid.PlotMajorVert, 0);
    EXPECT_EQ(grid.PlotMinorVert, 0);
    for (const TLineTypeRec& t : {grid.VertMinorLineType, grid.VertMajorLineType, grid.HorzMinorLineType, grid.HorzMajorLineType})
        EXPECT_TRUE(same_line_type(t, plotfile_test::lt(2, 1, 8421504)));
    EXPECT_EQ(grid.AutoIntervals, 0);

    struct axis_case {
        double sx, sy, ex, ey, v1, v2;
        const char* title;
        int labels_right;
        double tick, label;
    };
    // The vertical axes run upwards and the horizontal ones from left to right, and labels_right
    // is chosen so that the labels fall outside the box: to the left of the west axis and of the
    // north axis (that is, above it), to the right of the east axis and of the south axis (below
    // it). West and east take the Y intervals, north and south the X intervals.
    const axis_case axes[] = {
        {-10, -5, -10, 405, -5, 405, "West side", 0, 20, 100},
        {-10, 405, 310, 405, -10, 310, "North side", 0, 10, 50},
        {310, -5, 310, 405, -5, 405, "East side", 1, 20, 100},
        {-10, -5, 310, -5, -10, 310, "South side", 1, 10, 50},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(axes[i].title);
        ASSERT_EQ(records[1 + i].type, plot_scalebar_type);
        const auto a = records[1 + i].as<plot_scalebar_payload>();
        EXPECT_DOUBLE_EQ(a.start_x, axes[i].sx);
        EXPECT_DOUBLE_EQ(a.start_y, axes[i].sy);
        EXPECT_DOUBLE_EQ(a.end_x, axes[i].ex);
        EXPECT_DOUBLE_EQ(a.end_y, axes[i].ey);
        EXPECT_DOUBLE_EQ(a.Value1, axes[i].v1);
        EXPECT_DOUBLE_EQ(a.Value2, axes[i].v2);
        EXPECT_EQ(a.Title, axes[i].title);
        EXPECT_EQ(a.LabelsRight, axes[i].labels_right);
        EXPECT_DOUBLE_EQ(a.TickInterval, axes[i].tick);
        EXPECT_DOUBLE_EQ(a.LabelInterval, axes[i].label);
    }
    expect_frame_around(records, 500);

    // The outside decoder reads the same axes.
    const QJsonObject decoded = decode_with_python(file);
    ASSERT_TRUE(decoded["error"].isNull());
    std::vector<QJsonObject> bars;
    for (const QJsonValue& r : decoded["records"].toArray())
        if (r.toObject()["type"].toInt() == plot_scalebar_type) bars.push_back(r.toObject()["fields"].toObject());
    ASSERT_EQ(bars.size(), 4u);
    // The bars are compared by position, so the decoder must also meet them in the order in which
    // they were written.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bars[i]["title"].toString().toStdString(), axes[i].title);
        EXPECT_EQ(bars[i]["start_x"].toDouble(), axes[i].sx);
        EXPECT_EQ(bars[i]["end_y"].toDouble(), axes[i].ey);
        EXPECT_EQ(bars[i]["labels_right"].toInt(), axes[i].labels_right);
        EXPECT_EQ(bars[i]["reference_length"].toDouble(), 500);
        EXPECT_EQ(bars[i]["layer"].toInt(), 0);
    }
}

TEST_F(map_border_fixture, BoxComesFromTheProjectOrThePlotExtents)
{
    only_axes(false, false, false, true);
    set_real("BORDER", "HORZ_MARGIN", 0);
    set_real("BORDER", "VERT_MARGIN", 0);

    // 1: the project dimensions.
    project_dimension_values dims;
    // The sides are 600 and 800, so the diagonal, and with it the reference length, is a round
    // 1000. With both margins at 0 the axis ends are the project's own limits.
    dims.Xmin = 1000;
    dims.Xmax = 1600;
    dims.Ymin = 2000;
    dims.Ymax = 2800;
    core_hooks().project_dimensions.current = [&dims]() -> project_dimension_values* { return &dims; };
    set_int("BORDER", "DIMENSIONING", 1);
    w->write_map_border();
    // 2: the writer's extents (which by now include the first border).
    set_int("BORDER", "DIMENSIONING", 2);
    w->write_map_border();
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 4u);
    const auto project = records[0].as<plot_scalebar_payload>();
    EXPECT_DOUBLE_EQ(project.start_x, 1000);
    EXPECT_DOUBLE_EQ(project.end_x, 1600);
    EXPECT_DOUBLE_EQ(project.start_y, 2000);
    EXPECT_DOUBLE_EQ(project.ReferenceLength, 1000);
    // Each border here gives an axis and a frame, so records 0 and 1 belong to the first and 2 and
    // 3 to the second. The first frame is the outermost thing drawn so far, so its edges are the
    // extents that the second border starts from. Adding a border by this method twice therefore
    // makes it grow.
    const auto first_frame = records[1].as<plot_rectangle_payload>();
    const auto extents = records[2].as<plot_scalebar_payload>();
    EXPECT_DOUBLE_EQ(extents.start_x, first_frame.x_min);
    EXPECT_DOUBLE_EQ(extents.end_x, first_frame.x_max);
    EXPECT_DOUBLE_EQ(extents.start_y, first_frame.y_min);
}

TEST_F(map_border_fixture, NothingWithoutTheBorderOptionOrWithAnEmptyBox)
{
    set_bool("MAP_BORDER", "PLOT_BORDER", false);
    w->write_map_border();
    set_bool("MAP_BORDER", "PLOT_BORDER", true);
    set_real("BORDER", "X_MAX", 0);  // no width: error 1052
    w->write_map_border();
    set_int("BORDER", "DIMENSIONING", 2);  // an empty plot has no extents
    w->write_map_border();
    EXPECT_TRUE(finish_and_read().drawings().empty());
    // Three calls give two messages: a border that is switched off is skipped silently, while a
    // box without width and the extents of an empty plot are each reported. None of the three
    // leaves a drawing behind, not even a frame.
    ASSERT_EQ(recorder->messages.size(), 2u);
    for (const auto& m : recorder->messages) EXPECT_NE(m.second.find("Invalid Map Border Extents"), std::string::npos);
    // These messages were expected, so they are removed before TearDown, which fails the test on
    // any that are left.
    recorder->messages.clear();
}

// ---------------------------------------------------------------- profile border

struct profile_border_fixture : compound_fixture {
    void SetUp() override
    {
        compound_fixture::SetUp();
        // The font and tick settings are percentages of this size, so 1000 turns 2 into 20 and 1.5
        // into 15. The ticks of the distance axes stand upright and are divided by the vertical
        // exaggeration of 5, which keeps them from being stretched; the ticks of the elevation
        // axes lie flat and are not divided.
        plot_hooks().project.diagram_size = [] { return 1000.0; };
        set_bool("PROFILE_BORDER", "INCLUDE_BORDER", true);
        set_real("PROFILE_BORDER", "FONT_SIZE", 2);             // 20
        set_real("PROFILE_BORDER", "HORIZONTAL_TICK_SIZE", 1);  // 10 / VE = 2
        set_real("PROFILE_BORDER", "VERTICAL_TICK_SIZE", 1.5);  // 15
        set_bool("PROFILE_BORDER", "HORIZONTAL_AXIS", true);
        set_bool("PROFILE_BORDER", "MANUAL_X_INTERVALS", true);
        set_real("PROFILE_BORDER", "X_TICK_INTERVAL", 5);
        set_real("PROFILE_BORDER", "X_LABEL_INTERVAL", 25);
        set_bool("PROFILE_BORDER", "MANUAL_Y_INTERVALS", false);
        set_real("PROFILE_BORDER", "Y_TICK_INTERVAL", 2);
        set_real("PROFILE_BORDER", "Y_LABEL_INTERVAL", 10);
        set_int("PROFILE_BORDER", "DIMENSION_METHOD", 2);
        set_real("PROFILE_BORDER", "MINIMUM_ELEVATION", -50);
        set_real("PROFILE_BORDER", "MAXIMUM_ELEVATION", 10);
        set_real("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 5);
        draw_extent(0, -40, 200, 0);
    }
    static void expect_common_fields(const plot_scalebar_payload& b, double d)
    {
        EXPECT_EQ(b.layer, 0);
        EXPECT_TRUE(same_line_type(b.AxisLineType, default_line_type));
        EXPECT_EQ(b.TickStyle, 2);
        EXPECT_EQ(b.Clip, 0);
        EXPECT_EQ(b.Decimals, 1);
        EXPECT_EQ(b.ManualDecimals, 0);
        EXPECT_EQ(b.PlotLabels, 1);
        EXPECT_EQ(b.Title, "");
        EXPECT_DOUBLE_EQ(b.CharSize, 20);
        EXPECT_DOUBLE_EQ(b.TitleCharSize, 20);
        EXPECT_EQ(b.LabelsParallel, 1);
        EXPECT_EQ(b.TitleParallel, 1);
        EXPECT_EQ(b.LabelFG, 0);
        EXPECT_EQ(b.TitleFG, 0);
        EXPECT_EQ(b.LabelBG, white);
        EXPECT_EQ(b.TitleBG, white);
        EXPECT_EQ(b.LabelOpaque, 0);
        EXPECT_EQ(b.TitleOpaque, 0);
        EXPECT_DOUBLE_EQ(b.ReferenceLength, d);
        EXPECT_EQ(b.box.visible, 1);
    }
};

TEST_F(profile_border_fixture, ProfileModeHasElevationAxesAndTwoDistanceAxes)
{
    w->write_profile_border(true, 200, 1000, 2000, 1100, 2150);
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 5u);  // the extent line and four scale bars
    // The reference length is the diagonal of what had been drawn before the border, the line from
    // (0, -40) to (200, 0). It is neither the diagram size of 1000 nor the diagonal of the
    // elevation range, -50 to 10.
    const double d = std::hypot(200.0, 40.0);
    struct bar_case {
        double sx, sy, ex, ey, v1, v2;
        int labels_right;
        const char* caption;
        double tick_size;
        int manual;
        double tick, label;
    };
    // y of the distance axes: -50 - 1.5 * 20 / 5 = -56, and 4 ticks of 2
    // lower: -64.
    const bar_case bars[] = {
        {0, -50, 0, 10, -50, 10, 0, "", 15, 0, 2, 10},
        {200, -50, 200, 10, -50, 10, 1, "", 15, 0, 2, 10},
        {0, -56, 200, -56, 1000, 1100, 1, "X", 2, 1, 5, 25},
        {0, -64, 200, -64, 2000, 2150, 1, "Y", 2, 1, 5, 25},
    };
    // The distance axes are drawn along the profile, from 0 to its length of 200, but are labelled
    // with map coordinates: 1000 to 1100 for X and 2000 to 2150 for Y. The elevation axes have the
    // same numbers for place and value. Their manual flag is 0, yet the tick and label intervals
    // from the settings are still stored.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("bar " + std::to_string(i));
        ASSERT_EQ(records[1 + i].type, plot_scalebar_type);
        const auto b = records[1 + i].as<plot_scalebar_payload>();
        expect_common_fields(b, d);
        EXPECT_DOUBLE_EQ(b.start_x, bars[i].sx);
        EXPECT_DOUBLE_EQ(b.start_y, bars[i].sy);
        EXPECT_DOUBLE_EQ(b.end_x, bars[i].ex);
        EXPECT_DOUBLE_EQ(b.end_y, bars[i].ey);
        EXPECT_DOUBLE_EQ(b.Value1, bars[i].v1);
        EXPECT_DOUBLE_EQ(b.Value2, bars[i].v2);
        EXPECT_EQ(b.LabelsRight, bars[i].labels_right);
        EXPECT_EQ(b.EndCaption, bars[i].caption);
        EXPECT_DOUBLE_EQ(b.TickSize, bars[i].tick_size);
        EXPECT_EQ(b.ManualIntervals, bars[i].manual);
        EXPECT_DOUBLE_EQ(b.TickInterval, bars[i].tick);
        EXPECT_DOUBLE_EQ(b.LabelInterval, bars[i].label);
    }
}

TEST_F(profile_border_fixture, HorizontalAxesFollowTheModeAndTheEndPoints)
{
    struct mode_case {
        const char* what;
        bool profile, horizontal_axis;
        double x1, y1, x2, y2;
        size_t bars;
        double first_from, first_to;  // the first distance axis
        const char* caption;
    };
    // Two bars means the elevation axes alone. Equal X values leave out both distance axes,
    // although Y differs in that case; equal Y values leave out just the Y axis. Outside profile
    // mode there is one distance axis, without a caption, placed at the X values themselves, 30 to
    // 170, and not from 0 to the length.
    const mode_case cases[] = {
        {"X1 equals X2", true, true, 500, 0, 500, 300, 2, 0, 0, ""},
        {"Y1 equals Y2", true, true, 0, 7, 300, 7, 3, 0, 200, "X"},
        {"map mode", false, true, 30, 0, 170, 90, 3, 30, 170, ""},
        {"no horizontal axis", true, false, 0, 0, 300, 300, 2, 0, 0, ""},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts a plot of its own with the same first line, so the record numbers and
        // the extents do not depend on the cases before it.
        w->begin_plot(folder + "plot.vs6");
        draw_extent(0, -40, 200, 0);
        set_bool("PROFILE_BORDER", "HORIZONTAL_AXIS", c.horizontal_axis);
        w->write_profile_border(c.profile, 200, c.x1, c.y1, c.x2, c.y2);
        const auto records = finish_and_read().drawings();
        ASSERT_EQ(records.size(), 1 + c.bars);
        // Without a distance axis there is no record 3 to read. With one, it follows the extent
        // line and the two elevation axes.
        if (c.bars < 3) continue;
        const auto b = records[3].as<plot_scalebar_payload>();
        EXPECT_DOUBLE_EQ(b.start_x, c.first_from);
        EXPECT_DOUBLE_EQ(b.end_x, c.first_to);
        EXPECT_DOUBLE_EQ(b.Value1, c.x1);
        EXPECT_DOUBLE_EQ(b.Value2, c.x2);
        EXPECT_EQ(b.EndCaption, c.caption);
    }
}

TEST_F(profile_border_fixture, ElevationRangeByDimensionMethod)
{
    project_dimension_values dims;
    dims.Zmin = -300;
    dims.Zmax = 25;
    core_hooks().project_dimensions.current = [&dims]() -> project_dimension_values* { return &dims; };
    set_bool("PROFILE_BORDER", "HORIZONTAL_AXIS", false);
    set_int("PROFILE_BORDER", "DIMENSION_METHOD", 0);
    w->write_profile_border(true, 200, 0, 0, 100, 0);
    // The extents are taken between the two calls, because the second border uses them as they are
    // now and may then widen them itself.
    const double drawn_min = w->extents.y_min, drawn_max = w->extents.y_max;
    set_int("PROFILE_BORDER", "DIMENSION_METHOD", 1);
    w->write_profile_border(true, 200, 0, 0, 100, 0);
    // A method past 2 frames 0 to 0 like the profile frame, not the
    // MINIMUM_ELEVATION and MAXIMUM_ELEVATION of method 2 (-50 and 10).
    set_int("PROFILE_BORDER", "DIMENSION_METHOD", 3);
    w->write_profile_border(true, 200, 0, 0, 100, 0);
    set_bool("PROFILE_BORDER", "INCLUDE_BORDER", false);
    w->write_profile_border(true, 200, 0, 0, 100, 0);
    const auto records = finish_and_read().drawings();
    // The extent line and two elevation axes for each of the methods 0, 1 and 3. The last call,
    // with the border switched off, adds nothing.
    ASSERT_EQ(records.size(), 7u);
    for (const std::size_t i : {5u, 6u}) {
        const auto other = records[i].as<plot_scalebar_payload>();
        EXPECT_DOUBLE_EQ(other.Value1, 0);
        EXPECT_DOUBLE_EQ(other.Value2, 0);
    }
    const auto project = records[1].as<plot_scalebar_payload>();
    EXPECT_DOUBLE_EQ(project.Value1, -300);
    EXPECT_DOUBLE_EQ(project.Value2, 25);
    // The writer's Y extents after the first border, which reach at least
    // from -300 to 25.
    const auto drawn = records[3].as<plot_scalebar_payload>();
    EXPECT_DOUBLE_EQ(drawn.Value1, drawn_min);
    EXPECT_DOUBLE_EQ(drawn.Value2, drawn_max);
    EXPECT_DOUBLE_EQ(drawn.start_y, drawn_min);
    EXPECT_LE(drawn_min, -300);
    EXPECT_GE(drawn_max, 25);
}

// ---------------------------------------------------------------- legends

// A project database with the lithology and stratigraphy type tables;
// the well-construction table is missing.
struct legend_fixture : compound_fixture {
    // The connection is a member, not a local of SetUp, because set_project_connection is given
    // its address and the legends read through it during the test.
    db_connection db;
    void SetUp() override
    {
        compound_fixture::SetUp();
        ASSERT_TRUE(db.open(folder + "project.sqlite", db_connection::open_mode::create));
        for (const char* table : {"LithType", "StratType"})
            ASSERT_TRUE(db.execute(std::string("CREATE TABLE ") + table +
                                   " (Id INTEGER PRIMARY KEY, Name TEXT, PatternTypeId INTEGER, PatternSize REAL, "
                                   "PatternThick INTEGER, Background INTEGER, Foreground INTEGER, [G-Value] REAL, "
                                   "ShowInLegend INTEGER)"));
        // The rows are chosen for the rules of the legend: "clay" in lower case would come last if
        // names were compared byte by byte, Zeolite is marked as hidden, and Limestone has -1 as
        // its flag, which must count as shown just like 1.
        add("LithType", "Sandstone", 12, 2.5, 1, 65535, 0, 0, 1);
        add("LithType", "clay", 3, 1.5, 2, 8421504, 255, 0, 1);
        add("LithType", "Zeolite", 9, 1, 1, 0, 0, 0, 0);  // not shown in legends
        add("LithType", "Limestone", 7, 3, 1, 16776960, 16711680, 0, -1);
        add("StratType", "Upper", 1, 1, 1, 255, 0, 30, 1);
        add("StratType", "Lower", 2, 1, 1, 65280, 0, 10, 1);
        add("StratType", "Middle", 3, 1, 1, 16711680, 0, 20, 1);
        set_project_connection(&db);
        // All three legends start switched off with the same height and offsets. The width is not
        // set here, so a test that checks the box sets its own.
        for (const char* s : {"2D_LEGEND_LITHOLOGY", "2D_LEGEND_STRATIGRAPHY", "2D_LEGEND_CONSTRUCTION"}) {
            set_bool(s, "ACTIVE", false);
            set_real(s, "HEIGHT", 80);
            set_real(s, "X_OFFSET", 5);
            set_real(s, "Y_OFFSET", 0);
        }
        plot_hooks().project.diagram_size = [] { return 1000.0; };
        draw_extent(0, 0, 1000, 500);
    }
    void add(const char* table, const char* name, int pattern, double size, int thick, int bg, int fg, double g,
             int show)
    {
        // The column name G-Value contains a minus sign, so it stands in square brackets; without
        // them SQLite would read it as a subtraction.
        db_statement s = db.prepare(std::string("INSERT INTO ") + table +
                                    " (Name, PatternTypeId, PatternSize, PatternThick, Background, Foreground, "
                                    "[G-Value], ShowInLegend) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, std::string(name)).bind(2, int64_t{pattern}).bind(3, size).bind(4, int64_t{thick});
        s.bind(5, int64_t{bg}).bind(6, int64_t{fg}).bind(7, g).bind(8, int64_t{show});
        ASSERT_TRUE(s.run()) << db.last_error();
    }
    static std::vector<std::string> names(const record& r)
    {
        std::vector<std::string> out;
        for (const TPatLegendRec& e : r.entries()) out.push_back(e.name.str());
        return out;
    }
};

TEST_F(legend_fixture, LithologyLegendTakesTheShownTypesByNameAndItsOptions)
{
    const std::string s = "2D_LEGEND_LITHOLOGY";
    set_bool(s, "FILL_BACKGROUND", false);
    set_bool(s, "PLOT_BORDER", true);
    set_string(s, "BORDER_LTYPE", "Dash/3/Blue");
    set_bool(s, "PLOT_TITLE", true);
    set_string(s, "TITLE", "Rock types");
    set_bool(s, "PLOT_PATTERNS", false);
    set_real(s, "TITLE_WIDTH", 55);
    set_real(s, "TITLE_HEIGHT", 12);
    set_real(s, "CELL_WIDTH", 6);
    set_real(s, "CELL_SPACING", 3);
    set_real(s, "LEFT_MARGIN", 1);
    set_real(s, "CENTER_MARGIN", 4);
    set_real(s, "RIGHT_MARGIN", 2.5);
    set_bool(s, "PLOT_DIVIDERS", false);
    // The exaggeration divides the title height, 12 / 4 = 3, so that the title is not stretched
    // when the plot is shown. The widths and margins run across and stay as set, and the box is
    // used exactly as it is passed in.
    w->vertical_exaggeration = 4;
    w->write_lithology_legend({1100, 50, 1300, 450});
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[1].type, plot_pattern_legend_type);
    const auto l = records[1].as<plot_pattern_legend_payload>();
    EXPECT_EQ(l.layer, 0);
    EXPECT_DOUBLE_EQ(l.x_min, 1100);
    EXPECT_DOUBLE_EQ(l.y_min, 50);
    EXPECT_DOUBLE_EQ(l.x_max, 1300);
    EXPECT_DOUBLE_EQ(l.y_max, 450);
    EXPECT_EQ(l.FillBG, 0);
    EXPECT_EQ(l.PlotBorder, 1);
    EXPECT_TRUE(same_line_type(l.BorderLtype, plotfile_test::lt(1, 3, 16711680)));
    EXPECT_EQ(l.PlotTitle, 1);
    EXPECT_EQ(l.Title, "Rock types");
    EXPECT_EQ(l.PlotPatterns, 0);
    EXPECT_DOUBLE_EQ(l.TitleWidth, 55);
    EXPECT_DOUBLE_EQ(l.TitleHeight, 3);  // 12 divided by the exaggeration
    EXPECT_DOUBLE_EQ(l.CellWidth, 6);
    EXPECT_DOUBLE_EQ(l.CellSpacing, 3);
    EXPECT_DOUBLE_EQ(l.LeftMargin, 1);
    EXPECT_DOUBLE_EQ(l.CenterMargin, 4);
    EXPECT_DOUBLE_EQ(l.RightMargin, 2.5);
    EXPECT_EQ(l.PlotDividers, 0);
    EXPECT_EQ(l.box.visible, 1);
    // Shown types only (-1 is true as well), by name whatever the case.
    EXPECT_EQ(names(records[1]), (std::vector<std::string>{"clay", "Limestone", "Sandstone"}));
    // The first entry, traced from its row: PatternTypeId 3 becomes the pattern, PatternSize 1.5
    // the density and PatternThick 2 the line width.
    const TPatLegendRec clay = records[1].entries()[0];
    EXPECT_EQ(clay.background, 8421504);
    EXPECT_EQ(clay.foreground, 255);
    EXPECT_EQ(clay.pattern, 3);
    EXPECT_DOUBLE_EQ(clay.density, 1.5);
    EXPECT_EQ(clay.line_width, 2);
    // The entries are collected in a list that belongs to the writer. It has to be empty
    // afterwards, or the next legend would repeat these three.
    EXPECT_EQ(w->legend_entries.Count(), 0);

    // The outside decoder reads the same entries from the blob.
    const QJsonObject decoded = decode_with_python(w->file_name);
    ASSERT_TRUE(decoded["error"].isNull());
    QJsonObject legend;
    for (const QJsonValue& r : decoded["records"].toArray())
        if (r.toObject()["type"].toInt() == plot_pattern_legend_type) legend = r.toObject();
    // One entry takes 296 bytes in the file, so three take 888. If no legend had been found, the
    // object would still be empty and this would read 0 and fail.
    EXPECT_EQ(legend["blob_size"].toInt(), 3 * 296);
    EXPECT_EQ(legend["fields"].toObject()["title_height"].toDouble(), 3);
    const QJsonArray entries = legend["blob"].toArray();
    ASSERT_EQ(entries.size(), 3);
    const char* expected_names[] = {"clay", "Limestone", "Sandstone"};
    const int expected_patterns[] = {3, 7, 12};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = entries[i].toObject();
        EXPECT_EQ(e["name"].toString().toStdString(), expected_names[i]);
        EXPECT_EQ(e["pattern"].toInt(), expected_patterns[i]);
    }
    EXPECT_EQ(entries[0].toObject()["density"].toDouble(), 1.5);
    EXPECT_EQ(entries[0].toObject()["line_width"].toInt(), 2);
    EXPECT_EQ(entries[0].toObject()["background"].toInt(), 8421504);
    EXPECT_EQ(entries[0].toObject()["foreground"].toInt(), 255);
}

TEST_F(legend_fixture, StratigraphyByGValueAndAMissingTableWritesNothing)
{
    w->write_stratigraphy_legend({1100, 50, 1300, 450});
    w->write_construction_legend({1100, 50, 1300, 450});  // no such table
    // With no connection there are no types to read. The legend is left out without a message,
    // just like the one whose table does not exist; TearDown would fail on any message.
    set_project_connection(nullptr);  // an empty project
    w->write_lithology_legend({1100, 50, 1300, 450});
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(names(records[1]), (std::vector<std::string>{"Lower", "Middle", "Upper"}));
}

TEST_F(legend_fixture, ABlockWritesOnlyWhenActiveInItsOwnBox)
{
    // A width of 20 % of the 1000 wide plot is 200. The box is measured from the extents at the
    // moment of the call, and the first call, being inactive, has not changed them.
    set_real("2D_LEGEND_LITHOLOGY", "WIDTH", 20);
    w->write_lithology_legend_block();  // not active
    set_bool("2D_LEGEND_LITHOLOGY", "ACTIVE", true);
    w->write_lithology_legend_block();
    const auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    const auto l = records[1].as<plot_pattern_legend_payload>();
    // Extents 0..1000 by 0..500: x from 1050 to 1250, 400 high, centred.
    EXPECT_DOUBLE_EQ(l.x_min, 1050);
    EXPECT_DOUBLE_EQ(l.x_max, 1250);
    EXPECT_DOUBLE_EQ(l.y_min, 50);
    EXPECT_DOUBLE_EQ(l.y_max, 450);
}

TEST_F(legend_fixture, ProjectLegendsStandSideBySideWithOneWidth)
{
    // One active legend keeps its own box.
    set_bool("2D_LEGEND_STRATIGRAPHY", "ACTIVE", true);
    set_real("2D_LEGEND_STRATIGRAPHY", "WIDTH", 30);
    // The argument is the vertical exaggeration, which divides the title height as the writer's
    // own member does for a single legend.
    w->write_project_legends(2);
    auto records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 2u);
    auto single = records[1].as<plot_pattern_legend_payload>();
    EXPECT_DOUBLE_EQ(single.x_min, 1050);
    EXPECT_DOUBLE_EQ(single.x_max, 1350);
    EXPECT_DOUBLE_EQ(single.TitleHeight, 20.0 / 2);

    // Two: both as wide as the widest (30 % of the diagram size 1000), the
    // first at its own left edge, the second touching it; each keeps its
    // own height.
    w->begin_plot(folder + "plot.vs6");
    // begin_plot has cleared the old extents, so the legends are again placed from x = 1000 and
    // not from the right edge of the first plot's legend at 1350.
    draw_extent(0, 0, 1000, 500);
    set_bool("2D_LEGEND_LITHOLOGY", "ACTIVE", true);
    set_real("2D_LEGEND_LITHOLOGY", "WIDTH", 10);
    set_real("2D_LEGEND_LITHOLOGY", "X_OFFSET", 2);
    set_real("2D_LEGEND_STRATIGRAPHY", "HEIGHT", 50);
    w->write_project_legends(1);
    records = finish_and_read().drawings();
    ASSERT_EQ(records.size(), 3u);
    const auto lith = records[1].as<plot_pattern_legend_payload>();
    const auto strat = records[2].as<plot_pattern_legend_payload>();
    EXPECT_EQ(names(records[1]).front(), "clay");
    EXPECT_EQ(names(records[2]).front(), "Lower");
    // The left edge is 1000 plus 2 % of 1000, and the shared width is the larger of 10 % and 30 %,
    // which is 300. The second legend begins where the first ends, at 1320, so its own offset of 5
    // has no effect.
    EXPECT_DOUBLE_EQ(lith.x_min, 1020);
    EXPECT_DOUBLE_EQ(lith.x_max, 1320);
    EXPECT_DOUBLE_EQ(strat.x_min, 1320);
    EXPECT_DOUBLE_EQ(strat.x_max, 1620);
    EXPECT_DOUBLE_EQ(lith.y_min, 50);
    EXPECT_DOUBLE_EQ(lith.y_max, 450);
    // A height of 50 % is 250, centred in 0 to 500: from 125 to 375. Its neighbour with 80 % runs
    // from 50 to 450, so the two do not line up at the top.
    EXPECT_DOUBLE_EQ(strat.y_min, 125);
    EXPECT_DOUBLE_EQ(strat.y_max, 375);

    // None active: nothing.
    w->begin_plot(folder + "plot.vs6");
    for (const char* s : {"2D_LEGEND_LITHOLOGY", "2D_LEGEND_STRATIGRAPHY", "2D_LEGEND_CONSTRUCTION"})
        set_bool(s, "ACTIVE", false);
    w->write_project_legends(1);
    EXPECT_TRUE(finish_and_read().drawings().empty());
}

TEST_F(compound_fixture, DiagramSizeFollowsTheUnitScheme)
{
    project_dimension_values dims;  // 0..100 on every axis
    core_hooks().project_dimensions.current = [&dims]() -> project_dimension_values* { return &dims; };
    set_real("GENERAL", "CUSTOM_DIAGRAM_SIZE", 250);
    set_int("GENERAL", "DIAGRAM_UNIT_SCHEME", 1);
    // With sides of 100, scheme 1 is the diagonal of the whole block, 100 times the square root of
    // 3, and scheme 2 the diagonal of the map alone, 100 times the square root of 2. Scheme 3
    // takes the custom size from the settings.
    EXPECT_NEAR(plot_diagram_size(), 173.2050808, 1e-6);
    set_int("GENERAL", "DIAGRAM_UNIT_SCHEME", 2);
    EXPECT_NEAR(plot_diagram_size(), 141.4213562, 1e-6);
    set_int("GENERAL", "DIAGRAM_UNIT_SCHEME", 3);
    EXPECT_DOUBLE_EQ(plot_diagram_size(), 250);
    plot_hooks().project.diagram_size = [] { return 42.0; };
    // A size supplied through the hook wins over the scheme: the settings still say 3 with 250
    // here.
    EXPECT_DOUBLE_EQ(plot_diagram_size(), 42);
}

// ---------------------------------------------------------------- appending

TEST_F(compound_fixture, AppendingCopiesTheOtherRecordsAndWidensTheExtents)
{
    // The other plot: a layer of its own and two drawings.
    {
        g_object other(plotfile_test::system_folder() + "ov_pat.pat", plotfile_test::system_folder() + "ov_sym.sym");
        other.begin_plot(folder + "other.vs6");
        // The layer written here becomes the current one, with the number 55, and the circle's
        // layer of -1 means the current layer. The circle is therefore stored with 55, a number
        // that must survive the copying.
        other.write_layer("Wells", true, 0, 55);
        other.write_circle(-1, {2000, 3000}, circle_fields{.Radius = 10, .Filled = true, .Border = false,
                           .BorderStyle = default_line_type}, 255, true);
        other.write_line(0, default_line_type, -500, 100, -400, 200, true);
        // The other plot is finished and its writer gone before the file is appended, so the copy
        // is made from a complete file.
        other.finish();
    }
    draw_extent(0, 0, 100, 100);
    w->append_plot_file(folder + "other.vs6");
    draw_extent(10, 10, 20, 20);  // writing goes on at the end
    const auto contents = finish_and_read();

    const std::string other_bytes = test_env::read_file(folder + "other.vs6");
    const std::string mine = test_env::read_file(folder + "plot.vs6");
    // The first 68 bytes are the signature and the extents. A plot file has one of each, so the
    // other file's are not copied; everything after them must arrive byte for byte. In our file
    // 266 bytes of the Default layer and 98 of our line come in front of the copy.
    const size_t after_extents = 12 + 56;
    const std::string copied = other_bytes.substr(after_extents);
    // Ours: signature, extents, Default, our line, the copy, our last line.
    EXPECT_EQ(mine.substr(after_extents + 266 + 98, copied.size()), copied);
    std::vector<uint16_t> types;
    for (const record& r : contents.records) types.push_back(r.type);
    // Both files bring their own Default layer, so it appears twice, the second time just before
    // "Wells". The last line was written after appending and must stand behind the copy.
    EXPECT_EQ(types, (std::vector<uint16_t>{plot_layer_type, plot_line_type, plot_layer_type, plot_layer_type,
                                            plot_circle_type, plot_line_type, plot_line_type}));
    EXPECT_EQ(contents.records[4].as<plot_circle_payload>().layer, 55);
    // Each limit comes from the plot that reaches further: -500 from the other's line, 2010 and
    // 3010 from its circle (the centre plus the radius of 10), and 0 from our own line.
    EXPECT_DOUBLE_EQ(contents.extents.x_min, -500);
    EXPECT_DOUBLE_EQ(contents.extents.x_max, 2010);
    EXPECT_DOUBLE_EQ(contents.extents.y_min, 0);
    EXPECT_DOUBLE_EQ(contents.extents.y_max, 3010);
    // No drawing here has a height, so the Z limits keep their starting values, with the minimum
    // above the maximum. Joining must not turn them into a real range.
    EXPECT_DOUBLE_EQ(contents.extents.z_min, 1e27);
    EXPECT_DOUBLE_EQ(contents.extents.z_max, -1e27);

    // The outside decoder walks the joined file to its end.
    const QJsonObject decoded = decode_with_python(folder + "plot.vs6");
    EXPECT_TRUE(decoded["error"].isNull());
    // The decoder counts the signature and the extents as records as well, which the list above
    // leaves out. The equal size shows that it stopped at the end of the file and not at the seam
    // between the two plots.
    EXPECT_EQ(decoded["records"].toArray().size(), 2 + 7);
    EXPECT_EQ(decoded["size"].toInt(), static_cast<int>(mine.size()));
}

TEST_F(compound_fixture, AppendingANonPlotGivesError1033AndChangesNothing)
{
    test_env::write_file(folder + "not_a_plot.vs6", std::string(40, 'x'));
    draw_extent(0, 0, 100, 100);
    // The failure is returned and not shown, so the writer stays usable: the plot can still be
    // finished, and it holds just the Default layer and the line drawn before.
    const io_error failure = w->append_plot_file(folder + "not_a_plot.vs6");
    EXPECT_EQ(finish_and_read().records.size(), 2u);
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_NE(failure.text.find("Not A Valid Plot File"), std::string::npos);
    EXPECT_TRUE(recorder->messages.empty()) << "the caller shows the error";
}

} // namespace
