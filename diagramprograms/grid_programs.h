#pragma once
// GRID_PROFILE and GRID_FENCE: one surface grid without borehole data,
// along a profile line in a 2D plot or along the fence panels in a scene.
#include "core/io_error.h"

class e2_object;
class run_context;
struct grid_fence_options;
struct grid_profile_options;

// GRID_PROFILE: the grid along the profile line, clipped to the grid, as
// one line in a profile plot at scale 1. A grid that is missing or cannot
// be read is given back with its reason; a cancelled locator or a line
// that misses the grid fails without one (the user has been told).
io_error grid_profile(e2_object& e2, const grid_profile_options& options);
// GRID_FENCE: the grid along every fence panel as surface fence panels in
// a new scene; the first panel off the grid ends the fence and the scene
// so far is handed over, and the command fails.
io_error grid_fence(e2_object& e2, const grid_fence_options& options, run_context& context);

// Registers both program routines under their ids (routine_ids.h).
void register_grid_programs();
