// The measuring and digitizing tools and the data window: hand-worked
// bearings, distances and areas, the clipboard and file texts, and the
// plot made from the data window read back by the outside plot decoder.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "plotfile/plot_services.h"
#include "plotwindow/kgl_compiler.h"
#include "plotwindow/measurement.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;
using test_env::source_root;

// The four calculators use 3 decimals and the digitized objects 2, so a mix-up between the two
// groups shows in the texts. The polygon fill colour keeps its default here.
measurement_settings plain_settings()
{
    measurement_settings s;
    s.bearing_decimals = s.distance_decimals = s.perimeter_decimals = s.area_decimals = 3;
    s.point_decimals = s.endpoint_decimals = s.polyline_decimals = s.polygon_decimals = 2;
    s.point_size = 2.0;
    s.polygon_type = TLineTypeRec{0, 2, 255};
    return s;
}

// Clicks at world points whose pixels are ten per unit (y downwards).
std::vector<std::string> click_all(measurement_tool& tool, int mode, int kind,
                                   const std::vector<std::pair<double, double>>& points,
                                   const measurement_settings& s, std::vector<measurement_drawing>* drawings = nullptr)
{
    // Lines from all clicks are joined, so a caller that expects one line also proves that the
    // earlier clicks returned none. Drawings are appended without clearing the caller's vector.
    std::vector<std::string> lines;
    for (const auto& [x, y] : points) {
        // World and pixel positions go in separately: (2.5, 3.5) is passed with pixel (25, -35).
        // The 100.0 is the visible width, which sizes the X of a digitized point.
        measurement_click_result r = tool.click(mode, kind, x, y, static_cast<int>(x * 10), static_cast<int>(-y * 10),
                                                100.0, s);
        lines.insert(lines.end(), r.lines.begin(), r.lines.end());
        if (drawings) drawings->insert(drawings->end(), r.drawings.begin(), r.drawings.end());
    }
    return lines;
}

// Bearings run clockwise from the positive y axis: (3, 0) gives 90 and (-2, 0) gives 270. A bare
// quotient of the differences would not do: it is 1 for both (1, 1) and (-1, -1), which need 45
// and 225, and on an axis it can divide by zero.
TEST(Measurement, BearingsAndDistancesBetweenTwoClicks)
{
    struct row {
        double x, y, bearing, distance;
    } rows[] = {
        {1, 1, 45, std::sqrt(2.0)}, {-1, -1, 225, std::sqrt(2.0)}, {0, -5, 180, 5},
        {3, 0, 90, 3},              {-2, 0, 270, 2},                {0, 4, 0, 4},
    };
    const measurement_settings s = plain_settings();
    for (const row& c : rows) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        measurement_tool bearing, distance;
        EXPECT_EQ(click_all(bearing, 6, 0, {{0, 0}, {c.x, c.y}}, s),
                  std::vector<std::string>{"Bearing: " + format_real(3, c.bearing)});
        EXPECT_FALSE(bearing.pending());
        EXPECT_EQ(click_all(distance, 7, 0, {{0, 0}, {c.x, c.y}}, s),
                  std::vector<std::string>{"Distance: " + format_real(3, c.distance)});
    }
}

// finish() gets no coordinates, so with a single stored point both modes report 0, wherever that
// point lies.
TEST(Measurement, FinishingAfterTheFirstClickMeasuresZero)
{
    const measurement_settings s = plain_settings();
    for (const int mode : {6, 7}) {
        measurement_tool tool;
        EXPECT_TRUE(click_all(tool, mode, 0, {{2.5, 3.5}}, s).empty());
        EXPECT_TRUE(tool.pending());
        const measurement_click_result r = tool.finish(mode, 0, 100, s);
        EXPECT_EQ(r.lines, std::vector<std::string>{(mode == 6 ? "Bearing: " : "Distance: ") + format_real(3, 0.0)});
        EXPECT_FALSE(tool.pending());
        // The first finish() used up the stored point, so a second one returns no line instead of
        // another zero.
        EXPECT_TRUE(tool.finish(mode, 0, 100, s).lines.empty());
    }
}

