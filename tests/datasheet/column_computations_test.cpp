// The column computations over small sheets: each computation's readers
// and outputs in tables of cells, the crossed filter, the series, the
// row sort against a plain recursive form of the same quicksort, the
// combinations, normalisation and standardisation against hand-worked
// values, and the random columns against goldens of the generator
// worked once in python (first draws, and scipy's Kolmogorov-Smirnov
// statistic of 10,000 normal draws).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/random_generator.h"
#include "core/run_context.h"
#include "datasheet/column_computations.h"
#include "core/datasheet_grid.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {

struct ColumnComputations : sheet_fixture {
    message_scope messages;
    collecting_run_context context;
    // Row 0 is the heading row, which leaves rows 1 to 7 for data. column adds rows when a list is
    // longer.
    datasheet_grid grid{6, 8};
    void SetUp() override
    {
        sheet_fixture::SetUp();
        set_locale_separators({".", ","});
    }
    void TearDown() override
    {
        // The hooks and the seed source outlive a test, and a hook may hold references to locals
        // of its test, so they are cleared before the next one starts.
        random_clock_seed_source() = nullptr;
        column_computation_hooks() = {};
        // The separators are shared by the whole program as well; a test that swaps them would
        // otherwise change how later ones read and write numbers.
        set_locale_separators({".", ","});
        sheet_fixture::TearDown();
    }
    // Column c from row 1 on.
    void column(int c, const std::vector<std::string>& cells)
    {
        // The grid grows and does not shrink, and cells below a shorter list keep their content.
        // Some tests rely on this when they replace the top rows alone.
        if (grid.RowCount() < static_cast<int>(cells.size()) + 1) grid.SetRowCount(static_cast<int>(cells.size()) + 1);
        for (size_t r = 0; r < cells.size(); ++r) grid.SetCell(c, static_cast<int>(r) + 1, cells[r]);
    }
    std::vector<std::string> cells(int c, int rows) const
    {
        std::vector<std::string> out;
        for (int r = 1; r <= rows; ++r) out.push_back(grid.Cell(c, r));
        return out;
    }
    void set(const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys)
    {
        // Keys that are not named keep their earlier values, so a second call in a test need give
        // no more than what changes.
        for (const auto& [k, v] : keys) settings_store->write_string(section, k, v);
    }
};

using cells_t = std::vector<std::string>;

