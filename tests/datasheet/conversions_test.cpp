// The datasheet conversions over small sheets: each command's cells
// against hand-worked values, rows that do not read kept as they were,
// the decimal years in two locales, the UTM zone rule, the beta lines of
// planes worked out by apparent dips, and the rotation of planes about a
// vertical axis. Outside programs (cs2cs, scipy, numpy) check the same
// commands end to end in tests/e2e/conversions_test.py.
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/map_projections.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/computation_options.h"
#include "datasheet/conversions.h"
#include "core/datasheet_grid.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

using cells_t = std::vector<std::string>;

// A conversion as its command runs it: the options of its mode read
// from the store first, the reports through the program's context.
io_error convert(int mode, datasheet_grid& grid)
{
    // The options are read again on each call, so a test must write its settings before calling
    // this. A key that a test does not rewrite keeps the value from its previous step.
    return run_datasheet_conversion(mode, read_conversion_options(mode), grid, program_run_context());
}
using keys_t = std::vector<std::pair<std::string, std::string>>;

// Gives each test a grid of 12 columns and 5 data rows below the heading row, a record of the
// messages shown, and known separators. Tests may change the separators and the default QLocale
// freely, since TearDown puts both back.
struct Conversions : sheet_fixture {
    message_scope messages;
    datasheet_grid grid{12, 6};
    QLocale saved_locale;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // A default-constructed QLocale is a copy of the current default, so this must be taken
        // before a test calls setDefault.
        saved_locale = QLocale();
        set_locale_separators({".", ","});
    }
    void TearDown() override
    {
        set_locale_separators({".", ","});
        QLocale::setDefault(saved_locale);
        sheet_fixture::TearDown();
    }
    void column(int c, const cells_t& cells)
    {
        // The grid grows when needed but is not shrunk, and cells below the given ones keep their
        // contents. The extra row is the heading row 0.
        if (grid.RowCount() < static_cast<int>(cells.size()) + 1) grid.SetRowCount(static_cast<int>(cells.size()) + 1);
        for (size_t r = 0; r < cells.size(); ++r) grid.SetCell(c, static_cast<int>(r) + 1, cells[r]);
    }
    cells_t cells(int c, int rows) const
    {
        cells_t out;
        for (int r = 1; r <= rows; ++r) out.push_back(grid.Cell(c, r));
        return out;
    }
    // Writes just the keys it is given. Tests rely on this to change one or two keys of a section
    // and reuse the rest.
    void set(const std::string& section, const keys_t& keys)
    {
        // Booleans are kept as 1 and 0.
        for (const auto& [k, v] : keys)
            settings_store->write_string(section, k, v == "T" ? "1" : v == "F" ? "0" : v);
    }
    // A cell that does not read gives undefined_value, so an empty result cannot pass for a
    // coordinate of 0.
    double value(int c, int r) const { return str_to_real_def(grid.Cell(c, r), undefined_value); }
};

