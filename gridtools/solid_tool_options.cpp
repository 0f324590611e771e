/*
 * Tables tie section-and-key pairs to struct members, and the readers at the end turn those tables
 * into filled option structs. Each table serves twice: a registration object lists its keys as
 * declared, and a reader passes the same rows to read_table or read_options, so a new row is both
 * declared and read without further edits. A new table needs both steps by hand. Rows either name
 * their own section or leave it out, in which case the section is passed in at declaration and at
 * reading. Nested structs are filled after the outer struct has been built from its own table.
 */
#include "gridtools/solid_tool_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "gridding/grid_map_options.h"
#include "gridding/gridding_options.h"
#include "gridtools/fracture_discs.h"
#include "gridtools/pit_extraction.h"
#include "gridtools/reserves.h"
#include "gridtools/point_volumes.h"
#include "gridtools/solid_export.h"
#include "gridtools/solid_operations.h"
#include "gridtools/trimap.h"
#include "gridtools/solid_morph.h"
#include "gridtools/solid_volumes.h"

namespace {

// Each row gives section, key and the member that receives the value. The member pointer fixes the
// value's type, so changing a member's type in solid_kgram_options also changes how its key is
// read, with no edit here.
constexpr option_field<solid_kgram_options> kgram_fields[] = {
    {"SOLID_KGRAM", "SYMBOL", &solid_kgram_options::symbol},
    {"SOLID_KGRAM", "SYMBOL_SIZE", &solid_kgram_options::symbol_size},
    {"SOLID_KGRAM", "SOLID_NAME", &solid_kgram_options::solid_name},
    {"SOLID_KGRAM", "X_COLUMN", &solid_kgram_options::x_column},
    {"SOLID_KGRAM", "Y_COLUMN", &solid_kgram_options::y_column},
    {"SOLID_KGRAM", "Z_COLUMN", &solid_kgram_options::z_column},
    {"SOLID_KGRAM", "G_COLUMN", &solid_kgram_options::g_column},
};

// The section string is SOLID_RESIDUALS although the command is called SOLID_RESID, so a search
// for the command name does not find these keys.
constexpr option_field<solid_residual_options> residual_fields[] = {
    {"SOLID_RESIDUALS", "SOLID_NAME", &solid_residual_options::solid_name},
    {"SOLID_RESIDUALS", "X_COLUMN", &solid_residual_options::x_column},
    {"SOLID_RESIDUALS", "Y_COLUMN", &solid_residual_options::y_column},
    {"SOLID_RESIDUALS", "Z_COLUMN", &solid_residual_options::z_column},
    {"SOLID_RESIDUALS", "G_OBSERVED_COLUMN", &solid_residual_options::g_observed_column},
    {"SOLID_RESIDUALS", "G_PREDICTED_COLUMN", &solid_residual_options::g_predicted_column},
    {"SOLID_RESIDUALS", "RESIDUALS_COLUMN", &solid_residual_options::residuals_column},
};

constexpr option_field<solid_histogram_options> histogram_fields[] = {
    {"SOLID_HISTOGRAM", "INPUT_FILE", &solid_histogram_options::input_file},
};

// The section for these three keys is MODSTATS, unlike the SOLID_ sections of the other statistics
// tables. read_solid_statistics_options relies on the names in the rows and passes no section of
// its own.
constexpr option_field<solid_statistics_options> model_statistics_fields[] = {
    {"MODSTATS", "INPUT_FILE", &solid_statistics_options::input_file},
    {"MODSTATS", "OUTPUT_PERCENT", &solid_statistics_options::output_percent},
    {"MODSTATS", "CONVERSION_FACTOR", &solid_statistics_options::conversion_factor},
};

// The object exists for its constructor, which receives a label and a function giving the keys;
// nothing else in this file refers to it by name. The lambda captures nothing and uses only
// constexpr tables, which are constant-initialised, so the tables are ready even if the lambda
// runs during static initialisation.
const option_table_registration solid_statistics_tables("solid statistics", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, model_statistics_fields);
    append_declared_keys(keys, kgram_fields);
    append_declared_keys(keys, residual_fields);
    append_declared_keys(keys, histogram_fields);
    return keys;
});

