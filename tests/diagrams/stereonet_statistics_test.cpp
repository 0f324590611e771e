// The stereonet's Jacobi solver against numpy.linalg.eigh on random
// symmetric matrices of orders 1 to 10, its refusals, and the statistics of
// direction sets against numpy and hand-worked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "diagrams/stereonet_statistics.h"
#include "tests/diagrams/stereonet_test_support.h"
#include "tests/support/test_env.h"

namespace {

using stereonet_test::deg;

// The python3 answer to a script, one number per token; empty when python3
// or numpy is missing.
std::vector<double> python_numbers(const std::string& script, const std::string& input)
{
    // Script and input travel as files, with the input's path as sys.argv[1], so the numbers need
    // no quoting on the command line.
    const std::string folder = test_env::make_folder("stereo_py");
    test_env::write_file(folder + "/run.py", script);
    test_env::write_file(folder + "/input.txt", input);
    int status = 0;
    const std::string out =
        test_env::command_output("/usr/bin/python3 " + folder + "/run.py " + folder + "/input.txt", &status);
    std::vector<double> values;
    // A non-zero exit, such as a failed import of numpy, gives the empty vector that the callers
    // turn into a skip.
    if (status != 0) return values;
    std::istringstream in(out);
    // Reading stops at the first token that is not a number, so the scripts print numbers alone.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// Colatitude is counted from the vertical: a plunge of 20 becomes 90 - 20 = 70 degrees before the
// conversion to radians.
stereo_direction line(double trend, double plunge) { return {trend * deg, (90 - plunge) * deg}; }

} // namespace

TEST(JacobiEigen, AgreesWithNumpyOnRandomSymmetricMatrices)
{
    std::mt19937 random(20061216);
    // Entries of unit size: the convergence threshold is the tolerance
    // times the sum of the squared diagonal, so it grows with the scale.
    std::uniform_real_distribution<double> value(-0.5, 0.5);
    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged, so numpy solves the very
    // matrices solved here.
    input.precision(17);
    std::vector<jacobi_record> solved;
    for (int trial = 0; trial < 30; ++trial) {
        jacobi_record r;
        r.n = trial % 10 + 1;
        // Just above 1e-7, which the refusal test below expects to be turned down with error 2.
        r.tolerance = 1.1e-7;
        input << r.n;
        // Indices run from 1. One draw fills both halves, because the solver refuses a matrix
        // whose halves differ, even by 1e-6.
        for (int i = 1; i <= r.n; ++i)
            for (int j = i; j <= r.n; ++j) r.A[i][j] = r.A[j][i] = value(random);
        for (int i = 1; i <= r.n; ++i)
            for (int j = 1; j <= r.n; ++j) input << ' ' << r.A[i][j];
        input << '\n';
        // The solver gets a copy, so r.A still holds the entries as drawn for the residual check.
        jacobi_record copy = r;
        jacobi_eigen(copy);
        ASSERT_EQ(copy.error, 0) << trial;
        // A v = lambda v for every row of V, to the first order of the
        // off-diagonal terms left below the tolerance.
        for (int k = 1; k <= r.n; ++k) {
            for (int i = 1; i <= r.n; ++i) {
                double av = 0;
                for (int j = 1; j <= r.n; ++j) av += r.A[i][j] * copy.V[k][j];
                EXPECT_NEAR(av, copy.d[k] * copy.V[k][i], 1e-5) << trial;
            }
        }
        solved.push_back(copy);
    }
    // For each matrix the script prints its norm and then its n eigenvalues in ascending order, so
    // the loop below takes n + 1 numbers per record, in the order the matrices were solved.
    const std::vector<double> numpy = python_numbers(
        "import sys, numpy\n"
        "for line in open(sys.argv[1]):\n"
        "    v = [float(t) for t in line.split()]\n"
        "    n = int(v[0]); a = numpy.array(v[1:]).reshape(n, n)\n"
        "    w = numpy.linalg.eigh(a)[0]\n"
        "    print(numpy.linalg.norm(a), ' '.join(repr(x) for x in w))\n",
        input.str());
    if (numpy.empty()) GTEST_SKIP() << "python3 with numpy is not available";
    size_t at = 0;
    for (const jacobi_record& r : solved) {
        const double norm = numpy.at(at++);
        // The eigenvalues sit in d[1] to d[n]; sorting a copy matches the ascending order of eigh.
        std::vector<double> ours(r.d + 1, r.d + 1 + r.n);
        std::sort(ours.begin(), ours.end());
        // Eigenvalues err only to second order in the off-diagonal terms left over, eigenvectors
        // to first order, hence 1e-10 here against 1e-5 above.
        for (int k = 0; k < r.n; ++k) EXPECT_NEAR(ours[static_cast<size_t>(k)], numpy.at(at++), 1e-10 * norm);
    }
}

TEST(JacobiEigen, RefusalsInTheirOrder)
{
    struct refusal {
        int n;
        double tolerance;
        int sweeps;
        bool symmetric;
        int error;
    };
    // The fourth row breaks three rules at once and expects 3, so the sweep count takes precedence
    // over the order and the tolerance. The last row is valid input that one sweep cannot bring to
    // convergence.
    const refusal cases[] = {
        {0, 1e-6, 10, true, 1},  {3, 1e-7, 10, true, 2},  {3, 1e-6, 0, true, 3},
        {0, 1e-8, 0, true, 3},   {3, 1e-6, 10, false, 4}, {3, 1e-6, 1, true, 5},
    };
    for (const refusal& c : cases) {
        jacobi_record r;
        r.n = c.n;
        r.tolerance = c.tolerance;
        r.max_sweeps = c.sweeps;
        double m[3][3] = {{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 1}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.A[i + 1][j + 1] = m[i][j];
        // Only one of the two mirrored entries moves, A[3][1] staying at 2.
        if (!c.symmetric) r.A[1][3] += 1e-6;
        jacobi_eigen(r);
        EXPECT_EQ(r.error, c.error) << c.n << " " << c.tolerance << " " << c.sweeps;
    }
}

TEST(StereonetStatistics, EigenvaluesAgainstNumpyAndTheReport)
{
    // Six lines cluster to the north-east; the seventh trends opposite and, as vectors are summed
    // without flipping, shortens the resultant and raises the variance.
    const std::vector<stereo_direction> lines = {line(30, 20), line(40, 25), line(35, 15), line(50, 30),
                                                 line(25, 10), line(45, 35), line(210, 5)};
    const stereonet_results r = stereonet_statistics(lines, program_run_context());
    ASSERT_TRUE(r.computed);
    std::ostringstream input;
    input.precision(17);
    for (const stereo_direction& d : lines) input << d.azimuth << ' ' << d.colatitude << '\n';
    // Dividing by the trace makes the eigenvalues sum to 1, and w is printed backwards so that the
    // largest comes first. The plunge uses 1.5705, not pi / 2: the shift of 0.0003 rad would alter
    // the variance by far more than the 1e-9 allowed.
    const std::vector<double> numpy = python_numbers(
        "import sys, numpy\n"
        "rows = [[float(t) for t in l.split()] for l in open(sys.argv[1])]\n"
        "v = []\n"
        "for az, co in rows:\n"
        "    p = 1.5705 - co\n"
        "    v.append([numpy.cos(p) * numpy.cos(az), numpy.cos(p) * numpy.sin(az), numpy.sin(p)])\n"
        "v = numpy.array(v); t = v.T @ v\n"
        "w = numpy.linalg.eigh(t / numpy.trace(t))[0]\n"
        "print(w[2], w[1], w[0], (len(v) - numpy.linalg.norm(v.sum(axis=0))) / len(v))\n",
        input.str());
    if (numpy.empty()) GTEST_SKIP() << "python3 with numpy is not available";
    EXPECT_NEAR(r.e1, numpy[0], 5e-4);
    EXPECT_NEAR(r.e2, numpy[1], 5e-4);
    EXPECT_NEAR(r.e3, numpy[2], 5e-4);
    EXPECT_NEAR(r.spherical_variance, numpy[3], 1e-9);
    // The mean lineation points into the cluster, by its downward end.
    EXPECT_NEAR(r.mean_azimuth / deg, 37, 6);
    EXPECT_GT(r.mean_plunge, 0);
    const auto rows = stereonet_report_rows(r, true, program_run_context());
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0].second, "Schmidt (Equal Area)");
    EXPECT_EQ(rows[1].second, "7");
    EXPECT_EQ(rows[11].first, "(LN(E1/E2)] / (LN(E2/E3)):");
}

