// Stratigraphic units: the header check of the two grids, thin-node
// opacity, normals, the drawings through a recording back-end and the
// element read, written, checked by xmllint and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/model_test_support.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/recording_drawer.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/strat_units.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

// A grid text file: 3 columns and 2 rows from (0, 0), spacings given.
std::string grid(double x_spacing, const std::vector<double>& values)
{
    // The header gives x and y of the first node, the last column and row index, then the two
    // spacings, so "2" and "1" mean 3 columns and 2 rows. Seventeen significant digits keep a
    // spacing such as 10 + 4e-13 distinct from 10 when the file is read back; fewer would round
    // the difference away.
    char head[128];
    std::snprintf(head, sizeof head, "0\n0\n2\n1\n%.17g\n5\n", x_spacing);
    std::string s = head;
    for (double v : values) s += std::to_string(v) + "\n";
    return s;
}

// Each test gets a folder with a matching pair of grids whose thickness, top minus base, is 10 10,
// 3 5, 10 10 column by column. The units hang under root, which owns them through its nodes.
class StratUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        folder = test_env::make_folder("strat");
        // The load extent is a global that grows as grids are read, so it is emptied here;
        // otherwise bounds from an earlier test could reach the round trip test, which compares
        // them.
        extent_reset_empty(g_load_extent);
        // Column after column: (0,0) (0,1) (1,0) (1,1) (2,0) (2,1).
        test_env::write_file(folder + "/top.grd", grid(10, {10, 10, 13, 10, 10, 10}));
        test_env::write_file(folder + "/base.grd", grid(10, {0, 0, 10, 5, 0, 0}));
    }
    void TearDown() override { test_env::reset_services(); }
    // Each call adds another child under root, so units made earlier in a test stay in place and
    // the returned reference is good as long as its node. The file names must be set before
    // LoadGrids, which reads them, and the name "U" turns up in the error text that
    // HeadersMustAgree expects.
    T3DStratUnit& make(const std::string& top = "top.grd", const std::string& base = "base.grd")
    {
        scene_node* n = root.add_child("unit");
        n->object = std::make_unique<T3DStratUnit>(n, "U");
        auto& u = static_cast<T3DStratUnit&>(*n->object);
        u.TopGridFile = folder + "/" + top;
        u.BaseGridFile = folder + "/" + base;
        u.Color = TColor4f{1, 0, 0, 1};
        u.LoadGrids();
        return u;
    }
    std::string folder;
    scene_node root;
};

TEST_F(StratUnits, HeadersMustAgree)
{
    // The second grid differs from the first only in its x spacing. A difference of 4e-13 must
    // pass as rounding noise and 1e-9 must be refused, which brackets the tolerance of the header
    // comparison.
    struct row {
        double spacing;
        bool loads;
    } rows[] = {{10 + 4e-13, true}, {10 + 1e-9, false}};
    for (const row& r : rows) {
        test_env::write_file(folder + "/other.grd", grid(r.spacing, {0, 0, 0, 0, 0, 0}));
        // A new scope for each row starts with no messages, so the count of one below belongs to
        // this row alone.
        message_scope messages;
        T3DStratUnit& u = make("top.grd", "other.grd");
        EXPECT_EQ(u.Loaded, r.loads) << r.spacing;
        if (r.loads) {
            EXPECT_TRUE(messages.texts().empty());
            // XMax is the last column index times the spacing, 2 * 10. ZMax is the top grid's
            // highest value, found at node (1,0).
            EXPECT_EQ(u.XMax, 20);
            EXPECT_EQ(u.ZMax, 13);
        } else {
            ASSERT_EQ(messages.texts().size(), 1u);
            EXPECT_EQ(messages.texts()[0], "The grids dimensions do not match - Unable to load grids " + folder +
                                               "/top.grd or " + folder + "/other.grd in object U");
            EXPECT_TRUE(u.Nodes.empty());
        }
    }
    // The header agrees with top.grd and the first value is good, but the second is not a number.
    // The load must fail with a single message; only its common middle part is compared, so the
    // reason in front of it may be worded freely.
    test_env::write_file(folder + "/bad.grd", "0\n0\n2\n1\n10\n5\n1\nx\n");
    message_scope messages;
    EXPECT_FALSE(make("top.grd", "bad.grd").Loaded);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(" - Unable to load grids "), std::string::npos) << messages.texts()[0];
}

