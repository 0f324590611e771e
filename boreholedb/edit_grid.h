#pragma once
// The spreadsheet copy of a database sheet ("Edit Grid"): the sheet's
// visible columns as text cells, edited freely (paste, row delete and
// insert) and then written back into the database in one transaction.
// Row 0 holds the titles, column 0 the row numbers. Each data row
// remembers the key of the record it was loaded from, so the write-back
// changes rows by key and keeps the fields the grid does not show.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"

class TAbstractDbWex;

// The selected block of data cells, inclusive.
struct edit_grid_range {
    int left = 1, top = 1, right = 1, bottom = 1;
    friend bool operator==(const edit_grid_range&, const edit_grid_range&) = default;
};

class edit_grid {
public:
    enum class mode { range_select, cell_editing };
    enum class save_result { kept, rolled_back, failed };

    std::string caption;
    mode Mode = mode::range_select;
    int col = 1, row = 1;  // the current cell
    edit_grid_range selection;

    int ColCount() const { return col_count_; }
    int RowCount() const { return row_count_; }
    void SetColCount(int count);
    // Rows added are numbered; keys of removed rows are forgotten.
    void SetRowCount(int count);
    const std::string& Cell(int c, int r) const;
    void SetCell(int c, int r, const std::string& text);
    int ColWidth(int c) const;
    // The key of the record a data row was loaded from (0: a new row).
    int64_t row_key(int r) const;

    // Fills the grid from the sheet's data set, from its first record.
    void LoadSheet(TAbstractDbWex& sheet, const std::string& caption);
    // Writes the rows back (see the file's comment), asking the "Last
    // chance" question before the commit. Errors are told through the
    // context and taken back.
    save_result Save(TAbstractDbWex& sheet, run_context& context);

    // Clipboard text: the selected cells, tabs between, CR LF after each row.
    std::string copy_text() const;
    // Empties the selected cells.
    void clear_selection();
    void select_all();
    // Pastes clipboard text at the selection or the current cell.
    void paste(const std::string& text);
    // Asks, then deletes the selected rows; false when not confirmed.
    bool delete_rows();
    // Inserts count empty rows before row first (kept within the rows).
    void insert_rows(int first, int count);
    // Down arrow: on the last row a numbered row is added; returns to
    // range select.
    void key_down();
    // Selecting a fixed cell: (0,0) all data cells, (0,r) a row, (c,0) a
    // column; a data cell becomes the current cell.
    void select_cell(int c, int r);
    // The four status panels.
    std::vector<std::string> status_panels() const;

private:
    save_result save_values(TAbstractDbWex& sheet, const std::vector<std::string>& mapped, run_context& context);
    void number_rows(int from);
    std::vector<std::string>& row_cells(int r);

    int col_count_ = 0, row_count_ = 0;
    std::vector<std::vector<std::string>> cells_;  // by row
    std::vector<int> widths_;
    std::vector<int64_t> keys_;  // by row
    // For a value sheet: the depths (the sheet's key) of each row loaded,
    // by its number at the load.
    std::vector<std::vector<std::variant<std::monostate, int64_t, double, std::string>>> depths_;
};

// Writes a cell's text into the field of the data set's current row
// (symbol "n/colour", pattern "n/size/background/foreground/thickness",
// lookup by name). Raises data_set_error "Could not find ..." for a name
// the lookup table does not hold.
void write_cell(TAbstractDbWex& sheet, const std::string& field, const std::string& text);

// The borehole locations as datasheet cells: row 0 the titles ("Row#",
// then one per column), a row per borehole by name; symbol_columns lists
// the columns (from 1) that hold a symbol.
struct location_cells {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> symbol_columns;
};
// Reads the Location table through the dictionary's Field rows; at most
// max_columns columns after the row numbers. Without an open project
// there are only the titles; a borehole list that cannot be read is the
// error.
io_result<location_cells> copy_locations_to_datasheet(int max_columns);
