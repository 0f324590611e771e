/*
 * Reads workbooks into ranges of cell texts, taking .xls files through a separate reader and other
 * files as a zip archive of XML parts. Opening drops the former workbook and fills names_ in step
 * with the sheets or part names, so one index serves both; it must succeed before read_sheet is
 * called. An .xlsx sheet is parsed only when it is asked for, using the shared strings loaded on
 * opening, while .xls cells are in memory by then. Both paths collect cell_entry lists, which
 * build_range turns into the used range.
 */
#include "exchange/workbook_file.h"

#include <zip.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "core/run_context.h"
#include "core/number_text.h"
#include "exchange/borehole_text_file.h"
#include "platform/xml_parse_guard.h"

namespace {

// The lengths must match, so ".xlsx" does not pass for ".xls". The casts matter because tolower is
// undefined for negative char values.
bool same_ascii_ci(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// libxml2 returns null where a node has no such text; here that becomes an empty string.
std::string xml_text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

// The reader's current element name without its prefix.
std::string local_name(xmlTextReaderPtr reader) { return xml_text(xmlTextReaderConstLocalName(reader)); }

// An attribute of the current element by its local name (any prefix).
std::string attribute(xmlTextReaderPtr reader, const char* name)
{
    // An absent attribute and an empty one both give an empty string, so callers cannot tell them
    // apart.
    std::string value;
    if (xmlTextReaderMoveToFirstAttribute(reader) != 1) return value;
    do {
        if (local_name(reader) == name) {
            value = xml_text(xmlTextReaderConstValue(reader));
            break;
        }
    } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
    // Reading attributes moves the reader onto them. It has to go back to the element, or the
    // caller's later questions about depth or emptiness would concern the attribute.
    xmlTextReaderMoveToElement(reader);
    return value;
}

// Frees the reader on every way out of a block, early error returns included; a null reader is
// allowed.
struct reader_ptr {
    xmlTextReaderPtr reader;
    ~reader_ptr()
    {
        if (reader) xmlFreeTextReader(reader);
    }
};

// The text of the <t> elements below the current element (a shared
// string item or an inline string), phonetic runs left out; the reader
// ends on the element's end.
bool read_string_item(xmlTextReaderPtr reader, std::string& text)
{
    text.clear();
    // An empty element has no end node. Waiting for one would run on into the elements that
    // follow.
    if (xmlTextReaderIsEmptyElement(reader)) return true;
    const int depth = xmlTextReaderDepth(reader);
    int skip_depth = -1;  // inside a phonetic run
    int r = 0;
    while ((r = xmlTextReaderRead(reader)) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int d = xmlTextReaderDepth(reader);
        if (type == XML_READER_TYPE_END_ELEMENT) {
            if (d == depth) return true;
            // The start and end of an element have the same depth, so the end of the phonetic run
            // is the first end node at skip_depth, and text counts again from there.
            if (d == skip_depth) skip_depth = -1;
            continue;
        }
        if (type != XML_READER_TYPE_ELEMENT || skip_depth >= 0 || xmlTextReaderIsEmptyElement(reader)) continue;
        const std::string name = local_name(reader);
        if (name == "rPh") {
            skip_depth = d;
        } else if (name == "t") {
            // The string is a copy that the caller must free, and the reader does not move.
            // Appending joins the pieces of a text split into several formatted runs.
            xmlChar* s = xmlTextReaderReadString(reader);
            text += xml_text(s);
            xmlFree(s);
        }
    }
    // The input ended or broke before the element was closed; text may hold a part of the string.
    return false;
}

// Column letters and row digits of a reference such as "AB12"; 1-based.
bool parse_cell_reference(const std::string& ref, int& row, int& column)
{
    // For "AB12" the letters give 1, then 1 * 26 + 2 = 28, and the digits give row 12. The limits
    // are tested after each character, so a long reference is refused before the sums can
    // overflow. Letters alone, digits alone and row 0 fail too, and row and column are set only on
    // success.
    size_t i = 0;
    long c = 0, r = 0;
    while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i]))) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (c > workbook_max_columns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ref[i]))) return false;
        r = r * 10 + (ref[i] - '0');
        if (r > workbook_max_rows) return false;
    }
    if (r < 1) return false;
    row = static_cast<int>(r);
    column = static_cast<int>(c);
    return true;
}

