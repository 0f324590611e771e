#pragma once
// The 2D grid model: a lattice of double node values over x and y with an
// optional set of straight fault segments, and its text file (".grd").
//
// Nodes are one array per column ([column][row]), column 0 at xmin and
// row 0 at ymin, so a column is contiguous and the file's column-by-column
// order walks memory in sequence. A node without a value holds NULL_NODE.
// Grids pass between commands as files; the file is also read by the 3D
// viewer and by outside programs, so its layout and number form are fixed
// (grid_file.cpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"

inline constexpr double NULL_NODE = -1e27;

struct triangle_record;
struct xyz_point;

// One straight fault piece from (x1, y1) to (x2, y2).
// Whether inverse-distance gridding honours faults (GRIDDING
// IDW_FAULTED), and the factor a distance across a fault is multiplied by
// (IDW_FAULT_MULTIPLIER).
struct idw_fault_options {
    bool faulted = false;
    double multiplier = 10;
};

struct fault_segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
static_assert(sizeof(fault_segment) == 32);

// Where grid nodes lie: a packed record (no padding), in this order.
#pragma pack(push, 1)
struct grid_dimensions {
    double xmin = 0;
    double xmax = 0;
    double xspacing = 0;
    int32_t ncols = 0;
    double ymin = 0;
    double ymax = 0;
    double yspacing = 0;
    int32_t nrows = 0;
};
#pragma pack(pop)
static_assert(sizeof(grid_dimensions) == 56);

using TGridData = std::vector<std::vector<double>>;

// The defined nodes, those that get_node and set_node count in the z
// range: greater than -1e26.
inline bool widens_z_range(double value) { return value > -1e26; }

class grid_object {
public:
    grid_object() = default;
    virtual ~grid_object() = default;
    grid_object(const grid_object&) = default;
    grid_object& operator=(const grid_object&) = default;

    // Copies the lattice and allocates ncols x nrows nodes of 0.0; the z
    // range starts empty. An allocation failure throws std::runtime_error
    // with the failure's text and " - creating grid".
    void set_dimensions(const grid_dimensions& dims);
    // Allocates the nodes for the current counts and stores the value in
    // every one (through set_node); clears has_faults.
    void initialize(double value);

    // The node, or 0.0 for an index outside the lattice. A defined value
    // (widens_z_range) widens the z range.
    double get_node(int32_t i, int32_t j);
    // Stores the value, with no range check; a defined value widens the
    // z range.
    void set_node(int32_t i, int32_t j, double value);

    // The nearest column or row (halves to the even one), not clamped: a
    // point outside the lattice gives an index outside it (the extremes of
    // int32 when the quotient is beyond them or not finite).
    int32_t column_of_x(double x) const;
    int32_t row_of_y(double y) const;
    double x_of_column(int32_t i) const { return xmin + i * xspacing; }
    double y_of_row(int32_t j) const { return ymin + j * yspacing; }

    // Writes the grid file (to a temporary name, then renamed over the old
    // file); every node is read through get_node, so the z range becomes
    // that of the nodes written.
    io_error save_to_file(const std::string& file_name);
    // Reads a grid file into this (fresh) object. A missing file, a header
    // that is not a lattice or a line that is not a number gives an error
    // naming the file (and the line) and leaves the object without nodes.
    virtual io_error load_from_file(const std::string& file_name);
    // The same from the file's bytes (name for the messages only).
    io_error load_from_text(std::string_view bytes, const std::string& file_name);

    // Loads the fault polyline file named by FAULT_FILE of section MLR
    // (true) or IDW (false) and reads GRIDDING IDW_FAULT_MULTIPLIER. An
    // error when the file does not exist; a file without segments shows
    // "Fault file does not contain any data." and is no error.
    io_error load_fault_file(bool mlr_section);
    // True when the segment crosses a fault segment strictly inside both.
    bool crosses_fault(double x1, double y1, double x2, double y2) const;
    // The same, giving the crossing point with the first such fault
    // segment of the stream.
    bool crosses_fault(double x1, double y1, double x2, double y2, double& x, double& y) const;

    // Thins the points to one point per cell of a resolution x resolution
    // lattice over them (gridding/control_points.h), replacing them by the
    // declustered ones. False, with a message naming DECLUSTER RESOLUTION,
    // when the cell size would be zero or not finite; the points are then
    // left alone. The stages go to the context's status line, a refusal to
    // its errors.
    bool decluster(std::vector<xyz_point>& points, int32_t resolution, bool show_statistics, run_context& context);

