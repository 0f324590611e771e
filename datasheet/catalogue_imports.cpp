/*
 * Imports three kinds of text file with fixed character columns into the datasheet: earthquake
 * catalogues, shotpoint lines and exports that describe their own columns in a key block. Each
 * importer reads the whole file as lines, cuts fields by positions counted from 1 and writes one
 * row for each data line it takes. The earthquake import writes from row 1 on and derives
 * coordinates, colours and symbol sizes from the numbers. The other two start at the sheet's
 * current row and store mostly the text as cut.
 */
#include "datasheet/catalogue_imports.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/geometry.h"
#include "core/map_projections.h"
#include "core/number_text.h"
#include "datasheet/import_rules.h"
#include "datasheet/routine_ids.h"
#include "core/utilities_datasheet.h"

namespace fs = std::filesystem;

namespace {

// Characters first to first + length - 1 (from 1) of the line, or fewer
// where the line ends.
std::string catalogue_columns_of(const std::string& line, int first, int length)
{
    // The start has to be checked first because substr throws when it lies past the end. A length
    // that runs over is only clipped: characters 4 to 13 of a 5-character line give the last two.
    if (first < 1 || length <= 0 || static_cast<size_t>(first) > line.size()) return {};
    return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(length));
}

// Both ends are included, so 2 to 17 is 16 characters; a last column before the first gives an
// empty text.
std::string catalogue_columns_from_to(const std::string& line, int first, int last) { return catalogue_columns_of(line, first, last - first + 1); }

std::string catalogue_trimmed(std::string text)
{
    trim_text(text);
    return text;
}

// A number of a file, "." its decimal point whatever the locale.
bool catalogue_file_number(const std::string& text, double& value)
{
    return read_file_real(text, value);
}

std::string catalogue_symbol_text(const symbol_value& s) { return ints_to_slash_text(s.number, s.colour); }

io_error catalogue_missing_file(const std::string& name)
{
    return {io_error_code::not_found, "Error: Unable to find " + name + " file."};
}

bool catalogue_file_exists(const std::string& file)
{
    // The error code overload reports an unreadable path as false instead of throwing, so it is
    // treated like a missing file.
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

} // namespace

// ---- NEIC earthquake catalogue ----

int neic_symbol_size(double m)
{
    // The limits are exclusive: a magnitude of exactly 7 falls to 23000. The tests must run from
    // the largest down, as the first that holds decides. A blank magnitude, read as 0, ends at
    // 2000.
    if (m > 7) return 30000;
    if (m > 6) return 23000;
    if (m > 5) return 17000;
    if (m > 4) return 12000;
    if (m > 3) return 8000;
    if (m > 2) return 5000;
    if (m > 1) return 3000;
    return 2000;
}

