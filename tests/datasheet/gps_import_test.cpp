// The DeLorme track log and Garmin text readers: record layout, time
// texts, hemisphere letters and the UTM conversion against PROJ's cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/gps_import.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// The datum index handed to the importers. cs2cs_utm names WGS 84 on both sides, so its figures
// are comparable for this datum alone.
constexpr int wgs84 = 23;

// Copies the raw bytes of a value into the text at an offset. The text must already reach at +
// size, since operator[] does not extend it.
void put_le(std::string& bytes, std::size_t at, const void* value, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(value);
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(p[i]);  // x86-64 is little-endian
}

std::string delorme_record_bytes(double lat, double lon, double elevation, double heading, uint32_t time)
{
    // A record is 56 bytes. The filler is not zero, so a field read from a wrong offset picks up
    // 0x55 bytes and cannot pass as a plausible 0. Bytes 0 to 7, 40 to 47 and 52 to 55 keep the
    // filler.
    std::string r(56, '\x55');
    put_le(r, 8, &lat, 8);
    put_le(r, 16, &lon, 8);
    put_le(r, 24, &elevation, 8);
    put_le(r, 32, &heading, 8);
    put_le(r, 48, &time, 4);
    return r;
}

// Easting and northing in metres from cs2cs on WGS 84.
std::pair<double, double> cs2cs_utm(double lon, double lat, int zone)
{
    std::ostringstream cmd;
    cmd.precision(12);
    // cs2cs takes longitude before latitude. Southern latitudes need +south, or the northing would
    // come out negative instead of counted from the southern false origin.
    cmd << "echo '" << lon << " " << lat << "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=" << zone
        << (lat < 0 ? " +south" : "") << " +datum=WGS84";
    // The command must be on the path of the shell. If it prints no numbers, the easting stays 0
    // and the comparison with the cell fails.
    std::istringstream out(test_env::command_output(cmd.str()));
    double e = 0, n = 0;
    out >> e >> n;
    return {e, n};
}

double cell_number(const datasheet_grid& g, int col, int row)
{
    std::string t = g.Cell(col, row);
    // std::stod stops at a comma, so "1,600.6" would read as 1 without this. An empty cell makes
    // it throw, which fails the test.
    std::erase(t, ',');
    return std::stod(t);
}

struct GpsImport : sheet_fixture {
    // Ten columns and three rows: the title row and two data rows. The Garmin waypoint test puts a
    // third record in row 3, past this size.
    datasheet_grid grid{10, 3};
    locale_separators saved_seps;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // The separators outlive the test, so they are saved before the change and put back in
        // TearDown ahead of the base fixture's own clean-up.
        saved_seps = current_locale_separators();
        set_locale_separators({".", ","});
    }
    void TearDown() override
    {
        set_locale_separators(saved_seps);
        sheet_fixture::TearDown();
    }
    std::string file(const std::string& bytes, const std::string& name)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, bytes);
        return path;
    }
};

} // namespace

TEST(DelormeRecord, FieldsSitAtTheirOffsets)
{
    // Latitude comes before longitude in the record. The values are compared exactly because the
    // decoder should hand back the same bits.
    const std::string bytes = delorme_record_bytes(40.5, -105.25, 1600.5, 271.25, 43200);
    const delorme_record r = decode_delorme_record(reinterpret_cast<const unsigned char*>(bytes.data()));
    EXPECT_EQ(r.latitude, 40.5);
    EXPECT_EQ(r.longitude, -105.25);
    EXPECT_EQ(r.elevation, 1600.5);
    EXPECT_EQ(r.heading, 271.25);
    EXPECT_EQ(r.time, 43200u);
}

// 43200 seconds are 12:00, and seven hours less give 05:00. An offset of 1.5 hours gives 01:30, so
// fractions count. An empty pattern falls back to full date and time. The largest 32-bit value
// falls in 2106, where a signed reading would give a date before 1970.
TEST(DelormeTime, TheOffsetIsAddedAndThePatternApplied)
{
    EXPECT_EQ(delorme_time_text(43200, -7, "yyyy-MM-dd hh:mm:ss"), "1970-01-01 05:00:00");
    EXPECT_EQ(delorme_time_text(43200, 0, ""), "1970-01-01 12:00:00");
    EXPECT_EQ(delorme_time_text(0, 1.5, "HH:mm"), "01:30");
    EXPECT_EQ(delorme_time_text(4294967295u, 0, "yyyy"), "2106");
}