TEST_F(ColumnComputations, ConstantMathReadsCoordinatesAndBlanksTheRest)
{
    // A W or S after the number makes it negative: 45.5W reads as -45.5 and 12.5S as -12.5. The
    // text and the empty cell give no number.
    column(1, {"10", "45.5W", "1,000", "abc", "", "12.5S"});
    // The output starts filled, so an empty result shows that the cell was blanked and not just
    // passed by.
    column(2, cells_t(6, "old"));
    // Operations 1 to 4 add, subtract, multiply and divide. Dividing by 0 gives 0.0 and not an
    // empty cell, as the last case shows.
    struct row { int operation; double constant; cells_t want; };
    const row rows[] = {
        {1, 2, {"12.0", "-43.5", "1,002.0", "", "", "-10.5"}},
        {2, 2, {"8.0", "-47.5", "998.0", "", "", "-14.5"}},
        {3, 2, {"20.0", "-91.0", "2,000.0", "", "", "-25.0"}},
        {4, 4, {"2.5", "-11.375", "250.0", "", "", "-3.125"}},
        {4, 0, {"0.0", "0.0", "0.0", "", "", "0.0"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.operation);
        set("COLUMN_AND_CONSTANT_MATH", {{"COLUMN_A", "1"}, {"COLUMN_B", "2"}, {"OPERATION", std::to_string(r.operation)},
                                         {"DECIMALS", "3"}, {"CONSTANT", std::to_string(r.constant)}});
        // Cleared before each operation, so that the 1 checked below comes from this run and not
        // from the one before.
        grid.Tag = 0;
        grid_column_constant_math(grid);
        EXPECT_EQ(cells(2, 6), r.want);
        EXPECT_EQ(grid.Tag, 1);
    }
    // A product too large to be finite leaves the cell empty.
    column(1, {"1e308"});
    set("COLUMN_AND_CONSTANT_MATH", {{"OPERATION", "3"}, {"CONSTANT", "10"}});
    // 1e308 times 10 lies beyond the largest double of about 1.8e308 and becomes infinite.
    grid_column_constant_math(grid);
    EXPECT_EQ(grid.Cell(2, 1), "");
    // Never the text of an infinity or a NaN.
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(grid.Cell(2, r).find_first_of("ni"), std::string::npos) << grid.Cell(2, r);
}

TEST_F(ColumnComputations, ColumnMathReadsPlainNumbersOnly)
{
    column(1, {"6", "45.5W", "-1e27", "8", "1,500", "", "1e308"});
    column(2, {"3", "1", "1", "0", "2", "1", "1e308"});
    // Unlike the constant math, 45.5W is no number here. -1e27 counts as no value either, and
    // dividing by 0 gives 0.0. In the last row the sum and the product overflow and stay empty,
    // while the difference is 0.0 and the quotient 1.0.
    const cells_t want[] = {{"9.0", "", "", "8.0", "1,502.0", "", ""},
                            {"3.0", "", "", "8.0", "1,498.0", "", "0.0"},
                            {"18.0", "", "", "0.0", "3,000.0", "", ""},
                            {"2.0", "", "", "0.0", "750.0", "", "1.0"}};
    for (int op = 1; op <= 4; ++op) {
        SCOPED_TRACE(op);
        set("COLUMN_MATH", {{"COLUMN_A", "1"}, {"COLUMN_B", "2"}, {"COLUMN_C", "3"}, {"OPERATION", std::to_string(op)},
                            {"DECIMALS", "2"}});
        grid_column_math(grid);
        EXPECT_EQ(cells(3, 7), want[op - 1]);
    }
}

TEST_F(ColumnComputations, AbsoluteValuesKeepOutputsOfEmptyInputs)
{
    column(1, {"-12.5", "-1e27", "", "abc", "3"});
    column(2, {"x", "x", "kept", "x", "x"});
    set("COLUMN_ABSOLUTE", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"DECIMALS", "1"}});
    grid_column_absolute(grid);
    // An empty input leaves the output cell alone, but text and -1e27 blank it.
    EXPECT_EQ(cells(2, 5), (cells_t{"12.5", "", "kept", "", "3.0"}));
}

TEST_F(ColumnComputations, StopFiltersTestTheValueReadBeforeReplacing)
{
    // The low cutoff of 10 lies above the high cutoff of 5, so a value between them passes both
    // tests. The 10 is not below 10 but is above 5, and text and empty cells are left alone.
    column(1, {"7", "2", "20", "abc", "", "10"});
    set("COLUMN_FILTER", {{"COLUMN", "1"}, {"LOW_STOP_FILTER", "1"}, {"LOW_STOP_CUTOFF", "10"},
                          {"LOW_STOP_REPLACEMENT", "LOW"}, {"HIGH_STOP_FILTER", "1"}, {"HIGH_STOP_CUTOFF", "5"},
                          {"HIGH_STOP_REPLACEMENT", "HIGH"}});
    grid_column_filter(grid);
    // Crossed cutoffs: 7 is below 10 and above 5, and the high one wins.
    EXPECT_EQ(cells(1, 6), (cells_t{"HIGH", "LOW", "HIGH", "abc", "", "HIGH"}));
    // An empty replacement blanks the cell; only the low filter on.
    column(1, {"7", "2", "20"});
    set("COLUMN_FILTER", {{"HIGH_STOP_FILTER", "0"}, {"LOW_STOP_REPLACEMENT", ""}});
    // The low cutoff of 10 is still in the store: 7 and 2 fall below it and are blanked, 20 stays.
    grid_column_filter(grid);
    EXPECT_EQ(cells(1, 3), (cells_t{"", "", "20"}));
}

