/*
 * Feeds menu blocks, some from a fixture file and some from texts built in place, through the
 * block readers and compares the resulting tree, records, column boxes and messages with what is
 * expected. Helpers first turn a tree, a record or the recorded messages into strings, so that a
 * whole block is checked with one comparison. The fixture class puts its own settings store in
 * place of the global one before a test and gives the old one back afterwards; the plain tests
 * work without it. A message recorder has to exist before the read whose messages it is to hold.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>
#include <tuple>
#include <vector>

#include "commands/menu_definition.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string fixture_file() { return test_env::data_folder() + "menus/menus.txt"; }

// The messages shown, those of the error screen marked "error: ".
std::vector<std::string> shown(const message_scope& recorder)
{
    std::vector<std::string> out;
    // The mark comes on top of the text's own wording, so an error screen with "Error: Max tree
    // limbs exceeded." becomes "error: Error: Max tree limbs exceeded." in the expected lists.
    for (const auto& [kind, text] : recorder.messages)
        out.push_back(kind == dialog_kind::error ? "error: " + text : text);
    return out;
}

// The tree as an outline, two blanks per level, walked through the
// parent and child links. Checks on the way that the links agree and
// that the walk meets the items in file order at their recorded depth.
std::vector<std::string> outline(const menu_definition& menu)
{
    std::vector<std::string> out;
    // Index the next visited item must have. It is shared by the whole recursion, so it runs on
    // across levels while row starts at 0 again in each list of children.
    int next = 0;
    // A lambda has no name to call itself by, so it is handed to itself as self. The return type
    // is written out because it could not be deduced while the body still calls itself.
    auto walk = [&](auto&& self, const std::vector<int>& nodes, int parent, int level) -> void {
        for (size_t row = 0; row < nodes.size(); ++row) {
            const int i = nodes[row];
            EXPECT_EQ(i, next) << "depth-first order";
            ++next;
            // at() throws on a link that points outside the items, so a bad index ends the test
            // instead of reading foreign memory.
            const MenuItemRecord& r = menu.items.at(static_cast<size_t>(i));
            EXPECT_EQ(r.parent, parent) << r.caption;
            EXPECT_EQ(r.row, static_cast<int>(row)) << r.caption;
            EXPECT_EQ(r.depth, level) << r.caption;
            // Level 2 gives four blanks, as in "    L2". The caption comes from the record, the
            // indentation from the walk.
            out.push_back(std::string(static_cast<size_t>(2 * level), ' ') + r.caption);
            self(self, r.children, i, level + 1);
        }
    };
    // Items of the top level have no parent, which the records express as -1, and stand at depth
    // 0.
    walk(walk, menu.top_level, -1, 0);
    // An item that no list links to would leave the walk without a trace; only the final count
    // shows that it was missed.
    EXPECT_EQ(next, static_cast<int>(menu.items.size())) << "every item is a node";
    return out;
}

std::string number(double v)
{
    std::ostringstream o;
    o << v;
    return o.str();
}

// One line per record: head, settings key and the kind's defaults.
std::string describe(const MenuItemRecord& r)
{
    // An INTEGER item with image 0, not expanded, starts as "INTEGER 0 - 'Integer' KINDS/INTEGER";
    // the switch below then adds " 25 [2,500]".
    std::string s = std::string(menu_item_kind_keyword(r.kind)) + " " + std::to_string(r.image) +
                    (r.expanded ? " +" : " -") + " '" + r.caption + "' " + r.section + "/" + r.key;
    // Only the fields that matter for the kind are printed, so a wrong value in some other field
    // of the record does not show in these comparisons.
    switch (r.kind) {
    case MenuItemKind::ANGLE:
    case MenuItemKind::UREAL:
        return s + " " + number(r.real_value);
    case MenuItemKind::REAL:
        return s + " " + number(r.real_value) + " [" + number(r.real_minimum) + "," + number(r.real_maximum) + "]";
    // The number after # belongs to the item itself, the one after = to the setting. Two CHOICE
    // items with the same key therefore print "#1 =2" and "#2 =2": the second is the chosen one.
    case MenuItemKind::BCHOICE:
    case MenuItemKind::CHOICE:
        return s + " #" + std::to_string(r.choice_number) + " =" + std::to_string(r.current_value);
    case MenuItemKind::BOOLEAN:
        return s + (r.checked ? " on" : " off");
    case MenuItemKind::INTEGER:
        return s + " " + std::to_string(r.integer_value) + " [" + std::to_string(r.integer_minimum) + "," +
               std::to_string(r.integer_maximum) + "]";
    case MenuItemKind::CM:
    case MenuItemKind::COLUMN:
    case MenuItemKind::ITRACK:
    case MenuItemKind::PTRACK:
    case MenuItemKind::STRAT:
    case MenuItemKind::UINT:
        return s + " " + std::to_string(r.integer_value);
    case MenuItemKind::COLOR:
        return s + " colour " + std::to_string(r.colour);
    case MenuItemKind::FPICK:
        return s + " '" + r.text_value + "' list '" + r.list_file + "'";
    // No quotes here, which keeps the word UNDEFINED of these kinds apart from the quoted text
    // values of the kinds below.
    case MenuItemKind::BLANK:
    case MenuItemKind::SPECIAL:
        return s + " text " + r.text_value;
    // Kinds that hold plain text, such as FOLDER, STRING or HELP, end here. So does a new kind
    // without a case of its own, whose numbers would then go unchecked.
    default:
        return s + " '" + r.text_value + "'";
    }
}

// Gives each test a newly read fixture file and an otherwise empty settings store, so that neither
// earlier tests nor settings from outside decide the values read.
class MenuDefinition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is global. It is moved out before the new one is assigned, since the
        // assignment would otherwise destroy it.
        saved_store_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Colours may be given by name, so the table of names has to come from the test data and
        // has to be set before a block is read.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", test_env::data_folder() + "menus/color_names.tab");
        file_ = std::make_unique<menu_definition_file>(menu_definition_file::read(fixture_file()));
    }
    void TearDown() override
    {
        // Moving the old store back also destroys the one made for the test.
        settings_store = std::move(saved_store_);
        // The separators are global too, and a test here swaps them. Without this line the swap
        // would reach the tests that run later.
        set_locale_separators({".", ","});
    }

    // Valid only after SetUp has run; the reference lasts as long as the fixture object.
    const menu_definition_file& file() const { return *file_; }

    // Looks for the first line equal to the whole text and returns its number counted from 1, so
    // index 0 gives 1. If there is none, the test is marked as failed but goes on with 0, which is
    // the number of no line.
    int fixture_line_of(const std::string& text) const
    {
        const auto& lines = file().lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text) return static_cast<int>(i) + 1;
        ADD_FAILURE() << "no line " << text;
        return 0;
    }

private:
    // Owns the store from outside while a test runs.
    std::unique_ptr<ini_store> saved_store_;
    // A pointer because the file is read in SetUp, after the fixture object has been built.
    std::unique_ptr<menu_definition_file> file_;
};

// One row of the block table: the name and the reader to use, then the expected outcome.
struct block_case {
    const char* name;
    // True reads the block with the frame's reader, false with the dialog's. The two look for
    // different headers: "<NAME>" in the frame's messages, "[NAME]" in the dialog's.
    bool frame;
    bool found;
    // Tells a block that was closed from one that ran out of lines. UNTERMINATED is found but not
    // complete and still keeps its item; NOT_THERE is neither.
    bool complete;
    const char* caption;
    const char* help_topic;
    // In the form outline() gives, two blanks per level.
    std::vector<std::string> tree;
    // In the form and order shown() gives; an empty list means that the block must be read in
    // silence.
    std::vector<std::string> messages;
};

TEST_F(MenuDefinition, BlocksGiveTheirTreeAndMessages)
{
    // In DEPTHS, L9 stands at 18 blanks, which is level 9, the deepest of ten. L10 and Deeper
    // would go further down and are held at the same level, which accounts for the two messages.
    const std::vector<block_case> cases = {
        {"lith_profile", false, true, true, "Lithology Profile", "lith.htm", {"Columns", "  Show Depth"}, {}},
        {"NO_CAPTION", false, true, true, "", "Lithology Profile", {"Only"}, {"Error: Missing menu caption"}},
        // The comment that quotes the header is the header; the real one
        // is then an item line of an unknown kind.
        {"QUOTED", false, true, true, "is found at this comment", "", {"Quoted Item"},
         {"Error: Undefined data type ([QUOTED] REAL CAPTION)"}},
        {"NOT_THERE", false, false, false, "", "", {}, {"Error: Unable to locate \"[NOT_THERE]\" menu."}},
        {"UNTERMINATED", false, true, false, "Unterminated", "", {"Last"},
         {"Error: Unable to locate \"[UNTERMINATED]\" menu termination flag."}},
        {"IMBED_MISSING", false, true, true, "Missing Submenu", "", {"Before", "After"},
         {"Error: Unable to locate \"<NOWHERE_PART>\" submenu. Line #6"}},
        // First item deeper than 0, and a jump of two levels: each goes
        // one level below the item before it.
        {"CAPTIONS", false, true, true, "Captions and Depths", "",
         {"Starts Deep", "Grid Spacing", "  Jump", "    Grid Options", "  Back Up", "Trailing"}, {}},
        {"DEPTHS", false, true, true, "Depths", "",
         {"L0", "  L1", "    L2", "      L3", "        L4", "          L5", "            L6", "              L7",
          "                L8", "                  L9", "                  L10", "                  Deeper"},
         {"error: Error: Max tree limbs exceeded.", "error: Error: Max tree limbs exceeded."}},
        // Depths of IMBED names add to the captions' depths and to each
        // other; a 0 in the name is reported and the block still embedded;
        // the dialog finds a sub-block header that carries a topic.
        {"EMBEDDING", false, true, true, "Embedded Blocks", "",
         {"Axis", "  Log", "    Logarithmic", "      Base", "        Nested", "Scale", "  Decades", "Topic Item"},
         {"Error: Zero in IMBED parameter: >_LOG10_SCALE<"}},
        // "END " does not close a sub-block; "  END  " closes a menu block.
        {"SUB_END", false, true, true, "Sub-block End Rule", "", {"Inside", "Still Inside", "After"},
         {"Error: Undefined data type (END)"}},
        {"COMMENTS", false, true, true, "Comments", "", {"Kept", "Lower Case Kind"},
         {"Error: Undefined data type (WIDGET)"}},
        {"COLUMNS", false, true, true, "Column Boxes", "", {"Columns"},
         {"error: Error: Max input columns exceeded.", "Error: Missing Integer",
          "error: Error: Max output columns exceeded."}},
        // The frame: its kinds only and no word about the others, inner
        // underscores kept, sub-blocks found by an exact header line only.
        {"strip_part", true, true, true, "", "strip_part.htm", {"Line_Width", "  Line_Width", "  Sub_Item"},
         {"Error: Unable to locate \"<TOPIC_SUB>\" submenu. Line #19"}},
        {"FRAME_SUB", true, true, true, "", "welcome.htm", {"Sub_Item"}, {}},
        {"UNTERMINATED_PART", true, true, false, "", "welcome.htm", {"Last"},
         {"Error: Unable to locate \"<UNTERMINATED_PART>\" menu termination flag."}},
        {"NOT_THERE", true, false, false, "", "", {}, {"Error: Unable to locate \"<NOT_THERE>\" menu."}},
    };
    for (const block_case& c : cases) {
        // NOT_THERE occurs once for each reader, so the name alone would not tell which row
        // failed.
        SCOPED_TRACE(std::string(c.name) + (c.frame ? " (frame)" : " (dialog)"));
        // Made anew for each row, so that messages of one block are not counted for the next.
        message_scope recorder;
        const menu_definition menu = c.frame ? read_frame_block(file(), c.name) : read_menu_block(file(), c.name);
        EXPECT_EQ(menu.found, c.found);
        EXPECT_EQ(menu.complete, c.complete);
        EXPECT_EQ(menu.caption, c.caption);
        EXPECT_EQ(menu.help_topic, c.help_topic);
        EXPECT_EQ(outline(menu), c.tree);
        EXPECT_EQ(shown(recorder), c.messages);
    }
}

TEST_F(MenuDefinition, EveryKindReadsItsFields)
{
    // Reals use "." whatever the locale says.
    set_locale_separators({",", "."});
    message_scope recorder;
    const menu_definition menu = read_menu_block(file(), "ALL_KINDS");
    // In file order, one string per item as describe() writes it. Reals such as 45.5 would come
    // out differently if the swapped separators had any say in the reading.
    const std::vector<std::string> expected = {
        "BLANK 0 + 'Headings' UNDEFINED/UNDEFINED text UNDEFINED",
        "ANGLE 1 + 'Angle' KINDS/ANGLE 45.5",
        "BCHOICE 2 - 'Yes Choice' KINDS/BCHOICE #1 =1",
        "BCHOICE 2 - 'No Choice' KINDS/BCHOICE #0 =0",
        "BOOLEAN 3 + 'Boolean' KINDS/BOOLEAN on",
        "CHOICE 0 - 'Choice One' KINDS/CHOICE #1 =2",
        "CHOICE 0 - 'Choice Two' KINDS/CHOICE #2 =2",
        "CM 0 - 'Meridian' KINDS/CM -93",
        "COLUMN 0 - 'Column' KINDS/COLUMN 4",
        "COLOR 0 - 'Named Colour' KINDS/COLOR_NAMED colour 255",
        "COLOR 0 - 'Number Colour' KINDS/COLOR_NUMBER colour 65280",
        "FOLDER 0 - 'Folder' KINDS/FOLDER 'Samples'",
        "FONTNAME 0 - 'Font Name' KINDS/FONTNAME 'Liberation Sans'",
        "FPICK 0 - 'Pick' KINDS/FPICK 'Granite' list 'rocks.txt'",
        "FONT2D 0 - 'Font 2D' KINDS/FONT2D 'Arial/1.5/Blue/90'",
        "FONT3D 0 - 'Font 3D' KINDS/FONT3D 'Arial/12/Black'",
        "INPUT 0 - 'Input' KINDS/INPUT 'wells.csv'",
        "INTEGER 0 - 'Integer' KINDS/INTEGER 25 [2,500]",
        "ITRACK 0 - 'Interval Track' KINDS/ITRACK 3",
        "LTYPE 0 - 'Line Type' KINDS/LTYPE 'Solid/2/Black'",
        "OUTPUT 0 - 'Output' KINDS/OUTPUT 'result.vs6'",
        "PATTERN 0 - 'Pattern' KINDS/PATTERN '1/3.0/White/Black/1'",
        "SPECIAL 0 - 'Special' PROJECT_DIMENSIONS/SPECIAL text UNDEFINED",
        "PTRACK 0 - 'Point Track' KINDS/PTRACK 2",
        "REAL 0 - 'Real' KINDS/REAL 2.5 [-10,1000]",
        "STRAT 0 - 'Stratigraphy' KINDS/STRAT 7",
        "STRING 0 - 'String' KINDS/STRING 'Top of Hole'",
        "SYMBOL 0 - 'Symbol' KINDS/SYMBOL '14/Red'",
        "TABLE 0 - 'Table' KINDS/TABLE 'density.tab'",
        "UINT 0 - 'Unsigned' KINDS/UINT 12",
        "UREAL 0 - 'Unsigned Real' KINDS/UREAL 0.75",
        "INPICT 0 - 'Picture In' KINDS/INPICT 'core.jpg'",
        "OUTPICT 0 - 'Picture Out' KINDS/OUTPICT 'map.png'",
        "HELP 0 - 'Help Line' UNDEFINED/UNDEFINED 'Read the manual'",
    };
    std::vector<std::string> got;
    for (const MenuItemRecord& r : menu.items) got.push_back(describe(r));
    // Comparing the whole lists also catches an item that is missing, added or out of order, which
    // a loop over pairs could overlook.
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(recorder.messages.empty());
    // The codes of the kinds are those of the dialog's item records.
    const std::vector<int> codes = {5, 1, 2, 2, 6, 7, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 30, 32, 33, 34, 35, 36};
    // The codes run parallel to the items above, so a kind with two items, such as BCHOICE, gives
    // its 2 twice. They have gaps (26, 28, 30, 32), so a kind's position in a list cannot stand in
    // for its code.
    std::vector<int> got_codes;
    for (const MenuItemRecord& r : menu.items) got_codes.push_back(static_cast<int>(r.kind));
    EXPECT_EQ(got_codes, codes);
}

TEST_F(MenuDefinition, IntegerRealAndFlagFieldsReadWordsAndGaps)
{
    message_scope recorder;
    const menu_definition menu = read_menu_block(file(), "FIELD_WORDS");
    // An integer field may hold a word: Yes and True give 1, No gives 0. An empty field and an
    // unknown word both give 0 and differ only in their messages. The real that is no number
    // becomes -1.7e+308 without any message.
    const std::vector<std::string> expected = {
        "UINT 1 - 'Yes' WORDS/YES 1",
        "UINT 0 - 'No' WORDS/NO 0",
        "UINT 0 - 'True' WORDS/TRUE 1",
        "UINT 0 - 'Method' WORDS/METHOD 5",
        "UINT 0 - 'Empty' WORDS/EMPTY 0",
        "UINT 0 - 'Unknown' WORDS/UNKNOWN 0",
        "UINT 0 - 'No Image' WORDS/NO_IMAGE -7",
        "REAL 0 - 'Not a Number' WORDS/NOT_A_NUMBER -1.7e+308 [-1.7e+308,1]",
        // Fields missing at the end of a line read as empty.
        "BOOLEAN 0 - 'Missing Fields' / off",
    };
    std::vector<std::string> got;
    for (const MenuItemRecord& r : menu.items) got.push_back(describe(r));
    EXPECT_EQ(got, expected);
    EXPECT_EQ(shown(recorder), (std::vector<std::string>{"Error: Missing Integer",
                                                          "Error: \"MYSTERY_WORD\" is an unrecognized constant.",
                                                          "Error: Missing Integer"}));
}

TEST(MenuDefinitionNumbers, FieldsReadTheFileFormInEveryLocale)
{
    // Number fields are numbers of a file: "." is the decimal point
    // whatever the locale (a comma ends the field). A real that is no number is
    // the undefined value; an integer that is none goes on to the option
    // words, which report it.
    struct real_case { const char* text; double value; };
    const real_case reals[] = {
        {"+2.5", 2.5},  {"-.5", -0.5},  {"5.", 5.0},   {"1.5e3", 1500.0},  {"1E-2", 0.01},
        {"12;5", undefined_value},      {"1.2.3", undefined_value},        {"+-2", undefined_value},
        {"inf", undefined_value},       {"nan", undefined_value},          {"1e400", undefined_value},
        {"0x10", undefined_value},      {"1 000", undefined_value},
        // beyond the range of doubles is no number; below it is zero
        {"1e-400", 0.0},
    };
    struct integer_case { const char* text; int32_t value; };
    // The lowest 32-bit value is still read, while 2147483648 is one above the highest and so
    // counts as no number. The last four fall back to 0.
    const integer_case integers[] = {
        {"+5", 5}, {"-7", -7}, {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"+-5", 0}, {"2147483648", 0}, {"1.5", 0}, {"1e3", 0},
    };
    // Builds a block with one item line per case, for instance "UREAL,0,F,Real,NUMS,R,+2.5". The
    // comma separates the fields, which is why no case can contain one.
    std::string text = "[NUMS] Numbers\n";
    for (const real_case& c : reals) text += std::string("UREAL,0,F,Real,NUMS,R,") + c.text + "\n";
    for (const integer_case& c : integers) text += std::string("UINT,0,F,Integer,NUMS,I,") + c.text + "\n";
    text += "END\n";
    // Parses the whole text anew on each call and records its messages separately, so that the
    // runs under the two locales can be compared.
    const auto read = [&] {
        message_scope recorder;
        const menu_definition menu = read_menu_block(menu_definition_file::from_text("nums.txt", text), "NUMS");
        std::vector<double> real_values;
        std::vector<int32_t> integer_values;
        // Splits the values by kind. Within a kind the order is that of the case table, so the
        // same index serves for both later on.
        for (const MenuItemRecord& r : menu.items)
            if (r.kind == MenuItemKind::UREAL) real_values.push_back(r.real_value);
            else integer_values.push_back(r.integer_value);
        return std::tuple{real_values, integer_values, shown(recorder)};
    };
    const auto [point, comma] = test_locales::read_in_both_locales(read);
    // Values and messages are compared together. After this the checks against the tables need
    // only look at the point run.
    EXPECT_EQ(comma, point) << "the comma locale reads the same";
    const auto& [real_values, integer_values, messages] = point;
    // The sizes must agree before the loops below use the table's index on the values; with a line
    // lost they would read past the end.
    ASSERT_EQ(real_values.size(), std::size(reals));
    ASSERT_EQ(integer_values.size(), std::size(integers));
    for (size_t i = 0; i < std::size(reals); ++i)
        EXPECT_EQ(real_values[i], reals[i].value) << '"' << reals[i].text << '"';
    for (size_t i = 0; i < std::size(integers); ++i)
        EXPECT_EQ(integer_values[i], integers[i].value) << '"' << integers[i].text << '"';
    // Four messages for the four integers that are no numbers and none for the reals. The text is
    // reported in capitals, so "1e3" appears as "1E3".
    EXPECT_EQ(messages, (std::vector<std::string>{"Error: \"+-5\" is an unrecognized constant.",
                                                  "Error: \"2147483648\" is an unrecognized constant.",
                                                  "Error: \"1.5\" is an unrecognized constant.",
                                                  "Error: \"1E3\" is an unrecognized constant."}));
    // This test has no fixture with a TearDown, so it puts the shared services back itself.
    test_env::reset_services();
}

TEST_F(MenuDefinition, LongTextsAreCutByCharacters)
{
    const menu_definition menu = read_menu_block(file(), "LONG_TEXTS");
    ASSERT_EQ(menu.items.size(), 2u);
    // Caption, section and key are cut at 80 characters, the text value at 255.
    EXPECT_EQ(menu.items[0].caption, std::string(80, 'C'));
    EXPECT_EQ(menu.items[0].section, std::string(80, 'S'));
    EXPECT_EQ(menu.items[0].key, std::string(80, 'K'));
    EXPECT_EQ(menu.items[0].text_value, std::string(255, 't'));
    // This letter takes two bytes in UTF-8, so 80 of them are 160 bytes. A cut by bytes would
    // leave only 40 letters.
    std::string umlauts;
    for (int i = 0; i < 80; ++i) umlauts += "\xC3\x84";
    EXPECT_EQ(menu.items[1].caption, umlauts);
}

TEST_F(MenuDefinition, ColumnBoxesStopAtTwentyASide)
{
    // Takes up the messages about the surplus boxes; their wording is checked with the other
    // blocks.
    message_scope recorder;
    const menu_definition menu = read_menu_block(file(), "COLUMNS");
    // Asserted because front(), back() and the indexes below need boxes to be there.
    ASSERT_EQ(menu.input_columns.size(), 20u);
    ASSERT_EQ(menu.output_columns.size(), 20u);
    const menu_column_box& first = menu.input_columns.front();
    EXPECT_EQ(first.caption, "In 1");
    EXPECT_EQ(first.section, "COLUMNS");
    EXPECT_EQ(first.key, "IN_01");
    EXPECT_EQ(first.default_column, 1);
    // The last box kept is number 20 in file order, so the boxes that come too late are dropped
    // and do not push out earlier ones.
    EXPECT_EQ(menu.input_columns.back().key, "IN_20");
    EXPECT_EQ(menu.output_columns[0].default_column, 2);
    EXPECT_EQ(menu.output_columns[1].default_column, 0); // empty field
    EXPECT_EQ(menu.output_columns.back().key, "OUT_20");
    // Column boxes make no tree nodes.
    EXPECT_EQ(menu.items.size(), 1u);
}

TEST_F(MenuDefinition, ItemLimitsDropTheLinesBeyond)
{
    struct limit_case {
        const char* name;
        bool frame;
        size_t items;
        const char* last_caption;
        std::vector<std::string> messages;
    };
    // Reading keeps 701 items for the dialog and 101 for the frame, one more than the number in
    // the message. The message can come more than once: ITEM_LIMIT expects it twice.
    const std::vector<limit_case> cases = {
        {"ITEM_LIMIT", false, 701, "Item 701",
         {"Maximum number of menu items (700) exceeded.", "Maximum number of menu items (700) exceeded."}},
        {"FRAME_LIMIT", true, 101, "Item 101", {"Maximum number of menu items (100) exceeded."}},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        message_scope recorder;
        const menu_definition menu = c.frame ? read_frame_block(file(), c.name) : read_menu_block(file(), c.name);
        ASSERT_EQ(menu.items.size(), c.items);
        EXPECT_EQ(menu.items.back().caption, c.last_caption);
        // The items all lie at the top level, so the limit is tested without any effect of depth.
        EXPECT_EQ(menu.top_level.size(), c.items);
        // Reaching the limit does not end the reading: the lines that follow are passed over until
        // the closing line is met.
        EXPECT_TRUE(menu.complete);
        EXPECT_EQ(shown(recorder), c.messages);
    }
}

// The inner IMBED is reported and skipped. Following it would embed the same sub-block without
// end.
TEST_F(MenuDefinition, SubBlockThatEmbedsItselfIsReadOnce)
{
    message_scope recorder;
    const menu_definition menu = read_menu_block(file(), "RECURSIVE");
    EXPECT_EQ(outline(menu), (std::vector<std::string>{"Self"}));
    // The message names the line right after the menu's header, which is where the menu block
    // embeds the sub-block, and not the line inside the sub-block that repeats it.
    const int imbed_line = fixture_line_of("[RECURSIVE] Recursive Embedding") + 1;
    EXPECT_EQ(shown(recorder), (std::vector<std::string>{"Error: The submenu \"<SELF_PART>\" embeds itself. Line #" +
                                                          std::to_string(imbed_line)}));
}

TEST_F(MenuDefinition, ItemsRememberTheirLines)
{
    const menu_definition menu = read_menu_block(file(), "EMBEDDING");
    ASSERT_EQ(menu.items.size(), 8u);
    EXPECT_EQ(menu.items[0].line_number, fixture_line_of("BLANK,0,T,Axis"));
    // Item 2 sits two levels down although its line states no depth, so the depth comes from
    // embedding. The recorded line is still that of the item's own text, not of the IMBED line.
    EXPECT_EQ(menu.items[2].line_number, fixture_line_of("BOOLEAN,0,F,Logarithmic,AXIS,LOG,T"));
}

TEST(MenuDefinitionText, LineCounterCountsSearchedLinesAndItemLinesGrouped)
{
    // 1200 comment lines before the header are counted while searching;
    // the comment and the empty line inside the block are not.
    std::string text;
    for (int i = 0; i < 1200; ++i) text += ": filler\n";
    text += "[COUNTED] Counted\n: inside\n\nIMBED,GONE\nEND\n";
    message_scope recorder;
    // The menu itself is not needed; the number shows only in the message about the sub-block that
    // is not there.
    read_menu_block(menu_definition_file::from_text("counted.txt", text), "COUNTED");
    EXPECT_EQ(recorder.texts(),
              (std::vector<std::string>{"Error: Unable to locate \"<GONE>\" submenu. Line #1,202"}));
}

TEST(MenuDefinitionText, LineEndsAndEncodingsReadAlike)
{
    struct text_case {
        const char* label;
        std::string text;
        std::vector<std::string> tree;
    };
    // The "e" stands in a literal of its own because a hex escape takes in every hex digit that
    // follows: "\x9Fe" would be read as one number. The Windows-1252 bytes FC and DF must come out
    // as the UTF-8 pairs C3 BC and C3 9F. That text also ends in "END" without a line end, which
    // must still close the block.
    const std::vector<text_case> cases = {
        {"CR LF", "[ENDS] Line Ends\r\nIMBED,PART\r\nBLANK,0,F,After\r\nEND\r\n<PART>\r\nBLANK,0,F,In Part\r\nEND\r\n"
                  "BLANK,0,F,Not In Part\r\n",
         {"In Part", "After"}},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[ENDS] Line Ends\nBLANK,0,F,Gr\xC3\xBC\xC3\x9F" "e\nEND\n",
         {"Gr\xC3\xBC\xC3\x9F" "e"}},
        {"Windows-1252", "[ENDS] Line Ends\r\nBLANK,0,F,Gr\xFC\xDF" "e\r\nEND", {"Gr\xC3\xBC\xC3\x9F" "e"}},
        {"lone CR", "[ENDS] Line Ends\rBLANK,0,F,One\rBLANK,0,F,Two\rEND\r", {"One", "Two"}},
        // Each line decoded on its own: one Windows-1252 line leaves the
        // UTF-8 lines as they are.
        {"UTF-8 and Windows-1252 lines", "[ENDS] Line Ends\nBLANK,0,F,Gr\xC3\xBC\xC3\x9F" "e\nBLANK,0,F,Gr\xFC\xDF" "e\nEND\n",
         {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"}},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.label);
        message_scope recorder;
        const menu_definition menu = read_menu_block(menu_definition_file::from_text("ends.txt", c.text), "ENDS");
        EXPECT_EQ(menu.caption, "Line Ends");
        EXPECT_TRUE(menu.complete);
        // In the CR LF text the sub-block stands after the menu's END and is still found, while
        // the line after the sub-block's own END stays out of the tree.
        EXPECT_EQ(outline(menu), c.tree);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST(MenuDefinitionFile, FoundBesideTheProgramWithoutRegardToCase)
{
    // The program folder is global, so it is kept here and put back at the end.
    const std::string saved_folder = program_folder;
    program_folder = test_env::make_folder("program");
    fs::create_directories(program_folder + "tables");
    // The file name is in capitals, and the block is asked for below as "found" though its header
    // says FOUND, so both searches have to ignore case.
    test_env::write_file(program_folder + "tables/MENUS.TXT", "[FOUND] Found It,found.htm\nBLANK,0,F,Item\nEND\n");
    message_scope recorder;
    const menu_definition menu = load_menu_definition("found");
    EXPECT_EQ(menu.caption, "Found It");
    EXPECT_EQ(outline(menu), (std::vector<std::string>{"Item"}));
    // The name returned is the spelling on disk. This has to be checked before the program folder
    // is put back, as the lookup starts from there.
    EXPECT_EQ(menu_definition_file_name(), program_folder + "tables/MENUS.TXT");
    program_folder = saved_folder;
}

TEST(MenuDefinitionFile, MissingFileThrowsNamingIt)
{
    // The folder is made for this test and no menus.txt is written to it.
    const std::string missing = test_env::make_folder("nofile") + "menus.txt";
    try {
        load_menu_definition("ANY", missing);
        // Reached only if nothing was thrown. The block name plays no part, since there is no file
        // in which to look for it.
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        // The full path must be in the error text, so that a user can see which file was expected.
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

} // namespace
