// The four grid kinds: read from scene documents, placed, drawn into a
// recording back-end, and written back (checked by xmllint against the
// DTD and read again).
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/recording_drawer.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"
#include "viewer/window/tessellation.h"

namespace {

using scene_test::snippet;
using scene_test::vertex;

// Tests build grid objects directly on the shared node, without a scene, except for the round
// trip, which goes through whole documents. The usual order is to load, build the colour table,
// apply the colours and then draw into a recorder.
class SurfaceGrids : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_hooks().dtd_file = scene_test::source_dtd();
        folder = test_env::make_folder("surfaces");
        extent_reset_empty(g_load_extent);
        // 3 columns, 2 rows: x 0, 10, 20; y 0, 5; values 1 to 6.
        test_env::write_file(folder + "/small.grd", "0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
    }
    void TearDown() override
    {
        // Some tests point the direct drawer at a recorder on their own stack. It must be cleared
        // here, or the global would keep a pointer to an object that no longer exists.
        set_direct_drawer(nullptr);
        grid_hooks() = grid_services{};
        test_env::reset_services();
    }
    std::string folder;
    scene_node node;
};

// The third argument lets a test add a vertex beyond the two that a panel needs.
std::string corners(const std::string& a, const std::string& b, const std::string& extra = "")
{
    return "<CORNERS>" + a + b + extra + "</CORNERS>";
}

TEST_F(SurfaceGrids, VerticalGridNeedsTwoGoodCorners)
{
    struct row { std::string corners; bool read; };
    // One corner, or a second one without coordinates, is refused. A third corner is ignored,
    // which the value 5 rather than 9 for CornerB confirms. Leaving out the corners altogether is
    // accepted.
    const row rows[] = {
        {corners(vertex(0, 0, 10), ""), false},
        {corners(vertex(0, 0, 10), "<VERTEX_3D/>"), false},
        {corners(vertex(0, 0, 10), vertex(5, 5, 0), vertex(9, 9, 9)), true},
        {"", true},
    };
    for (const row& r : rows) {
        snippet doc("<VERTGRID><NAME>v</NAME>" + r.corners + "</VERTGRID>");
        T3DVerticalGrid g(&node, "");
        EXPECT_EQ(g.ReadXML(doc.root()), r.read) << r.corners;
        if (r.read && !r.corners.empty()) {
            // File X, Y, Z become easting, elevation, northing.
            EXPECT_EQ(g.CornerA.y, 10);
            EXPECT_EQ(g.CornerB.x, 5);
            EXPECT_EQ(g.CornerB.z, 5);
        }
    }
    // Unlike the accepted row without corners, this element has no NAME either, and that makes the
    // read fail.
    snippet empty("<VERTGRID/>");
    T3DVerticalGrid g(&node, "");
    EXPECT_FALSE(g.ReadXML(empty.root()));
}

