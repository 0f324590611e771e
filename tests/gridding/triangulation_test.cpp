/*
 * Checks the triangulation and the edge points on inputs small enough to work by hand, and on
 * larger sets judged by separately written geometry. triangulate_points puts three super-triangle
 * points in front of the caller's vector, jitters z there and fills a stream whose record 0 is a
 * placeholder; input i is then found at i + 3 and triangles start at record 1. delaunay_triangles
 * instead returns positions in the untouched input. The random source is passed in, so a constant
 * 0 leaves z as given.
 */
#include "gridding/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/general_routines.h"
#include "core/globals.h"
#include "core/services.h"
#include "tests/support/test_env.h"

namespace {

// The edge-point tests work in the global user_folder and one of them points it elsewhere, so
// setup and teardown run around each test.
class Triangulation : public ::testing::Test {
protected:
    void SetUp() override { test_env::fresh_user_folder(); }
    void TearDown() override { test_env::reset_services(); }
};

// Values stay between 0 and 50, and the seed test further down relies on that range for its jitter
// limit.
std::vector<xyz_point> random_points(uint64_t seed, int n, double size = 1000.0)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> coordinate(0.0, size), value(0.0, 50.0);
    std::vector<xyz_point> points(n);
    for (auto& p : points) p = {coordinate(generator), coordinate(generator), value(generator)};
    return points;
}

// The lambda holds its own copy of r, so it remains valid after this function returns.
uniform_random constant_random(double r)
{
    return [r] { return r; };
}

// Positive for counter-clockwise corners, negative for clockwise, 0 for points on one line: (0,0),
// (1,0), (0,1) gives 0.5.
double signed_area(const xyz_point& a, const xyz_point& b, const xyz_point& c)
{
    return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

// Vertices come in ascending position, so the winding may go either way and each area needs its
// absolute value. Compared with the hull's area, a hole makes the sum too small and an overlap
// makes it too large.
double stream_area(const triangle_stream& stream)
{
    double area = 0;
    for (size_t k = 1; k < stream.size(); ++k) area += std::fabs(signed_area(stream[k].p1, stream[k].p2, stream[k].p3));
    return area;
}

// The convex hull's area by the monotone chain, written here on its own.
double hull_area(std::vector<xyz_point> points)
{
    // Sorting by x, then y, is what lets one sweep build one side of the hull. The vector was
    // taken by value, so the caller's order survives.
    std::sort(points.begin(), points.end(), [](auto& l, auto& r) { return std::tie(l.x, l.y) < std::tie(r.x, r.y); });
    std::vector<xyz_point> hull;
    for (int pass = 0; pass < 2; ++pass) {
        // The first sweep builds the lower side and the second, over the reversed points, the
        // upper one. base keeps the second sweep from popping points of the first.
        const size_t base = hull.size();
        for (const auto& p : points) {
            while (hull.size() >= base + 2 && signed_area(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
            hull.push_back(p);
        }
        // The last point of a sweep is the first of the next, so it is dropped here to appear
        // once. The function needs at least one point.
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    double area = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const auto& p = hull[i];
        const auto& q = hull[(i + 1) % hull.size()];
        // Shoelace terms add up to twice the signed area; the unit square gives 2, halved at the
        // end.
        area += p.x * q.y - q.x * p.y;
    }
    return std::fabs(area) / 2.0;
}

// No point lies clearly inside a triangle's circumcircle (long double,
// with a relative margin: an independent check of the empty circle).
int circle_violations(const std::vector<xyz_point>& points, const std::vector<index_triangle>& triangles)
{
    int violations = 0;
    for (const auto& t : triangles) {
        const long double ax = points[t.a].x, ay = points[t.a].y, bx = points[t.b].x, by = points[t.b].y,
                          cx = points[t.c].x, cy = points[t.c].y;
        // d is four times the signed area and (ux, uy) is the circle's centre. For (0,0), (2,0),
        // (0,2), d is 8, the centre (1, 1) and r2 is 2.
        const long double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
        const long double ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) +
                                (cx * cx + cy * cy) * (ay - by)) / d;
        const long double uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) +
                                (cx * cx + cy * cy) * (bx - ax)) / d;
        const long double r2 = (ax - ux) * (ax - ux) + (ay - uy) * (ay - uy);
        for (const auto& p : points) {
            const long double d2 = (p.x - ux) * (p.x - ux) + (p.y - uy) * (p.y - uy);
            // The triangle's own corners are among the points and lie at r2 up to rounding, so the
            // margin keeps them, and others on the circle, from counting. With r2 = 2 a point must
            // come closer than 2 - 2e-9.
            if (d2 < r2 * (1 - 1e-9L)) ++violations;
        }
    }
    return violations;
}

} // namespace

