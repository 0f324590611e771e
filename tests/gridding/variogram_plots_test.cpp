// The later variogram steps: panel layout and titles, the scene's
// groups, spheres and lines through a recording scene, and the plain and
// sector values of the exponent-weighted grid worked by hand.
#include "gridding/variogram_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/grid_object.h"
#include "gridding/routine_ids.h"
#include "gridding/variogram_geostat.h"
#include "gridding/variogram_lags.h"
#include "tests/gridding/variogram_test_support.h"
#include "tests/support/test_env.h"

namespace {

lag_classes two_d_classes()
{
    lag_classes c;
    lag_limits l;
    l.azimuth_increment = 45;
    l.azimuth_tolerance = 22.5;
    l.distance_increment = 10;
    l.distance_tolerance = 5;
    l.max_distance = 20;
    EXPECT_FALSE(build_lag_classes(false, l, c));
    add_pair_2d(c, {0, 10, 2});
    add_pair_2d(c, {0, 11, 4});
    add_pair_2d(c, {90, 20, 8});
    finish_lag_classes(c, 1);
    return c;
}

TEST(VariogramPlots, PanelsRowsAndTitles)
{
    lag_classes c;
    lag_limits l;
    l.inclination_increment = 60;
    l.inclination_tolerance = 30;
    l.azimuth_increment = 90;
    l.azimuth_tolerance = 45;
    l.distance_increment = 10;
    l.distance_tolerance = 5;
    l.max_distance = 20;
    ASSERT_FALSE(build_lag_classes(true, l, c));
    // Keep the first seven bearing classes: 3D panels -90 (3 bearings),
    // -30 (3) and the first of 30.
    variogram_plot_options o;
    o.max_columns = 3;
    o.diagram_height = 80;
    o.horizontal_spacing = 10;
    o.vertical_spacing = 20;
    const std::vector<variogram_panel> all = variogram_panels(c, o);
    ASSERT_EQ(all.size(), 4u * 3u);
    const double left[7] = {0, 110, 220, 0, 110, 220, 0};
    const double bottom[7] = {-80, -80, -80, -180, -180, -180, -280};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(all[k].left, left[k]) << k;
        EXPECT_EQ(all[k].bottom, bottom[k]) << k;
    }
    auto r1 = [](double v) { return format_real(1, v); };
    EXPECT_EQ(all[4].title, "Inclination = " + r1(-30) + " , Bearing = " + r1(90));
    EXPECT_EQ(all[4].subtitle, "( " + r1(-60) + " to " + r1(0) + " , " + r1(45) + " to " + r1(135) + " )");

    const lag_classes flat = two_d_classes();
    const std::vector<variogram_panel> two = variogram_panels(flat, o);
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[3].title, "Bearing = " + r1(135));
    EXPECT_TRUE(two[3].subtitle.empty());
    o.omnigram = true;
    const std::vector<variogram_panel> omni = variogram_panels(flat, o);
    ASSERT_EQ(omni.size(), 1u);
    EXPECT_EQ(omni[0].title, "Omnidirectional Semivariogram");
    EXPECT_EQ(omni[0].bearing_class, -1);
}

