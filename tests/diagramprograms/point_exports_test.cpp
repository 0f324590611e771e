// The point exports over a fixture project: the lithology and
// stratigraphy text files byte for byte (TAB, CR LF, "." whatever the
// locale), resampled lithology, the empty file when nothing is found,
// the XYZG file loader's row step and shared columns, and EXTRACT_IDATA's
// intervals between two grid surfaces written into a sheet.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "diagramprograms/point_export_options.h"
#include "diagramprograms/point_exports.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/datasheet_grid.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// LITH_2_TEXT's routine with the filters of the store and the program's
// context.
io_error lith_to_text(bool resample, int decimals, double interval, const std::string& file, bool edit)
{
    return binary_to_ascii_object::lith_to_text(resample, decimals, interval, file, edit, read_xyzg_filter_options(),
                                                program_run_context());
}

struct PointExports : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::string folder;
    std::vector<std::string> opened;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("PointExports");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        ini_store& s = *settings_store;
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 1);
        for (const char* key : {"FILTER", "X_FILTER", "Y_FILTER", "Z_FILTER", "G_FILTER"})
            s.write_bool("XYZG_FILTER", key, false);
        s.write_bool("DUPECHECK", "ACTIVE", false);
        s.write_bool("SHOWFILTER", "ACTIVE", false);
        for (const char* key : {"UPPER_FILTER", "LOWER_FILTER", "IGNORE_POINTS"}) s.write_bool("STRATABOUND", key, false);
        gridding_hooks().open_document = [this](const std::string& file) { opened.push_back(file); };
        // B (listed second) is straight, east at 30 degrees below the
        // horizontal; A is vertical; C is disabled.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'B', 300.25, 100, 30, 40, 1, 2), (2, 'A', 100, 200, 50, 30, 1, 1), (3, 'C', 0, 0, 0, 10, 0, 1);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 90, -30);"
            "INSERT INTO LithType (LithTypeId, Name, [G-Value], ShowInLegend) VALUES (1, 'Sand', 4, 1), "
            "(2, 'Clay', 7, 0);"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 1, 0, 10), (2, 2, 10, 20), "
            "(1, 2, 0, 20), (3, 1, 0, 10);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (5, 'Till', 1, 1), "
            "(6, 'Void', 2, 1);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 5, 5, 12.5), (1, 5, 0, 20), "
            "(3, 5, 1, 2);");
    }
    void TearDown() override
    {
        messages.reset();
        control_points.clear();
        gridding_hooks().open_document = nullptr;
        project_test::end_data_module();
    }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
};

TEST_F(PointExports, RealsAreFixedPointWithAPoint)
{
    const std::pair<double, int> values[] = {{1234567.891, 2}, {-0.004, 2}, {2.5, 0}, {7, 3}, {-12.25, 1}};
    const char* texts[] = {"1234567.89", "0.00", "2", "7.000", "-12.2"};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(format_file_fixed(values[n].second, values[n].first), texts[n]);
}

TEST_F(PointExports, LithologyPointsAsText)
{
    ini_store& s = *settings_store;
    const std::string file = folder + "/lith.txt";
    s.write_bool("LITH_EXPORT", "REGULAR_INTERVALS", false);
    s.write_float("LITH_EXPORT", "SAMPLE_INTERVAL", 5);
    s.write_integer("LITH_EXPORT", "DECIMALS", 2);
    s.write_string("LITH_EXPORT", "OUTPUT_FILE", file);
    s.write_bool("LITH_EXPORT", "EDIT_FILE", true);
    ASSERT_FALSE(lith_2_text(read_lith_export_options(), program_run_context()));
    // A's mid-depths 5 and 15 (elevations 45 and 35), then B's mid-depth
    // 10: 10 cos 30 east and 10 sin 30 down.
    EXPECT_EQ(read_bytes(file), "100.00\t200.00\t45.00\t4.00\r\n"
                                "100.00\t200.00\t35.00\t7.00\r\n"
                                "308.91\t100.00\t25.00\t7.00\r\n");
    EXPECT_EQ(opened, std::vector<std::string>{file});

    // Resampled every 10 down to the deepest interval end (both ends
    // of an interval count: A gives 0, 10 and 20).
    ASSERT_FALSE(lith_to_text(true, 0, 10, file, false));
    EXPECT_EQ(read_bytes(file), "100\t200\t50\t4\r\n100\t200\t40\t4\r\n100\t200\t30\t7\r\n"
                                "300\t100\t30\t7\r\n309\t100\t25\t7\r\n318\t100\t20\t7\r\n");
    EXPECT_EQ(opened.size(), 1u);

    // No lithology in an enabled hole: the message and an empty file.
    sql("DELETE FROM Lithology WHERE BhId <> 3;");
    ASSERT_FALSE(lith_to_text(false, 2, 0, file, false));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(read_bytes(file), "");
    ASSERT_FALSE(messages->texts().empty());
    EXPECT_NE(messages->texts().back().find("No points located for lith data ..."), std::string::npos);
}

