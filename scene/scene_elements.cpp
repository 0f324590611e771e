// The element writers of pictures, polygons, triangles, cones, disks,
// arrows, boxes, tanks, labels, symbols and notes.
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "core/geometry.h"
#include "core/raster/raster.h"
#include "plotfile/symbol_library.h"
#include "scene/scene_writer.h"

// Hands write_color an element name that already carries its attribute. The colour is written even
// when the mask is disabled.
void v3d_object::write_mask_color(bool enabled, int32_t colour)
{
    // The colour's red, green and blue as write_color gives them.
    write_color(colour, std::string("MASK_COLOR Enabled=") + (enabled ? "\"y\"" : "\"n\""));
}

void v3d_object::write_pixels(const pixel_rectangle& r)
{
    put_line("<PIXELS LEFT=\"" + std::to_string(r.left) + "\" TOP=\"" + std::to_string(r.top) + "\" RIGHT=\"" +
                   std::to_string(r.right) + "\" BOTTOM=\"" + std::to_string(r.bottom) + "\" />");
}

void v3d_object::write_info(const std::string& text) { write_text_element("INFO", text); }

void v3d_object::write_corners(const xyz_point& p1, const xyz_point& p2)
{
    open_element("CORNERS");
    write_vertex(p1);
    write_vertex(p2);
    close_element("CORNERS");
}

// The vertices go out in the order given, so the caller must pass the corners going round the
// rectangle, as write_cube does; a diagonal order would make the sides cross.
void v3d_object::write_rectangle(const xyz_point& p1, const xyz_point& p2, const xyz_point& p3, const xyz_point& p4)
{
    open_element("RECTANGLE_3D");
    for (const xyz_point* p : {&p1, &p2, &p3, &p4}) write_vertex(*p);
    close_element("RECTANGLE_3D");
}

// The picture itself is not embedded: the element holds the name that linked_file_name gives for
// the picture file. The corners are passed on in index order, so the array must already run round
// the picture.
void v3d_object::write_bitmap(const bitmap_element& b)
{
    open_element("BITMAP", "Enabled=\"y\"");
    write_text_element("NAME", b.name);
    write_mask_color(b.mask_enabled, b.mask_colour);
    write_text_element("BITMAP_NAME", linked_file_name(b.picture_file));
    write_rectangle(b.corners[0], b.corners[1], b.corners[2], b.corners[3]);
    close_element("BITMAP");
}

// The same content in the same order as write_bitmap, with the PIXELS element added after the
// rectangle.
void v3d_object::write_clip_bitmap(const bitmap_element& b, const pixel_rectangle& pixels)
{
    open_element("CLIP_BITMAP", "Enabled=\"y\"");
    write_text_element("NAME", b.name);
    write_mask_color(b.mask_enabled, b.mask_colour);
    write_text_element("BITMAP_NAME", linked_file_name(b.picture_file));
    write_rectangle(b.corners[0], b.corners[1], b.corners[2], b.corners[3]);
    write_pixels(pixels);
    close_element("CLIP_BITMAP");
}

// Leaves the POLYGON element open. The caller writes the vertices next and must then call
// end_polygon, or whatever follows ends up nested inside the polygon.
void v3d_object::begin_polygon(const std::string& name, int32_t colour)
{
    // The attribute text keeps its leading blank: two blanks before Enabled.
    open_element("POLYGON", " Enabled=\"y\"");
    write_text_element("NAME", name);
    write_color(colour);
}

void v3d_object::end_polygon() { close_element("POLYGON"); }

// A filled triangle is a single TRIANGLE element and makes no use of line_width. An unfilled one
// is a group of three line segments, the last of which returns to a to close the outline.
void v3d_object::write_triangle(int32_t colour, int32_t line_width, bool filled, const xyz_point& a,
                                const xyz_point& b, const xyz_point& c)
{
    if (filled) {
        open_element("TRIANGLE", "Enabled=\"y\"");
        write_text_element("NAME", "Triangle");
        write_color(colour);
        for (const xyz_point* p : {&a, &b, &c}) write_vertex(*p);
        close_element("TRIANGLE");
        return;
    }
    begin_lines("Triangle Outline", colour, line_width);
    write_segment(a, b);
    write_segment(b, c);
    write_segment(c, a);
    end_lines("Triangle Outline");
}

// The one-cylinder case of the begin, write, end sequence; the same name goes to both the opening
// and the closing call.
void v3d_object::write_single_cylinder(const std::string& name, bool capped, int32_t colour, const xyz_point& end1,
                                       const xyz_point& end2, double radius)
{
    begin_cylinders(name, capped);
    write_cylinder(colour, end1, end2, radius);
    end_cylinders(name);
}