TEST_F(Conversions, BearingsAndDegreesConvertRowByRowAndKeepRowsThatDoNotRead)
{
    struct step {
        const char* name;
        int mode;
        const char* section;
        keys_t keys;
        // Each pair is a column number and its cells from row 1 down. Output columns are prefilled
        // with keep where the row is expected to be skipped.
        std::vector<std::pair<int, cells_t>> input;
        std::vector<std::pair<int, cells_t>> want;
    };
    // Quadrants count from the nearer of north and south: 225 is 45 past south, S45W, and 300 is
    // 60 short of north, N60W. A dip direction is the strike plus 90, so 300 gives 390, less 360,
    // which is 30. In degrees, 45.2575 leaves 15.45 minutes and then 27 seconds, and 10.9999999999
    // carries up to 11 0 0 instead of showing 60 seconds. Going back, a minus on one part makes
    // the whole angle negative: 0, 30, -36 is -(0.5 + 0.01) = -0.51.
    const step steps[] = {
        {"azimuth to quadrant", 2, "AZIMUTH_TO_QUADRANT",
         {{"AZIMUTH_COLUMN", "1"}, {"QUADRANT_COLUMN", "2"}, {"DECIMALS", "0"}},
         {{1, {"225", "30", "abc", "", "300", "135"}}, {2, {"", "", "keep", "keep", "", ""}}},
         {{2, {"S45W", "N30E", "keep", "keep", "N60W", "S45E"}}}},
        {"quadrant to azimuth", 13, "QUADRANT_TO_AZIMUTH",
         {{"QUADRANT_COLUMN", "1"}, {"AZIMUTH_COLUMN", "2"}, {"DECIMALS", "1"}},
         {{1, {"S45W", "n30e", "  ", "123.5", "abc", "S45E"}}, {2, {"", "", "keep", "", "keep", ""}}},
         {{2, {"225.0", "30.0", "keep", "123.5", "keep", "135.0"}}}},
        {"strike to dip direction", 18, "STRIKE_TO_DIP_DIRECTION",
         {{"STRIKE_COLUMN", "1"}, {"DIP_DIRECTION_COLUMN", "2"}},
         {{1, {"300", "N10E", "x", "270", "0", "359.5"}}, {2, {"", "", "keep", "", "", ""}}},
         // A whole turn is 0 in the azimuths' normal form.
         {{2, {"30.0", "100.0", "keep", "0.0", "90.0", "89.5"}}}},
        {"decimal to dms", 6, "DECIMAL_TO_DMS",
         {{"INPUT_COLUMN", "1"}, {"DEG_COLUMN", "2"}, {"MIN_COLUMN", "3"}, {"SEC_COLUMN", "4"}, {"DECIMALS", "2"}},
         // Between -1 and 0 the sign stands on the minutes.
         {{1, {"-12.5", "45.2575", "x", "10.9999999999", "-0.25", "120W"}}},
         {{2, {"-12", "45", "", "11", "0", "-120"}}, {3, {"30", "15", "", "0", "-15", "0"}},
          {4, {"0.0", "27.0", "", "0.0", "0.0", "0.0"}}}},
        {"dms to decimal", 7, "DMS_TO_DECIMAL",
         {{"DEG_COLUMN", "1"}, {"MIN_COLUMN", "2"}, {"SEC_COLUMN", "3"}, {"OUTPUT_COLUMN", "4"}, {"DECIMALS", "4"}},
         {{1, {"-12", "45", "10", "", "0", "1"}}, {2, {"30", "15", "30", "5", "30", "1"}},
          {3, {"0", "27", "", "0", "-36", "1"}}, {4, {"", "", "keep", "keep", "", ""}}},
         {{4, {"-12.5", "45.2575", "keep", "keep", "-0.51", "1.0169"}}}},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        // A fresh grid for each step keeps one conversion's output from standing in for the next
        // one's.
        grid = datasheet_grid(12, 7);
        for (const auto& [c, v] : s.input) column(c, v);
        set(s.section, s.keys);
        convert(s.mode, grid);
        for (const auto& [c, v] : s.want) EXPECT_EQ(cells(c, 6), v) << "column " << c;
        EXPECT_EQ(grid.Tag, 1);
        // Rows that do not read are passed over without a message in these conversions.
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].second;
    }
}

TEST_F(Conversions, OutputColumnsBeyondALoadedSheetWidenItOrAreNamed)
{
    // A sheet loaded two columns wide: the degrees, minutes and seconds go
    // to columns 5 to 7, which the sheet grows to take.
    grid = datasheet_grid(2, 3);
    grid.SetCell(1, 1, "-12.5");
    grid.SetCell(1, 2, "45.2575");
    set("DECIMAL_TO_DMS", {{"INPUT_COLUMN", "1"}, {"DEG_COLUMN", "5"}, {"MIN_COLUMN", "6"}, {"SEC_COLUMN", "7"},
                           {"DECIMALS", "1"}});
    EXPECT_FALSE(convert(6, grid).failed());
    EXPECT_TRUE(messages.messages.empty());
    // Columns count from 0, so writing column 7 needs at least 8 of them.
    ASSERT_GE(grid.ColCount(), 8);
    EXPECT_EQ(cells(5, 2), (cells_t{"-12", "45"}));
    EXPECT_EQ(cells(7, 2), (cells_t{"0.0", "27.0"}));
    EXPECT_EQ(grid.Cell(1, 1), "-12.5");
    EXPECT_EQ(grid.Tag, 1);

    // A column past the datasheet's last is named, and the others written.
    grid = datasheet_grid(2, 3);
    // The settings that follow change the three output columns alone; the input column 1 and the
    // single decimal carry over from the first half.
    grid.SetCell(1, 1, "10.5");
    set("DECIMAL_TO_DMS", {{"DEG_COLUMN", "3"}, {"MIN_COLUMN", "300"}, {"SEC_COLUMN", "4"}});
    // The conversion fails, its reason told once.
    EXPECT_TRUE(convert(6, grid).failed());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("Column 300"), std::string::npos) << messages.messages[0].second;
    // The degrees are written although the minutes have nowhere to go, so a failed run can still
    // have changed the sheet.
    EXPECT_EQ(grid.Cell(3, 1), "10");
    // The sheet is not widened towards a column it cannot have.
    EXPECT_LT(grid.ColCount(), 300);
}

