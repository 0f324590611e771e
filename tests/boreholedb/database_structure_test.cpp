/*
 * Creates project databases from the data dictionary, damages them on purpose, and compares what
 * the structure check reports and repairs with the dictionary. The database file is the state the
 * helpers share: each opens its own connection and closes it on return, so the next step reads
 * what was really written. Results are mostly read back with the sqlite3 program, and once with
 * Python, to have a witness outside the tested code. Damage is done by plain SQL or, where a
 * definition itself must change, by rebuilding the table from an altered catalogue entry. The data
 * dictionary is shared too, and is freed after each test.
 */
#include "boreholedb/database_structure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "platform/database.h"
#include "platform/schema_catalogue.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using dictionary_test::run_command;
using dictionary_test::shell_quoted;

// What Python's own xml and sqlite3 modules find in a database, against
// the dictionary files (the checker the end-to-end runs use as well).
std::string python_check()
{
    return dictionary_test::system_folder() + "../tests/e2e/dictionary_check.py";
}

struct DatabaseStructure : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // The dictionary files are installed after the user folder is made anew and before
        // anything asks for the dictionary.
        dictionary_test::install_dictionary_files();
        folder = test_env::make_folder("structure");
        file = folder + "project.sqlite";
    }
    void TearDown() override
    {
        // Some tests add fields to the dictionary or rename a table in it. Freeing it keeps those
        // changes from the next test, which starts from newly installed files.
        free_data_dictionary();
        test_env::reset_services();
    }
    void create()
    {
        std::string created;
        const io_error failure = CreateDatabase(get_data_dictionary(), project_connection_prefix + file, created);
        ASSERT_FALSE(failure) << failure.text;
        ASSERT_EQ(created, project_connection_prefix + file);
    }
    // Runs the check that also repairs, so calling it can change the file: a second call may
    // report less than the first. The connection closes on return, before the file is read from
    // outside.
    std::vector<std::string> check()
    {
        db_connection db;
        // Opening as existing makes an absent file an error instead of starting an empty database.
        EXPECT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
        collecting_run_context context;
        const auto result = CheckDatabaseStructure(db, get_data_dictionary(), context);
        EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Checking database structure "});
        EXPECT_TRUE(result.ok()) << result.error.text;
        return result.value;
    }
    std::string sqlite3(const std::string& sql)
    {
        // Error output is joined to the normal output, so a failed statement shows up in the
        // compared text. Rows end in a newline and columns are parted by a bar, as in "1|1|1".
        return run_command("sqlite3 " + shell_quoted(file) + " " + shell_quoted(sql) + " 2>&1");
    }
    void execute(const std::string& sql)
    {
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
        ASSERT_TRUE(db.execute(sql)) << sql << ": " << db.last_error();
    }
    // Rebuilds a table with a changed definition (the damage of a test).
    void rebuild(const std::string& table, const std::function<void(catalogue_table&)>& change)
    {
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
        schema_catalogue schema(db);
        // The definition is copied, changed and handed back as a whole. SQLite's ALTER TABLE
        // cannot drop a foreign key or change a column's type, so such damage needs a rebuild. An
        // empty string from rebuild_table means success.
        catalogue_table def = *schema.table(table);
        change(def);
        ASSERT_EQ(schema.rebuild_table(def), "");
    }
    // The report expected when only the tables named have lines.
    std::vector<std::string> expected_report(const std::map<std::string, std::vector<std::string>>& lines,
                                             const std::vector<std::string>& added = {})
    {
        std::vector<std::string> report{"Tables Validated:"};
        TdmDict& d = get_data_dictionary();
        d.cdTable.open();
        // The dictionary's own table order sets the order of the report, so tests only name the
        // tables that differ and need not list the others.
        for (d.cdTable.first(); !d.cdTable.eof(); d.cdTable.next()) {
            const std::string name = d.cdTable.text("TableName");
            // A table in added gets only its "added" line; lines given for it as well would be
            // ignored.
            if (std::find(added.begin(), added.end(), name) != added.end()) {
                report.push_back("  " + name + " - added");
            } else if (const auto it = lines.find(name); it != lines.end()) {
                report.push_back("* " + name + " - has errors *");
                report.insert(report.end(), it->second.begin(), it->second.end());
            } else {
                report.push_back("  " + name + " - verified");
            }
        }
        return report;
    }
    std::string folder, file;
};

