#pragma once
// Survey helpers of the utilities datasheet: XY_SETUP (a rectangular grid
// of stations in one of 16 walking orders), SHOTPOINTS (evenly spaced
// points along a seismic line), TIME_MERGE (positions interpolated at
// each row's clock time between time-stamped fixes of a text file) and
// TRISURV (points located where sighting rays from known points cross).
#include <string>
#include <vector>

#include "core/io_error.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;

// The stations written (0 for an order outside 1 to 16); a spacing of 0
// or less is refused: a failure with the reason.
io_result<int> run_xy_setup(datasheet_grid& grid, const xy_setup_options& options);

// A failure with the reason when END_ROW is not above START_ROW.
io_error fill_shotpoints(datasheet_grid& grid, const shotpoint_options& options);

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

// The rows given a position; the file's open error. The lines of the file
// that are left out are told as one warning.
io_result<int> time_merge_file(datasheet_grid& grid, const std::string& file, const time_merge_options& options,
                               run_context& context);
// The position at time t: the exact fix, else between the nearest fixes
// before and after (first in file order on ties); false outside them.
// The fixes sorted by time, stably.
bool position_at_time(const std::vector<position_fix>& sorted, double t, double& x, double& y);

// The rows located or marked "err"; rows of more than 5 sightings are
// told as one warning.
int tri_survey(datasheet_grid& grid, const tri_survey_options& options, run_context& context);

void register_survey_setup_routines();
