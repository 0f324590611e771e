// The stereonet density lattice: its window by method, the counting circle
// and the antipode of a direction on the primitive, both normalisations,
// and the triangles clipped to the net and cut at the low cut-off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/run_context.h"
#include "diagrams/stereonet_density.h"
#include "tests/diagrams/stereonet_test_support.h"

namespace {

using stereonet_test::deg;

stereo_density_options counting(double area)
{
    stereo_density_options o;
    o.step_function = true;
    o.search_area = area;
    return o;
}

// The node nearest a net point (east, north in net radii).
int node_of(double unit) { return static_cast<int>(std::lround((unit + 0.98507463) / 0.02985075)) + 1; }

} // namespace

TEST(StereonetDensity, TheWindowByMethod)
{
    collecting_run_context context;
    struct window_case {
        stereo_density_options options;
        int k, size, offset;
    };
    stereo_density_options gaussian;
    gaussian.gaussian_factor = 100;
    gaussian.gaussian_min = 0.01;
    // c = ln(0.01) / 100 + 1 = 0.953948..., alpha = 0.30424 rad, k = 7.
    const window_case cases[] = {
        {counting(0.01), 4, 8, 30},     // radius 0.1: trunc(3.35 + 1)
        {counting(0.005), 3, 6, 30},    // 30.5 rounds to 30
        {counting(0.02), 5, 10, 28},    // 28.5 rounds to 28
        {gaussian, 7, 14, 26},
    };
    for (const window_case& c : cases) {
        const stereo_density d = grid_density({{0, 0}}, c.options, context);
        EXPECT_EQ(d.k, c.k) << c.options.search_area;
        EXPECT_EQ(d.size, c.size) << c.options.search_area;
        EXPECT_EQ(d.offset, c.offset) << c.options.search_area;
    }
}

TEST(StereonetDensity, CountingCirclePercentagesAndTheAntipode)
{
    collecting_run_context context;
    // A vertical line counts in the circle about the centre: every node
    // within 0.1 net radii holds 100 %.
    stereo_density d = grid_density({{0, 0}}, counting(0.01), context);
    ASSERT_TRUE(d.refusal.empty());
    EXPECT_DOUBLE_EQ(d.L[34][34], 100);
    EXPECT_DOUBLE_EQ(d.L[34][37], 100);  // 3 nodes = 0.0896 net radii
    EXPECT_DOUBLE_EQ(d.L[34][38], 0);    // 0.119 net radii
    EXPECT_DOUBLE_EQ(d.z_max, 100);

    // A horizontal line to the east counts near both ends of its diameter.
    d = grid_density({{90 * deg, 90 * deg}}, counting(0.01), context);
    const int east = node_of(0.99), west = node_of(-0.99), middle = node_of(0);
    double near_east = 0, near_west = 0;
    for (int i = east - 3; i <= std::min(67, east + 3); ++i) near_east += d.L[i][middle];
    for (int i = std::max(1, west - 3); i <= west + 3; ++i) near_west += d.L[i][middle];
    EXPECT_GT(near_east, 0);
    EXPECT_GT(near_west, 0);

    // Standard deviations of the counting circle: (count - expected) / sigma.
    stereo_density_options o = counting(0.01);
    o.std_units = true;
    o.expected_points = 0.5;
    d = grid_density({{0, 0}, {0, 0}}, o, context);
    const double sigma = std::sqrt(2 * M_PI * 0.01 * (1 - M_PI * 0.01));
    EXPECT_NEAR(d.L[34][34], (2 - 0.5) / sigma, 1e-12);
    // Gaussian standard deviations need a factor above 2.
    o = stereo_density_options{};
    o.std_units = true;
    o.gaussian_factor = 2;
    EXPECT_FALSE(grid_density({{0, 0}}, o, context).refusal.empty());
    EXPECT_FALSE(grid_density({}, counting(0.01), context).refusal.empty());
}

TEST(StereonetDensity, TheGaussianPeaksAtTheDirection)
{
    collecting_run_context context;
    stereo_density_options o;
    o.gaussian_factor = 50;
    o.gaussian_min = 0.01;
    // Plunge 60 towards the north: on the equal-area net at 1.414 sin 15 deg.
    const stereo_density d = grid_density({{0, 30 * deg}}, o, context);
    int best_i = 0, best_j = 0;
    for (int i = 1; i <= 67; ++i)
        for (int j = 1; j <= 67; ++j)
            if (d.L[i][j] > d.L[best_i][best_j]) best_i = i, best_j = j;
    EXPECT_EQ(best_i, node_of(0));
    EXPECT_NEAR((best_j - 1) * 0.02985075 - 0.98507463, 1.414 * std::sin(15 * deg), 0.02);
    EXPECT_NEAR(d.z_max, 100, 1);  // the weight at the direction itself is 1
}

TEST(StereonetDensity, TrianglesStayOnTheNetAndAboveTheCutOff)
{
    collecting_run_context context;
    const stereo_density d = grid_density({{0, 0}, {30 * deg, 20 * deg}, {200 * deg, 80 * deg}}, counting(0.02),
                                            context);
    for (bool skip : {false, true}) {
        const triangle_stream stream = density_triangles(d, skip, 10, context);
        ASSERT_GT(stream.size(), 1u);
        for (size_t i = 1; i < stream.size(); ++i)
            for (const xyz_point* p : {&stream[i].p1, &stream[i].p2, &stream[i].p3}) {
                EXPECT_LE(std::hypot(p->x - 500, p->y - 500), 500 + 1e-6);
                if (skip) EXPECT_GE(p->z, 10 - 1e-9);
            }
    }
    // Cut at the level, the triangles are far fewer than the whole cover.
    EXPECT_LT(density_triangles(d, true, 10, context).size(), density_triangles(d, false, 10, context).size() / 4);
}

TEST(StereonetDensity, ManyDirectionsShareTheLatticeOutInBandsWithoutGaps)
{
    collecting_run_context context;
    // Enough directions to be gridded in bands of lattice columns: 500
    // copies of a spread of four directions give the lattice of the four.
    const std::vector<stereo_direction> four = {{0, 20 * deg}, {90 * deg, 60 * deg}, {200 * deg, 89 * deg},
                                                {300 * deg, 45 * deg}};
    std::vector<stereo_direction> many;
    for (int i = 0; i < 500; ++i) many.insert(many.end(), four.begin(), four.end());
    stereo_density_options o;
    o.gaussian_factor = 20;
    const stereo_density small = grid_density(four, o, context), large = grid_density(many, o, context);
    for (int i = 0; i <= 68; ++i)
        for (int j = 0; j <= 68; ++j) ASSERT_NEAR(large.L[i][j], small.L[i][j], 1e-9 * (1 + small.L[i][j])) << i << " " << j;
}
