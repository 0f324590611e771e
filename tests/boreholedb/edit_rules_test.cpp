// The edit rules of the borehole tables, driven on a project made from the
// shipped dictionary: what a post leaves in the database is read back
// with plain SQL.
#include "boreholedb/edit_rules.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Each test gets a project of its own, opened through the global dm. The borehole list's rules are
// bound here, while sheet() binds those of the down-hole tables. TearDown ends the data module so
// that no open edit or connection reaches the next test.
struct EditRules : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Rules");
        project_test::start_data_module(folder);
        bind_location_rules(*dm);
    }
    void TearDown() override { project_test::end_data_module(); }
    void sql(const std::string& text)
    {
        // Plain SQL goes past the record sets, so the database is refreshed afterwards to let them
        // see the rows. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    std::string scalar(const std::string& query)
    {
        db_statement q = dm->connection().prepare(query);
        // The two markers keep a missing row, an SQL NULL and an empty text apart, which would
        // otherwise all compare as "".
        if (!q.next_row()) return "<none>";
        return q.stored_as(0) == db_statement::storage::null ? "<null>" : q.text(0);
    }
    // One borehole, current in the borehole list, its coordinates either
    // up to date or awaiting the recomputation.
    void add_borehole(bool need_calculation)
    {
        // The two Ouroboros points describe a vertical hole, from z 50 at depth 0 to z 10 at depth
        // 40, from which coordinates at other depths can be worked out. LithType is inserted with
        // OR IGNORE because a test may call this twice and the type is still there the second
        // time.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc, Orientation) "
            "VALUES (7, 'B-7', 100, 200, 50, 40, " +
            std::string(need_calculation ? "1" : "0") + ", 1);"
            "INSERT INTO Ouroboros (BhId, X, Y, Z, Depth) VALUES (7, 100, 200, 50, 0), (7, 100, 200, 10, 40);"
            "INSERT OR IGNORE INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');");
        // The borehole must be the current row: sheet() takes its BhId from here, and the
        // down-hole rules act on this row.
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    }
    // A table sheet over the borehole's rows of a down-hole table.
    std::unique_ptr<db_record_set> sheet(const std::string& table, const std::string& key)
    {
        auto s = std::make_unique<db_record_set>("qrym" + table, "Select * From [" + table + "] Where BhId = :BhId");
        s->set_connection(&dm->connection());
        s->set_update_table(table, key);
        // The BhId is set once, from the borehole current at this call. A sheet therefore has to
        // be made after add_borehole(), and again after the borehole is replaced.
        s->set_param("BhId", dm->qLocation.field("BhId").value());
        bind_table_sheet_rules(*dm, *s, table == "Orientation");
        return s;
    }
};

