// Computed coordinates of down-hole records and the stored borehole
// paths, on small project databases written with SQL. The whole-project
// recomputation is checked against xyz_check.py, which recomputes every
// position on its own and reads the database with python's sqlite3.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/borehole_path.h"
#include "boreholedb/commands.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The one path step in metres shared by the settings that start() writes and the argument given to
// the Python script. The two must agree, or the script would resample deviated paths at other
// depths than the program does.
constexpr double resolution = 10;

// Pairs of table name and key column. These tables hold one Depth and one X, Y, Z per record,
// while the range tables below hold two depths and two positions. Together they make the twelve
// tables behind the gauge steps expected later.
const char* const point_tables[][2] = {
    {"Fracture", "FractureId"}, {"Symbol", "SymbolId"}, {"Vector", "VectorId"}, {"Point", "PointId"}};
const char* const range_tables[][2] = {
    {"Aquifer", "AquiferId"},         {"Bitmap", "BitmapId"},           {"Lithology", "LithId"},
    {"Stratigraphy", "StratId"},      {"HydroStratigraphy", "HydroStratId"}, {"Pattern", "PatternId"},
    {"WellConstruction", "WellConstructionId"}, {"Interval", "IntervalId"}};

// The tables that the recomputation reads and writes.
std::string schema_sql()
{
    // Location's defaults matter: a borehole inserted without NeedXYZCalc and Orientation starts
    // flagged and marked as vertical (1). Tests read a changed flag or kind as proof that a
    // borehole was computed, and an unchanged one as proof that it was not.
    std::string sql =
        "CREATE TABLE Location (BhId INTEGER PRIMARY KEY, Name TEXT NOT NULL, Easting REAL, Northing REAL, "
        "Elevation REAL, TotalDepth REAL, Enabled BOOLEAN DEFAULT 1, NeedXYZCalc BOOLEAN DEFAULT 1, "
        "Orientation INTEGER DEFAULT 1);"
        "CREATE TABLE Orientation (OrientationId INTEGER PRIMARY KEY, BhId INTEGER NOT NULL, Depth REAL, "
        "Azimuth REAL, Inclination REAL);"
        "CREATE TABLE Ouroboros (OuroborosId INTEGER PRIMARY KEY, BhId INTEGER NOT NULL, X REAL, Y REAL, Z REAL, "
        "Depth REAL, Azimuth REAL, Inclination REAL);"
        "CREATE TABLE ProjectInfo (ProjectInfoId INTEGER PRIMARY KEY, Item TEXT, Category TEXT, Value TEXT);";
    for (const auto& t : point_tables)
        sql += std::string("CREATE TABLE [") + t[0] + "] (" + t[1] +
               " INTEGER PRIMARY KEY, BhId INTEGER NOT NULL, Depth REAL, X REAL, Y REAL, Z REAL);";
    for (const auto& t : range_tables)
        sql += std::string("CREATE TABLE [") + t[0] + "] (" + t[1] +
               " INTEGER PRIMARY KEY, BhId INTEGER NOT NULL, Depth1 REAL, Depth2 REAL, X1 REAL, Y1 REAL, Z1 REAL, "
               "X2 REAL, Y2 REAL, Z2 REAL);";
    return sql;
}

// Four boreholes: vertical, one survey row at the collar, one survey row
// at 20 m, and a deviated hole of three survey rows whose path has 12
// stations. Every down-hole table holds records of each, at depths above
// the collar, inside the path, beyond the total depth and beyond the
// last station, and without a depth.
std::string four_boreholes_sql()
{
    std::string sql =
        "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
        "(1, 'V-1', 1000, 2000, 300, 50), (2, 'S-0', 1500, 2500, 320, 40), (3, 'S-20', 1200, 2100, 310, 60), "
        "(4, 'D-12', 800, 1800, 290, 100);"
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (2, 0, 135, -60), (3, 20, 45, -30), "
        "(4, 0, 350, -85), (4, 40, 20, -70), (4, 80, 60, -55);";
    // Runs on through both loops, so each table gets its own depth offset of 0.37 m per step:
    // Fracture 0, Symbol 0.37, Aquifer 1.48, Interval 4.07. Results written to the wrong table
    // would then not match its depths. Fracture's zero offset is also what lets a test look up
    // Depth = 12.5 exactly.
    int shift = 0;
    for (const auto& t : point_tables) {
        const std::string s = int_to_text(shift++);
        // The unconditional join gives every borehole all seven depths, 4 x 7 = 28 rows, and the
        // extra row without a depth makes 29 per table, or 116 over the four point tables.
        sql += std::string("INSERT INTO [") + t[0] + "] (BhId, Depth) SELECT BhId, d + " + s +
               " * 0.37 FROM Location, (SELECT -2.0 AS d UNION ALL SELECT 0 UNION ALL SELECT 12.5 UNION ALL SELECT "
               "37.3 UNION ALL SELECT 49.99 UNION ALL SELECT 101.7 UNION ALL SELECT 115);"
               "INSERT INTO [" + t[0] + "] (BhId, Depth) VALUES (4, NULL);";
    }
    for (const auto& t : range_tables) {
        const std::string s = int_to_text(shift++);
        // Five intervals for each of four boreholes plus two half-open ones make 22 rows per
        // table, or 176 over the eight tables. The half-open rows belong to boreholes 4 and 1, so
        // per-borehole counts are 6, 5, 5 and 6.
        sql += std::string("INSERT INTO [") + t[0] + "] (BhId, Depth1, Depth2) SELECT BhId, a + " + s +
               " * 0.37, b + " + s +
               " * 0.37 FROM Location, (SELECT -3.0 AS a, 2.0 AS b UNION ALL SELECT 0, 7.5 UNION ALL SELECT 7.5, "
               "23.25 UNION ALL SELECT 40, 61.3 UNION ALL SELECT 95, 118);"
               "INSERT INTO [" + t[0] + "] (BhId, Depth1, Depth2) VALUES (4, 30, NULL), (1, NULL, 12);";
    }
    return sql;
}

