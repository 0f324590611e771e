// The LAS import writer on a project of the shipped dictionary: the
// Location row and its fields, comment lines, new fields and types, the
// replaced Point rows, the filter and the abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/status.h"
#include "exchange/las_import_writer.h"
#include "exchange/las_reader.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

// Imports one small LAS text into a project database and checks with SQL what was stored. The
// fixture writes the text to a file, a TLASReader reads its header and has items ticked, and
// las_import_writer then reads the data and fills Location, PointType and Point. The header must
// be read and marked before the writer runs, since the marks decide where items and curves go.
// Later tests change the text, the marks or the file between those steps, or preset the tables
// over the load connection, to reach reimports, filters, cancelling and read errors.
const std::string well_file =
    "~V\n VERS. 2.0 : v\n WRAP. NO : w\n"
    "~W\n STRT.M 10 : s\n STOP.M 12 :\n STEP.M 1 : st\n NULL. -999.25 :\n WELL. LAS-1 : Well name\n"
    " COMP. ACME DRILLING : COMPANY\n SRVC. LOGGERS : \n X.M 1234.5 : Easting\n XB.M 99 : Other east\n"
    " OPER. J. SMITH : Operator\n"
    "~C\n DEPT.M : depth\n GR.GAPI : Gamma ray\n RES.OHMM : Resistivity\n"
    "~O\n THE TOOL STUCK.\tDATA\n   below 11 M is   NOISY.\n"
    "~A\n10 50 1.5\n11 -999.25 1.6\n12 52 1.7\n";

} // namespace

// Gives each test its own copy of the LAS file on top of the project that the base sets up. Tests
// may overwrite the file, because SetUp writes it again for the next one.
struct LasImportWriter : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        file = test_env::make_folder("las") + "/well.las";
        test_env::write_file(file, well_file);
    }
    // Marks the items: COMP and SRVC as comments, X on Easting.
    void read_marked(TLASReader& r)
    {
        // The items exist once the header is read. The pointers from FindHeaderItem are used
        // unchecked below, so the text must keep its COMP, SRVC and X lines.
        r.ReadHeader(file);
        // Ticking is enough here: a header item's target starts as "Comments", so these two need
        // no ImportTarget, while X does.
        for (const char* m : {"COMP", "SRVC"}) r.FindHeaderItem(m)->IsSelected = true;
        r.FindHeaderItem("X")->IsSelected = true;
        r.FindHeaderItem("X")->ImportTarget = "Easting";
        // This includes the depth curve. The other curves start unticked and would otherwise bring
        // no values.
        for (auto& c : r.CurveItems) c->IsSelected = true;
    }
    // Gives the stored values as "type|depth|value" for the whole table, not for one borehole.
    // SQLite's default text order puts capitals before small letters, so "Resistivity" sorts ahead
    // of "gr".
    std::vector<std::string> points()
    {
        return rows("SELECT t.Name, p.Depth, p.Value FROM Point p JOIN PointType t USING (PointTypeId) "
                    "ORDER BY t.Name, p.Depth");
    }
    std::string file;
};

TEST_F(LasImportWriter, writes_a_new_borehole_with_fields_comments_types_and_rows)
{
    TLASReader r;
    read_marked(r);
    // The scan has to come before the import: the new types take their MinValue and MaxValue from
    // the curve ranges. With nulls ignored GR gets 50 to 52, not -999.25 to 52.
    ASSERT_TRUE(r.ScanMinMax(true));
    message_scope scope;
    las_import_writer w(r, *dm, program_run_context());
    w.format_comments = true;
    w.ImportLAS();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(scope.messages.empty()) << scope.texts().front();
    // The name comes from WELL, the easting from X and the total depth from STOP, which the reader
    // ticks by itself. XB and OPER are not ticked and leave no trace.
    EXPECT_EQ(rows("SELECT Name, Easting, TotalDepth, NeedXYZCalc FROM Location"),
              std::vector<std::string>{"LAS-1|1234.5|12|1"});
    // An item with a description shows it with the mnemonic in brackets; SRVC has a blank one and
    // shows the mnemonic alone. Dots lead to the value. The ~O lines follow as one text, put into
    // sentence case because format_comments is on.
    EXPECT_EQ(rows("SELECT Comments FROM Location"),
              std::vector<std::string>{"COMPANY [COMP] .............. ACME DRILLING \r\n"
                                       "SRVC ........................ LOGGERS \r\n"
                                       "The tool stuck. Data below 11 m is noisy."});
    // Both curves mapped to " none" became types named after them.
    EXPECT_EQ(rows("SELECT Name, Desc, Units, MinValue, MaxValue, RangeChecking, DetectionLimit FROM PointType "
                   "WHERE Name IN ('GR', 'RES') ORDER BY Name"),
              (std::vector<std::string>{"GR|Gamma ray|GAPI|50|52|0|1e-27", "RES|Resistivity|OHMM|1.5|1.7|0|1e-27"}));
    // Three data rows of two curves would make six points. The null of GR at depth 11 is not
    // stored, which leaves five.
    EXPECT_EQ(points(), (std::vector<std::string>{"GR|10|50", "GR|12|52", "RES|10|1.5", "RES|11|1.6", "RES|12|1.7"}));
    EXPECT_EQ(rows("SELECT BhId FROM Location"), std::vector<std::string>{std::to_string(w.borehole_id())});
}

