// Univariate statistics: a table of lists against python's statistics
// module and scipy.stats, a hand-worked skewness and kurtosis, the
// filters, and the lists that have too few values, equal values or
// values that are no numbers.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <limits>
#include <random>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/stream_lists.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The fixture owns both the list and the object that computes on it, joined by a plain pointer.
// Message boxes raised during a test are collected in messages, so a test can check that there
// were none.
struct univar_fixture : ::testing::Test {
    message_scope messages;
    TRealList list;
    univar_object stats;

    // A test that builds its own univar_object has to set this pointer too.
    void SetUp() override { stats.values = &list; }
    void TearDown() override { test_env::reset_services(); }
    // compute removes nulls and filtered values from the list itself, so the list has to be filled
    // again before a computation on other data. Clearing first keeps the remains of the last run
    // out.
    void fill(const std::vector<double>& values)
    {
        list.Clear();
        for (double v : values) list.Add(v);
    }
};

// The lists cover an even and an odd count, the smallest count allowed, repeated values, a small
// spread far from zero, and larger samples with and without skew.
std::vector<std::vector<double>> reference_lists()
{
    // The seed is fixed, but the standard leaves the algorithm of the distributions open, so the
    // samples may differ between standard libraries. That does no harm, as the reference figures
    // are worked out from these same values at run time. Both samples draw from one generator, so
    // swapping the loops would change them.
    std::mt19937 random(20061);
    std::normal_distribution<double> normal(50, 12);
    std::exponential_distribution<double> skewed(0.3);
    std::vector<double> a, b;
    for (int i = 0; i < 257; ++i) a.push_back(normal(random));
    for (int i = 0; i < 1000; ++i) b.push_back(skewed(random));
    return {
        {1, 2, 3, 4},
        {7.5, -2.25},
        {3, 1, 4, 1, 5, 9, 2, 6, 5},
        {1e6 + 0.1, 1e6 + 0.2, 1e6 + 0.4, 1e6 + 0.8},
        a,
        b,
    };
}

TEST_F(univar_fixture, AgreesWithPythonStatisticsAndScipy)
{
    const auto lists = reference_lists();
    QJsonArray request_lists;
    for (const auto& l : lists) {
        QJsonArray values;
        for (double v : l) values.append(v);
        request_lists.append(values);
    }
    // All lists go out in one request and the answers come back in the same order. The size is
    // asserted first because the loop pairs lists and answers by index.
    const QJsonArray expected = diagrams_test::reference_statistics({{"univar", request_lists}})["univar"].toArray();
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(lists.size()));
    for (size_t c = 0; c < lists.size(); ++c) {
        SCOPED_TRACE("list " + std::to_string(c));
        fill(lists[c]);
        ASSERT_TRUE(stats.compute(program_run_context()));
        const QJsonObject e = expected[static_cast<qsizetype>(c)].toObject();
        // The tolerance is relative for figures above 1 and absolute below: a mean near 1,000,000
        // may be off by 0.001, but a variance near 0.1 only by 1e-9. The variance is therefore the
        // stricter check for the list with the small spread.
        auto near = [&](double actual, const char* key) {
            const double want = e[key].toDouble();
            EXPECT_NEAR(actual, want, 1e-9 * std::max(1.0, std::fabs(want))) << key;
        };
        EXPECT_EQ(stats.population, e["population"].toInt());
        near(stats.minimum, "minimum");
        near(stats.maximum, "maximum");
        near(stats.range, "range");
        near(stats.mean, "mean");
        near(stats.median, "median");
        // The deviations are summed about the mean, so values far from
        // zero keep their digits.
        near(stats.variance, "variance");
        near(stats.std_dev, "std_dev");
        near(stats.skewness, "skewness");
        near(stats.kurtosis, "kurtosis");
    }
}

