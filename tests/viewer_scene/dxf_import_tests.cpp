// The DXF import: hand-written drawings of each entity turned into scene
// objects in 3D and flat mode, colour numbers, the polygon mesh split into
// rows and columns, the unexpected-entity question and the error texts;
// then drawings written by python3-ezdxf whose entities, as ezdxf itself
// reads them, must come back as the same scene objects.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "core/message_box.h"
#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "viewer/scene/dxf_import.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_temp_files.h"

namespace fs = std::filesystem;

namespace {

// A drawing from its group pairs, with or without the entities section.
std::string drawing(const std::vector<std::pair<int, std::string>>& entities, bool section = true)
{
    // Each pair becomes two lines, the group code and then its value, which is how a DXF text file
    // is laid out. Values are written as given, so blanks around a layer name reach the importer.
    std::ostringstream out;
    out << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
    // An empty list with the section kept would still write an empty ENTITIES section. Passing
    // false leaves it out altogether, so the file goes from the header straight to EOF.
    if (section) {
        out << "  0\nSECTION\n  2\nENTITIES\n";
        for (const auto& [code, value] : entities) out << code << "\n" << value << "\n";
        out << "  0\nENDSEC\n";
    }
    out << "  0\nEOF\n";
    return out.str();
}

// Gives each test its own folder and an empty scene, and puts shared state back afterwards. Tests
// that expect success go through import(); those that expect a refusal call append_dxf_to_scene
// themselves, because import() reports an error as a test failure.
class DxfImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = test_env::make_folder("dxf_import");
        // The world extent is a global that outlives the fixture, so the value found here is kept
        // and TearDown puts it back for the tests that follow.
        saved_world_ = g_world_extent;
    }
    void TearDown() override
    {
        g_world_extent = saved_world_;
        // The number separators are program-wide as well. They are left as point and comma,
        // whatever the test ran with.
        set_locale_separators({".", ","});
        // The import writes through the viewer's private temporary
        // folder, which the program removes when it closes.
        remove_viewer_temp_folder();
        test_env::reset_services();
    }
    // The drawing's group below the Data node after the import.
    const scene_node& import(const std::string& text, bool use_3d, double offset, int32_t colour = 0x00AA00)
    {
        // The file name is fixed because the tests compare the group's text with "drawing.dxf". A
        // second call in one test overwrites the file.
        const std::string file = folder_ + "drawing.dxf";
        test_env::write_file(file, text);
        last_error_ = append_dxf_to_scene(scene_, file, colour, offset, use_3d);
        // These must stay EXPECT: the ASSERT macros return without a value, which a function
        // returning a reference can't do.
        EXPECT_FALSE(last_error_) << last_error_.text;
        EXPECT_FALSE(scene_.tree.data_node().children.empty());
        // The newest child of the Data node is the group just added. The reference points into
        // scene_, so use it before the tree is cleared.
        return *scene_.tree.data_node().children.back();
    }
    std::string folder_;
    scene_document scene_;
    io_error last_error_;
    TSceneExtent saved_world_;
};

// Has no group 30 or 31, so the line comes without a Z. The blanks around the layer name must be
// trimmed for the object to be called "Faults", and the thickness in group 39 must not end up in
// the elevation.
const std::vector<std::pair<int, std::string>> line_without_z = {
    {0, "LINE"}, {8, "  Faults "}, {10, "1.5"}, {20, "2.5"}, {11, "10"}, {21, "20"}, {39, "7"}};
// Has a Z at both ends and no layer, so the object takes the name "line". Colour number 1 is red,
// which is 0x0000FF here since red sits in the lowest byte.
const std::vector<std::pair<int, std::string>> line_with_z = {
    {0, "LINE"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}, {62, "1"}};

