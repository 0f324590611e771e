#pragma once
// Plain trigonometry of structural geology: degrees and radians, apparent
// and exaggerated dips, true dip from two apparent dips, strike from dip
// direction, and bed thickness from a traverse or from two points.
// Angles are in degrees unless a name says radians; directions are
// azimuths clockwise from north. No Qt and no other library: any layer
// of the suite may link it.

// In place: degrees to radians and back.
void deg_to_rad(double& angle);
void rad_to_deg(double& angle);
// Above 2 pi: subtract 2 pi once; then below 0: add 2 pi once.
void normalize_radians(double& angle);
double tangent(double x_radians);
// 1 / sin x, or 0 when sin x is 0.
double cosecant(double x_radians);

// atan(tan(true dip) x cos(section bearing - dip direction)), in degrees;
// negative when the section runs against the dip.
double apparent_dip(double true_dip, double dip_direction, double section_bearing);
// Scales are scale denominators (1:24000 is 24000). A vertical scale of 0
// gives 0 for both outputs.
void exaggerated_dip(double true_dip, double vertical_scale, double horizontal_scale, double& exaggeration,
                     double& exaggerated);
// The plane whose apparent dips in the two directions are the two given.
// failed is set when the first dip is 0 or the plane cannot be found; the
// outputs are then left as they were.
void true_dip_from_apparent_dips(double dip1, double direction1, double dip2, double direction2, double& true_dip,
                                 double& dip_direction, bool& failed);
// direction - 90 for directions of 90 or more, else direction + 270.
double dip_direction_to_strike(double direction);

// sin(dip) x cos(angle between the traverse and dip lines) x distance +
// cos(dip) x (elevation1 - elevation2); a dip below 1 degree counts as 1.
void thickness_from_traverse(double dip, double dip_direction, double elevation1, double elevation2,
                             double traverse_bearing, double traverse_distance, double& thickness);
void thickness_from_points(double x1, double y1, double z1, double x2, double y2, double z2, double dip_direction,
                           double dip, double& thickness);
