/*
 * Turns the grid's current cell and selection into the opening values of small dialogs, and the
 * edited values back into rows and columns. A form is built from the grid, its public fields are
 * changed by the view, and result then reads them against the grid as it is at that moment.
 * Numbers are kept as text until result parses them.
 */
#include "datasheet/grid_dialog_forms.h"

#include <algorithm>

#include "core/file_routines.h"
#include "core/number_text.h"
#include "datasheet/grid_operations.h"

namespace {
int top_of(const grid_selection& s) { return std::min(s.Top, s.Bottom); }
int bottom_of(const grid_selection& s) { return std::max(s.Top, s.Bottom); }

// Fills items and returns the preset's index among them. The result methods take item 0 as column
// 1.
int combo_column(const datasheet_grid& grid, int preset, std::vector<std::string>& items)
{
    const column_combo_fill fill = column_combo_items(grid_title_row(grid), preset);
    items = fill.items;
    return fill.selected;
}
}  // namespace

std::vector<std::string> grid_title_row(const datasheet_grid& grid)
{
    std::vector<std::string> titles;
    for (int c = 0; c < grid.ColCount(); ++c) titles.push_back(grid.Cell(c, 0));
    return titles;
}

get_row_form::get_row_form(const datasheet_grid& grid, const std::string& caption)
    : Caption(caption), RowNumber(int_to_text_grouped(grid.Row))
{
}

// Text that is no number reads as 0 and so ends up as row 1.
int get_row_form::result(const datasheet_grid& grid) const { return clamp_grid_row(grid, str_to_int_def(RowNumber, 0)); }

get_rows_form::get_rows_form(const datasheet_grid& grid, const std::string& caption)
    : Caption(caption), StartingRow(int_to_text_grouped(top_of(grid.Selection))),
      EndingRow(int_to_text_grouped(bottom_of(grid.Selection)))
{
}

void get_rows_form::result(const datasheet_grid& grid, int& first, int& last) const
{
    // The clamp also repairs the order: "5" and "3" become rows 5 to 5 if the grid has that many.
    first = str_to_int_def(StartingRow, 0);
    last = str_to_int_def(EndingRow, 0);
    clamp_grid_row_range(grid, first, last);
}

delete_column_form::delete_column_form(const datasheet_grid& grid)
{
    const grid_selection& s = grid.Selection;
    StartingColumn = combo_column(grid, std::min(s.Left, s.Right), items);
    EndingColumn = combo_column(grid, std::max(s.Left, s.Right), items);
}

bool delete_column_form::result(const datasheet_grid& grid, int& first, int& last) const
{
    // first and last are input as well: with no item chosen they keep the caller's value, so they
    // must be set before the call.
    if (StartingColumn >= 0) first = StartingColumn + 1;
    if (EndingColumn >= 0) last = EndingColumn + 1;
    const auto inside = [&](int c) { return c >= 1 && c <= grid.ColCount() - 1; };
    return inside(first) && inside(last);
}

insert_column_form::insert_column_form(const datasheet_grid& grid) { Column = combo_column(grid, grid.Col, items); }

int insert_column_form::result(const datasheet_grid& grid) const
{
    const int column = Column >= 0 ? Column + 1 : grid.Col;
    return std::max(1, std::min(column, grid.ColCount() - 1));
}

// A selection of rows 4 to 6 presets row 4 and 3 insertions.
insert_rows_form::insert_rows_form(const datasheet_grid& grid)
    : RowNumber(int_to_text_grouped(top_of(grid.Selection))),
      Insertions(int_to_text_grouped(bottom_of(grid.Selection) - top_of(grid.Selection) + 1))
{
}

void insert_rows_form::result(const datasheet_grid& grid, int& first_row, int& row_count) const
{
    first_row = clamp_grid_row(grid, str_to_int_def(RowNumber, 0));
    // The count is not limited here; insert_grid_rows ignores one below 1.
    row_count = str_to_int_def(Insertions, 0);
}
