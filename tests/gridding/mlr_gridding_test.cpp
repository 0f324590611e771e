// MLR gridding: a plane reproduced exactly by both variants, a node on a
// point, the weight rule (with a -1 weight that enters the sums) and the
// rosette score against a fit worked out here independently (normal
// equations by Cramer's rule), the sector rule, the fault test's
// orientation cases, the window search's targets, the option set-up and
// report of the front end, the refusals, and the same values with one and
// four threads.
#include "gridding/mlr_gridding.h"
#include "core/run_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/gridding_options.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "tests/support/test_env.h"

namespace {

double plane_z(double x, double y) { return 3 + 2 * x - y; }

std::vector<xyz_point> mlr_random_points(int count, unsigned seed, bool planar)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, 100);
    std::uniform_real_distribution<double> bump(-5, 5);
    std::vector<xyz_point> points;
    for (int k = 0; k < count; ++k) {
        const double x = coordinate(random), y = coordinate(random);
        points.push_back({x, y, plane_z(x, y) + (planar ? 0 : bump(random))});
    }
    return points;
}

mlr_engine_options mlr_lattice(int32_t ncols, int32_t nrows, double x0, double y0, double dx, double dy)
{
    mlr_engine_options o;
    o.ncols = ncols;
    o.nrows = nrows;
    o.x_origin = x0;
    o.y_origin = y0;
    o.x_spacing = dx;
    o.y_spacing = dy;
    return o;
}

// ------------------------------------------------------------------------
// An independent worked fit: normalisation, the global plane and each
// weighted plane solved by Cramer's rule in plain double precision.

struct worked_point {
    double x, y, residual;
};

struct worked_fit {
    double s0 = 0, s1 = 0, s2 = 0;
    double m = 0;  // weighted mean of the right-hand side
};

double det3(const double a[3][3])
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

worked_fit cramer_fit(const std::vector<double>& u, const std::vector<double>& v, const std::vector<double>& rhs,
                      const std::vector<double>& w)
{
    double a[3][3] = {}, b[3] = {};
    for (size_t i = 0; i < u.size(); ++i) {
        const double d[3] = {1, u[i], v[i]};
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) a[j][k] += w[i] * d[j] * d[k];
            b[j] += w[i] * d[j] * rhs[i];
        }
    }
    const double whole = det3(a);
    double s[3];
    for (int c = 0; c < 3; ++c) {
        double m[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[j][k] = k == c ? b[j] : a[j][k];
        s[c] = det3(m) / whole;
    }
    return {s[0], s[1], s[2], b[0] / a[0][0]};
}

struct worked_data {
    std::vector<worked_point> points;
    double xmin = 1e300, ymin = 1e300, vmin = 1e300, scale = 0, vrange = 0;
    worked_fit plane;

    explicit worked_data(const std::vector<xyz_point>& data)
    {
        double xmax = -1e300, ymax = -1e300, vmax = -1e300;
        for (const xyz_point& p : data) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
            vmin = std::min(vmin, p.z), vmax = std::max(vmax, p.z);
        }
        scale = std::max(xmax - xmin, ymax - ymin);
        vrange = vmax - vmin;
        std::vector<double> u, v, r, w;
        for (const xyz_point& p : data) {
            u.push_back((p.x - xmin) / scale);
            v.push_back((p.y - ymin) / scale);
            r.push_back((p.z - vmin) / vrange);
            w.push_back(1);
        }
        plane = cramer_fit(u, v, r, w);
        for (size_t i = 0; i < data.size(); ++i)
            points.push_back({u[i], v[i], r[i] - (plane.s0 + plane.s1 * u[i] + plane.s2 * v[i])});
    }
    double nx(double x) const { return (x - xmin) / scale; }
    double ny(double y) const { return (y - ymin) / scale; }
};

// The weight rule as written, and the rosette of a node (x, y normalised).
double worked_weight(double p, double q, double sx, double sy, double largest)
{
    if (std::fabs(p) < sx / 100 && std::fabs(q) < sy / 100) return -1;
    const double d = std::hypot(p, q);
    return d < 1e-5 ? -1 : largest / d;
}

