/*
 * Loads points, point pairs and colour ranges from tab-separated text or the project database, and
 * does polygon geometry on the points. Point text is split by try_read_tab_lines, checked by
 * is_title_line and table_number, gathered in a local list and then written to the object's stream
 * as fixed-size records; database rows pass through walk_table and replace_table_rows. Loaders
 * append and leave the position at the end, so rewind must come before next_point or next_pair.
 * Point loaders throw on a bad file, while the colour table, held in one variable for the whole
 * program, reports an io_error.
 */
#include "plotfile/xy_readers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/number_text.h"
#include "core/table_numbers.h"
#include "core/status.h"
#include "platform/database.h"
#include "plotfile/compound_writer.h"
#include "core/global_obj.h"
#include "plotfile/plot_services.h"

namespace fs = std::filesystem;

namespace {

// In coordinate units. contains_point and first_crossing pass over shorter edges, so a repeated
// vertex, or a last vertex equal to the first, is not tested as an edge without direction.
constexpr double short_edge = 1e-7;

// current_colour_fill_table hands out a reference to this one table, so the next load changes what
// its holders see.
colour_fill_table g_colour_table;

// Each call of jitter starts a new generator from this value, so the same points and seed give the
// same shifts.
uint64_t jitter_seed = default_polygon_jitter_seed;

// xorshift64*: small, fast and the same on every platform.
class jitter_random {
public:
    // A zero state would stay zero through every shift and xor, and all draws would be 0, so a
    // zero seed is replaced.
    explicit jitter_random(uint64_t seed) : state_(seed == 0 ? 0x9E3779B97F4A7C15ull : seed) {}
    // A random integer from 0 to 99.
    int below_100() { return static_cast<int>((next() >> 32) % 100); }

private:
    uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    uint64_t state_;
};

// The fields of every line of a tab-separated text file.
using tab_lines = std::vector<std::vector<std::string>>;

// Gives one entry per line with at least one field in each; an empty file gives an empty list and
// no error.
io_result<tab_lines> try_read_tab_lines(const std::string& file)
{
    std::error_code ec;
    // On some platforms a folder opens as a stream and fails only when read, so it is refused here
    // with its own message.
    if (fs::is_directory(file, ec))
        return io_error{io_error_code::cannot_open, "Cannot read the file \"" + file + "\": it is a folder"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return io_error{io_error_code::cannot_open, "Cannot open the file \"" + file + "\""};
    std::vector<std::vector<std::string>> lines;
    // peek finds an empty file before the loop, which would otherwise record one line with one
    // empty field.
    bool end_of_file = in.peek() == std::ifstream::traits_type::eof();
    while (!end_of_file) {
        std::vector<std::string> fields;
        bool end_of_line = false;
        while (!end_of_line) {
            std::string field;
            read_tab_field(in, field, end_of_line, end_of_file);
            fields.push_back(std::move(field));
        }
        lines.push_back(std::move(fields));
    }
    if (in.bad()) return io_error{io_error_code::cannot_read, "Cannot read the file \"" + file + "\""};
    return lines;
}

// The readers of point lists end the command with the failure.
tab_lines read_tab_lines(const std::string& file)
{
    io_result<tab_lines> read = try_read_tab_lines(file);
    if (!read) throw std::runtime_error(read.error.text);
    return std::move(read.value);
}

// Field i of a line of a point table; false when it is missing or empty.
// A field that is no number raises the error naming the file, the line
// and the field.
bool table_number(const std::vector<std::string>& fields, size_t i, const std::string& file, size_t line,
                  double& value)
{
    if (i >= fields.size()) return false;
    const table_number_field read = read_table_number_field(fields[i], value);
    if (read == table_number_field::number) return true;
    if (read == table_number_field::empty) return false;
    std::string text = fields[i];
    trim_text(text);
    const std::string where = "Line " + int_to_text(static_cast<int64_t>(line)) + " of \"" + file + "\": field " +
                              int_to_text(static_cast<int64_t>(i + 1)) + " \"" + text + "\"";
    if (read == table_number_field::ambiguous)
        throw std::runtime_error(where + " can be read as two numbers; write it with \".\" as the decimal point "
                                         "and without grouping");
    throw std::runtime_error(where + " is not a number");
}

// A first line whose fields (of the first count) hold words and no number
// is the table's title line ("X\tY"), which the readers pass over.
bool is_title_line(const tab_lines& lines, size_t line, size_t count)
{
    // Only the first line can be a title. "X" and "Y" are passed over, but "X" and "5" are not:
    // the number makes it a data line, and table_number then raises the error for "X". Blank
    // fields count neither way, so an empty line is no title.
    if (line != 0 || lines.empty()) return false;
    bool words = false;
    for (size_t i = 0; i < count && i < lines[0].size(); ++i) {
        double v = 0;
        const table_number_field read = read_table_number_field(lines[0][i], v);
        if (read == table_number_field::number || read == table_number_field::ambiguous) return false;
        words = words || read == table_number_field::not_a_number;
    }
    return words;
}

bool field_present(const std::vector<std::string>& fields, size_t i) { return i < fields.size() && !fields[i].empty(); }

// Keeps NaN and the null marker out of the streams.
bool valid(double v) { return !std::isnan(v) && !is_null_value(v); }

db_connection* project_database() { return project_connection(); }

// Runs the rows of a table in table order; false when there is no table
// or it cannot be read.
bool walk_table(const std::string& table, const std::string& columns, int column_count,
                const std::function<void(const std::vector<double>&)>& row)
{
    db_connection* db = project_database();
    if (db == nullptr || !db->has_table(table)) return false;
    db_statement q = db->prepare("SELECT " + columns + " FROM " + table + " ORDER BY rowid");
    if (!q.valid()) {
        status_message("The table " + table + " cannot be read: " + db->last_error());
        return false;
    }
    // One buffer serves every row, so the callback must copy what it wants to keep.
    std::vector<double> values(static_cast<size_t>(column_count));
    while (q.next_row()) {
        bool complete = true;
        for (int c = 0; c < column_count; ++c) {
            // A row with a NULL in any column is left out whole and the walk goes on. True
            // therefore means that the query could be run, not that any row was delivered.
            if (q.is_null(c)) complete = false;
            values[static_cast<size_t>(c)] = q.real(c);
        }
        if (complete) row(values);
    }
    return true;
}

// Replaces the rows of a table in one transaction; false, with the table
// unchanged, when it is missing or refuses a row.
bool replace_table_rows(const std::string& table, const std::string& columns, int column_count,
                        const std::vector<std::vector<double>>& rows)
{
    db_connection* db = project_database();
    if (db == nullptr || !db->has_table(table)) {
        status_message("The project has no " + table + " table; nothing was saved.");
        return false;
    }
    // The delete and the inserts stand in one transaction, so a refused row also brings back the
    // deleted ones. An empty list of rows is accepted and clears the table.
    if (!db->execute("BEGIN")) return false;
    bool ok = db->execute("DELETE FROM " + table);
    std::string marks;
    // Builds one placeholder per column: a count of 4 gives "?, ?, ?, ?". Each row must hold at
    // least column_count values, as the bind loop does not check.
    for (int c = 0; c < column_count; ++c) marks += c == 0 ? "?" : ", ?";
    db_statement insert = db->prepare("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")");
    ok = ok && insert.valid();
    for (const auto& r : rows) {
        if (!ok) break;
        insert.reset();
        for (int c = 0; c < column_count; ++c) insert.bind(c + 1, r[static_cast<size_t>(c)]);
        ok = insert.run();
    }
    if (ok) ok = db->execute("COMMIT");
    if (!ok) {
        // The message is built before ROLLBACK, because running another statement can replace the
        // text of last_error.
        status_message("The table " + table + " was not saved: " + db->last_error());
        db->execute("ROLLBACK");
    }
    return ok;
}

} // namespace

// xy_object

void xy_object::add_point(double x, double y)
{
    // Writes at the present position and raises count in any case, so the loaders seek to the end
    // first; elsewhere in the stream the write would go over stored points.
    current = {x, y};
    write(&current, sizeof current);
    ++count;
}

void xy_object::read_next()
{
    xy_point p;
    // A short read leaves current at the last whole point.
    if (read(&p, sizeof p) == static_cast<int64_t>(sizeof p)) current = p;
}

void xy_object::load_from_file(const std::string& file)
{
    status_message("Loading xy data " + file + " ...");
    const auto lines = read_tab_lines(file);
    seek(size());
    // Every line is read before the first point is added: a refused file
    // adds none.
    std::vector<xy_point> points;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (is_title_line(lines, n, 2)) continue;
        double x = 0, y = 0;
        // Both fields are read before either is judged, so a line with an empty x and a wrong y
        // still raises the error instead of being skipped.
        const bool has_x = table_number(lines[n], 0, file, n + 1, x);
        const bool has_y = table_number(lines[n], 1, file, n + 1, y);
        if (!has_x || !has_y) continue;
        if (valid(x) && valid(y)) points.push_back({x, y});
    }
    for (const xy_point& p : points) add_point(p.x, p.y);
    status_message("Done loading xy data from " + file + ".");
}

