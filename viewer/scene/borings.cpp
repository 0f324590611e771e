// The borehole path T3DBoring, and the tag-text records of the solid
// shapes: their field lines, their item lines and AddRecord, which reads
// one item line into the slot the reader sized beforehand.
#include "viewer/scene/borings.h"

#include <cmath>
#include <ostream>

#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_records.h"
#include "viewer/window/gl_matrix.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace {

// The disks keep their angles in radians and their records hold degrees, so both conversions below
// go through this value.
constexpr double record_pi = 3.14159265358979323846;

// The item slot index, the list grown when the caller sized it short.
template <class T>
T& item_slot(std::vector<T>& items, int index)
{
    // The negative case has to be caught before the cast: as a size_t, -1 would become a huge
    // index and the resize below would be asked for that many items.
    if (index < 0) throw scene_error("item index " + std::to_string(index) + " is out of range");
    // Growing fills the slots in between with default items, so items may arrive in any order, and
    // a repeated index overwrites its slot. Growing can also move the items, so a returned
    // reference holds only until the next call.
    if (static_cast<size_t>(index) >= items.size()) items.resize(static_cast<size_t>(index) + 1);
    return items[static_cast<size_t>(index)];
}

std::string real_text(double value) { return general_real_text(value); }

// The tree node's text wins over the object's own name, which is used only when there is no node.
// The result refers to one of those strings and is not a copy.
const std::string& record_name(const T3DBase& object)
{
    return object.Node != nullptr ? object.Node->text : object.Name;
}

} // namespace

// ---- The borehole path ----

T3DBoring::T3DBoring(scene_node* node, std::string name) : T3DBase(scene_kind::boring, node, std::move(name)) {}

void T3DBoring::Draw(TDrawBase* drawer, bool, int pass)
{
    // Leaving here, before PushMatrix, keeps the pushes and pops balanced.
    if (SkipInPass(pass)) return;
    // The draw calls in the loop receive neither the side count nor the tube radius nor the panel
    // settings, so this call must come before them.
    cylinder_setup(Sides, LeftPanel, RightPanel, TubeRadius, LeftColor, RightColor);
    const double e = view_exaggeration();
    gl_matrix().PushMatrix();
    // The stations go through exaggerate_vertex with the factor e while the matrix scales Y by 1 /
    // e, for example by 0.5 when e is 2. A factor of zero leaves the scale at 1 instead of
    // dividing by it.
    gl_matrix().Scaled(1, e != 0 ? 1 / e : 1, 1);
    TDrawBase& target = drawer != nullptr ? *drawer : direct_drawer();
    // Writing i + 1 on the left keeps an empty list from wrapping the unsigned size. A segment
    // takes its colour and panel widths from its first station, so three stations give two
    // segments and the last station supplies only its position.
    for (size_t i = 0; i + 1 < Stations.size(); ++i) {
        TColor4f colour = Stations[i].color;
        // The object's transparency replaces whatever alpha the station's colour carries.
        colour.alpha = static_cast<float>(Transparency);
        const TVertex3d a = exaggerate_vertex(Stations[i].first, e);
        const TVertex3d b = exaggerate_vertex(Stations[i + 1].first, e);
        draw_cylinder_between(target, colour, a, b, false);
        // The left panel is the tube's first panel.
        draw_boring_panels(a, b, Stations[i].value1, Stations[i].value2);
    }
    gl_matrix().PopMatrix();
}

void T3DBoring::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "BORING", enabled, record_name(*this));
    write_record_field(file, level, real_text(TubeRadius));
    write_record_field(file, level, gl_color_to_text(LeftColor));
    write_record_field(file, level, gl_color_to_text(RightColor));
    write_record_field(file, level, bool_to_yn(LeftPanel));
    write_record_field(file, level, bool_to_yn(RightPanel));
    // A station's second point and radius are not written, because AddRecord derives them again
    // from the first point and TubeRadius.
    for (const boring_station& s : Stations)
        write_record_field(file, level,
                           join_item_values({gl_color_to_text(s.color), vertex_to_text(s.first), real_text(s.value1),
                                             real_text(s.value2)}));
    write_record_end(file, level, "BORING");
}

// Each read takes its value off the front of rest, so the order of the statements is the field
// order and must match WriteText. The slot is touched only after the last read, so a read that
// throws leaves Stations as it was.
void T3DBoring::AddRecord(const std::string& line, int item_index)
{
    std::string rest = line;
    boring_station s;
    s.color = next_item_color(rest);
    s.first = next_strict_vertex(rest);
    s.second = s.first;
    s.value1 = next_strict_real(rest);
    s.value2 = next_strict_real(rest);
    // This copies the tube radius as it stands now, so the radius field has to be set before the
    // item lines are read.
    s.radius = TubeRadius;
    item_slot(Stations, item_index) = s;
}

// ---- Records of the solid shapes ----

void T3DRadiusBoring::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "RBORING", enabled, record_name(*this));
    write_record_field(file, level, bool_to_yn(Capped));
    for (const shape_segment& s : Segments)
        write_record_field(file, level,
                           join_item_values({gl_color_to_text(s.color), vertex_to_text(s.start), vertex_to_text(s.end),
                                             real_text(s.radius)}));
    write_record_end(file, level, "RBORING");
}

