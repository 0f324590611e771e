// Checks of the installed Tables/menus.txt: every block reads without a
// message, every line is what the readers and the builder of the
// default settings (which reads every line holding a comma) take it for,
// and the settings the program reads are declared with their kinds.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "commands/declared_options.h"
#include "commands/menu_definition.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "tests/support/test_env.h"

namespace {

// The fields of a line, split at every comma and trimmed.
std::vector<std::string> fields_of(const std::string& line)
{
    // Gives at least one field, so callers can take element 0 without a check. Empty fields are
    // kept: "A, ,B" gives "A", "" and "B", and a trailing comma adds an empty last field, which
    // matters because the tests compare the field count.
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        trim_text(field);
        out.push_back(field);
        // Tested after the push so that the text behind the last comma is kept too. It also has to
        // come before the next step, since npos + 1 wraps to 0 and the scan would begin again at
        // the start of the line.
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The number of fields of each kind's line, keyword included.
const std::map<std::string, size_t> field_counts = {
    {"ANGLE", 7},   {"BCHOICE", 8}, {"BLANK", 4},   {"BOOLEAN", 7}, {"CHOICE", 8},  {"CM", 7},
    {"COLUMN", 7},  {"COLOR", 7},   {"FOLDER", 7},  {"FONTNAME", 7}, {"FPICK", 8},  {"FONT2D", 7},
    {"FONT3D", 7},  {"INPUT", 7},   {"INTEGER", 9}, {"ITRACK", 7},  {"LTYPE", 7},   {"OUTPUT", 7},
    {"PATTERN", 7}, {"SPECIAL", 6}, {"PTRACK", 7},  {"REAL", 9},    {"STRAT", 7},   {"STRING", 7},
    {"SYMBOL", 7},  {"TABLE", 7},   {"UINT", 7},    {"UREAL", 7},   {"INPICT", 7},  {"OUTPICT", 7},
    {"HELP", 5},    {"IMBED", 2},   {"INCOL", 5},   {"OUTCOL", 5},
};

// Puts a settings store of its own in place of the global one for each test and reads the menu
// file afresh, collecting the names of the bracketed menu blocks and of the sub-blocks in angle
// brackets. The tests loop over these names, so a new block in the file is covered without a
// change here.
class MenuDefinitionInstalledFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global store is moved aside, not copied. TearDown moves it back, so a test may
        // replace settings_store as often as it likes.
        saved_store_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // The new store is empty, so the colour-name table has to be entered by hand before any
        // block with colours is read.
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", test_env::data_folder() + "menus/color_names.tab");
        // Two levels above the test data folder, which makes the file read below the installed one
        // and not a test copy. It has to be set before the file name is asked for.
        program_folder = test_env::data_folder() + "../../";
        file_ = std::make_unique<menu_definition_file>(menu_definition_file::read(menu_definition_file_name()));
        for (const std::string& line : file_->lines()) {
            if (line.empty()) continue;
            // Only a bracket in the first column makes a header. The name ends at the first
            // closing bracket, so whatever follows on the line, such as the caption, is left out.
            if (line[0] == '[' && line.find(']') != std::string::npos)
                menus_.push_back(line.substr(1, line.find(']') - 1));
            if (line[0] == '<' && line.find('>') != std::string::npos)
                sub_blocks_.push_back(line.substr(1, line.find('>') - 1));
        }
    }
    void TearDown() override
    {
        // The assignment also destroys the store the test used, including one that the test itself
        // put in place of the store from SetUp.
        settings_store = std::move(saved_store_);
        test_env::reset_services();
    }

    const std::vector<std::string>& lines() const { return file_->lines(); }

