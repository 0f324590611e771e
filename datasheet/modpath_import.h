#pragma once
// MODPATH_IMP: the pathline output of the MODPATH particle tracker, one
// row per path point with the path number, shifted coordinates, travel
// time, a colour of the time and a sphere size.
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

struct modpath_options {
    std::string input_file;
    double x_offset = 0, y_offset = 0, z_offset = 0;
    int xy_decimals = 2, z_decimals = 2, time_decimals = 2;
    double max_time = 1, sphere_size = 1;
};

// The rows from row 1, then the titles Path, X, Y, Z, Time, Color and
// Size. A file that is not there is refused; a record that is not ten
// numbers ends the import with an error naming the file and line; the
// rows before it stay.
io_error import_modpath_pathlines(const modpath_options& options, datasheet_grid& grid, run_context& context);

// The command with the options of section MODPATH_IMPORT, read as it
// starts; false when the import failed, its reason shown.
bool run_modpath_import(datasheet_grid& grid);