// Keeps what the scene step writes, one line a call.
class recording_scene : public variogram_scene_sink {
public:
    std::vector<std::string> calls;
    int spheres = 0;
    void begin_group(const std::string& name) override { calls.push_back("group " + name); }
    void end_group(const std::string& name) override { calls.push_back("end " + name); }
    void begin_text(const std::string& name, const TFont3DRec&) override { calls.push_back("text " + name); }
    void write_text_item(const std::string& caption, const xyz_point& p, const xyz_point&) override
    {
        calls.push_back("item " + caption + " " + format_real(3, p.x) + " " + format_real(3, p.y));
    }
    void end_text(const std::string& name) override { calls.push_back("end " + name); }
    void write_sphere(const xyz_point&, int32_t, double, const std::string&) override { ++spheres; }
    void write_line(const std::string& name, int32_t, int32_t, const xyz_point&, const xyz_point& b) override
    {
        calls.push_back("line " + name + " " + format_real(3, b.z));
    }
    void begin_polyline(const std::string& name, const TLineTypeRec&) override { calls.push_back("polyline " + name); }
    void write_vertex(const xyz_point& p) override { calls.push_back("vertex " + format_real(3, p.z)); }
    void end_polyline(const std::string&) override {}
    void write_surface(const std::string& name, const std::string&, bool, double, double) override
    {
        calls.push_back("surface " + name);
    }
    std::string finish() override { return {}; }
    size_t count_of(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST(VariogramPlots, SceneGroupsAndTheFullCircle)
{
    const lag_classes c = two_d_classes();
    geostat_2d_options o;
    o.azimuth_increment = 45;
    o.plot_spoke_labels = true;
    o.plot_lag_spheres = true;
    o.plot_lag_lines = true;
    o.plot_adjusted_variograms = true;
    recording_scene half;
    write_variogram_scene(half, c, o, 20);
    // Spoke labels 0, 45, 90, 135 at 1.05 x the distance.
    EXPECT_EQ(half.count_of("item "), 4u);
    EXPECT_EQ(half.calls[1], "item " + format_real(1, 0) + " " + format_real(3, 0) + " " + format_real(3, 21));
    // Four bearing groups, each with its spoke axis; bearing 0 has one
    // class (mean 3 of the largest 8: height 3 / 8 x 20 x 0.5).
    EXPECT_EQ(half.count_of("group " + format_real(1, 45)), 1u);
    EXPECT_EQ(half.count_of("line Spoke Axis"), 4u);
    EXPECT_EQ(half.count_of("group Observered Semivariogram Points"), 4u);
    EXPECT_EQ(half.count_of("end Observed Semivariogram Lines"), 4u);
    EXPECT_EQ(half.spheres, 2);
    EXPECT_NE(std::find(half.calls.begin(), half.calls.end(), "vertex " + format_real(3, 3.75)), half.calls.end());
    // The modelled line ends with a drop to height 0.
    EXPECT_EQ(half.count_of("line Modeled Variogram " + format_real(3, 0)), 2u);

    o.full_variosurface = true;
    recording_scene full;
    write_variogram_scene(full, c, o, 20);
    EXPECT_EQ(full.count_of("item "), 8u);
    EXPECT_EQ(full.count_of("line Spoke Axis"), 8u);
    EXPECT_EQ(full.count_of("group " + format_real(1, 270)), 1u);
    EXPECT_EQ(full.spheres, 4);
}

grid_object exponent_grid(double exponent, double radius) { return centred_grid(exponent, radius, 101); }

TEST(VariogramPlots, PlainAndSectorValuesWorkedByHand)
{
    grid_object model = exponent_grid(2, 10);
    const std::vector<xyz_point> points = {{1, 0, 10}, {0, 2, 20}, {-4, 0, 50}, {30, 0, 1000}};
    bool none = true;
    // The point at 30 lies beyond the maximum distance of 10.
    const double expected = (10 / 1.0 + 20 / 4.0 + 50 / 16.0) / (1 + 1 / 4.0 + 1 / 16.0);
    EXPECT_NEAR(plain_weighted_value(points, 0, 0, model, 10, none), expected, 1e-12);
    EXPECT_FALSE(none);
    EXPECT_EQ(plain_weighted_value(points, 0, 2, model, 10, none), 20);
    EXPECT_EQ(plain_weighted_value(points, 100, 100, model, 10, none), 0);
    EXPECT_TRUE(none);
    // Nodes at or below 0 give no exponent.
    grid_object cut = exponent_grid(0, 10);
    EXPECT_EQ(plain_weighted_value(points, 0, 0, cut, 10, none), 0);
    EXPECT_TRUE(none);

    // Sector value, four sectors of two slots, distances above 9 lowered
    // to 9: A (bearing 90) counts in sectors 0 and 1, B in 0, C (bearing
    // 270) in 2 and 3; the far point, at 9 now, only in sector 1 where a
    // slot is left for it.
    const double sectors = sector_weighted_value(points, 0, 0, 4, 2, model, 9, true);
    EXPECT_NEAR(sectors, (10 + 20 / 4.0 + 10 + 1000 / 81.0 + 2 * 50 / 16.0) / (1 + 1 / 4.0 + 1 + 1 / 81.0 + 2 / 16.0),
                1e-12);
    EXPECT_EQ(sector_weighted_value(points, 1, 0, 4, 2, model, 10, true), 10);
}

} // namespace
