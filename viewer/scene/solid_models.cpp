// Solid models and slices: the model file read into the lattice, the
// model's drawings (cached per recolouring), its volume and information
// lines, the slices of three orientations, and their scene elements.
#include "viewer/scene/solid_models.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>

#include "core/message_box.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/model_file_reader.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/draw_gl.h"
#include "viewer/window/viewer_text.h"

namespace {

// Holds a lattice of graded nodes and turns it into points, wires, voxels or planes, and draws
// slices through the same lattice. Loading reads the file into Nodes, sets the data and colour
// ranges and drops the cached drawings; the colour table and the node colours must follow before
// anything is built from them. Drawing builds a vertex batch at its first use and keeps it until a
// load or a recolouring. A batch goes out through OpenGL client arrays when these are resolved,
// otherwise vertex by vertex through the drawer. Slices keep no batch: they read the parent
// model's nodes at each draw.
constexpr unsigned int gl_vertex_array = 0x8074, gl_normal_array = 0x8075, gl_color_array = 0x8076;
constexpr unsigned int gl_float = 0x1406;

void no_client_state(unsigned int) {}
void no_pointer(int, unsigned int, int, const void*) {}
void no_normal_pointer(unsigned int, int, const void*) {}
void no_draw_arrays(unsigned int, int, int) {}

solid_gl_functions empty_solid_gl()
{
    return {false, no_client_state, no_client_state, no_pointer, no_pointer, no_normal_pointer, no_draw_arrays};
}

const TVector3f east_normal{1, 0, 0}, north_normal{0, 0, 1}, up_normal{0, 1, 0};

} // namespace

solid_gl_functions& solid_gl()
{
    // One table for the whole program, built at the first call. It is handed out by reference, so
    // resolving or resetting it changes what later draws use.
    static solid_gl_functions table = empty_solid_gl();
    return table;
}

void reset_solid_gl_functions() { solid_gl() = empty_solid_gl(); }

std::vector<std::string> resolve_solid_gl_functions(const std::function<void*(const char*)>& lookup)
{
    // The lookup fills a local copy, and the shared table is replaced only when all six names were
    // found. A partial result therefore leaves the shared table as it was, and the caller gets the
    // names that failed.
    solid_gl_functions t = empty_solid_gl();
    std::vector<std::string> missing;
    // The entries have different function pointer types, so the generic parameter lets the cast
    // take its target type from the entry itself.
    const auto get = [&](auto& entry, const char* name) {
        void* p = lookup(name);
        if (p == nullptr) missing.emplace_back(name);
        else entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(p);
    };
    get(t.EnableClientState, "glEnableClientState");
    get(t.DisableClientState, "glDisableClientState");
    get(t.VertexPointer, "glVertexPointer");
    get(t.ColorPointer, "glColorPointer");
    get(t.NormalPointer, "glNormalPointer");
    get(t.DrawArrays, "glDrawArrays");
    if (missing.empty()) {
        t.resolved = true;
        solid_gl() = t;
    }
    return missing;
}

// Also true for classes derived from TDrawGL, and false for a null pointer.
bool is_screen_drawer(const TDrawBase* drawer) { return dynamic_cast<const TDrawGL*>(drawer) != nullptr; }

// ---- Batches ----

void solid_batch::clear()
{
    // Emptying a vector keeps its capacity, so a rebuild after a recolouring can reuse the memory.
    // The mode and the normals flag are not reset here; BuildDrawing sets both for each kind of
    // drawing.
    positions.clear();
    normals.clear();
    colors.clear();
    values.clear();
}

void solid_batch::reserve(size_t vertices, bool with_normals)
{
    // Positions and normals take three floats a vertex, colours and values one entry a vertex.
    positions.reserve(3 * vertices);
    if (with_normals) normals.reserve(3 * vertices);
    colors.reserve(vertices);
    values.reserve(vertices);
}

void solid_batch::add(const TVertex3d& p, const TColor4f& c, double value)
{
    positions.push_back(static_cast<float>(p.x));
    positions.push_back(static_cast<float>(p.y));
    positions.push_back(static_cast<float>(p.z));
    // One colour a vertex is the rule that draw relies on: it takes the number of colours as the
    // number of vertices.
    colors.push_back(c);
    values.push_back(static_cast<float>(value));
}

void solid_batch::add(const TVertex3d& p, const TColor4f& c, double value, const TVector3f& n)
{
    // A batch with has_normals set must get all its vertices through this overload, because draw
    // reads the normal of vertex v at 3 * v. One vertex added without a normal would shift the
    // normals of those after it.
    add(p, c, value);
    normals.push_back(n.x);
    normals.push_back(n.y);
    normals.push_back(n.z);
}

