/*
 * Checks the wiring between the main window's menus and tool bar, the command table and the
 * registered routines. The first test gathers what the built window's items name and compares it
 * with the tables; the other two trigger items and look at which routine runs or which message
 * appears. Routines, hooks, settings and program folder are shared globals, so each test begins
 * with start(), and those that bind the window's commands empty the hooks and routines again at
 * their end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <filesystem>
#include <set>

#include "app/ov2006/program_wiring.h"
#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "commands/ui/main_window_commands.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/ui/main_menu.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "datasheet/routine_ids.h"
#include "tests/support/test_env.h"

namespace {
// Puts the shared globals into a known state before a window is built. The settings store is
// opened before the two switches are written into it.
void start()
{
    test_env::fresh_user_folder();
    register_program_commands();
    product_code = "OV2006";
    batch_mode = false;
    experimental_mode = true;
    program_folder = test_env::make_folder("menu_commands_prog");
    open_settings();
    settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
    settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", true);
    global_obj = std::make_unique<TGlobalObj>();
}

// Closing can leave events queued; they are handled here while the caller's window still exists.
void close_window(TOV& window)
{
    window.close();
    QCoreApplication::processEvents();
}

// One menu or tool bar item: its caption path for failure messages, and the options menu and
// command it names, either of which may be empty.
struct named_item {
    std::string where, menu, command;
};

// Every item of the menu and its submenus that names an options menu or
// a command, with the path of captions that leads to it.
void walk(const QMenu* menu, const std::string& path, std::vector<named_item>& out)
{
    // Recursion goes depth first and adds each caption to the path, as in "File / Compile KCL". An
    // action that opens a submenu is never listed itself, only what lies below it.
    for (const QAction* a : menu->actions()) {
        const std::string where = path + " / " + a->text().toStdString();
        if (const QMenu* sub = a->menu<QMenu*>()) {
            walk(sub, where, out);
            continue;
        }
        // An action without the property gives an invalid QVariant, which turns into an empty
        // string, so separators and plain items drop out at the test below.
        const std::string m = a->property("ov_menu").toString().toStdString();
        const std::string c = a->property("ov_command").toString().toStdString();
        if (!m.empty() || !c.empty()) out.push_back({where, m, c});
    }
}
} // namespace

TEST(MainWindowCommands, EveryCommandOfTheMenusAndToolBarIsInTheCommandTable)
{
    start();
    TOV window;
    std::vector<named_item> items;
    for (const QAction* a : window.menuBar()->actions()) walk(a->menu<QMenu*>(), a->text().toStdString(), items);
    for (const QAction* a : window.findChild<QToolBar*>("ToolBar")->actions())
        if (a->property("ov_command").isValid())
            items.push_back({"tool bar / " + a->text().toStdString(), "",
                             a->property("ov_command").toString().toStdString()});

    // The Experimental Piper item names a command that the dispatcher
    // does not know; the dispatcher answers it when the item runs.
    const std::set<std::string> unknown_to_the_dispatcher = {"LOGS2PIPER"};
    std::set<std::string> commands_seen;
    for (const named_item& item : items) {
        // walk also lists items that have only an options menu; such an item would open a dialog
        // and then do nothing.
        ASSERT_FALSE(item.command.empty()) << item.where << " shows options but runs no command";
        if (!unknown_to_the_dispatcher.count(item.command))
            EXPECT_NE(find_command(item.command), nullptr) << item.where << ": " << item.command;
        commands_seen.insert(item.command);
    }
    // The exception is checked too: once the dispatcher learns LOGS2PIPER this fails, and the name
    // has to leave the set.
    for (const std::string& name : unknown_to_the_dispatcher) EXPECT_EQ(find_command(name), nullptr) << name;
    // Nothing of the tables is lost on the way into the menus: every
    // command that an action or Experimental item names is reachable.
    std::set<std::string> commands_named;
    for (const window_action_def& a : window_actions())
        if (!a.command.empty()) commands_named.insert(std::string(a.command));
    for (const experimental_item_def& e : experimental_items())
        if (!e.command.empty()) commands_named.insert(std::string(e.command));
    // Equality works both ways: a table command missing from the window fails, and so does a
    // window command that no table names.
    EXPECT_EQ(commands_seen, commands_named);
    // The set counts distinct names, 13 + 18 = 31, so a command named by both tables would lower
    // the total.
    EXPECT_EQ(commands_named.size(), 31u) << "13 of the window's actions, 18 Experimental items";
    close_window(window);
}

TEST(MainWindowCommands, ItemsReachTheOptionsDialogAndTheDispatcher)
{
    start();
    std::filesystem::create_directories(program_folder + "Tables");
    test_env::write_file(program_folder + "Tables/menus.txt",
                         "[RANDOM_QUARRY_LOG] Random Logs,random.htm\n"
                         "UINT,0,F,Boreholes,RANDOM_QUARRY_LOG,COUNT,7\n"
                         "END\n");
    settings_store->write_integer("RANDOM_QUARRY_LOG", "COUNT", 7);
    // Drops the routines that start() registered, leaving just the two recording ones below;
    // InfoBase therefore has none when it is triggered later.
    clear_registered_routines();
    // -1 means the routine was never called, which keeps that case apart from the expected 3.
    int kind = -1, histories = 0;
    // The routines capture locals of this test by reference, so they must be cleared before it
    // returns.
    register_routine(routine::create_sample_boreholes,
                     [&kind](int k, double, double, const std::array<double, 11>&, run_context&) {
                         kind = k;
                         return io_error();
                     });
    register_routine(routine::e1_object::show_history, [&histories] { ++histories; });
    bind_main_window_commands();
    {
        TOV window;
        QMenu* experimental = window.findChild<QMenu*>("experimental_");
        ASSERT_NE(experimental, nullptr);
        QAction* bogus = nullptr;
        for (QAction* a : experimental->actions())
            if (a->text() == "Bogus Sand/Gravel Logs") bogus = a;
        ASSERT_NE(bogus, nullptr);
        // Unattended the options dialog confirms its block as it stands and
        // saves it; then the dispatcher runs the other command's routine.
        bogus->trigger();
        EXPECT_EQ(kind, 3);
        // A second store reads the file from disk, so the value proves the save and not just the
        // one in memory.
        ini_store saved(user_folder + "MenuSettings.ini");
        EXPECT_EQ(saved.read_string("RANDOM_QUARRY_LOG", "COUNT", ""), "7");

        window.window_action("execution_history_")->trigger();
        EXPECT_EQ(histories, 1);

        // The Piper item names no command of the dispatcher's and has no
        // options block: the dispatcher answers it, with no dialog first.
        {
            message_scope messages;
            int dialogs = 0;
            // The real hook is kept and put back after the Piper item. The counting one returns
            // true, as a confirmed dialog would, so the command would still go on if it were
            // asked.
            const auto show_options = core_ui_hooks().main_menu.show_menu_options;
            core_ui_hooks().main_menu.show_menu_options = [&dialogs](const std::string&) { return ++dialogs, true; };
            window.window_action("logs_to_piper_")->trigger();
            EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Unrecognized Primary Command: LOGS2PIPER"}));
            EXPECT_EQ(dialogs, 0);
            core_ui_hooks().main_menu.show_menu_options = show_options;
        }

        // A command whose routine is not built says so.
        message_scope messages;
        // Both hooks answer true because the menu file written above has no block for InfoBase;
        // the item then gets past its options to the dispatcher.
        core_ui_hooks().main_menu.show_menu_options = [](const std::string&) { return true; };
        core_ui_hooks().main_menu.menu_defined = [](const std::string&) { return true; };
        for (QAction* a : experimental->actions())
            if (a->text() == "InfoBase") a->trigger();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"INFOBASE is not available in this build."}));
        close_window(window);
    }
    // The replaced hooks would otherwise stay in place for the tests that follow.
    core_ui_hooks().main_menu = {};
    clear_registered_routines();
}

TEST(MainWindowCommands, TheEmptyPlotWindowIsTheRegisteredPlotWindowRoutine)
{
    start();
    clear_registered_routines();
    bind_main_window_commands();
    TOV window;
    {
        message_scope messages;
        window.window_action("vistral_2d_")->trigger();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Vistral/2D is not available in this build."});
    }
    // The expected file name is empty, so a different start value shows that the routine really
    // was called.
    std::string file = "<none>";
    double w = 0, h = 0, scale = 0;
    register_routine(routine::show_plot_window, [&](const std::string& f, double wf, double hf, double s) {
        file = f;
        w = wf;
        h = hf;
        scale = s;
    });
    // The same window and binding now reach the new routine, so it is looked up when the item
    // runs, not when the commands are bound.
    window.window_action("vistral_2d_")->trigger();
    EXPECT_EQ(file, "");
    EXPECT_DOUBLE_EQ(w, 0.9);
    EXPECT_DOUBLE_EQ(h, 0.9);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    close_window(window);
    core_ui_hooks().main_menu = {};
    clear_registered_routines();
}
