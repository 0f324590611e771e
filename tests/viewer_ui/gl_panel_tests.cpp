// The GL panel: the pixel-format choice, the error text, and the panel
// on a real context (Mesa's software driver under xvfb-run).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/viewer_program.h"

namespace {

constexpr uint32_t window_gl = TPFDFlag::Draw_To_Window | TPFDFlag::Support_OpenGL;
// Adds 0x40 and 0x01 to window_gl's 0x24, which gives the 0x65 asserted at the end of this test.
constexpr uint32_t generic_double = window_gl | TPFDFlag::Generic_Format | TPFDFlag::DoubleBuffer;

TEST(GLPanelFormat, TheFirstGenericDoubleBufferedWindowFormatIsChosen)
{
    // `expected` is a position in `formats` counted from 1, or `system_choice` when the search
    // finds nothing or is not made.
    struct format_case {
        bool generic;
        std::vector<uint32_t> formats;
        int system_choice;
        int expected;
    };
    // In the first row entry 1 lacks Generic_Format while entries 2 and 3 both qualify, so 2 shows
    // that the first match wins. The system choice of 1 differs from it on purpose: a fallback
    // would be noticed.
    const std::vector<format_case> cases = {
        {true, {window_gl | TPFDFlag::DoubleBuffer, generic_double, generic_double}, 1, 2},
        // No generic double-buffered format: the system's choice.
        {true, {window_gl | TPFDFlag::Generic_Format, window_gl | TPFDFlag::DoubleBuffer}, 2, 2},
        {true, {}, 3, 3},
        // "Generic" false: the system's choice without searching.
        {false, {generic_double}, 4, 4},
    };
    for (const format_case& c : cases)
        EXPECT_EQ(choose_pixel_format(c.generic, c.formats, c.system_choice), c.expected);
    // An additional flag does not disqualify a format. Entry 1 is neither generic nor
    // double-buffered, so the accelerated second one is found.
    EXPECT_EQ(find_generic_format({window_gl, generic_double | TPFDFlag::Generic_Accelerated}), 2);
    // The flags are the descriptor's word: DoubleBuffer 1, Draw_To_Window 4,
    // Support_OpenGL 0x20, Generic_Format 0x40, Generic_Accelerated 0x1000.
    EXPECT_EQ(generic_double, 0x65u);
    EXPECT_EQ(static_cast<uint32_t>(TPFDFlag::Generic_Accelerated), 0x1000u);
}

TEST(GLPanelFormat, ErrorsCarryThePlaceAndTheGluText)
{
    // The place and the error text are separated by a single carriage return, without a line feed.
    EXPECT_EQ(gl_error_message("Loaded", GL_INVALID_ENUM), "Error in Loaded\rinvalid enumerant");
    EXPECT_EQ(gl_error_message("Smaller", GL_OUT_OF_MEMORY), "Error in Smaller\rout of memory");
    const QSurfaceFormat format = gl_panel_surface_format(24, 32, 0);
    // The compatibility profile matters: fixed-function state such as GL_LIGHTING, queried further
    // down, does not exist in a core profile.
    EXPECT_EQ(format.profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_EQ(format.majorVersion(), 2);
    EXPECT_EQ(format.minorVersion(), 1);
    EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::DoubleBuffer);
}

class GLPanel : public ::testing::Test {
protected:
    // Runs after a skipped or failed test as well. The widgets are locals of the test bodies, so
    // they are already destroyed here.
    void TearDown() override { test_env::reset_services(); }
    static void wait_until_ready(TGLPanel& panel)
    {
        // Gives up after 500 rounds without reporting it, so callers assert ready() afterwards. A
        // round lasts up to 20 ms but ends sooner when no events are pending, so this is not a
        // guaranteed ten seconds.
        for (int i = 0; i < 500 && !panel.ready(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(GLPanel, BeforeTheContextExistsResizingDoesNothing)
{
    QWidget owner;
    TGLPanel panel(&owner);
    // The owner is never shown, so no context comes into being. The test makes no GL calls and
    // therefore needs no skip.
    EXPECT_FALSE(panel.ResizeViewport());
    EXPECT_FALSE(panel.ready());
}

TEST_F(GLPanel, TheContextGetsTheClearColourAndTheViewportFollowsTheSize)
{
    SKIP_WITHOUT_GL();
    message_scope scope;
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TGLPanel(&owner);
    layout->addWidget(panel);
    // The colours are set before the window is shown, because they have to be in place when the
    // context is set up. Green 0.5 is 127.5 of 255, hence the tolerance of 1 around 128 below.
    panel->ClearRed = 1.0f;
    panel->ClearGreen = 0.5f;
    panel->ClearBlue = 0.0f;
    bool ready_called = false;
    panel->OnContextReady = [&] { ready_called = true; };
    // The handler has to clear the buffer itself; the clear colour only becomes visible through
    // this call.
    panel->OnPaint = [] { glClear(GL_COLOR_BUFFER_BIT); };
    panel->Loaded();
    owner.resize(160, 120);
    owner.show();
    wait_until_ready(*panel);
    ASSERT_TRUE(panel->ready());
    EXPECT_TRUE(ready_called);
    const QImage image = panel->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_NEAR(centre.green(), 128, 1);
    EXPECT_EQ(centre.blue(), 0);
    // The direct GL calls below act on whichever context is current, so the panel's must be made
    // current first and stay so until doneCurrent.
    panel->makeCurrent();
    EXPECT_TRUE(panel->ResizeViewport());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], panel->viewport_width());
    // The viewport counts device pixels and the widget logical ones: at a ratio of 2 a width of
    // 160 gives 320.
    EXPECT_EQ(viewport[2], static_cast<int>(panel->width() * panel->devicePixelRatioF()));
    // The depth test is on, culling and lighting are not.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // An error flag set by the program is reported with its place.
    glEnable(0xFFFF);
    // 0xFFFF names no capability, so glEnable records GL_INVALID_ENUM. The check has to come
    // before doneCurrent, while the context holding the flag is still current.
    panel->CheckGLError("Test");
    panel->doneCurrent();
    ASSERT_FALSE(scope.messages.empty());
    EXPECT_EQ(scope.messages.back().second, "Error in Test\rinvalid enumerant");
}

TEST_F(GLPanel, AnUncaughtErrorIsShownOnceAndAgainForEveryOpenGlError)
{
    SKIP_WITHOUT_GL();
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* panel = new TGLPanel(&owner);
    layout->addWidget(panel);
    panel->Loaded();
    owner.resize(100, 100);
    owner.show();
    wait_until_ready(*panel);
    ASSERT_TRUE(panel->ready());
    // Created only after the panel is ready, so that messages from the start-up cannot disturb the
    // exact comparison at the end.
    message_scope scope;
    panel->makeCurrent();
    report_uncaught_error("no flags");
    glEnable(0xFFFF);  // sets the error flag once
    // The text is shown once for the error itself and once more for the pending flag, hence "one
    // flag" twice. "no flags" met no pending flag and appears once.
    report_uncaught_error("one flag");
    panel->doneCurrent();
    std::vector<std::string> texts;
    for (const auto& m : scope.messages) texts.push_back(m.second);
    EXPECT_EQ(texts, (std::vector<std::string>{"no flags", "one flag", "one flag"}));
}

TEST_F(GLPanel, WithoutOnPaintOrWhileDisabledNothingIsPainted)
{
    SKIP_WITHOUT_GL();
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* panel = new TGLPanel(&owner);
    layout->addWidget(panel);
    panel->Loaded();
    owner.resize(100, 100);
    owner.show();
    wait_until_ready(*panel);
    ASSERT_TRUE(panel->ready());
    panel->grabFramebuffer();
    // Grabbing renders a frame, yet without a handler it does not count as a paint.
    EXPECT_EQ(panel->paint_count(), 0);
    int painted = 0;
    panel->OnPaint = [&] { ++painted; };
    // The handler is now set, so the disabled state alone keeps it from running. After enabling,
    // one grab makes exactly one call.
    panel->setEnabled(false);
    panel->grabFramebuffer();
    EXPECT_EQ(painted, 0);
    panel->setEnabled(true);
    panel->grabFramebuffer();
    EXPECT_EQ(painted, 1);
}

} // namespace
