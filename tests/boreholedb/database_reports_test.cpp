// Database reports, integrity checks and the stratigraphy fill, on small
// projects written with SQL and read back with SQL.
#include "boreholedb/database_reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/boreholedb/sql_rows_support.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

// Each test gets a new project folder and a data module started on it, reached through dm. Rows go
// in with sql() and come back with rows(), so the report text and the stored rows are checked
// separately.
struct DatabaseReports : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Reports"));
    }
    void TearDown() override
    {
        // One test switches to a decimal comma. The separators outlive a test, so without this
        // reset later tests in the same process would format their numbers with the comma.
        set_locale_separators({});
        project_test::end_data_module();
    }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        // The rows are written past the data module, so it is refreshed before a report reads
        // them. An ASSERT in a helper returns only from the helper; the calling test goes on after
        // the failure.
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    strings rows(const std::string& query) { return sql_rows_test::rows(dm->connection(), query); }
    // Units A, B, C in G-Value order (C not shown in the legend).
    void three_units()
    {
        sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (11, 'A', 1, 1), "
            "(12, 'B', 2, 1), (13, 'C', 3, 0);");
    }
};

TEST_F(DatabaseReports, FillCompletesEveryBoreholesSequence)
{
    three_units();
    // NeedXYZCalc starts at 0 for every borehole, so a 1 found later was set by the fill.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
        "(1, 'Alpha', 0, 0, 0, 50, 0), (2, 'Beta', 0, 0, 0, 50, 0), (3, 'Gamma', 0, 0, 0, 50, 0);"
        // Alpha, the first by name, holds only B; Beta is complete; Gamma
        // holds B twice.
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 12, 10, 20), "
        "(2, 11, 0, 5), (2, 12, 5, 7.5), (2, 13, 7.5, 9), (3, 12, 1, 2), (3, 12, 3, 4.25);");
    strings report;
    FillStratigraphy(*dm, true, report);
    // An added layer has no thickness and sits at the edge of the layers present. Alpha's B runs
    // from 10 to 20, so A goes in at its top, 10, and C at its base, 20. Gamma's A takes the top
    // of the first B, 1, and its C the base of the second B, 4.25, not the 2 of the first. Beta
    // lacks nothing and gets no heading.
    EXPECT_EQ(report, (strings{"BoreHole: Alpha", "  \"A\" stratigraphic layer added with depth = 10.",
                               "  \"C\" stratigraphic layer added with depth = 20.", "BoreHole: Gamma",
                               "  \"A\" stratigraphic layer added with depth = 1.",
                               "  Duplicate stratigraphic layer \"B\"",
                               "  \"C\" stratigraphic layer added with depth = 4.25."}));
    // Every row inserted by the test has a thickness, so equal depths pick out just the added
    // layers.
    EXPECT_EQ(rows("SELECT BhId, StratTypeId, Depth1, Depth2 FROM Stratigraphy WHERE Depth1 = Depth2 ORDER BY 1, 2"),
              (strings{"1,11,10.0,10.0", "1,13,20.0,20.0", "3,11,1.0,1.0", "3,13,4.25,4.25"}));
    // Beta keeps its 0: the flag is set only where a layer was added.
    EXPECT_EQ(rows("SELECT BhId, NeedXYZCalc FROM Location ORDER BY 1"), (strings{"1,1", "2,0", "3,1"}));

    // Run again: nothing is missing any more (only Gamma's duplicate stays).
    report.clear();
    FillStratigraphy(*dm, true, report);
    // The layers added by the first run now count as present. A duplicate is reported but not
    // removed, so its line comes back on each run.
    EXPECT_EQ(report, (strings{"BoreHole: Gamma", "  Duplicate stratigraphic layer \"B\""}));
}

TEST_F(DatabaseReports, FillOfLegendTypesOnlyAndADuplicateOfTheLastType)
{
    three_units();
    sql("INSERT INTO Location (BhId, Name) VALUES (1, 'Only');"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 12, 10, 20), (1, 12, 20, 30);");
    strings report;
    // C is left out of the legend: only A is added; the second B is a
    // duplicate even though no type follows it in the list.
    FillStratigraphy(*dm, false, report);
    EXPECT_EQ(report, (strings{"BoreHole: Only", "  \"A\" stratigraphic layer added with depth = 10.",
                               "  Duplicate stratigraphic layer \"B\""}));
    // Neither the hidden C (13) nor the duplicate B led to a new row.
    EXPECT_EQ(rows("SELECT StratTypeId FROM Stratigraphy WHERE Depth1 = Depth2"), (strings{"11"}));
}

