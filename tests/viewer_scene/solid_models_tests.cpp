// Solid models and slices: the model file, the volume, the drawings
// through a recording back-end, the slices' names and planes, and the
// scene elements read, written, checked by xmllint and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_scene/model_test_support.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/recording_drawer.h"
#include "viewer/scene/model_file_reader.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"

namespace {

using model_test::model_text;

// Writes small model files whose node values follow a simple formula, loads them and compares
// counts, positions and drawn vertices with results worked out by hand. A model is loaded first,
// then coloured, then drawn; slices are child nodes of the model's node and are drawn along with
// it. Drawing goes to a recorder that keeps one text line per call, and the tests count or parse
// these lines. The root node keeps the models alive, and the temporary folder, the DTD path and
// the load extent are set up anew for each test.
class SolidModels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scene tests at the end load whole XML files, and the reader takes its DTD from this
        // hook.
        scene_hooks().dtd_file = scene_test::source_dtd();
        folder = test_env::make_folder("solids");
        extent_reset_empty(g_load_extent);
        // 3 x 4 x 5 nodes, spacings 10, 10 and 2; node [i][j][k] holds
        // its place in the file (x fastest).
        test_env::write_file(folder + "/m.mod", model_text({100, 10, 2}, {200, 10, 3}, {-10, 2, 4},
                                                           [](int i, int j, int k) { return i + 3 * j + 12 * k; }));
    }
    void TearDown() override { test_env::reset_services(); }

    // A model on its own node under root, loaded and coloured.
    T3DSolidModel& load(const std::string& file, int model_type = mtVoxels)
    {
        // The node hangs under root, so the reference returned stays valid for the whole test.
        scene_node* n = root.add_child("model");
        n->object = std::make_unique<T3DSolidModel>(n, "M");
        auto& m = static_cast<T3DSolidModel&>(*n->object);
        m.DataFile = folder + "/" + file;
        m.ModelType = model_type;
        m.ColorScheme = gcCold2Hot;
        m.Quality = cq16;
        // Name, file, type and colour settings are in place before this call, because loading
        // already uses some of them: it settles the colour range and names the object in its
        // messages.
        m.LoadData();
        // A failed load leaves no nodes to colour. The table has to be built before the colours
        // are applied from it.
        if (m.Loaded) {
            m.BuildColorTable();
            m.ApplyColors();
        }
        return m;
    }
    T3DSlice& add_slice(T3DSolidModel& m, int type, int index, int fill = ftSolid)
    {
        scene_node* n = m.Node->add_child("slice");
        // The model draws its checked slices only, and a new node starts unchecked.
        n->checked = true;
        n->object = std::make_unique<T3DSlice>(n, "");
        auto& s = static_cast<T3DSlice&>(*n->object);
        s.SetOrientation(type);
        s.SliceIndex = index;
        s.FillType = fill;
        // Comes last, since the caption is made from the orientation and the index set above.
        s.UpdateCaption();
        return s;
    }
    static int count_prefix(const std::vector<std::string>& lines, const std::string& prefix)
    {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a starts-with test. "Vertex3d" therefore does not count "Vertex3fv" lines.
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }

    std::string folder;
    scene_node root;
};

TEST_F(SolidModels, ReadsSixtyValuesXFastest)
{
    // The reader is tried alone first, so a fault in the file format shows up apart from one in
    // the model.
    const auto r = read_model_file(folder + "/m.mod");
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.value.values.size(), 60u);
    T3DSolidModel& m = load("m.mod");
    ASSERT_TRUE(m.Loaded);
    // NX, NY and NZ are the last indices, not the counts: 2, 3 and 4 stand for 3 x 4 x 5 nodes.
    EXPECT_EQ(m.NX, 2);
    EXPECT_EQ(m.NY, 3);
    EXPECT_EQ(m.NZ, 4);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 3; ++j)
            for (int k = 0; k <= 4; ++k) EXPECT_EQ(m.Nodes.at(i, j, k).Value, i + 3 * j + 12 * k);
    EXPECT_EQ(m.DataMin, 0);
    // The last node holds 2 + 3*3 + 12*4 = 59.
    EXPECT_EQ(m.DataMax, 59);
    // The maxima come from the file; the half sizes just under half a spacing.
    EXPECT_EQ(m.ZMax, -2);
    EXPECT_DOUBLE_EQ(m.HalfZ, 2 * 0.49999999);
    // The result has the elevation in y and the northing in z: x = 100 + 1*10, y = -10 + 3*2, z =
    // 200 + 2*10.
    const TVertex3d p = m.NodePosition(1, 2, 3);
    EXPECT_DOUBLE_EQ(p.x, 110);
    EXPECT_DOUBLE_EQ(p.y, -4);
    EXPECT_DOUBLE_EQ(p.z, 220);
}

