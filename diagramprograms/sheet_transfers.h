#pragma once
// The transfers between the utilities datasheet and the borehole
// database (GU_2_BM, GU_LOC_2_BM, BM_2_GU, BM_TAB_2_GU, LITH_2_IDATA),
// with the reader of the lithology value table of LITH_2_IDATA and the
// datasheet kind code of a database sheet's field.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/io_error.h"

class TAbstractDbWex;
class run_context;
struct lith_to_idata_options;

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
// The transfers between the datasheet and the borehole database. Each
// command's writes are one transaction, kept also when an error ends the
// command; rows skipped are told in one warning through the context, and
// the error that ends a transfer (a project that is not open among them)
// is given back for the command to show.
// GU_2_BM: the sheet's boreholes and their stratigraphy into the database.
io_error sheet_to_boreholes(datasheet_grid& grid, run_context& context);
// GU_LOC_2_BM: the sheet's borehole locations into the database.
io_error sheet_to_locations(datasheet_grid& grid, run_context& context);
// BM_2_GU: the enabled boreholes and their stratigraphy's elevations
// into the sheet, once the boreholes flagged NeedXYZCalc are recomputed;
// a borehole that cannot be recomputed (told) fails it before any cell.
io_error strat_to_sheet(datasheet_grid& grid, run_context& context);
// BM_TAB_2_GU: the visible columns of a database sheet into the sheet.
io_error table_to_sheet(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet);
// LITH_2_IDATA: the value of each lithology interval's type into the
// options' I-Data track.
io_error lith_to_idata(const lith_to_idata_options& options, run_context& context);

// Registers the five transfers under their e1_object routine ids.
void register_sheet_transfers();
}
