// Tube segments, tanks, cones, spheres, spheroids, disks and the arrow.
#include "viewer/scene/scene_shapes.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/gl_matrix.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/vector_geometry.h"

namespace {

// Reads, writes and draws the round solid shapes of a scene. A reader takes the name, transparency
// and check box first, then the shape's own children; it passes over incomplete list items, widens
// g_load_extent and returns false when the element holds too little to draw. Drawing tests the
// pass, prepares the cylinder sides where they are needed and hands the shapes to the tessellation
// helpers, while small scope objects restore the matrix and polygon mode. Angles are held in
// radians from the vertical but filed in degrees as a plunge, so reader and writer must convert in
// opposite ways.
constexpr double shape_pi = 3.14159265358979323846;
double to_radians(double degrees) { return degrees * shape_pi / 180.0; }
double to_degrees(double radians) { return radians * 180.0 / shape_pi; }

bool is(const xmlNode* c, const char* name) { return xml_is_element(c) && xml_name(c) == name; }

// A null element gives no turns. The step to c->next comes after the body, so the body must not
// free c. A nested loop over c needs another variable name, as its initialiser would otherwise
// read the new, unset c.
#define FOR_CHILDREN(element, c) \
    for (xmlNode* c = (element) != nullptr ? (element)->children : nullptr; c != nullptr; c = c->next)

// The colour's own alpha is dropped, so the value passed in decides alone.
TColor4f with_alpha(TColor4f c, double alpha)
{
    c.alpha = static_cast<float>(alpha);
    return c;
}

// The name, the transparency and the check box of every shape element.
void read_common(T3DBase& object, xmlNode* element)
{
    // The qualified call bypasses virtual dispatch; object.ReadXML would come back to the derived
    // reader and recurse without end.
    object.T3DBase::ReadXML(element);
    std::string name;
    if (xml_read_child_text(element, "NAME", name)) object.Name = name;
    // Runs even when NAME is absent, so the node text follows the object's present Name, which is
    // empty for one fresh from the factory.
    if (object.Node != nullptr) object.Node->text = object.Name;
    double transparency = 1;
    // A missing TRANSPARENCY leaves the present value, and 1.3 is stored as 1. The field is set
    // directly, not through the virtual SetTransparency.
    if (xml_read_child_real(element, "TRANSPARENCY", transparency))
        object.Transparency = std::clamp(transparency, 0.0, 1.0);
}

// Returns the new element so that the caller can append the rest in order. The tanks pass false
// for transparency because they put TRANSPARENCY after COLOR.
xmlNode* write_common(const T3DBase& object, xmlNode* parent, const char* element_name, bool transparency = true)
{
    xmlNode* e = xml_write_element(parent, element_name);
    xml_set_attribute(e, "Enabled", yn_text(object.enabled()));
    xml_write_text(e, "NAME", object.Name);
    if (transparency) xml_write_real(e, "TRANSPARENCY", object.Transparency);
    return e;
}

TVertex3d exaggerated(const TVertex3d& v) { return exaggerate_vertex(v, view_exaggeration()); }

// The vertical axis scaled by 1 / exaggeration while it lives, so that
// shapes stay round at exaggerated positions.
class undo_exaggeration {
public:
    undo_exaggeration()
    {
        const double e = view_exaggeration();
        gl_matrix().PushMatrix();
        // An exaggeration of 5 gives the y axis a factor of 0.2; an exaggeration of 0 leaves it at
        // 1 instead of dividing by zero.
        gl_matrix().Scaled(1, e != 0 ? 1 / e : 1, 1);
    }
    // Pairs with the push in the constructor, also when drawing ends in an exception. The object
    // must be a named local that lives through the drawing; an unnamed temporary would pop at
    // once.
    ~undo_exaggeration() { gl_matrix().PopMatrix(); }
};

// Polygon attributes saved and the mode set for the list kinds.
class polygon_mode_scope {
public:
    // The polygon mode is shared drawing state, so it is pushed first and popped by the
    // destructor; otherwise one wire object would turn later objects to wire as well.
    explicit polygon_mode_scope(bool solid)
    {
        TDrawBase& gl = direct_drawer();
        gl.PushAttrib(gl_enum::polygon_bit);
        if (solid) {
            gl.PolygonMode(gl_enum::front_and_back, gl_enum::fill);
        } else {
            gl.PolygonMode(gl_enum::front_and_back, gl_enum::line);
            gl.LineWidth(1);
        }
    }
    ~polygon_mode_scope() { direct_drawer().PopAttrib(); }
};

TDrawBase& drawer_or_screen(TDrawBase* drawer)
{
    // One screen drawer is made at the first call that gets here and shared afterwards, so the
    // returned reference needs no release.
    static TDrawGL screen;
    return drawer != nullptr ? *drawer : screen;
}

} // namespace

