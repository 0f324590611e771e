#pragma once
// Ties a table view to the datasheet grid it shows: the view's current
// cell and selection become the grid's, the copy, cut, paste and delete
// keys run the grid operations, and the operations' repaint, in-cell
// editor and focused control (datasheet_grid_hooks()) find the view again.
#include <functional>

#include "core/datasheet_grid.h"

class QTableView;
struct filter_run;

// reset repaints the view from the grid (the model's reset). The binding
// ends when the view is destroyed.
void bind_grid_view(datasheet_grid& grid, QTableView* view, std::function<void()> reset);

// The repaint, in-cell editor and focused-control hooks of the bound views.
void install_grid_view_hooks();

// The end of a frame's Filter action on the status line: the progress
// ends once it ran, and the file the filtered rows went to is named.
void end_filter_run(const filter_run& run);
