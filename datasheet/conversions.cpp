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
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/computation_options.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/dxf_vertices.h"
#include "datasheet/grid_operations.h"
#include "datasheet/result_file.h"
#include "datasheet/routine_ids.h"

namespace {

// Radians per degree: multiplying by it takes an angle into the trigonometric functions, dividing
// by it brings an arc function's result back to degrees.
constexpr double conv_degree = std::numbers::pi / 180.0;

// The hourglass while a conversion runs.
struct conversion_busy {
    // The constructor and destructor pair the two calls, so the busy state also ends on an early
    // return, as when stardate meets a bad date.
    conversion_busy() { begin_busy(); }
    ~conversion_busy() { end_busy(); }
    // A copy would end the busy state a second time for a single begin, hence no copying.
    conversion_busy(const conversion_busy&) = delete;
    conversion_busy& operator=(const conversion_busy&) = delete;
};

// trim_text works in place, so a copy is trimmed and the text of the cell stays as it was.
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
    // The text is upper-cased for the test only, so that n45e is taken as a quadrant bearing just
    // as N45E is.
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

// Folds any direction and plunge into a form fit for the sheet and writes both with two decimals.
// With right_handed it undoes the step read_plane takes for right-hand input: strike 40, dip 30 is
// read as direction 130, dip -60; here q is 30, so dip 30 and direction 130 - 90 = 40 come back.
void write_plane_line(datasheet_grid& grid, int row, int direction_column, int dip_column, double azimuth, double plunge,
                bool right_handed)
{
    double dip = plunge;
    double direction = azimuth;
    if (right_handed) {
        // A pole given as a line back to the plane it stands on: strike
        // by the right-hand rule and dip.
        const double q = plunge + 90;
        // The pole points downward here. A pole of azimuth 100 and plunge 20 gives q = 110, hence
        // dip 70 and strike 190: the plane dips towards 280, away from its pole, and 280 lies 90
        // to the right of the strike.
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
        // Example: azimuth 30 with plunge 120 becomes direction 210 with dip 60.
        direction = azimuth + 180;
    } else if (plunge < 0) {
        // An upward line is written as the same line pointing down.
        dip = -plunge;
        // Example: azimuth 30 with plunge -20 becomes direction 210 with dip 20.
        direction = azimuth + 180;
    }
    while (direction < 0) direction += 360;
    // The loop before this has already lifted a negative direction, such as 40 - 90 = -50, to 310.
    normalize_azimuth(direction);
    // These writes go straight to the grid and not through TConvert::set, so the caller must have
    // widened the sheet with take_column for both columns first.
    grid.SetCell(direction_column, row, format_real(2, direction));
    grid.SetCell(dip_column, row, format_real(2, dip));
}

// Unit vector of a line whose plunge counts positive downward, hence the minus on the up part.
// Azimuth 90 with plunge 30 gives about (0.866, -0.5, 0): east and down. rotate_planes relies on
// the length being 1 and on this order of the axes.
xyz_point plane_line_vector(double azimuth, double plunge)
{
    const double a = azimuth * conv_degree;
    const double p = plunge * conv_degree;
    // (east, up, north)
    return {std::cos(p) * std::sin(a), -std::sin(p), std::cos(p) * std::cos(a)};
}

// One conversion over one sheet. The row routines share a pattern: read the input cells of a row,
// pass the row over if one does not parse, compute, then write through put or set. A column that
// cannot be written does not stop the rows; it is remembered in refused_column_ and reported by
// run at the end.
class TConvert {
public:
    // Grid, options and context are held by reference and must outlive the object.
    TConvert(datasheet_grid& grid, const conversion_options& options, run_context& context)
        : grid_(grid), o_(options), context_(context) {}
    io_error run(int mode);

private:
    // The count includes row 0, which the loops leave out by starting at 1: a sheet of 11 rows has
    // its data in rows 1 to 10.
    int rows() const { return grid_.RowCount(); }
    // Gives a reference to the grid's own text, so a caller should be done with it before writing
    // to the sheet; stardate finishes with its text before it calls put.
    const std::string& cell(int col, int row) const { return grid_.Cell(col, row); }
    // False when the cell does not parse as a number; the row loops then skip the row and leave
    // its output cells as they were.
    bool number(int col, int row, double& value) const { return parse_coordinate_text(cell(col, row), value); }
    void put(int col, int row, int decimals, double value) { set(col, row, format_real(decimals, value)); }
    // Writes a cell, widening the sheet first when the column lies beyond
    // its last one (a loaded sheet is only as wide as its file); a column
    // beyond the datasheet's last is not written and named after the run.
    void set(int col, int row, std::string text)
    {
        if (take_column(col)) grid_.SetCell(col, row, std::move(text));
    }
    // Makes a column writable, or returns false if it cannot be. A negative column is refused
    // silently; only one past the datasheet's last is remembered for the message. Code that writes
    // to the grid directly must call this first.
    bool take_column(int col)
    {
        if (col > datasheet_max_column_index) {
            // Only the first refused column is kept, so a sheet of a thousand rows leads to one
            // message and not a thousand.
            if (refused_column_ == 0) refused_column_ = col;
            return false;
        }
        // Columns count from 0, so writing to column 7 needs a width of 8.
        if (col >= grid_.ColCount()) grid_.SetColCount(col + 1);
        return col >= 0;
    }
    // Called after a row has been dealt with, so a run in which no row could be read leaves the
    // Tag alone.
    void changed() { grid_.Tag = 1; }
    bool read_plane(int row, int direction_column, int dip_column, bool right_hand, plane_record& plane) const;
    int zone_of_first_row(int longitude_column, bool automatic, int zone) const;

