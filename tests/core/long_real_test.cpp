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

// The writer's bytes for value and -value against format_long_real's.
void writer_agrees_either_sign(double value)
{
    char buf[long_real_width + 8];
    for (const double v : {value, -value}) {
        char* end = write_long_real(buf, v);
        ASSERT_EQ(end - buf, static_cast<std::ptrdiff_t>(long_real_width)) << v;
        ASSERT_EQ(std::string(buf, end), format_long_real(v)) << v;
    }
}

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

// The writer against format_long_real over every binade of the doubles
// (each power of two, its neighbours and a value inside), at the halves of
// the fifteenth digit and beside them in every decade the writer works
// out itself and beyond, and with either sign.
TEST(LongReal, WriterAgreesOverTheBinadesAndAtTheHalves)
{
    const auto check = writer_agrees_either_sign;
    for (int e = -1074; e <= 1023; ++e) {
        const double power = std::ldexp(1.0, e);
        check(power);
        check(std::nextafter(power, 0.0));
        check(std::nextafter(power, HUGE_VAL));
        check(power * 1.6180339887498949);
    }
    std::mt19937_64 random(2026);
    std::uniform_int_distribution<uint64_t> fifteen(100000000000000ULL, 999999999999999ULL);
    for (int decade = -30; decade <= 60; ++decade)
        for (int k = 0; k < 400; ++k) {
            // d.dddddddddddddd5 x 10^decade, the nearest double and its
            // neighbours: just below, at and just above the half.
            const long double half = (static_cast<long double>(fifteen(random)) * 10 + 5) *
                                     std::pow(10.0L, static_cast<long double>(decade - 15));
            const double near = static_cast<double>(half);
            check(near);
            check(std::nextafter(near, 0.0));
            check(std::nextafter(near, HUGE_VAL));
        }
    // Halves that doubles hold exactly go to the even digit.
    for (uint64_t d = 100000000000000ULL; d < 100000000000000ULL + 2000; ++d) {
        check(static_cast<double>(d) + 0.5);
        check(static_cast<double>(d) * 10 + 5);
        check((static_cast<double>(d) * 2 + 1) * 0.25);
    }
    for (const double v : {1e-13, 9.99999999999999e-14, 1e41, 9.99999999999999e40, 1e15, 999999999999999.5,
                           99999999999999.95, 1e27, 9999.0, 1e-300, 5e-324})
        check(v);
}

// Where the binary exponent puts a value one decade low, its scaled whole
// part has sixteen digits and the sixteenth rounds: the stretch from each
// power of ten up to the next power of two, with halves of the fifteenth
// digit, the doubles beside them, and nines that round up into the next
// decade. Seeded random doubles of every decade from 1e-15 to 1e43 with
// either sign, and random bit patterns of those exponents, complete the
// comparison with format_long_real.
TEST(LongReal, WriterAgreesWhereTheDecadeIsGuessedLow)
{
    const auto check = writer_agrees_either_sign;
    std::mt19937_64 random(139);
    for (int decade = -15; decade <= 43; ++decade) {
        const long double power = std::pow(10.0L, static_cast<long double>(decade));
        // 2^ceil(log2 10^decade) / 10^decade, between 1 and 2.
        const long double stretch = std::ldexp(1.0L, static_cast<int>(std::ceil(std::log2(power)))) / power;
        const auto first = static_cast<uint64_t>(100000000000000ULL),
                   last = static_cast<uint64_t>(100000000000000.0L * stretch);
        std::uniform_int_distribution<uint64_t> fifteen(first, std::max(first, last - 1));
        for (int k = 0; k < 300; ++k) {
            const long double half = (static_cast<long double>(fifteen(random)) * 10 + 5) * power / 1e15L;
            const double near = static_cast<double>(half);
            check(near);
            check(std::nextafter(near, 0.0));
            check(std::nextafter(near, HUGE_VAL));
        }
        // 9.99999999999999|5 x 10^(decade - 1) and beside it: the rounding
        // carries into the leading digit and the exponent.
        const double nines = static_cast<double>(9999999999999995.0L * power / 1e16L);
        for (const double toward : {0.0, HUGE_VAL}) {
            double v = nines;
            for (int k = 0; k < 8; ++k, v = std::nextafter(v, toward)) check(v);
        }
        check(static_cast<double>(power));
        check(std::nextafter(static_cast<double>(power), 0.0));
        check(std::nextafter(static_cast<double>(power), HUGE_VAL));
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        for (int k = 0; k < 2000; ++k) check(static_cast<double>(mantissa(random) * power));
    }
    for (int i = 0; i < 200000; ++i) {
        // Exponents from 2^-50 to 2^146, the writer's own range and beyond.
        const uint64_t bits = (random() & 0x800FFFFFFFFFFFFFULL) | (uint64_t(1023 - 50 + random() % 197) << 52);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        check(value);
    }
}

} // namespace
