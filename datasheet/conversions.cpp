// Coordinate and angle conversions of the utilities datasheet (see
// conversions.h).
#include "datasheet/conversions.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/map_projections.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/dxf_vertices.h"
#include "datasheet/grid_operations.h"
#include "datasheet/result_file.h"
#include "datasheet/routine_ids.h"

namespace {

constexpr double conv_degree = std::numbers::pi / 180.0;

// The hourglass while a conversion runs.
struct conversion_busy {
    conversion_busy() { begin_busy(); }
    ~conversion_busy() { end_busy(); }
    conversion_busy(const conversion_busy&) = delete;
    conversion_busy& operator=(const conversion_busy&) = delete;
};

std::string conversion_trimmed(const std::string& text)
{
    std::string t = text;
    trim_text(t);
    return t;
}

// An azimuth cell: a quadrant bearing when it holds N, E, S or W, else a
// number; false for text that is neither.
bool read_azimuth_text(const std::string& text, double& azimuth)
{
    azimuth = 0;
    if (upper_case(text).find_first_of("NESW") != std::string::npos) {
        parse_azimuth(text, azimuth);
        return true;
    }
    return parse_coordinate_text(text, azimuth);
}

// A plane of a row, degrees: direction in 0..360 and dip.
struct plane_record {
    double direction = 0;
    double dip = 0;
};

void write_plane_line(datasheet_grid& grid, int row, int direction_column, int dip_column, double azimuth, double plunge,
                bool right_handed)
{
    double dip = plunge;
    double direction = azimuth;
    if (right_handed) {
        // A pole given as a line back to the plane it stands on: strike
        // by the right-hand rule and dip.
        const double q = plunge + 90;
        if (q > 90) {
            dip = 180 - q;
            direction = azimuth + 90;
        } else if (q >= 0) {
            dip = q;
            direction = azimuth - 90;
        } else {
            dip = q + 90;
            direction = azimuth + 270;
        }
    } else if (plunge > 90) {
        // A plunge past the vertical is the same line seen from the
        // opposite side.
        dip = 180 - plunge;
        direction = azimuth + 180;
    } else if (plunge < 0) {
        // An upward line is written as the same line pointing down.
        dip = -plunge;
        direction = azimuth + 180;
    }
    while (direction < 0) direction += 360;
    normalize_azimuth(direction);
    grid.SetCell(direction_column, row, format_real(2, direction));
    grid.SetCell(dip_column, row, format_real(2, dip));
}

xyz_point plane_line_vector(double azimuth, double plunge)
{
    const double a = azimuth * conv_degree;
    const double p = plunge * conv_degree;
    // (east, up, north)
    return {std::cos(p) * std::sin(a), -std::sin(p), std::cos(p) * std::cos(a)};
}

class TConvert {
public:
    explicit TConvert(datasheet_grid& grid) : grid_(grid) {}
    void run(int mode);

private:
    int rows() const { return grid_.RowCount(); }
    const std::string& cell(int col, int row) const { return grid_.Cell(col, row); }
    bool number(int col, int row, double& value) const { return parse_coordinate_text(cell(col, row), value); }
    void put(int col, int row, int decimals, double value) { set(col, row, format_real(decimals, value)); }
    // Writes a cell, widening the sheet first when the column lies beyond
    // its last one (a loaded sheet is only as wide as its file); a column
    // beyond the datasheet's last is not written and named after the run.
    void set(int col, int row, std::string text)
    {
        if (take_column(col)) grid_.SetCell(col, row, std::move(text));
    }
    bool take_column(int col)
    {
        if (col > datasheet_max_column_index) {
            if (refused_column_ == 0) refused_column_ = col;
            return false;
        }
        if (col >= grid_.ColCount()) grid_.SetColCount(col + 1);
        return col >= 0;
    }
    void changed() { grid_.Tag = 1; }
    bool read_plane(int row, int direction_column, int dip_column, bool right_hand, plane_record& plane) const;
    int zone_of_first_row(int longitude_column, bool automatic, int zone) const;