TEST_F(SolidModels, BadFilesAreReportedWithFileAndObject)
{
    const std::string header = "0\n1\n1\n1\n0\n1\n1\n1\n0\n1\n1\n1\n";   // 2 x 2 x 2 nodes
    struct row {
        const char* name;
        std::string text;
        std::string reason;
    } rows[] = {
        {"short", header + "1\n2\n3\n", "only 3 lines follow"},
        {"badnumber", header + "1\n2\n3\nx4\n5\n6\n7\n8\n", "\"x4\" is not a valid floating point value (line 16)"},
        {"negative", "0\n1\n1\n-1\n", "\"-1\" is not a valid node count (line 4)"},
        {"huge", "0\n1\n1\n2000000000\n0\n1\n1\n2000000000\n0\n1\n1\n2000000000\n1\n", "only 1 lines follow"},
        {"header", "0\n1\n", "Read beyond end of file (line 3)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test_env::write_file(folder + "/" + r.name + ".mod", r.text);
        // A new scope in each turn, so the message list holds just this file's message.
        message_scope messages;
        T3DSolidModel& m = load(std::string(r.name) + ".mod");
        EXPECT_FALSE(m.Loaded);
        // Stops the test here if there is no message, because the next line takes the first one.
        ASSERT_EQ(messages.texts().size(), 1u);
        const std::string text = messages.texts()[0];
        EXPECT_NE(text.find(r.reason), std::string::npos) << text;
        EXPECT_NE(text.find(" - Unable to load model " + folder + "/" + r.name + ".mod in object M"),
                  std::string::npos)
            << text;
    }
    // Called directly, the reader returns its error as a value; no model and no message are
    // involved.
    const auto missing = read_model_file(folder + "/none.mod");
    EXPECT_EQ(missing.error.code, io_error_code::cannot_open);
    // The system's own wording is asked for, not spelled out, so the test holds on platforms with
    // other texts.
    EXPECT_EQ(missing.error.text, "I/O Error 2: Unable to open model " + folder + "/none.mod - " + std::strerror(ENOENT));
}

TEST_F(SolidModels, FilteredVolume)
{
    T3DSolidModel& m = load("m.mod");
    // Each node stands for one cell of 10 * 10 * 2 = 200, and 60 of them give 12000. The two
    // limits are ignored while the first argument is false.
    EXPECT_DOUBLE_EQ(m.FilteredVolume(false, 0, 0), 12000);
    // Values 10 to 15 are six nodes; both ends count.
    EXPECT_DOUBLE_EQ(m.FilteredVolume(true, 10, 15), 1200);
    EXPECT_DOUBLE_EQ(m.FilteredVolume(true, 100, 200), 0);
    // A model with no node and no data must answer 0.
    T3DSolidModel unloaded(nullptr, "none");
    EXPECT_EQ(unloaded.FilteredVolume(false, 0, 0), 0);
}

TEST_F(SolidModels, ColourRangeFromSceneOrData)
{
    // The scene's range is used only when its minimum is below its maximum; an equal or reversed
    // pair falls back to the data's 0 to 59.
    struct row {
        double min, max, want_min, want_max;
    } rows[] = {{5, 20, 5, 20}, {7, 7, 0, 59}, {9, 3, 0, 59}};
    for (const row& r : rows) {
        scene_node n;
        T3DSolidModel m(&n, "M");
        m.DataFile = folder + "/m.mod";
        m.ColorMin = r.min;
        m.ColorMax = r.max;
        // The range is settled during loading, so the scene's values must be set before it.
        m.LoadData();
        EXPECT_EQ(m.ColorMin, r.want_min);
        EXPECT_EQ(m.ColorMax, r.want_max);
        // The range kept is the difference of the final ends, 15 for the first row and 59 for the
        // others.
        EXPECT_EQ(m.ColorRange, r.want_max - r.want_min);
    }
}

TEST_F(SolidModels, InformationLines)
{
    T3DSolidModel& m = load("m.mod");
    std::vector<std::string> lines;
    m.AddInfoLines(lines);
    // The last six lines are taken from the end, so lines listed ahead of them don't matter here.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    // Compared by prefix, so decimals or other text may follow the number.
    EXPECT_EQ(tail[0].rfind("Minimum Z = -10", 0), 0u) << tail[0];
    EXPECT_EQ(tail[1].rfind("Maximum Z = -2", 0), 0u) << tail[1];
    // The user sees the number of nodes, 5, although the model holds the last index, 4.
    EXPECT_EQ(tail[2].rfind("Z Nodes = 5", 0), 0u) << tail[2];
    EXPECT_EQ(tail[3], "");
    EXPECT_EQ(tail[4].rfind("Minimum Grade = 0", 0), 0u) << tail[4];
    EXPECT_EQ(tail[5].rfind("Maximum Grade = 59", 0), 0u) << tail[5];
}

// How many vertices each style draws, and the voxel faces of one node.
TEST_F(SolidModels, DrawingStyles)
{
    T3DSolidModel& m = load("m.mod");
    // Changes the type of the one shared model and draws into a new recorder, so the counts are
    // independent of each other.
    const auto vertices = [&](int type, bool fast = false) {
        m.ModelType = type;
        draw_test::recording_drawer rec;
        m.Draw(&rec, fast, 0);
        return count_prefix(rec.lines, "Vertex3fv");
    };
    // 60 nodes; wire segments: 3*4*4 along z + 3*5*3 along y + 4*5*2 along x.
    EXPECT_EQ(vertices(mtPoints), 60);
    // A voxel has six faces of four vertices.
    EXPECT_EQ(vertices(mtVoxels), 60 * 24);
    // A segment has two vertices: 133 segments make 266.
    EXPECT_EQ(vertices(mtWireFrame), 2 * (48 + 45 + 40));
    EXPECT_EQ(vertices(mtNone), 0);
    EXPECT_EQ(vertices(mtVoxels, true), 60);   // fast: points
    // Opaque, no filter: the six outer planes only.
    const int outer = 2 * (3 * 4 + 2 * 4 + 2 * 3);
    // The cells number 2 x 3 x 4, so the outer planes hold 2 * (12 + 8 + 6) = 52 quads and 208
    // vertices.
    EXPECT_EQ(vertices(mtXYZPlanes), 4 * outer);
    // The filter on: every node plane whose cells have four visible corners.
    m.FilterOn = true;
    // The limits let all values from 0 to 59 through. Nothing is hidden, but a filter that is on
    // makes the model draw its inner planes too and moves it to pass 1.
    m.FilterMin = -1;
    m.FilterMax = 100;
    // A changed filter shows only after the colours are applied again, since hidden nodes are
    // marked in them.
    m.ApplyColors();
    {
        draw_test::recording_drawer rec;
        m.ModelType = mtXYZPlanes;
        m.Draw(&rec, false, 1);   // see-through: the second pass
        // Three planes of 12 cells, four of 8 and five of 6 give 98 quads.
        EXPECT_EQ(count_prefix(rec.lines, "Vertex3fv"), 4 * (3 * 12 + 4 * 8 + 5 * 6));
    }
    // Hiding the nodes of value 59 (corner [2][3][4]) drops the one cell of each
    // outer plane through it and leaves that node's voxel out.
    m.FilterMax = 58;
    m.ApplyColors();
    EXPECT_EQ(vertices(mtXYZPlanes), 0);   // pass 0 skips a filtered model
    {
        draw_test::recording_drawer rec;
        m.Draw(&rec, false, 1);
        // A corner node touches one cell in each of the three directions, so 95 quads are left.
        EXPECT_EQ(count_prefix(rec.lines, "Vertex3fv"), 4 * (3 * 12 + 4 * 8 + 5 * 6 - 3));
    }
}

TEST_F(SolidModels, VoxelFacesAndNormals)
{
    // A single node at the origin. The spacings 2, 4 and 6 differ, so two swapped axes would be
    // noticed.
    test_env::write_file(folder + "/one.mod", model_text({0, 2, 0}, {0, 4, 0}, {0, 6, 0}, [](int, int, int) { return 1; }));
    T3DSolidModel& m = load("one.mod");
    m.ColorScheme = gcSolid;
    m.SolidColor = TColor4f{1, 0, 0, 1};
    m.ApplyColors();
    const solid_batch& box = m.Drawing(T3DSolidModel::voxels_drawing);
    ASSERT_EQ(box.size(), 24u);
    // The faces come in pairs along easting, northing (z) and elevation (y), the low side first.
    const float want[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}};
    for (int f = 0; f < 6; ++f)
        for (int v = 0; v < 4; ++v) {
            const size_t n = static_cast<size_t>(f * 4 + v);
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(box.normals[3 * n + a], want[f][a]) << f;
                // Each face's corners lie on its side of the box.
                if (want[f][a] != 0) {
                    // Component 1 is the elevation with spacing 6, and component 2 the northing
                    // with spacing 4. With the node at the origin, a corner lies at the normal
                    // times this half size.
                    const double half = (a == 0 ? 2 : a == 1 ? 6 : 4) * 0.49999999;
                    EXPECT_FLOAT_EQ(box.positions[3 * n + a], static_cast<float>(want[f][a] * half));
                }
            }
        }
}

