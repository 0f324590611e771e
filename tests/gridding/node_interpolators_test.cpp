// The node interpolators against hand-worked values: a node on a point,
// the inverse-distance weights and sector borders, the direction bands and
// their gaps, ties of the closest point, the frequency cell borders; the
// refusals, an abort that leaves the output file alone, and the same grid
// with one thread and with several. The fast node loops (vector registers
// over nodes, the reciprocal proven without the divider, the k-d tree of
// the closest point, the triangle fill in bands) give the same doubles at
// every node as the plain loops over the points, kept here as they were
// written, with the widest vectors and without them.
#include "gridding/node_interpolators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "core/grid_object.h"
#include "gridding/triangulation.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/support/test_env.h"

namespace {

class NodeInterpolators : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_bool("GRIDDING", "IDW_FAULTED", false);
        settings_store->write_string("GRIDDING", "IDW_FAULT_MULTIPLIER", "1");
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        allow_wide_node_vectors(true);
        set_node_thread_count(0);
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    std::string out() const { return folder + "out.grd"; }

    grid_object load(const std::string& file) const
    {
        grid_object grid;
        EXPECT_FALSE(grid.load_from_file(file)) << file;
        return grid;
    }
};

// The grid file keeps 15 significant digits.
void expect_close(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected))) << what;
}

// A point at (x0, y0) + r in the direction of the azimuth.
xyz_point at_azimuth(double azimuth, double r, double z)
{
    const double a = degrees_to_radians(azimuth);
    return {r * std::sin(a), r * std::cos(a), z};
}

const grid_geometry one_node_at_origin{1, 1, 0, 0, 1, 1};

using gridding_test::one_triangle;
using gridding_test::test_gauge;
using gridding_test::press_cancel;

} // namespace

// Node (1, 1) of a 3 x 3 lattice sits on the point of z 7.
TEST_F(NodeInterpolators, ANodeOnAPointTakesItsZ)
{
    control_points = {{1, 1, 7}, {0, 2, 30}, {2, 0, -4}};
    const grid_geometry g{3, 3, 0, 0, 1, 1};
    const triangle_stream stream = {triangle_record{}, triangle_record{{1, 1, 7}, {3, 1, 9}, {1, 3, 2}}};
    const struct {
        const char* method;
        std::function<bool()> run;
        double expected;
    } cases[] = {
        {"triangles", [&] { return grid_by_triangles(stream, out(), g, -1, false, program_run_context()).value; }, 7},
        {"inverse distance", [&] { return grid_by_inverse_distance(out(), g, false, 1, 1, 3.0, read_idw_fault_options(), program_run_context()).value; }, 7},
        {"sectors", [&] { return grid_by_inverse_distance(out(), g, true, 4, 2, 2.0, read_idw_fault_options(), program_run_context()).value; }, 7},
        {"directional", [&] { return !grid_by_directional_weighting(out(), "", g, 2, 45, program_run_context()); }, 7},
        {"closest point", [&] { return !grid_by_closest_point(out(), g, program_run_context()); }, 7},
        {"distance to point", [&] { return !grid_by_distance_to_point(out(), g, program_run_context()); }, 0},
        {"frequency", [&] { return !grid_by_frequency(out(), g, false, program_run_context()); }, 1},
        {"cumulative frequency", [&] { return !grid_by_frequency(out(), g, true, program_run_context()); }, 7},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(out());
        ASSERT_TRUE(c.run()) << c.method;
        grid_object grid = load(out());
        ASSERT_EQ(grid.ncols, 3) << c.method;
        EXPECT_EQ(grid.nodes[1][1], c.expected) << c.method;
        expect_close(grid.xmax, 2, c.method);
    }
}

// Node (0, 0); points at squared distances 1 and 4 with z 10 and 40.
TEST_F(NodeInterpolators, InverseDistanceWeightsAndTheExponentTwoShortcut)
{
    control_points = {{1, 0, 10}, {0, -2, 40}};
    const struct {
        double exponent;
        double expected;
    } cases[] = {
        {2.0, (10 + 40 / 4.0) / (1 + 1 / 4.0)},
        {2.05, (10 + 40 / 4.0) / (1 + 1 / 4.0)},  // counts as 2: 1 / d2
        {1.95, (10 + 40 / 4.0) / (1 + 1 / 4.0)},
        {1.0, (10 + 40 / 2.0) / (1 + 1 / 2.0)},
        {3.0, (10 + 40 / 8.0) / (1 + 1 / 8.0)},
        {2.2, (10 + 40 / std::pow(2.0, 2.2)) / (1 + 1 / std::pow(2.0, 2.2))},
    };
    for (const auto& c : cases) {
        auto result = grid_by_inverse_distance(out(), one_node_at_origin, false, 1, 1, c.exponent, read_idw_fault_options(), program_run_context());
        ASSERT_TRUE(result.ok() && result.value) << c.exponent;
        expect_close(load(out()).nodes[0][0], c.expected, "p = " + std::to_string(c.exponent));
    }
    // Without points every method but distance-to-point gives 0.
    control_points.clear();
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, false, 1, 1, 2, read_idw_fault_options(), program_run_context()).value);
    EXPECT_EQ(load(out()).nodes[0][0], 0);
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 4, 3, 2, read_idw_fault_options(), program_run_context()).value);
    EXPECT_EQ(load(out()).nodes[0][0], 0);
}

