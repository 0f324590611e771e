// The wall and compass-label editors.
#include "viewer/window/walls_editors.h"

#include <algorithm>
#include <cmath>

// Turns a wall record into the values its dialog shows and, in store, back again. Opacity passes
// through a whole-percent slider: 0.456 shows as 46 and is stored as 0.46.
world_grid_editor::world_grid_editor(const std::string& wall_name, const TGridOpRec& wall)
    : line_color(gl_color_to_rgb(wall.line_color)),
      fill_enabled(wall.fill_enabled),
      fill_color(gl_color_to_rgb(wall.fill_color)),
      rows(wall.rows),
      columns(wall.columns),
      wall_name_(wall_name)
{
    const double position = std::nearbyint(wall.fill_opacity * 100.0);
    // clamp lets a NaN through, and converting that to int is undefined, hence the finite test.
    alpha_position = std::isfinite(position) ? static_cast<int>(std::clamp(position, 0.0, 100.0)) : 0;
}

void world_grid_editor::store(TGridOpRec& wall) const
{
    wall.line_color = rgb_to_gl_color(line_color);
    wall.fill_enabled = fill_enabled;
    wall.fill_color = rgb_to_gl_color(fill_color);
    wall.fill_opacity = alpha_position / 100.0;
    wall.rows = rows;
    wall.columns = columns;
}