// Read from LITH_VOLUME or STRATVOL; the lithology adds the unit choice.
constexpr option_field<unit_volume_options> unit_volume_fields[] = {
    {"INPUT_FILE", &unit_volume_options::input_file},
    {"SHOW_NODES", &unit_volume_options::show_nodes},
    {"SHOW_VOLUME", &unit_volume_options::show_volume},
    {"SHOW_MASS", &unit_volume_options::show_mass},
    {"SHOW_PERCENT", &unit_volume_options::show_percent},
    {"ELEVATION_SUFFIX", &unit_volume_options::elevation_suffix},
    {"NODE_SUFFIX", &unit_volume_options::node_suffix},
    {"VOLUME_SUFFIX", &unit_volume_options::volume_suffix},
    {"MASS_SUFFIX", &unit_volume_options::mass_suffix},
    {"PERCENT_SUFFIX", &unit_volume_options::percent_suffix},
    {"ALL_LAYERS", &unit_volume_options::all_layers},
    {"TOP_ELEVATION", &unit_volume_options::top_elevation},
    {"BASE_ELEVATION", &unit_volume_options::base_elevation},
    {"INTERVAL", &unit_volume_options::interval},
    {"DECIMALS", &unit_volume_options::decimals},
};
// Kept apart from the shared table because these two keys are declared for LITH_VOLUME alone. They
// fill the same unit_volume_options struct, so for STRATVOL both members simply keep the value
// they had after the shared table was read.
constexpr option_field<unit_volume_options> lith_unit_fields[] = {
    {"LITH_VOLUME", "SHOW_ALL_UNITS", &unit_volume_options::show_all_units},
    {"LITH_VOLUME", "SORT_BY_NAME", &unit_volume_options::sort_by_name},
};
// Used both to declare the keys and, in read_unit_volume_options, to decide whether the
// lithology-only keys are read. Keeping one constant for both uses stops the two from drifting
// apart.
constexpr const char* lith_volume_section = "LITH_VOLUME";
// The section is STRATVOL, not the command name STRAT_VOLUME. A caller of read_unit_volume_options
// that passed the command name would ask for a section that is not declared here.
constexpr const char* strat_volume_section = "STRATVOL";

// The shared table is appended twice, once for each section, so a row such as DECIMALS is declared
// as both LITH_VOLUME/DECIMALS and STRATVOL/DECIMALS. The lithology rows carry their section
// themselves and are appended once.
const option_table_registration unit_volume_tables("unit volumes", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, unit_volume_fields, lith_volume_section);
    append_declared_keys(keys, lith_unit_fields);
    append_declared_keys(keys, unit_volume_fields, strat_volume_section);
    return keys;
});

// MORPH_SOLIDS and SOLID_MORPH are two different sections with two different structs. The names
// differ only in word order, so check which one is meant before adding a key.
constexpr option_field<morph_solids_options> morph_solids_fields[] = {
    {"MORPH_SOLIDS", "FILE_COLUMN", &morph_solids_options::file_column},
    {"MORPH_SOLIDS", "GROUP_NAME", &morph_solids_options::group_name},
    {"MORPH_SOLIDS", "INCREMENTS", &morph_solids_options::increments},
};

constexpr option_field<solid_morph_options> solid_morph_fields[] = {
    {"SOLID_MORPH", "INITIAL_MODEL", &solid_morph_options::initial_model},
    {"SOLID_MORPH", "FINAL_MODEL", &solid_morph_options::final_model},
    {"SOLID_MORPH", "TOTAL_FRAMES", &solid_morph_options::total_frames},
    {"SOLID_MORPH", "SAVE_MODELS", &solid_morph_options::save_models},
    {"SOLID_MORPH", "DELAY", &solid_morph_options::delay},
    {"SOLID_MORPH", "OUTPUT_FOLDER", &solid_morph_options::output_folder},
    {"SOLID_MORPH", "ROOT_NAME", &solid_morph_options::root_name},
};

const option_table_registration solid_morph_tables("solid morphs", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, morph_solids_fields);
    append_declared_keys(keys, solid_morph_fields);
    return keys;
});

