// The perimeter cage: its box by each dimension method, the line
// positions of hand-worked ranges, the faces and their lines, the label
// groups, and the cases that draw no cage. Every document is validated
// against the viewer's DTD.
#include <algorithm>

#include "tests/striplogs/scene_test_support.h"

using namespace scene_test;

namespace {

// Each test starts from a box of 1000 by 100 by 10 with a different spacing per axis, so a mix-up
// of axes shows in the numbers. The settings go through settings_store, which the tests change
// further before they draw.
struct Cage : Scene {
    void SetUp() override
    {
        // The base set-up runs first, so that nothing it writes can replace the box set below.
        Scene::SetUp();
        cage_box("X", 0, 1000, 300);
        cage_box("Y", 0, 100, 50);
        cage_box("Z", 0, 10, 5);
    }
    // Writes the three keys of one axis and leaves the other two axes alone, so a test can change
    // a single axis and keep the rest of the fixture's box.
    static void cage_box(const std::string& axis, double min, double max, double spacing)
    {
        settings_store->write_float("CAGE", axis + "_MIN", min);
        settings_store->write_float("CAGE", axis + "_MAX", max);
        settings_store->write_float("CAGE", axis + "_SPACING", spacing);
    }
    // Writes all six face keys on each call: those named become true and the others false. A test
    // that loops over faces therefore never keeps a face from the round before, and an empty list
    // turns every face off.
    static void faces(std::initializer_list<const char*> on)
    {
        for (const char* key : {"NORTH", "SOUTH", "WEST", "EAST", "BASE", "TOP"})
            settings_store->write_bool("CAGE", key, std::find_if(on.begin(), on.end(), [&](const char* k) {
                                                     // The comparison goes through std::string because
                                                     // two const char* would be compared by address, not
                                                     // by their text.
                                                     return std::string(k) == key;
                                                 }) != on.end());
    }
    // The scene of one cage drawn by plot_perimeter_cage, validated.
    std::string cage_scene()
    {
        v3d_object scene;
        scene.plot_perimeter_cage();
        const std::string file = finished(scene);
        expect_valid(file);
        return file;
    }
};

// The element listing's lines below the first line equal to start, up to
// the next line at start's own indentation or less.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& start)
{
    // The start line must match whole, indentation included, and the first match is taken. Without
    // a match the result is empty, which callers see as a missing element.
    const auto at = std::find(lines.begin(), lines.end(), start);
    if (at == lines.end()) return {};
    const std::size_t depth = start.find_first_not_of(' ');
    std::vector<std::string> out;
    // For a start indented by 8, lines indented by 9 or more belong to the section and the first
    // with 8 or fewer ends it. A blank line does not end it, since find_first_not_of then returns
    // npos, which is larger than any depth.
    for (auto it = at + 1; it != lines.end() && it->find_first_not_of(' ') > depth; ++it) out.push_back(*it);
    return out;
}

// Returns what follows the prefix on each line that starts with it, in the order of the lines. If
// the prefix ends in a space, the next character must not be one: a prefix of eight spaces picks
// the lines indented by exactly eight and not their children. Lines equal to the prefix are left
// out, and the prefix must not be empty because its last character is read.
std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0 && l.size() > prefix.size() && (prefix.back() != ' ' || l[prefix.size()] != ' '))
            out.push_back(l.substr(prefix.size()));
    return out;
}

