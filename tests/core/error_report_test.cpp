/*
 * Checks how a numbered error becomes text for the user. lookup_error_text reads the title and
 * description from the table file, error_screen_text joins them into one paragraph, and
 * show_error_screen hands that to a dialog or, in batch mode, to the status panel. Except for the
 * test of the installed table, the tests share a fixture that writes a new table below
 * program_folder and resets the services afterwards. Boxes are caught by a message_scope, which
 * has to exist before the call that raises them. The code under test is steered by globals, so a
 * test that points one at a local object has to clear it again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/status.h"
#include "platform/text_encoding.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {
// A small table in the program folder: a decoy code that contains the
// wanted one, an entry with a paragraph break, a code that appears twice,
// and an entry whose last line is the end of the file. CR LF line ends
// and a lower-case folder name, as a table copied from Windows has.
const char* const fixture_table =
    "Error descriptions of the test program\r\n"
    "#10250 Decoy\r\n"
    "decoy text\r\n"
    "=\r\n"
    "#1025 No File Name\r\n"
    "First line.\r\n"
    "Second line.\r\n"
    "\r\n"
    "After a break.\r\n"
    "=\r\n"
    "ignored between entries\r\n"
    "#2000 First title\r\n"
    "part one\r\n"
    "=\r\n"
    "#2000 Second title\r\n"
    "part two\r\n"
    "=\r\n"
    "#3001 At the end\r\n"
    "last line";

const std::string missing_table_lookup_start =
    "Normally, this screen is used to display an extended error description with suggestions about how to "
    "solve the associated problem.  Unfortunately, the file that contains these error messages cannot be "
    "properly accessed. The error message file (";

struct error_table_fixture : ::testing::Test {
    std::string table;
    void SetUp() override
    {
        // Other tests here turn this global on, so it is put back before each test.
        batch_mode = false;
        program_folder = test_env::make_folder("program");
        // The folder name is joined without a separator, so program_folder has to end with one.
        fs::create_directories(program_folder + "tables");
        table = program_folder + "tables/Orvane.err";
        test_env::write_file(table, fixture_table);
    }
    void TearDown() override { test_env::reset_services(); }
    void remove_table() { fs::remove_all(program_folder + "tables"); }
    // Writes a table whose only entry has code 1099, one line of text and the "=" line that closes
    // it. The line ends are plain LF here, unlike those of the fixture's table.
    void write_entry(const std::string& title, const std::string& line)
    {
        test_env::write_file(table, "#1099 " + title + "\n" + line + "\n=\n");
    }
};

// The function put into the cursor hook takes no arguments, so its count has to live outside it.
// The test sets it to zero before use.
int g_cursor_resets = 0;
void count_cursor_reset() { ++g_cursor_resets; }
} // namespace

using ErrorLookup = error_table_fixture;
using ErrorScreen = error_table_fixture;

TEST_F(ErrorLookup, TheTableIsFoundWithoutRegardToCase)
{
    EXPECT_EQ(error_table_path(), table);
    remove_table();
    // With no file to match, the path comes back in the program's own spelling, so a message can
    // still name the place that was searched.
    EXPECT_EQ(error_table_path(), program_folder + "Tables/Orvane.Err");
}

TEST_F(ErrorLookup, EntriesKeepTheirLineBreaks)
{
    // Each line of an entry ends in one CR, and then two blanks and the caller's text follow: code
    // 3001 gives "last line", CR, two blanks, "txt". The decoy 10250 stands before 1025 in the
    // table, so a match on leading digits alone would return the wrong entry for 1025.
    struct {
        int code;
        const char* title;
        const char* description;
    } cases[] = {
        {1025, "No File Name", "First line.\rSecond line.\r\rAfter a break.\r  txt"},
        // A later entry of the same code takes the title and adds its lines.
        {2000, "Second title", "part one\rpart two\r  txt"},
        {3001, "At the end", "last line\r  txt"},
        {10250, "Decoy", "decoy text\r  txt"},
    };
    for (const auto& c : cases) {
        std::string title, description;
        lookup_error_text(c.code, "txt", title, description);
        EXPECT_EQ(title, c.title) << c.code;
        EXPECT_EQ(description, c.description) << c.code;
    }
}

TEST_F(ErrorLookup, ATableWithLoneCrLineEndsReadsAlike)
{
    std::string text = fixture_table;
    // Erasing the LF at p + 1 moves the next character there, so the search goes on from p + 1 and
    // skips nothing. A blank line, CR LF CR LF, becomes CR CR in two rounds.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 1)) text.erase(p + 1, 1);
    test_env::write_file(table, text);
    std::string title, description;
    lookup_error_text(1025, "txt", title, description);
    EXPECT_EQ(title, "No File Name");
    EXPECT_EQ(description, "First line.\rSecond line.\r\rAfter a break.\r  txt");
}

TEST_F(ErrorLookup, CodesNotAboveZeroGiveTheTextAlone)
{
    // Such codes have no table entry to look for, so the text is returned without the CR and two
    // blanks that a found entry puts before it.
    for (int code : {0, -1}) {
        std::string title, description;
        lookup_error_text(code, "plain", title, description);
        EXPECT_EQ(title, "Undefined Error");
        EXPECT_EQ(description, "plain");
    }
}

TEST_F(ErrorLookup, AMissingEntryNamesTheTableAndKeepsTheText)
{
    std::string title, description;
    // The note names the table as it was found on disk, in lower case, and the caller's text
    // stands on a line of its own between the note and the closing sentence.
    lookup_error_text(4242, "File Name = \"x.grd\"", title, description);
    EXPECT_EQ(title, "Undefined Error");
    EXPECT_EQ(description, "Error # 4242 not defined within error table file (" + table +
                               ").\rFile Name = \"x.grd\"\r Please contact Quenmark.");
}

TEST_F(ErrorLookup, AMissingTableIsExplained)
{
    remove_table();
    std::string title, description;
    lookup_error_text(1025, "txt", title, description);
    EXPECT_EQ(title, "Error File Inaccessable");
    EXPECT_EQ(description, missing_table_lookup_start + program_folder +
                               "Tables/Orvane.Err) is either;\r (1) not installed,\r (2) not installed within the "
                               "same subdirectory as the program, or\r (3) currently being edited/examined by "
                               "another user on your network.\rtxt");
}

TEST_F(ErrorLookup, AWindowsTableIsDecoded)
{
    // The byte B0 is the degree sign in the Windows code page but is not valid UTF-8 by itself, so
    // it has to be converted on reading. The blank after it also ends the hex escape in the
    // literal. An empty caller text still leaves the CR and two blanks at the end.
    write_entry("Dip", "Dip above 90\xB0 is not allowed.");
    std::string title, description;
    lookup_error_text(1099, "", title, description);
    EXPECT_EQ(description, "Dip above 90\u00B0 is not allowed.\r  ");
}

TEST_F(ErrorScreen, EntriesFlowIntoOneParagraph)
{
    // The screen text is the title, a colon, each line with a blank before it, then two blanks and
    // the caller's text. A blank line in the entry turns into CR and VT. For a code that is not in
    // the table, the caller's text is left out, unlike in the lookup.
    struct {
        int code;
        const char* expected;
    } cases[] = {
        {1025, "No File Name: First line. Second line.\r\v After a break.  txt"},
        // The first entry of a code is the one shown.
        {2000, "First title: part one  txt"},
        {3001, "At the end: last line  txt"},
        {4242, "Error # 4242 not defined within error table file (/ProgDir/Orvane.Err). Please contact Quenmark."},
    };
    for (const auto& c : cases) EXPECT_EQ(error_screen_text(c.code, "txt"), c.expected) << c.code;
}

TEST_F(ErrorScreen, AMissingTableIsExplainedInOneParagraph)
{
    remove_table();
    // Compared with the lookup's description, the title is absent and the CRs are gone while the
    // blanks after them stay. The caller's text had only a CR before it, so it follows the full
    // stop directly: "network.txt" is not a file name.
    EXPECT_EQ(error_screen_text(1025, "txt"),
              missing_table_lookup_start + program_folder +
                  "Tables/Orvane.Err) is either; (1) not installed, (2) not installed within the same "
                  "subdirectory as the program, or (3) currently being edited/examined by another user on your "
                  "network.txt");
}

TEST_F(ErrorScreen, ALongEntryIsCutAt1000CharactersWithOneNotice)
{
    const std::string line(1200, 'a');
    write_entry("Long", line);
    message_scope shown;
    const std::string text = error_screen_text(1099, "caller");
    // "Long: " takes 6 of the 1000 characters, which leaves 994 for the line. The caller's text
    // comes last and is lost entirely.
    EXPECT_EQ(text, "Long: " + std::string(994, 'a'));
    ASSERT_EQ(shown.messages.size(), 1u);
    EXPECT_EQ(shown.messages[0].first, dialog_kind::error);
    // The notice quotes the whole line of 1200 characters, not the shortened one.
    EXPECT_EQ(shown.messages[0].second, "File Corrupted\r " + line + "\ra");
}

TEST_F(ErrorScreen, TheCutCountsCharactersAndNeverSplitsOne)
{
    std::string line;
    // This letter takes two bytes in UTF-8. A limit of 1000 bytes would keep only 497 of them
    // after "Long: ", while the expected text has 994.
    for (int i = 0; i < 1200; ++i) line += "\u00E9";
    write_entry("Long", line);
    message_scope shown;
    const std::string text = error_screen_text(1099, "");
    EXPECT_TRUE(is_valid_utf8(text));
    std::string expected = "Long: ";
    for (int i = 0; i < 994; ++i) expected += "\u00E9";
    EXPECT_EQ(text, expected);
    ASSERT_EQ(shown.messages.size(), 1u);
    // The last three bytes are the CR and the two bytes of one whole letter.
    EXPECT_EQ(shown.messages[0].second.substr(shown.messages[0].second.size() - 3), "\r\u00E9");
}

TEST_F(ErrorScreen, AnEntryThatFitsShowsNoNotice)
{
    write_entry("T", std::string(995, 'b'));  // "T:" + " " + line + "  " = 1000
    message_scope shown;
    // size() counts bytes, which equals characters here because the text is plain ASCII.
    EXPECT_EQ(error_screen_text(1099, "").size(), 1000u);
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(ErrorScreen, CodesPickTheBox)
{
    core_hooks().reset_screen_cursor = count_cursor_reset;
    g_cursor_resets = 0;
    message_scope shown;
    show_error_screen(-1, "Unable to delete a.tmp");
    show_error_screen(0, "Integer truncation.");
    show_error_screen(1025, "");
    error_message_box("Please make the necessary correction");
    core_hooks().reset_screen_cursor = nullptr;
    // Each of the four calls resets the cursor once, error_message_box included.
    EXPECT_EQ(g_cursor_resets, 4);
    // A negative code gives an information box, zero an error box, both with the caller's text as
    // it is. Only a code above zero goes through the table. All four are recorded as messages, but
    // just the numbered one also counts as a question.
    ASSERT_EQ(shown.messages.size(), 4u);
    EXPECT_EQ(shown.messages[0], std::make_pair(dialog_kind::information, std::string("Unable to delete a.tmp")));
    EXPECT_EQ(shown.messages[1], std::make_pair(dialog_kind::error, std::string("Integer truncation.")));
    EXPECT_EQ(shown.messages[2], std::make_pair(dialog_kind::error, error_screen_text(1025, "")));
    EXPECT_EQ(shown.messages[3].first, dialog_kind::error);
    // The numbered error is a box with one OK button.
    ASSERT_EQ(shown.questions.size(), 1u);
    EXPECT_EQ(shown.questions[0].buttons, dialog_buttons(dialog_button::ok));
}

// An engine tells a numbered error through its run context: a collecting
// context keeps the error screen's text, and the program's context (also
// through a child) shows the error screen itself.
TEST_F(ErrorScreen, ARunContextTellsANumberedErrorAsTheScreenDoes)
{
    collecting_run_context collected;
    child_run_context step(collected, 0, 1);
    step.numbered_error(-1, "Declustering Results");
    step.numbered_error(0, "Best Order = 0");
    step.numbered_error(1025, "grid.grd");
    EXPECT_EQ(collected.texts(report_severity::information), std::vector<std::string>{"Declustering Results"});
    EXPECT_EQ(collected.texts(report_severity::error),
              (std::vector<std::string>{"Best Order = 0", error_screen_text(1025, "grid.grd")}));

    // Made only now, so that questions counts just the boxes raised from here on.
    message_scope shown;
    child_run_context program_step(program_run_context(), 0, 1);
    program_step.numbered_error(1025, "grid.grd");
    ASSERT_EQ(shown.questions.size(), 1u);
    EXPECT_EQ(shown.questions[0].text, error_screen_text(1025, "grid.grd"));
    EXPECT_EQ(shown.questions[0].buttons, dialog_buttons(dialog_button::ok));
}

TEST_F(ErrorScreen, BatchModeLogsTheScreen)
{
    test_env::recording_panel panel;
    TStatusMonitor monitor;
    monitor.SetPanel(&panel);
    // Drops whatever attaching the panel wrote, so that lines holds only the logged error.
    panel.lines.clear();
    current_status_monitor = &monitor;
    message_scope shown;
    batch_mode = true;
    show_error_screen(2000, "grid.grd");
    // The monitor is a local object, so the global pointer must not outlive it.
    current_status_monitor = nullptr;
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(panel.lines, std::vector<std::string>{"ERROR: First title: part one  grid.grd"});
}

// The table that is installed with the program has an entry for every
// code the program reports, and each fits the error screen with a
// typical detail.
TEST(ErrorTableInstalled, EveryCodeHasAnEntryThatFits)
{
    // The source tree's table, found from this file's own path.
    program_folder = test_env::source_root();
    // Stops the test when the table is absent. The lookups would then return the title for a
    // missing table, which differs from "Undefined Error" and would pass the first check below.
    ASSERT_TRUE(fs::exists(error_table_path())) << error_table_path();
    const std::string detail = "File Name = \"/home/geologist/Projects/North Ridge 2006/boreholes/collars.txt\"";
    for (int code : {1025, 1026, 1033, 1052}) {
        std::string title, description;
        lookup_error_text(code, detail, title, description);
        EXPECT_NE(title, "Undefined Error") << code;
        message_scope shown;
        const std::string screen = error_screen_text(code, detail);
        EXPECT_TRUE(shown.messages.empty()) << code << " does not fit the error screen";
        EXPECT_EQ(screen.rfind(title + ": ", 0), 0u) << code;
        // The caller's text is the last part of the screen text, so a cut would remove it first.
        EXPECT_NE(screen.find(detail), std::string::npos) << code;
    }
}

using ErrorQuestion = error_table_fixture;

TEST_F(ErrorQuestion, BatchModeLogsWithThePrefixAndTakesTheDefault)
{
    struct {
        dialog_kind kind;
        const char* line;
    } cases[] = {
        {dialog_kind::confirmation, "CONFIRMATION: Overwrite the grid?"},
        {dialog_kind::warning, "WARNING: Overwrite the grid?"},
        {dialog_kind::error, "ERROR: Overwrite the grid?"},
        {dialog_kind::information, "INFORMATION: Overwrite the grid?"},
        {dialog_kind::custom, "Overwrite the grid?"},
    };
    message_scope shown;
    // The prepared answer differs from the default, so a result of cancel shows that the handler
    // was not asked.
    shown.answer = dialog_result::yes;
    batch_mode = true;
    for (const auto& c : cases) {
        // A new panel and monitor for each kind keep its line apart from the others. The custom
        // kind is logged without a prefix.
        test_env::recording_panel panel;
        TStatusMonitor monitor;
        monitor.SetPanel(&panel);
        panel.lines.clear();
        current_status_monitor = &monitor;
        const dialog_result r = message_dialog(c.kind, "Overwrite the grid?",
                                               dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                               dialog_result::cancel);
        current_status_monitor = nullptr;
        EXPECT_EQ(r, dialog_result::cancel);
        EXPECT_EQ(panel.lines, std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(shown.questions.empty());
}

TEST_F(ErrorQuestion, WithoutAHandlerTheDefaultIsTaken)
{
    // No message_scope exists in this test, so there is nobody to answer.
    EXPECT_EQ(message_dialog(dialog_kind::confirmation, "Continue?", dialog_button::yes | dialog_button::no,
                             dialog_result::no),
              dialog_result::no);
}

TEST_F(ErrorQuestion, InteractivelyTheHandlerAnswers)
{
    message_scope shown;
    // The answer again differs from the default, so retry can only have come from the handler.
    shown.answer = dialog_result::retry;
    EXPECT_EQ(message_dialog(dialog_kind::warning, "Drive not ready.", dialog_button::retry | dialog_button::cancel,
                             dialog_result::cancel),
              dialog_result::retry);
    ASSERT_EQ(shown.questions.size(), 1u);
    EXPECT_EQ(shown.questions[0].kind, dialog_kind::warning);
    EXPECT_EQ(shown.questions[0].text, "Drive not ready.");
    EXPECT_EQ(shown.questions[0].buttons, dialog_button::retry | dialog_button::cancel);
    EXPECT_EQ(shown.questions[0].default_result, dialog_result::cancel);
}
