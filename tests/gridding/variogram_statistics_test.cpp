// Univariate statistics against hand-worked values, the envelope fit with
// an independent least-squares fitter in place of the diagram layer's,
// and the point distance report of small point sets worked by hand.
#include "gridding/variogram_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "plotfile/stream_lists.h"
#include "tests/support/test_env.h"

namespace {

// Least squares of order 1 or 2 by the normal equations (Cramer's rule),
// over the points after the lead record, sampled at 101 x values from
// x_min to x_max and kept inside both ranges: what the diagram layer's
// fit gives, worked out another way.
bool reference_fit(TxyList& points, TxyList& curve, int order, double x_min, double x_max, double y_min, double y_max)
{
    const int64_t n = points.Count();
    if (n - 1 < order + 1) return false;
    double s[5] = {}, t[3] = {};
    for (int64_t i = 1; i < n; ++i) {
        const xy_point p = points.Get(i);
        double xp = 1;
        for (int k = 0; k <= 4; ++k) {
            s[k] += xp;
            if (k <= 2) t[k] += xp * p.y;
            xp *= p.x;
        }
    }
    double c[3] = {};
    if (order == 1) {
        const double det = s[0] * s[2] - s[1] * s[1];
        if (std::fabs(det) < 1e-12) return false;
        c[0] = (t[0] * s[2] - s[1] * t[1]) / det;
        c[1] = (s[0] * t[1] - s[1] * t[0]) / det;
    } else {
        const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
        auto det3 = [](const double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double d = det3(m);
        if (std::fabs(d) < 1e-12) return false;
        for (int k = 0; k < 3; ++k) {
            double mk[3][3];
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q) mk[r][q] = q == k ? t[r] : m[r][q];
            c[k] = det3(mk) / d;
        }
    }
    curve.Clear();
    curve.Add({0, 0});
    for (int i = 0; i <= 100; ++i) {
        const double x = x_min + i * (x_max - x_min) / 100.0;
        const double y = c[0] + c[1] * x + c[2] * x * x;
        if (x >= x_min && x <= x_max && y >= y_min && y <= y_max) curve.Add({x, y});
    }
    return true;
}

TxyList pairs_of(const std::vector<xy_point>& points)
{
    TxyList list;
    for (const xy_point& p : points) list.Add(p);
    return list;
}

class VariogramStatistics : public ::testing::Test {
protected:
    void SetUp() override { variogram_hooks().fit_polynomial = reference_fit; }
    void TearDown() override
    {
        control_points.clear();
        test_env::reset_services();
    }
};

TEST_F(VariogramStatistics, UnivariateAgainstHandWorkedValues)
{
    const struct {
        std::vector<double> values;
        double mean, range, variance, skewness, kurtosis;
    } cases[] = {
        // d = -1.5 -0.5 0.5 1.5: sum d^2 5, d^4 10.25 -> 10.25 / (25/9 x 4) - 3.
        {{1, 2, 3, 4}, 2.5, 3, 5.0 / 3.0, 0, 10.25 * 9.0 / 100.0 - 3.0},
        // d = -2 -1 3: sum d^2 14 (variance 7), d^3 18, d^4 98.
        {{1, 2, 6}, 3, 5, 7, 18.0 / (7.0 * std::sqrt(7.0) * 3.0), 98.0 / (49.0 * 3.0) - 3.0},
        {{-4, 4}, 0, 8, 32, 0, 256.0 * 2 / (32.0 * 32.0 * 2) - 3.0},
    };
    for (const auto& c : cases) {
        message_scope messages;
        univariate_object u;
        for (const double v : c.values) u.add(v);
        u.compute();
        EXPECT_EQ(u.count, static_cast<int32_t>(c.values.size()));
        EXPECT_DOUBLE_EQ(u.mean, c.mean);
        EXPECT_DOUBLE_EQ(u.range, c.range);
        EXPECT_DOUBLE_EQ(u.variance, c.variance);
        EXPECT_DOUBLE_EQ(u.standard_deviation, std::sqrt(c.variance));
        EXPECT_NEAR(u.skewness, c.skewness, 1e-12);
        EXPECT_NEAR(u.kurtosis, c.kurtosis, 1e-12);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(VariogramStatistics, NoSpreadGivesTheMessageAndZeroMoments)
{
    message_scope messages;
    univariate_object u;
    u.add(7);
    u.add(7);
    u.compute();
    EXPECT_EQ(u.variance, 0);
    EXPECT_EQ(u.skewness, 0);
    EXPECT_EQ(u.kurtosis, 0);
    EXPECT_EQ(u.mean, 7);
    EXPECT_EQ(u.minimum, 7);
    EXPECT_EQ(u.maximum, 7);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"No skew/kurstosis when variance = 0"});

    // One value has no n - 1 variance: 0 and no division by zero.
    message_scope single;
    univariate_object one;
    one.add(3);
    one.compute();
    EXPECT_EQ(one.variance, 0);
    EXPECT_FALSE(std::isnan(one.standard_deviation));
    EXPECT_TRUE(single.messages.empty());
}

TEST_F(VariogramStatistics, EnvelopeRisingToTheLastDistanceKeepsItsRange)
{
    // A straight rise: the parabola is the line itself (the lead pair at
    // 0 takes no part), its largest value is the last sample.
    TxyList pairs = pairs_of({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    TxyList curve;
    double range = 0, sill = 0, nugget = -1;
    fit_envelope_curve(pairs, range, sill, curve, nugget, 10);
    EXPECT_NEAR(range, 4, 1e-9);
    EXPECT_NEAR(sill, 4, 1e-9);
    EXPECT_NEAR(nugget, 0, 1e-9);
    ASSERT_GE(curve.Count(), 3);
    const xy_point last = curve.Get(curve.Count() - 1);
    EXPECT_EQ(last.x, 10);
    EXPECT_NEAR(last.y, 4, 1e-9);
    // Every point before the flat tail lies on the rising curve.
    for (int64_t i = 2; i < curve.Count() - 1; ++i) EXPECT_GE(curve.Get(i).y, curve.Get(i - 1).y);
}

TEST_F(VariogramStatistics, EnvelopeThatTurnsDownBecomesTheStraightLine)
{
    // A hump: the parabola through the pairs falls again before the
    // largest experimental value's distance.
    const std::vector<xy_point> points = {{0, 0}, {1, 3}, {2, 5}, {3, 5.5}, {4, 5}, {5, 5.6}, {6, 4}};
    TxyList pairs = pairs_of(points);
    TxyList curve;
    double range = 0, sill = 0, nugget = 0;
    fit_envelope_curve(pairs, range, sill, curve, nugget, 20);
    ASSERT_EQ(curve.Count(), 4);
    // P, P, (range, sill), then the flat tail.
    const xy_point p = curve.Get(0);
    EXPECT_EQ(curve.Get(1).x, p.x);
    EXPECT_EQ(curve.Get(1).y, p.y);
    EXPECT_EQ(curve.Get(2).x, range);
    EXPECT_EQ(curve.Get(2).y, sill);
    EXPECT_EQ(curve.Get(3).x, 20);
    EXPECT_EQ(curve.Get(3).y, sill);
    EXPECT_EQ(nugget, p.y);
    // P is the straight line at distance 0 through the pairs up to the
    // range after the first one, worked out here by its own sums.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    bool first = true;
    for (const xy_point& q : points) {
        if (q.x > range) continue;
        if (first) {
            first = false;
            continue;
        }
        n += 1;
        sx += q.x;
        sy += q.y;
        sxx += q.x * q.x;
        sxy += q.x * q.y;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    EXPECT_EQ(p.x, 0);
    EXPECT_NEAR(p.y, (sy - slope * sx) / n, 1e-9);
    EXPECT_GT(range, 0);
    EXPECT_LE(range, 5);
}

TEST_F(VariogramStatistics, EnvelopeWithoutPositiveValuesOrFitIsFlat)
{
    struct envelope_case {
        const char* name;
        std::vector<xy_point> pairs;
        bool with_fit;
        double range, sill;
    };
    const envelope_case cases[] = {
        {"all zero", {{0, 0}, {1, 0}, {2, 0}}, true, 0, 0},
        // Without the diagram layer's fit the experimental maximum stays.
        {"no fitter", {{0, 0}, {1, 2}, {2, 3}}, false, 2, 3},
        // Two pairs leave one point after the lead: no parabola.
        {"too few", {{0, 0}, {1, 2}}, true, 1, 2},
    };
    for (const envelope_case& c : cases) {
        SCOPED_TRACE(c.name);
        variogram_hooks().fit_polynomial = c.with_fit ? reference_fit : nullptr;
        TxyList pairs = pairs_of(c.pairs);
        TxyList curve;
        double range = -1, sill = -1, nugget = -1;
        fit_envelope_curve(pairs, range, sill, curve, nugget, 9);
        EXPECT_EQ(range, c.range);
        EXPECT_EQ(sill, c.sill);
        EXPECT_EQ(nugget, 0);
        ASSERT_EQ(curve.Count(), 4);
        EXPECT_EQ(curve.Get(3).x, 9);
        EXPECT_EQ(curve.Get(3).y, c.sill);
    }
}

// The value after the dotted label of the first line starting with it
// after the heading.
std::string value_of(const std::string& report, const std::string& heading, const std::string& label)
{
    size_t at = report.find(heading);
    if (at == std::string::npos) return "<no heading>";
    at = report.find(label, at);
    if (at == std::string::npos) return "<no label>";
    const size_t end = report.find('\n', at);
    return report.substr(at + label.size(), end - at - label.size());
}

TEST_F(VariogramStatistics, PointDistanceReportOfThreePoints)
{
    // Pairs: (0,1) length 5, horizontal 5, vertical 0; (0,2) 2, 0, 2;
    // (1,2) sqrt 29, 5, 2. Nearest later points: 2 and sqrt 29 (3D),
    // 5 and 5 (horizontal), 2 and 2 (vertical); divided by N - 1 = 2.
    const std::string t = point_distance_report({{0, 0, 0}, {3, 4, 0}, {0, 0, 2}});
    EXPECT_EQ(t.substr(0, 26), "\nCombinations ......... 3\n");
    auto r = [](double v) { return format_real(1, v); };
    EXPECT_EQ(value_of(t, "3D Distance:", "   Minimum ........... "), r(2));
    EXPECT_EQ(value_of(t, "3D Distance:", "   Maximum ........... "), r(std::sqrt(29.0)));
    EXPECT_EQ(value_of(t, "3D Distance:", "   Average ........... "), r((7 + std::sqrt(29.0)) / 3));
    EXPECT_EQ(value_of(t, "3D Distance:", "   Average Minimum ... "), r((2 + std::sqrt(29.0)) / 2));
    EXPECT_EQ(value_of(t, "Horizontal Distance:", "   Population (D>0) .. "), "2");
    EXPECT_EQ(value_of(t, "Horizontal Distance:", "   Average Minimum ... "), r(5));
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Population (D>0) .. "), "2");
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Average ........... "), r(2));
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Average Minimum ... "), r(2));
    // Bearings of the vectors from the later point to the earlier: 216.87
    // (south-west), 0 (straight down) and 36.87.
    EXPECT_EQ(value_of(t, "Azimuth:", "   Minimum ........... "), r(0));
    EXPECT_EQ(value_of(t, "Azimuth:", "   Maximum ........... "), r(180 + std::atan2(3.0, 4.0) * 180 / M_PI));
    EXPECT_EQ(value_of(t, "Azimuth:", "   Average ........... "), r((180 + 2 * std::atan2(3.0, 4.0) * 180 / M_PI) / 3));
    EXPECT_EQ(t.substr(t.size() - 2), "\n\n");
}

TEST_F(VariogramStatistics, PointsAtOneHeightHaveNoVerticalPopulation)
{
    const std::string t = point_distance_report({{0, 0, 5}, {1, 0, 5}, {0, 2, 5}, {4, 4, 5}});
    EXPECT_EQ(value_of(t, "Combinations", " ......... "), "6");
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Population (D>0) .. "), "0");
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Average ........... "), "n/a");
    EXPECT_EQ(value_of(t, "Vertical Distance:", "   Average Minimum ... "), "n/a");
    EXPECT_EQ(value_of(t, "Horizontal Distance:", "   Population (D>0) .. "), "6");
    EXPECT_EQ(value_of(t, "Horizontal Distance:", "   Minimum ........... "), format_real(1, 1));
}

TEST_F(VariogramStatistics, CommandWritesTheReportOrRefuses)
{
    const std::string folder = test_env::fresh_user_folder();
    {
        message_scope messages;
        EXPECT_FALSE(run_point_distance_stats(1, 2, 3, false, program_run_context()));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: Unable to extract XYZ points."});
    }
    core_hooks().project_dimensions.datasheet = [] {
        datasheet_cells cells;
        cells.row_count = 3;
        cells.cell = [](int column, int row) {
            static const char* rows[3][4] = {{"#", "X", "Y", "Z"}, {"1", "0", "0", "0"}, {"2", "3", "4", "0"}};
            return std::string(rows[row][column]);
        };
        return cells;
    };
    std::string opened;
    gridding_hooks().open_document = [&opened](const std::string& file) { opened = file; };
    message_scope messages;
    ASSERT_TRUE(run_point_distance_stats(1, 2, 3, true, program_run_context()));
    EXPECT_EQ(opened, folder + "Untitled.txt");
    const std::string report = test_env::read_file(opened);
    EXPECT_NE(report.find("Combinations ......... 1\n"), std::string::npos);
    EXPECT_EQ(value_of(report, "3D Distance:", "   Average Minimum ... "), format_real(1, 5));
}

} // namespace