// ------------------------------------------------------------ the stream

TEST_F(Triangulation, ThreePointsGiveOneRecordAfterThePlaceholderWithTheSuperTriangleInFront)
{
    std::vector<xyz_point> points = {{10, 0, 1}, {0, 0, 2}, {4, 8, 3}};
    triangle_stream stream;
    test_env::status_capture status;
    triangulate_points(points, stream, constant_random(0.0));

    ASSERT_EQ(stream.size(), 2u);
    // triangle_count leaves the placeholder out, so two records make one triangle.
    EXPECT_EQ(triangle_count(stream), 1);
    const triangle_record& placeholder = stream[0];
    EXPECT_EQ(std::make_tuple(placeholder.p1.x, placeholder.p2.y, placeholder.p3.z), std::make_tuple(0.0, 0.0, 0.0));
    // Ascending positions: (10, 0) was first, (0, 0) second, (4, 8) third.
    EXPECT_EQ(std::make_tuple(stream[1].p1.x, stream[1].p1.y, stream[1].p1.z), std::make_tuple(10.0, 0.0, 1.0));
    EXPECT_EQ(std::make_tuple(stream[1].p2.x, stream[1].p2.y, stream[1].p2.z), std::make_tuple(0.0, 0.0, 2.0));
    EXPECT_EQ(std::make_tuple(stream[1].p3.x, stream[1].p3.y, stream[1].p3.z), std::make_tuple(4.0, 8.0, 3.0));

    // Extent 0..10 by 0..8: d = 20, centre (5, 4).
    ASSERT_EQ(points.size(), 6u);
    // The corners are the centre moved by (0, d), (-d, -d) and (d, -d): 4 + 20 = 24, 5 - 20 = -15,
    // 4 - 20 = -16.
    const double expected[3][3] = {{5, 24, 0}, {-15, -16, 0}, {25, -16, 0}};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::make_tuple(points[k].x, points[k].y, points[k].z),
                  std::make_tuple(expected[k][0], expected[k][1], expected[k][2]));
    // Six points with the corners as their hull: 2 x 6 - 2 - 3 = 7.
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.front(), "Scanning 3 points ...");
    // The message counts the network while the corners are still in it, so it says 7 where
    // triangle_count says 1.
    EXPECT_EQ(status.lines.back(), "Done creating 7 triangle network.");

    // Taking the three front points away makes positions match the input again.
    remove_super_triangle_points(points);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 10.0);
}

// A thin triangle's circumcircle reaches past the super-triangle's
// corners; it is still the network of its three points.
TEST_F(Triangulation, AThinTriangleIsStillATriangle)
{
    // The circle through these points has its centre at (50, -1249.5) and a radius of 1250.5, over
    // twelve times the width of the data.
    std::vector<xyz_point> points = {{0, 0, 1}, {100, 0, 2}, {50, 1, 3}};
    triangle_stream stream;
    triangulate_points(points, stream, constant_random(0.0));
    EXPECT_EQ(triangle_count(stream), 1);
}