io_error import_neic_catalogue(const neic_options& o, datasheet_grid& grid, run_context& context)
{
    const std::string& file = o.input_file;
    struct field {
        const char* name;
        int start, length;
    };
    const field lat{"LAT", o.lat_start, o.lat_length}, lon{"LON", o.lon_start, o.lon_length},
        depth{"DEPTH", o.depth_start, o.depth_length}, mb{"MB", o.mb_start, o.mb_length},
        ms{"MS", o.ms_start, o.ms_length}, mag1{"MAG1", o.mag1_start, o.mag1_length},
        mag2{"MAG2", o.mag2_start, o.mag2_length};
    const symbol_value& symbol = o.symbol;
    // The depth limit may be entered with either sign; the colour range below needs it positive.
    const double max_depth = std::fabs(static_cast<double>(o.max_depth));
    const int datum = o.ellipsoid;
    const bool auto_zone = o.automatic_zone;
    int zone = o.zone;

    if (!catalogue_file_exists(file)) return catalogue_missing_file("\"" + file + "\"");
    const io_result<std::vector<std::string>> read = read_import_lines(file);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    std::vector<std::string> problems;
    // Held in an optional so that the busy state can be ended before the warning at the end of the
    // import, not at the function's return.
    std::optional<import_busy_scope> busy;
    busy.emplace(context, "Reading data from \"" + file + "\" file ...");
    int row = 0;
    bool zone_fixed = !auto_zone;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // An empty line takes no row, which is why row is counted apart from the line index.
        if (line.empty()) continue;
        // A blank field counts as 0 without complaint, while text that is not a number also gives
        // 0 but is noted with its line number, counted from 1.
        const auto value = [&](const field& f) {
            const std::string text = catalogue_trimmed(catalogue_columns_of(line, f.start, f.length));
            double v = 0;
            if (text.empty()) return 0.0;
            if (catalogue_file_number(text, v)) return v;
            problems.push_back(import_place(file, static_cast<int64_t>(i) + 1) + ": the " + f.name + " field \"" +
                               text + "\" is not a number; it reads as 0.");
            return 0.0;
        };
        const double latitude = value(lat), longitude = value(lon), depth_field = value(depth);
        const double magnitude1 = value(mag1);
        // Blank magnitudes read as 0, so they do not hide a positive one. The first magnitude is
        // kept apart because the symbol size in column 10 comes from it alone.
        const double magnitude = std::max({value(mb), value(ms), magnitude1, value(mag2)});
        // Depths in the file count downward and the sheet holds them as heights: a depth of 33
        // becomes -33 in column 5 and -33000 in column 9.
        const double d = -depth_field;
        const int32_t colour = spectrum_colour(d, -max_depth, max_depth);
        if (!zone_fixed) {
            // The first line that is not empty fixes the zone for the whole file, so that all
            // eastings refer to the same meridian. Longitude 139.5 gives 319.5 / 6 = 53.25,
            // rounded down to 53, plus 1: zone 54. The bound on z also keeps the conversion to int
            // within range.
            const double z = std::floor((longitude + 180.0) / 6.0) + 1;
            // A longitude far outside -180..180 gives no zone the conversion knows.
            zone = std::fabs(z) < 1000 ? static_cast<int>(z) : 0;
            zone_fixed = true;
        }
        double easting = 0, northing = 0;
        std::string band;
        int out_zone = 0, meridian = 0;
        const bool projected =
            latlon_to_utm(datum, false, zone, longitude, latitude, true, easting, northing, band, out_zone, meridian);
        ++row;
        // The catalogue grows the sheet 10 rows at a time; the new rows are
        // not numbered.
        if (row >= grid.RowCount()) grid.SetRowCount(grid.RowCount() + 10);
        set_import_real(grid, 1, row, longitude, 6);
        set_import_real(grid, 2, row, latitude, 6);
        set_import_integer(grid, 3, row, colour);
        grid.SetCell(4, row, ints_to_slash_text(symbol.number, colour));
        set_import_real(grid, 5, row, d, 6);
        set_import_real(grid, 6, row, magnitude, 6);
        // A position the ellipsoid code cannot convert leaves the cells empty.
        grid.SetCell(7, row, projected ? format_real(0, easting) : std::string());
        grid.SetCell(8, row, projected ? format_real(0, northing) : std::string());
        set_import_real(grid, 9, row, d * 1000.0, 0);
        set_import_real(grid, 10, row, neic_symbol_size(magnitude1), 0);
        busy->progress(static_cast<double>(i + 1) / lines.size());
    }
    // Ends the busy state before the warning is given.
    busy.reset();
    if (!problems.empty()) {
        std::string text = "Fields that are not numbers were read as 0:";
        // At most 20 problems are listed: 25 of them give 20 entries and "... and 5 more." The
        // rows stay in the sheet and the import still counts as a success.
        for (size_t k = 0; k < problems.size() && k < 20; ++k) text += "\r" + problems[k];
        if (problems.size() > 20) text += "\r... and " + int_to_text(static_cast<int64_t>(problems.size()) - 20) + " more.";
        context.warn(text);
    }
    return {};
}

// ---- SEG-P1 shotpoints ----