    void azimuth_to_quadrant();
    void quadrant_to_azimuth();
    void strike_to_dip_direction();
    void decimal_to_dms();
    void dms_to_decimal();
    void polar_to_xy();
    void xy_to_polar();
    void xyz_to_polar();
    void shift_xy();
    void rescale_xy();
    void rotate_xy();
    void lon_lat_to_utm();
    void utm_to_lon_lat();
    void lon_lat_offset_to_utm();
    void stardate();
    void beta_pairs();
    void beta_intersections();
    void rotate_planes();
    void dxf_to_grid();
    void dxf_to_text();

    datasheet_grid& grid_;
    int refused_column_ = 0;
};

void TConvert::run(int mode)
{
    switch (mode) {
    case 2: azimuth_to_quadrant(); break;
    case 3: beta_intersections(); break;
    case 4: beta_pairs(); break;
    case 6: decimal_to_dms(); break;
    case 7: dms_to_decimal(); break;
    case 8: dxf_to_grid(); break;
    case 9: dxf_to_text(); break;
    case 10: lon_lat_to_utm(); break;
    case 11: lon_lat_offset_to_utm(); break;
    case 12: polar_to_xy(); break;
    case 13: quadrant_to_azimuth(); break;
    case 14: rescale_xy(); break;
    case 15: rotate_planes(); break;
    case 16: rotate_xy(); break;
    case 17: stardate(); break;
    case 18: strike_to_dip_direction(); break;
    case 19: utm_to_lon_lat(); break;
    case 21: xy_to_polar(); break;
    case 22: xyz_to_polar(); break;
    case 23: shift_xy(); break;
    default: return;
    }
    if (refused_column_ != 0)
        message_box(dialog_kind::error, "Column " + int_to_text(refused_column_) +
                                            " lies beyond the datasheet's last column (" +
                                            int_to_text(datasheet_max_column_index) + "); nothing was written to it.");
}

// Bearings and angles

void TConvert::azimuth_to_quadrant()
{
    const char* s = "AZIMUTH_TO_QUADRANT";
    const int input = read_setting_integer(s, "AZIMUTH_COLUMN");
    const int output = read_setting_integer(s, "QUADRANT_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting azimuth format bearings to quadrant format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double a = 0;
        if (!number(input, r, a)) continue;
        set(output, r, azimuth_to_quadrant_text(decimals, a));
        changed();
    }
}

void TConvert::quadrant_to_azimuth()
{
    const char* s = "QUADRANT_TO_AZIMUTH";
    const int input = read_setting_integer(s, "QUADRANT_COLUMN");
    const int output = read_setting_integer(s, "AZIMUTH_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting quadrant format bearings to azimuth format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        const std::string t = conversion_trimmed(cell(input, r));
        double a = 0;
        if (t.empty() || !read_azimuth_text(t, a)) continue;
        put(output, r, decimals, a);
        changed();
    }
}

void TConvert::strike_to_dip_direction()
{
    const char* s = "STRIKE_TO_DIP_DIRECTION";
    const int input = read_setting_integer(s, "STRIKE_COLUMN");
    const int output = read_setting_integer(s, "DIP_DIRECTION_COLUMN");
    status_message("Converting strikes to dip-direction ...");
    for (int r = 1; r < rows(); ++r) {
        const std::string t = conversion_trimmed(cell(input, r));
        double a = 0;
        if (t.empty() || !read_azimuth_text(t, a)) continue;
        a += 90;
        normalize_azimuth(a);
        put(output, r, 2, a);
        changed();
    }
}

void TConvert::decimal_to_dms()
{
    const char* s = "DECIMAL_TO_DMS";
    const int input = read_setting_integer(s, "INPUT_COLUMN");
    const int deg_column = read_setting_integer(s, "DEG_COLUMN");
    const int min_column = read_setting_integer(s, "MIN_COLUMN");
    const int sec_column = read_setting_integer(s, "SEC_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting decimal degrees to degree/minute/second format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double v = 0;
        if (!number(input, r, v)) continue;
        int d = 0, m = 0;
        double sec = 0;
        degrees_to_dms(d, m, sec, v);
        set(deg_column, r, int_to_text(d));
        set(min_column, r, int_to_text(m));
        put(sec_column, r, decimals, sec);
        changed();
    }
}

void TConvert::dms_to_decimal()
{
    const char* s = "DMS_TO_DECIMAL";
    const int deg_column = read_setting_integer(s, "DEG_COLUMN");
    const int min_column = read_setting_integer(s, "MIN_COLUMN");
    const int sec_column = read_setting_integer(s, "SEC_COLUMN");
    const int output = read_setting_integer(s, "OUTPUT_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting degree/minute/second data to decimal degree format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double d = 0, m = 0, sec = 0;
        if (!number(deg_column, r, d) || !number(min_column, r, m) || !number(sec_column, r, sec)) continue;
        // The sign stands on the first part that is not 0.
        double v = std::fabs(d) + std::fabs(m) / 60 + std::fabs(sec) / 3600;
        if (d < 0 || m < 0 || sec < 0) v = -v;
        put(output, r, decimals, v);
        changed();
    }
}

// Planar coordinates

void TConvert::polar_to_xy()
{
    const char* s = "POLAR_TO_XY";
    const int ox_column = read_setting_integer(s, "ORIGIN_X_COLUMN");
    const int oy_column = read_setting_integer(s, "ORIGIN_Y_COLUMN");
    const int bearing_column = read_setting_integer(s, "BEARING_COLUMN");
    const int distance_column = read_setting_integer(s, "DISTANCE_COLUMN");
    const int east_column = read_setting_integer(s, "EASTING_COLUMN");
    const int north_column = read_setting_integer(s, "NORTHING_COLUMN");
    const bool column_origin = read_setting_boolean(s, "COLUMN_BASED_ORIGIN");
    const double x_origin = read_setting_real(s, "X_ORIGIN");
    const double y_origin = read_setting_real(s, "Y_ORIGIN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Convering polar coordinates to cartesian coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x0 = x_origin, y0 = y_origin, bearing = 0, distance = 0;
        if (column_origin && (!number(ox_column, r, x0) || !number(oy_column, r, y0))) continue;
        if (!number(bearing_column, r, bearing) || !number(distance_column, r, distance)) continue;
        double x = 0, y = 0;
        point_at_azimuth(x, y, x0, y0, bearing, distance);
        put(east_column, r, decimals, x);
        put(north_column, r, decimals, y);
        changed();
    }
}

void TConvert::xy_to_polar()
{
    const char* s = "XY_2_POLAR";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int bearing_column = read_setting_integer(s, "BEARING_COLUMN");
    const int distance_column = read_setting_integer(s, "DISTANCE_COLUMN");
    const double x0 = read_setting_real(s, "X_ORIGIN");
    const double y0 = read_setting_real(s, "Y_ORIGIN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting cartesian coordinates to polar coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(x_column, r, x) || !number(y_column, r, y)) continue;
        double a = 0, d = 0;
        azimuth_and_distance(a, d, x0, y0, x, y);
        put(bearing_column, r, decimals, a);
        put(distance_column, r, decimals, d);
        changed();
    }
}

void TConvert::xyz_to_polar()
{
    const char* s = "XYZ_TO_POLAR";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int z_column = read_setting_integer(s, "Z_COLUMN");
    const int distance_column = read_setting_integer(s, "DISTANCE_COLUMN");
    const int bearing_column = read_setting_integer(s, "BEARING_COLUMN");
    const int inclination_column = read_setting_integer(s, "INCLINATION_COLUMN");
    const int distance_decimals = read_setting_integer(s, "DISTANCE_DECIMALS");
    const int bearing_decimals = read_setting_integer(s, "BEARING_DECIMALS");
    const int inclination_decimals = read_setting_integer(s, "INCLINATION_DECIMALS");
    status_message("Converting cartesian xyz coordinates to polar coordinates ...");
    conversion_busy busy;
    // The running distance less and plus 3 go to columns 9 and 10, but
    // only into empty cells: data there is kept and named in one warning.
    constexpr int below_column = 9, above_column = 10;
    bool kept[2] = {false, false};
    auto band = [&](int col, int r, double v, bool& kept_flag) {
        if (conversion_trimmed(cell(col, r)).empty())
            put(col, r, distance_decimals, v);
        else
            kept_flag = true;
    };
    bool first = true;
    xyz_point previous;
    double running = 0;
    for (int r = 1; r < rows(); ++r) {
        xyz_point p;
        if (!number(x_column, r, p.x) || !number(y_column, r, p.y) || !number(z_column, r, p.z)) continue;
        double azimuth = 0, inclination = -90;
        if (!first) {
            double from_vertical = 0, length = 0;
            points_to_azimuth_inclination(previous, p, azimuth, from_vertical, length);
            inclination = length > 0 ? std::asin(std::clamp((p.z - previous.z) / length, -1.0, 1.0)) / conv_degree : 0;
            running += length;
        }
        first = false;
        previous = p;
        put(distance_column, r, distance_decimals, running);
        put(bearing_column, r, bearing_decimals, azimuth);
        put(inclination_column, r, inclination_decimals, inclination);
        band(below_column, r, running - 3, kept[0]);
        band(above_column, r, running + 3, kept[1]);
        changed();
    }
    for (int i = 0; i < 2; ++i)
        if (kept[i])
            message_box(dialog_kind::warning, "Column " + int_to_text(below_column + i) +
                                                  " holds data; its cells were kept and not given the distance " +
                                                  (i == 0 ? "less 3." : "plus 3."));
}

void TConvert::shift_xy()
{
    const char* s = "SHIFT_XY";
    const int xi = read_setting_integer(s, "X_INPUT");
    const int yi = read_setting_integer(s, "Y_INPUT");
    const int xo = read_setting_integer(s, "X_OUTPUT");
    const int yo = read_setting_integer(s, "Y_OUTPUT");
    const double dx = read_setting_real(s, "X_OFFSET");
    const double dy = read_setting_real(s, "Y_OFFSET");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Translating (shifting) coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        put(xo, r, decimals, x + dx);
        put(yo, r, decimals, y + dy);
        changed();
    }
}

