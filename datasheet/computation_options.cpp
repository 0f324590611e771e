/*
 * Maps option keys, addressed by section and key name, to members of the datasheet computation
 * option structs, and hands those structs back filled. Each constexpr table ties section, key and
 * member pointer together; the public functions pass a table to read_table, or to read_options
 * when only part of a larger struct is to be filled. Tables also feed the
 * option_table_registration callbacks, which flatten them into lists of declared keys, so one
 * spelling serves both uses. A table that brings new keys therefore has to be named twice: in a
 * reader and in a registration callback. The registrations are built during static initialization,
 * and the constexpr tables they use are constants already in place by then.
 */
#include "datasheet/computation_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using bearing = bearing_conversion_options;
// The struct names its columns by role, so AZIMUTH_COLUMN fills input here and output in the
// reverse table. The two directions share one struct, yet their separate sections let each keep
// its own column choices.
constexpr option_field<bearing> azimuth_to_quadrant_fields[] = {
    {"AZIMUTH_TO_QUADRANT", "AZIMUTH_COLUMN", &bearing::input},
    {"AZIMUTH_TO_QUADRANT", "QUADRANT_COLUMN", &bearing::output},
    {"AZIMUTH_TO_QUADRANT", "DECIMALS", &bearing::decimals},
};
// QUADRANT_COLUMN now fills input and AZIMUTH_COLUMN fills output. The compiler checks that a
// member exists, not that it suits the key, so if input and output have the same type, swapping
// them here would go unnoticed and reverse source and target.
constexpr option_field<bearing> quadrant_to_azimuth_fields[] = {
    {"QUADRANT_TO_AZIMUTH", "QUADRANT_COLUMN", &bearing::input},
    {"QUADRANT_TO_AZIMUTH", "AZIMUTH_COLUMN", &bearing::output},
    {"QUADRANT_TO_AZIMUTH", "DECIMALS", &bearing::decimals},
};
// Unlike the other two bearing tables this one has no DECIMALS row, so the section supplies no
// value for the decimals member.
constexpr option_field<bearing> strike_to_dip_direction_fields[] = {
    {"STRIKE_TO_DIP_DIRECTION", "STRIKE_COLUMN", &bearing::input},
    {"STRIKE_TO_DIP_DIRECTION", "DIP_DIRECTION_COLUMN", &bearing::output},
};

using dms = dms_conversion_options;
// decimal_column is the source here and the target in the reverse table, so INPUT_COLUMN in this
// section and OUTPUT_COLUMN in DMS_TO_DECIMAL reach the same member. The degree, minute and second
// columns keep their members in both.
constexpr option_field<dms> decimal_to_dms_fields[] = {
    {"DECIMAL_TO_DMS", "INPUT_COLUMN", &dms::decimal_column},
    {"DECIMAL_TO_DMS", "DEG_COLUMN", &dms::deg_column},
    {"DECIMAL_TO_DMS", "MIN_COLUMN", &dms::min_column},
    {"DECIMAL_TO_DMS", "SEC_COLUMN", &dms::sec_column},
    {"DECIMAL_TO_DMS", "DECIMALS", &dms::decimals},
};
// No row records the direction of the conversion. Whoever uses the filled struct has to go by the
// mode, 6 for the table above and 7 for this one, to know which columns are read and which are
// written.
constexpr option_field<dms> dms_to_decimal_fields[] = {
    {"DMS_TO_DECIMAL", "DEG_COLUMN", &dms::deg_column},
    {"DMS_TO_DECIMAL", "MIN_COLUMN", &dms::min_column},
    {"DMS_TO_DECIMAL", "SEC_COLUMN", &dms::sec_column},
    {"DMS_TO_DECIMAL", "OUTPUT_COLUMN", &dms::decimal_column},
    {"DMS_TO_DECIMAL", "DECIMALS", &dms::decimals},
};

using polar = polar_to_xy_options;
// Holds two ways of giving the origin: a pair of origin columns and the fixed X_ORIGIN and
// Y_ORIGIN. All four are listed whatever COLUMN_BASED_ORIGIN says, so choosing between them is
// left to the code that uses the struct.
constexpr option_field<polar> polar_to_xy_fields[] = {
    {"POLAR_TO_XY", "ORIGIN_X_COLUMN", &polar::origin_x_column},
    {"POLAR_TO_XY", "ORIGIN_Y_COLUMN", &polar::origin_y_column},
    {"POLAR_TO_XY", "BEARING_COLUMN", &polar::bearing_column},
    {"POLAR_TO_XY", "DISTANCE_COLUMN", &polar::distance_column},
    {"POLAR_TO_XY", "EASTING_COLUMN", &polar::east_column},
    {"POLAR_TO_XY", "NORTHING_COLUMN", &polar::north_column},
    {"POLAR_TO_XY", "COLUMN_BASED_ORIGIN", &polar::column_origin},
    {"POLAR_TO_XY", "X_ORIGIN", &polar::x_origin},
    {"POLAR_TO_XY", "Y_ORIGIN", &polar::y_origin},
    {"POLAR_TO_XY", "DECIMALS", &polar::decimals},
};

