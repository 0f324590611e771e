#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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