TEST_F(PointExports, PointsHoldingAValueThatIsNoNumberAreLeftOutAndCounted)
{
    // SQLite keeps 9e999 as infinity: Clay's two points (A's second and
    // B's) have no number to write.
    sql("UPDATE LithType SET [G-Value] = 9e999 WHERE Name = 'Clay';");
    const std::string file = folder + "/lith.txt";
    test_env::status_capture status;
    ASSERT_FALSE(lith_to_text(false, 2, 0, file, false));
    EXPECT_EQ(read_bytes(file), "100.00\t200.00\t45.00\t4.00\r\n");
    const std::string said =
        file + ": left out 2 point(s) holding a value that is not a number, the first being point 2.";
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), said), status.lines.end());
}

TEST_F(PointExports, StratigraphyPointsAsText)
{
    ini_store& s = *settings_store;
    const std::string file = folder + "/till.txt";
    s.write_integer("STRAT2ASCII", "TARGET", 5);
    s.write_integer("STRAT2ASCII", "DECIMALS", 1);
    s.write_string("STRAT2ASCII", "REPORT_NAME", file);
    s.write_bool("STRAT2ASCII", "VIEW_IN_EDITOR", false);
    struct row {
        int data_type;
        const char* text;
    } cases[] = {
        {1, "100.0\t200.0\t5.0\r\n300.2\t100.0\t0.0\r\n"},
        {2, "100.0\t200.0\t45.0\r\n300.2\t100.0\t30.0\r\n"},
        {3, "100.0\t200.0\t37.5\r\n317.6\t100.0\t20.0\r\n"},
        {4, "100.0\t200.0\t7.5\r\n300.2\t100.0\t10.0\r\n"},
    };
    for (const row& c : cases) {
        s.write_integer("STRAT2ASCII", "DATA_TYPE", c.data_type);
        ASSERT_FALSE(strat_2_text(read_strat_export_options(), program_run_context()));
        EXPECT_EQ(read_bytes(file), c.text) << c.data_type;
        // The points go to the file, not to the gridding's array.
        EXPECT_TRUE(control_points.empty());
    }
    EXPECT_TRUE(opened.empty());
    // A unit without contacts: the message and an empty file.
    collecting_run_context context;
    ASSERT_FALSE(binary_to_ascii_object::strat_to_text(6, 2, true, file, 1, context));
    EXPECT_EQ(read_bytes(file), "");
    EXPECT_EQ(context.texts(report_severity::error), std::vector<std::string>{"No points located for Void stratigraphy."});
}

TEST_F(PointExports, XyzgFileRowStepAndSharedColumns)
{
    const std::string file = folder + "/points.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "X\tY\tZ\tG\r\n";
        for (int n = 1; n <= 9; ++n) out << n << "\t" << 10 * n << "\t" << 100 * n << "\t" << n % 3 << "\r\n";
    }
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    // Lines 1, 4, 7 and 10 of the file: the title and the points 3, 6, 9.
    ASSERT_TRUE(load_xyzg_from_file(file, 1, 2, 3, 4, 1, 3, points, r));
    ASSERT_EQ(points.size(), 3u);
    const double xs[] = {3, 6, 9};
    for (int n = 0; n < 3; ++n) EXPECT_DOUBLE_EQ(points[std::size_t(n)].x, xs[n]);
    EXPECT_DOUBLE_EQ(r.zmax, 900);
    EXPECT_DOUBLE_EQ(r.gmin, 0);
    // Every line: nine points.
    ASSERT_TRUE(load_xyzg_from_file(file, 1, 2, 3, 4, 1, 1, points, r));
    EXPECT_EQ(points.size(), 9u);
    // The same field named twice is read for the first coordinate only:
    // no point and the failure.
    EXPECT_FALSE(load_xyzg_from_file(file, 1, 1, 3, 4, 1, 1, points, r));
    EXPECT_EQ(points.size(), 0u);
    // One point is a failure too, but the point and ranges come back.
    EXPECT_FALSE(load_xyzg_from_file(file, 1, 2, 3, 4, 1, 9, points, r));
    EXPECT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(r.xmin, 9);
}

