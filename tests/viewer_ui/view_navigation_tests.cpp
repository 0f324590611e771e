// The view's matrices (checked by where they send the compass
// directions on screen), the fit of the world box, the zoom box and the
// mouse and key navigation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/number_text.h"
#include "viewer/scene/scene_object.h"
#include "viewer/window/ui/view_navigation.h"

namespace {

// Screen x (right), y (up) and depth (larger is farther) of a world
// direction under the rotation.
std::array<double, 3> on_screen(const view_matrix& rotation, double east, double up, double north)
{
    const auto v = vector_times_matrix({east, up, north, 1}, rotation);
    return {v[0], v[1], v[2]};
}

void expect_matrix_near(const view_matrix& got, const view_matrix& want)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << "element " << i;
}

TEST(ViewerViewMatrices, PresetViewsPutTheCompassWhereTheViewerExpects)
{
    struct row {
        const char* item;
        double azimuth, tilt;
        // Screen position of east, north and up.
        std::array<double, 3> east, north, up;
    };
    const double h = std::sqrt(0.5);
    const row rows[] = {
        // Looking north: east to the left, the north side nearest.
        {"North", 0, 0, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"South", 180, 0, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {"East", 90, 0, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {"West", 270, 0, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        // Plan view from above: north up, east right, higher points nearer.
        {"Plan Above", 180, 90, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"Plan Below", 0, -90, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Above south-west, looking north-east and down: east to the right,
        // north to the left, both farther and so higher on screen.
        {"Above SW", 225, 30, {h, h * 0.5, h * std::cos(M_PI / 6)}, {-h, h * 0.5, h * std::cos(M_PI / 6)},
         {0, std::cos(M_PI / 6), -0.5}},
    };
    for (const row& r : rows) {
        const view_matrix m = rotation_from_angles(r.azimuth, r.tilt);
        const auto e = on_screen(m, 1, 0, 0), n = on_screen(m, 0, 0, 1), u = on_screen(m, 0, 1, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e[i], r.east[i], 1e-12) << r.item << " east " << i;
            EXPECT_NEAR(n[i], r.north[i], 1e-12) << r.item << " north " << i;
            EXPECT_NEAR(u[i], r.up[i], 1e-12) << r.item << " up " << i;
        }
    }
    // The table of the View menu.
    EXPECT_EQ(preset_views.size(), 14u);
    EXPECT_STREQ(preset_views[8].menu, "Plan View");
    EXPECT_EQ(preset_views[8].azimuth, 180);
    EXPECT_EQ(preset_views[8].tilt, 90);
    EXPECT_EQ(preset_views[5].azimuth, 225);
    EXPECT_EQ(preset_views[5].tilt, -30);
}

TEST(ViewerViewMatrices, AxisRotationAndProducts)
{
    // A quarter turn about the vertical sends east to north... as OpenGL
    // reads the array: x to -z for a positive angle about +y.
    const view_matrix quarter = rotation_about_axis({0, 5, 0}, 90);
    const auto east = vector_times_matrix({1, 0, 0, 1}, quarter);
    EXPECT_NEAR(east[0], 0, 1e-12);
    EXPECT_NEAR(east[2], -1, 1e-12);
    // Two half turns and a full turn are the identity.
    expect_matrix_near(matrix_multiply(rotation_about_axis({1, 2, 3}, 180), rotation_about_axis({1, 2, 3}, 180)),
                       identity_matrix());
    expect_matrix_near(rotation_about_axis({1, 1, 0}, 360), identity_matrix());
    // matrix_multiply(A, B) is B x A: applying A after B to a row vector.
    const view_matrix a = rotation_x_matrix(30), b = rotation_y_matrix(10);
    const auto step = vector_times_matrix(vector_times_matrix({1, 2, 3, 1}, b), a);
    const auto once = vector_times_matrix({1, 2, 3, 1}, matrix_multiply(a, b));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(once[i], step[i], 1e-12);
}

TEST(ViewerSceneFit, FixSceneExtents)
{
    struct row {
        const char* name;
        TSceneExtent box;
        bool stretch;
        double exaggeration_in;
        double exaggeration;
        const char* label;
    };
    const row rows[] = {
        {"flat", {0, 100, 5, 5, 0, 50, 1}, false, 1.0, 1.0, "Vertical Exag. = 1.00"},
        {"1000 x 10 stretched", {0, 1000, 0, 10, 0, 1000, 1}, true, 1.0, 100.0, "Vertical Exag. = 100.00"},
        {"small kept", {0, 10, 0, 10, 0, 10, 1}, false, 0.002, 0.002, "Vertical Exag. = 0.00200"},
        {"tiny kept", {0, 10, 0, 10, 0, 10, 1}, false, 1e-12, 1e-12, "Vertical Exag. = 0.00000000"},
        {"squished", {0, 10, 0, 100, 0, 10, 1}, true, 1.0, 0.1, "Vertical Exag. = 0.100"},
    };
    for (const row& r : rows) {
        TSceneExtent box = r.box;
        const scene_fit fit = fix_scene_extents(box, r.stretch, r.exaggeration_in);
        EXPECT_NEAR(fit.exaggeration, r.exaggeration, 1e-9) << r.name;
        EXPECT_EQ(fit.label, r.label) << r.name;
        EXPECT_EQ(fit.hint, std::string("Vertical Exageration = ") + (r.label + 17)) << r.name;
        // The longer horizontal side spans one unit; the box is centred.
        const double longer = std::max(box.x_max - box.x_min, box.northing_max - box.northing_min);
        EXPECT_NEAR(fit.scale[0] * longer, 1.0, 1e-12) << r.name;
        EXPECT_EQ(fit.scale[0], fit.scale[2]);
        EXPECT_EQ(fit.scale[1], fit.scale[0]);
        EXPECT_NEAR((box.x_min + box.x_max) / 2 * fit.scale[0] + fit.translation[0], 0, 1e-12) << r.name;
        EXPECT_NEAR(fit.exaggeration * fit.scale[1] * (box.elevation_min + box.elevation_max) / 2 +
                        fit.translation[1], 0, 1e-12) << r.name;
    }
    // The flat scene's elevations widen by half the smaller horizontal
    // length on each side.
    TSceneExtent flat{0, 100, 5, 5, 0, 50, 1};
    fix_scene_extents(flat, false, 1.0);
    EXPECT_EQ(flat.elevation_min, -20);
    EXPECT_EQ(flat.elevation_max, 30);
    // A point: every side widens to one unit... the first by 1/2 each way.
    TSceneExtent point{3, 3, 4, 4, 5, 5, 1};
    const scene_fit fit = fix_scene_extents(point, false, 1.0);
    EXPECT_EQ(point.x_min, 2.5);
    EXPECT_EQ(point.x_max, 3.5);
    EXPECT_TRUE(std::isfinite(fit.scale[0]));
}

TEST(ViewerNavigation, ZoomBoxChoicesAndTypedZooms)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({".", ","});
    struct row {
        int index;
        const char* typed;
        bool accepted;
        double zoom;  // from 2.0
    };
    const row rows[] = {
        {0, "", true, 4},          {3, "", true, 0.5},        {4, "", true, 3},        {5, "", true, 1.5},
        {-1, "250", true, 2.5},    {-1, "250%", true, 2.5},   {-1, "1,000%", true, 10}, {-1, "-50", true, 1.5},
        {-1, "+", true, 3},        {-1, "abc", false, 2},     {-1, "", false, 2},      {-1, "0", false, 2},
        {-1, "0%", false, 2},      {-1, "12.5", true, 0.125},
    };
    for (const row& r : rows) {
        view_navigation view;
        view.zoom = 2.0;
        EXPECT_EQ(view.zoom_box_choice(r.index, r.typed), r.accepted) << r.index << " " << r.typed;
        EXPECT_DOUBLE_EQ(view.zoom, r.zoom) << r.index << " " << r.typed;
    }
    view_navigation view;
    view.zoom = 2.5;
    EXPECT_EQ(view.zoom_text(), "250%");
    EXPECT_FALSE(view.SetZoom(2.5 + 5e-8));
    set_locale_separators({",", "."});
    EXPECT_TRUE(view.zoom_box_choice(-1, "1.250,5"));
    EXPECT_DOUBLE_EQ(view.zoom, 12.505);
    set_locale_separators(saved);
}

TEST(ViewerNavigation, ZoomBoxDrags)
{
    // A square view 400 x 400: aspect 1.
    view_navigation view;
    view.set_aspect(400, 400);
    // A box of no size zooms by 1.5 about the click point.
    EXPECT_TRUE(view.mouse_down(300, 100, false, true));
    EXPECT_EQ(view.mode, mouse_mode::zoom_box);
    EXPECT_TRUE(view.mouse_up(400, 400));
    EXPECT_DOUBLE_EQ(view.zoom, 1.5);
    // The point (300, 100) lies at (0.5, 0.5) in view units; the pan
    // brings it to the centre.
    EXPECT_NEAR(view.pan_x, -0.5 / 1.5, 1e-12);
    EXPECT_NEAR(view.pan_y, -0.5 / 1.5, 1e-12);
    EXPECT_EQ(view.mode, mouse_mode::rotate);

    // A box of 100 pixels on a 400 view zooms by 4.
    view_navigation box;
    box.set_aspect(400, 400);
    box.mode = mouse_mode::zoom_box;
    box.mouse_down(150, 150, false, false);
    box.mouse_move(250, 200, 400, 400);
    EXPECT_EQ(box.band.x2, 250);
    box.mouse_up(400, 400);
    EXPECT_DOUBLE_EQ(box.zoom, 4);
    EXPECT_NEAR(box.pan_x, 0, 1e-12);
    // The box's centre lies 25 pixels above the view's: the scene moves down.
    EXPECT_NEAR(box.pan_y, -2 * (200 - 175.0) / 400 / 4, 1e-12);
    // The Zoom button's mode ends in rotate mode too.
    EXPECT_EQ(box.mode, mouse_mode::rotate);
}

TEST(ViewerNavigation, PanRotateAndTemporaryModes)
{
    view_navigation view;
    view.set_aspect(800, 400);  // wide: aspect x 1/2
    EXPECT_DOUBLE_EQ(view.aspect_x, 0.5);
    EXPECT_DOUBLE_EQ(view.aspect_y, 1);
    // A right-button drag pans and then returns to rotate.
    EXPECT_FALSE(view.mouse_down(100, 100, true, false));
    EXPECT_EQ(view.mode, mouse_mode::pan);
    EXPECT_TRUE(view.mouse_move(140, 80, 800, 400));
    EXPECT_NEAR(view.pan_x, 2.0 * 40 / (800 * 0.5), 1e-12);
    EXPECT_NEAR(view.pan_y, 2.0 * 20 / 400, 1e-12);
    view.mouse_up(800, 400);
    EXPECT_EQ(view.mode, mouse_mode::rotate);
    EXPECT_FALSE(view.dragging);
    // Moving without a button does nothing.
    EXPECT_FALSE(view.mouse_move(500, 500, 800, 400));

    // Rotating: a drag of 90 pixels to the right turns the view 90 degrees
    // about the screen's vertical.
    view_navigation turn;
    turn.rotation = identity_matrix();
    turn.mouse_down(0, 0, false, false);
    EXPECT_TRUE(turn.mouse_move(90, 0, 400, 400));
    const auto x = vector_times_matrix({1, 0, 0, 1}, turn.rotation);
    EXPECT_NEAR(x[0], 0, 1e-12);
    EXPECT_NEAR(std::fabs(x[2]), 1, 1e-12);
    // The same as the Right arrow 90 times.
    view_navigation keys;
    keys.rotation = identity_matrix();
    for (int i = 0; i < 90; ++i) keys.arrow_key(view_navigation::arrow::left);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(keys.rotation[i], turn.rotation[i], 1e-9);

    view_navigation z;
    EXPECT_TRUE(z.zoom_key('+'));
    EXPECT_TRUE(z.zoom_key('-'));
    EXPECT_DOUBLE_EQ(z.zoom, 1.125);
    EXPECT_FALSE(z.zoom_key('x'));
    z.pan_x = 3;
    z.select_view(0, 0);
    EXPECT_EQ(z.zoom, 1);
    EXPECT_EQ(z.pan_x, 3);
    z.zoom_out();
    EXPECT_EQ(z.pan_x, 0);
}

TEST(ViewerNavigation, Spin)
{
    EXPECT_EQ(spin_axis('X').x, 1);
    EXPECT_EQ(spin_axis('Y').y, 1);
    EXPECT_EQ(spin_axis('Z').z, -1);
    EXPECT_EQ(spin_interval_ms(2), 500);
    EXPECT_EQ(spin_interval_ms(3), 333);
    EXPECT_EQ(spin_interval_ms(0), 1000);
}

} // namespace