// Lines stand at multiples of the spacing, not at the ends of the box. With a spacing of 300 the
// next x after 900 would be 1200, so the edge at 1000 gets no line, while z = 10 gets one because
// it is a multiple of 5.
TEST_F(Cage, SpacedLinesStandAtMultiplesInsideTheBoxAndSpanIt)
{
    faces({"SOUTH"});
    settings_store->write_bool("CAGE", "PLOT_LINES", true);
    const std::vector<std::string> elements = dump(cage_scene());
    const std::vector<std::string> south = section(elements, "      GROUP Name=\"South Grid\" Enabled=\"y\"");
    ASSERT_FALSE(south.empty());
    // The vertical lines stand at x = 0, 300, 600 and 900 and run from the
    // base to the top; the horizontal lines at z = 0, 5 and 10 run the
    // whole width to 1000.
    const std::vector<std::string> vertical = section(south, "        LINES Enabled=\"y\"");
    // A face holds several LINES elements with the same opening line, and section would stop at
    // the first. The NAME line directly follows its opening line, so one step back from the wanted
    // name starts the copied list at the right element.
    const std::vector<std::string> verticals = section(
        std::vector<std::string>(std::find(south.begin(), south.end(), "          NAME = Vertical Lines") - 1,
                                 south.end()),
        "        LINES Enabled=\"y\"");
    // Each line is a pair of vertices, so every x appears twice, and in the next check z
    // alternates between the base at 0 and the top at 10.
    EXPECT_EQ(with_prefix(verticals, "            X = "),
              (std::vector<std::string>{"0.000000", "0.000000", "300.000000", "300.000000", "600.000000",
                                        "600.000000", "900.000000", "900.000000"}));
    EXPECT_EQ(with_prefix(verticals, "            Z = "),
              (std::vector<std::string>{"0.000000", "10.000000", "0.000000", "10.000000", "0.000000", "10.000000",
                                        "0.000000", "10.000000"}));
    const std::vector<std::string> horizontals = section(
        std::vector<std::string>(std::find(south.begin(), south.end(), "          NAME = Horizontal Lines") - 1,
                                 south.end()),
        "        LINES Enabled=\"y\"");
    // For the horizontal lines the roles change: x alternates between both ends of the box and z
    // repeats within each pair.
    EXPECT_EQ(with_prefix(horizontals, "            X = "),
              (std::vector<std::string>{"0.000000", "1000.000000", "0.000000", "1000.000000", "0.000000",
                                        "1000.000000"}));
    EXPECT_EQ(with_prefix(horizontals, "            Z = "),
              (std::vector<std::string>{"0.000000", "0.000000", "5.000000", "5.000000", "10.000000", "10.000000"}));
    // The south face lies in the plane of the smallest y, which is 0 in this box.
    for (const std::string& y : with_prefix(vertical, "            Y = ")) EXPECT_EQ(y, "0.000000");
}

TEST_F(Cage, LabelsOfAnOffsetRangeStartAtTheFirstMultipleInside)
{
    // Neither end of this range is a multiple of 100, so the labels run from 100 to 900. Y and Z
    // keep the values from SetUp.
    cage_box("X", 50, 950, 100);
    faces({"BASE"});
    settings_store->write_bool("CAGE", "PLOT_LABELS", true);
    settings_store->write_bool("CAGE", "PLOT_LEADERS", true);
    const std::vector<std::string> elements = dump(cage_scene());
    const std::vector<std::string> labels = section(elements, "      GROUP Name=\"Labels\" Enabled=\"y\"");
    // Only the base face: its four edges, in the table's order.
    EXPECT_EQ(with_prefix(labels, "        GROUP Name=\""),
              (std::vector<std::string>{"Southern Base\" Enabled=\"y\"", "Northern Base\" Enabled=\"y\"",
                                        "Eastern Base\" Enabled=\"y\"", "Western Base\" Enabled=\"y\""}));
    const std::vector<std::string> southern = section(labels, "        GROUP Name=\"Southern Base\" Enabled=\"y\"");
    const std::vector<std::string> captions = with_prefix(southern, "              CAPTION = ");
    // Nine labels are (900 - 100) / 100 + 1. The count is asserted because front and back below
    // need a list that is not empty.
    ASSERT_EQ(captions.size(), 9u);
    // One decimal for the range 50 to 950; format_real drops trailing
    // zeros after the first.
    EXPECT_EQ(captions.front(), "100.0");
    EXPECT_EQ(captions.back(), "900.0");
    // The first label: text 10 % of the box below and south of its anchor
    // on the edge (y 0, z 0), with leader lines.
    expect_block(southern, {
                               "          BMPTEXT Enabled=\"y\"",
                               "            NAME = 100.0",
                               "            FONT",
                               "              NAME = Arial",
                               "              SIZE = 8",
                               "              COLOR Red=\"0\" Green=\"0\" Blue=\"0\"",
                               "            TRANSPARENCY = 1.0",
                               "            LEADER_LINES Enabled=\"y\"",
                               "            TEXT_DATA",
                               "              CAPTION = 100.0",
                               "              VERTEX_3D",
                               "                X = 100.000000",
                               "                Y = -10.000000",
                               "                Z = -1.000000",
                               "              VERTEX_3D",
                               "                X = 100.000000",
                               "                Y = 0.000000",
                               "                Z = 0.000000",
                           });
    // The western base edge carries the y positions 0, 50 and 100 at x 50.
    const std::vector<std::string> western = section(labels, "        GROUP Name=\"Western Base\" Enabled=\"y\"");
    EXPECT_EQ(with_prefix(western, "              CAPTION = "), (std::vector<std::string>{"0.0", "50.0", "100.0"}));
}