void solid_batch::draw(TDrawBase& drawer) const
{
    if (colors.empty()) return;
    // The array path sends no grades. Another back-end needs the value beside each colour, so it
    // takes the loop below, as does the screen while the functions are not resolved.
    if (is_screen_drawer(&drawer) && solid_gl().resolved) {
        const solid_gl_functions& gl = solid_gl();
        gl.EnableClientState(gl_vertex_array);
        gl.EnableClientState(gl_color_array);
        if (has_normals) gl.EnableClientState(gl_normal_array);
        gl.VertexPointer(3, gl_float, 0, positions.data());
        // The colours are handed over as they lie in memory, with stride 0, so TColor4f has to be
        // exactly four packed floats.
        gl.ColorPointer(4, gl_float, 0, colors.data());
        if (has_normals) gl.NormalPointer(gl_float, 0, normals.data());
        gl.DrawArrays(mode, 0, static_cast<int>(colors.size()));
        // Arrays left enabled would make later array draws read these pointers, which belong to
        // the batch's vectors and may be gone by then.
        if (has_normals) gl.DisableClientState(gl_normal_array);
        gl.DisableClientState(gl_color_array);
        gl.DisableClientState(gl_vertex_array);
        return;
    }
    drawer.Begin(mode);
    for (size_t v = 0; v < colors.size(); ++v) {
        if (has_normals) {
            const TVector3f n{normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]};
            drawer.Normal3fv(&n);
        }
        drawer.Color4fv(&colors[v], values[v]);
        // Three floats a vertex: vertex 2 starts at positions[6].
        drawer.Vertex3fv(&positions[3 * v]);
    }
    drawer.End();
}

// ---- The model ----