    // The kind of every setting as the menus declare it, column boxes
    // as INCOL and OUTCOL; a setting only an option-tree frame holds (a
    // sub-block no menu embeds, as STRATABOUND) with the frame's kind.
    std::map<std::pair<std::string, std::string>, std::string> declared_kinds() const
    {
        // Filled in two passes: first from the menus as the reader returns them, then from the raw
        // lines of the sub-blocks. The second pass only adds settings that the first did not find,
        // so the kind from a menu takes precedence.
        std::map<std::pair<std::string, std::string>, std::string> kinds;
        for (const std::string& name : menus_) {
            const menu_definition menu = read_menu_block(*file_, name);
            // Plain assignment, so when several menus hold the same setting the kind from the last
            // one read stays.
            for (const MenuItemRecord& r : menu.items)
                if (menu_item_kind_has_setting(r.kind)) kinds[{r.section, r.key}] = menu_item_kind_keyword(r.kind);
            // The reader keeps column boxes in lists apart from the items, and they carry no kind
            // of their own, so the keyword is supplied here.
            for (const menu_column_box& b : menu.input_columns) kinds[{b.section, b.key}] = "INCOL";
            for (const menu_column_box& b : menu.output_columns) kinds[{b.section, b.key}] = "OUTCOL";
        }
        // The item lines of every sub-block (KIND,flag,flag,caption,
        // SECTION,KEY,...), for the settings no menu holds.
        bool in_sub_block = false;
        for (const std::string& line : lines()) {
            // A sub-block runs from its header to the next menu header. Another sub-block header
            // simply keeps the flag set, and lines ahead of the first header of either sort are
            // passed over.
            if (!line.empty() && line[0] == '<') in_sub_block = true;
            if (!line.empty() && line[0] == '[') in_sub_block = false;
            if (!in_sub_block || line.empty() || line[0] == '<') continue;
            std::vector<std::string> fields;
            std::stringstream items(line);
            // The fields are taken as written, without trimming, so the section and key must match
            // the names from the menus exactly.
            for (std::string f; std::getline(items, f, ',');) fields.push_back(f);
            // Section and key are the fifth and sixth fields. The minimum of six also passes over
            // the short lines: IMBED has two fields, BLANK four, and HELP, INCOL and OUTCOL five.
            // The insertion below leaves an entry made from a menu unchanged.
            if (fields.size() >= 6 && !fields[4].empty() && !fields[5].empty())
                kinds.try_emplace({fields[4], fields[5]}, fields[0]);
        }
        return kinds;
    }

    // Held by pointer because the file can only be read once SetUp has set the program folder,
    // after the fixture has been constructed.
    std::unique_ptr<menu_definition_file> file_;
    std::vector<std::string> menus_;
    std::vector<std::string> sub_blocks_;

private:
    std::unique_ptr<ini_store> saved_store_;
};

// Reads each menu through the same reader as the other tests and looks at the result as a whole:
// the end was reached, the caption and help topic are there, and nothing was reported.
TEST_F(MenuDefinitionInstalledFile, EveryMenuReadsToItsEndWithoutAMessage)
{
    // With no menus the loop below would run zero times and the test would pass without having
    // checked anything.
    ASSERT_FALSE(menus_.empty());
    for (const std::string& name : menus_) {
        SCOPED_TRACE(name);
        // Made anew for each menu, so that a message is reported under the name of the menu that
        // caused it.
        message_scope recorder;
        const menu_definition menu = read_menu_block(*file_, name);
        EXPECT_TRUE(menu.complete);
        EXPECT_FALSE(menu.caption.empty());
        EXPECT_FALSE(menu.help_topic.empty());
        // The text after the expectation is evaluated only when it fails, and then there is at
        // least one message, so taking the first is valid.
        EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
        for (const MenuItemRecord& r : menu.items) {
            // A REAL line has nine fields, with room for a minimum and a maximum after the
            // default. ANGLE and UREAL lines have seven and end with the default, so their limits
            // must come from the reader itself.
            if (r.kind == MenuItemKind::ANGLE || r.kind == MenuItemKind::REAL || r.kind == MenuItemKind::UREAL) {
                EXPECT_NE(r.real_value, undefined_value) << r.caption;
                EXPECT_NE(r.real_minimum, undefined_value) << r.caption;
                EXPECT_NE(r.real_maximum, undefined_value) << r.caption;
            }
        }
    }
}

