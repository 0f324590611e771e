/*
 * Reads the options of the survey, land grid, water chemistry and drawdown commands from the
 * settings into plain structs. Constant tables pair a section and key with a struct member; the
 * readers at the end run one or more tables over a struct and return it by value, and one
 * registration object declares the keys of the same tables. Keys that repeat for numbered or named
 * items are written once with '*' and expanded per stem. Some values pass through small local
 * structs first, because they end up in arrays or need a sign worked out.
 */
#include "hydrosurvey/hydro_options.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "commands/declared_options.h"

namespace {

// The rows of `endings` for one stem.
template <class O, std::size_t N>
generated_option_fields<O> stemmed_rows(const char* stem, const option_field<O> (&endings)[N])
{
    // The array reference lets the compiler deduce both the option struct and the row count, so a
    // table can grow without a change here. The stem D1 over the series table yields D1_COLUMN,
    // D1_TITLE and so on, with the section and member of each row kept.
    generated_option_fields<O> rows;
    rows.add_stemmed(stem, endings);
    return rows;
}

// Each row gives the section, the key and the member that receives the value. Key and member names
// need not agree, as LTYPE filling line shows, so renaming a member leaves the key text alone,
// while changing the key text changes which setting is looked up.
constexpr option_field<seismic_map_options> seismic_map_fields[] = {
    {"SEISMAP", "X_COLUMN", &seismic_map_options::x_column},
    {"SEISMAP", "Y_COLUMN", &seismic_map_options::y_column},
    {"SEISMAP", "ID_COLUMN", &seismic_map_options::id_column},
    {"SEISMAP", "SYMBOL_COLUMN", &seismic_map_options::symbol_column},
    {"SEISMAP", "LTYPE", &seismic_map_options::line},
    {"SEISMAP", "PLOT_LINES", &seismic_map_options::plot_lines},
    {"SEISMAP", "SYMBOL_SIZE", &seismic_map_options::symbol_size},
};

// Holds the keys that apply to the whole hydrograph. The members of the two data series are not
// reached from here; they come from the series table below, once per stem.
constexpr option_field<hydrograph_options> hydrograph_fields[] = {
    {"HYDROGRAPH", "DATE_COLUMN", &hydrograph_options::date_column},
    {"HYDROGRAPH", "TITLE", &hydrograph_options::title},
    {"HYDROGRAPH", "TITLE_COLOR", &hydrograph_options::title_colour},
    {"HYDROGRAPH", "AXIS_COLOR", &hydrograph_options::axis_colour},
    {"HYDROGRAPH", "LABEL_SIZE", &hydrograph_options::label_size},
    {"HYDROGRAPH", "BAR_SIZE", &hydrograph_options::bar_size},
    {"HYDROGRAPH", "LABEL_STYLE", &hydrograph_options::label_style},
    {"HYDROGRAPH", "LABEL_INTERVAL", &hydrograph_options::label_interval},
    {"HYDROGRAPH", "TICK_STYLE", &hydrograph_options::tick_style},
    {"HYDROGRAPH", "TICK_INTERVAL", &hydrograph_options::tick_interval},
    {"HYDROGRAPH", "WIDTH", &hydrograph_options::width},
    {"HYDROGRAPH", "HEIGHT", &hydrograph_options::height},
};
// A series' keys, '*' standing for D1 or D2.
constexpr option_field<hydrograph_series_options> hydrograph_series_fields[] = {
    {"HYDROGRAPH", "*_COLUMN", &hydrograph_series_options::column},
    {"HYDROGRAPH", "*_TITLE", &hydrograph_series_options::title},
    {"HYDROGRAPH", "*_POINTS", &hydrograph_series_options::points},
    {"HYDROGRAPH", "*_SYMBOL", &hydrograph_series_options::symbol},
    {"HYDROGRAPH", "*_CURVE", &hydrograph_series_options::curve},
    {"HYDROGRAPH", "*_CURVE_COLOR", &hydrograph_series_options::colour},
    {"HYDROGRAPH", "*_CURVE_WIDTH", &hydrograph_series_options::curve_width},
    {"HYDROGRAPH", "*_BARGRAPH", &hydrograph_series_options::bars},
    {"HYDROGRAPH", "*_PATTERN", &hydrograph_series_options::pattern},
    {"HYDROGRAPH", "*_TILT", &hydrograph_series_options::tilt},
};
// The position matters: read_hydrograph_options puts the values of stem k into series[k], so D1
// fills series[0] and D2 fills series[1]. Its loop runs to 2, so another stem needs that bound and
// the array in the struct changed with it.
constexpr const char* hydrograph_series_stems[] = {"D1", "D2"};

constexpr option_field<xy_setup_options> xy_setup_fields[] = {
    {"XY_SETUP", "X_COLUMN", &xy_setup_options::x_column},
    {"XY_SETUP", "Y_COLUMN", &xy_setup_options::y_column},
    {"XY_SETUP", "ID_COLUMN", &xy_setup_options::id_column},
    {"XY_SETUP", "X_MINIMUM", &xy_setup_options::x_min},
    {"XY_SETUP", "X_MAXIMUM", &xy_setup_options::x_max},
    {"XY_SETUP", "X_SPACING", &xy_setup_options::x_spacing},
    {"XY_SETUP", "Y_MINIMUM", &xy_setup_options::y_min},
    {"XY_SETUP", "Y_MAXIMUM", &xy_setup_options::y_max},
    {"XY_SETUP", "Y_SPACING", &xy_setup_options::y_spacing},
    {"XY_SETUP", "ROW", &xy_setup_options::row},
    {"XY_SETUP", "DECIMALS", &xy_setup_options::decimals},
    {"XY_SETUP", "ORDER", &xy_setup_options::order},
};

constexpr option_field<shotpoint_options> shotpoint_fields[] = {
    {"SHOTPOINTS", "X1", &shotpoint_options::x1},
    {"SHOTPOINTS", "Y1", &shotpoint_options::y1},
    {"SHOTPOINTS", "X2", &shotpoint_options::x2},
    {"SHOTPOINTS", "Y2", &shotpoint_options::y2},
    {"SHOTPOINTS", "X_COLUMN", &shotpoint_options::x_column},
    {"SHOTPOINTS", "Y_COLUMN", &shotpoint_options::y_column},
    {"SHOTPOINTS", "START_ROW", &shotpoint_options::start_row},
    {"SHOTPOINTS", "END_ROW", &shotpoint_options::end_row},
    {"SHOTPOINTS", "DECIMALS", &shotpoint_options::decimals},
};

// The time offset arrives as three separate numbers for hours, minutes and seconds; nothing in
// this table or its reader joins them into one time.
constexpr option_field<time_merge_options> time_merge_fields[] = {
    {"TIME_MERGE", "TIME_COORD_FILE", &time_merge_options::file},
    {"TIME_MERGE", "TIME_COLUMN", &time_merge_options::time_column},
    {"TIME_MERGE", "X_COLUMN", &time_merge_options::x_column},
    {"TIME_MERGE", "Y_COLUMN", &time_merge_options::y_column},
    {"TIME_MERGE", "DECIMALS", &time_merge_options::decimals},
    {"TIME_MERGE", "HOUR_OFFSET", &time_merge_options::hour_offset},
    {"TIME_MERGE", "MINUTE_OFFSET", &time_merge_options::minute_offset},
    {"TIME_MERGE", "SECOND_OFFSET", &time_merge_options::second_offset},
};

constexpr option_field<tri_survey_options> tri_survey_fields[] = {
    {"TRISURV", "POINT_COLUMN", &tri_survey_options::point_column},
    {"TRISURV", "X_COLUMN", &tri_survey_options::x_column},
    {"TRISURV", "Y_COLUMN", &tri_survey_options::y_column},
    {"TRISURV", "Z_COLUMN", &tri_survey_options::z_column},
    {"TRISURV", "SIGHTINGS_COLUMN", &tri_survey_options::sightings_column},
    {"TRISURV", "DECIMALS", &tri_survey_options::decimals},
};

// The LAND limits: each a number and whether it lies west or south.
struct land_limit_settings {
    // Only the size of these numbers counts. read_land_limits drops any sign they carry and takes
    // the direction from the flags below.
    int32_t min_range = 0, max_range = 0, min_township = 0, max_township = 0;
    // True makes the matching limit negative: west for ranges, south for townships. False makes it
    // positive, so east and north are the positive directions.
    bool min_range_west = false, max_range_west = false, min_township_south = false, max_township_south = false;
};
// This table fills the local struct and not land_limits itself, since a number and its flag have
// to be combined before they make one limit.
constexpr option_field<land_limit_settings> land_limit_fields[] = {
    {"LAND", "MIN_RANGE", &land_limit_settings::min_range},
    {"LAND", "MIN_RANGE_WEST", &land_limit_settings::min_range_west},
    {"LAND", "MAX_RANGE", &land_limit_settings::max_range},
    {"LAND", "MAX_RANGE_WEST", &land_limit_settings::max_range_west},
    {"LAND", "MIN_TOWNSHIP", &land_limit_settings::min_township},
    {"LAND", "MIN_TOWNSHIP_SOUTH", &land_limit_settings::min_township_south},
    {"LAND", "MAX_TOWNSHIP", &land_limit_settings::max_township},
    {"LAND", "MAX_TOWNSHIP_SOUTH", &land_limit_settings::max_township_south},
};

// The x and y columns of a lease's SW, NW, NE and SE corners, read from
// the command's section (SPOT_LEASE, LEASE_MAP) and handed on in that
// order.
struct corner_column_settings {
    // The numbers are the initial columns, running from 5 to 12 in the order in which the corners
    // are handed on.
    int32_t x_sw = 5, y_sw = 6, x_nw = 7, y_nw = 8, x_ne = 9, y_ne = 10, x_se = 11, y_se = 12;
};
// These rows carry no section, so the section has to be given with every use, both when reading
// and when declaring the keys. That lets one table serve SPOT_LEASE and LEASE_MAP.
constexpr option_field<corner_column_settings> corner_column_fields[] = {
    {"X_SW_COLUMN", &corner_column_settings::x_sw}, {"Y_SW_COLUMN", &corner_column_settings::y_sw},
    {"X_NW_COLUMN", &corner_column_settings::x_nw}, {"Y_NW_COLUMN", &corner_column_settings::y_nw},
    {"X_NE_COLUMN", &corner_column_settings::x_ne}, {"Y_NE_COLUMN", &corner_column_settings::y_ne},
    {"X_SE_COLUMN", &corner_column_settings::x_se}, {"Y_SE_COLUMN", &corner_column_settings::y_se},
};

// Fills all eight entries of corner from one section, replacing whatever the caller's array held.
// The parameter is a reference to an array of exactly eight, so an array of another length does
// not compile.
void read_corner_columns(const char* section, int32_t (&corner)[8])
{
    // A fresh struct is used for each call, so the starting values are the ones declared above and
    // not those in the caller's array.
    corner_column_settings c;
    read_options(c, corner_column_fields, section);
    // Flattens the named members to x, y pairs in the order SW, NW, NE, SE: corner k has its x at
    // index 2k and its y at 2k + 1. With the initial values, NE (k = 2) holds 9 and 10 at indices
    // 4 and 5. Reordering this list would silently give the columns to other corners.
    const int32_t columns[8] = {c.x_sw, c.y_sw, c.x_nw, c.y_nw, c.x_ne, c.y_ne, c.x_se, c.y_se};
    std::copy(std::begin(columns), std::end(columns), std::begin(corner));
}

// The table, the units and offsets from the command's section, the UTM
// datum and zone.
constexpr option_field<spot_options> spot_fields[] = {
    {"TABLES", "LAND_GRID_TABLE", &spot_options::table},
    {"OUTPUT_UNITS", &spot_options::units},
    {"X_OFFSET", &spot_options::x_offset},
    {"Y_OFFSET", &spot_options::y_offset},
    {"GENERAL", "UTM_DATUM", &spot_options::datum},
    {"GENERAL", "UTM_AUTOZONE", &spot_options::automatic_zone},
    {"GENERAL", "UTM_ZONE", &spot_options::zone},
};
// The sections for which the table above is declared. The units and offsets are looked up in the
// section given, while the table name and the UTM keys stay in TABLES and GENERAL whichever
// section is used.
constexpr const char* spot_sections[] = {"SPOT", "SPOT_WELLS"};

// The lease corner columns also belong to spot_columns but have no row here; read_spot_columns
// takes them from SPOT_LEASE.
constexpr option_field<spot_columns> spot_column_fields[] = {
    {"SPOT", "RANGE_COLUMN", &spot_columns::range},
    {"SPOT", "TOWNSHIP_COLUMN", &spot_columns::township},
    {"SPOT", "SECTION_COLUMN", &spot_columns::section},
    {"SPOT", "LOCATION_COLUMN", &spot_columns::location},
    {"SPOT", "EASTING_COLUMN", &spot_columns::easting},
    {"SPOT", "NORTHING_COLUMN", &spot_columns::northing},
};

// The datum, automatic zone and zone keys also appear in the spot and land map tables, each time
// filling another struct. A change to one of these key names has to be made in all three tables.
constexpr option_field<utm_options> utm_fields[] = {
    {"GENERAL", "UTM_DATUM", &utm_options::datum},
    {"GENERAL", "UTM_AUTOZONE", &utm_options::automatic_zone},
    {"GENERAL", "UTM_METRIC", &utm_options::metric},
    {"GENERAL", "UTM_ZONE", &utm_options::zone},
};

// The land map has no output units or offsets of its own: those three rows read the SPOT section,
// so a change to the SPOT settings moves the map too. The range and township limits have no row
// here, because read_land_map_options gets them from the LAND section.
constexpr option_field<land_map_options> land_map_fields[] = {
    {"TABLES", "LAND_GRID_TABLE", &land_map_options::table},
    {"LAND_MAP", "PLOT_TOWNSHIP_BORDERS", &land_map_options::township_borders},
    {"LAND_MAP", "TOWNSHIP_LINE_STYLE", &land_map_options::township_line},
    {"LAND_MAP", "PLOT_TOWNSHIP_LABELS", &land_map_options::township_labels},
    {"LAND_MAP", "PLOT_VERBOSE_TOWNSHIP_LABELS", &land_map_options::verbose_townships},
    {"LAND_MAP", "TOWNSHIP_LABEL_COLOR", &land_map_options::township_colour},
    {"LAND_MAP", "TOWNSHIP_LABEL_SIZE", &land_map_options::township_size},
    {"LAND_MAP", "TOWNSHIP_LABEL_BG", &land_map_options::township_bg},
    {"LAND_MAP", "TOWNSHIP_LABEL_BG_COLOR", &land_map_options::township_bg_colour},
    {"LAND_MAP", "PLOT_SECTION_BORDERS", &land_map_options::section_borders},
    {"LAND_MAP", "SECTION_LINE_STYLE", &land_map_options::section_line},
    {"LAND_MAP", "PLOT_SECTION_LABELS", &land_map_options::section_labels},
    {"LAND_MAP", "PLOT_VERBOSE_SECTION_LABELS", &land_map_options::verbose_sections},
    {"LAND_MAP", "PLOT_ACREAGES", &land_map_options::acreages},
    {"LAND_MAP", "SECTION_LABEL_COLOR", &land_map_options::section_colour},
    {"LAND_MAP", "SECTION_LABEL_SIZE", &land_map_options::section_size},
    {"LAND_MAP", "SECTION_LABEL_BG", &land_map_options::section_bg},
    {"LAND_MAP", "SECTION_LABEL_BG_COLOR", &land_map_options::section_bg_colour},
    {"LAND_MAP", "WYOMING_STYLE_LABELS", &land_map_options::wyoming},
    {"LAND_MAP", "FILTER", &land_map_options::filter},
    {"SPOT", "OUTPUT_UNITS", &land_map_options::units},
    {"SPOT", "X_OFFSET", &land_map_options::x_offset},
    {"SPOT", "Y_OFFSET", &land_map_options::y_offset},
    {"GENERAL", "UTM_DATUM", &land_map_options::datum},
    {"GENERAL", "UTM_AUTOZONE", &land_map_options::automatic_zone},
    {"GENERAL", "UTM_ZONE", &land_map_options::zone},
};

// The corner columns of a lease are left out, as they need the flattening done by
// read_corner_columns.
constexpr option_field<lease_map_options> lease_map_fields[] = {
    {"LEASE_MAP", "PATTERN_COLUMN", &lease_map_options::pattern_column},
    {"LEASE_MAP", "CAPTION_COLUMN", &lease_map_options::caption_column},
    {"LEASE_MAP", "FILL_POLYGONS", &lease_map_options::fill},
    {"LEASE_MAP", "PLOT_PATTERNS", &lease_map_options::patterns},
    {"LEASE_MAP", "PLOT_CAPTIONS", &lease_map_options::captions},
    {"LEASE_MAP", "TEXT_SIZE", &lease_map_options::text_size},
    {"LEASE_MAP", "TEXT_COLOR", &lease_map_options::text_colour},
};
// Used for declaring the keys only. The readers name their section themselves, so a further
// command with corner columns needs an entry here as well as a call with the same name.
constexpr const char* corner_sections[] = {"SPOT_LEASE", "LEASE_MAP"};

// The two OUTPUT_COLUMN keys are told apart by their section alone: IONBAL fills ionbal_column and
// TDS fills tds_column.
constexpr option_field<hydrochem_columns> hydrochem_column_fields[] = {
    {"HYDROCHEM", "ID_COLUMN", &hydrochem_columns::id_column},
    {"HYDROCHEM", "SYMBOL_COLUMN", &hydrochem_columns::symbol_column},
    {"IONBAL", "OUTPUT_COLUMN", &hydrochem_columns::ionbal_column},
    {"TDS", "OUTPUT_COLUMN", &hydrochem_columns::tds_column},
};
// The keys of a major ion, '*' standing for NA, K, ...
struct major_ion_setting {
    // A holder for one value. A field row points at a struct member and cannot point at one
    // element of an array, so the column is read into this member and then copied to
    // major_columns.
    int32_t column = 0;
};
constexpr option_field<major_ion_setting> major_ion_fields[] = {
    {"HYDROCHEM", "*_COLUMN", &major_ion_setting::column},
};
// The index of a stem is the index in major_columns, so the order is part of the result: NA, K, CA
// and MG take 0 to 3, and CL, HCO3, CO3 and SO4 take 4 to 7. Swapping two stems would swap the
// columns of two ions.
constexpr const char* major_ion_stems[8] = {"NA", "K", "CA", "MG", "CL", "HCO3", "CO3", "SO4"};
// The keys of an extra ion, '*' standing for CATION_A ... ANION_D.
constexpr option_field<hydrochem_extra_ion> extra_ion_fields[] = {
    {"HYDROCHEM", "INCLUDE_*", &hydrochem_extra_ion::include},
    {"HYDROCHEM", "*_COLUMN", &hydrochem_extra_ion::column},
    {"HYDROCHEM", "*_FACTOR", &hydrochem_extra_ion::factor},
};
// The cations come first here too, at 0 to 3, with the anions at 4 to 7. The list has the same
// length as major_ion_stems because read_hydrochem_options walks both with one index.
constexpr const char* extra_ion_stems[8] = {"CATION_A", "CATION_B", "CATION_C", "CATION_D",
                                            "ANION_A",  "ANION_B",  "ANION_C",  "ANION_D"};

// Covers the columns, corrections, decimals and symbols of the survey. The four panel point
// columns form an array in the struct and are read separately through the stems 1 to 4.
constexpr option_field<survey_options> survey_fields[] = {
    {"SURVEY", "CONTROL_COLUMN", &survey_options::control},
    {"SURVEY", "X_COLUMN", &survey_options::x},
    {"SURVEY", "Y_COLUMN", &survey_options::y},
    {"SURVEY", "Z_COLUMN", &survey_options::z},
    {"SURVEY", "FROM_COLUMN", &survey_options::from},
    {"SURVEY", "TO_COLUMN", &survey_options::to},
    {"SURVEY", "BEARING_COLUMN", &survey_options::bearing},
    {"SURVEY", "INCLINATION_COLUMN", &survey_options::inclination},
    {"SURVEY", "DISTANCE_COLUMN", &survey_options::distance},
    {"SURVEY", "INSTRUMENT_HEIGHT_COLUMN", &survey_options::instrument_height},
    {"SURVEY", "TARGET_HEIGHT_COLUMN", &survey_options::target_height},
    {"SURVEY", "FROM_DESCRIPTION_COLUMN", &survey_options::from_description},
    {"SURVEY", "TO_DESCRIPTION_COLUMN", &survey_options::to_description},
    {"SURVEY", "DECLINATION", &survey_options::declination},
    {"SURVEY", "NORMAL_INCLINATION", &survey_options::normal_inclination},
    {"SURVEY", "INCLUDE_INSTRUMENT_HEIGHT", &survey_options::include_instrument_height},
    {"SURVEY", "INCLUDE_TARGET_HEIGHT", &survey_options::include_target_height},
    {"SURVEY", "MANUAL_DECIMALS", &survey_options::manual_decimals},
    {"SURVEY", "XY_DECIMALS", &survey_options::xy_decimals},
    {"SURVEY", "Z_DECIMALS", &survey_options::z_decimals},
    {"SURVEY", "CONTROL_SYMBOL", &survey_options::control_symbol},
    {"SURVEY", "STATION_SYMBOL", &survey_options::station_symbol},
};
// The columns of a panel's four points, '*' standing for 1 to 4.
struct panel_column_setting {
    // Serves the same purpose as major_ion_setting: the value lands here before it is copied into
    // an element of the panel array.
    int32_t column = 0;
};
// The '*' stands in the middle of the key, so the stem 3 gives PANEL_POINT_3_COLUMN.
constexpr option_field<panel_column_setting> panel_column_fields[] = {
    {"SURVEY", "PANEL_POINT_*_COLUMN", &panel_column_setting::column},
};
// The stems count from 1 and the array from 0, so PANEL_POINT_1_COLUMN belongs to panel[0] and
// PANEL_POINT_4_COLUMN to panel[3].
constexpr const char* panel_point_stems[4] = {"1", "2", "3", "4"};

constexpr option_field<survey_2d_options> survey_2d_fields[] = {
    {"SURVEY_2D", "PLOT_SYMBOLS", &survey_2d_options::symbols},
    {"SURVEY_2D", "SYMBOL_SIZE", &survey_2d_options::symbol_size},
    {"SURVEY_2D", "PLOT_STATION_NUMBERS", &survey_2d_options::station_numbers},
    {"SURVEY_2D", "STATION_NUMBER_FONT", &survey_2d_options::number_font},
    {"SURVEY_2D", "ELEVATION_LABEL_FONT", &survey_2d_options::elevation_font},
    {"SURVEY_2D", "OBSERVATION_LABEL_FONT", &survey_2d_options::observation_font},
    {"SURVEY_2D", "COORDINATE_LABEL_FONT", &survey_2d_options::coordinate_font},
    {"SURVEY_2D", "TRAVERSE_LABEL_FONT", &survey_2d_options::traverse_font},
    {"SURVEY_2D", "PLOT_TRAVERSE_LINES", &survey_2d_options::traverse_lines},
    {"SURVEY_2D", "TRAVERSE_LINE_STYLE", &survey_2d_options::traverse_line},
    {"SURVEY_2D", "PLOT_TRAVERSE_LABELS", &survey_2d_options::traverse_labels},
    {"SURVEY_2D", "STATION_NUMBER_OFFSET", &survey_2d_options::number_offset},
    {"SURVEY_2D", "PLOT_ELEVATION_LABELS", &survey_2d_options::elevation_labels},
    {"SURVEY_2D", "ELEVATION_LABEL_OFFSET", &survey_2d_options::elevation_offset},
    {"SURVEY_2D", "PLOT_COORDINATE_LABELS", &survey_2d_options::coordinate_labels},
    {"SURVEY_2D", "COORDINATE_LABEL_OFFSET", &survey_2d_options::coordinate_offset},
    {"SURVEY_2D", "PLOT_OBSERVATION_LABELS", &survey_2d_options::observation_labels},
    {"SURVEY_2D", "OBSERVATION_LABEL_OFFSET", &survey_2d_options::observation_offset},
};

// Only the lines, spheres and panels are listed here. The label sets share a struct of their own
// and are read through survey_3d_label_rows.
constexpr option_field<survey_3d_options> survey_3d_fields[] = {
    {"SURVEY_3D", "PLOT_LEADER_LINES", &survey_3d_options::leaders},
    {"SURVEY_3D", "PLOT_TRAVERSE_LINES", &survey_3d_options::traverse_lines},
    {"SURVEY_3D", "TRAVERSE_LINE_COLOR", &survey_3d_options::traverse_colour},
    {"SURVEY_3D", "TRAVERSE_LINE_RADIUS", &survey_3d_options::traverse_radius},
    {"SURVEY_3D", "PLOT_SPHERES", &survey_3d_options::spheres},
    {"SURVEY_3D", "SPHERE_RADIUS", &survey_3d_options::sphere_radius},
    {"SURVEY_3D", "PLOT_PANELS", &survey_3d_options::panels},
    {"SURVEY_3D", "PANEL_COLOR", &survey_3d_options::panel_colour},
};
// A label set's font and offsets, '*' standing for its prefix.
constexpr option_field<survey_3d_labels> survey_3d_label_fields[] = {
    {"SURVEY_3D", "*_X_OFFSET", &survey_3d_labels::x_offset},
    {"SURVEY_3D", "*_Y_OFFSET", &survey_3d_labels::y_offset},
    {"SURVEY_3D", "*_Z_OFFSET", &survey_3d_labels::z_offset},
};
// Each label set: the key that switches it on, its font and the prefix of
// its offsets; the shots' labels first.
struct survey_3d_label_keys {
    // The flag key is spelled out because it does not follow from the prefix: the prefix STATION
    // goes with PLOT_STATION_NUMBERS, and ELEVATION with PLOT_ELEVATIONS.
    const char *flag, *font, *prefix;
};
// The order decides where each set is stored. Entry 0 goes to the traverse member, and entries 1
// to 4 go to labels[0] to labels[3], so the elevations are labels[0] and the observations
// labels[3].
constexpr survey_3d_label_keys survey_3d_label_sets[5] = {
    {"PLOT_TRAVERSE_LABELS", "TRAVERSE_FONT", "TRAVERSE"},
    {"PLOT_ELEVATIONS", "ELEVATION_FONT", "ELEVATION"},
    {"PLOT_COORDINATES", "COORDINATE_FONT", "COORDINATE"},
    {"PLOT_STATION_NUMBERS", "STATION_FONT", "STATION"},
    {"PLOT_OBSERVATIONS", "OBSERVATION_FONT", "OBSERVATION"},
};
generated_option_fields<survey_3d_labels> survey_3d_label_rows(const survey_3d_label_keys& keys)
{
    // Five rows result for a set: the two keys named in full and the three offsets made from the
    // prefix. For the ELEVATION set these are PLOT_ELEVATIONS, ELEVATION_FONT, ELEVATION_X_OFFSET,
    // ELEVATION_Y_OFFSET and ELEVATION_Z_OFFSET.
    generated_option_fields<survey_3d_labels> rows;
    rows.add("SURVEY_3D", keys.flag, &survey_3d_labels::plot);
    rows.add("SURVEY_3D", keys.font, &survey_3d_labels::font);
    rows.add_stemmed(keys.prefix, survey_3d_label_fields);
    return rows;
}

// The last three rows read the GRIDMAP, SYMAP and RADLAB sections, so the 2D map, symbol and label
// switches of the drawdown grid follow the settings kept there and not DRAWDOWN_SURFACE.
constexpr option_field<drawdown_grid_options> drawdown_grid_fields[] = {
    {"DRAWDOWN_SURFACE", "X_COLUMN", &drawdown_grid_options::x_column},
    {"DRAWDOWN_SURFACE", "Y_COLUMN", &drawdown_grid_options::y_column},
    {"DRAWDOWN_SURFACE", "Z_COLUMN", &drawdown_grid_options::z_column},
    {"DRAWDOWN_SURFACE", "RATE_COLUMN", &drawdown_grid_options::rate_column},
    {"DRAWDOWN_SURFACE", "RADIUS_COLUMN", &drawdown_grid_options::radius_column},
    {"DRAWDOWN_SURFACE", "TRANSMISSIVITY_COLUMN", &drawdown_grid_options::transmissivity_column},
    {"DRAWDOWN_SURFACE", "STORATIVITY_COLUMN", &drawdown_grid_options::storativity_column},
    {"DRAWDOWN_SURFACE", "THICKNESS_COLUMN", &drawdown_grid_options::thickness_column},
    {"DRAWDOWN_SURFACE", "DURATION_COLUMN", &drawdown_grid_options::duration_column},
    {"DRAWDOWN_SURFACE", "IMPERIAL_UNITS", &drawdown_grid_options::imperial},
    {"DRAWDOWN_SURFACE", "OUTPUT_FILE", &drawdown_grid_options::output_file},
    {"GRIDMAP", "2D", &drawdown_grid_options::map_2d},
    {"SYMAP", "PLOT_SYMBOLS", &drawdown_grid_options::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &drawdown_grid_options::plot_labels},
};

// Filled into the piper member of hydrochem_options, so these values are read together with the
// ion columns and the Stiff options in a single call.
constexpr option_field<piper_diagram_options> piper_fields[] = {
    {"PIPER", "POINT_SIZE", &piper_diagram_options::point_size},
    {"PIPER", "LABEL_SIZE", &piper_diagram_options::label_size},
    {"PIPER", "CIRCLE_SCALER", &piper_diagram_options::circle_scaler},
    {"PIPER", "PLOT_MINORS", &piper_diagram_options::plot_minors},
    {"PIPER", "MINOR_SPACING", &piper_diagram_options::minor_spacing},
    {"PIPER", "MINOR_LTYPE", &piper_diagram_options::minor_ltype},
    {"PIPER", "PLOT_MAJORS", &piper_diagram_options::plot_majors},
    {"PIPER", "MAJOR_SPACING", &piper_diagram_options::major_spacing},
    {"PIPER", "MAJOR_LTYPE", &piper_diagram_options::major_ltype},
    {"PIPER", "PRIMARY_TITLE", &piper_diagram_options::primary_title},
    {"PIPER", "PRIMARY_COLOR", &piper_diagram_options::primary_colour},
    {"PIPER", "SECONDARY_TITLE", &piper_diagram_options::secondary_title},
    {"PIPER", "SECONDARY_COLOR", &piper_diagram_options::secondary_colour},
    {"PIPER", "PLOT_AXIS_TITLES", &piper_diagram_options::axis_titles},
    {"PIPER", "AXIS_TITLE_COLOR", &piper_diagram_options::axis_title_colour},
    {"PIPER", "PLOT_AXIS_LABELS", &piper_diagram_options::axis_labels},
    {"PIPER", "AXIS_LABEL_COLOR", &piper_diagram_options::axis_label_colour},
    {"PIPER", "PLOT_SCALEBAR", &piper_diagram_options::scalebar},
    {"PIPER", "SCALEBAR_COLOR", &piper_diagram_options::scalebar_colour},
    {"PIPER", "PLOT_CIRCLES", &piper_diagram_options::circles},
    {"PIPER", "CIRCLE_LTYPE", &piper_diagram_options::circle_ltype},
    {"PIPER", "PLOT_POINTS", &piper_diagram_options::points},
    {"PIPER", "PLOT_LABELS", &piper_diagram_options::labels},
    {"PIPER", "LABEL_COLOR", &piper_diagram_options::label_colour},
    {"PIPER", "PLOT_INDEX", &piper_diagram_options::index},
    {"PIPER", "PLOT_BORDER", &piper_diagram_options::border},
    {"PIPER", "BORDER_LTYPE", &piper_diagram_options::border_ltype},
};

// All rows but the last lie in STIFF; batch_output follows 2D_OUTPUT in GENERAL.
constexpr option_field<stiff_diagram_options> stiff_fields[] = {
    {"STIFF", "POLYGONS_PER_PAGE", &stiff_diagram_options::polygons_per_page},
    {"STIFF", "MULTIPAGE_WARNING", &stiff_diagram_options::multipage_warning},
    {"STIFF", "PRIMARY_TITLE", &stiff_diagram_options::primary_title},
    {"STIFF", "SECONDARY_TITLE", &stiff_diagram_options::secondary_title},
    {"STIFF", "PRIMARY_COLOR", &stiff_diagram_options::primary_colour},
    {"STIFF", "SECONDARY_COLOR", &stiff_diagram_options::secondary_colour},
    {"STIFF", "PLOT_COLUMN_TITLES", &stiff_diagram_options::column_titles},
    {"STIFF", "COLUMN_TITLE_COLOR", &stiff_diagram_options::column_title_colour},
    {"STIFF", "LEFT_TITLE", &stiff_diagram_options::left_title},
    {"STIFF", "CENTER_TITLE", &stiff_diagram_options::center_title},
    {"STIFF", "RIGHT_TITLE", &stiff_diagram_options::right_title},
    {"STIFF", "PLOT_HOR_AXIS", &stiff_diagram_options::hor_axis},
    {"STIFF", "HOR_AXIS_COLOR", &stiff_diagram_options::hor_axis_colour},
    {"STIFF", "PLOT_VERT_AXIS", &stiff_diagram_options::vert_axis},
    {"STIFF", "VERT_AXIS_COLOR", &stiff_diagram_options::vert_axis_colour},
    {"STIFF", "PLOT_POINTS", &stiff_diagram_options::points},
    {"STIFF", "POINT_COLOR", &stiff_diagram_options::point_colour},
    {"STIFF", "PLOT_LABELS", &stiff_diagram_options::labels},
    {"STIFF", "LABEL_COLOR", &stiff_diagram_options::label_colour},
    {"STIFF", "PLOT_IDS", &stiff_diagram_options::ids},
    {"STIFF", "ID_COLOR", &stiff_diagram_options::id_colour},
    {"STIFF", "CENTER_IDS", &stiff_diagram_options::center_ids},
    {"STIFF", "FILL_POLYGONS", &stiff_diagram_options::fill},
    {"STIFF", "MONOCHROME_POLYGONS", &stiff_diagram_options::monochrome},
    {"STIFF", "POLYGON_COLOR", &stiff_diagram_options::polygon_colour},
    {"STIFF", "LABEL_INCREMENTS", &stiff_diagram_options::label_increments},
    {"STIFF", "AUTOSCALE", &stiff_diagram_options::autoscale},
    {"STIFF", "EQUISCALE", &stiff_diagram_options::equiscale},
    {"STIFF", "CATION_MAX", &stiff_diagram_options::cation_max},
    {"STIFF", "ANION_MAX", &stiff_diagram_options::anion_max},
    {"STIFF", "SCALER", &stiff_diagram_options::scaler},
    {"STIFF", "POINT_SPACING", &stiff_diagram_options::point_spacing},
    {"GENERAL", "2D_OUTPUT", &stiff_diagram_options::batch_output},
};

// Declares the keys of the tables above under one name. The lambda captures nothing and works from
// constant tables, so it does not depend on when other global objects are built. A new table has
// to be appended here as well as given a reader, otherwise its keys are read without being
// declared by this table.
const option_table_registration hydrosurvey_tables("hydrosurvey", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, seismic_map_fields);
    append_declared_keys(keys, hydrograph_fields);
    // Tables with '*' are expanded for each stem, so the full key names are declared and not the
    // pattern. The generated rows are a temporary that lives until the append call has returned.
    for (const char* stem : hydrograph_series_stems)
        append_declared_keys(keys, stemmed_rows(stem, hydrograph_series_fields).fields());
    append_declared_keys(keys, xy_setup_fields);
    append_declared_keys(keys, shotpoint_fields);
    append_declared_keys(keys, time_merge_fields);
    append_declared_keys(keys, tri_survey_fields);
    append_declared_keys(keys, land_limit_fields);
    // The section argument completes the rows that have none, which gives X_SW_COLUMN and its
    // companions once under SPOT_LEASE and once under LEASE_MAP.
    for (const char* section : corner_sections) append_declared_keys(keys, corner_column_fields, section);
    // The whole table is passed for each section, so its TABLES and GENERAL rows are handed over
    // twice, while OUTPUT_UNITS and the offsets come out under SPOT and then under SPOT_WELLS.
    for (const char* section : spot_sections) append_declared_keys(keys, spot_fields, section);
    append_declared_keys(keys, spot_column_fields);
    append_declared_keys(keys, utm_fields);
    append_declared_keys(keys, land_map_fields);
    append_declared_keys(keys, lease_map_fields);
    append_declared_keys(keys, hydrochem_column_fields);
    for (const char* stem : major_ion_stems)
        append_declared_keys(keys, stemmed_rows(stem, major_ion_fields).fields());
    for (const char* stem : extra_ion_stems)
        append_declared_keys(keys, stemmed_rows(stem, extra_ion_fields).fields());
    append_declared_keys(keys, piper_fields);
    append_declared_keys(keys, drawdown_grid_fields);
    append_declared_keys(keys, survey_fields);
    for (const char* stem : panel_point_stems)
        append_declared_keys(keys, stemmed_rows(stem, panel_column_fields).fields());
    append_declared_keys(keys, survey_2d_fields);
    append_declared_keys(keys, survey_3d_fields);
    // The traverse set is included here along with the other four; only the reader treats it
    // apart.
    for (const survey_3d_label_keys& set : survey_3d_label_sets)
        append_declared_keys(keys, survey_3d_label_rows(set).fields());
    append_declared_keys(keys, stiff_fields);
    return keys;
});

} // namespace

