/*
 * Keeps the sheet's row numbers, its growth at the bottom and its modified mark in step with what
 * the user selects and types, and works out where the editor's keys move.
 */
#include "datasheet/wex_sheet.h"

#include "core/number_text.h"

void wex_sheet::renumber_rows()
{
    for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetCell(0, r, int_to_text(r));
}

bool wex_sheet::select_cell(int col, int row, bool& appended)
{
    appended = false;
    if (col < 1 || row < 1 || col >= Grid.ColCount() || row >= Grid.RowCount()) return false;
    // With 5 rows, selecting row 4 grows the sheet to 6 and numbers the new row 5.
    if (!fixed_rows && row == Grid.RowCount() - 1) {
        Grid.SetRowCount(Grid.RowCount() + 1);
        Grid.SetCell(0, Grid.RowCount() - 1, int_to_text_grouped(Grid.RowCount() - 1));
        appended = true;
    }
    return true;
}

void wex_sheet::edit_cell(int col, int row, const std::string& text)
{
    if (col < 1 || row < 1 || col >= Grid.ColCount() || row >= Grid.RowCount()) return;
    // Unchanged text returns early, so confirming the same text does not mark the sheet modified.
    if (Grid.Cell(col, row) == text) return;
    Grid.SetCell(col, row, text);
    Grid.Tag = 1;
}

void wex_sheet::cell_after_tab(int& col, int& row, bool backward) const
{
    const int last_col = Grid.ColCount() - 1, last_row = Grid.RowCount() - 1;
    if (last_col < 1 || last_row < 1) return;
    if (!backward) {
        if (++col > last_col) {
            col = 1;
            row = row >= last_row ? 1 : row + 1;
        }
    } else if (--col < 1) {
        col = last_col;
        row = row_above(row);
    }
}

int wex_sheet::row_after_enter(int row) const { return row >= Grid.RowCount() - 1 ? 1 : row + 1; }