TEST_F(DatabaseStructure, ANewDatabaseHoldsTheWholeDictionaryAsPythonReadsIt)
{
    create();
    const std::string out = run_command("/usr/bin/python3 " + shell_quoted(python_check()) + " " + shell_quoted(user_folder) +
                                        " " + shell_quoted(file) + " 2>&1");
    EXPECT_EQ(out, "OK 25 tables\n");
    // The insert names no id, Orientation or Enabled, so the three ones come from the auto-number
    // and the column defaults.
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Location; INSERT INTO Location (Name) VALUES ('B-1'); "
                      "SELECT BhId, Orientation, Enabled FROM Location;"),
              "0\n1|1|1\n")
        << "empty tables, auto-numbers from 1, the defaults";
    EXPECT_EQ(sqlite3("SELECT \"G-Value\" FROM StratType"), "");
    const std::vector<std::string> report = check();
    EXPECT_EQ(report, expected_report({}));
    // One heading and a line for each of the 25 tables.
    EXPECT_EQ(report.size(), 26u);
}

TEST_F(DatabaseStructure, ADamagedCopyIsRepairedAndKeepsItsRows)
{
    create();
    // The rows go in before the damage, so that the repair has something to lose. Both lithology
    // rows refer to the locations by the auto-numbers 1 and 2.
    execute("INSERT INTO Location (Name, Easting) VALUES ('B-1', 10.5), ('B-2', 20.25)");
    execute("INSERT INTO LithType (Name) VALUES ('Sand')");
    execute("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2, Comment) VALUES (1, 1, 0, 2.5, 'top'), "
            "(2, 1, 1, 3, 'base')");
    // A table, a column, an index and a key missing.
    execute("DROP TABLE Fence");
    execute("ALTER TABLE Lithology DROP COLUMN Comment");
    execute("DROP INDEX \"Interval.BhDepth\"");
    rebuild("Lithology", [](catalogue_table& t) {
        std::erase_if(t.foreign_keys, [](const catalogue_foreign_key& k) { return k.related_table == "Location"; });
    });
    // Makes sure the key is really gone; otherwise the later look at the foreign keys would prove
    // nothing.
    ASSERT_EQ(sqlite3("SELECT count(*) FROM pragma_foreign_key_list('Lithology') WHERE \"table\" = 'Location'"), "0\n");

    // The lost foreign key is put back without a line of its own: Lithology's only line is about
    // the column. The restored key is looked up separately further down.
    EXPECT_EQ(check(), expected_report({{"Interval", {"    index 'BhDepth' added to table 'Interval'"}},
                                        {"Lithology", {"    column 'Comment' added to table 'Lithology'"}}},
                                       {"Fence"}));
    db_connection opened;
    EXPECT_TRUE(opened.open(file, db_connection::open_mode::existing)) << opened.last_error();
    opened.close();
    EXPECT_EQ(sqlite3("SELECT name FROM pragma_table_info('Fence') ORDER BY cid"), "FenceId\nX1\nY1\nX2\nY2\n");
    EXPECT_EQ(sqlite3("SELECT type FROM pragma_table_info('Lithology') WHERE name = 'Comment'"), "VARCHAR(255)\n");
    EXPECT_EQ(sqlite3("SELECT group_concat(name) FROM pragma_index_xinfo('Interval.BhDepth') WHERE key"),
              "BhId,Depth1\n");
    EXPECT_EQ(sqlite3("SELECT \"from\" || '>' || \"table\" || '.' || \"to\" FROM pragma_foreign_key_list('Lithology') "
                      "ORDER BY 1"),
              "BhId>Location.BhId\nLithTypeId>LithType.LithTypeId\n");
    // The rows and their ids survive, but the dropped Comment values do not: 'top' and 'base' read
    // as NULL, shown here as a dash.
    EXPECT_EQ(sqlite3("SELECT LithId, BhId, Depth2, ifnull(Comment, '-') FROM Lithology ORDER BY LithId; "
                      "SELECT BhId, Name, Easting FROM Location ORDER BY BhId"),
              "1|1|2.5|-\n2|2|3.0|-\n1|B-1|10.5\n2|B-2|20.25\n");
    EXPECT_EQ(sqlite3("PRAGMA integrity_check; PRAGMA foreign_key_check"), "ok\n");
    EXPECT_EQ(check(), expected_report({})) << "a second check only verifies";
}

