// The 64-bit integer and the prefix readers of file numbers: what they take
// and refuse, the same under the point locale and under the comma locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

class FileNumberReaders : public ::testing::Test {
protected:
    void TearDown() override { test_env::reset_services(); }
};

TEST_F(FileNumberReaders, SixtyFourBitIntegersTakeBlanksAndASignOnly)
{
    struct row {
        const char* text;
        bool ok;
        int64_t value;
    };
    const row rows[] = {
        {"35", true, 35},
        {" -7 ", true, -7},
        {"+12", true, 12},
        {"4294967296", true, 4294967296LL},  // beyond 32 bits
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},
        {"-9223372036854775809", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"+-5", false, 0},
        {"- 5", false, 0},
        {"3,5", false, 0},
        {"3.5", false, 0},
        {"1.000", false, 0},  // grouping is never a file form
        {"3e2", false, 0},
        {"0x10", false, 0},
        {"12 rows", false, 0},
        {"\t1", false, 0},
    };
    std::vector<std::string> expected;
    for (const row& r : rows) expected.push_back(r.text + std::string(" -> ") + (r.ok ? std::to_string(r.value) : "42"));
    const auto [point, comma] = test_locales::read_in_both_locales([&] {
        std::vector<std::string> got;
        for (const row& r : rows) {
            int64_t v = 42;  // a refused text leaves the value
            read_file_integer64(r.text, v);
            got.push_back(r.text + std::string(" -> ") + std::to_string(v));
        }
        return got;
    });
    EXPECT_EQ(point, expected);
    EXPECT_EQ(comma, expected);
}

TEST_F(FileNumberReaders, PrefixReadTakesTheLongestNumberAtTheStart)
{
    struct row {
        const char* text;
        bool ok;
        double value;
        std::size_t used;
    };
    const row rows[] = {
        {"12.5 m", true, 12.5, 4},
        {"-3e2x", true, -300, 4},
        {"1.5e+", true, 1.5, 3},  // an "e" without digits is not its exponent
        {"7E", true, 7, 1},
        {"2e-3,", true, 0.002, 4},
        {"+.25", true, 0.25, 4},
        {"5.", true, 5, 2},
        {"12,5", true, 12, 2},  // a comma is no decimal point in a file
        {"0.1 0.2", true, 0.1, 3},
        {"1e-400", true, 0, 6},  // below the range of doubles: zero
        {"", false, 0, 0},
        {".", false, 0, 0},
        {"+", false, 0, 0},
        {"-e5", false, 0, 0},
        {" 5", false, 0, 0},  // blanks are the caller's to skip
        {"abc", false, 0, 0},
        {"inf", false, 0, 0},
        {"nan", false, 0, 0},
        {"1e400", false, 0, 0},
    };
    const auto outcome = [](const char* text, bool ok, double v, std::size_t used) {
        return text + std::string(" -> ") + (ok ? format_file_real_exact(v) + " of " + std::to_string(used) : "refused");
    };
    std::vector<std::string> expected;
    for (const row& r : rows) expected.push_back(outcome(r.text, r.ok, r.value, r.used));
    const auto [point, comma] = test_locales::read_in_both_locales([&] {
        std::vector<std::string> got;
        for (const row& r : rows) {
            double v = 42;
            std::size_t used = 99;
            const bool ok = read_file_real_prefix(r.text, v, used);
            // A refusal leaves both outputs as they were.
            if (!ok && (v != 42 || used != 99)) got.push_back(std::string(r.text) + " changed the outputs");
            got.push_back(outcome(r.text, ok, v, used));
        }
        return got;
    });
    EXPECT_EQ(point, expected);
    EXPECT_EQ(comma, expected);
}

TEST_F(FileNumberReaders, PrefixReadGivesTheSameDoubleAsTheWholeReader)
{
    // The prefix is read by the whole-text reader: the same rounding.
    for (const char* text : {"0.1", "100.5", "2.2250738585072014e-308", "1.7976931348623157e308",
                             "0.30000000000000004", "123456789012345678901234567890"}) {
        SCOPED_TRACE(text);
        double whole = 0, prefix = 1;
        std::size_t used = 0;
        ASSERT_TRUE(read_file_real(text, whole));
        ASSERT_TRUE(read_file_real_prefix(std::string(text) + ";", prefix, used));
        EXPECT_EQ(prefix, whole);
        EXPECT_EQ(used, std::string(text).size());
    }
}

} // namespace