    // The node interpolators (gridding/node_interpolators.cpp). Each reads
    // the geometry fields (ncols, nrows, xmin, ymin, xspacing, yspacing),
    // sets xmax and ymax, allocates the nodes, computes every node from
    // control_points (the triangle method from the stream) and saves the
    // grid to file_name. An error: the grid could not be saved (or an
    // input file read); nothing is written then. The stages and the
    // progress go to the context, and its Cancel stops the methods that
    // can stop.
    //
    // By triangles: false when the user aborted (no file written).
    io_result<bool> interpolate_by_triangles(const std::vector<triangle_record>& stream, const std::string& file_name,
                                             double default_z, bool fill_undefined, run_context& context);
    // By inverse distance, all points or the nearest points per sector,
    // across faults when faults.faulted is set (the fault file of section
    // IDW must load). False when the user aborted.
    io_result<bool> interpolate_inverse_distance(const std::string& file_name, bool sector_search, int32_t sectors,
                                                 int32_t points_per_sector, double exponent,
                                                 const idw_fault_options& fault_options, run_context& context);
    // By the nearest point in each direction band: the bands of a sector
    // data file (when named) or those built from direction and strength.
    io_error interpolate_directional(const std::string& file_name, const std::string& sector_file, int32_t strength,
                                     double direction, run_context& context);
    io_error interpolate_distance_to_point(const std::string& file_name, run_context& context);
    io_error interpolate_closest_point(const std::string& file_name, run_context& context);
    // The count (or with cumulative the sum of z) of the points in each
    // node's cell.
    io_error interpolate_frequency(const std::string& file_name, bool cumulative, run_context& context);

    // Grid file operations (gridding/grid_operations.cpp). Both load the
    // input into this object and save it with its faults; their stages and
    // progress go to the context (the program's when none is given).
    //
    // Rescales the nodes above -1e27 linearly so that the input's z
    // minimum maps to new_minimum and its maximum to new_maximum. A flat
    // grid (or one with no defined node) is refused; nothing is written.
    io_error normalize_file(const std::string& input_file, const std::string& output_file, double new_minimum,
                            double new_maximum, run_context& context = program_run_context());
    // Standard scores (node - mean) / deviation of the nodes above -1e27,
    // then with absolute their absolute value, then with use_cutoff 0 for
    // a value below the cut-off. A deviation of 0 (or fewer than two
    // defined nodes) is refused; nothing is written.
    io_error standardize_file(const std::string& input_file, const std::string& output_file, bool absolute,
                              bool use_cutoff, double cutoff, run_context& context = program_run_context());
    // Copies every value of the array ([column][row]) into the nodes;
    // false, and nothing changed, when its counts are not the grid's.
    bool assign_nodes(const TGridData& values);
    // The value-weighted centre of the nodes above -1e27; false when the
    // grid has no nodes or their values sum to (nearly) 0.
    bool centroid(double& x, double& y) const;
    // Takes over the source's fault segments, fault count and fault
    // multiplier; false (and nothing changed) when it has none.
    bool copy_faults(const grid_object& source);

    double xmin = 0;
    double xmax = 0;
    double ymin = 0;
    double ymax = 0;
    double zmin = 0;
    double zmax = 0;
    double xspacing = 0;
    double yspacing = 0;
    int32_t ncols = 0;
    int32_t nrows = 0;
    TGridData nodes;
    bool has_faults = false;
    double idw_fault_multiplier = 0;
    // The fault stream: segments in the order read.
    std::vector<fault_segment> faults;
    int32_t fault_count = 0;
    bool has_null_nodes = false;

private:
    void allocate_nodes();
};

// The fault polylines of a text file read through askii_object: each
// "POLYLINE:" line starts a polyline whose vertex lines (x and y as the
// first two fields) run to a line holding "END-POLYLINE:"; n vertices give
// n - 1 segments. Lines of other kinds are skipped. Bad fields are
// reported by the reader (it asks whether to abort; abort ends the read
// with what was read so far).
io_error read_fault_polylines(const std::string& file_name, std::vector<fault_segment>& segments);

// Geometry comparisons: reals equal within 1e-7 (is_negligible), counts
// exactly. Those with a solid model are in core/solid_model.h.
bool grids_match(const grid_object& a, const grid_object& b);
// Both files exist and load, and their grids match.
bool grid_files_match(const std::string& file_a, const std::string& file_b);
