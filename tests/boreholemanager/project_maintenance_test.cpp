// The project commands of the Borehole Manager: a new project with the
// lookup tables it takes over, the numbered backup, the restore and its
// safety copy, Save As, driven through the frame with scripted answers
// and checked by python3's sqlite3.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "boreholedb/data_dictionary.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/new_database_dialog.h"
#include "core/message_box.h"
#include "platform/database.h"
#include "tests/boreholemanager/maintenance_test_support.h"
#include "tests/widgets/editor_test_support.h"

namespace fs = std::filesystem;
using maintenance_test::integrity;
using maintenance_test::sqlite_rows;
using strings = std::vector<std::string>;

namespace {

// Runs the project commands against SQLite files on disk. Tests add rows through sql, call make()
// where a command needs the frame, and then run the command by its Execute method or its menu
// action. A form_driver lambda fills in the dialog that the command opens, while message_scope
// supplies the answer to questions and records the texts shown. Results are read twice: from the
// files with sqlite_rows and integrity, and from dm, which shows whether the right project is open
// again. The fixture adds the sample lookup rows, the names of backups and a scripted New Project
// run.
struct Maintenance : maintenance_test::ProjectFrame {
    // The project's name (its folder's last component) and its backup of
    // that number.
    std::string stem() const { return fs::path(folder).filename().string(); }
    // The number is text rather than an integer, so the same helper also names safety copies:
    // backup("012.bak") gives the path of the safety copy that belongs to backup 012.
    std::string backup(const std::string& number) const { return folder + "/Backup/" + stem() + number + ".sqlite"; }
    // Clay is inserted first but has the highest G-Value, so a copy in insertion order can be told
    // from one in G-Value order (Sand, Silt, Clay). PointType gets two rows so that a copy cut
    // down to its first row shows in the count.
    void add_types()
    {
        // LithType rows out of G-Value order; IntervalType stays empty.
        sql("INSERT INTO LithType (Name, PatternTypeId, PatternSize, Background, Foreground, [G-Value]) VALUES "
            "('Clay', 3, 1.5, 255, 0, 3), ('Sand', 1, 1.0, 65535, 0, 1), ('Silt', 2, 2.0, 16711680, 0, 2);"
            "INSERT INTO StratType (Name, [G-Value]) VALUES ('Upper', 1), ('Lower', 2);"
            "INSERT INTO HydroStratType (Name, PatternTypeId, Density, [G-Value]) VALUES ('Aquifer A', 7, 2.5, 1), "
            "('Aquitard', 8, 2.7, 2);"
            "INSERT INTO WellConstructionType (Name, [G-Value]) VALUES ('Casing', 1);"
            "INSERT INTO PointType (Name, MinValue, MaxValue, Units, DetectionLimit, RangeChecking) VALUES "
            "('Gamma', 0, 150, 'API', 0.5, 1), ('Density', 1, 3, 'g/cc', NULL, 0)");
    }
    // Runs New Project with the folder and what the drive sets.
    void new_project(const std::string& new_folder, const std::function<void(TdlgNewDB&)>& set = {})
    {
        // The driver has to exist before the command runs, because the command opens the dialog
        // itself and the lambda is the only place where the test can reach it.
        editor_test::form_driver driver([&](QDialog& form) {
            auto& dialog = dynamic_cast<TdlgNewDB&>(form);
            dialog.edtName->setText(QString::fromStdString(new_folder));
            // Runs after the folder is set and before OK, so a test can check the dialog's opening
            // state and change its boxes.
            if (set) set(dialog);
            dialog.btnOK->click();
            return dialog.result();
        });
        frame->CreateEmptyDB_Execute();
    }
};

// Only the first argument varies; the second is the plain path of Proj. Both are built on the same
// base, so a difference in spelling comes from the table alone.
TEST(ProjectMaintenanceRules, SameFolderComparesCanonicalPaths)
{
    const std::string base = test_env::make_folder("Same");
    const std::string proj = base + "/Proj";
    fs::create_directories(proj);
    // PROJ is really created, so the table compares two existing folders that differ only in case.
    // Where the file system ignores case both names mean one folder, and the row that expects
    // false would not hold.
    fs::create_directories(base + "/PROJ");
    // This overload throws if Link is already there, so the test depends on make_folder handing
    // out a folder without the remains of an earlier run.
    fs::create_directory_symlink(proj, base + "/Link");
    struct folder_case {
        std::string other;
        bool same;
    };
    // Proj2 is never created and the last entry is empty, so the comparison must also answer
    // false, without throwing, for paths that cannot be resolved to a folder.
    const folder_case cases[] = {
        {proj, true},
        {proj + "/", true},
        {proj + "//", true},
        {base + "/Link", true},             // a symbolic link to it
        {base + "/./Proj/../Proj", true},
        {base + "/PROJ", false},            // another folder on a case-sensitive file system
        {base + "/Proj2", false},
        {"", false},
    };
    for (const folder_case& c : cases) EXPECT_EQ(same_project_folder(c.other, proj), c.same) << c.other;
}

TEST(ProjectMaintenanceRules, BackupsOfThisProjectOnly)
{
    const std::string backups = test_env::make_folder("Backups");
    // A backup is the project's name, exactly three digits, an optional .bak and .sqlite.
    // Project000 shares the first letters but goes on with "ect", Proj1000 has four digits,
    // Proj000.txt has another extension and Proj.sqlite has no number. 012 is written first, so
    // the sorted result cannot come from the order of creation.
    for (const char* name : {"Proj012.sqlite", "Proj000.sqlite", "Proj001.sqlite", "Proj001.bak.sqlite",
                             "Project000.sqlite", "Other000.sqlite", "Proj1000.sqlite", "Proj000.txt", "Proj.sqlite"})
        test_env::write_file(backups + "/" + name, "x");
    // The list is in name order, which puts a safety copy just before its backup: after "Proj001."
    // the b of bak sorts before the s of sqlite.
    EXPECT_EQ(project_backups(backups, "/x/Proj/Proj.sqlite"),
              (strings{"Proj000.sqlite", "Proj001.bak.sqlite", "Proj001.sqlite", "Proj012.sqlite"}));
    // The .bak goes between the number and the extension, so the result still ends in .sqlite and
    // is itself listed by project_backups.
    EXPECT_EQ(safety_copy_name("/b/Proj012.sqlite"), "/b/Proj012.bak.sqlite");
    EXPECT_EQ(safety_copy_name("/b/Proj012.SQLITE"), "/b/Proj012.bak.SQLITE");
    // Three cases: another extension is replaced, the wanted one is kept as typed whatever its
    // case, and a name without one gets it appended.
    EXPECT_EQ(with_extension("/d/data.txt", ".xml"), "/d/data.xml");
    EXPECT_EQ(with_extension("/d/data.XML", ".xml"), "/d/data.XML");
    EXPECT_EQ(with_extension("/d/data", ".sqlite"), "/d/data.sqlite");
}

// Calls copy_type_rows directly with two connections, the fixture's project as the source and a
// newly created file as the target, so neither the frame nor make() is needed.
TEST_F(Maintenance, CopyTypeRowsCheckedUncheckedAndEmpty)
{
    add_types();
    db_connection fresh;
    const std::string file = test_env::home() + "/copy_target.sqlite";
    // The file lies directly in the test home rather than in a folder from make_folder, so one
    // left by an earlier run is deleted first. fs::remove does not fail when there is none.
    fs::remove(file);
    // A non-empty return means that the file was created; an empty one ends the test before the
    // open.
    ASSERT_FALSE(TdmDict::CreateDatabase(file).empty());
    ASSERT_TRUE(fresh.open(file, db_connection::open_mode::existing));
    const auto& tables = new_project_type_tables();
    // An ASSERT, because the lines below index the list up to 5 and rely on its order: 0 is
    // LithType, 4 IntervalType and 5 PointType.
    ASSERT_EQ(tables.size(), 6u);
    // The result is the number of rows written. With false as the last argument the whole table is
    // copied, here all three rows.
    EXPECT_EQ(copy_type_rows(dm->connection(), fresh, tables[0].query, tables[0].insert, false), 3);  // LithType
    // With true only the first row is taken and its name becomes Undefined: of Gamma and Density,
    // Gamma's values arrive under the new name.
    EXPECT_EQ(copy_type_rows(dm->connection(), fresh, tables[5].query, tables[5].insert, true), 1);   // PointType
    // An empty source gives no row even with true; no Undefined row is made up.
    EXPECT_EQ(copy_type_rows(dm->connection(), fresh, tables[4].query, tables[4].insert, true), 0);   // empty
    fresh.close();
    // Sorting by LithTypeId shows the order in which the rows were written. Sand, Silt, Clay is
    // G-Value order 1, 2, 3, not the source's Clay, Sand, Silt, so the copy numbers the types by
    // G-Value.
    EXPECT_EQ(sqlite_rows(file, "SELECT Name, PatternTypeId, PatternSize, Background, [G-Value] FROM LithType ORDER BY LithTypeId"),
              (strings{"Sand|1|1.0|65535|1.0", "Silt|2|2.0|16711680|2.0", "Clay|3|1.5|255|3.0"}));
    EXPECT_EQ(sqlite_rows(file, "SELECT Name, MinValue, MaxValue, Units, DetectionLimit, RangeChecking FROM PointType"),
              (strings{"Undefined|0.0|150.0|API|0.5|1"}));
    EXPECT_TRUE(sqlite_rows(file, "SELECT * FROM IntervalType").empty());
}

// Leaves the choice of borehole data as the dialog opens it, which takes over none of the old
// project's boreholes, and looks at both files afterwards.
TEST_F(Maintenance, NewProjectWithoutBoreholesTakesTheTypeTables)
{
    add_types();
    add_boreholes();
    make();
    // Under a folder of its own, so that a second run of the test starts
    // without the first run's project.
    const std::string fresh = test_env::make_folder("Fresh") + "Fresh";
    message_scope messages;
    new_project(fresh, [](TdlgNewDB& d) {
        // isVisibleTo asks whether the box would show inside the dialog, so the answer does not
        // depend on whether the dialog itself is on screen at that moment.
        EXPECT_FALSE(d.chkHydroStrat->isVisibleTo(&d));
        d.chkPoint->setChecked(false);
    });
    // The command also switches to the new project: folder and connection now point at it, so the
    // old one can only be checked through its file, by database().
    EXPECT_EQ(project_folder(), fresh);
    const std::string file = fresh + "/Fresh.sqlite";
    EXPECT_EQ(dm->ConnectionString(), file);
    EXPECT_EQ(integrity(file), "ok");
    EXPECT_EQ(sqlite_rows(file, "SELECT count(*) FROM Location"), strings{"0"});
    EXPECT_EQ(sqlite_rows(file, "SELECT Name FROM LithType ORDER BY LithTypeId"), (strings{"Sand", "Silt", "Clay"}));
    EXPECT_EQ(sqlite_rows(file, "SELECT Name FROM StratType ORDER BY StratTypeId"), (strings{"Upper", "Lower"}));
    EXPECT_EQ(sqlite_rows(file, "SELECT Name FROM WellConstructionType"), strings{"Casing"});
    // Unchecked (and the hidden HydroStratigraphy box): one row named
    // Undefined with the rest of the old first row.
    EXPECT_EQ(sqlite_rows(file, "SELECT Name, MinValue, MaxValue, Units FROM PointType"), strings{"Undefined|0.0|150.0|API"});
    EXPECT_EQ(sqlite_rows(file, "SELECT Name, PatternTypeId, Density FROM HydroStratType"), strings{"Undefined|7|2.5"});
    EXPECT_TRUE(sqlite_rows(file, "SELECT * FROM IntervalType").empty());
    // The old project keeps everything.
    EXPECT_EQ(sqlite_rows(database(), "SELECT count(*) FROM Location"), strings{"2"});
    EXPECT_EQ(sqlite_rows(database(), "SELECT count(*) FROM PointType"), strings{"2"});
    EXPECT_TRUE(dm->qLocation.active());
}

// Choosing the enabled boreholes takes the project over with all its rows and then removes the
// disabled boreholes through the delete_boreholes hook.
TEST_F(Maintenance, NewProjectWithEnabledBoreholesKeepsOnlyThose)
{
    add_types();
    add_boreholes();
    // Boreholes 2 and 3 both use the new type 9, but only 3 is enabled. Gravel must therefore
    // survive in the new project while Bravo's interval goes.
    sql("INSERT INTO Location (BhId, Name, Enabled) VALUES (3, 'Charlie', 1);"
        "INSERT INTO LithType (LithTypeId, Name) VALUES (9, 'Gravel');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (2, 9, 0, 5), (3, 9, 0, 7)");
    std::vector<int64_t> deleted;
    // Notes the ids it is asked to delete and really deletes them, through a connection of its own
    // to the given file. The lambda has to return void, because ASSERT_TRUE leaves it with a bare
    // return.
    boreholemanager_hooks().delete_boreholes = [&](const std::string& file, const std::vector<int64_t>& ids) {
        deleted = ids;
        db_connection db;
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing));
        for (int64_t id : ids) {
            // The intervals go before their borehole, so that at no point does a Lithology row
            // refer to a missing Location.
            ASSERT_TRUE(db.execute("DELETE FROM Lithology WHERE BhId = " + std::to_string(id)));
            ASSERT_TRUE(db.execute("DELETE FROM Location WHERE BhId = " + std::to_string(id)));
        }
    };
    make();
    const std::string fresh = test_env::make_folder("Enabled") + "Enabled";
    message_scope messages;
    new_project(fresh, [](TdlgNewDB& d) {
        // Unchecked first, so that the check after the next line can only come from choosing
        // Enabled. Kept boreholes refer to types by id, as Charlie does to 9, so a table cut to
        // one row would leave such references without a type.
        d.chkLith->setChecked(false);
        d.rgBoreholeData[1]->setChecked(true);
        EXPECT_TRUE(d.chkLith->isChecked()) << "choosing Enabled checks every box";
        EXPECT_TRUE(d.chkHydroStrat->isChecked());
    });
    EXPECT_EQ(deleted, (std::vector<int64_t>{2}));
    const std::string file = fresh + "/Enabled.sqlite";
    EXPECT_EQ(project_folder(), fresh);
    EXPECT_EQ(integrity(file), "ok");
    EXPECT_EQ(sqlite_rows(file, "SELECT Name FROM Location ORDER BY BhId"), (strings{"Alpha", "Charlie"}));
    // Bravo's interval, 0 to 5, is gone and Charlie's, 0 to 7, is left.
    EXPECT_EQ(sqlite_rows(file, "SELECT BhId, Depth2 FROM Lithology"), strings{"3|7.0"});
    // The three rows of add_types and Gravel: the types are copied whole, not only those in use.
    EXPECT_EQ(sqlite_rows(file, "SELECT count(*) FROM LithType"), strings{"4"});
    EXPECT_EQ(sqlite_rows(file, "SELECT count(*) FROM PointType"), strings{"2"});
}

