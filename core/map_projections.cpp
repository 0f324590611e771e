/*
 * Converts between longitude/latitude and UTM coordinates, cuts land sections into parts and looks
 * up names by code. Both conversions take the ellipsoid's axis and squared eccentricity from one
 * table and evaluate truncated series; the forward one first settles the zone, while the inverse
 * is told it. The area routine projects four corners with the forward conversion and sums over the
 * outline. The land parts work on a quadrilateral that each known two-character code narrows
 * further, with lot numbers first turned into such codes. Nothing is kept between calls.
 */
#include "core/map_projections.h"

#include <cmath>
#include <cstdint>

#include "core/number_text.h"

namespace {

constexpr double degrees_to_radians_factor = 0.017453292519943295;
constexpr double radians_to_degrees_factor = 57.29577951308232;
constexpr double square_metres_to_acres = 0.000247;

struct ellipsoid_row {
    const char* name;
    double semi_major_axis;
    double eccentricity_squared;
};

// Codes 1 to 23, in the order of the converters' lists.
constexpr ellipsoid_row ellipsoids[ellipsoid_count] = {
    {"Airy", 6377563, 0.00667054},
    {"Australian National", 6378160, 0.006694542},
    {"Bessel 1841", 6377397, 0.006674372},
    {"Bessel 1841 (Nambia)", 6377484, 0.006674372},
    {"Clarke 1866 (NAD-27)", 6378206, 0.006768658},
    {"Clarke 1880", 6378249, 0.006803511},
    {"Everest", 6377276, 0.006637847},
    {"Fischer 1960 (Mercury)", 6378166, 0.006693422},
    {"Fischer 1968", 6378150, 0.006693422},
    {"GRS 1967", 6378160, 0.006694605},
    {"GRS 1980", 6378137, 0.00669438},
    {"Helmert 1906", 6378200, 0.006693422},
    {"Hough", 6378270, 0.00672267},
    {"International", 6378388, 0.00672267},
    {"Krassovsky", 6378245, 0.006693422},
    {"Modified Airy", 6377340, 0.00667054},
    {"Modified Everest", 6377304, 0.006637847},
    {"Modified Fischer 1960", 6378155, 0.006693422},
    {"South American 1969", 6378160, 0.006694542},
    {"WGS-60", 6378165, 0.006693422},
    {"WGS-66", 6378145, 0.006694542},
    {"WGS-72", 6378135, 0.006694318},
    {"WGS-84 (NAD-83)", 6378137, 0.00669438},
};

const ellipsoid_row* find_ellipsoid(int code)
{
    if (code < 1 || code > ellipsoid_count) return nullptr;
    return &ellipsoids[code - 1];
}

// The factor of phi in the meridian arc series; the inverse divides by
// a times the same factor.
double meridian_arc_factor(double e2)
{
    return 1 - e2 / 4 - 3 * e2 * e2 / 64 - 5 * e2 * e2 * e2 / 256;
}

// Longitude into -180 up to (not including) 180 by whole turns. The
// remainder is taken towards minus infinity, so that longitudes west of
// -180 come back into range as well as those east of 180.
double normalized_longitude(double longitude)
{
    // fmod keeps the sign of its first argument: -190 leaves -10, raised to 350, hence 170. 180
    // itself leaves 0, hence -180.
    double turn = std::fmod(longitude + 180, 360.0);
    if (turn < 0) turn += 360;
    // A remainder a hair below zero can round to exactly 360 in the addition above; without this
    // line the result would be 180, outside the range.
    if (turn >= 360) turn -= 360;
    return turn - 180;
}

// The zones of the Norway and Svalbard exceptions, 0 where none applies.
int exception_zone(double longitude, double latitude)
{
    // At longitude 5, latitude 60 the regular zone would be 31 and this gives 32. Lower bounds
    // belong to the range, upper ones do not.
    if (latitude >= 56 && latitude < 64 && longitude >= 3 && longitude < 12) return 32;
    if (latitude >= 72 && latitude < 84) {
        if (longitude >= 0 && longitude < 9) return 31;
        if (longitude >= 9 && longitude < 21) return 33;
        if (longitude >= 21 && longitude < 33) return 35;
        if (longitude >= 33 && longitude < 42) return 37;
    }
    return 0;
}

xy_point mean_of(const xy_point& p, const xy_point& q)
{
    return {(p.x + q.x) / 2, (p.y + q.y) / 2};
}

// The corners run clockwise from the south-west. The brace lists that build one rely on this
// member order.
struct quadrilateral {
    xy_point sw, nw, ne, se;
};

// Narrows the quadrilateral to the quarter or half named by the code;
// an unknown code leaves it as it is.
void apply_aliquot_code(const std::string& code, quadrilateral& q)
{
    const xy_point east = mean_of(q.se, q.ne);
    const xy_point north = mean_of(q.ne, q.nw);
    const xy_point west = mean_of(q.nw, q.sw);
    const xy_point south = mean_of(q.sw, q.se);
    // The mean of the four corners is also the point where the lines joining opposite midpoints
    // cross, so the four quarters meet there without gap or overlap even in a skewed section.
    const xy_point centre = {(q.sw.x + q.nw.x + q.ne.x + q.se.x) / 4,
                             (q.sw.y + q.nw.y + q.ne.y + q.se.y) / 4};
    if (code == "SW") {
        q = {q.sw, west, centre, south};
    } else if (code == "NW") {
        q = {west, q.nw, north, centre};
    } else if (code == "NE") {
        q = {centre, north, q.ne, east};
    } else if (code == "SE") {
        q = {south, centre, east, q.se};
    } else if (code == "W2") {
        q = {q.sw, q.nw, north, south};
    } else if (code == "E2") {
        q = {south, north, q.ne, q.se};
    } else if (code == "N2") {
        q = {west, q.nw, q.ne, east};
    } else if (code == "S2") {
        q = {q.sw, west, east, q.se};
    }
}

// Removes every "/", cuts the rest into two-character codes (a trailing
// single character is ignored) and applies them from the last, the
// largest part, to the first.
void apply_aliquot_description(const std::string& description, quadrilateral& q)
{
    std::string text = description;
    remove_chars(text, "/");
    const size_t count = text.size() / 2;
    // "NE/SW" becomes "NESW": "SW" is applied first and then "NE", which gives the north-east
    // quarter of the south-west quarter. On a square from (0,0) to (1,1) that is x and y from 0.25
    // to 0.5. The test before the decrement ends the loop at 0 although the counter is unsigned.
    for (size_t i = count; i-- > 0;) apply_aliquot_code(text.substr(2 * i, 2), q);
}

// The aliquot part that a lot number stands for in the section, or the
// error code when the section has no such lot.
int lot_description(int section, int32_t lot, std::string& description)
{
    // The position in a list is the lot number minus 1, so the order must stay. Section 6 joins
    // the other two lists: its lots 1 to 4 are the north row and 5 to 7 the west column below the
    // shared corner "NW/NW".
    static const char* const north_row[] = {"NE/NE", "NW/NE", "NE/NW", "NW/NW"};
    static const char* const section_6[] = {"NE/NE", "NW/NE", "NE/NW", "NW/NW",
                                            "SW/NW", "NW/SW", "SW/SW"};
    static const char* const west_column[] = {"NW/NW", "SW/NW", "NW/SW", "SW/SW"};
    const char* const* lots = nullptr;
    int lot_count = 0;
    if (section >= 1 && section <= 5) {
        lots = north_row;
        lot_count = 4;
    } else if (section == 6) {
        lots = section_6;
        lot_count = 7;
    } else if (section == 7 || section == 18 || section == 19 || section == 30 || section == 31) {
        lots = west_column;
        lot_count = 4;
    } else {
        return aliquot_section_without_lots;
    }
    if (lot < 1 || lot > lot_count) return aliquot_lot_not_in_section;
    description = lots[lot - 1];
    return aliquot_ok;
}

} // namespace

