// The Borehole Manager's data checks: the total-depth check and
// adjustment over the frame's sheets, DATA_INTEGRITY's run, the reports
// in the project folder, the closest borehole and its reference point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>

#include <QLineEdit>
#include <QTabWidget>

#include <filesystem>

#include "boreholemanager/data_checks.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/routine_ids.h"
#include "boreholemanager/ui/reference_point_dialog.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "tests/boreholemanager/maintenance_test_support.h"
#include "tests/widgets/editor_test_support.h"

namespace fs = std::filesystem;
using maintenance_test::integrity;
using maintenance_test::sqlite_rows;
using strings = std::vector<std::string>;

namespace {

// Counts how many busy calls are open, 1 while the hourglass is up and 0 once each start has had
// its end. It outlives a single test, so a test that uses it sets it to 0 first.
int busy_depth = 0;
void count_busy(bool busy) { busy_depth += busy ? 1 : -1; }

// Adds depth data and ways to read the results to the shared project frame. Depths are read from
// the database file and reports from the project folder, so a test sees what was stored and not
// what the frame still holds.
struct DataChecks : maintenance_test::ProjectFrame {
    // Alpha (TD 100) has Lithology to 120, Bravo (TD 50) Stratigraphy to
    // 80.
    void add_depth_data()
    {
        add_boreholes();
        sql("INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
            "INSERT INTO StratType (StratTypeId, Name) VALUES (1, 'Upper');"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 60), (1, 1, 60, 120);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (2, 1, 30, 80)");
    }
    // Names must match in letter case where the file system tells case apart: "untitled.txt",
    // "Untitled.txt" and "Untitled.Txt" are then three different reports.
    std::string report(const std::string& name) { return test_env::read_file(folder + "/" + name); }
    bool report_exists(const std::string& name) { return fs::exists(folder + "/" + name); }
    strings total_depths() { return sqlite_rows(database(), "SELECT Name, TotalDepth FROM Location ORDER BY BhId"); }
};

TEST(DataCheckRules, DepthQueriesAndNumberTexts)
{
    struct sheet_case {
        total_depth_sheet sheet;
        bool two;
    };
    // The flag marks a sheet with a single depth column, but the table name can overrule it.
    // Interval reads two depths even with the flag set and in any letter case, Point reads one
    // even without it, and another table such as Custom follows the flag.
    const sheet_case cases[] = {
        {{"Interval", true}, true},   {{"interval", false}, true}, {{"Point", false}, false},
        {{"Lithology", false}, true}, {{"Custom", true}, false},   {{"Custom", false}, true},
    };
    for (const sheet_case& c : cases) EXPECT_EQ(reads_two_depths(c.sheet), c.two) << c.sheet.table;
    const total_depth_change change{1, "A1", 100, 120.5};
    EXPECT_EQ(total_depth_report_line(change), "Borehole 'A1': Total Depth is set to 100, data extends to 120.5.");
    EXPECT_EQ(total_depth_update_line(change), "Borehole 'A1': Total Depth was updated from 100 to 120.5.");
    // Numbers keep six significant digits, so 1234567 turns into 1.23457e+06 in the report.
    EXPECT_EQ(total_depth_update_line({1, "A1", 1234567.0, 0.25}),
              "Borehole 'A1': Total Depth was updated from 1.23457e+06 to 0.25.");
    // From here the decimal sign is a comma and the thousands sign a point. The texts take up the
    // comma, but put no thousands sign into 1234,25.
    editor_test::locale_scope german(",", ".");
    EXPECT_EQ(total_depth_report_line(change), "Borehole 'A1': Total Depth is set to 100, data extends to 120,5.");
    EXPECT_EQ(reference_edit_text(1234.25), "1234,25");
    // The edit text for 0.5 is plain 0, although a typed "0,5" is read back below as one half.
    EXPECT_EQ(reference_edit_text(0.5), "0");
    double e = 0, n = 0;
    EXPECT_TRUE(read_reference_point("0,5", "-1000", e, n));
    EXPECT_EQ(e, 0.5);
    EXPECT_EQ(n, -1000);
    // The two numbers are handed back through e and n, so they may be used only when the result is
    // true.
    EXPECT_FALSE(read_reference_point("abc", "1000", e, n));
}

TEST(DataCheckRules, SummaryFieldFilter)
{
    // The flags have the order required, the maker's own, displayed, editable. Name drops out as
    // required and the maker's own, Hidden as not displayed and Fixed as not editable. The
    // remaining fields give their name and caption in the order of the definitions.
    const std::vector<location_field_definition> fields = {
        {"Name", "Name", true, true, true, true},      // required and the maker's own
        {"Basin", "Basin", true, false, true, true},   // required, a user's field
        {"Hidden", "Hidden", false, false, false, true},
        {"Fixed", "Fixed", false, true, true, false},
        {"Range", "Range of land", false, true, true, true},
    };
    EXPECT_EQ(summary_fields(fields),
              (std::vector<std::pair<std::string, std::string>>{{"Basin", "Basin"}, {"Range", "Range of land"}}));
}

TEST_F(DataChecks, TotalDepthsAreReportedAndFixed)
{
    add_depth_data();
    make();
    strings lines;
    // The second argument decides whether the depths found are also written. Alpha's deepest
    // lithology ends at 120 against a total depth of 100, and Bravo's stratigraphy at 80 against
    // 50, so both are reported.
    frame->CheckTotalDepths(lines, false);
    EXPECT_EQ(lines, (strings{"Borehole 'Alpha': Total Depth is set to 100, data extends to 120.",
                              "Borehole 'Bravo': Total Depth is set to 50, data extends to 80."}));
    EXPECT_EQ(total_depths(), (strings{"Alpha|100.0", "Bravo|50.0"})) << "the check alone changes nothing";
    // The list is emptied before each call so that its size counts the findings of that call
    // alone.
    lines.clear();
    frame->CheckTotalDepths(lines, true);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(total_depths(), (strings{"Alpha|120.0", "Bravo|80.0"}));
    EXPECT_EQ(integrity(database()), "ok");
    lines.clear();
    // After the repair a new check must find nothing, which shows that the depths written are the
    // same ones the check compares with.
    frame->CheckTotalDepths(lines, false);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DataChecks, AHiddenTabIsScannedAndDepthsAreNeverLowered)
{
    add_depth_data();
    // Bravo's total depth now lies below its deepest data (500 against 80), which is no fault.
    // Only a depth that the data goes beyond is changed, so Alpha alone is raised.
    sql("UPDATE Location SET TotalDepth = 500 WHERE BhId = 2");
    make();
    const int lithology = frame->FindPageByCaption("Lithology");
    ASSERT_GE(lithology, 0);
    // A user may hide any tab, but its table still holds depths. If the scan skipped hidden pages,
    // Alpha would stay at 100.
    frame->PageControl1->setTabVisible(lithology, false);
    message_scope messages;
    frame->AdjustTotalDepths(true);
    EXPECT_EQ(total_depths(), (strings{"Alpha|120.0", "Bravo|500.0"}));
    EXPECT_EQ(report("untitled.txt"), "Results:\n\nBorehole 'Alpha': Total Depth was updated from 100 to 120.\n");
    EXPECT_TRUE(messages.texts().empty());
    // Nothing left to change: said so, no file written.
    fs::remove(folder + "/untitled.txt");
    // The first report was removed, so a file found after this run could only come from it. With
    // nothing to change, a message takes the place of the report.
    frame->AdjustTotalDepths(true);
    EXPECT_EQ(messages.texts(), strings{"No change to a 'Total Depth' value was necessary."});
    EXPECT_FALSE(report_exists("untitled.txt"));
}

TEST_F(DataChecks, AdjustmentWithoutReportAndThroughItsRoutine)
{
    add_depth_data();
    make();
    message_scope messages;
    // Other parts of the program reach the frame through this table of routines. The false passed
    // below asks for the change without a report, so the run leaves neither a file nor a message.
    const auto* adjust = find_routine(routine::TBM::AdjustTotalDepths);
    ASSERT_NE(adjust, nullptr);
    (*adjust)(false);
    EXPECT_EQ(total_depths(), (strings{"Alpha|120.0", "Bravo|80.0"}));
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_FALSE(report_exists("untitled.txt"));
    // The routines act on the frame, so they must leave the table with it. The pointer in adjust
    // must not be used after this.
    frame.reset();
    EXPECT_EQ(find_routine(routine::TBM::AdjustTotalDepths), nullptr) << "the frame takes its routines with it";
}

TEST_F(DataChecks, OneAndTwoDepthTablesAndOddContents)
{
    add_boreholes();
    // The rows hold cases that must not disturb the search: a borehole without depths, a row for
    // borehole 99, which Location does not have, and a row with no borehole at all. NoDepth lacks
    // every depth column.
    sql("CREATE TABLE Pairs (BhId INTEGER, Depth1 REAL, Depth2 REAL);"
        "CREATE TABLE Single (BhId INTEGER, Depth REAL, Depth2 REAL);"
        "CREATE TABLE NoDepth (BhId INTEGER, Value REAL);"
        "INSERT INTO Pairs VALUES (1, 10, 130), (2, NULL, NULL), (99, 900, 900);"
        "INSERT INTO Single VALUES (2, 70, 999), (NULL, 300, 300)");
    strings problems;
    // The flag makes Single read its Depth column alone: Bravo gets 70 from it, although its
    // Depth2 holds 999. Pairs takes the larger of its two columns, 130 for Alpha.
    const std::vector<total_depth_sheet> sheets = {
        {"Pairs", false}, {"Single", true}, {"NoDepth", false}, {"Missing", false}};
    // A table that cannot be checked adds a line to problems and the scan goes on, so the findings
    // from the other tables are still returned.
    const auto changes = check_total_depths(*dm, sheets, false, problems);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, "Alpha");
    EXPECT_EQ(changes[0].data_depth, 130);  // Max of Depth1 and Depth2
    EXPECT_EQ(changes[1].name, "Bravo");
    EXPECT_EQ(changes[1].data_depth, 70);   // the Depth column only, never Depth2
    EXPECT_EQ(problems, (strings{"Table 'NoDepth' has no Depth1 and Depth2 columns; its depths were not checked.",
                                 "Table 'Missing' is not in the database; its depths were not checked."}));
    EXPECT_TRUE(dm->qLocation.active());
}

