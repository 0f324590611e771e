#pragma once
// The stations of a deviated hole computed from its collar and its
// down-hole survey records, resampled at a fixed depth increment. The
// table is program-wide: every call replaces it.
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"

class v3d_object;
struct xyz_point;

// One survey record: depth, bearing (degrees clockwise from north) and
// inclination (degrees from the horizontal, -90 straight down).
struct survey_record {
    double depth = 0;
    double bearing = 0;
    double inclination = 0;
};

// The survey file: one record a line, TAB-separated depth, bearing and
// inclination read in the locale's number form. Lines whose three fields
// do not all read are no records (skipped). False with the reason in
// failure when the file does not open.
bool read_survey_file(const std::string& file_name, std::vector<survey_record>& records, std::string& failure);

// Stations beyond this many are refused as an increment too small.
inline constexpr double survey_station_limit = 1e7;

// The station table: Depth, Azimuth (the bearing), Inclination, X, Y, Z.
extern std::vector<TPathStation> survey_stations;

// Fills survey_stations from the collar down: a station every increment
// and one at the total depth when it falls between two. No records give
// a vertical hole; one record a straight one. Records by ascending depth.
// The status line shows "Total Interpolated Points = " and the count.
// Raises std::runtime_error "The value of the increment is too small"
// for an increment that is not above 0.
void build_survey_stations(const std::vector<survey_record>& records, double collar_x, double collar_y,
                           double collar_z, double total_depth, double increment);

// The 3D tube of a deviated hole: the stations built from the survey file
// as one capped CYLINDERS element "Borehole Survey", a red cylinder of the
// tube width across from each station to the next. False after the
// message when the file does not open or the increment is too small.
bool plot_survey_tube(v3d_object& scene, const xyz_point& collar, const std::string& survey_file, double total_depth,
                      double increment, double tube_width);
