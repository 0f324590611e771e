// The fast node loops (vector registers over nodes, the reciprocal proven
// without the divider, the k-d tree of the closest point) give the same
// doubles at every node as the plain loops over the points, kept here as
// they were written: inverse distance with the exponent 2, closest point
// and distance to point, with the widest vectors and without them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/grid_object.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/node_interpolators.h"
#include "gridding/triangulation.h"
#include "tests/support/test_env.h"

namespace {

class NodeValuesExact : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_bool("GRIDDING", "IDW_FAULTED", false);
        settings_store->write_string("GRIDDING", "IDW_FAULT_MULTIPLIER", "1");
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        allow_wide_node_vectors(true);
        set_node_thread_count(0);
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// Nodes at xmin + i xspacing, ymin + j yspacing; 45 rows run through
// every width of the loops: two passes of sixteen, one of eight, one of
// four and a last row alone.
grid_object exact_grid(double xmin, double ymin, double spacing)
{
    grid_object g;
    g.ncols = 11;
    g.nrows = 45;
    g.xmin = xmin;
    g.ymin = ymin;
    g.xspacing = g.yspacing = spacing;
    return g;
}

// The plain inverse distance of the exponent 2: a node on a point takes
// the first such point's z.
double exact_plain_idw(const std::vector<xyz_point>& points, double x, double y)
{
    double weighted = 0, weights = 0;
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 == 0) return p.z;
        const double weight = 1.0 / d2;
        weighted += weight * p.z;
        weights += weight;
    }
    return weights == 0 ? weighted : weighted / weights;
}

// The plain nearest point: the first of the smallest squared distance.
void exact_plain_nearest(const std::vector<xyz_point>& points, double x, double y, double& distance, double& z)
{
    double best = HUGE_VAL;
    z = 0;
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 < best) best = d2, z = p.z;
    }
    distance = std::min(1e27, std::sqrt(best));
}

bool exact_same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct exact_case {
    const char* name;
    std::vector<xyz_point> points;
    double xmin, ymin, spacing;
};

// Random points with a spread of distances over many binades, points on
// nodes, points one unit and powers of two off nodes (squared distances
// that are powers of two, whose reciprocal is a power of two), points so
// near a node that the squared distance is subnormal, points so far that
// it is beyond 2^900 or overflows, duplicates, and points that tie for the
// nearest (a lattice whose cells centre the nodes).
std::vector<exact_case> exact_cases()
{
    std::vector<exact_case> cases;
    std::mt19937_64 generator(114);
    std::uniform_real_distribution<double> unit(0, 1), value(-100, 100);
    {
        exact_case c{"random", {}, -3, 1.5, 2.75};
        for (int k = 0; k < 600; ++k) c.points.push_back({unit(generator) * 60 - 20, unit(generator) * 120 - 10, value(generator)});
        cases.push_back(c);
    }
    {
        exact_case c{"binades", {}, 0, 0, 1};
        std::uniform_real_distribution<double> exponent(-60, 60);
        for (int k = 0; k < 600; ++k) {
            const double r = std::pow(2.0, exponent(generator)), a = unit(generator) * 6.283185307179586;
            c.points.push_back({5 + r * std::cos(a), 18 + r * std::sin(a), value(generator)});
        }
        cases.push_back(c);
    }
    {
        exact_case c{"on and near nodes", {}, 0, 0, 1};
        for (int k = 0; k < 40; ++k) {
            const double i = k % 11, j = (k * 7) % 45;
            c.points.push_back({i, j, value(generator)});
            c.points.push_back({i + 1, j, value(generator)});
            c.points.push_back({i, j + 4, value(generator)});
            c.points.push_back({i + 1e-160, j, value(generator)});
            c.points.push_back({i, j - 3e-155, value(generator)});
        }
        c.points.push_back(c.points[3]);
        cases.push_back(c);
    }
    {
        exact_case c{"far away", {}, 0, 0, 1};
        for (int k = 0; k < 30; ++k) {
            c.points.push_back({1e140 * (1 + k), 3, value(generator)});
            c.points.push_back({-4, 1e200, value(generator)});
            c.points.push_back({unit(generator) * 10, unit(generator) * 44, value(generator)});
        }
        cases.push_back(c);
    }
    {
        // Nodes at half units, points at whole units: four points at the
        // same distance from every node inside, listed in shuffled order.
        exact_case c{"ties", {}, 0.5, 0.5, 1};
        for (int i = -1; i <= 12; ++i)
            for (int j = -1; j <= 46; ++j) c.points.push_back({double(i), double(j), value(generator)});
        std::shuffle(c.points.begin(), c.points.end(), generator);
        c.points.push_back(c.points[0]);
        cases.push_back(c);
    }
    return cases;
}

