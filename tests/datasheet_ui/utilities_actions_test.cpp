// The actions of the utilities mode on the real main window: the table
// against the main menu tree, every action run by its object name with a
// recording dispatcher, the operations that change the sheet's columns,
// the popup menu and tool bar, and the real dispatcher on a loaded sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTableView>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>
#include <algorithm>
#include <map>
#include <set>

#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "commands/menu_definition.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/main_menu.h"
#include "core/variable_table.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "datasheet/commands.h"
#include "datasheet/column_computations.h"
#include "core/datasheet_grid.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/tablet_digitizer.h"
#include "datasheet/ui/utilities_actions.h"
#include "datasheet/ui/utilities_frame.h"
#include "core/utilities_datasheet.h"
#include "datasheet/utilities_datasheet.h"
#include "tests/support/test_env.h"

namespace {
using R = utilities_action_run;

// The item of the window's menu bar with this object name: a submenu's
// own action ("QU." + name) or an item's action.
QAction* find_menu_item(QMenu* menu, const QString& name)
{
    // Depth first: a submenu is compared before its contents are searched, and the first match
    // ends the search. A submenu's action is compared by its menu's name and not by its own object
    // name.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu<QMenu*>()) {
            if (sub->objectName() == "QU." + name) return a;
            if (QAction* found = find_menu_item(sub, name)) return found;
        } else if (a->objectName() == name) {
            return a;
        }
    }
    return nullptr;
}

std::string qtext(const QString& s) { return s.toStdString(); }

// Runs the tests on a real main window switched to the utilities mode, over a scratch project,
// with default settings and a stubbed project database. Tests reach actions through item() and
// compare sheets through cells(); the hooks they install are process-wide, so TearDown has to undo
// the shared state.
struct UtilitiesActions : ::testing::Test {
    std::string project;
    std::unique_ptr<TOV> window;
    // Points into the window's frame and is not owned here, so it must not be used once window is
    // reset.
    TQU* qu = nullptr;
    std::string saved_program_folder;

    void SetUp() override
    {
        test_env::fresh_user_folder();
        product_code = "OV2006";
        batch_mode = false;
        saved_program_folder = program_folder;
        program_folder = test_env::data_folder() + "/../../";  // the installed menus
        open_settings();
        // A failed ASSERT here skips the test body, but gtest still calls TearDown, which is why
        // TearDown tests qu and window for null.
        ASSERT_FALSE(create_default_settings().failed());
        settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
        settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", false);
        // Trailing slashes are cut off below so that project + "/Untitled.txt" gives a path with
        // one slash. At least one character is kept, so "/" would stay as it is.
        project = test_env::make_folder("qu_actions");
        while (project.size() > 1 && project.back() == '/') project.pop_back();
        test_env::write_file(database_file_of(project), "");
        // The database file written above is empty, so opening it is replaced by a stub that
        // reports success. The stub is in place before the project folder is set.
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // The factory must be set before the switch to the utilities mode; the cast to TQU below
        // relies on the frame having come from it.
        core_ui_hooks().frames.make_utilities = [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); };
        window = std::make_unique<TOV>();
        window->show();
        window->switch_to_quenmark_utilities();
        QCoreApplication::processEvents();
        qu = dynamic_cast<TQU*>(window->QU());
        ASSERT_NE(qu, nullptr);
    }
    void TearDown() override
    {
        // Column edits leave Tag at 1, so it goes back to 0 before the window is asked to close.
        if (qu) qu->Grid.Tag = 0;
        if (window) window->close();
        QCoreApplication::processEvents();
        // The window goes before global_obj, the reverse of the order in which SetUp made them.
        window.reset();
        global_obj.reset();
        program_folder = saved_program_folder;
        datasheet_column_type_letters.fill('T');
        // The dispatcher test registers a routine that holds a reference to one of its local
        // variables. It must be dropped here, as that variable is gone by now.
        clear_registered_routines();
        test_env::reset_services();
    }
    QAction* item(std::string_view name) const
    {
        // The length is passed along because a string_view need not end in a zero byte.
        const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
        // A top-level menu is matched by its own name first and then searched, so headings on the
        // menu bar are found as well as items. The result is null if no menu holds the name.
        for (QAction* top : window->menuBar()->actions()) {
            QMenu* menu = top->menu<QMenu*>();
            if (!menu) continue;
            if (menu->objectName() == "QU." + n) return top;
            if (QAction* found = find_menu_item(menu, n)) return found;
        }
        return nullptr;
    }
    // Copies the sheet row by row, with the title row 0 and column 0 included. Comparing two
    // copies also shows a changed number of rows or columns, as long as the cell count differs.
    std::vector<std::string> cells() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < qu->Grid.RowCount(); ++r)
            for (int c = 0; c < qu->Grid.ColCount(); ++c) out.push_back(qu->Grid.Cell(c, r));
        return out;
    }
};