// A number cell as text: the shortest form that reads back, with ".".
std::string number_text(const std::string& stored)
{
    double v = 0;
    // Text that is not a finite number is kept as the sheet has it rather than lost.
    if (!read_file_real(stored, v) || !std::isfinite(v)) return stored;
    return format_file_real_exact(v);
}

// One cell at its place in the sheet, before the used range is known.
struct cell_entry {
    int row, column;
    std::string text;
    bool number = false;
};

// Builds the used range from the cells that the sheet names.
void build_range(std::vector<cell_entry>& cells, workbook_range& range)
{
    // Cells may come in any order, so the bounds are found first and the cells placed afterwards.
    // With cells B2 and D4 the range starts at row 2, column 2, and has 3 columns and 3 rows, the
    // middle one empty. The texts are moved out, so the list is spent afterwards.
    range = workbook_range{};
    if (cells.empty()) return;
    int min_row = workbook_max_rows + 1, max_row = 0, min_column = workbook_max_columns + 1, max_column = 0;
    for (const cell_entry& c : cells) {
        min_row = std::min(min_row, c.row);
        max_row = std::max(max_row, c.row);
        min_column = std::min(min_column, c.column);
        max_column = std::max(max_column, c.column);
    }
    range.columns = max_column - min_column + 1;
    range.first_row = min_row;
    range.first_column = min_column;
    range.rows.resize(static_cast<size_t>(max_row - min_row + 1));
    range.numbers.resize(range.rows.size());
    for (cell_entry& c : cells) {
        auto& row = range.rows[static_cast<size_t>(c.row - min_row)];
        auto& numbers = range.numbers[static_cast<size_t>(c.row - min_row)];
        const size_t at = static_cast<size_t>(c.column - min_column);
        // A row grows only as far as its last named cell, so it can be shorter than range.columns;
        // readers of the range must check its length.
        if (row.size() <= at) row.resize(at + 1);
        if (numbers.size() <= at) numbers.resize(at + 1);
        // When a sheet names the same cell twice, the later one wins.
        row[at] = std::move(c.text);
        numbers[at] = c.number;
    }
}

} // namespace

// An open .xlsx archive with what was read from it on opening. The archive reads from bytes when
// opened from memory, so bytes must stay unchanged while it is open; the destructor body closes
// the archive before the members go.
struct workbook_file::xlsx {
    std::string bytes;  // the archive when it was opened from memory
    zip_t* archive = nullptr;
    std::vector<std::string> shared;
    std::vector<std::string> parts;  // entry name of each sheet
    ~xlsx()
    {
        // Closes the archive without writing anything back.
        if (archive) zip_discard(archive);
    }

    size_t limit = workbook_part_limit;

    // Unpacks one part into out. The size stated in the archive is checked against limit before
    // memory is taken, and the reading loop then holds the part to that size.
    io_error entry(const std::string& name, std::string& out, const std::string& file, bool required)
    {
        out.clear();
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            // A missing optional part is a success with out left empty, which the caller has to
            // test for.
            if (!required) return {};
            return {io_error_code::bad_format, "The workbook " + file + " has no part " + name + "."};
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return {io_error_code::bad_format, "The workbook " + file + " has a damaged part " + name + "."};
        if (st.size > limit)
            return {io_error_code::too_large, "The part " + name + " of the workbook " + file + " is too large (" +
                                                  std::to_string(st.size) + " bytes)."};
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
        if (!f) return {io_error_code::cannot_read, "The part " + name + " of the workbook " + file + " cannot be read."};
        // The extra byte exposes a part longer than stated: for a stated size of 10 the buffer
        // holds 11, and an eleventh byte makes total exceed the size. It also keeps the last
        // request from asking for 0 bytes, which would look like the end.
        out.resize(static_cast<size_t>(st.size) + 1);
        zip_int64_t total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(f, out.data() + total, out.size() - static_cast<size_t>(total));
            if (n < 0) {
                zip_fclose(f);
                return {io_error_code::cannot_read,
                        "The part " + name + " of the workbook " + file + " cannot be read."};
            }
            if (n == 0) break;
            total += n;
            // More bytes than the entry claims: refused, not inflated on.
            if (static_cast<size_t>(total) > st.size) {
                zip_fclose(f);
                return {io_error_code::bad_format,
                        "The part " + name + " of the workbook " + file + " is larger than it says."};
            }
        }
        zip_fclose(f);
        // Cuts off the extra byte, and more if the part was shorter than stated.
        out.resize(static_cast<size_t>(total));
        return {};
    }
};

