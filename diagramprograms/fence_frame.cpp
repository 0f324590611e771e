// The fence frame of e2_object: the panel grids of a model fence with
// their scene objects, the surface fence panel and the fence location map.
#include <cmath>
#include <filesystem>
#include <string>

#include "boreholedb/project_dimensions.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/e2_object.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"

namespace {

// The colour schemes of the panel grids (write_color_scheme's codes).
constexpr int solid_panel_scheme = 2;      // cold to hot
constexpr int lithology_panel_scheme = 4;  // lithology

// The group of a panel, named by its end points in the file-number text
// (3 decimals, "." and no grouping), so that the name reads back as four
// numbers in every locale.
std::string fence_panel_group_name(double x1, double y1, double x2, double y2)
{
    return format_file_fixed(3, x1) + "," + format_file_fixed(3, y1) + "," + format_file_fixed(3, x2) + "," +
           format_file_fixed(3, y2);
}

} // namespace

std::string next_fence_panel_file(int32_t& panel_counter)
{
    // The check takes an error code instead of throwing. When the file system cannot answer,
    // exists gives false and the loop ends with the name just formed.
    std::error_code ec;
    // Without a project the files stay beside the program's other
    // relative names, never at the root of the file system.
    const std::string folder = project_folder();
    std::string file;
    // The counter rises before the name is formed, so a counter of 0 tries Fence_1.grd first. If
    // that file and Fence_2.grd exist, the result is Fence_3.grd and the counter is left at 3.
    do {
        ++panel_counter;
        file = (folder.empty() ? std::string() : folder + "/") + "Fence_" + int_to_text(panel_counter) + ".grd";
    } while (std::filesystem::exists(file, ec));
    return file;
}

bool e2_object::model_fence_panel(double x1, double y1, double x2, double y2, int32_t& panel_counter,
                                  bool lithology)
{
    const std::string file = next_fence_panel_file(panel_counter);
    // This second step makes the numbers of a fresh run go up by two: from 0 the first panel is
    // Fence_1.grd and leaves 2, the next is Fence_3.grd. The counter has moved even when the panel
    // is then given up, so callers must not use it as a count of panels.
    ++panel_counter;
    if (lithology)
        context().status("Extracting " + file + " grid model from " + model_file + " solid model ...");
    else
        context().status("Extracting " + file + " for fence panel ...");
    if (!model) return false;
    double length = 0, step = 0, step_x = 0, step_y = 0;
    if (!plan_slice(length, step, model->x_spacing, model->y_spacing, x1, y1, x2, y2, step_x, step_y)) return false;

    // A column per slice step plus one and a row per layer: the grid's
    // first and last nodes stand on the panel's corners, where the viewer
    // puts them.
    const solid_model_object& m = *model;
    grid_dimensions d;
    // The quotient is a whole number of steps apart from floating-point error, and rounding keeps
    // a value just under it from losing a column. A length of 100 in steps of 12.5 gives 8 steps
    // and 9 columns, with xmax at 8 x 12.5 = 100.
    d.ncols = static_cast<int32_t>(std::nearbyint(length / step)) + 1;
    // The panel grid has its own axes: x is the distance from the panel's start and y is the
    // elevation.
    d.xmin = 0;
    d.xspacing = step;
    d.xmax = (d.ncols - 1) * step;
    d.nrows = m.nz;
    d.ymin = m.z_min;
    d.yspacing = m.z_spacing;
    d.ymax = m.z_of_layer(m.nz - 1);
    grid_object panel;
    panel.set_dimensions(d);
    panel.initialize(0.0);
    for (int32_t c = 0; c < d.ncols; ++c) {
        const double x = x1 + c * step_x, y = y1 + c * step_y;
        // The model column and row depend only on the position along the panel, so they are found
        // once per step and serve every layer above it.
        const int32_t column = m.column_of_x(x), row = m.row_of_y(y);
        for (int32_t r = 0; r < d.nrows; ++r)
            panel.set_node(c, r, m.get_node(column, row, m.layer_of_z(m.z_of_layer(r))));
    }
    // The file is written before the scene is looked at, so a run without a scene still leaves its
    // grid. The scene is later given only the grid's name, not its nodes.
    context().error(panel.save_to_file(file));

    v3d_object* scene = g_scene_writer;
    if (!scene) return true;
    const double z_bottom = d.ymin, z_top = d.ymax;
    const std::string group = fence_panel_group_name(x1, y1, x2, y2);
    scene->begin_group(group);
    scene->begin_polyline("Outline", default_line_type);
    // The first corner is repeated as the fifth vertex to close the outline.
    for (const xyz_point& p : {xyz_point{x1, y1, z_bottom}, xyz_point{x1, y1, z_top}, xyz_point{x2, y2, z_top},
                               xyz_point{x2, y2, z_bottom}, xyz_point{x1, y1, z_bottom}})
        scene->write_vertex(p);
    scene->end_polyline("Outline");
    const std::string name = lithology ? file : std::filesystem::path(file).filename().string();
    // The colour range is g_min to g_max of the object, not the range of this panel, so equal
    // values get equal colours on every panel of the fence.
    scene->write_vertical_grid(name, name, "", lithology ? lithology_panel_scheme : solid_panel_scheme,
                               {x1, y1, z_top}, {x2, y2, z_bottom}, g_min, g_max);
    const surface_fence_options surface = surface_fence_ ? *surface_fence_ : read_surface_fence_options();
    // The result is dropped on purpose of the order here: a surface profile that cannot be drawn
    // leaves the panel complete, and the group is still closed below.
    if (surface.include) plot_surface_fence_panel(surface, x1, y1, x2, y2);
    scene->end_group(group);
    return true;
}

