// The borehole path and the tag-text records of the solid shapes: the
// record frame written for a node at a depth, item lines read back into
// the same values (under both decimal separators), the disk azimuth turned
// by 180 degrees in the file, the horizontal tank's lowered ends, and a
// station path drawn as one tube segment per pair of stations.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "tests/viewer_window/shape_recorder.h"
#include "viewer/scene/borings.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"

namespace {

// Splits on CR LF and drops the separators. A tail without CR LF is recorded as a failure and then
// left out, because the break stops the search there; empty text gives no lines.
std::vector<std::string> crlf_lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The item lines of a record: between the field lines and the end line.
std::vector<std::string> item_lines(const std::vector<std::string>& lines, size_t fields)
{
    return {lines.begin() + 1 + static_cast<long>(fields), lines.end() - 1};
}

class BoringRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The extent is a global that drawing reads, so each test starts at scale 1 and the old
        // value comes back in TearDown; one test below sets it to 2.
        saved_world_ = g_world_extent;
        g_world_extent.scale = 1.0;
        // The head line of a record takes this text, not the name given to the shape: the tanks
        // built as "t" further down are still written as "well A".
        node_.text = "well A";
    }
    void TearDown() override
    {
        g_world_extent = saved_world_;
        // The separators are global as well, and the test of both separators ends with the comma
        // in force.
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
    scene_node node_;
    TSceneExtent saved_world_;
};

TEST_F(BoringRecords, BoringRecordFrameAndStationsReadBack)
{
    T3DBoring boring(&node_, "well A");
    boring.TubeRadius = 2.5;
    boring.LeftPanel = true;
    boring.LeftColor = rgb_to_gl_color(255);
    boring.RightColor = rgb_to_gl_color(0xFF0000);
    // A position holds x, elevation, z, while the file puts the elevation last: {100, 50, 200} is
    // written as 100, 200, 50. The last member, 2.5, does not appear in the item line.
    boring.Stations = {{rgb_to_gl_color(0x00FF00), {100, 50, 200}, {100, 50, 200}, 1.5, 0.25, 2.5},
                       {rgb_to_gl_color(0x0000FF), {100, -10.75, 200}, {100, -10.75, 200}, 3, 4, 2.5}};
    std::ostringstream out;
    boring.WriteText(out, 4, false);
    const auto lines = crlf_lines_of(out.str());
    // Depth 4: two tabs before the head, three before the fields and the end.
    const std::vector<std::string> expected = {
        "\t\t<BORING> <OFF> well A", "\t\t\t2.5", "\t\t\t255", "\t\t\t16711680", "\t\t\tY", "\t\t\tN",
        "\t\t\t65280\t100\t200\t50\t1.5\t0.25", "\t\t\t255\t100\t200\t-10.75\t3\t4", "\t\t\t</BORING>"};
    EXPECT_EQ(lines, expected);

    T3DBoring again(&node_, "");
    // Item lines carry no radius column, so the reading object is given the tube radius directly.
    again.TubeRadius = 2.5;
    const auto items = item_lines(lines, 5);
    for (size_t i = 0; i < items.size(); ++i) again.AddRecord(items[i], static_cast<int>(i));
    ASSERT_EQ(again.Stations.size(), 2u);
    EXPECT_EQ(gl_color_to_rgb(again.Stations[1].color), 0x0000FF);  // red in the low byte
    EXPECT_EQ(again.Stations[1].first.y, -10.75);  // Z is the elevation
    EXPECT_EQ(again.Stations[1].first.z, 200);
    EXPECT_EQ(again.Stations[0].value1, 1.5);
    EXPECT_EQ(again.Stations[0].value2, 0.25);
}

TEST_F(BoringRecords, DepthsOfTheRecordFrame)
{
    struct row {
        int level;
        std::string head_indent;
    };
    // The head gets level - 2 tabs and never fewer than none: levels 0 to 2 give no tab, 3 gives
    // one, 5 gives three. The end line always has one tab more than the head.
    for (const row& r : {row{0, ""}, row{1, ""}, row{2, ""}, row{3, "\t"}, row{5, "\t\t\t"}}) {
        T3DVTank tank(&node_, "t");
        std::ostringstream out;
        tank.WriteText(out, r.level, true);
        const auto lines = crlf_lines_of(out.str());
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines.front(), r.head_indent + "<VTANK> <ON> well A") << r.level;
        EXPECT_EQ(lines.back(), r.head_indent + "\t</VTANK>") << r.level;
    }
}

