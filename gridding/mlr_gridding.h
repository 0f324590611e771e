#pragma once
// MLR gridding: every node takes the value of a weighted plane fitted to
// nearby control points (local multiple linear regression of the value on
// the x and y offsets from the node), after one global plane has been
// removed from the data and before it is added back at the node.
//
// Two variants: the plain one fits each node to at least MINIMUM_POINTS
// neighbours found by a square window swept over the x-sorted points (its
// window and sweep state run from node to node, so it is sequential); the
// directional/faulted one fits each node to every point not cut off from
// it by a fault and, when directional, weights each point by how well the
// data fit along its bearing (the rosette). Its nodes are independent and
// are computed in parallel, with the same values whatever the thread
// count.
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

struct grid_dimensions;

class run_context;
struct fault_segment;

enum class mlr_variant : int32_t { plain = 1, directional_faulted = 2 };

struct mlr_engine_options {
    int32_t ncols = 0;
    int32_t nrows = 0;
    double x_origin = 0;  // x and y of node (0, 0)
    double y_origin = 0;
    double x_spacing = 0;
    double y_spacing = 0;
    int32_t minimum_points = 0;
    double angle_increment = 10;  // degrees between fitted directions
    double anisotropy_factor = 1; // exponent of the rotated x offset
    bool rosette_report = false;
    mlr_variant variant = mlr_variant::plain;
};

struct mlr_engine_output {
    // ncols x nrows values, row 0 (smallest y) first, columns from the
    // smallest x; a node that got no fit holds the null value.
    std::vector<double> values;
    // With rosette_report: t + 1 entries (t = round(360 / (2 increment)))
    // of every fitted node's rosette, in node order.
    std::vector<double> rosettes;
};

// Runs the whole engine over the points; the faults (normalised with the
// points) only in the directional/faulted variant, null for none. Errors:
// "Trend analysis requires an angle of rotation increment", "Insufficient
// Data" (a zero pivot in a local or direction fit), and points that cannot
// be normalised (none, no x and y extent, one value only).
// The plain variant reports its progress node by node through progress,
// when given.
io_result<mlr_engine_output> mlr_engine(const std::vector<xyz_point>& points,
                                        const std::vector<fault_segment>* faults, const mlr_engine_options& options,
                                        run_context* progress = nullptr);

// The options of method 9 (settings section MLR).
struct mlr_grid_options {
    int32_t minimum_points = 0;       // MINIMUM_POINTS
    bool directional = false;         // DIRECTIONAL
    double anisotropy_factor = 1;     // ANISOTROPY_FACTOR
    int32_t anisotropy_angle = 10;    // ANISOPTROPY_ANGLE
    bool faulted = false;             // FAULTED
    bool rosette_report = false;      // ROSETTE_REPORT
};

// Method 9 of the gridding front end: runs the engine with the options
// over control_points and the dimensions given, builds the grid (with
// the fault segments when FAULTED) and saves it to the target file. With
// ROSETTE_REPORT the rosettes go one value a line to the target's name with
// the extension ".txt", which is then opened (gridding_hooks()
// .open_document). FAULTED with a fault file that does not load stops with
// the loader's error. A failed run returns the engine's text followed by
// "Unable to create MLR-based model."; nothing is written then.
io_error mlr_grid(const std::string& target_file, const grid_dimensions& dims, const mlr_grid_options& options,
                  run_context& context);

// The pieces of the engine, for its callers' tests.
//
// The weight of a point at offsets (p, q) from the node, D the largest
// distance of the fit: -1 when |p| < x_spacing / 100 and |q| < y_spacing /
// 100, or when the distance d is below 1e-5; else D / d.
double mlr_weight(double p, double q, double x_spacing, double y_spacing, double largest_distance);
// True when a fault segment cuts the point off from the node: the list is
// walked in order; a point or node lying on a segment ends the walk as not
// cut off, a crossing (the integer orientation test on coordinates scaled
// by 1000) ends it as cut off.
bool mlr_path_blocked(double node_x, double node_y, double point_x, double point_y,
                      const std::vector<fault_segment>& faults);
// The rosette sector of a point at offsets (dx, dy) for the increment g:
// round(90 / g) when dy is 0, else round((atan2(dx, dy) in degrees + 180) /
// g).
int32_t mlr_sector(double dx, double dy, double increment);
