#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_menu.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_registration.h"
#include "core/ui/ui_services.h"
#include "core/ui/version_check.h"
#include "tests/core_ui/main_window_test_support.h"
#include "tests/support/test_env.h"

namespace {
// A fresh user folder and settings store with the given GENERAL values.
void start_with(std::initializer_list<std::pair<const char*, const char*>> general = {})
{
    // Must run before a TOV is created. Within it, open_settings has to precede the writes, which
    // go through settings_store; a window closed by an earlier test may have left that pointer
    // null.
    test_env::fresh_user_folder();
    // The main window's hint line, as the program registers it.
    register_core_ui();
    product_code = "OV2006";
    batch_mode = false;
    experimental_mode = false;
    program_folder = test_env::make_folder("menu_prog");
    open_settings();
    settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
    settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", true);
    settings_store->write_bool("GENERAL", "SPEED_BUTTONS_ON_TOP", true);
    settings_store->write_bool("GENERAL", "SHOW_TAB_ICONS", true);
    settings_store->write_bool("GENERAL", "MAIN_MENU_ICONS", true);
    // The caller's values are written last, so they win over the defaults above when a key is
    // given in both.
    for (const auto& [key, value] : general) settings_store->write_string("GENERAL", key, value);
    global_obj = std::make_unique<TGlobalObj>();
}

using main_window_test::close_window;

// What the hooks were asked to do, in order: "options MENU" and "run
// COMMAND", and the other services by name.
struct hook_recorder {
    // Grows in the order of the calls, so comparing the whole vector also proves that a dialog was
    // asked before its command ran.
    std::vector<std::string> calls;
    // The answer the dialog hooks give. They read it through this at the time of the call, so a
    // test can change it between two triggers.
    bool confirm = true;
    hook_recorder()
    {
        // h refers to the program-wide hooks and the lambdas hold this, so the recorder must be
        // alive whenever an item is triggered.
        main_window_command_services& h = core_ui_hooks().main_menu;
        h.show_menu_options = [this](const std::string& menu) {
            calls.push_back("options " + menu);
            return confirm;
        };
        h.execute_subroutine = [this](const std::string& command) { calls.push_back("run " + command); };
        h.show_empty_plot_window = [this] { calls.push_back("plot window"); };
        h.show_striplog_2d_designer = [this] {
            calls.push_back("2D designer");
            return confirm;
        };
        h.show_striplog_3d_designer = [this] {
            calls.push_back("3D designer");
            return confirm;
        };
        h.show_borehole_status_map = [this] { calls.push_back("status map"); };
        // Both parameters are in and out: the proposed file name is recorded before it is
        // overwritten with the chosen one.
        h.show_image_calibrator = [this](std::string& file, std::array<double, 4>& values) {
            calls.push_back("calibrator " + file);
            file = "/data/calibrated.bmp";
            // The numbers cover different cases of formatting: a short fraction, a negative value,
            // a thousand that needs grouping, and a seventh decimal that rounds 0.1234567 up to
            // 0.123457.
            values = {1.5, -2.25, 1000, 0.1234567};
        };
        h.run_jeff_grid = [this] { calls.push_back("jeff grid"); };
    }
    // Empties all the main menu services instead of bringing back earlier ones, so no lambda is
    // left holding a pointer to a recorder that is gone.
    ~hook_recorder() { core_ui_hooks().main_menu = {}; }
};

// The items of a menu as their captions, "-" for a divider.
std::vector<std::string> captions(const QMenu* menu)
{
    // Hidden and disabled actions are listed too; a test that cares about those states asks the
    // action itself.
    std::vector<std::string> out;
    for (const QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Searches by object name, because captions repeat: the borehole manager and the utilities both
// have a "&File" menu. Submenus are not searched, and an unknown name gives null.
QMenu* top_menu(TOV& window, const char* name)
{
    for (QAction* a : window.menuBar()->actions())
        if (QMenu* m = a->menu<QMenu*>(); m && m->objectName() == name) return m;
    return nullptr;
}

// The caption must match in full, including the & of the shortcut key and the trailing dots. The
// first match is returned, or null.
QAction* item(const QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

// Looks up an action of the window by name. A missing one is reported as a failure, but the test
// goes on and the caller receives null.
QAction* own(TOV& window, const char* name)
{
    QAction* a = window.window_action(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

// A frame that gives a few actions by name: some in menus (with a
// submenu), some as tool buttons, as the real frames give theirs.
class fake_frame : public QWidget {
public:
    // Names of the frame's actions that were run, oldest first.
    std::vector<std::string> triggered;
    // The object name is the key by which the window finds the action. The lambda keeps the name
    // pointer and not a copy of the text, so name has to be a string that outlives the frame, such
    // as a literal.
    QAction* add(QWidget* menu, const char* name, const char* caption)
    {
        auto* a = new QAction(caption, menu);
        a->setObjectName(name);
        menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, name] { triggered.push_back(name); });
        return a;
    }
    // With a null parent this makes a top menu owned by the frame, otherwise a submenu. The cast
    // is not checked, so a parent that is given must be a QMenu.
    QMenu* menu(QWidget* parent, const char* name, const char* caption)
    {
        auto* m = parent ? static_cast<QMenu*>(parent)->addMenu(caption) : new QMenu(caption, this);
        m->setObjectName(name);
        // The heading is an action as well. Recording it shows whether the window runs the heading
        // when its own menu opens.
        connect(m->menuAction(), &QAction::triggered, this, [this, name] { triggered.push_back(name); });
        return m;
    }
    // What the frame hands to the window: its top menus here, and below them the actions offered
    // as tool buttons.
    QList<QMenu*> menus;
    QList<QAction*> buttons;
};

// Gives a small part of the borehole manager's actions, so a test can see both linked items and
// the gaps where the frame has nothing. new_log_ is reachable only through tool_buttons and
// Backup_ only through the File menu, which exercises both places the window searches.
class fake_bm : public fake_frame, public borehole_manager_frame_host {
public:
    explicit fake_bm(QWidget* parent)
    {
        setParent(parent);
        QMenu* file = menu(nullptr, "file_", "&File");
        add(file, "new_project_", "&New Project ...");
        QMenu* import = menu(file, "import_", "&Import");
        add(import, "import_las_", "&LAS ...");
        add(file, "Backup_", "&Backup ...");
        menus = {file};
        auto* log = new QAction("New Borehole", this);
        log->setObjectName("new_log_");
        connect(log, &QAction::triggered, this, [this] { triggered.push_back("new_log_"); });
        buttons = {log};
    }
    QWidget* widget() override { return this; }
    void FormCloseQuery(bool&) override {}
    void dsBoreholeStateChange() override {}
    QList<QMenu*> main_menus() override { return menus; }
    QList<QAction*> tool_buttons() override { return buttons; }
};

// Gives two top menus and no tool buttons. recent_ is a plain action here, although the window
// presents it as a menu, and the caption of gs3d_ differs from the one the window shows.
class fake_qu : public fake_frame, public utilities_frame_host {
public:
    explicit fake_qu(QWidget* parent)
    {
        setParent(parent);
        QMenu* file = menu(nullptr, "file_", "&File");
        add(file, "new_", "&New ...");
        add(file, "recent_", "&Recent");
        QMenu* stats = menu(nullptr, "geostatistics_", "&GeoStatistics");
        add(stats, "gs3d_", "3D Geostatistics");
        menus = {file, stats};
    }
    // From here to cell() are the answers the host interface demands: not modified, and one row
    // with empty text.
    QWidget* widget() override { return this; }
    void new_datasheet(int) override {}
    int modified_flag() const override { return 0; }
    void set_modified_flag(int) override {}
    void save_Execute() override {}
    std::vector<std::string> title_row() const override { return {}; }
    int row_count() const override { return 1; }
    std::string cell(int, int) const override { return {}; }
    QList<QMenu*> main_menus() override { return menus; }
};

// Declare it before the TOV. The factories then run during the window's construction and fill bm
// and qu, and since locals are destroyed in reverse order, the hooks stay in place until the
// window is gone.
struct frames_installed {
    fake_bm* bm = nullptr;
    fake_qu* qu = nullptr;
    frames_installed()
    {
        // Each lambda stores the new frame and returns the same pointer, as an assignment yields
        // the value assigned. The window passes itself or one of its widgets as the parent, so the
        // recorder does not delete the frames.
        core_ui_hooks().frames = {[this](QWidget* p) { return bm = new fake_bm(p); },
                                [this](QWidget* p) { return qu = new fake_qu(p); }, nullptr};
    }
    ~frames_installed() { core_ui_hooks().frames = {}; }
};
} // namespace

TEST(MainMenu, TheWindowsOwnMenusHoldTheirItemsInOrder)
{
    start_with();
    TOV window;
    const std::vector<std::string> tools = {"Main Menu Configuration Wizard ...", "-", "General Preferences ...", "-",
                                            "Import Menu Settings ...", "Export Menu Settings  ...",
                                            "Restore Menu Settings"};
    // Captions are compared letter by letter, including the two spaces in "Export Menu Settings
    // ...".
    EXPECT_EQ(captions(top_menu(window, "tools_")), tools);
    const std::vector<std::string> help = {"Contents ...", "Tutorials ...", "-", "Online Information", "Download", "-",
                                           "Execution History", "-", "About"};
    EXPECT_EQ(captions(top_menu(window, "help_")), help);
    QMenu* online = window.findChild<QMenu*>("help_online_");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(captions(online), (std::vector<std::string>{"Check For Updates ...", "Quenmark Home Page ...",
                                                          "Orvane Support Page ...", "Revisions List ..."}));
    EXPECT_EQ(captions(window.findChild<QMenu*>("help_download_")),
              (std::vector<std::string>{"Orvane - Latest Version", "User Manual (Printable)"}));
    EXPECT_EQ(captions(top_menu(window, "window_")), (std::vector<std::string>{"Tile", "Cascade", "-"}));

    // The menu bar: the frames' menus first, then Tools, Window,
    // Experimental and Help.
    std::vector<std::string> bar;
    // The bar lists experimental_ although start_with turned that mode off: menus that do not
    // apply are hidden, not left out.
    for (QAction* a : window.menuBar()->actions()) bar.push_back(a->menu<QMenu*>()->objectName().toStdString());
    // 31 is 11 borehole menus (0 to 10), 16 utilities menus (11 to 26) and 4 of the window's own
    // (27 to 30). The assertion stops the test here if the count is off, so the fixed indexes
    // below stay in range.
    ASSERT_EQ(bar.size(), 31u);
    EXPECT_EQ(bar[0], "BM.file_");
    EXPECT_EQ(bar[10], "BM.aquifers_");
    EXPECT_EQ(bar[11], "QU.file_");
    EXPECT_EQ(bar[26], "QU.grafix_");
    EXPECT_EQ((std::vector<std::string>(bar.begin() + 27, bar.end())),
              (std::vector<std::string>{"tools_", "window_", "experimental_", "help_"}));
    close_window(window);
}

TEST(MainMenu, ActionsWithoutAHandlerAreDisabledAndHeadingsStayEnabled)
{
    start_with();
    TOV window;
    // Utilities menus are hidden on the borehole page, so the visibility check on QU.edit_ needs
    // this switch first.
    window.switch_to_quenmark_utilities();
    // The utilities Edit menu shows "Project Dimensions ..." disabled even
    // when the frame gives none of its own items.
    QMenu* edit = top_menu(window, "QU.edit_");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->menuAction()->isVisible());
    // One caption and six dividers: items the frame does not supply are left out, but the dividers
    // between them remain.
    ASSERT_EQ(captions(edit), (std::vector<std::string>{"Project Dimensions ...", "-", "-", "-", "-", "-", "-"}));
    EXPECT_FALSE(edit->actions()[0]->isEnabled());
    for (const char* name : {"view_", "project_dimensions_", "download_help_", "download_html_help_",
                             "project_settings_expand_", "project_folder_collapse_"})
        EXPECT_FALSE(own(window, name)->isEnabled()) << name;
    // Headings such as tools_ and help_online_ have no command of their own. If they were disabled
    // like the items above, their menus could not be opened.
    for (const char* name : {"tools_", "help_", "help_online_", "help_download_", "window_", "close_", "about_"})
        EXPECT_TRUE(own(window, name)->isEnabled()) << name;
    close_window(window);
}

TEST(MainMenu, ItemsRunTheirCommandsThroughTheHooks)
{
    start_with();
    experimental_mode = true;
    TOV window;
    QMenu* experimental = top_menu(window, "experimental_");
    ASSERT_NE(experimental, nullptr);
    // One row is one trigger: the action, the answer the dialogs give, and the hook calls expected
    // in order. Answering false cuts the sequence after the dialog, so compile_kcl_ leaves just
    // "options KCL". Commands without a dialog, such as HISTORY, run with either answer.
    // MultiLog3dAction shares the 3D designer with striplog_3d_ but runs LOG_FENCE. An empty list
    // means that the item reaches none of the recorded hooks.
    struct {
        QAction* action;
        bool confirm;
        std::vector<std::string> calls;
    } cases[] = {
        {own(window, "compile_kcl_"), true, {"options KCL", "run KCL"}},
        {own(window, "compile_kcl_"), false, {"options KCL"}},
        {own(window, "import_settings_"), true, {"options MENU_IMPORT", "run MENU_IMPORT"}},
        {own(window, "export_settings_"), true, {"options MENU_EXPORT", "run MENU_EXPORT"}},
        {own(window, "extract_idata_"), true, {"options EXTRACT_IDATA", "run EXTRACT_IDATA"}},
        {own(window, "idata_surface_"), true, {"options IDATA_SURFACE", "run IDATA_SURFACE"}},
        {own(window, "pdata_surface_"), true, {"options PDATA_SURFACE", "run PDATA_SURFACE"}},
        {own(window, "execution_history_"), true, {"run HISTORY"}},
        {own(window, "execution_history_"), false, {"run HISTORY"}},
        {own(window, "striplog_2d_"), true, {"2D designer", "run STRIPLOG_2D"}},
        {own(window, "striplog_3d_"), true, {"3D designer", "run STRIPLOG_3D"}},
        {own(window, "MultiLog3dAction"), true, {"3D designer", "run LOG_FENCE"}},
        {own(window, "MultiLog3dAction"), false, {"3D designer"}},
        {own(window, "vistral_2d_"), true, {"plot window"}},
        {item(experimental, "Bogus Sand/Gravel Logs"), true, {"options RANDOM_QUARRY_LOG", "run BOGUS_SAND_GRAVEL"}},
        {item(experimental, "Bogus Sand/Gravel Logs"), false, {"options RANDOM_QUARRY_LOG"}},
        {item(experimental, "Drainage Grid"), false, {"run DRAINAGE_GRID"}},
        {item(experimental, "InfoBase"), false, {"run INFOBASE"}},
        {item(experimental, "EM-38"), true, {"options EM38", "run EM38"}},
        {item(experimental, "XLS -> BM XYZ"), true, {"options XLS2BMXYZ", "run XLS2BMXYZ"}},
        {item(experimental, "Rose Diagram ..."), true, {"options LOGS2ROSE", "run LOGS2ROSE"}},
        {item(experimental, "&Piper Diagram ..."), true, {"options LOGS2PIPER", "run LOGS2PIPER"}},
        {item(experimental, "Mapette"), true, {"status map"}},
        {item(experimental, "JeffGrid"), true, {"jeff grid"}},
        {item(experimental, "Cubette"), true, {}},
        {item(experimental, "Raise Exception"), true, {}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr);
        // A new recorder per row starts with an empty list. It is installed long after the window
        // was built, which works because the items fetch their service at the moment of the
        // trigger.
        hook_recorder hooks;
        hooks.confirm = c.confirm;
        c.action->trigger();
        EXPECT_EQ(hooks.calls, c.calls) << c.action->text().toStdString() << " confirm=" << c.confirm;
    }
    close_window(window);
}

TEST(MainMenu, CalibrateImageShowsTheFileAndTheFourValues)
{
    start_with();
    experimental_mode = true;
    TOV window;
    hook_recorder hooks;
    message_scope messages;
    item(top_menu(window, "experimental_"), "Calibrate Image")->trigger();
    // The dialog is offered the sample picture in the program folder as its starting file; the
    // message below shows the name it gave back.
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"calibrator " + program_folder + "Samples/tank_farm_airphoto.bmp"});
    // format_real with 6 decimals: grouped, trailing zeros cut to one.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"/data/calibrated.bmp 1.5 -2.25 1,000.0 0.123457"});
    close_window(window);
}

