// The option dock driven in the viewer's window under xvfb-run: a grid's
// dialog changes the rendered picture, one page per node, a deleted
// group closes its child's dialog first, the dock hides when its last
// page floats and shows again when a dialog docks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <optional>

#include "tests/viewer_ui/render_test_support.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/ui/option_dialogs.h"
#include "viewer/window/ui/viewer_settings.h"

namespace {

// Drives the option dock through the viewer's own window: each test starts a window, opens
// dialogs, lets pending events run and then compares the dock's list of open dialogs with its list
// of docked ones. A dialog that floats leaves the docked list but stays in the open one, and
// several checks rest on that difference. The helpers build a one-grid scene, find its node and
// run the event loop between an action and its check.
class OptionDock : public viewer_render_test {
protected:
    TVistral3D& open_grid_scene()
    {
        // The 20 and 10 in this header match the last indices of the loops below, so 21 x 11 = 231
        // values follow. Change the two together.
        std::string grid = "0\n0\n20\n10\n5\n5\n";
        // The value depends on i alone: eleven zeros for i = 0, up to eleven times 100 for i = 20.
        // A whole edge of the grid is therefore at the low end, which gives the picture test
        // enough cold pixels to count.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 10; ++j) grid += std::to_string(i * 5) + "\n";
        test_env::write_file(folder_ + "/ramp.grd", grid);
        // GRID_NAME is a bare file name, so the grid is written to the same folder as the scene.
        // The grid sits inside group G, the two levels that grid_node walks down.
        test_env::write_file(folder_ + "/grid.xml",
                             "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"Vistrex3D2006.dtd\">\n"
                             "<V3D><TABLES/><LEGENDS/><GROUP><GROUP Name=\"G\" Enabled=\"y\"><ELEVGRID Enabled=\"y\"><NAME>Ramp</NAME>"
                             "<GRID_NAME>ramp.grd</GRID_NAME><FILL_TYPE Fill_Type=\"ftSolid\"/>"
                             "<COLOR_SCHEME Scheme=\"gcCold2Hot\"><QUALITY QualityType=\"cq16\"/></COLOR_SCHEME>"
                             "</ELEVGRID></GROUP></GROUP></V3D>\n");
        TVistral3D& window = start_window(640, 480);
        EXPECT_TRUE(window.OpenScene(folder_ + "/grid.xml", 1, false));
        scene_tree& tree = window.scene().tree;
        // The fixed nodes are switched off so that their lines and text add no pixels to the
        // colour count.
        for (int p : {scene_tree::orientation, scene_tree::axes, scene_tree::world_outline, scene_tree::labels})
            tree.fixed(p).checked = false;
        window.SelectViewClick(180, 90);
        return window;
    }
    // Returns the first child of the first group, still owned by the tree, or nullptr if either
    // level is empty. EXPECT is used because a gtest ASSERT needs a function returning void;
    // callers stop on the null themselves.
    scene_node* grid_node(TVistral3D& window)
    {
        scene_node& data = window.scene().tree.data_node();
        EXPECT_EQ(data.children.size(), 1u) << testing::PrintToString(scope_.texts());
        if (data.children.empty() || data.children.front()->children.empty()) return nullptr;
        return data.children.front()->children.front().get();
    }
    // Several passes are made because handling one event can post another. Deferred deletes are
    // not delivered this way, so a test that needs them sends them itself.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

TEST_F(OptionDock, GridDialogChangesThePictureAndOpensOncePerNode)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = open_grid_scene();
    scene_node* node = grid_node(window);
    ASSERT_NE(node, nullptr);
    window.Redraw();
    // Taken before any dialog opens, as the reference for the count of cold pixels at the end.
    const QImage before = window.gl_panel()->grabFramebuffer();

    window.ShowNodeOptions(node);
    // The second call must find the dialog that the first one made, so both lists below hold one
    // entry, not two.
    window.ShowNodeOptions(node);
    settle();
    TDockForm* dock = window.dock_form();
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(dock->dialogs().size(), 1u);
    ASSERT_EQ(dock->docked().size(), 1u);
    EXPECT_TRUE(dock->isVisible());
    TOptionDialog* dialog = dock->dialogs().front();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Grid Options - Ramp");
    if (const char* keep = std::getenv("OV_SAVE_FRAMES")) dock->grab().save(QString(keep) + "/grid_options.png");

    auto* scheme = dialog->findChild<QComboBox*>("ColorCmb");
    ASSERT_NE(scheme, nullptr);
    // Index 1 is the entry for the gcCold2Hot scheme written in the scene, so the dialog was
    // loaded from the grid.
    EXPECT_EQ(scheme->currentIndex(), 1);
    scheme->setCurrentIndex(0);   // "Solid"
    // Opening it again brings it forward without reloading its controls.
    window.ShowNodeOptions(node);
    EXPECT_EQ(scheme->currentIndex(), 0);
    // Until this click the choice lives only in the combo box; Apply carries it to the grid.
    dialog->ApplyBtn->click();
    settle();
    window.Redraw();
    const QImage after = window.gl_panel()->grabFramebuffer();
    // The cold end of the ramp (magenta) is there before and gone after.
    const auto cold_pixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200) ++count;
            }
        return count;
    };
    // A lower bound, since the exact count depends on the rasteriser. After the change the count
    // must be exactly zero.
    EXPECT_GT(cold_pixels(before), 50);
    EXPECT_EQ(cold_pixels(after), 0);
    EXPECT_FALSE(window.scene().saved);
}

