// The fixed-column imports: earthquake catalogues, SEG-P1 shotpoints and
// Drillnest exports, over small files laid out column by column.
#include <gtest/gtest.h>

#include "core/geometry.h"
#include "core/map_projections.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/catalogue_imports.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// A line with each text starting at its column (from 1).
std::string at_columns(const std::vector<std::pair<int, std::string>>& parts)
{
    // Parts may come in any order: the line grows with blanks as far as a part needs, and a later
    // part overwrites an earlier one where they overlap. {1, "ab"} and {4, "c"} give "ab c".
    std::string line;
    for (const auto& [column, text] : parts) {
        // Columns count from 1, so a column of 0 would wrap round to the largest size_t here.
        const size_t at = static_cast<size_t>(column - 1);
        // Padding up to the end of the part gives the replace below its whole range, so it leaves
        // the length alone. An empty text still pads the line up to its column.
        if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
        line.replace(at, text.size(), text);
    }
    return line;
}

// Row 0 is the heading row, so the sheet offers one data row less than its row count. The growth
// tests below count on this.
datasheet_grid empty_sheet(int rows = 100)
{
    datasheet_grid g(100, rows);
    for (int r = 1; r < rows; ++r) g.SetCell(0, r, int_to_text(r));
    return g;
}

// The NEIC and Drillnest tests pass their options through the settings store with set, while the
// SEG-P1 tests build them directly. What an import reports gathers in the context and is not
// cleared between two imports of one test.
struct CatalogueImports : sheet_fixture {
    collecting_run_context context;
    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        settings_store->write_string(section, key, value);
    }
};

// ---- NEIC ----

struct NeicImport : CatalogueImports {
    void SetUp() override
    {
        CatalogueImports::SetUp();
        // These starts have to agree with the columns that event writes to; a change in one place
        // needs the same change in the other.
        const std::pair<const char*, int> starts[] = {{"LAT", 1},  {"LON", 10}, {"DEPTH", 20}, {"MB", 25},
                                                      {"MS", 30}, {"MAG1", 35}, {"MAG2", 40}};
        // Latitude takes 8 columns and the others 5, so from column 20 on the fields touch: DEPTH
        // 20 to 24, MB 25 to 29, MS 30 to 34. A longer text would run into the next field.
        for (const auto& [name, start] : starts) {
            set("NEIC", std::string(name) + "_START", int_to_text(start));
            set("NEIC", std::string(name) + "_LENGTH", int_to_text(name == std::string("LAT") ? 8 : 5));
        }
        set("NEIC", "SYMBOL", "7");
        set("NEIC", "MAX_DEPTH", "-100");
        set("NEIC", "DEPTH_COLORING", "1");
        set("GENERAL", "UTM_DATUM", "23");  // WGS-84
        set("GENERAL", "UTM_AUTOZONE", "1");
        set("GENERAL", "UTM_ZONE", "3");
    }
    // One event: latitude, longitude, depth and the four magnitudes.
    static std::string event(const std::string& lat, const std::string& lon, const std::string& depth,
                             const std::string& mb, const std::string& ms, const std::string& m1, const std::string& m2)
    {
        // With an empty m2 the line ends at column 39, just before MAG2, so the import also meets
        // a field that lies past the end of its line.
        return at_columns({{1, lat}, {10, lon}, {20, depth}, {25, mb}, {30, ms}, {35, m1}, {40, m2}});
    }
    // Writes the lines and points INPUT_FILE at the new file, so it has to run before import,
    // which reads the store afresh at each call.
    std::string catalogue(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        const std::string path = folder + "/events.txt";
        test_env::write_file(path, text);
        set("NEIC", "INPUT_FILE", path);
        return path;
    }
    // The import with the options of the store, as the command reads them.
    io_error import(datasheet_grid& grid) { return import_neic_catalogue(read_neic_options(), grid, context); }
};

