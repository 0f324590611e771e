#pragma once
// GRID_PROFILE and GRID_FENCE: one surface grid without borehole data,
// along a profile line in a 2D plot or along the fence panels in a scene
// (e2_object.grid_profile and e2_object.grid_fence).

// Registers both program routines under their ids (routine_ids.h).
void register_grid_programs();
