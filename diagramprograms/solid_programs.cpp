// SOLID_PROFILE, SOLID_SECTION, SOLID_FENCE and SOLID_MODEL: any solid
// model file, whatever built it, cut by the model engines or shown in 3D.
// They differ from the lithology and data-model programs in where the model
// comes from and in the map the section locator shows: the model's own
// extents.
#include <memory>
#include <string>

#include "core/datasheet_grid.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "scene/scene_writer.h"

namespace {

// The lattice extents and value range of a model file, read once and
// freed. The loader's failure when it cannot be read.
struct solid_extents {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, g_min = 0, g_max = 0;
};

io_error read_solid_extents(const std::string& model_file, solid_extents& out)
{
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) return e;
    out.x_min = m.x_min;
    out.x_max = m.x_max;
    out.y_min = m.y_min;
    out.y_max = m.y_max;
    m.scan_g_range(out.g_min, out.g_max);
    return {};
}

} // namespace

solid_model_element cold_to_hot_model_element(const std::string& model_file, const std::string& name, bool isosurface,
                                              int voxel_style, double low, double high)
{
    solid_model_element element;
    element.model_file = model_file;
    element.name = name;
    element.isosurface = isosurface;
    element.model_type = voxel_style;
    element.scheme_code = 2;
    element.minimum = low;
    element.maximum = high;
    element.filter = false;
    element.filter_minimum = low;
    element.filter_maximum = high;
    // The model files' own missing value, so that the viewer leaves the
    // empty voxels out.
    element.null_value = -1e27;
    return element;
}

void write_generic_solid_legend(v3d_object& scene, const generic_legend_options& legend, const std::string& model_file,
                                double g_min, double g_max, run_context& context)
{
    if (!legend.include) return;
    switch (legend.type) {
    case 0:
        // Cold to hot over the model's values, placed as an I-Data legend.
        scene.write_model_legend("", 2, "", g_min, g_max, 33);
        break;
    case 1:
        scene.write_stratigraphy_legend();
        break;
    case 2:
        context.error(scene.write_lithology_volumetrics(model_file));
        scene.write_lithology_legend();
        break;
    default:
        break;
    }
}

io_error solid_cut(e2_object& e2, const solid_cut_options& options, bool profile)
{
    e2.model_file = options.model_file;
    solid_extents box;
    // A model that cannot be read ends the program before the locator.
    if (io_error e = read_solid_extents(e2.model_file, box)) return e;
    if (!locate_lines_for(profile ? "SOLID_PROFILE" : "SOLID_SECTION", box.x_min, box.y_min, box.x_max, box.y_max))
        return told_failure();
    // The intervals are stored for the contours; a cancel does not stop
    // the cut.
    confirm_contour_intervals(options.intervals, box.g_min, box.g_max);
    return (profile ? e2.model_profile() : e2.model_section()) ? io_error{} : told_failure();
}

io_error solid_fence(e2_object& e2, const solid_fence_options& options, run_context& context)
{
    e2.model_file = options.model_file;
    solid_extents box;
    if (io_error e = read_solid_extents(e2.model_file, box)) return e;
    if (!locate_lines_for("SOLID_FENCE", box.x_min, box.y_min, box.x_max, box.y_max)) return told_failure();
    // Freeing the writer finishes the scene and hands it to the viewer.
    v3d_object scene(options.scene, context);
    // A writer that could not start says why when it is freed.
    if (!scene.is_open()) return told_failure();
    const std::string group = e2.model_file + " Fence";
    scene.begin_group(group);
    const bool drawn = e2.model_fence();
    // The group is closed also after a failed engine, so that the scene
    // handed on stays well formed.
    scene.end_group(group);
    if (!drawn) return told_failure();
    e2.add_3d_logs();
    write_generic_solid_legend(scene, options.legend, e2.model_file, box.g_min, box.g_max, context);
    return {};
}

io_error solid_model(e2_object& e2, const solid_model_options& o, datasheet_grid& grid, run_context& context)
{
    std::string name = o.old_model_name;
    if (o.new_model != 0) {
        name = o.new_model_name;
        std::vector<xyzg_point> points;
        xyzg_ranges r;
        const bool loaded =
            o.datasheet_source != 0
                ? load_xyzg_from_grid(cells_of_sheet(grid), o.x_column, o.y_column, o.z_column, o.g_column, o.row_step,
                                      points, r)
                : load_xyzg_from_file(o.ascii_file, o.ascii_x_column, o.ascii_y_column, o.ascii_z_column,
                                      o.ascii_g_column, o.ascii_delimiter, o.row_step, points, r);
        // The points are this command's: the model takes them.
        const bool built = loaded && init_solid_model_file(name, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, 0.0) &&
                           make_solid_model(name, std::move(points), o.algorithm, o.logarithmic);
        if (!built) return told_failure();
    }
    e2.model_file = name;
    if (!o.include_diagram) return {};
    double low = 0, high = 0;
    {
        solid_model_object m;
        if (io_error e = m.load_from_file(name)) return e;
        m.scan_g_range(low, high);
    }
    v3d_object scene(o.scene, context);
    if (!scene.is_open()) return told_failure();
    context.error(
        scene.write_solid_model(cold_to_hot_model_element(name, "Solid Model", o.isosurface, o.voxel_style, low, high)));
    e2.add_3d_logs();
    write_generic_solid_legend(scene, o.legend, name, low, high, context);
    return {};
}

void register_solid_programs()
{
    namespace E = routine::e2_object;
    register_routine(E::solid_profile, [](const solid_cut_options& options, run_context&) {
        e2_object e2;
        return solid_cut(e2, options, true);
    });
    register_routine(E::solid_section, [](const solid_cut_options& options, run_context&) {
        e2_object e2;
        return solid_cut(e2, options, false);
    });
    register_routine(E::solid_fence, [](const solid_fence_options& options, run_context& context) {
        e2_object e2;
        return solid_fence(e2, options, context);
    });
    register_routine(E::solid_model,
                     [](const solid_model_options& options, datasheet_grid& grid, run_context& context) {
                         e2_object e2;
                         return solid_model(e2, options, grid, context);
                     });
}
