#pragma once
// The page layout of a printed datasheet: the chosen columns laid out in
// bands of pages, each page with a title row and a row-number column.
// All measures are printer pixels.
#include <functional>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"

// Columns 1..99 of a sheet can be printed.
inline constexpr int datasheet_print_columns = 99;

struct print_page {
    int first_row = 0, last_row = 0;  // inclusive
    std::vector<int> columns;         // sheet columns, left to right
};

struct print_layout {
    int h = 0;           // the text height of "My"
    int line = 0;        // L = h + h div 2
    int inset = 0;       // m = (h div 2) div 2
    // widths[c]: the width of sheet column c, -1 when it is not printed.
    std::vector<int> widths;
    int number_width = 0;  // the row-number column
    int last_column = 0;   // C: the highest chosen column with a cell
    int last_row = 0;      // R: the highest row with a cell in a chosen column
    int lines_per_page = 0;
    std::vector<print_page> pages;  // in printing order
};

// selected[c] tells whether column c (1..99) is printed; text_width
// measures a text in the print font, text_height is the height of "My".
// Bands of rows share one row (the last row of a page is the first of the
// next); within a row band the columns that do not fit go to further
// pages. A column wider than the page is printed alone on its page. No
// rows in the chosen columns: no pages.
print_layout lay_out_datasheet_pages(const datasheet_grid& grid, const std::vector<bool>& selected,
                                     const std::function<int(const std::string&)>& text_width, int text_height,
                                     int page_width, int page_height);

// The proposed print flags: a column is proposed when any of its cells in
// rows 1..RowCount-1 holds text. Element c is column c (0 unused).
std::vector<bool> proposed_print_columns(const datasheet_grid& grid);
