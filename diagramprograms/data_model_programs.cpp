// The I-Data and P-Data model programs: a solid model of one data track,
// built by the model sources or named by the user, shown as a fence, a 3D
// model, a profile, a section, a plan map or a surface map.
#include <memory>
#include <string>

#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/plan_maps.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/grid_map.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "scene/scene_writer.h"

namespace {

bool is_pdata(data_track_kind kind) { return kind == data_track_kind::pdata; }

// The model choice and value range every diagram kind but the maps
// starts with.
bool chosen_model_with_range(const data_model_source& source, data_model_choice& choice)
{
    if (!g_e1_instance || !source.choose(*g_e1_instance, choice)) return false;
    return data_model_range(choice);
}

} // namespace

data_model_source data_track_source(data_track_kind kind)
{
    data_model_source source;
    source.prefix = is_pdata(kind) ? "PDATA" : "IDATA";
    source.choose = [kind](e1_object& e1, data_model_choice& choice) { return choose_data_model(e1, kind, choice); };
    source.title = [kind](const data_model_choice& choice) { return data_track_name(kind, choice.track); };
    source.legend = [kind](v3d_object& scene, const std::string& title, double low, double high) {
        if (is_pdata(kind))
            scene.write_pdata_legend(title, low, high);
        else
            scene.write_idata_legend(title, low, high);
    };
    source.surface_status = is_pdata(kind) ? "Generating P-Data Surface Map ..." : "Generating I-Data Surface Map ...";
    return source;
}

bool run_data_fence(e2_object& e2, const data_model_source& source)
{
    if (!locate_lines_for(source.prefix + "_FENCE")) return false;
    data_model_choice choice;
    if (!chosen_model_with_range(source, choice)) return false;
    e2.model_file = choice.model_file;
    const std::string title = source.title(choice);
    // Freeing the writer finishes the scene and hands it to the viewer,
    // also after a failed engine.
    v3d_object scene;
    if (!scene.is_open()) return false;
    const std::string group = title + " Fence";
    scene.begin_group(group);
    const bool drawn = e2.model_fence();
    scene.end_group(group);
    if (!drawn) return false;
    e2.add_3d_logs();
    source.legend(scene, title, choice.low, choice.high);
    return true;
}

bool run_data_model(e2_object& e2, const data_model_source& source)
{
    const std::string s = source.prefix + "_MODEL";
    const bool include_diagram = read_setting_boolean(s, "INCLUDE_DIAGRAM");
    const bool isosurface = read_setting_boolean(s, "ISOSURFACE");
    const int voxel_style = read_setting_integer(s, "VOXEL_STYLE");
    data_model_choice choice;
    if (!chosen_model_with_range(source, choice)) return false;
    e2.model_file = choice.model_file;
    const std::string title = source.title(choice);
    if (!include_diagram) return true;
    v3d_object scene;
    if (!scene.is_open()) return false;
    const solid_model_element element =
        cold_to_hot_model_element(choice.model_file, title + " Model", isosurface, voxel_style, choice.low, choice.high);
    if (io_error e = scene.write_solid_model(element)) show_io_error(e);
    e2.add_3d_logs();
    source.legend(scene, title, choice.low, choice.high);
    return true;
}

bool run_data_cut(e2_object& e2, const data_model_source& source, bool profile)
{
    if (!locate_lines_for(source.prefix + (profile ? "_PROFILE" : "_SECTION"))) return false;
    data_model_choice choice;
    if (!chosen_model_with_range(source, choice)) return false;
    e2.model_file = choice.model_file;
    if (!confirm_contour_intervals(choice.low, choice.high)) return false;
    return profile ? e2.model_profile() : e2.model_section();
}

bool run_data_plan(e1_object& e1, const data_model_source& source, datasheet_grid& grid)
{
    const std::string grid_name = read_setting_string(source.prefix + "_PLAN", "GRID_NAME");
    data_model_choice choice;
    if (!source.choose(e1, choice)) return false;
    // Only a slice just saved is mapped: a cancelled picker or a model
    // that cannot be read must not show an earlier run's grid.
    if (extract_solid_slice_to_grid(choice.model_file, grid_name, 1)) show_grid_map(&grid, true, grid_name);
    // The routine's result says nothing of the map.
    return false;
}

