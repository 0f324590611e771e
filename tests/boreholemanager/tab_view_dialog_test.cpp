// The tab view and tab sheet dialogs on the frame of a fixture project:
// visibility, order and captions on OK, nothing kept on Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "boreholedb/data_dictionary.h"
#include "boreholemanager/ui/tab_view_dialog.h"
#include "core/message_box.h"
#include "tests/boreholemanager/maintenance_test_support.h"
#include "tests/widgets/editor_test_support.h"

using editor_test::form_driver;
using strings = std::vector<std::string>;

namespace {

// A frame over a project with boreholes. The tests use the second tab and move tabs past one
// another, so the set-up insists on at least three.
struct TabView : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        maintenance_test::ProjectFrame::SetUp();
        add_boreholes();
        make();
        ASSERT_GT(frame->PageControl1->count(), 2);
    }
    // The tab texts in their current order, hidden tabs included, since the loop runs over the
    // page count.
    strings captions() const
    {
        strings out;
        for (int i = 0; i < frame->PageControl1->count(); ++i)
            out.push_back(frame->PageControl1->tabText(i).toStdString());
        return out;
    }
    // The TabSheet rows as the dictionary file holds them, read again.
    std::string stored(const std::string& caption, const char* field)
    {
        TdmDict& dict = get_data_dictionary();
        dict.RefreshDataSet(dict.cdTabSheet);
        if (!dict.cdTabSheet.locate("Caption", ds_value(caption))) return "<none>";
        return dict.cdTabSheet.text(field);
    }
    // The dictionary file as one text, so that a cancelled dialog can be shown to leave it
    // unchanged.
    std::string file_text() { return test_env::read_file(get_data_dictionary().cdTabSheet.file_name()); }
};

// Location is the one page that stays visible: neither the button nor unchecking its item can hide
// it.
TEST_F(TabView, DeselectAllKeepsOnlyLocation)
{
    const strings before = captions();
    TdlgTabView dialog(*frame);
    ASSERT_EQ(dialog.clbTabs->count(), frame->PageControl1->count());
    dialog.btnDeSelectAllClick();
    dialog.clbTabs->item(0)->setCheckState(Qt::Unchecked);  // Location cannot be unchecked
    EXPECT_EQ(dialog.clbTabs->item(0)->checkState(), Qt::Checked);
    dialog.bbtnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(frame->PageControl1->isTabVisible(frame->PageControl1->indexOf(frame->LocationPage)));
    for (int i = 0; i < frame->PageControl1->count(); ++i)
        if (frame->PageControl1->widget(i) != frame->LocationPage)
            EXPECT_FALSE(frame->PageControl1->isTabVisible(i)) << i;
    EXPECT_EQ(stored(before[1], "Visible"), "0");
    // Hiding changes visibility alone; the tabs keep their order and captions.
    EXPECT_EQ(captions(), before);
}

// Follows the selected row through the moves and then checks that OK stores the new order.
TEST_F(TabView, MovingLocationToTheEndStoresItsIndex)
{
    const strings before = captions();
    TdlgTabView dialog(*frame);
    dialog.clbTabs->setCurrentRow(0);
    // -1 means the end of the list. Of n tabs Location goes to n-1, up to n-2, down to n-1, and
    // the last click leaves it there.
    dialog.move_selected_to(-1);
    dialog.btnUpClick();
    dialog.btnDownClick();
    dialog.btnDownClick();  // already last: nothing
    dialog.bbtnOKClick();
    const int last = frame->PageControl1->count() - 1;
    EXPECT_EQ(frame->PageControl1->widget(last), frame->LocationPage);
    // With Location gone from the front the other tabs move up by one, so the former second tab is
    // now at index 0.
    EXPECT_EQ(captions().front(), before[1]);
    EXPECT_EQ(stored(before[0], "TabIndex"), std::to_string(last));
    EXPECT_EQ(stored(before[1], "TabIndex"), "0");
}

