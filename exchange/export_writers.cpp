/*
 * Writes exchange blocks either as delimited text or as sheets of a workbook, both fed by one
 * query object that the caller sets up anew for each block. The expected order is BeginExport,
 * then BeginBlock, the data or the dimensions, and EndBlock for each block, then EndExport. The
 * text writer sends rows to disk as it reads them and keeps one file for the run or one for each
 * block. The workbook writer gathers its sheets in memory and creates the file only in EndExport.
 * Both use the data dictionary to find memo columns, which need their line breaks handled.
 */
#include "exchange/export_writers.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/project_dimensions.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "exchange/borehole_text_file.h"
#include "platform/database.h"
#include "platform/safe_file_write.h"

namespace {

const char* const line_end = "\r\n";

// Changes a to z only, whatever the locale, so the bytes of UTF-8 letters beyond ASCII pass
// through untouched.
std::string upper_ascii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Whether the dictionary declares the table's column a memo; a table
// it does not know has none.
bool dictionary_memo(const std::string& table, const std::string& column)
{
    // Without both names there is nothing to look up, and the column counts as an ordinary one.
    if (table.empty() || column.empty()) return false;
    TdmDict& dict = get_data_dictionary();
    try {
        dict.LocateTable(table);
    } catch (const std::exception&) {
        return false;
    }
    // This moves the cursor of a dictionary object that is held by reference, so a caller must not
    // count on its position afterwards. The first field with a matching name decides, ignoring
    // case.
    for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next())
        if (same_text_ci(dict.cdField.text("FieldName"), column)) return same_text_ci(dict.cdField.text("ColType"), "Memo");
    return false;
}

// Memo (long text) columns: declared as text and a memo of the dictionary
// (dates are declared as text too).
bool is_memo(const db_statement& s, int column)
{
    // The cheap test of the declared type comes first and spares most columns the dictionary
    // search.
    if (upper_ascii(s.declared_type(column)) != "TEXT") return false;
    return dictionary_memo(s.source_table(column), s.source_column(column));
}

// A real in the shortest form that reads back to the same double, with
// "." and without an exponent where a plain form is reasonable.
std::string export_real_text(double value)
{
    // Examples: 2.0 gives "2", 0.00001 gives "0.00001", while 0.000001 gives "1e-06" and 1e16
    // gives "1e+16". to_chars ignores the locale, so the decimal sign is a point everywhere.
    char buffer[400];
    const double magnitude = std::fabs(value);
    const bool plain = value == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
    const auto r = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars adds no terminating zero, so the length has to come from r.ptr.
    return std::string(buffer, r.ptr);
}

// The text of a field: empty for null, reals as above, the rest as stored.
std::string export_field_text(const db_statement& s, int column)
{
    switch (s.stored_as(column)) {
    case db_statement::storage::null: return {};
    case db_statement::storage::real: return export_real_text(s.real(column));
    default: return bh_cell_text(s, column);
    }
}

// Takes spaces, tabs and line breaks off both ends and leaves those inside; text made of nothing
// else becomes empty.
std::string trim_blanks(const std::string& text)
{
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// The last memo column among columns 1 to n-1, or -1.
int memo_column(const db_statement& s)
{
    // Column 0 is passed over because the text writer repeats it at the start of every line that a
    // memo is split into.
    int memo = -1;
    for (int c = 1; c < s.column_count(); ++c)
        if (is_memo(s, c)) memo = c;
    return memo;
}

// Prefers the dimensions already loaded in project_data and reads them from the database only when
// there are none. The result is a copy, so it does not depend on the local object.
project_dimension_values export_dimensions(db_connection& db)
{
    if (project_data) return *project_data;
    TProjectDataDB own(db);
    return own;
}

// Replaces an extension or adds one: "site.dat" and "site" both become "site.txt".
std::string with_txt_extension(const std::string& file)
{
    std::filesystem::path p(file);
    p.replace_extension(".txt");
    return p.string();
}

} // namespace

