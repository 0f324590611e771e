// The solid model dialogs over their form states: the dimensions recount
// as the edits change, the picker answered with and without a selection,
// and both as the slice commands show them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <memory>

#include "core/run_context.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "gridding/ui/solid_slice_dialogs.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// Checks the dimensions dialog and the slice picker, on their own form state and as the solid
// model commands open them. The fixture swaps in a new settings store, turns dimension
// confirmation on and registers the dialogs, so the commands really show them. A form_driver then
// answers each one, and the outcome is read from the files the command wrote or did not write.
// model_456() supplies a model whose voxel values spell out their own indices.
struct SolidSliceDialogs : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
        register_solid_slice_dialogs();
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // 4 x 5 x 6 nodes, voxel (i, j, k) = 100 i + 10 j + k.
    std::string model_456()
    {
        EXPECT_TRUE(solid_test::write_model_456(folder + "m.mod"));
        return folder + "m.mod";
    }
};

TEST_F(SolidSliceDialogs, DimensionsDialogRecountsAndConfirms)
{
    solid_dimensions_form form;
    // Minimum, maximum and spacing for x, y and z in turn. The counts are 11, 6 and 6, which makes
    // 396 nodes.
    const double values[9] = {0, 100, 10, 0, 50, 10, 0, 10, 2};
    form.set_values(values);
    TSolidModelDimensionsForm dialog(form);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Solid Model Dimensions");
    EXPECT_EQ(dialog.Xnodes->text().toStdString(), "11");
    EXPECT_EQ(dialog.TotalNodes->text().toStdString(), "396");
    // Unlike the grid dialog, which shows 0, a zero spacing here puts the word Error in the count
    // and in the total.
    dialog.Yspacing->setText("0");
    EXPECT_EQ(dialog.Ynodes->text().toStdString(), "Error");
    EXPECT_EQ(dialog.TotalNodes->text().toStdString(), "Error");
    // The dialog recovers from the error as soon as the spacing is usable again: 50 / 25 + 1 = 3.
    dialog.Yspacing->setText("25");
    EXPECT_EQ(dialog.Ynodes->text().toStdString(), "3");
    EXPECT_EQ(form.spacing[1], "25");
    // Label8 is looked up as a push button like the others, because the caption can be clicked.
    for (const char* name : {"OkButton", "CancelButton", "HelpButton", "Label8"})
        EXPECT_NE(dialog.findChild<QPushButton*>(name), nullptr) << name;

    // As the model file asks for it: the edited lattice is written.
    {
        form_driver driver([](QDialog& d) {
            auto& shown = dynamic_cast<TSolidModelDimensionsForm&>(d);
            // Halving the x range while its spacing stays at 10 leaves 50 / 10 + 1 = 6 nodes,
            // which the saved file must show.
            shown.Xmax->setText("50");
            d.findChild<QPushButton*>("OkButton")->click();
            return d.result();
        });
        ASSERT_TRUE(init_solid_model_file(folder + "new.mod", 0, 100, 0, 50, 0, 10, 0));
    }
    solid_model_object m;
    // The load result is false on success, so the assertion is the negative one.
    ASSERT_FALSE(m.load_from_file(folder + "new.mod"));
    EXPECT_EQ(m.nx, 6);
    // The "Total Nodes:" caption cancels, and nothing is written.
    {
        form_driver driver([](QDialog& d) {
            d.findChild<QPushButton*>("Label8")->click();
            return d.result();
        });
        // Cancelling makes the call return false, and the check after it shows that no file was
        // started before the question was answered.
        EXPECT_FALSE(init_solid_model_file(folder + "cancelled.mod", 0, 100, 0, 50, 0, 10, 0));
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "cancelled.mod"));
}

TEST_F(SolidSliceDialogs, PickerAnsweredRunsExtractGrid)
{
    // Orientation 3 of the 4 x 5 x 6 model, the third item: column 2.
    const std::string file = model_456();
    {
        form_driver driver([](QDialog& d) {
            auto& shown = dynamic_cast<TPickSliceForm&>(d);
            EXPECT_EQ(shown.windowTitle().toStdString(), "Select the appropriate \"slice\" ...");
            // With the column held fixed there is one item for each of the 4 columns, and item 2
            // is column i = 2 counted from 0.
            EXPECT_EQ(shown.ListBox->count(), 4);
            shown.ListBox->item(2)->setSelected(true);
            d.findChild<QPushButton*>("OkButton")->click();
            return d.result();
        });
        extract_solid_slice_to_grid(file, folder + "column.grd", 3);
    }
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "column.grd"));
    // The section's grid columns run along j and its rows along k, so it measures 5 by 6.
    EXPECT_EQ(g.ncols, 5);
    EXPECT_EQ(g.nrows, 6);
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(g.nodes[j][k], 200 + 10 * j + k);
}

TEST_F(SolidSliceDialogs, PickerWithoutASelectionStaysOpenAndInsertRefusesTheSize)
{
    const std::string file = model_456();
    grid_object small;
    // A plan grid of 4 x 5 nodes matches a level of the model but not the section chosen below,
    // which has 6 rows.
    small.set_dimensions({0, 3, 1, 4, 0, 4, 1, 5});
    small.initialize(1);
    ASSERT_FALSE(small.save_to_file(folder + "plan.grd"));
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "INPUT_GRID", folder + "plan.grd");
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "INPUT_MODEL", file);
    settings_store->write_string("INSERT_GRID_INTO_SOLID", "OUTPUT_FILE", folder + "out.mod");
    settings_store->write_integer("SLICE", "ORIENTATION", 2);
    // Has to exist before the command runs, as it collects the error messages that would otherwise
    // need a user.
    message_scope messages;
    {
        form_driver driver([](QDialog& d) {
            auto& shown = dynamic_cast<TPickSliceForm&>(d);
            // OK without a selection reports an error and leaves the result at 0, so the same
            // dialog can be answered again. The second click, with row 1 selected, closes it.
            d.findChild<QPushButton*>("OkButton")->click();
            EXPECT_EQ(d.result(), 0) << "no item: the dialog stays";
            shown.ListBox->item(1)->setSelected(true);
            d.findChild<QPushButton*>("OkButton")->click();
            return d.result();
        });
        insert_grid_into_solid(read_solid_insert_options(), program_run_context());
    }
    // The 4 x 5 grid into the 4 x 6 section of row 1.
    ASSERT_EQ(messages.messages.size(), 2u);
    // The order matters: the missing selection is reported while the picker is open, and the size
    // mismatch only after a slice is chosen.
    EXPECT_EQ(messages.messages[0].second, "Error: Layer/Slice not selected.");
    EXPECT_EQ(messages.messages[1].second, "Grid dimensions do not equal solid dimensions.");
    // The size is refused before the output model is written.
    EXPECT_FALSE(std::filesystem::exists(folder + "out.mod"));
}

} // namespace