using project_test::recording_observer;

// A status line and gauge that keep what they are given, and can abort
// the job when a caption or a gauge position comes: at once, or (for the
// gauge) at the next pumping of window events, where the progress
// window's Cancel button would.
class status_recorder : public status_panel, public status_gauge {
public:
    // Puts its own monitor in place of the current one for as long as the recorder lives. The pump
    // lambda captures nothing and finds the recorder through the static active_, so recorders must
    // not overlap: the second would take over the pump, and the first to be destroyed would clear
    // it.
    status_recorder()
        : previous_(current_status_monitor)
    {
        monitor_.SetPanel(this);
        monitor_.SetGauge(this);
        current_status_monitor = &monitor_;
        active_ = this;
        core_hooks().event_pump = [] {
            // The press is cleared before the state is set, so one press aborts once and later
            // pumpings leave the state alone.
            if (active_ && active_->cancel_pressed_) {
                active_->cancel_pressed_ = false;
                active_->monitor_.SetState(TStatusState::aborted);
            }
        };
    }
    // The earlier monitor comes back, but the event pump is emptied rather than restored. Tests
    // that need two recorders therefore close the first one's scope before making the second.
    ~status_recorder() override
    {
        current_status_monitor = previous_;
        core_hooks().event_pump = nullptr;
        active_ = nullptr;
    }

    void set_caption(const std::string& text) override
    {
        // The caption is stored before the callback and the abort check run, so both see it as the
        // latest one, and any caption that the abort itself causes lands after it in the list.
        captions.push_back(text);
        if (on_caption) on_caption(text);
        if (!abort_at_caption.empty() && text == abort_at_caption) monitor_.SetState(TStatusState::aborted);
    }
    std::string caption() const override { return captions.empty() ? std::string() : captions.back(); }
    int position() const override { return position_; }
    void set_position(int percent) override
    {
        position_ = percent;
        positions.push_back(percent);
        // The press is only noted here and takes effect at the next pumping, so the code that
        // moved the gauge finishes its step first. The caption ending ties the position to one
        // table, since the same percentage could also come from the gauge over all tables. An
        // empty ending matches every caption.
        if (abort_at_position >= 0 && percent == abort_at_position && caption().ends_with(abort_in_caption))
            cancel_pressed_ = true;
    }
    void repaint_now() override {}

    std::function<void(const std::string&)> on_caption;
    std::vector<std::string> captions;
    std::vector<int> positions;
    std::string abort_at_caption;
    // Percentages start at 0, so -1 means no abort by position.
    int abort_at_position = -1;
    std::string abort_in_caption;

private:
    static inline status_recorder* active_ = nullptr;
    TStatusMonitor monitor_;
    TStatusMonitor* previous_;
    int position_ = 0;
    bool cancel_pressed_ = false;
};

