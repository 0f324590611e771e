// Isosurfaces: marching tetrahedra, solid and contoured caps, the volume
// above the level, the drawing and the scene element.
#include "viewer/scene/isosurfaces.h"

#include <libxml/tree.h>

#include <algorithm>

#include "core/geometry.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/vector_geometry.h"

namespace {

// Corner offsets (dx, dy, dz) of c0 to c7 in model index space.
constexpr int corner_offset[8][3] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0},
                                     {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};
// The six tetrahedra of a cell, sharing the diagonal c0-c6.
constexpr int tetrahedra[6][4] = {{0, 5, 1, 6}, {0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6}, {0, 7, 4, 6}, {0, 4, 5, 6}};
// A tetrahedron's edges by local vertices.
constexpr int tetra_edge[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
// The triangles of each case as edge triples; -1 ends the list.
constexpr int case_triangles[16][7] = {
    {-1},
    {0, 3, 2, -1},
    {0, 1, 4, -1},
    {1, 4, 2, 2, 4, 3, -1},
    {1, 2, 5, -1},
    {0, 3, 5, 0, 5, 1, -1},
    {0, 2, 5, 0, 5, 4, -1},
    {5, 4, 3, -1},
    {3, 4, 5, -1},
    {4, 5, 0, 5, 2, 0, -1},
    {1, 5, 0, 5, 3, 0, -1},
    {5, 2, 1, -1},
    {3, 4, 2, 2, 4, 1, -1},
    {4, 1, 0, -1},
    {2, 3, 0, -1},
    {-1},
};
// The cap faces' corners in polygon order and the normals of their caps:
// west, east, south, north, bottom, top.
constexpr int cap_face[6][4] = {{3, 7, 4, 0}, {1, 5, 6, 2}, {6, 7, 3, 2}, {4, 5, 1, 0}, {3, 2, 1, 0}, {4, 5, 6, 7}};
// Components follow the drawn axes: x, then elevation, then model y. The entries share their order
// with cap_face and with face_used in BuildSurface, so the three must change together.
const TVector3f cap_normal[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};

// Used as a divisor: ContouredCap makes its step at least (ColorMax - IsoLevel) / 4096. With level
// 0 and maximum 8192 no band is thinner than 2.
constexpr double max_cap_bands = 4096;

TVertex3d lerp(const TVertex3d& a, const TVertex3d& b, double t)
{
    // Weighting both ends gives exactly a at t = 0 and exactly b at t = 1.
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
}

// The point at level on the edge from a (value va) to b (value vb).
TVertex3d crossing(const TVertex3d& a, double va, const TVertex3d& b, double vb, double level)
{
    // Equal values would divide by zero, so the midpoint stands in. Otherwise va 2, vb 6 and level
    // 3 give t = 0.25. A level outside va to vb gives a t outside 0 to 1, so callers use the point
    // only for edges that really cross.
    const double t = va == vb ? 0.5 : (level - va) / (vb - va);
    return lerp(a, b, t);
}

} // namespace

