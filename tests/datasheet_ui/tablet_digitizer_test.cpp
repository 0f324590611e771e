// The tablet digitizing window driven by synthesized tablet events: the
// calibration from three presses, one point per press however long held,
// point and line modes, and a tablet that is missing, unusable, vanishes
// or reports a position off every screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QToolButton>
#include <memory>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/variable_table.h"
#include "core/datasheet_grid.h"
#include "datasheet/tablet_calibration.h"
#include "datasheet/ui/tablet_digitizer.h"
#include "datasheet/ui/tablet_source.h"
#include "datasheet/ui/wex_frame.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"
#include "widgets/editor_platform.h"
#include "widgets/numeric_edits.h"

namespace {
using editor_test::form_driver;

// By default the pen reports a position, which digitizing needs; a test passes other capabilities
// to get a tablet that is present but unusable.
std::unique_ptr<QPointingDevice> make_pen(QInputDevice::Capabilities caps = QInputDevice::Capability::Position |
                                                                            QInputDevice::Capability::Pressure)
{
    return std::make_unique<QPointingDevice>("test pen", 4711, QInputDevice::DeviceType::Stylus,
                                             QPointingDevice::PointerType::Pen, caps, 1, 3);
}

// Runs the digitizer against a pen made by the test, with the option dialogs and the beep replaced
// by hooks. The settings written in SetUp give an identity mapping, so a test that doesn't
// calibrate finds its screen positions in the cells.
struct TabletDigitizer : ::testing::Test {
    // The device list hook looks at this pointer on each call, so resetting it makes the tablet
    // disappear and assigning it makes one appear.
    std::unique_ptr<QPointingDevice> pen = make_pen();
    std::function<QList<const QInputDevice*>()> saved_list;
    datasheet_grid grid{8, 20};
    int beeps = 0;
    std::string saved_program_folder;

    void SetUp() override
    {
        // The user folder is renewed before the settings are opened, so no values from an earlier
        // test or a real user are read.
        test_env::fresh_user_folder();
        batch_mode = false;
        saved_program_folder = program_folder;
        program_folder = test_env::data_folder() + "/../../";
        open_settings();
        ASSERT_FALSE(create_default_settings().failed());
        saved_list = tablet_device_list();
        // Returns the test's pen or an empty list, whatever devices the machine really has.
        tablet_device_list() = [this] {
            QList<const QInputDevice*> list;
            if (pen) list.append(pen.get());
            return list;
        };
        // Acts as if the options had been accepted and checks that the right menu was asked for;
        // the test cases set the options straight in the settings.
        tablet_digitizer_hooks().show_options_for_grid = [](const std::string& menu, const std::vector<std::string>&) {
            EXPECT_EQ(menu, "DIGITIZE_OPTIONS");
            return true;
        };
        tablet_calibration_hooks().show_menu_options = [](const std::string& menu) {
            EXPECT_EQ(menu, "DIGITIZE_CALIBRATE");
            return true;
        };
        widgets_hooks().beep = [this] { ++beeps; };
        for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, std::to_string(r));
        // One tablet count per 1/100 pixel maps to 1/100 map unit: map
        // coordinates are screen pixels.
        set("SLOPE_A", 0.01);
        set("SLOPE_C", 0);
        set("INTERCEPT_A", 0);
        set("INTERCEPT_C", 0.01);
        // With both origins at zero the map position is just the count times 0.01: a press at
        // pixel 5 is 500 counts and gives 5.00.
        for (const char* k : {"X1", "Y1"}) set(k, 0);
        settings_store->write_integer("DIGITIZE", "X1_TABLET", 0);
        settings_store->write_integer("DIGITIZE", "Y1_TABLET", 0);
        // Switches off the calibration at opening, so that only tests that want the prompt have to
        // deal with it.
        settings_store->write_bool("DIGITIZE", "CALIBRATE", false);
        settings_store->write_integer("DIGITIZE", "STARTING_ROW", 1);
        settings_store->write_integer("DIGITIZE", "DECIMALS", 2);
        settings_store->write_integer("DIGITIZE", "X_COLUMN", 1);
        settings_store->write_integer("DIGITIZE", "Y_COLUMN", 2);
    }
    void TearDown() override
    {
        // The window is closed and pending events are handled before the device list, the hooks
        // and the pen go, since the window works with them.
        close_digitizer();
        QCoreApplication::processEvents();
        tablet_device_list() = saved_list;
        tablet_digitizer_hooks() = {};
        tablet_calibration_hooks() = {};
        program_folder = saved_program_folder;
        test_env::reset_services();
    }
    void set(const char* key, double value) { settings_store->write_float("DIGITIZE", key, value); }