// Read from the world box at each call; the scale of g_load_extent plays no part.
double view_exaggeration() { return g_world_extent.scale; }

// ---- Tube segments ----

T3DRadiusBoring::T3DRadiusBoring(scene_node* node, std::string name)
    : T3DBase(scene_kind::radius_boring, node, std::move(name))
{
}

void T3DRadiusBoring::Draw(TDrawBase* drawer, bool, int pass)
{
    TDrawBase& target = drawer_or_screen(drawer);
    // The pass test applies to the screen alone. Another drawer gets the segments whatever the
    // pass, so running it through two passes would give them twice.
    const bool screen = drawer == nullptr || dynamic_cast<TDrawGL*>(drawer) != nullptr;
    if (screen && SkipInPass(pass)) return;
    cylinder_setup(Sides, false, false, 1.0, {}, {});
    // Goes with exaggerated() below: the positions carry the exaggeration while the matrix takes
    // it out of the shape, which keeps the tube round. One without the other would misplace or
    // distort it.
    undo_exaggeration scale;
    for (const shape_segment& s : Segments) {
        const TColor4f colour = with_alpha(s.color, Transparency);
        target.SetObjectName(Node != nullptr ? Node->text : Name);
        draw_cylinder(target, colour, exaggerated(s.start), Capped, s.radius, exaggerated(s.end));
    }
}

bool T3DRadiusBoring::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    FOR_CHILDREN(element, c) {
        if (is(c, "CAPPED")) {
            // Either form counts: a yes as the element's text or in its Enabled attribute.
            Capped = text_is_yes(xml_read_text(c)) || xml_read_enabled(c);
        } else if (is(c, "CYLINDER")) {
            scene_cylinder cylinder;
            // A cylinder that cannot be read is passed over, and the others still load.
            if (!xml_read_cylinder(c, cylinder)) continue;
            Segments.push_back({rgb_to_gl_color(cylinder.color), cylinder.end1, cylinder.end2, cylinder.radius});
            // A sphere at each end encloses the tube whatever its direction, at the cost of a box
            // that may be a little too large.
            extent_add_sphere(g_load_extent, cylinder.end1, cylinder.radius);
            extent_add_sphere(g_load_extent, cylinder.end2, cylinder.radius);
        }
    }
    return !Segments.empty();
}

void T3DRadiusBoring::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_common(*this, parent, "CYLINDERS");
    xml_write_flag(e, "CAPPED", Capped);
    for (const shape_segment& s : Segments)
        xml_write_cylinder(e, {gl_color_to_rgb(s.color), s.start, s.end, s.radius});
}

// ---- Tanks ----

T3DVTank::T3DVTank(scene_node* node, std::string name, T3DObjectKind kind) : T3DBase(kind, node, std::move(name)) {}

// Uses the stored coordinates as they are, with neither exaggerated() nor undo_exaggeration.
// Height is measured upwards along y, the elevation: a base at 100 with a height of 12 ends at
// 112.
void T3DVTank::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    cylinder_setup(Sides, false, false, Radius, {}, {});
    draw_cylinder_between(drawer_or_screen(drawer), with_alpha(Color, Transparency), Base,
                          {Base.x, Base.y + Height, Base.z}, true);
}

bool T3DVTank::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    bool vertex = false;
    FOR_CHILDREN(element, c) {
        if (is(c, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
        else if (is(c, "RADIUS")) Radius = xml_read_real(c);
        else if (is(c, "HEIGHT")) Height = xml_read_real(c);
        else if (is(c, "VERTEX_3D") && !vertex) vertex = xml_read_vertex(c, Base);
    }
    if (!vertex) return false;
    // Done after the loop, because RADIUS and HEIGHT may stand after the vertex.
    extent_add_sphere(g_load_extent, Base, Radius);
    extent_add_sphere(g_load_extent, {Base.x, Base.y + Height, Base.z}, Radius);
    return true;
}

// A tank's element up to its radius.
static xmlNode* write_tank_head(const T3DVTank& tank, xmlNode* parent, const char* element_name)
{
    xmlNode* e = write_common(tank, parent, element_name, false);
    xml_write_color(e, gl_color_to_rgb(tank.Color));
    xml_write_real(e, "TRANSPARENCY", tank.Transparency);
    xml_write_real(e, "RADIUS", tank.Radius);
    return e;
}

void T3DVTank::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_tank_head(*this, parent, "VTANK");
    xml_write_real(e, "HEIGHT", Height);
    xml_write_vertex(e, Base);
}