bool e2_object::plot_surface_fence_panel(double x1, double y1, double x2, double y2)
{
    return plot_surface_fence_panel(read_surface_fence_style(), x1, y1, x2, y2);
}

// The include switch is not tested here; model_fence_panel tests it before calling. Nothing is
// written to the scene until the samples have been read, so a false result leaves the scene
// unchanged.
bool e2_object::plot_surface_fence_panel(const surface_fence_options& style, double x1, double y1, double x2,
                                         double y2)
{
    const std::string& grid_name = style.grid_name;
    const int32_t colour = style.colour;
    // Radii are entered in per cent of the diagram size: 0.5 with a diagram size of 2000 gives 10.
    const double radius = style.radius * 0.01 * diagram_size;
    const int smoothing = style.smoothing;
    const bool plot_sides = style.plot_sides;
    const int32_t side_colour = style.side_colour;
    const double side_radius = style.side_radius * 0.01 * diagram_size;
    const bool plot_base = style.plot_base;
    const int32_t base_colour = style.base_colour;
    const double base_radius = style.base_radius * 0.01 * diagram_size;
    const bool base_automatic = style.base_automatic;
    const double base_elevation = style.base_elevation;

    v3d_object* scene = g_scene_writer;
    if (!scene) return false;
    const std::string temp_file = make_temp_file_name("SurfProfile");
    int32_t count = 0;
    std::error_code ec;
    if (!sample_grid_profile(grid_name, temp_file, x1, y1, x2, y2, smoothing, count)) {
        std::filesystem::remove(temp_file, ec);
        return false;
    }
    const std::vector<xyz_point> samples = read_grid_profile_samples(temp_file);
    std::filesystem::remove(temp_file, ec);
    // The sides below take the first and last sample, so an empty list must not get past this
    // point.
    if (samples.empty()) return false;

    scene->begin_cylinders("Surface Profile", true);
    // Each cylinder joins a sample to the one before it, so n samples give n - 1 cylinders.
    for (std::size_t i = 1; i < samples.size(); ++i) scene->write_cylinder(colour, samples[i - 1], samples[i], radius);
    scene->end_cylinders("Surface Profile");

    // The project's Z minimum as it is now: a routine may have changed the
    // dimensions since the program object was made.
    const double z_base = base_automatic ? (project_data ? project_data->Zmin : project_dimension_values{}.Zmin)
                                         : base_elevation;
    // The sides stand at the panel's own ends but take their top from the first and last sample.
    // Where the sampling was clipped to the grid, those heights come from the clipped ends.
    if (plot_sides) {
        scene->write_single_cylinder("Side 1", true, side_colour, {x1, y1, z_base}, {x1, y1, samples.front().z},
                                     side_radius);
        scene->write_single_cylinder("Side 2", true, side_colour, {x2, y2, z_base}, {x2, y2, samples.back().z},
                                     side_radius);
    }
    if (plot_base)
        scene->write_single_cylinder("Base", true, base_colour, {x1, y1, z_base}, {x2, y2, z_base}, base_radius);
    return true;
}

