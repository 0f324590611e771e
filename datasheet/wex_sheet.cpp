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
    if (Grid.Cell(col, row) == text) return;
    Grid.SetCell(col, row, text);
    Grid.Tag = 1;
}
