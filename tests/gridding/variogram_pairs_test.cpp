// The pairs within a reach through square cells, and the two pair passes
// that use them: GEOSTAT_2D's pair and lag files and the observed
// variograms of kriging, each compared byte for byte with the plain loop
// over every pair (the way both were computed before the cells), on
// threads; GEOSTAT_2D's class table against the search of the classes;
// and the spoke of a pair's offset found without the arc tangent against
// the spoke of its angle, on and beside every class limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/kriging.h"
#include "gridding/node_interpolators.h"
#include "gridding/point_pairs.h"
#include "gridding/routine_ids.h"
#include "gridding/variogram_lags.h"
#include "tests/support/test_env.h"

namespace {

// Gives each test an empty settings store and no control points, and undoes what tests change
// globally: points, grid dimensions, thread count and store.
class VariogramPairs : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // Moved aside first, because assigning the new store would destroy the one still held
        // there.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        remember_grid_dimensions({});
        // Tests below choose their own thread counts, and the setting outlives them unless it is
        // put back.
        set_node_thread_count(0);
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// Seeded points of three kinds: spread evenly, in a few tight clusters
// with repeated positions, and along a line (an extent of no height).
std::vector<xyz_point> pairs_test_points(int kind, size_t n, uint64_t seed)
{
    // The seed fixes the sequence, and the braces below evaluate their draws from left to right,
    // so x, y and z take their numbers in a set order.
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(0, 1000), small(-3, 3), z(-50, 50);
    std::vector<xyz_point> p;
    for (size_t k = 0; k < n; ++k) {
        if (kind == 0) p.push_back({u(g), u(g), z(g)});
        else if (kind == 1) {
            // k % 4 and k % 3 together run through 12 cluster centres, with x from 100 to 700 and
            // y from 300 to 600.
            const double cx = 100.0 + 200.0 * double(k % 4), cy = 300.0 + 150.0 * double(k % 3);
            // Every seventh point but the first takes the position of the one before it with a new
            // value, giving pairs at distance 0.
            const bool repeat = k % 7 == 0 && !p.empty();
            p.push_back(repeat ? xyz_point{p.back().x, p.back().y, z(g)} : xyz_point{cx + small(g), cy + small(g), z(g)});
        } else
            p.push_back({u(g), 42.0, z(g)});
    }
    return p;
}

std::string pairs_test_bytes(const std::string& file)
{
    // Binary mode matters where text mode would translate line ends and so alter the raw pair
    // records.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The candidates for point i may include far points but must not miss a near one. They have to be
// later points only, in rising order and without repeats, which is what lets the pair passes write
// the same order as the plain loop.
TEST_F(VariogramPairs, CellsOfferEveryPairWithinTheReachInIndexOrder)
{
    struct {
        int kind;
        size_t n;
        double reach;
    } cases[] = {{0, 3000, 60}, {0, 3000, 5}, {0, 500, 900}, {1, 2000, 4}, {1, 2000, 250}, {2, 1500, 30}, {0, 40, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.n << " " << c.reach);
        const std::vector<xyz_point> p = pairs_test_points(c.kind, c.n, 5 + c.n);
        // The reach is fixed when the cells are built; each query then names only a point by its
        // index.
        const point_pair_cells cells(p, c.reach);
        std::vector<uint32_t> got;
        size_t offered = 0, within_all = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            cells.later_candidates(i, got);
            EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
            EXPECT_TRUE(std::adjacent_find(got.begin(), got.end()) == got.end());
            EXPECT_TRUE(got.empty() || got.front() > i);
            offered += got.size();
            // The plain check of every later point, with the limit inclusive: a pair exactly at
            // the reach must be offered.
            for (size_t j = i + 1; j < p.size(); ++j) {
                const double dx = p[j].x - p[i].x, dy = p[j].y - p[i].y;
                if (std::sqrt(dx * dx + dy * dy) > c.reach) continue;
                ++within_all;
                // The binary search needs the sorted order that was tested above.
                ASSERT_TRUE(std::binary_search(got.begin(), got.end(), uint32_t(j))) << i << " " << j;
            }
        }
        // Where the cells are filed they leave out most of the far pairs.
        if (cells.filed()) EXPECT_LT(offered, 4 * within_all + p.size());
    }
}

// A datasheet-free GEOSTAT_2D run over a points file: pair and lag files.
geostat_2d_options pairs_test_options(const std::string& folder, double max_distance)
{
    // Only the pair and lag steps are switched on, so no grid is made.
    geostat_2d_options o;
    o.ascii_file = folder + "points.txt";
    o.ascii_x_column = 1;
    o.ascii_y_column = 2;
    o.ascii_z_column = 3;
    o.ascii_delimiter = 2;
    o.variopair_file_name = folder + "pairs.bin";
    o.variolag_file_name = folder + "lags.txt";
    o.azimuth_increment = 30;
    o.azimuth_tolerance = 15;
    // Eight steps up to the largest distance with half a step as tolerance: 120 gives centres
    // every 15 with 7.5 to each side, so the classes touch.
    o.distance_increment = max_distance / 8;
    o.distance_tolerance = max_distance / 16;
    o.max_distance = max_distance;
    o.minimum_pairs_per_lag = 2;
    o.compute_variopairs = o.compute_variolags = true;
    return o;
}

// The files must not depend on the number of threads or on how the pairs were found, so each case
// is compared with a plain single loop.
TEST_F(VariogramPairs, Geostat2dFilesEqualThoseOfThePlainLoop)
{
    struct {
        int kind;
        double max_distance;
        int threads;
        bool lags_from_file;  // the lag step alone, reading the pair file
        bool overlapping;     // tolerances that put a pair in two classes
        // The defaults here and on gaps let most rows stop early; only rows with another size or
        // with gaps spell them out.
        size_t points = 1500;
        bool gaps = false;    // tolerances that leave pairs between classes
    } cases[] = {{0, 120, 1, false, false},       {0, 120, 4, false, false},       {0, 2000, 3, false, false},
                 {1, 180, 4, false, false},       {2, 75, 2, false, false},        {0, 120, 3, true, false},
                 {0, 150, 4, false, true},        {1, 90, 3, false, true},         {0, 250, 4, false, false, 155},
                 {0, 900, 4, false, false, 300},  {0, 900, 2, false, false, 330}, {0, 140, 4, false, false, 1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.max_distance << " " << c.threads << " " << c.points);
        const std::vector<xyz_point> p = pairs_test_points(c.kind, c.points, 11);
        {
            FILE* out = std::fopen((folder + "points.txt").c_str(), "w");
            // Seventeen significant digits are enough to bring any double back unchanged from
            // text.
            for (const xyz_point& q : p) std::fprintf(out, "%.17g %.17g %.17g\n", q.x, q.y, q.z);
            std::fclose(out);
        }
        geostat_2d_options o = pairs_test_options(folder, c.max_distance);
        if (c.overlapping) {
            // With steps of 30 and a tolerance of 25, a bearing of 20 lies both in the class
            // around 0 (up to 25) and in the one around 30 (from 5).
            o.azimuth_tolerance = 25;
            o.distance_tolerance = o.distance_increment * 0.8;
        }
        if (c.gaps) {
            // With a tolerance of 10, a bearing of 15 lies between the classes around 0 and 30.
            // Such a pair still belongs in the pair file, though no class counts it.
            o.azimuth_tolerance = 10;
            o.distance_tolerance = o.distance_increment * 0.3;
        }
        set_node_thread_count(c.threads);
        ASSERT_TRUE(geostat_2d(o));
        if (c.lags_from_file) {
            // The lag file of the first run is removed, so the comparison can only see the one
            // made from the pair file in the second run.
            std::filesystem::remove(o.variolag_file_name);
            o.compute_variopairs = false;
            ASSERT_TRUE(geostat_2d(o));
        }
        // The plain loop over every pair of the points as read.
        const std::vector<xyz_point> read = control_points;
        ASSERT_EQ(read.size(), p.size());
        std::vector<pair_2d> pairs;
        lag_classes classes;
        lag_limits limits;
        limits.azimuth_increment = o.azimuth_increment;
        limits.azimuth_tolerance = o.azimuth_tolerance;
        limits.distance_increment = o.distance_increment;
        limits.distance_tolerance = o.distance_tolerance;
        limits.max_distance = o.max_distance;
        ASSERT_FALSE(build_lag_classes(false, limits, classes));
        // This order, by first point and then by second, is the order required in the pair file.
        for (size_t i = 0; i < read.size(); ++i)
            for (size_t j = i + 1; j < read.size(); ++j) {
                const pair_2d q = pair_2d_of(read[i], read[j]);
                // Pairs exactly at the largest distance are kept.
                if (q.distance > o.max_distance) continue;
                pairs.push_back(q);
                // The pairs go in one by one in file order. The sums are floating point, so
                // another order could change their last digits and with them the lag text.
                add_pair_2d(classes, q);
            }
        finish_lag_classes(classes, o.minimum_pairs_per_lag);
        // Guards against a case whose points give too few pairs to prove anything.
        ASSERT_GT(pairs.size(), 1000u);
        const std::string expected(reinterpret_cast<const char*>(pairs.data()), pairs.size() * sizeof(pair_2d));
        // Compared inside EXPECT_TRUE, so a failure does not print the whole binary content.
        EXPECT_TRUE(pairs_test_bytes(o.variopair_file_name) == expected);
        EXPECT_EQ(pairs_test_bytes(o.variolag_file_name), lag_file_text(classes));
    }
}

// The class table against the search of pair_2d_classes, on every limit,
// a hair to each side of it, between limits, outside them all and on
// values that are not numbers, for classes that touch, overlap, leave
// gaps, start below 0 or hold a single value.
TEST_F(VariogramPairs, ClassTableGivesTheClassesOfTheSearch)
{
    // In the last case the classes overlap heavily: bearing 60 lies in all three bearing classes
    // and distance 30 in all 13 distance classes, so one pair belongs to 39.
    struct {
        double azimuth_increment, azimuth_tolerance, distance_increment, distance_tolerance, max_distance;
    } cases[] = {{45, 22.5, 25, 12.5, 387.5}, {30, 15, 15, 7.5, 120},  {30, 25, 15, 12, 150},
                 {20, 5, 10, 3, 140},         {45, 0, 25, 0, 100},     {7.5, 11.25, 0.1, 0.35, 2.5},
                 {180, 90, 1000, 500, 5000},  {60, 60, 5, 40, 60}};
    std::mt19937_64 g(23);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth_increment << " " << c.azimuth_tolerance << " "
                                        << c.distance_increment << " " << c.distance_tolerance);
        lag_limits limits;
        limits.azimuth_increment = c.azimuth_increment;
        limits.azimuth_tolerance = c.azimuth_tolerance;
        limits.distance_increment = c.distance_increment;
        limits.distance_tolerance = c.distance_tolerance;
        limits.max_distance = c.max_distance;
        lag_classes classes;
        ASSERT_FALSE(build_lag_classes(false, limits, classes));
        const pair_2d_class_table table(classes);
        // A table may report that it can't be used; the comparison needs one that can.
        ASSERT_TRUE(table.usable());
        // The values of each axis to try.
        const auto values = [&g](double low, double high, const auto& limits_of) {
            // These lie outside the classes or test the comparisons themselves. Negative zero must
            // act like zero, and a NaN fails every comparison with a limit.
            std::vector<double> v{-1.0,
                                  0.0,
                                  -0.0,
                                  high * 10,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
            for (const double limit : limits_of()) {
                v.push_back(limit);
                // The nearest double below the limit, and on the next line the nearest above. A
                // lookup that rounds a limit to the wrong side fails here.
                v.push_back(std::nextafter(limit, -1e300));
                v.push_back(std::nextafter(limit, 1e300));
            }
            std::uniform_real_distribution<double> u(low, high);
            for (int k = 0; k < 300; ++k) v.push_back(u(g));
            return v;
        };
        // The random range passes both ends of 0 to 180. The centres are tried as well, because
        // with a tolerance of 0 the class is that one value.
        const std::vector<double> bearings = values(-10, 190, [&classes] {
            std::vector<double> l;
            for (const parent_class& b : classes.bearings) l.insert(l.end(), {b.lower, b.upper, b.centre});
            return l;
        });
        const std::vector<double> distances = values(-5, c.max_distance * 1.2, [&classes] {
            std::vector<double> l;
            for (const distance_class& d : classes.distances) l.insert(l.end(), {d.lower, d.upper, d.centre});
            return l;
        });
        size_t held = 0;
        // Every bearing is tried with every distance, so limits on both axes also meet in one
        // pair.
        for (const double b : bearings)
            for (const double d : distances) {
                pair_2d p;
                p.bearing = b;
                p.distance = d;
                // Fresh lists for each pair, so no result depends on whether the calls clear what
                // they are given.
                std::vector<uint32_t> searched, looked_up;
                pair_2d_classes(classes, p, searched);
                table.classes_of(p, looked_up);
                ASSERT_EQ(looked_up, searched) << b << " " << d;
                held += searched.size();
            }
        // Two lists that are always empty would agree as well; this makes sure that some pairs did
        // fall into classes.
        EXPECT_GT(held, 0u);
    }
}

