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
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/grid_operations.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/stream_lists.h"

linestat_object::linestat_object()
{
    const std::string s = "LINESTAT";
    x1_column = read_setting_integer(s, "X1_COLUMN");
    y1_column = read_setting_integer(s, "Y1_COLUMN");
    x2_column = read_setting_integer(s, "X2_COLUMN");
    y2_column = read_setting_integer(s, "Y2_COLUMN");
    bearing_column = read_setting_integer(s, "BEARING_COLUMN");
    length_column = read_setting_integer(s, "LENGTH_COLUMN");
    midpoint_x_column = read_setting_integer(s, "MIDPOINT_X_COLUMN");
    midpoint_y_column = read_setting_integer(s, "MIDPOINT_Y_COLUMN");
    compute_bearings = read_setting_boolean(s, "COMPUTE_BEARINGS");
    compute_lengths = read_setting_boolean(s, "COMPUTE_LENGTHS");
    compute_midpoints = read_setting_boolean(s, "COMPUTE_MIDPOINTS");
}

void linestat_object::run(datasheet_grid& grid)
{
    status_message("Processing endpoints ...");
    begin_busy();
    bool changed = false;
    auto put = [&](int column, int row, double v) {
        // A result too large to be finite (ends near 1e308) leaves the
        // cell empty rather than as the text of an infinity.
        grid.SetCell(column, row, std::isfinite(v) ? format_real(2, v) : std::string());
        changed = true;
    };
    for (int row = 1; row < grid.RowCount(); ++row) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!parse_coordinate_text(grid.Cell(x1_column, row), x1) ||
            !parse_coordinate_text(grid.Cell(y1_column, row), y1) ||
            !parse_coordinate_text(grid.Cell(x2_column, row), x2) ||
            !parse_coordinate_text(grid.Cell(y2_column, row), y2))
            continue;
        if (compute_bearings) put(bearing_column, row, azimuth_from_deltas(x2 - x1, y2 - y1));
        if (compute_lengths) put(length_column, row, std::hypot(x2 - x1, y2 - y1));
        if (compute_midpoints) {
            put(midpoint_x_column, row, x1 / 2 + x2 / 2);
            put(midpoint_y_column, row, y1 / 2 + y2 / 2);
        }
    }
    if (changed) grid.Tag = 1;
    end_busy();
    status_done();
}

void run_linestat(datasheet_grid& grid)
{
    linestat_object l;
    l.run(grid);
}

void locate_point(datasheet_grid& grid, int x_column, int y_column, double easting, double northing)
{
    status_message("Searching ...");
    if (const auto* sw = find_routine(routine::TOV::switch_to_quenmark_utilities)) (*sw)();
    double best = 1e27;
    int best_row = 0;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& xs = grid.Cell(x_column, row);
        const std::string& ys = grid.Cell(y_column, row);
        if (xs.empty() || ys.empty()) continue;
        const double x = str_to_real_def(xs, undefined_value);
        const double y = str_to_real_def(ys, undefined_value);
        const double d = std::hypot(x - easting, y - northing);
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

void univariate_of_column(datasheet_grid& grid, int column)
{
    datasheet_cells cells;
    cells.row_count = grid.RowCount();
    cells.column_count = grid.ColCount();
    cells.cell = [&grid](int c, int r) { return grid.Cell(c, r); };
    TRealList* raw = nullptr;
    if (!column_to_real_list(cells, column, raw)) return;
    const std::unique_ptr<TRealList> list(raw);
    // The report lands in the project folder (the current folder when
    // there is no project).
    const std::string folder = project_folder();
    const std::string file = folder.empty() ? std::string("Untitled.txt") : folder + "/Untitled.txt";
    {
        univar_object stats;
        stats.values = list.get();
        stats.min_filter = read_setting_boolean("UNIVARIATE", "MIN_FILTER");
        stats.min_cutoff = read_setting_real("UNIVARIATE", "MIN_FILTER_CUTOFF");
        stats.max_filter = read_setting_boolean("UNIVARIATE", "MAX_FILTER");
        stats.max_cutoff = read_setting_real("UNIVARIATE", "MAX_FILTER_CUTOFF");
        status_message("Computing statistics ...");
        stats.compute();
        status_message("Generating report ...");
        if (!stats.report(file, read_setting_string("IDATA_STATS", "PRIMARY_TITLE"),
                          read_setting_string("IDATA_STATS", "SECONDARY_TITLE"))) {
            message_box(dialog_kind::error, "The report " + file + " could not be written.");
            status_done();
            return;
        }
    }
    status_done();
    if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file);
}

void run_univariate(datasheet_grid& grid) { univariate_of_column(grid, read_setting_integer("UNIVARIATE", "INPUT_COLUMN")); }