std::vector<double> worked_rosette(const worked_data& data, double x, double y, double g, double factor, double sx,
                                   double sy)
{
    const int t = static_cast<int>(std::nearbyint(360 / (2 * g)));
    std::vector<double> rosette(static_cast<size_t>(std::nearbyint(360 / g)) + 1);
    double high = -1e300, low = 1e300;
    for (int k = 0; k < t; ++k) {
        const double th = k * g * std::numbers::pi / 180;
        std::vector<double> u, v, r, w;
        double largest = 0;
        for (const worked_point& p : data.points) {
            const double dx = p.x - x, dy = p.y - y;
            u.push_back(dx * std::cos(th) - dy * std::sin(th));
            v.push_back(dx * std::sin(th) + dy * std::cos(th));
            r.push_back(p.residual);
            largest = std::max(largest, std::hypot(u.back(), v.back()));
        }
        for (size_t i = 0; i < u.size(); ++i) w.push_back(worked_weight(std::pow(std::fabs(u[i]), factor), v[i], sx, sy, largest));
        const worked_fit f = cramer_fit(u, v, r, w);
        double spread = 0, misfit = 0;
        for (size_t i = 0; i < u.size(); ++i) {
            const double fi = f.s0 + f.s1 * u[i] + f.s2 * v[i];
            spread += w[i] * (fi - f.m) * (fi - f.m);
            misfit += (w[i] * r[i]) * (w[i] * r[i]);
        }
        rosette[static_cast<size_t>(k)] = std::sqrt(spread / misfit);
        high = std::max(high, rosette[static_cast<size_t>(k)]);
        low = std::min(low, rosette[static_cast<size_t>(k)]);
    }
    if (high - low >= 1e-5)
        for (size_t j = static_cast<size_t>(t); j < rosette.size(); ++j) rosette[j] = rosette[j - static_cast<size_t>(t)];
    else
        std::fill(rosette.begin(), rosette.end(), 1.0);
    return rosette;
}

// The node value of the directional/faulted variant without faults.
double worked_node(const worked_data& data, double x, double y, double sx, double sy, const std::vector<double>* rosette,
                   double g)
{
    std::vector<double> u, v, r, w;
    double largest = 0;
    for (const worked_point& p : data.points) largest = std::max(largest, std::hypot(p.x - x, p.y - y));
    for (const worked_point& p : data.points) {
        const double dx = p.x - x, dy = p.y - y;
        double weight = worked_weight(dx, dy, sx, sy, largest);
        if (rosette) {
            const double b = std::atan2(dx, dy) * 180 / std::numbers::pi + 180;
            weight *= (*rosette)[static_cast<size_t>(std::nearbyint(dy == 0 ? 90 / g : b / g))];
        }
        u.push_back(dx), v.push_back(dy), r.push_back(p.residual), w.push_back(weight);
    }
    const worked_fit f = cramer_fit(u, v, r, w);
    const double normalised = f.s0 + data.plane.s0 + data.plane.s1 * x + data.plane.s2 * y;
    return normalised * data.vrange + data.vmin;
}

// ------------------------------------------------------------------------

TEST(MlrEngine, PlaneIsReproducedByBothVariants)
{
    const std::vector<xyz_point> points = mlr_random_points(40, 11, true);
    mlr_engine_options o = mlr_lattice(6, 5, -10, 5, 23, 21);
    o.minimum_points = 8;
    const std::vector<fault_segment> faults = {{50, -10, 50, 60}};
    for (const mlr_variant variant : {mlr_variant::plain, mlr_variant::directional_faulted}) {
        o.variant = variant;
        o.anisotropy_factor = variant == mlr_variant::plain ? 1.0 : 2.0;
        o.angle_increment = variant == mlr_variant::plain ? 10 : 30;
        const auto result = mlr_engine(points, &faults, o);
        ASSERT_TRUE(result.ok()) << result.error.text;
        ASSERT_EQ(result.value.values.size(), 30u);
        for (int32_t r = 0; r < o.nrows; ++r)
            for (int32_t c = 0; c < o.ncols; ++c) {
                const double x = o.x_origin + c * o.x_spacing, y = o.y_origin + r * o.y_spacing;
                EXPECT_NEAR(result.value.values[static_cast<size_t>(r * o.ncols + c)], plane_z(x, y), 1e-9)
                    << static_cast<int>(variant) << " node " << c << "," << r;
            }
    }
}

