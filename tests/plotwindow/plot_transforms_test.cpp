// Whole-plot rescaling and the UTM / degree transforms. Map coordinates
// are checked against PROJ's cs2cs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/settings_store.h"
#include "plotfile/plot_transforms.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;

namespace {

// Checks transform_plot_file and the two converters between UTM and degrees by writing a source
// plot, converting it and comparing the records that record_reader finds in the result. rich_plot
// gives the rescaling tests one common source, so that points, sizes and layers of many record
// kinds can be followed through a single call. The converters take datum, zone and units from
// settings_store, which is why the map tests write those settings before converting. Their
// expected coordinates come from running cs2cs, so that program has to be installed.
struct PlotTransforms : conversion_fixture {
    // Filled in by rich_plot from write_layer and 0 until then; a test may compare against it only
    // after calling rich_plot.
    int32_t layer_id = 0;
    // A plot of every kind the converter rewrites, with its extents from
    // (10, 20) to (110, 70).
    std::string rich_plot()
    {
        const std::string file = path("rich.vs6");
        write_plot(file, [&](diagram_object& plot) {
            layer_id = plot.write_layer("Roads", true, 0, 4242);
            // This line runs from one corner of the extents to the other, and the shapes below
            // stay inside them. Moving an end changes the lower left corner that the scaling test
            // computes from. The middle vertex is the exact midpoint.
            add_polyline(plot, layer_id, {{10, 20}, {60, 45}, {110, 70}}, line_type(0, 2, 255));
            plot.write_line(0, line_type(0, 1, 0), 20, 30, 40, 50, true);
            circle_fields c;
            c.Radius = 5;
            plot.write_circle(layer_id, {50, 40}, c, 255, true);
            plot.write_label(0, 0, 30, 40, 90, 4, 0, 0, false, 0xFFFFFF, "Well A");
            symbol_fields s;
            s.Index = 3;
            s.Width = 2;
            s.Height = 3;
            plot.write_symbol(0, {70, 50}, s, true);
            plot.write_triangle_fill(255, 0, 20, 20, 30, 20, 25, 30);
            plot.write_quad_fill(65280, 0, 40, 20, 50, 20, 50, 30, 40, 30);
            grid_fields g;
            // The four spacings all differ, so exchanging the axes, or minor with major, would
            // show in the converted grid.
            g.XMinorSpacing = 5, g.XMajorSpacing = 10, g.YMinorSpacing = 2, g.YMajorSpacing = 4;
            plot.write_grid(0, 10, 110, 20, 70, g, true);
            // write_polyfill takes its vertices from the plot's own points list, so anything left
            // there by earlier writes has to go before the triangle is added.
            plot.points.Clear();
            for (const xy_point& p : {xy_point{80, 25}, xy_point{90, 25}, xy_point{85, 35}}) plot.points.Add(p);
            plot.write_polyfill(0, line_type(0, 1, 0), polyfill_fields{}, true);
        });
        return file;
    }
};

void expect_near_point(const xy_point& got, double x, double y, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

TEST_F(PlotTransforms, ARectangleEqualToTheExtentsReproducesEveryRecord)
{
    const std::string source = rich_plot();
    const std::string out = path("same.vs6");
    // The rectangle is the source extents themselves, so both factors are 1, for example (110 -
    // 10) / (110 - 10), and each point maps to itself.
    ASSERT_TRUE(transform_plot_file(source, out, false, 0, 0, 0, 0, 10, 20, 110, 70));
    record_reader before(source), after(out);
    ASSERT_FALSE(after.error.failed()) << after.error.text;
    std::vector<record> a, b;
    // Layer records are left out on both sides: the source has "Roads" and the target does not,
    // which would shift the pairing by index below.
    for (const record& r : before.records)
        if (r.kind != "layer") a.push_back(r);
    for (const record& r : after.records)
        if (r.kind != "layer") b.push_back(r);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].layer, b[i].layer) << a[i].kind;
        ASSERT_EQ(a[i].pts.size(), b[i].pts.size()) << a[i].kind;
        for (size_t k = 0; k < a[i].pts.size(); ++k)
            expect_near_point(b[i].pts[k], a[i].pts[k].x, a[i].pts[k].y, 1e-9, a[i].kind);
        // at() throws if the target record has no value of that name, so a field lost in the
        // conversion fails the test as well.
        for (const auto& [name, value] : a[i].v) EXPECT_NEAR(b[i].v.at(name), value, 1e-9) << a[i].kind << " " << name;
        EXPECT_EQ(a[i].text, b[i].text);
    }
}

