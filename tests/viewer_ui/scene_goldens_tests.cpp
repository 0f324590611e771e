// Fixture scenes loaded by the main window, rendered by Mesa's software
// driver into the panel's framebuffer object and read back: each picture
// is compared with its golden by the tests' golden-file checker (a
// channel tolerance, a small pixel limit), and what the pictures must show is checked on
// the pixels: in the North view a red cylinder east of a blue one lies to
// its left; an opaque Base wall hides what lies behind it while a
// see-through one, drawn after the data, lets it show tinted.
// OV_UPDATE_GOLDEN=1 writes the goldens into the source tree instead.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/render_test_support.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/golden_files.h"
#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"

namespace {

const char* const cylinders_scene =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
    "<V3D><TABLES/><LEGENDS/><GROUP>"
    "<CYLINDERS Enabled=\"y\"><NAME>east</NAME><CYLINDER><COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>"
    "<VERTEX_3D><X>5</X><Y>0</Y><Z>0</Z></VERTEX_3D><VERTEX_3D><X>5</X><Y>0</Y><Z>10</Z></VERTEX_3D>"
    "<RADIUS>1.5</RADIUS></CYLINDER></CYLINDERS>"
    "<CYLINDERS Enabled=\"y\"><NAME>west</NAME><CYLINDER><COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/>"
    "<VERTEX_3D><X>-5</X><Y>0</Y><Z>0</Z></VERTEX_3D><VERTEX_3D><X>-5</X><Y>0</Y><Z>10</Z></VERTEX_3D>"
    "<RADIUS>1.5</RADIUS></CYLINDER></CYLINDERS>"
    "</GROUP></V3D>\n";

// A red slab above a wide Base wall, seen from below.
const char* const slab_scene =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
    "<V3D><TABLES/><LEGENDS/><GROUP>"
    "<HT_CUBE Enabled=\"y\"><NAME>slab</NAME><COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/><HEIGHT>1</HEIGHT>"
    "<RECTANGLE_3D><VERTEX_3D><X>-4</X><Y>-4</Y><Z>1</Z></VERTEX_3D><VERTEX_3D><X>4</X><Y>-4</Y><Z>1</Z></VERTEX_3D>"
    "<VERTEX_3D><X>4</X><Y>4</Y><Z>1</Z></VERTEX_3D><VERTEX_3D><X>-4</X><Y>4</Y><Z>1</Z></VERTEX_3D></RECTANGLE_3D>"
    "</HT_CUBE>"
    "<POLYLINE Enabled=\"y\"><NAME>floor marks</NAME><COLOR Red=\"0\" Green=\"0\" Blue=\"0\"/>"
    "<VERTEX_3D><X>-10</X><Y>-10</Y><Z>0</Z></VERTEX_3D><VERTEX_3D><X>10</X><Y>10</Y><Z>0</Z></VERTEX_3D>"
    "</POLYLINE>"
    "</GROUP></V3D>\n";

struct counts {
    int red = 0, blue = 0, tinted_red = 0;
    double red_x = 0, blue_x = 0;
};

// Strong red, strong blue, and red seen through the yellow see-through
// wall (red high, green between, blue low).
counts count_colours(const QImage& image)
{
    counts c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 100 && qGreen(p) < 60 && qBlue(p) < 60) ++c.red, c.red_x += x;
            if (qBlue(p) > 100 && qRed(p) < 60 && qGreen(p) < 60) ++c.blue, c.blue_x += x;
            if (qRed(p) > 150 && qGreen(p) > 30 && qGreen(p) < qRed(p) - 40 && qBlue(p) < 80) ++c.tinted_red;
        }
    if (c.red > 0) c.red_x /= c.red;
    if (c.blue > 0) c.blue_x /= c.blue;
    return c;
}

class SceneGoldens : public viewer_render_test {
protected:
    // The scene loaded into a new window with the reference items off,
    // configured, seen from the azimuth and tilt, and read back.
    QImage render(const std::string& name, const char* xml, double azimuth, double tilt,
                  const std::function<void(TVistral3D&)>& configure = {})
    {
        start_window();
        const std::string file = folder_ + name + ".xml";
        test_env::write_file(file, xml);
        EXPECT_TRUE(window_->OpenScene(file, 1, false));
        scene_tree& tree = window_->scene().tree;
        for (int position : {scene_tree::orientation, scene_tree::axes, scene_tree::labels})
            tree.fixed(position).checked = false;
        window_->scene().background_color = 0xFFFFFF;
        if (configure) configure(*window_);
        window_->SelectViewClick(azimuth, tilt);
        window_->Redraw();
        return window_->gl_panel()->grabFramebuffer();
    }
    // The picture against its golden: at most limit pixels differ by more
    // than 2%.
    void expect_golden(const QImage& image, const std::string& name, int limit = 60)
    {
        // A channel differing by more than 8 of 255: about ImageMagick's
        // -fuzz 2% for a difference in one or all three channels.
        golden::expect_image(std::string(OV_SOURCE_DIR) + "/tests/data/viewer_goldens/" + name + ".png", image, 8,
                             limit, "viewer_goldens/" + name);
    }
};