std::string segp1_angle_text(const std::string& field, int degree_digits)
{
    // A field without a decimal point gets one after its degree digits, and a hemisphere letter
    // becomes a sign: 0951530W with 3 degree digits becomes -095.1530. The digits themselves are
    // not converted. The min keeps the insert position inside a field shorter than its degree
    // digits, where insert would throw.
    std::string text = field;
    if (text.find('.') == std::string::npos)
        text.insert(std::min(text.size(), static_cast<size_t>(degree_digits)), ".");
    std::string out;
    size_t i = 0;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '-' || text[i] == '.')) out += text[i++];
    // Only the character at which the copying stopped is looked at; N, E or anything else leaves
    // the value unsigned.
    if (i < text.size() && (text[i] == 'S' || text[i] == 'W' || text[i] == 's' || text[i] == 'w')) out = "-" + out;
    return out;
}

io_error import_segp1_shotpoints(const segp1_options& o, datasheet_grid& grid, run_context& context)
{
    const std::string& file = o.input_file;
    const double minimum_distance = o.minimum_distance;
    const symbol_value &starting_symbol = o.starting_symbol, &labeled_symbol = o.labeled_symbol,
                       &unlabeled_symbol = o.unlabeled_symbol, &end_symbol = o.end_symbol;
    if (!catalogue_file_exists(file)) return catalogue_missing_file(file);
    const io_result<std::vector<std::string>> read = read_import_lines(file);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    import_busy_scope busy(context, "Reading data from " + file + " ...");
    // Rows are written from the sheet's current row on, but not above row 1, which keeps the
    // titles in row 0.
    int row = std::max(1, grid.Row);
    std::string current_line;
    // Tells "no survey line yet" apart from a survey line whose name is blank.
    bool has_line = false;
    double last_x = 0, last_y = 0;
    // The row written last is marked the end of its line.
    const auto mark_end = [&](int end_row) {
        // This replaces the symbol and label the row was given when written, so a survey line of
        // one point shows the end symbol, not the starting one. The label is rebuilt from the
        // cells because the loop's name and point already belong to a later row.
        grid.SetCell(3, end_row, catalogue_symbol_text(end_symbol));
        grid.SetCell(4, end_row, grid.Cell(1, end_row) + "-" + grid.Cell(2, end_row));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] == 'H') {
            // Together with the loop's own step this passes 20 lines in all: a block that begins
            // at index 0 resumes at index 20, whatever the lines between begin with.
            i += 19;  // the header block's other lines
            continue;
        }
        ensure_import_row(grid, row);
        const std::string name = catalogue_trimmed(catalogue_columns_from_to(line, 2, 17));
        const std::string point = catalogue_trimmed(catalogue_columns_from_to(line, 18, 25));
        // Latitudes have 2 degree digits and longitudes 3, which decides where a missing decimal
        // point goes.
        const std::string latitude = segp1_angle_text(catalogue_columns_from_to(line, 27, 35), 2);
        const std::string longitude = segp1_angle_text(catalogue_columns_from_to(line, 36, 45), 3);
        const std::string easting = catalogue_trimmed(catalogue_columns_from_to(line, 46, 53));
        const std::string northing = catalogue_trimmed(catalogue_columns_from_to(line, 54, 61));
        // Coordinates that do not read as numbers are set to undefined_value for the distance test
        // only; the sheet still gets the text from the file.
        double x = undefined_value, y = undefined_value;
        if (!catalogue_file_number(easting, x)) x = undefined_value;
        if (!catalogue_file_number(northing, y)) y = undefined_value;
        std::string label;
        const symbol_value* symbol = &unlabeled_symbol;
        // A change of name starts a new survey line. The current row is not written yet, so the
        // previous line's last point is at row - 1.
        if (!has_line || name != current_line) {
            if (has_line) mark_end(row - 1);
            label = name + "-" + point;
            symbol = &starting_symbol;
            current_line = name;
            has_line = true;
            // Spacing is measured from the last labelled point, not from the previous row. With a
            // minimum distance of 100 and points 40 apart on a straight line, those at 40 and 80
            // stay unlabelled, the one at 120 is labelled and counting starts again there.
            last_x = x;
            last_y = y;
        } else if (std::hypot(x - last_x, y - last_y) > minimum_distance) {
            label = point;
            symbol = &labeled_symbol;
            last_x = x;
            last_y = y;
        }
        grid.SetCell(1, row, name);
        grid.SetCell(2, row, point);
        grid.SetCell(3, row, catalogue_symbol_text(*symbol));
        grid.SetCell(4, row, label);
        grid.SetCell(5, row, longitude);
        grid.SetCell(6, row, latitude);
        grid.SetCell(7, row, easting);
        grid.SetCell(8, row, northing);
        ++row;
        busy.progress(static_cast<double>(i + 1) / lines.size());
    }
    // The last survey line has no change of name after it to mark its end.
    if (has_line) mark_end(row - 1);
    return {};
}

