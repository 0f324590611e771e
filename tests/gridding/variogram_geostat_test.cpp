// GEOSTAT: the ordered pairs and their azimuths, the spoke and band
// limits with their messages, the wrap of spoke windows, the band and
// monotone means, the output interpolation's sectors worked by hand, and
// whole runs over small point files (grids written, refusals).
#include "gridding/variogram_geostat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "plotfile/plot_services.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/gridding/variogram_test_support.h"
#include "tests/support/test_env.h"

namespace {

using gridding_test::source_dir;

bool has_text(const message_scope& m, const std::string& text)
{
    for (const std::string& t : m.texts())
        if (t == text) return true;
    return false;
}

class Geostat : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;
    std::vector<std::string> shown;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        auto& st = *settings_store;
        write_variogram_test_settings(st, source_dir);
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            shown.push_back(file);
        };
    }
    void TearDown() override
    {
        control_points.clear();
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    geostat_settings settings(const std::string& points_file) const
    {
        geostat_settings s;
        s.ascii_file = points_file;
        s.ascii_delimiter = 2;
        s.distance_increment = 10;
        s.distance_tolerance = 5;
        s.max_distance = 40;
        s.spoke_increment = 45;
        s.spoke_tolerance = 22;
        s.kriged_grid = folder + "kriged.grd";
        s.x_min_grid = 0;
        s.x_max_grid = 30;
        s.y_min_grid = 0;
        s.y_max_grid = 20;
        s.x_grid_spacing = 10;
        s.search_wedges = 4;
        s.search_neighbors = 2;
        s.min_exponent = 1;
        s.max_exponent = 3;
        s.variogram_grid = folder + "rose.grd";
        return s;
    }
    std::string write_points(const std::vector<xyz_point>& points) const
    {
        std::string text;
        for (const xyz_point& p : points)
            text += format_real(3, p.x) + " " + format_real(3, p.y) + " " + format_real(3, p.z) + "\n";
        const std::string file = folder + "points.txt";
        test_env::write_file(file, text);
        return file;
    }
};

TEST_F(Geostat, PairAzimuthIsOfTheVectorFromTheSecondPointToTheFirst)
{
    const struct {
        xyz_point first, second;
        double azimuth, distance, squared;
    } cases[] = {
        {{0, 1, 5}, {0, 0, 2}, 0, 1, 9},
        {{1, 0, 0}, {0, 0, 0}, 90, 1, 0},
        {{0, -2, 1}, {0, 0, 0}, 180, 2, 1},
        {{-3, 0, 0}, {0, 0, 4}, 270, 3, 16},
        {{3, 4, 0}, {0, 0, 0}, std::atan2(3.0, 4.0) * 180 / M_PI, 5, 0},
        {{0, 0, 0}, {3, 4, 0}, 180 + std::atan2(3.0, 4.0) * 180 / M_PI, 5, 0},
    };
    for (const auto& c : cases) {
        const geostat_pair p = geostat_pair_of(c.first, c.second);
        EXPECT_NEAR(p.azimuth, c.azimuth, 1e-9);
        EXPECT_DOUBLE_EQ(p.distance, c.distance);
        EXPECT_DOUBLE_EQ(p.squared_difference, c.squared);
    }
}

