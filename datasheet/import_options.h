#pragma once
// The options of the datasheet's field imports, read from their tables
// when the command starts and handed to the importer.
#include <cstdint>
#include <string>

#include "core/style_records.h"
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
