#pragma once
// Computations over whole datasheet columns: column and constant or
// column and column arithmetic, absolute values, stop filters, the
// clean-up of numeric text, series, text merge, row sort, the combination
// of symbol and line-type columns with a colour column, normalisation,
// standardisation and random columns.
//
// Each computation takes its options (datasheet/computation_options.h)
// and the run context, reads no setting and shows nothing; it marks the
// grid modified (Tag 1) when it has written it. The menu actions of the
// datasheets (the grid_... and ..._columns functions below) show the
// options dialog first (column_computation_hooks().show_options), do
// nothing when it is cancelled, read the options, run the computation
// under the program's context and redraw the grid.
#include <functional>
#include <string>

#include "core/io_error.h"
#include "datasheet/computation_options.h"

class datasheet_grid;
class run_context;

// The calls go up because the dialogs are the forms library's
// (datasheet/ui), which this library may not include.
struct column_computation_services {
    // The options dialog of a menu over this grid's columns; true on OK.
    // Without it (unattended runs, tests) the stored options are used.
    std::function<bool(const std::string& menu, datasheet_grid& grid)> show_options;
    // The combine dialogs: the three columns chosen (symbol or line-type
    // column, colour column, output column), preset to the selection's
    // left, right and left columns; false when cancelled. Without them
    // nothing is combined.
    std::function<bool(datasheet_grid& grid, int& first, int& colour, int& output)> ask_symbol_colour_columns;
    std::function<bool(datasheet_grid& grid, int& first, int& colour, int& output)> ask_line_colour_columns;
};
column_computation_services& column_computation_hooks();

void apply_column_constant_math(const column_constant_math_options& options, datasheet_grid& grid, run_context& context);
void apply_column_math(const column_math_options& options, datasheet_grid& grid, run_context& context);
void apply_column_absolute(const column_absolute_options& options, datasheet_grid& grid, run_context& context);
void apply_column_filter(const column_filter_options& options, datasheet_grid& grid, run_context& context);
void apply_column_fix(const column_fix_options& options, datasheet_grid& grid, run_context& context);
void apply_increment(const increment_options& options, datasheet_grid& grid, run_context& context);
void apply_column_merge(const column_merge_options& options, datasheet_grid& grid);
void apply_row_sort(const row_sort_options& options, datasheet_grid& grid, run_context& context);
// The two combinations over chosen columns.
void combine_symbol_colour(datasheet_grid& grid, int symbol_column, int colour_column, int output_column);
void combine_line_colour(datasheet_grid& grid, int line_column, int colour_column, int output_column);

// NORMALIZE and STANDARDIZE: a column without variance is told as an
// error and fails (the output column stays as it was, except that a
// column without numbers normalises to nothing).
io_error normalize_column(const normalize_column_options& options, datasheet_grid& grid, run_context& context);
io_error standardize_column(const standardize_column_options& options, datasheet_grid& grid, run_context& context);
// RANDOM_COL and RANDOM_N_COL; an empty range is told and fails.
io_error fill_random_column(const random_column_options& options, datasheet_grid& grid, run_context& context);
io_error fill_random_normal_column(const random_normal_column_options& options, datasheet_grid& grid,
                                   run_context& context);

// The menu actions.
void grid_column_constant_math(datasheet_grid& grid);
void grid_column_math(datasheet_grid& grid);
void grid_column_absolute(datasheet_grid& grid);
void grid_column_filter(datasheet_grid& grid);
void grid_column_fix(datasheet_grid& grid);
void increment_grid_column(datasheet_grid& grid);
void merge_grid_columns(datasheet_grid& grid);
void sort_grid_rows(datasheet_grid& grid);
void grid_column_statistics(datasheet_grid& grid);
void combine_symbol_colour_columns(datasheet_grid& grid);
void combine_line_colour_columns(datasheet_grid& grid);
// The random columns from a grid's action: the output column preset to
// the grid's current column, then the options, then the column.
void run_random_column_for_grid(datasheet_grid& grid);
void run_random_normal_column_for_grid(datasheet_grid& grid);


// Registers the routines of the column statistics and computation
// commands (UNIVARIATE, NORMALIZE, STANDARDIZE, RANDOM_COL, RANDOM_N_COL,
// LINESTAT, LOCATE_POINT, HISTOGRAM, MULTIHIST) over their grids.
void register_column_routines();