TEST_F(Maintenance, NewProjectRefusesTheOpenProjectsFolder)
{
    make();
    // An empty name, the open folder with a final slash and the open folder as it is. The slash
    // must not make it count as another folder.
    for (const std::string& name : {std::string(""), folder + "/", folder}) {
        message_scope messages;
        int shown = 0;
        editor_test::form_driver driver([&](QDialog& form) {
            auto& dialog = dynamic_cast<TdlgNewDB&>(form);
            dialog.edtName->setText(QString::fromStdString(name));
            dialog.btnOK->click();
            // Counts the dialogs, so that a refusal that closed the dialog and opened a second one
            // would show up as 2.
            ++shown;
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            return dialog.result();
        });
        frame->CreateEmptyDB_Execute();
        EXPECT_EQ(shown, 1);
        // Comparing the whole list also proves that each refusal gives exactly one message.
        EXPECT_EQ(messages.texts(), strings{name.empty() ? "You must choose a project folder."
                                                         : "You must choose a new project folder."})
            << name;
        EXPECT_EQ(project_folder(), folder);
    }
}

TEST_F(Maintenance, DecliningTheOverwriteCreatesNothing)
{
    add_boreholes();
    make();
    std::string other = test_env::make_folder("Other");
    // With the slash left on, filename() would be empty, and the question below could not be
    // compared with the project's name.
    other.pop_back();  // its final "/"
    const std::string name = fs::path(other).filename().string();
    // The content is no database at all, so finding it unchanged later shows that the file was
    // neither replaced nor written to.
    test_env::write_file(database_file_of(other), "keep me");
    message_scope messages;
    messages.answer = dialog_result::cancel;
    new_project(other);
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "The Project '" + name + "' already exists.  Overwrite it?");
    EXPECT_EQ(test_env::read_file(database_file_of(other)), "keep me");
    // Declining also leaves the open project alone: same folder, with its table active and both
    // boreholes in it.
    EXPECT_EQ(project_folder(), folder);
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 2);
}