// Every QU node of the main menu tree with its parent's name ("" at the top).
void tree_nodes(const std::vector<menu_node>& nodes, const std::string& parent,
                std::vector<std::pair<std::string, std::string>>& out)
{
    // A node of another owner is skipped together with its children. A parent is written before
    // its children, in tree order.
    for (const menu_node& n : nodes) {
        if (n.divider || n.owner != action_owner::utilities) continue;
        out.emplace_back(n.action, parent);
        tree_nodes(n.children, n.action, out);
    }
}
} // namespace

// The comparison goes both ways: a tree node must be in the table under the same parent, and a
// table row must have been seen in the tree. After that the rows are counted by category and by
// kind of run.
TEST(UtilitiesActionTable, AgreesWithTheMainMenuTreeAndItsCategories)
{
    // The main window's tree was written from the menus; the table from
    // the action list. Each names every action once, under the same parent.
    std::vector<std::pair<std::string, std::string>> in_tree;
    tree_nodes(main_menu_tree(), "", in_tree);
    std::map<std::string, std::string> table_parent;
    std::vector<std::string> stack;
    for (const utilities_action_def& a : utilities_actions()) {
        // The stack holds the names above the current row. After rows of depth 0, 1 and 2 it has
        // three names; a next row of depth 1 cuts it to one, and that top name is the parent. A
        // depth that jumped by two would pad the stack with an empty name and so fail the lookup
        // below.
        stack.resize(std::size_t(a.depth));
        const std::string parent = stack.empty() ? "" : stack.back();
        // emplace() reports false when the name is already there, which is how a row listed twice
        // is caught.
        EXPECT_TRUE(table_parent.emplace(std::string(a.name), parent).second) << a.name << " twice";
        stack.emplace_back(a.name);
        if (a.depth > 0) {
            const utilities_action_def* p = find_utilities_action(parent);
            ASSERT_NE(p, nullptr) << a.name;
            EXPECT_EQ(p->run, R::heading) << a.name << " stands under an item that is not a submenu";
        }
    }
    // Collects the names met in the tree for the check in the other direction.
    std::set<std::string> seen;
    for (const auto& [name, parent] : in_tree) {
        const auto it = table_parent.find(name);
        ASSERT_NE(it, table_parent.end()) << name << " is in the menu tree but not in the table";
        // Recent is a submenu of the window's own making.
        if (name != "recent_") EXPECT_EQ(it->second, parent) << name;
        seen.insert(name);
    }
    for (const auto& [name, parent] : table_parent) EXPECT_TRUE(seen.count(name)) << name << " is in no menu";

    std::map<std::string, int> categories;
    std::map<R, int> runs;
    for (const utilities_action_def& a : utilities_actions()) {
        // A missing key starts at zero, so a category that is new to the table gets its own entry
        // and makes the comparison with sizes fail.
        ++categories[std::string(a.category)];
        ++runs[a.run];
        EXPECT_FALSE(a.hint.empty()) << a.name;
        if (a.run == R::options_run || a.run == R::preset_then_options) EXPECT_FALSE(a.menu.empty()) << a.name;
        if (a.run != R::heading) EXPECT_FALSE(a.command.empty()) << a.name;
        if (a.run == R::operation) EXPECT_TRUE(TQU::knows_operation(a.command)) << a.command;
    }
    // The sizes add up to 298 rows. A change to the action list has to be carried into these
    // numbers and into the run counts below.
    const std::map<std::string, int> sizes = {
        {"Grafix", 48}, {"Grid", 45}, {"Solid", 44}, {"Edit", 38}, {"File", 31}, {"Coords", 18},
        {"Map", 15},    {"Planes", 12}, {"Stats", 10}, {"Survey", 9}, {"Linears", 8}, {"Hydrology", 5},
        {"Hydrochem", 5}, {"Volume", 4}, {"View", 3},  {"GeoStat", 3},
    };
    EXPECT_EQ(categories, sizes);
    // Of the 200 rows with an options dialog 3 set a column first, which leaves 197 plain ones.
    // With 7 direct runs and 55 headings that makes 262 of the 298 rows, so 36 remain for the
    // operations.
    EXPECT_EQ(runs[R::options_run] + runs[R::preset_then_options], 200);
    EXPECT_EQ(runs[R::preset_then_options], 3);
    EXPECT_EQ(runs[R::run], 7);
    EXPECT_EQ(runs[R::heading], 55);
}

