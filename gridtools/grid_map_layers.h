#pragma once
// Hands the map layers of this folder (background, colour fill, contours,
// faults, cell values) and the contour interval confirmation to the grid
// map maker (gridding/grid_map.h) at start-up.
void register_grid_map_layers();
