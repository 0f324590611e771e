/*
 * Drives the E00 import dialog through callbacks that stand in for the user, and checks what
 * reaches the caller's colour, style and width. Hooks replace the line type picker and the sample
 * painter, so picks and redraws can be counted.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "plotfile/ui/e00_import_dialog.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

TEST(E00ImportDialog, GivesTheLineTypeOnOkOnly)
{
    // Seven differs from the values OK writes, so a write on Cancel or a missing write on OK would
    // show.
    int32_t colour = 7, width = 7;
    uint8_t style = 7;
    {
        form_driver driver([](QDialog& d) { return press_cancel(d); });
        EXPECT_FALSE(show_e00_import_dialog(colour, style, width));
    }
    EXPECT_EQ(colour, 7);
    {
        form_driver driver([](QDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Arc/Info E00 Import Options");
            return press_ok(d);
        });
        EXPECT_TRUE(show_e00_import_dialog(colour, style, width));
    }
    // 16711680 is 0x00FF0000: blue sits in the third byte.
    EXPECT_EQ(colour, 16711680) << "blue";
    EXPECT_EQ(style, 0);
    EXPECT_EQ(width, 0);
}

TEST(E00ImportDialog, AClickOnTheSampleEditsTheLineTypeAndRedrawsIt)
{
    int picks = 0, paints = 0;
    commands_ui_hooks().pickers.line_type = [&](TLineTypeRec& lt) {
        ++picks;
        lt = TLineTypeRec{2, 1, 255};
        return true;
    };
    commands_ui_hooks().painters.line_type = [&](QPainter&, const QRect&, const TLineTypeRec&) { ++paints; };
    int32_t colour = 0, width = 0;
    uint8_t style = 0;
    form_driver driver([](QDialog& d) {
        auto& dialog = dynamic_cast<TE00ImportDlg&>(d);
        click_at(dialog.sample(), QPoint(5, 5));
        return press_ok(d);
    });
    EXPECT_TRUE(show_e00_import_dialog(colour, style, width));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(paints, 2) << "drawn when the dialog opens and again after the pick";
    EXPECT_EQ(style, 2);
    EXPECT_EQ(colour, 255);
    // The hooks outlive the test while their lambdas refer to its locals, so they are cleared
    // here.
    commands_ui_hooks().pickers = {};
    commands_ui_hooks().painters = {};
}
