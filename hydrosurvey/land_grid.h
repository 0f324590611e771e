#pragma once
// The land-grid table of a rectangular public-land survey: one section a
// row (range, township, section, the longitude and latitude of the SW,
// NW, NE and SE corners, acreage, the outline's point count and its
// point stream), filled by importing commercial land-grid files (formats
// 0 to 4) or by interpolating an ideal grid, and read back record by
// record by the footage-call locators and the section map.
//
// Ranges east and townships north are positive, west and south negative;
// there is no range or township 0.
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "hydrosurvey/hydro_options.h"

class askii_object;
class datasheet_grid;
class run_context;

// The LAND limits (land_limits, read_land_limits) are among the options.

// The abort flag of one import or interpolation run.
struct LandObjectType {
    bool abort = false;
};

// A section while its points are gathered.
struct land_section {
    double range = 0, township = 0;
    int section = 0;
    std::vector<xy_point> points;
};

// "12W", "3N", "12.5W": the absolute number, then the letter.
std::string land_number_text(double value, char positive_letter, char negative_letter);
// Signed range or township in the limits, inclusive.
bool land_section_passes_filter(double range, double township, const land_limits& limits, bool filter);
// Writes the gathered section into the next row (growing a full grid by
// 1000 rows) and empties its point list; nothing without points.
void write_land_section(datasheet_grid& grid, int& row, land_section& section);

struct land_import_options {
    int format = 0;
    bool filter = false;
    land_limits limits;
};
// Reads an import file into rows from row 1 of the grid; returns the
// number of rows written, or the reader's open error. Its status line goes
// to the context; a bad field is the reader's question whether to go on.
io_result<int> import_land_file(const std::string& file, const land_import_options& options, datasheet_grid& grid,
                                run_context& context);
// LAND_IMPORT of the reference-table editor, after its options dialog:
// the options read (read_land_import_options), then the file imported
// under the context; a file that does not open is the failure returned,
// which the editor shows. The editor's item takes a routine of this shape
// (land_grid_step).
io_error import_land_grid(datasheet_grid& grid, run_context& context);

struct ideal_grid_options {
    int range = 1, township = 1;  // signed reference township
    double longitude = 0, latitude = 0;  // its south-west corner
    int datum = 23, zone = 0;
    bool automatic_zone = true;
    land_limits limits;
};
// The sections of every township within the limits, from the reference
// township's corner and a township of six survey miles; returns the rows
// written.
int build_ideal_sections(const ideal_grid_options& options, datasheet_grid& grid);
// LAND_INTERPOLATE of the reference-table editor, after its options
// dialog: the options read (read_land_interpolate_options) and the
// sections built; none built is the failure returned.
io_error interpolate_land_grid(datasheet_grid& grid, run_context& context);

// What the reference-table editor runs over its grid after a land-grid
// options dialog; it shows the failure.
using land_grid_step = io_error (*)(datasheet_grid& grid, run_context& context);

// One record of the table as the locators read it: the texts cut to 4, 4
// and 2 characters, the eight corner values SW, NW, NE, SE (x, y).
struct land_record {
    std::string range, township, section;
    double corners[8] = {};
};
// The records of the table file. A line with an empty cell among its
// first eleven fields is left out; warnings gets one text per such line.
io_result<std::vector<land_record>> read_land_table(const std::string& file, std::vector<std::string>* warnings);
