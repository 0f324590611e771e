// The dBase table writer's header date: the year byte counts years since
// 1900, as readers of the format take it (this year must not read as a
// year of the 1900s).
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/dbase_table.h"
#include "tests/support/test_env.h"

TEST(DbaseTable, TheHeaderDateIsTodayWithTheYearSince1900)
{
    const std::string file = test_env::make_folder("dbase_date") + "/dated.dbf";
    std::time_t before = std::time(nullptr);
    {
        dbase_writer w;
        ASSERT_EQ(w.create(file, {{"NAME", 'C', 10, 0}}), "");
        w.append_record();
        w.set_text(0, "one");
        ASSERT_EQ(w.close(), "");
    }
    const std::string bytes = test_env::read_file(file);
    ASSERT_GT(bytes.size(), 4u);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), local.tm_year);  // 126 in 2026
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), local.tm_mon + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), local.tm_mday);
}
