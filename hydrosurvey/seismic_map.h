#pragma once
// SEISMAP: seismic lines from the shotpoints of the utilities datasheet,
// consecutive shotpoints of a line joined by segments and each shotpoint
// drawn by the point-map layer with its column-defined symbol. Unless
// PLOT_LINES is set the user picks the lines ("Select Seismic Lines ...");
// a command-file run, which cannot ask, draws every line.
#include <functional>
#include <string>
#include <vector>

#include "core/style_records.h"

class datasheet_grid;

struct seismic_map_options {
    int x_column = 1, y_column = 2, id_column = 3, symbol_column = 4;
    TLineTypeRec line;
    bool plot_lines = true;
    double symbol_size = 1;
};
seismic_map_options read_seismic_map_options();

// The list of the dialog: a row's identifier whenever it is not empty and
// differs from the one added before (a line split by another appears
// twice).
std::vector<std::string> seismic_line_list(const datasheet_grid& grid, int id_column);
// The rows to draw: every row with an identifier (plot_lines), or for each
// chosen identifier in list order its rows in sheet order.
std::vector<int> seismic_rows(const datasheet_grid& grid, int id_column, bool all,
                              const std::vector<std::string>& chosen);

struct seismic_map_services {
    // The dialog: the list, the chosen entries' indexes; false on Cancel.
    std::function<bool(const std::vector<std::string>& lines, std::vector<int>& chosen)> choose_lines;
};
seismic_map_services& seismic_map_hooks();

// False when the point layer failed (the plot is then not finished).
bool plot_seismic_lines(datasheet_grid& grid, const seismic_map_options& options);

void register_seismic_map_routine();