// The spoke taken straight from the offset must equal the one found through the angle, including
// on the limits, where the last bit decides.
TEST_F(VariogramPairs, SpokeOfAnOffsetIsTheSpokeOfItsAngle)
{
    // Increment and tolerance in degrees. They cover gaps (20 with 5), touching spokes (30 with
    // 15), overlap (20 with 12), a very narrow spoke (0.2) and an increment that does not divide
    // 180 (12.5).
    const double settings[][2] = {{20, 5}, {10, 5}, {30, 15}, {45, 22.5}, {12.5, 7.3}, {15, 0.2}, {20, 12}};
    std::mt19937_64 g(3);
    // The wiggle is in degrees and only a few rounding steps wide for angles near 180, so the
    // trial angles fall on both sides of a limit.
    std::uniform_real_distribution<double> u(-1000, 1000), wiggle(-1e-13, 1e-13);
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s[0] << " " << s[1]);
        const spoke_finder finder(s[0], s[1]);
        // The ASSERT leaves only this lambda when it fails, so the loops go on and report further
        // offsets.
        const auto check = [&](double dx, double dy) {
            ASSERT_EQ(finder.spoke(dx, dy), finder.spoke_of_angle(krig_object::axial_angle(dx, dy)))
                << dx << " " << dy;
        };
        for (int k = 0; k < 200000; ++k) check(u(g), u(g));
        // On and a hair beside each limit, in all four quadrants, and
        // offsets whose tangent is tiny or near the 60 : 1 rule.
        for (int k = 0; k <= 40; ++k)
            for (const double limit : {k * s[0] + s[1], k * s[0] - s[1], 180 - s[1]}) {
                const double r = (limit + wiggle(g)) * std::numbers::pi / 180;
                for (const double length : {1.0, 737.25, 1e-3})
                    for (const double sign : {1.0, -1.0}) {
                        // Sine goes to dx and cosine to dy because the angle is measured from the
                        // y axis. The two signs give opposite offsets, which share one axial
                        // angle.
                        check(sign * length * std::sin(r), sign * length * std::cos(r));
                        // Moves dx by a single double towards 0, which is finer than the wiggle of
                        // the angle can be relied on to reach.
                        check(std::nextafter(sign * length * std::sin(r), 0.0), sign * length * std::cos(r));
                    }
            }
        for (const double t : {1e-300, 1e-17, 1e-15, 1e-12, 59.999999, 60.0, 60.000001})
            for (const double dy : {1.0, -1.0, 3.5, -0.25}) {
                // The ratio dx / dy is t here and -t on the next line, so small and steep ratios
                // are tried on both sides of the axis.
                check(t * dy, dy);
                check(-t * dy, dy);
            }
        // Two points in one place have no direction, yet both ways must still agree, also when a
        // zero carries a minus sign.
        check(0, 0);
        check(0.0, -0.0);
        check(-0.0, 5);
    }
}

