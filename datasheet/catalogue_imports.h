#pragma once
// Fixed-column text imports into the utilities datasheet: earthquake
// catalogues (NEIC_IMPORT), seismic shotpoints (SEGP1_IMP) and the column
// exports of the Drillnest borehole database (DNEST_IMP). Each reads its
// settings section when it runs.
#include <string>

#include "core/style_records.h"
#include "core/datasheet_grid.h"

// The NEIC catalogue: one event a line, fields at the columns the
// settings give.
class neic_object {
public:
    // True when the file was read to its end.
    bool import_catalogue(datasheet_grid& grid);
};

// The size class of the first other magnitude: 2000 up to 1, then 3000,
// 5000, 8000, 12000, 17000, 23000 and above 7 30000.
int neic_symbol_size(double magnitude);

// A SEG-P1 angle text: a point put after the degree digits (2 for a
// latitude, 3 for a longitude) when there is none, then the leading
// digits, minus signs and points, with a minus in front when the first
// other character is S or W (either case).
std::string segp1_angle_text(const std::string& field, int degree_digits);

class TSegP1ImportObject {
public:
    void import_file(const std::string& file, datasheet_grid& grid, double minimum_distance,
                     const symbol_value& starting_symbol, const symbol_value& labeled_symbol,
                     const symbol_value& unlabeled_symbol, const symbol_value& end_symbol);
};

// A slice of a data line for the columns first to last (from 1): empty
// when the line is shorter than first, else those characters (last cut
// back to the line's end) with every blank removed.
std::string drillnest_slice(const std::string& line, int first, int last);

inline constexpr int drillnest_field_limit = 100;

class drillnest_object {
public:
    // Reads DRILLNEST_IMPORT/FILE_NAME.
    drillnest_object();
    // False when the file could not be read or has no complete key block
    // (reported; nothing written).
    bool import_file(datasheet_grid& grid);

    std::string file_name;
};

// Registers import_neic, import_segp1 and run_dnest_import.
void register_catalogue_import_routines();
