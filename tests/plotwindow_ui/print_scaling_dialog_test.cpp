// "Printer Scaling Options" under the offscreen platform, printing to a
// PDF file: what it shows when it opens, the units and equal-scale
// switches, the page-count question, and the settings it keeps.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "plotwindow/ui/print_scaling_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"
#include "widgets/numeric_edits.h"

namespace {

using editor_test::form_driver;

// Gives every test its own settings store, a fresh folder and a printer that writes PDF. The
// dialog reads and writes the global settings_store, so the store in place before the test is
// parked in saved_store and handed back afterwards.
struct print_dialog_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::string folder;
    QPrinter printer{QPrinter::HighResolution};

    void SetUp() override
    {
        folder = test_env::make_folder("print_scaling_dialog");
        saved_store = std::move(settings_store);
        // The replacement store must be in place before a form is built, because tests write
        // margins into it for the dialog to pick up and later read back what the dialog saved.
        settings_store = std::make_unique<ini_store>();
        const std::string system = plotfile_test::system_folder();
        // The file names are joined on without a separator, so system_folder() has to return a
        // path that ends in a slash.
        settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(100);
        // Letter paper less a quarter inch on each side leaves 8.0 by 10.5 inches, the size the
        // dialog shows as its page width and height. The dialog's own margins come off that again.
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(8.5, 11), QPageSize::Inch), QPageLayout::Portrait,
                                          QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    }
    void TearDown() override
    {
        // The saved store goes back last, so the reset acts on the test's store and not on the one
        // being restored.
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    // A plot of 0..100 x 0..50 (its frame).
    std::string plot(const std::string& name)
    {
        const std::string file = folder + "/" + name;
        plotfile_test::write_box_plot(file, false);
        return file;
    }
};

TEST_F(print_dialog_fixture, opens_filling_the_page_with_equal_scales_and_prints_one_page)
{
    settings_store->write_float("PRINTER", "LEFT_MARGIN", 0.5);
    settings_store->write_float("PRINTER", "RIGHT_MARGIN", 0.5);
    settings_store->write_float("PRINTER", "TOP_MARGIN", 0.25);
    settings_store->write_float("PRINTER", "LOWER_MARGIN", 0.25);
    const std::string pdf = folder + "/one.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    message_scope messages;
    {
        // The inner block destroys the form before the PDF is inspected. The flag true opens the
        // dialog with equal scales, and false shows separate X and Y groups.
        TPrinterScalingForm form(plot("frame.vs6"), true, printer);
        form.show();
        EXPECT_EQ(form.windowTitle(), "Printer Scaling Options");
        EXPECT_TRUE(form.EqualScalesButton->isChecked());
        // 7 printable inches across for 100 units, 10 down for 50: both
        // scales the larger, 100 / 7.
        EXPECT_NEAR(form.state.x_scale, 100.0 / 7.0, 1e-9);
        // Down the page 50 / 10 = 5 units per inch would be enough, but with equal scales Y takes
        // the X value too, so the plot comes out 7 by 3.5 inches.
        EXPECT_NEAR(form.state.y_scale, 100.0 / 7.0, 1e-9);
        EXPECT_EQ(form.Xscale->Value(), "14.2857");
        EXPECT_EQ(form.ScalesGroupBox->title(), "Scale");
        EXPECT_TRUE(form.YscaleGroupBox->isHidden());
        EXPECT_EQ(form.HorizontalScaleUnitsLabel->text(), "1 inch =");
        EXPECT_EQ(form.PageWidth->text(), "8.0 inches");
        EXPECT_EQ(form.PageHeight->text(), "10.5 inches");
        // Centred: the plot shape sits in the middle of the page shape.
        const QRect page = form.PageCartoon->geometry(), plot_shape = form.DiagramCartoon->geometry();
        // One pixel of slack, because QRect::center() rounds to whole pixels.
        EXPECT_NEAR(plot_shape.center().x(), page.center().x(), 1);
        EXPECT_NEAR(plot_shape.center().y(), page.center().y(), 1);
        // The margins keep their values.
        EXPECT_DOUBLE_EQ(form.state.top_margin, 0.25);

        form.StartPrintingButton->click();
        EXPECT_TRUE(form.printed);
    }
    EXPECT_TRUE(messages.questions.empty());
    // The run of spaces copies pdfinfo's column padding and has to match it exactly.
    EXPECT_NE(test_env::command_output("pdfinfo '" + pdf + "'").find("Pages:           1"), std::string::npos);
}