T3DIsoSurface::T3DIsoSurface(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DSolidModel(node, std::move(name), kind)
{
}

// The base load comes first because it sets Loaded. Each successful load replaces CapInterval with
// the coarse step for the colour range, so an interval set before the load is lost; a failed load
// leaves it alone.
void T3DIsoSurface::LoadData()
{
    T3DSolidModel::LoadData();
    if (!Loaded) return;
    double fine = 0, coarse = 0;
    choose_axis_intervals(20, fine, coarse, ColorMin, ColorMax);
    CapInterval = coarse;
}

// Triangle colours are stored with the vertices, so the surface is rebuilt after the base has
// applied its colours.
void T3DIsoSurface::ApplyColors()
{
    T3DSolidModel::ApplyColors();
    BuildSurface();
}

// Counts whole nodes without interpolating: each node at or above the level adds one cell's
// volume. Ten such nodes with spacings 2, 2 and 5 give 200.
double T3DIsoSurface::VolumeAboveLevel() const
{
    double count = 0;
    for (const TGridNode& n : Nodes.all())
        if (n.Value >= IsoLevel) ++count;
    return count * XSpacing * YSpacing * ZSpacing;
}

// Appends one triangle to the parallel arrays: nine position floats, nine normal floats, three
// equal colours and a single value. Draw relies on these proportions and on TriangleCount matching
// them.
void T3DIsoSurface::AddIsoTriangle(const TVertex3d& a, const TVertex3d& b, const TVertex3d& c, const TVector3f& n,
                                   double value)
{
    const int index = ColorTable.IndexOf(value);
    // A value outside every interval has a negative index and is drawn black.
    TColor4f colour = index >= 0 ? ColorTable.GetInterval(index).Color : TColor4f{0, 0, 0, 1};
    colour.alpha = static_cast<float>(Transparency);
    for (const TVertex3d* p : {&a, &b, &c}) {
        IsoVertices.push_back(static_cast<float>(p->x));
        IsoVertices.push_back(static_cast<float>(p->y));
        IsoVertices.push_back(static_cast<float>(p->z));
        IsoNormals.push_back(n.x);
        IsoNormals.push_back(n.y);
        IsoNormals.push_back(n.z);
        IsoColors.push_back(colour);
    }
    IsoValues.push_back(value);
    ++TriangleCount;
}

// Turns the four corner values into a case number, bit v being set when corner v is at or above
// the level, and emits the triangles listed for it. Values 5, 1, 1, 1 at level 3 give case 1: one
// triangle on edges 0, 3 and 2, the edges that meet at corner 0.
void T3DIsoSurface::Tetrahedron(const corner (&t)[4])
{
    int cases = 0;
    for (int v = 0; v < 4; ++v)
        if (t[v].v >= IsoLevel) cases |= 1 << v;
    const int* tri = case_triangles[cases];
    TVertex3d points[6];
    // All six edges are computed, crossed or not. A point on an uncrossed edge is meaningless, but
    // the case lists name only crossed edges.
    for (int e = 0; e < 6; ++e) {
        const corner& a = t[tetra_edge[e][0]];
        const corner& b = t[tetra_edge[e][1]];
        points[e] = crossing(a.p, a.v, b.p, b.v, IsoLevel);
    }
    for (; *tri >= 0; tri += 3) {
        const TVertex3d& v0 = points[tri[0]];
        const TVertex3d& v1 = points[tri[1]];
        const TVertex3d& v2 = points[tri[2]];
        // The table's order is reversed, and the normal is taken from the same reversed order so
        // that winding and normal agree.
        AddIsoTriangle(v2, v1, v0, triangle_normal_f(v2, v1, v0), IsoLevel);
    }
}

// Joins every later pair of neighbouring points to the first, so n points give n - 2 triangles and
// fewer than three give none. The triangles run against the order of the points, as in
// Tetrahedron.
void T3DIsoSurface::Fan(const std::vector<TVertex3d>& points, const TVector3f& n, double value)
{
    for (size_t p = 2; p < points.size(); ++p) AddIsoTriangle(points[p], points[p - 1], points[0], n, value);
}

// Walks the face's edges and collects the outline of the part at or above the level. Corners 5, 5,
// 1, 1 at level 3 give two corners and two crossings, hence two triangles. With 5, 1, 5, 1 the six
// points form one polygon that joins the two high corners.
void T3DIsoSurface::SolidCap(const corner (&face)[4], const TVector3f& n)
{
    std::vector<TVertex3d> points;
    for (int m = 0; m < 4; ++m) {
        const corner& a = face[m];
        const corner& b = face[(m + 1) % 4];
        if (a.v >= IsoLevel) {
            points.push_back(a.p);
            if (b.v < IsoLevel) points.push_back(crossing(a.p, a.v, b.p, b.v, IsoLevel));
        } else if (b.v >= IsoLevel) {
            points.push_back(crossing(a.p, a.v, b.p, b.v, IsoLevel));
        }
    }
    Fan(points, n, IsoLevel);
}

// Clips the face to one value band after another, from the level up to ColorMax, and fans each
// piece. Level 0, maximum 25 and step 10 give the bands 0 to 10, 10 to 20 and 20 to 30.
void T3DIsoSurface::ContouredCap(const corner (&face)[4], const TVector3f& n)
{
    std::vector<TVertex3d> points;
    // The interval comes from 20 divisions of the colour range with a top
    // step of 5e6, so a wide range or a level far below the maximum could
    // ask for millions of bands a face: at most max_cap_bands are drawn.
    const double interval = std::max(CapInterval, (ColorMax - IsoLevel) / max_cap_bands);
    for (double r = IsoLevel; r < ColorMax;) {
        const double s = r + interval;
        if (!(s > r)) break;   // an interval lost below the level's precision
        // A band takes the colour of its lower bound; in the solid scheme all bands share the
        // level's value.
        const double band = ColorScheme == gcSolid ? IsoLevel : r;
        points.clear();
        for (int m = 0; m < 4; ++m) {
            const corner& ca = face[m];
            const corner& cb = face[(m + 1) % 4];
            const double a = ca.v, b = cb.v;
            // Both bounds are inclusive. The corner goes in first, then the point where the edge
            // leaves the band, if it does.
            if (r <= a && a <= s) {
                points.push_back(ca.p);
                if (b > s) points.push_back(crossing(ca.p, a, cb.p, b, s));
                else if (b < r) points.push_back(crossing(ca.p, a, cb.p, b, r));
            } else if (a > s) {
                // Going down, the upper bound is crossed before the lower, which keeps the outline
                // in order. When b equals s nothing is added here, because that corner is added on
                // its own turn.
                if (b < s) {
                    points.push_back(crossing(ca.p, a, cb.p, b, s));
                    if (b < r) points.push_back(crossing(ca.p, a, cb.p, b, r));
                }
            } else {   // a below r
                // Going up, the lower bound comes first: in band 10 to 20, an edge from 5 to 25
                // adds its points at 10 and then 20.
                if (b > r) {
                    points.push_back(crossing(ca.p, a, cb.p, b, r));
                    if (b > s) points.push_back(crossing(ca.p, a, cb.p, b, s));
                }
            }
        }
        Fan(points, n, band);
        r = s;
    }
}

// Rebuilds all triangles from the lattice, cell by cell. The arrays are emptied before the Loaded
// test, so without data the old surface disappears and the result is false.
bool T3DIsoSurface::BuildSurface()
{
    GrowBy = (NX + NY + NZ) * 6;
    TriangleCount = 0;
    IsoVertices.clear();
    IsoColors.clear();
    IsoNormals.clear();
    IsoValues.clear();
    if (!Loaded || Nodes.empty()) return false;
    // The arrays grow geometrically from one step's worth.
    IsoVertices.reserve(static_cast<size_t>(GrowBy) * 3);
    for (int i = 0; i < NX; ++i)
        for (int j = 0; j < NY; ++j)
            for (int k = 0; k < NZ; ++k) {
                corner c[8];
                for (int m = 0; m < 8; ++m) {
                    const int* o = corner_offset[m];
                    // NX, NY and NZ count cells here, so the lattice needs one more node along
                    // each axis; at does not check its indexes.
                    const double v = Nodes.at(i + o[0], j + o[1], k + o[2]).Value;
                    // NullValue decides on which side of the level missing nodes fall and where
                    // the surface passes beside them. The raw marker, near -1e27, would pull each
                    // crossing onto the neighbouring real node.
                    c[m].v = is_null_node(v) ? NullValue : v;
                    c[m].p = {XMin + (i + o[0]) * XSpacing, ZMin + (k + o[2]) * ZSpacing, YMin + (j + o[1]) * YSpacing};
                }
                bool above = false, below = false;
                for (const corner& m : c) (m.v >= IsoLevel ? above : below) = true;
                // A cell wholly on one side of the level has no surface.
                if (above && below)
                    for (const auto& t : tetrahedra) {
                        const corner tet[4] = {c[t[0]], c[t[1]], c[t[2]], c[t[3]]};
                        Tetrahedron(tet);
                    }
                // A cell wholly above the level has no surface inside but still needs caps on the
                // model's outer faces.
                if (CapStyle == csNone || !above) continue;
                // The minimum and maximum faces of each axis are tested on
                // their own, so a model one cell thick is capped on both.
                const bool face_used[6] = {i == 0, i == NX - 1, j == 0, j == NY - 1, k == 0, k == NZ - 1};
                for (int f = 0; f < 6; ++f) {
                    if (!face_used[f]) continue;
                    const corner face[4] = {c[cap_face[f][0]], c[cap_face[f][1]], c[cap_face[f][2]], c[cap_face[f][3]]};
                    bool any = false;
                    for (const corner& m : face) any = any || m.v >= IsoLevel;
                    if (!any) continue;
                    // Without a positive interval the contoured style falls back to a solid cap.
                    if (CapStyle == csContoured && CapInterval > 0) ContouredCap(face, cap_normal[f]);
                    else SolidCap(face, cap_normal[f]);
                }
            }
    IsoVertices.shrink_to_fit();
    IsoColors.shrink_to_fit();
    IsoNormals.shrink_to_fit();
    IsoValues.shrink_to_fit();
    return TriangleCount > 0;
}

void T3DIsoSurface::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (drawer == nullptr) return;
    const bool screen = is_screen_drawer(drawer);
    // Export back-ends get the surface whatever the pass and speed.
    if (!screen || (!fast && !SkipInPass(pass))) {
        if (DrawStyle != dsHidden && TriangleCount > 0) {
            drawer->PushAttrib(gl_enum::polygon_bit);
            drawer->ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
            if (DrawStyle == dsSolid) {
                drawer->PolygonMode(gl_enum::front_and_back, gl_enum::fill);
            } else {
                drawer->PolygonMode(gl_enum::front_and_back, gl_enum::line);
                drawer->LineWidth(LineWidth);
            }
            // On screen the whole surface goes out in one array call when the functions are
            // available. Other drawers get single triangles, each with its value, and the object's
            // name.
            if (screen && solid_gl().resolved) {
                const solid_gl_functions& gl = solid_gl();
                constexpr unsigned int vertex_array = 0x8074, normal_array = 0x8075, color_array = 0x8076,
                                       gl_float = 0x1406;
                gl.EnableClientState(vertex_array);
                gl.EnableClientState(color_array);
                gl.EnableClientState(normal_array);
                // Stride 0 means tightly packed data. The vectors are read during DrawArrays, so
                // they must stay unchanged until it returns.
                gl.VertexPointer(3, gl_float, 0, IsoVertices.data());
                gl.ColorPointer(4, gl_float, 0, IsoColors.data());
                gl.NormalPointer(gl_float, 0, IsoNormals.data());
                gl.DrawArrays(gl_enum::triangles, 0, TriangleCount * 3);
                gl.DisableClientState(normal_array);
                gl.DisableClientState(color_array);
                gl.DisableClientState(vertex_array);
            } else {
                drawer->SetObjectName(Node != nullptr ? Node->text : Name);
                drawer->Begin(gl_enum::triangles);
                for (int t = 0; t < TriangleCount; ++t) {
                    const size_t v = static_cast<size_t>(t) * 3;
                    const TVector3f n{IsoNormals[3 * v], IsoNormals[3 * v + 1], IsoNormals[3 * v + 2]};
                    drawer->Normal3fv(&n);
                    // The first vertex's colour serves the whole triangle, since AddIsoTriangle
                    // stores the same one three times. Alpha comes from the current Transparency,
                    // not from the stored colour.
                    const TColor4f& c = IsoColors[v];
                    drawer->Color4f(c.red, c.green, c.blue, static_cast<float>(Transparency), IsoValues[static_cast<size_t>(t)]);
                    for (size_t k = 0; k < 3; ++k)
                        drawer->Vertex3f(IsoVertices[3 * (v + k)], IsoVertices[3 * (v + k) + 1], IsoVertices[3 * (v + k) + 2]);
                }
                drawer->End();
            }
            drawer->PopAttrib();
        }
    }
    // Outside the surface's conditions, so slices are still passed on when the surface is hidden
    // or empty.
    DrawChildSlices(drawer, fast, pass);
}