using xy_polar = xy_to_polar_options;
// The section is spelled XY_2_POLAR, unlike POLAR_TO_XY and XYZ_TO_POLAR. The string is part of
// the key's address, so respelling it to match would look for the settings under a different
// section. Only a fixed origin is offered here, with no origin columns.
constexpr option_field<xy_polar> xy_to_polar_fields[] = {
    {"XY_2_POLAR", "X_COLUMN", &xy_polar::x_column},
    {"XY_2_POLAR", "Y_COLUMN", &xy_polar::y_column},
    {"XY_2_POLAR", "BEARING_COLUMN", &xy_polar::bearing_column},
    {"XY_2_POLAR", "DISTANCE_COLUMN", &xy_polar::distance_column},
    {"XY_2_POLAR", "X_ORIGIN", &xy_polar::x_origin},
    {"XY_2_POLAR", "Y_ORIGIN", &xy_polar::y_origin},
    {"XY_2_POLAR", "DECIMALS", &xy_polar::decimals},
};

using xyz_polar = xyz_to_polar_options;
// Distance, bearing and inclination each have their own precision key, where the other conversions
// with a precision use a single DECIMALS.
constexpr option_field<xyz_polar> xyz_to_polar_fields[] = {
    {"XYZ_TO_POLAR", "X_COLUMN", &xyz_polar::x_column},
    {"XYZ_TO_POLAR", "Y_COLUMN", &xyz_polar::y_column},
    {"XYZ_TO_POLAR", "Z_COLUMN", &xyz_polar::z_column},
    {"XYZ_TO_POLAR", "DISTANCE_COLUMN", &xyz_polar::distance_column},
    {"XYZ_TO_POLAR", "BEARING_COLUMN", &xyz_polar::bearing_column},
    {"XYZ_TO_POLAR", "INCLINATION_COLUMN", &xyz_polar::inclination_column},
    {"XYZ_TO_POLAR", "DISTANCE_DECIMALS", &xyz_polar::distance_decimals},
    {"XYZ_TO_POLAR", "BEARING_DECIMALS", &xyz_polar::bearing_decimals},
    {"XYZ_TO_POLAR", "INCLINATION_DECIMALS", &xyz_polar::inclination_decimals},
};

using xy = xy_transform_options;
// Shift, rescale and rotate share one struct, and x_amount and y_amount change meaning with the
// table that filled them: offsets here, scalers or a rotation origin in the next two. A value of
// 10 in x_amount is thus X_OFFSET 10 after mode 23 but X_SCALER 10 after mode 14, so the struct
// must be used with the mode it was read for.
constexpr option_field<xy> shift_xy_fields[] = {
    {"SHIFT_XY", "X_INPUT", &xy::x_input},   {"SHIFT_XY", "Y_INPUT", &xy::y_input},
    {"SHIFT_XY", "X_OUTPUT", &xy::x_output}, {"SHIFT_XY", "Y_OUTPUT", &xy::y_output},
    {"SHIFT_XY", "X_OFFSET", &xy::x_amount}, {"SHIFT_XY", "Y_OFFSET", &xy::y_amount},
    {"SHIFT_XY", "DECIMALS", &xy::decimals},
};
// Same members as the shift table, with the amounts taken from X_SCALER and Y_SCALER. The separate
// section keeps a stored scale factor from being picked up as an offset.
constexpr option_field<xy> rescale_xy_fields[] = {
    {"RESCALE_XY", "X_INPUT", &xy::x_input},   {"RESCALE_XY", "Y_INPUT", &xy::y_input},
    {"RESCALE_XY", "X_OUTPUT", &xy::x_output}, {"RESCALE_XY", "Y_OUTPUT", &xy::y_output},
    {"RESCALE_XY", "X_SCALER", &xy::x_amount}, {"RESCALE_XY", "Y_SCALER", &xy::y_amount},
    {"RESCALE_XY", "DECIMALS", &xy::decimals},
};
// Here x_amount and y_amount carry the rotation origin, and ANGLE fills a member that the shift
// and rescale tables do not list.
constexpr option_field<xy> rotate_xy_fields[] = {
    {"ROTATE_XY", "X_INPUT", &xy::x_input},   {"ROTATE_XY", "Y_INPUT", &xy::y_input},
    {"ROTATE_XY", "X_OUTPUT", &xy::x_output}, {"ROTATE_XY", "Y_OUTPUT", &xy::y_output},
    {"ROTATE_XY", "X_ORIGIN", &xy::x_amount}, {"ROTATE_XY", "Y_ORIGIN", &xy::y_amount},
    {"ROTATE_XY", "ANGLE", &xy::angle},       {"ROTATE_XY", "DECIMALS", &xy::decimals},
};

// Each conversion reads the GENERAL keys it uses, no more.
using general = utm_general_options;
// Has no NORTHERN_HEMISPHERE row, as the latitude column given to this conversion already tells
// the hemisphere.
constexpr option_field<general> lon_lat_to_utm_general_fields[] = {
    {"GENERAL", "UTM_DATUM", &general::datum},
    {"GENERAL", "UTM_AUTOZONE", &general::automatic_zone},
    {"GENERAL", "UTM_ZONE", &general::zone},
    {"GENERAL", "UTM_METRIC", &general::metric},
};
// Has no UTM_AUTOZONE row: an easting and northing do not identify their zone, so the zone has to
// be given. The hemisphere is needed for the same reason, since UTM northings are counted
// differently south of the equator.
constexpr option_field<general> utm_to_lon_lat_general_fields[] = {
    {"GENERAL", "NORTHERN_HEMISPHERE", &general::northern},
    {"GENERAL", "UTM_DATUM", &general::datum},
    {"GENERAL", "UTM_ZONE", &general::zone},
    {"GENERAL", "UTM_METRIC", &general::metric},
};
// Lists every key found in the two GENERAL tables above, and conversion_tables relies on that by
// declaring this one alone. A GENERAL key added to either of the others must be added here too, or
// be declared in some other way.
constexpr option_field<general> offset_to_utm_general_fields[] = {
    {"GENERAL", "NORTHERN_HEMISPHERE", &general::northern},
    {"GENERAL", "UTM_DATUM", &general::datum},
    {"GENERAL", "UTM_AUTOZONE", &general::automatic_zone},
    {"GENERAL", "UTM_ZONE", &general::zone},
    {"GENERAL", "UTM_METRIC", &general::metric},
};

