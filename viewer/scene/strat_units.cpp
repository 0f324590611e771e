// Stratigraphic units: both grids read and checked against each other,
// per-node normals, the drawings and the STRATUNIT element.
#include "viewer/scene/strat_units.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

#include "core/message_box.h"
#include "viewer/scene/grid_file_reader.h"
#include "viewer/scene/grid_objects.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"

// Turns two elevation grids of identical layout into one layer object and draws it. ReadXML only
// stores file names and look settings; complete_strat_unit then has LoadGrids fill the node array,
// the extent and the normals. The drawings index those arrays with i from 0 to NX and j from 0 to
// NY, both ends included, so they depend on a successful load, and Draw does nothing while the
// node array is empty. Positions go out as easting, elevation, northing, and blank nodes leave
// gaps in the geometry.
T3DStratUnit::T3DStratUnit(scene_node* node, std::string name) : T3DBase(scene_kind::strat_unit, node, std::move(name))
{
}

// Transparency acts as an alpha value, so 1 is opaque, and the alpha stored in Color is ignored.
// With MinThickness 2, Transparency 0.8 and ThinOpacity 0.3, a layer 5 thick gets 0.8, one exactly
// 2 thick also 0.8, and one 1 thick gets 0.3. The minimum keeps a thin spot from being more opaque
// than the rest: ThinOpacity 1 would still give 0.8.
TColor4f T3DStratUnit::NodeColor(int i, int j) const
{
    TColor4f c = Color;
    const TStratNode& n = NodeAt(i, j);
    c.alpha = static_cast<float>(n.Top - n.Base >= MinThickness ? Transparency : std::min(Transparency, ThinOpacity));
    return c;
}

// ---- The grids ----

void T3DStratUnit::LoadGrids()
{
    // Cleared before anything can fail, so after a failed reload Draw finds no nodes rather than
    // the previous grids.
    Loaded = false;
    Nodes.clear();
    Normals.clear();
    if (!locate_linked_file(TopGridFile, "*.grd") || !locate_linked_file(BaseGridFile, "*.grd")) return;
    const auto top = read_grid_file(TopGridFile);
    // When the top grid fails, its result is copied here instead of reading the second file, so
    // just one failure is reported.
    const auto base = top.error ? top : read_grid_file(BaseGridFile);
    const io_error& failure = top.error ? top.error : base.error;
    std::string reason;
    if (failure) {
        // A file that cannot be opened is reported with the reader's text alone; other failures
        // fall through to the longer message naming both grids and the object.
        if (failure.code == io_error_code::cannot_open) {
            message_box(dialog_kind::error, failure.text);
            return;
        }
        reason = failure.text;
    } else {
        const grid_file_data& a = top.value;
        const grid_file_data& b = base.value;
        // The tolerance is absolute. Near 500000 neighbouring doubles are about 5.8e-11 apart, so
        // origins of that size must be exactly equal to match.
        const auto near = [](double p, double q) { return std::fabs(p - q) < 1e-12; };
        if (!near(a.x_min, b.x_min) || !near(a.y_min, b.y_min) || !near(a.x_spacing, b.x_spacing) ||
            !near(a.y_spacing, b.y_spacing) || a.nx != b.nx || a.ny != b.ny)
            reason = "The grids dimensions do not match";
    }
    // Reached with a text for a read failure or a mismatch. Returning here matters because the
    // code below indexes both value arrays with one counter.
    if (!reason.empty()) {
        message_box(dialog_kind::error, reason + " - Unable to load grids " + TopGridFile + " or " + BaseGridFile +
                                            " in object " + Name);
        return;
    }
    const grid_file_data& a = top.value;
    XMin = a.x_min;
    YMin = a.y_min;
    NX = a.nx;
    NY = a.ny;
    XSpacing = a.x_spacing;
    YSpacing = a.y_spacing;
    // NX and NY are the highest node indices, not node counts: XMin 1000, NX 10 and a spacing of
    // 25 give XMax 1250 across 11 nodes.
    XMax = NX * XSpacing + XMin;
    YMax = NY * YSpacing + YMin;
    Nodes.resize(a.values.size());
    // Inverted starting limits, so the first real elevation replaces both. Top and base share one
    // range, and values at or below -9.99999e26 are left out so that blanks do not stretch it.
    ZMin = 1.7e308;
    ZMax = -1.7e308;
    for (size_t n = 0; n < Nodes.size(); ++n) {
        Nodes[n] = {a.values[n], base.value.values[n]};
        for (double v : {Nodes[n].Top, Nodes[n].Base})
            if (v > -9.99999e26) {
                ZMin = std::min(ZMin, v);
                ZMax = std::max(ZMax, v);
            }
    }
    // Needs the nodes, NX, NY and both spacings already set.
    ComputeNormals();
    Loaded = true;
}

