// The solid shapes: their elements read (good-when rules, degrees to
// radians, the arrow's head and shaft), written and read again, and drawn
// into recording back-ends (segments, exaggeration, passes).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/shape_recorder.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/vector_geometry.h"

namespace {

using scene_test::snippet;
using scene_test::vertex;

// Reads shape elements from short XML texts, checks the values derived from them, and draws the
// shapes into recorders instead of a window. The fixture's read makes a node and an object and
// reports whether the element was good; round_trip writes an object under a new root and reads
// that element into a second object. Reading widens the global load extent, and drawing uses the
// scale of the global world extent. SetUp therefore empties the first and sets the second to 1,
// and TearDown puts the world extent back.
class ViewerShapes : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_world_ = g_world_extent;
        // With a scale of 1 the drawn elevations equal the ones read; a test that wants
        // exaggeration changes it after reading.
        g_world_extent.scale = 1.0;
        extent_reset_empty(g_load_extent);
    }
    void TearDown() override { g_world_extent = saved_world_; }
    // Returns the object even when ReadXML refuses the element, so a test that cares passes good.
    // The node_ member is replaced here and belongs to the latest read.
    template <class T>
    std::unique_ptr<T> read(const std::string& xml, bool* good = nullptr)
    {
        // The document is freed on return, so an object must have copied what it needs from the
        // XML by then.
        snippet doc(xml);
        // An ASSERT macro can't be used here, because it returns without a value and this method
        // returns an object.
        EXPECT_NE(doc.root(), nullptr) << xml;
        node_ = std::make_unique<scene_node>();
        auto object = std::make_unique<T>(node_.get(), std::string());
        const bool ok = object->ReadXML(doc.root());
        if (good != nullptr) *good = ok;
        return object;
    }
    // The object written into a document and read back.
    template <class T>
    std::unique_ptr<T> round_trip(T& object)
    {
        xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
        xmlNode* root = xmlNewNode(nullptr, BAD_CAST "GROUP");
        // From here the document owns the root and what is written below it, so the one xmlFreeDoc
        // further down releases everything.
        xmlDocSetRootElement(doc, root);
        object.WriteXML(root);
        // WriteXML appends its element under the root; text nodes such as line breaks may come
        // first and are skipped.
        xmlNode* element = root->children;
        while (element != nullptr && element->type != XML_ELEMENT_NODE) element = element->next;
        // The second object starts from its defaults, so a value that was not written shows up as
        // a difference. It shares node_ with the first.
        auto again = std::make_unique<T>(node_.get(), std::string());
        EXPECT_TRUE(again->ReadXML(element));
        xmlFreeDoc(doc);
        return again;
    }
    // Owned by the fixture, since the objects are given just a raw pointer to it.
    std::unique_ptr<scene_node> node_;
    TSceneExtent saved_world_;
};

TEST_F(ViewerShapes, ArrowHeadAndShaft)
{
    struct row {
        double length, radius;
        double head, shaft;
    };
    // The head is one and a half times the radius, capped at the length, and the shaft is the
    // rest. Radius 2 gives a head of 3 and a shaft of 7 on length 10; on length 2 the head is cut
    // to 2 and no shaft is left.
    const row rows[] = {{10, 2, 3, 7}, {2, 2, 2, 0}, {1, 0.1, 0.15, 0.85}};
    for (const row& r : rows) {
        bool good = false;
        auto arrow = read<T3DArrow>("<ARROW Enabled=\"y\"><NAME>north</NAME><LENGTH>" + std::to_string(r.length) +
                                        "</LENGTH><RADIUS>" + std::to_string(r.radius) +
                                        "</RADIUS><AZIMUTH>90</AZIMUTH><PLUNGE>0</PLUNGE>" + vertex(1, 2, 3) +
                                        "</ARROW>",
                                    &good);
        ASSERT_TRUE(good);
        EXPECT_NEAR(arrow->HeadLength, r.head, 1e-12);
        EXPECT_NEAR(vector_length(arrow->ShaftVector), r.shaft, 1e-12);
        EXPECT_NEAR(vector_length(arrow->HeadVector), r.head, 1e-12);
        // The shaft is half as thick as the radius in the file, which is that of the head.
        EXPECT_NEAR(arrow->ShaftRadius, r.radius / 2, 1e-12);
        // Azimuth 90, level: along the easting.
        if (r.shaft > 0) EXPECT_NEAR(arrow->ShaftVector.x, r.shaft, 1e-12);
        EXPECT_EQ(arrow->Name, "north");
        EXPECT_TRUE(node_->checked);
    }
    // Starts as true, so the false below can only come from the read.
    bool good = true;
    read<T3DArrow>("<ARROW Enabled=\"y\"/>", &good);
    EXPECT_FALSE(good);
}

