// The transfers between the utilities datasheet and the borehole
// database over a small project: GU_2_BM's depths (collar elevation minus
// the cell, worked by hand), symbol cells, re-used and surplus
// stratigraphy rows, names in other letter cases and the rows an error
// leaves written; GU_LOC_2_BM's null rules; BM_2_GU's layout, left-out
// disabled boreholes and its missing-XYZ error; BM_TAB_2_GU over a sheet
// with hidden and typed columns and over an empty one; LITH_2_IDATA and
// its value table reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/db_sheets.h"
#include "boreholedb/sheet_queries.h"
#include "core/datasheet_grid.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/sheet_transfers.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/support/test_env.h"

namespace {

using table = std::vector<std::vector<std::string>>;

// A transfer's outcome as its command takes it: the failure shown, true
// for success.
bool shown(const io_error& failure)
{
    // The call is made for a success too. The tests rely on it adding no message then, since
    // several of them check for an empty message list right after a transfer that succeeded.
    program_run_context().error(failure);
    return !failure.failed();
}

// Each test gets a fresh project database with three units, a scope that collects the messages
// instead of showing them, and a status panel that records captions. The grids and settings belong
// to the single tests or to the fixtures derived from this one.
struct SheetTransfers : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    e2_test::status_capture panel;
    TStatusMonitor monitor;

    // The order matters: the data module opens the project in the prepared user folder, and sql()
    // at the end needs its connection. The message scope starts only after the project is open, so
    // the tests read just the messages that come later.
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Transfers"));
        ASSERT_TRUE(dm);
        messages = std::make_unique<message_scope>();
        monitor.SetPanel(&panel);
        current_status_monitor = &monitor;
        // Units in G-Value order Till, Sand, Rock (ids not in that order).
        sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (7, 'Till', 1, 1), "
            "(3, 'Sand', 2, 0), (5, 'Rock', 3, 1);");
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed; otherwise the next user of the status monitor would follow a
        // dangling pointer.
        current_status_monitor = nullptr;
        messages.reset();
        project_test::end_data_module();
    }

    // Runs statements behind the back of the data module, then closes and reopens its borehole
    // list so that the list sees the rows just written. A failed ASSERT_ leaves only this helper,
    // and the calling test goes on.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        dm->qLocation.close();
        ASSERT_TRUE(dm->qLocation.open());
    }
    // The rows of a query as texts, null as "NULL".
    table rows(const std::string& text)
    {
        // Values come back as SQLite writes them as text, so a real 10 reads "10.0" and an integer
        // 10 reads "10"; the expected tables depend on that difference. A stored text NULL could
        // not be told from a null here.
        table out;
        db_statement q = dm->connection().prepare(text);
        EXPECT_TRUE(q.valid()) << dm->connection().last_error();
        while (q.next_row()) {
            std::vector<std::string> row;
            for (int c = 0; c < q.column_count(); ++c) row.push_back(q.is_null(c) ? "NULL" : q.text(c));
            out.push_back(row);
        }
        return out;
    }
    // Joins the message texts without their kinds and ends each with a line break, so an expected
    // single message has one "\n" more than the text that was shown.
    std::string messages_text() const
    {
        std::string all;
        for (const auto& m : messages->messages) all += m.second + "\n";
        return all;
    }
};

// A datasheet of the GU_2_BM layout, one row a vector of cells from
// column 1 on.
datasheet_grid transfer_sheet(const std::vector<std::vector<std::string>>& data_rows, int columns = 12)
{
    // Row 0 and column 0 stay empty, so the transfers have to find their cells by position. The
    // default 12 columns are the row number, name, easting, northing, elevation and symbol, then a
    // top and a base for each of the three units: 6 + 2 * 3. Till is in columns 6 and 7, Sand in 8
    // and 9, Rock in 10 and 11. A shorter data row leaves its remaining cells unset.
    datasheet_grid g(columns, static_cast<int>(data_rows.size()) + 1);
    for (size_t r = 0; r < data_rows.size(); ++r)
        for (size_t c = 0; c < data_rows[r].size(); ++c)
            g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, data_rows[r][c]);
    return g;
}

// ---- GU_2_BM ----

TEST_F(SheetTransfers, NewBoreholesTakeDepthsBelowTheCollarAndTheirSymbolCells)
{
    // The symbol cell is "symbol/colour". A symbol that is empty or no number falls back to 14 and
    // a missing colour to 0, both without a message: "x/12" is stored as 14 and 12, "3/" as 3 and
    // 0.
    struct case_row {
        std::string symbol;
        std::string symbol_id, colour;
    };
    // Elevation 100, Till from 90 to 75: depths 10 and 25. Sand is left
    // empty (no row); Rock from 70 to 40.
    const std::vector<case_row> cases = {
        {"22", "22", "0"}, {"", "14", "0"}, {"7/255", "7", "255"}, {"x/12", "14", "12"}, {"3/", "3", "0"},
    };
    std::vector<std::vector<std::string>> data;
    for (size_t i = 0; i < cases.size(); ++i)
        data.push_back({"N" + std::to_string(i), "1", "2", "100", cases[i].symbol, "90", "75", "", "", "70", "40"});
    datasheet_grid g = transfer_sheet(data);
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    EXPECT_TRUE(messages->messages.empty()) << messages_text();

    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "N" + std::to_string(i);
        // The sheet has no column for the total depth, so a new borehole gets 0. NeedXYZCalc is
        // set because the coordinates along the hole have yet to be computed from the new depths.
        const table loc = rows("SELECT Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color, NeedXYZCalc FROM "
                               "Location WHERE Name = '" + name + "'");
        ASSERT_EQ(loc.size(), 1u) << name;
        EXPECT_EQ(loc[0], (std::vector<std::string>{"1.0", "2.0", "100.0", "0.0", cases[i].symbol_id, cases[i].colour,
                                                    "1"}))
            << "symbol cell \"" << cases[i].symbol << "\"";
        // Ordering by StratId shows that the rows are inserted in the unit order of the sheet.
        // Rock's 70 and 40 become 100 - 70 = 30 and 100 - 40 = 60, and the empty Sand pair between
        // them leaves no gap row.
        const table strat = rows("SELECT StratTypeId, Depth1, Depth2 FROM Stratigraphy S JOIN Location L ON "
                                 "S.BhId = L.BhId WHERE L.Name = '" + name + "' ORDER BY StratId");
        EXPECT_EQ(strat, (table{{"7", "10.0", "25.0"}, {"5", "30.0", "60.0"}})) << name;
    }
}