    // A tablet event at a screen position, as the pen sends it.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons held, QWidget* to = nullptr)
    {
        QWidget* target = to ? to : digitizer_window();
        ASSERT_NE(target, nullptr);
        // A move changes no button, so it names none, while press and release name the left one.
        // The held argument is the state after the event, which is why a release passes none.
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        // The local position is the same (1, 1) in each event; only the global one varies, so the
        // results show that the digitizer goes by screen coordinates.
        QTabletEvent e(type, pen.get(), QPointF(1, 1), at, 0.5, 0, 0, 0, 0, 0, Qt::NoModifier, button, held);
        QApplication::sendEvent(target, &e);
        QCoreApplication::processEvents();
    }
    // One full press and release, which should give at most one point.
    void click(double x, double y)
    {
        send(QEvent::TabletPress, {x, y}, Qt::LeftButton);
        send(QEvent::TabletRelease, {x, y}, Qt::NoButton);
    }
    // Expected texts are written with a point and adapted to the current locale: "5.00" becomes
    // "5,00" where the decimal sign is a comma.
    static std::string fixed(const char* digits)
    {
        std::string s = digits;
        const auto p = s.find('.');
        if (p != std::string::npos) s.replace(p, 1, current_locale_separators().decimal);
        return s;
    }
    // Events are processed after opening so that work the window has queued is done before a test
    // goes on. The check here is non-fatal, since a fatal one needs a void function; callers
    // assert on the result themselves.
    TPtDigFrm* open_points()
    {
        digitize_points(&grid);
        QCoreApplication::processEvents();
        TPtDigFrm* w = digitizer_window();
        EXPECT_NE(w, nullptr);
        return w;
    }
};

} // namespace