T3DSolidModel::T3DSolidModel(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DBaseGrid(kind, node, std::move(name))
{
}

TVertex3d T3DSolidModel::NodePosition(int i, int j, int k) const
{
    // The order is x, elevation, northing, so the k axis fills the second coordinate and the j
    // axis the third. Indexes must not be negative. Outside the filled axes the position is summed
    // afresh.
    if (i < static_cast<int>(axis_x_.size()) && j < static_cast<int>(axis_y_.size()) &&
        k < static_cast<int>(axis_z_.size()))
        return {axis_x_[static_cast<size_t>(i)], axis_z_[static_cast<size_t>(k)], axis_y_[static_cast<size_t>(j)]};
    // Adds the step n times instead of multiplying, as AccumulateAxes does, so that both ways give
    // the same doubles. From 100 with a step of 5, index 3 runs 100, 105, 110, 115.
    const auto along = [](double start, double step, int n) {
        double p = start;
        for (int s = 0; s < n; ++s) p += step;
        return p;
    };
    return {along(XMin, XSpacing, i), along(ZMin, ZSpacing, k), along(YMin, YSpacing, j)};
}

void T3DSolidModel::AccumulateAxes()
{
    const auto fill = [](std::vector<double>& axis, double start, double step, int count) {
        // A count is a number of cells, and there is one node more than cells: a count of 4 gives
        // 5 positions. The last position comes from the summed steps, not from the stored maximum.
        axis.resize(static_cast<size_t>(count) + 1);
        double p = start;
        for (double& a : axis) {
            a = p;
            p += step;
        }
    };
    fill(axis_x_, XMin, XSpacing, NX);
    fill(axis_y_, YMin, YSpacing, NY);
    fill(axis_z_, ZMin, ZSpacing, NZ);
}

bool T3DSolidModel::LoadModelFile(const std::string& file_name)
{
    // The file is read completely before any member changes, so a failed read leaves the extents
    // and the nodes as they were.
    auto read = read_model_file(file_name);
    if (read.error) {
        // The text for a file that cannot be opened is shown as it is; other errors get the file
        // and the object's name added.
        if (read.error.code == io_error_code::cannot_open) message_box(dialog_kind::error, read.error.text);
        else
            message_box(dialog_kind::error,
                        read.error.text + " - Unable to load model " + file_name + " in object " + Name);
        return false;
    }
    const model_file_data& m = read.value;
    XMin = m.x.minimum, XMax = m.x.maximum, XSpacing = m.x.spacing, NX = m.x.count;
    YMin = m.y.minimum, YMax = m.y.maximum, YSpacing = m.y.spacing, NY = m.y.count;
    ZMin = m.z.minimum, ZMax = m.z.maximum, ZSpacing = m.z.spacing, NZ = m.z.count;
    // Slightly less than half, so that the boxes of neighbouring voxels do not quite touch: with a
    // spacing of 10 the half is 4.9999999, and faces that would coincide are 0.0000002 apart.
    HalfX = XSpacing * 0.49999999;
    HalfY = YSpacing * 0.49999999;
    HalfZ = ZSpacing * 0.49999999;
    Nodes.resize(NX + 1, NY + 1, NZ + 1);
    AccumulateAxes();
    // Start values outside ordinary data, so the first value that counts replaces both. When no
    // value counts they remain, with the minimum above the maximum.
    DataMin = 1.7e308;
    DataMax = -1.7e308;
    for (int k = 0; k <= NZ; ++k)
        for (int j = 0; j <= NY; ++j)
            for (int i = 0; i <= NX; ++i) {
                const double v = m.values[m.index(i, j, k)];
                Nodes.at(i, j, k).Value = v;
                // Values at or below this limit are stored in the lattice but kept out of the data
                // range, which would otherwise stretch the colour scale down to them.
                if (v > -9.99999e26) {
                    DataMin = std::min(DataMin, v);
                    DataMax = std::max(DataMax, v);
                }
            }
    return true;
}

void T3DSolidModel::LoadData()
{
    // Cleared before the early returns, so that a file that is not found or not read leaves the
    // model marked as not loaded.
    Loaded = false;
    cached_.fill(false);
    if (!locate_linked_file(DataFile, "*.mod")) return;
    if (!LoadModelFile(DataFile)) return;
    // An empty or reversed colour range is replaced by the data range: 0 to 0 with data from 2 to
    // 8 becomes 2 to 8, while 1 to 5 is kept. The negated test also catches NaN.
    if (!(ColorMax > ColorMin)) {
        ColorMin = DataMin;
        ColorMax = DataMax;
    }
    ColorRange = ColorMax - ColorMin;
    DataRange = DataMax - DataMin;
    Loaded = true;
}

void T3DSolidModel::ApplyColors()
{
    // The batches hold copies of the node colours, so they must be built again once the nodes have
    // been recoloured.
    ColorNodes();
    cached_.fill(false);
}

double T3DSolidModel::FilteredVolume(bool filter_on, double low, double high) const
{
    if (!Loaded) return 0;
    // Each counted node stands for one full cell, also at the edges. With 3 by 3 by 2 nodes and
    // spacings of 10, 10 and 5 the unfiltered volume is 18 * 500 = 9000. Both filter limits are
    // inclusive.
    double count = 0;
    if (filter_on) {
        for (const TGridNode& n : Nodes.all())
            if (n.Value >= low && n.Value <= high) ++count;
    } else {
        // The additions in floating point keep the product from overflowing an int in a large
        // lattice.
        count = (NX + 1.0) * (NY + 1.0) * (NZ + 1.0);
    }
    return count * XSpacing * YSpacing * ZSpacing;
}

const solid_batch& T3DSolidModel::Drawing(drawing which)
{
    // The reference returned is to the cached batch itself, so its contents change when the same
    // drawing is built again. The counter goes up only when a batch is really built.
    if (!cached_[which]) {
        BuildDrawing(which, cache_[which]);
        cached_[which] = true;
        ++drawings_built_;
    }
    return cache_[which];
}

void T3DSolidModel::BuildDrawing(drawing which, solid_batch& out) const
{
    out.clear();
    if (Nodes.empty()) return;
    // At most: a vertex a visible node, 24 a voxel, two a segment (three
    // a node), four a cell face (three faces a cell); the outer planes
    // exactly.
    size_t visible = 0;
    for (const TGridNode& n : Nodes.all()) visible += n.NodeColor.alpha > 0 ? 1 : 0;
    const size_t nx = static_cast<size_t>(NX), ny = static_cast<size_t>(NY), nz = static_cast<size_t>(NZ);
    // Picked by the enum value of the drawing, so the entries must keep the enum's order. For 2 by
    // 3 by 4 cells the outer planes take 8 * (12 + 8 + 6) = 208 vertices, four for each cell on
    // two opposite sides.
    const size_t most[5] = {visible, 24 * visible, 6 * visible, 12 * Nodes.all().size(),
                            8 * (ny * nz + nx * nz + nx * ny)};
    out.reserve(most[which], which != points_drawing && which != wire_drawing);
    const auto node = [&](int i, int j, int k) -> const TGridNode& { return Nodes.at(i, j, k); };
    // A plane's cell as one quad, each corner in its node's colour.
    const auto quad = [&](const int (&c)[4][3], const TVector3f& normal) {
        for (const auto& p : c) {
            const TGridNode& n = node(p[0], p[1], p[2]);
            out.add(NodePosition(p[0], p[1], p[2]), n.NodeColor, n.Value, normal);
        }
    };
    const auto cell_visible = [&](const int (&c)[4][3]) {
        // One hidden corner drops the whole cell; there is no triangle for three visible corners
        // as in a filled slice.
        for (const auto& p : c)
            if (!NodeVisible(p[0], p[1], p[2])) return false;
        return true;
    };
    // Every cell of the plane of constant easting (axis 0), northing (1)
    // or elevation (2) at index, with or without the visibility test.
    const auto plane = [&](int axis, int index, bool test) {
        // The two directions within the plane are northing and elevation for axis 0, easting and
        // elevation for axis 1, easting and northing for axis 2.
        const int na = axis == 0 ? NY : NX, nb = axis == 2 ? NY : NZ;
        const TVector3f& normal = axis == 0 ? east_normal : axis == 1 ? north_normal : up_normal;
        for (int a = 0; a < na; ++a)
            for (int b = 0; b < nb; ++b) {
                int c[4][3];
                // The offsets walk round the cell, since a quad with its corners in crossed order
                // would fold over itself. Cell a = 2, b = 5 of northing plane 4 gives (2,4,5),
                // (3,4,5), (3,4,6), (2,4,6).
                const int da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
                for (int v = 0; v < 4; ++v) {
                    const int pa = a + da[v], pb = b + db[v];
                    if (axis == 0) c[v][0] = index, c[v][1] = pa, c[v][2] = pb;
                    else if (axis == 1) c[v][0] = pa, c[v][1] = index, c[v][2] = pb;
                    else c[v][0] = pa, c[v][1] = pb, c[v][2] = index;
                }
                if (!test || cell_visible(c)) quad(c, normal);
            }
    };
    switch (which) {
    case points_drawing:
        out.mode = gl_enum::points;
        out.has_normals = false;
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j)
                for (int k = 0; k <= NZ; ++k)
                    if (NodeVisible(i, j, k)) out.add(NodePosition(i, j, k), node(i, j, k).NodeColor, node(i, j, k).Value);
        break;
    case voxels_drawing: {
        out.mode = gl_enum::quads;
        out.has_normals = true;
        // West, east, south, north, bottom, top: the corner offsets of each
        // face (x, elevation, northing) counter-clockwise seen from outside.
        static const int faces[6][4][3] = {
            {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
            {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
            {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}};
        static const TVector3f normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j)
                for (int k = 0; k <= NZ; ++k) {
                    if (!NodeVisible(i, j, k)) continue;
                    const TGridNode& n = node(i, j, k);
                    const TVertex3d c = NodePosition(i, j, k);
                    // The offsets are ordered x, elevation, northing, so the second goes with
                    // HalfZ and the third with HalfY. Swapping them would distort the boxes
                    // wherever the two spacings differ.
                    for (int f = 0; f < 6; ++f)
                        for (const auto& o : faces[f])
                            out.add({c.x + o[0] * HalfX, c.y + o[1] * HalfZ, c.z + o[2] * HalfY}, n.NodeColor,
                                    n.Value, normals[f]);
                }
        break;
    }
    case wire_drawing: {
        out.mode = gl_enum::lines;
        out.has_normals = false;
        const auto segment = [&](int i, int j, int k, int i2, int j2, int k2) {
            // Both ends must be visible, so no line runs from a shown node into a hidden one.
            if (!NodeVisible(i, j, k) || !NodeVisible(i2, j2, k2)) return;
            out.add(NodePosition(i, j, k), node(i, j, k).NodeColor, node(i, j, k).Value);
            out.add(NodePosition(i2, j2, k2), node(i2, j2, k2).NodeColor, node(i2, j2, k2).Value);
        };
        // One group of loops for each direction. The running index stops one short of the last
        // node because the segment reaches for the next.
        for (int i = 0; i <= NX; ++i)
            for (int j = 0; j <= NY; ++j)
                for (int k = 0; k < NZ; ++k) segment(i, j, k, i, j, k + 1);
        for (int i = 0; i <= NX; ++i)
            for (int k = 0; k <= NZ; ++k)
                for (int j = 0; j < NY; ++j) segment(i, j, k, i, j + 1, k);
        for (int j = 0; j <= NY; ++j)
            for (int k = 0; k <= NZ; ++k)
                for (int i = 0; i < NX; ++i) segment(i, j, k, i + 1, j, k);
        break;
    }
    case all_planes_drawing:
        out.mode = gl_enum::quads;
        out.has_normals = true;
        for (int i = 0; i <= NX; ++i) plane(0, i, true);
        for (int j = 0; j <= NY; ++j) plane(1, j, true);
        for (int k = 0; k <= NZ; ++k) plane(2, k, true);
        break;
    case outer_planes_drawing:
        out.mode = gl_enum::quads;
        out.has_normals = true;
        // A model one node thick along an axis has one plane there.
        plane(0, 0, false);
        // Without this test a single layer of nodes would be drawn twice in the same place.
        if (NX > 0) plane(0, NX, false);
        plane(1, 0, false);
        if (NY > 0) plane(1, NY, false);
        plane(2, 0, false);
        if (NZ > 0) plane(2, NZ, false);
        break;
    }
}

void T3DSolidModel::DrawModel(TDrawBase& drawer, bool fast)
{
    // The quick drawing shows points whatever the model type is set to.
    if (fast) {
        drawer.ShadeModel(gl_enum::flat);
        grid_gl().PointSize(PointSize);
        Drawing(points_drawing).draw(drawer);
        return;
    }
    switch (ModelType) {
    case mtWireFrame:
        drawer.LineWidth(LineWidth);
        Drawing(wire_drawing).draw(drawer);
        break;
    case mtXYZPlanes:
        // With a filter or transparency the inside can show, so each plane is needed. An opaque
        // model without a filter hides its inside: at 100 by 100 by 50 cells the outer planes are
        // 40,000 quads, against up to 1,520,000 for all planes.
        if (FilterOn || Transparency != 1) {
            Drawing(all_planes_drawing).draw(drawer);
        } else {
            drawer.ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
            Drawing(outer_planes_drawing).draw(drawer);
            // Smooth shading is put back for whatever is drawn next.
            drawer.ShadeModel(gl_enum::smooth);
        }
        break;
    case mtPoints:
        grid_gl().PointSize(PointSize);
        Drawing(points_drawing).draw(drawer);
        break;
    case mtVoxels: Drawing(voxels_drawing).draw(drawer); break;
    default: break;
    }
}

void T3DSolidModel::DrawChildSlices(TDrawBase* drawer, bool fast, int pass)
{
    if (Node == nullptr) return;
    // An unchecked slice is skipped here but still saved, since WriteChildren does not look at the
    // check mark.
    for (const auto& child : Node->children)
        if (child->checked && child->object) child->object->Draw(drawer, fast, pass);
}

void T3DSolidModel::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (drawer == nullptr) return;
    // The slices are drawn outside this condition: they still appear when the model's type is none
    // or the model sits out this pass, and each slice makes its own pass test.
    if (ModelType != mtNone && !SkipInPass(pass) && !Nodes.empty()) DrawModel(*drawer, fast);
    DrawChildSlices(drawer, fast, pass);
}

