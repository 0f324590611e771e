#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/ui/main_window.h"
#include "tests/support/test_env.h"

QCoreApplication* make_test_application(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {
// A fresh user folder with a settings store holding the given GENERAL
// values, and the project object over it.
void start_with(std::initializer_list<std::pair<const char*, const char*>> general)
{
    test_env::fresh_user_folder();
    product_code = "OV2006";
    batch_mode = false;
    open_settings();
    settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
    for (const auto& [key, value] : general) settings_store->write_string("GENERAL", key, value);
    global_obj = std::make_unique<TGlobalObj>();
}

void close_window(TOV& window)
{
    window.close();
    QCoreApplication::processEvents();
}

std::string stored(const char* key)
{
    ini_store saved(user_folder + "MenuSettings.ini");
    return saved.read_string("GENERAL", key, "<missing>");
}
} // namespace

TEST(MainWindow, StartingTabFollowsTheStoredMode)
{
    struct { const char* stored; TOV::page_index page; } cases[] = {
        {"1", TOV::bm_page}, {"2", TOV::qu_page}, {"3", TOV::bm_page}, {"7", TOV::bm_page}};
    for (const auto& c : cases) {
        start_with({{"MAIN_MENU", c.stored}});
        TOV window;
        EXPECT_EQ(window.current_page(), c.page) << c.stored;
        close_window(window);
    }
}

TEST(MainWindow, CloseWritesTheWindowStateAndSavesTheSettings)
{
    start_with({{"MAIN_MENU", "1"}, {"MAIN_MENU_WIDTH", "640"}, {"MAIN_MENU_HEIGHT", "480"},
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
    EXPECT_EQ(test_env::read_file(user_folder + "OV2006.CN1").size(), 101u);
}

TEST(MainWindow, ClosingFromTheTablesPageKeepsTheStoredMode)
{
    start_with({{"MAIN_MENU", "2"}});
    {
        TOV window;
        window.findChild<QTabBar*>("PageControl")->setCurrentIndex(TOV::tables_page);
        EXPECT_EQ(window.current_page(), TOV::tables_page);
        close_window(window);
    }
    EXPECT_EQ(stored("MAIN_MENU"), "2");
}

TEST(MainWindow, AfterRestoringDefaultsTheCloseWritesNoWindowState)
{
    start_with({{"MAIN_MENU", "2"}});
    {
        TOV window;
        window.switch_to_borehole_manager();
        window.restore_pending = true;
        close_window(window);
    }
    EXPECT_EQ(stored("MAIN_MENU"), "2");
    EXPECT_EQ(stored("MAIN_MENU_WIDTH"), "<missing>");
}

TEST(MainWindow, CaptionFollowsTheProductCode)
{
    start_with({});
    {
        TOV window;
        EXPECT_TRUE(window.windowTitle().startsWith("Orvane/2006 - Revision "));
        close_window(window);
    }
    start_with({});
    product_code = "GEOUTIL";
    TOV other;
    EXPECT_EQ(other.windowTitle(), "Quenmark Utilities / 2006");
    close_window(other);
}
