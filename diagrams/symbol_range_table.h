#pragma once
// The symbol range table of the point-map layer: lines of up to four
// TAB-separated fields (minimum, maximum, symbol as number/colour, size in
// per cent of the reference diagonal), a line ending in CR LF. A line
// whose first field is empty is skipped; fields after the fourth are
// ignored; a number that does not parse reads as -1.7e308.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct symbol_range_entry {
    double minimum = 0, maximum = 0;
    int32_t symbol = 14;
    double size = 0;
    int32_t colour = 0;
};

struct symbol_ranges {
    static constexpr size_t max_entries = 25;
    std::vector<symbol_range_entry> entries;  // in file order, at most max_entries
    // More lines than max_entries: the first ones are kept.
    bool cut = false;
};

// Reads the table from the file's bytes.
symbol_ranges read_symbol_range_table(std::string_view bytes);
