/*
 * Runs the file helpers against real files and processes: copying and deleting, starting programs,
 * building file names, reading memo blocks and version numbers, storing custom colours and judging
 * what may be opened. The fixture gives a test its own folder, which also serves as
 * program_folder, and a recorder for message boxes. Copying and memo loading return an io_error
 * for the caller to show, so their tests also expect the recorder to stay empty. Deleting,
 * run_program and the version query raise their own boxes, and there the recorded text is
 * compared.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/build_info.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/status.h"
#include "platform/system_info.h"
#include "tests/support/test_env.h"
#include "tests/support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder and a message recorder for each test; program_folder
// points at the folder (for the memos file).
struct file_fixture : ::testing::Test {
    // Ends with a separator, since path() appends the name directly.
    std::string folder;
    // Held by pointer so that SetUp and TearDown decide when recording starts and ends.
    std::unique_ptr<message_scope> recorder;

    void SetUp() override
    {
        batch_mode = false;
        folder = test_env::make_folder("files");
        program_folder = folder;
        recorder = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        // Ended by hand, because the member's own destructor would run only after TearDown, when
        // the services have already been reset.
        recorder.reset();
        test_env::reset_services();
    }
    std::vector<std::string> messages() const { return recorder->texts(); }
    std::string path(const std::string& name) const { return folder + name; }
    // Lists the names directly inside the folder, subfolders included. They are sorted because
    // directory iteration has no defined order. Tests compare the whole list, so a temporary file
    // left behind by a copy makes them fail.
    std::vector<std::string> folder_names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Gives a repeatable pattern that contains every byte value once the size reaches 256, because 131
// is odd and its multiples run through all remainders of 256. The first bytes are 7, 138 and 13,
// so a CR comes up at once and any text conversion during a copy would show.
std::string binary_bytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------
// Copying

using FileRoutinesCopy = file_fixture;

TEST_F(FileRoutinesCopy, MissingSourceIsReportedAndTouchesNothing)
{
    const std::string source = path("missing.grd"), destination = path("old.grd");
    test_env::write_file(destination, "old contents");
    const io_error failure = copy_file(source, destination);
    EXPECT_EQ(failure.code, io_error_code::not_found);
    EXPECT_EQ(failure.text, "No source: Unable to copy " + source + " file to " + destination + ".  " + source +
                                " file does not exist.");
    EXPECT_TRUE(messages().empty()) << "the caller shows the error";
    EXPECT_EQ(test_env::read_file(destination), "old contents");

    // The second call has no old destination. Its result is not looked at; what counts is that a
    // failed copy leaves no new, empty file.
    const std::string fresh = path("fresh.grd");
    copy_file(source, fresh);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"old.grd"}));
}

TEST_F(FileRoutinesCopy, ReadOnlyDestinationIsReplacedByAWritableCopy)
{
    const std::string source = path("source.dat"), destination = path("dest.dat");
    const std::string bytes = binary_bytes(200000);
    test_env::write_file(source, bytes);
    test_env::write_file(destination, "old");
    // Both files are read-only: the source must not pass its mode on to the copy, and the old
    // destination must not block its own replacement.
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(destination, fs::perms::owner_read);
    // Moved 30 hours back, so that a copy stamped with the present time cannot match by chance.
    const auto source_time = fs::last_write_time(source) - std::chrono::hours(30);
    fs::last_write_time(source, source_time);

    EXPECT_FALSE(copy_file(source, destination).failed());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(test_env::read_file(destination), bytes);
    const fs::perms p = fs::status(destination).permissions();
    EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(p & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec), fs::perms::none);
    EXPECT_EQ(fs::last_write_time(destination), source_time);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"dest.dat", "source.dat"}));
}

TEST_F(FileRoutinesCopy, CopyOntoItselfKeepsTheFile)
{
    const std::string file = path("self.txt");
    test_env::write_file(file, "keep me");
    // Opening the destination for writing would empty the source before it is read, as both are
    // the same file.
    EXPECT_FALSE(copy_file(file, file).failed());
    EXPECT_EQ(test_env::read_file(file), "keep me");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"self.txt"}));
}

TEST_F(FileRoutinesCopy, DestinationInsideAFileFails)
{
    const std::string source = path("source.txt"), not_a_folder = path("plain.txt");
    test_env::write_file(source, "data");
    test_env::write_file(not_a_folder, "I am a file");
    // A plain file stands where the path needs a folder, so the destination cannot be created
    // although the source is fine.
    const std::string destination = not_a_folder + "/out.txt";
    const io_error failure = copy_file(source, destination);
    EXPECT_EQ(failure.code, io_error_code::cannot_write);
    EXPECT_EQ(failure.text, "CopyFile Error: Unable to copy " + source + " to " + destination + ".");
    EXPECT_EQ(test_env::read_file(not_a_folder), "I am a file");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"plain.txt", "source.txt"}));
}

TEST_F(FileRoutinesCopy, DestinationThatIsAFolderStaysAndNoTemporaryRemains)
{
    const std::string source = path("source.txt"), destination = path("sub");
    test_env::write_file(source, "data");
    fs::create_directory(destination);
    // The folder is given a file, so that its removal or replacement would be noticed.
    test_env::write_file(destination + "/inside.txt", "inside");
    const io_error failure = copy_file(source, destination);
    EXPECT_EQ(failure.text.rfind("CopyFile Error: ", 0), 0u);
    EXPECT_EQ(test_env::read_file(destination + "/inside.txt"), "inside");
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"source.txt", "sub"}));
}

TEST_F(FileRoutinesCopy, SourceThatIsAFolderFails)
{
    const std::string source = path("a_folder"), destination = path("dest.txt");
    fs::create_directory(source);
    test_env::write_file(destination, "old");
    const io_error failure = copy_file(source, destination);
    // The source exists, so this is reported as a failed copy and not as not_found.
    EXPECT_EQ(failure.code, io_error_code::cannot_write);
    EXPECT_EQ(failure.text, "CopyFile Error: Unable to copy " + source + " to " + destination + ".");
    EXPECT_EQ(test_env::read_file(destination), "old");
}

// A write that fails half-way (the file size limit stops it, as a full
// disk would): the old destination must stay byte for byte.
TEST_F(FileRoutinesCopy, FailedWriteLeavesTheOldDestinationByteIdentical)
{
    const std::string source = path("big.grd"), destination = path("dest.grd");
    const std::string old_bytes = binary_bytes(1000) + "old";
    test_env::write_file(source, binary_bytes(300000));
    test_env::write_file(destination, old_bytes);

    // Declared outside the block because the limit has to end before the checks, while the result
    // is needed after it.
    io_error copied;
    {
        // The limit of 65536 bytes is well below the 300000 of the source, so writing starts
        // normally and breaks off part of the way.
        const file_size_limit limit(65536);
        copied = copy_file(source, destination);
    }

    EXPECT_EQ(copied.code, io_error_code::cannot_write);
    EXPECT_EQ(copied.text, "CopyFile Error: Unable to copy " + source + " to " + destination + ".");
    EXPECT_EQ(test_env::read_file(destination), old_bytes);
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"big.grd", "dest.grd"}));
}

TEST_F(FileRoutinesCopy, DeleteReportsAFailureAndIgnoresAMissingFile)
{
    delete_file(path("nothing.tmp"));
    EXPECT_TRUE(messages().empty());

    // A folder that is not empty cannot be erased, not even by root.
    const std::string busy = path("busy.tmp");
    fs::create_directory(busy);
    test_env::write_file(busy + "/x", "x");
    delete_file(busy);
    ASSERT_EQ(messages().size(), 1u);
    // Error 39 is "directory not empty" on Linux. Only the text up to the first CR is compared;
    // what follows it is left open.
    EXPECT_EQ(messages()[0].rfind("Warning: Unable to delete \"" + busy + "\" file (I/O Error #39).\r", 0), 0u);
    EXPECT_EQ(recorder->messages[0].first, dialog_kind::information);
    EXPECT_TRUE(fs::exists(busy + "/x"));
}

// ---------------------------------------------------------------------------
// Starting programs

namespace {

// A python program that writes its arguments after the first, each
// followed by a NUL byte, to the file named by the first, and renames
// it into place when complete.
const char* argument_recorder =
    "import os,sys\n"
    "d=sys.argv[1]\n"
    "open(d+'.part','wb').write(b''.join(os.fsencode(a)+b'\\0' for a in sys.argv[2:]))\n"
    "os.rename(d+'.part',d)\n";

// Splits the recorded bytes at the NULs. Each argument ends with one, so an empty argument
// survives as an empty string: "a", NUL, NUL gives "a" and "". Bytes after the last NUL are
// dropped.
std::vector<std::string> recorded_arguments(const std::string& file)
{
    const std::string bytes = test_env::read_file(file);
    std::vector<std::string> out;
    std::string current;
    for (char c : bytes) {
        if (c == '\0') {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return out;
}

// Values that would change if a shell or a joined command line came between: "two words" would be
// split, "$HOME" and "*" expanded, and the empty one would vanish.
const std::vector<std::string> awkward_arguments = {
    "two words", "\"quoted\"", "it's", "a;b", "x && rm -rf y", "$HOME", "*", "", "back\\slash", " lead", "Grün"};

// Whether the process exists and has not ended (a zombie has ended).
bool process_alive(long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself contain blanks or a ")", so the search
    // runs from the end. The state letter is two places further: in "77 (sh) Z 1" the parenthesis
    // is at index 6 and the Z at 8.
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

} // namespace

using FileRoutinesPrograms = file_fixture;

TEST_F(FileRoutinesPrograms, AStartFailureShowsTheErrorNumber)
{
    const std::string not_executable = path("notes.txt");
    test_env::write_file(not_executable, "plain text");
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
    // On Linux, 2 means no such file and 13 permission denied. The second case has no slash and is
    // searched for in PATH; a folder cannot be executed, so it gives 13 like the text file.
    struct { std::string program; int error; } cases[] = {
        {"/nonexistent/ov-no-such-program", 2},
        {"ov-no-such-program-in-path", 2},
        {not_executable, 13},
        {folder, 13},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the message at index 0 belongs to the present program.
        recorder->messages.clear();
        EXPECT_FALSE(run_program(c.program, {"arg"})) << c.program;
        ASSERT_EQ(messages().size(), 1u) << c.program;
        EXPECT_EQ(messages()[0], "Unabled to execute " + c.program + ".  Error#" + std::to_string(c.error) + ".");
        EXPECT_EQ(recorder->messages[0].first, dialog_kind::error);
    }
}

TEST_F(FileRoutinesPrograms, WaitingOnAMissingProgramGivesFalseQuietly)
{
    // Unlike run_program, the waiting call reports a failed start only through its result.
    EXPECT_FALSE(shell_execute_and_wait("/nonexistent/ov-no-such-program", {}, 0));
    EXPECT_FALSE(shell_execute_and_wait("", {}, 0));
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileRoutinesPrograms, ArgumentsReachAWaitedForProgramUnchanged)
{
    const std::string out = path("args.bin");
    // With -c, Python puts "-c" itself into sys.argv[0]. The output file is therefore argv[1], and
    // the arguments under test start at argv[2].
    std::vector<std::string> args = {"-c", argument_recorder, out};
    args.insert(args.end(), awkward_arguments.begin(), awkward_arguments.end());
    ASSERT_TRUE(shell_execute_and_wait("python3", args, 60000));
    EXPECT_EQ(recorded_arguments(out), awkward_arguments);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileRoutinesPrograms, ArgumentsReachAStartedProgramUnchanged)
{
    const std::string out = path("args.bin");
    std::vector<std::string> args = {"-c", argument_recorder, out};
    args.insert(args.end(), awkward_arguments.begin(), awkward_arguments.end());
    ASSERT_TRUE(run_program("/usr/bin/python3", args));
    EXPECT_TRUE(messages().empty());
    // run_program does not wait; the file appears once the program ran.
    for (int i = 0; i < 3000 && !fs::exists(out); ++i) wait_ms(10);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(recorded_arguments(out), awkward_arguments);
}

TEST_F(FileRoutinesPrograms, WaitingEndsWithTheProgram)
{
    // True means that the program ended, not that it succeeded: exit code 3 still gives true. The
    // next call shows that a time of 0 is not an immediate time-out, as a program running for 0.2
    // seconds is waited for.
    EXPECT_TRUE(shell_execute_and_wait("/bin/sh", {"-c", "exit 3"}, 0));
    EXPECT_TRUE(shell_execute_and_wait("/bin/sh", {"-c", "sleep 0.2"}, 0));
    EXPECT_TRUE(shell_execute_and_wait("/bin/sh", {"-c", "sleep 0.2"}, 60000));
}

TEST_F(FileRoutinesPrograms, ATimeOutEndsTheProgramAndWhatItStarted)
{
    const std::string own = path("own.pid"), started = path("started.pid");
    // The shell records its own id and that of a program it started in
    // the background, then waits for it.
    const std::string script = "sleep 120 & echo $! > '" + started + "'; echo $$ > '" + own + "'; wait";
    EXPECT_FALSE(shell_execute_and_wait("/bin/sh", {"-c", script}, 1500));
    // The script writes this file after the other one, so its presence shows that both ids were
    // recorded before the time ran out.
    ASSERT_TRUE(fs::exists(own)) << "the shell did not start within the time-out";
    const long shell_pid = std::atol(test_env::read_file(own).c_str());
    const long sleep_pid = std::atol(test_env::read_file(started).c_str());
    // atol gives 0 for text without a number. There is no process 0 under /proc, so process_alive
    // would call it ended and the checks below would pass without testing anything.
    ASSERT_GT(shell_pid, 0);
    ASSERT_GT(sleep_pid, 0);
    // No grace period here: the shell was started by the call itself and has to be gone when that
    // returns.
    EXPECT_FALSE(process_alive(shell_pid));
    // The background program is ended too; its end is collected by
    // whoever adopted it, so allow that a moment.
    for (int i = 0; i < 500 && process_alive(sleep_pid); ++i) wait_ms(10);
    EXPECT_FALSE(process_alive(sleep_pid));
}

TEST(FileRoutinesWait, WaitsAtLeastTheTimeAndPumpsEvents)
{
    // Static, so that the lambda can use it without a capture. The separate assignment is needed
    // when the test runs more than once in a process, since the initializer takes effect only the
    // first time.
    static int pumps = 0;
    pumps = 0;
    core_hooks().event_pump = [] { ++pumps; };
    const auto start = std::chrono::steady_clock::now();
    wait_ms(50);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    core_hooks().event_pump = nullptr;
    EXPECT_GE(elapsed, std::chrono::milliseconds(50));
    // More than one call within 50 ms shows that the wait is divided into short pieces and does
    // not block in a single sleep.
    EXPECT_GT(pumps, 1);
}

// ---------------------------------------------------------------------------
// Names, help contexts, column combos

TEST(FileRoutinesNames, MakeFileNameDropsOnlyTheForbiddenCharacters)
{
    // Forbidden characters are removed from both parts and the extension, not replaced: "a:b"
    // becomes "ab". The underscore is written even when the second part is empty, giving "Bohrung
    // Ü-3_.dat". A slash is added only after a folder that is not empty and lacks one.
    struct { const char *folder, *part1, *part2, *extension, *expected; } cases[] = {
        {"/data", "a:b", "c|d", "grd", "/data/ab_cd.grd"},
        {"/data/", "a:b", "c|d", "grd", "/data/ab_cd.grd"},
        {"/data", "\"*/:<>\\|Unit", "Top", "grd", "/data/Unit_Top.grd"},
        {"/data", "what?", "it's #1 & more", "dat", "/data/what?_it's #1 & more.dat"},
        {"/data", "tab\there", "new\nline\x7f", "grd", "/data/tabhere_newline.grd"},
        {"/data", "Bohrung Ü-3", "", "dat", "/data/Bohrung Ü-3_.dat"},
        {"/data", "a", "b", "g/r:d", "/data/a_b.grd"},
        {"", "a", "b", "grd", "a_b.grd"},
        // The folder is taken as it stands.
        {"/my:data", "a", "b", "grd", "/my:data/a_b.grd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_file_name(c.folder, c.part1, c.part2, c.extension), c.expected) << c.part1;
}