// The order is shared with both WriteDimensions methods: nine real values, three for each axis,
// then the three node counts. A heading moved here must move there too.
const char* const export_dimension_headings[12] = {"X-Min", "X-Max", "X-Spacing", "Y-Min", "Y-Max", "Y-Spacing",
                                                   "Z-Min", "Z-Max", "Z-Spacing", "X-Nodes", "Y-Nodes", "Z-Nodes"};

// Splits a memo at CR, LF or CR LF, the pair counting as one break. Trimming comes first, so blank
// lines survive only in the middle: "a\r\n\r\nb" gives "a", "" and "b". Blank text gives no lines
// at all, and TASCIIWriter::WriteData then writes no row for that record.
std::vector<std::string> export_memo_lines(const std::string& text)
{
    std::vector<std::string> lines;
    const std::string t = trim_blanks(text);
    if (t.empty()) return lines;
    std::string line;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r' || t[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            line += t[i];
        }
    }
    // The last line has no break after it, since trimming removed any, so it is added here.
    lines.push_back(line);
    return lines;
}

// ---- The query ----

std::string TExportQuery::sql_text() const
{
    // Parts are joined by line breaks, so a part needs no blank at its edges to stay apart from
    // the next.
    std::string text;
    for (size_t i = 0; i < sql.size(); ++i) text += (i ? "\n" : "") + sql[i];
    return text;
}

// Prepares the SQL as it stands now and binds the parameters by name, ignoring case. The block's
// name is added to an error so that the user can tell which query failed.
db_statement TExportQuery::open()
{
    db_statement s = db_.prepare(sql_text());
    if (!s.valid()) throw database_error(db_.last_error() + " [" + block_name + "]");
    // Parameter numbers start at 1, and substr(1) drops the leading mark, so ":val" is looked up
    // as "val".
    for (int i = 1; i <= s.parameter_count(); ++i) {
        const std::string name = s.parameter_name(i).substr(1);
        bool bound = false;
        for (const auto& [key, value] : parameters)
            if (same_text_ci(key, name)) {
                bind_db_value(s, i, value);
                bound = true;
            }
        // A parameter without a value is bound to null; a comparison such as "= :val" then matches
        // no row.
        if (!bound) s.bind_null(i);
    }
    return s;
}

// Runs the whole query in a statement of its own and counts the rows, which works for any SELECT
// and leaves the caller's open statement where it is. The price is a second pass over the data.
int64_t TExportQuery::record_count()
{
    db_statement s = open();
    int64_t n = 0;
    while (s.next_row()) ++n;
    if (s.failed()) throw database_error(db_.last_error());
    return n;
}

// ---- The text writer ----

TASCIIWriter::~TASCIIWriter()
{
    // Reached with the output open when an export was broken off by an exception. Another
    // exception leaving a destructor would end the program, so a failed close is dropped here.
    if (output_open_) {
        try {
            EndExport();
        } catch (...) {
        }
    }
}

// Does nothing while no file is open, which lets the block methods run unchanged for a file the
// user chose to keep. Output is buffered, so a full disk may show only later, at the close in
// EndExport.
void TASCIIWriter::write(const std::string& text)
{
    if (!output_open_) return;
    output_ << text;
    if (!output_) throw std::runtime_error("The file " + current_file_name + " could not be written.");
}

// Returns whether the file may be written. Cancel throws and so ends the whole export, whereas No
// skips this one file and is offered only with a file for each block. Nothing is deleted here;
// opening the file empties it.
bool TASCIIWriter::ConfirmOverwrite(const std::string& file)
{
    std::error_code ec;
    // An error while testing for the file counts as not existing, and the open that follows then
    // reports the trouble. yes_to_all stays set for the later files of this writer.
    if (yes_to_all || !std::filesystem::exists(file, ec)) return true;
    const dialog_buttons buttons =
        one_file ? dialog_button::yes | dialog_button::cancel
                 : dialog_button::yes | dialog_button::no | dialog_button::cancel | dialog_button::yes_to_all;
    const dialog_result answer = message_dialog(dialog_kind::confirmation, "File: " + file + " exists.  Delete it?",
                                                buttons, dialog_result::yes);
    switch (answer) {
    case dialog_result::cancel: throw EExportError("User cancelled export");
    case dialog_result::no: return false;
    case dialog_result::yes_to_all: yes_to_all = true; return true;
    default: return true;
    }
}