TEST_F(DxfImport, LinesTakeTheOffsetIn3DAndTheElevationWhenFlat)
{
    // One drawing with the mode to import it in and the line that must come out, in scene axes: y
    // holds the elevation and z the northing.
    struct line_case {
        const char* label;
        std::vector<std::pair<int, std::string>> entity;
        bool use_3d;
        TVertex3d start, end;  // easting, elevation, northing
        std::string name;
        int32_t colour;
    };
    // The offset is 100 in all four cases. In 3D it is added to the file's Z, so 3 becomes 103 and
    // 6 becomes 106, and a missing Z counts as 0 and gives 100. In flat mode the Z is dropped and
    // both ends lie at 100.
    const std::vector<line_case> cases = {
        {"no Z, 3D", line_without_z, true, {1.5, 100, 2.5}, {10, 100, 20}, "Faults", 0x00AA00},
        {"no Z, flat", line_without_z, false, {1.5, 100, 2.5}, {10, 100, 20}, "Faults", 0x00AA00},
        {"Z, 3D", line_with_z, true, {1, 103, 2}, {4, 106, 5}, "line", 0x0000FF},
        {"Z, flat", line_with_z, false, {1, 100, 2}, {4, 100, 5}, "line", 0x0000FF},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_.tree.clear_scene();
        const scene_node& group = import(drawing(c.entity), c.use_3d, 100);
        EXPECT_EQ(group.text, "drawing.dxf");
        ASSERT_EQ(group.children.size(), 1u);
        EXPECT_EQ(group.children[0]->text, c.name);
        EXPECT_TRUE(group.children[0]->checked);
        const auto& line = static_cast<const T3DLine&>(*group.children[0]->object);
        EXPECT_EQ(line.Kind, scene_kind::line);
        // Axis 0, 1 and 2 stand for easting, elevation and northing, the order in which the table
        // gives its points.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_DOUBLE_EQ((&line.Start.x)[axis], (&c.start.x)[axis]);
            EXPECT_DOUBLE_EQ((&line.End.x)[axis], (&c.end.x)[axis]);
        }
        EXPECT_EQ(gl_color_to_rgb(line.Color), c.colour);
    }
}

