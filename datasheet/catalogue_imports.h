#pragma once
// Fixed-column text imports into the utilities datasheet: earthquake
// catalogues (NEIC_IMPORT), seismic shotpoints (SEGP1_IMP) and the column
// exports of the Drillnest borehole database (DNEST_IMP). Each takes its
// options, read as the command starts, and its run context, and gives
// back why it failed.
#include <string>

#include "core/datasheet_grid.h"
#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "datasheet/import_options.h"

// The NEIC catalogue: one event a line, fields at the columns the
// options give. A field that is no number reads as 0, and those fields
// are told together as a warning with their lines; a file that is missing
// or cannot be read fails the import.
io_error import_neic_catalogue(const neic_options& options, datasheet_grid& grid, run_context& context);

// The size class of the first other magnitude: 2000 up to 1, then 3000,
// 5000, 8000, 12000, 17000, 23000 and above 7 30000.
int neic_symbol_size(double magnitude);

// A SEG-P1 angle text: a point put after the degree digits (2 for a
// latitude, 3 for a longitude) when there is none, then the leading
// digits, minus signs and points, with a minus in front when the first
// other character is S or W (either case).
std::string segp1_angle_text(const std::string& field, int degree_digits);

// The shotpoints from the selected row down; a file that is missing or
// cannot be read fails the import before the sheet is touched.
io_error import_segp1_shotpoints(const segp1_options& options, datasheet_grid& grid, run_context& context);

// A slice of a data line for the columns first to last (from 1): empty
// when the line is shorter than first, else those characters (last cut
// back to the line's end) with every blank removed.
std::string drillnest_slice(const std::string& line, int first, int last);

inline constexpr int drillnest_field_limit = 100;

// Fails, nothing written, when the file cannot be read or has no
// complete key block; more fields than the limit are warned about.
io_error import_drillnest_export(const drillnest_options& options, datasheet_grid& grid, run_context& context);

// Registers import_neic, import_segp1 and run_dnest_import.
void register_catalogue_import_routines();
