/*
 * Runs the colour dialog with a callback playing the user, then checks the caller's colour and the
 * custom-colour file. The fixture first writes a known file, and the callback's result stands for
 * OK (true) or Cancel (false). Packed colours hold red in the low byte, whereas QColor takes red
 * first.
 */
#include <gtest/gtest.h>

#include <QColorDialog>

#include "core/file_routines.h"
#include "core/globals.h"
#include "widgets/colour_picker.h"
#include "tests/support/test_env.h"

namespace {

// A user folder whose custom-colour file holds 16 grey levels.
struct colour_fixture : ::testing::Test {
    std::string file;
    void SetUp() override
    {
        batch_mode = false;
        test_env::fresh_user_folder();
        custom_colour_set greys{};
        // Multiplying by 0x010101 puts one value in all three channels: entry 3 is 48, or
        // 0x303030.
        for (int i = 0; i < custom_colour_count; ++i) greys[i] = (i * 16) * 0x010101;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // file.
        ASSERT_FALSE(save_custom_colours(greys).failed());
        file = user_folder + "CustColor.Txt";
    }
};

} // namespace

using FileRoutinesColourPicker = colour_fixture;

TEST_F(FileRoutinesColourPicker, OkReturnsTheColourAndSavesTheCustomColours)
{
    int32_t colour = 0x0000FF; // red
    pick_colour_with(colour, [](QColorDialog& dialog) {
        // The dialog opens on the current colour with the file's colours.
        EXPECT_EQ(dialog.currentColor(), QColor(255, 0, 0));
        EXPECT_EQ(QColorDialog::customColor(3), QColor(48, 48, 48));
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        return true;
    });
    // Red 0x12 lands in the low byte and blue 0x56 in the high one.
    EXPECT_EQ(colour, 0x563412);
    custom_colour_set saved{};
    ASSERT_TRUE(read_custom_colours(saved));
    EXPECT_EQ(saved[5], 0x030201);
    EXPECT_EQ(saved[3], 0x303030);
    EXPECT_EQ(saved[15], 0xF0F0F0);
}

TEST_F(FileRoutinesColourPicker, CancelChangesNeitherColourNorFile)
{
    const std::string before = test_env::read_file(file);
    int32_t colour = 0x00FF00;
    pick_colour_with(colour, [](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(9, 9, 9));
        // Custom colours are static in QColorDialog, so this change outlives the dialog. The file
        // must still keep its old bytes.
        QColorDialog::setCustomColor(0, QColor(9, 9, 9));
        return false;
    });
    EXPECT_EQ(colour, 0x00FF00);
    EXPECT_EQ(test_env::read_file(file), before);
}

TEST_F(FileRoutinesColourPicker, NoDialogWhereNobodyCanSeeIt)
{
    // The tests run on the offscreen platform: the pick returns at once.
    const std::string before = test_env::read_file(file);
    int32_t colour = 0x123456;
    pick_colour(colour);
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(test_env::read_file(file), before);
}