TEST_F(EditRules, UntouchedNewBoreholeDisappearsWithoutAMessage)
{
    message_scope messages;
    dm->qLocation.append();
    // False here does not mean an error: the rule drops the row, so editing ends with no message
    // and no last_error.
    EXPECT_FALSE(dm->qLocation.post());
    EXPECT_FALSE(dm->qLocation.editing());
    EXPECT_TRUE(dm->qLocation.last_error().empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(scalar("SELECT Count(*) FROM Location"), "0");
}

TEST_F(EditRules, NewBoreholeGetsTheDefaultsAndIsFlagged)
{
    dm->qLocation.append();
    db_record_set& l = dm->qLocation;
    l.field("Name").set(std::string("N-1"));
    l.field("Easting").set(1.0);
    l.field("Northing").set(2.0);
    l.field("Elevation").set(3.0);
    l.field("TotalDepth").set(4.0);
    ASSERT_TRUE(l.post()) << l.last_error();
    // None of these five columns is set above; they come from the new-row defaults and the collar
    // rule. NeedXYZCalc is 1 because a new borehole has no computed path yet.
    EXPECT_EQ(scalar("SELECT Enabled || ',' || NeedXYZCalc || ',' || SymbolTypeId || ',' || Color || ',' || "
                     "Orientation FROM Location WHERE Name = 'N-1'"),
              "1,1,14,0,1");
}

TEST_F(EditRules, FirstMissingRequiredValueIsNamedByItsLabel)
{
    struct case_row {
        const char* cleared;
        const char* message;
    };
    // Each case clears the fields from its own onward, so the first of them
    // in the checking order is the one named.
    const char* const order[] = {"Name", "Easting", "Northing", "Elevation", "TotalDepth"};
    const case_row cases[] = {{"Easting", "Easting must have a value."},
                              {"Northing", "Northing must have a value."},
                              {"Elevation", "Elevation must have a value."},
                              {"TotalDepth", "Total Depth must have a value."}};
    add_borehole(false);
    for (const case_row& c : cases) {
        SCOPED_TRACE(c.cleared);
        message_scope messages;
        db_record_set& l = dm->qLocation;
        l.edit();
        bool clearing = false;
        for (const char* name : order) {
            // Once set, the flag stays on, so the case Northing clears Northing, Elevation and
            // TotalDepth. The message must name Northing, the first gap in checking order, and
            // must be the only one.
            clearing = clearing || std::string(name) == c.cleared;
            if (clearing) l.field(name).clear();
        }
        EXPECT_FALSE(l.post());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], c.message);
        // Restores the full row, so that the next case starts with every value present.
        l.cancel();
    }
    // A new borehole with a name but nothing else is told about Easting;
    // one with everything but the total depth about "Total Depth".
    message_scope messages;
    db_record_set& l = dm->qLocation;
    l.append();
    l.field("Name").set(std::string("New"));
    l.field("Easting").set(1.0);
    l.field("Northing").set(1.0);
    l.field("Elevation").set(1.0);
    EXPECT_FALSE(l.post());
    // Unlike an untouched row, one with some values entered is kept in its edit state, so that the
    // user can fill the gap.
    EXPECT_TRUE(l.editing());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Total Depth must have a value.");
    l.cancel();
    EXPECT_EQ(scalar("SELECT Count(*) FROM Location"), "1");
}

TEST_F(EditRules, OnlyCollarChangesFlagTheBorehole)
{
    struct case_row {
        const char* field;
        double value;
        const char* flag;
    };
    // TotalDepth changes the row but not the collar position, so the flag stays 0. Easting set to
    // 100 again shows that values are compared, not merely noticed as being assigned.
    const case_row cases[] = {{"TotalDepth", 99, "0"}, {"Easting", 100, "0"},  // the same value is no change
                              {"Easting", 101, "1"},   {"Northing", 201, "1"}, {"Elevation", 51, "1"}};
    add_borehole(false);
    for (const case_row& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        ASSERT_TRUE(dm->connection().execute("UPDATE Location SET NeedXYZCalc = 0, Easting = 100, Northing = 200, "
                                             "Elevation = 50 WHERE BhId = 7"));
        // The reset above went straight to the database, so the list is opened again and the row
        // located before editing; otherwise the next case would start from the previous case's
        // values.
        ASSERT_TRUE(dm->qLocation.open());
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
        dm->qLocation.edit();
        dm->qLocation.field(c.field).set(c.value);
        ASSERT_TRUE(dm->qLocation.post()) << dm->qLocation.last_error();
        EXPECT_EQ(scalar("SELECT NeedXYZCalc FROM Location WHERE BhId = 7"), c.flag);
    }
}

