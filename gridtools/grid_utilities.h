#pragma once
// The grid utility commands: absolute values (GRID_ABSOLUTE), density
// conversion (GRID_DENSITY), removal of small areas (GRID_MIN_AREA), the
// two-grid limit filter (GRID_LIMIT) and the slope, aspect and
// second-derivative grids (GRID_SLOPE). Each command routine reads its
// section at the moment it runs, reports a failure with its message and
// writes nothing then; GRID_ABSOLUTE, GRID_MIN_AREA and GRID_LIMIT show
// their output with show_grid_map when GRIDMAP CREATE_DIAGRAM is set.
#include <cstdint>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class grid_object;

// Section GRID_MIN_AREA_FILTER. The output holds the values of the nodes
// above the minimum value that belong to areas (four side neighbours, of
// nodes at or above the minimum value) larger than the minimum area;
// every other defined node is 0 and null nodes stay null. The search
// keeps its own stack, so an area may hold every node of the grid.
class grid_min_area_filter_object {
public:
    std::string input_file, output_file;
    double min_value = 0, min_area = 0;
    // The filter on a loaded grid, in place.
    static void filter(grid_object& grid, double min_value, double min_area);
    io_error run() const;
};

// Section GRID_DENSITY: nodes times cell area times the factor.
class grid_density_object {
public:
    std::string input_grid, output_grid;
    double density_factor = 0;
    io_error run() const;
};

// Section GRID_LIMIT_FILTER: node by node the smaller (low pass) or the
// larger of grids A and B into grid C. Grids that do not load or do not
// match are refused; nothing is written.
class grid_limit_filter_object {
public:
    std::string grid_a, grid_b, grid_c;
    bool low_pass = false;
    io_error run() const;
};

// The first derivative of the grid, node by node (columns outer): the
// dip and dip direction in degrees of the plane through the node, the
// node of the next column (the previous one for the last column) and
// that of the next row (the previous one for the last row), as two
// float64 in a temporary file "SLP..." of the user folder; both null
// where one of the three nodes is null. The file's name.
io_result<std::string> compute_first_derivative(grid_object& grid);

// Slope (converted by units: 2 per cent of 90 degrees, 3 radians, else
// degrees), aspect (degrees) and, with a derivative file name, the
// slope of the slope grid (units 2 now per cent of 90 degrees). Each
// grid is saved when its calc flag is set; the temporary files are
// erased.
io_error compute_slope_aspect_grids(const std::string& input_file, bool calc_slope, const std::string& slope_grid,
                                    bool calc_aspect, const std::string& aspect_grid, bool calc_derivative,
                                    const std::string& derivative_grid, int32_t units);

// The end of a grid utility: the failure shown, or, when GRIDMAP
// CREATE_DIAGRAM is set, the output grid mapped with show_grid_map.
void finish_and_map(const io_error& e, datasheet_grid& sheet, const std::string& grid_file);

// The command routines.
void run_grid_absolute(datasheet_grid& sheet);
void run_grid_density();
void run_grid_min_area(datasheet_grid& sheet);
void run_grid_limit(datasheet_grid& sheet);
void run_grid_slope();

// Registers them under their ids (gridtools/routine_ids.h).
void register_grid_utility_routines();
