// The on-screen map digitizer's calibrations, click modes and read-outs,
// and the data sheet its results go to.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "datasheet/map_digitizer.h"
#include "datasheet/memo_sheet.h"
#include "tests/support/test_env.h"

namespace {

// Stands in for the window and writes each drawing call down as text, so tests can compare what
// was drawn and in which order. Only part of each call is kept: the colour of a pen, the position
// of a triangle or cross without its last argument, and the direction of a zoom. A change in the
// dropped values does not show up in these tests.
struct recording_canvas : digitizer_canvas {
    std::vector<std::string> calls;
    void set_pen(const TLineTypeRec& l) override { calls.push_back("pen " + std::to_string(l.colour)); }
    void line(int x1, int y1, int x2, int y2) override
    {
        calls.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                        std::to_string(y2));
    }
    void triangle(int x, int y, int) override { calls.push_back("triangle " + std::to_string(x) + "," + std::to_string(y)); }
    void cross(int x, int y, int) override { calls.push_back("cross " + std::to_string(x) + "," + std::to_string(y)); }
    void center_on(int px, int py) override { calls.push_back("center " + std::to_string(px) + "," + std::to_string(py)); }
    void zoom(int d, int, int) override { calls.push_back(d > 0 ? "zoom in" : "zoom out"); }
    void message(const std::string& text) override { calls.push_back("message " + text); }
};

// Gives each test its own settings, data sheet and canvas. The digitizer is declared after the
// sheet and the canvas it is built on, so it is destroyed before them; keep that order when adding
// members.
struct MapDigitizer : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    std::string saved_program_folder;
    memo_sheet sheet;
    recording_canvas canvas;
    std::unique_ptr<map_digitizer> dig;

    // The data columns' widths as the frame reads them.
    static std::array<int32_t, 10> stored_widths()
    {
        std::array<int32_t, 10> widths{};
        // Columns count from 1 and the array from 0: the width of column 1 goes to index 0 and
        // that of column 10 to index 9. Column 0 has no stored width.
        for (int c = 1; c <= 10; ++c) widths[std::size_t(c - 1)] = read_setting_integer("FIELDMAP", memo_sheet_width_key(c));
        return widths;
    }

    // The order matters. The user's store is put aside before anything is written, the program
    // folder is set before the defaults are made, and the defaults must exist before stored_widths
    // reads them for the sheet.
    void SetUp() override
    {
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        test_env::fresh_user_folder();
        saved_program_folder = program_folder;
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        {
            // The inner block ends this scope as soon as the defaults are written, so it does not
            // reach into the test itself.
            message_scope defaults;
            // A false result means success here, as with save_as and open below. A failure is
            // fatal, and googletest then skips the test body, which would otherwise use a null
            // digitizer.
            ASSERT_FALSE(create_default_settings());
        }
        sheet.setup("Data Window", "txt", "ASCII Text (*.txt)|*.txt|All files (*.*)|*.*", stored_widths());
        dig = std::make_unique<map_digitizer>(sheet, canvas);
    }
    // googletest calls this even when SetUp failed, so the global store and program folder are put
    // back in either case.
    void TearDown() override
    {
        settings_store = std::move(saved);
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    // Rectangle calibration of an image of w x h pixels over the extents.
    void rectangle(int w, int h, double x0, double x1, double y0, double y1)
    {
        // The calibration goes through the settings, so they must be written before
        // read_map_digitizer_options is called. A test that writes another setting afterwards has
        // to read the options again. The image size is no setting and is set on the digitizer
        // directly.
        settings_store->write_bool("FIELDMAP", "MIN_MAX_CALIBRATION", true);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MIN", x0);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "X_MAX", x1);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MIN", y0);
        settings_store->write_float("RECTANGLE_DIMENSIONS", "Y_MAX", y1);
        dig->options = read_map_digitizer_options();
        dig->image_width = w;
        dig->image_height = h;
    }
    void click(int px, int py)
    {
        // Takes image pixels and scales them to the mouse position at the current size. mouse_down
        // has no position of its own and acts on the one left by the last mouse_move, so the two
        // calls belong together in this order.
        dig->mouse_move(px * dig->size_factor, py * dig->size_factor);
        dig->mouse_down();
    }
    std::vector<std::string> row(int r) const
    {
        std::vector<std::string> cells;
        // Starts at column 1 to leave out the row number and stops at the first empty cell, so a
        // gap in a row would hide the cells after it.
        for (int c = 1; c < sheet.Grid.ColCount() && !sheet.Grid.Cell(c, r).empty(); ++c)
            cells.push_back(sheet.Grid.Cell(c, r));
        return cells;
    }
    using cells = std::vector<std::string>;
};

