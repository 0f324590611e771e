// The interval and point value sheets over a project made from the shipped
// dictionary: what each edit of a sheet leaves in the tables is read back
// with plain SQL.
#include "boreholedb/value_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "core/message_box.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/boreholedb/sql_rows_support.h"

namespace {

using strings = std::vector<std::string>;

// Every test starts from the same project with boreholes 7 and 8, and with qLocation standing on
// 7. The sheets show the borehole on which qLocation stands, so a test changes borehole by
// locating another one and opening the sheet again. Edits go through the sheet's memory data set,
// and results are read from the tables.
struct ValueSheets : ::testing::Test {
    std::unique_ptr<TValueSheets> sheets;
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Values"));
        bind_location_rules(*dm);
        bind_type_list_rules(*dm);
        // Borehole 7 falls straight down from z 50: depth d lies at z 50 - d.
        // Borehole 8 holds values at the same depths, never shown with 7's.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
            "(7, 'B-7', 100, 200, 50, 80, 0), (8, 'B-8', 0, 0, 0, 80, 0);"
            "INSERT INTO Ouroboros (BhId, X, Y, Z, Depth) VALUES (7, 100, 200, 50, 0), (7, 100, 200, -30, 80);"
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Zn'), (3, 'Pb-ppm'), (0, 'Gone');"
            "INSERT INTO Interval (IntervalId, BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(101, 7, 1, 10, 20, 1.5), (102, 7, 2, 10, 20, 2.5), (103, 7, 1, 10, 20, 9.9), (104, 7, 0, 30, 40, 6),"
            "(105, 7, 3, 30, 40, 7), (201, 8, 1, 30, 40, 1);"
            "DELETE FROM IntervalType WHERE IntervalTypeId = 0;"
            // The same pair with other coordinates is one sheet row.
            "UPDATE Interval SET Z1 = 40, Z2 = 30 WHERE BhId = 7 AND Depth1 = 10;"
            "UPDATE Interval SET Z1 = 41 WHERE IntervalId = 103;"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
            "INSERT INTO Point (PointId, BhId, PointTypeId, Depth, Value) VALUES (301, 7, 1, 5, 11), (302, 7, 2, 5, 12),"
            "(303, 7, 2, 15, 13);");
        // Must follow sql(), which refreshes the database; the tests locate the borehole again
        // after each refresh.
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
        sheets = std::make_unique<TValueSheets>(*dm);
    }
    void TearDown() override
    {
        // The sheets were built over *dm, so they go before the module does.
        sheets.reset();
        project_test::end_data_module();
    }
    // Foreign keys are off while the text runs, which lets value 104 keep type 0 after that type
    // is deleted. The refresh then reopens the database, so that the module's queries see the new
    // rows. A failed ASSERT leaves only this function, not the test that called it.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute("PRAGMA foreign_keys = OFF;" + text + "PRAGMA foreign_keys = ON;"))
            << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    strings rows(const std::string& query) { return sql_rows_test::rows(dm->connection(), query); }
    // The three sort keys make the order certain even where two rows share both depth and type, as
    // 101 and 103 do.
    strings interval_rows()
    {
        return rows("SELECT IntervalId, IntervalTypeId, Depth1, Depth2, Value FROM Interval WHERE BhId = 7 "
                    "ORDER BY Depth1, IntervalTypeId, IntervalId");
    }
    // Every sheet row as its depths and value columns (blank for null).
    static strings sheet_rows(memory_data_set& s, const strings& columns)
    {
        // The comma depends on whether the line is still empty, so the first column asked for
        // should be one that is never blank; the tests pass a depth.
        strings out;
        for (s.first(); !s.eof(); s.next()) {
            std::string line;
            for (const std::string& c : columns) line += (line.empty() ? "" : ",") + s.text(c);
            out.push_back(line);
        }
        // Puts the cursor back on the first row, since the loop leaves it past the end.
        s.first();
        return out;
    }
    static void go_to(memory_data_set& s, double depth1)
    {
        // Field 0 is BhId in both sheets and field 1 the depth, Depth1 or Depth, so one helper
        // serves both.
        ASSERT_TRUE(s.locate(s.fields()[1].name, depth1));
    }
};

