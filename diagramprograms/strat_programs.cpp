// STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE and STRAT_MODEL: the
// stratigraphic model held in the unit grid files drawn as patterned
// polygons between each unit's top and base along a profile or a section,
// as curtains along the fence panels, or as one solid per unit with the
// totals of their volumes and masses.
#include "diagramprograms/strat_programs.h"

#include <cfloat>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_model.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"

namespace {

// What the programs need of one row of the unit list.
struct strat_unit_row {
    int64_t id = 0;
    std::string name;
    TPatternFillRec fill;
};

// The unit list in its order (G-Value), read once so that the gridding
// may move the record set's cursor.
std::vector<strat_unit_row> read_strat_units(db_record_set* units)
{
    std::vector<strat_unit_row> rows;
    // Without a unit table the list is empty, so the loops over the units make no pass and need no
    // null check of their own.
    if (!units) return rows;
    for (units->first(); !units->eof(); units->next()) {
        strat_unit_row r;
        r.id = units->field("StratTypeId").as_integer();
        r.name = units->field("Name").as_text();
        r.fill = make_pattern(int32_t(units->field("PatternTypeId").as_integer()),
                              int32_t(units->field("Background").as_integer()),
                              int32_t(units->field("Foreground").as_integer()), units->field("PatternSize").as_real(),
                              int32_t(units->field("PatternThick").as_integer()));
        rows.push_back(r);
    }
    return rows;
}

bool strat_grid_file_present(const std::string& file)
{
    // The error_code overload does not throw: a path that cannot be examined counts as missing, as
    // does a folder that bears the file's name.
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace

bool continue_without_unit(const std::string& file)
{
    const std::string text = "The \"" + file +
                             "\" grid model does not exist in this project folder.\r\rSelect OK to continue (without "
                             "this unit) or Cancel to terminate the process.";
    return message_dialog(dialog_kind::warning, text, dialog_button::ok | dialog_button::cancel, dialog_result::ok) ==
           dialog_result::ok;
}

// The end points keep the order they are given in, so the same panel run the other way has another
// name: (0, 10) to (100.5, 10) gives "0.00 10.00 100.50 10.00".
std::string strat_fence_panel_name(double x1, double y1, double x2, double y2)
{
    return format_file_fixed(2, x1) + " " + format_file_fixed(2, y1) + " " + format_file_fixed(2, x2) + " " +
           format_file_fixed(2, y2);
}

// Returns 0 with both grids loaded, 1 when the unit is to be left out and 2 when the user chose
// Cancel at a reminder, which the callers take as the end of the whole program. The grids may be
// used only after 0: after 1 the top can hold data while the base does not.
int e2_object::open_unit_grids(const std::string& unit_name, grid_object& top, grid_object& base, bool reminders,
                               run_context& context)
{
    const std::string top_file = strat_model_builder::unit_grid_file(unit_name, "Top");
    const std::string base_file = strat_model_builder::unit_grid_file(unit_name, "Base");
    bool skipped = false;
    if (!strat_grid_file_present(top_file)) {
        // A missing top does not return 1 at once: with reminders on, the base is still checked,
        // so a unit lacking both files brings up two questions, and Cancel at either gives 2.
        // Without reminders a missing file gives 1 and no question.
        if (reminders && !continue_without_unit(top_file)) return 2;
        skipped = true;
    }
    if (!strat_grid_file_present(base_file)) {
        if (reminders) return continue_without_unit(base_file) ? 1 : 2;
        return 1;
    }
    if (skipped) return 1;
    // A file that is there but does not read is passed over like a missing
    // one, with its reason on the status line.
    for (auto [grid, file] : {std::pair{&top, &top_file}, std::pair{&base, &base_file}})
        if (io_error e = grid->load_from_file(*file)) {
            context.status("WARNING: " + e.text);
            return 1;
        }
    return 0;
}

// Brings the unit grid files up to date before a diagram reads them. When no rebuild is asked for,
// it succeeds at once and the diagram uses the files as they stand. The rebuild works on
// strat_types itself, so the callers read their unit list only afterwards.
io_error e2_object::rebuild_unit_surfaces(bool interpolate_surfaces, const strat_modeling_options& modeling,
                                          run_context& context)
{
    if (!interpolate_surfaces) return {};
    const std::optional<grid_dimensions> dims = strat_model_builder::prepare_borehole_gridding(context);
    if (!dims) return told_failure();
    if (strat_types) return strat_model_builder::apply_strat_modeling(modeling, true, *strat_types, *dims, context);
    return {};
}

// The lines are located before the surfaces are rebuilt, so a failure there ends the program
// without regridding. The callbacks set on program capture locals of this function by reference,
// so they must not be called after it returns.
io_error strat_profile(e2_object& e2, const strat_program_options& o, run_context& context)
{
    if (!locate_lines_for("STRAT_PROFILE")) return told_failure();
    if (io_error e = e2.rebuild_unit_surfaces(o.interpolate_surfaces, o.modeling, context)) return e;
    const int passes = o.smoothing_passes;
    context.status("Creating stratigraphic profile ...");
    const std::vector<strat_unit_row> units = read_strat_units(e2.strat_types.get());
    profile_program program;
    program.plot_name = "StratProfile";
    // The profile line is drawn as located, not clipped to a grid.
    program.data_x_min = program.data_y_min = -DBL_MAX;
    program.data_x_max = program.data_y_max = DBL_MAX;
    // Returns false only when the user cancelled at a reminder; units without grids are passed
    // over and the result is still true. When no unit is drawn, x_offset keeps the value it came
    // with.
    program.draw_cells = [&](double x1, double y1, double x2, double y2, double& x_offset) {
        // Every unit is drawn from distance 0; the frame spans the line
        // once a unit has been drawn, else it has no length.
        for (const strat_unit_row& u : units) {
            grid_object top, base;
            const int opened = e2.open_unit_grids(u.name, top, base, o.reminders, context);
            if (opened == 1) continue;
            if (opened == 2) return false;
            double offset = 0;
            if (e2.fill_between_grids(offset, top, x1, y1, x2, y2, base, u.fill, passes, o.fill)) x_offset = offset;
        }
        return true;
    };
    program.add_logs = [&e2](double, double, double, double) { e2.add_profile_logs(); };
    program.draw_legend = [&e2] { e2.diagram->write_stratigraphy_legend_block(); };
    return e2.run_profile(program) ? io_error{} : told_failure();
}

io_error strat_section(e2_object& e2, const strat_program_options& o, run_context& context)
{
    if (!locate_lines_for("STRAT_SECTION")) return told_failure();
    const int passes = o.smoothing_passes;
    if (io_error e = e2.rebuild_unit_surfaces(o.interpolate_surfaces, o.modeling, context)) return e;
    const std::vector<strat_unit_row> units = read_strat_units(e2.strat_types.get());
    section_program program;
    program.plot_name = "StratSection";
    program.z_bottom = e2.project_z_min;
    program.z_top = e2.project_z_max;
    // draw_cells can run for several segments; this flag keeps the status line to one posting.
    bool posted = false;
    program.draw_cells = [&](double xp, double yp, double x, double y, double& x_offset) {
        if (!posted) context.status("Creating stratigraphic section ...");
        posted = true;
        // A segment on which no unit could be drawn has no width.
        bool drawn = false;
        for (const strat_unit_row& u : units) {
            grid_object top, base;
            const int opened = e2.open_unit_grids(u.name, top, base, o.reminders, context);
            if (opened == 1) continue;
            if (opened == 2) return false;
            // Each unit gets its own copy of the segment's start, so that what fill_between_grids
            // does to the offset for one unit does not shift the next one along the section.
            double offset = x_offset;
            if (e2.fill_between_grids(offset, top, xp, yp, x, y, base, u.fill, passes, o.fill)) drawn = true;
        }
        // Advanced once per segment, whatever the number of units drawn: a segment from (0, 0) to
        // (300, 400) adds 500, and the next segment starts there.
        if (drawn) x_offset += distance_2d(xp, yp, x, y);
        return true;
    };
    program.add_logs = [&e2] { e2.add_section_logs(); };
    program.draw_legend = [&e2] { e2.diagram->write_stratigraphy_legend_block(); };
    return e2.run_section(program) ? io_error{} : told_failure();
}

io_error strat_fence(e2_object& e2, const strat_program_options& o, run_context& context)
{
    context.status("Creating stratigraphic fence diagram ...");
    if (!locate_lines_for("STRAT_FENCE")) return told_failure();
    const int passes = o.smoothing_passes;
    if (io_error e = e2.rebuild_unit_surfaces(o.interpolate_surfaces, o.modeling, context)) return e;
    const std::vector<strat_unit_row> units = read_strat_units(e2.strat_types.get());
    xy_pair_object fences;
    fences.load_from_fence_table();
    {
        // Freeing the writer finishes the scene written so far and hands
        // it to the viewer, also when the command is stopped.
        v3d_object scene(o.scene, context);
        if (!scene.is_open()) return told_failure();
        const std::string group = "Stratigraphy Fence";
        scene.begin_group(group);
        fences.rewind();
        xy_pair p;
        while (fences.next_pair(p))
            for (const strat_unit_row& u : units) {
                // The grids are opened anew for each panel and unit, so 3 panels and 4 units make
                // 12 calls, and with reminders on a missing file is asked about again at each
                // panel.
                grid_object top, base;
                const int opened = e2.open_unit_grids(u.name, top, base, o.reminders, context);
                if (opened == 1) continue;
                if (opened == 2) return told_failure();
                e2.write_panel_between_grids(strat_fence_panel_name(p.x1, p.y1, p.x2, p.y2), top, p.x1, p.y1, p.x2,
                                          p.y2, base, u.fill.background, passes);
            }
        if (o.surface_fence) {
            scene.begin_group("Surface Profiles");
            // The pass over the units left the list at its end; without the rewind no surface
            // panel would be plotted.
            fences.rewind();
            while (fences.next_pair(p)) e2.plot_surface_fence_panel(p.x1, p.y1, p.x2, p.y2);
            scene.end_group("Surface Profiles");
        }
        scene.end_group(group);
        e2.add_3d_logs();
        scene.write_stratigraphy_legend();
    }
    if (e2.frame_options.include_location_map) e2.plot_fence_location_map();
    return {};
}

std::string why_no_unit_grids(size_t unit_count)
{
    if (unit_count == 0) return "the project has no stratigraphic units";
    return "no unit has both its top and its base grid (Name_Top.grd, Name_Base.grd) in the project folder \"" +
           project_folder() + "\"";
}

namespace {

// A model without any unit is said in a message, not only by the status
// lines of the log: the scene is written all the same.
void report_empty_strat_model(size_t unit_count, bool interpolate_surfaces, run_context& context)
{
    // The advice depends on the case: without units there is nothing to grid, so the reason stands
    // alone; with units the text points to the rebuild option, or to the log when the rebuild was
    // already on.
    std::string text = "The stratigraphic model is empty: " + why_no_unit_grids(unit_count) + ".";
    if (unit_count != 0 && !interpolate_surfaces)
        text += "\r\rTick \"Rebuild the Unit Surfaces from the Contacts\" to grid them from the boreholes.";
    else if (unit_count != 0)
        text += "\r\rThe surfaces could not be gridded from the contacts (the status lines of the log say why).";
    context.warn(text);
}

} // namespace

// Makes two passes over the same unit list, first the solids and then the totals. The rebuild
// comes before both, and its failure returns before the scene is opened, so no scene is written
// from half-made surfaces.
io_error strat_model(e2_object& e2, const strat_program_options& o, run_context& context)
{
    // save_model goes in as fill_solid, so the voxels are filled only on request, while the unit
    // surfaces are rebuilt either way.
    if (o.interpolate_surfaces)
        if (io_error e = strat_model_builder::build_strat_model(o.save_model, o.model_name, o.modeling, context)) return e;
    const std::unique_ptr<db_record_set>& strat_types = e2.strat_types;
    if (!strat_types) return told_failure();
    const bool clip = o.peekaboo;
    const double cutoff = o.peekaboo_cutoff;
    const std::vector<strat_unit_row> units = read_strat_units(strat_types.get());
    v3d_object scene(o.scene, context);
    // A writer that could not start says why when it is freed.
    if (!scene.is_open()) return told_failure();
    const std::string group = "Stratigraphy Model";
    scene.begin_group(group);
    int drawn = 0;
    for (const strat_unit_row& u : units) {
        // A unit grid that does not read stops the model and fails it.
        const io_result<bool> solid = e2.e1().write_unit_solid(u.id, u.id, *strat_types, clip, cutoff, context);
        if (!solid) return solid.error;
        // A result of false is a unit passed over, not an error; the count tells an empty model
        // from one with at least one solid.
        if (solid.value) ++drawn;
    }
    if (drawn == 0) report_empty_strat_model(units.size(), o.interpolate_surfaces, context);
    double total_volume = 0, total_mass = 0;
    for (const strat_unit_row& u : units) {
        double volume = 0, mass = 0;
        if (!e2.e1().compute_unit_volume(u.id, u.id, volume, mass, *strat_types, context)) continue;
        total_volume += volume;
        // This value marks a mass that could not be had for want of a density. The unit's volume
        // is already counted, so the totals may cover different units: with volumes 500 and 300
        // and a density only for the first, the volume is 800 but the mass is that of the first
        // alone.
        if (mass != -1.7e308) total_mass += mass;
        else context.warn("Missing a density value for " + u.name);
    }
    scene.write_info("Total Volume = " + format_real(0, total_volume));
    scene.write_info("Total Mass = " + format_real(0, total_mass));
    scene.end_group(group);
    e2.add_3d_logs();
    scene.write_stratigraphy_legend();
    return {};
}

void register_strat_programs()
{
    namespace E2 = routine::e2_object;
    using program = io_error (*)(e2_object&, const strat_program_options&, run_context&);
    // The lambda keeps its own copy of the function pointer, because the pairs live only as long
    // as this loop. A new e2_object per call means that no state of the object carries over
    // between runs.
    for (const auto& [id, run] : {std::pair{&E2::strat_profile, program(strat_profile)},
                                  std::pair{&E2::strat_section, program(strat_section)},
                                  std::pair{&E2::strat_fence, program(strat_fence)},
                                  std::pair{&E2::strat_model, program(strat_model)}})
        register_routine(*id, [run = run](const strat_program_options& options, run_context& context) {
            e2_object e2;
            return run(e2, options, context);
        });
}