// A ring is closed by clicking its last corner twice, hence five points for four corners. A signed
// area sum changes sign with the direction, yet both rings must report 1. The perimeter of 4
// includes the side back to the first corner, which is not clicked; without it the result would be
// 3.
TEST(Measurement, UnitSquareAreaAndPerimeterInEitherDirection)
{
    const measurement_settings s = plain_settings();
    const std::vector<std::pair<double, double>> counter = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}};
    const std::vector<std::pair<double, double>> clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 0}};
    for (const auto* ring : {&counter, &clockwise}) {
        measurement_tool area, perimeter;
        EXPECT_EQ(click_all(area, 9, 0, *ring, s), std::vector<std::string>{"Area: " + format_real(3, 1.0)});
        EXPECT_EQ(click_all(perimeter, 8, 0, *ring, s), std::vector<std::string>{"Perimeter: " + format_real(3, 4.0)});
    }
    // A triangle with legs 4 and 3: the closing click needs only to land
    // within 3 pixels of the last one, and its own point closes the ring:
    // |(4 + 0)(0 - 3) + (0.1 + 0)(3.1 - 0)| / 2 = 5.845.
    measurement_tool tool;
    std::vector<std::string> lines = click_all(tool, 9, 0, {{0, 0}, {4, 0}, {0, 3}}, s);
    // The pixels are given by hand: (2, -32) lies two off (0, -30) on each axis. The plain
    // triangle would measure 6, so 5.845 shows that the closing click's world point enters the
    // sum. The short step from (0, 3) to (0.1, 3.1) adds no term of its own; counting it would
    // give 5.85.
    const measurement_click_result r = tool.click(9, 0, 0.1, 3.1, 2, -32, 100, s);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(r.lines, std::vector<std::string>{"Area: " + format_real(3, 5.845)});
}

// In mode 10 the kind picks the object: 1 a point, 3 a line, 4 a polyline. One tool serves all
// three in turn, which works because each object is complete before the next begins.
TEST(Measurement, DigitizedObjectsWriteTheirDataLines)
{
    const measurement_settings s = plain_settings();
    measurement_tool tool;
    std::vector<measurement_drawing> d;
    EXPECT_EQ(click_all(tool, 10, 1, {{1.5, 2}}, s, &d),
              std::vector<std::string>{"Point: " + format_real(2, 1.5) + " " + format_real(2, 2.0)});
    // The X's half-size is POINT_SIZE per 200 of the visible width (100).
    ASSERT_EQ(d.size(), 2u);
    // The half-size is 2.0 * 100 / 200 = 1, so the X around (1.5, 2) starts at x 0.5 and reaches y
    // 3.
    EXPECT_DOUBLE_EQ(d[0].x1, 0.5);
    EXPECT_DOUBLE_EQ(d[0].y2, 3.0);

    EXPECT_EQ(click_all(tool, 10, 3, {{0, 0}, {1, 2}}, s),
              std::vector<std::string>{"Line: " + format_real(2, 0) + " " + format_real(2, 0) + " " + format_real(2, 1) +
                                       " " + format_real(2, 2)});
    // The repeated click ends the polyline and is not written as a third vertex. The extra
    // parentheses around the expected vector keep the commas inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(click_all(tool, 10, 4, {{0, 0}, {1, 0}, {1, 0}}, s),
              (std::vector<std::string>{"Polyline:", format_real(2, 0) + " " + format_real(2, 0),
                                        format_real(2, 1) + " " + format_real(2, 0), "End-Polyline:"}));
}

// White, 0xFFFFFF, stands for no fill: the last drawing is then the segment back to the first
// vertex, while with the other colour a filled polygon comes last. The text lines are the same in
// both cases.
TEST(Measurement, PolygonIsFilledOnScreenOnlyWithAColour)
{
    for (const int32_t fill : {0xFFFFFF, 0x00FF00}) {
        measurement_settings s = plain_settings();
        s.polygon_fill_colour = fill;
        measurement_tool tool;
        std::vector<measurement_drawing> d;
        const std::vector<std::string> lines = click_all(tool, 10, 5, {{0, 0}, {2, 0}, {2, 2}, {2, 2}}, s, &d);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines.front(), "Polygon:");
        EXPECT_EQ(lines.back(), "End-Polygon:");
        ASSERT_FALSE(d.empty());
        if (fill == 0xFFFFFF) {
            EXPECT_EQ(d.back().kind, measurement_drawing::what::segment);
            EXPECT_EQ(d.back().x2, 0);
        } else {
            ASSERT_EQ(d.back().kind, measurement_drawing::what::filled_polygon);
            EXPECT_EQ(d.back().fill_colour, 0x00FF00);
            EXPECT_EQ(d.back().pixels.size(), 4u);
        }
    }
}

