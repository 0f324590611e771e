// "CutoutForm" over the preview (offscreen platform): the track bars and
// labels follow the clamps, the previews are drawn with their faces'
// colours at hand-worked pixels, they are saved as PNG pictures, and the
// Experimental menu's hook shows the form.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <filesystem>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/ui/ui_services.h"
#include "gridtools/ui/bench_cutout.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

struct CutoutForm : ::testing::Test {
    project_dimension_values box;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        box.Xmin = 0, box.Xmax = 100, box.Ymin = 0, box.Ymax = 100, box.Zmin = 0, box.Zmax = 100;
        core_hooks().project_dimensions.current = [this] { return &box; };
    }
    void TearDown() override { test_env::reset_services(); }
};

TEST_F(CutoutForm, TrackBarsFollowTheClampsAndTheLabelsFollowTheBars)
{
    TCutoutForm form;
    EXPECT_EQ(form.windowTitle().toStdString(), "CutoutForm");
    for (const char* name : {"XminBar", "XmaxBar", "YminBar", "YmaxBar", "ZminBar", "ZmaxBar"}) {
        const auto* bar = form.findChild<QSlider*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->maximum(), 50) << name;
    }
    for (const char* caption : {"SE/Above", "SW/Above", "SE/Below", "SW/Below", "Bench Dimensions"}) {
        bool found = false;
        for (const QGroupBox* g : form.findChildren<QGroupBox*>()) found = found || g->title() == caption;
        EXPECT_TRUE(found) << caption;
    }
    EXPECT_EQ(form.XmaxBar->value(), 25);
    EXPECT_EQ(form.XmaxGlobal->text().toStdString(), format_real(6, 50));
    EXPECT_EQ(form.ZminGlobal->text().toStdString(), format_real(6, 0));

    // Ymin dragged above Ymax drags Ymax and its label along.
    form.YmaxBar->setValue(30);
    form.YminBar->setValue(40);
    EXPECT_EQ(form.YmaxBar->value(), 40);
    EXPECT_EQ(form.YmaxGlobal->text().toStdString(), format_real(6, 80));
    // Xmin stops at Xmax.
    form.XminBar->setValue(45);
    EXPECT_EQ(form.XminBar->value(), 25);
    EXPECT_EQ(form.XminGlobal->text().toStdString(), format_real(6, 50));
    // The Z bars run downward: ZmaxBar moved below the ZminBar stops there.
    form.ZminBar->setValue(30);
    form.ZmaxBar->setValue(40);
    EXPECT_EQ(form.ZmaxBar->value(), 30);
    EXPECT_EQ(form.ZmaxGlobal->text().toStdString(), format_real(6, 40));
    ASSERT_NE(form.Image1->pixmap().toImage().size().width(), 0);
}

TEST_F(CutoutForm, PreviewsHoldTheFaceColoursAndAreSavedAsPictures)
{
    // The starting cut: X 0 .. 25, Y 25 .. 50, Z index 0 .. 25.
    const cutout_preview p(0, 100, 0, 100, 0, 100);
    const QImage se = draw_cutout_preview(p, cutout_view::se_above);
    ASSERT_EQ(se.width(), 67);
    ASSERT_EQ(se.height(), 67);
    const auto rgb = [](const QImage& image, int x, int y) { return uint32_t(image.pixel(x, y)) & 0xFFFFFFu; };
    // Outside every block: white.
    EXPECT_EQ(rgb(se, 60, 60), 0xFFFFFFu);
    // The slab's south face (x 20, z 10) and its east face (y 30, z 10).
    EXPECT_EQ(rgb(se, 20, 56), 0xFF0000u);
    EXPECT_EQ(rgb(se, 60, 46), 0xCE0000u);
    // The central top block's top face at z 50 (x 4, y 18).
    EXPECT_EQ(rgb(se, 10, 10), 0xFF8080u);
    // Below: the slab's bottom face (z 0) seen at x 20, y 30: pixel
    // (30, 10 + 66 - 16).
    const QImage below = draw_cutout_preview(p, cutout_view::se_below);
    EXPECT_EQ(rgb(below, 30, 60), 0xCE329Fu);
    // The SW views show west faces: the slab's at x 0, y 30, z 10 in
    // SW/Above: pixel (16 - 10, 66 - 20).
    const QImage sw = draw_cutout_preview(p, cutout_view::sw_above);
    EXPECT_EQ(rgb(sw, 6, 46), 0xD7006Bu);

    const std::string folder = user_folder;
    const char* names[4] = {"cutout_se_above.png", "cutout_sw_above.png", "cutout_se_below.png",
                            "cutout_sw_below.png"};
    for (int v = 0; v < 4; ++v) {
        const std::string file = folder + names[v];
        ASSERT_TRUE(draw_cutout_preview(p, static_cast<cutout_view>(v)).save(QString::fromStdString(file), "PNG"));
        QImage back(QString::fromStdString(file));
        EXPECT_EQ(back.width(), 67) << file;
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), draw_cutout_preview(p, static_cast<cutout_view>(v)));
    }
}

TEST_F(CutoutForm, TheExperimentalMenusHookShowsTheForm)
{
    register_cutout_form();
    ASSERT_TRUE(core_ui_hooks().main_menu.show_cutout_form);
    form_driver driver([](QDialog& d) {
        EXPECT_NE(dynamic_cast<TCutoutForm*>(&d), nullptr);
        return press_cancel(d);
    });
    core_ui_hooks().main_menu.show_cutout_form();
    EXPECT_EQ(driver.opened(), 1);
}

} // namespace
