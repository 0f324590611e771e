/*
 * Fills a datasheet from a delimited text file, one taken line a row. The command first offers to
 * save unsaved changes, then the importer checks its arguments and reads the whole file before it
 * resizes the sheet, so a refused import leaves the old data in place. Column 0 gets a label made
 * here, the row number or "row#", and the file's own fields start at column 1. Comma lines and the
 * other formats go through separate row writers, which differ in what they do with cells past the
 * last field. The modified mark is set by the command, not by the importer.
 */
#include "datasheet/ascii_import.h"

#include <algorithm>

#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/import_rules.h"

namespace {

// The cast matters where char is signed: bytes from 128 up would otherwise be negative and count
// as blanks, cutting words at accented letters.
bool comma_text_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// split_comma_text into a vector that is reused from line to line.
void split_comma_into(std::string_view text, std::vector<std::string>& fields)
{
    fields.clear();
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && comma_text_blank(text[p])) ++p;
    while (p < n) {
        std::string field;
        // Example: the text "a""b" c, gives three fields: a"b from the quoted part, c because a
        // blank also separates fields, and an empty one for the comma at the end.
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                const std::size_t next = text.find('"', p);
                const std::size_t end = next == std::string_view::npos ? n : next;
                field.append(text.substr(p, end - p));
                p = end;
            }
        } else {
            // The field is empty when a comma stands here, as in a,,b. The comma is then consumed
            // below, so the loop still moves forward.
            const std::size_t start = p;
            while (p < n && !comma_text_blank(text[p]) && text[p] != ',') ++p;
            field.assign(text.substr(start, p - start));
        }
        fields.push_back(std::move(field));
        while (p < n && comma_text_blank(text[p])) ++p;
        if (p < n && text[p] == ',') {
            // The outer loop stops at the end of the text and would lose this last field. A comma
            // followed only by blanks does not meet the test and adds none.
            if (p + 1 == n) fields.emplace_back();
            do ++p;
            while (p < n && comma_text_blank(text[p]));
        }
    }
}

// Format 1: the row emptied, then the fields from column 0 on, an empty
// field as one blank so that the fields after it keep their columns.
void put_comma_row(datasheet_grid& grid, int row, const std::string& first_field, std::string_view line,
                   std::vector<std::string>& fields)
{
    std::string text;
    text.reserve(line.size() + first_field.size() + 3);
    text += '"';
    text += first_field;
    text += "\",";
    text += line;
    split_comma_into(text, fields);
    const int columns = grid.ColCount();
    // Row 0 survives the import's row count reset, so old titles beyond the new header's last
    // field are removed only here.
    for (int c = 0; c < columns; ++c) grid.SetCell(c, row, std::string());
    // The sheet is not widened; fields beyond its last column are dropped.
    const int used = std::min<int>(columns, static_cast<int>(fields.size()));
    for (int c = 0; c < used; ++c) {
        if (fields[c].empty()) fields[c] = " ";
        grid.SetCell(c, row, std::move(fields[c]));
    }
}

// Formats 2 to 4: the first field into column 0 and the line's fields
// after it; cells past the last field keep what they held.
void put_separated_row(datasheet_grid& grid, int row, const std::string& first_field, std::string_view line,
                       char separator)
{
    grid.SetCell(0, row, first_field);
    const std::vector<std::string_view> fields = split_separated_line(line, separator);
    const int columns = grid.ColCount();
    // Field i lands in column i + 1, so a sheet of 10 columns takes the first 9 fields.
    for (std::size_t i = 0; i < fields.size() && static_cast<int>(i) + 1 < columns; ++i)
        grid.SetCell(static_cast<int>(i) + 1, row, std::string(fields[i]));
}

} // namespace

std::vector<std::string> split_comma_text(std::string_view text)
{
    std::vector<std::string> fields;
    split_comma_into(text, fields);
    return fields;
}

std::vector<std::string_view> split_separated_line(std::string_view line, char separator, int max_fields)
{
    // The fields are views into the caller's text, which must outlive them. The line a,,b, cut at
    // commas gives a, an empty field and b.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Once the limit is reached the rest of the line is dropped, not joined to the last field.
    while (static_cast<int>(fields.size()) < max_fields) {
        const std::size_t at = line.find(separator, start);
        if (at == std::string_view::npos) {
            if (start < line.size()) fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    return fields;
}

io_error AsciiImportObject::import_file(datasheet_grid& grid, const std::string& file_name, int format,
                                        const std::string& delimiter, bool includes_header, bool process_header,
                                        int decimation_interval, run_context& context)
{
    if (format < 1 || format > 4)
        return {io_error_code::bad_value, "The input format " + int_to_text(format) +
                                              " is not one of 1 (comma), 2 (blank), 3 (tab) and 4 (delimiter)."};
    if (format == 4 && delimiter.empty())
        return {io_error_code::bad_value, "The input format 4 needs a delimiter character."};
    if (decimation_interval < 1)
        return {io_error_code::bad_value, "The decimation interval " + int_to_text(decimation_interval) +
                                              " is below 1; 1 keeps every line."};

    import_busy_scope busy(context, "Reading data from " + file_name + " ...");
    io_result<std::vector<std::string>> read = read_import_lines(file_name);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;

    const char separator = format == 2 ? ' ' : format == 3 ? '\t' : delimiter.empty() ? ',' : delimiter[0];
    // The file replaces the sheet's data whole: no row or cell of a longer
    // or wider sheet stays behind the new rows. Row 0 (the titles) keeps
    // what the header line does not replace.
    grid.SetRowCount(1);
    // One row for each line plus the titles is the most the import can need; the count is cut to
    // the rows really written at the end.
    grid.SetRowCount(static_cast<int>(lines.size()) + 1);

    std::vector<std::string> fields;
    auto put_row = [&](int row, const std::string& first_field, const std::string& line) {
        if (format == 1)
            put_comma_row(grid, row, first_field, line, fields);
        else
            put_separated_row(grid, row, first_field, line, separator);
    };

    std::size_t first_data = 0;
    if (includes_header && !lines.empty()) {
        // The header line is left out of the data even when it is not processed into titles.
        first_data = 1;
        if (process_header) put_row(0, "row#", lines[0]);
    }
    int counter = decimation_interval - 1;
    int row = 0;
    const double count = static_cast<double>(lines.size());
    for (std::size_t i = first_data; i < lines.size(); ++i) {
        if (++counter >= decimation_interval) {
            counter = 0;
            ++row;
            put_row(row, int_to_text(row), lines[i]);
        }
        busy.progress(static_cast<double>(i) / count);
    }
    // The rows read and no more (a sheet keeps at least one data row).
    grid.SetRowCount(std::max(row, 1) + 1);
    return {};
}

io_error run_ascii_import(const ascii_import_options& o, datasheet_grid& grid, run_context& context)
{
    // The import replaces the sheet: unsaved changes are offered a save.
    if (!datasheet_save_question(grid)) return {};
    io_error failure;
    {
        AsciiImportObject importer;
        failure = importer.import_file(grid, o.input_file, o.format, o.delimiter, o.includes_header, o.process_header,
                                       o.decimation_interval, context);
    }
    if (failure) return failure;
    // The importer's failure returns all come before its first write to the sheet, so a failed
    // import can leave the mark as it was.
    grid.Tag = 1;
    return {};
}
