/*
 * Ties the command names of grid and solid tools to the program routines behind them.
 * register_gridtools_commands first registers the routines under their ids, then a table that
 * gives each command name a callable. When a command runs, its callable checks that the routine
 * can be used, reads the options at that moment, calls the routine through the command_call and
 * turns the result into the command's success or failure. Commands of a common shape are built by
 * helpers such as mapped_grid_command and sheet_command, and the others have a branch function of
 * their own.
 */
#include "gridtools/commands.h"

#include <string>

#include "commands/command_table.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/status.h"
#include "gridding/grid_map.h"
#include "gridtools/datasheet_residuals.h"
#include "gridtools/drainage.h"
#include "gridtools/grid_morph.h"
#include "gridtools/grid_tool_options.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/location_map.h"
#include "gridtools/point_volumes.h"
#include "gridtools/routine_ids.h"
#include "gridtools/solid_operations.h"
#include "gridtools/solid_statistics.h"
#include "gridtools/solid_tool_options.h"
#include "gridtools/fracture_discs.h"
#include "gridtools/grid_import.h"
#include "gridtools/grid_map_layers.h"
#include "gridtools/pit_extraction.h"
#include "gridtools/reserves.h"
#include "gridtools/solid_morph.h"
#include "gridtools/solid_volumes.h"
#include "gridtools/grid_export.h"
#include "gridtools/solid_export.h"
#include "core/datasheet_grid.h"

namespace R = routine;

// The end of a grid utility's command (the datasheet's grid utilities end
// through finish_and_map too).
bool show_and_map(const io_error& e, const grid_output_map_options& map, datasheet_grid& sheet,
                  const std::string& grid_file)
{
    // The status is ended and the error handed over before the outcome is tested, so both happen
    // on either path.
    status_done();
    program_run_context().error(e);
    if (e.failed()) return false;
    // Reached only after success, so no map is made from the output of a failed run. What becomes
    // of the map does not change the result, which is true from here on.
    if (map.create_diagram) show_grid_map(&sheet, map.two_d != 0, grid_file);
    return true;
}

void finish_and_map(const io_error& e, datasheet_grid& sheet, const std::string& grid_file)
{
    // Reads the map options after the utility has run, whereas mapped_grid_command reads them
    // beforehand. The result is dropped, since the error has already been handed to the run
    // context.
    show_and_map(e, read_grid_output_map_options(), sheet, grid_file);
}

namespace {

// A grid utility whose output grid is mapped after it when GRIDMAP
// CREATE_DIAGRAM is set; its failure is shown and fails the command.
template <class Options>
command_routine mapped_grid_command(const routine_id<io_error(const Options&, run_context&)>& id, Options (*read)(),
                                    std::string Options::*output_grid)
{
    // Everything is captured by copy because the callable is kept in the command table and runs
    // long after this function has returned. A captured reference to id would be left dangling.
    return [id, read, output_grid](const command_call& c) {
        // Comes before the options are read, so a command that cannot run stops here without
        // reading them.
        if (!c.require(id, R::TQU::Grid)) return false;
        const Options options = read();
        const grid_output_map_options map = read_grid_output_map_options();
        // The inner call runs the utility, and show_and_map then gets its result. The member
        // pointer picks the name of the grid to map out of the options: for GRID_LIMIT that is
        // grid_c, for GRID_ABSOLUTE it is output_file.
        return take_routine_outcome(show_and_map(c(id, options, program_run_context()), map, c.grid(),
                                                 options.*output_grid));
    };
}

// A program over the utilities datasheet with the options its reader
// gives as the command starts; its failure is shown and fails the command.
template <class Options>
command_routine sheet_command(const routine_id<io_error(datasheet_grid&, const Options&, run_context&)>& id,
                              Options (*read)())
{
    return [id, read](const command_call& c) {
        // The && matters: without the requirement met, neither the reader nor the routine is
        // called. read is held as a function pointer, so the options are those in force when the
        // command starts and not those at registration.
        return c.require(id, R::TQU::Grid) && take_shown_outcome(c(id, c.grid(), read(), program_run_context()));
    };
}

// The program's run context that also counts the main window's Cancel as
// a cancel: the morph polls it between frames. A Cancel that stopped the
// morph is over with it; one the morph never saw stays for the command
// file run around it.
class morph_run_context final : public run_context {
public:
    explicit morph_run_context(run_context& parent) : parent_(parent) {}
    ~morph_run_context() override
    {
        // The flag is cleared only if cancelled() has reported it. If the user presses Cancel
        // after the last poll, the mark is still false and the flag stays set for the code around
        // the morph.
        if (main_window_cancel_seen_) abort_requested = false;
    }
    morph_run_context(const morph_run_context&) = delete;
    morph_run_context& operator=(const morph_run_context&) = delete;

