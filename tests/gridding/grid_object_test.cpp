// The grid model: node access and the z range, nearest columns and rows,
// faults crossed, and the lattice comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/grid_object.h"
#include "tests/support/test_env.h"

namespace {

// Checks a grid held in memory, without files. The tests of nodes and lattices build their grid
// here from an origin, spacings and node counts; xmax and ymax follow as origin plus (count - 1)
// spacings, so the extents agree with the counts. set_dimensions allocates the nodes, and later
// calls to set_node, get_node and initialize update the z range the grid carries. The fault test
// needs no lattice and fills only the fault list.
grid_object lattice(double xmin, double ymin, double xspacing, double yspacing, int32_t ncols, int32_t nrows)
{
    grid_dimensions d;
    d.xmin = xmin;
    d.ymin = ymin;
    d.xspacing = xspacing;
    d.yspacing = yspacing;
    d.ncols = ncols;
    d.nrows = nrows;
    d.xmax = xmin + (ncols - 1) * xspacing;
    d.ymax = ymin + (nrows - 1) * yspacing;
    grid_object g;
    g.set_dimensions(d);
    return g;
}

TEST(GridObject, NewObjectIsEmptyAndDimensionsAllocateZeros)
{
    grid_object empty;
    EXPECT_EQ(empty.ncols, 0);
    EXPECT_EQ(empty.zmin, 0);
    EXPECT_FALSE(empty.has_faults);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_EQ(empty.get_node(0, 0), 0.0);

    grid_object g = lattice(10, 20, 2, 3, 4, 5);
    ASSERT_EQ(g.nodes.size(), 4u);
    ASSERT_EQ(g.nodes[3].size(), 5u);
    // The inverted range means that no value has been counted yet: the allocated zeros do not
    // enter it, and the first defined value will set both ends.
    EXPECT_EQ(g.zmin, 1e27);
    EXPECT_EQ(g.zmax, -1e27);
    EXPECT_EQ(g.x_of_column(3), 16);
    EXPECT_EQ(g.y_of_row(4), 32);
}

TEST(GridObject, ZRangeWidensOnlyByDefinedValuesThatPass)
{
    grid_object g = lattice(0, 0, 1, 1, 3, 2);
    g.set_node(0, 0, 5);
    g.set_node(1, 0, NULL_NODE);
    g.set_node(2, 0, -5e26);   // below -1e26: not a defined value here
    g.set_node(0, 1, -3);
    EXPECT_EQ(g.zmin, -3);
    EXPECT_EQ(g.zmax, 5);

    // Nodes read outside the lattice give 0 and leave the range alone.
    g.zmin = 1e27;
    g.zmax = -1e27;
    const int32_t outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}};
    for (const auto& ij : outside) {
        EXPECT_EQ(g.get_node(ij[0], ij[1]), 0.0);
        EXPECT_EQ(g.zmin, 1e27);
    }
    EXPECT_EQ(g.get_node(2, 0), -5e26);
    EXPECT_EQ(g.zmin, 1e27) << "-5e26 is not counted";
    // Reading widens the range just as writing does: after the reset to an inverted range, this
    // single read of -3 sets both ends.
    EXPECT_EQ(g.get_node(0, 1), -3);
    EXPECT_EQ(g.zmin, -3);
    EXPECT_EQ(g.zmax, -3);
}

TEST(GridObject, InitializeFillsEveryNodeAndDropsFaults)
{
    grid_object g = lattice(0, 0, 1, 1, 3, 4);
    g.has_faults = true;
    {
        test_env::status_capture status;
        g.initialize(7.5);
        ASSERT_EQ(status.lines.size(), 2u);
        EXPECT_EQ(status.lines[0], "Initializing grid ...");
        // 3 x 4 nodes of 8 bytes each give 96.
        EXPECT_EQ(status.lines[1], "Required Memory = 96");
    }
    EXPECT_FALSE(g.has_faults);
    for (const auto& column : g.nodes)
        for (double v : column) EXPECT_EQ(v, 7.5);
    EXPECT_EQ(g.zmin, 7.5);
    EXPECT_EQ(g.zmax, 7.5);
}