TEST(FileRoutinesNames, HelpContextsOfFileKinds)
{
    struct { const char *extension, *lowered; int context; } cases[] = {
        {"atd", "atd", 1008}, {"ATD", "atd", 1008}, {"Grd", "grd", 769}, {"mod", "mod", 773},
        {"TEM", "tem", 116},  {"wrl", "wrl", 704},  {"txt", "txt", 0},   {"*", "*", 0},
        {"exe", "exe", 0},    {"", "", 0},          {".grd", ".grd", 0},
    };
    for (const auto& c : cases) {
        // A copy of its own, because the function lowers the extension in place as well as
        // returning the number. Unknown kinds give 0, and so does a known one written with its
        // dot.
        std::string extension = c.extension;
        EXPECT_EQ(help_context_for_extension(extension), c.context) << c.extension;
        EXPECT_EQ(extension, c.lowered);
    }
}

TEST(FileRoutinesNames, ColumnComboItemsAndSelection)
{
    const std::vector<std::string> titles = {"#", "Easting", "", "Depth"};
    const std::vector<std::string> items = {"Easting", "Column 2", "Depth"};
    // Column 0, titled "#", is not offered, so item i stands for column i + 1 and column 2 selects
    // item 1. An empty title is shown by its number. A column past the end selects the last item,
    // as 7 does here, and zero or less selects nothing.
    struct { int column, selected; } cases[] = {{1, 0}, {2, 1}, {3, 2}, {7, 2}, {0, -1}, {-4, -1}};
    for (const auto& c : cases) {
        const column_combo_fill fill = column_combo_items(titles, c.column);
        EXPECT_EQ(fill.items, items);
        EXPECT_EQ(fill.selected, c.selected) << c.column;
    }
    const column_combo_fill empty = column_combo_items({"#"}, 3);
    EXPECT_TRUE(empty.items.empty());
    EXPECT_EQ(empty.selected, -1);
}

