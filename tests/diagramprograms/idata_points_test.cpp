// The I-Data extractor over a fixture project: interval means on a
// vertical and a straight hole, resampling at multiples of the interval,
// a disabled hole and null values left out, the strata, range and
// duplicate filters with their summary, and the message when nothing is
// found.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "striplogs/point_extractors.h"
#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/extractor_test_support.h"

namespace {

const double cos30 = std::cos(30 * 3.14159265358979323846 / 180);

struct IDataPoints : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::string folder;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("IData");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        ini_store& s = *settings_store;
        extractor_test::let_every_point_through(s);
        // Inserted B first, listed A first (by name); C is disabled and
        // alone holds track 2.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'B', 300, 100, 30, 40, 1, 2), (2, 'A', 100, 200, 50, 30, 1, 1), (3, 'C', 0, 0, 0, 10, 0, 1);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 90, -30);"
            "INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0), (2, 'Zn', 0), "
            "(3, 'Au', 0);"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(2, 1, 0, 10, 1.5), (2, 1, 10, 20, NULL), (2, 1, 20, 30, 3.0), (1, 1, 0, 20, 2.0), (3, 2, 0, 5, 7.0);");
    }
    void TearDown() override
    {
        messages.reset();
        project_test::end_data_module();
    }
    void sql(const std::string& text) { extractor_test::run_sql(text); }
};

void expect_point(const xyzg_point& p, double x, double y, double z, double g)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
    EXPECT_DOUBLE_EQ(p.g, g);
}

TEST_F(IDataPoints, IntervalMeansInNameOrder)
{
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(extract_idata_points(1, points, false, 0, r));
    ASSERT_EQ(points.size(), 3u);
    // A (vertical): the midpoints of 0-10 and 20-30; the null interval
    // gives nothing. B (straight, east 30 degrees down): the mean of the
    // positions at 0 and 20 is the position at 10.
    expect_point(points[0], 100, 200, 45, 1.5);
    expect_point(points[1], 100, 200, 25, 3.0);
    expect_point(points[2], 300 + 10 * cos30, 100, 25, 2.0);
    EXPECT_NEAR(r.xmin, 100, 1e-9);
    EXPECT_NEAR(r.xmax, 300 + 10 * cos30, 1e-9);
    EXPECT_DOUBLE_EQ(r.zmin, 25);
    EXPECT_DOUBLE_EQ(r.zmax, 45);
    EXPECT_DOUBLE_EQ(r.gmin, 1.5);
    EXPECT_DOUBLE_EQ(r.gmax, 3.0);
}

TEST_F(IDataPoints, ResampledAtMultiplesOfTheInterval)
{
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(extract_idata_points(1, points, true, 4, r));
    // A: 0, 4, 8 in [0, 10) and 20, 24, 28 in [20, 30); B: 0 to 16 in
    // [0, 20) (20 itself is the interval's end).
    ASSERT_EQ(points.size(), 11u);
    const double a_depths[] = {0, 4, 8, 20, 24, 28};
    for (int n = 0; n < 6; ++n) expect_point(points[std::size_t(n)], 100, 200, 50 - a_depths[n], n < 3 ? 1.5 : 3.0);
    for (int n = 0; n < 5; ++n)
        expect_point(points[std::size_t(6 + n)], 300 + 4 * n * cos30, 100, 30 - 2.0 * n, 2.0);
    // A step of 0 would never end.
    EXPECT_FALSE(extract_idata_points(1, points, true, 0, r));
    EXPECT_TRUE(points.empty());
}

TEST_F(IDataPoints, NothingFoundIsReported)
{
    // Track 2 lives only in the disabled hole; track 3 has no interval.
    for (int64_t track : {2, 3}) {
        std::vector<xyzg_point> points;
        xyzg_ranges r;
        r.xmin = 123;
        points.push_back({1, 2, 3, 4});
        messages->messages.clear();
        EXPECT_FALSE(extract_idata_points(track, points, false, 0, r)) << track;
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(r.xmin, 123);
        ASSERT_FALSE(messages->texts().empty());
        EXPECT_NE(messages->texts().back().find("No points located for i-data ..."), std::string::npos);
    }
}

TEST_F(IDataPoints, FiltersAndTheirSummary)
{
    ini_store& s = *settings_store;
    // An upper surface at 40: A's first point (z 45) lies above it.
    grid_object upper;
    upper.set_dimensions({0, 400, 100, 5, 0, 300, 100, 4});
    upper.initialize(40);
    ASSERT_FALSE(upper.save_to_file(folder + "/upper.grd"));
    s.write_bool("STRATABOUND", "UPPER_FILTER", true);
    s.write_bool("STRATABOUND", "IGNORE_POINTS", true);
    s.write_string("STRATABOUND", "SUPERFACE_GRID", folder + "/upper.grd");
    // Range: g up to 2.5 (A's 3.0 goes).
    s.write_bool("XYZG_FILTER", "FILTER", true);
    s.write_bool("XYZG_FILTER", "G_FILTER", true);
    s.write_float("XYZG_FILTER", "G_MIN", 0);
    s.write_float("XYZG_FILTER", "G_MAX", 2.5);
    // A duplicate of B's point: the same midpoint from another interval.
    sql("INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (1, 1, 5, 15, 2.25);");
    s.write_bool("DUPECHECK", "ACTIVE", true);
    s.write_bool("SHOWFILTER", "ACTIVE", true);
    std::vector<xyzg_point> points;
    xyzg_ranges r;
    ASSERT_TRUE(extract_idata_points(1, points, false, 0, r));
    ASSERT_EQ(points.size(), 1u);
    expect_point(points[0], 300 + 10 * cos30, 100, 25, 2.0);
    ASSERT_FALSE(messages->texts().empty());
    EXPECT_EQ(messages->texts().back(),
              "Filter Results:\r\r   1 points will be included in the subsequent computation.\r"
              "   1 points have been removed by the range filter.\r"
              "   1 points have been removed by the strata filter.\r"
              "   1 points have been removed by the duplicate point filter.");
}

} // namespace
