// 2D plots as 3D scenes: the elevation of a point over a fixture grid
// (hand-worked inverse-distance values, nodes hit, points outside, null
// nodes), the densified lines, and whole conversions read back from the
// scene document (xmllint for the form, the vertices for the values).
#include <gtest/gtest.h>

#include <QImage>

#include <charconv>
#include <cmath>
#include <regex>

#include "core/global_obj.h"
#include "core/services.h"
#include "diagramprograms/routine_ids.h"
#include "core/grid_object.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/convert/plot_to_scene.h"
#include "scene/scene_writer.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

// The text of every element of that tag, in document order.
std::vector<std::string> elements(const std::string& text, const std::string& tag)
{
    // Gives each element from its opening tag up to, but not including, its closing tag. The
    // search is plain text: an element nested in one of the same name would end at the inner
    // closing tag.
    std::vector<std::string> out;
    size_t at = 0;
    const std::string open = "<" + tag, close = "</" + tag + ">";
    while ((at = text.find(open, at)) != std::string::npos) {
        // The character after the name tells a whole tag from a longer one with the same start: a
        // search for BITMAP must not stop at "<BITMAP_NAME>". At the very end of the text this
        // reads the string's terminating null, which is allowed.
        const char next = text[at + open.size()];
        if (next != ' ' && next != '>') {
            at += open.size();
            continue;
        }
        const size_t end = text.find(close, at);
        // An element that is never closed ends the search, and those found before it are still
        // returned.
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + close.size();
    }
    return out;
}

// Scene numbers use "." whatever the locale.
double scene_number(const std::string& text)
{
    // from_chars ignores the locale and leaves v alone on failure, so text that is not a number
    // reads as 0.
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::vector<xyz_point> vertices(const std::string& text)
{
    // Matches only X, Y and Z that follow each other with nothing between the tags. The pattern is
    // static because building a regex is slow and this runs for many elements.
    static const std::regex v("<X>([^<]*)</X><Y>([^<]*)</Y><Z>([^<]*)</Z>");
    std::vector<xyz_point> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), v); it != std::sregex_iterator(); ++it)
        out.push_back({scene_number((*it)[1]), scene_number((*it)[2]), scene_number((*it)[3])});
    return out;
}

// A 4 x 3 grid over x 0..30, y 0..20, spacing 10; node (i, j) = 100 +
// 10 i + j.
std::unique_ptr<grid_object> fixture_grid()
{
    auto g = std::make_unique<grid_object>();
    grid_dimensions d;
    d.xmin = 0, d.xmax = 30, d.xspacing = 10, d.ncols = 4;
    d.ymin = 0, d.ymax = 20, d.yspacing = 10, d.nrows = 3;
    g->set_dimensions(d);
    // Each node has a value of its own from 100 to 132 that tells where it lies: 121 is column 2,
    // row 1. A wrong node therefore shows in the expected numbers.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) g->set_node(i, j, 100 + 10 * i + j);
    return g;
}

