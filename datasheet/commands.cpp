/*
 * Binds command names to the datasheet routines that carry them out. A command first asks require
 * for the routine ids it is about to call and gives up when that returns false; then it reads its
 * options, prepares the sheet where needed, calls the routines through the command_call and turns
 * their outcome into the bool it returns. Commands with a single routine are mostly built by
 * helpers from an id and an options reader, while those with several steps have a branch function.
 * register_datasheet_commands sets the hooks and registers the routines before it hands over the
 * table of names.
 */
#include "datasheet/commands.h"

#include <array>
#include <string>

#include "boreholedb/routine_ids.h"
#include "boreholemanager/routine_ids.h"
#include "commands/command_services.h"
#include "commands/command_table.h"
#include "datasheet/layouts.h"
#include "gridtools/sheet_access.h"
#include "commands/dispatcher.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "datasheet/borehole_survey.h"
#include "datasheet/catalogue_imports.h"
#include "datasheet/cluster_analysis.h"
#include "datasheet/column_statistics.h"
#include "datasheet/column_computations.h"
#include "datasheet/computation_options.h"
#include "datasheet/conversions.h"
#include "datasheet/dxf_lines.h"
#include "datasheet/expense_report.h"
#include "datasheet/field_imports.h"
#include "datasheet/import_options.h"
#include "datasheet/grid_operations.h"
#include "datasheet/point_map_options.h"
#include "datasheet/point_symbol_maps.h"
#include "datasheet/routine_ids.h"
#include "datasheet/sheet_file_options.h"
#include "datasheet/solid_filters.h"
#include "datasheet/synthetic_boreholes.h"
#include "datasheet/tobin_to_database.h"
#include "datasheet/tobin_wcs.h"
#include "datasheet/utility_runners.h"
#include "core/utilities_datasheet.h"
#include "datasheet/utilities_datasheet.h"
#include "datasheet/xls_exchange.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/point_export_options.h"
#include "diagramprograms/routine_ids.h"
#include "diagrams/routine_ids.h"
#include "gridtools/routine_ids.h"
#include "gridtools/solid_volumes.h"
#include "scene/scene_options.h"
#include "striplogs/routine_ids.h"
#include "striplogs/track_extraction.h"

namespace R = routine;

