// Isosurfaces: the marching tetrahedra on hand-worked cells, the caps
// solid and banded, the volume above the level, the surface area against
// scikit-image's marching cubes on the same array and against the
// sphere's, the drawing through a recording back-end and the element.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/model_test_support.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/recording_drawer.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

using model_test::model_text;

class IsoSurfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        folder = test_env::make_folder("iso");
        extent_reset_empty(g_load_extent);
    }
    void TearDown() override { test_env::reset_services(); }

    T3DIsoSurface& load(const std::string& name, const std::string& text, double level, int caps = csSolid)
    {
        test_env::write_file(folder + "/" + name, text);
        scene_node* n = root.add_child(name);
        n->object = std::make_unique<T3DIsoSurface>(n, "S");
        auto& s = static_cast<T3DIsoSurface&>(*n->object);
        s.DataFile = folder + "/" + name;
        s.IsoLevel = level;
        s.CapStyle = caps;
        s.ColorScheme = gcCold2Hot;
        s.Quality = cq16;
        s.LoadData();
        EXPECT_TRUE(s.Loaded);
        s.BuildColorTable();
        s.ApplyColors();
        return s;
    }
    std::string folder;
    scene_node root;
};

struct tri {
    TVertex3d v[3];
    TVector3f n;
    double value;
};
std::vector<tri> triangles(const T3DIsoSurface& s)
{
    std::vector<tri> out;
    for (int t = 0; t < s.TriangleCount; ++t) {
        tri x;
        for (int k = 0; k < 3; ++k) {
            const size_t v = static_cast<size_t>(3 * t + k);
            x.v[k] = {s.IsoVertices[3 * v], s.IsoVertices[3 * v + 1], s.IsoVertices[3 * v + 2]};
        }
        const size_t v = static_cast<size_t>(3 * t);
        x.n = {s.IsoNormals[3 * v], s.IsoNormals[3 * v + 1], s.IsoNormals[3 * v + 2]};
        x.value = s.IsoValues[static_cast<size_t>(t)];
        out.push_back(x);
    }
    return out;
}
double area(const tri& t)
{
    const double ax = t.v[1].x - t.v[0].x, ay = t.v[1].y - t.v[0].y, az = t.v[1].z - t.v[0].z;
    const double bx = t.v[2].x - t.v[0].x, by = t.v[2].y - t.v[0].y, bz = t.v[2].z - t.v[0].z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// A cell with c3 alone above the level: the two tetrahedra through c3
// give one triangle each, every vertex at the middle of an edge from c3.
TEST_F(IsoSurfaces, CornerThreeAloneAboveTheLevel)
{
    // c3 is node [0][0][0].
    T3DIsoSurface& s = load("c3.mod", model_text({0, 1, 1}, {0, 1, 1}, {0, 1, 1}, [](int i, int j, int k) {
        return i + j + k == 0 ? 1.0 : 0.0;
    }), 0.5, csNone);
    const auto t = triangles(s);
    ASSERT_EQ(t.size(), 2u);
    // The midpoints of the edges from c3 (drawing order x, elevation, y):
    // to c2 (x), c7 (z), c0 (y) and c6 (the x-z diagonal).
    const std::vector<std::array<double, 3>> mids = {{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0.5, 0}};
    for (const tri& x : t) {
        EXPECT_EQ(x.value, 0.5);
        for (const TVertex3d& v : x.v) {
            bool found = false;
            for (const auto& m : mids) found = found || (v.x == m[0] && v.y == m[1] && v.z == m[2]);
            EXPECT_TRUE(found) << v.x << " " << v.y << " " << v.z;
        }
        // The normal faces away from c3 (into the cell).
        EXPECT_GT(x.n.x + x.n.y + x.n.z, 0);
    }
    // Tetrahedron [c0, c2, c3, c6] (case 4) first, then [c0, c3, c7, c6] (case 2).
    EXPECT_EQ(t[0].v[0].x, 0.5);
    EXPECT_EQ(t[0].v[0].z, 0);
}

TEST_F(IsoSurfaces, VolumeAboveLevel)
{
    int n = 0;
    T3DIsoSurface& s = load("v.mod", model_text({0, 1, 2}, {0, 1, 2}, {0, 1, 2}, [&](int, int, int) {
        return n++ < 5 ? 9.0 : 1.0;
    }), 5);
    EXPECT_DOUBLE_EQ(s.VolumeAboveLevel(), 5);
    s.IsoLevel = 9;   // "at or above"
    EXPECT_DOUBLE_EQ(s.VolumeAboveLevel(), 5);
    s.IsoLevel = 100;
    EXPECT_DOUBLE_EQ(s.VolumeAboveLevel(), 0);
    EXPECT_FALSE(s.BuildSurface());
}

// A null node inside the model with NULL_VALUE above the level is wrapped
// by the surface; with the default 0 it lies outside.
TEST_F(IsoSurfaces, NullNodesTakeTheNullValue)
{
    const auto text = model_text({0, 1, 4}, {0, 1, 4}, {0, 1, 4}, [](int i, int j, int k) {
        return i == 2 && j == 2 && k == 2 ? -1e27 : 1.0;
    });
    T3DIsoSurface& s = load("null.mod", text, 5, csNone);
    EXPECT_EQ(s.TriangleCount, 0);
    s.NullValue = 10;
    ASSERT_TRUE(s.BuildSurface());
    // Closed around node [2][2][2]: the divergence theorem gives the
    // enclosed volume (a double pyramid of 8 tetrahedra, half-unit deep)
    // and every triangle lies within one spacing of the node.
    double volume = 0;
    for (const tri& x : triangles(s)) {
        const TVertex3d& a = x.v[0];
        const TVertex3d& b = x.v[1];
        const TVertex3d& c = x.v[2];
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
        for (const TVertex3d& v : x.v) EXPECT_LE(std::fabs(v.x - 2) + std::fabs(v.y - 2) + std::fabs(v.z - 2), 3.0);
    }
    EXPECT_GT(std::fabs(volume), 0.1);
}

// A one-cell model whose values rise along x from 10 to 25: every cap is
// banded 10-15, 15-20, 20-25 in its lower bound's colour, or one colour
// with gcSolid; csNone leaves the faces open.
TEST_F(IsoSurfaces, ContouredCaps)
{
    const auto text = model_text({0, 3, 1}, {0, 1, 1}, {0, 1, 1}, [](int i, int, int) { return i == 0 ? 10.0 : 25.0; });
    T3DIsoSurface& s = load("band.mod", text, 10, csContoured);
    EXPECT_EQ(s.ColorMax, 25);
    s.CapInterval = 5;
    s.BuildSurface();
    // The bottom face (normal up, area 3 x 1): a third of it in each band.
    std::map<double, double> bottom;
    for (const tri& x : triangles(s))
        if (x.n.y == 1) bottom[x.value] += area(x);
    ASSERT_EQ(bottom.size(), 3u);
    for (double band : {10.0, 15.0, 20.0}) EXPECT_NEAR(bottom[band], 1.0, 1e-6) << band;
    // Each band's triangles carry its lower bound's colour.
    std::map<double, std::vector<float>> colour;
    for (int t = 0; t < s.TriangleCount; ++t) {
        const TColor4f& c = s.IsoColors[static_cast<size_t>(3 * t)];
        colour[s.IsoValues[static_cast<size_t>(t)]] = {c.red, c.green, c.blue};
    }
    for (double band : {10.0, 15.0, 20.0}) {
        const TColor4f want = s.ColorTable.GetInterval(s.ColorTable.IndexOf(band)).Color;
        EXPECT_EQ(colour[band], (std::vector<float>{want.red, want.green, want.blue})) << band;
    }
    EXPECT_NE(colour[10], colour[20]);
    // The whole box is capped: 2 x (3 + 3 + 1) = 14.
    double total = 0;
    for (const tri& x : triangles(s)) total += area(x);
    EXPECT_NEAR(total, 14, 1e-6);

    s.ColorScheme = gcSolid;
    s.BuildSurface();
    for (const tri& x : triangles(s)) EXPECT_EQ(x.value, 10);
    // An interval of 0 caps solid instead of looping.
    s.ColorScheme = gcCold2Hot;
    s.CapInterval = 0;
    s.BuildSurface();
    total = 0;
    for (const tri& x : triangles(s)) {
        EXPECT_EQ(x.value, 10);
        total += area(x);
    }
    EXPECT_NEAR(total, 14, 1e-6);
    s.CapStyle = csNone;
    EXPECT_FALSE(s.BuildSurface());
}

// A colour range far wider than the interval's top step: the caps are
// banded at most 4096 times a face, and the build ends.
TEST_F(IsoSurfaces, WideRangeCapsEnd)
{
    const auto text = model_text({0, 1, 1}, {0, 1, 1}, {0, 1, 1}, [](int i, int, int) { return i == 0 ? 0.0 : 1e300; });
    T3DIsoSurface& s = load("wide.mod", text, 0, csContoured);
    EXPECT_EQ(s.CapInterval, 5e6);
    std::map<double, int> bands;
    for (int t = 0; t < s.TriangleCount; ++t)
        if (s.IsoNormals[static_cast<size_t>(9 * t + 1)] == 1) ++bands[s.IsoValues[static_cast<size_t>(t)]];
    EXPECT_GE(bands.size(), 4000u);
    EXPECT_LE(bands.size(), 4097u);
}

// One cell thick along z: capped on the bottom and on the top.
TEST_F(IsoSurfaces, OneCellThickIsCappedOnBothFaces)
{
    T3DIsoSurface& s = load("thin.mod", model_text({0, 1, 2}, {0, 1, 2}, {0, 1, 1}, [](int, int, int) { return 1.0; }),
                            0.5, csSolid);
    double up = 0, down = 0, total = 0;
    for (const tri& x : triangles(s)) {
        if (x.n.y == 1) up += area(x);
        if (x.n.y == -1) down += area(x);
        total += area(x);
    }
    EXPECT_NEAR(up, 4, 1e-9);
    EXPECT_NEAR(down, 4, 1e-9);
    EXPECT_NEAR(total, 2 * 4 + 4 * 2, 1e-9);   // a closed box
}

// A sphere-like field: our area beside scikit-image's marching cubes on the
// same array and beside 4 pi r^2; a sphere cut by the west face: its caps
// beside the cut disc.
TEST_F(IsoSurfaces, SphereAreasAgainstMarchingCubes)
{
    const double r = 12, c = 15;
    const auto field = [&](double cx) {
        return [=](int i, int j, int k) {
            return r - std::sqrt((i - cx) * (i - cx) + (j - c) * (j - c) + (k - c) * (k - c));
        };
    };
    T3DIsoSurface& s = load("sphere.mod", model_text({0, 1, 30}, {0, 1, 30}, {0, 1, 30}, field(c)), 0, csSolid);
    double ours = 0;
    for (const tri& x : triangles(s)) ours += area(x);
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(ours / (4 * pi * r * r), 1, 0.02);

    const std::string script =
        "import sys\n"
        "import numpy as np\n"
        "from skimage import measure\n"
        "v = [float(l) for l in open(sys.argv[1])]\n"
        "n = [int(v[3]) + 1, int(v[7]) + 1, int(v[11]) + 1]\n"
        "a = np.array(v[12:]).reshape(n[2], n[1], n[0])\n"
        "verts, faces, _, _ = measure.marching_cubes(a, 0.0)\n"
        "print('%.6f' % measure.mesh_surface_area(verts, faces))\n";
    test_env::write_file(folder + "/mc.py", script);
    const std::string out = test_env::command_output("/usr/bin/python3 '" + folder + "/mc.py' '" + folder + "/sphere.mod' 2>&1");
    const double theirs = std::atof(out.c_str());
    ASSERT_GT(theirs, 0) << out;
    EXPECT_NEAR(ours / theirs, 1, 0.02) << out;

    // Centred on the west face: the caps there make the cut disc.
    T3DIsoSurface& cut = load("cut.mod", model_text({0, 1, 30}, {0, 1, 30}, {0, 1, 30}, field(0)), 0, csSolid);
    double caps = 0;
    for (const tri& x : triangles(cut))
        if (x.n.x == -1 && x.n.y == 0 && x.n.z == 0 && std::fabs(x.v[0].x) < 1e-9 && std::fabs(x.v[1].x) < 1e-9 &&
            std::fabs(x.v[2].x) < 1e-9)
            caps += area(x);
    EXPECT_NEAR(caps / (pi * r * r), 1, 0.02);
}

TEST_F(IsoSurfaces, DrawnThroughTheBackEnd)
{
    T3DIsoSurface& s = load("c3.mod", model_text({0, 1, 1}, {0, 1, 1}, {0, 1, 1}, [](int i, int j, int k) {
        return i + j + k == 0 ? 1.0 : 0.0;
    }), 0.5, csNone);
    s.DrawStyle = dsWireFrame;
    s.LineWidth = 2;
    s.SetTransparency(0.5);
    draw_test::recording_drawer rec;
    s.Draw(&rec, true, 0);   // an export back-end draws whatever the speed and pass
    ASSERT_GE(rec.lines.size(), 6u);
    EXPECT_EQ(rec.lines[0], "PushAttrib 0x8");
    EXPECT_EQ(rec.lines[2], "PolygonMode 0x408 0x1B01");
    EXPECT_EQ(rec.lines[3], "LineWidth 2");
    EXPECT_EQ(rec.lines[4], "SetObjectName c3.mod");
    EXPECT_EQ(rec.lines[5], "Begin 4");
    int colours = 0, vertices = 0;
    for (const auto& l : rec.lines) {
        if (l.rfind("Color4f ", 0) == 0) {
            ++colours;
            EXPECT_NE(l.find(" 0.5 value 0.5"), std::string::npos) << l;
        }
        vertices += l.rfind("Vertex3f", 0) == 0;
    }
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(vertices, 6);
    EXPECT_EQ(rec.lines.back(), "PopAttrib");
    s.DrawStyle = dsHidden;
    draw_test::recording_drawer none;
    s.Draw(&none, false, 1);
    EXPECT_TRUE(none.lines.empty());
}

TEST_F(IsoSurfaces, SceneRoundTripRecomputesTheCapInterval)
{
    test_env::write_file(folder + "/p.mod", model_text({0, 1, 2}, {0, 1, 2}, {0, 1, 2}, [](int i, int, int) { return i * 50.0; }));
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
        "<ISOSURFACE Enabled=\"y\"><NAME>Plume</NAME><MODEL_NAME>p.mod</MODEL_NAME>"
        "<DRAW_TYPE Draw_Type=\"dsSolid\"><LINE_WIDTH>3</LINE_WIDTH></DRAW_TYPE>"
        "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><QUALITY QualityType=\"cq64\"/></COLOR_SCHEME>"
        "<ISOLEVEL>25</ISOLEVEL><NULL_VALUE>-3</NULL_VALUE><CAP_SCHEME Style=\"csContoured\">0.05</CAP_SCHEME>"
        "<SLICE Enabled=\"y\"><NAME>Under</NAME><ORIENTATION SliceOrientation=\"stNorth\"><SLICE_INDEX>1</SLICE_INDEX>"
        "</ORIENTATION></SLICE></ISOSURFACE></GROUP></V3D>\n";
    test_env::write_file(folder + "/iso.xml", text);
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/iso.xml", false));
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    const auto& s = static_cast<const T3DIsoSurface&>(*scene.tree.data_node().children.at(0)->object);
    EXPECT_EQ(s.CapStyle, csContoured);
    EXPECT_EQ(s.CapInterval, 25);   // 0 to 100 in 20 divisions: step 5, major interval 25
    EXPECT_GT(s.TriangleCount, 0);
    const std::string saved = folder + "/saved.xml";
    scene_document again;
    ASSERT_NO_FATAL_FAILURE(model_test::save_lint_and_reload(scene, saved, again));
    const scene_node& node = *again.tree.data_node().children.at(0);
    const auto& b = static_cast<const T3DIsoSurface&>(*node.object);
    EXPECT_EQ(b.Name, "Plume");
    EXPECT_EQ(b.DrawStyle, dsSolid);
    EXPECT_EQ(b.LineWidth, 3);
    EXPECT_EQ(b.IsoLevel, 25);
    EXPECT_EQ(b.NullValue, -3);
    EXPECT_EQ(b.Quality, cq64);
    ASSERT_EQ(node.children.size(), 1u);
    EXPECT_EQ(static_cast<const T3DSlice&>(*node.children[0]->object).SliceType, stNorth);
}

} // namespace
