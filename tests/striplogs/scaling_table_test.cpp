// The bargraph scaling table: entries read field by field across short
// lines, the rest of a long line skipped, fields that are not numbers,
// and the last entry whose range holds a value deciding its percent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/number_text.h"
#include "striplogs/scaling_table.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

// One file text with the entries it must give. A field that cannot be read is expected as
// undefined_value and compared with EXPECT_EQ like the others, which works only while
// undefined_value equals itself.
struct scaling_case {
    const char* name;
    std::string text;
    std::vector<scaling_entry> entries;
};

TEST(BargraphScalingTable, EntriesAsTheFileHoldsThem)
{
    const double u = undefined_value;
    // load is called without a rule here, so line ends do not complete an entry. In the short-line
    // case 0 and 10 come from the first line and 20 from the second; that fills the entry, and 5,
    // 6, 7 start a new one. In the case with "a", the empty field after the last tab counts as the
    // third field, so percent is undefined.
    const std::vector<scaling_case> cases = {
        {"two lines", "0\t10\t20\n10\t20\t60\n", {{0, 10, 20}, {10, 20, 60}}},
        {"CR LF and no end of line at the end", "0\t10\t20\r\n10\t20\t60", {{0, 10, 20}, {10, 20, 60}}},
        {"a short line lends its fields to the next", "0\t10\n20\n5\t6\t7\n", {{0, 10, 20}, {5, 6, 7}}},
        {"the rest of a long line is skipped", "0\t10\t20\t99\t98\n1\t2\t3\n", {{0, 10, 20}, {1, 2, 3}}},
        {"a field that is no number", "a\t10\t\n", {{u, 10, u}}},
        {"an empty file", "", {}},
    };
    const std::string path = test_env::make_folder("scaling") + "/table.txt";
    for (const scaling_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_env::write_file(path, c.text);
        bargraph_scaling_table table;
        ASSERT_TRUE(table.load(path));
        // The loop below indexes the table by the expected count, so a differing size has to stop
        // the test first.
        ASSERT_EQ(table.entries().size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(table.entries()[i].from, c.entries[i].from) << i;
            EXPECT_EQ(table.entries()[i].to, c.entries[i].to) << i;
            EXPECT_EQ(table.entries()[i].percent, c.entries[i].percent) << i;
        }
    }
}

TEST(BargraphScalingTable, TheLastEntryHoldingTheValueDecides)
{
    const std::string path = test_env::make_folder("scaling_lookup") + "/table.txt";
    test_env::write_file(path, "0\t10\t20\n10\t20\t60\n");
    bargraph_scaling_table table;
    ASSERT_TRUE(table.load(path));
    // No entry has -1 as its percent, so the first check also shows that percent_for wrote its
    // result.
    double percent = -1;
    // 10 ends the first range and begins the second. Both hold it, and the later entry gives 60
    // instead of 20. The lookups of 0 and 20 show that both ends of a range belong to it.
    ASSERT_TRUE(table.percent_for(10, percent));
    EXPECT_EQ(percent, 60);
    ASSERT_TRUE(table.percent_for(0, percent));
    EXPECT_EQ(percent, 20);
    ASSERT_TRUE(table.percent_for(20, percent));
    EXPECT_EQ(percent, 60);
    EXPECT_FALSE(table.percent_for(20.5, percent));
    EXPECT_FALSE(table.percent_for(-0.1, percent));
}

TEST(BargraphScalingTable, AMissingFileHasNoEntries)
{
    bargraph_scaling_table table;
    EXPECT_FALSE(table.load(test_env::home() + "/no_such_table.txt"));
    EXPECT_TRUE(table.entries().empty());
}

// Here each line makes exactly one entry, whatever its number of fields. The text that gave two
// entries across lines now gives three: 0 and 10 lack a percent, 20 stands alone as a lower bound,
// and the third line is complete. An empty line still takes a place, with all three fields
// undefined.
TEST(BargraphScalingTable, ThreeFieldsOnEachLine)
{
    const double u = undefined_value;
    const std::vector<scaling_case> cases = {
        {"a short line is one entry", "0\t10\n20\n5\t6\t7\n", {{0, 10, u}, {20, u, u}, {5, 6, 7}}},
        {"an empty line matches nothing", "0\t10\t20\n\n10\t20\t60\n", {{0, 10, 20}, {u, u, u}, {10, 20, 60}}},
        {"the rest of a long line is skipped", "0\t10\t20\t99\r\n1\t2\t3", {{0, 10, 20}, {1, 2, 3}}},
    };
    const std::string path = test_env::make_folder("scaling_lines") + "/table.txt";
    for (const scaling_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_env::write_file(path, c.text);
        bargraph_scaling_table table;
        ASSERT_TRUE(table.load(path, scaling_line_rule::three_on_each_line));
        ASSERT_EQ(table.entries().size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(table.entries()[i].from, c.entries[i].from) << i;
            EXPECT_EQ(table.entries()[i].to, c.entries[i].to) << i;
            EXPECT_EQ(table.entries()[i].percent, c.entries[i].percent) << i;
        }
        double percent = 0;
        // -1e300 lies far below each readable bound in the cases, so only an entry whose undefined
        // bound was compared as a number could hold it.
        EXPECT_FALSE(table.percent_for(-1e300, percent)) << "an unreadable bound holds no value";
    }
}

