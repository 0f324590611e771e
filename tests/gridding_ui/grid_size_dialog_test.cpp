// The "Grid Dimensions" dialog over its form state, alone and as
// set_grid_dimensions shows it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/ui/grid_size_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// Checks the grid dimensions dialog in two ways: built directly over a grid_size_form, where edits
// must change the node counts in both the dialog and the form state, and opened by
// set_grid_dimensions, where a form_driver plays the user. The second way also covers what is
// remembered afterwards: OK stores the edited dimensions and Cancel leaves the stored ones alone.
// The fixture itself only resets the shared services.
struct GridSizeDialog : ::testing::Test {
    void TearDown() override { test_env::reset_services(); }
};

TEST_F(GridSizeDialog, ShowsTheCountsAndFollowsTheEdits)
{
    grid_size_form form;
    // The counts are given as 0 and worked out from range and spacing: 100 / 2 + 1 = 51 columns,
    // 50 / 2 + 1 = 26 rows, 51 * 26 = 1326 nodes.
    grid_dimensions d{0, 100, 2, 0, 0, 50, 2, 0};
    form.set_values(d);
    TGridSizeDialog dialog(form);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Grid Dimensions");
    EXPECT_EQ(dialog.Xmax->text().toStdString(), "100.0");
    EXPECT_EQ(dialog.Xnodes->text().toStdString(), "51");
    EXPECT_EQ(dialog.Ynodes->text().toStdString(), "26");
    EXPECT_EQ(dialog.TotalNodes->text().toStdString(), "1,326");
    // A zero spacing has no node count; it shows as 0, and the total follows.
    dialog.Xspacing->setText("0");
    EXPECT_EQ(dialog.Xnodes->text().toStdString(), "0");
    EXPECT_EQ(dialog.TotalNodes->text().toStdString(), "0");
    dialog.Xspacing->setText("25");
    EXPECT_EQ(dialog.Xnodes->text().toStdString(), "5");
    // The edit also lands in the form state, as text: 100 / 25 + 1 = 5 columns, times 26 rows, is
    // 130.
    EXPECT_EQ(form.Xspacing, "25");
    EXPECT_EQ(form.TotalNodes, "130");
    for (const char* name : {"OkButton", "CancelButton", "HelpButton"})
        EXPECT_NE(dialog.findChild<QPushButton*>(name), nullptr) << name;
}

TEST_F(GridSizeDialog, ConfirmsTheDimensionsOfSetGridDimensions)
{
    test_env::fresh_user_folder();
    auto saved = std::move(settings_store);
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("GRIDSIZE", "DIMENSIONING_METHOD", "2");
    // 51 nodes across the x range of 100 mean a spacing of 2, which gives the 26 rows that the
    // dialog is expected to open with.
    settings_store->write_string("GRIDSIZE", "NODE_DENSITY", "51");
    settings_store->write_string("GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", "1");
    // Confirmation has to be on for the dialog to appear, which both drivers below rely on.
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
    register_grid_size_dialog();
    double xmin = 0, xmax = 100, ymin = 0, ymax = 50;
    {
        form_driver driver([](QDialog& d) {
            auto& dialog = dynamic_cast<TGridSizeDialog&>(d);
            EXPECT_EQ(dialog.Ynodes->text().toStdString(), "26");
            // Only the y spacing is changed, so the columns stay at 51 and the rows become 50 / 10
            // + 1 = 6.
            dialog.Yspacing->setText("10");
            dialog.findChild<QPushButton*>("OkButton")->click();
            return d.result();
        });
        ASSERT_TRUE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    }
    EXPECT_EQ(last_grid_dimensions().ncols, 51);
    EXPECT_EQ(last_grid_dimensions().yspacing, 10);
    EXPECT_EQ(last_grid_dimensions().nrows, 6);
    {
        form_driver driver([](QDialog& d) {
            d.findChild<QPushButton*>("CancelButton")->click();
            return d.result();
        });
        // Cancel comes back as an empty result, and the check after it shows that the spacing of
        // 10 from the accepted run is still remembered.
        EXPECT_FALSE(set_grid_dimensions(read_grid_size_options(), program_run_context(), control_points, xmin, xmax, ymin, ymax).has_value());
    }
    EXPECT_EQ(last_grid_dimensions().yspacing, 10);
    // The remembered dimensions outlive the test, so they are cleared for whatever runs next.
    remember_grid_dimensions({});
    settings_store = std::move(saved);
}

} // namespace
