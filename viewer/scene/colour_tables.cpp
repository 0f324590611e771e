// Colour tables: generation, table files, pattern tables and lookups.
#include "viewer/scene/colour_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "core/number_text.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/window/viewer_text.h"

namespace {

// The whole text must be one number that fits 32 bits; "12x" and an empty text fail. The value may
// already be overwritten when the result is false, so callers use it only on true.
bool parse_decimal_int(const std::string& text, int32_t& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over first. A lone "+"
    // then leaves nothing to read and fails.
    if (begin != end && *begin == '+') ++begin;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() && r.ptr == end && begin != end;
}

bool parse_real(const std::string& text, double& value)
{
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    // Infinities and NaN are refused because interval bounds made from them would upset the
    // comparisons in the lookups.
    return !t.empty() && try_str_to_real(t, value) && std::isfinite(value);
}

TColor4f opaque(int32_t rgb)
{
    TColor4f c = rgb_to_gl_color(rgb);
    c.alpha = 1.0f;
    return c;
}

} // namespace

int ramp_interval_count(int quality)
{
    switch (quality) {
    case cq32: return 32;
    case cq64: return 64;
    default: return 16;
    }
}

// Lookups test value < High, so without the lift the maximum itself would fall outside the last
// interval. 100 becomes 100.000001 and -100 becomes about -99.999999. Zero cannot be scaled, so it
// becomes the smallest positive double.
double lifted_upper_bound(double maximum)
{
    if (maximum > 0) return maximum * 1.00000001;
    if (maximum == 0) return std::nextafter(0.0, 1.0);
    return maximum + std::fabs(maximum) * 1e-8;
}

// Returns the number of intervals made. A return of 0 leaves the previous table and scheme in
// place.
int TColorTable::Generate(int scheme, int quality, double minimum, double maximum, const TColor4f& solid_color)
{
    if (scheme == gcCold2Hot || scheme == gcHot2Cold) {
        // Written as a negation so that a NaN bound is refused along with an empty or reversed
        // range.
        if (!(maximum - minimum > 0)) return 0;
        const int n = ramp_interval_count(quality);
        const double step = (maximum - minimum) / n;
        const bool ascending = scheme == gcCold2Hot;
        // One entry more than the ramp has steps, as entry 0 catches the values below the minimum.
        // With 0 to 160 and 16 steps, entry 0 ends at 0, entry 1 runs from 0 to 10 and entry 16
        // from 150 to just above 160.
        TColorArray table(static_cast<size_t>(n) + 1);
        table[0].High = minimum;
        table[0].BelowRange = true;
        for (int i = 1; i < n; ++i) {
            table[i].High = table[i - 1].High + step;
            table[i].Low = table[i - 1].High;
            table[i].Color = opaque(rainbow_color(table[i].High, minimum, maximum, ascending));
        }
        // The last entry takes its upper bound from the maximum itself, so rounding gathered by
        // the repeated additions cannot move the top of the ramp.
        table[n].Low = table[n - 1].High;
        table[n].High = lifted_upper_bound(maximum);
        table[n].Color = opaque(rainbow_color(maximum, minimum, maximum, ascending));
        intervals_ = std::move(table);
        scheme_ = scheme;
        return n + 1;
    }
    // IndexOf looks only at High for this scheme, so values below the minimum get the solid colour
    // too.
    if (scheme == gcSolid) {
        TColorInterval one;
        one.Low = minimum;
        one.High = lifted_upper_bound(maximum);
        one.Color = solid_color;
        intervals_.assign(1, one);
        scheme_ = gcSolid;
        return 1;
    }
    return 0;
}

// Splits at tabs outside quotes and removes the quotes. Empty fields are dropped, so the fields
// after them move down one place. Leading blanks go but trailing ones stay, which is why the
// parsers trim them.
std::vector<std::string> table_line_fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool started = false;
    char quote = 0;
    const auto finish = [&] {
        if (!field.empty()) fields.push_back(field);
        field.clear();
        started = false;
    };
    for (char ch : line) {
        // Inside quotes only the same quote character ends the section, so tabs and the other kind
        // of quote count as text. An unclosed quote runs to the end of the line.
        if (quote != 0) {
            if (ch == quote) quote = 0;
            else field += ch;
            continue;
        }
        if (ch == '\t') {
            finish();
            continue;
        }
        if (ch == '\r' || ch == '\n') continue;
        if (!started && ch == ' ') continue;
        started = true;
        if (ch == '"' || ch == '\'') quote = ch;
        else field += ch;
    }
    finish();
    return fields;
}

// Takes low, high and colour number and ignores further fields. The interval is assigned only when
// all three parse, so a heading line merely returns false.
bool parse_color_file_line(const std::string& line, TColorInterval& interval)
{
    const auto f = table_line_fields(line);
    if (f.size() < 3) return false;
    double low = 0, high = 0;
    int32_t rgb = 0;
    std::string colour = f[2];
    while (!colour.empty() && colour.back() == ' ') colour.pop_back();
    if (!parse_real(f[0], low) || !parse_real(f[1], high) || !parse_decimal_int(colour, rgb)) return false;
    interval = TColorInterval{low, high, opaque(rgb), false};
    return true;
}