    void report(report_severity severity, const std::string& text) override { parent_.report(severity, text); }
    void progress(double fraction) override { parent_.progress(fraction); }
    bool cancelled() const override
    {
        // The parent is asked first. When it has cancelled, the main window's flag is not looked
        // at, and so the destructor does not clear it either.
        if (parent_.cancelled()) return true;
        if (abort_requested) main_window_cancel_seen_ = true;
        return abort_requested;
    }
    void numbered_error(int code, const std::string& text) override { parent_.numbered_error(code, text); }

private:
    // Held by reference, so the parent has to outlive this object.
    run_context& parent_;
    // Mutable because cancelled() is const in the interface but has to remember what it saw.
    mutable bool main_window_cancel_seen_ = false;
};

bool branch_grid_morph(const command_call& c)
{
    if (!c.require(R::make_grid_morph, R::TQU::Grid)) return false;
    // A local object on purpose: its destructor runs after the outcome below has been worked out,
    // so the flag is still set while the morph's result is being handled.
    morph_run_context context(program_run_context());
    return take_shown_outcome(c(R::make_grid_morph, c.grid(), read_grid_morph_options(), context));
}

// The map tells its failure through the run context.
bool branch_borehole_map(const command_call& c)
{
    return c.require(R::run_borehole_map) &&
           take_routine_outcome(c(R::run_borehole_map, read_borehole_map_options(), program_run_context()));
}

// The export shows what it ends with itself (the refusals on the error
// screen).
bool branch_grid_export(const command_call& c)
{
    return c.require(R::grid_export) && take_routine_outcome(c(R::grid_export, read_grid_export_options()));
}

bool branch_grid_import(const command_call& c)
{
    return c.require(R::grid_import, R::TQU::Grid) &&
           take_routine_outcome(c(R::grid_import, &c.grid(), read_grid_import_options()));
}

template <slope_map_kind kind>
slope_map_options read_slope_map() { return read_slope_map_options(kind); }

bool branch_idata_volume(const command_call& c)
{
    if (!c.require(R::run_idata_volume, R::TQU::Grid)) return false;
    // The track and the model name come from the command itself, the remaining options from their
    // reader.
    const int track = c.i("TRACK");
    const std::string model = c.s("SOLID_MODEL");
    return take_shown_outcome(
        c(R::run_idata_volume, read_solid_reserves_options(), c.grid(), track, model, program_run_context()));
}

void register_solid_statistics_routines()
{
    // The routine works on the sheet's cells and takes no run context, so a small adapter gives it
    // the same parameters as the other sheet routines. options_grid_command can then drive it from
    // the table.
    register_routine(R::run_solid_kgram, [](const solid_kgram_options& options, datasheet_grid& grid, run_context&) {
        return run_solid_kgram(options, cells_of_sheet(grid));
    });
    register_routine(R::solid_residuals,
                     [](const solid_residual_options& options, datasheet_grid& grid, run_context&) {
                         // Gets the sheet itself as well as its cells, unlike the other two
                         // adapters here.
                         return run_solid_residuals(options, grid, cells_of_sheet(grid));
                     });
    register_routine(R::run_solid_histogram, run_solid_histogram);
    register_routine(R::disc_model, [](const disc_model_options& options, datasheet_grid& grid, run_context& context) {
        return run_disc_model(options, cells_of_sheet(grid), context);
    });
}

} // namespace