TEST_F(ColumnComputations, FixCleansNumericText)
{
    // Blanks, tabs and grouping commas go before the text is read: "1,2" with a tab and 3 gives
    // 123. What then is no number, or is -1e27, leaves the cell empty.
    column(1, {"12 345", "abc", "1,2\t3", " , ", "-1e27", "7.25"});
    column(2, {"4 5", "", "", "", "", ""});
    set("COLUMN_FIX", {{"STARTING_COLUMN", "1"}, {"ENDING_COLUMN", "2"}, {"OPERATION", "2"}, {"DECIMALS", "0"}});
    grid_column_fix(grid);
    EXPECT_EQ(grid.Cell(1, 1), "12 345");  // other operations change nothing
    set("COLUMN_FIX", {{"OPERATION", "1"}});
    grid_column_fix(grid);
    EXPECT_EQ(cells(1, 6), (cells_t{"12,345", "", "123", "", "", "7"}));
    // The ending column is included in the range, so column 2 is cleaned as well.
    EXPECT_EQ(grid.Cell(2, 1), "45");
    // Where the comma is the decimal separator it keeps its meaning and
    // the point of grouped digits goes.
    set_locale_separators({",", "."});
    // The output uses the swapped separators too: 12 345,25 comes back as 12.345,25. With decimals
    // asked for, a whole number still shows one, as in 1.234.567,0.
    column(1, {"1,5", "12 345,25", "1.234.567"});
    set("COLUMN_FIX", {{"ENDING_COLUMN", "1"}, {"DECIMALS", "2"}});
    grid_column_fix(grid);
    EXPECT_EQ(cells(1, 3), (cells_t{"1,5", "12.345,25", "1.234.567,0"}));
}

TEST_F(ColumnComputations, IncrementWritesTheStartRowAndGrowsByTen)
{
    struct row { int first, last, rows_before; cells_t want; int rows_after; };
    set("INCREMENT", {{"COLUMN", "1"}, {"INITIAL_VALUE", "0"}, {"INCREMENT", "0.1"}, {"DECIMALS", "2"}});
    {
        datasheet_grid g(3, 8);
        grid = g;
        set("INCREMENT", {{"STARTING_ROW", "5"}, {"ENDING_ROW", "3"}});
        increment_grid_column(grid);
        // The start row is written before the end is looked at, so an ending row above it still
        // gives one value and no more.
        EXPECT_EQ(cells(1, 7), (cells_t{"", "", "", "", "0.0", "", ""}));
        EXPECT_EQ(grid.RowCount(), 8);
    }
    {
        datasheet_grid g(3, 8);
        grid = g;
        set("INCREMENT", {{"STARTING_ROW", "2"}, {"ENDING_ROW", "12"}});
        increment_grid_column(grid);
        // Rows 2..12 by repeated addition; the grid grew once by 10.
        EXPECT_EQ(grid.RowCount(), 18);
        EXPECT_EQ(grid.Cell(0, 17), "17");  // the new rows are numbered
        EXPECT_EQ(grid.Cell(1, 1), "");
        EXPECT_EQ(grid.Cell(1, 2), "0.0");
        // Three additions of 0.1 do not give exactly 0.3 in binary, nor do ten give exactly 1.
        // Rounding to two decimals hides this in the cell.
        EXPECT_EQ(grid.Cell(1, 5), "0.3");
        EXPECT_EQ(grid.Cell(1, 12), "1.0");
        EXPECT_EQ(grid.Cell(1, 13), "");
    }
}

TEST_F(ColumnComputations, MergeWritesTheSeparatorEvenBesideAnEmptySide)
{
    column(1, {"a", "", "", "c"});
    column(2, {"b", "x", "", ""});
    column(3, {"", "", "kept", ""});
    set("COLUMN_MERGE", {{"COLUMN_A", "1"}, {"COLUMN_B", "2"}, {"COLUMN_C", "3"}, {"SEPARATOR", " - "}});
    merge_grid_columns(grid);
    // The separator is left out when both sides are empty, and then the output cell keeps its old
    // text.
    EXPECT_EQ(cells(3, 4), (cells_t{"a - b", " - x", "kept", "c - "}));
}