TEST(Measurement, TitlesAndInstructions)
{
    // The last argument of measurement_instruction tells whether a start point is already placed:
    // first is the text before it, second the one after. A point needs a single click, so its
    // second text is empty.
    struct row {
        int mode, kind;
        const char *title, *first, *second;
    } rows[] = {
        {6, 0, "Bearing Calculator", "Click on STARTING point.", "Click on ENDING point."},
        {7, 0, "Distance Calculator", "Click on STARTING point.", "Click on ENDING point."},
        {8, 0, "Perimeter Calculator", "Click on STARTING point.", "Click twice to close polygon."},
        {9, 0, "Area Calculator", "Click on STARTING point.", "Click twice to close polygon."},
        {10, 1, "Digitize Point", "Click on point.", ""},
        {10, 3, "Digitize Line", "Click on STARTING point.", "Click on ENDING point."},
        {10, 4, "Digitize Polyine", "Click on STARTING point.", "Click twice to close polyline."},
        {10, 5, "DigitizePolygon", "Click on STARTING point.", "Click twice to close polyline."},
    };
    for (const row& c : rows) {
        EXPECT_EQ(measurement_title(c.mode, c.kind), c.title);
        EXPECT_EQ(measurement_instruction(c.mode, c.kind, false), c.first);
        EXPECT_EQ(measurement_instruction(c.mode, c.kind, true), c.second);
    }
}

// With false, labels stay, runs of spaces shrink to one, blank lines vanish and CR LF stands
// between lines but not after the last. With true the labels go too, so "Polygon:" leaves no line,
// and tabs part the numbers. The file text ends each line, the last included, with a line feed.
TEST(Measurement, ClipboardAndFileTexts)
{
    const std::vector<std::string> lines = {"Line: 1 2 3 4", "Polygon:", "  5   6 ", "", "Area: 7"};
    EXPECT_EQ(measurement_clipboard_text(lines, false), "Line: 1 2 3 4\r\nPolygon:\r\n5 6\r\nArea: 7");
    EXPECT_EQ(measurement_clipboard_text(lines, true), "1\t2\t3\t4\r\n5\t6\r\n7");
    EXPECT_EQ(measurement_file_text({"Line: 1 2", "Polygon:"}), "Line:\t1\t2\nPolygon:\n");
}

// The store has to be open before the pattern and symbol table paths can be written to it, and the
// tests read the library tables only after that.
struct MeasurementPlot : ::testing::Test {
    void SetUp() override
    {
        program_folder = source_root();
        test_env::fresh_user_folder();
        open_settings();
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
    }
    void TearDown() override
    {
        settings_store.reset();
        test_env::reset_services();
    }
};

// Runs the decoder script in a shell and keeps the records in file order. Types 0, 11 and 400 are
// left out, so index 0 is the first drawn object. The single quotes allow spaces in the paths, but
// not a quote character.
std::vector<QJsonObject> plot_records(const std::string& plot)
{
    const std::string json = test_env::command_output(
        "/usr/bin/python3 '" + (test_folder.parent_path() / "plotfile/decode_plot.py").string() + "' '" + plot + "'");
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // Qt gives an undefined value, not a null one, for an absent key, so this also fails when the
    // script printed nothing or no valid JSON.
    EXPECT_TRUE(doc["error"].isNull());
    std::vector<QJsonObject> out;
    for (const auto& r : doc["records"].toArray()) {
        const int type = r.toObject()["type"].toInt();
        if (type != 0 && type != 11 && type != 400) out.push_back(r.toObject());
    }
    return out;
}

