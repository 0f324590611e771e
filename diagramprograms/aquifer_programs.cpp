// The aquifer programs: the water tops and bases of one reading date (or
// a range of dates) gridded into three water grids in the project folder,
// then drawn as a fence (AQ_FENCE), a model with its volume (AQ_MODEL), a
// profile (AQ_PROFILE), a section (AQ_SECTION) or a grid map (AQ_PLAN).
#include <cfloat>
#include <string>

#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_programs.h"
#include "diagramprograms/unit_solids.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

// The points of one face in control_points gridded into the file; with
// extents the gridding dimensions are first set over them. Too few points
// are a status line.
bool grid_water_face(const std::string& prefix, const char* face, const std::string& file,
                     const point_extents* extents)
{
    const auto n = int64_t(control_points.size());
    if (n <= 2) {
        status_message("Unable to generate surface for " + prefix + " " + face + ".  Only " + int_to_text_grouped(n) +
                       " point(s).");
        return false;
    }
    decluster_points();
    const auto left = int64_t(control_points.size());
    if (left <= 2) {
        status_message("Unable to generate surface for " + prefix + " " + face + ".  Only " +
                       int_to_text_grouped(left) + " point(s) after declustering.");
        return false;
    }
    if (extents) {
        double xmin = extents->xmin, xmax = extents->xmax, ymin = extents->ymin, ymax = extents->ymax;
        if (!set_grid_dimensions(xmin, xmax, ymin, ymax)) return false;
    }
    return make_grid(file);
}

// Both water grids loaded; a file that does not read is shown.
bool load_water_grids(const std::string& top_file, const std::string& base_file, grid_object& top, grid_object& base)
{
    for (auto [grid, file] : {std::pair{&top, &top_file}, std::pair{&base, &base_file}})
        if (io_error e = grid->load_from_file(*file)) {
            show_io_error(e);
            return false;
        }
    return true;
}

// The section locator as the command's row says, then the water grids
// made and loaded. False when any step fails (each says why).
bool locate_and_load_water_grids(const char* command, grid_object& top, grid_object& base)
{
    if (!locate_lines_for(command)) return false;
    std::string top_file, base_file, thickness_file;
    if (!g_e1_instance || !g_e1_instance->grid_water_levels(top_file, base_file, thickness_file)) return false;
    return load_water_grids(top_file, base_file, top, base);
}

} // namespace

std::string water_grid_prefix(const std::string& project_folder, bool exact, const std::string& target,
                              const std::string& min_date, const std::string& max_date)
{
    std::string dates = exact ? target : min_date + "_to_" + max_date;
    for (char& c : dates)
        if (c == '/' || c == '\\') c = '_';
    return project_folder + "/" + dates + "_";
}

bool e1_object::grid_water_levels(std::string& top_file, std::string& base_file, std::string& thickness_file)
{
    const std::string s = "AQ_DATES";
    const std::string prefix =
        water_grid_prefix(project_folder(), read_setting_boolean(s, "EXACT_DATE"), read_setting_string(s, "TARGET"),
                          read_setting_string(s, "MIN_DATE"), read_setting_string(s, "MAX_DATE"));
    top_file = prefix + "top.grd";
    base_file = prefix + "base.grd";
    thickness_file = prefix + "isopach.grd";

    point_extents extents;
    if (!extract_water_points(2, extents)) {
        message_box(dialog_kind::warning, "Unable to extract superface aquifer data.");
        return false;
    }
    if (!grid_water_face(prefix, "superface", top_file, &extents)) return false;
    point_extents base_extents;
    if (!extract_water_points(3, base_extents)) {
        message_box(dialog_kind::warning, "Unable to extract subface aquifer data.");
        return false;
    }
    // On the lattice of the top grid.
    if (!grid_water_face(prefix, "subface", base_file, nullptr)) return false;
    if (io_error e = grid_grid_math(2, top_file, base_file, thickness_file)) {
        show_io_error(e);
        return false;
    }
    return true;
}