using utm = utm_conversion_options;
// The datum, zone and unit settings are not in this section; they come from GENERAL and go into
// the nested utm member in a second read.
constexpr option_field<utm> lon_lat_to_utm_fields[] = {
    {"LONLAT2UTM", "LON_COLUMN", &utm::lon_column}, {"LONLAT2UTM", "LAT_COLUMN", &utm::lat_column},
    {"LONLAT2UTM", "X_COLUMN", &utm::x_column},     {"LONLAT2UTM", "Y_COLUMN", &utm::y_column},
    {"LONLAT2UTM", "DECIMALS", &utm::decimals},
};
// Same five keys and members as LONLAT2UTM under another section, so the two directions can
// remember different columns. Which pair is source and which is target follows from the mode, not
// from the struct.
constexpr option_field<utm> utm_to_lon_lat_fields[] = {
    {"UTM2LONLAT", "X_COLUMN", &utm::x_column},     {"UTM2LONLAT", "Y_COLUMN", &utm::y_column},
    {"UTM2LONLAT", "LON_COLUMN", &utm::lon_column}, {"UTM2LONLAT", "LAT_COLUMN", &utm::lat_column},
    {"UTM2LONLAT", "DECIMALS", &utm::decimals},
};

using offset = offset_to_utm_options;
// As with the other UTM conversions, the projection settings are left out here and read from
// GENERAL through offset_to_utm_general_fields.
constexpr option_field<offset> offset_to_utm_fields[] = {
    {"OFFSET_to_UTM", "LONGITUDE_COLUMN", &offset::lon_column},
    {"OFFSET_to_UTM", "LATITUDE_COLUMN", &offset::lat_column},
    {"OFFSET_to_UTM", "EW_OFFSET_COLUMN", &offset::ew_column},
    {"OFFSET_to_UTM", "NS_OFFSET_COLUMN", &offset::ns_column},
    {"OFFSET_to_UTM", "EASTING_COLUMN", &offset::east_column},
    {"OFFSET_to_UTM", "NORTHING_COLUMN", &offset::north_column},
    {"OFFSET_to_UTM", "OUTPUT_UNITS", &offset::units},
    {"OFFSET_2_UTM", "DECIMALS", &offset::decimals},
};

constexpr option_field<stardate_options> stardate_option_fields[] = {
    {"STARDATE", "INPUT_COLUMN", &stardate_options::input},
    {"STARDATE", "OUTPUT_COLUMN", &stardate_options::output},
    {"STARDATE", "INPUT_FORMAT", &stardate_options::format},
    {"STARDATE", "PREVIOUS_CENTURY", &stardate_options::previous_century},
    {"STARDATE", "DECIMALS", &stardate_options::decimals},
};

using pairs = beta_pairs_options;
// RIGHT_HAND_RULE also appears in BETA_INTERSECTIONS, but the section is part of the address, so
// the two flags are stored and changed independently.
constexpr option_field<pairs> beta_pairs_fields[] = {
    {"BETA_PAIRS", "RIGHT_HAND_RULE", &pairs::right_hand}, {"BETA_PAIRS", "DIR_1_COLUMN", &pairs::dir1},
    {"BETA_PAIRS", "DIP_1_COLUMN", &pairs::dip1},          {"BETA_PAIRS", "DIR_2_COLUMN", &pairs::dir2},
    {"BETA_PAIRS", "DIP_2_COLUMN", &pairs::dip2},          {"BETA_PAIRS", "BEARING_COLUMN", &pairs::bearing_column},
    {"BETA_PAIRS", "PLUNGE_COLUMN", &pairs::plunge_column},
};

using intersections = beta_intersections_options;
// Names an output file and a view flag where BETA_PAIRS names result columns, so this computation
// has no output column to configure.
constexpr option_field<intersections> beta_intersections_fields[] = {
    {"BETA_INTERSECTIONS", "DIR_COLUMN", &intersections::dir_column},
    {"BETA_INTERSECTIONS", "DIP_COLUMN", &intersections::dip_column},
    {"BETA_INTERSECTIONS", "RIGHT_HAND_RULE", &intersections::right_hand},
    {"BETA_INTERSECTIONS", "OUTPUT_FILE", &intersections::output_file},
    {"BETA_INTERSECTIONS", "VIEW_OUTPUT", &intersections::view},
};

