/*
 * Carries out the editing commands of a datasheet grid: go to, select, copy, cut, paste, delete
 * and insert. The overloads without row or column arguments ask through a hook and pass the answer
 * to the overload that does the work. Clipboard, cell editor, focus and dialogs are reached
 * through datasheet_grid_hooks, so the code here needs no user interface of its own. Operations
 * that change cells set the grid's Tag to 1 and end with refresh_grid, which repaints and closes
 * the status line.
 */
#include "datasheet/grid_operations.h"

#include <algorithm>

#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/status.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/tab_text.h"

// The hooks are function objects that may be empty; callers here test them before use. A missing
// dialog hook acts like a cancelled dialog.
datasheet_grid_services& datasheet_grid_hooks() { return layer_services<datasheet_grid_services>(); }

namespace {
grid_selection ordered(const grid_selection& s)
{
    return {std::min(s.Left, s.Right), std::min(s.Top, s.Bottom), std::max(s.Left, s.Right),
            std::max(s.Top, s.Bottom)};
}

// The selection within the data cells.
grid_selection data_selection(const datasheet_grid& grid)
{
    // Clipping keeps headings and row numbers out of edits. In a grid with only a title row,
    // Bottom becomes 0 while Top is 1, so loops over the result do nothing.
    grid_selection s = ordered(grid.Selection);
    s.Left = std::max(s.Left, 1);
    s.Top = std::max(s.Top, 1);
    s.Right = std::min(s.Right, grid.ColCount() - 1);
    s.Bottom = std::min(s.Bottom, grid.RowCount() - 1);
    return s;
}

// Null covers three cases, no hook, no editor and a hidden editor, so callers need a single test.
grid_cell_editor* visible_editor(const datasheet_grid& grid)
{
    const auto& find = datasheet_grid_hooks().cell_editor;
    grid_cell_editor* editor = find ? find(grid) : nullptr;
    return editor && editor->visible() ? editor : nullptr;
}

// begin_busy and end_busy paired, also when an operation throws.
struct busy_scope {
    busy_scope() { begin_busy(); }
    ~busy_scope() { end_busy(); }
    busy_scope(const busy_scope&) = delete;
    busy_scope& operator=(const busy_scope&) = delete;
};

// The grid hidden while many cells change, shown again after.
struct hidden_scope {
    // The earlier state is kept instead of assuming true, so a grid that was already hidden stays
    // hidden afterwards. The destructor restores it on early returns and exceptions too.
    explicit hidden_scope(datasheet_grid& g) : grid(g), was_visible(g.Visible) { grid.Visible = false; }
    ~hidden_scope() { grid.Visible = was_visible; }
    hidden_scope(const hidden_scope&) = delete;
    hidden_scope& operator=(const hidden_scope&) = delete;
    datasheet_grid& grid;
    bool was_visible;
};



// Starts at row 0 so that the title moves with the data. The column letter is not copied; callers
// move it themselves.
void copy_column(datasheet_grid& grid, int from, int to)
{
    for (int r = 0; r < grid.RowCount(); ++r) grid.SetCell(to, r, std::string(grid.Cell(from, r)));
    grid.SetColWidth(to, grid.ColWidth(from));
}

void moving_status(int from, int to)
{
    status_message("Moving column " + int_to_text_grouped(from) + " to column " + int_to_text_grouped(to) + " ...");
}

// A line break at i: CR LF, a lone CR or a lone LF; its length, 0 if none.
size_t line_break_at(const std::string& text, size_t i)
{
    // CR LF is tested first so that the pair counts as one break of length 2. i must be a valid
    // index into text.
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return text[i] == '\n' ? 1 : 0;
}

// Counts the rows paste_block_text will use, blank lines included. "a", CR LF, "b" is 2 lines, and
// a break at the very end adds none: "a", CR LF is 1.
size_t count_lines(const std::string& text)
{
    size_t lines = 0;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && line_break_at(text, end) == 0) ++end;
        ++lines;
        i = end < text.size() ? end + line_break_at(text, end) : end;
    }
    return lines;
}
}  // namespace