// Node (0, 0) with four sectors of 90 degrees: the point due east (azimuth
// 90) enters sectors 0 and 1, the point due south (180) sectors 1 and 2.
TEST_F(NodeInterpolators, SectorBordersBelongToBothSectors)
{
    control_points = {{2, 0, 5}, {3, 3, 100}, {0, -1, 1}};
    const double ne = 18;  // squared distance of (3, 3)
    const struct {
        int32_t per_sector;
        double expected;
    } cases[] = {
        // s0: east; s1: south (nearer than east); s2: south.
        {1, (5 / 4.0 + 1 + 1) / (1 / 4.0 + 1 + 1)},
        // s0: east, north-east; s1: south, east; s2: south.
        {2, (5 / 4.0 + 100 / ne + 1 + 5 / 4.0 + 1) / (1 / 4.0 + 1 / ne + 1 + 1 / 4.0 + 1)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 4, c.per_sector, 2, read_idw_fault_options(), program_run_context()).value);
        expect_close(load(out()).nodes[0][0], c.expected, "N = " + std::to_string(c.per_sector));
    }
    // A point nearer than 1e-8 gives its z alone.
    control_points = {{2, 0, 5}, {1e-9, 0, 42}};
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 4, 1, 2, read_idw_fault_options(), program_run_context()).value);
    EXPECT_EQ(load(out()).nodes[0][0], 42);
    // Thirteen widths of 360 / 13 add up to less than 360; the last sector
    // still reaches north, so a point at azimuth 360 (just west of north)
    // counts.
    control_points = {{-1e-300, 1, 3}, {0, -2, 9}};
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 13, 1, 2, read_idw_fault_options(), program_run_context()).value);
    expect_close(load(out()).nodes[0][0], (3 + 9 / 4.0) / (1 + 1 / 4.0), "thirteen sectors");
}

TEST_F(NodeInterpolators, SectorAndPointCountsBeyondTheTableAreRefused)
{
    control_points = {{1, 1, 1}};
    const struct {
        int32_t sectors, per_sector;
        const char* key;
        const char* limit;
    } refused[] = {
        {25, 5, "GRIDDING TOTAL_SECTORS", "24"},
        {0, 5, "GRIDDING TOTAL_SECTORS", "24"},
        {4, 26, "GRIDDING POINTS_PER_SECTOR", "25"},
        {4, 0, "GRIDDING POINTS_PER_SECTOR", "25"},
    };
    for (const auto& c : refused) {
        auto result = grid_by_inverse_distance(out(), one_node_at_origin, true, c.sectors, c.per_sector, 2, read_idw_fault_options(), program_run_context());
        ASSERT_FALSE(result.ok()) << c.sectors << " " << c.per_sector;
        EXPECT_NE(result.error.text.find(c.key), std::string::npos) << result.error.text;
        EXPECT_NE(result.error.text.find(c.limit), std::string::npos) << result.error.text;
        EXPECT_FALSE(std::filesystem::exists(out()));
    }
    EXPECT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 24, 25, 2, read_idw_fault_options(), program_run_context()).value);
    // Without the sector search the counts are not used.
    EXPECT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, false, 99, 99, 2, read_idw_fault_options(), program_run_context()).value);
}

TEST_F(NodeInterpolators, InverseDistanceAcrossAFault)
{
    // Node (0, 0); the fault x = 0.5 lies between it and (1, 0).
    control_points = {{1, 0, 10}, {-1, 0, 20}};
    const std::string faults = folder + "faults.txt";
    test_env::write_file(faults, "POLYLINE:\n0.5 -5\n0.5 5\nEND-POLYLINE:\n");
    settings_store->write_bool("GRIDDING", "IDW_FAULTED", true);
    settings_store->write_string("GRIDDING", "IDW_FAULT_MULTIPLIER", "4");
    settings_store->write_string("IDW", "FAULT_FILE", faults);
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, false, 1, 1, 2, read_idw_fault_options(), program_run_context()).value);
    expect_close(load(out()).nodes[0][0], (10 / 4.0 + 20) / (1 / 4.0 + 1), "plain");
    // With sectors the distance (not its square) is multiplied.
    ASSERT_TRUE(grid_by_inverse_distance(out(), one_node_at_origin, true, 2, 1, 2, read_idw_fault_options(), program_run_context()).value);
    expect_close(load(out()).nodes[0][0], (10 / 16.0 + 20) / (1 / 16.0 + 1), "sectors");

    // Faults asked for but no fault file: no grid.
    std::filesystem::remove(out());
    settings_store->write_string("IDW", "FAULT_FILE", folder + "missing.txt");
    auto result = grid_by_inverse_distance(out(), one_node_at_origin, false, 1, 1, 2, read_idw_fault_options(), program_run_context());
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(NodeInterpolators, DirectionBandsFromDirectionAndStrength)
{
    using e = direction_entry;
    const struct {
        double direction;
        int32_t strength;
        std::vector<direction_entry> first_half;
    } cases[] = {
        {0, 1, {e{0, 20, 1.8}, e{21, 25, 1.9}, e{26, 154, 2.0}, e{155, 159, 1.9}, e{160, 179, 1.8}}},
        {90.4, 2, {e{0, 69, 2.1}, e{70, 74, 1.9}, e{75, 105, 1.8}, e{106, 110, 1.9}, e{111, 179, 2.1}}},
        {-90, 3, {e{0, 74, 2.2}, e{75, 79, 1.9}, e{80, 100, 1.8}, e{101, 105, 1.9}, e{106, 179, 2.2}}},
        {270, 9, {e{0, 74, 2.2}, e{75, 79, 1.9}, e{80, 100, 1.8}, e{101, 105, 1.9}, e{106, 179, 2.2}}},
        // 180 marks degree 180 and 1 up, never 0.
        {180, 1, {e{0, 0, 2.0}, e{1, 20, 1.8}, e{21, 25, 1.9}, e{26, 154, 2.0}, e{155, 159, 1.9}, e{160, 179, 1.8}}},
        {179, 1, {e{0, 0, 2.0}, e{1, 19, 1.8}, e{20, 24, 1.9}, e{25, 153, 2.0}, e{154, 158, 1.9}, e{159, 179, 1.8}}},
    };
    for (const auto& c : cases) {
        const std::vector<direction_entry> entries = direction_entries(c.direction, c.strength);
        ASSERT_EQ(entries.size(), 2 * c.first_half.size()) << c.direction;
        for (size_t k = 0; k < entries.size(); ++k) {
            const direction_entry& want = c.first_half[k % c.first_half.size()];
            const int32_t shift = k < c.first_half.size() ? 0 : 180;
            EXPECT_EQ(entries[k].start, want.start + shift) << c.direction << " entry " << k;
            EXPECT_EQ(entries[k].end, want.end + shift) << c.direction << " entry " << k;
            EXPECT_EQ(entries[k].exponent, want.exponent) << c.direction << " entry " << k;
        }
    }
}