TEST_F(SolidModels, DrawingsAreCachedUntilRecoloured)
{
    T3DSolidModel& m = load("m.mod", mtVoxels);
    draw_test::recording_drawer a, b;
    m.Draw(&a, false, 0);
    m.Draw(&b, false, 0);
    // The second draw reuses what the first one built, and both must send the same lines.
    EXPECT_EQ(m.DrawingsBuilt(), 1);
    EXPECT_EQ(a.lines, b.lines);
    m.SetTransparency(0.5);   // recolours
    draw_test::recording_drawer c;
    // At 0.5 the model belongs to the see-through pass, so pass 0 would record nothing to compare.
    m.Draw(&c, false, 1);
    EXPECT_EQ(m.DrawingsBuilt(), 2);
    // The alpha in the recorded colour shows that the new drawing was built from the new colours,
    // not just counted.
    EXPECT_NE(c.lines.at(2).find(" 0.5 value 0"), std::string::npos) << c.lines.at(2);
}

TEST_F(SolidModels, SliceCaptions)
{
    // Captions give positions, not indices: northing 100 + 3*25 = 175, easting 0 + 1*1 = 1,
    // elevation 5 + 1*0.5 = 5.5.
    test_env::write_file(folder + "/y.mod", model_text({0, 1, 1}, {100, 25, 4}, {5, 0.5, 1}, [](int, int, int) { return 1; }));
    T3DSolidModel& m = load("y.mod");
    struct row {
        int type, index;
        const char* caption;
        int image;
    } rows[] = {{stEast, 3, "East=West: 175.00", 23}, {stNorth, 1, "North-South: 1.00", 22},
                {stHorz, 1, "Horizontal: 5.50", 21}};
    for (const row& r : rows) {
        T3DSlice& s = add_slice(m, r.type, r.index);
        EXPECT_EQ(s.Name, r.caption);
        EXPECT_EQ(s.Node->text, r.caption);
        EXPECT_EQ(s.Node->image_index, r.image);
    }
    T3DSlice& oblique = add_slice(m, stHorz, 0);
    // An oblique slice has no single position to name it by, so UpdateCaption leaves its name
    // alone; the image still changes.
    oblique.Name = "kept";
    oblique.SetOrientation(stOblique);
    oblique.UpdateCaption();
    EXPECT_EQ(oblique.Name, "kept");
    EXPECT_EQ(oblique.Node->image_index, 16);
}