TEST_F(PlotTransforms, ScalingByTwoAndOneMovesOffsetsFromTheLowerLeftCorner)
{
    const std::string source = rich_plot();
    const std::string out = path("scaled.vs6");
    // x' = (x - 10) * 2 + 1000, y' = (y - 20) * 1 + 500
    ASSERT_TRUE(transform_plot_file(source, out, true, 1000, 2, 500, 1, 0, 0, 0, 0));
    record_reader r(out);
    const auto lines = r.of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    expect_near_point(lines[0].pts[0], 1000, 500, 1e-9, "first vertex");
    // x is (60 - 10) * 2 + 1000 = 1100 and y is (45 - 20) * 1 + 500 = 525. The unequal factors
    // show which axis each size below follows.
    expect_near_point(lines[0].pts[1], 1100, 525, 1e-9, "middle vertex");
    expect_near_point(lines[0].pts[2], 1200, 550, 1e-9, "last vertex");
    // Caption and appendage sizes are x distances: halved by the factor.
    EXPECT_NEAR(lines[0].v.at("caption_size"), 2.0, 1e-9);
    EXPECT_NEAR(lines[0].v.at("appendage_spacing"), 20.0, 1e-9);
    EXPECT_NEAR(lines[0].v.at("z"), 0.0, 1e-12) << "the elevation is not a distance";

    const auto circles = r.of("circle");
    ASSERT_EQ(circles.size(), 1u);
    expect_near_point(circles[0].pts[0], 1080, 520, 1e-9, "centre");
    EXPECT_NEAR(circles[0].v.at("r"), 5, 1e-9) << "the radius is a y distance";

    const auto texts = r.of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].v.at("height"), 8, 1e-9) << "a text height is an x distance";
    expect_near_point(texts[0].pts[0], 1040, 520, 1e-9, "text anchor");

    const auto symbols = r.of("symbol");
    ASSERT_EQ(symbols.size(), 1u);
    // A symbol scales each size along its own axis: the width 2 doubles to 4 while the height
    // stays 3. The text height above follows x instead.
    EXPECT_NEAR(symbols[0].v.at("width"), 4, 1e-9);
    EXPECT_NEAR(symbols[0].v.at("height"), 3, 1e-9);

    const auto grids = r.of("grid");
    ASSERT_EQ(grids.size(), 1u);
    expect_near_point(grids[0].pts[1], 1200, 550, 1e-9, "grid corner");
    EXPECT_NEAR(grids[0].v.at("x_minor"), 10, 1e-9);
    EXPECT_NEAR(grids[0].v.at("x_major"), 20, 1e-9);
    EXPECT_NEAR(grids[0].v.at("y_minor"), 2, 1e-9);

    const auto quads = r.of("quad");
    ASSERT_EQ(quads.size(), 1u);
    // The third corner (50, 30) gives (50 - 10) * 2 + 1000 = 1080 and 30 - 20 + 500 = 510.
    expect_near_point(quads[0].pts[2], 1080, 510, 1e-9, "quad corner");
    ASSERT_EQ(r.of("polyfill").size(), 1u);
    expect_near_point(r.of("polyfill")[0].pts[2], 1150, 515, 1e-9, "polyfill vertex");
}

