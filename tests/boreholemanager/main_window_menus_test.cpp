// The main window hosting the real Borehole Manager frame: every action
// of the frame reaches the Borehole Manager menus and tool bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "boreholemanager/frame_actions.h"
#include "boreholemanager/project_maintenance.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "tests/boreholemanager/maintenance_test_support.h"

namespace {

using strings = std::vector<std::string>;

// The frame under test belongs to the window, not to the fixture: TOV asks the hook for it, and
// `hosted` only keeps a plain pointer to what the hook made. The inherited `frame` stays null here
// because make() is never called.
struct WindowMenus : maintenance_test::ProjectFrame {
    void SetUp() override
    {
        ProjectFrame::SetUp();
        add_boreholes();
        // Must be set before the window is built, since the tests expect `hosted` to be filled
        // once SetUp is done.
        core_ui_hooks().frames.make_borehole_manager = [this](QWidget* parent) {
            hosted = new TBM(parent);
            return hosted;
        };
        window = std::make_unique<TOV>();
    }
    void TearDown() override
    {
        // The window and its hosted frame go first, while the data module is still running;
        // ProjectFrame::TearDown ends that module.
        window->close();
        window.reset();
        QCoreApplication::processEvents();
        // The hooks hold lambdas that capture this fixture or a test's local variables, so none
        // may outlive the test.
        core_ui_hooks().frames = {};
        boreholemanager_hooks() = {};
        ProjectFrame::TearDown();
    }

    // Every Borehole Manager menu of the menu bar, and below it every item
    // and submenu, by object name ("BM." and the action's name for a menu).
    void walk(QMenu* menu, std::map<std::string, QAction*>& items, std::set<std::string>& menus) const
    {
        // A submenu is recorded by its own name in `menus`, and its opening action never enters
        // `items`. When two items share a name, emplace keeps the first one met.
        menus.insert(menu->objectName().toStdString());
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu<QMenu*>()) walk(sub, items, menus);
            else if (!a->isSeparator()) items.emplace(a->objectName().toStdString(), a);
        }
    }
    // Looks only at the top level of the menu bar and returns null when no menu has that name, so
    // callers assert the result.
    QMenu* top(const char* name) const
    {
        for (QAction* a : window->menuBar()->actions())
            if (QMenu* m = a->menu<QMenu*>(); m && m->objectName() == name) return m;
        return nullptr;
    }

    TBM* hosted = nullptr;
    std::unique_ptr<TOV> window;
};

// Lists the captions in menu order with their "&" marks kept and "-" for a separator.
strings captions(const QMenu* menu)
{
    strings out;
    for (const QAction* a : menu->actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

TEST_F(WindowMenus, EveryActionOfTheFrameIsInAMenuOrTheToolBar)
{
    ASSERT_NE(hosted, nullptr);
    std::map<std::string, QAction*> items;
    std::set<std::string> menus;
    // The "BM." prefix keeps the window's other menus out of the search.
    for (QAction* a : window->menuBar()->actions())
        if (QMenu* m = a->menu<QMenu*>(); m && m->objectName().startsWith("BM.")) walk(m, items, menus);
    // The actions that the program links to no menu, tool button or popup.
    const std::set<std::string> unlinked = {"locate_well_",     "export_dbf_",      "export_mdb_",       "export_xml_",
                                            "striplog_2d_",     "striplog_3d_",     "striplog_plan_",    "striplog_plan_1_",
                                            "striplog_plan_n_", "striplog_summary_", "idata_import_",    "SetProjLimits_",
                                            "Statistics_",      "striplog_model_"};
    for (const bm_action_def& def : bm_actions()) {
        const std::string name = def.name;
        if (unlinked.count(name)) continue;
        const auto it = items.find(name);
        // Comparing pointers proves that the item is the frame's own action and not another one
        // with the same name.
        const bool as_item = it != items.end() && it->second == hosted->frame_action(name);
        // An action that stands for a submenu has no item of its own; import_, for example, is
        // accepted through the menu "BM.import_".
        EXPECT_TRUE(as_item || menus.count("BM." + name)) << name << " is in no menu";
    }
    // The tool bar's Borehole Manager buttons run the frame's actions.
    const auto* bar = window->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    std::set<std::string> buttons;
    for (const QAction* a : bar->actions()) buttons.insert(a->objectName().toStdString());
    for (const char* name : {"new_log_", "erase_log_", "Backup_", "CheckDatabase_", "enable_all_", "disable_all_",
                             "CalculateXYZValues_", "EditData_", "BhSummary_", "SelectByLocation_", "ShowXYZValues_"})
        EXPECT_TRUE(buttons.count(name)) << name << " has no tool button";
}

TEST_F(WindowMenus, TheFileMenuAndItsImportSubmenuShowTheFramesCaptions)
{
    QMenu* file = top("BM.file_");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title().toStdString(), "&File");
    const strings all = captions(file);
    // Guards the iterator range below, which needs ten captions.
    ASSERT_GE(all.size(), 10u);
    const strings head(all.begin(), all.begin() + 10);
    // Only the first ten entries are fixed. The second caption is read from the window's own
    // open_project_ action, so its wording can change without breaking this test.
    EXPECT_EQ(head, (strings{"New Project ...", window->window_action("open_project_")->text().toStdString(), "-",
                             "&New Log ...", "-", "&Erase Log", "-", "&Import", "&Export", "&Transfer"}));
    QMenu* import = file->findChild<QMenu*>("BM.import_");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(captions(import), (strings{"&ASCII ...", "&gINT ...", "IHS PI/Dwight...", "&LAS...", "&Multiple LAS...",
                                         "S&trivex...", "&Penetrometer ...", "&Orvane/99",
                                         "Orvane2002/2004 BH Files...", "&Tobin WCS ...", "&XLS (Excel) ..."}));
}

TEST_F(WindowMenus, AMenuItemRunsTheFramesAction)
{
    strings asked;
    // Records the menu key that the frame passes and answers false.
    boreholemanager_hooks().show_menu_options = [&](const std::string& menu) {
        asked.push_back(menu);
        return false;
    };
    QMenu* map = top("BM.map_");
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->actions().isEmpty());
    // Triggering the action does what a click on the item does, without opening the menu; exactly
    // one call with the map's key must follow.
    map->actions().front()->trigger();
    EXPECT_EQ(asked, strings{"BOREHOLE_MAP"});
}

} // namespace
