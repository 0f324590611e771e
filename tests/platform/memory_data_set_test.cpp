/*
 * Exercises a memory data set through its public calls, first with rows held only in memory and
 * then with rows kept in an XML packet file. The in-memory tests share three posted rows and check
 * ordering, filtering, cloned cursors, the change log, refused edits and computed fields. An edit
 * runs from append() or edit() through the setters to post() or cancel(), and the setters throw
 * outside that span. The file tests follow rows from post() and close() to the file and back
 * through a later open(), then feed open() broken packets and missing sources.
 */
#include "platform/memory_data_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// A small master (groups) and detail (items) pair, the detail filtered by
// the master's current GroupId as the dictionary's detail sets are.
struct DataSetFixture : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so the changes one test makes to the rows,
    // filter or hooks never reach the next. The rows go in as c, b, a on purpose: insertion order
    // differs from index order, so a test can tell which of the two a set is following.
    void SetUp() override
    {
        items.add_field({"ItemId", ds_field_kind::integer, 0, false, "", {}, {}});
        items.add_field({"GroupId", ds_field_kind::integer, 0, false, "", {}, {}});
        items.add_field({"Name", ds_field_kind::wide_text, 20, true, "Item Name", {}, {}});
        items.add_field({"Flag", ds_field_kind::boolean, 0, false, "", ds_value(int64_t(1)), {}});
        // Without this call or a file name, open() throws for want of a data source, as the last
        // test shows.
        items.set_in_memory();
        // Rows sort by GroupId first and Name second, so the three rows read a, b (group 1), then
        // c (group 2).
        items.set_index_fields({"GroupId", "Name"});
        items.open();
        add(3, 2, "c");
        add(1, 1, "b");
        add(2, 1, "a");
    }
    void TearDown() override { test_env::reset_services(); }
    void add(int64_t id, int64_t group, const std::string& name)
    {
        items.append();
        items.set_integer("ItemId", id);
        items.set_integer("GroupId", group);
        items.set_text("Name", name);
        // A failed ASSERT here returns from add() only; the calling test is marked failed but goes
        // on running.
        ASSERT_TRUE(items.post());
    }
    // Walks the set's own cursor and leaves it at the end, so a test that needs a current row
    // afterwards must position the set again.
    static std::vector<std::string> names(memory_data_set& set)
    {
        std::vector<std::string> out;
        for (set.first(); !set.eof(); set.next()) out.push_back(set.text("Name"));
        return out;
    }
    memory_data_set items{"items"};
};

TEST_F(DataSetFixture, RowsFollowTheOrderAndNewRowsTakeTheirPlace)
{
    EXPECT_EQ(names(items), (std::vector<std::string>{"a", "b", "c"}));
    add(4, 1, "aa");
    EXPECT_EQ(items.text("Name"), "aa") << "the posted row is current";
    // recno() counts from zero: "aa" sorts between "a" and "b" in group 1, which makes it the
    // second row, number 1.
    EXPECT_EQ(items.recno(), 1);
    EXPECT_TRUE(items.boolean("Flag")) << "the default reaches every inserted row";
    EXPECT_EQ(names(items), (std::vector<std::string>{"a", "aa", "b", "c"}));
}

TEST_F(DataSetFixture, TheFilterIsEvaluatedWhenRowsAreFetched)
{
    int64_t master = 1;
    // The lambda holds master by reference, so assigning master changes what the filter would
    // answer without the set being told.
    items.set_filter([&](const ds_record& r) { return r.integer("GroupId") == master; });
    items.set_filtered(true);
    EXPECT_EQ(names(items), (std::vector<std::string>{"a", "b"}));
    master = 2;
    EXPECT_EQ(names(items), (std::vector<std::string>{"a", "b"})) << "a new master shows only after a re-open";
    items.close();
    items.open();
    EXPECT_EQ(names(items), (std::vector<std::string>{"c"}));
    // Unlike a changed master, switching the filter off takes effect without a re-open: all three
    // rows count again.
    items.set_filtered(false);
    EXPECT_EQ(items.record_count(), 3);
}

TEST_F(DataSetFixture, ACloneSharesTheRowsWithACursorOfItsOwn)
{
    memory_data_set clone("clone");
    clone.clone_cursor(items);
    EXPECT_EQ(clone.record_count(), 3);
    // The clone reads in insertion order c, b, a, while items is sorted. Its first row is
    // therefore "c", and next() leads to "b", whatever items.last() did to the other cursor.
    EXPECT_EQ(clone.text("Name"), "c") << "a clone has no order of its own";
    items.last();
    EXPECT_EQ(items.text("Name"), "c");
    clone.next();
    EXPECT_EQ(clone.text("Name"), "b");
    clone.edit();
    clone.set_text("Name", "B");
    ASSERT_TRUE(clone.post());
    items.close();
    items.open();
    // The re-open sorts the edited row anew. Capital "B" comes before "a" within group 1, so the
    // index compares names with regard to case.
    EXPECT_EQ(names(items), (std::vector<std::string>{"B", "a", "c"})) << "the source sees the edit";
    add(9, 3, "z");
    EXPECT_EQ(clone.record_count(), 3) << "rows added through the source show after a re-open";
    clone.close();
    clone.open();
    EXPECT_EQ(clone.record_count(), 4);
}