TEST_F(Cage, EachFaceHasItsPanelOrOutlineAndItsTwoLineSets)
{
    // One face setting with what it must draw. The names first and second follow the order in the
    // document, which differs between the two level faces: the base has its north/south lines
    // first, the top its east/west lines.
    struct face_case {
        const char* key;
        const char* group;
        const char* first;
        const char* second;
        // The panel's first corner.
        const char* x;
        const char* y;
        const char* z;
    };
    // In each row the face's own plane fixes one coordinate and the other two are at their
    // maximum. The west face, for example, has x = 0 with y = 100 and z = 10.
    const face_case cases[] = {
        {"NORTH", "North Grid", "Horizontal Lines", "Vertical Lines", "1000.000000", "100.000000", "10.000000"},
        {"SOUTH", "South Grid", "Horizontal Lines", "Vertical Lines", "1000.000000", "0.000000", "10.000000"},
        {"WEST", "West Grid", "Horizontal Lines", "Vertical Lines", "0.000000", "100.000000", "10.000000"},
        {"EAST", "East Grid", "Horizontal Lines", "Vertical Lines", "1000.000000", "100.000000", "10.000000"},
        {"BASE", "Base Grid", "North/South Lines", "East/West Lines", "1000.000000", "100.000000", "0.000000"},
        {"TOP", "Top Grid", "East/West Lines", "North/South Lines", "1000.000000", "100.000000", "10.000000"},
    };
    settings_store->write_bool("CAGE", "PLOT_LINES", true);
    // Each face is drawn once as an outline and once as a panel. Only the first of its three
    // elements changes between the two; the line sets stay the same because PLOT_LINES is on
    // throughout.
    for (bool panels : {false, true}) {
        settings_store->write_bool("CAGE", "PLOT_PANELS", panels);
        for (const face_case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (panels ? " panels" : " outlines"));
            // Switches off the face of the previous round as well, so the scene holds the grid of
            // one face.
            faces({c.key});
            const std::vector<std::string> elements = dump(cage_scene());
            const std::vector<std::string> face =
                section(elements, std::string("      GROUP Name=\"") + c.group + "\" Enabled=\"y\"");
            // Eight spaces select the direct children of the face's group, which shows that there
            // are three elements and no more. The NAME lines checked next sit one level deeper.
            EXPECT_EQ(with_prefix(face, "        "),
                      (std::vector<std::string>{panels ? "TRI_LIST Enabled=\"y\"" : "LINES Enabled=\"y\"",
                                                "LINES Enabled=\"y\"", "LINES Enabled=\"y\""}));
            EXPECT_EQ(with_prefix(face, "          NAME = "),
                      (std::vector<std::string>{panels ? "Panel" : "Perimeter", c.first, c.second}));
            expect_block(face, {"          VERTEX_3D", std::string("            X = ") + c.x,
                                std::string("            Y = ") + c.y, std::string("            Z = ") + c.z});
            // A panel is in the panel colour, an outline in the line type's.
            EXPECT_EQ(face[2], panels ? "          COLOR Red=\"0\" Green=\"255\" Blue=\"0\""
                                      : "          COLOR Red=\"255\" Green=\"0\" Blue=\"0\"");
        }
    }
}