void refresh_grid(datasheet_grid* grid)
{
    if (!grid) return;
    if (datasheet_grid_hooks().repaint) datasheet_grid_hooks().repaint(*grid);
    status_done();
}

// Col, Row and Selection are set together, as commands here read one or the other and would
// disagree if only one moved.
void set_current_cell(datasheet_grid& grid, int column, int row)
{
    grid.Col = column;
    grid.Row = row;
    grid.Selection = {column, row, column, row};
}

void select_all_grid_cells(datasheet_grid& grid)
{
    grid.Selection = {1, 1, grid.ColCount() - 1, grid.RowCount() - 1};
}

void select_grid_column(datasheet_grid& grid, int column)
{
    // Column 0 holds the row numbers, so choosing it stands for the whole sheet.
    if (column == 0)
        select_all_grid_cells(grid);
    else
        grid.Selection = {column, 1, column, grid.RowCount() - 1};
}

void select_grid_row(datasheet_grid& grid, int row) { grid.Selection = {1, row, grid.ColCount() - 1, row}; }

// The lower limit is applied last, so the result is at least 1 even in a grid that has only its
// title row.
int clamp_grid_row(const datasheet_grid& grid, int row) { return std::max(1, std::min(row, grid.RowCount() - 1)); }

// The order of the steps matters. With 11 rows, 15 to 20 first has last cut to 10 and then first
// pulled down to 10. With a title row alone both end as 0, which delete_grid_rows takes as nothing
// to delete.
void clamp_grid_row_range(const datasheet_grid& grid, int& first, int& last)
{
    if (first < 1) first = 1;
    if (last < first) last = first;
    if (last > grid.RowCount() - 1) last = grid.RowCount() - 1;
    if (first > last) first = last;
}

void goto_first_grid_row(datasheet_grid& grid) { goto_grid_row(grid, 1); }

void goto_last_grid_row(datasheet_grid& grid) { goto_grid_row(grid, grid.RowCount() - 1); }

void goto_grid_row(datasheet_grid& grid, int row)
{
    set_current_cell(grid, std::max(grid.Col, 1), clamp_grid_row(grid, row));
    refresh_grid(&grid);
}

void goto_grid_row(datasheet_grid& grid)
{
    // The current row goes in as the starting value and is used only if the hook returns true.
    int row = grid.Row;
    const auto& ask = datasheet_grid_hooks().ask_grid_row;
    if (!ask || !ask(grid, "Goto Row #", row)) return;
    goto_grid_row(grid, row);
}

std::string grid_block_text(const datasheet_grid& grid)
{
    const grid_selection s = data_selection(grid);
    std::string text;
    for (int r = s.Top; r <= s.Bottom; ++r) {
        for (int c = s.Left; c <= s.Right; ++c) {
            if (c > s.Left) text += '\t';
            // Cell text passes through number_text_without_grouping, so the copied text can differ
            // from what the grid shows.
            text += number_text_without_grouping(grid.Cell(c, r));
        }
        text += "\r\n";
    }
    return text;
}

bool is_single_value_text(const std::string& text)
{
    if (text.find('\t') != std::string::npos) return false;
    size_t breaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t length = line_break_at(text, i);
        if (length == 0) continue;
        ++breaks;
        // Steps over the second character of a CR LF pair, which would otherwise count as a
        // further break.
        i += length - 1;
    }
    return breaks <= 1;
}

void paste_single_value(datasheet_grid& grid, const std::string& text)
{
    std::string value;
    // A value copied from a cell often ends with a line break; it is removed so that it does not
    // end up inside the cells.
    for (char ch : text)
        if (ch != '\t' && ch != '\r' && ch != '\n') value += ch;
    // With nothing left the selection keeps its contents instead of being blanked.
    if (value.empty()) return;
    const grid_selection s = data_selection(grid);
    for (int r = s.Top; r <= s.Bottom; ++r)
        for (int c = s.Left; c <= s.Right; ++c) grid.SetCell(c, r, value);
}

