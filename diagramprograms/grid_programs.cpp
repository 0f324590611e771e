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
#include "core/run_context.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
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

// The reason when the grid is missing or cannot be read.
io_error grid_extent_of(const std::string& grid_file, grid_extent& extent)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(grid_file, ec))
        return {io_error_code::not_found, "Error: Grid (" + grid_file + ") file does not exist."};
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    extent = {grid.xmin, grid.xmax, grid.ymin, grid.ymax};
    return {};
}

} // namespace

io_error grid_profile(e2_object& e2, const grid_profile_options& options)
{
    const std::string& grid_file = options.grid_file;
    grid_extent g;
    if (io_error e = grid_extent_of(grid_file, g)) return e;
    if (!locate_lines_for("GRID_PROFILE", g.x_min, g.y_min, g.x_max, g.y_max)) return told_failure();
    profile_line line = read_profile_line();
    clip_traverse(line.x1, line.y1, line.x2, line.y2, g.x_min, g.x_max, g.y_min, g.y_max);
    const double length = distance_2d(line.x1, line.y1, line.x2, line.y2);

    e2.diagram = std::make_unique<diagram_object>(1, "Profile");
    if (!e2.draw_grid_profile_line(grid_file, options.line_type, options.smoothing_passes, line.x1, line.y1, line.x2,
                                   line.y2, 0)) {
        e2.diagram.reset();
        return told_failure();
    }
    e2.diagram->write_profile_border(true, length, line.x1, line.y1, line.x2, line.y2);
    // No exaggeration: the profile is drawn at its true proportions.
    e2.diagram->finish(true, true, 1.0);
    e2.diagram.reset();
    if (e2.frame_options.include_location_map) e2.plot_profile_location_map(line.x1, line.y1, line.x2, line.y2);
    return {};
}

io_error grid_fence(e2_object& e2, const grid_fence_options& options, run_context& context)
{
    const std::string& grid_file = options.grid_file;
    grid_extent g;
    if (io_error e = grid_extent_of(grid_file, g)) return e;
    if (!locate_lines_for("GRID_FENCE", g.x_min, g.y_min, g.x_max, g.y_max)) return told_failure();

    xy_pair_object fences;
    fences.load_from_fence_table();
    fences.rewind();
    auto scene = std::make_unique<v3d_object>(options.scene, context);
    if (!scene->is_open()) {
        // finish() hands the failure over once; the writer then does not
        // tell it again when it is freed.
        context.error(scene->finish());
        return told_failure();
    }
    const std::string group = "Surface Profiles";
    scene->begin_group(group);
    xy_pair p;
    while (fences.next_pair(p)) {
        if (!e2.plot_surface_fence_panel(p.x1, p.y1, p.x2, p.y2)) {
            // The panels so far go to the viewer in a complete document.
            scene->end_group(group);
            scene.reset();
            return told_failure();
        }
    }
    scene->end_group(group);
    scene.reset();
    if (e2.frame_options.include_location_map) e2.plot_fence_location_map();
    return {};
}

void register_grid_programs()
{
    register_routine(routine::e2_object::grid_profile,
                     [](const grid_profile_options& options, run_context&) {
                         e2_object e2;
                         return grid_profile(e2, options);
                     });
    register_routine(routine::e2_object::grid_fence, [](const grid_fence_options& options, run_context& context) {
        e2_object e2;
        return grid_fence(e2, options, context);
    });
}
