// The symbol range table reader: the fields of a line, the lines it
// skips, the symbol field's defaults, and the 25-entry limit.
#include <gtest/gtest.h>

#include <string>

#include "core/number_text.h"
#include "diagrams/symbol_range_table.h"
#include "tests/support/test_env.h"

namespace {

TEST(symbol_range_table, FieldsOfEachLineInFileOrder)
{
    const symbol_ranges t = read_symbol_range_table(
        "0\t5.5\t3\t2\r\n"          // number alone: colour 0
        "\t1\t2\t3\r\n"             // empty first field: skipped
        "\r\n"                      // empty line: skipped
        "-2\tlots\t\t1.5\textra\r\n"  // unreadable maximum, empty symbol, a fifth field
        "7\t8\t0\r\n"               // symbol below 1, no size
        "1,5\t2\t-4\t1\r\n");       // no number of a file: unreadable, never 15
    ASSERT_EQ(t.entries.size(), 4u);
    EXPECT_FALSE(t.cut);
    struct row { double minimum, maximum; int32_t symbol; double size; };
    const row expected[] = {
        {0, 5.5, 3, 2},
        {-2, -1.7e308, 14, 1.5},
        {7, 8, 1, -1.7e308},
        {-1.7e308, 2, 1, 1},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.entries[i].minimum, expected[i].minimum);
        EXPECT_EQ(t.entries[i].maximum, expected[i].maximum);
        EXPECT_EQ(t.entries[i].symbol, expected[i].symbol);
        EXPECT_EQ(t.entries[i].size, expected[i].size);
        EXPECT_EQ(t.entries[i].colour, 0);
    }
}

TEST(symbol_range_table, TwentyFiveEntriesAtMostSkippedLinesNotCounted)
{
    std::string text;
    for (int k = 0; k < 25; ++k) text += std::to_string(k) + "\t" + std::to_string(k + 1) + "\t5\t1\r\n\t\r\n";
    symbol_ranges t = read_symbol_range_table(text);
    EXPECT_EQ(t.entries.size(), 25u);
    EXPECT_FALSE(t.cut);
    t = read_symbol_range_table(text + "99\t100\t5\t1\r\n");
    EXPECT_EQ(t.entries.size(), 25u);
    EXPECT_TRUE(t.cut);
    EXPECT_EQ(t.entries.back().minimum, 24);
    // A line without CR LF at the end of the file still counts.
    EXPECT_EQ(read_symbol_range_table("1\t2\t3\t4").entries.size(), 1u);
    EXPECT_TRUE(read_symbol_range_table("").entries.empty());
}

// The installed sample's sizes ("0.1") read the same whatever the
// locale's separators; a German one once read them ten times larger.
class SymbolRangeSample : public ::testing::TestWithParam<locale_separators> {
protected:
    void SetUp() override { set_locale_separators(GetParam()); }
    void TearDown() override
    {
        set_locale_separators(saved_);
        test_env::reset_services();
    }

private:
    locale_separators saved_ = current_locale_separators();
};

TEST_P(SymbolRangeSample, InstalledSampleReadsTheSameInEveryLocale)
{
    const symbol_ranges t =
        read_symbol_range_table(test_env::read_file(test_env::source_root() + "Samples/symbol_range.tab"));
    ASSERT_EQ(t.entries.size(), 3u);
    const double sizes[] = {0.1, 0.15, 0.2}, maxima[] = {10, 100, 1000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t.entries[i].size, sizes[i]) << i;
        EXPECT_EQ(t.entries[i].maximum, maxima[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, SymbolRangeSample,
                         ::testing::Values(locale_separators{".", ","}, locale_separators{",", "."}),
                         [](const auto& info) { return std::string(info.param.decimal == "." ? "Point" : "Comma"); });

} // namespace
