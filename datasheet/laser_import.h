#pragma once
// LASER_IMP: the ASCII records of a laser rangefinder (distance, azimuth
// and inclination from one instrument position) as X, Y, Z rows of the
// utilities datasheet, with an optional running point id and symbol.
#include <cstdint>
#include <string>

class datasheet_grid;

class TAtlanta {
public:
    // Reads the settings of section LA_IMPORT; the error log is
    // Untitled.Txt in the project folder.
    explicit TAtlanta(datasheet_grid& grid);
    // The import of SOURCE_FILE; see laser_import.cpp.
    void import_records();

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

// The LASER_IMP command.
void run_laser_atlanta_import(datasheet_grid& grid);