// The table covers the DISCMOD section only. The lattice member of disc_model_options has no row
// here; read_disc_model_options fills it from a separate reader.
constexpr option_field<disc_model_options> disc_model_fields[] = {
    {"DISCMOD", "X_COLUMN", &disc_model_options::x_column},
    {"DISCMOD", "Y_COLUMN", &disc_model_options::y_column},
    {"DISCMOD", "Z_COLUMN", &disc_model_options::z_column},
    {"DISCMOD", "DIRECTION_COLUMN", &disc_model_options::direction_column},
    {"DISCMOD", "DIP_COLUMN", &disc_model_options::dip_column},
    {"DISCMOD", "RADIUS_COLUMN", &disc_model_options::radius_column},
    {"DISCMOD", "SOLID_NAME", &disc_model_options::solid_name},
    {"DISCMOD", "NEGATE_NODES", &disc_model_options::negate_nodes},
    {"DISCMOD", "CREATE_DIAGRAM", &disc_model_options::create_diagram},
    {"DISCMOD", "DIAGRAM_TITLE", &disc_model_options::diagram_title},
    {"DISCMOD", "ISOSURFACE", &disc_model_options::isosurface},
    {"DISCMOD", "VOXEL_STYLE", &disc_model_options::voxel_style},
    {"DISCMOD", "INCLUDE_LEGEND", &disc_model_options::include_legend},
    {"DISCMOD", "LEGEND_TITLE", &disc_model_options::legend_title},
};

const option_table_registration disc_model_table("fracture disc model", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, disc_model_fields);
    return keys;
});

using export_row = option_field<solid_export_options>;
// The rows leave out the section, so it has to be given wherever the table is used: in the
// registration below and in read_solid_export_options. Some keys and members differ in name, for
// example NOESYS_FILTER fills noesys_filter_on and NOESYS_LOWER_THRESHOLD fills noesys_lower.
constexpr export_row solid_export_fields[] = {
    {"SOLID_NAME", &solid_export_options::solid_name},
    {"OUTPUT_NAME", &solid_export_options::output_name},
    {"OUTPUT_FORMAT", &solid_export_options::output_format},
    {"ASCII_HEADER", &solid_export_options::ascii_header},
    {"ASCII_G_DECIMALS", &solid_export_options::ascii_g_decimals},
    {"ASCII_XYZ_DECIMALS", &solid_export_options::ascii_xyz_decimals},
    {"ASCII_DELIMITER", &solid_export_options::ascii_delimiter},
    {"NOESYS_PATH", &solid_export_options::noesys_path},
    {"EXECUTE_NOESYS", &solid_export_options::execute_noesys},
    {"NOESYS_FILTER", &solid_export_options::noesys_filter_on},
    {"NOESYS_LOWER_THRESHOLD", &solid_export_options::noesys_lower},
    {"NOESYS_LOWER_REPLACEMENT", &solid_export_options::noesys_lower_replacement},
    {"NOESYS_UPPER_THRESHOLD", &solid_export_options::noesys_upper},
    {"NOESYS_UPPER_REPLACEMENT", &solid_export_options::noesys_upper_replacement},
    {"SLICER_VARIABLE_NAME", &solid_export_options::slicer_variable_name},
    {"SLICER_PATH", &solid_export_options::slicer_path},
    {"EXECUTE_SLICER", &solid_export_options::execute_slicer},
    {"SLICER_FILTER", &solid_export_options::slicer_filter_on},
    {"SLICER_LOWER_THRESHOLD", &solid_export_options::slicer_lower},
    {"SLICER_LOWER_REPLACEMENT", &solid_export_options::slicer_lower_replacement},
    {"SLICER_UPPER_THRESHOLD", &solid_export_options::slicer_upper},
    {"SLICER_UPPER_REPLACEMENT", &solid_export_options::slicer_upper_replacement},
    {"VOXEL_PATH", &solid_export_options::voxel_path},
    {"EXECUTE_VOXEL", &solid_export_options::execute_voxel},
};
// Passed both when the keys are declared and when they are read. The two uses must agree, or the
// reader would look up keys under a section that was never declared for them.
constexpr const char* solid_export_section = "SOLID_EXPORT";

const option_table_registration solid_export_table("solid export", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, solid_export_fields, solid_export_section);
    return keys;
});

constexpr option_field<ez_volume_options> ez_volume_fields[] = {
    {"EZVOLUME", "X_COLUMN", &ez_volume_options::x_column},
    {"EZVOLUME", "Y_COLUMN", &ez_volume_options::y_column},
    {"EZVOLUME", "THICKNESS_COLUMN", &ez_volume_options::thickness_column},
    {"EZVOLUME", "DENSITY_FACTOR", &ez_volume_options::density_factor},
    {"EZVOLUME", "FILTER", &ez_volume_options::filter},
    {"EZVOLUME", "FILTER_Z_MIN", &ez_volume_options::filter_z_min},
    {"EZVOLUME", "FILTER_Z_MAX", &ez_volume_options::filter_z_max},
    {"EZVOLUME", "PRIMARY_TITLE", &ez_volume_options::primary_title},
    {"EZVOLUME", "SECONDARY_TITLE", &ez_volume_options::secondary_title},
};