TEST(MainMenu, AnItemWhoseServiceIsMissingSaysSo)
{
    start_with();
    TOV window;
    // Cleared after the window is built, so the items exist and find their services empty when
    // triggered. The first missing step is the one named: compile_kcl_ stops at its options
    // dialog, while execution_history_ has none and stops at the command.
    core_ui_hooks().main_menu = {};
    message_scope messages;
    own(window, "compile_kcl_")->trigger();
    own(window, "execution_history_")->trigger();
    own(window, "vistral_2d_")->trigger();
    own(window, "striplog_2d_")->trigger();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"The options dialog of KCL is not available in this build.",
                                                          "HISTORY is not available in this build.",
                                                          "Vistral/2D is not available in this build.",
                                                          "The 2D striplog designer is not available in this build."}));
    close_window(window);
}

TEST(MainMenu, ModeActionsSwitchTheMainPage)
{
    start_with();
    TOV window;
    own(window, "quenmark_utilities_")->trigger();
    EXPECT_EQ(window.current_page(), TOV::qu_page);
    // The tab bar is checked besides current_page, since the two could drift apart; tab positions
    // and page_index share the same numbers.
    EXPECT_EQ(window.findChild<QTabBar*>("PageControl")->currentIndex(), TOV::qu_page);
    own(window, "borehole_manager_")->trigger();
    EXPECT_EQ(window.current_page(), TOV::bm_page);
    close_window(window);
}