// ---------------------------------------------------------------------------
// Memo blocks and the case-insensitive file names

using FileRoutinesMemo = file_fixture;

TEST_F(FileRoutinesMemo, BlocksAreFoundInTheTablesFolderWhateverItsCase)
{
    fs::create_directory(path("TABLES"));
    const std::string file = path("TABLES/Memos.TXT");
    // Mixes CR LF, LF and lone CR line ends in one file, together with one byte in the Windows
    // code page, so each block tests a different way of reading.
    test_env::write_file(file,
                         "free text\r\n<intro>\r\nFirst line\r\n\r\n  indented <b>\r\n</intro>\r\n"
                         "<other>\nnot this\n</other>\n<intro> \nnot this either\n"
                         "<cp1252>\nGr\xfcn\n</cp1252>\n<mac>\rone\r\rtwo\r</mac>\r"
                         "<open>\nrest 1\nrest 2");
    EXPECT_EQ(memos_file_name(), file);

    // Starts with old contents, to show that loading replaces the memo and does not add to it.
    std::vector<std::string> memo = {"stale"};
    EXPECT_FALSE(load_memo_text(memo, "intro").failed());
    // Blank lines and leading blanks are kept, and the "<b>" inside a line is treated as ordinary
    // text.
    EXPECT_EQ(memo, (std::vector<std::string>{"First line", "", "  indented <b>"}));

    load_memo_text(memo, "cp1252");
    EXPECT_EQ(memo, (std::vector<std::string>{"Grün"}));

    load_memo_text(memo, "mac");  // lone CR line ends
    EXPECT_EQ(memo, (std::vector<std::string>{"one", "", "two"}));

    // Without a closing tag the rest of the file is delivered and an error is returned as well, so
    // a failure does not imply an empty memo.
    io_error failure = load_memo_text(memo, "open");
    EXPECT_EQ(memo, (std::vector<std::string>{"rest 1", "rest 2"}));
    EXPECT_EQ(failure.code, io_error_code::bad_format);
    EXPECT_EQ(failure.text, "Unable to locate </open> in " + file + ".");

    failure = load_memo_text(memo, "absent");
    EXPECT_TRUE(memo.empty());
    EXPECT_EQ(failure.text, "Unable to locate <absent> in " + file + ".");
    EXPECT_TRUE(messages().empty()) << "the caller shows the error";
}

