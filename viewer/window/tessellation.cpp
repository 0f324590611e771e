// Tubes, cones, disks, value panels and geodesic spheres.
#include "viewer/window/tessellation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "viewer/window/draw_gl.h"
#include "viewer/window/vector_geometry.h"

namespace {

// Turns simple solids into vertex calls on a TDrawBase. The routines that build rings share one
// static description: cylinder_setup fills its sines, cosines, radius and panel settings,
// set_cross_section then derives the directions across the current axis, and ring_offset combines
// the two into points on the ring. Because that state persists between calls, the order matters:
// panels use the cross-section left by the tube drawn just before them. Spheres are built
// separately by subdividing an octahedron and leave the description untouched.
constexpr double tube_pi = 3.14159265358979323846;

// With 8 sides this stores 9 pairs, 45 degrees apart, so a tube can be drawn before the first
// cylinder_setup.
tube_description make_default_tube()
{
    tube_description tube;
    tube.sides = 8;
    for (int k = 0; k <= tube.sides; ++k) {
        tube.sines.push_back(std::sin(k * 2.0 * tube_pi / tube.sides));
        tube.cosines.push_back(std::cos(k * 2.0 * tube_pi / tube.sides));
    }
    return tube;
}

tube_description& tube() {
    static tube_description state = make_default_tube();
    return state;
}

TDrawBase*& installed_direct_drawer()
{
    static TDrawBase* drawer = nullptr;
    return drawer;
}

// The sine and cosine of 0, 90, 180 and 270 degrees.
constexpr std::array<double, 4> quarter_sine{0, 1, 0, -1};
constexpr std::array<double, 4> quarter_cosine{1, 0, -1, 0};

// U and V across the axis, kept with the radius.
void set_cross_section(const TVertex3d& axis, double radius)
{
    // The axis must not be zero, or the cross products have no direction. It need not be of unit
    // length, since u and v are both normalized. Multiplying by the radius here spares ring_offset
    // that work at each point. The radius passed in is not stored in t.radius, so a cone or flat
    // disk leaves the tube radius alone.
    tube_description& t = tube();
    const TVertex3d seed = perpendicular_seed(axis);
    t.u = normalize(cross_product(axis, seed));
    t.v = normalize(cross_product(axis, t.u));
    t.u_r = scale_vector(t.u, radius);
    t.v_r = scale_vector(t.v, radius);
}

TVertex3d ring_offset(int k)
{
    const tube_description& t = tube();
    return vector_add(scale_vector(t.u_r, t.cosines[k]), scale_vector(t.v_r, t.sines[k]));
}

void vertex_f(TDrawBase& drawer, const TVertex3d& p)
{
    drawer.Vertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void normal_d(TDrawBase& drawer, const TVertex3d& n)
{
    const double values[3] = {n.x, n.y, n.z};
    drawer.Normal3dv(values);
}

} // namespace

const tube_description& current_tube() { return tube(); }

// The screen object is created on first use and lives until the program ends. An installed drawer
// is only pointed to, not owned, so it must outlive its use here or be replaced by null first.
TDrawBase& direct_drawer()
{
    static TDrawGL screen;
    TDrawBase* drawer = installed_direct_drawer();
    return drawer ? *drawer : screen;
}

void set_direct_drawer(TDrawBase* drawer) { installed_direct_drawer() = drawer; }

void cylinder_setup(int sides, bool first_panel, bool second_panel, double radius, const TColor4f& first_color,
                    const TColor4f& second_color)
{
    tube_description& t = tube();
    // A request for 2 sides gives 3, with 4 stored pairs at 0, 120, 240 and 360 degrees. Both
    // lists need sides + 1 entries because the drawing loops run up to and including t.sides.
    t.sides = std::max(sides, 3);
    t.sines.assign(t.sides + 1, 0.0);
    t.cosines.assign(t.sides + 1, 0.0);
    for (int k = 0; k <= t.sides; ++k) {
        const double angle = k * 2.0 * tube_pi / t.sides;
        t.sines[k] = std::sin(angle);
        t.cosines[k] = std::cos(angle);
    }
    t.radius = radius;
    t.first_panel = first_panel;
    t.second_panel = second_panel;
    t.first_panel_color = first_color;
    t.second_panel_color = second_color;
}

void draw_cylinder_between(TDrawBase& drawer, const TColor4f& c, const TVertex3d& a, const TVertex3d& b,
                           bool capped)
{
    const TVertex3d axis = vector_subtract(a, b);
    // This test comes before set_cross_section, so a tube of no length neither normalizes a zero
    // vector nor disturbs the stored directions.
    if (is_zero_vector(axis)) return;
    const tube_description& t = tube();
    set_cross_section(axis, t.radius);
    const double value = gl_color_to_rgb(c);

    drawer.Begin(gl_enum::triangle_strip);
    drawer.Color4fv(&c, value);
    // Each step sends the ring point at end a and then the one at end b, so the strip zigzags
    // along the tube. The last step repeats angle 0 and closes the seam.
    for (int k = 0; k <= t.sides; ++k) {
        const TVertex3d o = ring_offset(k);
        // The normal points from the surface towards the axis.
        const TVertex3d n = normalize(scale_vector(o, -1.0));
        normal_d(drawer, n);
        vertex_f(drawer, vector_add(a, o));
        normal_d(drawer, n);
        vertex_f(drawer, vector_add(b, o));
    }
    drawer.End();

    if (!capped) return;
    // The axis runs from b to a, so this direction points out of the tube at a, and its negation
    // points out at b.
    const TVertex3d along = normalize(axis);
    const TVertex3d caps[2][2] = {{a, along}, {b, scale_vector(along, -1.0)}};
    for (const auto& cap : caps) {
        drawer.Begin(gl_enum::triangle_fan);
        drawer.Color4fv(&c, value);
        normal_d(drawer, cap[1]);
        vertex_f(drawer, cap[0]);
        for (int k = 0; k <= t.sides; ++k) {
            normal_d(drawer, cap[1]);
            vertex_f(drawer, vector_add(cap[0], ring_offset(k)));
        }
        drawer.End();
    }
}

void draw_cylinder(TDrawBase& drawer, const TColor4f& c, const TVertex3d& a, bool capped, double radius,
                   const TVertex3d& b)
{
    // The new radius stays in the shared description and also applies to later
    // draw_cylinder_between calls, until it is set again.
    tube().radius = radius;
    draw_cylinder_between(drawer, c, a, b, capped);
}

void draw_cone(const TColor4f& c, const TVertex3d& apex, const TVertex3d& base, double radius)
{
    const TVertex3d axis = vector_subtract(apex, base);
    if (is_zero_vector(axis)) return;
    set_cross_section(axis, radius);
    const tube_description& t = tube();
    TDrawBase& gl = direct_drawer();
    // The ring is computed once and used by both fans, so the side and the base meet in identical
    // points.
    std::vector<TVertex3d> ring;
    ring.reserve(t.sides + 1);
    for (int k = 0; k <= t.sides; ++k) ring.push_back(vector_add(base, ring_offset(k)));

    gl.Color4fv(&c, 0);
    gl.Begin(gl_enum::triangle_fan);
    vertex_f(gl, apex);
    for (const TVertex3d& p : ring) {
        normal_d(gl, normalize(vector_subtract(base, p)));
        vertex_f(gl, p);
    }
    gl.End();

    const TVertex3d n = normalize(vector_subtract(base, apex));
    gl.Color4fv(&c, 0);
    gl.Begin(gl_enum::triangle_fan);
    normal_d(gl, n);
    vertex_f(gl, base);
    for (const TVertex3d& p : ring) {
        normal_d(gl, n);
        vertex_f(gl, p);
    }
    gl.End();
}

void draw_flat_disk(const TVertex3d& centre, const TColor4f& c, double radius, double azimuth,
                    double angle_from_vertical, float outline_width)
{
    // The axis starts as the y direction, which is vertical here, and is then turned by the two
    // angles. Being a rotated unit vector it cannot be zero, so no test is needed before
    // set_cross_section.
    const TVertex3d axis = rotate_by_two_angles({0, 1, 0}, azimuth, angle_from_vertical);
    set_cross_section(axis, radius);
    const tube_description& t = tube();
    TDrawBase& gl = direct_drawer();
    const TVector3f n = normalize_to_single(scale_vector(axis, -1.0));

    gl.Color4fv(&c, 0);
    gl.Begin(gl_enum::triangle_fan);
    gl.Normal3fv(&n);
    vertex_f(gl, centre);
    for (int k = 0; k <= t.sides; ++k) vertex_f(gl, vector_add(centre, ring_offset(k)));
    gl.End();

    gl.LineWidth(outline_width);
    gl.Begin(gl_enum::line_loop);
    for (int k = 0; k <= t.sides; ++k) vertex_f(gl, vector_add(centre, ring_offset(k)));
    gl.End();
    // The line width is lasting OpenGL state, so it is put back to 1 for whatever is drawn next.
    gl.LineWidth(1.0f);
}

void draw_disk(TDrawBase& drawer, const TVertex3d& centre, const TColor4f& c, double radius, double azimuth,
               double angle_from_vertical, double thickness)
{
    // Without this branch the two ends of a very thin disk could coincide and
    // draw_cylinder_between would draw nothing. Negative thicknesses come here too. The flat disk
    // goes to direct_drawer(), not to the drawer passed in.
    if (thickness < 1e-8) {
        draw_flat_disk(centre, c, radius, azimuth, angle_from_vertical, 1.0f);
        return;
    }
    // Half the thickness is taken off one end and added at the other, which keeps the given centre
    // in the middle of the disk.
    const TVertex3d o = map_direction_to_vertex(polar_to_xyz(azimuth, angle_from_vertical, thickness / 2.0));
    draw_cylinder(drawer, c, vector_subtract(centre, o), true, radius, vector_add(centre, o));
}

void draw_boring_panels(const TVertex3d& a, const TVertex3d& b, double first_value, double second_value)
{
    const tube_description& t = tube();
    TDrawBase& gl = direct_drawer();
    const auto panel = [&](int quarter, double value, const TColor4f& colour) {
        // The panel starts on the tube's surface and extends outwards by the value. With radius 2
        // and value 3 the near edge lies 2 from the axis and the far edge 5. The near edge uses
        // u_r and v_r, so this must follow the tube before a cone or flat disk replaces them.
        const double length = t.radius + value;
        const TVertex3d near_offset = vector_add(scale_vector(t.u_r, quarter_cosine[quarter]),
                                                 scale_vector(t.v_r, quarter_sine[quarter]));
        const TVertex3d far_offset = vector_add(scale_vector(t.u, quarter_cosine[quarter] * length),
                                                scale_vector(t.v, quarter_sine[quarter] * length));
        const TVertex3d q[4] = {vector_add(a, near_offset), vector_add(b, near_offset), vector_add(b, far_offset),
                                vector_add(a, far_offset)};
        // The outline opaque, then the fill at alpha 0.2.
        const std::pair<uint32_t, float> layers[] = {{gl_enum::line_loop, 1.0f}, {gl_enum::polygon, 0.2f}};
        for (const auto& layer : layers) {
            TColor4f shade = colour;
            shade.alpha = layer.second;
            gl.Color4fv(&shade, 0);
            gl.Begin(layer.first);
            for (const TVertex3d& p : q) vertex_f(gl, p);
            gl.End();
        }
    };
    if (t.first_panel) {
        panel(0, first_value, t.first_panel_color);
        panel(2, first_value, t.first_panel_color);
    }
    if (t.second_panel) {
        panel(1, second_value, t.second_panel_color);
        panel(3, second_value, t.second_panel_color);
    }
}

void draw_sphere(const TColor4f& c, const TVertex3d& centre, int depth, double radius)
{
    draw_spheroid(c, centre, depth, radius, radius);
}

void draw_spheroid(const TColor4f& c, const TVertex3d& centre, int depth, double horizontal_radius,
                   double vertical_radius)
{
    struct triangle {
        TVertex3d p[3];
    };
    // Makes the four ring corners unit vectors: 0.7071 squared twice adds up to 1. With the two
    // poles they form an octahedron of 8 faces inscribed in the unit sphere.
    const double d = 1.0 / std::sqrt(2.0);
    const TVertex3d top{0, 0, 1}, bottom{0, 0, -1};
    const TVertex3d ring[4] = {{-d, -d, 0}, {d, -d, 0}, {d, d, 0}, {-d, d, 0}};
    std::vector<triangle> faces;
    for (int k = 0; k < 4; ++k) {
        faces.push_back({{top, ring[k], ring[(k + 1) % 4]}});
        faces.push_back({{bottom, ring[(k + 1) % 4], ring[k]}});
    }
    // Each level splits every triangle into four at its edge midpoints,
    // pushed onto the unit sphere. Depth is held to 8 (524,288 triangles).
    const int levels = std::clamp(depth, 0, 8);
    for (int level = 0; level < levels; ++level) {
        std::vector<triangle> finer;
        finer.reserve(faces.size() * 4);
        for (const triangle& f : faces) {
            const TVertex3d m01 = normalize(scale_vector(vector_add(f.p[0], f.p[1]), 0.5));
            const TVertex3d m12 = normalize(scale_vector(vector_add(f.p[1], f.p[2]), 0.5));
            const TVertex3d m20 = normalize(scale_vector(vector_add(f.p[2], f.p[0]), 0.5));
            // Three corner triangles and the middle one keep the corner order of their parent, so
            // the winding stays the same at each level. Depth 2 gives 8 * 4 * 4 = 128 triangles.
            finer.push_back({{f.p[0], m01, m20}});
            finer.push_back({{m01, f.p[1], m12}});
            finer.push_back({{m20, m12, f.p[2]}});
            finer.push_back({{m01, m12, m20}});
        }
        faces.swap(finer);
    }
    TDrawBase& gl = direct_drawer();
    gl.Color4fv(&c, 0);
    gl.Begin(gl_enum::triangles);
    for (const triangle& f : faces) {
        for (const TVertex3d& u : f.p) {
            // The vertical radius scales y. The poles used to start the subdivision lie on z and
            // so take the horizontal radius.
            const TVertex3d offset{u.x * horizontal_radius, u.y * vertical_radius, u.z * horizontal_radius};
            normal_d(gl, scale_vector(offset, -1.0));
            const TVertex3d p = vector_add(centre, offset);
            gl.Vertex3dv(&p);
        }
    }
    gl.End();
}
