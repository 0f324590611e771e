/*
 * Binds the text keys of the datasheet import commands to the members of their option structs.
 * Each table pairs a key with a pointer to the member it fills, and two users share it: the
 * registration object, which declares the keys under a section name, and the read function, which
 * returns a filled struct from the same table and section. A new option therefore needs one new
 * row, while a new command needs a table, a line in the registration and a reader. The section
 * name is spelled out in both places and has to be the same in each.
 */
#include "datasheet/import_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "datasheet/dxf_lines.h"

namespace {

using laser_row = option_field<laser_import_options>;
// The row type ties the table to one struct, so a pointer to a member of another struct does not
// compile. Nothing checks the key's spelling or that it sits beside the right member: X_COLUMN
// paired with y_column would compile if both members have the same type. The rows carry no
// section; it is given where the table is used.
constexpr laser_row laser_fields[] = {
    {"SOURCE_FILE", &laser_import_options::source_file},
    {"X_INSTRUMENT", &laser_import_options::x_instrument},
    {"Y_INSTRUMENT", &laser_import_options::y_instrument},
    {"Z_INSTRUMENT", &laser_import_options::z_instrument},
    {"X_COLUMN", &laser_import_options::x_column},
    {"Y_COLUMN", &laser_import_options::y_column},
    {"Z_COLUMN", &laser_import_options::z_column},
    {"ID_COLUMN", &laser_import_options::id_column},
    {"SAVE_IDS", &laser_import_options::save_ids},
    {"STARTING_ID", &laser_import_options::starting_id},
    {"SYMBOL_COLUMN", &laser_import_options::symbol_column},
    {"SAVE_SYMBOL", &laser_import_options::save_symbol},
    {"SYMBOL", &laser_import_options::symbol},
    {"STARTING_ROW", &laser_import_options::starting_row},
    {"DECIMALS", &laser_import_options::decimals},
    {"SHOW_ERRORS", &laser_import_options::show_errors},
    {"LA_FORMAT", &laser_import_options::la_format},
};

using modpath_row = option_field<modpath_options>;
// Only the key text links a row to the stored option, so a member can be renamed freely, but a
// changed key reads a different option.
constexpr modpath_row modpath_fields[] = {
    {"INPUT_FILE", &modpath_options::input_file},     {"X_OFFSET", &modpath_options::x_offset},
    {"Y_OFFSET", &modpath_options::y_offset},         {"Z_OFFSET", &modpath_options::z_offset},
    {"XY_DECIMALS", &modpath_options::xy_decimals},   {"Z_DECIMALS", &modpath_options::z_decimals},
    {"TIME_DECIMALS", &modpath_options::time_decimals}, {"MAX_TIME", &modpath_options::max_time},
    {"SPHERE_SIZE", &modpath_options::sphere_size},
};

using gsm19_row = option_field<gsm19_options>;
// Each INCLUDE key has a COLUMN key beside it, except that the one for ids is spelled INCLUDE_IDS
// against ID_COLUMN. Add a further quantity as such a pair.
constexpr gsm19_row gsm19_fields[] = {
    {"INPUT_FILE", &gsm19_options::input_file},     {"INCLUDE_IDS", &gsm19_options::include_ids},
    {"ID_COLUMN", &gsm19_options::id_column},       {"INCLUDE_TIME", &gsm19_options::include_time},
    {"TIME_COLUMN", &gsm19_options::time_column},   {"INCLUDE_MAG1", &gsm19_options::include_mag1},
    {"MAG1_COLUMN", &gsm19_options::mag1_column},   {"INCLUDE_MAG2", &gsm19_options::include_mag2},
    {"MAG2_COLUMN", &gsm19_options::mag2_column},
};

// Serves two commands, registered and read once under SCINTREX_IMPORT and once under GEONICS_EM38.
// A row added here appears in both; an option for just one of them needs a table of its own.
constexpr option_field<import_file_options> import_file_fields[] = {
    {"INPUT_FILE", &import_file_options::input_file},
};

using delorme_row = option_field<delorme_options>;
// Rows with two strings name their own section first, which takes the place of the one given with
// the table. X_OFFSET is thus read from DELORME_GPL but UTM_ZONE from GENERAL.
constexpr delorme_row delorme_fields[] = {
    {"INPUT_FILE", &delorme_options::input_file},
    {"INCLUDE_TIME", &delorme_options::include_time},
    {"TIME_FORMAT", &delorme_options::time_format},
    {"GMT_OFFSET", &delorme_options::gmt_offset},
    {"INCLUDE_LON_LAT", &delorme_options::include_lon_lat},
    {"INCLUDE_UTM", &delorme_options::include_utm},
    {"GENERAL", "UTM_DATUM", &delorme_options::ellipsoid},
    {"GENERAL", "UTM_AUTOZONE", &delorme_options::automatic_zone},
    {"GENERAL", "UTM_ZONE", &delorme_options::zone},
    {"GENERAL", "UTM_METRIC", &delorme_options::metric},
    {"X_OFFSET", &delorme_options::x_offset},
    {"Y_OFFSET", &delorme_options::y_offset},
    {"INCLUDE_ELEVATION", &delorme_options::include_elevation},
    {"INCLUDE_HEADING", &delorme_options::include_heading},
};

using garmin_row = option_field<garmin_text_options>;
// The GENERAL keys are the same ones that the delorme table binds, so both commands see one common
// setting. A change to such a key's text has to be made in each table that lists it.
constexpr garmin_row garmin_fields[] = {
    {"INPUT_FILE", &garmin_text_options::input_file},
    {"IMPORT_WAYPOINTS", &garmin_text_options::import_waypoints},
    {"GENERAL", "UTM_DATUM", &garmin_text_options::ellipsoid},
    {"GENERAL", "UTM_METRIC", &garmin_text_options::metric},
    {"GENERAL", "UTM_ZONE", &garmin_text_options::zone},
    {"GENERAL", "UTM_AUTOZONE", &garmin_text_options::automatic_zone},
};

using neic_row = option_field<neic_options>;
// Each field is described by a START and a LENGTH key, and the two must point to members of the
// same field. The GENERAL rows share the UTM settings with the delorme and garmin tables, but
// UTM_METRIC is not bound here, so this command does not get that setting.
constexpr neic_row neic_fields[] = {
    {"INPUT_FILE", &neic_options::input_file},
    {"LAT_START", &neic_options::lat_start},
    {"LAT_LENGTH", &neic_options::lat_length},
    {"LON_START", &neic_options::lon_start},
    {"LON_LENGTH", &neic_options::lon_length},
    {"DEPTH_START", &neic_options::depth_start},
    {"DEPTH_LENGTH", &neic_options::depth_length},
    {"MB_START", &neic_options::mb_start},
    {"MB_LENGTH", &neic_options::mb_length},
    {"MS_START", &neic_options::ms_start},
    {"MS_LENGTH", &neic_options::ms_length},
    {"MAG1_START", &neic_options::mag1_start},
    {"MAG1_LENGTH", &neic_options::mag1_length},
    {"MAG2_START", &neic_options::mag2_start},
    {"MAG2_LENGTH", &neic_options::mag2_length},
    {"SYMBOL", &neic_options::symbol},
    {"DEPTH_COLORING", &neic_options::depth_colouring},
    {"MAX_DEPTH", &neic_options::max_depth},
    {"GENERAL", "UTM_DATUM", &neic_options::ellipsoid},
    {"GENERAL", "UTM_AUTOZONE", &neic_options::automatic_zone},
    {"GENERAL", "UTM_ZONE", &neic_options::zone},
};

using segp1_row = option_field<segp1_options>;
// Key and member differ in places, as ENDPOINT_SYMBOL fills end_symbol; the key is the fixed side
// of the pair.
constexpr segp1_row segp1_fields[] = {
    {"STARTING_POINT_SYMBOL", &segp1_options::starting_symbol},
    {"LABELED_POINTS_SYMBOL", &segp1_options::labeled_symbol},
    {"UNLABELED_POINTS_SYMBOL", &segp1_options::unlabeled_symbol},
    {"ENDPOINT_SYMBOL", &segp1_options::end_symbol},
    {"INPUT_FILE", &segp1_options::input_file},
    {"MINIMUM_DISTANCE", &segp1_options::minimum_distance},
};

// The key here is FILE_NAME, not the INPUT_FILE of most other tables, so this command cannot share
// import_file_fields.
constexpr option_field<drillnest_options> drillnest_fields[] = {
    {"FILE_NAME", &drillnest_options::file_name},
};

using borehole_survey_row = option_field<borehole_survey_options>;
// The survey table's name comes from the section TABLES, the other values from BOREHOLE_SURVEY.
// Searching for its key under the command's own section will not find it.
constexpr borehole_survey_row borehole_survey_fields[] = {
    {"COLLAR_X", &borehole_survey_options::collar_x},
    {"COLLAR_Y", &borehole_survey_options::collar_y},
    {"COLLAR_Z", &borehole_survey_options::collar_z},
    {"TOTAL_DEPTH", &borehole_survey_options::total_depth},
    {"INCREMENT", &borehole_survey_options::increment},
    {"TABLES", "BOREHOLE_SURVEY_TABLE", &borehole_survey_options::survey_file},
    {"SAVE_DATA", &borehole_survey_options::save_data},
    {"DECIMALS", &borehole_survey_options::decimals},
    {"CREATE_DIAGRAM", &borehole_survey_options::create_diagram},
    {"ORIENTATION", &borehole_survey_options::orientation},
    {"WIDTH", &borehole_survey_options::tube_width},
};

using ascii_import_row = option_field<ascii_import_options>;
// INPUT_FORMAT fills the member named format; the other keys match their members.
constexpr ascii_import_row ascii_import_fields[] = {
    {"INPUT_FILE", &ascii_import_options::input_file},
    {"INPUT_FORMAT", &ascii_import_options::format},
    {"DELIMITER", &ascii_import_options::delimiter},
    {"INCLUDES_HEADER", &ascii_import_options::includes_header},
    {"PROCESS_HEADER", &ascii_import_options::process_header},
    {"DECIMATION_INTERVAL", &ascii_import_options::decimation_interval},
};

using hypack_row = option_field<hypack_options>;
// MULTIFILE decides which name run_hypack_import uses: FILE_TABLE when set, INPUT_FILE otherwise.
// THRESHOLD has an effect only with REMOVE_ANOMALIES, and LAYBACK is signed, a negative value
// reversing the shift.
constexpr hypack_row hypack_fields[] = {
    {"MULTIFILE", &hypack_options::multifile},
    {"FILE_TABLE", &hypack_options::file_table},
    {"INPUT_FILE", &hypack_options::input_file},
    {"REMOVE_DUPLICATES", &hypack_options::remove_duplicates},
    {"LAYBACK", &hypack_options::layback},
    {"REMOVE_ANOMALIES", &hypack_options::remove_anomalies},
    {"THRESHOLD", &hypack_options::threshold},
};

using dxf_lines_row = option_field<dxf_lines_options>;
// The four column keys are the ends of a line, X1 and Y1 against X2 and Y2; a swapped member here
// would compile and exchange coordinates without a message.
constexpr dxf_lines_row dxf_lines_fields[] = {
    {"X1_COLUMN", &dxf_lines_options::x1_column},
    {"Y1_COLUMN", &dxf_lines_options::y1_column},
    {"X2_COLUMN", &dxf_lines_options::x2_column},
    {"Y2_COLUMN", &dxf_lines_options::y2_column},
    {"FILE_NAME", &dxf_lines_options::file_name},
};

using depth_resample_row = option_field<depth_resample_options>;
// Depths and values have separate decimals keys, so a change to one leaves the other's rounding
// alone.
constexpr depth_resample_row depth_resample_fields[] = {
    {"RESAMPLE_METHOD", &depth_resample_options::method},
    {"STARTING_DEPTH", &depth_resample_options::starting_depth},
    {"ENDING_DEPTH", &depth_resample_options::ending_depth},
    {"INTERVAL", &depth_resample_options::interval},
    {"DEPTH_DECIMALS", &depth_resample_options::depth_decimals},
    {"VALUE_DECIMALS", &depth_resample_options::value_decimals},
};

using em38_line_row = option_field<em38_line_options>;
// Read under EM38, a different section from the GEONICS_EM38 that uses import_file_fields; the two
// option sets have nothing in common but the similar name.
constexpr em38_line_row em38_line_fields[] = {
    {"GEONICS_FILE", &em38_line_options::geonics_file},
    {"LINE_FILE", &em38_line_options::line_file},
};

// Constructed during static initialization, for its effect alone; no code refers to the name. The
// tables are constexpr and so ready before any such constructor runs, whatever the order of the
// source files. Because the readers live in the same source file, a program that links one of them
// gets this registration too.
const option_table_registration datasheet_import_tables("datasheet imports", [] {
    std::vector<declared_key> keys;
    // The section passed here applies to rows that name none. A table left out of this list can
    // still be read below, but its keys are not declared by this object.
    append_declared_keys(keys, laser_fields, "LA_IMPORT");
    append_declared_keys(keys, modpath_fields, "MODPATH_IMPORT");
    append_declared_keys(keys, gsm19_fields, "GSM_IMPORT");
    append_declared_keys(keys, import_file_fields, "SCINTREX_IMPORT");
    // The second use of the one-row table, so INPUT_FILE is declared separately for each of the
    // two sections.
    append_declared_keys(keys, import_file_fields, "GEONICS_EM38");
    append_declared_keys(keys, delorme_fields, "DELORME_GPL");
    append_declared_keys(keys, garmin_fields, "GARMIN_TXT");
    append_declared_keys(keys, neic_fields, "NEIC");
    append_declared_keys(keys, segp1_fields, "SEG_P1_IMPORT");
    append_declared_keys(keys, drillnest_fields, "DRILLNEST_IMPORT");
    append_declared_keys(keys, borehole_survey_fields, "BOREHOLE_SURVEY");
    append_declared_keys(keys, ascii_import_fields, "ASCII2ATD");
    append_declared_keys(keys, hypack_fields, "HYPACK");
    append_declared_keys(keys, dxf_lines_fields, "DXF2LINES");
    append_declared_keys(keys, em38_line_fields, "EM38");
    append_declared_keys(keys, depth_resample_fields, "RESAMPLE");
    return keys;
});

} // namespace