TEST_F(FileRoutinesMemo, NoMemosFileLeavesTheMemoEmptyAndSilent)
{
    std::vector<std::string> memo = {"stale"};
    // A missing file is not counted as a failure, while a missing block in an existing file is.
    EXPECT_FALSE(load_memo_text(memo, "intro").failed());
    EXPECT_TRUE(memo.empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileRoutinesMemo, CaseInsensitiveNamesPreferTheExactSpelling)
{
    // Two folders whose names differ only in case need a file system that tells them apart.
    fs::create_directories(path("Tables"));
    fs::create_directories(path("tables"));
    test_env::write_file(path("tables/memos.txt"), "lower");
    test_env::write_file(path("Tables/MEMOS.txt"), "upper");
    EXPECT_EQ(find_file_ignoring_case(folder, "tables/memos.txt"), path("tables/memos.txt"));
    // The choice is made part by part: "Tables" matches exactly and is taken, and only inside it
    // is the case of the file name ignored. The exact "memos.txt" in the other folder is not
    // considered.
    EXPECT_EQ(find_file_ignoring_case(folder, "Tables/memos.txt"), path("Tables/MEMOS.txt"));
    // A missing part keeps the given spelling from there on.
    EXPECT_EQ(find_file_ignoring_case(folder, "Tables/New/Wizard_01.txt"), path("Tables/New/Wizard_01.txt"));
}

// ---------------------------------------------------------------------------
// Version information

using FileRoutinesVersion = file_fixture;

TEST_F(FileRoutinesVersion, OwnExecutableCarriesTheBuildVersion)
{
    // Starting values that the call has to overwrite, so an output left untouched would show.
    int major = 9, minor = 9, release = 9, build = 9;
    std::string text = "x";
    get_file_version(executable_path(), major, minor, release, build, false, text);
    // The version text of the build with missing numbers as 0.
    std::string expected = program_version();
    while (std::count(expected.begin(), expected.end(), '.') < 3) expected += ".0";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
                  std::to_string(build),
              expected);
    EXPECT_GT(major, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileRoutinesVersion, FilesWithoutVersionAndMissingFiles)
{
    int major = 0, minor = 5, release = 5, build = 5;
    std::string text = "x";
    get_file_version("/bin/sh", major, minor, release, build, true, text);
    // -2 stands for a file that exists but carries no version, -1 further down for an empty name
    // or a missing file. The true passed here suppresses the message that the same query gives
    // with false.
    EXPECT_EQ(major, -2);
    EXPECT_EQ(minor + release + build, 0);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(messages().empty());

    get_file_version("/bin/sh", major, minor, release, build, false, text);
    EXPECT_EQ(major, -2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "WIN ERROR 61: failure getting version size for /bin/sh.");

    for (const std::string& name : {std::string(), path("missing.exe")}) {
        minor = release = build = 5;
        get_file_version(name, major, minor, release, build, false, text);
        EXPECT_EQ(major, -1) << name;
        EXPECT_EQ(minor + release + build, 0);
    }
    // Still the one message from before: a missing file is told by -1 alone, even when messages
    // are wanted.
    EXPECT_EQ(messages().size(), 1u);
}

// ---------------------------------------------------------------------------
// Custom colours

using FileRoutinesCustomColours = file_fixture;

TEST_F(FileRoutinesCustomColours, FileTextHasOneHexColourPerLine)
{
    custom_colour_set colours{};
    colours.fill(0xFFFFFF);
    colours[0] = 0x0000FF;   // red: red sits in the lowest byte
    colours[1] = 0x123456;   // red 0x56, green 0x34, blue 0x12
    colours[15] = 0;
    const std::string text = custom_colours_to_text(colours);
    std::string expected = "#FF0000\n#563412\n";
    for (int i = 2; i < 15; ++i) expected += "#FFFFFF\n";
    expected += "#000000\n";
    EXPECT_EQ(text, expected);
}

TEST_F(FileRoutinesCustomColours, ReadingKeepsColoursOfBadOrMissingLines)
{
    custom_colour_set colours{};
    colours.fill(0x111111);
    custom_colours_from_text("#ff0000\r\n  #00FF00  \r\nnonsense\r\n#12345\r\n\r\n#0000fg\r\n#000080", colours);
    EXPECT_EQ(colours[0], 0x0000FF);
    EXPECT_EQ(colours[1], 0x00FF00);
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(colours[i], 0x111111) << i;
    EXPECT_EQ(colours[6], 0x800000);
    for (int i = 7; i < custom_colour_count; ++i) EXPECT_EQ(colours[i], 0x111111) << i;

    // Lone CR line ends, as an old Macintosh editor writes them.
    colours.fill(0x111111);
    custom_colours_from_text("#ff0000\r#00FF00\r", colours);
    EXPECT_EQ(colours[0], 0x0000FF);
    EXPECT_EQ(colours[1], 0x00FF00);
    EXPECT_EQ(colours[2], 0x111111);

    // Lines beyond the sixteenth are ignored.
    std::string many;
    // Twenty lines for sixteen colours, so the last four have no place to go.
    for (int i = 0; i < 20; ++i) many += "#010203\n";
    custom_colours_from_text(many, colours);
    EXPECT_EQ(colours[15], 0x030201);
}

TEST_F(FileRoutinesCustomColours, SaveAndReadBackThroughTheUserFolder)
{
    test_env::fresh_user_folder();
    // With no file in the new user folder, reading returns false and must leave the caller's
    // colours alone.
    custom_colour_set untouched{};
    untouched.fill(7);
    EXPECT_FALSE(read_custom_colours(untouched));
    EXPECT_EQ(untouched[0], 7);

    custom_colour_set colours{};
    // Gives sixteen different colours without a carry between the bytes; the largest, for 15, is
    // 0x0F1E2D.
    for (int i = 0; i < custom_colour_count; ++i) colours[i] = i * 0x010203;
    ASSERT_FALSE(save_custom_colours(colours).failed());
    EXPECT_EQ(custom_colours_file_name(), user_folder + "CustColor.Txt");
    custom_colour_set back{};
    ASSERT_TRUE(read_custom_colours(back));
    EXPECT_EQ(back, colours);

    // A file of another case is found (and replaced) under its name.
    fs::rename(user_folder + "CustColor.Txt", user_folder + "custcolor.txt");
    EXPECT_EQ(custom_colours_file_name(), user_folder + "custcolor.txt");
    back.fill(0);
    ASSERT_TRUE(read_custom_colours(back));
    EXPECT_EQ(back, colours);
}

// ---------------------------------------------------------------------------
// What the open action may be given

using FileRoutinesShellTarget = file_fixture;

TEST_F(FileRoutinesShellTarget, DocumentsAndWebPagesOnlyAreAllowed)
{
    // Writes a file, sets its permissions and returns its full path, so that a name, its contents
    // and its mode can be combined freely.
    const auto make = [&](const std::string& name, const std::string& bytes, fs::perms perms) {
        test_env::write_file(path(name), bytes);
        fs::permissions(path(name), perms);
        return path(name);
    };
    const fs::perms plain = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const fs::perms executable = plain | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const std::string pdf = make("report.pdf", "%PDF-1.4\n", plain);
    const std::string upper = make("REPORT2.PDF", "%PDF-1.4\n", plain);
    const std::string pdf_with_x = make("scan.pdf", "%PDF-1.4\n", executable);
    const std::string script = make("run.sh", "#!/bin/sh\necho hi\n", plain);
    // Has the name of a document but starts as a script and is executable. Together with scan.pdf
    // it shows that neither the extension nor the execute permission settles the matter alone.
    const std::string script_as_pdf = make("evil.pdf", "#!/bin/sh\necho hi\n", executable);
    const std::string program = path("tool");
    fs::copy_file("/bin/echo", program);
    fs::permissions(program, executable);
    const std::string program_as_txt = path("tool.txt");
    fs::copy_file("/bin/echo", program_as_txt);
    fs::permissions(program_as_txt, executable);
    fs::create_symlink(script, path("link.pdf"));
    fs::create_directory(path("folder.pdf"));

    using k = shell_target_kind;
    struct { std::string target; k kind; int result; } cases[] = {
        {pdf, k::local_document, 0},
        {upper, k::local_document, 0},
        {pdf_with_x, k::local_document, 0},
        {"file://" + pdf, k::local_document, 0},
        {"https://www.example.com/support?x=1&y=2", k::web_address, 0},
        {"HTTP://example.com", k::web_address, 0},
        {script, k::refused, 0},
        {script_as_pdf, k::refused, 0},
        {program, k::refused, 0},
        {program_as_txt, k::refused, 0},
        {"/bin/sh", k::refused, 0},
        {"file:///bin/sh", k::refused, 0},
        {"file://" + script, k::refused, 0},
        {"file://otherhost" + pdf, k::refused, 0},
        {path("link.pdf"), k::refused, 0},
        {path("folder.pdf"), k::refused, 0},
        {"javascript:alert(1)", k::refused, 0},
        {"JavaScript:alert(1)", k::refused, 0},
        {"ftp://example.com/report.pdf", k::refused, 0},
        {"data:text/html,<script>alert(1)</script>", k::refused, 0},
        {"smb://server/share/report.pdf", k::refused, 0},
        {"https://", k::refused, 0},
        {path("missing.pdf"), k::refused, 2},
        {path("no_folder/missing.pdf"), k::refused, 3},
        {"", k::refused, 2},
    };
    for (const auto& c : cases) {
        const shell_target t = check_shell_target(c.target);
        EXPECT_EQ(t.kind, c.kind) << c.target;
        EXPECT_EQ(t.shell_result, c.result) << c.target;
        if (t.kind == k::refused) {
            EXPECT_FALSE(t.refusal.empty()) << c.target;
        }
    }
    // The location is the resolved absolute path, the same for the plain name and the file
    // address. The expected value is resolved too, as the test folder may itself be reached
    // through a link.
    EXPECT_EQ(check_shell_target(pdf).location, fs::canonical(pdf).string());
    EXPECT_EQ(check_shell_target("file://" + pdf).location, fs::canonical(pdf).string());
}

TEST_F(FileRoutinesShellTarget, RelativeNamesAreFilesOfTheCurrentFolder)
{
    // The current folder belongs to the whole process. Both targets are checked while it is
    // changed, and it is restored before the expectations so that a failing one cannot leave it
    // changed.
    const fs::path saved = fs::current_path();
    fs::current_path(folder);
    test_env::write_file(path("Untitled.txt"), "report");
    // An existing file is a file even when its name looks like an address.
    test_env::write_file(path("javascript:x.txt"), "report");
    const shell_target plain = check_shell_target("Untitled.txt");
    const shell_target odd = check_shell_target("javascript:x.txt");
    fs::current_path(saved);
    EXPECT_EQ(plain.kind, shell_target_kind::local_document);
    EXPECT_EQ(plain.location, fs::canonical(path("Untitled.txt")).string());
    EXPECT_EQ(odd.kind, shell_target_kind::local_document);
}

TEST(FileRoutinesShellErrors, MessagesOfTheOpenActionResults)
{
    // Results up to 32 are errors and get a text, with the number in it when it is not a known
    // one. 33 is the first that counts as success and gives an empty text, so callers can test for
    // that.
    struct { int result; const char* text; } cases[] = {
        {0, "Not enough memory or resources to open the file."},
        {8, "Not enough memory or resources to open the file."},
        {2, "File not found."},
        {3, "File path not found."},
        {5, "File access denied."},
        {11, "Invalid application."},
        {26, "A file sharing violation has occurred."},
        {27, "Invalid or missing file association."},
        {31, "Invalid or missing file association."},
        {12, "Error 12: unknown shell execute error."},
        {32, "Error 32: unknown shell execute error."},
        {33, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shell_error_text(c.result), c.text) << c.result;
}