using rotate = rotate_planes_options;
// Input and output have separate handedness flags, so planes can be read in one convention and
// written in the other. Code that uses the struct must not apply one flag to both sides.
constexpr option_field<rotate> rotate_planes_fields[] = {
    {"ROTATE_PLANES", "INPUT_DIRECTION_COLUMN", &rotate::in_dir},
    {"ROTATE_PLANES", "INPUT_DIP_COLUMN", &rotate::in_dip},
    {"ROTATE_PLANES", "OUTPUT_DIRECTION_COLUMN", &rotate::out_dir},
    {"ROTATE_PLANES", "OUTPUT_DIP_COLUMN", &rotate::out_dip},
    {"ROTATE_PLANES", "RIGHT_HANDED_INPUT", &rotate::right_in},
    {"ROTATE_PLANES", "RIGHT_HANDED_OUTPUT", &rotate::right_out},
    {"ROTATE_PLANES", "AXIS_BEARING", &rotate::axis_bearing},
    {"ROTATE_PLANES", "AXIS_PLUNGE", &rotate::axis_plunge},
    {"ROTATE_PLANES", "ROTATION_AMOUNT", &rotate::amount},
};

using dxf = dxf_conversion_options;
// Shares its struct with the text export below. The members for output and delimiter have no row
// here, just as the columns and first_row have none there, so only the members matching the chosen
// mode carry stored settings.
constexpr option_field<dxf> dxf_to_sheet_fields[] = {
    {"DXF2XYZ", "INPUT_FILE", &dxf::input},       {"DXF2XYZ", "X_COLUMN", &dxf::x_column},
    {"DXF2XYZ", "Y_COLUMN", &dxf::y_column},      {"DXF2XYZ", "Z_COLUMN", &dxf::z_column},
    {"DXF2XYZ", "STARTING_ROW", &dxf::first_row}, {"DXF2XYZ", "DECIMATION_INTERVAL", &dxf::interval},
};
// ASCII_FILE fills output. INPUT_FILE and DECIMATION_INTERVAL repeat keys of DXF2XYZ under a
// second section, so setting an interval for one target leaves the other unchanged.
constexpr option_field<dxf> dxf_to_text_fields[] = {
    {"DXF2XYZ_ASCII", "INPUT_FILE", &dxf::input},
    {"DXF2XYZ_ASCII", "ASCII_FILE", &dxf::output},
    {"DXF2XYZ_ASCII", "DECIMATION_INTERVAL", &dxf::interval},
    {"DXF2XYZ_ASCII", "DELIMITER", &dxf::delimiter},
};

// No other code here refers to this object; constructing it is what registers the callback under
// the given name. The callback captures nothing and builds a fresh list, so it depends only on the
// constant tables and gives the same keys each time it runs.
const option_table_registration conversion_tables("datasheet conversions", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, azimuth_to_quadrant_fields);
    append_declared_keys(keys, quadrant_to_azimuth_fields);
    append_declared_keys(keys, strike_to_dip_direction_fields);
    append_declared_keys(keys, decimal_to_dms_fields);
    append_declared_keys(keys, dms_to_decimal_fields);
    append_declared_keys(keys, polar_to_xy_fields);
    append_declared_keys(keys, xy_to_polar_fields);
    append_declared_keys(keys, xyz_to_polar_fields);
    append_declared_keys(keys, shift_xy_fields);
    append_declared_keys(keys, rescale_xy_fields);
    append_declared_keys(keys, rotate_xy_fields);
    // Stands for all three GENERAL tables, as its five keys include the four of each of the
    // others. Appending those as well would put keys such as UTM_DATUM in the list more than once.
    append_declared_keys(keys, offset_to_utm_general_fields);
    append_declared_keys(keys, lon_lat_to_utm_fields);
    append_declared_keys(keys, utm_to_lon_lat_fields);
    append_declared_keys(keys, offset_to_utm_fields);
    append_declared_keys(keys, stardate_option_fields);
    append_declared_keys(keys, beta_pairs_fields);
    append_declared_keys(keys, beta_intersections_fields);
    append_declared_keys(keys, rotate_planes_fields);
    append_declared_keys(keys, dxf_to_sheet_fields);
    append_declared_keys(keys, dxf_to_text_fields);
    return keys;
});

// This table and the ones after it are declared through their own registrations, apart from the
// conversions, because they are reached through separate read functions and not through a
// conversion mode.
constexpr option_field<cluster_options> cluster_fields[] = {
    {"CLUSTER", "ID_COLUMN", &cluster_options::id_column},
    {"CLUSTER", "START_COLUMN", &cluster_options::start_column},
    {"CLUSTER", "END_COLUMN", &cluster_options::end_column},
    {"CLUSTER", "OUTPUT_FILE", &cluster_options::output_file},
    {"CLUSTER", "WIDTH", &cluster_options::width},
    {"CLUSTER", "TOLERANCE", &cluster_options::tolerance},
};

// Has the same shape as the larger registrations although it holds one table, so a further cluster
// table needs just one more append.
const option_table_registration cluster_table("cluster analysis", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, cluster_fields);
    return keys;
});