// Each test calls make_project() and then start(), in that order, because the data module opens
// the database found in the project folder. Results are mostly checked from outside through
// sqlite3(), so they show what was really stored and not just what the module holds in memory.
struct ComputedCoordinates : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        batch_mode = false;
    }
    void TearDown() override
    {
        // The data module is destroyed first, while the settings, the dictionary and the services
        // it worked with still exist.
        dm.reset();
        settings_store.reset();
        // The data module loaded the dictionary of this test's own user
        // folder; the next test loads the one of its own.
        free_data_dictionary();
        error_obj().Init();
        test_env::reset_services();
    }

    // A project folder whose database holds the schema and the rows.
    void make_project(const std::string& rows_sql)
    {
        // The last character of the folder name is taken off because filename() gives an empty
        // string for a path that ends in a separator. The database file is named after the folder,
        // as in Xyz/Xyz.sqlite.
        folder = test_env::make_folder("Xyz");
        folder.pop_back();
        file = folder + "/" + fs::path(folder).filename().string() + ".sqlite";
        db_connection db;
        // A failed ASSERT in this helper leaves only the helper, not the test that called it; the
        // test goes on and fails at its later checks.
        ASSERT_TRUE(db.open(file, db_connection::open_mode::create));
        ASSERT_TRUE(db.execute("BEGIN;" + schema_sql() + rows_sql + "COMMIT;")) << db.last_error();
    }
    // The data module over it, with a fixed resolution of 10 m.
    void start()
    {
        // The old module and settings are dropped before the file is written, so that the new
        // module starts from the values below and not from ones already loaded.
        dm.reset();
        settings_store.reset();
        ini_store seed(user_folder + "MenuSettings.ini");
        seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
        // With automatic resolution off the subdivisions play no part and the step is the fixed
        // one. The failure test turns it back on with 0 subdivisions to provoke an error.
        seed.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        seed.write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 100);
        seed.write_float("LOG_OPS", "RESOLUTION", resolution);
        ASSERT_TRUE(seed.save());
        register_data_module_services();
        dm = std::make_unique<Tdm>();
        ASSERT_TRUE(dm->connection().is_open());
        ASSERT_TRUE(dm->qLocation.active());
    }
    // What the sqlite3 command-line tool prints for the SQL.
    std::string sqlite3(const std::string& sql)
    {
        // The SQL is placed in double quotes for the shell, so it may use single quotes but no
        // double quotes, dollar signs or backquotes. Columns come back separated by "|" with a
        // line end after each row, an empty result gives "", and error output is mixed in so that
        // a failing command fails the comparison. As a separate process it sees committed data
        // only.
        return test_env::command_output("sqlite3 '" + file + "' \"" + sql + "\" 2>&1");
    }
    std::string python_check()
    {
        const std::string script = test_env::data_folder() + "/../boreholedb/xyz_check.py";
        return test_env::command_output("/usr/bin/python3 '" + script + "' '" + file + "' " +
                                        format_float_text(resolution) + " 2>&1");
    }
    // Cuts off any fraction, so resolution has to stay a whole number for the script to work with
    // the same step as the program.
    static std::string format_float_text(double v) { return std::to_string(static_cast<int>(v)); }

    std::string folder, file;
};

} // namespace

TEST_F(ComputedCoordinates, EveryCoordinateAgreesWithAnIndependentRecomputation)
{
    make_project(four_boreholes_sql());
    start();
    // A borehole that is neither first nor last in name order is made current, so that finding it
    // current again after the run shows it was restored and not just where the loop happened to
    // end.
    ASSERT_TRUE(dm->qLocation.locate("Name", db_value{std::string("S-20")}));
    int changes = 0;
    dm->SetChangeCallback([&] { ++changes; });
    recording_observer observer;
    dm->Attach(&observer);
    std::vector<std::string> windows;
    xyz_calculation_hooks().show_progress_window = [&](const std::string& title) { windows.push_back(title); };
    xyz_calculation_hooks().close_progress_window = [&] {
        windows.push_back("closed");
        // Checked inside the callback because the order is the point: once the call has returned,
        // controls enabled after the window closed would look the same.
        EXPECT_FALSE(dm->qLocation.controls_disabled()) << "the controls are enabled before";
    };
    status_recorder status;
    // While boreholes are computed the borehole list's controls are off.
    int computed_with_controls_off = 0;
    status.on_caption = [&](const std::string& text) {
        // No table here has more than 22 records for the whole project, too few for captions of
        // their own, so one matching caption comes per borehole and the count of 4 covers them
        // all.
        if (text.starts_with("Updating XYZ Values for '") && dm->qLocation.controls_disabled())
            ++computed_with_controls_off;
    };
    {
        message_scope messages;
        CalculateXYZ(*dm, false);
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    }
    EXPECT_EQ(computed_with_controls_off, 4);
    EXPECT_EQ(windows, (std::vector<std::string>{"Calculating XYZ Values", "closed"}));

    // 12 stations of six values, 116 point records and 176 interval
    // records.
    EXPECT_EQ(python_check(), "OK 1476 values\n");
    // The stored kind follows the number of survey rows: none gives 1, one row gives 2 at whatever
    // depth it lies, and the three rows of borehole 4 give 3.
    EXPECT_EQ(sqlite3("SELECT BhId, Orientation, NeedXYZCalc FROM Location ORDER BY BhId"),
              "1|1|0\n2|2|0\n3|2|0\n4|3|0\n");
    // Only the deviated hole stores stations. Twelve of them with the deepest at 110 fit a 10 m
    // step from the collar, 0, 10 and so on, going one step past the total depth of 100.
    EXPECT_EQ(sqlite3("SELECT BhId, count(*), max(Depth) FROM Ouroboros GROUP BY BhId"), "4|12|110.0\n");
    // Hand-worked: the vertical hole and the collar survey at 60 degrees down.
    EXPECT_EQ(sqlite3("SELECT DISTINCT X1, Y1, round(Z1 + Depth1, 9), X2, Y2, round(Z2 + Depth2, 9) FROM Lithology "
                      "WHERE BhId = 1 AND Depth1 IS NOT NULL"),
              "1000.0|2000.0|300.0|1000.0|2000.0|300.0\n");
    // 12.5 at azimuth 135, inclination -60: 6.25 horizontally to the
    // south-east, 10.825 down.
    EXPECT_EQ(sqlite3("SELECT round(X, 9), round(Y, 9), round(Z, 9) FROM Fracture WHERE BhId = 2 AND Depth = 12.5"),
              "1504.419417382|2495.580582618|309.174682453\n");
    // In an interval a missing depth empties the coordinates of its own end and leaves the other
    // end computed. A point record without a depth is treated differently, as the check on Point
    // shows.
    EXPECT_EQ(sqlite3("SELECT X1 IS NULL, X2 IS NULL, Y2 IS NULL, Z2 IS NULL FROM Interval WHERE Depth1 IS NULL"),
              "1|0|0|0\n");
    EXPECT_EQ(sqlite3("SELECT X2 IS NULL, Y2 IS NULL, Z2 IS NULL, Z1 IS NULL FROM Lithology WHERE Depth2 IS NULL"),
              "1|1|1|0\n");
    EXPECT_EQ(sqlite3("SELECT X, Y, Z FROM Point WHERE Depth IS NULL"), "800.0|1800.0|290.0\n")
        << "a record without a depth is placed at the collar";

    // Back on the borehole that was current, the database re-opened and
    // the change callback told once.
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "S-20");
    EXPECT_FALSE(dm->qLocation.controls_disabled());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(observer.heard, 1);
    EXPECT_EQ(status.captions.front(), "") << "the monitor is reset first";
    EXPECT_EQ(current_status_monitor->GetState(), TStatusState::done);
    // The observer is a local that ends with the test body, while the data module lives until
    // TearDown, so it has to be detached here.
    dm->Detach(&observer);
}

