// The section locator's map form as a window: clicks on the map, the
// Panels menu, the zoom button, Ok and Cancel, with the stores read back;
// the menus and captions of each mode; the hook without a display.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/ui/secloc_form.h"
#include "diagramprograms/ui/ui_registration.h"
#include "tests/diagramprograms_ui/section_map_test_support.h"
#include "widgets/ui_platform.h"

namespace {

using secloc_test::rows;

// Adds boreholes and one fence panel, (1, 2) to (3, 4), to the map fixture. The tests know the
// stored panel by these numbers and tell from them whether the table was replaced or left alone.
struct SecLocForm : secloc_test::MapFixture {
    void SetUp() override
    {
        MapFixture::SetUp();
        install_zoom_cursor();
        add_boreholes();
        sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (1, 2, 3, 4);");
    }
    // The form as the locator opens it for the command, over the area.
    std::unique_ptr<TSecLocForm> open(const char* command, double xmin, double ymin, double xmax, double ymax)
    {
        // The command must be one the locator knows, because its mode and flags are read from the
        // entry found here.
        const section_locator_call* call = find_section_locator_call(command);
        EXPECT_NE(call, nullptr);
        section_map_request r;
        r.mode = call->mode;
        r.force_snap = call->force_snap;
        // The two flags are read differently: the swath needs a plain on, while the boreholes are
        // left out only by a plain off.
        r.show_swath = call->show_swath == section_locator_call::flag::on;
        r.show_boreholes = call->show_boreholes != section_locator_call::flag::off;
        r.x_min = xmin;
        r.y_min = ymin;
        r.x_max = xmax;
        r.y_max = ymax;
        auto form = std::make_unique<TSecLocForm>();
        form->resize(900, 700);
        form->set_request(r);
        form->initialize();
        // Shown without a modal loop, so the test goes on and drives the window itself.
        form->show();
        QApplication::processEvents();
        return form;
    }
    static QWidget* map_of(TSecLocForm& f) { return f.findChild<QWidget*>("Map"); }
    static void click_at(TSecLocForm& f, double x, double y)
    {
        // The position is brought to whole pixels, so a click gives back its coordinates only to
        // within a pixel, scale / ppi in map units.
        const pixel_point p = f.state().to_pixel(x, y);
        QTest::mouseClick(map_of(f), Qt::LeftButton, {}, QPoint(p.x, p.y));
    }
    static QAction* action(TSecLocForm& f, const QString& text)
    {
        // The text must match in full, with its & sign. An action that is not found gives nullptr.
        for (QAction* a : f.findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Found by object name through the common base class, so push buttons and tool buttons both
    // work. click() needs no mouse position.
    static void press(TSecLocForm& f, const char* name) { f.findChild<QAbstractButton*>(name)->click(); }
    // The rows as the sqlite3 program reads them from the project's file.
    static std::string outside_rows(const std::string& query)
    {
        // A second process sees only what has been committed to the file. On failure the error
        // text comes back in place of the rows and fails the comparison.
        QProcess sqlite;
        sqlite.start(QStandardPaths::findExecutable("sqlite3"),
                     {QString::fromStdString(dm->ConnectionString()), QString::fromStdString(query)});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
            return "sqlite3 failed: " + sqlite.readAllStandardError().toStdString();
        return sqlite.readAllStandardOutput().toStdString();
    }
};

TEST_F(SecLocForm, TheMapSaysWhatToDoAndNamesTheBoreholesByDefault)
{
    // The settings as a first start writes them from the menu file.
    {
        // The defaults are written to the global store, so the fixture's store is set aside and an
        // empty one takes its place. Only LABEL_BOREHOLES is carried over before the fixture's
        // store returns.
        std::unique_ptr<ini_store> kept = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        program_folder = test_env::source_root();
        ASSERT_FALSE(create_default_settings().failed());
        // The fallback is false, so true can only come from a value that was really written.
        EXPECT_TRUE(settings_store->read_bool("SECLOC_OPTIONS", "LABEL_BOREHOLES", false));
        kept->write_bool("SECLOC_OPTIONS", "LABEL_BOREHOLES",
                         settings_store->read_bool("SECLOC_OPTIONS", "LABEL_BOREHOLES", false));
        settings_store = std::move(kept);
    }
    const struct {
        const char* command;
        const char* hint;
    } cases[] = {
        {"LITH_PROFILE", "Click the two end points of the profile on the map, then press Ok."},
        {"LITH_SECTION", "Click the points of the section line on the map in their order, then press Ok."},
        {"LITH_FENCE", "Click the two end points of each panel on the map, or choose a layout in the Panels menu, "
                       "then press Ok."},
    };
    for (const auto& c : cases) {
        // Names the command in the message of any failure inside the loop.
        SCOPED_TRACE(c.command);
        auto form = open(c.command, 0, 0, 1000, 1000);
        auto* hint = form->findChild<QLabel*>("HintPanel");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text().toStdString(), c.hint);
        EXPECT_TRUE(form->state().label_boreholes);
        form->reject();
    }
}

TEST_F(SecLocForm, AFencePlacedByClicksAndAPresetIsWrittenOnOk)
{
    auto f = open("GRID_FENCE", 0, 0, 100, 100);
    EXPECT_EQ(f->windowTitle(), "Fence Location");
    EXPECT_EQ(f->property("help_context").toInt(), 2);
    // The stored panel was loaded.
    ASSERT_EQ(f->state().panels.size(), 1u);
    press(*f, "CancelButton");
    f = open("GRID_FENCE", 0, 0, 100, 100);
    // Drops the stored panel that the form has just loaded, so the clicks below make the first
    // one.
    f->state().reset();
    click_at(*f, 20, 30);
    // The title tells which end comes next: the first click opens a panel and the second completes
    // it.
    EXPECT_EQ(f->windowTitle(), "Click on panel end-point ...");
    click_at(*f, 80, 70);
    EXPECT_EQ(f->windowTitle(), "Click on panel starting-point ...");
    ASSERT_NE(action(*f, "&N/S Borders"), nullptr);
    action(*f, "&N/S Borders")->trigger();
    // The preset adds its two borders to the clicked panel and does not replace it: 1 + 2 = 3.
    ASSERT_EQ(f->state().panels.size(), 3u);
    const map_segment first = f->state().panels[0];
    EXPECT_NEAR(first.x1, 20, f->state().scale / f->state().ppi);
    press(*f, "OkButton");
    EXPECT_TRUE(f->state().result);
    EXPECT_FALSE(f->isVisible());
    // The table holds the map's panels in their order, and the stored (1, 2, 3, 4) is gone. The
    // clicked panel is compared with the values read from the form, as the click itself is only
    // good to a pixel.
    EXPECT_EQ(fences(), (rows{{first.x1, first.y1, first.x2, first.y2}, {0, 100, 100, 100}, {0, 0, 100, 0}}));
    // Committed: another program reads the same rows from the file.
    EXPECT_EQ(outside_rows("SELECT count(*), sum(X1 = 0 AND Y1 = 100 AND X2 = 100 AND Y2 = 100), "
                           "max(FenceId) - min(FenceId) FROM Fence;"),
              "3|1|2\n");
    EXPECT_DOUBLE_EQ(read_setting_real("LOG_PROFILE", "CLIP_DISTANCE"), 12.5);
}

TEST_F(SecLocForm, ASectionWithAPointOffTheProjectIsClippedOnOk)
{
    // The map shows more than the project's 0..100; snapping is off.
    auto f = open("SOLID_SECTION", -100, -100, 200, 200);
    EXPECT_EQ(f->windowTitle(), "Section Location");
    f->findChild<QCheckBox*>("Snap")->setChecked(false);
    click_at(*f, 20, 20);
    click_at(*f, 150, 60);
    click_at(*f, 60, 90);
    ASSERT_EQ(f->state().points.size(), 3u);
    // Read before Ok, to have the clicked places to compare with the written rows.
    const map_point p1 = f->state().points[0], p3 = f->state().points[2];
    press(*f, "OkButton");
    ASSERT_TRUE(f->state().result);
    const rows got = sections();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_DOUBLE_EQ(got[0][0], p1.x);
    // Clicked at x = 150 and written as 100, the project's edge. The y it gets there is not
    // checked, while the points inside keep their places.
    EXPECT_DOUBLE_EQ(got[1][0], 100);  // the point off the project, clipped
    EXPECT_DOUBLE_EQ(got[2][1], p3.y);
    EXPECT_TRUE(message_contains("Section truncated accordingly."));
}

TEST_F(SecLocForm, AProfileIsKeptAsItsSecondPointIsClickedAlsoAfterCancel)
{
    settings_store->write_bool("FENCELOC", "SNAP", true);
    auto f = open("GRID_PROFILE", 0, 0, 100, 100);
    EXPECT_EQ(f->windowTitle(), "Profile Location");
    EXPECT_FALSE(f->findChild<QWidget*>("Swath")->isVisible());
    // Of the three actions only this one is offered for a profile, which is a single line and
    // needs no panels.
    EXPECT_TRUE(action(*f, "&Manually Specify Endpoints...")->isVisible());
    EXPECT_FALSE(action(*f, "&Undo")->isVisible());
    EXPECT_FALSE(action(*f, "&Panels")->isVisible());
    click_at(*f, 25, 40);
    click_at(*f, 75, 40);
    // Read before any button is pressed: the second click alone has stored the end point.
    const double x2 = read_setting_real("PROFILE", "X2");
    EXPECT_NEAR(x2, 75, f->state().scale / f->state().ppi);
    press(*f, "CancelButton");
    EXPECT_FALSE(f->state().result);
    // Cancel does not take the stored profile back.
    EXPECT_DOUBLE_EQ(read_setting_real("PROFILE", "X2"), x2);
    // Cancel writes neither the swath nor the tables.
    EXPECT_EQ(fences(), (rows{{1, 2, 3, 4}}));
}

TEST_F(SecLocForm, TheZoomButtonAndAClickDoubleTheMagnification)
{
    auto f = open("LITH_FENCE", 0, 0, 100, 100);
    const double before = f->state().scale;
    press(*f, "ZoomInButton");
    // The button stays down until a click on the map has used it up.
    EXPECT_TRUE(f->findChild<QToolButton*>("ZoomInButton")->isChecked());
    QTest::mouseClick(map_of(*f), Qt::LeftButton, {}, QPoint(300, 200));
    // Half the image about the point (a quarter each way, in whole pixels).
    EXPECT_NEAR(f->state().scale, before / 2, before * 0.005);
    EXPECT_FALSE(f->findChild<QToolButton*>("ZoomInButton")->isChecked());
    // The zoom click placed no panel end.
    EXPECT_TRUE(f->state().awaiting_start);
    press(*f, "ZoomOutButton");
    // Zooming out returns to the very scale held before, so no such tolerance is needed.
    EXPECT_DOUBLE_EQ(f->state().scale, before);
    // The swath spin.
    auto f2 = open("LOG_PROFILE", 0, 0, 100, 100);
    auto* swath = f2->findChild<QLineEdit*>("Swath");
    EXPECT_EQ(swath->text(), "12.5");
    press(*f2, "SpinDown");
    EXPECT_EQ(swath->text(), "7.5");  // the view's diagonal 169.7 steps by 5
    swath->setText("-2");
    // Typed text reaches the state at once, and a negative number is taken as it stands.
    EXPECT_DOUBLE_EQ(f2->state().swath, -2);
    // A picture of the map to look at: OV_SECLOC_PICTURE names the file.
    if (const char* picture = std::getenv("OV_SECLOC_PICTURE")) {
        swath->setText("6");
        f2->grab().save(picture);
    }
}

TEST_F(SecLocForm, TheModalMapAnswersTheLocatorsCallAndKeepsTheSnapState)
{
    for (bool confirm : {true, false}) {
        // The confirmed round replaces the table, so each round starts again from the one stored
        // panel.
        sql("DELETE FROM Fence; INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (1, 2, 3, 4);");
        section_map_request r;
        r.mode = 3;
        r.x_max = 100;
        r.y_max = 100;
        r.snap = true;
        bool driven = false;
        // show_secloc_map does not return until the map is closed, so the driver is queued first
        // and runs inside the map's event loop.
        QTimer::singleShot(0, [&] {
            auto* f = dynamic_cast<TSecLocForm*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            driven = true;
            EXPECT_TRUE(f->windowState() & Qt::WindowMaximized);
            f->findChild<QCheckBox*>("Snap")->setChecked(false);
            // Cross lays two panels through the middle of the 0 to 100 area, at y = 50 and at x =
            // 50, which are the last two rows expected after Ok.
            action(*f, "&Cross")->trigger();
            press(*f, confirm ? "OkButton" : "CancelButton");
        });
        EXPECT_EQ(show_secloc_map(r), confirm);
        // Shows that the driver really met the map, and that the answer came from its buttons.
        EXPECT_TRUE(driven);
        // The box unchecked on the form is handed back in the request, after Cancel as well as
        // after Ok.
        EXPECT_FALSE(r.snap);
        // The stored panel was loaded first, snapped to A while Snap was
        // still checked; Cancel keeps the table.
        EXPECT_EQ(fences(), confirm ? (rows{{10, 10, 10, 10}, {0, 50, 100, 50}, {50, 0, 50, 100}}) : (rows{{1, 2, 3, 4}}))
            << confirm;
    }
}

TEST_F(SecLocForm, WithoutADisplayTheHookUsesTheStoredLines)
{
    register_diagramprograms_ui();
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    // No driver is queued here, so the call has to answer by itself without waiting for a map.
    EXPECT_TRUE(locate_lines_for("GRID_FENCE", 0, 0, 100, 100));
    EXPECT_EQ(fences(), (rows{{1, 2, 3, 4}}));
}

} // namespace
