// The fracture programs. The model holds, in every voxel, the distance
// from its centre to the nearest fracture disc of the enabled boreholes;
// the diagrams show it as the I-Data and P-Data programs show theirs.
// FRAC2GU and FRAC2TXT export the fractures as rows and as text.
#include "diagramprograms/fracture_programs.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/plan_maps.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/fracture_discs.h"
#include "gridtools/sheet_access.h"
#include "gridtools/solid_operations.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

const char* const fracture_no_data = "Unable to extract fracture data.";
// The track name of the fracture diagrams' groups and legends.
const char* const fracture_name = "Fracture";

// The borehole list's current row and data-aware controls, given back
// however the walk ends.
class fracture_list_walk {
public:
    explicit fracture_list_walk(db_record_set& list) : list_(list)
    {
        if (!list_.eof()) bookmark_ = list_.bookmark();
        list_.disable_controls();
    }
    ~fracture_list_walk()
    {
        if (bookmark_) list_.goto_bookmark(*bookmark_);
        list_.enable_controls();
    }
    fracture_list_walk(const fracture_list_walk&) = delete;
    fracture_list_walk& operator=(const fracture_list_walk&) = delete;

private:
    db_record_set& list_;
    std::optional<int64_t> bookmark_;
};

// Column 0 numbers every data row, as the datasheet shows them.
void number_fracture_rows(datasheet_grid& grid, int from)
{
    for (int r = std::max(from, 1); r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
}

} // namespace

std::optional<std::string> fracture_delimiter_text(int code)
{
    if (code <= 0 || code == '\n' || code == '\r' || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    std::string s;
    append_utf8(s, static_cast<uint32_t>(code));
    return s;
}

std::string fracture_text_line(const fracture_point& p, const std::string& delimiter, int decimals)
{
    std::string line;
    const double fields[] = {p.x, p.y, p.z, p.azimuth, p.inclination, p.radius, p.aperture};
    for (double v : fields) {
        if (!line.empty()) line += delimiter;
        line += format_file_fixed(decimals, v);
    }
    return line;
}

bool e2_object::build_fracture_model(const std::string& file)
{
    const bool negate = read_setting_boolean("FRAC_SOLID", "NEGATE_NODES");
    const bool smooth = read_setting_boolean("FRAC_SOLID", "SMOOTH");
    const int32_t h = read_setting_integer("SOLID_SMOOTH", "HORIZONTAL_SIZE");
    const int32_t v = read_setting_integer("SOLID_SMOOTH", "VERTICAL_SIZE");
    const int32_t passes = read_setting_integer("SOLID_SMOOTH", "ITERATIONS");
    point_extents e;
    if (!extract_fracture_points(e)) {
        message_box(dialog_kind::information, fracture_no_data);
        return false;
    }
    if (!init_solid_model_file(file, e.xmin, e.xmax, e.ymin, e.ymax, e.zmin, e.zmax, 0.0)) {
        fracture_points.clear();
        return false;
    }
    status_progress(0);
    // Loads the model, fills every voxel, saves it and empties the array.
    if (io_error err = interpolate_disc_model(file)) {
        fracture_points.clear();
        show_io_error(err);
        return false;
    }
    if (smooth) {
        solid_model_object m;
        if (io_error err = m.load_from_file(file)) {
            show_io_error(err);
            return false;
        }
        m.smooth(h, v, passes);
        if (io_error err = m.save_to_file(file)) {
            show_io_error(err);
            return false;
        }
    }
    if (negate)
        if (io_error err = solid_constant_math(3, file, file, -1.0)) {
            show_io_error(err);
            return false;
        }
    return true;
}

bool e2_object::choose_fracture_model()
{
    if (read_setting_boolean("FRAC_SOLID", "NEW_MODEL")) {
        model_file = read_setting_string("FRAC_SOLID", "NEW_MODEL_NAME");
        return build_fracture_model(model_file);
    }
    model_file = read_setting_string("FRAC_SOLID", "OLD_MODEL_NAME");
    return true;
}

bool e2_object::fracture_fence()
{
    if (!locate_lines_for("FRAC_FENCE")) return false;
    if (!choose_fracture_model()) return false;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return false;
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene;
        // A writer that could not start says why when it is freed.
        if (!scene.is_open()) return false;
        const std::string group = std::string(fracture_name) + " Fence";
        scene.begin_group(group);
        // The fence's own result does not decide: the group is closed and
        // the logs and legend are added whatever it gave.
        model_fence();
        scene.end_group(group);
        add_3d_logs();
        scene.write_idata_legend(fracture_name, low, high);
    }
    return true;
}

