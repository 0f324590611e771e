// Frames of the 3D view rendered by the main window under xvfb-run with
// Mesa's software driver and read back from the panel: where the preset
// views put objects on screen, the passes of the cage's walls, and the
// label colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/view_renderer.h"

namespace {

// A vertical tube of one colour, drawn in the opaque pass.
class test_tube : public T3DBase {
public:
    // The node and the kind go on to T3DBase; the tube itself keeps only its foot and its colour.
    test_tube(scene_node* node, TVertex3d base, TColor4f colour)
        : T3DBase(scene_kind::boring, node, "tube"), base_(base), colour_(colour)
    {
    }
    // Stands the tube on base_ and runs it 10 up. In these vertices y is the elevation and z the
    // northing, so only y changes between the two ends.
    void Draw(TDrawBase* drawer, bool, int pass) override
    {
        // The inherited SkipInPass decides which passes draw the object, so a frame of several
        // passes does not paint the tube in each. The null test guards the dereference below.
        if (SkipInPass(pass) || drawer == nullptr) return;
        // The number of sides lives in a tube description shared by all tube drawing, so it is set
        // again before each draw. The radius 1.0 given here does not last: draw_cylinder puts its
        // own 1.5 in its place.
        cylinder_setup(16, false, false, 1.0, {}, {});
        // The true asks for the two end caps; the view from above looks straight at one of them.
        draw_cylinder(*drawer, colour_, base_, true, 1.5, {base_.x, base_.y + 10, base_.z});
    }

private:
    TVertex3d base_;
    TColor4f colour_;
};

// Holds sums while the picture is scanned and means afterwards. A count of 0 says that the colour
// was not found, and x and y are then plain zeros, not a position.
struct centroid {
    double x = 0, y = 0;
    int count = 0;
};

// The mean position of the pixels of the colour's hue (lighting makes
// the faces darker): its strong channels above 100, the others below 60.
centroid find_colour(const QImage& image, QRgb colour)
{
    // For red (255, 0, 0) a shaded pixel (140, 0, 0) counts, since 140 is above 100 and both zeros
    // are below 60. White does not, because its green and blue are not below 60, so the background
    // never enters the mean.
    const auto near = [](int channel, int want) { return want > 127 ? channel > 100 : channel < 60; };
    centroid c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (near(qRed(p), qRed(colour)) && near(qGreen(p), qGreen(colour)) && near(qBlue(p), qBlue(colour))) {
                c.x += x;
                c.y += y;
                ++c.count;
            }
        }
    // Without this test a colour that is not in the picture would give 0 / 0, a NaN that fails
    // every comparison made with it.
    if (c.count > 0) {
        c.x /= c.count;
        c.y /= c.count;
    }
    return c;
}

// Each test calls start() for a window of its own, fills the scene, chooses a view and reads the
// picture through frame(). The settings, the program folder, the hooks and the demo flag are
// shared by the whole program, so SetUp sets them before a window exists.
class ViewerRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the window is built, so that settings left by an earlier test cannot
        // change the picture.
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        g_demo_mode = true;
    }
    void TearDown() override
    {
        // The window goes before the services are reset, and here instead of in the fixture's
        // destructor, which runs only after TearDown.
        window_.reset();
        g_demo_mode = false;
        test_env::reset_services();
    }
    TVistral3D& start()
    {
        window_ = std::make_unique<TVistral3D>();
        window_->show();
        // The panel becomes ready only while events are processed. Each round takes at most about
        // 20 ms, so 500 rounds bound the wait at about 10 seconds; after that the window is
        // returned as it is.
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    // Two tubes 5 east (red) and 5 west (blue) of the centre, or north
    // and south, on a white background with the reference items off.
    void two_tubes(TVistral3D& window, bool along_north)
    {
        scene_tree& tree = window.scene().tree;
        // Unchecked because their lines and letters could add pixels of the searched colours or
        // cover the tubes.
        for (int position : {scene_tree::orientation, scene_tree::axes, scene_tree::world_outline,
                             scene_tree::labels})
            tree.fixed(position).checked = false;
        window.scene().background_color = 0xFFFFFF;
        const auto add = [&](TVertex3d base, TColor4f colour) {
            // The node belongs to the tree and owns its tube through the unique_ptr, so the raw
            // pointer handed to the tube lives as long as the tube needs it.
            scene_node* node = tree.data_node().add_child("tube");
            node->checked = true;
            node->object = std::make_unique<test_tube>(node, base, colour);
        };
        // Red is the tube on the positive side, east or north, and blue the negative one; the
        // tests' comparisons rest on this.
        add(along_north ? TVertex3d{0, 0, 5} : TVertex3d{5, 0, 0}, {1, 0, 0, 1});
        add(along_north ? TVertex3d{0, 0, -5} : TVertex3d{-5, 0, 0}, {0, 0, 1, 1});
        // Given by hand as pairs of x, y and z limits. A tube at 5 with radius 1.5 reaches from
        // 3.5 to 6.5, well inside -10 to 10, and its height fills 0 to 10.
        g_world_extent = TSceneExtent{-10, 10, 0, 10, -10, 10, 1};
        window.FixSceneExtents(false);
    }
    QImage frame(TVistral3D& window)
    {
        window.Redraw();
        return window.gl_panel()->grabFramebuffer();
    }
    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
};