TEST_F(Geostat, SpokeAndBandLimits)
{
    const std::string too_many_spokes = "Error: Maximum spokes (72) exceeded.  Increase spoke spacing.";
    const std::string too_many_bands =
        "Error: Maximum bands exceeded.  Increase distance increment or decrease cutoff distance.";
    const struct {
        int spoke_increment;
        double distance_increment, max_distance;
        std::string error;
        size_t spokes, bands;
    } cases[] = {
        {5, 1, 10, "", 72, 11},
        {4, 1, 10, too_many_spokes, 0, 0},
        {0, 1, 10, too_many_spokes, 0, 0},
        {45, 1, 199, "", 8, 200},
        {45, 1, 200, too_many_bands, 0, 0},
        {45, 0, 10, too_many_bands, 0, 0},
        // The last centre not above the maximum distance.
        {90, 3, 10, "", 4, 4},
    };
    for (const auto& c : cases) {
        geostat_settings s;
        s.spoke_increment = c.spoke_increment;
        s.spoke_tolerance = 2;
        s.distance_increment = c.distance_increment;
        s.distance_tolerance = 0.5;
        s.max_distance = c.max_distance;
        std::vector<geostat_spoke> spokes;
        EXPECT_EQ(build_geostat_spokes(s, spokes), c.error);
        if (!c.error.empty()) continue;
        ASSERT_EQ(spokes.size(), c.spokes);
        EXPECT_EQ(spokes.back().centre, double(c.spoke_increment) * double(c.spokes - 1));
        EXPECT_EQ(spokes[1].lower, c.spoke_increment - 2);
        ASSERT_EQ(spokes.back().bands.size(), c.bands);
        EXPECT_EQ(spokes.back().bands.back().upper, c.distance_increment * double(c.bands - 1) + 0.5);
        EXPECT_EQ(spokes[0].bands[0].count, 0);
        EXPECT_EQ(spokes[0].bands[0].smallest, 1e27);
    }
}

