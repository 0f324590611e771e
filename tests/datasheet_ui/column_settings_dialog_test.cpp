// The "Column Settings" dialog driven offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "datasheet/ui/column_settings_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {
// The type letters are a global array shared with other tests, so they are refilled with 'T' both
// before and after a test. Letter index, dialog row and grid column are offset by one: column 7
// has its letter at index 6 and its settings in row 6.
struct ColumnSettingsDialog : ::testing::Test {
    void SetUp() override { datasheet_column_type_letters.fill('T'); }
    void TearDown() override
    {
        datasheet_column_type_letters.fill('T');
        test_env::reset_services();
    }
};

// The text must match in full, including the ampersand that marks the shortcut key. The result is
// null when no entry matches.
QAction* menu_item(QMenu* menu, const char* text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}
}  // namespace

TEST_F(ColumnSettingsDialog, HeadingsRowsAndTheTypeMenuOnTheTypeCell)
{
    // Nine columns counting column 0, which gets no row in the dialog: columns 1 to 8 make the 8
    // rows expected below.
    datasheet_grid g(9, 3);
    g.SetCell(7, 0, "Seven");
    datasheet_column_type_letters[6] = 'S';
    TTemplateForm form(g, 7);
    EXPECT_EQ(form.windowTitle(), "Column Settings");
    EXPECT_EQ(form.Grid->horizontalHeaderItem(0)->text(), " Column");
    EXPECT_EQ(form.Grid->horizontalHeaderItem(1)->text(), "            Title");
    EXPECT_EQ(form.Grid->horizontalHeaderItem(2)->text(), " Data Type");
    EXPECT_EQ(form.Grid->rowCount(), 8);
    EXPECT_EQ(form.Grid->currentRow(), 6);
    EXPECT_EQ(form.Grid->currentColumn(), 1);
    EXPECT_EQ(form.Grid->item(6, 0)->text(), "      7");
    EXPECT_EQ(form.Grid->item(6, 2)->text(), "Symbol");

    form.show();
    // Making the type cell current is enough to open the menu, and the ticked entry follows the
    // letter 'S' set above.
    form.Grid->setCurrentCell(6, 2);
    EXPECT_TRUE(form.TypePopup->isVisible());
    ASSERT_NE(menu_item(form.TypePopup, "&Symbol"), nullptr);
    EXPECT_TRUE(menu_item(form.TypePopup, "&Symbol")->isChecked());
    EXPECT_FALSE(menu_item(form.TypePopup, "&Text")->isChecked());
    EXPECT_EQ(form.TypePopup->actions().size(), 8);
    // Triggering an action from code runs it without closing the menu, hence the explicit hide
    // that follows.
    menu_item(form.TypePopup, "&Color")->trigger();
    form.TypePopup->hide();
    EXPECT_EQ(form.Grid->item(6, 2)->text(), "Color");
    EXPECT_EQ(form.Grid->currentColumn(), 1);
    // The letter is already stored although OK has not been pressed.
    EXPECT_EQ(datasheet_column_type_letters[6], 'C');
}

TEST_F(ColumnSettingsDialog, OkStoresTitlesCancelKeepsThemButNotAChosenLetter)
{
    for (const bool ok : {true, false}) {
        // Refilled in each pass, or the 'P' left by the OK pass would make the check after Cancel
        // pass by itself.
        datasheet_column_type_letters.fill('T');
        datasheet_grid g(5, 3);
        g.SetCell(2, 0, "Two");
        form_driver driver([&](QDialog& d) {
            auto& f = dynamic_cast<TTemplateForm&>(d);
            // Row 1 is grid column 2, so this blanks "Two"; row 3 below is column 4, which had no
            // title.
            f.Grid->item(1, 1)->setText("");
            f.Grid->item(3, 1)->setText("Four");
            // The argument is a column number counted from 1: passing 3 leads to the 'P' at letter
            // index 2.
            f.type_cell_selected(3);
            menu_item(f.TypePopup, "&Pattern")->trigger();
            f.TypePopup->hide();
            if (ok) {
                f.OkButton->click();
            } else {
                f.CancelButton->click();
            }
            return f.result();
        });
        show_column_settings(g, 2);
        // A blank title is stored like any other, so OK replaces "Two" with an empty text.
        EXPECT_EQ(g.Cell(2, 0), ok ? "" : "Two");
        EXPECT_EQ(g.Cell(4, 0), ok ? "Four" : "");
        EXPECT_EQ(datasheet_column_type_letters[2], 'P');
    }
}