TEST_F(TabletDigitizer, CalibrationAtStartFromThreePressesThenPointsMapThrough)
{
    set("X1", 0);
    set("Y1", 0);
    set("X2", 10);
    set("Y2", 0);
    set("X3", 0);
    set("Y3", 10);
    // Starts from wrong factors, so the 0.01 found later must come from the calibration and not
    // from SetUp.
    for (const char* k : {"SLOPE_A", "INTERCEPT_C"}) set(k, 3);
    settings_store->write_bool("DIGITIZE", "CALIBRATE", true);
    std::vector<std::string> labels;
    std::vector<bool> enabled;
    // Must be in place before the window opens, because the calibration prompt comes up during
    // open_points and holds it until the three presses are done.
    form_driver driver([&](QDialog& d) {
        auto& prompt = dynamic_cast<TCalibMsgs&>(d);
        EXPECT_EQ(prompt.windowTitle().toStdString(), "Digitize Point");
        for (QLabel* l : {prompt.lblPt1, prompt.lblPt2, prompt.lblPt3}) labels.push_back(l->text().toStdString());
        EXPECT_TRUE(digitizer_window()->calibrating);
        // Tablet counts (0,0), (1000,0) and (0,1000).
        click(0, 0);
        // Read between the first and second press: point 1 is finished and greyed, and point 2 is
        // the one waited for.
        enabled = {prompt.lblPt1->isEnabled(), prompt.lblPt2->isEnabled(), prompt.lblPt3->isEnabled()};
        click(10, 0);
        click(0, 10);
        // The third press ends the prompt by itself, so the driver passes on the result already
        // set.
        return prompt.result();
    });
    TPtDigFrm* w = open_points();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(driver.opened(), 1);
    const std::string& p = current_locale_separators().decimal;
    EXPECT_EQ(labels, (std::vector<std::string>{"Point 1 (X,Y): 0" + p + "0, 0" + p + "0",
                                                "Point 2 (X,Y): 10" + p + "0, 0" + p + "0",
                                                "Point 3 (X,Y): 0" + p + "0, 10" + p + "0"}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(w->calibrating);
    // 1000 counts along tablet x stand for 10 map units in X, so the factor is 10 / 1000 = 0.01;
    // the same holds for y and Y.
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "SLOPE_A"), 0.01);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "INTERCEPT_C"), 0.01);
    EXPECT_EQ(read_setting_real("DIGITIZE", "SLOPE_C"), 0);
    EXPECT_EQ(read_setting_real("DIGITIZE", "INTERCEPT_A"), 0);
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(grid.Cell(1, 1).empty()) << "calibration presses record nothing";

    // Tablet (500, 500) is map (5, 5).
    w->OnBtn->click();
    click(5, 5);
    EXPECT_EQ(grid.Cell(1, 1), fixed("5.00"));
    EXPECT_EQ(grid.Cell(2, 1), fixed("5.00"));
    EXPECT_EQ(w->StatusPnl->text().toStdString(), fixed("5.00") + ", " + fixed("5.00"));
    EXPECT_EQ(grid.Tag, 1) << "a digitized sheet asks to be saved";
}

TEST_F(TabletDigitizer, ARotatedTabletIsAbsorbedByTheCalibration)
{
    set("X2", 10);
    set("Y2", 0);
    set("X3", 0);
    set("Y3", 10);
    TPtDigFrm* w = open_points();
    ASSERT_NE(w, nullptr);
    form_driver driver([&](QDialog& d) {
        // Map X runs along tablet y, map Y against tablet x.
        click(100, 100);
        // From the first press, 1000 counts along tablet y give map X 10, hence 0.01 in
        // INTERCEPT_A. The next press, 1000 counts back along x, gives map Y 10, hence -0.01 in
        // SLOPE_C.
        click(100, 110);
        click(90, 100);
        return d.result();
    });
    w->CalibrateBTN->click();
    // The factors that should vanish are compared with a tolerance, since solving for them may
    // leave a tiny rounding remainder.
    EXPECT_NEAR(read_setting_real("DIGITIZE", "SLOPE_A"), 0, 1e-15);
    EXPECT_NEAR(read_setting_real("DIGITIZE", "INTERCEPT_C"), 0, 1e-15);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "SLOPE_C"), -0.01);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "INTERCEPT_A"), 0.01);
    // The first press is kept as the tablet origin: pixel 100 is 10000 counts.
    EXPECT_EQ(read_setting_integer("DIGITIZE", "X1_TABLET"), 10000);
    w->OnBtn->click();
    // Seen from the origin this is -500 counts in x and 500 in y: X = 0.01 * 500 = 5 and Y = -0.01
    // * -500 = 5.
    click(95.0, 105.0);
    EXPECT_EQ(grid.Cell(1, 1), fixed("5.00"));
    EXPECT_EQ(grid.Cell(2, 1), fixed("5.00"));
}

