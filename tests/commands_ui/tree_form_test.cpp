/*
 * Drives the menu options dialog from a small menu file written to a fresh user folder. The menu
 * definition is loaded from that file and handed to the form, which merges its defaults with what
 * the settings store holds; the tests then read the result from the form's model, its tree nodes
 * and its column boxes. Stored values have to be written before LoadMenu for a test to see them.
 * The settings store, the program folder and the painter hooks are global state, so they are put
 * back after use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/line_type_sample.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {
// A menu file with the kinds whose values the tree shows.
const char* const sample_options =
    "[OPTS] Sample Options,opts.htm\n"
    "BLANK,0,T,Values\n"
    "REAL,0,F,_Width,OPTS,WIDTH,2.5,0,10\n"
    "BOOLEAN,0,F,_Labels,OPTS,LABELS,T\n"
    "BLANK,0,T,Method\n"
    "CHOICE,0,F,_First,OPTS,METHOD,1,1\n"
    "CHOICE,0,F,_Second,OPTS,METHOD,2,1\n"
    "CHOICE,0,F,_Third,OPTS,METHOD,3,1\n"
    "BOOLEAN,0,F,_Also Here,OPTS,ALSO,T\n"
    "COLUMN,0,F,X Column,OPTS,XCOL,2\n"
    "COLUMN,0,F,Far Column,OPTS,FARCOL,40\n"
    "COLOR,0,F,Fill,OPTS,FILL,255\n"
    "LTYPE,0,F,Line,OPTS,LINE,DASH/2/255\n"
    "INTEGER,0,F,Count,OPTS,COUNT,12345,0,100000\n"
    "INPUT,0,F,Data File,OPTS,DATA,wells.tab\n"
    "INCOL,Easting,OPTS,EAST_COLUMN,1\n"
    "OUTCOL,Result,OPTS,OUT_COLUMN,3\n"
    "END\n";

// Gives a test an open settings store and the sample menu on disk. SetUp has to make the user
// folder first, since the paths of the menu file and of the colour-name table are built from it,
// and has to open the store before it writes to it.
struct tree_form_fixture : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        open_settings();
        file = user_folder + "menus_fixture.txt";
        test_env::write_file(file, sample_options);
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
    // Reads the menu file again at each call, so a form gets a definition that no earlier form has
    // touched.
    menu_definition load() { return load_menu_definition("OPTS", file); }
    std::string file;
    const std::vector<std::string> titles{"Row#", "Name", "Easting", "Northing"};
};

// Gives the path of menus.txt inside a folder "styles", not the folder itself. The plain joining
// works because make_folder's result ends in a separator.
std::string folder_for_styles() { return test_env::make_folder("styles") + "menus.txt"; }

// Finds the first item with the key. METHOD is shared by three items, so for that key it gives the
// one captioned First; -1 means that no item has the key.
int index_of(TTreeForm& form, const std::string& key)
{
    const auto& items = form.model().items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].key == key) return static_cast<int>(i);
    return -1;
}
} // namespace

using TreeForm = tree_form_fixture;

TEST_F(TreeForm, ShowsTheMenuWithItsDefaultsAndStoredValues)
{
    // Both values are stored before the form loads, so they take the place of the menu's defaults
    // 2.5 and 1.
    settings_store->write_string("OPTS", "WIDTH", "not a number");
    settings_store->write_integer("OPTS", "METHOD", 2);
    TTreeForm form;
    form.set_grid_titles(titles);
    ASSERT_TRUE(form.LoadMenu(load()));
    EXPECT_EQ(form.windowTitle(), "Sample Options ...");
    // The 14 are the two BLANK headings and the twelve items from Width to Data File. The INCOL
    // and OUTCOL lines are not counted, as they become column boxes instead of tree nodes.
    EXPECT_EQ(form.findChild<QPushButton*>("ExpandButton")->toolTip(), "Expand All: Show all (14) menu options.");
    auto text = [&](const char* key) { return form.node(index_of(form, key))->text(0).toStdString(); };
    // A stored text that is no number does not fall back to the menu's 2.5: the tree shows
    // -1.7E308, with the decimal sign of the current locale.
    EXPECT_EQ(text("WIDTH"), "Width: -1" + current_locale_separators().decimal + "7E308")
        << "a stored text that is no number";
    // Column numbers index the titles from 0, with "Row#" as column 0, so the default 2 gives
    // "Easting".
    EXPECT_EQ(text("XCOL"), "X Column: Easting");
    EXPECT_EQ(text("FARCOL"), "Far Column: ") << "a column past the grid's last shows no title";
    EXPECT_EQ(text("COUNT"), "Count: 12,345");
    EXPECT_EQ(text("DATA"), "Data File: wells.tab");
    EXPECT_EQ(text("FILL"), "Fill: XXX");
    // BOOLEAN default T with no stored key is checked; CHOICE shows the stored one.
    EXPECT_EQ(form.node(index_of(form, "LABELS"))->checkState(0), Qt::Checked);
    const auto& items = form.model().items();
    std::vector<bool> method;
    for (const auto& item : items)
        if (item.key == "METHOD") method.push_back(item.checked);
    // The stored 2 matches the second CHOICE line, whose own value is 2, and not the default 1 of
    // the group.
    EXPECT_EQ(method, (std::vector<bool>{false, true, false}));
}

TEST_F(TreeForm, AStoredChoiceOutsideTheGroupChecksNone)
{
    // The group's items stand for 1, 2 and 3. With 5 stored none of them matches, and the form
    // does not go back to the default choice.
    settings_store->write_integer("OPTS", "METHOD", 5);
    settings_store->write_bool("OPTS", "LABELS", false);
    TTreeForm form;
    form.LoadMenu(load());
    for (const auto& item : form.model().items())
        if (item.key == "METHOD") EXPECT_FALSE(item.checked);
    EXPECT_EQ(form.node(index_of(form, "LABELS"))->checkState(0), Qt::Unchecked) << "the stored value wins";
}

TEST_F(TreeForm, CheckingARadioItemUnchecksItsSiblings)
{
    TTreeForm form;
    form.LoadMenu(load());
    const int also = index_of(form, "ALSO");
    ASSERT_EQ(form.node(also)->checkState(0), Qt::Checked);
    int third = -1;
    // The three choices share the key METHOD, so Third has to be found by its caption. The
    // underscore in front of it in the menu file is not part of the caption.
    for (size_t i = 0; i < form.model().items().size(); ++i)
        if (form.model().items()[i].caption == "Third") third = static_cast<int>(i);
    // Setting the state on the node takes the same path as a user's click: the form hears of the
    // change and updates the model and the siblings.
    form.node(third)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.model().items()[static_cast<size_t>(third)].checked);
    EXPECT_EQ(form.node(also)->checkState(0), Qt::Unchecked) << "a check box under the same parent is unchecked too";
    int checked = 0;
    for (const auto& item : form.model().items())
        if (item.key == "METHOD" && item.checked) ++checked;
    EXPECT_EQ(checked, 1);
}

TEST_F(TreeForm, ColumnBoxesListTheGridAndSelectTheStoredColumn)
{
    settings_store->write_integer("OPTS", "EAST_COLUMN", 2);
    TTreeForm form;
    form.set_grid_titles(titles);
    form.LoadMenu(load());
    // Column boxes leave out "Row#", so four titles give three entries and a stored column number
    // is one more than its list position. The stored 2 selects position 1, "Easting"; the output
    // box has its default 3 and selects position 2, "Northing".
    QComboBox* east = form.input_column(1);
    ASSERT_EQ(east->count(), 3);
    EXPECT_EQ(east->currentText(), "Easting");
    EXPECT_EQ(east->toolTip(), "Easting Column = Easting");
    // The form is never shown, so isVisible would be false for both boxes. isHidden tells the box
    // in use from the one that was hidden on purpose.
    EXPECT_FALSE(form.findChild<QGroupBox*>("InputBox01")->isHidden());
    EXPECT_TRUE(form.findChild<QGroupBox*>("InputBox02")->isHidden());
    EXPECT_EQ(form.output_column(1)->currentText(), "Northing");
    east->setCurrentIndex(0);
    EXPECT_EQ(east->toolTip(), "Easting Column = Name");
}

TEST_F(TreeForm, AMissingMenuGivesAnEmptyDialogTitledTreeForm)
{
    // Has to exist before the menu is loaded, so that the message about the missing block is
    // recorded here.
    message_scope messages;
    TTreeForm form;
    EXPECT_FALSE(form.LoadMenu(load_menu_definition("NOT_THERE", file)));
    EXPECT_EQ(form.windowTitle(), "TreeForm");
    EXPECT_EQ(form.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(messages.messages.empty());
}

TEST_F(TreeForm, UnattendedTheOptionsAreConfirmedAsTheyStand)
{
    // show_menu_options is given just the block's name and finds the menu through the program
    // folder, so the sample goes to Tables/menus.txt there.
    program_folder = test_env::make_folder("prog");
    std::filesystem::create_directories(program_folder + "Tables");
    test_env::write_file(program_folder + "Tables/menus.txt", sample_options);
    {
        // The default data file does not exist: the check fails as OK would.
        message_scope messages;
        // The default wells.tab is no existing file. The message names the item as the tree shows
        // it, with caption and value.
        EXPECT_FALSE(show_menu_options("OPTS"));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"The file Data File: wells.tab does not exist."});
    }
    const std::string data = test_env::make_folder("data") + "wells.tab";
    test_env::write_file(data, "x");
    settings_store->write_string("OPTS", "DATA", data);
    EXPECT_TRUE(show_menu_options("OPTS"));
    // Reads the saved file through a store of its own. WIDTH and METHOD were never stored by the
    // test, so finding 2.5 and 1 shows that confirming writes untouched defaults as well.
    ini_store saved(user_folder + "MenuSettings.ini");
    EXPECT_EQ(saved.read_string("OPTS", "WIDTH", ""), "2.5");
    EXPECT_EQ(saved.read_string("OPTS", "METHOD", ""), "1");
    EXPECT_EQ(saved.read_string("OPTS", "DATA", ""), data);
}

TEST_F(TreeForm, ValueBoxesDrawPatternsSymbolsColoursAndLines)
{
    // The installed libraries and colour names, as the program draws them.
    const std::string system = std::string(OV_SOURCE_DIR) + "/System/";
    // The menu below gives its colours by name, such as Blue, where the sample menu has numbers,
    // so this test needs a real colour-name table in place of the fixture's path.
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    commands_ui_hooks().painters.line_type = [](QPainter& p, const QRect& r, const TLineTypeRec& lt) {
        draw_line_type_cell(lt, r, p);
    };
    // The painters capture the folder by value because the hooks keep them as stored functions,
    // apart from this scope's own variables.
    commands_ui_hooks().painters.pattern = [system](QPainter& p, const QRect& r, const TPatternFillRec& f) {
        draw_pattern_sample(system + "ov_pat.pat", p, f, r.left(), r.top(), r.right(), r.bottom(), false);
    };
    commands_ui_hooks().painters.symbol = [system](QPainter& p, const QRect& r, int n, int c) {
        draw_symbol_sample(system + "ov_sym.sym", n, c, p, r.left(), r.top(), r.right(), r.bottom(), 10);
    };
    const std::string menus = folder_for_styles();
    test_env::write_file(menus, "[STYLES] Styles\n"
                                "COLOR,0,F,Fill Colour,S,FILL,Blue\n"
                                "LTYPE,0,F,Contour Line,S,LINE,DASH/2/Red\n"
                                "PATTERN,0,F,Sand Fill,S,SAND,2/3/Yellow/Black/1\n"
                                "PATTERN,0,F,Hatch Fill,S,HATCH,11/4/White/Blue/1\n"
                                "SYMBOL,0,F,Well Symbol,S,WELL,14/Red\n"
                                "SYMBOL,0,F,Sample Symbol,S,SAMPLE,2/Green\n"
                                "END\n");
    TTreeForm form;
    ASSERT_TRUE(form.LoadMenu(load_menu_definition("STYLES", menus)));
    form.show();
    // Lets the pending show and layout events run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = form.grab().toImage();
    // The blue of the colour box is drawn somewhere on the tree.
    bool blue = false;
    // The second condition in both loops ends the search at the first pixel that is exactly 0, 0,
    // 255.
    for (int y = 0; y < shot.height() && !blue; ++y)
        for (int x = 0; x < shot.width() && !blue; ++x) blue = shot.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
    form.close();
    // The painters are cleared after the form is closed, so that it has no more drawing to do with
    // them and later tests start with none.
    commands_ui_hooks().painters = {};
}
