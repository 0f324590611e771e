#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/safe_file_write.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(SafeFileWrite, ReplacesTheFileAndLeavesNoScratchFile)
{
    const std::string folder = test_env::make_folder("safe_write");
    const std::string file = folder + "a.txt";
    test_env::write_file(file, "old");
    ::chmod(file.c_str(), 0640);
    EXPECT_EQ(write_file_safely(file, "new contents"), "");
    EXPECT_EQ(test_env::read_file(file), "new contents");
    struct stat st{};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the old file's permissions are kept";
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(SafeFileWrite, AFailureKeepsTheOldFile)
{
    const std::string folder = test_env::make_folder("safe_write_fail");
    // A target that is a non-empty folder cannot be replaced by a file.
    const std::string target = folder + "taken";
    fs::create_directories(target + "/inside");
    EXPECT_NE(write_file_safely(target, "x"), "");
    EXPECT_TRUE(fs::is_directory(target + "/inside"));
    // A missing folder fails before anything is written.
    EXPECT_NE(write_file_safely(folder + "missing/file.txt", "x"), "");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1) << "no scratch file is left behind";
}

namespace {

std::vector<std::string> folder_names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SafeFileWrite, TheTemporaryNamesItsFileProcessAndMachine)
{
    const std::string folder = test_env::make_folder("safe_write_name");
    std::string temporary, target;
    const int fd = create_replacement_temporary(folder + "plot.vs6", temporary, target);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(target, folder + "plot.vs6");
    const std::string name = fs::path(temporary).filename().string();
    EXPECT_EQ(name.rfind(".plot.vs6.ovtmp-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    long id = 0;
    std::string machine;
    ASSERT_TRUE(parse_replacement_temporary(name, id, machine)) << name;
    EXPECT_EQ(id, ::getpid());
    EXPECT_FALSE(machine.empty());
    fs::remove(temporary);

    struct name_case {
        const char* name;
        bool temporary;
        long id;
        const char* machine;
    };
    const name_case cases[] = {
        {".a.txt.ovtmp-42-box-AbC123", true, 42, "box"},
        {".a.txt.ovtmp-42-build-host-7-zZ9aa0", true, 42, "build-host-7"},
        {".MenuSettings.ini.ovtmp-1-x-000000", true, 1, "x"},
        {"a.txt.ovtmp-42-box-AbC123", false, 0, ""},   // not hidden
        {".a.txt.ovtmp-0-box-AbC123", false, 0, ""},   // no process 0
        {".a.txt.ovtmp-4x2-box-AbC123", false, 0, ""}, // the id is digits
        {".a.txt.ovtmp-42-box-AbC12", false, 0, ""},   // six characters
        {".a.txt.ovtmp-42-box-AbC1.3", false, 0, ""},
        {".a.txt.ovtmp-42--AbC123", false, 0, ""},     // no machine
        {".a.txt.ovtmp-42-AbC123", false, 0, ""},
        {".a.txt.AbC123", false, 0, ""},               // an older form
        {".ovtmp-42-box-AbC123", false, 0, ""},
    };
    for (const name_case& c : cases) {
        long case_id = 0;
        std::string case_machine;
        EXPECT_EQ(parse_replacement_temporary(c.name, case_id, case_machine), c.temporary) << c.name;
        if (c.temporary) {
            EXPECT_EQ(case_id, c.id) << c.name;
            EXPECT_EQ(case_machine, c.machine) << c.name;
        }
    }
}

TEST(SafeFileWrite, TheNextSaveRemovesWhatAKilledSaveOfTheSameFileLeft)
{
    const std::string folder = test_env::make_folder("safe_write_killed");
    const std::string file = folder + "grid.grd";
    test_env::write_file(file, "old");
    const std::string left = fs::path(test_env::replacement_left_by_killed_process(file)).filename().string();
    const std::string other =
        fs::path(test_env::replacement_left_by_killed_process(folder + "other.grd")).filename().string();
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(fs::exists(folder + left));
    EXPECT_EQ(test_env::read_file(file), "old") << "the killed save lost nothing";

    // A save under way in a living process, one of another machine and
    // the user's own files look alike but stay.
    std::string live, target;
    const int fd = create_replacement_temporary(file, live, target);
    ASSERT_GE(fd, 0);
    ::close(fd);
    long id = 0;
    std::string machine;
    ASSERT_TRUE(parse_replacement_temporary(left, id, machine));
    const std::string foreign = ".grid.grd.ovtmp-" + std::to_string(id) + "-" + machine + "x-AbC123";
    test_env::write_file(folder + foreign, "another machine's");
    test_env::write_file(folder + ".grid.grd.AbC123", "the user's");

    EXPECT_EQ(write_file_safely(file, "new"), "");
    EXPECT_EQ(test_env::read_file(file), "new");
    std::vector<std::string> expected = {foreign, ".grid.grd.AbC123", fs::path(live).filename().string(), other,
                                         "grid.grd"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_names(folder), expected) << "only the dead process's temporary of grid.grd went";
    fs::remove(live);
    // The other file's leftover goes with that file's next save.
    EXPECT_EQ(write_file_safely(folder + "other.grd", "x"), "");
    EXPECT_FALSE(fs::exists(folder + other));
    remove_dead_replacement_temporaries(folder);
    EXPECT_TRUE(fs::exists(folder + foreign));
}

TEST(SafeFileWrite, ASymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    const std::string folder = test_env::make_folder("safe_write_link");
    fs::create_directories(folder + "real");
    test_env::write_file(folder + "real/settings.ini", "old");
    ::chmod((folder + "real/settings.ini").c_str(), 0600);
    struct link_case {
        const char* link;
        const char* points_to;
    };
    const link_case cases[] = {
        {"relative.ini", "real/settings.ini"},
        {"absolute.ini", ""},                 // the full path of real/settings.ini
        {"chain.ini", "relative.ini"},        // a link to a link
    };
    int round = 0;
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string link = folder + c.link;
        fs::create_symlink(*c.points_to ? fs::path(c.points_to) : fs::path(folder + "real/settings.ini"), link);
        const std::string text = "round " + std::to_string(++round);
        EXPECT_EQ(replacement_target(link), fs::path(folder + "real/settings.ini").lexically_normal().string());
        ASSERT_EQ(write_file_safely(link, text), "");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
        EXPECT_EQ(test_env::read_file(folder + "real/settings.ini"), text);
        struct stat st{};
        ::stat((folder + "real/settings.ini").c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The temporary stood beside the target, and nothing is left of it.
    EXPECT_EQ(folder_names(folder + "real"), std::vector<std::string>{"settings.ini"});
    // A link whose target is not there yet makes the target.
    fs::create_symlink("real/new.ini", folder + "dangling.ini");
    ASSERT_EQ(write_file_safely(folder + "dangling.ini", "made"), "");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "dangling.ini")));
    EXPECT_EQ(test_env::read_file(folder + "real/new.ini"), "made");
}

