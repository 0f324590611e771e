// The survey station table: station counts and positions against
// hand-worked values, the orientation between records (across north, by
// inverse squared distance), and the depth queries between, above and
// below the stations.
#include <gtest/gtest.h>

#include <cmath>

#include "core/run_context.h"
#include "scene/survey_stations.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

// The reports of the runs whose report the test does not read.
run_context& unread()
{
    static collecting_run_context context;
    return context;
}

TEST(SurveyStations, NoRecordRunsStraightDownFromTheCollarAndPostsTheCount)
{
    collecting_run_context context;
    const survey_table table = build_survey_stations({}, {100, 200, 50}, 30, 10, context);
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Total Interpolated Points = 4"});
    const std::vector<survey_station>& s = table.stations;
    ASSERT_EQ(s.size(), 4u);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_DOUBLE_EQ(s[i].depth, 10.0 * double(i));
        EXPECT_EQ(s[i].bearing, 0);
        EXPECT_EQ(s[i].inclination, -90);
        EXPECT_NEAR(s[i].x, 100, 1e-9);
        EXPECT_NEAR(s[i].y, 200, 1e-9);
        EXPECT_NEAR(s[i].z, 50 - 10.0 * double(i), 1e-9);
    }
    EXPECT_EQ(table.step, 10);
}

TEST(SurveyStations, OneRecordHoldsItsOrientationThroughout)
{
    const survey_table table = build_survey_stations({{0, 90, 0}}, {0, 0, 0}, 3, 1.5, unread());
    const std::vector<survey_station>& s = table.stations;
    ASSERT_EQ(s.size(), 3u);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].bearing, 90);
        EXPECT_EQ(s[i].inclination, 0);
        EXPECT_NEAR(s[i].x, 1.5 * double(i), 1e-9);
        EXPECT_NEAR(s[i].y, 0, 1e-9);
        EXPECT_NEAR(s[i].z, 0, 1e-9);
    }
}

TEST(SurveyStations, TheCountReachesTheLastStepNotBeyondTheTotalDepth)
{
    struct row {
        double total_depth, step;
        std::size_t count;
    };
    // Steps that are not positive, a total depth above the collar, and a
    // table beyond the largest one give no stations.
    for (const row& r : {row{10, 1, 11}, row{10.5, 1, 11}, row{0.5, 1, 1}, row{0, 1, 1}, row{-1, 1, 0},
                         row{10, 0, 0}, row{10, -2, 0}, row{10, NAN, 0},
                         row{double(max_survey_stations) - 1, 1, std::size_t(max_survey_stations)},
                         row{double(max_survey_stations), 1, 0}}) {
        EXPECT_EQ(build_survey_stations({}, {0, 0, 0}, r.total_depth, r.step, unread()).stations.size(), r.count) << r.total_depth << " by " << r.step;
    }
}

TEST(SurveyStations, OrientationBetweenRecordsIsTheInverseSquaredDistanceMean)
{
    double bearing = 0, inclination = 0;
    // Across north: 350 and 10 average to north (the mean of 350 and 370
    // is a whole turn, 0).
    survey_orientation_at_depth({{0, 350, -80}, {20, 10, -60}}, 10, bearing, inclination);
    EXPECT_DOUBLE_EQ(bearing, 0);
    EXPECT_DOUBLE_EQ(inclination, -70);
    // At 5 below the upper record and 15 above the lower one the weights
    // are 1/25 and 1/225: (9 x 10 + 1 x 50) / 10 and (9 x -90 + 1 x -60) / 10.
    survey_orientation_at_depth({{0, 10, -90}, {20, 50, -60}}, 5, bearing, inclination);
    EXPECT_NEAR(bearing, 14, 1e-12);
    EXPECT_NEAR(inclination, -87, 1e-12);
    // On a record its own orientation; above the first and below the last
    // the nearest record's.
    const std::vector<survey_record> records{{10, 30, -45}, {20, 60, -30}, {30, 90, -10}};
    for (const auto& [depth, b, i] : {std::tuple{20.0, 60.0, -30.0}, {0.0, 30.0, -45.0}, {50.0, 90.0, -10.0}}) {
        survey_orientation_at_depth(records, depth, bearing, inclination);
        EXPECT_DOUBLE_EQ(bearing, b) << depth;
        EXPECT_DOUBLE_EQ(inclination, i) << depth;
    }
    // A mean beyond 360 comes back into the circle: 350 and 370 weighted
    // 1/361 and 1/1.
    survey_orientation_at_depth({{0, 350, 0}, {20, 10, 0}}, 19, bearing, inclination);
    EXPECT_NEAR(bearing, (350.0 / 361 + 370.0) / (1.0 / 361 + 1) - 360, 1e-9);
}

