#pragma once
// The block, row and go-to operations of every datasheet grid, on the
// grid's selection. The clipboard's text is handed in and out as TAB
// text (a TAB after each field but the last, CR LF after each row), so
// that the forms own the clipboard.
#include <string>

#include "datasheet/datasheet_grid.h"

// The selected cells as TAB text.
std::string copy_grid_block(const datasheet_grid& grid);
// The same, then the cells emptied.
std::string cut_grid_block(datasheet_grid& grid);
void delete_grid_block(datasheet_grid& grid);
// The text's rows and fields from the selection's top-left cell on, the
// grid grown as needed (rows renumbered).
void paste_text_into_grid(datasheet_grid& grid, const std::string& text);
// count empty rows before first_row (1 ..), later rows moved down.
void insert_grid_rows(datasheet_grid& grid, int first_row, int count);
// The selected rows removed, later rows moved up; the row count stays.
void delete_grid_rows(datasheet_grid& grid);
// The selection moved to one cell of the current column.
void goto_first_grid_row(datasheet_grid& grid);
void goto_last_grid_row(datasheet_grid& grid);  // the last row holding text
void goto_grid_row(datasheet_grid& grid, int row);