namespace {

// Opens a file that a command has written in the program the shell
// gives it.
void open_written_file(const std::string& file)
{
    // find_routine may return null. In that case the file has still been written and is just not
    // opened, and the command's result does not change.
    if (const auto* open = find_routine(R::open_with_shell)) (*open)(file);
}

// One conversion of the datasheet's columns, selected by its code, with
// the options of its section. A failure has been told by the conversion;
// the cells it wrote before it stay, and the sheet is redrawn when any did.
command_routine datasheet_conversion(int code)
{
    // The code is captured by value because the returned function outlives this call: it is kept
    // in the command table and run later.
    return [code](const command_call& c) {
        if (!c.require(R::run_datasheet_conversion, R::TQU::Grid)) return false;
        // Read when the command runs, not when the table is built, so each run sees the options as
        // they are at that moment.
        const conversion_options options = read_conversion_options(code);
        datasheet_grid& grid = c.grid();
        const bool done = take_shown_outcome(c(R::run_datasheet_conversion, code, options, grid, program_run_context()));
        // Tested whether or not the conversion succeeded, so that rows written before a failure
        // become visible. Tag may already be set from earlier changes, and then the sheet is
        // redrawn even if this run wrote nothing.
        if (grid.Tag) refresh_grid(&grid);
        status_done();
        // Code 3 is BETA_INTERSECTIONS in the table below, the one conversion here whose output
        // file can be opened afterwards. It is opened only after success and when the view option
        // is set.
        if (done && code == 3 && options.beta_intersections.view) open_written_file(options.beta_intersections.output_file);
        return done;
    };
}

bool branch_bm_2_gu(const command_call& c)
{
    if (!c.require(R::TQU::Grid, R::TQU::new_datasheet, R::TQU::clear_rows, R::e1_object::strat_to_sheet,
                   R::TOV::switch_to_quenmark_utilities, R::TBM::set_borehole_list_visible))
        return false;
    // The sheet is renewed and its rows cleared before strat_to_sheet writes into it; doing this
    // later would remove the new rows.
    c(R::TQU::new_datasheet, 2);
    c(R::TQU::clear_rows);
    // A failure is shown at once; the datasheet is still shown.
    const bool done = take_shown_outcome(c(R::e1_object::strat_to_sheet, c.grid(), program_run_context()));
    // The borehole list is hidden while the mode changes, so it is
    // not redrawn in between.
    c(R::TBM::set_borehole_list_visible, false);
    // The destructor turns the list on again when the function is left, after the switch below and
    // also if that switch throws. Holding the command_call by reference is enough, because the
    // guard lives no longer than this call.
    struct show_again {
        const command_call& c;
        ~show_again() { c(R::TBM::set_borehole_list_visible, true); }
    } restore{c};
    c(R::TOV::switch_to_quenmark_utilities);
    return done;
}

bool branch_bm_loc_2_gu(const command_call& c)
{
    if (!c.require(R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet, R::TQU::Grid,
                   R::TQU::column_kinds, R::TfrmEditGrid::load_locations, R::TQU::encode_column_types))
        return false;
    // The view changes first here, so the user already sees the utilities sheet when a list that
    // cannot be read is reported.
    c(R::TOV::switch_to_quenmark_utilities);
    c(R::TQU::new_datasheet, 0);
    // A borehole list that cannot be read leaves the new datasheet empty.
    if (!take_shown_outcome(c(R::TfrmEditGrid::load_locations, c.grid(), c(R::TQU::column_kinds), 250)))
        return false;
    // Reached only after the locations have loaded. branch_bm_tab_2_gu differs in this: it encodes
    // the types after a failure as well.
    c(R::TQU::encode_column_types);
    return true;
}

// Sends the page that is current in the borehole manager to the datasheet. The first require
// covers just the page test, because the location page is handled by another command that checks
// its own routines; the second covers what the table pages need.
bool branch_bm_tab_2_gu(const command_call& c)
{
    if (!c.require(R::TBM::location_page_is_current)) return false;
    if (c(R::TBM::location_page_is_current)) {
        // BM_LOC_2_GU does the view change, the new datasheet and the loading itself, so nothing
        // may be prepared here beforehand.
        execute_subroutine("BM_LOC_2_GU");
        return true;
    }
    if (!c.require(R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet, R::TQU::Grid,
                   R::TQU::column_kinds, R::TBM::current_sheet, R::e1_object::table_to_sheet,
                   R::TQU::encode_column_types))
        return false;
    c(R::TOV::switch_to_quenmark_utilities);
    c(R::TQU::new_datasheet, 0);
    // A failure is shown at once; the columns' kinds are still encoded.
    const bool done = take_shown_outcome(
        c(R::e1_object::table_to_sheet, c.grid(), c(R::TQU::column_kinds), c(R::TBM::current_sheet)));
    c(R::TQU::encode_column_types);
    return done;
}

bool branch_bogus_sand_gravel(const command_call& c)
{
    if (!c.require(R::create_sample_boreholes)) return false;
    // The pointer can be null when there are no current dimensions. A default set of values then
    // takes its place, and the centre below is worked out from those.
    const project_dimension_values* current = current_project_dimensions();
    const project_dimension_values d = current ? *current : project_dimension_values{};
    // The boreholes are placed around the middle of the project: with Xmin 1000 and Xmax 3000 the
    // X passed is 2000.
    const io_error outcome = c(R::create_sample_boreholes, 3, (d.Xmin + d.Xmax) * 0.5, (d.Ymin + d.Ymax) * 0.5,
                               std::array<double, 11>{5, 50, 100, 5, 50, 40, 100, 5, 50, 40, 100}, program_run_context());
    status_done();
    return take_shown_outcome(outcome);
}

// BOREHOLE_SURVEY: the scene options are read for the 3D tube only.
bool branch_borehole_survey(const command_call& c)
{
    if (!c.require(R::run_borehole_survey, R::TQU::Grid)) return false;
    const borehole_survey_options options = read_borehole_survey_options();
    // Both conditions must hold for the settings to be read. With orientation 4 but create_diagram
    // off, the survey gets a default scene_options, as it does for the other orientations.
    const scene_options scene =
        options.create_diagram && options.orientation == 4 ? read_scene_options() : scene_options{};
    const io_error outcome = c(R::run_borehole_survey, options, scene, c.grid(), program_run_context());
    status_done();
    return take_shown_outcome(outcome);
}

bool branch_cluster(const command_call& c)
{
    if (!c.require(R::cluster_analysis, R::TQU::Grid)) return false;
    const cluster_options options = read_cluster_options();
    const cluster_outcome outcome = c(R::cluster_analysis, options, c.grid(), program_run_context());
    // The status line is finished before the outcome is examined, so it is reset on failure as
    // well as on success.
    status_done();
    if (!take_shown_outcome(outcome.failure)) return false;
    // A run can succeed without having written its file, so success alone is not enough to open
    // output_file.
    if (outcome.written) open_written_file(options.output_file);
    return true;
}

bool branch_em38(const command_call& c)
{
    if (!c.require(R::import_em38_lines, R::TQU::Grid)) return false;
    const em38_line_options o = read_em38_line_options();
    // This importer takes two file names and the grid, with neither an options struct nor a run
    // context, so its signature does not fit sheet_computation and it needs a branch of its own.
    return take_shown_outcome(c(R::import_em38_lines, o.geonics_file, o.line_file, c.grid()));
}

bool branch_extract_idata(const command_call& c)
{
    if (!c.require(R::TQU::clear_rows, R::TQU::new_datasheet, R::TOV::switch_to_quenmark_utilities,
                   R::extract_idata_object::run, R::TQU::Grid))
        return false;
    // The sheet is cleared, renewed and brought into view before the extraction starts, so a
    // failure is reported over the new sheet and not over the previous one.
    c(R::TQU::clear_rows);
    c(R::TQU::new_datasheet, 0);
    c(R::TOV::switch_to_quenmark_utilities);
    // A grid that does not load, or a database error, is shown and fails
    // the command.
    const extract_idata_options options = read_extract_idata_options();
    const io_error failure = c(R::extract_idata_object::run, options, c.grid(), program_run_context());
    status_done();
    return take_shown_outcome(failure);
}

bool branch_frac2gu(const command_call& c)
{
    if (!c.require(R::TQU::new_datasheet, R::e2_object::fractures_to_sheet, R::TQU::Grid,
                   R::TOV::switch_to_quenmark_utilities))
        return false;
    // The new sheet must exist before fractures_to_sheet runs, since that routine writes into the
    // grid passed to it.
    c(R::TQU::new_datasheet, 1);
    // A failure is shown at once; the datasheet is still shown.
    const bool done = take_shown_outcome(c(R::e2_object::fractures_to_sheet, c.grid(), read_fracture_sheet_options()));
    c(R::TOV::switch_to_quenmark_utilities);
    return done;
}

bool branch_idata_export(const command_call& c)
{
    // Both ways of output are required up front, although a run uses just one of them, so the
    // command behaves the same whichever output type is set.
    if (!c.require(R::idata_handler_object::write_datasheet, R::idata_handler_object::write_report,
                   R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet))
        return false;
    const track_export_options options = read_idata_export_options();
    bool done = false;
    // Type 1 goes to the datasheet, which is shown and renewed before it is filled. Any other
    // value writes a report and leaves view and sheet alone.
    if (options.output_type == 1) {
        c(R::TOV::switch_to_quenmark_utilities);
        c(R::TQU::new_datasheet, 0);
        done = c(R::idata_handler_object::write_datasheet, options, program_run_context());
    } else {
        done = c(R::idata_handler_object::write_report, options, program_run_context());
    }
    status_done();
    // These routines answer with a plain bool and not an io_error, hence take_routine_outcome here
    // where most branches use take_shown_outcome.
    return take_routine_outcome(done);
}

bool branch_lith_volume(const command_call& c)
{
    if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::TQU::new_datasheet, R::report_lith_volumes,
                   R::TOV::switch_to_quenmark_utilities))
        return false;
    // Layout first, then a new sheet, then the report: each step works on the sheet as the one
    // before left it, so the order matters.
    c(R::setup_datasheet_layout, c.grid(), "GENERIC", program_run_context());
    c(R::TQU::new_datasheet, 0);
    // The same reader serves both volume commands, and the string tells it whose options to read.
    // It is "LITH_VOLUME" here but "STRATVOL" in branch_strat_volume, which is not spelled like
    // that command's name, STRAT_VOLUME.
    const bool done = take_shown_outcome(
        c(R::report_lith_volumes, read_unit_volume_options("LITH_VOLUME"), c.grid(), program_run_context()));
    // Runs after a failure too, so rows written before it can be seen; the failure still decides
    // the command's result through done.
    c(R::TOV::switch_to_quenmark_utilities);
    return done;
}

