// The rotation movie driven in the window under xvfb-run: the default
// movie as ffprobe counts it, kept frames with their names and pixel
// format, frames fitted to sides of multiples of 4, the view's rotation
// restored; and the rotation dialog's axis rules.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <filesystem>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/avi_writer.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/export_dialogs.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/viewer_temp_files.h"

namespace fs = std::filesystem;

namespace {

// Drives movie export from a live window and judges the files it leaves on disk. Each windowed
// test opens a small scene at a fixed panel size, installs a dialog hook that records the offered
// values and edits them in place, calls the window's export method, and then inspects the result
// with ffprobe, identify or raw bytes. The hooks outlive a test body and capture its locals by
// reference, so they are set before the export call and cleared in teardown. The axis conversion
// is checked as plain arithmetic, without a window.
class RotationMovie : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored settings would replace the default frame count, rate and angle that the tests
        // expect to be offered.
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        folder_ = test_env::make_folder("rotation_movie");
        g_demo_mode = false;
    }
    void TearDown() override
    {
        // The window is destroyed first, while the hooks and services it was started with are
        // still in place.
        window_.reset();
        // The lambdas refer to locals of the finished test body, so a hook left set would write
        // through dangling references when called again.
        rotation_dialog_hook() = nullptr;
        morph_movie_dialog_hook() = nullptr;
        avi_compression_dialog() = nullptr;
        test_env::reset_services();
    }
    // Opens a copy of the scene and returns once the panel is ready and sized. Both waits are
    // bounded and report nothing when they run out, so a caller that depends on the exact size has
    // to check it.
    TVistral3D& start_with_box(int width, int height)
    {
        const std::string file = folder_ + "red_box.v3d";
        test_env::write_file(file, test_env::read_file(std::string(OV_SOURCE_DIR) + "/tests/data/scenes/red_box.v3d"));
        window_ = std::make_unique<TVistral3D>(QStringList{QString::fromStdString(file)});
        window_->show();
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        window_->gl_panel()->setFixedSize(width, height);
        for (int i = 0; i < 50 && window_->gl_panel()->size() != QSize(width, height); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    // Counts frames by decoding the stream (-count_frames) instead of relying on the header. Error
    // output is merged into the result, so a missing or broken file shows up as text that differs
    // from the expected lines.
    std::string probe(const std::string& file)
    {
        return test_env::command_output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                        "stream=width,height,r_frame_rate,nb_read_frames -of "
                                        "default=noprint_wrappers=1 '" + file + "' 2>&1");
    }
    std::string folder_;
    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
};

} // namespace

TEST_F(RotationMovie, TheDefaultMovieHoldsEighteenFramesAndTheViewTurnsBack)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box(402, 302);
    ASSERT_EQ(window.gl_panel()->width(), 402);
    const view_matrix before = window.view().rotation;
    // Filled inside the hook before the file name is changed, so it holds the values as the dialog
    // would first show them.
    rotation_values shown;
    rotation_dialog_hook() = [&](rotation_values& v) {
        shown = v;
        v.avi_file = folder_ + "spin.avi";
        return true;
    };
    window.Animate1Click();
    // The streamed front() is evaluated only when the expectation fails, so an empty list is not
    // read.
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_EQ(shown.frames, 18);
    EXPECT_EQ(shown.rate, 2);
    EXPECT_DOUBLE_EQ(shown.degrees, -10);
    EXPECT_TRUE(shown.create_avi);
    EXPECT_DOUBLE_EQ(shown.axis[1], 1);
    // 402 x 302 frames fitted to 400 x 300.
    EXPECT_EQ(probe(folder_ + "spin.avi"), "width=400\nheight=300\nr_frame_rate=2/1\nnb_read_frames=18\n");
    // 18 frames of -10 degrees add up to -180, so a view left where the movie ended would face the
    // other way.
    EXPECT_EQ(window.view().rotation, before);
    // The frames were removed with their folder.
    for (const auto& entry : fs::directory_iterator(viewer_temp_folder()))
        EXPECT_EQ(entry.path().filename().string().rfind("movie", 0), std::string::npos) << entry.path();
}

TEST_F(RotationMovie, KeptFramesAreNumberedInTheirPixelFormat)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box(400, 300);
    const std::string out = folder_ + "frames";
    fs::create_directories(out);
    rotation_dialog_hook() = [&](rotation_values& v) {
        // Without an AVI the numbered bitmaps are themselves the result and stay in the given
        // folder.
        v.create_avi = false;
        v.frames = 12;
        v.folder = out + "/";
        v.pixel_format = 3;
        return true;
    };
    window.Animate1Click();
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    // A directory iterator has no defined order. The numbers are zero-padded, so sorting by text
    // is also sorting by frame.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "Frame0001.bmp");
    EXPECT_EQ(names.back(), "Frame0012.bmp");
    const std::string bytes = test_env::read_file(out + "/Frame0007.bmp");
    // Guards the two-byte read at offset 28 below.
    ASSERT_GT(bytes.size(), 30u);
    uint16_t bits = 0;
    // The bit count of a BMP follows the 14-byte file header and 14 bytes of the info header (size
    // 4, width 4, height 4, planes 2), hence offset 28. It is stored little-endian and is copied
    // as such.
    std::memcpy(&bits, bytes.data() + 28, 2);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(test_env::command_output("identify -format '%w %h' '" + out + "/Frame0007.bmp' 2>&1"), "400 300");
    // The frames differ as the scene turns.
    EXPECT_NE(test_env::read_file(out + "/Frame0001.bmp"), test_env::read_file(out + "/Frame0007.bmp"));
}

