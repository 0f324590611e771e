// The long real form of the model files.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/number_text.h"

namespace {

TEST(LongReal, HandWorkedValues)
{
    const struct {
        long double value;
        const char* text;
    } cases[] = {
        {100.0L, " 1.00000000000000E+0002"},
        {-1e27L, "-1.00000000000000E+0027"},
        {0.0L, " 0.00000000000000E+0000"},
        {0.1L, " 1.00000000000000E-0001"},
        {-2.5L, "-2.50000000000000E+0000"},
        {1.0L / 3.0L, " 3.33333333333333E-0001"},
        // 15 significant digits: the 16th rounds the 15th up, carrying into
        // the exponent.
        {9.9999999999999996L, " 1.00000000000000E+0001"},
        {123456789012345.6L, " 1.23456789012346E+0014"},
        {1e-300L, " 1.00000000000000E-0300"},
        {1e4000L, " 1.00000000000000E+4000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_long_real(c.value), c.text) << static_cast<double>(c.value);
        EXPECT_EQ(format_long_real(c.value).size(), 23u);
    }
    EXPECT_EQ(format_long_real(std::nanl("")), "                    NAN");
    EXPECT_EQ(format_long_real(-HUGE_VALL), "                   -INF");
}

// The C library's "%.14LE" in the C locale, widened to four exponent
// digits, is an independent maker of the same text; doubles read back
// from it to within the 15 digits kept.
TEST(LongReal, AgreesWithPrintfAndReadsBack)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14LE", static_cast<long double>(value));
        std::string expected = buf;
        if (expected[0] != '-') expected.insert(0, " ");
        const std::size_t e = expected.find('E');
        while (expected.size() - e - 2 < 4) expected.insert(e + 2, "0");
        const std::string ours = format_long_real(value);
        ASSERT_EQ(ours, expected) << value;
        const double back = std::strtod(ours.c_str(), nullptr);
        ASSERT_LE(std::fabs(back - value), std::fabs(value) * 1e-14) << ours;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
