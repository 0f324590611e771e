#include "gridding/commands.h"

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/grid_map.h"
#include "gridding/grid_map_options.h"
#include "gridding/grid_statistics.h"
#include "gridding/routine_ids.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridding/variogram_geostat.h"
#include "gridding/variogram_lags.h"
#include "gridding/variogram_statistics.h"

namespace R = routine;

namespace {

variogram_plot_options read_variogram_plot_options()
{
    const std::string v = "VGRAM";
    using C = command_call;
    return {
        .plot_variograms = C::b(v, "PLOT_VARIOGRAMS"),
        .omnigram = C::b(v, "OMNIGRAM"),
        .plot_points = C::b(v, "PLOT_POINTS"),
        .symbol_size = C::r(v, "SYMBOL_SIZE"),
        .symbol_perimeter = C::b(v, "SYMBOL_PERIMETER"),
        .plot_curve = C::b(v, "PLOT_CURVE"),
        .curve_ltype = C::t(v, "CURVE_LTYPE"),
        .smoothing_factor = C::i(v, "SMOOTHING_FACTOR"),
        .caption_size = C::r(v, "CAPTION_SIZE"),
        .tick_size = C::r(v, "TICK_SIZE"),
        .label_size = C::r(v, "LABEL_SIZE"),
        .title_size = C::r(v, "TITLE_SIZE"),
        .h_axis_title = C::s(v, "H_AXIS_TITLE"),
        .h_axis_auto_interval = C::b(v, "H_AXIS_AUTO_INTERVAL"),
        .h_axis_tick_interval = C::r(v, "H_AXIS_TICK_INTERVAL"),
        .h_axis_label_interval = C::r(v, "H_AXIS_LABEL_INTERVAL"),
        .v_axis_title = C::s(v, "V_AXIS_TITLE"),
        .v_axis_auto_interval = C::b(v, "V_AXIS_AUTO_INTERVAL"),
        .v_axis_tick_interval = C::r(v, "V_AXIS_TICK_INTERVAL"),
        .v_axis_label_interval = C::r(v, "V_AXIS_LABEL_INTERVAL"),
        .max_columns = C::i(v, "MAX_COLUMNS"),
        .diagram_height = C::r(v, "DIAGRAM_HEIGHT"),
        .horizontal_spacing = C::r(v, "HORIZONTAL_SPACING"),
        .vertical_spacing = C::r(v, "VERTICAL_SPACING"),
    };
}

geostat_2d_options read_geostat_2d_options(const command_call& c)
{
    return {
        .datasheet_source = c.b("DATASHEET_SOURCE"),
        .x_column = c.i("X_COLUMN"),
        .y_column = c.i("Y_COLUMN"),
        .z_column = c.i("Z_COLUMN"),
        .ascii_file = c.s("ASCII_FILE"),
        .ascii_x_column = c.i("ASCII_X_COLUMN"),
        .ascii_y_column = c.i("ASCII_Y_COLUMN"),
        .ascii_z_column = c.i("ASCII_Z_COLUMN"),
        .ascii_delimiter = c.i("ASCII_DELIMITER"),
        .convert_to_log10 = c.b("CONVERT_TO_LOG10"),
        .variopair_file_name = c.s("VARIOPAIR_FILE_NAME"),
        .variolag_file_name = c.s("VARIOLAG_FILE_NAME"),
        .variomodel_file_name = c.s("VARIOMODEL_FILE_NAME"),
        .azimuth_increment = c.r("AZIMUTH_INCREMENT"),
        .azimuth_tolerance = c.r("AZIMUTH_TOLERANCE"),
        .distance_increment = c.r("DISTANCE_INCREMENT"),
        .distance_tolerance = c.r("DISTANCE_TOLERANCE"),
        .max_distance = c.r("MAX_DISTANCE"),
        .minimum_pairs_per_lag = c.i("MINIMUM_PAIRS_PER_LAG"),
        .compute_variopairs = c.b("COMPUTE_VARIOPAIRS"),
        .compute_variolags = c.b("COMPUTE_VARIOLAGS"),
        .compute_variomodel = c.b("COMPUTE_VARIOMODEL"),
        .smooth_variomodel = c.b("SMOOTH_VARIOMODEL"),
        .smoothing_size = c.i("SMOOTHING_SIZE"),
        .smoothing_passes = c.i("SMOOTHING_PASSES"),
        .plots = read_variogram_plot_options(),
        .plot_variosurface = c.b("PLOT_VARIOSURFACE"),
        .full_variosurface = c.b("FULL_VARIOSURFACE"),
        .plot_spoke_labels = c.b("PLOT_SPOKE_LABELS"),
        .spoke_font = c.f("SPOKE_FONT"),
        .plot_pair_spheres = c.b("PLOT_PAIR_SPHERES"),
        .pair_sphere_interval = c.i("PAIR_SPHERE_INTERVAL"),
        .plot_lag_spheres = c.b("PLOT_LAG_SPHERES"),
        .plot_lag_lines = c.b("PLOT_LAG_LINES"),
        .plot_adjusted_variograms = c.b("PLOT_ADJUSTED_VARIOGRAMS"),
        .plot_variogram_surface = c.b("PLOT_VARIOGRAM_SURFACE"),
        .variogram_surface_grid = c.s("VARIOGRAM_SURFACE_GRID"),
        .flat_variosurface = c.b("FLAT_VARIOSURFACE"),
        .krig_grid_model = c.b("KRIG_GRID_MODEL"),
        .kriged_grid_file_name = c.s("KRIGED_GRID_FILE_NAME"),
        .minimum_exponent = c.r("MINIMUM_EXPONENT"),
        .maximum_exponent = c.r("MAXIMUM_EXPONENT"),
        .sector_search = c.b("SECTOR_SEARCH"),
        .search_wedges = c.i("SEARCH_WEDGES"),
        .search_neighbors = c.i("SEARCH_NEIGHBORS"),
        .add_perimeter_points = c.b("ADD_PERIMETER_POINTS"),
        .perimeter_points = c.i("PERIMETER_POINTS"),
        .densify = c.b("DENSIFY"),
        .densify_passes = c.i("DENSIFY_PASSES"),
        .densify_save_points = c.b("DENSIFY_SAVE_POINTS"),
        .densify_file_name = c.s("DENSIFY_FILE_NAME"),
    };
}

geostat_3d_options read_geostat_3d_options(const command_call& c)
{
    return {
        .datasheet_source = c.b("DATASHEET_SOURCE"),
        .x_column = c.i("X_COLUMN"),
        .y_column = c.i("Y_COLUMN"),
        .z_column = c.i("Z_COLUMN"),
        .g_column = c.i("G_COLUMN"),
        .ascii_file = c.s("ASCII_FILE"),
        .ascii_x_column = c.i("ASCII_X_COLUMN"),
        .ascii_y_column = c.i("ASCII_Y_COLUMN"),
        .ascii_z_column = c.i("ASCII_Z_COLUMN"),
        .ascii_g_column = c.i("ASCII_G_COLUMN"),
        .ascii_delimiter = c.i("ASCII_DELIMITER"),
        .convert_to_log10 = c.b("CONVERT_TO_LOG10"),
        .variopair_file_name = c.s("VARIOPAIR_FILE_NAME"),
        .variolag_file_name = c.s("VARIOLAG_FILE_NAME"),
        .inclination_increment = c.r("INCLINATION_INCREMENT"),
        .inclination_tolerance = c.r("INCLINATION_TOLERANCE"),
        .azimuth_increment = c.r("AZIMUTH_INCREMENT"),
        .azimuth_tolerance = c.r("AZIMUTH_TOLERANCE"),
        .distance_increment = c.r("DISTANCE_INCREMENT"),
        .distance_tolerance = c.r("DISTANCE_TOLERANCE"),
        .max_distance = c.r("MAX_DISTANCE"),
        .minimum_pairs_per_lag = c.i("MINIMUM_PAIRS_PER_LAG"),
        .compute_variopairs = c.b("COMPUTE_VARIOPAIRS"),
        .sampling_interval = c.i("SAMPLING_INTERVAL"),
        .compute_variolags = c.b("COMPUTE_VARIOLAGS"),
        .plots = read_variogram_plot_options(),
        .create_range_table = c.b("CREATE_RANGE_TABLE"),
        .range_table_name = c.s("RANGE_TABLE_NAME"),
    };
}

bool branch_extract_grid(const command_call& c)
{
    if (!c.require(R::extract_solid_slice_to_grid, R::show_grid_map, R::TQU::Grid)) return false;
    const std::string input = c.s("EXTRACT_GRID_FROM_SOLID", "INPUT_FILE");
    const std::string output = c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE");
    const int orientation = c.i("SLICE", "ORIENTATION");
    // No slice taken, no grid written: no map of an older file.
    if (!c(R::extract_solid_slice_to_grid, input, output, orientation)) return false;
    const bool map = c.b("EXTRACT_GRID_FROM_SOLID", "2D_MAP");
    if (map) c(R::show_grid_map, c.grid(), map, c.s("EXTRACT_GRID_FROM_SOLID", "OUTPUT_FILE"));
    return true;
}

bool branch_fabric_analysis(const command_call& c)
{
    if (!c.require(R::grid_fabric_analysis, R::TQU::Grid)) return false;
    c(R::grid_fabric_analysis, c.s("INPUT_GRID"), c.grid());
    return true;
}

bool branch_grid_edit(const command_call& c)
{
    if (!c.require(R::show_grid_editor, R::TQU::Grid)) return false;
    c(R::show_grid_editor, c.grid(), 0);
    return true;
}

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

bool branch_grid_stats(const command_call& c)
{
    if (!c.require(R::grid_statistics_report)) return false;
    const std::string input = c.s("INPUT_FILE");
    const bool deviation = c.b("COMPUTE_DEVIATION");
    const bool directional = c.b("DIRECTIONAL_ANALYSES");
    c(R::grid_statistics_report, input, deviation, directional);
    return true;
}

bool branch_point_distance_stats(const command_call& c)
{
    if (!c.require(R::point_distance_stats_object::run)) return false;
    const int x_column = c.i("X_COLUMN");
    const int y_column = c.i("Y_COLUMN");
    const int z_column = c.i("Z_COLUMN");
    const bool include_z = c.b("INCLUDE_Z");
    c(R::point_distance_stats_object::run, x_column, y_column, z_column, include_z);
    return true;
}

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
    if (!c.require(R::geostat_2d)) return false;
    c(R::geostat_2d, read_geostat_2d_options(c));
    return true;
}