// Each normal is the mean of the unit normals of up to four neighbour pairs around the node: four
// inside the grid, two on an edge, one at a corner. A blank node, or one without a usable pair,
// keeps a zero vector. Base normals point up too, like those of the top.
void T3DStratUnit::ComputeNormals()
{
    Normals.assign(Nodes.size(), TStratNormal{});
    for (int surface = 0; surface < 2; ++surface) {
        const auto height = [&](int i, int j) { return surface == 0 ? NodeAt(i, j).Top : NodeAt(i, j).Base; };
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j) {
                const double h = height(i, j);
                double sx = 0, sy = 0, sz = 0;
                if (!is_null_node(h)) {
                    for (const int dx : {1, -1})
                        for (const int dy : {1, -1}) {
                            const int i2 = i + dx, j2 = j + dy;
                            // Tested before the heights are fetched, since NodeAt takes the
                            // indices unchecked.
                            if (i2 < 0 || i2 > NX || j2 < 0 || j2 > NY) continue;
                            const double hx = height(i2, j), hy = height(i, j2);
                            if (is_null_node(hx) || is_null_node(hy)) continue;
                            // Edges to the x and the y neighbour (easting,
                            // elevation, northing); their cross product
                            // turned to point up.
                            const double ex[3] = {dx * XSpacing, hx - h, 0};
                            const double ey[3] = {0, hy - h, dy * YSpacing};
                            double n[3] = {ex[1] * ey[2] - ex[2] * ey[1], ex[2] * ey[0] - ex[0] * ey[2],
                                           ex[0] * ey[1] - ex[1] * ey[0]};
                            // The raw cross product points down when dx and dy have the same sign,
                            // so without this opposite pairs would cancel in the sum. For a
                            // surface rising 1 per unit of x, the edges (1, 1, 0) and (0, 0, 1)
                            // give (1, -1, 0), turned to (-1, 1, 0).
                            if (n[1] < 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
                            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                            if (length <= 0) continue;
                            // Scaled to unit length first, so a steep pair weighs no more than a
                            // flat one.
                            sx += n[0] / length, sy += n[1] / length, sz += n[2] / length;
                        }
                }
                const double length = std::sqrt(sx * sx + sy * sy + sz * sz);
                TVector3f v{};
                if (length > 0)
                    v = {static_cast<float>(sx / length), static_cast<float>(sy / length), static_cast<float>(sz / length)};
                (surface == 0 ? Normals[Index(i, j)].Top : Normals[Index(i, j)].Base) = v;
            }
    }
}

// ---- Drawing ----

namespace {

// Strips that a missing vertex ends; the next present vertex opens a new one.
class broken_strip {
public:
    broken_strip(TDrawBase& gl, uint32_t mode) : gl_(gl), mode_(mode) {}
    // Closes the strip on leaving scope, so the object must live no longer than one row or side;
    // otherwise the next Begin would fall inside an open one.
    ~broken_strip() { end(); }
    void end()
    {
        if (open_) gl_.End();
        open_ = false;
    }
    // False for a missing vertex (the strip is ended).
    bool start_vertex(double elevation)
    {
        if (is_null_node(elevation)) {
            end();
            return false;
        }
        // Begin waits for a vertex that is present, so a row of blanks sends no empty Begin and
        // End pair.
        if (!open_) gl_.Begin(mode_);
        open_ = true;
        return true;
    }

private:
    TDrawBase& gl_;
    uint32_t mode_;
    bool open_ = false;
};

} // namespace