TEST_F(StratUnits, ThinNodesTakeTheThinOpacity)
{
    T3DStratUnit& u = make();
    // With a limit of 5, node (1,0), 13 - 10 = 3, falls below it, while node (1,1), 10 - 5 = 5,
    // lies exactly on it and keeps the full opacity.
    u.MinThickness = 5;
    u.ThinOpacity = 0.2;
    struct row {
        double opacity;
        int i, j;
        float alpha;
    } rows[] = {
        {1, 1, 0, 0.2f},    // 3 thick
        {1, 1, 1, 1},       // 5 thick: not thin
        {0.1, 1, 0, 0.1f},  // min(opacity, thin opacity)
        {0.5, 0, 0, 0.5f},  // 10 thick
    };
    for (const row& r : rows) {
        // The same unit serves all rows, so the node colour must follow the latest opacity and not
        // the one in force when the grids were loaded.
        u.SetTransparency(r.opacity);
        EXPECT_FLOAT_EQ(u.NodeColor(r.i, r.j).alpha, r.alpha) << r.opacity << " " << r.i << r.j;
        EXPECT_EQ(u.NodeColor(r.i, r.j).red, 1);
    }
}

TEST_F(StratUnits, NormalsOfFlatAndTiltedSurfaces)
{
    // Base flat at 0 on the first column's side; top rising with x (z = x).
    test_env::write_file(folder + "/ramp.grd", grid(10, {0, 0, 10, 10, 20, 20}));
    // At -5 everywhere the base stays below the ramp's lowest value, 0, so the unit has a positive
    // thickness at each node.
    test_env::write_file(folder + "/flat.grd", grid(10, {-5, -5, -5, -5, -5, -5}));
    T3DStratUnit& u = make("ramp.grd", "flat.grd");
    ASSERT_TRUE(u.Loaded);
    // The ramp climbs 10 over a spacing of 10, so its upward normal is (-1, 1, 0) before scaling.
    // Dividing by its length, the root of 2, gives about -0.7071 and 0.7071; y is the vertical
    // axis here.
    const float h = static_cast<float>(1 / std::sqrt(2.0));
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) {
            // The loops take in the border nodes, which have a neighbour on one side only in some
            // direction and must still give the same normal. The base normal is expected to point
            // up as well, not down out of the unit.
            const TStratNormal& n = u.NormalAt(i, j);
            EXPECT_NEAR(n.Top.x, -h, 1e-6);
            EXPECT_NEAR(n.Top.y, h, 1e-6);
            EXPECT_NEAR(n.Top.z, 0, 1e-6);
            EXPECT_NEAR(n.Base.y, 1, 1e-6);
        }
}

// A node missing in the top grid only: left out of the top surface, and
// the side strips end there.
TEST_F(StratUnits, MissingTopNode)
{
    // The third value is node (1,0), as values run column after column. The base grid keeps its
    // value there, so only the top surface has a hole.
    test_env::write_file(folder + "/holed.grd", grid(10, {10, 10, -1e27, 10, 10, 10}));
    T3DStratUnit& u = make("holed.grd");
    u.FillType = ftSolid;
    draw_test::recording_drawer rec;
    u.Draw(&rec, false, 0);
    std::vector<std::string> strips;
    std::string current;
    // The recorded calls are folded into one string per Begin and End pair, holding the mode and
    // the vertices in order. Other calls, such as colours, are dropped, so the comparisons below
    // depend on geometry alone.
    for (const auto& l : rec.lines) {
        if (l.rfind("Begin", 0) == 0) current = l + ":";
        else if (l == "End") strips.push_back(current);
        else if (l.rfind("Vertex3d", 0) == 0) current += " " + l.substr(9);
    }
    // Base surface: two full strips; top: the strip of columns 0 and 1
    // breaks at (1, 0), the strip of 1 and 2 starts after it.
    ASSERT_GE(strips.size(), 4u);
    // Vertices read x, elevation, y. The base strip alternates between columns 0 and 1: (0,0) at
    // 0, (1,0) at 10, (0,1) at 0, then (1,1) at 5. Mode 5 is a triangle strip in OpenGL.
    EXPECT_EQ(strips[0], "Begin 5: 0 0 0 10 10 0 0 0 5 10 5 5");
    // The top strip stops after its first node because the next one is missing; a single vertex
    // yields no triangle. A new strip then goes on with the two nodes of row 1.
    EXPECT_EQ(strips[2], "Begin 5: 0 10 0");
    EXPECT_EQ(strips[3], "Begin 5: 0 10 5 10 10 5");
    // Sides: the y-minimum row ends at (1, 0) and starts again at (2, 0).
    const auto sides = std::find(strips.begin(), strips.end(), "Begin 5: 0 10 0 0 0 0");
    ASSERT_NE(sides, strips.end());
    EXPECT_EQ(*(sides + 1), "Begin 5: 20 10 0 20 0 0");
    EXPECT_EQ(*(sides + 2), "Begin 5: 20 10 0 20 0 0 20 10 5 20 0 5");   // the x-maximum column
}