TEST_F(PlotTransforms, ObjectsKeepTheirLayersWhileTheNewPlotHoldsOnlyTheDefaultLayer)
{
    const std::string source = rich_plot();
    const std::string out = path("layers.vs6");
    // Factors of 1 without offsets still move the plot, since its lower left corner (10, 20) goes
    // to the origin. Only the layers are checked here.
    ASSERT_TRUE(transform_plot_file(source, out, true, 0, 1, 0, 1, 0, 0, 0, 0));
    record_reader r(out);
    const auto layers = r.of("layer");
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].layer, 0);
    EXPECT_EQ(layers[0].text, "Default");
    // Objects keep the id that write_layer gave in the source, although the target's single layer
    // record has id 0.
    EXPECT_EQ(r.of("polyline").at(0).layer, layer_id);
    EXPECT_EQ(r.of("circle").at(0).layer, layer_id);
    EXPECT_EQ(r.of("line").at(0).layer, 0);
}

TEST_F(PlotTransforms, UnusableScalesAndMissingPlotsWriteNothing)
{
    const std::string source = rich_plot();
    // Each case spoils one thing. scale_based decides whether x_scaler or the x range is used, so
    // the 0..0 range in the first case does no harm; the y values in the call below are usable
    // throughout.
    struct bad_case {
        const char* what;
        std::string input;
        bool scale_based;
        double x_scaler, x_min, x_max;
    };
    const bad_case cases[] = {
        {"zero scale", source, true, 0, 0, 0},
        {"rectangle of no width", source, false, 1, 5, 5},
        {"missing plot", path("missing.vs6"), true, 1, 0, 0},
    };
    for (const bad_case& c : cases) {
        // A new scope for each case, so the message checked at the end belongs to this call and
        // not to an earlier one.
        message_scope messages;
        const std::string out = path(std::string(c.what) + ".vs6");
        EXPECT_FALSE(transform_plot_file(c.input, out, c.scale_based, 0, c.x_scaler, 0, 1, c.x_min, 0, c.x_max, 10))
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        EXPECT_FALSE(messages.texts().empty()) << c.what;
    }
}

// cs2cs's answer for each "x y" line.
std::vector<xy_point> cs2cs(const std::string& args, const std::vector<xy_point>& pts)
{
    std::ostringstream input;
    // 17 significant digits carry a double through text without loss; the default of 6 would turn
    // 4649776.22 into 4.64978e+06.
    input.precision(17);
    for (const xy_point& p : pts) input << p.x << " " << p.y << "\n";
    const std::string file = test_env::home() + "/cs2cs_input.txt";
    test_env::write_file(file, input.str());
    const std::string out = test_env::command_output("cs2cs " + args + " -f %.9f < '" + file + "'");
    std::istringstream in(out);
    std::vector<xy_point> result;
    // cs2cs prints a z for each point, which is read and dropped. Reading stops at the first text
    // that is no number, so a failed run gives fewer points than were asked for. Callers therefore
    // compare the sizes before they index the result.
    double x, y, z;
    while (in >> x >> y >> z) result.push_back({x, y});
    return result;
}

TEST_F(PlotTransforms, UtmToDegreesAgreesWithCs2cs)
{
    // These settings have to match the cs2cs arguments further down, zone 13 and WGS84, or the two
    // results describe different projections.
    settings_store->write_bool("GENERAL", "NORTHERN_HEMISPHERE", true);
    settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
    settings_store->write_integer("GENERAL", "UTM_ZONE", 13);
    const std::vector<xy_point> utm = {{500000, 4649776.22}, {612345.5, 4123456.75}, {412000, 5500000}};
    const std::string source = path("utm.vs6");
    write_plot(source, [&](diagram_object& plot) {
        add_polyline(plot, 0, utm);
        circle_fields c;
        c.Radius = 111086;
        plot.write_circle(0, utm[0], c, 255, true);
    });
    const std::string out = convert_plot_utm_to_degrees(source, path("degrees.vs6"), false);
    ASSERT_EQ(out, path("degrees.vs6"));
    const std::vector<xy_point> expected = cs2cs("+proj=utm +zone=13 +datum=WGS84 +to +proj=longlat +datum=WGS84", utm);
    ASSERT_EQ(expected.size(), utm.size()) << "cs2cs did not answer";
    record_reader r(out);
    const auto lines = r.of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // The tolerance of 1e-7 degrees is about a centimetre on the ground, at 111086 metres a
    // degree.
    for (size_t i = 0; i < utm.size(); ++i)
        expect_near_point(lines[0].pts[i], expected[i].x, expected[i].y, 1e-7, "vertex " + std::to_string(i));
    EXPECT_NEAR(r.of("circle").at(0).v.at("r"), 1.0, 1e-12) << "111086 metres make a degree";
}