TEST_F(ComputedCoordinates, OnlyFlaggedBoreholesAreRecomputed)
{
    // The comparison yields 1 for S-0 and 0 for the others, so one flag is set. The value -1
    // serves as a mark: the collars lie at eastings from 800 to 1500 and the holes reach little
    // more than 100 m, so no computed X can equal it.
    make_project(four_boreholes_sql() +
                 "UPDATE Location SET NeedXYZCalc = (Name = 'S-0'); UPDATE Lithology SET X1 = -1, X2 = -1;");
    start();
    // Through the program routine that commands run before the diagram
    // programs.
    const auto* calculate = find_routine(routine::Tdm::CalculateXYZ);
    ASSERT_NE(calculate, nullptr);
    (*calculate)(true);
    // All records of the three unflagged boreholes keep the mark, including those with a missing
    // depth, which is why boreholes 1 and 4 count 6 and borehole 3 counts 5.
    EXPECT_EQ(sqlite3("SELECT BhId, count(*) FROM Lithology WHERE X1 = -1 GROUP BY BhId"), "1|6\n3|5\n4|6\n");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Lithology WHERE BhId = 2 AND X1 = -1"), "0\n");
    EXPECT_EQ(sqlite3("SELECT BhId, Orientation FROM Location WHERE Orientation <> 1"), "2|2\n");

    // With every flag clear nothing changes, but the database is still
    // closed and re-opened and the change callback told.
    const std::string before = sqlite3(".dump");
    int changes = 0;
    dm->SetChangeCallback([&] { ++changes; });
    recording_observer observer;
    dm->Attach(&observer);
    CalculateXYZ(*dm, true);
    EXPECT_EQ(sqlite3(".dump"), before);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(observer.heard, 1);
    dm->Detach(&observer);
}

TEST_F(ComputedCoordinates, AnEmptyBoreholeListDoesNothing)
{
    make_project("");
    start();
    int changes = 0, windows = 0;
    dm->SetChangeCallback([&] { ++changes; });
    xyz_calculation_hooks().show_progress_window = [&](const std::string&) { ++windows; };
    recording_observer observer;
    dm->Attach(&observer);
    message_scope messages;
    // Each pass runs once with the list open and once with it closed. The second call leaves the
    // list open again, so both values of the flag meet both states.
    for (bool only_flagged : {true, false}) {
        CalculateXYZ(*dm, only_flagged);
        dm->qLocation.close();
        CalculateXYZ(*dm, only_flagged);  // closed: opened, and still empty
    }
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(observer.heard, 0);
    dm->Detach(&observer);
}

