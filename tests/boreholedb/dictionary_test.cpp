/*
 * Exercises the data dictionary against the XML files it ships with: loading and writing back, key
 * numbering, the defaults and rules applied to new rows, deletion, and recovery from bad or
 * missing files. The fixture puts a copy of the files into a new user folder, and the tests then
 * share the one TdmDict that get_data_dictionary() hands out. Freeing it brings the files on disk
 * up to date, so a test that inspects files frees it first, and the next get_data_dictionary()
 * loads them again. Detail sets follow a current master row, which is why a LocateTable or
 * RefreshDataSet comes before detail rows are read. Refusals show up as data_set_error or as boxes
 * recorded by a message_scope.
 */
#include "boreholedb/data_dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/support/test_env.h"

namespace {

using dictionary_test::install_dictionary_files;

// The dictionary lives on between calls, so the fixture has to end it as well as set it up. A test
// that left it alive would hand its rows, and any half-entered edit, to the next test.
struct Dictionary : ::testing::Test {
    void SetUp() override
    {
        // The new folder has to be in place first: install_dictionary_files() without an argument
        // copies into whatever user_folder names at that moment.
        test_env::fresh_user_folder();
        install_dictionary_files();
    }
    void TearDown() override
    {
        // Freed before the services are reset, because freeing can still write Key.xml and changed
        // sets into the user folder.
        free_data_dictionary();
        test_env::reset_services();
    }
    // The dictionary with the Field rows of a table current.
    TdmDict& on_table(const std::string& table)
    {
        // An unknown name throws data_set_error, so a misspelt table ends the test here instead of
        // letting it run on. The reference returned is good until free_data_dictionary() is
        // called.
        TdmDict& d = get_data_dictionary();
        d.LocateTable(table);
        return d;
    }
    static int64_t kind_id(TdmDict& d, const std::string& kind)
    {
        d.cdFieldType.open();
        // A miss only records a failure and the function still returns, so the id is meaningless
        // after one and later failures in the same test may just follow from it.
        EXPECT_TRUE(d.cdFieldType.locate("Name", ds_value(kind)));
        return d.cdFieldType.integer("FieldTypeId");
    }
    static int64_t field_id(TdmDict& d, const std::string& field)
    {
        // The search covers the rows of the current table only, because cdField is filtered by its
        // master. Call LocateTable() for the right table first; many tables can have a field of
        // the same name.
        EXPECT_TRUE(d.cdField.locate("FieldName", ds_value(field))) << field;
        return d.cdField.integer("FieldId");
    }
};

TEST_F(Dictionary, TheShippedFilesLoadAsTheModuleWritesThem)
{
    TdmDict& d = get_data_dictionary();
    // The order must match dictionary_file_names, since one index picks the set, its expected
    // column count and its file. The Key set comes last so that i == 7 can leave it out of the
    // byte comparison.
    memory_data_set* sets[8] = {&d.cdTable,     &d.cdField,    &d.cdIndex,     &d.cdIndexFields,
                                &d.cdFieldType, &d.cdTabSheet, &d.cdTabColumn, &d.cdKey};
    const size_t defined[8] = {6, 27, 9, 9, 10, 8, 7, 2};  // stored fields + looked-up fields
    for (int i = 0; i < 8; ++i) {
        sets[i]->open();
        EXPECT_EQ(sets[i]->fields().size(), defined[i]) << dictionary_file_names[i] << ": a column the module lacks";
        if (i == 7) continue;  // Key.xml is rebuilt on every start
        // The generator (an outside writer) and the module write the same bytes.
        EXPECT_EQ(sets[i]->packet_text(), test_env::read_file(user_folder + dictionary_file_names[i]))
            << dictionary_file_names[i];
    }
    EXPECT_EQ(d.cdTable.record_count(), 25);
    d.cdFieldType.open();
    std::vector<std::string> kinds;
    for (d.cdFieldType.first(); !d.cdFieldType.eof(); d.cdFieldType.next()) kinds.push_back(d.cdFieldType.text("Name"));
    // The vector comparison checks the order of the walk as well as the names: the kinds have to
    // come out alphabetically.
    EXPECT_EQ(kinds, (std::vector<std::string>{"BitmapFile", "Blob", "Boolean", "Color", "Datetime", "Float", "Integer",
                                               "Memo", "Pattern", "String", "Symbol"}));
    d.LocateTable("StratType");
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("G-Value"))));
    EXPECT_EQ(d.cdField.text("ColType"), "Float");
    EXPECT_TRUE(d.cdField.boolean("IsFixed"));
    d.LocateTable("Interval");
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("Z2"))));
    EXPECT_TRUE(d.cdField.boolean("IsComputed"));
    EXPECT_FALSE(d.cdField.boolean("IsEditable"));
    EXPECT_TRUE(d.cdField.boolean("IsOV"));
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("BhId"))));
    EXPECT_TRUE(d.cdField.boolean("IsForeignKey"));
    // LocateById() is handed cdForeignTable instead of cdTable, so the table that BhId refers to
    // is looked up in a set of its own and Interval can stay the current table.
    TdmDict::LocateById(d.cdForeignTable, d.cdField.integer("ForeignTableId"));
    EXPECT_EQ(d.cdForeignTable.text("TableName"), "Location");
}

