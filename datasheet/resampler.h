#pragma once
// Depth resampling of a table of down-hole samples: the depth column
// becomes the series start, start + interval, ... up to the ending depth
// and every value column is resampled onto it, by linear interpolation
// between the bracketing samples or by the nearest sample (ties to the
// deeper one). In depth mode column 1 holds one depth per row; in
// interval mode columns 1 and 2 hold the top and bottom of each interval.
// Cells that do not read as numbers are missing samples; -1e27 is an
// ordinary number here.
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"
#include "datasheet/import_options.h"

class datasheet_grid;

class TResampler {
public:
    TResampler(datasheet_grid& grid, bool intervals, bool linear, double starting_depth, double ending_depth,
               int depth_decimals, int value_decimals, double interval);
    // True when the grid was rewritten. A start at or below the end, or a
    // series longer than a sheet, is the failure; a table without value
    // columns or depth rows is left as it is without a message.
    io_result<bool> run();

private:
    datasheet_grid& grid_;
    int depth_columns_;
    bool linear_;
    double start_, end_, interval_;
    int depth_decimals_, value_decimals_;
    std::vector<std::vector<double>> samples_;
};

// The whole command over a grid: the table's own depth range proposed in
// RESAMPLE/STARTING_DEPTH and ENDING_DEPTH, the options of menu
// "RESAMPLE" (column_computation_hooks().show_options; Cancel stops), the
// resampler run and the sheet marked modified; a failure is told through
// the context.
void resample_grid_rows(datasheet_grid& grid, bool intervals, run_context& context);
// The resampling of the options over the sheet, then the sheet marked
// modified; an interval that is not above 0 fails before the sheet is
// touched.
io_error resample_grid(const depth_resample_options& options, bool intervals, datasheet_grid& grid, run_context& context);
// The two menu actions under the program's run context.
void resample_grid_depths(datasheet_grid& grid);
void resample_grid_intervals(datasheet_grid& grid);
