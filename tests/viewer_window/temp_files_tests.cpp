// The viewer's private temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "tests/support/test_env.h"
#include "viewer/window/viewer_temp_files.h"

namespace fs = std::filesystem;

namespace {

class ViewerTempFiles : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so files left in the folder don't take names
    // in the next test.
    void TearDown() override
    {
        remove_viewer_temp_folder();
        test_env::reset_services();
    }
};

TEST_F(ViewerTempFiles, PrivateFolderAndExclusiveFiles)
{
    const std::string folder = viewer_temp_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file-type bits; what remains must be read, write and search for the owner
    // and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string a = temp_file_name("dxf_import");
    const std::string b = temp_file_name("dxf_import");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path().string() + "/", folder);
    // Just the first three letters of "dxf_import" begin the name, which is why the later call
    // with "dxf" meets the same names.
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "dxf");
    EXPECT_EQ(fs::path(a).extension(), ".tmp");
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_EQ(fs::file_size(a), 0u);

    // Names that someone made meanwhile are skipped, never reused: their
    // files keep what they hold.
    const unsigned long n = std::stoul(fs::path(b).stem().string().substr(3), nullptr, 16);
    std::vector<std::string> taken;
    // The part of b's name after "dxf" is a hexadecimal number n. Creating the files for n + 1 to
    // n + 3 blocks the next three candidates, so the call below has to step over them.
    for (unsigned long k = n + 1; k <= n + 3; ++k) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%lx", k);
        taken.push_back(folder + "dxf" + hex + ".tmp");
        test_env::write_file(taken.back(), "keep");
    }
    const std::string c = temp_file_name("dxf");
    ASSERT_FALSE(c.empty());
    for (const std::string& t : taken) {
        EXPECT_NE(c, t);
        EXPECT_EQ(test_env::read_file(t), "keep");
    }
}

TEST_F(ViewerTempFiles, UniqueNamesCreateNothing)
{
    const std::string folder = viewer_temp_folder();
    const std::string first = unique_temp_file_name("Frame3", ".bmp");
    EXPECT_EQ(first, folder + "Frame3.bmp");
    // Only a name is handed out. The test must write the file itself before the next call can see
    // that name as taken.
    EXPECT_FALSE(fs::exists(first));
    test_env::write_file(first, "x");
    EXPECT_EQ(unique_temp_file_name("Frame3", ".bmp"), folder + "Frame30.bmp");
    test_env::write_file(folder + "Frame30.bmp", "x");
    EXPECT_EQ(unique_temp_file_name("Frame3", ".bmp"), folder + "Frame31.bmp");
    // Values 1 to 9 use up the one-digit suffixes left after Frame30. The value 10 makes Frame310,
    // which doesn't stand in the way of the suffix a.
    for (int i = 1; i <= 10; ++i) test_env::write_file(folder + "Frame3" + std::to_string(i) + ".bmp", "x");
    // 0 to 9 taken, then hexadecimal a.
    EXPECT_EQ(unique_temp_file_name("Frame3", ".bmp"), folder + "Frame3a.bmp");
}

TEST_F(ViewerTempFiles, RemovedFolderIsMadeAgain)
{
    const std::string first = viewer_temp_folder();
    // Puts a file in the folder, so the removal below has to cope with one that isn't empty.
    temp_file_name("abc");
    remove_viewer_temp_folder();
    EXPECT_FALSE(fs::exists(first));
    const std::string second = viewer_temp_folder();
    EXPECT_TRUE(fs::is_directory(second));
}

} // namespace