TEST_F(Cage, TheOutlineIsTheBoxAndAllTwelveLabelGroupsFollowTheFaces)
{
    // With no face on there are no edges to label, although PLOT_LABELS is true; the label group
    // is still written, but empty.
    faces({});
    settings_store->write_bool("CAGE", "PLOT_LABELS", true);
    {
        const std::vector<std::string> lines = raw_lines(cage_scene());
        // No face: the outline's cube and an empty label group.
        expect_block(lines, {"      <GROUP Name=\"Perimeter Cage\" Enabled=\"y\">",
                             "         <GROUP Name=\"Outline\" Enabled=\"y\">",
                             "            <GROUP Name=\"Cube\" Enabled=\"y\">", "               <LINES Enabled=\"y\">",
                             "                  <NAME>Edges</NAME>",
                             "                  <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>",
                             "                  <LINE_WIDTH>2</LINE_WIDTH>"});
        expect_block(lines, {"         </GROUP><!-- Outline -->", "         <GROUP Name=\"Labels\" Enabled=\"y\">",
                             "         </GROUP><!-- Labels -->", "      </GROUP><!-- Perimeter Cage -->"});
        // A cube has 12 edges with two vertices each. The count covers the whole file, so neither
        // a face nor a label may have added a vertex.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("<VERTEX_3D>") != std::string::npos; }),
                  24);
    }
    faces({"NORTH", "SOUTH", "WEST", "EAST", "BASE", "TOP"});
    const std::vector<std::string> elements = dump(cage_scene());
    const std::vector<std::string> labels = section(elements, "      GROUP Name=\"Labels\" Enabled=\"y\"");
    // Six faces with four edges each share every edge between two faces, so the twelve edges must
    // appear once each. The four base edges come first, then the four of the top, then the four
    // upright ones.
    EXPECT_EQ(with_prefix(labels, "        GROUP Name=\""),
              (std::vector<std::string>{
                  "Southern Base\" Enabled=\"y\"", "Northern Base\" Enabled=\"y\"", "Eastern Base\" Enabled=\"y\"",
                  "Western Base\" Enabled=\"y\"", "Southern Top\" Enabled=\"y\"", "Northern Top\" Enabled=\"y\"",
                  "Eastern Top\" Enabled=\"y\"", "Western Top\" Enabled=\"y\"", "Southwest\" Enabled=\"y\"",
                  "Northwest\" Enabled=\"y\"", "Northeast\" Enabled=\"y\"", "Southeast\" Enabled=\"y\""}));
    // The vertical edges carry the z positions, offset outward by 10 % of
    // each axis: the north-east edge stands at x 1000 + 100, y 100 + 10.
    const std::vector<std::string> northeast = section(labels, "        GROUP Name=\"Northeast\" Enabled=\"y\"");
    EXPECT_EQ(with_prefix(northeast, "              CAPTION = "),
              (std::vector<std::string>{"0.0", "5.0", "10.0"}));
    // The text of the lowest label keeps its z of 0 and moves only in x and y, as an upright edge
    // is labelled from the side. A label on a level edge moves down instead, as the southern base
    // edge shows with z = -1.
    expect_block(northeast, {"              VERTEX_3D", "                X = 1100.000000", "                Y = 110.000000",
                             "                Z = 0.000000"});
}