// Saying no in the options dialog must still undo what was begun before it: the busy state ends
// and the location rows are open again, with no report written and no depth changed.
TEST_F(DataChecks, DataIntegrityCancelledStillReopens)
{
    add_depth_data();
    make();
    core_hooks().busy = count_busy;
    busy_depth = 0;
    int asked = 0;
    // The hook stands in for the options dialog, and returning false means it was cancelled. It
    // holds references to this test's variables, so it must not be called after the test ends.
    boreholemanager_hooks().show_menu_options = [&](const std::string& menu) {
        EXPECT_EQ(menu, "DATA_INTEGRITY");
        ++asked;
        EXPECT_EQ(busy_depth, 1) << "the hourglass is up while the dialog shows";
        return false;
    };
    dm->qLocation.last();
    frame->maintenance_action("CheckData_")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(busy_depth, 0);
    EXPECT_FALSE(report_exists("Untitled.txt"));
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 2);
    EXPECT_EQ(total_depths(), (strings{"Alpha|100.0", "Bravo|50.0"}));
}

TEST_F(DataChecks, DataIntegrityRunsTheChosenChecks)
{
    add_depth_data();
    make();
    // The settings choose the checks: the structure check is off, the depth check and its repair
    // are on. The hook only confirms the dialog, so the values written here are the ones the run
    // uses.
    settings_store->write_bool("DATA_INTEGRITY", "DBSTRUCT", false);
    settings_store->write_bool("DATA_INTEGRITY", "CHKTD", true);
    settings_store->write_bool("DATA_INTEGRITY", "FIXTD", true);
    boreholemanager_hooks().show_menu_options = [](const std::string&) { return true; };
    message_scope messages;
    frame->CheckDatabaseFull_Execute();
    const std::string text = report("Untitled.txt");
    // The report gives the depths as they were found, in the wording of the check, even though the
    // same run goes on to correct them.
    EXPECT_NE(text.find("Borehole 'Alpha': Total Depth is set to 100, data extends to 120.\n"), std::string::npos) << text;
    EXPECT_EQ(total_depths(), (strings{"Alpha|120.0", "Bravo|80.0"}));
    EXPECT_TRUE(dm->qLocation.active());
}

