// The files the installed tables and dialogs name are installed with the
// program: the help page of every options block of Tables/menus.txt (the
// Help button of its dialog or frame opens it), the pages the help viewer
// falls back on, the local targets of the topic list, the reference
// tables that the default settings name (the samples are copied into the
// user's Samples folder, System/ into the user folder at the first start)
// and the picture of the Calibrate Image sample. The check reads the
// source tree's data folders, which the build copies beside the program
// as they are; a block added to Tables/menus.txt needs its page in Help/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/variable_table.h"
#include "platform/text_encoding.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

struct InstalledFiles : ::testing::Test {
    void SetUp() override
    {
        root = fs::weakly_canonical(fs::path(test_env::data_folder()) / ".." / "..").string() + "/";
        test_env::fresh_user_folder();
        program_folder = root;
    }
    void TearDown() override
    {
        settings_store.reset();
        test_env::reset_services();
    }

    // Records the file as missing, with what names it.
    void expect_file(const std::string& installed, const std::string& named_by)
    {
        std::error_code ec;
        if (!fs::is_regular_file(root + installed, ec)) missing.push_back(installed + "  (" + named_by + ")");
    }

    std::string report() const
    {
        std::string text = std::to_string(missing.size()) + " installed file(s) missing:\n";
        for (const std::string& m : missing) text += "  " + m + "\n";
        return text;
    }

    std::string root;
    std::vector<std::string> missing;
};

} // namespace

TEST_F(InstalledFiles, EveryHelpTopicOfTheOptionsBlocksIsAPageOfTheHelpFolder)
{
    message_scope messages;
    const menu_definition_file menus = menu_definition_file::read(root + "Tables/menus.txt");
    int blocks = 0;
    for (const std::string& line : menus.lines()) {
        const bool dialog = line.starts_with("["), frame = line.starts_with("<");
        const size_t close = line.find(dialog ? ']' : '>');
        if ((!dialog && !frame) || close == std::string::npos) continue;
        const std::string name = line.substr(1, close - 1);
        const menu_definition block = dialog ? read_menu_block(menus, name) : read_frame_block(menus, name);
        ++blocks;
        if (block.help_topic.empty()) {
            missing.push_back("a help topic for " + line.substr(0, close + 1) + " in Tables/menus.txt");
            continue;
        }
        expect_file("Help/" + block.help_topic, "help topic of " + line.substr(0, close + 1) + " in Tables/menus.txt");
    }
    EXPECT_GT(blocks, 0);
    // The contents, and the page of options without a topic of their own.
    expect_file("Help/index.htm", "the help contents");
    expect_file("Help/welcome.htm", "the page of options without a help topic");
    EXPECT_TRUE(missing.empty()) << report();
}

TEST_F(InstalledFiles, TheLocalTargetsOfTheTopicListAreInstalled)
{
    ASSERT_TRUE(fs::is_regular_file(root + "Help/InfoBase.txt"));
    for (const std::string& line : split_lines(decode_file_text(test_env::read_file(root + "Help/InfoBase.txt")))) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        const std::string target = line.substr(bar + 1);
        if (target.starts_with("http://") || target.starts_with("https://")) continue;
        expect_file(fs::path("Help/" + target).lexically_normal().string(), "link of the topic list Help/InfoBase.txt");
    }
    EXPECT_TRUE(missing.empty()) << report();
}

TEST_F(InstalledFiles, TheTablesOfTheDefaultSettingsAndTheCalibrationSampleAreInstalled)
{
    message_scope messages;
    core_hooks().create_default_settings = [] { create_default_settings(); };
    ASSERT_FALSE(open_settings().failed());
    std::string samples = samples_folder();
    if (!samples.ends_with("/")) samples += "/";
    const std::vector<std::string> keys = settings_store->key_names("TABLES");
    EXPECT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        const std::string file = settings_store->read_string("TABLES", key, "");
        const std::string named_by = "default of TABLES " + key;
        if (file.starts_with(samples))
            expect_file("Samples/" + file.substr(samples.size()), named_by);
        else if (file.starts_with(user_folder))
            expect_file("System/" + file.substr(user_folder.size()), named_by);
        else
            missing.push_back(file + "  (" + named_by + ": neither in the samples nor in the user folder)");
    }
    // The picture that Tools > Calibrate Image opens.
    expect_file("Samples/tank_farm_airphoto.bmp", "the Calibrate Image sample");
    EXPECT_TRUE(missing.empty()) << report();
}