TEST_F(Maintenance, BackupsAreNumberedInTheBackupFolder)
{
    add_boreholes();
    make();
    message_scope messages;
    // The first backup goes through the menu action and the second calls the method directly, so
    // the action's connection is tested too.
    frame->maintenance_action("Backup_")->trigger();
    // Deleting Bravo between the two backups makes their contents differ, which shows that 001 is
    // a new copy and that 000 was not overwritten.
    sql("DELETE FROM Location WHERE BhId = 2");
    frame->Backup_Execute();
    const std::string first = backup("000"), second = backup("001");
    EXPECT_EQ(integrity(first), "ok");
    EXPECT_EQ(integrity(second), "ok");
    EXPECT_EQ(sqlite_rows(first, "SELECT Name FROM Location ORDER BY BhId"), (strings{"Alpha", "Bravo"}));
    EXPECT_EQ(sqlite_rows(second, "SELECT Name FROM Location ORDER BY BhId"), strings{"Alpha"});
    EXPECT_TRUE(dm->qLocation.active());
}

// After make_backups the boreholes tell which file a database came from: 000 to 011 hold Alpha and
// Bravo, 012 holds Alpha alone, and the open database holds Alpha, Golf and Hotel.
struct Restore : Maintenance {
    // Backups 000 to 012 of Proj (012 holds one borehole), and backups of
    // other projects beside them.
    // A copy of the open project's file with every commit in it: the
    // write-ahead log is moved into the file before the file is copied.
    void copy_open_database(const std::string& to)
    {
        ASSERT_TRUE(dm->connection().execute("PRAGMA wal_checkpoint(TRUNCATE)")) << dm->connection().last_error();
        // Without options copy_file throws if the target exists, so make_backups can run only once
        // for a project folder.
        fs::copy_file(database(), to);
    }
    void make_backups()
    {
        add_boreholes();
        const std::string backups = folder + "/Backup";
        fs::create_directories(backups);
        for (int n = 0; n < 12; ++n) {
            char number[8];
            std::snprintf(number, sizeof number, "%03d", n);
            copy_open_database(backup(number));
        }
        sql("DELETE FROM Location WHERE BhId = 2");
        copy_open_database(backup("012"));
        sql("INSERT INTO Location (BhId, Name) VALUES (7, 'Golf'), (8, 'Hotel')");
        // The second name starts like this project's and has the higher number 013. Were it taken
        // for one of its backups, it would sort after 012 and be the one preselected.
        for (const std::string& other : {std::string("/Other000.sqlite"), "/" + stem() + "X013.sqlite"})
            copy_open_database(backups + other);
        // Comes after the last change to the rows, so that the frame works on the three boreholes
        // now in the file.
        make();
    }
};

