// Pointers, urchingrams and prismgrams read back from the finished scene:
// arrow and prism points against hand-worked trigonometry (x = L cos i
// sin a, y = L cos i cos a, z = L sin i), the mirrored second glyph of the
// bidirectional diagrams, the colour rules of the two passes, and the
// group names under both decimal separators.
#include <cmath>

#include "boreholedb/project_dimensions.h"
#include "striplogs/routine_ids.h"
#include "scene/scene_objects.h"
#include "tests/striplogs/scene_tree_support.h"

using namespace scene_test;
using namespace scene_tree;

namespace {

xyz_point along(double azimuth, double inclination, double length)
{
    const double a = azimuth * M_PI / 180, i = inclination * M_PI / 180;
    return {length * std::cos(i) * std::sin(a), length * std::cos(i) * std::cos(a), length * std::sin(i)};
}

xyz_point plus(const xyz_point& p, const xyz_point& q) { return {p.x + q.x, p.y + q.y, p.z + q.z}; }
xyz_point negated(const xyz_point& p) { return {-p.x, -p.y, -p.z}; }

struct Directions : Scene {
    template <class Steps>
    tree scene_of(Steps steps)
    {
        std::string file;
        {
            v3d_object scene;
            steps(scene);
            file = finished(scene);
        }
        expect_valid(file);
        return tree(file);
    }
};

// The diagram size of the default project box 0..100 on each axis: its
// diagonal. Cone height 1 %, cone radius 0.5 %, tube radius 0.2 % of it.
const double diagram = 100 * std::sqrt(3.0);
const double cone_height = 0.01 * diagram;

pointer_options pointer_settings()
{
    pointer_options o;
    o.title_column = 0, o.colour_column = 1, o.x_column = 2, o.y_column = 3, o.z_column = 4;
    o.direction_column = 5, o.inclination_column = 6, o.length_column = 7;
    o.group_name = "Pointers";
    o.multiplier = 1;
    o.tube_radius = 0.2, o.cone_radius = 0.5, o.cone_height = 1;
    o.font.name.set("Arial");
    o.font.size = 10;
    return o;
}

TEST_F(Directions, PointersRunFromTheirPointWithTheConeAtTheEnd)
{
    pointer_options o = pointer_settings();
    o.labels = true;
    o.label_offset = {1, 0, -0.5};
    const datasheet_cells sheet = sheet_of({
        {"Name", "Colour", "X", "Y", "Z", "Dir", "Inc", "Len"},
        {"Up north", "255", "100", "200", "300", "0", "30", "100"},
        {"Stub", "", "0", "0", "0", "90", "0", "1"},
        {"Nowhere", "255", "0", "", "0", "90", "0", "4"},
    });
    ASSERT_NEAR(project_diagram_size(), diagram, 1e-9);
    const tree t = scene_of([&](v3d_object& s) { s.plot_pointers(sheet, o); });
    const std::size_t group = t.groups("Pointers").at(0);
    EXPECT_TRUE(t.groups("Nowhere").empty());

    const std::size_t up = t.groups("Up north").at(0);
    ASSERT_GT(up, group);
    const std::size_t tube = t.all("CYLINDERS", up).at(0), cone = t.all("CONES", up).at(0);
    EXPECT_EQ(t.child_text(tube, "NAME"), "Cylinder");
    EXPECT_EQ(t.elements[t.all("CAPPED", tube)[0]].attributes, "Enabled=\"y\"");
    EXPECT_EQ(t.child_text(t.all("CYLINDER", tube)[0], "RADIUS"), "0.346410");
    EXPECT_EQ(t.child_text(cone, "RADIUS"), "0.866025");
    const xyz_point base{100, 200, 300};
    std::vector<xyz_point> shaft = t.vertices(tube);
    expect_point(shaft[0], base);
    expect_point(shaft[1], plus(base, along(0, 30, 100 - cone_height)));
    std::vector<xyz_point> tip = t.vertices(cone);
    expect_point(tip[0], plus(base, along(0, 30, 100 - cone_height)));
    expect_point(tip[1], plus(base, along(0, 30, 100)));
    EXPECT_EQ(colour_of(t, tube), "Red=\"255\" Green=\"0\" Blue=\"0\"");
    // The label two cone radii above the point, moved by the offset (one
    // per cent east, half a per cent down).
    const std::vector<std::size_t> label = t.all("TEXT_DATA", up, t.end_of(up));
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(t.child_text(label[0], "CAPTION"), "Up north");
    expect_point(t.vertices(label[0])[0], {100 + 0.01 * diagram, 200, 300 + 2 * 0.005 * diagram - 0.005 * diagram});
    expect_point(t.vertices(label[0])[1], base);

    // Shorter than the cone: the shaft points back behind the base; the
    // empty colour cell draws black.
    const std::size_t stub = t.groups("Stub").at(0);
    shaft = t.vertices(t.all("CYLINDERS", stub).at(0));
    expect_point(shaft[0], {0, 0, 0});
    expect_point(shaft[1], {1 - cone_height, 0, 0});
    tip = t.vertices(t.all("CONES", stub).at(0));
    expect_point(tip[1], {1, 0, 0});
    EXPECT_EQ(colour_of(t, stub), "Red=\"0\" Green=\"0\" Blue=\"0\"");
}

TEST_F(Directions, PointerColoursAndFixedLengths)
{
    const datasheet_cells sheet = sheet_of({
        {"Name", "Colour", "X", "Y", "Z", "Dir", "Inc", "Len"},
        {"Short", "", "0", "0", "0", "90", "0", "1"},
        {"Long", "65280", "0", "0", "0", "90", "0", "3"},
        {"No length", "", "0", "0", "0", "90", "0", ""},
    });
    pointer_options o = pointer_settings();
    // A fixed colour holds for every row, empty colour cells or not.
    o.fixed_colour = true;
    o.colour = 16711680;
    o.fixed_length = true;
    o.length = 5;
    tree t = scene_of([&](v3d_object& s) { s.plot_pointers(sheet, o); });
    for (const char* name : {"Short", "Long", "No length"}) {
        const std::size_t g = t.groups(name).at(0);
        EXPECT_EQ(colour_of(t, g), "Red=\"0\" Green=\"0\" Blue=\"255\"") << name;
        expect_point(t.vertices(t.all("CONES", g).at(0))[1], {0.05 * diagram, 0, 0});
    }
    // By value over the range of the lengths 1 to 3: magenta at the
    // bottom, red at the top; a row without a length takes the spectrum
    // below it.
    o.fixed_colour = false;
    o.automatic_colour = true;
    o.fixed_length = false;
    o.multiplier = 10;
    t = scene_of([&](v3d_object& s) { s.plot_pointers(sheet, o); });
    EXPECT_EQ(colour_of(t, t.groups("Short").at(0)), "Red=\"255\" Green=\"0\" Blue=\"255\"");
    EXPECT_EQ(colour_of(t, t.groups("Long").at(0)), "Red=\"255\" Green=\"0\" Blue=\"0\"");
    expect_point(t.vertices(t.all("CONES", t.groups("Long").at(0)).at(0))[1], {30, 0, 0});
    // All lengths equal: a zero range, which the spectrum shows black.
    const datasheet_cells equal = sheet_of({
        {"Name", "Colour", "X", "Y", "Z", "Dir", "Inc", "Len"},
        {"A", "255", "0", "0", "0", "90", "0", "2"},
        {"B", "255", "5", "0", "0", "90", "0", "2"},
    });
    t = scene_of([&](v3d_object& s) { s.plot_pointers(equal, o); });
    for (const char* name : {"A", "B"})
        EXPECT_EQ(colour_of(t, t.groups(name).at(0)), "Red=\"0\" Green=\"0\" Blue=\"0\"") << name;
}

urchingram_options urchin_settings()
{
    urchingram_options o;
    o.color_column = 0, o.direction_column = 1, o.inclination_column = 2, o.length_column = 3;
    o.group_name = "Urchin";
    o.multiplier = 2;
    o.tube_radius = 0.1, o.cone_radius = 0.4, o.cone_height = 3;
    return o;
}

TEST_F(Directions, UrchingramArrowsRadiateFromTheOriginAndMirrorWhenBidirectional)
{
    const datasheet_cells sheet = sheet_of({
        {"Colour", "Dir", "Inc", "Len"},
        {"255", "200", "-30", "10"},
        {"255", "90", "15", "5"},
        {"255", "90", "", "5"},
    });
    urchingram_options o = urchin_settings();
    o.bidirectional = true;
    const tree t = scene_of([&](v3d_object& s) { s.plot_urchingram(sheet, o); });
    ASSERT_EQ(t.groups("Urchin").size(), 1u);
    const std::size_t row = t.groups("Azi=200.0 Inc=-30.0").at(0);
    const std::vector<std::size_t> tubes = t.all("CYLINDERS", row, t.end_of(row));
    const std::vector<std::size_t> cones = t.all("CONES", row, t.end_of(row));
    ASSERT_EQ(tubes.size(), 2u);
    ASSERT_EQ(cones.size(), 2u);
    // Unscaled sizes: the shaft is the length x multiplier, the cone beyond.
    expect_point(t.vertices(tubes[0])[0], {0, 0, 0});
    expect_point(t.vertices(tubes[0])[1], along(200, -30, 20));
    expect_point(t.vertices(cones[0])[1], along(200, -30, 23));
    EXPECT_EQ(t.child_text(t.all("CYLINDER", tubes[0])[0], "RADIUS"), "0.100000");
    EXPECT_EQ(t.child_text(cones[0], "RADIUS"), "0.400000");
    // The second arrow at direction 20 with the inclination negated: the
    // first turned through the origin.
    expect_point(t.vertices(tubes[1])[1], along(20, 30, 20));
    expect_point(t.vertices(tubes[1])[1], negated(along(200, -30, 20)));
    expect_point(t.vertices(cones[1])[1], negated(along(200, -30, 23)));
    // 90 turns to 270.
    const std::size_t east = t.groups("Azi=90.0 Inc=15.0").at(0);
    expect_point(t.vertices(t.all("CYLINDERS", east, t.end_of(east)).at(1))[1], along(270, -15, 10));
    EXPECT_EQ(t.all("CYLINDERS").size(), 4u);
}

TEST_F(Directions, UrchingramNamesAreTheSameInEveryLocale)
{
    comma_locale german;
    const datasheet_cells sheet = sheet_of({{"Colour", "Dir", "Inc", "Len"}, {"", "12,25", "-7", "1"}});
    urchingram_options o = urchin_settings();
    o.automatic_color = true;
    const tree t = scene_of([&](v3d_object& s) { s.plot_urchingram(sheet, o); });
    // The cell reads with the locale's comma; 12.25 rounds to the even
    // 12.2; the group name has the file-number text's point.
    ASSERT_EQ(t.groups("Azi=12.2 Inc=-7.0").size(), 1u);
    EXPECT_EQ(t.all("CYLINDERS").size(), 1u);
}

prismgram_options prism_settings()
{
    prismgram_options o;
    o.color_column = 0, o.min_inclination_column = 1, o.max_inclination_column = 2;
    o.min_azimuth_column = 3, o.max_azimuth_column = 4, o.length_column = 5;
    o.group_name = "Prisms";
    o.multiplier = 2;
    return o;
}

TEST_F(Directions, PrismgramWedgesSpanTheirAnglesAndMirrorAcrossTheOrigin)
{
    const datasheet_cells sheet = sheet_of({
        {"Colour", "MinInc", "MaxInc", "MinAzi", "MaxAzi", "Len"},
        {"65280", "10", "30", "200", "220", "5"},
        {"65280", "10", "30", "200", "", "5"},
    });
    prismgram_options o = prism_settings();
    o.bidirectional = true;
    const tree t = scene_of([&](v3d_object& s) { s.plot_prismgram(sheet, o); });
    const std::size_t row = t.groups("Inc=10.0 to 30.0 Azi=200.0 to 220.0").at(0);
    const std::vector<std::size_t> triangles = t.all("TRIANGLE", row, t.end_of(row));
    ASSERT_EQ(triangles.size(), 12u);  // four sides and a flat top of two, twice
    EXPECT_EQ(t.all("TRIANGLE").size(), 12u);
    const xyz_point o0{0, 0, 0};
    const xyz_point p1 = along(200, 10, 10), p2 = along(200, 30, 10), p3 = along(220, 30, 10),
                    p4 = along(220, 10, 10);
    const std::vector<std::vector<xyz_point>> expected{{o0, p1, p2}, {o0, p2, p3}, {o0, p3, p4},
                                                       {o0, p4, p1}, {p1, p2, p3}, {p1, p3, p4}};
    for (std::size_t k = 0; k < 6; ++k) {
        const std::vector<xyz_point> v = t.vertices(triangles[k]);
        ASSERT_EQ(v.size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) expect_point(v[j], expected[k][j]);
        // The mirror spans azimuths 20 to 40 at inclinations -10 to -30.
        const std::vector<xyz_point> m = t.vertices(triangles[k + 6]);
        for (std::size_t j = 0; j < 3; ++j) expect_point(m[j], negated(expected[k][j]));
        EXPECT_EQ(colour_of(t, triangles[k]), "Red=\"0\" Green=\"255\" Blue=\"0\"");
    }
    expect_point(t.vertices(triangles[6])[1], along(20, -10, 10));
}

TEST_F(Directions, ABevelledTopRisesToAnApexAlongTheMeanDirection)
{
    const datasheet_cells sheet = sheet_of({
        {"Colour", "MinInc", "MaxInc", "MinAzi", "MaxAzi", "Len"},
        {"", "-20", "0", "10", "30", "5"},
        {"", "-20", "0", "10", "30", "1"},
    });
    prismgram_options o = prism_settings();
    o.bevel_top = true;
    o.bevel_factor = 1.5;
    o.bidirectional = true;
    o.automatic_color = true;
    const tree t = scene_of([&](v3d_object& s) { s.plot_prismgram(sheet, o); });
    const std::vector<std::size_t> rows = t.groups("Inc=-20.0 to 0.0 Azi=10.0 to 30.0");
    ASSERT_EQ(rows.size(), 2u);
    const std::vector<std::size_t> triangles = t.all("TRIANGLE", rows[0], t.end_of(rows[0]));
    ASSERT_EQ(triangles.size(), 16u);
    const xyz_point apex = along(20, -10, 15);
    const xyz_point p1 = along(10, -20, 10), p2 = along(10, 0, 10);
    std::vector<xyz_point> v = t.vertices(triangles[4]);
    expect_point(v[0], apex);
    expect_point(v[1], p1);
    expect_point(v[2], p2);
    // Mean azimuth 20, below 180: the mirror turns both azimuths up to
    // 190 and 210, its apex through the origin from the first.
    v = t.vertices(triangles[12]);
    expect_point(v[0], negated(apex));
    expect_point(v[1], along(190, 20, 10));
    // Coloured by value: the longer row red, the shorter magenta.
    EXPECT_EQ(colour_of(t, triangles[0]), "Red=\"255\" Green=\"0\" Blue=\"0\"");
    EXPECT_EQ(colour_of(t, t.all("TRIANGLE", rows[1], t.end_of(rows[1])).at(0)),
              "Red=\"255\" Green=\"0\" Blue=\"255\"");
}

} // namespace