// ---- Drillnest exports ----

std::string drillnest_slice(const std::string& line, int first, int last)
{
    // Column numbers that could not be read arrive as 0. A first of 0 is taken as 1, while a last
    // of 0 gives an empty text.
    if (first < 1) first = 1;
    if (static_cast<size_t>(first) > line.size() || last < first) return {};
    std::string slice = catalogue_columns_from_to(line, first, last);
    // Blanks inside the field go too, so "12 345.6" becomes "12345.6".
    remove_chars(slice, " ");
    return slice;
}

namespace {

// The key block read token by token over the lines of the file.
struct drillnest_key_reader {
    // Only a reference is held, so the lines must outlive the reader. The pair line and at is the
    // position of the next character to read.
    const std::vector<std::string>& lines;
    size_t line = 0;
    size_t at = 0;
    // Whether the last token ended at the end of its line.
    bool ended_line = false;

    bool at_end() const { return line >= lines.size(); }
    void next_line()
    {
        ++line;
        at = 0;
    }
    // Leading blanks (and ends of lines) are passed over; the token ends at
    // a blank, the end of the line or of the file; only the characters from
    // blank to tilde enter it.
    bool token(std::string& out)
    {
        out.clear();
        while (!at_end()) {
            const std::string& l = lines[line];
            while (at < l.size() && (l[at] == ' ' || static_cast<unsigned char>(l[at]) < ' ')) ++at;
            if (at < l.size()) break;
            next_line();
        }
        // Only blanks and line ends were left, so there is no token; the callers take this as a
        // key block that is cut short.
        if (at_end()) return false;
        const std::string& l = lines[line];
        // Only a blank ends a token. A tab inside it is dropped without splitting, so 1, a tab and
        // 2 read as 12.
        while (at < l.size() && l[at] != ' ') {
            const unsigned char c = static_cast<unsigned char>(l[at++]);
            if (c >= ' ' && c <= '~') out += static_cast<char>(c);
        }
        // Noted before the ending blank is passed, because rest() depends on it: after a token
        // with one trailing blank, rest() returns the empty remainder of that line and does not
        // move to the next one.
        ended_line = at >= l.size();
        if (!ended_line) ++at;  // the blank that ends the token
        trim_text(out);
        return true;
    }
    // The rest of the current line after the token read last, or, when
    // that token ended its line, the whole next line; the reader then
    // stands at the start of the line after it.
    bool rest(std::string& out)
    {
        if (ended_line) next_line();
        if (at_end()) return false;
        out = lines[line].substr(std::min(at, lines[line].size()));
        next_line();
        return true;
    }
};

struct drillnest_column {
    // Character positions counted from 1, both included.
    int first = 0, last = 0;
    std::string name;
};

} // namespace