TEST_F(UtilitiesActions, EveryBuiltCommandNamesABlockOfTheMenuFile)
{
    // A command is built when the dispatcher runs it instead of saying it
    // is not available: each is run once, unattended, on a sheet of a few
    // numbers, from a scratch folder.
    register_datasheet_commands();
    // The menu file is read before the working folder changes, so a relative program folder still
    // leads to it.
    const menu_definition_file menus = menu_definition_file::read(menu_definition_file_name());
    const std::filesystem::path saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(test_env::make_folder("built_commands"));
    batch_mode = true;
    // Each cell holds row times column, so column 3 reads 3, 6, 9, 12. The commands thus find
    // numbers in six columns.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 6; ++c) qu->Grid.SetCell(c, r, std::to_string(r * c));
    std::vector<std::string> built;
    for (const utilities_action_def& a : utilities_actions()) {
        // A row without a menu has no block to look for in the menu file, so its command is not
        // run here.
        if (a.menu.empty()) continue;
        const std::string command(a.command);
        ASSERT_NE(find_command(command), nullptr) << command << " is unknown to the dispatcher";
        // The messages must be collected although batch mode is on, because their text is what
        // tells an unbuilt command from a built one.
        message_scope messages(message_scope::batch_rule::collect_in_batch_mode);
        execute_subroutine(command);
        const std::vector<std::string> texts = messages.texts();
        // An unbuilt command says so under its dialog's caption or its name.
        if (std::any_of(texts.begin(), texts.end(),
                        [](const std::string& t) { return t.ends_with(" is not available in this build."); }))
            continue;
        built.push_back(command);
        EXPECT_TRUE(menu_block_present(menus, std::string(a.menu))) << a.name << ": " << a.menu;
    }
    batch_mode = false;
    std::filesystem::current_path(saved_cwd);
    // The commands of the datasheet's own Parts are among them.
    for (const char* c : {"UNIVARIATE", "NORMALIZE", "STANDARDIZE", "RANDOM_COL", "RANDOM_N_COL", "QU2TXT"})
        EXPECT_NE(std::find(built.begin(), built.end(), c), built.end()) << c;
}

