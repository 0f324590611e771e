/*
 * Fills grids from triangles and compares the nodes with planes and means worked out by hand. A
 * lattice_grid gives the fill a target whose callback stores each node and counts the write. The
 * target goes to interpolate_by_triangles with a ready stream, or to triangulation_grid with
 * points that are triangulated first. A stream begins with a default record, and the triangles
 * follow it. The last tests cancel a fill, once through the gauge and event pump of the status
 * line and once through a run context, and expect no node to be set.
 */
#include "gridding/triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/services.h"
#include "core/status.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/support/test_env.h"

namespace {

class TriangulationGrid : public ::testing::Test {
protected:
    void SetUp() override { test_env::fresh_user_folder(); }
    void TearDown() override { test_env::reset_services(); }
};

// A grid lattice with its nodes in memory, counting how often each is set.
struct lattice_grid {
    triangle_grid_target target;
    std::vector<double> nodes;
    std::vector<int> sets;

    // The nodes start at -12345, a value no test expects, so a node that was not written shows up.
    // sets takes its size from nodes and must stay declared after it.
    lattice_grid(int32_t ncols, int32_t nrows, double xmin, double ymin, double xspacing, double yspacing)
        : nodes(static_cast<size_t>(ncols) * nrows, -12345.0), sets(nodes.size(), 0)
    {
        // The callback holds this, so a lattice_grid must stay where it was made: the target of a
        // copy would still write into the first object. Nodes lie column by column; with 3 rows,
        // node (2, 1) is at 2 * 3 + 1 = 7.
        target = {ncols, nrows, xmin, ymin, xspacing, yspacing, [this, nrows](int32_t i, int32_t j, double v) {
                      nodes[static_cast<size_t>(i) * nrows + j] = v;
                      ++sets[static_cast<size_t>(i) * nrows + j];
                  }};
    }
    double node(int32_t i, int32_t j) const { return nodes[static_cast<size_t>(i) * target.nrows + j]; }
    double x(int32_t i) const { return target.xmin + i * target.xspacing; }
    double y(int32_t j) const { return target.ymin + j * target.yspacing; }
};

using gridding_test::one_triangle;

// Stands in for the random numbers of the triangulation with a constant 0, so that a test gets the
// same triangles on each run.
uniform_random no_jitter()
{
    return [] { return 0.0; };
}

} // namespace

TEST_F(TriangulationGrid, NodesInATriangleTakeItsPlaneAndOthersTheDefault)
{
    lattice_grid grid(3, 3, 0, 0, 5, 5);
    test_env::status_capture status;
    ASSERT_TRUE(interpolate_by_triangles(one_triangle(), grid.target, -7.5, false));
    // The triangle lies on z = x + 2 y. Node (1, 1) at (5, 5) is on its long edge and counts as
    // inside, with 5 + 10 = 15; the three nodes beyond that edge take the default.
    const double expected[3][3] = {{0, 10, 20}, {5, 15, -7.5}, {10, -7.5, -7.5}};  // [column][row]
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_DOUBLE_EQ(grid.node(i, j), expected[i][j]) << i << "," << j;
            EXPECT_EQ(grid.sets[static_cast<size_t>(i) * 3 + j], 1);
        }
    EXPECT_EQ(status.lines[0], "X: 0.0 to 10.0 3 nodes.");
    EXPECT_EQ(status.lines[2], "Total Triangles = 1");
}

TEST_F(TriangulationGrid, UndefinedNodesTakeTheInverseSquaredDistanceMeanOfTheVertices)
{
    lattice_grid grid(3, 3, 0, 0, 5, 5);
    // With the last argument true the default of -7.5 is not used. Node (2, 2) gets 0.3 / 0.025 =
    // 12.
    ASSERT_TRUE(interpolate_by_triangles(one_triangle(), grid.target, -7.5, true));
    // (10, 10): squared distances 200, 100, 100 to z 0, 10, 20.
    EXPECT_DOUBLE_EQ(grid.node(2, 2), (10 / 100.0 + 20 / 100.0) / (1 / 200.0 + 2 / 100.0));
    // This node is 50 in squared distance from all three vertices, so their mean would be 10; 15
    // shows that the plane goes first.
    EXPECT_DOUBLE_EQ(grid.node(1, 1), 15.0);
    // Without triangles the nodes stay null.
    lattice_grid empty(2, 2, 0, 0, 1, 1);
    // The stream has its first record and no triangle. The fill still succeeds, and the nodes hold
    // neither the default 3.0 nor their starting value.
    ASSERT_TRUE(interpolate_by_triangles(triangle_stream{triangle_record{}}, empty.target, 3.0, true));
    for (double v : empty.nodes) EXPECT_EQ(v, null_value);
}