bool branch_locate_point(const command_call& c)
{
    if (!c.require(R::locate_point, R::TQU::Grid, R::TOV::switch_to_quenmark_utilities)) return false;
    const locate_point_options o = read_locate_point_options();
    // The utilities sheet is brought up before the search, so the row that locate_point selects is
    // in the sheet the user is looking at.
    c(R::TOV::switch_to_quenmark_utilities);
    program_run_context().status("Searching ...");
    c(R::locate_point, c.grid(), o.x_column, o.y_column, o.easting, o.northing);
    // The search returns no outcome, so the command succeeds even when no row has both cells
    // filled; locate_point then selects row 0.
    return true;
}

// UNIVARIATE: the report of the column, shown when one was written.
bool branch_univariate(const command_call& c)
{
    if (!c.require(R::univariate_statistics, R::TQU::Grid)) return false;
    const univariate_outcome outcome = c(R::univariate_statistics, read_univariate_options(), c.grid(), program_run_context());
    // Finishes the "Computing statistics ..." and "Generating report ..." messages that
    // univariate_of_column put on the status line.
    status_done();
    if (!take_shown_outcome(outcome.failure)) return false;
    // The name comes from the outcome because the options do not hold it: the routine picks the
    // project folder, or the current folder when there is no project.
    if (!outcome.report.empty()) open_written_file(outcome.report);
    return true;
}