void TConvert::rescale_xy()
{
    const char* s = "RESCALE_XY";
    const int xi = read_setting_integer(s, "X_INPUT");
    const int yi = read_setting_integer(s, "Y_INPUT");
    const int xo = read_setting_integer(s, "X_OUTPUT");
    const int yo = read_setting_integer(s, "Y_OUTPUT");
    const double sx = read_setting_real(s, "X_SCALER");
    const double sy = read_setting_real(s, "Y_SCALER");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Rescaling coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        put(xo, r, decimals, x * sx);
        put(yo, r, decimals, y * sy);
        changed();
    }
}

void TConvert::rotate_xy()
{
    const char* s = "ROTATE_XY";
    const int xi = read_setting_integer(s, "X_INPUT");
    const int yi = read_setting_integer(s, "Y_INPUT");
    const int xo = read_setting_integer(s, "X_OUTPUT");
    const int yo = read_setting_integer(s, "Y_OUTPUT");
    const double x0 = read_setting_real(s, "X_ORIGIN");
    const double y0 = read_setting_real(s, "Y_ORIGIN");
    const double angle = read_setting_real(s, "ANGLE");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Rotating coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        double a = 0, d = 0;
        azimuth_and_distance(a, d, x0, y0, x, y);
        point_at_azimuth(x, y, x0, y0, a + angle, d);
        put(xo, r, decimals, x);
        put(yo, r, decimals, y);
        changed();
    }
}