// The first corner above the second: the first row stands at the second
// corner's elevation, the last at the first's.
TEST_F(SurfaceGrids, VerticalGridPlacement)
{
    T3DVerticalGrid g(&node, "v");
    // File, corners and colour settings are all in place before LoadAndPlace, which needs both the
    // grid's size and the corners to work out the steps.
    g.DataFile = folder + "/small.grd";
    g.CornerA = {100, 50, 200};   // easting, elevation, northing
    g.CornerB = {140, 10, 230};
    g.FillType = ftSolid;
    g.ColorScheme = gcCold2Hot;
    g.Quality = cq16;
    g.LoadAndPlace();
    ASSERT_TRUE(g.Placed());
    // Three columns leave two steps between the corners: eastings 100 to 140 give 40 / 2 = 20 and
    // northings 200 to 230 give 30 / 2 = 15. Two rows leave one step, the full height 50 - 10 =
    // 40.
    EXPECT_DOUBLE_EQ(g.ColumnStepX, 20);
    EXPECT_DOUBLE_EQ(g.ColumnStepY, 15);
    EXPECT_DOUBLE_EQ(g.RowStep, 40);
    g.BuildColorTable();
    g.ApplyColors();
    // The loop below would pass without checking anything if there were no triangles, so their
    // presence is asserted first.
    ASSERT_GT(g.TriangleCount, 0);
    float low = 1e9f, high = -1e9f;
    for (int t = 0; t < g.TriangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            // Heights and triangles are parallel arrays: entry t, k in both describes the same
            // vertex. The elevation is kept apart from the plan position.
            const float h = g.TriangleHeights[static_cast<size_t>(t)].h[k];
            low = std::min(low, h);
            high = std::max(high, h);
            // Every vertex lies on the line between the corners' plan positions.
            const TGridVertex& v = g.Triangles[static_cast<size_t>(t)].v[k];
            // In these vertices y is the northing, whereas in the corners y is the elevation. Both
            // sides are the fraction of the way from A to B: the middle column, at 120 and 215,
            // gives 0.5 on each.
            EXPECT_NEAR((v.x - 100) / 40, (v.y - 200) / 30, 1e-5);
        }
    // The lowest and highest vertices reach the two corner elevations, so the bands cover the
    // panel's full height.
    EXPECT_FLOAT_EQ(low, 10);
    EXPECT_FLOAT_EQ(high, 50);
    // The normal is horizontal, at right angles to the panel.
    EXPECT_NEAR(g.PlaneNormal.y, 0, 1e-6);
    // The dot product with the panel's plan direction, 40 east and 30 north, must vanish. Either
    // side is accepted: (0.6, 0, -0.8) gives 24 - 24 = 0, and so does its opposite.
    EXPECT_NEAR(g.PlaneNormal.x * 40 + g.PlaneNormal.z * 30, 0, 1e-5);

    // The blended drawing puts node [0][0] under corner A at B's elevation.
    g.Quality = cqLowest;
    draw_test::recording_drawer rec;
    g.Draw(&rec, false, 0);
    const auto first = std::find_if(rec.lines.begin(), rec.lines.end(),
                                    [](const std::string& l) { return l.rfind("Vertex3dv", 0) == 0; });
    // Guards the dereference on the next line in case the drawing sent no such vertex.
    ASSERT_NE(first, rec.lines.end());
    EXPECT_EQ(*first, "Vertex3dv 100 10 200");
}

TEST_F(SurfaceGrids, VerticalGridThatCannotBePlacedDrawsNothingAndSaysSo)
{
    // The last column index is 0, so the file holds one column of two rows and there is no column
    // step to spread between the corners.
    test_env::write_file(folder + "/column.grd", "0\n0\n0\n1\n10\n5\n1\n2\n");
    struct row { std::string file; TVertex3d b; };
    // The second case has a good grid, but both corners share easting 100 and northing 200, so the
    // panel has a height and no width.
    for (const row& r : {row{"column.grd", {140, 10, 230}}, row{"small.grd", {100, 10, 200}}}) {
        T3DVerticalGrid g(&node, "v");
        g.DataFile = folder + "/" + r.file;
        g.CornerA = {100, 50, 200};
        g.CornerB = r.b;
        g.FillType = ftSolid;
        g.LoadAndPlace();
        // Loading and placing are separate states: the data is read in both cases and only the
        // geometry is missing.
        ASSERT_TRUE(g.Loaded);
        EXPECT_FALSE(g.Placed());
        g.BuildColorTable();
        g.ApplyColors();
        draw_test::recording_drawer rec;
        // The same recorder serves as the direct drawer and as the argument of Draw, so output by
        // either route would be caught.
        set_direct_drawer(&rec);
        g.Draw(&rec, false, 0);
        EXPECT_TRUE(rec.lines.empty());
        std::vector<std::string> lines;
        g.AddInfoLines(lines);
        EXPECT_EQ(lines.back().rfind("Not drawn", 0), 0u) << lines.back();
    }
}