    // The routines that return io_error can fail as a whole, on a bad date or a file; the void
    // ones just pass over the rows they cannot use.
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
    io_error stardate();
    void beta_pairs();
    io_error beta_intersections();
    void rotate_planes();
    io_error dxf_to_grid();
    io_error dxf_to_text();

    datasheet_grid& grid_;
    const conversion_options& o_;
    run_context& context_;
    // Index of the first column that take_column refused for lying too far right; 0 means none
    // was.
    int refused_column_ = 0;
};

// Runs the routine of the mode, then turns a refused column into an error. By then the rows have
// been gone through, so results bound for other columns may already be in the sheet although the
// run is returned as failed.
io_error TConvert::run(int mode)
{
    io_error failure;
    switch (mode) {
    case 2: azimuth_to_quadrant(); break;
    case 3: failure = beta_intersections(); break;
    case 4: beta_pairs(); break;
    case 6: decimal_to_dms(); break;
    case 7: dms_to_decimal(); break;
    case 8: failure = dxf_to_grid(); break;
    case 9: failure = dxf_to_text(); break;
    case 10: lon_lat_to_utm(); break;
    case 11: lon_lat_offset_to_utm(); break;
    case 12: polar_to_xy(); break;
    case 13: quadrant_to_azimuth(); break;
    case 14: rescale_xy(); break;
    case 15: rotate_planes(); break;
    case 16: rotate_xy(); break;
    case 17: failure = stardate(); break;
    case 18: strike_to_dip_direction(); break;
    case 19: utm_to_lon_lat(); break;
    case 21: xy_to_polar(); break;
    case 22: xyz_to_polar(); break;
    case 23: shift_xy(); break;
    // An unknown mode does nothing and counts as success, without a message.
    default: return {};
    }
    if (refused_column_ != 0) {
        context_.error("Column " + int_to_text(refused_column_) +
                                            " lies beyond the datasheet's last column (" +
                                            int_to_text(datasheet_max_column_index) + "); nothing was written to it.");
        // A failure of the routine itself takes precedence. told_failure is what this class
        // returns once the message has been given.
        if (!failure.failed()) failure = told_failure();
    }
    return failure;
}

// Bearings and angles

void TConvert::azimuth_to_quadrant()
{
    const int input = o_.bearing.input;
    const int output = o_.bearing.output;
    const int decimals = o_.bearing.decimals;
    context_.status("Converting azimuth format bearings to quadrant format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double a = 0;
        // Only plain numbers are converted; a cell that does not parse keeps its row's output cell
        // unchanged.
        if (!number(input, r, a)) continue;
        set(output, r, azimuth_to_quadrant_text(decimals, a));
        changed();
    }
}

void TConvert::quadrant_to_azimuth()
{
    const int input = o_.bearing.input;
    const int output = o_.bearing.output;
    const int decimals = o_.bearing.decimals;
    context_.status("Converting quadrant format bearings to azimuth format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        // Cells that already hold a plain number are accepted as well and come out as the same
        // azimuth with the chosen decimals, so a column of mixed notations ends up uniform.
        const std::string t = conversion_trimmed(cell(input, r));
        double a = 0;
        if (t.empty() || !read_azimuth_text(t, a)) continue;
        put(output, r, decimals, a);
        changed();
    }
}

// Takes the strike by the right-hand rule, where the plane dips to the right of it, so the dip
// direction is 90 degrees further clockwise. The strike may be a number or a quadrant bearing.
void TConvert::strike_to_dip_direction()
{
    const int input = o_.bearing.input;
    const int output = o_.bearing.output;
    context_.status("Converting strikes to dip-direction ...");
    for (int r = 1; r < rows(); ++r) {
        const std::string t = conversion_trimmed(cell(input, r));
        double a = 0;
        if (t.empty() || !read_azimuth_text(t, a)) continue;
        // A strike of 300 gives 390, which has to be brought back into the circle as 30.
        a += 90;
        normalize_azimuth(a);
        put(output, r, 2, a);
        changed();
    }
}

void TConvert::decimal_to_dms()
{
    const int input = o_.dms.decimal_column;
    const int deg_column = o_.dms.deg_column;
    const int min_column = o_.dms.min_column;
    const int sec_column = o_.dms.sec_column;
    const int decimals = o_.dms.decimals;
    context_.status("Converting decimal degrees to degree/minute/second format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double v = 0;
        if (!number(input, r, v)) continue;
        int d = 0, m = 0;
        double sec = 0;
        // Degrees and minutes come back as whole numbers and are written as such; only the seconds
        // carry a fraction, so the decimals setting applies to them alone.
        degrees_to_dms(d, m, sec, v);
        set(deg_column, r, int_to_text(d));
        set(min_column, r, int_to_text(m));
        put(sec_column, r, decimals, sec);
        changed();
    }
}

void TConvert::dms_to_decimal()
{
    const int deg_column = o_.dms.deg_column;
    const int min_column = o_.dms.min_column;
    const int sec_column = o_.dms.sec_column;
    const int output = o_.dms.decimal_column;
    const int decimals = o_.dms.decimals;
    context_.status("Converting degree/minute/second data to decimal degree format ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double d = 0, m = 0, sec = 0;
        // All three parts must parse; a row with two good parts is skipped and not converted with
        // a 0 for the third.
        if (!number(deg_column, r, d) || !number(min_column, r, m) || !number(sec_column, r, sec)) continue;
        // The sign stands on the first part that is not 0.
        double v = std::fabs(d) + std::fabs(m) / 60 + std::fabs(sec) / 3600;
        // The parts are summed without sign and the sign is put on the total. So -12, 30, 0 gives
        // -12.5, where adding the signed parts would give -11.5, and 0, -30, 0 gives -0.5.
        if (d < 0 || m < 0 || sec < 0) v = -v;
        put(output, r, decimals, v);
        changed();
    }
}

// Planar coordinates

void TConvert::polar_to_xy()
{
    const int ox_column = o_.polar_to_xy.origin_x_column;
    const int oy_column = o_.polar_to_xy.origin_y_column;
    const int bearing_column = o_.polar_to_xy.bearing_column;
    const int distance_column = o_.polar_to_xy.distance_column;
    const int east_column = o_.polar_to_xy.east_column;
    const int north_column = o_.polar_to_xy.north_column;
    const bool column_origin = o_.polar_to_xy.column_origin;
    const double x_origin = o_.polar_to_xy.x_origin;
    const double y_origin = o_.polar_to_xy.y_origin;
    const int decimals = o_.polar_to_xy.decimals;
    context_.status("Convering polar coordinates to cartesian coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        // The origin starts as the fixed one from the options and is replaced by the row's own
        // when the origin comes from columns.
        double x0 = x_origin, y0 = y_origin, bearing = 0, distance = 0;
        // A row whose own origin does not parse is skipped; it does not fall back to the fixed
        // origin.
        if (column_origin && (!number(ox_column, r, x0) || !number(oy_column, r, y0))) continue;
        if (!number(bearing_column, r, bearing) || !number(distance_column, r, distance)) continue;
        double x = 0, y = 0;
        // Bearings run clockwise from north: from the origin (100, 200), bearing 90 and distance
        // 10 lead to (110, 200).
        point_at_azimuth(x, y, x0, y0, bearing, distance);
        put(east_column, r, decimals, x);
        put(north_column, r, decimals, y);
        changed();
    }
}

void TConvert::xy_to_polar()
{
    const int x_column = o_.xy_to_polar.x_column;
    const int y_column = o_.xy_to_polar.y_column;
    const int bearing_column = o_.xy_to_polar.bearing_column;
    const int distance_column = o_.xy_to_polar.distance_column;
    const double x0 = o_.xy_to_polar.x_origin;
    const double y0 = o_.xy_to_polar.y_origin;
    const int decimals = o_.xy_to_polar.decimals;
    context_.status("Converting cartesian coordinates to polar coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(x_column, r, x) || !number(y_column, r, y)) continue;
        double a = 0, d = 0;
        // The reverse of polar_to_xy: bearing and distance are those from the fixed origin to the
        // point, and both are written with the same number of decimals.
        azimuth_and_distance(a, d, x0, y0, x, y);
        put(bearing_column, r, decimals, a);
        put(distance_column, r, decimals, d);
        changed();
    }
}

// Treats the rows as stations along a path. Each readable row is measured from the readable row
// before it, not from a fixed origin, and the distance written is the length of the path so far.
// The order of the rows therefore matters.
void TConvert::xyz_to_polar()
{
    const int x_column = o_.xyz_to_polar.x_column;
    const int y_column = o_.xyz_to_polar.y_column;
    const int z_column = o_.xyz_to_polar.z_column;
    const int distance_column = o_.xyz_to_polar.distance_column;
    const int bearing_column = o_.xyz_to_polar.bearing_column;
    const int inclination_column = o_.xyz_to_polar.inclination_column;
    const int distance_decimals = o_.xyz_to_polar.distance_decimals;
    const int bearing_decimals = o_.xyz_to_polar.bearing_decimals;
    const int inclination_decimals = o_.xyz_to_polar.inclination_decimals;
    context_.status("Converting cartesian xyz coordinates to polar coordinates ...");
    conversion_busy busy;
    // The running distance less and plus 3 go to columns 9 and 10, but
    // only into empty cells: data there is kept and named in one warning.
    constexpr int below_column = 9, above_column = 10;
    // One flag for each of the two extra columns, set when a cell there was found filled.
    bool kept[2] = {false, false};
    // Because only empty cells are filled, a second run over the same rows finds the figures of
    // the first run there, keeps them and warns.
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
        // These starting values are what the first readable row gets, as it has no predecessor:
        // azimuth 0, straight down, at distance 0.
        double azimuth = 0, inclination = -90;
        if (!first) {
            double from_vertical = 0, length = 0;
            // The inclination is worked out anew from the rise, so that it counts from the
            // horizontal and upward is positive. From (0, 0, 0) to (3, 0, 4) the length is 5 and
            // the inclination asin(0.8), about 53.13. Two equal points give 0 instead of a
            // division by zero, and the clamp keeps rounding from pushing the ratio outside the
            // range of asin.
            points_to_azimuth_inclination(previous, p, azimuth, from_vertical, length);
            inclination = length > 0 ? std::asin(std::clamp((p.z - previous.z) / length, -1.0, 1.0)) / conv_degree : 0;
            running += length;
        }
        // Only rows that parsed get here, so after an unreadable row the next leg starts from the
        // last good point.
        first = false;
        previous = p;
        put(distance_column, r, distance_decimals, running);
        put(bearing_column, r, bearing_decimals, azimuth);
        put(inclination_column, r, inclination_decimals, inclination);
        // Done after the three main columns are written: if one of those is column 9 or 10, its
        // fresh value counts as data and is not overwritten. With a running distance of 5 the two
        // cells get 2 and 8.
        band(below_column, r, running - 3, kept[0]);
        band(above_column, r, running + 3, kept[1]);
        changed();
    }
    // Index 0 stands for column 9 and index 1 for column 10, so there are at most two warnings,
    // given after the last row.
    for (int i = 0; i < 2; ++i)
        if (kept[i])
            context_.warn("Column " + int_to_text(below_column + i) +
                                                  " holds data; its cells were kept and not given the distance " +
                                                  (i == 0 ? "less 3." : "plus 3."));
}