// Sets up a project and floating conversion as the default; tests that need a grid call drape_over
// before they convert. The viewer hook only records the scene's name.
struct PlotToScene : conversion_fixture {
    std::string project;
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        conversion_fixture::SetUp();
        project = test_env::make_folder("Project");
        project.pop_back();
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
        settings_store->write_bool("VS2D_TO_VS3D", "FLOAT", true);
        settings_store->write_string("VS2D_TO_VS3D", "ELEVATION", "100");
        // Names a grid that does not exist, so a floating conversion that tried to read one would
        // show it.
        settings_store->write_string("VS2D_TO_VS3D", "GRID_NAME", path("no_such.grd"));
        // The offset counts only over a grid: draped points get 5 added, while floating ones stay
        // at exactly 100.
        settings_store->write_string("VS2D_TO_VS3D", "OFFSET", "5");
        settings_store->write_string("VS2D_TO_VS3D", "GROUP_TITLE", "Site plan");
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, as it was made after the base was set up.
        global_obj.reset();
        conversion_fixture::TearDown();
    }

    void drape_over(const std::string& grid_file)
    {
        // Changes only these two settings, so the offset of 5 from SetUp still applies to the
        // draped points.
        settings_store->write_bool("VS2D_TO_VS3D", "FLOAT", false);
        settings_store->write_string("VS2D_TO_VS3D", "GRID_NAME", grid_file);
    }
    std::string saved_fixture_grid()
    {
        const std::string file = path("site.grd");
        EXPECT_FALSE(fixture_grid()->save_to_file(file));
        return file;
    }
    // Converts and gives the scene's text, checked well formed by xmllint.
    std::string converted(const std::string& plot)
    {
        const io_error e = convert_plot_to_3d(plot);
        EXPECT_FALSE(e) << e.text;
        // The scene always gets this name in the project folder, so a second conversion would
        // write to the same file.
        const std::string scene = project + "/untitled.xml";
        // Expects one viewer call in all, so a test can use this helper only once unless it clears
        // viewer_calls.
        EXPECT_EQ(viewer_calls, std::vector<std::string>{scene});
        // Well formed and valid against the viewer's DTD.
        int status = 0;
        const std::string dtd = source_root() + "app/vistrex3d2006/Vistrex3D2006.dtd";
        const std::string out =
            test_env::command_output("xmllint --noout --nonet --dtdvalid '" + dtd + "' '" + scene + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return test_env::read_file(scene);
    }
    ov2dto3d_object converter()
    {
        return ov2dto3d_object(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    }
};

TEST_F(PlotToScene, ElevationOverTheGridHandWorked)
{
    ov2dto3d_object c(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    // With floating off, the elevation is the weighted grid value plus the offset, hence the "+ 5"
    // in the cases below.
    c.floating = false;
    c.offset = 5;
    // The converter takes over the grid, so each use needs a newly built one.
    c.set_grid(fixture_grid());
    // For (10, 5) the nodes 110 and 111 weigh 1/25 each and 100, 101, 120 and 121 weigh 1/125
    // each: (221/25 + 442/125) / (2/25 + 4/125) = 12.376 / 0.112 = 110.5. Points outside the grid
    // take the value of one nearest node, with no weighting.
    struct row {
        double x, y, expected;
        const char* why;
    } cases[] = {
        {10, 10, 111 + 5, "a node hit exactly"},
        {30, 0, 130 + 5, "the corner node"},
        // Four nodes at d2 = 50 each: their mean.
        {5, 5, (100 + 101 + 110 + 111) / 4.0 + 5, "half-way between four nodes"},
        // Columns 0..2, rows 0..1 around (1, 0): weights 1/25 and 1/125.
        {10, 5, 110.5 + 5, "on a column, half-way between rows"},
        {-5, 20, 102 + 5, "outside, west of the north-west node"},
        {40, -3, 130 + 5, "outside, beyond the south-east corner"},
        {-5, 15, 101 + 5, "outside, half-way between two rows: the first"},
        {45, 25, 132 + 5, "outside, beyond the north-east corner"},
    };
    for (const row& r : cases) EXPECT_NEAR(c.elevation_at(r.x, r.y), r.expected, 1e-9) << r.why;
    EXPECT_EQ(c.scene_point(10, 10).z, 116);
}

TEST_F(PlotToScene, NullNodesTakeNoPartInTheWeighting)
{
    auto grid = fixture_grid();
    // The first null lies right under the point that is asked for; the second is one of its
    // neighbours and also the nearest node to the outside point below.
    grid->set_node(1, 1, NULL_NODE);
    grid->set_node(0, 2, NULL_NODE);
    ov2dto3d_object c(source_root() + "System/ov_pat.pat", source_root() + "System/ov_sym.sym");
    c.floating = false;
    // No offset, so the results are the bare grid values.
    c.offset = 0;
    c.set_grid(std::move(grid));
    // On the null node (1, 1): its eight neighbours but (0, 2), weighted
    // by 1/100 (edges) and 1/200 (corners 100, 120, 122).
    const double edges = 101 + 121 + 110 + 112, corners = 100 + 120 + 122;
    // In numbers (4.44 + 1.71) / (0.04 + 0.015) = 6.15 / 0.055, about 111.82. The null nodes must
    // drop out of the divisor too, or the result would be too low.
    EXPECT_NEAR(c.elevation_at(10, 10), (edges / 100 + corners / 200) / (4.0 / 100 + 3.0 / 200), 1e-9);
    // Outside, the nearest node is null: the nearest defined one.
    EXPECT_NEAR(c.elevation_at(-5, 22), 101, 1e-9);

    auto empty = std::make_unique<grid_object>();
    grid_dimensions d;
    d.xmin = 0, d.xmax = 20, d.xspacing = 10, d.ncols = 3;
    d.ymin = 0, d.ymax = 20, d.yspacing = 10, d.nrows = 3;
    empty->set_dimensions(d);
    // Every node is made null first, then one corner is defined, so 7 is the only value that can
    // come out.
    empty->initialize(NULL_NODE);
    empty->set_node(2, 2, 7);
    c.set_grid(std::move(empty));
    // Nothing defined among the nine around (0, 0): the nearest defined
    // node, wherever it is.
    EXPECT_NEAR(c.elevation_at(1, 1), 7, 1e-9);
}

TEST_F(PlotToScene, FloatingPutsEveryVertexAtTheElevationAndReadsNoGrid)
{
    const std::string plot = path("plan.vs6");
    write_plot(plot, [](diagram_object& p) {
        p.write_line(0, line_type(0, 2, 255), 0, 0, 500, 0, true);
        add_polyline(p, 0, {{0, 0}, {300, 0}, {300, 300}}, line_type(0, 3, 65280));
        // The point list belongs to the plot object and may still hold the polyline's points, so
        // it is emptied before the polygon's own three are added.
        p.points.Clear();
        for (xy_point q : {xy_point{0, 0}, xy_point{100, 0}, xy_point{100, 100}}) p.points.Add(q);
        polyfill_fields fill;
        fill.BackgroundColour = 16711680;
        p.write_polyfill(0, line_type(0, 1, 0), fill, true);
        circle_fields circle;
        circle.Radius = 40;
        circle.BorderStyle = line_type(0, 1, 255);
        p.write_circle(0, {50, 60}, circle, 0, true);
        p.write_triangle_fill(65535, 0, 0, 0, 10, 0, 0, 10);
        text_fields text;
        text.Text = "Well 7";
        text.TextHeight = 10;
        // write_text hands back the text's bounds through these four; the test has no use for
        // them.
        double l, t, r, b;
        p.write_text(0, {20, 30}, text, l, t, r, b, true);
    });
    // The grid named does not exist: floating never reads it.
    const std::string scene = converted(plot);
    const std::vector<xyz_point> all = vertices(scene);
    ASSERT_FALSE(all.empty());
    // Exactly 100, without the offset of 5 and without a tolerance, since no weighting is done.
    for (const xyz_point& v : all) EXPECT_EQ(v.z, 100) << v.x << " " << v.y;

    // A long line stays one segment when floating.
    const std::vector<std::string> lines = elements(scene, "LINES");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("<NAME>Line</NAME>"), std::string::npos);
    // The line is 500 long, far more than a grid spacing of 10, but it needs no points in between
    // when there is no surface to follow.
    EXPECT_EQ(vertices(lines[0]).size(), 2u);
    // The polygon closes its ring.
    const std::vector<std::string> polygons = elements(scene, "POLYGON");
    ASSERT_EQ(polygons.size(), 1u);
    const std::vector<xyz_point> ring = vertices(polygons[0]);
    // Three points went in and the first is repeated at the end, which makes four.
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    // The polyline keeps its vertices; the circle is a disk a twentieth
    // of its radius thick in the border colour.
    const std::vector<std::string> polylines = elements(scene, "POLYLINE");
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(vertices(polylines[0]).size(), 3u);
    const std::vector<std::string> disks = elements(scene, "DISKS");
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_NE(disks[0].find("<NAME>Circle</NAME>"), std::string::npos);
    EXPECT_NE(disks[0].find("<RADIUS>40.000000</RADIUS>"), std::string::npos);
    // 40 / 20 = 2. The scene writes its numbers with six decimals, so the text is compared as it
    // stands.
    EXPECT_NE(disks[0].find("<THICKNESS>2.000000</THICKNESS>"), std::string::npos);
    EXPECT_NE(disks[0].find("<PLUNGE>90.000000</PLUNGE>"), std::string::npos);
    EXPECT_EQ(elements(scene, "TRIANGLE").size(), 1u);
    EXPECT_NE(scene.find("Well 7"), std::string::npos);
    EXPECT_NE(scene.find("<GROUP Name=\"Site plan\" Enabled=\"y\">"), std::string::npos);
}

TEST_F(PlotToScene, DrapedLinesFollowTheGrid)
{
    drape_over(saved_fixture_grid());
    const std::string plot = path("lines.vs6");
    write_plot(plot, [](diagram_object& p) {
        // Three spacings long, and one shorter than a spacing.
        p.write_line(0, line_type(0, 2, 255), 0, 10, 30, 10, true);
        p.write_line(0, line_type(0, 2, 255), 10, 0, 10, 5, true);
        add_polyline(p, 0, {{0, 20}, {20, 20}});
    });
    const std::string scene = converted(plot);

    const std::vector<std::string> polylines = elements(scene, "POLYLINE");
    // One is the long line, which becomes a polyline once it has points in between; the other is
    // the polyline itself.
    ASSERT_EQ(polylines.size(), 2u);
    // The line: its start, the points at one, two and three spacings,
    // its end; each on the node below it plus the offset.
    const std::vector<xyz_point> line = vertices(polylines[0]);
    // Five and not four: the point at three spacings falls on the end, and the end is written as
    // well, so x = 30 comes twice.
    ASSERT_EQ(line.size(), 5u);
    const double xs[] = {0, 10, 20, 30, 30}, zs[] = {101, 111, 121, 131, 131};
    for (size_t k = 0; k < line.size(); ++k) {
        EXPECT_NEAR(line[k].x, xs[k], 1e-9) << k;
        EXPECT_NEAR(line[k].y, 10, 1e-9) << k;
        EXPECT_NEAR(line[k].z, zs[k] + 5, 1e-9) << k;
    }
    // The polyline two spacings long: the points at one and two spacings
    // between its two vertices.
    const std::vector<xyz_point> edge = vertices(polylines[1]);
    // The same doubling at the far end: x runs 0, 10, 20, 20.
    ASSERT_EQ(edge.size(), 4u);
    EXPECT_NEAR(edge[2].x, 20, 1e-9);
    EXPECT_NEAR(edge[2].z, 122 + 5, 1e-9);
    EXPECT_NEAR(edge[1].x, 10, 1e-9);
    EXPECT_NEAR(edge[1].z, 112 + 5, 1e-9);
    // The short line is one segment: (10, 0) is a node, (10, 5) lies
    // half-way between two rows (110.5).
    const std::vector<std::string> segments = elements(scene, "LINES");
    // Only the short line is still a LINES element, so the long one was not written in both forms.
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<xyz_point> ends = vertices(segments[0]);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].z, 110 + 5, 1e-9);
    EXPECT_NEAR(ends[1].z, 110.5 + 5, 1e-9);
}

