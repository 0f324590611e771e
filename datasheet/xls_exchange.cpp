/*
 * Moves cell texts between the utilities datasheet and spreadsheet workbooks, in either direction.
 * Writing finds the last used row, copies titles and rows into a block of strings, settles the
 * file name and stores the block as a worksheet. Reading checks the file, the worksheet number and
 * the size of the result before it touches the grid, then copies the cells in. Both directions
 * work on a grid handed over with set_grid, which has to come before either call, and report
 * through the run context. Two registered routines build such an object for each run.
 */
#include "datasheet/xls_exchange.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <xlsxwriter.h>

#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/routine_ids.h"
#include "exchange/workbook_file.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

std::string xls_trimmed(std::string text)
{
    trim_text(text);
    return text;
}

// "%d" of the message filled in order with the numbers.
std::string sheet_count_message(int index, int count)
{
    char text[160];
    std::snprintf(text, sizeof text, "The DataSheet index (%d) exceeds the DataSheet count (%d).", index, count);
    return text;
}

} // namespace

xls_object::xls_object(const xls_exchange_options& options, run_context& context)
    : write_header(options.write_header), input_file(options.input_file), includes_header(options.includes_header),
      process_header(options.process_header), datasheet_number(options.datasheet_number), context_(&context)
{
}

// Scans every row, since gaps are allowed: data in rows 1, 2 and 7 gives 7. Column 0 is left out,
// otherwise the row numbers would make each numbered row count as used. A sheet without data gives
// 0.
int xls_object::last_used_row() const
{
    const datasheet_grid& g = *grid_;
    int last = 0;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (r % 256 == 0) context_->progress(static_cast<double>(r) / g.RowCount());
        for (int c = 1; c < g.ColCount(); ++c)
            if (!g.Cell(c, r).empty()) {
                last = r;
                break;
            }
    }
    return last;
}

std::vector<std::vector<std::string>> xls_object::datasheet_block() const
{
    const datasheet_grid& g = *grid_;
    context_->status("Counting used rows ...");
    const int used = last_used_row();
    context_->status("Used Rows = " + int_to_text_grouped(used));
    const int columns = std::max(0, g.ColCount() - 1);
    // The titles take block row 0 and push the data down by one: with a header, sheet row 1 lands
    // in block row 1, without it in block row 0.
    const int offset = write_header ? 1 : 0;
    std::vector<std::vector<std::string>> block(static_cast<size_t>(used + offset),
                                                std::vector<std::string>(static_cast<size_t>(columns)));
    if (write_header)
        for (int c = 1; c <= columns; ++c) block[0][static_cast<size_t>(c - 1)] = g.Cell(c, 0);
    context_->status("Copying data ...");
    // The block has a row for each used one, but those past xls_row_limit keep their empty
    // strings, which write_workbook skips. With no used row the loop does not run, so the division
    // by used cannot meet zero.
    for (int r = 1; r <= std::min(used, xls_row_limit); ++r) {
        if (r % 256 == 0) context_->progress(static_cast<double>(r) / used);
        auto& row = block[static_cast<size_t>(r - 1 + offset)];
        for (int c = 1; c <= columns; ++c) row[static_cast<size_t>(c - 1)] = g.Cell(c, r);
    }
    return block;
}

std::string xls_object::write_workbook(const std::string& file, const std::vector<std::vector<std::string>>& block)
{
    // The workbook is written under the temporary name of its
    // replacement and put in place whole.
    file_replacement replacement(file);
    if (!replacement.ready())
        return "The workbook " + file + " could not be created: " + replacement.failure();
    lxw_workbook* book = workbook_new(replacement.temporary().c_str());
    if (!book) return "The workbook " + file + " could not be created.";
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Orvane Data");
    // A missing worksheet skips the loop instead of returning, so that workbook_close still runs
    // and frees the workbook.
    for (size_t r = 0; sheet && r < block.size(); ++r)
        for (size_t c = 0; c < block[r].size(); ++c)
            if (!block[r][c].empty())
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       block[r][c].c_str(), nullptr);
    // libxlsxwriter puts the file together in workbook_close, so its result tells whether the
    // temporary file is complete; commit may only follow a success.
    const lxw_error result = workbook_close(book);
    if (!sheet || result != LXW_NO_ERROR)
        return "The workbook " + file + " could not be written: " +
               (sheet ? std::string(lxw_strerror(result)) : std::string("no worksheet."));
    if (const std::string why = replacement.commit(); !why.empty())
        return "The workbook " + file + " could not be written: " + why;
    return {};
}

io_error xls_object::write_datasheet(const save_chooser& choose)
{
    const auto block = datasheet_block();
    const std::string proposed = default_xls_output_file();
    const std::string file = choose ? choose(proposed) : proposed;
    if (file.empty()) return {};
    context_->status("Writing " + file + " ...");
    const std::string failure = write_workbook(file, block);
    if (!failure.empty()) return {io_error_code::cannot_write, failure};
    return {};
}