double ellipsoid_semi_major_axis(int code)
{
    const ellipsoid_row* row = find_ellipsoid(code);
    return row ? row->semi_major_axis : 0.0;
}

double ellipsoid_eccentricity_squared(int code)
{
    const ellipsoid_row* row = find_ellipsoid(code);
    return row ? row->eccentricity_squared : 0.0;
}

std::string ellipsoid_name(int code)
{
    const ellipsoid_row* row = find_ellipsoid(code);
    return row ? row->name : "";
}

int utm_zone_from_longitude(double longitude)
{
    // Zones are 6 degrees wide from -180: longitude 5 gives 185 / 6 = 30.8, cut to 30, hence zone
    // 31. 180 gives 61, which latlon_to_utm avoids by normalizing first.
    const double zone = std::trunc((longitude + 180) / 6) + 1;
    // Keeps the conversion defined for any input; real longitudes give 1..61.
    if (!(zone > -1e6 && zone < 1e6)) return 0;
    return static_cast<int>(zone);
}

std::string utm_latitude_band(double latitude)
{
    if (!(latitude >= -80 && latitude <= 84)) return "Z";
    static const char letters[] = "CDEFGHJKLMNPQRSTUVWX";
    // X reaches from 72 up to and including 84; every other band is 8
    // degrees wide and includes its lower bound. Plain comparisons with
    // the bounds keep the edges exact.
    for (int i = 19; i > 0; --i) {
        // Latitude 45 passes first at i = 15, whose bound is 40, and gives "T"; going down from
        // the top makes the first hit the right band. Below -72 nothing matches and "C" remains.
        if (latitude >= -80 + 8 * i) return std::string(1, letters[i]);
    }
    return "C";
}