// Geographic coordinates

int TConvert::zone_of_first_row(int longitude_column, bool automatic, int zone) const
{
    double longitude = 0;
    if (automatic && rows() > 1 && number(longitude_column, 1, longitude)) {
        const int z = utm_zone_from_longitude(longitude);
        if (z >= 1 && z <= 60) return z;
    }
    return zone;
}

void TConvert::lon_lat_to_utm()
{
    const char* s = "LONLAT2UTM";
    const int lon_column = read_setting_integer(s, "LON_COLUMN");
    const int lat_column = read_setting_integer(s, "LAT_COLUMN");
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    const int datum = read_setting_integer("GENERAL", "UTM_DATUM");
    const bool automatic = read_setting_boolean("GENERAL", "UTM_AUTOZONE");
    const int fixed_zone = read_setting_integer("GENERAL", "UTM_ZONE");
    const bool metric = read_setting_boolean("GENERAL", "UTM_METRIC");
    status_message("Converting Longitude/Latitude coordinates to UTMs ...");
    conversion_busy busy;
    const int zone = zone_of_first_row(lon_column, automatic, fixed_zone);
    for (int r = 1; r < rows(); ++r) {
        double lon = 0, lat = 0;
        if (!number(lon_column, r, lon) || !number(lat_column, r, lat)) continue;
        double e = 0, n = 0;
        std::string band;
        int out_zone = 0, meridian = 0;
        if (!latlon_to_utm(datum, false, zone, lon, lat, metric, e, n, band, out_zone, meridian)) continue;
        put(x_column, r, decimals, e);
        put(y_column, r, decimals, n);
        changed();
    }
}