void TConvert::shift_xy()
{
    const int xi = o_.xy_transform.x_input;
    const int yi = o_.xy_transform.y_input;
    const int xo = o_.xy_transform.x_output;
    const int yo = o_.xy_transform.y_output;
    const double dx = o_.xy_transform.x_amount;
    const double dy = o_.xy_transform.y_amount;
    const int decimals = o_.xy_transform.decimals;
    context_.status("Translating (shifting) coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        // Both inputs were read before the first write, so the output columns may be the input
        // columns, even exchanged. The same holds for rescale_xy and rotate_xy.
        put(xo, r, decimals, x + dx);
        put(yo, r, decimals, y + dy);
        changed();
    }
}

void TConvert::rescale_xy()
{
    const int xi = o_.xy_transform.x_input;
    const int yi = o_.xy_transform.y_input;
    const int xo = o_.xy_transform.x_output;
    const int yo = o_.xy_transform.y_output;
    const double sx = o_.xy_transform.x_amount;
    const double sy = o_.xy_transform.y_amount;
    const int decimals = o_.xy_transform.decimals;
    context_.status("Rescaling coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        // The scaling is about the point (0, 0), not the middle of the data, so coordinates far
        // from zero also move: with a factor of 0.1, x = 250 becomes 25.
        put(xo, r, decimals, x * sx);
        put(yo, r, decimals, y * sy);
        changed();
    }
}

