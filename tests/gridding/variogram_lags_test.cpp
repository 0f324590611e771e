// GEOSTAT_3D and GEOSTAT_2D: pair records and their folding, the class
// lists, the arithmetic class search checked against a plain scan of the
// chains, the minimum pair count and monotone mean, lag files written,
// read back and refused, the range table, perimeter points and
// densification, and the command chains over small point sets.
#include "gridding/variogram_lags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/routine_ids.h"
#include "gridding/variogram_files.h"
#include "gridding/variogram_statistics.h"
#include "plotfile/plot_services.h"
#include "plotfile/stream_lists.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/gridding/variogram_test_support.h"
#include "tests/support/test_env.h"

namespace {

using gridding_test::source_dir;

// A straight-line least-squares fit sampled like the diagram layer's: the
// envelope of a rising variogram then ends at its last class.
bool line_fit(TxyList& points, TxyList& curve, int, double x_min, double x_max, double y_min, double y_max)
{
    // Least squares by the usual running sums over x and y. The point at index 0 is left out of
    // the fit, and the curve starts at the origin instead.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int64_t i = 1; i < points.Count(); ++i) {
        const xy_point p = points.Get(i);
        n += 1;
        sx += p.x;
        sy += p.y;
        sxx += p.x * p.x;
        sxy += p.x * p.y;
    }
    // Fewer than two points, or points that all share one x, give no slope. The division below
    // would then be by zero, so the fit is refused before the curve is touched.
    if (n < 2 || n * sxx - sx * sx == 0) return false;
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx), a = (sy - b * sx) / n;
    curve.Clear();
    curve.Add({0, 0});
    for (int i = 0; i <= 100; ++i) {
        const double x = x_min + i * (x_max - x_min) / 100;
        const double y = a + b * x;
        // Samples outside the y range are dropped, so a steep line yields fewer than 101 samples.
        // The 1e-9 keeps an end point that rounding puts a hair past the limit.
        if (y >= y_min - 1e-9 && y <= y_max + 1e-9) curve.Add({x, y});
    }
    return true;
}