// Shares Color, Radius and Sides with the vertical tank, but its place comes from End1 and End2;
// its own reader, writer and Draw leave Base and Height alone.
T3DHTank::T3DHTank(scene_node* node, std::string name) : T3DVTank(node, std::move(name), scene_kind::horizontal_tank)
{
}

// Moves both ends by one radius: with Radius 4, an axis at elevation 100 goes to 96 when down is
// true and to 104 otherwise. Repeated calls add up, and g_load_extent is not adjusted.
void T3DHTank::ShiftEnds(bool down)
{
    const double step = down ? -Radius : Radius;
    End1.y += step;
    End2.y += step;
}

void T3DHTank::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    cylinder_setup(Sides, false, false, Radius, {}, {});
    draw_cylinder_between(drawer_or_screen(drawer), with_alpha(Color, Transparency), End1, End2, true);
}

bool T3DHTank::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    int vertices = 0;
    FOR_CHILDREN(element, c) {
        if (is(c, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
        else if (is(c, "RADIUS")) Radius = xml_read_real(c);
        else if (is(c, "VERTEX_3D") && vertices < 2 && xml_read_vertex(c, vertices == 0 ? End1 : End2)) ++vertices;
    }
    if (vertices < 2) return false;
    extent_add_sphere(g_load_extent, End1, Radius);
    extent_add_sphere(g_load_extent, End2, Radius);
    return true;
}

void T3DHTank::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_tank_head(*this, parent, "HTANK");
    // The order matters, as the reader tells the two ends apart by position alone.
    xml_write_vertex(e, End1);
    xml_write_vertex(e, End2);
}

// ---- Cones ----

T3DCones::T3DCones(scene_node* node, std::string name) : T3DBase(scene_kind::cones, node, std::move(name)) {}

// The drawer is ignored, since draw_cone takes no target. The two scope objects are locals and are
// undone in reverse order at the end.
void T3DCones::Draw(TDrawBase*, bool, int pass)
{
    if (SkipInPass(pass)) return;
    polygon_mode_scope mode(Filled);
    cylinder_setup(Sides, false, false, Radius, {}, {});
    undo_exaggeration scale;
    for (const shape_cone& cone : Cones)
        draw_cone(with_alpha(cone.color, Transparency), exaggerated(cone.apex), exaggerated(cone.base), Radius);
}

bool T3DCones::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    double point_size = 1, line_width = 1;
    // A first round fetches the fill type and the radius. The second needs Radius for the extent
    // of each base, and the element may list cones before it.
    FOR_CHILDREN(element, c) {
        // Just wire or not wire is kept; the point size and line width are dropped, and WriteXML
        // puts 1 for both.
        if (is(c, "FILL_TYPE")) Filled = xml_read_fill_type(c, point_size, line_width) != ftWire;
        else if (is(c, "RADIUS")) Radius = xml_read_real(c);
    }
    FOR_CHILDREN(element, c) {
        if (!is(c, "CONE")) continue;
        // White and opaque, for a cone without COLOR.
        shape_cone cone{{1, 1, 1, 1}, {}, {}};
        bool base = false, top = false;
        FOR_CHILDREN(c, part) {
            if (is(part, "COLOR")) {
                cone.color = rgb_to_gl_color(xml_read_color(part));
            } else if (is(part, "BASE") || is(part, "TOP")) {
                TVertex3d& v = is(part, "BASE") ? cone.base : cone.apex;
                bool& good = is(part, "BASE") ? base : top;
                // The read stands left of the ||, so it runs for every vertex, and a later failure
                // does not cancel an earlier success.
                FOR_CHILDREN(part, vertex)
                    if (is(vertex, "VERTEX_3D")) good = xml_read_vertex(vertex, v) || good;
            }
        }
        if (!base || !top) continue;
        Cones.push_back(cone);
        // The apex has no width and is added as a point, while the base takes the full Radius.
        extent_add_point(g_load_extent, cone.apex);
        extent_add_sphere(g_load_extent, cone.base, Radius);
    }
    return !Cones.empty();
}

void T3DCones::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_common(*this, parent, "CONES");
    xml_write_fill_type(e, Filled ? ftSolid : ftWire, 1, 1);
    xml_write_real(e, "RADIUS", Radius);
    for (const shape_cone& cone : Cones) xml_write_cone(e, {gl_color_to_rgb(cone.color), cone.base, cone.apex});
}