TEST_F(LasImportWriter, header_item_cases)
{
    // One change to the usual marks and what it does to one column. An empty target stands for
    // unticking the item instead of redirecting it.
    struct row {
        const char* what;
        const char* mnemonic;
        const char* target;
        std::string column_query;
        std::vector<std::string> values;
        std::vector<std::string> messages;
    };
    // The new field comes last because it adds a column to Location that stays for the rest of the
    // test. In the XB case X is still ticked for Easting, so 1234.5 is written first and 99
    // replaces it.
    const row rows_[] = {
        {"STOP unticked leaves the total depth empty", "STOP", "", "SELECT TotalDepth FROM Location", {""}, {}},
        {"two items on Easting: the later wins", "XB", "Easting", "SELECT Easting FROM Location", {"99"}, {}},
        {"a text on a number field", "OPER", "Northing", "SELECT Northing FROM Location", {""},
         {"The data 'J. SMITH' is of the wrong type for the field 'Northing'.\r\nExpected type is Float."}},
        {"a new field", "OPER", "Operator Name", "SELECT OperatorName FROM Location", {"J. SMITH"}, {}},
    };
    for (const row& c : rows_) {
        SCOPED_TRACE(c.what);
        // Each case starts without a borehole, so its query gives one row and nothing is carried
        // over from the case before.
        ASSERT_TRUE(load.connection().execute("DELETE FROM Point; DELETE FROM Location"));
        dm->qLocation.close();
        TLASReader r;
        read_marked(r);
        if (std::string(c.target).empty())
            r.FindHeaderItem(c.mnemonic)->IsSelected = false;
        else {
            r.FindHeaderItem(c.mnemonic)->IsSelected = true;
            r.FindHeaderItem(c.mnemonic)->ImportTarget = c.target;
        }
        message_scope scope;
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
        // The check runs over a connection opened after the import, which in the last case has
        // altered the Location table.
        load.close_connection();
        load.set_connection_string(dm->ConnectionString());
        EXPECT_EQ(rows(c.column_query), c.values);
        // A value of the wrong type is reported and its field stays empty, but the borehole is
        // still written, as the query above shows.
        EXPECT_EQ(scope.texts(), c.messages);
    }
    // The blank of "Operator Name" is dropped to form the column name, and the column is made as
    // text of 50 characters.
    EXPECT_EQ(rows("SELECT type FROM pragma_table_info('Location') WHERE name = 'OperatorName'"),
              std::vector<std::string>{"VARCHAR(50)"});
}

TEST_F(LasImportWriter, reimport_into_a_borehole_of_another_case_replaces_rows_and_appends_comments)
{
    // The name differs from the file's LAS-1 in case only. The import must find this row, keep its
    // comment and take over the file's spelling of the name.
    ASSERT_TRUE(load.connection().execute(
        "INSERT INTO Location (Name, Enabled, Easting, Northing, Elevation, TotalDepth, Comments, NeedXYZCalc) "
        "VALUES ('las-1', 1, 0, 0, 0, 0, 'kept', 0)"));
    dm->qLocation.close();
    for (int run = 0; run < 2; ++run) {
        TLASReader r;
        read_marked(r);
        // Without SRVC and the ~O lines each run adds just the COMP line, so the expected comment
        // shows plainly what was appended when.
        r.FindHeaderItem("SRVC")->IsSelected = false;
        r.OtherLines.clear();
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
    }
    // New comments go after the old ones with a line break between. Two runs therefore give "kept"
    // and the COMP line twice: repeated text is not filtered out.
    EXPECT_EQ(rows("SELECT Name, Comments FROM Location"),
              std::vector<std::string>{"LAS-1|kept\r\nCOMPANY [COMP] .............. ACME DRILLING \r\n"
                                       "COMPANY [COMP] .............. ACME DRILLING "});
    // Points are replaced, not appended; two runs that added up would give ten.
    EXPECT_EQ(points().size(), 5u);
}

