// The surface-object builder: command files of buildings, roads, walls,
// markers, labels and groups against hand-worked corners and heights, on
// a flat elevation and over a surface grid; every scene is validated
// against the viewer's DTD by xmllint.
#include <cmath>
#include <sstream>

#include "core/message_box.h"
#include "striplogs/surface_objects.h"
#include "tests/striplogs/scene_test_support.h"

using namespace scene_test;

namespace {

// One named element of the scene with the vertices that follow its NAME.
struct scene_item {
    std::string name;
    std::vector<xyz_point> vertices;
};

double number_between(const std::string& line, const std::string& open, const std::string& close)
{
    const std::size_t a = line.find(open);
    const std::size_t b = line.find(close, a);
    std::istringstream in(line.substr(a + open.size(), b - a - open.size()));
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return v;
}

std::vector<scene_item> items_of(const std::vector<std::string>& lines)
{
    std::vector<scene_item> items;
    bool in_font = false;
    for (const std::string& line : lines) {
        if (line.find("<FONT>") != std::string::npos) in_font = true;
        if (line.find("</FONT>") != std::string::npos) in_font = false;
        if (const std::size_t at = line.find("<NAME>"); at != std::string::npos) {
            if (in_font) continue;
            const std::size_t end = line.find("</NAME>");
            items.push_back({line.substr(at + 6, end - at - 6), {}});
        } else if (line.find("<VERTEX_3D>") != std::string::npos && !items.empty()) {
            items.back().vertices.push_back({number_between(line, "<X>", "</X>"), number_between(line, "<Y>", "</Y>"),
                                             number_between(line, "<Z>", "</Z>")});
        }
    }
    return items;
}

std::vector<scene_item> named(const std::vector<scene_item>& items, const std::string& name)
{
    std::vector<scene_item> out;
    for (const scene_item& i : items)
        if (i.name == name) out.push_back(i);
    return out;
}

void expect_vertices(const scene_item& item, const std::vector<xyz_point>& expected)
{
    ASSERT_EQ(item.vertices.size(), expected.size()) << item.name;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(item.vertices[k].x, expected[k].x, 1e-6) << item.name << " vertex " << k;
        EXPECT_NEAR(item.vertices[k].y, expected[k].y, 1e-6) << item.name << " vertex " << k;
        EXPECT_NEAR(item.vertices[k].z, expected[k].z, 1e-6) << item.name << " vertex " << k;
    }
}

// A filled quadrilateral with corners a, b, c, d in order around it is
// written as the strip a, b, d, c.
std::vector<xyz_point> quad(xyz_point a, xyz_point b, xyz_point c, xyz_point d) { return {a, b, d, c}; }

struct SurfaceObjects : Scene {
    test_env::status_capture status;

    std::vector<std::string> build(const std::string& commands, bool warp = false, const std::string& grid = {},
                                   double elevation = 5)
    {
        const std::string input = project + "/objects.txt";
        test_env::write_file(input, commands);
        EXPECT_TRUE(build_surface_objects(input, warp, grid, elevation));
        EXPECT_EQ(viewer_calls.size(), 1u);
        if (viewer_calls.empty()) return {};
        expect_valid(viewer_calls.back());
        return raw_lines(viewer_calls.back());
    }
    bool said(const std::string& line) const
    {
        return std::find(status.lines.begin(), status.lines.end(), line) != status.lines.end();
    }
};

TEST_F(SurfaceObjects, AMissingInputFileIsAnErrorAndWritesNoScene)
{
    message_scope messages;
    EXPECT_FALSE(build_surface_objects(project + "/none.txt", false, {}, 0));
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The input file [" + project + "/none.txt] does not exist."});
    EXPECT_TRUE(viewer_calls.empty());
    EXPECT_FALSE(fs::exists(project + "/untitled.xml"));
}