// Each row runs twice, first with the dialog answering Cancel and then OK. The hooks write down
// what was asked and run, and the log is compared with what the row's run kind calls for.
TEST_F(UtilitiesActions, EveryActionRunsAsItsRowSaysAndCancelRunsNothing)
{
    std::vector<std::string> log;
    bool answer = true;
    // Tells the dialog hook which row is being run, so that it can read that row's preset key. It
    // is null between rows.
    const utilities_action_def* running = nullptr;
    auto& hooks = core_ui_hooks().main_menu;
    // Reports each menu as defined, so whether a dialog opens does not depend on the menu file.
    hooks.menu_defined = [](const std::string&) { return true; };
    hooks.show_menu_options = [&](const std::string& menu) {
        std::string line = "options " + menu;
        // The column preset is in place when the dialog opens.
        if (running && running->run == R::preset_then_options)
            line += " " + std::to_string(read_setting_integer(std::string(running->preset_section),
                                                              std::string(running->preset_key)));
        log.push_back(line);
        return answer;
    };
    // The command is only written down, so a difference in the settings or the sheet comes from
    // the action itself.
    hooks.execute_subroutine = [&](const std::string& command) { log.push_back("run " + command); };
    qu->Grid.SetCell(1, 1, "12.5");
    // Column 7 is the current column from here on; the preset rows are expected to show this 7 in
    // their dialog line.
    qu->select_cell(7, 3);

    for (const utilities_action_def& a : utilities_actions()) {
        SCOPED_TRACE(std::string(a.name));
        QAction* action = item(a.name);
        ASSERT_NE(action, nullptr) << "not in the window's menus";
        EXPECT_EQ(qtext(action->text()), std::string(a.caption));
        EXPECT_EQ(qtext(action->toolTip()), std::string(a.hint));
        if (a.run == R::operation) continue;  // the operations have tests of their own
        running = &a;
        // Both copies are taken before the Cancel pass. An OK pass may keep a preset, so each row
        // needs new copies.
        const std::string settings_before = settings_store->to_text();
        const std::vector<std::string> sheet_before = cells();
        // Cancel has to come first: after OK the preset may already be in the settings, and the
        // comparison with settings_before would no longer show whether Cancel put it back.
        for (const bool ok : {false, true}) {
            answer = ok;
            log.clear();
            message_scope messages;
            if (QMenu* sub = action->menu<QMenu*>())
                emit sub->aboutToShow();  // a submenu's heading runs as it opens
            else
                action->trigger();
            const std::string menu(a.menu), command(a.command);
            std::vector<std::string> expected;
            // For a preset row Cancel leaves one line, "options", the menu name and 7, and OK adds
            // "run" and the command. A direct run asks nothing, so it logs its command in both
            // passes, and a heading logs nothing.
            switch (a.run) {
            case R::heading: break;
            case R::run: expected = {"run " + command}; break;
            case R::options_run: expected = {"options " + menu}; break;
            case R::preset_then_options: expected = {"options " + menu + " 7"}; break;
            case R::operation: break;
            }
            if (ok && (a.run == R::options_run || a.run == R::preset_then_options)) expected.push_back("run " + command);
            EXPECT_EQ(log, expected) << (ok ? "OK" : "Cancel");
            EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
            // A heading must leave settings and sheet alone in both passes; for the other rows
            // this holds for Cancel.
            if (!ok || a.run == R::heading) {
                EXPECT_EQ(settings_store->to_text(), settings_before) << "Cancel";
                EXPECT_EQ(cells(), sheet_before) << "Cancel";
            }
        }
        running = nullptr;
    }
}

