#pragma once
// The project dimensions: the lattice of every grid and solid model of the
// project. This file holds the values, the checks and statistics that the
// dimensions frame shows, and the borehole and datasheet scans that compute
// new dimensions. The global dimensions object itself lives in the borehole
// database, which registers access to it through core_hooks().project_dimensions
// (core/services.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/geometry.h"

// The twelve values, with the defaults of a project that has none stored.
// A real equal to undefined_value (core/number_text.h) is undefined.
struct project_dimension_values {
    double Xmin = 0;
    double Xmax = 100;
    double Xspacing = 10;
    int32_t Xnodes = 11;
    double Ymin = 0;
    double Ymax = 100;
    double Yspacing = 10;
    int32_t Ynodes = 11;
    double Zmin = 0;
    double Zmax = 100;
    double Zspacing = 10;
    int32_t Znodes = 11;
    friend bool operator==(const project_dimension_values&, const project_dimension_values&) = default;
};

// One row of the borehole list (name order): whether it is enabled and its
// collar coordinates.
struct borehole_location {
    bool enabled = true;
    double easting = 0;
    double northing = 0;
};

// What the scans need of layers above the core; each layer fills in its
// own members at start-up. Empty members give: no dimensions object, no
// boreholes, the extents 0 to 100, an empty datasheet, options confirmed.
struct project_dimensions_services {
    // The global dimensions object, null when there is none.
    std::function<project_dimension_values*()> current;
    // The Location rows in name order.
    std::function<std::vector<borehole_location>()> borehole_locations;
    // The box of the boreholes (all, or only the enabled ones).
    std::function<void(bool all, xyz_point& min, xyz_point& max)> borehole_extents;
    // The utilities datasheet.
    std::function<datasheet_cells()> datasheet;
    // Shows a menu's options dialog; false when cancelled.
    std::function<bool(const std::string& menu)> show_menu_options;
};

// The global dimensions object (null when none) and its save into the open
// project database (through core_hooks().project_database).
project_dimension_values* current_project_dimensions();
void save_current_project_dimensions();

// Round((max - min) / spacing) + 1, halves to even, held within 32 bits;
// 1 when the spacing is not positive.
int32_t node_count(double min, double max, double spacing);
// The most nodes a grid holds along one axis: a grid's counts are 32-bit
// and its file keeps each count less one below 2,147,483,647.
inline constexpr int32_t most_grid_axis_nodes = 2147483646;

// The largest magnitude a coordinate, elevation or depth of the project
// may have: far beyond any place on earth in any unit, far below the null
// and undefined markers (-1e27, -1.7e308), so that a value past it is a
// fault of the data rather than a place.
inline constexpr double largest_plausible_coordinate = 1e9;
// Finite and within the largest plausible magnitude.
inline bool plausible_coordinate(double value)
{
    return value >= -largest_plausible_coordinate && value <= largest_plausible_coordinate;
}

// Checks and statistics

// A display's text, or an error text to be shown in the error colours.
struct display_value {
    bool error = false;
    std::string text;
    friend bool operator==(const display_value&, const display_value&) = default;
};
display_value show_dimension_error(const std::string& detail);
display_value show_count_in_range(int64_t value, int64_t low, int64_t high);
display_value show_positive_measure(double value);

struct dimension_statistics {
    bool valid = false;        // complete, positive dimensions
    std::string status;        // the first failed check, empty when valid
    // Shown only when valid (the ranges keep their old texts otherwise).
    display_value Xnodes, Ynodes, Znodes, Xrange, Yrange, Zrange;
    display_value GridNodes, CellArea, GridArea, SolidNodes, VoxelVolume, SolidVolume;
    display_value ProjectSize2D, ProjectSize3D;
    std::string Xmidpoint, Ymidpoint, Zmidpoint;
};
// Checks the dimensions and, when they are complete, stores the node
// counts into them and derives the statistics. Saving is the caller's.
dimension_statistics compute_dimension_statistics(project_dimension_values& dims);

// Average minimum distance

// Coincident points: ignored in each other's minimum (boreholes), or
// counted with distance 0 (datasheet points).
enum class coincident_rule { ignore, count_as_zero };

struct average_distance_result {
    double sum = 0;
    int64_t counted = 0;
    bool aborted = false;
    double average() const { return counted > 0 ? sum / static_cast<double>(counted) : 0.0; }
};

// For each point, the smallest distance_2d to any later point of the list;
// the sum runs over the points in list order. A k-d tree whose nodes know
// the largest point index below them answers each "nearest later point"
// query, so the whole list takes n log n on spread points; points with
// equal coordinates enter the tree once, so stacked points cost no more
// than one. The walk polls
// abort_requested (cleared when it stops the walk) and status_aborted;
// progress_fraction(j) gives the fraction reported for point j (j / n
// when empty).
average_distance_result average_minimum_distance(const std::vector<xy_point>& points, coincident_rule rule,
                                                 const std::function<double(std::size_t)>& progress_fraction = {});

// Scans

// The scan controls of the frame, as their texts.
struct dimension_scan_options {
    bool average_distance = true;
    std::string horizontal_resolution = "0.25";
    std::string vertical_resolution = "25";
    std::string fixed_x_nodes = "25";
    std::string fixed_y_nodes = "25";
    bool clean_numbers = false;
    std::string horizontal_margin = "0";
    std::string vertical_margin = "0";
};

// The columns and axes of a datasheet scan (section SCAN_DATASHEET).
struct datasheet_scan_settings {
    int x_column = 1;
    int y_column = 2;
    int z_column = 3;
    bool scan_x = true;
    bool scan_y = true;
    bool scan_z = true;
};

struct dimension_scan_result {
    project_dimension_values dims;
    bool has_average = false;   // the average minimum distance was computed
    double average = 0;
    bool aborted = false;       // Cancel ended the distance walk early
    bool declined = false;      // the slow-calculation question was answered No
};

// Widens axes without extent from the others; a point box gets +-1.
void widen_flat_axes(project_dimension_values& dims);
// With clean_numbers: margins, rounded decimals, "nice" spacings and
// borders on whole multiples of the spacing. Nothing otherwise.
void apply_margins_and_clean(project_dimension_values& dims, const dimension_scan_options& options);

// Dimensions from the boreholes: extents from min/max, spacing from the
// average minimum distance of the rows taking part (all, or the enabled)
// times the horizontal resolution, or from the fixed node counts.
dimension_scan_result scan_borehole_rows(const project_dimension_values& start, bool all,
                                         const std::vector<borehole_location>& rows, const xyz_point& min,
                                         const xyz_point& max, const dimension_scan_options& options);

// Dimensions from the datasheet's coordinate columns. confirm_slow(n) is
// asked when more than 10000 XY points would enter the distance walk;
// false stops the scan after the extents.
dimension_scan_result scan_datasheet_cells(const project_dimension_values& start, const datasheet_cells& sheet,
                                           const datasheet_scan_settings& settings,
                                           const dimension_scan_options& options,
                                           const std::function<bool(int64_t n)>& confirm_slow);

// Preview sketch

struct preview_line {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t rgb = 0; // 0xRRGGBB
};
struct project_preview {
    std::vector<preview_line> lines;
    std::string counts_text;
    std::string memory_text;
};
// The oblique wire sketch of the lattice on an image of width x height
// pixels and its two text lines. No lines when a spacing is not positive,
// a value is undefined, the box has no extent, or an axis would need more
// than 10000 lines.
project_preview compute_project_preview(const project_dimension_values& dims, int width, int height);