TEST_F(TabletDigitizer, CollinearPointsAreReportedAndTheOldCalibrationStays)
{
    set("X2", 10);
    set("Y3", 10);
    TPtDigFrm* w = open_points();
    ASSERT_NE(w, nullptr);
    message_scope messages;
    {
        form_driver driver([&](QDialog& d) {
            // All three lie on one diagonal. From the first press the offsets are (1000, 1000) and
            // (3000, 3000) counts, whose determinant is 0, so no mapping can be solved.
            click(10, 10);
            click(20, 20);
            click(40, 40);
            return d.result();
        });
        w->CalibrateBTN->click();
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{invalid_calibration_message});
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "SLOPE_A"), 0.01);
    EXPECT_DOUBLE_EQ(read_setting_real("DIGITIZE", "INTERCEPT_C"), 0.01);
    // The origin is untouched as well: had the first press been stored it would read 1000, and the
    // old factors would then work from the wrong point.
    EXPECT_EQ(read_setting_integer("DIGITIZE", "X1_TABLET"), 0);
    w->OnBtn->click();
    click(3, 4);
    EXPECT_EQ(grid.Cell(1, 1), fixed("3.00")) << "digitizing goes on with the old calibration";
    EXPECT_EQ(grid.Cell(2, 1), fixed("4.00"));
}

TEST_F(TabletDigitizer, OnePointPerPressHoweverLongHeldAndNothingWhileOff)
{
    TPtDigFrm* w = open_points();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Digitize Points");
    // Digitize is off: packets change nothing.
    click(7, 7);
    EXPECT_TRUE(w->StatusPnl->text().isEmpty());
    EXPECT_EQ(beeps, 0);

    w->OnBtn->click();
    // The press records the point at (1, 2); the moves that follow with the button held only
    // update the status line.
    send(QEvent::TabletPress, {1, 2}, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i) send(QEvent::TabletMove, {1.0 + i, 2.0 + i}, Qt::LeftButton);
    send(QEvent::TabletRelease, {6, 7}, Qt::NoButton);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(grid.Cell(1, 1), fixed("1.00"));
    EXPECT_EQ(grid.Cell(2, 1), fixed("2.00"));
    EXPECT_TRUE(grid.Cell(1, 2).empty());
    // The next row went from 1 to 2 for the whole press, not for each of the moves.
    EXPECT_EQ(w->NextPointIe->Value(), 2);
    EXPECT_EQ(w->StatusPnl->text().toStdString(), fixed("6.00") + ", " + fixed("7.00")) << "the puck is followed";
    click(2.25, 3.5);
    EXPECT_EQ(grid.Cell(1, 2), fixed("2.25"));
    EXPECT_EQ(grid.Cell(2, 2), fixed("3.50"));
    // The cursor goes to the column after the Y column and stays on the row just written, although
    // the next point goes to row 3.
    EXPECT_EQ(grid.Col, 3);
    EXPECT_EQ(grid.Row, 2);

    // A press over another window reaches the digitizer, not that window.
    struct counting_widget : QWidget {
        // Counts tablet events that get through to this window; the digitizer must take them
        // before they arrive, so the count stays 0.
        int tablet_events = 0;
        void tabletEvent(QTabletEvent* e) override
        {
            ++tablet_events;
            e->accept();
        }
    } other;
    other.show();
    send(QEvent::TabletPress, {4, 4}, Qt::LeftButton, &other);
    send(QEvent::TabletRelease, {4, 4}, Qt::NoButton, &other);
    EXPECT_EQ(grid.Cell(1, 3), fixed("4.00"));
    EXPECT_EQ(other.tablet_events, 0);
    // Clears the extra point and sets the next row back to 3.
    grid.SetCell(1, 3, "");
    grid.SetCell(2, 3, "");
    w->NextPointIe->SetValue(3);

    // Off again: the status keeps its last text.
    w->OnBtn->click();
    click(9, 9);
    EXPECT_EQ(w->StatusPnl->text().toStdString(), fixed("4.00") + ", " + fixed("4.00"));
    // Three recorded presses so far gave three beeps; the click made while switched off added
    // none.
    EXPECT_EQ(beeps, 3);
}