TEST_F(DxfImport, EntitiesBecomeTheirSceneObjects)
{
    // A pair with code 0 starts a new entity, and the pairs up to the next code 0 belong to it.
    // The objects are checked by position below, so an entity inserted here moves the indices of
    // those after it.
    const std::vector<std::pair<int, std::string>> entities = {
        // A closed light-weight polyline at elevation 5.
        {0, "LWPOLYLINE"}, {8, "lease"}, {62, "7"}, {70, "1"}, {38, "5"}, {10, "0"}, {20, "0"}, {10, "10"},
        {20, "0"}, {10, "10"}, {20, "10"},
        // A solid whose fourth corner repeats the third: a triangle.
        {0, "SOLID"}, {62, "3"}, {10, "0"}, {20, "0"}, {30, "1"}, {11, "4"}, {21, "0"}, {31, "1"}, {12, "4"},
        {22, "4"}, {32, "1"}, {13, "4.00000001"}, {23, "4"}, {33, "1"},
        // A solid of four corners: drawn 0, 1, 3, 2.
        {0, "SOLID"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {12, "0"}, {22, "1"},
        {32, "0"}, {13, "1"}, {23, "1"}, {33, "0"},
        // A 3D face keeps its order.
        {0, "3DFACE"}, {62, "5"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {12, "1"},
        {22, "1"}, {32, "2"}, {13, "0"}, {23, "1"}, {33, "2"},
        // A circle: a flat disk.
        {0, "CIRCLE"}, {62, "6"}, {10, "7"}, {20, "8"}, {30, "9"}, {40, "2.5"}, {39, "3"},
        // A plain open polyline with its vertices.
        {0, "POLYLINE"}, {8, "contour"}, {62, "2"}, {66, "1"}, {30, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "1"},
        {30, "2"}, {0, "VERTEX"}, {10, "2"}, {20, "2"}, {0, "SEQEND"},
        // A vertex with no polyline is skipped.
        {0, "VERTEX"}, {10, "1"}, {20, "1"},
    };
    // With offset 0 in 3D mode, the elevations checked below are the file's own Z values.
    const scene_node& group = import(drawing(entities), true, 0);
    // Six entities give six objects in file order. The stray VERTEX at the end adds none and
    // raises no error.
    ASSERT_EQ(group.children.size(), 6u);

    const auto& lease = static_cast<const T3DPolyline&>(*group.children[0]->object);
    EXPECT_EQ(group.children[0]->text, "lease");
    EXPECT_EQ(gl_color_to_rgb(lease.Color), 0x00AA00);  // colour 7: the default
    ASSERT_EQ(lease.Vertices.size(), 4u);                // closed: the first again
    EXPECT_DOUBLE_EQ(lease.Vertices[3].x, 0);
    // The third point is (10, 10) in the file. Its Y is the northing and so lands in z, while y
    // takes the polyline's single elevation from group 38.
    EXPECT_DOUBLE_EQ(lease.Vertices[2].z, 10);
    EXPECT_DOUBLE_EQ(lease.Vertices[1].y, 5);

    const auto& triangle = static_cast<const T3DPolygon&>(*group.children[1]->object);
    EXPECT_EQ(triangle.Kind, scene_kind::polygon);
    EXPECT_EQ(group.children[1]->text, "Solid");
    EXPECT_EQ(gl_color_to_rgb(triangle.Color), 0x008000);
    // The fourth corner's X is 4.00000001 against 4 for the third. A difference of 1e-8 has to
    // count as the same point, so corners are compared with a tolerance and the repeated one is
    // dropped.
    ASSERT_EQ(triangle.Vertices.size(), 3u);

    const auto& square = static_cast<const T3DPolygon&>(*group.children[2]->object);
    ASSERT_EQ(square.Vertices.size(), 4u);
    // The file gives the corners as (0,0), (1,0), (0,1), (1,1). Taken in that order the outline
    // would cross itself; exchanging the last two walks round the square.
    const double solid_order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(square.Vertices[i].x, solid_order[i][0]) << i;
        EXPECT_DOUBLE_EQ(square.Vertices[i].z, solid_order[i][1]) << i;
    }
    const auto& face = static_cast<const T3DPolygon&>(*group.children[3]->object);
    ASSERT_EQ(face.Vertices.size(), 4u);
    // The third corner in the file is (1, 1, 2) and is still the third here. The exchange made for
    // a SOLID must not be applied to a 3DFACE.
    EXPECT_DOUBLE_EQ(face.Vertices[2].x, 1);
    EXPECT_DOUBLE_EQ(face.Vertices[2].y, 2);  // Z is the elevation
    EXPECT_EQ(gl_color_to_rgb(face.Color), 0xFF0000);

    const auto& disks = static_cast<const T3DDisks&>(*group.children[4]->object);
    ASSERT_EQ(disks.Disks.size(), 1u);
    EXPECT_DOUBLE_EQ(disks.Disks[0].centre.x, 7);
    EXPECT_DOUBLE_EQ(disks.Disks[0].centre.y, 9);  // the thickness changes no Z
    EXPECT_DOUBLE_EQ(disks.Disks[0].radius, 2.5);
    // The drawing gives the circle a thickness of 3 in group 39, yet the disk must come out with
    // none.
    EXPECT_DOUBLE_EQ(disks.Disks[0].thickness, 0);
    EXPECT_NEAR(disks.Disks[0].angle_from_vertical, 0, 1e-12);
    EXPECT_EQ(gl_color_to_rgb(disks.Disks[0].color), 0x800080);

    const auto& contour = static_cast<const T3DPolyline&>(*group.children[5]->object);
    EXPECT_EQ(group.children[5]->text, "contour");
    EXPECT_EQ(gl_color_to_rgb(contour.Color), 0x00FFFF);
    // This polyline has no group 70, so it counts as open and its two vertices stay two, whereas
    // the closed polyline above gained one.
    ASSERT_EQ(contour.Vertices.size(), 2u);
    EXPECT_DOUBLE_EQ(contour.Vertices[1].y, 2);  // the last Z goes on
}

TEST_F(DxfImport, APolygonMeshGivesRowsAndColumns)
{
    // The value 16 in group 70 makes the polyline a polygon mesh. Group 71 then gives the number
    // of rows, 3, and group 72 the number of columns, 4.
    std::vector<std::pair<int, std::string>> entities = {
        {0, "POLYLINE"}, {8, "surface"}, {66, "1"}, {70, "16"}, {71, "3"}, {72, "4"}};
    // The column runs fastest, so the vertex at a given row and column is number row * 4 + column.
    // Its Z is a thousandth of that number, which makes each vertex recognisable.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            entities.insert(entities.end(), {{0, "VERTEX"},
                                             {10, std::to_string(column)},
                                             {20, std::to_string(row)},
                                             {30, std::to_string(0.001 * (row * 4 + column))}});
    entities.push_back({0, "SEQEND"});
    const scene_node& group = import(drawing(entities), true, 0);
    // The mesh gives two groups of lines rather than one object. Each vertex is used twice, once
    // in its row's line and once in its column's.
    ASSERT_EQ(group.children.size(), 2u);
    const scene_node& rows = *group.children[0];
    const scene_node& columns = *group.children[1];
    EXPECT_EQ(rows.text, "E/W Lines");
    EXPECT_EQ(columns.text, "N/S Lines");
    ASSERT_EQ(rows.children.size(), 3u);
    ASSERT_EQ(columns.children.size(), 4u);
    // A row's line has one vertex per column and a column's line one per row, so the counts 4 and
    // 3 show whether the two were mixed up.
    for (const auto& r : rows.children) EXPECT_EQ(static_cast<const T3DPolyline&>(*r->object).Vertices.size(), 4u);
    for (const auto& c : columns.children)
        EXPECT_EQ(static_cast<const T3DPolyline&>(*c->object).Vertices.size(), 3u);
    // Column 2, row 1: small units keep their value.
    const auto& column2 = static_cast<const T3DPolyline&>(*columns.children[2]->object);
    EXPECT_DOUBLE_EQ(column2.Vertices[1].x, 2);
    EXPECT_DOUBLE_EQ(column2.Vertices[1].z, 1);
    // The vertex number is 1 * 4 + 2 = 6, so its Z is 0.006. std::to_string writes six decimals,
    // which is enough to carry that value exactly.
    EXPECT_DOUBLE_EQ(column2.Vertices[1].y, 0.006);
}