TEST_F(UtilitiesActions, HistogramSingleTakesTheCurrentColumnAndCancelKeepsTheOldOne)
{
    // The old choice. It has to differ from the columns 7 and 4 selected below, or a restored
    // value could not be told from a preset one.
    settings_store->write_integer("HISTOGRAM", "INPUT_COLUMN", 2);
    int seen = 0;
    bool answer = false;
    std::vector<std::string> runs;
    auto& hooks = core_ui_hooks().main_menu;
    hooks.show_menu_options = [&](const std::string& menu) {
        EXPECT_EQ(menu, "HISTOGRAM");
        // Read while the dialog is open: the current column must already be stored by then, since
        // the dialog takes its values from the settings.
        seen = read_setting_integer("HISTOGRAM", "INPUT_COLUMN");
        return answer;
    };
    hooks.execute_subroutine = [&](const std::string& c) { runs.push_back(c); };
    qu->select_cell(7, 1);
    item("histogram_single_")->trigger();
    EXPECT_EQ(seen, 7);
    // The 7 seen by the dialog was temporary: Cancel puts the 2 back, while the OK below keeps the
    // 4.
    EXPECT_EQ(read_setting_integer("HISTOGRAM", "INPUT_COLUMN"), 2) << "Cancel";
    EXPECT_TRUE(runs.empty());
    answer = true;
    qu->select_cell(4, 2);
    item("histogram_single_")->trigger();
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(read_setting_integer("HISTOGRAM", "INPUT_COLUMN"), 4);
    EXPECT_EQ(runs, std::vector<std::string>{"HISTOGRAM"});
}

TEST_F(UtilitiesActions, ColumnInsertAndDeleteKeepKindsAndLettersInStep)
{
    // Column 2 holds colours, column 3 symbols, column 5 patterns.
    datasheet_column_type_letters.fill('T');
    qu->column_kinds.fill(0);
    qu->column_kinds[2] = 4;
    qu->column_kinds[3] = 5;
    qu->column_kinds[5] = 7;
    // The kinds are turned into letters and back so that both arrays agree before the test. The
    // kind of a plain column may come back as something other than the 0 filled in above.
    encode_column_types(qu->column_kinds);
    decode_column_types(qu->column_kinds);
    // The letters are read here and not written out, so the checks follow the columns whatever
    // letters the encoding gives them.
    const char colour = datasheet_column_letter(2), symbol = datasheet_column_letter(3), pattern = datasheet_column_letter(5);
    // Taken after the round trip, this is the kind that an inserted column must get.
    const int text_kind = qu->column_kinds[1];
    for (int c = 1; c <= 5; ++c) qu->Grid.SetCell(c, 0, "T" + std::to_string(c));
    int asked_column = 0;
    // The column arrives already set to the current one and could be changed through the
    // reference. Returning true accepts it, so the new column goes in at 2.
    datasheet_grid_hooks().ask_insert_column = [&](datasheet_grid&, int& column) {
        asked_column = column;
        return true;
    };
    qu->select_cell(2, 1);
    item("column_insert_")->trigger();
    EXPECT_EQ(asked_column, 2);
    // Columns from 2 on move right by one: colours from 2 to 3, symbols from 3 to 4, patterns from
    // 5 to 6. Title, letter and kind must move together, and the new column 2 is plain text.
    EXPECT_EQ(qu->Grid.Cell(3, 0), "T2");
    EXPECT_EQ(datasheet_column_letter(2), 'T');
    EXPECT_EQ(datasheet_column_letter(3), colour);
    EXPECT_EQ(datasheet_column_letter(4), symbol);
    EXPECT_EQ(datasheet_column_letter(6), pattern);
    EXPECT_EQ(qu->column_kinds[2], text_kind);
    EXPECT_EQ(qu->column_kinds[3], 4);
    EXPECT_EQ(qu->column_kinds[4], 5);
    EXPECT_EQ(qu->column_kinds[6], 7);
    EXPECT_EQ(qu->Grid.Tag, 1);

    // Deleting 2 to 3 removes the inserted column and the colours. Symbols move from 4 to 2 with
    // their title T3, patterns from 6 to 4, and a text column closes up into 5.
    datasheet_grid_hooks().ask_delete_columns = [](datasheet_grid&, int& first, int& last) {
        first = 2;
        last = 3;
        return true;
    };
    item("column_delete_")->trigger();
    EXPECT_EQ(qu->Grid.Cell(2, 0), "T3");
    EXPECT_EQ(datasheet_column_letter(2), symbol);
    EXPECT_EQ(qu->column_kinds[2], 5);
    EXPECT_EQ(qu->column_kinds[4], 7);
    EXPECT_EQ(qu->column_kinds[5], text_kind);
}