bool latlon_to_utm(int ellipsoid_code, bool automatic_zone, int zone, double longitude,
                   double latitude, bool in_metres, double& easting, double& northing,
                   std::string& band, int& out_zone, int& central_meridian)
{
    const ellipsoid_row* ellipsoid = find_ellipsoid(ellipsoid_code);
    if (!ellipsoid || !std::isfinite(longitude) || !std::isfinite(latitude)) return false;
    const double a = ellipsoid->semi_major_axis;
    const double e2 = ellipsoid->eccentricity_squared;

    const double lon = normalized_longitude(longitude);
    if (automatic_zone) {
        zone = utm_zone_from_longitude(lon);
        // The exceptions are looked up with the normalized longitude and override the regular
        // zone; 0 reads as none. A zone handed in by the caller is not subject to them.
        if (const int special = exception_zone(lon, latitude)) zone = special;
    }
    const int meridian = 6 * zone - 183;

    const double phi = latitude * degrees_to_radians_factor;
    const double sin_phi = std::sin(phi);
    const double cos_phi = std::cos(phi);
    const double tan_phi = std::tan(phi);
    const double ep2 = e2 / (1 - e2);
    const double n = a / std::sqrt(1 - e2 * sin_phi * sin_phi);
    const double t = tan_phi * tan_phi;
    const double c = ep2 * cos_phi * cos_phi;
    // The offset from the central meridian by the shorter way round, so
    // that a given zone next to the antimeridian (zone 60 at 180) still
    // works; for the automatic zones this is the plain difference.
    double offset = lon - meridian;
    if (offset > 180) offset -= 360;
    // Zone 60 has the meridian 177. Longitude 180 was normalized to -180, so the difference is
    // -357 and becomes 3.
    if (offset < -180) offset += 360;
    const double aa = cos_phi * offset * degrees_to_radians_factor;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double m = a * (meridian_arc_factor(e2) * phi -
                          (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                          (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) -
                          (35 * e6 / 3072) * std::sin(6 * phi));

    const double a2 = aa * aa;
    const double a3 = a2 * aa;
    const double a4 = a2 * a2;
    const double a5 = a4 * aa;
    const double a6 = a4 * a2;
    // Odd powers of aa only, so points equally far east and west of the meridian lie mirrored
    // about the false easting. The northing below uses even powers and is the same on both sides.
    double x = utm_scale_factor * n *
                   (aa + (1 - t + c) * a3 / 6 +
                    (5 - 18 * t + t * t + 72 * c - 58 * ep2) * a5 / 120) +
               utm_false_easting;
    double y = utm_scale_factor *
               (m + n * tan_phi *
                        (a2 / 2 + (5 - t + 9 * c + 4 * c * c) * a4 / 24 +
                         (61 - 58 * t + t * t + 600 * c - 330 * ep2) * a6 / 720));
    // The offset is in metres and must be added before the change to feet. It lifts the negative
    // southern values; the equator itself counts as north.
    if (latitude < 0) y += utm_false_northing_south;
    if (!in_metres) {
        x *= us_survey_feet_per_metre;
        y *= us_survey_feet_per_metre;
    }
    easting = x;
    northing = y;
    band = utm_latitude_band(latitude);
    out_zone = zone;
    central_meridian = meridian;
    return true;
}

bool utm_to_latlon(int ellipsoid_code, int zone, bool northern_hemisphere, double easting,
                   double northing, bool in_metres, double& longitude, double& latitude)
{
    const ellipsoid_row* ellipsoid = find_ellipsoid(ellipsoid_code);
    if (!ellipsoid) return false;
    const double a = ellipsoid->semi_major_axis;
    const double e2 = ellipsoid->eccentricity_squared;

    if (!in_metres) {
        // This comes first because the false easting and northing taken off next are in metres.
        easting *= metres_per_us_survey_foot;
        northing *= metres_per_us_survey_foot;
    }
    const double x = easting - utm_false_easting;
    const double y = northern_hemisphere ? northing : northing - utm_false_northing_south;

    const double ep2 = e2 / (1 - e2);
    // Undoes the forward scale and the linear term of the arc series; the sine terms are still
    // missing and are made up for in phi1.
    const double mu = (y / utm_scale_factor) / (a * meridian_arc_factor(e2));
    const double root = std::sqrt(1 - e2);
    const double e1 = (1 - root) / (1 + root);
    const double e1_2 = e1 * e1;
    const double e1_3 = e1_2 * e1;
    const double e1_4 = e1_2 * e1_2;
    // The latitude on the central meridian whose arc length matches y. The rest of the inverse is
    // a correction from this point.
    const double phi1 = mu + (3 * e1 / 2 - 27 * e1_3 / 32) * std::sin(2 * mu) +
                        (21 * e1_2 / 16 - 55 * e1_4 / 32) * std::sin(4 * mu) +
                        (151 * e1_3 / 96) * std::sin(6 * mu);

    const double sin_phi1 = std::sin(phi1);
    const double cos_phi1 = std::cos(phi1);
    const double tan_phi1 = std::tan(phi1);
    const double w = 1 - e2 * sin_phi1 * sin_phi1;
    const double n1 = a / std::sqrt(w);
    const double t1 = tan_phi1 * tan_phi1;
    const double c1 = ep2 * cos_phi1 * cos_phi1;
    const double r1 = a * (1 - e2) / std::pow(w, 1.5);
    // The counterpart of aa in the forward direction. For a point on the central meridian it is 0,
    // so the latitude is phi1 and the longitude the meridian's.
    const double d = x / (utm_scale_factor * n1);
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d2 * d2;
    const double d5 = d4 * d;
    const double d6 = d4 * d2;

    const double phi =
        phi1 - (n1 * tan_phi1 / r1) *
                   (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * d4 / 24 +
                    (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * d6 / 720);
    const double lambda = (d - (1 + 2 * t1 + c1) * d3 / 6 +
                           (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * ep2 + 24 * t1 * t1) * d5 / 120) /
                          cos_phi1;
    latitude = phi * radians_to_degrees_factor;
    // Not wrapped back into -180 to 180: a point 4 degrees east of zone 60's meridian comes out as
    // 181.
    longitude = lambda * radians_to_degrees_factor + (6 * zone - 183);
    return true;
}

double quad_area_from_latlon(const xy_point& corner1, const xy_point& corner2,
                             const xy_point& corner3, const xy_point& corner4)
{
    const xy_point* corners[4] = {&corner1, &corner2, &corner3, &corner4};
    xy_point projected[4];
    for (int i = 0; i < 4; ++i) {
        std::string band;
        int zone = 0;
        int meridian = 0;
        latlon_to_utm(ellipsoid_count, true, 0, corners[i]->x, corners[i]->y, true, projected[i].x,
                      projected[i].y, band, zone, meridian);
    }
    // Becomes twice the signed area, edge by edge, so the corners must follow each other around
    // the outline, in either direction. A square of 100 metres taken clockwise sums to -20000; the
    // absolute value halved is 10000, which the factor turns into 2.47 acres.
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        const xy_point& p = projected[i];
        const xy_point& q = projected[(i + 1) % 4];
        sum += p.x * q.y - q.x * p.y;
    }
    return std::fabs(sum) / 2 * square_metres_to_acres;
}

void aliquot_corners(const std::string& description, int section, const xy_point& sw,
                     const xy_point& nw, const xy_point& ne, const xy_point& se, xy_point& out_sw,
                     xy_point& out_nw, xy_point& out_ne, xy_point& out_se, int& error_code)
{
    error_code = aliquot_ok;
    std::string text = upper_case(description);
    quadrilateral q{sw, nw, ne, se};
    // The whole section keeps its corners. This test must come before the search for "L", which
    // "ALL" also contains.
    if (text != "ALL") {
        // No aliquot code contains an L, so one marks a lot. "L4" leaves "4", which in section 6
        // becomes "NW/NW" and goes on as a description.
        const size_t l = text.find('L');
        if (l != std::string::npos) {
            text.erase(l, 1);
            int32_t lot = 0;
            int status = 0;
            parse_integer_cell(text, lot, status);
            if (status != 0) {
                error_code = aliquot_lot_not_a_number;
                return;
            }
            error_code = lot_description(section, lot, text);
            if (error_code != aliquot_ok) return;
        }
        apply_aliquot_description(text, q);
    }
    // Reached only without an error; the returns above leave the four output corners as they were.
    out_sw = q.sw;
    out_nw = q.nw;
    out_ne = q.ne;
    out_se = q.se;
}

void aliquot_centre_point(const std::string& description, xy_point& centre, const xy_point& sw,
                          const xy_point& nw, const xy_point& ne, const xy_point& se)
{
    quadrilateral q{sw, nw, ne, se};
    // No section number comes in, so lots are not resolved. "ALL" is cut to the unknown code "AL",
    // which changes nothing, so it gives the centre of the whole.
    apply_aliquot_description(upper_case(description), q);
    centre = {(q.sw.x + q.nw.x + q.ne.x + q.se.x) / 4, (q.sw.y + q.nw.y + q.ne.y + q.se.y) / 4};
}

void us_state_name(int code, std::string& text)
{
    // The position is the code: "District of Columbia" is 8, and Alaska and Hawaii stand outside
    // the alphabetical order at 50 and 51. An entry put in between would shift the codes behind
    // it.
    static const char* const names[] = {
        "Alabama",        "Arizona",        "Arkansas",     "California",    "Colorado",
        "Connecticut",    "Delaware",       "District of Columbia",          "Florida",
        "Georgia",        "Idaho",          "Illinois",     "Indiana",       "Iowa",
        "Kansas",         "Kentucky",       "Louisiana",    "Maine",         "Maryland",
        "Massachusetts",  "Michigan",       "Minnesota",    "Mississippi",   "Missouri",
        "Montana",        "Nebraska",       "Nevada",       "New Hampshire", "New Jersey",
        "New Mexico",     "New York",       "North Carolina", "North Dakota", "Ohio",
        "Oklahoma",       "Oregon",         "Pennsylvania", "Rhode Island",  "South Carolina",
        "South Dakota",   "Tennessee",      "Texas",        "Utah",          "Vermont",
        "Virginia",       "Washington",     "West Virginia", "Wisconsin",    "Wyoming",
        "Alaska",         "Hawaii",
    };
    constexpr int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
    static_assert(count == 51);
    text = (code >= 1 && code <= count) ? names[code - 1] : "n/a";
}

void elevation_datum_name(const std::string& code, std::string& text)
{
    struct datum_row {
        const char* code;
        const char* name;
    };
    static const datum_row datums[] = {
        {"KB", "Kelley Bushing"}, {"DF", "Drill Floor"},       {"GR", "Ground"},
        {"ES", "Echo Sounder"},   {"RB", "Rotary Bushing"},    {"GL", "Ground Level"},
        {"CF", "Casing Flange"},  {"SL", "Sea Level"},         {"IN", "Interpolated"},
        {"ET", "Estimated"},      {"MT", "Drill Floor Mat"},   {"TS", "Topographic Sheet"},
        {"UN", "Unknown"},
    };
    // The copy is taken before text is written, so both arguments may be the same string. "kb"
    // gives "Kelley Bushing (KB)"; a code not in the table comes back in upper case alone.
    const std::string upper = upper_case(code);
    for (const datum_row& row : datums) {
        if (upper == row.code) {
            text = std::string(row.name) + " (" + upper + ")";
            return;
        }
    }
    text = upper;
}