TEST_F(SurfaceObjects, ABuildingHasWallsARoofItsAreaAndALabelAboveItsCentre)
{
    const auto lines = build("BUILDING:   Town    Hall\n"
                             "0 0\n20 0\n20 10\n0 10\n"
                             "END:\n");
    // The name keeps the blank after the keyword; blank runs become one.
    expect_block(lines, {"      <GROUP Name=\" Town Hall\" Enabled=\"y\">", "         <GROUP Name=\"Walls\" Enabled=\"y\">"});
    EXPECT_TRUE(contains_line(lines, "         <INFO>Area = 200.0</INFO>"));
    EXPECT_TRUE(said("Rendering  Town Hall..."));
    EXPECT_TRUE(said("processing BUILDING:"));
    const auto items = items_of(lines);
    const auto walls = named(items, "Wall Panel");
    ASSERT_EQ(walls.size(), 4u);
    // Base 5 (the elevation), top 15; the last panel closes back to the first point.
    expect_vertices(walls[0], quad({0, 0, 15}, {0, 0, 5}, {20, 0, 5}, {20, 0, 15}));
    expect_vertices(walls[3], quad({0, 10, 15}, {0, 10, 5}, {0, 0, 5}, {0, 0, 15}));
    const auto roof = named(items, "Triangle");
    double covered = 0;
    for (const scene_item& t : roof) {
        ASSERT_EQ(t.vertices.size(), 3u);
        for (const xyz_point& p : t.vertices) EXPECT_DOUBLE_EQ(p.z, 15);
        const xyz_point &a = t.vertices[0], &b = t.vertices[1], &c = t.vertices[2];
        covered += 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    EXPECT_NEAR(covered, 200.0, 1e-9);
    // The label: 50 above the base at the centre, its leader down to the base.
    const auto label = named(items, " Town Hall");
    ASSERT_EQ(label.size(), 1u);
    expect_vertices(label[0], {{10, 5, 55}, {10, 5, 5}});
}

TEST_F(SurfaceObjects, BuildingOptionsApplyToLaterBuildingsOnly)
{
    const auto lines = build("BUILDING: A\n0 0\n4 0\n4 4\n0 4\nEND:\n"
                             "building_height: 20\n"
                             "BUILDING_WALL_COLOR: Red\n"
                             "BUILDING_ROOF_COLOR: 65280\n"
                             "BUILDING_LABEL_FONT: Times New Roman\n"
                             "BUILDING_LABEL_SIZE: 14\n"
                             "BUILDING_LABEL_COLOR: 16711680\n"
                             "BUILDING_LABEL_LEADER: N\n"
                             "BUILDING_LABEL_X_OFFSET: 1.5\n"
                             "BUILDING_LABEL_Y_OFFSET: -2\n"
                             "BUILDING: B\n0 0\n4 0\n4 4\n0 4\nEND:\n"
                             "BUILDING_LABELS: F\n"
                             "BUILDING: C\n0 0\n4 0\n4 4\n0 4\n0 0\nEND:\n");
    const auto items = items_of(lines);
    const auto walls = named(items, "Wall Panel");
    // C repeats its first point: a panel of no width closes it.
    ASSERT_EQ(walls.size(), 4u + 4u + 5u);
    EXPECT_DOUBLE_EQ(walls[0].vertices[0].z, 15);
    EXPECT_DOUBLE_EQ(walls[4].vertices[0].z, 25);
    expect_vertices(walls.back(), quad({0, 0, 25}, {0, 0, 5}, {0, 0, 5}, {0, 0, 25}));
    // The label height stays 50 when only the building height changes.
    const auto b = named(items, " B");
    ASSERT_EQ(b.size(), 1u);
    expect_vertices(b[0], {{3.5, 0, 55}, {2, 2, 5}});
    EXPECT_TRUE(named(items, " C").empty()) << "labels are off for C";
    // The font name is the rest of its line without the blank before it.
    expect_block(lines, {"               <NAME>Times New Roman</NAME>", "               <SIZE>14</SIZE>",
                         "               <COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/>"});
    EXPECT_TRUE(contains_line(lines, "            <LEADER_LINES Enabled=\"n\"/>"));
    EXPECT_EQ(count_lines(lines, "               <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>"), 9u);
    EXPECT_EQ(count_lines(lines, "         <INFO>Area = 16.0</INFO>"), 3u);
}

TEST_F(SurfaceObjects, RoadsAreSegmentsOfTheirWidthWithConnectorsAtBends)
{
    const auto lines = build("ROAD_WIDTH: 6\nROAD_OFFSET: 0.5\nROAD_COLOR: 255\n"
                             "ROAD: Main\n0 0\n10 0\n10 10\nEND:\n");
    const auto items = items_of(lines);
    const auto segments = named(items, "Segment");
    ASSERT_EQ(segments.size(), 2u);
    const double z = 5.5;
    // East: the left side is north. Half-width 3.
    expect_vertices(segments[0], quad({0, 3, z}, {10, 3, z}, {10, -3, z}, {0, -3, z}));
    // North: the left side is west.
    expect_vertices(segments[1], quad({7, 0, z}, {7, 10, z}, {13, 10, z}, {13, 0, z}));
    const auto connectors = named(items, "Connector");
    ASSERT_EQ(connectors.size(), 1u);
    expect_vertices(connectors[0], quad({10, 3, z}, {7, 0, z}, {13, 0, z}, {10, -3, z}));
}

TEST_F(SurfaceObjects, OverASurfaceObjectsStandOnTheNearestNodeAndOffItOnTheElevation)
{
    // Nodes 10 + 3i + j over x 100..120 (spacing 10) and y 200..240 (20).
    const std::string grid = write_grid("ground.grd", false);
    const auto lines = build("CONE: 110 220 On\n"
                             "CONE: 500 500 Off\n"
                             "CYLINDER: 121 239 Edge\n"
                             "OBLATE: 100 200 Oblate\n"
                             "LABEL: 120 200 Here\n"
                             "WALL_HEIGHT: 2\n"
                             "WALL: Fence\n100 200\n120 200\n300 200\nEND:\n",
                             true, grid, -7);
    const auto items = items_of(lines);
    expect_vertices(named(items, " On").at(0), {{110, 220, 14}, {110, 220, 39}});
    expect_vertices(named(items, " Off").at(0), {{500, 500, -7}, {500, 500, 18}});
    expect_vertices(named(items, " Edge").at(0), {{121, 239, 18}, {121, 239, 68}});
    expect_vertices(named(items, " Oblate").at(0), {{100, 200, 10}});
    expect_vertices(named(items, " Here").at(0), {{130, 210, 66}, {120, 200, 16}});
    // The wall follows each point's ground and is not closed.
    const auto fence = named(items, "Wall Panel");
    ASSERT_EQ(fence.size(), 2u);
    expect_vertices(fence[0], quad({100, 200, 10}, {100, 200, 12}, {120, 200, 18}, {120, 200, 16}));
    expect_vertices(fence[1], quad({120, 200, 16}, {120, 200, 18}, {300, 200, -5}, {300, 200, -7}));
}

TEST_F(SurfaceObjects, AStraightRoadOverASurfaceIsCutIntoEqualPiecesWithoutConnectors)
{
    const std::string grid = write_grid("ground.grd", false);
    // 25 long over a spacing of 10: halved twice to 6.25, four pieces.
    const auto lines = build("ROAD: R\n100 200\n125 200\nEND:\n", true, grid, -7);
    const auto items = items_of(lines);
    const auto segments = named(items, "Segment");
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_TRUE(named(items, "Connector").empty());
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(segments[k].vertices[0].x, 100 + 6.25 * double(k), 1e-9);
        EXPECT_NEAR(segments[k].vertices[1].x, 100 + 6.25 * double(k + 1), 1e-9);
    }
    // The first piece's corners: y 201 and 199 are nearest row 0, x 100
    // column 0 and x 106.25 column 1.
    expect_vertices(segments[0], quad({100, 201, 10}, {106.25, 201, 13}, {106.25, 199, 13}, {100, 199, 10}));
    // x 125 is half way between columns 2 and 3 and goes to the even one,
    // the last column; the road ends on it.
    EXPECT_DOUBLE_EQ(segments[3].vertices[1].z, 16);

    // A pair that would take over 100,000 pieces is drawn whole.
    viewer_calls.clear();
    const auto far = named(items_of(build("ROAD: R\n100 200\n10000100 200\nEND:\n", true, grid, -7)), "Segment");
    ASSERT_EQ(far.size(), 1u);
    expect_vertices(far[0], quad({100, 201, 10}, {10000100, 201, -7}, {10000100, 199, -7}, {100, 199, 10}));
}