TEST_F(LasImportWriter, curves_moved_between_types_and_an_existing_mnemonic_type)
{
    // GR keeps its target " none", so it must land in the existing type 'gr' by its mnemonic,
    // without regard to case, instead of making a second type.
    ASSERT_TRUE(load.connection().execute(
        "INSERT INTO PointType (Name, RangeChecking) VALUES ('gr', 0), ('Resistivity', 0)"));
    TLASReader r;
    read_marked(r);
    r.CurveItems[2]->ImportTarget = "resistivity";  // an existing type in other case
    las_import_writer(r, *dm, program_run_context()).ImportLAS();
    EXPECT_EQ(points(), (std::vector<std::string>{"Resistivity|10|1.5", "Resistivity|11|1.6", "Resistivity|12|1.7",
                                                  "gr|10|50", "gr|12|52"}));
    // The resistivity curve moves to a new type; the old type's rows of
    // this borehole stay, the new type gets the values.
    TLASReader again;
    read_marked(again);
    again.CurveItems[1]->IsSelected = false;
    again.CurveItems[2]->ImportTarget = "Rxo";
    las_import_writer(again, *dm, program_run_context()).ImportLAS();
    // No scan ran before this import, so the new type gets the range a curve starts with.
    EXPECT_EQ(rows("SELECT MinValue, MaxValue FROM PointType WHERE Name = 'Rxo'"),
              std::vector<std::string>{"-1e+300|1e+300"});
    // Two values of gr, three of Resistivity and three of Rxo. Unticking GR in the second import
    // leaves its earlier rows alone.
    EXPECT_EQ(points().size(), 8u);
}

TEST_F(LasImportWriter, an_empty_filter_still_deletes_and_an_abort_keeps_the_borehole)
{
    {
        TLASReader r;
        read_marked(r);
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
    }
    ASSERT_EQ(points().size(), 5u);
    {
        TLASReader r;
        read_marked(r);
        // The file's depths 10 to 12 lie outside 100 to 200, so no row is read. The borehole's
        // earlier points must go all the same.
        r.FilterDepth = true;
        r.DepthMin = 100;
        r.DepthMax = 200;
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
    }
    EXPECT_TRUE(points().empty());
    {
        TLASReader r;
        read_marked(r);
        test_env::status_capture status;
        // Set after the header is read, so that the import itself meets the abort.
        current_status_monitor->SetState(TStatusState::aborted);
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
    }
    // The abort takes effect after the first data row: both values at depth 10 are in, while those
    // at 11 and 12 are not.
    EXPECT_EQ(points(), (std::vector<std::string>{"GR|10|50", "RES|10|1.5"}));
    EXPECT_EQ(rows("SELECT Name FROM Location"), std::vector<std::string>{"LAS-1"});
}

TEST_F(LasImportWriter, a_well_name_in_windows_1252_imports_its_data_into_one_borehole)
{
    std::string windows = well_file;
    // The byte FC is "ü" in Windows-1252 and no valid UTF-8 by itself. The escape ends before
    // "ller" because l is no hex digit.
    windows.replace(windows.find("LAS-1"), 5, "M\xFCller 3");
    test_env::write_file(file, windows);
    // The second run must find the borehole under the converted name. Comparing the raw bytes with
    // the stored UTF-8 would add another Location row.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TLASReader r;
        read_marked(r);
        message_scope scope;
        las_import_writer(r, *dm, program_run_context()).ImportLAS();
        EXPECT_TRUE(scope.messages.empty()) << scope.texts().front();
        EXPECT_EQ(rows("SELECT Name FROM Location"), std::vector<std::string>{"M\xC3\xBCller 3"});
        EXPECT_EQ(points().size(), 5u);
    }
}

