// The solid model's own operations: rounding, smoothing (one array per
// pass, nulls), the centroid, and the azimuth x inclination sectors of the
// inverse-distance search.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/node_interpolators.h"
#include "core/solid_model.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::null_voxel;

// Runs each operation on a model of a few nodes, with results that can mostly be worked out by
// hand. A test makes a model with lattice, sets some voxels, runs one operation and compares nodes
// or the sector table. SetUp swaps the global settings_store for a nearly empty one, so it has to
// run before any model is made, and TearDown puts the old one back. The message_scope member
// collects what models report about the settings that this store lacks.
struct SolidModelOperations : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    message_scope messages;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Nulls are kept unless a test turns this on; the null smoothing test writes both values
        // itself.
        settings_store->write_bool("SOLID_SMOOTH", "REPLACE_NULLS", false);
    }
    void TearDown() override
    {
        // The thread count is global, so a test that changed it would otherwise hand its count to
        // the next one.
        set_node_thread_count(0);
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // The maxima follow from count and spacing: nz = 3 with z_spacing = 2 gives layers at 0, 2 and
    // 4, so z_max = 4. Every voxel starts at 0, so tests set only the nodes that matter.
    static solid_model_object lattice(int32_t nx, int32_t ny, int32_t nz, double z_spacing = 1)
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 1, m.nx = nx, m.x_max = nx - 1;
        m.y_min = 0, m.y_spacing = 1, m.ny = ny, m.y_max = ny - 1;
        m.z_min = 0, m.z_spacing = z_spacing, m.nz = nz, m.z_max = (nz - 1) * z_spacing;
        EXPECT_FALSE(m.initialize(0));
        return m;
    }
    static std::vector<float> row_of_x(const solid_model_object& m)
    {
        std::vector<float> v;
        for (int32_t i = 0; i < m.nx; ++i) v.push_back(m.get_node(i, 0, 0));
        return v;
    }
};

TEST_F(SolidModelOperations, RoundingGoesToTheNearestMultipleHalvesToEven)
{
    // The halves show the tie rule on the quotient: 12.5 / 5 = 2.5 goes to 2, giving 10, and 17.5
    // / 5 = 3.5 goes to 4, giving 20. Likewise -1.5 goes to -2. The last two are no ties: 6.6 goes
    // to 7 and 0.48 to 0.
    const struct {
        float value;
        double increment;
        float rounded;
    } cases[] = {{12.5f, 5, 10}, {17.5f, 5, 20}, {-7.5f, 5, -10}, {3.3f, 0.5, 3.5}, {0.24f, 0.5, 0}};
    for (const auto& c : cases) {
        solid_model_object m = lattice(2, 1, 1);
        m.set_node(0, 0, 0, c.value);
        m.set_node(1, 0, 0, null_voxel);
        EXPECT_TRUE(m.round_nodes(c.increment));
        EXPECT_FLOAT_EQ(m.get_node(0, 0, 0), c.rounded) << c.value << " by " << c.increment;
        // The null must come back bit for bit, or later null checks could take it for a value.
        EXPECT_EQ(m.get_node(1, 0, 0), null_voxel);
    }
    // No multiples of 0: the values stay as they were.
    solid_model_object m = lattice(1, 1, 1);
    m.set_node(0, 0, 0, 4.25f);
    EXPECT_FALSE(m.round_nodes(0));
    EXPECT_EQ(m.get_node(0, 0, 0), 4.25f);
}

TEST_F(SolidModelOperations, SmoothingReadsOnlyThePreviousPass)
{
    // Worked by hand: [0 0 9] -> [0 3 4.5] -> [1.5 2.5 3.75]. Working in
    // place would give 6 at the end of the first pass.
    solid_model_object m = lattice(3, 1, 1);
    m.set_node(2, 0, 0, 9);
    // The arguments are horizontal half-width, vertical half-width and passes. The window is cut
    // off at the model's edge and the mean taken over the nodes left: (0 + 0 + 9) / 3 = 3 in the
    // middle, (0 + 9) / 2 = 4.5 at the end.
    EXPECT_EQ(m.smooth(1, 0, 1), 1);
    EXPECT_EQ(row_of_x(m), (std::vector<float>{0, 3, 4.5f}));
    m.smooth(1, 0, 1);
    EXPECT_EQ(row_of_x(m), (std::vector<float>{1.5f, 2.5f, 3.75f}));

    // The vertical half-width reaches the layers, the horizontal one does not.
    solid_model_object column = lattice(2, 1, 3);
    column.set_node(0, 0, 2, 6);
    // Layer 1 becomes (0 + 0 + 6) / 3 = 2 and layer 2 (0 + 6) / 2 = 3, while the column beside it
    // stays 0.
    column.smooth(0, 1, 1);
    EXPECT_EQ(column.get_node(0, 0, 1), 2.0f);
    EXPECT_EQ(column.get_node(0, 0, 2), 3.0f);
    EXPECT_EQ(column.get_node(1, 0, 2), 0.0f);
}