TEST_F(print_dialog_fixture, feet_and_unequal_scales)
{
    TPrinterScalingForm form(plot("frame.vs6"), false, printer);
    form.show();
    EXPECT_EQ(form.ScalesGroupBox->title(), "Scales");
    EXPECT_FALSE(form.YscaleGroupBox->isHidden());
    EXPECT_EQ(form.XscaleGroupBox->title(), "Horizontal (X) Scale");
    // Taken before the switch to feet: state stays in units per inch, while the field shows units
    // per foot, twelve times as many.
    const double x_scale = form.state.x_scale;
    form.UnitsRgp[1]->click();
    EXPECT_EQ(form.HorizontalScaleUnitsLabel->text(), "1 foot =");
    EXPECT_EQ(form.MarginsGroupBox->title(), "Margins (feet)");
    EXPECT_NEAR(std::stod(form.Xscale->Value()), x_scale * 12, 1e-3);
    // Half an inch of margin (the default) shows as 0.042 feet.
    EXPECT_EQ(form.LeftMargin->Value(), "0.042");
    // An edit in feet goes back in inches.
    form.Xscale->setText("120");
    // In Qt, setText() does not emit textEdited, so the signal is raised by hand to stand for
    // typing. The 120 units per foot become 120 / 12 = 10 per inch.
    emit form.Xscale->textEdited("120");
    EXPECT_DOUBLE_EQ(form.state.x_scale, 10);
    // Text that is no number leaves the scale.
    form.Xscale->setText("abc");
    emit form.Xscale->textEdited("abc");
    EXPECT_DOUBLE_EQ(form.state.x_scale, 10);
}

TEST_F(print_dialog_fixture, many_pages_ask_first_and_cancel_prints_nothing)
{
    const std::string pdf = folder + "/many.pdf";
    printer.setOutputFileName(QString::fromStdString(pdf));
    message_scope messages;
    // The answer has to be set before the print button is clicked, since the question comes up
    // during that click.
    messages.answer = dialog_result::cancel;
    TPrinterScalingForm form(plot("frame.vs6"), false, printer);
    form.show();
    // 1 inch = 5 units: 20 x 10 inches, three pages across, one down.
    form.Xscale->setText("5");
    // At most 8 inches are printable across, so 20 inches need at least 2.5 pages, rounded up to
    // three. With unequal scales each field is edited on its own.
    emit form.Xscale->textEdited("5");
    form.Yscale->setText("5");
    emit form.Yscale->textEdited("5");
    form.StartPrintingButton->click();
    // ASSERT stops the test here if no question was asked, so questions[0] is never read from an
    // empty list.
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text,
              "At the current scale this graphic requires 3 pages.\nPress OK to continue.");
    EXPECT_FALSE(form.printed);
    // No file at all, not even an empty one, shows that the question comes before any output is
    // started.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(print_dialog_fixture, closing_keeps_units_margins_and_black_and_white)
{
    {
        TPrinterScalingForm form(plot("frame.vs6"), false, printer);
        form.show();
        form.UnitsRgp[2]->click();
        form.ConvertToBW->setChecked(true);
        // Typed while centimetres are chosen: 2.54 cm is stored as 1.0 inch, because margins are
        // kept in inches whatever unit is on show.
        form.TopMargin->setText("2.54");
        emit form.TopMargin->textEdited("2.54");
        form.CancelButton->click();
        EXPECT_FALSE(form.printed);
    }
    // The fallbacks -1, false and 0 differ from the expected values, so a setting that was never
    // written fails the check. Leaving through Cancel still saves.
    EXPECT_EQ(settings_store->read_integer("PRINTER", "UNITS", -1), 2);
    EXPECT_TRUE(settings_store->read_bool("PRINTER", "MONOCHROME", false));
    EXPECT_NEAR(settings_store->read_float("PRINTER", "TOP_MARGIN", 0), 1.0, 1e-9);
    // The next dialog opens with them.
    TPrinterScalingForm again(plot("frame.vs6"), false, printer);
    // This form is never shown, so the saved values must already be loaded once it is constructed.
    EXPECT_TRUE(again.UnitsRgp[2]->isChecked());
    EXPECT_TRUE(again.ConvertToBW->isChecked());
    EXPECT_EQ(again.MarginsGroupBox->title(), "Margins (cm's)");
}

} // namespace