// Renames the second tab twice: the first time the outer dialog is cancelled and the name must
// vanish, the second time it is confirmed and must be stored.
TEST_F(TabView, RenameThroughTheSheetEditorAndCancelUndoesIt)
{
    const strings before = captions();
    const std::string file_before = file_text();
    {
        TdlgTabView dialog(*frame);
        {
            form_driver driver([](QDialog& form) {
                auto& sheet = dynamic_cast<TdlgTabSheet&>(form);
                message_scope messages;
                // An empty caption is refused with a message and the sheet stays open, so the same
                // form can be confirmed once it has a text.
                sheet.dbedtCaption->clear();
                sheet.bbtnOkClick();
                EXPECT_EQ(messages.texts(), strings{"The Caption must have a value."});
                sheet.dbedtCaption->setText("Renamed Tab");
                sheet.bbtnOkClick();
                return sheet.result();
            });
            dialog.clbTabsDblClick(1);
        }
        EXPECT_EQ(dialog.clbTabs->item(1)->text().toStdString(), "Renamed Tab");
        // The sheet was confirmed with OK, but its change belongs to the outer dialog until that
        // is confirmed too. Cancel therefore has to restore the frame, the table and the file.
        dialog.bbtnCancelClick();
    }
    EXPECT_EQ(captions(), before);
    EXPECT_EQ(stored(before[1], "Caption"), before[1]);
    EXPECT_EQ(stored("Renamed Tab", "Caption"), "<none>");
    EXPECT_EQ(file_text(), file_before);

    {
        TdlgTabView dialog(*frame);
        {
            form_driver driver([](QDialog& form) {
                auto& sheet = dynamic_cast<TdlgTabSheet&>(form);
                sheet.dbedtCaption->setText("Renamed Tab");
                sheet.bbtnOkClick();
                return sheet.result();
            });
            dialog.clbTabsDblClick(1);
        }
        dialog.bbtnOKClick();
    }
    EXPECT_EQ(captions()[1], "Renamed Tab");
    // The stored index is still 1: a new caption does not move the tab.
    EXPECT_EQ(stored("Renamed Tab", "TabIndex"), "1");
    EXPECT_NE(file_text().find("Renamed Tab"), std::string::npos);
}

// One call colours a single grid. A grid directly in the container is taken first, and containers
// inside it are searched when it has none of its own.
TEST(FirstGridColour, OneGridPerContainerDepthFirst)
{
    // page: grid a, grid b, box (grid c), box2 (inner (grid d))
    QWidget page;
    auto* a = new QTableWidget(&page);
    auto* b = new QTableWidget(&page);
    QWidget* box = new QWidget(&page);
    auto* c = new QTableWidget(box);
    QWidget* box2 = new QWidget(&page);
    QWidget* inner = new QWidget(box2);
    auto* d = new QTableWidget(inner);
    // The colour number keeps red in its lowest byte, so 0x00332211 is red 0x11, green 0x22 and
    // blue 0x33.
    set_first_grid_colour(&page, 0x00332211);
    const QColor coloured(0x11, 0x22, 0x33);
    EXPECT_EQ(a->palette().color(QPalette::Base), coloured);
    for (QTableWidget* other : {b, c, d}) EXPECT_NE(other->palette().color(QPalette::Base), coloured);
    // box2 has no grid of its own, so the search goes down through inner and finds d.
    set_first_grid_colour(box2, 0x00332211);
    EXPECT_EQ(d->palette().color(QPalette::Base), coloured);
}

// The menu entry and the action must each open the dialog once, so the count is 2 after both; the
// driver cancels the form each time.
TEST_F(TabView, TheFrameOpensItFromTheTabMenuAndTheAction)
{
    int opened = 0;
    form_driver driver([&](QDialog& form) {
        ++opened;
        EXPECT_EQ(form.windowTitle().toStdString(), "Tabs to View");
        return editor_test::press_cancel(form);
    });
    frame->pmiTabView->trigger();
    frame->frame_action("TabSettings")->trigger();
    EXPECT_EQ(opened, 2);
}

} // namespace