TEST_F(StratUnits, FillTypesAndSides)
{
    T3DStratUnit& u = make();
    // Every call draws into its own recorder, but fill type, sides and opacity stay set on the
    // shared unit, so the order of the checks matters.
    const auto mode_lines = [&](int fill, bool sides, bool quick = false) {
        u.FillType = fill;
        u.Sides = sides;
        draw_test::recording_drawer rec;
        u.Draw(&rec, quick, 0);
        return rec.lines;
    };
    const auto count = [](const std::vector<std::string>& lines, const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // Points: base and top of each of the 6 nodes; sides as points.
    const auto points = mode_lines(ftPoints, true);
    // These are the OpenGL values for both faces and point mode, which turns the side polygons
    // into points.
    EXPECT_NE(std::find(points.begin(), points.end(), "PolygonMode 0x408 0x1B00"), points.end());
    // Smooth shading is OpenGL's default, so the drawing must end by putting it back for whatever
    // is drawn next.
    EXPECT_EQ(points.back(), "ShadeModel 0x1D01");
    // Wire: per surface 3 strips along y and 2 along x.
    const auto wire = mode_lines(ftWire, false);
    EXPECT_EQ(count(wire, "Begin 3"), 2 * (3 + 2));
    // Each surface has 3 lines of 2 nodes and 2 lines of 3 nodes, 12 vertices, so the two surfaces
    // give 24.
    EXPECT_EQ(count(wire, "Vertex3d"), 2 * (3 * 2 + 2 * 3));
    const auto quick = mode_lines(ftSolid, true, true);
    EXPECT_EQ(quick[0], "ShadeModel 0x1D00");
    // Quick drawing sends each node once per surface, 2 * 6 = 12, despite the solid fill and the
    // sides. Solid strips would repeat the middle column and give 16 before any sides.
    EXPECT_EQ(count(quick, "Vertex3d"), 12);
    EXPECT_EQ(count(quick, "PolygonMode"), 0);
    // See-through units draw in the second pass only.
    u.SetTransparency(0.5);
    EXPECT_TRUE(mode_lines(ftSolid, true).empty());
}

TEST_F(StratUnits, SceneRoundTripAndMissingGrids)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
        "<STRATUNIT Enabled=\"y\"><NAME>Sand</NAME><TOP_GRID>top.grd</TOP_GRID><BASE_GRID>base.grd</BASE_GRID>"
        "<SIDES Enabled=\"n\"/><COLOR Red=\"0\" Green=\"128\" Blue=\"255\"/>"
        "<FILL_TYPE Fill_Type=\"ftWire\"><POINT_SIZE>3</POINT_SIZE><LINE_WIDTH>2</LINE_WIDTH></FILL_TYPE>"
        "<SMOOTH_FILL Enabled=\"n\"/><TRANSPARENCY>1.5</TRANSPARENCY>"
        "<MIN_THICK><HEIGHT>4</HEIGHT><TRANSPARENCY>0.25</TRANSPARENCY></MIN_THICK></STRATUNIT>"
        "<STRATUNIT Enabled=\"y\"><NAME>Gone</NAME><TOP_GRID>none.grd</TOP_GRID><BASE_GRID>base.grd</BASE_GRID>"
        "</STRATUNIT></GROUP></V3D>\n";
    test_env::write_file(folder + "/units.xml", text);
    scene_document scene;
    message_scope messages;
    // The answer has to be in place before the read, since any question about the missing none.grd
    // comes up during it.
    messages.answer = dialog_result::no;
    // A false result stands for success: losing one unit does not fail the whole scene.
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/units.xml", false));
    ASSERT_EQ(scene.tree.data_node().children.size(), 1u);   // the unit without its grids is not kept
    EXPECT_DOUBLE_EQ(g_load_extent.elevation_max, 13);
    EXPECT_DOUBLE_EQ(g_load_extent.x_max, 20);
    const std::string saved = folder + "/saved.xml";
    scene_document again;
    // A fatal assertion inside a helper ends only the helper. The wrapper ends this test too, so
    // the lines below do not look into a scene that was never reloaded.
    ASSERT_NO_FATAL_FAILURE(model_test::save_lint_and_reload(scene, saved, again));
    const auto& u = static_cast<const T3DStratUnit&>(*again.tree.data_node().children.at(0)->object);
    EXPECT_EQ(u.Name, "Sand");
    EXPECT_FALSE(u.Sides);
    EXPECT_FALSE(u.SmoothFill);
    // Red sits in the lowest byte and blue in the highest: blue 255 is FF, green 128 is 80, red 0
    // is 00.
    EXPECT_EQ(gl_color_to_rgb(u.Color), 0xFF8000);
    EXPECT_EQ(u.FillType, ftWire);
    EXPECT_EQ(u.PointSize, 3);
    EXPECT_EQ(u.LineWidth, 2);
    EXPECT_EQ(u.Transparency, 1);   // held to 0..1
    EXPECT_EQ(u.MinThickness, 4);
    // The element inside MIN_THICK has the same tag as the unit's own TRANSPARENCY, so 0.25 here
    // and 1 above show that the two are kept apart.
    EXPECT_EQ(u.ThinOpacity, 0.25);
}

} // namespace
