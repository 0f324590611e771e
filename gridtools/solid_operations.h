#pragma once
// File-to-file operations on solid models: the distance filters and the
// distance-classed reserves, the "Solid Model Statistics" report,
// arithmetic with a constant or a second model, density conversion,
// filters against one or two grid surfaces, boolean and range filters,
// the ore-thickness and overburden grids, the ore and waste interval
// filters with stripping ratios, and clipping by a polygon. Each loads its
// input model, works voxel by voxel (columns outermost, the progress
// fraction posted after each column) and saves the result under the
// output name; a failure is handed back and nothing is written then.
//
// Voxels at or below -9.99999e26 are null; a null result is -1e27. In a
// boolean ore model a voxel above 0.1 is ore (1), one in (-0.1, 0.1] waste
// (0), one below -0.1 air (-1).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "core/run_context.h"

struct datasheet_cells;
class solid_model_object;

// What the distance filters return when there is no point to measure
// from: the caller shows extended error 1060 with the text.
inline constexpr int no_points_error = 1060;

// The points within reach of a query: a k-d tree over 2D or 3D points that
// answers "is any point within the cut-off" and "how far is the nearest
// point" exactly as a scan of every point would (the same distance
// expression, so the same classes at a boundary).
class point_reach {
public:
    // dimensions 2 (x, y) or 3 (x, y, z).
    point_reach(const std::vector<xyzg_point>& points, int dimensions);
    bool any_within(double x, double y, double z, double cutoff) const;
    // The distance to the nearest point; +infinity with no point.
    double nearest(double x, double y, double z) const;

private:
    struct node {
        double p[3];
        int axis;
        int32_t left, right;
    };
    int32_t build(std::vector<std::array<double, 3>>& pts, int32_t lo, int32_t hi, int depth);
    void search_nearest(int32_t n, const double q[3], double& best_squared) const;
    bool search_within(int32_t n, const double q[3], double cutoff) const;
    double distance(const double a[3], const double b[3]) const;
    double squared(const double a[3], const double b[3]) const;
    std::vector<node> nodes_;
    int32_t root_ = -1;
    int dims_ = 3;
};

// SOLID_DISTANCE_FILTER: the (x, y) of every datasheet row whose two cells
// read as coordinates; columns of the model with no point within the
// cut-off (planar, <= keeps) become 0. No point: code no_points_error.
io_error solid_distance_filter_columns(const datasheet_cells& sheet, int x_column, int y_column,
                                       const std::string& input_file, const std::string& output_file,
                                       double cutoff,
    run_context& context = program_run_context());
// Voxels with no point within the cut-off (3D) become 0; with no points
// every voxel does.
io_error solid_distance_filter_points(const std::vector<xyzg_point>& points, const std::string& input_file,
                                      const std::string& output_file, double cutoff,
    run_context& context = program_run_context());

// Voxels above 0.01 classed by the distance to the nearest of the
// points, as volumes; no point is a failure.
struct distance_reserves {
    double proven = 0, probable = 0, inferred = 0, unclassified = 0;
};
io_result<distance_reserves> solid_distance_reserves(const std::vector<xyzg_point>& points,
                                                     const std::string& model_file,
                                                     double proven_cutoff, double probable_cutoff,
                                                     double inferred_cutoff,
    run_context& context = program_run_context());
// The same over a loaded model and given points (the brute-force scan
// when use_tree is false; the benchmark compares the two).
distance_reserves classify_distance_reserves(const solid_model_object& model, const std::vector<xyzg_point>& points,
                                             double proven_cutoff, double probable_cutoff, double inferred_cutoff,
                                             bool use_tree = true,
    run_context& context = program_run_context());

// solid_model_statistics: the voxel sums and extremes.
struct solid_statistics {
    double sum = 0;
    int64_t null_count = 0;
    double material_volume = 0, non_zero_volume = 0;
    int64_t non_zero_count = 0;
    double voxel_volume = 0, voxel_area = 0;
    int64_t defined_count = 0;
    double mean = 0;
    double maximum = -1e27, minimum_above_zero = 1e27, minimum = 1e27;
};
solid_statistics solid_model_statistics(const solid_model_object& model, const std::string& model_name,
                                        double factor,
    run_context& context = program_run_context());