TEST_F(DxfImport, DrawingsWithoutEntitiesGiveAnEmptyGroup)
{
    // A drawing without an entities section is no error: import() would report one. The group is
    // still made and named after the file.
    const scene_node& group = import(drawing({}, false), true, 0);
    EXPECT_EQ(group.text, "drawing.dxf");
    EXPECT_TRUE(group.children.empty());
}

TEST_F(DxfImport, UnexpectedEntitiesAskToAbortOrIgnore)
{
    // TEXT and POINT are both unexpected, and the LINE after them can be imported. Two unexpected
    // entities are needed to show that one Ignore answers for the rest of the file.
    const auto text = drawing({{0, "TEXT"}, {10, "1"}, {20, "1"}, {1, "label"}, {0, "POINT"}, {10, "1"}, {20, "2"},
                               {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    {
        message_scope messages;
        messages.answer = dialog_result::ignore;
        const scene_node& group = import(text, true, 0);
        ASSERT_EQ(messages.questions.size(), 1u);  // Ignore asks no more
        EXPECT_EQ(messages.questions[0].text, "An unexpected entity [TEXT] has been found.\r\nLine 16");
        EXPECT_TRUE(messages.questions[0].buttons.has(dialog_button::abort));
        EXPECT_TRUE(messages.questions[0].buttons.has(dialog_button::ignore));
        // The LINE still arrives, so Ignore skips the unexpected entities and reading goes on
        // behind them.
        ASSERT_EQ(group.children.size(), 1u);
    }
    scene_.tree.clear_scene();
    message_scope messages;
    messages.answer = dialog_result::abort;
    const std::string file = folder_ + "drawing.dxf";
    test_env::write_file(file, text);
    const io_error error = append_dxf_to_scene(scene_, file, 0, 0, true);
    EXPECT_TRUE(error);
    // Abort is reported as an error and leaves nothing behind, not even an empty group.
    EXPECT_TRUE(scene_.tree.data_node().children.empty());
}

TEST_F(DxfImport, BadDrawingsAreRefusedWithTheirLine)
{
    // A drawing and the text its error must contain. An empty message means that the drawing has
    // to load without an error.
    struct bad_case {
        const char* label;
        std::string text;
        std::string message;
    };
    const std::string head = "  0\nSECTION\n  2\nENTITIES\n";
    const std::vector<bad_case> cases = {
        {"empty", "", " is empty or not open."},
        {"bad real", head + "  0\nLINE\n 10\n1.5x\n 20\n0\n", "Unable to read the DXF file - Invalid real number on line 8: 1.5x"},
        {"bad integer", head + "  0\nLWPOLYLINE\n 70\none\n 10\n0\n 20\n0\n",
         "Unable to read the DXF file - Invalid integer on line 8: one"},
        {"bad group code", head + "  0\nLINE\nten\n1\n", "Unable to read the DXF file - Invalid or missing DXF Group Code on line 7"},
        {"truncated pair", head + "  0\nLINE\n 10\n", "Unable to read the DXF file - Invalid or missing DXF Group Code on line 7"},
        {"vertex without Y", head + "  0\nPOLYLINE\n 70\n0\n  0\nVERTEX\n 10\n1\n  0\nSEQEND\n",
         "Unable to read the DXF file - Unknown error on line 14: SEQEND"},
        {"huge mesh counts", head + "  0\nPOLYLINE\n 70\n16\n 71\n2000000000\n 72\n2000000000\n  0\nVERTEX\n 10\n1\n 20\n1\n"
                                    "  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n", ""},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.label);
        scene_.tree.clear_scene();
        const std::string file = folder_ + "bad.dxf";
        test_env::write_file(file, c.text);
        const io_error error = append_dxf_to_scene(scene_, file, 0, 0, true);
        if (c.message.empty()) {
            EXPECT_FALSE(error) << error.text;
            continue;
        }
        ASSERT_TRUE(error);
        // The message is searched for, not compared whole, so text around it, such as a file name
        // in front of " is empty or not open.", does no harm.
        EXPECT_NE(error.text.find(c.message), std::string::npos) << error.text;
        // A refused drawing must leave no half-filled group, even when the error comes after
        // entities have been read.
        EXPECT_TRUE(scene_.tree.data_node().children.empty());
    }
}

// Writes the drawing with ezdxf, then prints what ezdxf reads of it as the
// scene objects the import must make: kind, colour, and the vertices in
// file order (X, Y and the scene elevation), one object a line.
const char* const ezdxf_script = R"(
import sys
import ezdxf
path, mode, offset = sys.argv[1], sys.argv[2], float(sys.argv[3])
DEFAULT = 0x00AA00
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_line((1.25, 2.5, 3.75), (10.5, -20.25, 7.125), dxfattribs={"layer": "Faults", "color": 1})
msp.add_line((0, 0, 0), (5, 5, 2), dxfattribs={"color": 7, "thickness": 12.5})
msp.add_lwpolyline([(0, 0), (100.5, 0), (100.5, 50.25)], close=True, dxfattribs={"elevation": 4.5, "color": 3})
msp.add_polyline3d([(1, 1, 1), (2, 3, 4), (5, 6, 7.5)], dxfattribs={"color": 5})
mesh = msp.add_polymesh(size=(3, 4), dxfattribs={"layer": "Surface"})
for m in range(3):
    for n in range(4):
        mesh.set_mesh_vertex((m, n), (n * 10.0, m * 5.0, 0.001 * (m * 4 + n)))
msp.add_solid([(0, 0, 2), (4, 0, 2), (4, 4, 2), (4, 4, 2)], dxfattribs={"color": 2})
msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"color": 6})
msp.add_circle((7, 8, 9), 2.5, dxfattribs={"color": 4, "thickness": 3})
msp.add_text("not imported", dxfattribs={"insert": (1, 1)})
doc.saveas(path)