// Direction 179, strength 1: bands [1, 19) exponent 1.8, [20, 24) 1.9,
// [25, 153) 2.0, ..., [181, 199) 1.8, ... Node (0, 0).
TEST_F(NodeInterpolators, DirectionalWeightingUsesTheNearestPointOfEachBand)
{
    const xyz_point east = {2, 0, 4};  // azimuth 90, band [25, 153), 2^2.0
    const struct {
        const char* what;
        std::vector<xyz_point> points;
        double expected;
    } cases[] = {
        {"a point in the gap at 19.5 is ignored", {at_azimuth(19.5, 2, 100), east}, 4},
        {"a point due north is in no band", {{0, 2, 100}, east}, 4},
        {"distance 1 divides by 1", {at_azimuth(10, 1, 10), east}, (10 + 4 / 4.0) / (1 + 1 / 4.0)},
        {"nearer than 1 divides by 1", {at_azimuth(10, 0.5, 10), east}, (10 + 4 / 4.0) / (1 + 1 / 4.0)},
        {"the nearest of a band counts",
         {at_azimuth(10, 3, 50), at_azimuth(12, 2, 10), east},
         (10 / std::pow(2.0, 1.8) + 4 / 4.0) / (1 / std::pow(2.0, 1.8) + 1 / 4.0)},
        {"opposite bands are their own", {at_azimuth(190, 2, 10), east},
         (10 / std::pow(2.0, 1.8) + 4 / 4.0) / (1 / std::pow(2.0, 1.8) + 1 / 4.0)},
        {"no band used gives 0", {at_azimuth(19.5, 2, 100)}, 0},
    };
    for (const auto& c : cases) {
        control_points = c.points;
        ASSERT_FALSE(grid_by_directional_weighting(out(), "", one_node_at_origin, 1, 179, program_run_context())) << c.what;
        expect_close(load(out()).nodes[0][0], c.expected, c.what);
    }
}