bool xy_object::load_from_section_table()
{
    seek(size());
    return walk_table("Section", "X, Y", 2, [this](const std::vector<double>& v) { add_point(v[0], v[1]); });
}

bool xy_object::save_to_section_table()
{
    std::vector<std::vector<double>> rows;
    const int64_t n = size() / record_bytes;
    // Records are copied straight from the stream's memory, so saving does not move the read
    // position. Bytes after the last whole record are left out by the division.
    for (int64_t i = 0; i < n; ++i) {
        xy_point p;
        std::memcpy(&p, data() + i * record_bytes, sizeof p);
        rows.push_back({p.x, p.y});
    }
    return replace_table_rows("Section", "X, Y", 2, rows);
}

void xy_object::rewind() { seek(0); }

bool xy_object::next_point(xy_point& point)
{
    // Fewer bytes than one record count as the end; without this test read_next would leave
    // current unchanged and the last point would be returned again.
    if (size() - position() < record_bytes) return false;
    read_next();
    point = current;
    return true;
}

// xy_pair_object

void xy_pair_object::add_pair(double x1, double y1, double x2, double y2)
{
    current = {x1, y1, x2, y2};
    write(&current, sizeof current);
    ++count;
}

void xy_pair_object::read_next()
{
    xy_pair p;
    if (read(&p, sizeof p) == static_cast<int64_t>(sizeof p)) current = p;
}

