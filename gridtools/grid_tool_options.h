#pragma once
// The options of the grid map and grid utility commands of this folder,
// each read in one pass when its command starts (the branches in
// gridtools/commands.cpp) and handed to the program, which reads no
// setting itself.
#include "gridtools/background_layer.h"
#include "gridtools/cell_map.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/datasheet_residuals.h"
#include "gridtools/drainage.h"
#include "gridtools/fault_map.h"
#include "gridtools/grid_morph.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/slope_maps.h"

grid_absolute_options read_grid_absolute_options();
grid_density_object read_grid_density_options();
grid_min_area_filter_object read_grid_min_area_options();
grid_limit_filter_object read_grid_limit_options();
slope_aspect_options read_slope_aspect_options();

// DOWNHILL_MAP, UPHILL_MAP, SD_GRID_MAP or FLOW_MAP: the keys of its
// section (the strike and dip map has no dip window, the flow map no
// fixed length or colours but a seed spacing).
slope_map_options read_slope_map_options(slope_map_kind kind);

depit_options read_depit_options();
drainage_grid_options read_drainage_grid_options();
flow_diagram_options read_flow_diagram_options();
grid_morph_options read_grid_morph_options();
grid_residuals_object read_grid_residuals_options();
trend_residuals_object read_trend_residuals_options();
movement_options read_movement_options();
cell_map_options read_cell_map_options();
fault_map_options read_fault_map_options();
background_options read_background_options();
colour_fill_options read_colour_fill_options();
