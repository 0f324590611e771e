#pragma once
// Survey helpers of the utilities datasheet: XY_SETUP (a rectangular grid
// of stations in one of 16 walking orders), SHOTPOINTS (evenly spaced
// points along a seismic line), TIME_MERGE (positions interpolated at
// each row's clock time between time-stamped fixes of a text file) and
// TRISURV (points located where sighting rays from known points cross).
#include <string>
#include <vector>

#include "core/io_error.h"

class datasheet_grid;

struct xy_setup_options {
    int x_column = 1, y_column = 2, id_column = 3;
    double x_min = 0, x_max = 0, x_spacing = 1, y_min = 0, y_max = 0, y_spacing = 1;
    int row = 1, decimals = 2, order = 1;
};
// The stations written (0 for an order outside 1 to 16); a spacing of 0
// or less is refused with a message.
int run_xy_setup(datasheet_grid& grid, const xy_setup_options& options);

struct shotpoint_options {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int x_column = 1, y_column = 2, start_row = 1, end_row = 2, decimals = 2;
};
// False (with a message) when END_ROW is not above START_ROW.
bool fill_shotpoints(datasheet_grid& grid, const shotpoint_options& options);

// A position fix: time in hours, x, y.
struct position_fix {
    double time = 0, x = 0, y = 0;
};
// The fixes of a fix file's text (the lines after "</HEADER>" when there
// is one); warnings name each line that is left out.
std::vector<position_fix> parse_position_fixes(const std::string& text, const std::string& file,
                                               std::vector<std::string>& warnings);
// Hours, minutes and seconds ("hh:mm:ss", seconds up to a blank) of a
// clock text; false when it is not one. Whole seconds only unless
// decimal_seconds (a fix's seconds with decimals count as 0).
bool parse_clock_time(const std::string& text, bool decimal_seconds, double& hours, double& minutes,
                      double& seconds);

struct time_merge_options {
    int time_column = 1, x_column = 2, y_column = 3, decimals = 2;
    int hour_offset = 0, minute_offset = 0;
    double second_offset = 0;
};
// The rows given a position; the file's open error.
io_result<int> time_merge_file(datasheet_grid& grid, const std::string& file, const time_merge_options& options);
// The position at time t: the exact fix, else between the nearest fixes
// before and after (first in file order on ties); false outside them.
// The fixes sorted by time, stably.
bool position_at_time(const std::vector<position_fix>& sorted, double t, double& x, double& y);

struct tri_survey_options {
    int point_column = 1, x_column = 2, y_column = 3, z_column = 4, sightings_column = 5, decimals = 2;
};
// The rows located or marked "err".
int tri_survey(datasheet_grid& grid, const tri_survey_options& options);

void register_survey_setup_routines();
