/*
 * Fills a land-grid table with a row per section, either from an import file or by calculation,
 * and reads such a table back from tab-separated text. On import, a parser chosen by format pulls
 * lines from the reader, gathers a section's points in a land_section and hands it to
 * write_land_section, which reduces the outline to four corners and moves the row on. The parsers
 * share one import_run, whose abort flag, raised by the error question, ends their loops. The
 * ideal grid instead gets a township's size in degrees by way of UTM and writes its rows itself.
 * Both routes put range, township, section and corners in columns 1 to 11, the ones
 * read_land_table takes.
 */
#include "hydrosurvey/land_grid.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "core/error_object.h"
#include "core/map_projections.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/text_file_reader.h"
#include "core/datasheet_grid.h"
#include "core/utilities_datasheet.h"
#include "hydrosurvey/land_grid_options.h"

namespace {

// The cell row, growing a full grid.
void ensure_row(datasheet_grid& grid, int row)
{
    while (row >= grid.RowCount()) grow_datasheet_rows(grid);
}

// Formats 0, 1 and 4: a token up to "," or the letter P (taken off).
std::string read_land_token(std::string& text)
{
    size_t end = 0;
    while (end < text.size() && text[end] != ',' && text[end] != 'P') ++end;
    std::string token = text.substr(0, end);
    // The delimiter goes with the token, so "12N,3W,5" gives "12N" and leaves "3W,5". Without a
    // delimiter the whole text is taken and later calls return empty tokens.
    text.erase(0, std::min(end + 1, text.size()));
    return token;
}

// Numbers of the import files are in the file form whatever the locale.
bool parse_number(std::string token, double& value)
{
    if (read_file_coordinate(token, value)) return true;
    value = 0;
    return false;
}

// The largest township or range number the five-column fields hold.
constexpr double largest_land_number = 99999;

// A township or range token: its last character (the letter) dropped; a
// number beyond what a township or range can be is no such token.
bool parse_signed_token(const std::string& token, char positive_letter, double& value)
{
    if (token.empty() || !parse_number(token.substr(0, token.size() - 1), value)) return false;
    if (!(std::fabs(value) <= largest_land_number)) return false;
    value = std::fabs(value);
    // The number's own sign was dropped above, so the letter alone decides: "12W" read with 'E' as
    // the positive letter becomes -12.
    if (token.find(positive_letter) == std::string::npos) value = -value;
    return true;
}

// The state the parsers share. It holds references to locals of import_land_file and must not
// outlive that call. row is the next row to fill, so the number written is row - 1.
struct import_run {
    askii_object& reader;
    const land_import_options& options;
    datasheet_grid& grid;
    LandObjectType& state;
    int row = 1;