TEST_F(SolidModelOperations, SmoothingKeepsOrFillsNullsAsTheSettingSays)
{
    for (const bool replace : {false, true}) {
        settings_store->write_bool("SOLID_SMOOTH", "REPLACE_NULLS", replace);
        solid_model_object m = lattice(4, 1, 1);
        m.set_node(0, 0, 0, 1);
        m.set_node(1, 0, 0, null_voxel);
        m.set_node(2, 0, 0, 3);
        m.set_node(3, 0, 0, null_voxel);
        // The row is 1, null, 3, null. When filled, node 1 gets (1 + 3) / 2 = 2 and node 3 gets
        // its only valued neighbour, 3.
        m.smooth(1, 0, 1);
        EXPECT_EQ(m.get_node(0, 0, 0), 1.0f) << "nulls are left out of the mean";
        if (replace) {
            EXPECT_EQ(m.get_node(1, 0, 0), 2.0f);
            EXPECT_EQ(m.get_node(3, 0, 0), 3.0f);
        } else {
            EXPECT_EQ(m.get_node(1, 0, 0), null_voxel);
            EXPECT_EQ(m.get_node(3, 0, 0), null_voxel);
        }
    }
    solid_model_object all_null = lattice(1, 1, 3);
    for (float& v : all_null.voxels) v = null_voxel;
    // The loop above left REPLACE_NULLS on, yet a window without a single value has no mean to
    // fill in, so nulls remain.
    all_null.smooth(1, 1, 2);
    for (const float v : all_null.voxels) EXPECT_EQ(v, null_voxel);
}

TEST_F(SolidModelOperations, SmoothingDoesNotDependOnTheThreadCount)
{
    auto smoothed = [](int32_t threads) {
        set_node_thread_count(threads);
        solid_model_object m = lattice(5, 4, 7);
        for (std::size_t n = 0; n < m.voxels.size(); ++n)
            m.voxels[n] = n % 11 == 0 ? null_voxel : float(std::sin(double(n)) * 100);
        m.smooth(1, 2, 3);
        return m.voxels;
    };
    // Exact equality is meant: sums of these sines depend on the order of adding, so a split that
    // changed that order could show in the last bits.
    EXPECT_EQ(smoothed(1), smoothed(4));
}

TEST_F(SolidModelOperations, CentroidWeighsPositionsByValue)
{
    solid_model_object m = lattice(2, 1, 2);
    m.set_node(0, 0, 0, 1);
    m.set_node(1, 0, 0, 3);
    m.set_node(1, 0, 1, null_voxel);
    double x = 0, y = 0, z = 0;
    // x = (0 * 1 + 1 * 3) / (1 + 3) = 0.75. The null in the upper layer must not weigh in, or z
    // would leave 0.
    ASSERT_TRUE(m.centroid(x, y, z));
    EXPECT_DOUBLE_EQ(x, 0.75);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(z, 0);

    // The weights are now 1 and -1; their sum is the divisor, so there is no centroid.
    m.set_node(1, 0, 0, -1);
    EXPECT_FALSE(m.centroid(x, y, z)) << "values that sum to zero";
    solid_model_object empty;
    EXPECT_FALSE(empty.centroid(x, y, z));
}

