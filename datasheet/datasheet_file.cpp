/*
 * Turns the datasheet grid into a text file and back: a tagged header that describes the columns,
 * then one line per grid row with TAB between the cells. Saving builds the whole text in memory,
 * writes it in one step and then reports what the format could not hold. Loading empties the grid,
 * parses the header or falls back on a template import, sizes the grid and fills it. Both
 * directions keep grid.Tag as the mark of unsaved changes and put the file at the head of the
 * recent list. Row 0 of the grid holds the titles and column 0 the row numbers, so data starts at
 * cell (1, 1).
 */
#include "datasheet/datasheet_file.h"

#include <algorithm>
#include <filesystem>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "datasheet/old_template.h"
#include "datasheet/utilities_datasheet.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

namespace {

// A column past the end of the letter array, or one whose letter was never set, is written as 'T'.
// The reader uses the same letter for an empty type value.
char type_letter_of_column(int column)
{
    if (column < 1 || column > datasheet_letter_count) return 'T';
    const char letter = datasheet_column_type_letters[column - 1];
    return letter == '\0' ? 'T' : letter;
}

std::string cell_name(int column, int row) { return "column " + int_to_text(column) + ", row " + int_to_text(row); }

// Leading TAB and blank characters removed.
std::string_view without_indent(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == '\t' || line[i] == ' ')) ++i;
    return line.substr(i);
}

bool read_file_bytes(const std::string& path, std::string& bytes) { return read_whole_file(path, bytes); }

// Trailing slashes go so that the result can be compared with the project folder, which the loader
// trims the same way. The size test keeps a bare "/" from becoming empty.
std::string folder_of(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

} // namespace

// An empty result means that nothing was altered or lost, and the saving routine then shows no
// warning. When both things happened, the two sentences stand on separate lines.
std::string datasheet_write_report::warning() const
{
    std::string text;
    if (changed_cells > 0)
        text = int_to_text_grouped(changed_cells) +
               " cell(s) held TAB or line-break characters; they were written as blanks.";
    if (!first_lost_cell.empty()) {
        if (!text.empty()) text += "\r\n";
        text += "Data beyond column " + int_to_text(column_limit) +
                " cannot be stored in the file; the first such cell is " + first_lost_cell + ".";
    }
    return text;
}

// TAB and line breaks separate cells and rows in the file, so inside a cell they would shift the
// data on reading. The count goes up once per cell, not per character: "a\tb\nc" becomes "a b c"
// and adds 1.
std::string cell_text_for_line(const std::string& text, int& changed_cells)
{
    if (text.find_first_of("\t\r\n") == std::string::npos) return text;
    std::string line_text = text;
    std::replace_if(line_text.begin(), line_text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    ++changed_cells;
    return line_text;
}

// Puts each value on a line of its own after its opening tag, which is where the reader looks for
// it. INDEX has to come first within a column, since the reader applies the title, width and type
// to the last index it met. Column 0 is left out because the loader numbers the rows itself.
void append_datasheet_header(std::string& out, const datasheet_grid& grid, datasheet_write_report& report)
{
    out += "<HEADER>\r\n";
    for (int c = 1; c < grid.ColCount(); ++c) {
        out += "\t<COLUMN>\r\n\t\t<INDEX>\r\n\t\t";
        out += int_to_text(c);
        out += "\r\n\t\t</INDEX>\r\n\t\t<TITLE>\r\n\t\t";
        out += cell_text_for_line(grid.Cell(c, 0), report.changed_cells);
        out += "\r\n\t\t</TITLE>\r\n\t\t<WIDTH>\r\n\t\t";
        out += int_to_text(grid.ColWidth(c));
        out += "\r\n\t\t</WIDTH>\r\n\t\t<TYPE>\r\n\t\t";
        out += type_letter_of_column(c);
        out += "\r\n\t\t</TYPE>\r\n\t</COLUMN>\r\n";
    }
    out += "</HEADER>\r\n";
}

// Empty cells at the end of a row and empty rows at the end of the sheet are not written. Empty
// rows in between must stay, or the rows below would move up on reading.
std::string datasheet_file_text(const datasheet_grid& grid, datasheet_write_report& report)
{
    report = {};
    std::string out;
    out.reserve(std::size_t(grid.RowCount()) * std::min(grid.ColCount(), datasheet_file_columns + 1) * 8);
    append_datasheet_header(out, grid, report);
    const int last_column = std::min(grid.ColCount() - 1, datasheet_file_columns);
    int pending_empty = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        int last = 0;
        for (int c = last_column; c >= 1; --c)
            if (!grid.Cell(c, r).empty()) {
                last = c;
                break;
            }
        // Remembers the first cell with data past the column limit, in row order, and stops
        // looking once one is found. This runs before the empty-row test, so a row whose data lies
        // wholly past the limit is still reported although it is written as an empty line or
        // dropped.
        if (report.first_lost_cell.empty())
            for (int c = datasheet_file_columns + 1; c < grid.ColCount(); ++c)
                if (!grid.Cell(c, r).empty()) {
                    report.first_lost_cell = cell_name(c, r);
                    break;
                }
        // Holds empty rows back until a filled row follows. With data in rows 1 and 4, rows 2 and
        // 3 raise the count to 2 and row 4 first writes two bare line ends; if row 4 were empty
        // too, nothing would follow row 1.
        if (last == 0) {
            ++pending_empty;
            continue;
        }
        for (; pending_empty > 0; --pending_empty) out += "\r\n";
        for (int c = 1; c <= last; ++c) {
            if (c > 1) out += '\t';
            out += cell_text_for_line(grid.Cell(c, r), report.changed_cells);
        }
        out += "\r\n";
    }
    return out;
}

