// The land-grid table: the ideal grid's serpentine numbering and its
// steps across range and township 0, the section corners picked from the
// gathered points, the five import formats with their refusals and the
// filter at its limits, the table read record by record, and the
// aliquot and footage locators of SPOT_POINTS and SPOT_LEASE.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "hydrosurvey/land_grid.h"
#include "hydrosurvey/land_grid_files.h"
#include "hydrosurvey/land_grid_options.h"
#include "hydrosurvey/land_maps.h"
#include "hydrosurvey/land_spots.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"

namespace {

class LandGrid : public hydrosurvey_fixture {
protected:
    datasheet_grid grid{15, 100};
    collecting_run_context context;
    double number(int col, int row) const { return str_to_real_def(grid.Cell(col, row), undefined_value); }
    std::string file(const std::string& name, const std::string& text) const
    {
        test_env::write_file(folder_ + name, text);
        return folder_ + name;
    }
    int import(const std::string& text, int format, bool filter = false, land_limits limits = {})
    {
        const io_result<int> rows = import_land_file(file("import.txt", text), {format, filter, limits}, grid, context);
        EXPECT_FALSE(rows.error) << rows.error.text;
        return rows.value;
    }
};

TEST_F(LandGrid, IdealSectionsRunInSerpentineOrderAndStepAcrossZero)
{
    ideal_grid_options o;
    o.range = 2, o.township = 1;  // 2E, 1N
    o.longitude = -104, o.latitude = 40;
    o.limits = {-1, -1, -1, 1};  // range 1W, townships 1S and 1N
    ASSERT_EQ(build_ideal_sections(o, grid), 72);
    // Column by column from the west, each from the south.
    const int first_column[6] = {31, 30, 19, 18, 7, 6};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(grid.Cell(3, 1 + r), std::to_string(first_column[r]));
    EXPECT_EQ(grid.Cell(3, 7), "32");
    EXPECT_EQ(grid.Cell(3, 36), "1");
    EXPECT_EQ(grid.Cell(1, 1), "1W");
    EXPECT_EQ(grid.Cell(2, 1), "1S");
    EXPECT_EQ(grid.Cell(2, 37), "1N");
    // Six survey miles east and north of the corner, in degrees.
    double e, n, lon2, lat2;
    std::string band;
    int zone, meridian;
    ASSERT_TRUE(latlon_to_utm(23, true, 0, -104, 40, true, e, n, band, zone, meridian));
    utm_to_latlon(23, zone, true, e + 9656.083312166624, n + 9656.083312166624, true, lon2, lat2);
    double lon0, lat0;
    utm_to_latlon(23, zone, true, e, n, true, lon0, lat0);
    const double width = std::fabs(lon2 - lon0), height = std::fabs(lat2 - lat0);
    // 2E to 1W is two townships west; 1N to 1S one south.
    EXPECT_NEAR(number(4, 1), -104 - 2 * width, 2e-6);
    EXPECT_NEAR(number(5, 1), 40 - height, 2e-6);
    EXPECT_NEAR(number(5, 37), 40, 2e-6) << "township 1N starts at the reference latitude";
    // The NE corner of section 31 is a sixth of the township away.
    EXPECT_NEAR(number(8, 1), -104 - 2 * width + width / 6, 2e-6);
    EXPECT_NEAR(number(12, 1), 640, 8) << "a section is near 640 acres";
}

TEST_F(LandGrid, PointListsNeedFourPointsAndSkipZeros)
{
    // Format 0 negates longitudes; a point with a 0 is left out.
    const std::string text = "*SEC12N,3W,14\n104.0,40.0\n104.0,40.01\n103.99,40.01\n103.99,40.0\n0,40.005\n"
                             "*SEC12N,3W,15\n104.1,40.0\n104.1,40.01\n104.09,40.01\n"
                             "*SEC12N,3E,16\n104.2,40.0\n104.2,40.01\n104.19,40.01\n104.19,40.0\n";
    EXPECT_EQ(import(text, 0), 2) << "the three-point section is not written";
    EXPECT_EQ(grid.Cell(1, 1), "3W");
    EXPECT_EQ(grid.Cell(2, 1), "12N");
    EXPECT_EQ(grid.Cell(3, 1), "14");
    EXPECT_NEAR(number(4, 1), -104, 1e-9);
    EXPECT_NEAR(number(9, 1), 40.01, 1e-9) << "NE latitude";
    EXPECT_EQ(grid.Cell(13, 1), "4");
    EXPECT_EQ(grid.Cell(3, 2), "16");
    EXPECT_EQ(grid.Cell(1, 2), "3E");
    // Format 1 keeps the longitudes as read.
    datasheet_grid fresh(15, 10);
    grid = fresh;
    EXPECT_EQ(import(text, 1), 2);
    EXPECT_NEAR(number(4, 1), 103.99, 1e-9) << "SW corner: least longitude";

    // A township no land grid holds is a bad field (it would be cast to
    // an integer for its text): its section is left out, the next one
    // comes in.
    {
        message_scope messages;
        messages.answer = dialog_result::no;
        datasheet_grid third(15, 10);
        grid = third;
        const std::string huge = "*SE555555555555555555555552N,3W,14\n104.0,40.0\n104.0,40.01\n103.99,40.01\n"
                                 "103.99,40.0\n*SEC12N,3E,16\n104.2,40.0\n104.2,40.01\n104.19,40.01\n104.19,40.0\n";
        EXPECT_EQ(import(huge, 0), 1);
        EXPECT_EQ(grid.Cell(3, 1), "16");
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("BAD TOWNSHIP FIELD"), std::string::npos) << messages.texts()[0];
    }
    // The text of a number never casts out of range.
    EXPECT_EQ(land_number_text(5e23, 'N', 'S').back(), 'N');
}

