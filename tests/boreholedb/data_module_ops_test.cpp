/*
 * Runs the project's data module against real SQLite files in temporary folders and checks what it
 * shows, writes, refuses and backs up. A test builds a small database, starts the global `dm` on
 * its folder, acts through `dm`, its record sets or the registered routines, and then compares the
 * results, often by asking the sqlite3 command-line tool, which reads the file from a process of
 * its own. The state under test is largely global (the module, batch mode, hooks, number
 * separators), so the fixture sets it before a test and puts it back afterwards. The last tests
 * need no project: they check the library version test and two text helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/routine_ids.h"
#include "commands/command_services.h"
#include "commands/kcl_processor.h"
#include "core/run_context.h"
#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
namespace R = routine;

namespace {

// What the sqlite3 command-line tool prints for the SQL on the file, one
// line per row, "|" between columns.
std::string sqlite3_tool(const std::string& file, const std::string& sql)
{
    // The tool would make a missing file.
    if (!fs::exists(file)) return "no file " + file;
    // The SQL stands in double quotes for the shell, so it may hold single-quoted SQL text but no
    // double quotes, and the path may hold no single quote. Error output is joined to the normal
    // output: a statement that prints nothing on success can be checked by comparing with an empty
    // string, and a failure then shows its message.
    std::string out = test_env::command_output("sqlite3 '" + file + "' \"" + sql + "\" 2>&1");
    // Only the final line end goes, so two rows compare as "Gamma|1\nResistivity|0".
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

using project_test::recording_observer;

// The database is named after its folder: /tmp/Wells gives /tmp/Wells/Wells.sqlite. The folder
// must come without a trailing slash, because the filename of a path ending in one is empty.
std::string database_of(const std::string& folder)
{
    return folder + "/" + fs::path(folder).filename().string() + ".sqlite";
}

// A project folder whose database holds the borehole list, one
// per-borehole table with its type table and the interval types, and
// optionally exactly `free_pages` free pages of 4096 bytes.
std::string make_project(const std::string& name, int free_pages = 0)
{
    std::string folder = test_env::make_folder(name);
    folder.pop_back();
    const std::string file = database_of(folder);
    db_connection db;
    EXPECT_TRUE(db.open(file, db_connection::open_mode::create));
    // The tests lean on these rows. Ids and names are deliberately out of step (1 is MW-3, 2 is
    // mw-1, 3 is MW-2), Name is UNIQUE so that a second MW-2 or MW-3 is refused, and borehole 2
    // has no lithology. There is no Fracture table. Changing a row here changes expected counts
    // and orders in many tests below.
    EXPECT_TRUE(db.execute(
        // The new file already has its first page (the journal mode is
        // kept there): the vacuum makes the file incremental.
        "PRAGMA page_size = 4096; PRAGMA auto_vacuum = INCREMENTAL; VACUUM;"
        "CREATE TABLE Location (BhId INTEGER PRIMARY KEY, Name TEXT NOT NULL UNIQUE, Easting REAL, Northing REAL, "
        "Elevation REAL, TotalDepth REAL, Enabled BOOLEAN DEFAULT 1, NeedXYZCalc BOOLEAN DEFAULT 0);"
        "CREATE TABLE LithType (LithTypeId INTEGER PRIMARY KEY, Name TEXT);"
        "CREATE TABLE Lithology (LithId INTEGER PRIMARY KEY, BhId INTEGER, LithTypeId INTEGER, Depth1 REAL, "
        "Depth2 REAL, X1 REAL, Y1 REAL, Z1 REAL, X2 REAL, Y2 REAL, Z2 REAL, Comment TEXT);"
        "CREATE TABLE IntervalType (IntervalTypeId INTEGER PRIMARY KEY, Name TEXT, Units TEXT, RangeChecking BOOLEAN);"
        "CREATE TABLE ProjectInfo (ProjectInfoId INTEGER PRIMARY KEY, Item TEXT, Category TEXT, Value TEXT);"
        "INSERT INTO Location (BhId, Name, Easting) VALUES (1, 'MW-3', 30), (2, 'mw-1', 10), (3, 'MW-2', 20);"
        "INSERT INTO LithType VALUES (1, 'Sand'), (2, 'Clay');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (3, 1, 0, 5), (3, 2, 5, 9), (1, 2, 0, 2);"
        "INSERT INTO IntervalType (Name, Units, RangeChecking) VALUES ('Gamma', 'API', 1)"));
    if (free_pages > 0) {
        // Filler pages set free, then all but the wanted number given back.
        EXPECT_TRUE(db.execute("CREATE TABLE filler (b BLOB); INSERT INTO filler VALUES (zeroblob(" +
                               std::to_string((free_pages + 10) * 4096) + ")); DROP TABLE filler"));
        // Dropping the filler leaves its pages on the free list, where incremental mode keeps them
        // until asked. Ten pages more than wanted were filled, so the surplus is above zero; that
        // matters because SQLite takes incremental_vacuum(0) as an order to give back the whole
        // list.
        db_statement count = db.prepare("PRAGMA freelist_count");
        EXPECT_TRUE(count.next_row());
        const int64_t extra = count.integer(0) - free_pages;
        EXPECT_GE(extra, 0);
        EXPECT_TRUE(db.execute("PRAGMA incremental_vacuum(" + std::to_string(extra) + ")"));
    }
    db.close();
    // Counted again through the tool once the connection is closed, since the compaction tests
    // depend on the exact number of pages in the file.
    if (free_pages > 0) EXPECT_EQ(sqlite3_tool(file, "PRAGMA freelist_count"), std::to_string(free_pages));
    return folder;
}

// The names in a folder, sorted because directory iteration has no fixed order. The error code
// keeps a missing folder from throwing, so the result is empty both for an empty folder and for
// one that does not exist.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture for the tests that use the global data module. SetUp gives a new user folder and
// interactive mode; the test body then calls start() itself, so it can set batch mode, separators
// or an answer beforehand, all of which have to be in place when the database is opened. TearDown
// drops the module before the settings and the dictionary.
struct DataModule : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        batch_mode = false;
    }
    void TearDown() override
    {
        dm.reset();
        settings_store.reset();
        free_data_dictionary();
        error_obj().Init();
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
    // A data module whose stored project is the folder.
    void start(const std::string& folder) { project_test::start_data_module(folder); }
    // Reads the names through the open record set, not from the file, so it shows what the module
    // currently holds. It moves the cursor to the end: a test that needs a certain current
    // borehole must locate it after this call.
    std::vector<std::string> borehole_names()
    {
        std::vector<std::string> names;
        for (dm->qLocation.first(); !dm->qLocation.eof(); dm->qLocation.next())
            names.push_back(dm->qLocation.field("Name").as_text());
        return names;
    }
};

// ---- Opening and refreshing ----

TEST_F(DataModule, OpeningReadsTheBoreholeListInNameOrder)
{
    start(make_project("Wells"));
    EXPECT_EQ(dm->ConnectionString(), database_of(project_folder()));
    // The expected order tells the possible sortings apart: by id it would be MW-3, mw-1, MW-2,
    // and by plain character codes MW-2, MW-3, mw-1.
    EXPECT_EQ(borehole_names(), (std::vector<std::string>{"mw-1", "MW-2", "MW-3"}))
        << "names are ordered without regard to case";
    const db_record_set& list = dm->qLocation;
    EXPECT_EQ(list.field_def(list.field_index("Enabled")).kind, db_field_kind::boolean);
    EXPECT_TRUE(list.field_def(list.field_index("BhId")).flags & db_field_flag::key);
}

TEST_F(DataModule, WritesOfAnotherProgramRefreshTheListOnceAfterTheCommand)
{
    start(make_project("Wells"));
    recording_observer observer;
    // The module is given the address of a local variable and lives on until TearDown, so the
    // observer has to be detached before the test body ends.
    dm->Attach(&observer);
    const std::string file = dm->ConnectionString();

    // Nothing written: no refresh.
    int64_t before = dm->ChangeCounter();
    ASSERT_GE(before, 0);
    // The caller reads the counter before a command and hands it back afterwards. An unchanged
    // counter gives 0 and leaves the observers alone; a write by another connection gives 1 after
    // one refresh.
    EXPECT_EQ(dm->RefreshAfterWrites(before), 0);
    EXPECT_EQ(observer.heard, 0);

    // The sqlite3 tool adds a borehole while the list is open, as an
    // import on a connection of its own does.
    EXPECT_EQ(sqlite3_tool(file, "INSERT INTO Location (BhId, Name) VALUES (9, 'New-9')"), "");
    EXPECT_NE(dm->ChangeCounter(), before);
    EXPECT_EQ(borehole_names().size(), 3u) << "the open list does not see the write by itself";
    EXPECT_EQ(dm->RefreshAfterWrites(before), 1);
    EXPECT_EQ(borehole_names(), (std::vector<std::string>{"mw-1", "MW-2", "MW-3", "New-9"}));
    EXPECT_EQ(observer.heard, 1);

    // A command that refreshed after its own write is not refreshed again.
    before = dm->ChangeCounter();
    EXPECT_EQ(sqlite3_tool(file, "UPDATE Location SET Easting = 5 WHERE BhId = 9"), "");
    EXPECT_EQ(dm->RefreshDatabase(), 1);
    // The counter has moved since `before`, yet nothing is refreshed, because RefreshDatabase has
    // already taken that write in. Comparing with `before` alone would refresh twice. The
    // observer's total of 2 is one call from the earlier RefreshAfterWrites and one from
    // RefreshDatabase.
    EXPECT_EQ(dm->RefreshAfterWrites(before), 0);
    EXPECT_EQ(observer.heard, 2);
    dm->Detach(&observer);
}

TEST_F(DataModule, ADamagedDatabaseIsNamedAndThePreviousOneStaysOpen)
{
    const std::string wells = make_project("Wells");
    start(wells);
    recording_observer observer;
    dm->Attach(&observer);
    std::string broken = test_env::make_folder("Broken");
    broken.pop_back();
    test_env::write_file(database_of(broken), "not a database at all");

    // A failed open must not leave the user without a database. The module goes back to the former
    // file, reads its borehole list again and tells the observers once, while the returned error
    // names the file that failed, with "\r" between the path and the reason.
    const io_error failure = dm->OpenDatabase(database_of(broken));
    EXPECT_TRUE(failure.failed());
    EXPECT_TRUE(failure.text.starts_with("Could not open database : " + database_of(broken) + "\r")) << failure.text;
    EXPECT_EQ(dm->connection().file(), database_of(wells));
    EXPECT_EQ(dm->ConnectionString(), database_of(wells));
    EXPECT_EQ(borehole_names().size(), 3u) << "the borehole list is the previous project's again";
    EXPECT_EQ(observer.heard, 1) << "the observers hear of the re-opened project";

    // Through the project switch the failure is shown, naming the file.
    message_scope messages;
    // The folder switch returns no error to its caller: it shows the message and keeps the old
    // project folder, so the folder and the open database still belong together.
    global_obj->SetProjectFolder(broken);
    EXPECT_EQ(project_folder(), wells);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().front().find(database_of(broken)), std::string::npos) << messages.texts().front();
    EXPECT_TRUE(dm->qLocation.active());
    dm->Detach(&observer);
}

TEST_F(DataModule, ADatabaseLackingPartOfTheDictionaryIsRefusedWithItsFirstFault)
{
    // With the dictionary in place, opening compares the database with it. The tests that skip
    // this step can open make_project's database although it has no Fracture table.
    project_test::prepare_user_folder();  // the shipped dictionary
    const std::string wells = project_test::new_project_folder("Wells");
    start(wells);
    // Each database is made from the dictionary and then loses one thing;
    // the fault names it as the structure check does.
    const struct {
        std::string folder;
        // SQL that removes one thing from a complete database. The index name contains a dot and
        // therefore has to be quoted in the DROP statement.
        std::string damage;
        std::string fault;
    } cases[] = {
        {"NoTable", "DROP TABLE Fracture", "no such table: Fracture"},
        {"NoColumn", "ALTER TABLE Lithology DROP COLUMN Comment", "no such column: Lithology.Comment"},
        {"NoIndex", "DROP INDEX \"Interval.BhDepth\"", "no such index: Interval.BhDepth"},
    };
    for (const auto& c : cases) {
        const std::string file = database_of(project_test::new_project_folder(c.folder));
        ASSERT_EQ(TdmDict::CreateDatabase(file), file);
        {
            // The inner block closes this connection before the module tries the file, so the
            // damage is complete by then.
            db_connection db;
            ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
            ASSERT_TRUE(db.execute(c.damage)) << db.last_error();
        }
        const io_error failure = dm->OpenDatabase(file);
        EXPECT_EQ(failure.text, "Could not open database : " + file + "\r" + c.fault) << c.damage;
        EXPECT_EQ(dm->connection().file(), database_of(wells)) << "the previous database stays open";
        EXPECT_TRUE(dm->qLocation.active()) << c.damage;
    }
    // The counterpart to the refusals: an undamaged database made the same way opens, so the
    // faults above come from the removed parts and not from how the files were made.
    const std::string whole = database_of(project_test::new_project_folder("Whole"));
    ASSERT_EQ(TdmDict::CreateDatabase(whole), whole);
    EXPECT_FALSE(dm->OpenDatabase(whole).failed()) << "a database with all of the dictionary opens";
    EXPECT_EQ(dm->connection().file(), whole);
}

TEST_F(DataModule, TheCompactionOfferNamesTheReclaimableKilobytes)
{
    // The first two cases differ by a single page and lie on either side of ten million bytes,
    // which pins down where the offer begins. A kilobyte counts as 1000 bytes here and is rounded
    // to the nearest: 10,002,432 bytes give 10,002 and 12,353,536 give 12,354. The last case
    // repeats the third with the separators exchanged.
    struct {
        int free_pages;
        locale_separators separators;
        std::string offer;  // empty: none
    } cases[] = {
        {2441, {".", ","}, ""},  // 9,998,336 bytes
        {2442, {".", ","}, "10,002"},  // 10,002,432 bytes
        {3016, {".", ","}, "12,354"},  // 12,353,536 bytes: 12,353.5 rounded up
        {3016, {",", "."}, "12.354"},
    };
    int n = 0;
    for (const auto& c : cases) {
        set_locale_separators(c.separators);
        const std::string folder = make_project("Offer" + std::to_string(n++), c.free_pages);
        message_scope messages;
        // The question is asked while the project opens, so the answer must be set before start().
        messages.answer = dialog_result::no;
        start(folder);
        if (c.offer.empty()) {
            EXPECT_TRUE(messages.questions.empty()) << c.free_pages;
            continue;
        }
        ASSERT_EQ(messages.questions.size(), 1u) << c.free_pages;
        const auto& q = messages.questions.front();
        EXPECT_EQ(q.text, "Backing up your database could reduce it by " + c.offer +
                              " KB.  Would you like to create a backup of your database?");
        EXPECT_EQ(q.buttons, dialog_button::yes | dialog_button::no);
        EXPECT_EQ(q.default_result, dialog_result::yes);
        EXPECT_EQ(q.severity, TErrorSeverity::warning);
        // An absent Backup folder passes as well, because entries() returns an empty list for it.
        EXPECT_EQ(entries(folder + "/Backup"), std::vector<std::string>{}) << "declined: no backup";
    }
}

TEST_F(DataModule, InBatchModeALargeFreeSpaceIsBackedUpUnasked)
{
    // Set after the fixture's SetUp, which clears it, and before start(), where the free space is
    // looked at.
    batch_mode = true;
    const std::string folder = make_project("Batch", 3016);
    const std::string live = database_of(folder);
    test_env::status_capture status;
    start(folder);
    const std::string first = fs::path(folder).filename().string() + "000.sqlite";
    const std::string backup = folder + "/Backup/" + first;
    ASSERT_EQ(entries(folder + "/Backup"), std::vector<std::string>{first});
    EXPECT_EQ(sqlite3_tool(backup, "PRAGMA integrity_check"), "ok");
    for (const char* table : {"Location", "Lithology", "IntervalType"}) {
        const std::string count = std::string("SELECT count(*) FROM ") + table;
        // Comparing the backup with the live file shows that both the copy and the compaction kept
        // the rows.
        EXPECT_EQ(sqlite3_tool(backup, count), sqlite3_tool(live, count)) << table;
    }
    // The project keeps a compacted database: the next refresh offers nothing.
    EXPECT_EQ(sqlite3_tool(live, "PRAGMA freelist_count"), "0");
    EXPECT_EQ(sqlite3_tool(live, "PRAGMA integrity_check"), "ok");
    // The free list is now empty, so this refresh finds nothing to reclaim. Were the live file
    // left uncompacted, each refresh in batch mode would add another backup, and a 001 file would
    // show up here.
    EXPECT_EQ(dm->RefreshDatabase(), 1);
    EXPECT_EQ(entries(folder + "/Backup"), std::vector<std::string>{first});
    EXPECT_TRUE(std::find(status.lines.begin(), status.lines.end(), "A backup was saved as : \n" + backup) !=
                status.lines.end());
}

// ---- Backups ----

TEST_F(DataModule, BackupNamesTakeTheFirstFreeNumber)
{
    start(make_project("Names"));
    const std::string backups = global_obj->GetBackupFolder();
    // With P000 to P004 taken, the next name for P is P005, while Q has numbers of its own and
    // starts at 000. The database's folder is ignored, and only the last extension is cut off, so
    // a.sqlite.sqlite keeps its inner ".sqlite".
    for (int n = 0; n < 5; ++n) test_env::write_file(backups + "/P00" + std::to_string(n) + ".sqlite", "x");
    struct {
        std::string database, expected;
    } cases[] = {
        {"/any/P.sqlite", backups + "/P005.sqlite"},
        {"/any/a.sqlite.sqlite", backups + "/a.sqlite000.sqlite"},
        {"/any/Q.sqlite", backups + "/Q000.sqlite"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tdm::GetBackupFileName(c.database), c.expected) << c.database;
    for (int n = 5; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/P%03d.sqlite", n);
        test_env::write_file(backups + name, "x");
    }
    // Numbers have three digits and end at 999. When none is free the last name is returned, so a
    // caller can be given the name of a file that already exists.
    EXPECT_EQ(Tdm::GetBackupFileName("/any/P.sqlite"), backups + "/P999.sqlite") << "all taken: the last name";
}

// ---- Command files ----

struct DataModuleKcl : DataModule {
    void SetUp() override
    {
        // The base SetUp comes first because it clears batch mode and makes the user folder anew;
        // run later, it would undo the lines below.
        DataModule::SetUp();
        batch_mode = true;
        folder = make_project("Kcl");
        start(folder);
        // As the program wires the command files to the data module.
        kcl_services& kcl = command_hooks().kcl;
        // The hooks look up the global `dm` when they are called and capture nothing, so they act
        // on whichever module is in use at that moment.
        kcl.execute_sql = [](const std::string& sql, std::string& message) { return dm->ExecuteSql(sql, message); };
        // The empty argument leaves the choice of name to the module, which takes the next free
        // number: two BACKUP commands give 000 and 001. The result is turned round, since an
        // io_error converts to true on failure and the hook must return true on success.
        kcl.backup_database = [] {
            const io_error failure = dm->BackupDatabase("");
            report_io_error(failure, TErrorSeverity::error);
            return !failure;
        };
    }
    void run(const std::string& text)
    {
        const std::string file = folder + "/run.kcl";
        test_env::write_file(file, text);
        run_kcl_command_file(file, true);
    }
    // Compares whole lines, including the "<<KCL>>" prefix; a line with a changing path in it
    // needs a search of its own.
    bool logged(const std::string& line) const
    {
        return std::find(status.lines.begin(), status.lines.end(), line) != status.lines.end();
    }
    std::string folder;
    test_env::status_capture status;
};

TEST_F(DataModuleKcl, SqlBlocksLogTheirCountAndBackupsAreNumberedIntactCopies)
{
    const std::string live = database_of(folder);
    // The count covers the whole block: one row inserted, then four updated, because LIKE ignores
    // case and 'mw%' matches mw-1 as well as MW-2, MW-3 and the new MW-4. That makes 5. The first
    // backup is taken before the lithology row of borehole 1 is deleted and the second after it,
    // so the copies hold 3 and 2 rows.
    run("SQL:\nINSERT INTO Location (Name) VALUES ('MW-4');\nUPDATE Location SET Easting = 5 WHERE Name LIKE 'mw%';\n"
        "SQL-END\n"
        "SQL:\nDELETE FROM Location WHERE Name = 'none'\nSQL-END\n"
        "BACKUP:\n"
        "SQL:\nDELETE FROM Lithology WHERE BhId = 1\nSQL-END\n"
        "BACKUP:\n"
        "SQL:\nATTACH DATABASE '" + folder + "/other.sqlite' AS other\nSQL-END\n");
    EXPECT_TRUE(logged("<<KCL>>5 Record(s) Affected"));
    EXPECT_TRUE(logged("<<KCL>>0 Record(s) Affected"));
    EXPECT_TRUE(logged("<<KCL>>1 Record(s) Affected"));
    // ATTACH is refused by the authorization check, so a command file cannot reach a second
    // database, and the file it names is not created. The search goes by the start of the line and
    // a phrase because the rest holds the folder's path.
    EXPECT_TRUE(std::any_of(status.lines.begin(), status.lines.end(), [](const std::string& l) {
        return l.starts_with("KCL/SQL Error: Command (ATTACH DATABASE") && l.find("not authorized") != std::string::npos;
    }));
    EXPECT_FALSE(fs::exists(folder + "/other.sqlite"));

    const std::string name = fs::path(folder).filename().string();
    ASSERT_EQ(entries(folder + "/Backup"), (std::vector<std::string>{name + "000.sqlite", name + "001.sqlite"}));
    struct {
        const char* number;
        const char* lithology_rows;
    } copies[] = {{"000", "3"}, {"001", "2"}};
    for (const auto& c : copies) {
        const std::string copy = folder + "/Backup/" + name + c.number + ".sqlite";
        EXPECT_EQ(sqlite3_tool(copy, "PRAGMA integrity_check"), "ok") << copy;
        // The live count can serve as the expected value for both copies because no borehole is
        // added or removed after the first backup.
        EXPECT_EQ(sqlite3_tool(copy, "SELECT count(*) FROM Location"), sqlite3_tool(live, "SELECT count(*) FROM Location"));
        EXPECT_EQ(sqlite3_tool(copy, "SELECT count(*) FROM Lithology"), c.lithology_rows) << copy;
        EXPECT_EQ(sqlite3_tool(copy, "SELECT group_concat(Name) FROM (SELECT Name FROM Location ORDER BY BhId)"),
                  "MW-3,mw-1,MW-2,MW-4");
    }
    EXPECT_EQ(borehole_names(), (std::vector<std::string>{"mw-1", "MW-2", "MW-3", "MW-4"}))
        << "the borehole list is read again after the SQL";
}

TEST_F(DataModule, ExecuteSqlReopensTheDatabaseAfterSuccessAndFailure)
{
    start(make_project("Sql"));
    recording_observer observer;
    dm->Attach(&observer);
    std::string message;
    // A condition that matches no row is still a success, with a count of 0. A refused statement
    // returns false and puts SQLite's own message in the same string.
    EXPECT_TRUE(dm->ExecuteSql("UPDATE Location SET Easting = 1 WHERE 0", message));
    EXPECT_EQ(message, "0 Record(s) Affected");
    EXPECT_FALSE(dm->ExecuteSql("INSERT INTO Location (Name) VALUES ('MW-2')", message));
    EXPECT_EQ(message, "UNIQUE constraint failed: Location.Name");
    EXPECT_EQ(observer.heard, 2) << "closed and refreshed after each";
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_TRUE(dm->ExecuteSql("DELETE FROM Location WHERE Name = 'MW-3'", message));
    EXPECT_EQ(borehole_names(), (std::vector<std::string>{"mw-1", "MW-2"}));
    dm->CloseDatabase();
    EXPECT_FALSE(dm->qLocation.active());
    // The caller need not open anything first: ExecuteSql works from the closed state and leaves
    // the list open and up to date.
    EXPECT_TRUE(dm->ExecuteSql("DELETE FROM Location WHERE Name = 'MW-2'", message)) << "a closed database is opened";
    EXPECT_EQ(borehole_names(), (std::vector<std::string>{"mw-1"}));
    dm->Detach(&observer);
}

// ---- Edits, notifications and re-opening ----

TEST_F(DataModule, TheChangeCallbackIsOneAndWaitsWhileControlsAreDisabled)
{
    start(make_project("Notify"));
    dm->NotifyBoreholeChanged();  // none set: nothing happens
    int first = 0, second = 0;
    dm->SetChangeCallback([&] { ++first; });
    dm->NotifyBoreholeChanged();
    dm->SetChangeCallback([&] { ++second; });
    dm->NotifyBoreholeChanged();
    // A notification made while controls are disabled is dropped, not saved up. The second
    // callback counts one call before the disabling and one after the enabling; delivering the
    // held one later would make 3. The first stays at 1 because setting a callback replaces the
    // former one.
    dm->qLocation.disable_controls();
    dm->NotifyBoreholeChanged();
    dm->qLocation.enable_controls();
    dm->NotifyBoreholeChanged();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(DataModule, PostAllEditsPostsEveryPendingEditOrRaisesTheRefusal)
{
    const std::string folder = make_project("Post");
    start(folder);
    // Edits are left pending in two record sets at once, a changed borehole and an appended
    // interval type, so that one PostAllEdits call has to find both.
    ASSERT_TRUE(dm->qLocation.locate("Name", std::string("MW-2")));
    dm->qLocation.edit();
    dm->qLocation.field("Easting").set(99.5);
    ASSERT_TRUE(dm->ReopenDataSetByName("qIntervalNames"));
    dm->qIntervalNames.append();
    EXPECT_EQ(dm->qIntervalNames.field("RangeChecking").as_text(), "False") << "the field's default";
    dm->qIntervalNames.field("Name").set(std::string("Resistivity"));
    dm->PostAllEdits();
    EXPECT_FALSE(dm->qLocation.editing());
    EXPECT_FALSE(dm->qIntervalNames.editing());
    const std::string file = database_of(folder);
    // Read by another process, which proves the values reached the file and not just the record
    // set. The default shown as "False" is stored as 0.
    EXPECT_EQ(sqlite3_tool(file, "SELECT Easting FROM Location WHERE Name = 'MW-2'"), "99.5");
    EXPECT_EQ(sqlite3_tool(file, "SELECT Name, RangeChecking FROM IntervalType ORDER BY IntervalTypeId"),
              "Gamma|1\nResistivity|0");

    dm->qLocation.edit();
    dm->qLocation.field("Name").set(std::string("MW-3"));  // taken
    try {
        dm->PostAllEdits();
        ADD_FAILURE() << "a refused post raises";
    } catch (const std::runtime_error& e) {
        // The exception carries the database's own message, and the record set stays in edit
        // state, so the typed value is not lost.
        EXPECT_EQ(std::string(e.what()), "UNIQUE constraint failed: Location.Name");
    }
    EXPECT_TRUE(dm->qLocation.editing()) << "the edit is kept for the user to mend";
}

TEST_F(DataModule, OpenForBoreholeTakesTheCurrentBoreholeOrTheOneNamed)
{
    start(make_project("Lith"));
    // Turns each row into text such as "0-5 Sand". The type name comes with the row although
    // Lithology stores only the type's number.
    const auto depths = [](db_record_set& q) {
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q.field("Depth1").as_text() + "-" + q.field("Depth2").as_text() + " " + q.field("Name").as_text());
        return out;
    };
    ASSERT_TRUE(dm->qLocation.locate("Name", std::string("MW-2")));
    // An id of -1 stands for the current borehole. That is MW-2, id 3, whose two intervals are
    // expected; ids 1 and 2 then override the current one. A borehole without rows opens
    // successfully and is empty, whereas a missing table returns false and leaves the reason in
    // last_error().
    ASSERT_TRUE(dm->OpenForBorehole(dm->qLithValues, -1)) << dm->qLithValues.last_error();
    EXPECT_EQ(depths(dm->qLithValues), (std::vector<std::string>{"0-5 Sand", "5-9 Clay"}));
    ASSERT_TRUE(dm->OpenForBorehole(dm->qLithValues, 1));
    EXPECT_EQ(depths(dm->qLithValues), std::vector<std::string>{"0-2 Clay"});
    ASSERT_TRUE(dm->OpenForBorehole(dm->qLithValues, 2));
    EXPECT_TRUE(dm->qLithValues.empty());
    EXPECT_FALSE(dm->OpenForBorehole(dm->qFractureValues, 1)) << "a table the database lacks";
    EXPECT_EQ(dm->qFractureValues.last_error(), "no such table: Fracture");

    // A pending edit is posted first; a refused one stays, and so do the rows.
    ASSERT_TRUE(dm->OpenForBorehole(dm->qIntervalNames, 1));
    dm->qIntervalNames.edit();
    dm->qIntervalNames.field("Units").set(std::string("cps"));
    // Opening again reads the rows afresh, so "cps" can only be there if the pending edit was
    // posted first.
    ASSERT_TRUE(dm->OpenForBorehole(dm->qIntervalNames, 1));
    EXPECT_EQ(dm->qIntervalNames.field("Units").as_text(), "cps");
    dm->qLocation.edit();
    dm->qLocation.field("Name").set(std::string("MW-3"));  // taken
    // Here a refused post comes back as false, where PostAllEdits throws. The record set is not
    // reopened, since that would discard the edit.
    EXPECT_FALSE(dm->ReopenDataSetByName("qLocation"));
    EXPECT_TRUE(dm->qLocation.editing());
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "MW-3");
}

TEST_F(DataModule, ReopenDataSetByNameReadsTheTableAgain)
{
    const std::string folder = make_project("Reopen");
    start(folder);
    ASSERT_TRUE(dm->ReopenDataSetByName("qIntervalNames"));
    EXPECT_EQ(dm->qIntervalNames.record_count(), 1);
    EXPECT_EQ(sqlite3_tool(database_of(folder), "INSERT INTO IntervalType (Name) VALUES ('Porosity')"), "");
    // An open record set keeps the rows it read; the second row appears only after the reopening.
    EXPECT_EQ(dm->qIntervalNames.record_count(), 1);
    ASSERT_TRUE(dm->ReopenDataSetByName("qIntervalNames"));
    EXPECT_EQ(dm->qIntervalNames.record_count(), 2);
    EXPECT_FALSE(dm->ReopenDataSetByName("qNoSuchQuery"));
    EXPECT_FALSE(dm->ReopenDataSetByName("qDeleteFence")) << "a command is no data set";
}

TEST_F(DataModule, TheRoutinesActOnTheModuleInUseAndOnNothingWithoutOne)
{
    start(make_project("Routines"));
    ASSERT_TRUE(find_routine(R::qLocation::Locate));
    // find_routine gives something to be tested and dereferenced before the call. No borehole has
    // 0 as its name, so Locate returns false.
    EXPECT_TRUE((*find_routine(R::qLocation::Locate))("Name", 0) == false);
    ASSERT_TRUE((*find_routine(R::qLocation::Locate))("BhId", 3));
    const borehole_bookmark mark = (*find_routine(R::qLocation::GetBookmark))();
    // A bookmark is the borehole's id, not its row position: MW-2 has id 3 although it stands
    // second in the list. It therefore still finds the borehole after the cursor has moved.
    EXPECT_EQ(mark, 3);
    (*find_routine(R::qLocation::First))();
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "mw-1");
    EXPECT_TRUE((*find_routine(R::qLocation::GotoBookmark))(mark));
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "MW-2");
    EXPECT_EQ((*find_routine(R::Tdm::ConnectionString))(), dm->ConnectionString());
    // Addresses are compared because the routine must hand out the module's own connection and not
    // a copy.
    EXPECT_EQ(&(*find_routine(R::Tdm::ADOConnection1))(), &dm->ADOConnection1);
    (*find_routine(R::Tdm::CloseDatabase))();
    EXPECT_FALSE((*find_routine(R::qLocation::Active))());
    EXPECT_EQ((*find_routine(R::Tdm::RefreshDatabase))(), 1);
    EXPECT_TRUE((*find_routine(R::qLocation::Active))());
    dm.reset();
    // From here on each routine must return its neutral answer: false, -1, 0 or an empty string.
    // The connection routine still returns an object, and that one is closed. Output arguments
    // stay as they were, so `name` keeps "kept".
    ASSERT_EQ(current_data_module(), nullptr);
    // They stay registered and find no module: the borehole list is
    // closed, no database is named or open and nothing is found.
    EXPECT_FALSE((*find_routine(R::qLocation::Active))());
    EXPECT_FALSE((*find_routine(R::qLocation::Locate))("BhId", 3));
    EXPECT_FALSE((*find_routine(R::qLocation::GotoBookmark))(mark));
    EXPECT_EQ((*find_routine(R::qLocation::GetBookmark))(), -1);
    EXPECT_EQ((*find_routine(R::Tdm::ConnectionString))(), "");
    EXPECT_FALSE((*find_routine(R::Tdm::ADOConnection1))().is_open());
    EXPECT_EQ((*find_routine(R::Tdm::RefreshDatabase))(), 0);
    std::string name = "kept";
    EXPECT_EQ((*find_routine(R::Tdm::FindNearestBorehole))(false, name, 20, 0), 0);
    EXPECT_EQ(name, "kept");
    std::vector<std::string> report;
    (*find_routine(R::Tdm::FillStratigraphy))(true, report);
    EXPECT_TRUE(report.empty());
    // These are called just to show that they do nothing harmful without a module. They share one
    // type, which lets a single list hold them; CalculateXYZ takes an argument and is called
    // separately.
    for (const auto* plain : {find_routine(R::Tdm::PostAllEdits), find_routine(R::Tdm::CloseDatabase),
                              find_routine(R::qLocation::First), find_routine(R::qLocation::DisableControls),
                              find_routine(R::qLocation::EnableControls)})
        (*plain)();
    (*find_routine(R::Tdm::CalculateXYZ))(false);
}

TEST_F(DataModule, TheDatabaseFileDialogStartsInTheProject)
{
    start(make_project("Dialog"));
    std::string file = "kept.sqlite";
    EXPECT_FALSE(dm->ChooseDatabaseFile(file)) << "no dialog: cancelled";
    database_file_dialog shown;
    std::string answer;
    // The hook stands in for the real dialog. It keeps the request for the checks below and reads
    // `answer` by reference, so the same hook first cancels and, once a path is set, accepts. On
    // cancelling, the caller's file name must stay unchanged.
    data_module_hooks().choose_file = [&](const database_file_dialog& d, std::string& chosen) {
        shown = d;
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    };
    EXPECT_FALSE(dm->ChooseDatabaseFile(file));
    EXPECT_EQ(file, "kept.sqlite");
    EXPECT_EQ(shown.title, "Choose Database to Open");
    EXPECT_EQ(shown.filter, "SQLite database (*.sqlite)|*.sqlite|All files (*.*)|*.*");
    EXPECT_EQ(shown.default_extension, "sqlite");
    EXPECT_EQ(shown.start_folder, project_folder());
    EXPECT_TRUE(shown.must_exist);
    answer = "/data/other.sqlite";
    EXPECT_TRUE(dm->ChooseDatabaseFile(file));
    EXPECT_EQ(file, "/data/other.sqlite");
}

// ---- The start-up check and the text routines ----

TEST(DataModuleStartup, SQLiteOlderThan327IsReported)
{
    // SQLite codes its version as major * 1000000 + minor * 1000 + patch, so 3.27.0 is 3027000.
    // That version itself is accepted, and an empty text means there is no problem.
    EXPECT_EQ(data_access_problem(3027000, "3.27.0"), "");
    EXPECT_EQ(data_access_problem(3040001, "3.40.1"), "");
    const std::string problem = data_access_problem(3026000, "3.26.0");
    EXPECT_TRUE(problem.starts_with("ERROR: Your version of the SQLite database library (3.26.0) needs to be updated."))
        << problem;
    collecting_run_context context;
    EXPECT_TRUE(check_data_access_components(context)) << "this machine's library is recent enough";
    EXPECT_EQ(context.reports, (std::vector<std::pair<report_severity, std::string>>{
                                   {report_severity::status, "SQLite version " + sqlite_version_text()}}));
    // This test runs without the fixture and so has to reset the services itself.
    test_env::reset_services();
}

TEST(DataModuleText, ContainsAndReplace)
{
    // Case is ignored beyond ASCII too: "MÜLLER" is found in "Müller". An empty part counts as
    // found, even in an empty text.
    struct {
        const char *text, *part;
        bool found;
    } contains[] = {
        {"Violation of PRIMARY KEY constraint", "primary key", true},
        {"Straße Müller", "MÜLLER", true},
        {"duplicate", "unique", false},
        {"", "", true},
    };
    for (const auto& c : contains) EXPECT_EQ(contains_text_ci(c.text, c.part), c.found) << c.text << " / " << c.part;
    // Unlike the search above, replacing respects case: in "aAa" only the small letters change.
    // Matches are taken from the left and do not overlap, so "aaa" with "aa" replaced by "b" gives
    // "ba". An empty old text changes nothing.
    struct {
        const char *text, *old_text, *new_text, *result;
    } replaces[] = {
        {"a.mdb.mdb", ".mdb", "", "a"},
        {"aAa", "a", "b", "bAb"},
        {"aaa", "aa", "b", "ba"},
        {"x;y;z", ";", "\n", "x\ny\nz"},
        {"unchanged", "", "z", "unchanged"},
    };
    for (const auto& r : replaces)
        EXPECT_EQ(replace_all_text(r.text, r.old_text, r.new_text), r.result) << r.text;
}

} // namespace