TEST_F(ValueSheets, IntervalSheetHasItsFieldsInOrder)
{
    sheets->OpenValueSheet("Interval");
    struct expected {
        const char* name;
        const char* component;
        const char* label;
        bool visible, read_only;
        const char* edit;
    };
    // A sample of the fields, found by name. The component name drops the hyphen, so Pb-ppm
    // becomes IntervalPbppm, while the field name and label keep it.
    const expected fields[] = {
        {"BhId", "IntervalBhId", "BhId", false, false, ""},
        {"Depth1", "IntervalDepth1", "Depth to Top", true, false, "##0.0######"},
        {"Depth2", "IntervalDepth2", "Depth to Base", true, false, "##0.0######"},
        {"X1", "IntervalX1", "X1", false, true, "##0.0######"},
        {"Z2", "IntervalZ2", "Z2", false, true, "##0.0######"},
        {"Cu", "IntervalCu", "Cu", true, false, "##0.0#######"},
        {"CuId", "IntervalCuId", "CuId", false, false, ""},
        {"Pb-ppm", "IntervalPbppm", "Pb-ppm", true, false, "##0.0#######"},
        {"Pb-ppmId", "IntervalPbppmId", "Pb-ppmId", false, false, ""},
    };
    const std::vector<value_sheet_field>& views = sheets->interval_fields();
    // Nine fixed fields come first, then a value and a key field for each of the three types. Type
    // number k, counted from 0, thus starts at 9 + 2k: Cu at 9, Zn at 11, Pb-ppm at 13. The
    // deleted type 0 gets no columns.
    ASSERT_EQ(views.size(), 9u + 2 * 3);
    EXPECT_EQ(views[9].name, "Cu");
    EXPECT_EQ(views[13].name, "Pb-ppm");
    for (const expected& e : fields) {
        SCOPED_TRACE(e.name);
        const value_sheet_field* found = nullptr;
        for (const value_sheet_field& v : views)
            if (v.name == e.name) found = &v;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->component_name, e.component);
        EXPECT_EQ(found->label, e.label);
        EXPECT_EQ(found->visible, e.visible);
        EXPECT_EQ(found->read_only, e.read_only);
        EXPECT_EQ(found->edit_format, e.edit);
    }
    EXPECT_EQ(views[1].display_format, "#,##0.0######");
    EXPECT_TRUE(views[1].required);
    sheets->OpenValueSheet("Point");
    // Five fixed fields and two pairs: Gamma at 5 and 6, Res at 7 and 8.
    ASSERT_EQ(sheets->point_fields().size(), 5u + 2 * 2);
    EXPECT_EQ(sheets->point_fields()[1].label, "Depth");
    EXPECT_EQ(sheets->point_fields()[5].component_name, "PointGamma");
    EXPECT_EQ(sheets->point_fields()[5].edit_format, "##0.00#######");
    EXPECT_EQ(sheets->point_fields()[8].name, "ResId");
}

TEST_F(ValueSheets, LoadShowsOneRowPerDepthPairAndTheFirstValueOfEachType)
{
    // Rows 101, 102 and 103 share the depths 10..20 and merge into one sheet row. Cu shows 1.5
    // with key 101, but Z1 reads 41, which comes from row 103, whereas 101 and 102 hold 40. The
    // row at 30..40 has no coordinates stored, so they stay blank.
    memory_data_set& s = sheets->OpenValueSheet("Interval");
    // 9.9 is a second Cu value at 10..20, 6 the value of a deleted type.
    EXPECT_EQ(sheet_rows(s, {"Depth1", "Depth2", "Cu", "CuId", "Zn", "ZnId", "Pb-ppm", "Pb-ppmId", "Z1", "Z2"}),
              (strings{"10,20,1.5,101,2.5,102,,,41,30", "30,40,,,,,7,105,,"}));
    // Filling the sheet must not count as editing it.
    EXPECT_EQ(s.change_count(), 0);
    memory_data_set& p = sheets->OpenValueSheet("Point");
    EXPECT_EQ(sheet_rows(p, {"Depth", "Gamma", "GammaId", "Res", "ResId"}), (strings{"5,11,301,12,302", "15,,,13,303"}));

    // A borehole without values: an empty sheet.
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{8}));
    EXPECT_EQ(sheets->OpenValueSheet("Point").record_count(), 0);
    EXPECT_EQ(sheet_rows(sheets->OpenValueSheet("Interval"), {"Depth1", "Cu"}), (strings{"30,1"}));
}

