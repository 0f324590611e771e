// Elevation, flat, vertical and draped grids.
#include "viewer/scene/surface_grids.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/message_box.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/gl_enums.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

namespace {

// These do nothing, so a draw that runs before the entry points are resolved passes through the
// table without meeting a null pointer.
void no_point_size(float) {}
// Writes two floats, so the caller's array must have room for two. The drape's fallback point size
// then comes out as (1 + 1) / 2 = 1.
void no_get_floatv(unsigned, float* v) { v[0] = v[1] = 1; }
void no_enable(unsigned) {}
void no_tex_parameter(unsigned, unsigned, int) {}
void no_tex_image(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
void no_alpha_func(unsigned, float) {}
void no_tex_coord(double, double) {}
void no_map2(unsigned, float, float, int, int, float, float, int, int, const float*) {}
void no_map_grid2(int, float, float, int, float, float) {}
void no_eval_mesh2(unsigned, int, int, int, int) {}
void no_color4(float, float, float, float) {}

// The initialisers are positional and must follow the field order of grid_gl_functions. Enable and
// Disable share one function here, as do TexParameteri and TexEnvi, because their signatures
// match.
grid_gl_functions empty_grid_gl()
{
    return {no_point_size,    no_get_floatv, no_enable,       no_enable,  no_tex_parameter,
            no_tex_parameter, no_tex_image,  no_alpha_func, no_tex_coord, no_map2,
            no_map_grid2,     no_eval_mesh2, no_color4};
}

// A null drawer also gives false, since dynamic_cast passes null through.
bool is_screen(const TDrawBase* drawer) { return dynamic_cast<const TDrawGL*>(drawer) != nullptr; }

// The extent given to the load extent, in scene order.
void widen_load_extent(double x0, double x1, double z0, double z1, double y0, double y1)
{
    // The height pair sits between the two plan pairs, because the scene's second axis points up
    // and the grid's y runs along its third.
    extent_add_bounds(g_load_extent, x0, x1, z0, z1, y0, y1);
}

std::vector<std::string> missing_entries;

} // namespace

grid_gl_functions& grid_gl()
{
    // Built on first use and handed out by reference, so an assignment through grid_gl() changes
    // the table for all callers.
    static grid_gl_functions table = empty_grid_gl();
    return table;
}

void reset_grid_gl_functions()
{
    grid_gl() = empty_grid_gl();
}

std::vector<std::string> resolve_grid_gl_functions(const std::function<void*(const char*)>& lookup)
{
    // Filled apart from the live table and copied over at the end, so a null from a failed lookup
    // never gets into the table that draws call through.
    grid_gl_functions t{};
    std::vector<std::string> missing;
    const auto get = [&](auto& entry, const char* name) {
        void* p = lookup(name);
        if (p == nullptr) missing.emplace_back(name);
        // The target type is taken from the field itself. The cast checks nothing, so the name
        // passed with a field must be the function with that field's signature.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(p);
    };
    get(t.PointSize, "glPointSize");
    get(t.GetFloatv, "glGetFloatv");
    get(t.Enable, "glEnable");
    get(t.Disable, "glDisable");
    get(t.TexParameteri, "glTexParameteri");
    get(t.TexEnvi, "glTexEnvi");
    get(t.TexImage2D, "glTexImage2D");
    get(t.AlphaFunc, "glAlphaFunc");
    get(t.TexCoord2d, "glTexCoord2d");
    get(t.Map2f, "glMap2f");
    get(t.MapGrid2f, "glMapGrid2f");
    get(t.EvalMesh2, "glEvalMesh2");
    get(t.Color4f, "glColor4f");
    if (missing.empty()) grid_gl() = t;
    return missing;
}

// ---- Reference planes ----

void draw_reference_plane(const TVertex3d& a, const TVertex3d& b, const TVertex3d& c, const TVertex3d& d, int columns,
                          int rows, const TColor4f& line_color, const TColor4f& fill_color, double fill_alpha,
                          bool filled)
{
    constexpr unsigned map2_vertex_3 = 0x0DB7, fill = 0x1B02, line = 0x1B01;
    grid_gl_functions& f = grid_gl();
    // Control points in u order within v: A, B, then D, C.
    const float points[12] = {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z),
                              static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z),
                              static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z),
                              static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    // The evaluator makes vertices only while this map is enabled. It is switched off again at the
    // end so that it does not stay on for later drawing.
    f.Enable(map2_vertex_3);
    // Order 2 both ways makes a bilinear patch. One step in u is 3 floats and one in v is 6, so u
    // 0, v 1 reads points[6], which is D.
    f.Map2f(map2_vertex_3, 0, 1, 3, 2, 0, 1, 6, 2, points);
    // OpenGL rejects a mesh grid with fewer than one step either way, so columns and rows must be
    // at least 1.
    f.MapGrid2f(columns, 0, 1, rows, 0, 1);
    if (filled) {
        f.Color4f(fill_color.red, fill_color.green, fill_color.blue, static_cast<float>(fill_alpha));
        f.EvalMesh2(fill, 0, columns, 0, rows);
    }
    f.Color4f(line_color.red, line_color.green, line_color.blue, 1);
    f.EvalMesh2(line, 0, columns, 0, rows);
    f.Disable(map2_vertex_3);
}