// Writes lines downwards from the selection's top-left cell; its right and bottom edges do not
// limit the block. False means that fields beyond pasted_column_limit were left out, though the
// rest was stored.
bool paste_block_text(datasheet_grid& grid, const std::string& text)
{
    const grid_selection s = data_selection(grid);
    bool dropped = false;
    int r = s.Top;
    size_t lines = 0;
    for (size_t i = 0; i < text.size();) {
        // Rows are added 100 at a time, not one per line, and the new ones get their row numbers
        // in column 0 at once.
        if (r >= grid.RowCount()) {
            const int first_new = grid.RowCount();
            grid.SetRowCount(grid.RowCount() + 100);
            for (int k = first_new; k < grid.RowCount(); ++k) grid.SetCell(0, k, int_to_text_grouped(k));
        }
        size_t end = i;
        while (end < text.size() && line_break_at(text, end) == 0) ++end;
        // The line's fields from column Left on; a TAB at its end adds none.
        int column = s.Left;
        // For "a", tab, "b", tab the second tab puts start at end, so the loop stops after two
        // fields. An empty field between tabs does blank its cell, while an empty line changes no
        // cell but still uses a row.
        for (size_t start = i; start < end;) {
            size_t tab = text.find('\t', start);
            // The search runs through the whole text, so a tab found in a later line is cut back
            // to this line's end.
            if (tab == std::string::npos || tab > end) tab = end;
            // Only the rest of this line is given up; the following lines are still pasted.
            if (column >= pasted_column_limit) {
                dropped = true;
                break;
            }
            // A narrower grid grows rather than losing the field.
            if (column >= grid.ColCount()) grid.SetColCount(column + 1);
            grid.SetCell(column, r, text.substr(start, tab - start));
            ++column;
            start = tab + 1;
        }
        i = end < text.size() ? end + line_break_at(text, end) : end;
        ++r;
        // i already stands after the line, so this is the share of text consumed. Reporting once
        // per 1000 lines keeps the cost low.
        if (++lines % 1000 == 0) status_progress(1.0 - double(text.size() - i) / double(text.size()));
    }
    return !dropped;
}

void paste_text_into_grid(datasheet_grid& grid, const std::string& text)
{
    if (is_single_value_text(text)) {
        paste_single_value(grid, text);
        return;
    }
    const long long top = std::max(std::min(grid.Selection.Top, grid.Selection.Bottom), 1);
    // The extra 100 allows for the step by which paste_block_text adds rows: 200 lines pasted at
    // row 5 are checked as 305 rows. The sum is in long long so that the product with the column
    // count does not overflow an int.
    const long long rows_needed = std::max<long long>(grid.RowCount(), top + (long long)count_lines(text) + 100);
    if (rows_needed * std::max(grid.ColCount(), 1) > datasheet_max_cells) {
        show_error_screen(0, "The clipboard holds more rows than a datasheet can take.");
        return;
    }
    // Hidden only after the size check, and shown again on return.
    hidden_scope hidden(grid);
    status_message("Pasting from the clipboard...");
    if (!paste_block_text(grid, text)) show_error_screen(0, pasted_columns_message);
}

void copy_grid_block(datasheet_grid& grid)
{
    status_message("Copying selected block to clipboard ...");
    {
        busy_scope busy;
        // Text marked inside an open cell editor takes precedence over the selected cells.
        if (grid_cell_editor* editor = visible_editor(grid); editor && editor->has_selected_text()) {
            editor->copy_selection();
        } else {
            bool stored = false;
            // Running out of memory while the text is built, or an exception from the store hook,
            // is treated like a refusal and ends in the message below. Without a store hook the
            // copy counts as stored.
            try {
                const std::string text = grid_block_text(grid);
                const auto& store = datasheet_grid_hooks().set_clipboard_text;
                stored = !store || store(text);
            } catch (const std::exception&) {
                stored = false;
            }
            if (!stored) show_error_screen(0, "The selection is too large to be copied.");
        }
    }
    refresh_grid(&grid);
}

void copy_all_grid_cells(datasheet_grid& grid)
{
    select_all_grid_cells(grid);
    copy_grid_block(grid);
}