// The modified mark is cleared after the write has succeeded, so a failed save leaves the sheet
// marked as it was. Altered or lost cells are not a failure: they come back in the report for the
// caller to show.
io_error save_datasheet_file(datasheet_grid& grid, const datasheet_file_options& options,
                             datasheet_write_report& report, run_context& context)
{
    const std::string& file_name = options.file_name;
    context.status("Saving datasheet in " + file_name + " file ...");
    if (file_name.empty()) return {io_error_code::bad_value, "No datasheet file name is set."};
    const std::string text = datasheet_file_text(grid, report);
    const std::string failure = write_file_safely(file_name, text);
    if (!failure.empty())
        return {io_error_code::cannot_write, "Unable to save the datasheet \"" + file_name + "\": " + failure};
    grid.Tag = 0;
    // The sheet is saved; a recent list that cannot be written is told
    // on the status line only.
    if (io_error e = add_to_datasheet_history(file_name)) context.status(e.text);
    return {};
}

bool save_datasheet_file_reporting(datasheet_grid& grid, const datasheet_file_options& options, run_context& context)
{
    datasheet_write_report report;
    const io_error failure = save_datasheet_file(grid, options, report, context);
    context.error(failure);
    if (failure) return false;
    if (const std::string w = report.warning(); !w.empty()) context.warn(w);
    return true;
}

bool save_datasheet_file_reporting(datasheet_grid& grid)
{
    // The status line is done once the sheet is saved (a failure leaves
    // its message there).
    const bool saved = save_datasheet_file_reporting(grid, read_datasheet_file_options(), program_run_context());
    if (saved) status_done();
    return saved;
}

// True means the caller may go on: nothing was modified, the user declined to save, or the save
// succeeded. False means the user cancelled or the save failed, and the data in the grid would be
// lost by going on.
bool datasheet_save_question(datasheet_grid& grid)
{
    if (grid.Tag != 1) return true;
    const dialog_result answer =
        message_dialog(dialog_kind::confirmation, "Do you want to save the modified data?",
                       dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::yes);
    if (answer == dialog_result::cancel) return false;
    if (answer != dialog_result::yes) return true;
    // An unnamed sheet goes to the project's "Untitled.atd"; without a
    // project there is no folder for it and the save reports the missing name.
    if (read_datasheet_file_options().file_name.empty() && !project_folder().empty())
        reset_datasheet_file_name();
    return save_datasheet_file_reporting(grid);
}