// The end of a computation: the status line done, its failure shown.
bool computation_done(const io_error& outcome)
{
    // The computation has already run by now, since its result is this function's argument. The
    // message it left on the status line is therefore finished before a failure is shown.
    status_done();
    return take_shown_outcome(outcome);
}

// EXPENSES: the report of the sheet; a report that cannot be written
// fails the command.
bool branch_expenses(const command_call& c)
{
    // The && keeps the report from running when require returns false, and the command then
    // returns false without touching the status line.
    return c.require(R::expenses_report, R::TQU::Grid) &&
           computation_done(c(R::expenses_report, c.grid(), program_run_context()));
}

// A computation over the utilities datasheet, or without it, with the
// options its reader gives as the command starts; its failure is shown
// and fails the command.
template <class Options>
command_routine sheet_computation(const routine_id<io_error(const Options&, datasheet_grid&, run_context&)>& id,
                                  Options (*read)())
{
    // The id and the reader are copied into the lambda, which is kept in the command table.
    // Calling read() inside it gives every run fresh options. Options is deduced from both
    // arguments, so a table entry that pairs a routine with the reader of another options type
    // does not compile.
    return [id, read](const command_call& c) {
        return c.require(id, R::TQU::Grid) && computation_done(c(id, read(), c.grid(), program_run_context()));
    };
}
template <class Options>
command_routine computation(const routine_id<io_error(const Options&, run_context&)>& id, Options (*read)())
{
    // The same scheme for routines that take no grid, such as SOLID_INIT. Only the routine itself
    // is required, so these commands do not depend on the utilities datasheet.
    return [id, read](const command_call& c) {
        return c.require(id) && computation_done(c(id, read(), program_run_context()));
    };
}