// The sort as the plain recursion writes it, swapping whole rows: the
// reference for the sort command's order.
void reference_quicksort(std::vector<std::pair<double, int>>& rows, int low, int high, bool ascending)
{
    // The pivot is copied by value because the swaps below may move its row. The caller must pass
    // low no greater than high.
    const double pivot = rows[static_cast<size_t>((low + high) / 2)].first;
    // Both tests are strict, so the scans also stop at keys equal to the pivot and swap them. This
    // fixes the order of equal keys, and a change to <= would alter that order and could let a
    // scan run out of the range.
    auto before = [&](double k) { return ascending ? k < pivot : k > pivot; };
    auto after = [&](double k) { return ascending ? k > pivot : k < pivot; };
    int i = low, j = high;
    while (i <= j) {
        while (before(rows[static_cast<size_t>(i)].first)) ++i;
        while (after(rows[static_cast<size_t>(j)].first)) --j;
        if (i <= j) {
            std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    // After the loop j lies below i: rows up to j belong before the pivot, rows from i on after
    // it, and a row between them is already in place.
    if (low < j) reference_quicksort(rows, low, j, ascending);
    if (i < high) reference_quicksort(rows, i, high, ascending);
}

TEST_F(ColumnComputations, NumericSortMatchesThePlainRecursionRowForRow)
{
    // 300 rows with many equal keys (so the unstable order shows), text
    // and empty keys, and an empty tail that is not sorted.
    const int n = 300;
    datasheet_grid g(4, n + 20);
    grid = g;
    // One element more than the rows, so that index and row number agree; element 0 is not used.
    std::vector<std::pair<double, int>> reference(static_cast<size_t>(n) + 1);
    for (int r = 1; r <= n; ++r) {
        // The remainder runs through 0 to 22, so 300 rows share 23 keys and each comes up about 13
        // times. Two of them become text and an empty cell, the others run from -11 to 11.
        const int k = (r * 7919) % 23;
        std::string key = k == 5 ? "text" : k == 6 ? "" : std::to_string(k - 11);
        grid.SetCell(0, r, std::to_string(r));
        grid.SetCell(1, r, key);
        grid.SetCell(2, r, "id" + std::to_string(r));
        // Keys that are no number get a value below the real ones, so they sort first upward and
        // last downward. The row number kept beside the key tells equal keys apart.
        reference[static_cast<size_t>(r)] = {str_to_real_def(key, -1.7e308), r};
    }
    grid.SetCell(3, n, "last");
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending);
        // Each direction sorts a fresh copy. The order of equal keys depends on the starting
        // order, so sorting an already sorted sheet would compare something else.
        datasheet_grid sorted = grid;
        auto ref = reference;
        reference_quicksort(ref, 1, n, ascending);
        set("ROW_SORT", {{"INDEX_COLUMN", "1"}, {"ASCENDING", ascending ? "1" : "0"}, {"NUMERIC", "1"}});
        sort_grid_rows(sorted);
        for (int r = 1; r <= n; ++r) {
            // Comparing the ids and not the keys shows whether equal keys also come in the order
            // of the reference.
            ASSERT_EQ(sorted.Cell(2, r), "id" + std::to_string(ref[static_cast<size_t>(r)].second)) << r;
            EXPECT_EQ(sorted.Cell(0, r), std::to_string(r));  // row numbers stay
        }
        if (ascending) {
            EXPECT_EQ(sorted.Cell(1, 1).empty() || sorted.Cell(1, 1) == "text", true);
        }
        // Empty keys within the data are sorted, but the empty rows after the last filled one stay
        // below it.
        EXPECT_EQ(sorted.Cell(2, n + 1), "");
        EXPECT_EQ(sorted.Tag, 1);
    }
}

TEST_F(ColumnComputations, TextSortComparesTheFirstTenUpperCaseCharacters)
{
    // The second and fourth keys differ in case and in the eleventh character, both of which the
    // comparison passes over, so they count as equal.
    column(1, {"pear", "ABCDEFGHIJ1", "apple", "abcdefghij2", "Zebra"});
    column(2, {"1", "2", "3", "4", "5"});
    set("ROW_SORT", {{"INDEX_COLUMN", "1"}, {"ASCENDING", "1"}, {"NUMERIC", "0"}});
    sort_grid_rows(grid);
    // Rows 6 and 7 of the sheet are empty and must not come up among these five.
    const cells_t keys = cells(1, 5);
    // The two equal keys take rows 1 and 2 in either order; "Zebra"
    // sorts among the upper-cased keys, not after the lower-case ones.
    EXPECT_EQ(upper_case(keys[0]).substr(0, 10), "ABCDEFGHIJ");
    EXPECT_EQ(upper_case(keys[1]).substr(0, 10), "ABCDEFGHIJ");
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[2], "apple");
    EXPECT_EQ(keys[3], "pear");
    EXPECT_EQ(keys[4], "Zebra");
}

