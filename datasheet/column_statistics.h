#pragma once
// Line statistics, the nearest-point search and the univariate report of
// a datasheet column. Each takes its options (datasheet/computation_options.h)
// and the run context, reads no setting and shows nothing.
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct linestat_options;
struct univariate_options;

// LINESTAT: for every row whose four end-point cells read as numbers, the
// bearing (degrees clockwise from north), the length and the midpoint of
// the segment, each enabled value written with 2 decimals. Marks the
// sheet modified when a cell was written. It cannot fail.
io_error run_linestat(const linestat_options& options, datasheet_grid& grid, run_context& context);

// Makes the row whose X and Y cells lie nearest to (easting, northing)
// the current row and selects it whole (the first of equal distances);
// row 0 when no row has both cells filled.
void locate_point(datasheet_grid& grid, int x_column, int y_column, double easting, double northing);

// The univariate statistics of a column written to "Untitled.txt" in the
// project folder with the titles of the options (their input column is
// not used: the column is given). Nothing is written when the column
// holds no number; report names the file written. A report that cannot
// be written has been told through the context.
struct univariate_outcome {
    io_error failure;
    std::string report;
};
univariate_outcome univariate_of_column(const univariate_options& options, datasheet_grid& grid, int column,
                                        run_context& context);
// UNIVARIATE: univariate_of_column of the options' input column.
univariate_outcome run_univariate(const univariate_options& options, datasheet_grid& grid, run_context& context);