colours = {1: 0x0000FF, 2: 0x00FFFF, 3: 0x008000, 4: 0xFFFF00, 5: 0xFF0000, 6: 0x800080}
def z(value):
    return value + offset if mode == "3d" else offset
def show(kind, entity, points):
    colour = colours.get(entity.dxf.color, DEFAULT)
    print(kind, colour, " ".join("%.17g %.17g %.17g" % (x, y, z(h)) for x, y, h in points))
for e in ezdxf.readfile(path).modelspace():
    t = e.dxftype()
    if t == "LINE":
        show("LINE", e, [e.dxf.start, e.dxf.end])
    elif t == "LWPOLYLINE":
        pts = [(x, y, e.dxf.elevation) for x, y in e.get_points("xy")]
        show("POLYLINE", e, pts + ([pts[0]] if e.closed else []))
    elif t == "POLYLINE" and e.is_poly_face_mesh is False and e.is_polygon_mesh:
        m, n = e.dxf.m_count, e.dxf.n_count
        v = [p.dxf.location for p in e.vertices]
        for r in range(m):
            show("POLYLINE", e, v[r * n:(r + 1) * n])
        for c in range(n):
            show("POLYLINE", e, v[c::n])
    elif t == "POLYLINE":
        show("POLYLINE", e, [p.dxf.location for p in e.vertices])
    elif t in ("SOLID", "3DFACE"):
        v = [e.dxf.get("vtx%d" % k) for k in range(4)]
        order = [0, 1, 3, 2] if t == "SOLID" else [0, 1, 2, 3]
        same = all(abs(a - b) <= 1e-7 for a, b in zip(v[2], v[3]))
        show("POLYGON", e, [v[k] for k in order if not (same and k == 3)])
    elif t == "CIRCLE":
        show("DISKS", e, [e.dxf.center])
)";