// One fixed record of import format 2 with four points near (-104, 40).
std::string land_format2_record(int type, const char* twp, char s, const char* rng, char w, int sec, int no,
                                int count, double base)
{
    char head[40];
    std::snprintf(head, sizeof head, "  %d     %5s%c%5s%c%02d%02d%02d        ", type, twp, s, rng, w, sec, no, count);
    std::string line = head;
    for (int k = 0; k < 4; ++k) {
        char pt[30];
        std::snprintf(pt, sizeof pt, "%12.6f%12.6f", -104 + base + 0.01 * (k == 2 || k == 3),
                      40 + 0.01 * (k == 1 || k == 2));
        line += pt;
    }
    return line + "\n";
}

TEST_F(LandGrid, FixedRecordFormats)
{
    const auto record = land_format2_record;
    // Type 4 spans two records; type 2 is skipped; type 3 stands alone.
    const std::string format2 = record(4, "12", 'N', "3", 'W', 14, 1, 2, 0) + record(4, "12", 'N', "3", 'W', 14, 2, 2, 0.001) +
                                record(2, "12", 'N', "3", 'W', 15, 1, 1, 0) + record(3, "1", 'S', "2", 'E', 1, 1, 1, 0.5);
    EXPECT_EQ(import(format2, 2), 2);
    EXPECT_EQ(grid.Cell(13, 1), "8");
    EXPECT_EQ(grid.Cell(1, 1), "3W");
    EXPECT_EQ(grid.Cell(2, 2), "1S");
    EXPECT_EQ(grid.Cell(1, 2), "2E") << "no W in column 20";
    {
        message_scope messages;
        messages.answer = dialog_result::no;
        datasheet_grid fresh(15, 10);
        grid = fresh;
        EXPECT_EQ(import("  x\n" + record(3, "1", 'S', "2", 'E', 1, 1, 1, 0.5), 2), 1);
        ASSERT_FALSE(messages.texts().empty());
        EXPECT_NE(messages.texts()[0].find("Bad record-type field."), std::string::npos) << messages.texts()[0];
    }
    // A township or range beyond what the field holds (it would be cast to
    // an integer for its text) is a bad field naming the line.
    for (const auto& [twp, rng, why] : {std::tuple{"2e33", "3", "Bad township field."},
                                        std::tuple{"12", "9e99", "Bad range field."},
                                        std::tuple{"12", "  nan", "Bad range field."}}) {
        message_scope messages;
        messages.answer = dialog_result::no;
        datasheet_grid fresh(15, 10);
        grid = fresh;
        EXPECT_EQ(import(record(3, "1", 'S', "2", 'E', 1, 1, 1, 0.5) + record(3, twp, 'N', rng, 'E', 1, 1, 1, 0.5), 2), 1)
            << twp << " " << rng;
        ASSERT_EQ(messages.texts().size(), 1u) << twp << " " << rng;
        EXPECT_NE(messages.texts()[0].find(why), std::string::npos) << messages.texts()[0];
        EXPECT_NE(messages.texts()[0].find("Line Number = 2"), std::string::npos) << messages.texts()[0];
    }
    // Format 3: a township of 212 is 12.5.
    std::string header(80, ' '), points(80, ' ');
    header.replace(0, 3, "002");
    header.replace(10, 3, "212");
    header[13] = 'N';
    header.replace(14, 2, " 3");
    header[17] = 'W';
    header.replace(18, 4, "  14");
    points[0] = '3';
    points.replace(1, 7, "4000000");
    points.replace(8, 8, "10400000");
    points.replace(36, 7, "4001000");
    points.replace(43, 8, "10399000");
    std::string more = points;
    more.replace(1, 7, "4001000");
    more.replace(8, 8, "10400000");
    more.replace(36, 7, "4000000");
    more.replace(43, 8, "10399000");
    more[79] = '9';
    datasheet_grid fresh(15, 10);
    grid = fresh;
    EXPECT_EQ(import(header + "\n" + points + "\n" + more + "\n", 3), 1);
    EXPECT_EQ(grid.Cell(2, 1), land_number_text(12.5, 'N', 'S'));
    EXPECT_EQ(grid.Cell(1, 1), "3W");
    EXPECT_NEAR(number(4, 1), -104, 1e-9);
    EXPECT_EQ(grid.Cell(13, 1), "4");
}

