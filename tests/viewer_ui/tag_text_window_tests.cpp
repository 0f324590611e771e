// A hand-written tag-text scene opened in the window and drawn, saved
// again under a .v3d name and reopened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/viewer_ui_services.h"

namespace {

class TagTextWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        folder_ = test_env::make_folder("tag_text_window");
        g_demo_mode = false;
    }
    void TearDown() override
    {
        window_.reset();
        test_env::reset_services();
    }
    TVistral3D& start(const QStringList& parameters)
    {
        window_ = std::make_unique<TVistral3D>(parameters);
        window_->show();
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    bool red(const QColor& c) const { return c.red() > 80 && c.green() < 40 && c.blue() < 40; }

    std::string folder_;
    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
};

TEST_F(TagTextWindow, AHandWrittenSceneIsOpenedDrawnSavedAndReopened)
{
    SKIP_WITHOUT_GL();
    const std::string source = std::string(OV_SOURCE_DIR) + "/tests/data/scenes/red_box.v3d";
    const std::string file = folder_ + "red_box.v3d";
    test_env::write_file(file, test_env::read_file(source));
    TVistral3D& window = start({QString::fromStdString(file)});
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    const scene_node& data = window.scene().tree.data_node();
    ASSERT_EQ(data.children.size(), 1u);
    ASSERT_EQ(data.children[0]->children.size(), 2u);
    EXPECT_EQ(data.children[0]->children[0]->object->Kind, scene_kind::height_cube);
    EXPECT_FALSE(window.scene().tree.fixed(scene_tree::axes).checked);
    EXPECT_EQ(window.scene().file_name, file);
    // The box spans the world box: the view's centre shows it, a corner
    // the background.
    window.Redraw();
    const QImage image = window.gl_panel()->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(red(image.pixelColor(image.width() / 2, image.height() / 2)))
        << image.pixelColor(image.width() / 2, image.height() / 2).name().toStdString();
    EXPECT_FALSE(red(image.pixelColor(1, 1)));

    // Save under the same .v3d name writes tag text; reopening gives the
    // same tree.
    window.MarkModified();
    window.Save1Click();
    EXPECT_TRUE(window.scene().saved);
    const std::string written = test_env::read_file(file);
    EXPECT_EQ(written.rfind("<REFERENCE>\r\n", 0), 0u);
    EXPECT_NE(written.find("\r\n<HT_CUBE> <ON> red box\r\n\t255\r\n"), std::string::npos) << written;
    ASSERT_TRUE(window.OpenScene(file, 3, false));
    ASSERT_EQ(window.scene().tree.data_node().children.size(), 1u);
    EXPECT_EQ(window.scene().tree.data_node().children[0]->children[1]->text, "drawn from a hand-written file");

    // A broken file is refused with its message and leaves no objects.
    const std::string empty = folder_ + "empty.v3d";
    test_env::write_file(empty, "");
    EXPECT_FALSE(window.OpenScene(empty, 3, false));
    ASSERT_FALSE(scope_.messages.empty());
    EXPECT_EQ(scope_.messages.back().second, "ERROR - The file [" + empty + "] is empty.");
}

TEST_F(TagTextWindow, RedrawPaintsTheFrameBeforeItReturns)
{
    SKIP_WITHOUT_GL();
    const std::string file = folder_ + "red_box.v3d";
    test_env::write_file(file, test_env::read_file(std::string(OV_SOURCE_DIR) + "/tests/data/scenes/red_box.v3d"));
    TVistral3D& window = start({QString::fromStdString(file)});
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Each Redraw draws its frame without waiting for the event loop. A
    // paint the window system still had queued (an expose under a loaded
    // display) may be drawn with it, so each call adds at least one.
    int before = window.gl_panel()->paint_count();
    window.Redraw();
    EXPECT_GT(window.gl_panel()->paint_count(), before);
    before = window.gl_panel()->paint_count();
    window.Redraw();
    EXPECT_GT(window.gl_panel()->paint_count(), before);
}

} // namespace
