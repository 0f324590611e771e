/*
 * Ties the text id of each routine to the exact function signature behind it, so that the code
 * that registers a routine and the code that calls it can share one typed key. An implementation
 * is paired with its constant at start-up, as register_solid_export_routine does with
 * solid_export. Nothing runs here: the constants hold only the text, and the signature lives in
 * their type.
 */
#pragma once
// Grid maps and grid and solid utilities.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"

// The signatures take these types by reference only, which an incomplete type allows, so none of
// the option headers is needed here. datasheet_grid is not in this list and has to be declared by
// one of the includes above.
struct anomaly_map_options;
struct borehole_map_options;
struct depit_options;
struct disc_model_options;
struct drainage_grid_options;
struct extract_solid_options;
struct ez_volume_options;
struct flow_diagram_options;
struct grid_absolute_options;
class grid_density_object;
struct grid_export_options;
struct grid_import_options;
class grid_limit_filter_object;
class grid_min_area_filter_object;
struct grid_morph_options;
struct grid_reserves_options;
class grid_residuals_object;
struct morph_solids_options;
struct movement_options;
class run_context;
struct slope_aspect_options;
struct slope_map_options;
struct solid_export_options;
struct solid_histogram_options;
struct solid_kgram_options;
struct solid_morph_options;
struct solid_reserves_options;
struct solid_residual_options;
struct solid_statistics_options;
struct trend_report_options;
class trend_residuals_object;
struct unit_volume_options;

namespace routine {

// The signature is part of the constant's type, so changing a parameter here means changing the
// implementation and its callers too. inline keeps one object for the whole program, however many
// sources include the header.
inline constexpr routine_id<io_error(const depit_options&, run_context&)> depit_grid{"depit_grid"};
inline constexpr routine_id<io_error(const disc_model_options&, datasheet_grid& grid, run_context& context)>
    disc_model{"disc_model"};
namespace e4_object {
// The namespace is repeated in the text as a prefix; the other ids hold the bare name of their
// constant.
inline constexpr routine_id<io_error(const morph_solids_options&, datasheet_grid& grid, run_context& context)>
    morph_solids{"e4_object.morph_solids"};
}
inline constexpr routine_id<io_error(const ez_volume_options&, datasheet_grid& grid, run_context& context)> ez_volume{
    "ez_volume"};
inline constexpr routine_id<io_error(const grid_absolute_options&, run_context&)> grid_absolute{"grid_absolute"};
inline constexpr routine_id<io_error(const grid_density_object&, run_context&)> grid_density{"grid_density"};
// This routine and grid_import return a bool and take no run_context, so a failure comes back
// without the code and text of an io_error.
inline constexpr routine_id<bool(const grid_export_options&)> grid_export{"grid_export"};
inline constexpr routine_id<bool(datasheet_grid*, const grid_import_options&)> grid_import{"grid_import"};
inline constexpr routine_id<io_error(const grid_limit_filter_object&, run_context&)> grid_limit_filter{
    "grid_limit_filter"};
inline constexpr routine_id<io_error(const grid_min_area_filter_object&, run_context&)> grid_min_area_filter{
    "grid_min_area_filter"};
// The sheet comes before the options here, as in make_grid_morph, movement_analysis and
// trend_residuals, while the other io_error routines with a sheet take the options first. The
// order is part of the type, so it has to match the implementation.
inline constexpr routine_id<io_error(datasheet_grid&, const grid_residuals_object&, run_context&)> grid_residuals{
    "grid_residuals"};
inline constexpr routine_id<io_error(const slope_aspect_options&, run_context&)> grid_slope_aspect{
    "grid_slope_aspect"};
inline constexpr routine_id<io_error(datasheet_grid&, const grid_morph_options&, run_context&)> make_grid_morph{
    "make_grid_morph"};
inline constexpr routine_id<io_error(datasheet_grid&, const movement_options&, run_context&)> movement_analysis{
    "movement_analysis"};
using unit_volume_routine =
    routine_id<io_error(const unit_volume_options&, datasheet_grid& grid, run_context& context)>;
// One options type serves both ids, so the compiler accepts the same options for either; only the
// constant tells the reports apart.
inline constexpr unit_volume_routine report_lith_volumes{"report_lith_volumes"};
inline constexpr unit_volume_routine report_strat_volumes{"report_strat_volumes"};
inline constexpr routine_id<io_error(const anomaly_map_options&, datasheet_grid& grid, run_context& context)>
    run_anomaly_map{"run_anomaly_map"};
inline constexpr routine_id<bool(const borehole_map_options&, run_context&)> run_borehole_map{"run_borehole_map"};
// slope_map_options has no field for the kind of map. This id, run_flow_map, run_sd_grid_map and
// run_uphill_map therefore share a signature, and the choice lies in the id alone; make_slope_map
// takes the kind as a separate argument.
inline constexpr routine_id<io_error(const slope_map_options&, run_context&)> run_downhill_map{"run_downhill_map"};
inline constexpr routine_id<io_error(const drainage_grid_options&, run_context&)> run_drainage_grid{
    "run_drainage_grid"};
inline constexpr routine_id<io_error(const extract_solid_options&, run_context& context)> run_extract_solid{
    "run_extract_solid"};
inline constexpr routine_id<io_error(const flow_diagram_options&, run_context&)> run_flow_diagram{
    "run_flow_diagram"};
inline constexpr routine_id<io_error(const slope_map_options&, run_context&)> run_flow_map{"run_flow_map"};
// The track and the model name are passed beside the options because solid_reserves_options holds
// neither.
inline constexpr routine_id<io_error(const solid_reserves_options&, datasheet_grid& grid, int track,
                                     const std::string& solid_model, run_context& context)>
    run_idata_volume{"run_idata_volume"};
inline constexpr routine_id<io_error(const grid_reserves_options&, datasheet_grid& grid, run_context& context)>
    run_reserves_2d{"run_reserves_2d"};
inline constexpr routine_id<io_error(const slope_map_options&, run_context&)> run_sd_grid_map{"run_sd_grid_map"};
inline constexpr routine_id<io_error(const solid_histogram_options&, run_context& context)> run_solid_histogram{
    "run_solid_histogram"};
inline constexpr routine_id<io_error(const solid_kgram_options&, datasheet_grid& grid, run_context& context)>
    run_solid_kgram{"run_solid_kgram"};
inline constexpr routine_id<io_error(const solid_statistics_options&, run_context& context)> run_solid_statistics{
    "run_solid_statistics"};
inline constexpr routine_id<io_error(const trend_report_options&, datasheet_grid& grid, run_context& context)>
    run_trend_report{"run_trend_report"};
inline constexpr routine_id<io_error(const slope_map_options&, run_context&)> run_uphill_map{"run_uphill_map"};
inline constexpr routine_id<io_error(const solid_export_options&, run_context& context)> solid_export{
    "solid_export"};
inline constexpr routine_id<io_error(const solid_morph_options&, datasheet_grid& grid, run_context& context)>
    solid_morph{"solid_morph"};
inline constexpr routine_id<io_error(const solid_residual_options&, datasheet_grid& grid, run_context& context)>
    solid_residuals{"solid_residuals"};
inline constexpr routine_id<io_error(datasheet_grid&, const trend_residuals_object&, run_context&)> trend_residuals{
    "trend_residuals"};

} // namespace routine