TEST_F(BoringRecords, ItemLinesReadBackUnderBothSeparators)
{
    for (const char* decimal : {".", ","}) {
        // The second separator is swapped along with the decimal one, so the two are never the
        // same character.
        set_locale_separators({decimal, decimal[0] == '.' ? "," : "."});
        SCOPED_TRACE(decimal);

        T3DRadiusBoring tubes(&node_, "");
        // These fractions (1.5, -2.25, 6.125, 0.75) are exact in binary, which lets the values
        // read back be compared with EXPECT_EQ rather than a tolerance.
        tubes.Segments = {{rgb_to_gl_color(0x123456), {1.5, -2.25, 3}, {4, 5, 6.125}, 0.75}};
        T3DCones cones(&node_, "");
        cones.Cones = {{rgb_to_gl_color(0xABCDEF), {1, 2, 3}, {1, 9.5, 3}}};
        T3DOblates oblates(&node_, "");
        oblates.Items = {{rgb_to_gl_color(7), {10, 20, 30}, 5.5, 2.5}};
        T3DSpheres spheres(&node_, "");
        spheres.Items = {{rgb_to_gl_color(8), {-1, -2, -3}, 4, 4}};

        // Pairs a filled shape, owned by the loop body, with an empty one of the same type that
        // reads its line back. The field count differs by type: the cones write two field lines
        // before their items, the others one.
        struct row {
            T3DBase* written;
            std::unique_ptr<T3DBase> read;
            size_t fields;
        };
        row rows[] = {{&tubes, std::make_unique<T3DRadiusBoring>(&node_, ""), 1},
                      {&cones, std::make_unique<T3DCones>(&node_, ""), 2},
                      {&oblates, std::make_unique<T3DOblates>(&node_, ""), 1},
                      {&spheres, std::make_unique<T3DSpheres>(&node_, ""), 1}};
        for (row& r : rows) {
            std::ostringstream out;
            r.written->WriteText(out, 1, true);
            const auto items = item_lines(crlf_lines_of(out.str()), r.fields);
            ASSERT_EQ(items.size(), 1u);
            if (decimal[0] == ',') {
                EXPECT_EQ(items[0].find('.'), std::string::npos) << items[0];
            }
            r.read->AddRecord(items[0], 0);
        }
        // The casts depend on the order of rows above; a changed order would cast to the wrong
        // type.
        const auto& t = static_cast<T3DRadiusBoring&>(*rows[0].read).Segments.at(0);
        EXPECT_EQ(gl_color_to_rgb(t.color), 0x123456);
        EXPECT_EQ(t.start.y, -2.25);
        EXPECT_EQ(t.end.z, 6.125);
        EXPECT_EQ(t.radius, 0.75);
        const auto& c = static_cast<T3DCones&>(*rows[1].read).Cones.at(0);
        EXPECT_EQ(c.base.y, 2);
        EXPECT_EQ(c.apex.y, 9.5);
        const auto& o = static_cast<T3DOblates&>(*rows[2].read).Items.at(0);
        EXPECT_EQ(o.radius, 5.5);
        EXPECT_EQ(o.vertical_radius, 2.5);
        const auto& s = static_cast<T3DSpheres&>(*rows[3].read).Items.at(0);
        EXPECT_EQ(s.radius, 4);
        EXPECT_EQ(s.vertical_radius, 4);
    }
}

