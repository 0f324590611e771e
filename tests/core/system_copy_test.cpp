/*
 * Checks how an existing file is moved aside before a copy, how packed DOS times turn into day
 * numbers, and how the old settings file is treated. Each test works in a folder of its own and
 * looks at the disk afterwards, since the returned name alone would not show that a file had
 * moved. The settings test supplies the question and the notice as callbacks, records what passes
 * through them, and compares the return value, the files left over and the texts for each answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/system_copy.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(SystemCopy, BackupNamesTakeTheFirstFreeNumber)
{
    const std::string folder = test_env::make_folder("backups");
    EXPECT_EQ(backup_existing_file(folder + "Colors.tab"), "") << "no file, no backup";
    test_env::write_file(folder + "Colors.tab", "one");
    // The number goes before the extension and the original is renamed, not copied, so the next
    // write starts a new file. With 001 taken, the second call has to go on to 002 and leave "one"
    // in the first backup.
    EXPECT_EQ(backup_existing_file(folder + "Colors.tab"), folder + "Colors_backup_001.tab");
    test_env::write_file(folder + "Colors.tab", "two");
    EXPECT_EQ(backup_existing_file(folder + "Colors.tab"), folder + "Colors_backup_002.tab");
    EXPECT_EQ(test_env::read_file(folder + "Colors_backup_001.tab"), "one");
    EXPECT_FALSE(fs::exists(folder + "Colors.tab"));
    test_env::write_file(folder + "README", "x");
    EXPECT_EQ(backup_existing_file(folder + "README"), folder + "README_backup_001");
}

TEST(SystemCopy, DosTimesAndTheirDayNumbers)
{
    // 1 January 2000 is day 36526 after 30 December 1899.
    EXPECT_DOUBLE_EQ(dos_time_to_day_number(to_dos_time(2000, 1, 1, 0, 0, 0)), 36526.0);
    EXPECT_DOUBLE_EQ(dos_time_to_day_number(to_dos_time(2000, 1, 1, 12, 0, 0)), 36526.5);
    // An afternoon and a morning of the same day round to different days.
    const double morning = std::nearbyint(dos_time_to_day_number(to_dos_time(2026, 12, 15, 9, 0, 0)));
    // 9:00 is 0.375 of a day and rounds down, while 15:00 is 0.625 and rounds up to the next day
    // number.
    const double afternoon = std::nearbyint(dos_time_to_day_number(to_dos_time(2026, 12, 15, 15, 0, 0)));
    EXPECT_NE(morning, afternoon);
    // Seconds are kept in two-second steps.
    EXPECT_EQ(to_dos_time(1980, 1, 1, 0, 0, 59) & 0x1F, 29u);
    EXPECT_EQ(dos_time_to_day_number(0), 0.0) << "a packed time with no month is no date";
}

// The settings question is put by the caller: its answer decides whether
// the old MenuSettings.ini is backed up, deleted or kept, and the copy
// itself shows nothing.
TEST(SystemCopy, TheSettingsQuestionComesFromTheCaller)
{
    struct answer_case {
        const char* name;
        dialog_result answer;
        bool goes_on;
        // Stays false for "no": the old file is gone without a backup, although the copy goes on.
        bool backed_up;
        bool kept;
    };
    const answer_case cases[] = {
        {"yes backs it up", dialog_result::yes, true, true, false},
        {"no deletes it", dialog_result::no, true, false, false},
        {"cancel keeps it and stops", dialog_result::cancel, false, false, true},
    };
    for (const answer_case& c : cases) {
        const std::string folder = test_env::make_folder(std::string("settings ") + c.name);
        test_env::write_file(folder + "MenuSettings.ini", "[MENU]\n");
        message_scope shown;
        std::vector<std::string> asked, told;
        system_copy_calls calls;
        calls.ask_settings_backup = [&](const std::string& question) {
            asked.push_back(question);
            return c.answer;
        };
        calls.tell = [&](const std::string& text) { told.push_back(text); };
        EXPECT_EQ(confirm_settings_replacement(folder, calls), c.goes_on) << c.name;
        // Stops the test on a wrong count, because asked[0] is read next.
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_TRUE(asked[0].starts_with("An existing version of the Orvane menu settings file\r")) << c.name;
        EXPECT_TRUE(asked[0].ends_with("by selecting the Configure / Import Menu Settings option.")) << c.name;
        const std::string backup = folder + "MenuSettings_backup_001.ini";
        EXPECT_EQ(fs::exists(backup), c.backed_up) << c.name;
        EXPECT_EQ(fs::exists(folder + "MenuSettings.ini"), c.kept) << c.name;
        const std::vector<std::string> expected_told =
            c.backed_up ? std::vector<std::string>{"Your old menu settings have been saved as ...\r\r" + backup}
                        : std::vector<std::string>{};
        EXPECT_EQ(told, expected_told) << c.name;
        EXPECT_TRUE(shown.messages.empty() && shown.questions.empty()) << c.name << ": nothing is shown by the copy";
    }

    // Without an existing file nothing is asked.
    const std::string empty = test_env::make_folder("settings none");
    system_copy_calls calls;
    bool asked = false;
    calls.ask_settings_backup = [&](const std::string&) {
        asked = true;
        // Cancel would also turn the result to false, so an unwanted question fails both checks
        // below.
        return dialog_result::cancel;
    };
    EXPECT_TRUE(confirm_settings_replacement(empty, calls));
    EXPECT_FALSE(asked);
}
