/*
 * Does plane and space geometry on plain numbers: turning azimuths into vectors and back,
 * measuring distances, crossing and clipping segments, fitting planes, and preparing plot ranges,
 * axis steps and colours. Azimuths run clockwise from north in degrees, with x to the east and y
 * to the north, and azimuth_to_math_radians turns them into the angles that sine and cosine need;
 * direction_vector_from_angles and plane_beta_vector take radians instead. The larger routines are
 * built on a few small ones: the segment routines share line_crossing or perpendicular_foot, and
 * the plane routines share one normal vector calculation. No call depends on an earlier one,
 * except that a minimum and maximum must be initialised before they are updated.
 */
#include "core/geometry.h"

#include "core/disc_distance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

TLineTypeRec default_line_type{0, 1, 0};

namespace {

constexpr double pi = std::numbers::pi;
constexpr double half_pi = std::numbers::pi / 2;
// The degree factor of the older routines, kept so that their results
// stay the same as the files and plots made with them.
constexpr double degree_factor = 0.01745329;

int32_t rgb(int red, int green, int blue)
{
    // Red sits in the lowest byte, so rgb(255, 0, 255) is 16711935. The parts must lie in 0 to
    // 255; a larger one would carry into the next colour.
    return red + 256 * green + 65536 * blue;
}

// Brings an angle into [0, top] by whole turns of size top; top itself
// stays. The remainder is exact, so large angles need no long loop.
double wrap_angle(double angle, double top)
{
    // An infinite angle or NaN has no remainder to take and goes back as it came.
    if (!std::isfinite(angle)) return angle;
    if (angle > top) {
        angle = std::fmod(angle, top);
        // An exact multiple above top becomes top rather than 0: with top 360, 720 gives 360 while
        // 730 gives 10.
        if (angle == 0) angle = top;
    } else if (angle < 0) {
        angle = std::fmod(angle, top) + 0.0;  // + 0.0 turns -0 into 0
        // The remainder keeps the sign of the angle, so a negative one needs one more turn: -450
        // leaves -90, which becomes 270.
        if (angle < 0) angle += top;
    }
    return angle;
}

// Parameters of the crossing of the lines through (x1, y1)-(x2, y2) and
// (x3, y3)-(x4, y4): t along the first, u along the second. False when
// the lines are parallel or nearly so.
bool line_crossing(double& t, double& u, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4)
{
    // Solves point 1 + t * d1 = point 3 + u * d2 by cross products. The test on the determinant is
    // absolute, not relative to the lengths, so very short segments also count as parallel: two at
    // right angles, each 0.0001 long, give 1e-8. On false, t and u are not set.
    const double dx1 = x2 - x1, dy1 = y2 - y1;
    const double dx2 = x4 - x3, dy2 = y4 - y3;
    const double det = dx1 * dy2 - dy1 * dx2;
    if (is_negligible(det)) return false;
    const double ex = x3 - x1, ey = y3 - y1;
    t = (ex * dy2 - ey * dx2) / det;
    u = (ex * dy1 - ey * dx1) / det;
    return true;
}

// The point at parameter t on (x1, y1)-(x2, y2); a coordinate that is
// almost 0 becomes exactly 0.
void point_on_segment(double& x, double& y, double t, double x1, double y1, double x2, double y2)
{
    x = x1 + t * (x2 - x1);
    y = y1 + t * (y2 - y1);
    if (is_negligible(x)) x = 0;
    if (is_negligible(y)) y = 0;
}

bool between_inclusive(double v, double a, double b)
{
    // The limits may come in either order, since segment ends are not sorted.
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

}  // namespace

// Angles and azimuths

void normalize_azimuth(double& angle)
{
    // A whole turn is north again.
    angle = wrap_angle(angle, 360.0);
    // wrap_angle lets 360 stand, and adding 360 to a tiny negative angle can round to 360 as well;
    // both become 0, so a finite result lies in 0 up to but not including 360.
    if (std::isfinite(angle) && angle >= 360.0) angle = 0.0;
}

double normalize_angle_180(double angle)
{
    // Both 0 and 180 can come back, as they are not merged: 540 gives 180, -90 gives 90.
    return wrap_angle(angle, 180.0);
}

double degrees_to_radians(double degrees)
{
    return degrees * (pi / 180.0);
}

double arccos(double x)
{
    // Uses the half-angle form of the arc cosine and gives radians. The constant is about 2.3e-8
    // above a quarter turn, so arccos(1) is that small amount instead of 0. An x outside -1 to 1
    // gives NaN through the square root, which is why callers clamp quotients that rounding may
    // push over the limit.
    return 1.57079635 - 2.0 * std::atan(x / (1.0 + std::sqrt(1.0 - x * x)));
}

double azimuth_to_math_radians(double azimuth)
{
    // Works on the by-value copy, so the caller's azimuth stays as it was. North (0) becomes a
    // quarter turn, east (90) becomes 0 and west (270) becomes minus a half turn.
    normalize_azimuth(azimuth);
    return (90.0 - azimuth) * 0.017453292519943295;
}

double azimuth_from_deltas(double dx, double dy)
{
    // The axis directions are answered exactly and before the division, which would otherwise
    // divide by 0. Two equal points have no direction and give 0.
    if (dy == 0) {
        if (dx == 0) return 0;
        return dx > 0 ? 90.0 : 270.0;
    }
    if (dx == 0) return dy > 0 ? 0.0 : 180.0;
    // e is the acute angle from the north-south line, and the signs then choose the quadrant: with
    // e = 45, dx = 1 and dy = -1 give 135, dx = -1 and dy = -1 give 225, dx = -1 and dy = 1 give
    // 315.
    const double e = std::atan(std::fabs(dx / dy)) * 57.2957795131;
    if (dy > 0) return dx > 0 ? e : 360.0 - e;
    return dx > 0 ? 180.0 - e : 180.0 + e;
}

double azimuth_between_points(double x1, double y1, double x2, double y2)
{
    return azimuth_from_deltas(x2 - x1, y2 - y1);
}

void azimuth_and_distance(double& azimuth, double& distance, double x1, double y1, double x2, double y2)
{
    azimuth = azimuth_between_points(x1, y1, x2, y2);
    distance = distance_2d(x1, y1, x2, y2);
}

void azimuth_distance(double& azimuth, double& distance, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double sx = dx;
    // A nearly vertical direction gets a tiny dx in place of 0, signed like dy so that the last
    // step picks north or south correctly. Equal points take the positive one and come out as 90,
    // where azimuth_and_distance gives 0.
    if (std::fabs(sx) < 1e-9) sx = dy >= 0 ? 1e-9 : -1e-9;
    const double m = std::atan(dy / sx) / degree_factor;
    // m is the slope angle from the x axis, between about -90 and 90. The azimuth is not
    // normalised afterwards, and the rounded degree_factor can take due north slightly below 0.
    azimuth = sx > 0 ? 90.0 - m : 270.0 - m;
    distance = distance_2d(0, 0, dx, dy);
}

bool angle_in_sector(double from, double to, double angle)
{
    // A sector whose start is greater than its end runs through north: 350 to 10 takes in 355 and
    // 5 but not 180. Limits and angle must use the same range, as nothing is wrapped here.
    if (from <= to) return from <= angle && angle <= to;
    return angle >= from || angle <= to;
}

bool azimuth_passes_filter(bool bidirectional, bool use_sector1, bool use_sector2, double azimuth,
                           double sector1_from, double sector1_to, double sector2_from, double sector2_to)
{
    // With both sectors off there is no filter and every azimuth passes.
    if (!use_sector1 && !use_sector2) return true;
    // Only the reverse direction is normalised; azimuth itself is compared as given. With
    // bidirectional set, azimuth 200 passes the sector 10 to 30 because its reverse, 380, becomes
    // 20.
    double reverse = azimuth + 180.0;
    normalize_azimuth(reverse);
    auto in_sector = [&](double from, double to) {
        return angle_in_sector(from, to, azimuth) || (bidirectional && angle_in_sector(from, to, reverse));
    };
    if (use_sector1 && in_sector(sector1_from, sector1_to)) return true;
    if (use_sector2 && in_sector(sector2_from, sector2_to)) return true;
    return false;
}

void rotate_by_azimuth(const xy_point& p1, const xy_point& p2, double azimuth, xy_point& rotated1,
                       xy_point& rotated2)
{
    // Turns both points counterclockwise about the origin by 90 - azimuth degrees, which brings
    // the x axis into the direction of the azimuth: 90 changes nothing, 0 takes (1, 0) to (0, 1).
    const double t = azimuth_to_math_radians(azimuth);
    const double c = std::cos(t), s = std::sin(t);
    const xy_point a = p1, b = p2;  // the outputs may be the inputs
    rotated1 = {a.x * c - a.y * s, a.y * c + a.x * s};
    rotated2 = {b.x * c - b.y * s, b.y * c + b.x * s};
}

// Distances, vectors and planes

double distance_2d(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double sum = std::fabs(dx * dx + dy * dy);
    return sum == 0 ? 0.0 : std::sqrt(sum);
}

double distance_3d(const xyz_point& p1, const xyz_point& p2)
{
    const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
    const double sum = std::fabs(dx * dx + dy * dy + dz * dz);
    return sum == 0 ? 0.0 : std::sqrt(sum);
}

void midpoint(double& x, double& y, double x1, double y1, double x2, double y2)
{
    x = (x1 + x2) / 2.0;
    y = (y1 + y2) / 2.0;
}

void point_at_azimuth(double& x, double& y, double x0, double y0, double azimuth, double distance)
{
    const double t = azimuth_to_math_radians(azimuth);
    x = x0 + distance * std::cos(t);
    y = y0 + distance * std::sin(t);
}

xyz_point vector_from_azimuth(double azimuth, double inclination, double length)
{
    // The inclination is measured from the horizontal, positive upwards. vector_to_azimuth gives
    // the angle from the vertical instead, so an inclination of 30 comes back from it as 60.
    const double incl = degrees_to_radians(inclination);
    xyz_point v;
    point_at_azimuth(v.x, v.y, 0, 0, azimuth, std::cos(incl) * length);
    v.z = length * std::sin(incl);
    return v;
}

xyz_point offset_point_3d(const xyz_point& origin, double azimuth, double inclination, double distance)
{
    const xyz_point v = vector_from_azimuth(azimuth, inclination, distance);
    return {origin.x + v.x, origin.y + v.y, origin.z + v.z};
}

void vector_to_azimuth(const xyz_point& vector, double& azimuth, double& angle_from_vertical, double& length)
{
    azimuth = azimuth_from_deltas(vector.x, vector.y);
    length = distance_3d(xyz_point{}, vector);
    if (length == 0) {
        angle_from_vertical = 0;
        return;
    }
    // Rounding can put the quotient just past 1, for which arccos would give NaN.
    const double c = std::clamp(vector.z / length, -1.0, 1.0);
    angle_from_vertical = arccos(c) * (180.0 / pi);
}

void points_to_azimuth_inclination(const xyz_point& p1, const xyz_point& p2, double& azimuth,
                                   double& angle_from_vertical, double& length)
{
    vector_to_azimuth({p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, azimuth, angle_from_vertical, length);
}

xyz_point direction_vector_from_angles(double azimuth, double inclination)
{
    // Both angles are in radians. The horizontal part has length 1 and z is the tangent of the
    // inclination, so the result is not a unit vector, except when level or straight down.
    // Straight down is recognised only by an exact match with -half_pi.
    if (inclination == -half_pi) return {0, 0, -1};
    xyz_point v{std::sin(azimuth), std::cos(azimuth), 0};
    if (inclination != 0) v.z = std::tan(inclination) / std::hypot(v.x, v.y);
    return v;
}

xyz_point plane_beta_vector(double direction, double dip)
{
    // A dip converted from -90 or 0 degrees may be off by the rounding of
    // the conversion; such dips count as the exact ones.
    constexpr double exact = 1e-12;
    // Near straight down the tangent becomes enormous, so this case has to be taken out before the
    // vector is built.
    if (std::fabs(dip + half_pi) < exact) return {0, 0, -1};
    xyz_point v{std::sin(direction), std::cos(direction), std::tan(dip)};
    if (std::fabs(dip) < exact) v.z = 0;
    return v;
}

void translate_point_3d(double& x, double& y, double& z, double dx, double dy, double dz)
{
    x += dx;
    y += dy;
    z += dz;
}

void rotate_point_3d(double& x, double& y, double& z, double angle1, double angle2)
{
    // The turn about the z axis comes first and the turn about the x axis second; swapping them
    // gives another point. With 90 and 90 degrees, (1, 0, 0) goes to (0, 1, 0) and then to (0, 0,
    // 1).
    const double a = degrees_to_radians(angle1);
    const double ca = std::cos(a), sa = std::sin(a);
    const double x1 = x * ca - y * sa;
    const double y1 = x * sa + y * ca;
    const double b = degrees_to_radians(angle2);
    const double cb = std::cos(b), sb = std::sin(b);
    x = x1;
    y = y1 * cb - z * sb;
    z = y1 * sb + z * cb;
}

void plane_attitude_from_points(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, double& dip,
                                double& strike_direction)
{
    // The normal is the cross product of p2 - p1 and p3 - p1. Points on one line, or equal points,
    // give a zero normal and are answered with 0 and 0 before the division by its length.
    double nx = (p2.y - p1.y) * (p3.z - p1.z) - (p2.z - p1.z) * (p3.y - p1.y);
    double ny = (p2.z - p1.z) * (p3.x - p1.x) - (p3.z - p1.z) * (p2.x - p1.x);
    double nz = (p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x);
    if (nx == 0 && ny == 0 && nz == 0) {
        dip = 0;
        strike_direction = 0;
        return;
    }
    const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= n;
    ny /= n;
    nz = std::clamp(nz / n, -1.0, 1.0);
    // e is the elevation of the normal. The cosine of the dip direction is
    // taken from the normal's horizontal part itself: cos(e) carries the
    // offset of the system arc cosine, which near north and south would
    // turn the direction by up to tenths of a degree. A level plane has no
    // dip direction and reports east.
    const double e = half_pi - arccos(std::fabs(nz));
    const double horizontal = std::hypot(nx, ny);
    const double c = horizontal > 0 ? std::clamp(ny / horizontal, -1.0, 1.0) : 0.0;
    double t = arccos(c);
    // The order of the three points may leave the normal pointing down. These cases give the
    // azimuth of the upward normal's horizontal part, which is the dip direction, over the full
    // circle. For (0, 0, 0), (1, 0, -1), (0, 1, 0) the normal is (1, 0, 1): the dip is about 45,
    // the dip direction about 90 and the strike about 0.
    if (nz < 0 && nx < 0) t = pi - t;
    else if (nz < 0) t = t + pi;
    else if (nx < 0) t = 2 * pi - t;
    dip = (half_pi - e) / degree_factor;
    strike_direction = t / degree_factor - 90.0;
    normalize_azimuth(strike_direction);
}

void plane_from_three_points(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, double& dip,
                             double& dip_direction)
{
    // dip_direction first receives the strike, which lies 90 degrees before it. Points on one line
    // therefore give dip 0 and dip direction 90.
    plane_attitude_from_points(p1, p2, p3, dip, dip_direction);
    dip_direction += 90.0;
    normalize_azimuth(dip_direction);
}

double triangle_area_heron(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const double a = distance_2d(x1, y1, x2, y2);
    const double b = distance_2d(x2, y2, x3, y3);
    const double c = distance_2d(x3, y3, x1, y1);
    const double s = (a + b + c) / 2.0;
    const double product = s * (s - a) * (s - b) * (s - c);
    // For points nearly on one line, rounding can make the product negative, and its square root
    // would be NaN.
    return product > 0 ? std::sqrt(product) : 0.0;
}

bool point_in_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py)
{
    const double area = triangle_area_heron(x1, y1, x2, y2, x3, y3);
    if (area == 0) return false;
    // A point inside splits the triangle into three whose areas add up to the whole; from outside
    // the sum is larger. The tolerance lets points just beyond an edge count as inside: for an
    // area of 50 the sum may reach 50.05.
    const double sum = triangle_area_heron(px, py, x2, y2, x3, y3) + triangle_area_heron(x1, y1, px, py, x3, y3) +
                       triangle_area_heron(x1, y1, x2, y2, px, py);
    return std::fabs(sum - area) <= 0.001 * area;
}

bool segment_intersection(double& x, double& y, double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4)
{
    double t, u;
    if (!line_crossing(t, u, x1, y1, x2, y2, x3, y3, x4, y4)) return false;
    // The limits are strict, so segments that only touch at an end do not intersect. On false, x
    // and y keep their old values.
    if (!(t > 0 && t < 1 && u > 0 && u < 1)) return false;
    point_on_segment(x, y, t, x1, y1, x2, y2);
    return true;
}

void clip_segment_to_rect(double& x1, double& y1, double& x2, double& y2, double rect_x1, double rect_x2,
                          double rect_y1, double rect_y2, bool& visible, bool& clipped)
{
    // These are the answers for a cut segment. A segment fully inside resets clipped; one that
    // misses the rectangle resets visible, keeps clipped true and leaves its ends unchanged.
    visible = true;
    clipped = true;
    const double x_min = std::min(rect_x1, rect_x2), x_max = std::max(rect_x1, rect_x2);
    const double y_min = std::min(rect_y1, rect_y2), y_max = std::max(rect_y1, rect_y2);
    auto inside = [&](double x, double y) { return x_min <= x && x <= x_max && y_min <= y && y <= y_max; };

    // Crossings with the sides in the order top, bottom, left, right. A
    // crossing lies strictly inside the segment; a side's own ends (the
    // corners) count, so that a segment passing through a corner is
    // found. A corner is then met on two sides at the same parameter.
    struct crossing {
        double t, x, y;
    };
    const double sides[4][4] = {{x_min, y_max, x_max, y_max},
                                {x_min, y_min, x_max, y_min},
                                {x_min, y_min, x_min, y_max},
                                {x_max, y_min, x_max, y_max}};
    crossing found[4];
    int count = 0;
    constexpr double corner_tolerance = 1e-9;
    for (const auto& s : sides) {
        double t, u;
        if (!line_crossing(t, u, x1, y1, x2, y2, s[0], s[1], s[2], s[3])) continue;
        if (!(t > 0 && t < 1) || u < -corner_tolerance || u > 1 + corner_tolerance) continue;
        crossing& c = found[count++];
        c.t = t;
        point_on_segment(c.x, c.y, t, x1, y1, x2, y2);
    }

    const bool in1 = inside(x1, y1), in2 = inside(x2, y2);
    if (in1 && in2) {
        clipped = false;
        return;
    }
    if (in1 || in2) {
        // Happens when the inside end lies on the border and the segment leads away from it: for a
        // rectangle from 0 to 10, (0, 5)-(-5, 5) meets the left side at t = 0, which does not
        // count as a crossing.
        if (count == 0) {
            visible = false;
            return;
        }
        if (in1) {
            x2 = found[0].x;
            y2 = found[0].y;
        } else {
            x1 = found[0].x;
            y1 = found[0].y;
        }
        return;
    }
    // Both ends outside: the first crossing and the next one at another
    // place on the segment; one place only is a touch, not a pass.
    for (int i = 1; i < count; ++i) {
        if (std::fabs(found[i].t - found[0].t) > corner_tolerance) {
            x1 = found[0].x;
            y1 = found[0].y;
            x2 = found[i].x;
            y2 = found[i].y;
            return;
        }
    }
    visible = false;
}

bool perpendicular_foot(double& x, double& y, double x1, double y1, double x2, double y2, double px, double py)
{
    // A vertical line has no finite slope and a level one would need a perpendicular without one,
    // so both are solved directly. The foot may lie beyond the ends; the result tells whether it
    // is between them.
    if (x1 == x2) {
        x = x1;
        y = py;
        return between_inclusive(py, y1, y2);
    }
    if (y1 == y2) {
        x = px;
        y = y1;
    } else {
        const double s = (y2 - y1) / (x2 - x1);
        // The slope of the perpendicular, with a rounded quarter turn, so the foot is very
        // slightly off. For (0, 0)-(10, 10) and the point (0, 10), s is 1, m about -1 and b 10,
        // giving a foot at about (5, 5).
        const double m = std::tan(std::atan(s) - 1.5708);
        const double b = py - m * px;
        x = (b - (y1 - x1 * s)) / (s - m);
        y = b + m * x;
    }
    return between_inclusive(x, x1, x2);
}

double distance_point_to_line(double x1, double y1, double x2, double y2, double px, double py)
{
    double fx, fy;
    // The result is ignored, so the distance is to the endless line: from (20, 5) to (0, 0)-(10,
    // 0) it is 5.
    perpendicular_foot(fx, fy, x1, y1, x2, y2, px, py);
    return distance_2d(px, py, fx, fy);
}

void project_point_on_segment(bool& on_segment, double& signed_distance, double& pass_value, double x1, double y1,
                              double x2, double y2, double px, double py, double value)
{
    double fx, fy;
    perpendicular_foot(fx, fy, x1, y1, x2, y2, px, py);
    const double g = distance_2d(x1, y1, fx, fy);
    const double h = distance_2d(x2, y2, fx, fy);
    const double length = distance_2d(x1, y1, x2, y2);
    pass_value = value;
    if (length == 0) {
        on_segment = false;
        signed_distance = -g;
    } else if (std::fabs(length - (g + h)) / length <= 0.01) {
        on_segment = true;
        signed_distance = g;
    } else {
        on_segment = false;
        // Beyond the second end the distance is positive, before the first it is negative: on (0,
        // 0)-(10, 0) a foot at x = 12 gives 12 and one at x = -3 gives -3.
        signed_distance = g >= h ? g : -g;
    }
}

bool point_near_segment_3d(const xyz_point& a, const xyz_point& b, const xyz_point& p, double radius)
{
    const double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
    const double apx = p.x - a.x, apy = p.y - a.y, apz = p.z - a.z;
    const double t = apx * abx + apy * aby + apz * abz;
    const double l2 = abx * abx + aby * aby + abz * abz;
    const double ap2 = apx * apx + apy * apy + apz * apz;
    // A segment of no length is its end point: near within the radius.
    if (l2 == 0) return radius * radius >= ap2;
    // t is the projection times the segment's length, so it is compared with l2 and not with 1.
    // Points past either end are refused even within the radius. For a segment from (0, 0, 0) to
    // (10, 0, 0) and the point (5, 3, 0), t is 50 and the squared distance is 34 - 2500 / 100 = 9.
    if (t < 0 || t > l2) return false;
    return radius * radius >= ap2 - t * t / l2;
}

disc_distance::disc_distance(double cx, double cy, double cz, double azimuth_angle, double tilt_angle, double radius)
    : cx_(cx), cy_(cy), cz_(cz), radius_(radius)
{
    // The turns of rotate_point_3d: about the vertical by the azimuth, then
    // about the new X axis back by the tilt.
    const double a = degrees_to_radians(azimuth_angle);
    const double b = degrees_to_radians(-tilt_angle);
    // The sines and cosines are kept so that measuring many points against one disc needs no
    // further trigonometry.
    cos_a_ = std::cos(a), sin_a_ = std::sin(a);
    cos_b_ = std::cos(b), sin_b_ = std::sin(b);
}

double disc_distance::operator()(double px, double py, double pz) const
{
    // Moves the point into the disc's own frame, where the disc lies flat around the origin. Over
    // the disc only the height z2 counts. With radius 5 and a turned point (8, 0, 4), the gap to
    // the rim is 3 and the distance 5.
    const double x = px + -cx_, y = py + -cy_, z = pz + -cz_;
    const double x1 = x * cos_a_ - y * sin_a_;
    const double y1 = x * sin_a_ + y * cos_a_;
    const double y2 = y1 * cos_b_ - z * sin_b_;
    const double z2 = y1 * sin_b_ + z * cos_b_;
    const double rho2 = x1 * x1 + y2 * y2;
    if (radius_ * radius_ > rho2) return std::fabs(z2);
    // Beyond the rim: the distance to the nearest point of the edge circle.
    const double d = std::sqrt(rho2) - std::fabs(radius_);
    return std::sqrt(d * d + z2 * z2);
}

double distance_to_disc(double px, double py, double pz, double cx, double cy, double cz, double azimuth_angle,
                        double tilt_angle, double radius)
{
    return disc_distance(cx, cy, cz, azimuth_angle, tilt_angle, radius)(px, py, pz);
}

double inverse_square_blend(double value1, double value2, double distance1, double distance2)
{
    // A point lying on a source takes that source's value, which also keeps the weights finite;
    // value1 wins when both distances are 0. Otherwise the nearer value weighs more: 10 at
    // distance 1 and 20 at distance 2 give (10 + 5) / 1.25 = 12.
    if (distance1 == 0) return value1;
    if (distance2 == 0) return value2;
    const double w1 = 1.0 / (distance1 * distance1);
    const double w2 = 1.0 / (distance2 * distance2);
    const double denominator = w1 + w2;
    // Reached when the distances are so large that both weights become 0.
    if (denominator == 0) return 0;
    return (value1 * w1 + value2 * w2) / denominator;
}

// Numbers, ranges and records

bool is_negligible(double x)
{
    return std::fabs(x) <= 1e-7;
}

double safe_reciprocal(double x)
{
    return is_negligible(x) ? 0.0 : 1.0 / x;
}

bool is_null_value(double x)
{
    // The limit lies just above -1e27, so that value counts as null despite small rounding. NaN
    // does not.
    return x < -9.99999e26;
}

bool value_in_range(double value, double low, double high)
{
    return low <= value && value <= high;
}

void init_min_max(double& min, double& max)
{
    // The limits start crossed over, so the first value replaces both. If no value follows, min
    // stays above max.
    min = 1e27;
    max = -1e27;
}

void update_min_max(double& min, double& max, double x)
{
    // Two separate tests, because the first value has to set both limits. NaN changes neither, but
    // null values are not filtered out and would become the minimum.
    if (x < min) min = x;
    if (x > max) max = x;
}

void order_min_max(double& min, double& max, double a, double b)
{
    min = std::min(a, b);
    max = std::max(a, b);
}

void round_range_to_interval(double& min, double& max, double interval)
{
    // A negative interval means the same spacing; stepping by it would
    // never reach the ends.
    const double step = std::fabs(interval);
    if (step == 0 || !std::isfinite(step) || !std::isfinite(min) || !std::isfinite(max)) return;
    // trunc rounds towards 0, which for a negative min lands above it, so the loop steps down:
    // with step 5, -3 gives 0 and then -5. A range of 3 to 17 becomes 0 to 20.
    double c = step * std::trunc(min / step);
    while (c > min) {
        const double lower = c - step;
        if (lower == c) break;  // the step is below the precision of c
        c = lower;
    }
    min = c;
    // Count the steps up to max rather than adding one at a time, so a
    // fine interval over a long range takes no time.
    double steps = std::ceil((max - c) / step);
    if (steps > 0) {
        if (c + (steps - 1) * step >= max) steps -= 1;  // the quotient rounded up
        double top = c + steps * step;
        if (top < max) top += step;
        c = top;
    }
    max = c;
}

void choose_axis_intervals(int divisions, double& fine_interval, double& coarse_interval, double min, double max)
{
    if (divisions == 0) {
        fine_interval = 1;
        coarse_interval = 1;
        return;
    }
    struct interval_row {
        double above, fine, coarse;
    };
    static const interval_row rows[] = {
        {0.0001, 0.0002, 0.001},     {0.0002, 0.00025, 0.001},    {0.00025, 0.0005, 0.002},
        {0.0005, 0.001, 0.005},      {0.001, 0.002, 0.01},        {0.002, 0.0025, 0.01},
        {0.0025, 0.005, 0.025},      {0.005, 0.01, 0.05},         {0.01, 0.02, 0.1},
        {0.02, 0.025, 0.1},          {0.025, 0.05, 0.25},         {0.05, 0.1, 0.5},
        {0.1, 0.2, 1},               {0.2, 0.25, 1},              {0.25, 0.5, 2},
        {0.5, 1, 5},                 {1, 2, 10},                  {2, 5, 25},
        {5, 10, 50},                 {10, 20, 100},               {20, 25, 100},
        {25, 50, 200},               {50, 100, 500},              {100, 200, 1000},
        {200, 250, 1000},            {250, 500, 2000},            {500, 1000, 5000},
        {1000, 2000, 10000},         {2000, 2500, 10000},         {2500, 5000, 20000},
        {5000, 10000, 50000},        {10000, 20000, 100000},      {20000, 25000, 100000},
        {25000, 50000, 200000},      {50000, 100000, 500000},     {100000, 200000, 1000000},
        {200000, 250000, 1000000},   {250000, 500000, 2000000},   {500000, 1000000, 5000000},
    };
    // s is the step that would give exactly the wanted divisions. An empty range, or a negative
    // number of divisions, falls back to 1.
    double s = std::fabs(max - min) / divisions;
    if (s < 1e-8) s = 1;
    fine_interval = s;
    coarse_interval = 5 * s;
    // The rows ascend and the loop runs to the end, so the last row that s exceeds decides. A
    // range of 100 in 8 divisions gives s = 12.5, hence 20 and 100. At or below 0.0001, s and 5 *
    // s stay; above the last row its intervals are used.
    for (const auto& row : rows) {
        if (s > row.above) {
            fine_interval = row.fine;
            coarse_interval = row.coarse;
        }
    }
}

int32_t spectrum_colour(double value, double minimum, double range)
{
    if (range == 0) return 0;
    // Kept as a real until it is known to be in the table, so that far
    // values cannot overflow the integer.
    const double index = std::trunc((value - minimum) / range * 1279.0);
    if (index >= -9990 && index <= -1) return rgb(255, 0, 255);
    // The negated test also catches NaN. Values above the scale, and those more than 9990 steps
    // below it, get pure red; values nearer below it got magenta above.
    if (!(index >= 0 && index <= 1279)) return 255;
    const int i = static_cast<int>(index);
    const int k = i % 256;
    switch (i / 256) {
    case 0: return rgb(255 - k, 0, 255);
    case 1: return rgb(0, k, 255);
    case 2: return rgb(0, 255, 255 - k);
    case 3: return rgb(k, 255, 0);
    default: return rgb(255, 255 - k, 0);
    }
}

int32_t random_colour()
{
    // Each thread seeds its own engine once, so calls from several threads share no state.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> component(0, 254);
    const int red = component(engine);
    const int green = component(engine);
    const int blue = component(engine);
    return rgb(red, green, blue);
}

xy_point make_point_2d(double x, double y)
{
    return {x, y};
}

xyz_point make_point_3d(double x, double y, double z)
{
    return {x, y, z};
}

xyzg_point make_xyzg_point(double x, double y, double z, double g)
{
    return {x, y, z, g};
}

TLineTypeRec make_line_type(int32_t colour, int32_t width, uint8_t style)
{
    TLineTypeRec line_type;
    line_type.style = style;
    line_type.width = width;
    line_type.colour = colour;
    return line_type;
}

TPatternFillRec make_pattern(int32_t number, int32_t background, int32_t foreground, double size,
                             int32_t thickness)
{
    TPatternFillRec pattern;
    pattern.number = number;
    // The size argument is stored as the pattern's density.
    pattern.density = size;
    pattern.background = background;
    pattern.foreground = foreground;
    pattern.thickness = thickness;
    return pattern;
}
