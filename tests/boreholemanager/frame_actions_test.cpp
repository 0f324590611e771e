// The Borehole Manager's action list: its names, categories, captions and
// shortcuts, the main window's links to it, and what the actions run.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include <map>
#include <set>

#include "boreholemanager/frame_actions.h"
#include "boreholemanager/project_maintenance.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/ui/tree_form.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include <QTreeWidgetItem>
#include <QGroupBox>
#include <QTableWidget>
#include "core/message_box.h"
#include "core/ui/main_menu.h"
#include "tests/boreholemanager/manager_frame_fixture.h"
#include "tests/widgets/editor_test_support.h"

using strings = std::vector<std::string>;

namespace {

// Pins the whole action list, so adding, removing or moving an action means changing the counts
// here as well. The category counts add up to the 151 names: 33 + 27 + 13 + 12 + 11 + 11 + 10 + 10
// + 9 + 8 + 5 + 2.
TEST(ActionList, NamesCategoriesAndShortcuts)
{
    const auto& list = bm_actions();
    std::set<std::string> names;
    std::map<std::string, int> per_category;
    for (const bm_action_def& a : list) {
        // insert reports false in second for a name already in the set, so a duplicate is named in
        // the failure.
        EXPECT_TRUE(names.insert(a.name).second) << a.name;
        ++per_category[a.category];
        EXPECT_NE(std::string(a.caption), "") << a.name;
    }
    EXPECT_EQ(names.size(), 151u);
    const std::map<std::string, int> expected = {{"File", 33},     {"Strat", 27},     {"Lithology", 13},
                                                 {"P-Data", 12},   {"Edit", 11},      {"I-Data", 11},
                                                 {"Striplogs", 10}, {"Fractures", 10}, {"View", 9},
                                                 {"Aquifers", 8},  {"Map", 5},        {"Tools", 2}};
    // The maps are compared as a whole, so a new or misspelled category fails as well as a wrong
    // count.
    EXPECT_EQ(per_category, expected);
    const std::map<std::string, std::string> shortcuts = {
        {"cut_", "Ctrl+X"}, {"copy_", "Ctrl+C"}, {"paste_", "Ctrl+V"}, {"delete_", "Del"}};
    for (const bm_action_def& a : list) {
        const auto it = shortcuts.find(a.name);
        // An action outside the small table must give an empty shortcut, which catches a key
        // assigned to an action by accident.
        EXPECT_EQ(bm_action_shortcut(a.name), it == shortcuts.end() ? std::string() : it->second) << a.name;
    }
}

// One expected row of the list: the way the action runs, the options menu it shows and the command
// it starts, the last two empty where they do not apply.
struct run_case {
    const char* action;
    bm_action_run run;
    const char* menu;
    const char* command;
};

TEST(ActionList, WhatEachKindRuns)
{
    // Menu and command are separate names and may differ: lith_export_ascii_ shows the menu
    // LITH_EXPORT but runs LITH_2_TEXT. Actions of the plain command kind here have a command and
    // no menu, so they ask for no options.
    const std::vector<run_case> cases = {
        {"lith_profile_", bm_action_run::options_command, "LITH_PROFILE", "LITH_PROFILE"},
        {"lith_export_ascii_", bm_action_run::options_command, "LITH_EXPORT", "LITH_2_TEXT"},
        {"strat_3d_multiple_", bm_action_run::options_command, "3DCONTACTS", "3D_CONTACTS"},
        {"import_ascii_", bm_action_run::import_run, "TEXT_2_BM", "TEXT_2_BM"},
        {"import_penetrometer_", bm_action_run::import_run, "SC9000_IMPORT", "PEN_IMPORT"},
        {"export_excel_", bm_action_run::export_run, "BM_2_XLS", "BM_2_XLS"},
        {"transfer_boreholes_", bm_action_run::command, "", "BM_TAB_2_GU"},
        {"striplog_summary_", bm_action_run::command, "", "BH_SUMMARY"},
        {"export_dbf_", bm_action_run::nothing, "", ""},
        {"export_mdb_", bm_action_run::nothing, "", ""},
        {"strat_section_", bm_action_run::heading, "", ""},
        {"cut_", bm_action_run::clipboard, "", ""},
        {"SelectByLocation_", bm_action_run::frame, "", ""},
    };
    for (const run_case& c : cases) {
        const bm_action_def* a = find_bm_action(c.action);
        // Ends the test when the name is unknown, since the pointer is read just below.
        ASSERT_NE(a, nullptr) << c.action;
        EXPECT_EQ(a->run, c.run) << c.action;
        EXPECT_EQ(std::string(a->menu), c.menu) << c.action;
        EXPECT_EQ(std::string(a->command), c.command) << c.action;
    }
    EXPECT_EQ(std::string(find_bm_action("import_ihs_")->status), "IHS PI/Dwights Import");
    EXPECT_EQ(std::string(find_bm_action("fracture_export_ascii_")->caption), "&ASCII FIle ...");
    // The lookup respects case: the same name with a capital L is not found.
    EXPECT_EQ(find_bm_action("Lith_profile_"), nullptr);
}

TEST(ActionList, TheModelledStratigraphyItemsReadAsEnglish)
{
    for (const char* name : {"strat_modeled_section_", "strat_modeled_fence_", "strat_modeled_esri_"})
        EXPECT_EQ(std::string(find_bm_action(name)->caption),
                  "&Modeled (based on interpolated stratigraphic surface models) ...")
            << name;
}

struct FrameActions : maintenance_test::ManagerFrame {};

// Walks the menu tree depth first and appends to names the actions owned by the Borehole Manager.
// The children are visited whoever owns the parent, so an entry inside another owner's submenu is
// found too.
void collect_frame_names(const std::vector<menu_node>& nodes, strings& names)
{
    for (const menu_node& n : nodes) {
        if (n.owner == action_owner::borehole_manager) names.push_back(n.action);
        collect_frame_names(n.children, names);
    }
}

TEST_F(FrameActions, EveryActionAndEveryLinkOfTheMainWindowResolves)
{
    // Checks the list against the frame: each entry must have a QAction that carries its caption,
    // hint and category.
    for (const bm_action_def& a : bm_actions()) {
        QAction* action = frame->frame_action(a.name);
        ASSERT_NE(action, nullptr) << a.name;
        EXPECT_EQ(action->text().toStdString(), a.caption) << a.name;
        EXPECT_EQ(action->statusTip().toStdString(), a.hint) << a.name;
        EXPECT_EQ(action->property("ov_category").toString().toStdString(), a.category) << a.name;
    }
    EXPECT_EQ(frame->frame_action("copy_")->shortcut().toString().toStdString(), "Ctrl+C");
    EXPECT_TRUE(frame->frame_action("ShowXYZValues_")->isCheckable());
    EXPECT_FALSE(frame->frame_action("ShowXYZValues_")->isChecked());

    strings linked;
    collect_frame_names(main_menu_tree(), linked);
    for (const tool_button_def& b : tool_bar_buttons())
        if (b.owner == action_owner::borehole_manager) linked.emplace_back(b.action);
    // Without this check an empty list of links would let the loop below pass without testing
    // anything.
    EXPECT_FALSE(linked.empty());
    for (const std::string& name : linked) EXPECT_NE(frame->frame_action(name), nullptr) << name;
}

TEST_F(FrameActions, ACancelledOptionsDialogRunsNothing)
{
    strings asked;
    // Answers each options dialog as cancelled and notes which menu was asked for.
    boreholemanager_hooks().show_menu_options = [&](const std::string& menu) {
        asked.push_back(menu);
        return false;
    };
    strings expected;
    message_scope messages;
    const strings before = maintenance_test::sqlite_rows(database(), "SELECT * FROM Location ORDER BY BhId");
    for (const bm_action_def& a : bm_actions()) {
        // The three run kinds with an options dialog ask for their menu. Two further actions are
        // picked by name, because they ask as well without being of these kinds.
        const bool asks = a.run == bm_action_run::options_command || a.run == bm_action_run::import_run ||
                          a.run == bm_action_run::export_run || std::string(a.name) == "import_tobin_wcs_" ||
                          std::string(a.name) == "pdata_import_colog_";
        if (!asks) continue;
        // For those two actions the menu name is given here; the others take it from their entry
        // in the list.
        expected.push_back(std::string(a.name) == "import_tobin_wcs_"     ? "TOBIN2DB"
                           : std::string(a.name) == "pdata_import_colog_" ? "COLOG_IMPORT"
                                                                          : a.menu);
        frame->frame_action(a.name)->trigger();
    }
    // Compares order as well as content: one question for each triggered action, in the order of
    // the list.
    EXPECT_EQ(asked, expected);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().second;
    EXPECT_TRUE(messages.questions.empty());
    // The rows of Location are the same as before the loop, so no cancelled action changed the
    // boreholes.
    EXPECT_EQ(maintenance_test::sqlite_rows(database(), "SELECT * FROM Location ORDER BY BhId"), before);
}

TEST_F(FrameActions, EditDataFollowsThePageAndLaterPiecesSaySo)
{
    // The page is set first because it decides whether EditData_ is enabled, and on the Location
    // page it must be disabled.
    frame->PageControl1->setCurrentIndex(0);  // the Location page
    frame->frame_action("edit_")->trigger();
    EXPECT_FALSE(frame->frame_action("EditData_")->isEnabled());
    message_scope messages;
    frame->frame_action("export_sxDat_")->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("not available in this build"), std::string::npos);
}