bool TASCIIWriter::OpenOutputFile()
{
    // With a file for each block, base "site" and block "Lith Type" give "site_Lith Type.txt". The
    // name is kept in a member for the error messages and for the caller, which opens the file
    // afterwards.
    current_file_name = with_txt_extension(one_file ? base_file_name : base_file_name + "_" + query_.block_name);
    if (!ConfirmOverwrite(current_file_name)) return false;
    // Binary mode keeps the "\r\n" written by this class as it is; text mode on Windows would turn
    // it into "\r\r\n".
    output_.open(current_file_name, std::ios::binary | std::ios::trunc);
    if (!output_) throw std::runtime_error("The file " + current_file_name + " could not be created.");
    return true;
}

void TASCIIWriter::BeginExport()
{
    if (one_file) output_open_ = OpenOutputFile();
}

// Also called by EndBlock for each separate file, so the final call from the driver may find
// nothing open and then just clears the stream state.
void TASCIIWriter::EndExport()
{
    if (output_open_) {
        // Closing flushes the buffer, so the test for failure must come after it. The flag is
        // reset before the throw, or the destructor would try to close again.
        output_.close();
        output_open_ = false;
        if (output_.fail()) throw std::runtime_error("The file " + current_file_name + " could not be written.");
    }
    output_.clear();
}

void TASCIIWriter::BeginBlock()
{
    // In a single file a block stands between tags, "<LITH TYPE>" and "</LITH TYPE>" for example;
    // separate files carry no tags, since the file name tells the block.
    if (one_file) write("<" + upper_ascii(query_.block_name) + ">" + line_end);
    else output_open_ = OpenOutputFile();
}

void TASCIIWriter::EndBlock()
{
    if (one_file) write("</" + upper_ascii(query_.block_name) + ">" + line_end + line_end);
    else EndExport();
}

// Writes the titles, if wanted, and then the rows. A record with a memo of several lines becomes
// several rows that repeat the other columns: the comment "dry" and "sandy" on two lines gives two
// rows with the same borehole name.
void TASCIIWriter::WriteData()
{
    // A block whose file the user kept writes nothing.
    if (!output_open_) return;
    db_statement s = query_.open();
    const int columns = s.column_count();
    // Depends on the columns alone, so it is found once, before the first row.
    const int memo = memo_column(s);
    if (include_titles) {
        std::string line = s.column_name(0);
        for (int c = 1; c < columns; ++c) line += separator + s.column_name(c);
        write(line + line_end);
    }
    std::string out;
    while (s.next_row()) {
        if (memo < 0) {
            out = export_field_text(s, 0);
            for (int c = 1; c < columns; ++c) out += separator + export_field_text(s, c);
            write(out + line_end);
            continue;
        }
        // A null memo is taken as empty text. When a query has more than one memo column, only the
        // last is split; the others go through export_field_text.
        for (const std::string& memo_line : export_memo_lines(s.is_null(memo) ? std::string() : s.text(memo))) {
            out = export_field_text(s, 0);
            for (int c = 1; c < columns; ++c) out += separator + (c == memo ? memo_line : export_field_text(s, c));
            write(out + line_end);
        }
    }
    // next_row returns false both at the end and on an error, so without this test a broken read
    // would pass for a complete block.
    if (s.failed()) throw database_error(query_.connection().last_error());
}

