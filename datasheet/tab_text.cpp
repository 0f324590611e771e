/*
 * Moves a table between a datasheet grid and TAB-delimited text. Loading reads and decodes the
 * whole file, measures the table in a first pass over the text and stores the fields in a second.
 * Saving finds the used extent, joins its cells into one string and hands that to the file writer.
 * The overloads without a context do the same work under the program's run context and finish the
 * status line only when the grid is visible.
 */
#include "datasheet/tab_text.h"

#include <filesystem>

#include "commands/program_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "datasheet/utilities_datasheet.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

namespace {

void refresh_if_visible(datasheet_grid& grid)
{
    if (!grid.Visible) return;
    refresh_datasheet_view(grid);
}

} // namespace

void renumber_grid_rows(datasheet_grid& grid)
{
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
}

io_error read_tab_text_into_grid(datasheet_grid& grid, std::string_view raw, const std::string& file_name,
                                 run_context& context)
{
    context.status("Reading data from " + file_name + " ...");
    const std::string text = decode_file_text(raw);
    // The size the fields need first, so that the grid grows once.
    long long rows = 1, columns = 1, fields = 1;
    // The field count restarts at every line end, so columns ends as the width of the widest line.
    // A line end of n characters counts once, because i skips the other n - 1. The text a, TAB, b,
    // line end, c gives 2 rows and 2 columns.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') {
            columns = std::max(columns, ++fields);
        } else if (const std::size_t n = line_end_length(text, i)) {
            i += n - 1;
            ++rows;
            fields = 1;
        }
    }
    // Row 0 and column 0 lie outside the data, hence the extra one in both sizes; the second extra
    // row is the blank one added after the table. The product is taken in long long, so a huge
    // file cannot overflow int before the limit is tested.
    const long long row_count = std::max<long long>(grid.RowCount(), rows + 2);
    const long long col_count = std::max<long long>(grid.ColCount(), columns + 1);
    // This test stands before the first SetCell, so a refused table leaves the grid as it was.
    if (row_count * col_count > datasheet_max_cells)
        return {io_error_code::too_large, "The table \"" + file_name + "\" has more cells (" +
                                              int_to_text_grouped(rows * columns) + ") than can be held."};
    int r = 1;
    int c = 1;
    std::size_t start = 0;
    // The loop runs one step past the last character, because the end of the text closes a field
    // just as a TAB or a line end does. A text that ends in a line end therefore stores one empty
    // field in the row after it.
    for (std::size_t i = 0;; ++i) {
        const bool at_end = i >= text.size();
        const std::size_t line_end = at_end ? 0 : line_end_length(text, i);
        if (!at_end && text[i] != '\t' && line_end == 0) continue;
        if (r >= grid.RowCount()) grid.SetRowCount(r + 1);
        // Columns jump straight to the measured width, so this happens at most once; rows are
        // added singly as they are reached.
        if (c >= grid.ColCount()) grid.SetColCount(int(col_count));
        // An empty field is stored as well and clears what the cell held before.
        grid.SetCell(c, r, text.substr(start, i - start));
        if (at_end) break;
        if (line_end) {
            i += line_end - 1;
            ++r;
            c = 1;
        } else {
            ++c;
        }
        start = i + 1;
    }
    grid.SetRowCount(grid.RowCount() + 1);
    // Numbering waits until the blank row has been added, so that this row gets its number too.
    if (grid.Visible) renumber_grid_rows(grid);
    refresh_if_visible(grid);
    return {};
}

io_error load_tab_text_into_grid(datasheet_grid& grid, const std::string& file_name, run_context& context)
{
    // A missing file counts as success, so callers cannot tell it from a loaded table by the
    // result.
    if (!std::filesystem::exists(file_name)) {
        grid.SetCell(0, 1, "1");
        return {};
    }
    std::string bytes;
    if (bool opened = false; !read_whole_file(file_name, bytes, opened))
        return opened ? io_error{io_error_code::cannot_read, "Unable to read the table \"" + file_name + "\"."}
                      : io_error{io_error_code::cannot_open, "Unable to open the table \"" + file_name + "\"."};
    return read_tab_text_into_grid(grid, bytes, file_name, context);
}

io_error load_tab_text_into_grid(datasheet_grid& grid, const std::string& file_name)
{
    const io_error outcome = load_tab_text_into_grid(grid, file_name, program_run_context());
    if (grid.Visible) status_done();
    return outcome;
}

void grid_used_extent(const datasheet_grid& grid, int& last_row, int& last_column)
{
    last_row = 0;
    last_column = 0;
    // Each row is scanned from the right, so the first non-empty cell met is the row's last. Text
    // in column 2 of row 1 and column 1 of row 4 gives last row 4 and last column 2.
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = grid.ColCount() - 1; c >= 1; --c)
            if (!grid.Cell(c, r).empty()) {
                last_row = r;
                last_column = std::max(last_column, c);
                break;
            }
}

std::string tab_text_of_grid(const datasheet_grid& grid, datasheet_write_report& report)
{
    report = {};
    int last_row = 0, width = 0;
    grid_used_extent(grid, last_row, width);
    std::string out;
    // An empty grid gives empty text, so saving it writes a file without any line.
    if (width <= 0 || last_row <= 0) return out;
    for (int r = 1; r <= last_row; ++r) {
        for (int c = 1; c <= width; ++c) {
            out += cell_text_for_line(grid.Cell(c, r), report.changed_cells);
            // The last field gets its TAB too, so a row of two cells reads back as three fields,
            // the third empty.
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

io_error save_grid_as_tab_text(datasheet_grid& grid, const std::string& file_name, datasheet_write_report& report,
                               run_context& context)
{
    context.status("Saving data in " + file_name + " file ...");
    const std::string failure = write_file_safely(file_name, tab_text_of_grid(grid, report));
    if (!failure.empty())
        return {io_error_code::cannot_write, "Unable to save the table \"" + file_name + "\": " + failure};
    // Reached only after a complete write; a failed save leaves the grid marked as modified.
    grid.Tag = 0;
    refresh_if_visible(grid);
    return {};
}

io_error save_grid_as_tab_text(datasheet_grid& grid, const std::string& file_name, datasheet_write_report& report)
{
    const io_error outcome = save_grid_as_tab_text(grid, file_name, report, program_run_context());
    // An outcome that tests true is a failure, so the status line is finished only after a
    // successful save, whereas the loading overload finishes it in both cases.
    if (!outcome && grid.Visible) status_done();
    return outcome;
}