// The import files hold '.' decimals whatever the locale: a decimal-comma
// locale reads the same sections from them. The editor's grid shows the
// corners, acreage and outline in the locale's form.
TEST_F(LandGrid, ImportsReadTheSameInEveryLocaleAndShowTheLocaleForm)
{
    const locale_separators saved = current_locale_separators();
    const std::string format0 = "*SEC12N,3W,14\n104.0,40.0\n104.0,40.01\n103.99,40.01\n103.99,40.0\n";
    const std::string format2 = land_format2_record(3, "1", 'S', "2", 'E', 1, 1, 1, 0.5);
    std::vector<std::vector<double>> runs;
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        SCOPED_TRACE("decimal " + seps.decimal);
        set_locale_separators(seps);
        std::vector<double> values;
        for (const auto& [text, format] : {std::pair{format0, 0}, std::pair{format2, 2}}) {
            grid = datasheet_grid(15, 10);
            ASSERT_EQ(import(text, format), 1) << "format " << format;
            for (int c = 4; c <= 12; ++c) values.push_back(number(c, 1));
            if (format == 0) {
                EXPECT_EQ(grid.Cell(4, 1), "-104" + seps.decimal + "000000") << "SW longitude";
                EXPECT_EQ(grid.Cell(14, 1).substr(0, 22), "-104" + seps.decimal + "000000 40" + seps.decimal +
                                                             "000000 ")
                    << "point stream";
                EXPECT_EQ(grid.Cell(1, 1), "3W");
            }
        }
        ideal_grid_options o;
        o.range = 1, o.township = 1, o.longitude = -104, o.latitude = 40;
        o.limits = {1, 1, 1, 1};
        grid = datasheet_grid(15, 10);
        ASSERT_EQ(build_ideal_sections(o, grid), 36);
        EXPECT_EQ(grid.Cell(5, 1), "40" + seps.decimal + "000000") << "ideal grid SW latitude of section 31";
        for (int c = 4; c <= 12; ++c) values.push_back(number(c, 1));
        runs.push_back(values);
    }
    set_locale_separators(saved);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0][9], -103.5) << "format 2 SW longitude";
}