bool e2_object::fracture_model()
{
    if (!choose_fracture_model()) return false;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return false;
    if (!read_setting_boolean("FRAC_MODEL", "INCLUDE_DIAGRAM")) return true;
    const std::string title = read_setting_string("FRAC_MODEL", "TITLE");
    v3d_object scene;
    if (!scene.is_open()) return true;
    solid_model_element element;
    element.model_file = model_file;
    element.name = title;
    element.isosurface = read_setting_boolean("FRAC_MODEL", "ISOSURFACE");
    element.model_type = read_setting_integer("FRAC_MODEL", "VOXEL_STYLE");
    element.scheme_code = 2;
    element.minimum = low;
    element.maximum = high;
    element.filter = false;
    element.filter_minimum = low;
    element.filter_maximum = high;
    element.null_value = -1e27;
    if (io_error e = scene.write_solid_model(element)) show_io_error(e);
    add_3d_logs();
    scene.write_idata_legend(title, low, high);
    return true;
}

bool e2_object::fracture_profile()
{
    if (!locate_lines_for("FRAC_PROFILE")) return false;
    if (!choose_fracture_model()) return false;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return false;
    if (!confirm_contour_intervals(low, high)) return false;
    return model_profile();
}

bool e2_object::fracture_section()
{
    if (!locate_lines_for("FRAC_SECTION")) return false;
    if (!choose_fracture_model()) return false;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return false;
    if (!confirm_contour_intervals(low, high)) return false;
    return model_section();
}

bool e2_object::fracture_plan()
{
    const std::string grid_name = read_setting_string("FRAC_PLAN", "GRID_NAME");
    const bool two_d = read_setting_boolean("GRIDMAP", "2D");
    if (!choose_fracture_model()) return false;
    // A slice not taken (the picker cancelled, or no picker in a batch run)
    // writes no grid: an older file of that name is not shown as this map.
    const auto written_at = [&grid_name] {
        std::error_code e;
        const auto t = std::filesystem::last_write_time(grid_name, e);
        return e ? std::filesystem::file_time_type::min() : t;
    };
    const auto before = written_at();
    extract_solid_slice_to_grid(model_file, grid_name, 1);
    const auto after = written_at();
    if (after == std::filesystem::file_time_type::min() || after == before) return false;
    show_grid_map(nullptr, two_d, grid_name);
    return false;
}

bool e2_object::fracture_surface()
{
    const std::string surface_file = read_setting_string("FRAC_SURFACE", "SURFACE_GRID");
    const std::string grid_name = read_setting_string("FRAC_SURFACE", "GRID_NAME");
    if (!choose_fracture_model()) return false;
    if (!cut_model_file_at_surface(model_file, surface_file, grid_name, surface_cut_rule::below_surface)) {
        status_done();
        return false;
    }
    status_message("Generating fracture map ...");
    show_grid_map(nullptr, read_setting_integer("GRIDMAP", "2D") == 1, grid_name);
    return true;
}