// ---- Flat grid ----

T3DFlatGrid::T3DFlatGrid(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DBaseGrid(kind, node, std::move(name))
{
}

void T3DFlatGrid::ReadKindChild(_xmlNode* c)
{
    if (xml_name(c) == "ELEVATION") Elevation = static_cast<float>(xml_read_real(c));
}

void T3DFlatGrid::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "FLATGRID");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    WriteGridChildren(e, true);
    // ELEVATION after FILTER and before TRANSPARENCY.
    xmlNode* transparency = xml_child(e, "TRANSPARENCY");
    xmlNode* elevation = xml_write_real(e, "ELEVATION", Elevation);
    // The element is moved in front of TRANSPARENCY when that child exists; without one it stays
    // where xml_write_real put it.
    if (transparency != nullptr) {
        xmlUnlinkNode(elevation);
        xmlAddPrevSibling(transparency, elevation);
    }
}

void T3DFlatGrid::AddInfoLines(std::vector<std::string>& lines)
{
    T3DBaseGrid::AddInfoLines(lines);
    lines.push_back("Elevation = " + float_to_text_magnitude(Elevation));
    lines.emplace_back();
    // These two lines give the range of the colours, whereas the vertical grid reports the range
    // of its data.
    lines.push_back("Minimum Grade = " + float_to_text_magnitude(ColorMin));
    lines.push_back("Maximum Grade = " + float_to_text_magnitude(ColorMax));
}

void T3DFlatGrid::AddTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c)
{
    AddFlatTriangle(index, a, b, c);
}

// Node colours are set for all fill types, since wires, points and unbanded fills read them
// straight from the nodes. Triangles are built for the solid fill alone.
void T3DFlatGrid::ApplyColors()
{
    ColorNodes();
    // Emptied before the early return, so a grid switched from solid to wire or points keeps no
    // triangles from the earlier fill.
    Triangles.clear();
    TriangleCount = 0;
    if (FillType != ftSolid) return;
    // The range test relies on the declaration order of the colour schemes: a scheme placed
    // between these two enumerators will be filled by whole cells instead of by bands.
    if (ColorScheme >= gcLithTable && ColorScheme <= gcWellConstruction) BuildCellTriangles();
    else BuildBandTriangles();
}

TVertex3d T3DFlatGrid::NodePosition(int i, int j) const
{
    // The grid's y becomes the scene's z. With XMin 100 and XSpacing 10, column 3 lies at x = 130.
    return {XMin + i * XSpacing, Elevation, YMin + j * YSpacing};
}

// Draws one strip along each column of nodes, then one along each row. NX and NY count cells, so
// the loops include their upper limit: 4 by 3 cells give 5 + 4 = 9 strips. NodePosition is
// virtual, which lets the vertical grid use the same code.
void T3DFlatGrid::DrawWire(TDrawBase& gl)
{
    gl.LineWidth(LineWidth);
    for (int i = 0; i <= NX; ++i) {
        gl.Begin(gl_enum::line_strip);
        for (int j = 0; j <= NY; ++j) {
            const TGridNode& n = Nodes.at(i, j);
            gl.Color4fv(&n.NodeColor, n.Value);
            const TVertex3d p = NodePosition(i, j);
            gl.Vertex3dv(&p);
        }
        gl.End();
    }
    for (int j = 0; j <= NY; ++j) {
        gl.Begin(gl_enum::line_strip);
        for (int i = 0; i <= NX; ++i) {
            const TGridNode& n = Nodes.at(i, j);
            gl.Color4fv(&n.NodeColor, n.Value);
            const TVertex3d p = NodePosition(i, j);
            gl.Vertex3dv(&p);
        }
        gl.End();
    }
}

void T3DFlatGrid::DrawPoints(TDrawBase& gl)
{
    // The size has to be set before Begin, as OpenGL does not accept glPointSize between Begin and
    // End.
    grid_gl().PointSize(PointSize);
    gl.Begin(gl_enum::points);
    for (int i = 0; i <= NX; ++i)
        for (int j = 0; j <= NY; ++j) {
            const TGridNode& n = Nodes.at(i, j);
            gl.Color4fv(&n.NodeColor, n.Value);
            const TVertex3d p = NodePosition(i, j);
            gl.Vertex3dv(&p);
        }
    gl.End();
}