// The editor's items: the options as the settings hold them, the
// reference township signed by its direction, and what is shown when
// nothing is made.
TEST_F(LandGrid, TheEditorItemsReadTheirOptionsAndShowWhatFails)
{
    settings_store->write_integer("LAND_INTERPOLATE", "RANGE", 2);
    settings_store->write_bool("LAND_INTERPOLATE", "RANGE_WEST", true);
    settings_store->write_integer("LAND_INTERPOLATE", "TOWNSHIP", 3);
    settings_store->write_bool("LAND_INTERPOLATE", "TOWNSHIP_SOUTH", true);
    settings_store->write_float("LAND_INTERPOLATE", "LONGITUDE", -104);
    settings_store->write_float("LAND_INTERPOLATE", "LATITUDE", 40);
    for (const char* key : {"MIN_RANGE", "MAX_RANGE"}) settings_store->write_integer("LAND", key, 2);
    for (const char* key : {"MIN_RANGE_WEST", "MAX_RANGE_WEST"}) settings_store->write_bool("LAND", key, true);
    for (const char* key : {"MIN_TOWNSHIP", "MAX_TOWNSHIP"}) settings_store->write_integer("LAND", key, 3);
    for (const char* key : {"MIN_TOWNSHIP_SOUTH", "MAX_TOWNSHIP_SOUTH"}) settings_store->write_bool("LAND", key, true);
    const ideal_grid_options o = read_land_interpolate_options();
    EXPECT_EQ(o.range, -2);
    EXPECT_EQ(o.township, -3);
    EXPECT_EQ(o.limits.min_range, -2);
    EXPECT_EQ(o.limits.max_township, -3);
    {
        message_scope messages;
        collecting_run_context context;
        EXPECT_FALSE(interpolate_land_grid(grid, context));
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(grid.Cell(1, 1), "2W");
        EXPECT_EQ(grid.Cell(2, 1), "3S");
        EXPECT_EQ(grid.Cell(4, 1), format_fixed(6, -104.0)) << "the reference township's own corner";
    }
    // No township between the limits: nothing is made, and that is said.
    settings_store->write_integer("LAND", "MIN_RANGE", 1);
    settings_store->write_bool("LAND", "MIN_RANGE_WEST", false);
    {
        message_scope messages;
        collecting_run_context context;
        grid = datasheet_grid(15, 10);
        const io_error none = interpolate_land_grid(grid, context);
        EXPECT_TRUE(none.failed());
        EXPECT_EQ(none.text.rfind("No land grid was made", 0), 0u) << none.text;
        EXPECT_TRUE(messages.texts().empty()) << "the editor shows the failure";
    }
    // An import whose file is not there names it.
    const std::string missing = folder_ + "no such land grid.txt";
    settings_store->write_string("LAND_IMPORT", "SOURCE_FILE", missing);
    settings_store->write_integer("LAND_IMPORT", "FORMAT", 2);
    EXPECT_EQ(read_land_import_options().options.format, 2);
    message_scope messages;
    collecting_run_context context;
    const io_error not_there = import_land_grid(grid, context);
    EXPECT_TRUE(not_there.failed());
    EXPECT_NE(not_there.text.find(missing), std::string::npos) << not_there.text;
    EXPECT_TRUE(messages.texts().empty()) << "the editor shows the failure";
}

TEST_F(LandGrid, TheFilterKeepsItsLimits)
{
    const land_limits limits{-3, 2, 1, 12};
    struct filter_case {
        double range, township;
        bool kept;
    } cases[] = {{-3, 1, true}, {2, 12, true}, {-4, 5, false}, {3, 5, false}, {1, 13, false}, {1, -1, false}};
    for (const filter_case& c : cases)
        EXPECT_EQ(land_section_passes_filter(c.range, c.township, limits, true), c.kept) << c.range << " " << c.township;
    EXPECT_TRUE(land_section_passes_filter(40, 40, limits, false));
}

TEST_F(LandGrid, TheTableIsReadRecordByRecordAndEmptyCellsLeaveALineOut)
{
    const std::string table = file("land.tab", "3W\t12N\t14\t-104\t40\t-104\t40.01\t-103.99\t40.01\t-103.99\t40\t640\n"
                                               "3W\t12N\t\t-104\t40\t-104\t40.01\t-103.99\t40.01\t-103.99\t40\n"
                                               "3WEST\t12NORTH\t145\t1\t2\t3\t4\t5\t6\t7\t8\n");
    std::vector<std::string> warnings;
    const auto records = read_land_table(table, &warnings);
    ASSERT_FALSE(records.error);
    ASSERT_EQ(records.value.size(), 2u);
    EXPECT_EQ(records.value[0].corners[5], 40.01);
    EXPECT_EQ(records.value[1].range, "3WES") << "cut to four characters";
    EXPECT_EQ(records.value[1].section, "14");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Line 2"), std::string::npos);
    EXPECT_TRUE(read_land_table(folder_ + "missing.tab", nullptr).error);
}