TEST_F(SurfaceObjects, ANodeWithoutAValueCountsAsOffTheGrid)
{
    grid_dimensions d;
    d.xmin = 0, d.xspacing = 10, d.ncols = 2;
    d.ymin = 0, d.yspacing = 10, d.nrows = 1;
    grid_object g;
    g.set_dimensions(d);
    g.set_node(0, 0, 3);
    g.set_node(1, 0, NULL_NODE);
    ASSERT_FALSE(g.save_to_file(project + "/holes.grd"));
    const auto items = items_of(build("CONE: 1 1 a\nCONE: 9 1 b\n", true, project + "/holes.grd", 2));
    EXPECT_DOUBLE_EQ(named(items, " a").at(0).vertices[0].z, 3);
    EXPECT_DOUBLE_EQ(named(items, " b").at(0).vertices[0].z, 2);
}

TEST_F(SurfaceObjects, ARoadOverAGridThatDoesNotLoadIsOneSegmentAPairOnTheElevation)
{
    message_scope messages;
    const auto lines = build("ROAD: R\n0 0\n100 0\nEND:\nCONE: 0 0 c\n", true, project + "/missing.grd", 3);
    EXPECT_FALSE(messages.texts().empty()) << "the grid reader says why";
    const auto items = items_of(lines);
    const auto segments = named(items, "Segment");
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_DOUBLE_EQ(segments[0].vertices[0].z, 3);
    EXPECT_DOUBLE_EQ(named(items, " c").at(0).vertices[0].z, 3);
}