void T3DSolidModel::AddInfoLines(std::vector<std::string>& lines)
{
    T3DBaseGrid::AddInfoLines(lines);
    lines.push_back("Minimum Z = " + float_to_text_magnitude(ZMin));
    lines.push_back("Maximum Z = " + float_to_text_magnitude(ZMax));
    // NZ counts cells, so the number of nodes is one more.
    lines.push_back("Z Nodes = " + float_to_text_magnitude(NZ + 1));
    lines.emplace_back();
    lines.push_back("Minimum Grade = " + float_to_text_magnitude(DataMin));
    lines.push_back("Maximum Grade = " + float_to_text_magnitude(DataMax));
}

// ---- Scene XML ----

bool T3DSolidModel::ReadXML(_xmlNode* element) { return T3DBaseGrid::ReadXML(element); }

void T3DSolidModel::ReadSlice(_xmlNode* element)
{
    if (Node == nullptr) return;
    // The child node must exist and hang below the model first, because the slice's constructor
    // finds its model through the node's parent. That works once this model is the object held by
    // Node.
    scene_node* child = Node->add_child(std::string());
    child->show_check_box = true;
    child->checked = true;
    child->object = std::make_unique<T3DSlice>(child, std::string());
    // Takes the new node away again together with its object, so a slice that could not be read
    // leaves no empty entry in the tree.
    if (!child->object->ReadXML(element)) Node->remove_child(child);
}