TEST_F(SheetTransfers, ABoreholesRowsAreReusedInDepthOrderAndItsSurplusDeleted)
{
    // A has three rows (stored out of depth order), B one.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES (1, 'A', 0, 0, 50, 30), "
        "(2, 'B', 5, 5, 60, 40);"
        "INSERT INTO Stratigraphy (StratId, BhId, StratTypeId, Depth1, Depth2, Comment, X1, Z1) VALUES "
        "(11, 1, 5, 20, 30, 'deep', 1, 2), (12, 1, 7, 0, 10, 'top', 1, 2), (13, 1, 3, 10, 20, NULL, 1, 2), "
        "(21, 2, 7, 0, 40, NULL, NULL, NULL);");
    // A keeps two units, B gains two.
    datasheet_grid g = transfer_sheet({{"A", "0", "0", "50", "1/0", "50", "45", "45", "30"},
                                 {"B", "5", "5", "60", "1/0", "60", "55", "55", "50", "50", "20"}});
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    // A's rows by depth are 12, 13 and 11. Till takes row 12 with 50 - 50 = 0 and 50 - 45 = 5,
    // Sand takes row 13 with 5 and 20, and row 11 is deleted as surplus. Comments and coordinates
    // of a re-used row are cleared, because they described the old unit. The ids of B's two added
    // rows are given by the database, so they are looked up rather than written out.
    EXPECT_EQ(rows("SELECT StratId, BhId, StratTypeId, Depth1, Depth2, Comment, X1, Z1 FROM Stratigraphy ORDER BY "
                   "BhId, Depth1"),
              (table{{"12", "1", "7", "0.0", "5.0", "NULL", "NULL", "NULL"},
                     {"13", "1", "3", "5.0", "20.0", "NULL", "NULL", "NULL"},
                     {"21", "2", "7", "0.0", "5.0", "NULL", "NULL", "NULL"},
                     {rows("SELECT StratId FROM Stratigraphy WHERE BhId = 2 AND StratTypeId = 3")[0][0], "2", "3",
                      "5.0", "10.0", "NULL", "NULL", "NULL"},
                     {rows("SELECT StratId FROM Stratigraphy WHERE BhId = 2 AND StratTypeId = 5")[0][0], "2", "5",
                      "10.0", "40.0", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location"), (table{{"2"}})) << "both found, none added";
    EXPECT_EQ(rows("SELECT TotalDepth FROM Location ORDER BY BhId"), (table{{"30.0"}, {"40.0"}}))
        << "an edited borehole keeps its total depth";
}

TEST_F(SheetTransfers, TwoRowsOfOneNameInOtherCasesUpdateOneBorehole)
{
    // The name starts with a letter outside ASCII. A comparison that folds only ASCII letters
    // would miss it and add two more boreholes.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth) VALUES (1, 'Öland-1', 0, 0, 10, 5);");
    datasheet_grid g = transfer_sheet({{"ÖLAND-1", "1", "1", "20", "", "20", "15"}, {"öland-1", "2", "2", "30", "", "", "", "28", "21"}});
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    // The last row wins for the location fields, while the stored spelling of the name stays as it
    // was.
    EXPECT_EQ(rows("SELECT BhId, Name, Easting, Elevation FROM Location"), (table{{"1", "Öland-1", "2.0", "30.0"}}));
    // Only the second row's Sand is left: 30 - 28 = 2 and 30 - 21 = 9. The first row's Till from 0
    // to 5 is gone, so the rows of one name are not merged unit by unit.
    EXPECT_EQ(rows("SELECT StratTypeId, Depth1, Depth2 FROM Stratigraphy"), (table{{"3", "2.0", "9.0"}}))
        << "the second row's stratigraphy replaces the first's";
}

TEST_F(SheetTransfers, UnreadableCellsAreNamedAndSkipOnlyWhatTheySpoil)
{
    // The decimal sign is a comma and the grouping sign a point, so "1.234,5" is 1234.5 and
    // "100,5" is 100.5.
    set_locale_separators({",", "."});
    // Row 1 reads in the locale's form; row 2's elevation is no number;
    // row 3's top is none; row 4 has no elevation at all; row 5 is short;
    // row 6 has a base without a top.
    datasheet_grid g = transfer_sheet({{"L", "1.234,5", "2", "100,5", "", "90,5", "80"},
                                 {"Bad", "1", "2", "12o", "", "10", "5"},
                                 {"Top", "1", "2", "100", "", "abc", "80"},
                                 {"Nocollar", "1", "2", "", "", "5", ""},
                                 {"Short", "3"},
                                 {"Half", "1", "2", "100", "", "", "80"}});
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    // The separators are state shared by the whole program. They are put back before the checks,
    // so a failed ASSERT_ further down cannot leave the comma locale to later tests.
    set_locale_separators({});
    // Only Bad is missing: an unreadable elevation drops the whole row, while a spoiled or
    // unmeasurable unit still leaves its borehole stored. An empty elevation is no error in
    // itself, so Nocollar and Short are kept with a null.
    EXPECT_EQ(rows("SELECT Name, Easting, Elevation FROM Location ORDER BY Name"),
              (table{{"Half", "1.0", "100.0"},
                     {"L", "1234.5", "100.5"},
                     {"Nocollar", "1.0", "NULL"},
                     {"Short", "3.0", "NULL"},
                     {"Top", "1.0", "100.0"}}));
    // L gives 100.5 - 90.5 = 10 and 100.5 - 80 = 20.5. Half has only a base, 100 - 80 = 20, and
    // its top stays null rather than becoming 0.
    EXPECT_EQ(rows("SELECT L.Name, Depth1, Depth2 FROM Stratigraphy S JOIN Location L ON S.BhId = L.BhId ORDER BY "
                   "L.Name"),
              (table{{"Half", "NULL", "20.0"}, {"L", "10.0", "20.5"}}))
        << "a unit with only its base is stored with an empty top";
    ASSERT_EQ(messages->messages.size(), 1u) << "one message lists every skipped cell";
    EXPECT_EQ(messages->messages[0].second,
              "Row 2, column 4 (Elevation): \"12o\" is not a number; the row was skipped.\n"
              "Borehole Top, unit Till (row 3, column 6): \"abc\" is not a number; the unit was not stored.\n"
              "Borehole Nocollar, unit Till (row 4, column 6): the row has no collar elevation to measure from; the "
              "unit was not stored.");
}

// A text that reads as a plain file number, with a point for the decimal sign, is taken so under
// both locales: "1.250" is 1.25 even where the point is the grouping sign. "250,5" can only be
// 250.5, since a group needs three digits. "1,250" is 1250 in one locale and 1.25 in the other, so
// it is refused under both.
TEST_F(SheetTransfers, CellsReadAsFileNumbersOrAsTheOneNumberALocaleMakesOfThem)
{
    // A sheet written under one locale and read under the other: the
    // locale's grouping is never stripped blindly, and a text that two
    // locales read as two numbers is refused.
    struct case_row {
        locale_separators locale;
        std::string cell;
        std::string stored;  // the Elevation, or "" when refused
    };
    const locale_separators point{".", ","}, comma{",", "."};
    const std::vector<case_row> cases = {
        {point, "250.5", "250.5"}, {point, "250,5", "250.5"}, {point, "1,234.5", "1234.5"},
        {point, "1.234,5", "1234.5"}, {point, "2505", "2505.0"}, {point, "1,250", ""},
        {comma, "250,5", "250.5"}, {comma, "250.5", "250.5"}, {comma, "1.234,5", "1234.5"},
        {comma, "1,234.5", "1234.5"}, {comma, "1.250", "1.25"}, {comma, "1,250", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const case_row& c = cases[i];
        const std::string name = "E" + std::to_string(i);
        // The scope collects messages over the whole loop, so it is emptied for each case;
        // otherwise a refusal from an earlier case would show up in the checks of a later one.
        messages->messages.clear();
        set_locale_separators(c.locale);
        datasheet_grid g = transfer_sheet({{name, "1", "2", c.cell}});
        EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
        set_locale_separators({});
        const std::string where = "\"" + c.cell + "\" under decimal \"" + c.locale.decimal + "\"";
        if (c.stored.empty()) {
            // A refused elevation skips the row, so the borehole itself must be missing, not just
            // its elevation.
            EXPECT_TRUE(rows("SELECT 1 FROM Location WHERE Name = '" + name + "'").empty()) << where;
            EXPECT_EQ(messages_text(), "Row 1, column 4 (Elevation): \"" + c.cell +
                                           "\" reads as two different numbers under the point and comma locales; the "
                                           "row was skipped.\n")
                << where;
        } else {
            EXPECT_EQ(rows("SELECT Elevation FROM Location WHERE Name = '" + name + "'"), (table{{c.stored}})) << where;
            EXPECT_TRUE(messages->messages.empty()) << where << ": " << messages_text();
        }
    }
}

// Cells hold elevations, so a base must not be greater than its top: 95 over 90 is refused, while
// 90 over 90 is a unit of no thickness and is stored with both depths at 10.
TEST_F(SheetTransfers, ImplausibleValuesAndBasesAboveTopsAreRefusedByBoreholeAndUnit)
{
    // P: Till's base stands above its top, Sand's top is past any place,
    // Rock's base too; Q's collar is.
    datasheet_grid g = transfer_sheet({{"P", "1", "2", "100", "", "90", "95", "1e308", "", "80", "-1e12"},
                                       {"Q", "1", "2", "-1e308"},
                                       {"R", "1", "2", "100", "", "90", "90"}});
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    // P stays as a borehole although all three of its units were refused. Q is missing because its
    // collar elevation itself is out of range, which skips the row.
    EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY Name"), (table{{"P"}, {"R"}}));
    EXPECT_EQ(rows("SELECT L.Name, StratTypeId, Depth1, Depth2 FROM Stratigraphy S JOIN Location L ON "
                   "S.BhId = L.BhId"),
              (table{{"R", "7", "10.0", "10.0"}}))
        << "a unit of no thickness is kept";
    // The limits are a thousand million either way, so "-1e12" is refused although it is a valid
    // number. The messages quote the cell as it was typed, not the number read from it.
    const std::string range = "is outside the plausible range of -1000000000 to 1000000000";
    EXPECT_EQ(messages_text(),
              "Borehole P, unit Till (row 1, column 7): the base 95 is above the top 90; the unit was not stored.\n"
              "Borehole P, unit Sand (row 1, column 8): \"1e308\" " + range + "; the unit was not stored.\n"
              "Borehole P, unit Rock (row 1, column 11): \"-1e12\" " + range + "; the unit was not stored.\n"
              "Row 2, column 4 (Elevation): \"-1e308\" " + range + "; the row was skipped.\n");
}

TEST_F(SheetTransfers, ADatabaseThatRequiresBothDepthsNamesTheUnitsWithOne)
{
    // A project made when the table held both depths as required.
    sql("DROP TABLE Stratigraphy; CREATE TABLE Stratigraphy (StratId INTEGER PRIMARY KEY AUTOINCREMENT, BhId INTEGER "
        "NOT NULL, StratTypeId INTEGER NOT NULL, Depth1 FLOAT NOT NULL, Depth2 FLOAT NOT NULL, Comment VARCHAR(255), "
        "X1 FLOAT, Y1 FLOAT, Z1 FLOAT, X2 FLOAT, Y2 FLOAT, Z2 FLOAT);");
    // Till has both cells and is stored at 10 and 20. Sand has only its base 70, which a table
    // with nullable depths would store with an empty top; here it has to be left out before the
    // insert breaks the NOT NULL rule and ends the whole command.
    datasheet_grid g = transfer_sheet({{"H", "1", "2", "100", "", "90", "80", "", "70"}});
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    EXPECT_EQ(rows("SELECT StratTypeId, Depth1, Depth2 FROM Stratigraphy"), (table{{"7", "10.0", "20.0"}}));
    // The column named is that of the empty cell, 8, not that of the base beside it, so the
    // message points to the cell that has to be filled in.
    EXPECT_EQ(messages_text(), "Borehole H, unit Sand (row 1, column 8): empty, and this project database requires "
                               "both depths of a unit; the unit was not stored.\n");
}

TEST_F(SheetTransfers, AnErrorEndsTheCommandAndKeepsTheRowsWrittenBeforeIt)
{
    // The trigger makes the database itself refuse the second row. That is a failure of the
    // command, unlike an unreadable cell, which is only listed while the transfer goes on.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Location WHEN NEW.Name = 'Refused' BEGIN SELECT RAISE(ABORT, "
        "'refused by the test'); END;");
    datasheet_grid g = transfer_sheet({{"First", "1", "1", "10", "", "10", "5"},
                                 {"Refused", "1", "1", "10"},
                                 {"Third", "1", "1", "10"}});
    EXPECT_FALSE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
    // First keeps its location and its one unit, and Third is never reached. The transfer does not
    // roll back as a whole, so a caller must expect a partly written project after an error.
    EXPECT_EQ(rows("SELECT Name FROM Location"), (table{{"First"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Stratigraphy"), (table{{"1"}}));
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].first, dialog_kind::error);
    EXPECT_NE(messages->messages[0].second.find("refused by the test"), std::string::npos);
    // The savepoint is released: the connection is out of any transaction;
    // the refused borehole is not left pending in the list.
    EXPECT_TRUE(dm->connection().execute("BEGIN; COMMIT;"));
    EXPECT_FALSE(dm->qLocation.editing());
}

// ---- GU_LOC_2_BM ----

TEST_F(SheetTransfers, LocationRowsStoreTheirFieldsWithTheNullRules)
{
    // The old symbol and colour are both 9, so the check at the end can tell a field that was
    // cleared or overwritten from one that was left alone.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color) VALUES "
        "(1, 'Old', 0, 0, 0, 0, 9, 9);");
    // A new row without a colour gets the dictionary's default 0.
    struct case_row {
        // The null rules go by the text of the cell, not by its value. A longitude "0.0" becomes
        // null but "0" is stored as 0.0, and a section "0" becomes null but "00" is kept.
        std::string longitude, section, symbol;
        std::vector<std::string> stored;  // Longitude, Section, SymbolTypeId, Color
    };
    const std::vector<case_row> cases = {
        {"0.0", "0", "22/255", {"NULL", "NULL", "22", "255"}},
        {"0", "00", "22", {"0.0", "00", "22", "0"}},
        {"-97.25", "12", "", {"-97.25", "12", "NULL", "0"}},
        {"", "", "/4", {"NULL", "NULL", "NULL", "4"}},
    };
    std::vector<std::vector<std::string>> data;
    for (size_t i = 0; i < cases.size(); ++i)
        data.push_back({"P" + std::to_string(i), "ignored", "10", "20", "30", "40", cases[i].longitude, "0.0", "R1",
                        "T2", cases[i].section, "L", "API-" + std::to_string(i), cases[i].symbol});
    // The name matches 'Old' in another letter case. The symbol part is unreadable and the colour
    // part is not, so the two halves of the cell are seen to be handled apart: the symbol becomes
    // null and the colour 7.
    data.push_back({"old", "", "1", "2", "3", "4", "", "", "", "", "", "", "", "bad/7"});
    datasheet_grid g = transfer_sheet(data, 15);
    EXPECT_TRUE(shown(sheet_transfers::sheet_to_locations(g, program_run_context())));
    for (size_t i = 0; i < cases.size(); ++i) {
        const table t = rows("SELECT Longitude, Section, SymbolTypeId, Color FROM Location WHERE Name = 'P" +
                             std::to_string(i) + "'");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0], cases[i].stored) << "Longitude \"" << cases[i].longitude << "\"";
    }
    // Column 2 holds the word "ignored" and yields neither a value nor a message. The latitude
    // cell "0.0" follows the same rule as the longitude and is stored as null.
    EXPECT_EQ(rows("SELECT Easting, Northing, Elevation, TotalDepth, Latitude, Range, Township, Legal, API, "
                   "NeedXYZCalc FROM Location WHERE Name = 'P0'"),
              (table{{"10.0", "20.0", "30.0", "40.0", "NULL", "R1", "T2", "L", "API-0", "1"}}));
    EXPECT_EQ(rows("SELECT BhId, Name, Easting, SymbolTypeId, Color FROM Location WHERE BhId = 1"),
              (table{{"1", "Old", "1.0", "NULL", "7"}}))
        << "found in another case; no default symbol";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Stratigraphy"), (table{{"0"}}));
    EXPECT_EQ(messages_text(), "Row 5, column 14 (SymbolTypeId): \"bad\" is not a whole number; the field was left "
                               "empty.\n");
}

// ---- BM_2_GU ----

struct StratToSheet : SheetTransfers {
    void SetUp() override
    {
        // The base set-up has to run first: sql() needs the open data module, and the stratigraphy
        // rows below refer to the unit ids 7, 3 and 5 that it inserts.
        SheetTransfers::SetUp();
        settings_store->write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        settings_store->write_float("LOG_OPS", "RESOLUTION", 1);
        // Vertical boreholes: Z is the elevation less the depth. C is
        // disabled, so D (after it by name) goes to row 3.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
            "SymbolTypeId, Color, NeedXYZCalc) VALUES "
            "(1, 'B', 1234.5, 20, 100, 50, 1, 1, 3, 255, 1), (2, 'a', 1, 2, 50.25, 30, 1, 1, 1, 0, 1), "
            "(3, 'C', 0, 0, 0, 10, 0, 1, 1, 0, 1), (4, 'D', 5, 6, 7, 8, 1, 1, NULL, NULL, 1);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 5, 30, 50), (1, 7, 0, 10), "
            "(2, 3, 0.5, 3), (3, 7, 0, 10);");
    }
};

TEST_F(StratToSheet, EnabledBoreholesFillTheLayoutWithTopAndBaseElevations)
{
    // The grid starts at a size that fits nothing, 100 by 2, so the counts below show that the
    // transfer sizes it itself.
    datasheet_grid g(100, 2);
    EXPECT_TRUE(shown(sheet_transfers::strat_to_sheet(g, program_run_context())));
    EXPECT_TRUE(messages->messages.empty()) << messages_text();
    EXPECT_EQ(g.ColCount(), 2 * 3 + 6);
    // One title row, the three enabled boreholes and one empty row at the end.
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Tag, 1);
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < g.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < g.ColCount(); ++c) row.push_back(g.Cell(c, r));
        cells.push_back(row);
    }
    // Names are sorted without regard to case, so 'a' comes before 'B'. Its Sand is 50.25 - 0.5 =
    // 49.75 and 50.25 - 3 = 47.25. B's units land in their own column pairs although Rock was
    // inserted before Till. D has no stratigraphy and still gets a row, with its null symbol and
    // colour written as 0/0.
    const std::vector<std::vector<std::string>> expected = {
        {"", "Name", "Easting", "Northing", "Elevation", "Symbol", "Top:Till", "Base:Till", "Top:Sand", "Base:Sand",
         "Top:Rock", "Base:Rock"},
        {"1", "a", "1.0", "2.0", "50.25", "1/0", "", "", "49.75", "47.25", "", ""},
        {"2", "B", "1234.5", "20.0", "100.0", "3/255", "100.0", "90.0", "", "", "70.0", "50.0"},
        {"3", "D", "5.0", "6.0", "7.0", "0/0", "", "", "", "", "", ""},
        {"", "", "", "", "", "", "", "", "", "", "", ""},
    };
    EXPECT_EQ(cells, expected);
}