TEST_F(Dictionary, XmllintValidatesTheShippedAndTheRewrittenFiles)
{
    // Both folders are checked against the checkout's DTD, so a rewritten file is held to the same
    // grammar as a shipped one. The 2>&1 brings the parser's complaints into the failure text.
    // Without xmllint on the path the shell returns a nonzero status and the test fails.
    const auto validate = [](const std::string& folder) {
        for (const char* name : dictionary_file_names) {
            int status = 0;
            const std::string out = dictionary_test::run_command(
                "xmllint --noout --nonet --dtdvalid " + dictionary_test::shell_quoted(dictionary_test::system_folder() + "datapacket.dtd") +
                    " " + dictionary_test::shell_quoted(folder + name) + " 2>&1",
                &status);
            EXPECT_EQ(status, 0) << name << ": " << out;
        }
    };
    validate(dictionary_test::system_folder());
    // Rows added through the module, with text that needs escaping.
    EXPECT_EQ(get_data_dictionary().AddFieldDefinition("Location", "Owner", "Owner & \"Operator\" <x>", "", "String",
                                                       true, 40),
              1);
    // Freeing makes sure the new row has reached Field.xml before the file is read as text.
    free_data_dictionary();
    EXPECT_NE(test_env::read_file(user_folder + "Field.xml").find("&amp; &quot;Operator&quot; &lt;x&gt;"), std::string::npos);
    validate(user_folder);
}

TEST_F(Dictionary, KeyCountersStartFromTheLargestIdentifierOnFile)
{
    // An empty dictionary: every file without rows.
    for (const char* name : dictionary_file_names) {
        std::string text = test_env::read_file(user_folder + name);
        // The 9 is the length of <ROWDATA>. Erasing starts that far behind the tag's first
        // character and the count is shortened by the same 9, so both tags stay and only the rows
        // between them go. With the tags at 500 and 800, the 291 characters from 509 to 799 are
        // erased.
        text.erase(text.find("<ROWDATA>") + 9, text.find("</ROWDATA>") - text.find("<ROWDATA>") - 9);
        test_env::write_file(user_folder + name, text);
    }
    {
        TdmDict& d = get_data_dictionary();
        d.cdTable.open();
        d.cdTable.append();
        // The append itself hands out the key, so TableId can be read before the row is posted.
        // With no rows on file numbering starts at 1.
        EXPECT_EQ(d.cdTable.integer("TableId"), 1);
        d.cdTable.set_text("TableName", "First");
        ASSERT_TRUE(d.cdTable.post());
        d.cdTable.append();
        EXPECT_EQ(d.cdTable.integer("TableId"), 2);
        d.cdTable.set_text("TableName", "Second");
        ASSERT_TRUE(d.cdTable.post());
        d.cdTable.first();
        d.cdTable.remove();  // "First" (asks; the default answer keeps it)
        EXPECT_EQ(d.cdTable.record_count(), 2);
        // Puts the two tables on disk and ends the instance. The block closes right after because
        // its reference d is no longer valid; the dictionary fetched next is a new one that has to
        // find the largest TableId, 2, in the file.
        free_data_dictionary();
    }
    TdmDict& d = get_data_dictionary();
    d.cdTable.open();
    d.cdTable.append();
    EXPECT_EQ(d.cdTable.integer("TableId"), 3) << "the counter starts again from the largest TableId on file";
    d.cdTable.cancel();
    memory_data_set unknown("cdNowhere");
    try {
        // Keys are counted per known set. A set without a counter is an error in the calling code,
        // so NextKey() throws and names the set instead of starting a new count.
        d.NextKey(unknown);
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Bad Key, BAD, BAD key for cdNowhere");
    }
}