// Fills the grid from the raw bytes of a file. Bad header entries are collected in the report and
// skipped, while a cancelled import or too many cells ends the read with an error; titles and
// column counts may already have changed by then, and the loader clears them.
io_error read_datasheet_text(datasheet_grid& grid, std::string_view raw, const std::string& file_name,
                             bool strat_flag, const template_import& import_template,
                             datasheet_read_report& report, run_context& context)
{
    report = {};
    std::string bytes(raw);
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    const std::vector<std::string> lines = split_lines(decode_file_text(bytes));
    auto where = [&](std::size_t line_index) { return file_name + ", line " + int_to_text(int64_t(line_index) + 1); };

    context.status("Scanning for header ...");
    // The line count stands for "no header". The opening tag must fill its line exactly, without
    // indent, unlike the tags inside the header; lines above it are not read as data.
    std::size_t header_line = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "<HEADER>") {
            header_line = i;
            break;
        }
    std::size_t first_data = 0;
    if (header_line < lines.size()) {
        report.has_header = true;
        context.status("Header found.");
        int current = 0;
        int largest = 0;
        std::size_t i = header_line + 1;
        for (; i < lines.size(); ++i) {
            const std::string_view tag = without_indent(lines[i]);
            if (tag == "</HEADER>") break;
            const bool value_tag = tag == "<INDEX>" || tag == "<TITLE>" || tag == "<WIDTH>" || tag == "<TYPE>";
            if (!value_tag) continue;
            if (i + 1 >= lines.size()) break;
            const std::size_t tag_line = i;
            // Stepping i onto the value line consumes it, so a title that happens to read like a
            // tag is not taken for one. Closing tags match none of the four names and are passed
            // over.
            const std::string value(without_indent(lines[++i]));
            if (tag == "<INDEX>") {
                const int index = str_to_int_def(value, 0);
                if (index < 1 || index > datasheet_max_column_index) {
                    report.problems.push_back(where(i) + ": the column index " + value + " lies outside 1 to " +
                                              int_to_text(datasheet_max_column_index) + " and was ignored.");
                    // Zero marks that no column is current. The title, width and type that follow
                    // a bad index are then reported and skipped instead of overwriting the column
                    // before it.
                    current = 0;
                    continue;
                }
                current = index;
                if (current >= grid.ColCount()) grid.SetColCount(current + 1);
                largest = std::max(largest, current);
                continue;
            }
            if (current == 0) {
                report.problems.push_back(where(tag_line) + ": " + std::string(tag) +
                                          " belongs to no column index and was ignored.");
                continue;
            }
            if (tag == "<TITLE>") {
                grid.SetCell(current, 0, value);
            } else if (tag == "<WIDTH>") {
                grid.SetColWidth(current, str_to_int_def(value, 0));
            } else if (current <= datasheet_letter_count) {
                datasheet_column_type_letters[current - 1] = value.empty() ? 'T' : value[0];
            }
        }
        context.status("Done with header.");
        // Data begins after the closing tag. If that tag is missing, i may already equal the line
        // count, and the limit keeps the start from passing the end; there are then no data lines.
        first_data = std::min(i + 1, lines.size());
        // The grid may have been wider before the load, so it is cut to the largest index in the
        // header plus column 0, with at least one data column left.
        grid.SetColCount(std::max(2, largest + 1));
    } else {
        grid.SetColCount(2);
    }
    if (!report.has_header && !lines.empty()) {
        context.status("No header found.");
        // A file without a header needs the template import to set up its columns. No import
        // function, or a result of 0 columns, counts as a cancel, and the loader recognises that
        // by the not_supported code.
        const int columns = import_template ? import_template(grid, strat_flag) : 0;
        if (columns == 0) return {io_error_code::not_supported, "The import of \"" + file_name + "\" was cancelled."};
        reset_datasheet_file_name();
    }

    context.status("Loading cell data ...");
    const std::size_t data_lines = lines.size() - first_data;
    // The width the fields need first, so that the grid is sized once.
    int columns = grid.ColCount();
    for (std::size_t k = first_data; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        // A TAB at the end of a line closes the last field and does not open another: "a\tb" has 1
        // TAB and 2 fields, and "a\tb\t" has 2 TABs and also 2 fields. Column 0 adds one more to
        // the width.
        const long tabs = long(std::count(line.begin(), line.end(), '\t'));
        const bool last_field = !line.empty() && line.back() != '\t';
        const long fields = std::min<long>(tabs + (last_field ? 1 : 0), datasheet_file_columns);
        columns = std::max(columns, int(fields) + 1);
    }
    // One row is added for the titles, and a sheet without data still gets one empty row. The
    // product is formed in long long and tested before the grid is resized, so an oversized file
    // is refused without allocating its cells.
    const long long rows_needed = std::max<long long>(2, (long long)data_lines + 1);
    if (rows_needed * columns > datasheet_max_cells)
        return {io_error_code::too_large, "The datasheet \"" + file_name + "\" has more cells (" +
                                              int_to_text_grouped(rows_needed * columns) + ") than can be held."};
    grid.SetColCount(columns);
    grid.SetRowCount(int(rows_needed));
    std::vector<std::string> fields;
    for (std::size_t k = 0; k < data_lines; ++k) {
        const int row = int(k) + 1;
        fields.clear();
        split_by_chars("\t", lines[first_data + k], fields, datasheet_file_columns);
        grid.SetCell(0, row, int_to_text_grouped(row));
        for (std::size_t f = 0; f < fields.size(); ++f) grid.SetCell(int(f) + 1, row, std::move(fields[f]));
        if (k % 4096 == 0) context.progress(double(k) / double(data_lines));
    }
    if (data_lines == 0) grid.SetCell(0, 1, "1");
    // Columns that neither the header nor the template named, such as those added for extra
    // fields, get their number as title.
    for (int c = 1; c < grid.ColCount(); ++c)
        if (grid.Cell(c, 0).empty()) grid.SetCell(c, 0, int_to_text(c));
    report.data_lines = int(data_lines);
    context.status("Total Rows = " + int_to_text_grouped(grid.RowCount()));
    return {};
}