// A node on a control point takes the point's own value, whatever its
// neighbours say.
TEST(MlrEngine, NodeOnAPointTakesItsValue)
{
    std::vector<xyz_point> points = mlr_random_points(30, 5, false);
    points.push_back({40, 60, 1234.5678});
    mlr_engine_options o = mlr_lattice(3, 3, 20, 40, 20, 20);  // node (1, 1) at (40, 60)
    o.minimum_points = 5;
    for (const mlr_variant variant : {mlr_variant::plain, mlr_variant::directional_faulted}) {
        o.variant = variant;
        const auto result = mlr_engine(points, nullptr, o);
        ASSERT_TRUE(result.ok()) << result.error.text;
        EXPECT_EQ(result.value.values[4], 1234.5678) << static_cast<int>(variant);
        EXPECT_NE(result.value.values[3], NULL_NODE);
    }
}

TEST(MlrEngine, WeightRule)
{
    struct row {
        double p, q, sx, sy, largest, expected;
    } const rows[] = {
        {0.001, -0.001, 0.2, 0.2, 1, -1},        // inside a hundredth of both spacings
        {0.001, 0.003, 0.2, 0.2, 1, 1 / std::hypot(0.001, 0.003)},  // q beyond it
        {0.003, 0, 0.2, 0.2, 1, 1 / 0.003},
        {0, 0, 0, 0, 1, -1},                      // d below 1e-5
        {6e-6, 0, 0, 0, 1, -1},
        {3, 4, 0, 0, 10, 2},                      // D / d
    };
    for (const row& r : rows) EXPECT_DOUBLE_EQ(mlr_weight(r.p, r.q, r.sx, r.sy, r.largest), r.expected) << r.p << "," << r.q;
}

TEST(MlrEngine, SectorRule)
{
    struct row {
        double dx, dy, g;
        int32_t expected;
    } const rows[] = {
        {0, 1, 10, 18},    // bearing 0 + 180
        {1, 0, 10, 9},     // dy 0: round(90 / g), east or west alike
        {-1, 0, 10, 9},
        {0, -1, 10, 36},   // 180 + 180
        {1, 1, 10, 22},    // 225 / 10 = 22.5, halves to even
        {-1, -1, 10, 4},   // -135 + 180 = 45 -> 4.5 -> 4
        {1, -1, 45, 7},    // 135 + 180 = 315
    };
    for (const row& r : rows) EXPECT_EQ(mlr_sector(r.dx, r.dy, r.g), r.expected) << r.dx << "," << r.dy;
}

// The directional/faulted variant with factor 1 (FAULTED alone, no
// faults): every point counts, the rosette is all 1.0, and the node is the
// weighted fit worked here. The coarse lattice (spacing half the extent)
// puts a point 0.004 (normalised) from a node: weight -1, which enters
// the sums as it is.
TEST(MlrEngine, AllPointsFitWithAMinusOneWeight)
{
    const std::vector<xyz_point> points = {{0, 0, 1}, {100, 0, 7}, {0, 100, 2}, {100, 100, 3},
                                           {30, 70, 9}, {50.3, 50.25, 4}, {80, 20, 6}};
    const worked_data data(points);
    mlr_engine_options o = mlr_lattice(3, 3, 0, 0, 50, 50);
    o.variant = mlr_variant::directional_faulted;
    o.angle_increment = 10;
    o.rosette_report = true;
    const auto result = mlr_engine(points, nullptr, o);
    ASSERT_TRUE(result.ok()) << result.error.text;
    const double sx = 0.5, sy = 0.5;
    ASSERT_EQ(worked_weight(data.nx(50.3) - 0.5, data.ny(50.25) - 0.5, sx, sy, 1), -1);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) {
            const double value = result.value.values[static_cast<size_t>(r * 3 + c)];
            if (c != 1 || r != 1) {
                // Corners are control points; the other nodes are fitted.
                continue;
            }
            EXPECT_NEAR(value, worked_node(data, 0.5, 0.5, sx, sy, nullptr, 10), 1e-9);
        }
    // Every fitted node reports 19 entries of 1.0.
    ASSERT_FALSE(result.value.rosettes.empty());
    EXPECT_EQ(result.value.rosettes.size() % 19, 0u);
    for (const double e : result.value.rosettes) EXPECT_EQ(e, 1.0);
}

