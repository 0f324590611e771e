#pragma once
// The grid utility commands: absolute values (GRID_ABSOLUTE), density
// conversion (GRID_DENSITY), removal of small areas (GRID_MIN_AREA), the
// two-grid limit filter (GRID_LIMIT) and the slope, aspect and
// second-derivative grids (GRID_SLOPE). Each program takes its options,
// read by the command's branch as the command starts
// (gridtools/grid_tool_options.h), and the run context, returns its
// failure and writes nothing then; the branches of GRID_ABSOLUTE,
// GRID_MIN_AREA and GRID_LIMIT show the output with show_grid_map when
// GRIDMAP CREATE_DIAGRAM is set.
#include <cstdint>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class grid_object;
class run_context;

// Section GRID_ABSOLUTE.
struct grid_absolute_options {
    std::string input_file, output_file;
};
io_error run_grid_absolute(const grid_absolute_options& options, run_context& context);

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
    static void filter(grid_object& grid, double min_value, double min_area, run_context& context);
    io_error run(run_context& context) const;
    // The program's run context (the unit volumes call it so).
    io_error run() const;
};

// Section GRID_DENSITY: nodes times cell area times the factor.
class grid_density_object {
public:
    std::string input_grid, output_grid;
    double density_factor = 0;
    io_error run(run_context& context) const;
};

// Section GRID_LIMIT_FILTER: node by node the smaller (low pass) or the
// larger of grids A and B into grid C. Grids that do not load or do not
// match are refused; nothing is written.
class grid_limit_filter_object {
public:
    std::string grid_a, grid_b, grid_c;
    int32_t low_pass = 0;  // the menu's choice: 1 the smaller value, 0 the larger
    io_error run(run_context& context) const;
};

// The first derivative of the grid, node by node (columns outer): the
// dip and dip direction in degrees of the plane through the node, the
// node of the next column (the previous one for the last column) and
// that of the next row (the previous one for the last row), as two
// float64 in a temporary file "SLP..." of the user folder; both null
// where one of the three nodes is null. The file's name.
io_result<std::string> compute_first_derivative(grid_object& grid, run_context& context);

// Section SLOPE_ASPECT.
struct slope_aspect_options {
    std::string input_file;
    bool calc_slope = false;
    std::string slope_grid;
    bool calc_aspect = false;
    std::string aspect_grid;
    bool calc_derivative = false;
    std::string derivative_grid;  // empty: no second derivative is computed
    int32_t units = 1;
};

// Slope (converted by units: 2 per cent of 90 degrees, 3 radians, else
// degrees), aspect (degrees) and, with a derivative file name, the
// slope of the slope grid (units 2 now per cent of 90 degrees). Each
// grid is saved when its calc flag is set; the temporary files are
// erased.
io_error compute_slope_aspect_grids(const slope_aspect_options& options, run_context& context);
// The slope (degrees) and aspect grids of the input, as the slope maps
// and the drainage use them.
io_error compute_slope_aspect_grids(const std::string& input_file, const std::string& slope_grid,
                                    const std::string& aspect_grid, run_context& context);

// Whether a grid utility maps its output (GRIDMAP CREATE_DIAGRAM, 2D).
struct grid_output_map_options {
    bool create_diagram = false;
    int32_t two_d = 0;  // the menu's choice: 1 a 2D map, 0 a 3D surface
};
grid_output_map_options read_grid_output_map_options();

// The end of a grid utility's command, with the command branches
// (commands.cpp): the status line cleared, the failure shown, or, when
// create_diagram is set, the output grid mapped with show_grid_map. False
// when the program failed.
bool show_and_map(const io_error& e, const grid_output_map_options& map, datasheet_grid& sheet,
                  const std::string& grid_file);
// The same with the options read now (the datasheet's grid utilities
// call it so).
void finish_and_map(const io_error& e, datasheet_grid& sheet, const std::string& grid_file);

// Registers the programs under their ids (gridtools/routine_ids.h).
void register_grid_utility_routines();