TEST(StereonetStatistics, EdgeCases)
{
    // All directions equal: no spread.
    stereonet_results r = stereonet_statistics({line(120, 40), line(120, 40), line(120, 40)}, program_run_context());
    ASSERT_TRUE(r.computed);
    // Three equal unit vectors add up to length 3: the variance is (3 - 3) / 3 = 0 and the mean
    // length 3 / 3 = 1.
    EXPECT_NEAR(r.spherical_variance, 0, 1e-12);
    EXPECT_NEAR(r.rbar, 1, 1e-12);
    EXPECT_NEAR(r.mean_azimuth / deg, 120, 0.1);
    EXPECT_NEAR(r.mean_plunge / deg, 40, 0.1);

    // A girdle in a vertical plane striking north: two large eigenvalues,
    // the pole east-west, the ratio finite.
    r = stereonet_statistics({line(0, 0), line(0, 45), line(180, 45), line(0, 89), line(180, 10)},
                             program_run_context());
    ASSERT_TRUE(r.computed);
    // With trends of 0 and 180 only, the east components and the smallest eigenvalue almost
    // vanish, yet k must not overflow.
    EXPECT_TRUE(std::isfinite(r.k));
    EXPECT_NEAR(r.circle_dip / deg, 90, 1);

    // Fewer than three: the warning, nothing computed.
    message_scope scope;
    // Two directions are one short of the minimum; the scope opened before the call collects the
    // warning.
    r = stereonet_statistics({line(0, 0), line(10, 10)}, program_run_context());
    EXPECT_FALSE(r.computed);
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0].second,
              "Warning: Unable to compute statistics.  At least 3 points required for statistical calculations.");
}