TEST_F(MenuDefinitionInstalledFile, HeadersAreFoundAtTheirOwnLines)
{
    // A block is found at the first line that holds its header, and the
    // frame embeds a sub-block only at a line that is its bare header.
    auto first_line_holding = [this](const std::string& text) {
        // Searches anywhere in the line, not just at its start, so a header quoted earlier in a
        // note or a caption is returned in place of the real one. Text found nowhere gives an
        // empty string.
        for (size_t i = 0; i < lines().size(); ++i)
            if (lines()[i].find(text) != std::string::npos) return lines()[i];
        return std::string();
    };
    for (const std::string& name : menus_) {
        // A reverse search from position 0 can match only at position 0, so this asks whether the
        // line starts with the header. An empty line from a failed search gives npos and fails as
        // well.
        EXPECT_EQ(first_line_holding("[" + name + "]").rfind("[" + name + "]", 0), 0u) << name;
        EXPECT_EQ(name, upper_case(name));
    }
    for (const std::string& name : sub_blocks_) {
        EXPECT_EQ(first_line_holding("<" + name + ">").rfind("<" + name + ">", 0), 0u) << name;
        EXPECT_EQ(name, upper_case(name));
    }
}

// Works on the raw lines and not on the parsed menus, so that it also covers lines the menu reader
// would pass over but the defaults builder would take for items.
TEST_F(MenuDefinitionInstalledFile, EveryLineWithACommaIsAnItemOrAMenuHeader)
{
    for (size_t i = 0; i < lines().size(); ++i) {
        const std::string& line = lines()[i];
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
        // The comma test comes first, which means the line is not empty when its first character
        // is looked at. Lines that start with a bar are left out of the check.
        if (line.find(',') == std::string::npos || line[0] == '|') continue;
        const std::vector<std::string> fields = fields_of(line);
        // A bracket in the first field marks a menu header, which must then start in the first
        // column. Its field count is not checked.
        if (fields[0].find('[') != std::string::npos) {
            EXPECT_EQ(line[0], '[');
            continue;
        }
        // Kinds are written in upper case: the defaults builder compares
        // them as written.
        const auto count = field_counts.find(fields[0]);
        // Must be an ASSERT, because the iterator is used on the next line. The first unknown
        // keyword therefore ends the test, while wrong field counts are all reported in one run.
        ASSERT_NE(count, field_counts.end()) << "not an item line";
        EXPECT_EQ(fields.size(), count->second) << "fields of " << fields[0];
    }
}

// Gathers the item lines by section and key, then looks only at settings with more than one line.
// Those must be either an output and input pair or a consistent radio group.
TEST_F(MenuDefinitionInstalledFile, EverySettingIsDeclaredOnce)
{
    // Lines that share a section and key form one radio group: all of
    // one kind, distinct choice numbers, one default.
    struct declaration {
        // For a CHOICE or BCHOICE line these are the seventh and eighth fields. For example, a
        // line ending in "GENERAL,DIAGRAM_UNIT_SCHEME,2,0" is choice 2 in a group whose default is
        // 0. Seven-field kinds have their default in the choice member instead.
        std::string kind, choice, default_value;
        size_t line;
    };
    std::map<std::pair<std::string, std::string>, std::vector<declaration>> declared;
    for (size_t i = 0; i < lines().size(); ++i) {
        const std::string& line = lines()[i];
        if (line.find(',') == std::string::npos || line[0] == '|') continue;
        const std::vector<std::string> f = fields_of(line);
        // These lines declare no setting: an embedded sub-block, a gap, a help entry and a menu
        // header.
        if (f[0] == "IMBED" || f[0] == "BLANK" || f[0] == "HELP" || f[0].find('[') != std::string::npos) continue;
        const bool column_box = f[0] == "INCOL" || f[0] == "OUTCOL";
        if (f.size() < 6) continue; // reported by the field-count check
        const std::string section = column_box ? f[2] : f[4], key = column_box ? f[3] : f[5];
        // The line number is stored counting from 1 for the messages, so it has to be reduced by 1
        // before it is used as an index again.
        declared[{section, key}].push_back({f[0], f.size() > 6 ? f[6] : "", f.size() > 7 ? f[7] : "", i + 1});
    }
    for (const auto& [setting, lines_of] : declared) {
        SCOPED_TRACE(setting.first + "/" + setting.second);
        if (lines_of.size() == 1) continue;
        // One file that an export writes and an import reads (the exchange
        // text file): an output and an input of one default.
        if (lines_of.size() == 2 && lines_of[0].kind == "OUTPUT" && lines_of[1].kind == "INPUT") {
            // Both kinds have seven fields and end with the default, so the last field is the file
            // name to compare.
            EXPECT_EQ(fields_of(lines()[lines_of[0].line - 1]).back(), fields_of(lines()[lines_of[1].line - 1]).back());
            continue;
        }
        std::set<std::string> choices;
        for (const declaration& d : lines_of) {
            EXPECT_TRUE(d.kind == "CHOICE" || d.kind == "BCHOICE") << "line " << d.line << " declares it again";
            EXPECT_EQ(d.kind, lines_of.front().kind) << "line " << d.line;
            EXPECT_EQ(d.default_value, lines_of.front().default_value) << "line " << d.line;
            // The insertion reports false when the choice is already in the set, which is how two
            // buttons with one number are found.
            EXPECT_TRUE(choices.insert(d.choice).second) << "choice " << d.choice << " twice";
        }
        // A two-way group must use exactly the numbers 0 and 1. Numbers 1 and 2 would pass the
        // duplicate check above but fail here.
        if (lines_of.front().kind == "BCHOICE") {
            EXPECT_EQ(choices, (std::set<std::string>{"0", "1"}));
        }
    }
}