TEST_F(ComputedCoordinates, AnAbortStopsTheRunAndKeepsTheFlagOfTheBoreholeInProgress)
{
    make_project(four_boreholes_sql());
    start();
    {
        // In name order D-12 is done; S-0 is aborted as it starts.
        status_recorder status;
        // The text must match the caption in full. It comes when the borehole starts, and the
        // state is set within that call, without waiting for the event pump.
        status.abort_at_caption = "Updating XYZ Values for 'S-0'.";
        CalculateXYZ(*dm, false);
    }
    EXPECT_EQ(sqlite3("SELECT Name, NeedXYZCalc, Orientation FROM Location ORDER BY Name"),
              "D-12|0|3\nS-0|1|2\nS-20|1|1\nV-1|1|1\n")
        << "the aborted borehole's path is rebuilt before its tables";
    // D-12 has seven points with a depth and one without, and the latter is placed at the collar,
    // so all 8 have an X. S-0 has none although its path was already stored.
    EXPECT_EQ(sqlite3("SELECT BhId, count(*) FROM Point WHERE X IS NOT NULL GROUP BY BhId"), "4|8\n");

    // Aborted inside a long table: the records before the abort are
    // placed, the rest and the later tables are left, the flag stays set.
    std::string rows = "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
                       "(9, 'L-250', 0, 0, 0, 300);";
    for (int i = 1; i <= 250; ++i)
        rows += "INSERT INTO Lithology (BhId, Depth1, Depth2) VALUES (9, " + int_to_text(i) + ", " +
                int_to_text(i + 1) + ");";
    rows += "INSERT INTO Point (BhId, Depth) VALUES (9, 5);";
    ASSERT_TRUE(dm->connection().execute("BEGIN;" + rows + "COMMIT;"));
    // A new recorder brings a new monitor. The one from the first part was left aborted, and under
    // an aborted monitor a borehole is not started at all.
    status_recorder status;
    // 40 percent of 250 records is record 100, so the press comes there and the next pumping stops
    // the loop. That gives the count of 100 and the deepest Depth1 of 100 expected below.
    status.abort_at_position = 40;
    status.abort_in_caption = ".. Lithology values";
    CalculateBoreholeXYZ(*dm, 9, nullptr);
    EXPECT_TRUE(status_aborted());
    // Unlike a failure, an abort keeps what was written so far. The flag that stays set is what
    // tells a later run that the borehole is incomplete.
    EXPECT_EQ(sqlite3("SELECT count(*), max(Depth1) FROM Lithology WHERE BhId = 9 AND Z1 IS NOT NULL"), "100|100.0\n");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Point WHERE BhId = 9 AND X IS NULL"), "1\n");
    EXPECT_EQ(sqlite3("SELECT NeedXYZCalc FROM Location WHERE BhId = 9"), "1\n");
    EXPECT_EQ(status.captions.back(), "Process Aborted") << "the kept text is not put back after an abort";

    // Once aborted, a borehole is not even started.
    const size_t seen = status.captions.size();
    CalculateBoreholeXYZ(*dm, 4, nullptr);
    EXPECT_EQ(status.captions.size(), seen);
}

TEST_F(ComputedCoordinates, LongTablesNameThemselvesAndMoveTheGauge)
{
    std::string rows = "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
                       "(9, 'L-250', 0, 0, 0, 300);";
    for (int i = 1; i <= 250; ++i)
        rows += "INSERT INTO Lithology (BhId, Depth1, Depth2) VALUES (9, " + int_to_text(i) + ", " +
                int_to_text(i + 1) + ");";
    // 200 records is not a long table.
    for (int i = 1; i <= 200; ++i) rows += "INSERT INTO Point (BhId, Depth) VALUES (9, " + int_to_text(i) + ");";
    make_project(rows);
    start();
    status_recorder status;
    // Emptied after construction so that the lists compared below hold just what the calculation
    // sends.
    status.captions.clear();
    status.positions.clear();
    CalculateBoreholeXYZ(*dm, 9, nullptr);
    // The long table's name is added to the borehole's caption, and the plain caption is put back
    // when that table is done. Point, with exactly 200 records, gets no caption of its own.
    EXPECT_EQ(status.captions,
              (std::vector<std::string>{"Updating XYZ Values for 'L-250'.",
                                        "Updating XYZ Values for 'L-250'... Lithology values",
                                        "Updating XYZ Values for 'L-250'."}));
    // The updaters done out of twelve, and inside the Lithology table the
    // gauge from 0 at records 50, 100, 150, 200 and 250.
    EXPECT_EQ(status.positions,
              (std::vector<int>{8, 17, 25, 33, 42, 0, 20, 40, 60, 80, 100, 50, 58, 67, 75, 83, 92, 100}));
    // The collar is at 0, 0, 0 and the hole has no survey, so each Z is exactly the negative depth
    // and can be compared without rounding.
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Lithology WHERE Z2 = -Depth2"), "250\n");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Point WHERE Z = -Depth"), "200\n");
}