TEST_F(ValueSheets, UnknownTableIsRefused)
{
    // The exception is caught by hand because its text is checked too, which EXPECT_THROW would
    // not do.
    try {
        sheets->OpenValueSheet("Lithology");
        FAIL() << "no error";
    } catch (const database_error& e) {
        EXPECT_STREQ(e.what(), "Request to re-load table Lithology - failed!\r\n Unknown table name.");
    }
}

TEST_F(ValueSheets, EditsAreWrittenBackAsTheirDifferences)
{
    // The steps build on each other: each one edits the sheet and tables as the step before left
    // them.
    memory_data_set& s = sheets->OpenValueSheet("Interval");
    // A changed value and a cleared cell in one post.
    go_to(s, 10);
    // Cu updates row 101, the one whose key the sheet holds, and leaves the hidden second value
    // 103 at 9.9. Setting Zn to null deletes row 102 instead of storing an empty value.
    s.edit();
    s.set_value("Cu", 3.0);
    s.set_value("Zn", std::monostate{});
    ASSERT_TRUE(s.post());
    EXPECT_EQ(interval_rows(), (strings{"101,1,10.0,20.0,3.0", "103,1,10.0,20.0,9.9", "104,0,30.0,40.0,6.0",
                                        "105,3,30.0,40.0,7.0"}));
    // A successful post leaves no pending changes, so the next one starts from a clean count.
    EXPECT_EQ(s.change_count(), 0);

    // Moving a depth pair moves every value row of it, and places them.
    go_to(s, 10);
    s.edit();
    // Row 103 moves too, although the sheet does not show its value. Both rows get new coordinates
    // from the path: Z1 = 50 - 12 = 38 and Z2 = 50 - 20 = 30, which also replaces the 41 of row
    // 103.
    s.set_value("Depth1", 12.0);
    ASSERT_TRUE(s.post());
    EXPECT_EQ(rows("SELECT IntervalId, Depth1, Z1, Z2 FROM Interval WHERE BhId = 7 AND Depth2 = 20 ORDER BY 1"),
              (strings{"101,12.0,38.0,30.0", "103,12.0,38.0,30.0"}));

    // A value in an empty cell is a new row of the column's type.
    go_to(s, 12);
    s.edit();
    // Pb-ppm has no key in this row, so the post inserts a value of type 3 at 12..20.
    s.set_value("Pb-ppm", 4.0);
    ASSERT_TRUE(s.post());
    EXPECT_EQ(rows("SELECT IntervalTypeId, Depth1, Depth2, Value, Z1 FROM Interval WHERE BhId = 7 AND Value = 4"),
              (strings{"3,12.0,20.0,4.0,38.0"}));

    // Deleting a sheet row deletes the pair's values of this borehole only.
    go_to(s, 30);
    // For borehole 7 this removes 105 and also 104, whose type no longer exists and which no
    // column shows. Row 201 of borehole 8 has the same depths and stays.
    ASSERT_TRUE(s.remove());
    EXPECT_EQ(rows("SELECT Count(*) FROM Interval WHERE Depth1 = 30"), (strings{"1"}));
    EXPECT_EQ(rows("SELECT BhId FROM Interval WHERE Depth1 = 30"), (strings{"8"}));
}

TEST_F(ValueSheets, NewRowsAreInsertedAndTheirCellsStayEditable)
{
    memory_data_set& s = sheets->OpenValueSheet("Interval");
    // The appended row gets its borehole from the sheet; the test sets only depths and a value.
    s.append();
    EXPECT_EQ(s.integer("BhId"), 7);
    s.set_value("Depth1", 50.0);
    s.set_value("Depth2", 60.0);
    s.set_value("Zn", 5.0);
    // The coordinates follow the path down from z 50: 50 - 50 = 0 and 50 - 60 = -10.
    ASSERT_TRUE(s.post());
    EXPECT_EQ(rows("SELECT IntervalTypeId, Value, Z1, Z2 FROM Interval WHERE Depth1 = 50"), (strings{"2,5.0,0.0,-10.0"}));
    // The sheet row took the key of its new value row: a change of the
    // cell updates that row instead of failing.
    go_to(s, 50);
    EXPECT_FALSE(s.is_null("ZnId"));
    s.edit();
    s.set_value("Zn", 6.0);
    ASSERT_TRUE(s.post());
    EXPECT_EQ(rows("SELECT IntervalTypeId, Value FROM Interval WHERE Depth1 = 50"), (strings{"2,6.0"}));

    // A new row without depths is dropped.
    s.append();
    s.set_value("Cu", 1.0);
    // Here post() reports the refusal by its result, not by an exception. The count of 6 below is
    // the five starting rows of borehole 7 plus the one inserted above.
    EXPECT_FALSE(s.post());
    EXPECT_EQ(rows("SELECT Count(*) FROM Interval WHERE BhId = 7"), (strings{"6"}));
}