// Also draws the vertical grid, which supplies its own Drawable, NodePosition and DrawFilled.
// Wires and points go to the direct drawer whatever drawer was passed; the filled surface goes to
// the one passed in.
void T3DFlatGrid::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (SkipInPass(pass) || Nodes.empty() || drawer == nullptr || !Drawable()) return;
    TDrawBase& direct = direct_drawer();
    // The fast form draws the nodes as points whatever the fill type, with no surface or lines.
    if (fast) {
        drawer->ShadeModel(gl_enum::flat);
        DrawPoints(direct);
        drawer->ShadeModel(gl_enum::smooth);
        return;
    }
    drawer->ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
    if (FillType == ftWire) {
        DrawWire(direct);
    } else if (FillType == ftSolid) {
        DrawFilled(drawer);
    } else {
        DrawPoints(direct);
    }
    // Smooth shading is put back at the end because the model stays in force for whatever is drawn
    // next.
    drawer->ShadeModel(gl_enum::smooth);
}

void T3DFlatGrid::DrawFilled(TDrawBase* drawer)
{
    // The sheet is level, so a single upward normal serves all its vertices.
    const TVector3f up{0, 1, 0};
    if (Banded()) {
        drawer->Begin(gl_enum::triangles);
        drawer->Normal3fv(&up);
        // Band vertices carry grid x and y, and their value affects the colour only; the height is
        // the one Elevation.
        ForEachBandVertex([&](int, int, const TGridVertex& v, const TColor4f& c) {
            drawer->Color4fv(&c, v.value);
            drawer->Vertex3f(v.x, Elevation, v.y);
        });
        drawer->End();
    } else {
        // One strip covers the cells between columns i and i + 1. The inner loop alternates
        // between the two columns, so NY cells take 2 x (NY + 1) vertices and make 2 x NY
        // triangles.
        for (int i = 0; i < NX; ++i) {
            drawer->Begin(gl_enum::triangle_strip);
            drawer->Normal3fv(&up);
            for (int j = 0; j <= NY; ++j)
                for (int c = 0; c < 2; ++c) {
                    const TGridNode& n = Nodes.at(i + c, j);
                    drawer->Color4fv(&n.NodeColor, n.Value);
                    const TVertex3d p = NodePosition(i + c, j);
                    drawer->Vertex3dv(&p);
                }
            drawer->End();
        }
    }
}

// ---- Vertical grid ----

T3DVerticalGrid::T3DVerticalGrid(scene_node* node, std::string name)
    : T3DFlatGrid(node, std::move(name), scene_kind::vertical_grid)
{
}

void T3DVerticalGrid::ReadKindChild(_xmlNode* c)
{
    const std::string name = xml_name(c);
    if (name == "ELEVATION") {
        Elevation = static_cast<float>(xml_read_real(c));
    } else if (name == "CORNERS") {
        int good = 0;
        // The first readable vertex becomes CornerA and the second CornerB, and the walk stops
        // there. An element that does not read as a vertex is passed over without being counted,
        // so the next good one takes its place.
        for (xmlNode* v = c->children; v != nullptr && good < 2; v = v->next) {
            TVertex3d p;
            if (xml_is_element(v) && xml_read_vertex(v, p)) (good++ == 0 ? CornerA : CornerB) = p;
        }
        if (good < 2) corners_failed_ = true;
    }
}

void T3DVerticalGrid::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "VERTGRID");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    WriteGridChildren(e, false);
    xml_write_corners(e, CornerA, CornerB);
}

void T3DVerticalGrid::LoadAndPlace()
{
    // Cleared first, so a reload that fails or has unusable corners does not go on being drawn
    // with the earlier steps.
    placed_ = false;
    LoadData();
    if (!Loaded) return;
    const bool same_plan = CornerA.x == CornerB.x && CornerA.z == CornerB.z;
    // These tests protect later divisions: NX and NY divide the steps below, and XMax - XMin
    // divides in ApplyColors. Corners at one plan position would leave the sheet without width.
    if (NX == 0 || NY == 0 || same_plan || XMax == XMin) return;
    // The horizontal run from A to B is shared out over the columns: from x 0 to x 100 with NX =
    // 4, a column step is 25.
    ColumnStepX = (CornerB.x - CornerA.x) / NX;
    ColumnStepY = (CornerB.z - CornerA.z) / NX;
    // Rows count from B's height towards A's. With A at 50, B at 10 and NY = 4, the step is 10, so
    // row 0 lies at 10 and row 4 at 50.
    RowStep = (CornerA.y - CornerB.y) / NY;
    // This is the third corner of the rectangle, at A's plan position and B's height, so that
    // three points give the plane's normal.
    const TVertex3d q{CornerA.x, CornerB.y, CornerA.z};
    PlaneNormal = triangle_normal_f(CornerB, q, CornerA);
    placed_ = true;
}

TVertex3d T3DVerticalGrid::NodePosition(int i, int j) const
{
    // Node (0, 0) lies at A's plan position and B's height; node (NX, NY) lies at B's plan
    // position and A's height.
    return {CornerA.x + i * ColumnStepX, CornerB.y + j * RowStep, CornerA.z + i * ColumnStepY};
}