// The last two rows come from GRIDMAP, not ANOMALY_MAP. Other tables in this file read the same
// GRIDMAP keys, among them extract_solid_fields and solid_reserves_fields, so a stored value there
// is shared between commands and renaming a key means changing every such row.
constexpr option_field<anomaly_map_options> anomaly_map_fields[] = {
    {"ANOMALY_MAP", "GRID_COLUMN", &anomaly_map_options::grid_column},
    {"ANOMALY_MAP", "WEIGHT_COLUMN", &anomaly_map_options::weight_column},
    {"ANOMALY_MAP", "GRID_NAME", &anomaly_map_options::grid_name},
    {"ANOMALY_MAP", "FILTER", &anomaly_map_options::filter},
    {"ANOMALY_MAP", "MIN_VALUE", &anomaly_map_options::min_value},
    {"ANOMALY_MAP", "MIN_AREA", &anomaly_map_options::min_area},
    {"GRIDMAP", "CREATE_DIAGRAM", &anomaly_map_options::create_diagram},
    {"GRIDMAP", "2D", &anomaly_map_options::two_d},
};

constexpr option_field<trend_report_options> trend_report_fields[] = {
    {"TRENDREP", "X_COLUMN", &trend_report_options::x_column},
    {"TRENDREP", "Y_COLUMN", &trend_report_options::y_column},
    {"TRENDREP", "Z_COLUMN", &trend_report_options::z_column},
};

// Three unrelated option structs are declared under one label. The grouping affects the
// declaration only; each struct still has its own one-line reader further down.
const option_table_registration point_volume_tables("point volumes", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, ez_volume_fields);
    append_declared_keys(keys, anomaly_map_fields);
    append_declared_keys(keys, trend_report_fields);
    return keys;
});

// One struct draws on three sections: the grids and models come from EXTRACT, the block diagram
// switches from GENERIC_BLOCK_DIAGRAM and the map switches from GRIDMAP. The nested settings and
// report members are not in this table; they have the two tables that follow.
constexpr option_field<extract_solid_options> extract_solid_fields[] = {
    {"EXTRACT", "INPUT_GRID", &extract_solid_options::input_grid},
    {"EXTRACT", "INPUT_MODEL", &extract_solid_options::input_model},
    {"EXTRACT", "OUTPUT_GRID", &extract_solid_options::output_grid},
    {"EXTRACT", "OUTPUT_MODEL", &extract_solid_options::output_model},
    {"GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", &extract_solid_options::include_block_diagram},
    {"GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", &extract_solid_options::isosurface},
    {"GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", &extract_solid_options::voxel_style},
    {"GRIDMAP", "SKIRT", &extract_solid_options::skirt},
    {"GRIDMAP", "CREATE_DIAGRAM", &extract_solid_options::create_diagram},
    {"GRIDMAP", "2D", &extract_solid_options::two_d},
};
// The member pointers are relative to pit_settings, not to extract_solid_options, so the table can
// only be applied to the nested settings member. That is why read_extract_solid_options needs a
// separate read_options call for it.
constexpr option_field<pit_settings> pit_settings_fields[] = {
    {"EXTRACT", "THRESHOLD_MIN", &pit_settings::threshold_min},
    {"EXTRACT", "THRESHOLD_MAX", &pit_settings::threshold_max},
    {"EXTRACT", "MAX_DEPTH_FILTER", &pit_settings::max_depth_filter},
    {"EXTRACT", "MAX_DEPTH", &pit_settings::max_depth},
    {"EXTRACT", "MAX_SLOPE", &pit_settings::max_slope},
    {"EXTRACT", "ADD_BENCHES", &pit_settings::add_benches},
    {"EXTRACT", "BENCH_HEIGHT", &pit_settings::bench_height},
    {"EXTRACT", "ADD_BUFFER", &pit_settings::add_buffer},
    {"EXTRACT", "OPTIMIZE", &pit_settings::optimize},
    {"EXTRACT", "MAX_STRIPPING_RATIO", &pit_settings::max_stripping_ratio},
    {"EXTRACT", "DEPTH_INCREMENT", &pit_settings::depth_increment},
};
// LENGTH_UNITS and MASS_UNITS here belong to EXTRACT. The reserves commands have keys of the same
// names in their own sections, filled into a different struct, so the values are independent.
constexpr option_field<pit_report_settings> pit_report_fields[] = {
    {"EXTRACT", "DENSITY", &pit_report_settings::density},
    {"EXTRACT", "CUTOFF_UNITS", &pit_report_settings::cutoff_units},
    {"EXTRACT", "TARGET_NAME", &pit_report_settings::target_name},
    {"EXTRACT", "PIT_NAME", &pit_report_settings::pit_name},
    {"EXTRACT", "LENGTH_UNITS", &pit_report_settings::length_units},
    {"EXTRACT", "MASS_UNITS", &pit_report_settings::mass_units},
};