// Factor 2 and 45 degrees: four fitted directions, nine rosette entries,
// five reported; scores and node values against the worked rosette.
TEST(MlrEngine, RosetteScoreAndDirectionalFit)
{
    const std::vector<xyz_point> points = {{0, 0, 1}, {100, 10, 7}, {10, 90, 2}, {95, 100, 3},
                                           {30, 70, 9}, {60, 40, 4}, {80, 20, 6}, {45, 15, 0}};
    const worked_data data(points);
    mlr_engine_options o = mlr_lattice(2, 2, 20, 25, 50, 40);
    o.variant = mlr_variant::directional_faulted;
    o.angle_increment = 45;
    o.anisotropy_factor = 2;
    o.rosette_report = true;
    const auto result = mlr_engine(points, nullptr, o);
    ASSERT_TRUE(result.ok()) << result.error.text;
    ASSERT_EQ(result.value.rosettes.size(), 4u * 5u);
    const double sx = 50 / data.scale, sy = 40 / data.scale;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            const size_t k = static_cast<size_t>(r * 2 + c);
            const double x = data.nx(20 + 50 * c), y = data.ny(25 + 40 * r);
            const std::vector<double> rosette = worked_rosette(data, x, y, 45, 2, sx, sy);
            ASSERT_EQ(rosette.size(), 9u);
            EXPECT_GE(*std::max_element(rosette.begin(), rosette.begin() + 4) -
                          *std::min_element(rosette.begin(), rosette.begin() + 4),
                      1e-5);
            for (size_t e = 0; e < 5; ++e)
                EXPECT_NEAR(result.value.rosettes[k * 5 + e], rosette[e], 1e-9 * std::max(1.0, rosette[e]))
                    << "node " << k << " entry " << e;
            EXPECT_EQ(result.value.rosettes[k * 5 + 4], result.value.rosettes[k * 5]);  // the opposite half
            EXPECT_NEAR(result.value.values[k], worked_node(data, x, y, sx, sy, &rosette, 45), 1e-9) << "node " << k;
        }
}

// Node (0, 0), point (2, 0); fault segments in order.
TEST(MlrEngine, PathBlockedOrientationCases)
{
    struct row {
        const char* what;
        std::vector<fault_segment> faults;
        bool blocked;
    } const rows[] = {
        {"crossing", {{1, -1, 1, 1}}, true},
        {"crossing, reversed", {{1, 1, 1, -1}}, true},
        {"beyond the point", {{3, -1, 3, 1}}, false},
        {"beside the path", {{1, 0.5, 1, 2}}, false},
        {"point on a vertical fault", {{2, -1, 2, 1}}, false},
        {"node on a slanted fault", {{-1, -1, 1, 1}}, false},
        {"end touching the path", {{1, 0, 1, 1}}, true},
        {"collinear beyond the point", {{3, 0, 4, 0}}, true},
        {"collinear over the path", {{0.5, 0, 1.5, 0}}, true},
        {"earlier fault cuts it", {{1, -1, 1, 1}, {2, -1, 2, 1}}, true},
        {"point on an earlier fault", {{2, -1, 2, 1}, {1, -1, 1, 1}}, false},
        {"no faults", {}, false},
    };
    for (const row& r : rows) EXPECT_EQ(mlr_path_blocked(0, 0, 2, 0, r.faults), r.blocked) << r.what;
    // The orientation values are rounded after scaling by 1000: an end
    // 1e-7 beside the path of length 2 (an orientation of 0.2) counts as
    // touching it; 1e-6 (2) does not.
    EXPECT_TRUE(mlr_path_blocked(0, 0, 2, 0, {{1, 1e-7, 1, 1}}));
    EXPECT_FALSE(mlr_path_blocked(0, 0, 2, 0, {{1, 1e-6, 1, 1}}));
}

