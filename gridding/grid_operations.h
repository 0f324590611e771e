#pragma once
// File-to-file grid operations: each reads one or two grid files, changes
// or measures the nodes and writes a new grid file or returns numbers.
// They keep no state between calls.
//
// Every operation loads its inputs with load_from_file; an input that does
// not load is returned as its io_error and nothing is written. A value the
// arithmetic cannot take (a flat grid to normalise, a constant division by
// 0, ...) is refused the same way, with a text naming the value. A grid
// built anew takes the input's geometry and no faults; "faults kept" means
// the input grid itself, faults included, is saved. Outputs are written
// through save_to_file (a temporary name renamed over the old file).
//
// The methods of grid_object that belong here (normalize_file,
// standardize_file, assign_nodes, centroid, copy_faults) are declared in
// gridding/grid_object.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"

struct xyz_point;

// What grid_file_statistics measures over the nodes that are not null
// (below -9.99999e26 counts as null).
struct grid_statistics {
    double sum = 0;
    double zmin = 1e27;
    double zmax = -1e27;
    int64_t null_count = 0;
    // Sample standard deviation: sqrt(|sum (v - mean)^2 / (n - 1)|); 0 for
    // fewer than two nodes.
    double standard_deviation = 0;
    double volume = 0;      // sum of value x cell area
    double cell_area = 0;   // xspacing x yspacing
    int64_t node_count = 0; // defined nodes
    double mean = 0;        // 0 when no node is defined
    // The smallest value above 1e-8 (1e27 when there is none).
    double smallest_positive = 1e27;
};
io_result<grid_statistics> grid_file_statistics(const std::string& file_name,
    run_context& context = program_run_context());

// z minimum and maximum over the nodes above -1e26 (1e27 and -1e27 when
// there is none).
struct grid_z_range {
    double zmin = 1e27;
    double zmax = -1e27;
};
io_result<grid_z_range> scan_grid_z_range(const std::string& file_name,
    run_context& context = program_run_context());

// Every node above -1e27 becomes increment x round(node / increment),
// halves to even; faults kept. An increment of 0 (or not finite) is
// refused.
io_error round_grid_file(const std::string& input_file, const std::string& output_file, double increment,
    run_context& context = program_run_context());

// A new grid over the project dimensions: every output node takes the
// inverse-squared-distance mean of the nearest defined input node in each
// of the sectors of 360 div sectors whole degrees around it (a node within
// 1e-7 squared distance gives its value alone). Sector counts below 1 or
// above 360 are refused, and so is a run without project dimensions. The
// columns are computed in parallel (node_thread_count); the grid does not
// depend on the thread count.
io_error resample_grid_file(const std::string& input_file, const std::string& output_file, int32_t sectors,
    run_context& context = program_run_context());

// The sums of the value grid's nodes (negative and null nodes count 0) by
// class of the distance grid's node: up to limit 1, up to limit 2, up to
// limit 3, beyond. The grids must match.
io_result<std::array<double, 4>> grid_distance_qualification(const std::string& value_file,
                                                              const std::string& distance_file, double limit1,
                                                              double limit2, double limit3,
    run_context& context = program_run_context());

// Distance-weighted smoothing over a window of 2 f nodes each way (squared
// reach 2 (1.1 f)^2 in node units, weight 1 / node distance squared, 1 for
// the node itself), neighbours across a fault skipped, only nodes above
// -1e27 counted; a node with no weight becomes null. P passes, each over
// the values of the one before; faults kept. With points, every point
// also takes part in every node, whatever its distance: its z weighted by
// 1 / the squared node distance to its nearest node (1 on that node).
io_error grid_smooth_file(const std::string& input_file, const std::string& output_file, int32_t filter_size,
                          int32_t passes, const std::vector<xyz_point>* points = nullptr,
    run_context& context = program_run_context());

// Clipping by the closed polygon of a point file: mode 1 sets the inside
// nodes to the inside value, 2 the outside nodes to the outside value, 3
// the inside nodes to the inside grid's nodes, 4 the outside nodes to the
// outside grid's nodes; other nodes keep their values and the faults are
// kept. The inside or outside grid must match the input; other modes
// leave every node as it is.
io_error grid_polygon_clip(const std::string& input_file, const std::string& output_file,
                           const std::string& polygon_file, int32_t mode, double inside_value, double outside_value,
                           const std::string& inside_grid_file, const std::string& outside_grid_file,
    run_context& context = program_run_context());

// Operation 1 add, 2 subtract, 3 multiply, 4 divide; other codes give
// nodes of 0.0.
//
// Nodes below -1e26 stay null. A division by 0 is refused.
io_error grid_constant_math(int32_t operation, const std::string& input_file, const std::string& output_file,
                            double constant,
    run_context& context = program_run_context());
// Node by node: null when either node is not above -1e27; a division by a
// node of 0 gives 0. Grids that do not match give the warning text
// "Grid dimensions must match [A,B]." (file names without folders) and no
// output.
io_error grid_grid_math(int32_t operation, const std::string& grid_a_file, const std::string& grid_b_file,
                        const std::string& output_file,
    run_context& context = program_run_context());

// Nodes above -1e27 take their absolute value; faults kept.
io_error grid_absolute_values(const std::string& input_file, const std::string& output_file,
    run_context& context = program_run_context());
// Nodes above -1e27 are multiplied by xspacing x yspacing x factor.
io_error grid_density_conversion(const std::string& input_file, const std::string& output_file, double factor,
    run_context& context = program_run_context());

// Defined nodes (above -9.99999e26): with the upper flag a value above the
// upper cut-off becomes the upper replacement, then with the lower flag a
// value below the lower cut-off becomes the lower replacement. Null nodes
// stay null.
struct range_filter {
    bool upper = false;
    double upper_cutoff = 0;
    double upper_replacement = 0;
    bool lower = false;
    double lower_cutoff = 0;
    double lower_replacement = 0;
};
io_error grid_range_filter(const std::string& input_file, const std::string& output_file, const range_filter& filter,
    run_context& context = program_run_context());
// 1.0 where minimum <= node <= maximum, else 0.0 (null nodes too).
io_error grid_boolean_filter(const std::string& input_file, const std::string& output_file, double minimum,
                             double maximum,
    run_context& context = program_run_context());


// Within the gridding library: runs column(i) for i = 0 .. count - 1 in
// blocks of node_thread_count() columns run in parallel, reporting the
// progress on the calling thread after each block and stopping after the
// block during which the user cancelled. Each column must
// write only its own results.
void compute_columns_in_parallel(int32_t count, run_context& context,
                                 const std::function<void(int32_t column)>& column);
// The same under the program's run context.
void compute_columns_in_parallel(int32_t count, const std::function<void(int32_t column)>& column);