// The flat grid builds the triangles in grid coordinates, then this moves their vertices in place
// onto the sheet. x and y become the plan position, and the height goes into TriangleHeights at
// the same triangle and vertex index. The base call rebuilds the triangles from empty, so a second
// call does not convert converted vertices again.
void T3DVerticalGrid::ApplyColors()
{
    TriangleHeights.clear();
    // Without a placement there is no span to divide by, so the nodes get their colours and no
    // triangles are kept.
    if (!placed_) {
        ColorNodes();
        Triangles.clear();
        TriangleCount = 0;
        return;
    }
    T3DFlatGrid::ApplyColors();
    TriangleHeights.resize(static_cast<size_t>(TriangleCount));
    const double span = XMax - XMin;
    for (int t = 0; t < TriangleCount; ++t) {
        TGridTriangle& tri = Triangles[static_cast<size_t>(t)];
        for (int k = 0; k < 3; ++k) {
            TGridVertex& v = tri.v[k];
            // The fraction of the way from A to B. With XMin 0, XMax 200 and v.x 50 it is 0.25, so
            // corners at x 1000 and 1100 give 1025.
            const double f = (v.x - XMin) / span;
            const double easting = CornerA.x + f * (CornerB.x - CornerA.x);
            const double northing = CornerA.z + f * (CornerB.z - CornerA.z);
            // (v.y - YMin) / YSpacing is the row, which may be fractional for a vertex between
            // nodes. It must be worked out before v.y is overwritten with the northing below.
            TriangleHeights[static_cast<size_t>(t)].h[k] =
                static_cast<float>(CornerB.y + (v.y - YMin) / YSpacing * RowStep);
            v.x = static_cast<float>(easting);
            v.y = static_cast<float>(northing);
        }
    }
}

// The base class's lines are left out; the position comes from the corners. They may be given in
// either order, hence the min and max. The labels follow the grid's axes, so Y is the scene's z
// and Z is its height.
void T3DVerticalGrid::AddInfoLines(std::vector<std::string>& lines)
{
    const auto pair = [&](const char* axis, double a, double b) {
        lines.push_back(std::string("Minimum ") + axis + " = " + float_to_text_magnitude(std::min(a, b)));
        lines.push_back(std::string("Maximum ") + axis + " = " + float_to_text_magnitude(std::max(a, b)));
        lines.emplace_back();
    };
    pair("X", CornerA.x, CornerB.x);
    pair("Y", CornerA.z, CornerB.z);
    pair("Z", CornerA.y, CornerB.y);
    lines.push_back("Minimum Grade = " + float_to_text_magnitude(DataMin));
    lines.push_back("Maximum Grade = " + float_to_text_magnitude(DataMax));
    lines.emplace_back();
    if (Loaded && !placed_)
        lines.push_back("Not drawn: the grid needs two node columns and two rows, and corners at two plan "
                        "positions.");
}

void T3DVerticalGrid::DrawFilled(TDrawBase* drawer)
{
    drawer->Begin(gl_enum::triangles);
    drawer->Normal3fv(&PlaneNormal);
    if (Banded()) {
        // ApplyColors has already turned v.x and v.y into plan positions, so only the height is
        // looked up, by triangle t and vertex k.
        ForEachBandVertex([&](int t, int k, const TGridVertex& v, const TColor4f& c) {
            drawer->Color4fv(&c, v.value);
            drawer->Vertex3d(v.x, TriangleHeights[static_cast<size_t>(t)].h[k], v.y);
        });
    } else {
        const auto vertex = [&](int i, int j) {
            const TGridNode& n = Nodes.at(i, j);
            drawer->Color4fv(&n.NodeColor, n.Value);
            const TVertex3d p = NodePosition(i, j);
            drawer->Vertex3dv(&p);
        };
        for (int i = 0; i < NX; ++i)
            for (int j = 0; j < NY; ++j) {
                // The four corners are listed in order round the cell, so any three of them taken
                // in that order still turn the same way.
                const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
                int shown[4], count = 0;
                // A corner whose colour has zero alpha is left out. Four shown corners make two
                // triangles and three make one: with corner 1 hidden, the triangle is 0, 2, 3.
                // With fewer than three the cell stays empty.
                for (int c = 0; c < 4; ++c)
                    if (Nodes.at(ci[c], cj[c]).NodeColor.alpha > 0) shown[count++] = c;
                if (count == 4) {
                    for (int c : {0, 1, 2, 2, 3, 0}) vertex(ci[c], cj[c]);
                } else if (count == 3) {
                    for (int c = 0; c < 3; ++c) vertex(ci[shown[c]], cj[shown[c]]);
                }
            }
    }
    drawer->End();
}

// ---- Elevation grid ----

T3DElevGrid::T3DElevGrid(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DBaseGrid(kind, node, std::move(name))
{
}

void T3DElevGrid::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "ELEVGRID");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    WriteGridChildren(e, false);
}

void T3DElevGrid::AddInfoLines(std::vector<std::string>& lines)
{
    T3DBaseGrid::AddInfoLines(lines);
    lines.push_back("Minimum Z = " + float_to_text_magnitude(DataMin));
    lines.push_back("Maximum Z = " + float_to_text_magnitude(DataMax));
}

