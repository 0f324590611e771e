// Polynomial regression: fits of orders 1 to 3 against numpy.polyfit,
// hand-worked fits and their equation text, the curve between the ranges,
// the 500-point limit, the fits that have no solution of their own (the
// zero polynomial) and those that are refused.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "diagrams/polynomial_regression.h"
#include "plotfile/stream_lists.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The start values -1 and "untouched" are marks: a refused fit must leave them as they are, while
// a fit that is carried out overwrites them. The tests reach the fitting through fill and then
// fit, in that order.
struct polyfit_fixture : ::testing::Test {
    message_scope messages;
    TxyList points;
    TxyList curve;
    double standard_error = -1;
    std::string equation = "untouched";
    collecting_run_context reports;

    void TearDown() override { test_env::reset_services(); }
    void fill(const std::vector<xy_point>& p)
    {
        // The list is emptied first because several tests fill it more than once. The data then
        // begin at index 1, behind the lead record, so a list of n points holds n + 1 records.
        points.Clear();
        points.Add({0, 0});  // the lead record
        for (const xy_point& q : p) points.Add(q);
    }
    // The default ranges are far wider than the data, so only the tests that name a range have
    // their curve cut by it.
    bool fit(int order, double x_min = -1e9, double x_max = 1e9, double y_min = -1e30, double y_max = 1e30)
    {
        return fit_polynomial_curve(points, curve, order, x_min, x_max, y_min, y_max, standard_error, equation,
                                    reports);
    }
};

// The power coefficients of a fit, constant first.
std::vector<double> coefficients_of(const std::vector<xy_point>& p, int order)
{
    auto f = std::make_unique<TPolyfit>();
    f->point_count = static_cast<int32_t>(p.size());
    // A polynomial has one coefficient more than its order, the constant. The arrays of TPolyfit
    // are filled from index 1, hence the i + 1 below.
    f->coefficient_count = order + 1;
    for (size_t i = 0; i < p.size(); ++i) {
        f->x_values[i + 1] = p[i].x;
        f->y_values[i + 1] = p[i].y;
    }
    f->fit();
    EXPECT_EQ(f->status, TPolyfit::fit_ok);
    // Copies elements 1 to order + 1 and leaves out element 0. For order 2 these are elements 1, 2
    // and 3: the constant, x and x^2.
    return std::vector<double>(f->coefficients + 1, f->coefficients + 1 + order + 1);
}

struct fit_case {
    int order;
    std::vector<xy_point> p;
};

// numpy.polyfit's coefficients of each case, constant first.
QJsonArray numpy_fits(const std::vector<fit_case>& cases)
{
    // All cases go out in one request and come back in the same order, so result c belongs to case
    // c. numpy.polyfit itself returns the highest power first; the comparisons rely on the
    // reference side handing the list back the other way round.
    QJsonArray request;
    for (const fit_case& c : cases) {
        QJsonArray x, y;
        for (const xy_point& q : c.p) {
            x.append(q.x);
            y.append(q.y);
        }
        request.append(QJsonObject{{"x", x}, {"y", y}, {"order", c.order}});
    }
    return diagrams_test::reference_statistics({{"polyfit", request}})["polyfit"].toArray();
}

TEST_F(polyfit_fixture, OrdersOneToThreeAgreeWithNumpyPolyfit)
{
    // A fixed seed gives the same points on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(2006);
    std::uniform_real_distribution<double> xs(-20, 35);
    std::normal_distribution<double> noise(0, 3);
    std::vector<fit_case> cases;
    for (int order = 1; order <= 3; ++order) {
        // order + 2 points are one more than the coefficients, the smallest fit that leaves a
        // residual; 500 is the largest count accepted.
        for (int n : {order + 2, 40, 500}) {
            std::vector<xy_point> p;
            for (int i = 0; i < n; ++i) {
                const double x = xs(random);
                // The data follow a cubic with noise. Orders 1 and 2 therefore cannot follow them,
                // and agreement there tests the least-squares solution rather than the recovery of
                // a known curve.
                p.push_back({x, 4 - 1.5 * x + 0.25 * x * x - 0.01 * x * x * x + noise(random)});
            }
            cases.push_back({order, p});
        }
    }
    const QJsonArray expected = numpy_fits(cases);
    // The sizes are asserted before any indexing, so a short reply fails here and not as a wrong
    // coefficient.
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(cases.size()));
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("order " + std::to_string(cases[c].order) + ", " + std::to_string(cases[c].p.size()) +
                     " points");
        const std::vector<double> ours = coefficients_of(cases[c].p, cases[c].order);
        const QJsonArray theirs = expected[static_cast<qsizetype>(c)].toArray();
        ASSERT_EQ(theirs.size(), static_cast<qsizetype>(ours.size()));
        for (size_t k = 0; k < ours.size(); ++k)
            EXPECT_NEAR(ours[k], theirs[static_cast<qsizetype>(k)].toDouble(), 1e-9) << "x^" << k;
    }
}