TEST_F(ComputedCoordinates, AFailingBoreholeIsShownAndTheRunGoesOn)
{
    // RAISE(ABORT) undoes the failing statement but leaves the transaction open, so earlier writes
    // for the borehole disappear only if the calculation rolls them back itself.
    make_project(four_boreholes_sql() +
                 "CREATE TRIGGER lock_s0 BEFORE UPDATE ON Symbol WHEN NEW.BhId = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'the symbols of S-0 are locked'); END;");
    start();
    message_scope messages;
    CalculateXYZ(*dm, false);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_EQ(messages.messages[0].second, "the symbols of S-0 are locked\r");
    // The failing borehole keeps everything as it was, its path included;
    // the ones after it are computed.
    EXPECT_EQ(sqlite3("SELECT Name, NeedXYZCalc, Orientation FROM Location ORDER BY Name"),
              "D-12|0|3\nS-0|1|1\nS-20|0|2\nV-1|0|1\n");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Fracture WHERE BhId = 2 AND X IS NOT NULL"), "0\n");

    // Other failures are shown as "*" and their message.
    messages.messages.clear();
    CalculateBoreholeXYZ(*dm, 999, nullptr);
    ASSERT_EQ(messages.texts(), (std::vector<std::string>{"*Could not find borehole Id = 999"}));
    messages.messages.clear();
    // Written straight into the live settings store, so the next calculation meets them without a
    // restart of the data module. With 0 subdivisions no step can be worked out.
    settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", true);
    settings_store->write_integer("LOG_OPS", "AUTORES_SUBDIVISIONS", 0);
    CalculateBoreholeXYZ(*dm, 1, nullptr);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_TRUE(messages.texts()[0].starts_with("*The borehole path resolution is automatic"))
        << messages.texts()[0];
}

TEST_F(ComputedCoordinates, UnderItsOwnContextTheRunTellsItAndShowsNothing)
{
    make_project(four_boreholes_sql() +
                 "CREATE TRIGGER lock_s0 BEFORE UPDATE ON Symbol WHEN NEW.BhId = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'the symbols of S-0 are locked'); END;");
    start();
    std::vector<std::string> frame;
    // Writes to the same list as the caller's frame, so a program window shown by mistake would
    // appear between "begin" and "end" and break the comparison.
    xyz_calculation_hooks().show_progress_window = [&](const std::string&) { frame.push_back("program window"); };
    message_scope messages;
    collecting_run_context context;
    // The last argument is a pair of callbacks that frame the run, the first called at its start
    // and the second at its end, in place of the program's progress window hooks.
    const io_error outcome = calculate_xyz(*dm, false, context,
                                           {[&] { frame.push_back("begin"); }, [&] { frame.push_back("end"); }});
    EXPECT_TRUE(messages.messages.empty()) << "nothing is shown past the context";
    EXPECT_EQ(frame, (std::vector<std::string>{"begin", "end"})) << "the caller's frame, not the program's window";
    // The failing borehole fails the run, told once; the run went on.
    EXPECT_TRUE(outcome.failed());
    // The outcome still counts as failed but carries no text, because the context has already been
    // given the message. A caller that printed both would otherwise show it twice.
    EXPECT_TRUE(outcome.text.empty()) << "told already";
    EXPECT_EQ(context.texts(report_severity::error), (std::vector<std::string>{"the symbols of S-0 are locked\r"}));
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Updating XYZ Values for 'D-12'.", "Updating XYZ Values for 'S-0'.",
                                        "Updating XYZ Values for 'S-20'.", "Updating XYZ Values for 'V-1'."}));
    ASSERT_FALSE(context.steps.empty());
    // Steps are fractions of the whole run and reach 1.0 even though one borehole failed.
    EXPECT_EQ(context.steps.back(), 1.0);
    EXPECT_EQ(sqlite3("SELECT Name, NeedXYZCalc FROM Location ORDER BY Name"), "D-12|0\nS-0|1\nS-20|0\nV-1|0\n");

    // One borehole alone: its failure is its outcome; a good one has none.
    collecting_run_context one;
    EXPECT_TRUE(calculate_borehole_xyz(*dm, 999, nullptr, one).failed());
    EXPECT_EQ(one.texts(report_severity::error), (std::vector<std::string>{"*Could not find borehole Id = 999"}));
    // The context still holds the error of borehole 999, so this also shows that an outcome
    // belongs to its own call and does not depend on earlier errors in the context.
    EXPECT_FALSE(calculate_borehole_xyz(*dm, 1, nullptr, one).failed());

    // Cancelled before it starts, no borehole is touched, but the
    // database is still re-opened inside the frame.
    ASSERT_TRUE(dm->connection().execute("UPDATE Location SET NeedXYZCalc = 1"));
    collecting_run_context cancelled;
    cancelled.cancel = true;
    frame.clear();
    // Cancelling is not a failure: the outcome is good although nothing was computed.
    EXPECT_FALSE(calculate_xyz(*dm, false, cancelled,
                               {[&] { frame.push_back("begin"); }, [&] { frame.push_back("end"); }})
                     .failed());
    EXPECT_TRUE(cancelled.texts(report_severity::status).empty());
    EXPECT_EQ(frame, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Location WHERE NeedXYZCalc = 1"), "4\n");
}

// The program's routine gives the run's outcome to the command that runs
// it: a failing borehole fails STRAT_FILL's line.
TEST_F(ComputedCoordinates, TheProgramRoutineGivesTheFailureToItsCommand)
{
    make_project(four_boreholes_sql() +
                 "CREATE TRIGGER lock_s0 BEFORE UPDATE ON Symbol WHEN NEW.BhId = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'the symbols of S-0 are locked'); END;");
    start();
    message_scope messages;
    const auto* calculate = find_routine(routine::Tdm::CalculateXYZ);
    ASSERT_NE(calculate, nullptr);
    // The failure is both shown to the user and returned, and the message list below proves that
    // it is shown once.
    EXPECT_TRUE((*calculate)(false).failed());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"the symbols of S-0 are locked\r"}));
    // With the trigger gone the same routine succeeds, so the failure came from that run alone and
    // leaves nothing behind.
    ASSERT_TRUE(dm->connection().execute("DROP TRIGGER lock_s0"));
    EXPECT_FALSE((*calculate)(false).failed());
}