// The radius belongs to the outer CONES element, while the colour and the two ends belong to the
// inner CONE. BASE and TOP each wrap one vertex, which is what tells the two ends apart.
void v3d_object::write_cone(const std::string& name, double radius, int32_t colour, const xyz_point& base,
                            const xyz_point& top)
{
    open_element("CONES", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_transparency(1.0);
    write_real_element("RADIUS", radius);
    write_fill_type(0, 1, 1);
    open_element("CONE");
    write_color(colour);
    open_element("BASE");
    write_vertex(base);
    close_element("BASE");
    open_element("TOP");
    write_vertex(top);
    close_element("TOP");
    close_element("CONE");
    close_element("CONES");
}

void v3d_object::write_disk(const disk_element& d)
{
    open_element("DISKS", "Enabled=\"y\"");
    write_text_element("NAME", d.name);
    write_transparency(1.0);
    open_element("DISK");
    write_vertex(d.centre);
    write_real_element("AZIMUTH", d.azimuth);
    // The element takes a plunge where the disk is described by its dip, and the two add up to 90:
    // a dip of 30 is written as 60, a level disk (dip 0) as 90.
    write_real_element("PLUNGE", 90 - d.dip);
    write_color(d.colour);
    write_real_element("RADIUS", d.radius);
    write_real_element("THICKNESS", d.thickness);
    close_element("DISK");
    close_element("DISKS");
}

void v3d_object::write_arrow(const arrow_element& a)
{
    open_element("ARROW");
    write_text_element("NAME", a.name);
    write_vertex(a.point);
    write_real_element("AZIMUTH", a.azimuth);
    write_real_element("PLUNGE", a.plunge);
    write_real_element("LENGTH", a.length);
    write_color(a.colour);
    write_real_element("RADIUS", a.radius);
    close_element("ARROW");
    widen_extents(a.point);
}

// Faces and edges are independent, so the group can hold either, both or neither; the perimeter
// cage asks for edges only.
void v3d_object::write_cube(const cube_element& k)
{
    begin_group("Cube");
    if (k.faces) {
        open_element("HT_CUBE", "Enabled=\"y\"");
        write_text_element("NAME", "Faces");
        write_color(k.face_colour);
        write_transparency(1.0);
        // The solid is given as its footprint at z_min plus a height, here made non-negative: z
        // from -50 to 10 gives 60.
        write_real_element("HEIGHT", std::abs(k.z_max - k.z_min));
        write_rectangle({k.x_min, k.y_min, k.z_min}, {k.x_min, k.y_max, k.z_min}, {k.x_max, k.y_max, k.z_min},
                        {k.x_max, k.y_min, k.z_min});
        close_element("HT_CUBE");
    }
    if (k.edges) {
        // a, b, c and d go round the lower face starting at the x_min, y_min corner, and a2 to d2
        // are the same corners at z_max. The twelve segments are the lower ring, the upper ring
        // and the four uprights.
        const xyz_point a{k.x_min, k.y_min, k.z_min}, b{k.x_min, k.y_max, k.z_min}, c{k.x_max, k.y_max, k.z_min},
            d{k.x_max, k.y_min, k.z_min};
        const xyz_point a2{a.x, a.y, k.z_max}, b2{b.x, b.y, k.z_max}, c2{c.x, c.y, k.z_max}, d2{d.x, d.y, k.z_max};
        begin_lines("Edges", k.edge_colour, k.edge_width);
        write_segment(a, b);
        write_segment(b, c);
        write_segment(c, d);
        write_segment(d, a);
        write_segment(a2, b2);
        write_segment(b2, c2);
        write_segment(c2, d2);
        write_segment(d2, a2);
        write_segment(a, a2);
        write_segment(b, b2);
        write_segment(c, c2);
        write_segment(d, d2);
        end_lines("Edges");
    }
    end_group("Cube");
}

void v3d_object::write_horizontal_tank(const std::string& name, int32_t colour, double transparency, double radius,
                                       const xyz_point& end1, const xyz_point& end2)
{
    open_element("HTANK", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_color(colour);
    write_transparency(transparency);
    write_real_element("RADIUS", radius);
    write_vertex(end1);
    write_vertex(end2);
    close_element("HTANK");
    // The ends lie on the tank's axis, so the shell reaches one radius above and below each of
    // them: an end at z = 100 with radius 5 brings 95 and 105 into the vertical extents.
    for (const xyz_point* p : {&end1, &end2}) {
        update_min_max(extents_.min.z, extents_.max.z, p->z - radius);
        update_min_max(extents_.min.z, extents_.max.z, p->z + radius);
    }
}

void v3d_object::write_vertical_tank(const vertical_tank_element& t)
{
    begin_group(t.name);
    open_element("VTANK", "Enabled=\"y\"");
    write_text_element("NAME", "Vertical Tank");
    write_color(t.colour);
    write_transparency(t.transparency);
    write_real_element("RADIUS", t.radius);
    write_real_element("HEIGHT", t.height);
    write_vertex(t.base);
    close_element("VTANK");
    // Two opposite corners are enough to take in the whole tank: for a base at (10, 20, 0), radius
    // 2 and height 5 they are (8, 18, 0) and (12, 22, 5).
    widen_extents({t.base.x - t.radius, t.base.y - t.radius, t.base.z});
    widen_extents({t.base.x + t.radius, t.base.y + t.radius, t.base.z + t.height});
    if (t.label) {
        const xyz_point anchor{t.base.x, t.base.y, t.base.z + t.height};
        // The text floats above the top by 1% of the height while the anchor stays on the top's
        // centre: with the base at z = 100 and height 50, the anchor is at 150 and the text at
        // 150.5.
        const xyz_point text_position{anchor.x, anchor.y, anchor.z + 0.01 * t.height};
        write_label_at(anchor, text_position, t.name, t.font, t.leader_lines);
    }
    end_group(t.name);
}

// Wraps a single text item in a group named after the text itself, so begin_text and end_text must
// get the same string. An empty text returns before anything is opened; a vertical tank without a
// name therefore gets no label.
void v3d_object::write_label_at(const xyz_point& anchor, const xyz_point& text_position, const std::string& text,
                                const TFont3DRec& font, bool leader_lines)
{
    if (text.empty()) return;
    begin_text(text, font, leader_lines);
    write_text_item(text, text_position, anchor);
    end_text(text);
}

// Writes on the current scene writer rather than on this object, and does nothing while there is
// none. Unlike write_label_at, it names the group "Text" whatever the caption, always asks for
// leader lines and lets an empty caption through.
void v3d_object::write_label(const xyz_point& anchor, const xyz_point& text_position, const TFont3DRec& font,
                             const std::string& caption)
{
    if (g_scene_writer == nullptr) return;
    g_scene_writer->begin_text("Text", font, true);
    g_scene_writer->write_text_item(caption, text_position, anchor);
    g_scene_writer->end_text("Text");
}

io_error v3d_object::write_symbol_3d(const symbol_3d_element& s)
{
    // Opened on the current writer, as the other subsystems' symbols are.
    v3d_object& out = g_scene_writer != nullptr ? *g_scene_writer : *this;
    out.begin_lines("Symbol", s.colour, s.line_width);
    io_error failure;
    TSymbolRec symbol;
    // A std::runtime_error from the library becomes a cannot_read result carrying its message,
    // returned at the end of the method; exceptions of other types still reach the caller.
    try {
        symbol_object library(options_.symbol_table);
        library.load_symbol(s.symbol_number);
        symbol = library.symbol;
    } catch (const std::runtime_error& e) {
        failure = {io_error_code::cannot_read, e.what()};
    }
    // Stored coordinates are scaled by a tenth of the size: with size 5 the unit is 0.5, and a
    // stored x of 10 lands 5 from the centre.
    const double unit = 0.1 * s.size;
    // Upright, the symbol stands in the vertical plane of the azimuth: its
    // x runs horizontally along the azimuth and its y straight up. The tilt
    // turns the symbol in that plane, its up axis leaning towards the
    // azimuth by the tilt (each stroke's angle from the vertical grows by
    // the tilt), so that tilt 0 leaves the symbol as drawn.
    const double tilt = degrees_to_radians(s.tilt);
    const double cos_tilt = std::cos(tilt), sin_tilt = std::sin(tilt);
    const auto upright = [&](double along, double up) {
        // a is the horizontal distance along the azimuth and u the height above the centre. For a
        // stroke end straight up at (0, 1), tilt 30 gives a = 0.5 and u = 0.87, and tilt 90 gives
        // a = 1 and u = 0.
        const double a = along * cos_tilt + up * sin_tilt, u = up * cos_tilt - along * sin_tilt;
        xyz_point p{0, 0, s.centre.z + u};
        point_at_azimuth(p.x, p.y, s.centre.x, s.centre.y, s.azimuth, a);
        return p;
    };
    // The count comes from the record, so it is capped before it is used to index the segments. A
    // count of 0 draws nothing.
    const int count = std::min<int>(symbol.segment_count, library_max_segments);
    for (int k = 0; k < count; ++k) {
        const TSegmentRec& g = symbol.segments[k];
        const double x1 = g.x1 * unit, y1 = g.y1 * unit, x2 = g.x2 * unit, y2 = g.y2 * unit;
        if (s.flat) {
            // A flat symbol lies in the horizontal plane through the centre, and the tilt plays no
            // part. The ends are turned while still relative to the symbol's own origin and only
            // then moved to the centre.
            xy_point p{x1, y1}, q{x2, y2};
            rotate_by_azimuth(p, q, s.azimuth, p, q);
            out.write_segment({s.centre.x + p.x, s.centre.y + p.y, s.centre.z},
                              {s.centre.x + q.x, s.centre.y + q.y, s.centre.z});
        } else {
            out.write_segment(upright(x1, y1), upright(x2, y2));
        }
    }
    // Closed on this writer.
    end_lines("Symbol");
    return failure;
}

// An empty io_error means the picture is accepted.
io_error v3d_object::check_picture_file(const std::string& file_name)
{
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing file or a directory
    // gets the same bad_format answer as an unknown extension. The extension is looked at only
    // once the name is known to be a regular file.
    if (std::filesystem::is_regular_file(file_name, ec) && raster_kind_from_extension(file_name) != raster_unknown)
        return {};
    return {io_error_code::bad_format, file_name + " is not in a format that Orvane can read."};
}
