#pragma once
// Computations over whole datasheet columns: column and constant or
// column and column arithmetic, absolute values, stop filters, the
// clean-up of numeric text, series, text merge, row sort, the combination
// of symbol and line-type columns with a colour column, normalisation,
// standardisation and random columns. Each reads its options from its
// section of the settings store; those with an options menu show it
// first (column_computation_hooks().show_options) and do nothing when it
// is cancelled.
#include <functional>
#include <string>

class datasheet_grid;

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
// The two combinations over chosen columns, without the dialogs.
void combine_symbol_colour(datasheet_grid& grid, int symbol_column, int colour_column, int output_column);
void combine_line_colour(datasheet_grid& grid, int line_column, int colour_column, int output_column);

// The commands NORMALIZE, STANDARDIZE, RANDOM_COL and RANDOM_N_COL.
void run_normalize_column(datasheet_grid& grid);
void run_standardize_column(datasheet_grid& grid);
void run_random_column(datasheet_grid& grid);
void run_random_normal_column(datasheet_grid& grid);
// The random columns from a grid's action: the output column preset to
// the grid's current column, then the options, then the column.
void run_random_column_for_grid(datasheet_grid& grid);
void run_random_normal_column_for_grid(datasheet_grid& grid);


// Registers the routines of the column statistics and computation
// commands (UNIVARIATE, NORMALIZE, STANDARDIZE, RANDOM_COL, RANDOM_N_COL,
// LINESTAT, LOCATE_POINT, HISTOGRAM, MULTIHIST) over their grids.
void register_column_routines();
