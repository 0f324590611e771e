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

// NEIC_IMPORT (section NEIC): the catalogue file, the first character
// (from 1) and the length of each field, the events' symbol and the depth
// at the start of the colour spectrum, with the UTM conversion of GENERAL.
struct neic_options {
    std::string input_file;
    int32_t lat_start = 1, lat_length = 8, lon_start = 9, lon_length = 9, depth_start = 18, depth_length = 6;
    int32_t mb_start = 24, mb_length = 4, ms_start = 28, ms_length = 4;
    int32_t mag1_start = 32, mag1_length = 4, mag2_start = 36, mag2_length = 4;
    symbol_value symbol;
    bool depth_colouring = true;  // the events are always coloured by depth
    int32_t max_depth = 700;
    int32_t ellipsoid = 0;
    bool automatic_zone = false;
    int32_t zone = 0;
};
neic_options read_neic_options();

// SEGP1_IMP (section SEG_P1_IMPORT).
struct segp1_options {
    std::string input_file;
    symbol_value starting_symbol, labeled_symbol, unlabeled_symbol, end_symbol;
    double minimum_distance = 500;
};
segp1_options read_segp1_options();

// DNEST_IMP (section DRILLNEST_IMPORT).
struct drillnest_options {
    std::string file_name;
};
drillnest_options read_drillnest_options();

// BOREHOLE_SURVEY, with the survey file of TABLES BOREHOLE_SURVEY_TABLE.
struct borehole_survey_options {
    double collar_x = 0, collar_y = 0, collar_z = 0;
    double total_depth = 100, increment = 1;
    std::string survey_file;
    bool save_data = true;
    int32_t decimals = 2;
    bool create_diagram = true;
    // 1 plan (X, Y), 2 section X against Z, 3 section Y against Z, 4 3D tube.
    int32_t orientation = 1;
    double tube_width = 1;
};
borehole_survey_options read_borehole_survey_options();

// ASCII2ATD.
struct ascii_import_options {
    std::string input_file;
    // 1 comma, 2 blank, 3 tab, 4 the first character of delimiter.
    int32_t format = 1;
    std::string delimiter;
    bool includes_header = false, process_header = true;
    int32_t decimation_interval = 1;
};
ascii_import_options read_ascii_import_options();

// HYPACK.
struct hypack_options {
    bool multifile = false;
    std::string file_table, input_file;
    bool remove_duplicates = true;
    double layback = 0;
    bool remove_anomalies = false;
    double threshold = 1;
};
hypack_options read_hypack_options();

// The depth resampling of the datasheet editor (section RESAMPLE), read
// after its options dialog.
struct depth_resample_options {
    int32_t method = 1;  // 1 linear interpolation, 2 the nearest sample
    double starting_depth = 0, ending_depth = 100, interval = 1;
    int32_t depth_decimals = 2, value_decimals = 2;
};
depth_resample_options read_depth_resample_options();

// EM38 (section EM38): the survey and its line file.
struct em38_line_options {
    std::string geonics_file, line_file;
};
em38_line_options read_em38_line_options();
