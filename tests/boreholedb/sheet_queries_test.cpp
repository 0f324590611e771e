// Sheet queries and their field objects, built from the shipped dictionary
// and run against a project made from it.
#include "boreholedb/sheet_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "platform/memory_data_set.h"
#include "tests/boreholedb/project_test_support.h"

namespace {

// Each test starts with a fresh user folder and starts the data module anew. The fixture keeps no
// query itself: build makes one from the shared dictionary and the connection of dm, and the tests
// hold it in a local variable, so it is gone before TearDown ends the module.
struct SheetQueries : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Sheets"));
    }
    void TearDown() override { project_test::end_data_module(); }
    std::unique_ptr<sheet_query> build(const std::string& table)
    {
        return BuildSheetQuery(get_data_dictionary(), table, dm->connection());
    }
    // Keeps the order in which the query holds its fields, so one comparison checks both presence
    // and position.
    static std::vector<std::string> names(const sheet_query& q)
    {
        std::vector<std::string> out;
        for (const auto& f : q.fields) out.push_back(f->field_name);
        return out;
    }
};

TEST_F(SheetQueries, QueryTextsOfThreeKindsOfTable)
{
    // A null sql means that the exact text is not compared; such a row is still checked for its
    // query name and for the clauses it has.
    struct case_row {
        const char* table;
        const char* sql;
    };
    const case_row cases[] = {
        // A down-hole table: its borehole's rows in the preferred order.
        {"Lithology",
         "Select [LithId], Lithology.[BhId], Lithology.[LithTypeId], Lithology.[Depth1], Lithology.[Depth2], "
         "Lithology.[Comment], Lithology.[X1], Lithology.[Y1], Lithology.[Z1], Lithology.[X2], Lithology.[Y2], "
         "Lithology.[Z2]\r\n From [Lithology]\r\n Where ([BhId] = :BhId) \r\n Order by [BhId], [Depth1]"},
        // The stratigraphy joins its units and orders by their G-Value.
        {"Stratigraphy",
         "Select [StratId], Stratigraphy.[BhId], Stratigraphy.[StratTypeId], Stratigraphy.[Depth1], "
         "Stratigraphy.[Depth2], Stratigraphy.[Comment], Stratigraphy.[X1], Stratigraphy.[Y1], Stratigraphy.[Z1], "
         "Stratigraphy.[X2], Stratigraphy.[Y2], Stratigraphy.[Z2]\r\n From [Stratigraphy] INNER JOIN [StratType] ON "
         "Stratigraphy.StratTypeId=StratType.StratTypeId\r\n Where ([BhId] = :BhId) \r\n Order by [G-Value]"},
        // A type table has no borehole and no preferred order.
        {"LithType", nullptr},
        // The hidden, read-only path mode is no column of the sheet; BhId
        // leads, so there is no filter.
        {"Location", nullptr},
    };
    for (const case_row& c : cases) {
        SCOPED_TRACE(c.table);
        auto q = build(c.table);
        EXPECT_EQ(q->query.name(), std::string("qrym") + c.table);
        // Building only prepares the text; the query does not run until open() is called.
        EXPECT_FALSE(q->query.active());
        if (c.sql) EXPECT_EQ(q->query.sql(), c.sql);
        // Both sides are booleans, so a clause that should not be there fails just like a missing
        // one: Lithology must give true, LithType and Location false.
        EXPECT_EQ(q->query.sql().find("Where") != std::string::npos, std::string(c.table) != "LithType" &&
                                                                         std::string(c.table) != "Location");
        EXPECT_EQ(q->query.sql().find("Order by") != std::string::npos, std::string(c.table) != "LithType" &&
                                                                            std::string(c.table) != "Location");
    }
    EXPECT_EQ(build("Location")->query.sql().find("[Orientation]"), std::string::npos);
    // The From clause must start at the text's length less its own length, which means that the
    // query ends with it and nothing follows.
    EXPECT_EQ(build("LithType")->query.sql().rfind("\r\n From [LithType]"),
              build("LithType")->query.sql().size() - std::string("\r\n From [LithType]").size());
    EXPECT_THROW(build("NoSuchTable"), data_set_error);
}

TEST_F(SheetQueries, QueriesRunAndPostOnTheProjectDatabase)
{
    // The rows go in against the expected order: borehole 1 first gets Lower at depth 10, then
    // Upper at depth 0. Sorting by G-Value, 1 before 2, turns them into 0, 10. The row of borehole
    // 2 also starts at 0 and would show up as a third entry if the filter failed.
    ASSERT_TRUE(dm->connection().execute(
        "INSERT INTO Location (BhId, Name) VALUES (1, 'A'), (2, 'B');"
        "INSERT INTO StratType (StratTypeId, Name, [G-Value]) VALUES (1, 'Upper', 1), (2, 'Lower', 2);"
        "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 2, 10, 20), (1, 1, 0, 10), "
        "(2, 1, 0, 5);"));
    auto q = build("Stratigraphy");
    CreateFields(get_data_dictionary(), "Stratigraphy", *q);
    // Fills :BhId in the Where clause, so it has to come before open() runs the query.
    q->query.set_param("BhId", int64_t{1});
    ASSERT_TRUE(q->query.open()) << q->query.last_error();
    std::vector<std::string> units;
    for (q->query.first(); !q->query.eof(); q->query.next()) units.push_back(q->query.field("Depth1").as_text());
    EXPECT_EQ(units, (std::vector<std::string>{"0", "10"}));
    // The loop above left the cursor past the last row; it must stand on a row again, here the one
    // at depth 0, before edit().
    q->query.first();
    q->query.edit();
    q->query.field("Comment").set(std::string("edited"));
    ASSERT_TRUE(q->query.post()) << q->query.last_error();
    // A separate statement reads the table, which proves that the post reached the database and
    // not just the record set. The query joins StratType, yet the edit has to land in
    // Stratigraphy.
    db_statement check = dm->connection().prepare("SELECT Comment FROM Stratigraphy WHERE Depth1 = 0 AND BhId = 1");
    ASSERT_TRUE(check.next_row());
    EXPECT_EQ(check.text(0), "edited");
}