bool branch_neic_import(const command_call& c)
{
    if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::import_neic,
                   R::TOV::switch_to_quenmark_utilities))
        return false;
    // If the layout cannot be set up, the command ends before the import and without changing the
    // view.
    if (!c(R::setup_datasheet_layout, c.grid(), "NEIC", program_run_context())) return false;
    const bool done = take_shown_outcome(c(R::import_neic, read_neic_options(), c.grid(), program_run_context()));
    // Comes after the import whatever its outcome, so the user sees the rows that did arrive; done
    // still carries a failure to the caller.
    c(R::TOV::switch_to_quenmark_utilities);
    return done;
}

bool branch_pdata_export(const command_call& c)
{
    if (!c.require(R::pdata_handler_object::write_datasheet, R::pdata_handler_object::write_report,
                   R::TOV::switch_to_quenmark_utilities, R::TQU::new_datasheet))
        return false;
    // Works step by step like branch_idata_export, with its own options and handler. A change to
    // the order of steps in one most likely belongs in the other.
    const track_export_options options = read_pdata_export_options();
    bool done = false;
    // The sheet is renewed only on this path. A report run must not disturb what the datasheet
    // holds.
    if (options.output_type == 1) {
        c(R::TOV::switch_to_quenmark_utilities);
        c(R::TQU::new_datasheet, 0);
        done = c(R::pdata_handler_object::write_datasheet, options, program_run_context());
    } else {
        done = c(R::pdata_handler_object::write_report, options, program_run_context());
    }
    status_done();
    return take_routine_outcome(done);
}

bool branch_polypro(const command_call& c)
{
    if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::planes_from_polylines)) return false;
    // planes_from_polylines runs only on a sheet that has received the POLYPRO layout; otherwise
    // the command fails here.
    if (!c(R::setup_datasheet_layout, c.grid(), "POLYPRO", program_run_context())) return false;
    // The options come from a static function of their own type and not from a read_ function, and
    // are again read at the time of the run.
    return take_shown_outcome(c(R::planes_from_polylines, polypro_options::from_settings(), c.grid(),
                                program_run_context()));
}

bool branch_segp1_imp(const command_call& c)
{
    if (!c.require(R::setup_datasheet_layout, R::TQU::Grid, R::import_segp1)) return false;
    // The layout's name is "SEG1", while the command is SEGP1_IMP; the two strings are separate
    // keys. The layout has to be in place before the import fills the grid.
    c(R::setup_datasheet_layout, c.grid(), "SEG1", program_run_context());
    return take_shown_outcome(c(R::import_segp1, read_segp1_options(), c.grid(), program_run_context()));
}

bool branch_strat_volume(const command_call& c)
{
    if (!c.require(R::TQU::new_datasheet, R::report_strat_volumes, R::TQU::Grid,
                   R::TOV::switch_to_quenmark_utilities))
        return false;
    // Unlike branch_lith_volume, this command sets up no layout beforehand; it starts directly
    // with a new sheet.
    c(R::TQU::new_datasheet, 0);
    const bool done = take_shown_outcome(
        c(R::report_strat_volumes, read_unit_volume_options("STRATVOL"), c.grid(), program_run_context()));
    c(R::TOV::switch_to_quenmark_utilities);
    return done;
}