TEST(MainMenu, GeneralPreferencesApplyOnlyWhenConfirmed)
{
    start_with();
    TOV window;
    auto* bar = window.findChild<QToolBar*>("ToolBar");
    // isHidden() tells whether the bar itself was hidden. isVisible() would be false here in any
    // case, because the window is not shown.
    ASSERT_FALSE(bar->isHidden());
    hook_recorder hooks;
    // The options dialog stands in: it stores the new preference.
    core_ui_hooks().main_menu.show_menu_options = [&hooks](const std::string& menu) {
        hooks.calls.push_back("options " + menu);
        settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", false);
        return hooks.confirm;
    };
    hooks.confirm = false;
    own(window, "general_preferences_")->trigger();
    EXPECT_FALSE(bar->isHidden()) << "cancelled: nothing is applied";
    hooks.confirm = true;
    own(window, "general_preferences_")->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"options PREFERENCES", "options PREFERENCES"}));
    close_window(window);
}

TEST(MainMenu, TheWizardItemRunsTheWizardScriptAndReappliesThePreferences)
{
    start_with();
    TOV window;
    auto* bar = window.findChild<QToolBar*>("ToolBar");
    // Changed directly in the store, so the bar does not react yet. It is hidden later only
    // because the wizard item reapplies the preferences.
    settings_store->write_bool("GENERAL", "DISPLAY_SPEED_BUTTONS", false);
    message_scope messages;
    own(window, "main_menu_wizard_")->trigger();
    // The new program folder holds no script, so the wizard ends with this message, and the
    // preferences are applied all the same.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Error: " + program_folder + "Tables/Wizard_01.txt file does not exist."});
    EXPECT_TRUE(bar->isHidden());
    close_window(window);
}

