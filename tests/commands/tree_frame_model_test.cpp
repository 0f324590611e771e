/*
 * Exercises the tree frame's model, which turns one named sub-block of a menu file into a list of
 * items and writes edits straight to the settings store. The menu text is parsed in memory; load
 * picks a sub-block and gives its items their stored values, or the file's defaults where nothing
 * is stored. edit_item passes the current value to the callback for the item's kind and stores the
 * result, while set_mark handles check boxes and radio buttons. Tests fill the callbacks with
 * lambdas in place of dialogs, and a message_scope collects the messages raised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tree_frame_model.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {
// Sub-blocks as a striplog designer loads them: the frame's kinds, lines
// the frame ignores, and embedded sub-blocks.
const char* const fixture =
    "[LOG2D] Striplog,log.htm\n"
    "BOOLEAN,0,F,Not in the frame,X,Y,T\n"
    "END\n"
    "<DEPTH_BAR> depthbar.htm\n"
    ": a comment\n"
    "BLANK,0,T,Depth Bar\n"
    "REAL,0,F,_Line_Width,DEPTH_BAR,LINE_WIDTH,0.5,0,5\n"
    "UREAL,0,F,_Offset,DEPTH_BAR,OFFSET,1.5\n"
    "ANGLE,0,F,_Angle,DEPTH_BAR,ANGLE,45\n"
    "INTEGER,0,F,_Ticks,DEPTH_BAR,TICKS,10,1,50\n"
    "HELP,0,F,Some help,help text\n"
    "INCOL,Easting,DEPTH_BAR,EAST_COLUMN,1\n"
    "SPECIAL,0,F,Designer,2D_LOG_OPTIONS,X\n"
    "BOOLEAN,0,F,Labels,DEPTH_BAR,LABELS,T\n"
    "BCHOICE,0,T,Scale,DEPTH_BAR,SCALE_ON,1,1\n"
    "BCHOICE,0,F,_On,DEPTH_BAR,SCALE_ON,1,1\n"
    "BCHOICE,0,F,_Off,DEPTH_BAR,SCALE_ON,0,1\n"
    "BLANK,0,T,Side\n"
    "CHOICE,0,F,_Left,DEPTH_BAR,SIDE,1,1\n"
    "CHOICE,0,F,_Right,DEPTH_BAR,SIDE,2,1\n"
    "BOOLEAN,0,F,_Framed,DEPTH_BAR,FRAMED,T\n"
    "COLOR,0,F,Fill,DEPTH_BAR,FILL,255\n"
    "STRING,0,F,Title,DEPTH_BAR,TITLE,Depth\n"
    "FONT2D,0,F,Font,DEPTH_BAR,FONT,Arial/2/0/90\n"
    "FONT3D,0,F,Font 3D,DEPTH_BAR,FONT3D,Arial/10/0\n"
    "ITRACK,0,F,Track,DEPTH_BAR,ITRACK,3\n"
    "PTRACK,0,F,Points,DEPTH_BAR,PTRACK,4\n"
    "LTYPE,0,F,Line,DEPTH_BAR,LINE,SOLID/1/0\n"
    "PATTERN,0,F,Pattern,DEPTH_BAR,PATTERN,1/1.0/16777215/0/1\n"
    "TABLE,0,F,Lithology,DEPTH_BAR,LITH_TABLE,lith.tab\n"
    "IMBED,_AXIS\n"
    "END\n"
    "<AXIS>\n"
    "STRING,0,F,Axis Title,AXIS,TITLE,Axis\n"
    "END\n"
    "<EMPTY>\n"
    "END\n"
    "<TOPIC_SUB> topic.htm\n"
    "STRING,0,F,Never,TOPIC_SUB,NEVER,x\n"
    "END\n"
    "<EMBEDS_TOPIC>\n"
    "IMBED,TOPIC_SUB\n"
    "END\n"
    "<OPEN_BLOCK>\n"
    "STRING,0,F,Only,OPEN,ONLY,x\n";

struct tree_frame_model_fixture : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        open_settings();
        // No colour-name table: colours in the file are plain numbers.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", user_folder + "color_names.tab");
    }
    void TearDown() override { settings_store.reset(); }
    // Built together with the fixture object, before SetUp runs, so the text is parsed without an
    // open settings store. Stored values come in later, when a test calls load.
    menu_definition_file file = menu_definition_file::from_text("menus.txt", fixture);
    tree_frame_model model;

    // Finds an item by its caption without the leading underscores. A miss is recorded as a
    // failure and gives -1, but the test goes on, as ADD_FAILURE is not fatal.
    int index_of(const std::string& caption) const
    {
        for (int i = 0; i < model.item_count(); ++i)
            if (model.items()[static_cast<size_t>(i)].caption == caption) return i;
        ADD_FAILURE() << "no item " << caption;
        return -1;
    }
    std::string stored(const std::string& section, const std::string& key) const
    {
        // The unusual default tells an absent entry from one stored as an empty string, which lets
        // tests prove that nothing was written.
        return settings_store->read_string(section, key, "<missing>");
    }
};
} // namespace

using TreeFrameModel = tree_frame_model_fixture;

// Follows each keyword to its kind and code, and for the kinds the frame reads also back from the
// code to the kind.
TEST(TreeFrameCodes, EachKindOfTheFrameHasItsOwnCode)
{
    const struct {
        const char* keyword;
        int code;
    } cases[] = {
        {"ANGLE", 1},    {"BCHOICE", 2}, {"BLANK", 4},   {"BOOLEAN", 5}, {"CHOICE", 6},   {"COLOR", 9},
        {"FONT2D", 13},  {"FONT3D", 14}, {"INTEGER", 16}, {"ITRACK", 17}, {"LTYPE", 18},  {"PATTERN", 20},
        {"PTRACK", 22},  {"REAL", 23},   {"STRING", 25}, {"TABLE", 29},  {"UREAL", 32},
        // kinds the frame does not read
        {"HELP", 0},     {"SPECIAL", 0}, {"INPUT", 0},   {"OUTPUT", 0},  {"CM", 0},       {"SYMBOL", 0},
        {"STRAT", 0},    {"UINT", 0},    {"FOLDER", 0},  {"COLUMN", 0},
    };
    for (const auto& c : cases) {
        MenuItemKind kind;
        // Fatal, because kind holds no value unless the keyword is known.
        ASSERT_TRUE(menu_item_kind_from_keyword(c.keyword, kind)) << c.keyword;
        EXPECT_EQ(frame_item_code(kind), c.code) << c.keyword;
        // The ignored kinds share code 0, so there is no single kind to map it back to.
        if (c.code == 0) continue;
        MenuItemKind back;
        ASSERT_TRUE(frame_item_kind(c.code, back)) << c.keyword;
        EXPECT_EQ(back, kind) << c.keyword;
    }
    MenuItemKind none;
    // Code 3 is a gap between 2 for BCHOICE and 4 for BLANK, and 0 marks an ignored kind, so
    // neither gives a kind.
    EXPECT_FALSE(frame_item_kind(3, none));
    EXPECT_FALSE(frame_item_kind(0, none));
}

TEST_F(TreeFrameModel, LoadsOneSubBlockWithItsValues)
{
    // These entries differ from the file's defaults of 0.5, T and 1, so the checks below can tell
    // which source an item took its value from. They must be stored before load, which is when
    // items get their values.
    settings_store->write_string("DEPTH_BAR", "LINE_WIDTH", "2.25");
    settings_store->write_bool("DEPTH_BAR", "LABELS", false);
    settings_store->write_integer("DEPTH_BAR", "SIDE", 2);
    message_scope recorder;
    // The name is given in lower case while the header reads <DEPTH_BAR>, so the search ignores
    // case.
    ASSERT_TRUE(model.load(file, "depth_bar"));
    EXPECT_TRUE(recorder.messages.empty()) << "HELP, INCOL and SPECIAL lines are skipped silently: "
                                           << (recorder.messages.empty() ? "" : recorder.messages[0].second);

    EXPECT_EQ(model.help_keyword(), "depthbar.htm");
    // Twenty-two items come from DEPTH_BAR itself and one, Axis Title, from the embedded AXIS
    // block. The comment, HELP, INCOL and SPECIAL lines do not count.
    EXPECT_EQ(model.item_count(), 23);
    EXPECT_EQ(model.expand_hint(), "Expand All: Show all (23) menu options.");
    for (const MenuItemRecord& item : model.items()) EXPECT_NE(frame_item_code(item.kind), 0) << item.caption;

    // Only the leading underscores give depth; the others stay.
    const int width = index_of("Line_Width");
    // Stops the test on a missing item, since the -1 from index_of must not be used as an index
    // below.
    ASSERT_GE(width, 0);
    EXPECT_EQ(model.items()[width].depth, 1);
    EXPECT_EQ(model.item_code(width), 23);
    EXPECT_EQ(model.node_text(width), "Line_Width: " + format_real(6, 2.25)) << "the stored value wins";
    EXPECT_EQ(model.node_text(index_of("Offset")), "Offset: " + format_real(6, 1.5)) << "the file's default";
    EXPECT_EQ(model.node_text(index_of("Ticks")), "Ticks: 10");
    EXPECT_FALSE(model.items()[index_of("Labels")].checked);
    // SCALE_ON has no stored entry, so the default 1 checks On. For SIDE the stored 2 beats the
    // default 1 and puts the mark on Right instead of Left.
    EXPECT_TRUE(model.items()[index_of("On")].checked);
    EXPECT_FALSE(model.items()[index_of("Left")].checked);
    EXPECT_TRUE(model.items()[index_of("Right")].checked);

    // The embedded sub-block's underscore puts its items one level down.
    const int axis = index_of("Axis Title");
    EXPECT_EQ(model.items()[axis].depth, 1);
}

// One model is loaded four times. Each load has its own message_scope, so a message is counted for
// the load that raised it.
TEST_F(TreeFrameModel, HeadersAndFailures)
{
    {
        message_scope recorder;
        EXPECT_TRUE(model.load(file, "EMPTY"));
        EXPECT_EQ(model.help_keyword(), "welcome.htm") << "a bare header";
        EXPECT_EQ(model.item_count(), 0);
        EXPECT_EQ(model.expand_hint(), "Expand All: Show all (0) menu options.");
        EXPECT_TRUE(recorder.messages.empty());
    }
    {
        message_scope recorder;
        EXPECT_FALSE(model.load(file, "NO_SUCH"));
        EXPECT_EQ(recorder.texts(), std::vector<std::string>{"Error: Unable to locate \"<NO_SUCH>\" menu."});
        EXPECT_EQ(model.item_count(), 0);
    }
    {
        message_scope recorder;
        // The text ends without END. load reports that and returns false but keeps the item it has
        // read, whereas the unknown name above leaves no items.
        EXPECT_FALSE(model.load(file, "OPEN_BLOCK"));
        EXPECT_EQ(recorder.texts(),
                  std::vector<std::string>{"Error: Unable to locate \"<OPEN_BLOCK>\" menu termination flag."});
        EXPECT_EQ(model.item_count(), 1) << "what was read is kept";
        EXPECT_EQ(model.expand_hint(), "Expand All: Show all (1) menu options.");
    }
    {
        // A sub-block whose header carries a topic is not embedded.
        message_scope recorder;
        // The failed embedding is reported, yet load still returns true. The count of 0 also shows
        // that load starts from an empty list, since the previous load left one item.
        EXPECT_TRUE(model.load(file, "EMBEDS_TOPIC"));
        EXPECT_EQ(model.item_count(), 0);
        // Fatal, as the next check reads the first message.
        ASSERT_EQ(recorder.messages.size(), 1u);
        // The text goes on with a line number, so just its beginning is compared: rfind with
        // position 0 can match nowhere but at the start.
        EXPECT_EQ(recorder.messages[0].second.rfind("Error: Unable to locate \"<TOPIC_SUB>\" submenu. Line #", 0), 0u)
            << recorder.messages[0].second;
    }
}

TEST_F(TreeFrameModel, AFileThatCannotBeReadIsReportedAndLeavesNoItems)
{
    // Given a name alone, load finds its menu file through the global program_folder. The test
    // points that at a folder without menus and puts it back right after the call, before the
    // checks, so that later tests do not inherit it.
    const std::string saved = program_folder;
    program_folder = test_env::make_folder("no_tables") + "/";
    message_scope recorder;
    const bool loaded = model.load("DEPTH_BAR");
    program_folder = saved;
    EXPECT_FALSE(loaded);
    EXPECT_EQ(model.item_count(), 0);
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(TreeFrameModel, EveryEditIsWrittenThroughAtOnce)
{
    ASSERT_TRUE(model.load(file, "DEPTH_BAR"));
    std::vector<std::string> calls;
    tree_frame_editors e;
    // Serves both REAL and UREAL items. Line_Width arrives with the track flag and its range 0 to
    // 5; Offset arrives without the flag and with 0 to 0, as its menu line gives no limits.
    e.edit_real = [&](const std::string& caption, bool track, int decimals, double low, double high, double& v) {
        calls.push_back(caption + (track ? " track " : " plain ") + std::to_string(decimals) + " " +
                        std::to_string(low) + ".." + std::to_string(high));
        v = 7.25;
    };
    e.edit_angle = [&](const std::string&, double& v) { v = 135; };
    e.edit_integer = [&](const std::string& caption, bool track, int32_t lo, int32_t hi, int32_t& v) {
        calls.push_back(caption + (track ? " track " : " plain ") + std::to_string(lo) + ".." + std::to_string(hi));
        v = 42;
    };
    // The store holds colours in decimal, so 0x00FF00 is expected back as 65280.
    e.pick_colour = [](int32_t& c) { c = 0x00FF00; };
    // The kind is 1 for an ITRACK item and 2 for a PTRACK item. Ten times the kind gives the ids
    // 10 and 20, so mixing up the two would show in the stored values.
    e.pick_data_track = [&](const std::string& caption, int kind, int32_t& id) {
        calls.push_back(caption + " kind " + std::to_string(kind));
        id = kind * 10;
    };
    e.edit_string = [](const std::string&, std::string& v) { v = "New title"; };
    e.edit_font_2d = [](std::string& v) { v = "Courier/3/255/0"; };
    e.edit_font_3d = [](std::string& v) { v = "Times/12/65280"; };

    const struct {
        const char* caption;
        const char* key;
        const char* stored;  // as the store's file holds it
    } cases[] = {
        {"Line_Width", "LINE_WIDTH", "7.25"},
        {"Offset", "OFFSET", "7.25"},
        {"Angle", "ANGLE", "135"},
        {"Ticks", "TICKS", "42"},
        {"Fill", "FILL", "65280"},
        {"Title", "TITLE", "New title"},
        {"Font", "FONT", "Courier/3/255/0"},
        {"Font 3D", "FONT3D", "Times/12/65280"},
        {"Track", "ITRACK", "10"},
        {"Points", "PTRACK", "20"},
    };
    for (const auto& c : cases) {
        // This also catches an edit that touches other entries of the list: a key must still be
        // absent when its turn comes, after the edits before it have been written.
        EXPECT_EQ(stored("DEPTH_BAR", c.key), "<missing>") << "nothing is written while loading";
        model.edit_item(index_of(c.caption), e);
        EXPECT_EQ(stored("DEPTH_BAR", c.key), c.stored) << c.caption;
    }
    // The real, integer and data track callbacks are the ones that record their calls, so five
    // entries appear, in the order of the cases.
    EXPECT_EQ(calls, (std::vector<std::string>{"Line_Width track 6 0.000000..5.000000",
                                               "Offset plain 6 0.000000..0.000000", "Ticks track 1..50",
                                               "Track kind 1", "Points kind 2"}));
    // The tree text follows the edit without a new load. Reals are formatted with 6 decimals and
    // angles with 2.
    EXPECT_EQ(model.node_text(index_of("Line_Width")), "Line_Width: " + format_real(6, 7.25));
    EXPECT_EQ(model.node_text(index_of("Angle")), "Angle: " + format_real(2, 135));
}

TEST_F(TreeFrameModel, ACancelledOrMissingEditorWritesTheValueAsItWas)
{
    settings_store->write_string("DEPTH_BAR", "TITLE", "Kept");
    ASSERT_TRUE(model.load(file, "DEPTH_BAR"));
    // With no callback set, edit_item still stores the value the item holds. Title keeps its
    // stored text, while Offset, which had no entry before, now gets one with the file's default
    // 1.5.
    model.edit_item(index_of("Title"), tree_frame_editors{});
    model.edit_item(index_of("Offset"), tree_frame_editors{});
    EXPECT_EQ(stored("DEPTH_BAR", "TITLE"), "Kept");
    EXPECT_EQ(stored("DEPTH_BAR", "OFFSET"), "1.5");
}

TEST_F(TreeFrameModel, LineTypesPatternsAndTables)
{
    // Both entries sit in the TABLES section but serve different items: PATTERN_TABLE is the
    // library handed to the pattern editor, and LITH_TABLE is the key of the table item itself.
    settings_store->write_string("TABLES", "PATTERN_TABLE", "old.pat");
    settings_store->write_string("TABLES", "LITH_TABLE", "/data/lithology.tab");
    ASSERT_TRUE(model.load(file, "DEPTH_BAR"));
    tree_frame_editors e;
    e.edit_line_type = [](TLineTypeRec& lt) {
        lt.style = 1;
        lt.width = 3;
        lt.colour = 255;
    };
    std::string library_seen;
    // The library name and the pattern are both passed by reference, so one edit can change two
    // entries: the library under TABLES and the pattern under the item's own section.
    e.edit_pattern = [&](std::string& library, TPatternFillRec& p) {
        library_seen = library;
        library = "new.pat";
        p.number = 7;
        p.density = 2.5;
        p.background = 0xFFFF00;
        p.foreground = 255;
    };
    std::vector<std::string> tables_opened;
    // This callback returns no value but changes the store itself, so edit_item has to read the
    // entry again afterwards for the item to hold the new path.
    e.edit_reference_table = [&](const std::string& key, int flag) {
        tables_opened.push_back(key + "/" + std::to_string(flag));
        settings_store->write_string("TABLES", key, "/data/edited.tab");
    };

    model.edit_item(index_of("Line"), e);
    // Style 1 is stored as the word DASH, followed by width and colour. The file's default was
    // SOLID/1/0.
    EXPECT_EQ(stored("DEPTH_BAR", "LINE"), "DASH/3/255");

    model.edit_item(index_of("Pattern"), e);
    EXPECT_EQ(library_seen, "old.pat");
    EXPECT_EQ(stored("TABLES", "PATTERN_TABLE"), "new.pat");
    // The order is number, density, background, foreground, then a last 1 that the callback does
    // not set and that stays as the file gave it. 0xFFFF00 is 16776960 in decimal.
    EXPECT_EQ(stored("DEPTH_BAR", "PATTERN"), "7/" + format_real(6, 2.5) + "/16776960/255/1");

    const int table = index_of("Lithology");
    model.edit_item(table, e);
    EXPECT_EQ(tables_opened, std::vector<std::string>{"LITH_TABLE/1"});
    EXPECT_EQ(model.items()[table].text_value, "/data/edited.tab");
    EXPECT_EQ(stored("DEPTH_BAR", "LITH_TABLE"), "<missing>") << "a table item writes nothing of its own";
}

TEST_F(TreeFrameModel, MarksAreWrittenThroughAsTheyAreSet)
{
    ASSERT_TRUE(model.load(file, "DEPTH_BAR"));
    // The second button of a pair (choice number 0) stands for false.
    const int off = index_of("Off");
    // set_mark returns the indexes of the items whose mark changed, the one that was set first:
    // checking Off also clears On.
    EXPECT_EQ(model.set_mark(off, true), (std::vector<int>{off, index_of("On")}));
    EXPECT_EQ(stored("DEPTH_BAR", "SCALE_ON"), "0");
    EXPECT_FALSE(model.items()[index_of("On")].checked);
    model.set_mark(index_of("On"), true);
    EXPECT_EQ(stored("DEPTH_BAR", "SCALE_ON"), "1");

    model.set_mark(index_of("Labels"), false);
    EXPECT_EQ(stored("DEPTH_BAR", "LABELS"), "0");

    // Checking a radio button unchecks the check box under the same
    // parent, and that is written too.
    model.set_mark(index_of("Right"), true);
    EXPECT_EQ(stored("DEPTH_BAR", "SIDE"), "2");
    EXPECT_EQ(stored("DEPTH_BAR", "FRAMED"), "0");
    EXPECT_FALSE(model.items()[index_of("Framed")].checked);

    // A click on a mark item writes it through as well (no editor).
    model.edit_item(index_of("Left"), tree_frame_editors{});
    EXPECT_EQ(stored("DEPTH_BAR", "SIDE"), "2") << "an unchecked CHOICE writes nothing";
    model.set_mark(index_of("Left"), true);
    EXPECT_EQ(stored("DEPTH_BAR", "SIDE"), "1");
    // The line names the section and key but carries no value.
    EXPECT_EQ(model.define_line(index_of("Left")), "DEFINE: DEPTH_BAR SIDE");
}

TEST_F(TreeFrameModel, TheItemLimitDropsItemsAfterItsMessage)
{
    std::string text = "<MANY>\n";
    for (int i = 0; i < 102; ++i) text += "STRING,0,F,Item " + std::to_string(i) + ",MANY,K" + std::to_string(i) + ",x\n";
    // The closing END is needed: without it load would return false and the message about the
    // missing termination flag would be recorded as well.
    text += "END\n";
    message_scope recorder;
    ASSERT_TRUE(model.load(menu_definition_file::from_text("many.txt", text), "MANY"));
    // Of the 102 lines, numbered 0 to 101, one is dropped with a single message, and load still
    // returns true.
    EXPECT_EQ(model.item_count(), 101);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"Maximum number of menu items (100) exceeded."});
}