TEST_F(Dictionary, NewRowsAreTiedToTheirMasters)
{
    TdmDict& d = on_table("Fence");
    const int64_t fence = d.cdTable.integer("TableId");
    const int before = d.cdField.record_count();
    d.cdField.append();
    // 253 here and 52 for the index below are one past the largest FieldId and IndexId in the
    // shipped files. Both expectations have to move when shipped rows with higher ids are added.
    EXPECT_EQ(d.cdField.integer("FieldId"), 253);
    EXPECT_EQ(d.cdField.integer("TableId"), fence);
    // Fields are numbered from 1 within their table: Fence ships with 5, so the new one gets 6.
    // Index columns count from 0 instead, as the first column of the new index shows further down.
    EXPECT_EQ(d.cdField.integer("ColOrder"), before + 1);
    d.cdField.cancel();
    d.RefreshDataSet(d.cdIndex);
    d.cdIndex.append();
    EXPECT_EQ(d.cdIndex.integer("IndexId"), 52);
    EXPECT_EQ(d.cdIndex.integer("TableId"), fence);
    d.cdIndex.set_text("IndexName", "ByX");
    ASSERT_TRUE(d.cdIndex.post());
    // The details are refreshed from the top down: cdIndex once the table is current, and
    // cdIndexFields only after the new index is posted, so that its columns attach to index 52.
    d.RefreshDataSet(d.cdIndexFields);
    d.cdIndexFields.append();
    EXPECT_EQ(d.cdIndexFields.integer("IndexId"), 52);
    EXPECT_EQ(d.cdIndexFields.integer("ColOrder"), 0);
    EXPECT_TRUE(d.cdIndexFields.boolean("IsAscending"));
    d.cdIndexFields.cancel();
    d.LocateTabSheet("Lithology");
    d.cdTabColumn.append();
    EXPECT_EQ(d.cdTabColumn.integer("TabId"), d.cdTabSheet.integer("TabId"));
    d.cdTabColumn.cancel();
}