TEST_F(PointExports, XyzgGridRowStepSharesColumns)
{
    // Columns may repeat in a grid; rows 1, 4 and 7 are read.
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "G"}, {"", "120.5W", "1"}, {"", "2", "2"}, {"", "3", "3"}, {"", "4", "4"},
        {"", "5", "5"}, {"", "6", "6"},      {"", "7", "7"},
    };
    datasheet_cells sheet;
    sheet.row_count = int(rows.size());
    sheet.column_count = 3;
    sheet.cell = [&rows](int c, int r) { return rows[std::size_t(r)][std::size_t(c)]; };
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(load_xyzg_from_grid(sheet, 1, 1, 1, 2, 3, points, r));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].x, -120.5);
    EXPECT_DOUBLE_EQ(points[0].z, -120.5);
    EXPECT_DOUBLE_EQ(points[1].g, 4);
    EXPECT_DOUBLE_EQ(points[2].y, 7);
}

TEST_F(PointExports, IDataBetweenTwoSurfacesIntoTheSheet)
{
    // Intervals of track 1 in A (vertical at x 100, y 200, collar 50):
    // mid elevations 48, 43, 40, 30 and a null value at 25; in B one at
    // x 300.25 + 5 cos 30 (node column 3 of a 100 spacing), elevation 27.5.
    sql("INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0);"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
        "(2, 1, 0, 4, 1.5), (2, 1, 5, 9, 2.0), (2, 1, 8, 12, 2.5), (2, 1, 18, 22, 3.5), (2, 1, 24, 26, NULL), "
        "(1, 1, 0, 10, 9.25);");
    // The upper surface at 45 over x 0..200 (B lies outside its nodes);
    // the lower at 35 over x 0..400, low enough at B's node to keep it.
    grid_object upper, lower;
    upper.set_dimensions({0, 200, 100, 3, 0, 300, 100, 4});
    upper.initialize(45);
    ASSERT_FALSE(upper.save_to_file(folder + "/upper.grd"));
    lower.set_dimensions({0, 400, 100, 5, 0, 300, 100, 4});
    lower.initialize(35);
    lower.set_node(3, 1, 0);
    ASSERT_FALSE(lower.save_to_file(folder + "/lower.grd"));

    // The rows written into a one-row datasheet grid, which grows by the
    // datasheet's step: the rows up to the last one that holds a cell.
    collecting_run_context context;
    const auto extract = [&](datasheet_grid& grid) {
        return !extract_idata_object::extract_to_sheet({1, folder + "/upper.grd", folder + "/lower.grd", 1}, grid,
                                                       context);
    };
    const auto last_row = [](const datasheet_grid& grid) {
        int last = -1;
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 1; c < grid.ColCount(); ++c)
                if (!grid.Cell(c, r).empty()) last = r;
        return last;
    };

    // A surface that does not load: nothing written.
    datasheet_grid untouched(6, 1);
    const io_error missing =
        extract_idata_object::extract_to_sheet({1, folder + "/none.grd", folder + "/lower.grd", 1}, untouched, context);
    EXPECT_TRUE(missing.failed());
    EXPECT_NE(missing.text.find("none.grd"), std::string::npos) << missing.text;
    // The failure is the command's to show.
    EXPECT_TRUE(context.reports.empty());
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_EQ(last_row(untouched), -1);
    EXPECT_EQ(untouched.Tag, 0);

    datasheet_grid grid(6, 1);
    ASSERT_TRUE(extract(grid));
    // 48 lies above the upper surface, 30 below the lower, the null value
    // gives nothing and B is outside the upper grid. The cells are shown
    // numbers: the locale's separators.
    const auto t = [](double v) { return format_real(1, v); };
    const std::vector<std::vector<std::string>> want = {
        {"X", "Y", "Z", "G"}, {t(100), t(200), t(43), t(2)}, {t(100), t(200), t(40), t(2.5)}};
    EXPECT_EQ(last_row(grid), 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.Cell(c + 1, r), want[std::size_t(r)][std::size_t(c)]) << r << c;
    EXPECT_EQ(grid.RowCount(), 1001);
    EXPECT_EQ(grid.Tag, 1);

    // A null node of the lower grid keeps everything above it; a null
    // node of the upper grid removes everything below it.
    lower.set_node(1, 2, -1e27);
    ASSERT_FALSE(lower.save_to_file(folder + "/lower.grd"));
    datasheet_grid below(6, 1);
    ASSERT_TRUE(extract(below));
    EXPECT_EQ(last_row(below), 3);
    EXPECT_EQ(below.Cell(3, 3), t(30));
    upper.set_node(1, 2, -1e27);
    ASSERT_FALSE(upper.save_to_file(folder + "/upper.grd"));
    datasheet_grid titles_only(6, 1);
    ASSERT_TRUE(extract(titles_only));
    EXPECT_EQ(last_row(titles_only), 0);
    EXPECT_EQ(titles_only.Tag, 1);
}

} // namespace
