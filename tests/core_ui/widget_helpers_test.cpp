/*
 * Tests helpers that turn a combo box index into a one-based choice, fill a combo with a sheet's
 * column titles, and pick the filter and start folder of a file dialog from the extension.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "core/global_obj.h"
#include "core/settings_store.h"
#include "core/ui/widget_helpers.h"
#include "tests/support/test_env.h"

TEST(WidgetHelpers, ComboIndexToChoice)
{
    QComboBox combo;
    int choice = 7;
    combo_index_to_choice(&combo, choice);
    EXPECT_EQ(choice, 7) << "nothing selected leaves the choice";
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(2);
    combo_index_to_choice(&combo, choice);
    // Index 2 is the third item, so the choice becomes 2 + 1 = 3.
    EXPECT_EQ(choice, 3);
}

TEST(WidgetHelpers, ColumnComboSelectsTheColumnOrTheLast)
{
    QComboBox combo;
    // A grid of 4 columns: titles in columns 1 to 3, column 2's empty.
    fill_column_combo(&combo, 7, {"Row#", "X", "", "Z"});
    // The "Row#" title gets no item, so item 0 stands for column 1. Column 7 does not exist, and
    // the last item, index 2, is selected instead.
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "Column 2");
    EXPECT_EQ(combo.currentIndex(), 2);
    fill_column_combo(&combo, 1, {"Row#", "X", "", "Z"});
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST(WidgetHelpers, InputFileDialogSetup)
{
    test_env::fresh_user_folder();
    open_settings();
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", "/data/sheets/Untitled.atd");
    const auto grd = input_file_dialog_for("Select Grid File", "GRD");
    EXPECT_EQ(grd.caption, "Select Grid File ...");
    EXPECT_EQ(grd.default_suffix, "grd");
    EXPECT_EQ(grd.filter, "*.grd (*.grd);;All Files ( * . * ) (*)");
    EXPECT_EQ(grd.start_folder, project_folder());
    EXPECT_EQ(input_file_dialog_for("Template", "tem").start_folder, "/data/sheets");
    EXPECT_EQ(input_file_dialog_for("Picture", "jpg").filter,
              "JPEG(*.jpg) & BMP(*.bmp) (*.jpg *.bmp);;All Files (*.*) (*)");
    // Drops the global store so that the file name written above cannot reach a later test.
    settings_store.reset();
}
