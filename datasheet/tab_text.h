#pragma once
// Header-less TAB-delimited text tables (the reference tables, the
// digitizer's data sheet): one line per grid row from row 1, one field
// per grid column from column 1, a TAB after every field, CR LF line
// ends. Titles and row numbers are not part of the file.
#include <string>
#include <string_view>

#include "core/io_error.h"
#include "datasheet/datasheet_file.h"
#include "core/datasheet_grid.h"

class run_context;

// Fills the grid from the table's bytes: every field to its cell, the
// grid widened and lengthened as needed, then one more row. Cells the
// file does not reach keep their text. A visible grid is renumbered.
// The status line goes to the context.
io_error read_tab_text_into_grid(datasheet_grid& grid, std::string_view bytes, const std::string& file_name,
                                 run_context& context);

// The same from a file; a missing file only puts "1" into column 0 of
// row 1.
io_error load_tab_text_into_grid(datasheet_grid& grid, const std::string& file_name, run_context& context);
// The same under the program's run context, the status line done after
// it (the reference tables and the land maps load through it).
io_error load_tab_text_into_grid(datasheet_grid& grid, const std::string& file_name);

// The last row with a non-empty cell in columns 1..ColCount-1 and the
// largest column that is a row's last non-empty cell; 0 and 0 when empty.
void grid_used_extent(const datasheet_grid& grid, int& last_row, int& last_column);

// The bytes of the used part of the grid in this format.
std::string tab_text_of_grid(const datasheet_grid& grid, datasheet_write_report& report);

// Writes the used part of the grid to the file (replaced when complete)
// and clears the modified flag. The status line goes to the context.
io_error save_grid_as_tab_text(datasheet_grid& grid, const std::string& file_name, datasheet_write_report& report,
                               run_context& context);
// The same under the program's run context, the status line done after
// it (the reference tables save through it).
io_error save_grid_as_tab_text(datasheet_grid& grid, const std::string& file_name, datasheet_write_report& report);

// Column 0 of rows 1..RowCount-1 numbered with grouped digits.
void renumber_grid_rows(datasheet_grid& grid);