// Takes vertices in grid coordinates and uses the value as height. The vertices are copied because
// two of them may have to change places before they are stored.
void T3DElevGrid::AddTriangle(int index, const TGridVertex& a0, const TGridVertex& b0, const TGridVertex& c0)
{
    TGridVertex a = a0, b = b0, c = c0;
    const TVertex3d pa{a.x, a.value, a.y}, pb{b.x, b.value, b.y}, pc{c.x, c.value, c.y};
    // A triangle without real area has no usable normal, so it is dropped before it takes a place
    // in the list.
    if (is_negligible(triangle_area(pa, pb, pc))) return;
    // Swapping two vertices reverses the winding, so stored triangles do not face downwards.
    if (triangle_normal(pa, pb, pc).y < 0) std::swap(a, b);
    StoreTriangle(index, a, b, c);
    if (TriangleHeights.size() < Triangles.size()) TriangleHeights.resize(Triangles.size());
    // The entry at TriangleCount - 1 belongs to the triangle just stored, so this must come after
    // StoreTriangle. The heights are read after the swap and so match the stored vertex order.
    TriangleHeights[static_cast<size_t>(TriangleCount - 1)] = TTriHeights{{a.value, b.value, c.value}};
}

void T3DElevGrid::LoadData()
{
    // Cleared before loading, so that after a failed load NodeNormal answers straight up instead
    // of giving normals of the earlier data.
    NormalsReady = false;
    T3DBaseGrid::LoadData();
    if (!Loaded) return;
    ComputeNormals();
}

// A node's normal is the normalised sum of the normals of the triangles it forms with neighbouring
// nodes. An inner node has four of these, one on an edge has two and one at a grid corner has one.
void T3DElevGrid::ComputeNormals()
{
    Normals.assign(static_cast<size_t>(NX + 1) * static_cast<size_t>(NY + 1), TVector3f{});
    const auto at = [&](int i, int j) { return TVertex3d{XMin + i * XSpacing, Nodes.at(i, j).Value, YMin + j * YSpacing}; };
    for (int i = 0; i <= NX; ++i)
        for (int j = 0; j <= NY; ++j) {
            const TVertex3d p = at(i, j);
            TVertex3d sum{0, 0, 0};
            const auto add = [&](const TVertex3d& n) { sum = vector_add(sum, n); };
            // In all four cases the neighbours are taken in the same sense of rotation, so the
            // normals point to the same side and add up instead of cancelling.
            if (i >= 1 && j < NY) add(triangle_normal(p, at(i - 1, j), at(i, j + 1)));
            if (i < NX && j < NY) add(triangle_normal(p, at(i, j + 1), at(i + 1, j)));
            if (i < NX && j >= 1) add(triangle_normal(p, at(i + 1, j), at(i, j - 1)));
            if (i >= 1 && j >= 1) add(triangle_normal(p, at(i, j - 1), at(i - 1, j)));
            Normals[static_cast<size_t>(i) * static_cast<size_t>(NY + 1) + static_cast<size_t>(j)] =
                normalize_to_single(sum);
        }
    NormalsReady = true;
}

const TVector3f& T3DElevGrid::NodeNormal(int i, int j) const
{
    // Static because the function returns a reference, which has to stay valid after the call.
    static const TVector3f up{0, 1, 0};
    if (!NormalsReady || i < 0 || j < 0 || i > NX || j > NY) return up;
    return Normals[static_cast<size_t>(i) * static_cast<size_t>(NY + 1) + static_cast<size_t>(j)];
}

void T3DElevGrid::ApplyColors()
{
    ColorNodes();
    // Triangles, their heights and the count are emptied together, since a triangle and its
    // heights share one index.
    Triangles.clear();
    TriangleHeights.clear();
    TriangleCount = 0;
    if (FillType != ftSolid) return;
    BuildBandTriangles();
    // AddTriangle sizes the heights by the whole triangle list; this brings them to TriangleCount
    // entries.
    TriangleHeights.resize(static_cast<size_t>(TriangleCount));
}

void T3DElevGrid::DrawFilled(TDrawBase& drawer)
{
    drawer.Begin(gl_enum::triangles);
    if (Banded()) {
        ForEachBandVertex([&](int t, int k, const TGridVertex& v, const TColor4f& c) {
            // A band vertex can lie between nodes, so it takes the normal of the nearest one. With
            // XMin 0 and XSpacing 10, x = 37 gives 3.7 and so column 4.
            const int i = static_cast<int>(std::nearbyint((v.x - XMin) / XSpacing));
            const int j = static_cast<int>(std::nearbyint((v.y - YMin) / YSpacing));
            drawer.Normal3fv(&NodeNormal(i, j));
            drawer.Color4fv(&c, v.value);
            drawer.Vertex3f(v.x, TriangleHeights[static_cast<size_t>(t)].h[k], v.y);
        });
    } else {
        const auto vertex = [&](int i, int j) {
            const TGridNode& n = Nodes.at(i, j);
            drawer.Normal3fv(&NodeNormal(i, j));
            drawer.Color4fv(&n.NodeColor, n.Value);
            drawer.Vertex3d(XMin + i * XSpacing, n.Value, YMin + j * YSpacing);
        };
        for (int i = 0; i < NX; ++i)
            for (int j = 0; j < NY; ++j) {
                const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
                int good[4], count = 0;
                // Null nodes have no height to draw at. A cell with one null corner shrinks to a
                // single triangle, and one with two or more is left out.
                for (int c = 0; c < 4; ++c)
                    if (!is_null_node(Nodes.at(ci[c], cj[c]).Value)) good[count++] = c;
                if (count == 4) {
                    for (int c : {0, 1, 2, 0, 2, 3}) vertex(ci[c], cj[c]);
                } else if (count == 3) {
                    for (int c = 0; c < 3; ++c) vertex(ci[good[c]], cj[good[c]]);
                }
            }
    }
    drawer.End();
}