TEST_F(SceneGoldens, NorthViewOfTwoCylinders)
{
    SKIP_WITHOUT_GL();
    const QImage image = render("cylinders_north", cylinders_scene, 0, 0);
    const counts c = count_colours(image);
    ASSERT_GT(c.red, 100);
    ASSERT_GT(c.blue, 100);
    // Looking north, east is on the left.
    EXPECT_LT(c.red_x, c.blue_x);
    expect_golden(image, "cylinders_north");
}

TEST_F(SceneGoldens, OpaqueBaseWallHidesAndSeeThroughWallTints)
{
    SKIP_WITHOUT_GL();
    const auto base_wall = [](double opacity) {
        return [opacity](TVistral3D& window) {
            scene_tree& tree = window.scene().tree;
            tree.fixed(scene_tree::base).checked = true;
            TGridOpRec& wall = window.scene().walls[1];
            wall.fill_enabled = true;
            wall.fill_opacity = opacity;
            wall.fill_color = {1, 1, 0, 1};
        };
    };
    // From below: the Base wall lies between the eye and the slab.
    const QImage opaque = render("wall_opaque", slab_scene, 225, -30, base_wall(1.0));
    const counts hidden = count_colours(opaque);
    EXPECT_LT(hidden.red + hidden.tinted_red, 20);
    expect_golden(opaque, "wall_opaque");

    const QImage see_through = render("wall_see_through", slab_scene, 225, -30, base_wall(0.3));
    const counts shown = count_colours(see_through);
    EXPECT_GT(shown.tinted_red, 200);
    expect_golden(see_through, "wall_see_through");

    // From above the opaque wall lies behind the slab, which shows pure.
    const QImage above = render("wall_opaque_above", slab_scene, 225, 30, base_wall(1.0));
    EXPECT_GT(count_colours(above).red, 200);
    expect_golden(above, "wall_opaque_above");
}

} // namespace

// The background colour button: the colour picked becomes the clear
// colour of the next frame, and Cancel keeps the old one.
TEST_F(SceneGoldens, TheBackgroundButtonSetsTheClearColour)
{
    SKIP_WITHOUT_GL();
    render("background", cylinders_scene, 0, 0);
    {
        editor_test::form_driver driver([](QDialog& form) {
            auto& dialog = dynamic_cast<QColorDialog&>(form);
            EXPECT_EQ(dialog.currentColor(), QColor(255, 255, 255)) << "the dialog starts at the background";
            dialog.setCurrentColor(QColor(0, 0, 255));
            return int(QDialog::Accepted);
        });
        window_->findChild<QAction*>("BkColorEd")->trigger();
    }
    EXPECT_EQ(window_->scene().background_color, 0xFF0000) << "Windows RGB: blue in the third byte";
    window_->Redraw();
    const QImage blue = window_->gl_panel()->grabFramebuffer();
    EXPECT_EQ(QColor(blue.pixel(2, 2)), QColor(0, 0, 255));
    {
        editor_test::form_driver driver([](QDialog& form) {
            dynamic_cast<QColorDialog&>(form).setCurrentColor(QColor(255, 0, 0));
            return int(QDialog::Rejected);
        });
        window_->findChild<QAction*>("BkColorEd")->trigger();
    }
    EXPECT_EQ(window_->scene().background_color, 0xFF0000);
    // View > Background Color opens the button's dialog.
    QAction* item = nullptr;
    for (QAction* menu : window_->menuBar()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == "&Background Color") item = a;
    ASSERT_NE(item, nullptr);
    {
        editor_test::form_driver driver([](QDialog& form) {
            dynamic_cast<QColorDialog&>(form).setCurrentColor(QColor(0, 255, 0));
            return int(QDialog::Accepted);
        });
        item->trigger();
    }
    EXPECT_EQ(window_->scene().background_color, 0x00FF00);
}
