// The drape's picture as a texture object: uploaded once for any number
// of frames, made again in a new context, and made for the smaller size of
// an off-screen target for that draw only.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/test_env.h"
#include "tests/viewer_window/recording_drawer.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/window/tessellation.h"
#include "viewer/window/textures.h"

namespace {

struct upload_log {
    int generated = 0, bound = 0, uploads = 0, last_width = 0;
    std::vector<unsigned> deleted;
};
upload_log* g_uploads = nullptr;

class DrapeTexture : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = upload_log{};
        g_uploads = &log;
        flat_gl().GenTextures = [](int, unsigned* names) { *names = static_cast<unsigned>(++g_uploads->generated); };
        flat_gl().BindTexture = [](unsigned, unsigned) { ++g_uploads->bound; };
        flat_gl().DeleteTextures = [](int n, const unsigned* names) {
            g_uploads->deleted.insert(g_uploads->deleted.end(), names, names + n);
        };
        grid_gl().TexImage2D = [](unsigned, int, int, int w, int, int, unsigned, unsigned, const void*) {
            ++g_uploads->uploads;
            g_uploads->last_width = w;
        };
        saved_view = flat_view();
        folder = test_env::make_folder("drape");
        test_env::write_file(folder + "/small.grd", "0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/photo.bmp")));
        set_direct_drawer(&rec);
        set_max_texture_size(1024);
    }
    void TearDown() override
    {
        set_direct_drawer(nullptr);
        reset_flat_gl_functions();
        reset_grid_gl_functions();
        flat_view() = saved_view;
        set_max_texture_size(1024);
        g_uploads = nullptr;
        test_env::reset_services();
    }
    upload_log log;
    flat_view_state saved_view;
    std::string folder;
    draw_test::recording_drawer rec;
    scene_node node;
};

TEST_F(DrapeTexture, OneUploadPerContextAndOffScreenReload)
{
    {
        T3DDrapeGrid g(&node, "d");
        g.DataFile = folder + "/small.grd";
        g.LoadData();
        g.BitmapFile = folder + "/photo.bmp";
        g.LoadImage();
        ASSERT_TRUE(g.HasTexture);
        for (int frame = 0; frame < 3; ++frame) g.Draw(nullptr, false, 0);
        EXPECT_EQ(log.generated, 1);
        EXPECT_EQ(log.uploads, 1);
        EXPECT_EQ(log.bound, 3);
        EXPECT_EQ(log.last_width, 512);
        // A new context: a new texture object, uploaded again.
        flat_context_changed();
        g.Draw(nullptr, false, 0);
        EXPECT_EQ(log.generated, 2);
        EXPECT_EQ(log.uploads, 2);
        // Off screen with a smaller limit: the picture made for it, then the
        // screen's picture again at the next screen frame.
        set_max_texture_size(128);
        flat_view().off_screen = true;
        g.Draw(nullptr, false, 0);
        EXPECT_EQ(log.last_width, 128);
        flat_view().off_screen = false;
        set_max_texture_size(1024);
        EXPECT_EQ(g.Texture.width, 512);
        g.Draw(nullptr, false, 0);
        EXPECT_EQ(log.last_width, 512);
        EXPECT_EQ(log.uploads, 4);
        // Off screen at the screen's limit: nothing reloaded.
        flat_view().off_screen = true;
        g.Draw(nullptr, false, 0);
        EXPECT_EQ(log.uploads, 4);
    }
    // Freed in the context its texture object belongs to: deleted.
    EXPECT_EQ(log.deleted, (std::vector<unsigned>{2}));
}

} // namespace