TEST_F(MenuDefinitionInstalledFile, SettingsTheProgramReadsHaveTheirKinds)
{
    const std::map<std::pair<std::string, std::string>, std::string> kinds = declared_kinds();
    // Each row is section, key and kind keyword. When the program starts to read another setting,
    // or one changes its kind in the file, the row has to follow.
    const std::vector<std::array<const char*, 3>> expected = {
        // start-up and shutdown of the main window
        {"GENERAL", "MAIN_MENU_FULLSCREEN", "BOOLEAN"},
        {"GENERAL", "PROJECT_PROMPT", "BOOLEAN"},
        {"GENERAL", "MAIN_MENU_WIDTH", "UINT"},
        {"GENERAL", "MAIN_MENU_HEIGHT", "UINT"},
        {"GENERAL", "MAIN_MENU_TOP", "UINT"},
        {"GENERAL", "MAIN_MENU_LEFT", "UINT"},
        {"GENERAL", "SHOW_HELP", "BOOLEAN"},
        {"GENERAL", "ATD_FILE_NAME", "INPUT"},
        {"GENERAL", "MAIN_MENU", "UINT"},
        {"GENERAL", "DISPLAY_PROJECT_SETTINGS", "BOOLEAN"},
        {"GENERAL", "ADVANCED_SIZE_OPS", "BOOLEAN"},
        {"GENERAL", "CHECK_VERSION", "BOOLEAN"},
        {"GENERAL", "SHOW_TAB_ICONS", "BOOLEAN"},
        {"GENERAL", "MAIN_MENU_ICONS", "BOOLEAN"},
        {"GENERAL", "DISPLAY_SPEED_BUTTONS", "BOOLEAN"},
        {"GENERAL", "SPEED_BUTTONS_ON_TOP", "BCHOICE"},
        // options dialog and its summary
        {"GENERAL", "SUBMENUS_FULLSCREEN", "BOOLEAN"},
        {"GENERAL", "MENU_SUMMARY", "BOOLEAN"},
        {"GENERAL", "MENU_SUMMARY_VARIABLES", "BOOLEAN"},
        {"GENERAL", "MENU_SUMMARY_KCL_FORMAT", "BOOLEAN"},
        // output of command files
        {"GENERAL", "2D_OUTPUT", "OUTPUT"},
        {"GENERAL", "2D_DISPLAY", "BOOLEAN"},
        {"GENERAL", "3D_OUTPUT", "OUTPUT"},
        {"GENERAL", "3D_DISPLAY", "BOOLEAN"},
        // diagram sizes and datasheets
        {"GENERAL", "DIAGRAM_UNIT_SCHEME", "CHOICE"},
        {"GENERAL", "CUSTOM_DIAGRAM_SIZE", "UREAL"},
        {"GENERAL", "COLORED_DATASHEETS", "BOOLEAN"},
        {"GENERAL", "DATA_WEX_COLOR", "COLOR"},
        {"GENERAL", "DATASHEET_FONT", "FONT3D"},
        // the project dimensions frame and its scans
        {"GENERAL", "CLEAN_DATA", "BOOLEAN"},
        {"GENERAL", "H_MARGIN", "UREAL"},
        {"GENERAL", "V_MARGIN", "UREAL"},
        {"GENERAL", "AVERAGE_DISTANCE", "BCHOICE"},
        {"GENERAL", "H_RESOLUTION", "UREAL"},
        {"GENERAL", "X_RESOLUTION", "UINT"},
        {"GENERAL", "Y_RESOLUTION", "UINT"},
        {"GENERAL", "V_RESOLUTION", "UINT"},
        {"SCAN_DATASHEET", "X_COLUMN", "INCOL"},
        {"SCAN_DATASHEET", "Y_COLUMN", "INCOL"},
        {"SCAN_DATASHEET", "Z_COLUMN", "INCOL"},
        {"SCAN_DATASHEET", "SCAN_X", "BOOLEAN"},
        {"SCAN_DATASHEET", "SCAN_Y", "BOOLEAN"},
        {"SCAN_DATASHEET", "SCAN_Z", "BOOLEAN"},
        {"KCL", "FILE_NAME", "INPUT"},
        {"KCL", "IGNORE_PROMPTS", "BOOLEAN"},
    };
    for (const auto& [section, key, kind] : expected) {
        const auto it = kinds.find({section, key});
        // Ends the test at the first undeclared setting, because the iterator is used right after
        // it. A wrong kind does not stop the loop.
        ASSERT_NE(it, kinds.end()) << section << "/" << key << " is not declared";
        EXPECT_EQ(it->second, kind) << section << "/" << key;
    }
    // Those come from the fixed table of the defaults builder.
    EXPECT_EQ(kinds.count({"GENERAL", "PROJECT_FOLDER"}), 0u);
    // No menu or sub-block may declare a setting in this section.
    for (const auto& [setting, kind] : kinds) EXPECT_NE(setting.first, "TABLES") << setting.second;
}

