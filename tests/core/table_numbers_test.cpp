// The number fields of reference tables: the file form, and the typed
// forms of an older editor where they read one way only.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/table_numbers.h"
#include "tests/support/locale_readings.h"

namespace {

TEST(TableNumberField, ReadingsOfOneField)
{
    // The value counts only in rows of kind number; the 0 in the others is a filler.
    struct field_case {
        const char* text;
        table_number_field kind;
        double value;
    };
    // A single comma followed by exactly three digits, as in "1,250", could mean 1250 or 1.25 and
    // is therefore ambiguous. "12,5" can only be a decimal comma, and two separators of one sort,
    // as in "1.250.000", can only be grouping.
    const field_case cases[] = {
        {"", table_number_field::empty, 0},
        {"  ", table_number_field::empty, 0},
        {"0.125", table_number_field::number, 0.125},
        {"-1e27", table_number_field::number, -1e27},
        {"12,5", table_number_field::number, 12.5},
        {"0,250", table_number_field::number, 0.25},  // a leading zero groups nothing
        {"1.250.000", table_number_field::number, 1250000},
        {"1.250.000,5", table_number_field::number, 1250000.5},
        {"1,250,000.5", table_number_field::number, 1250000.5},
        {"1,250", table_number_field::ambiguous, 0},
        {"-999,999", table_number_field::ambiguous, 0},
        {"1,2,3", table_number_field::not_a_number, 0},
        {"12,34,567", table_number_field::not_a_number, 0},
        {"1.234,5.6", table_number_field::not_a_number, 0},
        {"nan", table_number_field::not_a_number, 0},
        {"5E", table_number_field::not_a_number, 0},
    };
    for (const field_case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        EXPECT_EQ(read_table_number_field(c.text, value), c.kind);
        // Leaves the output unchecked for the other kinds, so nothing here fixes what it holds
        // after them.
        if (c.kind == table_number_field::number) EXPECT_EQ(value, c.value);
    }
}

// The reading never looks at the locale's separators.
TEST(TableNumberField, TheSameInBothLocales)
{
    const char* const texts[] = {"0.5", "12,5", "1,234.5", "1.234,5", "1,250", "1.250", "-0,125", "x"};
    // The same readings are gathered once per locale and returned as kind and value pairs, so one
    // comparison covers all eight texts.
    const auto [plain, comma] = test_locales::read_in_both_locales([&] {
        std::vector<std::pair<table_number_field, double>> read;
        for (const char* text : texts) {
            double value = 0;
            const table_number_field kind = read_table_number_field(text, value);
            read.emplace_back(kind, value);
        }
        return read;
    });
    EXPECT_EQ(plain, comma);
    // Index 5 is "1.250": a point with three digits after it stays a decimal point and gives 1.25,
    // whereas "1,250" is ambiguous.
    EXPECT_EQ(plain[5].second, 1.25) << "the file form first";
}

} // namespace