// The three COMPUTE flags are listed beside the output columns they are named for, and the rows
// are unconditional: a column setting is read even when its flag is off. Code using the struct has
// to test the flag before it uses the column.
constexpr option_field<linestat_options> linestat_fields[] = {
    {"LINESTAT", "X1_COLUMN", &linestat_options::x1_column},
    {"LINESTAT", "Y1_COLUMN", &linestat_options::y1_column},
    {"LINESTAT", "X2_COLUMN", &linestat_options::x2_column},
    {"LINESTAT", "Y2_COLUMN", &linestat_options::y2_column},
    {"LINESTAT", "BEARING_COLUMN", &linestat_options::bearing_column},
    {"LINESTAT", "LENGTH_COLUMN", &linestat_options::length_column},
    {"LINESTAT", "MIDPOINT_X_COLUMN", &linestat_options::midpoint_x_column},
    {"LINESTAT", "MIDPOINT_Y_COLUMN", &linestat_options::midpoint_y_column},
    {"LINESTAT", "COMPUTE_BEARINGS", &linestat_options::compute_bearings},
    {"LINESTAT", "COMPUTE_LENGTHS", &linestat_options::compute_lengths},
    {"LINESTAT", "COMPUTE_MIDPOINTS", &linestat_options::compute_midpoints},
};

constexpr option_field<locate_point_options> locate_point_fields[] = {
    {"LOCATE_POINT", "X_COLUMN", &locate_point_options::x_column},
    {"LOCATE_POINT", "Y_COLUMN", &locate_point_options::y_column},
    {"LOCATE_POINT", "EASTING", &locate_point_options::easting},
    {"LOCATE_POINT", "NORTHING", &locate_point_options::northing},
};

// Spans two sections: the filter settings are under UNIVARIATE, the two titles under IDATA_STATS.
// Since the section is given row by row, one read fills the struct from both.
constexpr option_field<univariate_options> univariate_fields[] = {
    {"UNIVARIATE", "INPUT_COLUMN", &univariate_options::input_column},
    {"UNIVARIATE", "MIN_FILTER", &univariate_options::min_filter},
    {"UNIVARIATE", "MIN_FILTER_CUTOFF", &univariate_options::min_cutoff},
    {"UNIVARIATE", "MAX_FILTER", &univariate_options::max_filter},
    {"UNIVARIATE", "MAX_FILTER_CUTOFF", &univariate_options::max_cutoff},
    {"IDATA_STATS", "PRIMARY_TITLE", &univariate_options::primary_title},
    {"IDATA_STATS", "SECONDARY_TITLE", &univariate_options::secondary_title},
};

// Covers three readers at once. The univariate table brings its IDATA_STATS keys along, so those
// need no registration of their own here.
const option_table_registration column_statistics_tables("column statistics", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, linestat_fields);
    append_declared_keys(keys, locate_point_fields);
    append_declared_keys(keys, univariate_fields);
    return keys;
});

// Kept apart from the solid tools' own tables because two of them, the G filter and the tube
// filter, attach these settings to their options. Both see the same stored values, so a change
// made for one shows up in the other.
constexpr option_field<block_diagram_options> block_diagram_fields[] = {
    {"GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", &block_diagram_options::include},
    {"GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", &block_diagram_options::isosurface},
    {"GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", &block_diagram_options::voxel_style},
};

using gfilter = solid_gfilter_options;
// The upper and lower halves mirror each other row for row: filter, replacement, selective, min,
// max. When adding a setting to one half, check the pairing, since a pointer to the other half's
// member of the same type would compile. The diagram member has no row, because
// read_solid_gfilter_options fills it from another table.
constexpr option_field<gfilter> solid_gfilter_fields[] = {
    {"SOLID_G_FILTER_0", "INPUT_SOLID", &gfilter::input_solid},
    {"SOLID_G_FILTER_0", "INPUT_GRID", &gfilter::input_grid},
    {"SOLID_G_FILTER_0", "OUTPUT_FILE", &gfilter::output_file},
    {"SOLID_G_FILTER_0", "UPPER_FILTER", &gfilter::upper_filter},
    {"SOLID_G_FILTER_0", "UPPER_REPLACEMENT", &gfilter::upper_replacement},
    {"SOLID_G_FILTER_0", "UPPER_SELECTIVE", &gfilter::upper_selective},
    {"SOLID_G_FILTER_0", "UPPER_MIN", &gfilter::upper_min},
    {"SOLID_G_FILTER_0", "UPPER_MAX", &gfilter::upper_max},
    {"SOLID_G_FILTER_0", "LOWER_FILTER", &gfilter::lower_filter},
    {"SOLID_G_FILTER_0", "LOWER_REPLACEMENT", &gfilter::lower_replacement},
    {"SOLID_G_FILTER_0", "LOWER_SELECTIVE", &gfilter::lower_selective},
    {"SOLID_G_FILTER_0", "LOWER_MIN", &gfilter::lower_min},
    {"SOLID_G_FILTER_0", "LOWER_MAX", &gfilter::lower_max},
};

using init = solid_init_options;
// UNIFORM and NORMAL are two independent keys, so the table itself does not rule out both being on
// or both off. The values belonging to either choice are listed regardless of the flags.
constexpr option_field<init> solid_init_fields[] = {
    {"SOLID_INITIALIZE", "FILE_NAME", &init::file_name}, {"SOLID_INITIALIZE", "UNIFORM", &init::uniform},
    {"SOLID_INITIALIZE", "DEFAULT_G", &init::default_g}, {"SOLID_INITIALIZE", "NORMAL", &init::normal},
    {"SOLID_INITIALIZE", "MIN_VALUE", &init::min_value}, {"SOLID_INITIALIZE", "MAX_VALUE", &init::max_value},
    {"SOLID_INITIALIZE", "MEAN", &init::mean},           {"SOLID_INITIALIZE", "DEVIATION", &init::deviation},
};