TEST_F(Cage, TheBoxComesFromTheProjectOrTheSceneByMethod)
{
    project_dimension_values dims;
    dims.Xmin = 0, dims.Xmax = 200, dims.Ymin = 0, dims.Ymax = 100, dims.Zmin = -50, dims.Zmax = 50;
    // The hook returns the address of the local dims, which therefore has to live through every
    // call that reads the project's dimensions.
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    faces({"SOUTH"});
    settings_store->write_bool("CAGE", "PLOT_LABELS", true);
    struct method_case {
        int method;
        const char* x_max;  // the box's east edge
        std::vector<std::string> x_labels;
    };
    // Method 0: 0..200, a tenth of the range per division (10), whose
    // major interval is 50; method 1: the extents of the scene's one
    // line, 10..95, 4.25 per division, major interval 25.
    const method_case cases[] = {
        {0, "200.000000", {"0.0", "50.0", "100.0", "150.0", "200.0"}},
        {1, "95.000000", {"25.0", "50.0", "75.0"}},
    };
    for (const method_case& c : cases) {
        SCOPED_TRACE(c.method);
        settings_store->write_integer("CAGE", "DIMENSION_METHOD", c.method);
        v3d_object scene;
        // Method 1 takes its box from what the scene already holds, so the line has to be written
        // before the cage. Method 0 gets the same line and must still report the project's 200 as
        // its largest x, not the line's 95.
        scene.write_line("Line", 0, 1, {10, 20, 30}, {95, 40, 31});
        scene.plot_perimeter_cage();
        EXPECT_EQ(scene.cage().x_max, c.method == 0 ? 200 : 95);
        const std::string file = finished(scene);
        expect_valid(file);
        const std::vector<std::string> labels = section(dump(file), "      GROUP Name=\"Labels\" Enabled=\"y\"");
        // The labels are the multiples of the major interval inside the box. For method 1 the
        // range 10 to 95 holds 25, 50 and 75, while 0 and 100 fall outside.
        EXPECT_EQ(with_prefix(section(labels, "        GROUP Name=\"Southern Base\" Enabled=\"y\""),
                              "              CAPTION = "),
                  c.x_labels);
        // The captions of method 1 end at 75 and do not show where the box ends, so the east edge
        // is looked for separately as the X of a vertex.
        EXPECT_TRUE(contains_line(dump(file), std::string("                X = ") + c.x_max));
    }
}

TEST_F(Cage, MethodsStepsAndEmptyScenesThatDefineNoBoxDrawNoCage)
{
    struct refused {
        int method;
        double spacing;
        const char* why;
    };
    // Each row has one reason to be refused. Method 3 comes with a usable spacing, and the two bad
    // spacings come with method 2, which the first message lists as valid. Method 1 fails because
    // nothing is written to the scene before the cage.
    const refused cases[] = {
        {3, 10, "No perimeter cage: CAGE DIMENSION_METHOD 3 is not 0, 1 or 2."},
        {2, 0, "No perimeter cage: the spacing of the lines must be greater than 0."},
        {2, -5, "No perimeter cage: the spacing of the lines must be greater than 0."},
        {1, 10, "No perimeter cage: the scene holds nothing to enclose."},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.why);
        settings_store->write_integer("CAGE", "DIMENSION_METHOD", c.method);
        // Only the Y spacing is spoiled; X and Z stay usable. One bad axis is enough to refuse the
        // whole cage.
        cage_box("Y", 0, 100, c.spacing);
        // The capture has to exist before the cage is drawn, since the reason is reported during
        // that call.
        test_env::status_capture status;
        v3d_object scene;
        scene.plot_perimeter_cage();
        EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), c.why), status.lines.end());
        // A refused cage does not stop the document: the file is still written and lacks only the
        // cage's group.
        const std::string file = finished(scene);
        EXPECT_FALSE(contains_line(raw_lines(file), "      <GROUP Name=\"Perimeter Cage\" Enabled=\"y\">"));
    }
}

TEST_F(Cage, FreeingTheWriterDrawsTheCageOnceIntoTheTopGroupWhenAsked)
{
    // The test never calls plot_perimeter_cage, so the cage found below comes from finishing the
    // scene with this setting on.
    settings_store->write_bool("CAGE", "PLOT_CAGE", true);
    v3d_object scene;
    scene.begin_group("Objects");
    scene.end_group("Objects");
    const std::vector<std::string> lines = raw_lines(finished(scene));
    EXPECT_EQ(count_lines(lines, "      <GROUP Name=\"Perimeter Cage\" Enabled=\"y\">"), 1u);
    // The cage closes directly before the top group and the document do. It is therefore the last
    // thing in the top group, after Objects and not inside it.
    expect_block(lines, {"      </GROUP><!-- Perimeter Cage -->", "   </GROUP>", "</V3D>"});
}

} // namespace