TEST_F(DatabaseReports, ARefusedLayerEndsTheFillWithTheDatabasesReason)
{
    three_units();
    // RAISE(ABORT) undoes only the statement that fired the trigger and passes its message on as
    // the error, so a row inserted by an earlier statement stays.
    sql("INSERT INTO Location (BhId, Name, NeedXYZCalc) VALUES (1, 'Alpha', 0), (2, 'Beta', 0);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 12, 10, 20), (2, 12, 1, 2);"
        "CREATE TRIGGER refuse_c BEFORE INSERT ON Stratigraphy WHEN NEW.StratTypeId = 13 "
        "BEGIN SELECT RAISE(ABORT, 'no C here'); END;");
    strings report;
    const io_error failure = FillStratigraphy(*dm, true, report);
    ASSERT_TRUE(failure.failed());
    EXPECT_NE(failure.text.find("no C here"), std::string::npos) << failure.text;
    // Alpha's A went in before its C was refused; Beta was not reached.
    EXPECT_EQ(report, (strings{"BoreHole: Alpha", "  \"A\" stratigraphic layer added with depth = 10."}));
    EXPECT_EQ(rows("SELECT BhId, StratTypeId FROM Stratigraphy WHERE Depth1 = Depth2"), (strings{"1,11"}));

    // The program routine gives the failure to its command.
    const auto* fill = find_routine(routine::Tdm::FillStratigraphy);
    ASSERT_NE(fill, nullptr);
    report.clear();
    // The trigger is still there: Alpha already has its A, and its C is refused again.
    EXPECT_TRUE((*fill)(true, report).failed());
    ASSERT_TRUE(dm->connection().execute("DROP TRIGGER refuse_c"));
    report.clear();
    // With the trigger gone, a new run carries on from the half-filled state. Alpha and Beta each
    // get their C, hence the count of 2.
    EXPECT_FALSE((*fill)(true, report).failed());
    EXPECT_EQ(rows("SELECT count(*) FROM Stratigraphy WHERE StratTypeId = 13"), (strings{"2"}));
}

TEST_F(DatabaseReports, OrderCheckNamesUnitsAboveTheYoungerOnes)
{
    three_units();
    // In Hole, A spans 10 to 20 and B 5 to 15, so both ends of B lie above A's base at 20 and give
    // a line each. In Fine, A and B meet at exactly 1000, which is accepted; only C is named,
    // because its top at 1300 is deeper than its base at 1250.
    sql("INSERT INTO Location (BhId, Name) VALUES (1, 'Hole'), (2, 'Fine');"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 11, 10, 20), (1, 12, 5, 15), "
        "(2, 11, 0, 1000), (2, 12, 1000, 1200.5), (2, 13, 1300, 1250);");
    // The decimal separator comes first, the thousands separator second: 1300 is printed as
    // 1.300,00.
    set_locale_separators({",", "."});
    strings report;
    CheckStratigraphyOrder(*dm, report);
    // Boreholes are listed by name, not by id: Fine has id 2, Hole id 1.
    EXPECT_EQ(report,
              (strings{"", "BoreHole: Fine",
                       "  The Stratigraphy \"C\" Depth-to-top (1.300,00) is lower than Depth-to-base (1.250,00).",
                       "BoreHole: Hole",
                       "  The Stratigraphy \"B\" Depth-to-top (5,00) is lower than the overlying (younger) "
                       "Stratigraphy \"A\" (20,00).",
                       "  The Stratigraphy \"B\" Depth-to-base (15,00) is lower than the overlying (younger) "
                       "Stratigraphy \"A\" (20,00)."}));
}