TEST_F(Dictionary, FieldRules)
{
    TdmDict& d = on_table("Fence");
    struct field_case {
        const char* what;
        const char* kind;
        int size;              // set after the kind (0: keep what the kind gave)
        bool foreign;
        bool posted;
        int64_t size_after;
        // The expected message, or null when the row should post silently. It also decides which
        // half of the checks after the post is run.
        const char* box;
    };
    // size_after is read before the post, so it shows what choosing the kind did: String gives 50,
    // Float 8, Integer 4. 256 is one past the upper limit of 255. The -1 asks for an explicit size
    // of 0, because 0 in this table already means that the size is left alone.
    const field_case cases[] = {
        {"a String column gets 50", "String", 0, false, true, 50, nullptr},
        {"a Float column gets the kind's Length", "Float", 0, false, true, 8, nullptr},
        {"a String column wider than the kind", "String", 256, false, false, 256,
         "Invalid Value for Field Size! Must be between 1 and 255"},
        {"a String column of size 0", "String", -1, false, false, 0,
         "Invalid Value for Field Size! Must be between 1 and 255"},
        {"a foreign key without its references", "Integer", 0, true, false, 4,
         "All the foreign key references must be entered."},
    };
    int n = 0;
    for (const auto& c : cases) {
        message_scope scope;
        d.cdField.append();
        // Rows from the cases that post stay in the table for the rest of the loop, so each case
        // uses a field name of its own.
        d.cdField.set_text("FieldName", "Extra" + std::to_string(++n));
        // Setting the kind fills in Size at once, so it has to come before an explicit size; in
        // the other order the kind's default would replace the value under test.
        d.cdField.set_integer("ColTypeId", kind_id(d, c.kind));
        if (c.size > 0) d.cdField.set_integer("Size", c.size);
        if (c.size < 0) d.cdField.set_integer("Size", 0);
        d.cdField.set_boolean("IsForeignKey", c.foreign);
        // Set in every case on purpose. Without IsForeignKey the post has to clear it again; with
        // IsForeignKey it is not enough on its own, so the row is still refused as incomplete.
        d.cdField.set_integer("ForeignTableId", 1);
        EXPECT_EQ(d.cdField.integer("Size"), c.size_after) << c.what;
        EXPECT_EQ(d.cdField.post(), c.posted) << c.what;
        if (c.box) {
            ASSERT_EQ(scope.messages.size(), 1u) << c.what;
            EXPECT_EQ(scope.messages[0].second, c.box) << c.what;
            EXPECT_NE(d.cdField.state(), memory_data_set::ds_state::browse) << c.what << ": stays in its edit state";
            d.RefreshDataSet(d.cdField);
            EXPECT_NE(d.cdField.state(), memory_data_set::ds_state::browse) << c.what << ": a refresh does not drop it";
            // The refused row is still being edited, even after the refresh, so it must be
            // cancelled before the next case can append from a clean state.
            d.cdField.cancel();
        } else {
            EXPECT_TRUE(scope.messages.empty()) << c.what;
            EXPECT_TRUE(d.cdField.is_null("ForeignTableId")) << c.what << ": cleared when not a foreign key";
        }
    }
    // Primary keys and Boolean columns become required.
    d.cdField.append();
    d.cdField.set_text("FieldName", "Flag");
    d.cdField.set_integer("ColTypeId", kind_id(d, "Boolean"));
    ASSERT_TRUE(d.cdField.post());
    // The test never sets IsRequired: the post turns it on, here because of the Boolean kind and
    // below because of the primary key.
    EXPECT_TRUE(d.cdField.boolean("IsRequired"));
    d.cdField.append();
    d.cdField.set_text("FieldName", "Key2");
    d.cdField.set_integer("ColTypeId", kind_id(d, "Integer"));
    d.cdField.set_boolean("IsPrimaryKey", true);
    ASSERT_TRUE(d.cdField.post());
    EXPECT_TRUE(d.cdField.boolean("IsRequired"));
    d.cdField.edit();
    try {
        // An unknown kind is refused as soon as it is set, not at the post, since there is no kind
        // to take a size from. The row is still in edit state afterwards, hence the cancel.
        d.cdField.set_integer("ColTypeId", 99);
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Bad Field Type: 99");
    }
    d.cdField.cancel();
}

