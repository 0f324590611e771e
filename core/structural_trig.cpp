/*
 * Solves dip and thickness formulas for a tilted plane, with degrees at the interface and radians
 * inside. No state is kept between calls. thickness_from_points only reduces its two points to a
 * bearing, a distance and two elevations; thickness_from_traverse then applies the formula.
 */
#include "core/structural_trig.h"

#include <cmath>

namespace {
constexpr double two_pi = 6.283185307179586476925;
constexpr double to_radians = two_pi / 360.0;

double radians(double degrees) { return degrees * to_radians; }
double degrees(double radians) { return radians / to_radians; }

// A line's direction folded onto the northern half, -90 to 90 degrees:
// only the line matters, not its sense.
double fold_onto_north(double angle)
{
    // 120 becomes 300 and then -60; 200 becomes 380 and then 20. 90 stays 90 but 270 becomes -90,
    // so an east-west line has two values, which the caller must allow for.
    if (angle > 90.0 && angle < 270.0) {
        angle += 180.0;
        angle = std::fmod(angle, 360.0);
        if (angle < 0.0) angle += 360.0;
    }
    if (angle >= 270.0) angle -= 360.0;
    return angle;
}
}  // namespace

void deg_to_rad(double& angle) { angle = angle * two_pi / 360.0; }
void rad_to_deg(double& angle) { angle = angle * 360.0 / two_pi; }

void normalize_radians(double& angle)
{
    // One turn is enough for true_dip_from_apparent_dips: an azimuth of 0 to 360 degrees plus an
    // arctangent lies between -90 and 450 degrees.
    if (angle > two_pi) angle -= two_pi;
    if (angle < 0.0) angle += two_pi;
}

double tangent(double x_radians) { return std::sin(x_radians) / std::cos(x_radians); }

double cosecant(double x_radians)
{
    const double s = std::sin(x_radians);
    return s == 0.0 ? 0.0 : 1.0 / s;
}

double apparent_dip(double true_dip, double dip_direction, double section_bearing)
{
    return degrees(std::atan(tangent(radians(true_dip)) * std::cos(radians(section_bearing - dip_direction))));
}

void exaggerated_dip(double true_dip, double vertical_scale, double horizontal_scale, double& exaggeration,
                     double& exaggerated)
{
    if (vertical_scale == 0.0) {
        exaggeration = 0.0;
        exaggerated = 0.0;
        return;
    }
    // Both scales are denominators, so 24000 horizontal over 12000 vertical gives 2, and a 45
    // degree dip is drawn at atan(2), about 63.4.
    exaggeration = horizontal_scale / vertical_scale;
    exaggerated = true_dip == 0.0 ? 0.0 : degrees(std::atan(tangent(radians(true_dip)) * exaggeration));
}

void true_dip_from_apparent_dips(double dip1, double direction1, double dip2, double direction2, double& true_dip,
                                 double& dip_direction, bool& failed)
{
    failed = true;
    const double a1 = radians(dip1), b1 = radians(direction1);
    const double a2 = radians(dip2), b2 = radians(direction2);
    const double t1 = std::tan(a1);
    if (t1 == 0.0) return;
    // Equal or opposite directions: the sine is 0 in exact arithmetic, a
    // rounding residue in floating point (sin(pi) is about 1.2e-16).
    const double s = std::sin(b2 - b1);
    // From tan(dip) = tan(true dip) x cos(direction - theta), the ratio of the two tangents is
    // cos(b2 - b1) + sin(b2 - b1) x tan(u), with u = theta - b1. Dips of 45 towards 0 and 90 give
    // u = 45 and a true dip of atan(1.414), about 54.7.
    const double u = std::fabs(s) < 1e-12 ? 0.0 : std::atan((std::tan(a2) / t1 - std::cos(b2 - b1)) / s);
    double theta = b1 + u;
    normalize_radians(theta);
    const double c = std::cos(b1 - theta);
    if (c == 0.0) return;
    const double dip = std::atan(t1 / c);
    if (!std::isfinite(dip) || !std::isfinite(theta)) return;
    true_dip = degrees(dip);
    dip_direction = degrees(theta);
    failed = false;
}

double dip_direction_to_strike(double direction) { return direction >= 90.0 ? direction - 90.0 : direction + 270.0; }

void thickness_from_traverse(double dip, double dip_direction, double elevation1, double elevation2,
                             double traverse_bearing, double traverse_distance, double& thickness)
{
    if (dip < 1.0) dip = 1.0;
    double gamma = std::fabs(fold_onto_north(traverse_bearing) - fold_onto_north(dip_direction));
    // Lines at 80 and 100 fold to 80 and -80, 160 apart, which is really 20.
    if (gamma > 90.0) gamma = 180.0 - gamma;
    const double d = radians(dip);
    thickness = std::sin(d) * std::cos(radians(gamma)) * traverse_distance + std::cos(d) * (elevation1 - elevation2);
}

void thickness_from_points(double x1, double y1, double z1, double x2, double y2, double z2, double dip_direction,
                           double dip, double& thickness)
{
    const double dx = x2 - x1, dy = y2 - y1;
    double bearing = 0.0;
    // The arctangent loses the sense of the traverse: dx = dy = -1 gives 45, not 225. That does no
    // harm, because thickness_from_traverse folds the bearing to a line anyway.
    if (dy == 0.0) bearing = dx > 0.0 ? 90.0 : (dx < 0.0 ? 270.0 : 0.0);
    else bearing = degrees(std::atan(dx / dy));
    const double distance = dx == 0.0 && dy == 0.0 ? 0.0 : std::sqrt(dx * dx + dy * dy);
    thickness_from_traverse(dip, dip_direction, z1, z2, bearing, distance, thickness);
}