    // A bad field: the reader's error box; Yes aborts the import.
    bool bad(const std::string& text)
    {
        // The result is false in either case, so a field reader can report and fail in one return
        // statement; whether to stop is told by state.abort alone.
        if (reader.report_error(text)) state.abort = true;
        return false;
    }
    void write_if_passing(land_section& s)
    {
        if (land_section_passes_filter(s.range, s.township, options.limits, options.filter))
            write_land_section(grid, row, s);
        // Cleared for a filtered section too, since write_land_section empties the list only when
        // it is called; otherwise the points would remain in the section.
        s.points.clear();
    }
};

// Reads files in which a header line is followed by one point per line. Nothing marks a section's
// end, so a section is written only when the next header arrives or reading stops.
void import_land_point_lists(import_run& run, bool negate_longitudes)
{
    land_section s;
    bool header = false, field_error = false;
    auto flush = [&]() {
        // A section needs a header whose three fields all read and at least four points; anything
        // less is dropped without a message.
        if (header && !field_error && s.points.size() >= 4) run.write_if_passing(s);
        s.points.clear();
    };
    while (!run.reader.end_of_file() && !run.state.abort) {
        run.reader.read_line();
        if (run.reader.end_of_file()) break;
        std::string line(run.reader.current_line());
        remove_chars(line, " \t");
        if (line.empty()) continue;
        if (line[0] == '*' || line[0] == '>') {
            flush();
            // The marker and the characters after it are cut off by count: four in all for '*',
            // three for '>'. Blanks and tabs are already gone, so only the remaining characters
            // count.
            line.erase(0, std::min<size_t>(line[0] == '*' ? 4 : 3, line.size()));
            header = true;
            field_error = false;
            s = {};
            // Each read_land_token call consumes its field, so township, range and section must be
            // read in this order. After a bad one, field_error keeps flush from writing the points
            // that follow.
            if (!parse_signed_token(read_land_token(line), 'N', s.township)) {
                field_error = true;
                run.bad("BAD TOWNSHIP FIELD");
            } else if (!parse_signed_token(read_land_token(line), 'E', s.range)) {
                field_error = true;
                run.bad("BAD RANGE FIELD");
            } else {
                int32_t section = 0;
                if (!read_file_integer(read_land_token(line), section)) {
                    field_error = true;
                    run.bad("BAD SECTION FIELD");
                }
                s.section = section;
            }
            continue;
        }
        line += ',';
        double lon = 0, lat = 0;
        if (!parse_number(read_land_token(line), lon)) {
            run.bad("BAD LONGITUDE FIELD");
            // A bad coordinate costs only this point; the section keeps the others.
            continue;
        }
        if (!parse_number(read_land_token(line), lat)) {
            run.bad("BAD LATITUDE FIELD");
            continue;
        }
        if (negate_longitudes) lon = -lon;
        // A point with either coordinate exactly 0 is left out without a message.
        if (lon != 0 && lat != 0) s.points.push_back({lon, lat});
    }
    // Writes the last section, which no header follows. It runs after an abort as well, so a
    // section with a good header and four points gathered by then still gets its row.
    flush();
}

// Characters first..last (1-based, inclusive) of the raw line.
std::string columns_of(const std::string& line, size_t first, size_t last)
{
    // A line may be shorter than the record: a field wholly past its end is empty, one partly past
    // it is cut. Blanks are removed inside the field too, so "1 2" becomes "12".
    if (first > line.size()) return {};
    std::string text = line.substr(first - 1, last - first + 1);
    remove_chars(text, " ");
    return text;
}

// A blank field counts as bad, not as 0; the same holds for real_field.
bool integer_field(const std::string& text, int32_t& value) { return !text.empty() && read_file_integer(text, value); }

bool real_field(const std::string& text, double& value) { return !text.empty() && read_file_real(text, value); }

// One fixed record of format 2; false after a bad field (reported).
struct format2_record {
    // Type 3 is a section in one record; type 4 runs over several, with number compared to count
    // to find the last.
    int type = 0, number = 0, count = 0;
    land_section head;
    xy_point points[4];
};

// Reads the fields from left to right and stops at the first bad one, so after false r may be
// partly filled and must not be used as a whole record.
bool read_land_record_fixed130(import_run& run, format2_record& r)
{
    const std::string& line = run.reader.line_copy();
    int32_t v = 0;
    double d = 0;
    if (!integer_field(columns_of(line, 3, 3), v)) return run.bad("Bad record-type field.");
    r.type = v;
    // A township or range is a number of at most five digits; a field
    // such as "2e33" reads as a number no land-grid number can hold.
    if (!real_field(columns_of(line, 9, 13), d) || !(std::fabs(d) <= largest_land_number))
        return run.bad("Bad township field.");
    // Column 14 holds the letter. Only 'S' makes the township negative; another character or a
    // line that ends before it counts as north. Column 20 works the same way with 'W' for the
    // range.
    r.head.township = (line.size() >= 14 && line[13] == 'S') ? -std::fabs(d) : std::fabs(d);
    if (!real_field(columns_of(line, 15, 19), d) || !(std::fabs(d) <= largest_land_number))
        return run.bad("Bad range field.");
    r.head.range = (line.size() >= 20 && line[19] == 'W') ? -std::fabs(d) : std::fabs(d);
    if (!integer_field(columns_of(line, 21, 22), v)) return run.bad("Bad section field.");
    r.head.section = v;
    if (!integer_field(columns_of(line, 23, 24), v)) return run.bad("Bad record-number field.");
    r.number = v;
    if (!integer_field(columns_of(line, 25, 26), v)) return run.bad("Bad record-count field.");
    r.count = v;
    for (int k = 0; k < 4; ++k) {
        // Each point takes 24 columns, 12 for the longitude and 12 for the latitude. The fourth
        // point (k = 3) starts at 35 + 72 = 107 and its latitude ends at column 130.
        const size_t at = 35 + 24 * static_cast<size_t>(k);
        const std::string n = std::to_string(k + 1);
        if (!real_field(columns_of(line, at, at + 11), r.points[k].x))
            return run.bad("Bad Pt#" + n + " longitude field.");
        if (!real_field(columns_of(line, at + 12, at + 23), r.points[k].y))
            return run.bad("Bad Pt#" + n + " latitude field.");
    }
    return true;
}

void import_land_format2(import_run& run)
{
    while (!run.state.abort) {
        run.reader.read_line();
        if (run.reader.end_of_file()) break;
        if (run.reader.current_line().empty()) continue;
        format2_record r;
        if (!read_land_record_fixed130(run, r)) continue;
        // Continuation records of a section filtered out here are not skipped as a group; each
        // comes back through this test with its own type, range and township.
        if ((r.type != 3 && r.type != 4) ||
            !land_section_passes_filter(r.head.range, r.head.township, run.options.limits, run.options.filter))
            continue;
        // Range, township and section stay those of the first record; from the continuation
        // records only the points are taken.
        land_section s = r.head;
        s.points.assign(r.points, r.points + 4);
        if (r.type == 4) {
            // Further records of the section until one's number equals its count.
            while (r.number != r.count && !run.state.abort) {
                run.reader.read_line();
                if (run.reader.end_of_file()) break;
                if (run.reader.current_line().empty() || !read_land_record_fixed130(run, r)) continue;
                s.points.insert(s.points.end(), r.points, r.points + 4);
            }
        }
        write_land_section(run.grid, run.row, s);
    }
}

// Here a section has an explicit end mark and is written only on it. Points gathered without one
// are dropped when a new header comes or the file ends.
void import_land_format3(import_run& run)
{
    land_section s;
    bool header = false;
    while (!run.state.abort) {
        run.reader.read_line();
        if (run.reader.end_of_file()) break;
        const std::string& line = run.reader.line_copy();
        if (line.empty()) continue;
        // Numbers above 200 stand for half steps: 212 becomes 12.5, while 12 stays 12.
        auto half = [](int32_t v) { return v > 200 ? v - 200 + 0.5 : static_cast<double>(v); };
        if (line[0] == '0' && line.compare(1, 2, "02") == 0) {
            int32_t township = 0, range = 0, section = 0;
            if (!integer_field(columns_of(line, 11, 13), township)) {
                run.bad("Bad township field.");
                // Clearing the header makes the point lines below it pass unread until a good
                // header comes, so they cannot join the previous section.
                header = false;
                continue;
            }
            if (!integer_field(columns_of(line, 15, 16), range)) {
                run.bad("Bad range field.");
                header = false;
                continue;
            }
            if (!integer_field(columns_of(line, 19, 22), section)) {
                run.bad("Bad section field.");
                header = false;
                continue;
            }
            s = {};
            s.township = line.size() >= 14 && line[13] == 'S' ? -half(township) : half(township);
            s.range = line.size() >= 18 && line[17] == 'W' ? -half(range) : half(range);
            s.section = section;
            header = true;
            continue;
        }
        if (line[0] != '3' || !header) continue;
        // The starting columns of latitude and longitude for the two points a line can hold:
        // latitude in 2-8 and 37-43, longitude in 9-16 and 44-51.
        const size_t fields[2][2] = {{2, 9}, {37, 44}};
        for (const auto& f : fields) {
            int32_t lat = 0, lon = 0;
            // A pair with a blank or unreadable half is skipped without a report, so a line may
            // carry a single point. The integers are hundred-thousandths of a degree: 3512345 is
            // 35.12345. Longitudes are always made negative, that is, west.
            if (integer_field(columns_of(line, f[0], f[0] + 6), lat) &&
                integer_field(columns_of(line, f[1], f[1] + 7), lon))
                s.points.push_back({-std::fabs(lon / 100000.0), lat / 100000.0});
        }
        // Tested after the line's own points are added, because the closing line can carry points
        // too.
        if (line.size() >= 80 && line[79] == '9') {
            run.write_if_passing(s);
            header = false;
        }
    }
}

} // namespace