// Runs each test in a fresh user folder with its own settings store, and puts the former store
// back afterwards. The command chains read the global settings and control points, so anything
// left behind would reach the next test.
class VariogramLags : public ::testing::Test {
protected:
    // Owns the store that was in place before the test; it is empty outside the span from SetUp to
    // TearDown.
    std::unique_ptr<ini_store> saved;
    std::string folder;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The old store has to be moved out before the new one is assigned, since that assignment
        // would otherwise destroy it.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        auto& st = *settings_store;
        write_variogram_test_settings(st, source_dir);
        st.write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        st.write_bool("GRIDMAP", "2D", true);
        st.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        st.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        st.write_string("GRIDSIZE", "DIMENSIONING_METHOD", "3");
        // With method 3 this gives four intervals along the larger extent, so an extent of 16
        // leads to a node spacing of 4.
        st.write_string("GRIDSIZE", "NODE_DENSITY", "5");
        st.write_string("GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", "1");
        // The envelope comes from the straight-line fit above, which makes the ranges in these
        // tests predictable by hand.
        variogram_hooks().fit_polynomial = line_fit;
        // Plot windows are swallowed, so a chain that reaches plotting runs on without a display.
        plot_hooks().show_plot_window = [](const std::string&, double, double, double) {};
    }
    void TearDown() override
    {
        // Both the control points and the remembered grid dimensions are global and are filled by
        // the chains, so they are emptied for the next test.
        control_points.clear();
        remember_grid_dimensions({});
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// Checks the angles, length and semivariance of single pairs. The semivariance is half the squared
// difference of the values: 1 and 5 give 16 / 2 = 8.
TEST_F(VariogramLags, PairRecordsAndTheirFolding)
{
    // The horizontal offset (1, 1) is sqrt(2) long, so a rise of tan(30) times sqrt(2) makes an
    // inclination of exactly 30 degrees.
    const double up30 = std::tan(30 * M_PI / 180) * std::sqrt(2.0);
    const struct {
        const char* name;
        xyzg_point first, second;
        // Expected results, angles in degrees. The due south case is a 3-4-5 triangle: 3 across
        // and 4 up give length 5 and inclination asin(4/5), about 53.13.
        double inclination, bearing, length, semivariance;
    } cases[] = {
        {"north, level", {0, 0, 0, 1}, {0, 2, 0, 5}, 0, 0, 2, 8},
        {"due south stays 180", {0, 0, 0, 0}, {0, -3, 4, 0}, std::asin(0.8) * 180 / M_PI, 180, 5, 0},
        {"down to the north-east", {0, 0, 0, 0}, {1, 1, -up30, 0}, -30, 45, std::sqrt(2.0) / std::cos(M_PI / 6), 0},
        // The same line the other way round: folded, its inclination too.
        {"up to the south-west", {0, 0, 0, 0}, {-1, -1, up30, 0}, -30, 45, std::sqrt(2.0) / std::cos(M_PI / 6), 0},
        {"straight up", {0, 0, 0, 2}, {0, 0, 7, 0}, 90, 0, 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const pair_3d p = pair_3d_of(c.first, c.second);
        // The angles and the length come from trigonometric functions and roots, hence a
        // tolerance; the semivariance is simple arithmetic and is held to a few last digits.
        EXPECT_NEAR(p.inclination, c.inclination, 1e-9);
        EXPECT_NEAR(p.bearing, c.bearing, 1e-9);
        EXPECT_NEAR(p.length, c.length, 1e-9);
        EXPECT_DOUBLE_EQ(p.semivariance, c.semivariance);
    }
    // Bearings are folded into 0 to 180 in 2D as well. Due south stays at 180, while due west,
    // 270, becomes 90.
    EXPECT_EQ(pair_2d_of({0, 0, 1}, {0, -2, 3}).bearing, 180);
    EXPECT_EQ(pair_2d_of({0, 0, 1}, {-2, 0, 3}).bearing, 90);
    EXPECT_EQ(pair_2d_of({0, 0, 1}, {-2, 0, 3}).semivariance, 2);
}

// Takes the limits as increment and tolerance for inclination, bearing and distance in turn, then
// the largest distance. The order must match the fields of lag_limits, because the braces fill
// them by position.
lag_limits limits_of(double inc_i, double tol_i, double inc_b, double tol_b, double inc_d, double tol_d, double max)
{
    return {inc_i, tol_i, inc_b, tol_b, inc_d, tol_d, max};
}

// Classes lie in flat lists, and each parent names its children by the indices of the first and
// last one, both included. The test pins the list sizes and some of those indices.
TEST_F(VariogramLags, ClassListsAndTheirChildren)
{
    lag_classes two;
    // The returned error tests as false when the build succeeded. The inclination increment of 0
    // does no harm here, as the 2D build does not refuse it.
    ASSERT_FALSE(build_lag_classes(false, limits_of(0, 0, 45, 10, 5, 2.5, 20), two));
    // 180 is left out in 2D, unlike in 3D below, where the bearings run up to and including 180.
    ASSERT_EQ(two.bearings.size(), 4u);  // 0, 45, 90, 135
    EXPECT_EQ(two.bearings.back().centre, 135);
    ASSERT_EQ(two.distances.size(), 20u);  // 0..20 by 5, per bearing
    // Each bearing owns five distance classes, so the third bearing starts at 2 * 5 = 10 and ends
    // at 14.
    EXPECT_EQ(two.bearings[2].first, 10);
    EXPECT_EQ(two.bearings[2].last, 14);
    EXPECT_EQ(two.distances[14].centre, 20);
    // The tolerance is added to the last centre without a cut at the largest distance: 20 + 2.5 =
    // 22.5.
    EXPECT_EQ(two.distances[14].upper, 22.5);

    lag_classes three;
    ASSERT_FALSE(build_lag_classes(true, limits_of(30, 15, 45, 10, 10, 5, 10), three));
    ASSERT_EQ(three.inclinations.size(), 7u);  // -90..90
    ASSERT_EQ(three.bearings.size(), 7u * 5u);  // 0..180
    EXPECT_EQ(three.bearings[4].centre, 180);
    // Bearings are repeated for every inclination, five at a time, so the second inclination owns
    // bearings 5 to 9.
    EXPECT_EQ(three.inclinations[1].first, 5);
    EXPECT_EQ(three.inclinations[1].last, 9);
    // Distances 0 and 10 under each of the 35 bearings make 70 classes.
    EXPECT_EQ(three.distances.size(), 7u * 5u * 2u);

    lag_classes refused;
    // An increment of zero or less could never step through the range, so the build refuses it and
    // names the setting at fault.
    EXPECT_EQ(build_lag_classes(false, limits_of(0, 0, 0, 1, 5, 1, 20), refused).text,
              "Error: AZIMUTH_INCREMENT must be above 0.");
    EXPECT_EQ(build_lag_classes(true, limits_of(-5, 0, 10, 1, 5, 1, 20), refused).text,
              "Error: INCLINATION_INCREMENT must be above 0.");
}

// Every class chain whose limits hold the pair, by visiting them all.
std::vector<int32_t> counts_by_scan(const lag_classes& c, const std::vector<pair_3d>& pairs)
{
    // One counter per distance class, in the same flat order as the class list, so the result can
    // be compared index by index.
    std::vector<int32_t> counts(c.distances.size());
    for (const pair_3d& p : pairs)
        for (const parent_class& ic : c.inclinations) {
            // Both limits belong to the class. A pair on the limit shared by two touching classes
            // is therefore counted in both.
            if (p.inclination < ic.lower || p.inclination > ic.upper) continue;
            for (int32_t b = ic.first; b <= ic.last; ++b) {
                const parent_class& bc = c.bearings[size_t(b)];
                if (p.bearing < bc.lower || p.bearing > bc.upper) continue;
                for (int32_t d = bc.first; d <= bc.last; ++d)
                    if (p.length >= c.distances[size_t(d)].lower && p.length <= c.distances[size_t(d)].upper)
                        ++counts[size_t(d)];
            }
        }
    return counts;
}

// add_pair_3d has to find the same classes as the scan for every pair. Since each pair may fall
// into no class, one or several, the comparison is made on the count of every single class.
TEST_F(VariogramLags, ArithmeticClassSearchAgreesWithAScanOfTheChains)
{
    // Overlapping, touching and gapped tolerances; pairs drawn at random
    // and pairs exactly on class limits.
    const lag_limits cases[] = {
        limits_of(30, 15, 45, 22.5, 10, 5, 50),
        limits_of(20, 25, 30, 40, 7, 6, 40),
        limits_of(45, 5, 60, 10, 10, 2, 30),
        limits_of(0.5, 0.25, 2.5, 1.25, 0.3, 0.15, 3),
    };
    // A fixed seed draws the same pairs on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (const lag_limits& l : cases) {
        lag_classes c;
        ASSERT_FALSE(build_lag_classes(true, l, c));
        std::vector<pair_3d> pairs;
        // Lengths run to a tenth past the largest distance, so some pairs may lie beyond the last
        // class. In the third case that class ends at 32, while lengths go up to 33.
        std::uniform_real_distribution<double> inc(-90, 90), bear(0, 180), len(0, l.max_distance * 1.1);
        for (int k = 0; k < 3000; ++k) pairs.push_back({inc(random), bear(random), len(random), 1});
        // Adds pairs sitting exactly on limits, where rounding in the arithmetic search would show
        // first. In the first case inclination -75, bearing 22.5 and length 5 each lie on a limit
        // shared by two classes, so that one pair counts in 2 * 2 * 2 = 8 of them.
        for (const parent_class& ic : c.inclinations)
            for (const distance_class& d : {c.distances.front(), c.distances.back()})
                pairs.push_back({ic.upper, c.bearings[1].lower, d.upper, 1});
        for (const pair_3d& p : pairs) add_pair_3d(c, p);
        const std::vector<int32_t> expected = counts_by_scan(c, pairs);
        // ASSERT rather than EXPECT stops at the first class that differs, as one wrong step tends
        // to upset many counts.
        for (size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(c.distances[k].count, expected[k]) << "class " << k;
    }
}

// A class with too few pairs is emptied, and the monotone mean never falls along a chain.
TEST_F(VariogramLags, MinimumPairsAndMonotoneMean)
{
    lag_classes c;
    // With centres 0, 10, 20 and 30 the first four distance classes belong to bearing 0, so the
    // index used below is the distance divided by 10.
    ASSERT_FALSE(build_lag_classes(false, limits_of(0, 0, 90, 45, 10, 5, 30), c));
    // Bearing 0: class 10 has 3 pairs (mean 4), class 20 only one (too
    // few), class 30 has 2 pairs of mean 2.
    for (const pair_2d& p : std::vector<pair_2d>{{0, 10, 3}, {0, 11, 4}, {10, 9, 5}, {0, 20, 100}, {0, 30, 1},
                                                 {0, 29, 3}})
        add_pair_2d(c, p);
    // Means exist only after this call. The minimum of 2 empties class 20, which holds a single
    // pair.
    finish_lag_classes(c, 2);
    const distance_class* d = &c.distances[0];
    EXPECT_EQ(d[1].count, 3);
    EXPECT_DOUBLE_EQ(d[1].mean, 4);
    EXPECT_EQ(d[2].count, 0);
    EXPECT_EQ(d[2].mean, 0);
    EXPECT_EQ(d[2].monotone_mean, 0);
    EXPECT_DOUBLE_EQ(d[3].mean, 2);
    // Class 30 has a mean of 2, but its monotone mean stays at the 4 reached in class 10.
    EXPECT_DOUBLE_EQ(d[3].monotone_mean, 4);
    EXPECT_EQ(c.smallest_mean, 0);
    // The lone semivariance of 100 went with its class, so the largest mean is 4 and not 100.
    EXPECT_DOUBLE_EQ(c.largest_mean, 4);
}

// A written lag text must come back with the same values, and damaged text must be refused with
// the file named and, where it applies, the line.
TEST_F(VariogramLags, LagFilesRoundTripAndRefusals)
{
    lag_classes c;
    ASSERT_FALSE(build_lag_classes(true, limits_of(60, 30, 90, 45, 5, 2.5, 10), c));
    // Both pairs fall into the distance class around 5 (2.5 to 7.5), with the mean (1.25 + 2.5) /
    // 2 = 1.875. Inclination 0 is the limit shared by the classes around -30 and 30, so both hold
    // them.
    add_pair_3d(c, {0, 0, 5, 1.25});
    add_pair_3d(c, {0, 0, 5.5, 2.5});
    finish_lag_classes(c, 1);
    const std::string text = lag_file_text(c);
    // The heading is 21 characters and a newline; the reader tells 2D from 3D files by it.
    EXPECT_EQ(text.substr(0, 22), "3D LAGS - VERSION 1.0\n");
    lag_classes back;
    ASSERT_FALSE(parse_lag_text(text, "a.lag", true, back));
    ASSERT_EQ(back.distances.size(), c.distances.size());
    ASSERT_EQ(back.bearings.size(), c.bearings.size());
    // The doubles are compared for equality, so the text has to carry enough digits to restore
    // them exactly.
    for (size_t k = 0; k < c.distances.size(); ++k) {
        EXPECT_EQ(back.distances[k].count, c.distances[k].count);
        EXPECT_EQ(back.distances[k].mean, c.distances[k].mean);
        EXPECT_EQ(back.distances[k].upper, c.distances[k].upper);
    }
    EXPECT_EQ(back.inclinations[2].last, c.inclinations[2].last);
    // The parsed classes have their largest mean without a call to finish_lag_classes.
    EXPECT_DOUBLE_EQ(back.largest_mean, 1.875);

    const struct {
        const char* name;
        std::string text;
        bool three_d;
        // The exact message expected. Left empty where the wording depends on where the text
        // happens to be cut; then only the file name is looked for.
        std::string error;
    } bad[] = {
        {"2D read as 3D", "2D LAGS - VERSION 1.0\n0\n0\n", true, "Error: x.lag file is not a valid 3-D lag file."},
        {"3D read as 2D", text, false, "Error: x.lag file is not a valid 2-D lag file."},
        {"cut short", text.substr(0, text.size() / 2), true, ""},
        {"count beyond the file", "2D LAGS - VERSION 1.0\n1000000000\n", false,
         "Error: x.lag line 2: the count 1000000000 is more than the rest of the file holds."},
        {"no number", "2D LAGS - VERSION 1.0\n1\nabc\n0\n0\n0\n0\n0\n", false, "Error: x.lag line 3: \"abc\" is not a number."},
        {"decimal comma", "2D LAGS - VERSION 1.0\n1\n12,5\n0\n0\n0\n0\n0\n", false,
         "Error: x.lag line 3: \"12,5\" is not a number."},
        {"not finite", "2D LAGS - VERSION 1.0\n1\ninf\n0\n0\n0\n0\n0\n", false,
         "Error: x.lag line 3: \"inf\" is not a number."},
        {"count with a point", "2D LAGS - VERSION 1.0\n1.0\n", false, "Error: x.lag line 2: \"1.0\" is not a whole number."},
        {"child outside", "2D LAGS - VERSION 1.0\n1\n0\n-1\n1\n0\n3\n0\n", false,
         "Error: x.lag names classes that it does not hold."},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        // A fresh object for each case, so that nothing parsed earlier can take part.
        lag_classes out;
        const io_error e = parse_lag_text(b.text, "x.lag", b.three_d, out);
        ASSERT_TRUE(e.failed());
        if (!b.error.empty()) EXPECT_EQ(e.text, b.error);
        else EXPECT_NE(e.text.find("x.lag"), std::string::npos);
    }
}

// Each line holds the two inclination limits, the two bearing limits and the range, separated by
// tabs.
TEST_F(VariogramLags, RangeTableInsetsTheLimits)
{
    lag_classes c;
    ASSERT_FALSE(build_lag_classes(true, limits_of(90, 45, 90, 45, 10, 5, 30), c));
    // One chain rising straight to its last class: the range is 30.
    for (int k = 1; k <= 3; ++k) add_pair_3d(c, {0, 90, 10.0 * k, 1.0 * k});
    // Each of the three classes holds one pair, so the minimum has to be 1 for the chain to
    // survive.
    finish_lag_classes(c, 1);
    const std::string t = range_table_text(c, 40);
    std::vector<std::string> lines;
    // Splits the table into lines; it relies on the last line ending in a newline too.
    for (size_t at = 0; at < t.size();) {
        const size_t end = t.find('\n', at);
        lines.push_back(t.substr(at, end - at));
        at = end + 1;
    }
    // Inclinations -90, 0 and 90 times bearings 0, 90 and 180. Index 3 + 1 is thus the second
    // inclination with the second bearing.
    ASSERT_EQ(lines.size(), 3u * 3u);
    auto r = [](double v) { return format_real(1, v); };
    // Inclination class 0 (-45..45), bearing class 90 (45..135).
    EXPECT_EQ(lines[3 + 1], r(-34) + "\t" + r(34) + "\t" + r(56) + "\t" + r(124) + "\t" + r(30));
    // The limits of the first inclination class, -135 to -45, are inset by 11 to -124 and -56. Its
    // chain received no pairs, so the range is 0.
    EXPECT_EQ(lines[0], r(-124) + "\t" + r(-56) + "\t" + r(-34) + "\t" + r(34) + "\t" + r(0));
}

// Points are added along the edges of the data's extent, with values weighted by the inverse
// squared distance.
TEST_F(VariogramLags, PerimeterPoints)
{
    std::vector<xyz_point> points = {{0, 0, 4}, {10, 10, 8}};
    add_perimeter_points(points, 3);
    // Three along the bottom and top; no sides (5 is not below 5).
    ASSERT_EQ(points.size(), 2u + 6u);
    EXPECT_EQ(points[2].x, 0);
    EXPECT_EQ(points[2].z, 4);  // on a data point
    // The points come in pairs, bottom then top, for each x in turn. Index 5 is therefore the top
    // one at x = 5.
    EXPECT_EQ(points[5].y, 10);
    EXPECT_EQ(points[5].x, 5);
    // (5, 10): distances^2 125 and 25 -> (4/125 + 8/25) / (1/125 + 1/25).
    EXPECT_DOUBLE_EQ(points[5].z, (4.0 / 125 + 8.0 / 25) / (1.0 / 125 + 1.0 / 25));

    std::vector<xyz_point> four = {{0, 0, 1}, {9, 9, 1}};
    add_perimeter_points(four, 4);
    // The spacing is 9 / 3 = 3. On the sides y = 3 is below 9 - 3 = 6 but y = 6 is not, so each
    // side gets one point.
    ASSERT_EQ(four.size(), 2u + 8u + 2u);
    EXPECT_EQ(four.back().x, 9);
    EXPECT_EQ(four.back().y, 3);
}

// A square of area 100 splits into two triangles of 50 each, whichever diagonal the triangulation
// picks.
TEST_F(VariogramLags, DensificationAddsCentroidsOfLargeTriangles)
{
    std::vector<xyz_point> square = {{0, 0, 0}, {10, 0, 3}, {10, 10, 6}, {0, 10, 3}};
    std::vector<xyz_point> none = square;
    // No triangle reaches 60, so nothing is added. At 50 below, a triangle of exactly the limit
    // does get its centroid.
    densify_once(none, 60);
    EXPECT_EQ(none.size(), 4u);
    densify_once(square, 50);
    ASSERT_EQ(square.size(), 6u);
    for (size_t k = 4; k < 6; ++k) {
        // Each centroid lies a third of the way in from two corners and
        // carries the mean of its corners' values.
        EXPECT_NEAR(square[k].z, (square[k].x + square[k].y) * 0.3, 1e-3);
        EXPECT_TRUE(std::fabs(square[k].x - 20.0 / 3) < 1e-9 || std::fabs(square[k].x - 10.0 / 3) < 1e-9);
    }
}

geostat_2d_options options_2d(const std::string& folder, const std::string& points)
{
    // Options for a full run; callers switch off the steps they don't need. Columns count from 1,
    // and the points files written here separate them with blanks.
    geostat_2d_options o;
    o.ascii_file = points;
    o.ascii_x_column = 1;
    o.ascii_y_column = 2;
    o.ascii_z_column = 3;
    o.ascii_delimiter = 2;
    o.variopair_file_name = folder + "pairs.bin";
    o.variolag_file_name = folder + "lags.txt";
    o.variomodel_file_name = folder + "model.grd";
    o.kriged_grid_file_name = folder + "kriged.grd";
    o.azimuth_increment = 45;
    // Half the increment, as is the distance tolerance, so neighbouring classes touch without
    // gaps.
    o.azimuth_tolerance = 22.5;
    o.distance_increment = 5;
    o.distance_tolerance = 2.5;
    o.max_distance = 20;
    o.minimum_pairs_per_lag = 1;
    // All four steps are on, each fed by the one before: pairs, lags, model, kriged grid.
    o.compute_variopairs = o.compute_variolags = o.compute_variomodel = o.krig_grid_model = true;
    o.minimum_exponent = 1;
    o.maximum_exponent = 3;
    o.sector_search = true;
    o.search_wedges = 4;
    o.search_neighbors = 3;
    return o;
}

// Runs the whole 2D chain over a 5 by 4 lattice and checks each of the four files it leaves.
TEST_F(VariogramLags, TwoDimensionalChainWritesItsFiles)
{
    std::string text;
    std::vector<xyz_point> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) points.push_back({i * 4.0, j * 4.0, i * 1.0 + j * j * 0.5});
    for (const xyz_point& p : points)
        text += format_real(1, p.x) + " " + format_real(1, p.y) + " " + format_real(2, p.z) + "\n";
    // One decimal for x and y and two for z hold these values exactly, so the points read back
    // equal those in memory.
    test_env::write_file(folder + "points.txt", text);
    const geostat_2d_options o = options_2d(folder, folder + "points.txt");
    // Method 3 divides the larger current extent by NODE_DENSITY - 1: a
    // spacing of 4 puts nodes on the data points.
    remember_grid_dimensions({0, 16, 1, 2, 0, 12, 1, 2});
    message_scope messages;
    ASSERT_TRUE(geostat_2d(o)) << ::testing::PrintToString(messages.texts());

    // Every unordered pair within 20 once.
    size_t within = 0;
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            within += std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) <= 20;
    // The pair file is bare records without a heading, so its size alone gives the number of
    // pairs.
    EXPECT_EQ(std::filesystem::file_size(o.variopair_file_name), within * sizeof(pair_2d));

    lag_classes lags;
    ASSERT_FALSE(load_lag_file(o.variolag_file_name, false, lags));
    EXPECT_EQ(lags.bearings.size(), 4u);
    grid_object model;
    ASSERT_FALSE(model.load_from_file(o.variomodel_file_name));
    EXPECT_EQ(model.ncols, 101);
    EXPECT_DOUBLE_EQ(model.xmin, -20);
    // Node (0, 0) is a corner about 28.3 from the centre, past the reach of 20, and holds the
    // small negative value. Node (50, 50) is the middle one and may not be negative.
    EXPECT_DOUBLE_EQ(model.get_node(0, 0), -1e-7);
    EXPECT_GE(model.get_node(50, 50), 0);
    grid_object kriged;
    ASSERT_FALSE(kriged.load_from_file(o.kriged_grid_file_name));
    // Nodes on data points take their values.
    for (int32_t i = 0; i < kriged.ncols; ++i)
        for (int32_t j = 0; j < kriged.nrows; ++j)
            for (const xyz_point& p : points)
                if (std::hypot(kriged.x_of_column(i) - p.x, kriged.y_of_row(j) - p.y) < 1e-9)
                    EXPECT_NEAR(kriged.get_node(i, j), p.z, 1e-9);
}