// The old contents are cleared before the file is opened, so a failed load leaves an empty grid,
// not the previous sheet. Callers must settle unsaved changes first.
io_error load_datasheet_file(datasheet_grid& grid, const datasheet_file_options& options, bool strat_flag,
                             run_context& context)
{
    const std::string& file_name = options.file_name;
    context.status("Reading data from " + file_name + " ...");
    begin_busy();
    grid.Visible = false;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, r, "");
    grid.SetRowCount(2);
    // Every return after begin_busy goes through here; a plain return would leave the grid hidden
    // and the program busy.
    auto finish = [&](io_error outcome) {
        grid.Visible = true;
        refresh_datasheet_view(grid);
        end_busy();
        return outcome;
    };
    std::string bytes;
    // A folder or other special file fails the first test but does exist, so it is told as
    // unreadable, not as missing.
    if (!std::filesystem::is_regular_file(file_name) || !read_file_bytes(file_name, bytes)) {
        if (!std::filesystem::exists(file_name))
            return finish({io_error_code::not_found, "Error: Unable to locate \"" + file_name + "\"."});
        return finish({io_error_code::cannot_read, "Error: Unable to read \"" + file_name + "\"."});
    }
    datasheet_read_report report;
    const io_error error =
        read_datasheet_text(grid, bytes, file_name, strat_flag, &import_old_template, report, context);
    if (!report.problems.empty()) {
        std::string text;
        for (const std::string& p : report.problems) text += (text.empty() ? "" : "\r\n") + p;
        context.warn(text);
    }
    if (error) {
        for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 0, "");
        grid.SetRowCount(2);
        grid.SetColCount(2);
        // A cancelled template import has nothing more to say.
        return finish(error.code == io_error_code::not_supported ? told_failure() : error);
    }
    if (io_error e = add_to_datasheet_history(file_name)) context.status(e.text);
    grid.Selection = {1, 1, 1, 1};
    // A sheet read with its own header matches its file and counts as unmodified. One without a
    // header, an empty file included, is marked as modified so that the save question will be
    // asked.
    if (report.has_header) {
        grid.Tag = 0;
        const std::string folder = folder_of(file_name);
        std::string project = project_folder();
        while (project.size() > 1 && project.back() == '/') project.pop_back();
        if (!same_text_ci(folder, project)) {
            const dialog_result answer = message_dialog(
                dialog_kind::confirmation,
                "The data file's path does not match the current Project Folder.\r\n"
                "Do you want to change the Project Folder?",
                dialog_button::yes | dialog_button::no, dialog_result::no);
            if (answer == dialog_result::yes && global_obj) global_obj->SetProjectFolder(folder);
        }
    } else {
        grid.Tag = 1;
    }
    return finish({});
}

bool load_datasheet_file(datasheet_grid& grid, bool strat_flag)
{
    run_context& context = program_run_context();
    const io_error failure = load_datasheet_file(grid, read_datasheet_file_options(), strat_flag, context);
    context.error(failure);
    return !failure;
}

std::string datasheet_history_file_name() { return user_folder + "atd_history.txt"; }

// A list that is missing or cannot be read gives an empty result, so the first file ever added
// simply starts a new list.
std::vector<std::string> datasheet_history()
{
    std::string bytes;
    if (!read_file_bytes(datasheet_history_file_name(), bytes)) return {};
    return split_lines(decode_file_text(bytes));
}

// Moves the name to the front, comparing without regard to case: adding "b" to A, B, C gives b, A,
// C. The list has no length limit here, and the whole file is rewritten on each call.
io_error add_to_datasheet_history(const std::string& file_name)
{
    std::vector<std::string> names = datasheet_history();
    const auto listed =
        std::find_if(names.begin(), names.end(), [&](const std::string& n) { return same_text_ci(n, file_name); });
    if (listed != names.end()) names.erase(listed);
    names.insert(names.begin(), file_name);
    std::string text;
    for (const std::string& n : names) text += n + "\r\n";
    const std::string failure = write_file_safely(datasheet_history_file_name(), text);
    if (!failure.empty())
        return {io_error_code::cannot_write,
                "Unable to save the recent datasheet list \"" + datasheet_history_file_name() + "\": " + failure};
    return {};
}