bool e1_object::aquifer_plan()
{
    const int map_type = read_setting_integer("AQ_PLAN", "MAP_TYPE");
    std::string top_file, base_file, thickness_file;
    if (!grid_water_levels(top_file, base_file, thickness_file)) return false;
    switch (map_type) {
    case 0: show_grid_map(nullptr, true, thickness_file); break;
    case 1: show_grid_map(nullptr, true, top_file); break;
    case 2: show_grid_map(nullptr, true, base_file); break;
    default: break;
    }
    return true;
}

bool e2_object::aquifer_fence()
{
    status_message("Creating aquifer fence diagram ...");
    const int32_t colour = int32_t(read_setting_integer("AQ_FENCE", "COLOR"));
    const std::string target = read_setting_string("AQ_DATES", "TARGET");
    grid_object top, base;
    if (!locate_and_load_water_grids("AQ_FENCE", top, base)) return false;
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene;
        if (!scene.is_open()) return false;
        const std::string group = target + " Water";
        scene.begin_group(group);
        const bool surface = read_setting_boolean("SURFACE_FENCE", "INCLUDE");
        xy_pair_object fences;
        fences.load_from_fence_table();
        fences.rewind();
        xy_pair p;
        while (fences.next_pair(p)) {
            write_panel_between_grids(strat_fence_panel_name(p.x1, p.y1, p.x2, p.y2), top, p.x1, p.y1, p.x2, p.y2,
                                      base, colour, 1);
            if (surface) plot_surface_fence_panel(p.x1, p.y1, p.x2, p.y2);
        }
        scene.end_group(group);
        add_3d_logs();
    }
    if (include_location_map) plot_fence_location_map();
    return true;
}

bool e2_object::aquifer_model()
{
    const std::string target = read_setting_string("AQ_DATES", "TARGET");
    const int32_t colour = int32_t(read_setting_integer("AQ_MODEL", "COLOR"));
    std::string top_file, base_file, thickness_file;
    if (!g_e1_instance || !g_e1_instance->grid_water_levels(top_file, base_file, thickness_file)) return false;
    v3d_object scene;
    if (!scene.is_open()) return false;
    const std::string group = target + " Water";
    scene.begin_group(group);
    grid_object top, base;
    if (load_water_grids(top_file, base_file, top, base)) {
        TPatternFillRec fill;
        fill.background = colour;
        g_e1_instance->write_surfaces_and_sides(top_file, base_file, top, base, fill);
        status_message("Computing volume ...");
        scene.write_info("Volume = " + format_real(0, grid_pair_volume(top, base)));
    }
    scene.end_group(group);
    add_3d_logs();
    return true;
}

bool e2_object::aquifer_profile()
{
    grid_object top, base;
    if (!locate_and_load_water_grids("AQ_PROFILE", top, base)) return false;
    status_message("Creating aquifer profile ...");
    profile_program program;
    program.plot_name = "AquiferProfile";
    // The traverse is used as located, not clipped to the grids.
    program.data_x_min = program.data_y_min = -DBL_MAX;
    program.data_x_max = program.data_y_max = DBL_MAX;
    program.draw_cells = [&](double x1, double y1, double x2, double y2, double& x_offset) {
        return fill_aquifer_profile(x_offset, top, x1, y1, x2, y2, base);
    };
    program.add_logs = [this](double, double, double, double) { add_profile_logs(); };
    return run_profile(program);
}

bool e2_object::aquifer_section()
{
    grid_object top, base;
    if (!locate_and_load_water_grids("AQ_SECTION", top, base)) return false;
    status_message("Creating aquifer section ...");
    section_program program;
    program.plot_name = "AquiferSection";
    program.z_bottom = project_z_min;
    program.z_top = project_z_max;
    program.draw_cells = [&](double xp, double yp, double x, double y, double& x_offset) {
        return fill_aquifer_profile(x_offset, top, xp, yp, x, y, base);
    };
    program.add_logs = [this] { add_section_logs(); };
    return run_section(program);
}
