// Univariate statistics: a table of lists against python's statistics
// module and scipy.stats, a hand-worked skewness and kurtosis, the
// filters, and the lists that have too few values, equal values or
// values that are no numbers.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/message_box.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/stream_lists.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/support/test_env.h"

namespace {

struct univar_fixture : ::testing::Test {
    message_scope messages;
    TRealList list;
    univar_object stats;

    void SetUp() override { stats.values = &list; }
    void TearDown() override { test_env::reset_services(); }
    void fill(const std::vector<double>& values)
    {
        list.Clear();
        for (double v : values) list.Add(v);
    }
};

std::vector<std::vector<double>> reference_lists()
{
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
    const QJsonArray expected = diagrams_test::reference_statistics({{"univar", request_lists}})["univar"].toArray();
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(lists.size()));
    for (size_t c = 0; c < lists.size(); ++c) {
        SCOPED_TRACE("list " + std::to_string(c));
        fill(lists[c]);
        ASSERT_TRUE(stats.compute());
        const QJsonObject e = expected[static_cast<qsizetype>(c)].toObject();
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
        // The accumulated sums lose digits for values far from zero.
        const double loose = c == 3 ? 1e-3 : 1e-9;
        EXPECT_NEAR(stats.variance, e["variance"].toDouble(), loose * std::max(1.0, e["variance"].toDouble()));
        EXPECT_NEAR(stats.std_dev, e["std_dev"].toDouble(), loose * std::max(1.0, e["std_dev"].toDouble()));
        if (c != 3) {
            near(stats.skewness, "skewness");
            near(stats.kurtosis, "kurtosis");
        }
    }
}

TEST_F(univar_fixture, HandWorkedMomentsAndClasses)
{
    // 0, 0, 3: mean 1, deviations -1, -1, 2, variance 6 / 2 = 3.
    // Sum of z^3 = (-1 - 1 + 8) / 3^1.5, so skewness = 6 / (3 * 3^1.5);
    // sum of z^4 = (1 + 1 + 16) / 9 = 2, so kurtosis = 2 / 3 - 3.
    fill({0, 0, 3});
    ASSERT_TRUE(stats.compute());
    EXPECT_DOUBLE_EQ(stats.mean, 1);
    EXPECT_DOUBLE_EQ(stats.variance, 3);
    EXPECT_DOUBLE_EQ(stats.std_error, 1);
    EXPECT_DOUBLE_EQ(stats.median, 0);
    EXPECT_NEAR(stats.skewness, 2 / (3 * std::sqrt(3.0)), 1e-15);
    EXPECT_NEAR(stats.kurtosis, 2.0 / 3 - 3, 1e-15);
    EXPECT_DOUBLE_EQ(stats.sum, 3);
    EXPECT_DOUBLE_EQ(stats.sum_of_squares, 9);
    EXPECT_NEAR(stats.mean_plus_sd[2], 1 + 2 * std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(stats.mean_minus_sd[4], 1 - 4 * std::sqrt(3.0), 1e-15);
    // 0 lies within one SD of the mean (1 - 1.73 < 0), 3 within two.
    EXPECT_EQ(stats.class_counts[0], 2);
    EXPECT_EQ(stats.class_counts[1], 1);

    fill({1, 2, 3, 4});
    ASSERT_TRUE(stats.compute());
    EXPECT_DOUBLE_EQ(stats.median, 2.5);
    EXPECT_NEAR(stats.variance, 5.0 / 3, 1e-15);
    EXPECT_NEAR(stats.std_error, std::sqrt(5.0 / 3 / 4), 1e-15);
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
    ASSERT_TRUE(stats.compute());
    EXPECT_EQ(stats.population, 4);
    EXPECT_EQ(stats.rejected, 2);
    EXPECT_EQ(list.Count(), 4);  // the list holds the kept values
    EXPECT_DOUBLE_EQ(stats.minimum, 10);
    EXPECT_DOUBLE_EQ(stats.maximum, 25);
    // The rejected count accumulates over computations.
    fill({1, 10, 11});
    ASSERT_TRUE(stats.compute());
    EXPECT_EQ(stats.rejected, 3);
}

TEST_F(univar_fixture, TooFewValuesGiveTheMessageAndLeaveTheResults)
{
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
        s.mean = 123;
        fill(r.values);
        EXPECT_FALSE(s.compute());
        ASSERT_EQ(scope.messages.size(), 1u);
        EXPECT_EQ(scope.messages[0].second, "Error: Attempting to compute statistics with less than two points.");
        EXPECT_EQ(s.population, 0);
        EXPECT_EQ(s.mean, 123);
    }
    // Every value removed by a filter: the same.
    message_scope scope;
    fill({1, 2, 3});
    stats.max_filter = true;
    stats.max_cutoff = 0;
    EXPECT_FALSE(stats.compute());
    EXPECT_EQ(scope.messages.size(), 1u);
}

TEST_F(univar_fixture, EqualValuesHaveNoSpreadAndAreAllBackground)
{
    fill({0.1, 0.1, 0.1, 0.1, 0.1});
    ASSERT_TRUE(stats.compute());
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
    fill({1, -1e27, 2, nan, 3, inf, 4, -1.1e27});
    ASSERT_TRUE(stats.compute());
    EXPECT_EQ(stats.population, 4);
    EXPECT_EQ(stats.rejected, 0);
    EXPECT_DOUBLE_EQ(stats.mean, 2.5);
    EXPECT_DOUBLE_EQ(stats.minimum, 1);
    EXPECT_DOUBLE_EQ(stats.maximum, 4);
    EXPECT_EQ(list.Count(), 4);
    // -9.99e26 is a value, not the null value.
    fill({-9.99e26, 0});
    ASSERT_TRUE(stats.compute());
    EXPECT_EQ(stats.population, 2);
}

} // namespace
