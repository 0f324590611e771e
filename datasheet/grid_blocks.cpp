/*
 * Carries out block, row and go-to operations on a grid by way of its Selection, exchanging TAB
 * text with the caller instead of touching a clipboard. Selection corners are first put in order,
 * and changes are kept to rows and columns from 1 on, as row 0 and column 0 hold headings and row
 * numbers. Moves end in select_cell, which keeps the row inside the grid.
 */
#include "datasheet/grid_blocks.h"

#include <algorithm>

#include "core/number_text.h"
#include "datasheet/tab_text.h"
#include "platform/text_encoding.h"

namespace {
// A selection may have its corners in either order; sorting them lets the loops run upwards.
grid_selection ordered(const grid_selection& s)
{
    return {std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
            std::max(s.Top, s.Bottom)};
}

void select_cell(datasheet_grid& grid, int column, int row)
{
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires; a grid
    // with only its title row gives row 1.
    row = std::clamp(row, 1, std::max(grid.RowCount() - 1, 1));
    grid.Selection = {column, row, column, row};
}
}  // namespace

std::string copy_grid_block(const datasheet_grid& grid)
{
    const grid_selection s = ordered(grid.Selection);
    std::string text;
    for (int r = s.Top; r <= s.Bottom; ++r) {
        for (int c = s.Left; c <= s.Right; ++c) {
            if (c > s.Left) text += '\t';
            text += grid.Cell(c, r);
        }
        text += "\r\n";
    }
    return text;
}

std::string cut_grid_block(datasheet_grid& grid)
{
    // The text must be taken before the cells are emptied.
    std::string text = copy_grid_block(grid);
    delete_grid_block(grid);
    return text;
}

void delete_grid_block(datasheet_grid& grid)
{
    const grid_selection s = ordered(grid.Selection);
    for (int r = std::max(s.Top, 1); r <= s.Bottom; ++r)
        for (int c = std::max(s.Left, 1); c <= s.Right; ++c) grid.SetCell(c, r, std::string());
}

void paste_text_into_grid(datasheet_grid& grid, const std::string& text)
{
    const grid_selection s = ordered(grid.Selection);
    const int left = std::max(s.Left, 1);
    int row = std::max(s.Top, 1);
    const std::vector<std::string> lines = split_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty last line is what follows the final line break, not a row; storing it would
        // blank a cell below the block.
        if (i + 1 == lines.size() && lines[i].empty()) break;
        int column = left;
        size_t start = 0;
        for (;;) {
            const size_t tab = lines[i].find('\t', start);
            const std::string field =
                lines[i].substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            // The grid grows before the write, so the cell exists when SetCell is called.
            if (column >= grid.ColCount()) grid.SetColCount(column + 1);
            if (row >= grid.RowCount()) grid.SetRowCount(row + 1);
            grid.SetCell(column, row, field);
            ++column;
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        ++row;
    }
    renumber_grid_rows(grid);
}

void insert_grid_rows(datasheet_grid& grid, int first_row, int count)
{
    if (count <= 0) return;
    first_row = std::clamp(first_row, 1, std::max(grid.RowCount() - 1, 1));
    const int old_rows = grid.RowCount();
    grid.SetRowCount(old_rows + count);
    // Runs from the bottom up so that no row is overwritten before it is copied. With 5 rows and 2
    // inserted at row 3, row 4 goes to 6, then 3 to 5.
    for (int r = grid.RowCount() - 1; r >= first_row + count; --r)
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, r, std::string(grid.Cell(c, r - count)));
    for (int r = first_row; r < first_row + count; ++r)
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, r, std::string());
    renumber_grid_rows(grid);
}

void delete_grid_rows(datasheet_grid& grid)
{
    const grid_selection s = ordered(grid.Selection);
    const int top = std::max(s.Top, 1), bottom = std::min(s.Bottom, grid.RowCount() - 1);
    const int count = bottom - top + 1;
    if (count <= 0) return;
    // Runs downwards, reading from rows not yet changed. With 10 rows and rows 3 and 4 removed,
    // row 7 takes row 9, and rows 8 and 9, which have no source, are emptied.
    for (int r = top; r < grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColCount(); ++c)
            grid.SetCell(c, r, r + count < grid.RowCount() ? std::string(grid.Cell(c, r + count)) : std::string());
    select_cell(grid, std::max(s.Left, 1), top);
}

void goto_first_grid_row(datasheet_grid& grid) { select_cell(grid, std::max(grid.Selection.Left, 1), 1); }

void goto_last_grid_row(datasheet_grid& grid)
{
    int last_row = 0, last_column = 0;
    grid_used_extent(grid, last_row, last_column);
    // A last_row of 0 still selects row 1.
    select_cell(grid, std::max(grid.Selection.Left, 1), std::max(last_row, 1));
}

void goto_grid_row(datasheet_grid& grid, int row) { select_cell(grid, std::max(grid.Selection.Left, 1), row); }