TEST_F(DataChecks, ReportsGoToTheProjectFolder)
{
    add_depth_data();
    make();
    message_scope messages;
    const auto* summary = find_routine(routine::TBM::BhSummary_Execute);
    ASSERT_NE(summary, nullptr);
    // The summary is made for the current borehole, so the move to Alpha decides which name the
    // file must contain.
    dm->qLocation.first();
    (*summary)();
    EXPECT_NE(report("Untitled.Txt").find("Alpha"), std::string::npos);
    frame->Statistics_Execute();
    EXPECT_TRUE(report_exists("Statistics.txt"));
    frame->CheckDatabase_Execute();
    EXPECT_TRUE(report_exists("Untitled.txt"));
    EXPECT_TRUE(dm->qLocation.active());
}

TEST_F(DataChecks, NoSummaryIsMadeOfCoordinatesThatCouldNotBeRecomputed)
{
    add_depth_data();
    // NeedXYZCalc makes the summary recompute Alpha's coordinates first, which means updating its
    // lithology rows. The trigger refuses every such update, so the recomputation fails with a
    // known text. Without the flag there would be nothing to recompute and the trigger would not
    // fire.
    sql("UPDATE Location SET NeedXYZCalc = 1 WHERE BhId = 1;"
        "CREATE TRIGGER lock_alpha BEFORE UPDATE ON Lithology WHEN OLD.BhId = 1 "
        "BEGIN SELECT RAISE(ABORT, 'the lithology of Alpha is locked'); END;");
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
    settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
    make();
    message_scope messages;
    dm->qLocation.first();
    ASSERT_EQ(dm->qLocation.field("Name").as_text(), "Alpha");
    (*find_routine(routine::TBM::BhSummary_Execute))();
    // The text raised by the trigger reaches the user once, with a carriage return at its end. No
    // report may follow, since it would be made from outdated coordinates.
    EXPECT_EQ(messages.texts(), strings{"the lithology of Alpha is locked\r"});
    EXPECT_FALSE(report_exists("Untitled.Txt"));
}