TEST_F(SurfaceGrids, ElevationGridNormalsAndBlendedDrawing)
{
    // A plane rising 1 per 10 eastwards: every normal (-0.1, 1, 0) scaled.
    test_env::write_file(folder + "/ramp.grd", "0\n0\n2\n2\n10\n10\n0\n0\n0\n1\n1\n1\n2\n2\n2\n");
    T3DElevGrid g(&node, "e");
    g.DataFile = folder + "/ramp.grd";
    g.LoadData();
    ASSERT_TRUE(g.NormalsReady);
    // The length of (-0.1, 1, 0) is the root of 0.01 + 1, about 1.005, so the components come to
    // about -0.0995 and 0.995. Border nodes must give the same result as the middle one.
    const double n = std::sqrt(1.01);
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j) {
            const TVector3f& v = g.NodeNormal(i, j);
            EXPECT_NEAR(v.x, -0.1 / n, 1e-6);
            EXPECT_NEAR(v.y, 1 / n, 1e-6);
            EXPECT_NEAR(v.z, 0, 1e-6);
        }
    g.FillType = ftSolid;
    g.ColorScheme = gcSolid;
    g.SolidColor = {0, 1, 0, 1};
    g.BuildColorTable();
    g.ApplyColors();
    draw_test::recording_drawer rec;
    g.Draw(&rec, false, 0);
    // Another back-end than the screen's collects the surface, named
    // after the grid file.
    ASSERT_GE(rec.lines.size(), 3u);
    // The name is the file's own, without folder or extension.
    EXPECT_EQ(rec.lines[1], "SetObjectName ramp");
    int vertices = 0;
    // The blank after the name keeps the Vertex3dv calls out of the count.
    for (const std::string& l : rec.lines) vertices += l.rfind("Vertex3d ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(vertices, 4 * 6);   // four cells of two triangles
}

TEST_F(SurfaceGrids, FlatGridBandedDrawingLeavesOutHiddenTriangles)
{
    T3DFlatGrid g(&node, "f");
    g.DataFile = folder + "/small.grd";
    g.LoadData();
    // The values 1 to 6 only choose colours on this kind of grid. The surface stands at the one
    // elevation, which is why each vertex below must have -7 as its middle coordinate.
    g.Elevation = -7;
    g.FillType = ftSolid;
    g.ColorScheme = gcCold2Hot;
    g.Quality = cq16;
    g.BuildColorTable();
    g.ApplyColors();
    draw_test::recording_drawer rec;
    g.Draw(&rec, false, 0);
    int vertices = 0;
    for (const std::string& l : rec.lines)
        if (l.rfind("Vertex3f", 0) == 0) {
            ++vertices;
            EXPECT_NE(l.find(" -7 "), std::string::npos) << l;
        }
    // Three separate vertices per triangle, with none shared, and no triangle left out while the
    // filter is off.
    EXPECT_EQ(vertices, 3 * g.TriangleCount);
    // Filtered out entirely: nothing passes the alpha test.
    g.FilterOn = true;
    // The range 100 to 200 lies wholly above the data's 1 to 6, so no value passes.
    g.FilterMin = 100;
    g.FilterMax = 200;
    // The colours were applied before the filter was set, so they are applied again before the
    // next drawing.
    g.ApplyColors();
    rec.lines.clear();
    g.Draw(&rec, false, 1);
    for (const std::string& l : rec.lines) EXPECT_NE(l.rfind("Vertex3f", 0), 0u) << l;
}