// Each segment brings both of its ends and its own radius, so neighbouring segments need not touch
// or be equally thick, unlike the stations of T3DBoring.
void T3DRadiusBoring::AddRecord(const std::string& line, int item_index)
{
    std::string rest = line;
    shape_segment s;
    s.color = next_item_color(rest);
    s.start = next_strict_vertex(rest);
    s.end = next_strict_vertex(rest);
    s.radius = next_strict_real(rest);
    item_slot(Segments, item_index) = s;
}

void T3DVTank::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "VTANK", enabled, record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, real_text(Transparency));
    write_record_field(file, level, real_text(Height));
    write_record_field(file, level, real_text(Radius));
    write_record_field(file, level, vertex_to_text(Base));
    write_record_end(file, level, "VTANK");
}

void T3DHTank::WriteText(std::ostream& file, int level, bool enabled)
{
    // The record holds the axis ends lowered by the radius.
    ShiftEnds(true);
    write_record_head(file, level, "HTANK", enabled, record_name(*this));
    write_record_field(file, level, gl_color_to_text(Color));
    write_record_field(file, level, real_text(Transparency));
    write_record_field(file, level, real_text(Radius));
    write_record_field(file, level, vertex_to_text(End1));
    write_record_field(file, level, vertex_to_text(End2));
    write_record_end(file, level, "HTANK");
    // The ends are members that were moved in place for the writing, so this call must be reached
    // on every path, or the object would keep the lowered axis.
    ShiftEnds(false);
}

void T3DCones::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "CONES", enabled, record_name(*this));
    write_record_field(file, level, real_text(Radius));
    // The fill flag goes out as the number of ftSolid or ftWire, not as a yes or no letter.
    write_record_field(file, level, std::to_string(Filled ? ftSolid : ftWire));
    for (const shape_cone& c : Cones)
        write_record_field(file, level,
                           join_item_values({gl_color_to_text(c.color), vertex_to_text(c.base), vertex_to_text(c.apex)}));
    write_record_end(file, level, "CONES");
}

void T3DCones::AddRecord(const std::string& line, int item_index)
{
    std::string rest = line;
    shape_cone c;
    c.color = next_item_color(rest);
    c.base = next_strict_vertex(rest);
    c.apex = next_strict_vertex(rest);
    item_slot(Cones, item_index) = c;
}

// One class serves two record types: Kind chooses the tag and whether an item has a fifth field
// for the vertical radius. AddRecord makes the same choice, so the two must change together.
void T3DSpheres::WriteText(std::ostream& file, int level, bool enabled)
{
    const bool oblate = Kind == scene_kind::oblates;
    const char* tag = oblate ? "OBLATES" : "SPHERES";
    write_record_head(file, level, tag, enabled, record_name(*this));
    write_record_field(file, level, std::to_string(FillType));
    for (const shape_sphere& s : Items) {
        std::string line = join_item_values({gl_color_to_text(s.color), vertex_to_text(s.centre), real_text(s.radius)});
        if (oblate) line += "\t" + real_text(s.vertical_radius);
        write_record_field(file, level, line);
    }
    write_record_end(file, level, tag);
}

void T3DSpheres::AddRecord(const std::string& line, int item_index)
{
    std::string rest = line;
    shape_sphere s;
    s.color = next_item_color(rest);
    s.centre = next_strict_vertex(rest);
    s.radius = next_strict_real(rest);
    // A plain sphere has no such field in its line, so nothing is read and the vertical radius
    // equals the radius.
    s.vertical_radius = Kind == scene_kind::oblates ? next_strict_real(rest) : s.radius;
    item_slot(Items, item_index) = s;
}

void T3DDisks::WriteText(std::ostream& file, int level, bool enabled)
{
    write_record_head(file, level, "DISKS", enabled, record_name(*this));
    write_record_field(file, level, real_text(Transparency));
    for (const shape_disk& d : Disks) {
        // The file's azimuth points the other way round.
        const double azimuth = wrap_degrees(d.azimuth * 180.0 / record_pi + 180.0);
        // The angle from the vertical becomes a plunge from the horizontal: 0 gives 90 degrees,
        // and pi / 6, which is 30 degrees, gives 60.
        const double plunge = 90.0 - d.angle_from_vertical * 180.0 / record_pi;
        write_record_field(file, level,
                           join_item_values({vertex_to_text(d.centre), real_text(azimuth), real_text(plunge),
                                             gl_color_to_text(d.color), real_text(d.radius), real_text(d.thickness)}));
    }
    write_record_end(file, level, "DISKS");
}

// Here the colour follows the centre and the two angles instead of leading the line as in the
// other item records, so the reads keep that order.
void T3DDisks::AddRecord(const std::string& line, int item_index)
{
    std::string rest = line;
    shape_disk d;
    d.centre = next_strict_vertex(rest);
    const double azimuth = next_strict_real(rest);
    const double plunge = next_strict_real(rest);
    d.color = next_item_color(rest);
    d.radius = next_strict_real(rest);
    d.thickness = next_strict_real(rest);
    // This reverses the half turn that WriteText adds: 270 in the file becomes 90 degrees, stored
    // as pi / 2. The angle is wrapped while still in degrees, before the conversion.
    d.azimuth = wrap_degrees(azimuth - 180.0) * record_pi / 180.0;
    d.angle_from_vertical = (90.0 - plunge) * record_pi / 180.0;
    item_slot(Disks, item_index) = d;
}