TEST_F(NodeValuesExact, InverseDistanceEqualsThePlainLoop)
{
    for (const exact_case& c : exact_cases())
        for (const bool wide : {true, false}) {
            allow_wide_node_vectors(wide);
            control_points = c.points;
            grid_object g = exact_grid(c.xmin, c.ymin, c.spacing);
            ASSERT_TRUE(g.interpolate_inverse_distance(folder + "idw.grd", false, 1, 1, 2.0).value) << c.name;
            size_t differing = 0;
            for (int32_t i = 0; i < g.ncols; ++i)
                for (int32_t j = 0; j < g.nrows; ++j) {
                    const double expected = exact_plain_idw(c.points, g.x_of_column(i), g.y_of_row(j));
                    if (!exact_same_bits(g.nodes[size_t(i)][size_t(j)], expected)) ++differing;
                }
            EXPECT_EQ(differing, 0u) << c.name << (wide ? " (wide vectors)" : " (narrow vectors)");
        }
}

// Points with a coordinate that is not finite are never the nearest; with
// only such points every node has none.
TEST_F(NodeValuesExact, ClosestPointAndDistanceEqualThePlainLoop)
{
    std::vector<exact_case> cases = exact_cases();
    cases.push_back({"no points", {}, 0, 0, 1});
    cases.push_back({"one point", {{3, 4, 7}}, 0, 0, 1});
    cases.push_back({"not finite only", {{NAN, 1, 5}, {1, HUGE_VAL, 6}}, 0, 0, 1});
    cases.push_back({"not finite first", {{NAN, 1, 5}, {-HUGE_VAL, 2, 6}, {2, 2, 8}, {9, 30, 1}}, 0, 0, 1});
    cases.push_back({"one place", std::vector<xyz_point>(50, xyz_point{4, 4, 2}), 0, 0, 1});
    for (exact_case& c : cases) {
        if (c.points.size() > 20) c.points.push_back({NAN, NAN, 1e9});
        control_points = c.points;
        grid_object closest = exact_grid(c.xmin, c.ymin, c.spacing), distance = closest;
        ASSERT_FALSE(closest.interpolate_closest_point(folder + "closest.grd")) << c.name;
        ASSERT_FALSE(distance.interpolate_distance_to_point(folder + "distance.grd")) << c.name;
        size_t differing = 0;
        for (int32_t i = 0; i < closest.ncols; ++i)
            for (int32_t j = 0; j < closest.nrows; ++j) {
                double d = 0, z = 0;
                exact_plain_nearest(c.points, closest.x_of_column(i), closest.y_of_row(j), d, z);
                if (!exact_same_bits(closest.nodes[size_t(i)][size_t(j)], z)) ++differing;
                if (!exact_same_bits(distance.nodes[size_t(i)][size_t(j)], d)) ++differing;
            }
        EXPECT_EQ(differing, 0u) << c.name;
    }
}

