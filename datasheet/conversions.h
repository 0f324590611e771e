#pragma once
// The coordinate and angle conversions of the utilities datasheet: each
// rewrites columns of the grid in place from the options of its settings
// section, row by row. Modes (the numbers the command table passes):
//   2 AZIMUTH_TO_QUADRANT   3 BETA_INTERSECTIONS   4 BETA_PAIRS
//   6 DECIMAL_TO_DMS        7 DMS_TO_DECIMAL        8 DXF_2_XYZB
//   9 DXF_2_XYZA           10 LON_LAT_TO_UTM       11 LON_LAT_OFFSET_TO_UTM
//  12 POLAR_TO_XY          13 QUADRANT_TO_AZIMUTH  14 RESCALE_XY
//  15 ROTATE_PLANES        16 ROTATE_XY            17 STARDATE
//  18 STRIKE_TO_DIP_DIRECTION  19 UTM_TO_LON_LAT   21 XY_TO_POLAR
//  22 XYZ_TO_POLAR         23 SHIFT_XY
// Other modes do nothing. The options are those of the mode
// (read_conversion_options); the run reports through the context, and a
// failure (a date that does not read, a file that cannot be written, a
// column beyond the datasheet's last) has been told there. The cells
// written before a failure stay written, and grid.Tag is set when any was.
#include <string>

#include "core/io_error.h"

class datasheet_grid;
class run_context;
struct conversion_options;

io_error run_datasheet_conversion(int mode, const conversion_options& options, datasheet_grid& grid,
                                  run_context& context);

// The decimal year of a date text: format 1 is a month name and a year
// ("JUN/1998", "Jan-98"), format 2 a date in the locale's day and month
// order with "-", "\" or "/" (or the locale's own) between the fields.
// Two-digit years fall in the present century; with previous_century a
// year above 2050 loses 100. The value is year + (month - 1) / 12 +
// day / 365, and year + 0.999 when that passes into the next year.
// False for a text that is no date (value unchanged).
bool decimal_year_of_text(const std::string& text, int input_format, bool previous_century, double& value);

// The line common to two planes, each (direction, dip) in degrees as
// the plane readers give them: trend in 0..360 and plunge in degrees.
// False for identical or parallel planes, which have none.
bool beta_line(double direction1, double dip1, double direction2, double dip2, double& trend, double& plunge);

void register_conversion_routines();