// The installed table's '.' decimals read the same under a decimal-comma
// locale as under a decimal-point one.
TEST_F(LandGrid, InstalledTableReadsTheSameInEveryLocale)
{
    const locale_separators saved = current_locale_separators();
    std::vector<std::vector<double>> first;
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(seps);
        const auto records = read_land_table(test_env::source_root() + "Samples/land_grid.tab", nullptr);
        ASSERT_FALSE(records.error);
        ASSERT_FALSE(records.value.empty());
        EXPECT_EQ(records.value[0].corners[0], -104.113256) << seps.decimal;
        EXPECT_EQ(records.value[0].corners[3], 40.01449) << seps.decimal;
        std::vector<double> all;
        for (const land_record& r : records.value) all.insert(all.end(), r.corners, r.corners + 8);
        first.push_back(all);
    }
    set_locale_separators(saved);
    EXPECT_EQ(first[0], first[1]);
}

// A section one mile square in metres: SW (0,0), NW (0,1609.3), NE, SE.
const double mile = 5280 * 0.3048006096012192;
const double square[8] = {0, 0, 0, mile, mile, mile, mile, 0};

TEST_F(LandGrid, FootageCallsCrossInEitherOrder)
{
    double x1, y1, x2, y2;
    ASSERT_TRUE(footage_spot("660FNL,1980FWL", square, false, x1, y1, context));
    ASSERT_TRUE(footage_spot("1980FWL,660FNL", square, false, x2, y2, context));
    EXPECT_NEAR(x1, 1980 * 0.3048006096012192, 1e-6);
    EXPECT_NEAR(y1, mile - 660 * 0.3048006096012192, 1e-6);
    EXPECT_NEAR(x1, x2, 1e-9);
    EXPECT_NEAR(y1, y2, 1e-9);
    EXPECT_FALSE(footage_spot("660FNL,660FSL", square, true, x1, y1, context)) << "two calls of one kind";
    ASSERT_FALSE(context.texts(report_severity::status).empty());
    EXPECT_EQ(context.texts(report_severity::status).back(), "Error: Lines do not intersect.");
    // A call of 0 feet from a corner meets the side only when lengthened.
    EXPECT_FALSE(footage_spot("0FNL,0FWL", square, false, x1, y1, context));
    EXPECT_TRUE(footage_spot("0FNL,0FWL", square, true, x1, y1, context));
    EXPECT_FALSE(footage_spot("660XYZ,1980FWL", square, false, x1, y1, context));
}

