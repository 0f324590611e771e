#pragma once
// The FILTER command: keeps the rows of a datasheet whose values in up to
// five columns lie inside given ranges. The passing rows go, with the
// sheet's header, to a datasheet file in the project folder, which then
// becomes the sheet's file and is loaded back into the grid.
#include <array>
#include <functional>
#include <string>

#include "core/datasheet_grid.h"

// One of the five filters (settings section FILTER: FILTER_A, COLUMN_A,
// A_MIN, A_MAX, ... E).
struct row_filter {
    bool on = false;
    int column = 1;
    double minimum = 0, maximum = 0;
};
using row_filters = std::array<row_filter, 5>;
row_filters read_row_filters();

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

// The whole command on a grid (nothing for none): the options dialog of
// menu "FILTER" (show_options; false stops), the question whether to save
// the sheet first, the file, the reload; the sheet is marked modified.
void run_filter_command(datasheet_grid* grid, const std::function<bool(const std::string& menu)>& show_options);
