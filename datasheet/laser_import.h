#pragma once
// LASER_IMP: the ASCII records of a laser rangefinder (distance, azimuth
// and inclination from one instrument position) as X, Y, Z rows of the
// utilities datasheet, with an optional running point id and symbol.
#include <cstdint>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct laser_import_options;

class TAtlanta {
public:
    // Takes the options of section LA_IMPORT; the error log is
    // Untitled.Txt in the project folder.
    TAtlanta(datasheet_grid& grid, const laser_import_options& options);
    // The import of SOURCE_FILE (see laser_import.cpp): the number of
    // records that could not be read (each named in the error log), or the
    // failure of a file that is not there, cannot be read or is of
    // another format.
    io_result<int64_t> import_records(run_context& context);

    datasheet_grid& grid;
    int x_column = 1, y_column = 2, z_column = 3, id_column = 4, symbol_column = 5;
    std::string file_name;
    double x_instrument = 0, y_instrument = 0, z_instrument = 0;
    int starting_row = 1;
    int decimals = 2;
    bool save_ids = false, save_symbol = false, show_errors = false, la_format = false;
    int64_t starting_id = 1;
    int32_t symbol_number = 14, symbol_colour = 0;
    std::string log_file;
};

// The end of the import: with SHOW_ERRORS, a question whether to view
// the error log when records could not be read.
void offer_laser_error_log(const TAtlanta& importer, int64_t errors);

// The LASER_IMP command: its options read as it starts; false when the
// import failed, its reason shown.
bool run_laser_atlanta_import(datasheet_grid& grid);
