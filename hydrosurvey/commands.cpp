#include "hydrosurvey/commands.h"

#include <string>

#include "commands/command_table.h"
#include "hydrosurvey/drawdown.h"
#include "hydrosurvey/hydrochem.h"
#include "hydrosurvey/hydrograph.h"
#include "hydrosurvey/kt3d.h"
#include "hydrosurvey/land_maps.h"
#include "hydrosurvey/land_spots.h"
#include "hydrosurvey/routine_ids.h"
#include "hydrosurvey/seismic_map.h"
#include "hydrosurvey/survey.h"
#include "hydrosurvey/survey_setup.h"

namespace R = routine;

namespace {

bool branch_time_merge(const command_call& c)
{
    if (!c.require(R::time_merge_positions, R::TQU::Grid, R::TQU::set_modified_flag)) return false;
    const std::string file = c.s("TIME_COORD_FILE");
    const int time_column = c.i("TIME_COLUMN");
    const int x_column = c.i("X_COLUMN");
    const int y_column = c.i("Y_COLUMN");
    const int decimals = c.i("DECIMALS");
    const int hours = c.i("HOUR_OFFSET");
    const int minutes = c.i("MINUTE_OFFSET");
    const double seconds = c.r("SECOND_OFFSET");
    c(R::time_merge_positions, file, time_column, x_column, y_column, decimals, hours, minutes, seconds,
      c.grid());
    c(R::TQU::set_modified_flag, 1);
    return true;
}

} // namespace

void register_hydrosurvey_commands()
{
    register_drawdown_routines();
    register_hydrochem_routines();
    register_hydrograph_routine();
    register_kt3d_routine();
    register_land_map_routines();
    register_land_spot_routines();
    register_seismic_map_routine();
    register_survey_routines();
    register_survey_setup_routines();
    register_command_routines({
        {"DRAWDOWN_CALC", plain_command(R::drawdown_calculator)},
        {"DRAWDOWN_GRID", grid_command(R::run_drawdown_grid)},
        {"DRAWDOWN_KT3D", grid_command(R::run_drawdown_kt3d)},
        {"HYDROGRAPH", grid_command(R::run_hydrograph)},
        {"IONBAL", grid_command(R::ion_balance)},
        {"LEASE_MAP", grid_command(R::run_lease_map)},
        {"LON_LAT_TO_UTM_BOREHOLES", plain_command(R::run_lon_lat_to_utm_boreholes)},
        {"PIPER", grid_command(R::run_piper_diagram)},
        {"SECTION_MAP", grid_command(R::run_section_map)},
        {"SEISMAP", grid_command(R::run_seismic_map)},
        {"SHOTPOINTS", grid_command(R::run_shotpoints)},
        {"SPOT_LEASE", grid_command(R::run_spot_lease)},
        {"SPOT_POINTS", grid_command(R::run_spot_points)},
        {"SPOT_WELLS", plain_command(R::locate_boreholes_from_land_grid)},
        {"STIFF", grid_command(R::run_stiff_diagrams)},
        {"SURVEY_2D", grid_command(R::run_survey_2d)},
        {"SURVEY_3D", grid_command(R::run_survey_3d)},
        {"SURVEY2XYZ", grid_command(R::run_survey_to_xyz)},
        {"TDS", grid_command(R::total_dissolved_solids)},
        {"TIME_MERGE", branch_time_merge},
        {"TRISURV", grid_command(R::run_tri_survey)},
        {"XY_SETUP", grid_command(R::survey_xy_setup)},
    });
}
