// The "Bitmap Export Options" form under the offscreen platform: the
// panels of each kind, an edit that moves the linked ones, and what OK
// and Cancel give back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

#include <memory>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotwindow/ui/bitmap_export_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

using editor_test::form_driver;

// Swaps in a settings store of its own for each test, so the TIFF format and compression the form
// starts from are known. Two tests open the form through show_bitmap_export_options and act on it
// from a form_driver callback, set up first because the call returns once the dialog is closed.
// The JPEG test builds the form itself and calls OkBtnClick. The saved store goes back last, after
// the services are reset, so its place is final.
struct dialog_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    void SetUp() override
    {
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_integer("VSK2TIFF", "TIFF_FORMAT", 5);
        settings_store->write_integer("VSK2TIFF", "TIFF_COMPRESSION", 4);
    }
    void TearDown() override
    {
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }
};

TEST_F(dialog_fixture, tiff_options_edited_and_confirmed)
{
    form_driver driver([](QDialog& d) {
        auto& f = dynamic_cast<TBMPOpsFrm&>(d);
        EXPECT_EQ(f.windowTitle(), "TIFF Options");
        EXPECT_TRUE(f.TiffPnl->isVisible());
        EXPECT_FALSE(f.BMPpnl->isVisible());
        EXPECT_FALSE(f.JPEGPnl->isVisible());
        EXPECT_FALSE(f.PNGPnl->isVisible());
        EXPECT_EQ(f.PixelFormatCmb->count(), 6);
        EXPECT_EQ(f.PixelFormatCmb->currentIndex(), 5);
        EXPECT_EQ(f.TiffCompressionCmb->currentText(), "LZW");
        // Plot 8 x 5.25 at exaggeration 2: x scale 2, the y edit 1.
        EXPECT_EQ(f.XScaleRe->text(), "2.0");
        EXPECT_EQ(f.YScaleRe->text(), "1.0");
        // A width of 2 inches with the proportions kept.
        f.WidthRe->setText("2");
        // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand
        // to reach the code that moves the linked edits. An 8 inch plot at 2 inches gives x scale
        // 4, and the height follows as 5.25 / 4 = 1.3125.
        emit f.WidthRe->textEdited("2");
        EXPECT_EQ(f.XScaleRe->text(), "4.0");
        EXPECT_EQ(f.YScaleRe->text(), "2.0");
        EXPECT_EQ(f.HeightRe->text(), "1.3125");
        f.PixelFormatCmb->setCurrentIndex(0);
        f.TiffCompressionCmb->setCurrentIndex(1);
        f.PixPerInchIe->setValue(300);
        f.OkBtn->click();
        return f.result();
    });
    float x = 0, y = 0;
    int ppi = 0, format = -1, quality = 0;
    ASSERT_TRUE(show_bitmap_export_options(2, 8, 5.25, 2, x, y, ppi, format, quality));
    EXPECT_FLOAT_EQ(x, 4);
    // The y edit holds the scale before exaggeration: it showed 2.0, and the caller gets 2.0 times
    // the exaggeration of 2, which is 4.
    EXPECT_FLOAT_EQ(y, 4);
    EXPECT_EQ(ppi, 300);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(read_setting_integer("VSK2TIFF", "TIFF_FORMAT"), 0);
    EXPECT_EQ(read_setting_integer("VSK2TIFF", "TIFF_COMPRESSION"), 1);
}

TEST_F(dialog_fixture, bmp_shows_its_size_estimate_and_cancel_gives_nothing)
{
    form_driver driver([](QDialog& d) {
        auto& f = dynamic_cast<TBMPOpsFrm&>(d);
        EXPECT_EQ(f.windowTitle(), "BMP Options");
        EXPECT_TRUE(f.BMPpnl->isVisible());
        EXPECT_FALSE(f.TiffPnl->isVisible());
        EXPECT_EQ(f.PixelFormatCmb->currentIndex(), 0);
        EXPECT_EQ(f.BMPSizeEd->text(), "File Size = 48k bytes");
        f.PixelFormatCmb->setCurrentIndex(4);
        // Unlike textEdited, a spin box's valueChanged is also emitted for a value set by code, so
        // the estimate is up to date on the next line.
        f.PixPerInchIe->setValue(300);
        EXPECT_EQ(f.BMPSizeEd->text(), "File Size = 3692k bytes");
        EXPECT_NE(f.BMPSizeEd->styleSheet().indexOf("red"), -1);
        f.CancelBtn->click();
        return f.result();
    });
    // The outputs start at -1, a value the form would not give, so a Cancel that wrote to them
    // would show.
    float x = -1, y = -1;
    int ppi = -1, format = -1, quality = -1;
    EXPECT_FALSE(show_bitmap_export_options(1, 8, 5.25, 1, x, y, ppi, format, quality));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(ppi, -1);
}

TEST_F(dialog_fixture, jpeg_quality_label_follows_the_scroll_bar)
{
    // No driver is needed here: the form is never run as a modal dialog, and OkBtnClick returns
    // the chosen options directly.
    TBMPOpsFrm f(3, 8, 5.25, 1);
    EXPECT_EQ(f.windowTitle(), "JPEG Options");
    EXPECT_EQ(f.CompQualLbl->text(), "Compression Quality = 80");
    f.QualitySb->setValue(42);
    EXPECT_EQ(f.CompQualLbl->text(), "Compression Quality = 42");
    EXPECT_EQ(f.OkBtnClick().quality, 42);
}

} // namespace
