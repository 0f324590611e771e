#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/system_copy.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

TEST(SystemCopy, BackupNamesTakeTheFirstFreeNumber)
{
    const std::string folder = test_env::make_folder("backups");
    EXPECT_EQ(backup_existing_file(folder + "Colors.tab"), "") << "no file, no backup";
    test_env::write_file(folder + "Colors.tab", "one");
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
    const double afternoon = std::nearbyint(dos_time_to_day_number(to_dos_time(2026, 12, 15, 15, 0, 0)));
    EXPECT_NE(morning, afternoon);
    // Seconds are kept in two-second steps.
    EXPECT_EQ(to_dos_time(1980, 1, 1, 0, 0, 59) & 0x1F, 29u);
    EXPECT_EQ(dos_time_to_day_number(0), 0.0) << "a packed time with no month is no date";
}