TEST_F(EditRules, RowChangedBySomeoneElseIsWarnedAboutAndCancelled)
{
    add_borehole(false);
    message_scope messages;
    db_record_set& l = dm->qLocation;
    l.edit();
    l.field("Name").set(std::string("Renamed"));
    // Another user deletes the row before the post.
    ASSERT_TRUE(dm->connection().execute("DELETE FROM Ouroboros; DELETE FROM Location WHERE BhId = 7"));
    // The update finds no row to change. The rule turns that into a warning and a cancelled edit,
    // and last_error stays empty so that the failure is not reported a second time.
    EXPECT_FALSE(l.post());
    EXPECT_FALSE(l.editing());
    EXPECT_TRUE(l.last_error().empty());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Someone else has changed the record. Your edit was canceled. Please refresh "
                                   "your data and then retry your edit.");
    // Any other refusal keeps its ordinary handling.
    db_record_set other("other", "Select 1");
    EXPECT_EQ(qPostError(other, "UNIQUE constraint failed"), db_record_set::post_error_action::fail);
    // The decision rests on the error text: a prefix and odd capitals still count as a lost row,
    // while any other wording, such as the one above, is left to fail normally.
    EXPECT_EQ(qPostError(other, "x: row CANNOT be located for updating"), db_record_set::post_error_action::abort);
}

TEST_F(EditRules, LocationFloatFieldsGetTheirFormats)
{
    ASSERT_TRUE(dm->qLocation.open());
    EXPECT_EQ(formats_of_field(dm->qLocation, "Easting").display_format, "#,##0.0######");
    EXPECT_EQ(formats_of_field(dm->qLocation, "TotalDepth").edit_format, "##0.0######");
    EXPECT_EQ(formats_of_field(dm->qLocation, "Name").display_format, "");
    // Controls must be enabled again once the formats have been applied, or the views on this list
    // would stop following it.
    EXPECT_FALSE(dm->qLocation.controls_disabled());
}

TEST_F(EditRules, DownHoleRowWithoutBoreholeIsRefused)
{
    ASSERT_TRUE(dm->qLocation.open());
    message_scope messages;
    auto s = sheet("Lithology", "LithId");
    ASSERT_TRUE(s->open());
    // The refusal comes at the append, not at the post: with no borehole there is no BhId to give
    // the row, so no edit is left open.
    s->append();
    EXPECT_FALSE(s->editing());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "You must first create a Borehole.");
}

TEST_F(EditRules, LithologyRowTakesItsCoordinatesOnlyWhenTheBoreholeIsCurrent)
{
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged ? "awaiting recomputation" : "coordinates current");
        // Clears the rows that carry a BhId before the borehole itself, so that the second pass
        // can insert number 7 again.
        ASSERT_TRUE(dm->connection().execute("DELETE FROM Lithology; DELETE FROM Ouroboros; DELETE FROM Location"));
        add_borehole(flagged);
        auto s = sheet("Lithology", "LithId");
        ASSERT_TRUE(s->open());
        s->append();
        EXPECT_EQ(s->field("BhId").as_integer(), 7);
        s->field("LithTypeId").set(int64_t{1});
        s->field("Depth1").set(10.0);
        s->field("Depth2").set(20.0);
        // For a flagged borehole the stored path may be out of date, so the row is posted with its
        // coordinates left empty. In SQL, joining with a NULL gives NULL, which is why the query
        // below then returns a single "<null>".
        ASSERT_TRUE(s->post()) << s->last_error();
        // The path falls 40 over 40 m of depth: 10 and 20 m deep lie at
        // z 40 and 30.
        EXPECT_EQ(scalar("SELECT X1 || ',' || Y1 || ',' || Z1 || ',' || Z2 FROM Lithology"),
                  flagged ? "<null>" : "100.0,200.0,40.0,30.0");
    }
}

TEST_F(EditRules, RowStillHoldingItsDefaultsIsDroppedSilently)
{
    add_borehole(false);
    auto s = sheet("Lithology", "LithId");
    // An untouched row is not blank here: it holds LithTypeId 1 and Depth1 0. The rule has to
    // compare with these defaults, since a test for null alone would take the row as filled in.
    s->define_field("LithTypeId", db_field_kind::integer, 0, "1");
    s->define_field("Depth1", db_field_kind::real, 0, "0");
    ASSERT_TRUE(s->open());
    message_scope messages;
    s->append();
    // Depth2 has no default: blank while null.
    EXPECT_FALSE(s->post());
    EXPECT_FALSE(s->editing());
    EXPECT_TRUE(messages.messages.empty());
    // One required value given: the row is kept (and refused by the
    // database only for what is really missing).
    s->append();
    s->field("Depth1").set(5.0);
    s->field("Depth2").set(6.0);
    // LithTypeId still equals its default, but the depths do not, and one changed value is enough
    // to keep the row.
    EXPECT_TRUE(s->post()) << s->last_error();
    EXPECT_EQ(scalar("SELECT Count(*) FROM Lithology"), "1");
}