TEST_F(StratToSheet, ARowWithADepthButNoCoordinatesEndsTheSheetThere)
{
    // B is not flagged, so its Z stays uncomputed.
    sql("UPDATE Location SET NeedXYZCalc = 0 WHERE Name = 'B'; UPDATE Stratigraphy SET Z1 = NULL, Z2 = NULL;");
    datasheet_grid g(100, 2);
    // All stored coordinates were wiped, but 'a' is still flagged and gets its own recomputed,
    // which is why its 49.75 appears below. B has depths without elevations, so the sheet stops
    // there and D is not written.
    EXPECT_FALSE(shown(sheet_transfers::strat_to_sheet(g, program_run_context())));
    EXPECT_EQ(messages_text(), "XYZ values were not calculated for B\n");
    EXPECT_EQ(g.Cell(1, 1), "a") << "the rows before stay";
    EXPECT_EQ(g.Cell(8, 1), "49.75");
    EXPECT_EQ(g.Cell(1, 3), "");
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(StratToSheet, ABoreholeThatCannotBeRecomputedFailsTheSheetBeforeAnyCell)
{
    // The stored elevations of B's stratigraphy are stale; its
    // recomputation is refused, so none of them reaches the sheet.
    sql("UPDATE Stratigraphy SET Z1 = 1, Z2 = 2 WHERE BhId = 1;"
        "CREATE TRIGGER lock_b BEFORE UPDATE ON Stratigraphy WHEN OLD.BhId = 1 "
        "BEGIN SELECT RAISE(ABORT, 'the stratigraphy of B is locked'); END;");
    datasheet_grid g(100, 2);
    // The recomputation of every flagged borehole comes before the first cell is written, so even
    // 'a', which sorts before B, is missing from the sheet.
    EXPECT_FALSE(shown(sheet_transfers::strat_to_sheet(g, program_run_context())));
    EXPECT_EQ(messages_text(), "the stratigraphy of B is locked\r\n");
    EXPECT_EQ(g.Cell(1, 0), "") << "no title either";
    EXPECT_EQ(g.Cell(1, 1), "");
    ASSERT_TRUE(dm->connection().execute("DROP TRIGGER lock_b"));
    // The same call succeeds once the trigger is gone, so the failed run left B flagged for
    // recomputation. Its top of Till is then 100 - 0 = 100.0 and not the stale 1.
    EXPECT_TRUE(shown(sheet_transfers::strat_to_sheet(g, program_run_context())));
    EXPECT_EQ(g.Cell(6, 2), "100.0");
}

TEST_F(StratToSheet, ARoundTripGivesEveryHoleItsDepthsBackInEitherLocale)
{
    // E is surveyed 60 degrees below the horizontal from the collar: a
    // depth d lies d sin 60 below it (90 m down the hole is 77.94 m down).
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
        "SymbolTypeId, Color, NeedXYZCalc) VALUES (5, 'E', 1500, 2500, 1200, 120, 1, 2, 1, 0, 1);"
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (5, 0, 90, -60);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (5, 7, 10, 90), (5, 5, 90, 110.5);");
    // C is disabled and never reaches the sheet, so it is left out of the comparison. The fixed
    // order lets the rows before and after be compared one by one.
    const std::string depths = "SELECT L.Name, StratTypeId, Depth1, Depth2 FROM Stratigraphy S JOIN Location L ON "
                               "S.BhId = L.BhId WHERE L.Enabled <> 0 ORDER BY L.Name, Depth1";
    const table before = rows(depths);
    // The second pass starts from the depths the first one stored, so an error that grew with each
    // transfer would show up here as well.
    for (const locale_separators& locale : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(locale);
        datasheet_grid g(100, 2);
        EXPECT_TRUE(shown(sheet_transfers::strat_to_sheet(g, program_run_context())));
        // 90 sin 60 is 77.942, and 1200 - 77.942 rounds to 1122.06. Reading it back as collar
        // minus cell would give a depth of 77.94; only a conversion along the inclined hole leads
        // back to 90. The cell has a decimal point under both locales.
        EXPECT_EQ(g.Cell(7, 4), "1122.06") << "1200 - 90 sin 60, as the sheet shows it";
        EXPECT_TRUE(shown(sheet_transfers::sheet_to_boreholes(g, program_run_context())));
        set_locale_separators({});
        EXPECT_TRUE(messages->messages.empty()) << messages_text();
        const table after = rows(depths);
        ASSERT_EQ(after.size(), before.size()) << locale.decimal;
        // The sheet rounds elevations to two decimals, an error of up to 0.005. Along a hole at 60
        // degrees that becomes 0.005 / sin 60, about 0.0058, so the depths agree within 0.01 but
        // not exactly.
        for (size_t i = 0; i < before.size(); ++i)
            for (size_t c = 2; c < 4; ++c)
                EXPECT_NEAR(std::stod(after[i][c]), std::stod(before[i][c]), 0.01)
                    << before[i][0] << " unit " << before[i][1] << " under decimal \"" << locale.decimal << "\"";
        EXPECT_EQ(rows("SELECT Elevation, Easting FROM Location WHERE Name = 'E'"), (table{{"1200.0", "1500.0"}}));
    }
}

// ---- BM_TAB_2_GU ----

struct TableToSheet : SheetTransfers {
    // The fixture owns the query, and the sheet only points to it and to its data set. The query
    // is declared before the sheet and so is destroyed after it.
    std::unique_ptr<sheet_query> query;
    TAbstractDbWex sheet{"Lithology"};
    datasheet_grid grid{100, 100};
    datasheet_column_kinds kinds{};

    void SetUp() override
    {
        SheetTransfers::SetUp();
        sql("CREATE TABLE Shown (Id INTEGER PRIMARY KEY, Label TEXT, SymbolTypeId INTEGER, Color INTEGER, "
            "PatternTypeId INTEGER, PatternSize REAL, Background INTEGER, Foreground INTEGER, PatternThick INTEGER, "
            "Fill INTEGER, Picture TEXT, Secret TEXT);"
            "INSERT INTO Shown VALUES (1, 'one', 4, 255, 2, 0.5, 16777215, 0, 1, 65280, 'a.png', 'x'), "
            "(2, NULL, NULL, NULL, 3, 1, 0, 255, 2, NULL, NULL, 'y');");
        query = std::make_unique<sheet_query>("qrymShown", "SELECT * FROM Shown ORDER BY Id");
        query->query.set_connection(&dm->connection());
        // The class of a field decides how its column is copied: the symbol, pattern, colour and
        // bitmap classes each change the kind of the grid column, while a plain TField leaves it
        // alone.
        add_field<TField>("Label");
        add_field<TSymbolField>("SymbolTypeId");
        add_field<TPatternField>("PatternTypeId");
        add_field<TColorField>("Fill");
        add_field<TBitmapFileField>("Picture");
        add_field<TField>("Secret");
        sheet.Query = query.get();
        sheet.DataSet = &query->query;
        // The third value is the column width; a false after it hides the column. Secret is placed
        // in the middle on purpose, so the columns after it have to move up by one.
        sheet.Columns = {{"Label", "Label", 80}, {"SymbolTypeId", "Symbol", 50}, {"Secret", "Secret", 40, false},
                         {"PatternTypeId", "Pattern", 90}, {"Fill", "Fill", 30}, {"Picture", "Picture", 70}};
        // Every column starts as kind 3, and column 7, past the last one the sheet will use, gets
        // 9. A transfer that reset the whole array would be caught by that 9.
        kinds.fill(3);
        kinds[7] = 9;
    }
    template <class F>
    void add_field(const std::string& name)
    {
        // The query takes over the field, so nothing else has to free it.
        auto f = std::make_unique<F>();
        f->field_name = name;
        query->fields.push_back(std::move(f));
    }
};

TEST_F(TableToSheet, VisibleColumnsAreCopiedWithTitlesWidthsKindsAndCellTexts)
{
    ASSERT_TRUE(query->query.open());
    EXPECT_TRUE(shown(sheet_transfers::table_to_sheet(grid, kinds, sheet)));
    EXPECT_EQ(grid.ColCount(), 6) << "the hidden column is left out";
    EXPECT_EQ(grid.RowCount(), 3);
    // A symbol cell joins SymbolTypeId and Color, and a pattern cell joins PatternTypeId,
    // PatternSize, Background, Foreground and PatternThick, in the form the symbol cells of the
    // other sheets have. The joined fields have no columns of their own. In row 2 the null symbol
    // gives an empty cell and not a lone slash.
    const std::vector<std::vector<std::string>> expected = {
        {"Row#", "Label", "Symbol", "Pattern", "Fill", "Picture"},
        {"1", "one", "4/255", "2/0.5/16777215/0/1", "65280", "a.png"},
        {"2", "", "", "3/1/0/255/2", "", ""},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.Cell(c, r), expected[r][c]) << "cell " << c << ", " << r;
    EXPECT_EQ(grid.ColWidth(0), 35);
    EXPECT_EQ(grid.ColWidth(1), 80);
    // Column 3 has the width of Pattern, 90, and not the 40 of the hidden Secret: widths go by the
    // position among the visible columns.
    EXPECT_EQ(grid.ColWidth(3), 90);
    EXPECT_EQ((std::vector<int>{kinds[1], kinds[2], kinds[3], kinds[4], kinds[5], kinds[6], kinds[7]}),
              (std::vector<int>{3, 5, 4, 6, 8, 3, 9}))
        << "plain fields and columns past the sheet keep their kinds";
    EXPECT_EQ(grid.Tag, 1);
    // The transfer must leave the query's controls enabled when it ends, on the empty table below
    // as well; otherwise the views bound to the query would stop following it.
    EXPECT_FALSE(query->query.controls_disabled());
}

TEST_F(TableToSheet, AnEmptyTableGivesOneNumberedEmptyRow)
{
    sql("DELETE FROM Shown;");
    ASSERT_TRUE(query->query.open());
    EXPECT_TRUE(shown(sheet_transfers::table_to_sheet(grid, kinds, sheet)));
    // The title row and one data row, which carries its number but no values. The titles come from
    // the column list, so they are there without any record.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Cell(2, 0), "Symbol");
    EXPECT_FALSE(query->query.controls_disabled());
}

TEST_F(TableToSheet, AValueSheetIsCopiedFromItsRowsInMemory)
{
    // The I-Data and P-Data pages show an in-memory set: every row, the
    // kinds left alone.
    memory_data_set values("cdsInterval");
    for (const auto& [name, kind] : std::vector<std::pair<std::string, ds_field_kind>>{
             {"Depth1", ds_field_kind::real}, {"Gamma", ds_field_kind::real}, {"Note", ds_field_kind::text}}) {
        ds_field f;
        f.name = name;
        f.kind = kind;
        f.size = 20;
        values.add_field(f);
    }
    // The fields are defined before the set is opened, and rows can be appended only after that.
    values.set_in_memory();
    values.open();
    // The monostate stands for null, so the second Gamma has to come out as an empty cell and not
    // as 0.
    for (const auto& [depth, gamma] : std::vector<std::pair<double, ds_value>>{{0.5, 12.25}, {1.5, std::monostate{}}}) {
        values.append();
        values.set_value("Depth1", depth);
        values.set_value("Gamma", gamma);
        values.set_value("Note", std::string("n"));
        ASSERT_TRUE(values.post());
    }
    // This sheet has a memory set and no query, so there are no field classes to derive kinds
    // from, and the kinds checked at the end must still be 3.
    TAbstractDbWex value_sheet("Interval");
    value_sheet.MemorySet = &values;
    value_sheet.Columns = {{"Depth1", "Depth", 50}, {"Note", "Note", 40, false}, {"Gamma", "Gamma", 60}};
    EXPECT_TRUE(shown(sheet_transfers::table_to_sheet(grid, kinds, value_sheet)));
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    const std::vector<std::vector<std::string>> expected = {
        {"Row#", "Depth", "Gamma"}, {"1", "0.5", "12.25"}, {"2", "1.5", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.Cell(c, r), expected[r][c]) << "cell " << c << ", " << r;
    EXPECT_EQ((std::vector<int>{kinds[1], kinds[2]}), (std::vector<int>{3, 3}));
}

// ---- LITH_2_IDATA ----

TEST(LithValueTable, LinesAreReadAsNameTabValue)
{
    const lith_value_table t = parse_lith_value_table("\xEF\xBB\xBF"
                                                      "Clay\t1.5\r\n"
                                                      "  Sand & gravel \t 2e1 \r\n"
                                                      "\r\n"
                                                      "no tab here\n"
                                                      "clay\t9\n"
                                                      "Ton\xE4\t-3\r"
                                                      "Peat\t\n"
                                                      "Silt\t1,5\n"
                                                      "Chalk\tthree\tfour");
    struct expectation {
        const char* name;
        bool found, has_value;
        double value;
        int line;
    };
    for (const expectation& e : {expectation{"CLAY", true, true, 1.5, 1}, {"sand & GRAVEL", true, true, 20, 2},
                                 {"tonä", true, true, -3, 6}, {"Peat", true, false, 0, 7}, {"Silt", true, false, 0, 8},
                                 {"Chalk", true, false, 0, 9}, {"no tab here", false, false, 0, 0}}) {
        const lith_value_entry* entry = t.find(e.name);
        ASSERT_EQ(entry != nullptr, e.found) << e.name;
        if (!entry) continue;
        EXPECT_EQ(entry->has_value, e.has_value) << e.name;
        if (e.has_value) {
            EXPECT_DOUBLE_EQ(entry->value, e.value) << e.name;
        }
        EXPECT_EQ(entry->line, e.line) << e.name;
    }
    // The empty line, the repeated name and Peat's empty value are passed over without a problem.
    // A line is split at its first TAB only, so the second one stays in Chalk's value text. The
    // comma in "1,5" is not accepted as a decimal sign.
    EXPECT_EQ(t.problems, (std::vector<std::string>{"Line 4: no TAB between the name and the value.",
                                                    "Line 8: the value \"1,5\" is not a number.",
                                                    "Line 9: the value \"three\tfour\" is not a number."}));
}

struct LithToIdata : SheetTransfers {
    std::string table_file;
    void SetUp() override
    {
        SheetTransfers::SetUp();
        table_file = test_env::make_folder("lith2idata") + "values.txt";
        // A has Clay and Limestone (missing from the table), B has none,
        // C has only Limestone. Track 2 holds old values of A and B;
        // track 3 is another track.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
            "(1, 'A', 0, 0, 10, 30, 0), (2, 'B', 0, 0, 10, 30, 0), (3, 'C', 0, 0, 10, 30, 0);"
            "INSERT INTO LithType (LithTypeId, Name, [G-Value], ShowInLegend) VALUES (1, 'Clay', 1, 1), "
            "(2, 'Limestone', 2, 1);"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 12.5), (1, 2, 12.5, 30), "
            "(1, 1, 30, 35), (3, 2, 0, 5);"
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (2, 'Lith value'), (3, 'Other');"
            "INSERT INTO Interval (IntervalTypeId, BhId, Depth1, Depth2, [Value]) VALUES (2, 1, 0, 1, 99), "
            "(2, 2, 0, 1, 98), (3, 1, 0, 1, 97);");
        // Each line tests one thing: a name in another letter case, a name with no lithology type,
        // and a line without a TAB.
        test_env::write_file(table_file, "clay\t1.5\nGranite\t4\nSilt\n");
        settings_store->write_string("LITH2IDATA", "TABLE_NAME", table_file);
        settings_store->write_integer("LITH2IDATA", "TRACK", 2);
    }
};