void TConvert::utm_to_lon_lat()
{
    const char* s = "UTM2LONLAT";
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int lon_column = read_setting_integer(s, "LON_COLUMN");
    const int lat_column = read_setting_integer(s, "LAT_COLUMN");
    const int decimals = read_setting_integer(s, "DECIMALS");
    const bool northern = read_setting_boolean("GENERAL", "NORTHERN_HEMISPHERE");
    const int datum = read_setting_integer("GENERAL", "UTM_DATUM");
    const int zone = read_setting_integer("GENERAL", "UTM_ZONE");
    const bool metric = read_setting_boolean("GENERAL", "UTM_METRIC");
    status_message("Converting UTMs to Longitude/Latitude ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double e = 0, n = 0;
        if (!number(x_column, r, e) || !number(y_column, r, n)) continue;
        double lon = 0, lat = 0;
        if (!utm_to_latlon(datum, zone, northern, e, n, metric, lon, lat)) continue;
        put(lon_column, r, decimals, lon);
        put(lat_column, r, decimals, lat);
        changed();
    }
}

void TConvert::lon_lat_offset_to_utm()
{
    const char* s = "OFFSET_to_UTM";
    const int lon_column = read_setting_integer(s, "LONGITUDE_COLUMN");
    const int lat_column = read_setting_integer(s, "LATITUDE_COLUMN");
    const int ew_column = read_setting_integer(s, "EW_OFFSET_COLUMN");
    const int ns_column = read_setting_integer(s, "NS_OFFSET_COLUMN");
    const int east_column = read_setting_integer(s, "EASTING_COLUMN");
    const int north_column = read_setting_integer(s, "NORTHING_COLUMN");
    const int units = read_setting_integer(s, "OUTPUT_UNITS");
    const int decimals = read_setting_integer("OFFSET_2_UTM", "DECIMALS");
    const bool northern = read_setting_boolean("GENERAL", "NORTHERN_HEMISPHERE");
    const int datum = read_setting_integer("GENERAL", "UTM_DATUM");
    const bool automatic = read_setting_boolean("GENERAL", "UTM_AUTOZONE");
    const int fixed_zone = read_setting_integer("GENERAL", "UTM_ZONE");
    const bool metric = read_setting_boolean("GENERAL", "UTM_METRIC");
    status_message("Converting lon/lat offsets to cartesian coordinates ...");
    conversion_busy busy;
    const int zone = zone_of_first_row(lon_column, automatic, fixed_zone);
    for (int r = 1; r < rows(); ++r) {
        double lon = 0, lat = 0, ew = 0, ns = 0;
        if (!number(lon_column, r, lon) || !number(lat_column, r, lat)) continue;
        if (!number(ew_column, r, ew) || !number(ns_column, r, ns)) continue;
        // The origin in US survey feet, the offsets brought to feet.
        double e = 0, n = 0;
        std::string band;
        int out_zone = 0, meridian = 0;
        if (!latlon_to_utm(datum, false, zone, lon, lat, false, e, n, band, out_zone, meridian)) continue;
        if (metric) {
            ew *= us_survey_feet_per_metre;
            ns *= us_survey_feet_per_metre;
        }
        e += ew;
        n += ns;
        if (units == 2 || units == 3) {
            e *= metres_per_us_survey_foot;
            n *= metres_per_us_survey_foot;
        }
        if (units == 3) {
            double out_lon = 0, out_lat = 0;
            if (!utm_to_latlon(datum, zone, northern, e, n, true, out_lon, out_lat)) continue;
            e = out_lon;
            n = out_lat;
        }
        put(east_column, r, decimals, e);
        put(north_column, r, decimals, n);
        changed();
    }
}

// Decimal years

void TConvert::stardate()
{
    const char* s = "STARDATE";
    const int input = read_setting_integer(s, "INPUT_COLUMN");
    const int output = read_setting_integer(s, "OUTPUT_COLUMN");
    const int format = read_setting_integer(s, "INPUT_FORMAT");
    const bool previous = read_setting_boolean(s, "PREVIOUS_CENTURY");
    const int decimals = read_setting_integer(s, "DECIMALS");
    status_message("Converting dates to stardates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        const std::string& t = cell(input, r);
        if (conversion_trimmed(t).empty()) continue;
        double v = 0;
        if (!decimal_year_of_text(t, format, previous, v)) {
            // The rows done so far stay converted.
            message_box(dialog_kind::error, "Row " + int_to_text(r) + ": '" + conversion_trimmed(t) + "' is not a valid date.");
            return;
        }
        put(output, r, decimals, v);
        changed();
    }
}