void TASCIIWriter::WriteDimensions()
{
    if (!output_open_) return;
    const project_dimension_values d = export_dimensions(query_.connection());
    if (include_titles) {
        std::string line;
        // The separator is made a string first: adding a char to a const char* would move the
        // pointer instead of joining text.
        for (int i = 0; i < 12; ++i) line += (i ? std::string(1, separator) : std::string()) + export_dimension_headings[i];
        write(line + line_end);
    }
    // Must follow the order of export_dimension_headings. The node counts come after, as whole
    // numbers.
    const double reals[] = {d.Xmin, d.Xmax, d.Xspacing, d.Ymin, d.Ymax, d.Yspacing, d.Zmin, d.Zmax, d.Zspacing};
    std::string line;
    for (int i = 0; i < 9; ++i) line += (i ? std::string(1, separator) : std::string()) + export_real_text(reals[i]);
    for (int32_t n : {d.Xnodes, d.Ynodes, d.Znodes}) line += separator + std::to_string(n);
    write(line + line_end);
}

// ---- The workbook writer ----

// A cell of a sheet: empty, a number or a text.
struct TExcelWriter::sheet {
    std::string name;
    std::vector<std::vector<db_value>> rows;
};

// Only stores the name and prepares the sheet list; the disk is not touched before EndExport.
TExcelWriter::TExcelWriter(TExportQuery& query, std::string file) : TCustomWriter(query), file_name(std::move(file))
{
    // The new workbook's one sheet, which each block's sheet goes before.
    sheets_.push_back(std::make_unique<sheet>());
    sheets_.back()->name = "Sheet1";
}

// Defined here, where sheet is a complete type, because destroying the unique_ptr elements of
// sheets_ requires it.
TExcelWriter::~TExcelWriter() = default;

// The front sheet is the block in progress. Before the first BeginBlock it would be "Sheet1".
TExcelWriter::sheet& TExcelWriter::current() { return *sheets_.front(); }

void TExcelWriter::BeginBlock()
{
    // The active sheet is the one added last, always first in the book.
    auto added = std::make_unique<sheet>();
    added->name = query_.block_name;
    // Inserting at the front makes the book's order the reverse of the writing order: Location,
    // written last, becomes the first sheet, and "Sheet1" stays at the end.
    sheets_.insert(sheets_.begin(), std::move(added));
}

// Fills the current sheet with the column names and the records, up to the row limit. Numbers keep
// their type here, so that EndExport can write them as number cells and not as text.
void TExcelWriter::WriteData()
{
    db_statement s = query_.open();
    const int columns = s.column_count();
    const int64_t records = query_.record_count();
    // The names take one row. With 70,000 records n is 65,536, and the loop, counting from row 2,
    // stores 65,535 of them.
    const int64_t n = std::min<int64_t>(excel_sheet_rows, records + 1);
    sheet& target = current();
    target.rows.clear();
    std::vector<db_value> names;
    for (int c = 0; c < columns; ++c) names.emplace_back(s.column_name(c));
    target.rows.push_back(std::move(names));
    std::vector<bool> memo(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) memo[static_cast<size_t>(c)] = is_memo(s, c);
    int64_t row = 2;
    while (row <= n && s.next_row()) {
        std::vector<db_value> cells;
        for (int c = 0; c < columns; ++c) {
            if (s.is_null(c)) {
                cells.emplace_back();
            } else if (memo[static_cast<size_t>(c)]) {
                // Excel breaks lines within a cell at LF, so the CR of each CR LF is dropped:
                // "a\r\nb" becomes "a\nb". The memo stays in one cell, where the text writer would
                // split it into rows.
                std::string text = trim_blanks(s.text(c));
                std::string lf;
                for (size_t i = 0; i < text.size(); ++i)
                    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
                cells.emplace_back(lf);
            } else {
                switch (s.stored_as(c)) {
                case db_statement::storage::integer: cells.emplace_back(s.integer(c)); break;
                case db_statement::storage::real: cells.emplace_back(s.real(c)); break;
                default: cells.emplace_back(s.text(c)); break;
                }
            }
        }
        target.rows.push_back(std::move(cells));
        ++row;
    }
    // Comes before the message about the limit, so a failed read is reported as an error and not
    // as a matter of size. Exceeding the limit does not stop the export; the rows that fit are
    // kept.
    if (s.failed()) throw database_error(query_.connection().last_error());
    // A sheet holds 65,536 rows, the names among them.
    if (records > excel_sheet_rows - 1)
        message_dialog(dialog_kind::error,
                       query_.block_name + ": The maximum number of Excel rows (" +
                           std::to_string(excel_sheet_rows) + ") has been exceeded.",
                       dialog_button::ok, dialog_result::ok);
}