TEST_F(ColumnComputations, SymbolAndLineColumnsTakeTheColourColumn)
{
    column(1, {"12/255", "7", "", "3/1"});
    column(2, {"65280", "16", "5", ""});
    // The colour of column 2 replaces whatever follows the slash, or is added where there is none.
    // A row missing its symbol or its colour gives an empty cell.
    combine_symbol_colour(grid, 1, 2, 3);
    EXPECT_EQ(cells(3, 4), (cells_t{"12/65280", "7/16", "", ""}));
    column(1, {"DASH/3/255", "SOLID/1/0", "DOT/2/7"});
    column(2, {"16711680", "abc", "1"});
    // A line text has three parts, and the last is the colour: DASH/3/255 with 16711680 becomes
    // DASH/3/16711680.
    combine_line_colour(grid, 1, 2, 4);
    EXPECT_EQ(cells(4, 3), (cells_t{"DASH/3/16711680", "SOLID/1/0", "DOT/2/1"}));
    // The dialogs: Cancel changes nothing.
    column_computation_hooks().ask_symbol_colour_columns = [](datasheet_grid&, int&, int&, int&) { return false; };
    grid.SetCell(3, 1, "kept");
    combine_symbol_colour_columns(grid);
    EXPECT_EQ(grid.Cell(3, 1), "kept");
}

TEST_F(ColumnComputations, NormalizeAndStandardizeAgainstHandWorkedValues)
{
    // 2, 4, 6, 8 and text: min 2, range 6, mean 5, sd sqrt(20/3).
    column(1, {"2", "4", "abc", "6", "8S"});
    column(2, {"o", "o", "kept", "o", "o"});
    set("NORMALIZE_COLUMN", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"MIN_VALUE", "10"},
                             {"MAX_VALUE", "0"}, {"DECIMALS", "4"}});
    // 8S would not read as 8, so the cell is replaced before the run to give the column the four
    // values named above.
    grid.SetCell(1, 5, "8");
    EXPECT_FALSE(normalize_column(read_normalize_column_options(), grid, context).failed());
    // The span |0 - 10| is laid upward from 10.
    EXPECT_EQ(cells(2, 5), (cells_t{"10.0", "13.3333", "kept", "16.6667", "20.0"}));
    set("STANDARDIZE_COLUMN", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"ABSOLUTES", "0"}, {"DECIMALS", "6"}});
    EXPECT_FALSE(standardize_column(read_standardize_column_options(), grid, context).failed());
    // The squared deviations 9, 1, 1 and 9 add up to 20 and are divided by n - 1 = 3, which makes
    // this the sample deviation.
    const double sd = std::sqrt(20.0 / 3);
    EXPECT_EQ(grid.Cell(2, 1), format_real(6, -3 / sd));
    EXPECT_EQ(grid.Cell(2, 5), format_real(6, 3 / sd));
    set("STANDARDIZE_COLUMN", {{"ABSOLUTES", "1"}});
    EXPECT_FALSE(standardize_column(read_standardize_column_options(), grid, context).failed());
    // The first value lies below the mean, so with ABSOLUTES on its -3 / sd turns positive.
    EXPECT_EQ(grid.Cell(2, 1), format_real(6, 3 / sd));
    EXPECT_EQ(grid.Cell(2, 3), "kept");
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_EQ(context.texts(report_severity::status),
              (cells_t{"Reading data from spreadsheet ...", "Computing statistics ...", "Normalizing data ...",
                       "Reading data from spreadsheet ...", "Computing statistics ...", "Standardizing data ...",
                       "Reading data from spreadsheet ...", "Computing statistics ...", "Standardizing data ..."}));
    EXPECT_TRUE(messages.messages.empty());
}