TEST_F(NodeInterpolators, DirectionBandsFromASectorFile)
{
    std::string text = "0 180 1.0\n\n{ a comment }\n180 360 3\n";
    for (int k = 0; k < 40; ++k) text += "0 1 2\n";
    const std::string file = folder + "sectors.txt";
    test_env::write_file(file, text);
    const auto read = read_direction_entries(file);
    ASSERT_TRUE(read.ok()) << read.error.text;
    ASSERT_EQ(read.value.size(), 36u);
    EXPECT_EQ(read.value[1].start, 180);
    EXPECT_EQ(read.value[1].end, 360);
    EXPECT_EQ(read.value[1].exponent, 3.0);

    // Node (0, 0): east at distance 2 by exponent 1, south-west at 2 by 3.
    control_points = {{2, 0, 6}, at_azimuth(225, 2, 12)};
    test_env::status_capture status;
    ASSERT_FALSE(grid_by_directional_weighting(out(), file, one_node_at_origin, 1, 0, program_run_context()));
    expect_close(load(out()).nodes[0][0], (6 / 2.0 + 12 / 8.0) / (1 / 2.0 + 1 / 8.0), "file bands");
    EXPECT_EQ(status.lines.front(), "Reading sector data from " + file + " file ...");

    std::filesystem::remove(out());
    EXPECT_TRUE(grid_by_directional_weighting(out(), folder + "missing.txt", one_node_at_origin, 1, 0, program_run_context()));
    EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(NodeInterpolators, ClosestPointAndDistanceToPoint)
{
    // Node (0, 0): both points at distance 1, the earlier one wins.
    const struct {
        std::vector<xyz_point> points;
        double closest, distance;
    } cases[] = {
        {{{1, 0, 5}, {-1, 0, 9}}, 5, 1},
        {{{-1, 0, 9}, {1, 0, 5}}, 9, 1},
        {{{0, 3, 1}, {4, 0, 2}, {0, -3, 8}}, 1, 3},
        {{}, 0, 1e27},
    };
    for (const auto& c : cases) {
        control_points = c.points;
        ASSERT_FALSE(grid_by_closest_point(out(), one_node_at_origin, program_run_context()));
        EXPECT_EQ(load(out()).nodes[0][0], c.closest);
        ASSERT_FALSE(grid_by_distance_to_point(out(), one_node_at_origin, program_run_context()));
        EXPECT_EQ(load(out()).nodes[0][0], c.distance);
    }
}

// Nodes at x 0 and 2, y 0 and 4: cells [-1, 1] and [1, 3] by [-2, 2] and
// [2, 6], borders in both.
TEST_F(NodeInterpolators, FrequencyCountsPointsOnBordersInBothCells)
{
    control_points = {{1, 0, 3}, {0, 2, 5}, {2, 5, 7}, {3.0001, 0, 100}, {-0.5, -2, 11}};
    const grid_geometry g{2, 2, 0, 0, 2, 4};
    ASSERT_FALSE(grid_by_frequency(out(), g, false, program_run_context()));
    grid_object density = load(out());
    EXPECT_EQ(density.nodes[0][0], 3);  // (1, 0), (0, 2), (-0.5, -2)
    EXPECT_EQ(density.nodes[1][0], 1);  // (1, 0)
    EXPECT_EQ(density.nodes[0][1], 1);  // (0, 2)
    EXPECT_EQ(density.nodes[1][1], 1);  // (2, 5)
    ASSERT_FALSE(grid_by_frequency(out(), g, true, program_run_context()));
    grid_object sum = load(out());
    EXPECT_EQ(sum.nodes[0][0], 19);
    EXPECT_EQ(sum.nodes[1][0], 3);
    EXPECT_EQ(sum.nodes[0][1], 5);
    EXPECT_EQ(sum.nodes[1][1], 7);
}

TEST_F(NodeInterpolators, TrianglesThroughTheGridWrapper)
{
    // The inside test allows 0.1 % of the area: (5.004, 5) lies 0.0028
    // beyond the hypotenuse and is inside, (5.006, 5) at 0.0042 is not.
    const struct {
        double x;
        bool fill;
        double expected;
    } cases[] = {
        {5.004, false, 5.004 + 10},
        {5.006, false, -3},
        {5.006, true, (0 / (5.006 * 5.006 + 25) + 10 / (4.994 * 4.994 + 25) + 20 / (5.006 * 5.006 + 25)) /
                          (1 / (5.006 * 5.006 + 25) + 1 / (4.994 * 4.994 + 25) + 1 / (5.006 * 5.006 + 25))},
    };
    for (const auto& c : cases) {
        auto result = grid_by_triangles(one_triangle(), out(), {1, 1, c.x, 5, 1, 1}, -3, c.fill, program_run_context());
        ASSERT_TRUE(result.ok() && result.value);
        expect_close(load(out()).nodes[0][0], c.expected, std::to_string(c.x));
    }
    // A whole lattice: nodes in the triangle on its plane, the others the default.
    ASSERT_TRUE(grid_by_triangles(one_triangle(), out(), {3, 3, 0, 0, 5, 5}, -7.5, false, program_run_context()).value);
    grid_object grid = load(out());
    const double expected[3][3] = {{0, 10, 20}, {5, 15, -7.5}, {10, -7.5, -7.5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(grid.nodes[i][j], expected[i][j]) << i << "," << j;
}

TEST_F(NodeInterpolators, AnAbortLeavesTheOutputFileAlone)
{
    control_points = {{1, 1, 1}, {5, 2, 3}, {2, 7, 4}};
    test_env::write_file(out(), "old grid");
    test_env::status_capture status;
    test_gauge gauge;
    current_status_monitor->SetGauge(&gauge);
    core_hooks().event_pump = press_cancel;
    const grid_geometry g{6, 6, 0, 0, 1, 1};
    // Each run starts as a new job: the gauge at 0, the monitor reset.
    const auto new_job = [&] {
        gauge.percent = 0;
        current_status_monitor->SetState(TStatusState::reset);
    };
    for (const bool sectors : {false, true}) {
        new_job();
        auto result = grid_by_inverse_distance(out(), g, sectors, 4, 2, 2, read_idw_fault_options(), program_run_context());
        EXPECT_TRUE(result.ok());
        EXPECT_FALSE(result.value);
    }
    new_job();
    auto triangles = grid_by_triangles(one_triangle(), out(), g, 0, true, program_run_context());
    EXPECT_TRUE(triangles.ok());
    EXPECT_FALSE(triangles.value);
    EXPECT_EQ(test_env::read_file(out()), "old grid");
    current_status_monitor->SetGauge(nullptr);
}

TEST_F(NodeInterpolators, OneThreadAndManyGiveTheSameNodes)
{
    std::mt19937_64 generator(104);
    std::uniform_real_distribution<double> coordinate(-50, 150), value(0, 1000);
    control_points.resize(300);
    for (xyz_point& p : control_points) p = {coordinate(generator), coordinate(generator), value(generator)};
    const auto run_all = [&](int32_t threads) {
        set_node_thread_count(threads);
        EXPECT_EQ(node_thread_count(), threads);
        std::vector<TGridData> grids;
        const auto keep = [&](grid_object& g) { grids.push_back(g.nodes); };
        const auto fresh = [] {
            grid_object g;
            g.ncols = 37, g.nrows = 23, g.xmin = -3, g.ymin = 1.5, g.xspacing = 2.75, g.yspacing = 4.5;
            return g;
        };
        const std::string file = out();
        {
            grid_object g = fresh();
            EXPECT_TRUE(g.interpolate_inverse_distance(file, false, 1, 1, 2.5, idw_fault_options{}, program_run_context()).value);
            keep(g);
        }
        {
            grid_object g = fresh();
            EXPECT_TRUE(g.interpolate_inverse_distance(file, true, 8, 5, 2, idw_fault_options{}, program_run_context()).value);
            keep(g);
        }
        {
            grid_object g = fresh();
            EXPECT_FALSE(g.interpolate_directional(file, "", 2, 37, program_run_context()));
            keep(g);
        }
        {
            grid_object g = fresh();
            EXPECT_FALSE(g.interpolate_distance_to_point(file, program_run_context()));
            keep(g);
        }
        {
            grid_object g = fresh();
            EXPECT_FALSE(g.interpolate_closest_point(file, program_run_context()));
            keep(g);
        }
        {
            grid_object g = fresh();
            EXPECT_FALSE(g.interpolate_frequency(file, true, program_run_context()));
            keep(g);
        }
        return grids;
    };
    const auto serial = run_all(1);
    const auto parallel = run_all(4);
    ASSERT_EQ(serial.size(), parallel.size());
    for (size_t k = 0; k < serial.size(); ++k) EXPECT_TRUE(serial[k] == parallel[k]) << "method " << k;
}

// Whole columns (several rows at a time) against the definitions, node by
// node, with one point on a node.
TEST_F(NodeInterpolators, EveryNodeOfALatticeFollowsTheDefinitions)
{
    std::mt19937_64 generator(5104);
    std::uniform_real_distribution<double> coordinate(-5, 25), value(-10, 10);
    control_points.resize(60);
    for (xyz_point& p : control_points) p = {coordinate(generator), coordinate(generator), value(generator)};
    control_points[17] = {6, 8, 4.25};  // on node (3, 4)
    const grid_geometry g{7, 10, 0, 0, 2, 2};
    ASSERT_TRUE(grid_by_inverse_distance(folder + "idw.grd", g, false, 1, 1, 2, read_idw_fault_options(), program_run_context()).value);
    ASSERT_FALSE(grid_by_closest_point(folder + "closest.grd", g, program_run_context()));
    ASSERT_FALSE(grid_by_distance_to_point(folder + "distance.grd", g, program_run_context()));
    grid_object idw = load(folder + "idw.grd"), closest = load(folder + "closest.grd"),
                distance = load(folder + "distance.grd");
    for (int32_t i = 0; i < g.ncols; ++i)
        for (int32_t j = 0; j < g.nrows; ++j) {
            const double x = i * 2.0, y = j * 2.0;
            double weighted = 0, weights = 0, best = 1e300, best_z = 0;
            bool on_point = false;
            for (const xyz_point& p : control_points) {
                const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
                if (d2 < best) best = d2, best_z = p.z;
                if (on_point) continue;
                if (d2 == 0) {
                    on_point = true;
                    weighted = p.z, weights = 1;
                    continue;
                }
                weighted += p.z / d2, weights += 1 / d2;
            }
            const std::string at = std::to_string(i) + "," + std::to_string(j);
            expect_close(idw.nodes[i][j], weighted / weights, "idw " + at);
            expect_close(closest.nodes[i][j], best_z, "closest " + at);
            expect_close(distance.nodes[i][j], std::sqrt(best), "distance " + at);
        }
    EXPECT_EQ(idw.nodes[3][4], 4.25);
    EXPECT_EQ(distance.nodes[3][4], 0);
}

namespace {

// Nodes at xmin + i xspacing, ymin + j yspacing; 45 rows run through
// every width of the loops: two passes of sixteen, one of eight, one of
// four and a last row alone.
grid_object exact_grid(double xmin, double ymin, double spacing)
{
    grid_object g;
    g.ncols = 11;
    g.nrows = 45;
    g.xmin = xmin;
    g.ymin = ymin;
    g.xspacing = g.yspacing = spacing;
    return g;
}

// The plain inverse distance of the exponent 2: a node on a point takes
// the first such point's z.
double exact_plain_idw(const std::vector<xyz_point>& points, double x, double y)
{
    double weighted = 0, weights = 0;
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 == 0) return p.z;
        const double weight = 1.0 / d2;
        weighted += weight * p.z;
        weights += weight;
    }
    return weights == 0 ? weighted : weighted / weights;
}

// The plain nearest point: the first of the smallest squared distance.
void exact_plain_nearest(const std::vector<xyz_point>& points, double x, double y, double& distance, double& z)
{
    double best = HUGE_VAL;
    z = 0;
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d2 = dx * dx + dy * dy;
        if (d2 < best) best = d2, z = p.z;
    }
    distance = std::min(1e27, std::sqrt(best));
}

// The plain sector search: every point in array order goes into each
// sector whose closed range of azimuths holds its bearing, behind the kept
// points that are not farther, while the sector has room or a farther
// point to drop; then the kept points, sector by sector and nearest first,
// a point nearer than 1e-8 giving its z.
double exact_plain_sectors(const std::vector<xyz_point>& points, int32_t sectors, int32_t per_sector, double exponent,
                           double x, double y)
{
    struct slot {
        bool used = false;
        double z = 0, distance = 1e27;
    };
    std::vector<std::vector<slot>> table(size_t(sectors), std::vector<slot>(size_t(per_sector), slot{}));
    std::vector<double> border(size_t(sectors) + 1, 0.0);
    for (int32_t s = 0; s < sectors; ++s) border[size_t(s) + 1] = border[size_t(s)] + 360.0 / sectors;
    border[size_t(sectors)] = 360.0;
    for (const xyz_point& p : points) {
        const double dx = p.x - x, dy = p.y - y;
        const double d = std::sqrt(dx * dx + dy * dy), a = azimuth_from_deltas(dx, dy);
        for (int32_t s = 0; s < sectors; ++s) {
            if (!(border[size_t(s)] <= a && a <= border[size_t(s) + 1])) continue;
            std::vector<slot>& sector = table[size_t(s)];
            int32_t k = 0;
            while (k < per_sector && !(sector[size_t(k)].distance > d)) ++k;
            if (k == per_sector) continue;
            for (int32_t m = per_sector - 1; m > k; --m) sector[size_t(m)] = sector[size_t(m) - 1];
            sector[size_t(k)] = {true, p.z, d};
        }
    }
    double weighted = 0, weights = 0;
    for (const std::vector<slot>& sector : table)
        for (const slot& kept : sector) {
            if (!kept.used) continue;
            if (kept.distance < 1e-8) return kept.z;
            const double denominator = std::pow(kept.distance, exponent);
            weighted += kept.z / denominator;
            weights += 1.0 / denominator;
        }
    return weights == 0 ? weighted : weighted / weights;
}

bool exact_same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct exact_case {
    const char* name;
    std::vector<xyz_point> points;
    double xmin, ymin, spacing;
};

// Random points with a spread of distances over many binades, points on
// nodes, points one unit and powers of two off nodes (squared distances
// that are powers of two, whose reciprocal is a power of two), points so
// near a node that the squared distance is subnormal, points so far that
// it is beyond 2^900 or overflows, duplicates, and points that tie for the
// nearest (a lattice whose cells centre the nodes).
std::vector<exact_case> exact_cases()
{
    std::vector<exact_case> cases;
    std::mt19937_64 generator(114);
    std::uniform_real_distribution<double> unit(0, 1), value(-100, 100);
    {
        exact_case c{"random", {}, -3, 1.5, 2.75};
        for (int k = 0; k < 600; ++k) c.points.push_back({unit(generator) * 60 - 20, unit(generator) * 120 - 10, value(generator)});
        cases.push_back(c);
    }
    {
        exact_case c{"binades", {}, 0, 0, 1};
        std::uniform_real_distribution<double> exponent(-60, 60);
        for (int k = 0; k < 600; ++k) {
            const double r = std::pow(2.0, exponent(generator)), a = unit(generator) * 6.283185307179586;
            c.points.push_back({5 + r * std::cos(a), 18 + r * std::sin(a), value(generator)});
        }
        cases.push_back(c);
    }
    {
        exact_case c{"on and near nodes", {}, 0, 0, 1};
        for (int k = 0; k < 40; ++k) {
            const double i = k % 11, j = (k * 7) % 45;
            c.points.push_back({i, j, value(generator)});
            c.points.push_back({i + 1, j, value(generator)});
            c.points.push_back({i, j + 4, value(generator)});
            c.points.push_back({i + 1e-160, j, value(generator)});
            c.points.push_back({i, j - 3e-155, value(generator)});
        }
        c.points.push_back(c.points[3]);
        cases.push_back(c);
    }
    {
        exact_case c{"far away", {}, 0, 0, 1};
        for (int k = 0; k < 30; ++k) {
            c.points.push_back({1e140 * (1 + k), 3, value(generator)});
            c.points.push_back({-4, 1e200, value(generator)});
            c.points.push_back({unit(generator) * 10, unit(generator) * 44, value(generator)});
        }
        cases.push_back(c);
    }
    {
        // Nodes at half units, points at whole units: four points at the
        // same distance from every node inside, listed in shuffled order.
        exact_case c{"ties", {}, 0.5, 0.5, 1};
        for (int i = -1; i <= 12; ++i)
            for (int j = -1; j <= 46; ++j) c.points.push_back({double(i), double(j), value(generator)});
        std::shuffle(c.points.begin(), c.points.end(), generator);
        c.points.push_back(c.points[0]);
        cases.push_back(c);
    }
    return cases;
}

TEST_F(NodeInterpolators, InverseDistanceEqualsThePlainLoop)
{
    for (const exact_case& c : exact_cases())
        for (const bool wide : {true, false}) {
            allow_wide_node_vectors(wide);
            control_points = c.points;
            grid_object g = exact_grid(c.xmin, c.ymin, c.spacing);
            ASSERT_TRUE(g.interpolate_inverse_distance(folder + "idw.grd", false, 1, 1, 2.0, idw_fault_options{}, program_run_context()).value) << c.name;
            size_t differing = 0;
            for (int32_t i = 0; i < g.ncols; ++i)
                for (int32_t j = 0; j < g.nrows; ++j) {
                    const double expected = exact_plain_idw(c.points, g.x_of_column(i), g.y_of_row(j));
                    if (!exact_same_bits(g.nodes[size_t(i)][size_t(j)], expected)) ++differing;
                }
            EXPECT_EQ(differing, 0u) << c.name << (wide ? " (wide vectors)" : " (narrow vectors)");
        }
}

// The sector search through the k-d tree keeps the points the plain scan
// keeps, in its order: one sector (no bearings) and many, one point a
// sector and many, nodes outside the points whose sectors stay short, ties
// of distance (the lattice) and points on sector borders, points that are
// not finite.
TEST_F(NodeInterpolators, SectorSearchEqualsThePlainLoop)
{
    std::vector<exact_case> cases = exact_cases();
    cases.push_back({"not finite first", {{NAN, 1, 5}, {-HUGE_VAL, 2, 6}, {2, 2, 8}, {9, 30, 1}}, 0, 0, 1});
    const struct {
        int32_t sectors, per_sector;
        double exponent;
    } searches[] = {{1, 1, 2}, {1, 12, 2}, {1, 25, 3}, {4, 3, 2}, {7, 2, 1.5}, {8, 5, 2}, {24, 1, 2}};
    for (exact_case& c : cases) {
        if (c.points.size() > 20) c.points.insert(c.points.begin() + 7, xyz_point{NAN, 2, 1e9});
        control_points = c.points;
        for (const auto& search : searches) {
            grid_object g = exact_grid(c.xmin, c.ymin, c.spacing);
            ASSERT_TRUE(g.interpolate_inverse_distance(folder + "idw.grd", true, search.sectors, search.per_sector,
                                                       search.exponent, idw_fault_options{}, program_run_context())
                            .value)
                << c.name;
            size_t differing = 0;
            for (int32_t i = 0; i < g.ncols; ++i)
                for (int32_t j = 0; j < g.nrows; ++j) {
                    const double expected = exact_plain_sectors(c.points, search.sectors, search.per_sector,
                                                                search.exponent, g.x_of_column(i), g.y_of_row(j));
                    if (!exact_same_bits(g.nodes[size_t(i)][size_t(j)], expected)) ++differing;
                }
            EXPECT_EQ(differing, 0u) << c.name << " with " << search.sectors << " sectors of " << search.per_sector;
        }
    }
}

// Points with a coordinate that is not finite are never the nearest; with
// only such points every node has none.
TEST_F(NodeInterpolators, ClosestPointAndDistanceEqualThePlainLoop)
{
    std::vector<exact_case> cases = exact_cases();
    cases.push_back({"no points", {}, 0, 0, 1});
    cases.push_back({"one point", {{3, 4, 7}}, 0, 0, 1});
    cases.push_back({"not finite only", {{NAN, 1, 5}, {1, HUGE_VAL, 6}}, 0, 0, 1});
    cases.push_back({"not finite first", {{NAN, 1, 5}, {-HUGE_VAL, 2, 6}, {2, 2, 8}, {9, 30, 1}}, 0, 0, 1});
    cases.push_back({"one place", std::vector<xyz_point>(50, xyz_point{4, 4, 2}), 0, 0, 1});
    for (exact_case& c : cases) {
        if (c.points.size() > 20) c.points.push_back({NAN, NAN, 1e9});
        control_points = c.points;
        grid_object closest = exact_grid(c.xmin, c.ymin, c.spacing), distance = closest;
        ASSERT_FALSE(closest.interpolate_closest_point(folder + "closest.grd", program_run_context())) << c.name;
        ASSERT_FALSE(distance.interpolate_distance_to_point(folder + "distance.grd", program_run_context())) << c.name;
        size_t differing = 0;
        for (int32_t i = 0; i < closest.ncols; ++i)
            for (int32_t j = 0; j < closest.nrows; ++j) {
                double d = 0, z = 0;
                exact_plain_nearest(c.points, closest.x_of_column(i), closest.y_of_row(j), d, z);
                if (!exact_same_bits(closest.nodes[size_t(i)][size_t(j)], z)) ++differing;
                if (!exact_same_bits(distance.nodes[size_t(i)][size_t(j)], d)) ++differing;
            }
        EXPECT_EQ(differing, 0u) << c.name;
    }
}

// Nodes far outside the points' extent still find the nearest point.
TEST_F(NodeInterpolators, NodesOutsideThePointsFindTheNearest)
{
    control_points = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}, {5, 5, 5}};
    grid_object g = exact_grid(-500, -500, 100);
    ASSERT_FALSE(g.interpolate_closest_point(folder + "closest.grd", program_run_context()));
    EXPECT_EQ(g.nodes[0][0], 1);    // (-500, -500)
    EXPECT_EQ(g.nodes[10][0], 2);   // (500, -500)
    EXPECT_EQ(g.nodes[5][5], 1);    // (0, 0), on the first point
    EXPECT_EQ(g.nodes[5][6], 3);    // (0, 100): (0, 10) at 90 is nearer than (5, 5) and (0, 0)
    EXPECT_EQ(g.nodes[0][44], 3);   // (-500, 3900)
    EXPECT_EQ(g.nodes[10][44], 4);  // (500, 3900)
}