TEST_F(polyfit_fixture, ExactFitsAndTheirEquations)
{
    // Three points on y = x^2: the fit passes through them (N = m).
    auto parabola = coefficients_of({{-1, 1}, {0.5, 0.25}, {2, 4}}, 2);
    EXPECT_NEAR(parabola[0], 0, 1e-12);
    EXPECT_NEAR(parabola[1], 0, 1e-12);
    EXPECT_NEAR(parabola[2], 1, 1e-12);

    fill({{1, 5}, {2, 3}, {4, -1}});  // y = -2x + 7
    ASSERT_TRUE(fit(1));
    // Each term brings its own sign with a blank on both sides, which is why two blanks follow the
    // equals sign. The first power is written as plain X, and from the second on the exponent is
    // written as a real number, such as ^2.0.
    EXPECT_EQ(equation, "Y =  - 2.0X + 7.0");
    EXPECT_NEAR(standard_error, 0, 1e-12);

    // y = 3 + 1.5x - 0.25x^2, sampled five times: the text of the powers
    // ascending and the constant last.
    std::vector<xy_point> p;
    for (double x : {-2.0, 0.0, 1.0, 3.0, 6.0}) p.push_back({x, 3 + 1.5 * x - 0.25 * x * x});
    fill(p);
    ASSERT_TRUE(fit(2));
    EXPECT_EQ(equation, "Y =  + 1.5X - 0.25X^2.0 + 3.0");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(polyfit_fixture, TheCurveRunsFromXMinInHundredthsAndKeepsToTheRanges)
{
    fill({{0, 0}, {1, 1}, {2, 4}, {3, 9}});
    // The step is a hundredth of the x range, here 0.1. At x = 7.0 the curve is at 49 and still
    // inside; at 7.1 it would be 50.41, above 50, so 71 points remain.
    ASSERT_TRUE(fit(2, 0, 10, 0, 50));
    // Lead record, then x = 0, 0.1, ... while y = x^2 <= 50 (x <= 7.0).
    ASSERT_EQ(curve.Count(), 1 + 71);
    EXPECT_NEAR(curve.Get(1).x, 0, 1e-12);
    EXPECT_NEAR(curve.Get(71).x, 7.0, 1e-12);
    EXPECT_NEAR(curve.Get(71).y, 49.0, 1e-9);
    // Full range: the last point lies one step short of x max.
    ASSERT_TRUE(fit(2, 0, 10, 0, 1000));
    // One hundred steps from 0 give x = 0 to 9.9, and the lead record makes 101.
    ASSERT_EQ(curve.Count(), 101);
    EXPECT_NEAR(curve.Get(100).x, 9.9, 1e-12);
}

TEST_F(polyfit_fixture, FiveHundredPointsAreFittedAndFiveHundredAndOneRefused)
{
    std::vector<xy_point> p;
    for (int i = 0; i < 500; ++i) p.push_back({i * 0.1, 2 + 0.5 * i * 0.1});
    fill(p);
    ASSERT_TRUE(fit(1, 0, 50, -100, 100));
    EXPECT_EQ(equation, "Y =  + 0.5X + 2.0");
    EXPECT_TRUE(messages.messages.empty());

    // The extra point lies on the same line, 2 + 0.5 * 50 = 27, so nothing but the count can be
    // the cause of the refusal.
    p.push_back({50.0, 27.0});
    fill(p);
    // The size is in bytes: 500 points, the extra one and the lead record are 502 records of 16
    // bytes, 8032 in all.
    EXPECT_EQ(points.size(), 8032);
    // The accepted fit above filled all three outputs, so they are set back to their marks before
    // the refusal is checked.
    curve.Clear();
    standard_error = -1;
    equation = "untouched";
    EXPECT_FALSE(fit(1, 0, 50, -100, 100));
    EXPECT_EQ(reports.texts(report_severity::error),
              std::vector<std::string>{"Error: Max points exceeded for nth regression routine."});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(curve.Count(), 0);
    EXPECT_EQ(standard_error, -1);
    EXPECT_EQ(equation, "untouched");
}

TEST_F(polyfit_fixture, FitsWithoutASolutionGiveTheZeroPolynomialWithoutAMessage)
{
    struct row { const char* what; std::vector<xy_point> p; int order; uint8_t status; };
    // In the singular case x is 0 or 1 throughout, so x^2 equals x at every point and the two
    // coefficients cannot be told apart. The other rows have fewer points than order + 1.
    const row rows[] = {
        {"fewer points than coefficients", {{1, 1}, {2, 4}, {3, 9}}, 3, TPolyfit::fewer_points_than_coefficients},
        {"one point", {{1, 1}}, 1, TPolyfit::fewer_points_than_coefficients},
        {"no points", {}, 1, TPolyfit::fewer_points_than_coefficients},
        // Two x values only: order 2 has no unique parabola.
        {"singular normal equations", {{0, 0}, {0, 1}, {1, 1}, {1, 2}}, 2, TPolyfit::singular_system},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        message_scope scope;
        // The reports are shared by all rows of the loop and would otherwise carry over from one
        // to the next.
        reports.reports.clear();
        fill(r.p);
        ASSERT_TRUE(fit(r.order, 0, 10, -1, 1));
        EXPECT_TRUE(scope.messages.empty());
        EXPECT_TRUE(reports.reports.empty());
        EXPECT_EQ(standard_error, 0);
        // The curve of y = 0, every x step inside the y range.
        ASSERT_EQ(curve.Count(), 101);
        for (int64_t k = 1; k < curve.Count(); ++k) EXPECT_EQ(curve.Get(k).y, 0);
        std::string zero = "Y = ";
        // Builds the text of a zero polynomial of the given order. Order 2 gives "Y =  + 0.0X +
        // 0.0X^2.0 + 0.0".
        for (int k = 1; k <= r.order; ++k) zero += " + 0.0X" + (k > 1 ? "^" + std::to_string(k) + ".0" : "");
        EXPECT_EQ(equation, zero + " + 0.0");

        // fit_polynomial_curve returns true for these rows, so the reason is read from a TPolyfit
        // fitted directly on the same points.
        auto f = std::make_unique<TPolyfit>();
        f->point_count = static_cast<int32_t>(r.p.size());
        f->coefficient_count = r.order + 1;
        for (size_t i = 0; i < r.p.size(); ++i) {
            f->x_values[i + 1] = r.p[i].x;
            f->y_values[i + 1] = r.p[i].y;
        }
        f->fit();
        EXPECT_EQ(f->status, r.status);
    }
    // A y range that leaves out 0 leaves the curve empty.
    fill({{1, 1}, {2, 4}, {3, 9}});
    // Three points for four coefficients give y = 0 again, which lies below the range 1 to 2, so
    // only the lead record is left.
    ASSERT_TRUE(fit(3, 0, 10, 1, 2));
    EXPECT_EQ(curve.Count(), 1);
}

TEST_F(polyfit_fixture, TheStatusOfEachFitThatCannotBeSolved)
{
    // The later test wins: no points and no coefficients is status 2, one
    // point with one coefficient status 1.
    struct row { const char* what; int points; int coefficients; uint8_t status; };
    const row rows[] = {
        {"one point, one coefficient", 1, 1, TPolyfit::too_few_points},
        {"no points, no coefficients", 0, 0, TPolyfit::no_coefficients},
        {"five points, no coefficients", 5, 0, TPolyfit::no_coefficients},
        {"two points, three coefficients", 2, 3, TPolyfit::fewer_points_than_coefficients},
        {"three points, three coefficients", 3, 3, TPolyfit::fit_ok},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto f = std::make_unique<TPolyfit>();
        f->point_count = r.points;
        f->coefficient_count = r.coefficients;
        for (int i = 1; i <= r.points; ++i) {
            f->x_values[i] = i;
            f->y_values[i] = 2.0 * i;
        }
        // The 99 shows that a fit without a solution clears the coefficient rather than leaving it
        // alone. This holds even for the rows with a coefficient count of 0.
        f->coefficients[1] = 99;
        f->fit();
        EXPECT_EQ(f->status, r.status);
        if (r.status != TPolyfit::fit_ok) EXPECT_EQ(f->coefficients[1], 0);
    }
}

TEST_F(polyfit_fixture, RefusedFitsGiveAMessageAndNoOutputs)
{
    struct row { const char* what; std::vector<xy_point> p; int order; };
    // Unlike the fits that fall back to the zero polynomial, these return false with one error
    // report. With every x equal to 2 there is no x range to fit over, and orders 0 and 11 lie
    // just outside the 1 to 10 that are fitted.
    const row rows[] = {
        {"all x equal", {{2, 1}, {2, 5}, {2, 7}}, 1},
        {"order 11", {{1, 1}, {2, 2}, {3, 3}}, 11},
        {"order 0", {{1, 1}, {2, 2}, {3, 3}}, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        message_scope scope;
        reports.reports.clear();
        fill(r.p);
        curve.Clear();
        standard_error = -1;
        equation = "untouched";
        EXPECT_FALSE(fit(r.order));
        EXPECT_EQ(reports.texts(report_severity::error).size(), 1u);
        EXPECT_TRUE(scope.messages.empty());
        EXPECT_EQ(curve.Count(), 0);
        EXPECT_EQ(standard_error, -1);
        EXPECT_EQ(equation, "untouched");
    }
}

TEST_F(polyfit_fixture, OrdersOneToTenFollowNumpyPolyfitFromThreeToFiveHundredPoints)
{
    // The fitted values at the points are compared: power coefficients of
    // order 10 are too small to compare one by one.
    std::mt19937 random(52);
    std::uniform_real_distribution<double> xs(-3, 5);
    std::normal_distribution<double> noise(0, 0.5);
    std::vector<fit_case> cases;
    // The smallest count is order + 1, where the polynomial passes through every point, but never
    // below 3: order 1 starts at 3 points and order 10 at 11.
    for (int order = 1; order <= 10; ++order)
        for (int n : {std::max(3, order + 1), order + 5, 120, 500}) {
            std::vector<xy_point> p;
            for (int i = 0; i < n; ++i) {
                const double x = xs(random);
                // The sine term is no polynomial, so a misfit remains at every order once there
                // are more points than coefficients.
                p.push_back({x, std::sin(x) * 10 + 0.5 * x * x + noise(random)});
            }
            cases.push_back({order, p});
        }
    const QJsonArray expected = numpy_fits(cases);
    ASSERT_EQ(expected.size(), static_cast<qsizetype>(cases.size()));
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE("order " + std::to_string(cases[c].order) + ", " + std::to_string(cases[c].p.size()) +
                     " points");
        const std::vector<double> ours = coefficients_of(cases[c].p, cases[c].order);
        const QJsonArray theirs = expected[static_cast<qsizetype>(c)].toArray();
        ASSERT_EQ(theirs.size(), static_cast<qsizetype>(ours.size()));
        // The scale starts at 1, so the tolerance never drops below 1e-9. If the largest fitted
        // value is 50, differences up to 5e-8 pass.
        double worst = 0, scale = 1;
        for (const xy_point& q : cases[c].p) {
            const double x = q.x;
            // Both polynomials are summed from the constant upwards with one running power of x,
            // so a and b differ only through their coefficients. At x = 5 the tenth power is
            // 9765625, which shows how strongly a tiny difference there counts.
            double a = 0, b = 0, power = 1;
            for (size_t k = 0; k < ours.size(); ++k) {
                a += ours[k] * power;
                b += theirs[static_cast<qsizetype>(k)].toDouble() * power;
                power *= x;
            }
            worst = std::max(worst, std::fabs(a - b));
            scale = std::max(scale, std::fabs(b));
        }
        EXPECT_LT(worst, 1e-9 * scale);
    }
}

} // namespace
