#pragma once
// What the transfers between the utilities datasheet and the borehole
// database (the e1_object routines of sheet_transfers.cpp) share with
// their tests: the reader of the lithology value table of LITH_2_IDATA
// and the datasheet kind code of a database sheet's field.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/io_error.h"

class TAbstractDbWex;

// The lithology value table of LITH_2_IDATA: one entry a line, the
// lithology name, a TAB, the value ("." as the decimal point). Names are
// matched without regard to case; of two lines with one name the first
// counts. Blank lines are ignored; a line without a TAB or whose value is
// no number is listed in problems with its line number (from 1) and gives
// no value.
struct lith_value_entry {
    std::string name;
    bool has_value = false;  // false for an empty or unreadable value
    double value = 0;
    int line = 0;
};

struct lith_value_table {
    std::vector<lith_value_entry> entries;
    std::vector<std::string> problems;
    // The entry of the name, or null when the table holds none.
    const lith_value_entry* find(const std::string& name) const;

private:
    friend lith_value_table parse_lith_value_table(std::string_view bytes);
    std::unordered_map<std::string, size_t> index_;  // upper-cased name -> entry
};

// The table from the bytes of the file (each line UTF-8 or Windows-1252).
lith_value_table parse_lith_value_table(std::string_view bytes);
// The table of the file; a file that cannot be read gives its error.
io_result<lith_value_table> read_lith_value_table(const std::string& file);

// The datasheet kind code of the field of a database sheet, from its
// field class: symbol 5, pattern 4, colour 6, raster file 8; -1 for any
// other field (the datasheet column keeps its kind).
int column_kind_of_field(const TAbstractDbWex& sheet, const std::string& field);

namespace sheet_transfers {
// Registers the five transfers under their e1_object routine ids.
void register_sheet_transfers();
}