TEST_F(SolidModels, HorizontalSliceOfThreeHundredLevels)
{
    test_env::write_file(folder + "/tall.mod",
                         model_text({0, 1, 1}, {0, 1, 1}, {0, 2, 299}, [](int, int, int k) { return k; }));
    T3DSolidModel& m = load("tall.mod", mtNone);
    // An index above 255 shows that it is not cut down to a byte: 280 * 2 = 560.
    T3DSlice& s = add_slice(m, stHorz, 280);
    EXPECT_EQ(s.Name, "Horizontal: 560.00");
    draw_test::recording_drawer rec;
    m.Draw(&rec, false, 0);   // the model draws nothing itself, its slice is drawn
    // One cell filled as two triangles.
    EXPECT_EQ(count_prefix(rec.lines, "Vertex3d"), 6);
    // This corner lies on the diagonal, so both triangles use it.
    EXPECT_EQ(count_prefix(rec.lines, "Vertex3d 0 560 0"), 2);
    // The indices just outside 0 to 299. Such a slice is skipped without an error and sends no
    // call at all.
    for (int index : {-1, 300}) {
        s.SliceIndex = index;
        draw_test::recording_drawer none;
        m.Draw(&none, false, 0);
        EXPECT_TRUE(none.lines.empty()) << index;
    }
}

