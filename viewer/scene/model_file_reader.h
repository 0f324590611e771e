#pragma once
// The viewer's own reader of the main program's solid model text file:
// one value per line; for x, y and z in turn the minimum, the maximum,
// the spacing and the node count minus 1; then the node values level by
// level from the lowest z, within a level row by row from the lowest y,
// within a row node by node from the lowest x.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

struct model_file_axis {
    double minimum = 0, maximum = 0, spacing = 0;
    int32_t count = 0;   // highest node index
};

struct model_file_data {
    model_file_axis x, y, z;
    // (x.count + 1) x (y.count + 1) x (z.count + 1) values in file order:
    // x fastest, z slowest.
    std::vector<double> values;
    size_t index(int i, int j, int k) const
    {
        return (static_cast<size_t>(k) * (static_cast<size_t>(y.count) + 1) + static_cast<size_t>(j)) *
                   (static_cast<size_t>(x.count) + 1) +
               static_cast<size_t>(i);
    }
};

// Reads the model file. The header's node counts are checked against the
// lines that remain before anything is allocated. Failures: the file
// cannot be opened (code cannot_open, text "I/O Error N: Unable to open
// model FILE - REASON"), a line that is no number, a negative count, too
// few value lines (bad_format, the reason with its line).
io_result<model_file_data> read_model_file(const std::string& file_name);
// The same on the file's bytes.
io_result<model_file_data> parse_model_text(const std::string& text);