// Planes and lines

bool TConvert::read_plane(int row, int direction_column, int dip_column, bool right_hand, plane_record& plane) const
{
    const std::string direction_text = conversion_trimmed(cell(direction_column, row));
    const std::string dip_text = conversion_trimmed(cell(dip_column, row));
    if (direction_text.empty() || dip_text.empty()) return false;
    double direction = 0;
    if (!read_azimuth_text(direction_text, direction)) return false;
    double dip = 0;
    // A dip that does not read would give a plane of no meaning: the row
    // is passed over as the rows of the other conversions are.
    if (!parse_coordinate_text(dip_text, dip)) return false;
    if (right_hand) {
        direction += 90;
        dip -= 90;
    }
    while (direction < 0) direction += 360;
    normalize_azimuth(direction);
    plane = {direction, dip};
    return true;
}

void TConvert::beta_pairs()
{
    const char* s = "BETA_PAIRS";
    const bool right_hand = read_setting_boolean(s, "RIGHT_HAND_RULE");
    const int dir1 = read_setting_integer(s, "DIR_1_COLUMN");
    const int dip1 = read_setting_integer(s, "DIP_1_COLUMN");
    const int dir2 = read_setting_integer(s, "DIR_2_COLUMN");
    const int dip2 = read_setting_integer(s, "DIP_2_COLUMN");
    const int bearing_column = read_setting_integer(s, "BEARING_COLUMN");
    const int plunge_column = read_setting_integer(s, "PLUNGE_COLUMN");
    status_message("Computing beta pairs ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        plane_record a, b;
        if (!read_plane(r, dir1, dip1, right_hand, a) || !read_plane(r, dir2, dip2, right_hand, b)) continue;
        double trend = 0, plunge = 0;
        if (beta_line(a.direction, a.dip, b.direction, b.dip, trend, plunge)) {
            if (take_column(bearing_column) && take_column(plunge_column))
                write_plane_line(grid_, r, bearing_column, plunge_column, trend, plunge, false);
        } else {
            set(bearing_column, r, "");
            set(plunge_column, r, "");
        }
        changed();
    }
}

void TConvert::beta_intersections()
{
    const char* s = "BETA_INTERSECTIONS";
    const int dir_column = read_setting_integer(s, "DIR_COLUMN");
    const int dip_column = read_setting_integer(s, "DIP_COLUMN");
    const bool right_hand = read_setting_boolean(s, "RIGHT_HAND_RULE");
    const std::string output_file = read_setting_string(s, "OUTPUT_FILE");
    const bool view = read_setting_boolean(s, "VIEW_OUTPUT");
    status_message("Computing beta intersections ...");
    conversion_busy busy;
    std::vector<plane_record> planes;
    for (int r = 1; r < rows(); ++r) {
        plane_record p;
        if (read_plane(r, dir_column, dip_column, right_hand, p)) planes.push_back(p);
    }
    status_message("   " + int_to_text_grouped(static_cast<int64_t>(planes.size())) + " records.");
    replacing_text_file file(output_file);
    if (!file.is_open()) {
        message_box(dialog_kind::error, file.open_failure());
        return;
    }
    std::ofstream& out = file.stream();
    const size_t count = planes.size();
    for (size_t i = 0; i < count && out; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            double trend = 0, plunge = 0;
            if (!beta_line(planes[i].direction, planes[i].dip, planes[j].direction, planes[j].dip, trend, plunge))
                continue;
            out << format_file_real(2, trend) << '\t' << format_file_real(2, plunge) << "\r\n";
        }
        if (count > 1) status_progress(static_cast<double>(i) / static_cast<double>(count - 1));
    }
    const std::string failure = file.commit();
    if (!failure.empty()) {
        message_box(dialog_kind::error, failure);
        return;
    }
    if (view)
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(output_file);
}