using tube = tube_filter_options;
// Each row describes one end point column, file or cutoff of the tool itself; the diagram settings
// are added by read_tube_filter_options. NULL_VALUE is listed whether or not NULLIFY_INTERIOR is
// on.
constexpr option_field<tube> tube_filter_fields[] = {
    {"TUBE_FILTER", "X1_COLUMN", &tube::x1_column},
    {"TUBE_FILTER", "Y1_COLUMN", &tube::y1_column},
    {"TUBE_FILTER", "Z1_COLUMN", &tube::z1_column},
    {"TUBE_FILTER", "X2_COLUMN", &tube::x2_column},
    {"TUBE_FILTER", "Y2_COLUMN", &tube::y2_column},
    {"TUBE_FILTER", "Z2_COLUMN", &tube::z2_column},
    {"TUBE_FILTER", "INPUT_FILE", &tube::input_file},
    {"TUBE_FILTER", "OUTPUT_FILE", &tube::output_file},
    {"TUBE_FILTER", "CUTOFF_DISTANCE", &tube::cutoff},
    {"TUBE_FILTER", "NULLIFY_INTERIOR", &tube::nullify_interior},
    {"TUBE_FILTER", "NULL_VALUE", &tube::null_value},
};

// The block diagram table is appended once although two readers use it, which keeps its keys from
// being declared twice. Declaring follows the tables, not the structs that end up holding the
// values.
const option_table_registration solid_filter_tables("datasheet solid filters", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, block_diagram_fields);
    append_declared_keys(keys, solid_gfilter_fields);
    append_declared_keys(keys, solid_init_fields);
    append_declared_keys(keys, tube_filter_fields);
    return keys;
});

using cc_constant_math = column_constant_math_options;
// Differs from COLUMN_MATH in taking a CONSTANT where that section has a third column. Both have
// an OPERATION key, told apart by section alone.
constexpr option_field<cc_constant_math> column_constant_math_fields[] = {
    {"COLUMN_AND_CONSTANT_MATH", "COLUMN_A", &cc_constant_math::a_column},
    {"COLUMN_AND_CONSTANT_MATH", "COLUMN_B", &cc_constant_math::b_column},
    {"COLUMN_AND_CONSTANT_MATH", "CONSTANT", &cc_constant_math::constant},
    {"COLUMN_AND_CONSTANT_MATH", "OPERATION", &cc_constant_math::operation},
    {"COLUMN_AND_CONSTANT_MATH", "DECIMALS", &cc_constant_math::decimals},
};

using cc_column_math = column_math_options;
constexpr option_field<cc_column_math> column_math_fields[] = {
    {"COLUMN_MATH", "COLUMN_A", &cc_column_math::a_column},   {"COLUMN_MATH", "COLUMN_B", &cc_column_math::b_column},
    {"COLUMN_MATH", "COLUMN_C", &cc_column_math::c_column},   {"COLUMN_MATH", "OPERATION", &cc_column_math::operation},
    {"COLUMN_MATH", "DECIMALS", &cc_column_math::decimals},
};

using cc_absolute = column_absolute_options;
constexpr option_field<cc_absolute> column_absolute_fields[] = {
    {"COLUMN_ABSOLUTE", "INPUT_COLUMN", &cc_absolute::input},
    {"COLUMN_ABSOLUTE", "OUTPUT_COLUMN", &cc_absolute::output},
    {"COLUMN_ABSOLUTE", "DECIMALS", &cc_absolute::decimals},
};

using cc_column_filter = column_filter_options;
// The low and high stops are two independent groups of flag, cutoff and replacement, so either can
// be used alone. Nothing in the table relates the two cutoffs to each other.
constexpr option_field<cc_column_filter> column_filter_fields[] = {
    {"COLUMN_FILTER", "COLUMN", &cc_column_filter::column},
    {"COLUMN_FILTER", "LOW_STOP_FILTER", &cc_column_filter::low},
    {"COLUMN_FILTER", "LOW_STOP_CUTOFF", &cc_column_filter::low_cutoff},
    {"COLUMN_FILTER", "LOW_STOP_REPLACEMENT", &cc_column_filter::low_text},
    {"COLUMN_FILTER", "HIGH_STOP_FILTER", &cc_column_filter::high},
    {"COLUMN_FILTER", "HIGH_STOP_CUTOFF", &cc_column_filter::high_cutoff},
    {"COLUMN_FILTER", "HIGH_STOP_REPLACEMENT", &cc_column_filter::high_text},
};

using cc_column_fix = column_fix_options;
// STARTING_COLUMN and ENDING_COLUMN give a span of columns, unlike the single-column tools around
// it. The two are passed on as stored, with no ordering applied here.
constexpr option_field<cc_column_fix> column_fix_fields[] = {
    {"COLUMN_FIX", "STARTING_COLUMN", &cc_column_fix::first},
    {"COLUMN_FIX", "ENDING_COLUMN", &cc_column_fix::last},
    {"COLUMN_FIX", "OPERATION", &cc_column_fix::operation},
    {"COLUMN_FIX", "DECIMALS", &cc_column_fix::decimals},
};