TEST_F(DataSetFixture, TheChangeLogKeepsOldValuesUntilMerged)
{
    // The three posts in SetUp are already logged as changes. Merging empties the log, so the
    // entries checked below come from this test alone.
    ASSERT_EQ(items.change_count(), 3);
    items.merge_change_log();
    EXPECT_EQ(items.change_count(), 0);
    // The last argument makes the search ignore case, so "B" finds the row holding "b"; the search
    // for "a" below leaves it out.
    ASSERT_TRUE(items.locate("Name", ds_value(std::string("B")), true));
    items.edit();
    items.set_text("Name", "bee");
    ASSERT_TRUE(items.post());
    ASSERT_TRUE(items.locate("Name", ds_value(std::string("a"))));
    ASSERT_TRUE(items.remove());
    ASSERT_EQ(items.change_count(), 2);
    const ds_change& modified = items.change_log()[0];
    EXPECT_EQ(modified.what, ds_change::kind::modified);
    // Logged values are addressed by field position in the order of the add_field calls: 0 is
    // ItemId, 1 GroupId, 2 Name.
    EXPECT_EQ(std::get<std::string>(modified.old_values[2]), "b");
    EXPECT_EQ(std::get<std::string>(modified.values[2]), "bee");
    EXPECT_EQ(items.change_log()[1].what, ds_change::kind::deleted);
    EXPECT_EQ(names(items), (std::vector<std::string>{"bee", "c"}));
}

TEST_F(DataSetFixture, RefusedPostsAndDeletesLeaveTheSetAsItWas)
{
    items.before_post = [](memory_data_set& s) { return s.text("Name") != "bad"; };
    items.before_delete = [](memory_data_set&) { return false; };
    items.append();
    items.set_text("Name", "bad");
    EXPECT_FALSE(items.post());
    EXPECT_EQ(items.state(), memory_data_set::ds_state::insert) << "the set stays in its editing state";
    // A refused post leaves the new row pending, so cancel() is what drops it and brings the count
    // back to three.
    items.cancel();
    EXPECT_EQ(items.record_count(), 3);
    items.first();
    EXPECT_FALSE(items.remove());
    EXPECT_EQ(items.record_count(), 3);
    items.append();
    // The before_post hook accepts this row, since an empty name is not "bad"; the exception comes
    // from Name being a required field. A hook's refusal returns false, while a missing value
    // throws.
    EXPECT_THROW(items.post(), data_set_error) << "a required field without a value";
    items.cancel();
    EXPECT_THROW(items.set_text("Name", "x"), data_set_error) << "not in edit mode";
    // The set must be in edit mode here, or the next line would throw for that reason and prove
    // nothing about "12x" not being an integer.
    items.edit();
    EXPECT_THROW(items.set_text("GroupId", "12x"), data_set_error);
}

TEST_F(DataSetFixture, FieldChangeHandlersAndLookupFields)
{
    memory_data_set s("s");
    s.add_field({"A", ds_field_kind::integer, 0, false, "", {}, {}});
    s.add_field({"B", ds_field_kind::integer, 0, false, "", {}, {}});
    s.add_field({"Twice", ds_field_kind::integer, 0, false, "", {},
                 [](const ds_record& r) { return ds_value(r.integer("A") * 2); }});
    // The handler runs inside set_integer("A", ...), before any post: A = 5 gives B = 6 at once.
    // It sets B, which has no handler, so it does not call itself again.
    s.on_field_change("A", [](memory_data_set& d) { d.set_integer("B", d.integer("A") + 1); });
    s.set_in_memory();
    s.open();
    s.append();
    s.set_integer("A", 5);
    EXPECT_EQ(s.integer("B"), 6);
    EXPECT_EQ(s.integer("Twice"), 10);
    ASSERT_TRUE(s.post());
    EXPECT_EQ(s.integer("Twice"), 10);
    // Edit mode comes first so that the exception below is due to Twice being computed, not to the
    // set's state.
    s.edit();
    EXPECT_THROW(s.set_integer("Twice", 1), data_set_error);
    EXPECT_EQ(s.packet_text().find("Twice"), std::string::npos) << "looked-up fields are not stored";
}

