#pragma once
// The state of the small dialogs of the datasheet grid operations: what
// each shows when it opens (from the grid's current cell and selection)
// and how the typed or chosen values become rows and columns. The Qt
// dialogs in datasheet/ui are thin views over these.
#include <string>
#include <vector>

#include "core/datasheet_grid.h"

// Row 0 of the grid, column 0 first: what a column combo box lists.
std::vector<std::string> grid_title_row(const datasheet_grid& grid);

// TGetRowForm: one row number, preset to the current row.
struct get_row_form {
    get_row_form(const datasheet_grid& grid, const std::string& caption);
    // The typed number (str_to_int_def, default 0) kept within 1..RowCount-1.
    int result(const datasheet_grid& grid) const;
    std::string Caption;
    std::string RowNumber;
};

// TGetRowsForm: a row range, preset to the selection's top and bottom.
struct get_rows_form {
    get_rows_form(const datasheet_grid& grid, const std::string& caption);
    void result(const datasheet_grid& grid, int& first, int& last) const;
    std::string Caption;
    std::string StartingRow;
    std::string EndingRow;
};

// TDeleteColumnForm: two column combo boxes, preset to the selection's
// left and right columns; the indexes are combo items (-1: none chosen).
struct delete_column_form {
    explicit delete_column_form(const datasheet_grid& grid);
    // True when both columns lie in 1..ColCount-1; a combo without a
    // chosen item leaves its column as preset.
    bool result(const datasheet_grid& grid, int& first, int& last) const;
    std::vector<std::string> items;
    int StartingColumn = -1;
    int EndingColumn = -1;
};

// TInsertColumnForm: the column to the left of which a blank column goes,
// preset to the current column.
struct insert_column_form {
    explicit insert_column_form(const datasheet_grid& grid);
    // The chosen column kept within 1..ColCount-1.
    int result(const datasheet_grid& grid) const;
    std::vector<std::string> items;
    int Column = -1;
};

// TInsertRowsForm: the row above which blank rows go and their number,
// preset to the selection's top row and height.
struct insert_rows_form {
    explicit insert_rows_form(const datasheet_grid& grid);
    // The two texts read (str_to_int_def, default 0), the row kept within
    // 1 to RowCount - 1.
    void result(const datasheet_grid& grid, int& first_row, int& row_count) const;
    std::string RowNumber;
    std::string Insertions;
};
