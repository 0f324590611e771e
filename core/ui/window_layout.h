#pragma once
// Where Tile and Cascade put the main window and the 2D plot windows.
// Plain arithmetic, so it is tested without windows.
#include <vector>

struct window_rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const window_rect&) const = default;
};

// n windows (the main window first) tiled over the work area: columns :=
// floor(sqrt(n)), plus 1 unless that squared is n; rows := n div columns,
// plus 1 when columns * (n div columns) != n; cells are (width div columns)
// by (height div rows), placed left to right from the top-left corner,
// wrapping to the next row where a cell would pass the right edge.
struct tile_grid {
    int columns = 0, rows = 0;
};
tile_grid tile_grid_for(int n);
std::vector<window_rect> tile_windows(int n, const window_rect& work_area);

// The main window at the work area's corner, each plot window one step
// (pixels per inch div 4) further right and down; every window gets 4/5
// of the work area's width and height.
std::vector<window_rect> cascade_windows(int n, const window_rect& work_area, int pixels_per_inch);

// A window of the wanted size placed over the anchor (the window it
// belongs to), centred on it, no larger than the work area and wholly
// inside it.
window_rect place_within(int wanted_width, int wanted_height, const window_rect& anchor, const window_rect& work_area);