// Where one table covers the struct, the reader is a single call like this one. The readers with a
// body combine several tables or rework the values.
seismic_map_options read_seismic_map_options() { return read_table(seismic_map_fields); }

hydrograph_options read_hydrograph_options()
{
    hydrograph_options o;
    read_options(o, hydrograph_fields);
    for (int k = 0; k < 2; ++k) {
        // The same ten rows are read for both series and differ only in the stem, so k = 1 reads
        // D2_COLUMN, D2_TITLE and the rest into series[1].
        read_options(o.series[k], stemmed_rows(hydrograph_series_stems[k], hydrograph_series_fields).fields());
        // No key stands behind this member. It marks the D1 series, so that code given a single
        // series can tell which of the two it has.
        o.series[k].first = k == 0;
    }
    return o;
}

xy_setup_options read_xy_setup_options() { return read_table(xy_setup_fields); }

shotpoint_options read_shotpoint_options() { return read_table(shotpoint_fields); }

time_merge_options read_time_merge_options() { return read_table(time_merge_fields); }

tri_survey_options read_tri_survey_options() { return read_table(tri_survey_fields); }

land_limits read_land_limits()
{
    const land_limit_settings s = read_table(land_limit_fields);
    // The absolute value is taken before the sign is applied, so the flag alone decides the
    // direction. A 10 with the west flag becomes -10, and a -10 without the flag becomes 10. For 0
    // the flag makes no difference.
    auto signed_limit = [](int32_t value, bool negative) { return negative ? -std::abs(value) : std::abs(value); };
    // The order is minimum and maximum range, then minimum and maximum township. A minimum range
    // of 12 west and a maximum of 3 east give -12 and 3, so ranges run upwards from west to east
    // across zero.
    return {signed_limit(s.min_range, s.min_range_west), signed_limit(s.max_range, s.max_range_west),
            signed_limit(s.min_township, s.min_township_south), signed_limit(s.max_township, s.max_township_south)};
}