// ---- Scene XML ----

void T3DIsoSurface::ReadKindChild(_xmlNode* c)
{
    const std::string name = xml_name(c);
    if (name == "DRAW_TYPE") {
        // The reader works on a double, so the float width passes through a local that starts at
        // the current value.
        double line = LineWidth;
        DrawStyle = xml_read_draw_type(c, line);
        LineWidth = static_cast<float>(line);
    } else if (name == "ISOLEVEL") {
        IsoLevel = xml_read_real(c);
    } else if (name == "NULL_VALUE") {
        NullValue = xml_read_real(c);
    } else if (name == "CAP_SCHEME") {
        CapStyle = xml_read_cap_scheme(c, CapInterval);
    } else {
        // Names not handled here belong to the solid model's reader.
        T3DSolidModel::ReadKindChild(c);
    }
}

void T3DIsoSurface::WriteSurfaceChildren(_xmlNode* e) const
{
    xml_write_text(e, "NAME", Name);
    // A morph model is written without a model name; for other kinds the folder is dropped from
    // the path.
    if (Kind != scene_kind::morph_model) xml_write_text(e, "MODEL_NAME", file_name_only(DataFile));
    xml_write_draw_type(e, DrawStyle, LineWidth);
    // The quality the surface holds, so the user's choice survives a save.
    xml_write_color_scheme(e, ColorScheme, file_name_only(ColorTableFile), Quality, 0, gl_color_to_rgb(SolidColor),
                           0, 0xFFFFFF, ColorMin, ColorMax);
    xml_write_flag(e, "SMOOTH_FILL", SmoothFill);
    xml_write_real(e, "ISOLEVEL", IsoLevel);
    xml_write_real(e, "NULL_VALUE", NullValue);
    xml_write_cap_scheme(e, CapStyle, CapInterval);
    xml_write_real(e, "TRANSPARENCY", Transparency);
}

void T3DIsoSurface::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "ISOSURFACE");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    WriteSurfaceChildren(e);
    WriteChildren(e);
}

bool complete_isosurface(T3DBase& object, _xmlNode* element) { return complete_solid_model(object, element); }
