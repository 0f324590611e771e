#pragma once
// A datasheet grid: text cells, row 0 the column titles, column 0 the row
// numbers, data in columns 1 and up of rows 1 and up. The tag is the
// modified flag (1 after a change not in a file, 0 after a save).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The per-column kind codes of the utilities datasheet, columns 0 to 250.
using datasheet_column_kinds = std::array<int32_t, 251>;

// The selected block of data cells, inclusive.
struct grid_selection {
    int Left = 1, Top = 1, Right = 1, Bottom = 1;
    friend bool operator==(const grid_selection&, const grid_selection&) = default;
};

class datasheet_grid {
public:
    datasheet_grid() = default;
    datasheet_grid(int col_count, int row_count);

    int ColCount() const { return col_count_; }
    int RowCount() const { return row_count_; }
    void SetColCount(int count);
    void SetRowCount(int count);

    // Out-of-range cells read as empty and ignore writes.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    void SetCell(int col, int row, std::string&& text);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // The rows from the top (row 0 on) whose row-number cell, column 0,
    // has been neither written nor dropped since mark_row_numbers said
    // that they hold the numbers a growing sheet writes: a sheet that
    // grows renumbers only the rows beyond them.
    int marked_row_numbers() const { return marked_row_numbers_; }
    void mark_row_numbers(int rows) { marked_row_numbers_ = rows < row_count_ ? rows : row_count_; }

    int Tag = 0;
    // A hidden grid (a table loaded only to be read) is not renumbered
    // or repainted by the readers.
    bool Visible = true;
    // The selected block and the current cell (the cell the user edits,
    // a corner of the selection when a block is selected).
    grid_selection Selection;
    int Col = 1;
    int Row = 1;
    // The width a new or cleared column gets.
    static constexpr int DefaultColWidth = 64;

private:
    int col_count_ = 0;
    int row_count_ = 0;
    std::vector<std::string> cells_;  // row-major
    std::vector<int> widths_;
    int marked_row_numbers_ = 0;
};

// One type letter per datasheet column 1..101: element c-1 is column c.
inline constexpr int datasheet_letter_count = 101;
extern std::array<char, datasheet_letter_count> datasheet_column_type_letters;
// The letter of column c (T beyond the array), and setting it (ignored
// beyond the array).
char datasheet_column_letter(int column);
void set_datasheet_column_letter(int column, char letter);
// The letters as the 101-byte record of the global-variables file.
std::string datasheet_column_type_record();

// Title (row 0), width and type letter of one datasheet column.
void set_datasheet_column(datasheet_grid& grid, int column, const std::string& title, int width, char kind_letter);

// Read access to a datasheet grid: row 0 holds the titles, rows 1 to
// row_count - 1 the data; cell(column, row) gives a cell's text. Columns
// 1 to column_count - 1 hold data (0 when the source does not say).
struct datasheet_cells {
    int row_count = 0;
    std::function<std::string(int column, int row)> cell;
    int column_count = 0;
};

// The cells of a datasheet grid, read while the grid lives.
datasheet_cells cells_of_sheet(const datasheet_grid& sheet);

// True when some data row (1 on) of the column holds a number; with
// bearings a quadrant bearing ("N30E", "S 45 W") counts as one too.
bool column_holds_number(const datasheet_cells& sheet, int column, bool bearings = false);
// The refusal of a command whose column holds no number: "The <what>
// (column #N, "<title>") holds no number in any row." and the command's
// own ending.
std::string no_number_column_text(const datasheet_cells& sheet, int column, const std::string& what);

// A column a command reads numbers from: its number (below 1: not used),
// what the options call it, and whether quadrant bearings count.
struct number_column_use {
    int column = 0;
    std::string what;
    bool bearings = false;
};

// A text column (a station name) would read as zeros without a word: the
// first used column that holds no number in any row is refused through
// message_box with no_number_column_text and the command's ending (" The
// stereonet was not drawn."). False then; true when every column holds a
// number or the sheet has no data rows.
bool number_columns_usable(const datasheet_cells& sheet, const std::vector<number_column_use>& columns,
                           const std::string& ending);
// The same told through a run context, as an error.
class run_context;
bool number_columns_usable(const datasheet_cells& sheet, const std::vector<number_column_use>& columns,
                           const std::string& ending, run_context& context);