TEST_F(MenuDefinitionInstalledFile, PreferencesShowWhatOnlyTheUserSets)
{
    std::set<std::string> shown;
    // The menu is a temporary, but binding the loop to its items member keeps the whole object
    // alive until the loop ends.
    for (const MenuItemRecord& r : read_menu_block(*file_, "PREFERENCES").items)
        if (menu_item_kind_has_setting(r.kind)) shown.insert(r.section + "/" + r.key);
    // Set by the options dialog only.
    for (const char* key : {"MAIN_MENU_FULLSCREEN", "PROJECT_PROMPT", "SHOW_HELP", "CHECK_VERSION", "SHOW_TAB_ICONS",
                            "MAIN_MENU_ICONS", "DISPLAY_SPEED_BUTTONS", "SPEED_BUTTONS_ON_TOP"})
        EXPECT_EQ(shown.count(std::string("GENERAL/") + key), 1u) << key;
    // Written by the program itself.
    for (const char* key : {"MAIN_MENU", "MAIN_MENU_WIDTH", "MAIN_MENU_HEIGHT", "MAIN_MENU_TOP", "MAIN_MENU_LEFT",
                            "ATD_FILE_NAME", "DISPLAY_PROJECT_SETTINGS", "ADVANCED_SIZE_OPS", "PROJECT_FOLDER"})
        EXPECT_EQ(shown.count(std::string("GENERAL/") + key), 0u) << key;
}

