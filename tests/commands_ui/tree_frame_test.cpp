/*
 * Exercises the menu tree as a frame inside a host window, where an edit goes to the settings
 * store at once and no OK button confirms it. A menu block is parsed from text in memory, loaded
 * into the frame by name, and then worked with real clicks and key presses on the tree. The tests
 * compare three places that must agree: the node's text or mark, the frame's model and the stored
 * value. The host has to be shown and its events processed before clicks can land on a node.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_frame.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

namespace {
const char* const axis_options =
    "<AXIS> axis.htm\n"
    "BLANK,0,T,Axis\n"
    "REAL,0,F,_Tick_Size,AXIS,TICK_SIZE,0.5,0,5\n"
    "STRING,0,F,_Title,AXIS,TITLE,Depth\n"
    "INCOL,Easting,AXIS,EAST_COLUMN,1\n"
    "BOOLEAN,0,F,_Labels,AXIS,LABELS,T\n"
    "BLANK,0,F,Units\n"
    "BCHOICE,0,F,_Metres,AXIS,METRES,1,1\n"
    "BCHOICE,0,F,_Feet,AXIS,METRES,0,1\n"
    "COLOR,0,F,Colour,AXIS,COLOUR,255\n"
    "END\n"
    "<NOTHING>\n"
    "END\n";

// A designer-like host form with the frame embedded.
struct host_form : QWidget {
    host_form()
    {
        auto* layout = new QVBoxLayout(this);
        // The frame is a child of the host, so Qt deletes it together with the host and the
        // pointer needs no delete.
        frame = new TTreeFrame(this);
        layout->addWidget(frame);
        resize(400, 400);
    }
    TTreeFrame* frame;
};

struct tree_frame_fixture : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        open_settings();
        // No colour-name table: colours in the file are plain numbers.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", user_folder + "color_names.tab");
    }
    void TearDown() override
    {
        settings_store.reset();
        // The program folder and the other program state back as they
        // were: a test that points the program folder at menus of its own
        // must not give them to the next test's settings.
        test_env::reset_services();
    }
    // Built anew for each test, as the fixture is. The text holds two blocks, AXIS with options
    // and NOTHING without any.
    menu_definition_file file = menu_definition_file::from_text("menus.txt", axis_options);

    // Searches by caption and not by key, because Metres and Feet share the key METRES.
    static int index_of(TTreeFrame& frame, const std::string& caption)
    {
        const auto& items = frame.model().items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].caption == caption) return static_cast<int>(i);
        // Marks the test as failed but does not stop it, so the caller still gets -1.
        ADD_FAILURE() << "no item " << caption;
        return -1;
    }
    // The default "<missing>" tells a key that was never written from one stored with an empty
    // value.
    static std::string stored(const std::string& key) { return settings_store->read_string("AXIS", key, "<missing>"); }
    // Scrolls the node into view first, since a click on a place outside the viewport would miss
    // it. visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
    // the tree widget.
    static void click(TTreeFrame& frame, int i, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem* n = frame.node(i);
        frame.tree()->scrollToItem(n);
        editor_test::click_at(frame.tree()->viewport(), frame.tree()->visualItemRect(n).center(), button);
    }
};
} // namespace

using TreeFrame = tree_frame_fixture;

TEST_F(TreeFrame, EmbeddedFrameWritesEachEditThroughAtOnce)
{
    host_form form;
    TTreeFrame& frame = *form.frame;
    // The lower-case "axis" finds the block <AXIS>: block names are matched without regard to
    // case.
    ASSERT_TRUE(frame.LoadMenu(file, "axis"));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.help_keyword(), "axis.htm");
    // Counts the two headings and six options; the INCOL line Easting is left out.
    EXPECT_EQ(frame.expand_button()->toolTip(), "Expand All: Show all (8) menu options.");
    EXPECT_TRUE(frame.tree()->isVisible());
    EXPECT_EQ(frame.tree()->currentItem(), frame.node(0)) << "the first node is selected";
    EXPECT_TRUE(frame.node(0)->isExpanded());
    // The third field of a BLANK line sets whether the heading starts open: T for Axis, F for
    // Units.
    EXPECT_FALSE(frame.node(index_of(frame, "Units"))->isExpanded());
    EXPECT_EQ(frame.node(index_of(frame, "Tick_Size"))->text(0).toStdString(), "Tick_Size: " + format_real(6, 0.5));
    EXPECT_EQ(stored("TICK_SIZE"), "<missing>") << "loading writes nothing";

    // A click opens the real editor of the popup editors; its OK result
    // is in the store before the next event.
    {
        // The driver must be in place before the click, because the click opens the dialog and the
        // driver fills it and presses OK. Casting to a reference throws std::bad_cast if another
        // kind of form opens, so a wrong editor cannot pass unnoticed.
        editor_test::form_driver driver([](QDialog& d) {
            auto& real_form = dynamic_cast<TTinyRealForm&>(d);
            real_form.Variable->setText("2.75");
            return editor_test::press_ok(d);
        });
        click(frame, index_of(frame, "Tick_Size"));
    }
    EXPECT_EQ(stored("TICK_SIZE"), "2.75");
    EXPECT_EQ(frame.node(index_of(frame, "Tick_Size"))->text(0).toStdString(), "Tick_Size: " + format_real(6, 2.75));

    // Ctrl+Enter edits the selected item as a click does.
    {
        editor_test::form_driver driver([](QDialog& d) {
            dynamic_cast<TTinyStringForm&>(d).Variable->setText("Elevation");
            return editor_test::press_ok(d);
        });
        // The key press acts on the current item, so Title is selected first.
        frame.tree()->setCurrentItem(frame.node(index_of(frame, "Title")));
        editor_test::press_key(frame.tree(), Qt::Key_Return, "\r", Qt::ControlModifier);
    }
    EXPECT_EQ(stored("TITLE"), "Elevation");
    EXPECT_EQ(frame.node(index_of(frame, "Title"))->text(0).toStdString(), "Title: Elevation");

    // Toggling marks writes at once; the second button of a pair is false.
    frame.node(index_of(frame, "Labels"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(stored("LABELS"), "0");
    // Feet and Metres are two buttons on one key, with the values 0 and 1. Checking Feet stores
    // its own 0 and takes the mark from Metres.
    frame.node(index_of(frame, "Feet"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(stored("METRES"), "0");
    EXPECT_EQ(frame.node(index_of(frame, "Metres"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(frame.tree()->currentItem(), frame.node(index_of(frame, "Feet"))) << "a toggle selects its node";
    frame.node(index_of(frame, "Metres"))->setCheckState(0, Qt::Checked);
    EXPECT_EQ(stored("METRES"), "1");
    // The frame puts the mark back and leaves the stored 1 alone; otherwise neither button of the
    // pair would be checked.
    frame.node(index_of(frame, "Metres"))->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(frame.node(index_of(frame, "Metres"))->checkState(0), Qt::Checked)
        << "a radio button is unchecked only by checking another";
    EXPECT_EQ(stored("METRES"), "1");

    // Editors installed by the host replace the defaults.
    frame.editors().pick_colour = [](int32_t& c) { c = 0x123456; };
    // The replaced editor changes the colour through its reference and opens no dialog, so no
    // driver is needed. The store holds the colour as decimal text: 0x123456 becomes "1193046".
    click(frame, index_of(frame, "Colour"));
    EXPECT_EQ(stored("COLOUR"), std::to_string(0x123456));
}

TEST_F(TreeFrame, RightClickPutsTheCommandFileLineOnTheClipboard)
{
    host_form form;
    TTreeFrame& frame = *form.frame;
    ASSERT_TRUE(frame.LoadMenu(file, "AXIS"));
    form.show();
    QCoreApplication::processEvents();
    message_scope recorder;
    // A known text is put there first, so the later check cannot pass on something left from
    // before.
    QApplication::clipboard()->setText("old");
    click(frame, index_of(frame, "Title"), Qt::RightButton);
    // The line is made of the block's section and key, and leaves out the value.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "DEFINE: AXIS TITLE");
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(stored("TITLE"), "<missing>") << "a right click edits nothing";
}

TEST_F(TreeFrame, ExpandCollapseAndKeys)
{
    host_form form;
    TTreeFrame& frame = *form.frame;
    ASSERT_TRUE(frame.LoadMenu(file, "AXIS"));
    form.show();
    QCoreApplication::processEvents();
    QTreeWidgetItem* units = frame.node(index_of(frame, "Units"));
    frame.collapse_button()->click();
    EXPECT_FALSE(frame.node(0)->isExpanded());
    EXPECT_FALSE(units->isExpanded());
    // Expanding opens Units too, although the menu file has it start closed.
    frame.expand_button()->click();
    EXPECT_TRUE(frame.node(0)->isExpanded());
    EXPECT_TRUE(units->isExpanded());
    EXPECT_TRUE(frame.tree()->isVisible());
    // Plus and minus work on the current item, so Units has to be selected before the keys are
    // sent.
    frame.tree()->setCurrentItem(units);
    editor_test::press_key(frame.tree(), Qt::Key_Minus, "-");
    EXPECT_FALSE(units->isExpanded());
    editor_test::press_key(frame.tree(), Qt::Key_Plus, "+");
    EXPECT_TRUE(units->isExpanded());
}

TEST_F(TreeFrame, EachLoadReplacesTheTreeAndAnEmptyBlockStaysHidden)
{
    host_form form;
    TTreeFrame& frame = *form.frame;
    form.show();
    ASSERT_TRUE(frame.LoadMenu(file, "AXIS"));
    // Captions with a leading underscore go under the heading before them. That leaves Axis, Units
    // and Colour at the top level.
    EXPECT_EQ(frame.tree()->topLevelItemCount(), 3);
    // A block that exists but has no options still loads with success. It names no help page
    // either, so the keyword becomes welcome.htm.
    ASSERT_TRUE(frame.LoadMenu(file, "NOTHING"));
    EXPECT_EQ(frame.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(frame.tree()->isVisible());
    EXPECT_EQ(frame.help_keyword(), "welcome.htm");
    EXPECT_EQ(frame.expand_button()->toolTip(), "Expand All: Show all (0) menu options.");
    // Loading a filled block again must show the tree that the empty one hid. A count of 8 shows
    // that items are replaced and not added to the earlier ones.
    ASSERT_TRUE(frame.LoadMenu(file, "AXIS"));
    EXPECT_TRUE(frame.tree()->isVisible());
    EXPECT_EQ(frame.model().item_count(), 8);
}
