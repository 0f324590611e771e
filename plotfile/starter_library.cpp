/*
 * Builds the pattern and symbol libraries in memory from short stroke tables. The two definition
 * functions list the numbered entries, with small helpers appending outlines, fills and marks as
 * segments in whole units. The public functions then either copy those segments into record arrays
 * indexed by entry number, or return the matching numbers and names. Records and names come from
 * the same definitions, so they cannot disagree, and the definitions are built anew on each call.
 */
#include "plotfile/starter_library.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// Plain ints keep the fill arithmetic clear of the 8-bit range; narrowing happens only in
// segment().
struct point {
    int x;
    int y;
};

using segment_list = std::vector<TSegmentRec>;

// Coordinates must lie within -128..127, because the casts narrow without a check. The shapes here
// stay within -5..10.
TSegmentRec segment(int x1, int y1, int x2, int y2)
{
    return TSegmentRec{static_cast<int8_t>(x1), static_cast<int8_t>(y1), static_cast<int8_t>(x2),
                       static_cast<int8_t>(y2)};
}

// A dot is a segment of zero length.
TSegmentRec dot(int x, int y) { return segment(x, y, x, y); }

// The modulo joins the last point back to the first, so n points give n segments and callers must
// not repeat the starting point.
void add_outline(segment_list& out, const std::vector<point>& polygon)
{
    for (size_t i = 0; i < polygon.size(); ++i) {
        const point& a = polygon[i];
        const point& b = polygon[(i + 1) % polygon.size()];
        out.push_back(segment(a.x, a.y, b.x, b.y));
    }
}

// Horizontal strokes at every whole unit strictly inside the polygon,
// each span ending on the nearest whole unit that does not stick out of
// the outline by more than a quarter unit.
void add_fill(segment_list& out, const std::vector<point>& polygon)
{
    // front() needs at least one point.
    int low = polygon.front().y;
    int high = low;
    for (const point& p : polygon) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // The lowest and highest rows are left out; add_outline draws the edges or corners there.
    for (int y = low + 1; y < high; ++y) {
        std::vector<double> crossings;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const point& a = polygon[i];
            const point& b = polygon[(i + 1) % polygon.size()];
            // Horizontal edges would divide by zero below, and their ends are already covered by
            // the neighbouring edges.
            if (a.y == b.y) continue;
            // Each edge covers its lower end and not its upper one, so a
            // vertex between two edges counts once.
            if (y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            // The cast to double keeps the fraction, which integer division would drop before the
            // rounding of the span ends.
            crossings.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // A closed outline crosses a row an even number of times, so sorted crossings pair up as
        // entry and exit. The star at y = -3 gives -2.67, -1.5, 1.5 and 2.67: two spans with the
        // notch between them left open.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // For the triangle at y = 0 the crossings are -2.78 and 2.78. Widened by a quarter to
            // -3.03 and 3.03, they round inwards to a span from -3 to 3.
            const int x1 = static_cast<int>(std::ceil(crossings[i] - 0.25));
            const int x2 = static_cast<int>(std::floor(crossings[i + 1] + 0.25));
            // A span too narrow to hold a whole unit, such as 0.3 to 0.7, gives x1 = 1 and x2 = 0
            // and is dropped. Equal ends leave a dot.
            if (x1 <= x2) out.push_back(segment(x1, y, x2, y));
        }
    }
}

// An octagon of radius about 2.2 around (x, y), the smallest shape that
// reads as a circle in whole pattern units.
void add_pebble(segment_list& out, int x, int y)
{
    add_outline(out, {{x + 1, y + 2}, {x + 2, y + 1}, {x + 2, y - 1}, {x + 1, y - 2},
                      {x - 1, y - 2}, {x - 2, y - 1}, {x - 2, y + 1}, {x - 1, y + 2}});
}

void add_grain(segment_list& out, int x, int y)
{
    add_outline(out, {{x, y + 1}, {x + 1, y}, {x, y - 1}, {x - 1, y}});
}