TEST_F(NeicImport, EventsGiveDepthMagnitudeColourAndSize)
{
    // The largest magnitude comes from another field in each event: MB in the first, MAG2 in the
    // second and MAG1 in the third.
    catalogue({event("30.0", "-97.0", "33", "4.5", "", "2", ""),
               "",
               event("31.5", "-80.0", "0", "", "", "2.1", "6.25"),
               event("-10.25", "-96.5", "100", "", "", "7.5", "")});
    datasheet_grid grid = empty_sheet();
    message_scope scope;
    ASSERT_FALSE(import(grid));
    // The text after << is evaluated only when the check fails, so texts()[0] is not read from an
    // empty list.
    EXPECT_TRUE(scope.texts().empty()) << scope.texts()[0];
    EXPECT_TRUE(context.texts(report_severity::warning).empty());
    // Row 1: depth 33 km, the largest magnitude the body-wave one.
    EXPECT_EQ(grid.Cell(1, 1), "-97.0");
    EXPECT_EQ(grid.Cell(2, 1), "30.0");
    EXPECT_EQ(grid.Cell(5, 1), "-33.0");
    EXPECT_EQ(grid.Cell(6, 1), "4.5");
    // Column 5 holds the depth in kilometres and column 9 the same depth in metres, both negative
    // downward.
    EXPECT_EQ(grid.Cell(9, 1), "-33,000");
    // The expected size follows MAG1 and not the largest magnitude in column 6: MAG1 is 2, which
    // gives 3000, where 4.5 would give 12000.
    EXPECT_EQ(grid.Cell(10, 1), "3,000");
    // Row 2 (the empty line uses no row): blank magnitudes count as 0.
    EXPECT_EQ(grid.Cell(6, 2), "6.25");
    // MAG1 is 2.1 here, just past the class that ends at 2, so the size is 5000 although column 6
    // shows 6.25.
    EXPECT_EQ(grid.Cell(10, 2), "5,000");
    EXPECT_EQ(grid.Cell(10, 3), "30,000");
    // Depth 0 takes the spectrum's last colour, MAX_DEPTH (its magnitude)
    // the first.
    const int32_t last = spectrum_colour(1, 0, 1), first = spectrum_colour(0, 0, 1);
    EXPECT_EQ(grid.Cell(3, 2), int_to_text(last));
    EXPECT_EQ(grid.Cell(3, 3), int_to_text(first));
    EXPECT_EQ(grid.Cell(4, 2), "7/" + int_to_text(last));
    // 30N 97W in zone 14 on WGS-84, as PROJ's cs2cs gives it:
    // 692915.11 3320469.29.
    EXPECT_NEAR(str_to_real_def(grid.Cell(7, 1), 0), 692915, 1.01);
    // The cells hold whole metres, so the tolerance of 1.01 leaves room for one unit of rounding
    // on top of the whole number compared with.
    EXPECT_NEAR(str_to_real_def(grid.Cell(8, 1), 0), 3320469, 1.01);
    // The zone of the first event (-97: zone 14) holds for every event.
    double e = 0, n = 0;
    // latlon_to_utm also hands back the band, zone and meridian; the checks below use the easting
    // and northing alone.
    std::string band;
    int zone = 0, meridian = 0;
    // Longitude -80 by itself lies in zone 17. Forcing zone 14, whose central meridian is -99,
    // puts the event 19 degrees east of it, which explains the large easting checked below.
    ASSERT_TRUE(latlon_to_utm(23, false, 14, -80.0, 31.5, true, e, n, band, zone, meridian));
    EXPECT_EQ(grid.Cell(7, 2), format_real(0, e));
    EXPECT_EQ(grid.Cell(8, 2), format_real(0, n));
    EXPECT_GT(e, 1500000.0);  // far east of zone 14's central meridian
    // Three events fill rows 1 to 3, so row 4 has to stay empty.
    EXPECT_EQ(grid.Cell(1, 4), "");
}

TEST_F(NeicImport, SizeClasses)
{
    // Upper limits belong to their class: 1 still gives 2000 and 1.01 gives 3000, 2 still gives
    // 3000 and 2.1 gives 5000.
    const std::pair<double, int> cases[] = {{0, 2000},    {1, 2000},     {1.01, 3000},  {2, 3000},    {2.1, 5000},
                                            {3.5, 8000},  {4.5, 12000},  {5.5, 17000},  {7, 23000},   {7.5, 30000}};
    for (const auto& [m, size] : cases) EXPECT_EQ(neic_symbol_size(m), size) << m;
}

