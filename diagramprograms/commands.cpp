#include "diagramprograms/commands.h"

#include <functional>
#include <string>

#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "commands/command_table.h"
#include "core/run_context.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/aquifer_programs.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/fracture_programs.h"
#include "diagramprograms/contact_picker.h"
#include "diagramprograms/contact_picker_options.h"
#include "diagramprograms/contact_sections.h"
#include "diagramprograms/grid_programs.h"
#include "diagramprograms/grid_strat_options.h"
#include "diagramprograms/grid_strat_programs.h"
#include "diagramprograms/lith_programs.h"
#include "diagramprograms/log_programs.h"
#include "diagramprograms/model_commands.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/plan_maps.h"
#include "diagramprograms/plot_conversions.h"
#include "diagramprograms/point_export_options.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/scene_files.h"
#include "diagramprograms/section_options.h"
#include "diagramprograms/shape_fence_options.h"
#include "diagramprograms/sheet_transfers.h"
#include "diagramprograms/strat_programs.h"
#include "plotfile/plot_export.h"
#include "striplogs/commands.h"
#include "striplogs/routine_ids.h"
#include "striplogs/striplog_2d.h"

namespace R = routine;

namespace {

// A routine's outcome where a failure without a text has been told
// already: it fails the command with nothing more to show.
bool take_told_outcome(const io_error& failure)
{
    if (failure.failed() && failure.text.empty()) return take_routine_outcome(false);
    return take_routine_outcome(failure);
}

// A lithology program: the boreholes' X, Y, Z recomputed where flagged
// (a borehole that cannot be recomputed fails the command before the
// program), its options read as it starts and the project box handed in.
command_routine lith_command(const R::lith_program_routine& id, lith_program_options (*read)())
{
    return [id, read](const command_call& c) {
        if (!c.require(id, R::Tdm::CalculateXYZ)) return false;
        // A borehole that could not be recomputed has been told.
        if (!take_told_outcome(c(R::Tdm::CalculateXYZ, true))) return false;
        lith_program_options options = read();
        const project_dimension_values box = open_project_box();
        return take_told_outcome(c(id, options, box, program_run_context()));
    };
}

// A log program: for a single striplog the borehole GENERAL
// BOREHOLE_NAME names as the command starts (making the program object
// may refresh the borehole list, which writes its current row's name into
// the setting); the boreholes' X, Y, Z recomputed where flagged; its
// options read and the project box handed in. A single striplog makes its
// borehole the current one: the list stays on it after the command
// instead of going back to the row it started on.
enum class log_kind { fence, profile, striplog_2d, striplog_3d };
command_routine log_command(const R::log_program_routine& id, log_kind kind)
{
    return [id, kind](const command_call& c) {
        if (!c.require(id, R::Tdm::CalculateXYZ)) return false;
        const bool striplog = kind == log_kind::striplog_2d || kind == log_kind::striplog_3d;
        const std::string borehole_name = striplog ? c.s("GENERAL", "BOREHOLE_NAME") : std::string();
        if (!take_told_outcome(c(R::Tdm::CalculateXYZ, true))) return false;
        log_program_options options = kind == log_kind::fence     ? read_log_fence_options()
                                      : kind == log_kind::profile ? read_log_profile_options()
                                                                  : read_striplog_program_options(
                                                                        kind == log_kind::striplog_3d);
        options.borehole_name = borehole_name;
        const io_error outcome = c(id, options, open_project_box(), program_run_context());
        if (striplog) c.keep_current_row();
        return take_told_outcome(outcome);
    };
}

// PICK_STRAT: the boreholes' X, Y, Z recomputed where flagged, then its
// options read and the project box handed in.
bool branch_pick_strat(const command_call& c)
{
    if (!c.require(R::e2_object::pick_strat, R::Tdm::CalculateXYZ)) return false;
    if (!take_told_outcome(c(R::Tdm::CalculateXYZ, true))) return false;
    const pick_contacts_options options = read_pick_contacts_options();
    return take_told_outcome(c(R::e2_object::pick_strat, options, open_project_box(), program_run_context()));
}

bool branch_append_2d(const command_call& c)
{
    if (!c.require(R::e1_object::append_2d)) return false;
    const std::string host = c.s("HOST");
    const std::string parasite = c.s("PARASITE");
    const std::string output = c.s("OUTPUT");
    return take_shown_outcome(c(R::e1_object::append_2d, host, parasite, output));
}

// A program that reads its options itself as it starts, on the program's
// context; its failure is shown and fails the command.
command_routine context_command(const routine_id<io_error(run_context&)>& id)
{
    return [id](const command_call& c) { return c.require(id) && take_shown_outcome(c(id, program_run_context())); };
}

// A conversion with the options of its section, read as it starts.
template <class Options>
command_routine conversion_command(const routine_id<io_error(const Options&)>& id, Options (*read)())
{
    return [id, read](const command_call& c) { return c.require(id) && take_shown_outcome(c(id, read())); };
}

// A program with the options its command reads as it starts (each
// reader in turn) and the program's context; its failure is shown and
// fails the command.
template <class First, class Second>
command_routine options_command(const routine_id<io_error(const First&, const Second&, run_context&)>& id,
                                First (*read_first)(), Second (*read_second)())
{
    return [id, read_first, read_second](const command_call& c) {
        if (!c.require(id)) return false;
        const First first = read_first();
        const Second second = read_second();
        return take_shown_outcome(c(id, first, second, program_run_context()));
    };
}

// A datasheet transfer into the database, then the boreholes' XYZ made
// current, also after an error (what was written before it is kept).
command_routine sheet_to_database_command(const routine_id<io_error(datasheet_grid&, run_context&)>& id)
{
    return [id](const command_call& c) {
        if (!c.require(id, R::TQU::Grid, R::Tdm::CalculateXYZ)) return false;
        const bool done = take_shown_outcome(c(id, c.grid(), program_run_context()));
        const bool recomputed = take_told_outcome(c(R::Tdm::CalculateXYZ, true));
        return done && recomputed;
    };
}

// A map routine with the options read as its command starts; its failure
// is shown and fails the command.
template <class Options>
command_routine map_command(const routine_id<io_error(const Options&, run_context&)>& id,
                            std::function<Options(const command_call&)> read)
{
    return [id, read](const command_call& c) {
        if (!c.require(id)) return false;
        const Options options = read(c);
        return take_shown_outcome(c(id, options, program_run_context()));
    };
}

command_routine plan_map_command(const R::e1_object::type_map_routine& id)
{
    return map_command<type_map_options>(id, [](const command_call& c) { return read_plan_map_options(c.name()); });
}

// 2D_STRUCTURE and 3D_STRUCTURE with the options of their section.
command_routine structure_command(bool two_d)
{
    return [two_d](const command_call& c) {
        if (!c.require(R::e1_object::structure_map)) return false;
        const structure_map_options options = read_structure_map_options(c.name());
        return take_shown_outcome(c(R::e1_object::structure_map, two_d, options, program_run_context()));
    };
}

command_routine contact_section_command(const R::e2_object::contact_section_routine& id)
{
    return map_command<contact_section_options>(
        id, [](const command_call& c) { return read_contact_section_options(c.name()); });
}

command_routine surface_map_command(const R::e1_object::type_map_routine& id)
{
    return map_command<type_map_options>(id,
                                         [](const command_call& c) { return read_surface_map_options(c.name()); });
}

// The unit grid programs, their options read as the command starts and
// their outcome shown as the routine ends, before the legend.
bool branch_grids_2_fence(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_fence, R::TQU::Grid)) return false;
    const grids_to_fence_options options = read_grids_to_fence_options();
    bool done = false;
    in_new_scene(c, [&](scene_output& scene) {
        done = take_shown_outcome(c(R::e1_object::grids_to_fence, c.grid(), options, program_run_context()));
        scene.write_stratigraphy_legend();
    });
    return done;
}

