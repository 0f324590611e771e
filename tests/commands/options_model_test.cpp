/*
 * Checks the options model behind a command's dialog, from menu text through to stored settings.
 * Typically a test writes a small menu block to a scratch file, loads it with a list of column
 * titles, and then has the model check its file items, show a node, write its values or print a
 * summary. A loaded value can come from three sources: the default in the block, the settings
 * store, or a matching column title, so entries a test relies on are stored before the load. The
 * store and the number separators are globals, which the fixture puts back after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/options_model.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {
struct options_fixture : ::testing::Test {
    void SetUp() override
    {
        // The order matters: the user folder is renewed before the settings are opened, so a test
        // starts without entries stored by an earlier one.
        test_env::fresh_user_folder();
        open_settings();
        folder = test_env::make_folder("options");
    }
    void TearDown() override
    {
        settings_store.reset();
        // The decimal sign comes first, then the thousands separator. Two tests switch to a
        // decimal comma, and since TearDown also runs after a failed assertion, the change cannot
        // leak into the next test.
        set_locale_separators({".", ","});
    }
    // Replaces menus.txt and loads the menu named T from it, so a block needs a [T] header and a
    // closing END. Title 0 belongs to the row number, which makes a column number the direct index
    // of its title: column 2 is B in the default list.
    options_model load(const std::string& block, std::vector<std::string> titles = {"Row#", "A", "B", "C"})
    {
        const std::string file = folder + "menus.txt";
        test_env::write_file(file, block);
        options_model model;
        model.load(load_menu_definition("T", file), std::move(titles));
        return model;
    }
    // Compares whole captions as the model holds them, without the leading underscores of the menu
    // text, and returns the first match or -1. Callers use the result directly as an index, so the
    // caption must be spelled exactly.
    int find(const options_model& m, const std::string& caption)
    {
        for (size_t i = 0; i < m.items().size(); ++i)
            if (m.items()[i].caption == caption) return static_cast<int>(i);
        return -1;
    }
    std::string folder;
};
} // namespace

using OptionsConfirm = options_fixture;

TEST_F(OptionsConfirm, FileChecksWalkOnlyCheckedBranches)
{
    const std::string existing = folder + "wells.tab";
    test_env::write_file(existing, "x");
    // A passing case leaves the message empty. A bare plot.vs6 has no folder part, hence the gap
    // in its message. For a/b/plot.vs6 the parent a is absent too, so the folder is reported and
    // not made; with an existing parent it is made, as a later test shows.
    struct { std::string block; bool ok; std::string message; } cases[] = {
        {"INPUT,0,F,Data,T,IN," + existing + "\n", true, ""},
        {"INPUT,0,F,Data,T,IN," + folder + "none.tab\n", false, "The file Data: " + folder + "none.tab does not exist."},
        {"TABLE,0,F,Colours,T,TAB," + folder + "*.tab\n", false, "The table Colours: " + folder + "*.tab does not exist."},
        {"INPICT,0,F,Logo,T,PIC,missing.jpg\n", false, "The picture Logo: missing.jpg does not exist."},
        // Below an unchecked check box nothing is checked.
        {"BOOLEAN,0,F,Use,T,USE,F\nINPUT,0,F,_Data,T,IN,missing.tab\n", true, ""},
        {"BOOLEAN,0,F,Use,T,USE,T\nINPUT,0,F,_Data,T,IN,missing.tab\n", false, "The file Data: missing.tab does not exist."},
        {"OUTPUT,0,F,Plot,T,OUT,plot.vs6\n", false, "The directory  does not exist."},
        {"OUTPUT,0,F,Plot,T,OUT," + folder + "new/*.vs6\n", false, "The Plot: " + folder + "new/*.vs6 cannot use the wildcard '*'."},
        {"OUTPUT,0,F,Plot,T,OUT," + folder + "a/b/plot.vs6\n", false, "The directory " + folder + "a/b does not exist."},
    };
    for (const auto& c : cases) {
        options_model m = load("[T] Test\n" + c.block + "END\n");
        int failing = -1;
        std::string message;
        EXPECT_EQ(m.check_file_items(failing, message), c.ok) << c.block;
        EXPECT_EQ(message, c.message) << c.block;
    }
}

// The cases share one store and one scratch folder, so their order counts: the old grid is written
// for the last case and stays on disk, and the case that expects it to be missing has to run
// before.
TEST_F(OptionsConfirm, GridMapChecksTheGridFileOfTheBranchTaken)
{
    // The installed Grid Map dialog: a new grid needs no existing one, and
    // an existing grid is checked only when no new one is made.
    const std::string root = fs::weakly_canonical(fs::path(test_env::data_folder()) / ".." / "..").string() + "/";
    const std::string old_grid = folder + "old.grd";
    // Both names are stored for all cases. The first two cases therefore differ in CREATE_NEW_GRID
    // alone, and that decides whether the missing old grid is noticed.
    settings_store->write_string("GRIDMAP", "NEW_GRID_NAME", folder + "new.grd");
    settings_store->write_string("GRIDMAP", "OLD_GRID_NAME", old_grid);
    struct { bool create_new; bool old_exists; std::string message; } cases[] = {
        {true, false, ""},
        {false, false, "The file Existing Grid Model: " + old_grid + " does not exist."},
        {false, true, ""},
    };
    for (const auto& c : cases) {
        // Stored ahead of the load, because that is when the model takes over a stored value in
        // place of the menu's default.
        settings_store->write_bool("GRIDMAP", "CREATE_NEW_GRID", c.create_new);
        if (c.old_exists) test_env::write_file(old_grid, "DSAA");
        options_model m;
        m.load(load_menu_definition("GRIDMAP", root + "Tables/menus.txt"), {"Row#", "X", "Y", "Z"});
        int failing = -1;
        std::string message;
        const bool ok = m.check_file_items(failing, message);
        // Other items of the dialog may name files of their own; the grid
        // files are what this case is about.
        if (c.message.empty())
            EXPECT_EQ(message.find("Grid Model"), std::string::npos) << message;
        else
            EXPECT_FALSE(ok);
        if (!c.message.empty()) EXPECT_EQ(message, c.message);
        // The dialog writes the branch back as the command reads it.
        m.write_values();
        // The fallback is the opposite of the expected value, so an entry that got lost fails the
        // comparison instead of passing by luck.
        EXPECT_EQ(settings_store->read_bool("GRIDMAP", "CREATE_NEW_GRID", !c.create_new), c.create_new);
    }
}

TEST_F(OptionsConfirm, AColumnNeverChosenIsProposedByItsTitle)
{
    const std::string block = "[T] Test\n"
                              "COLUMN,0,F,Strike or Trend Column,T,STRIKE,1\n"
                              "COLUMN,0,F,Dip or Plunge Column,T,DIP,2\n"
                              "COLUMN,0,F,X Column,T,X,1\n"
                              "COLUMN,0,F,Rake Column,T,RAKE,3\n"
                              "END\n";
    const std::vector<std::string> titles = {"Row#", "Station", "dip (deg)", " STRIKE ", "Easting"};
    {
        // Nothing is stored under T yet, so titles may replace the defaults. Matching ignores case
        // and outer blanks: " STRIKE " at index 3 replaces the default 1. Two items may share a
        // column, as Strike and Rake both end up with 3.
        options_model m = load(block, titles);
        EXPECT_EQ(m.items()[find(m, "Strike or Trend Column")].integer_value, 3);
        EXPECT_EQ(m.items()[find(m, "Dip or Plunge Column")].integer_value, 2);
        EXPECT_EQ(m.items()[find(m, "X Column")].integer_value, 4) << "X is the easting";
        EXPECT_EQ(m.items()[find(m, "Rake Column")].integer_value, 3) << "no title names it: its position stays";
    }
    // A column the user chose stays chosen, whatever the titles say.
    settings_store->write_integer("T", "STRIKE", 1);
    // The stored 1 equals the menu's own default, so it is the presence of the entry, not a
    // different value, that keeps the title at index 3 from being proposed.
    options_model m = load(block, titles);
    EXPECT_EQ(m.items()[find(m, "Strike or Trend Column")].integer_value, 1);
}

TEST_F(OptionsConfirm, AHugeRealIsShownInExponentForm)
{
    // The stored values replace the menu's default 0 and lie within its range of -1e30 to 1e30.
    // The exponent form keeps the locale's decimal sign, as in 1,5E20, and shows no fraction where
    // there is none, as in -1E27.
    struct { double stored; std::string shown; } cases[] = {
        {-1e27, "Null: -1E27"},
        {1.5e20, "Null: 1,5E20"},
        {2.5, "Null: 2,5"},  // as every other real of the tree
    };
    set_locale_separators({",", "."});
    for (const auto& c : cases) {
        write_setting_real("T", "NULL", c.stored);
        options_model m = load("[T] Test\nREAL,0,F,Null,T,NULL,0,-1e30,1e30\nEND\n");
        EXPECT_EQ(m.node_text(find(m, "Null")), c.shown) << c.stored;
    }
}

TEST_F(OptionsConfirm, AnOutputFolderWhoseParentExistsIsMade)
{
    // The check has a side effect here: the scratch folder exists but made does not, so
    // check_file_items creates it and succeeds.
    options_model m = load("[T] Test\nOUTPUT,0,F,Plot,T,OUT," + folder + "made/plot.vs6\nEND\n");
    int failing = -1;
    std::string message;
    EXPECT_TRUE(m.check_file_items(failing, message)) << message;
    EXPECT_TRUE(fs::is_directory(folder + "made"));
}

TEST_F(OptionsConfirm, EveryValueIsWrittenByItsKind)
{
    // Colour numbers are read through the colour-name table.
    test_env::write_file(folder + "colours.tab", "Red\t255\r\n");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", folder + "colours.tab");
    // The METHOD buttons share one entry. The number after the key is the button's own and the
    // last field is the default, so 2 selects Two. FLAG works alike, with T selecting the button
    // numbered 1.
    options_model m = load("[T] Test\n"
                           "BOOLEAN,0,F,Use,T,USE,F\n"
                           "INPUT,0,F,_Data,T,IN,missing.tab\n"
                           "REAL,0,F,Width,T,WIDTH,1234.5,0,1e6\n"
                           "CHOICE,0,F,One,T,METHOD,1,2\n"
                           "CHOICE,0,F,Two,T,METHOD,2,2\n"
                           "CHOICE,0,F,Three,T,METHOD,3,2\n"
                           "BCHOICE,0,F,Yes,T,FLAG,1,T\n"
                           "BCHOICE,0,F,No,T,FLAG,0,T\n"
                           "PATTERN,0,F,Fill,T,FILL,5/2.5/255/0/1\n"
                           "SYMBOL,0,F,Mark,T,MARK,7/255\n"
                           "INCOL,X,T,X_COLUMN,2\n"
                           "END\n");
    m.write_values();
    // Entries are read back as text, so the stored form itself is compared: a false box is 0, and
    // 1234.5 has no thousands separator.
    EXPECT_EQ(settings_store->read_string("T", "IN", ""), "missing.tab") << "hidden items are written too";
    EXPECT_EQ(settings_store->read_string("T", "USE", ""), "0");
    EXPECT_EQ(settings_store->read_string("T", "WIDTH", ""), "1234.5");
    // An unselected button must leave the shared entry alone; if Three also wrote its number, the
    // entry would end as 3.
    EXPECT_EQ(settings_store->read_string("T", "METHOD", ""), "2");
    EXPECT_EQ(settings_store->read_string("T", "FLAG", ""), "1");
    EXPECT_EQ(settings_store->read_string("T", "FILL", ""), "5/2.5/255/0/1");
    EXPECT_EQ(settings_store->read_string("T", "MARK", ""), "7/255");
    EXPECT_EQ(settings_store->read_string("T", "X_COLUMN", ""), "2");
}

TEST_F(OptionsConfirm, SummaryInBothForms)
{
    // The INCOL line stands last in the menu, yet both forms print input columns first. Its column
    // 2 is looked up in the titles, which gives East.
    options_model m = load("[T] Grid Options\n"
                           "BLANK,0,T,Method\n"
                           "CHOICE,0,F,_Kriging,T,METHOD,1,2\n"
                           "CHOICE,0,F,_Inverse Distance,T,METHOD,2,2\n"
                           "CHOICE,0,F,_Triangulation,T,METHOD,3,2\n"
                           "REAL,0,F,Width,T,WIDTH,1234.5,0,1e6\n"
                           "INTEGER,0,F,Nodes,T,NODES,12000,0,100000\n"
                           "HELP,0,F,Notes,Text\n"
                           "INCOL,Easting,T,X_COLUMN,2\n"
                           "END\n",
                           {"Row#", "Name", "East"});
    // In the command-file form the METHOD buttons collapse into one line with the chosen number,
    // and the BLANK and HELP lines are left out.
    EXPECT_EQ(m.menu_summary_text(true, false),
              "\r\nMenu Title = \"Grid Options ...\"\r\n\r\n"
              "DEFINE: T X_COLUMN 2\r\n"
              "DEFINE: T METHOD 2\r\n"
              "DEFINE: T WIDTH 1234.5\r\n"
              "DEFINE: T NODES 12000\r\n");
    const std::string readable = m.menu_summary_text(false, true);
    // The readable form lists every METHOD button with its own number, chosen or not. The second
    // argument adds section and key in brackets; Notes has neither and shows UNDEFINED.
    EXPECT_EQ(readable,
              "\r\nMenu Title = \"Grid Options ...\"\r\n\r\n"
              "Input Columns:\r\n"
              "   Easting = East (Column #2)\r\n"
              "Method  \r\n"
              " Kriging ............................ 1 (T,METHOD)\r\n"
              " Inverse Distance ................... 2 (T,METHOD)\r\n"
              " Triangulation ...................... 3 (T,METHOD)\r\n"
              "Width ............................... 1,234.5 (T,WIDTH)\r\n"
              "Nodes ............................... 12,000 (T,NODES)\r\n"
              "Notes ...............................  (UNDEFINED,UNDEFINED)\r\n");
    // The command-file form keeps "." whatever the locale.
    set_locale_separators({",", "."});
    EXPECT_NE(m.menu_summary_text(true, false).find("DEFINE: T WIDTH 1234.5\r\n"), std::string::npos);
    // Without the second argument the line ends right after the value, now grouped as 1.234,5.
    EXPECT_NE(m.menu_summary_text(false, false).find("Width ............................... 1.234,5\r\n"),
              std::string::npos);
}