// Rotates by way of polar coordinates: the bearing and distance of a point from the origin are
// found, the angle is added to the bearing and the point is set out again at the same distance.
void TConvert::rotate_xy()
{
    const int xi = o_.xy_transform.x_input;
    const int yi = o_.xy_transform.y_input;
    const int xo = o_.xy_transform.x_output;
    const int yo = o_.xy_transform.y_output;
    const double x0 = o_.xy_transform.x_amount;
    const double y0 = o_.xy_transform.y_amount;
    const double angle = o_.xy_transform.angle;
    const int decimals = o_.xy_transform.decimals;
    context_.status("Rotating coordinates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        double x = 0, y = 0;
        if (!number(xi, r, x) || !number(yi, r, y)) continue;
        double a = 0, d = 0;
        azimuth_and_distance(a, d, x0, y0, x, y);
        // Since bearings grow clockwise, a positive angle turns clockwise: about (0, 0) an angle
        // of 90 takes (0, 10) to (10, 0). The origin itself stays where it is, its distance being
        // 0.
        point_at_azimuth(x, y, x0, y0, a + angle, d);
        put(xo, r, decimals, x);
        put(yo, r, decimals, y);
        changed();
    }
}

// Geographic coordinates

int TConvert::zone_of_first_row(int longitude_column, bool automatic, int zone) const
{
    // One zone is chosen for the whole sheet, from row 1 alone, so that all the results lie on the
    // same grid even where the data cross a zone boundary. A longitude of -105 gives zone 13. If
    // that cell does not parse or the zone falls outside 1 to 60, the zone from the options is
    // used.
    double longitude = 0;
    if (automatic && rows() > 1 && number(longitude_column, 1, longitude)) {
        const int z = utm_zone_from_longitude(longitude);
        if (z >= 1 && z <= 60) return z;
    }
    return zone;
}

