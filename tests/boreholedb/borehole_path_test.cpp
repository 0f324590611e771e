// Borehole paths: the step along a station, the blend of survey
// directions, resampling and positions along vertical, straight and
// resampled paths, against hand-worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {

// Brace lists fill the fields in this order, so {30, 80, -40} is depth 30, azimuth 80 and 40
// degrees below the horizontal.
struct survey_record {
    double depth, azimuth, inclination;
};

// A path from the collar (100, 200, 50) with the survey records, resampled.
TWorm resampled_path(double increment, double total_depth, const std::vector<survey_record>& survey,
                     double easting = 100, double northing = 200, double elevation = 50)
{
    // The constructor takes the total depth last, after the collar. The helper takes it second so
    // that the collar can be left to its defaults.
    TWorm path(increment, easting, northing, elevation, total_depth);
    for (const survey_record& r : survey) path.AddSurvey(r.depth, r.azimuth, r.inclination);
    // With no record, or a single one, this makes no stations and the path stays vertical or
    // straight. The helper therefore serves all three kinds of path.
    path.Resample();
    return path;
}

// Returns a copy, so it also works on a temporary path. An index outside the path throws
// EListError.
TPathStation station_of(const TWorm& path, int index)
{
    TPathStation s;
    path.GetStation(index, s);
    return s;
}

// On a path with stations the call does not write Depth, so a caller should compare only the
// coordinates and the direction of the result.
TPathStation position(const TWorm& path, double depth)
{
    TPathStation s;
    path.PositionAtDepth(s, depth);
    return s;
}

} // namespace

TEST(BoreholePath, StepAlongStationMovesByAzimuthAndInclination)
{
    // The expected values come from a horizontal part, distance x cos(inclination), split by
    // azimuth into X (sine) and Y (cosine), and Z = distance x sin(inclination). For 180, -30 and
    // 10 the horizontal part is 5 x sqrt 3, all of it southward, and Z is -5.
    const double r3 = std::sqrt(3.0);
    struct {
        double azimuth, inclination, distance;
        double x, y, z;
    } cases[] = {
        {0, 0, 10, 0, 10, 0},          // north
        {90, 0, 10, 10, 0, 0},         // east
        {180, -30, 10, 0, -5 * r3, -5}, // south and down
        {270, 0, -10, 10, 0, 0},       // west, backwards: east
        {45, -90, 7, 0, 0, -7},        // straight down: the azimuth does not move it
        {30, 60, 4, 1, r3, 2 * r3},    // upward: horizontal 2 at 30 degrees
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("azimuth " + std::to_string(c.azimuth) + " inclination " + std::to_string(c.inclination));
        const TPathStation from{0, 0, 0, 12, c.azimuth, c.inclination};
        // The target starts with values that no case expects, so a coordinate left unwritten shows
        // up, as does a write to the depth or the direction.
        TPathStation to{-1, -1, -1, 99, 1, 2};
        step_along_station(from, to, c.distance);
        // Sines and cosines of whole right angles leave tiny residues, so the coordinates are
        // compared within a tolerance; the untouched fields below must match exactly.
        EXPECT_NEAR(to.X, c.x, 1e-12);
        EXPECT_NEAR(to.Y, c.y, 1e-12);
        EXPECT_NEAR(to.Z, c.z, 1e-12);
        EXPECT_EQ(to.Depth, 99) << "only X, Y and Z are written";
        EXPECT_EQ(to.Azimuth, 1);
        EXPECT_EQ(to.Inclination, 2);
    }
}

TEST(BoreholePath, BlendByDistanceWeightsByInverseSquares)
{
    // A distance of 0 would make the weight 1/0, so the record's own value has to come back
    // unchanged.
    EXPECT_EQ(TWorm::BlendByDistance(5, 0, 9, 3), 5) << "at the first record";
    EXPECT_EQ(TWorm::BlendByDistance(5, 2, 9, 0), 9) << "at the second record";
    // The second distance is negative, as for a record on the other side of the station. Squaring
    // drops the sign, and both weights are 1.
    EXPECT_DOUBLE_EQ(TWorm::BlendByDistance(1, 1, 3, -1), 2) << "equal distances: the mean";
    // 0 at distance 1, 10 at distance 3: (0 + 10/9) / (1 + 1/9) = 1.
    EXPECT_DOUBLE_EQ(TWorm::BlendByDistance(0, 1, 10, 3), 1.0);
    // Weights too small to tell apart give 0.
    EXPECT_EQ(TWorm::BlendByDistance(4, 1e5, 8, 1e5), 0);
}

