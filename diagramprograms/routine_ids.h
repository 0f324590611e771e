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
struct project_dimension_values;
class run_context;
namespace scene_files {
struct append_3d_options;
}
namespace plot_conversions {
struct metafile_options;
struct raster_options;
}

namespace routine {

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
inline constexpr plain_routine aquifer_export{"e1_object.aquifer_export"};
inline constexpr plain_routine aquifer_plan{"e1_object.aquifer_plan"};
// False when it drew nothing (and has said why).
inline constexpr routine_id<bool()> cage{"e1_object.cage"};
inline constexpr routine_id<void(bool all_points)> contacts_3d{"e1_object.contacts_3d"};
inline constexpr grid_routine delorme_import{"e1_object.delorme_import"};
inline constexpr plain_routine dxf_import{"e1_object.dxf_import"};
inline constexpr grid_routine em38_import{"e1_object.em38_import"};
inline constexpr grid_routine garmin_text_import{"e1_object.garmin_text_import"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int title_column, int superface_column, int subface_column,
                                 int color_column, int smoothing)>
    grids_to_fence{"e1_object.grids_to_fence"};
inline constexpr grid_routine grids_to_logs{"e1_object.grids_to_logs"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int grid_column, double top_elevation, double spacing)>
    grids_to_stack{"e1_object.grids_to_stack"};
// Writes into the current scene.
inline constexpr routine_id<void(datasheet_grid& grid, int title_column, int superface_column, int subface_column,
                                 int color_column, int cutoff_column, int offset_column, bool explode,
                                 bool uniform_spacing, double separation_distance)>
    grids_to_strat_model{"e1_object.grids_to_strat_model"};
inline constexpr grid_routine idata_plan{"e1_object.idata_plan"};
inline constexpr routine_id<void(int superface, int subface)> isopach{"e1_object.isopach"};
inline constexpr routine_id<void(int superface, int subface, bool peekaboo_active, double peekaboo_cutoff)>
    isopach_3d{"e1_object.isopach_3d"};
inline constexpr plain_routine lith_plan{"e1_object.lith_plan"};
inline constexpr plain_routine lith_surface{"e1_object.lith_surface"};
inline constexpr plain_routine lith_to_idata{"e1_object.lith_to_idata"};
inline constexpr grid_routine pdata_plan{"e1_object.pdata_plan"};
inline constexpr plain_routine plot_to_3d{"e1_object.plot_to_3d"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_bmp{"e1_object.plot_to_bmp"};
inline constexpr routine_id<io_error(const plot_conversions::metafile_options&)> plot_to_emf{"e1_object.plot_to_emf"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_jpg{"e1_object.plot_to_jpg"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_png{"e1_object.plot_to_png"};
inline constexpr routine_id<io_error(const plot_conversions::raster_options&)> plot_to_tiff{"e1_object.plot_to_tiff"};
inline constexpr routine_id<io_error(const plot_conversions::metafile_options&)> plot_to_wmf{"e1_object.plot_to_wmf"};
inline constexpr plain_routine shape_to_plot{"e1_object.shape_to_plot"};
inline constexpr grid_routine sheet_to_boreholes{"e1_object.sheet_to_boreholes"};
inline constexpr grid_routine sheet_to_locations{"e1_object.sheet_to_locations"};
inline constexpr plain_routine strat_plan{"e1_object.strat_plan"};
inline constexpr plain_routine strat_surface{"e1_object.strat_surface"};
inline constexpr grid_routine strat_to_sheet{"e1_object.strat_to_sheet"};
// dimension 0 draws the 3D structure, 1 the 2D map.
inline constexpr routine_id<void(int dimension, int strat_unit, bool superface, const std::string& grid_name)>
    structure_map{"e1_object.structure_map"};
inline constexpr routine_id<void(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet)>
    table_to_sheet{"e1_object.table_to_sheet"};
}
namespace e2_object {
inline constexpr plain_routine aquifer_fence{"e2_object.aquifer_fence"};
inline constexpr plain_routine aquifer_model{"e2_object.aquifer_model"};
inline constexpr plain_routine aquifer_profile{"e2_object.aquifer_profile"};
inline constexpr plain_routine aquifer_section{"e2_object.aquifer_section"};
inline constexpr plain_routine fracture_fence{"e2_object.fracture_fence"};
inline constexpr plain_routine fracture_model{"e2_object.fracture_model"};
inline constexpr plain_routine fracture_plan{"e2_object.fracture_plan"};
inline constexpr plain_routine fracture_profile{"e2_object.fracture_profile"};
inline constexpr plain_routine fracture_section{"e2_object.fracture_section"};
inline constexpr plain_routine fracture_surface{"e2_object.fracture_surface"};
inline constexpr grid_routine fractures_to_sheet{"e2_object.fractures_to_sheet"};
inline constexpr plain_routine fractures_to_text{"e2_object.fractures_to_text"};
inline constexpr plain_routine grid_fence{"e2_object.grid_fence"};
inline constexpr plain_routine grid_profile{"e2_object.grid_profile"};
inline constexpr plain_routine idata_fence{"e2_object.idata_fence"};
inline constexpr plain_routine idata_model{"e2_object.idata_model"};
inline constexpr plain_routine idata_profile{"e2_object.idata_profile"};
inline constexpr plain_routine idata_section{"e2_object.idata_section"};
inline constexpr plain_routine idata_surface{"e2_object.idata_surface"};
inline constexpr lith_program_routine lith_fence{"e2_object.lith_fence"};
inline constexpr lith_program_routine lith_model{"e2_object.lith_model"};
inline constexpr lith_program_routine lith_profile{"e2_object.lith_profile"};
inline constexpr lith_program_routine lith_section{"e2_object.lith_section"};
inline constexpr log_program_routine log_fence{"e2_object.log_fence"};
inline constexpr log_program_routine log_profile{"e2_object.log_profile"};
inline constexpr plain_routine log_section{"e2_object.log_section"};
inline constexpr plain_routine pdata_fence{"e2_object.pdata_fence"};
inline constexpr plain_routine pdata_model{"e2_object.pdata_model"};
inline constexpr plain_routine pdata_profile{"e2_object.pdata_profile"};
inline constexpr plain_routine pdata_section{"e2_object.pdata_section"};
inline constexpr plain_routine pdata_surface{"e2_object.pdata_surface"};
inline constexpr plain_routine pick_strat{"e2_object.pick_strat"};
inline constexpr plain_routine solid_fence{"e2_object.solid_fence"};
inline constexpr grid_routine solid_model{"e2_object.solid_model"};
inline constexpr plain_routine solid_profile{"e2_object.solid_profile"};
inline constexpr plain_routine solid_section{"e2_object.solid_section"};
inline constexpr plain_routine strat_efence{"e2_object.strat_efence"};
inline constexpr plain_routine strat_exfence{"e2_object.strat_exfence"};
inline constexpr plain_routine strat_fence{"e2_object.strat_fence"};
inline constexpr plain_routine strat_model{"e2_object.strat_model"};
inline constexpr plain_routine strat_profile{"e2_object.strat_profile"};
inline constexpr plain_routine strat_section{"e2_object.strat_section"};
inline constexpr plain_routine strat_xfence{"e2_object.strat_xfence"};
inline constexpr plain_routine strat_xsect{"e2_object.strat_xsect"};
inline constexpr log_program_routine striplog_2d{"e2_object.striplog_2d"};
inline constexpr log_program_routine striplog_3d{"e2_object.striplog_3d"};
}
namespace extract_idata_object {
inline constexpr routine_id<void(int track, const std::string& upper_surface_grid,
                                 const std::string& lower_surface_grid, int decimals, datasheet_grid& grid)>
    run{"extract_idata_object.run"};
}
// False when the file could not be written (and the user has been told).
inline constexpr routine_id<bool(const lith_export_options& options, run_context& context)> lith_to_text{
    "lith_to_text"};
inline constexpr routine_id<bool(const strat_export_options& options, run_context& context)> strat_to_text{
    "strat_to_text"};

} // namespace routine
