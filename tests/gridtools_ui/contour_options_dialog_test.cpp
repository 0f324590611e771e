// The "Contour Intervals" dialog over its form state, alone and as
// confirm_contour_intervals shows it (offscreen platform).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/ui/contour_options_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// Checks the contour interval dialog first on a form state handed straight to it, for captions,
// texts and panel visibility, and then as confirm_contour_intervals opens it, with a driver
// playing the user. The fixture parks the global settings store and puts a fresh one in its place,
// so both tests start without stored settings. In the second test, values run from the settings
// and the data range into the edits and back to the settings on Ok. Its two rounds share one
// store, so the cancelled round is judged by what the accepted one left there.
struct ContourOptionsDialog : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // The old store must be moved out before the next line assigns a new one, because that
        // assignment would otherwise destroy it.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        test_env::reset_services();
        // The saved store goes back last, so it overrides whatever the reset leaves in
        // settings_store.
        settings_store = std::move(saved);
    }
};

contour_options_form sample_form(bool labeling, bool colour)
{
    contour_options_form form;
    form.MinLbl = "Minimum Value = 0.0";
    form.MaxLbl = "Maximum Value = 100.0";
    form.ContourPanel = true;
    form.LabelingPanel = labeling;
    form.ColorfillPanel = colour;
    form.ContourInterval = "5.0";
    form.LabelInterval = "25.0";
    form.ColorInterval = "5.0";
    return form;
}

TEST_F(ContourOptionsDialog, ShowsTheFormAndOnlyItsPanels)
{
    contour_options_form all = sample_form(true, true);
    TContourOptionsDialog dialog(all);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Contour Intervals");
    EXPECT_EQ(dialog.MinLbl->text().toStdString(), "Minimum Value = 0.0");
    EXPECT_EQ(dialog.MaxLbl->text().toStdString(), "Maximum Value = 100.0");
    EXPECT_EQ(dialog.ContourInterval->text().toStdString(), "5.0");
    EXPECT_EQ(dialog.LabelInterval->text().toStdString(), "25.0");
    EXPECT_EQ(dialog.ColorInterval->text().toStdString(), "5.0");
    // findChild matches the object name as well as the type, so renaming a label in the dialog
    // breaks these lookups even when its caption stays the same.
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text().toStdString(), "Contour Interval:");
    EXPECT_EQ(dialog.findChild<QLabel*>("LabelingInterval")->text().toStdString(), "Labeling Interval:");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label2")->text().toStdString(), "Color Interval:");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("NoteBox")->title().toStdString(), "Note:");
    EXPECT_EQ(dialog.LabelInterval->toolTip().toStdString(),
              ":Note: The labeling interval must be a multiple of the contour interval.");
    EXPECT_EQ(dialog.findChild<QPushButton*>("OkButton")->text().toStdString(), "&Ok");
    EXPECT_EQ(dialog.findChild<QPushButton*>("CancelButton")->text().toStdString(), "&Cancel");
    dialog.show();
    const int full_height = dialog.height();

    contour_options_form contours_only = sample_form(false, false);
    TContourOptionsDialog small(contours_only);
    // isVisible is true only once a widget and its parents are shown, so without this call even
    // ContourPanel would report false.
    small.show();
    EXPECT_TRUE(small.ContourPanel->isVisible());
    EXPECT_FALSE(small.LabelingPanel->isVisible());
    EXPECT_FALSE(small.ColorfillPanel->isVisible());
    EXPECT_TRUE(small.ButtonPanel->isVisible());
    // The form ends at its button panel: hidden panels take no room.
    EXPECT_LT(small.height(), full_height);
    // geometry() is in the parent's coordinates and bottom() is top + height - 1, so a panel flush
    // with the end of a 200 pixel high form gives 199 and passes.
    EXPECT_LE(small.ButtonPanel->geometry().bottom(), small.height());
}

TEST_F(ContourOptionsDialog, ConfirmsTheIntervalsOfConfirmContourIntervals)
{
    settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    settings_store->write_bool("CONTOURS", "CONFIRM", true);
    settings_store->write_bool("CONTOURS", "REGULAR_INTERVALS", true);
    settings_store->write_bool("CONTOURS", "INCLUDE_LABELS", true);
    settings_store->write_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    settings_store->write_bool("COLORFILL", "CONFIRM_INTERVAL", true);
    settings_store->write_integer("COLORFILL", "COLOR_SCHEME", 2);
    // The stored intervals, which stand in batch mode, are read as the
    // confirmation starts.
    settings_store->write_float("CONTOURS", "CONTOUR_INTERVAL", 10);
    settings_store->write_float("CONTOURS", "LABELING_INTERVAL", 50);
    settings_store->write_float("COLORFILL", "CONTOUR_INTERVAL", 10);
    register_contour_options_dialog();
    message_scope messages;
    {
        form_driver driver([&messages](QDialog& d) {
            // A cast to a reference throws std::bad_cast if some other form opens, so the callback
            // can't go on with the wrong dialog.
            auto& dialog = dynamic_cast<TContourOptionsDialog&>(d);
            EXPECT_EQ(dialog.MaxLbl->text().toStdString(), "Maximum Value = 100.0");
            // The edit opens at 5.0 for the range 0 to 100, although 10 is stored: the proposal
            // does not come from the stored interval.
            EXPECT_EQ(dialog.ContourInterval->text().toStdString(), "5.0");
            // A zero interval is refused and the dialog stays open.
            dialog.ContourInterval->setText("0");
            dialog.findChild<QPushButton*>("OkButton")->click();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(messages.texts().size(), 1u);
            // The label interval 10 is 5 times the contour interval 2, which meets the multiple
            // rule in the tool tip, so this second Ok is accepted.
            dialog.ContourInterval->setText("2");
            dialog.LabelInterval->setText("10");
            dialog.ColorInterval->setText("4");
            dialog.findChild<QPushButton*>("OkButton")->click();
            return d.result();
        });
        // The driver has to exist before this call, which returns only after the callback has
        // closed the dialog.
        EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: The contour interval must be a number above 0."});
    // The stored 10, 50 and 10 have given way to the typed 2, 10 and 4.
    EXPECT_EQ(read_setting_real("CONTOURS", "CONTOUR_INTERVAL"), 2);
    EXPECT_EQ(read_setting_real("CONTOURS", "LABELING_INTERVAL"), 10);
    EXPECT_EQ(read_setting_real("COLORFILL", "CONTOUR_INTERVAL"), 4);
    {
        form_driver driver([](QDialog& d) {
            dynamic_cast<TContourOptionsDialog&>(d).ContourInterval->setText("9");
            d.findChild<QPushButton*>("CancelButton")->click();
            return d.result();
        });
        EXPECT_FALSE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    }
    // Still the 2 of the first round: the 9 typed before Cancel was not stored.
    EXPECT_EQ(read_setting_real("CONTOURS", "CONTOUR_INTERVAL"), 2);
}

} // namespace