void T3DSolidModel::ReadKindChild(_xmlNode* c)
{
    const std::string name = xml_name(c);
    if (name == "MODEL_NAME") {
        DataFile = xml_read_text(c);
    } else if (name == "MODEL_TYPE") {
        // The reader works on doubles while the members are floats, so the sizes pass through
        // locals that start from the current values.
        double point = PointSize, line = LineWidth;
        ModelType = xml_read_model_type(c, point, line);
        PointSize = static_cast<float>(point);
        LineWidth = static_cast<float>(line);
    } else if (name == "SLICE") {
        ReadSlice(c);
    }
}

void T3DSolidModel::WriteChildren(_xmlNode* e)
{
    if (Node == nullptr) return;
    for (const auto& child : Node->children)
        if (child->object) child->object->WriteXML(e);
}

void T3DSolidModel::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "MODEL3D");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    // The folder is left out, so a later load has to find the file by its name through
    // locate_linked_file.
    xml_write_text(e, "MODEL_NAME", file_name_only(DataFile));
    xml_write_model_type(e, ModelType, PointSize, LineWidth);
    // The quality the model holds, so the user's choice survives a save.
    xml_write_color_scheme(e, ColorScheme, file_name_only(ColorTableFile), Quality, 0, gl_color_to_rgb(SolidColor),
                           0, 0xFFFFFF, ColorMin, ColorMax);
    xml_write_flag(e, "SMOOTH_FILL", SmoothFill);
    xml_write_filter(e, FilterOn, FilterMin, FilterMax);
    xml_write_real(e, "TRANSPARENCY", Transparency);
    // The slices come after the model's own settings. A slice copies its parent's settings when it
    // is constructed, so a reader that follows the document's order has them ready by then.
    WriteChildren(e);
}