// A column without variance is told as an error and fails the
// computation, which leaves the output column as it was.
TEST_F(ColumnComputations, NoSpreadIsToldAndFailsAndLeavesTheOutput)
{
    struct row { const char* what; cells_t input; };
    // Empty cells and text are not counted, so the second case has a single value and the third
    // none. Both end like a column of equal values.
    const row rows[] = {{"all equal", {"5", "5", "5"}}, {"one value", {"5", "", "x"}}, {"none", {"", "a", ""}}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        column(1, r.input);
        column(2, {"o1", "o2", "o3"});
        set("NORMALIZE_COLUMN", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"MIN_VALUE", "0"},
                                 {"MAX_VALUE", "1"}, {"DECIMALS", "2"}});
        set("STANDARDIZE_COLUMN", {{"INPUT_COLUMN", "1"}, {"OUTPUT_COLUMN", "2"}, {"ABSOLUTES", "0"}, {"DECIMALS", "2"}});
        const std::function<io_error()> runs[] = {
            [&] { return normalize_column(read_normalize_column_options(), grid, context); },
            [&] { return standardize_column(read_standardize_column_options(), grid, context); }};
        for (const auto& run : runs) {
            // The context gathers the reports of every run, so it is emptied to see the one error
            // of this run.
            context.reports.clear();
            EXPECT_TRUE(run().failed());
            EXPECT_EQ(cells(2, 3), (cells_t{"o1", "o2", "o3"}));
            EXPECT_EQ(context.texts(report_severity::error), cells_t{"No skew/kurstosis when variance = 0"});
        }
    }
}