TEST_F(MapDigitizer, RectangleCalibrationReadsMapUnitsAtAnySize)
{
    rectangle(200, 100, 0, 100, 0, 50);
    double x, y;
    dig->pixel_to_map(50, 25, x, y);
    // Pixel y runs down while map y runs up: x = 50 / 200 * 100 = 25, and y = 50 - 25 / 100 * 50 =
    // 37.5.
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(y, 37.5);
    // At 200 % the mouse stands twice as far out for the same pixel; the
    // positions are not rounded to pixels first.
    dig->size_factor = 2;
    dig->pixel_to_map(100, 50, x, y);
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(y, 37.5);
    // At size 2 the mouse is at pixel 50.5, 25.5, which gives x = 25.25 and y = 50 - 12.75 =
    // 37.25. Rounding to whole pixels first would change both values.
    EXPECT_EQ(dig->mouse_move(101, 51), "X:25.25 Y:37.25");
    EXPECT_EQ(dig->current_px(), 51);  // 50.5 rounds away from zero
}

TEST_F(MapDigitizer, ThreeClickCalibrationSolvesTheAffineCoefficients)
{
    settings_store->write_bool("FIELDMAP", "MIN_MAX_CALIBRATION", false);
    // The map positions of the three points as x, y pairs: (0, 0), (10, 0) and (0, 10). The clicks
    // have to come in the same order.
    const double map[6] = {0, 0, 10, 0, 0, 10};
    const char* keys[6] = {"X1", "Y1", "X2", "Y2", "X3", "Y3"};
    for (int k = 0; k < 6; ++k) settings_store->write_float("FIELDMAP", keys[k], map[k]);
    dig->options = read_map_digitizer_options();
    dig->image_width = 200;
    dig->image_height = 100;
    dig->start_calibration();
    EXPECT_EQ(canvas.calls.back(), "message Please digitize calibration points #1, #2, and #3 in sequential order.");
    EXPECT_EQ(dig->hint(), "Click on Point #1.");
    // Point #1 lies at the lower left of a 100 pixel square, #2 to its right and #3 above it. 100
    // pixels are 10 map units, so x grows by 0.1 for each pixel to the right and y changes by -0.1
    // for each pixel down.
    click(0, 100);
    EXPECT_EQ(dig->hint(), "Click on Point #2.");
    click(100, 100);
    click(0, 0);
    // The third click solves the calibration and leaves the calibration mode by itself.
    EXPECT_EQ(dig->mode(), dm_center);
    EXPECT_DOUBLE_EQ(read_setting_real("FIELDMAP", "SLOPE_A"), 0.1);
    EXPECT_DOUBLE_EQ(read_setting_real("FIELDMAP", "SLOPE_C"), 0);
    EXPECT_DOUBLE_EQ(read_setting_real("FIELDMAP", "INTERCEPT_A"), 0);
    EXPECT_DOUBLE_EQ(read_setting_real("FIELDMAP", "INTERCEPT_C"), -0.1);
    EXPECT_EQ(read_setting_integer("FIELDMAP", "Y1_LOCAL"), 100);
    double x, y;
    // Offsets count from point #1 at pixel (0, 100): x = 50 * 0.1 = 5 and y = (50 - 100) * -0.1 =
    // 5.
    dig->pixel_to_map(50, 50, x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    // The image corners under the new calibration.
    EXPECT_DOUBLE_EQ(dig->options.x_min, 0);
    // The minimum belongs to the upper left pixel and the maximum to the lower right one. With y
    // up, y_min is therefore larger than y_max.
    EXPECT_DOUBLE_EQ(dig->options.y_min, 10);
    EXPECT_DOUBLE_EQ(dig->options.x_max, 20);
    EXPECT_DOUBLE_EQ(dig->options.y_max, 0);

    // Collinear points keep the coefficients and write them back.
    settings_store->write_float("FIELDMAP", "SLOPE_A", 99);
    dig->start_calibration();
    click(0, 0);
    click(10, 10);
    click(20, 20);
    // Comparing rfind from position 0 with 0 tests how the message begins, so its remaining text
    // may change freely.
    EXPECT_EQ(canvas.calls.back().rfind("message Error: Invalid calibration points.\r\nCheck your points", 0), 0u)
        << canvas.calls.back();
    EXPECT_DOUBLE_EQ(read_setting_real("FIELDMAP", "SLOPE_A"), 0.1);
    EXPECT_EQ(dig->mode(), dm_center);
}

TEST_F(MapDigitizer, AreasPerimetersAndLengthsOfClickedFigures)
{
    // 10 pixels to the map unit, y up; format_real drops trailing zeros
    // but keeps one.
    rectangle(100, 100, 0, 10, 0, 10);
    settings_store->write_integer("FIELDMAP", "XY_DECIMALS", 3);
    dig->options = read_map_digitizer_options();
    // A second click on or next to the last vertex ends a figure. The two squares run in opposite
    // directions and both give 1.0, so the area has no sign. The triangle gives 4 * 3 / 2 = 6.0.
    struct figure {
        const char* mode;
        std::vector<std::pair<int, int>> pixels;  // the last one repeated closes
        std::string value;
    } figures[] = {
        {"Measure Polygon Areas", {{20, 20}, {30, 20}, {30, 30}, {20, 30}, {20, 30}}, "1.0"},
        {"Measure Polygon Areas", {{20, 20}, {20, 30}, {30, 30}, {30, 20}, {30, 20}}, "1.0"},
        {"Measure Polygon Areas", {{0, 100}, {40, 100}, {0, 70}, {0, 70}}, "6.0"},
        {"Measure Polygon Perimeters", {{20, 20}, {30, 20}, {30, 30}, {20, 30}, {21, 30}}, "4.005"},
        {"Measure Polyline Lengths", {{0, 100}, {30, 100}, {30, 60}, {31, 60}}, "7.0"},
    };
    int r = 0;
    // The figures share one sheet and each adds one row, so r follows the figure number: areas are
    // in rows 1 to 3, the perimeter in row 4 and the length in row 5.
    for (const figure& f : figures) {
        dig->set_mode_text(f.mode);
        for (auto [x, y] : f.pixels) click(x, y);
        EXPECT_FALSE(dig->figure_under_way()) << f.mode;
        ++r;
        ASSERT_EQ(row(r).size(), 2u) << f.mode;
        // The perimeter closes from the double click at (21, 30): three sides of 1.0 plus sqrt(1 +
        // 100) / 10 = 1.005 make 4.005, without the 0.1 between the last two clicks. The polyline
        // likewise gives 3 + 4 = 7.0 and ignores its last step of one pixel.
        EXPECT_EQ(row(r)[1], f.value) << f.mode;
    }
    EXPECT_EQ(row(1)[0], "Area,");
    EXPECT_EQ(row(4)[0], "Perimeter,");
    EXPECT_EQ(row(5)[0], "Distance,");
}

TEST_F(MapDigitizer, BearingsLinesAndPointsWriteTheirRows)
{
    // Pixel = map unit, y up; the origin at pixel (50, 50).
    rectangle(100, 100, -50, 50, -50, 50);
    settings_store->write_string("FIELDMAP", "POINT_PREFIX", "P");
    settings_store->write_string("FIELDMAP", "LINE_SUFFIX", "end");
    settings_store->write_integer("FIELDMAP", "XY_DECIMALS", 1);
    dig->options = read_map_digitizer_options();
    // Set after the options are read, since reading them again would replace this value.
    dig->options.elevation = "7";

    dig->set_mode_text("Measure Line Bearings");
    EXPECT_EQ(dig->hint(), "Click on STARTING point.");
    click(50, 50);
    EXPECT_EQ(dig->hint(), "Click on ENDING point.");
    click(60, 40);
    click(50, 50);
    click(40, 50);
    // Bearings run clockwise from north. The first line goes 10 right and 10 up, which is 45
    // degrees; the second goes straight left, which is 270.
    EXPECT_EQ(row(1), (cells{"Bearing,", "45.0"}));
    EXPECT_EQ(row(2), (cells{"Bearing,", "270.0"}));

    dig->set_mode_text("Digitize Lines");
    click(50, 50);
    click(53, 46);
    // Pixel (53, 46) is 3 right of and 4 above the origin. The suffix cell starts with the
    // delimiter, while a prefix ends with it.
    EXPECT_EQ(row(3), (cells{"Line,", "0.0", "0.0", "7", "3.0", "4.0", "7", ",end"}));

    dig->set_mode_text("Points");
    canvas.calls.clear();
    click(52, 49);
    // The prefix with the delimiter, X, Y and the elevation (no suffix).
    EXPECT_EQ(row(4), (cells{"P,", "2.0", "1.0", "7"}));
    // A point draws its cross and nothing else, not even a change of pen.
    EXPECT_EQ(canvas.calls, (cells{"cross 52,49"}));

    // A text that is not a mode item leaves the mode.
    dig->set_mode_text("Something else");
    EXPECT_EQ(dig->mode(), dm_points);
}

TEST_F(MapDigitizer, PolygonsAndPolylinesWritePrefixVerticesAndSuffix)
{
    rectangle(100, 100, 0, 100, 0, 100);
    settings_store->write_integer("FIELDMAP", "XY_DECIMALS", 0);
    dig->options = read_map_digitizer_options();
    dig->set_mode_text("Digitize Polygons");
    canvas.calls.clear();
    // Map y is 100 minus the pixel row, so this vertex is written as 10, 10.
    click(10, 90);
    EXPECT_EQ(dig->hint(), "Click twice to close polygon.");
    click(20, 90);
    click(20, 80);
    click(21, 80);  // a pixel less than 2 away: the double click closes it
    EXPECT_EQ(row(1), (cells{"POLYGON"}));
    EXPECT_EQ(row(2), (cells{"10", "10", "0"}));
    EXPECT_EQ(row(3), (cells{"20", "10", "0"}));
    // The closing click adds no vertex, so three rows of coordinates are followed directly by the
    // suffix.
    EXPECT_EQ(row(4), (cells{"20", "20", "0"}));
    EXPECT_EQ(row(5), (cells{"END"}));
    EXPECT_TRUE(row(6).empty());
    // The closing line runs from the double click back to the first pixel.
    EXPECT_EQ(canvas.calls.back(), "line 21,80 10,90");

    dig->set_mode_text("Digitize Polylines");
    canvas.calls.clear();
    click(0, 100);
    click(50, 50);
    click(50, 50);
    EXPECT_EQ(row(6), (cells{"POLYLINE"}));
    EXPECT_EQ(row(8), (cells{"50", "50", "0"}));
    EXPECT_EQ(row(9), (cells{"END"}));
    // A polyline stays open: its last drawing call is a vertex marker, not a line back to the
    // first pixel.
    EXPECT_EQ(canvas.calls.back(), "triangle 50,50");
}

TEST_F(MapDigitizer, TheDataSheetGrowsARowAtATimeAndKeepsItsPlaceWhenCleared)
{
    EXPECT_EQ(sheet.Grid.Cell(0, 0), "Row");
    EXPECT_EQ(sheet.Grid.Cell(3, 0), "3");
    EXPECT_EQ(sheet.Grid.ColWidth(1), 100);
    EXPECT_EQ(sheet.title_text(), "Data Window (undefined)");
    const int rows = sheet.Grid.RowCount();
    // The output place starts on the heading row 0, so rows - 1 calls only move through rows that
    // exist. The call after the loop is the first that has to add one.
    for (int k = 1; k < rows; ++k) sheet.new_row();
    EXPECT_EQ(sheet.Grid.RowCount(), rows);
    sheet.new_row();
    EXPECT_EQ(sheet.Grid.RowCount(), rows + 1);
    EXPECT_EQ(sheet.Grid.Cell(0, rows), std::to_string(rows));
    EXPECT_FALSE(sheet.modified());
    // An empty text is ignored entirely: it leaves the sheet unmodified and takes no column, so
    // "a" goes to column 1 and "b" to column 2.
    sheet.append_cell("");
    EXPECT_FALSE(sheet.modified());
    sheet.append_cell("a");
    sheet.append_cell("b");
    EXPECT_EQ(sheet.Grid.Cell(2, rows), "b");
    EXPECT_EQ(sheet.Grid.Col, 2);
    EXPECT_TRUE(sheet.modified());
    collecting_run_context context;
    sheet.clear(context);
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Clearing datasheet .."});
    EXPECT_FALSE(sheet.modified());
    EXPECT_EQ(sheet.Grid.Cell(2, rows), "");
    // clear empties the cells but not the output position, so this text goes to column 3 of the
    // same row instead of starting over.
    sheet.append_cell("c");
    EXPECT_EQ(sheet.Grid.Cell(3, rows), "c");

    sheet.Grid.SetColWidth(4, 222);
    // Closing the sheet is what stores the column widths, here the 222 set for column 4.
    EXPECT_TRUE(sheet.close_sheet());
    EXPECT_EQ(read_setting_integer("FIELDMAP", "COLUMN_04_WIDTH"), 222);

    const std::string file = test_env::make_folder("memo") + "data.txt";
    ASSERT_FALSE(sheet.save_as(file, context));
    EXPECT_EQ(sheet.title_text(), "Data Window (data.txt)");
    memo_sheet other;
    other.setup("Data Window", "txt", "", stored_widths());
    ASSERT_FALSE(other.open(file, context));
    // The cells before "c" were empty when saved, so finding it in column 3 again shows that the
    // file keeps empty cells and rows in place.
    EXPECT_EQ(other.Grid.Cell(3, rows), "c");
    EXPECT_FALSE(other.modified());
    EXPECT_EQ(other.output_row(), 0);
}

// Not based on the fixture, so it swaps the global store itself and has to put it back at the end.
// The checks in between are non-fatal, so a failed one does not skip that step.
TEST(MapDigitizerOptions, DelimitersJoinEveryAffixButThoseOfPolygonsAndPolylines)
{
    auto saved = std::move(settings_store);
    settings_store = std::make_unique<ini_store>();
    message_scope quiet;
    // The delimiter is stored as a character code; 59 is the semicolon expected below.
    settings_store->write_integer("FIELDMAP", "DELIMITER", 59);
    for (const char* mode : {"AREA", "POINT", "POLYGON", "POLYLINE"}) {
        settings_store->write_string("FIELDMAP", std::string(mode) + "_PREFIX", "p");
        settings_store->write_string("FIELDMAP", std::string(mode) + "_SUFFIX", "s");
    }
    settings_store->write_string("FIELDMAP", "LINE_PREFIX", "");
    const map_digitizer_options o = read_map_digitizer_options();
    EXPECT_EQ(o.area_prefix, "p;");
    EXPECT_EQ(o.area_suffix, ";s");
    EXPECT_EQ(o.point_prefix, "p;");
    EXPECT_EQ(o.polygon_prefix, "p");
    EXPECT_EQ(o.polyline_suffix, "s");
    // An empty affix stays empty and does not become a lone delimiter, which would add a cell to
    // the row.
    EXPECT_EQ(o.line_prefix, "");
    settings_store = std::move(saved);
}

} // namespace