void widen_load_extent_by_model(const T3DSolidModel& m)
{
    // Half a spacing is added on each side so that the voxel boxes round the edge nodes fit: XMin
    // 100 with a spacing of 10 gives 95.0000001. The order is easting, elevation, northing.
    extent_add_bounds(g_load_extent, m.XMin - m.HalfX, m.XMax + m.HalfX, m.ZMin - m.HalfZ, m.ZMax + m.HalfZ,
                      m.YMin - m.HalfY, m.YMax + m.HalfY);
}

bool complete_solid_model(T3DBase& object, _xmlNode*)
{
    // The cast is not checked at run time, so the caller must pass a T3DSolidModel.
    auto& m = static_cast<T3DSolidModel&>(object);
    m.LoadData();
    if (!m.Loaded) return false;
    widen_load_extent_by_model(m);
    // The order matters: LoadData settles the colour range, the table is built from the scheme,
    // and the nodes are coloured last, which also drops drawings built with older colours.
    m.BuildColorTable();
    m.ApplyColors();
    return true;
}

// ---- Slices ----

T3DSlice::T3DSlice(scene_node* node, std::string name) : T3DSolidModel(node, std::move(name), scene_kind::slice)
{
    // The pointer does not own the model and holds only while the parent node keeps its object. It
    // stays null when that node holds no object or something other than a solid model.
    if (node != nullptr && node->parent != nullptr)
        ParentModel = dynamic_cast<T3DSolidModel*>(node->parent->object.get());
    if (ParentModel != nullptr) {
        ColorScheme = ParentModel->ColorScheme;
        SmoothFill = ParentModel->SmoothFill;
        FilterOn = ParentModel->FilterOn;
        FilterMin = ParentModel->FilterMin;
        FilterMax = ParentModel->FilterMax;
        ColorMin = ParentModel->ColorMin;
        ColorMax = ParentModel->ColorMax;
        // A parent whose range is still zero, as one not yet loaded may be, gets it worked out
        // from its limits: 2 to 8 gives 6.
        ColorRange = is_zero(ParentModel->ColorRange) ? ColorMax - ColorMin : ParentModel->ColorRange;
        SetTransparency(ParentModel->Transparency);
    }
    SetOrientation(stHorz);
    // Draw rejects a negative index, so a new slice shows nothing until it is given one.
    SliceIndex = -1;
    LineWidth = static_cast<float>(flat_view().line_width_min);
    PointSize = static_cast<float>(flat_view().point_size_min);
}

void T3DSlice::SetOrientation(int slice_type)
{
    SliceType = slice_type;
    if (Node == nullptr) return;
    // The tree icon follows the orientation, so SliceType should be changed through this method
    // and not directly.
    Node->image_index = slice_type == stHorz ? 21 : slice_type == stNorth ? 22 : slice_type == stEast ? 23 : 16;
    Node->selected_image_index = Node->image_index;
}

