/*
 * Appends text cell by cell to a grid at a moving output position, and loads, saves, clears and
 * titles that grid. Cells fill the current row from left to right, and new_row steps down and goes
 * back to column 1. setup leaves the position on row 0, so new_row has to be called before the
 * first append_cell, or the text lands among the column numbers.
 */
#include "datasheet/memo_sheet.h"

#include <filesystem>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/tab_text.h"

std::string memo_sheet_width_key(int column)
{
    return std::string("COLUMN_") + (column < 10 ? "0" : "") + std::to_string(column) + "_WIDTH";
}

memo_sheet::memo_sheet() : Grid(column_count, initial_rows) {}

void memo_sheet::setup(const std::string& title, const std::string& default_extension, const std::string& filter,
                       const std::array<int32_t, 10>& widths)
{
    title_ = title;
    extension_ = default_extension;
    filter_ = filter;
    file_name_.clear();
    Grid.SetColWidth(0, 50);
    Grid.SetCell(0, 0, "Row");
    for (int c = 1; c < Grid.ColCount(); ++c) Grid.SetCell(c, 0, std::to_string(c));
    for (int c = 1; c <= 10 && c < Grid.ColCount(); ++c)
        Grid.SetColWidth(c, widths[std::size_t(c - 1)]);
    number_rows();
    // Row 0 is one above the first data row; the first new_row turns it into 1.
    output_row_ = 0;
    output_column_ = 1;
}

void memo_sheet::number_rows()
{
    for (int r = 1; r < Grid.RowCount(); ++r) Grid.SetCell(0, r, std::to_string(r));
}

void memo_sheet::new_row()
{
    ++output_row_;
    // Rows count from 0, so a grid of 101 rows ends at row 100, and stepping to 101 makes it 102
    // rows long.
    if (output_row_ >= Grid.RowCount()) {
        Grid.SetRowCount(Grid.RowCount() + 1);
        number_rows();
    }
    output_column_ = 1;
}

void memo_sheet::append_cell(const std::string& text)
{
    if (text.empty()) return;
    // An index equal to the column count is one past the end: with 11 columns, the eleventh value
    // of a row widens the grid to 12.
    if (output_column_ >= Grid.ColCount()) Grid.SetColCount(output_column_ + 1);
    Grid.SetCell(output_column_, output_row_, text);
    Grid.Col = output_column_;
    Grid.Row = output_row_;
    ++output_column_;
    Grid.Tag = 1;
}

bool memo_sheet::close_sheet()
{
    if (settings_store)
        for (int c = 1; c <= 10 && c < Grid.ColCount(); ++c)
            settings_store->write_integer("FIELDMAP", memo_sheet_width_key(c), Grid.ColWidth(c));
    return modified();
}

void memo_sheet::clear(run_context& context)
{
    context.status("Clearing datasheet ..");
    for (int r = 1; r < Grid.RowCount(); ++r)
        for (int c = 1; c < Grid.ColCount(); ++c) Grid.SetCell(c, r, std::string());
    Grid.Tag = 0;
}

std::string memo_sheet::title_text() const
{
    if (file_name_.empty()) return title_ + " (undefined)";
    return title_ + " (" + std::filesystem::path(file_name_).filename().string() + ")";
}

io_error memo_sheet::open(const std::string& file, run_context& context)
{
    file_name_ = file;
    const io_error e = load_tab_text_into_grid(Grid, file, context);
    // The rows are numbered again after the load, whatever row count it left. The file name and
    // the cleared flag are set even when the load fails, so the returned error is the only sign of
    // that.
    number_rows();
    Grid.Tag = 0;
    return e;
}

io_error memo_sheet::save_as(const std::string& file, run_context& context)
{
    file_name_ = file;
    datasheet_write_report report;
    return save_grid_as_tab_text(Grid, file, report, context);
}
