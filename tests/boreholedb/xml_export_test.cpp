// The XML and schema export of a sample project: the document is checked
// against its own schema by xmllint and read back by python's xml.etree
// (xml_export_check.py).
#include "boreholedb/xml_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/run_context.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

// Folder of xml_export_check.py, reached as a sibling of the test data folder.
std::string source_folder() { return test_env::data_folder() + "/../boreholedb"; }

struct XmlExport : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Export");
        project_test::start_data_module(folder);
    }
    void TearDown() override { project_test::end_data_module(); }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
    }
    // B-2 is inserted before A-1 although its BhId is higher, so a document written in insertion
    // order would fail the order check. The comments hold an ampersand, angle brackets and a NULL,
    // and the Interval value is NULL too, for the checks on escaping and on left-out elements.
    void sample()
    {
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
            "(2, 'B-2', 10, 20, 30, 40, 1), (1, 'A-1', 1.5, 2.5, 3.5, 50, 0);"
            "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand'), (2, 'Clay');"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, Comment) VALUES (2, 1, 0, 5, 'sand & gravel'), "
            "(1, 2, 0, 10, NULL), (2, 2, 5, 9, '<wet>');"
            "INSERT INTO Aquifer (BhId, Date, Depth1, Depth2) VALUES (1, '2006-05-01 13:45:00', 4, 4);"
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu');"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (1, 1, 0, 1, NULL);");
    }
    // Exports to Export.xml in the project folder, validates it with xmllint against the
    // Export.xsd beside it, and returns the lines the Python script prints about it. A second call
    // overwrites both files, so callers that compare two exports work on the texts copied out
    // through the pointers; a null pointer skips the copy. The checks are EXPECTs because ASSERT
    // cannot be used in a function that returns a value.
    strings export_and_read(bool shipped_only, std::string* xml_text = nullptr, std::string* xsd_text = nullptr)
    {
        const std::string xml = folder + "/Export.xml";
        collecting_run_context context;
        const io_error failure =
            ExportXml(get_data_dictionary(), xml, true, true, dm->connection(), shipped_only, context);
        EXPECT_FALSE(failure) << failure.text;
        // The steps go to the context: the data and the schema each end at
        // the whole, and the status line is cleared at the end.
        EXPECT_FALSE(context.steps.empty());
        // Calling back() on an empty vector is undefined, so the last step is looked at only when
        // there is one; the reports below are guarded the same way.
        if (!context.steps.empty()) EXPECT_EQ(context.steps.back(), 1.0);
        EXPECT_FALSE(context.reports.empty());
        if (!context.reports.empty())
            EXPECT_EQ(context.reports.back(), std::make_pair(report_severity::status, std::string()));
        const std::string xsd = folder + "/Export.xsd";
        int status = -1;
        // With 2>&1 the messages of xmllint end up in lint and are printed together with the
        // document when the status is not 0.
        const std::string lint =
            test_env::command_output("xmllint --noout --schema '" + xsd + "' '" + xml + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << lint << test_env::read_file(xml);
        if (xml_text) *xml_text = test_env::read_file(xml);
        if (xsd_text) *xsd_text = test_env::read_file(xsd);
        std::istringstream facts(test_env::command_output("/usr/bin/python3 '" + source_folder() +
                                                          "/xml_export_check.py' '" + xml + "'"));
        strings lines;
        for (std::string line; std::getline(facts, line);) lines.push_back(line);
        return lines;
    }
    // Compares whole lines, so "root-table LithType 2" is not satisfied by a line that merely
    // begins with it.
    static bool has(const strings& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(XmlExport, SampleProjectValidatesAndNestsItsRows)
{
    sample();
    std::string xml, xsd;
    const strings facts = export_and_read(true, &xml, &xsd);
    ASSERT_FALSE(facts.empty());
    EXPECT_EQ(facts[0].substr(0, 14), "root dataroot ");
    // The time of the export differs from run to run, so its length alone is checked: 14
    // characters of prefix and 19 of timestamp.
    EXPECT_EQ(facts[0].size(), 14u + 19);  // generated as 2006-05-01T13:45:00
    // Boreholes by BhId, each with its own rows in table order.
    EXPECT_TRUE(has(facts, "borehole A-1: Aquifer Interval Lithology"));
    EXPECT_TRUE(has(facts, "borehole B-2: Lithology Lithology"));
    // Compares positions in the printed lines. find() gives end() for a missing line, so the order
    // means something only together with the two presence checks above.
    EXPECT_LT(std::find(facts.begin(), facts.end(), "borehole A-1: Aquifer Interval Lithology"),
              std::find(facts.begin(), facts.end(), "borehole B-2: Lithology Lithology"));
    EXPECT_TRUE(has(facts, "field Lithology/Comment = sand & gravel"));
    EXPECT_TRUE(has(facts, "field Lithology/Comment = <wet>"));
    // The script prints the text after XML parsing; the raw file is searched as well to see the
    // escaped form that was written.
    EXPECT_NE(xml.find("<Comment>sand &amp; gravel</Comment>"), std::string::npos);
    EXPECT_NE(xml.find("<Comment>&lt;wet&gt;</Comment>"), std::string::npos);
    EXPECT_TRUE(has(facts, "field Aquifer/Date = 2006-05-01T13:45:00"));
    EXPECT_TRUE(has(facts, "field Location/Enabled = 0"));
    EXPECT_TRUE(has(facts, "field Location/Enabled = 1"));
    // Nulls have no element: the value of the Cu row, A-1's comment.
    EXPECT_FALSE(has(facts, "field Interval/Value = None"));
    // rfind(prefix, 0) == 0 means "starts with". Counting by prefix finds an element with whatever
    // content, where the check above looks for the one text None.
    EXPECT_EQ(std::count_if(facts.begin(), facts.end(),
                            [](const std::string& l) { return l.rfind("field Interval/Value", 0) == 0; }),
              0);
    EXPECT_EQ(std::count_if(facts.begin(), facts.end(),
                            [](const std::string& l) { return l.rfind("field Lithology/Comment", 0) == 0; }),
              2);
    // The type tables at the root.
    EXPECT_TRUE(has(facts, "root-table LithType 2"));
    EXPECT_TRUE(has(facts, "root-table IntervalType 1"));
    EXPECT_NE(xml.find("xsi:noNamespaceSchemaLocation=\"Export.xsd\" "), std::string::npos);
    // The closing tag has 11 characters and CR LF adds 2, so a match at size - 13 means that
    // nothing follows the root element.
    EXPECT_EQ(xml.rfind("</dataroot>\r\n"), xml.size() - 13);

    // The schema: Location first in the root, annotations of the indexes,
    // the column kinds.
    const size_t root = xsd.find("<xsd:element ref=\"Location\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>");
    ASSERT_NE(root, std::string::npos);
    EXPECT_LT(root, xsd.find("<xsd:element ref=\"LithType\""));
    // The key text has a blank after each column name, the last one included.
    EXPECT_NE(xsd.find("<od:index index-name=\"BhDepth\" index-key=\"BhId Depth1 \" primary=\"no\" unique=\"no\" "
                       "clustered=\"no\"/>"),
              std::string::npos);
    // The next three checks compare column kinds. A required column has minOccurs 1 and
    // nonNullable, and the autonumber adds autoUnique. A nullable text column has minOccurs 0 and
    // no type attribute; its type is a nested restriction that carries the maximum length.
    EXPECT_NE(xsd.find("<xsd:element name=\"LithId\" minOccurs=\"1\" od:nonNullable=\"yes\" od:jetType=\"autonumber\" "
                       "od:sqlSType=\"int\" od:autoUnique=\"yes\" type=\"xsd:int\"/>"),
              std::string::npos);
    EXPECT_NE(xsd.find("<xsd:element name=\"Depth1\" minOccurs=\"1\" od:nonNullable=\"yes\" od:jetType=\"Double\" "
                       "od:sqlSType=\"FLOAT\" type=\"xsd:double\"/>"),
              std::string::npos);
    EXPECT_NE(xsd.find("<xsd:element name=\"Comment\" minOccurs=\"0\" od:jetType=\"Text\" od:sqlSType=\"VARCHAR\">\r\n"
                       "<xsd:simpleType>\r\n<xsd:restriction base=\"xsd:string\">\r\n<xsd:maxLength value=\"255\"/>"),
              std::string::npos);
    EXPECT_NE(xsd.find("<xsd:maxLength value=\"536870910\"/>"), std::string::npos);  // the Memo column
}

TEST_F(XmlExport, ShippedOnlyLeavesUserColumnsOut)
{
    sample();
    TdmDict& dict = get_data_dictionary();
    // A user column needs both halves: the entry in the dictionary, from which the export lists
    // are built, and the real column in the table, which the ALTER TABLE below adds.
    ASSERT_EQ(dict.AddFieldDefinition("Location", "Owner", "Owner", "", "String", true, 40), 1);
    sql("ALTER TABLE Location ADD COLUMN Owner VARCHAR(40); UPDATE Location SET Owner = 'me';");
    std::string xml, xsd;
    strings facts = export_and_read(true, &xml, &xsd);
    EXPECT_FALSE(has(facts, "field Location/Owner = me"));
    EXPECT_EQ(xsd.find("\"Owner\""), std::string::npos);
    // The same project exported with shipped_only false. The output strings are replaced, so the
    // checks below see the second export.
    facts = export_and_read(false, &xml, &xsd);
    EXPECT_TRUE(has(facts, "field Location/Owner = me"));
    EXPECT_NE(xsd.find("<xsd:element name=\"Owner\""), std::string::npos);
}

// With no Location row the type tables are still written, and the document must still validate,
// which the helper checks: Location has minOccurs 0 in the root.
TEST_F(XmlExport, ProjectWithoutBoreholes)
{
    sql("INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');");
    std::string xml;
    const strings facts = export_and_read(true, &xml);
    EXPECT_EQ(xml.find("<Location>"), std::string::npos);
    EXPECT_TRUE(has(facts, "root-table LithType 1"));
    // The declaration has 38 characters and CR LF makes 40, so it must stand at the very start of
    // the file, with no byte order mark before it.
    EXPECT_EQ(xml.substr(0, 40), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

TEST_F(XmlExport, LocationMustBeAmongTheTables)
{
    std::vector<TfkTables> keys;
    std::vector<TTableItem> tables;
    BuildExportLists(get_data_dictionary(), keys, tables, true);
    // remove_if moves the kept tables to the front and erase cuts off the rest. The other tables
    // stay in the list, so the missing Location is what WriteXml has to refuse.
    tables.erase(std::remove_if(tables.begin(), tables.end(),
                                [](const TTableItem& t) { return t.table_name == "Location"; }),
                 tables.end());
    try {
        collecting_run_context context;
        WriteXml(folder + "/x.xml", tables, false, dm->connection(), context);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "\"Location\" was not selected for export.");
    }
    // The lists: fields in brackets, BhId tables flagged, keys sorted by
    // related table.
    const auto lith = std::find_if(tables.begin(), tables.end(), [](const TTableItem& t) {
        return t.table_name == "Lithology";
    });
    // Stops the test before the iterator is dereferenced when the table is not in the list.
    ASSERT_NE(lith, tables.end());
    // The 27 characters compared end inside the third name, after "[LithType".
    EXPECT_EQ(lith->field_list.substr(0, 27), "[LithId], [BhId], [LithType");
    EXPECT_TRUE(lith->has_borehole);
    ASSERT_FALSE(keys.empty());
    // The two names are joined for the comparison, so keys that refer to the same table are in
    // order of their own table name.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const TfkTables& a, const TfkTables& b) {
        return a.related_table + a.table_name < b.related_table + b.table_name;
    }));
}

} // namespace