TEST_F(Dictionary, IndexColumnRules)
{
    TdmDict& d = on_table("Location");
    const int64_t comments = field_id(d, "Comments");
    const int64_t name = field_id(d, "Name");
    const int64_t easting = field_id(d, "Easting");
    const int64_t northing = field_id(d, "Northing");
    d.RefreshDataSet(d.cdIndex);
    d.cdIndex.append();
    d.cdIndex.set_text("IndexName", "Grid");
    // The index must be posted before columns are added, because the column rows take its IndexId
    // from the current index row.
    ASSERT_TRUE(d.cdIndex.post());
    d.RefreshDataSet(d.cdIndexFields);
    const auto add = [&](int64_t field) {
        d.cdIndexFields.append();
        d.cdIndexFields.set_integer("FieldId", field);
        const bool posted = d.cdIndexFields.post();
        // A refused post leaves the row in its edit state. Cancelling it here lets the next add()
        // start with a fresh append.
        if (!posted) d.cdIndexFields.cancel();
        return posted;
    };
    // One scope covers all five additions, so its texts show the two refusals in the order they
    // happened.
    message_scope scope;
    EXPECT_FALSE(add(comments));
    EXPECT_TRUE(add(easting));
    EXPECT_TRUE(add(northing));
    EXPECT_FALSE(add(easting));
    EXPECT_TRUE(add(name));
    EXPECT_EQ(scope.texts(), (std::vector<std::string>{"The field Comments cannot be indexed.",
                                                      "The field Easting is already in this index."}));
    // Refreshes before walking, so that the rows are read in their present order, and joins name
    // and ColOrder so that a gap or a repeated position fails as well as a wrong sequence.
    const auto order = [&] {
        std::vector<std::string> names;
        d.RefreshDataSet(d.cdIndexFields);
        for (d.cdIndexFields.first(); !d.cdIndexFields.eof(); d.cdIndexFields.next())
            names.push_back(d.cdIndexFields.text("Field") + ":" + std::to_string(d.cdIndexFields.integer("ColOrder")));
        return names;
    };
    // Refused columns use up no position: of five attempts the three accepted ones are numbered 0,
    // 1 and 2.
    ASSERT_EQ(order(), (std::vector<std::string>{"Easting:0", "Northing:1", "Name:2"}));
    struct move_case {
        const char* field;
        bool up;
        std::vector<std::string> after;
    };
    // The moves build on each other. The first three change nothing: Easting is already at the
    // top, "name" differs in letter case, and Unknown is not in the index. Then Name at 2 changes
    // places with Northing at 1, and Easting at 0 changes places with Name, now at 1.
    const move_case moves[] = {
        {"Easting", true, {"Easting:0", "Northing:1", "Name:2"}},
        {"name", false, {"Easting:0", "Northing:1", "Name:2"}},
        {"Unknown", true, {"Easting:0", "Northing:1", "Name:2"}},
        {"Name", true, {"Easting:0", "Name:1", "Northing:2"}},
        {"Easting", false, {"Name:0", "Easting:1", "Northing:2"}},
    };
    for (const auto& m : moves) {
        d.MoveIndexField(m.field, m.up);
        EXPECT_EQ(order(), m.after) << m.field << (m.up ? " up" : " down");
    }
    // Deleting a column renumbers the rest.
    ASSERT_TRUE(d.cdIndexFields.locate("Field", ds_value(std::string("Name"))));
    // Name stands at 0 after the moves, so its removal has to shift Easting from 1 to 0 and
    // Northing from 2 to 1.
    ASSERT_TRUE(d.cdIndexFields.remove());
    EXPECT_EQ(order(), (std::vector<std::string>{"Easting:0", "Northing:1"}));
}

TEST_F(Dictionary, DeletingATableAsksAndTakesItsFieldsAndIndexes)
{
    TdmDict& d = on_table("Fence");
    const int64_t fence = d.cdTable.integer("TableId");
    {
        message_scope scope;
        // Cancelling must stop the deletion before anything is touched. The count of 5 fields
        // after this block shows that the details survived too.
        scope.answer = dialog_result::cancel;
        EXPECT_FALSE(d.cdTable.remove());
        ASSERT_EQ(scope.questions.size(), 1u);
        EXPECT_EQ(scope.questions[0].text,
                  "You about to delete the table: [Fence], all of its fields and indicies.  Are you sure?");
    }
    EXPECT_EQ(d.cdField.record_count(), 5);
    message_scope scope;
    scope.answer = dialog_result::ok;
    d.LocateTable("Section");
    ASSERT_TRUE(d.cdTable.remove());
    // The index is deleted through its own rule, which asks again; the scope gives the same ok to
    // both questions.
    EXPECT_EQ(scope.questions.size(), 2u) << "the table and its primary index";
    EXPECT_EQ(scope.questions[1].text, "You about to delete the index: [PrimaryKey].  Are you sure?");
    EXPECT_THROW(d.LocateTable("Section"), data_set_error);
    int left = 0;
    // The filter shows only the current table's fields, so rows left behind by the deleted table
    // would stay hidden. It is lifted to search the fields of all tables and put back before the
    // next LocateTable().
    d.cdField.set_filtered(false);
    for (d.cdField.first(); !d.cdField.eof(); d.cdField.next()) left += d.cdField.text("FieldName") == "SectionId";
    EXPECT_EQ(left, 0);
    d.cdField.set_filtered(true);
    d.LocateTable("Fence");
    EXPECT_EQ(d.cdTable.integer("TableId"), fence);
}

