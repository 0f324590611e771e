// SOLID_PROFILE, SOLID_SECTION, SOLID_FENCE and SOLID_MODEL: any solid
// model file, whatever built it, cut by the model engines or shown in 3D.
// They differ from the lithology and data-model programs in where the model
// comes from and in the map the section locator shows: the model's own
// extents.
#include <memory>
#include <string>

#include "core/datasheet_grid.h"
#include "core/io_error.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "scene/scene_writer.h"

namespace {

// The lattice extents and value range of a model file, read once and
// freed. False, with the loader's message, when it cannot be read.
struct solid_extents {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0, g_min = 0, g_max = 0;
};

bool read_solid_extents(const std::string& model_file, solid_extents& out)
{
    solid_model_object m;
    if (io_error e = m.load_from_file(model_file)) {
        show_io_error(e);
        return false;
    }
    out.x_min = m.x_min;
    out.x_max = m.x_max;
    out.y_min = m.y_min;
    out.y_max = m.y_max;
    m.scan_g_range(out.g_min, out.g_max);
    return true;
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

void write_generic_solid_legend(v3d_object& scene, const std::string& model_file, double g_min, double g_max)
{
    if (!read_setting_boolean("LEGEND_3D", "INCLUDE_GENERIC_LEGEND")) return;
    switch (read_setting_integer("LEGEND_3D", "3D_LEGEND_TYPE")) {
    case 0:
        // Cold to hot over the model's values, placed as an I-Data legend.
        scene.write_model_legend("", 2, "", g_min, g_max, 33);
        break;
    case 1:
        scene.write_stratigraphy_legend();
        break;
    case 2:
        if (io_error e = scene.write_lithology_volumetrics(model_file)) show_io_error(e);
        scene.write_lithology_legend();
        break;
    default:
        break;
    }
}

namespace {

// SOLID_PROFILE (S_PROFILE) or SOLID_SECTION (S_SECTION).
bool solid_cut(e2_object& e2, bool profile)
{
    e2.model_file = read_setting_string(profile ? "S_PROFILE" : "S_SECTION", "MODEL_NAME");
    solid_extents box;
    // A model that cannot be read ends the program before the locator.
    if (!read_solid_extents(e2.model_file, box)) return false;
    if (!locate_lines_for(profile ? "SOLID_PROFILE" : "SOLID_SECTION", box.x_min, box.y_min, box.x_max, box.y_max))
        return false;
    // The intervals are stored for the contours; a cancel does not stop
    // the cut.
    confirm_contour_intervals(box.g_min, box.g_max);
    return profile ? e2.model_profile() : e2.model_section();
}

} // namespace

bool e2_object::solid_profile() { return solid_cut(*this, true); }
bool e2_object::solid_section() { return solid_cut(*this, false); }

bool e2_object::solid_fence()
{
    model_file = read_setting_string("SOLID_FENCE", "MODEL_NAME");
    solid_extents box;
    if (!read_solid_extents(model_file, box)) return false;
    if (!locate_lines_for("SOLID_FENCE", box.x_min, box.y_min, box.x_max, box.y_max)) return false;
    // Freeing the writer finishes the scene and hands it to the viewer.
    v3d_object scene;
    // A writer that could not start says why when it is freed.
    if (!scene.is_open()) return false;
    const std::string group = model_file + " Fence";
    scene.begin_group(group);
    const bool drawn = model_fence();
    // The group is closed also after a failed engine, so that the scene
    // handed on stays well formed.
    scene.end_group(group);
    if (!drawn) return false;
    add_3d_logs();
    write_generic_solid_legend(scene, model_file, box.g_min, box.g_max);
    return true;
}

bool e2_object::solid_model(datasheet_grid& grid)
{
    const std::string s = "GENERIC_SOLID";
    const bool datasheet_source = read_setting_boolean(s, "DATASHEET_SOURCE");
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int z_column = read_setting_integer(s, "Z_COLUMN");
    const int g_column = read_setting_integer(s, "G_COLUMN");
    const std::string ascii_file = read_setting_string(s, "ASCII_FILE");
    const int ascii_x = read_setting_integer(s, "ASCII_X_COLUMN");
    const int ascii_y = read_setting_integer(s, "ASCII_Y_COLUMN");
    const int ascii_z = read_setting_integer(s, "ASCII_Z_COLUMN");
    const int ascii_g = read_setting_integer(s, "ASCII_G_COLUMN");
    const int ascii_delimiter = read_setting_integer(s, "ASCII_DELIMITER");
    const int row_step = read_setting_integer(s, "DECIMATION_INTERVAL");
    const bool new_model = read_setting_boolean(s, "NEW_MODEL");
    const std::string new_name = read_setting_string(s, "NEW_MODEL_NAME");
    const std::string old_name = read_setting_string(s, "OLD_MODEL_NAME");
    const int algorithm = read_setting_integer("MOD", "ALGORITHM");
    const bool logarithmic = read_setting_boolean("MOD", "LOGARITHMIC");
    const std::string b = "GENERIC_BLOCK_DIAGRAM";
    const bool include_diagram = read_setting_boolean(b, "INCLUDE_BLOCK_DIAGRAM");
    const bool isosurface = read_setting_boolean(b, "ISOSURFACE");
    const int voxel_style = read_setting_integer(b, "VOXEL_STYLE");

    std::string name = old_name;
    if (new_model) {
        name = new_name;
        int32_t count = 0;
        xyzg_ranges r;
        const bool loaded =
            datasheet_source
                ? load_xyzg_from_grid(cells_of_sheet(grid), x_column, y_column, z_column, g_column, row_step, count, r)
                : load_xyzg_from_file(ascii_file, ascii_x, ascii_y, ascii_z, ascii_g, ascii_delimiter, row_step,
                                      count, r);
        // The points are dropped on every path: the array is the
        // program's, and the next command must not find them.
        const bool built = loaded && init_solid_model_file(name, r.xmin, r.xmax, r.ymin, r.ymax, r.zmin, r.zmax, 0.0) &&
                           make_solid_model(name, algorithm, logarithmic);
        xyzg_points.clear();
        if (!built) return false;
    }
    model_file = name;
    if (!include_diagram) return true;
    double low = 0, high = 0;
    {
        solid_model_object m;
        if (io_error e = m.load_from_file(name)) {
            show_io_error(e);
            return false;
        }
        m.scan_g_range(low, high);
    }
    v3d_object scene;
    if (!scene.is_open()) return false;
    if (io_error e = scene.write_solid_model(cold_to_hot_model_element(name, "Solid Model", isosurface, voxel_style,
                                                                      low, high)))
        show_io_error(e);
    add_3d_logs();
    write_generic_solid_legend(scene, name, low, high);
    return true;
}

void register_solid_programs()
{
    namespace E = routine::e2_object;
    register_routine(E::solid_profile, [] { e2_object().solid_profile(); });
    register_routine(E::solid_section, [] { e2_object().solid_section(); });
    register_routine(E::solid_fence, [] { e2_object().solid_fence(); });
    register_routine(E::solid_model, [](datasheet_grid& grid) { e2_object().solid_model(grid); });
}
