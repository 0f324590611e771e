#pragma once
// The state of the small embedded datasheet: its grid, the flag that
// stops the automatic row append, and the rules for numbering rows and
// selecting cells. The frame that shows it lives in datasheet/ui.
#include "datasheet/datasheet_grid.h"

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

    datasheet_grid Grid;
    // When set, selecting a cell of the last row appends nothing.
    bool fixed_rows = false;
};
