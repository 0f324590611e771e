// A picture rendered in many tiles is the picture rendered in one (Mesa
// on the offscreen platform), as ImageMagick compares them: the vertical
// axis lying on a tile edge, one-pixel lines crossing the edges, the
// orientation tripod, the direction labels and a legend.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QImage>

#include <memory>
#include <string>

#include "tests/viewer_ui/render_test_support.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/export_dialogs.h"

namespace {

// One-pixel lines in the view square, whatever the scene's transforms: a
// fan of slopes through the whole picture, and lines along and close by
// tile edges.
class line_fan : public T3DBase {
public:
    explicit line_fan(scene_node* node) : T3DBase(scene_kind::boring, node, "fan") {}
    void Draw(TDrawBase*, bool, int pass) override
    {
        if (SkipInPass(pass)) return;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glLineWidth(1);
        glBegin(GL_LINES);
        glColor4f(0.1f, 0.2f, 0.9f, 1);
        for (int i = 0; i <= 12; ++i) {
            const double t = -1 + i / 6.0;
            glVertex3d(-1, t * 0.97, 0);
            glVertex3d(1, -t * 0.89, 0);
            glVertex3d(t * 0.93, -1, 0);
            glVertex3d(-t * 0.81, 1, 0);
        }
        glColor4f(0.8f, 0.3f, 0.1f, 1);
        glVertex3d(-0.9, 0.5, 0);  // on the row edge of 4 tiles down
        glVertex3d(0.9, 0.5, 0);
        glVertex3d(-0.5, -0.9, 0);  // on the column edge of 4 tiles across
        glVertex3d(-0.5, 0.9, 0);
        glVertex3d(-0.9, 0.3 + 1e-3, 0);  // nearly along a row
        glVertex3d(0.9, 0.3 - 1e-3, 0);
        glEnd();
        glPopMatrix();
    }
};

class TiledPicture : public viewer_render_test {
protected:
    void TearDown() override
    {
        picture_export_max_viewport() = 0;
        viewer_render_test::TearDown();
    }
    // The tripod, the axes and the fan on a white background, seen from
    // the south, so that the vertical axis is the view's middle column;
    // with texts, the direction labels and a legend, which crosses the
    // middle column and row.
    TVistral3D& start_scene(bool texts)
    {
        TVistral3D& window = start_window(400, 300);
        scene_tree& tree = window.scene().tree;
        tree.fixed(scene_tree::orientation).checked = true;
        tree.fixed(scene_tree::axes).checked = true;
        tree.fixed(scene_tree::world_outline).checked = false;
        tree.fixed(scene_tree::labels).checked = texts;
        scene_node* fan = tree.data_node().add_child("fan");
        fan->checked = true;
        fan->object = std::make_unique<line_fan>(fan);
        if (texts) {
            scene_node* node = tree.legends_node().add_child("Rocks");
            node->checked = true;
            auto legend = std::make_unique<T3DPatLegend>(node, "Rocks");
            legend->Scaler = 2;
            legend->SetLocation(1);
            legend->HorizontalOffset = -0.62f;  // its frame across the middle column
            legend->SetFontColor(0);
            legend->SetFrame(true);
            node->object = std::move(legend);
        }
        g_world_extent = TSceneExtent{-10, 10, 0, 10, -10, 10, 1};
        window.FixSceneExtents(false);
        window.SelectViewClick(0, 0);
        return window;
    }
    // The picture in tiles no larger than max_viewport (0: the context's
    // own limit, one tile), saved as a PNG file.
    std::string render(TVistral3D& window, int width, int height, int max_viewport, const std::string& name)
    {
        picture_export_max_viewport() = max_viewport;
        QImage picture;
        EXPECT_TRUE(window.RenderPicture(width, height, 0xFFFFFF, picture));
        EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
        EXPECT_EQ(picture.size(), QSize(width, height));
        const std::string file = folder_ + name + ".png";
        EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(file)));
        return file;
    }
};

} // namespace

// Every tile draws with the pixel grid and the clipping of the whole
// picture. The tolerance is not zero: each tile transforms the vertices
// through its own box, so a vertex lands on the rasteriser's sub-pixel
// grid within rounding of where the single picture puts it; where that
// rounding crosses a grid step a smoothed line's coverage changes by a
// level or two, and in a few places a line's pixel moves over by one.
TEST_F(TiledPicture, TilesJoinWithoutASeam)
{
    SKIP_WITHOUT_GL();
    struct tiled_case {
        int width, height, max_viewport;
    };
    const tiled_case cases[] = {
        {400, 300, 200},  // 2 x 2 tiles meeting on the vertical axis
        {401, 301, 200},  // 3 x 3, the last column and row one pixel
        {640, 480, 100},  // 8 x 8 tiles of 80 x 60
    };
    for (bool texts : {false, true}) {
        TVistral3D& window = start_scene(texts);
        for (const tiled_case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in tiles of at most " +
                         std::to_string(c.max_viewport) + (texts ? " with texts" : ""));
            const std::string single = render(window, c.width, c.height, 0, "single");
            const std::string tiled = render(window, c.width, c.height, c.max_viewport, "tiled");
            // At most a few pixels differ by more than 3 % (8 levels of 255).
            EXPECT_LE(differing_pixels(single, tiled, 3), 4);
            EXPECT_LT(rms_difference(single, tiled), 0.005);
        }
    }
}