// No struct is passed in: the table's row type tells read_table what to fill, and the result is
// returned by value, so a caller may change its copy without touching the stored options.
laser_import_options read_laser_import_options() { return read_table(laser_fields, "LA_IMPORT"); }
modpath_options read_modpath_options() { return read_table(modpath_fields, "MODPATH_IMPORT"); }
gsm19_options read_gsm19_options() { return read_table(gsm19_fields, "GSM_IMPORT"); }
import_file_options read_scintrex_options() { return read_table(import_file_fields, "SCINTREX_IMPORT"); }
import_file_options read_geonics_em38_options() { return read_table(import_file_fields, "GEONICS_EM38"); }
// The section given here covers only the rows without one of their own; the UTM settings still
// come from GENERAL.
delorme_options read_delorme_options() { return read_table(delorme_fields, "DELORME_GPL"); }
garmin_text_options read_garmin_text_options() { return read_table(garmin_fields, "GARMIN_TXT"); }
neic_options read_neic_options() { return read_table(neic_fields, "NEIC"); }
segp1_options read_segp1_options() { return read_table(segp1_fields, "SEG_P1_IMPORT"); }
drillnest_options read_drillnest_options() { return read_table(drillnest_fields, "DRILLNEST_IMPORT"); }
borehole_survey_options read_borehole_survey_options() { return read_table(borehole_survey_fields, "BOREHOLE_SURVEY"); }
ascii_import_options read_ascii_import_options() { return read_table(ascii_import_fields, "ASCII2ATD"); }
// Supplies the options that run_hypack_import takes; the import itself reads no keys, so it can
// also be run on a struct filled by hand.
hypack_options read_hypack_options() { return read_table(hypack_fields, "HYPACK"); }
dxf_lines_options read_dxf_lines_options() { return read_table(dxf_lines_fields, "DXF2LINES"); }
// The section is RESAMPLE, shorter than the table's name, and has to match the registration's line
// for depth_resample_fields.
depth_resample_options read_depth_resample_options() { return read_table(depth_resample_fields, "RESAMPLE"); }
em38_line_options read_em38_line_options() { return read_table(em38_line_fields, "EM38"); }