TEST_F(FrameActions, DeleteRemovesTheSelectionOrTheCharacterAfterTheCursor)
{
    QLineEdit edit;
    edit.setText("Borehole");
    edit.show();
    edit.setFocus();
    // The delete action works on the widget that has the focus, so the edit's window is made
    // active and the pending events are handled before the focus is checked.
    QApplication::setActiveWindow(&edit);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    // Called directly so that the action's enabled state matches the new focus before it is
    // triggered.
    frame->delete_Update();
    EXPECT_TRUE(frame->frame_action("delete_")->isEnabled());
    // Position 4 lies after "Bore", so the h goes and "Boreole" is left.
    edit.setCursorPosition(4);
    frame->frame_action("delete_")->trigger();
    EXPECT_EQ(edit.text().toStdString(), "Boreole");
    // With a selection the action removes just that: "Bor" goes from "Boreole" and "eole" remains.
    edit.setSelection(0, 3);
    frame->frame_action("delete_")->trigger();
    EXPECT_EQ(edit.text().toStdString(), "eole");
    edit.setCursorPosition(4);  // at the end: nothing after the cursor
    frame->frame_action("delete_")->trigger();
    EXPECT_EQ(edit.text().toStdString(), "eole");
}

} // namespace

namespace {

TEST_F(FrameActions, TheAsciiImportAsksForItsExchangeFile)
{
    // The installed options dialog, confirmed as its OK button confirms it.
    program_folder = test_env::source_root();
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
    settings_store->write_bool("GENERAL", "MENU_SUMMARY", false);
    // The exchange setting still names the file of the last export, which
    // has gone since.
    const std::string last_export = test_env::home() + "/last_export.txt";
    // The import reads its file name from the same setting the last export used, so it points at a
    // file that does not exist.
    settings_store->write_string("BM_EXCHANGE", "ASCII_FILE_NAME", last_export);
    settings_store->write_bool("BM_EXCHANGE", "IMPORT_ONE_FILE", true);
    {
        TTreeForm form;
        form.set_menu_name("TEXT_2_BM");
        ASSERT_TRUE(form.LoadMenu());
        strings files;
        // Gathers the tree text of the file inputs; the index of a model item is also the number
        // of its node.
        for (size_t i = 0; i < form.model().items().size(); ++i)
            if (form.model().items()[i].kind == MenuItemKind::INPUT)
                files.push_back(form.node(static_cast<int>(i))->text(0).toStdString());
        // The node's text is the label followed by the path, and there must be just one such
        // input.
        EXPECT_EQ(files, strings{"Exchange Text File: " + last_export}) << "the dialog shows the file it reads";
    }
    const strings before = maintenance_test::sqlite_rows(database(), "SELECT * FROM Location ORDER BY BhId");
    message_scope messages;
    frame->frame_action("import_ascii_")->trigger();
    // The message puts in the node's whole text, label included, which is why "Exchange Text File:
    // " stands before the path.
    EXPECT_EQ(messages.texts(), strings{"The file Exchange Text File: " + last_export + " does not exist."});
    EXPECT_TRUE(messages.questions.empty()) << "nothing is asked before the file is there";
    EXPECT_EQ(maintenance_test::sqlite_rows(database(), "SELECT * FROM Location ORDER BY BhId"), before);
}

TEST_F(FrameActions, TheBhFileImportActionOpensItsDialog)
{
    int opened = 0;
    {
        // Cancels each dialog that opens and counts them, so the test shows that the action opens
        // exactly one without starting an import.
        editor_test::form_driver driver([&](QDialog& form) {
            ++opened;
            return editor_test::press_cancel(form);
        });
        message_scope messages;
        frame->frame_action("import_bh_files_")->trigger();
        // Other messages are allowed; what must not appear is the text used for actions that are
        // not available.
        for (const std::string& text : messages.texts()) EXPECT_EQ(text.find("not available"), std::string::npos) << text;
    }
    EXPECT_EQ(opened, 1);
}

} // namespace