TEST_F(SurfaceGrids, DrapeMaskColourBlackMakesBlackPixelsTransparent)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // One white pixel among fifteen black ones gives the masked picture something that has to stay
    // opaque.
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/photo.bmp")));
    struct row { int32_t mask; int black_alpha; };
    // A mask of 0 is black and clears the black pixels; -1 means no mask, so black stays opaque at
    // 255.
    for (const row& r : {row{0, 0}, row{-1, 255}}) {
        T3DDrapeGrid g(&node, "d");
        g.BitmapFile = folder + "/photo.bmp";
        // The mask must be known before LoadImage, as it shows in the alpha of the texture made
        // there.
        g.MaskColor = r.mask;
        g.LoadImage();
        ASSERT_TRUE(g.HasTexture);
        EXPECT_FALSE(g.Invalid);
        const QImage& t = g.Texture.pixels;
        EXPECT_EQ(qAlpha(t.pixel(0, 0)), r.black_alpha) << r.mask;
        int opaque = 0;
        // The loops use the texture's own size instead of 4 by 4, so the check holds even if the
        // picture is scaled on loading.
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x) opaque += qAlpha(t.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 0);
    }
    // A file that is not an image: no texture, marked invalid, drawn as
    // blue points.
    test_env::write_file(folder + "/broken.bmp", "BMnot really");
    T3DDrapeGrid g(&node, "d");
    g.DataFile = folder + "/small.grd";
    g.LoadData();
    g.BitmapFile = folder + "/broken.bmp";
    g.LoadImage();
    EXPECT_TRUE(g.Invalid);
    draw_test::recording_drawer rec;
    set_direct_drawer(&rec);
    // With a null back-end the output goes to the direct drawer, which is why the recorder was
    // installed there first.
    g.Draw(nullptr, false, 0);
    ASSERT_GE(rec.lines.size(), 2u);
    EXPECT_EQ(rec.lines[1], "Color4f 0 0 1 1 value 0");
}