TEST_F(ValueSheets, CoordinatesWaitWhileTheBoreholeAwaitsItsRecomputation)
{
    // The flag is changed behind the module's back, so qLocation is opened again to read it and
    // then put back on borehole 7.
    ASSERT_TRUE(dm->connection().execute("UPDATE Location SET NeedXYZCalc = 1"));
    ASSERT_TRUE(dm->qLocation.open());
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    memory_data_set& p = sheets->OpenValueSheet("Point");
    go_to(p, 5);
    p.edit();
    p.set_value("Depth", 6.0);
    // The new depth is written at once to both values of the row, but Z stays null. Without the
    // flag it would be 50 - 6 = 44, as in the next test.
    ASSERT_TRUE(p.post());
    EXPECT_EQ(rows("SELECT PointId, Depth, Z FROM Point WHERE BhId = 7 ORDER BY 1"),
              (strings{"301,6.0,-", "302,6.0,-", "303,15.0,-"}));
}

TEST_F(ValueSheets, PointSheetWritesItsDifferences)
{
    memory_data_set& p = sheets->OpenValueSheet("Point");
    go_to(p, 5);
    p.edit();
    // One post both moves and deletes: the Res value 302 goes to depth 6 with Z 44, while the
    // cleared Gamma cell removes row 301.
    p.set_value("Depth", 6.0);
    p.set_value("Gamma", std::monostate{});
    ASSERT_TRUE(p.post());
    go_to(p, 15);
    p.edit();
    // The empty Gamma cell at 15 becomes a new row with Z = 50 - 15 = 35. The Res value 303 there
    // was not edited and had no Z at the start, yet it also ends with 35.
    p.set_value("Gamma", 20.0);
    ASSERT_TRUE(p.post());
    EXPECT_EQ(rows("SELECT PointTypeId, Depth, Value, Z FROM Point WHERE BhId = 7 ORDER BY Depth, PointTypeId"),
              (strings{"2,6.0,12.0,44.0", "1,15.0,20.0,35.0", "2,15.0,13.0,35.0"}));
    go_to(p, 6);
    ASSERT_TRUE(p.remove());
    EXPECT_EQ(rows("SELECT Depth FROM Point WHERE BhId = 7 ORDER BY PointId"), (strings{"15.0", "15.0"}));
}

TEST_F(ValueSheets, ContradictingChangeDataIsAnError)
{
    memory_data_set& s = sheets->OpenValueSheet("Interval");
    go_to(s, 10);
    // A cell that lost the key of its row cannot be changed.
    s.edit();
    // Clearing the key alone is accepted. The contradiction arises with the next post, where a
    // cell has an old value to change but no key to say which row holds it.
    s.set_value("CuId", std::monostate{});
    ASSERT_TRUE(s.post());
    s.edit();
    s.set_value("Cu", 8.0);
    try {
        // Thrown as an exception rather than returned as false, and the table keeps the old 1.5.
        s.post();
        FAIL() << "no error";
    } catch (const database_error& e) {
        EXPECT_STREQ(e.what(), "Inconsistent info in Interval Delta");
    }
    EXPECT_EQ(rows("SELECT Value FROM Interval WHERE IntervalId = 101"), (strings{"1.5"}));
}