void TConvert::lon_lat_to_utm()
{
    const int lon_column = o_.utm.lon_column;
    const int lat_column = o_.utm.lat_column;
    const int x_column = o_.utm.x_column;
    const int y_column = o_.utm.y_column;
    const int decimals = o_.utm.decimals;
    const int datum = o_.utm.utm.datum;
    const bool automatic = o_.utm.utm.automatic_zone;
    const int fixed_zone = o_.utm.utm.zone;
    const bool metric = o_.utm.utm.metric;
    context_.status("Converting Longitude/Latitude coordinates to UTMs ...");
    conversion_busy busy;
    // Settled once before the loop; choosing it row by row could mix coordinates of different
    // zones in one column.
    const int zone = zone_of_first_row(lon_column, automatic, fixed_zone);
    for (int r = 1; r < rows(); ++r) {
        double lon = 0, lat = 0;
        if (!number(lon_column, r, lon) || !number(lat_column, r, lat)) continue;
        double e = 0, n = 0;
        std::string band;
        int out_zone = 0, meridian = 0;
        // A point the projection refuses is skipped like an unreadable row. The band, zone and
        // meridian it hands back are not written to the sheet.
        if (!latlon_to_utm(datum, false, zone, lon, lat, metric, e, n, band, out_zone, meridian)) continue;
        put(x_column, r, decimals, e);
        put(y_column, r, decimals, n);
        changed();
    }
}

void TConvert::utm_to_lon_lat()
{
    const int x_column = o_.utm.x_column;
    const int y_column = o_.utm.y_column;
    const int lon_column = o_.utm.lon_column;
    const int lat_column = o_.utm.lat_column;
    const int decimals = o_.utm.decimals;
    const bool northern = o_.utm.utm.northern;
    const int datum = o_.utm.utm.datum;
    // An easting repeats from zone to zone and cannot tell its own, so zone and hemisphere come
    // from the options here and the automatic setting plays no part.
    const int zone = o_.utm.utm.zone;
    const bool metric = o_.utm.utm.metric;
    context_.status("Converting UTMs to Longitude/Latitude ...");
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

// Projects each longitude and latitude, adds the east-west and north-south offsets in feet, then
// converts the sum to the wanted units. Units 2 gives metres, 3 longitude and latitude, and any
// other value leaves feet.
void TConvert::lon_lat_offset_to_utm()
{
    const int lon_column = o_.offset_to_utm.lon_column;
    const int lat_column = o_.offset_to_utm.lat_column;
    const int ew_column = o_.offset_to_utm.ew_column;
    const int ns_column = o_.offset_to_utm.ns_column;
    const int east_column = o_.offset_to_utm.east_column;
    const int north_column = o_.offset_to_utm.north_column;
    const int units = o_.offset_to_utm.units;
    const int decimals = o_.offset_to_utm.decimals;
    const bool northern = o_.offset_to_utm.utm.northern;
    const int datum = o_.offset_to_utm.utm.datum;
    const bool automatic = o_.offset_to_utm.utm.automatic_zone;
    const int fixed_zone = o_.offset_to_utm.utm.zone;
    const bool metric = o_.offset_to_utm.utm.metric;
    context_.status("Converting lon/lat offsets to cartesian coordinates ...");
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
        // The metric flag is passed as false whatever the setting, because the sum below is formed
        // in feet; the setting only tells the unit of the offsets.
        if (!latlon_to_utm(datum, false, zone, lon, lat, false, e, n, band, out_zone, meridian)) continue;
        // Metric offsets are brought to feet before the sum: 100 metres become about 328.08 feet.
        if (metric) {
            ew *= us_survey_feet_per_metre;
            ns *= us_survey_feet_per_metre;
        }
        e += ew;
        n += ns;
        // Units 3 passes through metres too, since the projection back to longitude and latitude
        // below is called with metric coordinates.
        if (units == 2 || units == 3) {
            e *= metres_per_us_survey_foot;
            n *= metres_per_us_survey_foot;
        }
        if (units == 3) {
            double out_lon = 0, out_lat = 0;
            // Uses the zone of the forward projection, as another zone would place the point
            // elsewhere. If it fails the row is skipped with nothing written.
            if (!utm_to_latlon(datum, zone, northern, e, n, true, out_lon, out_lat)) continue;
            // From here on e and n hold longitude and latitude, so the two writes below serve all
            // the units, with the same decimals.
            e = out_lon;
            n = out_lat;
        }
        put(east_column, r, decimals, e);
        put(north_column, r, decimals, n);
        changed();
    }
}

// Decimal years

io_error TConvert::stardate()
{
    const int input = o_.stardate.input;
    const int output = o_.stardate.output;
    const int format = o_.stardate.format;
    const bool previous = o_.stardate.previous_century;
    const int decimals = o_.stardate.decimals;
    context_.status("Converting dates to stardates ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        const std::string& t = cell(input, r);
        if (conversion_trimmed(t).empty()) continue;
        double v = 0;
        if (!decimal_year_of_text(t, format, previous, v)) {
            // The rows done so far stay converted.
            context_.error("Row " + int_to_text(r) + ": '" + conversion_trimmed(t) + "' is not a valid date.");
            return told_failure();
        }
        put(output, r, decimals, v);
        changed();
    }
    return {};
}