// A 2 x 2 x 1 cell model: the filled slice's cells with 0, 1 and 2 hidden corners.
TEST_F(SolidModels, FilledSliceCells)
{
    // The far corner holds the null value and so is hidden without any filter.
    test_env::write_file(folder + "/s.mod", model_text({0, 1, 1}, {0, 1, 1}, {0, 1, 1}, [](int i, int j, int) {
        return i == 1 && j == 1 ? -1e27 : i + j;
    }));
    T3DSolidModel& m = load("s.mod", mtNone);
    T3DSlice& s = add_slice(m, stHorz, 0);
    draw_test::recording_drawer rec;
    m.Draw(&rec, false, 0);
    // One hidden corner (c3): one triangle of c1, c2, c4.
    std::vector<std::string> v;
    for (const auto& l : rec.lines)
        if (l.rfind("Vertex3d", 0) == 0) v.push_back(l);
    // The triangle keeps the three visible corners of the cell; the hidden one at 1 0 1 is
    // missing.
    EXPECT_EQ(v, (std::vector<std::string>{"Vertex3d 0 0 0", "Vertex3d 1 0 0", "Vertex3d 0 0 1"}));
    // The slice's own filter hides a second corner: nothing.
    s.FilterOn = true;
    // Hides the corner of value 0. Together with the null corner that leaves two, too few for a
    // triangle.
    s.FilterMin = 0.5;
    s.FilterMax = 10;
    draw_test::recording_drawer none;
    m.Draw(&none, false, 0);
    EXPECT_EQ(count_prefix(none.lines, "Vertex3d"), 0);
}

// The parent's filter hides nodes in the slice's wire and points styles
// (their alpha is 0) but not in its filled style.
TEST_F(SolidModels, SliceUnderFilteredModel)
{
    T3DSolidModel& m = load("m.mod", mtNone);
    m.FilterOn = true;
    m.FilterMin = 0;
    // The lowest level holds the values 0 to 11, so 0 to 4 leaves five of its twelve nodes
    // visible.
    m.FilterMax = 4;
    m.ApplyColors();
    T3DSlice& s = add_slice(m, stHorz, 0);
    // The slice's own filter is off and its transparency is 1, so an alpha of 0 can only come from
    // the model.
    s.FilterOn = false;
    s.SetTransparency(1);
    const auto draw = [&](int fill) {
        s.FillType = fill;
        draw_test::recording_drawer rec;
        s.Draw(&rec, false, 0);
        // Counts the recorded colours by their alpha text.
        std::map<std::string, int> alphas;
        for (const auto& l : rec.lines)
            if (l.rfind("Color4fv", 0) == 0) {
                // "Color4fv r g b a value v": the fifth word.
                std::istringstream words(l);
                std::string w[5];
                for (auto& x : w) words >> x;
                ++alphas[w[4]];
            }
        return alphas;
    };
    const auto points = draw(ftPoints);
    EXPECT_EQ(points.at("0"), 12 - 5);
    EXPECT_EQ(points.at("1"), 5);
    const auto filled = draw(ftSolid);
    EXPECT_EQ(filled.count("0"), 0u);
    // The level has 2 x 3 = 6 cells of two triangles each, and every vertex sets its colour.
    EXPECT_EQ(filled.at("1"), 6 * 6);
    const auto wire = draw(ftWire);
    // If no colour had alpha 0, at would throw and fail the test as well.
    EXPECT_GT(wire.at("0"), 0);
}