// A scene of the four kinds read, written, checked by xmllint, read back.
TEST_F(SurfaceGrids, SceneRoundTrip)
{
    // The picture has to be on disk before the scene is read, because the drape loads it by name
    // from the scene's folder.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/photo.bmp")));
    const std::string scheme =
        "<COLOR_SCHEME Scheme=\"gcHot2Cold\"><FILENAME></FILENAME><COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>"
        "<MIN_MAX_INTERVAL><MINIMUM_VALUE>2</MINIMUM_VALUE><MAXIMUM_VALUE>5</MAXIMUM_VALUE></MIN_MAX_INTERVAL>"
        "<QUALITY QualityType=\"cq32\"/></COLOR_SCHEME>";
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
        "<ELEVGRID Enabled=\"y\"><NAME>Top</NAME><GRID_NAME>small.grd</GRID_NAME>"
        "<FILL_TYPE Fill_Type=\"ftSolid\"/>" + scheme +
        "<SMOOTH_FILL Enabled=\"y\"/><FILTER Enabled=\"y\"><MINIMUM_VALUE>1.5</MINIMUM_VALUE>"
        "<MAXIMUM_VALUE>5.5</MAXIMUM_VALUE></FILTER><TRANSPARENCY>0.75</TRANSPARENCY></ELEVGRID>"
        "<FLATGRID Enabled=\"n\"><NAME>Flat</NAME><GRID_NAME>small.grd</GRID_NAME><ELEVATION>-12.5</ELEVATION>"
        "</FLATGRID>"
        "<VERTGRID Enabled=\"y\"><NAME>Wall</NAME><GRID_NAME>small.grd</GRID_NAME><ELEVATION>3</ELEVATION>"
        "<FILL_TYPE Fill_Type=\"ftSolid\"/><COLOR_SCHEME Scheme=\"gcCold2Hot\"><QUALITY QualityType=\"cq16\"/>"
        "</COLOR_SCHEME>" +
        corners(vertex(0, 0, 50), vertex(30, 40, 10)) +
        "</VERTGRID>"
        "<IMAGE_DRAPE Enabled=\"y\"><NAME>Photo</NAME><BITMAP_NAME>photo.bmp</BITMAP_NAME>"
        "<GRID_NAME>small.grd</GRID_NAME><TRANSPARENCY>0.5</TRANSPARENCY>"
        "<MASK_COLOR Enabled=\"y\" Red=\"0\" Green=\"0\" Blue=\"0\"/></IMAGE_DRAPE>"
        "</GROUP></V3D>\n";
    test_env::write_file(folder + "/grids.xml", text);
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(folder + "/grids.xml", false));
    // The streamed text is evaluated only when the expectation fails, that is when there is at
    // least one message, so index 0 exists whenever it is used.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
    const scene_node& data = scene.tree.data_node();
    ASSERT_EQ(data.children.size(), 4u);
    // The lowest elevation comes from the flat grid, although it is switched off: disabled objects
    // still count towards the extent.
    EXPECT_DOUBLE_EQ(g_load_extent.elevation_min, -12.5);
    // The wall's corners: file Z is the elevation, Y the northing.
    EXPECT_DOUBLE_EQ(g_load_extent.elevation_max, 50);
    // The wall's second corner supplies 40; the grid file's own y reaches only 5.
    EXPECT_DOUBLE_EQ(g_load_extent.northing_max, 40);

    const std::string saved = folder + "/saved.xml";
    ASSERT_FALSE(save_xml_scene(scene, saved));
    // Error text is merged into the output and followed by the exit status, so a clean run gives
    // the status line alone and a failure shows xmllint's own words.
    const std::string lint = test_env::command_output("xmllint --noout --nonet --dtdvalid '" + scene_test::source_dtd() +
                                                      "' '" + saved + "' 2>&1; echo status $?");
    EXPECT_EQ(lint, "status 0\n");
    const std::string written = test_env::read_file(saved);
    // The search starts at the wall, past the flat grid's element, which does write its elevation.
    // The input gave the wall an ELEVATION of 3, and it must not come back.
    EXPECT_EQ(written.find("<ELEVATION>", written.find("<VERTGRID")), std::string::npos);   // a wall writes none

    scene_document again;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    const scene_node& back = again.tree.data_node();
    ASSERT_EQ(back.children.size(), 4u);
    const auto& top = static_cast<const T3DElevGrid&>(*back.children[0]->object);
    EXPECT_EQ(top.Name, "Top");
    EXPECT_EQ(top.ColorScheme, gcHot2Cold);
    EXPECT_EQ(top.Quality, cq32);
    // The stored interval 2 to 5 must survive the reload and not be replaced by the data's range
    // of 1 to 6.
    EXPECT_EQ(top.ColorMin, 2);
    EXPECT_EQ(top.ColorMax, 5);
    EXPECT_EQ(gl_color_to_rgb(top.SolidColor), 0x00FF00);
    EXPECT_TRUE(top.SmoothFill);
    EXPECT_TRUE(top.FilterOn);
    EXPECT_EQ(top.FilterMax, 5.5);
    EXPECT_EQ(top.Transparency, 0.75);
    EXPECT_EQ(top.FillType, ftSolid);
    const auto& flat = static_cast<const T3DFlatGrid&>(*back.children[1]->object);
    EXPECT_EQ(flat.Elevation, -12.5f);
    // The Enabled state lives on the tree node, not on the grid object.
    EXPECT_FALSE(back.children[1]->checked);
    const auto& wall = static_cast<const T3DVerticalGrid&>(*back.children[2]->object);
    // Its ramp spans the data read after the element: the panel has bands.
    EXPECT_GT(wall.TriangleCount, 0);
    // The wall was given no interval, so its upper colour limit is the highest data value, 6.
    EXPECT_EQ(wall.ColorMax, 6);
    EXPECT_EQ(wall.CornerB.z, 40);
    EXPECT_EQ(wall.CornerA.y, 50);
    const auto& photo = static_cast<const T3DDrapeGrid&>(*back.children[3]->object);
    EXPECT_EQ(photo.MaskColor, 0);
    EXPECT_EQ(photo.Transparency, 0.5);
    EXPECT_TRUE(photo.HasTexture);
}

TEST_F(SurfaceGrids, KindsInformationLines)
{
    T3DDrapeGrid d(&node, "d");
    d.DataFile = folder + "/small.grd";
    // No such picture exists in this test; the information line needs only the name, and drops the
    // folder.
    d.BitmapFile = folder + "/photo.bmp";
    d.LoadData();
    std::vector<std::string> lines;
    d.AddInfoLines(lines);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[9], "Maximum Z = 6");
    EXPECT_EQ(lines[11], "Image = photo.bmp");

    T3DVerticalGrid v(&node, "v");
    // Corner A lies east of B and below it, so the minimum and maximum must be sorted, not taken
    // in corner order. No grid is loaded: the limits come from the corners alone, and Z is the
    // elevation, 50 from B.
    v.CornerA = {30, 5, 1};
    v.CornerB = {10, 50, 2};
    lines.clear();
    v.AddInfoLines(lines);
    EXPECT_EQ(lines[0], "Minimum X = 10");
    EXPECT_EQ(lines[1], "Maximum X = 30");
    EXPECT_EQ(lines[7], "Maximum Z = 50");
}