bool branch_geostat_3d(const command_call& c)
{
    if (!c.require(R::geostat_3d)) return false;
    c(R::geostat_3d, read_geostat_3d_options(c));
    return true;
}

} // namespace

void register_gridding_commands()
{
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
        const io_result<bool> done = initialize_grid(grid_name, horizontal, mode != 0, reference_z, reference_y,
                                                     reference_x, dip_amount, dip_direction, default_z);
        if (!done.ok()) show_io_error(done.error);
        return done.ok() && done.value;
    });
    register_routine(R::grid_statistics_report,
                     [](const std::string& input_file, bool compute_deviation, bool directional_analyses) {
                         const io_result<std::string> done =
                             grid_statistics_report(input_file, compute_deviation, directional_analyses);
                         if (!done.ok()) show_io_error(done.error);
                     });
    register_routine(R::run_grid_histogram, [] { run_grid_histogram(); });
    register_routine(R::run_grid_kgram, [](datasheet_grid& grid) {
        run_grid_kgram(cells_of_sheet(grid));
    });
    register_routine(R::grid_fabric_analysis,
                     [](const std::string& input_grid, datasheet_grid& grid) { grid_fabric_analysis(input_grid, grid); });
    register_routine(R::import_solid_model, [] { import_solid_model(); });
    register_routine(R::insert_grid_into_solid, [] { insert_grid_into_solid(); });
    register_routine(R::edit_solid_slice, [](datasheet_grid& grid) { edit_solid_slice(grid); });
    register_routine(R::extract_solid_slice_to_grid,
                     [](const std::string& model, const std::string& grid, int orientation) {
                         return extract_solid_slice_to_grid(model, grid, orientation);
                     });
    register_routine(R::point_distance_stats_object::run, [](int x, int y, int z, bool include_z) {
        run_point_distance_stats(x, y, z, include_z);
    });
    register_routine(R::run_geostat, [](datasheet_grid& grid) { run_geostat(&grid); });
    register_routine(R::geostat_2d, [](const geostat_2d_options& options) { geostat_2d(options); });
    register_routine(R::geostat_3d, [](const geostat_3d_options& options) { geostat_3d(options); });
    register_command_routines({
        {"EDIT_SOLID", grid_command(R::edit_solid_slice)},
        {"EXTRACT_GRID", branch_extract_grid},
        {"FABRIC_ANALYSIS", branch_fabric_analysis},
        {"GEOSTAT", grid_command(R::run_geostat)},
        {"GRID_EDIT", branch_grid_edit},
        {"GRID_HIST", plain_command(R::run_grid_histogram)},
        {"GRID_INIT", branch_grid_init},
        {"GRID_KGRAM", grid_command(R::run_grid_kgram)},
        {"GRID_STATS", branch_grid_stats},
        {"GRIDMAP", branch_grid_map},
        {"INSERT_GRID", plain_command(R::insert_grid_into_solid)},
        {"POINT_DISTANCE_STATS", branch_point_distance_stats},
        {"SOLID_IMPORT", plain_command(R::import_solid_model)},
        {"SOLID_PLAN", branch_solid_plan},
        {"GEOSTAT_2D", branch_geostat_2d},
        {"GEOSTAT_3D", branch_geostat_3d},
    });
}