// Pins the defaults of one menu exactly. Boxes and axes are compared as ordered lists, so a
// changed order in the file fails as well as a changed value.
TEST_F(MenuDefinitionInstalledFile, DatasheetScanMenuBindsItsColumnsAndAxes)
{
    message_scope recorder;
    // Loads the menu by name alone, without the file object of the fixture.
    const menu_definition menu = load_menu_definition("SCAN_DATASHEET");
    std::vector<std::string> boxes;
    for (const menu_column_box& b : menu.input_columns)
        boxes.push_back(b.key + "=" + std::to_string(b.default_column));
    EXPECT_EQ(boxes, (std::vector<std::string>{"X_COLUMN=1", "Y_COLUMN=2", "Z_COLUMN=3"}));
    EXPECT_TRUE(menu.output_columns.empty());
    std::vector<std::string> axes;
    for (const MenuItemRecord& r : menu.items)
        if (r.kind == MenuItemKind::BOOLEAN) axes.push_back(r.key + (r.checked ? " on" : " off"));
    EXPECT_EQ(axes, (std::vector<std::string>{"SCAN_X on", "SCAN_Y on", "SCAN_Z on"}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(MenuDefinitionInstalledFile, DefaultSettingsBuiltFromTheFileAgreeWithTheMenus)
{
    // The builder of the default settings walks the file line by line on
    // its own; every value it stores must be the default the menus show.
    // It reads colours through the colour-name table of the user folder.
    std::filesystem::copy_file(test_env::data_folder() + "menus/color_names.tab", user_folder + "color_names.tab",
                               std::filesystem::copy_options::overwrite_existing);
    // The store from SetUp is dropped, so that every value found later was put there by the
    // builder. The colour-name table has been copied to the user folder first, because the builder
    // needs it there.
    settings_store = std::make_unique<ini_store>();
    {
        // The inner block limits the recording to the builder, so messages from reading the menus
        // afterwards do not count here.
        message_scope recorder;
        create_default_settings();
        EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
    }
    // The menus hold bare file names, while the builder stores them with the project folder in
    // front. This prefix makes the two comparable.
    const std::string base = settings_store->read_string("GENERAL", "PROJECT_FOLDER", "?") + "/";
    int compared = 0;
    for (const std::string& name : menus_) {
        const menu_definition menu = read_menu_block(*file_, name);
        for (const MenuItemRecord& r : menu.items) {
            SCOPED_TRACE(name + " " + r.section + "/" + r.key);
            // A SPECIAL line has six fields and ends with its key, so it has no default to
            // compare.
            if (!menu_item_kind_has_setting(r.kind) || r.kind == MenuItemKind::SPECIAL) continue;
            ASSERT_TRUE(settings_store->value_exists(r.section, r.key));
            const ini_store& s = *settings_store;
            switch (r.kind) {
            case MenuItemKind::BOOLEAN:
                // The opposite of the expected value is the fallback, so a value that cannot be
                // read fails instead of agreeing by chance.
                EXPECT_EQ(s.read_bool(r.section, r.key, !r.checked), r.checked);
                break;
            case MenuItemKind::BCHOICE:
            case MenuItemKind::CHOICE:
                EXPECT_EQ(s.read_integer(r.section, r.key, -1), r.current_value);
                break;
            case MenuItemKind::COLOR:
                EXPECT_EQ(s.read_integer(r.section, r.key, -1), r.colour);
                break;
            case MenuItemKind::ANGLE:
            case MenuItemKind::REAL:
            case MenuItemKind::UREAL:
                // The fallback cannot agree by chance, since another test requires the default of
                // every such item to differ from undefined_value.
                EXPECT_DOUBLE_EQ(s.read_float(r.section, r.key, undefined_value), r.real_value);
                break;
            case MenuItemKind::INPUT:
            case MenuItemKind::OUTPUT:
            case MenuItemKind::INPICT:
            case MenuItemKind::OUTPICT:
                EXPECT_EQ(s.read_string(r.section, r.key, "?"), base + r.text_value);
                break;
            case MenuItemKind::FOLDER:
                // A folder setting starts as the project folder itself, with the closing slash,
                // whatever text the item holds.
                EXPECT_EQ(s.read_string(r.section, r.key, "?"), base);
                break;
            case MenuItemKind::CM:
            case MenuItemKind::COLUMN:
            case MenuItemKind::INTEGER:
            case MenuItemKind::ITRACK:
            case MenuItemKind::PTRACK:
            case MenuItemKind::STRAT:
            case MenuItemKind::UINT:
                EXPECT_EQ(s.read_integer(r.section, r.key, -1), r.integer_value);
                break;
            default:
                // The kinds not named above are stored as text, exactly as the menu shows it.
                EXPECT_EQ(s.read_string(r.section, r.key, "?"), r.text_value);
                break;
            }
            ++compared;
        }
        for (const menu_column_box& b : menu.input_columns) {
            EXPECT_EQ(settings_store->read_integer(b.section, b.key, -1), b.default_column) << b.key;
            ++compared;
        }
    }
    // Guards against a pass in which no setting was compared at all.
    EXPECT_GT(compared, 0);
}

// The menu kinds that a declared option of each kind may be read from.
const std::map<option_kind, std::set<std::string>> menu_kinds_of = {
    // A two-way choice (BCHOICE) is stored as a flag, its first choice
    // true, and read either way.
    {option_kind::boolean, {"BOOLEAN", "BCHOICE"}},
    {option_kind::integer,
     {"INTEGER", "UINT", "COLUMN", "CM", "ITRACK", "PTRACK", "STRAT", "CHOICE", "BCHOICE", "COLOR", "INCOL", "OUTCOL"}},
    {option_kind::real, {"REAL", "UREAL", "ANGLE"}},
    {option_kind::text, {"STRING", "INPUT", "OUTPUT", "FOLDER", "FPICK", "FONTNAME", "TABLE", "INPICT", "OUTPICT"}},
    {option_kind::line_type, {"LTYPE"}},
    {option_kind::pattern, {"PATTERN"}},
    {option_kind::symbol, {"SYMBOL"}},
    {option_kind::font_2d, {"FONT2D"}},
    {option_kind::font_3d, {"FONT3D"}},
};

// Compares the options declared in the code with the settings declared in the file, in one
// direction only: a menu setting that no option reads is not reported.
TEST_F(MenuDefinitionInstalledFile, EveryDeclaredOptionIsAMenuSettingOfItsKind)
{
    const std::map<std::pair<std::string, std::string>, std::string> kinds = declared_kinds();
    // The TABLES keys are no menu's: the builder of the default settings
    // fills them with the names of the reference tables.
    std::filesystem::copy_file(test_env::data_folder() + "menus/color_names.tab", user_folder + "color_names.tab",
                               std::filesystem::copy_options::overwrite_existing);
    // A new store is needed because SetUp writes TABLES/COLOR_NAME_TABLE itself. With that store,
    // the check of this key below would pass even if the builder gave it no value.
    settings_store = std::make_unique<ini_store>();
    {
        // Only keeps the messages to itself. That the builder reports none is checked by the test
        // of the default settings.
        message_scope quiet;
        create_default_settings();
    }

    // Collects the names for the list at the end. A new table has its keys checked at once, but
    // its loss from the link is noticed only after its name is added to that list.
    std::set<std::string> tables;
    for (const declared_option_table& table : declared_option_tables()) {
        tables.insert(table.name);
        for (const declared_key& k : table.keys()) {
            SCOPED_TRACE(table.name + ": " + k.section + "/" + k.key);
            if (k.section == "TABLES") {
                EXPECT_EQ(k.kind, option_kind::text);
                EXPECT_TRUE(settings_store->value_exists(k.section, k.key)) << "no default names the table";
                continue;
            }
            const auto it = kinds.find({k.section, k.key});
            ASSERT_NE(it, kinds.end()) << "no menu declares it";
            // An integer option may read a COLOR or CHOICE setting, for example, but not a BOOLEAN
            // one. The lookup throws for an option kind without an entry in menu_kinds_of, so a
            // new kind must be added there.
            EXPECT_EQ(menu_kinds_of.at(k.kind).count(it->second), 1u)
                << "read as " << option_kind_name(k.kind) << ", declared " << it->second;
        }
    }
    // The tables reach this program with the code that reads them; one
    // lost from the link would pass unchecked.
    for (const char* name :
         {"scene", "scene objects", "striplog 2d", "striplog 3d", "track export", "point extractors",
          "plot conversions", "append 3d", "grid programs", "solid programs", "data model programs", "strat programs",
          "aquifer programs", "fracture programs", "lith to idata", "plan maps", "contact maps", "section locator",
          "contact sections", "diagram frame", "lith model source", "surface fence", "data model build",
          "point exports", "picked layout", "log programs", "strat efence", "hydrosurvey", "strat modeling",
          "contact picker", "plot window", "aquifer export and extract idata", "surface objects command",
          "grid strat programs", "exchange imports", "datasheet conversions", "cluster analysis", "column statistics",
          "datasheet filter", "datasheet solid filters", "solid modelling", "solid slices", "geostat",
          "utility runners", "datasheet imports", "point diagrams", "histograms", "legend block", "grid tools",
          "borehole map", "grid export", "solid statistics", "unit volumes", "solid morphs", "fracture disc model",
          "solid export", "point volumes", "pit extraction", "reserves", "triangle network maps", "rose diagrams",
          "three-point contours", "stereonet", "gridding", "grid map", "drawdown_kt3d", "land grid items",
          "drawdown calculator diagram", "sphere and lineation diagrams", "column computations", "point symbol maps",
          "datasheet files", "contour layer", "gridding engines", "borehole database", "plot window tools",
          "drawdown calculator", "two-points calculator"})
        EXPECT_EQ(tables.count(name), 1u) << name;
}

} // namespace