// Fakes of the evaluator entry points, recording one line a call.
struct plane_log {
    static inline std::vector<std::string> calls;
};

TEST_F(SurfaceGrids, ReferencePlaneOnEvaluators)
{
    grid_gl_functions& f = grid_gl();
    f.Enable = [](unsigned cap) { plane_log::calls.push_back("Enable " + std::to_string(cap)); };
    f.Disable = [](unsigned cap) { plane_log::calls.push_back("Disable " + std::to_string(cap)); };
    f.Map2f = [](unsigned, float u1, float u2, int us, int uo, float v1, float v2, int vs, int vo, const float* p) {
        // The two parameter ranges are logged as the sum of their lengths, so 0 to 1 in both
        // directions shows as 2.000000. Then come the 12 floats of the four control points.
        std::string line = "Map2f " + std::to_string(us) + " " + std::to_string(uo) + " " + std::to_string(vs) + " " +
                           std::to_string(vo) + " " + std::to_string(u2 - u1 + v2 - v1);
        for (int k = 0; k < 12; ++k) line += " " + std::to_string(static_cast<int>(p[k]));
        plane_log::calls.push_back(line);
    };
    f.MapGrid2f = [](int un, float, float, int vn, float, float) {
        plane_log::calls.push_back("MapGrid2f " + std::to_string(un) + " " + std::to_string(vn));
    };
    f.EvalMesh2 = [](unsigned mode, int, int i2, int, int j2) {
        plane_log::calls.push_back("EvalMesh2 " + std::to_string(mode) + " " + std::to_string(i2) + " " +
                                   std::to_string(j2));
    };
    f.Color4f = [](float r, float g, float b, float a) {
        char text[64];
        std::snprintf(text, sizeof text, "Color %.2f %.2f %.2f %.2f", r, g, b, a);
        plane_log::calls.push_back(text);
    };
    const TVertex3d a{0, 0, 0}, b{1, 0, 0}, c{1, 0, 1}, d{0, 0, 1};
    const TColor4f line{0, 0, 1, 0.3f}, fill{1, 1, 0, 1};
    plane_log::calls.clear();
    draw_reference_plane(a, b, c, d, 4, 3, line, fill, 0.2, false);
    // The points go out as a, b, d, c, because the patch is stored row by row: 3 floats from one
    // point to the next, 6 from one row to the next. The line's alpha of 0.3 is raised to 1.00.
    const std::vector<std::string> lines_only = {"Enable 3511", "Map2f 3 2 6 2 2.000000 0 0 0 1 0 0 0 0 1 1 0 1",
                                                 "MapGrid2f 4 3", "Color 0.00 0.00 1.00 1.00", "EvalMesh2 6913 4 3",
                                                 "Disable 3511"};
    EXPECT_EQ(plane_log::calls, lines_only);
    plane_log::calls.clear();
    draw_reference_plane(a, b, c, d, 4, 3, line, fill, 0.2, true);
    // Filling adds a colour and a mesh call to the six above. The fill comes first, with the
    // opacity argument 0.2 in place of its own alpha of 1, and the lines follow on top.
    ASSERT_EQ(plane_log::calls.size(), 8u);
    EXPECT_EQ(plane_log::calls[3], "Color 1.00 1.00 0.00 0.20");
    EXPECT_EQ(plane_log::calls[4], "EvalMesh2 6914 4 3");
    EXPECT_EQ(plane_log::calls[6], "EvalMesh2 6913 4 3");
    // The table of entry points is shared, so the fakes are taken out before another test draws
    // through it.
    reset_grid_gl_functions();
}

} // namespace