// The section fills in the rows that name none. It should be one of spot_sections, since only
// those have their keys declared here.
spot_options read_spot_options(const std::string& section) { return read_table(spot_fields, section); }

spot_columns read_spot_columns()
{
    spot_columns c;
    read_options(c, spot_column_fields);
    // The corners come from SPOT_LEASE although the other columns are in SPOT. This call writes
    // only the corner array, so the columns read just before it are kept.
    read_corner_columns("SPOT_LEASE", c.corner);
    return c;
}

// Pairs the options of the SPOT section with the columns. The units and offsets of SPOT_WELLS are
// not part of this result; they need read_spot_options with that section.
spot_run_options read_spot_run_options() { return {read_spot_options("SPOT"), read_spot_columns()}; }

utm_options read_utm_options() { return read_table(utm_fields); }

land_map_options read_land_map_options()
{
    land_map_options o;
    read_options(o, land_map_fields);
    // The limits arrive with their signs already applied, negative for west and south, so the
    // flags of the LAND section do not appear in land_map_options.
    o.limits = read_land_limits();
    return o;
}

lease_map_options read_lease_map_options()
{
    lease_map_options o;
    // Reads the LEASE_MAP corner columns, independently of those a SPOT_LEASE run uses. The table
    // read after it has no row for the corners and so does not touch them.
    read_corner_columns("LEASE_MAP", o.corner);
    read_options(o, lease_map_fields);
    return o;
}