bool branch_tobin2gu(const command_call& c)
{
    // new_datasheet is not among these routines: the import works on the sheet as it is, without
    // renewing it first.
    if (!c.require(R::tobin_wcs_to_datasheet, R::TQU::Grid, R::TQU::set_modified_flag,
                   R::TQU::decode_column_types, R::TOV::switch_to_quenmark_utilities))
        return false;
    // A line that cannot be read is shown first; the rows read before it
    // stay in the sheet, which then counts as modified.
    const bool done =
        take_shown_outcome(c(R::tobin_wcs_to_datasheet, read_tobin_import_options(), c.grid(), program_run_context()));
    status_done();
    // From here on the steps also run after a failed import, because done is only returned at the
    // end. That way the rows read before the bad line are flagged and displayed like those of a
    // complete import.
    c(R::TQU::set_modified_flag, 1);
    c(R::TQU::decode_column_types);
    c(R::TOV::switch_to_quenmark_utilities);
    // The last step, so that the view is redrawn with the decoded column types and after the
    // utilities sheet has come up.
    refresh_datasheet_view(c.grid());
    return done;
}

} // namespace

void register_datasheet_commands()
{
    register_utilities_datasheet_routines();
    // The routine is looked up on each call and not when the hook is set, so it may be registered
    // later than this. Without it the hook returns false and leaves the status line alone.
    command_hooks().kcl.load_datasheet = [] {
        const auto* load = find_routine(R::TQU::load_datasheet);
        if (!load) return false;
        const bool loaded = (*load)(read_datasheet_file_options(), program_run_context());
        status_done();
        return loaded;
    };
    // An adapter: callers of this hook pass only the sheet and the layout name, and the program's
    // run context is added here.
    sheet_access_hooks().setup_layout = [](datasheet_grid& sheet, const std::string& layout) {
        return setup_datasheet_layout(sheet, layout, program_run_context());
    };
    // These calls register the routines of the datasheet library. The table below names routines
    // by id only, so a new command needs its routine registered as well as an entry there.
    register_column_routines();
    register_cluster_routine();
    register_expense_routine();
    register_synthetic_borehole_routine();
    register_tobin_wcs_routines();
    register_tobin_to_database();
    register_conversion_routines();
    register_xls_exchange_routines();
    register_catalogue_import_routines();
    register_field_import_routines();
    register_dxf_lines_routine();
    register_borehole_survey_routine();
    register_point_symbol_map_routines();
    register_solid_filter_routines();
    register_utility_runner_routines();
    // Each entry pairs a command name with the function that runs it. A routine that takes
    // options, the grid and the context and returns an io_error fits sheet_computation; one
    // needing further steps gets a branch function. The numbers given to datasheet_conversion
    // select both the options and the conversion, and they do not follow the order of the names:
    // DXF_2_XYZA is 9, DXF_2_XYZB is 8 and SHIFT_XY is 23. Renumbering one here would run a
    // different conversion.
    register_command_routines({
        {"ARROW_MAP", sheet_computation(R::e3_object::arrow_map, read_arrow_map_options)},
        {"ASCII2ATD", options_grid_command(R::import_ascii_to_datasheet, read_ascii_import_options)},
        {"AZIMUTH_TO_QUADRANT", datasheet_conversion(2)},
        {"BARMAP", sheet_computation(R::e3_object::bar_map, read_barmap_options)},
        {"BETA_INTERSECTIONS", datasheet_conversion(3)},
        {"BETA_PAIRS", datasheet_conversion(4)},
        {"BM_2_GU", branch_bm_2_gu},
        {"BM_LOC_2_GU", branch_bm_loc_2_gu},
        {"BM_TAB_2_GU", branch_bm_tab_2_gu},
        {"BOGUS_SAND_GRAVEL", branch_bogus_sand_gravel},
        {"BOREHOLE_SURVEY", branch_borehole_survey},
        {"BURSTMAP", sheet_computation(R::e3_object::burst_map, read_burstmap_options)},
        {"CLUSTER", branch_cluster},
        {"DBF_2_GU", grid_command(R::dbf_to_datasheet)},
        {"DECIMAL_TO_DMS", datasheet_conversion(6)},
        {"DIG_BITMAP", plain_command(R::show_map_digitizer)},
        {"DISC_PLOT", grid_command(R::e3_object::disc_plot)},
        {"DMS_TO_DECIMAL", datasheet_conversion(7)},
        {"DRAPE", plain_command(R::e3_object::drape)},
        {"DXF_2_XYZA", datasheet_conversion(9)},
        {"DXF_2_XYZB", datasheet_conversion(8)},
        {"EM38", branch_em38},
        {"EXPENSES", branch_expenses},
        {"EXTRACT_IDATA", branch_extract_idata},
        {"EZMAP", grid_command(R::e3_object::ez_map)},
        {"FLOAT", plain_command(R::e3_object::float_image)},
        {"FLOWLINES", grid_command(R::e3_object::flowlines)},
        {"FRAC2GU", branch_frac2gu},
        {"GRID_BOOL", grid_command(R::e3_object::grid_to_boolean)},
        {"GRID_CMATH", grid_command(R::e3_object::grid_constant_math)},
        {"GRID_GMATH", grid_command(R::e3_object::grid_grid_math)},
        {"GRID_NORM", grid_command(R::e3_object::grid_normalize)},
        {"GRID_POLYFILT", grid_command(R::e3_object::grid_polygon_filter)},
        {"GRID_RESAMPLE", grid_command(R::e3_object::grid_resample)},
        {"GRID_RNGFILT", grid_command(R::e3_object::grid_range_filter)},
        {"GRID_ROUND", grid_command(R::e3_object::grid_rounding)},
        {"GRID_SMOOTH", grid_command(R::e3_object::grid_smoothing)},
        {"GRID_STAN", grid_command(R::e3_object::grid_standardize)},
        {"GSM19_IMP", import_command(R::import_gsm19)},
        {"GU_2_DBF", grid_command(R::datasheet_to_dbf)},
        {"GU_2_XLS", sheet_computation(R::run_datasheet_to_xls, read_xls_exchange_options)},
        {"H_PANELS", grid_command(R::e3_object::h_panels)},
        {"H_TANKS", grid_command(R::e3_object::h_tanks)},
        {"HYPACK", options_grid_command(R::import_hypack, read_hypack_options)},
        {"IDATA_EXPORT", branch_idata_export},
        {"IMPORT_DXFLIN", sheet_computation(R::e3_object::dxf_lines, read_dxf_lines_options)},
        {"LASER_IMP", import_command(R::import_laser_survey)},
        {"LINESTAT", sheet_computation(R::run_line_statistics, read_linestat_options)},
        {"LON_LAT_TO_UTM", datasheet_conversion(10)},
        {"LITH_VOLUME", branch_lith_volume},
        {"LOCATE_POINT", branch_locate_point},
        {"LON_LAT_OFFSET_TO_UTM", datasheet_conversion(11)},
        {"MODPATH_IMP", import_command(R::import_modpath)},
        {"NEIC_IMPORT", branch_neic_import},
        {"NORMALIZE", sheet_computation(R::normalize_columns, read_normalize_column_options)},
        {"PDATA_EXPORT", branch_pdata_export},
        {"PERIMETER_3D", grid_command(R::e3_object::perimeter_3d)},
        {"PIC_CUBE", grid_command(R::e3_object::picture_cube)},
        {"PIEMAP", sheet_computation(R::e3_object::pie_map, read_piemap_options)},
        {"POINTERS", grid_command(R::e3_object::pointers)},
        {"POLAR_TO_XY", datasheet_conversion(12)},
        {"POLYPRO", branch_polypro},
        {"QUADRANT_TO_AZIMUTH", datasheet_conversion(13)},
        {"RANDOM_COL", sheet_computation(R::random_column, read_random_column_options)},
        {"RANDOM_N_COL", sheet_computation(R::random_n_column, read_random_normal_column_options)},
        {"RESCALE_XY", datasheet_conversion(14)},
        {"DNEST_IMP", options_grid_command(R::run_dnest_import, read_drillnest_options)},
        {"ROTATE_PLANES", datasheet_conversion(15)},
        {"ROTATE_XY", datasheet_conversion(16)},
        {"QU2TXT", sheet_computation(R::datasheet_to_text, read_text_export_options)},
        {"SCINTREX", grid_command(R::import_scintrex)},
        {"SD_MAP", sheet_computation(R::e3_object::strike_dip_map, read_sd_map_options)},
        {"SEGP1_IMP", branch_segp1_imp},
        {"SHIFT_XY", datasheet_conversion(23)},
        {"SOLID_BOOLFLT", plain_command(R::e3_object::solid_boolean_filter)},
        {"SOLID_CMATH", plain_command(R::e3_object::solid_constant_math)},
        {"SOLID_DENSITY", plain_command(R::e3_object::solid_density)},
        {"SOLID_DISTFLT", grid_command(R::e3_object::solid_distance_filter)},
        {"SOLID_GFILT0", computation(R::e3_object::solid_g_filter_0, read_solid_gfilter_options)},
        {"SOLID_GFILT1", plain_command(R::e3_object::solid_g_filter_1)},
        {"SOLID_GFILT2", plain_command(R::e3_object::solid_g_filter_2)},
        {"SOLID_INIT", computation(R::e3_object::solid_initialize, read_solid_init_options)},
        {"SOLID_MAXWSTE", plain_command(R::e3_object::solid_max_waste_filter)},
        {"SOLID_MINORE", plain_command(R::e3_object::solid_min_ore_filter)},
        {"SOLID_MINTORE", plain_command(R::e3_object::solid_min_total_ore)},
        {"SOLID_OREGRID", grid_command(R::e3_object::solid_ore_to_grid)},
        {"SOLID_POLYFLT", plain_command(R::e3_object::solid_polygon_filter)},
        {"SOLID_RESAMPLE", plain_command(R::e3_object::solid_resample)},
        {"SOLID_RNGFILT", plain_command(R::e3_object::solid_range_filter)},
        {"SOLID_ROUND", plain_command(R::e3_object::solid_rounding_filter)},
        {"SOLID_SMATH", plain_command(R::e3_object::solid_solid_math)},
        {"SOLID_SMOOTH", plain_command(R::e3_object::solid_smooth)},
        {"SOLID_STRPRAT", plain_command(R::e3_object::solid_stripping_ratio)},
        {"SOLID_WSTGRID", grid_command(R::e3_object::solid_waste_to_grid)},
        {"SPHERES", grid_command(R::e3_object::spheres)},
        {"SPIDERMAP", sheet_computation(R::e3_object::spider_map, read_spidermap_options)},
        {"STANDARDIZE", sheet_computation(R::standardize_columns, read_standardize_column_options)},
        {"STARDATE", datasheet_conversion(17)},
        {"STRAT_VOLUME", branch_strat_volume},
        {"STRIKE_TO_DIP_DIRECTION", datasheet_conversion(18)},
        {"TOBIN2GU", branch_tobin2gu},
        {"TRIANGLES_3D", grid_command(R::e3_object::triangles_3d)},
        {"TUBE_FILTER", sheet_computation(R::e3_object::tube_filter, read_tube_filter_options)},
        {"TUBES", grid_command(R::e3_object::tubes)},
        {"UNIVARIATE", branch_univariate},
        {"UTM_TO_LON_LAT", datasheet_conversion(19)},
        {"V_PANELS", grid_command(R::e3_object::v_panels)},
        {"V_TANKS", grid_command(R::e3_object::v_tanks)},
        {"XLS_2_GU", sheet_computation(R::run_xls_to_datasheet, read_xls_exchange_options)},
        {"XY_TO_POLAR", datasheet_conversion(21)},
        {"XYZ_TO_POLAR", datasheet_conversion(22)},
    });
}