TEST_F(ViewerShapes, ArrowAndDiskDegreesSurviveASaveAndRead)
{
    auto arrow = read<T3DArrow>("<ARROW><LENGTH>5</LENGTH><RADIUS>1</RADIUS><AZIMUTH>30</AZIMUTH><PLUNGE>45</PLUNGE>" +
                                vertex(0, 0, 0) + "</ARROW>");
    EXPECT_NEAR(arrow->Azimuth, M_PI / 6, 1e-12);
    // At 45 degrees the plunge and the angle from the vertical are equal, so this value can't show
    // a mix-up of the two; the disk below, with a plunge of -10, can.
    EXPECT_NEAR(arrow->AngleFromVertical, M_PI / 4, 1e-12);
    // Plunge 45 below... the angle from the vertical is 90 - plunge.
    auto again = round_trip(*arrow);
    EXPECT_NEAR(again->Azimuth, arrow->Azimuth, 1e-12);
    EXPECT_NEAR(again->AngleFromVertical, arrow->AngleFromVertical, 1e-12);
    EXPECT_NEAR(again->Length, 5, 1e-12);

    auto disks = read<T3DDisks>("<DISKS><DISK>" + vertex(1, 2, 3) +
                                "<AZIMUTH>200</AZIMUTH><PLUNGE>-10</PLUNGE><RADIUS>4</RADIUS>"
                                "<THICKNESS>0.5</THICKNESS></DISK></DISKS>");
    ASSERT_EQ(disks->Disks.size(), 1u);
    // 90 - (-10) = 100 degrees: a negative plunge gives an angle beyond the horizontal.
    EXPECT_NEAR(disks->Disks[0].angle_from_vertical, M_PI / 180 * 100, 1e-12);
    auto disks_again = round_trip(*disks);
    ASSERT_EQ(disks_again->Disks.size(), 1u);
    EXPECT_NEAR(disks_again->Disks[0].azimuth, M_PI / 180 * 200, 1e-12);
    EXPECT_NEAR(disks_again->Disks[0].angle_from_vertical, M_PI / 180 * 100, 1e-12);
    // File order X, Y, Z is easting, northing, elevation.
    EXPECT_EQ(disks_again->Disks[0].centre.y, 3);
    EXPECT_EQ(disks_again->Disks[0].centre.z, 2);
}