void add_plus(segment_list& out, int x, int y)
{
    out.push_back(segment(x - 1, y, x + 1, y));
    out.push_back(segment(x, y - 1, x, y + 1));
}

void add_saltire(segment_list& out, int x, int y)
{
    out.push_back(segment(x - 1, y - 1, x + 1, y + 1));
    out.push_back(segment(x - 1, y + 1, x + 1, y - 1));
}

struct pattern_definition {
    int number;
    const char* name;
    int cell_width;
    int cell_height;
    segment_list segments;
};

// Numbers must be unique and at most pattern_library_max_number, as each one selects the record to
// fill.
std::vector<pattern_definition> pattern_definitions()
{
    std::vector<pattern_definition> list;
    // Plain fill in the background colour; the default pattern.
    list.push_back({1, "Solid", 4, 4, {}});
    // An irregular stipple, so that the dots do not line up in rows.
    list.push_back({2, "Sand", 6, 6, {dot(1, 0), dot(4, 1), dot(2, 2), dot(5, 3), dot(0, 4), dot(3, 5)}});
    list.push_back({3, "Shale", 8, 4, {segment(0, 1, 3, 1), segment(4, 3, 7, 3)}});
    // Two courses two units high, with joints at 0 and 4 below and at 2 and 6 above, half a brick
    // apart. The sides x = 8 and y = 4 need no strokes of their own when cells are laid side by
    // side, since the next cell's strokes at 0 fall there.
    list.push_back({4, "Limestone", 8, 4,
                    {segment(0, 0, 8, 0), segment(0, 2, 8, 2), segment(0, 0, 0, 2), segment(4, 0, 4, 2),
                     segment(2, 2, 2, 4), segment(6, 2, 6, 4)}});
    list.push_back({5, "Clay", 8, 4, {segment(0, 0, 8, 0), segment(2, 2, 6, 2)}});
    {
        pattern_definition gravel{6, "Gravel", 10, 10, {}};
        // Each pebble reaches two units from its centre, so centres 3 and 8 keep both inside the
        // 10 by 10 cell.
        add_pebble(gravel.segments, 3, 3);
        add_pebble(gravel.segments, 8, 8);
        add_grain(gravel.segments, 8, 3);
        add_grain(gravel.segments, 3, 8);
        list.push_back(std::move(gravel));
    }
    {
        pattern_definition crosses{7, "Crosses", 6, 6, {}};
        add_plus(crosses.segments, 2, 2);
        add_plus(crosses.segments, 5, 5);
        list.push_back(std::move(crosses));
    }
    {
        pattern_definition crosses{8, "Diagonal crosses", 6, 6, {}};
        add_saltire(crosses.segments, 2, 2);
        add_saltire(crosses.segments, 5, 5);
        list.push_back(std::move(crosses));
    }
    // The stroke runs the full width of the cell, so adjoining cells would continue it; the cell
    // height of 3 sets the line spacing.
    list.push_back({9, "Horizontal hatch", 4, 3, {segment(0, 0, 4, 0)}});
    list.push_back({10, "Vertical hatch", 3, 4, {segment(0, 0, 0, 4)}});
    list.push_back({11, "Diagonal hatch, rising", 4, 4, {segment(0, 0, 4, 4)}});
    list.push_back({12, "Diagonal hatch, falling", 4, 4, {segment(0, 4, 4, 0)}});
    list.push_back({13, "Square cross hatch", 4, 4, {segment(0, 0, 4, 0), segment(0, 0, 0, 4)}});
    list.push_back({14, "Diagonal cross hatch", 4, 4, {segment(0, 0, 4, 4), segment(0, 4, 4, 0)}});
    return list;
}

struct symbol_definition {
    int number;
    // An owned string, unlike the pattern names, because the "Filled" names are put together at
    // run time.
    std::string name;
    segment_list segments;
};