io_error xls_object::read_worksheet()
{
    std::error_code ec;
    if (input_file.empty() || !fs::is_regular_file(input_file, ec))
        return {io_error_code::not_found, "Error: Unable to find " + input_file + " file."};
    context_->status("Opening " + input_file + " ...");
    workbook_file book;
    if (io_error e = book.open(input_file)) return e;
    const int count = static_cast<int>(book.sheet_names().size());
    if (datasheet_number > count || datasheet_number < 1) {
        // Worksheets are counted from 1; a number below names none.
        const std::string text = datasheet_number < 1 ? "The DataSheet index (" + int_to_text(datasheet_number) +
                                                            ") must be 1 or more."
                                                      : sheet_count_message(datasheet_number, count);
        return {io_error_code::bad_value, text};
    }
    workbook_range range;
    if (io_error e = book.read_sheet(static_cast<size_t>(datasheet_number - 1), range)) return e;
    context_->status("Copying to memory ...");
    // The block runs from the first cell of the worksheet to the last of
    // its used range, so a range that starts further in loses nothing.
    const int rows = range.rows.empty() ? 1 : range.first_row - 1 + static_cast<int>(range.rows.size());
    // A range of 4 rows and 3 columns that starts at row 3, column 2 gives 2 + 4 = 6 rows and 1 +
    // 3 = 4 columns. cell(0, 0) then falls before the range and is empty, while cell(2, 1) is its
    // first stored cell.
    const int columns = range.columns == 0 ? 1 : range.first_column - 1 + range.columns;
    const auto cell = [&](int r, int c) -> std::string {
        const int rr = r - (range.first_row - 1), cc = c - (range.first_column - 1);
        if (rr < 0 || cc < 0 || rr >= static_cast<int>(range.rows.size())) return {};
        const auto& row = range.rows[static_cast<size_t>(rr)];
        if (cc >= static_cast<int>(row.size())) return {};
        const auto& numbers = range.numbers[static_cast<size_t>(rr)];
        // A number goes into the sheet in the locale's form, as a user types it.
        const bool number = static_cast<size_t>(cc) < numbers.size() && numbers[static_cast<size_t>(cc)];
        const std::string& text = row[static_cast<size_t>(cc)];
        return xls_trimmed(number ? localize_separators(text) : text);
    };
    datasheet_grid& g = *grid_;
    // A sheet that names a far cell (XFD1048576, say) would take more rows
    // than the datasheet can hold in memory: it is refused whole.
    const long long kept_columns = std::max(1, std::min(columns, g.ColCount()));
    // Columns past the sheet's width are not counted, as the copy loops drop them. The refusal
    // stands before the first SetCell, so the grid is unchanged.
    if (static_cast<long long>(std::max(1, g.Row) + rows) * kept_columns > datasheet_max_cells)
        return {io_error_code::too_large, "Error: the worksheet of " + input_file + " reaches row " +
                                              int_to_text(rows) + " and column " + int_to_text(columns) +
                                              ", more than the datasheet holds; nothing was read."};
    if (rows == 1 && columns == 1) {
        g.SetCell(1, 1, cell(0, 0));
        g.Tag = 1;
        return {};
    }
    int first = 0;
    if (includes_header && process_header) {
        // Titles shift by one column because column 0 belongs to the row numbers. Setting first to
        // 1 afterwards keeps this line from being copied again as data.
        for (int c = 0; c < columns && c + 1 < g.ColCount(); ++c) g.SetCell(c + 1, 0, cell(0, c));
        first = 1;
    }
    context_->status("Copying data ...");
    // Copying starts at the current row and overwrites what stands there; a current row of 0 is
    // raised to 1 to spare the titles. In a sheet of 5 rows with row 3 current, the third row
    // copied meets row 5 and grows the sheet to 15.
    int row = std::max(1, g.Row);
    for (int r = first; r < rows; ++r) {
        // The sheet grows by 10 rows at a time; the new rows are not numbered.
        if (row >= g.RowCount()) g.SetRowCount(g.RowCount() + 10);
        for (int c = 0; c < columns && c + 1 < g.ColCount(); ++c) g.SetCell(c + 1, row, cell(r, c));
        context_->progress(static_cast<double>(r + 1) / rows);
        ++row;
    }
    g.Tag = 1;
    return {};
}

xls_object::save_chooser& xls_save_chooser()
{
    // A local static is built on first use, so the interface can install its dialog at any point
    // of start-up.
    static xls_object::save_chooser chooser;
    return chooser;
}

std::string default_xls_output_file()
{
    const std::string folder = project_folder();
    return (folder.empty() ? fs::path("Orvane Data.xlsx") : fs::path(folder) / "Orvane Data.xlsx").string();
}

void register_xls_exchange_routines()
{
    register_routine(routine::run_datasheet_to_xls,
                     [](const xls_exchange_options& options, datasheet_grid& grid, run_context& context) {
                         xls_object xls(options, context);
                         xls.set_grid(grid);
                         // The chooser is looked up at each run, so one installed after
                         // registration is still used.
                         return xls.write_datasheet(xls_save_chooser());
                     });
    register_routine(routine::run_xls_to_datasheet,
                     [](const xls_exchange_options& options, datasheet_grid& grid, run_context& context) {
                         xls_object xls(options, context);
                         xls.set_grid(grid);
                         return xls.read_worksheet();
                     });
}
