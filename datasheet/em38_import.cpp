/*
 * Turns EM38 survey files into datasheet rows in two independent ways. The first loads the end
 * points of the survey lines into a table indexed by line number, then walks the data file, where
 * an "L" record starts a line and the records after it are its readings. Since the spacing depends
 * on how many readings a line has, they wait in a scratch file until the next "L" or the end of
 * the data, and are then placed between the end points. The second way copies two fixed character
 * ranges of a text dump into columns, without any geometry.
 */
#include "datasheet/em38_import.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "commands/command_table.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_options.h"
#include "datasheet/import_rules.h"

namespace {

// The blank-separated tokens of a data line: each runs to the next blank
// and the blanks after it are skipped, so a leading blank gives an empty
// first token.
std::vector<std::string_view> em38_tokens(std::string_view line)
{
    // The loop runs at least once, so even an empty line gives one empty token and callers may use
    // element 0 unchecked. The tokens are views into line and must not outlive it. " 5 12.5" gives
    // "", "5" and "12.5".
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    do {
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        tokens.push_back(line.substr(start, i - start));
        while (i < line.size() && line[i] == ' ') ++i;
    } while (i < line.size());
    return tokens;
}

// The characters first..last (from 1, inclusive) trimmed of blanks.
std::string em38_character_columns(const std::string& line, int first, int last)
{
    // Positions count UTF-16 units, not bytes, so a non-ASCII character before the range does not
    // shift it by its extra bytes. For 30 to 40 this is mid(29, 11); a line that ends inside the
    // range gives what there is.
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (text.size() < first) return {};
    return text.mid(first - 1, last - first + 1).trimmed().toStdString();
}

// Removes the scratch file of the readings when the import ends.
struct em38_scratch_file {
    std::string name = make_temp_file_name("em38");
    ~em38_scratch_file()
    {
        // The error code keeps the destructor from throwing, also when no scratch file was ever
        // made.
        std::error_code ec;
        std::filesystem::remove(name, ec);
    }
};

} // namespace

io_error em38_object::import_lines(const std::string& data_file, const std::string& line_file, datasheet_grid& grid,
                                   run_context& context)
{
    import_busy_scope busy(context, "Importing data from " + data_file + " ...");
    io_result<std::vector<std::string>> line_text = read_import_lines(line_file);
    if (!line_text) return line_text.error;
    io_result<std::vector<std::string>> data = read_import_lines(data_file);
    if (!data) return data.error;

    set_import_titles(grid, 1, {"Line", "X", "Y", "Z"});
    // Clears what an earlier import with the same object left, so that its lines do not count as
    // defined.
    for (line_entry& e : lines) e = {};
    import_token_reader tokens(line_text.value, 0);
    while (!tokens.at_end()) {
        std::string_view t;
        int64_t number = 0;
        double v[4] = {0, 0, 0, 0};
        bool ok = tokens.next(t) && parse_file_integer(t, number);
        for (int k = 0; ok && k < 4; ++k) ok = tokens.next(t) && parse_file_real(t, v[k]);
        if (!ok) {
            context.error("Error: " + import_place(line_file, tokens.line_number()) +
                          ": a line number and four coordinates were expected.");
            // A malformed entry ends the reading of definitions, but the lines defined so far stay
            // and the data is still imported.
            break;
        }
        // Done before the range checks, so that their continue goes on at the next line of the
        // file.
        tokens.skip_rest_of_line();
        if (number > em38_max_lines) {
            context.error("Error: \"max_lines\" exceeded.");
            continue;
        }
        if (number < 1) {
            context.error("Error: Line Number " + int_to_text(number) + " is outside 1 to 400.");
            continue;
        }
        // The range checks above keep the index within the array; element 0 is never defined. A
        // number given twice keeps its last definition.
        lines[number] = {true, v[0], v[1], v[2], v[3]};
    }

    // Declared before the stream so that it is destroyed after it: the file is closed by the time
    // it is removed, which Windows requires.
    em38_scratch_file scratch;
    std::ofstream readings;
    int row = 0, count = 0, line_number = 0;
    bool line_open = false, any_line = false, told_before_first = false;
    // Writes out the line that is ending. Closing the stream first flushes the readings, which
    // place_line_readings then reads back by name. It has to run before line_number and count
    // change.
    auto place = [&] {
        if (line_open && count > 0) {
            readings.close();
            place_line_readings(grid, line_number, scratch.name, count, row);
        }
    };
    const std::vector<std::string>& d = data.value;
    for (std::size_t i = 1; i < d.size(); ++i) {
        busy.progress(static_cast<double>(i) / static_cast<double>(d.size()));
        const std::vector<std::string_view> t = em38_tokens(d[i]);
        if (t[0] == "L") {
            place();
            any_line = true;
            int64_t n = 0;
            if (t.size() < 2 || !parse_file_integer(t[1], n)) n = 0;
            // Clamped before narrowing, so a huge number cannot wrap round to a valid one: 5000
            // becomes 401, which is out of range. An unreadable number is 0 and is refused
            // likewise, while the message shows n itself.
            line_number = static_cast<int>(std::clamp<int64_t>(n, -1, em38_max_lines + 1));
            line_open = line_number >= 1 && line_number <= em38_max_lines && lines[line_number].defined;
            if (!line_open) context.error("Error: Line Number " + int_to_text(n) + " is not defined.");
            count = 0;
            if (readings.is_open()) readings.close();
            if (line_open) {
                // trunc drops the previous line's readings, as all lines share the one scratch
                // file.
                readings.open(scratch.name, std::ios::binary | std::ios::trunc);
                if (!readings) return {io_error_code::cannot_write, "Unable to write the scratch file \"" + scratch.name + "\"."};
            }
        } else if (t[0] == "T") {
            // Time marks take no place on the line.
        } else if (!line_open) {
            if (!any_line && !told_before_first) {
                context.error("Error: " + import_place(data_file, static_cast<int64_t>(i) + 1) +
                              ": readings before the first \"L\" record are skipped.");
                told_before_first = true;
            }
        } else {
            // A record with fewer than three tokens still takes its place on the line, with the
            // undefined value, so the readings after it keep their positions.
            const double value = t.size() > 2 ? import_file_real(t[2]) : undefined_value;
            readings.write(reinterpret_cast<const char*>(&value), sizeof value);
            ++count;
        }
    }
    // No "L" record follows the last line, so it is placed here.
    place();
    return {};
}