// Direction runs clockwise from +y in degrees and a positive dip points up: 90, 0 gives x = 1, and
// 0, 90 gives z = 1. Each case is converted to a vector and back.
TEST(RotationDialog, DirectionAndDipGiveTheAxis)
{
    struct axis_case {
        double direction, dip;
        double x, y, z;
    };
    for (const axis_case& c : {axis_case{90, 0, 1, 0, 0}, axis_case{0, 0, 0, 1, 0}, axis_case{180, 0, 0, -1, 0},
                               axis_case{270, 0, -1, 0, 0}, axis_case{0, 90, 0, 0, 1}, axis_case{45, -90, 0, 0, -1}}) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.dip));
        // Start values that no case expects, so an output left unwritten fails the comparison.
        double x = 9, y = 9, z = 9;
        direction_to_vector(c.direction, c.dip, x, y, z);
        EXPECT_NEAR(x, c.x, 1e-12);
        EXPECT_NEAR(y, c.y, 1e-12);
        EXPECT_NEAR(z, c.z, 1e-12);
        double d = -1, p = -1;
        ASSERT_TRUE(vector_to_direction(x, y, z, d, p));
        EXPECT_NEAR(p, c.dip, 1e-9);
        if (std::abs(c.dip) < 90) EXPECT_NEAR(d, c.direction, 1e-9);
        else EXPECT_DOUBLE_EQ(d, 0);  // a vertical axis has no direction
    }
    // South-west and a zero vector.
    double d = 0, p = 0;
    // The input need not have unit length, and the angle comes back in the range from 0 up: atan2
    // style -135 would be wrong here, 225 is right.
    ASSERT_TRUE(vector_to_direction(-1, -1, 0, d, p));
    EXPECT_NEAR(d, 225, 1e-9);
    // On failure both outputs keep what the caller had in them.
    d = 12, p = 34;
    EXPECT_FALSE(vector_to_direction(0, 0, 0, d, p));
    EXPECT_EQ(d, 12);
    EXPECT_EQ(p, 34);
}

TEST_F(RotationMovie, AMorphMovieHoldsEveryFrameOfItsSteps)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start_with_box(400, 300);
    // Two 2 x 2 x 2 lattices; A steps to B in two in-between frames.
    const auto model = [](double add) {
        // Each axis takes four lines: 0 to 10, spacing 10, last node index 1. The node values
        // follow with i running fastest.
        std::string s = "0\n10\n10\n1\n0\n10\n10\n1\n0\n10\n10\n1\n";
        for (int k = 0; k <= 1; ++k)
            for (int j = 0; j <= 1; ++j)
                for (int i = 0; i <= 1; ++i) s += std::to_string(i + j + k + add) + "\n";
        return s;
    };
    // Model A holds values from 0 to 3 and B from 1 to 4, so the level 1.5 set below crosses both.
    test_env::write_file(folder_ + "a.mod", model(0));
    test_env::write_file(folder_ + "b.mod", model(1));
    scene_node* node = window.scene().tree.data_node().add_child("Flow");
    node->show_check_box = true;
    node->checked = true;
    node->object = std::make_unique<T3DMorphModel>(node, "Flow");
    auto& morph = static_cast<T3DMorphModel&>(*node->object);
    morph.IsoLevel = 1.5;
    // Each step is a model file and the number of in-between frames after it: A, two in-betweens,
    // then B makes the 4 of TotalFrames.
    morph.Steps = {{folder_ + "a.mod", 2}, {folder_ + "b.mod", 0}};
    morph.StepCount = 2;
    morph.TotalFrames = 4;
    // Called after the level, steps and counts are set; Loaded is asserted before the movie is
    // started.
    morph.Rewind();
    ASSERT_TRUE(morph.Loaded);
    morph_movie_values shown;
    morph_movie_dialog_hook() = [&](morph_movie_values& v) {
        shown = v;
        v.avi_file = folder_ + "morph.avi";
        return true;
    };
    window.SaveMorphMovie(morph);
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_EQ(shown.rate, 2);
    EXPECT_EQ(probe(folder_ + "morph.avi"), "width=400\nheight=300\nr_frame_rate=2/1\nnb_read_frames=4\n");
}
