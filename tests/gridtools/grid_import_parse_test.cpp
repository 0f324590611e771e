// The number readers of the grid text formats: whole reals, leading reals
// and integers, read the same under the point locale and the comma locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "gridtools/grid_import_parse.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

// Both tests share this teardown, so what one test changes in the services does not reach the
// next.
class GridImportNumbers : public ::testing::Test {
protected:
    void TearDown() override { test_env::reset_services(); }
};

// Every input becomes one line of text holding both readers' results, so a mismatch shows the
// input beside the reading. For "12,5" that line is "12,5: refused / 12".
TEST_F(GridImportNumbers, WholeAndLeadingReals)
{
    using namespace grid_import_text;
    struct row {
        const char* text;
        bool whole_ok;
        bool leading_ok;
        // Compared only for a reader whose flag is true; in the refused rows the 0 is a filler.
        double value;
    };
    const row rows[] = {
        {"12.5", true, true, 12.5},
        {"-1.70141e+38", true, true, -1.70141e38},  // a grid's blank value
        {"+.5", true, true, 0.5},
        {"  3.25 ! note", false, true, 3.25},
        {"100 200", false, true, 100},
        {"7.5e", false, true, 7.5},
        {"12,5", false, true, 12},  // never read as 12.5 nor as 125
        {"1.234,5", false, true, 1.234},
        {"abc", false, false, 0},
        {"", false, false, 0},
        {"inf", false, false, 0},
        {"1e999", false, false, 0},
    };
    // A refused reading is shown as a word, so whatever the reader left in its output variable
    // does not enter the comparison.
    const auto shown = [](bool ok, double v) { return ok ? format_file_real_exact(v) : std::string("refused"); };
    std::vector<std::string> expected;
    for (const row& r : rows)
        expected.push_back(r.text + std::string(": ") + shown(r.whole_ok, r.value) + " / " + shown(r.leading_ok, r.value));
    const auto [point, comma] = test_locales::read_in_both_locales([&] {
        std::vector<std::string> got;
        for (const row& r : rows) {
            double whole = 0, leading = 0;
            const bool whole_ok = parse_real(r.text, whole);
            const bool leading_ok = parse_leading_real(r.text, leading);
            got.push_back(r.text + std::string(": ") + shown(whole_ok, whole) + " / " + shown(leading_ok, leading));
        }
        return got;
    });
    EXPECT_EQ(point, expected);
    EXPECT_EQ(comma, expected);
}

TEST_F(GridImportNumbers, IntegersOfSixtyFourBits)
{
    using namespace grid_import_text;
    int64_t v = 0;
    EXPECT_TRUE(parse_int("+12", v));
    EXPECT_EQ(v, 12);
    // Below the 32-bit minimum of -2147483648, so a reader that went through a 32-bit integer
    // would fail here.
    EXPECT_TRUE(parse_int("-5000000000", v));
    EXPECT_EQ(v, -5000000000LL);
    // Lives to the end of the test, so the refusals below run under it and the two readings above
    // do not. The last text has 20 digits, one more than the largest int64_t.
    const test_locales::german_numbers german;
    for (const char* bad : {"", "+", "1.0", "1e3", "1,000", "1.000", "12x", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        // Set again on every pass: a refused text must leave the caller's value as it was.
        v = 7;
        EXPECT_FALSE(parse_int(bad, v));
        EXPECT_EQ(v, 7);
    }
}

} // namespace
