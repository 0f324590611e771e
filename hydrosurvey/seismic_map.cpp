/*
 * Draws seismic lines and their shotpoints from the datasheet. plot_seismic_lines opens the plot
 * and, unless every line is wanted, offers the result of seismic_line_list to the picker held in
 * seismic_map_hooks. seismic_rows turns the choice into one ordered list of sheet rows. That list
 * is used twice: first to join neighbouring rows by segments, then as a small sheet from which the
 * point-map layer draws the symbols.
 */
#include "hydrosurvey/seismic_map.h"

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "diagrams/point_map.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

// The one shared set of hooks, built on first use. choose_lines stays empty until somebody assigns
// it, and an empty one makes plot_seismic_lines draw every line.
seismic_map_services& seismic_map_hooks()
{
    static seismic_map_services hooks;
    return hooks;
}

std::vector<std::string> seismic_line_list(const datasheet_grid& grid, int id_column)
{
    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& id = grid.Cell(id_column, row);
        // Blank rows do not end a line, because the comparison is with the last name added: A, A,
        // blank, A, B, A gives A, B, A.
        if (!id.empty() && (lines.empty() || lines.back() != id)) lines.push_back(id);
    }
    return lines;
}

std::vector<int> seismic_rows(const datasheet_grid& grid, int id_column, bool all,
                              const std::vector<std::string>& chosen, run_context& context)
{
    std::vector<int> rows;
    if (all) {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cell(id_column, row).empty()) rows.push_back(row);
        return rows;
    }
    for (const std::string& id : chosen) {
        context.status("Extracting " + id + " data ...");
        // The whole sheet is scanned for each identifier, so a line interrupted by another one is
        // gathered as one unbroken run.
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(id_column, row) == id) rows.push_back(row);
    }
    return rows;
}

io_error plot_seismic_lines(datasheet_grid& grid, const seismic_map_options& o, run_context& context)
{
    diagram_object plot(1, "ShotPoints");
    if (!plot.has_plot()) return told_failure();
    std::vector<std::string> chosen;
    // A missing picker counts as "all", which keeps the call below from reaching an empty
    // std::function.
    bool all = o.plot_lines || batch_mode || !seismic_map_hooks().choose_lines;
    if (!all) {
        context.status("Building line list ...");
        const std::vector<std::string> lines = seismic_line_list(grid, o.id_column);
        std::vector<int> picked;
        if (!seismic_map_hooks().choose_lines(lines, picked)) {
            plot.finish(true, true, 1.0);
            return {};
        }
        for (int k : picked)
            if (k >= 0 && k < static_cast<int>(lines.size())) chosen.push_back(lines[k]);
    }
    const std::vector<int> rows = seismic_rows(grid, o.id_column, all, chosen, context);
    context.status("Plotting lines ...");
    std::string previous;
    double px = 0, py = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int row = rows[k];
        const double x = str_to_real_def(grid.Cell(o.x_column, row), undefined_value);
        const double y = str_to_real_def(grid.Cell(o.y_column, row), undefined_value);
        const std::string& id = grid.Cell(o.id_column, row);
        // The first row and each change of identifier only move the start point, so no segment
        // joins two different lines.
        if (k == 0 || id != previous) context.status(id);
        else plot.write_line(0, o.line, px, py, x, y, true);
        previous = id, px = x, py = y;
    }
    // The shotpoints: the gathered rows as a sheet of their own.
    const datasheet_cells cells{static_cast<int>(rows.size()) + 1,
                                [&](int column, int row) {
                                    // Row 0 is left for headings, so sheet row r shows gathered
                                    // row r - 1, and other rows read as empty text. The lambda
                                    // holds references to rows and grid, which must outlive the
                                    // drawing.
                                    return row >= 1 && row <= static_cast<int>(rows.size())
                                               ? grid.Cell(column, rows[row - 1])
                                               : std::string();
                                },
                                grid.ColCount()};
    pointmap_object points;
    points.grid = &cells;
    points.writer = &plot;
    points.x_column = o.x_column;
    points.y_column = o.y_column;
    points.z_column = 0;
    points.window_set = false;
    points.plot_symbols = true;
    points.plot_unisym = points.plot_circsym = points.plot_tabsym = false;
    points.plot_colmsym = true;
    points.colmsym_symbol_column = o.symbol_column;
    points.colmsym_fixed = true;
    points.colmsym_fixed_size = o.symbol_size;
    if (!points.plot_points()) return told_failure();
    plot.write_map_border();
    plot.finish(true, true, 1.0);
    return {};
}

void register_seismic_map_routine()
{
    register_routine(routine::run_seismic_map, [](const seismic_map_options& options, datasheet_grid& grid,
                                                  run_context& context) {
        return plot_seismic_lines(grid, options, context);
    });
}
