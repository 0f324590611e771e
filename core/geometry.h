#pragma once
// Geometry and orientation routines: angles and azimuths, distances,
// vectors and planes, intersections and clipping, axis intervals, the
// colour spectrum and the fillers of the small shared records.
// Azimuths are degrees clockwise from north (the y axis); inclinations
// are degrees up from the horizontal unless a routine says otherwise.
// Colours are Windows colour values: red in the lowest byte.
// Every routine is stateless (but random_colour) and never fails.
#include <cstdint>

#include "core/style_records.h"

// The null value of grid and solid nodes and of missing measurements.
inline constexpr double null_value = -1e27;

struct xy_point {
    double x = 0;
    double y = 0;
};

// Also the layout of a 3D vector.
struct xyz_point {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct xyzg_point {
    double x = 0;
    double y = 0;
    double z = 0;
    double g = 0;
};

// The plain thin black line: style SOLID, width 1, colour 0.
extern TLineTypeRec default_line_type;

// Angles and azimuths

// Brings the angle into [0, 360): a whole turn is 0.
void normalize_azimuth(double& angle);
// Brings the angle into 0..180; 180 itself stays 180.
double normalize_angle_180(double angle);
double degrees_to_radians(double degrees);
// The system's arc cosine in radians, for -1 <= x <= 1.
double arccos(double x);
// Counter-clockwise from east, in radians.
double azimuth_to_math_radians(double azimuth);
double azimuth_from_deltas(double dx, double dy);
double azimuth_between_points(double x1, double y1, double x2, double y2);
void azimuth_and_distance(double& azimuth, double& distance, double x1, double y1, double x2, double y2);
// The older form through the arc tangent of dy/dx; its azimuth may lie
// a few millionths of a degree outside 0..360 near north.
void azimuth_distance(double& azimuth, double& distance, double x1, double y1, double x2, double y2);
// from <= angle <= to; a sector with from > to wraps through north.
bool angle_in_sector(double from, double to, double angle);
bool azimuth_passes_filter(bool bidirectional, bool use_sector1, bool use_sector2, double azimuth,
                           double sector1_from, double sector1_to, double sector2_from, double sector2_to);
void rotate_by_azimuth(const xy_point& p1, const xy_point& p2, double azimuth, xy_point& rotated1,
                       xy_point& rotated2);

// Distances, vectors and planes

double distance_2d(double x1, double y1, double x2, double y2);
double distance_3d(const xyz_point& p1, const xyz_point& p2);
void midpoint(double& x, double& y, double x1, double y1, double x2, double y2);
void point_at_azimuth(double& x, double& y, double x0, double y0, double azimuth, double distance);
xyz_point vector_from_azimuth(double azimuth, double inclination, double length);
xyz_point offset_point_3d(const xyz_point& origin, double azimuth, double inclination, double distance);
// The angle from vertical is in degrees, 0 for a zero vector.
void vector_to_azimuth(const xyz_point& vector, double& azimuth, double& angle_from_vertical, double& length);
void points_to_azimuth_inclination(const xyz_point& p1, const xyz_point& p2, double& azimuth,
                                   double& angle_from_vertical, double& length);
// Both angles in radians; the result has a horizontal part of length 1
// (or is (0, 0, -1) straight down).
xyz_point direction_vector_from_angles(double azimuth, double inclination);
// The beta vector of a plane (or pole) of direction A and dip B, both in
// radians: (sin A, cos A, tan B); (0, 0, -1) for a dip of -90 degrees
// and a third component of 0 for a dip of 0. The cross product of two
// such vectors gives the line common to both.
xyz_point plane_beta_vector(double direction, double dip);
void translate_point_3d(double& x, double& y, double& z, double dx, double dy, double dz);
// (x, y) counter-clockwise by angle1 about the vertical, then (y, z) by
// angle2 about the x axis; both in degrees.
void rotate_point_3d(double& x, double& y, double& z, double angle1, double angle2);
// Dip in degrees and the strike direction (dip direction - 90) in 0..360.
void plane_attitude_from_points(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, double& dip,
                                double& strike_direction);
void plane_from_three_points(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, double& dip,
                             double& dip_direction);
double triangle_area_heron(double x1, double y1, double x2, double y2, double x3, double y3);
// Points on an edge count as inside; a degenerate triangle holds none.
bool point_in_triangle(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py);
// True when the segments cross strictly inside both; (x, y) is written
// only then.
bool segment_intersection(double& x, double& y, double x1, double y1, double x2, double y2, double x3, double y3,
                          double x4, double y4);
// Clips the segment (x1, y1)-(x2, y2) to the rectangle, in place. The
// bounds may come in either order. The ends are written only when the
// segment is visible.
void clip_segment_to_rect(double& x1, double& y1, double& x2, double& y2, double rect_x1, double rect_x2,
                          double rect_y1, double rect_y2, bool& visible, bool& clipped);
// The foot of the perpendicular from (px, py) on the line; true when it
// lies between the two ends.
bool perpendicular_foot(double& x, double& y, double x1, double y1, double x2, double y2, double px, double py);
double distance_point_to_line(double x1, double y1, double x2, double y2, double px, double py);
// signed_distance: distance from end 1 to the foot, negative before end 1;
// pass_value receives value unchanged.
void project_point_on_segment(bool& on_segment, double& signed_distance, double& pass_value, double x1, double y1,
                              double x2, double y2, double px, double py, double value);
bool point_near_segment_3d(const xyz_point& a, const xyz_point& b, const xyz_point& p, double radius);
// Distance from the point to the disc of the given radius around the
// centre, whose orientation is given by the azimuth and tilt angles in
// degrees.
double distance_to_disc(double px, double py, double pz, double cx, double cy, double cz, double azimuth_angle,
                        double tilt_angle, double radius);
double inverse_square_blend(double value1, double value2, double distance1, double distance2);

// Numbers, ranges and records

bool is_negligible(double x);
double safe_reciprocal(double x);
// True for the null value (anything below -9.99999e26).
bool is_null_value(double x);
bool value_in_range(double value, double low, double high);
// 1e27 and -1e27: the start of a scan for the range.
void init_min_max(double& min, double& max);
void update_min_max(double& min, double& max, double x);
void order_min_max(double& min, double& max, double a, double b);
// Widens min and max outward to multiples of the interval.
void round_range_to_interval(double& min, double& max, double interval);
void choose_axis_intervals(int divisions, double& fine_interval, double& coarse_interval, double min, double max);
// Magenta, blue, cyan, green, yellow, red from minimum to minimum + range.
int32_t spectrum_colour(double value, double minimum, double range);
int32_t random_colour();
xy_point make_point_2d(double x, double y);
xyz_point make_point_3d(double x, double y, double z);
xyzg_point make_xyzg_point(double x, double y, double z, double g);
TLineTypeRec make_line_type(int32_t colour, int32_t width, uint8_t style);
TPatternFillRec make_pattern(int32_t number, int32_t background, int32_t foreground, double size,
                             int32_t thickness);