TEST_F(DatabaseStructure, TheCheckOnOpenFindsEachKindOfDamageWithoutChangingTheFile)
{
    create();
    // Each call opens and closes its own connection, so the file can be copied or read as bytes
    // between calls.
    const auto faults = [&] {
        db_connection db;
        EXPECT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
        return StructureFaults(db, get_data_dictionary());
    };
    EXPECT_EQ(faults(), std::vector<std::string>{}) << "a new database lacks nothing";
    const std::string pristine = folder + "pristine.sqlite";
    fs::copy_file(file, pristine);

    // Each case gives a label, the action that does the damage and the complete list of faults
    // expected, so one kind of damage must not raise a second fault.
    struct {
        const char* damage;
        std::function<void()> make;
        std::vector<std::string> found;
    } cases[] = {
        {"table", [&] { execute("DROP TABLE Fence"); }, {"no such table: Fence"}},
        {"column", [&] { execute("ALTER TABLE Lithology DROP COLUMN Comment"); }, {"no such column: Lithology.Comment"}},
        {"index", [&] { execute("DROP INDEX \"Interval.BhDepth\""); }, {"no such index: Interval.BhDepth"}},
        {"foreign key",
         [&] {
             rebuild("Lithology", [](catalogue_table& t) {
                 std::erase_if(t.foreign_keys, [](const catalogue_foreign_key& k) { return k.related_table == "Location"; });
             });
         },
         {"no foreign key: Lithology.BhId"}},
        {"primary key",
         [&] {
             rebuild("Fence", [](catalogue_table& t) {
                 // The auto-number has to go along with the key, since SQLite allows AUTOINCREMENT
                 // only on an INTEGER PRIMARY KEY.
                 for (auto& c : t.columns) c.primary_key_position = 0, c.auto_increment = false;
             });
         },
         {"no primary key: Fence.FenceId"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Every case starts from the undamaged copy, so an earlier case and its repair have no
        // influence.
        fs::copy_file(pristine, file, fs::copy_options::overwrite_existing);
        c.make();
        // Read after the damage and before the check, so any byte that differs afterwards was
        // written by the check.
        const std::string damaged = test_env::read_file(file);
        EXPECT_EQ(faults(), c.found);
        EXPECT_EQ(test_env::read_file(file), damaged) << "the check on open writes nothing";
        check();
        // This includes the primary key: a table left with none gets it back, while a key on
        // another column is only reported, as the Section table of the next test shows.
        EXPECT_EQ(faults(), std::vector<std::string>{}) << "the structure check repairs what it names";
    }
}

TEST_F(DatabaseStructure, MismatchesAreReportedLineForLineAndOnlyTheDescriptionIsRepaired)
{
    create();
    execute("INSERT INTO Location (Name) VALUES ('B-1')");
    // Five columns' worth of changes in one rebuild: a size, a type, the auto-number, a default
    // and a column unknown to the dictionary.
    rebuild("Location", [](catalogue_table& t) {
        catalogue_column& name = *t.column("Name");
        name.declared_type = "VARCHAR(40)";
        name.size = 40;
        t.column("Easting")->declared_type = "TEXT";
        t.column("BhId")->auto_increment = false;
        t.column("Color")->default_sql = "5";
        t.columns.push_back({"Extra", "TEXT", "TEXT", 0, false, {}, 0, false});
    });
    // SQLite keeps no column descriptions of its own, so they are rows of an ordinary table in the
    // project file, and one can be spoilt with an UPDATE.
    execute("UPDATE ov_column_description SET Description = 'old' WHERE TableName = 'Location' AND ColumnName = 'Northing'");
    // Each index is dropped and made again under the same name, so the check finds it present but
    // different: here the columns are swapped, then uniqueness is lost, a column is descending,
    // and one is left out. SQLite index names are shared by the whole database, hence the table
    // name in front, which the report leaves off.
    execute("DROP INDEX \"Interval.BhDepth\"");
    execute("CREATE INDEX \"Interval.BhDepth\" ON Interval (Depth1, BhId)");
    execute("DROP INDEX \"IntervalType.Name\"");
    execute("CREATE INDEX \"IntervalType.Name\" ON IntervalType (Name)");
    execute("DROP INDEX \"Point.BhDepth\"");
    execute("CREATE INDEX \"Point.BhDepth\" ON Point (BhId, Depth DESC)");
    execute("DROP INDEX \"Ouroboros.BhDepth\"");
    execute("CREATE INDEX \"Ouroboros.BhDepth\" ON Ouroboros (BhId)");
    // Orientation's key leads to the wrong table, Symbol's to the right table but the wrong
    // column; the two get different messages.
    rebuild("Orientation", [](catalogue_table& t) {
        t.foreign_keys = {{"IntervalType", {"BhId"}, {"IntervalTypeId"}}};
    });
    rebuild("Symbol", [](catalogue_table& t) { t.foreign_keys = {{"Location", {"BhId"}, {"Name"}}}; });
    // The primary key moves from SectionId to X, so the table still has a key, only on the wrong
    // column. This gives two lines, one for the auto-number and one for the key.
    rebuild("Section", [](catalogue_table& t) {
        t.column("SectionId")->primary_key_position = 0;
        t.column("SectionId")->auto_increment = false;
        t.column("X")->primary_key_position = 1;
    });

    // Lines follow the order of the columns, not that of the damage: BhId comes before Name
    // although Name was changed first. The Extra column gets no line at all.
    std::map<std::string, std::vector<std::string>> lines = {
        {"Location",
         {"  * column 'BhId' property: 'AutoIncrement' is incorrectly set to False",
          "  * column 'Name' is the wrong size, field length should be: 50 not 40 ",
          "  * column 'Easting' is the wrong type, field should be: Float ",
          "  * column 'Northing' property: 'Description' is incorrectly set to old",
          "  * column 'Color' property: 'Default' is incorrectly set to 5"}},
        {"Interval", {"  **the index 'BhDepth' should be indexed on [BhId,Depth1]"}},
        {"IntervalType", {"  * index 'Name' should be an unique index, but is not. "}},
        {"Point", {"  **the index field 'BhDepth.Depth' should be indexed ascending."}},
        // The index's one column is required, where the dictionary's index
        // (BhId, Depth) allows nulls.
        {"Ouroboros",
         {"  * index 'BhDepth' should allow null values, but does not. ",
          "  **the index 'BhDepth' should be indexed on [BhId,Depth]"}},
        {"Orientation",
         {"  **column 'BhId' should be a Foreign Key for table 'Orientation' into 'Location', instead it is to "
          "'IntervalType'**"}},
        {"Symbol",
         {"  **column 'BhId' should be a Foreign Key for table 'Symbol' into 'Location.BhId', instead it is to "
          "'Name'**"}},
        {"Section",
         {"  * column 'SectionId' property: 'AutoIncrement' is incorrectly set to False",
          "  **column 'SectionId' should be the Primary Key for table 'Section', instead it is 'X'**"}},
    };
    EXPECT_EQ(check(), expected_report(lines));
    // Index 3 is the Northing description, the one line expected to be gone on the second check.
    lines["Location"].erase(lines["Location"].begin() + 3);
    EXPECT_EQ(check(), expected_report(lines)) << "the description was rewritten; nothing else was touched";
    // The reported size stays at 40, and the unknown column is neither removed nor altered.
    EXPECT_EQ(sqlite3("SELECT type FROM pragma_table_info('Location') WHERE name IN ('Name', 'Extra') ORDER BY cid"),
              "VARCHAR(40)\nTEXT\n");
}

TEST_F(DatabaseStructure, AColumnAddedToTheDictionaryReachesTheDatabase)
{
    create();
    execute("INSERT INTO Location (Name) VALUES ('B-1')");
    // The fields are added to the dictionary only, after the database was made, so the file falls
    // behind it as an older project would.
    ASSERT_EQ(get_data_dictionary().AddFieldDefinition("Location", "Owner", "", "", "String", true, 40), 1);
    ASSERT_EQ(get_data_dictionary().AddFieldDefinition("Location", "Surveyed", "", "", "Boolean", true, 1), 1);
    EXPECT_EQ(check(), expected_report({{"Location",
                                         {"    column 'Owner' added to table 'Location'",
                                          "    column 'Surveyed' added to table 'Location'"}}}));
    // SQLite refuses to add a NOT NULL column without a default, which is why both read 0 under
    // notnull. Boolean is stored as INTEGER.
    EXPECT_EQ(sqlite3("SELECT name || ' ' || type || ' ' || \"notnull\" FROM pragma_table_info('Location') "
                      "WHERE name IN ('Owner', 'Surveyed')"),
              "Owner VARCHAR(40) 0\nSurveyed INTEGER 0\n")
        << "a required column without a default is added allowing nulls: the old rows have no value";
    EXPECT_EQ(sqlite3("SELECT Name FROM Location"), "B-1\n");
}

TEST_F(DatabaseStructure, ConnectionStringsAndExistingFiles)
{
    TdmDict& d = get_data_dictionary();
    std::string created;
    {
        message_scope scope;
        // A refused provider is no io_error: the reason goes to a message box and created stays
        // empty. A caller therefore has to look at created as well as at the result.
        EXPECT_FALSE(CreateDatabase(d, "Provider=SQLOLEDB;Data Source=" + file, created));
        EXPECT_EQ(scope.texts(), std::vector<std::string>{"Database must be Access (Jet)."});
        EXPECT_EQ(created, "");
        EXPECT_FALSE(fs::exists(file));
    }
    const std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;User ID=Admin;Data Source=";
    ASSERT_FALSE(CreateDatabase(d, jet + file, created));
    EXPECT_EQ(created, project_connection_prefix + file) << "Persist Security Info is removed";

    std::string asked;
    // The first callback chooses a file, the second answers whether an existing one may be
    // deleted. The choice is left null here because the connection string already names the file.
    database_creation_calls keep{nullptr, [&](const std::string& q) {
                                     asked = q;
                                     return false;
                                 }};
    // This row tells the old file from a new one: it must still be there after a "no" and be gone
    // after a "yes".
    execute("INSERT INTO Fence (X1) VALUES (1)");
    EXPECT_FALSE(CreateDatabase(d, project_connection_prefix + file, created, keep));
    EXPECT_EQ(asked, "The database: " + file + " already exists. Delete it?");
    EXPECT_EQ(created, "");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Fence"), "1\n") << "Cancel keeps the file";
    database_creation_calls replace{nullptr, [](const std::string&) { return true; }};
    EXPECT_FALSE(CreateDatabase(d, project_connection_prefix + file, created, replace));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Fence"), "0\n");

    // With an empty string the file is asked for.
    const std::string chosen = folder + "chosen.sqlite";
    EXPECT_FALSE(CreateDatabase(d, "", created));
    EXPECT_EQ(created, "") << "nobody to choose a file: nothing";
    // The chosen path comes back with the project prefix in front, just as if it had been given in
    // the connection string.
    EXPECT_FALSE(CreateDatabase(d, "", created, {[&] { return chosen; }, nullptr}));
    EXPECT_EQ(created, project_connection_prefix + chosen);
    EXPECT_TRUE(fs::exists(chosen));
}

TEST_F(DatabaseStructure, NamesThatAreNotIdentifiersAreRefused)
{
    TdmDict& d = get_data_dictionary();
    // LocateTable puts cdTable on the Fence row, which is then edited and posted like any record.
    // The dictionary takes the name as it is; it is the creation of the database that refuses it.
    d.LocateTable("Fence");
    d.cdTable.edit();
    d.cdTable.set_text("TableName", "Fence\"; DROP TABLE Location; --");
    ASSERT_TRUE(d.cdTable.post());
    std::string created;
    const io_error failure = CreateDatabase(d, project_connection_prefix + file, created);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure.text.find("The name 'Fence\"; DROP TABLE Location; --' of the data dictionary cannot be used"),
              std::string::npos)
        << failure.text;
    // A failed creation gives back no connection string, so no caller can open a database holding
    // only some of its tables.
    EXPECT_EQ(created, "");
    EXPECT_FALSE(fs::exists(file)) << "the half-made file is removed";
}

} // namespace