TEST_F(ValueSheets, DeletingATypeAsksAboutItsValues)
{
    // The recursive query counts i from 1 to 25 and stores 25 values of type 2 at depths i..i+1.
    // Clearing the table first makes that the exact number in the question, and leaves type 1
    // without values for the last step.
    ASSERT_TRUE(dm->connection().execute("DELETE FROM Interval; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                         "FROM n WHERE i < 25) INSERT INTO Interval (BhId, IntervalTypeId, Depth1, "
                                         "Depth2, Value) SELECT 7, 2, i, i + 1, i FROM n"));
    db_record_set& names = dm->qIntervalNames;
    ASSERT_TRUE(names.open());
    ASSERT_TRUE(names.locate("IntervalTypeId", int64_t{2}));
    {
        // The scope supplies the answer and records the questions. It sits in its own block so
        // that the second scope starts with an empty list.
        message_scope messages;
        messages.answer = dialog_result::cancel;
        EXPECT_FALSE(names.delete_row());
        // Cancelling is the user's choice and not an error, so the row stays and no error text is
        // set.
        EXPECT_TRUE(names.last_error().empty());
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text,
                  "Deleting the column 'Zn' will delete all of the 25 values.\rAre sure you want to do this?");
        EXPECT_EQ(messages.questions[0].buttons, dialog_button::ok | dialog_button::cancel);
        EXPECT_EQ(rows("SELECT Count(*) FROM Interval"), (strings{"25"}));
        EXPECT_EQ(rows("SELECT Count(*) FROM IntervalType WHERE IntervalTypeId = 2"), (strings{"1"}));
    }
    message_scope messages;
    messages.answer = dialog_result::ok;
    // With OK, the values go together with their type.
    EXPECT_TRUE(names.delete_row()) << names.last_error();
    EXPECT_EQ(rows("SELECT Count(*) FROM Interval"), (strings{"0"}));
    EXPECT_EQ(rows("SELECT Count(*) FROM IntervalType WHERE IntervalTypeId = 2"), (strings{"0"}));
    // A type without values goes without a question.
    ASSERT_TRUE(names.locate("IntervalTypeId", int64_t{1}));
    EXPECT_TRUE(names.delete_row());
    // Still 1, the question about Zn: deleting Cu added none.
    EXPECT_EQ(messages.questions.size(), 1u);
}

TEST_F(ValueSheets, TypeListsKeepTheirColumnsNamed)
{
    db_record_set& names = dm->qPointNames;
    // Both tables are emptied so that a row written by open() itself would show in the count.
    ASSERT_TRUE(dm->connection().execute("DELETE FROM Point; DELETE FROM PointType"));
    // Opening the list writes nothing into the project.
    ASSERT_TRUE(names.open());
    EXPECT_EQ(rows("SELECT Count(*) FROM PointType"), (strings{"0"}));
    ASSERT_TRUE(dm->connection().execute("INSERT INTO PointType (Name) VALUES ('Undefined')"));
    // The row was inserted with plain SQL, so the list has to be closed and opened again to read
    // it.
    names.close();
    ASSERT_TRUE(names.open());
    message_scope messages;
    names.edit();
    // A name of blanks counts as no name. The post is refused with one message, and the stored
    // name stays as it was.
    names.field("Name").set(std::string("  "));
    EXPECT_FALSE(names.post());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "The Point column must have a name.\r\nPress Ctrl-Del to delete a column.");
    EXPECT_EQ(rows("SELECT Name FROM PointType"), (strings{"Undefined"}));
}

TEST_F(ValueSheets, TypeChangesShowAfterTheDatabaseIsReopened)
{
    // Nine fields are 5 fixed ones plus 2 for each of 2 types. A third type makes 11, but opening
    // the sheet again is not enough: the new column shows only after RefreshDatabase, which is why
    // the test locates borehole 7 once more.
    EXPECT_EQ(sheets->OpenValueSheet("Point").fields().size(), 9u);
    ASSERT_TRUE(dm->connection().execute("INSERT INTO PointType (Name) VALUES ('Sonic')"));
    EXPECT_EQ(sheets->OpenValueSheet("Point").fields().size(), 9u);
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    EXPECT_EQ(sheets->OpenValueSheet("Point").fields().size(), 11u);
}

TEST_F(ValueSheets, WritesOfOtherCommands)
{
    // The arguments run type 3, borehole 8, depths 1 and 2, value 0.5, so the type comes before
    // the borehole.
    InsertIntervalValue(*dm, 3, 8, 1, 2, 0.5);
    EXPECT_EQ(rows("SELECT BhId, IntervalTypeId, Depth1, Depth2, Value FROM Interval WHERE Value = 0.5"),
              (strings{"8,3,1.0,2.0,0.5"}));
    // Takes no borehole: the values of type 1 go from borehole 8 as well as from 7.
    DeleteIntervalValuesOfType(*dm, 1);
    EXPECT_EQ(rows("SELECT Count(*) FROM Interval WHERE IntervalTypeId = 1"), (strings{"0"}));
    // Borehole 7, type 2: this removes points 302 and 303 and leaves the Gamma value 301.
    DeletePointColumn(*dm, 7, 2);
    EXPECT_EQ(rows("SELECT PointId FROM Point ORDER BY 1"), (strings{"301"}));
}

} // namespace