using cc_increment = increment_options;
// INCREMENT is both the section and one of its keys; the key fills step. With INITIAL_VALUE 5 and
// INCREMENT 2, the struct holds initial 5 and step 2.
constexpr option_field<cc_increment> increment_fields[] = {
    {"INCREMENT", "COLUMN", &cc_increment::column},       {"INCREMENT", "INITIAL_VALUE", &cc_increment::initial},
    {"INCREMENT", "INCREMENT", &cc_increment::step},      {"INCREMENT", "DECIMALS", &cc_increment::decimals},
    {"INCREMENT", "STARTING_ROW", &cc_increment::first_row}, {"INCREMENT", "ENDING_ROW", &cc_increment::last_row},
};

using cc_merge = column_merge_options;
constexpr option_field<cc_merge> column_merge_fields[] = {
    {"COLUMN_MERGE", "COLUMN_A", &cc_merge::a_column},
    {"COLUMN_MERGE", "COLUMN_B", &cc_merge::b_column},
    {"COLUMN_MERGE", "COLUMN_C", &cc_merge::c_column},
    {"COLUMN_MERGE", "SEPARATOR", &cc_merge::separator},
};

using cc_row_sort = row_sort_options;
// ASCENDING and NUMERIC are separate flags, which gives four combinations of direction and
// comparison for the one index column.
constexpr option_field<cc_row_sort> row_sort_fields[] = {
    {"ROW_SORT", "INDEX_COLUMN", &cc_row_sort::index_column},
    {"ROW_SORT", "ASCENDING", &cc_row_sort::ascending},
    {"ROW_SORT", "NUMERIC", &cc_row_sort::numeric},
};

using cc_normalize = normalize_column_options;
// MIN_VALUE and MAX_VALUE fill low and high. RANDOM_COLUMN uses the same key and member names for
// its own range, kept apart by section and struct.
constexpr option_field<cc_normalize> normalize_column_fields[] = {
    {"NORMALIZE_COLUMN", "INPUT_COLUMN", &cc_normalize::input}, {"NORMALIZE_COLUMN", "OUTPUT_COLUMN", &cc_normalize::output},
    {"NORMALIZE_COLUMN", "MIN_VALUE", &cc_normalize::low},      {"NORMALIZE_COLUMN", "MAX_VALUE", &cc_normalize::high},
    {"NORMALIZE_COLUMN", "DECIMALS", &cc_normalize::decimals},
};

using cc_standardize = standardize_column_options;
constexpr option_field<cc_standardize> standardize_column_fields[] = {
    {"STANDARDIZE_COLUMN", "INPUT_COLUMN", &cc_standardize::input},
    {"STANDARDIZE_COLUMN", "OUTPUT_COLUMN", &cc_standardize::output},
    {"STANDARDIZE_COLUMN", "ABSOLUTES", &cc_standardize::absolutes},
    {"STANDARDIZE_COLUMN", "DECIMALS", &cc_standardize::decimals},
};

using cc_uniform = random_column_options;
// The bounds of the drawn values are MIN_VALUE and MAX_VALUE; the normal variant below replaces
// these two rows with MEAN and STANDARD_DEVIATION and keeps the other four keys.
constexpr option_field<cc_uniform> random_column_fields[] = {
    {"RANDOM_COLUMN", "OUTPUT_COLUMN", &cc_uniform::column}, {"RANDOM_COLUMN", "STARTING_ROW", &cc_uniform::first_row},
    {"RANDOM_COLUMN", "ENDING_ROW", &cc_uniform::last_row},  {"RANDOM_COLUMN", "DECIMALS", &cc_uniform::decimals},
    {"RANDOM_COLUMN", "MIN_VALUE", &cc_uniform::low},        {"RANDOM_COLUMN", "MAX_VALUE", &cc_uniform::high},
};

using cc_normal = random_normal_column_options;
// Uses its own section even for the keys it shares with RANDOM_COLUMN, so the output column and
// row range of one tool do not carry over to the other.
constexpr option_field<cc_normal> random_normal_column_fields[] = {
    {"RANDOM_NORMAL_COLUMN", "OUTPUT_COLUMN", &cc_normal::column},
    {"RANDOM_NORMAL_COLUMN", "STARTING_ROW", &cc_normal::first_row},
    {"RANDOM_NORMAL_COLUMN", "ENDING_ROW", &cc_normal::last_row},
    {"RANDOM_NORMAL_COLUMN", "DECIMALS", &cc_normal::decimals},
    {"RANDOM_NORMAL_COLUMN", "MEAN", &cc_normal::mean},
    {"RANDOM_NORMAL_COLUMN", "STANDARD_DEVIATION", &cc_normal::deviation},
};

// One append for each column tool read at the end of the file. Leaving one out would still compile
// and its reader would still be built, but the keys would be absent from this declared list.
const option_table_registration column_computation_tables("column computations", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, column_constant_math_fields);
    append_declared_keys(keys, column_math_fields);
    append_declared_keys(keys, column_absolute_fields);
    append_declared_keys(keys, column_filter_fields);
    append_declared_keys(keys, column_fix_fields);
    append_declared_keys(keys, increment_fields);
    append_declared_keys(keys, column_merge_fields);
    append_declared_keys(keys, row_sort_fields);
    append_declared_keys(keys, normalize_column_fields);
    append_declared_keys(keys, standardize_column_fields);
    append_declared_keys(keys, random_column_fields);
    append_declared_keys(keys, random_normal_column_fields);
    return keys;
});

} // namespace