// A node on the edge two triangles share takes the first triangle's plane.
TEST_F(TriangulationGrid, TheFirstTriangleOfTheStreamHoldingANodeGivesItsValue)
{
    // The triangles share the edge from (2, 0) to (0, 2) but lie at z = 0 and z = 5, so a node's
    // value tells which of them gave it.
    const triangle_stream stream = {triangle_record{}, triangle_record{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
                                    triangle_record{{2, 0, 5}, {2, 2, 5}, {0, 2, 5}}};
    lattice_grid grid(3, 3, 0, 0, 1, 1);
    ASSERT_TRUE(interpolate_by_triangles(stream, grid.target, -1, false));
    EXPECT_EQ(grid.node(1, 1), 0.0);  // on the shared edge
    EXPECT_EQ(grid.node(2, 2), 5.0);
    EXPECT_EQ(grid.node(2, 0), 0.0);  // a corner of both
    EXPECT_EQ(grid.node(0, 2), 0.0);
    EXPECT_EQ(grid.node(2, 1), 5.0);  // on the second one's edge only
}

TEST_F(TriangulationGrid, APlaneIsReproducedInsideTheHullOfRandomPoints)
{
    std::mt19937_64 generator(99);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<xyz_point> points;
    for (int k = 0; k < 400; ++k) {
        const double x = u(generator), y = u(generator);
        // All points lie on one plane, so the expected value does not depend on which triangles
        // are formed.
        points.push_back({x, y, 3 * x - 2 * y + 7});
    }
    const std::vector<xyz_point> original = points;
    lattice_grid grid(21, 21, 0, 0, 5, 5);
    const auto result = triangulation_grid(points, grid.target, {false, -99.0}, no_jitter());
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.value);
    int inside = 0;
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) {
            const double v = grid.node(i, j);
            // No node of the plane has the value -99: that needs 3 x - 2 y = -106, while the node
            // coordinates are multiples of 5.
            if (v == -99.0) continue;
            ++inside;
            EXPECT_NEAR(v, 3 * grid.x(i) - 2 * grid.y(j) + 7, 1e-9);
        }
    // Without this the loop would also pass if it skipped all 441 nodes.
    EXPECT_GT(inside, 300);
    // The super-triangle points are gone again; the points are as they were.
    ASSERT_EQ(points.size(), original.size());
    EXPECT_EQ(points[0].x, original[0].x);
}

TEST_F(TriangulationGrid, WithEdgePointsEveryNodeHasAValueAndTheSixteenPointsStay)
{
    std::mt19937_64 generator(5);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<xyz_point> points;
    for (int k = 0; k < 60; ++k) points.push_back({u(generator), u(generator), u(generator)});
    // The nodes run from -5 to 105, beyond points that lie between 0 and 100, so the outer ones
    // depend on the 16 added points for a value.
    lattice_grid grid(23, 23, -5, -5, 5, 5);
    const auto result = triangulation_grid(points, grid.target, {true, -99.0}, no_jitter());
    ASSERT_TRUE(result.ok() && result.value);
    EXPECT_EQ(points.size(), 76u);
    for (double v : grid.nodes) {
        EXPECT_NE(v, -99.0);
        EXPECT_GT(v, -1e26);
    }
}

TEST_F(TriangulationGrid, FlatPointsGiveTheirZAtEveryNodeAndStayUnchanged)
{
    // A difference of 1e-6 in z still counts as flat. No edge points are added although they are
    // asked for, so the count stays at 4.
    std::vector<xyz_point> points = {{0, 0, 5}, {10, 0, 5}, {0, 10, 5.000001}, {3, 3, 5}};
    lattice_grid grid(4, 3, 0, 0, 3, 5);
    const auto result = triangulation_grid(points, grid.target, {true, -99.0}, no_jitter());
    ASSERT_TRUE(result.ok() && result.value);
    for (double v : grid.nodes) EXPECT_EQ(v, 5.0);
    EXPECT_EQ(points.size(), 4u);
}

namespace {

using gridding_test::test_gauge;
using gridding_test::press_cancel;

} // namespace

TEST_F(TriangulationGrid, AnAbortSetsNoNode)
{
    test_env::status_capture status;
    test_gauge gauge;
    current_status_monitor->SetGauge(&gauge);
    core_hooks().event_pump = press_cancel;
    lattice_grid grid(5, 5, 0, 0, 5, 5);
    EXPECT_FALSE(interpolate_by_triangles(one_triangle(), grid.target, 0, true));
    for (int n : grid.sets) EXPECT_EQ(n, 0);
    // The gauge is a local of this test, so the monitor must let go of it before it is destroyed.
    current_status_monitor->SetGauge(nullptr);
}

// The fill reports to the run context it is given, not to the status
// line: band 0 gives the progress every 1024 triangles and once at the
// end, and a context that is cancelled stops the fill with no node set.
TEST_F(TriangulationGrid, TheFillReportsToItsRunContextAndStopsWhenItIsCancelled)
{
    std::vector<xyz_point> points;
    // 900 points on the plane z = i + 2 j. Two triangles to each of the 29 x 29 cells would make
    // 1682, enough to pass the 1024 at which progress is first reported.
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) points.push_back({double(i), double(j), double(i + 2 * j)});
    test_env::status_capture status;
    triangle_stream stream;
    collecting_run_context building;
    triangulate_points(points, stream, no_jitter(), building);
    const int64_t count = triangle_count(stream);
    ASSERT_GT(count, 1024);
    ASSERT_FALSE(building.texts(report_severity::status).empty());
    EXPECT_EQ(building.texts(report_severity::status).front(), "Scanning 900 points ...");

    collecting_run_context context;
    lattice_grid grid(10, 10, 0, 0, 3, 3);
    ASSERT_TRUE(interpolate_by_triangles(stream, grid.target, 0, false, context));
    // The division drops the remainder: 1682 triangles would give 1 + 1 = 2 steps, at about 0.61
    // and at 1.
    ASSERT_EQ(context.steps.size(), static_cast<size_t>(count / 1024 + 1));
    EXPECT_DOUBLE_EQ(context.steps.front(), 1024.0 / static_cast<double>(count));
    EXPECT_EQ(context.steps.back(), 1.0);
    // The plane z = x + 2 y through the lattice's nodes.
    EXPECT_NEAR(grid.nodes[static_cast<size_t>(3) * 10 + 4], 9 + 2 * 12, 1e-9);
    // The text after the check is evaluated only when it fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(status.lines.empty()) << status.lines.front();

    collecting_run_context cancelled;
    cancelled.cancel = true;
    lattice_grid untouched(10, 10, 0, 0, 3, 3);
    EXPECT_FALSE(interpolate_by_triangles(stream, untouched.target, 0, true, cancelled));
    for (int n : untouched.sets) EXPECT_EQ(n, 0);
}