bool parse_type_table_line(const std::string& line, TColorInterval& interval)
{
    const auto f = table_line_fields(line);
    if (f.size() < 5) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    const std::string& pattern = f[1];
    // Unlike the tab fields, empty parts are kept here, so the colour is the third part even when
    // the second is blank, as in "a//255".
    for (;;) {
        const size_t slash = pattern.find('/', start);
        parts.push_back(pattern.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (parts.size() < 3) return false;
    std::string colour;
    // Grouping marks are dropped before the parse, so "16,711,680" reads as 16711680.
    for (char ch : parts[2])
        if (ch != ' ' && ch != ',' && ch != '.') colour += ch;
    int32_t rgb = 0;
    double g_value = 0;
    if (!parse_decimal_int(colour, rgb) || !parse_real(f[4], g_value)) return false;
    // A type number becomes an interval one unit wide around it: 3 covers 2.5 up to but not
    // including 3.5.
    interval = TColorInterval{g_value - 0.5, g_value + 0.5, opaque(rgb), false};
    return true;
}

// An unsuitable scheme, a file error or an empty file leaves the current table alone. A file that
// has lines but none that parse replaces it with an empty table.
io_result<int> TColorTable::LoadFromFile(const std::string& file_name, int scheme)
{
    io_result<int> result;
    if (scheme != gcColorTable && scheme != gcLithTable && scheme != gcStratTable) return result;
    std::ifstream in(file_name, std::ios::binary);
    if (!in) {
        result.error = io_error(io_error_code::cannot_open, "Unable to open colour table file \"" + file_name + "\".");
        result.value = Count();
        return result;
    }
    std::vector<std::string> lines;
    // Everything is read before any parsing, so a read error midway cannot leave a partial table.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (in.bad()) {
        result.error = io_error(io_error_code::cannot_read, "Unable to read colour table file \"" + file_name + "\".");
        result.value = Count();
        return result;
    }
    if (lines.empty()) {
        result.value = Count();
        return result;
    }
    TColorArray table;
    for (const std::string& line : lines) {
        TColorInterval interval;
        const bool ok = scheme == gcColorTable ? parse_color_file_line(line, interval)
                                               : parse_type_table_line(line, interval);
        if (ok) table.push_back(interval);
    }
    // Only the last line's interval in file order is lifted, so that its own upper bound is found
    // by the half-open test.
    if (!table.empty()) table.back().High = lifted_upper_bound(table.back().High);
    intervals_ = std::move(table);
    scheme_ = scheme;
    result.value = Count();
    return result;
}

int TColorTable::LoadFromPatternList(const TPatternList& list, int scheme)
{
    TColorArray table;
    for (int i = 0; i < list.Count(); ++i) {
        const TPatternItem& item = list.GetItem(i);
        // Skipped items take no place in the table, so its indexes need not match those of the
        // pattern list.
        if (!item.show_in_legend) continue;
        // The narrow band matches the item's value and little else, leaving gaps between whole
        // numbers where a lookup finds nothing.
        table.push_back(TColorInterval{item.g_value - 5e-7, item.g_value + 5e-7, opaque(item.background_color), false});
    }
    intervals_ = std::move(table);
    scheme_ = scheme;
    return Count();
}

int TColorTable::linear_upper_bound(double value) const
{
    for (size_t i = 0; i < intervals_.size(); ++i)
        if (intervals_[i].High > value) return static_cast<int>(i);
    return -1;
}

// A bound shared by two intervals belongs to the one that starts there: with 0 to 10 and 10 to 20,
// the value 10 finds the second. Gaps give -1, and where intervals overlap the earlier entry wins.
int TColorTable::linear_range(double value) const
{
    for (size_t i = 0; i < intervals_.size(); ++i)
        if (intervals_[i].Low <= value && value < intervals_[i].High) return static_cast<int>(i);
    return -1;
}

// The scheme decides the search. Loaded tables may be unsorted or have gaps, so they are scanned,
// while generated ones allow a binary search. On a ramp from 0 to 160, -5 gives entry 0, 0 gives
// entry 1 and 161 gives -1.
int TColorTable::IndexOf(double value) const
{
    switch (scheme_) {
    case gcSolid:
    case gcCold2Hot:
    case gcHot2Cold: {
        // Generated bounds never decrease, so the first High above the
        // value is the upper bound of the value among them.
        const auto it = std::upper_bound(intervals_.begin(), intervals_.end(), value,
                                         [](double v, const TColorInterval& c) { return v < c.High; });
        return it == intervals_.end() ? -1 : static_cast<int>(it - intervals_.begin());
    }
    case gcColorTable:
    case gcLithTable:
    case gcStratTable:
    case gcLithology:
    case gcStratigraphy:
    case gcHydroStratigraphy:
    case gcWellConstruction: return linear_range(value);
    default: return -1;
    }
}

TColorInterval TColorTable::GetInterval(int index) const
{
    if (index < 0 || index >= Count()) return TColorInterval{0, -1.7e308, TColor4f{0, 0, 0, 0}, false};
    return intervals_[static_cast<size_t>(index)];
}
