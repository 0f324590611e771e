/*
 * Helpers that carry an import from an outside file to the datasheet: the file is checked, read
 * whole and split into decoded lines, then fields are turned into numbers and written as formatted
 * cell text. The cell writers do not grow the sheet themselves, so a caller runs ensure_import_row
 * before writing to a new row. A file that cannot be opened or read comes back as an io_result
 * error, a bad number as false or as undefined_value.
 */
#include "datasheet/import_rules.h"

#include <cmath>
#include <filesystem>

#include "core/error_report.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "core/utilities_datasheet.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

io_result<std::string> read_import_bytes(const std::string& file_name)
{
    if (file_name.empty()) return io_error{io_error_code::not_found, error_screen_text(1025, "")};
    const std::string named = "File Name = \"" + file_name + "\"";
    std::error_code ec;
    // The error_code overloads keep a file system failure from being thrown. A folder exists but
    // is not a regular file, so it yields cannot_open; a missing path yields not_found.
    if (!std::filesystem::is_regular_file(file_name, ec))
        return io_error{std::filesystem::exists(file_name, ec) ? io_error_code::cannot_open : io_error_code::not_found,
                        error_screen_text(1026, named)};
    std::string bytes;
    if (!read_whole_file(file_name, bytes))
        return io_error{io_error_code::cannot_read, "Unable to read the file \"" + file_name + "\" to its end."};
    return bytes;
}

io_result<std::vector<std::string>> read_import_lines(const std::string& file_name)
{
    io_result<std::string> bytes = read_import_bytes(file_name);
    if (!bytes) return bytes.error;
    return split_lines(decode_file_text(bytes.value));
}

std::string import_place(const std::string& file_name, int64_t line_number)
{
    return "File \"" + file_name + "\", line " + int_to_text(line_number);
}

bool ensure_import_row(datasheet_grid& grid, int row)
{
    bool grew = false;
    // With 1000 rows the last valid row is 999, so a request for row 2500 grows the sheet twice,
    // to 3000.
    while (row >= grid.RowCount()) {
        grow_datasheet_rows(grid);
        grew = true;
    }
    return grew;
}

void set_import_real(datasheet_grid& grid, int column, int row, double value, int decimals)
{
    grid.SetCell(column, row, format_real(decimals, value));
}

void set_import_integer(datasheet_grid& grid, int column, int row, int64_t value, bool grouped)
{
    grid.SetCell(column, row, grouped ? int_to_text_grouped(value) : int_to_text(value));
}

void set_import_titles(datasheet_grid& grid, int first_column, std::initializer_list<const char*> titles)
{
    int column = first_column;
    for (const char* title : titles) grid.SetCell(column++, 0, title);
}

double import_real_field(const std::string& text) { return str_to_real_def(text, undefined_value); }

import_busy_scope::import_busy_scope(run_context& context, const std::string& status_text) : context_(context)
{
    begin_busy();
    if (!status_text.empty()) context_.status(status_text);
}

import_busy_scope::~import_busy_scope() { end_busy(); }

void import_busy_scope::progress(double fraction)
{
    // The negated test also turns NaN into 0, since NaN fails the comparison, and so keeps it from
    // the conversion to int.
    if (!(fraction >= 0)) fraction = 0;
    if (fraction > 1) fraction = 1;
    const int percent = static_cast<int>(std::nearbyint(fraction * 100.0));
    // 0.12 and 0.124 both round to 12, so the second is dropped; last_percent_ starts at -1, so a
    // first call with 0 is still sent.
    if (percent == last_percent_) return;
    last_percent_ = percent;
    context_.progress(fraction);
}

namespace {
std::string_view number_without_blanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    // +5 becomes 5, but +-5 keeps its plus, so that stripping does not turn it into a plain -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}
} // namespace

bool parse_file_real(std::string_view text, double& value)
{
    return read_file_real(std::string(number_without_blanks(text)), value);
}

bool parse_file_integer(std::string_view text, int64_t& value)
{
    return read_file_integer64(std::string(number_without_blanks(text)), value);
}

double import_file_real(std::string_view text)
{
    double v = undefined_value;
    return parse_file_real(text, v) ? v : undefined_value;
}

bool import_token_reader::at_end()
{
    while (line_ < lines_.size()) {
        const std::string& l = lines_[line_];
        while (pos_ < l.size() && static_cast<unsigned char>(l[pos_]) <= ' ') ++pos_;
        if (pos_ < l.size()) return false;
        ++line_;
        pos_ = 0;
    }
    return true;
}

bool import_token_reader::next(std::string_view& token)
{
    if (at_end()) return false;
    const std::string& l = lines_[line_];
    const std::size_t start = pos_;
    while (pos_ < l.size() && static_cast<unsigned char>(l[pos_]) > ' ') ++pos_;
    // The token is a view into lines_, so it is valid only while those strings live unchanged.
    token = std::string_view(l).substr(start, pos_ - start);
    token_line_ = line_;
    return true;
}

void import_token_reader::skip_rest_of_line()
{
    // Once at_end has moved past the token's line there is nothing left to drop, and skipping
    // again would lose the next record's first line.
    if (line_ < lines_.size() && line_ == token_line_) {
        ++line_;
        pos_ = 0;
    }
}