void T3DElevGrid::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (drawer == nullptr || Nodes.empty()) return;
    const bool screen = is_screen(drawer);
    // The pass matters for the screen alone; another back-end gets the surface whatever pass is
    // asked for.
    if (screen && SkipInPass(pass)) return;
    if (fast) {
        drawer->ShadeModel(gl_enum::flat);
        grid_gl().PointSize(PointSize);
        drawer->Begin(gl_enum::points);
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j) {
                const TGridNode& n = Nodes.at(i, j);
                drawer->Color4fv(&n.NodeColor, n.Value);
                drawer->Vertex3d(XMin + i * XSpacing, n.Value, YMin + j * YSpacing);
            }
        drawer->End();
        drawer->ShadeModel(gl_enum::smooth);
        return;
    }
    drawer->ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
    if (!screen) {
        // Any other back-end collects the filled surface for export.
        std::string name = file_name_only(DataFile);
        // Cuts at the last dot only, so "a.b.grd" gives "a.b"; a name without a dot stays whole.
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.erase(dot);
        drawer->SetObjectName(name);
        DrawFilled(*drawer);
    } else if (FillType == ftWire) {
        drawer->LineWidth(LineWidth);
        // Draws the lines along the columns or, with the roles of the indexes exchanged, along the
        // rows. A hidden node ends the strip and the next visible one starts another: with node 3
        // of 0 to 6 hidden, the line becomes 0 to 2 and 4 to 6, with no segment across the gap.
        const auto strips = [&](bool along_columns) {
            const int outer = along_columns ? NX : NY, inner = along_columns ? NY : NX;
            for (int a = 0; a <= outer; ++a) {
                bool open = false;
                for (int b = 0; b <= inner; ++b) {
                    const int i = along_columns ? a : b, j = along_columns ? b : a;
                    const TGridNode& n = Nodes.at(i, j);
                    if (n.NodeColor.alpha <= 0) {
                        if (open) drawer->End();
                        open = false;
                        continue;
                    }
                    // Begin waits for a visible node, so a line whose nodes are all hidden opens
                    // no strip and End stays paired with Begin.
                    if (!open) drawer->Begin(gl_enum::line_strip);
                    open = true;
                    drawer->Color4fv(&n.NodeColor, n.Value);
                    drawer->Vertex3d(XMin + i * XSpacing, n.Value, YMin + j * YSpacing);
                }
                if (open) drawer->End();
            }
        };
        strips(true);
        strips(false);
    } else if (FillType == ftPoints) {
        grid_gl().PointSize(PointSize);
        drawer->Begin(gl_enum::points);
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j) {
                const TGridNode& n = Nodes.at(i, j);
                drawer->Color4fv(&n.NodeColor, n.Value);
                drawer->Vertex3d(XMin + i * XSpacing, n.Value, YMin + j * YSpacing);
            }
        drawer->End();
    } else {
        DrawFilled(*drawer);
    }
    drawer->ShadeModel(gl_enum::smooth);
}

// ---- Draped grid ----

T3DDrapeGrid::T3DDrapeGrid(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DElevGrid(node, std::move(name), kind)
{
}

// The shared grid children are read by the base class, then a second walk over the same element
// picks up the drape's own. An element without child elements gives false.
bool T3DDrapeGrid::ReadXML(_xmlNode* element)
{
    T3DBaseGrid::ReadXML(element);
    if (xml_child_element_count(element) == 0) return false;
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (!xml_is_element(c)) continue;
        // NAME, GRID_NAME and TRANSPARENCY were read with the grid children.
        const std::string name = xml_name(c);
        if (name == "BITMAP_NAME") {
            BitmapFile = xml_read_text(c);
        } else if (name == "MASK_COLOR") {
            MaskColor = xml_read_mask_color(c);
        }
    }
    return true;
}

void T3DDrapeGrid::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "IMAGE_DRAPE");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    // Folders are dropped from both file names, so the scene does not record where the files lay.
    xml_write_text(e, "BITMAP_NAME", file_name_only(BitmapFile));
    xml_write_text(e, "GRID_NAME", file_name_only(DataFile));
    xml_write_real(e, "TRANSPARENCY", Transparency);
    xml_write_mask_color(e, MaskColor);
}