// The replacement for writers that write a file by its name: the old file
// stays whole while the temporary is written, a commit puts the new bytes
// in its place with its permissions, and a replacement left uncommitted
// or failing leaves the old file and no temporary.
TEST(SafeFileWrite, AReplacementByNameKeepsTheOldFileUntilItsCommit)
{
    const std::string folder = test_env::make_folder("replacement");
    const std::string file = folder + "table.dbf";
    test_env::write_file(file, "old");
    ::chmod(file.c_str(), 0640);
    {
        file_replacement r(file);
        ASSERT_TRUE(r.ready()) << r.failure();
        EXPECT_EQ(fs::path(r.temporary()).parent_path(), fs::path(file).parent_path());
        EXPECT_EQ(fs::file_size(r.temporary()), 0u) << "made empty, for writers that want a new file";
        test_env::write_file(r.temporary(), "new");
        EXPECT_EQ(test_env::read_file(file), "old") << "the old file is whole until the commit";
        EXPECT_EQ(r.commit(), "");
        EXPECT_EQ(r.commit(), "the file was not prepared") << "a second commit does nothing";
    }
    EXPECT_EQ(test_env::read_file(file), "new");
    struct stat st{};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"table.dbf"});

    {
        file_replacement r(file);
        ASSERT_TRUE(r.ready());
        test_env::write_file(r.temporary(), "abandoned");
    }
    EXPECT_EQ(test_env::read_file(file), "new") << "an uncommitted replacement changes nothing";
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"table.dbf"});

    // The rename fails onto a non-empty folder: the reason is given, the
    // folder stays and the temporary goes.
    const std::string taken = folder + "taken";
    fs::create_directories(taken + "/inside");
    {
        file_replacement r(taken);
        ASSERT_TRUE(r.ready());
        EXPECT_NE(r.commit(), "");
    }
    EXPECT_TRUE(fs::is_directory(taken + "/inside"));
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"table.dbf", "taken"}));
    // A folder that does not exist: no temporary can be made.
    file_replacement missing(folder + "missing/file.txt");
    EXPECT_FALSE(missing.ready());
    EXPECT_NE(missing.failure(), "");
    EXPECT_NE(missing.commit(), "");
}