void T3DSlice::UpdateCaption()
{
    if (ParentModel != nullptr && SliceType != stOblique) {
        const T3DSolidModel& p = *ParentModel;
        char text[96];
        // The caption gives the plane's coordinate, not its index: index 4 with a spacing of 5
        // from 100 reads "Horizontal: 120.00". A very large double can take over 300 characters in
        // this format; snprintf then cuts the text to the buffer.
        if (SliceType == stHorz) std::snprintf(text, sizeof text, "Horizontal: %.2f", SliceIndex * p.ZSpacing + p.ZMin);
        else if (SliceType == stNorth)
            std::snprintf(text, sizeof text, "North-South: %.2f", SliceIndex * p.XSpacing + p.XMin);
        else std::snprintf(text, sizeof text, "East=West: %.2f", SliceIndex * p.YSpacing + p.YMin);
        // Replaces the name read from the document. An oblique slice, or one without a model,
        // keeps its own name.
        Name = text;
    }
    if (Node != nullptr) Node->text = Name;
}

int T3DSlice::HighestIndex() const
{
    // Draw asks for this before anything else about the plane, and the -1 keeps it from reaching
    // the plane methods below, which use ParentModel without a test.
    if (ParentModel == nullptr || ParentModel->Nodes.empty()) return -1;
    switch (SliceType) {
    case stHorz: return ParentModel->NZ;
    case stNorth: return ParentModel->NX;
    case stEast: return ParentModel->NY;
    default: return -1;
    }
}

// Columns and rows are counts of cells, so the nodes of the plane run from 0 to the count
// inclusive. A north slice has northing as its columns and elevation as its rows.
int T3DSlice::PlaneColumns() const { return SliceType == stNorth ? ParentModel->NY : ParentModel->NX; }
int T3DSlice::PlaneRows() const { return SliceType == stHorz ? ParentModel->NY : ParentModel->NZ; }

const TGridNode& T3DSlice::PlaneNode(int i, int j) const
{
    // Takes i and j along the plane and puts SliceIndex in the place of the constant axis.
    // PlanePosition must use the same mapping, or colours and places would no longer belong
    // together.
    switch (SliceType) {
    case stNorth: return ParentModel->Nodes.at(SliceIndex, i, j);
    case stEast: return ParentModel->Nodes.at(i, SliceIndex, j);
    default: return ParentModel->Nodes.at(i, j, SliceIndex);
    }
}

TVertex3d T3DSlice::PlanePosition(int i, int j) const
{
    switch (SliceType) {
    case stNorth: return ParentModel->NodePosition(SliceIndex, i, j);
    case stEast: return ParentModel->NodePosition(i, SliceIndex, j);
    default: return ParentModel->NodePosition(i, j, SliceIndex);
    }
}

// Both limits are inclusive: with a filter from 1 to 5, a value of 5 passes. A NaN fails while the
// filter is on.
bool T3DSlice::Passes(double value) const { return !FilterOn || (value >= FilterMin && value <= FilterMax); }

void T3DSlice::DrawFilled(TDrawBase& gl)
{
    gl.ShadeModel(SmoothFill ? gl_enum::smooth : gl_enum::flat);
    const TVector3f& normal = SliceType == stNorth ? east_normal : SliceType == stEast ? north_normal : up_normal;
    gl.Begin(gl_enum::triangles);
    gl.Normal3fv(&normal);
    // Corners c1 to c4 of cell (i, j) as offsets along the plane's axes.
    int ci[4] = {0, 1, 1, 0}, cj[4] = {0, 0, 1, 1};
    if (SliceType == stNorth) {
        // A north slice goes round its cells the other way, first up and then along the northing.
        // The edges (0,1,0) and (0,0,1) have the cross product (1,0,0), which agrees with the east
        // normal.
        ci[1] = 0, ci[3] = 1;
        cj[1] = 1, cj[3] = 0;
    }
    const auto vertex = [&](int i, int j) {
        const TGridNode& n = PlaneNode(i, j);
        // Works on a copy, because the node's colour belongs to the parent model and only the
        // slice's own transparency should replace its alpha.
        TColor4f c = n.NodeColor;
        c.alpha = static_cast<float>(Transparency);
        gl.Color4fv(&c, n.Value);
        const TVertex3d p = PlanePosition(i, j);
        gl.Vertex3d(p.x, p.y, p.z);
    };
    for (int i = 0; i < PlaneColumns(); ++i)
        for (int j = 0; j < PlaneRows(); ++j) {
            int shown[4], count = 0;
            for (int c = 0; c < 4; ++c) {
                const double v = PlaneNode(i + ci[c], j + cj[c]).Value;
                // Collects the usable corners in their order round the cell; only the first count
                // entries of shown are set.
                if (!is_null_node(v) && Passes(v)) shown[count++] = c;
            }
            if (count == 4) {
                // Two triangles that share the diagonal from corner 0 to corner 2.
                for (int c : {0, 1, 2, 2, 3, 0}) vertex(i + ci[c], j + cj[c]);
            } else if (count == 3) {
                // With one corner missing, the other three still form a triangle: without corner 1
                // it is 0, 2, 3, in the same turning direction. Cells with fewer than three usable
                // corners leave a hole.
                for (int c = 0; c < 3; ++c) vertex(i + ci[shown[c]], j + cj[shown[c]]);
            }
        }
    gl.End();
    gl.ShadeModel(gl_enum::smooth);
}