// The three tables share the EXTRACT section, so a key added to one must not already be used by
// another; otherwise a single stored value would fill two members.
const option_table_registration pit_extraction_tables("pit extraction", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, extract_solid_fields);
    append_declared_keys(keys, pit_settings_fields);
    append_declared_keys(keys, pit_report_fields);
    return keys;
});

// Read from RES2D or RESERVES.
constexpr option_field<report_units> report_unit_fields[] = {
    {"DECIMALS", &report_units::decimals},
    {"LENGTH_UNITS", &report_units::length_units},
    {"MASS_UNITS", &report_units::mass_units},
    {"DENSITY_CONVERSION", &report_units::density_conversion},
    {"DENSITY_FACTOR", &report_units::density_factor},
};

// Most rows belong to RES2D, but the polygon table, node density, map, symbol and label switches
// come from sections of their own. The attribute filters, units, gridding and map source are
// absent here and are added by read_grid_reserves_options.
constexpr option_field<grid_reserves_options> grid_reserves_fields[] = {
    {"RES2D", "X_COLUMN", &grid_reserves_options::x_column},
    {"RES2D", "Y_COLUMN", &grid_reserves_options::y_column},
    {"RES2D", "THICKNESS_COLUMN", &grid_reserves_options::thickness_column},
    {"RES2D", "THICKNESS_FILTER", &grid_reserves_options::thickness_filter},
    {"RES2D", "THICKNESS_CUTOFF", &grid_reserves_options::thickness_cutoff},
    {"RES2D", "STRIPPING_FILTER", &grid_reserves_options::stripping_filter},
    {"RES2D", "OVERBURDEN_COLUMN", &grid_reserves_options::overburden_column},
    {"RES2D", "STRIPPING_CUTOFF", &grid_reserves_options::stripping_cutoff},
    {"RES2D", "POLYCLIP", &grid_reserves_options::polyclip},
    {"TABLES", "POLYGON_TABLE", &grid_reserves_options::polygon_file},
    {"RES2D", "DISTANCE_FILTER", &grid_reserves_options::distance_filter},
    {"RES2D", "DISTANCE_CUTOFF", &grid_reserves_options::distance_cutoff},
    {"RES2D", "GRID_NAME", &grid_reserves_options::grid_name},
    {"GRIDSIZE", "NODE_DENSITY", &grid_reserves_options::node_density},
    {"RES2D", "CREATE_REPORT", &grid_reserves_options::create_report},
    {"RES2D", "VERBOSE_REPORT", &grid_reserves_options::verbose_report},
    {"RES2D", "DISTANCE_REPORT", &grid_reserves_options::distance_report},
    {"RES2D", "PROVEN_DISTANCE", &grid_reserves_options::proven_distance},
    {"RES2D", "PROBABLE_DISTANCE", &grid_reserves_options::probable_distance},
    {"RES2D", "INFERRED_DISTANCE", &grid_reserves_options::inferred_distance},
    {"GRIDMAP", "2D", &grid_reserves_options::two_d_map},
    {"SYMAP", "PLOT_SYMBOLS", &grid_reserves_options::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &grid_reserves_options::plot_labels},
};
// The section for the tables whose rows carry none, namely the attribute filters and the units.
// The rows of grid_reserves_fields spell out RES2D themselves, so a changed section name has to be
// edited in both places.
constexpr const char* grid_reserves_section = "RES2D";
// One attribute filter's keys, '*' its letter.
constexpr option_field<reserve_attribute_filter> attribute_filter_endings[] = {
    {"FILTER_*", &reserve_attribute_filter::filter},
    {"*_COLUMN", &reserve_attribute_filter::column},
    {"FILTER_*_MIN", &reserve_attribute_filter::min},
    {"FILTER_*_MAX", &reserve_attribute_filter::max},
};
// Builds the four rows of one filter from its zero-based index. With n = 2, 'A' + 2 gives the stem
// "C", and the keys become FILTER_C, C_COLUMN, FILTER_C_MIN and FILTER_C_MAX. The letters must
// stay clear of existing RES2D keys: n = 23 would give X and collide with X_COLUMN.
generated_option_fields<reserve_attribute_filter> attribute_filter_fields(int n)
{
    generated_option_fields<reserve_attribute_filter> fields;
    // The sum 'A' + n is an int, hence the cast back to char; the string constructor then makes
    // one copy of that character.
    fields.add_stemmed(std::string(1, char('A' + n)), attribute_filter_endings);
    return fields;
}

