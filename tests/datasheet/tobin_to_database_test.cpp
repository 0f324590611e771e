// TOBIN2DB on a project made from the shipped dictionary: the rows, the
// columns it adds and the comment lines are read back with plain SQL.
#include "datasheet/tobin_to_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

// A record line: kind 2 and the fields at their columns.
std::string wcs_record(const std::string& api, const std::string& lease, const std::string& status,
                       const std::string& easting = "1000", const std::string& completion = "991231")
{
    // The blank line has the full 206 columns of a record, so a field that gets no value below,
    // such as the generation in columns 12 and 13, is read as empty.
    std::string line(206, ' ');
    line[0] = '2';
    // Columns count from 1, so put(7, "12345") fills string positions 6 to 10. The value replaces
    // as many characters as it has, which keeps the later columns in place. A value wider than its
    // field would run into the next one, and nothing here checks for that.
    auto put = [&](int first, const std::string& value) { line.replace(size_t(first - 1), value.size(), value); };
    put(2, "42");           // Texas
    put(4, "301");          // county
    put(7, api);
    // The letter picks the century of the completion date: with it 991231 is 1999, with a blank it
    // would be 2099.
    put(14, "A");           // 19yy
    put(15, "ACME");        // operator
    put(45, lease);
    put(75, "7");           // well number
    put(81, "WILDCAT");     // field
    put(111, "850101");     // last update
    put(140, completion);
    put(146, "8500");       // total depth
    put(151, status);
    put(154, "3");          // data source: State
    put(155, "6");          // ground survey
    put(156, "TG1");
    put(166, easting);
    put(176, "2000");
    // Latitude and longitude have five implied decimals and no sign: 3012345 is stored as 30.12345
    // and 09712345 as -97.12345.
    put(186, "3012345");
    put(193, "09712345");
    put(202, "99999");      // elevation unknown
    return line;
}

