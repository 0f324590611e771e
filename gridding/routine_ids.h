#pragma once
// Grid and solid models and gridding.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <cstdint>
#include <string>

#include "commands/program_routines.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "gridding/solid_options.h"

struct gridmap_options;

// The variogram plots of both geostatistics commands (section VGRAM).
struct variogram_plot_options {
    bool plot_variograms = false, omnigram = false, plot_points = false;
    double symbol_size = 0;
    bool symbol_perimeter = false, plot_curve = false;
    TLineTypeRec curve_ltype{};
    int smoothing_factor = 0;
    double caption_size = 0, tick_size = 0, label_size = 0, title_size = 0;
    std::string h_axis_title;
    bool h_axis_auto_interval = false;
    double h_axis_tick_interval = 0, h_axis_label_interval = 0;
    std::string v_axis_title;
    bool v_axis_auto_interval = false;
    double v_axis_tick_interval = 0, v_axis_label_interval = 0;
    int max_columns = 0;
    double diagram_height = 0, horizontal_spacing = 0, vertical_spacing = 0;
};

// GEOSTAT_2D: the 2D variography and kriging settings.
struct geostat_2d_options {
    int32_t datasheet_source = 0;  // a two-way choice: 1 the datasheet, 0 the ASCII file
    int x_column = 0, y_column = 0, z_column = 0;
    std::string ascii_file;
    int ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_delimiter = 0;
    bool convert_to_log10 = false;
    std::string variopair_file_name, variolag_file_name, variomodel_file_name;
    double azimuth_increment = 0, azimuth_tolerance = 0, distance_increment = 0, distance_tolerance = 0;
    double max_distance = 0;
    int minimum_pairs_per_lag = 0;
    bool compute_variopairs = false, compute_variolags = false, compute_variomodel = false;
    bool smooth_variomodel = false;
    int smoothing_size = 0, smoothing_passes = 0;
    variogram_plot_options plots;
    bool plot_variosurface = false, full_variosurface = false, plot_spoke_labels = false;
    TFont3DRec spoke_font{};
    bool plot_pair_spheres = false;
    int pair_sphere_interval = 0;
    bool plot_lag_spheres = false, plot_lag_lines = false, plot_adjusted_variograms = false;
    bool plot_variogram_surface = false;
    std::string variogram_surface_grid;
    bool flat_variosurface = false, krig_grid_model = false;
    std::string kriged_grid_file_name;
    // GRIDMAP: the map of the kriged grid, and whether in 2D (a two-way
    // choice: 1 the 2D map, 0 the 3D surface).
    bool create_diagram = false;
    int32_t map_2d = 1;
    double minimum_exponent = 0, maximum_exponent = 0;
    bool sector_search = false;
    int search_wedges = 0, search_neighbors = 0;
    bool add_perimeter_points = false;
    int perimeter_points = 0;
    bool densify = false;
    int densify_passes = 0;
    bool densify_save_points = false;
    std::string densify_file_name;
    // GRIDDING's fault switches, for the gridded variogram model.
    idw_fault_options idw_faults;
};

// GEOSTAT_3D: the 3D variography settings.
struct geostat_3d_options {
    int32_t datasheet_source = 0;  // a two-way choice: 1 the datasheet, 0 the ASCII file
    int x_column = 0, y_column = 0, z_column = 0, g_column = 0;
    std::string ascii_file;
    int ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_g_column = 0;
    int ascii_delimiter = 0;
    bool convert_to_log10 = false;
    std::string variopair_file_name, variolag_file_name;
    double inclination_increment = 0, inclination_tolerance = 0;
    double azimuth_increment = 0, azimuth_tolerance = 0;
    double distance_increment = 0, distance_tolerance = 0, max_distance = 0;
    int minimum_pairs_per_lag = 0;
    bool compute_variopairs = false;
    int sampling_interval = 0;
    bool compute_variolags = false;
    variogram_plot_options plots;
    bool create_range_table = false;
    std::string range_table_name;
};

namespace routine {

// Each of these fails when its step failed (told through the context).
inline constexpr routine_id<bool(const solid_edit_options& options, datasheet_grid& grid, run_context& context)>
    edit_solid_slice{"edit_solid_slice"};
// True when the slice was picked and written.
inline constexpr routine_id<bool(const std::string& input_file, const std::string& output_file, int orientation)>
    extract_solid_slice_to_grid{"extract_solid_slice_to_grid"};
// False when a step failed (the reason shown).
inline constexpr routine_id<bool(const geostat_2d_options& options)> geostat_2d{"geostat_2d"};
inline constexpr routine_id<bool(const geostat_3d_options& options)> geostat_3d{"geostat_3d"};
// A grid that does not load or a plot that cannot be made fails it.
inline constexpr routine_id<io_error(const std::string& input_grid, datasheet_grid& grid)> grid_fabric_analysis{
    "grid_fabric_analysis"};
// A grid that does not load or a report that cannot be written fails it.
inline constexpr routine_id<io_error(const std::string& input_file, bool compute_deviation,
                                     bool directional_analyses)>
    grid_statistics_report{"grid_statistics_report"};
// Fails when the import failed (told through the context).
inline constexpr routine_id<io_error(const solid_import_options& options, run_context& context)> import_solid_model{
    "import_solid_model"};
// True when the grid was written (a failure has been shown).
inline constexpr routine_id<bool(const std::string& grid_name, bool horizontal, int mode, double default_z,
                                 double dip_direction, double dip_amount, double reference_x, double reference_y,
                                 double reference_z)>
    initialize_grid{"initialize_grid"};
inline constexpr routine_id<bool(const solid_insert_options& options, run_context& context)> insert_grid_into_solid{
    "insert_grid_into_solid"};
namespace point_distance_stats_object {
// False when the points could not be extracted or the report not written (shown).
inline constexpr routine_id<bool(int x_column, int y_column, int z_column, bool include_z)> run{
    "point_distance_stats_object.run"};
}
// GEOSTAT with its options read as it starts; false when it stopped early
// (the reason told).
inline constexpr routine_id<bool(datasheet_grid& grid)> run_geostat{"run_geostat"};
// GRID_HIST and GRID_KGRAM with their options read as they start; a grid
// that does not load or a plot that cannot be made fails them.
inline constexpr routine_id<io_error()> run_grid_histogram{"run_grid_histogram"};
inline constexpr routine_id<io_error(datasheet_grid& grid)> run_grid_kgram{"run_grid_kgram"};
// GRIDMAP with the options read as it starts (gridding/grid_map_options.h).
inline constexpr routine_id<bool(datasheet_grid& grid, const gridmap_options& options)> run_grid_map{"run_grid_map"};
inline constexpr routine_id<void(datasheet_grid& grid, int mode)> show_grid_editor{"show_grid_editor"};
inline constexpr routine_id<void(datasheet_grid& grid, bool two_d, const std::string& grid_file)> show_grid_map{
    "show_grid_map"};

} // namespace routine
