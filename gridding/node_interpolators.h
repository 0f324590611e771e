#pragma once
// The wrappers of the node interpolators of grid_object: each creates a
// grid with the given geometry, runs one method over control_points and
// saves the grid to the output file.
//
// Nodes are independent of each other, so the methods (all but the
// triangle method) compute the columns in parallel; every node sums its
// points in the same order whatever the thread count, so the grid is the
// same bit for bit with one thread or many. Progress and the abort poll
// stay on the calling thread, between blocks of columns.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

class grid_object;
class run_context;
struct idw_fault_options;
struct triangle_record;
struct triangle_grid_target;

// Where the nodes lie: node (i, j) at (xmin + i x xspacing, ymin + j x
// yspacing).
struct grid_geometry {
    int32_t ncols = 0;
    int32_t nrows = 0;
    double xmin = 0;
    double ymin = 0;
    double xspacing = 0;
    double yspacing = 0;
};

// The limits of the sector table of the inverse-distance sector search.
inline constexpr int32_t max_sectors = 24;
inline constexpr int32_t max_points_per_sector = 25;
// The most direction bands a sector data file gives.
inline constexpr int32_t max_direction_entries = 36;

// The threads the node loops use; 0 (the start) means OpenMP's default.
void set_node_thread_count(int32_t count);
// The threads a node loop runs on now (1 in a build without OpenMP).
int32_t node_thread_count();
// Whether the node loops may use the widest vector instructions the
// processor offers (true at the start; the nodes are the same either
// way, which tests check by switching them off).
void allow_wide_node_vectors(bool allowed);

// The lattice of grid for gridding method 1: its geometry fields, and a
// setter that stores into its nodes (allocated by the caller).
triangle_grid_target triangle_target_of(grid_object& grid);

// One band of the directional weighting: azimuths start <= a < end in
// whole degrees, and the exponent of its nearest point's distance.
struct direction_entry {
    int32_t start = 0;
    int32_t end = 0;
    double exponent = 2;
};
// The bands built from a direction (degrees) and a strength (clamped to 1
// to 3): the runs of equal class over 0 to 179 degrees, then each again
// 180 degrees on.
std::vector<direction_entry> direction_entries(double direction, int32_t strength);
// The bands of a sector data file: per non-empty line start, end and
// exponent; lines after the 36th are ignored.
io_result<std::vector<direction_entry>> read_direction_entries(const std::string& file_name);

// Each reports its stages and progress through the context; the methods
// that can stop end on its Cancel.
io_result<bool> grid_by_triangles(const std::vector<triangle_record>& stream, const std::string& file_name,
                                  const grid_geometry& geometry, double default_z, bool fill_undefined,
                                  run_context& context);
// Sector counts above 24 (GRIDDING TOTAL_SECTORS) or points per sector
// above 25 (GRIDDING POINTS_PER_SECTOR), or either below 1, are refused
// with an error naming the key and its limit, when sector_search is set.
io_result<bool> grid_by_inverse_distance(const std::string& file_name, const grid_geometry& geometry,
                                         bool sector_search, int32_t sectors, int32_t points_per_sector,
                                         double exponent, const idw_fault_options& fault_options,
                                         run_context& context);
io_error grid_by_directional_weighting(const std::string& file_name, const std::string& sector_file,
                                       const grid_geometry& geometry, int32_t strength, double direction,
                                       run_context& context);
io_error grid_by_distance_to_point(const std::string& file_name, const grid_geometry& geometry, run_context& context);
io_error grid_by_closest_point(const std::string& file_name, const grid_geometry& geometry, run_context& context);
io_error grid_by_frequency(const std::string& file_name, const grid_geometry& geometry, bool cumulative,
                           run_context& context);
// The same under the program's run context, for the callers outside
// gridding (the reserves and the ternary density grid).
io_error grid_by_distance_to_point(const std::string& file_name, const grid_geometry& geometry);
io_error grid_by_frequency(const std::string& file_name, const grid_geometry& geometry, bool cumulative);