TEST_F(UtilitiesActions, GotoAndClipboardOperationsWorkOnTheSheet)
{
    install_grid_operation_hooks();
    // Column 1 holds 10, 20 and 30, so a pasted value tells which row it was copied from.
    for (int r = 1; r <= 3; ++r) qu->Grid.SetCell(1, r, std::to_string(r * 10));
    qu->select_cell(1, 2);
    // Rows count from the title row 0, so the last one is RowCount() - 1 and the first data row is
    // 1.
    const int last = qu->Grid.RowCount() - 1;
    item("goto_last_")->trigger();
    EXPECT_EQ(qu->Grid.Row, last);
    item("goto_first_")->trigger();
    EXPECT_EQ(qu->Grid.Row, 1);
    qu->select_cell(1, 2);
    item("copy_")->trigger();
    qu->select_cell(2, 5);
    item("paste_")->trigger();
    // The 20 comes from row 2 of column 1, which was current when the copy was made; the paste
    // goes to the cell selected afterwards.
    EXPECT_EQ(qu->Grid.Cell(2, 5), "20");
    qu->select_cell(1, 3);
    item("delete_")->trigger();
    EXPECT_EQ(qu->Grid.Cell(1, 3), "");
}

// Each question hook writes down its name and returns false, which stands for Cancel. The cases
// then check that an action asks its one question and leaves the cells as they were.
TEST_F(UtilitiesActions, OperationsAskTheirOwnQuestionsAndCancelLeavesTheSheet)
{
    std::vector<std::string> asked;
    column_computation_hooks().show_options = [&](const std::string& menu, datasheet_grid& grid) {
        // The addresses are compared, as the operation must work on the frame's own grid and not
        // on a copy.
        EXPECT_EQ(&grid, &qu->Grid);
        asked.push_back(menu);
        return false;
    };
    // Builds a hook for the two questions that share a signature. The inner lambda copies what,
    // because that parameter is gone once combine returns; asked outlives the hook's use in this
    // test.
    const auto combine = [&](const char* what) {
        return [&asked, what](datasheet_grid&, int&, int&, int&) {
            asked.emplace_back(what);
            return false;
        };
    };
    column_computation_hooks().ask_symbol_colour_columns = combine("symbol colour columns");
    column_computation_hooks().ask_line_colour_columns = combine("line colour columns");
    auto& grid_hooks = datasheet_grid_hooks();
    grid_hooks.ask_insert_rows = [&](datasheet_grid&, int&, int&) {
        asked.emplace_back("insert rows");
        return false;
    };
    grid_hooks.ask_grid_row_range = [&](datasheet_grid&, const std::string&, int&, int&) {
        asked.emplace_back("row range");
        return false;
    };
    grid_hooks.ask_grid_row = [&](datasheet_grid&, const std::string&, int&) {
        asked.emplace_back("row");
        return false;
    };
    grid_hooks.ask_insert_column = [&](datasheet_grid&, int&) {
        asked.emplace_back("insert column");
        return false;
    };
    grid_hooks.ask_delete_columns = [&](datasheet_grid&, int&, int&) {
        asked.emplace_back("delete columns");
        return false;
    };
    tablet_digitizer_hooks().show_options_for_grid = [&](const std::string& menu, const std::vector<std::string>& titles) {
        // Column 1 is passed to the dialog under the title "1". at() throws if the list is too
        // short instead of reading past its end.
        EXPECT_EQ(titles.at(1), "1");
        asked.push_back(menu);
        return false;
    };
    // The values run from -1 to -5, so an absolute value taken in spite of Cancel would show in
    // the cells.
    for (int r = 1; r <= 5; ++r) qu->Grid.SetCell(2, r, std::to_string(-r));
    const std::vector<std::string> before = cells();
    const std::pair<const char*, const char*> cases[] = {
        {"column_absolute_", "COLUMN_ABSOLUTE"},
        {"column_column_math_", "COLUMN_MATH"},
        {"column_constant_math_", "COLUMN_CONSTANT_MATH"},
        {"column_merge_", "COLUMN_MERGE"},
        {"column_increment_", "INCREMENT"},
        {"combine_lines_colors_", "line colour columns"},
        {"combine_symbols_colors_", "symbol colour columns"},
        {"column_statistics_", "UNIVARIATE"},
        {"column_filter_", "COLUMN_FILTER"},
        {"column_fix_", "COLUMN_FIX"},
        {"row_sort_", "ROW_SORT"},
        {"row_insert_", "insert rows"},
        {"row_delete_", "row range"},
        {"goto_specific_", "row"},
        {"column_insert_", "insert column"},
        {"column_delete_", "delete columns"},
        {"digitize_points_", "DIGITIZE_OPTIONS"},
        {"digitize_lines_", "DIGITIZE_OPTIONS"},
    };
    for (const auto& [action, question] : cases) {
        asked.clear();
        // Each case starts from the same cell, since an earlier action may have moved the
        // selection.
        qu->select_cell(2, 2);
        message_scope messages;
        item(action)->trigger();
        // The whole list is compared, so a second question fails the case just as a missing one
        // does.
        EXPECT_EQ(asked, std::vector<std::string>{question}) << action;
        EXPECT_EQ(cells(), before) << action;
        EXPECT_TRUE(messages.texts().empty()) << action;
        // Cancelling the digitizer's options must not leave its window open.
        EXPECT_EQ(digitizer_window(), nullptr);
    }
    // An operation of a window not in this program says so.
    message_scope messages;
    item("raster_conversions_")->trigger();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Raster Conversions is not available in this build."});
}