bool e2_object::fractures_to_sheet(datasheet_grid& grid)
{
    const int decimals = read_setting_integer("FRAC2GU", "DECIMALS");
    grid.SetRowCount(5);
    grid.SetColCount(11);
    const char* const titles[] = {"Borehole",  "Depth", "Easting", "Northing", "Elevation",
                                  "Direction", "Dip-Angle", "Color", "Radius",  "Aperture"};
    for (int c = 1; c <= 10; ++c) grid.SetCell(c, 0, titles[c - 1]);
    number_fracture_rows(grid, 1);
    struct sheet_changed {
        datasheet_grid& grid;
        ~sheet_changed() { mark_sheet_changed(grid); }
    } changed{grid};
    if (!dm || !dm->qLocation.active()) {
        message_box(dialog_kind::error, "The project database is not open.");
        return false;
    }
    db_record_set& list = dm->qLocation;
    db_record_set& rows = dm->qFractureValues;
    const auto real = [decimals](const db_field& f) {
        return f.is_null() ? std::string() : format_real(decimals, f.as_real());
    };
    try {
        fracture_list_walk walk(list);
        int r = 1;
        for (list.first(); !list.eof(); list.next()) {
            const db_field enabled = list.field("Enabled");
            if (!enabled.is_null() && !enabled.as_boolean()) continue;
            const std::string name = list.field("Name").as_text();
            if (!dm->OpenForBorehole(rows, list.field("BhId").as_integer()))
                throw std::runtime_error("The fractures of " + name + " could not be read: " + rows.last_error());
            for (rows.first(); !rows.eof(); rows.next()) {
                if (r >= grid.RowCount()) {
                    const int old = grid.RowCount();
                    grid.SetRowCount(old + 5);
                    number_fracture_rows(grid, old);
                }
                const db_field colour = rows.field("Color");
                const std::string cells[] = {name,
                                             real(rows.field("Depth")),
                                             real(rows.field("X")),
                                             real(rows.field("Y")),
                                             real(rows.field("Z")),
                                             real(rows.field("Azimuth")),
                                             real(rows.field("Inclination")),
                                             colour.is_null() ? std::string() : int_to_text(colour.as_integer()),
                                             real(rows.field("Radius")),
                                             real(rows.field("Aperture"))};
                for (int c = 1; c <= 10; ++c) grid.SetCell(c, r, cells[c - 1]);
                ++r;
            }
        }
    } catch (const std::exception& e) {
        show_error_screen(0, e.what());
        return false;
    }
    return true;
}

bool e2_object::fractures_to_text()
{
    const std::string file = read_setting_string("FRAC2TXT", "OUTPUT_FILE");
    const int code = read_setting_integer("FRAC2TXT", "DELIMITER");
    const int decimals = read_setting_integer("FRAC2TXT", "DECIMALS");
    const bool view = read_setting_boolean("FRAC2TXT", "VIEW_IN_EDITOR");
    const std::optional<std::string> delimiter = fracture_delimiter_text(code);
    if (!delimiter) {
        message_box(dialog_kind::error, "The delimiter code " + int_to_text(code) + " is not a field separator.");
        return false;
    }
    point_extents e;
    if (!extract_fracture_points(e)) {
        message_box(dialog_kind::information, fracture_no_data);
        return false;
    }
    status_message("Creating " + file);
    std::string text;
    for (const fracture_point& p : fracture_points) text += fracture_text_line(p, *delimiter, decimals) + "\r\n";
    fracture_points.clear();
    fracture_points.shrink_to_fit();
    const std::string failure = write_file_safely(file, text);
    status_done();
    if (!failure.empty()) {
        show_error_screen(0, "Unable to create " + file + ". " + failure);
        return false;
    }
    // Only the file just written, and never in an unattended run.
    if (view && !batch_mode && gridding_hooks().open_document) gridding_hooks().open_document(file);
    return true;
}

void register_fracture_programs()
{
    namespace E = routine::e2_object;
    register_routine(E::fracture_fence, [] { e2_object().fracture_fence(); });
    register_routine(E::fracture_model, [] { e2_object().fracture_model(); });
    register_routine(E::fracture_profile, [] { e2_object().fracture_profile(); });
    register_routine(E::fracture_section, [] { e2_object().fracture_section(); });
    register_routine(E::fracture_plan, [] { e2_object().fracture_plan(); });
    register_routine(E::fracture_surface, [] { e2_object().fracture_surface(); });
    register_routine(E::fractures_to_sheet, [](datasheet_grid& grid) { e2_object().fractures_to_sheet(grid); });
    register_routine(E::fractures_to_text, [] { e2_object().fractures_to_text(); });
}