TEST_F(BoringRecords, DiskAzimuthIsTurnedHalfwayInTheFile)
{
    struct row {
        double object_azimuth, file_azimuth;
    };
    // The file value is the object's azimuth plus 180, taken modulo 360: 200 becomes 380 and so
    // 20, and 90 becomes 270.
    for (const row& r : {row{0, 180}, row{200, 20}, row{90, 270}, row{270, 90}}) {
        T3DDisks disks(&node_, "");
        disks.Disks = {{rgb_to_gl_color(1), {1, 2, 3}, r.object_azimuth * M_PI / 180, 30 * M_PI / 180, 4, 0.5}};
        std::ostringstream out;
        disks.WriteText(out, 1, true);
        const auto items = item_lines(crlf_lines_of(out.str()), 1);
        ASSERT_EQ(items.size(), 1u);
        // The line starts with three coordinates, then the azimuth and the plunge in degrees. The
        // stream splits at the tabs and expects a decimal point, which is the fixture's usual
        // setting.
        std::istringstream fields(items[0]);
        double x, y, z, azimuth, plunge;
        fields >> x >> y >> z >> azimuth >> plunge;
        EXPECT_NEAR(azimuth, r.file_azimuth, 1e-9) << items[0];
        EXPECT_NEAR(plunge, 60, 1e-9);  // 90 minus the angle from the vertical
        T3DDisks again(&node_, "");
        again.AddRecord(items[0], 0);
        // Reading turns the azimuth back, so 20 in the file is 200 degrees in the object. The
        // tolerance covers the trip from radians to degrees and back.
        EXPECT_NEAR(again.Disks.at(0).azimuth, r.object_azimuth * M_PI / 180, 1e-12);
        EXPECT_NEAR(again.Disks.at(0).angle_from_vertical, 30 * M_PI / 180, 1e-12);
        EXPECT_EQ(again.Disks.at(0).thickness, 0.5);
    }
}

TEST_F(BoringRecords, HorizontalTankRecordHoldsTheEndsLowered)
{
    T3DHTank tank(&node_, "");
    tank.Radius = 2;
    tank.End1 = {0, 10, 0};
    tank.End2 = {5, 10, 0};
    std::ostringstream out;
    tank.WriteText(out, 1, true);
    const auto lines = crlf_lines_of(out.str());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "\t2");
    // Elevation 10 less the radius 2 gives 8, written in the last column as in the other records.
    EXPECT_EQ(lines[4], "\t0\t0\t8");
    EXPECT_EQ(lines[5], "\t5\t0\t8");
    EXPECT_EQ(tank.End1.y, 10);  // raised again after writing
}

TEST_F(BoringRecords, BadNumberInAnItemLineFailsTheRecord)
{
    T3DSpheres spheres(&node_, "");
    // The three lines fail in different ways: a word in place of a number, one column too few, and
    // a comma inside a number while the decimal separator is the point.
    for (const char* line : {"255\t1\t2\tthree\t4", "255\t1\t2\t3", "255\t1,5\t2\t3\t4"})
        EXPECT_THROW(spheres.AddRecord(line, 0), scene_error) << line;
}

TEST_F(BoringRecords, BoringDrawsATubeSegmentPerPairOfStations)
{
    T3DBoring boring(&node_, "");
    boring.TubeRadius = 1;
    boring.Transparency = 1;
    // Four stations at elevations 0, -10, -20 and -30 make three segments. The second position of
    // each is left at zero, so the depths checked below come from the first.
    for (int i = 0; i < 4; ++i) boring.Stations.push_back({rgb_to_gl_color(0xFF), {0, -10.0 * i, 0}, {}, 0, 0, 1});
    g_world_extent.scale = 2.0;
    // Panels are drawn directly and not through the drawer passed to Draw, so they are caught
    // here, apart from the tube strips.
    draw_test::direct_recording panels;
    draw_test::shape_recorder drawer;
    boring.Draw(&drawer, false, 0);
    // Open tubes: one side strip each, no caps; no panels while both are off.
    ASSERT_EQ(drawer.primitives.size(), 3u);
    EXPECT_TRUE(panels.recorder.primitives.empty());
    double lowest = 0;
    // The last segment ends at -30, and the scale of 2 makes that -60. The path is vertical, so
    // the tube's radius adds nothing to the depth.
    for (const auto& v : drawer.primitives[2].vertices) lowest = std::min(lowest, v.position.y);
    EXPECT_NEAR(lowest, -60, 1e-9);  // the last station at exaggerated depth
    EXPECT_EQ(drawer.primitives[0].vertices[0].color.red, 1.0f);
    // The see-through pass skips an opaque path; panels come with the flags.
    draw_test::shape_recorder skipped;
    boring.Draw(&skipped, false, 1);
    EXPECT_TRUE(skipped.primitives.empty());
    // The panel recorder was still empty up to here, so the count below comes from the next Draw
    // alone: 3 segments with 2 quarters of 2 primitives, 12 in all.
    boring.LeftPanel = true;
    draw_test::shape_recorder with_panels;
    boring.Draw(&with_panels, false, 0);
    // Two quarters per left panel, each an outline and a fill, per segment.
    EXPECT_EQ(panels.recorder.primitives.size(), 3u * 2 * 2);
}

} // namespace