TEST(MainMenu, ProgramsAndHelpPagesAreLookedForInTheProgramFolder)
{
    start_with();
    TOV window;
    // The program folder was just made by start_with and holds none of these files, so each of the
    // four triggers must leave one message, in the order of the calls.
    message_scope messages;
    own(window, "vistral_3d_")->trigger();
    own(window, "folioset_")->trigger();
    own(window, "help_contents_")->trigger();
    own(window, "TutorialsAction")->trigger();
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Unabled to execute " + program_folder + "Vistrex3D2006.  Error#2.",
                                        "Unabled to execute " + program_folder + "Folioset2006.  Error#2.",
                                        "The help page " + program_folder + "Help/index.htm is not installed.",
                                        "The help page " + program_folder +
                                            "Help/what_would_you_like_to_do.htm is not installed."}));
    close_window(window);
    // The installed Help folder holds the tutorials page.
    const std::filesystem::path installed =
        std::filesystem::path(test_env::source_root()) / "Help";
    EXPECT_TRUE(std::filesystem::is_regular_file(installed / "what_would_you_like_to_do.htm"));
}

namespace {
// Records the web addresses handed to the desktop.
class url_recorder : public QObject {
    Q_OBJECT
public:
    // Qt keeps one handler per scheme for the whole process and calls it by the slot's name, so
    // "open" must match the slot below. While the recorder lives, web addresses come here and no
    // browser starts.
    url_recorder()
    {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    // Both schemes are released again, as later addresses would otherwise go to an object that no
    // longer exists.
    ~url_recorder() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    std::vector<std::string> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};
} // namespace

TEST(MainMenu, HelpPagesOpenTheirWebAddresses)
{
    start_with();
    // The address of the revisions list comes from the settings, so it can be given a value that
    // differs from the built-in pages and be recognised among the opened ones.
    settings_store->write_string("GENERAL", revision_history_address_key, "https://example.org/revisions.htm");
    TOV window;
    url_recorder urls;
    for (const char* name : {"help_home_page_", "help_support_", "help_revisions_", "download_orvane_",
                             "download_manual_", "download_sx_import_"})
        own(window, name)->trigger();
    EXPECT_EQ(urls.opened, (std::vector<std::string>{
                               "https://www.quenmark.example/", "https://www.quenmark.example/orvane2006/support.htm",
                               "https://example.org/revisions.htm", download_page_address(),
                               "https://www.quenmark.example/orvane2006/orvane2006_manual.zip",
                               "https://www.quenmark.example/orvane2006/sx2ov.htm"}));
    close_window(window);
}

TEST(MainMenu, CloseAndRestoreActionsRunTheWindowsRoutines)
{
    // Starts with MAIN_MENU at 1, so that the value found in the file at the end can be told apart
    // from the one put in here.
    start_with({{"MAIN_MENU", "1"}});
    {
        TOV window;
        window.show();
        message_scope messages;
        // The answer must be set before the trigger, because the question is asked and answered
        // within it. With no, nothing is restored and the window stays open.
        messages.answer = dialog_result::no;
        own(window, "restore_settings_")->trigger();
        ASSERT_EQ(messages.questions.size(), 1u);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // text starts with these words.
        EXPECT_EQ(messages.questions[0].text.rfind("Are you sure that you want to restore", 0), 0u);
        EXPECT_TRUE(window.isVisible());
        own(window, "quenmark_utilities_")->trigger();
        own(window, "close_")->trigger();
        // Lets events that the close has posted run before the window is examined.
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(settings_store, nullptr) << "the close saved and freed the settings";
    // Reads the file afresh, since the program's store is gone. The 1 from the start has become 2
    // after the switch to the utilities, so the page in use at closing is what gets saved.
    ini_store saved(user_folder + "MenuSettings.ini");
    EXPECT_EQ(saved.read_string("GENERAL", "MAIN_MENU", ""), "2");
}

TEST(MainMenu, HintsOfHoveredItemsBecomeTheHelpTopic)
{
    start_with();
    TOV window;
    // hover() sends the same signal as the mouse would, without a visible menu.
    own(window, "about_")->hover();
    EXPECT_EQ(window.current_help_topic(), ":Help/About");
    // The hint of this item has no topic in it, so the one from about_ must remain.
    own(window, "close_")->hover();
    EXPECT_EQ(window.current_help_topic(), ":Help/About") << "a plain hint names no topic";
    close_window(window);
}

TEST(MainMenu, FrameActionsAreLinkedByName)
{
    start_with();
    frames_installed frames;
    TOV window;
    ASSERT_NE(frames.bm, nullptr);
    QMenu* bm_file = top_menu(window, "BM.file_");
    ASSERT_NE(bm_file, nullptr);
    EXPECT_EQ(bm_file->title(), "&File") << "the heading action's caption";
    // The frame's items stand at places the window fixes, between the window's own such as "Open
    // Project ...". New Borehole appears although the frame offers it as a button and not in a
    // menu. Places the frame leaves empty shrink to their dividers, hence the two in a row before
    // "&Import".
    EXPECT_EQ(captions(bm_file),
              (std::vector<std::string>{"&New Project ...", "Open Project ...", "-", "New Borehole", "-", "-",
                                        "&Import", "-",
                                        "&Backup ...", "-", "Vistral/2D", "Vistral/3D", "Folioset", "-",
                                        "Compile KCL ...", "-", "Close"}));
    // The menu holds the very action that window_action returns, not a copy, so enabling or
    // disabling it acts in both places.
    EXPECT_EQ(bm_file->actions()[1], window.window_action("open_project_"));
    QMenu* import = window.findChild<QMenu*>("BM.import_");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(captions(import), std::vector<std::string>{"&LAS ..."});

    // Items run the frame's own actions; a submenu's heading runs as it opens.
    import->actions()[0]->trigger();
    // Sending aboutToShow stands for opening the menu without putting it on the screen. The record
    // below follows the order of these three steps.
    emit import->aboutToShow();
    emit bm_file->aboutToShow();
    EXPECT_EQ(frames.bm->triggered, (std::vector<std::string>{"import_las_", "import_", "file_"}));

    // A menu of which the frame gives nothing is not shown.
    EXPECT_FALSE(top_menu(window, "BM.lithology_")->menuAction()->isVisible());
    EXPECT_TRUE(bm_file->menuAction()->isVisible());
    // Striplogs holds the window's own items, so it shows without the frame.
    EXPECT_TRUE(top_menu(window, "BM.striplogs_")->menuAction()->isVisible());
    EXPECT_EQ(captions(top_menu(window, "BM.striplogs_")),
              (std::vector<std::string>{"&Single Log (2D) ...", "&Single Log (3D) ...", "-", "Multi-Log 3D ..."}));

    // The 3D geostatistics item carries its own caption and runs the
    // frame's action.
    QMenu* geostat = top_menu(window, "QU.geostatistics_");
    ASSERT_NE(geostat, nullptr);
    // Must hold before actions()[0] is used. The frame's caption was "3D Geostatistics", so this
    // one comes from the window.
    ASSERT_EQ(captions(geostat), std::vector<std::string>{"&3-Dimensional ..."});
    geostat->actions()[0]->trigger();
    EXPECT_EQ(frames.qu->triggered, std::vector<std::string>{"gs3d_"});
    close_window(window);
}

TEST(MainMenu, MenusAndButtonsFollowTheMode)
{
    start_with();
    frames_installed frames;
    TOV window;
    auto* bar = window.findChild<QToolBar*>("ToolBar");
    std::vector<std::string> buttons;
    // Object names are compared because a button that holds a widget has no caption to go by.
    for (QAction* a : bar->actions()) buttons.push_back(a->objectName().toStdString());
    // Backup_ stands in the frame's File menu, new_log_ among its buttons:
    // both are found by name.
    EXPECT_EQ(buttons, (std::vector<std::string>{"open_project_", "new_log_", "Backup_", "new_", "recent_files_button",
                                                 "vistral_2d_", "vistral_3d_", "folioset_", "compile_kcl_",
                                                 "close_"}));
    // Positions follow the list above: 1 is new_log_ and 4 is the entry holding the recent files
    // button.
    QAction* new_log = bar->actions()[1];
    QAction* recent = bar->actions()[4];
    auto* recent_button = window.findChild<QToolButton*>("recent_files_button");
    ASSERT_NE(recent_button, nullptr);
    // Button and menu bar share one menu, so what is added to the recent files shows up in both.
    EXPECT_EQ(recent_button->menu(), window.recent_menu());
    ASSERT_NE(window.recent_menu(), nullptr);
    EXPECT_EQ(window.recent_menu()->objectName(), "QU.recent_");

    // Each row gives the page and whether the borehole and utilities sets are shown there. The
    // tables page belongs to neither, so both are hidden.
    struct {
        TOV::page_index page;
        bool bm_shown, qu_shown;
    } cases[] = {{TOV::bm_page, true, false}, {TOV::qu_page, false, true}, {TOV::tables_page, false, false}};
    for (const auto& c : cases) {
        // Goes through the tab bar, as a click would, and so also tests that a tab change reaches
        // the menus.
        window.findChild<QTabBar*>("PageControl")->setCurrentIndex(c.page);
        EXPECT_EQ(top_menu(window, "BM.file_")->menuAction()->isVisible(), c.bm_shown) << c.page;
        EXPECT_EQ(top_menu(window, "QU.file_")->menuAction()->isVisible(), c.qu_shown) << c.page;
        EXPECT_EQ(new_log->isVisible(), c.bm_shown) << c.page;
        EXPECT_EQ(recent->isVisible(), c.qu_shown) << c.page;
        // The window's own items do not depend on the page.
        EXPECT_TRUE(window.window_action("close_")->isVisible());
        EXPECT_TRUE(top_menu(window, "tools_")->menuAction()->isVisible());
    }
    // The button stands for the frame's action without hiding it from
    // the frame's own menus.
    new_log->trigger();
    EXPECT_EQ(frames.bm->triggered, std::vector<std::string>{"new_log_"});
    EXPECT_TRUE(frames.bm->buttons[0]->isVisible());
    // buttons[0] is the frame's new_log_ action. Its enabled state has to carry over to the
    // button, while its visibility does not.
    frames.bm->buttons[0]->setEnabled(false);
    EXPECT_FALSE(new_log->isEnabled()) << "the button follows the frame's action";
    close_window(window);
}

TEST(MainMenu, TheExperimentalMenuShowsOnlyInExperimentalMode)
{
    for (const bool on : {false, true}) {
        // Runs again for each round because closing a window frees the settings. It also turns the
        // mode off, so the flag is set after it and before the window is built.
        start_with();
        experimental_mode = on;
        TOV window;
        QMenu* menu = top_menu(window, "experimental_");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->menuAction()->isVisible(), on);
        EXPECT_EQ(menu->title(), "E&xperimental");
        // The size, dividers included, is the same in both rounds: the mode shows or hides the
        // heading and does not change what the menu contains.
        EXPECT_EQ(menu->actions().size(), 28);  // with "Bench Cutout"
        close_window(window);
    }
}

TEST(MainMenu, ExperimentalModeFollowsTheFileInTheHomeFolder)
{
    // module_initialisation sets program-wide values, so these are kept here and put back at the
    // end for the tests that follow.
    const std::string saved_program = program_folder, saved_user = user_folder, saved_product = product_code;
    const std::string marker = test_env::home() + "/OV_EXPERIMENTAL.txt";
    // argv needs characters that may be written to, hence an array and not a literal, and a null
    // pointer closes the list as in main().
    char name[] = "OV2006";
    char* argv[] = {name, nullptr};
    // An empty file is enough: its presence counts, not its contents.
    test_env::write_file(marker, "");
    module_initialisation(1, argv);
    EXPECT_TRUE(experimental_mode);
    std::filesystem::remove(marker);
    // The second call must turn the mode off again, so the flag is set from the file each time and
    // not merely switched on.
    module_initialisation(1, argv);
    EXPECT_FALSE(experimental_mode);
    program_folder = saved_program;
    user_folder = saved_user;
    product_code = saved_product;
    batch_mode = false;
}

#include "main_menu_test.moc"
