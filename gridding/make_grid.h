#pragma once
// The gridding front end: every 2D gridding command turns the current
// control points (control_points.h) over the current gridding dimensions
// (grid_dimensions.h) into a grid file through make_grid.
#include <string>

// Grids the control points into output_file with the method and passes of
// settings section GRIDDING and its companions. True when the grid file
// was written; the steps show their own messages.
bool make_grid(const std::string& output_file);
