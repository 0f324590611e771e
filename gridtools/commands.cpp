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
    c(R::run_idata_volume, c.grid(), track, model);
    return true;
}

void register_solid_statistics_routines()
{
    register_routine(R::run_solid_kgram, [](datasheet_grid& grid) { run_solid_kgram(cells_of_sheet(grid)); });
    register_routine(R::solid_residuals,
                     [](datasheet_grid& grid) { run_solid_residuals(grid, cells_of_sheet(grid)); });
    register_routine(R::run_solid_histogram, [] { run_solid_histogram(); });
    register_routine(R::disc_model, [](datasheet_grid& grid) { run_disc_model(cells_of_sheet(grid)); });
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
    register_routine(R::run_solid_statistics, [] { run_solid_statistics(); });
    register_solid_statistics_routines();
    register_grid_import_routine();
    register_routine(R::run_extract_solid, [] { run_extract_solid(); });
    register_routine(R::run_reserves_2d, [](datasheet_grid& grid) { run_reserves_2d(grid); });
    register_routine(R::run_idata_volume,
                     [](datasheet_grid& grid, int track, const std::string& model) { run_idata_volume(grid, track, model); });
    register_unit_volume_routines();
    register_solid_morph_routines();
    register_grid_export_routine();
    register_solid_export_routine();
    register_command_routines({
        {"ANOMALY_MAP", grid_command(R::run_anomaly_map)},
        {"BOREHOLE_MAP", plain_command(R::run_borehole_map)},
        {"DEPIT", branch_depit},
        {"DISCMOD", grid_command(R::disc_model)},
        {"DOWNHILL_MAP", plain_command(R::run_downhill_map)},
        {"DRAINAGE_GRID", plain_command(R::run_drainage_grid)},
        {"EXTRACT_SOLID", plain_command(R::run_extract_solid)},
        {"EZ_VOLUME", grid_command(R::ez_volume)},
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
        {"MODSTATS", plain_command(R::run_solid_statistics)},
        {"MORPH_SOLIDS", grid_command(R::e4_object::morph_solids)},
        {"MOVEMENT_ANALYSIS", grid_command(R::movement_analysis)},
        {"RESERVES_2D", grid_command(R::run_reserves_2d)},
        {"SD_GRID_MAP", plain_command(R::run_sd_grid_map)},
        {"SOLID_EXPORT", plain_command(R::solid_export)},
        {"SOLID_HIST", plain_command(R::run_solid_histogram)},
        {"SOLID_KGRAM", grid_command(R::run_solid_kgram)},
        {"SOLID_MORPH", grid_command(R::solid_morph)},
        {"SOLID_RESID", grid_command(R::solid_residuals)},
        {"SOLID_STATS", plain_command(R::run_solid_statistics)},
        {"TREND_REPORT", grid_command(R::run_trend_report)},
        {"TREND_RESID", grid_command(R::trend_residuals)},
        {"UPHILL_MAP", plain_command(R::run_uphill_map)},
    });
}