TEST_F(Triangulation, CollinearAndCoincidentPointsGiveThePlaceholderAlone)
{
    // Beside too few points, these are level, upright and slanted lines, some out of order or with
    // repeated places. In the last case each y is still exactly twice its x as a double, because
    // doubling changes only the exponent, so the three points are exactly collinear.
    const std::vector<std::vector<xyz_point>> cases = {
        {},
        {{5, 5, 1}},
        {{1, 1, 1}, {2, 2, 2}},
        {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}},
        {{7, 0, 1}, {7, 3, 2}, {7, -4, 3}, {7, 3, 5}},
        {{0, 0, 0}, {3, 3, 1}, {1, 1, 2}, {2, 2, 3}, {1, 1, 4}},
        {{4, 4, 0}, {4, 4, 1}, {4, 4, 2}},
        {{0.1, 0.2, 0}, {0.3, 0.6, 1}, {0.7, 1.4, 2}},  // y = 2 x, not exact in binary
    };
    for (const auto& points_in : cases) {
        std::vector<xyz_point> points = points_in;
        triangle_stream stream;
        triangulate_points(points, stream, constant_random(0.5));
        EXPECT_EQ(stream.size(), 1u) << points_in.size() << " points";
        // The super-triangle points are put in front even when there is no triangle, or no input
        // at all.
        EXPECT_EQ(points.size(), points_in.size() + 3);
    }
}

TEST_F(Triangulation, NoPointsAndOnePlaceGiveNoTriangleInTheCount)
{
    for (const auto& points_in : std::vector<std::vector<xyz_point>>{{}, {{3, 3, 1}, {3, 3, 2}}}) {
        std::vector<xyz_point> points = points_in;
        triangle_stream stream;
        test_env::status_capture status;
        triangulate_points(points, stream, constant_random(0.0));
        // The rule of 2 n + 1 triangles with the corners would give 1 for no points and 3 for one
        // place, yet the message reports 0 in both cases.
        EXPECT_EQ(status.lines.back(), "Done creating 0 triangle network.");
    }
}

// A point at the place of an earlier one stays in the array but not in
// the network, which stays whole: no hole, no overlap, nothing degenerate.
TEST_F(Triangulation, ACoincidentPointIsLeftOutOfTheNetwork)
{
    // Four corners of a square and one inner point give 2 x 5 - 2 - 4 = 4 triangles. The two
    // repeats carry z values of their own, 9 and 8, and the zero jitter keeps those recognisable
    // in the stream.
    std::vector<xyz_point> points = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {5, 4, 5}, {10, 0, 9}, {5, 4, 8}};
    triangle_stream stream;
    test_env::status_capture status;
    triangulate_points(points, stream, constant_random(0.0));
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(triangle_count(stream), 4);
    EXPECT_DOUBLE_EQ(stream_area(stream), 100.0);
    for (size_t k = 1; k < stream.size(); ++k) {
        EXPECT_NE(std::fabs(signed_area(stream[k].p1, stream[k].p2, stream[k].p3)), 0.0);
        for (const xyz_point* v : {&stream[k].p1, &stream[k].p2, &stream[k].p3}) {
            EXPECT_NE(v->z, 9.0) << "the later (10, 0) is in the network";
            EXPECT_NE(v->z, 8.0) << "the later (5, 4) is in the network";
        }
    }
    // Five distinct points and the corners: 2 x 5 + 1.
    EXPECT_EQ(status.lines.back(), "Done creating 11 triangle network.");
}

TEST_F(Triangulation, PointsWithoutAFiniteXOrYAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<xyz_point> points = {{nan, 5, 1}, {0, 0, 2}, {10, 0, 3}, {3, inf, 4}, {0, 10, 5}, {10, 10, 6}};
    // Points 0 and 3 are passed over without renumbering the rest, so the triangles refer to 1, 2,
    // 4 and 5. Those four form a square, hence two triangles.
    const auto triangles = delaunay_triangles(points);
    ASSERT_EQ(triangles.size(), 2u);
    for (const auto& t : triangles)
        for (const int32_t v : {t.a, t.b, t.c}) EXPECT_TRUE(v != 0 && v != 3) << v;
}

