// The off-screen tile renderer on a real context (Mesa under xvfb-run):
// the assembled picture upright, every tile at one scale, the clipped last
// column drawn, the progress texts and the failure path.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QOpenGLContext>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/window/ui/offscreen_tiles.h"

namespace {

void quad(double x0, double x1, double y0, double y1, float r, float g, float b)
{
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, 0);
    glVertex3d(x1, y0, 0);
    glVertex3d(x1, y1, 0);
    glVertex3d(x0, y1, 0);
    glEnd();
}

// The view square red, its top half blue, and the rightmost output pixel
// column green.
offscreen_render_steps marked_square(int width, std::vector<std::string>& texts, int& setups, int& teardowns)
{
    offscreen_render_steps steps;
    steps.setup = [&setups] { ++setups; };
    steps.teardown = [&teardowns] { ++teardowns; };
    steps.status = [&texts](const std::string& t) { texts.push_back(t); };
    steps.draw = [width](const view_tile&) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        quad(-1, 1, -1, 1, 1, 0, 0);
        quad(-1, 1, 0, 1, 0, 0, 1);
        quad(1 - 2.0 / width, 1, -1, 1, 0, 1, 0);
    };
    return steps;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST(OffscreenTiles, OneTilePictureIsUprightAndFilled)
{
    SKIP_WITHOUT_GL();
    std::vector<std::string> texts;
    int setups = 0, teardowns = 0;
    const QImage picture =
        render_offscreen_tiles(1000, 800, 4096, 0x00FFFF, -5, 5, marked_square(1000, texts, setups, teardowns));
    ASSERT_EQ(picture.width(), 1000);
    ASSERT_EQ(picture.height(), 800);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 255));      // the top is the view's top
    EXPECT_EQ(picture.pixel(0, 799), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(999, 400), qRgb(0, 255, 0));
    EXPECT_EQ(picture.pixel(998, 700), qRgb(255, 0, 0));
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(teardowns, 1);
    EXPECT_TRUE(contains(texts, "Rendering tile 1 of 1"));
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST(OffscreenTiles, AWidePictureFillsItsClippedLastColumn)
{
    SKIP_WITHOUT_GL();
    std::vector<std::string> texts;
    int setups = 0, teardowns = 0;
    const QImage picture =
        render_offscreen_tiles(10001, 8000, 4096, 0x00FFFF, -5, 5, marked_square(10001, texts, setups, teardowns));
    ASSERT_EQ(picture.width(), 10001);
    ASSERT_EQ(picture.height(), 8000);
    EXPECT_TRUE(contains(texts, "Rendering tile 10 of 10"));
    EXPECT_FALSE(contains(texts, "Rendering tile 11 of 10"));
    // Tile seams: the pixels either side of a column and a row boundary.
    for (int y : {0, 3999, 4000, 7999}) {
        const QRgb expected = y < 4000 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        for (int x : {0, 2499, 2500, 9999}) EXPECT_EQ(picture.pixel(x, y), expected) << x << "," << y;
        EXPECT_EQ(picture.pixel(10000, y), qRgb(0, 255, 0)) << y;
    }
}

TEST(OffscreenTiles, AFailingTileIsReportedAndReleased)
{
    SKIP_WITHOUT_GL();
    int setups = 0, teardowns = 0;
    std::vector<std::string> texts;
    offscreen_render_steps steps = marked_square(64, texts, setups, teardowns);
    steps.draw = [](const view_tile&) { glEnable(0xFFFF); };  // an invalid enum
    try {
        render_offscreen_tiles(64, 32, 0, 0, -5, 5, steps);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Drawing to tile 1,1 failed ", 0), 0u) << e.what();
    }
    EXPECT_EQ(teardowns, 1);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}
