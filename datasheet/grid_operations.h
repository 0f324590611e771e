#pragma once
// The editing operations of every datasheet grid (the utilities sheet,
// the embedded WEX sheet, the digitizer's sheet, the table editors):
// selection, go-to, clipboard copy, cut, delete and paste, and inserting
// and deleting rows and columns. Each works on the grid's current cell
// and selection, so it runs without a window; the views only show them.
//
// The clipboard, the in-cell editor, the focused control, the repaint and
// the small row and column dialogs are reached through
// datasheet_grid_hooks(), which the forms library fills. Without hooks
// the clipboard is empty, there is no editor and every dialog is
// cancelled. renumber_grid_rows is in datasheet/tab_text.h.
#include <functional>
#include <string>

#include "core/datasheet_grid.h"

// The edit box laid over a grid's current cell while the user types.
class grid_cell_editor {
public:
    virtual ~grid_cell_editor() = default;
    virtual bool visible() const = 0;
    virtual bool has_selected_text() const = 0;
    // The editor's own clipboard actions and its delete key.
    virtual void copy_selection() = 0;
    virtual void cut_selection() = 0;
    virtual void paste_at_caret(const std::string& text) = 0;
};

// The control of the main window that has the focus.
struct focused_control {
    enum kind_t { none, string_grid, edit_control } kind = none;
    // For an edit control: deletes its selected text, or the one
    // character after the caret when nothing is selected.
    std::function<void()> delete_selection_or_next_character;
};

// The calls go up because the clipboard, the cell editor, the repaint and
// the dialogs belong to the windows (datasheet/ui), which this library may
// not include.
struct datasheet_grid_services {
    // The clipboard's text (false when it holds no text) and storing a
    // text there (false when it could not be stored).
    std::function<bool(std::string& text)> clipboard_text;
    std::function<bool(const std::string& text)> set_clipboard_text;
    // The in-cell editor of the grid's frame, or null.
    std::function<grid_cell_editor*(const datasheet_grid& grid)> cell_editor;
    std::function<focused_control()> active_control;
    // Repaints the grid's view and gives it the focus.
    std::function<void(datasheet_grid& grid)> repaint;
    // The dialogs; each returns false when cancelled.
    std::function<bool(datasheet_grid& grid, const std::string& caption, int& row)> ask_grid_row;
    std::function<bool(datasheet_grid& grid, const std::string& caption, int& first, int& last)> ask_grid_row_range;
    std::function<bool(datasheet_grid& grid, int& first, int& last)> ask_delete_columns;
    std::function<bool(datasheet_grid& grid, int& column)> ask_insert_column;
    std::function<bool(datasheet_grid& grid, int& row, int& count)> ask_insert_rows;
};
datasheet_grid_services& datasheet_grid_hooks();

// The columns that pasted text can reach: fields bound for column 100 or
// beyond are dropped.
inline constexpr int pasted_column_limit = 100;
inline constexpr const char* pasted_columns_message = "This program can only read up to 99 data columns.";

// Repaint, status_done and focus; nothing for a null grid.
void refresh_grid(datasheet_grid* grid);

// The current cell (Col, Row) and the selection collapsed onto it.
void set_current_cell(datasheet_grid& grid, int column, int row);
void select_all_grid_cells(datasheet_grid& grid);
// Column 0 selects all cells.
void select_grid_column(datasheet_grid& grid, int column);
void select_grid_row(datasheet_grid& grid, int row);
void goto_first_grid_row(datasheet_grid& grid);
void goto_last_grid_row(datasheet_grid& grid);
// Asks "Goto Row #" and moves there.
void goto_grid_row(datasheet_grid& grid);
// Moves to the row, kept within 1..RowCount-1.
void goto_grid_row(datasheet_grid& grid, int row);

// The selection as clipboard text: a TAB between cells, CR LF after every
// line (the last too), numbers without the thousand separators.
std::string grid_block_text(const datasheet_grid& grid);
// Whether pasted text is one value for every selected cell: no TAB and
// at most one CR.
bool is_single_value_text(const std::string& text);
// The text's lines into the rows from the selection's top on and its
// fields into the columns from the selection's left on; rows are added
// 100 at a time, columns as far as 99 when the grid is narrower. False
// when fields beyond column 99 were dropped.
bool paste_block_text(datasheet_grid& grid, const std::string& text);
// The text without TAB, CR and LF into every selected cell (nothing when
// that leaves it empty).
void paste_single_value(datasheet_grid& grid, const std::string& text);

// A single value or a block, as paste_clipboard_into_grid pastes the
// clipboard's text when no editor is open; the boxes of a paste are shown.
void paste_text_into_grid(datasheet_grid& grid, const std::string& text);

void copy_grid_block(datasheet_grid& grid);
void copy_all_grid_cells(datasheet_grid& grid);
void cut_grid_block(datasheet_grid& grid);
void cut_all_grid_cells(datasheet_grid& grid);
void delete_grid_block(datasheet_grid& grid);
void paste_clipboard_into_grid(datasheet_grid& grid);
// Blanks every selected cell and marks the grid modified.
void blank_grid_selection(datasheet_grid& grid);

// The dialogs' operations, and the same on given rows and columns.
void delete_grid_rows(datasheet_grid& grid);
void delete_grid_rows(datasheet_grid& grid, int first, int last);
void insert_grid_rows(datasheet_grid& grid);
void insert_grid_rows(datasheet_grid& grid, int row, int count);
void delete_grid_columns(datasheet_grid& grid);
void delete_grid_columns(datasheet_grid& grid, int first, int last);
void insert_grid_column(datasheet_grid& grid);
void insert_grid_column(datasheet_grid& grid, int column);

// The clamping rules of the row dialogs, on the numbers typed.
int clamp_grid_row(const datasheet_grid& grid, int row);
void clamp_grid_row_range(const datasheet_grid& grid, int& first, int& last);