// Outline shapes in tenths of the symbol's size around its centre.
const std::vector<point> square_shape{{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
const std::vector<point> triangle_shape{{0, 5}, {-5, -4}, {5, -4}};
const std::vector<point> diamond_shape{{0, 5}, {5, 0}, {0, -5}, {-5, 0}};
// Twelve points on the circle of radius 5 that fall on whole units.
const std::vector<point> circle_shape{{5, 0},  {4, 3},   {3, 4},   {0, 5},  {-3, 4}, {-4, 3},
                                      {-5, 0}, {-4, -3}, {-3, -4}, {0, -5}, {3, -4}, {4, -3}};
// Tips and inner corners alternate, which makes this the one concave shape, with up to four
// crossings in a row.
const std::vector<point> star_shape{{0, 5},   {1, 2},  {5, 2},   {2, -1},  {3, -4},
                                    {0, -2},  {-3, -4}, {-2, -1}, {-5, 2}, {-1, 2}};

std::vector<symbol_definition> symbol_definitions()
{
    struct shape {
        int number;
        const char* name;
        const std::vector<point>* outline;
    };
    // Outlines at 1..5, their filled forms ten numbers higher; the
    // default symbol 14 is the filled circle.
    const shape shapes[] = {{1, "Square", &square_shape},
                            {2, "Triangle", &triangle_shape},
                            {3, "Diamond", &diamond_shape},
                            {4, "Circle", &circle_shape},
                            {5, "Star", &star_shape}};
    std::vector<symbol_definition> list;
    for (const shape& s : shapes) {
        symbol_definition outline{s.number, s.name, {}};
        add_outline(outline.segments, *s.outline);
        list.push_back(outline);
    }
    // The crosses enclose no area and so have no filled form. Numbers 8 to 10 stay unused.
    list.push_back({6, "Cross", {segment(-5, 0, 5, 0), segment(0, -5, 0, 5)}});
    list.push_back({7, "Diagonal cross", {segment(-4, -4, 4, 4), segment(-4, 4, 4, -4)}});
    for (const shape& s : shapes) {
        symbol_definition filled{s.number + 10, std::string("Filled ") + s.name, {}};
        add_outline(filled.segments, *s.outline);
        // The outline stays because the fill leaves out the end rows and stops on whole units. A
        // filled square takes 4 outline segments and 7 rows, 11 in all.
        add_fill(filled.segments, *s.outline);
        list.push_back(filled);
    }
    return list;
}

template <typename Record>
void put_segments(Record& record, const segment_list& segments, int number)
{
    // Checked before the copy, which would otherwise run past the record's fixed array. A count
    // equal to the limit still fits.
    if (segments.size() > static_cast<size_t>(library_max_segments))
        throw std::logic_error("starter library entry " + std::to_string(number) + " has too many segments");
    record.segment_count = static_cast<uint16_t>(segments.size());
    std::copy(segments.begin(), segments.end(), record.segments);
}

} // namespace

std::vector<TPatternRec> starter_patterns()
{
    // One slot more than the highest number, so that an entry's number is its index; no definition
    // uses slot 0.
    std::vector<TPatternRec> records(pattern_library_max_number + 1);
    for (const pattern_definition& d : pattern_definitions()) {
        // at() throws for a number outside the library, including a negative one, which the cast
        // turns into a huge index.
        TPatternRec& record = records.at(static_cast<size_t>(d.number));
        record.cell_width = static_cast<uint16_t>(d.cell_width);
        record.cell_height = static_cast<uint16_t>(d.cell_height);
        put_segments(record, d.segments, d.number);
    }
    return records;
}

std::vector<starter_entry> starter_pattern_names()
{
    std::vector<starter_entry> names;
    for (const pattern_definition& d : pattern_definitions()) names.push_back({d.number, d.name});
    return names;
}

std::vector<TSymbolRec> starter_symbols()
{
    std::vector<TSymbolRec> records(symbol_library_max_number + 1);
    for (const symbol_definition& d : symbol_definitions())
        put_segments(records.at(static_cast<size_t>(d.number)), d.segments, d.number);
    return records;
}

// A position in this list is not the symbol number: the eighth entry is number 11.
std::vector<starter_entry> starter_symbol_names()
{
    std::vector<starter_entry> names;
    for (const symbol_definition& d : symbol_definitions()) names.push_back({d.number, d.name});
    return names;
}