TEST_F(ViewerRender, NorthViewPutsEastOnTheLeft)
{
    // The macro skips by returning from the function it stands in, so it must be in the test body
    // itself and come before start().
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    two_tubes(window, false);
    // The eye is north of the scene and looks south, so east falls on the left, at the smaller x
    // of the picture.
    window.SelectViewClick(0, 0);
    const QImage image = frame(window);
    const centroid red = find_colour(image, qRgb(255, 0, 0));
    const centroid blue = find_colour(image, qRgb(0, 0, 255));
    // Checked before the positions are compared, since the mean of a colour that was not found is
    // 0 and would say nothing about the side.
    ASSERT_GT(red.count, 50);
    ASSERT_GT(blue.count, 50);
    EXPECT_LT(red.x, blue.x);
    // The South view mirrors it.
    window.SelectViewClick(180, 0);
    const QImage south = frame(window);
    EXPECT_GT(find_colour(south, qRgb(255, 0, 0)).x, find_colour(south, qRgb(0, 0, 255)).x);
}

TEST_F(ViewerRender, PlanViewFromAbovePutsNorthUp)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    two_tubes(window, true);
    window.SelectViewClick(180, 90);
    const QImage image = frame(window);
    const centroid red = find_colour(image, qRgb(255, 0, 0));   // north
    const centroid blue = find_colour(image, qRgb(0, 0, 255));  // south
    // From above a tube shows little more than its cap, hence a lower limit than in the side
    // views.
    ASSERT_GT(red.count, 20);
    ASSERT_GT(blue.count, 20);
    // Picture rows count downwards, so the upper tube has the smaller y.
    EXPECT_LT(red.y, blue.y);
    EXPECT_NEAR(red.x, blue.x, 2.0);
}

TEST_F(ViewerRender, ZoomAndPanMoveTheScene)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    two_tubes(window, false);
    window.SelectViewClick(0, 0);
    const int before = find_colour(frame(window), qRgb(255, 0, 0)).count;
    window.SetZoom(2.0);
    const int zoomed = find_colour(frame(window), qRgb(255, 0, 0)).count;
    // Twice the length on screen means about four times the area: 200 pixels would become about
    // 800, above the 600 asked for. The margin leaves room for pixels at the edges.
    EXPECT_GT(zoomed, before * 3);
}

TEST_F(ViewerRender, ALoadedSceneIsFittedAndDrawn)
{
    SKIP_WITHOUT_GL();
    const std::string file = test_env::make_folder("render") + "sphere.xml";
    test_env::write_file(file,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
                         "<V3D><TABLES/><LEGENDS/><GROUP><GROUP Name=\"shapes\" Enabled=\"y\">"
                         "<SPHERES Enabled=\"y\"><NAME>ball</NAME><SPHERE><COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>"
                         "<VERTEX_3D><X>100</X><Y>200</Y><Z>30</Z></VERTEX_3D><RADIUS>10</RADIUS></SPHERE>"
                         "</SPHERES></GROUP></GROUP></V3D>\n");
    TVistral3D& window = start();
    // The extents and the fit below are read from the opened scene, so a failure here ends the
    // test.
    ASSERT_TRUE(window.OpenScene(file, 1, false));
    // The ball's centre is at x = 100 and its radius is 10: the extent starts at 100 - 10 = 90, is
    // 20 wide, and the scale is therefore 1 / 20.
    EXPECT_EQ(g_world_extent.x_min, 90);
    EXPECT_NEAR(window.fit().scale[0], 1.0 / 20, 1e-12);
    const QImage image = frame(window);
    const centroid red = find_colour(image, qRgb(255, 0, 0));
    ASSERT_GT(red.count, 100);
    // The ball is the only data object, so a scene fitted to it has its centre near the middle of
    // the picture; a tenth of the size is allowed either way.
    EXPECT_NEAR(red.x, image.width() / 2.0, image.width() / 10.0);
    EXPECT_NEAR(red.y, image.height() / 2.0, image.height() / 10.0);
}

// Plain functions only, so this test needs neither a window nor an OpenGL context.
TEST(ViewerFrameRules, WallPassesAndLabelColour)
{
    struct row {
        bool filled;
        double opacity;
        bool opaque_pass, transparent_pass;
    };
    // Opacity counts only for a filled wall: the unfilled wall at 0.2 stays in the opaque pass,
    // while the filled one at 0.5 moves to the transparent pass. Each wall belongs to exactly one
    // of the two passes.
    const row rows[] = {{false, 0.2, true, false}, {true, 1.0, true, false}, {true, 0.5, false, true},
                        {false, 1.0, true, false}};
    for (const row& r : rows) {
        TGridOpRec wall;
        wall.fill_enabled = r.filled;
        wall.fill_opacity = r.opacity;
        EXPECT_EQ(wall_in_pass(wall, 0), r.opaque_pass) << r.filled << " " << r.opacity;
        EXPECT_EQ(wall_in_pass(wall, 1), r.transparent_pass) << r.filled << " " << r.opacity;
    }
    // Base first, then Top, West, North, East, South.
    EXPECT_EQ(cage_wall_order, (std::array<int, 6>{1, 0, 2, 3, 4, 5}));
    const TColor4f on_black = label_color(0);
    const TColor4f on_grey = label_color(0x7F7F7F);
    // The label colour contrasts with the background: white on black, and already black on the
    // middle grey of 127 per channel.
    EXPECT_EQ(on_black.red, 1);
    EXPECT_EQ(on_grey.red, 0);
    // The Base wall lies at the lowest elevation, North at the largest
    // northing.
    const TSceneExtent box{0, 1, 2, 3, 4, 5, 1};
    // The second argument is the wall's own number, not its place in the drawing order: by the
    // order above 0 is Top, 1 Base and 3 North. In this box y runs from 2 to 3 and z from 4 to 5.
    for (const TVertex3d& p : wall_corners(box, 1)) EXPECT_EQ(p.y, 2);
    for (const TVertex3d& p : wall_corners(box, 3)) EXPECT_EQ(p.z, 5);
}

} // namespace