TEST_F(NeicImport, GrowthTextFieldsAndMissingFile)
{
    std::vector<std::string> lines;
    for (int k = 0; k < 11; ++k) lines.push_back(event("30", "-97", "10", "", "", "1", ""));
    lines[4] = event("30", "-97", "10", "abc", "", "1", "");
    // Number readers such as strtod accept "nan", so it is tried apart from ordinary text. A NaN
    // let through would upset the search for the largest magnitude, since every ordered comparison
    // with it is false.
    lines[6] = event("30", "-97", "10", "nan", "", "1", "");
    catalogue(lines);
    // Eleven sheet rows hold ten events. The eleventh makes the grid grow by 10, to 21 rows.
    datasheet_grid grid = empty_sheet(11);
    message_scope scope;
    ASSERT_FALSE(import(grid));
    EXPECT_TRUE(scope.texts().empty()) << "the engine shows nothing itself";
    EXPECT_EQ(grid.RowCount(), 21);
    EXPECT_EQ(grid.Cell(1, 11), "-97.0");
    EXPECT_EQ(grid.Cell(0, 11), "");  // the added rows are not numbered
    const std::vector<std::string> warnings = context.texts(report_severity::warning);
    // Both unreadable fields are told in one warning, not in one each.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("events.txt\", line 5: the MB field \"abc\" is not a number"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("line 7: the MB field \"nan\""), std::string::npos) << warnings[0];
    EXPECT_EQ(grid.Cell(6, 7), "1.0");  // the largest magnitude is MAG1 then

    set("NEIC", "INPUT_FILE", folder + "/none.txt");
    const io_error missing = import(grid);
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_EQ(missing.text, "Error: Unable to find \"" + folder + "/none.txt\" file.");
    EXPECT_TRUE(scope.texts().empty());
}

// ---- SEG-P1 ----