TEST_F(SolidModelOperations, SectorTableCountsAndRanges)
{
    solid_model_object m;
    m.horizontal_increment = 45;
    m.vertical_increment = 30;
    // The table is built from the increments, so they must be set first: 360 / 45 = 8 azimuth and
    // 180 / 30 = 6 inclination sectors. Inclination sectors count downwards, from 60..90 at index
    // 0 to -90..-60 at index 5.
    m.build_sector_table();
    EXPECT_EQ(m.sectors.azimuth_count, 8);
    EXPECT_EQ(m.sectors.inclination_count, 6);
    const search_sector& first = m.sectors.sectors[0][0];
    EXPECT_EQ(first.azimuth_from, 0);
    EXPECT_EQ(first.azimuth_to, 45);
    EXPECT_EQ(first.inclination_from, 60);
    EXPECT_EQ(first.inclination_to, 90);
    EXPECT_EQ(m.sectors.sectors[7][5].azimuth_from, 315);
    EXPECT_EQ(m.sectors.sectors[7][5].inclination_from, -90);
    EXPECT_EQ(m.sectors.sectors[7][5].point_index, -1);

    // A sector includes its lower bound but not its upper: inclination 60 is in sector 0, 90 in
    // none. Increments that do not divide evenly leave a gap: 14 sectors of 25 degrees end at 350,
    // so azimuth 355 has none, and 7 of 25 from the top end at -85, so -86 has none.
    const struct {
        int32_t h, v;
        double azimuth, inclination;
        int32_t a, b;  // -1: no sector
    } cases[] = {
        {45, 30, 0, 89.9, 0, 0},   {45, 30, 44.99, 60, 0, 0}, {45, 30, 45, 59.99, 1, 1},
        {45, 30, 10, 90, -1, -1},  {45, 30, 359.9, -90, 7, 5}, {25, 30, 349.9, 0, 13, 2},
        {25, 30, 355, 0, -1, -1},  {10, 10, 5, -85, 0, 17},    {10, 25, 5, -86, -1, -1},
    };
    for (const auto& c : cases) {
        solid_model_object t;
        t.horizontal_increment = c.h;
        t.vertical_increment = c.v;
        t.build_sector_table();
        int32_t a = -1, b = -1;
        const bool found = t.sectors.sector_of(c.azimuth, c.inclination, a, b);
        EXPECT_EQ(found, c.a >= 0) << c.h << "/" << c.v << " at " << c.azimuth << ", " << c.inclination;
        if (found && c.a >= 0) {
            EXPECT_EQ(a, c.a);
            EXPECT_EQ(b, c.b);
        }
    }
}

TEST_F(SolidModelOperations, SectorSearchTakesTheFirstPointWithinHalfTheZSpacing)
{
    solid_model_object m = lattice(3, 3, 3, 2);
    m.horizontal_increment = 90;
    m.vertical_increment = 90;
    m.build_sector_table();
    // 0.9 from the node, then a nearer point: the first one wins.
    std::vector<xyzg_point> points = {{1.9, 1, 1, 5}, {1.5, 1, 1, 9}};
    double g = 0;
    // The last three arguments are coordinates, not node indices: layer 1 of this lattice lies at
    // z = 2, from where the first point would be about 1.35 away, over the limit of 1.
    EXPECT_TRUE(m.sector_search(points, g, 1, 1, 1));
    EXPECT_EQ(g, 5);

    // None within 1: each sector keeps its nearest point, the earlier on a
    // tie; a direction straight up belongs to no sector.
    points = {{3, 1, 1, 1}, {1, 3, 1, 2}, {4, 1, 1, 3}, {1, 1 - 2, 1, 4}, {1, 1, 5, 6}};
    g = -1;
    EXPECT_FALSE(m.sector_search(points, g, 1, 1, 1));
    EXPECT_EQ(g, -1);
    const auto& s = m.sectors.sectors;
    // East (azimuth 90) lies in azimuth sector 1, the horizontal in the
    // upper inclination sector [0, 90).
    EXPECT_EQ(s[0][0].point_index, 1);
    // Points 0 and 2 both lie east, at distances 2 and 3; the nearer one holds the sector.
    EXPECT_EQ(s[1][0].point_index, 0);
    EXPECT_DOUBLE_EQ(s[1][0].distance, 2);
    EXPECT_EQ(s[2][0].point_index, 3);
    int used = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 2; ++b) used += s[a][b].point_index >= 0;
    // North, east and south hold a point each; nothing lies west, and the point overhead is
    // dropped.
    EXPECT_EQ(used, 3);

    points = {{3, 1, 1, 1}, {1, 1, 3, 2}};
    points.push_back({3, 1, 1, 7});
    m.sector_search(points, g, 1, 1, 1);
    // Points 0 and 2 share one position, so only a strictly smaller distance may replace a
    // sector's point.
    EXPECT_EQ(s[1][0].point_index, 0) << "the earlier of two equally near points";
}

} // namespace
