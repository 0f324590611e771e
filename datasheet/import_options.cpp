#include "datasheet/import_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using laser_row = option_field<laser_import_options>;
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
constexpr modpath_row modpath_fields[] = {
    {"INPUT_FILE", &modpath_options::input_file},     {"X_OFFSET", &modpath_options::x_offset},
    {"Y_OFFSET", &modpath_options::y_offset},         {"Z_OFFSET", &modpath_options::z_offset},
    {"XY_DECIMALS", &modpath_options::xy_decimals},   {"Z_DECIMALS", &modpath_options::z_decimals},
    {"TIME_DECIMALS", &modpath_options::time_decimals}, {"MAX_TIME", &modpath_options::max_time},
    {"SPHERE_SIZE", &modpath_options::sphere_size},
};

using gsm19_row = option_field<gsm19_options>;
constexpr gsm19_row gsm19_fields[] = {
    {"INPUT_FILE", &gsm19_options::input_file},     {"INCLUDE_IDS", &gsm19_options::include_ids},
    {"ID_COLUMN", &gsm19_options::id_column},       {"INCLUDE_TIME", &gsm19_options::include_time},
    {"TIME_COLUMN", &gsm19_options::time_column},   {"INCLUDE_MAG1", &gsm19_options::include_mag1},
    {"MAG1_COLUMN", &gsm19_options::mag1_column},   {"INCLUDE_MAG2", &gsm19_options::include_mag2},
    {"MAG2_COLUMN", &gsm19_options::mag2_column},
};

constexpr option_field<import_file_options> import_file_fields[] = {
    {"INPUT_FILE", &import_file_options::input_file},
};

using delorme_row = option_field<delorme_options>;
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
constexpr garmin_row garmin_fields[] = {
    {"INPUT_FILE", &garmin_text_options::input_file},
    {"IMPORT_WAYPOINTS", &garmin_text_options::import_waypoints},
    {"GENERAL", "UTM_DATUM", &garmin_text_options::ellipsoid},
    {"GENERAL", "UTM_METRIC", &garmin_text_options::metric},
    {"GENERAL", "UTM_ZONE", &garmin_text_options::zone},
    {"GENERAL", "UTM_AUTOZONE", &garmin_text_options::automatic_zone},
};

const option_table_registration datasheet_import_tables("datasheet imports", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, laser_fields, "LA_IMPORT");
    append_declared_keys(keys, modpath_fields, "MODPATH_IMPORT");
    append_declared_keys(keys, gsm19_fields, "GSM_IMPORT");
    append_declared_keys(keys, import_file_fields, "SCINTREX_IMPORT");
    append_declared_keys(keys, import_file_fields, "GEONICS_EM38");
    append_declared_keys(keys, delorme_fields, "DELORME_GPL");
    append_declared_keys(keys, garmin_fields, "GARMIN_TXT");
    return keys;
});

} // namespace

laser_import_options read_laser_import_options() { return read_table(laser_fields, "LA_IMPORT"); }
modpath_options read_modpath_options() { return read_table(modpath_fields, "MODPATH_IMPORT"); }
gsm19_options read_gsm19_options() { return read_table(gsm19_fields, "GSM_IMPORT"); }
import_file_options read_scintrex_options() { return read_table(import_file_fields, "SCINTREX_IMPORT"); }
import_file_options read_geonics_em38_options() { return read_table(import_file_fields, "GEONICS_EM38"); }
delorme_options read_delorme_options() { return read_table(delorme_fields, "DELORME_GPL"); }
garmin_text_options read_garmin_text_options() { return read_table(garmin_fields, "GARMIN_TXT"); }