void TConvert::rotate_planes()
{
    const char* s = "ROTATE_PLANES";
    const int in_dir = read_setting_integer(s, "INPUT_DIRECTION_COLUMN");
    const int in_dip = read_setting_integer(s, "INPUT_DIP_COLUMN");
    const int out_dir = read_setting_integer(s, "OUTPUT_DIRECTION_COLUMN");
    const int out_dip = read_setting_integer(s, "OUTPUT_DIP_COLUMN");
    const bool right_in = read_setting_boolean(s, "RIGHT_HANDED_INPUT");
    const bool right_out = read_setting_boolean(s, "RIGHT_HANDED_OUTPUT");
    const double axis_bearing = read_setting_real(s, "AXIS_BEARING");
    const double axis_plunge = read_setting_real(s, "AXIS_PLUNGE");
    const double amount = read_setting_real(s, "ROTATION_AMOUNT");
    status_message("Rotating planes ...");
    conversion_busy busy;
    // The rotation matrix of the axis and the angle, from the quaternion.
    const xyz_point u = plane_line_vector(axis_bearing, axis_plunge);
    const double theta = -amount * conv_degree;
    const double w = std::cos(theta / 2), k = std::sin(theta / 2);
    const double qx = k * u.x, qy = k * u.y, qz = k * u.z;
    const double m[3][3] = {
        {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - w * qz), 2 * (qx * qz + w * qy)},
        {2 * (qx * qy + w * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - w * qx)},
        {2 * (qx * qz - w * qy), 2 * (qy * qz + w * qx), 1 - 2 * (qx * qx + qy * qy)},
    };
    for (int r = 1; r < rows(); ++r) {
        plane_record p;
        if (!read_plane(r, in_dir, in_dip, right_in, p)) continue;
        const xyz_point v = plane_line_vector(p.direction, p.dip);
        const double vx = m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z;
        const double vy = m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z;
        const double vz = m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z;
        double a = 0;
        if (std::fabs(vz) < 1e-14) a = 90;
        else if (std::fabs(vx) < 1e-14) a = 0;
        else a = std::atan(std::fabs(vx / vz)) / conv_degree;
        if (vx >= 0 && vz < 0) a = 180 - a;
        else if (vx < 0 && vz >= 0) a = 360 - a;
        else if (vx < 0 && vz < 0) a = 180 + a;
        const double plunge = std::asin(std::clamp(-vy, -1.0, 1.0)) / conv_degree;
        if (take_column(out_dir) && take_column(out_dip)) write_plane_line(grid_, r, out_dir, out_dip, a, plunge, right_out);
        changed();
    }
}

// DXF vertices

void TConvert::dxf_to_grid()
{
    const char* s = "DXF2XYZ";
    const std::string input = read_setting_string(s, "INPUT_FILE");
    const int x_column = read_setting_integer(s, "X_COLUMN");
    const int y_column = read_setting_integer(s, "Y_COLUMN");
    const int z_column = read_setting_integer(s, "Z_COLUMN");
    const int first_row = read_setting_integer(s, "STARTING_ROW");
    const int interval = read_setting_integer(s, "DECIMATION_INTERVAL");
    conversion_busy busy;
    if (extract_dxf_vertices(&grid_, input, false, interval, first_row, z_column, y_column, x_column, ' ', {}).written > 0)
        changed();
}

void TConvert::dxf_to_text()
{
    const char* s = "DXF2XYZ_ASCII";
    const std::string input = read_setting_string(s, "INPUT_FILE");
    const std::string output = read_setting_string(s, "ASCII_FILE");
    const int interval = read_setting_integer(s, "DECIMATION_INTERVAL");
    const int delimiter = read_setting_integer(s, "DELIMITER");
    conversion_busy busy;
    extract_dxf_vertices(nullptr, input, true, interval, 1, 3, 2, 1, static_cast<char>(delimiter), output);
}