void T3DDrapeGrid::AddInfoLines(std::vector<std::string>& lines)
{
    T3DElevGrid::AddInfoLines(lines);
    lines.emplace_back();
    lines.push_back("Image = " + file_name_only(BitmapFile));
}

void T3DDrapeGrid::LoadImage()
{
    // The old picture goes first, so if the file is not found or does not load, Draw falls back to
    // points.
    HasTexture = false;
    Texture = texture_image{};
    if (!locate_linked_file(BitmapFile, "*.bmp")) return;
    auto r = load_texture(BitmapFile, MaskColor, MaskColor >= 0);
    if (r.error) {
        Invalid = true;
        return;
    }
    Texture = std::move(r.value);
    HasTexture = true;
    Invalid = false;
    // Kept so that Draw can tell when an off-screen target takes smaller textures than this
    // picture was made for.
    made_for_size_ = max_texture_size();
    // The texture object may still hold the earlier picture, so the next bind has to upload again.
    texture_stale_ = true;
}

T3DDrapeGrid::~T3DDrapeGrid()
{
    // A texture object is only deleted in the context it belongs to.
    if (texture_name_ != 0 && texture_context_ == flat_view().context_serial)
        flat_gl().DeleteTextures(1, &texture_name_);
}

void T3DDrapeGrid::bind_texture()
{
    grid_gl_functions& f = grid_gl();
    const uint64_t context = flat_view().context_serial;
    // A texture name means something only in the context that made it, so a change of context
    // calls for a new object and a fresh upload.
    if (texture_name_ == 0 || texture_context_ != context) {
        flat_gl().GenTextures(1, &texture_name_);
        texture_context_ = context;
        texture_stale_ = true;
    }
    flat_gl().BindTexture(gl::texture_2d, texture_name_);
    // The parameters and pixels stay with the texture object, so an unchanged picture needs no
    // more than the bind.
    if (!texture_stale_) return;
    f.TexParameteri(gl::texture_2d, gl::texture_wrap_s, gl::clamp);
    f.TexParameteri(gl::texture_2d, gl::texture_wrap_t, gl::clamp);
    f.TexParameteri(gl::texture_2d, gl::texture_mag_filter, gl::nearest);
    // Only level 0 is uploaded. OpenGL's default minifying filter expects mipmaps, and without
    // this setting the texture would count as incomplete and not be applied.
    f.TexParameteri(gl::texture_2d, gl::texture_min_filter, gl::nearest);
    f.TexImage2D(gl::texture_2d, 0, static_cast<int>(gl::rgba), Texture.width, Texture.height, 0, gl::rgba,
                 gl::unsigned_byte, Texture.pixels.constBits());
    texture_stale_ = false;
    ++uploads_;
}

// The drawer argument is not used; the drape goes to the direct drawer, because its texture calls
// go straight to OpenGL.
void T3DDrapeGrid::Draw(TDrawBase*, bool fast, int pass)
{
    if (SkipInPass(pass) || Nodes.empty()) return;
    TDrawBase& gl = direct_drawer();
    grid_gl_functions& f = grid_gl();
    const auto position = [&](int i, int j) {
        return TVertex3d{XMin + i * XSpacing, Nodes.at(i, j).Value, YMin + j * YSpacing};
    };
    if (Invalid || !HasTexture || fast) {
        gl.ShadeModel(gl_enum::flat);
        // Starts at 1 and 1, so the size is defined even if the query writes nothing.
        float range[2] = {1, 1};
        f.GetFloatv(gl::point_size_range, range);
        // Uses the middle of the supported range, rounded to a whole size: 1 to 9 gives 5.
        f.PointSize(std::nearbyint((range[0] + range[1]) / 2));
        // Transparency is passed as the alpha, so a larger value makes the drape more opaque.
        gl.Color4f(0, 0, 1, static_cast<float>(Transparency), 0);
        gl.Begin(gl_enum::points);
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j) {
                const TVertex3d p = position(i, j);
                gl.Vertex3dv(&p);
            }
        gl.End();
        return;
    }
    // An off-screen target that takes smaller textures gets the picture
    // made for its size for this draw; the screen's comes back afterwards.
    if (flat_view().off_screen && made_for_size_ > max_texture_size()) {
        // The screen's picture is moved aside, not copied, and comes back below whether or not the
        // smaller one loads. If it does not load, this draw shows nothing.
        texture_image kept = std::move(Texture);
        const int kept_made_for = made_for_size_;
        auto smaller = load_texture(BitmapFile, MaskColor, MaskColor >= 0);
        if (smaller.ok()) {
            Texture = std::move(smaller.value);
            texture_stale_ = true;
            draw_textured(gl);
        }
        Texture = std::move(kept);
        made_for_size_ = kept_made_for;
        // The texture object may now hold the smaller picture, so the next draw must upload the
        // restored one.
        texture_stale_ = true;
        return;
    }
    draw_textured(gl);
}