// The lag file written right after its pair file, over an older and
// longer file, and into a folder that does not exist: the first is cut to
// the new text, the second fails the command with the file named.
TEST_F(VariogramLags, LagFileBesideItsPairFileReplacesOrFails)
{
    std::string text;
    // Six points on one line, about 3.6 apart and 18 from end to end, so every pair is within the
    // largest distance.
    for (int i = 0; i < 6; ++i) text += format_real(1, i * 3.0) + " " + format_real(1, i * 2.0) + " " + int_to_text(i) + "\n";
    test_env::write_file(folder + "points.txt", text);
    geostat_2d_options o = options_2d(folder, folder + "points.txt");
    // Only the pair and lag steps matter here, so the model and the kriging stay off.
    o.compute_variomodel = o.krig_grid_model = false;
    const auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    ASSERT_TRUE(geostat_2d(o));
    const std::string first = bytes(o.variolag_file_name);
    // Makes sure that the later comparison is not between two empty files.
    ASSERT_GT(first.size(), 100u);
    // The filler is far longer than a lag file for six points, so any tail left uncut would show
    // in the comparison.
    test_env::write_file(o.variolag_file_name, std::string(100000, 'x'));
    {
        message_scope messages;
        ASSERT_TRUE(geostat_2d(o)) << ::testing::PrintToString(messages.texts());
    }
    EXPECT_EQ(bytes(o.variolag_file_name), first);

    o.variolag_file_name = folder + "no such folder/lags.txt";
    message_scope messages;
    EXPECT_FALSE(geostat_2d(o));
    ASSERT_FALSE(messages.texts().empty());
    // The message is looked for in the last text, so the failure to create the file must be what
    // the command reports at its end.
    EXPECT_NE(messages.texts().back().find("Cannot create file \"" + o.variolag_file_name + "\""), std::string::npos)
        << messages.texts().back();
}

