#pragma once
// The Delaunay triangle network of the control points, the edge points
// around their extent, and gridding method 1, which fills a grid's nodes
// from the network.
//
// The network is built by incremental insertion inside a super-triangle
// whose three corners are put in front of the points (positions 0, 1, 2,
// z = 0); callers remove them with remove_super_triangle_points once they
// have used the stream. The corners take part in the construction as if
// they lay infinitely far out in their directions, so the network is the
// Delaunay triangulation of the points themselves and covers their whole
// convex hull. The orientation and circle tests are exact, so points on a
// lattice or on one circle still give a proper triangulation (no overlaps,
// no holes); such ties are broken by the order of insertion.
//
// Points that share x and y with a point inserted before them are left
// out of the network (they stay in the array); points whose x or y is not
// finite are left out too. Collinear points give no triangle.
//
// Each step takes the run context that hears its status lines and its
// progress and tells it to stop; a caller that gives none runs it under
// the program's.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/run_context.h"

// One triangle of the network: its three vertices in ascending order of
// their positions in the point array.
struct triangle_record {
    xyz_point p1;
    xyz_point p2;
    xyz_point p3;
};
static_assert(sizeof(triangle_record) == 72);

// The triangle stream: record 0 is a placeholder (all zeros) that every
// reader skips; the triangles follow from record 1.
using triangle_stream = std::vector<triangle_record>;

// The triangles of a stream: its records less the placeholder.
int64_t triangle_count(const triangle_stream& stream);

// A triangle as three positions in the point array, ascending.
struct index_triangle {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    friend bool operator==(const index_triangle&, const index_triangle&) = default;
};

// The Delaunay triangles of the x and y of points[first] to the last, as
// positions in points (ascending within each triangle), sorted by a, then
// b, then c.
std::vector<index_triangle> delaunay_triangles(const std::vector<xyz_point>& points, size_t first = 0);

// Uniform random numbers in [0, 1), the source of the z jitter.
using uniform_random = std::function<double()>;
// What the program uses: a generator seeded from the clock.
uniform_random clock_seeded_random();
// The same numbers for the same seed (tests, repeatable runs).
uniform_random seeded_random(uint64_t seed);

// Builds the network of points into stream (emptied first): prepends the
// three super-triangle points, raises every data point's z by
// r x (z range) / 100000 with a new r from random per point (an empty
// random: clock-seeded), inserts the points in array order and writes the
// placeholder and one record per triangle. The context hears the
// steps; the last line counts the triangles of the whole construction,
// those at the super-triangle's corners included.
void triangulate_points(std::vector<xyz_point>& points, triangle_stream& stream, uniform_random random = {},
                        run_context& context = program_run_context());

// Removes the three super-triangle points from the front of points.
void remove_super_triangle_points(std::vector<xyz_point>& points);

// Appends 16 points around the extent of points: its corners, and the
// quarters of its sides, counter-clockwise from the lower left corner up
// the left side. Each z is the inverse-distance mean (power 1) of the
// points, or the z of a point that lies there. The points pass through a
// temporary file of the user folder, which is deleted; when that file
// cannot be written or read back the points stay as they were and the
// error says why.
io_error add_edge_points(std::vector<xyz_point>& points, run_context& context = program_run_context());

// The lattice of the grid that gridding method 1 fills (grid_object's
// geometry fields) and the setter of its nodes. Node (i, j) lies at
// (xmin + i x xspacing, ymin + j x yspacing).
struct triangle_grid_target {
    int32_t ncols = 0;
    int32_t nrows = 0;
    double xmin = 0;
    double ymin = 0;
    double xspacing = 0;
    double yspacing = 0;
    std::function<void(int32_t column, int32_t row, double value)> set_node;
};

// Fills every node of target from the triangles of stream: a node inside
// a triangle (point_in_triangle) takes the value of the plane through its
// vertices, the first such triangle of the stream counting. Other nodes
// keep default_z, or with fill_undefined get the inverse-squared-distance
// mean of the vertices of all triangles (each vertex once per triangle
// that has it; null without triangles). Each node is set once. False when
// the run was cancelled through the context (no node set then).
bool interpolate_by_triangles(const triangle_stream& stream, const triangle_grid_target& target,
                              double default_z, bool fill_undefined, run_context& context = program_run_context());

// The options of gridding method 1 (section TRIGRID).
struct trigrid_options {
    bool add_edge_points = false;  // ADD_EDGE_POINTS
    double default_z = 0;          // DEFAULT_Z
};

// Gridding method 1: points whose z range is below 0.00001 give every
// node their smallest z; otherwise, with add_edge_points, the 16 edge
// points are appended (they stay), the network is built (the jitter stays
// in the points) and the nodes are filled from it with default_z, the
// super-triangle points are removed again. The caller saves the grid when
// the result is true; false: the user aborted. An error: the edge points'
// work file failed, the points are unchanged and no node is set.
io_result<bool> triangulation_grid(std::vector<xyz_point>& points, const triangle_grid_target& target,
                                   const trigrid_options& options, uniform_random random = {},
                                   run_context& context = program_run_context());