void T3DDrapeGrid::draw_textured(TDrawBase& gl)
{
    grid_gl_functions& f = grid_gl();
    const auto position = [&](int i, int j) {
        return TVertex3d{XMin + i * XSpacing, Nodes.at(i, j).Value, YMin + j * YSpacing};
    };
    bind_texture();
    // Modulate multiplies the texture by the current colour. The white set below leaves the
    // picture's colours unchanged and scales its alpha by Transparency.
    f.TexEnvi(gl::texture_env, gl::texture_env_mode, gl::modulate);
    f.Enable(gl::texture_2d);
    f.Enable(gl::alpha_test);
    // Fragments whose alpha comes out as 0 are discarded, so they neither colour the image nor
    // write depth.
    f.AlphaFunc(gl::greater, 0);
    gl.Color4f(1, 1, 1, static_cast<float>(Transparency), 0);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j) {
            const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
            int good[4], count = 0;
            for (int c = 0; c < 4; ++c)
                if (!is_null_node(Nodes.at(ci[c], cj[c]).Value)) good[count++] = c;
            // A cell with a single null corner is still drawn, as a triangle; with fewer than
            // three good corners there is no area to fill.
            if (count < 3) continue;
            gl.Begin(gl_enum::polygon);
            for (int c = 0; c < count; ++c) {
                const int ii = ci[good[c]], jj = cj[good[c]];
                gl.Normal3fv(&NodeNormal(ii, jj));
                // s grows with the column, while t falls from 1 at row 0 to 1 - Texture.t at row
                // NY. With Texture.s 0.5 and NX 4, column 2 gets 0.25; with Texture.t 0.75 and NY
                // 3, row 1 also gets 0.75. It must precede the vertex, which takes the current
                // coordinate.
                f.TexCoord2d(NX > 0 ? ii * Texture.s / NX : 0, NY > 0 ? 1 - jj * Texture.t / NY : 1);
                const TVertex3d p = position(ii, jj);
                gl.Vertex3dv(&p);
            }
            gl.End();
        }
    // Switched off again so that what is drawn next is neither textured nor alpha tested.
    f.Disable(gl::texture_2d);
    f.Disable(gl::alpha_test);
}

// ---- Completion after the element was read ----

namespace {

// Loads the grid and gives the load extent its plan box over the data's
// elevations, or at the one elevation given.
bool load_with_extent(T3DBaseGrid& g, const float* elevation = nullptr)
{
    g.LoadData();
    // A grid that did not load leaves the load extent as it was.
    if (!g.Loaded) return false;
    widen_load_extent(g.XMin, g.XMax, elevation ? *elevation : g.DataMin, elevation ? *elevation : g.DataMax, g.YMin,
                      g.YMax);
    return true;
}

} // namespace

bool complete_elevation_grid(T3DBase& object, _xmlNode*)
{
    // The cast is unchecked, here and in the other completions, so the caller must pair each
    // function with an object of its kind.
    auto& g = static_cast<T3DElevGrid&>(object);
    if (!load_with_extent(g)) return false;
    // The table comes before ApplyColors, which colours the nodes and builds the triangles, and
    // after the load, which supplies the data.
    g.BuildColorTable();
    g.ApplyColors();
    return true;
}

bool complete_flat_grid(T3DBase& object, _xmlNode*)
{
    auto& g = static_cast<T3DFlatGrid&>(object);
    // A flat grid's values are not heights, so both height limits are given as Elevation and the
    // values do not stretch the scene upwards.
    if (!load_with_extent(g, &g.Elevation)) return false;
    g.BuildColorTable();
    g.ApplyColors();
    return true;
}

bool complete_vertical_grid(T3DBase& object, _xmlNode*)
{
    auto& g = static_cast<T3DVerticalGrid&>(object);
    // The table is built once the data is read: a ramp without a range in
    // the scene spans the data's, which is known only then.
    g.LoadAndPlace();
    // Only a failed load gives false. A grid that loaded but could not be placed still completes,
    // stays undrawn and explains itself in its info lines.
    if (!g.Loaded) return false;
    g.BuildColorTable();
    // The box of the two corners, whichever lies higher or further east.
    widen_load_extent(std::min(g.CornerA.x, g.CornerB.x), std::max(g.CornerA.x, g.CornerB.x),
                      std::min(g.CornerA.y, g.CornerB.y), std::max(g.CornerA.y, g.CornerB.y),
                      std::min(g.CornerA.z, g.CornerB.z), std::max(g.CornerA.z, g.CornerB.z));
    g.ApplyColors();
    return true;
}

// No colour table is built, since the drape's colours come from the picture. A picture that fails
// to load does not fail the completion: the grid is kept and drawn as points.
bool complete_drape_grid(T3DBase& object, _xmlNode*)
{
    auto& g = static_cast<T3DDrapeGrid&>(object);
    if (!load_with_extent(g)) return false;
    g.LoadImage();
    return true;
}
