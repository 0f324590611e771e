#pragma once
// The FILTER command: keeps the rows of a datasheet whose values in up to
// five columns lie inside given ranges. The passing rows go, with the
// sheet's header, to a datasheet file in the project folder, which then
// becomes the sheet's file and is loaded back into the grid.
#include <array>
#include <functional>
#include <string>

#include "core/datasheet_grid.h"
#include "core/io_error.h"

class run_context;

// One of the five filters (settings section FILTER: FILTER_A, COLUMN_A,
// A_MIN, A_MAX, ... E).
struct row_filter {
    bool on = false;
    int32_t column = 1;
    double minimum = 0, maximum = 0;
};
using row_filters = std::array<row_filter, 5>;

// FILTER's options: the five filters and the sheet's file (GENERAL
// ATD_FILE_NAME), read when the command starts (after its dialog).
struct filter_options {
    row_filters filters;
    std::string current_file;
};
filter_options read_filter_options();

// True when the filter is on and the row's cell in its column is empty,
// or reads (text as -1.7e308) below the minimum or above the maximum.
// Both ends are inclusive.
bool row_fails_filter(bool on, int column, double minimum, double maximum, const datasheet_grid& grid, int row);

// The bytes of the filtered file: the header of every column, then each
// row that passes all five filters and holds text in one of columns 1..99,
// as the cells of columns 1..99 (98 TABs) and CR LF. first_lost_cell names
// the first cell beyond column 99 that the file cannot take (empty: none).
std::string filtered_datasheet_text(const datasheet_grid& grid, const row_filters& filters,
                                    std::string& first_lost_cell);

// The file the filtered rows go to: the project folder's "Untitled.atd",
// or, when that is the sheet's own file, the first "Untitled_N.atd"
// beside it that does not exist.
std::string filter_output_file_name(const std::string& current_file);

// The filtered rows of the grid written to filter_output_file_name of the
// sheet's file; output names it. A file that cannot be written has been
// told through the context, and so has a cell beyond column 99.
struct filter_outcome {
    io_error failure;
    std::string output;
};
filter_outcome write_filtered_datasheet(const filter_options& options, const datasheet_grid& grid,
                                        run_context& context);

// The whole command on a grid (nothing for none): the options dialog of
// menu "FILTER" (show_options; false stops), the question whether to save
// the sheet first, the file, which becomes the sheet's file, the reload;
// the sheet is marked modified. The status lines, the save's and the
// write's failures go to the context. What came of it, for the frame to
// end the status line: nothing ran when the dialog or the question was
// given up; otherwise output names the file the sheet now shows, empty
// when the save or the write failed.
struct filter_run {
    bool ran = false;
    std::string output;
};
filter_run run_filter_command(datasheet_grid* grid, const std::function<bool(const std::string& menu)>& show_options,
                              run_context& context);