void register_gridtools_commands()
{
    register_grid_map_layers();
    register_grid_utility_routines();
    register_routine(R::run_borehole_map, run_borehole_map);
    register_point_volume_routines();
    register_datasheet_residual_routines();
    register_drainage_routines();
    register_grid_morph_routine();
    register_routine(R::run_solid_statistics, run_solid_statistics);
    register_solid_statistics_routines();
    register_grid_import_routine();
    register_routine(R::run_extract_solid, run_extract_solid);
    register_routine(R::run_reserves_2d, run_reserves_2d);
    register_routine(R::run_idata_volume, run_idata_volume);
    register_unit_volume_routines();
    register_solid_morph_routines();
    register_grid_export_routine();
    register_solid_export_routine();
    // MODSTATS and SOLID_STATS are two names for the same routine and reader, so a change to one
    // row usually belongs in the other. The three rows built with mapped_grid_command are the ones
    // that can show their output grid as a map afterwards.
    register_command_routines({
        {"ANOMALY_MAP", options_grid_command(R::run_anomaly_map, read_anomaly_map_options)},
        {"BOREHOLE_MAP", branch_borehole_map},
        {"DEPIT", options_command(R::depit_grid, read_depit_options)},
        {"DISCMOD", options_grid_command(R::disc_model, read_disc_model_options)},
        {"DOWNHILL_MAP", options_command(R::run_downhill_map, read_slope_map<slope_map_kind::downhill>)},
        {"DRAINAGE_GRID", options_command(R::run_drainage_grid, read_drainage_grid_options)},
        {"EXTRACT_SOLID", options_command(R::run_extract_solid, read_extract_solid_options)},
        {"EZ_VOLUME", options_grid_command(R::ez_volume, read_ez_volume_options)},
        {"FLOW_DIAGRAM", options_command(R::run_flow_diagram, read_flow_diagram_options)},
        {"FLOW_MAP", options_command(R::run_flow_map, read_slope_map<slope_map_kind::flow>)},
        {"GRID_ABSOLUTE", mapped_grid_command(R::grid_absolute, read_grid_absolute_options,
                                             &grid_absolute_options::output_file)},
        {"GRID_DENSITY", options_command(R::grid_density, read_grid_density_options)},
        {"GRID_EXPORT", branch_grid_export},
        {"GRID_IMPORT", branch_grid_import},
        {"GRID_LIMIT", mapped_grid_command(R::grid_limit_filter, read_grid_limit_options,
                                          &grid_limit_filter_object::grid_c)},
        {"GRID_MIN_AREA", mapped_grid_command(R::grid_min_area_filter, read_grid_min_area_options,
                                             &grid_min_area_filter_object::output_file)},
        {"GRID_MORPH", branch_grid_morph},
        {"GRID_RESID", sheet_command(R::grid_residuals, read_grid_residuals_options)},
        {"GRID_SLOPE", options_command(R::grid_slope_aspect, read_slope_aspect_options)},
        {"IDATA_VOLUME", branch_idata_volume},
        {"MODSTATS", options_command(R::run_solid_statistics, read_solid_statistics_options)},
        {"MORPH_SOLIDS", options_grid_command(R::e4_object::morph_solids, read_morph_solids_options)},
        {"MOVEMENT_ANALYSIS", sheet_command(R::movement_analysis, read_movement_options)},
        {"RESERVES_2D", options_grid_command(R::run_reserves_2d, read_grid_reserves_options)},
        {"SD_GRID_MAP", options_command(R::run_sd_grid_map, read_slope_map<slope_map_kind::strike_dip>)},
        {"SOLID_EXPORT", options_command(R::solid_export, read_solid_export_options)},
        {"SOLID_HIST", options_command(R::run_solid_histogram, read_solid_histogram_options)},
        {"SOLID_KGRAM", options_grid_command(R::run_solid_kgram, read_solid_kgram_options)},
        {"SOLID_MORPH", options_grid_command(R::solid_morph, read_solid_morph_options)},
        {"SOLID_RESID", options_grid_command(R::solid_residuals, read_solid_residual_options)},
        {"SOLID_STATS", options_command(R::run_solid_statistics, read_solid_statistics_options)},
        {"TREND_REPORT", options_grid_command(R::run_trend_report, read_trend_report_options)},
        {"TREND_RESID", sheet_command(R::trend_residuals, read_trend_residuals_options)},
        {"UPHILL_MAP", options_command(R::run_uphill_map, read_slope_map<slope_map_kind::uphill>)},
    });
}
