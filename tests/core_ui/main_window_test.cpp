/*
 * Runs a real TOV window through start-up, mode switches, hints, menus and closing, and checks
 * what it shows and what it stores. The window tests begin with start_window_with, which replaces
 * the global settings store and project object, and then construct the window. An ordinary close
 * saves and frees that store, so results after a close are read from the ini file through
 * stored(), while tests with the window still open read settings_store directly. The last two
 * tests look at how closing the main window affects the program's other windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/ui/help_viewer.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_registration.h"
#include "tests/core_ui/main_window_test_support.h"
#include "tests/support/test_env.h"

// The tests create widgets, which need a QApplication and not just a QCoreApplication. It keeps
// the reference to argc, so the caller's variable must outlive it.
QCoreApplication* make_test_application(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {
// A fresh user folder with a settings store holding the given GENERAL
// values, and the project object over it.
void start_window_with(std::initializer_list<std::pair<const char*, const char*>> general)
{
    test_env::fresh_user_folder();
    // The main window's hint line, as the program registers it.
    register_core_ui();
    // Set on each start because the caption test changes the product code, and that value would
    // otherwise carry over into later tests.
    product_code = "OV2006";
    batch_mode = false;
    open_settings();
    // Written before the caller's values, so a test can still override it through the list.
    settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
    for (const auto& [key, value] : general) settings_store->write_string("GENERAL", key, value);
    global_obj = std::make_unique<TGlobalObj>();
}

using main_window_test::close_window;

// Opens the file afresh instead of using settings_store, so it shows what was really saved and
// works when the store is null. The default "<missing>" tells a key that was never written from
// one holding an empty value.
std::string stored(const char* key)
{
    ini_store saved(user_folder + "MenuSettings.ini");
    return saved.read_string("GENERAL", key, "<missing>");
}
} // namespace

TEST(MainWindow, StartingTabFollowsTheStoredMode)
{
    // Of these values only "2" opens the qu_page; "3" and "7" show that other numbers fall back to
    // the bm_page.
    struct { const char* stored; TOV::page_index page; } cases[] = {
        {"1", TOV::bm_page}, {"2", TOV::qu_page}, {"3", TOV::bm_page}, {"7", TOV::bm_page}};
    for (const auto& c : cases) {
        // The store has to be set up anew for each case, since the close of the previous window
        // freed it.
        start_window_with({{"MAIN_MENU", c.stored}});
        TOV window;
        EXPECT_EQ(window.current_page(), c.page) << c.stored;
        close_window(window);
    }
}

TEST(MainWindow, CloseWritesTheWindowStateAndSavesTheSettings)
{
    // The stored mode is 1 and the window is switched before closing, so the "2" read back can
    // only come from the close path, not from these starting values.
    start_window_with({{"MAIN_MENU", "1"}, {"MAIN_MENU_WIDTH", "640"}, {"MAIN_MENU_HEIGHT", "480"},
                {"MAIN_MENU_LEFT", "-20"}, {"MAIN_MENU_TOP", "-5"}});
    {
        TOV window;
        window.switch_to_quenmark_utilities();
        close_window(window);
    }
    EXPECT_EQ(settings_store, nullptr) << "the close frees the store";
    EXPECT_EQ(stored("MAIN_MENU"), "2");
    EXPECT_EQ(stored("MAIN_MENU_WIDTH"), "640");
    EXPECT_EQ(stored("MAIN_MENU_HEIGHT"), "480");
    EXPECT_EQ(stored("MAIN_MENU_LEFT"), "0") << "a negative left starts at 0";
    EXPECT_EQ(stored("MAIN_MENU_TOP"), "0");
    EXPECT_EQ(stored("DISPLAY_PROJECT_SETTINGS"), "0");
    // The file takes its name from the product code set in start_window_with. Only its length is
    // checked, not its content.
    EXPECT_EQ(test_env::read_file(user_folder + "OV2006.CN1").size(), 101u);
}

TEST(MainWindow, ClosingFromTheTablesPageKeepsTheStoredMode)
{
    start_window_with({{"MAIN_MENU", "2"}});
    {
        TOV window;
        // The page constant is used as a tab index, so the order of the tabs and the values of
        // page_index have to agree.
        window.findChild<QTabBar*>("PageControl")->setCurrentIndex(TOV::tables_page);
        EXPECT_EQ(window.current_page(), TOV::tables_page);
        close_window(window);
    }
    EXPECT_EQ(stored("MAIN_MENU"), "2");
}

TEST(MainWindow, AfterRestoringDefaultsTheCloseWritesNoWindowState)
{
    start_window_with({{"MAIN_MENU", "2"}});
    {
        TOV window;
        window.switch_to_borehole_manager();
        // Sets the flag directly, without the question. The mode was switched away from the stored
        // 2 first, so a close that wrote its state would be noticed.
        window.restore_pending = true;
        close_window(window);
    }
    EXPECT_EQ(stored("MAIN_MENU"), "2");
    EXPECT_EQ(stored("MAIN_MENU_WIDTH"), "<missing>");
}

TEST(MainWindow, CaptionFollowsTheProductCode)
{
    start_window_with({});
    {
        TOV window;
        EXPECT_TRUE(window.windowTitle().startsWith("Orvane/2006 - Revision "));
        close_window(window);
    }
    start_window_with({});
    // Has to come after start_window_with, which resets the code to OV2006, and before the
    // constructor, as the caption is checked straight after it.
    product_code = "GEOUTIL";
    TOV other;
    EXPECT_EQ(other.windowTitle(), "Quenmark Utilities / 2006");
    close_window(other);
}

TEST(MainWindow, RestoreMenuSettingsAnsweredNoChangesNothing)
{
    start_window_with({{"MAIN_MENU", "2"}, {"KEPT", "x"}});
    TOV window;
    {
        message_scope recorder;
        recorder.answer = dialog_result::no;
        window.RestoreDefaultSettings();
        // ASSERT rather than EXPECT, because the lines below index the first question and must not
        // run on an empty list.
        ASSERT_EQ(recorder.questions.size(), 1u);
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(recorder.questions[0].text.rfind("Are you sure that you want to restore all program settings", 0), 0u);
        EXPECT_EQ(recorder.questions[0].caption, "Restoration Confirmation");
        EXPECT_EQ(recorder.questions[0].kind, dialog_kind::error) << "the stop icon";
    }
    EXPECT_FALSE(window.restore_pending);
    ASSERT_NE(settings_store, nullptr) << "the window is still open";
    EXPECT_EQ(settings_store->read_string("GENERAL", "KEPT", ""), "x");
    close_window(window);
}

TEST(MainWindow, RestoreMenuSettingsAnsweredYesClosesWithoutTheWindowState)
{
    start_window_with({{"MAIN_MENU", "2"}});
    int defaults_made = 0;
    // A static can be used in a lambda without being captured, which lets the hook below reach the
    // local count.
    static int* counter = nullptr;
    counter = &defaults_made;
    core_hooks().create_default_settings = [] { ++*counter; };
    {
        TOV window;
        message_scope recorder;
        recorder.answer = dialog_result::yes;
        window.switch_to_borehole_manager();
        window.RestoreDefaultSettings();
        // There is no close_window call here: answering yes makes the window close itself, and
        // this delivers what that posts.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.restore_pending);
    }
    // Cleared because the hook would otherwise go on pointing at defaults_made after the test has
    // returned.
    core_hooks().create_default_settings = nullptr;
    EXPECT_EQ(defaults_made, 1);
    EXPECT_EQ(settings_store, nullptr) << "the close saved and freed the store";
    EXPECT_EQ(stored("MAIN_MENU"), "2") << "no window state is written after a restore";
}

TEST(MainWindow, HintsThatNameHelpTopicsBecomeTheCurrentTopic)
{
    start_window_with({});
    TOV window;
    EXPECT_EQ(window.current_help_topic(), ":Intro");
    // The rows share one window and depend on their order. The first sets ":Help/About"; a lone
    // colon, plain text and an empty hint must leave it standing; the last replaces it.
    struct { const char* hint; const char* topic; } cases[] = {
        {":Help/About", ":Help/About"}, {":", ":Help/About"}, {"plain hint", ":Help/About"}, {"", ":Help/About"},
        {":Borehole-Manager", ":Borehole-Manager"}};
    for (const auto& c : cases) {
        window.ShowHint(c.hint);
        EXPECT_EQ(window.current_help_topic(), c.topic) << c.hint;
    }
    close_window(window);
}

TEST(MainWindow, SpeedButtonsStandAtTheLeftUnlessOnTop)
{
    start_window_with({{"DISPLAY_SPEED_BUTTONS", "1"}, {"SPEED_BUTTONS_ON_TOP", "0"}});
    TOV window;
    auto* bar = window.findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    settings_store->write_bool("GENERAL", "SPEED_BUTTONS_ON_TOP", true);
    // The open window takes up a changed button setting when switch_primary_mode runs, so the call
    // follows each write.
    window.switch_primary_mode();
    EXPECT_EQ(window.toolBarArea(bar), Qt::TopToolBarArea);
    settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", false);
    window.switch_primary_mode();
    EXPECT_TRUE(bar->isHidden());
    close_window(window);
}

TEST(MainWindow, WindowMenuFindsAPlotWindowWhoseCaptionHoldsAnAmpersand)
{
    start_window_with({});
    TOV window;
    QWidget plot;
    // This property marks a top-level widget as a plot window, so an ordinary QWidget can play the
    // part.
    plot.setProperty("ov_plot_window", true);
    plot.setWindowTitle("Sand & Gravel.vs6");
    plot.show();
    plot.showMinimized();
    window.window_Update();
    auto* menu = window.findChild<QMenu*>("window_");
    ASSERT_NE(menu, nullptr);
    // Three entries are there without any plot, so the plot's entry is the fourth, at index 3.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), "Sand & Gravel.vs6");
    // The menu shows the caption with its first "&" taken as a mnemonic.
    window.WindowItemClick("Sand && Gravel.vs6");
    window.WindowItemClick("&sand & gravel.VS6");
    EXPECT_FALSE(plot.isMinimized());
    plot.close();
    // The closed plot still exists as a local and is merely hidden, so the menu must leave out
    // hidden plots to fall back to three entries.
    window.window_Update();
    EXPECT_EQ(menu->actions().size(), 3);
    close_window(window);
}

TEST(HelpViewer, AMissingHelpPageIsReported)
{
    test_env::fresh_user_folder();
    program_folder = test_env::make_folder("help_prog");
    message_scope messages;
    show_help_contents();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "The help page " + program_folder + "Help/index.htm is not installed.");
    std::filesystem::create_directories(program_folder + "Help");
    // The name differs in case from the index.htm in the message, so the page is found only if the
    // search ignores case.
    test_env::write_file(program_folder + "Help/INDEX.HTM", "<html>contents</html>");
    show_help_contents();
    EXPECT_EQ(messages.texts().size(), 1u) << "found without regard to case, nothing reported";
}

TEST(MainWindow, ClosingEndsTheProgramWithTheHelpWindowAndEveryOtherWindow)
{
    // The Help window and a second window of the program stay open while
    // the message loop runs; File > Close ends the loop and closes both.
    start_window_with({});
    TOV window;
    // Queued, so that quit runs from the event loop after the close handling has returned, not in
    // the middle of it.
    QObject::connect(&window, &TOV::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    QPointer<QTextBrowser> help = new QTextBrowser;
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle("Orvane/2006 Help");
    help->show();
    QWidget other;
    other.setWindowTitle("Another window");
    other.show();
    QCoreApplication::processEvents();
    // The zero timer fires once exec() is running; quit has no effect on a loop that has not
    // started.
    QTimer::singleShot(0, &window, [&window] { window.window_action("close_")->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(other.isVisible());
    // WA_DeleteOnClose deletes through a deferred event. With the loop ended, such events are sent
    // explicitly so that the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(help.isNull()) << "the Help window was closed (and so deleted)";
    EXPECT_EQ(settings_store, nullptr) << "the close ran its ordinary way";
}

TEST(MainWindow, AWindowThatRefusesToCloseKeepsTheProgramRunning)
{
    // The close query's answer holds: a plot window that keeps itself open
    // keeps the main window open, and no other window is closed.
    start_window_with({});
    TOV window;
    bool ended = false;
    QObject::connect(&window, &TOV::closed, [&ended] { ended = true; });
    window.show();
    QWidget other;
    other.show();
    struct refusing : QWidget {
        // Ignoring the event makes QWidget::close() return false and leaves the widget visible,
        // which is the refusal the main window has to respect.
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    } plot;
    plot.setProperty("ov_plot_window", true);
    plot.show();
    QCoreApplication::processEvents();
    window.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(ended);
    EXPECT_TRUE(other.isVisible());
    // hide() sends no close event, so the plot cannot refuse it, and once hidden it no longer
    // holds up the second close.
    plot.hide();
    window.close();
    QCoreApplication::processEvents();
}