// The observed semivariances as the plain loop over every pair gives
// them: each row's pairs in index order into its own table, the rows'
// tables added in row order.
std::vector<variogram_record> plain_observed(const std::vector<xyz_point>& points, const krig_object& k)
{
    // Spokes and distance classes share one flat table, with a whole row of distance classes per
    // spoke.
    constexpr size_t cells = size_t(variogram_spokes) * variogram_distance_classes;
    std::vector<int64_t> count(cells, 0);
    std::vector<double> sum(cells, 0.0);
    // Pairs nearer than this are left out: an increment of 200 with a tolerance of 100 skips
    // distances below 100.
    const double smallest = std::fabs(k.distance_increment - k.distance_tolerance);
    for (size_t i = 0; i < points.size(); ++i) {
        std::vector<int64_t> row_count(cells, 0);
        std::vector<double> row_sum(cells, 0.0);
        for (size_t j = i + 1; j < points.size(); ++j) {
            const double dx = points[j].x - points[i].x, dy = points[j].y - points[i].y;
            const double dz = points[j].z - points[i].z;
            const double h = std::sqrt(dx * dx + dy * dy);
            // The lower limit is inclusive and the upper one is not. Written as a negated
            // condition, it would also drop a distance that is not a number.
            if (!(h < k.maximum_distance && h >= smallest)) continue;
            const double a = krig_object::axial_angle(dx, dy);
            int32_t s = 1;
            if (!(a >= 180 - k.spoke_tolerance))
                while ((s - 1) * k.spoke_increment + k.spoke_tolerance < a) ++s;
            // The angle may still lie in the gap before that spoke: 30 also stops at spoke 3 but
            // is 10 from its centre, so the pair is dropped. The test is strict, so an angle
            // exactly on a limit is dropped too.
            if (!(std::fabs(a - (s - 1) * k.spoke_increment) < k.spoke_tolerance)) continue;
            // Distance classes count from 1 with their centres at mid-step. With an increment of
            // 200, a distance of 450 gives trunc(3.25) = 3, centre 500, which is 50 away and
            // within the tolerance of 100.
            const double c = std::trunc(h / k.distance_increment + 1);
            if (!(std::fabs(c * k.distance_increment - k.distance_increment / 2 - h) < k.distance_tolerance)) continue;
            // Pairs past the last spoke or distance class would index outside the table.
            if (s > variogram_spokes || c < 1 || c > variogram_distance_classes) continue;
            const size_t cell = size_t(s - 1) * variogram_distance_classes + size_t(c - 1);
            row_count[cell] += 1;
            row_sum[cell] += dz * dz;
        }
        // Floating-point sums depend on their order. Adding everything into one table directly
        // could differ in the last bits from sums made row by row.
        for (size_t cell = 0; cell < cells; ++cell) count[cell] += row_count[cell], sum[cell] += row_sum[cell];
    }
    std::vector<variogram_record> out;
    for (int32_t s = 1; s <= variogram_spokes; ++s)
        for (int32_t c = 1; c <= variogram_distance_classes; ++c) {
            const size_t cell = size_t(s - 1) * variogram_distance_classes + size_t(c - 1);
            // A cell with a single pair gives no record.
            if (count[cell] >= 2)
                out.push_back({(s - 1) * k.spoke_increment, c * k.distance_increment - k.distance_increment / 2,
                               sum[cell] / (2.0 * double(count[cell]))});
        }
    return out;
}