TEST_F(ViewerShapes, DisksGoodWhenAndFlatDisksKept)
{
    bool good = false;
    // Four disks, one good. A thickness of zero is allowed, a radius of zero is not.
    auto disks = read<T3DDisks>("<DISKS>"
                                "<DISK>" + vertex(0, 0, 0) + "<RADIUS>2</RADIUS><THICKNESS>0</THICKNESS></DISK>"
                                "<DISK>" + vertex(0, 0, 0) + "<RADIUS>0</RADIUS><THICKNESS>1</THICKNESS></DISK>"
                                "<DISK><RADIUS>2</RADIUS><THICKNESS>1</THICKNESS></DISK>"
                                "<DISK>" + vertex(5, 0, 0) + "<THICKNESS>1</THICKNESS></DISK>"
                                "</DISKS>",
                                &good);
    ASSERT_TRUE(good);
    // Only the flat disk is good: no radius, a zero radius or no vertex
    // drop the others.
    ASSERT_EQ(disks->Disks.size(), 1u);
    EXPECT_EQ(disks->Disks[0].thickness, 0);
    // Drawn as a flat disk with its outline.
    draw_test::direct_recording screen;
    // Passed to Draw, yet it must stay empty: a flat disk goes straight to the screen recorder,
    // which has to exist before the call.
    draw_test::shape_recorder drawer;
    disks->Draw(&drawer, false, 0);
    EXPECT_TRUE(drawer.primitives.empty());
    // The filled face comes first and its outline second.
    ASSERT_EQ(screen.recorder.primitives.size(), 2u);
    EXPECT_EQ(screen.recorder.primitives[1].mode, gl_enum::line_loop);
    // The load extent holds the disk widened by its radius.
    EXPECT_EQ(g_load_extent.x_min, -2);
    // The dropped disk centred at 5 has not widened the extent, or this would be at least 5.
    EXPECT_EQ(g_load_extent.x_max, 2);
}

TEST_F(ViewerShapes, SpheresAndSpheroidsRadii)
{
    // One radius serves both directions, a second one is the vertical radius, and a third is
    // ignored. The sphere without a vertex is dropped.
    auto oblates = read<T3DOblates>("<OBLATES><SPHERE>" + vertex(0, 0, 0) + "<RADIUS>5</RADIUS></SPHERE>"
                                    "<SPHERE>" + vertex(0, 0, 0) + "<RADIUS>4</RADIUS><RADIUS>1</RADIUS>"
                                    "<RADIUS>9</RADIUS></SPHERE><SPHERE><RADIUS>3</RADIUS></SPHERE></OBLATES>");
    ASSERT_EQ(oblates->Items.size(), 2u);
    EXPECT_EQ(oblates->Items[0].radius, 5);
    EXPECT_EQ(oblates->Items[0].vertical_radius, 5);
    EXPECT_EQ(oblates->Items[1].radius, 4);
    EXPECT_EQ(oblates->Items[1].vertical_radius, 1);
    // The same two radii under SPHERES: the second is ignored, and the vertical radius stays 4.
    auto spheres = read<T3DSpheres>("<SPHERES><SPHERE>" + vertex(0, 0, 0) +
                                    "<RADIUS>4</RADIUS><RADIUS>1</RADIUS></SPHERE></SPHERES>");
    ASSERT_EQ(spheres->Items.size(), 1u);
    EXPECT_EQ(spheres->Items[0].vertical_radius, 4);
    // Drawn at depth 2: 128 triangles a sphere on the spheroid.
    draw_test::direct_recording screen;
    oblates->Draw(nullptr, false, 0);
    ASSERT_EQ(screen.recorder.primitives.size(), 2u);
    // Three vertices are sent for every triangle, 384 in all; corners are not shared between
    // neighbours.
    EXPECT_EQ(screen.recorder.primitives[1].vertices.size(), 128u * 3);
    // Each vertex must satisfy x²/4² + y²/1² + z²/4² = 1. The vertical radius belongs to y, the
    // elevation axis.
    for (const auto& v : screen.recorder.primitives[1].vertices)
        EXPECT_NEAR(v.position.x * v.position.x / 16 + v.position.y * v.position.y + v.position.z * v.position.z / 16,
                    1.0, 1e-9);
}