void xy_pair_object::load_from_file(const std::string& file)
{
    status_message("Loading xy pair data " + file + " ...");
    const auto lines = read_tab_lines(file);
    seek(size());
    std::vector<xy_pair> pairs;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (is_title_line(lines, n, 4)) continue;
        double v[4];
        bool complete = true;
        // The loop goes on after a missing field, so a wrong number later in the line is still
        // reported. Elements of v that were not read stay unset, which is why complete is tested
        // before valid looks at them.
        for (size_t k = 0; k < 4; ++k)
            if (!table_number(lines[n], k, file, n + 1, v[k])) complete = false;
        if (complete && valid(v[0]) && valid(v[1]) && valid(v[2]) && valid(v[3]))
            pairs.push_back({v[0], v[1], v[2], v[3]});
    }
    for (const xy_pair& p : pairs) add_pair(p.x1, p.y1, p.x2, p.y2);
    status_message("Done loading xy pair data from " + file + ".");
}

bool xy_pair_object::load_from_fence_table()
{
    seek(size());
    // The columns are asked for in the order of add_pair's arguments; save_to_fence_table writes
    // them in the same order.
    return walk_table("Fence", "X1, Y1, X2, Y2", 4,
                      [this](const std::vector<double>& v) { add_pair(v[0], v[1], v[2], v[3]); });
}

bool xy_pair_object::save_to_fence_table()
{
    std::vector<std::vector<double>> rows;
    const int64_t n = size() / record_bytes;
    for (int64_t i = 0; i < n; ++i) {
        xy_pair p;
        std::memcpy(&p, data() + i * record_bytes, sizeof p);
        rows.push_back({p.x1, p.y1, p.x2, p.y2});
    }
    return replace_table_rows("Fence", "X1, Y1, X2, Y2", 4, rows);
}

void xy_pair_object::rewind() { seek(0); }

bool xy_pair_object::next_pair(xy_pair& pair)
{
    if (size() - position() < record_bytes) return false;
    read_next();
    pair = current;
    return true;
}

// polystream_object

void set_polygon_jitter_seed(uint64_t seed) { jitter_seed = seed; }