bool branch_grids_2_stack(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_stack, R::TQU::Grid)) return false;
    const grids_to_stack_options options = read_grids_to_stack_options();
    bool done = false;
    in_new_scene(c, [&](scene_output& scene) {
        scene.begin_group("Stack");
        done = take_shown_outcome(c(R::e1_object::grids_to_stack, c.grid(), options, program_run_context()));
        scene.end_group("Stack");
    });
    return done;
}

bool branch_grids_2_strat(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_strat_model, R::TQU::Grid)) return false;
    const grids_to_strat_options options = read_grids_to_strat_options();
    bool done = false;
    in_new_scene(c, [&](scene_output& scene) {
        done = take_shown_outcome(c(R::e1_object::grids_to_strat_model, c.grid(), options, program_run_context()));
        scene.write_stratigraphy_legend();
    });
    return done;
}

bool branch_grids_2_logs(const command_call& c)
{
    if (!c.require(R::e1_object::grids_to_logs, R::TQU::Grid)) return false;
    const grids_to_logs_options options = read_grids_to_logs_options();
    return take_shown_outcome(c(R::e1_object::grids_to_logs, c.grid(), options, program_run_context()));
}

} // namespace

void register_diagramprograms_commands()
{
    plot_conversions::register_plot_conversions();
    scene_files::register_scene_file_utilities();
    sheet_transfers::register_sheet_transfers();
    register_aquifer_programs();
    register_point_exports();
    register_grid_programs();
    register_log_programs();
    register_lith_programs();
    register_plan_maps();
    register_strat_programs();
    register_solid_programs();
    register_data_model_programs();
    register_grid_strat_programs();
    register_contact_maps();
    register_fracture_programs();
    register_contact_sections();
    register_contact_picker();
    register_model_commands();
    register_command_routines({
        {"2D_STRUCTURE", structure_command(true)},
        {"3D_CONTACTS", map_command<contacts_3d_options>(R::e1_object::contacts_3d, [](const command_call&) {
             return read_contacts_3d_options();
         })},
        {"3D_STRUCTURE", structure_command(false)},
        {"APPEND_2D", branch_append_2d},
        {"APPEND_3D", options_command(R::e1_object::append_3d, scene_files::read_append_3d_options)},
        {"AQ_EXPORT", options_command(R::e1_object::aquifer_export, read_aquifer_export_options)},
        {"AQ_FENCE", options_command(R::e2_object::aquifer_fence, read_aquifer_fence_options)},
        {"AQ_MODEL", options_command(R::e2_object::aquifer_model, read_aquifer_model_options)},
        {"AQ_PLAN", options_command(R::e1_object::aquifer_plan, read_aquifer_plan_options)},
        {"AQ_PROFILE", options_command(R::e2_object::aquifer_profile, read_aquifer_date_options)},
        {"AQ_SECTION", options_command(R::e2_object::aquifer_section, read_aquifer_date_options)},
        {"CAGE", plain_command(R::e1_object::cage)},
        {"DELORME", import_command(R::e1_object::delorme_import)},
        {"DXFIMPORT", context_command(R::e1_object::dxf_import)},
        {"FRAC_FENCE", options_command(R::e2_object::fracture_fence, read_fracture_model_options)},
        {"FRAC_MODEL", options_command(R::e2_object::fracture_model, read_fracture_model_options, read_fracture_scene_options)},
        {"FRAC_PLAN", options_command(R::e2_object::fracture_plan, read_fracture_model_options, read_fracture_plan_options)},
        {"FRAC_PROFILE", options_command(R::e2_object::fracture_profile, read_fracture_cut_options)},
        {"FRAC_SECTION", options_command(R::e2_object::fracture_section, read_fracture_cut_options)},
        {"FRAC_SURFACE", options_command(R::e2_object::fracture_surface, read_fracture_model_options, read_fracture_surface_options)},
        {"FRAC2TXT", options_command(R::e2_object::fractures_to_text, read_fracture_text_options)},
        {"GARMIN_TXT", import_command(R::e1_object::garmin_text_import)},
        {"GEONICS_EM38", import_command(R::e1_object::em38_import)},
        {"GRIDS_2_FENCE", branch_grids_2_fence},
        {"GRIDS_2_LOGS", branch_grids_2_logs},
        {"GRIDS_2_STACK", branch_grids_2_stack},
        {"GRIDS_2_STRAT", branch_grids_2_strat},
        {"GU_2_BM", sheet_to_database_command(R::e1_object::sheet_to_boreholes)},
        {"GU_LOC_2_BM", sheet_to_database_command(R::e1_object::sheet_to_locations)},
        {"ISOPACH", map_command<isopach_options>(R::e1_object::isopach,
                                                 [](const command_call&) { return read_isopach_options(); })},
        {"ISOPACH_3D", map_command<isopach_3d_options>(R::e1_object::isopach_3d,
                                                       [](const command_call&) { return read_isopach_3d_options(); })},
        {"LITH_2_IDATA", options_command(R::e1_object::lith_to_idata, read_lith_to_idata_options)},
        {"LITH_2_TEXT", options_command(R::lith_to_text, read_lith_export_options)},
        {"LITH_FENCE", lith_command(R::e2_object::lith_fence, read_lith_fence_options)},
        {"LITH_MODEL", lith_command(R::e2_object::lith_model, read_lith_model_options)},
        {"LITH_PLAN", plan_map_command(R::e1_object::lith_plan)},
        {"LITH_PROFILE", lith_command(R::e2_object::lith_profile, read_lith_diagram_options)},
        {"LITH_SECTION", lith_command(R::e2_object::lith_section, read_lith_diagram_options)},
        {"LITH_SURFACE", surface_map_command(R::e1_object::lith_surface)},
        {"LOG_FENCE", log_command(R::e2_object::log_fence, log_kind::fence)},
        {"LOG_PROFILE", log_command(R::e2_object::log_profile, log_kind::profile)},
        {"LOG_SECTION", contact_section_command(R::e2_object::log_section)},
        {"PICK_STRAT", branch_pick_strat},
        {"VSK2BMP", conversion_command(R::e1_object::plot_to_bmp, +[] { return plot_conversions::read_raster_options(image_bmp); })},
        {"VSK2JPG", conversion_command(R::e1_object::plot_to_jpg, +[] { return plot_conversions::read_raster_options(image_jpeg); })},
        {"VSK2PNG", conversion_command(R::e1_object::plot_to_png, +[] { return plot_conversions::read_raster_options(image_png); })},
        {"VSK2TIFF", conversion_command(R::e1_object::plot_to_tiff, +[] { return plot_conversions::read_raster_options(image_tiff); })},
        {"VS2D_EMF", conversion_command(R::e1_object::plot_to_emf, +[] { return plot_conversions::read_metafile_options("VS2D_EMF"); })},
        {"VS2D_VS3D", context_command(R::e1_object::plot_to_3d)},
        {"VS2D_WMF", conversion_command(R::e1_object::plot_to_wmf, +[] { return plot_conversions::read_metafile_options("VS2D_WMF"); })},
        {"SHAPE2VSK", context_command(R::e1_object::shape_to_plot)},
        {"STRAT_2_TEXT", options_command(R::strat_to_text, read_strat_export_options)},
        {"STRAT_XFENCE", contact_section_command(R::e2_object::strat_xfence)},
        {"STRAT_EFENCE", options_command(R::e2_object::strat_efence, read_strat_efence_options)},
        {"STRAT_EXFENCE", contact_section_command(R::e2_object::strat_exfence)},
        {"STRAT_PLAN", plan_map_command(R::e1_object::strat_plan)},
        {"STRAT_SURFACE", surface_map_command(R::e1_object::strat_surface)},
        {"STRAT_XSECT", contact_section_command(R::e2_object::strat_xsect)},
        {"STRAT2ASCII", options_command(R::strat_to_text, read_strat_export_options)},
        {"STRIPLOG_2D", log_command(R::e2_object::striplog_2d, log_kind::striplog_2d)},
        {"STRIPLOG_3D", log_command(R::e2_object::striplog_3d, log_kind::striplog_3d)},
    });
}