std::unique_ptr<memory_data_set> make_file_set(const std::string& file)
{
    auto set = std::make_unique<memory_data_set>("file");
    memory_data_set& s = *set;
    s.add_field({"Id", ds_field_kind::integer, 0, false, "", {}, {}});
    s.add_field({"Name", ds_field_kind::text, 10, false, "", {}, {}});
    s.add_field({"On", ds_field_kind::boolean, 0, false, "", {}, {}});
    s.set_file_name(file);
    // Lets the first open() succeed with no file on disk; the last test leaves this out and gets
    // an error.
    s.set_create_missing_file(true);
    return set;
}

TEST(MemoryDataSetFile, RoundTripAndTheFileIsRewrittenOnlyWhenChanged)
{
    const std::string file = test_env::make_folder("ds_round") + "set.xml";
    {
        auto owner = make_file_set(file);
        memory_data_set& s = *owner;
        s.open();
        s.append();
        s.set_integer("Id", 7);
        // These characters need escaping in an XML attribute. The line break matters most, because
        // a parser turns a raw one into a space and the text would come back altered.
        s.set_text("Name", "a<b & \"c\"\nd");
        s.set_boolean("On", true);
        ASSERT_TRUE(s.post());
        s.append();
        s.set_integer("Id", 8);
        ASSERT_TRUE(s.post());
        s.close();
    }
    const std::string written = test_env::read_file(file);
    EXPECT_NE(written.find("<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"10\"/>"), std::string::npos);
    EXPECT_NE(written.find("On=\"TRUE\""), std::string::npos);
    // A marker appended outside the packet's elements (a comment) shows
    // whether the file is written again.
    test_env::write_file(file, written + "<!-- kept -->\n");
    {
        auto owner = make_file_set(file);
        memory_data_set& s = *owner;
        s.open();
        ASSERT_EQ(s.record_count(), 2);
        EXPECT_EQ(s.text("Name"), "a<b & \"c\"\nd");
        EXPECT_TRUE(s.boolean("On"));
        s.next();
        EXPECT_TRUE(s.is_null("Name")) << "an absent attribute is null";
        s.close();
        EXPECT_NE(test_env::read_file(file).find("kept"), std::string::npos) << "unchanged: not rewritten";
        s.open();
        s.edit();
        s.set_text("Name", "x");
        s.post();
        s.close();
        EXPECT_EQ(test_env::read_file(file).find("kept"), std::string::npos) << "changed: rewritten";
    }
}

TEST(MemoryDataSetFile, BadFilesAreNamedWithTheirLine)
{
    struct bad_case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const std::string head = "<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\">\n<METADATA><FIELDS>\n"
                             "<FIELD attrname=\"Id\" fieldtype=\"i4\"/>\n</FIELDS></METADATA>\n<ROWDATA>\n";
    const std::vector<bad_case> cases = {
        {"not well-formed", head + "<ROW Id=\"1\">\n</ROWDATA>", "(8): "},
        {"a bad integer", head + "<ROW Id=\"1\"/>\n<ROW Id=\"x1\"/>\n</ROWDATA></DATAPACKET>", "(8): 'x1'"},
        {"another root", "<?xml version=\"1.0\"?>\n<TABLE/>", "(2): the file is not a data packet"},
        {"an entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE DATAPACKET [<!ENTITY a \"aaaa\">]>\n" + head.substr(22) +
                          "<ROW Id=\"1\"/></ROWDATA></DATAPACKET>", "entity declarations are not allowed"},
        {"an external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE DATAPACKET [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                   "<DATAPACKET><ROWDATA>&e;</ROWDATA></DATAPACKET>", "entit"},
        {"no rows element", head.substr(0, head.size() - 10) + "</DATAPACKET>", "no ROWDATA"},
    };
    const std::string folder = test_env::make_folder("ds_bad");
    for (const auto& c : cases) {
        const std::string file = folder + "bad.xml";
        test_env::write_file(file, c.bytes);
        auto owner = make_file_set(file);
        memory_data_set& s = *owner;
        try {
            s.open();
            // Reached only when open() accepts the bad file; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const data_set_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(s.active()) << c.what;
        // The set stays usable: the file put right, it opens.
        test_env::write_file(file, head + "<ROW Id=\"1\"/>\n</ROWDATA></DATAPACKET>\n");
        // The same object is opened again, so a failed open() must leave behind no rows, fields or
        // parser state that would upset the next one.
        s.open();
        EXPECT_EQ(s.integer("Id"), 1) << c.what;
    }
}

TEST(MemoryDataSetFile, WithoutFileOrRowsOpeningFails)
{
    memory_data_set s("nothing");
    s.add_field({"Id", ds_field_kind::integer, 0, false, "", {}, {}});
    try {
        s.open();
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Missing data provider or data packet");
    }
    const std::string file = test_env::make_folder("ds_missing") + "none.xml";
    s.set_file_name(file);
    try {
        s.open();
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        // With a file name set, the same message is prefixed with the path.
        EXPECT_EQ(std::string(e.what()), file + ": Missing data provider or data packet");
    }
}

} // namespace