TEST_F(SurfaceObjects, GroupsNestAndTheCommandFileEndsAtHaltOrItsEnd)
{
    const struct {
        const char* what;
        const char* commands;
        std::vector<std::string> names;
    } cases[] = {
        {"HALT ends reading", "CONE: 1 1 first\nhalt:\nCONE: 2 2 second\n", {" first"}},
        {"keywords in any case, comments and unknown keywords",
         ": a comment line\ncone: 1 1 first { a comment }\nSPHERE: 1 1 x\n\nCone: 2 2 second\n", {" first ", " second"}},
        // GROUP_END: holds "END:", so it also ends the list before it.
        // GROUP_END: holds "END:", so it ends the list and closes nothing;
        // the group is closed when the file is done.
        {"GROUP_END: ends a coordinate list",
         "GROUP_START: Site\nWALL: W\n0 0\n1 0\nGROUP_END: Site\nCONE: 3 3 after\n", {"Wall Panel", " after"}},
        {"a GROUP_END: without its start closes nothing", "GROUP_END: x\nCONE: 3 3 c\n", {" c"}},
        {"a list without END: runs to the end of the file", "WALL: W\n0 0\n1 0\n2 0\n", {"Wall Panel", "Wall Panel"}},
        {"an empty label writes nothing", "LABEL: 1 1\nLABEL: 1 1 text\n", {" text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        viewer_calls.clear();
        const auto lines = build(c.commands);
        std::vector<std::string> names;
        for (const scene_item& i : items_of(lines)) names.push_back(i.name);
        EXPECT_EQ(names, c.names);
    }
    viewer_calls.clear();
    const auto lines = build("GROUP_START: Outer\nGROUP_START: Inner\nCONE: 1 1 c\nGROUP_END: Inner\nGROUP_END: Outer\n");
    expect_block(lines, {"      <GROUP Name=\" Outer\" Enabled=\"y\">", "         <GROUP Name=\" Inner\" Enabled=\"y\">"});
    expect_block(lines, {"         </GROUP><!--  Inner -->", "      </GROUP><!--  Outer -->"});
}

TEST_F(SurfaceObjects, ABadFieldIsReportedAndReadingGoesOn)
{
    const auto lines = build("CONE_HEIGHT: tall\nCONE: 1 1 c\nCONE_COLOR: Yellowish\n");
    const auto items = items_of(lines);
    // The reader's value (0) stands.
    expect_vertices(named(items, " c").at(0), {{1, 1, 5}, {1, 1, 5}});
    EXPECT_TRUE(std::any_of(status.lines.begin(), status.lines.end(), [&](const std::string& l) {
        return l.find("objects.txt") != std::string::npos && l.find('1') != std::string::npos;
    }));
}

} // namespace