// TABLES/POLYGON_TABLE and GRIDMAP/2D also appear in grid_reserves_fields, so both reserves
// commands take these values from the same stored settings. The units are missing here because
// they are read into the nested units member from the shared unit table.
constexpr option_field<solid_reserves_options> solid_reserves_fields[] = {
    {"RESERVES", "SURFACE_GRID", &solid_reserves_options::surface_grid},
    {"RESERVES", "BOOLEAN_MODEL", &solid_reserves_options::boolean_model},
    {"RESERVES", "GRID_NAME", &solid_reserves_options::grid_name},
    {"RESERVES", "MIN_GRADE", &solid_reserves_options::min_grade},
    {"RESERVES", "MAX_GRADE", &solid_reserves_options::max_grade},
    {"RESERVES", "INTERBURDEN_FILTER", &solid_reserves_options::interburden_filter},
    {"RESERVES", "MAX_INTERBED_THICKNESS", &solid_reserves_options::max_interbed_thickness},
    {"RESERVES", "ZONE_THICKNESS_FILTER", &solid_reserves_options::zone_thickness_filter},
    {"RESERVES", "WASTE_CUTOFF", &solid_reserves_options::waste_cutoff},
    {"RESERVES", "TOTAL_ORE_FILTER", &solid_reserves_options::total_ore_filter},
    {"RESERVES", "TOTAL_ORE_FILTER_MIN", &solid_reserves_options::total_ore_filter_min},
    {"RESERVES", "STRIPPING_RATIO_FILTER", &solid_reserves_options::stripping_ratio_filter},
    {"RESERVES", "MAX_STRIPPING_RATIO", &solid_reserves_options::max_stripping_ratio},
    {"RESERVES", "STRIPPING_RATIO_METHOD", &solid_reserves_options::stripping_ratio_method},
    {"RESERVES", "POLYGON_CLIPPING", &solid_reserves_options::polygon_clipping},
    {"TABLES", "POLYGON_TABLE", &solid_reserves_options::polygon_file},
    {"RESERVES", "DISTANCE_FILTER", &solid_reserves_options::distance_filter},
    {"RESERVES", "DISTANCE_CUTOFF", &solid_reserves_options::distance_cutoff},
    {"RESERVES", "CREATE_REPORT", &solid_reserves_options::create_report},
    {"RESERVES", "VERBOSE_REPORT", &solid_reserves_options::verbose_report},
    {"RESERVES", "DISTANCE_QUALIFICATIONS", &solid_reserves_options::distance_qualifications},
    {"RESERVES", "PROVEN_DISTANCE", &solid_reserves_options::proven_distance},
    {"RESERVES", "PROBABLE_DISTANCE", &solid_reserves_options::probable_distance},
    {"RESERVES", "INFERRED_DISTANCE", &solid_reserves_options::inferred_distance},
    {"GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", &solid_reserves_options::include_block_diagram},
    {"GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", &solid_reserves_options::voxel_style},
    {"SAMPLING_METHOD", "RESAMPLE", &solid_reserves_options::resample},
    {"SAMPLING_METHOD", "RESAMPLE_INTERVAL", &solid_reserves_options::resample_interval},
    {"GRIDMAP", "CREATE_DIAGRAM", &solid_reserves_options::create_diagram},
    {"GRIDMAP", "2D", &solid_reserves_options::two_d_map},
};
// Supplies the section for report_unit_fields in this command. The same unit table used with RES2D
// gives separate keys, so RESERVES/DECIMALS and RES2D/DECIMALS can hold different values.
constexpr const char* solid_reserves_section = "RESERVES";