TEST_F(LasImportWriter, a_data_section_that_cannot_be_read_writes_nothing)
{
    struct failure_case {
        const char* what;
        bool borehole_exists;
    };
    const failure_case cases[] = {{"a new borehole", false}, {"a borehole imported before", true}};
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load.connection().execute("DELETE FROM Point; DELETE FROM Location"));
        dm->qLocation.close();
        // Restores the good file, which the case before left damaged.
        test_env::write_file(file, well_file);
        if (c.borehole_exists) {
            TLASReader first;
            read_marked(first);
            las_import_writer(first, *dm, program_run_context()).ImportLAS();
        }
        // Taken after the earlier import, so the types which that import made count as already
        // there.
        const std::vector<std::string> types = rows("SELECT Name FROM PointType ORDER BY Name");
        TLASReader r;
        read_marked(r);
        // The file's data go bad after its header was read: a line longer
        // than any the reader takes.
        std::string damaged = well_file;
        // Keeps the text up to and including the "~A" line and puts one line, a character over the
        // limit, in place of the data.
        damaged.replace(damaged.find("~A\n") + 3, std::string::npos, std::string(las_max_line_length + 1, '1') + "\n");
        test_env::write_file(file, damaged);
        message_scope scope;
        las_import_writer w(r, *dm, program_run_context());
        w.ImportLAS();
        ASSERT_EQ(scope.texts().size(), 1u);
        EXPECT_NE(scope.texts()[0].find("Unable to read the LAS data."), std::string::npos) << scope.texts()[0];
        // The id stays -1 even when the borehole exists from before.
        EXPECT_EQ(w.borehole_id(), -1);
        EXPECT_EQ(rows("SELECT Name FROM Location"),
                  c.borehole_exists ? std::vector<std::string>{"LAS-1"} : std::vector<std::string>{});
        EXPECT_EQ(points().size(), c.borehole_exists ? 5u : 0u) << "the rows of an earlier import stay";
        EXPECT_EQ(rows("SELECT Name FROM PointType ORDER BY Name"), types);
    }
}

// Under a run context of its own the import shows nothing: a header item
// that cannot go into its field, a data read error and what the reader
// left out reach that context, its cancel stops the rows, and a file whose
// data cannot be read gives false.
TEST_F(LasImportWriter, tells_everything_through_its_run_context)
{
    // Spans the whole test, so a message box from any of the three imports would show up in the
    // last check.
    message_scope scope;
    {
        collecting_run_context context;
        TLASReader r(context);
        read_marked(r);
        r.FindHeaderItem("OPER")->IsSelected = true;
        r.FindHeaderItem("OPER")->ImportTarget = "Northing";
        // Set once the header is read. A cancelled import still returns true; false is for data
        // that cannot be read.
        context.cancel = true;
        EXPECT_TRUE(las_import_writer(r, *dm, context).ImportLAS());
        EXPECT_EQ(context.texts(report_severity::error),
                  std::vector<std::string>{
                      "The data 'J. SMITH' is of the wrong type for the field 'Northing'.\r\nExpected type is Float."});
        EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"  Writing data..."});
        EXPECT_TRUE(context.steps.empty());
        EXPECT_EQ(points(), (std::vector<std::string>{"GR|10|50", "RES|10|1.5"}));
    }
    {
        // A data line longer than any the reader takes.
        std::string damaged = well_file;
        damaged.replace(damaged.find("~A\n") + 3, std::string::npos, std::string(las_max_line_length + 1, '1') + "\n");
        test_env::write_file(file, damaged);
        collecting_run_context context;
        TLASReader r(context);
        read_marked(r);
        las_import_writer w(r, *dm, context);
        EXPECT_FALSE(w.ImportLAS());
        EXPECT_EQ(w.borehole_id(), -1);
        const std::vector<std::string> errors = context.texts(report_severity::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("Unable to read the LAS data."), std::string::npos) << errors[0];
    }
    {
        // Rows left out are one warning after the rows are in.
        std::string short_row = well_file;
        // The 15 characters are the whole row with its line end. The new row has two values for
        // three curves, so the reader leaves it out.
        short_row.replace(short_row.find("11 -999.25 1.6\n"), 15, "11 -999.25\n");
        test_env::write_file(file, short_row);
        collecting_run_context context;
        TLASReader r(context);
        read_marked(r);
        EXPECT_TRUE(las_import_writer(r, *dm, context).ImportLAS());
        const std::vector<std::string> warnings = context.texts(report_severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("well.las"), std::string::npos) << warnings[0];
    }
    EXPECT_TRUE(scope.messages.empty()) << scope.texts().front();
}

TEST(LasFormatComments, lower_case_sentences_and_single_blanks)
{
    struct row {
        std::vector<std::string> lines;
        const char* result;
    };
    // Lines are joined with a blank, and tabs and runs of blanks become one blank. The first
    // letter and the first one after a point are capitals, even with no blank between, as in
    // "Two.Three". Leading blanks shrink to one and are not removed.
    const row rows[] = {
        {{"THE TOOL.  STUCK AT 625 M", "DATA\tINVALID."}, "The tool. Stuck at 625 m data invalid."},
        {{"  already lower"}, " Already lower"},
        {{"1. two.three"}, "1. Two.Three"},
        {{}, ""},
    };
    for (const row& r : rows) EXPECT_EQ(las_import_writer::FormatComments(r.lines), r.result);
}