TEST_F(SolidModels, SceneRoundTrip)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
        "<MODEL3D Enabled=\"y\"><NAME>Block</NAME><MODEL_NAME>m.mod</MODEL_NAME>"
        "<MODEL_TYPE Model_Type=\"mtVoxels\"><POINT_SIZE>3</POINT_SIZE><LINE_WIDTH>2</LINE_WIDTH></MODEL_TYPE>"
        "<COLOR_SCHEME Scheme=\"gcHot2Cold\"><QUALITY QualityType=\"cq16\"/></COLOR_SCHEME>"
        "<SMOOTH_FILL Enabled=\"y\"/><TRANSPARENCY>0.5</TRANSPARENCY>"
        "<SLICE Enabled=\"n\"><NAME>Cut</NAME><ORIENTATION SliceOrientation=\"stEast\"><SLICE_INDEX>2</SLICE_INDEX>"
        "</ORIENTATION><FILL_TYPE Fill_Type=\"ftPoints\"><POINT_SIZE>4</POINT_SIZE></FILL_TYPE></SLICE>"
        "</MODEL3D></GROUP></V3D>\n";
    // The scene names the model without a folder; it is found because both files lie in the same
    // one.
    test_env::write_file(folder + "/solid.xml", text);
    scene_document scene;
    message_scope messages;
    // A false result is the good one here.
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/solid.xml", false));
    // The text after the check is evaluated only when the check fails, so the first message is not
    // touched while the list is empty.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    // The file's group named Data does not become a node of its own: the model lies directly under
    // the fixed Data node.
    ASSERT_EQ(scene.tree.data_node().children.size(), 1u);
    // The box grown by half a spacing.
    EXPECT_NEAR(g_load_extent.elevation_min, -11, 1e-6);
    // The last node is at 100 + 2*10 = 120, and half a spacing adds 5. The elevation above is -10
    // - 1 in the same way.
    EXPECT_NEAR(g_load_extent.x_max, 125, 1e-6);

    const std::string saved = folder + "/saved.xml";
    scene_document again;
    // A fatal check inside the helper ends just the helper; this wrapper ends the test too, before
    // the casts below use a scene that was not reloaded.
    ASSERT_NO_FATAL_FAILURE(model_test::save_lint_and_reload(scene, saved, again));
    const scene_node& node = *again.tree.data_node().children.at(0);
    const auto& m = static_cast<const T3DSolidModel&>(*node.object);
    EXPECT_EQ(m.Name, "Block");
    EXPECT_EQ(m.ModelType, mtVoxels);
    EXPECT_EQ(m.PointSize, 3);
    EXPECT_EQ(m.LineWidth, 2);
    EXPECT_EQ(m.ColorScheme, gcHot2Cold);
    EXPECT_EQ(m.Quality, cq16);   // the quality held is written
    EXPECT_EQ(m.Transparency, 0.5);
    EXPECT_TRUE(m.SmoothFill);
    ASSERT_EQ(node.children.size(), 1u);
    const auto& s = static_cast<const T3DSlice&>(*node.children[0]->object);
    // A slice that is switched off is still written, and it comes back unchecked.
    EXPECT_FALSE(node.children[0]->checked);
    EXPECT_EQ(s.Name, "Cut");
    EXPECT_EQ(s.SliceType, stEast);
    EXPECT_EQ(s.SliceIndex, 2);
    EXPECT_EQ(s.FillType, ftPoints);
    EXPECT_EQ(s.PointSize, 4);
    // The slice must point to the reloaded model, not to the one in the first scene.
    EXPECT_EQ(s.ParentModel, &m);
}

TEST_F(SolidModels, ModelWhoseFileIsMissingIsDropped)
{
    test_env::write_file(folder + "/gone.xml",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" "
                         "Enabled=\"y\"><MODEL3D Enabled=\"y\"><NAME>Gone</NAME><MODEL_NAME>none.mod</MODEL_NAME>"
                         "</MODEL3D></GROUP></V3D>\n");
    scene_document scene;
    message_scope messages;
    // Declines the offer to browse for the missing file, so the load ends without a dialog.
    messages.answer = dialog_result::no;
    scene_xml_reader(scene).LoadXMLScene(folder + "/gone.xml", false);
    // The model's node goes as well, so no empty entry is left in the tree.
    EXPECT_TRUE(scene.tree.data_node().children.empty());
}

} // namespace