// Planes and lines

bool TConvert::read_plane(int row, int direction_column, int dip_column, bool right_hand, plane_record& plane) const
{
    // Both texts must be present and readable. The record is filled only on success, so a false
    // return leaves the caller's record untouched.
    const std::string direction_text = conversion_trimmed(cell(direction_column, row));
    const std::string dip_text = conversion_trimmed(cell(dip_column, row));
    if (direction_text.empty() || dip_text.empty()) return false;
    double direction = 0;
    if (!read_azimuth_text(direction_text, direction)) return false;
    double dip = 0;
    // A dip that does not read would give a plane of no meaning: the row
    // is passed over as the rows of the other conversions are.
    if (!parse_coordinate_text(dip_text, dip)) return false;
    // Turns strike and dip into the pole of the plane. Strike 40 with dip 30 gives direction 130
    // and dip -60, a line rising at 60 degrees towards the dip direction. write_plane_line with
    // right_handed set reverses this.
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
    const bool right_hand = o_.beta_pairs.right_hand;
    const int dir1 = o_.beta_pairs.dir1;
    const int dip1 = o_.beta_pairs.dip1;
    const int dir2 = o_.beta_pairs.dir2;
    const int dip2 = o_.beta_pairs.dip2;
    const int bearing_column = o_.beta_pairs.bearing_column;
    const int plunge_column = o_.beta_pairs.plunge_column;
    context_.status("Computing beta pairs ...");
    conversion_busy busy;
    for (int r = 1; r < rows(); ++r) {
        plane_record a, b;
        // Both planes of the row must be readable, else its output cells are left as they are.
        if (!read_plane(r, dir1, dip1, right_hand, a) || !read_plane(r, dir2, dip2, right_hand, b)) continue;
        double trend = 0, plunge = 0;
        if (beta_line(a.direction, a.dip, b.direction, b.dip, trend, plunge)) {
            // Both columns are claimed before the write, so if either is refused neither value is
            // written. The result is a line, so it is written as trend and plunge even when the
            // input follows the right-hand rule.
            if (take_column(bearing_column) && take_column(plunge_column))
                write_plane_line(grid_, r, bearing_column, plunge_column, trend, plunge, false);
        } else {
            set(bearing_column, r, "");
            set(plunge_column, r, "");
        }
        changed();
    }
}

// Reads all the planes first, then intersects each with every later one and writes trend and
// plunge to a text file, a pair to a line. The work grows with the square of the count: 100 planes
// make 4950 pairs.
io_error TConvert::beta_intersections()
{
    const int dir_column = o_.beta_intersections.dir_column;
    const int dip_column = o_.beta_intersections.dip_column;
    const bool right_hand = o_.beta_intersections.right_hand;
    const std::string output_file = o_.beta_intersections.output_file;
    context_.status("Computing beta intersections ...");
    conversion_busy busy;
    // Holds only the rows that could be read, so positions in it are not row numbers.
    std::vector<plane_record> planes;
    for (int r = 1; r < rows(); ++r) {
        plane_record p;
        if (read_plane(r, dir_column, dip_column, right_hand, p)) planes.push_back(p);
    }
    context_.status("   " + int_to_text_grouped(static_cast<int64_t>(planes.size())) + " records.");
    replacing_text_file file(output_file);
    // Tested before the pair loop, so a file that cannot be opened costs no computing.
    if (!file.is_open()) {
        context_.error(file.open_failure());
        return told_failure();
    }
    std::ofstream& out = file.stream();
    const size_t count = planes.size();
    // A stream that has gone bad ends the loop at the next plane instead of working through all
    // the remaining pairs.
    for (size_t i = 0; i < count && out; ++i) {
        // Starting at i + 1 takes each pair once and no plane with itself. Pairs without a common
        // line give no output line.
        for (size_t j = i + 1; j < count; ++j) {
            double trend = 0, plunge = 0;
            if (!beta_line(planes[i].direction, planes[i].dip, planes[j].direction, planes[j].dip, trend, plunge))
                continue;
            out << format_file_real(2, trend) << '\t' << format_file_real(2, plunge) << "\r\n";
        }
        // The guard avoids a division by zero for a single plane. With 5 planes the progress runs
        // 0, 0.25, 0.5, 0.75, 1.
        if (count > 1) context_.progress(static_cast<double>(i) / static_cast<double>(count - 1));
    }
    // The file counts as written only if commit returns an empty text; otherwise that text is the
    // message.
    const std::string failure = file.commit();
    if (!failure.empty()) {
        context_.error(failure);
        return told_failure();
    }
    return {};
}