// The plain triangle fill: the triangles in the stream's order, each node
// given by the first that holds it by point_in_triangle.
TGridData exact_plain_triangles(const triangle_stream& stream, const grid_object& g, double default_z)
{
    TGridData nodes(size_t(g.ncols), std::vector<double>(size_t(g.nrows), default_z));
    std::vector<std::vector<bool>> claimed(size_t(g.ncols), std::vector<bool>(size_t(g.nrows), false));
    for (size_t k = 1; k < stream.size(); ++k) {
        const triangle_record& t = stream[k];
        const double a = (t.p1.y - t.p3.y) * (t.p2.z - t.p3.z) - (t.p1.z - t.p3.z) * (t.p2.y - t.p3.y);
        const double b = (t.p1.z - t.p3.z) * (t.p2.x - t.p3.x) - (t.p2.z - t.p3.z) * (t.p1.x - t.p3.x);
        const double c = (t.p2.y - t.p3.y) * (t.p1.x - t.p3.x) - (t.p1.y - t.p3.y) * (t.p2.x - t.p3.x);
        if (c == 0) continue;
        for (int32_t i = 0; i < g.ncols; ++i)
            for (int32_t j = 0; j < g.nrows; ++j) {
                const double x = g.x_of_column(i), y = g.y_of_row(j);
                if (claimed[size_t(i)][size_t(j)] || !point_in_triangle(t.p1.x, t.p1.y, t.p2.x, t.p2.y, t.p3.x, t.p3.y, x, y))
                    continue;
                nodes[size_t(i)][size_t(j)] = (a * t.p2.x + b * t.p2.y + c * t.p2.z - a * x - b * y) / c;
                claimed[size_t(i)][size_t(j)] = true;
            }
    }
    return nodes;
}