TEST_F(DatabaseReports, DuplicateValuesAreNamedByTheirType)
{
    // The two Res points share depth 5 and count as duplicates although their values differ; the
    // Gamma point at 5 is of another type. For intervals both depths must agree: 2.5 to 3 only
    // touches the pair at 1 to 2.5.
    sql("INSERT INTO Location (BhId, Name) VALUES (1, 'Dup');"
        "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 2, 5, 1), (1, 2, 5, 2), (1, 1, 5, 3);"
        "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (1, 1, 1, 2.5, 1), "
        "(1, 1, 1, 2.5, 1), (1, 1, 2.5, 3, 1);");
    strings report;
    ReportDuplicatePoints(*dm, report);
    // This call appends to the lines of the one before, each group opening with an empty line.
    ReportDuplicateIntervals(*dm, report);
    EXPECT_EQ(report, (strings{"", "Borehole: Dup has a duplicate value for Res (at 5.000000 )", "",
                               "Borehole: Dup has a duplicate value for Cu (at 1.000000 to 2.500000)"}));
}

TEST_F(DatabaseReports, StatisticsOfAnEmptyIntervalTable)
{
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES "
        "(1, 'A', 0, 0, 10, 10), (2, 'B', 30, 40, 20, 5);"
        "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 5, -1.5), (2, 1, 1, 2);");
    const strings report = StatisticsReport(*dm);
    // The lowest Z is the deepest hole bottom: 10 - 10 = 0 for A against 20 - 5 = 15 for B. The
    // diagonal is taken in plan only, the root of 30² + 40², which is 50; with the Z span of 20 it
    // would be about 53.85. A heading without data is still printed.
    EXPECT_EQ(report, (strings{"Project Dimensions", "  X (Easting)   : Min =     0.000000, Max =    30.000000",
                               "  Y (Northing)  : Min =     0.000000, Max =    40.000000",
                               "  Z (Elevation) : Min =     0.000000, Max =    20.000000",
                               "Diagonal Distance = 50.000000", "", "Interval Data", "", "Point Data",
                               "          Gamma : Min =    -1.500000, Max =     2.000000"}));
}

TEST_F(DatabaseReports, TableSummariesSpanBothDepthColumns)
{
    // The first row has its depths reversed. Depth1 alone would give 3 to 4, while both columns
    // together give 2 to 9.
    sql("INSERT INTO Location (BhId, Name) VALUES (1, 'A');"
        "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 4, 2), (1, 1, 3, 9);");
    double maximum = -1, minimum = -1;
    int count = -1;
    IntervalTableSummary(*dm, "Lithology", 1, maximum, minimum, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 9);
    // An empty table has to overwrite the 9 and 2 left by the previous call with zeros.
    PointTableSummary(*dm, "Orientation", 1, maximum, minimum, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
    // A table name cannot be bound as an SQL parameter, so one that would end the bracketed name
    // has to raise an exception.
    EXPECT_THROW(PointTableSummary(*dm, "Orientation] --", 1, maximum, minimum, count), std::exception);
}

// The report of a borehole with one survey row below the collar (so
// "Inclined", but pointing straight down) and a little of every kind of
// data, against a reviewed copy.
TEST_F(DatabaseReports, BoreholeReportMatchesItsReviewedCopy)
{
    // Layers and intervals go in out of depth order, one comment is NULL and another holds an
    // ampersand, so the expected text also settles how these are shown.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, SymbolTypeId, Color, "
        "API) VALUES (4, 'MW-4', 1000.5, 2000.25, 310, 60, 1, 14, 255, '42-001');"
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (4, 5, 45, -60);"
        "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand'), (2, 'Clay');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, Comment) VALUES (4, 2, 10, 25, NULL), "
        "(4, 1, 0, 10, 'fine & dry');"
        "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Zn');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (4, 2, 0, 5, 12.5), "
        "(4, 1, 5, 10, 0.25), (4, 1, 0, 5, 0.5);"
        "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (4, 1, 2.5, 80);"
        "INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color, Comment) VALUES (4, 12, 3, 0, 'sample');");
    // BoreholeReport is given no borehole id, so the current record of qLocation must be set
    // first.
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{4}));
    strings report;
    report.push_back("stale");
    // The pairs give a field name and its label. NoSuchField is asked for as well, and the report
    // must still be completed.
    BoreholeReport(*dm, {{"API", "API Number"}, {"Longitude", "Longitude"}, {"NoSuchField", "Missing"}}, report);
    std::string text;
    for (const std::string& line : report) text += line + "\n";
    const std::string golden = test_env::data_folder() + "/boreholedb/borehole_report.txt";
    EXPECT_EQ(text, test_env::read_file(golden));
}

} // namespace
