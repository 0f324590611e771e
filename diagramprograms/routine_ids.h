#pragma once
// Borehole diagram programs.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"

struct striplog_2d_options;
struct lith_program_options;
struct log_program_options;
struct lith_export_options;
struct strat_export_options;
struct aquifer_export_options;
struct extract_idata_options;
struct project_dimension_values;
class run_context;
// The model and unit programs' options (model_options.h).
struct grid_fence_options;
struct grid_profile_options;
struct solid_cut_options;
struct solid_fence_options;
struct solid_model_options;
struct data_model_options;
struct strat_program_options;
struct aquifer_date_options;
struct aquifer_fence_options;
struct aquifer_model_options;
struct aquifer_plan_options;
struct fracture_map_options;
struct fracture_model_options;
struct fracture_scene_options;
struct fracture_sheet_options;
struct fracture_text_options;
struct lith_to_idata_options;
struct contact_section_options;
struct strat_efence_options;
struct contacts_3d_options;
struct isopach_3d_options;
struct isopach_options;
struct structure_map_options;
struct type_map_options;
struct grids_to_fence_options;
struct grids_to_logs_options;
struct grids_to_stack_options;
struct grids_to_strat_options;
struct pick_contacts_options;
namespace scene_files {
struct append_3d_options;
}
namespace plot_conversions {
struct metafile_options;
struct raster_options;
}

