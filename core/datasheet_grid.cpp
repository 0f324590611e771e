/*
 * Keeps a sheet's text in one flat row-major array and tells whether its columns can feed a
 * command that needs numbers. Reading, writing and resizing share the index row * column count +
 * column, so the cells and both counts must change together. The column letters belong to no grid:
 * they sit in one program-wide array, so setting them for one sheet changes them for all. The
 * number checks see a sheet only through datasheet_cells and tell of a failing column through a
 * run_context.
 */
#include "core/datasheet_grid.h"

#include <algorithm>
#include <cctype>

#include "core/number_text.h"
#include "core/run_context.h"

std::array<char, datasheet_letter_count> datasheet_column_type_letters = [] {
    std::array<char, datasheet_letter_count> letters{};
    letters.fill('T');
    return letters;
}();

char datasheet_column_letter(int column)
{
    // Columns count from 1, so column 101 reads element 100, while column 0, the row numbers,
    // gives T.
    return column >= 1 && column <= datasheet_letter_count ? datasheet_column_type_letters[column - 1] : 'T';
}

void set_datasheet_column_letter(int column, char letter)
{
    if (column >= 1 && column <= datasheet_letter_count) datasheet_column_type_letters[column - 1] = letter;
}

std::string datasheet_column_type_record()
{
    return std::string(datasheet_column_type_letters.begin(), datasheet_column_type_letters.end());
}

datasheet_grid::datasheet_grid(int col_count, int row_count)
{
    // The columns go first, while there are no rows and so no cells to move; SetRowCount then
    // makes all the cells at once.
    SetColCount(col_count);
    SetRowCount(row_count);
}

void datasheet_grid::SetColCount(int count)
{
    count = std::max(count, 0);
    // A new column count shifts the index of each cell below row 0, so the cells move to a new
    // array: going from 3 to 4 columns takes column 1 of row 2 from index 7 to 9.
    std::vector<std::string> cells(static_cast<size_t>(count) * row_count_);
    for (int r = 0; r < row_count_; ++r)
        for (int c = 0; c < std::min(count, col_count_); ++c)
            cells[static_cast<size_t>(r) * count + c] = std::move(cells_[static_cast<size_t>(r) * col_count_ + c]);
    cells_ = std::move(cells);
    col_count_ = count;
    // Without columns the row-number cells are gone; any other count keeps column 0 and its marks.
    if (count == 0) marked_row_numbers_ = 0;
    widths_.resize(count, DefaultColWidth);
}

void datasheet_grid::SetRowCount(int count)
{
    count = std::max(count, 0);
    // In row-major order rows come and go at the end, so the remaining cells keep their places.
    cells_.resize(static_cast<size_t>(count) * col_count_);
    row_count_ = count;
    // Dropped rows come back empty if the sheet grows again, so the marks must not cover them.
    marked_row_numbers_ = std::min(marked_row_numbers_, count);
}

const std::string& datasheet_grid::Cell(int col, int row) const
{
    // The result is a reference, so an empty answer needs a string that outlives the call.
    static const std::string empty;
    if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return empty;
    return cells_[static_cast<size_t>(row) * col_count_ + col];
}

void datasheet_grid::SetCell(int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
    // A write into column 0 ends the marked run there: with 10 rows marked, writing row 4 leaves
    // rows 0 to 3.
    if (col == 0 && row < marked_row_numbers_) marked_row_numbers_ = row;
    cells_[static_cast<size_t>(row) * col_count_ + col] = text;
}

void datasheet_grid::SetCell(int col, int row, std::string&& text)
{
    if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
    if (col == 0 && row < marked_row_numbers_) marked_row_numbers_ = row;
    cells_[static_cast<size_t>(row) * col_count_ + col] = std::move(text);
}

int datasheet_grid::ColWidth(int col) const { return col >= 0 && col < col_count_ ? widths_[col] : 0; }

void datasheet_grid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < col_count_) widths_[col] = width;
}

void set_datasheet_column(datasheet_grid& grid, int column, const std::string& title, int width, char kind_letter)
{
    grid.SetCell(column, 0, title);
    grid.SetColWidth(column, width);
    set_datasheet_column_letter(column, kind_letter);
}

datasheet_cells cells_of_sheet(const datasheet_grid& sheet)
{
    datasheet_cells cells;
    cells.row_count = sheet.RowCount();
    cells.column_count = sheet.ColCount();
    // The text is read from the grid at each call, but the two counts above are fixed here and
    // miss a later resize.
    cells.cell = [&sheet](int column, int row) { return sheet.Cell(column, row); };
    return cells;
}

namespace {

// "N30E", "s 45 w": N or S, a number, E or W.
bool is_quadrant_bearing(const std::string& text)
{
    // Blanks go and letters become capitals, so "s 45 w" is tested as "S45W" and its middle "45"
    // must read as a number.
    std::string t;
    for (char c : text)
        if (c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.size() < 3 || (t.front() != 'N' && t.front() != 'S') || (t.back() != 'E' && t.back() != 'W')) return false;
    double value = 0;
    return try_str_to_real(t.substr(1, t.size() - 2), value);
}

} // namespace

bool column_holds_number(const datasheet_cells& sheet, int column, bool bearings)
{
    if (!sheet.cell) return false;
    for (int row = 1; row < sheet.row_count; ++row) {
        const std::string text = sheet.cell(column, row);
        double value = 0;
        if (try_str_to_real(text, value) || parse_coordinate_text(text, value)) return true;
        if (bearings && is_quadrant_bearing(text)) return true;
    }
    return false;
}

std::string no_number_column_text(const datasheet_cells& sheet, int column, const std::string& what)
{
    const std::string title = sheet.cell ? sheet.cell(column, 0) : std::string();
    return "The " + what + " (column #" + int_to_text(column) + ", \"" + title + "\") holds no number in any row.";
}

bool number_columns_usable(const datasheet_cells& sheet, const std::vector<number_column_use>& columns,
                           const std::string& ending, run_context& context)
{
    // A sheet with only its title row has nothing to judge and passes.
    if (!sheet.cell || sheet.row_count < 2) return true;
    for (const number_column_use& use : columns)
        if (use.column >= 1 && !column_holds_number(sheet, use.column, use.bearings)) {
            // Only the first failing column is told; the ones after it are not checked.
            context.error(no_number_column_text(sheet, use.column, use.what) + ending);
            return false;
        }
    return true;
}

bool number_columns_usable(const datasheet_cells& sheet, const std::vector<number_column_use>& columns,
                           const std::string& ending)
{
    return number_columns_usable(sheet, columns, ending, program_run_context());
}
