#pragma once
// Hydrology, survey and land grids.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"
#include "hydrosurvey/drawdown_calc_options.h"
#include "hydrosurvey/hydro_options.h"
#include "hydrosurvey/kt3d.h"

class run_context;

namespace routine {

// A program over the utilities datasheet with the options its command
// read as it started; its failure has been told through the context.
template <class Options>
using hydro_routine = routine_id<io_error(const Options& options, run_context& context)>;
template <class Options>
using hydro_grid_routine = routine_id<io_error(const Options& options, datasheet_grid& grid, run_context& context)>;

// The calculator's form, over the values its command read; false when the
// form is not available.
inline constexpr routine_id<bool(const drawdown_calculator_options& options)> drawdown_calculator{
    "drawdown_calculator"};
inline constexpr hydro_grid_routine<hydrochem_options> ion_balance{"ion_balance"};
inline constexpr hydro_routine<spot_options> locate_boreholes_from_land_grid{"locate_boreholes_from_land_grid"};
inline constexpr hydro_grid_routine<drawdown_grid_options> run_drawdown_grid{"run_drawdown_grid"};
inline constexpr routine_id<kt3d_outcome(const kt3d_options& options, datasheet_grid& grid, run_context& context)>
    run_drawdown_kt3d{"run_drawdown_kt3d"};
inline constexpr routine_id<io_error(run_context& context)> offer_kriging_log{"offer_kriging_log"};
inline constexpr hydro_grid_routine<hydrograph_options> run_hydrograph{"run_hydrograph"};
inline constexpr hydro_grid_routine<lease_map_options> run_lease_map{"run_lease_map"};
inline constexpr hydro_routine<utm_options> run_lon_lat_to_utm_boreholes{"run_lon_lat_to_utm_boreholes"};
inline constexpr hydro_grid_routine<hydrochem_options> run_piper_diagram{"run_piper_diagram"};
inline constexpr hydro_grid_routine<land_map_options> run_section_map{"run_section_map"};
inline constexpr hydro_grid_routine<seismic_map_options> run_seismic_map{"run_seismic_map"};
inline constexpr hydro_grid_routine<shotpoint_options> run_shotpoints{"run_shotpoints"};
inline constexpr hydro_grid_routine<spot_run_options> run_spot_lease{"run_spot_lease"};
inline constexpr hydro_grid_routine<spot_run_options> run_spot_points{"run_spot_points"};
inline constexpr hydro_grid_routine<hydrochem_options> run_stiff_diagrams{"run_stiff_diagrams"};
inline constexpr hydro_grid_routine<survey_run_options> run_survey_2d{"run_survey_2d"};
inline constexpr hydro_grid_routine<survey_run_options> run_survey_3d{"run_survey_3d"};
inline constexpr hydro_grid_routine<survey_run_options> run_survey_to_xyz{"run_survey_to_xyz"};
inline constexpr hydro_grid_routine<tri_survey_options> run_tri_survey{"run_tri_survey"};
inline constexpr hydro_grid_routine<xy_setup_options> survey_xy_setup{"survey_xy_setup"};
inline constexpr hydro_grid_routine<time_merge_options> time_merge_positions{"time_merge_positions"};
inline constexpr hydro_grid_routine<hydrochem_options> total_dissolved_solids{"total_dissolved_solids"};

} // namespace routine