// The common form into which the script's printed lines and the imported objects are both brought,
// so that one loop can compare them.
struct scene_shape {
    std::string kind;
    int32_t colour = 0;
    std::vector<double> coordinates;  // X, Y, elevation per vertex
};

// Walks the tree depth first and writes its objects into a flat list. The order matters, because
// the list is compared by index with the script's output.
void collect(const scene_node& node, std::vector<scene_shape>& out)
{
    for (const auto& child : node.children) {
        const T3DBase& o = *child->object;
        scene_shape s;
        // The scene keeps the elevation in y and the northing in z. They are exchanged here to
        // match the script, which prints X, Y and then the elevation.
        const auto add = [&s](const TVertex3d& v) { s.coordinates.insert(s.coordinates.end(), {v.x, v.z, v.y}); };
        // A group leaves no entry of its own, just those of its children. A 3 by 4 mesh thus gives
        // three row lines followed by four column lines, the order in which the script prints
        // them.
        if (o.Kind == scene_kind::group) {
            collect(*child, out);
            continue;
        }
        if (o.Kind == scene_kind::line) {
            const auto& l = static_cast<const T3DLine&>(o);
            s.kind = "LINE";
            s.colour = gl_color_to_rgb(l.Color);
            add(l.Start);
            add(l.End);
        } else if (o.Kind == scene_kind::polyline || o.Kind == scene_kind::polygon) {
            // Polygons and polylines are read through the same type, since both keep a colour and
            // a list of vertices; the kind tells them apart.
            const auto& p = static_cast<const T3DPolyline&>(o);
            s.kind = o.Kind == scene_kind::polygon ? "POLYGON" : "POLYLINE";
            s.colour = gl_color_to_rgb(p.Color);
            for (const TVertex3d& v : p.Vertices) add(v);
        } else if (o.Kind == scene_kind::disks) {
            const auto& d = static_cast<const T3DDisks&>(o);
            s.kind = "DISKS";
            // The colour belongs to the single disk and not to the object. With several disks the
            // last one's colour would be kept; an imported circle has one.
            for (const shape_disk& disk : d.Disks) {
                s.colour = gl_color_to_rgb(disk.color);
                add(disk.centre);
            }
        } else {
            // The script never prints this word, so an object of an unforeseen kind fails the
            // comparison instead of being passed over.
            s.kind = "other";
        }
        out.push_back(s);
    }
}

