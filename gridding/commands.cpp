/*
 * Connects the gridding commands to the gridding routines in two layers.
 * register_gridding_commands puts a callable under a routine id and then ties each command name to
 * a branch. A branch first asks require for the ids it uses, then reads its options through the
 * command_call and calls the routine by id. Caller and registered callable meet only through that
 * id, so the order and meaning of the arguments must be kept alike on both sides. The bool a
 * branch returns is the command's success.
 */
#include "gridding/commands.h"

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/engine_options.h"
#include "gridding/grid_map.h"
#include "gridding/grid_map_options.h"
#include "gridding/grid_statistics.h"
#include "gridding/routine_ids.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridding/variogram_geostat.h"
#include "gridding/variogram_lags.h"
#include "gridding/variogram_options.h"
#include "gridding/variogram_statistics.h"

namespace R = routine;

namespace {

bool branch_extract_grid(const command_call& c)
{
    // Both routines are asked for up front although the map is optional, so a refusal comes before
    // any option is read or any grid is written. R::TQU::Grid stands in the list of each branch
    // here that passes c.grid().
    if (!c.require(R::extract_solid_slice_to_grid, R::show_grid_map, R::TQU::Grid)) return false;
    const std::string input = c.s("EXTRACT_GRID_FROM_SOLID", "INPUT_FILE");
    const std::string output = c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE");
    // The orientation comes from the SLICE section, while the file names come from
    // EXTRACT_GRID_FROM_SOLID.
    const int orientation = c.i("SLICE", "ORIENTATION");
    // No slice taken, no grid written: no map of an older file.
    if (!c(R::extract_solid_slice_to_grid, input, output, orientation)) return false;
    const bool map = c.b("EXTRACT_GRID_FROM_SOLID", "2D_MAP");
    // map is true whenever this call runs, so the two_d argument is true as well and this command
    // shows the grid in 2D only. The map's outcome does not change the command's result.
    if (map) c(R::show_grid_map, c.grid(), map, c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE"));
    return true;
}

// The picker and the slice move fail the command with what they told.
bool branch_edit_solid(const command_call& c)
{
    // The && keeps the edit options unread and the routine uncalled when require refuses.
    return c.require(R::edit_solid_slice, R::TQU::Grid) &&
           take_routine_outcome(c(R::edit_solid_slice, read_solid_edit_options(), c.grid(), program_run_context()));
}

bool branch_insert_grid(const command_call& c)
{
    // The run context is passed here because insert_grid_into_solid is registered without a lambda
    // that would add it.
    return c.require(R::insert_grid_into_solid) &&
           take_routine_outcome(c(R::insert_grid_into_solid, read_solid_insert_options(), program_run_context()));
}

// A grid that does not load fails the command with the loader's message.
bool branch_fabric_analysis(const command_call& c)
{
    return c.require(R::grid_fabric_analysis, R::TQU::Grid) &&
           take_shown_outcome(c(R::grid_fabric_analysis, c.s("INPUT_GRID"), c.grid()));
}

bool branch_grid_edit(const command_call& c)
{
    // show_grid_editor is not among the ids that register_gridding_commands fills, so this check
    // is what guards the call below.
    if (!c.require(R::show_grid_editor, R::TQU::Grid)) return false;
    c(R::show_grid_editor, c.grid(), 0);
    // The editor's own result is not looked at: the command counts as done once the call has
    // returned.
    return true;
}

// Creates a grid file from a default z or a dipping plane's values and shows it on request. The
// literal 1 in the call is the mode, which the registered lambda turns into true, meaning that the
// reference point is used.
bool branch_grid_init(const command_call& c)
{
    if (!c.require(R::initialize_grid, R::show_grid_map, R::TQU::Grid)) return false;
    const std::string grid_name = c.s("GRID_NAME");
    const bool horizontal = c.b("HORIZONTAL");
    const double default_z = c.r("DEFAULT_Z");
    const double dip_direction = c.r("DIP_DIRECTION");
    const double dip_amount = c.r("DIP_AMOUNT");
    const double reference_x = c.r("REFERENCE_X");
    const double reference_y = c.r("REFERENCE_Y");
    const double reference_z = c.r("REFERENCE_Z");
    // A grid that was not written is not shown.
    const bool written = c(R::initialize_grid, grid_name, horizontal, 1, default_z, dip_direction, dip_amount,
                           reference_x, reference_y, reference_z);
    // Leaving here also keeps the GRIDMAP options unread, so a failed run shows no diagram of an
    // earlier grid with the same name.
    if (!written) return false;
    if (c.b("GRIDMAP", "CREATE_DIAGRAM")) {
        const bool two_d = c.b("GRIDMAP", "2D");
        c(R::show_grid_map, c.grid(), two_d, c.s("GRID_NAME"));
    }
    return true;
}

// The options are read when the command starts; a check that refuses the
// run or a step that fails fails the command (told already).
bool branch_grid_map(const command_call& c)
{
    if (!c.require(R::run_grid_map, R::TQU::Grid)) return false;
    return take_routine_outcome(c(R::run_grid_map, c.grid(), read_gridmap_options()));
}

// A grid that does not load fails these with the loader's message.
bool branch_grid_hist(const command_call& c)
{
    // No options are passed: the registered lambda reads them when the routine runs, unlike
    // GRIDMAP, whose branch reads them and hands them over.
    return c.require(R::run_grid_histogram) && take_shown_outcome(c(R::run_grid_histogram));
}

bool branch_grid_kgram(const command_call& c)
{
    return c.require(R::run_grid_kgram, R::TQU::Grid) && take_shown_outcome(c(R::run_grid_kgram, c.grid()));
}

bool branch_grid_stats(const command_call& c)
{
    if (!c.require(R::grid_statistics_report)) return false;
    const std::string input = c.s("INPUT_FILE");
    const bool deviation = c.b("COMPUTE_DEVIATION");
    const bool directional = c.b("DIRECTIONAL_ANALYSES");
    // The registered lambda reduces the report's result to its error part, which is all that this
    // check needs.
    return take_shown_outcome(c(R::grid_statistics_report, input, deviation, directional));
}

bool branch_point_distance_stats(const command_call& c)
{
    if (!c.require(R::point_distance_stats_object::run)) return false;
    const int x_column = c.i("X_COLUMN");
    const int y_column = c.i("Y_COLUMN");
    const int z_column = c.i("Z_COLUMN");
    const bool include_z = c.b("INCLUDE_Z");
    return take_routine_outcome(c(R::point_distance_stats_object::run, x_column, y_column, z_column, include_z));
}

// Works like branch_extract_grid with the orientation fixed at 1, its own option names, and a map
// that is 2D whenever it is asked for.
bool branch_solid_plan(const command_call& c)
{
    if (!c.require(R::extract_solid_slice_to_grid, R::show_grid_map, R::TQU::Grid)) return false;
    const std::string model = c.s("MODEL_NAME");
    const std::string grid_name = c.s("GRID_NAME");
    if (!c(R::extract_solid_slice_to_grid, model, grid_name, 1)) return false;
    if (c.b("GRIDMAP", "CREATE_DIAGRAM")) c(R::show_grid_map, c.grid(), true, c.s("GRID_NAME"));
    return true;
}

bool branch_geostat_2d(const command_call& c)
{
    // The options are read in the branch and only after require agrees; the registered lambda just
    // passes them on. The 3D branch follows the same pattern.
    return c.require(R::geostat_2d) && take_routine_outcome(c(R::geostat_2d, read_geostat_2d_options()));
}

bool branch_geostat_3d(const command_call& c)
{
    return c.require(R::geostat_3d) && take_routine_outcome(c(R::geostat_3d, read_geostat_3d_options()));
}

} // namespace

// Fills the routine registry and then the command table. The lambdas call program_run_context and
// the option readers in their bodies, so context and options are those of the moment a command
// runs, not of registration.
void register_gridding_commands()
{
    // Turns the registry's grid reference into the pointer run_grid_map takes and adds the run
    // context, which the branch does not pass.
    register_routine(R::run_grid_map, [](datasheet_grid& grid, const gridmap_options& options) {
        return run_grid_map(&grid, options, program_run_context());
    });
    register_routine(R::show_grid_map, [](datasheet_grid& grid, bool two_d, const std::string& grid_file) {
        show_grid_map(&grid, two_d, grid_file);
    });
    // The registry passes the reference point and the dip in its own
    // order (mode 0: no reference point); the routine takes them as
    // GRID_INIT lists them.
    register_routine(R::initialize_grid, [](const std::string& grid_name, bool horizontal, int mode, double default_z,
                                            double dip_direction, double dip_amount, double reference_x,
                                            double reference_y, double reference_z) {
        // The six doubles go over in exactly the reverse of the lambda's parameter order:
        // default_z arrives first and leaves last. As all are of one type, the compiler cannot
        // notice a swap, so change this list and the call in branch_grid_init together.
        const io_result<bool> done =
            initialize_grid(grid_name, horizontal, mode != 0, reference_z, reference_y, reference_x, dip_amount,
                            dip_direction, default_z, read_grid_size_options(), program_run_context());
        // The error text is told here because the bool returned cannot carry it. A result that is
        // ok but holds false also fails the command, with no message from this lambda.
        if (!done.ok()) program_run_context().error(done.error);
        return done.ok() && done.value;
    });
    register_routine(R::grid_statistics_report,
                     [](const std::string& input_file, bool compute_deviation, bool directional_analyses) {
                         return grid_statistics_report(input_file, compute_deviation, directional_analyses,
                                                       program_run_context())
                             .error;
                     });
    register_routine(R::run_grid_histogram,
                     [] { return run_grid_histogram(read_grid_histogram_options(), program_run_context()); });
    // The sheet's cells are taken when the command runs, so the routine works on the cells and not
    // on the grid control.
    register_routine(R::run_grid_kgram,
                     [](datasheet_grid& grid) { return run_grid_kgram(read_grid_kgram_options(), cells_of_sheet(grid)); });
    register_routine(R::grid_fabric_analysis, [](const std::string& input_grid, datasheet_grid& grid) {
        return grid_fabric_analysis(input_grid, grid, program_run_context());
    });
    // The importer gives a bool, while the other outcomes are io_errors: true becomes an empty
    // io_error and false becomes told_failure().
    register_routine(R::import_solid_model, [](const solid_import_options& options, run_context& context) {
        return import_solid_model(options, context) ? io_error{} : told_failure();
    });
    // This routine and the next are registered as they are, so their own parameter lists are what
    // the branches must match: options and context here, options, grid and context for the slice
    // editor.
    register_routine(R::insert_grid_into_solid, insert_grid_into_solid);
    register_routine(R::edit_solid_slice, edit_solid_slice);
    register_routine(R::extract_solid_slice_to_grid,
                     [](const std::string& model, const std::string& grid, int orientation) {
                         return extract_solid_slice_to_grid(model, grid, orientation);
                     });
    register_routine(R::point_distance_stats_object::run, [](int x, int y, int z, bool include_z) {
        return run_point_distance_stats(x, y, z, include_z, program_run_context());
    });
    // GEOSTAT has no branch function; grid_command builds one from this id. The grid is therefore
    // the only argument, and the settings are read inside.
    register_routine(R::run_geostat, [](datasheet_grid& grid) {
        return run_geostat(read_geostat_settings(), grid, program_run_context());
    });
    register_routine(R::geostat_2d, [](const geostat_2d_options& options) { return geostat_2d(options); });
    register_routine(R::geostat_3d, [](const geostat_3d_options& options) { return geostat_3d(options); });
    // The names on the left are the commands' own and must stay unique. GEOSTAT and SOLID_IMPORT
    // get their branches from builders; the other entries name functions above.
    register_command_routines({
        {"EDIT_SOLID", branch_edit_solid},
        {"EXTRACT_GRID", branch_extract_grid},
        {"FABRIC_ANALYSIS", branch_fabric_analysis},
        {"GEOSTAT", grid_command(R::run_geostat)},
        {"GRID_EDIT", branch_grid_edit},
        {"GRID_HIST", branch_grid_hist},
        {"GRID_INIT", branch_grid_init},
        {"GRID_KGRAM", branch_grid_kgram},
        {"GRID_STATS", branch_grid_stats},
        {"GRIDMAP", branch_grid_map},
        {"INSERT_GRID", branch_insert_grid},
        {"POINT_DISTANCE_STATS", branch_point_distance_stats},
        {"SOLID_IMPORT", options_command(R::import_solid_model, read_solid_import_options)},
        {"SOLID_PLAN", branch_solid_plan},
        {"GEOSTAT_2D", branch_geostat_2d},
        {"GEOSTAT_3D", branch_geostat_3d},
    });
}
