#pragma once
// The options of the datasheet's field imports, read from their tables
// when the command starts and handed to the importer.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "datasheet/magnetometer_import.h"
#include "datasheet/modpath_import.h"

// LASER_IMP (section LA_IMPORT).
struct laser_import_options {
    std::string source_file;
    double x_instrument = 0, y_instrument = 0, z_instrument = 0;
    int32_t x_column = 1, y_column = 2, z_column = 3, id_column = 4;
    bool save_ids = false;
    int32_t starting_id = 1;
    int32_t symbol_column = 5;
    bool save_symbol = false;
    symbol_value symbol;
    int32_t starting_row = 1, decimals = 2;
    bool show_errors = false, la_format = false;
};

laser_import_options read_laser_import_options();
// MODPATH_IMP (section MODPATH_IMPORT): the struct of modpath_import.h.
modpath_options read_modpath_options();

// GSM19_IMP (section GSM_IMPORT): the struct of magnetometer_import.h.
gsm19_options read_gsm19_options();

// An import of one file and nothing else: SCINTREX (section
// SCINTREX_IMPORT) and GEONICS_EM38.
struct import_file_options {
    std::string input_file;
};
import_file_options read_scintrex_options();
import_file_options read_geonics_em38_options();

// DELORME (section DELORME_GPL), with the UTM conversion of GENERAL.
struct delorme_options {
    std::string input_file;
    bool include_time = false;
    std::string time_format;
    double gmt_offset = 0;
    bool include_lon_lat = false, include_utm = false;
    int32_t ellipsoid = 0;
    bool automatic_zone = false;
    int32_t zone = 0;
    bool metric = false;
    double x_offset = 0, y_offset = 0;
    bool include_elevation = false, include_heading = false;
};
delorme_options read_delorme_options();

// GARMIN_TXT, with the UTM conversion of GENERAL.
struct garmin_text_options {
    std::string input_file;
    bool import_waypoints = false;
    int32_t ellipsoid = 0;
    bool metric = false;
    int32_t zone = 0;
    bool automatic_zone = false;
};
garmin_text_options read_garmin_text_options();
