// Colour tables: the generated ramps against the hand-worked table, the
// two table-file layouts, pattern tables, and the binary search of the
// generated tables against the plain first-match search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "viewer/scene/colour_tables.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"

namespace {

// Whole-number channels make colours comparable without float rounding, and the stream operator
// below lets a failed comparison print them readably.
struct rgb {
    int r, g, b;
    bool operator==(const rgb&) const = default;
};
rgb rgb_of(const TColor4f& c)
{
    // The packed colour has red in the low byte and blue in the third, so 65280 (0x00FF00) comes
    // out as (0, 255, 0).
    const int32_t p = gl_color_to_rgb(c);
    return {p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF};
}
std::ostream& operator<<(std::ostream& os, const rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

std::string write_table(const std::string& name, const std::string& text)
{
    const std::string path = test_env::make_folder("colour_tables") + "/" + name;
    test_env::write_file(path, text);
    return path;
}

class ColourTables : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Undoes the comma setting of the number-format test, which would otherwise change how
        // later tests read reals.
        set_locale_separators({});
        test_env::reset_services();
    }
};

// The cold-to-hot and hot-to-cold tables over 0 to 100 with 16 intervals.
TEST_F(ColourTables, GeneratedRampsMatchTheHandWorkedTable)
{
    TColorTable cold;
    // 16 coloured intervals plus interval 0, a fully transparent one for values below the minimum.
    // Each coloured one is 100 / 16 = 6.25 wide, so interval 8 ends at 50.
    ASSERT_EQ(cold.Generate(gcCold2Hot, cq16, 0, 100, {}), 17);
    EXPECT_TRUE(cold.GetInterval(0).BelowRange);
    EXPECT_EQ(cold.GetInterval(0).High, 0);
    EXPECT_EQ(cold.GetInterval(0).Color.alpha, 0);
    EXPECT_DOUBLE_EQ(cold.GetInterval(1).High, 6.25);
    EXPECT_DOUBLE_EQ(cold.GetInterval(8).High, 50);
    EXPECT_DOUBLE_EQ(cold.GetInterval(16).High, 100.000001);
    EXPECT_EQ(rgb_of(cold.GetInterval(1).Color), (rgb{176, 0, 255}));
    EXPECT_EQ(rgb_of(cold.GetInterval(8).Color), (rgb{0, 255, 134}));
    EXPECT_EQ(rgb_of(cold.GetInterval(16).Color), (rgb{255, 13, 0}));
    EXPECT_EQ(cold.GetInterval(8).Color.alpha, 1);

    struct lookup { double value; int index; };
    // An upper bound is not part of its interval: 0 falls in 1 and 6.25 in 2. The maximum 100 is
    // still found because the last bound is lifted to 100.000001, while 101 lies beyond it and
    // gives -1.
    for (const lookup& c : {lookup{-1, 0}, lookup{0, 1}, lookup{6.25, 2}, lookup{49.99, 8}, lookup{100, 16},
                            lookup{101, -1}})
        EXPECT_EQ(cold.IndexOf(c.value), c.index) << c.value;

    // This ramp is not the cold one reversed: its first colour is (255, 92, 0), whereas the cold
    // ramp ends at (255, 13, 0).
    TColorTable hot;
    ASSERT_EQ(hot.Generate(gcHot2Cold, cq16, 0, 100, {}), 17);
    EXPECT_EQ(rgb_of(hot.GetInterval(1).Color), (rgb{255, 92, 0}));
    EXPECT_EQ(rgb_of(hot.GetInterval(16).Color), (rgb{255, 0, 255}));
}

TEST_F(ColourTables, QualityFixesTheIntervalCount)
{
    struct row { int quality; int count; };
    // The count is the number of intervals plus the one below the range. The lowest quality gives
    // the same 17 as cq16, and the loop further down checks that bounds and colours agree too.
    for (const row& r : {row{cqLowest, 17}, row{cq16, 17}, row{cq32, 33}, row{cq64, 65}}) {
        TColorTable t;
        EXPECT_EQ(t.Generate(gcCold2Hot, r.quality, -5, 5, {}), r.count) << r.quality;
    }
    TColorTable lowest, sixteen;
    lowest.Generate(gcCold2Hot, cqLowest, 0, 100, {});
    sixteen.Generate(gcCold2Hot, cq16, 0, 100, {});
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(lowest.GetInterval(i).High, sixteen.GetInterval(i).High);
        EXPECT_EQ(rgb_of(lowest.GetInterval(i).Color), rgb_of(sixteen.GetInterval(i).Color));
    }
}