TEST_F(PlotToScene, QuadsSymbolsAndMissingPictures)
{
    drape_over(saved_fixture_grid());
    // A picture whose file is gone by the time of the conversion.
    const std::string picture = path("photo.png");
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    // Read while the file is still there, to be compared with the copy that the conversion makes.
    const std::string bytes = test_env::read_file(picture);
    const std::vector<TSymbolRec> library = load_symbol_library(source_root() + "System/ov_sym.sym");
    // Looks for the first symbol from number 1 on that has strokes; an empty one would leave
    // nothing to measure. The check after the loop guards the later library[number].
    int number = 1;
    while (number < int(library.size()) && library[number].segment_count == 0) ++number;
    ASSERT_LT(number, int(library.size()));

    const std::string plot = path("mixed.vs6");
    write_plot(plot, [&](diagram_object& p) {
        p.write_quad_fill(255, 0, 0, 0, 20, 0, 20, 20, 0, 20);
        raster_fields raster;
        raster.FileName = picture;
        p.write_raster_file(0, 0, 0, 30, 20, raster, true);
        symbol_fields symbol;
        symbol.Index = static_cast<uint16_t>(number);
        symbol.Width = 2;
        symbol.Height = 2;
        // The angle is set so that the test can show it has no effect: the strokes are expected
        // where an unrotated symbol has them.
        symbol.Angle = 45;
        p.write_symbol(0, {10, 10}, symbol, true);
    });
    // Removed after the plot has stored the picture and before the conversion, so the bytes can
    // only come from the plot.
    fs::remove(picture);
    const std::string scene = converted(plot);

    // Four triangles that share the quad's centroid (10, 10), a node.
    const std::vector<std::string> triangles = elements(scene, "TRIANGLE");
    ASSERT_EQ(triangles.size(), 4u);
    for (const std::string& t : triangles) {
        const std::vector<xyz_point> c = vertices(t);
        ASSERT_EQ(c.size(), 3u);
        // The centroid is the last vertex of each triangle. It lies on node (1, 1), so its height
        // is 111 + 5 = 116.
        EXPECT_EQ(c[2].x, 10);
        EXPECT_EQ(c[2].y, 10);
        EXPECT_NEAR(c[2].z, 116, 1e-9);
    }
    // The picture's bytes from the plot, beside the scene.
    EXPECT_EQ(test_env::read_file(project + "/copy_of_photo.png"), bytes);
    const std::vector<std::string> bitmaps = elements(scene, "BITMAP");
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_NE(bitmaps[0].find("<NAME>photo.png</NAME>"), std::string::npos);
    EXPECT_NE(bitmaps[0].find("<BITMAP_NAME>copy_of_photo.png</BITMAP_NAME>"), std::string::npos);
    const std::vector<xyz_point> corners = vertices(bitmaps[0]);
    ASSERT_EQ(corners.size(), 4u);
    // The third corner is the picture's far corner (30, 20), which is the grid's last node, 132.
    EXPECT_NEAR(corners[2].z, 132 + 5, 1e-9);
    // The symbol's strokes, unrotated, about its position.
    const TSymbolRec& s = library[number];
    std::vector<xyz_point> strokes;
    // Strokes may come out as LINES or, when they are longer than a spacing, as POLYLINE, so both
    // are gathered.
    for (const std::string& l : elements(scene, "LINES"))
        for (const xyz_point& v : vertices(l)) strokes.push_back(v);
    for (const std::string& l : elements(scene, "POLYLINE"))
        for (const xyz_point& v : vertices(l)) strokes.push_back(v);
    ASSERT_FALSE(strokes.empty());
    // Symbol coordinates are scaled by the size over 10: with a width of 2, an x1 of 5 would land
    // at 10 + 5 * 2 / 10 = 11.
    EXPECT_NEAR(strokes[0].x, 10 + s.segments[0].x1 * 2 / 10.0, 1e-9);
    EXPECT_NEAR(strokes[0].y, 10 + s.segments[0].y1 * 2 / 10.0, 1e-9);
}