// ------------------------------------------------------------ general position

// Points on a lattice are four by four on one circle; the exact tests
// still give a proper triangulation of the square (two triangles a cell).
TEST_F(Triangulation, LatticePointsGiveTwoTrianglesPerCellCoveringTheSquare)
{
    struct lattice {
        int n;
        double origin, step;
    } cases[] = {{2, 0, 1}, {10, 0, 1}, {7, 1000.1, 0.1}, {12, -3e5, 25}};
    for (const auto& c : cases) {
        std::vector<xyz_point> points;
        for (int i = 0; i < c.n; ++i)
            for (int j = 0; j < c.n; ++j) points.push_back({c.origin + i * c.step, c.origin + j * c.step, 1.0 * i});
        triangle_stream stream;
        triangulate_points(points, stream, constant_random(0.0));
        // The general count agrees: for n = 10 there are 100 points with 36 on the border, and 2 x
        // 100 - 2 - 36 = 162 = 2 x 81.
        const int cells = (c.n - 1) * (c.n - 1);
        EXPECT_EQ(triangle_count(stream), 2 * cells) << c.n;
        // points[3] is the first input point, behind the three super-triangle points, and the last
        // is the opposite corner. Measuring between them uses the rounded coordinates instead of
        // the nominal step.
        const double side = (points.back().x - points[3].x);
        EXPECT_NEAR(stream_area(stream), side * side, 1e-9 * side * side) << c.n;
        for (size_t k = 1; k < stream.size(); ++k)
            EXPECT_GT(std::fabs(signed_area(stream[k].p1, stream[k].p2, stream[k].p3)), 0.0);
    }
}

// Points at the extent's corners and sides, where the super-triangle is
// closest, and long thin extents: the network is the Delaunay
// triangulation of the points, over their whole convex hull.
TEST_F(Triangulation, PointsNearTheSuperTriangleCoverTheirHullWithEmptyCircles)
{
    struct layout {
        const char* name;
        double width, height;
        bool on_border;
    } cases[] = {
        {"square", 1000, 1000, false},
        {"square with points on its border", 1000, 1000, true},
        {"long in x", 1e5, 1, false},
        {"long in y", 2, 5e4, true},
    };
    for (const auto& c : cases) {
        std::mt19937_64 generator(42);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::vector<xyz_point> points;
        for (int k = 0; k < 300; ++k) points.push_back({u(generator) * c.width, u(generator) * c.height, u(generator)});
        if (c.on_border)
            for (int k = 0; k < 40; ++k) {
                const double t = u(generator);
                // The rows are the bottom, right, top and left sides of the unit square. k % 4
                // takes them in turn, so each side gets ten points, and scaling by 0 or 1 leaves
                // them exactly on it.
                const double corner[4][2] = {{t, 0}, {1, t}, {1 - t, 1}, {0, 1 - t}};
                points.push_back({corner[k % 4][0] * c.width, corner[k % 4][1] * c.height, 0});
            }
        // The circle check needs positions that match points, which this call gives.
        // triangulate_points changes its vector, so it works on a copy, and the equal counts below
        // tie the two results together.
        const auto triangles = delaunay_triangles(points);
        EXPECT_EQ(circle_violations(points, triangles), 0) << c.name;
        triangle_stream stream;
        std::vector<xyz_point> work = points;
        triangulate_points(work, stream, constant_random(0.0));
        EXPECT_EQ(triangle_count(stream), static_cast<int64_t>(triangles.size())) << c.name;
        const double hull = hull_area(points);
        EXPECT_NEAR(stream_area(stream), hull, 1e-9 * hull) << c.name;
    }
}