TEST(BoreholePath, TheSurveyDirectionsOfStations)
{
    // Each case: two survey records, increment 10; the direction of
    // station 1 (depth 10).
    struct {
        // Worked for the first case: (10/100 + 40/400) / (1/100 + 1/400) = 0.2 / 0.0125 = 16, and
        // for the inclination (-0.8 - 0.125) / 0.0125 = -74. Where the records are at 0 and 20 the
        // weights are equal, so the inclination is the plain mean: -90 and -30 give -60.
        const char* what;
        std::vector<survey_record> survey;
        double azimuth, inclination;
    } cases[] = {
        // Distances 10 and 20: weights 1/100 and 1/400.
        {"inverse-square blend", {{0, 10, -80}, {30, 40, -50}}, 16, -74},
        {"across north: 350 and 10 meet at north (0), not 180", {{0, 350, -60}, {20, 10, -60}}, 0, -60},
        {"across north the other way", {{0, 10, -60}, {20, 350, -60}}, 0, -60},
        {"a vertical record takes its neighbour's azimuth", {{0, 0, -90}, {20, 45, -30}}, 45, -60},
        {"and the other way round", {{0, 45, -30}, {20, 200, -90}}, 45, -60},
        {"above the first record: the first record's direction", {{15, 30, -70}, {40, 60, -40}}, 30, -70},
        {"below the last record: the last record's direction", {{0, 30, -70}, {5, 60, -40}}, 60, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The total depth of 30 lies well past station 1, so the station exists in every case,
        // also where both records lie above it or both below it.
        const TWorm path = resampled_path(10, 30, c.survey);
        const TPathStation s = station_of(path, 1);
        EXPECT_DOUBLE_EQ(s.Depth, 10);
        EXPECT_NEAR(s.Azimuth, c.azimuth, 1e-9);
        EXPECT_NEAR(s.Inclination, c.inclination, 1e-9);
    }
    // A blend that lands below 0 is brought back into 0..360: 340 and 30
    // with the nearer at 30 (weights 1/25 and 1/225): 390 - 5 = 385 - 360.
    const TWorm wrapped = resampled_path(5, 20, {{0, 340, -60}, {20, 30, -60}});
    // Station 3 is at depth 15, so the records are 15 and 5 away and weigh 1 to 9: (340 + 9 x 390)
    // / 10 = 385, which is 25.
    EXPECT_NEAR(station_of(wrapped, 3).Azimuth, 25, 1e-9);
}

TEST(BoreholePath, ResamplingMakesStationsAtTheIncrement)
{
    TWorm path(10, 100, 200, 50, 100);
    path.AddSurvey(0, 90, -45);
    path.AddSurvey(100, 90, -45);
    // The result is the number of segments, which is also the index of the last station: 100 / 10
    // = 10, and one more beyond the bottom.
    EXPECT_EQ(path.Resample(), 11);
    ASSERT_EQ(path.StationCount(), 12) << "the stations reach past the total depth";
    EXPECT_EQ(path.mode(), TWorm::resampled);
    EXPECT_EQ(path.survey_count(), 0) << "the survey is discarded";
    EXPECT_TRUE(path.resampled_flag());
    // At -45 degrees each 10 of depth moves the hole 10 / sqrt 2, about 7.07, both east and down.
    const double h = 10 / std::sqrt(2.0);
    for (int k = 0; k < 12; ++k) {
        const TPathStation s = station_of(path, k);
        EXPECT_NEAR(s.Depth, 10.0 * k, 1e-9);
        EXPECT_NEAR(s.X, 100 + k * h, 1e-9);
        EXPECT_NEAR(s.Y, 200, 1e-9);
        EXPECT_NEAR(s.Z, 50 - k * h, 1e-9);
    }
    double x, y, z;
    path.GetMaxCorner(x, y, z);
    // The extents take in the station beyond the total depth, hence 11 steps and not the 10 that
    // reach depth 100.
    EXPECT_NEAR(x, 100 + 11 * h, 1e-9);
    EXPECT_NEAR(z, 50, 1e-12);
    path.GetMinCorner(x, y, z);
    EXPECT_NEAR(x, 100, 1e-12);
    EXPECT_NEAR(z, 50 - 11 * h, 1e-9);

    // A total depth that is a whole number of increments still gets one
    // station beyond it; a total depth of 0 gets one segment.
    EXPECT_EQ(resampled_path(10, 95, {{0, 0, -90}, {50, 0, -90}}).StationCount(), 11);
    // The segments are the whole increments in the total depth plus one. 95 gives 9 + 1 = 10
    // segments and 11 stations; 0 gives 0 + 1 = 1 segment and its 2 ends.
    EXPECT_EQ(resampled_path(10, 0, {{0, 0, -90}, {50, 0, -90}}).StationCount(), 2);

    // The survey storage grows as records are added: 250 records.
    TWorm many(1, 0, 0, 0, 250);
    // AddSurvey returns the number of records held so far, unlike AddStation, which returns an
    // index. The azimuth turns from 0 to 90 at record 200 so that the direction at the bottom
    // tells which records were used.
    for (int i = 0; i < 250; ++i) EXPECT_EQ(many.AddSurvey(i, i < 200 ? 0 : 90, -60), i + 1);
    EXPECT_FALSE(many.resampled_flag());
    EXPECT_EQ(many.Resample(), 251);
    // Station 251 is at depth 251, below the last record at 249, so it takes that record's
    // direction without blending.
    EXPECT_NEAR(station_of(many, 251).Azimuth, 90, 1e-12) << "the last record reaches the bottom";
}

TEST(BoreholePath, ANegligibleOrNegativeIncrementIsRefused)
{
    // 1e-7 is positive and still refused, so the check is against a small limit and not against 0.
    for (double increment : {0.0, 1e-7, -1e-8, -10.0}) {
        SCOPED_TRACE(increment);
        TWorm path(increment, 0, 0, 0, 100);
        path.AddSurvey(0, 0, -90);
        path.AddSurvey(50, 10, -80);
        try {
            path.Resample();
            // Reached only when nothing was thrown. ADD_FAILURE records it and lets the loop go on
            // to the other increments.
            ADD_FAILURE() << "resampled";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "The value of the increment is too small");
        }
    }
}

