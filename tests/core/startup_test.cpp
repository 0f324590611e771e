/*
 * Checks how temporary files are named and removed, how the global variables record is saved, and
 * what a start clears away after killed runs. Tests run against folders that test_env makes for
 * them and look at the files left on disk, not at return values alone. They share process-wide
 * state (user_folder, product_code, settings_store, the core hooks), so the folder has to be made
 * before a routine that works in it is called. The start tests lay out leftovers, may take the
 * folder's lock as a second program would, call claim_user_folder() and compare what is gone with
 * what is kept.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/startup.h"
#include "platform/safe_file_write.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

// The prefix is cut to four characters and gets the lowest number that is free on disk: with
// ROTA1.tmp and ROTA2.tmp present, ROTATE_PLANES gives ROTA3.tmp.
TEST(TempFiles, SmallestFreeNumberFromTheFirstFourCharacters)
{
    const std::string folder = test_env::fresh_user_folder();
    test_env::write_file(folder + "ROTA1.tmp", "");
    test_env::write_file(folder + "ROTA2.tmp", "");
    EXPECT_EQ(make_temp_file_name("ROTATE_PLANES"), folder + "ROTA3.tmp");
    // The name is taken at once, so the next caller gets another one.
    EXPECT_EQ(make_temp_file_name("ROTATE_PLANES"), folder + "ROTA4.tmp");
    // A prefix of four characters stays whole, so ~E00 and the number 1 read as ~E001. A shorter
    // one is not padded: ab gives ab1.tmp.
    EXPECT_EQ(make_temp_file_name("~E00"), folder + "~E001.tmp");
    EXPECT_EQ(make_temp_file_name("ab"), folder + "ab1.tmp");
}

TEST(TempFiles, CloseDeletesOnlyTheRunsOwnFiles)
{
    const std::string folder = test_env::fresh_user_folder();
    // The name has the shape make_temp_file_name() hands out, but this run did not get it from
    // there, so the name alone must not condemn the file.
    test_env::write_file(folder + "KEEP1.tmp", "not ours");
    const std::string ours = make_temp_file_name("MINE");
    test_env::write_file(ours, "scratch");
    // Lies in the working directory, outside the user folder; the close must not reach it. The
    // test removes it by hand at the end.
    const std::string cwd_file = fs::current_path().string() + "/user_data_e2e_check.tmp";
    test_env::write_file(cwd_file, "the user's");
    delete_temp_files();
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(folder + "KEEP1.tmp"));
    EXPECT_TRUE(fs::exists(cwd_file));
    fs::remove(cwd_file);
}

TEST(TempFiles, MatchingFilesByMask)
{
    const std::string folder = test_env::make_folder("mask");
    // The mask ignores case: B.TMP goes with *.tmp.
    for (const char* n : {"a.tmp", "B.TMP", "c.txt"}) test_env::write_file(folder + n, "");
    delete_matching_files(folder, "*.tmp");
    EXPECT_FALSE(fs::exists(folder + "a.tmp"));
    EXPECT_FALSE(fs::exists(folder + "B.TMP"));
    EXPECT_TRUE(fs::exists(folder + "c.txt"));
}

TEST(GlobalVariables, WritesTheRecordOf101Bytes)
{
    test_env::fresh_user_folder();
    product_code = "OV2006";
    // The hook supplies the record's bytes. They have to arrive in the file unchanged, 101 of
    // them, with no line end added.
    core_hooks().global_variables = [] { return std::string(101, 'C'); };
    EXPECT_TRUE(save_global_variables());
    EXPECT_EQ(test_env::read_file(user_folder + "OV2006.CN1"), std::string(101, 'C'));
    // The hook outlives the test, so it is cleared here.
    core_hooks().global_variables = nullptr;
}

TEST(GlobalVariables, AFailureIsReportedAndTheCallerGoesOn)
{
    test_env::fresh_user_folder();
    product_code = "OV2006";
    // A folder that is not empty stands at the file's path, so no file can be opened for writing
    // there or renamed onto it, whatever rights the test runs with.
    fs::create_directories(user_folder + "OV2006.CN1/blocked");
    message_scope messages;
    EXPECT_FALSE(save_global_variables());
    // An ASSERT, because the lines below index the first message and must not run on an empty
    // list.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    // rfind() from position 0 can match only at the start, so a result of 0 means the message
    // begins with this text. The reason that follows is left open here.
    EXPECT_EQ(messages.messages[0].second.rfind("Unable to save global variables in " + user_folder + "OV2006.CN1 file.", 0), 0u);
}

// ------------------------------------------------------------ what killed runs leave

namespace {
// Stands for another program that holds the user folder: a lock of its
// own on the folder's lock file.
struct other_program {
    int fd = -1;
    other_program()
    {
        // The lock file may not exist yet in a fresh folder, hence O_CREAT.
        fd = ::open((user_folder + "Instances.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        EXPECT_GE(fd, 0);
        // A shared lock lets several holders coexist but refuses an exclusive one. flock() ties
        // the lock to the open file, not the process, so this descriptor counts as another holder
        // even inside the test's own process.
        EXPECT_EQ(::flock(fd, LOCK_SH), 0);
    }
    // Closing the descriptor drops the lock, so the end of the object's scope is the end of the
    // other program.
    ~other_program() { ::close(fd); }
};

// A user folder as killed runs leave it, with files that are no leftovers.
struct leftovers {
    std::string folder = test_env::fresh_user_folder();
    // Two replacements, each a dot, the target's name, a dot and six characters, and two temporary
    // files that the killed run's record lists.
    std::vector<std::string> stale = {".MenuSettings.ini.AbC123", ".OV2006.CN1.x9Y8z7", "ROTA1.tmp", "~E001.tmp"};
    // Near misses: .tmp files that no record lists, a suffix of more than six characters, and
    // notes.txt, which is listed but is no .tmp file. Six characters at the end are not enough
    // either, as .config.backup shows.
    std::vector<std::string> kept = {"MenuSettings.ini", "MenuItems.tmp", "KEEP1.tmp", ".config.backup",
                                     ".MenuSettings.ini.tooLong7", "notes.txt"};
    leftovers()
    {
        for (const auto& n : stale) test_env::write_file(folder + n, "left");
        for (const auto& n : kept) test_env::write_file(folder + n, "kept");
        // A killed run's record lists its temporary files; a name outside
        // the folder or of another kind is never removed through it.
        test_env::write_file(folder + "TempFiles_4242_1700000000000.lst",
                             folder + "ROTA1.tmp\n" + folder + "~E001.tmp\n" + folder + "notes.txt\n" +
                                 outside + "\n");
        test_env::write_file(outside, "outside");
    }
    // Declared below the constructor but initialised before its body runs, so the record written
    // there already holds this path.
    std::string outside = test_env::make_folder("elsewhere") + "OUT1.tmp";
};
} // namespace

TEST(StaleTemporaries, AStartAloneRemovesWhatKilledRunsLeft)
{
    leftovers l;
    // No other_program is alive here, so the start has the folder to itself, the condition under
    // which the stale files may go.
    claim_user_folder();
    for (const auto& n : l.stale) EXPECT_FALSE(fs::exists(l.folder + n)) << n;
    for (const auto& n : l.kept) EXPECT_EQ(test_env::read_file(l.folder + n), "kept") << n;
    EXPECT_FALSE(fs::exists(l.folder + "TempFiles_4242_1700000000000.lst"));
    EXPECT_TRUE(fs::exists(l.outside));
}

TEST(StaleTemporaries, AStartBesideARunningProgramRemovesNothing)
{
    leftovers l;
    {
        // Must hold its lock before the claim, or the claim would find the folder free and clear
        // it.
        other_program running;
        claim_user_folder();
        for (const auto& n : l.stale) EXPECT_TRUE(fs::exists(l.folder + n)) << n;
        EXPECT_TRUE(fs::exists(l.folder + "TempFiles_4242_1700000000000.lst"));
    }
    // This run holds the folder now: the next start leaves it alone too.
    const int fd = ::open((user_folder + "Instances.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The other program is gone by now, so the refusal comes from the lock that
    // claim_user_folder() still holds. LOCK_NB makes the call fail at once; without it the test
    // would wait for a lock its own process keeps.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

TEST(StaleTemporaries, AnyStartRemovesTheReplacementsOfDeadProcesses)
{
    leftovers l;
    const std::string dead = test_env::replacement_left_by_killed_process(l.folder + "MenuSettings.ini");
    ASSERT_TRUE(fs::exists(dead));
    std::string live, target;
    // Made by this process, which is still running. The descriptor is closed right after the
    // check, so the file has to be spared because its process lives and not because it is open.
    const int fd = create_replacement_temporary(l.folder + "OV2006.CN1", live, target);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        other_program running;
        claim_user_folder();
        EXPECT_FALSE(fs::exists(dead)) << "its process is gone, whoever else runs";
        EXPECT_TRUE(fs::exists(live)) << "a save under way stays";
        // These go when the start is alone; beside another program they stay, since they could be
        // its files.
        for (const auto& n : l.stale) EXPECT_TRUE(fs::exists(l.folder + n)) << n;
        for (const auto& n : l.kept) EXPECT_EQ(test_env::read_file(l.folder + n), "kept") << n;
    }
    fs::remove(live);
}

TEST(StaleTemporaries, AnyStartRemovesADeadRunsReplacementsWhereverItsRecordSaysTheyAre)
{
    leftovers l;
    // An output in a folder of its own, neither the user's nor a project's.
    const std::string elsewhere = test_env::make_folder("exports");
    // The killed run's own record (the child of the fork writes it).
    const std::string record = l.folder + "TempFiles_4243_1700000000001.lst";
    // Set before the helper forks, so that the child inherits it and notes its folder there.
    set_replacement_folder_record(record);
    const std::string dead = test_env::replacement_left_by_killed_process(elsewhere + "section.vsk");
    // Taken back before the live replacement is made below, which keeps this run's own work out of
    // the dead run's record.
    set_replacement_folder_record({});
    ASSERT_TRUE(fs::exists(dead));
    // The record names the folder of the replacement, one to a line, and not the file itself.
    EXPECT_EQ(test_env::read_file(record), fs::path(elsewhere).lexically_normal().string() + "\n");
    std::string live, target;
    const int fd = create_replacement_temporary(elsewhere + "plan.vsk", live, target);
    ASSERT_GE(fd, 0);
    ::close(fd);
    test_env::write_file(elsewhere + "plan.vsk", "the user's");
    // The pass beside another program comes first, so the dead replacement has to go even then.
    // The second pass checks that a start alone spares the live one and the user's file too.
    for (const bool others_run : {true, false}) {
        // Holds the lock in the first pass only, and releases it at the end of that pass.
        std::optional<other_program> running;
        if (others_run) running.emplace();
        claim_user_folder();
        EXPECT_FALSE(fs::exists(dead)) << others_run;
        EXPECT_TRUE(fs::exists(live)) << "a save under way stays";
        EXPECT_EQ(test_env::read_file(elsewhere + "plan.vsk"), "the user's");
    }
    fs::remove(live);
}

TEST(StaleTemporaries, OpeningAProjectRemovesTheReplacementsOfDeadProcessesInItsFolder)
{
    test_env::fresh_user_folder();
    auto saved_settings = std::move(settings_store);
    // An empty store keeps the settings of other tests out of this one; the saved one is moved
    // back at the end.
    settings_store = std::make_unique<ini_store>();
    std::string project = test_env::make_folder("Killed Project");
    // make_folder() ends the path with a slash, while the project folder is compared without one.
    project.pop_back();
    test_env::write_file(database_file_of(project), "");
    test_env::write_file(project + "/map.vs6", "the user's plot");
    const std::string dead = test_env::replacement_left_by_killed_process(project + "/map.vs6");
    ASSERT_TRUE(fs::exists(dead));
    // Answers true without looking at the file, so the empty database file written above is enough
    // to open the project.
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    {
        TGlobalObj global;
        // no
        global.SetProjectFolder(project);
        EXPECT_EQ(global.ProjectFolder(), project);
    }
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_EQ(test_env::read_file(project + "/map.vs6"), "the user's plot");
    settings_store = std::move(saved_settings);
    test_env::reset_services();
}

TEST(FirstStart, TheProjectIsTheSampleMillbrookWhenTheSamplesHoldIt)
{
    // No project named yet: the sample project when it was copied, the
    // samples folder itself otherwise.
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied);
        test_env::fresh_user_folder();
        auto saved_settings = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        const std::string millbrook = samples_folder() + "/Millbrook";
        if (copied) {
            fs::create_directories(millbrook);
            test_env::write_file(database_file_of(millbrook), "");
        }
        {
            TGlobalObj global;
            // Building the object is enough: it has already chosen the folder and stored it in the
            // settings.
            EXPECT_EQ(settings_store->read_string("GENERAL", "PROJECT_FOLDER", ""),
                      copied ? millbrook : samples_folder());
        }
        // Clears away the Millbrook of the first pass, so that the second cannot find it.
        fs::remove_all(samples_folder());
        settings_store = std::move(saved_settings);
    }
    test_env::reset_services();
}

TEST(StaleTemporaries, TheRunsRecordListsItsFilesUntilTheClose)
{
    const std::string folder = test_env::fresh_user_folder();
    const std::string first = make_temp_file_name("PLOT");
    const std::string second = make_temp_file_name("PLOT");
    const std::string record = temp_files_record_name();
    EXPECT_EQ(fs::path(record).parent_path().string() + "/", folder);
    EXPECT_TRUE(is_temp_files_record_name(fs::path(record).filename().string()));
    // Read while the run is still going: the names are on disk as soon as they are given out, in
    // that order, so a run killed at this point leaves a usable list.
    EXPECT_EQ(test_env::read_file(record), first + "\n" + second + "\n");
    delete_temp_files();
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(record));
    // Each name breaks the pattern in one place: no numbers, a letter in the number, another
    // extension, another first word.
    for (const char* name : {"TempFiles_.lst", "TempFiles_12x.lst", "TempFiles_12_3.txt", "Other_12_3.lst"})
        EXPECT_FALSE(is_temp_files_record_name(name)) << name;
}

TEST(GlobalVariables, TheMessageGivesTheSystemsReasonAndThePath)
{
    struct fault {
        const char* what;
        // The errno value whose strerror() text has to close the message.
        int error;
        rlim_t size_limit; // 0: none
        bool folder_in_the_way;
    } faults[] = {
        {"a folder in the file's place", EISDIR, 0, true},
        // Stands for a full disk: the write stops part way.
        {"a write cut off", EFBIG, 50, false},
    };
    product_code = "OV2006";
    core_hooks().global_variables = [] { return std::string(101, 'C'); };
    for (const fault& f : faults) {
        test_env::fresh_user_folder();
        const std::string file = user_folder + "OV2006.CN1";
        if (f.folder_in_the_way) fs::create_directories(file + "/blocked");
        message_scope messages;
        bool saved = false;
        if (f.size_limit > 0) {
            // The record has 101 bytes and the limit is 50, so the write cannot finish and the
            // system gives EFBIG. The limit ends with this block.
            file_size_limit limit(f.size_limit);
            saved = save_global_variables();
        } else {
            saved = save_global_variables();
        }
        EXPECT_FALSE(saved) << f.what;
        ASSERT_EQ(messages.messages.size(), 1u) << f.what;
        // Compared whole, so the path, the two spaces, the system's reason and the final full stop
        // all count.
        EXPECT_EQ(messages.messages[0].second,
                  "Unable to save global variables in " + file + " file.  " + std::strerror(f.error) + ".")
            << f.what;
    }
    core_hooks().global_variables = nullptr;
}