// Random points, and points on a lattice of the nodes (nodes on shared
// edges and corners, which several triangles hold within the area
// tolerance), on one thread and on several bands of columns.
TEST_F(NodeInterpolators, TrianglesEqualThePlainFill)
{
    std::mt19937_64 generator(1140);
    std::uniform_real_distribution<double> coordinate(0, 40), value(0, 50);
    std::vector<xyz_point> random_points(300), lattice_points;
    for (xyz_point& p : random_points) p = {coordinate(generator), coordinate(generator), value(generator)};
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 11; ++j) lattice_points.push_back({i * 4.0, j * 4.0, value(generator)});
    for (const auto& points : {random_points, lattice_points}) {
        std::vector<xyz_point> work = points;
        triangle_stream stream;
        triangulate_points(work, stream, seeded_random(7));
        grid_object shape = exact_grid(-1, -1, 1);
        shape.ncols = 43;
        const TGridData expected = exact_plain_triangles(stream, shape, -9999);
        for (const int32_t threads : {1, 3, 8}) {
            set_node_thread_count(threads);
            grid_object g = shape;
            ASSERT_TRUE(g.interpolate_by_triangles(stream, folder + "linear.grd", -9999, false, program_run_context()).value);
            size_t differing = 0, filled = 0;
            for (int32_t i = 0; i < g.ncols; ++i)
                for (int32_t j = 0; j < g.nrows; ++j) {
                    if (!exact_same_bits(g.nodes[size_t(i)][size_t(j)], expected[size_t(i)][size_t(j)])) ++differing;
                    if (expected[size_t(i)][size_t(j)] != -9999) ++filled;
                }
            EXPECT_EQ(differing, 0u) << points.size() << " points, " << threads << " threads";
            EXPECT_GT(filled, 500u);
        }
    }
}