struct workbook_file::xls {
    std::vector<xls_wire_sheet> sheets;
};

workbook_file::workbook_file() = default;
workbook_file::~workbook_file() = default;

// The extension alone chooses the path: "a.XLS" goes to the .xls reader, while "a.xlsx" or a name
// without an extension is opened as a zip archive.
io_error workbook_file::open(const std::string& file)
{
    file_ = file;
    names_.clear();
    xlsx_.reset();
    xls_.reset();
    const auto dot = file.find_last_of('.');
    if (dot != std::string::npos && same_ascii_ci(file.substr(dot), ".xls")) {
        xls_ = std::make_unique<xls>();
        if (io_error e = read_xls_through_reader(file, xls_limits_, xls_->sheets)) {
            xls_.reset();
            return e;
        }
        // Names are pushed in sheet order, so an index into names_ is also one into xls_->sheets.
        for (const xls_wire_sheet& sheet : xls_->sheets) names_.push_back(sheet.name);
        return {};
    }
    xlsx_ = std::make_unique<xlsx>();
    xlsx_->limit = part_limit_;
    int code = 0;
    xlsx_->archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!xlsx_->archive)
        return {code == ZIP_ER_NOENT ? io_error_code::not_found : io_error_code::bad_format,
                "The workbook " + file + " cannot be opened as an .xlsx file."};
    return load_xlsx();
}

io_error workbook_file::open_xlsx_bytes(const std::string& bytes, const std::string& name)
{
    file_ = name;
    names_.clear();
    xls_.reset();
    xlsx_ = std::make_unique<xlsx>();
    xlsx_->limit = part_limit_;
    // The archive gets this stored copy, not the caller's string, since the zip source refers to
    // the buffer without copying it; the 0 below leaves the buffer's ownership here.
    xlsx_->bytes = bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(xlsx_->bytes.data(), xlsx_->bytes.size(), 0, &error);
    if (source) {
        xlsx_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        // A successful open takes over the source; after a failed one it still belongs to this
        // function.
        if (!xlsx_->archive) zip_source_free(source);
    }
    zip_error_fini(&error);
    if (!xlsx_->archive) return {io_error_code::bad_format, "The workbook " + name + " cannot be opened as an .xlsx file."};
    return load_xlsx();
}

// The order counts: sheets name their parts by relationship id, so the relationships are read
// before the sheet list. Shared strings come last, and are kept for the later sheet reads.
io_error workbook_file::load_xlsx()
{
    xml_parse_guard guard;
    const auto bad = [&](const std::string& part) {
        return io_error{io_error_code::bad_format, "The part " + part + " of the workbook " + file_ +
                                                       " is not well-formed" +
                                                       (guard.message.empty() ? std::string(".") : ": " + guard.message)};
    };
    // The relationships of the workbook part: id -> entry name.
    std::string text;
    if (io_error e = xlsx_->entry("xl/_rels/workbook.xml.rels", text, file_, true)) return e;
    std::map<std::string, std::string> targets;
    {
        // The block around the reader frees it before text is refilled with the next part, as the
        // reader may still refer to that buffer.
        reader_ptr r{xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET)};
        int status = 0;
        while (r.reader && (status = xmlTextReaderRead(r.reader)) == 1) {
            if (xmlTextReaderNodeType(r.reader) != XML_READER_TYPE_ELEMENT || local_name(r.reader) != "Relationship")
                continue;
            // Targets are relative to the xl folder unless they start with a slash:
            // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
            // "xl/worksheets/sheet1.xml", the form of an entry name.
            std::string target = attribute(r.reader, "Target");
            if (!target.empty() && target.front() == '/') target.erase(0, 1);
            else target = "xl/" + target;
            targets[attribute(r.reader, "Id")] = target;
        }
        // Reading gives 1 for a node, 0 at the proper end and a negative value on an error, so
        // anything but 0 here means broken XML. The reader is tested as well because status stays
        // 0 when none could be made.
        if (!r.reader || status != 0) return bad("xl/_rels/workbook.xml.rels");
    }
    if (io_error e = xlsx_->entry("xl/workbook.xml", text, file_, true)) return e;
    {
        reader_ptr r{xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET)};
        int status = 0;
        while (r.reader && (status = xmlTextReaderRead(r.reader)) == 1) {
            if (xmlTextReaderNodeType(r.reader) != XML_READER_TYPE_ELEMENT || local_name(r.reader) != "sheet") continue;
            // Matches the prefixed "r:id" by its local name; "sheetId" is a different name and is
            // passed over.
            const auto it = targets.find(attribute(r.reader, "id"));
            if (it == targets.end())
                return {io_error_code::bad_format, "The workbook " + file_ + " names a sheet without its part."};
            // Name and part are pushed together, so that one index finds both.
            names_.push_back(attribute(r.reader, "name"));
            xlsx_->parts.push_back(it->second);
        }
        if (!r.reader || status != 0) return bad("xl/workbook.xml");
    }
    // A workbook without shared strings need not have this part, so it is not required.
    if (io_error e = xlsx_->entry("xl/sharedStrings.xml", text, file_, false)) return e;
    if (!text.empty()) {
        reader_ptr r{xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET)};
        int status = 0;
        std::string item;
        while (r.reader && (status = xmlTextReaderRead(r.reader)) == 1) {
            if (xmlTextReaderNodeType(r.reader) != XML_READER_TYPE_ELEMENT || local_name(r.reader) != "si") continue;
            if (!read_string_item(r.reader, item)) return bad("xl/sharedStrings.xml");
            // Cells refer to these strings by position from 0. Empty items must be stored too, or
            // every later index would be off by one.
            xlsx_->shared.push_back(item);
        }
        if (!r.reader || status != 0) return bad("xl/sharedStrings.xml");
    }
    return {};
}