hydrochem_options read_hydrochem_options()
{
    hydrochem_options o;
    read_options(o.columns, hydrochem_column_fields);
    // One index serves both ion lists and both arrays. At i = 5 it reads HCO3_COLUMN into
    // major_columns[5], and INCLUDE_ANION_B, ANION_B_COLUMN and ANION_B_FACTOR into extra[5].
    for (int i = 0; i < 8; ++i) {
        // Declared inside the loop so that each ion starts from column 0 and cannot take over the
        // column of the ion before it.
        major_ion_setting major;
        read_options(major, stemmed_rows(major_ion_stems[i], major_ion_fields).fields());
        o.columns.major_columns[i] = major.column;
        // The extra ions need no holder: each array element is itself a struct whose members the
        // rows can point at.
        read_options(o.columns.extra[i], stemmed_rows(extra_ion_stems[i], extra_ion_fields).fields());
    }
    read_options(o.piper, piper_fields);
    read_options(o.stiff, stiff_fields);
    return o;
}

survey_options read_survey_options()
{
    survey_options o;
    read_options(o, survey_fields);
    for (int k = 0; k < 4; ++k) {
        // A new holder for each point keeps the column of one panel point from carrying over to
        // the next.
        panel_column_setting panel;
        read_options(panel, stemmed_rows(panel_point_stems[k], panel_column_fields).fields());
        o.panel[k] = panel.column;
    }
    return o;
}

survey_2d_options read_survey_2d_options() { return read_table(survey_2d_fields); }

survey_3d_options read_survey_3d_options()
{
    survey_3d_options o;
    read_options(o, survey_3d_fields);
    // The first label set goes to its own member, which is why the loop below starts one entry
    // further on in survey_3d_label_sets.
    read_options(o.traverse, survey_3d_label_rows(survey_3d_label_sets[0]).fields());
    // The shift by one skips the traverse set: k = 0 reads the elevation labels and k = 3 the
    // observation labels, the last of the five entries.
    for (int k = 0; k < 4; ++k) read_options(o.labels[k], survey_3d_label_rows(survey_3d_label_sets[k + 1]).fields());
    return o;
}

drawdown_grid_options read_drawdown_grid_options() { return read_table(drawdown_grid_fields); }