TEST_F(ColourTables, EmptyRampRangeKeepsTheTableAndSolidAlwaysMakesOne)
{
    TColorTable t;
    ASSERT_EQ(t.Generate(gcCold2Hot, cq16, 0, 100, {}), 17);
    // A ramp over an empty range returns 0 and leaves the earlier 17 intervals and their scheme
    // alone; so does a scheme that is read from a file rather than generated.
    EXPECT_EQ(t.Generate(gcHot2Cold, cq32, 5, 5, {}), 0);
    EXPECT_EQ(t.Count(), 17);
    EXPECT_EQ(t.Scheme(), gcCold2Hot);
    EXPECT_EQ(t.Generate(gcColorTable, cq16, 0, 1, {}), 0);
    EXPECT_EQ(t.Count(), 17);

    const TColor4f green{0, 1, 0, 1};
    // A solid table has a single interval at index 0, with no extra one below the range, and takes
    // the colour passed in. Its upper bound is lifted too, so 5 is found although minimum and
    // maximum are equal.
    ASSERT_EQ(t.Generate(gcSolid, cq16, 5, 5, green), 1);
    EXPECT_EQ(t.IndexOf(5), 0);
    EXPECT_EQ(rgb_of(t.GetInterval(0).Color), (rgb{0, 255, 0}));
    EXPECT_EQ(t.IndexOf(5.001), -1);
}

// Depths and other all-negative data: the maximum still finds the last
// interval, and 0 as the maximum too.
TEST_F(ColourTables, NonPositiveMaximumFindsItsInterval)
{
    // Scaling a negative bound by a factor just over 1 would move it down, to -100.000001 for
    // -100, and the maximum would drop out of its own interval. Zero would not move at all.
    for (double maximum : {-100.0, -1e-9, 0.0}) {
        TColorTable t;
        ASSERT_EQ(t.Generate(gcCold2Hot, cq16, maximum - 50, maximum, {}), 17);
        EXPECT_EQ(t.IndexOf(maximum), 16) << maximum;
        EXPECT_EQ(t.IndexOf(maximum + 1), -1) << maximum;
        TColorTable solid;
        solid.Generate(gcSolid, cq16, maximum - 1, maximum, {});
        EXPECT_EQ(solid.IndexOf(maximum), 0) << maximum;
    }
    // The lift is a hundred-millionth of the bound's magnitude, upwards for either sign: 30 gains
    // 3e-7 and -200 gains 2e-6.
    EXPECT_DOUBLE_EQ(lifted_upper_bound(30), 30.0000003);
    EXPECT_DOUBLE_EQ(lifted_upper_bound(-200), -200 + 200e-8);
}

TEST_F(ColourTables, BinarySearchOfGeneratedTablesEqualsTheFirstMatch)
{
    // The fixed seed repeats the same ranges and values on every run, so a failure can be
    // reproduced.
    std::mt19937 random(44);
    std::uniform_real_distribution<double> range(-1000, 1000);
    for (int quality : {cq16, cq32, cq64}) {
        for (int round = 0; round < 20; ++round) {
            const double a = range(random), b = range(random);
            TColorTable t;
            ASSERT_GT(t.Generate(round % 2 == 0 ? gcCold2Hot : gcHot2Cold, quality, std::min(a, b), std::max(a, b), {}),
                      0);
            for (int k = 0; k < 200; ++k) {
                // The factor 1.2 stretches the values to ±1200, past any range drawn above, so
                // misses on both sides are compared as well.
                double v = range(random) * 1.2;
                // Bounds are where a strict and a non-strict comparison part ways, and random
                // values would hardly ever hit one. With 17 intervals these twenty picks touch
                // each bound.
                if (k % 10 == 0) v = t.GetInterval(k % t.Count()).High;  // exactly on a bound
                ASSERT_EQ(t.IndexOf(v), t.linear_upper_bound(v)) << v;
            }
        }
    }
}

TEST_F(ColourTables, ColourFileLayout)
{
    // Two tabs make no empty field; a line of two fields is skipped; the
    // last bound is lifted so that 30 finds the last interval.
    const std::string file = write_table("colours.tab", "10\t\t20\t255\r\n5\t7\n  20\t30\t65280\nbad\t1\t2\n");
    TColorTable t;
    const auto r = t.LoadFromFile(file, gcColorTable);
    ASSERT_FALSE(r.error) << r.error.text;
    // Two of the four lines count: "5, 7" is too short and "bad" is no number. Leading blanks and
    // either line ending are accepted.
    ASSERT_EQ(r.value, 2);
    EXPECT_EQ(t.GetInterval(0).Low, 10);
    EXPECT_EQ(t.GetInterval(0).High, 20);
    EXPECT_EQ(rgb_of(t.GetInterval(0).Color), (rgb{255, 0, 0}));
    EXPECT_DOUBLE_EQ(t.GetInterval(1).High, 30.0000003);
    struct lookup { double value; int index; };
    // The low bound belongs to its interval and the high one does not, so 20 falls in the second.
    // Tables from a file have no interval below the range: 9.99 gives -1.
    for (const lookup& c : {lookup{9.99, -1}, lookup{10, 0}, lookup{19.999, 0}, lookup{20, 1}, lookup{30, 1},
                            lookup{30.001, -1}})
        EXPECT_EQ(t.IndexOf(c.value), c.index) << c.value;
}