TEST_F(GpsImport, DelormeRecordsFillTheIncludedColumnsInOrder)
{
    const double lon1 = -105.25, lat1 = 40.5, lon2 = -104.9, lat2 = 40.6;
    const std::string path =
        file(delorme_record_bytes(lat1, lon1, 1600.56, 10, 43200) + delorme_record_bytes(lat2, lon2, 1601, 20, 43260),
             "track.gpl");
    message_scope scope;
    // The result is an io_error that tests true on failure, hence ASSERT_FALSE. The -7 is the hour
    // offset of the time column, and 100 and -50 are added to easting and northing.
    ASSERT_FALSE(import_delorme_log(path, true, "hh:mm:ss", -7, true, true, wgs84, true, 0, true, 100, -50, true, true,
                                    grid, program_run_context()));
    EXPECT_TRUE(scope.messages.empty());
    const std::vector<std::string> titles = {"Time", "Longitude", "Latitude", "Easting", "Northing", "Elevation",
                                             "Heading"};
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(grid.Cell(c, 0), titles[c - 1]);
    EXPECT_EQ(grid.Cell(1, 1), "05:00:00");
    EXPECT_EQ(grid.Cell(1, 2), "05:01:00");
    EXPECT_EQ(grid.Cell(2, 1), "-105.25");
    EXPECT_EQ(grid.Cell(3, 2), "40.6");
    EXPECT_EQ(grid.Cell(6, 1), "1,600.6");
    EXPECT_EQ(grid.Cell(7, 2), "20.0");
    // Zone 13 from the first point for both.
    for (auto [row, lon, lat] : {std::tuple{1, lon1, lat1}, std::tuple{2, lon2, lat2}}) {
        const auto [e, n] = cs2cs_utm(lon, lat, 13);
        // A cell rounded to one decimal can be off by 0.05. The remaining 0.001 covers the
        // rounding of the cs2cs figure to four decimals.
        EXPECT_NEAR(cell_number(grid, 4, row), e + 100, 0.051) << row;
        EXPECT_NEAR(cell_number(grid, 5, row), n - 50, 0.051) << row;
    }
}

TEST_F(GpsImport, DelormeColumnsCloseUpAndBadSizesAreRefused)
{
    // Latitude is 1 and longitude 2. With the time column left out, longitude moves up to column
    // 1, so the second record shows "2.0" there.
    const std::string one = delorme_record_bytes(1, 2, 3, 4, 5);
    ASSERT_FALSE(import_delorme_log(file(one + one, "two.gpl"), false, "", 0, true, false, wgs84, true, 0, true, 0, 0,
                                    false, false, grid, program_run_context()));
    EXPECT_EQ(grid.Cell(1, 0), "Longitude");
    EXPECT_EQ(grid.Cell(2, 0), "Latitude");
    EXPECT_EQ(grid.Cell(1, 2), "2.0");
    EXPECT_EQ(grid.Cell(3, 0), "");

    // A new grid, so that the empty cells checked below cannot be confused with what the first
    // import wrote. The bad size is 2 * 56 + 1 = 113, and not even the titles are written for it.
    datasheet_grid fresh(10, 3);
    message_scope scope;
    // A size that is no whole number of records is the import's failure.
    const io_error odd = import_delorme_log(file(one + one + "x", "odd.gpl"), true, "", 0, true, true, wgs84, true, 0,
                                            true, 0, 0, true, true, fresh, program_run_context());
    EXPECT_EQ(odd.code, io_error_code::bad_format);
    EXPECT_EQ(odd.text, "Error: Invalid file size: 113");
    EXPECT_TRUE(scope.texts().empty());
    EXPECT_EQ(fresh.Cell(1, 1), "");
    EXPECT_EQ(fresh.Cell(1, 0), "");
    // A missing file ends the import without a word; a 55-byte file is refused.
    EXPECT_FALSE(import_delorme_log(folder + "/none.gpl", true, "", 0, true, true, wgs84, true, 0, true, 0, 0, true,
                                    true, fresh, program_run_context()));
    EXPECT_TRUE(scope.texts().empty());
    EXPECT_EQ(import_delorme_log(file(std::string(55, '\0'), "short.gpl"), true, "", 0, true, true, wgs84, true, 0,
                                 true, 0, 0, true, true, fresh, program_run_context())
                  .code,
              io_error_code::bad_format);
    EXPECT_TRUE(scope.texts().empty());
}

TEST(GarminText, CoordinatesAndTimes)
{
    // S and W make the value negative, N and E leave it positive, and a token without a letter is
    // read as it stands. The value is compared just for tokens that read.
    const struct {
        const char* token;
        bool ok;
        double value;
    } coordinates[] = {{"N40.5", true, 40.5}, {"S33.5", true, -33.5}, {"W70.6", true, -70.6},
                       {"E12.25", true, 12.25}, {"40.5", true, 40.5},  {"Nabc", false, 0}, {"", false, 0}};
    for (const auto& c : coordinates) {
        double v = 0;
        EXPECT_EQ(garmin_coordinate(c.token, v), c.ok) << c.token;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.token;
    }
    // The afternoon hour gains 12, noon stays 12 and midnight becomes 0. Minutes and seconds lose
    // their leading zeros, so 3:45:07 PM gives "15:45:7". A field without a time part gives an
    // empty text.
    const struct {
        const char* field;
        const char* text;
    } times[] = {{"6/1/2006 3:45:07 PM", "15:45:7"}, {"6/1/2006 12:10:00 PM", "12:10:0"},
                 {"6/1/2006 12:10:00 AM", "0:10:0"},  {"6/1/2006 23:05:09", "23:5:9"},
                 {"6/1/2006 1:02:03 AM", "1:2:3"},    {"6/1/2006", ""}};
    for (const auto& t : times) EXPECT_EQ(garmin_time_text(t.field), t.text) << t.field;
}

