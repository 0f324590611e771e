#pragma once
// SEISMAP: seismic lines from the shotpoints of the utilities datasheet,
// consecutive shotpoints of a line joined by segments and each shotpoint
// drawn by the point-map layer with its column-defined symbol. Unless
// PLOT_LINES is set the user picks the lines ("Select Seismic Lines ...");
// a command-file run, which cannot ask, draws every line.
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;

// The list of the dialog: a row's identifier whenever it is not empty and
// differs from the one added before (a line split by another appears
// twice).
std::vector<std::string> seismic_line_list(const datasheet_grid& grid, int id_column);
// The rows to draw: every row with an identifier (plot_lines), or for each
// chosen identifier in list order its rows in sheet order.
std::vector<int> seismic_rows(const datasheet_grid& grid, int id_column, bool all,
                              const std::vector<std::string>& chosen, run_context& context);

// The line picker. The call goes up because the dialog is a widget of
// hydrosurvey/ui, which this library does not link; a command-file run
// has none and draws every line.
struct seismic_map_services {
    // The dialog: the list, the chosen entries' indexes; false on Cancel.
    std::function<bool(const std::vector<std::string>& lines, std::vector<int>& chosen)> choose_lines;
};
seismic_map_services& seismic_map_hooks();

// A failure (told through the context) when the plot cannot be opened or
// the point layer failed; the plot is then not finished. Cancelling the
// dialog leaves an empty plot and is no failure.
io_error plot_seismic_lines(datasheet_grid& grid, const seismic_map_options& options, run_context& context);

void register_seismic_map_routine();
