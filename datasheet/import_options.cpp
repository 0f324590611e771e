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

const option_table_registration datasheet_import_tables("datasheet imports", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, laser_fields, "LA_IMPORT");
    append_declared_keys(keys, modpath_fields, "MODPATH_IMPORT");
    return keys;
});

} // namespace

laser_import_options read_laser_import_options() { return read_table(laser_fields, "LA_IMPORT"); }
modpath_options read_modpath_options() { return read_table(modpath_fields, "MODPATH_IMPORT"); }
