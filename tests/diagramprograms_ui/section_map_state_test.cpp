// The rules of the section locator's map without a window: the world and
// pixel transforms with their shared scale, initialisation, the swath
// step, snapping and the duplicate test, the clicks of each mode, the
// zoom, the panel presets and their refusals, Ok's clipping and the
// stores it writes, and the pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "diagramprograms/ui/section_map_state.h"
#include "tests/diagramprograms_ui/section_map_test_support.h"

namespace {

using secloc_test::rows;

// Fixture for the map state tests. Settings, database, message capture and read-back helpers come
// from MapFixture; the members here build a ready map and compare its panels.
struct SectionMapState : secloc_test::MapFixture {
    // The square map of mode 3 under the PANEL_SPACING settings, with no
    // message yet.
    section_map_state spaced(bool fixed, int counter, double distance)
    {
        // The settings are written first and a fresh message scope is opened before the map is
        // made, so a message counted later comes from this map and not from an earlier row of the
        // same test.
        settings_store->write_bool("PANEL_SPACING", "FIXED", fixed);
        settings_store->write_integer("PANEL_SPACING", "COUNTER", counter);
        settings_store->write_float("PANEL_SPACING", "DISTANCE", distance);
        messages = std::make_unique<message_scope>();
        return map(3);
    }
    // A map of 400 x 300 pixels at 100 pixels per inch over the area.
    section_map_state map(int mode, double xmin = 0, double ymin = 0, double xmax = 100, double ymax = 100)
    {
        // Everything initialize works from has to be set before it runs: mode, area, image size
        // and resolution. With the default area the view is -10..110 both ways, so the scale is
        // the larger of 120 / 4 and 120 / 3, which is 40 units an inch or 0.4 units a pixel. Most
        // pixel positions in these tests rest on that figure.
        section_map_state s;
        s.mode = mode;
        // This is only a request: initialize turns it off again when no borehole is enabled.
        s.show_boreholes = true;
        s.show_swath = true;
        s.area = {xmin, ymin, xmax, ymax};
        s.image_width = 400;
        s.image_height = 300;
        s.ppi = 100;
        s.initialize();
        // form_show derives the swath step from the view, so it must follow initialize, which sets
        // the view.
        s.form_show();
        return s;
    }
    // Flattens the panels in list order and from first to second end, so a comparison also checks
    // the order in which they were added and the direction of each.
    rows panel_rows(const section_map_state& s)
    {
        rows out;
        for (const map_segment& p : s.panels) out.push_back({p.x1, p.y1, p.x2, p.y2});
        return out;
    }
    void expect_rows_near(const rows& got, const rows& want, const std::string& what)
    {
        // The size check guards the indexing below. A fatal assertion leaves only this helper, so
        // the calling test goes on with its next statements.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t j = 0; j < want[i].size(); ++j) EXPECT_NEAR(got[i][j], want[i][j], 1e-6) << what << " row " << i;
    }
};

TEST_F(SectionMapState, PixelsAndWorldShareOneScaleTheLargerOfTheTwo)
{
    // The area 0..100 x 0..50 gives the view -10..110 x -5..55 (120 x 60).
    struct row {
        int width, height;
        double scale;
        map_point world;
        pixel_point pixel;
    };
    // World y grows upwards and pixel y downwards, with the view's lower left corner at the bottom
    // left of the image. For (-10, 55) at scale 30 the height of 60 units is 2 inches or 200
    // pixels, so y is 300 - 200 = 100 and the top 100 rows stay outside the view.
    const row cases[] = {
        // 4 x 3 inches: x needs 30 units an inch, y 20: x decides.
        {400, 300, 30, {110, -5}, {400, 300}},
        {400, 300, 30, {-10, 55}, {0, 100}},
        {400, 300, 30, {50, 25}, {200, 200}},
        // 12 x 3 inches: x needs 10, y 20: y decides.
        {1200, 300, 20, {110, 55}, {600, 0}},
        {1200, 300, 20, {-10, -5}, {0, 300}},
    };
    for (const row& c : cases) {
        section_map_state s;
        s.area = {0, 0, 100, 50};
        s.image_width = c.width;
        s.image_height = c.height;
        s.ppi = 100;
        s.initialize();
        EXPECT_DOUBLE_EQ(s.scale, c.scale) << c.width;
        const pixel_point p = s.to_pixel(c.world.x, c.world.y);
        EXPECT_EQ(p.x, c.pixel.x) << c.width << " " << c.world.x;
        EXPECT_EQ(p.y, c.pixel.y) << c.width << " " << c.world.y;
        // The round trip is exact only because these world points fall on whole pixels; elsewhere
        // to_pixel has to round and the way back can be off by part of a pixel.
        const map_point back = s.to_world(p.x, p.y);
        EXPECT_NEAR(back.x, c.world.x, 1e-9);
        EXPECT_NEAR(back.y, c.world.y, 1e-9);
    }
}

TEST_F(SectionMapState, InitialisationWidensTheViewAndReadsTheSettings)
{
    // The view is the area widened by a tenth of its size on each side: 200 gives 20 to the left
    // and right, 50 gives 5 below and above.
    const section_map_state s = map(1, 0, 0, 200, 50);
    EXPECT_DOUBLE_EQ(s.view.xmin, -20);
    EXPECT_DOUBLE_EQ(s.view.xmax, 220);
    EXPECT_DOUBLE_EQ(s.view.ymin, -5);
    EXPECT_DOUBLE_EQ(s.view.ymax, 55);
    // The first view is held separately from view, which zooming changes.
    EXPECT_DOUBLE_EQ(s.initial_view.xmin, -20);
    EXPECT_DOUBLE_EQ(s.swath, 12.5);
    EXPECT_EQ(s.swath_text(), "12.5");
    EXPECT_TRUE(s.auto_redraw && s.label_boreholes && s.plot_log_traces && s.warn_user);
    EXPECT_TRUE(s.awaiting_start);
    // No borehole is enabled: the map shows none.
    EXPECT_FALSE(s.show_boreholes);
    const char* captions[] = {"Profile Location", "Section Location", "Fence Location"};
    for (int mode = 1; mode <= 3; ++mode) EXPECT_EQ(map(mode).caption, captions[mode - 1]);
}

TEST_F(SectionMapState, TheSwathStepIsAPowerOfTenOfTheViewDiagonalTimesAFiftieth)
{
    struct row {
        double width, height, step;
    };
    // The step is the largest power of ten not above the diagonal, divided by 20: 3500 gives 1000
    // / 20 = 50, 99 gives 10 / 20 = 0.5, and 100 already reaches 100 / 20 = 5. The second row has
    // sides of 2100 and 2800 but a diagonal of 3500, which shows that the diagonal counts and not
    // the longer side.
    const row cases[] = {{3500, 0, 50}, {2100, 2800, 50}, {99, 0, 0.5}, {100, 0, 5}, {10000, 0, 500}};
    for (const row& c : cases) {
        section_map_state s;
        // The view is set by hand and initialize is left out, since form_show needs only the view
        // for the step.
        s.view = {0, 0, c.width, c.height};
        s.form_show();
        EXPECT_DOUBLE_EQ(s.swath_step, c.step) << c.width;
    }
}

TEST_F(SectionMapState, TheSwathSpinsByItsStepNotBelowZeroButMayBeTypedNegative)
{
    section_map_state s = map(1);
    s.swath = 3;
    s.swath_step = 2;
    EXPECT_EQ(s.spin_up(), "5.0");
    EXPECT_EQ(s.spin_down(), "3.0");
    // This unchecked spin takes the swath from 3 to 1. The next one would give -1 and is held at 0
    // instead.
    s.spin_down();
    EXPECT_EQ(s.spin_down(), "0.0");
    EXPECT_DOUBLE_EQ(s.swath, 0);
    // The edit shows 6 decimals at first, 3 after a spin.
    s.swath = 1.23456789;
    EXPECT_EQ(s.swath_text(), "1.234568");
    // 1.23456789 + 0.001 = 1.23556789, which shows as 1.236 with three decimals.
    s.swath_step = 0.001;
    EXPECT_EQ(s.spin_up(), "1.236");
    s.swath_typed("-4.25");
    EXPECT_DOUBLE_EQ(s.swath, -4.25);
    // Text that is no number sets the swath to 0; the previous value is not kept.
    s.swath_typed("wide");
    EXPECT_DOUBLE_EQ(s.swath, 0);
}

TEST_F(SectionMapState, SnappingMovesPointsToTheNearestEnabledBorehole)
{
    add_boreholes();
    struct row {
        const char* what;
        bool force, checked;
        map_point click, placed;
    };
    // Either flag alone switches snapping on. From (28, 29) borehole A is 26.2 units away and B
    // 30.4, so A wins once C is left out; (45, 47) lies 5.8 from B.
    const row cases[] = {
        // C (30, 30) is nearer but disabled: A (10, 10) is taken.
        {"checked", false, true, {28, 29}, {10, 10}},
        {"forced", true, false, {45, 47}, {50, 50}},
        {"off", false, false, {28, 29}, {28, 29}},
    };
    for (const row& c : cases) {
        section_map_state s = map(2);
        s.force_snap = c.force;
        s.snap_checked = c.checked;
        EXPECT_TRUE(s.add_section_point(c.click)) << c.what;
        ASSERT_EQ(s.points.size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(s.points[0].x, c.placed.x) << c.what;
        EXPECT_DOUBLE_EQ(s.points[0].y, c.placed.y) << c.what;
    }
}

TEST_F(SectionMapState, ASecondPointSnappingToTheSameBoreholeIsRefused)
{
    add_boreholes();
    section_map_state s = map(2);
    s.snap_checked = true;
    // click takes its position from mouse_down, which is in pixels, so the world point is
    // converted first.
    s.mouse_down = s.to_pixel(12, 9);
    EXPECT_TRUE(s.click().draw_x);
    // This is another pixel than the first click but also nearest to A. The duplicate test
    // therefore has to compare the snapped point and not the clicked one, and a refused point asks
    // for no drawing at all.
    s.mouse_down = s.to_pixel(14, 13);
    const map_click_result second = s.click();
    EXPECT_FALSE(second.draw_x);
    EXPECT_FALSE(second.redraw_lines);
    EXPECT_EQ(s.points.size(), 1u);
    // A third click near B is taken and the lines are redrawn.
    s.mouse_down = s.to_pixel(48, 49);
    EXPECT_TRUE(s.click().redraw_lines);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_DOUBLE_EQ(s.points[1].x, 50);
}

TEST_F(SectionMapState, WithoutAnEnabledBoreholeSnappingLeavesThePoint)
{
    add_boreholes();
    sql("UPDATE Location SET Enabled = 0;");
    // The table was changed directly with SQL, so the database is refreshed before the map is
    // made. The checks below mean nothing if that fails, hence the fatal assertion.
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    section_map_state s = map(3);
    EXPECT_FALSE(s.show_boreholes);
    s.force_snap = true;
    s.add_panel({1, 2}, {3, 4});
    EXPECT_EQ(panel_rows(s), (rows{{1, 2, 3, 4}}));
}

TEST_F(SectionMapState, StoredLinesPassThroughSnappingAndTheDuplicateTest)
{
    add_boreholes();
    // The second section point is only 0.00000005 from the first and is dropped as a duplicate,
    // which leaves three of the four. Both fence panels are stored with ends that are not on a
    // borehole.
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (0, 0.00000005), (5, 5), (9, 11);"
        "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (11, 9, 49, 52), (0, 0, 1, 1);");
    section_map_state section = map(2);
    ASSERT_EQ(section.points.size(), 3u);
    EXPECT_DOUBLE_EQ(section.points[1].x, 5);
    // The map helper runs initialize before a test can touch the state. Here snapping must be on
    // while initialize loads the stored fence, so the state is put together by hand.
    section_map_state snapped;
    snapped.mode = 3;
    snapped.force_snap = true;
    snapped.area = {0, 0, 100, 100};
    snapped.initialize();
    // Both ends of the second panel snap to A. The panel is kept although it has no length: the
    // duplicate test drops section points, not panels.
    expect_rows_near(panel_rows(snapped), {{10, 10, 50, 50}, {10, 10, 10, 10}}, "fence");
}

TEST_F(SectionMapState, ClicksPlaceProfilesAndPanelsInTwos)
{
    section_map_state profile = map(1);
    profile.mouse_down = profile.to_pixel(20, 30);
    // The first click of a pair starts a new profile, so the caller is told to mark the point and
    // is handed the old line to erase.
    map_click_result r = profile.click();
    EXPECT_TRUE(r.draw_x && r.erase_profile && !r.redraw_lines);
    EXPECT_DOUBLE_EQ(r.erased.x2, 60);  // the old PROFILE line
    EXPECT_EQ(profile.caption, "Click on profile end-point ...");
    profile.mouse_down = profile.to_pixel(80, 70);
    r = profile.click();
    EXPECT_TRUE(r.redraw_lines);
    EXPECT_EQ(profile.caption, "Click on profile starting-point ...");
    // A click is stored as the world position of its whole pixel, so the expected start goes
    // through the same rounding. Y2 is compared with the typed 70 instead and gets a tolerance of
    // one pixel, scale / ppi = 0.4 units.
    const map_point start = profile.to_world(profile.to_pixel(20, 30).x, profile.to_pixel(20, 30).y);
    EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X1"), start.x);
    EXPECT_NEAR(read_setting_real("PROFILE", "Y2"), 70, profile.scale / profile.ppi);

    section_map_state fence = map(3);
    fence.mouse_down = {10, 10};
    fence.click();
    EXPECT_EQ(fence.caption, "Click on panel end-point ...");
    fence.mouse_down = {300, 200};
    fence.click();
    EXPECT_EQ(fence.caption, "Click on panel starting-point ...");
    ASSERT_EQ(fence.panels.size(), 1u);
    EXPECT_DOUBLE_EQ(fence.panels[0].x2, fence.to_world(300, 200).x);
    // The profile settings are a mode 1 store only.
    EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X1"), start.x);

    // A click while the zoom is armed places nothing.
    fence.zoom_in();
    fence.mouse_down = {50, 50};
    EXPECT_FALSE(fence.click().draw_x);
    EXPECT_EQ(fence.panels.size(), 1u);
}

TEST_F(SectionMapState, UndoAndResetNeverGoBelowEmpty)
{
    section_map_state s = map(2);
    s.undo();
    EXPECT_TRUE(s.points.empty());
    s.add_section_point({1, 1});
    s.add_section_point({2, 2});
    s.undo();
    s.undo();
    // One undo more than there are points: on an empty list it does nothing.
    s.undo();
    EXPECT_TRUE(s.points.empty());
    section_map_state f = map(3);
    f.add_panel({0, 0}, {1, 1});
    // Puts the map in the state between the two clicks of a panel, to show that reset also makes
    // the next click a starting point again.
    f.awaiting_start = false;
    f.reset();
    EXPECT_TRUE(f.panels.empty());
    EXPECT_TRUE(f.awaiting_start);
}

TEST_F(SectionMapState, AZoomClickDoublesTheMagnificationAboutThePoint)
{
    section_map_state s = map(1);
    const double before = s.scale;
    // Taken before the zoom, because the same pixel stands for another world point once the view
    // has changed.
    const map_point centre = s.to_world(200, 150);
    s.zoom_in();
    EXPECT_EQ(s.pointer_text(5, 5), "ZOOM: Move cursor to a corner of the area to be enlarged and hold down mouse button.");
    s.mouse_pressed(200, 150);
    EXPECT_EQ(s.pointer_text(5, 5), "ZOOM: Drag cursor to opposite corner and release mouse button.");
    // Press and release on the same pixel count as a click: the scale is halved around that point,
    // and the zoom disarms itself.
    EXPECT_TRUE(s.mouse_released(200, 150));
    EXPECT_FALSE(s.zoom_armed || s.zoom_dragging);
    EXPECT_DOUBLE_EQ(s.scale, before / 2);
    EXPECT_NEAR((s.view.xmin + s.view.xmax) / 2, centre.x, 1e-9);
    EXPECT_NEAR((s.view.ymin + s.view.ymax) / 2, centre.y, 1e-9);
    // With the zoom finished the pointer text shows coordinates again. Pixel (0, 300) is the
    // bottom left of the image and so the lower corner of the view.
    EXPECT_EQ(s.pointer_text(0, 300), "X = " + format_real(6, s.view.xmin) + "  Y = " + format_real(6, s.view.ymin));

    // A dragged rectangle becomes the view; a flat one changes nothing.
    s.zoom_in();
    s.mouse_pressed(100, 100);
    s.mouse_moved(150, 200);
    // The corners are converted before the release, which replaces the view they depend on. Pixel
    // y runs downwards, so the upper corner a gives ymax and b gives ymin.
    const map_point a = s.to_world(100, 100), b = s.to_world(150, 200);
    EXPECT_TRUE(s.mouse_released(150, 200));
    EXPECT_DOUBLE_EQ(s.view.xmin, a.x);
    EXPECT_DOUBLE_EQ(s.view.ymax, a.y);
    EXPECT_DOUBLE_EQ(s.view.xmax, b.x);
    EXPECT_DOUBLE_EQ(s.view.ymin, b.y);
    s.zoom_in();
    s.mouse_pressed(100, 100);
    // The drag is 80 pixels wide but has no height, so no view can be made from it and the release
    // reports no change.
    EXPECT_FALSE(s.mouse_released(180, 100));

    // One zoom_out undoes both earlier zooms: it goes back to the first view and not one step.
    s.zoom_out();
    EXPECT_DOUBLE_EQ(s.view.xmin, -10);
    EXPECT_DOUBLE_EQ(s.scale, before);
}

TEST_F(SectionMapState, AxisAndCornerPresetsFollowTheArea)
{
    struct row {
        const char* what;
        panel_preset preset;
        bool fixed;
        rows panels;
    };
    // The area 0..100 x 0..40, COUNTER 5, DISTANCE 30.
    const row cases[] = {
        {"N/S borders", panel_preset::ns_borders, true, {{0, 40, 100, 40}, {0, 0, 100, 0}}},
        {"E/W borders", panel_preset::ew_borders, true, {{0, 0, 0, 40}, {100, 0, 100, 40}}},
        {"cross", panel_preset::cross, true, {{0, 20, 100, 20}, {50, 0, 50, 40}}},
        {"diagonal", panel_preset::diagonal, true, {{0, 0, 100, 40}, {0, 40, 100, 0}}},
        {"N/S fixed: both borders", panel_preset::ns, true,
         {{0, 0, 0, 40}, {25, 0, 25, 40}, {50, 0, 50, 40}, {75, 0, 75, 40}, {100, 0, 100, 40}}},
        {"N/S by distance", panel_preset::ns, false, {{0, 0, 0, 40}, {30, 0, 30, 40}, {60, 0, 60, 40}, {90, 0, 90, 40}}},
        {"E/W fixed", panel_preset::ew, true,
         {{0, 0, 100, 0}, {0, 10, 100, 10}, {0, 20, 100, 20}, {0, 30, 100, 30}, {0, 40, 100, 40}}},
        {"E/W by distance", panel_preset::ew, false, {{0, 0, 100, 0}, {0, 30, 100, 30}}},
    };
    for (const row& c : cases) {
        // The store outlives the row, so FIXED is written on each pass, before the map is made.
        settings_store->write_bool("PANEL_SPACING", "FIXED", c.fixed);
        section_map_state s = map(3, 0, 0, 100, 40);
        EXPECT_TRUE(s.add_preset_panels(c.preset)) << c.what;
        expect_rows_near(panel_rows(s), c.panels, c.what);
    }
}

TEST_F(SectionMapState, DiagonalSetsLieStrictlyInsideAndAreClippedToTheWidenedArea)
{
    // On the square 0..100 the NW/SE diagonal runs from (0, 0) to
    // (100, 100); with COUNTER 3 its panels cross it at a quarter, half
    // and three quarters, clipped 0.1 outside the square.
    settings_store->write_integer("PANEL_SPACING", "COUNTER", 3);
    section_map_state s = map(3);
    ASSERT_TRUE(s.add_preset_panels(panel_preset::nw_se));
    // COUNTER + 1 = 4 parts put the first crossing at (25, 25). The panel is perpendicular to the
    // diagonal there, on x + y = 50, and meets the limits -0.1 and 100.1 at (-0.1, 50.1) and
    // (50.1, -0.1). The other two lie on x + y = 100 and x + y = 150.
    expect_rows_near(panel_rows(s),
                     {{-0.1, 50.1, 50.1, -0.1}, {-0.1, 100.1, 100.1, -0.1}, {49.9, 100.1, 100.1, 49.9}}, "NW/SE");
    // The NE/SW set crosses the other diagonal, from (0, 100); each panel
    // runs from its north-east end (azimuth 135 - 90).
    section_map_state t = map(3);
    ASSERT_TRUE(t.add_preset_panels(panel_preset::ne_sw));
    expect_rows_near(panel_rows(t), {{50.1, 100.1, -0.1, 49.9}, {100.1, 100.1, -0.1, -0.1}, {100.1, 50.1, 49.9, -0.1}},
                     "NE/SW");
    // By distance: t = 50, 100 along a diagonal of 141.4.
    settings_store->write_bool("PANEL_SPACING", "FIXED", false);
    settings_store->write_float("PANEL_SPACING", "DISTANCE", 50);
    section_map_state u = map(3);
    ASSERT_TRUE(u.add_preset_panels(panel_preset::nw_se));
    // The corner at t = 0 gets no panel, and t = 150 would be past the end of the diagonal.
    ASSERT_EQ(u.panels.size(), 2u);
    // 50 units along the diagonal are 35.36 in x. A clipped panel is symmetric about its crossing
    // point, so its two x values add up to twice the x of the crossing, whatever the clipping did.
    const double h = 50 / std::sqrt(2.0);
    EXPECT_NEAR(u.panels[0].x1 + u.panels[0].x2, 2 * h, 1e-9);
    EXPECT_NEAR(u.panels[1].x1 + u.panels[1].x2, 2 * 2 * h, 1e-9);
}

TEST_F(SectionMapState, GridAndHatchAreTheSumOfTheirParts)
{
    for (bool fixed : {true, false}) {
        settings_store->write_bool("PANEL_SPACING", "FIXED", fixed);
        // Each call starts from an empty map and adds the presets in the order given. That order
        // matters in the comparison: grid holds its N/S set first and hatch its NE/SW set first.
        const auto panels_of = [&](std::initializer_list<panel_preset> presets) {
            section_map_state s = map(3, 0, 0, 100, 60);
            for (panel_preset p : presets) EXPECT_TRUE(s.add_preset_panels(p));
            return panel_rows(s);
        };
        EXPECT_EQ(panels_of({panel_preset::grid}), panels_of({panel_preset::ns, panel_preset::ew})) << fixed;
        EXPECT_EQ(panels_of({panel_preset::hatch}), panels_of({panel_preset::ne_sw, panel_preset::nw_se})) << fixed;
    }
}

TEST_F(SectionMapState, PresetsUseTheAreaWhateverTheZoomAndAppendWithSnapping)
{
    add_boreholes();
    section_map_state s = map(3);
    s.snap_checked = true;
    s.add_panel({1, 1}, {49, 49});
    s.zoom_in();
    s.mouse_pressed(100, 100);
    ASSERT_TRUE(s.mouse_released(100, 100));
    // The cross runs from (0, 50) to (100, 50) and from (50, 0) to (50, 100). Both starts are 41.2
    // from A and 50 from B and go to A, while both ends are nearer to B, so the two panels become
    // the same line.
    ASSERT_TRUE(s.add_preset_panels(panel_preset::cross));
    // The earlier panel stays first; every end snapped (A or B).
    expect_rows_near(panel_rows(s), {{10, 10, 50, 50}, {10, 10, 50, 50}, {10, 10, 50, 50}}, "snapped");
    s.snap_checked = false;
    s.panels.clear();
    ASSERT_TRUE(s.add_preset_panels(panel_preset::cross));
    // The panels span the whole area 0..100 although the view is still the zoomed one.
    expect_rows_near(panel_rows(s), {{0, 50, 100, 50}, {50, 0, 50, 100}}, "zoomed");
}

TEST_F(SectionMapState, SpacingsWithoutAStepAreRefusedNamingTheSetting)
{
    struct row {
        panel_preset preset;
        bool fixed;
        int counter;
        double distance;
        const char* named;
    };
    // A distance of zero or less never moves on to the next panel. A fixed N/S or E/W set divides
    // by COUNTER - 1 and needs at least 2, while a diagonal set divides by COUNTER + 1 and needs
    // at least 1.
    const row cases[] = {
        {panel_preset::ns, false, 5, 0, "PANEL_SPACING DISTANCE"},
        {panel_preset::hatch, false, 5, -3, "PANEL_SPACING DISTANCE"},
        {panel_preset::ew, true, 1, 30, "PANEL_SPACING COUNTER"},
        {panel_preset::grid, true, 1, 30, "PANEL_SPACING COUNTER"},
        {panel_preset::ne_sw, true, 0, 30, "PANEL_SPACING COUNTER"},
    };
    for (const row& c : cases) {
        section_map_state s = spaced(c.fixed, c.counter, c.distance);
        EXPECT_FALSE(s.add_preset_panels(c.preset)) << c.named;
        // A refused grid or hatch must not leave one of its two sets behind.
        EXPECT_TRUE(s.panels.empty());
        EXPECT_TRUE(message_contains(c.named)) << c.named;
    }
    // A diagonal set with one fixed panel is a usable spacing; the
    // corner presets need none.
    section_map_state s = map(3);
    // Spacing is read when a preset is added, not when the map is made: this map was made while
    // COUNTER was still 0 from the last row, yet the preset works with the 1 written here.
    settings_store->write_integer("PANEL_SPACING", "COUNTER", 1);
    settings_store->write_bool("PANEL_SPACING", "FIXED", true);
    EXPECT_TRUE(s.add_preset_panels(panel_preset::nw_se));
    settings_store->write_bool("PANEL_SPACING", "FIXED", false);
    settings_store->write_float("PANEL_SPACING", "DISTANCE", 0);
    EXPECT_TRUE(s.add_preset_panels(panel_preset::cross));
    // One diagonal panel and the two of the cross.
    EXPECT_EQ(s.panels.size(), 3u);
}

TEST_F(SectionMapState, SpacingsThatGiveMorePanelsThanAFenceHoldsAreRefused)
{
    // The square 0..100: N/S by distance d gives floor(100 / d) + 1
    // panels, a diagonal set ceil(141.42 / d) - 1.
    struct row {
        panel_preset preset;
        bool fixed;
        int counter;
        double distance;
        size_t panels;  // 0: refused
    };
    // The limit is 1000 panels for one preset. A distance of 0.1001 gives 999 + 1 = 1000 and
    // passes, 0.1 gives 1001 and does not. Grid and hatch are judged by the sum of their sets: at
    // 0.2 the grid needs 501 + 501 and the hatch 707 + 707. The rows with 1e-12 and 2000000000
    // need the count to be tested before a panel is built, in a type that holds about 1e14.
    const row cases[] = {
        {panel_preset::ns, false, 5, 0.1001, 1000},
        {panel_preset::ns, false, 5, 0.1, 0},
        {panel_preset::ew, false, 5, 1e-12, 0},
        {panel_preset::grid, false, 5, 0.2, 0},
        {panel_preset::nw_se, false, 5, 0.2, 707},
        {panel_preset::hatch, false, 5, 0.2, 0},
        {panel_preset::ns, true, 1000, 1, 1000},
        {panel_preset::ne_sw, true, 1001, 1, 0},
        {panel_preset::ew, true, 2000000000, 1, 0},
    };
    for (const row& c : cases) {
        section_map_state s = spaced(c.fixed, c.counter, c.distance);
        const std::string what = std::to_string(int(c.preset)) + " " + std::to_string(c.distance);
        EXPECT_EQ(s.add_preset_panels(c.preset), c.panels > 0) << what;
        if (c.panels > 0) {
            EXPECT_EQ(s.panels.size(), c.panels) << what;
            EXPECT_TRUE(messages->messages.empty()) << what;
        } else {
            EXPECT_TRUE(s.panels.empty()) << what;
            EXPECT_TRUE(message_contains("a fence holds at most 1000")) << what;
        }
    }
}

TEST_F(SectionMapState, OkClipsChainedSectionPointsToTheProjectAndWritesThem)
{
    // This stored point has to be gone afterwards: Ok replaces the table's rows and does not add
    // to them.
    sql("INSERT INTO Section (X, Y) VALUES (7, 7);");
    // The map shows a larger area than the project's 0..100.
    section_map_state s = map(2, -200, -200, 300, 300);
    s.points = {{50, 50}, {150, 50}, {50, 90}};
    s.swath = 4.5;
    ASSERT_TRUE(s.accept());
    // The second pair starts from the first pair's clipped end (100, 50)
    // and lies inside: unclipped it would have given (100, 70).
    EXPECT_EQ(sections(), (rows{{50, 50}, {100, 50}, {50, 90}}));
    EXPECT_TRUE(s.result);
    EXPECT_DOUBLE_EQ(read_setting_real("LOG_PROFILE", "CLIP_DISTANCE"), 4.5);
    EXPECT_TRUE(message_contains("Error: One or more section endpoints outside the project area.\n"
                                 "Section truncated accordingly."));
    // A pair with both ends off the project keeps its direction.
    s.points = {{120, 30}, {30, 120}};
    ASSERT_TRUE(s.accept());
    expect_rows_near(sections(), {{100, 50}, {50, 100}}, "both ends outside");
}

TEST_F(SectionMapState, OkKeepsAMissedPanelAndCountsItAsClipped)
{
    for (bool warn : {true, false}) {
        // initialize reads WARN_USER, so it is written before the map is made.
        settings_store->write_bool("SECLOC_OPTIONS", "WARN_USER", warn);
        messages = std::make_unique<message_scope>();
        section_map_state s = map(3);
        // The last one crosses two sides and keeps its direction.
        s.panels = {{10, 10, 20, 20}, {200, 200, 300, 300}, {50, -50, 50, 50}, {120, 30, 30, 120}};
        ASSERT_TRUE(s.accept());
        expect_rows_near(fences(), {{10, 10, 20, 20}, {200, 200, 300, 300}, {50, 0, 50, 50}, {100, 50, 50, 100}},
                         "panels");
        // Switching the warning off silences only the message; the clipped panels are written in
        // both passes.
        EXPECT_EQ(message_contains("Error: One or more fence panel endpoints outside the project area.\n"
                                   "Panels truncated accordingly."),
                  warn);
    }
    // Inside panels give no warning.
    messages = std::make_unique<message_scope>();
    section_map_state s = map(3);
    s.panels = {{10, 10, 20, 20}};
    ASSERT_TRUE(s.accept());
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(SectionMapState, OkClipsTheProfileAndWritesItBack)
{
    // Only the start lies outside. It is moved to the west side at 0 and the end keeps its 60.
    settings_store->write_float("PROFILE", "X1", -50);
    section_map_state s = map(1);
    ASSERT_TRUE(s.accept());
    EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X1"), 0);
    EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X2"), 60);
    EXPECT_TRUE(message_contains("Error: One or more profile endpoints reside outside the project area.\n"
                                 "Profile truncated accordingly."));
}

TEST_F(SectionMapState, OkRefusesLinesThatCannotBeConfirmed)
{
    sql("INSERT INTO Section (X, Y) VALUES (7, 7); INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (1, 2, 3, 4);");
    // Moves the profile's end almost onto its start. The tiny remainder in X shows that zero
    // length is judged with a tolerance and not by equality.
    settings_store->write_float("PROFILE", "X2", 10.00000005);
    settings_store->write_float("PROFILE", "Y2", 20);
    struct row {
        int mode;
        const char* text;
    };
    const row cases[] = {{1, "Error: The profile has zero length."},
                         {2, "Less than 2 points selected."},
                         {3, "No panels selected."}};
    for (const row& c : cases) {
        messages = std::make_unique<message_scope>();
        section_map_state s = map(c.mode);
        // The map has loaded the stored panel, which has to go for mode 3 to be refused. Mode 2
        // needs no such step, since the one stored point is already less than two.
        s.panels.clear();
        // A value unlike the stored 12.5, so that the last check would notice a refused Ok that
        // still wrote the swath.
        s.swath = 99;
        EXPECT_FALSE(s.accept()) << c.mode;
        EXPECT_FALSE(s.result);
        EXPECT_TRUE(message_contains(c.text)) << c.mode;
    }
    // Nothing was written.
    EXPECT_EQ(sections(), (rows{{7, 7}}));
    EXPECT_EQ(fences(), (rows{{1, 2, 3, 4}}));
    EXPECT_DOUBLE_EQ(read_setting_real("LOG_PROFILE", "CLIP_DISTANCE"), 12.5);
}

TEST(SectionMapLabels, LongNamesKeepTheirLastTenCharacters)
{
    // The cut starts at eleven characters. With the dots the label is then 13 long, so a name of
    // 11 or 12 characters is shown longer than it is.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"MW-1", "MW-1"}, {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJK", "...BCDEFGHIJK"},
        {"Borehole_B12", "...rehole_B12"}};
    for (const auto& [name, shown] : cases) EXPECT_EQ(map_borehole_label(name), shown) << name;
}

TEST_F(SectionMapState, TheBaseMapShowsTheAreaAndTheEnabledBoreholes)
{
    add_boreholes();
    section_map_state s = map(3);
    ASSERT_TRUE(s.show_boreholes);
    QImage base;
    s.draw_base_map(base);
    ASSERT_EQ(base.size(), QSize(400, 300));
    // Reads the base picture at a world point, moved by dx and dy in pixels; a positive dy goes
    // down. It looks at base each time, so it sees the later redraw as well.
    const auto colour = [&](double x, double y, int dx = 0, int dy = 0) {
        const pixel_point p = s.to_pixel(x, y);
        return QColor(base.pixel(p.x + dx, p.y + dy));
    };
    // A borehole colour is a number with red in its lowest byte: 255 is pure red, and 16711680,
    // which is 255 * 65536, is pure blue.
    EXPECT_EQ(colour(0, 50), QColor(Qt::red));               // the area's west side
    EXPECT_EQ(colour(10, 10), QColor(255, 0, 0));            // A, colour 255
    EXPECT_EQ(colour(10, 10, -3, 3), QColor(255, 0, 0));     // its 7-pixel square
    EXPECT_EQ(colour(10, 10, -4, 0), QColor(Qt::white));
    EXPECT_EQ(colour(50, 50, 3, -3), QColor(0, 0, 255));     // B, colour 16711680
    EXPECT_EQ(colour(30, 30), QColor(Qt::white));            // C is disabled
    // B is inclined to the east: its plan trace runs east of the collar
    // (40 * cos 45 = 28.3 units).
    EXPECT_EQ(colour(50 + 20, 50), QColor(0, 0, 255));
    EXPECT_EQ(colour(50 - 20, 50), QColor(Qt::white));
    // Without traces and labels only the squares remain.
    s.plot_log_traces = false;
    s.label_boreholes = false;
    // Drawing again starts the picture afresh; otherwise the old trace would still be there.
    s.draw_base_map(base);
    EXPECT_EQ(colour(50 + 20, 50), QColor(Qt::white));

    QImage picture;
    s.swath = 10;
    // The swath reaches 10 units to each side of the panel at y = 80, so the outline is at 90, and
    // 95 is outside the band.
    s.panels = {{20, 80, 80, 80}};
    s.draw_lines(base, picture);
    const auto line_colour = [&](double x, double y) {
        const pixel_point p = s.to_pixel(x, y);
        return QColor(picture.pixel(p.x, p.y));
    };
    EXPECT_EQ(line_colour(50, 80), QColor(255, 0, 255));
    EXPECT_EQ(line_colour(50, 90), QColor(Qt::blue));  // the band's outline
    EXPECT_EQ(line_colour(50, 95), QColor(Qt::white));
    // Counts yellow pixels in one column between the panel and the outline, staying a unit clear
    // of both. Pixel y runs downwards, so the loop starts from the higher world y. Some yellow is
    // enough; the test does not ask for a solid fill.
    int yellow = 0;
    for (int y = s.to_pixel(0, 89).y; y <= s.to_pixel(0, 81).y; ++y)
        if (QColor(picture.pixel(s.to_pixel(40, 0).x, y)) == QColor(Qt::yellow)) ++yellow;
    EXPECT_GT(yellow, 0);
}

} // namespace