TEST_F(Triangulation, TrianglesListAscendingPositionsInSortedOrder)
{
    const auto points = random_points(7, 500);
    // For 500 points the count is 998 less the hull points, so the limit of 900 allows up to 97 of
    // them.
    const auto triangles = delaunay_triangles(points);
    // Every triangle of n points in general position: 2 n - 2 - hull points.
    EXPECT_GT(triangles.size(), 900u);
    for (size_t k = 0; k < triangles.size(); ++k) {
        EXPECT_LT(triangles[k].a, triangles[k].b);
        EXPECT_LT(triangles[k].b, triangles[k].c);
        if (k > 0) {
            // Strictly ascending triples also mean that no triangle is listed twice.
            EXPECT_LT(std::tie(triangles[k - 1].a, triangles[k - 1].b, triangles[k - 1].c),
                      std::tie(triangles[k].a, triangles[k].b, triangles[k].c));
        }
    }
}

// ------------------------------------------------------------ the z jitter

TEST_F(Triangulation, TheJitterTakesOneNumberPerPointInOrderScaledByTheZRange)
{
    std::vector<xyz_point> points = {{0, 0, 100}, {10, 0, 300}, {0, 10, 200}};
    const std::vector<double> numbers = {0.5, 0.0, 0.999};
    size_t next = 0;
    triangle_stream stream;
    // at() throws if a fourth number is asked for, and next shows that all three were used.
    triangulate_points(points, stream, [&] { return numbers.at(next++); });
    EXPECT_EQ(next, 3u);
    // z range 200: up to 200 / 100000 = 0.002.
    EXPECT_DOUBLE_EQ(points[3].z, 100.001);
    EXPECT_DOUBLE_EQ(points[4].z, 300.0);
    // 0.999 x 0.002 = 0.001998 on top of 200. The number 0.0 left the second point at exactly 300.
    EXPECT_DOUBLE_EQ(points[5].z, 200.001998);
    // The stream carries the jittered z, not the value passed in.
    EXPECT_DOUBLE_EQ(stream[1].p1.z, 100.001);
}

TEST_F(Triangulation, TheSameSeedGivesTheSameZAndOtherSeedsTheSameTrianglesWithinTheJitter)
{
    const auto original = random_points(11, 200);
    // Each run starts from its own copy, since the triangulation changes the vector it is given.
    const auto run = [&](uint64_t seed) {
        std::vector<xyz_point> points = original;
        triangle_stream stream;
        triangulate_points(points, stream, seeded_random(seed));
        return std::make_pair(points, stream);
    };
    const auto [points1, stream1] = run(5);
    const auto [points2, stream2] = run(5);
    const auto [points3, stream3] = run(6);
    ASSERT_EQ(stream1.size(), stream2.size());
    ASSERT_EQ(stream1.size(), stream3.size());
    bool any_differs = false;
    // Index i - 3 leads back to the original point. The seeds need to differ at one point only, as
    // two single draws could happen to agree.
    for (size_t i = 3; i < points1.size(); ++i) {
        EXPECT_EQ(points1[i].z, points2[i].z);
        any_differs |= points1[i].z != points3[i].z;
        for (const auto* p : {&points1[i], &points3[i]}) {
            EXPECT_GE(p->z, original[i - 3].z);
            // The random numbers stay below 1 and the z range cannot exceed 50, so a jitter is
            // under 0.0005 and never negative.
            EXPECT_LT(p->z, original[i - 3].z + 50.0 / 100000);
        }
    }
    EXPECT_TRUE(any_differs);
    for (size_t k = 1; k < stream1.size(); ++k) {
        EXPECT_EQ(std::tie(stream1[k].p1.x, stream1[k].p2.y, stream1[k].p3.x),
                  std::tie(stream3[k].p1.x, stream3[k].p2.y, stream3[k].p3.x));
        EXPECT_EQ(stream1[k].p2.z, stream2[k].p2.z);
    }
}

// ------------------------------------------------------------ edge points

