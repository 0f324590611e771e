// The datasheets' menu actions of the column computations (see
// column_computations.h): the options dialog, the options read once it is
// confirmed, the computation under the program's context, the redraw.
#include <string>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/column_computations.h"
#include "datasheet/column_statistics.h"
#include "datasheet/computation_options.h"
#include "datasheet/grid_operations.h"
#include "datasheet/routine_ids.h"

// The hooks live in one static object, made on the first call and kept until the program ends.
// Callers get a reference, so whatever is set through it applies to the actions below.
column_computation_services& column_computation_hooks()
{
    static column_computation_services hooks;
    return hooks;
}

namespace {

// With no dialog hook set the action counts as confirmed and runs on the options already stored.
bool column_action_confirmed(const char* menu, datasheet_grid& grid)
{
    const auto& show = column_computation_hooks().show_options;
    return !show || show(menu, grid);
}

// The action of a menu: its dialog, then its computation over the grid
// with the options it reads, then the redraw.
template <class Options>
void run_column_action(const char* menu, datasheet_grid& grid, Options (*read)(),
                       void (*apply)(const Options&, datasheet_grid&, run_context&))
{
    // A refused dialog leaves before the options are read, so neither the grid nor the display is
    // touched.
    if (!column_action_confirmed(menu, grid)) return;
    apply(read(), grid, program_run_context());
    refresh_grid(&grid);
}

} // namespace

void grid_column_constant_math(datasheet_grid& grid)
{
    run_column_action("COLUMN_CONSTANT_MATH", grid, read_column_constant_math_options, apply_column_constant_math);
}

void grid_column_math(datasheet_grid& grid)
{
    run_column_action("COLUMN_MATH", grid, read_column_math_options, apply_column_math);
}

void grid_column_absolute(datasheet_grid& grid)
{
    run_column_action("COLUMN_ABSOLUTE", grid, read_column_absolute_options, apply_column_absolute);
}

void grid_column_filter(datasheet_grid& grid)
{
    run_column_action("COLUMN_FILTER", grid, read_column_filter_options, apply_column_filter);
}

void grid_column_fix(datasheet_grid& grid) { run_column_action("COLUMN_FIX", grid, read_column_fix_options, apply_column_fix); }

void increment_grid_column(datasheet_grid& grid)
{
    run_column_action("INCREMENT", grid, read_increment_options, apply_increment);
}

// Spelled out rather than sent through run_column_action, because the merge takes no run context
// and so does not fit that signature.
void merge_grid_columns(datasheet_grid& grid)
{
    if (!column_action_confirmed("COLUMN_MERGE", grid)) return;
    apply_column_merge(read_column_merge_options(), grid);
    refresh_grid(&grid);
}

void sort_grid_rows(datasheet_grid& grid) { run_column_action("ROW_SORT", grid, read_row_sort_options, apply_row_sort); }

void grid_column_statistics(datasheet_grid& grid)
{
    if (!column_action_confirmed("UNIVARIATE", grid)) return;
    // The result is a report and not cells, so the status line is ended directly instead of
    // through a redraw. The report is opened only when it has a name and an opening routine is
    // registered.
    const univariate_outcome outcome = run_univariate(read_univariate_options(), grid, program_run_context());
    status_done();
    if (!outcome.report.empty())
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(outcome.report);
}

void combine_symbol_colour_columns(datasheet_grid& grid)
{
    // The selection supplies the starting values: its left column as the symbols, its right one as
    // the colours, and the output over the left.
    int first = grid.Selection.Left, colour = grid.Selection.Right, output = grid.Selection.Left;
    const auto& ask = column_computation_hooks().ask_symbol_colour_columns;
    // Unlike the option dialogs, a missing hook ends the action here, since there is no stored
    // choice of columns to fall back on.
    if (!ask || !ask(grid, first, colour, output)) return;
    combine_symbol_colour(grid, first, colour, output);
    refresh_grid(&grid);
}

void combine_line_colour_columns(datasheet_grid& grid)
{
    // Same starting values as for symbols, so by default the combined text replaces the line
    // column.
    int first = grid.Selection.Left, colour = grid.Selection.Right, output = grid.Selection.Left;
    const auto& ask = column_computation_hooks().ask_line_colour_columns;
    if (!ask || !ask(grid, first, colour, output)) return;
    combine_line_colour(grid, first, colour, output);
    refresh_grid(&grid);
}

// A failure of the random columns has been told by the computation; the
// grid is redrawn either way, as it was before.
void run_random_column_for_grid(datasheet_grid& grid)
{
    // Stored before the dialog is shown, so that the dialog and the options read after it can
    // start from the current column. The setting stays changed even when the dialog is refused.
    settings_store->write_integer("RANDOM_COLUMN", "OUTPUT_COLUMN", grid.Col);
    if (!column_action_confirmed("RANDOM_COLUMN", grid)) return;
    fill_random_column(read_random_column_options(), grid, program_run_context());
    // The redraw ends the status line's progress.
    refresh_grid(&grid);
}

void run_random_normal_column_for_grid(datasheet_grid& grid)
{
    // Kept in its own section, so the two random commands do not overwrite each other's output
    // column.
    settings_store->write_integer("RANDOM_NORMAL_COLUMN", "OUTPUT_COLUMN", grid.Col);
    if (!column_action_confirmed("RANDOM_NORMAL_COLUMN", grid)) return;
    fill_random_normal_column(read_random_normal_column_options(), grid, program_run_context());
    refresh_grid(&grid);
}