void T3DSlice::DrawWire(TDrawBase& gl)
{
    gl.LineWidth(LineWidth);
    gl.Begin(gl_enum::lines);
    const auto segment = [&](int i, int j, int i2, int j2) {
        const TGridNode& a = PlaneNode(i, j);
        const TGridNode& b = PlaneNode(i2, j2);
        // A line needs both ends within the filter, so the net stops at the last node that passes.
        if (FilterOn && (!Passes(a.Value) || !Passes(b.Value))) return;
        for (const auto& [n, p] : {std::pair{&a, PlanePosition(i, j)}, std::pair{&b, PlanePosition(i2, j2)}}) {
            gl.Color4fv(&n->NodeColor, n->Value);
            gl.Vertex3d(p.x, p.y, p.z);
        }
    };
    // The lines along the rows first, then those along the columns. A plane of 3 by 2 cells gives
    // 4 * 2 + 3 * 3 = 17 segments before filtering.
    for (int i = 0; i <= PlaneColumns(); ++i)
        for (int j = 0; j < PlaneRows(); ++j) segment(i, j, i, j + 1);
    for (int j = 0; j <= PlaneRows(); ++j)
        for (int i = 0; i < PlaneColumns(); ++i) segment(i, j, i + 1, j);
    gl.End();
}

void T3DSlice::DrawPoints(TDrawBase& gl)
{
    grid_gl().PointSize(PointSize);
    gl.Begin(gl_enum::points);
    // Runs to the counts inclusive, because points sit on nodes and not on cells.
    for (int i = 0; i <= PlaneColumns(); ++i)
        for (int j = 0; j <= PlaneRows(); ++j) {
            const TGridNode& n = PlaneNode(i, j);
            if (!Passes(n.Value)) continue;
            gl.Color4fv(&n.NodeColor, n.Value);
            const TVertex3d p = PlanePosition(i, j);
            gl.Vertex3d(p.x, p.y, p.z);
        }
    gl.End();
}

void T3DSlice::Draw(TDrawBase* drawer, bool fast, int pass)
{
    if (drawer == nullptr || SkipInPass(pass)) return;
    const int highest = HighestIndex();
    // The index is tested against the parent's present size, since a saved index can lie beyond
    // the lattice of the model that was loaded.
    if (highest < 0 || SliceIndex < 0 || SliceIndex > highest) return;
    // The quick drawing is the wire net whatever the fill type; a type that is neither wire nor
    // solid falls through to points.
    if (fast || FillType == ftWire) DrawWire(*drawer);
    else if (FillType == ftSolid) DrawFilled(*drawer);
    else DrawPoints(*drawer);
}

void T3DSlice::ReadKindChild(_xmlNode* c)
{
    const std::string name = xml_name(c);
    if (name == "ORIENTATION") {
        // Goes through SetOrientation so that the node's icon changes with the type.
        SetOrientation(xml_read_orientation(c, SliceIndex));
    } else if (name != "SLICE") {
        // A SLICE inside a slice is ignored: the base class would create a child slice that takes
        // this slice for its model.
        T3DSolidModel::ReadKindChild(c);
    }
}

void T3DSlice::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "SLICE");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    // The type and the index are saved together, since the index means a layer, a column or a row
    // depending on the orientation.
    xml_write_orientation(e, SliceType, SliceIndex);
    xml_write_color_scheme(e, ColorScheme, file_name_only(ColorTableFile), Quality, 0, gl_color_to_rgb(SolidColor),
                           0, 0xFFFFFF, ColorMin, ColorMax);
    xml_write_fill_type(e, FillType, PointSize, LineWidth);
    xml_write_flag(e, "SMOOTH_FILL", SmoothFill);
    xml_write_filter(e, FilterOn, FilterMin, FilterMax);
    xml_write_real(e, "TRANSPARENCY", Transparency);
}
