// The wall options and compass-label dialogs under the offscreen platform,
// driven in place of their modal run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"
#include "viewer/window/ui/walls_dialogs.h"
#include "widgets/numeric_edits.h"

namespace {

using editor_test::form_driver;

class WallsDialogs : public ::testing::Test {
protected:
    void TearDown() override { test_env::reset_services(); }
};

// A missing property would read as 0. The colours expected below are not 0, so a button that lacks
// the property fails the test.
int32_t shown_colour(const QPushButton* button) { return button->property("colour").toInt(); }

TEST_F(WallsDialogs, BaseWallOfANewSceneAndCancel)
{
    TGridOpRec base;
    base.fill_enabled = true;
    // Keeps the opacity from before the dialog, to compare after Cancel.
    const TGridOpRec before = base;
    int modified = 0;
    // The handler gets the form in place of a user, and what it returns stands for the outcome of
    // the modal run. It works on the controls directly and ends by clicking a button, which closes
    // the form before result() is read.
    form_driver driver([](QDialog& form) {
        // A cast to a reference throws std::bad_cast if some other dialog was opened, so the
        // checks can't run on the wrong form.
        auto& f = dynamic_cast<TWorldGridOpsFrm&>(form);
        EXPECT_EQ(f.windowTitle(), "World Grid Options - Base");
        EXPECT_EQ(f.property("help_context").toInt(), 12526);
        EXPECT_EQ(shown_colour(f.LineColorBtn), 0xFF0000);
        EXPECT_TRUE(f.FillCb->isChecked());
        EXPECT_EQ(shown_colour(f.FillColorBtn), 0x00FFFF);
        EXPECT_TRUE(f.FillColorBtn->isEnabled());
        EXPECT_TRUE(f.AlphaSldr->isEnabled());
        // The slider counts in percent: the OK test below sets 45 and gets an opacity of 0.45.
        EXPECT_EQ(f.AlphaSldr->value(), 20);
        EXPECT_EQ(f.RowEd->Value(), 10);
        EXPECT_EQ(f.ColEd->Value(), 10);
        // Changes, then Cancel.
        f.AlphaSldr->setValue(70);
        f.FillCb->setChecked(false);
        f.RowEd->SetValue(4);
        f.CancelBtn->click();
        return f.result();
    });
    // The callback must run only when the changes are accepted, so the counter stays 0 and the
    // record keeps its values though three controls were changed.
    EXPECT_FALSE(run_world_grid_dialog("Base", base, [&] { ++modified; }));
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(base.fill_enabled);
    EXPECT_EQ(base.fill_opacity, before.fill_opacity);
    EXPECT_EQ(base.rows, 10);
}

TEST_F(WallsDialogs, OkWritesTheWallBackAndMarksTheSceneModified)
{
    TGridOpRec wall;
    wall.fill_enabled = true;
    // Starts half transparent, so the alpha of 1 checked at the end can only come from the
    // write-back.
    wall.line_color = {0, 0, 1, 0.5f};
    int modified = 0;
    form_driver driver([](QDialog& form) {
        auto& f = dynamic_cast<TWorldGridOpsFrm&>(form);
        // The fill colour and slider follow the check box.
        f.FillCb->setChecked(false);
        EXPECT_FALSE(f.FillColorBtn->isEnabled());
        EXPECT_FALSE(f.AlphaSldr->isEnabled());
        EXPECT_TRUE(f.LineColorBtn->isEnabled());
        // Checked again before OK, both to see the slider come back and because the wall is
        // expected to end with its fill enabled.
        f.FillCb->setChecked(true);
        EXPECT_TRUE(f.AlphaSldr->isEnabled());
        f.AlphaSldr->setValue(45);
        f.RowEd->SetValue(25);
        // The value is limited to the edit's range, not refused: 500 becomes 100, the column count
        // checked below.
        f.ColEd->SetValue(500);   // the edit holds 1 to 100
        f.OkBtn->click();
        return f.result();
    });
    EXPECT_TRUE(run_world_grid_dialog("East", wall, [&] { ++modified; }));
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(wall.fill_enabled);
    EXPECT_DOUBLE_EQ(wall.fill_opacity, 0.45);
    EXPECT_EQ(wall.rows, 25);
    EXPECT_EQ(wall.columns, 100);
    EXPECT_FLOAT_EQ(wall.line_color.blue, 1.0f);
    EXPECT_FLOAT_EQ(wall.line_color.alpha, 1.0f);   // written back opaque
}

TEST_F(WallsDialogs, FormNotShownChangesNothing)
{
    TGridOpRec wall;
    int modified = 0;
    // The handler leaves the form alone and reports that it never appeared. That must count as not
    // accepted: a false return and no callback.
    form_driver driver([](QDialog&) { return form_not_shown; });
    EXPECT_FALSE(run_world_grid_dialog("South", wall, [&] { ++modified; }));
    EXPECT_EQ(modified, 0);
}

TEST_F(WallsDialogs, CompassLabelsOkCopiesAllSixAndCloseNone)
{
    // Six different texts, so that two labels swapped on the way in or out would show. The call
    // takes west last, after base and top.
    std::string north = "N", south = "S", east = "E", base = "Base", top = "Top", west = "W";
    {
        // The block ends this driver's life before the second one is made for the next run of the
        // dialog.
        form_driver driver([](QDialog& form) {
            auto& f = dynamic_cast<TCompassLabelDlg&>(form);
            EXPECT_EQ(f.windowTitle(), "Compass Labels");
            // Each text in its own edit, whatever the order of the arguments.
            EXPECT_EQ(f.NorthEd->text(), "N");
            EXPECT_EQ(f.SouthEd->text(), "S");
            EXPECT_EQ(f.EastEd->text(), "E");
            EXPECT_EQ(f.WestEd->text(), "W");
            EXPECT_EQ(f.BaseEd->text(), "Base");
            EXPECT_EQ(f.TopEd->text(), "Top");
            EXPECT_EQ(f.CloseBtn->text(), "Close");
            f.NorthEd->setText("Nord");
            f.WestEd->setText("Ouest");
            // The literal is split after \xa4 because a hexadecimal escape takes in every hex
            // digit that follows, and the c of "che" is one.
            f.TopEd->setText(QString::fromUtf8("Oberfl\xc3\xa4" "che"));
            f.CloseBtn->click();
            return f.result();
        });
        // Close acts as a cancel: three edits were changed, yet the strings must keep their old
        // texts.
        EXPECT_FALSE(run_compass_label_dialog(north, south, east, base, top, west));
    }
    EXPECT_EQ(north, "N");
    EXPECT_EQ(west, "W");
    EXPECT_EQ(top, "Top");
    {
        form_driver driver([](QDialog& form) {
            auto& f = dynamic_cast<TCompassLabelDlg&>(form);
            f.NorthEd->setText("Nord");
            f.SouthEd->setText("Sud");
            f.EastEd->setText("Est");
            f.WestEd->setText("Ouest");
            f.BaseEd->setText("Fond");
            f.TopEd->setText(QString::fromUtf8("Oberfl\xc3\xa4" "che"));
            f.OkBtn->click();
            return f.result();
        });
        EXPECT_TRUE(run_compass_label_dialog(north, south, east, base, top, west));
    }
    EXPECT_EQ(north, "Nord");
    EXPECT_EQ(south, "Sud");
    EXPECT_EQ(east, "Est");
    EXPECT_EQ(west, "Ouest");
    EXPECT_EQ(base, "Fond");
    // The text comes back as UTF-8, with the two bytes that went in through fromUtf8.
    EXPECT_EQ(top, "Oberfl\xc3\xa4" "che");
}

} // namespace