TEST(BargraphScalingTable, FilesThatAreNoTableAreRefusedNamingTheLine)
{
    struct bad_case {
        const char* name;
        std::string text;
        bool loads;
        std::string where;
    };
    const std::vector<bad_case> cases = {
        {"a NUL byte on the third line", std::string("0\t1\t2\n3\t4\t5\n6\0\t7\t8\n", 18), false, "line 3"},
        {"longer than the limit", std::string(size_t(bargraph_scaling_table::largest_file) + 10, '7'), false, "line 1"},
        {"empty: it loads, without entries", "", true, "line 1"},
    };
    const std::string path = test_env::make_folder("scaling_bad") + "/table.txt";
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        test_env::write_file(path, c.text);
        for (const scaling_line_rule rule : {scaling_line_rule::fields_across_lines, scaling_line_rule::three_on_each_line}) {
            bargraph_scaling_table table;
            EXPECT_EQ(table.load(path, rule), c.loads);
            EXPECT_TRUE(table.entries().empty());
            // The message has to hold the path, a closing bracket, a comma and the line, in that
            // order. The empty file needs this too, although its load succeeds, so a true result
            // alone does not mean that problem() is empty.
            EXPECT_NE(table.problem().find(path + "), " + c.where), std::string::npos) << table.problem();
        }
    }
    bargraph_scaling_table table;
    test_env::write_file(path, "0\t1\t2\n");
    ASSERT_TRUE(table.load(path));
    EXPECT_TRUE(table.problem().empty());
}

// The installed bargraph scales hold fractional ranges ("0.5", "0.1"):
// the same entries under a point and a comma locale, for both line rules.
TEST(BargraphScalingTable, TheInstalledScalesReadTheSameInBothLocales)
{
    struct scale_case {
        const char* file;
        std::vector<scaling_entry> entries;
    };
    // The bounds are compared exactly, so 0.1 in a file must become the same double as the literal
    // 0.1.
    const scale_case cases[] = {
        {"custom_benzene_scale.tab", {{0, 5, 10}, {5, 50, 20}, {50, 500, 30}}},
        {"custom_gold_scale.tab", {{0, 0.5, 10}, {0.5, 2, 20}, {2, 10, 30}}},
        {"custom_porosity_scale.tab", {{0, 0.1, 10}, {0.1, 0.2, 20}, {0.2, 0.4, 30}}},
        {"custom_sand_scale.tab", {{0, 25, 10}, {25, 50, 20}, {50, 100, 30}}},
    };
    for (const scale_case& c : cases)
        for (const scaling_line_rule rule :
             {scaling_line_rule::fields_across_lines, scaling_line_rule::three_on_each_line}) {
            SCOPED_TRACE(c.file);
            const std::string file = test_env::source_root() + "Samples/" + c.file;
            // The lambda returns a copy of the entries, because its deduced return type drops the
            // reference, so they outlive the local table. It checks the load with EXPECT_TRUE
            // since the ASSERT macros return without a value and cannot be used in a function that
            // returns one.
            const auto [plain, comma] = test_locales::read_in_both_locales([&] {
                bargraph_scaling_table table;
                EXPECT_TRUE(table.load(file, rule));
                return table.entries();
            });
            for (const auto* read : {&plain, &comma}) {
                ASSERT_EQ(read->size(), c.entries.size());
                for (size_t i = 0; i < c.entries.size(); ++i) {
                    EXPECT_EQ((*read)[i].from, c.entries[i].from) << i;
                    EXPECT_EQ((*read)[i].to, c.entries[i].to) << i;
                    EXPECT_EQ((*read)[i].percent, c.entries[i].percent) << i;
                }
            }
        }
}

} // namespace
