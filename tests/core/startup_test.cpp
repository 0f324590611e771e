#include <gtest/gtest.h>

#include <filesystem>

#include "core/general_routines.h"
#include "core/globals.h"
#include "core/startup.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(TempFiles, SmallestFreeNumberFromTheFirstFourCharacters)
{
    const std::string folder = test_env::fresh_user_folder();
    test_env::write_file(folder + "ROTA1.tmp", "");
    test_env::write_file(folder + "ROTA2.tmp", "");
    EXPECT_EQ(make_temp_file_name("ROTATE_PLANES"), folder + "ROTA3.tmp");
    // The name is taken at once, so the next caller gets another one.
    EXPECT_EQ(make_temp_file_name("ROTATE_PLANES"), folder + "ROTA4.tmp");
    EXPECT_EQ(make_temp_file_name("~E00"), folder + "~E001.tmp");
    EXPECT_EQ(make_temp_file_name("ab"), folder + "ab1.tmp");
}

TEST(TempFiles, CloseDeletesOnlyTheRunsOwnFiles)
{
    const std::string folder = test_env::fresh_user_folder();
    test_env::write_file(folder + "KEEP1.tmp", "not ours");
    const std::string ours = make_temp_file_name("MINE");
    test_env::write_file(ours, "scratch");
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
    set_global_variables_source([] { return std::string(101, 'C'); });
    EXPECT_TRUE(save_global_variables());
    EXPECT_EQ(test_env::read_file(user_folder + "OV2006.CN1"), std::string(101, 'C'));
    set_global_variables_source(nullptr);
}

TEST(GlobalVariables, AFailureIsReportedAndTheCallerGoesOn)
{
    test_env::fresh_user_folder();
    product_code = "OV2006";
    fs::create_directories(user_folder + "OV2006.CN1/blocked");
    test_env::message_recorder messages;
    EXPECT_FALSE(save_global_variables());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_EQ(messages.messages[0].second.rfind("Unable to save global variables in " + user_folder + "OV2006.CN1 file.", 0), 0u);
}