TEST_F(Dictionary, AddFieldDefinition)
{
    TdmDict& d = get_data_dictionary();
    struct add_case {
        const char* what;
        const char* table;
        const char* field;
        const char* kind;
        int size;
        int result;
    };
    // The result is the number of fields added. The order matters: the first case is stored as
    // Casingm, with the blank and parentheses dropped, and that is what makes CASINGM a duplicate
    // in the second. The kind is accepted in other letter case, as "float" shows.
    const add_case cases[] = {
        {"letters, a blank and parentheses", "Location", "Casing (m)", "String", 30, 1},
        {"the same name in other letter case", "location", "CASINGM", "Float", 30, 0},
        {"a Float column", "Location", "Yield", "float", 30, 1},
        {"an unknown kind", "Location", "Other", "Text", 30, 0},
        {"an unknown table", "Nowhere", "Other", "String", 30, 0},
        {"an empty name", "Location", "  ", "String", 30, 0},
        {"a name of no letters", "Location", "()", "String", 30, 0},
        {"size 0", "Location", "Other", "String", 0, 0},
        {"wider than the kind", "Location", "Wide", "String", 300, 0},
    };
    for (const auto& c : cases) {
        message_scope scope;
        EXPECT_EQ(d.AddFieldDefinition(c.table, c.field, "", "", c.kind, true, c.size), c.result) << c.what;
        // A refused definition must leave no half-entered row behind, or the next call would start
        // in the middle of an edit.
        EXPECT_EQ(d.cdField.state(), memory_data_set::ds_state::browse) << c.what;
    }
    d.LocateTable("Location");
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("Casingm"))));
    EXPECT_EQ(d.cdField.integer("Size"), 30);
    // Empty descriptions fall back to the stored name, Casingm, and not to the text "Casing (m)"
    // that was passed in.
    EXPECT_EQ(d.cdField.text("ShortDesc"), "Casingm");
    EXPECT_EQ(d.cdField.text("LongDesc"), "Casingm");
    EXPECT_FALSE(d.cdField.boolean("IsOV"));
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("Yield"))));
    // The caller asked for 30, but a Float column takes its kind's length of 8. For String the
    // given size is kept, as Casingm shows.
    EXPECT_EQ(d.cdField.integer("Size"), 8);
    EXPECT_FALSE(d.cdField.locate("FieldName", ds_value(std::string("Wide"))));

    // Text becomes String with the query's size of 12, while integer and date_time map to kinds of
    // their own. The small_integer and currency columns are left out without stopping the rest.
    const std::vector<query_field_definition> query = {
        {"Label", "Label Text", query_field_type::wide_text, 12}, {"Count", "", query_field_type::integer, 0},
        {"Tiny", "", query_field_type::small_integer, 0},        {"When", "", query_field_type::date_time, 0},
        {"Price", "", query_field_type::currency, 0}};
    d.AddFieldDefinitions("Fence", query, false);
    d.LocateTable("Fence");
    std::vector<std::string> added;
    // Added fields do not carry IsOV, which is how they are told apart here from the ones Fence
    // ships with.
    for (d.cdField.first(); !d.cdField.eof(); d.cdField.next())
        if (!d.cdField.boolean("IsOV")) added.push_back(d.cdField.text("FieldName") + ":" + d.cdField.text("ColType"));
    EXPECT_EQ(added, (std::vector<std::string>{"Label:String", "Count:Integer", "When:Datetime"}));
    ASSERT_TRUE(d.cdField.locate("FieldName", ds_value(std::string("Label"))));
    EXPECT_EQ(d.cdField.integer("Size"), 12);
    EXPECT_EQ(d.cdField.text("ShortDesc"), "Label Text");
    EXPECT_FALSE(d.cdField.boolean("IsDisplayed"));
}

