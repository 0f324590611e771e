/*
 * Computes window rectangles with integer arithmetic only, apart from one square root, and moves
 * no window itself. tile_windows takes its grid from tile_grid_for; the cascade and the placement
 * over an anchor stand alone.
 */
#include "core/ui/window_layout.h"

#include <algorithm>

#include <cmath>

tile_grid tile_grid_for(int n)
{
    tile_grid g;
    if (n <= 0) return g;
    const int root = static_cast<int>(std::sqrt(static_cast<double>(n)));
    // For n = 5 the root is 2 and 4 is not 5, so there are 3 columns; 5 / 3 gives 1 row, and the
    // remainder adds a second.
    g.columns = root * root == n ? root : root + 1;
    g.rows = n / g.columns;
    if (g.columns * (n / g.columns) != n) ++g.rows;
    return g;
}

std::vector<window_rect> tile_windows(int n, const window_rect& area)
{
    std::vector<window_rect> cells;
    const tile_grid g = tile_grid_for(n);
    // Must precede the divisions: the grid is 0 by 0 here.
    if (n <= 0) return cells;
    const int w = area.width / g.columns;
    const int h = area.height / g.rows;
    int x = area.left, y = area.top;
    for (int i = 0; i < n; ++i) {
        if (x + w > area.left + area.width) {
            x = area.left;
            y += h;
        }
        cells.push_back({x, y, w, h});
        x += w;
    }
    return cells;
}

std::vector<window_rect> cascade_windows(int n, const window_rect& area, int pixels_per_inch)
{
    std::vector<window_rect> out;
    const int step = pixels_per_inch / 4;
    const int w = area.width * 4 / 5;
    const int h = area.height * 4 / 5;
    for (int i = 0; i < n; ++i) out.push_back({area.left + i * step, area.top + i * step, w, h});
    return out;
}

window_rect place_within(int wanted_width, int wanted_height, const window_rect& anchor, const window_rect& work_area)
{
    window_rect r;
    r.width = std::max(1, std::min(wanted_width, work_area.width));
    r.height = std::max(1, std::min(wanted_height, work_area.height));
    r.left = anchor.left + (anchor.width - r.width) / 2;
    r.top = anchor.top + (anchor.height - r.height) / 2;
    // The size was cut to the work area first, which keeps clamp's upper bound from falling below
    // its lower one.
    r.left = std::clamp(r.left, work_area.left, work_area.left + work_area.width - r.width);
    r.top = std::clamp(r.top, work_area.top, work_area.top + work_area.height - r.height);
    return r;
}