// Draws the mesh as one line strip per column and one per row, the base surface before the top.
// Each strip is local to its loop pass, which keeps neighbouring rows unconnected.
void T3DStratUnit::DrawWire(TDrawBase& gl)
{
    gl.LineWidth(LineWidth);
    for (int surface = 1; surface >= 0; --surface) {
        const auto vertex = [&](broken_strip& strip, int i, int j) {
            const double h = surface == 0 ? NodeAt(i, j).Top : NodeAt(i, j).Base;
            if (!strip.start_vertex(h)) return;
            const TColor4f c = NodeColor(i, j);
            gl.Color4fv(&c, h);
            gl.Vertex3d(XMin + i * XSpacing, h, YMin + j * YSpacing);
        };
        for (int i = 0; i <= NX; ++i) {
            broken_strip strip(gl, gl_enum::line_strip);
            for (int j = 0; j <= NY; ++j) vertex(strip, i, j);
        }
        for (int j = 0; j <= NY; ++j) {
            broken_strip strip(gl, gl_enum::line_strip);
            for (int i = 0; i <= NX; ++i) vertex(strip, i, j);
        }
    }
}

void T3DStratUnit::DrawPoints(TDrawBase& gl)
{
    // Set ahead of Begin, because OpenGL does not accept a size change between Begin and End.
    grid_gl().PointSize(PointSize);
    gl.Begin(gl_enum::points);
    for (int i = 0; i <= NX; ++i)
        for (int j = 0; j <= NY; ++j) {
            const TStratNode& n = NodeAt(i, j);
            const TColor4f c = NodeColor(i, j);
            for (double h : {n.Base, n.Top}) {
                // Points are independent, so a blank is merely skipped and the batch stays open; a
                // node with one blank surface still shows the other.
                if (is_null_node(h)) continue;
                gl.Color4fv(&c, h);
                gl.Vertex3d(XMin + i * XSpacing, h, YMin + j * YSpacing);
            }
        }
    gl.End();
}

// Each pair of neighbouring columns becomes one triangle strip, zigzagging between i and i + 1 as
// j grows. If node (i, 2) is blank, the strip ends after row 1 and a new one opens at (i + 1, 2),
// so the cell between rows 2 and 3 keeps one triangle.
void T3DStratUnit::DrawSurfaces(TDrawBase& gl)
{
    for (int surface = 1; surface >= 0; --surface)
        for (int i = 0; i < NX; ++i) {
            broken_strip strip(gl, gl_enum::triangle_strip);
            for (int j = 0; j <= NY; ++j)
                for (int column : {i, i + 1}) {
                    const double h = surface == 0 ? NodeAt(column, j).Top : NodeAt(column, j).Base;
                    if (!strip.start_vertex(h)) continue;
                    const TStratNormal& n = NormalAt(column, j);
                    gl.Normal3fv(surface == 0 ? &n.Top : &n.Base);
                    const TColor4f c = NodeColor(column, j);
                    gl.Color4fv(&c, h);
                    gl.Vertex3d(XMin + column * XSpacing, h, YMin + j * YSpacing);
                }
        }
}

// The walls are always sent as triangle strips; the polygon mode turns them into outlines or
// points to match the fill type.
void T3DStratUnit::DrawSides(TDrawBase& gl)
{
    if (FillType == ftWire) {
        gl.PolygonMode(gl_enum::front_and_back, gl_enum::line);
        gl.LineWidth(LineWidth);
    } else if (FillType == ftPoints) {
        gl.PolygonMode(gl_enum::front_and_back, gl_enum::point);
        grid_gl().PointSize(PointSize);
    } else {
        gl.PolygonMode(gl_enum::front_and_back, gl_enum::fill);
    }
    const auto side = [&](int i0, int j0, int di, int dj, int count) {
        broken_strip strip(gl, gl_enum::triangle_strip);
        for (int s = 0; s <= count; ++s) {
            const int i = i0 + s * di, j = j0 + s * dj;
            const TStratNode& n = NodeAt(i, j);
            // A wall needs both ends. Testing them together keeps the strip in top and base pairs,
            // where two successive nodes form one upright quad.
            if (is_null_node(n.Top) || is_null_node(n.Base)) {
                strip.end();
                continue;
            }
            strip.start_vertex(n.Top);
            const TColor4f c = NodeColor(i, j);
            const double x = XMin + i * XSpacing, y = YMin + j * YSpacing;
            gl.Color4fv(&c, n.Top);
            gl.Vertex3d(x, n.Top, y);
            gl.Color4fv(&c, n.Base);
            gl.Vertex3d(x, n.Base, y);
        }
    };
    side(0, 0, 1, 0, NX);    // the y-minimum row
    side(NX, 0, 0, 1, NY);   // the x-maximum column
    side(0, NY, 1, 0, NX);   // the y-maximum row
    side(0, 0, 0, 1, NY);    // the x-minimum column
    // Polygon mode is lasting state, so it is put back to fill; otherwise surfaces drawn later
    // would come out as lines or points.
    gl.PolygonMode(gl_enum::front_and_back, gl_enum::fill);
}

