#pragma once
// Double-precision vector routines of the viewer's geometry, the colour
// texts of the tag-text scene fields and the vertex texts. Vectors are
// TVertex3d in the internal order (x easting, y elevation, z northing)
// unless a routine says otherwise.
#include <cstdint>
#include <string>

#include "viewer/window/draw_base.h"

TVertex3d set_vertex(double x, double y, double z);
TVector3f set_vertex_f(float x, float y, float z);
TVertex3d vector_subtract(const TVertex3d& a, const TVertex3d& b);
TVertex3d vector_add(const TVertex3d& a, const TVertex3d& b);
TVertex3d scale_vector(const TVertex3d& v, double s);
TVertex3d cross_product(const TVertex3d& a, const TVertex3d& b);
double vector_length(const TVertex3d& v);
// v / length; a length of 1e-300 or less gives (1, 1, 1).
TVertex3d normalize(const TVertex3d& v);
TVector3f normalize_to_single(const TVertex3d& v);
// Every component within 1e-12 of 0.
bool is_zero_vector(const TVertex3d& v);
// a - b, respectively a + b, is the zero vector.
bool vectors_equal(const TVertex3d& a, const TVertex3d& b);
bool vectors_opposite(const TVertex3d& a, const TVertex3d& b);
// A vector not parallel to the axis: the unit diagonal, or, when the
// normalised axis is that diagonal or its opposite, the diagonal with its
// components multiplied by 0.9, 0.5 and 0.7.
TVertex3d perpendicular_seed(const TVertex3d& axis);
// The unit vector of (p1 - p2) x (p2 - p3).
TVertex3d triangle_normal(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3);
TVector3f triangle_normal_f(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3);
// Half the length of p1 x p2 + p2 x p3 + p3 x p1.
double triangle_area(const TVertex3d& p1, const TVertex3d& p2, const TVertex3d& p3);
void swap_vertex_f(TVector3f& a, TVector3f& b);
// A copy with the elevation multiplied by the factor.
TVertex3d exaggerate_vertex(const TVertex3d& v, double factor);
// 360 added while below 0, subtracted while above 360.
double wrap_degrees(double angle);
double clamp_real(double value, double minimum, double maximum);
// v rotated about the easting axis by a, then about the vertical axis by
// b (radians).
TVertex3d rotate_by_two_angles(const TVertex3d& v, double b, double a);

// Directions in map terms (east, north, up), as the scene files give them.
struct map_direction {
    double east = 0;
    double north = 0;
    double up = 0;
};
// The same direction in the internal order.
TVertex3d map_direction_to_vertex(const map_direction& d);

struct polar_pair {
    double x = 0; // sin(angle) times length
    double y = 0; // cos(angle) times length
};
polar_pair polar_offset(double length, double angle);
// Azimuth and angle from the vertical in radians.
map_direction polar_to_xyz(double azimuth, double angle_from_vertical, double length);
// Dip and azimuth in degrees.
map_direction direction_from_angles(double dip, double azimuth);
// False for the zero vector; else the plunge (degrees, up positive) and
// the azimuth (degrees clockwise from north, 0 to below 360).
bool angles_from_direction(double east, double north, double up, double& plunge, double& azimuth);

// ---- Colour and vertex texts ----

// The decimal text of the packed RGB value ("0" when it cannot be made).
std::string gl_color_to_text(const TColor4f& color);
// The first token read as a 64-bit integer; a non-negative value is the
// colour of its low 32 bits. The result is (-1, -1, -1, 1) otherwise; a
// text that is no integer is reported in an error box.
TColor4f text_to_gl_color(const std::string& text);
// Up to 15 significant digits with the current decimal separator.
std::string general_real_text(double value);
// Easting, northing and elevation (file order) in the general real
// format of the current number format, separated by tabs.
std::string vertex_to_text(const TVertex3d& v);
// Three reals in file order X, Y, Z (easting, northing, elevation).
TVertex3d text_to_vertex(const std::string& text);