TEST_F(TabletDigitizer, PointModeAddsOneHundredNumberedRowsAtTheEnd)
{
    datasheet_grid small(4, 5);
    // The sheet has rows 0 to 4, so row 5 is the first one past its end and forces new rows: 5 +
    // 100 = 105.
    settings_store->write_integer("DIGITIZE", "STARTING_ROW", 5);
    settings_store->write_integer("DIGITIZE", "X_COLUMN", 3);
    settings_store->write_integer("DIGITIZE", "Y_COLUMN", 1);
    settings_store->write_integer("DIGITIZE", "DECIMALS", 1);
    digitize_points(&small);
    TPtDigFrm* w = digitizer_window();
    ASSERT_NE(w, nullptr);
    w->OnBtn->click();
    click(12.34, 56.78);
    EXPECT_EQ(small.RowCount(), 105);
    EXPECT_EQ(small.Cell(0, 5), "5");
    EXPECT_EQ(small.Cell(0, 104), int_to_text_grouped(104));
    // X and Y go to the columns set for them, even though X lies to the right of Y here, and are
    // rounded to one decimal: 12.34 gives 12.3 and 56.78 gives 56.8.
    EXPECT_EQ(small.Cell(3, 5), fixed("12.3"));
    EXPECT_EQ(small.Cell(1, 5), fixed("56.8"));
    // The column after Y, which is column 1; the position of X has no part in it.
    EXPECT_EQ(small.Col, 2);

    // A next row typed far beyond the sheet writes the first row after it.
    w->NextPointIe->setText("5000000");
    click(1, 1);
    // The huge row number is cut down to 105, the first row past the end, so just 100 more rows
    // are added, not five million.
    EXPECT_EQ(small.RowCount(), 205);
    EXPECT_EQ(small.Cell(3, 105), fixed("1.0"));
}

TEST_F(TabletDigitizer, LineModeWritesBothEndsIntoOneRow)
{
    // One row takes four values, X and Y of the first end and then of the second.
    for (const auto& [key, column] : {std::pair{"X1_COLUMN", 1}, {"Y1_COLUMN", 2}, {"X2_COLUMN", 3}, {"Y2_COLUMN", 4}})
        settings_store->write_integer("DIGITIZE", key, column);
    settings_store->write_integer("DIGITIZE", "STARTING_ROW", 2);
    digitize_lines(&grid);
    TPtDigFrm* w = digitizer_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Digitize Line End Points");
    w->OnBtn->click();
    // The title tells which end is awaited; it appears once digitizing is switched on and changes
    // with each press.
    EXPECT_EQ(w->windowTitle().toStdString(), "Digitize Line End Points:Digitize 1st end point");
    click(1, 2);
    EXPECT_EQ(w->windowTitle().toStdString(), "Digitize Line End Points:Digitize 2nd end point");
    // The next row changed between the ends: the second end stays on the line's row.
    w->NextPointIe->SetValue(7);
    click(3, 4);
    EXPECT_EQ(w->windowTitle().toStdString(), "Digitize Line End Points:Digitize 1st end point");
    const std::vector<std::string> row2 = {grid.Cell(1, 2), grid.Cell(2, 2), grid.Cell(3, 2), grid.Cell(4, 2)};
    EXPECT_EQ(row2, (std::vector<std::string>{fixed("1.00"), fixed("2.00"), fixed("3.00"), fixed("4.00")}));
    // The second end did not go to the newly chosen row, which would have split the line over two
    // rows.
    EXPECT_TRUE(grid.Cell(3, 7).empty());
    EXPECT_EQ(grid.Col, 5);
    EXPECT_EQ(grid.Row, 2);
    // The row chosen between the ends was not lost: it takes effect with the next line, which goes
    // to row 7 as a whole.
    click(5, 6);
    EXPECT_EQ(grid.Cell(1, 7), fixed("5.00"));
    click(6, 7);
    EXPECT_EQ(grid.Cell(3, 7), fixed("6.00"));

    // The last row of the sheet makes room first.
    w->NextPointIe->SetValue(grid.RowCount() - 1);
    const int rows = grid.RowCount();
    click(8, 9);
    // Line mode adds 1000 rows as soon as the last row is about to be used, where point mode adds
    // 100 past the end. The line itself still goes to the old last row, rows - 1.
    EXPECT_EQ(grid.RowCount(), rows + 1000);
    EXPECT_EQ(grid.Cell(1, rows - 1), fixed("8.00"));
    click(10, 11);
    EXPECT_EQ(grid.Cell(3, rows - 1), fixed("10.00"));
}