// "Line:" gives one record 43, "Point:" two for the strokes of its X, each polygon a 36 and the
// polyline a 44; the "Bearing:" and "Area:" results draw nothing. The second polygon has no end
// line and is finished by the "Area:" line that follows.
TEST_F(MeasurementPlot, DataWindowLinesBecomePlotObjects)
{
    const std::string plot = test_env::make_folder("data") + "data.vs6";
    const std::vector<std::string> lines = {
        "Bearing: 45", "Line: 0 0 4 4", "Point: 10 10", "Polygon:", "0 0", "2 0", "2 2", "End-Polygon:",
        "Polyline:",   "5 5",           "6 7",          "End-Polyline:", "Polygon:", "0 0", "1 0", "1 1",
        "Area: 3"};
    for (const int32_t fill : {0xFFFFFF, 0x0000FF}) {
        SCOPED_TRACE(fill);
        data_plot_options o;
        o.fill_colour = fill;
        o.point_size = 0.5;
        o.point_colour = 65280;
        o.polygon_type = TLineTypeRec{0, 3, 16711680};
        o.tables = read_plot_library_tables();
        collecting_run_context context;
        ASSERT_FALSE(data_to_plot(lines, plot, o, context).failed());
        EXPECT_EQ(context.texts(report_severity::status), (std::vector<std::string>{"Creating " + plot + " ..."}));
        const std::vector<QJsonObject> r = plot_records(plot);
        std::vector<int> types;
        for (const auto& rec : r) types.push_back(rec["type"].toInt());
        // Asserted rather than expected, since the records are indexed up to r[5] below.
        ASSERT_EQ(types, (std::vector<int>{43, 43, 43, 36, 44, 36}));
        // The point's X has the fixed half-size POINT_SIZE.
        const QJsonObject x1 = r[1]["fields"].toObject();
        EXPECT_EQ(x1["x1"].toDouble(), 9.5);
        EXPECT_EQ(x1["y2"].toDouble(), 10.5);
        EXPECT_EQ(x1["line_type.colour"].toInt(), 65280);
        const QJsonObject poly = r[3]["fields"].toObject();
        // White is still stored as the fill colour, but the fill flag is 0.
        EXPECT_EQ(poly["fill"].toInt(), fill == 0xFFFFFF ? 0 : 1);
        EXPECT_EQ(poly["fill_colour"].toInt(), fill);
        EXPECT_EQ(poly["outline"].toInt(), 1);
        EXPECT_EQ(poly["outline_type.colour"].toInt(), 16711680);
        EXPECT_EQ(r[3]["blob"].toArray().size(), 4);  // the ring closed
        EXPECT_EQ(r[4]["blob"].toArray().size(), 2);
        // The ring without its end line is closed the same way.
        EXPECT_EQ(r[5]["blob"].toArray().size(), 4);
    }
}

TEST_F(MeasurementPlot, CreateAndAppendShowTemporariesAndDeleteThem)
{
    const std::vector<std::string> lines = {"Line: 0 0 4 4", "Polyline:", "5 5", "6 7", "End-Polyline:"};
    std::vector<std::string> shown;
    std::vector<std::vector<int>> shown_types;
    // The plot has to be decoded inside the hook, because the temporary file is gone once the
    // calling function returns. The lambda refers to locals of this test and must not be called
    // after it ends.
    plot_hooks().show_plot_window = [&](const std::string& file, double w, double h, double scale) {
        EXPECT_EQ(w, 0.7);
        EXPECT_EQ(h, 0.7);
        EXPECT_EQ(scale, 1.0);
        shown.push_back(file);
        std::vector<int> types;
        for (const auto& r : plot_records(file)) types.push_back(r["type"].toInt());
        shown_types.push_back(types);
    };
    collecting_run_context context;
    const data_plot_options options = data_plot_options_of(read_measurement_settings(), read_plot_library_tables());
    ASSERT_FALSE(create_diagram_from_data(lines, options, context).failed());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(fs::path(shown[0]).filename().string().rfind("laye", 0), 0u);
    EXPECT_EQ(shown_types[0], (std::vector<int>{43, 44}));
    EXPECT_FALSE(fs::exists(shown[0]));

    // The window's own plot (here one circle) with the lines after it.
    const std::string current = test_env::make_folder("current") + "current.vs6";
    {
        const std::string agl = fs::path(current).parent_path().string() + "/c.agl";
        test_env::write_file(agl, "CIRCLE: 1 1 1\n");
        ASSERT_TRUE(compile_kgl_file(agl, current));
    }
    // The callback puts the current plot into the file it is handed, and the lines are added
    // behind it: 38 comes before 43 and 44. Without overwrite_existing, copy_file would report an
    // error if the target were already there.
    ASSERT_FALSE(append_data_to_plot(
                     lines, options,
                     [&](const std::string& file) {
                         fs::copy_file(current, file, fs::copy_options::overwrite_existing);
                         return io_error{};
                     },
                     context)
                     .failed());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(fs::path(shown[1]).filename().string().rfind("apnd", 0), 0u);
    EXPECT_EQ(shown_types[1], (std::vector<int>{38, 43, 44}));
    EXPECT_FALSE(fs::exists(shown[1]));
    // No temporary plot is left in the user folder.
    for (const auto& e : fs::directory_iterator(user_folder)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

} // namespace