TEST_F(Dictionary, LocatingAndTheKinds)
{
    TdmDict& d = get_data_dictionary();
    try {
        // The shipped name is Location: LocateTable() distinguishes letter case and throws where a
        // lenient search would have found the row.
        d.LocateTable("location");
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Table 'location' not found in data dictionary.");
    }
    try {
        d.LocateTabSheet("Ouroboros");
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Table 'Ouroboros' not found in data dictionary(TabSheet).");
    }
    d.LocateTabSheet("Interval");
    EXPECT_EQ(d.cdTabSheet.text("Caption"), "I-Data");
    EXPECT_EQ(d.cdTabSheet.integer("CreateTab"), 2);
    // Guards the loop below, which would pass without checking anything if the sheet had no
    // columns.
    EXPECT_GT(d.cdTabColumn.record_count(), 0);
    for (d.cdTabColumn.first(); !d.cdTabColumn.eof(); d.cdTabColumn.next())
        EXPECT_EQ(d.cdTabColumn.integer("TabId"), d.cdTabSheet.integer("TabId"));
    // Several kinds share a code: Color, Pattern and Symbol have that of Integer, and BitmapFile
    // that of String, so a kind cannot be recovered from its code. Names are matched with their
    // letter case, and an unmatched one gives 0 instead of throwing.
    const std::pair<const char*, int> kinds[] = {{"Boolean", 11}, {"Datetime", 7}, {"Float", 5},    {"Blob", 205},
                                                 {"Integer", 3},  {"Color", 3},    {"Pattern", 3},  {"Symbol", 3},
                                                 {"Memo", 203},   {"String", 202}, {"BitmapFile", 202},
                                                 {"string", 0},   {"Text", 0}};
    for (const auto& [kind, code] : kinds) EXPECT_EQ(TdmDict::KindToDataType(kind), code) << kind;
}

TEST_F(Dictionary, ASecondInstanceIsRefused)
{
    get_data_dictionary();
    try {
        // The constructor itself throws, so ADD_FAILURE() is reached only if a second object came
        // into being. The shared instance has to exist beforehand for the refusal to apply.
        TdmDict second;
        ADD_FAILURE();
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "Cannot create a second instance of TdmDict");
    }
    EXPECT_NO_THROW(get_data_dictionary().LocateTable("Location")) << "the first one is untouched";
}

TEST_F(Dictionary, FilesAreRewrittenOnlyWhenChanged)
{
    // An XML comment after the data does not change what is loaded, but the module would not write
    // it back. Whether it is still there afterwards tells whether a file was rewritten.
    const std::string marker = "<!-- as shipped -->\n";
    for (const char* name : {"Table.xml", "Field.xml", "Key.xml"})
        test_env::write_file(user_folder + name, test_env::read_file(user_folder + name) + marker);
    // Opens and positions sets without editing them, so that mere use is shown not to count as a
    // change.
    get_data_dictionary().LocateTable("Location");
    free_data_dictionary();
    EXPECT_NE(test_env::read_file(user_folder + "Table.xml").find(marker), std::string::npos);
    EXPECT_NE(test_env::read_file(user_folder + "Field.xml").find(marker), std::string::npos);
    EXPECT_EQ(test_env::read_file(user_folder + "Key.xml").find(marker), std::string::npos)
        << "the key counters are rebuilt, so Key.xml is written on every run";
    EXPECT_EQ(test_env::read_file(user_folder + "Key.xml"),
              test_env::read_file(dictionary_test::system_folder() + "Key.xml"))
        << "as shipped: the same counters in the same order";
    std::filesystem::remove(user_folder + "Key.xml");
    get_data_dictionary();
    free_data_dictionary();
    EXPECT_TRUE(std::filesystem::exists(user_folder + "Key.xml")) << "a missing Key.xml is made again";
}