TEST_F(TabletDigitizer, MissingUnusableVanishingAndOffScreenTabletsAreReported)
{
    {
        // No tablet at all, then one that cannot give positions.
        pen.reset();
        message_scope messages;
        digitize_points(&grid);
        EXPECT_EQ(digitizer_window(), nullptr);
        // This pen reports pressure but no position, so it is found and then refused with a
        // message different from that for no tablet.
        pen = make_pen(QInputDevice::Capability::Pressure);
        digitize_points(&grid);
        EXPECT_EQ(digitizer_window(), nullptr);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{tablet_missing_message, tablet_invalid_message}));
        // A call without a grid is silently ignored: the message count checked below is still two.
        digitize_points(nullptr);
        // Returns false as a cancelled options dialog would. The pen is usable again by then, so
        // the cancel alone keeps the window from opening.
        tablet_digitizer_hooks().show_options_for_grid = [](const std::string&, const std::vector<std::string>&) {
            return false;
        };
        pen = make_pen();
        digitize_points(&grid);
        EXPECT_EQ(digitizer_window(), nullptr) << "cancelled options open nothing";
        EXPECT_EQ(messages.texts().size(), 2u);
    }
    tablet_digitizer_hooks().show_options_for_grid = [](const std::string&, const std::vector<std::string>&) {
        return true;
    };
    TPtDigFrm* w = open_points();
    ASSERT_NE(w, nullptr);
    w->OnBtn->click();
    // Far outside every screen: said in the status, nothing recorded.
    click(5e8, -7e8);
    EXPECT_EQ(w->StatusPnl->text().toStdString(), tablet_outside_text);
    EXPECT_TRUE(grid.Cell(1, 1).empty());
    EXPECT_EQ(beeps, 0);

    // Opened before the pen goes, so that the message about the loss is caught.
    message_scope messages;
    pen.reset();
    // The loss is reported once events are handled after the pen is gone, and the message should
    // come exactly once.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{tablet_lost_message});
    EXPECT_FALSE(w->OnBtn->isChecked());
    // Switching on again fails the same way and records nothing.
    pen = make_pen();
    w->OnBtn->click();
    EXPECT_FALSE(w->OnBtn->isChecked());
    click(1, 1);
    EXPECT_TRUE(grid.Cell(1, 1).empty());
}

TEST_F(TabletDigitizer, TheEmbeddedFrameDigitizesIntoItsOwnGridAndStopsItWhenItGoes)
{
    // Held by a pointer so that the test can destroy the frame while the digitizing window is
    // still open.
    auto wex = std::make_unique<TWex>();
    wex->SetColCount(4);
    wex->SetRowCount(10);
    wex->action("digitize_points")->trigger();
    TPtDigFrm* w = digitizer_window();
    ASSERT_NE(w, nullptr);
    // The window works directly on the frame's grid by pointer and not on a copy, which is why it
    // must not outlive the frame.
    EXPECT_EQ(w->grid, &wex->sheet().Grid);
    // A window that shows the grid its own way hears of every point.
    int recorded = 0;
    // Called once per recorded point, after which the values can be read through the frame.
    w->recorded = [&recorded] { ++recorded; };
    w->OnBtn->click();
    click(12.5, 7.25);
    EXPECT_EQ(recorded, 1);
    EXPECT_EQ(wex->Cell(1, 1), fixed("12.50"));
    EXPECT_EQ(wex->Cell(2, 1), fixed("7.25"));
    // The frame's grid goes with the frame: the window does not outlive it.
    wex.reset();
    // The earlier window pointer can't be used any more at this stage, so the test asks for the
    // current window and expects none.
    EXPECT_EQ(digitizer_window(), nullptr);
}