// Each plane is turned into a unit vector, rotated about the axis and turned back into direction
// and plunge. The notations of input and output are chosen separately, so the routine can also
// change from one to the other.
void TConvert::rotate_planes()
{
    const int in_dir = o_.rotate_planes.in_dir;
    const int in_dip = o_.rotate_planes.in_dip;
    const int out_dir = o_.rotate_planes.out_dir;
    const int out_dip = o_.rotate_planes.out_dip;
    const bool right_in = o_.rotate_planes.right_in;
    const bool right_out = o_.rotate_planes.right_out;
    const double axis_bearing = o_.rotate_planes.axis_bearing;
    const double axis_plunge = o_.rotate_planes.axis_plunge;
    const double amount = o_.rotate_planes.amount;
    context_.status("Rotating planes ...");
    conversion_busy busy;
    // The rotation matrix of the axis and the angle, from the quaternion.
    const xyz_point u = plane_line_vector(axis_bearing, axis_plunge);
    // The axes (east, up, north) form a left-handed set, so the angle is negated to make a
    // positive amount turn clockwise when looking along the axis. About a horizontal axis of
    // bearing 0, an amount of 90 takes a vector pointing up to one pointing east.
    const double theta = -amount * conv_degree;
    // A quaternion takes half the angle. With the axis of length 1 its own length is 1 too,
    // without which the matrix would also stretch the vectors.
    const double w = std::cos(theta / 2), k = std::sin(theta / 2);
    const double qx = k * u.x, qy = k * u.y, qz = k * u.z;
    // Rows and columns follow the order of plane_line_vector: east, up, north. The matrix is the
    // same for all rows and so is built once.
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
        // The azimuth is first found as an angle of 0 to 90 from the north-south line, from
        // absolute values, and then put into its quadrant by the signs of the east part vx and the
        // north part vz.
        double a = 0;
        // Avoids dividing by a north part of nearly 0. The 90 suits either side, since the
        // quadrant step turns it into 270 for a vector pointing west.
        if (std::fabs(vz) < 1e-14) a = 90;
        else if (std::fabs(vx) < 1e-14) a = 0;
        else a = std::atan(std::fabs(vx / vz)) / conv_degree;
        // Example: east 0.5 and north -0.5 give 45 first and then 180 - 45 = 135, the south-east.
        if (vx >= 0 && vz < 0) a = 180 - a;
        else if (vx < 0 && vz >= 0) a = 360 - a;
        else if (vx < 0 && vz < 0) a = 180 + a;
        // The up part is negated because plunge counts downward. The clamp matters as rounding in
        // the matrix product can bring the value just past 1, where asin has no result.
        const double plunge = std::asin(std::clamp(-vy, -1.0, 1.0)) / conv_degree;
        // The plunge may be negative here, anywhere from -90 to 90; write_plane_line folds it. It
        // also writes to the grid directly, so the columns are claimed first.
        if (take_column(out_dir) && take_column(out_dip)) write_plane_line(grid_, r, out_dir, out_dip, a, plunge, right_out);
        changed();
    }
}

// DXF vertices

io_error TConvert::dxf_to_grid()
{
    const std::string input = o_.dxf.input;
    const int x_column = o_.dxf.x_column;
    const int y_column = o_.dxf.y_column;
    const int z_column = o_.dxf.z_column;
    const int first_row = o_.dxf.first_row;
    const int interval = o_.dxf.interval;
    conversion_busy busy;
    // The columns are passed in the order z, y, x, the reverse of the order in the options;
    // swapping them would compile without complaint.
    const dxf_extraction_result result =
        extract_dxf_vertices(&grid_, input, false, interval, first_row, z_column, y_column, x_column, ' ', {},
                             context_);
    // Tested apart from the success of the extraction, because vertices written before a failure
    // are still in the sheet.
    if (result.written > 0) changed();
    // A file that failed has been named by the extraction.
    return result.ok ? io_error{} : told_failure();
}

io_error TConvert::dxf_to_text()
{
    const std::string input = o_.dxf.input;
    const std::string output = o_.dxf.output;
    const int interval = o_.dxf.interval;
    const int delimiter = o_.dxf.delimiter;
    conversion_busy busy;
    // With no grid the vertices go to the output file. The 1 is the first row and 3, 2, 1 are the
    // z, y and x columns, so x comes first on a line. The delimiter is stored as a character code
    // and narrowed to a char here.
    return extract_dxf_vertices(nullptr, input, true, interval, 1, 3, 2, 1, static_cast<char>(delimiter), output,
                                context_)
                   .ok
               ? io_error{}
               : told_failure();
}

// The fields of a date text, split at the separator.
bool stardate_fields(const std::string& text, char separator, int fields[3])
{
    // Counts the fields found so far; exactly three are wanted, so both 5/2020 and 1/2/3/4 are
    // refused.
    int n = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        const std::string part = conversion_trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // The test for a fourth field comes before the store and keeps it inside the array.
        // Allowing only digits, nine at most, means std::stoi cannot throw: 999999999 still fits
        // an int.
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
    // The letters may stand in any order and number, as only their first positions are compared.
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = pattern.indexOf('d'), m = pattern.indexOf('M'), y = pattern.indexOf('y');
    // A pattern lacking one of the letters falls back to month, day, year.
    if (d < 0 || m < 0 || y < 0) {
        day = 1, month = 0, year = 2;
        return;
    }
    // Each position is the number of other letters that come earlier. For yyyy-MM-dd the day gets
    // 2, the month 1 and the year 0; for M/d/yy the day gets 1, the month 0 and the year 2.
    day = static_cast<int>((d > m) + (d > y));
    month = static_cast<int>((m > d) + (m > y));
    year = static_cast<int>((y > d) + (y > m));
}