TEST_F(Conversions, PlanarCoordinatesMoveTheirPoints)
{
    struct step {
        const char* name;
        int mode;
        const char* section;
        keys_t keys;
        cells_t want_x, want_y;
    };
    // The polar step starts from (100, 200), so bearing 0 with distance 10 gives (100, 210) and
    // bearing 270 gives (90, 200). The step after it sets just the origin keys and reuses the
    // other columns and decimals, so these two must stay in this order. There row 1 starts from
    // (1, 2) and ends at (1, 12), while row 2 is kept because its origin does not read.
    const step steps[] = {
        {"polar to xy", 12, "POLAR_TO_XY",
         {{"BEARING_COLUMN", "1"}, {"DISTANCE_COLUMN", "2"}, {"EASTING_COLUMN", "5"}, {"NORTHING_COLUMN", "6"},
          {"COLUMN_BASED_ORIGIN", "F"}, {"X_ORIGIN", "100"}, {"Y_ORIGIN", "200"}, {"DECIMALS", "3"}},
         {"100.0", "110.0", "keep", "90.0"}, {"210.0", "200.0", "keep", "200.0"}},
        {"polar to xy from the row's origin", 12, "POLAR_TO_XY",
         {{"ORIGIN_X_COLUMN", "3"}, {"ORIGIN_Y_COLUMN", "4"}, {"COLUMN_BASED_ORIGIN", "T"}},
         {"1.0", "keep", "keep", "-10.0"}, {"12.0", "keep", "keep", "0.0"}},
        {"xy to polar", 21, "XY_2_POLAR",
         {{"X_COLUMN", "1"}, {"Y_COLUMN", "2"}, {"BEARING_COLUMN", "5"}, {"DISTANCE_COLUMN", "6"}, {"X_ORIGIN", "0"},
          {"Y_ORIGIN", "0"}, {"DECIMALS", "3"}},
         {"0.0", "90.0", "keep", "270.0"}, {"10.0", "10.0", "keep", "10.0"}},
        {"shift", 23, "SHIFT_XY",
         {{"X_INPUT", "1"}, {"Y_INPUT", "2"}, {"X_OUTPUT", "5"}, {"Y_OUTPUT", "6"}, {"X_OFFSET", "1.5"},
          {"Y_OFFSET", "-2"}, {"DECIMALS", "2"}},
         {"1.5", "11.5", "keep", "-8.5"}, {"8.0", "-2.0", "keep", "-2.0"}},
        {"rescale", 14, "RESCALE_XY",
         {{"X_INPUT", "1"}, {"Y_INPUT", "2"}, {"X_OUTPUT", "5"}, {"Y_OUTPUT", "6"}, {"X_SCALER", "2"},
          {"Y_SCALER", "0.5"}, {"DECIMALS", "2"}},
         {"0.0", "20.0", "keep", "-20.0"}, {"5.0", "0.0", "keep", "0.0"}},
        // A clockwise turn: (10, 0) about the origin by 90 is (0, -10).
        {"rotate", 16, "ROTATE_XY",
         {{"X_INPUT", "1"}, {"Y_INPUT", "2"}, {"X_OUTPUT", "5"}, {"Y_OUTPUT", "6"}, {"X_ORIGIN", "0"},
          {"Y_ORIGIN", "0"}, {"ANGLE", "90"}, {"DECIMALS", "6"}},
         {"10.0", "0.0", "keep", "0.0"}, {"0.0", "-10.0", "keep", "10.0"}},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        grid = datasheet_grid(12, 5);
        // Rows: (0, 10), (10, 0), unreadable, (-10, 0); as polar input
        // bearing 0 distance 10, bearing 90 distance 10, ..., bearing 270.
        const bool polar = s.mode == 12;
        column(1, polar ? cells_t{"0", "90", "x", "270"} : cells_t{"0", "10", "x", "-10"});
        column(2, polar ? cells_t{"10", "10", "10", "10"} : cells_t{"10", "0", "1", "0"});
        // The origin columns matter to the second step alone. The x in row 2 also shows that a
        // fixed origin ignores them, since the first step still converts that row.
        column(3, {"1", "x", "0", "0"});
        column(4, {"2", "0", "0", "0"});
        // Prefilled so that a skipped row must show keep in both outputs; a half-written point
        // would be caught.
        column(5, cells_t(4, "keep"));
        column(6, cells_t(4, "keep"));
        set(s.section, s.keys);
        convert(s.mode, grid);
        EXPECT_EQ(cells(5, 4), s.want_x);
        EXPECT_EQ(cells(6, 4), s.want_y);
    }
}