namespace {

// A set of replacements of the files in folder, each temporary holding
// its file's new text.
struct replacement_set {
    std::vector<std::unique_ptr<file_replacement>> owned;
    std::vector<file_replacement*> files;
    replacement_set(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& news)
    {
        for (const auto& [name, text] : news) {
            owned.push_back(std::make_unique<file_replacement>(folder + name));
            files.push_back(owned.back().get());
            if (owned.back()->ready()) test_env::write_file(owned.back()->temporary(), text);
        }
    }
};

} // namespace

// A set is replaced whole or not at all: whichever member fails (made,
// renamed), every old file keeps its contents, a file that did not exist
// before does not exist after, no temporary is left, and the failing file
// is named.
TEST(SafeFileWrite, ASetOfFilesIsReplacedWholeOrNotAtAll)
{
    const std::string folder = test_env::make_folder("replacement_set");
    test_env::write_file(folder + "a.shp", "old shp");
    test_env::write_file(folder + "a.shx", "old shx");
    {
        replacement_set set(folder, {{"a.shp", "new shp"}, {"a.shx", "new shx"}, {"a.dbf", "new dbf"}});
        std::string failed = "stale";
        EXPECT_EQ(commit_replacements(set.files, failed), "");
        EXPECT_EQ(failed, "");
    }
    EXPECT_EQ(test_env::read_file(folder + "a.shp"), "new shp");
    EXPECT_EQ(test_env::read_file(folder + "a.shx"), "new shx");
    EXPECT_EQ(test_env::read_file(folder + "a.dbf"), "new dbf");
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"a.dbf", "a.shp", "a.shx"}));

    // The last rename fails (a folder is in the way of "b.dbf"), after the
    // first two files were put in place: both are taken back.
    fs::create_directories(folder + "b.dbf/inside");
    test_env::write_file(folder + "b.shp", "old b shp");
    {
        replacement_set set(folder, {{"b.shp", "new b shp"}, {"b.shx", "new b shx"}, {"b.dbf", "new b dbf"}});
        std::string failed;
        EXPECT_NE(commit_replacements(set.files, failed), "");
        EXPECT_EQ(failed, folder + "b.dbf");
        for (file_replacement* f : set.files) EXPECT_FALSE(f->ready()) << "every temporary is removed";
    }
    EXPECT_EQ(test_env::read_file(folder + "b.shp"), "old b shp");
    EXPECT_FALSE(fs::exists(folder + "b.shx")) << "a file new to the folder goes again";
    EXPECT_TRUE(fs::is_directory(folder + "b.dbf/inside"));

    // A member whose folder is missing is never made: nothing is renamed.
    {
        replacement_set set(folder, {{"a.shp", "lost"}, {"missing/a.dbf", "lost"}});
        std::string failed;
        EXPECT_NE(commit_replacements(set.files, failed), "");
        EXPECT_EQ(failed, folder + "missing/a.dbf");
    }
    EXPECT_EQ(test_env::read_file(folder + "a.shp"), "new shp");
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"a.dbf", "a.shp", "a.shx", "b.dbf", "b.shp"}));
}