TEST_F(Triangulation, EdgePointsGoAroundTheExtentWithInverseDistanceValues)
{
    // (0, 0) lies on the first edge point; (4, 2) on the upper right one.
    std::vector<xyz_point> points = {{0, 0, 10}, {4, 2, 30}, {1, 1, 20}};
    // The returned error converts to false on success. The sixteen new points go behind the three
    // data points, which keep their places.
    ASSERT_FALSE(add_edge_points(points));
    ASSERT_EQ(points.size(), 19u);
    EXPECT_EQ(points[1].z, 30.0);
    // The walk starts at the lower left, goes up the left side, along the top, down the right side
    // and back along the bottom, meeting each corner once. Quarters are exact in binary, so plain
    // equality holds.
    const double fractions[16][2] = {{0, 0}, {0, 0.25}, {0, 0.5}, {0, 0.75}, {0, 1}, {0.25, 1}, {0.5, 1}, {0.75, 1},
                                     {1, 1}, {1, 0.75}, {1, 0.5}, {1, 0.25}, {1, 0}, {0.75, 0}, {0.5, 0}, {0.25, 0}};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(points[3 + k].x, fractions[k][0] * 4) << k;
        EXPECT_EQ(points[3 + k].y, fractions[k][1] * 2) << k;
    }
    // At zero distance the weight 1 / distance has no value, so the data point's own z is
    // expected.
    EXPECT_EQ(points[3].z, 10.0);   // at (0, 0)
    EXPECT_EQ(points[11].z, 30.0);  // at (4, 2)
    // (0, 2): distances 2, 4 and sqrt 2 to the three points.
    const double r2 = std::sqrt(2.0);
    // Weights are the plain inverse distance, not its square: 26.642 / 1.4571 is about 18.284.
    // points[7] is the fifth edge point, the upper left corner.
    EXPECT_DOUBLE_EQ(points[7].z, (10 / 2.0 + 30 / 4.0 + 20 / r2) / (1 / 2.0 + 1 / 4.0 + 1 / r2));

    // The work file was one of the user folder's temporary files, and it
    // is gone; only the run's record of its temporaries is left.
    ASSERT_FALSE(temp_files_made().empty());
    // rfind with start 0 can match only at the very beginning, so this tests for a prefix.
    EXPECT_EQ(temp_files_made().back().rfind(user_folder + "Edge", 0), 0u) << temp_files_made().back();
    for (const auto& entry : std::filesystem::directory_iterator(user_folder))
        EXPECT_TRUE(is_temp_files_record_name(entry.path().filename().string())) << entry.path();
}

TEST_F(Triangulation, WithEdgePointsTheNetworkCoversTheDataRectangle)
{
    std::vector<xyz_point> points = random_points(3, 150, 500.0);
    // These two points set the x limits at -20 and 600, which gives the width of 620 below. The y
    // limits come from the random points and have to be found by the loop.
    points.push_back({-20, 130, 1});
    points.push_back({600, 333, 1});
    double ymin = 1e27, ymax = -1e27;
    for (const auto& p : points) ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    // The edge points must be added before triangulating. Their four corners then make the hull
    // the full rectangle, where the data alone would cover only its own smaller hull.
    ASSERT_FALSE(add_edge_points(points));
    triangle_stream stream;
    triangulate_points(points, stream, constant_random(0.0));
    EXPECT_NEAR(stream_area(stream), 620.0 * (ymax - ymin), 1e-6);
}

TEST_F(Triangulation, AnEdgePointFileThatCannotBeWrittenLeavesThePointsAlone)
{
    // The folder does not exist, so the work file cannot be created there.
    user_folder = test_env::home() + "/no such folder/";
    std::vector<xyz_point> points = {{0, 0, 1}, {1, 1, 2}};
    const io_error error = add_edge_points(points);
    EXPECT_EQ(error.code, io_error_code::cannot_write);
    EXPECT_NE(error.text.find("no such folder"), std::string::npos) << error.text;
    // A failed call adds none of its sixteen points.
    EXPECT_EQ(points.size(), 2u);
}