// ---- Spheres and spheroids ----

T3DSpheres::T3DSpheres(scene_node* node, std::string name, T3DObjectKind kind) : T3DBase(kind, node, std::move(name))
{
}

// Passes its kind to T3DSpheres, whose shared methods test Kind to choose the spheroid call, the
// element name and the vertical radius.
T3DOblates::T3DOblates(scene_node* node, std::string name) : T3DSpheres(node, std::move(name), scene_kind::oblates) {}

void T3DSpheres::Draw(TDrawBase*, bool, int pass)
{
    if (SkipInPass(pass)) return;
    polygon_mode_scope mode(FillType != ftWire);
    undo_exaggeration scale;
    for (const shape_sphere& s : Items) {
        const TColor4f colour = with_alpha(s.color, Transparency);
        if (Kind == scene_kind::oblates)
            draw_spheroid(colour, exaggerated(s.centre), 2, s.radius, s.vertical_radius);
        else
            draw_sphere(colour, exaggerated(s.centre), 2, s.radius);
    }
}

bool T3DSpheres::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    double point_size = 1, line_width = 1;
    FOR_CHILDREN(element, c) {
        if (is(c, "FILL_TYPE")) {
            FillType = xml_read_fill_type(c, point_size, line_width);
        } else if (is(c, "SPHERE")) {
            scene_sphere sphere;
            if (!xml_read_sphere(c, sphere)) continue;
            // A plain sphere has one radius; copying it here keeps a differing vertical radius out
            // of the extent below.
            if (Kind != scene_kind::oblates) sphere.vertical_radius = sphere.radius;
            Items.push_back({rgb_to_gl_color(sphere.color), sphere.centre, sphere.radius, sphere.vertical_radius});
            // The larger radius is used in all directions: 3 across and 5 upright give a box that
            // reaches 5 each way.
            extent_add_sphere(g_load_extent, sphere.centre, std::max(sphere.radius, sphere.vertical_radius));
        }
    }
    return !Items.empty();
}

void T3DSpheres::WriteXML(_xmlNode* parent)
{
    // Written out here instead of through write_common, because FILL_TYPE goes between NAME and
    // TRANSPARENCY.
    xmlNode* e = xml_write_element(parent, Kind == scene_kind::oblates ? "OBLATES" : "SPHERES");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    xml_write_fill_type(e, FillType, 1, 1);
    xml_write_real(e, "TRANSPARENCY", Transparency);
    for (const shape_sphere& s : Items)
        xml_write_sphere(e, {gl_color_to_rgb(s.color), s.centre, s.radius,
                             Kind == scene_kind::oblates ? s.vertical_radius : s.radius});
}

// ---- Disks ----

T3DDisks::T3DDisks(scene_node* node, std::string name) : T3DBase(scene_kind::disks, node, std::move(name)) {}

void T3DDisks::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    cylinder_setup(Sides, false, false, 1.0, {}, {});
    undo_exaggeration scale;
    TDrawBase& target = drawer_or_screen(drawer);
    for (const shape_disk& d : Disks)
        draw_disk(target, exaggerated(d.centre), with_alpha(d.color, Transparency), d.radius, d.azimuth,
                  d.angle_from_vertical, d.thickness);
}

bool T3DDisks::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    FOR_CHILDREN(element, c) {
        if (!is(c, "DISK")) continue;
        // A disk without COLOR stays white, and a missing AZIMUTH or PLUNGE counts as 0; a missing
        // vertex or radius drops the disk.
        shape_disk disk{{1, 1, 1, 1}, {}, 0, 0, 0, 0};
        bool vertex = false, radius = false;
        double plunge = 0, azimuth = 0;
        FOR_CHILDREN(c, part) {
            if (is(part, "VERTEX_3D")) vertex = xml_read_vertex(part, disk.centre) || vertex;
            else if (is(part, "AZIMUTH")) azimuth = xml_read_real(part);
            else if (is(part, "PLUNGE")) plunge = xml_read_real(part);
            else if (is(part, "COLOR")) disk.color = rgb_to_gl_color(xml_read_color(part));
            else if (is(part, "RADIUS")) disk.radius = xml_read_real(part), radius = true;
            else if (is(part, "THICKNESS")) disk.thickness = xml_read_real(part);
        }
        // A disk of thickness 0 is kept, drawn flat: the tag-text and
        // drawing imports make such disks.
        if (!vertex || !radius || std::fabs(disk.radius) < 1e-12) continue;
        disk.azimuth = to_radians(azimuth);
        // A plunge of 30 degrees becomes 60 degrees from the vertical, about 1.0472 radians;
        // WriteXML turns that back into 90 - 60 = 30.
        disk.angle_from_vertical = to_radians(90.0 - plunge);
        Disks.push_back(disk);
        // The sphere covers the disk's face at whatever tilt, so the angles need not enter.
        extent_add_sphere(g_load_extent, disk.centre, disk.radius);
    }
    return !Disks.empty();
}