TEST_F(EditRules, SurveyChangesFlagTheBorehole)
{
    add_borehole(false);
    auto s = sheet("Orientation", "OrientationId");
    ASSERT_TRUE(s->open());
    s->append();
    EXPECT_FALSE(s->post());  // untouched: dropped
    // Dropping an untouched survey row changes nothing about the hole's path, so the borehole must
    // not be put into edit state.
    EXPECT_FALSE(dm->qLocation.editing());
    s->append();
    s->field("Depth").set(0.0);
    s->field("Azimuth").set(90.0);
    s->field("Inclination").set(-60.0);
    ASSERT_TRUE(s->post()) << s->last_error();
    // The survey post only sets the flag in the borehole's row and leaves that row being edited.
    // It reaches the database when qLocation is posted, as the test does next.
    ASSERT_TRUE(dm->qLocation.editing());
    EXPECT_TRUE(dm->qLocation.field("NeedXYZCalc").as_boolean());
    ASSERT_TRUE(dm->qLocation.post());
    EXPECT_EQ(scalar("SELECT NeedXYZCalc FROM Location"), "1");

    ASSERT_TRUE(dm->connection().execute("UPDATE Location SET NeedXYZCalc = 0"));
    // Both sets are opened again because the flag was reset behind their backs. Deleting then
    // starts from a stored 0, so the final 1 can come only from the deletion.
    ASSERT_TRUE(dm->qLocation.open());
    ASSERT_TRUE(s->open());
    ASSERT_TRUE(s->delete_row()) << s->last_error();
    ASSERT_TRUE(dm->qLocation.editing());
    ASSERT_TRUE(dm->qLocation.post());
    EXPECT_EQ(scalar("SELECT NeedXYZCalc FROM Location"), "1");
}

TEST_F(EditRules, EmptyLookupTableGetsTheRowUndefined)
{
    db_record_set types("qryFkLithType", "Select * From [LithType]");
    types.set_connection(&dm->connection());
    types.set_update_table("LithType", "LithTypeId");
    bind_lookup_rules(*dm, types);
    ASSERT_TRUE(types.open());
    EXPECT_EQ(scalar("SELECT Name FROM LithType"), "Undefined");
    // The row is added only when opening finds the table empty, so a second open must not add
    // another.
    ASSERT_TRUE(types.open());
    EXPECT_EQ(scalar("SELECT Count(*) FROM LithType"), "1");
    // A new type left blank is dropped.
    types.append();
    EXPECT_FALSE(types.post());
    EXPECT_TRUE(types.last_error().empty());
    EXPECT_EQ(scalar("SELECT Count(*) FROM LithType"), "1");
}

// Raster-log rows against pictures in the project folder.
struct BitmapRows : EditRules {
    void picture(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // A new QImage has undefined contents, so it is filled before being saved.
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(folder + "/" + name), "PNG"));
    }
};