// The sign survives only in the letter: -12.5 with 'E' and 'W' gives "12.5W". Zero takes the
// positive letter, and a fraction is rounded to one decimal.
std::string land_number_text(double value, char positive_letter, char negative_letter)
{
    const double a = std::fabs(value);
    // Whole numbers as integers while a long long holds them exactly;
    // anything larger (or not finite) as the fixed text, never a cast out
    // of range.
    std::string text = a == std::floor(a) && a < 9.0e15 ? std::to_string(static_cast<long long>(a))
                                                        : format_file_fixed(a == std::floor(a) ? 0 : 1, a);
    return text + (value >= 0 ? positive_letter : negative_letter);
}

bool land_section_passes_filter(double range, double township, const land_limits& limits, bool filter)
{
    // The limits are signed like the values, so a range limit of -5 to 3 takes 5W through 3E.
    if (!filter) return true;
    return range >= limits.min_range && range <= limits.max_range && township >= limits.min_township &&
           township <= limits.max_township;
}

// The table editor's grid shows its numbers in the locale's form and
// saves them in the file form; range and township texts are keys compared
// as they stand, so they keep the file form.
void write_land_section(datasheet_grid& grid, int& row, land_section& section)
{
    if (section.points.empty()) return;
    double x0 = section.points[0].x, x1 = x0, y0 = section.points[0].y, y1 = y0;
    for (const xy_point& p : section.points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The corners of the bounding box in the order SW, NW, NE, SE. For each, the outline point
    // nearest to it becomes the section's corner, so the corners are real points of the outline
    // even when it is skewed.
    const xy_point box[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    xy_point corner[4];
    for (int k = 0; k < 4; ++k) {
        double best = std::numeric_limits<double>::infinity();
        for (const xy_point& p : section.points) {
            const double d = std::hypot(p.x - box[k].x, p.y - box[k].y);
            // On a tie the earlier point wins. One point may serve as two corners.
            if (d < best) best = d, corner[k] = p;
        }
    }
    ensure_row(grid, row);
    grid.SetCell(1, row, land_number_text(section.range, 'E', 'W'));
    grid.SetCell(2, row, land_number_text(section.township, 'N', 'S'));
    grid.SetCell(3, row, std::to_string(section.section));
    for (int k = 0; k < 4; ++k) {
        grid.SetCell(4 + 2 * k, row, format_fixed(6, corner[k].x));
        grid.SetCell(5 + 2 * k, row, format_fixed(6, corner[k].y));
    }
    // The area is that of the four chosen corners, not of the full outline, which is kept in
    // column 14.
    grid.SetCell(12, row, format_fixed(2, quad_area_from_latlon(corner[0], corner[1], corner[2], corner[3])));
    grid.SetCell(13, row, std::to_string(section.points.size()));
    std::string stream;
    for (const xy_point& p : section.points)
        stream += format_fixed(6, p.x) + " " + format_fixed(6, p.y) + " ";
    grid.SetCell(14, row, stream);
    // row is the caller's variable, so the next section lands below this one.
    ++row;
    section.points.clear();
}

io_result<int> import_land_file(const std::string& file, const land_import_options& options, datasheet_grid& grid,
                                run_context& context)
{
    LandObjectType state;
    // The answer is stored as well as returned, so the parsers' loops see an abort chosen in a
    // question the reader itself raises. state is declared first because the callback refers to
    // it.
    askii_object reader([&state](const std::string& message) { return state.abort = ask_to_abort(message); });
    if (io_error e = reader.open_file(file)) return e;
    import_run run{reader, options, grid, state};
    context.status("Importing " + file + " ...");
    switch (options.format) {
    case 0:
    case 4: import_land_point_lists(run, true); break;
    case 1: import_land_point_lists(run, false); break;
    case 2: import_land_format2(run); break;
    case 3: import_land_format3(run); break;
    default: break;
    }
    reader.close_file();
    // An abort is not an error: the rows written before it stay in the grid and are counted. An
    // unknown format gives 0.
    return run.row - 1;
}

io_error import_land_grid(datasheet_grid& grid, run_context& context)
{
    const land_import_request request = read_land_import_options();
    // The row count is dropped, so an import that wrote nothing still counts as success.
    return import_land_file(request.file, request.options, grid, context).error;
}

int build_ideal_sections(const ideal_grid_options& o, datasheet_grid& grid)
{
    // A township of six survey miles from the reference corner, measured in
    // UTM and taken back to degrees.
    double e = 0, n = 0, lon2 = 0, lat2 = 0, lon0 = 0, lat0 = 0;
    std::string band;
    int zone = 0, meridian = 0;
    if (!latlon_to_utm(o.datum, o.automatic_zone, o.zone, o.longitude, o.latitude, true, e, n, band, zone, meridian))
        return 0;
    const bool north = o.latitude >= 0;
    // The corner is taken to UTM and back so that both ends of the differences below come from the
    // same conversion in the same zone, rather than setting a converted point against the typed
    // one.
    utm_to_latlon(o.datum, zone, north, e, n, true, lon0, lat0);
    utm_to_latlon(o.datum, zone, north, e + 9656.083312166624, n + 9656.083312166624, true, lon2, lat2);
    // One size in degrees serves the whole grid, however far a township lies from the reference
    // corner.
    const double width = std::fabs(lon2 - lon0), height = std::fabs(lat2 - lat0);
    // Steps between signed numbers that skip 0.
    auto steps = [](int to, int from) {
        // From -1 to 1 the difference is 2, less one for the missing 0, so the two are neighbours.
        // From 2 to -1 it is -3, plus one, so two steps west or south.
        int d = to - from;
        if ((to > 0 && from < 0)) --d;
        if ((to < 0 && from > 0)) ++d;
        return d;
    };
    // Section numbers by column (west to east) and row (south to north).
    static const int numbers[6][6] = {{31, 30, 19, 18, 7, 6},  {32, 29, 20, 17, 8, 5},  {33, 28, 21, 16, 9, 4},
                                      {34, 27, 22, 15, 10, 3}, {35, 26, 23, 14, 11, 2}, {36, 25, 24, 13, 12, 1}};
    int row = 1;
    for (int i = o.limits.min_range; i <= o.limits.max_range; ++i) {
        if (i == 0) continue;
        for (int j = o.limits.min_township; j <= o.limits.max_township; ++j) {
            if (j == 0) continue;
            // The reference township itself is 0 steps away and starts at the given corner;
            // negative steps go west, and south for the latitude.
            const double west = o.longitude + steps(i, o.range) * width;
            const double south = o.latitude + steps(j, o.township) * height;
            for (int c = 0; c < 6; ++c)
                for (int r = 0; r < 6; ++r) {
                    // A cell's east edge uses the same expression as the west edge of the next, so
                    // sections within a township meet without gaps.
                    const double x0 = west + c * width / 6, x1 = west + (c + 1) * width / 6;
                    const double y0 = south + r * height / 6, y1 = south + (r + 1) * height / 6;
                    const xy_point corner[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                    ensure_row(grid, row);
                    grid.SetCell(1, row, land_number_text(i, 'E', 'W'));
                    grid.SetCell(2, row, land_number_text(j, 'N', 'S'));
                    // Column first, then row: c = 0, r = 0 is the south-west section 31, and c =
                    // 5, r = 5 the north-east section 1.
                    grid.SetCell(3, row, std::to_string(numbers[c][r]));
                    for (int k = 0; k < 4; ++k) {
                        grid.SetCell(4 + 2 * k, row, format_fixed(6, corner[k].x));
                        grid.SetCell(5 + 2 * k, row, format_fixed(6, corner[k].y));
                    }
                    // The point count and point stream in columns 13 and 14 are not set for ideal
                    // sections.
                    grid.SetCell(12, row, format_fixed(2, quad_area_from_latlon(corner[0], corner[1], corner[2],
                                                                                      corner[3])));
                    ++row;
                }
        }
    }
    // Each township gives 36 rows: limits of -1 to 1 both ways make four townships and 144 rows.
    return row - 1;
}

io_error interpolate_land_grid(datasheet_grid& grid, run_context&)
{
    const ideal_grid_options o = read_land_interpolate_options();
    if (build_ideal_sections(o, grid) == 0)
        return {io_error_code::bad_value, "No land grid was made: the reference corner or the LAND limits give no "
                                          "township (UTM datum " + std::to_string(o.datum) + ")."};
    return {};
}

io_result<std::vector<land_record>> read_land_table(const std::string& file, std::vector<std::string>* warnings)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return io_error{io_error_code::cannot_open, "Unable to open the land-grid table \"" + file + "\"."};
    std::vector<land_record> records;
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines are counted though they are skipped, so the number in a warning matches the
        // line in the file.
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::vector<std::string> fields;
        size_t start = 0;
        // Splitting stops at the eleventh field; acreage, point count and point stream are not
        // read.
        while (fields.size() < 11) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        bool complete = fields.size() == 11;
        for (const std::string& f : fields) complete = complete && f.find_first_not_of(" ") != std::string::npos;
        if (!complete) {
            // Without a warnings list the line is left out silently.
            if (warnings)
                warnings->push_back("Line " + std::to_string(line_number) + " of \"" + file +
                                    "\" has an empty cell among its first eleven fields; it is left out.");
            continue;
        }
        land_record r;
        r.range = fields[0].substr(0, 4);
        r.township = fields[1].substr(0, 4);
        r.section = fields[2].substr(0, 2);
        // A corner text that is present but is not a number keeps the record and sets that value
        // to undefined_value with no warning, so callers must test for it before using a corner.
        for (int k = 0; k < 8; ++k)
            if (!read_file_real(fields[3 + k], r.corners[k])) r.corners[k] = undefined_value;
        records.push_back(std::move(r));
    }
    return records;
}