// The fields of a date text, split at the separator.
bool stardate_fields(const std::string& text, char separator, int fields[3])
{
    int n = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string part = conversion_trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (n == 3 || part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        fields[n++] = std::stoi(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return n == 3;
}

// The order of day, month and year in the locale's short date: the
// positions of d, M and y in its pattern.
void stardate_field_order(int& day, int& month, int& year)
{
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = pattern.indexOf('d'), m = pattern.indexOf('M'), y = pattern.indexOf('y');
    if (d < 0 || m < 0 || y < 0) {
        day = 1, month = 0, year = 2;
        return;
    }
    day = static_cast<int>((d > m) + (d > y));
    month = static_cast<int>((m > d) + (m > y));
    year = static_cast<int>((y > d) + (y > m));
}

int stardate_full_year(int year)
{
    // Two-digit years fall in the present century.
    if (year < 100) year += QDate::currentDate().year() / 100 * 100;
    return year;
}

double stardate_value(int year, int month, int day, bool previous_century)
{
    if (previous_century && year > 2050) year -= 100;
    double v = year + (month - 1) / 12.0 + day / 365.0;
    if (std::floor(v) > year) v = year + 0.999;
    return v;
}

} // namespace

bool decimal_year_of_text(const std::string& original, int input_format, bool previous_century, double& value)
{
    const std::string text = upper_case(conversion_trimmed(original));
    auto separator_of = [&](char fallback) {
        if (text.find('-') != std::string::npos) return '-';
        if (text.find('\\') != std::string::npos) return '\\';
        if (text.find('/') != std::string::npos) return '/';
        return fallback;
    };
    if (input_format == 1) {
        const char separator = separator_of('/');
        const size_t at = text.find(separator);
        const std::string month_part = text.substr(0, at);
        int year = 0;
        if (at != std::string::npos) year = str_to_int_def(conversion_trimmed(text.substr(at + 1)), 0);
        static const char* const names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        int month = 0;
        for (int i = 0; i < 12; ++i)
            if (month_part.find(names[i]) != std::string::npos) month = i + 1;
        // The middle of the month: the 15th, whatever the locale's order.
        if (month == 0 || year < 0) return false;
        year = stardate_full_year(year);
        if (!QDate(year, month, 15).isValid()) return false;
        value = stardate_value(year, month, 15, previous_century);
        return true;
    }
    if (input_format == 2) {
        const QString own = QLocale().dateFormat(QLocale::ShortFormat);
        char own_separator = '/';
        for (QChar c : own)
            if (!c.isLetter()) {
                own_separator = c.toLatin1();
                break;
            }
        int fields[3];
        if (!stardate_fields(text, separator_of(own_separator), fields)) return false;
        int d = 0, m = 0, y = 0;
        stardate_field_order(d, m, y);
        const int year = stardate_full_year(fields[y]);
        const QDate date(year, fields[m], fields[d]);
        if (!date.isValid()) return false;
        value = stardate_value(date.year(), date.month(), date.day(), previous_century);
        return true;
    }
    return false;
}

bool beta_line(double direction1, double dip1, double direction2, double dip2, double& trend, double& plunge)
{
    if (direction1 == direction2 && dip1 == dip2) return false;
    const xyz_point a = plane_beta_vector(direction1 * conv_degree, dip1 * conv_degree);
    const xyz_point b = plane_beta_vector(direction2 * conv_degree, dip2 * conv_degree);
    const double x = a.y * b.z - a.z * b.y;
    const double y = a.z * b.x - a.x * b.z;
    const double z = a.x * b.y - a.y * b.x;
    // Parallel planes have no common line.
    const double size = std::sqrt(x * x + y * y + z * z);
    const double scale = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    if (!(size > 1e-12 * scale)) return false;
    const double c = std::sqrt(x * x + y * y);
    double t = c == 0 ? 90 : std::asin(std::clamp(std::fabs(x) / c, 0.0, 1.0)) / conv_degree;
    if (x >= 0 && y < 0) t = 180 - t;
    else if (x < 0 && y < 0) t = 180 + t;
    else if (x < 0 && y >= 0) t = 360 - t;
    plunge = std::asin(std::clamp(std::fabs(z) / std::sqrt(c * c + z * z), 0.0, 1.0)) / conv_degree;
    if (z < 0) t += 180;
    while (t > 360) t -= 360;
    normalize_azimuth(t);
    trend = t;
    return true;
}

void run_datasheet_conversion(int mode, datasheet_grid& grid)
{
    {
        TConvert convert(grid);
        convert.run(mode);
    }
    if (grid.Tag) refresh_grid(&grid);
    status_done();
}

void register_conversion_routines()
{
    register_routine(routine::run_datasheet_conversion, [](int mode, datasheet_grid& grid) {
        run_datasheet_conversion(mode, grid);
    });
}