TEST_F(GpsImport, GarminWaypointsUseOnlyTabTerminatedFields)
{
    // The Header and Trackpoint lines take no row, so W1, W2 and W3 land in rows 1, 2 and 3. The
    // "812 m" counts because a tab and another field follow it.
    const std::string text =
        "Header\tName\n"
        "Waypoint\tW1\tCamp\t\tS33.5 W70.6\t812 m\tUser\n"
        "Waypoint\tW2\tPeak\t\tS33.25 W70.5\t1000 m\n"  // altitude not tab-terminated
        "Trackpoint\tS33 W70\t\n"
        "Waypoint\tW3\tx\n";  // the line is trimmed, so a last tab does not count
    const std::string path = file(text, "wpt.txt");
    ASSERT_FALSE(import_garmin_text(path, true, wgs84, false, 0, true, grid, program_run_context()));
    EXPECT_EQ(grid.Cell(1, 0), "ID");
    EXPECT_EQ(grid.Cell(7, 0), "Latitude");
    EXPECT_EQ(grid.Cell(1, 1), "W1");
    EXPECT_EQ(grid.Cell(2, 1), "Camp");
    EXPECT_EQ(grid.Cell(6, 1), "-70.6");
    EXPECT_EQ(grid.Cell(7, 1), "-33.5");
    // 812 * 3.28083 is 2664.04, shown without decimals.
    EXPECT_EQ(grid.Cell(5, 1), "2,664");  // 812 m in US survey feet, whole
    EXPECT_EQ(grid.Cell(5, 2), "");
    // Longitude -70.6 lies in zone 19: (180 - 70.6) / 6 is 18.2, and zones count from 1.
    const auto [e, n] = cs2cs_utm(-70.6, -33.5, 19);
    const double feet = 3.2808333333333333;
    // The tolerances are in metres and are scaled to feet like the values. Easting has one decimal
    // and northing two, hence 0.051 against 0.006.
    EXPECT_NEAR(cell_number(grid, 3, 1), e * feet, 0.051 * feet);
    EXPECT_NEAR(cell_number(grid, 4, 1), n * feet, 0.006 * feet);
    // Northing with two decimals.
    const std::string north = grid.Cell(4, 1);
    EXPECT_LE(north.size() - north.find('.'), 3u);
    // A short waypoint line leaves the fields it does not have empty.
    EXPECT_EQ(grid.Cell(1, 3), "W3");
    EXPECT_EQ(grid.Cell(2, 3), "");
    // A waypoint without a position still gets its row, with 0.0 as its longitude.
    EXPECT_EQ(grid.Cell(6, 3), "0.0");
}

TEST_F(GpsImport, GarminTrackPointsKeepTheFirstPointsZone)
{
    // -72.1 lies in zone 18, the first point in zone 19.
    const std::string text =
        "Trackpoint\tN40.5 W71.9\t6/1/2006 3:45:07 PM\t120.4 m\t10 m\t\n"
        "Trackpoint\tN40.5\t6/1/2006 3:45:08 PM\t\n"  // no longitude: passed over
        "Trackpoint\t\t6/1/2006 3:45:08 PM\t\n"       // no position: passed over
        "Trackpoint\tN40.6 W72.1\t6/1/2006 12:10:00 AM\tx\n"
        "Waypoint\tW1\t\t\tN1 E1\t1 m\t\n";
    // The two lines passed over use up no row, so the point at -72.1 is in row 2. The Waypoint
    // line is ignored in this mode, which leaves row 3 empty.
    ASSERT_FALSE(import_garmin_text(file(text, "trk.txt"), false, wgs84, true, 0, true, grid, program_run_context()));
    EXPECT_EQ(grid.Cell(1, 0), "Time");
    EXPECT_EQ(grid.Cell(6, 0), "Latitude");
    EXPECT_EQ(grid.Cell(1, 1), "15:45:7");
    EXPECT_EQ(grid.Cell(4, 1), "120");
    EXPECT_EQ(grid.Cell(1, 2), "0:10:0");
    EXPECT_EQ(grid.Cell(4, 2), "0");  // no altitude field: 0
    EXPECT_EQ(grid.Cell(1, 3), "");
    for (auto [row, lon, lat] : {std::tuple{1, -71.9, 40.5}, std::tuple{2, -72.1, 40.6}}) {
        // Zone 19 is asked for both points. In zone 18 the second would lie east of the central
        // meridian, with an easting above 500,000; in zone 19 it lies west of it and below that
        // figure.
        const auto [e, n] = cs2cs_utm(lon, lat, 19);
        EXPECT_NEAR(cell_number(grid, 2, row), e, 0.051) << row;
        EXPECT_NEAR(cell_number(grid, 3, row), n, 0.006) << row;
    }
}