TEST_F(ComputedCoordinates, ARowPostedAloneLandsWhereTheRecomputationPutsIt)
{
    make_project(four_boreholes_sql());
    start();
    // Brings the stored kinds and stations up to date first, so that the path read for each
    // borehole and the single-row calculation start from the same data.
    CalculateXYZ(*dm, false);
    for (const char* name : {"V-1", "S-0", "S-20", "D-12"}) {
        SCOPED_TRACE(name);
        // CalculateRowXYZ takes no borehole argument and works from the current one, so the list
        // has to stand on the borehole whose rows are added.
        ASSERT_TRUE(dm->qLocation.locate("Name", db_value{std::string(name)}));
        const int64_t borehole = dm->qLocation.field("BhId").as_integer();
        const std::unique_ptr<TWorm> path = CreateBoreholePath(*dm, borehole);

        db_record_set points("points", "SELECT * FROM [Point] WHERE BhId = :BhId");
        points.set_connection(&dm->connection());
        points.set_update_table("Point", "PointId");
        points.set_param("BhId", borehole);
        ASSERT_TRUE(points.open());
        db_record_set intervals("intervals", "SELECT * FROM [Lithology] WHERE BhId = :BhId");
        intervals.set_connection(&dm->connection());
        intervals.set_update_table("Lithology", "LithId");
        intervals.set_param("BhId", borehole);
        ASSERT_TRUE(intervals.open());
        db_statement last_id = dm->connection().prepare("SELECT max(PointId) FROM Point");
        ASSERT_TRUE(last_id.next_row());
        // SQLite gives a new row of an INTEGER PRIMARY KEY the highest key plus one, so keys from
        // this value on mark the rows posted below and leave out those the project began with.
        const int64_t first_new = last_id.integer(0) + 1;
        std::vector<double> computed;
        // The depths cover the collar, places between stations such as 3.7, and places past the
        // total depth. 104.2 lies beyond all four holes but is still above D-12's last station at
        // 110.
        for (double depth : {0.0, 3.7, 37.3, 64.9, 99.5, 104.2}) {
            points.append();
            points.field("BhId").set(borehole);
            points.field("Depth").set(depth);
            // The coordinates are put into the row's fields while it is still being edited, so the
            // post that follows stores them together with the depth.
            CalculateRowXYZ(*dm, points);
            TPathStation at;
            path->PositionAtDepth(at, depth);
            EXPECT_NEAR(points.field("X").as_real(), at.X, 1e-9) << depth;
            EXPECT_NEAR(points.field("Y").as_real(), at.Y, 1e-9) << depth;
            EXPECT_NEAR(points.field("Z").as_real(), at.Z, 1e-9) << depth;
            computed.push_back(points.field("Z").as_real());
            ASSERT_TRUE(points.post()) << points.last_error();

            intervals.append();
            intervals.field("BhId").set(borehole);
            intervals.field("Depth1").set(depth);
            // Depth2 is emptied on purpose, to show that a single row follows the same rule as the
            // full run: X2 and Z2 stay null while Z1 is computed.
            intervals.field("Depth2").clear();
            CalculateRowXYZ(*dm, intervals);
            EXPECT_NEAR(intervals.field("Z1").as_real(), at.Z, 1e-9) << depth;
            EXPECT_TRUE(intervals.field("X2").is_null());
            EXPECT_TRUE(intervals.field("Z2").is_null());
            // The interval was needed just for its computed fields. Dropping it leaves the
            // Lithology table as the project set it up.
            intervals.cancel();
        }
        // Recomputed, the posted rows keep their coordinates.
        CalculateBoreholeXYZ(*dm, borehole, nullptr);
        db_statement stored = dm->connection().prepare(
            "SELECT Z FROM Point WHERE BhId = ?1 AND PointId >= ?2 ORDER BY PointId");
        // Key order is the order in which the rows were posted, so the stored values line up with
        // the list of computed ones.
        stored.bind(1, borehole).bind(2, first_new);
        for (double z : computed) {
            ASSERT_TRUE(stored.next_row());
            EXPECT_NEAR(stored.real(0), z, 1e-9);
        }
    }
    // The single survey row at 20 m leaves the hole vertical for both.
    EXPECT_EQ(sqlite3("SELECT round(X, 6), Z FROM Point WHERE BhId = 3 AND Depth = 37.3"), "1200.0|272.7\n");
}