TEST_F(univar_fixture, HandWorkedMomentsAndClasses)
{
    // 0, 0, 3: mean 1, deviations -1, -1, 2, variance 6 / 2 = 3.
    // Sum of z^3 = (-1 - 1 + 8) / 3^1.5, so skewness = 6 / (3 * 3^1.5);
    // sum of z^4 = (1 + 1 + 16) / 9 = 2, so kurtosis = 2 / 3 - 3.
    fill({0, 0, 3});
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_DOUBLE_EQ(stats.mean, 1);
    EXPECT_DOUBLE_EQ(stats.variance, 3);
    // The standard error is the root of variance over count, here sqrt(3 / 3) = 1.
    EXPECT_DOUBLE_EQ(stats.std_error, 1);
    EXPECT_DOUBLE_EQ(stats.median, 0);
    // This is the figure above in shorter form: 3^1.5 is 3 * sqrt(3), so 6 / (3 * 3^1.5) = 2 / (3
    // * sqrt(3)), about 0.385. The moments are divided by the count, while the variance inside z
    // is divided by the count less one.
    EXPECT_NEAR(stats.skewness, 2 / (3 * std::sqrt(3.0)), 1e-15);
    EXPECT_NEAR(stats.kurtosis, 2.0 / 3 - 3, 1e-15);
    EXPECT_DOUBLE_EQ(stats.sum, 3);
    EXPECT_DOUBLE_EQ(stats.sum_of_squares, 9);
    // The index is the number of deviations: [2] is 1 + 3.46 = 4.46 and, in the next line, [4] is
    // 1 - 6.93 = -5.93.
    EXPECT_NEAR(stats.mean_plus_sd[2], 1 + 2 * std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(stats.mean_minus_sd[4], 1 - 4 * std::sqrt(3.0), 1e-15);
    // 0 lies within one SD of the mean (1 - 1.73 < 0), 3 within two.
    EXPECT_EQ(stats.class_counts[0], 2);
    // Class i holds the values more than i and up to i + 1 deviations from the mean. The value 3
    // is 2 away, between 1.73 and 3.46.
    EXPECT_EQ(stats.class_counts[1], 1);

    fill({1, 2, 3, 4});
    ASSERT_TRUE(stats.compute(program_run_context()));
    // With an even count the median is the mean of the two middle values, 2 and 3.
    EXPECT_DOUBLE_EQ(stats.median, 2.5);
    EXPECT_NEAR(stats.variance, 5.0 / 3, 1e-15);
    EXPECT_NEAR(stats.std_error, std::sqrt(5.0 / 3 / 4), 1e-15);
    // The deviations are -1.5, -0.5, 0.5 and 1.5, so their cubes cancel.
    EXPECT_DOUBLE_EQ(stats.skewness, 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(univar_fixture, FiltersKeepValuesAtTheCutoffsAndCountTheRest)
{
    fill({5, 10, 15, 20, 25, 30});
    stats.min_filter = true;
    stats.min_cutoff = 10;
    stats.max_filter = true;
    stats.max_cutoff = 25;
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_EQ(stats.population, 4);
    // The two are 5 and 30. The values 10 and 25 equal the cutoffs and stay.
    EXPECT_EQ(stats.rejected, 2);
    EXPECT_EQ(list.Count(), 4);  // the list holds the kept values
    EXPECT_DOUBLE_EQ(stats.minimum, 10);
    EXPECT_DOUBLE_EQ(stats.maximum, 25);
    // The rejected count accumulates over computations.
    fill({1, 10, 11});
    // Only 1 falls below the cutoff this time, and 2 + 1 = 3. The count belongs to the object and
    // compute does not reset it, so a count for one list alone needs a new object.
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_EQ(stats.rejected, 3);
}

TEST_F(univar_fixture, TooFewValuesGiveTheMessageAndLeaveTheResults)
{
    // In the third row -1e27 counts as null and NaN is no number, so a single value is left. The
    // limit applies to the values that remain, not to the length of the list.
    struct row { const char* what; std::vector<double> values; };
    const row rows[] = {
        {"empty", {}},
        {"one value", {4.5}},
        {"one number among nulls", {-1e27, 4.5, std::numeric_limits<double>::quiet_NaN()}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        message_scope scope;
        univar_object s;
        s.values = &list;
        // The mark 123 has to survive: a failed computation leaves the mean as it was, while the
        // population reads 0.
        s.mean = 123;
        fill(r.values);
        EXPECT_FALSE(s.compute(program_run_context()));
        ASSERT_EQ(scope.messages.size(), 1u);
        EXPECT_EQ(scope.messages[0].second, "Error: Attempting to compute statistics with less than two points.");
        EXPECT_EQ(s.population, 0);
        EXPECT_EQ(s.mean, 123);
    }
    // Every value removed by a filter: the same, told through the run
    // context that the computation is handed (no box of its own).
    message_scope scope;
    // Every value is above the cutoff 0, so nothing remains. The error must arrive in this context
    // and the message scope must stay empty, which shows that compute reports only to the context
    // it is given.
    collecting_run_context context;
    fill({1, 2, 3});
    stats.max_filter = true;
    stats.max_cutoff = 0;
    EXPECT_FALSE(stats.compute(context));
    EXPECT_TRUE(scope.messages.empty());
    EXPECT_EQ(context.texts(report_severity::error),
              std::vector<std::string>{"Error: Attempting to compute statistics with less than two points."});
}

TEST_F(univar_fixture, EqualValuesHaveNoSpreadAndAreAllBackground)
{
    // 0.1 has no exact binary form, so a mean off in its last bit would leave a tiny variance. The
    // checks ask for exact zeros. Skewness and kurtosis divide by the deviation, which is 0 here,
    // so they need a set result: 0 for both, and not NaN.
    fill({0.1, 0.1, 0.1, 0.1, 0.1});
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_EQ(stats.variance, 0);
    EXPECT_EQ(stats.std_dev, 0);
    EXPECT_EQ(stats.skewness, 0);
    EXPECT_EQ(stats.kurtosis, 0);
    EXPECT_EQ(stats.class_counts[0], 5);
    EXPECT_TRUE(std::isfinite(stats.mean));
}

TEST_F(univar_fixture, NullsAndNaNsAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only 1, 2, 3 and 4 remain. The value -1.1e27 goes as well, so the null test covers what lies
    // at or below -1e27 and not just that one number.
    fill({1, -1e27, 2, nan, 3, inf, 4, -1.1e27});
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_EQ(stats.population, 4);
    // Values left out as null or not finite do not count as rejected; that figure is for the
    // filters alone.
    EXPECT_EQ(stats.rejected, 0);
    EXPECT_DOUBLE_EQ(stats.mean, 2.5);
    EXPECT_DOUBLE_EQ(stats.minimum, 1);
    EXPECT_DOUBLE_EQ(stats.maximum, 4);
    EXPECT_EQ(list.Count(), 4);
    // -9.99e26 is a value, not the null value.
    fill({-9.99e26, 0});
    ASSERT_TRUE(stats.compute(program_run_context()));
    EXPECT_EQ(stats.population, 2);
}

TEST_F(univar_fixture, NorthingsWithASmallSpreadKeepTheirVariance)
{
    // 1,000 northings near 5,000,000 spread over 0.01: the variance is
    // that of the offsets alone, worked here in long double about an
    // exact centre.
    std::vector<double> values;
    long double offsets = 0, squares = 0;
    // 37 and 1000 share no factor, so i * 37 % 1000 takes each value from 0 to 999 once, in mixed
    // order. The offsets thus run from 0 to 0.00999, with a variance of about 8.3e-6.
    for (int i = 0; i < 1000; ++i) values.push_back(5000000.0 + 0.00001 * ((i * 37) % 1000));
    long double mean = 0;
    for (double v : values) mean += v;
    mean /= 1000;
    // The reference is taken from the stored values and not from the offsets, because doubles near
    // 5,000,000 lie about 1e-9 apart and the values are already rounded. Squares of such values
    // are near 2.5e13, where doubles are about 0.004 apart, so a variance worked from a sum of
    // squares would be lost in rounding.
    for (double v : values) {
        const long double d = v - mean;
        offsets += d;
        squares += d * d;
    }
    fill(values);
    ASSERT_TRUE(stats.compute(program_run_context()));
    // The divisor is the count less one, as in the computed variance.
    const double want = static_cast<double>(squares / 999);
    EXPECT_GT(stats.variance, 0);
    EXPECT_NEAR(stats.variance, want, 1e-9 * want);
    (void)offsets;
}

TEST_F(univar_fixture, FiguresOfValuesFarFromZeroPrintAsNumpysToEveryDecimal)
{
    // 50,000 values of 2e7 + 0.05 x lognormal(0, 0.8): a plain running sum
    // leaves the mean some 1e-8 off, which shows in the sixth decimal of
    // the skewness and kurtosis.
    std::mt19937_64 random(2007);
    std::lognormal_distribution<double> lognormal(0, 0.8);
    std::vector<double> values;
    QJsonArray list_json;
    for (int i = 0; i < 50000; ++i) {
        values.push_back(2e7 + 0.05 * lognormal(random));
        list_json.append(values.back());
    }
    // All 50,000 values go out as a single list, so its figures are the first entry of the answer.
    const QJsonObject e =
        diagrams_test::reference_statistics({{"numpy_moments", QJsonArray{list_json}}})["numpy_moments"]
            .toArray()[0]
            .toObject();
    fill(values);
    ASSERT_TRUE(stats.compute(program_run_context()));
    const std::pair<double, const char*> figures[] = {
        {stats.mean, "mean"},         {stats.variance, "variance"}, {stats.std_dev, "std_dev"},
        {stats.std_error, "std_error"}, {stats.skewness, "skewness"}, {stats.kurtosis, "kurtosis"},
    };
    // Both sides go through the same formatter, so a difference can come only from the numbers,
    // and the comparison is at the six decimals that a report shows.
    for (const auto& [ours, key] : figures)
        EXPECT_EQ(format_real(6, ours), format_real(6, e[key].toDouble())) << key;
}

// The report's fixed text for 1, 2, 3, 4 (mean 2.5, variance 5/3).
std::string report_body()
{
    // Figures show up to six decimals without trailing zeros, but keep at least one: 4.0, -2.0775,
    // 1.666667. The deviation is 1.290994, so the mean less two of them is 2.5 - 2.581989 =
    // -0.081989. The values 2 and 3 lie 0.5 from the mean and are background; 1 and 4 lie 1.5
    // away, beyond one deviation but within two.
    return "\nUnivariate Statistics:\n\n"
           "   Population ........... 4\n"
           "   Minimum Value ........ 1.0\n"
           "   Maximum Value ........ 4.0\n"
           "   Range ................ 3.0\n"
           "   Mean ................. 2.5\n"
           "   Standard Deviation ... 1.290994\n"
           "   Standard Error ....... 0.645497\n"
           "   Median ............... 2.5\n"
           "   Sum .................. 10.0\n"
           "   Sum of Squares ....... 30.0\n"
           "   Variance ............. 1.666667\n"
           "   Skewness ............. 0.0\n"
           "   Kurtosis ............. -2.0775\n"
           "\n"
           "   Mean - 1 Std.Dev ..... 1.209006\n"
           "   Mean - 2 Std.Dev ..... -0.081989\n"
           "   Mean - 3 Std.Dev ..... -1.372983\n"
           "   Mean - 4 Std.Dev ..... -2.663978\n"
           "   Mean + 1 Std.Dev ..... 3.790994\n"
           "   Mean + 2 Std.Dev ..... 5.081989\n"
           "   Mean + 3 Std.Dev ..... 6.372983\n"
           "   Mean + 4 Std.Dev ..... 7.663978\n"
           "\n"
           "   Background Population ............. 2\n"
           "   Slightly Anomalous Population ..... 2\n"
           "   Moderately Anomalous Population ... 0\n"
           "   Strongly Anomalous Population ..... 0\n"
           "   Extremely Anomalous Population .... 0\n"
           "\n";
}

TEST_F(univar_fixture, TheReportIsWrittenLineForLine)
{
    // Kurtosis by hand: z = (-1.5, -0.5, 0.5, 1.5) / sqrt(5/3); the sum
    // of z^4 is 10.25 / (25/9) = 3.69, over 4 is 0.9225, less 3 is
    // -2.0775.
    fill({1, 2, 3, 4});
    ASSERT_TRUE(stats.compute(program_run_context()));
    const std::string body = report_body();
    // An empty title leaves no line behind, not even a blank one, whichever of the two it is.
    EXPECT_EQ(stats.report_text("", ""), body);
    EXPECT_EQ(stats.report_text("Title A", "Title B"), "Title A\nTitle B\n" + body);
    EXPECT_EQ(stats.report_text("", "Only B"), "Only B\n" + body);

    const std::string file = test_env::make_folder("univariate") + "Untitled.txt";
    ASSERT_TRUE(stats.report(file, "T", ""));
    // Binary mode keeps the line ends as they are in the file. In text mode Windows would turn a
    // carriage return and line feed into a plain line feed and hide the difference.
    std::ifstream in(file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), "T\n" + body);
    // The path leads through a plain file as if it were a folder, so it cannot be opened. The
    // failure has to come back as false.
    EXPECT_FALSE(stats.report(file + "/no/such/folder/x.txt", "", ""));
}

TEST_F(univar_fixture, TheFilterNoteSaysWhichFiltersRemovedHowMany)
{
    struct row {
        const char* what;
        bool min_on;
        double min_cut;
        bool max_on;
        double max_cut;
        std::vector<double> values;
        std::string note;
    };
    const std::string head = "Note: This report only depicts data points whose values are\n";
    const std::string tail = "      as defined by user-specified filter(s).\n\n";
    // In the first row 5, 25 and 30 are removed, while 10 and 20 equal the cutoffs and stay. The
    // fourth row has both filters on but removes nothing: the note depends on the rejected count
    // and not on the flags. The rows with one point check the singular wording.
    const row rows[] = {
        {"both", true, 10, true, 20, {5, 10, 15, 20, 25, 30},
         head + "      greater than 10.0\n      and less than 20.0\n" + tail +
             "      3 points were not included within this report.\n"},
        {"maximum only", false, 0, true, 20, {10, 15, 20, 25},
         head + "      less than 20.0\n" + tail + "      1 point was not included within this report.\n"},
        {"minimum only", true, 10, false, 0, {1, 10, 15},
         head + "      greater than 10.0\n" + tail + "      1 point was not included within this report.\n"},
        {"nothing rejected", true, 0, true, 100, {10, 15, 20}, ""},
        {"no filter", false, 0, false, 0, {10, 15, 20}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new object for each row starts the rejected count at zero; a shared one would carry
        // the points of earlier rows into the note.
        univar_object s;
        s.values = &list;
        s.min_filter = r.min_on;
        s.min_cutoff = r.min_cut;
        s.max_filter = r.max_on;
        s.max_cutoff = r.max_cut;
        fill(r.values);
        ASSERT_TRUE(s.compute(program_run_context()));
        const std::string text = s.report_text("", "");
        const std::string classes_end = "Extremely Anomalous Population .... ";
        // The search finds the last class line, goes to its line end and steps over that and the
        // empty line. What follows is the note, or nothing.
        const size_t at = text.find("\n", text.find(classes_end)) + 2;  // the line and the empty line
        EXPECT_EQ(text.substr(at), r.note);
    }
    // A thousand and more rejected points are counted with separators.
    std::vector<double> many(1500, 1.0);
    // Two values above the cutoff are needed, since compute fails with fewer. The 1,500 ones are
    // the rejected points.
    many.push_back(5);
    many.push_back(6);
    univar_object s;
    s.values = &list;
    s.min_filter = true;
    s.min_cutoff = 2;
    fill(many);
    ASSERT_TRUE(s.compute(program_run_context()));
    EXPECT_NE(s.report_text("", "").find("      1,500 points were not included within this report.\n"),
              std::string::npos);
}

TEST_F(univar_fixture, AReportAfterAFailedComputationSaysSoUnderItsTitles)
{
    fill({7});
    EXPECT_FALSE(stats.compute(program_run_context()));
    const std::string text = stats.report_text("First", "Second");
    // rfind with position 0 can match only at the start, so this checks that the report begins
    // with the titles and the heading.
    EXPECT_EQ(text.rfind("First\nSecond\n\nUnivariate Statistics:\n\n", 0), 0u);
    EXPECT_NE(text.find("could not be computed"), std::string::npos);
    EXPECT_EQ(text.find("Mean ...."), std::string::npos);  // no zero statistics
}

// program_folder is a global, so its value is saved and put back; otherwise later tests in the
// same process would run with the source folder. The tests read columns through a datasheet_cells
// whose cell function looks into a local vector.
struct column_list_fixture : ::testing::Test {
    message_scope messages;
    std::string saved_folder;
    void SetUp() override
    {
        saved_folder = program_folder;
        program_folder = test_env::source_root();
    }
    void TearDown() override
    {
        program_folder = saved_folder;
        test_env::reset_services();
    }
};

TEST_F(column_list_fixture, ReadsTheNumbersOfAColumnAndSkipsTheRest)
{
    // Column 2 of rows 0..9; row 0 is the title and is never read.
    const std::vector<std::string> cells = {"123", "1,234", "12.5S", "", "abc", "45W", "7N", "nan", "-1e27", " 3 "};
    // The title cell "123" is a number on purpose: its absence from the result proves that row 0
    // is not read.
    datasheet_cells grid;
    grid.row_count = static_cast<int>(cells.size());
    grid.column_count = 3;
    // Other columns answer "9", so reading the wrong one would show up as nines. The lambda holds
    // cells by reference, so the vector has to outlive the grid.
    grid.cell = [&](int column, int row) { return column == 2 ? cells[static_cast<size_t>(row)] : std::string("9"); };
    TRealList* list = nullptr;
    collecting_run_context context;
    ASSERT_TRUE(column_to_real_list(grid, 2, list, context));
    EXPECT_EQ(context.texts(report_severity::status),
              std::vector<std::string>{"Extracting data from spreadsheet column #2 into memory stream ..."});
    ASSERT_NE(list, nullptr);
    std::vector<double> got;
    for (int64_t i = 0; i < list->Count(); ++i) got.push_back(list->Get(i));
    // The function hands over a list that it has created, and the caller has to delete it.
    delete list;
    // S and W make a value negative, N leaves it positive, and the comma in "1,234" is a grouping
    // separator. The null value -1e27 passes as a number here; dropping it is left to
    // univar_object::compute.
    EXPECT_EQ(got, (std::vector<double>{1234, -12.5, -45, 7, -1e27, 3}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(column_list_fixture, AColumnWithoutNumbersShowsErrorScreen1058)
{
    const std::vector<std::string> cells = {"Title", "", "abc", "nan", "x1"};
    datasheet_cells grid;
    grid.row_count = static_cast<int>(cells.size());
    grid.column_count = 2;
    grid.cell = [&](int, int row) { return cells[static_cast<size_t>(row)]; };
    // The pointer starts as a value that is not null, so the check below shows that a failure sets
    // it to null. It is never read through.
    TRealList* list = reinterpret_cast<TRealList*>(&grid);  // overwritten
    // Called without a context, the function shows its error as a message box, which the fixture's
    // scope collects.
    EXPECT_FALSE(column_to_real_list(grid, 1, list));
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("No Numbers In The Column"), std::string::npos)
        << messages.messages[0].second;
    EXPECT_NE(messages.messages[0].second.find("Column #1"), std::string::npos);
}

TEST_F(column_list_fixture, AColumnWithoutNumbersIsToldThroughTheRunContext)
{
    const std::vector<std::string> cells = {"Title", "", "abc"};
    datasheet_cells grid;
    grid.row_count = static_cast<int>(cells.size());
    grid.column_count = 2;
    grid.cell = [&](int, int row) { return cells[static_cast<size_t>(row)]; };
    TRealList* list = nullptr;
    collecting_run_context context;
    EXPECT_FALSE(column_to_real_list(grid, 1, list, context));
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(messages.messages.empty()) << "nothing is shown past the context";
    // The texts are picked by severity, so a status line in the same context does not disturb the
    // count of one error.
    const std::vector<std::string> errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("No Numbers In The Column"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Column #1 holds no numbers."), std::string::npos) << errors[0];
}

} // namespace