TEST_F(OptionDock, DeletingAGroupClosesItsChildsDialogFirst)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = open_grid_scene();
    scene_node* node = grid_node(window);
    ASSERT_NE(node, nullptr);
    window.ShowNodeOptions(node);
    settle();
    TDockForm* dock = window.dock_form();
    ASSERT_EQ(dock->dialogs().size(), 1u);
    // QPointer becomes null when the dialog is destroyed, so it can be tested later where a raw
    // pointer would dangle.
    QPointer<TOptionDialog> dialog = dock->dialogs().front();
    window.select_node(window.scene().tree.data_node().children.front().get());
    // Set before the click because the question is asked and answered inside Delete1Click.
    scope_.answer = dialog_result::yes;
    window.Delete1Click();
    ASSERT_EQ(scope_.questions.size(), 1u);
    EXPECT_EQ(scope_.questions[0].text, "Do you want to delete the node [G] and its children?");
    // Checked before any events run: the dialog has to be off the list by the time the delete call
    // returns, as its node is gone.
    EXPECT_TRUE(dock->dialogs().empty());
    EXPECT_TRUE(window.scene().tree.data_node().children.empty());
    settle();
    // processEvents leaves deferred deletes queued when no event loop runs, so they are sent here
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(OptionDock, UndockingTheLastPageHidesTheDockAndDockingShowsIt)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = open_grid_scene();
    window.show_dimensions_dialog();
    settle();
    TDockForm* dock = window.dock_form();
    ASSERT_EQ(dock->docked().size(), 1u);
    TOptionDialog* dialog = dock->docked().front();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Dimensions");
    if (const char* keep = std::getenv("OV_SAVE_FRAMES")) dock->grab().save(QString(keep) + "/dimensions.png");
    // Floating takes the page out of docked() but keeps the dialog in dialogs(), so the dock hides
    // while the dialog stays open.
    dialog->setFloating(true);
    settle();
    EXPECT_TRUE(dock->docked().empty());
    EXPECT_FALSE(dock->isVisible());
    EXPECT_TRUE(dialog->isVisible());   // floating, still open
    // The singleton is found again rather than made twice.
    window.show_dimensions_dialog();
    EXPECT_EQ(dock->dialogs().size(), 1u);
    dock->DockDialog(dialog);
    settle();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_GE(dock->client_height(), dialog->dialog_height());
    // Two dialogs: two pages.
    window.show_lighting_dialog();
    settle();
    EXPECT_EQ(dock->docked().size(), 2u);
    // Activating the first selects its page.
    window.show_dimensions_dialog();
    settle();
    EXPECT_EQ(dock->current_page(), dialog);
    window.show_lighting_dialog();
    settle();
    EXPECT_EQ(dock->current_page(), dock->FindSingleton(option_dialog::lighting));
    if (const char* keep = std::getenv("OV_SAVE_FRAMES")) dock->grab().save(QString(keep) + "/lighting.png");
    // Closing the dock closes every docked dialog; a floating one stays.
    TOptionDialog* lighting = dock->FindSingleton(option_dialog::lighting);
    ASSERT_NE(lighting, nullptr);
    lighting->setFloating(true);
    settle();
    EXPECT_TRUE(dock->isVisible());   // the dimensions page remains
    // Dimensions is docked and lighting floats at this point, so only lighting may be left
    // afterwards.
    dock->close();
    settle();
    ASSERT_EQ(dock->dialogs().size(), 1u);
    EXPECT_EQ(dock->dialogs().front(), lighting);
    EXPECT_TRUE(lighting->isVisible());
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(OptionDock, TheDimensionsWindowOpensWhollyOnTheScreen)
{
    SKIP_WITHOUT_GL();
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    struct row {
        const char* what;
        // Empty means that nothing is stored and the dock has to choose its own place.
        std::optional<QPoint> stored;  // Options Left and Top
    };
    const row rows[] = {
        {"at its first start", std::nullopt},
        {"stored past the right and bottom edges", QPoint(desk.right() + 400, desk.bottom() + 300)},
        {"stored before the left and top edges", QPoint(desk.left() - 5000, desk.top() - 200)},
        {"stored half over the right edge", QPoint(desk.right() - 100, desk.top() + 10)},
    };
    for (const row& c : rows) {
        // Clears what the previous row stored, so that each row starts from its own settings
        // alone.
        viewer_test::clear_settings();
        if (c.stored) {
            TRegistryIniFile settings;
            settings.WriteInteger("Options", "Left", c.stored->x());
            settings.WriteInteger("Options", "Top", c.stored->y());
            // Written out before the window starts, so that the window finds the stored place.
            settings.Flush();
        }
        TVistral3D& window = start_window();
        // The window's first size is kept.
        EXPECT_EQ(window.size(), QSize(620, 460)) << c.what;
        window.show_dimensions_dialog();
        settle();
        TDockForm* dock = window.dock_form();
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(dock->isVisible()) << c.what;
        // The frame includes the title bar and borders, so these must fit on the desktop too, not
        // just the contents.
        const QRect frame = dock->frameGeometry();
        EXPECT_TRUE(desk.contains(frame)) << c.what << ": the dock at " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height() << " on a desktop of "
                                          << desk.width() << "x" << desk.height();
        // QRect::right() is left + width - 1 for both rectangles, so equal values mean that the
        // last pixel columns coincide.
        if (!c.stored) EXPECT_EQ(frame.right(), desk.right()) << "at the desktop's right edge";
        if (const char* keep = std::getenv("OV_SAVE_FRAMES")) dock->grab().save(QString(keep) + "/dock_place.png");
        // Ends this row's window before the next row clears the settings and starts another.
        window_.reset();
    }
}

} // namespace