// A hole that bends: each step turns, so the segments before and after a
// station point in different directions.
survey_table bending_hole()
{
    return build_survey_stations({{0, 0, -10}, {10, 45, -20}, {20, 90, -40}, {30, 135, -60}}, {1000, 2000, 300}, 30,
                                 5, unread());
}

xyz_point minus(const survey_station& a, const survey_station& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

TEST(SurveyStations, QueriesInterpolateAlongTheSegmentBeyondTheNearestStation)
{
    const survey_table table = bending_hole();
    const std::vector<survey_station>& s = table.stations;
    ASSERT_EQ(s.size(), 7u);
    const xyz_point before = minus(s[2], s[1]), after = minus(s[3], s[2]);
    ASSERT_GT(std::fabs(before.x - after.x) + std::fabs(before.y - after.y), 0.1);
    survey_station q;
    // On a station: that station exactly.
    ASSERT_TRUE(survey_station_at_depth(table, 10, q));
    EXPECT_EQ(q.x, s[2].x);
    EXPECT_EQ(q.y, s[2].y);
    EXPECT_EQ(q.z, s[2].z);
    EXPECT_EQ(q.bearing, s[2].bearing);
    EXPECT_EQ(q.inclination, s[2].inclination);
    EXPECT_EQ(q.depth, 10);
    // A quarter step below station 2: a quarter of the way toward 3.
    ASSERT_TRUE(survey_station_at_depth(table, 11.25, q));
    EXPECT_NEAR(q.x, s[2].x + 0.25 * after.x, 1e-9);
    EXPECT_NEAR(q.y, s[2].y + 0.25 * after.y, 1e-9);
    EXPECT_NEAR(q.z, s[2].z + 0.25 * after.z, 1e-9);
    // A quarter step above: back from station 2 along the direction to 3,
    // not along the segment from station 1.
    ASSERT_TRUE(survey_station_at_depth(table, 8.75, q));
    EXPECT_NEAR(q.x, s[2].x - 0.25 * after.x, 1e-9);
    EXPECT_NEAR(q.y, s[2].y - 0.25 * after.y, 1e-9);
    EXPECT_NEAR(q.z, s[2].z - 0.25 * after.z, 1e-9);
    EXPECT_EQ(q.bearing, s[2].bearing);
    // Below the last station: on along the last segment.
    const xyz_point last = minus(s[6], s[5]);
    ASSERT_TRUE(survey_station_at_depth(table, 40, q));
    EXPECT_NEAR(q.x, s[6].x + 2 * last.x, 1e-9);
    EXPECT_NEAR(q.z, s[6].z + 2 * last.z, 1e-9);
    EXPECT_EQ(q.bearing, s[6].bearing);
    // Above the collar: back along the first step.
    const xyz_point first = minus(s[1], s[0]);
    ASSERT_TRUE(survey_station_at_depth(table, -2.5, q));
    EXPECT_NEAR(q.x, s[0].x - 0.5 * first.x, 1e-9);
    EXPECT_NEAR(q.y, s[0].y - 0.5 * first.y, 1e-9);
    EXPECT_NEAR(q.z, s[0].z - 0.5 * first.z, 1e-9);
    EXPECT_EQ(q.inclination, s[0].inclination);
}

TEST(SurveyStations, VerticalStationsTakeTheBearingOfTheNextStationThatIsNot)
{
    // Straight down to 10, then leaning toward 120.
    const survey_table table =
        build_survey_stations({{0, 300, -90}, {10, 300, -90}, {10.5, 120, -50}}, {0, 0, 0}, 20, 5, unread());
    const std::vector<survey_station>& s = table.stations;
    ASSERT_EQ(s.size(), 5u);
    ASSERT_EQ(s[3].inclination, -50);
    survey_station q;
    for (double depth : {0.0, 5.0, 10.0, -1.0}) {
        ASSERT_TRUE(survey_station_at_depth(table, depth, q));
        EXPECT_EQ(q.inclination, -90) << depth;
        EXPECT_EQ(q.bearing, 120) << depth;
    }
    // A hole vertical to its end keeps its own bearing.
    const survey_table vertical = build_survey_stations({{0, 77, -90}}, {0, 0, 0}, 10, 5, unread());
    ASSERT_TRUE(survey_station_at_depth(vertical, 5, q));
    EXPECT_EQ(q.bearing, 77);
}

TEST(SurveyStations, TinyCoordinatesAreZeroAndShortTablesStillAnswer)
{
    const survey_table tiny = build_survey_stations({}, {3e-7, -4e-7, 5}, 10, 5, unread());
    survey_station q;
    ASSERT_TRUE(survey_station_at_depth(tiny, 5, q));
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_NEAR(q.z, 0, 1e-12);
    // One station: it answers every depth without a neighbour to lean on.
    const survey_table one = build_survey_stations({}, {1, 2, 3}, 0.5, 1, unread());
    ASSERT_EQ(one.stations.size(), 1u);
    for (double depth : {-1.0, 0.0, 0.3, 7.0}) {
        ASSERT_TRUE(survey_station_at_depth(one, depth, q));
        EXPECT_EQ(q.x, 1);
        EXPECT_EQ(q.y, 2);
        EXPECT_EQ(q.z, 3);
    }
    // No stations, or a depth that is not a number: no answer.
    EXPECT_FALSE(survey_station_at_depth(build_survey_stations({}, {0, 0, 0}, 10, 0, unread()), 1, q));
    EXPECT_FALSE(survey_station_at_depth(build_survey_stations({}, {0, 0, 0}, 10, 1, unread()), NAN, q));
}

TEST(SurveyStations, ATableBuiltLaterLeavesAnEarlierOneAsItWas)
{
    // Two holes at once: each answers from its own stations.
    const survey_table down = build_survey_stations({}, {0, 0, 0}, 10, 5, unread());
    const survey_table east = build_survey_stations({{0, 90, 0}}, {100, 0, 0}, 20, 10, unread());
    survey_station q;
    ASSERT_TRUE(survey_station_at_depth(down, 10, q));
    EXPECT_NEAR(q.x, 0, 1e-9);
    EXPECT_NEAR(q.z, -10, 1e-9);
    ASSERT_TRUE(survey_station_at_depth(east, 10, q));
    EXPECT_NEAR(q.x, 110, 1e-9);
    EXPECT_NEAR(q.z, 0, 1e-9);
    EXPECT_EQ(down.stations.size(), 3u);
    EXPECT_EQ(down.step, 5);
}

// The installed survey table holds fractional inclinations ("88.5"): the
// same records under a point and a comma locale.
TEST(SurveyStations, TheInstalledSurveyTableReadsTheSameInBothLocales)
{
    const std::string file = test_env::source_root() + "Samples/borehole_survey.tab";
    const auto [plain, comma] = test_locales::read_in_both_locales([&] {
        std::vector<survey_record> records;
        EXPECT_FALSE(read_survey_file(file, records));
        return records;
    });
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(comma.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(comma[i].depth, plain[i].depth);
        EXPECT_EQ(comma[i].bearing, plain[i].bearing);
        EXPECT_EQ(comma[i].inclination, plain[i].inclination);
    }
    EXPECT_EQ(plain[1].depth, 50);
    EXPECT_EQ(plain[1].bearing, 12);
    EXPECT_EQ(plain[1].inclination, 88.5);
    EXPECT_EQ(plain[4].inclination, 81);
}

} // namespace