TEST_F(UtilitiesActions, PopupItemsRunTheirActionsAndTheToolBarShowsTheFileAndEditButtons)
{
    ASSERT_NE(qu->Popup, nullptr);
    std::map<std::string, std::string> captions;
    // A std::function is used because the lambda calls itself by name. Submenus are entered but
    // not recorded, so the map holds plain items, and a name found twice keeps the caption met
    // last.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (QMenu* sub = a->menu<QMenu*>()) walk(sub);
            else if (!a->isSeparator()) captions[qtext(a->objectName())] = qtext(a->text());
        }
    };
    walk(qu->Popup);
    EXPECT_EQ(captions["random_complete_"], "&Completely Random ...");
    EXPECT_EQ(captions["random_normal_"], "&Normal Distribution ...");
    EXPECT_EQ(captions["cut_"], "Cu&t");
    EXPECT_EQ(captions["refresh_"], "&Refresh");
    for (const char* n : {"copy_", "paste_", "delete_", "cut_all_", "copy_all_", "column_insert_", "column_fix_",
                          "combine_symbols_colors_", "goto_specific_", "row_sort_", "digitize_lines_", "filter_"})
        EXPECT_TRUE(captions.count(n)) << n;

    std::vector<std::string> log;
    auto& hooks = core_ui_hooks().main_menu;
    hooks.show_menu_options = [&](const std::string& m) {
        // The output column is read as the dialog opens, which shows that the popup's action
        // stores the current column 9 beforehand.
        log.push_back(m + " " + std::to_string(read_setting_integer("RANDOM_NORMAL_COLUMN", "OUTPUT_COLUMN")));
        return true;
    };
    hooks.execute_subroutine = [&](const std::string& c) { log.push_back(c); };
    qu->select_cell(9, 1);
    // The search starts at the popup so that its own action is triggered and not the one on the
    // menu bar.
    for (QAction* a : qu->Popup->findChildren<QAction*>())
        if (a->objectName() == "random_normal_" && a->text() == "&Normal Distribution ...") a->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"RANDOM_NORMAL_COLUMN 9", "RANDOM_N_COL"}));

    // A right click on the grid or in its cell editor opens it.
    for (QWidget* target : {qu->grid_view()->viewport(), static_cast<QWidget*>(qu->OVEdit)}) {
        // Hidden before each click, so that being visible afterwards is due to this click and not
        // the one before.
        qu->Popup->hide();
        QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(20, 20));
        // sendEvent() delivers the event before it returns, so the popup can be checked on the
        // next line.
        QApplication::sendEvent(target, &right_click);
        EXPECT_TRUE(qu->Popup->isVisible()) << qtext(target->objectName());
    }
    qu->Popup->hide();

    auto* bar = window->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> shown;
    // Actions without an object name, as separators usually are, are left out of the list.
    for (QAction* a : bar->actions())
        if (a->isVisible() && !a->objectName().isEmpty()) shown.push_back(qtext(a->objectName()));
    for (const char* n : {"new_", "open_", "save_", "save_as_", "print_", "cut_", "copy_", "paste_", "delete_",
                          "cut_all_", "copy_all_", "view_columns_", "view_find_"}) {
        // Looks for each name in the list, so further buttons on the bar and their order do not
        // matter.
        EXPECT_NE(std::find(shown.begin(), shown.end(), n), shown.end()) << n;
        EXPECT_FALSE(qu->action(n)->icon().isNull()) << n;
    }
}