void em38_object::place_line_readings(datasheet_grid& grid, int line_number, const std::string& readings_file,
                                      int count, int& row)
{
    const line_entry& e = lines[line_number];
    const double length = distance_2d(e.x1, e.y1, e.x2, e.y2);
    // The angle is taken from the y axis, hence sine for x and cosine for y below.
    const double azimuth = degrees_to_radians(azimuth_from_deltas(e.x2 - e.x1, e.y2 - e.y1));
    // Both ends carry a reading, so there is one gap fewer than readings: 5 readings on a length
    // of 100 stand at 0, 25, 50, 75 and 100. A single reading stands at the start.
    const double spacing = count > 1 ? length / (count - 1) : length;
    std::ifstream in(readings_file, std::ios::binary);
    for (int k = 0; k < count; ++k) {
        double value = undefined_value;
        if (!in.read(reinterpret_cast<char*>(&value), sizeof value)) value = undefined_value;
        // row is shared by all lines of the import and names the last row written, so each line
        // goes on below the one before.
        ++row;
        ensure_import_row(grid, row);
        set_import_integer(grid, 1, row, line_number);
        set_import_real(grid, 2, row, e.x1 + k * spacing * std::sin(azimuth), 2);
        set_import_real(grid, 3, row, e.y1 + k * spacing * std::cos(azimuth), 2);
        set_import_real(grid, 4, row, value, 6);
    }
}

io_error run_em38_import(const std::string& data_file, const std::string& line_file, datasheet_grid& grid,
                         run_context& context)
{
    em38_object importer;
    if (io_error e = importer.import_lines(data_file, line_file, grid, context)) return e;
    // Reached also when single lines were reported and skipped; only a returned failure leaves the
    // tag as it was.
    grid.Tag = 1;
    return {};
}

io_error import_em38_time_magnitude(const std::string& file, datasheet_grid& grid, run_context& context)
{
    import_busy_scope busy(context, "Loading " + file + " file into memory ...");
    io_result<std::vector<std::string>> read = read_import_lines(file);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    context.status("Parsing " + int_to_text(static_cast<int64_t>(lines.size())) + " lines of text ...");
    busy.progress(0);
    set_import_titles(grid, 1, {"Time", "Magnitude"});
    for (std::size_t i = 3; i < lines.size(); ++i) {
        // Index 3, the fourth line, goes to row 1. With fewer than four lines only the titles are
        // written.
        const int row = static_cast<int>(i) - 2;
        ensure_import_row(grid, row);
        grid.SetCell(1, row, em38_character_columns(lines[i], 30, 40));
        grid.SetCell(2, row, em38_character_columns(lines[i], 19, 28));
        busy.progress(static_cast<double>(i) / static_cast<double>(lines.size()));
    }
    return {};
}

bool run_geonics_em38_import(datasheet_grid& grid)
{
    return take_shown_outcome(
        import_em38_time_magnitude(read_geonics_em38_options().input_file, grid, program_run_context()));
}
