// Number and text routines: parsing and formatting under several locales,
// tokens, tab-separated fields, case and the option-keyword table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/number_text.h"
#include "core/style_records.h"
#include "tests/support/test_env.h"

namespace {

// Saves the process-wide separators and puts them back afterwards.
class separators_guard {
public:
    separators_guard() : saved_(current_locale_separators()) {}
    ~separators_guard() { set_locale_separators(saved_); }

private:
    // A copy, not a reference, so that later calls of set_locale_separators cannot change what the
    // destructor puts back.
    locale_separators saved_;
};

struct locale_case {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    locale_separators seps;
};

// Writes a text given in English notation with the separators of seps:
// "," is the thousand separator, "." the decimal separator.
std::string in_locale(const std::string& english, const locale_separators& seps)
{
    std::string out;
    for (char c : english) {
        // Both separators are replaced in one pass over the characters. For German, "1,234.5"
        // becomes "1.234,5"; two replacements one after the other would turn the new dots into
        // commas again. Separators are strings because one character may take several bytes.
        if (c == ',') out += seps.thousand;
        else if (c == '.') out += seps.decimal;
        else out += c;
    }
    return out;
}

// The decimal separator comes first in the braces, then the thousand separator.
const locale_case english{"English", {".", ","}};
const locale_case german{"German", {",", "."}};
// The no-break space takes two bytes in UTF-8, so this locale catches code that treats a separator
// as one byte or counts bytes as characters.
const locale_case nbsp{"NoBreakSpace", {",", "\u00A0"}};

class NumberTextLocaleTest : public ::testing::TestWithParam<locale_case> {
protected:
    // Runs after guard_ was constructed, so the guard has already saved the separators that were
    // in force before.
    void SetUp() override { set_locale_separators(GetParam().seps); }
    std::string loc(const std::string& english_text) const { return in_locale(english_text, GetParam().seps); }

private:
    // As a member it is destroyed with the fixture, which puts the separators back even when a
    // test fails or returns early.
    separators_guard guard_;
};

INSTANTIATE_TEST_SUITE_P(NumberTextLocales, NumberTextLocaleTest, ::testing::Values(english, german, nbsp),
                         [](const auto& info) { return std::string(info.param.name); });

// --------------------------------------------------------------------------
// Reals

TEST_P(NumberTextLocaleTest, ReadsRealsWithTheLocaleSeparators)
{
    struct row {
        const char* text;  // English notation, localized before the call
        bool ok;
        double value;
    };
    // Each text is localized first, so under German the row "12.5" is tried as "12,5" and "12,5"
    // as "12.5". Blanks around a number are accepted and tabs are not. In a grouped number the
    // first group has one to three digits and each later one exactly three, so "1234,567" fails on
    // its first group.
    const row rows[] = {
        {"1,234.5", true, 1234.5},
        {"1,234,567.25", true, 1234567.25},
        // Thousand separators count only where they group in threes: one
        // elsewhere (another locale's decimal point) makes no number,
        // never one ten or a thousand times larger.
        {"1,2,3,4", false, 0},
        {"12,5", false, 0},
        {"1,23", false, 0},
        {"1234,567", false, 0},
        {",123", false, 0},
        {"123,", false, 0},
        {"1,234.5,6", false, 0},
        {"-1,234", true, -1234},
        {"0,125", false, 0},  // a leading zero group is no grouping
        {"-01,234", false, 0},
        {"999,999,999.5e-3", true, 999999.9995},
        {"12.5", true, 12.5},
        {"-0.25", true, -0.25},
        {"+3", true, 3},
        {"1.5e3", true, 1500},
        {"1.5E-2", true, 0.015},
        {"2e+2", true, 200},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"007", true, 7},
        {" 7.25 ", true, 7.25},
        {"1e-400", true, 0.0},  // below the range of doubles
        {"abc", false, 0},
        {"", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1.2.3", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {"0x10", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"12 5", false, 0},
        {"\t12", false, 0},
        {"12\t", false, 0},
        {"12a", false, 0},
        {"--1", false, 0},
        {"1e400", false, 0},  // beyond the range of doubles
    };
    for (const row& r : rows) {
        const std::string text = loc(r.text);
        SCOPED_TRACE("text '" + text + "'");
        // A value that no row expects and that is not undefined_value, so a call that leaves v
        // untouched fails the check.
        double v = 123.0;
        EXPECT_EQ(try_str_to_real(text, v), r.ok);
        // A refused text overwrites v with undefined_value instead of leaving it alone, as
        // read_file_real does.
        EXPECT_EQ(v, r.ok ? r.value : undefined_value);
        EXPECT_EQ(str_to_real_def(text, 7.0), r.ok ? r.value : 7.0);
    }
}

TEST_P(NumberTextLocaleTest, CellParsersCleanTheTextFirst)
{
    struct row {
        const char* text;
        int status;
        double value;
    };
    // Status 0 means a number and -1 none, with the value set to 0 on failure. Trailing tabs are
    // accepted here, though try_str_to_real refuses them, because the cell is cleaned before it is
    // read.
    const row rows[] = {
        {"12.5 ", 0, 12.5},
        {"12.5\t", 0, 12.5},
        {"12.5\t\t", 0, 12.5},
        {"1,234 ", 0, 1234},
        {"-3.75e1", 0, -37.5},
        {"", -1, 0},
        {"   ", -1, 0},
        {"x", -1, 0},
        {"1.5x", -1, 0},
    };
    for (const row& r : rows) {
        const std::string text = loc(r.text);
        SCOPED_TRACE("text '" + text + "'");
        double v = 99.0;
        int status = 99;
        parse_real_cell(text, v, status);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(v, r.value);
    }
}

TEST_P(NumberTextLocaleTest, CleanNumberTextRemovesBlanksThenTabsAtTheEnd)
{
    // When the blanks are trimmed this text still ends in a tab, so nothing goes; then the tab
    // goes and the blank before it stays. In the next text the order fits and both are removed.
    // The grouping is taken out by the same call.
    std::string a = loc("1,234.5 \t");
    clean_number_text(a);
    EXPECT_EQ(a, loc("1234.5 "));  // the blanks go first, then the tabs
    std::string b = loc("1,234.5\t  ");
    clean_number_text(b);
    EXPECT_EQ(b, loc("1234.5"));
    std::string c = "  ";
    clean_number_text(c);
    EXPECT_EQ(c, "");
}

TEST_P(NumberTextLocaleTest, GroupingIsRemovedOnlyFromValidNumbers)
{
    // A separator goes only when the whole text is a properly grouped number. A comma in ordinary
    // text is kept, and "12,5" does not turn into 125.
    EXPECT_EQ(remove_thousand_separators(loc("a,b,c")), loc("a,b,c"));
    EXPECT_EQ(remove_thousand_separators(loc("12,5")), loc("12,5"));
    EXPECT_EQ(remove_thousand_separators(loc("1,234,567.5")), loc("1234567.5"));
    EXPECT_EQ(number_text_without_grouping(loc("1,234.5")), loc("1234.5"));
    // One letter after the number makes it a plain text, so its grouping stays too.
    EXPECT_EQ(number_text_without_grouping(loc("1,234a")), loc("1,234a"));
    EXPECT_EQ(number_text_without_grouping(""), "");
}

TEST_P(NumberTextLocaleTest, ReadsCoordinatesWithHemisphereLetters)
{
    struct row {
        const char* text;
        int status;
        double value;
    };
    // S and W make the value negative, N and E leave it positive, and the case of the letter does
    // not matter. The "e" of "12.5e" is therefore east and no unfinished exponent. A minus sign is
    // accepted without a letter, but "-5W" is refused.
    const row rows[] = {
        {"105.25W", 0, -105.25}, {"40N", 0, 40},       {"12.5e", 0, 12.5},   {"30s", 0, -30},
        {"1,000.5E", 0, 1000.5}, {"-12.5", 0, -12.5}, {"105.25 W ", 0, -105.25},
        {"S", -1, 0},            {"", -1, 0},          {"-5W", -1, 0},       {"5X", -1, 0},
    };
    for (const row& r : rows) {
        const std::string text = loc(r.text);
        SCOPED_TRACE("text '" + text + "'");
        double v = 99.0;
        int status = 99;
        parse_coordinate(text, v, status);
        // Every refused row gives status -1 and the value 0, so a caller must look at the status
        // to tell a failure from a true zero.
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(v, r.value);
    }

    double v = 99.0;
    EXPECT_TRUE(parse_coordinate_text(loc(" 105.25w "), v));
    EXPECT_EQ(v, -105.25);
    EXPECT_TRUE(parse_coordinate_text(loc("1,000N"), v));
    EXPECT_EQ(v, 1000);
    // Both kinds of failure return false, but the value tells them apart: a blank text gives 0 and
    // a text that is no number gives undefined_value.
    EXPECT_FALSE(parse_coordinate_text("  ", v));
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(parse_coordinate_text("abc", v));
    EXPECT_EQ(v, undefined_value);
}

TEST_P(NumberTextLocaleTest, ReadsAzimuthsAndQuadrantBearings)
{
    struct row {
        const char* text;
        double azimuth;
    };
    // The angle is measured from north or south towards east or west. N45E stays 45, S30E is 180 -
    // 30 = 150, S30W is 180 + 30 = 210 and N10W is 360 - 10 = 350. Blanks around the angle are
    // accepted.
    const row quadrant_rows[] = {
        {"S30W", 210}, {"n45e", 45}, {"N10W", 350}, {"S30E", 150}, {"s12.5w", 192.5}, {"N 20 E", 20},
    };
    for (const row& r : quadrant_rows) {
        SCOPED_TRACE(r.text);
        double az = -1;
        quadrant_to_azimuth(loc(r.text), az);
        EXPECT_EQ(az, r.azimuth);
        // parse_azimuth must agree with quadrant_to_azimuth on each bearing. The start value -1 is
        // no azimuth in the table, so an untouched result shows up.
        double az2 = -1;
        parse_azimuth(loc(r.text), az2);
        EXPECT_EQ(az2, r.azimuth);
    }
    // A letter pair that is no quadrant leaves the azimuth as it was.
    for (const char* bad : {"X30E", "E30N", "N30N", "N", ""}) {
        SCOPED_TRACE(bad);
        double az = 77;
        quadrant_to_azimuth(bad, az);
        EXPECT_EQ(az, 77);
    }
    double az = 77;
    parse_azimuth(loc("123.5"), az);
    EXPECT_EQ(az, 123.5);
    // Here a text that cannot be read overwrites the old value with 0, whereas quadrant_to_azimuth
    // leaves it as it was.
    parse_azimuth("abc", az);
    EXPECT_EQ(az, 0.0);
}

TEST_P(NumberTextLocaleTest, RealToIntCheckedTruncatesTowardZero)
{
    // Collects the message that the function shows for a value out of range. The list must still
    // be empty at the end, as these values all fit.
    message_scope rec;
    EXPECT_EQ(real_to_int_checked(3.99), 3);
    EXPECT_EQ(real_to_int_checked(-3.99), -3);
    EXPECT_EQ(real_to_int_checked(-0.5), 0);
    // The value lies above the largest integer, yet it fits once its fraction is dropped. The
    // range therefore applies to the truncated value, and the same holds at the lower end.
    EXPECT_EQ(real_to_int_checked(2147483647.75), 2147483647);
    EXPECT_EQ(real_to_int_checked(-2147483648.75), -2147483648);
    EXPECT_TRUE(rec.messages.empty());
}

// --------------------------------------------------------------------------
// Integers

TEST_P(NumberTextLocaleTest, ReadsThirtyTwoBitIntegers)
{
    struct row {
        const char* text;
        int status;
        int32_t value;
    };
    // Grouping, a sign, blanks and trailing tabs are accepted. A value one past either end of the
    // 32-bit range is refused and never wraps, and so are a decimal part, an exponent and
    // hexadecimal forms.
    const row rows[] = {
        {"42", 0, 42},
        {"1,234", 0, 1234},
        {"+5", 0, 5},
        {"-17 ", 0, -17},
        {"7\t", 0, 7},
        {" 8", 0, 8},
        {"2147483647", 0, 2147483647},
        {"-2147483648", 0, std::numeric_limits<int32_t>::min()},
        {"2147483648", -1, 0},
        {"-2147483649", -1, 0},
        {"99999999999999999999", -1, 0},
        {"12.0", -1, 0},
        {"1e3", -1, 0},
        {"0x1F", -1, 0},
        {"$1F", -1, 0},
        {"", -1, 0},
        {"-", -1, 0},
        {"abc", -1, 0},
    };
    for (const row& r : rows) {
        const std::string text = loc(r.text);
        SCOPED_TRACE("text '" + text + "'");
        int32_t v = 99;
        int status = 99;
        parse_integer_cell(text, v, status);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(v, r.value);
        // The same table holds for the form with a default; -9 is no row's value, so it can only
        // be the fallback.
        EXPECT_EQ(str_to_int_def(text, -9), r.status == 0 ? r.value : -9);
    }
}

// --------------------------------------------------------------------------
// Formatting

TEST_P(NumberTextLocaleTest, FormatsRealsWithGroupingAndTrimmedZeros)
{
    struct row {
        int decimals;
        double value;
        const char* text;  // English notation
    };
    // The value is rounded first, then grouped, and its trailing zeros are removed down to one
    // decimal. With 3 decimals 999.9996 rounds to 1000.000, which is why it gains a separator and
    // ends as "1,000.0". Negative decimals count as 0, so -1 with 12.75 gives "13".
    const row rows[] = {
        {3, 1234.5, "1,234.5"},
        {2, 3, "3.0"},
        {2, 2.5, "2.5"},
        {0, 12, "12"},
        {0, 120, "120"},  // no zeros removed with 0 decimals
        {0, 1234567.4, "1,234,567"},
        {2, -1234.567, "-1,234.57"},
        {6, 3, "3.0"},
        {3, 999.9996, "1,000.0"},
        {1, -0.01, "0.0"},  // rounds to zero: no sign
        {0, 0.5, "0"},       // an exact half goes to the even digit
        {0, 1.5, "2"},
        {2, 0.125, "0.12"},  // 0.125 is exact in binary: a true half
        {2, 0.135, "0.14"},  // the double is 0.13500000000000000888...
        {1, 1e15, "1,000,000,000,000,000.0"},
        {-1, 12.75, "13"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(format_real(r.decimals, r.value), loc(r.text));
    }
}

TEST_P(NumberTextLocaleTest, FixedTextsKeepTheirDecimalsWithTheLocaleSeparators)
{
    struct row {
        int decimals;
        double value;
        const char* plain;    // English notation, no grouping
        const char* grouped;  // English notation, grouped
    };
    // The rounding is that of format_real, but no zero is removed: 3 with 2 decimals stays "3.00".
    // The two columns differ only in the grouping.
    const row rows[] = {
        {2, 2.5, "2.50", "2.50"},
        {2, 3, "3.00", "3.00"},
        {0, 1234567.4, "1234567", "1,234,567"},
        {2, -1234.567, "-1234.57", "-1,234.57"},
        {3, 999.9996, "1000.000", "1,000.000"},
        {1, -0.01, "0.0", "0.0"},  // rounds to zero: no sign
        {2, 0.125, "0.12", "0.12"},  // an exact half goes to the even digit
        {2, 0.135, "0.14", "0.14"},
        {-1, 12.75, "13", "13"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.plain);
        EXPECT_EQ(format_fixed(r.decimals, r.value), loc(r.plain));
        EXPECT_EQ(format_fixed_grouped(r.decimals, r.value), loc(r.grouped));
        double back = 0;
        EXPECT_TRUE(try_str_to_real(format_fixed_grouped(r.decimals, r.value), back));
        // Rounding moves a value by at most half a unit of its last decimal, and 0.51 leaves a
        // little room for binary arithmetic. With 2 decimals the tolerance is 0.0051. The maximum
        // with 0 matches the way negative decimals are treated.
        EXPECT_NEAR(back, r.value, 0.51 * std::pow(10.0, -std::max(r.decimals, 0)));
    }
    // A value that is no number has a fixed text in capitals, the same in each locale.
    EXPECT_EQ(format_fixed(2, std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST_P(NumberTextLocaleTest, SignificantDigitsAsPrintfWritesThem)
{
    struct row {
        int digits;
        double value;
        const char* text;  // English notation, as "%.*g" writes it
    };
    // With 6 digits 1234567 needs an exponent because it has seven digits before the point, while
    // 0.0001 is still written plainly and 0.00001 is not. The count of 0 digits works as 1, so
    // 7.25 gives "7". The results are not grouped.
    const row rows[] = {
        {6, 1234.5678, "1234.57"}, {6, 0.5, "0.5"},        {6, 1234567.0, "1.23457e+06"}, {6, 0.0001, "0.0001"},
        {6, 0.00001, "1e-05"},     {15, 0.1, "0.1"},       {15, 1.0 / 3, "0.333333333333333"},
        {6, -2.5, "-2.5"},         {0, 7.25, "7"},         {6, 100, "100"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        char printed[64];
        // Printing each row as well guards the table itself: a wrong expected text fails here with
        // its own message instead of putting the blame on the formatter.
        std::snprintf(printed, sizeof printed, "%.*g", std::max(r.digits, 1), r.value);
        EXPECT_EQ(printed, std::string(r.text)) << "the table agrees with printf";
        EXPECT_EQ(format_real_significant(r.digits, r.value), loc(r.text));
    }
}

TEST_P(NumberTextLocaleTest, ShortestTextsReadBackInTheLocale)
{
    struct row {
        double value;
        const char* text;  // English notation
    };
    // The text has as few digits as will read back to the same double: 0.1 needs one, a third
    // needs sixteen. Whole numbers get neither grouping nor a decimal part.
    const row rows[] = {
        {0.1, "0.1"}, {100.5, "100.5"}, {1234567.0, "1234567"}, {-1e27, "-1e+27"}, {1.0 / 3, "0.3333333333333333"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(format_real_shortest(r.value), loc(r.text));
        double back = 0;
        ASSERT_TRUE(try_str_to_real(format_real_shortest(r.value), back));
        // Compared exactly, since giving back the very same double is the purpose of this form.
        EXPECT_EQ(back, r.value);
    }
}

TEST_P(NumberTextLocaleTest, FileRealsKeepThePointAndNoGroupingInEveryLocale)
{
    struct row {
        int decimals;
        double value;
        const char* text;
    };
    // Zeros are trimmed as in format_real, so 10 with 6 decimals becomes "10.0". The expected
    // texts are compared without loc, because a file must read the same whatever locale wrote it.
    const row rows[] = {
        {6, 10, "10.0"},
        {6, 25.5, "25.5"},
        {0, 1234567.4, "1234567"},
        {2, -1234.567, "-1234.57"},
        {1, -0.01, "0.0"},
        {0, 0.5, "0"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(format_file_real(r.decimals, r.value), r.text);
    }
}

// The fixed file texts of the grid, scene and densification writers are
// the bytes the C library's "%.*f" writes under the "C" locale, whatever
// the separators a person sees; only a negative value that rounds to zero
// loses its sign ("0.000000", where printf writes "-0.000000").
TEST_P(NumberTextLocaleTest, FileFixedTextsAreThoseOfPrintf)
{
    struct row {
        int decimals;
        double value;
        const char* text;  // hand-worked
    };
    const row rows[] = {
        {6, 0.0, "0.000000"},
        {6, 1.0, "1.000000"},
        {6, -1.0, "-1.000000"},
        {6, 1234567.891, "1234567.891000"},
        {6, -0.1, "-0.100000"},
        {6, 1.0 / 3, "0.333333"},
        {6, 2.0 / 3, "0.666667"},
        {6, 0.0000015, "0.000002"},          // binary 1.50000000000000004e-6: rounds up
        {6, 0.0000025, "0.000003"},          // binary 2.50000000000000015e-6: rounds up
        {6, 1e-300, "0.000000"},
        {6, 1e20, "100000000000000000000.000000"},
        {6, -98765.4321, "-98765.432100"},
        {1, 0.25, "0.2"},                    // an exact half rounds to the even digit
        {1, 0.75, "0.8"},
        {1, -0.25, "-0.2"},
        {1, 2.5, "2.5"},
        {1, 0.35, "0.3"},                    // binary 0.34999999999999997
        {1, 1e15 + 0.5, "1000000000000000.5"},
        {1, -1.7e308, ""},                   // the undefined value: checked against printf only
        {0, 0.5, "0"},
        {0, 1.5, "2"},
        {0, -2.5, "-2"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.decimals) + " decimals of " + std::to_string(r.value));
        // The largest row needs a sign, 309 digits, a point and one decimal, 312 characters in
        // all; the 64 bytes that do for the small values would cut it short.
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.*f", r.decimals, r.value);
        if (*r.text) EXPECT_EQ(std::string(printed), r.text) << "the table agrees with printf";
        EXPECT_EQ(format_file_fixed(r.decimals, r.value), printed);
    }
    struct zero_row {
        int decimals;
        double value;
        const char* text;
    };
    // Each value is negative or minus zero and rounds to zero at its decimals: -2.5e-7 is less
    // than half of the sixth decimal.
    const zero_row zeros[] = {{6, -0.0, "0.000000"}, {6, -2.5e-7, "0.000000"}, {1, -0.04, "0.0"}, {0, -0.4, "0"}};
    for (const zero_row& z : zeros) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*f", z.decimals, z.value);
        // Confirms that printf does write the minus sign for these rows, so the check after it
        // really tests that the sign is dropped.
        EXPECT_EQ(std::string("-") + z.text, printed);
        EXPECT_EQ(format_file_fixed(z.decimals, z.value), z.text);
    }
}

TEST_P(NumberTextLocaleTest, FileNumbersAreReadTheSameInEveryLocale)
{
    struct row {
        const char* text;  // as it stands in the file, not localized
        bool ok;
        double value;
    };
    // The texts go in as they stand, under each locale in turn. The decimal separator is the point
    // and no grouping is accepted, so "12,5" is refused even where a person would type it that
    // way.
    const row rows[] = {
        {"12.5", true, 12.5},   {"0.1", true, 0.1},      {"100.5", true, 100.5}, {"-3e2", true, -300},
        {" 7 ", true, 7},       {"+1.25E-1", true, 0.125}, {".5", true, 0.5},    {"-1e+27", true, -1e27},
        {"12,5", false, 0},     {"1,234.5", false, 0},  {"1.234,5", false, 0},  {"1.2.3", false, 0},
        {"", false, 0},         {"abc", false, 0},      {"nan", false, 0},      {"inf", false, 0},
        {"0x10", false, 0},     {"12.5m", false, 0},    {"1e400", false, 0},    {"\t1", false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("text '") + r.text + "'");
        // No row expects 42, so an accepted text that failed to store its value would be noticed.
        double v = 42;
        EXPECT_EQ(read_file_real(r.text, v), r.ok);
        EXPECT_EQ(v, r.ok ? r.value : 42);  // a refused text leaves the value
    }
    struct int_row {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The same strictness as for reals: blanks around the number and a sign are accepted, but a
    // grouped, fractional, exponential or overflowing number is refused and leaves the value
    // alone.
    const int_row int_rows[] = {
        {"35", true, 35},          {"-7", true, -7},     {" +12 ", true, 12}, {"2147483647", true, 2147483647},
        {"3,5", false, 0},         {"3.5", false, 0},    {"1,000", false, 0}, {"", false, 0},
        {"x", false, 0},           {"2147483648", false, 0}, {"3e2", false, 0},
    };
    for (const int_row& r : int_rows) {
        SCOPED_TRACE(std::string("integer '") + r.text + "'");
        int32_t v = 42;
        EXPECT_EQ(read_file_integer(r.text, v), r.ok);
        EXPECT_EQ(v, r.ok ? r.value : 42);
    }
}

TEST_P(NumberTextLocaleTest, ExactFileRealsAreShortestAndReadBack)
{
    struct row {
        double value;
        const char* text;
    };
    // The digits are those of format_real_shortest, but with the point in every locale.
    const row rows[] = {
        {0.1, "0.1"}, {100.5, "100.5"}, {7.5, "7.5"}, {-1e27, "-1e+27"}, {1234567.0, "1234567"}, {0, "0"},
        {1.0 / 3, "0.3333333333333333"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(format_file_real_exact(r.value), r.text);
        double back = 0;
        // Read back with the file reader and not the locale one; under German try_str_to_real
        // would refuse "0.1".
        ASSERT_TRUE(read_file_real(format_file_real_exact(r.value), back));
        EXPECT_EQ(back, r.value);
    }
    EXPECT_EQ(format_file_real_exact(std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST_P(NumberTextLocaleTest, TypedNumbersTakeTheFileFormWithTheirDigits)
{
    struct row {
        const char* text;  // English notation, localized before the call
        bool ok;
        const char* file_text;
    };
    // The typed digits are kept as they are and not formatted anew from a double: "1,234.50"
    // becomes "1234.50" with its last zero. Only the grouping and the decimal separator change.
    const row rows[] = {
        {"12.5", true, "12.5"},    {"1,234.50", true, "1234.50"}, {"-0.25", true, "-0.25"},
        {"1,234", true, "1234"},   {"a,b", false, ""},            {"12,5", false, ""},
    };
    for (const row& r : rows) {
        const std::string text = loc(r.text);
        SCOPED_TRACE("text '" + text + "'");
        // A refused text must leave the output as it was, so it starts with a word that no row
        // produces.
        std::string out = "unchanged";
        EXPECT_EQ(typed_number_as_file_text(text, out), r.ok);
        EXPECT_EQ(out, r.ok ? std::string(r.file_text) : std::string("unchanged"));
    }
}

TEST_P(NumberTextLocaleTest, GroupsIntegersOfThreeDigits)
{
    struct row {
        int64_t value;
        const char* text;
    };
    // Groups are counted from the right, so 1234567 splits into 1, 234 and 567. Negative values
    // stay ungrouped here, unlike in format_real, which writes "-1,234.57".
    const row rows[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {999999, "999,999"},
        {1234567890, "1,234,567,890"},
        {2147483647, "2,147,483,647"},
        {-5000, "-5000"},
        {-1234567, "-1234567"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(int_to_text_grouped(r.value), loc(r.text));
        // The plain form has no separators in any locale, so it is compared without loc.
        EXPECT_EQ(int_to_text(r.value), std::to_string(r.value));
    }
}

TEST_P(NumberTextLocaleTest, LabelWidthCountsCharacters)
{
    int width = 0, decimals = 0;
    // The decimals follow from the range of 15.5, and the width is that of the longer end value
    // after its zeros are trimmed. The minus sign counts as a character.
    label_width_for_range(width, decimals, -12.5, 3);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(width, 5);  // "-12.5" against "3.0"
    label_width_for_range(width, decimals, 0, 1234567);
    EXPECT_EQ(decimals, 0);
    // Under the no-break space locale this text has nine characters but eleven bytes, so a width
    // taken from the byte length would fail.
    EXPECT_EQ(width, 9);  // "1,234,567", whatever the bytes of the separator
}

TEST_P(NumberTextLocaleTest, QuadrantTextUsesTheLocaleDecimals)
{
    EXPECT_EQ(azimuth_to_quadrant_text(2, 45.25), loc("N45.25E"));
    // The azimuth lies past south, so the bearing is 200.5 - 180 = 20.5 towards west.
    EXPECT_EQ(azimuth_to_quadrant_text(1, 200.5), loc("S20.5W"));
}

// The text form of a pattern is what the settings file keeps: its density
// in the file form whatever the locale.
TEST_P(NumberTextLocaleTest, PatternTextWritesTheSizeInTheFileForm)
{
    // The fields follow in the order number, density, background, foreground, thickness. A reader
    // of the stored text depends on that order and on the slashes between them.
    const TPatternFillRec defaults;
    EXPECT_EQ(pattern_to_text(defaults), "1/3.0/16777215/0/1");
    TPatternFillRec p;
    p.number = 12;
    // Seven decimals, one more than the text keeps, so the expected "2.123457" shows the rounding
    // to six. The default density of 3 shows the trimming to "3.0".
    p.density = 2.1234567;
    p.background = 255;
    p.foreground = 65280;
    p.thickness = 3;
    EXPECT_EQ(pattern_to_text(p), "12/2.123457/255/65280/3");
}

TEST_P(NumberTextLocaleTest, LocalizeSeparatorsSwapsInOnePass)
{
    EXPECT_EQ(localize_separators("1,234.5"), loc("1,234.5"));
    // The text need not be a number: any point or comma is exchanged. Under German this gives
    // "a,b.c", which two separate replacements would spoil.
    EXPECT_EQ(localize_separators("a.b,c"), loc("a.b,c"));
}

// --------------------------------------------------------------------------
// Tests that need no locale table

class NumberTextTest : public ::testing::Test {
private:
    // The tests of this fixture change the separators at will and rely on this member to undo it.
    separators_guard guard_;
};

TEST_F(NumberTextTest, LocaleSeparatorsDecideWhatIsANumber)
{
    // A dot is no decimal separator where the locale uses a comma.
    set_locale_separators({",", "\u00A0"});
    double v = 0;
    // With a comma as decimal and a no-break space as thousand separator, the point has no meaning
    // left at all.
    EXPECT_FALSE(try_str_to_real("1.5", v));
    EXPECT_TRUE(try_str_to_real("1\u00A0234,5", v));
    EXPECT_EQ(v, 1234.5);
    // A blank is a thousand separator only where the locale says so.
    EXPECT_FALSE(try_str_to_real("1 234", v));
    set_locale_separators({".", " "});
    EXPECT_TRUE(try_str_to_real("1 234", v));
    EXPECT_EQ(v, 1234);
    // In a German locale the dot groups thousands, so "1.5" is no number
    // there (it once read fifteen) and "1.500" is fifteen hundred.
    set_locale_separators({",", "."});
    EXPECT_FALSE(try_str_to_real("1.5", v));
    EXPECT_FALSE(try_str_to_real("12.5", v));
    // The dot is followed by exactly three digits, so it counts as grouping, while the single
    // digit after it in "1.5" rules that out.
    EXPECT_TRUE(try_str_to_real("1.500", v));
    EXPECT_EQ(v, 1500);
}

TEST_F(NumberTextTest, RealConversionIsCorrectlyRounded)
{
    struct row {
        const char* text;
        double value;
    };
    // No separators are set here, so the rows need the point to be the decimal separator already
    // in force. The integer 9007199254740993 lies midway between the doubles ending in 992 and
    // 994, and the tie goes to the even one, 992. In the two long rows only the last digit decides
    // between 1.0 and the next double.
    const row rows[] = {
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},  // a half between two doubles: to even
        {"9007199254740995", 9007199254740996.0},
        {"1.00000000000000011102230246251565404236316680908203125", 1.0},  // exactly half an ulp
        {"1.00000000000000011102230246251565404236316680908203126", std::nextafter(1.0, 2.0)},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"-1.7e308", undefined_value},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        double v = 0;
        EXPECT_TRUE(try_str_to_real(r.text, v));
        // Exact equality is intended, as an error of a single bit in the last place is what this
        // test is looking for.
        EXPECT_EQ(v, r.value);
    }
}

TEST_F(NumberTextTest, SystemSeparatorsAreSingleCharacters)
{
    // The result depends on the machine, so only the rules that parsing needs are checked: both
    // separators exist and they differ. Were they equal, a text such as "1,234" could be read in
    // two ways.
    read_locale_separators_from_system();
    const locale_separators& seps = current_locale_separators();
    EXPECT_FALSE(seps.decimal.empty());
    EXPECT_FALSE(seps.thousand.empty());
    EXPECT_NE(seps.decimal, seps.thousand);
}

TEST_F(NumberTextTest, IntegerFieldsAndTextFieldsAreTrimmed)
{
    int32_t v = 99;
    // The return value says whether the field held any text, not whether the text was a number. A
    // blank field gives false and "abc" gives true, with the value 0 in both cases.
    EXPECT_TRUE(parse_integer_field("  12 \r\n", v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(parse_integer_field(" \t ", v));
    EXPECT_EQ(v, 0);
    v = 99;
    EXPECT_TRUE(parse_integer_field("abc", v));  // a text, but no number
    EXPECT_EQ(v, 0);

    std::string out = "old";
    EXPECT_TRUE(parse_text_field("\t name  ", out));
    EXPECT_EQ(out, "name");
    // A blank field also empties the output, so the old text does not survive.
    EXPECT_FALSE(parse_text_field("   ", out));
    EXPECT_EQ(out, "");
}

TEST_F(NumberTextTest, TextMeansTrueByItsFirstLetter)
{
    // Leading blanks are skipped but a leading tab is not, so "\tyes" is false. Nothing after the
    // first letter is looked at: "Off" is true for the same reason as "on".
    const std::pair<const char*, bool> rows[] = {
        {"  yes", true}, {"Off", true}, {"1", true},  {"true", true}, {"Y", true},  {"on", true},
        {"no", false},   {"", false},   {"   ", false}, {"0", false}, {"false", false}, {"\tyes", false},
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(text_means_true(text), expected);
    }
}

TEST_F(NumberTextTest, RealToIntCheckedReportsValuesBeyondIntegers)
{
    for (double value : {3e9, -3e9, 1e300, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(value);
        // Made anew for each value, so the check for exactly one message is not disturbed by the
        // value before. The result is 0 and not the nearest integer that would fit.
        message_scope rec;
        EXPECT_EQ(real_to_int_checked(value), 0);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].second, "Integer truncation.");
    }
}

TEST_F(NumberTextTest, DecimalsFollowTheRange)
{
    struct row {
        double a, b;
        int decimals;
    };
    // The decimals grow as the range shrinks, and the order of the two ends does not matter. A
    // range of 1000 still gives 1 decimal and 1001 gives none. Equal ends give 6. The growth stops
    // at very small ranges: 1.5e-7 gives 10, and 1e-12, five powers of ten smaller, only 11.
    const row rows[] = {
        {10, 10, 6}, {0, 2000, 0}, {0, 0.5, 4},   {0, 5, 3},       {5, 0, 3},
        {0, 1000, 1}, {0, 1001, 0}, {-1, 1, 3}, {0, 1e-12, 11}, {0, 1.5e-7, 10},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.a << " " << r.b);
        EXPECT_EQ(decimals_for_range(r.a, r.b), r.decimals);
    }
}

TEST_F(NumberTextTest, PadsWithDotsToTheWidth)
{
    // The padding is a blank, the dots and a blank, so "abc" in a width of 8 leaves room for 8 - 3
    // - 2 = 3 dots. Where not even one dot fits, as with a width of 5, the text comes back
    // unchanged.
    EXPECT_EQ(pad_with_dots("abc", 8), "abc ... ");
    EXPECT_EQ(pad_with_dots("abc", 6), "abc . ");
    EXPECT_EQ(pad_with_dots("abc", 5), "abc");
    EXPECT_EQ(pad_with_dots("abc", 0), "abc");
    EXPECT_EQ(pad_with_dots("\u00E9t\u00E9", 7), "\u00E9t\u00E9 .. ");  // counted in characters
}

TEST_F(NumberTextTest, QuadrantTextOfAzimuths)
{
    struct row {
        double azimuth;
        const char* text;
    };
    // Azimuths outside the circle are brought into it first: -450 becomes 270, hence "S90W". Each
    // quadrant includes its upper end, so 90 is "N90E", 180 is "S0E" and 360 is "N0W", while 720
    // comes out as "N0E".
    const row rows[] = {
        {135, "S45E"}, {315, "N45W"}, {-90, "S90W"}, {0, "N0E"},     {90, "N90E"},  {180, "S0E"},
        {200, "S20W"}, {270, "S90W"}, {360, "N0W"},  {720, "N0E"},   {-450, "S90W"}, {90.4, "N90E"},
        {90.6, "S89E"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.azimuth);
        EXPECT_EQ(azimuth_to_quadrant_text(0, r.azimuth), r.text);
    }
    // The quadrant comes from the azimuth rounded to a whole degree.
    EXPECT_EQ(azimuth_to_quadrant_text(1, 90.4), "N90.4E");
    // The azimuth rounds to 91, which lies in the south-east, and the angle is 180 - 90.6 = 89.4.
    // The 90.4 above rounds to 90 and so stays in the north-east with an angle above 90.
    EXPECT_EQ(azimuth_to_quadrant_text(1, 90.6), "S89.4E");
}

TEST_F(NumberTextTest, DegreesToDmsCarriesSecondsAndMinutes)
{
    struct row {
        double value;
        int degrees, minutes;
        double seconds;
    };
    // The sign sits on the first part that is not zero: -0.5 gives 0, -30, 0 and -0.0125 gives -45
    // seconds. Seconds that round up to 60 carry on, so 10.99999999999 becomes 11, 0, 0 and not
    // 10, 59, 60. For 12.2575 the fraction is 15.45 minutes, and 0.45 of a minute is 27 seconds.
    const row rows[] = {
        {-10.5, -10, 30, 0},     {-0.5, 0, -30, 0}, {10.99999999999, 11, 0, 0}, {12.2575, 12, 15, 27},
        {0, 0, 0, 0},            {45.0, 45, 0, 0},  {-33.8625, -33, 51, 45},     {59.999999999999, 60, 0, 0},
        {-0.0125, 0, 0, -45},    {-0.2575, 0, -15, 27}, {-0.99999999999, -1, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.value);
        int d = 99, m = 99;
        double s = 99;
        degrees_to_dms(d, m, s, r.value);
        EXPECT_EQ(d, r.degrees);
        EXPECT_EQ(m, r.minutes);
        EXPECT_NEAR(s, r.seconds, 1e-6);
    }
}

TEST_F(NumberTextTest, RecordsAsSlashText)
{
    EXPECT_EQ(ints_to_slash_text(14, 255), "14/255");
    EXPECT_EQ(ints_to_slash_text(-1, 0), "-1/0");

    struct row {
        uint8_t style;
        int32_t width, colour;
        const char* text;
    };
    // Styles 0 to 4 have their own words, and the out-of-range style 200 falls back to the last
    // one. The width and the colour are written as signed integers without any check, so a colour
    // of -1 stays "-1".
    const row rows[] = {
        {0, 1, 0, "SOLID/1/0"},           {1, 2, 255, "DASH/2/255"},
        {2, 3, 65280, "DOT/3/65280"},     {3, 1, 16777215, "DASHDOT/1/16777215"},
        {4, 5, 1, "DASHDOTDOT/5/1"},      {200, 0, -1, "DASHDOTDOT/0/-1"},
    };
    for (const row& r : rows) {
        TLineTypeRec lt;
        lt.style = r.style;
        lt.width = r.width;
        lt.colour = r.colour;
        EXPECT_EQ(line_type_to_text(lt), r.text);
    }
}

TEST_F(NumberTextTest, ProperCaseCapitalisesAfterSeparators)
{
    // The text is put in lower case first, then each letter a to z that follows a separator is
    // capitalised. A digit counts as a separator, hence "3Rd", but an apostrophe does not, hence
    // "O'neil". An accented letter acts as one too, which gives the capital C in the last row.
    const std::pair<const char*, const char*> rows[] = {
        {"NEW-YORK city", "New-York City"},
        {"3rd", "3Rd"},
        {"o'neil", "O'neil"},
        {"a_b=c;d*e/f.g,h", "A_B=C;D*E/F.G,H"},
        {"  two  blanks", "  Two  Blanks"},
        {"", ""},
        {"\u00C9COLE normale", "\u00E9Cole Normale"},  // only a to z are capitalised
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(proper_case(in), out);
    }
}

TEST_F(NumberTextTest, IdentifierCharsKeepLettersDigitsAndUnderscore)
{
    // Letters of any script stay, so whole UTF-8 characters have to be judged and not single
    // bytes. The no-break space, the euro sign and a byte that is no valid UTF-8 are dropped
    // without leaving a gap.
    const std::pair<const char*, const char*> rows[] = {
        {"Grid #1 (top)", "Grid1top"},
        {"a_b-c", "a_bc"},
        {"Z\u00FCrich-2", "Z\u00FCrich2"},
        {"x\u00A0y", "xy"},
        {"\u65E5\u672C1", "\u65E5\u672C1"},
        {"\u20AC5", "5"},
        {"bad\xFFutf", "badutf"},
    };
    for (const auto& [in, out] : rows) {
        SCOPED_TRACE(in);
        EXPECT_EQ(identifier_chars_only(in), out);
    }
}

TEST_F(NumberTextTest, CaseMappingIsUtf8Aware)
{
    EXPECT_EQ(upper_case("abcXYZ09_"), "ABCXYZ09_");
    EXPECT_EQ(lower_case("abcXYZ09_"), "abcxyz09_");
    EXPECT_EQ(upper_case("\u00E9cole"), "\u00C9COLE");
    EXPECT_EQ(lower_case("\u00C9COLE"), "\u00E9cole");
    // One letter becomes two here, so upper-casing cannot be done by replacing each character with
    // a single other one.
    EXPECT_EQ(upper_case("stra\u00DFe"), "STRASSE");
    // Bytes that are no UTF-8 pass through; the ASCII letters are mapped.
    EXPECT_EQ(upper_case("\xFF" "ab"), "\xFF" "AB");
    EXPECT_TRUE(same_text_ci("Kriging", "KRIGING"));
    // The comparison folds accented letters as well, not just a to z.
    EXPECT_TRUE(same_text_ci("\u00E9", "\u00C9"));
    EXPECT_FALSE(same_text_ci("a", "b"));
}

// --------------------------------------------------------------------------
// Tokens and text

TEST_F(NumberTextTest, TakesTokensAtTheFirstOrLastSeparator)
{
    struct row {
        const char* text;
        const char* first_token;
        const char* first_rest;
        const char* last_token;
        const char* last_rest;
    };
    // Without a separator the whole text is the token and the rest is empty, in both functions. A
    // closing separator gives the same result, so "a|" and a plain "a" cannot be told apart
    // afterwards.
    const row rows[] = {
        {"x|y|z", "x", "y|z", "x|y", "z"},
        {"xyz", "xyz", "", "xyz", ""},
        {"", "", "", "", ""},
        {"|a", "", "a", "", "a"},
        {"a|", "a", "", "a", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        std::string text = r.text, token = "old";
        take_token(text, '|', token);
        EXPECT_EQ(token, r.first_token);
        EXPECT_EQ(text, r.first_rest);
        // The first call cut its token off the text in place, so the row's text is restored for
        // the second function.
        text = r.text;
        token = "old";
        take_token_last(text, '|', token);
        EXPECT_EQ(token, r.last_token);
        EXPECT_EQ(text, r.last_rest);
    }
    std::string text = "a b\tc\td", token;
    // Only the tab separates here; the blank stays inside the token.
    take_tab_token(text, token);
    EXPECT_EQ(token, "a b");
    EXPECT_EQ(text, "c\td");
}

TEST_F(NumberTextTest, SplitsByCharacterSet)
{
    struct row {
        const char* set;
        const char* text;
        int maximum;
        std::vector<std::string> pieces;
    };
    // A maximum of 0 means no limit; otherwise splitting stops at that number of pieces and the
    // remaining text is dropped. An empty piece between two separators is kept, but a separator at
    // the very end starts no further piece, so "," gives one empty piece and an empty text gives
    // none.
    const row rows[] = {
        {",", "a,,b,", 0, {"a", "", "b"}},
        {",", "a,,b,", 2, {"a", ""}},
        {",", "a,,b,", 3, {"a", "", "b"}},
        {",", "a,b", 1, {"a"}},
        {";,", "a;b,c", 0, {"a", "b", "c"}},
        {",", "", 0, {}},
        {",", ",", 0, {""}},
        {"\u00B7", "a\u00B7b", 0, {"a", "b"}},  // a separator of two bytes
        {"\u00B7", "a\u00A0b", 0, {"a\u00A0b"}},  // shares its first byte, but no separator
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<std::string> pieces;
        split_by_chars(r.set, r.text, pieces, r.maximum);
        EXPECT_EQ(pieces, r.pieces);
    }
    // The pieces are added to what the list holds.
    std::vector<std::string> pieces{"keep"};
    split_by_chars(",", "a,b", pieces, 0);
    EXPECT_EQ(pieces, (std::vector<std::string>{"keep", "a", "b"}));
}

TEST_F(NumberTextTest, ReadsTabFieldsWithEitherLineEnd)
{
    struct field {
        std::string text;
        bool eol, eof;
    };
    struct row {
        std::string file;
        std::vector<field> fields;
    };
    // The flags describe what follows the field: eol when a line end closed it, eof when nothing
    // is left after that. So "x\n" is one field with both flags set and not two fields. A closing
    // tab does start another, empty field. A pair of return and newline counts as one line end,
    // and a lone return also ends a line.
    const row rows[] = {
        {"a\tbc\r\nd\te\nlast", {{"a", false, false}, {"bc", true, false}, {"d", false, false},
                                 {"e", true, false}, {"last", true, true}}},
        {"x\r\n", {{"x", true, true}}},
        {"x\n", {{"x", true, true}}},
        {"", {{"", true, true}}},
        {"a\t", {{"a", false, false}, {"", true, true}}},
        {"a\rb", {{"a", true, false}, {"b", true, true}}},
        {"\r\n\r\nz", {{"", true, false}, {"", true, false}, {"z", true, true}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.file));
        std::istringstream in(r.file, std::ios::binary);
        for (const field& f : r.fields) {
            std::string text = "old";
            // Both flags start as the opposite of what is expected, so a call that forgets to set
            // one fails.
            bool eol = !f.eol, eof = !f.eof;
            read_tab_field(in, text, eol, eof);
            EXPECT_EQ(text, f.text);
            EXPECT_EQ(eol, f.eol);
            EXPECT_EQ(eof, f.eof);
        }
    }
}

TEST_F(NumberTextTest, SkipsTextLines)
{
    std::istringstream in("l1\r\nl2\nl3a\tl3b", std::ios::binary);
    bool eof = false, eol = false;
    std::string field;
    skip_text_line(in, eof);
    EXPECT_FALSE(eof);
    read_tab_field(in, field, eol, eof);
    EXPECT_EQ(field, "l2");
    skip_text_line(in, eof);  // reads the last line to its end
    EXPECT_FALSE(eof);        // and leaves the flag as it was
    // Only a call that finds nothing at all to read sets the flag, so a loop over lines learns of
    // the end one call after the last line.
    skip_text_line(in, eof);  // nothing left
    EXPECT_TRUE(eof);

    // Skipping the rest of a line whose first fields were read.
    std::istringstream in2("a\tb\tc\r\nnext", std::ios::binary);
    // The flag is still true from the stream above, and skip_text_line may leave it as it finds
    // it, so it is cleared before the next stream.
    eof = false;
    read_tab_field(in2, field, eol, eof);
    // The reader stands after the first tab, so this skips "b", "c" and the line end, and the next
    // field comes from the following line.
    skip_text_line(in2, eof);
    read_tab_field(in2, field, eol, eof);
    EXPECT_EQ(field, "next");
    EXPECT_TRUE(eof);
}

TEST_F(NumberTextTest, TrimsAndRemovesCharacters)
{
    std::string t = " \t a b \r\n";
    trim_text(t);
    EXPECT_EQ(t, "a b");
    // Control characters are trimmed like blanks, from both ends; the blank inside "a b" above is
    // kept.
    t = "\x01x\x1f";
    trim_text(t);
    EXPECT_EQ(t, "x");
    t = "   ";
    trim_text(t);
    EXPECT_EQ(t, "");
    // Both bytes of this letter are above 127. Compared as signed characters they would count as
    // smaller than a blank and be trimmed away.
    t = "\u00E9 ";
    trim_text(t);
    EXPECT_EQ(t, "\u00E9");

    // The counterpart for one side only: the blank at the end stays.
    t = " \t x ";
    trim_leading_blanks(t);
    EXPECT_EQ(t, "x ");
    t = " \t ";
    trim_leading_blanks(t);
    EXPECT_EQ(t, "");

    t = "1,234.5";
    remove_chars(t, ",.");
    EXPECT_EQ(t, "12345");
    // Characters must be removed whole. Taking out single bytes would strip the shared last byte
    // from the letter and leave broken UTF-8.
    t = "\u00E0\u00A0b";  // the no-break space shares its last byte with the a-grave
    remove_chars(t, "\u00A0");
    EXPECT_EQ(t, "\u00E0b");

    EXPECT_EQ(text_or_null(""), nullptr);
    // A named string, because the check below compares addresses: text_or_null returns a pointer
    // into the string itself, which is valid only while that string lives unchanged.
    const std::string s = "abc";
    EXPECT_EQ(text_or_null(s), s.c_str());
}

// --------------------------------------------------------------------------
// Option words

TEST_F(NumberTextTest, OptionKeywordsGiveTheirCodes)
{
    // A code is unique only within its own group of words: "left", "canadian_dem" and
    // "add_operation" all give 1, so it means nothing without the option it belongs to. Some
    // groups have gaps, and codes must not be renumbered to close them. The last two rows show
    // that case is ignored.
    const std::pair<const char*, int> rows[] = {
        {"ascii_grid_format", 2}, {"ascii_matrix_grid_format", 3}, {"ascii_xyz_grid_format", 4},
        {"bitmap_grid_format", 7}, {"dem_grid_format", 9}, {"dxf_grid_format", 11}, {"enz_grid_format", 12},
        {"gxf_grid_format", 16}, {"ov7_grid_format", 20}, {"qtm_grid_format", 21}, {"surfer_6_format", 24},
        {"surfer_7_format", 25}, {"surfer_ascii_grid_format", 26}, {"vistapro_grid_format", 29},
        {"esriascii_grid_format", 37}, {"canadian_dem", 1}, {"usgs_30_meter_dem", 2}, {"usgs_3_second_dem", 3},
        {"dem_interpolate", 1}, {"dem_average", 2}, {"dem_default_z", 3}, {"automatic_grid_dimensioning", 1},
        {"arbitrary_grid_dimensioning", 2}, {"manual_grid_dimensioning", 3}, {"add_operation", 1},
        {"subtract_operation", 2}, {"multiply_operation", 3}, {"divide_operation", 4},
        {"ascii_space_delimited", 2}, {"ascii_tab_delimited", 3}, {"trigrid_method", 1}, {"inverse_method", 2},
        {"trend_method", 3}, {"residuals_method", 4}, {"kriging_method", 5}, {"dweight_method", 6},
        {"distance_to_point_method", 7}, {"closest_point_method", 8}, {"mlr_method", 9}, {"hybrid_method", 10},
        {"cumulative_method", 11}, {"density_method", 12}, {"dh_plan_view", 1}, {"dh_east_west_view", 2},
        {"dh_north_south_view", 3}, {"dh_3d_view", 4}, {"stereo_planes", 1}, {"stereo_lines", 2},
        {"stereo_rakes", 3}, {"gii_format", 1}, {"pra_format", 2}, {"tmc_format", 4}, {"pid_format", 19},
        {"left", 1}, {"right", 2}, {"solid_grid_filter_multiply", 1}, {"solid_grid_filter_replace_upper_nodes", 2},
        {"solid_grid_filter_replace_lower_nodes", 3}, {"total_waste_total_ore_filter", 1},
        {"contiguous_waste_ore_filter", 2}, {"total_waste_vs_zone_filter", 3}, {"grid_polyfilter_interior", 1},
        {"grid_polyfilter_exterior", 2}, {"grid_polyfilter_substitute_interior", 3},
        {"grid_polyfilter_substitute_exterior", 4}, {"distance_to_point_solid_modeling", 1},
        {"dweight_solid_modeling", 2}, {"horizontal_bias_modeling", 3}, {"idwtb_solid_modeling", 4},
        {"idw_solid_modeling", 5}, {"inverse_distance_solid_modeling", 6}, {"inverse_octant_solid_modeling", 7},
        {"polyhedral_solid_modeling", 8}, {"histogram_no_fill", 1}, {"histogram_monochrome_fill", 2},
        {"histogram_color_coded_fill", 3}, {"histogram_pattern_fill", 4}, {"bargraph_tubes", 1},
        {"bargraph_cylinders", 2}, {"bargraph_spheres", 3}, {"bargraph_oblates", 4}, {"extract_depth", 1},
        {"extract_top_elevation", 2}, {"extract_base_elevation", 3}, {"extract_thickness", 4},
        {"include_negatives", 0}, {"discard_negatives", 1}, {"replace_negatives", 2},
        {"Kriging_Method", 5}, {"LEFT", 1},
    };
    // The result 0 is both the code of "include_negatives" and the answer for an unknown word, so
    // the message is all that tells the two apart.
    message_scope rec;
    for (const auto& [word, code] : rows) {
        SCOPED_TRACE(word);
        EXPECT_EQ(option_keyword_code(word), code);
    }
    EXPECT_TRUE(rec.messages.empty());  // "include_negatives" is 0 without a message
}

TEST_F(NumberTextTest, UnknownOptionKeywordShowsOneMessage)
{
    message_scope rec;
    EXPECT_EQ(option_keyword_code("Bogus_Word"), 0);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].first, dialog_kind::custom);
    // The word is quoted as the caller wrote it, with its capitals, although the lookup ignores
    // case.
    EXPECT_EQ(rec.messages[0].second, "Error: \"Bogus_Word\" is an unrecognized constant.");

    // Emptied so that the count below covers the second call alone.
    rec.messages.clear();
    EXPECT_EQ(option_keyword_code(" kriging_method"), 0);  // no trimming
    EXPECT_EQ(rec.messages.size(), 1u);
}

} // namespace