TEST_F(PlotTransforms, DegreesToUtmKeepsTheWholePlotInTheZoneOfItsFirstPoint)
{
    settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
    // With the automatic zone on, the first point decides. Zones are 6 degrees wide, so -102.5
    // lies in zone 13 (-108 to -102) while the two other points lie in zone 14. The cs2cs call
    // uses zone 13 for all three.
    settings_store->write_bool("GENERAL", "UTM_AUTOZONE", true);
    settings_store->write_bool("GENERAL", "UTM_METRIC", true);
    // From zone 13 across -102 into zone 14.
    const std::vector<xy_point> degrees = {{-102.5, 40.25}, {-101.5, 40.75}, {-100.25, 41.5}};
    const std::string source = path("lonlat.vs6");
    write_plot(source, [&](diagram_object& plot) { add_polyline(plot, 0, degrees); });
    const std::string out = convert_plot_degrees_to_utm(source, path("utm.vs6"), false);
    ASSERT_FALSE(out.empty());
    const std::vector<xy_point> expected =
        cs2cs("+proj=longlat +datum=WGS84 +to +proj=utm +zone=13 +datum=WGS84", degrees);
    ASSERT_EQ(expected.size(), degrees.size()) << "cs2cs did not answer";
    record_reader r(out);
    const auto lines = r.of("polyline");
    ASSERT_EQ(lines.size(), 1u);
    for (size_t i = 0; i < degrees.size(); ++i)
        expect_near_point(lines[0].pts[i], expected[i].x, expected[i].y, 1e-3, "vertex " + std::to_string(i));
    // The central meridian of zone 13 is -105 and has easting 500000. In its own zone 14, whose
    // meridian is -99, the point would lie west of centre with an easting below 500000.
    EXPECT_GT(lines[0].pts[2].x, 500000 + 200000) << "the last point lies east of zone 13's central meridian";
}

TEST_F(PlotTransforms, DegreesToUtmInFeetScalesPointsAndDistances)
{
    settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
    // With the automatic zone off, the zone setting on the next line is used.
    settings_store->write_bool("GENERAL", "UTM_AUTOZONE", false);
    settings_store->write_integer("GENERAL", "UTM_ZONE", 13);
    settings_store->write_bool("GENERAL", "UTM_METRIC", false);
    const std::string source = path("lonlat_ft.vs6");
    write_plot(source, [&](diagram_object& plot) {
        circle_fields c;
        c.Radius = 0.5;
        plot.write_circle(0, {-105, 42}, c, 255, true);
    });
    const std::string out = convert_plot_degrees_to_utm(source, path("utm_ft.vs6"), false);
    record_reader r(out);
    ASSERT_EQ(r.of("circle").size(), 1u);
    const record c = r.of("circle")[0];
    const std::vector<xy_point> metres = cs2cs("+proj=longlat +datum=WGS84 +to +proj=utm +zone=13 +datum=WGS84",
                                               {{-105, 42}});
    ASSERT_EQ(metres.size(), 1u);
    // The factor is 39.37 / 12, the US survey foot. The centre is on the meridian of zone 13, so
    // its easting is 500000 metres or about 1640416.67 feet.
    expect_near_point(c.pts[0], metres[0].x * 3.2808333333333333, metres[0].y * 3.2808333333333333, 1e-2, "centre");
    // The radius goes from degrees to metres and then to feet: 0.5 * 111086 = 55543 metres, about
    // 182227.33 feet.
    EXPECT_NEAR(c.v.at("r"), 0.5 * 111086 * 3.2808333333333333, 1e-6);
}

} // namespace
