#pragma once
// The state of the "Column Settings" dialog: one row per datasheet column
// with its number, title and type name, the type menu, and how the rows
// go back into the grid's titles and datasheet_column_type_letters.
#include <string>
#include <vector>

#include "core/datasheet_grid.h"

// The name the dialog shows for a type letter ("Text" for unknown ones).
std::string column_type_name(char letter);
// The letter a type name stores on OK; names the menu does not offer,
// other than "Curve File" and "Survey File", keep the old letter.
char column_type_letter_on_ok(const std::string& name, char old_letter);

// The type menu's items, in order.
const std::vector<std::string>& column_type_menu_items();

struct column_settings_form {
    // column: the sheet column that becomes the current row (0: row 1).
    column_settings_form(const datasheet_grid& grid, int column);

    struct row {
        std::string number;  // six blanks and the grouped column number
        std::string title;
        std::string type;
    };
    std::vector<row> rows;  // rows[c - 1] describes sheet column c
    int current_row = 1;    // 1-based, as the sheet column
    int current_col = 1;    // 0 number, 1 title, 2 type

    // A menu item chosen for a row: its name goes into the type cell, the
    // title becomes the current column, and the sheet column's letter is
    // set at once (it stays so even when the dialog is cancelled).
    void choose_type(int row, const std::string& menu_item);
    // OK: the titles and letters of every row into the sheet.
    void apply(datasheet_grid& grid) const;
};