// A writer through the descriptor: what it wrote is what the commit puts
// in place, and a replacement dropped with its descriptor open leaves the
// old file and no temporary.
TEST(SafeFileWrite, AReplacementWrittenThroughItsDescriptor)
{
    const std::string folder = test_env::make_folder("replacement_descriptor");
    const std::string file = folder + "copy.txt";
    test_env::write_file(file, "old");
    {
        file_replacement r(file);
        ASSERT_GE(r.descriptor(), 0);
        ASSERT_EQ(::write(r.descriptor(), "abandoned", 9), 9);
    }
    EXPECT_EQ(test_env::read_file(file), "old");
    file_replacement r(file);
    ASSERT_EQ(::write(r.descriptor(), "written", 7), 7);
    EXPECT_EQ(r.commit(), "");
    EXPECT_EQ(r.descriptor(), -1);
    EXPECT_EQ(test_env::read_file(file), "written");
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"copy.txt"});
}

// A whole file comes back byte for byte (zero bytes, CR LF and all); what
// cannot be opened, or is no regular file, gives nothing and is told from
// a file that was opened but not read.
TEST(SafeFileWrite, AWholeFileIsReadOnceOrNotAtAll)
{
    const std::string folder = test_env::make_folder("whole_read");
    std::string bytes = "first\r\nsecond";
    bytes.push_back('\0');
    bytes += std::string(70000, 'x') + "\xff";
    test_env::write_file(folder + "a.bin", bytes);
    test_env::write_file(folder + "empty.txt", "");
    fs::create_directories(folder + "sub");
    struct read_case {
        std::string name;
        bool read;
        std::string expected;
    };
    const read_case cases[] = {
        {"a.bin", true, bytes}, {"empty.txt", true, ""}, {"missing.txt", false, ""}, {"sub", false, ""}};
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got = "stale";
        bool opened = true;
        EXPECT_EQ(read_whole_file(folder + c.name, got, opened), c.read);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(opened, c.read) << "opened is true only for a file that could be read";
    }
}

// A file read at offsets gives the bytes of each piece, from several
// threads at once; a piece that reaches past the end, or a file that
// cannot be opened, gives nothing.
TEST(SafeFileWrite, AFileIsReadInPiecesAtTheirOffsets)
{
    const std::string folder = test_env::make_folder("offset_read");
    std::string bytes;
    for (int k = 0; k < 100000; ++k) bytes.push_back(static_cast<char>(k * 31 % 251));
    test_env::write_file(folder + "a.bin", bytes);
    fs::create_directories(folder + "sub");

    file_at_offsets file;
    ASSERT_TRUE(file.open(folder + "a.bin"));
    EXPECT_EQ(file.size(), bytes.size());
    struct piece {
        std::size_t offset, count;
        bool read;
    };
    const piece pieces[] = {{0, 10, true},       {99990, 10, true},  {99990, 11, false}, {100000, 0, true},
                            {100001, 0, false},  {12345, 50000, true}, {0, 100000, true}};
    for (const piece& p : pieces) {
        SCOPED_TRACE(std::to_string(p.offset) + " + " + std::to_string(p.count));
        std::string got(p.count, '?');
        EXPECT_EQ(file.read(p.offset, got.data(), p.count), p.read);
        if (p.read) EXPECT_EQ(got, bytes.substr(p.offset, p.count));
    }
    // Pieces read side by side on threads.
    std::vector<std::string> got(8, std::string(12500, '?'));
    std::vector<std::thread> readers;
    for (std::size_t k = 0; k < got.size(); ++k)
        readers.emplace_back([&, k] { file.read(k * 12500, got[k].data(), 12500); });
    for (std::thread& t : readers) t.join();
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], bytes.substr(k * 12500, 12500)) << k;

    file_at_offsets none;
    EXPECT_FALSE(none.open(folder + "missing.bin"));
    EXPECT_FALSE(none.open(folder + "sub"));
    char c = 0;
    EXPECT_FALSE(none.read(0, &c, 1));
}