TEST(MlrEngine, FaultCutsPointsOffTheFit)
{
    // Two planes either side of x = 50; a node on the left fitted across a
    // fault along x = 50 sees only the left plane.
    std::vector<xyz_point> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = 5 + 10 * i, y = 5 + 20 * j;
            points.push_back({x, y, x + y});
            points.push_back({x + 50, y, 500 - y});
        }
    const std::vector<fault_segment> faults = {{50, -10, 50, 110}};
    mlr_engine_options o = mlr_lattice(1, 1, 22, 33, 1, 1);
    o.variant = mlr_variant::directional_faulted;
    const auto cut = mlr_engine(points, &faults, o);
    ASSERT_TRUE(cut.ok()) << cut.error.text;
    EXPECT_NEAR(cut.value.values[0], 22 + 33, 1e-9);
    const auto uncut = mlr_engine(points, nullptr, o);
    ASSERT_TRUE(uncut.ok());
    EXPECT_GT(std::fabs(uncut.value.values[0] - 55), 1);
    // Every point cut off: no fit, the null value.
    const std::vector<fault_segment> box = {{20, 30, 24, 30}, {24, 30, 24, 36}, {24, 36, 20, 36}, {20, 36, 20, 30}};
    const auto boxed = mlr_engine(points, &box, o);
    ASSERT_TRUE(boxed.ok());
    EXPECT_EQ(boxed.value.values[0], NULL_NODE);
}

TEST(MlrEngine, WindowSearchTargets)
{
    const std::vector<xyz_point> points = mlr_random_points(12, 3, false);
    mlr_engine_options o = mlr_lattice(7, 6, -40, -30, 35, 33);  // reaches well beyond the data
    // MINIMUM_POINTS at or above N uses N - 1 points; 0 fits nothing.
    for (const int32_t minimum : {12, 500, 3}) {
        o.minimum_points = minimum;
        const auto result = mlr_engine(points, nullptr, o);
        ASSERT_TRUE(result.ok()) << minimum << ": " << result.error.text;
        ASSERT_EQ(result.value.values.size(), 42u);
        for (const double v : result.value.values) EXPECT_TRUE(std::isfinite(v) && v != NULL_NODE) << minimum;
    }
    // One point per node: a window that finds nothing grows, so the run
    // ends (a plane through one point has no unique fit, so the run may
    // end with "Insufficient Data").
    o.minimum_points = 1;
    const auto one = mlr_engine(points, nullptr, o);
    if (one.ok()) EXPECT_EQ(one.value.values.size(), 42u);
    else EXPECT_EQ(one.error.text, "Insufficient Data");
    o.minimum_points = 12;
    const auto all = mlr_engine(points, nullptr, o);
    o.minimum_points = 11;
    const auto eleven = mlr_engine(points, nullptr, o);
    EXPECT_EQ(all.value.values, eleven.value.values);
    o.minimum_points = 0;
    const auto none = mlr_engine(points, nullptr, o);
    ASSERT_TRUE(none.ok());
    for (const double v : none.value.values) EXPECT_EQ(v, NULL_NODE);
}