TEST(BoreholePath, PositionsAlongTheThreeKindsOfPath)
{
    const double r2 = std::sqrt(2.0);
    // The survey decides the kind of path: no record gives a vertical one, a single record at
    // depth 0 a straight one, a single deeper record a vertical one again, and two records a path
    // with stations.
    const TWorm vertical = resampled_path(10, 100, {});
    const TWorm straight = resampled_path(10, 100, {{0, 90, -45}});
    const TWorm deep_record = resampled_path(10, 100, {{5, 90, -45}});
    // Resampled: due east at -45 down to 100 (stations every 10 / sqrt 2
    // in X and Z).
    const TWorm deviated = resampled_path(10, 100, {{0, 90, -45}, {100, 90, -45}});
    const double h = 10 / r2;
    // On the straight path 10 x sqrt 2 of depth is 10 east and 10 down, (110, 200, 40), and -sqrt
    // 2 is 1 west and 1 up. On the resampled path the last station is at 110, so depth 130 extends
    // the segment from 100 to 110 by two more steps, 13 x h in all.
    struct {
        const char* what;
        const TWorm* path;
        double depth;
        double x, y, z, azimuth, inclination;
    } cases[] = {
        {"vertical at 10", &vertical, 10, 100, 200, 40, 0, -90},
        {"vertical above the collar", &vertical, -5, 100, 200, 55, 0, -90},
        {"straight at sqrt 2 x 10", &straight, r2 * 10, 110, 200, 40, 90, -45},
        {"straight above the collar", &straight, -r2, 99, 200, 51, 90, -45},
        {"a single record below the collar leaves the hole vertical", &deep_record, 30, 100, 200, 20, 0, -90},
        {"resampled at a station", &deviated, 20, 100 + 2 * h, 200, 50 - 2 * h, 90, -45},
        {"resampled half way between stations", &deviated, 25, 100 + 2.5 * h, 200, 50 - 2.5 * h, 90, -45},
        {"resampled beyond the last station: the last segment goes on", &deviated, 130, 100 + 13 * h, 200,
         50 - 13 * h, 90, -45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TPathStation p = position(*c.path, c.depth);
        EXPECT_NEAR(p.X, c.x, 1e-9);
        EXPECT_NEAR(p.Y, c.y, 1e-9);
        EXPECT_NEAR(p.Z, c.z, 1e-9);
        EXPECT_NEAR(p.Azimuth, c.azimuth, 1e-12);
        EXPECT_NEAR(p.Inclination, c.inclination, 1e-12);
    }
    // Compared exactly: 50 - 10 must come out with no residue from the cosine or sine of -90.
    EXPECT_EQ(position(vertical, 10).Z, 40) << "a vertical path is exact";
    EXPECT_EQ(position(vertical, 10).Depth, 0) << "the collar record is copied";
    TPathStation given;
    given.Depth = 77;
    // 77 is neither the depth asked for nor that of a station nearby, so any write to the field
    // would be seen.
    deviated.PositionAtDepth(given, 25);
    EXPECT_EQ(given.Depth, 77) << "other paths leave the depth as given";
}

TEST(BoreholePath, ResampledPositionsInterpolateStationsLinearly)
{
    // A bending hole: every position lies on the chord between the two
    // stations around it, in proportion to its depth between them.
    const TWorm path = resampled_path(10, 60, {{0, 0, -90}, {30, 80, -40}, {60, 120, -10}});
    for (double depth : {3.0, 17.5, 24.0, 41.25, 59.0}) {
        SCOPED_TRACE(depth);
        // The cast cuts off the fraction and so gives the station above: 17.5 gives 1, between the
        // stations at 10 and 20. This holds because the depths are positive and the stations are
        // 10 apart from 0.
        const int c = static_cast<int>(depth / 10);
        const TPathStation a = station_of(path, c), b = station_of(path, c + 1);
        // For 17.5 this is (17.5 - 10) / 10 = 0.75, three quarters of the way to the next station.
        const double f = (depth - a.Depth) / 10;
        const TPathStation p = position(path, depth);
        EXPECT_NEAR(p.X, a.X + f * (b.X - a.X), 1e-12);
        EXPECT_NEAR(p.Y, a.Y + f * (b.Y - a.Y), 1e-12);
        EXPECT_NEAR(p.Z, a.Z + f * (b.Z - a.Z), 1e-12);
    }
    // Less than a thousandth of an increment past a station is the station.
    const TPathStation s2 = station_of(path, 2);
    // 0.009 is 0.0009 of the increment of 10 and counts as the station itself; the 0.011 tried
    // below is 0.0011 and moves on along the segment.
    const TPathStation near = position(path, 20.009);
    EXPECT_EQ(near.X, s2.X);
    EXPECT_EQ(near.Z, s2.Z);
    EXPECT_NE(position(path, 20.011).X, s2.X);
}

TEST(BoreholePath, AVerticalStationTakesTheAzimuthOfTheNextInclinedOne)
{
    // Station 0 is vertical; station 1 is not (-88.2 rounds to -88).
    const TWorm path = resampled_path(10, 100, {{0, 0, -90}, {50, 120, -60}});
    // The records are 10 and 40 away and weigh 16 to 1: (16 x -90 - 60) / 17 = -88.235. It is an
    // ASSERT because the checks below need station 1 to count as inclined.
    ASSERT_NEAR(station_of(path, 1).Inclination, -88.235294117647, 1e-9);
    const TPathStation top = position(path, 3);
    EXPECT_EQ(top.Inclination, -90);
    EXPECT_NEAR(top.Azimuth, 120, 1e-12) << "the vertical record at the collar takes the next record's azimuth";
    // Above the collar the collar's own azimuth (0) gives way to that of
    // the first inclined station.
    const TPathStation above = position(path, -5);
    EXPECT_NEAR(above.Azimuth, 120, 1e-12);
    EXPECT_EQ(above.Inclination, -90);
    EXPECT_NEAR(above.Z, 55, 1e-12);

    // Inclinations that round (half to even) to -90 count as vertical:
    // -89.5 does, -89.4 does not.
    TWorm stored(10, 0, 0, 0, 30);
    // The fields are X, Y, Z, depth, azimuth and inclination. Each station has an azimuth of its
    // own, so the result tells which one supplied it.
    stored.AddStation({0, 0, 0, 0, 10, -89.5});
    stored.AddStation({0, 0, -10, 10, 20, -89.5});
    stored.AddStation({0, 0, -20, 20, 30, -89.4});
    stored.AddStation({0, 0, -30, 30, 40, -60});
    // Stations 0 and 1 both round to -90 and are passed over; station 2 rounds to -89 and gives
    // its 30. The search can thus go past the end of the segment asked about.
    EXPECT_EQ(position(stored, 5).Azimuth, 30);
    EXPECT_EQ(position(stored, 15).Azimuth, 30);
    EXPECT_EQ(position(stored, 15).Inclination, -89.5) << "the inclination stays the station's";
    // With no inclined station after it the azimuth stays.
    TWorm all_vertical(10, 0, 0, 0, 20);
    all_vertical.AddStation({0, 0, 0, 0, 10, -90});
    all_vertical.AddStation({0, 0, -10, 10, 20, -90});
    EXPECT_EQ(position(all_vertical, 5).Azimuth, 10);
}

TEST(BoreholePath, CoordinatesNearZeroAreSnappedToZero)
{
    struct {
        double easting, expected_x;
    } cases[] = {
        {5e-7, 0}, {-9.9e-7, 0}, {2e-6, 2e-6}, {-1.5e-6, -1.5e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.easting);
        // Northing 0, and elevation 15 less depth 15, put Y and Z at zero for every case. Azimuth
        // 0 keeps X free of any residue, so only the easting decides X.
        const TWorm path = resampled_path(10, 50, {{0, 0, -90}, {50, 0, -90}}, c.easting, 0, 15);
        const TPathStation p = position(path, 15);
        // The comparison is exact because a coordinate just outside the limit, such as -1.5e-6,
        // must come through unrounded.
        EXPECT_EQ(p.X, c.expected_x);
        EXPECT_EQ(p.Y, 0.0) << "cos(-90) leaves a residue of about 1e-16";
        EXPECT_EQ(p.Z, 0.0);
    }
}

TEST(BoreholePath, StoredStationsMakeAResampledPath)
{
    // Stations read back from the database, 10 apart, while the resolution
    // setting now says 4.
    TWorm path(4, 0, 0, 100, 20);
    // The record's direction differs from that of the first station, so the collar checks below
    // show which of the two was kept.
    path.AddSurvey(0, 5, -80);
    EXPECT_EQ(path.AddStation({0, 0, 100, 0, 90, -60}), 0);
    EXPECT_EQ(path.collar().Azimuth, 90) << "a station at depth 0 sets the collar's direction";
    EXPECT_EQ(path.collar().Inclination, -60);
    EXPECT_EQ(path.survey_count(), 0) << "the survey is discarded";
    EXPECT_EQ(path.AddStation({5, 0, 90, 10, 90, -60}), 1);
    EXPECT_EQ(path.AddStation({10, 0, 80, 20, 90, -60}), 2);
    EXPECT_EQ(path.mode(), TWorm::resampled);
    EXPECT_EQ(path.StationCount(), 3);
    // With the setting of 4, depth 15 would fall in segment 3, which these three stations do not
    // have. With their spacing of 10 it is half way along segment 1.
    const TPathStation p = position(path, 15);
    EXPECT_NEAR(p.X, 7.5, 1e-12) << "segments are found by the stations' own spacing";
    // The stored coordinates count, not the stored direction: a step of 5 at -60 from the station
    // at Z 90 would end at about 85.67.
    EXPECT_NEAR(p.Z, 85, 1e-12);
    double x, y, z;
    path.GetMinCorner(x, y, z);
    EXPECT_EQ(z, 80);
    path.GetMaxCorner(x, y, z);
    EXPECT_EQ(x, 10);

    // A path of one station is that station at every depth.
    TWorm single(10, 0, 0, 0, 0);
    // With one station there is no segment to interpolate or to extend, so the depth plays no
    // part.
    single.AddStation({3, 4, 5, 0, 0, -90});
    for (double depth : {0.0, 7.0, 250.0}) {
        const TPathStation s = position(single, depth);
        EXPECT_EQ(s.X, 3);
        EXPECT_EQ(s.Y, 4);
        EXPECT_EQ(s.Z, 5);
    }
}

TEST(BoreholePath, StationIndexesOutsideThePathAreListErrors)
{
    const TWorm path = resampled_path(10, 100, {{0, 0, -90}, {50, 0, -90}});
    // The path has 12 stations, 0 to 11, so 12 is the first index past the end and -1 the last one
    // before the start.
    for (int index : {-1, 12, 1000}) {
        try {
            TPathStation s;
            path.GetStation(index, s);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
    EXPECT_THROW(station_of(resampled_path(10, 100, {}), 0), EListError) << "a vertical path has no stations";
}

TEST(BoreholePath, ExtentsOfVerticalAndStraightPaths)
{
    double x, y, z;
    const TWorm vertical = resampled_path(10, 80, {});
    // Without stations the extents come from the collar and the bottom, here elevation 50 less the
    // depth of 80.
    vertical.GetMinCorner(x, y, z);
    EXPECT_EQ(z, 50 - 80);
    vertical.GetMaxCorner(x, y, z);
    EXPECT_EQ(z, 50);
    // A depth of 10 x sqrt 2 at azimuth 270 and -45 degrees ends 10 west of the collar and 10
    // below it, at X 90 and Z 40. The largest X is then the collar's own and can be compared
    // exactly.
    const TWorm straight = resampled_path(10, 10 * std::sqrt(2.0), {{0, 270, -45}});
    straight.GetMinCorner(x, y, z);
    EXPECT_NEAR(x, 90, 1e-9);
    EXPECT_NEAR(z, 40, 1e-9);
    straight.GetMaxCorner(x, y, z);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(straight.StationCount(), 0);
}

// ---- The increment from the settings ----

class PathIncrementSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store in use is moved aside and an empty one takes its place, so each test sees only
        // the settings it writes itself.
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        settings_store = std::move(saved_);
        test_env::reset_services();
    }
    // Owns the earlier settings store while a test runs; TearDown moves it back.
    std::unique_ptr<ini_store> saved_;
};

TEST_F(PathIncrementSettings, FixedOrAutomaticResolution)
{
    // All three settings are present, so the results show which one is read: 200 / 50 = 4 with
    // automatic resolution on, the fixed 2.5 with it off.
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", true);
    settings_store->write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 50);
    settings_store->write_float("LOG_OPS", "RESOLUTION", 2.5);
    EXPECT_DOUBLE_EQ(PathIncrement(200), 4);
    EXPECT_DOUBLE_EQ(PathIncrement(0), 0) << "which resampling refuses";
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    EXPECT_DOUBLE_EQ(PathIncrement(200), 2.5);
    settings_store->write_float("LOG_OPS", "RESOLUTION", 0.75);
    EXPECT_DOUBLE_EQ(PathIncrement(200), 0.75) << "read at every call";
}

TEST_F(PathIncrementSettings, AutomaticResolutionWithoutSubdivisionsIsRefused)
{
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", true);
    // 0 would divide by zero and -4 would give a negative increment. Both are refused with a
    // message that names the setting.
    for (int subdivisions : {0, -4}) {
        settings_store->write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", subdivisions);
        try {
            PathIncrement(100);
            ADD_FAILURE() << subdivisions;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("AUTORES_SUBDIVISIONS"), std::string::npos) << e.what();
        }
    }
}

TEST_F(PathIncrementSettings, AMissingSettingIsReportedAndReadsAsZero)
{
    message_scope messages;
    // The missing switch reads as false, so the fixed resolution is asked for next and is missing
    // too, which gives 0. The subdivisions are not read on that way and no message names them.
    EXPECT_EQ(PathIncrement(100), 0);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Error: LOG_OPS:AUTOMATIC_RESOLUTION boolean setting is "
                                                          "undefined.",
                                                          "Error: LOG_OPS:RESOLUTION real setting is undefined."}));
}