// Public as well as used by the two solid filter readers below, so the diagram settings can be
// read without a filter.
block_diagram_options read_block_diagram_options() { return read_table(block_diagram_fields); }

// Combines two tables: the filter's own section and the shared block diagram section. The order
// matters, because read_table produces the whole struct; assigning diagram first and reading
// afterwards would replace it.
solid_gfilter_options read_solid_gfilter_options()
{
    solid_gfilter_options o = read_table(solid_gfilter_fields);
    o.diagram = read_block_diagram_options();
    return o;
}

// Takes no diagram settings, unlike its two neighbours, so a single table read completes it.
solid_init_options read_solid_init_options() { return read_table(solid_init_fields); }

// Follows the same two steps as the G filter, and its diagram part comes from the same
// GENERIC_BLOCK_DIAGRAM section.
tube_filter_options read_tube_filter_options()
{
    tube_filter_options o = read_table(tube_filter_fields);
    o.diagram = read_block_diagram_options();
    return o;
}

linestat_options read_linestat_options() { return read_table(linestat_fields); }
locate_point_options read_locate_point_options() { return read_table(locate_point_fields); }
univariate_options read_univariate_options() { return read_table(univariate_fields); }

// Picks the tables by conversion mode and fills only the matching member of the result. Several
// modes share a member: bearing serves 2, 13 and 18, xy_transform serves 14, 16 and 23, and utm
// serves 10 and 19. The caller must therefore keep the mode along with the result to interpret it.
conversion_options read_conversion_options(int mode)
{
    // Members not chosen by the mode stay as this default construction leaves them, so reading a
    // member that belongs to another mode yields no stored setting.
    conversion_options o;
    switch (mode) {
    // Names such as o.bearing and o.dms are members of conversion_options; they do not clash with
    // the type aliases of the same name above, since a name after the dot is looked up in the
    // class.
    case 2: read_options(o.bearing, azimuth_to_quadrant_fields); break;
    case 3: read_options(o.beta_intersections, beta_intersections_fields); break;
    case 4: read_options(o.beta_pairs, beta_pairs_fields); break;
    case 6: read_options(o.dms, decimal_to_dms_fields); break;
    case 7: read_options(o.dms, dms_to_decimal_fields); break;
    case 8: read_options(o.dxf, dxf_to_sheet_fields); break;
    case 9: read_options(o.dxf, dxf_to_text_fields); break;
    case 10:
        // The UTM modes need two reads because their settings sit in two sections: columns and
        // precision go into the outer struct, projection settings into its nested utm. Dropping
        // the second read would leave the datum and zone at their defaults.
        read_options(o.utm, lon_lat_to_utm_fields);
        read_options(o.utm.utm, lon_lat_to_utm_general_fields);
        break;
    case 11:
        read_options(o.offset_to_utm, offset_to_utm_fields);
        // Uses the full set of GENERAL keys, with both hemisphere and automatic zone, where modes
        // 10 and 19 each read four of the five.
        read_options(o.offset_to_utm.utm, offset_to_utm_general_fields);
        break;
    case 12: read_options(o.polar_to_xy, polar_to_xy_fields); break;
    case 13: read_options(o.bearing, quadrant_to_azimuth_fields); break;
    case 14: read_options(o.xy_transform, rescale_xy_fields); break;
    case 15: read_options(o.rotate_planes, rotate_planes_fields); break;
    case 16: read_options(o.xy_transform, rotate_xy_fields); break;
    case 17: read_options(o.stardate, stardate_option_fields); break;
    case 18: read_options(o.bearing, strike_to_dip_direction_fields); break;
    case 19:
        read_options(o.utm, utm_to_lon_lat_fields);
        read_options(o.utm.utm, utm_to_lon_lat_general_fields);
        break;
    case 21: read_options(o.xy_to_polar, xy_to_polar_fields); break;
    case 22: read_options(o.xyz_to_polar, xyz_to_polar_fields); break;
    case 23: read_options(o.xy_transform, shift_xy_fields); break;
    // Modes without a case, such as 5 and 20, are not treated as errors here: the caller gets the
    // default-constructed options and no sign that nothing was read.
    default: break;
    }
    return o;
}

cluster_options read_cluster_options() { return read_table(cluster_fields); }

// Each of these readers needs one table and has no nested part, so read_table gives the finished
// struct. The struct type comes from the table's element type, so passing another tool's table by
// mistake would fail to compile unless the two structs were convertible.
column_constant_math_options read_column_constant_math_options() { return read_table(column_constant_math_fields); }
column_math_options read_column_math_options() { return read_table(column_math_fields); }
column_absolute_options read_column_absolute_options() { return read_table(column_absolute_fields); }
column_filter_options read_column_filter_options() { return read_table(column_filter_fields); }
column_fix_options read_column_fix_options() { return read_table(column_fix_fields); }
increment_options read_increment_options() { return read_table(increment_fields); }
column_merge_options read_column_merge_options() { return read_table(column_merge_fields); }
row_sort_options read_row_sort_options() { return read_table(row_sort_fields); }
normalize_column_options read_normalize_column_options() { return read_table(normalize_column_fields); }
standardize_column_options read_standardize_column_options() { return read_table(standardize_column_fields); }
random_column_options read_random_column_options() { return read_table(random_column_fields); }
random_normal_column_options read_random_normal_column_options() { return read_table(random_normal_column_fields); }