// The report's text, one "label" + value line each.
std::string solid_statistics_text(const solid_model_object& model, const std::string& model_name,
                                  bool output_percent, double conversion_factor,
    run_context& context = program_run_context());
// Writes "Untitled.Txt" in the project folder and opens it; its path.
io_result<std::string> solid_statistics_report(const std::string& model_file, bool output_percent,
                                               double conversion_factor,
    run_context& context = program_run_context());
// SOLID_STATS: section MODSTATS.
struct solid_statistics_options {
    std::string input_file;
    bool output_percent = false;
    double conversion_factor = 1;
};
solid_statistics_options read_solid_statistics_options();
io_error run_solid_statistics(const solid_statistics_options& options, run_context& context);

// Operation 1 +, 2 -, 3 x, 4 /; nulls stay. A division by a constant 0 is
// refused.
io_error solid_constant_math(int operation, const std::string& input_file, const std::string& output_file,
                             double constant,
    run_context& context = program_run_context());
io_error solid_density_conversion(const std::string& input_file, const std::string& output_file,
                                  double density_factor,
    run_context& context = program_run_context());
io_error solid_grid_filter(const std::string& input_solid, const std::string& input_grid,
                           const std::string& output_file, int operation, double upper_multiplier,
                           double lower_multiplier, double upper_value, double lower_value,
    run_context& context = program_run_context());
io_error solid_two_grid_filter(const std::string& input_solid, const std::string& upper_grid,
                               const std::string& lower_grid, const std::string& output_file,
                               double upper_multiplier, double middle_multiplier, double lower_multiplier,
    run_context& context = program_run_context());
io_error solid_boolean_filter(const std::string& input_file, const std::string& output_file, double lower_threshold,
                              double upper_threshold,
    run_context& context = program_run_context());
io_error solid_range_filter(const std::string& input_file, const std::string& output_file, bool lo_pass,
                            double lo_threshold, double lo_replacement, bool hi_pass, double hi_threshold,
                            double hi_replacement,
    run_context& context = program_run_context());
io_error solid_ore_thickness_grid(const std::string& input_file, const std::string& output_file,
    run_context& context = program_run_context());
io_error solid_overburden_grid(const std::string& input_grid, const std::string& input_model,
                               const std::string& output_file,
    run_context& context = program_run_context());

// One run of consecutive layers of a column: top and bottom layer index.
struct ore_interval {
    int32_t top = 0, bottom = 0;
    friend bool operator==(const ore_interval&, const ore_interval&) = default;
};
// The ore runs (above 0.1) and waste runs (starting in (-0.1, 0.1],
// continuing at or below 0.1, kept while their top is at or above the
// bottom of the lowest ore run) of one column, from the top down.
void column_intervals(const float* column, int32_t nz, std::vector<ore_interval>& ore,
                      std::vector<ore_interval>& waste);
// The six modes on one column of voxels, in place (z spacing for the
// thicknesses).
void ore_filter_column(float* column, int32_t nz, double z_spacing, int mode, double cutoff);
// mode 1 to 3 stripping ratios, 4 minimum ore thickness, 5 minimum total
// ore, 6 maximum waste thickness. With the surface grid: voxels above it
// are air while filtering, waste afterwards; a grid that does not match
// gives warning (the caller shows "Solid and grid have different
// dimensions.") and the filter runs without it.
io_error solid_ore_filter(const std::string& input_file, const std::string& output_file, int mode, double cutoff,
                          bool use_surface, const std::string& surface_grid, bool* surface_mismatch = nullptr,
    run_context& context = program_run_context());

// Operation 1 +, 2 -, 3 x, 4 / (null where B is 0); null where either is.
// Models of other lattices: "Solid model dimensions must match [A,B]."
io_error solid_solid_math(int operation, const std::string& input_a, const std::string& input_b,
                          const std::string& output_file,
    run_context& context = program_run_context());
// Columns inside the polygon (zero_interior) or outside it become 0.
io_error solid_polygon_clip(const std::string& input_file, const std::string& output_file,
                            const std::string& polygon_file, bool zero_interior,
    run_context& context = program_run_context());
