/*
 * Connects the survey and hydrology command names to the routines that do the work. Most commands
 * are a routine id paired with a reader of its options, wrapped by options_grid_command or
 * options_command; the branch_ functions handle those that need more steps. Routines are called by
 * id through command_call, after require has been asked for them. register_hydrosurvey_commands
 * registers the routines first and the command names after them.
 */
#include "hydrosurvey/commands.h"

#include <string>

#include "commands/command_table.h"
#include "core/run_context.h"
#include "core/status.h"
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

// The survey commands read SURVEY and the options of their plan or scene.
survey_run_options read_survey_xyz_options() { return {read_survey_options(), {}, {}}; }
// The three braces are the survey, plan and scene options in that order; the part a command
// doesn't use stays at its defaults.
survey_run_options read_survey_plan_options() { return {read_survey_options(), read_survey_2d_options(), {}}; }
survey_run_options read_survey_scene_options() { return {read_survey_options(), {}, read_survey_3d_options()}; }

// Names its settings section explicitly, whereas SPOT_LEASE and SPOT_POINTS share
// read_spot_run_options.
spot_options read_spot_wells_options() { return read_spot_options("SPOT_WELLS"); }

// The datasheet counts as modified also after a failed merge, which may
// have placed some of its rows.
bool branch_time_merge(const command_call& c)
{
    // All needed routines are asked for before the merge, so the sheet isn't changed when the
    // modified flag couldn't be set afterwards.
    if (!c.require(R::time_merge_positions, R::TQU::Grid, R::TQU::set_modified_flag)) return false;
    // The result is kept in done rather than returned at once, because the flag must still be set.
    const bool done = take_shown_outcome(c(R::time_merge_positions, read_time_merge_options(), c.grid(),
                                           program_run_context()));
    c(R::TQU::set_modified_flag, 1);
    return done;
}

// DRAWDOWN_KT3D: after a failed run of the kriging program the user is
// offered its log.
bool branch_drawdown_kt3d(const command_call& c)
{
    if (!c.require(R::run_drawdown_kt3d, R::offer_kriging_log, R::TQU::Grid)) return false;
    run_context& context = program_run_context();
    const kt3d_outcome done = c(R::run_drawdown_kt3d, read_kt3d_options(), c.grid(), context);
    // Starts as the run's own error. If offering the log fails too, that later error replaces it,
    // so one failure is reported at the end.
    io_error failure = done.error;
    if (done.program_failed)
        if (io_error e = c(R::offer_kriging_log, context)) failure = std::move(e);
    // The busy status ends before the outcome is taken, whether the run succeeded or failed.
    status_done();
    return take_shown_outcome(failure);
}

// DRAWDOWN_CALC: the calculator's form over the values as the command
// starts.
bool branch_drawdown_calc(const command_call& c)
{
    return c.require(R::drawdown_calculator) &&
           take_routine_outcome(c(R::drawdown_calculator, read_drawdown_calculator_options()));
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
    // The table receives the reader functions themselves, not their results, so no options are
    // read at registration. One reader may serve several commands: IONBAL, PIPER, STIFF and TDS
    // all use read_hydrochem_options.
    register_command_routines({
        {"DRAWDOWN_CALC", branch_drawdown_calc},
        {"DRAWDOWN_GRID", options_grid_command(R::run_drawdown_grid, read_drawdown_grid_options)},
        {"DRAWDOWN_KT3D", branch_drawdown_kt3d},
        {"HYDROGRAPH", options_grid_command(R::run_hydrograph, read_hydrograph_options)},
        {"IONBAL", options_grid_command(R::ion_balance, read_hydrochem_options)},
        {"LEASE_MAP", options_grid_command(R::run_lease_map, read_lease_map_options)},
        {"LON_LAT_TO_UTM_BOREHOLES", options_command(R::run_lon_lat_to_utm_boreholes, read_utm_options)},
        {"PIPER", options_grid_command(R::run_piper_diagram, read_hydrochem_options)},
        {"SECTION_MAP", options_grid_command(R::run_section_map, read_land_map_options)},
        {"SEISMAP", options_grid_command(R::run_seismic_map, read_seismic_map_options)},
        {"SHOTPOINTS", options_grid_command(R::run_shotpoints, read_shotpoint_options)},
        {"SPOT_LEASE", options_grid_command(R::run_spot_lease, read_spot_run_options)},
        {"SPOT_POINTS", options_grid_command(R::run_spot_points, read_spot_run_options)},
        {"SPOT_WELLS", options_command(R::locate_boreholes_from_land_grid, read_spot_wells_options)},
        {"STIFF", options_grid_command(R::run_stiff_diagrams, read_hydrochem_options)},
        {"SURVEY_2D", options_grid_command(R::run_survey_2d, read_survey_plan_options)},
        {"SURVEY_3D", options_grid_command(R::run_survey_3d, read_survey_scene_options)},
        {"SURVEY2XYZ", options_grid_command(R::run_survey_to_xyz, read_survey_xyz_options)},
        {"TDS", options_grid_command(R::total_dissolved_solids, read_hydrochem_options)},
        {"TIME_MERGE", branch_time_merge},
        {"TRISURV", options_grid_command(R::run_tri_survey, read_tri_survey_options)},
        {"XY_SETUP", options_grid_command(R::survey_xy_setup, read_xy_setup_options)},
    });
}