// No recorder stands in for the commands here: the menu action goes through the registered
// commands and routines to a report on disk, which is then read back.
TEST_F(UtilitiesActions, TheRealDispatcherRunsUnivariateAndReportsAnUnbuiltCommand)
{
    bind_main_window_commands();
    register_datasheet_commands();
    register_utilities_datasheet_routines();
    std::vector<std::string> opened;
    // The report's file name is written down instead of being opened, so no outside program starts
    // during the test.
    register_routine(routine::open_with_shell, [&](const std::string& file) { opened.push_back(file); });
    const double values[] = {2, 4, 4, 4, 5, 5, 7, 9};
    // The cast to int gives "2" as the cell text; to_string() on the double itself would give
    // "2.000000".
    for (int r = 1; r <= 8; ++r) qu->Grid.SetCell(3, r, std::to_string(int(values[r - 1])));
    settings_store->write_integer("UNIVARIATE", "INPUT_COLUMN", 3);
    // With both filters off none of the eight values is left out, so the population and the mean
    // below are fixed.
    settings_store->write_bool("UNIVARIATE", "MIN_FILTER", false);
    settings_store->write_bool("UNIVARIATE", "MAX_FILTER", false);
    const std::string report = project + "/Untitled.txt";
    {
        // The braces end this scope before the second message_scope starts, so the message of the
        // last action is collected separately.
        message_scope messages;
        item("univariate_stats_")->trigger();
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    }
    // The file is read next, so the test stops here if the report was not written.
    ASSERT_TRUE(std::filesystem::exists(report));
    EXPECT_EQ(opened, std::vector<std::string>{report});
    const std::string text = test_env::read_file(report);
    // Eight values of mean 5 from 2 to 9.
    const std::string& point = current_locale_separators().decimal;
    EXPECT_NE(text.find("   Population ........... 8\n"), std::string::npos) << text;
    // The values add up to 40, and 40 / 8 gives the mean 5. It is printed with the decimal sign of
    // the locale, so the text looked for is "5.0" or "5,0".
    EXPECT_NE(text.find("   Mean ................. 5" + point + "0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Minimum Value ........ 2" + point + "0\n"), std::string::npos) << text;

    // A command of a subsystem not in this build says so.
    message_scope messages;
    item("transfer_locations_")->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Datasheet Locations to the Borehole Manager is not available in this build."});
}