TEST_F(Conversions, AnXyzPathGetsRunningDistancesAndKeepsDataInTheSideColumns)
{
    // The path is (0, 0, 0), (3, 4, 0), an unreadable row, then (3, 4, -12) twice.
    grid = datasheet_grid(12, 6);
    column(1, {"0", "3", "x", "3", "3"});
    column(2, {"0", "4", "0", "4", "4"});
    column(3, {"0", "0", "0", "-12", "-12"});
    column(10, {"", "", "", "data", ""});
    set("XYZ_TO_POLAR", {{"X_COLUMN", "1"}, {"Y_COLUMN", "2"}, {"Z_COLUMN", "3"}, {"DISTANCE_COLUMN", "4"},
                         {"BEARING_COLUMN", "5"}, {"INCLINATION_COLUMN", "6"}, {"DISTANCE_DECIMALS", "1"},
                         {"BEARING_DECIMALS", "2"}, {"INCLINATION_DECIMALS", "0"}});
    convert(22, grid);
    // Distances add up along the path: 5, then 12 straight down, then nothing. The unreadable row
    // is left blank and the path goes on from the last point that read, so row 4 shows 17.
    EXPECT_EQ(cells(4, 5), (cells_t{"0.0", "5.0", "", "17.0", "17.0"}));
    // East 3 and north 4 give atan(3/4) = 36.87. A vertical step or no step has no direction of
    // its own and shows 0.
    EXPECT_EQ(cells(5, 5), (cells_t{"0.0", "36.87", "", "0.0", "0.0"}));
    // A descent is negative, so the drop of 12 is -90. The first point has no step behind it and
    // also shows -90, whereas the repeated last point shows 0.
    EXPECT_EQ(cells(6, 5), (cells_t{"-90", "0", "", "-90", "0"}));
    // Columns 9 and 10 receive the running distance minus 3 and plus 3, so 5 becomes 2 and 8.
    EXPECT_EQ(cells(9, 5), (cells_t{"-3.0", "2.0", "", "14.0", "14.0"}));
    // The filled cell in row 4 is kept where 20.0 would have gone, and the warning checked below
    // names its column. The rows around it are still written.
    EXPECT_EQ(cells(10, 5), (cells_t{"3.0", "8.0", "", "data", "20.0"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
    EXPECT_NE(messages.messages[0].second.find("Column 10"), std::string::npos) << messages.messages[0].second;

    // Distances asked for in column 9 stay there.
    messages.messages.clear();
    set("XYZ_TO_POLAR", {{"DISTANCE_COLUMN", "9"}});
    // Column 10 is emptied first, because the word data would still hold its cell in row 4 and
    // bring back the earlier warning.
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(10, r, "");
    convert(22, grid);
    // Column 9 now holds the distances themselves rather than the distances minus 3, and the one
    // message names that column.
    EXPECT_EQ(cells(9, 5), (cells_t{"0.0", "5.0", "", "17.0", "17.0"}));
    EXPECT_EQ(cells(10, 5), (cells_t{"3.0", "8.0", "", "20.0", "20.0"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("Column 9"), std::string::npos) << messages.messages[0].second;
}

TEST_F(Conversions, AnEmptySheetWritesNothingAndEndsTheStatus)
{
    test_env::status_capture status;
    // One row means headings and no data.
    datasheet_grid empty(12, 1);
    for (int mode : {2, 4, 6, 7, 10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23}) {
        convert(mode, empty);
        // Tag stays 0 when nothing is written; the conversions that write cells leave it at 1.
        EXPECT_EQ(empty.Tag, 0) << mode;
    }
    EXPECT_FALSE(status.lines.empty());
}

TEST_F(Conversions, DecimalYearsOfMonthNamesAndDates)
{
    struct row {
        const char* locale;
        const char* text;
        // Format 1 is a month name with a year and format 2 a full date; the last row shows that 3
        // is refused.
        int format;
        bool previous;
        bool ok;
        double want;
    };
    // The value is the year plus (month - 1)/12 plus day/365, with a month name counted as its
    // 15th day. For 12/31 that is 11/12 + 31/365 = 1.0016, which would fall in the next year, so
    // .999 is used. The locale decides the order of day and month, even with slashes: 1/3/2000 is
    // 1 March in de_DE. With the previous-century flag set, 98 becomes 1998 and 2060 becomes 1960,
    // while 2040 stays.
    const row rows[] = {
        // 1998 + 5/12 + 15/365
        {"en_US", "JUN/1998", 1, false, true, 1998.457762557},
        {"de_DE", "Jun-1998", 1, false, true, 1998.457762557},
        {"en_US", "jan\\2001", 1, false, true, 2001.041095890},
        // The last month named wins: "MAYJUN" is June.
        {"en_US", "MAYJUN/1998", 1, false, true, 1998.457762557},
        {"en_US", "Dec-98", 1, true, true, 1998 + 11 / 12.0 + 15 / 365.0},
        {"en_US", "XYZ/1998", 1, false, false, 0},
        // Late December passes into the next year: 1999.999.
        {"en_US", "12/31/1999", 2, false, true, 1999.999},
        {"de_DE", "31.12.1999", 2, false, true, 1999.999},
        {"de_DE", "31-12-1999", 2, false, true, 1999.999},
        {"en_US", "3/1/2000", 2, false, true, 2000 + 2 / 12.0 + 1 / 365.0},
        {"de_DE", "1/3/2000", 2, false, true, 2000 + 2 / 12.0 + 1 / 365.0},
        {"en_US", "2/30/2000", 2, false, false, 0},
        {"en_US", "12/31", 2, false, false, 0},
        {"en_US", "2/1/2060", 2, true, true, 1960 + 1 / 12.0 + 1 / 365.0},
        {"en_US", "2/1/2040", 2, true, true, 2040 + 1 / 12.0 + 1 / 365.0},
        {"en_US", "1/1/2000", 3, false, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.locale) + " " + r.text);
        // The default locale is what the reader consults, so it must be set before the call.
        QLocale::setDefault(QLocale(r.locale));
        double v = -1;
        EXPECT_EQ(decimal_year_of_text(r.text, r.format, r.previous, v), r.ok);
        // On failure the result alone is checked, and nothing is asked of v.
        if (r.ok) {
            EXPECT_NEAR(v, r.want, 1e-9);
        }
    }
}

TEST_F(Conversions, StardateStopsAtTheFirstDateThatDoesNotRead)
{
    QLocale::setDefault(QLocale("en_US"));
    // An empty cell is passed over, while text that is not a date ends the run. The valid date in
    // row 5 is there to show that it is not reached.
    column(1, {"JUN/1998", "", "1/1/2000", "garbage", "7/1/2001"});
    set("STARDATE", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"INPUT_FORMAT", "2"}, {"DECIMALS", "4"},
                     {"PREVIOUS_CENTURY", "F"}});
    EXPECT_TRUE(convert(17, grid).failed());
    // Row 1 does not read as a date in format 2.
    EXPECT_EQ(cells(2, 5), (cells_t{"", "", "", "", ""}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "Row 1: 'JUN/1998' is not a valid date.");
    messages.messages.clear();
    grid.SetCell(1, 1, "12/31/1999");
    EXPECT_TRUE(convert(17, grid).failed());
    // Rows done before the stop keep their results. 1/1/2000 is 2000 + 1/365 = 2000.0027, and the
    // output is written with grouped digits.
    EXPECT_EQ(cells(2, 5), (cells_t{"1,999.999", "", "2,000.0027", "", ""}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].second, "Row 4: 'garbage' is not a valid date.");
    // The sheet counts as changed even though the run failed, because two cells had been written.
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(Conversions, UtmZoneComesFromRowOneOrTheSettingAndFeetAreUsSurveyFeet)
{
    set("GENERAL", {{"UTM_DATUM", "23"}, {"UTM_AUTOZONE", "T"}, {"UTM_ZONE", "13"}, {"UTM_METRIC", "T"},
                    {"NORTHERN_HEMISPHERE", "T"}});
    set("LONLAT2UTM", {{"LON_COLUMN", "1"}, {"LAT_COLUMN", "2"}, {"X_COLUMN", "3"}, {"Y_COLUMN", "4"},
                       {"DECIMALS", "6"}});
    // Works out the expected easting and northing directly, with the zone given. The assertion
    // inside ends this lambda and not the calling test.
    auto utm = [](int zone, double lon, double lat, bool metres, double& e, double& n) {
        std::string band;
        int z = 0, cm = 0;
        ASSERT_TRUE(latlon_to_utm(23, false, zone, lon, lat, metres, e, n, band, z, cm));
    };
    struct row {
        const char* name;
        cells_t lon;
        bool automatic;
        bool metric;
        // The zone expected for row 2, which lies at 3 E in each case and would be in zone 31 by
        // itself.
        int zone;
    };
    // The second case matters most: with row 1 empty, the zone is not taken from the next
    // longitude but from the setting, 13.
    const row rows[] = {
        // Row 1 at 9 E: zone 32 for every row, even the one at 3 E.
        {"zone of row 1", {"9", "3"}, true, true, 32},
        {"row 1 empty: the setting", {"", "3"}, true, true, 13},
        {"fixed zone", {"9", "3"}, false, true, 13},
        {"feet", {"9", "3"}, true, false, 32},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        grid = datasheet_grid(12, 3);
        column(1, r.lon);
        column(2, {"45", "45"});
        set("GENERAL", {{"UTM_AUTOZONE", r.automatic ? "T" : "F"}, {"UTM_METRIC", r.metric ? "T" : "F"}});
        convert(10, grid);
        // A row without a longitude gets no easting, and a row with one must have been written.
        EXPECT_EQ(grid.Cell(3, 1).empty(), r.lon[0].empty());
        double e = 0, n = 0;
        utm(r.zone, 3, 45, r.metric, e, n);
        EXPECT_NEAR(value(3, 2), e, 1e-6);
        EXPECT_NEAR(value(4, 2), n, 1e-6);
    }
    // Feet: the metre values times 3.2808333333333333.
    double em = 0, nm = 0, ef = 0, nf = 0;
    utm(31, 3, 45, true, em, nm);
    utm(31, 3, 45, false, ef, nf);
    EXPECT_NEAR(ef, em * 3.2808333333333333, 1e-6);

    // And back: the sheet's eastings and northings in zone 32 (feet).
    set("GENERAL", {{"UTM_ZONE", "32"}});
    set("UTM2LONLAT", {{"X_COLUMN", "3"}, {"Y_COLUMN", "4"}, {"LON_COLUMN", "5"}, {"LAT_COLUMN", "6"},
                       {"DECIMALS", "9"}});
    // This uses what the last case of the loop left behind: a sheet in feet from zone 32, and
    // UTM_METRIC still off. Adding or reordering cases above would break it.
    convert(19, grid);
    // 9 E is the central meridian of zone 32, so this point comes back almost exactly.
    EXPECT_NEAR(value(5, 1), 9, 1e-8);
    EXPECT_NEAR(value(6, 1), 45, 1e-8);
    // Six degrees off the central meridian the series part by a few
    // centimetres.
    EXPECT_NEAR(value(5, 2), 3, 1e-5);
    EXPECT_NEAR(value(6, 2), 45, 1e-5);
}

TEST_F(Conversions, OffsetsAreAddedInFeetAndGivenInTheChosenUnits)
{
    set("GENERAL", {{"UTM_DATUM", "23"}, {"UTM_AUTOZONE", "T"}, {"UTM_ZONE", "13"}, {"UTM_METRIC", "T"},
                    {"NORTHERN_HEMISPHERE", "T"}});
    set("OFFSET_to_UTM", {{"LONGITUDE_COLUMN", "1"}, {"LATITUDE_COLUMN", "2"}, {"EW_OFFSET_COLUMN", "3"},
                          {"NS_OFFSET_COLUMN", "4"}, {"EASTING_COLUMN", "5"}, {"NORTHING_COLUMN", "6"}});
    set("OFFSET_2_UTM", {{"DECIMALS", "9"}});
    double e = 0, n = 0;
    std::string band;
    int z = 0, cm = 0;
    // The expected values start from the metre position of the point in zone 13, which is also the
    // zone that -105 falls in.
    ASSERT_TRUE(latlon_to_utm(23, false, 13, -105, 40, true, e, n, band, z, cm));
    struct row {
        int units;
        double want_x, want_y, tolerance;
    };
    // Offsets of 100 and -50 are added to the metre values first and the sum is then converted, so
    // unit 1 multiplies e + 100 and not e alone. Unit 3 gives longitude and latitude, and its
    // zeros here are not used.
    const row rows[] = {
        {1, (e + 100) * 3.2808333333333333, (n - 50) * 3.2808333333333333, 1e-6},
        {2, e + 100, n - 50, 1e-6},
        {3, 0, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.units);
        grid = datasheet_grid(12, 3);
        column(1, {"-105", "-105"});
        column(2, {"40", "40"});
        // Row 2 lacks its east-west offset, so the row is skipped instead of taking the offset as
        // 0.
        column(3, {"100", ""});
        column(4, {"-50", "1"});
        column(5, {"keep", "keep"});
        set("OFFSET_to_UTM", {{"OUTPUT_UNITS", std::to_string(r.units)}});
        convert(11, grid);
        EXPECT_EQ(grid.Cell(5, 2), "keep");
        if (r.units == 3) {
            double lon = 0, lat = 0;
            // The shifted point is turned back into degrees with the same datum and zone, so the
            // comparison rests on the offset having been added in metres.
            ASSERT_TRUE(utm_to_latlon(23, 13, true, e + 100, n - 50, true, lon, lat));
            EXPECT_NEAR(value(5, 1), lon, 1e-8);
            EXPECT_NEAR(value(6, 1), lat, 1e-8);
        } else {
            EXPECT_NEAR(value(5, 1), r.want_x, r.tolerance);
            EXPECT_NEAR(value(6, 1), r.want_y, r.tolerance);
        }
    }
}

TEST_F(Conversions, BetaLinesOfPlanesPlungeAtTheirCommonApparentDip)
{
    // Planes by the right-hand rule: a plane dipping 30 north (strike 270)
    // and one dipping 30 east (strike 0) meet in a line trending 45 that
    // plunges at the apparent dip of either, atan(tan 30 * cos 45).
    const double apparent = std::atan(std::tan(30 * std::numbers::pi / 180) * std::cos(std::numbers::pi / 4)) *
                            180 / std::numbers::pi;
    grid = datasheet_grid(12, 6);
    // Rows 1 and 3 hold planes that cross, rows 2 and 4 hold the same plane twice, and rows 5 and
    // 6 each have a cell that does not read.
    column(1, {"270", "0", "90", "10", "x", "45"});
    column(2, {"30", "60", "45", "20", "10", "abc"});
    column(3, {"0", "0", "270", "10", "10", "45"});
    column(4, {"30", "60", "45", "20", "20", "10"});
    column(5, cells_t(6, "keep"));
    column(6, cells_t(6, "keep"));
    set("BETA_PAIRS", {{"RIGHT_HAND_RULE", "T"}, {"DIR_1_COLUMN", "1"}, {"DIP_1_COLUMN", "2"}, {"DIR_2_COLUMN", "3"},
                       {"DIP_2_COLUMN", "4"}, {"BEARING_COLUMN", "5"}, {"PLUNGE_COLUMN", "6"}});
    convert(4, grid);
    EXPECT_EQ(grid.Cell(5, 1), "45.0");
    EXPECT_EQ(grid.Cell(6, 1), format_real(2, apparent));
    // Strike 0 dip 60 against strike 0 dip 60: the same plane, no line.
    EXPECT_EQ(grid.Cell(5, 2), "");
    EXPECT_EQ(grid.Cell(6, 2), "");
    // Strike 90 dip 45 (dipping south) and strike 270 dip 45 (north):
    // the horizontal east-west line.
    EXPECT_TRUE(grid.Cell(5, 3) == "90.0" || grid.Cell(5, 3) == "270.0") << grid.Cell(5, 3);
    EXPECT_EQ(grid.Cell(6, 3), "0.0");
    EXPECT_EQ(grid.Cell(5, 4), "");
    // The rows whose planes do not read keep their cells.
    EXPECT_EQ(grid.Cell(5, 5), "keep");
    EXPECT_EQ(grid.Cell(5, 6), "keep");

    // Parallel distinct planes have no line either.
    double t = 0, p = 0;
    // A dip of -30 on strike 270 tilts the same way as 30 on strike 90, so the two have no single
    // line in common although the numbers differ.
    EXPECT_FALSE(beta_line(90, 30, 270, -30, t, p));
    EXPECT_TRUE(beta_line(0, 10, 90, 10, t, p));
}

TEST_F(Conversions, BetaIntersectionsWriteEveryPairToTheFile)
{
    grid = datasheet_grid(12, 5);
    // Row 3 has a dip but no strike and so takes no part in the pairs.
    column(1, {"270", "0", "", "270"});
    column(2, {"30", "30", "10", "30"});
    const std::string file = folder + "/beta.txt";
    set("BETA_INTERSECTIONS", {{"DIR_COLUMN", "1"}, {"DIP_COLUMN", "2"}, {"RIGHT_HAND_RULE", "T"},
                               {"OUTPUT_FILE", file}, {"VIEW_OUTPUT", "F"}});
    // The decimal comma is set on purpose: the file must still be written with points. TearDown
    // restores the separators.
    set_locale_separators({",", "."});
    test_env::status_capture status;
    EXPECT_FALSE(convert(3, grid).failed());
    // Read as binary so that the carriage returns in the expected text are really compared.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Three planes, the first and last the same: two pairs have a line.
    EXPECT_EQ(text.str(), "45.0\t22.21\r\n45.0\t22.21\r\n");
    // The count in the status is 3 although the file holds two lines.
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), "   3 records."), status.lines.end());

    set("BETA_INTERSECTIONS", {{"OUTPUT_FILE", folder + "/missing/beta.txt"}});
    // The folder in this path does not exist, so the file cannot be opened; the run fails with a
    // single error that names the path.
    EXPECT_TRUE(convert(3, grid).failed());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_NE(messages.messages[0].second.find("missing/beta.txt"), std::string::npos);
}

TEST_F(Conversions, PlanesTurnAboutAVerticalAxisKeepingTheirDip)
{
    struct row {
        // Degrees about the vertical axis; positive values turn clockwise seen from above, taking
        // strike 0 to 90.
        double amount;
        bool right_out;
        cells_t direction, dip;
    };
    // Strike 0 dip 30 and strike 45 dip 80 by the right-hand rule.
    const row rows[] = {
        {90, true, {"90.0", "135.0"}, {"30.0", "80.0"}},
        {-90, true, {"270.0", "315.0"}, {"30.0", "80.0"}},
        {360, true, {"0.0", "45.0"}, {"30.0", "80.0"}},
        // As lines: the poles, trending opposite the dip direction (an
        // azimuth of 360 is north, 0).
        {90, false, {"0.0", "45.0"}, {"60.0", "10.0"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.amount);
        grid = datasheet_grid(12, 3);
        column(1, {"0", "45"});
        column(2, {"30", "80"});
        set("ROTATE_PLANES", {{"INPUT_DIRECTION_COLUMN", "1"}, {"INPUT_DIP_COLUMN", "2"},
                              {"OUTPUT_DIRECTION_COLUMN", "3"}, {"OUTPUT_DIP_COLUMN", "4"},
                              {"RIGHT_HANDED_INPUT", "T"}, {"RIGHT_HANDED_OUTPUT", r.right_out ? "T" : "F"},
                              {"AXIS_BEARING", "0"}, {"AXIS_PLUNGE", "90"},
                              {"ROTATION_AMOUNT", std::to_string(r.amount)}});
        convert(15, grid);
        EXPECT_EQ(cells(3, 2), r.direction);
        EXPECT_EQ(cells(4, 2), r.dip);
    }
}

TEST(PlaneBetaVector, DipsOfMinus90AndZeroAreExact)
{
    const double pi = std::numbers::pi;
    // Both arguments are radians, the strike first. Exact comparison is meant here: the cosine of
    // a rounded pi/2 is about 6e-17 and not 0, so a vertical dip must not go through plain
    // trigonometry.
    xyz_point v = plane_beta_vector(pi / 2, -pi / 2);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, -1);
    // The same right angle reached by way of degrees must give the exact result too.
    v = plane_beta_vector(pi / 6, -90 * (pi / 180));
    EXPECT_EQ(v.z, -1);
    v = plane_beta_vector(pi / 6, 0);
    // With no dip the vector is the strike direction, x being the sine of the strike and y the
    // cosine: 30 degrees gives 0.5 and 0.866.
    EXPECT_NEAR(v.x, 0.5, 1e-15);
    EXPECT_NEAR(v.y, std::sqrt(3) / 2, 1e-15);
    EXPECT_EQ(v.z, 0);
    v = plane_beta_vector(0, pi / 4);
    // The vertical part is the tangent of the dip, so 45 degrees gives 1, where a unit vector
    // would have 0.707.
    EXPECT_NEAR(v.z, 1, 1e-15);
}

} // namespace