// Compares the kriging records bit for bit with the plain loop, for several class settings and
// thread counts.
TEST_F(VariogramPairs, ObservedVariogramsEqualThoseOfThePlainLoop)
{
    struct {
        int kind;
        variogram_classes classes;
        int threads;
    } cases[] = {{0, {20, 5, 200, 100, 1000}, 1}, {0, {20, 5, 200, 100, 1000}, 4}, {0, {20, 5, 6, 3, 110}, 3},
                 {1, {10, 4, 5, 2.5, 90}, 4},     {2, {30, 15, 4, 2, 70}, 2},      {0, {15, 9, 7, 5, 120}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.classes.maximum_distance << " " << c.threads);
        // Kriging takes its points from this global list, so it has to be filled before the run.
        control_points = pairs_test_points(c.kind, 2500, 23);
        set_node_thread_count(c.threads);
        krig_object krig(folder + "vgram.bin");
        // The class settings must be in place before the observed variograms are computed.
        // plain_observed reads the same fields, so both sides work with equal limits.
        krig.spoke_increment = c.classes.spoke_increment;
        krig.spoke_tolerance = c.classes.spoke_tolerance;
        krig.distance_increment = c.classes.distance_increment;
        krig.distance_tolerance = c.classes.distance_tolerance;
        krig.maximum_distance = c.classes.maximum_distance;
        ASSERT_FALSE(krig.observed_variograms());
        const std::vector<variogram_record> expected = plain_observed(control_points, krig);
        ASSERT_FALSE(krig.set_model(1));
        const io_result<std::vector<variogram_record>> got = krig.observed_records();
        ASSERT_TRUE(got);
        // Makes sure that there are records to compare, since two empty lists would match.
        ASSERT_GT(expected.size(), 5u);
        ASSERT_EQ(got.value.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            for (size_t v = 0; v < 3; ++v)
                ASSERT_EQ(std::bit_cast<uint64_t>(got.value[k][v]), std::bit_cast<uint64_t>(expected[k][v])) << k;
    }
}

} // namespace
