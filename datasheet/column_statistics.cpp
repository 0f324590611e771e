// Line statistics, point search and column statistics (see
// column_statistics.h).
#include "datasheet/column_statistics.h"

#include <cmath>
#include <memory>
#include <string>

#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/computation_options.h"
#include "datasheet/grid_operations.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/stream_lists.h"

io_error run_linestat(const linestat_options& o, datasheet_grid& grid, run_context& context)
{
    context.status("Processing endpoints ...");
    begin_busy();
    bool changed = false;
    // Writes one result cell and notes that the sheet has changed; blanking a cell counts as a
    // change too.
    auto put = [&](int column, int row, double v) {
        // A result too large to be finite (ends near 1e308) leaves the
        // cell empty rather than as the text of an infinity.
        grid.SetCell(column, row, std::isfinite(v) ? format_real(2, v) : std::string());
        changed = true;
    };
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // One unreadable end-point cell skips the whole row, and result cells from an earlier run
        // keep their text.
        if (!parse_coordinate_text(grid.Cell(o.x1_column, row), x1) ||
            !parse_coordinate_text(grid.Cell(o.y1_column, row), y1) ||
            !parse_coordinate_text(grid.Cell(o.x2_column, row), x2) ||
            !parse_coordinate_text(grid.Cell(o.y2_column, row), y2))
            continue;
        if (o.compute_bearings) put(o.bearing_column, row, azimuth_from_deltas(x2 - x1, y2 - y1));
        // hypot avoids the overflow that squaring large differences could cause. A segment from
        // (0, 0) to (3, 4) has length 5.
        if (o.compute_lengths) put(o.length_column, row, std::hypot(x2 - x1, y2 - y1));
        if (o.compute_midpoints) {
            // Each end is halved before the sum, so that two large coordinates do not overflow:
            // 1e308 and 1e308 give 1e308, where adding first would give infinity.
            put(o.midpoint_x_column, row, x1 / 2 + x2 / 2);
            put(o.midpoint_y_column, row, y1 / 2 + y2 / 2);
        }
    }
    if (changed) grid.Tag = 1;
    end_busy();
    return {};
}

void locate_point(datasheet_grid& grid, int x_column, int y_column, double easting, double northing)
{
    // Larger than the distances expected on a map, so the first filled row normally replaces it.
    // If no row does, best_row stays 0.
    double best = 1e27;
    int best_row = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& xs = grid.Cell(x_column, row);
        const std::string& ys = grid.Cell(y_column, row);
        if (xs.empty() || ys.empty()) continue;
        const double x = str_to_real_def(xs, undefined_value);
        const double y = str_to_real_def(ys, undefined_value);
        const double d = std::hypot(x - easting, y - northing);
        // The strict comparison keeps the earlier row when a later one is equally far away.
        if (d < best) {
            best = d;
            best_row = row;
        }
    }
    grid.Row = best_row;
    grid.Col = 0;
    grid.Selection = {0, best_row, grid.ColCount() - 1, best_row};
    refresh_grid(&grid);
}

univariate_outcome univariate_of_column(const univariate_options& options, datasheet_grid& grid, int column,
                                        run_context& context)
{
    datasheet_cells cells;
    cells.row_count = grid.RowCount();
    cells.column_count = grid.ColCount();
    // The lambda holds the grid by reference, so cells may be used only while the grid exists.
    cells.cell = [&grid](int c, int r) { return grid.Cell(c, r); };
    TRealList* raw = nullptr;
    // A column without a number has been told by its error screen.
    if (!column_to_real_list(cells, column, raw, context)) return {told_failure(), {}};
    // Takes ownership of the list that column_to_real_list handed back, which frees it on every
    // return below.
    const std::unique_ptr<TRealList> list(raw);
    // The report lands in the project folder (the current folder when
    // there is no project).
    const std::string folder = project_folder();
    const std::string file = folder.empty() ? std::string("Untitled.txt") : folder + "/Untitled.txt";
    {
        univar_object stats;
        // stats only borrows the list. It is declared after the owner and in an inner block, so it
        // is destroyed first.
        stats.values = list.get();
        stats.min_filter = options.min_filter;
        stats.min_cutoff = options.min_cutoff;
        stats.max_filter = options.max_filter;
        stats.max_cutoff = options.max_cutoff;
        context.status("Computing statistics ...");
        // compute has to come before report, which writes out what was computed.
        stats.compute(context);
        context.status("Generating report ...");
        if (!stats.report(file, options.primary_title, options.secondary_title)) {
            context.error("The report " + file + " could not be written.");
            return {told_failure(), {}};
        }
    }
    // The file name is returned only on this path; both failure returns leave it empty, and
    // branch_univariate relies on that to decide what to open.
    return {{}, file};
}

univariate_outcome run_univariate(const univariate_options& options, datasheet_grid& grid, run_context& context)
{
    return univariate_of_column(options, grid, options.input_column, context);
}
