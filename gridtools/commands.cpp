#include "gridtools/commands.h"

#include <string>

#include "commands/command_table.h"
#include "gridtools/datasheet_residuals.h"
#include "gridtools/drainage.h"
#include "gridtools/grid_morph.h"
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

namespace {

bool branch_depit(const command_call& c)
{
    if (!c.require(R::depit_grid)) return false;
    const std::string input = c.s("INPUT_GRID");
    const std::string output = c.s("OUTPUT_GRID");
    c(R::depit_grid, input, output);
    return true;
}

bool branch_idata_volume(const command_call& c)
{
    if (!c.require(R::run_idata_volume, R::TQU::Grid)) return false;
    const int track = c.i("TRACK");
    const std::string model = c.s("SOLID_MODEL");
    return take_shown_outcome(
        c(R::run_idata_volume, read_solid_reserves_options(), c.grid(), track, model, program_run_context()));
}

void register_solid_statistics_routines()
{
    register_routine(R::run_solid_kgram, [](const solid_kgram_options& options, datasheet_grid& grid, run_context&) {
        return run_solid_kgram(options, cells_of_sheet(grid));
    });
    register_routine(R::solid_residuals,
                     [](const solid_residual_options& options, datasheet_grid& grid, run_context&) {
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
    register_routine(R::run_borehole_map, [] { run_borehole_map(); });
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
    register_command_routines({
        {"ANOMALY_MAP", options_grid_command(R::run_anomaly_map, read_anomaly_map_options)},
        {"BOREHOLE_MAP", plain_command(R::run_borehole_map)},
        {"DEPIT", branch_depit},
        {"DISCMOD", options_grid_command(R::disc_model, read_disc_model_options)},
        {"DOWNHILL_MAP", plain_command(R::run_downhill_map)},
        {"DRAINAGE_GRID", plain_command(R::run_drainage_grid)},
        {"EXTRACT_SOLID", options_command(R::run_extract_solid, read_extract_solid_options)},
        {"EZ_VOLUME", options_grid_command(R::ez_volume, read_ez_volume_options)},
        {"FLOW_DIAGRAM", plain_command(R::run_flow_diagram)},
        {"FLOW_MAP", plain_command(R::run_flow_map)},
        {"GRID_ABSOLUTE", grid_command(R::grid_absolute)},
        {"GRID_DENSITY", plain_command(R::grid_density)},
        {"GRID_EXPORT", plain_command(R::grid_export)},
        {"GRID_IMPORT", grid_command(R::grid_import)},
        {"GRID_LIMIT", grid_command(R::grid_limit_filter)},
        {"GRID_MIN_AREA", grid_command(R::grid_min_area_filter)},
        {"GRID_MORPH", grid_command(R::make_grid_morph)},
        {"GRID_RESID", grid_command(R::grid_residuals)},
        {"GRID_SLOPE", plain_command(R::grid_slope_aspect)},
        {"IDATA_VOLUME", branch_idata_volume},
        {"MODSTATS", options_command(R::run_solid_statistics, read_solid_statistics_options)},
        {"MORPH_SOLIDS", options_grid_command(R::e4_object::morph_solids, read_morph_solids_options)},
        {"MOVEMENT_ANALYSIS", grid_command(R::movement_analysis)},
        {"RESERVES_2D", options_grid_command(R::run_reserves_2d, read_grid_reserves_options)},
        {"SD_GRID_MAP", plain_command(R::run_sd_grid_map)},
        {"SOLID_EXPORT", options_command(R::solid_export, read_solid_export_options)},
        {"SOLID_HIST", options_command(R::run_solid_histogram, read_solid_histogram_options)},
        {"SOLID_KGRAM", options_grid_command(R::run_solid_kgram, read_solid_kgram_options)},
        {"SOLID_MORPH", options_grid_command(R::solid_morph, read_solid_morph_options)},
        {"SOLID_RESID", options_grid_command(R::solid_residuals, read_solid_residual_options)},
        {"SOLID_STATS", options_command(R::run_solid_statistics, read_solid_statistics_options)},
        {"TREND_REPORT", options_grid_command(R::run_trend_report, read_trend_report_options)},
        {"TREND_RESID", grid_command(R::trend_residuals)},
        {"UPHILL_MAP", plain_command(R::run_uphill_map)},
    });
}
