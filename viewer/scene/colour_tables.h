#pragma once
// The colour table of a grid or model object: an ordered list of value
// intervals, each with one colour, made by the object's colour scheme
// (generated ramp or solid colour, a colour-table or type-table file, or
// one of the scene's pattern tables), and the lookup of a value's
// interval.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "viewer/window/draw_base.h"

class TPatternList;

// One entry of a colour table.
struct TColorInterval {
    double Low = 0;            // lower bound (range lookup)
    double High = 0;           // upper bound, exclusive
    TColor4f Color{0, 0, 0, 0};
    bool BelowRange = false;   // the values below a generated ramp's minimum
};
using TColorArray = std::vector<TColorInterval>;

class TColorTable {
public:
    // Schemes 0 (solid), 1 (cold to hot) and 2 (hot to cold); the number
    // of intervals made, 0 when none (the table then keeps what it had).
    int Generate(int scheme, int quality, double minimum, double maximum, const TColor4f& solid_color);
    // Schemes 3 (colour file) and 4, 5 (type-table files); the number of
    // intervals. A file that cannot be opened or read leaves the table as
    // it was and gives the error.
    io_result<int> LoadFromFile(const std::string& file_name, int scheme);
    // One interval for each shown item, G-value +- 5e-7 (schemes 6 to 9).
    int LoadFromPatternList(const TPatternList& list, int scheme);
    // The interval of the value, or -1. Generated tables are sorted, so
    // their first interval whose High lies above the value is found by a
    // binary search; file and pattern tables (which may overlap) are
    // searched in their order for the first Low <= value < High.
    int IndexOf(double value) const;
    // A copy of the interval; the no-colour interval for an index outside.
    TColorInterval GetInterval(int index) const;
    int Count() const { return static_cast<int>(intervals_.size()); }
    void Clear() { intervals_.clear(); }
    int Scheme() const { return scheme_; }
    const TColorArray& intervals() const { return intervals_; }

    // The lookups in their plain form (first match in table order).
    int linear_upper_bound(double value) const;
    int linear_range(double value) const;

private:
    TColorArray intervals_;
    int scheme_ = 0;
};

// The number of ramp intervals of a quality: 16 (cqLowest, cq16), 32, 64.
int ramp_interval_count(int quality);
// The last bound of a table whose largest value is maximum: just above
// it, so that the maximum finds its interval, for negative maxima and 0
// too (maximum x 1.00000001 above 0, maximum + |maximum| x 1e-8 below,
// the next double above 0 for 0).
double lifted_upper_bound(double maximum);
// One line of a table file as intervals: false when it does not parse.
bool parse_color_file_line(const std::string& line, TColorInterval& interval);
bool parse_type_table_line(const std::string& line, TColorInterval& interval);
// The fields of a line: split at tabs, leading blanks skipped, empty
// fields dropped, quoted text not split.
std::vector<std::string> table_line_fields(const std::string& line);
