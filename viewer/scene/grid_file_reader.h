#pragma once
// The viewer's own reader of the main program's grid text file: one
// value per line, the first node's x and y, the node columns and rows
// minus 1, the two spacings, then the node values column after column,
// each column from its first row upwards. Lines after the values (the
// fault block) are not read.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

struct grid_file_data {
    double x_min = 0, y_min = 0;
    int32_t nx = 0, ny = 0;          // highest column and row index
    double x_spacing = 0, y_spacing = 0;
    std::vector<double> values;      // (nx + 1) x (ny + 1), column after column
};

// Reads the grid text file. The node counts are checked against the
// lines that remain before anything is allocated. Failures: the file
// cannot be opened (code cannot_open, text "I/O Error N: Unable to open
// grid FILE - REASON"), a line that is no number or an early end
// (bad_format, the reason with its line).
io_result<grid_file_data> read_grid_file(const std::string& file_name);
// The same on the file's bytes; file_name only names it in messages.
io_result<grid_file_data> parse_grid_text(const std::string& text, const std::string& file_name);
