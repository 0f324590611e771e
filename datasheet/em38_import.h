#pragma once
// The Geonics EM38 imports: EM38 spreads the readings of each survey line
// evenly between the line's end points from a line-definition file;
// GEONICS_EM38 copies the time and magnitude columns of a text dump.
#include <array>
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;

inline constexpr int em38_max_lines = 400;

class em38_object {
public:
    struct line_entry {
        bool defined = false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };

    // Reads the line-definition file, then the data file from its second
    // line, and writes Line, X, Y and Z rows from row 1.
    // The lines it cannot place are told through the context, and the
    // import goes on.
    io_error import_lines(const std::string& data_file, const std::string& line_file, datasheet_grid& grid,
                          run_context& context);
    // Writes the count readings of line number into rows from row + 1 on,
    // spread from the line's start to its end; row ends at the last.
    void place_line_readings(datasheet_grid& grid, int line_number, const std::string& readings_file, int count,
                             int& row);

    std::array<line_entry, em38_max_lines + 1> lines{};  // 1 .. 400
};

// The EM38 command: a file that cannot be read is its failure; after an
// import the sheet counts as modified.
io_error run_em38_import(const std::string& data_file, const std::string& line_file, datasheet_grid& grid,
                         run_context& context);

// GEONICS_EM38: from line 4 on, characters 30 to 40 (time) and 19 to 28
// (magnitude) into columns 1 and 2 of rows 1, 2 ...
io_error import_em38_time_magnitude(const std::string& file, datasheet_grid& grid, run_context& context);
// The command with its INPUT_FILE read as it starts; false when the import
// failed, its reason shown.
bool run_geonics_em38_import(datasheet_grid& grid);