// Nodes far outside the points' extent still find the nearest point.
TEST_F(NodeValuesExact, NodesOutsideThePointsFindTheNearest)
{
    control_points = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}, {5, 5, 5}};
    grid_object g = exact_grid(-500, -500, 100);
    ASSERT_FALSE(g.interpolate_closest_point(folder + "closest.grd"));
    EXPECT_EQ(g.nodes[0][0], 1);    // (-500, -500)
    EXPECT_EQ(g.nodes[10][0], 2);   // (500, -500)
    EXPECT_EQ(g.nodes[5][5], 1);    // (0, 0), on the first point
    EXPECT_EQ(g.nodes[5][6], 3);    // (0, 100): (0, 10) at 90 is nearer than (5, 5) and (0, 0)
    EXPECT_EQ(g.nodes[0][44], 3);   // (-500, 3900)
    EXPECT_EQ(g.nodes[10][44], 4);  // (500, 3900)
}

// The plain triangle fill: the triangles in the stream's order, each node
// given by the first that holds it by point_in_triangle.
TGridData exact_plain_triangles(const triangle_stream& stream, const grid_object& g, double default_z)
{
    TGridData nodes(size_t(g.ncols), std::vector<double>(size_t(g.nrows), default_z));
    std::vector<std::vector<bool>> claimed(size_t(g.ncols), std::vector<bool>(size_t(g.nrows), false));
    for (size_t k = 1; k < stream.size(); ++k) {
        const triangle_record& t = stream[k];
        const double a = (t.p1.y - t.p3.y) * (t.p2.z - t.p3.z) - (t.p1.z - t.p3.z) * (t.p2.y - t.p3.y);
        const double b = (t.p1.z - t.p3.z) * (t.p2.x - t.p3.x) - (t.p2.z - t.p3.z) * (t.p1.x - t.p3.x);
        const double c = (t.p2.y - t.p3.y) * (t.p1.x - t.p3.x) - (t.p1.y - t.p3.y) * (t.p2.x - t.p3.x);
        if (c == 0) continue;
        for (int32_t i = 0; i < g.ncols; ++i)
            for (int32_t j = 0; j < g.nrows; ++j) {
                const double x = g.x_of_column(i), y = g.y_of_row(j);
                if (claimed[size_t(i)][size_t(j)] || !point_in_triangle(t.p1.x, t.p1.y, t.p2.x, t.p2.y, t.p3.x, t.p3.y, x, y))
                    continue;
                nodes[size_t(i)][size_t(j)] = (a * t.p2.x + b * t.p2.y + c * t.p2.z - a * x - b * y) / c;
                claimed[size_t(i)][size_t(j)] = true;
            }
    }
    return nodes;
}

// Random points, and points on a lattice of the nodes (nodes on shared
// edges and corners, which several triangles hold within the area
// tolerance), on one thread and on several bands of columns.
TEST_F(NodeValuesExact, TrianglesEqualThePlainFill)
{
    std::mt19937_64 generator(1140);
    std::uniform_real_distribution<double> coordinate(0, 40), value(0, 50);
    std::vector<xyz_point> random_points(300), lattice_points;
    for (xyz_point& p : random_points) p = {coordinate(generator), coordinate(generator), value(generator)};
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 11; ++j) lattice_points.push_back({i * 4.0, j * 4.0, value(generator)});
    for (const auto& points : {random_points, lattice_points}) {
        std::vector<xyz_point> work = points;
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(7));
        grid_object shape = exact_grid(-1, -1, 1);
        shape.ncols = 43;
        const TGridData expected = exact_plain_triangles(stream, shape, -9999);
        for (const int32_t threads : {1, 3, 8}) {
            set_node_thread_count(threads);
            grid_object g = shape;
            ASSERT_TRUE(g.interpolate_by_triangles(stream, folder + "linear.grd", -9999, false).value);
            size_t differing = 0, filled = 0;
            for (int32_t i = 0; i < g.ncols; ++i)
                for (int32_t j = 0; j < g.nrows; ++j) {
                    if (!exact_same_bits(g.nodes[size_t(i)][size_t(j)], expected[size_t(i)][size_t(j)])) ++differing;
                    if (expected[size_t(i)][size_t(j)] != -9999) ++filled;
                }
            EXPECT_EQ(differing, 0u) << points.size() << " points, " << threads << " threads";
            EXPECT_GT(filled, 500u);
        }
    }
}

} // namespace
