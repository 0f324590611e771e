// The raster log calibrator: the rows of the two clicks at a scaled size,
// the depths typed into its prompt, Cancel, and pictures it refuses.
#include "boreholemanager/ui/raster_log_calibrator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <fstream>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "tests/support/test_env.h"

namespace {

// Calibrates a raster log without a real mouse or prompt. Each test that loads a picture writes a
// white one, 40 by 2000 pixels, and passes it to LoadLog. Clicks are then heights given straight
// to ImageMouseDown, which turns them into picture rows by the current size and asks for a depth
// through the prompt callback. The first click sets the top and the second the base, and state,
// result and the depths show how far the form has got.
std::string picture(const char* name, const char* format)
{
    const std::string file = test_env::home() + "/" + name;
    QImage image(40, 2000, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(QString::fromStdString(file), format));
    return file;
}

TEST(RasterLogCalibrator, ClicksGiveRowsAtTheScaleAndTypedDepths)
{
    TLogCalForm form;
    ASSERT_TRUE(form.LoadLog(picture("log.png", "PNG"), false));
    form.top_depth = 1.5;
    form.base_depth = 30;
    std::vector<std::string> presets;
    std::vector<std::string> typed{"2.25", "abc", "31.5"};
    // Each call stores the text it was given and answers with the next entry of typed, so the test
    // allows exactly three prompts. "abc" causes the third.
    form.prompt = [&](std::string& text) {
        presets.push_back(text);
        text = typed[presets.size() - 1];
        return true;
    };
    EXPECT_EQ(form.Prompt->text(), "Click on point at top of log ...");
    form.set_size(50);
    // At 50 percent a click at 400 is row 400 / 0.5 = 800 of the picture.
    form.ImageMouseDown(400);
    EXPECT_EQ(form.top_row, 800);
    EXPECT_EQ(form.state, 2);
    EXPECT_EQ(form.Prompt->text(), "Click on point at base of log ...");
    form.ImageMouseDown(400);
    EXPECT_EQ(form.base_row, 800);
    EXPECT_TRUE(form.result);
    EXPECT_EQ(form.top_depth, 2.25);
    EXPECT_EQ(form.base_depth, 31.5) << "a depth that is no number is asked again";
    EXPECT_EQ(presets, (std::vector<std::string>{"1.5", "30.0", "abc"})) << "the stored depths, then the bad text";
}

TEST(RasterLogCalibrator, TheTopRowIsRedAndTheBaseRowGreen)
{
    TLogCalForm form;
    ASSERT_TRUE(form.LoadLog(picture("rows.png", "PNG"), false));
    form.prompt = [](std::string& text) {
        text = "5";
        return true;
    };
    form.set_size(50);
    form.ImageMouseDown(100);  // row 200
    form.ImageMouseDown(600);  // row 1200
    const QImage shown = form.Image->pixmap().toImage();
    ASSERT_EQ(shown.height(), 2000);
    // The line is more than one pixel thick: the rows next to 200 are red too.
    for (int row : {199, 200, 201}) EXPECT_EQ(shown.pixelColor(20, row), QColor(Qt::red)) << row;
    EXPECT_EQ(shown.pixelColor(20, 1200), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(20, 700), QColor(Qt::white));
    EXPECT_EQ(form.Image->height(), 1000) << "the picture at half its size";
}

TEST(RasterLogCalibrator, CancelAtTheFirstPromptGivesNoResult)
{
    TLogCalForm form;
    ASSERT_TRUE(form.LoadLog(picture("log.bmp", "BMP"), true));
    form.prompt = [](std::string&) { return false; };
    form.ImageMouseDown(10);
    EXPECT_FALSE(form.result);
    // Still 1, so the form goes on waiting for the top click.
    EXPECT_EQ(form.state, 1);
}

TEST(RasterLogCalibrator, GifAndOtherFilesAreRefused)
{
    const std::string gif = test_env::home() + "/log.gif";
    std::ofstream(gif, std::ios::binary) << "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    for (const std::string& file : {gif, test_env::home() + "/notes.txt"}) {
        SCOPED_TRACE(file);
        message_scope scope;
        TLogCalForm form;
        EXPECT_FALSE(form.LoadLog(file, false));
        EXPECT_EQ(scope.texts(), std::vector<std::string>{file + " is not a valid bitmap image."});
    }
}

} // namespace