TEST_F(Restore, ListsThisProjectsBackupsAndPreselectsTheLast)
{
    make_backups();
    message_scope messages;
    messages.answer = dialog_result::yes;
    editor_test::form_driver driver([&](QDialog& form) {
        auto& dialog = dynamic_cast<TdlgRestore&>(form);
        strings names;
        for (int i = 0; i < dialog.lbxFiles->count(); ++i) names.push_back(dialog.lbxFiles->item(i)->text().toStdString());
        // Twelve from the loop and 012 make 13; the two files of other projects are not counted.
        EXPECT_EQ(names.size(), 13u);
        EXPECT_EQ(names.front(), stem() + "000.sqlite");
        EXPECT_EQ(names.back(), stem() + "012.sqlite");
        EXPECT_EQ(dialog.selected(), stem() + "012.sqlite");
        dialog.btnOk->click();
        return dialog.result();
    });
    frame->maintenance_action("RestoreDatabase_")->trigger();
    // An ASSERT, because the next line reads the first question.
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].text, "Would you like to save a copy of the current database before replacing it "
                                          "with:\r" + backup("012"));
    // The safety copy holds the database as it was; the database is the
    // backup's, open again.
    const std::string safety = backup("012.bak");
    EXPECT_EQ(integrity(safety), "ok");
    EXPECT_EQ(sqlite_rows(safety, "SELECT Name FROM Location ORDER BY BhId"), (strings{"Alpha", "Golf", "Hotel"}));
    EXPECT_EQ(sqlite_rows(database(), "SELECT Name FROM Location ORDER BY BhId"), strings{"Alpha"});
    ASSERT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 1);
}