TEST_F(ColourTables, ColourFileRealsFollowTheCurrentNumberFormat)
{
    // Must come before the load, since the text is turned into numbers there: "1,5" is then one
    // and a half.
    set_locale_separators({",", "."});
    const std::string file = write_table("komma.tab", "1,5\t2,5\t255\n");
    TColorTable t;
    ASSERT_EQ(t.LoadFromFile(file, gcColorTable).value, 1);
    EXPECT_EQ(t.GetInterval(0).Low, 1.5);
    EXPECT_EQ(t.IndexOf(2), 0);
}

TEST_F(ColourTables, TypeTableLayout)
{
    // The colour is the third part of the slash-separated field and may carry grouping commas:
    // 16,777,215 is white. The type's number is the fifth column, so the "Short" line with four is
    // skipped.
    const std::string file = write_table("lith.tab",
                                         "Sand\t1/0.5/16,777,215/0/1\tx\ty\t3\n"
                                         "Clay\t2/0.5/255/0/1\tx\ty\t7.5\n"
                                         "Short\t2/0.5/255/0/1\tx\n");
    TColorTable t;
    ASSERT_EQ(t.LoadFromFile(file, gcLithTable).value, 2);
    EXPECT_EQ(rgb_of(t.GetInterval(0).Color), (rgb{255, 255, 255}));
    // A type is found around its number and not just at it: 2.5 and 3.49 both give the type
    // numbered 3. A value between two types, such as 5, finds none.
    EXPECT_EQ(t.IndexOf(2.5), 0);
    EXPECT_EQ(t.IndexOf(3.49), 0);
    EXPECT_EQ(t.IndexOf(7.5), 1);
    EXPECT_EQ(t.IndexOf(5), -1);
    EXPECT_EQ(t.Scheme(), gcLithTable);
}

TEST_F(ColourTables, FileFailuresLeaveTheTable)
{
    TColorTable t;
    // Fills the table first, so that each failed load below can be seen to leave its 17 intervals
    // in place.
    t.Generate(gcCold2Hot, cq16, 0, 1, {});
    const auto missing = t.LoadFromFile(test_env::home() + "/no such table.tab", gcColorTable);
    EXPECT_TRUE(missing.error);
    EXPECT_NE(missing.error.text.find("no such table.tab"), std::string::npos);
    EXPECT_EQ(t.Count(), 17);

    const auto empty = t.LoadFromFile(write_table("empty.tab", ""), gcColorTable);
    EXPECT_FALSE(empty.error);
    // An empty file is no error; the result is the count of the table as it stands, here 17, and
    // not the number of lines read.
    EXPECT_EQ(empty.value, 17);
    EXPECT_EQ(t.Scheme(), gcCold2Hot);

    // The line itself would parse as a colour line; the load returns 0 because of the scheme.
    EXPECT_EQ(t.LoadFromFile(write_table("other.tab", "1\t2\t3\n"), gcLithology).value, 0);
    EXPECT_EQ(t.Count(), 17);

    // Lines, none of which parses: an empty table of the file's scheme.
    EXPECT_EQ(t.LoadFromFile(write_table("junk.tab", "a\tb\tc\n"), gcColorTable).value, 0);
    EXPECT_EQ(t.Scheme(), gcColorTable);
    EXPECT_EQ(t.IndexOf(0.5), -1);
}

TEST_F(ColourTables, PatternListGivesShownItemsOnly)
{
    TPatternList list("Lithology");
    list.AddPattern("Sand", 0x0000FF, true, 1);
    list.AddPattern("Silt", 0x00FF00, false, 2);
    list.AddPattern("Clay", 0xFF0000, true, 3);
    TColorTable t;
    ASSERT_EQ(t.LoadFromPatternList(list, gcLithology), 2);
    // The hidden item takes up no index, so Clay, third in the list, is interval 1, and the hidden
    // item's value 2 finds nothing.
    EXPECT_EQ(t.IndexOf(3), 1);
    EXPECT_EQ(rgb_of(t.GetInterval(1).Color), (rgb{0, 0, 255}));
    EXPECT_EQ(t.IndexOf(2), -1);
    // Pattern values match far more tightly than the numbers of a type table, where 3.49 still
    // finds 3.
    EXPECT_EQ(t.IndexOf(3.001), -1);
    EXPECT_EQ(t.IndexOf(1), 0);
}

TEST_F(ColourTables, NoColourIntervalAndContinuousScheme)
{
    TColorTable t;
    // -1 is what IndexOf gives for no match, so its result can go straight to GetInterval, which
    // answers with a fully transparent interval even on an empty table.
    const TColorInterval none = t.GetInterval(-1);
    EXPECT_EQ(none.High, -1.7e308);
    EXPECT_EQ(none.Color.alpha, 0);
    EXPECT_FALSE(none.BelowRange);
    // A new table of scheme 10 finds nothing.
    EXPECT_EQ(t.Generate(gcContinuous, cq16, 0, 1, {}), 0);
    EXPECT_EQ(t.IndexOf(0), -1);
}

} // namespace
