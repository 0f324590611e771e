// The vector routines, the colour and vertex texts, the tessellated
// primitives (checked on their geometry: distances from the axis, normals,
// counts) and the texture loading of image files.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "core/message_box.h"
#include "core/number_text.h"
#include "tests/viewer_window/shape_recorder.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/textures.h"
#include "viewer/window/vector_geometry.h"

namespace {

using draw_test::direct_recording;
using draw_test::shape_recorder;

constexpr double pi = 3.14159265358979323846;

// Zero for vectors at right angles, which is how the tests below check directions and planes.
double dot(const TVertex3d& a, const TVertex3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance of p from the line through a and b.
double distance_from_line(const TVertex3d& p, const TVertex3d& a, const TVertex3d& b)
{
    // The cross product with a unit vector has the length |p - a| times the sine of the angle,
    // which is the distance. For a line along x through the origin the point (7, 3, 4) gives 5.
    // The points a and b must differ, as normalize has no direction to return for a zero vector.
    return vector_length(cross_product(vector_subtract(p, a), normalize(vector_subtract(b, a))));
}

// A tolerance of 0 asks for equal values, which the test of coinciding ends uses.
void expect_near_vertex(const TVertex3d& got, const TVertex3d& want, double tolerance = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

const TColor4f red{1, 0, 0, 1};

TEST(ViewerVectors, AnglesFromDirection)
{
    // Azimuth runs clockwise from north, from 0 up to but not including 360, and plunge is
    // positive upwards. A vertical direction has no azimuth and gets 0.
    struct row {
        double east, north, up;
        double plunge, azimuth;
    };
    const row rows[] = {
        {0, 1, 0, 0, 0},      {1, 0, 0, 0, 90},       {0, -1, 0, 0, 180},       {-1, 0, 0, 0, 270},
        {1, 1, 0, 0, 45},     {1, -1, 0, 0, 135},     {-1, -1, 0, 0, 225},      {-1, 1, 0, 0, 315},
        {0, 0, 5, 90, 0},     {0, 0, -2, -90, 0},     {1, 0, 1, 45, 90},        {0, -3, -3, -45, 180},
    };
    for (const row& r : rows) {
        // No row expects -1, so a function that returned true without writing its results would
        // fail.
        double plunge = -1, azimuth = -1;
        ASSERT_TRUE(angles_from_direction(r.east, r.north, r.up, plunge, azimuth)) << r.east << r.north << r.up;
        EXPECT_NEAR(plunge, r.plunge, 1e-9) << r.east << " " << r.north << " " << r.up;
        EXPECT_NEAR(azimuth, r.azimuth, 1e-9) << r.east << " " << r.north << " " << r.up;
    }
    double plunge = 7, azimuth = 8;
    // The zero vector has no direction: the function says so and leaves both results as they were,
    // so a caller can keep its defaults.
    EXPECT_FALSE(angles_from_direction(0, 0, 0, plunge, azimuth));
    EXPECT_EQ(plunge, 7);
    EXPECT_EQ(azimuth, 8);
}

TEST(ViewerVectors, DirectionFromAnglesRoundTripsThroughAnglesFromDirection)
{
    // The dips stay clear of 90 and -90, where every azimuth gives the same vertical direction and
    // could not be recovered. The azimuth 359 checks that a direction just west of north comes
    // back as 359 and not as -1.
    for (double dip : {-60.0, 0.0, 30.0}) {
        for (double azimuth : {0.0, 10.0, 95.0, 180.0, 200.0, 359.0}) {
            const map_direction d = direction_from_angles(dip, azimuth);
            EXPECT_NEAR(d.east * d.east + d.north * d.north + d.up * d.up, 1.0, 1e-12);
            double p = 0, a = 0;
            ASSERT_TRUE(angles_from_direction(d.east, d.north, d.up, p, a));
            EXPECT_NEAR(p, dip, 1e-9);
            EXPECT_NEAR(a, azimuth, 1e-9);
        }
    }
}

TEST(ViewerVectors, NormalsAreasAndRotations)
{
    // The triangle (0,0,0), (1,0,0), (0,0,1) in the level plane: area 1/2;
    // (p1 - p2) x (p2 - p3) = (-1,0,0) x (1,0,-1) = (0,-1,0).
    const TVertex3d p1{0, 0, 0}, p2{1, 0, 0}, p3{0, 0, 1};
    EXPECT_NEAR(triangle_area(p1, p2, p3), 0.5, 1e-12);
    expect_near_vertex(triangle_normal(p1, p2, p3), {0, -1, 0});
    // Translation does not change the area.
    const TVertex3d shift{10, -4, 7};
    // All three corners move together, so the edge vectors and the area stay the same; the
    // tolerance is wider because the larger coordinates lose a few digits.
    EXPECT_NEAR(triangle_area(vector_add(p1, shift), vector_add(p2, shift), vector_add(p3, shift)), 0.5, 1e-9);

    // A zero vector gives (1, 1, 1) and no NaN. That result is not of unit length, so code that
    // needs a true direction has to rule out the zero vector beforehand.
    expect_near_vertex(normalize({0, 0, 0}), {1, 1, 1});
    expect_near_vertex(normalize({3, 0, 4}), {0.6, 0, 0.8});

    // The vertical (0, 1, 0) tilted by a from the vertical towards azimuth b.
    const double a = 30 * pi / 180, b = 90 * pi / 180;
    // The azimuth is passed before the tilt. At 30 degrees the vertical keeps cos 30 = 0.866 of
    // its height and moves 0.5 sideways: along x for azimuth 90, along z for azimuth 0.
    expect_near_vertex(rotate_by_two_angles({0, 1, 0}, b, a), {std::sin(a), std::cos(a), 0});
    expect_near_vertex(rotate_by_two_angles({0, 1, 0}, 0, a), {0, std::cos(a), std::sin(a)});

    EXPECT_EQ(wrap_degrees(-30), 330);
    // Two full turns are taken off: 725 - 720 = 5.
    EXPECT_EQ(wrap_degrees(725), 5);
    // A full turn is kept as 360 and does not become 0, so code that compares angles must expect
    // both.
    EXPECT_EQ(wrap_degrees(360), 360);
    EXPECT_EQ(clamp_real(5, 0, 1), 1);
    EXPECT_EQ(clamp_real(-5, 0, 1), 0);
    // Only y, the elevation, is stretched.
    expect_near_vertex(exaggerate_vertex({1, 2, 3}, 10), {1, 20, 3});

    // With both angles at a quarter turn the length 2 points due east. Up is 0, so the angle that
    // sets the height is measured from the vertical, not from the level.
    const map_direction h = polar_to_xyz(pi / 2, pi / 2, 2);
    EXPECT_NEAR(h.east, 2, 1e-12);
    EXPECT_NEAR(h.north, 0, 1e-12);
    EXPECT_NEAR(h.up, 0, 1e-12);
}

TEST(ViewerVectors, PerpendicularSeedIsNeverParallelToTheAxis)
{
    // The first two axes are the hard cases: a fixed seed of (1, 1, 1) would be parallel to them,
    // and a zero cross product gives no direction across the tube.
    const TVertex3d axes[] = {{1, 1, 1}, {-2, -2, -2}, {1, 0, 0}, {0, 0, 3}, {1, 2, 3}};
    for (const TVertex3d& axis : axes) {
        // The axis is normalized so that the limit of 0.1 judges the angle between the two and not
        // the length of the axis.
        const TVertex3d across = cross_product(normalize(axis), perpendicular_seed(axis));
        EXPECT_GT(vector_length(across), 0.1) << axis.x << " " << axis.y << " " << axis.z;
    }
}

TEST(ViewerColorTexts, TextToGlColor)
{
    {
        // The inner block ends this scope before the next one begins, so the message about "abc"
        // is not counted among those of the texts that follow.
        message_scope shown;
        const TColor4f c = text_to_gl_color("abc");
        // A text without a number keeps the starting colour, -1 in each channel with alpha 1, and
        // shows one message that quotes the text. A caller can tell it from a real colour, whose
        // channels are never negative.
        EXPECT_EQ(c.red, -1);
        EXPECT_EQ(c.green, -1);
        EXPECT_EQ(c.blue, -1);
        EXPECT_EQ(c.alpha, 1);
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_NE(shown.messages[0].second.find("abc"), std::string::npos);
    }
    message_scope shown;
    // Blanks before the number and text after it are ignored; 255 fills only the lowest byte,
    // which is red.
    const TColor4f pure_red = text_to_gl_color("  255 more");
    EXPECT_EQ(pure_red.red, 1);
    EXPECT_EQ(pure_red.green, 0);
    EXPECT_EQ(pure_red.blue, 0);
    // Blue 0x800000: 128 / 255.
    EXPECT_NEAR(text_to_gl_color("8388608").blue, 128.0 / 255.0, 1e-7);
    // Only the low 32 bits count: 2^32 + 65280 is green.
    EXPECT_EQ(text_to_gl_color("4295032576").green, 1);
    // A negative value keeps the starting colour without a message.
    EXPECT_EQ(text_to_gl_color("-5").red, -1);
    // None of the four texts read in this scope, the negative one included, shows a message.
    EXPECT_TRUE(shown.messages.empty());
    // Green is the second byte: 255 * 256 = 65280.
    EXPECT_EQ(gl_color_to_text({0, 1, 0, 1}), "65280");
}

TEST(ViewerColorTexts, VertexTextsUseFileOrderAndTheNumberFormat)
{
    // The separators are shared by the whole program, so they are kept here and put back at the
    // end. The checks in the loop are EXPECTs, which do not leave the function, so a failure still
    // gets to the restoring line.
    const locale_separators saved = current_locale_separators();
    for (const char* decimal : {".", ","}) {
        // The other separator gets the opposite mark, so the two are never the same character.
        set_locale_separators({decimal, decimal[0] == '.' ? "," : "."});
        const TVertex3d v{1.5, -20.25, 300};
        const std::string text = vertex_to_text(v);
        // The text puts the elevation last: x, then z, then y, with tabs between. So the -20.25 in
        // the middle of the vertex ends the text, and the whole number 300 gets no decimals.
        EXPECT_EQ(text, std::string("1") + decimal + "5\t300\t-20" + decimal + "25");
        expect_near_vertex(text_to_vertex(text), v);
    }
    set_locale_separators(saved);
}

class ViewerTubes : public ::testing::Test {
protected:
    // The setup is shared state that outlives a test, so each test starts again from 8 sides,
    // radius 1 and no value panels.
    void SetUp() override { cylinder_setup(8, false, false, 1.0, {}, {}); }
};

TEST_F(ViewerTubes, TubeAlongTheDiagonalHasARoundCrossSection)
{
    shape_recorder drawer;
    const TVertex3d a{1, 1, 1}, b{3, 3, 3};
    // Takes the place of the fixture's setup, so n is 6 below: 2 * (6 + 1) = 14 vertices in the
    // side and 6 + 2 = 8 in each cap.
    cylinder_setup(6, false, false, 0.5, {}, {});
    draw_cylinder_between(drawer, red, a, b, true);
    ASSERT_EQ(drawer.unmatched_begins, 0);
    // One strip for the side and a fan for each end, because the last argument asks for caps.
    ASSERT_EQ(drawer.primitives.size(), 3u);
    const auto& side = drawer.primitives[0];
    EXPECT_EQ(side.mode, gl_enum::triangle_strip);
    ASSERT_EQ(side.vertices.size(), 14u); // 2 (n + 1)
    for (const auto& v : side.vertices) {
        EXPECT_NEAR(distance_from_line(v.position, a, b), 0.5, 1e-6);
        // The normal is a unit vector pointing to the axis, across it.
        EXPECT_NEAR(vector_length(v.normal), 1.0, 1e-9);
        EXPECT_NEAR(dot(v.normal, vector_subtract(b, a)), 0.0, 1e-9);
        // One radius along the normal from the surface must end on the axis. That fixes the sign:
        // an outward normal would end at distance 1.
        const TVertex3d inward = vector_add(v.position, scale_vector(v.normal, 0.5));
        EXPECT_NEAR(distance_from_line(inward, a, b), 0.0, 1e-6);
        EXPECT_EQ(v.color.red, 1);
    }
    // The ring closes: the last pair repeats the first.
    expect_near_vertex(side.vertices[12].position, side.vertices[0].position, 1e-6);
    // Alternating ends: even vertices on the plane of a, odd on b.
    EXPECT_NEAR(dot(vector_subtract(side.vertices[0].position, a), vector_subtract(b, a)), 0.0, 1e-6);
    // The dot product with the axis is 0 for any point in the plane through b across the axis,
    // whatever its place on the ring.
    EXPECT_NEAR(dot(vector_subtract(side.vertices[1].position, b), vector_subtract(b, a)), 0.0, 1e-6);

    // Runs from b to a, which is outwards at the end a and, with its sign turned, outwards at b.
    // The caps' normals thus point out of the tube while the side's point in.
    const TVertex3d along = normalize(vector_subtract(a, b));
    for (int cap = 1; cap <= 2; ++cap) {
        const auto& fan = drawer.primitives[cap];
        EXPECT_EQ(fan.mode, gl_enum::triangle_fan);
        ASSERT_EQ(fan.vertices.size(), 8u); // centre + n + 1
        expect_near_vertex(fan.vertices[0].position, cap == 1 ? a : b, 1e-6);
        for (const auto& v : fan.vertices)
            expect_near_vertex(v.normal, cap == 1 ? along : scale_vector(along, -1.0));
    }
    // U and V are a unit pair across the axis.
    const tube_description& t = current_tube();
    EXPECT_NEAR(dot(t.u, t.v), 0.0, 1e-12);
    EXPECT_NEAR(dot(t.u, along), 0.0, 1e-12);
    EXPECT_NEAR(dot(t.v, along), 0.0, 1e-12);
    // u_r is the unit vector u already multiplied by the radius.
    EXPECT_NEAR(vector_length(t.u_r), 0.5, 1e-12);
}

TEST_F(ViewerTubes, CoincidingEndsDrawNothingAndKeepTheCrossSection)
{
    shape_recorder drawer;
    draw_cylinder_between(drawer, red, {0, 0, 0}, {0, 10, 0}, false);
    // A copy, so that the second call cannot change the values it is compared with.
    const tube_description before = current_tube();
    drawer.primitives.clear();
    // Equal ends give no axis. The call has to return before it works out a new cross-section, or
    // the shared one would be spoilt for the next segment of a path.
    draw_cylinder_between(drawer, red, {5, 5, 5}, {5, 5, 5}, true);
    EXPECT_TRUE(drawer.primitives.empty());
    // Tolerance 0: the cross-section must be untouched, not merely close.
    expect_near_vertex(current_tube().u, before.u, 0);
    expect_near_vertex(current_tube().v, before.v, 0);
}

TEST_F(ViewerTubes, SetupKeepsAtLeastThreeSides)
{
    cylinder_setup(2, false, false, 1.0, {}, {});
    // Two sides would enclose nothing, so the count is raised to 3; the open tube then has one
    // strip of 2 * (3 + 1) = 8 vertices.
    EXPECT_EQ(current_tube().sides, 3);
    shape_recorder drawer;
    draw_cylinder(drawer, red, {0, 0, 0}, false, 2.0, {0, 1, 0});
    ASSERT_EQ(drawer.primitives.size(), 1u);
    EXPECT_EQ(drawer.primitives[0].vertices.size(), 8u);
    // The radius passed to draw_cylinder replaces the 1.0 from the setup and stays in the shared
    // description.
    EXPECT_EQ(current_tube().radius, 2.0);
}

TEST_F(ViewerTubes, ThinDiskIsFlatWithAnOutlineOfWidthOne)
{
    // Records what is sent to OpenGL directly, past the drawer. Two recorders are needed because a
    // disk may go either way, depending on its thickness.
    direct_recording screen;
    shape_recorder drawer;
    draw_disk(drawer, {0, 0, 0}, red, 2.0, 0, 0, 5e-9);
    // A thickness of 5e-9 counts as none: the disk is drawn flat by direct calls, and the drawer
    // gets nothing.
    EXPECT_TRUE(drawer.primitives.empty());
    const auto& gl = screen.recorder;
    ASSERT_EQ(gl.primitives.size(), 2u);
    EXPECT_EQ(gl.primitives[0].mode, gl_enum::triangle_fan);
    EXPECT_EQ(gl.primitives[1].mode, gl_enum::line_loop);
    // The first width is the outline's own, the second sets the line width back to 1. Here they
    // are equal; the tilted disk below, with 3 and then 1, tells them apart.
    EXPECT_EQ(gl.line_widths, (std::vector<float>{1.0f, 1.0f}));
    // A level disk: the ring in the level plane at radius 2, the normal down.
    for (const auto& v : gl.primitives[0].vertices) {
        EXPECT_NEAR(v.position.y, 0.0, 1e-6);
        expect_near_vertex(v.normal, {0, -1, 0}, 1e-6);
    }
    // Vertex 0 of a fan is the centre, so the ring starts at vertex 1.
    EXPECT_NEAR(vector_length(gl.primitives[0].vertices[1].position), 2.0, 1e-6);
}

TEST_F(ViewerTubes, TiltedFlatDiskAndThickDiskShareTheirAxis)
{
    // Axis tilted 90 degrees from the vertical towards the east.
    const double azimuth = pi / 2, tilt = pi / 2;
    direct_recording screen;
    draw_flat_disk({0, 0, 0}, red, 1.0, azimuth, tilt, 3.0f);
    EXPECT_EQ(screen.recorder.line_widths, (std::vector<float>{3.0f, 1.0f}));
    for (const auto& v : screen.recorder.primitives[0].vertices) {
        // The axis lies along the easting, so the whole disk stands in the plane x = 0.
        EXPECT_NEAR(v.position.x, 0.0, 1e-6);
        expect_near_vertex(v.normal, {-1, 0, 0}, 1e-6);
    }
    shape_recorder drawer;
    draw_disk(drawer, {10, 0, 0}, red, 1.0, azimuth, tilt, 4.0);
    // With a real thickness the disk is a short closed tube sent through the drawer: the side
    // first, then the two caps.
    ASSERT_EQ(drawer.primitives.size(), 3u);
    // The caps' centres lie 2 either side of the centre along the easting.
    const TVertex3d c1 = drawer.primitives[1].vertices[0].position;
    const TVertex3d c2 = drawer.primitives[2].vertices[0].position;
    // Half of the thickness 4 lies on each side of the centre: 10 - 2 = 8 and 10 + 2 = 12.
    expect_near_vertex(c1, {8, 0, 0}, 1e-6);
    expect_near_vertex(c2, {12, 0, 0}, 1e-6);
}

TEST_F(ViewerTubes, ConeSideAndBase)
{
    direct_recording screen;
    const TVertex3d apex{0, 5, 0}, base{0, 1, 0};
    draw_cone(red, apex, base, 2.0);
    const auto& gl = screen.recorder;
    ASSERT_EQ(gl.primitives.size(), 2u);
    const auto& side = gl.primitives[0];
    // The apex, the 8 ring points of the fixture's setup and the first of them again to close the
    // ring.
    ASSERT_EQ(side.vertices.size(), 10u);
    expect_near_vertex(side.vertices[0].position, apex, 1e-6);
    // Starts at 1 because vertex 0 is the apex, which is not on the ring.
    for (size_t k = 1; k < side.vertices.size(); ++k) {
        EXPECT_NEAR(side.vertices[k].position.y, 1.0, 1e-6);
        EXPECT_NEAR(distance_from_line(side.vertices[k].position, apex, base), 2.0, 1e-6);
    }
    // The base faces away from the apex, which is above it here, so its normal points down.
    for (const auto& v : gl.primitives[1].vertices) expect_near_vertex(v.normal, {0, -1, 0}, 1e-9);
}

TEST_F(ViewerTubes, ValuePanelsStandBesideTheTube)
{
    direct_recording screen;
    const TColor4f green{0, 1, 0, 0.5f}, blue{0, 0, 1, 1};
    // The two flags turn on the panels of the first and the second value, drawn in green and blue.
    cylinder_setup(8, true, true, 1.0, green, blue);
    shape_recorder drawer;
    const TVertex3d a{0, 0, 0}, b{0, -10, 0};
    draw_cylinder_between(drawer, red, a, b, false);
    // Takes no radius, colour or flags: these come from the shared tube description, so the setup
    // has to come first. The 3 and the 5 are the two values.
    draw_boring_panels(a, b, 3.0, 5.0);
    const auto& gl = screen.recorder;
    // Two panels per value, each an outline and a fill.
    ASSERT_EQ(gl.primitives.size(), 8u);
    // The far edge is the radius plus the value: 1 + 3 = 4 for the first pair of panels, 1 + 5 = 6
    // for the second.
    const double far_distance[] = {4, 4, 6, 6};
    for (int panel = 0; panel < 4; ++panel) {
        // Outline and fill alternate, so panel 3 is found at 6 and 7.
        const auto& outline = gl.primitives[2 * panel];
        const auto& fill = gl.primitives[2 * panel + 1];
        EXPECT_EQ(outline.mode, gl_enum::line_loop);
        EXPECT_EQ(fill.mode, gl_enum::polygon);
        ASSERT_EQ(fill.vertices.size(), 4u);
        EXPECT_EQ(outline.vertices[0].color.alpha, 1.0f);
        // The panels set their own alpha, 1 for the outline and 0.2 for the fill; the 0.5 of the
        // green given to the setup is not used.
        EXPECT_EQ(fill.vertices[0].color.alpha, 0.2f);
        EXPECT_EQ(fill.vertices[0].color.green, panel < 2 ? 1.0f : 0.0f);
        // Vertex 0 lies on the tube's surface and vertex 2 on the far edge.
        EXPECT_NEAR(distance_from_line(fill.vertices[0].position, a, b), 1.0, 1e-6);
        EXPECT_NEAR(distance_from_line(fill.vertices[2].position, a, b), far_distance[panel], 1e-6);
    }
    // The two panels of one value lie on opposite sides.
    const TVertex3d first = vector_subtract(gl.primitives[0].vertices[2].position, b);
    // Indices 0 and 2 are the outlines of the first value's two panels. Both corners are 4 from
    // the axis in opposite directions, so the product is 4 * -4 = -16.
    const TVertex3d second = vector_subtract(gl.primitives[2].vertices[2].position, b);
    EXPECT_NEAR(dot(first, second), -16.0, 1e-6);
}

TEST(ViewerSpheres, DepthTwoSends128TrianglesOnTheSpheroid)
{
    direct_recording screen;
    const TVertex3d centre{10, 20, 30};
    draw_spheroid(red, centre, 2, 2.0, 0.5);
    const auto& gl = screen.recorder;
    ASSERT_EQ(gl.primitives.size(), 1u);
    EXPECT_EQ(gl.primitives[0].mode, gl_enum::triangles);
    // Depth 0 is a solid of 8 triangles and each level splits every triangle in four: 8 * 4 * 4 =
    // 128.
    ASSERT_EQ(gl.primitives[0].vertices.size(), 128u * 3);
    for (const auto& v : gl.primitives[0].vertices) {
        const TVertex3d d = vector_subtract(v.position, centre);
        // The equation of the surface, with radius 2 along x and z and 0.5 along y.
        EXPECT_NEAR((d.x / 2) * (d.x / 2) + (d.y / 0.5) * (d.y / 0.5) + (d.z / 2) * (d.z / 2), 1.0, 1e-9);
        // The normal is the offset from the centre with its sign turned, at full length. It points
        // inwards, as on the tubes, and is not a unit vector.
        expect_near_vertex(v.normal, scale_vector(d, -1.0), 1e-9);
    }
    direct_recording again;
    draw_sphere(red, centre, 0, 1.0);
    EXPECT_EQ(again.recorder.vertex_count(), 8u * 3);
}

class ViewerTextures : public ::testing::Test {
protected:
    // Removed with its pictures when the fixture is destroyed, so each test has a folder of its
    // own.
    QTemporaryDir folder;
    // The limit is shared by the whole program and the size test changes it, so it is put back to
    // 1024 after each test.
    void TearDown() override { set_max_texture_size(1024); }
    std::string picture(const char* name, int width, int height, QRgb fill)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(fill);
        const QString path = QDir(folder.path()).filePath(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(image.save(path));
        return path.toStdString();
    }
};

TEST_F(ViewerTextures, SizesBecomePowersOfTwoWithinTheLimit)
{
    struct row {
        int width, height, limit;
        int want_width, want_height;
    };
    // Each side is raised to the next power of two by itself, then held to the limit: 300 x 200
    // becomes 512 x 256, and with a limit of 256 it becomes 256 x 256. Sizes that are powers
    // already stay.
    const row rows[] = {{300, 200, 4096, 512, 256}, {512, 512, 4096, 512, 512}, {300, 200, 256, 256, 256},
                        {1, 1, 4096, 1, 1},         {64, 2048, 4096, 64, 2048}};
    for (const row& r : rows) {
        set_max_texture_size(r.limit);
        // Every row writes over the same file, so the sizes come out right only if the picture is
        // read anew each time.
        const std::string file = picture("t.png", r.width, r.height, qRgb(10, 20, 30));
        const auto texture = load_texture(file, 0, false);
        ASSERT_TRUE(texture.ok()) << texture.error.text;
        EXPECT_EQ(texture.value.width, r.want_width) << r.width << "x" << r.height;
        EXPECT_EQ(texture.value.height, r.want_height) << r.width << "x" << r.height;
        // The pixels themselves are scaled, not only the recorded size. With s and t at 1 the
        // picture fills the whole texture.
        EXPECT_EQ(texture.value.pixels.width(), r.want_width);
        EXPECT_EQ(texture.value.s, 1.0);
        EXPECT_EQ(texture.value.t, 1.0);
    }
}

TEST_F(ViewerTextures, MaskColourBecomesTransparentAndBytesAreRgba)
{
    // Both sides are powers of two, so nothing is scaled and each pixel can be found again at its
    // own place with its exact colour.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 50));
    image.setPixel(1, 0, qRgb(255, 0, 255));
    image.setPixel(3, 1, qRgb(255, 0, 255));
    image.setPixel(2, 1, qRgb(255, 0, 254)); // one step off the mask
    const QString path = QDir(folder.path()).filePath("mask.bmp");
    ASSERT_TRUE(image.save(path));
    const int32_t magenta = 0xFF00FF;
    const auto texture = load_texture(path.toStdString(), magenta, true);
    ASSERT_TRUE(texture.ok()) << texture.error.text;
    const QImage& pixels = texture.value.pixels;
    // Checked before the raw bytes are read, because the offsets below hold only for four bytes a
    // pixel in this order.
    ASSERT_EQ(pixels.format(), QImage::Format_RGBA8888);
    const uchar* row0 = pixels.constScanLine(0);
    EXPECT_EQ(row0[0], 200); // red first
    EXPECT_EQ(row0[1], 100);
    EXPECT_EQ(row0[2], 50);
    EXPECT_EQ(row0[3], 255);
    // Pixel x starts at byte 4x and its alpha is 3 further on, so this is pixel 1 of row 0, the
    // first one in the mask colour.
    EXPECT_EQ(row0[4 + 3], 0);
    const uchar* row1 = pixels.constScanLine(1);
    // Pixel 2 differs from the mask by 1 in blue and stays opaque: the match is exact, without a
    // tolerance.
    EXPECT_EQ(row1[8 + 3], 255);
    EXPECT_EQ(row1[12 + 3], 0);
    // Without the flag nothing is transparent.
    const auto plain = load_texture(path.toStdString(), magenta, false);
    EXPECT_EQ(plain.value.pixels.constScanLine(0)[4 + 3], 255);
}

TEST_F(ViewerTextures, ClippedRectangleAndFilesThatDoNotLoad)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = QDir(folder.path()).filePath("quarters.png");
    ASSERT_TRUE(image.save(path));
    // Cuts out the top left quarter, the only red part of a blue picture.
    const auto part = load_texture_clipped(path.toStdString(), 0, false, 0, 0, 4, 4);
    ASSERT_TRUE(part.ok());
    EXPECT_EQ(part.value.width, 4);
    // Pixel 3 of row 3 is the last corner of the red quarter. A cut shifted by a single pixel
    // right or down would show blue here.
    EXPECT_EQ(part.value.pixels.constScanLine(3)[4 * 3 + 0], 255);
    EXPECT_EQ(part.value.pixels.constScanLine(3)[4 * 3 + 2], 0);

    // The corner (20, 20) is outside the 8 x 8 picture, so nothing is left to load and the call
    // reports a failure.
    EXPECT_FALSE(load_texture_clipped(path.toStdString(), 0, false, 20, 20, 4, 4).ok());
    EXPECT_FALSE(load_texture(QDir(folder.path()).filePath("missing.png").toStdString(), 0, false).ok());
    const QString broken = QDir(folder.path()).filePath("broken.png");
    {
        // The block closes the file before it is read, so the bytes are on disk by then.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A correct PNG signature with rubbish after it: the file passes for a PNG by its first
        // bytes and fails only when it is decoded.
        f.write("\x89PNG\r\n\x1a\nnot really");
    }
    // Catches any message the failed load shows, so that it stays within the test.
    message_scope shown;
    EXPECT_FALSE(load_texture(broken.toStdString(), 0, false).ok());
}

TEST(ViewerTextureSizes, PowersOfTwo)
{
    // Zero gives 1, so a texture side is never 0. A power of two is its own answer, and 513 goes
    // up to 1024.
    const std::pair<int, int> next[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {300, 512}, {512, 512}, {513, 1024}};
    for (const auto& [n, want] : next) EXPECT_EQ(next_power_of_two(n), want) << n;
    EXPECT_TRUE(is_power_of_two(1));
    EXPECT_TRUE(is_power_of_two(256));
    // Zero has to be ruled out separately, since the common bit test n & (n - 1) gives 0 for it as
    // for a true power.
    EXPECT_FALSE(is_power_of_two(0));
    EXPECT_FALSE(is_power_of_two(300));
    uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    // The count is in pixels, so 2 covers all 6 bytes. The first and third byte of each pixel
    // change places and the middle one, green, stays.
    swap_red_blue_24(bytes, 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
}

} // namespace
