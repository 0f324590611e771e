#pragma once
// The options of the control-point and node-interpolator engines,
// declared once as tables and read when a command starts: the DECLUSTER
// section, GRIDDING's fault switches of the inverse-distance method, and
// the GRIDSIZE and PROJECT keys that choose the gridding dimensions, and
// the sections GRID_HISTOGRAM and KGRAM.
#include "core/grid_object.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_statistics.h"

decluster_options read_decluster_options();
// DECLUSTER alone, and RESOLUTION and SHOW_STATS only when it is set: for
// the callers that used to read no more when it was off.
decluster_options read_decluster_switch_options();
idw_fault_options read_idw_fault_options();
grid_size_options read_grid_size_options();
grid_histogram_options read_grid_histogram_options();
grid_kgram_options read_grid_kgram_options();
