// The long real form of the model files.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The writer for many numbers gives format_long_real's bytes: hand-worked
// texts (signs, zeros, the null value, the ends of the double range,
// subnormals, carries into the exponent, exact halves at the fifteenth
// digit, which go to the even digit), not-finite values, and doubles of
// every exponent from random bit patterns.
TEST(LongReal, WriterOfManyNumbersGivesTheSameBytes)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, "-0.00000000000000E+0000"},
        {-1e27, "-1.00000000000000E+0027"},
        {1.0 / 3.0, " 3.33333333333333E-0001"},
        {-2.0 / 3.0, "-6.66666666666667E-0001"},
        {9.9999999999999996, " 1.00000000000000E+0001"},
        {999999999999999.5, " 1.00000000000000E+0015"},
        {1234567890123455.0, " 1.23456789012346E+0015"},
        {1234567890123465.0, " 1.23456789012346E+0015"},
        {1000000000000005.0, " 1.00000000000000E+0015"},
        {1000000000000015.0, " 1.00000000000002E+0015"},
        {0.1, " 1.00000000000000E-0001"},
        {1.7976931348623157e308, " 1.79769313486232E+0308"},
        {-2.2250738585072014e-308, "-2.22507385850720E-0308"},
        {4.9406564584124654e-324, " 4.94065645841247E-0324"},
        {1e-310, " 9.99999999999997E-0311"},
        {123.456, " 1.23456000000000E+0002"},
        {-7.0, "-7.00000000000000E+0000"},
    };
    char buf[long_real_width + 8];
    for (const auto& c : cases) {
        const std::string written(buf, write_long_real(buf, c.value));
        EXPECT_EQ(written, c.text) << c.value;
        EXPECT_EQ(written, format_long_real(c.value)) << c.value;
    }
    for (const double value : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(std::string(buf, write_long_real(buf, value)), format_long_real(value));

    std::mt19937_64 random(114);
    for (int i = 0; i < 200000; ++i) {
        const uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        char* end = write_long_real(buf, value);
        ASSERT_EQ(end - buf, static_cast<std::ptrdiff_t>(long_real_width)) << value;
        ASSERT_EQ(std::string(buf, end), format_long_real(value)) << value;
    }
}

} // namespace