// Returns a copy in stream order, so callers can change it freely; jitter has to write its copy
// back. The block copy needs record_bytes to equal sizeof(xy_point).
std::vector<xy_point> polystream_object::vertices() const
{
    const int64_t n = size() / record_bytes;
    std::vector<xy_point> out(static_cast<size_t>(n));
    if (n > 0) std::memcpy(out.data(), data(), static_cast<size_t>(n) * sizeof(xy_point));
    return out;
}

void polystream_object::update_ranges()
{
    const std::vector<xy_point> v = vertices();
    if (v.empty()) {
        // Without points the ranges are set to 0, so those of earlier points do not linger.
        x_min = x_max = y_min = y_max = 0;
        return;
    }
    x_min = x_max = v.front().x;
    y_min = y_max = v.front().y;
    for (const xy_point& p : v) {
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
}

// Moves each vertex up and right by less than a billionth of the polygon's size, so that vertices
// seldom share an exact coordinate with a tested point or line. With a width of 100 and a draw of
// 99, x grows by 100 * 1e-11 * 99 = 9.9e-8.
void polystream_object::jitter()
{
    update_ranges();
    std::vector<xy_point> v = vertices();
    const double width = x_max - x_min, height = y_max - y_min;
    jitter_random random(jitter_seed);
    for (xy_point& p : v) {
        p.x += width * 1e-11 * random.below_100();
        p.y += height * 1e-11 * random.below_100();
    }
    // The points are rewritten in place from the start, with the same length, and the caller's
    // position is then restored.
    const int64_t position_before = position();
    seek(0);
    if (!v.empty()) write(v.data(), static_cast<int64_t>(v.size() * sizeof(xy_point)));
    seek(position_before);
}

void polystream_object::load_from_file(const std::string& file)
{
    xy_object::load_from_file(file);
    // Works on the whole stream, so points that were there before this load are shifted again. The
    // ranges are taken anew afterwards, because those computed inside jitter describe the points
    // before the shift.
    jitter();
    update_ranges();
    status_message("Done loading polygon from " + file + ".");
}

bool polystream_object::load_from_section_table()
{
    const bool found = xy_object::load_from_section_table();
    jitter();
    update_ranges();
    return found;
}

// Adds a signed term for each edge, the last one running back to the first vertex. For the unit
// square (0,0), (1,0), (1,1), (0,1) the terms are 0, -2, 0 and 0, and half of 2 is 1. fabs makes
// the direction of the outline irrelevant, and fewer than three vertices give 0.
double polystream_object::area() const
{
    const std::vector<xy_point> v = vertices();
    const size_t n = v.size();
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const xy_point& a = v[i];
        const xy_point& b = v[(i + 1) % n];
        sum += (a.x + b.x) * (a.y - b.y);
    }
    return std::fabs(sum) / 2;
}

// Counts the edges crossed by a horizontal line from the point to a place right of the polygon; an
// odd count means inside.
bool polystream_object::contains_point(double x, double y) const
{
    const std::vector<xy_point> v = vertices();
    if (v.empty()) return false;
    double lo = v.front().x, hi = v.front().x;
    for (const xy_point& p : v) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    // Ends the line one full width past the right edge: for x from 2 to 6 it ends at 10. A point
    // further right than that gets a line that lies wholly outside and crosses nothing.
    const double ray_x = hi + (hi - lo);
    int crossings = 0;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const xy_point& a = v[i];
        const xy_point& b = v[(i + 1) % n];
        if (distance_2d(a.x, a.y, b.x, b.y) < short_edge) continue;
        double cx, cy;
        if (segment_intersection(cx, cy, x, y, ray_x, y, a.x, a.y, b.x, b.y)) ++crossings;
    }
    return crossings % 2 == 1;
}

// Returns the first hit in vertex order, which need not be the one nearest to a when the segment
// crosses several edges.
bool polystream_object::first_crossing(const xy_point& a, const xy_point& b, double& x, double& y) const
{
    const std::vector<xy_point> v = vertices();
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const xy_point& p = v[i];
        const xy_point& q = v[(i + 1) % n];
        if (distance_2d(p.x, p.y, q.x, q.y) < short_edge) continue;
        if (segment_intersection(x, y, a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y)) return true;
    }
    return false;
}