TEST_F(DataChecks, TheSummaryAndTheIntegrityCheckShowTheirReportsInTheProgramsOwnWindow)
{
    // No desktop program is asked to open them: the report window shows
    // each file's text, whatever the desktop would have done.
    add_depth_data();
    make();
    // The windows are top-level widgets and not children of the frame, so they are found by object
    // name among all those of the application. Closed ones that still await deletion are left out
    // by the visibility check.
    const auto report_windows = [] {
        std::vector<QDialog*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "TextReportWindow" && w->isVisible()) windows.push_back(static_cast<QDialog*>(w));
        return windows;
    };
    // The report windows of earlier tests go first.
    for (QDialog* w : report_windows()) w->close();
    // Closed windows may be waiting for a deferred delete, which needs an event of its own.
    // Sending it now removes them before the first case counts its windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct report_case {
        const char* what;
        std::function<void()> run;
        const char* file;
    };
    const report_case cases[] = {
        {"Borehole Summary", [&] { (*find_routine(routine::TBM::BhSummary_Execute))(); }, "Untitled.Txt"},
        {"Check Database Integrity", [&] { frame->CheckDatabase_Execute(); }, "Untitled.txt"},
    };
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.what);
        message_scope messages;
        dm->qLocation.first();
        c.run();
        const std::vector<QDialog*> shown = report_windows();
        // Exactly one window must be open, or the text compared below could belong to another
        // report. The assert also guards the index 0.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0]->windowTitle().startsWith(c.what));
        auto* text = shown[0]->findChild<QPlainTextEdit*>("ReportText");
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->toPlainText().isEmpty());
        EXPECT_EQ(text->toPlainText().toStdString(), report(c.file));
        // The window is closed and deleted within the round, so that the next case again finds
        // only its own.
        shown[0]->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DataChecks, ClosestBoreholeFromTheReferencePoint)
{
    add_boreholes();
    make();
    dm->qLocation.first();
    struct point_case {
        const char* east;
        const char* north;
        const char* current;  // the current borehole afterwards
    };
    // The current borehole carries over from case to case: the first point moves it to Bravo and
    // the second back to Alpha. The last two cannot be read as numbers, so no search is made and
    // Alpha stays.
    const point_case cases[] = {
        {"4000", "5000", "Bravo"},
        {"0.5", "150", "Alpha"},   // small coordinates are searched too
        {"abc", "6000", "Alpha"},  // not a number: no search
        {"6000", "", "Alpha"},
    };
    for (const point_case& c : cases) {
        // The driver is set up before the call because ClosestPoint_Execute opens the dialog
        // itself and the test cannot step in until it returns. The cast to a reference throws if
        // another form appears.
        editor_test::form_driver driver([&](QDialog& form) {
            auto& dialog = dynamic_cast<TdlgNorthEast&>(form);
            dialog.edtEast->setText(c.east);
            dialog.edtNorth->setText(c.north);
            return editor_test::press_ok(dialog);
        });
        frame->ClosestPoint_Execute();
        EXPECT_EQ(dm->qLocation.field("Name").as_text(), c.current) << c.east << " " << c.north;
    }
    // The dialog starts at the current borehole.
    editor_test::form_driver driver([&](QDialog& form) {
        auto& dialog = dynamic_cast<TdlgNorthEast&>(form);
        // The second search above left Alpha current, so the fields start with its easting of 100
        // and northing of 200.
        EXPECT_EQ(dialog.edtEast->text().toStdString(), "100");
        EXPECT_EQ(dialog.edtNorth->text().toStdString(), "200");
        return editor_test::press_cancel(dialog);
    });
    frame->ClosestPoint_Execute();
}

TEST_F(DataChecks, EnableAllAndProjectLimits)
{
    add_boreholes();
    make();
    // Both actions must reach every borehole and be stored, not just change the list on screen, so
    // the values are read from the database file.
    frame->maintenance_action("enable_all_")->trigger();
    EXPECT_EQ(sqlite_rows(database(), "SELECT Enabled FROM Location ORDER BY BhId"), (strings{"1", "1"}));
    frame->maintenance_action("disable_all_")->trigger();
    EXPECT_EQ(sqlite_rows(database(), "SELECT Enabled FROM Location ORDER BY BhId"), (strings{"0", "0"}));
    frame->maintenance_action("CalculateXYZValues_")->trigger();
    frame->SetProjLimits_Execute();
    // Only the presence of the six limits is checked, not their values. Sorting by name puts each
    // max before its min.
    const strings items = sqlite_rows(database(), "SELECT Item FROM ProjectInfo WHERE Category = 'Dimensions' "
                                                  "AND Item IN ('Xmin','Xmax','Ymin','Ymax','Zmin','Zmax') ORDER BY Item");
    EXPECT_EQ(items, (strings{"Xmax", "Xmin", "Ymax", "Ymin", "Zmax", "Zmin"}));
}

} // namespace