void blank_grid_selection(datasheet_grid& grid)
{
    const grid_selection s = data_selection(grid);
    for (int r = s.Top; r <= s.Bottom; ++r)
        for (int c = s.Left; c <= s.Right; ++c) grid.SetCell(c, r, std::string());
    // Tag is set even if the selection held no data cells.
    grid.Tag = 1;
}

void cut_grid_block(datasheet_grid& grid)
{
    if (grid_cell_editor* editor = visible_editor(grid); editor && editor->has_selected_text()) {
        editor->cut_selection();
        grid.Tag = 1;
    } else {
        // The copy has to come before the blanking, as it reads the same cells.
        copy_grid_block(grid);
        status_message("Clearing selected block ...");
        blank_grid_selection(grid);
    }
    refresh_grid(&grid);
}

void cut_all_grid_cells(datasheet_grid& grid)
{
    select_all_grid_cells(grid);
    cut_grid_block(grid);
}

// What is deleted depends on the control that has the focus, not on the grid passed in alone: with
// none nothing happens, an edit control handles the deletion itself, and only a string grid has
// its selected cells blanked.
void delete_grid_block(datasheet_grid& grid)
{
    const auto& active = datasheet_grid_hooks().active_control;
    const focused_control control = active ? active() : focused_control{};
    switch (control.kind) {
    case focused_control::none:
        return;
    case focused_control::edit_control:
        if (control.delete_selection_or_next_character) control.delete_selection_or_next_character();
        return;
    case focused_control::string_grid: {
        status_message("Deleting block ...");
        {
            busy_scope busy;
            blank_grid_selection(grid);
        }
        refresh_grid(&grid);
        return;
    }
    }
}

void paste_clipboard_into_grid(datasheet_grid& grid)
{
    const auto& read = datasheet_grid_hooks().clipboard_text;
    std::string text;
    if (!read || !read(text)) return;
    status_message("Pasting clipboard contents into data grid ...");
    {
        busy_scope busy;
        // An open editor receives the text at its caret even if nothing is marked in it, unlike
        // copy and cut, which also ask for marked text.
        if (grid_cell_editor* editor = visible_editor(grid)) {
            editor->paste_at_caret(text);
        } else {
            paste_text_into_grid(grid, text);
        }
        status_done();
        // paste_text_into_grid does not set Tag itself, so it is done here for both ways of
        // pasting.
        grid.Tag = 1;
    }
    refresh_grid(&grid);
}

void delete_grid_rows(datasheet_grid& grid, int first, int last)
{
    clamp_grid_row_range(grid, first, last);
    // The clamp gives 0 only when there is no data row; row 0 must not be deleted.
    if (first < 1) return;
    status_message("Deleting row(s) ...");
    {
        busy_scope busy;
        const int n = last - first + 1;
        const int rows = grid.RowCount();
        // Moves later rows up by n and empties each source. With 10 rows and 3 to 4 deleted, row 3
        // takes 5, row 4 takes 6, and so on until row 7 takes 9; rows 8 and 9 end up empty and the
        // row count stays.
        for (int i = first; i <= rows - n - 1; ++i)
            for (int c = 0; c < grid.ColCount(); ++c) {
                grid.SetCell(c, i, std::string(grid.Cell(c, i + n)));
                grid.SetCell(c, i + n, std::string());
            }
        // Needed when fewer rows follow than were deleted. With 10 rows and 5 to 8 deleted, only
        // row 5 gets a new content, from row 9, and rows 6 to 8 are blanked here.
        for (int i = std::max(rows - n, first); i <= last; ++i)
            for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, i, std::string());
        grid.Tag = 1;
        // Column 0 was moved along with the data, so its numbers have to be written anew.
        renumber_grid_rows(grid);
    }
    refresh_grid(&grid);
}

void delete_grid_rows(datasheet_grid& grid)
{
    const grid_selection s = ordered(grid.Selection);
    int first = s.Top, last = s.Bottom;
    const auto& ask = datasheet_grid_hooks().ask_grid_row_range;
    if (!ask || !ask(grid, "Delete Row(s) ...", first, last)) return;
    delete_grid_rows(grid, first, last);
}