TEST(GridObject, NearestColumnAndRowHalvesToEvenWithoutClamp)
{
    grid_object g = lattice(100, -50, 10, 5, 5, 5);
    // (x - 100) / 10 is rounded with ties to even: 105 gives 0.5 and column 0, 115 gives 1.5 and
    // 2, 125 gives 2.5 and 2. The result can be negative or past the last column (1000 gives 90),
    // so it has to be checked before it is used as an index. Quotients beyond int32_t stop at its
    // limits.
    const struct {
        double x;
        int32_t column;
    } columns[] = {
        {100, 0}, {104.9, 0}, {105, 0}, {115, 2}, {125, 2}, {135, 4},
        {95, 0},  {85, -2},   {75, -2}, {1000, 90}, {-1e300, std::numeric_limits<int32_t>::min()},
        {1e300, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : columns) EXPECT_EQ(g.column_of_x(c.x), c.column) << c.x;
    EXPECT_EQ(g.row_of_y(-47.5), 0);
    EXPECT_EQ(g.row_of_y(-42.5), 2);
    EXPECT_EQ(g.row_of_y(-60), -2);
    EXPECT_EQ(g.column_of_x(std::nan("")), std::numeric_limits<int32_t>::min());
    // 10 / 0 is positive infinity, which ends at the upper limit.
    g.xspacing = 0;
    EXPECT_EQ(g.column_of_x(110), std::numeric_limits<int32_t>::max());
}

TEST(GridObject, CrossesFaultOnlyStrictlyInsideBothSegments)
{
    grid_object g;
    // has_faults stays false here, so crossings are found from the list alone.
    g.faults = {{0, 0, 10, 0}, {20, -5, 20, 5}};
    const struct {
        double x1, y1, x2, y2;
        bool crosses;
        const char* what;
    } cases[] = {
        {5, -1, 5, 1, true, "through the first"},
        {20, 1, 25, 1, false, "starts on the second"},
        {15, -1, 25, 1, true, "through the second"},
        {5, 1, 5, 3, false, "above the first"},
        {0, -1, 0, 1, false, "through the first's end"},
        {-5, 0, 15, 0, false, "along the first"},
        {12, -1, 12, 1, false, "between the two"},
    };
    for (const auto& c : cases) EXPECT_EQ(g.crosses_fault(c.x1, c.y1, c.x2, c.y2), c.crosses) << c.what;
    EXPECT_FALSE(grid_object().crosses_fault(5, -1, 5, 1));
}

TEST(GridObject, LatticesMatchWithinOneTenMillionth)
{
    const grid_object a = lattice(0, 0, 1, 2, 4, 3);
    const struct {
        double dxmin, dymin, dxs, dys;
        int32_t dcols, drows;
        bool match;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, true},     {5e-8, 0, 0, 0, 0, 0, true},  {2e-7, 0, 0, 0, 0, 0, false},
        {0, -2e-7, 0, 0, 0, 0, false}, {0, 0, 5e-8, 0, 0, 0, true}, {0, 0, 0, 3e-7, 0, 0, false},
        {0, 0, 0, 0, 1, 0, false},    {0, 0, 0, 0, 0, -1, false},
    };
    for (const auto& c : cases) {
        // The spacing case of 5e-8 also moves xmax by 3 x 5e-8 = 1.5e-7, more than the tolerance,
        // and still has to match: origin, spacing and counts decide, not the far edge.
        const grid_object b = lattice(c.dxmin, c.dymin, 1 + c.dxs, 2 + c.dys, 4 + c.dcols, 3 + c.drows);
        EXPECT_EQ(grids_match(a, b), c.match) << c.dxmin << " " << c.dymin << " " << c.dxs << " " << c.dys;
    }
}

} // namespace
