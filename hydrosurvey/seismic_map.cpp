#include "hydrosurvey/seismic_map.h"

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "diagrams/point_map.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

seismic_map_services& seismic_map_hooks()
{
    static seismic_map_services hooks;
    return hooks;
}

seismic_map_options read_seismic_map_options()
{
    const char* s = "SEISMAP";
    seismic_map_options o;
    o.x_column = read_setting_integer(s, "X_COLUMN");
    o.y_column = read_setting_integer(s, "Y_COLUMN");
    o.id_column = read_setting_integer(s, "ID_COLUMN");
    o.symbol_column = read_setting_integer(s, "SYMBOL_COLUMN");
    read_setting_line_type(s, "LTYPE", o.line);
    o.plot_lines = read_setting_boolean(s, "PLOT_LINES");
    o.symbol_size = read_setting_real(s, "SYMBOL_SIZE");
    return o;
}

std::vector<std::string> seismic_line_list(const datasheet_grid& grid, int id_column)
{
    std::vector<std::string> lines;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string& id = grid.Cell(id_column, row);
        if (!id.empty() && (lines.empty() || lines.back() != id)) lines.push_back(id);
    }
    return lines;
}

std::vector<int> seismic_rows(const datasheet_grid& grid, int id_column, bool all,
                              const std::vector<std::string>& chosen)
{
    std::vector<int> rows;
    if (all) {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (!grid.Cell(id_column, row).empty()) rows.push_back(row);
        return rows;
    }
    for (const std::string& id : chosen) {
        status_message("Extracting " + id + " data ...");
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(id_column, row) == id) rows.push_back(row);
    }
    return rows;
}

bool plot_seismic_lines(datasheet_grid& grid, const seismic_map_options& o)
{
    diagram_object plot(1, "ShotPoints");
    if (!plot.has_plot()) return false;
    std::vector<std::string> chosen;
    bool all = o.plot_lines || batch_mode || !seismic_map_hooks().choose_lines;
    if (!all) {
        status_message("Building line list ...");
        const std::vector<std::string> lines = seismic_line_list(grid, o.id_column);
        status_done();
        std::vector<int> picked;
        if (!seismic_map_hooks().choose_lines(lines, picked)) {
            plot.finish(true, true, 1.0);
            return true;
        }
        for (int k : picked)
            if (k >= 0 && k < static_cast<int>(lines.size())) chosen.push_back(lines[k]);
    }
    const std::vector<int> rows = seismic_rows(grid, o.id_column, all, chosen);
    status_message("Plotting lines ...");
    std::string previous;
    double px = 0, py = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int row = rows[k];
        const double x = str_to_real_def(grid.Cell(o.x_column, row), undefined_value);
        const double y = str_to_real_def(grid.Cell(o.y_column, row), undefined_value);
        const std::string& id = grid.Cell(o.id_column, row);
        if (k == 0 || id != previous) status_message(id);
        else plot.write_line(0, o.line, px, py, x, y, true);
        previous = id, px = x, py = y;
    }
    // The shotpoints: the gathered rows as a sheet of their own.
    const datasheet_cells cells{static_cast<int>(rows.size()) + 1,
                                [&](int column, int row) {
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
    if (!points.plot_points()) return false;
    plot.write_map_border();
    plot.finish(true, true, 1.0);
    return true;
}

void register_seismic_map_routine()
{
    register_routine(routine::run_seismic_map,
                     [](datasheet_grid& grid) { plot_seismic_lines(grid, read_seismic_map_options()); });
}
