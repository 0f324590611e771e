#pragma once
// The polygon plot of the polygon table: the table's X and Y pairs as one
// polygon fill in a new 2D plot.
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"

// Writes the plot named plot_name (a name holding "." is the file itself,
// another name a short diagram name) and shows it at scale 1. A fill
// colour of 16777215 (white) draws the outline only. Rows whose X or Y is
// not a number or missing are left out.
io_error plot_polygon_table(const std::string& table_file, const TLineTypeRec& line_type, int32_t fill_colour,
                            const std::string& plot_name);
