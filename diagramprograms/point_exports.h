#pragma once
// Control points between the database, text files and the datasheet:
// the lithology G-Value points and one stratigraphic unit's contacts as
// plain text files (one point a line, TAB between the values, fixed-point
// reals with "." and CR LF, no header), the XYZG loaders of the solid
// modelling, and the I-Data intervals between two grid surfaces into the
// utilities datasheet.
#include <cstdint>
#include <string>

#include "striplogs/point_extractors.h"

class datasheet_grid;
class run_context;

// LITH_2_TEXT's options (LITH_EXPORT) with the point filters.
struct lith_export_options {
    bool resample = false;
    double interval = 0;
    int32_t decimals = 0;
    std::string file;
    bool edit_file = false;
    xyzg_filter_options filters;
};
lith_export_options read_lith_export_options();

// STRAT_2_TEXT's options (STRAT2ASCII).
struct strat_export_options {
    int32_t unit = 0;
    int32_t data_type = 0;
    int32_t decimals = 0;
    std::string file;
    bool view = false;
};
strat_export_options read_strat_export_options();

namespace binary_to_ascii_object {
// The lithology points (x, y, elevation, G-Value) of the enabled holes,
// resampled at the interval when asked, into the file; the file is empty
// when there is none (the context has been told why). With edit_file the
// file is opened with the shell's program. The failure when the file
// could not be written.
io_error lith_to_text(bool resample, int decimals, double interval, const std::string& output_file, bool edit_file,
                      const xyzg_filter_options& filters, run_context& context);
// One unit's contacts (x, y, z as data_type: 1 depth, 2 top, 3 base, 4
// thickness) into the file, in the same way.
io_error strat_to_text(int64_t unit, int data_type, bool view, const std::string& output_file, int decimals,
                       run_context& context);
} // namespace binary_to_ascii_object

// LITH_2_TEXT and STRAT_2_TEXT (STRAT2ASCII) with their options: the
// failure when the file could not be written.
io_error lith_2_text(const lith_export_options& options, run_context& context);
io_error strat_2_text(const strat_export_options& options, run_context& context);

struct aquifer_export_options;
// AQ_EXPORT: the water points of the method on the date or range into the
// file, in the same way; in a command-file run the file is not opened.
io_error aquifer_export(const aquifer_export_options& options, run_context& context);

// The XYZG loaders: every row_step-th data row (row 1 first) or line
// (the file's first line first) whose four values read as numbers and
// pass the XYZG_FILTER range filter. True with more than one point; the
// points and ranges are given back in any case.
bool load_xyzg_from_grid(const datasheet_cells& grid, int x_column, int y_column, int z_column, int g_column,
                         int row_step, std::vector<xyzg_point>& points, xyzg_ranges& ranges);
bool load_xyzg_from_file(const std::string& file, int x_column, int y_column, int z_column, int g_column,
                         int delimiter_kind, int row_step, std::vector<xyzg_point>& points, xyzg_ranges& ranges);

struct extract_idata_options;
namespace extract_idata_object {
// The I-Data intervals of the track (one point at the mean of the path
// positions at their two depths) that lie inside both grids' node ranges,
// at or below the upper surface and at or above the lower one, as rows
// X, Y, Z, G of the datasheet from row 1 (titles in row 0). A grid that
// does not load is the failure, with the sheet untouched; a database
// error is the failure after the rows found before it.
io_error extract_to_sheet(const extract_idata_options& options, datasheet_grid& grid, run_context& context);
} // namespace extract_idata_object

// Registers LITH_2_TEXT, STRAT_2_TEXT, AQ_EXPORT and EXTRACT_IDATA's
// routines.
void register_point_exports();
