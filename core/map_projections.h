#pragma once
// Map projections and survey text forms: geographic to UTM and back on
// the reference ellipsoids of the coordinate converters, the UTM zone
// and latitude band, the area of a quadrilateral given in longitude and
// latitude, the corners and centre of an aliquot part of a land
// section, and the texts of US state codes and elevation datum codes.
// Every routine is stateless and shows no message.
#include <string>

#include "core/geometry.h"

// Reference ellipsoids are numbered 1 to ellipsoid_count in the order of
// the converters' lists. The axes and eccentricities are the rounded
// values of that list (Bessel 1841 is 6377397 m, not 6377397.155 m).
inline constexpr int ellipsoid_count = 23;
// Semi-major axis in metres; 0 for an unknown code.
double ellipsoid_semi_major_axis(int code);
// First eccentricity squared; 0 for an unknown code.
double ellipsoid_eccentricity_squared(int code);
// The text of the converters' list ("WGS-84 (NAD-83)"); empty for an
// unknown code.
std::string ellipsoid_name(int code);

// UTM constants.
inline constexpr double utm_scale_factor = 0.9996;
inline constexpr double utm_false_easting = 500000.0;
inline constexpr double utm_false_northing_south = 10000000.0;
// US survey feet: metres times the first give feet, feet times the
// second give metres.
inline constexpr double us_survey_feet_per_metre = 3.2808333333333333;
inline constexpr double metres_per_us_survey_foot = 0.3048006096012192;

// trunc((longitude + 180) / 6) + 1; longitude in -180..180 (180 itself
// gives 61, which latlon_to_utm never passes). A longitude that is not
// a finite number gives 0.
int utm_zone_from_longitude(double longitude);
// The 8-degree band letter "C" (-80 up to -72) through "X" (72 to 84
// inclusive), skipping "I" and "O"; each band includes its lower
// bound. Outside -80..84 (and for a latitude that is not a number) "Z".
std::string utm_latitude_band(double latitude);

// Geographic (degrees) to UTM by the transverse Mercator series for the
// ellipsoid. The longitude is first brought into -180..180. With
// automatic_zone the zone follows from the longitude and the Norway and
// Svalbard exceptions; otherwise the given zone is used. The northing
// gets the southern false northing for latitudes below 0. Without
// in_metres easting and northing are given in US survey feet.
// An unknown ellipsoid code, or a longitude or latitude that is not a
// finite number, returns false and writes no output.
bool latlon_to_utm(int ellipsoid_code, bool automatic_zone, int zone, double longitude,
                   double latitude, bool in_metres, double& easting, double& northing,
                   std::string& band, int& out_zone, int& central_meridian);

// UTM to geographic (degrees) by the inverse series. Without in_metres
// easting and northing are read as US survey feet. An unknown ellipsoid
// code returns false and writes no output.
bool utm_to_latlon(int ellipsoid_code, int zone, bool northern_hemisphere, double easting,
                   double northing, bool in_metres, double& longitude, double& latitude);

// The area in acres of the quadrilateral whose corners (x longitude,
// y latitude, in the order given) are projected to UTM on WGS-84, each
// corner in its own zone and hemisphere.
double quad_area_from_latlon(const xy_point& corner1, const xy_point& corner2,
                             const xy_point& corner3, const xy_point& corner4);

// Error codes of aliquot_corners.
inline constexpr int aliquot_ok = 0;
inline constexpr int aliquot_lot_not_a_number = 1;
inline constexpr int aliquot_lot_not_in_section = 2;
inline constexpr int aliquot_section_without_lots = 3;

// The corners of an aliquot part of a section. The description is
// "ALL", a lot ("L3", by the section number) or two-letter codes "NE",
// "NW", "SE", "SW", "N2", "S2", "E2", "W2", optionally separated by "/",
// smallest part first ("NE/NW" is the north-east quarter of the
// north-west quarter); case does not matter. The corners are coordinate
// pairs in any one order, returned in that order. On an error (code 1
// to 3 above) the output corners are not written.
void aliquot_corners(const std::string& description, int section, const xy_point& sw,
                     const xy_point& nw, const xy_point& ne, const xy_point& se, xy_point& out_sw,
                     xy_point& out_nw, xy_point& out_ne, xy_point& out_se, int& error_code);

// The mean of the corners of the part named by the codes (no "ALL" and
// no lots); an empty description gives the centre of the section.
void aliquot_centre_point(const std::string& description, xy_point& centre, const xy_point& sw,
                          const xy_point& nw, const xy_point& ne, const xy_point& se);

// Codes 1 to 49: the contiguous states and the District of Columbia in
// alphabetical order; 50 "Alaska", 51 "Hawaii"; any other code "n/a".
void us_state_name(int code, std::string& text);

// "Kelley Bushing (KB)" for "kb" and the like; an unknown code is given
// back upper-cased.
void elevation_datum_name(const std::string& code, std::string& text);