io_error import_drillnest_export(const drillnest_options& options, datasheet_grid& grid, run_context& context)
{
    const std::string& file_name = options.file_name;
    import_busy_scope busy(context, "Reading data from " + file_name + " ...");
    const io_result<std::vector<std::string>> read = read_import_lines(file_name);
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    size_t key = 0;
    while (key < lines.size() && lines[key].find("KEY:") == std::string::npos) ++key;
    if (key >= lines.size())
        return {io_error_code::bad_format,
                "The file " + file_name + " has no key block (no line holding \"KEY:\"); nothing was imported."};
    // Used only before the first write to the sheet, so a broken key block leaves the sheet as it
    // was.
    const auto truncated = [&]() -> io_error {
        return {io_error_code::bad_format,
                "The key block of " + file_name + " ends before its \"END-KEY:\" line; nothing was imported."};
    };
    // The start may lie past the last line; the reader then reports its end at the first token.
    drillnest_key_reader in{lines, key + 2};  // the key line and the one after it
    drillnest_column items[3];
    std::string token, rest;
    // These three entries fill columns 1 to 3. Each is a first position, a last position and a
    // description, which is read only to move on to the next entry.
    for (drillnest_column& item : items) {
        if (!in.token(token)) return truncated();
        item.first = str_to_int_def(token, 0);
        if (!in.token(token)) return truncated();
        item.last = str_to_int_def(token, 0);
        if (!in.rest(rest)) return truncated();
    }
    // The last rest() left the reader at the start of a line; two lines are passed before the
    // field entries begin.
    in.line += 2;
    in.at = 0;
    std::vector<drillnest_column> fields;
    bool too_many = false;
    for (;;) {
        if (!in.token(token)) return truncated();
        // Tested before the token is read as a number, since the end mark stands where a first
        // position would. Moving to the next line then puts the reader on the first data line.
        if (token == "END-KEY:") {
            in.next_line();
            break;
        }
        drillnest_column f;
        f.first = str_to_int_def(token, 0);
        if (!in.token(token)) return truncated();
        f.last = str_to_int_def(token, 0);
        if (!in.rest(rest)) return truncated();
        f.name = rest.substr(0, 20);
        // Entries over the limit are still read, because the reader has to reach the end mark to
        // find where the data begins.
        if (static_cast<int>(fields.size()) < drillnest_field_limit)
            fields.push_back(std::move(f));
        else
            too_many = true;
    }
    if (too_many)
        context.warn("The key block of " + file_name + " defines more than " +
                                              int_to_text(drillnest_field_limit) + " fields; only the first " +
                                              int_to_text(drillnest_field_limit) + " are imported.");
    int row = std::max(1, grid.Row);
    const size_t data = in.line;
    for (size_t i = data; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Lines that begin with a colon take no row, just like empty ones.
        if (line.empty() || line[0] == ':') continue;
        ensure_import_row(grid, row);
        for (int k = 0; k < 3; ++k) grid.SetCell(k + 1, row, drillnest_slice(line, items[k].first, items[k].last));
        for (size_t k = 0; k < fields.size(); ++k)
            grid.SetCell(4 + static_cast<int>(k), row, drillnest_slice(line, fields[k].first, fields[k].last));
        // Set inside the loop, so a file without data lines does not mark the sheet as modified
        // here.
        grid.Tag = 1;
        ++row;
        busy.progress(static_cast<double>(i + 1) / lines.size());
    }
    set_datasheet_column(grid, 1, "Easting", 60, 'T');
    set_datasheet_column(grid, 2, "Northing", 60, 'T');
    set_datasheet_column(grid, 3, "Symbol", 60, 'S');
    // The fields follow the three fixed columns, so field k, counted from 0, has its title and its
    // data in column 4 + k.
    for (size_t k = 0; k < fields.size(); ++k) set_datasheet_column(grid, 4 + static_cast<int>(k), fields[k].name, 60, 'T');
    // The column kinds belong to the utilities datasheet, so they are worked out again only when
    // that sheet was the target, and only after its columns have been set.
    if (&grid == &utilities_datasheet()) decode_column_types(utilities_column_kinds());
    return {};
}

void register_catalogue_import_routines()
{
    // The three importers share one shape, options, sheet and context in and an io_error out, and
    // each is registered under its own id.
    register_routine(routine::import_neic, import_neic_catalogue);
    register_routine(routine::import_segp1, import_segp1_shotpoints);
    register_routine(routine::run_dnest_import, import_drillnest_export);
}