TEST_F(Geostat, SpokeWindowsWrapThroughNorth)
{
    const struct {
        double lower, upper, azimuth;
        bool holds;
    } cases[] = {
        {-10, 10, 355, true}, {-10, 10, 5, true},   {-10, 10, 0, true},   {-10, 10, 180, false},
        {-10, 10, 350, true}, {-10, 10, 349, false}, {350, 370, 5, true}, {350, 370, 345, false},
        {80, 100, 90, true},  {80, 100, 100, true},  {80, 100, 101, false},
        // Tolerance 0 holds its own azimuth only, not the whole circle.
        {10, 10, 10, true},   {10, 10, 11, false},   {10, 10, 200, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spoke_window_holds(c.lower, c.upper, c.azimuth), c.holds)
            << c.lower << ".." << c.upper << " at " << c.azimuth;
}

TEST_F(Geostat, BinningMeansAndMonotoneMeans)
{
    geostat_settings s;
    s.spoke_increment = 90;
    s.spoke_tolerance = 45;
    s.distance_increment = 10;
    s.distance_tolerance = 5;
    s.max_distance = 30;
    std::vector<geostat_spoke> spokes;
    ASSERT_EQ(build_geostat_spokes(s, spokes), "");
    // North: bands 10 and 20 get means 8 and 2, band 30 none; on a band
    // limit (15) a pair enters both bands; beyond 30 nothing.
    for (const geostat_pair& p : std::vector<geostat_pair>{{0, 10, 6}, {10, 9, 10}, {350, 20, 2}, {0, 31, 100}})
        bin_geostat_pair(spokes, p, s.max_distance);
    bin_geostat_pair(spokes, {45, 15, 4}, s.max_distance);
    double smallest = 0, largest = 0;
    finish_geostat_bands(spokes, smallest, largest);
    const geostat_spoke& north = spokes[0];
    EXPECT_EQ(north.bands[1].count, 3);
    EXPECT_DOUBLE_EQ(north.bands[1].mean, 20.0 / 3.0);
    EXPECT_EQ(north.bands[1].smallest, 4);
    EXPECT_EQ(north.bands[1].largest, 10);
    EXPECT_EQ(north.bands[2].count, 2);
    EXPECT_EQ(north.bands[2].mean, 3);
    EXPECT_EQ(north.bands[3].count, 0);
    // The monotone mean never falls along the spoke.
    EXPECT_DOUBLE_EQ(north.bands[2].monotone_mean, 20.0 / 3.0);
    EXPECT_DOUBLE_EQ(north.bands[3].monotone_mean, 20.0 / 3.0);
    // 45 degrees lies on the limit of the east spoke as well.
    EXPECT_EQ(spokes[1].bands[1].count, 1);
    EXPECT_EQ(spokes[1].bands[2].count, 1);
    EXPECT_EQ(spokes[2].bands[1].count, 0);
    EXPECT_DOUBLE_EQ(smallest, 3);
    EXPECT_DOUBLE_EQ(largest, 20.0 / 3.0);
}

TEST_F(Geostat, SuggestionsText)
{
    geostat_suggestions s{39, 8, 12.5, 6.25, 1234.5678};
    EXPECT_EQ(suggestions_text(s), "Suggestions:\rSpoke Increment    = 39\rSpoke Tolerance    = 8\r"
                                   "Distance Increment = " + format_real(3, 12.5) +
                                       "\rDistance Tolerance = " + format_real(3, 6.25) +
                                       "\rMaximum Distance   = " + format_real(3, 1234.5678));
}

// A rose grid of one exponent everywhere, wide enough for the points.
grid_object flat_rose(double exponent, double radius) { return centred_grid(exponent, radius, 100); }

TEST_F(Geostat, OutputInterpolationBySectorsWorkedByHand)
{
    geostat_settings s;
    s.search_wedges = 4;
    s.search_neighbors = 1;
    geostat_object g(s);
    g.rose = flat_rose(1, 10);
    // A at bearing 90 lies on the border of sectors 0 and 1 and counts in
    // both; B at bearing 300 in sector 3 only; C is farther than B in the
    // same sector and falls out of its single slot.
    g.points = {{1, 0, 10}, {-std::sqrt(3.0), 1, 40}, {-2 * std::sqrt(3.0), 2, 1000}};
    // (10 + 10 + 40 / 2) / (1 + 1 + 1 / 2).
    EXPECT_NEAR(g.node_value(0, 0), 16, 1e-12);

    // Exponent 2 and two slots: C joins B.
    geostat_settings s2 = s;
    s2.search_neighbors = 2;
    geostat_object g2(s2);
    g2.rose = flat_rose(2, 10);
    g2.points = g.points;
    const double expected = (10 + 10 + 40 / 4.0 + 1000 / 16.0) / (1 + 1 + 1 / 4.0 + 1 / 16.0);
    EXPECT_NEAR(g2.node_value(0, 0), expected, 1e-9);

    // A node on a data point takes its value; a point beyond the rose
    // grid, or on a removed (negative) rose node, takes no part.
    EXPECT_EQ(g2.node_value(1, 0), 10);
    geostat_object far(s2);
    far.rose = flat_rose(2, 10);
    far.points = {{50, 0, 7}};
    EXPECT_EQ(far.node_value(0, 0), 0);
    far.rose.initialize(-1);
    far.points = {{1, 0, 7}};
    EXPECT_EQ(far.node_value(0, 0), 0);
}

TEST_F(Geostat, RunRefusals)
{
    const std::string file = write_points({{0, 0, 1}, {10, 0, 2}});
    const struct {
        const char* name;
        void (*change)(geostat_settings&);
        std::string message;
    } cases[] = {
        {"two points", [](geostat_settings&) {},
         "Not enough points to generate variogram.  Only 2 point(s) after declustering."},
        {"no file", [](geostat_settings& s) { s.ascii_file += ".missing"; }, "Error: Unable to extract XYZ points."},
        {"13 wedges", [](geostat_settings& s) { s.search_wedges = 13; },
         "Error: GEOSTAT SEARCH_WEDGES must lie between 1 and 12."},
        {"26 neighbours", [](geostat_settings& s) { s.search_neighbors = 26; },
         "Error: GEOSTAT SEARCH_NEIGHBORS must lie between 1 and 25."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        geostat_settings s = settings(file);
        c.change(s);
        message_scope messages;
        geostat_object g(s);
        EXPECT_FALSE(g.run(nullptr));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(s.kriged_grid));
        EXPECT_FALSE(std::filesystem::exists(s.variogram_grid));
    }
}

TEST_F(Geostat, ThreePointsGiveSixOrderedPairsAndTheGrids)
{
    const std::string file = write_points({{0, 0, 1}, {10, 0, 3}, {0, 20, 7}});
    geostat_settings s = settings(file);
    // One spoke that holds every azimuth, one band that holds every pair.
    s.spoke_increment = 360;
    s.spoke_tolerance = 180;
    s.distance_increment = 100;
    s.distance_tolerance = 100;
    s.max_distance = 40;
    message_scope messages;
    geostat_object g(s);
    ASSERT_TRUE(g.run(nullptr)) << ::testing::PrintToString(messages.texts());
    ASSERT_EQ(g.spokes.size(), 1u);
    ASSERT_EQ(g.spokes[0].bands.size(), 1u);
    const geostat_band& b = g.spokes[0].bands[0];
    EXPECT_EQ(b.count, 6);
    // Squared differences 4, 36 and 16, each twice.
    EXPECT_DOUBLE_EQ(b.sum, 2 * (4 + 36 + 16));
    EXPECT_EQ(b.smallest, 4);
    EXPECT_EQ(b.largest, 36);
    // The scratch files of the user folder are gone; the grids are there.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().substr(0, 3), "GEO") << entry.path();
    grid_object rose;
    ASSERT_FALSE(rose.load_from_file(s.variogram_grid));
    EXPECT_EQ(rose.ncols, 100);
    EXPECT_DOUBLE_EQ(rose.xmin, -40);
    EXPECT_DOUBLE_EQ(rose.xspacing, 0.8);
    // Corners lie outside the circle; the flat rose (one band mean)
    // gives the largest exponent inside.
    EXPECT_EQ(rose.get_node(0, 0), -1.0);
    EXPECT_DOUBLE_EQ(rose.get_node(50, 50), 3);
    grid_object kriged;
    ASSERT_FALSE(kriged.load_from_file(s.kriged_grid));
    EXPECT_EQ(kriged.ncols, 4);
    EXPECT_EQ(kriged.nrows, 3);
    // Nodes on data points keep their values.
    EXPECT_DOUBLE_EQ(kriged.get_node(0, 0), 1);
    EXPECT_DOUBLE_EQ(kriged.get_node(1, 0), 3);
    EXPECT_DOUBLE_EQ(kriged.get_node(0, 2), 7);
    // The profile plot, then the map of the output grid.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(std::filesystem::path(shown[0]).filename().string().substr(0, 4), "Vari");
}

TEST_F(Geostat, SuggestionsFromThePairsBelowHalfCircle)
{
    const std::string file = write_points({{0, 0, 1}, {1, 0, 3}, {0, 2, 7}});
    geostat_settings s = settings(file);
    s.show_suggestions = true;
    message_scope messages;
    geostat_object g(s);
    ASSERT_TRUE(g.run(nullptr));
    // Of the six ordered pairs, those with azimuths 90, 0 and 153.43
    // (distances 1, 2 and sqrt 5) lie below 180.
    const double a[3] = {90, 0, 180 - std::atan2(1.0, 2.0) * 180 / M_PI};
    const double d[3] = {1, 2, std::sqrt(5.0)};
    auto sd = [](const double* v) {
        const double m = (v[0] + v[1] + v[2]) / 3;
        return std::sqrt(((v[0] - m) * (v[0] - m) + (v[1] - m) * (v[1] - m) + (v[2] - m) * (v[2] - m)) / 2);
    };
    EXPECT_EQ(g.suggestions.spoke_increment, std::round(sd(a) / 2));
    EXPECT_EQ(g.suggestions.spoke_tolerance, std::round(std::round(sd(a) / 2) / 5));
    EXPECT_DOUBLE_EQ(g.suggestions.distance_increment, sd(d));
    EXPECT_DOUBLE_EQ(g.suggestions.distance_tolerance, sd(d) / 2);
    EXPECT_DOUBLE_EQ(g.suggestions.max_distance, std::sqrt(5.0) / 2);
    EXPECT_TRUE(has_text(messages, suggestions_text(g.suggestions)));
}

} // namespace