// Which nodes one triangle holds, against point_in_triangle, where the
// answer is hardest: windows of nodes a few ten-thousandths of a side wide
// laid across each edge and corner, so that many nodes fall on both sides
// of the area tolerance's edge. The triangles are well shaped, slivers of
// 1e-3 to 1e-9 of their length, far from the origin and tiny.
TEST_F(NodeInterpolators, ATriangleHoldsTheNodesThatPointInTriangleHolds)
{
    struct triangle {
        xyz_point a, b, c;
    };
    std::vector<triangle> triangles;
    std::mt19937_64 generator(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const double offset : {0.0, 512345.678, 6.1e6})
        for (const double size : {1e-6, 1.0, 3000.0})
            for (const double flatness : {1.0, 1e-3, 1e-6, 1e-9})
                for (int k = 0; k < 3; ++k) {
                    const double angle = unit(generator) * 6.283185307179586;
                    const double ux = std::cos(angle), uy = std::sin(angle);
                    const double along = 0.2 + 0.6 * unit(generator), across = size * flatness * (0.5 + unit(generator));
                    const xyz_point a{offset + 0.3 * size, offset - 0.7 * size, 1};
                    const xyz_point b{a.x + size * ux, a.y + size * uy, 2};
                    const xyz_point c{a.x + along * size * ux - across * uy, a.y + along * size * uy + across * ux, 3};
                    triangles.push_back(k == 2 ? triangle{a, c, b} : triangle{a, b, c});
                }

    set_node_thread_count(1);
    size_t compared = 0, beyond_an_edge_and_held = 0, near_the_tolerance_and_refused = 0;
    for (const triangle& t : triangles) {
        const xyz_point* corner[3] = {&t.a, &t.b, &t.c};
        const auto pit = [&t](double x, double y) {
            return point_in_triangle(t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y, x, y);
        };
        const double twice_area = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
        for (int e = 0; e < 3; ++e) {
            const xyz_point& p = *corner[e];
            const xyz_point& q = *corner[(e + 1) % 3];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            // The tolerance lets a node stand about 0.001 of the area over
            // the edge's length beyond it.
            const double reach = std::fabs(twice_area) / 2 * 0.001 / length;
            for (const double where : {0.0, 0.37, 0.5}) {
                const double cx = p.x + where * (q.x - p.x), cy = p.y + where * (q.y - p.y);
                const double spacing = std::max(reach / 8, std::max(std::fabs(cx), 1.0) * 1e-15);
                triangle_stream stream(1);
                stream.push_back({t.a, t.b, t.c});
                std::vector<std::vector<bool>> filled(40, std::vector<bool>(40, false));
                triangle_grid_target target;
                target.ncols = target.nrows = 40;
                target.xmin = cx - 20 * spacing;
                target.ymin = cy - 20 * spacing;
                target.xspacing = target.yspacing = spacing;
                target.set_node = [&filled](int32_t i, int32_t j, double value) {
                    filled[size_t(i)][size_t(j)] = value != -9999;
                };
                ASSERT_TRUE(interpolate_by_triangles(stream, target, -9999, false));
                for (int32_t i = 0; i < 40; ++i)
                    for (int32_t j = 0; j < 40; ++j) {
                        const double x = target.xmin + i * spacing, y = target.ymin + j * spacing;
                        const bool expected = pit(x, y);
                        ASSERT_EQ(filled[size_t(i)][size_t(j)], expected)
                            << "node (" << x << ", " << y << ") of the triangle (" << t.a.x << ", " << t.a.y
                            << ") (" << t.b.x << ", " << t.b.y << ") (" << t.c.x << ", " << t.c.y << ")";
                        ++compared;
                        const double side = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
                        const bool beyond = twice_area > 0 ? side < 0 : side > 0;
                        if (beyond && expected) ++beyond_an_edge_and_held;
                        if (beyond && !expected && std::fabs(side) / length < 2 * reach) ++near_the_tolerance_and_refused;
                    }
            }
        }
    }
    EXPECT_EQ(compared, triangles.size() * 9 * 1600);
    EXPECT_GT(beyond_an_edge_and_held, 1000u);
    EXPECT_GT(near_the_tolerance_and_refused, 1000u);
}

} // namespace
