/*
 * Runs a complete data module through changes of project folder: opening the stored project,
 * creating or repairing its database, returning to the old project when the new one cannot be
 * used, and making backups. The fixture seeds the settings file and then builds Tdm, which opens
 * the folder stored there. Tests switch with global_obj->SetProjectFolder and compare
 * project_folder(), the stored setting, the open connection and the files on disk, which have to
 * agree whether a switch succeeded or was undone. Files are often checked over a separate
 * connection, so the result is what the disk holds and not what dm remembers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/value_sheets.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {
// Logs its name and the project folder as it is at the moment of the call, so an entry also proves
// whether the switch had already happened when the observer was told. A subject that is not an
// ISubject leaves no entry. The log is held by reference and must outlive the observer.
struct switch_observer : IObserver {
    switch_observer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void Update(IInterface* subject) override
    {
        if (dynamic_cast<ISubject*>(subject)) log_.push_back(name_ + " " + project_folder());
    }
    std::vector<std::string>& log_;
    std::string name_;
};

// A data module over a fresh user folder whose stored project is `start`.
struct project_fixture : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        dictionary_test::install_dictionary_files();
        batch_mode = false;
        // The setting has to be on disk before Tdm is built, because the module opens the stored
        // project while it starts.
        ini_store seed(user_folder + "MenuSettings.ini");
        seed.write_string("GENERAL", "PROJECT_FOLDER", start_folder());
        ASSERT_TRUE(seed.save());
        register_data_module_services();
        dm = std::make_unique<Tdm>();
    }
    void TearDown() override
    {
        // The module goes first, while the settings, the dictionary and the services it was built
        // on still exist.
        dm.reset();
        settings_store.reset();
        free_data_dictionary();
        test_env::reset_services();
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect. The folder is returned without its trailing separator, the form in which
    // project_folder() is compared.
    virtual std::string start_folder()
    {
        static std::string folder;
        folder = test_env::make_folder("Pit1");
        folder.pop_back();
        return folder;
    }
    // The fallback "?" equals no folder, so a missing entry fails the comparison instead of
    // passing as an empty one.
    std::string stored_folder() { return settings_store->read_string("GENERAL", "PROJECT_FOLDER", "?"); }
};

// Mode existing makes a missing file a failure instead of creating an empty one. EXPECT is used
// because ASSERT needs a function that returns void.
std::vector<std::string> tables_of(const std::string& file)
{
    db_connection db;
    EXPECT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
    return db.table_names();
}
} // namespace

using ProjectSwitch = project_fixture;

TEST_F(ProjectSwitch, StartOpensTheStoredProjectWithANewDatabase)
{
    const std::string folder = project_folder();
    ASSERT_FALSE(folder.empty());
    const std::string name = fs::path(folder).filename().string();
    // The database is named after the last part of the folder: a folder ending in /Wells holds
    // Wells.sqlite.
    EXPECT_EQ(global_obj->GetDatabaseFile(), folder + "/" + name + ".sqlite");
    EXPECT_TRUE(fs::exists(global_obj->GetDatabaseFile()));
    EXPECT_TRUE(TdmDict::StructureFaults(dm->connection()).empty()) << "every table, column, index and key";
    EXPECT_TRUE(dm->connection().is_open());
    EXPECT_EQ(stored_folder(), folder);
}

TEST_F(ProjectSwitch, NewFolderGetsItsDatabaseAndObserversHearInAttachOrder)
{
    std::vector<std::string> heard;
    switch_observer first(heard, "first"), second(heard, "second");
    dm->Attach(&first);
    dm->Attach(&second);
    std::string wells = test_env::make_folder("Wells");
    wells.pop_back();
    global_obj->SetProjectFolder(wells + "/");  // one trailing "/" is removed
    EXPECT_EQ(project_folder(), wells);
    EXPECT_TRUE(fs::exists(wells + "/" + fs::path(wells).filename().string() + ".sqlite"));
    // One entry for each observer, already with the new folder: they are told once, after the
    // switch, and the stray "/" has gone by then.
    EXPECT_EQ(heard, (std::vector<std::string>{"first " + wells, "second " + wells}));
    EXPECT_EQ(stored_folder(), wells);
    // The observers are locals and die before TearDown destroys dm, so they must be detached or
    // the module would keep pointers to dead objects.
    dm->Detach(&first);
    dm->Detach(&second);
}

TEST_F(ProjectSwitch, AFolderWhoseDatabaseCannotBeMadeKeepsTheOldProject)
{
    const std::string old_folder = project_folder();
    std::vector<std::string> heard;
    switch_observer watcher(heard, "w");
    dm->Attach(&watcher);
    error_obj().SetMode(TErrorMode::silent);  // reports are checked by their effect here
    // A folder below a plain file can never be made.
    const std::string blocker = test_env::make_folder("blocked") + "file";
    test_env::write_file(blocker, "x");
    global_obj->SetProjectFolder(blocker + "/Project");
    EXPECT_EQ(project_folder(), old_folder);
    EXPECT_EQ(stored_folder(), old_folder);
    // Hearing nothing is accepted, and so is a notice of the attempt, as long as the last notice
    // names the old folder. An observer must not be left with the project that failed.
    EXPECT_TRUE(heard.empty() || heard.back() == "w " + old_folder);
    EXPECT_TRUE(dm->connection().is_open());
    // The connection and global_obj must name the same file after the undo, or later work would go
    // to a different database from the one shown.
    EXPECT_EQ(dm->connection().file(), global_obj->GetDatabaseFile());
    error_obj().Init();
    dm->Detach(&watcher);
}

TEST_F(ProjectSwitch, ADatabaseThatCannotBeOpenedIsUndoneAndTheOldOneReopened)
{
    const std::string old_folder = project_folder();
    error_obj().SetMode(TErrorMode::silent);
    std::string broken = test_env::make_folder("Broken");
    broken.pop_back();
    // Here the folder is fine and a file stands exactly where the project's database belongs, so
    // the switch gets as far as opening it and has to be undone from there.
    test_env::write_file(broken + "/" + fs::path(broken).filename().string() + ".sqlite",
                         "this is not a database, and no repair can make it one");
    global_obj->SetProjectFolder(broken);
    EXPECT_EQ(project_folder(), old_folder);
    EXPECT_EQ(stored_folder(), old_folder);
    EXPECT_TRUE(dm->connection().is_open());
    EXPECT_EQ(test_env::read_file(broken + "/" + fs::path(broken).filename().string() + ".sqlite"),
              "this is not a database, and no repair can make it one")
        << "a file we cannot open is never overwritten";
    error_obj().Init();
}

TEST_F(ProjectSwitch, AMissingTableIsRepairedOnOpen)
{
    std::string old_db = test_env::make_folder("Old");
    old_db.pop_back();
    const std::string file = old_db + "/" + fs::path(old_db).filename().string() + ".sqlite";
    {
        // A valid SQLite file with one foreign table: it opens without trouble but lacks the
        // program's own tables. The inner scope closes this connection before the switch opens the
        // file.
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::create));
        ASSERT_TRUE(db.execute("CREATE TABLE Other (x INTEGER)"));
    }
    global_obj->SetProjectFolder(old_db);
    EXPECT_EQ(project_folder(), old_db);
    const std::vector<std::string> tables = tables_of(file);
    // The foreign table is still there beside ProjectInfo, so the repair adds to the file and does
    // not replace it.
    EXPECT_NE(std::find(tables.begin(), tables.end(), "Other"), tables.end());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "ProjectInfo"), tables.end());
}

TEST_F(ProjectSwitch, ADatabaseLackingOnlyAColumnAndAnIndexIsRepairedOnOpen)
{
    const std::string first = project_folder();
    std::string wells = test_env::make_folder("Wells");
    wells.pop_back();
    global_obj->SetProjectFolder(wells);
    const std::string file = global_obj->GetDatabaseFile();
    ASSERT_TRUE(dm->connection().execute("INSERT INTO Location (Name, Easting) VALUES ('B-1', 10.5), ('B-2', 20.25)"));
    // Going back to the first project lets go of the Wells database, so that it can be altered
    // over another connection.
    global_obj->SetProjectFolder(first);
    {
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
        // All tables stay in place; only a column and an index go, so comparing table names alone
        // would not find the damage. The index name is quoted because of its dot, which SQL would
        // otherwise read as schema and name.
        ASSERT_TRUE(db.execute("ALTER TABLE Lithology DROP COLUMN Comment")) << db.last_error();
        ASSERT_TRUE(db.execute("DROP INDEX \"Interval.BhDepth\"")) << db.last_error();
    }
    error_obj().SetMode(TErrorMode::silent);  // the first, failed open is reported
    global_obj->SetProjectFolder(wells);
    error_obj().Init();
    EXPECT_EQ(project_folder(), wells);
    ASSERT_EQ(dm->connection().file(), file);
    EXPECT_TRUE(TdmDict::StructureFaults(dm->connection()).empty());
    EXPECT_TRUE(dm->connection().has_table("Location"));
    // The rows put in before the damage must survive the repair. 10.5 and 20.25 are exact in
    // binary, so their text is predictable.
    db_statement rows = dm->connection().prepare("SELECT group_concat(Name || '=' || Easting, ';') FROM Location");
    ASSERT_TRUE(rows.next_row());
    EXPECT_EQ(rows.text(0), "B-1=10.5;B-2=20.25");
}

TEST_F(ProjectSwitch, BackupFolderIsMadeOnDemand)
{
    // Asking for the path is what makes the folder; nothing else in this test creates it.
    const std::string backup = global_obj->GetBackupFolder();
    EXPECT_EQ(backup, project_folder() + "/Backup");
    EXPECT_TRUE(fs::is_directory(backup));
}

// Stores a project path that lies below a plain file and so can never be created, which forces the
// module to start somewhere else.
struct ProjectFallback : project_fixture {
    std::string start_folder() override
    {
        // A stored project on a drive that is gone.
        const std::string blocker = test_env::make_folder("gone") + "drive";
        test_env::write_file(blocker, "x");
        return blocker + "/Project";
    }
};

TEST_F(ProjectFallback, AGoneFolderStartsInTheSamplesFolder)
{
    // user_folder ends in a separator, so the first parent_path only drops that and the second
    // goes up one level: /a/User/ gives /a/Samples.
    const std::string samples = fs::path(user_folder).parent_path().parent_path().string() + "/Samples";
    EXPECT_EQ(project_folder(), samples);
    EXPECT_TRUE(fs::exists(samples + "/Samples.sqlite"));
    // The fallback is also written to the settings and takes the place of the folder that is gone.
    EXPECT_EQ(stored_folder(), samples);
}

TEST_F(ProjectSwitch, BackupsAreNumberedCompactedCopiesAndTheProjectStaysAsItWas)
{
    const std::string database = global_obj->GetDatabaseFile();
    const std::string name = fs::path(database).stem().string();
    ASSERT_TRUE(dm->connection().execute("CREATE TABLE Wells(Name TEXT); INSERT INTO Wells VALUES('MW-1')"));
    const std::string before = test_env::read_file(database);
    message_scope messages;
    // An empty target asks for a numbered backup in the project's Backup folder. Two calls show
    // the count going from 000 to 001.
    ASSERT_FALSE(dm->BackupDatabase("").failed());
    ASSERT_FALSE(dm->BackupDatabase("").failed());
    const std::string folder = project_folder() + "/Backup/";
    for (const char* number : {"000", "001"}) {
        const std::string copy = folder + name + number + ".sqlite";
        ASSERT_TRUE(fs::exists(copy)) << copy;
        db_connection db;
        ASSERT_TRUE(db.open(copy, db_connection::open_mode::existing));
        db_statement row = db.prepare("SELECT Name FROM Wells");
        ASSERT_TRUE(row.next_row());
        EXPECT_EQ(row.text(0), "MW-1");
    }
    EXPECT_EQ(messages.texts().front(), "A backup was saved as : \n" + folder + name + "000.sqlite");
    // Bytes are compared, not rows: compacting the project's file in place would keep the rows and
    // still change the file.
    EXPECT_EQ(test_env::read_file(database), before) << "the project's own file is not rewritten";
    EXPECT_TRUE(dm->connection().is_open());

    // A target elsewhere: its folder is made, an older file there replaced.
    const std::string target = test_env::make_folder("copies") + "deep/copy.sqlite";
    ASSERT_FALSE(dm->BackupDatabase(target).failed());
    // The first call has to make the folder "deep"; the second meets the file left by the first
    // and must replace it.
    ASSERT_FALSE(dm->BackupDatabase(target).failed());
    EXPECT_EQ(tables_of(target).size(), tables_of(database).size());
    EXPECT_EQ(messages.texts().back(), "A database was saved as : \n" + target);
}

TEST_F(ProjectSwitch, AFailedBackupKeepsTheOlderFileAndLeavesNothingBehind)
{
    // Lists everything in a folder, so a leftover temporary file would show under whatever name it
    // has. Sorted because directory_iterator gives no fixed order.
    const auto entries = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto wells = [](const std::string& file) {
        db_connection db;
        EXPECT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
        std::vector<std::string> names;
        db_statement row = db.prepare("SELECT Name FROM Wells ORDER BY Name");
        while (row.next_row()) names.push_back(row.text(0));
        return names;
    };
    ASSERT_TRUE(dm->connection().execute("CREATE TABLE Wells(Name TEXT); INSERT INTO Wells VALUES('MW-1')"));
    message_scope messages;
    const std::string copies = test_env::make_folder("copies");
    const std::string target = copies + "copy.sqlite";
    ASSERT_FALSE(dm->BackupDatabase(target).failed());
    const std::string older = test_env::read_file(target);
    // Added after the first copy, so the older copy holds only MW-1 and a new one can be told from
    // it.
    ASSERT_TRUE(dm->connection().execute("INSERT INTO Wells VALUES('MW-2')"));

    // VACUUM INTO cannot run inside a transaction: every copy fails.
    ASSERT_TRUE(dm->connection().execute("BEGIN"));
    // Drops the message of the successful copy above, so that the check for no messages covers the
    // failures alone.
    messages.messages.clear();
    const io_error into_target = dm->BackupDatabase(target);
    EXPECT_EQ(into_target.code, io_error_code::cannot_write);
    EXPECT_EQ(test_env::read_file(target), older) << "the older copy is kept";
    EXPECT_EQ(entries(copies), std::vector<std::string>{"copy.sqlite"}) << "no partial copy is left";
    const io_error numbered = dm->BackupDatabase("");
    EXPECT_EQ(numbered.code, io_error_code::cannot_write);
    const std::string backups = project_folder() + "/Backup";
    EXPECT_EQ(entries(backups), std::vector<std::string>{}) << "a failed numbered backup takes no number";
    EXPECT_TRUE(messages.texts().empty()) << "the failure goes back to the caller, nothing is shown";
    // The text is a fixed sentence, then a carriage return and the reason given by SQLite.
    for (const std::string& text : {into_target.text, numbered.text})
        EXPECT_TRUE(text.starts_with("Unable to create the backup file. Make sure the database is not open by some "
                                     "other application\rcannot VACUUM from within a transaction"))
            << text;
    // Ends the transaction so that copies can be made again. MW-2 was inserted before BEGIN and is
    // not rolled back.
    ASSERT_TRUE(dm->connection().execute("ROLLBACK"));

    // A target that a folder stands in the way of is not made; the folder
    // stays and the copy made for it goes.
    fs::create_directories(copies + "taken.sqlite/inside");
    EXPECT_TRUE(dm->BackupDatabase(copies + "taken.sqlite").failed());
    EXPECT_TRUE(fs::is_directory(copies + "taken.sqlite/inside"));
    EXPECT_EQ(entries(copies), (std::vector<std::string>{"copy.sqlite", "taken.sqlite"}));

    // Once a copy can be made, it replaces the older file, and the first
    // numbered backup is number 000.
    ASSERT_FALSE(dm->BackupDatabase(target).failed());
    // MW-2 in the copy proves that the older file was really replaced.
    EXPECT_EQ(wells(target), (std::vector<std::string>{"MW-1", "MW-2"}));
    EXPECT_EQ(entries(copies), (std::vector<std::string>{"copy.sqlite", "taken.sqlite"}));
    ASSERT_FALSE(dm->BackupDatabase("").failed());
    const std::string first = fs::path(global_obj->GetDatabaseFile()).stem().string() + "000.sqlite";
    EXPECT_EQ(entries(backups), std::vector<std::string>{first});
    EXPECT_EQ(wells(backups + "/" + first), (std::vector<std::string>{"MW-1", "MW-2"}));
}

// The rows of the type lists as plain SQL reads them from the file.
static std::vector<std::string> project_switch_type_rows(const std::string& file)
{
    db_connection db;
    EXPECT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
    std::vector<std::string> rows;
    for (const char* table : {"IntervalType", "PointType"}) {
        // Sorted names and a fixed order of tables let the whole list be compared at once. The
        // table name goes in front, as in "PointType Gamma", so equal names in the two lists stay
        // apart.
        db_statement s = db.prepare(std::string("SELECT Name FROM ") + table + " ORDER BY 1");
        while (s.next_row()) rows.push_back(std::string(table) + " " + s.text(0));
    }
    return rows;
}

TEST_F(ProjectSwitch, OpeningAProjectAgainLeavesItsTypeListsAsTheyAre)
{
    // The type lists with the rules the program binds to them.
    bind_location_rules(*dm);
    bind_type_list_rules(*dm);
    const std::string first = project_folder();
    const std::string first_file = global_obj->GetDatabaseFile();
    std::string other = test_env::make_folder("Other");
    other.pop_back();
    global_obj->SetProjectFolder(other);
    const std::string other_file = global_obj->GetDatabaseFile();
    // Only this project gets a type, so a row carried over to the first project, or a second Gamma
    // here, would show in the final lists.
    ASSERT_TRUE(dm->connection().execute("INSERT INTO PointType (Name) VALUES ('Gamma')"));
    // Back and forth as the menu's open and PROJECT: lines do, the same
    // project twice in a row, then a new start that opens the stored one.
    // The Borehole Manager opens the lists of each project it shows.
    const auto show_lists = [] {
        // Closing and opening again makes each list read from the project now open, with the bound
        // rules in force. The ASSERT leaves only the lambda, not the test.
        for (db_record_set* names : {&dm->qIntervalNames, &dm->qPointNames}) {
            names->close();
            ASSERT_TRUE(names->open()) << names->last_error();
        }
    };
    // The other project is open at this point, so the round goes back, forth and back, opens first
    // twice in a row and ends on other, which is then the stored project.
    for (const std::string& folder : {first, other, first, first, other}) {
        global_obj->SetProjectFolder(folder);
        show_lists();
    }
    // The old module is destroyed before the new one is built; assigning directly would construct
    // the second while the first still had the database open. The rules were bound to the old
    // object, so they are bound again.
    dm.reset();
    dm = std::make_unique<Tdm>();
    bind_location_rules(*dm);
    bind_type_list_rules(*dm);
    global_obj->SetProjectFolder(first);
    show_lists();
    // Both files are read from disk after all the switches: the first project still has no types
    // and the other has its single Gamma.
    EXPECT_EQ(project_switch_type_rows(first_file), std::vector<std::string>{});
    EXPECT_EQ(project_switch_type_rows(other_file), std::vector<std::string>{"PointType Gamma"});
}

