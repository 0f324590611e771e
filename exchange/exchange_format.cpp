/*
 * Turns the text of exchange cells into numbers, pattern fills and depths that fit a borehole, and
 * holds the array from which the text and workbook block tables are built. Cell text is trimmed
 * and parsed whole; the pattern parser builds on the same real and integer readers. A real that
 * cannot be read can be carried on as the missing marker, which the depth rules test for before
 * they compare or clip. The array is constant and no other state is kept, so no order of calls is
 * needed.
 */
#include "exchange/exchange_format.h"

#include <cmath>

#include "core/number_text.h"
#include "exchange/load_data_module.h"

namespace {

// The order here becomes the order of both block tables. An internal name must not contain '=',
// because a table entry is cut at its first one.
const exchange_block_kind block_kinds[] = {
    {"Lith Type", "Lith_Units", "Lith Units", "Lith Type", "Lith Type"},
    {"Strat Type", "Strat_Units", "Strat Units", "Strat Type", "Strat Type"},
    {"Well Const Type", "WellConst_Units", "WellConst Units", "Well Const Type", "Well Const Type"},
    {"Interval Type", "I-Data_Titles", "I-Data Titles", "Interval Type", "Interval Type"},
    {"Point Type", "P-Data_Titles", "P-Data Titles", "Point Type", "Point Type"},
    {"Location", "Locations", "Location", "Locations", "Location"},
    {"Orientation", "Orientation", "Orientation", "Orientation", "Orientation"},
    {"Lithology", "Lithology", "Lithology", "Lithology", "Lithology"},
    {"Stratigraphy", "Stratigraphy", "Stratigraphy", "Stratigraphy", "Stratigraphy"},
    {"Interval", "I-Data", "I-Data", "Interval", "Interval"},
    {"Point", "P-Data", "P-Data", "Point", "Point"},
    {"Fracture", "Fractures", "Fractures", "Fracture", "Fracture"},
    {"Vector", "Vectors", "Vectors", "Vector", "Vector"},
    {"Aquifer", "Aquifers", "Aquifers", "Aquifer", "Aquifer"},
    {"Symbol", "Symbols", "Symbols", "Symbol", "Symbol"},
    {"Pattern", "Patterns", "Patterns", "Pattern", "Pattern"},
    {"Bitmap", "Bitmaps", "Bitmaps", "Bitmap", "Bitmap"},
    {"Well Construction", "WellConstruction", "Well Construction", "Well Construction", "Well Construction"},
    {"Comments", "Comments", nullptr, "Comments", nullptr},
    {"Dimensions", "Dimensions", "Dimensions", "Dimensions", "Dimensions"},
};

// The cell without blanks, tabs and line ends around it.
std::string cell_core(const std::string& text)
{
    const auto b = text.find_first_not_of(" \t\r\n");
    // A blank cell ends here; substr would throw if it were given npos as its start.
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// The whole cell (blanks around it allowed, a leading '+' too) as a number
// in the file form.
bool parse_whole_cell(const std::string& text, double& value) { return read_file_real(cell_core(text), value); }
bool parse_whole_cell(const std::string& text, int32_t& value) { return read_file_integer(cell_core(text), value); }

} // namespace

// The span views the static array, so it stays valid for the whole run and copies nothing.
std::span<const exchange_block_kind> exchange_block_kinds() { return block_kinds; }

std::vector<std::string> text_block_table()
{
    std::vector<std::string> table;
    for (const exchange_block_kind& k : block_kinds) table.push_back(std::string(k.internal) + "=" + k.text_source);
    return table;
}

std::vector<std::string> excel_block_table()
{
    std::vector<std::string> table;
    // A null sheet name cannot be appended to a string, so such a kind is left out. Positions
    // after it shift: "Dimensions" is entry 19 of the text table but 18 here, counted from 0.
    for (const exchange_block_kind& k : block_kinds)
        if (k.sheet) table.push_back(std::string(k.internal) + "=" + k.sheet);
    return table;
}

// An entry without '=' is given back whole, while its source name is then empty.
std::string block_internal_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::string block_source_name(const std::string& entry)
{
    const auto eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

// The factor leaves a small margin, so a marker that lost its last digits on the way through text
// still counts as missing. NaN and both infinities count too.
bool is_missing_real(double value) { return !std::isfinite(value) || value <= exchange_missing_real * 0.999999; }

bool exchange_cell_real(const std::string& text, double& value)
{
    double v = 0;
    // The result goes through a local, so a refused cell leaves the caller's value untouched.
    if (!parse_whole_cell(text, v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double exchange_real_or_missing(const std::string& text)
{
    double v = 0;
    return exchange_cell_real(text, v) ? v : exchange_missing_real;
}

bool exchange_cell_is_integer(const std::string& text, int32_t& value) { return parse_whole_cell(text, value); }

int32_t exchange_cell_integer(const std::string& text, int32_t default_value)
{
    int32_t v = default_value;
    return exchange_cell_is_integer(text, v) ? v : default_value;
}

TPatternFillRec parse_exchange_pattern(const std::string& number, const std::string& size,
                                             const std::string& background, const std::string& foreground,
                                             const std::string& thickness)
{
    TPatternFillRec fill;
    // Only a filled cell overwrites a field; an empty one keeps the record's own default. Text
    // that is no number gives 1 here, as do "0" and "-4" through the next line.
    if (!cell_core(number).empty()) fill.number = exchange_cell_integer(number, 1);
    if (fill.number < 1) fill.number = 1;
    // Unreadable text puts the missing marker into the density, so users of the fill must expect
    // it.
    if (!cell_core(size).empty()) fill.density = exchange_real_or_missing(size);
    if (!cell_core(background).empty()) fill.background = exchange_colour(cell_core(background));
    if (!cell_core(foreground).empty()) fill.foreground = exchange_colour(cell_core(foreground));
    if (!cell_core(thickness).empty()) fill.thickness = exchange_cell_integer(thickness, 1);
    return fill;
}

TPatternFillRec parse_exchange_pattern_cell(const std::string& cell)
{
    std::string parts[5];
    std::string rest = cell;
    for (std::string& part : parts) {
        if (rest.empty()) break;
        const auto at = rest.find('/');
        part = rest.substr(0, at);
        // "5//255" gives number 5, an empty size and background 255. Whatever follows a fifth '/'
        // is dropped.
        rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    }
    return parse_exchange_pattern(parts[0], parts[1], parts[2], parts[3], parts[4]);
}

// Both ends are inclusive and nothing is clipped: with a limit of 10, a depth of 10 passes and
// 10.5 is refused.
bool exchange_point_depth_ok(double depth, double limit)
{
    return !is_missing_real(depth) && depth >= 0 && depth <= limit;
}

bool exchange_interval_depths(double& top, double& base, double limit, bool allow_negative)
{
    if (is_missing_real(top) || is_missing_real(base)) return false;
    // Swapping comes first because the later tests rely on top being the smaller. With limit 10,
    // top 12 and base -3 become -3 and 12, then 0 and 10 when negatives are not allowed. The
    // arguments may be changed even when the row is refused.
    if (top > base) std::swap(top, base);
    if (top > limit) return false;
    if (base > limit) base = limit;
    if (!allow_negative && top < 0) {
        if (base < 0) return false;
        top = 0;
    }
    return true;
}

bool exchange_strat_depths(double& top, double& base, double limit)
{
    // The marker is a huge negative number, so without these flags a missing base would be swapped
    // with the top, and a missing top would be raised to 0 as if it were a real depth.
    const bool has_top = !is_missing_real(top), has_base = !is_missing_real(base);
    if (!has_top && !has_base) return false;
    if (has_top && has_base && top > base) std::swap(top, base);
    if (has_top && top > limit) return false;
    if (has_base && base > limit) base = limit;
    if (has_top && top < 0) {
        if (has_base && base < 0) return false;
        top = 0;
    }
    return true;
}