// Years of 100 and more pass unchanged. In a year of the 2000s, 85 becomes 2085, which
// stardate_value can then move back to 1985.
int stardate_full_year(int year)
{
    // Two-digit years fall in the present century.
    if (year < 100) year += QDate::currentDate().year() / 100 * 100;
    return year;
}

double stardate_value(int year, int month, int day, bool previous_century)
{
    // Only years after 2050 are moved: 2085 becomes 1985 while 2024 stays. A year written in full
    // is treated alike, so 2060 becomes 1960.
    if (previous_century && year > 2050) year -= 100;
    // An approximation with twelve equal months and 365 days: 2 July 2024 gives 2024 + 6/12 +
    // 2/365, about 2024.505.
    double v = year + (month - 1) / 12.0 + day / 365.0;
    // On 31 December the sum is 11/12 + 31/365, about 1.0016, which would spill into the next
    // year. It is held at .999, still above the .9989 of 30 December, so the dates keep their
    // order.
    if (std::floor(v) > year) v = year + 0.999;
    return v;
}

} // namespace

// Format 1 reads a month name and a year, format 2 a full date in the order of the locale. The
// value is set only when the result is true.
bool decimal_year_of_text(const std::string& original, int input_format, bool previous_century, double& value)
{
    const std::string text = upper_case(conversion_trimmed(original));
    // Looks for the separators in a fixed order of preference, not by which comes first in the
    // text; the fallback serves only when none of the three occurs.
    auto separator_of = [&](char fallback) {
        if (text.find('-') != std::string::npos) return '-';
        if (text.find('\\') != std::string::npos) return '\\';
        if (text.find('/') != std::string::npos) return '/';
        return fallback;
    };
    if (input_format == 1) {
        const char separator = separator_of('/');
        const size_t at = text.find(separator);
        // The month is searched for anywhere in this part, so MARCH is found as well as MAR. For
        // mar-98 in the 2000s with previous_century set, month 3 and year 2098 lead to 1998 + 2/12
        // + 15/365, about 1998.208.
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
        // The first character of the locale's pattern that is not a letter, for example the point
        // in dd.MM.yyyy, which separator_of does not look for by itself.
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
        // The positions from stardate_field_order pick the fields. QDate refuses a day the month
        // does not have, such as 30 February.
        const QDate date(year, fields[m], fields[d]);
        if (!date.isValid()) return false;
        value = stardate_value(date.year(), date.month(), date.day(), previous_century);
        return true;
    }
    // Any other format is refused, which stardate reports as an invalid date.
    return false;
}

// Finds the line two planes share as the cross product of their vectors, which is at right angles
// to both. It returns false, leaving trend and plunge untouched, when the planes are the same or
// parallel.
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
    // Dividing the size of the cross product by this would give the sine of the angle between the
    // vectors, so the limit below is relative and does not depend on their lengths.
    const double scale = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    // Written as a negated comparison so that a size that is not a number is refused as well.
    if (!(size > 1e-12 * scale)) return false;
    const double c = std::sqrt(x * x + y * y);
    // As in rotate_planes, the angle is found from absolute values and then put into its quadrant.
    // A vertical line has no horizontal part and gets 90 instead of a division by zero.
    double t = c == 0 ? 90 : std::asin(std::clamp(std::fabs(x) / c, 0.0, 1.0)) / conv_degree;
    if (x >= 0 && y < 0) t = 180 - t;
    else if (x < 0 && y < 0) t = 180 + t;
    else if (x < 0 && y >= 0) t = 360 - t;
    plunge = std::asin(std::clamp(std::fabs(z) / std::sqrt(c * c + z * z), 0.0, 1.0)) / conv_degree;
    // The plunge is taken from the absolute z and so lies between 0 and 90; a line with negative z
    // is reversed to match. With x = y = 0.5 and z = -0.707 the angle of 45 becomes a trend of
    // 225, with a plunge of 45.
    if (z < 0) t += 180;
    while (t > 360) t -= 360;
    normalize_azimuth(t);
    trend = t;
    return true;
}

io_error run_datasheet_conversion(int mode, const conversion_options& options, datasheet_grid& grid,
                                  run_context& context)
{
    // The converter lives for this one run, so no refused column is carried over from an earlier
    // conversion.
    return TConvert(grid, options, context).run(mode);
}

void register_conversion_routines()
{
    // Ties the conversion to its routine id, so that it can be reached through the dispatcher
    // without a direct call to this function.
    register_routine(routine::run_datasheet_conversion, run_datasheet_conversion);
}