// Five points over the unit square (so normalised as they are) and a node
// at (0.5, 0.5) wanting 3: the window of half-width 1 holds all five, and
// shrinks by sqrt(3 / 5) per scan until, at 0.4648, it holds A, B and C
// alone. Three points fit their plane exactly, so the node takes the
// plane through them: z = -6.5 - 6 x + 22 y, 1.5 at the node. The next
// node (0.55, 0.5) starts from that half-width and finds the same three
// at once: 1.2.
TEST(MlrEngine, WindowSearchShrinksToTheNearest)
{
    const std::vector<xyz_point> points = {{0.4, 0.45, 1}, {0.6, 0.55, 2}, {0.45, 0.6, 4}, {0, 0, 0}, {1, 1, 10}};
    mlr_engine_options o = mlr_lattice(2, 1, 0.5, 0.5, 0.05, 0.05);
    o.minimum_points = 3;
    const auto result = mlr_engine(points, nullptr, o);
    ASSERT_TRUE(result.ok()) << result.error.text;
    EXPECT_NEAR(result.value.values[0], 1.5, 1e-9);
    EXPECT_NEAR(result.value.values[1], 1.2, 1e-9);
}

TEST(MlrEngine, RefusedInputs)
{
    mlr_engine_options o = mlr_lattice(2, 2, 0, 0, 1, 1);
    o.minimum_points = 3;
    o.variant = mlr_variant::directional_faulted;
    o.angle_increment = 0;
    EXPECT_EQ(mlr_engine(mlr_random_points(5, 1, false), nullptr, o).error.text,
              "Trend analysis requires an angle of rotation increment");
    o.variant = mlr_variant::plain;
    EXPECT_FALSE(mlr_engine({}, nullptr, o).ok());
    EXPECT_FALSE(mlr_engine({{1, 1, 1}, {1, 1, 2}}, nullptr, o).ok());   // no extent
    EXPECT_FALSE(mlr_engine({{1, 1, 5}, {2, 3, 5}}, nullptr, o).ok());   // one value
    // Points on one line: the global plane's pivot is 0, the plane stays 0
    // and a node's local fit then has a zero pivot too.
    mlr_engine_options on_line = mlr_lattice(1, 1, 0, 0.5, 1, 1);
    on_line.minimum_points = 3;
    const auto line = mlr_engine({{0, 0, 1}, {0, 1, 2}, {0, 2, 4}, {0, 3, 8}}, nullptr, on_line);
    EXPECT_EQ(line.error.text, "Insufficient Data");
}

TEST(MlrEngine, SameValuesWithOneAndFourThreads)
{
    const std::vector<xyz_point> points = mlr_random_points(60, 21, false);
    const std::vector<fault_segment> faults = {{30, -5, 60, 105}, {70, 20, 90, 40}};
    mlr_engine_options o = mlr_lattice(9, 7, 0, 0, 12.5, 16);
    o.variant = mlr_variant::directional_faulted;
    o.angle_increment = 20;
    o.anisotropy_factor = 1.5;
    o.rosette_report = true;
    set_node_thread_count(1);
    const auto one = mlr_engine(points, &faults, o);
    set_node_thread_count(4);
    const auto four = mlr_engine(points, &faults, o);
    set_node_thread_count(0);
    ASSERT_TRUE(one.ok() && four.ok());
    EXPECT_EQ(one.value.values, four.value.values);
    EXPECT_EQ(one.value.rosettes, four.value.rosettes);
}

// ------------------------------------------------------------------------
// The front end over settings section MLR.

class MlrGrid : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    // The dimensions the runs grid over.
    grid_dimensions lattice{0, 100, 25, 5, 0, 100, 25, 5};
    std::vector<std::string> opened;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        set("MINIMUM_POINTS", "6");
        settings_store->write_bool("MLR", "DIRECTIONAL", false);
        set("ANISOTROPY_FACTOR", "1");
        set("ANISOPTROPY_ANGLE", "10");
        settings_store->write_bool("MLR", "FAULTED", false);
        settings_store->write_bool("MLR", "ROSETTE_REPORT", false);
        set("MAX_DISTANCE", "0");
        set("FAULT_FILE", "");
        settings_store->write_string("GRIDDING", "IDW_FAULT_MULTIPLIER", "1");
        control_points = mlr_random_points(25, 9, false);
        gridding_hooks().open_document = [this](const std::string& file) { opened.push_back(file); };
    }
    void TearDown() override
    {
        control_points.clear();
        settings_store = std::move(saved);
        set_locale_separators({});
        test_env::reset_services();
    }
    void set(const std::string& key, const std::string& value) { settings_store->write_string("MLR", key, value); }
    std::string target() const { return folder + "mlr.grd"; }
    grid_object load(const std::string& file) const
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(file)) << file;
        return g;
    }
};