// The resulting list holds TABLES/POLYGON_TABLE and GRIDMAP/2D twice, since both reserves tables
// contain them. Dropping either row would leave one of the two structs without its value.
const option_table_registration reserves_tables("reserves", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, grid_reserves_fields);
    // Declares filters A to E, twenty keys in all. The bound of 5 has to match the loop in
    // read_grid_reserves_options: a larger bound there would read undeclared keys, a smaller one
    // would leave declared filters unread. The temporary that holds the generated rows lives until
    // the append call has finished.
    for (int n = 0; n < 5; ++n) append_declared_keys(keys, attribute_filter_fields(n).fields(), grid_reserves_section);
    append_declared_keys(keys, report_unit_fields, grid_reserves_section);
    append_declared_keys(keys, solid_reserves_fields);
    append_declared_keys(keys, report_unit_fields, solid_reserves_section);
    return keys;
});

// Used for the contour settings on their own and as the nested contours member of the triangle
// map. Note that the key SMOOTHING_FACTOR fills smoothing_passes, and that the line table name
// comes from TABLES, not from CONTOURS.
constexpr option_field<tricon_options> tricon_fields[] = {
    {"CONTOURS", "INCLUDE_CONTOURS", &tricon_options::include_contours},
    {"CONTOURS", "SMOOTHING_FACTOR", &tricon_options::smoothing_passes},
    {"CONTOURS", "REGULAR_INTERVALS", &tricon_options::regular_intervals},
    {"CONTOURS", "UNLABELED_LTYPE", &tricon_options::unlabelled_line_type},
    {"CONTOURS", "INCLUDE_LABELS", &tricon_options::include_labels},
    {"CONTOURS", "LABELED_LTYPE", &tricon_options::labelled_line_type},
    {"CONTOURS", "FONT_COLOR", &tricon_options::font_colour},
    {"CONTOURS", "FONT_SIZE", &tricon_options::font_size},
    {"CONTOURS", "OPAQUE", &tricon_options::opaque},
    {"CONTOURS", "OPAQUE_COLOR", &tricon_options::opaque_colour},
    {"CONTOURS", "LABEL_SPACING", &tricon_options::label_spacing},
    {"CONTOURS", "AUTOMATIC_DECIMALS", &tricon_options::automatic_decimals},
    {"CONTOURS", "LABEL_DECIMALS", &tricon_options::label_decimals},
    {"CONTOURS", "CONTOUR_INTERVAL", &tricon_options::contour_interval},
    {"CONTOURS", "LABELING_INTERVAL", &tricon_options::labelling_interval},
    {"CONTOURS", "SKIP_ZERO_LEVEL", &tricon_options::skip_zero_level},
    {"TABLES", "CONTOUR_LINE_TABLE", &tricon_options::contour_line_table},
};

// CONTOURS/INCLUDE_CONTOURS is also in tricon_fields, so one stored value sets both
// include_contours here and contours.include_contours in the finished struct. The two agree after
// reading, but code that changes one later must change the other itself.
constexpr option_field<trimap_options> trimap_fields[] = {
    {"CONTOURS", "INCLUDE_CONTOURS", &trimap_options::include_contours},
    {"COLORFILL", "INCLUDE_COLORFILL", &trimap_options::include_colorfill},
    {"MAP", "X_COLUMN", &trimap_options::x_column},
    {"MAP", "Y_COLUMN", &trimap_options::y_column},
    {"MAP", "Z_COLUMN", &trimap_options::z_column},
    {"BORDER", "DIMENSIONING", &trimap_options::dimensioning},
    {"BORDER", "X_MIN", &trimap_options::border_x_min},
    {"BORDER", "Y_MIN", &trimap_options::border_y_min},
    {"BORDER", "X_MAX", &trimap_options::border_x_max},
    {"BORDER", "Y_MAX", &trimap_options::border_y_max},
    {"EZMAP", "INTERPOLATE_EDGE_POINTS", &trimap_options::interpolate_edge_points},
    {"EZMAP", "INCLUDE_NETWORK", &trimap_options::include_network},
    {"EZMAP", "NETWORK_STYLE", &trimap_options::network_style},
    {"2D_COLOR_LEGEND", "ACTIVE", &trimap_options::colour_legend},
};