TEST_F(BitmapRows, RowsAreCheckedAgainstTheirPicture)
{
    picture("log.png", 20, 100);
    std::ofstream(folder + "/broken.png") << "not a picture";
    // The file does exist, so the later refusal comes from its lying outside the project folder
    // and not from its being missing.
    std::ofstream(test_env::make_folder("Elsewhere") + "out.png") << "x";
    struct case_row {
        const char* name;
        const char* file;
        double depth1, depth2;
        int header, footer;
        std::string message;  // without the closing line break
        bool ok;
        // The adj values are depths for the picture's full height and the stored ones are the
        // depths as entered or switched. NAN means that Depth1Adj is expected to be NULL.
        double adj1, adj2, stored1, stored2;
        int stored_footer;
    };
    const std::string bad = "Bitmap \"File Name\" is bad. (" + folder + "/";
    // In "pixel scale" the 80 rows from header 10 to footer 90 cover 8 units of depth, 0.1 a row.
    // The 10 rows above reach up to -1 and the 10 below down to 9. "reversed" stores 30 and 10 as
    // 10 and 30, takes the file name despite its blanks, and turns footer 0 into the picture's
    // height, 100. In "header on footer" the -1 also becomes 100 and so meets the header. An
    // unreadable picture has no height to use, so its footer stays 0.
    const case_row cases[] = {
        {"pixel scale", "log.png", 0, 8, 10, 90, "", true, -1, 9, 0, 8, 90},
        {"reversed", " log.png ", 30, 10, 0, 0, "Bitmap depths are reversed, depths were switched.", true, 10, 30, 10,
         30, 100},
        {"no thickness", "log.png", 5, 5, 0, 100, "Bitmap interval has no thickness.", false, 5, 5, 5, 5, 100},
        {"header on footer", "log.png", 0, 10, 100, -1, "Bitmap header and footer are the same row.", false, NAN, NAN,
         0, 10, 100},
        {"unreadable", "broken.png", 0, 10, 0, 0, "Bitmap format not recognized.", false, NAN, NAN, 0, 10, 0},
        {"missing", "none.png", 0, 10, 0, 0, bad + "none.png)", false, NAN, NAN, 0, 10, 0},
        {"outside the project", "../Elsewhere/out.png", 0, 10, 0, 0, bad + "../Elsewhere/out.png)", false, NAN, NAN,
         0, 10, 0},
    };
    add_borehole(false);
    auto s = sheet("Bitmap", "BitmapId");
    ASSERT_TRUE(s->open());
    for (const case_row& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the table empty, so that the SELECT below reads this case's row and not an
        // earlier one.
        ASSERT_TRUE(dm->connection().execute("DELETE FROM Bitmap"));
        message_scope messages;
        s->append();
        s->field("Depth1").set(c.depth1);
        s->field("Depth2").set(c.depth2);
        s->field("Header").set(int64_t{c.header});
        s->field("Footer").set(int64_t{c.footer});
        s->field("Filename").set(std::string(c.file));
        // The post succeeds even for a bad picture: the problem is reported as a warning and
        // recorded as DataOk 0, and the entered row is kept.
        ASSERT_TRUE(s->post()) << s->last_error();
        if (c.message.empty()) {
            EXPECT_TRUE(messages.messages.empty());
        } else {
            ASSERT_EQ(messages.texts().size(), 1u);
            EXPECT_EQ(messages.texts()[0], c.message + "\r\n");
            EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
        }
        db_statement q = dm->connection().prepare(
            "SELECT DataOk, Depth1, Depth2, Depth1Adj, Depth2Adj, Footer, BitmapWidth, BitmapHeight FROM Bitmap");
        ASSERT_TRUE(q.next_row());
        EXPECT_EQ(q.integer(0), c.ok ? 1 : 0);
        EXPECT_DOUBLE_EQ(q.real(1), c.stored1);
        EXPECT_DOUBLE_EQ(q.real(2), c.stored2);
        if (std::isnan(c.adj1)) {
            EXPECT_EQ(q.stored_as(3), db_statement::storage::null);
        } else {
            EXPECT_NEAR(q.real(3), c.adj1, 1e-12);
            EXPECT_NEAR(q.real(4), c.adj2, 1e-12);
        }
        EXPECT_EQ(q.integer(5), c.stored_footer);
        // The picture's size is checked only for accepted rows, where it must match the 20 by 100
        // of log.png.
        if (c.ok) {
            EXPECT_EQ(q.integer(6), 20);
            EXPECT_EQ(q.integer(7), 100);
        }
    }
}

} // namespace