TEST_F(ColumnComputations, UniformRandomColumnLiesOnItsStepsAndGrowsTheSheet)
{
    // A fixed seed in place of the clock makes the draws repeatable, which the expected values
    // below need.
    random_clock_seed_source() = [] { return 20061u; };
    datasheet_grid g(3, 100);
    grid = g;
    set("RANDOM_COLUMN", {{"OUTPUT_COLUMN", "1"}, {"STARTING_ROW", "3"}, {"ENDING_ROW", "1500"}, {"MIN_VALUE", "2"},
                          {"MAX_VALUE", "-3"}, {"DECIMALS", "6"}});
    EXPECT_FALSE(fill_random_column(read_random_column_options(), grid, context).failed());
    // The 100 rows become 1100, still too few for row 1500, and then 2100.
    EXPECT_EQ(grid.RowCount(), 2100);  // grown by 1000 twice
    EXPECT_EQ(grid.Cell(1, 2), "");
    EXPECT_EQ(grid.Cell(1, 1501), "");
    // The first draws of the generator seeded 20061, worked in python:
    // 5129, 117, 3444; values 2 + k * 5 / 10000.
    EXPECT_EQ(grid.Cell(1, 3), "4.5645");
    EXPECT_EQ(grid.Cell(1, 4), "2.0585");
    EXPECT_EQ(grid.Cell(1, 5), "3.722");
    for (int r = 3; r <= 1500; ++r) {
        // The fallback of -1e300 makes a cell that is empty or unreadable fail the range check.
        const double v = str_to_real_def(grid.Cell(1, r), -1e300);
        ASSERT_GE(v, 2) << r;
        ASSERT_LT(v, 7) << r;
        // This works back from the value to the draw behind it, which has to be a whole number of
        // steps of 0.0005.
        const double k = (v - 2) / 5 * 10000;
        ASSERT_NEAR(k, std::nearbyint(k), 1e-6) << r;
    }
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(ColumnComputations, RandomColumnWithoutARangeIsToldAndFails)
{
    column(1, {"o1", "o2"});
    set("RANDOM_COLUMN", {{"OUTPUT_COLUMN", "1"}, {"STARTING_ROW", "1"}, {"ENDING_ROW", "2"}, {"MIN_VALUE", "4"},
                          {"MAX_VALUE", "4"}, {"DECIMALS", "2"}});
    EXPECT_TRUE(fill_random_column(read_random_column_options(), grid, context).failed());
    EXPECT_EQ(cells(1, 2), (cells_t{"o1", "o2"}));
    EXPECT_EQ(context.texts(report_severity::error),
              cells_t{"The minimum value must differ from the maximum value."});
    // The run stops before it writes, so the sheet does not count as changed.
    EXPECT_EQ(grid.Tag, 0);
}

TEST_F(ColumnComputations, NormalDrawsMatchTheGoldenKolmogorovSmirnovStatistic)
{
    random_clock_seed_source() = [] { return 20061u; };
    datasheet_grid g(3, 100);
    grid = g;
    set("RANDOM_NORMAL_COLUMN", {{"OUTPUT_COLUMN", "2"}, {"STARTING_ROW", "1"}, {"ENDING_ROW", "10000"},
                                 {"MEAN", "0"}, {"STANDARD_DEVIATION", "1"}, {"DECIMALS", "6"}});
    EXPECT_FALSE(fill_random_normal_column(read_random_normal_column_options(), grid, context).failed());
    // The first draws, worked in python with the same generator.
    EXPECT_EQ(grid.Cell(2, 1), "0.008111");
    EXPECT_EQ(grid.Cell(2, 2), "-1.008865");
    EXPECT_EQ(grid.Cell(2, 3), "-0.355121");
    std::vector<double> z;
    for (int r = 1; r <= 10000; ++r) z.push_back(str_to_real_def(grid.Cell(2, r), -1e300));
    EXPECT_EQ(grid.Cell(2, 10001), "");
    // The statistic compares each draw with its rank, so the draws have to be in ascending order.
    std::sort(z.begin(), z.end());
    double d = 0;
    const double n = static_cast<double>(z.size());
    for (size_t i = 0; i < z.size(); ++i) {
        // The share of a standard normal distribution below z, written with the complementary
        // error function.
        const double f = 0.5 * std::erfc(-z[i] / std::sqrt(2.0));
        // The observed share jumps at each draw from i / n to (i + 1) / n, so the gap to the curve
        // is taken on both sides of the jump and the largest one kept.
        d = std::max({d, (static_cast<double>(i) + 1) / n - f, f - static_cast<double>(i) / n});
    }
    // scipy.stats.kstest of the same 10,000 draws at 6 decimals.
    EXPECT_NEAR(d, 0.008564272136170281, 1e-9);
    // Scaled draws: mean 50, deviation 10.
    set("RANDOM_NORMAL_COLUMN", {{"MEAN", "50"}, {"STANDARD_DEVIATION", "10"}, {"ENDING_ROW", "1"}});
    fill_random_normal_column(read_random_normal_column_options(), grid, context);
    // The seed source gives the same seed again, so this is the first draw from above, scaled: 50
    // + 10 * 0.0081109 = 50.081109.
    EXPECT_EQ(grid.Cell(2, 1), "50.081109");
}

TEST_F(ColumnComputations, CancelledOptionsChangeNothing)
{
    std::vector<std::string> asked;
    // Returning false stands for Cancel. The hook also notes which options were asked for, to be
    // compared below.
    column_computation_hooks().show_options = [&](const std::string& menu, datasheet_grid&) {
        asked.push_back(menu);
        return false;
    };
    column(1, {"1", "2"});
    const datasheet_grid before = grid;
    using fn = void (*)(datasheet_grid&);
    for (fn f : {&grid_column_constant_math, &grid_column_math, &grid_column_absolute, &grid_column_filter,
                 &grid_column_fix, &increment_grid_column, &merge_grid_columns, &sort_grid_rows,
                 &grid_column_statistics, &run_random_column_for_grid, &run_random_normal_column_for_grid})
        f(grid);
    // The names come in the order of the calls, so this also shows that each command asks once and
    // for its own options.
    EXPECT_EQ(asked, (std::vector<std::string>{"COLUMN_CONSTANT_MATH", "COLUMN_MATH", "COLUMN_ABSOLUTE",
                                               "COLUMN_FILTER", "COLUMN_FIX", "INCREMENT", "COLUMN_MERGE",
                                               "ROW_SORT", "UNIVARIATE", "RANDOM_COLUMN", "RANDOM_NORMAL_COLUMN"}));
    EXPECT_EQ(cells(1, 2), (cells_t{"1", "2"}));
    EXPECT_EQ(grid.Tag, 0);
}

} // namespace
