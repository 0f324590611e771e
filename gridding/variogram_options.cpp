// The option tables of GEOSTAT (its struct and reader are declared in
// gridding/variogram_geostat.h), GEOSTAT_2D and GEOSTAT_3D with the VGRAM
// plot options: read once when the command starts.
#include <vector>

#include "commands/declared_options.h"
#include "gridding/variogram_geostat.h"
#include "gridding/engine_options.h"
#include "gridding/variogram_options.h"

namespace {

using G = geostat_settings;
// Each row ties an option name to a member of geostat_settings. The key registration and
// read_geostat_settings both take this same array, so a new row reaches both. The compiler checks
// the member pointer but not the text: renaming a member breaks the build, while a misspelt name
// still compiles. The last row has three parts, with GRIDMAP before the key 2D, where the other
// rows give a key alone and rely on the section passed with the table. No row covers idw_faults,
// which the reader fills separately.
constexpr option_field<G> geostat_fields[] = {
    {"DATASHEET_SOURCE", &G::datasheet_source},
    {"X_COLUMN", &G::x_column},
    {"Y_COLUMN", &G::y_column},
    {"Z_COLUMN", &G::z_column},
    {"ASCII_FILE", &G::ascii_file},
    {"ASCII_X_COLUMN", &G::ascii_x_column},
    {"ASCII_Y_COLUMN", &G::ascii_y_column},
    {"ASCII_Z_COLUMN", &G::ascii_z_column},
    {"ASCII_DELIMITER", &G::ascii_delimiter},
    {"SHOW_SUGGESTIONS", &G::show_suggestions},
    {"DISTANCE_INCREMENT", &G::distance_increment},
    {"DISTANCE_TOLERANCE", &G::distance_tolerance},
    {"MAX_DISTANCE", &G::max_distance},
    {"SPOKE_INCREMENT", &G::spoke_increment},
    {"SPOKE_TOLERANCE", &G::spoke_tolerance},
    {"KRIGED_GRID", &G::kriged_grid},
    {"X_MIN_GRID", &G::x_min_grid},
    {"X_MAX_GRID", &G::x_max_grid},
    {"Y_MIN_GRID", &G::y_min_grid},
    {"Y_MAX_GRID", &G::y_max_grid},
    {"X_GRID_SPACING", &G::x_grid_spacing},
    {"SEARCH_WEDGES", &G::search_wedges},
    {"SEARCH_NEIGHBORS", &G::search_neighbors},
    {"MIN_EXPONENT", &G::min_exponent},
    {"MAX_EXPONENT", &G::max_exponent},
    {"VARIOGRAM_GRID", &G::variogram_grid},
    {"SMOOTH_VARIOGRAM", &G::smooth_variogram},
    {"SMOOTHING_SIZE", &G::smoothing_size},
    {"SMOOTHING_PASSES", &G::smoothing_passes},
    {"GRIDMAP", "2D", &G::two_d_map},
};
// Passed with geostat_fields both when its keys are declared and when they are read. One constant
// for both uses keeps the two sections from drifting apart.
constexpr const char* geostat_section = "GEOSTAT";

// Some rows count only under another one. The tick and label intervals of an axis hold only while
// its auto interval is off, since draw_variogram_panels otherwise replaces them with a tenth and a
// fifth of the axis range. CURVE_LTYPE and SMOOTHING_FACTOR matter only with PLOT_CURVE on, and
// with OMNIGRAM on neither curve nor PLOT_POINTS is looked at.
constexpr option_field<variogram_plot_options> vgram_fields[] = {
    {"PLOT_VARIOGRAMS", &variogram_plot_options::plot_variograms},
    {"OMNIGRAM", &variogram_plot_options::omnigram},
    {"PLOT_POINTS", &variogram_plot_options::plot_points},
    {"SYMBOL_SIZE", &variogram_plot_options::symbol_size},
    {"SYMBOL_PERIMETER", &variogram_plot_options::symbol_perimeter},
    {"PLOT_CURVE", &variogram_plot_options::plot_curve},
    {"CURVE_LTYPE", &variogram_plot_options::curve_ltype},
    {"SMOOTHING_FACTOR", &variogram_plot_options::smoothing_factor},
    {"CAPTION_SIZE", &variogram_plot_options::caption_size},
    {"TICK_SIZE", &variogram_plot_options::tick_size},
    {"LABEL_SIZE", &variogram_plot_options::label_size},
    {"TITLE_SIZE", &variogram_plot_options::title_size},
    {"H_AXIS_TITLE", &variogram_plot_options::h_axis_title},
    {"H_AXIS_AUTO_INTERVAL", &variogram_plot_options::h_axis_auto_interval},
    {"H_AXIS_TICK_INTERVAL", &variogram_plot_options::h_axis_tick_interval},
    {"H_AXIS_LABEL_INTERVAL", &variogram_plot_options::h_axis_label_interval},
    {"V_AXIS_TITLE", &variogram_plot_options::v_axis_title},
    {"V_AXIS_AUTO_INTERVAL", &variogram_plot_options::v_axis_auto_interval},
    {"V_AXIS_TICK_INTERVAL", &variogram_plot_options::v_axis_tick_interval},
    {"V_AXIS_LABEL_INTERVAL", &variogram_plot_options::v_axis_label_interval},
    {"MAX_COLUMNS", &variogram_plot_options::max_columns},
    {"DIAGRAM_HEIGHT", &variogram_plot_options::diagram_height},
    {"HORIZONTAL_SPACING", &variogram_plot_options::horizontal_spacing},
    {"VERTICAL_SPACING", &variogram_plot_options::vertical_spacing},
};

// The file names link the steps of the command: the variolag file feeds the plots, the model and
// the scene, and the variomodel file is written by build_variogram_model and read again for the
// surface and the kriged grid. MAX_DISTANCE holds only until the model is built, because that step
// overwrites the member with the largest lag centre. SEARCH_WEDGES and SEARCH_NEIGHBORS are
// range-checked only with SECTOR_SEARCH on.
constexpr option_field<geostat_2d_options> geostat_2d_fields[] = {
    {"DATASHEET_SOURCE", &geostat_2d_options::datasheet_source},
    {"X_COLUMN", &geostat_2d_options::x_column},
    {"Y_COLUMN", &geostat_2d_options::y_column},
    {"Z_COLUMN", &geostat_2d_options::z_column},
    {"ASCII_FILE", &geostat_2d_options::ascii_file},
    {"ASCII_X_COLUMN", &geostat_2d_options::ascii_x_column},
    {"ASCII_Y_COLUMN", &geostat_2d_options::ascii_y_column},
    {"ASCII_Z_COLUMN", &geostat_2d_options::ascii_z_column},
    {"ASCII_DELIMITER", &geostat_2d_options::ascii_delimiter},
    {"CONVERT_TO_LOG10", &geostat_2d_options::convert_to_log10},
    {"VARIOPAIR_FILE_NAME", &geostat_2d_options::variopair_file_name},
    {"VARIOLAG_FILE_NAME", &geostat_2d_options::variolag_file_name},
    {"VARIOMODEL_FILE_NAME", &geostat_2d_options::variomodel_file_name},
    {"AZIMUTH_INCREMENT", &geostat_2d_options::azimuth_increment},
    {"AZIMUTH_TOLERANCE", &geostat_2d_options::azimuth_tolerance},
    {"DISTANCE_INCREMENT", &geostat_2d_options::distance_increment},
    {"DISTANCE_TOLERANCE", &geostat_2d_options::distance_tolerance},
    {"MAX_DISTANCE", &geostat_2d_options::max_distance},
    {"MINIMUM_PAIRS_PER_LAG", &geostat_2d_options::minimum_pairs_per_lag},
    {"COMPUTE_VARIOPAIRS", &geostat_2d_options::compute_variopairs},
    {"COMPUTE_VARIOLAGS", &geostat_2d_options::compute_variolags},
    {"COMPUTE_VARIOMODEL", &geostat_2d_options::compute_variomodel},
    {"SMOOTH_VARIOMODEL", &geostat_2d_options::smooth_variomodel},
    {"SMOOTHING_SIZE", &geostat_2d_options::smoothing_size},
    {"SMOOTHING_PASSES", &geostat_2d_options::smoothing_passes},
    {"PLOT_VARIOSURFACE", &geostat_2d_options::plot_variosurface},
    {"FULL_VARIOSURFACE", &geostat_2d_options::full_variosurface},
    {"PLOT_SPOKE_LABELS", &geostat_2d_options::plot_spoke_labels},
    {"SPOKE_FONT", &geostat_2d_options::spoke_font},
    {"PLOT_PAIR_SPHERES", &geostat_2d_options::plot_pair_spheres},
    {"PAIR_SPHERE_INTERVAL", &geostat_2d_options::pair_sphere_interval},
    {"PLOT_LAG_SPHERES", &geostat_2d_options::plot_lag_spheres},
    {"PLOT_LAG_LINES", &geostat_2d_options::plot_lag_lines},
    {"PLOT_ADJUSTED_VARIOGRAMS", &geostat_2d_options::plot_adjusted_variograms},
    {"PLOT_VARIOGRAM_SURFACE", &geostat_2d_options::plot_variogram_surface},
    {"VARIOGRAM_SURFACE_GRID", &geostat_2d_options::variogram_surface_grid},
    {"FLAT_VARIOSURFACE", &geostat_2d_options::flat_variosurface},
    {"KRIG_GRID_MODEL", &geostat_2d_options::krig_grid_model},
    {"KRIGED_GRID_FILE_NAME", &geostat_2d_options::kriged_grid_file_name},
    {"GRIDMAP", "CREATE_DIAGRAM", &geostat_2d_options::create_diagram},
    {"GRIDMAP", "2D", &geostat_2d_options::map_2d},
    {"MINIMUM_EXPONENT", &geostat_2d_options::minimum_exponent},
    {"MAXIMUM_EXPONENT", &geostat_2d_options::maximum_exponent},
    {"SECTOR_SEARCH", &geostat_2d_options::sector_search},
    {"SEARCH_WEDGES", &geostat_2d_options::search_wedges},
    {"SEARCH_NEIGHBORS", &geostat_2d_options::search_neighbors},
    {"ADD_PERIMETER_POINTS", &geostat_2d_options::add_perimeter_points},
    {"PERIMETER_POINTS", &geostat_2d_options::perimeter_points},
    {"DENSIFY", &geostat_2d_options::densify},
    {"DENSIFY_PASSES", &geostat_2d_options::densify_passes},
    {"DENSIFY_SAVE_POINTS", &geostat_2d_options::densify_save_points},
    {"DENSIFY_FILE_NAME", &geostat_2d_options::densify_file_name},
};

// Beside the 2D table this one adds a G column, inclination classes, a sampling interval and a
// range table, and it has no rows for a variogram model, a surface or kriging. Names shared with
// geostat_2d_fields, such as X_COLUMN, are told apart by the section alone.
constexpr option_field<geostat_3d_options> geostat_3d_fields[] = {
    {"DATASHEET_SOURCE", &geostat_3d_options::datasheet_source},
    {"X_COLUMN", &geostat_3d_options::x_column},
    {"Y_COLUMN", &geostat_3d_options::y_column},
    {"Z_COLUMN", &geostat_3d_options::z_column},
    {"G_COLUMN", &geostat_3d_options::g_column},
    {"ASCII_FILE", &geostat_3d_options::ascii_file},
    {"ASCII_X_COLUMN", &geostat_3d_options::ascii_x_column},
    {"ASCII_Y_COLUMN", &geostat_3d_options::ascii_y_column},
    {"ASCII_Z_COLUMN", &geostat_3d_options::ascii_z_column},
    {"ASCII_G_COLUMN", &geostat_3d_options::ascii_g_column},
    {"ASCII_DELIMITER", &geostat_3d_options::ascii_delimiter},
    {"CONVERT_TO_LOG10", &geostat_3d_options::convert_to_log10},
    {"VARIOPAIR_FILE_NAME", &geostat_3d_options::variopair_file_name},
    {"VARIOLAG_FILE_NAME", &geostat_3d_options::variolag_file_name},
    {"INCLINATION_INCREMENT", &geostat_3d_options::inclination_increment},
    {"INCLINATION_TOLERANCE", &geostat_3d_options::inclination_tolerance},
    {"AZIMUTH_INCREMENT", &geostat_3d_options::azimuth_increment},
    {"AZIMUTH_TOLERANCE", &geostat_3d_options::azimuth_tolerance},
    {"DISTANCE_INCREMENT", &geostat_3d_options::distance_increment},
    {"DISTANCE_TOLERANCE", &geostat_3d_options::distance_tolerance},
    {"MAX_DISTANCE", &geostat_3d_options::max_distance},
    {"MINIMUM_PAIRS_PER_LAG", &geostat_3d_options::minimum_pairs_per_lag},
    {"COMPUTE_VARIOPAIRS", &geostat_3d_options::compute_variopairs},
    {"SAMPLING_INTERVAL", &geostat_3d_options::sampling_interval},
    {"COMPUTE_VARIOLAGS", &geostat_3d_options::compute_variolags},
    {"CREATE_RANGE_TABLE", &geostat_3d_options::create_range_table},
    {"RANGE_TABLE_NAME", &geostat_3d_options::range_table_name},
};

// Belongs to no single command: the 2D and the 3D reader both use it, so a value set here changes
// the plots of both.
constexpr const char* vgram_section = "VGRAM";
constexpr const char* geostat_2d_section = "GEOSTAT_2D";
constexpr const char* geostat_3d_section = "GEOSTAT_3D";

// Built during static initialization. The lambda needs no captures because the tables and section
// names have static storage, and as constexpr data they are ready before any dynamic
// initialization, whatever order the program's source files are set up in.
const option_table_registration geostat_table("geostat", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, geostat_fields, geostat_section);
    // VGRAM is declared once although two readers use it. Each call must pair a table with its own
    // section: X_COLUMN occurs in three of the tables, so a wrong pairing would still compile but
    // declare the name under another command.
    append_declared_keys(keys, vgram_fields, vgram_section);
    append_declared_keys(keys, geostat_2d_fields, geostat_2d_section);
    append_declared_keys(keys, geostat_3d_fields, geostat_3d_section);
    return keys;
});

} // namespace

geostat_settings read_geostat_settings()
{
    geostat_settings s = read_table(geostat_fields, geostat_section);
    // Must follow the table read, which builds the whole record; this line then replaces the one
    // member that geostat_fields has no row for.
    s.idw_faults = read_idw_fault_options();
    return s;
}

// Joins three sources in one record: the command's own section, the shared plot options and the
// fault options. build_variogram_model later changes max_distance in the record it is given, so
// callers must pass the same record on to the later steps; a fresh read would lose that distance.
geostat_2d_options read_geostat_2d_options()
{
    geostat_2d_options o = read_table(geostat_2d_fields, geostat_2d_section);
    // No row of geostat_2d_fields names plots, so without this line the panels would not see the
    // VGRAM values.
    o.plots = read_table(vgram_fields, vgram_section);
    // build_variogram_model hands these to the inverse distance interpolation of the rose grid.
    o.idw_faults = read_idw_fault_options();
    return o;
}

// Needs two sources only. Unlike the other two readers it fetches no fault options.
geostat_3d_options read_geostat_3d_options()
{
    geostat_3d_options o = read_table(geostat_3d_fields, geostat_3d_section);
    o.plots = read_table(vgram_fields, vgram_section);
    return o;
}