TEST_F(VariogramLags, ThreeDimensionalChainWritesTheRangeTable)
{
    // Stands in for the extraction of the data: 4 by 3 points in a vertical plane, at x 0 to 15
    // and z 0 to -10. It also checks that the value column of the options arrives.
    variogram_hooks().extract_xyzg_points = [](const xyzg_source& source, std::vector<xyzg_point>& points) {
        EXPECT_EQ(source.g_column, 4);
        points.clear();
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) points.push_back({i * 5.0, 0, -k * 5.0, i + k * 2.0});
        return true;
    };
    geostat_3d_options o;
    o.ascii_g_column = 4;
    o.variopair_file_name = folder + "pairs3.bin";
    o.variolag_file_name = folder + "lags3.txt";
    o.range_table_name = folder + "ranges.txt";
    o.inclination_increment = 90;
    o.inclination_tolerance = 45;
    o.azimuth_increment = 90;
    o.azimuth_tolerance = 45;
    o.distance_increment = 5;
    o.distance_tolerance = 2.5;
    o.max_distance = 15;
    o.minimum_pairs_per_lag = 1;
    o.compute_variopairs = o.compute_variolags = o.create_range_table = true;
    message_scope messages;
    ASSERT_TRUE(geostat_3d(o)) << ::testing::PrintToString(messages.texts());
    const std::string table = test_env::read_file(o.range_table_name);
    // Three inclinations by three bearings, one line each, including the classes that received no
    // pairs.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3 * 3);

    // Fewer than three points: the count of the points extracted.
    variogram_hooks().extract_xyzg_points = [](const xyzg_source&, std::vector<xyzg_point>& points) {
        points = {{0, 0, 0, 1}, {1, 1, 1, 1}};
        return true;
    };
    // A second scope, so that the messages of the first run don't mix with the single one expected
    // here.
    message_scope few;
    EXPECT_FALSE(geostat_3d(o));
    EXPECT_EQ(few.texts(),
              std::vector<std::string>{"Not enough points to generate variogram.  Only 2 point(s) after declustering."});
}

} // namespace
