#pragma once
// Pairs of grid surfaces turned into scene geometry and numbers: sampled
// profiles between a top and a base grid, the triangle strips hung
// between them, the clipping of thin nodes and the names of the clipped
// grid files. The e1_object and e2_object operations over them are
// declared with their classes (unit_solids.cpp, unit_fills.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"

class grid_object;
class run_context;
class v3d_object;

// A sampled profile: x, y and the grid value z, in traverse order.
using profile_samples = std::vector<xyz_point>;

// Over the defined nodes of the window of columns c - 1 .. c + 1 and rows
// r - 1 .. r + 1 inside the grid: the sums of 1 / d2 and value / d2, d2
// the squared distance from (x, y); on_node (sum the node's value) when
// the point lies on one of them.
struct weighted_window {
    double weights = 0;
    double sum = 0;
    bool on_node = false;
};
weighted_window window_weighted_mean(const grid_object& grid, int32_t c, int32_t r, double x, double y);

// The inverse-squared-distance mean of the defined nodes of the window of
// columns and rows one either side of the nearest node (clamped to the
// grid); the node's own value where the point lies on it. Missing (-1e27)
// when the nearest node is missing or no weight is left.
double sample_grid_weighted(const grid_object& grid, double x, double y);

// Each pass gives every interior sample the mean of the defined z values
// of itself and its two neighbours as they were before the pass (missing
// when none of the three is defined); the first and last samples keep
// theirs. Posts "Smoothing: Pass #" p on the status line for each pass.
void smooth_profile(profile_samples& samples, int passes, run_context& context);
// The same through the program's run context, for the fills and shape
// fences that have none of their own yet.
void smooth_profile(profile_samples& samples, int passes);

// Both grids sampled by the value function from (x1, y1) on by the step
// vector while the distance travelled does not exceed the length (none
// for a negative length), then at (x2, y2); smoothed with the passes.
void sample_segment(const grid_object& top, const grid_object& base,
                    double (*value)(const grid_object&, double, double), double x1, double y1, double x2, double y2,
                    double length, double step, double step_x, double step_y, int smoothing_passes,
                    profile_samples& top_samples, profile_samples& base_samples, run_context& context);
// The same through the program's run context.
void sample_segment(const grid_object& top, const grid_object& base,
                    double (*value)(const grid_object&, double, double), double x1, double y1, double x2, double y2,
                    double length, double step, double step_x, double step_y, int smoothing_passes,
                    profile_samples& top_samples, profile_samples& base_samples);

// The runs [first, end) of indices where both profiles are defined and
// that hold at least two samples, in order: a missing sample would put a
// vertex at -1e27.
std::vector<std::pair<std::size_t, std::size_t>> defined_runs(const profile_samples& top, const profile_samples& base);

// The triangle strips zigzagging from top sample i to base sample i into
// the scene, one triangle list per run of indices where both samples are
// defined and the run holds at least two of them, each with the name and
// colour.
void write_sample_strips(v3d_object& scene, const std::string& name, int32_t colour, const profile_samples& top,
                         const profile_samples& base);

// The file name with "_clipped" in front of the first ".grd" of its own
// name (found without regard to case, folders left alone); a name without
// ".grd" gets it at the end.
std::string clipped_grid_name(const std::string& file);

// Over the top grid's lattice: both nodes become missing where the top
// and the base differ by less than the minimum thickness (two missing
// nodes differ by 0). True when at least one node was so set.
bool clip_thin_nodes(grid_object& top, grid_object& base, double minimum_thickness);

// The sum of (top - base) x the top grid's cell area over the nodes of
// the top grid's lattice where both grids hold a defined node.
double grid_pair_volume(const grid_object& top, const grid_object& base);

// The value of the node nearest the point (column and row clamped into
// the grid), missing or not.
double grid_value_nearest(const grid_object& grid, double x, double y);
// The inverse-squared-distance mean of the defined nodes of the window one
// column and row either side of the nearest node; a defined node the point
// lies on gives its own value. Missing when no defined node is left.
double grid_value_weighted(const grid_object& grid, double x, double y);