TEST_F(LithToIdata, EachBoreholesTrackIsRewrittenFromItsLithology)
{
    EXPECT_TRUE(shown(sheet_transfers::lith_to_idata(read_lith_to_idata_options(), program_run_context())));
    // A's old 99 gives way to its two Clay intervals, and the Limestone between them leaves a gap
    // from 12.5 to 30. B's 98 is removed although B has no lithology to replace it. The 97 on
    // track 3 is untouched.
    EXPECT_EQ(rows("SELECT IntervalTypeId, BhId, Depth1, Depth2, [Value] FROM Interval ORDER BY IntervalTypeId, "
                   "BhId, Depth1"),
              (table{{"2", "1", "0.0", "12.5", "1.5"}, {"2", "1", "30.0", "35.0", "1.5"}, {"3", "1", "0.0", "1.0", "97.0"}}));
    EXPECT_EQ(rows("SELECT Name, NeedXYZCalc FROM Location ORDER BY Name"),
              (table{{"A", "1"}, {"B", "0"}, {"C", "1"}}))
        << "flagged where there were intervals, even with no value for them";
    EXPECT_EQ(messages_text(), "Line 3: no TAB between the name and the value.\n"
                               "Line 2: no lithology type is named \"Granite\".\n");
    // C is visited and announced although none of its intervals has a value to write.
    EXPECT_NE(std::find(panel.captions.begin(), panel.captions.end(), "Copying lithology from borehole C..."),
              panel.captions.end());
}

TEST_F(LithToIdata, AMissingTableEndsTheCommandBeforeAnyChange)
{
    // The options are read from the settings inside each test, after the set-up, so changing the
    // name here is enough to point the command to a file that does not exist.
    settings_store->write_string("LITH2IDATA", "TABLE_NAME", table_file + ".missing");
    EXPECT_FALSE(shown(sheet_transfers::lith_to_idata(read_lith_to_idata_options(), program_run_context())));
    EXPECT_EQ(messages_text(), "Cannot read the lithology value table [" + table_file + ".missing].\n");
    // The three old intervals are still there, so the table is read before any track is cleared.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Interval"), (table{{"3"}}));
}

} // namespace