// Decides by the two ends: both outside gives false, both inside keeps the segment as it is, and
// otherwise the outer end moves to the crossing. In a square from 0 to 10, (5,5) to (15,5) becomes
// (5,5) to (10,5). When no crossing is found it returns false with both ends unchanged.
bool polystream_object::clip_segment(xy_point& a, xy_point& b) const
{
    const bool a_inside = contains_point(a.x, a.y);
    const bool b_inside = contains_point(b.x, b.y);
    if (!a_inside && !b_inside) return false;
    if (a_inside && b_inside) return true;
    double x, y;
    if (!first_crossing(a, b, x, y)) return false;
    (a_inside ? b : a) = {x, y};
    return true;
}

// Colour-fill table

colour_fill_table& current_colour_fill_table() { return g_colour_table; }

// Returns true at once for an existing file. Otherwise file_name changes only when the user agrees
// to search and picks a file; every false return leaves it alone.
bool find_colour_table(std::string& file_name, size_t maximum_length, const colour_table_question& ask_to_search)
{
    std::error_code ec;
    if (!file_name.empty() && fs::is_regular_file(file_name, ec)) return true;
    const std::string question =
        "Unable to find the color table [" + file_name + "].\r\nDo you want to search for the file?";
    const colour_table_dialog& dialog = plot_hooks().colour_table_search;
    if (!ask_to_search || !ask_to_search(question) || !dialog) return false;
    colour_table_search search;
    search.initial_folder = fs::path(file_name).parent_path().string();
    search.filter = "Color Table (*.tab)|*.tab|All Files (*.*)|*.*";
    search.file_name = file_name;
    std::string chosen;
    if (!dialog(search, chosen) || chosen.empty()) return false;
    if (chosen.size() > maximum_length) {
        // maximum_length counts bytes, so the cut steps back over UTF-8 continuation bytes to
        // avoid splitting a character. With a limit of 5, "abcd" followed by a two-byte letter is
        // cut to "abcd".
        size_t n = maximum_length;
        while (n > 0 && (static_cast<unsigned char>(chosen[n]) & 0xC0) == 0x80) --n;
        chosen.resize(n);
    }
    file_name = chosen;
    return true;
}

io_error load_colour_fill_table(const std::string& file)
{
    status_message("Loading colorfill table from " + file + " ...");
    // Emptied before reading, so a file that cannot be opened leaves no entries of the former
    // table in use.
    g_colour_table.count = 0;
    io_result<tab_lines> read = try_read_tab_lines(file);
    if (!read) return read.error;
    const tab_lines& lines = read.value;
    int beyond = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const auto& fields = lines[n];
        if (!field_present(fields, 0) || is_title_line(lines, n, 2)) continue;
        if (g_colour_table.count == colour_fill_table_capacity) {
            ++beyond;
            continue;
        }
        // Entries are stored from index 1, so count is also the index of the last one and the
        // array needs capacity + 1 places. Blank lines and the title take no entry.
        colour_fill_entry& e = g_colour_table.entries[++g_colour_table.count];
        try {
            // Preset because table_number does not touch the value when the line has no such
            // field; a line with only a low limit keeps an undefined high one.
            e.low = undefined_value;
            e.high = undefined_value;
            table_number(fields, 0, file, n + 1, e.low);
            table_number(fields, 1, file, n + 1, e.high);
        } catch (const std::runtime_error& bad) {
            // A wrong limit discards the entries already stored, so a refused file leaves the
            // table empty rather than half filled.
            g_colour_table.count = 0;
            return {io_error_code::bad_format, bad.what()};
        }
        // A colour that is no whole number is black.
        double colour = 0;
        // The size is tested before the cast, since converting a double outside the integer's
        // range is undefined. 255 is kept, while 255.5 and 3000000000 become 0; unlike a wrong
        // limit, a wrong colour does not refuse the file.
        if (fields.size() > 2 && read_table_number_field(fields[2], colour) == table_number_field::number &&
            colour == std::trunc(colour) && std::fabs(colour) <= 2147483647.0)
            e.colour = static_cast<int32_t>(colour);
        else e.colour = 0;
    }
    // This error still leaves a usable table: the entries up to the capacity stay loaded, and only
    // the surplus is reported.
    if (beyond > 0)
        return {io_error_code::too_large, "The color table " + file + " holds more than " +
                                              int_to_text(colour_fill_table_capacity) + " entries; the last " +
                                              int_to_text(beyond) + " were not loaded."};
    return {};
}