void insert_grid_rows(datasheet_grid& grid, int row, int count)
{
    row = clamp_grid_row(grid, row);
    if (count < 1) return;
    // The sum is formed in long long, so a very large count is refused instead of overflowing.
    if ((long long)(grid.RowCount() + (long long)count) * std::max(grid.ColCount(), 1) > datasheet_max_cells) {
        show_error_screen(0, "The datasheet cannot hold that many rows.");
        return;
    }
    status_message("Inserting row(s) ...");
    grid.SetRowCount(grid.RowCount() + count);
    // From the bottom up, so that each row is read before it is overwritten.
    for (int r = grid.RowCount() - 1; r >= row + count; --r)
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, std::string(grid.Cell(c, r - count)));
    for (int r = row; r < row + count; ++r)
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, std::string());
    grid.Tag = 1;
    renumber_grid_rows(grid);
    refresh_grid(&grid);
    set_current_cell(grid, 1, row);
}

void insert_grid_rows(datasheet_grid& grid)
{
    int row = 0, count = 0;
    const auto& ask = datasheet_grid_hooks().ask_insert_rows;
    // row and count are used only when the hook returns true.
    if (!ask || !ask(grid, row, count)) return;
    insert_grid_rows(grid, row, count);
}

void delete_grid_columns(datasheet_grid& grid, int first, int last)
{
    if (first < 1 || first > grid.ColCount() - 1) return;
    status_message("Deleting column(s) ...");
    {
        busy_scope busy;
        // A last below first still deletes one column.
        const int times = std::max(last - first + 1, 1);
        const int last_column = grid.ColCount() - 1;
        // Each pass closes the gap at first by one column and blanks the last one. Deleting 3 to 4
        // therefore runs twice at column 3, because the former column 4 has moved there. The
        // column count stays the same.
        for (int k = 0; k < times; ++k) {
            for (int c = first; c <= grid.ColCount() - 2; ++c) {
                moving_status(c + 1, c);
                // The letter belongs to the column's data and has to move with it; the freed last
                // column gets 'T' below.
                set_datasheet_column_letter(c, datasheet_column_letter(c + 1));
                copy_column(grid, c + 1, c);
            }
            grid.SetColWidth(last_column, datasheet_grid::DefaultColWidth);
            for (int r = 0; r < grid.RowCount(); ++r) grid.SetCell(last_column, r, std::string());
            set_datasheet_column_letter(last_column, 'T');
        }
        grid.Tag = 1;
    }
    refresh_grid(&grid);
}

void delete_grid_columns(datasheet_grid& grid)
{
    const grid_selection s = ordered(grid.Selection);
    int first = s.Left, last = s.Right;
    const auto& ask = datasheet_grid_hooks().ask_delete_columns;
    if (!ask || !ask(grid, first, last)) return;
    delete_grid_columns(grid, first, last);
}

void insert_grid_column(datasheet_grid& grid, int column)
{
    column = std::max(1, std::min(column, grid.ColCount() - 1));
    if (column < 1) return;
    status_message("Inserting column ...");
    // The new column is added at the right end first, so that the last column has somewhere to
    // move.
    grid.SetColCount(grid.ColCount() + 1);
    // From right to left, so that no column is overwritten before it is copied: inserting at 2
    // among columns 0 to 4 moves 4 to 5, 3 to 4, then 2 to 3.
    for (int c = grid.ColCount() - 2; c >= column; --c) {
        moving_status(c, c + 1);
        if (c < 100) set_datasheet_column_letter(c + 1, datasheet_column_letter(c));
        copy_column(grid, c, c + 1);
    }
    grid.SetColWidth(column, datasheet_grid::DefaultColWidth);
    // Column still holds a copy of its old contents, so title, cells, width and letter are all
    // reset.
    grid.SetCell(column, 0, "Untitled");
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(column, r, std::string());
    set_datasheet_column_letter(column, 'T');
    grid.Tag = 1;
    refresh_grid(&grid);
}

void insert_grid_column(datasheet_grid& grid)
{
    // The current column is the starting value, which the hook may replace before returning true.
    int column = grid.Col;
    const auto& ask = datasheet_grid_hooks().ask_insert_column;
    if (!ask || !ask(grid, column)) return;
    insert_grid_column(grid, column);
}