void T3DDisks::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_common(*this, parent, "DISKS");
    for (const shape_disk& d : Disks)
        xml_write_disk(e, {d.centre, to_degrees(d.azimuth), 90.0 - to_degrees(d.angle_from_vertical),
                           gl_color_to_rgb(d.color), d.radius, d.thickness});
}

// ---- Arrow ----

T3DArrow::T3DArrow(scene_node* node, std::string name) : T3DBase(scene_kind::arrow, node, std::move(name)) {}

// Must run again after a change to Radius, Length, Azimuth or AngleFromVertical, as Draw uses the
// derived values. With Radius 2 and Length 10 the shaft radius is 1, the head is 3 long and the
// shaft 7. With Length 2 the head takes all of it and the shaft shrinks to 0, so the two together
// still make up Length.
void T3DArrow::Derive()
{
    ShaftRadius = Radius / 2;
    HeadLength = std::min(Length, 1.5 * Radius);
    ShaftVector = map_direction_to_vertex(polar_to_xyz(Azimuth, AngleFromVertical, Length - HeadLength));
    HeadVector = map_direction_to_vertex(polar_to_xyz(Azimuth, AngleFromVertical, HeadLength));
}

void T3DArrow::Draw(TDrawBase* drawer, bool, int pass)
{
    if (SkipInPass(pass)) return;
    undo_exaggeration scale;
    cylinder_setup(Sides, false, false, ShaftRadius, {}, {});
    // Just the start is exaggerated. The shaft and head vectors are added unscaled, so the arrow
    // keeps its length and direction while undo_exaggeration is in force.
    const TVertex3d start = exaggerated(Start);
    const TVertex3d shaft_end = vector_add(start, ShaftVector);
    draw_cylinder_between(drawer_or_screen(drawer), Color, start, shaft_end, true);
    // The head's base sits at the shaft's end with the full Radius, twice the shaft's, and its
    // apex is the arrow's tip.
    draw_cone(Color, vector_add(shaft_end, HeadVector), shaft_end, Radius);
}

bool T3DArrow::ReadXML(_xmlNode* element)
{
    read_common(*this, element);
    // An empty element is refused. Past this point a missing child leaves its field at the present
    // value, and a missing angle counts as 0.
    if (xml_child_element_count(element) == 0) return false;
    double azimuth = 0, plunge = 0, point_size = 1, line_width = 1;
    FOR_CHILDREN(element, c) {
        if (is(c, "FILL_TYPE")) Filled = xml_read_fill_type(c, point_size, line_width) != ftWire;
        else if (is(c, "COLOR")) Color = rgb_to_gl_color(xml_read_color(c));
        else if (is(c, "RADIUS")) Radius = xml_read_real(c);
        else if (is(c, "LENGTH")) Length = xml_read_real(c);
        else if (is(c, "AZIMUTH")) azimuth = xml_read_real(c);
        else if (is(c, "PLUNGE")) plunge = xml_read_real(c);
        else if (is(c, "VERTEX_3D")) xml_read_vertex(c, Start);
    }
    Azimuth = to_radians(azimuth);
    AngleFromVertical = to_radians(90.0 - plunge);
    // Follows the loop because it needs the radius, the length and both angles, and precedes the
    // extent because that needs the vectors it sets.
    Derive();
    extent_add_sphere(g_load_extent, Start, Radius);
    // Start plus both vectors is the tip of the arrow.
    extent_add_sphere(g_load_extent, vector_add(vector_add(Start, ShaftVector), HeadVector), Radius);
    return true;
}

void T3DArrow::WriteXML(_xmlNode* parent)
{
    xmlNode* e = write_common(*this, parent, "ARROW");
    xml_write_fill_type(e, Filled ? ftSolid : ftWire, 1, 1);
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_real(e, "RADIUS", Radius);
    xml_write_real(e, "LENGTH", Length);
    // The derived shaft and head values are not written; Derive rebuilds them on the next load.
    xml_write_real(e, "AZIMUTH", to_degrees(Azimuth));
    xml_write_real(e, "PLUNGE", 90.0 - to_degrees(AngleFromVertical));
    xml_write_vertex(e, Start);
}