namespace {

TEST_F(FrameActions, ACommandThatWritesTheDatabaseElsewhereRefreshesTheList)
{
    // The starting count is fixed with ASSERT because the three rows expected later only mean
    // something if there were two before.
    ASSERT_EQ(frame->dbgBoreList->rowCount(), 2);
    // A command writing through a connection of its own (python3's
    // sqlite3), as the importers do.
    register_command_routine("BM_TAB_2_GU", [this](const command_call&) {
        // The script takes the database path as its argument and commits before it ends. It prints
        // nothing on success, and 2>&1 brings in Python's error text, so an empty output means the
        // row was written.
        const std::string out = test_env::command_output(
            "/usr/bin/python3 -c \"import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
            "c.execute('INSERT INTO Location (BhId, Name, Enabled) VALUES (3, \\'Charlie\\', 1)'); c.commit()\" '" +
            database() + "' 2>&1");
        EXPECT_EQ(out, "");
        return true;
    });
    execute_subroutine("BM_TAB_2_GU");
    // Takes the routine away again, since it captures this fixture and must not be called after
    // the test.
    register_command_routine("BM_TAB_2_GU", nullptr);
    // Nothing in the test refreshes the list itself, so the third row shows that running the
    // command did.
    EXPECT_EQ(frame->dbgBoreList->rowCount(), 3);
    EXPECT_EQ(frame->DrillnestGroupBox->title().toStdString(), "Borehole Data Manager (3 boreholes)");
    EXPECT_EQ(frame->dbgBoreList->item(0, 1)->text().toStdString(), "Alpha");
}

} // namespace