TEST_F(Restore, AFailedSafetyCopyStopsTheRestore)
{
    make_backups();
    // A folder where the safety copy should go: the copy cannot be made.
    fs::create_directories(backup("012.bak") + "/x");
    message_scope messages;
    messages.answer = dialog_result::yes;
    editor_test::form_driver driver(editor_test::press_ok);
    frame->RestoreDatabase_Execute();
    EXPECT_EQ(sqlite_rows(database(), "SELECT Name FROM Location ORDER BY BhId"), (strings{"Alpha", "Golf", "Hotel"}));
    EXPECT_EQ(messages.messages.back().first, dialog_kind::error);
    // After the failure the project must be usable again, with its three boreholes and not the
    // single one of backup 012.
    ASSERT_TRUE(dm->qLocation.active());
    EXPECT_EQ(dm->qLocation.record_count(), 3);
}

TEST_F(Restore, NothingToRestoreOrNothingSelected)
{
    make();
    {
        message_scope messages;
        editor_test::form_driver driver(editor_test::form_driver::no_form, editor_test::press_ok);
        frame->RestoreDatabase_Execute();
        EXPECT_EQ(messages.texts(), strings{"There are no Backups to restore."});
    }
    make_backups();
    message_scope messages;
    editor_test::form_driver driver([&](QDialog& form) {
        auto& dialog = dynamic_cast<TdlgRestore&>(form);
        dialog.lbxFiles->clearSelection();
        // A list widget keeps its current item apart from the selection, and the dialog opens with
        // the last backup preselected, so both are cleared.
        dialog.lbxFiles->setCurrentItem(nullptr);
        dialog.btnOk->click();
        EXPECT_TRUE(dialog.isVisible());
        // The refused OK leaves the dialog open, so it has to be cancelled for
        // RestoreDatabase_Execute to return.
        return editor_test::press_cancel(dialog);
    });
    frame->RestoreDatabase_Execute();
    EXPECT_EQ(messages.texts(), strings{"Please select a file to restore.\rThe largest number should be the most recent."});
    EXPECT_EQ(dm->qLocation.record_count(), 3) << "Cancel restores nothing";
}

