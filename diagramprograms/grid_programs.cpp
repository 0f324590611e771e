// GRID_PROFILE and GRID_FENCE: the elevation of one surface grid along a
// profile line as a line in a 2D profile, or along every fence panel as
// chains of cylinders in a scene. The section locator's map shows the
// grid's own extents.
#include "diagramprograms/grid_programs.h"

#include <filesystem>
#include <memory>

#include "commands/program_routines.h"
#include "core/geometry.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"

namespace {

// The node extent of a grid file, which the section locator's map shows.
struct grid_extent {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// False, having said why, when the grid is missing or cannot be read.
bool grid_extent_of(const std::string& grid_file, grid_extent& extent)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(grid_file, ec)) {
        message_box(dialog_kind::error, "Error: Grid (" + grid_file + ") file does not exist.");
        return false;
    }
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) {
        show_io_error(e);
        return false;
    }
    extent = {grid.xmin, grid.xmax, grid.ymin, grid.ymax};
    return true;
}

} // namespace

bool e2_object::grid_profile()
{
    const std::string grid_file = read_setting_string("GRID_PROFILE", "GRID_NAME");
    grid_extent g;
    if (!grid_extent_of(grid_file, g)) return false;
    if (!locate_lines_for("GRID_PROFILE", g.x_min, g.y_min, g.x_max, g.y_max)) return false;
    profile_line line = read_profile_line();
    clip_traverse(line.x1, line.y1, line.x2, line.y2, g.x_min, g.x_max, g.y_min, g.y_max);
    const double length = distance_2d(line.x1, line.y1, line.x2, line.y2);

    diagram = std::make_unique<diagram_object>(1, "Profile");
    const int smoothing = read_setting_integer("GRID_PROFILE", "SMOOTHING_PASSES");
    TLineTypeRec line_type;
    read_setting_line_type("GRID_PROFILE", "LINE_TYPE", line_type);
    if (!draw_grid_profile_line(grid_file, line_type, smoothing, line.x1, line.y1, line.x2, line.y2, 0)) {
        diagram.reset();
        return false;
    }
    diagram->write_profile_border(true, length, line.x1, line.y1, line.x2, line.y2);
    // No exaggeration: the profile is drawn at its true proportions.
    diagram->finish(true, true, 1.0);
    diagram.reset();
    if (include_location_map) plot_profile_location_map(line.x1, line.y1, line.x2, line.y2);
    return true;
}

bool e2_object::grid_fence()
{
    const std::string grid_file = read_setting_string("SURFACE_FENCE", "GRID_NAME");
    grid_extent g;
    if (!grid_extent_of(grid_file, g)) return false;
    if (!locate_lines_for("GRID_FENCE", g.x_min, g.y_min, g.x_max, g.y_max)) return false;

    xy_pair_object fences;
    fences.load_from_fence_table();
    fences.rewind();
    auto scene = std::make_unique<v3d_object>();
    if (!scene->is_open()) {
        show_io_error(scene->error());
        return false;
    }
    const std::string group = "Surface Profiles";
    scene->begin_group(group);
    xy_pair p;
    while (fences.next_pair(p)) {
        if (!plot_surface_fence_panel(p.x1, p.y1, p.x2, p.y2)) {
            // The panels so far go to the viewer in a complete document.
            scene->end_group(group);
            scene.reset();
            return false;
        }
    }
    scene->end_group(group);
    scene.reset();
    if (include_location_map) plot_fence_location_map();
    return true;
}

void register_grid_programs()
{
    register_routine(routine::e2_object::grid_profile, [] {
        e2_object e2;
        e2.grid_profile();
    });
    register_routine(routine::e2_object::grid_fence, [] {
        e2_object e2;
        e2.grid_fence();
    });
}
