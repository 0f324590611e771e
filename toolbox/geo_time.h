#pragma once
// The geological time chart: the time table Tables/geo_time.txt (one unit
// per fixed-column line, in outline order, indented by level), the
// labels of a selected unit, its place on the three time bars and the
// events of its time.
#include <string>
#include <vector>

struct geo_time_unit {
    int level = 0;     // leading blanks or tabs
    std::string name;  // without the indentation, trailing blanks removed
    double start = 0;  // years before present
    double end = 0;
};

// At most this many lines are read; the rest of the file is ignored.
inline constexpr int geo_time_line_limit = 150;

// Reads the table text: name in columns 1 to 37, start in 38 to 43 and
// end in 45 to 50, ages in the file form of numbers ("5.70E8") whatever
// the locale; an age that is not a number, or a short line, gives 0.
std::vector<geo_time_unit> parse_geo_time_table(const std::string& text);
// The installed table; false (and no units) when it cannot be read.
bool read_geo_time_table(std::vector<geo_time_unit>& units);

struct geo_time_view {
    std::string caption;  // the name without dots, trimmed
    std::string from, to, duration;
    std::vector<std::string> events;
};
geo_time_view describe_geo_time_unit(const geo_time_unit& unit);

// The three bars: the age of the Earth, the Phanerozoic and the Cenozoic.
struct time_bar {
    double span;  // years
    const char* caption;
    const char* left_label;
};
inline constexpr time_bar time_bars[3] = {
    {4.6e9, "Entire Age Of Earth", "^4.6 Billion Years Ago"},
    {5.7e8, "Phanerozoic", "^570 Million Years Ago"},
    {6.64e7, "Cenozoic Era", "^66.4 Million Years Ago"},
};
struct bar_highlight {
    int left = 0, width = 0;
};
// The highlight of the unit on a bar of that span whose shape starts at
// bar_left and is bar_width wide; width 0 when the bar does not show the
// unit (the Phanerozoic and Cenozoic bars only show units that start
// within them).
bar_highlight highlight_on_bar(int bar, const geo_time_unit& unit, int bar_left, int bar_width);
