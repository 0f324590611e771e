/*
 * Drives a record set and a command object against a real SQLite file. The fixture builds a fresh
 * three-row table for each test and connects a record set that selects by name and writes by key.
 * Tests open the set, move or edit through its cursor, and post; changes made through the
 * fixture's own connection stand in for other users of the table. Results are checked twice, in
 * the record set's memory and through a second connection that reads the file. A connection has to
 * be set before open, and rows changed elsewhere are seen only after opening again.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/record_set.h"
#include "tests/support/test_env.h"

namespace {

// A small borehole table with an INTEGER key, a NOT NULL name, a column
// default, a boolean kept as an integer, and a type table to join.
struct RecordSet : ::testing::Test {
    // The connection has to be open before the table is made, and a failed ASSERT here ends the
    // setup, after which GoogleTest skips the test body.
    void SetUp() override
    {
        file = test_env::make_folder("record_set") + "p.sqlite";
        ASSERT_TRUE(db.open(file, db_connection::open_mode::create));
        // Keys and names run in different orders on purpose: by name the rows are MW-1 (20), MW-2
        // (30), MW-3 (10), so a mix-up of key and position shows. Enabled and Note are left out of
        // the insert and so take the table's defaults, 1 and 'none'.
        ASSERT_TRUE(db.execute("CREATE TABLE Location (BhId INTEGER PRIMARY KEY, Name TEXT NOT NULL, "
                               "Easting FLOAT, Enabled BOOLEAN DEFAULT 1, Note TEXT DEFAULT 'none', TypeId INTEGER);"
                               "CREATE TABLE LocType (TypeId INTEGER PRIMARY KEY, TypeName TEXT);"
                               "INSERT INTO LocType VALUES (1, 'Well'), (2, 'Pit');"
                               "INSERT INTO Location (BhId, Name, Easting, TypeId) VALUES "
                               "(10, 'MW-3', 100.5, 1), (20, 'MW-1', 200, 2), (30, 'MW-2', 300, 1)"));
        rs.set_connection(&db);
        rs.set_update_table("Location", "BhId");
    }
    // What a connection of its own reads.
    std::string read(const std::string& sql)
    {
        // A second connection sees only what was committed to the file, so a post that merely
        // changed memory cannot pass. Columns are joined by "|" and each row ends with ";", so one
        // row of 150.0 and drilled reads "150.0|drilled;". No rows give an empty string.
        db_connection reader;
        EXPECT_TRUE(reader.open(file, db_connection::open_mode::existing));
        std::string out;
        auto q = reader.prepare(sql);
        while (q.next_row())
            for (int c = 0; c < q.column_count(); ++c) out += q.text(c) + (c + 1 < q.column_count() ? "|" : ";");
        return out;
    }
    // Walks the whole set and leaves the cursor on the last row with eof set, so a caller that
    // needs a certain row has to move again. The loop ends because next on the last row sets eof
    // without moving.
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (rs.first(); !rs.eof(); rs.next()) out.push_back(rs.field("Name").as_text());
        return out;
    }
    std::string file;
    // Declared before rs, which is given its address: members are destroyed in reverse order, so
    // the connection outlives the record set.
    db_connection db;
    db_record_set rs{"qLocation", "Select * from Location Order by [Name]"};
};

TEST_F(RecordSet, OpensWithTypedFieldsAndFlagsFromTheTable)
{
    rs.define_field("Enabled", db_field_kind::boolean, 0, "False");
    ASSERT_TRUE(rs.open()) << rs.last_error();
    EXPECT_EQ(names(), (std::vector<std::string>{"MW-1", "MW-2", "MW-3"}));
    // Flags are compared as a whole, so a flag too many fails just like a missing one. Enabled
    // expects 0 although its column has a default.
    struct {
        const char* name;
        db_field_kind kind;
        unsigned flags;
    } cases[] = {
        {"BhId", db_field_kind::integer, db_field_flag::key | db_field_flag::auto_increment},
        {"Name", db_field_kind::text, db_field_flag::required},
        {"Easting", db_field_kind::real, 0},
        {"Enabled", db_field_kind::boolean, 0},
    };
    for (const auto& c : cases) {
        const int i = rs.field_index(c.name);
        // A name that is not found gives a negative index, so the test has to stop before
        // field_def is asked for it.
        ASSERT_GE(i, 0) << c.name;
        EXPECT_EQ(rs.field_def(i).kind, c.kind) << c.name;
        EXPECT_EQ(rs.field_def(i).flags, c.flags) << c.name;
    }
    // names() left the cursor on MW-3; the checks below are for MW-1, whose Easting was inserted
    // as the integer 200.
    rs.first();
    EXPECT_EQ(rs.field("easting").as_real(), 200.0) << "field names without regard to case";
    EXPECT_EQ(rs.field("Easting").value(), db_value(200.0)) << "an integer in a FLOAT column reads as a real";
    // The stored 1 wins here: the "False" given to define_field does not alter rows that already
    // exist.
    EXPECT_EQ(rs.field("Enabled").as_text(), "True");
    EXPECT_THROW(rs.field("Missing"), std::out_of_range);
}

TEST_F(RecordSet, NavigationBookmarksAndLocate)
{
    ASSERT_TRUE(rs.open());
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.record_count(), 3);
    rs.prior();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.row_index(), 0);
    // After last, eof is true while the last row is still current and its fields can be read.
    rs.last();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.field("Name").as_text(), "MW-3");
    rs.next();
    EXPECT_EQ(rs.row_index(), 2) << "next at the last row only sets eof";

    ASSERT_TRUE(rs.locate("Name", std::string("MW-2")));
    const int64_t mark = rs.bookmark();
    EXPECT_EQ(mark, 30) << "the bookmark is the key";
    EXPECT_FALSE(rs.locate("Name", std::string("mw-2"))) << "text is located exactly";
    EXPECT_EQ(rs.field("Name").as_text(), "MW-2") << "a failed locate stays";
    EXPECT_TRUE(rs.locate("Easting", int64_t{300})) << "numbers by value";

    // A bookmark survives re-opening while its row exists.
    ASSERT_TRUE(db.execute("INSERT INTO Location (Name) VALUES ('MW-0')"));
    // MW-0 sorts first and pushes MW-2 from index 1 to index 2. A bookmark that held a position
    // would now land on MW-1.
    ASSERT_TRUE(rs.open());
    ASSERT_TRUE(rs.goto_bookmark(mark));
    EXPECT_EQ(rs.field("Name").as_text(), "MW-2");
    ASSERT_TRUE(db.execute("DELETE FROM Location WHERE BhId = 30"));
    ASSERT_TRUE(rs.open());
    EXPECT_FALSE(rs.goto_bookmark(mark));
}

TEST_F(RecordSet, NamedParametersAreBoundNotPasted)
{
    db_record_set one("qLocOne", "Select Name, Easting from Location Where Name = :Name or BhId = :bhid");
    one.set_connection(&db);
    // Pasted into the text, this value would close the quote and match all three rows. The :bhid
    // parameter is still unset; open succeeds all the same and that half of the condition matches
    // nothing.
    one.set_param("Name", std::string("x' OR 1=1 --"));
    ASSERT_TRUE(one.open()) << one.last_error();
    EXPECT_TRUE(one.empty()) << "the quote is part of the value";
    one.set_param("BHID", int64_t{20});  // the same parameter, another case
    // Name keeps its earlier value between opens, so only the key half of the condition can find a
    // row.
    ASSERT_TRUE(one.open());
    ASSERT_EQ(one.record_count(), 1);
    EXPECT_EQ(one.field("Name").as_text(), "MW-1");
    EXPECT_EQ(one.params().get("bhId"), db_value(int64_t{20}));
}

TEST_F(RecordSet, EditPostsOnlyTheChangedFieldsByKey)
{
    ASSERT_TRUE(rs.open());
    ASSERT_TRUE(rs.locate("Name", std::string("MW-3")));
    // Another connection changes a column this record set does not touch.
    ASSERT_TRUE(db.execute("UPDATE Location SET Note = 'drilled' WHERE BhId = 10"));
    EXPECT_THROW(rs.field("Easting").set(1.0), std::logic_error) << "not in edit state";
    rs.edit();
    // The integer is converted to the field's kind when set, so the buffer already holds the real
    // 150.0 before the post.
    rs.field("Easting").set(int64_t{150});
    EXPECT_EQ(rs.field("Easting").value(), db_value(150.0));
    ASSERT_TRUE(rs.post()) << rs.last_error();
    EXPECT_EQ(rs.current_state(), db_record_set::state::browse);
    // The set read Note as 'none' before the other connection changed it. Had post written every
    // column, 'drilled' would have been overwritten.
    EXPECT_EQ(read("SELECT Easting, Note FROM Location WHERE BhId = 10"), "150.0|drilled;");
    EXPECT_EQ(rs.field("Easting").as_real(), 150.0);

    // Cancel drops the buffer.
    rs.edit();
    rs.field("Name").set(std::string("changed"));
    rs.cancel();
    EXPECT_EQ(rs.field("Name").as_text(), "MW-3");
    EXPECT_EQ(read("SELECT Name FROM Location WHERE BhId = 10"), "MW-3;");

    // Moving posts a pending edit.
    rs.edit();
    rs.field("Name").set(std::string("MW-3b"));
    // The cursor ends on MW-1, so the check goes by key 10 to see that the row being left was the
    // one written.
    rs.first();
    EXPECT_EQ(read("SELECT Name FROM Location WHERE BhId = 10"), "MW-3b;");
}

TEST_F(RecordSet, InsertTakesDefaultsAndTheNumberedKey)
{
    rs.define_field("Enabled", db_field_kind::boolean, 0, "False");
    std::vector<std::string> journal;
    rs.before_insert = [&](db_record_set&) { journal.push_back("before insert"); };
    // Runs when the defaults are already in the new row, hence "after insert False" in the
    // journal, and may still set fields: the TypeId 2 set here reaches the table.
    rs.after_insert = [&](db_record_set& r) {
        journal.push_back("after insert " + r.field("Enabled").as_text());
        r.field("TypeId").set(int64_t{2});
    };
    rs.before_post = [&](db_record_set& r) { journal.push_back("before post " + r.field("Name").as_text()); };
    // The key is known by now: SQLite numbers an INTEGER PRIMARY KEY one above the largest, here
    // 30 + 1 = 31.
    rs.after_post = [&](db_record_set& r) { journal.push_back("after post " + r.field("BhId").as_text()); };
    ASSERT_TRUE(rs.open());
    rs.append();
    EXPECT_EQ(rs.current_state(), db_record_set::state::insert);
    rs.field("Name").set(std::string("MW-9"));
    ASSERT_TRUE(rs.post()) << rs.last_error();
    EXPECT_EQ(journal, (std::vector<std::string>{"before insert", "after insert False", "before post MW-9",
                                                 "after post 31"}));
    EXPECT_EQ(rs.record_count(), 4);
    EXPECT_EQ(rs.bookmark(), 31);
    EXPECT_EQ(rs.field("Note").as_text(), "none") << "the table's own default is read back";
    EXPECT_EQ(read("SELECT BhId, Name, Enabled, Note, TypeId FROM Location WHERE Name = 'MW-9'"), "31|MW-9|0|none|2;")
        << "the field's default expression False is stored as 0";

    // An insert left unchanged is dropped when moving.
    rs.before_insert = rs.after_insert = nullptr;
    rs.define_field("Enabled", db_field_kind::boolean);
    ASSERT_TRUE(rs.open());
    rs.insert();
    // A post of this row would be refused for its missing Name; moving away drops it instead, and
    // the count stays at the 4 rows in the table.
    rs.first();
    EXPECT_EQ(rs.record_count(), 4);
}

TEST_F(RecordSet, ARefusedPostStaysInItsStateAndAsksTheHook)
{
    ASSERT_TRUE(rs.open());
    rs.append();  // Name is NOT NULL
    EXPECT_FALSE(rs.post());
    EXPECT_NE(rs.last_error().find("NOT NULL constraint failed: Location.Name"), std::string::npos) << rs.last_error();
    // Staying in insert state keeps the row and its values, so the caller can correct it and post
    // again.
    EXPECT_EQ(rs.current_state(), db_record_set::state::insert);

    // The order of the cases matters. All three work on the one pending insert: fail and abort
    // leave it unposted, and retry, which comes last, posts it. Fail keeps the error text, abort
    // clears it.
    struct {
        db_record_set::post_error_action action;
        bool posted;
        bool error_kept;
        int asked;
    } cases[] = {
        {db_record_set::post_error_action::fail, false, true, 1},
        {db_record_set::post_error_action::abort, false, false, 1},
        {db_record_set::post_error_action::retry, true, false, 1},
    };
    for (const auto& c : cases) {
        int asked = 0;
        // Set anew in each round because it refers to that round's counter and case.
        rs.on_post_error = [&](db_record_set& r, const std::string&) {
            ++asked;
            // The hook has to cure the cause before asking for a retry. The second attempt then
            // succeeds, so the hook is asked once.
            if (c.action == db_record_set::post_error_action::retry) r.field("Name").set(std::string("fixed"));
            return c.action;
        };
        EXPECT_EQ(rs.post(), c.posted);
        EXPECT_EQ(!rs.last_error().empty(), c.error_kept);
        EXPECT_EQ(asked, c.asked);
    }
    // A count of 1 shows that the two refused rounds wrote nothing and the retry wrote a single
    // row.
    EXPECT_EQ(read("SELECT count(*) FROM Location WHERE Name = 'fixed'"), "1;");
}

TEST_F(RecordSet, DeleteByKeyAndTheHooksAroundIt)
{
    std::vector<std::string> journal;
    rs.before_delete = [&](db_record_set& r) { journal.push_back("before " + r.field("Name").as_text()); };
    // By this time the row is gone and the cursor is on its successor, so the name read here is
    // that of the next row, MW-3, not of the deleted MW-2.
    rs.after_delete = [&](db_record_set& r) { journal.push_back("after " + r.field("Name").as_text()); };
    ASSERT_TRUE(rs.open());
    ASSERT_TRUE(rs.locate("Name", std::string("MW-2")));
    ASSERT_TRUE(rs.delete_row()) << rs.last_error();
    EXPECT_EQ(journal, (std::vector<std::string>{"before MW-2", "after MW-3"}));
    EXPECT_EQ(read("SELECT Name FROM Location ORDER BY Name"), "MW-1;MW-3;");
    rs.last();
    ASSERT_TRUE(rs.delete_row());
    EXPECT_EQ(rs.field("Name").as_text(), "MW-1") << "deleting the last row moves to the one before";
    ASSERT_TRUE(rs.delete_row());
    EXPECT_TRUE(rs.empty());
    EXPECT_TRUE(rs.eof() && rs.bof());
    // With no row to delete the call reports false instead of throwing.
    EXPECT_FALSE(rs.delete_row());
}

TEST_F(RecordSet, JoinedColumnsAreReadOnlyAndARecordSetWithoutTableOnlyReads)
{
    db_record_set joined("qJoined",
                         "Select L.BhId, Name, T.TypeName From Location L INNER JOIN LocType T ON L.TypeId=T.TypeId "
                         "Order by BhId");
    joined.set_connection(&db);
    // The update table decides what can be written: Name belongs to Location, while TypeName comes
    // from LocType and is marked read-only.
    joined.set_update_table("Location", "BhId");
    ASSERT_TRUE(joined.open()) << joined.last_error();
    EXPECT_TRUE(joined.field_def(joined.field_index("TypeName")).flags & db_field_flag::read_only);
    joined.edit();
    EXPECT_THROW(joined.field("TypeName").set(std::string("x")), std::logic_error);
    // The refused set above did not end the edit, so another field can still be changed and
    // posted.
    joined.field("Name").set(std::string("renamed"));
    ASSERT_TRUE(joined.post()) << joined.last_error();
    EXPECT_EQ(read("SELECT Name FROM Location WHERE BhId = 10"), "renamed;");

    db_record_set plain("qPlain", "Select BhId, Name From Location");
    plain.set_connection(&db);
    ASSERT_TRUE(plain.open());
    // Entering edit state is allowed even without an update table; it is setting a field that
    // throws.
    plain.edit();
    EXPECT_THROW(plain.field("Name").set(std::string("x")), std::logic_error);
    plain.cancel();
    EXPECT_FALSE(plain.delete_row());
    EXPECT_NE(plain.last_error().find("cannot be changed"), std::string::npos);
}

TEST_F(RecordSet, ACopyKeepingItsPostsInMemoryNeverWritesTheTable)
{
    // A joined query taken off its connection, as a caller edits a copy
    // of rows for the moment: every field can be set, posts keep the
    // rows here, and the database is as it was.
    db_record_set copy("qCopy",
                       "Select L.BhId, Name, Easting, T.TypeName From Location L INNER JOIN LocType T "
                       "ON L.TypeId=T.TypeId Order by BhId");
    copy.set_connection(&db);
    ASSERT_TRUE(copy.open()) << copy.last_error();
    // The rows were loaded by open and stay usable once the connection is taken away.
    copy.set_connection(nullptr);
    // Without this call a set lacking an update table refuses to set any field, as the plain set
    // in the test before shows.
    copy.keep_posts_in_memory();
    ASSERT_TRUE(copy.locate("BhId", int64_t{20}));
    copy.edit();
    copy.field("Easting").set(1234.5);
    copy.field("TypeName").set(std::string("Trench"));
    ASSERT_TRUE(copy.post()) << copy.last_error();
    // Moving to the row with key 10 and back shows that the post changed the kept rows and not
    // just an edit buffer.
    copy.first();
    ASSERT_TRUE(copy.locate("BhId", int64_t{20}));
    EXPECT_DOUBLE_EQ(copy.field("Easting").as_real(), 1234.5);
    EXPECT_EQ(copy.field("TypeName").as_text(), "Trench");
    EXPECT_EQ(read("SELECT Easting FROM Location WHERE BhId = 20"), "200.0;");
    EXPECT_EQ(read("SELECT TypeName FROM LocType WHERE TypeId = 2"), "Pit;");
}

TEST_F(RecordSet, AnEditOfARowThatIsGoneFails)
{
    ASSERT_TRUE(rs.open());
    rs.first();
    // Key 20 is MW-1, the current row, which the set still holds in memory. An UPDATE that matches
    // no row is no error in SQLite, so post has to notice the missing row and report it itself.
    ASSERT_TRUE(db.execute("DELETE FROM Location WHERE BhId = 20"));
    rs.edit();
    rs.field("Name").set(std::string("ghost"));
    EXPECT_FALSE(rs.post());
    EXPECT_NE(rs.last_error().find("Row cannot be located for updating"), std::string::npos);
}

TEST_F(RecordSet, OpenFailuresAndControls)
{
    db_record_set bad("qBad", "Select * from Nowhere");
    bad.set_connection(&db);
    EXPECT_FALSE(bad.open());
    EXPECT_EQ(bad.last_error(), "no such table: Nowhere");
    EXPECT_FALSE(bad.active());
    // Fails for want of a connection, although the query itself is valid.
    db_record_set unconnected("qNone", "Select 1");
    EXPECT_FALSE(unconnected.open());

    int opened = 0;
    rs.after_open = [&](db_record_set&) { ++opened; };
    ASSERT_TRUE(rs.open());
    EXPECT_EQ(opened, 1);
    // Disabling is counted: after two calls, one enable leaves the controls disabled and the
    // second frees them.
    rs.disable_controls();
    rs.disable_controls();
    rs.enable_controls();
    EXPECT_TRUE(rs.controls_disabled());
    rs.enable_controls();
    EXPECT_FALSE(rs.controls_disabled());
    rs.close();
    EXPECT_FALSE(rs.active());
    // A closed set has no current row, which is told by -1, since 0 is the first row.
    EXPECT_EQ(rs.row_index(), -1);
}

TEST_F(RecordSet, CommandsCountTheRowsTheyChange)
{
    db_command update("qUpdate", "Update Location Set Easting = :E Where TypeId = :TypeId");
    update.set_connection(&db);
    update.set_param("E", 1.5);
    update.set_param("TypeId", int64_t{1});
    ASSERT_TRUE(update.execute()) << update.last_error();
    EXPECT_EQ(update.rows_affected(), 2);
    // The value of :E is kept from the first run. No row has type 7, and changing nothing still
    // counts as success, with 0 rows affected.
    update.set_param("TypeId", int64_t{7});
    ASSERT_TRUE(update.execute());
    EXPECT_EQ(update.rows_affected(), 0);
    EXPECT_EQ(read("SELECT count(*) FROM Location WHERE Easting = 1.5"), "2;");
    db_command bad("qBad", "Delete from Nowhere");
    bad.set_connection(&db);
    EXPECT_FALSE(bad.execute());
    EXPECT_EQ(bad.last_error(), "no such table: Nowhere");
}

} // namespace