TEST_F(ViewerShapes, ConesKeepTheGoodOnes)
{
    bool good = false;
    // The radius and the fill type stand outside the cones and serve the whole set. The first cone
    // has no top and is dropped.
    auto cones = read<T3DCones>("<CONES><RADIUS>2</RADIUS><FILL_TYPE Fill_Type=\"ftWire\"/>"
                                "<CONE><BASE>" + vertex(0, 0, 0) + "</BASE></CONE>"
                                "<CONE><COLOR Red=\"255\"/><BASE>" + vertex(0, 0, 0) + "</BASE><TOP>" +
                                vertex(0, 0, 10) + "</TOP></CONE></CONES>",
                                &good);
    ASSERT_TRUE(good);
    ASSERT_EQ(cones->Cones.size(), 1u);
    EXPECT_FALSE(cones->Filled);
    // The file's third coordinate, 10, is the elevation and so lands in y.
    EXPECT_EQ(cones->Cones[0].apex.y, 10);
    EXPECT_EQ(g_load_extent.elevation_max, 10);
    // The base at 0 is widened by the shared radius of 2.
    EXPECT_EQ(g_load_extent.x_min, -2);
    // With no good cone left the whole element is refused; this one has neither a base nor a
    // radius.
    bool none = true;
    read<T3DCones>("<CONES><CONE><TOP>" + vertex(0, 0, 1) + "</TOP></CONE></CONES>", &none);
    EXPECT_FALSE(none);
}

TEST_F(ViewerShapes, CylindersThroughAnExportDrawInBothPasses)
{
    // The second cylinder has one end point and no radius, so a single segment remains.
    auto tubes = read<T3DRadiusBoring>("<CYLINDERS Enabled=\"y\"><NAME>well</NAME><TRANSPARENCY>0.5</TRANSPARENCY>"
                                       "<CYLINDER>" + vertex(0, 0, 0) + vertex(0, 0, -10) +
                                       "<RADIUS>1</RADIUS></CYLINDER><CYLINDER>" + vertex(0, 0, 0) +
                                       "</CYLINDER></CYLINDERS>");
    ASSERT_EQ(tubes->Segments.size(), 1u);
    // A see-through shape would skip pass 0 on the screen; given a drawer it draws in both passes.
    // The recorder is new in each turn, so the counts don't add up.
    for (int pass : {0, 1}) {
        draw_test::shape_recorder drawer;
        tubes->Draw(&drawer, false, pass);
        // Side and the two caps.
        EXPECT_EQ(drawer.primitives.size(), 3u) << pass;
        EXPECT_EQ(drawer.primitives[0].vertices[0].color.alpha, 0.5f);
    }
    // The end points sit at exaggerated elevations.
    g_world_extent.scale = 3.0;
    draw_test::shape_recorder drawer;
    tubes->Draw(&drawer, false, 1);
    double lowest = 0;
    for (const auto& v : drawer.primitives[0].vertices) lowest = std::min(lowest, v.position.y);
    // The scale is applied while drawing, not while reading: the same object, read at scale 1, now
    // reaches -10 * 3 = -30.
    EXPECT_NEAR(lowest, -30, 1e-6);
}

TEST_F(ViewerShapes, TanksAndShiftedEnds)
{
    auto tank = read<T3DVTank>("<VTANK><RADIUS>2</RADIUS><HEIGHT>5</HEIGHT>" + vertex(1, 2, 3) + "</VTANK>");
    draw_test::shape_recorder drawer;
    tank->Draw(&drawer, false, 0);
    ASSERT_EQ(drawer.primitives.size(), 3u);
    // The vertex is the bottom of the tank: elevation 3 plus height 5 gives 8.
    EXPECT_NEAR(drawer.primitives[2].vertices[0].position.y, 8, 1e-6);  // the top cap's centre
    bool good = true;
    read<T3DHTank>("<HTANK>" + vertex(0, 0, 0) + "</HTANK>", &good);
    EXPECT_FALSE(good);
    // The first two vertices are the ends, and the third is ignored.
    auto htank = read<T3DHTank>("<HTANK><RADIUS>2</RADIUS>" + vertex(0, 0, 5) + vertex(10, 0, 5) + vertex(99, 0, 0) +
                                "</HTANK>");
    EXPECT_EQ(htank->End2.x, 10);
    // Lowers both ends by the radius, 5 - 2 = 3, and changes them in place. The call with false
    // adds it back, so the calls have to come in pairs.
    htank->ShiftEnds(true);
    EXPECT_EQ(htank->End1.y, 3);
    EXPECT_EQ(htank->End2.y, 3);
    htank->ShiftEnds(false);
    EXPECT_EQ(htank->End1.y, 5);
}

} // namespace