TEST_F(Dictionary, BadOrMissingFilesAreNamedAndTheModuleStaysUsable)
{
    const std::string field = test_env::read_file(user_folder + "Field.xml");
    std::string broken = field;
    // The 12 is the length of ColOrder="2" with its quotes. Only the first occurrence is replaced,
    // which gives a number column a value that cannot be read as one.
    broken.replace(broken.find("ColOrder=\"2\""), 12, "ColOrder=\"two\"");
    test_env::write_file(user_folder + "Field.xml", broken);
    {
        message_scope scope;
        get_data_dictionary();
        ASSERT_EQ(scope.messages.size(), 1u);
        const std::string& text = scope.messages[0].second;
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the file's full path and an opening parenthesis.
        EXPECT_EQ(text.rfind(user_folder + "Field.xml(", 0), 0u) << text;
        EXPECT_NE(text.find("'two'"), std::string::npos) << text;
    }
    TdmDict& d = get_data_dictionary();
    d.cdTable.open();
    EXPECT_EQ(d.cdTable.record_count(), 25) << "the other files are there";
    EXPECT_THROW(d.cdField.append(), data_set_error) << "the field set is closed";
    test_env::write_file(user_folder + "Field.xml", field);
    // The same instance recovers: once the file is readable again, LocateTable() opens the field
    // set without a restart.
    EXPECT_NO_THROW(d.LocateTable("Location"));
    EXPECT_GT(d.cdField.record_count(), 0);
    free_data_dictionary();

    // Without Table.xml, and no installed copy to take it from: unbound.
    std::filesystem::remove(user_folder + "Table.xml");
    program_folder = test_env::make_folder("no_install");
    {
        message_scope scope;
        TdmDict& unbound = get_data_dictionary();
        ASSERT_FALSE(scope.messages.empty());
        EXPECT_EQ(scope.messages[0].second, "Missing data provider or data packet");
        EXPECT_THROW(unbound.LocateTable("Location"), data_set_error);
        // The unbound instance must go before the next step, since only a new one looks again for
        // files to copy from the changed program_folder.
        free_data_dictionary();
    }
    // With the installed System/ folder, the files the user folder lacks
    // are copied from it; the others stay the user's.
    program_folder = test_env::make_folder("install");
    install_dictionary_files(program_folder + "System/");
    // Marks the user's own Field.xml, so that overwriting it with the installed copy would be
    // noticed.
    test_env::write_file(user_folder + "Field.xml", field + "<!-- the user's -->\n");
    message_scope scope;
    EXPECT_NO_THROW(get_data_dictionary().LocateTable("Location"));
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_EQ(test_env::read_file(user_folder + "Table.xml"), test_env::read_file(program_folder + "System/Table.xml"));
    EXPECT_NE(test_env::read_file(user_folder + "Field.xml").find("the user's"), std::string::npos);
}

} // namespace

TEST(DictionaryFiles, ACopyThatFailsLeavesNoTableXmlForAnotherStartToTrust)
{
    // An installed System folder without FieldType.xml: the copy stops
    // there, and Table.xml, which a second program takes as the sign of a
    // complete dictionary, is not in the user folder; no part-copied file
    // is left behind. With every file installed all eight arrive.
    namespace fs = std::filesystem;
    // This test runs without the fixture, so it saves the two global folders itself and puts them
    // back at the end.
    const std::string saved_program = program_folder, saved_user = user_folder;
    const std::string root = test_env::make_folder("dictionary_copy");
    const fs::path installed = fs::path(root) / "program" / "System";
    fs::create_directories(installed);
    const fs::path source = fs::path(test_env::data_folder()) / ".." / ".." / "System";
    for (const char* name : {"Table.xml", "Field.xml", "Index.xml", "IndexField.xml", "TabSheet.xml", "TabColumn.xml",
                             "Key.xml", "datapacket.dtd"})
        fs::copy_file(source / name, installed / name);
    program_folder = root + "/program/";
    user_folder = root + "/user/";
    // The user folder is not created by the test. The copy makes it even though it fails later,
    // and the directory walk below relies on that.
    EXPECT_THROW(copy_missing_dictionary_files(), std::exception);
    EXPECT_FALSE(fs::exists(user_folder + "Table.xml"));
    // A temporary is recognised by a leading dot in its name.
    for (const auto& entry : fs::directory_iterator(user_folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a copy's temporary is left: " << entry.path();
    fs::copy_file(source / "FieldType.xml", installed / "FieldType.xml");
    // Repeating the call after the failure has to complete the set from whatever the first attempt
    // left in the folder.
    copy_missing_dictionary_files();
    for (const char* name : {"Table.xml", "Field.xml", "FieldType.xml", "Key.xml", "datapacket.dtd"})
        EXPECT_TRUE(fs::exists(user_folder + name)) << name;
    program_folder = saved_program;
    user_folder = saved_user;
}