TEST_F(SheetQueries, FieldsFollowTheDictionary)
{
    auto q = build("Lithology");
    CreateFields(get_data_dictionary(), "Lithology", *q);
    // The lookup into LithType comes just before its key; BhId, a key into
    // Location, has none.
    EXPECT_EQ(names(*q), (std::vector<std::string>{"LithId", "BhId", "LithType", "LithTypeId", "Depth1", "Depth2",
                                                   "Comment", "X1", "Y1", "Z1", "X2", "Y2", "Z2"}));
    // The cast checks the class of the field object as well as its presence. A lookup's component
    // name is built on the query's name, qrymLithology plus LithType, whereas a plain field uses
    // the table's name, as in LithologyDepth1 below.
    const auto* lookup = dynamic_cast<const TLookupField*>(q->field("LithType"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->component_name, "qrymLithologyLithType");
    EXPECT_EQ(lookup->key_fields, "LithTypeId");
    EXPECT_EQ(lookup->lookup_key_fields, "LithTypeId");
    EXPECT_EQ(lookup->lookup_result_field, "Name");
    EXPECT_EQ(lookup->size, 80);
    // The lookup brings its own data set, which must hold the field Name that lookup_result_field
    // refers to.
    ASSERT_NE(lookup->lookup_data_set, nullptr);
    EXPECT_EQ(lookup->lookup_data_set->query.name(), "qryFkLithType");
    EXPECT_NE(lookup->lookup_data_set->field("Name"), nullptr);

    // The key is numbered by the database, so the sheet neither shows it nor lets it be edited.
    const TField* id = q->field("LithId");
    EXPECT_TRUE(id->auto_increment);
    EXPECT_TRUE(id->read_only);
    EXPECT_FALSE(id->visible);
    const TField* depth = q->field("Depth1");
    EXPECT_EQ(depth->display_label, "Depth Top");
    EXPECT_EQ(depth->component_name, "LithologyDepth1");
    EXPECT_EQ(depth->display_format, "#,##0.0######");
    EXPECT_EQ(depth->edit_format, "##0.0######");
    EXPECT_TRUE(depth->required);
    const TField* comment = q->field("Comment");
    EXPECT_EQ(comment->size, 255);
    EXPECT_EQ(comment->display_width, 220);
    EXPECT_TRUE(q->field("Z2")->read_only);

    // The record set's fields take the kinds, required flags and defaults.
    ASSERT_TRUE(q->query.open()) << q->query.last_error();
    // q->field gives the dictionary's field object, q->query.field the field of the record set.
    // Required has to be set in both, and here it is one bit among the flags.
    EXPECT_TRUE(q->query.field("Depth1").def().flags & db_field_flag::required);
    EXPECT_EQ(q->query.field("Depth1").def().kind, db_field_kind::real);

    // The marked kinds of column get their own field classes.
    auto pattern = build("Pattern");
    CreateFields(get_data_dictionary(), "Pattern", *pattern);
    // A cast to the derived class gives null for a plain field, so these checks fail if the column
    // was built without its special kind.
    EXPECT_NE(dynamic_cast<const TPatternField*>(pattern->field("PatternTypeId")), nullptr);
    EXPECT_NE(dynamic_cast<const TColorField*>(pattern->field("Background")), nullptr);
    auto bitmap = build("Bitmap");
    CreateFields(get_data_dictionary(), "Bitmap", *bitmap);
    EXPECT_NE(dynamic_cast<const TBitmapFileField*>(bitmap->field("Filename")), nullptr);
    EXPECT_EQ(bitmap->field("Filename")->display_width, 220);
    EXPECT_EQ(bitmap->field("Footer")->default_expression, "0");
    auto symbols = build("Symbol");
    CreateFields(get_data_dictionary(), "Symbol", *symbols);
    EXPECT_NE(dynamic_cast<const TSymbolField*>(symbols->field("SymbolTypeId")), nullptr);
    // The dictionary's cursors end on the table whose fields were built.
    EXPECT_EQ(get_data_dictionary().cdTable.text("TableName"), "Symbol");
}

TEST_F(SheetQueries, NamesThatCannotBeQuotedAreRefused)
{
    // A hyphen is allowed because the brackets make it part of the name.
    EXPECT_EQ(bracketed_sql_name("G-Value"), "[G-Value]");
    // A closing bracket would end the quoted name early, and the text after it would be read as
    // SQL. Such names are refused with an exception and not escaped.
    for (const char* bad : {"", "x]; DROP TABLE Location; --", "a[b", "it's"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(bracketed_sql_name(bad), data_set_error);
    }
}

} // namespace