TEST(SegP1Angles, AngleTexts)
{
    // digits is the number of degree digits, 2 for latitude and 3 for longitude. A field without a
    // point gets one after them and its digits stay as they are: 3015305N becomes 30.15305, with
    // no conversion to decimal degrees. S and W, in either case, put a minus in front.
    const struct {
        const char* field;
        int digits;
        const char* text;
    } cases[] = {
        {"30.25N   ", 2, "30.25"},     {"3015305N ", 2, "30.15305"}, {"0971234W  ", 3, "-097.1234"},
        {" 3015305N", 2, ""},          {"3015305s", 2, "-30.15305"}, {"0971234e", 3, "097.1234"},
        {"-12.5W", 3, "--12.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(segp1_angle_text(c.field, c.digits), c.text) << c.field;
}

struct SegP1Import : CatalogueImports {
    // The x text fills columns 46 to 53 and y starts at 54, so the two touch and each must be 8
    // characters wide, which format_long sees to.
    static std::string shot(const std::string& line, int point, double x, double y)
    {
        return at_columns({{1, "S"},
                           {2, line},
                           {18, int_to_text(point)},
                           {27, "3015305N"},
                           {36, "0971234W"},
                           {46, format_long(x)},
                           {54, format_long(y)}});
    }
    static std::string format_long(double v)
    {
        char text[32];
        // The width of 8 pads on the left: 1010 becomes two blanks and "1010.0". From 1000000 on
        // the text takes 9 characters, and y would overwrite the last one of x.
        std::snprintf(text, sizeof text, "%8.1f", v);
        return text;
    }
    // The options with the test's four symbols.
    static segp1_options options(const std::string& file, double minimum_distance)
    {
        // The four symbol and colour pairs all differ, so the text in column 3 tells which of them
        // the import chose.
        segp1_options o;
        o.input_file = file;
        o.minimum_distance = minimum_distance;
        o.starting_symbol = {1, 10};
        o.labeled_symbol = {2, 20};
        o.unlabeled_symbol = {3, 30};
        o.end_symbol = {4, 40};
        return o;
    }
};

TEST_F(SegP1Import, TwoLinesOfFivePointsFromTheSelectedRow)
{
    // Twenty lines come before the first shot. None has an S in column 1, and none may use a row.
    std::string text = "H header line 1\r\n";
    for (int k = 2; k <= 20; ++k) text += "header line " + int_to_text(k) + " S would be a shot\r\n";
    for (const char* line : {"L1", "L2"})
        for (int p = 1; p <= 5; ++p) text += shot(line, 100 + p, 1000.0 + 10 * p, 500.0) + "\r\n";
    const std::string path = folder + "/shots.sp1";
    test_env::write_file(path, text);
    datasheet_grid grid = empty_sheet();
    grid.SetCell(1, 1, "above");
    // The import starts writing at the selected row, so row 1 keeps its "above".
    grid.Row = 2;
    message_scope scope;
    ASSERT_FALSE(import_segp1_shotpoints(options(path, 15), grid, context));
    EXPECT_TRUE(scope.texts().empty());
    // Nothing to tell but the status line.
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Reading data from " + path + " ..."});
    // This counts reports of every severity, so a stray warning or error would show here too.
    EXPECT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(grid.Cell(1, 1), "above");
    // With a minimum distance of 15 and points 10 apart, 102 lies 10 from 101 and gets no label,
    // 103 lies 20 from it and gets one, and 104 lies 10 from 103. The first and last points of a
    // line have their own symbols and carry the line name, and L2 starts afresh.
    const char* expected[][3] = {
        {"L1", "1/10", "L1-101"}, {"L1", "3/30", ""}, {"L1", "2/20", "103"}, {"L1", "3/30", ""}, {"L1", "4/40", "L1-105"},
        {"L2", "1/10", "L2-101"}, {"L2", "3/30", ""}, {"L2", "2/20", "103"}, {"L2", "3/30", ""}, {"L2", "4/40", "L2-105"},
    };
    for (int k = 0; k < 10; ++k) {
        const int row = k + 2;
        EXPECT_EQ(grid.Cell(1, row), expected[k][0]) << row;
        EXPECT_EQ(grid.Cell(3, row), expected[k][1]) << row;
        EXPECT_EQ(grid.Cell(4, row), expected[k][2]) << row;
    }
    EXPECT_EQ(grid.Cell(2, 2), "101");
    EXPECT_EQ(grid.Cell(5, 2), "-097.1234");
    EXPECT_EQ(grid.Cell(6, 2), "30.15305");
    EXPECT_EQ(grid.Cell(7, 2), "1010.0");
    EXPECT_EQ(grid.Cell(8, 2), "500.0");
    EXPECT_EQ(grid.Cell(1, 12), "");
}

TEST_F(SegP1Import, MissingFileAndGrowth)
{
    // Three sheet rows hold two shots, so the file of four below forces the sheet to grow.
    datasheet_grid grid = empty_sheet(3);
    {
        message_scope scope;
        const io_error missing = import_segp1_shotpoints(options(folder + "/none.sp1", 1), grid, context);
        EXPECT_EQ(missing.code, io_error_code::not_found);
        EXPECT_EQ(missing.text, "Error: Unable to find " + folder + "/none.sp1 file.");
        EXPECT_TRUE(scope.texts().empty());
        EXPECT_EQ(grid.Cell(1, 1), "") << "nothing written";
    }
    std::string text;
    // These lines end in a bare LF, unlike the CR LF of the test above. All points share one
    // position, so the distance alone gives no label.
    for (int p = 1; p <= 4; ++p) text += shot("L", p, 0, 0) + "\n";
    test_env::write_file(folder + "/four.sp1", text);
    ASSERT_FALSE(import_segp1_shotpoints(options(folder + "/four.sp1", 1), grid, context));
    EXPECT_EQ(grid.RowCount(), 1003);  // grown by 1000 and renumbered
    // The renumbering groups thousands, and row 1002 is the last of the 1003 rows counted from 0.
    EXPECT_EQ(grid.Cell(0, 1002), "1,002");
    EXPECT_EQ(grid.Cell(4, 4), "L-4");
    // Tag goes to 1 when an import has written to the sheet; the failed Drillnest imports below
    // leave it at 0.
    EXPECT_EQ(grid.Tag, 1);
}

// ---- Drillnest ----

struct DrillnestImport : CatalogueImports {
    // Each line of key_fields must end in CR LF, because "END-KEY:" is put straight after it.
    std::string export_file(const std::string& key_fields, const std::vector<std::string>& data)
    {
        std::string text = "Drillnest export of the project\r\nKEY:\r\nColumn layout\r\n";
        // A key line gives first column, last column and name. These three fields come first in
        // every file: columns 1 to 10, 11 to 20 and 21 to 22 of a data line.
        text += " 1 10 Easting of the collar\r\n11 20\r\nthis line is passed over\r\n21 22 Symbol\r\n";
        text += "------\r\n------\r\n" + key_fields + "END-KEY:\r\n";
        for (const auto& l : data) text += l + "\r\n";
        const std::string path = folder + "/dnest.txt";
        test_env::write_file(path, text);
        set("DRILLNEST_IMPORT", "FILE_NAME", path);
        return path;
    }
    io_error import(datasheet_grid& grid) { return import_drillnest_export(read_drillnest_options(), grid, context); }
};

TEST_F(DrillnestImport, FieldsSlicesCommentsAndSelectedRow)
{
    // "46 50" has no name of its own, so the line after it supplies one. That name is cut to 20
    // characters in the heading, which leaves its blank at the end.
    export_file("30 45 Formation top\r\n46 50\r\nA really long field name\r\n",
                {at_columns({{1, "1 234.5"}, {11, "678"}, {21, "14"}, {30, "New York"}, {46, "x y"}}),
                 ": a comment",
                 "",
                 at_columns({{1, "9"}, {11, "8"}, {21, "3"}})});
    datasheet_grid grid = empty_sheet();
    grid.Row = 5;
    message_scope scope;
    ASSERT_FALSE(import(grid));
    EXPECT_TRUE(scope.texts().empty());
    // Nothing to tell but the status line and the progress.
    EXPECT_TRUE(context.texts(report_severity::warning).empty());
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(context.texts(report_severity::information).empty());
    ASSERT_EQ(context.texts(report_severity::status).size(), 1u);
    EXPECT_EQ(context.steps.back(), 1.0);
    EXPECT_EQ(grid.Cell(1, 0) + "|" + grid.Cell(2, 0) + "|" + grid.Cell(3, 0) + "|" + grid.Cell(4, 0) + "|" +
                  grid.Cell(5, 0),
              "Easting|Northing|Symbol|Formation top|A really long field ");
    // Blanks inside a slice are dropped, in numbers and, as column 4 shows, in names too.
    EXPECT_EQ(grid.Cell(1, 5), "1234.5");
    EXPECT_EQ(grid.Cell(2, 5), "678");
    EXPECT_EQ(grid.Cell(3, 5), "14");
    EXPECT_EQ(grid.Cell(4, 5), "NewYork");
    EXPECT_EQ(grid.Cell(5, 5), "xy");
    // The comment and the empty line use no row; a short line's far
    // slices are empty.
    EXPECT_EQ(grid.Cell(1, 6), "9");
    EXPECT_EQ(grid.Cell(4, 6), "");
    EXPECT_EQ(grid.Cell(1, 7), "");
    EXPECT_EQ(grid.Cell(1, 4), "");
    EXPECT_EQ(datasheet_column_letter(3), 'S');
    EXPECT_EQ(datasheet_column_letter(4), 'T');
    EXPECT_EQ(grid.ColWidth(4), 60);
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(DrillnestImport, SlicesAndBrokenKeyBlocks)
{
    // Both ends of a slice count from 1 and are included. A start past the end of the text gives
    // an empty slice, and an end past it is cut back.
    EXPECT_EQ(drillnest_slice("abc", 4, 6), "");
    EXPECT_EQ(drillnest_slice("abcdef", 2, 20), "bcdef");
    EXPECT_EQ(drillnest_slice(" a b ", 1, 5), "ab");

    datasheet_grid grid = empty_sheet();
    grid.SetCell(1, 1, "kept");
    const std::string path = folder + "/nokey.txt";
    test_env::write_file(path, "no key block here\r\n1 2 3\r\n");
    set("DRILLNEST_IMPORT", "FILE_NAME", path);
    message_scope quiet;
    EXPECT_EQ(import(grid).text,
              "The file " + path + " has no key block (no line holding \"KEY:\"); nothing was imported.");
    test_env::write_file(path, "KEY:\r\n-\r\n1 2\r\n");
    const io_error truncated = import(grid);
    EXPECT_EQ(truncated.code, io_error_code::bad_format);
    EXPECT_NE(truncated.text.find("ends before its \"END-KEY:\" line"), std::string::npos) << truncated.text;
    EXPECT_TRUE(quiet.texts().empty()) << "the engine shows nothing itself";
    // Both broken files fail before anything is written: the old cell, the empty heading and Tag
    // are as they were.
    EXPECT_EQ(grid.Cell(1, 1), "kept");
    EXPECT_EQ(grid.Cell(1, 0), "");
    EXPECT_EQ(grid.Tag, 0);

    // More than 100 fields: the first 100 are imported, with a message.
    std::string fields;
    // With the three fixed fields this makes 106. F1 goes to column 4, so column 99 holds F96.
    for (int k = 1; k <= 103; ++k) fields += "1 1 F" + int_to_text(k) + "\r\n";
    export_file(fields, {"ABCDEF"});
    ASSERT_FALSE(import(grid));
    const std::vector<std::string> warnings = context.texts(report_severity::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("more than 100 fields"), std::string::npos);
    EXPECT_EQ(grid.Cell(99, 0), "F96");
    EXPECT_EQ(grid.Cell(99, 1), "A");
}

} // namespace