bool load_fence_panels(xy_pair_object& panels, double x_min, double x_max, double y_min, double y_max)
{
    return load_fence_panels(panels, x_min, x_max, y_min, y_max, program_run_context());
}

bool load_fence_panels(xy_pair_object& panels, double x_min, double x_max, double y_min, double y_max,
                       run_context& context)
{
    xy_pair_object rows;
    // The result is kept for the return value, which tells only whether the table was loaded. It
    // can be true with no panel added, when every row lies outside the box.
    const bool loaded = rows.load_from_fence_table();
    rows.rewind();
    std::string clipped_rows, left_out_rows;
    xy_pair p;
    // Rows are numbered from 1 in table order, and rows left out are counted too, so the numbers
    // in the warning match the table.
    for (int row = 1; rows.next_pair(p); ++row) {
        bool visible = false, clipped = false;
        clip_segment_to_rect(p.x1, p.y1, p.x2, p.y2, x_min, x_max, y_min, y_max, visible, clipped);
        // A row that lies wholly inside also selects the clipped list, but the test on the next
        // line then adds nothing to it.
        std::string& list = !visible ? left_out_rows : clipped_rows;
        if (!visible || clipped) list += (list.empty() ? "" : ", ") + std::to_string(row);
        // The pair holds the clipped ends by now. Panels are added to whatever the caller's list
        // already holds.
        if (visible) panels.add_pair(p.x1, p.y1, p.x2, p.y2);
    }
    if (!clipped_rows.empty() || !left_out_rows.empty())
        context.warn("Fence rows reach outside the project and the model (X " + format_file_real(3, x_min) + " to " +
                     format_file_real(3, x_max) + ", Y " + format_file_real(3, y_min) + " to " +
                     format_file_real(3, y_max) + ")." +
                     (clipped_rows.empty() ? "" : " Clipped to it: row(s) " + clipped_rows + ".") +
                     (left_out_rows.empty() ? "" : " Left out: row(s) " + left_out_rows + "."));
    return loaded;
}

std::vector<xy_pair> fence_segments()
{
    // The segments are given as stored, without the clipping that load_fence_panels does.
    xy_pair_object fence;
    fence.load_from_fence_table();
    fence.rewind();
    std::vector<xy_pair> segments;
    xy_pair p;
    while (fence.next_pair(p)) segments.push_back(p);
    return segments;
}

void e2_object::plot_fence_location_map()
{
    xy_pair_object fences;
    fences.load_from_fence_table();
    fences.rewind();
    // The lines go into the plot that this call opens, so they must be written before
    // end_location_map finishes it. The rows are drawn unclipped, so the map can show a line
    // running beyond the panel cut from it.
    begin_location_map();
    xy_pair p;
    while (fences.next_pair(p)) diagram->write_line(0, make_line_type(255, 3, 0), p.x1, p.y1, p.x2, p.y2, true);
    end_location_map();
}
