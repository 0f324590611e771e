#pragma once
// The state of the small embedded datasheet: its grid, the flag that
// stops the automatic row append, and the rules for numbering rows and
// selecting cells. The frame that shows it lives in datasheet/ui.
#include "core/datasheet_grid.h"

class wex_sheet {
public:
    // The grid starts with 5 columns and 5 rows, as the frame is designed.
    wex_sheet() : Grid(5, 5) {}

    // Writes 1..RowCount-1 into column 0 as plain integers, without
    // thousand separators.
    void renumber_rows();

    // Whether the cell may become the current one: only data cells (not
    // the title row nor the row-number column). Selecting a cell of the
    // last row appends one row, numbered with grouped digits, unless
    // fixed_rows is set. appended tells whether a row was added.
    bool select_cell(int col, int row, bool& appended);

    // The text of a data cell after an edit; marks the sheet modified.
    void edit_cell(int col, int row, const std::string& text);

    // Where the in-cell editor's keys move the current cell. Tab: the next
    // column, after the last one column 1 of the next row, after the last
    // row row 1; Shift+Tab back again (before column 1 the last column of
    // the row above, row 1 staying at row 1). Enter and Down: the next row,
    // after the last row row 1. Up: the row above, never above row 1.
    void cell_after_tab(int& col, int& row, bool backward) const;
    int row_after_enter(int row) const;
    static int row_above(int row) { return row > 1 ? row - 1 : 1; }

    // The width of every column, widened or narrowed by 10 pixels;
    // narrowing stops at 10 pixels.
    int default_width() const { return default_width_; }
    void widen_columns() { default_width_ += 10; }
    void narrow_columns() { default_width_ = default_width_ - 10 < 10 ? 10 : default_width_ - 10; }

    datasheet_grid Grid;
    // When set, selecting a cell of the last row appends nothing.
    bool fixed_rows = false;

private:
    int default_width_ = datasheet_grid::DefaultColWidth;
};
