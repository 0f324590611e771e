#pragma once
// Hydrology, survey and land grids.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <string>

#include "commands/program_routines.h"

namespace routine {

inline constexpr plain_routine drawdown_calculator{"drawdown_calculator"};
inline constexpr grid_routine ion_balance{"ion_balance"};
inline constexpr plain_routine locate_boreholes_from_land_grid{"locate_boreholes_from_land_grid"};
inline constexpr grid_routine run_drawdown_grid{"run_drawdown_grid"};
inline constexpr grid_routine run_drawdown_kt3d{"run_drawdown_kt3d"};
inline constexpr grid_routine run_hydrograph{"run_hydrograph"};
inline constexpr grid_routine run_lease_map{"run_lease_map"};
inline constexpr plain_routine run_lon_lat_to_utm_boreholes{"run_lon_lat_to_utm_boreholes"};
inline constexpr grid_routine run_piper_diagram{"run_piper_diagram"};
inline constexpr grid_routine run_section_map{"run_section_map"};
inline constexpr grid_routine run_seismic_map{"run_seismic_map"};
inline constexpr grid_routine run_shotpoints{"run_shotpoints"};
inline constexpr grid_routine run_spot_lease{"run_spot_lease"};
inline constexpr grid_routine run_spot_points{"run_spot_points"};
inline constexpr grid_routine run_stiff_diagrams{"run_stiff_diagrams"};
inline constexpr grid_routine run_survey_2d{"run_survey_2d"};
inline constexpr grid_routine run_survey_3d{"run_survey_3d"};
inline constexpr grid_routine run_survey_to_xyz{"run_survey_to_xyz"};
inline constexpr grid_routine run_tri_survey{"run_tri_survey"};
inline constexpr grid_routine survey_xy_setup{"survey_xy_setup"};
inline constexpr routine_id<void(const std::string& time_coord_file, int time_column, int x_column, int y_column,
                                 int decimals, int hour_offset, int minute_offset, double second_offset,
                                 datasheet_grid& grid)>
    time_merge_positions{"time_merge_positions"};
inline constexpr grid_routine total_dissolved_solids{"total_dissolved_solids"};

} // namespace routine