namespace routine {

// The I-Data and P-Data programs give back their failure; the command
// shows it.
using data_model_routine = routine_id<io_error(const data_model_options&, run_context& context)>;
// So do STRAT_PROFILE, STRAT_SECTION, STRAT_FENCE and STRAT_MODEL.
using strat_routine = routine_id<io_error(const strat_program_options&, run_context& context)>;
using data_plan_routine = routine_id<io_error(const data_model_options&, datasheet_grid& grid, run_context& context)>;
// A lithology or log program over the project box given, its options
// handed in (the locator leaves its Snap state there); a failure without
// a text has been told already.
using lith_program_routine = routine_id<io_error(lith_program_options& options, const project_dimension_values& box,
                                                 run_context& context)>;
using log_program_routine = routine_id<io_error(log_program_options& options, const project_dimension_values& box,
                                                run_context& context)>;

namespace e1_object {
// Each gives back its failure; the command shows it.
inline constexpr routine_id<io_error(const std::string& host, const std::string& parasite, const std::string& output)>
    append_2d{"e1_object.append_2d"};
inline constexpr routine_id<io_error(const scene_files::append_3d_options&, run_context& context)> append_3d{
    "e1_object.append_3d"};
// AQ_EXPORT; the failure when the file could not be written.
inline constexpr routine_id<io_error(const aquifer_export_options& options, run_context& context)> aquifer_export{
    "e1_object.aquifer_export"};
inline constexpr routine_id<io_error(const aquifer_plan_options&, run_context&)> aquifer_plan{"e1_object.aquifer_plan"};
// False when it drew nothing (and has said why).
inline constexpr routine_id<bool()> cage{"e1_object.cage"};
inline constexpr routine_id<io_error(const contacts_3d_options&, run_context& context)> contacts_3d{
    "e1_object.contacts_3d"};
inline constexpr routine_id<bool(datasheet_grid& grid)> delorme_import{"e1_object.delorme_import"};
// DXFIMPORT, VS2D_VS3D and SHAPE2VSK read their options (plotwindow's) as
// they start and give back their failure; the command shows it.
inline constexpr routine_id<io_error(run_context& context)> dxf_import{"e1_object.dxf_import"};
inline constexpr routine_id<bool(datasheet_grid& grid)> em38_import{"e1_object.em38_import"};
inline constexpr routine_id<bool(datasheet_grid& grid)> garmin_text_import{"e1_object.garmin_text_import"};
// The unit grid programs write into the current scene (not GRIDS_2_LOGS)
// and give back their failure; the command shows it.
inline constexpr routine_id<io_error(datasheet_grid& grid, const grids_to_fence_options&, run_context& context)>
    grids_to_fence{"e1_object.grids_to_fence"};
inline constexpr routine_id<io_error(datasheet_grid& grid, const grids_to_logs_options&, run_context& context)>
    grids_to_logs{"e1_object.grids_to_logs"};
inline constexpr routine_id<io_error(datasheet_grid& grid, const grids_to_stack_options&, run_context& context)>
    grids_to_stack{"e1_object.grids_to_stack"};
inline constexpr routine_id<io_error(datasheet_grid& grid, const grids_to_strat_options&, run_context& context)>
    grids_to_strat_model{"e1_object.grids_to_strat_model"};
inline constexpr data_plan_routine idata_plan{"e1_object.idata_plan"};
inline constexpr routine_id<io_error(const isopach_options&, run_context& context)> isopach{"e1_object.isopach"};
inline constexpr routine_id<io_error(const isopach_3d_options&, run_context& context)> isopach_3d{
    "e1_object.isopach_3d"};
// The type maps: each gives back its failure.
using type_map_routine = routine_id<io_error(const type_map_options&, run_context& context)>;
inline constexpr type_map_routine lith_plan{"e1_object.lith_plan"};
inline constexpr type_map_routine lith_surface{"e1_object.lith_surface"};
inline constexpr routine_id<io_error(const lith_to_idata_options&, run_context&)> lith_to_idata{
    "e1_object.lith_to_idata"};
inline constexpr data_plan_routine pdata_plan{"e1_object.pdata_plan"};
inline constexpr routine_id<io_error(run_context& context)> plot_to_3d{"e1_object.plot_to_3d"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_bmp{"e1_object.plot_to_bmp"};
inline constexpr routine_id<io_error(const plot_conversions::metafile_options&)> plot_to_emf{"e1_object.plot_to_emf"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_jpg{"e1_object.plot_to_jpg"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_png{"e1_object.plot_to_png"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_tiff{"e1_object.plot_to_tiff"};
inline constexpr routine_id<io_error(const plot_conversions::metafile_options&)> plot_to_wmf{"e1_object.plot_to_wmf"};
inline constexpr routine_id<io_error(run_context& context)> shape_to_plot{"e1_object.shape_to_plot"};
// The datasheet transfers give back their failure; the command shows it.
inline constexpr routine_id<io_error(datasheet_grid& grid, run_context&)> sheet_to_boreholes{
    "e1_object.sheet_to_boreholes"};
inline constexpr routine_id<io_error(datasheet_grid& grid, run_context&)> sheet_to_locations{
    "e1_object.sheet_to_locations"};
inline constexpr type_map_routine strat_plan{"e1_object.strat_plan"};
inline constexpr type_map_routine strat_surface{"e1_object.strat_surface"};
inline constexpr routine_id<io_error(datasheet_grid& grid, run_context&)> strat_to_sheet{"e1_object.strat_to_sheet"};
// The 2D map or the 3D structure surface.
inline constexpr routine_id<io_error(bool two_d, const structure_map_options&, run_context& context)>
    structure_map{"e1_object.structure_map"};
inline constexpr routine_id<io_error(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet)>
    table_to_sheet{"e1_object.table_to_sheet"};
}
namespace e2_object {
// The aquifer and fracture programs give back their failure (one without
// a text has been told); the command shows it.
inline constexpr routine_id<io_error(const aquifer_fence_options&, run_context&)> aquifer_fence{
    "e2_object.aquifer_fence"};
inline constexpr routine_id<io_error(const aquifer_model_options&, run_context&)> aquifer_model{
    "e2_object.aquifer_model"};
inline constexpr routine_id<io_error(const aquifer_date_options&, run_context&)> aquifer_profile{
    "e2_object.aquifer_profile"};
inline constexpr routine_id<io_error(const aquifer_date_options&, run_context&)> aquifer_section{
    "e2_object.aquifer_section"};
inline constexpr routine_id<io_error(const fracture_model_options&, run_context&)> fracture_fence{
    "e2_object.fracture_fence"};
inline constexpr routine_id<io_error(const fracture_model_options&, const fracture_scene_options&, run_context&)>
    fracture_model{"e2_object.fracture_model"};
inline constexpr routine_id<io_error(const fracture_model_options&, const fracture_map_options&, run_context&)>
    fracture_plan{"e2_object.fracture_plan"};
inline constexpr routine_id<io_error(const fracture_model_options&, run_context&)> fracture_profile{
    "e2_object.fracture_profile"};
inline constexpr routine_id<io_error(const fracture_model_options&, run_context&)> fracture_section{
    "e2_object.fracture_section"};
inline constexpr routine_id<io_error(const fracture_model_options&, const fracture_map_options&, run_context&)>
    fracture_surface{"e2_object.fracture_surface"};
inline constexpr routine_id<io_error(datasheet_grid& grid, const fracture_sheet_options&)>
    fractures_to_sheet{"e2_object.fractures_to_sheet"};
inline constexpr routine_id<io_error(const fracture_text_options&, run_context&)> fractures_to_text{
    "e2_object.fractures_to_text"};
inline constexpr routine_id<io_error(const grid_fence_options&, run_context& context)> grid_fence{
    "e2_object.grid_fence"};
inline constexpr routine_id<io_error(const grid_profile_options&, run_context& context)> grid_profile{
    "e2_object.grid_profile"};
inline constexpr data_model_routine idata_fence{"e2_object.idata_fence"};
inline constexpr data_model_routine idata_model{"e2_object.idata_model"};
inline constexpr data_model_routine idata_profile{"e2_object.idata_profile"};
inline constexpr data_model_routine idata_section{"e2_object.idata_section"};
inline constexpr data_model_routine idata_surface{"e2_object.idata_surface"};
inline constexpr lith_program_routine lith_fence{"e2_object.lith_fence"};
inline constexpr lith_program_routine lith_model{"e2_object.lith_model"};
inline constexpr lith_program_routine lith_profile{"e2_object.lith_profile"};
inline constexpr lith_program_routine lith_section{"e2_object.lith_section"};
inline constexpr log_program_routine log_fence{"e2_object.log_fence"};
inline constexpr log_program_routine log_profile{"e2_object.log_profile"};
// The sections and fences of the borehole contacts: each gives back its
// failure.
using contact_section_routine = routine_id<io_error(const contact_section_options&, run_context& context)>;
inline constexpr contact_section_routine log_section{"e2_object.log_section"};
inline constexpr data_model_routine pdata_fence{"e2_object.pdata_fence"};
inline constexpr data_model_routine pdata_model{"e2_object.pdata_model"};
inline constexpr data_model_routine pdata_profile{"e2_object.pdata_profile"};
inline constexpr data_model_routine pdata_section{"e2_object.pdata_section"};
inline constexpr data_model_routine pdata_surface{"e2_object.pdata_surface"};
// PICK_STRAT over the project box given; a failure without a text has
// been told already.
inline constexpr routine_id<io_error(const pick_contacts_options&, const project_dimension_values& box,
                                     run_context& context)>
    pick_strat{"e2_object.pick_strat"};
// The solid and grid programs give back their failure; the command
// shows it.
inline constexpr routine_id<io_error(const solid_fence_options&, run_context& context)> solid_fence{
    "e2_object.solid_fence"};
inline constexpr routine_id<io_error(const solid_model_options&, datasheet_grid& grid, run_context& context)>
    solid_model{"e2_object.solid_model"};
inline constexpr routine_id<io_error(const solid_cut_options&, run_context& context)> solid_profile{
    "e2_object.solid_profile"};
inline constexpr routine_id<io_error(const solid_cut_options&, run_context& context)> solid_section{
    "e2_object.solid_section"};
inline constexpr routine_id<io_error(const strat_efence_options&, run_context& context)> strat_efence{
    "e2_object.strat_efence"};
inline constexpr contact_section_routine strat_exfence{"e2_object.strat_exfence"};
inline constexpr strat_routine strat_fence{"e2_object.strat_fence"};
inline constexpr strat_routine strat_model{"e2_object.strat_model"};
inline constexpr strat_routine strat_profile{"e2_object.strat_profile"};
inline constexpr strat_routine strat_section{"e2_object.strat_section"};
inline constexpr contact_section_routine strat_xfence{"e2_object.strat_xfence"};
inline constexpr contact_section_routine strat_xsect{"e2_object.strat_xsect"};
inline constexpr log_program_routine striplog_2d{"e2_object.striplog_2d"};
inline constexpr log_program_routine striplog_3d{"e2_object.striplog_3d"};
}
namespace extract_idata_object {
inline constexpr routine_id<io_error(const extract_idata_options& options, datasheet_grid& grid,
                                     run_context& context)>
    run{"extract_idata_object.run"};
}
// The failure when the file could not be written.
inline constexpr routine_id<io_error(const lith_export_options& options, run_context& context)> lith_to_text{
    "lith_to_text"};
inline constexpr routine_id<io_error(const strat_export_options& options, run_context& context)> strat_to_text{
    "strat_to_text"};

} // namespace routine
