// The picture export form's value rules: the lists' codes, a JPEG
// quality of 0, the aspect ratio kept while one side is edited, and
// codes no item offers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSlider>
#include <QSpinBox>

#include "viewer/scene/avi_writer.h"
#include "viewer/window/ui/export_dialogs.h"
#include "widgets/editor_platform.h"

// Checks the rules of three forms: picture export, movie compression and spin options. The picture
// form is built directly, filled by show_values, edited through its controls and read by collect.
// The other two are run through functions that open a modal form, so the tests put a lambda into
// the shared run_modal_form hook, which edits the controls and returns the button's result. Each
// test that sets this hook has to clear it at its end.
TEST(BitmapExportForm, ListCodesAndQuality)
{
    struct bmp_case {
        int code, item, returned;
    };
    // Code 4 (15 bits) is offered by no item: "Black/White" shows and OK
    // returns its code.
    for (const bmp_case& c : {bmp_case{1, 0, 1}, bmp_case{5, 3, 5}, bmp_case{6, 4, 6}, bmp_case{7, 5, 7},
                              bmp_case{4, 0, 1}, bmp_case{0, 0, 1}}) {
        EXPECT_EQ(bmp_format_item(c.code), c.item) << c.code;
        // Going from code to item and back is not lossless: codes without an item come back as 1.
        EXPECT_EQ(bmp_format_code(bmp_format_item(c.code)), c.returned) << c.code;
    }
    EXPECT_EQ(tiff_format_item(2), 0);
    EXPECT_EQ(tiff_format_item(9), 3);  // "True Color"
    EXPECT_EQ(jpeg_quality_result(0), 1);
    EXPECT_EQ(jpeg_quality_result(37), 37);
    // The new side is scaled by the old ratio: 1000 * 600 / 800 = 750, and 300 * 800 / 600 = 400.
    // The last case, 333 * 1001 / 1000 = 333.333, gives 333.
    EXPECT_EQ(aspect_height(1000, 800, 600), 750);
    EXPECT_EQ(aspect_width(300, 800, 600), 400);
    EXPECT_EQ(aspect_height(333, 1000, 1001), 333);
}

TEST(BitmapExportForm, TheFormKeepsTheAspectAndGivesItsValues)
{
    bitmap_export_values v;
    v.file_name = "/tmp/x.jpg";
    v.width = 800;
    v.height = 600;
    v.jpeg_quality = 80;
    TBitmapDlg jpeg(1);
    jpeg.show_values(v);
    EXPECT_TRUE(jpeg.AspectCb->isChecked());
    jpeg.WidthEd->setValue(1600);
    // With the aspect box ticked, the height follows at once: 1600 * 600 / 800 = 1200.
    EXPECT_EQ(jpeg.HeightEd->value(), 1200);
    jpeg.AspectCb->setChecked(false);
    jpeg.HeightEd->setValue(100);
    // Once the box is cleared, editing one side leaves the other alone.
    EXPECT_EQ(jpeg.WidthEd->value(), 1600);
    jpeg.QualityEd->setValue(0);
    jpeg.collect(v);
    EXPECT_EQ(v.width, 1600);
    EXPECT_EQ(v.height, 100);
    EXPECT_EQ(v.jpeg_quality, 1);
    EXPECT_EQ(jpeg.windowTitle().toStdString(), "Export JPEG");

    // TIFF: a compression code no item offers stays unless one is picked.
    bitmap_export_values t;
    t.width = t.height = 100;
    t.tiff_compression = 7;
    t.tiff_colour_format = 11;
    TBitmapDlg tiff(3);
    tiff.show_values(t);
    // In Qt an index of -1 means that nothing is selected; collect then keeps the 7 it was given.
    EXPECT_EQ(tiff.TifCompressionCmb->currentIndex(), -1);
    tiff.collect(t);
    EXPECT_EQ(t.tiff_compression, 7);
    // The colour format is treated differently: the unknown code 11 is replaced by 5.
    EXPECT_EQ(t.tiff_colour_format, 5);
    tiff.TifCompressionCmb->setCurrentIndex(0);
    tiff.collect(t);
    EXPECT_EQ(t.tiff_compression, 0);
}

TEST(MovieCompressionForm, TheChoiceOfTwoAndCancel)
{
    avi_compression choice;
    widgets_hooks().run_modal_form = [](QDialog& form) {
        form.findChild<QComboBox*>()->setCurrentIndex(1);
        form.findChild<QSpinBox*>()->setValue(70);
        return static_cast<int>(QDialog::Accepted);
    };
    EXPECT_TRUE(run_avi_compression_form(choice));
    EXPECT_EQ(choice.codec, avi_compression::motion_jpeg);
    EXPECT_EQ(choice.jpeg_quality, 70);
    widgets_hooks().run_modal_form = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    // Cancel is reported as false by this form.
    EXPECT_FALSE(run_avi_compression_form(choice));
    // Where no form can be shown the choice stands.
    widgets_hooks().run_modal_form = [](QDialog&) { return form_not_shown; };
    EXPECT_TRUE(run_avi_compression_form(choice));
    EXPECT_EQ(choice.codec, avi_compression::motion_jpeg);
    // The hook outlives the test. An ASSERT failing above would skip this line, so the checks use
    // EXPECT.
    widgets_hooks().run_modal_form = nullptr;
}

TEST(SpinOptionsForm, OkGivesTheValuesAndCancelKeepsThem)
{
    int fps = 2;
    double degrees = 5;
    widgets_hooks().run_modal_form = [](QDialog& form) {
        form.findChild<QSpinBox*>()->setValue(12);
        form.findChild<QDoubleSpinBox*>()->setValue(2.5);
        return static_cast<int>(QDialog::Accepted);
    };
    EXPECT_TRUE(run_spin_options_dialog(fps, degrees));
    EXPECT_EQ(fps, 12);
    EXPECT_DOUBLE_EQ(degrees, 2.5);
    widgets_hooks().run_modal_form = [](QDialog& form) {
        form.findChild<QSpinBox*>()->setValue(99);
        return static_cast<int>(QDialog::Rejected);
    };
    // Cancel also returns true here, so the result does not tell whether the values were accepted;
    // the typed 99 is simply dropped.
    EXPECT_TRUE(run_spin_options_dialog(fps, degrees));
    EXPECT_EQ(fps, 12);
    // The edits' limits: an FPS of 0 cannot be stored.
    widgets_hooks().run_modal_form = [](QDialog& form) {
        form.findChild<QSpinBox*>()->setValue(0);
        return static_cast<int>(QDialog::Accepted);
    };
    run_spin_options_dialog(fps, degrees);
    // QSpinBox moves a value outside its range to the nearest limit, so the 0 has become 1 before
    // OK is taken.
    EXPECT_EQ(fps, 1);
    widgets_hooks().run_modal_form = nullptr;
}