TEST_F(MlrGrid, BuildsTheGridRowByRow)
{
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    mlr_engine_options o = mlr_lattice(5, 5, 0, 0, 25, 25);
    o.minimum_points = 6;
    const auto direct = mlr_engine(control_points, nullptr, o);
    const grid_object g = load(target());
    ASSERT_EQ(g.ncols, 5);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_NEAR(g.nodes[static_cast<size_t>(c)][static_cast<size_t>(r)],
                        direct.value.values[static_cast<size_t>(r * 5 + c)], 1e-10);
    EXPECT_FALSE(std::filesystem::exists(folder + "mlr.txt"));
    EXPECT_TRUE(opened.empty());
}

// DIRECTIONAL with a factor not above 1 is the plain run; MAX_DISTANCE
// changes nothing.
TEST_F(MlrGrid, DirectionalWithFactorOneIsPlain)
{
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    const std::string plain = test_env::read_file(target());
    settings_store->write_bool("MLR", "DIRECTIONAL", true);
    set("MAX_DISTANCE", "3");
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    EXPECT_EQ(test_env::read_file(target()), plain);
    set("ANISOTROPY_FACTOR", "2");
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    EXPECT_NE(test_env::read_file(target()), plain);
}

// Increment 10: 19 lines per fitted node, in the file form of numbers
// whatever the locale (it once took the locale's decimal comma).
TEST_F(MlrGrid, RosetteReport)
{
    settings_store->write_bool("MLR", "DIRECTIONAL", true);
    set("ANISOTROPY_FACTOR", "2");
    settings_store->write_bool("MLR", "ROSETTE_REPORT", true);
    set_locale_separators({",", "."});
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    const std::string report = folder + "mlr.txt";
    ASSERT_EQ(opened, std::vector<std::string>{report});
    const std::string text = test_env::read_file(report);
    size_t lines = 0;
    for (const char c : text) lines += c == '\n';
    EXPECT_GT(lines, 0u);
    EXPECT_EQ(lines % 19, 0u);
    EXPECT_EQ(text.find(','), std::string::npos);
    std::string rest = text;
    for (size_t end; (end = rest.find("\r\n")) != std::string::npos; rest.erase(0, end + 2)) {
        double v = 0;
        EXPECT_TRUE(read_file_real(rest.substr(0, end), v)) << rest.substr(0, end);
    }
    EXPECT_EQ(rest, "");
}

TEST_F(MlrGrid, FailuresWriteNoGrid)
{
    test_env::write_file(target(), "old");
    settings_store->write_bool("MLR", "DIRECTIONAL", true);
    set("ANISOTROPY_FACTOR", "2");
    set("ANISOPTROPY_ANGLE", "0");
    io_error e = mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context());
    EXPECT_EQ(e.text, "Trend analysis requires an angle of rotation increment\nUnable to create MLR-based model.");
    settings_store->write_bool("MLR", "DIRECTIONAL", false);
    settings_store->write_bool("MLR", "FAULTED", true);
    set("FAULT_FILE", folder + "missing.flt");
    e = mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context());
    EXPECT_NE(e.text.find("missing.flt"), std::string::npos) << e.text;
    EXPECT_EQ(test_env::read_file(target()), "old");
}

TEST_F(MlrGrid, FaultedRunKeepsTheFaults)
{
    test_env::write_file(folder + "faults.txt", "POLYLINE:\n50\t-10\n50\t110\nEND-POLYLINE:\n");
    settings_store->write_bool("MLR", "FAULTED", true);
    set("FAULT_FILE", folder + "faults.txt");
    ASSERT_FALSE(mlr_grid(target(), lattice, read_mlr_grid_options(), program_run_context()));
    const grid_object g = load(target());
    ASSERT_EQ(g.faults.size(), 1u);
    EXPECT_EQ(g.faults[0].x1, 50);
}

} // namespace