TEST_F(DxfImport, EzdxfDrawingsComeBackAsTheEntitiesEzdxfReads)
{
    const std::string script = folder_ + "drawing.py";
    test_env::write_file(script, ezdxf_script);
    for (const bool use_3d : {true, false}) {
        SCOPED_TRACE(use_3d ? "3D" : "flat");
        // In 3D the circle at Z 9 must come out at 19. In flat mode every elevation must be -5,
        // whatever the Z in the file.
        const double offset = use_3d ? 10 : -5;
        const std::string file = folder_ + "ezdxf.dxf";
        int status = -1;
        // Error output is joined to the normal output, so when Python or ezdxf fails, the
        // assertion on the status shows the reason.
        const std::string expected_text = test_env::command_output(
            "/usr/bin/python3 '" + script + "' '" + file + "' " + (use_3d ? "3d" : "flat") + " " +
                std::to_string(static_cast<int>(offset)) + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << expected_text;
        std::vector<scene_shape> expected;
        std::istringstream lines(expected_text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            // The classic locale makes the stream read a decimal point even if the program's
            // global locale uses a comma.
            in.imbue(std::locale::classic());
            scene_shape s;
            in >> s.kind >> s.colour;
            double v = 0;
            while (in >> v) s.coordinates.push_back(v);
            expected.push_back(s);
        }
        // Two lines, the light-weight polyline, the 3D polyline, 3 + 4 mesh lines, the solid, the
        // face and the circle make 14. The script prints nothing for the TEXT.
        ASSERT_EQ(expected.size(), 14u) << expected_text;

        scene_.tree.clear_scene();
        message_scope messages;  // the TEXT entity: Ignore
        messages.answer = dialog_result::ignore;
        last_error_ = append_dxf_to_scene(scene_, file, 0x00AA00, offset, use_3d);
        ASSERT_FALSE(last_error_) << last_error_.text;
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_NE(messages.questions[0].text.find("[TEXT]"), std::string::npos);
        std::vector<scene_shape> imported;
        collect(*scene_.tree.data_node().children.back(), imported);
        // This has to stop the test when the counts differ, because the loop uses one index for
        // both lists. The same holds for the coordinate counts inside it.
        ASSERT_EQ(imported.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i) + " " + expected[i].kind);
            EXPECT_EQ(imported[i].kind, expected[i].kind);
            EXPECT_EQ(imported[i].colour, expected[i].colour);
            ASSERT_EQ(imported[i].coordinates.size(), expected[i].coordinates.size());
            for (size_t k = 0; k < expected[i].coordinates.size(); ++k)
                EXPECT_NEAR(imported[i].coordinates[k], expected[i].coordinates[k], 1e-9) << k;
        }
        // The mesh: its rows and columns in their groups.
        const scene_node& group = *scene_.tree.data_node().children.back();
        // Four single objects come first, then the mesh as two groups at 4 and 5, then the solid,
        // the face and the circle: nine children for the 14 objects in the flat list.
        ASSERT_EQ(group.children.size(), 9u);
        EXPECT_EQ(group.children[4]->text, "E/W Lines");
        EXPECT_EQ(group.children[4]->children.size(), 3u);
        EXPECT_EQ(group.children[5]->text, "N/S Lines");
        EXPECT_EQ(group.children[5]->children.size(), 4u);
    }
}

} // namespace