bool run_data_surface(const data_model_source& source)
{
    const std::string s = source.prefix + "_SURFACE";
    const std::string surface_file = read_setting_string(s, "SURFACE_GRID");
    const std::string grid_name = read_setting_string(s, "GRID_NAME");
    data_model_choice choice;
    if (!g_e1_instance || !source.choose(*g_e1_instance, choice)) return false;
    if (!cut_model_file_at_surface(choice.model_file, surface_file, grid_name, surface_cut_rule::below_surface))
        return false;
    status_message(source.surface_status);
    show_grid_map(nullptr, read_setting_integer("GRIDMAP", "2D") == 1, grid_name);
    return true;
}

bool choose_data_model(e1_object& e1, data_track_kind kind, data_model_choice& choice)
{
    const std::string s = is_pdata(kind) ? "PDATA_SOLID" : "IDATA_SOLID";
    choice = data_model_choice{};
    choice.track = read_setting_integer(s, "TRACK");
    const bool new_model = read_setting_boolean(s, "NEW_MODEL");
    const std::string new_name = read_setting_string(s, "NEW_MODEL_NAME");
    const std::string old_name = read_setting_string(s, "OLD_MODEL_NAME");
    if (!new_model) {
        choice.model_file = old_name;
        return true;
    }
    choice.model_file = new_name;
    if (!is_pdata(kind)) return e1.build_idata_model(choice.track, new_name);
    if (!e1.build_pdata_model(choice.track, new_name, choice.low, choice.high)) return false;
    choice.range_known = true;
    return true;
}

bool data_model_range(data_model_choice& choice)
{
    if (choice.range_known) return true;
    solid_model_object m;
    if (io_error e = m.load_from_file(choice.model_file)) {
        show_io_error(e);
        return false;
    }
    m.scan_g_range(choice.low, choice.high);
    choice.range_known = true;
    return true;
}

std::string data_track_name(data_track_kind kind, int64_t track)
{
    std::string name;
    if (!dm) return name;
    if (is_pdata(kind))
        dm->GetPointTypeName(track, name);
    else
        dm->GetIntervalTypeName(track, name);
    return name;
}

namespace {

const data_model_source& idata_source()
{
    static const data_model_source source = data_track_source(data_track_kind::idata);
    return source;
}

const data_model_source& pdata_source()
{
    static const data_model_source source = data_track_source(data_track_kind::pdata);
    return source;
}

} // namespace

bool e2_object::idata_fence() { return run_data_fence(*this, idata_source()); }
bool e2_object::idata_model() { return run_data_model(*this, idata_source()); }
bool e2_object::idata_profile() { return run_data_cut(*this, idata_source(), true); }
bool e2_object::idata_section() { return run_data_cut(*this, idata_source(), false); }
bool e2_object::idata_surface() { return run_data_surface(idata_source()); }
bool e2_object::pdata_fence() { return run_data_fence(*this, pdata_source()); }
bool e2_object::pdata_model() { return run_data_model(*this, pdata_source()); }
bool e2_object::pdata_profile() { return run_data_cut(*this, pdata_source(), true); }
bool e2_object::pdata_section() { return run_data_cut(*this, pdata_source(), false); }
bool e2_object::pdata_surface() { return run_data_surface(pdata_source()); }
bool e1_object::idata_plan(datasheet_grid& grid) { return run_data_plan(*this, idata_source(), grid); }
bool e1_object::pdata_plan(datasheet_grid& grid) { return run_data_plan(*this, pdata_source(), grid); }

void register_data_model_programs()
{
    namespace E2 = routine::e2_object;
    namespace E1 = routine::e1_object;
    register_routine(E2::idata_fence, [] { e2_object().idata_fence(); });
    register_routine(E2::idata_model, [] { e2_object().idata_model(); });
    register_routine(E2::idata_profile, [] { e2_object().idata_profile(); });
    register_routine(E2::idata_section, [] { e2_object().idata_section(); });
    register_routine(E2::idata_surface, [] { e2_object().idata_surface(); });
    register_routine(E2::pdata_fence, [] { e2_object().pdata_fence(); });
    register_routine(E2::pdata_model, [] { e2_object().pdata_model(); });
    register_routine(E2::pdata_profile, [] { e2_object().pdata_profile(); });
    register_routine(E2::pdata_section, [] { e2_object().pdata_section(); });
    register_routine(E2::pdata_surface, [] { e2_object().pdata_surface(); });
    register_routine(E1::idata_plan, [](datasheet_grid& grid) { e1_object().idata_plan(grid); });
    register_routine(E1::pdata_plan, [](datasheet_grid& grid) { e1_object().pdata_plan(grid); });
}