TEST_F(ComputedCoordinates, ARowNeedsACurrentBorehole)
{
    make_project(four_boreholes_sql());
    start();
    db_record_set points("points", "SELECT * FROM [Point] WHERE BhId = 1");
    points.set_connection(&dm->connection());
    points.set_update_table("Point", "PointId");
    ASSERT_TRUE(points.open());
    points.edit();
    // The row itself names borehole 1, yet that is not enough: the calculation depends on the
    // borehole list, which is closed here.
    dm->qLocation.close();
    EXPECT_THROW(
        {
            try {
                CalculateRowXYZ(*dm, points);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "There is no active borehole");
                // Thrown again so that EXPECT_THROW still sees the exception. The inner handler
                // checks the text and the outer macro checks the type.
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(ComputedCoordinates, PathsFromTheDatabase)
{
    // Borehole 4 alone stays flagged. The other three count as computed and keep their default
    // Orientation of 1, which the checks on stored kinds below rely on.
    make_project(four_boreholes_sql() + "UPDATE Location SET NeedXYZCalc = 0 WHERE BhId <> 4;");
    start();
    // The kind is worked out from the survey rows, so borehole 2 gives 2 here although its stored
    // Orientation is still 1.
    EXPECT_EQ(PathKindFromSurvey(dm->connection(), 1), 1);
    EXPECT_EQ(PathKindFromSurvey(dm->connection(), 2), 2);
    EXPECT_EQ(PathKindFromSurvey(dm->connection(), 3), 2);
    EXPECT_EQ(PathKindFromSurvey(dm->connection(), 4), 3);

    // A flagged borehole is recomputed before its path is read back.
    const std::unique_ptr<TWorm> deviated = CreateBoreholePath(*dm, 4);
    EXPECT_EQ(sqlite3("SELECT NeedXYZCalc, Orientation FROM Location WHERE BhId = 4"), "0|3\n");
    EXPECT_EQ(deviated->mode(), TWorm::resampled);
    EXPECT_EQ(deviated->StationCount(), 12);
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "D-12") << "the current borehole is left on it";
    // Built from the survey and the collar values passed in, without the stored stations.
    // Agreement with the path read back shows that storing the stations loses nothing.
    const std::unique_ptr<TWorm> fresh = CreateBoreholePathFromCollar(*dm, 4, false, 800, 1800, 290, 100);
    for (int i = 0; i < 12; ++i) {
        TPathStation a, b;
        deviated->GetStation(i, a);
        fresh->GetStation(i, b);
        EXPECT_NEAR(a.X, b.X, 1e-12);
        EXPECT_NEAR(a.Z, b.Z, 1e-12);
        EXPECT_EQ(a.Azimuth, b.Azimuth);
    }

    // The path kinds as stored: Orientation 1 gives a vertical path
    // whatever the survey says until the borehole is recomputed.
    struct {
        int64_t borehole;
        uint8_t mode;
    } kinds[] = {{1, TWorm::vertical}, {2, TWorm::vertical}, {3, TWorm::vertical}};
    // With their flags clear these boreholes are not recomputed on reading, so the stored kind
    // decides, even for boreholes 2 and 3 that have a survey row.
    for (const auto& k : kinds) EXPECT_EQ(CreateBoreholePath(*dm, k.borehole)->mode(), k.mode) << k.borehole;
    CalculateXYZ(*dm, false);
    // The full run has now stored kind 2 for this borehole. The call also leaves it current, which
    // the check with a negative identifier depends on.
    EXPECT_EQ(CreateBoreholePath(*dm, 2)->mode(), TWorm::straight);
    // A negative identifier is the current borehole.
    EXPECT_EQ(dm->qLocation.field("BhId").as_integer(), 2);
    TPathStation at;
    CreateBoreholePath(*dm, -1)->PositionAtDepth(at, 10);
    // The hole dips 60 degrees, so 10 m along it go down 10 x 0.866 = 8.66 m and end at an
    // elevation of about 311.34.
    EXPECT_NEAR(at.Z, 320 - 10 * std::sin(std::numbers::pi / 3), 1e-9);

    // Without a collar the collar routine reads only the survey.
    EXPECT_EQ(CreateBoreholePathFromCollar(*dm, 4, true, 0, 0, 0, 100)->mode(), TWorm::vertical);
    EXPECT_EQ(CreateBoreholePathFromCollar(*dm, 2, false, 0, 0, 0, 10)->mode(), TWorm::straight);
    EXPECT_EQ(dm->qLocation.field("BhId").as_integer(), 2) << "and leaves the current borehole";

    // The order of the entries matters: the second closes the list, and it has to stay closed for
    // the check that follows the loop.
    struct {
        int64_t borehole;
        bool close_list;
        const char* text;
    } failures[] = {
        {999, false, "Could not find borehole Id = 999"},
        {-1, true, "There is no active borehole"},
    };
    for (const auto& f : failures) {
        if (f.close_list) dm->qLocation.close();
        try {
            CreateBoreholePath(*dm, f.borehole);
            // Reached only when the call returns without throwing. Without it a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << f.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), f.text);
        }
    }
    // A positive identifier opens the closed list.
    EXPECT_EQ(CreateBoreholePath(*dm, 4)->StationCount(), 12);
    EXPECT_TRUE(dm->qLocation.active());
}