struct TobinToDatabase : ::testing::Test {
    std::string folder, wells;
    void SetUp() override
    {
        // The order matters: the project folder has to exist before the data module starts on it,
        // and bind_location_rules needs the dm of the started module.
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Wells");
        project_test::start_data_module(folder);
        bind_location_rules(*dm);
        const std::string table = folder + "/status.tab";
        // OIL is the one status listed, with symbol 12 and colour 255. A well with another status,
        // such as DRY, gets symbol 14 and colour 0.
        test_env::write_file(table, "OIL\t12/255\tOil well\r\n");
        settings_store->write_string("TABLES", "WELL_STATUS_TABLE", table);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
        // The menu's defaults of the import, as the program's store has them.
        settings_store->write_string("TOBIN2DB", "INPUT_FILE", "wells.wcs");
        settings_store->write_bool("TOBIN2DB", "NAME_LEASE", true);
        settings_store->write_bool("TOBIN2DB", "NAME_WELL_NUMBER", false);
        settings_store->write_bool("TOBIN2DB", "NAME_OPERATOR", false);
        // An optional value has two switches: the plain key decides whether the value is kept, the
        // key with _INCLUDE whether it gets a column of its own. A value that is kept without a
        // column goes into Comments. The keys are the names in upper case with underscores for
        // blanks.
        for (const char* name : tobin_optional_names) {
            std::string key = upper_case(name);
            for (char& c : key)
                if (c == ' ') c = '_';
            settings_store->write_bool("TOBIN2DB", key, true);
            settings_store->write_bool("TOBIN2DB", key + "_INCLUDE", true);
        }
        wells = folder + "/wells.wcs";
    }
    void TearDown() override { project_test::end_data_module(); }
    void write_wells(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        test_env::write_file(wells, text);
    }
    // The import of the wells file with the options the settings hold now;
    // its outcome.
    io_error run()
    {
        // The options are read from the settings at each call, so a test must write its changes
        // before run(). The path is passed to Run directly.
        TTobin2Db importer(read_tobin_options(), program_run_context());
        return importer.Run(wells);
    }
    std::vector<std::string> rows(const std::string& sql)
    {
        // A statement that cannot be prepared fails the test with the database's message and gives
        // an empty result, because the loop checks valid() before it steps.
        db_statement s = dm->connection().prepare(sql);
        EXPECT_TRUE(s.valid()) << dm->connection().last_error();
        std::vector<std::string> out;
        while (s.valid() && s.next_row()) {
            std::string line;
            // The columns of a row are joined with a bar, and NULL gets its own marker so that it
            // cannot be taken for an empty text.
            for (int c = 0; c < s.column_count(); ++c)
                line += (c ? "|" : "") + (s.stored_as(c) == db_statement::storage::null ? "<null>" : s.text(c));
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> location_columns()
    {
        std::vector<std::string> names;
        for (const std::string& r : rows("SELECT name FROM pragma_table_info('Location')")) names.push_back(r);
        return names;
    }
    bool has_column(const std::string& name)
    {
        for (const std::string& c : location_columns())
            if (c == name) return true;
        return false;
    }
};

TEST_F(TobinToDatabase, DefaultsNameTheWellByApiAndLeaseAndAddEveryColumn)
{
    write_wells({"1 HEADER", wcs_record("12345", "RIDGE", "OIL"), "", wcs_record("67890", "VALLEY", "DRY")});
    EXPECT_FALSE(run().failed());
    // The name is the API number, a blank and the lease. The elevation 99999 means unknown and is
    // stored as 0.0, and DRY is not in the status table, hence 14 and 0.
    EXPECT_EQ(rows("SELECT Name, SymbolTypeId, Color, Easting, Northing, Elevation, TotalDepth, Latitude, "
                   "Longitude, Enabled FROM Location ORDER BY BhId"),
              (std::vector<std::string>{"12345 RIDGE|12|255|1000.0|2000.0|0.0|8500.0|30.12345|-97.12345|1",
                                        "67890 VALLEY|14|0|1000.0|2000.0|0.0|8500.0|30.12345|-97.12345|1"}));
    for (const char* column : {"Completion", "County", "DataSource", "Field", "Generation", "LastUpdate", "Lease",
                               "Metadata", "LocationType", "Operator", "Status", "State", "TobinGrid", "WellNumber"})
        EXPECT_TRUE(has_column(column)) << column;
    // Generation and location type are blank in the record and still give "Original Well" and
    // "Texas Survey". Comments stays NULL because each kept value found a column.
    EXPECT_EQ(rows("SELECT API, Completion, County, DataSource, Field, Generation, LastUpdate, Lease, Metadata, "
                   "LocationType, Operator, Status, State, TobinGrid, WellNumber, Comments FROM Location "
                   "WHERE Name = '12345 RIDGE'"),
              (std::vector<std::string>{"12345|1999-12-31 00:00:00|301|State|WILDCAT|Original Well|"
                                        "1985-01-01 00:00:00|RIDGE|Location determined by ground survey|"
                                        "Texas Survey|ACME|OIL|Texas|TG1|7|<null>"}));
    // The coordinates were computed for the new boreholes.
    EXPECT_EQ(rows("SELECT Count(*) FROM Location WHERE NeedXYZCalc = 0"), std::vector<std::string>{"2"});
}

TEST_F(TobinToDatabase, AKeptValueWithoutAColumnGoesIntoTheComments)
{
    // The county itself is still kept; it just has no column, which sends it to the comments.
    settings_store->write_bool("TOBIN2DB", "COUNTY_INCLUDE", false);
    settings_store->write_bool("TOBIN2DB", "OPERATOR_INCLUDE", false);
    settings_store->write_bool("TOBIN2DB", "NAME_WELL_NUMBER", true);
    settings_store->write_bool("TOBIN2DB", "NAME_OPERATOR", true);
    write_wells({wcs_record("12345", "RIDGE", "OIL")});
    EXPECT_FALSE(run().failed());
    EXPECT_FALSE(has_column("County"));
    EXPECT_FALSE(has_column("Operator"));
    // The name parts follow in the order API, lease, well number, operator. In a comment line dots
    // fill the label up to 19 characters: "County", a blank and 12 dots, or "Operator", a blank
    // and 10 dots.
    EXPECT_EQ(rows("SELECT Name, Comments FROM Location"),
              (std::vector<std::string>{"12345 RIDGE 7 ACME|County ............ 301\r\n"
                                        "Operator .......... ACME\r\n"}));
}

TEST_F(TobinToDatabase, AValueNotKeptIsNeitherStoredNorCommented)
{
    // Switching the API number off empties its column but does not take it out of the well's name.
    settings_store->write_bool("TOBIN2DB", "API_NUMBER", false);
    settings_store->write_bool("TOBIN2DB", "NAME_LEASE", false);
    settings_store->write_bool("TOBIN2DB", "LEASE", false);
    settings_store->write_bool("TOBIN2DB", "LEASE_INCLUDE", true);
    write_wells({wcs_record("12345", "RIDGE", "OIL")});
    EXPECT_FALSE(run().failed());
    // No Lease column is added for a value that is not kept.
    EXPECT_FALSE(has_column("Lease"));
    EXPECT_EQ(rows("SELECT Name, API, Comments FROM Location"), std::vector<std::string>{"12345|<null>|<null>"});
}

TEST_F(TobinToDatabase, RunningTwiceAddsTheWellsTwice)
{
    write_wells({wcs_record("12345", "RIDGE", "OIL")});
    EXPECT_FALSE(run().failed());
    EXPECT_FALSE(run().failed());
    EXPECT_EQ(rows("SELECT Name FROM Location"), (std::vector<std::string>{"12345 RIDGE", "12345 RIDGE"}));
    // The columns are added once.
    EXPECT_EQ(rows("SELECT Count(*) FROM pragma_table_info('Location') WHERE name = 'County'"),
              std::vector<std::string>{"1"});
}

TEST_F(TobinToDatabase, AnUnreadableLineStopsTheImportKeepingTheWellsBefore)
{
    struct row {
        const char* what;
        std::string bad_line;
        // The mark %F stands for the path of the wells file and is replaced before the comparison.
        std::string message;
    };
    const row cases[] = {
        {"30 February", wcs_record("222", "B", "OIL", "1000", "990230"),
         "'990230' is not a valid date for the completion date in \"%F\" line 2."},
        {"no easting", wcs_record("222", "B", "OIL", "ABC"), "Easting must have a value."},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one project, so the wells of the case before have to go first.
        ASSERT_TRUE(dm->connection().execute("DELETE FROM Location"));
        // The bad line stands between two good ones: 111 shows what is kept, and 333 that nothing
        // after the fault is imported.
        write_wells({wcs_record("111", "A", "OIL"), c.bad_line, wcs_record("333", "C", "OIL")});
        message_scope messages;
        // The fault fails the import, its message told already.
        const io_error outcome = run();
        EXPECT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.text, "");
        EXPECT_EQ(rows("SELECT Name FROM Location"), std::vector<std::string>{"111 A"});
        std::string expected = c.message;
        if (const auto at = expected.find("%F"); at != std::string::npos) expected.replace(at, 2, wells);
        ASSERT_FALSE(messages.texts().empty());
        EXPECT_EQ(messages.texts()[0], expected);
    }
}

TEST_F(TobinToDatabase, AMissingFileImportsNothing)
{
    message_scope messages;
    TTobin2Db importer(read_tobin_options(), program_run_context());
    EXPECT_TRUE(importer.Run(folder + "/none.wcs").failed());
    // Here the message is shown by the importer, while the reader's load_file returns it in the
    // io_error.
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: Unable to find \"" + folder + "/none.wcs\" file."});
    EXPECT_EQ(rows("SELECT Count(*) FROM Location"), std::vector<std::string>{"0"});
}

} // namespace