// Gives a sheet of two rows, headings and values, in the order of export_dimension_headings.
void TExcelWriter::WriteDimensions()
{
    const project_dimension_values d = export_dimensions(query_.connection());
    sheet& target = current();
    target.rows.clear();
    std::vector<db_value> names, values;
    for (const char* h : export_dimension_headings) names.emplace_back(std::string(h));
    for (double v : {d.Xmin, d.Xmax, d.Xspacing, d.Ymin, d.Ymax, d.Yspacing, d.Zmin, d.Zmax, d.Zspacing})
        values.emplace_back(v);
    // Made int64_t explicitly, as that is the integer type EndExport looks for in a cell.
    for (int32_t v : {d.Xnodes, d.Ynodes, d.Znodes}) values.emplace_back(int64_t{v});
    target.rows.push_back(std::move(names));
    target.rows.push_back(std::move(values));
}

void TExcelWriter::EndExport()
{
    if (written_) return;
    // Set before the work starts, so a second call after a failure does not try to write again.
    written_ = true;
    // Written beside the final name and renamed over it, so a failure
    // leaves an older workbook as it was.
    file_replacement replacement(file_name);
    if (!replacement.ready())
        throw std::runtime_error("The workbook " + file_name + " could not be created: " + replacement.failure());
    lxw_workbook* book = workbook_new(replacement.temporary().c_str());
    if (!book) throw std::runtime_error("The workbook " + file_name + " could not be created.");
    std::vector<std::string> used;
    for (const auto& sh : sheets_) {
        // Sheet names are unique and at most 31 characters.
        std::string name = sh->name.substr(0, 31);
        // Names are compared without regard to case, as Excel does. A repeated one is cut to 28
        // characters to make room for a suffix such as "(2)", which brings it to 31 at most.
        for (int k = 2; std::any_of(used.begin(), used.end(), [&](const std::string& u) { return same_text_ci(u, name); });
             ++k)
            name = sh->name.substr(0, 28) + "(" + std::to_string(k) + ")";
        used.push_back(name);
        lxw_worksheet* ws = workbook_add_worksheet(book, name.c_str());
        // With a null name the library chooses a default one, so a name it refuses costs the sheet
        // its title but not its data.
        if (!ws) ws = workbook_add_worksheet(book, nullptr);
        for (size_t r = 0; r < sh->rows.size(); ++r)
            for (size_t c = 0; c < sh->rows[r].size(); ++c) {
                // Rows and columns count from 0 here, so the titles land in the first row. An
                // empty value matches none of the types below and leaves its cell unwritten.
                const db_value& v = sh->rows[r][c];
                const auto row = static_cast<lxw_row_t>(r);
                const auto col = static_cast<lxw_col_t>(c);
                // A number cell is a double, so integers beyond 2^53 may lose their last digits.
                if (const auto* i = std::get_if<int64_t>(&v)) worksheet_write_number(ws, row, col, static_cast<double>(*i), nullptr);
                else if (const auto* x = std::get_if<double>(&v)) worksheet_write_number(ws, row, col, *x, nullptr);
                else if (const auto* t = std::get_if<std::string>(&v)) worksheet_write_string(ws, row, col, t->c_str(), nullptr);
            }
    }
    // This writes the file and releases the book, so book must not be used afterwards, and the
    // rename by commit has to wait until it has succeeded.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw std::runtime_error("The workbook " + file_name + " could not be written: " + lxw_strerror(result));
    // commit returns an empty text on success and otherwise the reason, which goes into the
    // message.
    if (const std::string failure = replacement.commit(); !failure.empty())
        throw std::runtime_error("The workbook " + file_name + " could not be written: " + failure);
}
