#pragma once
// Tables of down-hole survey stations: built from a survey (depth,
// bearing, inclination records in ascending depth) and the collar at a
// fixed depth step down to a total depth, then queried for the position
// and orientation at any depth along the hole. The caller keeps the table
// it built and hands it to whatever writes or draws the stations.
//
// Bearings are degrees clockwise from north; inclinations degrees from the
// horizontal, positive upward (-90 is straight down).
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

class run_context;

struct survey_record {
    double depth = 0;
    double bearing = 0;
    double inclination = 0;
};

// A survey file: lines of depth, bearing and inclination separated by
// tabs, numbers in the file form of reference tables whatever the locale
// (read_table_number_field); lines that do not hold three numbers
// (titles, blank lines) are no records. The failure names the file when it cannot be read.
io_error read_survey_file(const std::string& file_name, std::vector<survey_record>& records);

// The fields in this order; callers read them in it.
struct survey_station {
    double depth = 0;
    double bearing = 0;
    double inclination = 0;
    double x = 0;
    double y = 0;
    double z = 0;
};

// A station table in depth order and the step it was built with.
struct survey_table {
    std::vector<survey_station> stations;
    double step = 0;
};

// The station table: stations at depths 0, step, 2 step, ... up
// to the last multiple not beyond the total depth, starting at the collar
// and each moved one step along the previous station's orientation. No
// record: straight down; one record: its orientation throughout; more:
// the orientation interpolated between the records around each depth.
// A step that is not a positive number, a total depth below 0, or a
// table of more than max_survey_stations stations gives no stations.
// Reports "Total Interpolated Points = " with the station count.
survey_table build_survey_stations(const std::vector<survey_record>& records, const xyz_point& collar, double total_depth,
                           double step, run_context& context);
inline constexpr long max_survey_stations = 1'000'000;

// The orientation the build gives at a depth (records in ascending depth).
void survey_orientation_at_depth(const std::vector<survey_record>& records, double depth, double& bearing,
                                 double& inclination);

// Position and orientation at a depth along the table, depth
// holding the depth asked for: interpolated between the stations around
// it, extrapolated along the first step above the collar and along the
// last step below the last station. A vertical station takes the bearing
// of the next station that is not vertical. Coordinates within 1e-6 of 0
// are returned as 0. False (and a zero station) when the table is empty;
// a table of one station answers that station for every depth.
bool survey_station_at_depth(const survey_table& table, double depth, survey_station& station);