TEST_F(PlotToScene, AGridThatCannotBeReadBeginsNoScene)
{
    drape_over(path("missing.grd"));
    const std::string plot = path("one.vs6");
    write_plot(plot, [](diagram_object& p) { p.write_line(0, line_type(0, 1, 0), 0, 0, 5, 5, true); });
    const io_error e = convert_plot_to_3d(plot);
    EXPECT_TRUE(e);
    EXPECT_NE(e.text.find("missing.grd"), std::string::npos) << e.text;
    // The grid is read before the scene is begun, so a failure leaves neither a half-written file
    // nor a viewer call.
    EXPECT_FALSE(fs::exists(project + "/untitled.xml"));
    EXPECT_TRUE(viewer_calls.empty());
}

TEST_F(PlotToScene, TheCommandConvertsItsInputFile)
{
    const std::string plot = path("cmd.vs6");
    write_plot(plot, [](diagram_object& p) { p.write_line(0, line_type(0, 1, 0), 0, 0, 5, 5, true); });
    // The input file is kept under VSD_TO_VS3D, while the other settings of the conversion are
    // under VS2D_TO_VS3D; the two names differ by one character.
    settings_store->write_string("VSD_TO_VS3D", "INPUT_FILE", plot);
    // Registration has to come before the lookup, which gives a null pointer for a routine it does
    // not know.
    register_plot_to_scene_routine();
    const auto* routine = find_routine(routine::e1_object::plot_to_3d);
    ASSERT_NE(routine, nullptr);
    collecting_run_context context;
    EXPECT_FALSE((*routine)(context).failed());
    EXPECT_EQ(viewer_calls, std::vector<std::string>{project + "/untitled.xml"});
    EXPECT_EQ(elements(test_env::read_file(project + "/untitled.xml"), "LINES").size(), 1u);
}

TEST(RasterBaseName, KeepsOnlyAPlainFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Maps\\photo.jpg", "photo.jpg"}, {"/data/air/photo.png", "photo.png"},
        {"photo.bmp", "photo.bmp"},         {"..", ""},
        {"pictures/..", ""},                {"C:\\Maps\\", ""},
        {"", ""},
    };
    // Both "\\" and "/" count as separators on any platform, since a plot may carry a path from
    // another system. A path that ends in a separator or in ".." gives an empty name, so ".."
    // never passes for a file.
    for (const auto& [name, base] : cases) EXPECT_EQ(raster_base_name(name), base) << name;
}

} // namespace
