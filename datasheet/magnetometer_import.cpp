/*
 * Copies the readings of magnetometer dumps into the datasheet as text, one row for each reading
 * line from row 1. Both importers read the file's lines, pass over the first one, normalise the
 * others, show each as status, cut it into tokens and write these to cells. The cutting depends on
 * the normalising, because a token is found by the blank that follows it. The two run functions
 * supply the stored options and turn the outcome into a bool.
 */
#include "datasheet/magnetometer_import.h"

#include "commands/command_table.h"
#include "core/error_object.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_options.h"
#include "datasheet/import_rules.h"

std::string normalise_dump_line(const std::string& line)
{
    std::string out;
    out.reserve(line.size() + 1);
    for (char c : line) {
        // An empty result counts like one ending in a blank, which drops leading blanks: "  12
        // 5" becomes "12 5 ". TABs are copied like other characters.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    if (!out.empty() && out.back() != ' ') out += ' ';
    return out;
}

void dump_tokens::take(const std::string& line)
{
    std::size_t pos = 0;
    for (std::string& value : values_) {
        // The search needs the closing blank of a normalised line; without it the last token would
        // not be found. With three values, "12 5 " replaces the first two and leaves the third.
        const std::size_t blank = line.find(' ', pos);
        if (blank == std::string::npos) break;
        value = line.substr(pos, blank - pos);
        pos = blank + 1;
    }
}

namespace {

bool gsm19_is_id_line(const std::string& line) { return line.find_first_of("NEWS") != std::string::npos; }

void put_dump_cell(datasheet_grid& grid, bool include, int column, int row, const std::string& text)
{
    // Column 0 holds the row numbers.
    if (include && column >= 1) grid.SetCell(column, row, text);
}

} // namespace

io_error import_gsm19_dump(const gsm19_options& o, datasheet_grid& grid, run_context& context)
{
    import_busy_scope busy(context, "Reading data from " + o.input_file + " ...");
    io_result<std::vector<std::string>> read = read_import_lines(o.input_file);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    std::string id;
    dump_tokens tokens(3);
    int row = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::string line = normalise_dump_line(lines[i]);
        if (line.empty()) continue;
        context.status(line);
        if (gsm19_is_id_line(line)) {
            // An id line fills no row: its text is kept and repeated on the reading rows below it
            // until the next id line.
            id = line;
            continue;
        }
        tokens.take(line);
        ensure_import_row(grid, row);
        put_dump_cell(grid, o.include_ids, o.id_column, row, id);
        put_dump_cell(grid, o.include_time, o.time_column, row, tokens[0]);
        put_dump_cell(grid, o.include_mag1, o.mag1_column, row, tokens[1]);
        put_dump_cell(grid, o.include_mag2, o.mag2_column, row, tokens[2]);
        ++row;
    }
    return {};
}

io_error import_scintrex_dump(const std::string& file, datasheet_grid& grid, run_context& context)
{
    import_busy_scope busy(context, "Reading data from " + file + " ...");
    io_result<std::vector<std::string>> read = read_import_lines(file);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    set_import_titles(grid, 1, {"Time", "Total", "Noise", "Gradient"});
    dump_tokens tokens(4);
    int row = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::string line = normalise_dump_line(lines[i]);
        if (line.empty()) continue;
        context.status(line);
        tokens.take(line);
        ensure_import_row(grid, row);
        for (int k = 0; k < 4; ++k) grid.SetCell(k + 1, row, tokens[k]);
        ++row;
    }
    return {};
}

bool run_gsm19_import(datasheet_grid& grid)
{
    return take_shown_outcome(import_gsm19_dump(read_gsm19_options(), grid, program_run_context()));
}

bool run_scintrex_import(datasheet_grid& grid)
{
    if (!take_shown_outcome(import_scintrex_dump(read_scintrex_options().input_file, grid, program_run_context()))) return false;
    // Tag changes only after a successful import.
    grid.Tag = 1;
    return true;
}
