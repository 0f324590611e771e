#pragma once
// The geometry library of the scene objects: tubes between two points,
// cones, flat and thick disks, value panels beside a tube and geodesic
// spheres and spheroids.
//
// Tubes and thick disks send their triangles through the drawer they are
// given, so that an export back-end can collect them. Cones, flat disks,
// panels and spheres draw straight to the screen: they go through
// direct_drawer(), the screen back-end unless a test puts its own there.
//
// The tube, cone and disk routines share one tube description, replaced
// by each cylinder_setup: a kind that draws many tubes sets it up once.
#include <vector>

#include "viewer/window/draw_base.h"

struct tube_description {
    int sides = 8;
    // n + 1 pairs (sine, cosine) of k times 2 pi / n; the last repeats the
    // first angle and closes the ring.
    std::vector<double> sines;
    std::vector<double> cosines;
    double radius = 1.0;
    bool first_panel = false;
    bool second_panel = false;
    TColor4f first_panel_color;
    TColor4f second_panel_color;
    // The unit vectors across the axis of the last tube, cone or disk
    // drawn, and the same times its radius.
    TVertex3d u{1, 0, 0};
    TVertex3d v{0, 0, 1};
    TVertex3d u_r{1, 0, 0};
    TVertex3d v_r{0, 0, 1};
};

const tube_description& current_tube();

// The back-end of the routines that draw to the screen; null restores
// the screen back-end.
TDrawBase& direct_drawer();
void set_direct_drawer(TDrawBase* drawer);

// A side count below 3 uses 3.
void cylinder_setup(int sides, bool first_panel, bool second_panel, double radius, const TColor4f& first_color,
                    const TColor4f& second_color);
// A tube of the current radius; ends that coincide draw nothing and leave
// the description as it was.
void draw_cylinder_between(TDrawBase& drawer, const TColor4f& c, const TVertex3d& a, const TVertex3d& b,
                           bool capped);
void draw_cylinder(TDrawBase& drawer, const TColor4f& c, const TVertex3d& a, bool capped, double radius,
                   const TVertex3d& b);
void draw_cone(const TColor4f& c, const TVertex3d& apex, const TVertex3d& base, double radius);
// Angles in radians: the azimuth and the tilt of the disk's axis from the
// vertical.
void draw_flat_disk(const TVertex3d& centre, const TColor4f& c, double radius, double azimuth,
                    double angle_from_vertical, float outline_width);
// Thinner than 1e-8: a flat disk with an outline of width 1.
void draw_disk(TDrawBase& drawer, const TVertex3d& centre, const TColor4f& c, double radius, double azimuth,
               double angle_from_vertical, double thickness);
// After a tube between a and b: the first-panel values at 0 and 180
// degrees round the tube, the second-panel ones at 90 and 270.
void draw_boring_panels(const TVertex3d& a, const TVertex3d& b, double first_value, double second_value);
// 8 times 4 to the depth separate triangles.
void draw_sphere(const TColor4f& c, const TVertex3d& centre, int depth, double radius);
void draw_spheroid(const TColor4f& c, const TVertex3d& centre, int depth, double horizontal_radius,
                   double vertical_radius);