void T3DStratUnit::Draw(TDrawBase* drawer, bool quick, int pass)
{
    if (drawer == nullptr || SkipInPass(pass) || Nodes.empty()) return;
    // The quick drawing shows points whatever the fill type, and omits the sides.
    if (quick) {
        drawer->ShadeModel(gl_enum::flat);
        DrawPoints(*drawer);
        return;
    }
    drawer->ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
    if (FillType == ftWire) DrawWire(*drawer);
    else if (FillType == ftPoints) DrawPoints(*drawer);
    else DrawSurfaces(*drawer);
    if (Sides) DrawSides(*drawer);
    drawer->ShadeModel(gl_enum::smooth);
}

// ---- Scene XML ----

bool T3DStratUnit::ReadXML(_xmlNode* element)
{
    T3DBase::ReadXML(element);
    if (xml_child_element_count(element) == 0) return false;
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (!xml_is_element(c)) continue;
        const std::string name = xml_name(c);
        if (name == "NAME") {
            Name = xml_read_text(c);
            if (Node != nullptr) Node->text = Name;
        } else if (name == "TOP_GRID") {
            TopGridFile = xml_read_text(c);
        } else if (name == "BASE_GRID") {
            BaseGridFile = xml_read_text(c);
        } else if (name == "SIDES") {
            Sides = xml_read_enabled(c);
        } else if (name == "SMOOTH_FILL") {
            SmoothFill = xml_read_enabled(c);
        } else if (name == "COLOR") {
            Color = rgb_to_gl_color(xml_read_color(c));
            Color.alpha = 1;
        } else if (name == "FILL_TYPE") {
            // The reader works on doubles while the fields are floats, so the sizes pass through
            // locals that start from the current values.
            double point = PointSize, line = LineWidth;
            FillType = xml_read_fill_type(c, point, line);
            PointSize = static_cast<float>(point);
            LineWidth = static_cast<float>(line);
        } else if (name == "TRANSPARENCY") {
            SetTransparency(xml_read_real_clamped(c, 0, 1));
        } else if (name == "MIN_THICK") {
            // The nested TRANSPARENCY sets ThinOpacity and is separate from the object's own
            // element of that name, hence the inner loop.
            for (xmlNode* m = c->children; m != nullptr; m = m->next) {
                if (!xml_is_element(m)) continue;
                if (xml_name(m) == "HEIGHT") MinThickness = xml_read_real(m);
                else if (xml_name(m) == "TRANSPARENCY") ThinOpacity = xml_read_real_clamped(m, 0, 1);
            }
        }
    }
    return true;
}

// Element names must stay in step with those ReadXML compares against, including the HEIGHT and
// TRANSPARENCY pair inside MIN_THICK.
void T3DStratUnit::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "STRATUNIT");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    xml_write_text(e, "TOP_GRID", file_name_only(TopGridFile));
    xml_write_text(e, "BASE_GRID", file_name_only(BaseGridFile));
    xml_write_flag(e, "SIDES", Sides);
    xml_write_color(e, gl_color_to_rgb(Color));
    xml_write_fill_type(e, FillType, PointSize, LineWidth);
    xml_write_flag(e, "SMOOTH_FILL", SmoothFill);
    xml_write_real(e, "TRANSPARENCY", Transparency);
    xmlNode* thin = xml_write_element(e, "MIN_THICK");
    xml_write_real(thin, "HEIGHT", MinThickness);
    xml_write_real(thin, "TRANSPARENCY", ThinOpacity);
}

bool complete_strat_unit(T3DBase& object, _xmlNode*)
{
    // The cast is unchecked, so the object passed in must be a T3DStratUnit.
    auto& u = static_cast<T3DStratUnit&>(object);
    u.LoadGrids();
    if (!u.Loaded) return false;
    // Elevation is the middle pair, following the drawing's axis order. The extent is widened only
    // after a successful load.
    extent_add_bounds(g_load_extent, u.XMin, u.XMax, u.ZMin, u.ZMax, u.YMin, u.YMax);
    return true;
}