// Both tables are declared because read_trimap_options reads both. The keys behind the confirmed
// intervals are read through a reader from another header and are not part of this list.
const option_table_registration trimap_tables("triangle network maps", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, tricon_fields);
    append_declared_keys(keys, trimap_fields);
    return keys;
});

} // namespace

// Callable alone, and also used by read_trimap_options, so a row added to tricon_fields reaches
// both callers.
tricon_options read_tricon_options() { return read_table(tricon_fields); }

// Assembles the struct from three sources. The table read has to come first because it creates the
// whole object; the contour and interval members are then replaced as complete values.
trimap_options read_trimap_options()
{
    trimap_options o = read_table(trimap_fields);
    o.contours = read_tricon_options();
    o.intervals = read_interval_confirmation_options();
    return o;
}

// Starts from the flat table, then fills the nested parts one by one. read_table returns a new
// struct, while read_options writes into the member it is given, so calls of the second kind must
// follow the first.
grid_reserves_options read_grid_reserves_options()
{
    grid_reserves_options o = read_table(grid_reserves_fields);
    // Index n selects both the array element and the key letter: attribute[0] takes the A keys and
    // attribute[4] the E keys. The array therefore needs at least five elements, and reordering it
    // would attach filters to the wrong keys.
    for (int n = 0; n < 5; ++n) read_options(o.attribute[n], attribute_filter_fields(n).fields(), grid_reserves_section);
    read_options(o.units, report_unit_fields, grid_reserves_section);
    o.gridding = read_gridding_context();
    o.map_source = read_gridmap_source_options();
    // Has to follow the assignment of map_source. That assignment replaces the whole struct,
    // including its map member, so in the opposite order the layer switches read here would be
    // overwritten.
    o.map_source.map = read_map_layer_switches();
    return o;
}

// The flat rows come first and the units are then written into the nested member under RESERVES.
// Passing the RES2D constant here would still compile but would take the units of the other
// reserves command.
solid_reserves_options read_solid_reserves_options()
{
    solid_reserves_options o = read_table(solid_reserves_fields);
    read_options(o.units, report_unit_fields, solid_reserves_section);
    return o;
}

// The outer struct is created first, then its two nested structs are filled in place. No section
// is passed because the rows of all three tables name their own.
extract_solid_options read_extract_solid_options()
{
    extract_solid_options o = read_table(extract_solid_fields);
    read_options(o.settings, pit_settings_fields);
    read_options(o.report, pit_report_fields);
    return o;
}

ez_volume_options read_ez_volume_options() { return read_table(ez_volume_fields); }
anomaly_map_options read_anomaly_map_options() { return read_table(anomaly_map_fields); }
trend_report_options read_trend_report_options() { return read_table(trend_report_fields); }

// The section argument is needed because the export rows hold only key and member. Readers such as
// read_ez_volume_options omit it since their rows already include one.
solid_export_options read_solid_export_options() { return read_table(solid_export_fields, solid_export_section); }

// The lattice is read by a shared reader after the table, so its keys do not show up in
// disc_model_fields. Assigning it earlier is not possible, as the struct only exists once
// read_table has returned.
disc_model_options read_disc_model_options()
{
    disc_model_options o = read_table(disc_model_fields);
    o.lattice = read_solid_lattice_options();
    return o;
}

solid_statistics_options read_solid_statistics_options() { return read_table(model_statistics_fields); }
solid_kgram_options read_solid_kgram_options() { return read_table(kgram_fields); }
solid_residual_options read_solid_residual_options() { return read_table(residual_fields); }
solid_histogram_options read_solid_histogram_options() { return read_table(histogram_fields); }

// The section decides where every shared key is looked up. It must match one of the two section
// constants exactly, including case, since the comparison below is a plain string comparison.
unit_volume_options read_unit_volume_options(const std::string& section)
{
    unit_volume_options o = read_table(unit_volume_fields, section);
    // Compares contents, not pointers, because section is a std::string. For "LITH_VOLUME" the
    // second read adds show_all_units and sort_by_name to the same object without touching the
    // members already read; for "STRATVOL" it is skipped.
    if (section == lith_volume_section) read_options(o, lith_unit_fields);
    return o;
}

// The header only forward-declares the structs returned by this reader, the next one and
// read_unit_volume_options. Returning them by value needs their full definitions, so the includes
// that supply them must stay here, and a caller needs them as well.
morph_solids_options read_morph_solids_options() { return read_table(morph_solids_fields); }
solid_morph_options read_solid_morph_options() { return read_table(solid_morph_fields); }