TEST_F(LandGrid, SpotPointsAndLeasesFromTheTable)
{
    // One section near 104W 40N, its corners written as the table holds them.
    const std::string table = file("land.tab", "3W\t12N\t6\t-104.02\t40\t-104.02\t40.0145\t-104\t40.0145\t-104\t40\n");
    spot_options o;
    o.table = table;
    o.units = 2;
    o.x_offset = 1000;
    o.datum = 23, o.automatic_zone = true;
    spot_columns c;
    datasheet_grid sheet(14, 6);
    const char* rows[5][4] = {{"3W", "12N", "6", "NE/SW"},
                              {"3w", "12 n", "6", "NE1/4 SW1/4"},
                              {"3W", "12N", "6", "NESW"},
                              {"3W", "12N", "6", "660 FNL, 1980 FWL"},
                              {"3W", "13N", "6", "NE/SW"}};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 4; ++k) sheet.SetCell(1 + k, r + 1, rows[r][k]);
    EXPECT_EQ(spot_points_from_land_grid(sheet, o, c, context).value, 4) << "13N has no record";
    EXPECT_EQ(sheet.Cell(5, 1), sheet.Cell(5, 2));
    EXPECT_EQ(sheet.Cell(5, 1), sheet.Cell(5, 3));
    EXPECT_EQ(sheet.Cell(6, 1), sheet.Cell(6, 3));
    EXPECT_TRUE(sheet.Cell(5, 5).empty());
    // The centre of NE/SW by hand: midpoint subdivision of the corner
    // quadrilateral is bilinear, so the NE quarter of the SW quarter is
    // centred at 3/8, 3/8 from the SW corner (UTM of zone 13, the zone of
    // the table's first SW longitude).
    double e[4], n[4];
    const double lon[4] = {-104.02, -104.02, -104, -104}, lat[4] = {40, 40.0145, 40.0145, 40};
    std::string band;
    int zone, meridian;
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(latlon_to_utm(23, false, 13, lon[k], lat[k], true, e[k], n[k], band, zone, meridian));
    const double w[4] = {25 / 64.0, 15 / 64.0, 9 / 64.0, 15 / 64.0};
    double ce = 0, cn = 0;
    for (int k = 0; k < 4; ++k) ce += w[k] * e[k], cn += w[k] * n[k];
    EXPECT_NEAR(str_to_real_def(sheet.Cell(5, 1), 0), ce + 1000, 0.051);
    EXPECT_NEAR(str_to_real_def(sheet.Cell(6, 1), 0), cn, 0.051);
    // The footage spot: the west side moved 1980 feet east crosses the
    // north side moved 660 feet south (the sides lean in UTM).
    const double d = 1980 * 0.3048006096012192, dn = 660 * 0.3048006096012192;
    const double ax = e[1] + d, ay = n[1], bx = e[0] + d, by = n[0];             // NW-SW moved east
    const double cx = e[1], cy = n[1] - dn, qx = e[2], qy = n[2] - dn;           // NW-NE moved south
    const double t = ((cx - ax) * (qy - cy) - (cy - ay) * (qx - cx)) / ((bx - ax) * (qy - cy) - (by - ay) * (qx - cx));
    EXPECT_NEAR(str_to_real_def(sheet.Cell(5, 4), 0), ax + t * (bx - ax) + 1000, 0.051);
    EXPECT_NEAR(str_to_real_def(sheet.Cell(6, 4), 0), ay + t * (by - ay), 0.051);
    // Feet: 0 decimals, the offset after the conversion.
    o.units = 3;
    datasheet_grid feet = sheet;
    spot_points_from_land_grid(feet, o, c, context);
    const double metres = str_to_real_def(sheet.Cell(5, 1), 0) - 1000;
    EXPECT_NEAR(str_to_real_def(feet.Cell(5, 1), 0), std::round(metres * 3.2808333333333333 + 1000), 1.0);
    EXPECT_EQ(feet.Cell(5, 1).find(current_locale_separators().decimal), std::string::npos);

    // Leases: lot 5 of section 6 is SW/NW; of section 2 an error.
    datasheet_grid leases(14, 4);
    const char* lease_rows[3][4] = {{"3W", "12N", "6", "L5"}, {"3W", "12N", "6", "SW/NW"}, {"3W", "12N", "2", "L5"}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k) leases.SetCell(1 + k, r + 1, lease_rows[r][k]);
    o.units = 1;
    EXPECT_EQ(spot_lease_from_land_grid(leases, o, c, context).value, 2);
    for (int k = 5; k <= 12; ++k) EXPECT_EQ(leases.Cell(k, 1), leases.Cell(k, 2)) << k;
    EXPECT_TRUE(leases.Cell(5, 3).empty()) << "section 2 has no lot 5";
    EXPECT_NEAR(str_to_real_def(leases.Cell(5, 1), 0), -104.02, 1e-9);
    EXPECT_NEAR(str_to_real_def(leases.Cell(6, 1), 0), 40.0145 / 2 + 40 / 2, 1e-6);
}

} // namespace