TEST_F(Maintenance, SaveAsWritesACompactedCopy)
{
    add_boreholes();
    make();
    const std::string saves = test_env::make_folder("save_as");
    // Chosen with .txt on purpose: the copy is expected as copy.sqlite, so the command has to
    // replace the extension itself.
    const std::string chosen = saves + "copy.txt";
    // Answers in place of a file dialog and checks what the command asks for. Only EXPECT works
    // here, since ASSERT cannot be used in a function that returns a value.
    boreholemanager_hooks().choose_save_file = [&](const std::string& title, const std::string&, const std::string& ext,
                                                   const std::string& start) {
        EXPECT_EQ(title, "Choose Database name to Save As");
        EXPECT_EQ(ext, "sqlite");
        EXPECT_EQ(start, folder);
        return chosen;
    };
    message_scope messages;
    frame->SaveAs_Execute();
    const std::string copy = saves + "copy.sqlite";
    EXPECT_EQ(integrity(copy), "ok");
    EXPECT_EQ(sqlite_rows(copy, "SELECT count(*) FROM Location"), strings{"2"});
    // Save As only writes a copy; the open project stays the same one.
    EXPECT_EQ(project_folder(), folder);
    // An existing copy is replaced only when the question is answered OK.
    sql("DELETE FROM Location");
    messages.answer = dialog_result::cancel;
    frame->SaveAs_Execute();
    EXPECT_EQ(messages.questions.back().text, "The database '" + copy + "' exists, delete it?");
    // The open database has no boreholes by now, so a count of 2 proves that the old copy is still
    // there.
    EXPECT_EQ(sqlite_rows(copy, "SELECT count(*) FROM Location"), strings{"2"});
    messages.answer = dialog_result::ok;
    frame->SaveAs_Execute();
    EXPECT_EQ(sqlite_rows(copy, "SELECT count(*) FROM Location"), strings{"0"});
}

} // namespace
