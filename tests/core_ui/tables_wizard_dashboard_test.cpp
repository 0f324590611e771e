/*
 * Checks three parts of the user interface that work from files and settings: the tree of
 * reference tables, the question wizard and the start page. The table and wizard form tests write
 * settings first, run the form, then read back what it shows or stored. Wizard scripts are also
 * tested as plain text, from parsing to the choice of the next question. The settings store,
 * program folder, batch flag and dialog hooks are global, so each test sets those it relies on
 * before it loads a form.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <filesystem>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/ui/dashboard_frame.h"
#include "core/ui/tables_frame.h"
#include "core/ui/ui_services.h"
#include "core/ui/wizard_form.h"
#include "core/wizard_script.h"
#include "tests/support/test_env.h"

namespace {
// The user folder is renewed before the store is opened, so that a test does not start with
// settings the previous one wrote. TearDown drops the store, and a form must not read settings
// after that.
struct store_fixture : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        open_settings();
    }
    void TearDown() override { settings_store.reset(); }
};

// Matches the start of the text because a table's line goes on with dots and its file name. The
// first match in tree order wins, and null comes back when nothing matches.
QTreeWidgetItem* find_node(QTreeWidget* tree, const QString& starts)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(starts)) return *it;
    return nullptr;
}
} // namespace

using TablesFrame = store_fixture;

TEST_F(TablesFrame, TablesShowTheirFilesPaddedWithDots)
{
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", "/u/color_names.tab");
    settings_store->write_string("TABLES", "PATTERN_TABLE", "");
    // With the two keys above this fills seventeen keys, yet 25 entries are expected, so the frame
    // also lists lines that have no value written here.
    for (const char* k : {"SYMBOL_TABLE", "COLOR_INDEX_TABLE", "LINE_STYLE_INDEX_TABLE", "PATTERN_INDEX_TABLE",
                          "SYMBOL_INDEX_TABLE", "COLORFILL_TABLE", "CONTOUR_LINE_TABLE", "SYMBOL_RANGE_TABLE",
                          "BOREHOLE_SURVEY_TABLE", "DLG_TABLE", "LAND_GRID_TABLE", "POLYGON_TABLE",
                          "WELL_STATUS_TABLE", "XY_TABLE", "XY_PAIR_TABLE"})
        settings_store->write_string("TABLES", k, "x.tab");
    TTablesFrame frame(nullptr);
    frame.Load();
    EXPECT_EQ(frame.entries().size(), 25u);
    // The flags prove that both keys were met; without them the loop would pass even if an entry
    // were absent.
    bool colours = false, patterns = false;
    for (const auto& e : frame.entries()) {
        if (e.option_key == "COLOR_NAME_TABLE") {
            // One blank, the eleven characters of the name and another blank make 13, so 15 dots
            // fill the caption up to 28. An empty setting keeps the dots and the blank after them,
            // as the Patterns line shows.
            EXPECT_EQ(e.caption, " Color Names ............... /u/color_names.tab");
            EXPECT_EQ(e.caption.find(" /u/"), 28u) << "the dots end at the 28th character";
            colours = true;
        }
        if (e.option_key == "PATTERN_TABLE") {
            EXPECT_EQ(e.caption, " Patterns .................. ");
            patterns = true;
        }
    }
    EXPECT_TRUE(colours && patterns);
    EXPECT_EQ(frame.Tree->topLevelItemCount(), 5);
}

TEST_F(TablesFrame, GroupLinesNeverShowTheEditButtonAndEditsReload)
{
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", "old.tab");
    TTablesFrame frame(nullptr);
    frame.Load();
    frame.Tree->setCurrentItem(find_node(frame.Tree, "Other Tables"));
    frame.TreeClick();
    // The frame is never shown, so isVisible would be false for every child; isHidden tells
    // whether the panel itself was hidden.
    EXPECT_TRUE(frame.BasalPanel->isHidden());
    int edits = 0;
    // Plays the part of the table editor by storing a new file name under the key it is given. It
    // captures the local edits by reference, so the hook must be cleared before the test returns.
    core_ui_hooks().edit_reference_table = [&](const std::string& key, int flag) {
        ++edits;
        EXPECT_EQ(key, "COLOR_NAME_TABLE");
        EXPECT_EQ(flag, 1);
        settings_store->write_string("TABLES", key, "new.tab");
    };
    frame.EditButtonClick();
    EXPECT_EQ(edits, 0) << "no table selected, nothing opens";
    frame.Tree->setCurrentItem(find_node(frame.Tree, "Color Names"));
    frame.TreeClick();
    EXPECT_FALSE(frame.BasalPanel->isHidden());
    EXPECT_EQ(frame.selected_key(), "COLOR_NAME_TABLE");
    frame.EditButtonClick();
    EXPECT_EQ(edits, 1);
    // The node is looked up again after the edit, because a reload may have replaced the items of
    // the tree.
    EXPECT_NE(find_node(frame.Tree, "Color Names")->text(0).toStdString().find("new.tab"), std::string::npos)
        << "the tree shows the file the editor chose";
    core_ui_hooks().edit_reference_table = nullptr;
}

TEST(WizardScript, ParsesBlocksAndJumps)
{
    // The text mixes CR LF and LF line ends, has a stray line outside any block, and leaves the
    // last block without END.
    const wizard_script s = parse_wizard_script(
        "TITLE:Setup\r\nnoise\r\nBOOLEAN:\r\nFLAG:A\r\nCAPTION:First?\r\nGROUP:G\r\nITEM:ONE\r\n"
        "NOJUMP:C\r\nEND:\r\nBOOLEAN:\nFLAG:B\nCAPTION:Second?\nGROUP:G\nITEM:TWO\nYESJUMP:A\nEND:\n"
        "BOOLEAN:\nFLAG:C\nCAPTION:Third?\nGROUP:G\nITEM:THREE\nYESJUMP:NOWHERE\nHYPERLINK:Page.HTM#Part\n");
    EXPECT_EQ(s.title, "Setup");
    ASSERT_EQ(s.questions.size(), 3u);
    EXPECT_EQ(s.questions[0].caption, "First?");
    EXPECT_EQ(s.questions[2].hyperlink, "Page.HTM#Part") << "a block ends at the end of the file";
    // Each case gives a question index, the answer and the index that follows. Question 0 goes on
    // to 1 on yes and jumps to C, index 2, on no. Question 1 jumps back to 0 on yes. Question 2
    // names a flag that does not exist, so it moves on to 3, one past the last question, which
    // means the end.
    struct { int k; bool yes; int next; } cases[] = {
        {0, true, 1}, {0, false, 2}, {1, true, 0}, {1, false, 2}, {2, true, 3}, {2, false, 3}};
    for (const auto& c : cases) EXPECT_EQ(wizard_next_question(s, c.k, c.yes), c.next) << c.k << c.yes;
}

TEST(WizardScript, LoneCrLineEnds)
{
    const wizard_script s = parse_wizard_script("TITLE:Mac\rBOOLEAN:\rFLAG:A\rCAPTION:One?\rEND:\r");
    EXPECT_EQ(s.title, "Mac");
    ASSERT_EQ(s.questions.size(), 1u);
    EXPECT_EQ(s.questions[0].flag, "A");
    EXPECT_EQ(s.questions[0].caption, "One?");
}

TEST(WizardScript, TheQuestionLimit)
{
    std::string text;
    // Writes five blocks more than the limit: the parser keeps the first ones up to the limit and
    // reports the rest through truncated.
    for (int i = 0; i < wizard_question_limit + 5; ++i) text += "BOOLEAN:\nFLAG:Q" + std::to_string(i) + "\nEND:\n";
    const wizard_script s = parse_wizard_script(text);
    EXPECT_EQ(static_cast<int>(s.questions.size()), wizard_question_limit);
    EXPECT_TRUE(s.truncated);
}

using Wizard = store_fixture;

TEST_F(Wizard, AnswersAreWrittenAndCancelKeepsThem)
{
    program_folder = test_env::make_folder("wizprog");
    // Names are appended without a slash, so make_folder has to return a path that ends in one.
    std::filesystem::create_directories(program_folder + "Tables");
    test_env::write_file(program_folder + "Tables/page.htm", "<a name=\"part\"></a>x");
    const std::string script = program_folder + "Tables/Wizard_01.txt";
    // The first question asks for PAGE.HTM while the file on disk is page.htm, so the lookup has
    // to ignore case. Answering no to the second question leads back to the first.
    test_env::write_file(script, "TITLE:Setup\nBOOLEAN:\nFLAG:A\nCAPTION:One?\nGROUP:G\nITEM:ONE\nHYPERLINK:PAGE.HTM#part\n"
                                 "END:\nBOOLEAN:\nFLAG:B\nCAPTION:Two?\nGROUP:G\nITEM:TWO\nNOJUMP:A\nEND:\n"
                                 "BOOLEAN:\nFLAG:C\nCAPTION:Three?\nGROUP:G\nITEM:THREE\nEND:\n");
    // The start values differ from the answers to come: ONE must turn true, TWO goes false and
    // then true again, and THREE would turn true if the cancelled answer were written.
    settings_store->write_bool("G", "ONE", false);
    settings_store->write_bool("G", "TWO", true);
    settings_store->write_bool("G", "THREE", false);
    std::vector<std::string> seen;
    int step = 0;
    run_wizard(script, [&](TWizardForm& form) {
        // Records each question as it is shown, with a plus when the way back is enabled. The
        // callback sets the buttons and returns the choice that closes that question.
        seen.push_back(form.Question->text().toStdString() + (form.previous_->isEnabled() ? "+" : "-"));
        if (step == 0) EXPECT_TRUE(form.Browser->source().toString().toLower().endsWith("page.htm#part"));
        switch (step++) {
        case 0: form.YesButton->setChecked(true); return TWizardForm::choice::next;     // One: yes
        case 1: form.NoButton->setChecked(true); return TWizardForm::choice::next;      // Two: no, back to One
        // No button is set here, so what gets stored is the answer the form itself brought up. ONE
        // is still true at the end, which shows that the earlier yes was restored.
        case 2: return TWizardForm::choice::next;                                        // One again
        case 3: form.YesButton->setChecked(true); return TWizardForm::choice::next;     // Two: yes
        default: form.YesButton->setChecked(true); return TWizardForm::choice::cancel;  // Three: cancel
        }
    });
    // The second visit to One has a minus again: the way back depends on being at the first
    // question, not on how many were shown before.
    EXPECT_EQ(seen, (std::vector<std::string>{"One?-", "Two?+", "One?-", "Two?+", "Three?+"}));
    EXPECT_TRUE(read_setting_boolean("G", "ONE"));
    EXPECT_TRUE(read_setting_boolean("G", "TWO"));
    EXPECT_FALSE(read_setting_boolean("G", "THREE")) << "the cancelled answer is not written";
}

TEST_F(Wizard, AMissingScriptSaysSo)
{
    message_scope messages;
    // The callback is there only to end the wizard should a form open after all; the expected
    // result is the message alone.
    run_wizard("/nowhere/Wizard_01.txt", [](TWizardForm&) { return TWizardForm::choice::cancel; });
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: /nowhere/Wizard_01.txt file does not exist."});
}

TEST(Dashboard, LoadsTheInstalledStartPageUnlessInBatch)
{
    program_folder = test_env::make_folder("dashprog");
    std::filesystem::create_directories(program_folder + "Tables");
    test_env::write_file(program_folder + "Tables/initial_page.htm", "<html><body>Welcome</body></html>");
    TDashBoardFrame frame(nullptr);
    // The same frame is loaded twice, so the empty source after the first call is due to batch
    // mode alone. The flag ends as false, which later tests can build on.
    batch_mode = true;
    frame.Load();
    EXPECT_TRUE(frame.Browser->source().isEmpty());
    batch_mode = false;
    frame.Load();
    EXPECT_TRUE(frame.Browser->source().toString().endsWith("Tables/initial_page.htm"));
    EXPECT_TRUE(frame.Browser->toPlainText().contains("Welcome"));
    EXPECT_FALSE(frame.index_address.empty());
}