namespace {

TEST_F(LandGrid, TownshipLabels)
{
    land_map_object map;
    struct label_case {
        bool verbose, wyoming;
        double range, township;
        const char* text;
    } cases[] = {{false, false, -12.5, 3, "3N,12&1/2W"},
                 {true, false, -12.5, 3, "T3N,R12&1/2W"},
                 {true, true, 4, -7, "R4E,T7S"},
                 {false, false, 2.05, 1, "1N,2E"}};
    for (const label_case& c : cases) {
        map.verbose_townships = c.verbose;
        map.wyoming = c.wyoming;
        EXPECT_EQ(map.township_label_text(c.range, c.township), c.text);
    }
}

TEST_F(LandGrid, SectionMapDrawsTheTableInOutputUnits)
{
    const std::string table = file("land.tab", "1W\t1N\t1\t-104.02\t40\t-104.02\t40.0145\t-104\t40.0145\t-104\t40\t640.5\n"
                                               "1W\t1N\t8\t-104.04\t40\t-104.04\t40.0145\tx\t40.0145\t-104.02\t40\t640\n");
    settings_store->write_string("TABLES", "LAND_GRID_TABLE", table);
    settings_store->write_integer("SPOT", "OUTPUT_UNITS", 1);
    settings_store->write_bool("LAND_MAP", "PLOT_SECTION_BORDERS", false);
    settings_store->write_bool("LAND_MAP", "PLOT_TOWNSHIP_BORDERS", true);
    settings_store->write_bool("LAND_MAP", "PLOT_ACREAGES", true);
    ASSERT_FALSE(run_section_map(read_land_map_options(), context).failed());
    // Section 1 draws its north and east sides; the row whose NE longitude
    // is no number is neither drawn nor counted.
    const std::vector<std::string> lines = decoded(folder_ + "Land1.tmp", "line", "x1,y1,x2,y2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "-104.02 40.0145 -104.0 40.0145");
    EXPECT_EQ(lines[1], "-104.0 40.0145 -104.0 40.0");
    const std::vector<std::string> texts = decoded(folder_ + "Land1.tmp", "text", "text,v_align");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "1 2");
    EXPECT_EQ(texts[1], "(" + format_real(1, 640.5) + ") 0");
}

TEST_F(LandGrid, LeaseCaptionsAndEmptyPatterns)
{
    datasheet_grid sheet(15, 3);
    const double corners[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    for (int k = 0; k < 8; ++k) sheet.SetCell(5 + k, 1, std::to_string(static_cast<int>(corners[k])));
    sheet.SetCell(14, 1, "  Smith^Lease 4");
    lease_map_options o;
    o.text_size = 10;
    ASSERT_FALSE(plot_leases(sheet, o, context).failed());
    const std::vector<std::string> fills = decoded(folder_ + "Leas1.tmp", "polyfill", "pattern_number,fill_colour");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0], "0 16777215");
    // h = 10 % of the diagonal; lines 1.1 h and 2.15 h below the north side.
    const double h = 0.1 * std::hypot(100, 100);
    const std::vector<std::string> texts = decoded(folder_ + "Leas1.tmp", "text", "text,x,y");
    ASSERT_EQ(texts.size(), 2u);
    std::istringstream first(texts[0]), second(texts[1]);
    std::string word;
    double x, y;
    first >> word >> x >> y;
    EXPECT_EQ(word, "Smith");
    EXPECT_NEAR(x, 50, 1e-9);
    EXPECT_NEAR(y, 100 - 1.1 * h, 1e-9);
    second >> word;
    EXPECT_EQ(word, "Lease");
    std::string rest;
    second >> rest >> x >> y;
    EXPECT_NEAR(y, 100 - 2.15 * h, 1e-9);
}

} // namespace

namespace {

TEST_F(LandGrid, RecordFilesOpenInOrderAndAMissingOneClosesTheOthers)
{
    const std::string folder = test_env::make_folder("jeff");
    for (size_t k = 0; k < jeff_object::files.size(); ++k)
        if (k != 3) test_env::write_file(folder + jeff_object::files[k].name, std::string(jeff_object::files[k].record_size, 'x'));
    jeff_object files(folder);
    const io_error e = files.open_files();
    ASSERT_TRUE(e);
    EXPECT_NE(e.text.find("quenmark_land_grid.04"), std::string::npos) << e.text;
    EXPECT_NE(e.text.find("11-byte records"), std::string::npos) << e.text;
    for (size_t k = 0; k < jeff_object::files.size(); ++k) EXPECT_FALSE(files.is_open(k)) << k;
    test_env::write_file(folder + jeff_object::files[3].name, "");
    EXPECT_FALSE(files.open_files());
    for (size_t k = 0; k < jeff_object::files.size(); ++k) EXPECT_TRUE(files.is_open(k)) << k;
    files.close_files();
    EXPECT_FALSE(files.is_open(5));
}

} // namespace