io_error workbook_file::read_sheet(size_t index, workbook_range& range, run_context& context)
{
    // Cleared before the index test, so a refused index does not leave an earlier sheet's cells in
    // range.
    range = workbook_range{};
    if (index >= names_.size()) return {io_error_code::bad_value, "The workbook " + file_ + " has no such sheet."};
    return xls_ ? read_xls_sheet(index, range) : read_xlsx_sheet(index, range, context);
}

io_error workbook_file::read_sheet(size_t index, workbook_range& range)
{
    // Warnings go to the program's own run context when the caller gives none.
    return read_sheet(index, range, program_run_context());
}

io_error workbook_file::read_xlsx_sheet(size_t index, workbook_range& range, run_context& context)
{
    const std::string& part = xlsx_->parts[index];
    const std::string& sheet = names_[index];
    std::string text;
    if (io_error e = xlsx_->entry(part, text, file_, true)) return e;
    xml_parse_guard guard;
    reader_ptr r{xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET)};
    std::vector<cell_entry> cells;
    // The position carries on from cell to cell, for rows and cells that leave out their
    // reference: after "C5", a cell without one is taken as D5.
    int row = 0, column = 0;
    int status = 0;
    int farthest_row = 0, farthest_column = 0;
    const auto bad_cell = [&](const std::string& what) {
        return io_error{io_error_code::bad_format, "Sheet \"" + sheet + "\" of the workbook " + file_ + ": " + what};
    };
    while (r.reader && (status = xmlTextReaderRead(r.reader)) == 1) {
        if (xmlTextReaderNodeType(r.reader) != XML_READER_TYPE_ELEMENT) continue;
        const std::string name = local_name(r.reader);
        if (name == "row") {
            const std::string ref = attribute(r.reader, "r");
            if (ref.empty()) ++row;
            else {
                int32_t value = 0;
                if (!read_file_integer(ref, value) || value < 1 || value > workbook_max_rows)
                    return bad_cell("the row number \"" + ref + "\" is beyond the sheet.");
                row = value;
            }
            // The next cell without a reference is then column 1 of this row.
            column = 0;
            continue;
        }
        if (name != "c") continue;
        const std::string ref = attribute(r.reader, "r");
        if (ref.empty()) {
            ++column;
            // A cell without a reference that comes before any row is put in row 1.
            if (row < 1) row = 1;
            if (column > workbook_max_columns) return bad_cell("a row holds more cells than a sheet can.");
        } else if (!parse_cell_reference(ref, row, column)) {
            return bad_cell("the cell reference \"" + ref + "\" is beyond the sheet.");
        }
        // Cells beyond the sheet size that is read are not stored: a far
        // cell alone would make the used range, and every row between,
        // hold millions of cells.
        if (row > workbook_read_max_rows || column > workbook_read_max_columns) {
            // Row and column are tracked apart, so the two numbers in the warning may come from
            // different cells. Skipping does not fail the sheet.
            farthest_row = std::max(farthest_row, row);
            farthest_column = std::max(farthest_column, column);
            continue;
        }
        const std::string type = attribute(r.reader, "t");
        cell_entry cell{row, column, {}};
        if (!xmlTextReaderIsEmptyElement(r.reader)) {
            const int depth = xmlTextReaderDepth(r.reader);
            std::string value;
            bool has_value = false;
            // The loop shares status with the outer one, so broken XML inside a cell is still seen
            // after both have ended.
            while ((status = xmlTextReaderRead(r.reader)) == 1) {
                const int node = xmlTextReaderNodeType(r.reader);
                if (node == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(r.reader) == depth) break;
                if (node != XML_READER_TYPE_ELEMENT) continue;
                const std::string inner = local_name(r.reader);
                if (inner == "v" && !xmlTextReaderIsEmptyElement(r.reader)) {
                    xmlChar* s = xmlTextReaderReadString(r.reader);
                    value = xml_text(s);
                    xmlFree(s);
                    has_value = true;
                } else if (inner == "is") {
                    if (!read_string_item(r.reader, value)) {
                        // Marks the sheet as broken, which leads to the error after the outer
                        // loop.
                        status = -1;
                        break;
                    }
                    has_value = true;
                }
            }
            if (status != 1) break;
            if (has_value) {
                if (type == "s") {
                    int32_t at = -1;
                    // The index is checked at both ends before use; with 3 shared strings only 0
                    // to 2 pass.
                    if (!read_file_integer(value, at) || at < 0 || static_cast<size_t>(at) >= xlsx_->shared.size())
                        return bad_cell("the cell " + (ref.empty() ? std::string("without reference") : ref) +
                                        " names a shared string that the workbook lacks.");
                    cell.text = xlsx_->shared[at];
                } else if (type == "b") {
                    cell.text = value == "1" ? "True" : "False";
                } else if (type == "inlineStr" || type == "str" || type == "e" || type == "d") {
                    cell.text = value;
                } else {
                    // Reached when the type is absent or not one of those above; the value is then
                    // taken as a number.
                    cell.text = number_text(value);
                    cell.number = true;
                }
            }
        }
        // A cell without a value is stored too, with empty text, so it still widens the used
        // range.
        cells.push_back(std::move(cell));
    }
    // Tested before the range is built, so a sheet that breaks off midway gives an error and an
    // empty range, not its first cells.
    if (!r.reader || status != 0)
        return {io_error_code::bad_format, "Sheet \"" + sheet + "\" of the workbook " + file_ + " is not well-formed" +
                                               (guard.message.empty() ? std::string(".") : ": " + guard.message)};
    if (farthest_row > 0)
        context.warn("Sheet \"" + sheet + "\" of the workbook " + file_ + " names cells up to row " +
                     int_to_text_grouped(farthest_row) + " and column " + int_to_text_grouped(farthest_column) +
                     "; only its first " + int_to_text_grouped(workbook_read_max_rows) + " rows and " +
                     int_to_text_grouped(workbook_read_max_columns) + " columns were read.");
    build_range(cells, range);
    return {};
}

io_error workbook_file::read_xls_sheet(size_t index, workbook_range& range)
{
    const xls_wire_sheet& sheet = xls_->sheets[index];
    // A damaged sheet does not stop the workbook from opening; the error comes only when that
    // sheet is asked for.
    if (!sheet.readable)
        return {io_error_code::bad_format, "Sheet \"" + sheet.name + "\" of the workbook " + file_ + " cannot be read."};
    std::vector<cell_entry> cells;
    cells.reserve(sheet.cells.size());
    for (const xls_wire_cell& c : sheet.cells) {
        // Any kind other than 't' is marked as a number.
        cell_entry cell{c.row, c.column, c.text, c.kind != 't'};
        if (c.kind == 'd') {
            // The reader hands a real over in its shortest form; shown here
            // as every other number of the workbook is.
            double v = 0;
            // If the text does not read as a real, it stays as the reader gave it.
            if (read_file_real(cell.text, v)) cell.text = format_file_real_exact(v);
        }
        cells.push_back(std::move(cell));
    }
    build_range(cells, range);
    return {};
}
