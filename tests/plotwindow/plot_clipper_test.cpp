// Clipping a plot to a rectangle or a triangle. Expected geometry is
// worked by hand for the clip rectangle 0..100 x 0..100.
#include <gtest/gtest.h>

#include <cmath>

#include "plotfile/plot_clipper.h"
#include "tests/plotwindow/conversion_test_support.h"

using namespace conversion_test;

namespace {

// Gives each test a round trip through real files: a plot is written, clipped, and read back as
// records, so the checks see what landed on disk and not the clipper's own state.
struct PlotClipper : conversion_fixture {
    // Clips the plot that add writes to 0..100 x 0..100 and reads the result.
    template <typename F>
    record_reader clipped(F&& add, const std::string& name = "clip")
    {
        const std::string source = path(name + "_in.vs6");
        write_plot(source, [&](diagram_object& plot) {
            // Extents beyond the clip rectangle, so that the box is accepted.
            plot.write_line(0, line_type(0, 1, 0), -500, -500, 500, 500, false);
            // The extents line goes in ahead of whatever add writes. Without it, a plot whose
            // objects all lie outside 0..100 could be refused as not overlapping the box, and the
            // test would not reach the dropping of single objects.
            add(plot);
        });
        const std::string out = clip_plot_to_rectangle(source, 0, 0, 100, 100, path(name + "_out.vs6"));
        // On success the function returns the path it was given; a refusal returns an empty
        // string. EXPECT is used because an ASSERT macro cannot return from a function that yields
        // a value.
        EXPECT_EQ(out, path(name + "_out.vs6"));
        return record_reader(out);
    }
    std::vector<record> visible_lines(const record_reader& r)
    {
        return r.of("line");  // the invisible extents line is not replayed
    }
};

void expect_points(const std::vector<xy_point>& got, const std::vector<xy_point>& want, const std::string& what)
{
    // The size check must come first, since the loop indexes got by want's length. A failed ASSERT
    // leaves this helper only, and the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " point " << i;
    }
}

// Shoelace formula. The modulo joins the last point back to the first, and fabs makes the winding
// direction irrelevant. For (0, 0), (10, 0), (0, 10) the sum is 100 and the area 50; an empty list
// gives 0.
double area(const std::vector<xy_point>& p)
{
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) sum += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(sum) / 2;
}

TEST_F(PlotClipper, LinesAreCutAtTheEdgesOrDropped)
{
    // The points ca and cb are the expected ends after the cut, in the same direction as a to b.
    // They are ignored when kept is false.
    struct line_case {
        const char* what;
        xy_point a, b;
        bool kept;
        xy_point ca, cb;
    };
    // The first line rises 0.5 per unit of x, so it enters at y = 25 and leaves at y = 75. The
    // second gains 20 in x over 300 in y, which gives x = 40 + 100 * 20 / 300 = 46.67 at y = 0.
    // The last one passes x = 0 at y = 105: its bounding box overlaps the clip box, yet the line
    // misses it.
    const line_case cases[] = {
        {"diagonal through two corners' sides", {-50, 0}, {150, 100}, true, {0, 25}, {100, 75}},
        {"steep through top and bottom", {40, -100}, {60, 200}, true, {46.666666666666664, 0}, {53.333333333333336, 100}},
        {"wholly inside", {10, 10}, {90, 20}, true, {10, 10}, {90, 20}},
        {"wholly above", {-50, 150}, {150, 160}, false, {}, {}},
        {"vertical left of the box", {-1, -50}, {-1, 150}, false, {}, {}},
        {"passing a corner outside", {-10, 90}, {10, 120}, false, {}, {}},
    };
    for (const line_case& c : cases) {
        record_reader r = clipped([&](diagram_object& plot) {
            plot.write_line(0, line_type(0, 1, 255), c.a.x, c.a.y, c.b.x, c.b.y, true);
        }, "line");
        const auto lines = visible_lines(r);
        if (!c.kept) {
            EXPECT_TRUE(lines.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.what;
        expect_points(lines[0].pts, {c.ca, c.cb}, c.what);
        EXPECT_EQ(lines[0].colour, 255) << c.what;
    }
}

TEST_F(PlotClipper, APolylineThatLeavesAndReEntersBecomesTwoRecords)
{
    // In the first polyline the segment from (150, 50) to (150, 80) lies wholly outside and adds
    // nothing, so the line ends at x = 100 and a new record starts there. In the second, the way
    // back from (120, 20) to (40, 30) meets x = 100 a quarter of the way along, at y = 22.5. The
    // third has no vertex inside and still leaves one segment.
    record_reader r = clipped([](diagram_object& plot) {
        add_polyline(plot, 0, {{10, 50}, {50, 50}, {150, 50}, {150, 80}, {50, 80}, {20, 90}});
        // In and out through a single outside vertex.
        add_polyline(plot, 0, {{20, 20}, {120, 20}, {40, 30}});
        // Crossing the box with both ends outside.
        add_polyline(plot, 0, {{-20, 10}, {120, 10}, {130, 0}});
    });
    const auto lines = r.of("polyline");
    ASSERT_EQ(lines.size(), 5u);
    expect_points(lines[0].pts, {{10, 50}, {50, 50}, {100, 50}}, "first run, up to the exit");
    expect_points(lines[1].pts, {{100, 80}, {50, 80}, {20, 90}}, "second run, from the entry");
    expect_points(lines[2].pts, {{20, 20}, {100, 20}}, "run before the spike");
    expect_points(lines[3].pts, {{100, 22.5}, {40, 30}}, "run after the spike");
    expect_points(lines[4].pts, {{0, 10}, {100, 10}}, "segment crossing the box");
}

TEST_F(PlotClipper, FillsBecomeFansOfTrianglesInsideTheBox)
{
    // The quad spans x 50..150, so its left half remains: a 50 by 40 box, which a fan splits into
    // two triangles. The second triangle lies wholly inside and the third wholly outside.
    record_reader r = clipped([](diagram_object& plot) {
        plot.write_quad_fill(65280, 0, 50, 20, 150, 20, 150, 60, 50, 60);
        plot.write_triangle_fill(255, 0, 20, 20, 40, 20, 30, 40);
        plot.write_triangle_fill(255, 0, 200, 200, 300, 200, 250, 300);
    });
    const auto triangles = r.of("triangle");
    ASSERT_EQ(triangles.size(), 3u) << "two for the half-inside quad, one for the inner triangle";
    double quad_area = 0;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(triangles[i].colour, 65280);
        // Only x is bounded here because the cut is at x = 100; the quad's y range of 20..60 needs
        // no cutting.
        for (const xy_point& p : triangles[i].pts) {
            EXPECT_LE(p.x, 100 + 1e-9);
            EXPECT_GE(p.x, 50 - 1e-9);
        }
        quad_area += area(triangles[i].pts);
    }
    EXPECT_NEAR(quad_area, 50 * 40, 1e-9) << "the inside half of the quad";
    // Even an uncut triangle passes through the fan, so its points come back in another order:
    // written as (20, 20), (40, 20), (30, 40), it is read starting from (30, 40).
    expect_points(triangles[2].pts, {{30, 40}, {40, 20}, {20, 20}}, "fan from the last point");
    EXPECT_TRUE(r.of("quad").empty());
}

TEST_F(PlotClipper, PolygonsAreCutToTheBox)
{
    record_reader r = clipped([](diagram_object& plot) {
        // write_polyfill takes its vertices from plot.points, so the list is emptied and refilled
        // before each polygon to hold that polygon's points and no others.
        plot.points.Clear();
        for (const xy_point& p : {xy_point{-20, 50}, xy_point{50, -20}, xy_point{120, 50}, xy_point{50, 120}})
            plot.points.Add(p);
        plot.write_polyfill(0, line_type(0, 1, 0), polyfill_fields{}, true);
        plot.points.Clear();
        for (const xy_point& p : {xy_point{200, 200}, xy_point{300, 200}, xy_point{250, 300}}) plot.points.Add(p);
        plot.write_polyfill(0, line_type(0, 1, 0), polyfill_fields{}, true);
    });
    const auto fills = r.of("polyfill");
    ASSERT_EQ(fills.size(), 1u);
    // The diamond's sides satisfy |x - 50| + |y - 50| = 70. At x = 0 that leaves y from 30 to 70,
    // so each box corner loses a right triangle with legs of 30 and area 450: 10000 - 1800 = 8200.
    // The second polygon lies outside and leaves no record.
    EXPECT_EQ(fills[0].pts.size(), 8u) << "a diamond cut by all four sides is an octagon";
    EXPECT_NEAR(area(fills[0].pts), 100 * 100 - 4 * (30 * 30 / 2.0), 1e-9) << "the box less four corners";
}

TEST_F(PlotClipper, AnchoredObjectsAreKeptByTheirAnchor)
{
    // The anchor alone decides, not the drawn size. The big circle reaches x = 39 but is dropped
    // for its centre at x = -1, while the small one at (99, 99) is kept although it reaches 104.
    // For the label and the symbol the tested point is the position passed in.
    record_reader r = clipped([](diagram_object& plot) {
        circle_fields big;
        big.Radius = 40;
        plot.write_circle(0, {-1, 50}, big, 255, true);  // mostly inside, centre outside
        circle_fields small;
        small.Radius = 5;
        plot.write_circle(0, {99, 99}, small, 255, true);
        plot.write_label(0, 0, 50, 50, 90, 5, 0, 0, false, 0xFFFFFF, "inside");
        plot.write_label(0, 0, 50, 101, 90, 5, 0, 0, false, 0xFFFFFF, "outside");
        symbol_fields s;
        s.Index = 3, s.Width = 2, s.Height = 2;
        plot.write_symbol(0, {100, 0}, s, true);
        plot.write_symbol(0, {100.5, 0}, s, true);
    });
    const auto circles = r.of("circle");
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_NEAR(circles[0].pts[0].x, 99, 1e-12);
    ASSERT_EQ(r.of("text").size(), 1u);
    EXPECT_EQ(r.of("text")[0].text, "inside");
    ASSERT_EQ(r.of("symbol").size(), 1u) << "a point on the edge is inside";
}

TEST_F(PlotClipper, BoxedObjectsFollowTheCornerAndEncloseRules)
{
    // Mind the argument order: write_grid takes both x limits and then both y limits, while
    // rectangles and rasters take one corner and then the opposite one. A band that crosses the
    // box has no corner inside and does not enclose it, so the grid and rectangle bands are
    // dropped. A raster needs only to overlap.
    record_reader r = clipped([](diagram_object& plot) {
        grid_fields g;
        g.XMinorSpacing = g.XMajorSpacing = g.YMinorSpacing = g.YMajorSpacing = 10;
        plot.write_grid(0, -50, 150, -50, 150, g, true);   // encloses the box: kept, cut
        plot.write_grid(0, -50, 150, 40, 60, g, true);     // a band across: no corner inside
        plot.write_grid(0, 90, 200, 90, 200, g, true);     // one corner inside: kept, cut
        rectangle_fields rf;
        plot.write_rectangle(0, -10, -10, 110, 110, rf, true);
        plot.write_rectangle(0, 40, -50, 60, 150, rf, true);
        raster_fields image;
        const std::string bytes = "not decoded";
        plot.write_raster_stream(0, 40, -50, 60, 150, image, &bytes, true);  // overlaps as a band
        plot.write_raster_stream(0, 200, 200, 300, 300, image, &bytes, true);
    });
    const auto grids = r.of("grid");
    ASSERT_EQ(grids.size(), 2u);
    expect_points(grids[0].pts, {{0, 0}, {100, 100}}, "enclosing grid");
    expect_points(grids[1].pts, {{90, 90}, {100, 100}}, "grid with a corner inside");
    const auto rectangles = r.of("rectangle");
    ASSERT_EQ(rectangles.size(), 1u);
    expect_points(rectangles[0].pts, {{0, 0}, {100, 100}}, "enclosing rectangle");
    const auto rasters = r.of("raster");
    ASSERT_EQ(rasters.size(), 1u) << "a raster is kept whole when it overlaps the box";
    expect_points(rasters[0].pts, {{40, -50}, {60, 150}}, "raster kept whole");
    // The image bytes pass through untouched: "not decoded" has 11 characters, and the clipper
    // does not need them to be a valid image.
    EXPECT_EQ(rasters[0].v.at("bytes"), 11);
}

TEST_F(PlotClipper, LayersAreCopiedAndObjectsKeepThem)
{
    int32_t id = 0;
    // The id returned by write_layer goes into the line, and the line must come out on layer 777,
    // so the link between object and layer survives the copy.
    record_reader r = clipped([&](diagram_object& plot) {
        id = plot.write_layer("Wells", true, 0, 777);
        plot.write_line(id, line_type(0, 1, 0), 10, 10, 20, 20, true);
    });
    // Matches are counted over all layer records, so a second Default layer or a doubled Wells
    // layer would fail the test wherever it stood in the file.
    int defaults = 0, wells = 0;
    for (const record& l : r.of("layer")) {
        if (l.layer == 0) ++defaults;
        if (l.layer == 777 && l.text == "Wells") ++wells;
    }
    EXPECT_EQ(defaults, 1) << "one Default layer";
    EXPECT_EQ(wells, 1);
    EXPECT_EQ(visible_lines(r).at(0).layer, 777);
}

TEST_F(PlotClipper, TriangleModeCutsLinesToTheBoundingBoxAndKeepsTouchedPolygonsWhole)
{
    const std::string source = path("tri_in.vs6");
    // At y = 5 the triangle itself ends at x = 95, so a cut at x = 100 shows that the bounding box
    // is what limits lines. The first polygon has one vertex, (5, 5), inside the triangle and
    // keeps its outside vertices too. The second has x + y of 180 or more, beyond the slanted side
    // x + y = 100.
    write_plot(source, [](diagram_object& plot) {
        plot.write_line(0, line_type(0, 1, 0), -50, 5, 150, 5, true);
        plot.points.Clear();
        for (const xy_point& p : {xy_point{5, 5}, xy_point{-30, -30}, xy_point{-30, 5}}) plot.points.Add(p);
        plot.write_polyfill(0, line_type(0, 1, 0), polyfill_fields{}, true);
        plot.points.Clear();
        for (const xy_point& p : {xy_point{90, 90}, xy_point{95, 90}, xy_point{95, 95}}) plot.points.Add(p);
        plot.write_polyfill(0, line_type(0, 1, 0), polyfill_fields{}, true);
    });
    // The triangle (0, 0), (100, 0), (0, 100): its box is 0..100 x 0..100.
    const std::string out = clip_plot_to_triangle(source, 0, 0, 100, 0, 0, 100);
    // No output path is passed here; the function picks one and returns it, so an empty result has
    // to stop the test before the reader opens it.
    ASSERT_FALSE(out.empty());
    record_reader r(out);
    ASSERT_EQ(r.of("line").size(), 1u);
    expect_points(r.of("line")[0].pts, {{0, 5}, {100, 5}}, "cut to the bounding box");
    const auto fills = r.of("polyfill");
    ASSERT_EQ(fills.size(), 1u) << "the polygon in the box but outside the triangle is dropped";
    expect_points(fills[0].pts, {{5, 5}, {-30, -30}, {-30, 5}}, "kept whole");
}

TEST_F(PlotClipper, TheClipBoxIsRefusedUnlessItIsAProperBoxOverThePlot)
{
    const std::string source = path("box.vs6");
    write_plot(source, [](diagram_object& plot) { plot.write_line(0, line_type(0, 1, 0), 0, 0, 100, 100, true); });
    struct box_case {
        const char* what;
        double x_min, x_max, y_min, y_max, z_min, z_max;
        bool accepted;
    };
    // The plot spans 0..100 both ways. A box may reach beyond it, but must start before its far
    // edge: x_min = 100 is already refused. Equal limits are refused as well as inverted ones.
    // Comparisons with NaN are false, so NaN cannot count as a proper lower limit.
    const box_case cases[] = {
        {"inside the plot", 10, 20, 10, 20, -1e27, 1e27, true},
        {"larger than the plot", -1e6, 1e6, -1e6, 1e6, -1.7e38, 1.7e38, true},
        {"empty in x", 20, 20, 10, 20, -1e27, 1e27, false},
        {"inverted in y", 10, 20, 30, 20, -1e27, 1e27, false},
        {"inverted in z", 10, 20, 10, 20, 5, 1, false},
        {"beginning right of the plot", 100, 120, 10, 20, -1e27, 1e27, false},
        {"beginning above the plot", 10, 20, 150, 160, -1e27, 1e27, false},
        {"not a number", std::nan(""), 20, 10, 20, -1e27, 1e27, false},
    };
    for (const box_case& c : cases) {
        // A new clipper for each case means clip_x_max starts at 0. The refused cases all pass a
        // non-zero x_max, so a box stored before it was checked would show up here.
        TClipVsk clipper(source, path("unused.vs6"));
        EXPECT_EQ(clipper.set_clip_box(c.x_min, c.x_max, c.y_min, c.y_max, c.z_min, c.z_max), c.accepted) << c.what;
        if (!c.accepted) EXPECT_EQ(clipper.clip_x_max, 0) << c.what << ": the box is left as it was";
    }
    EXPECT_FALSE(std::filesystem::exists(path("unused.vs6"))) << "a clipper that is not finished writes nothing";

    // Must be in place before the call below, because it collects the message that the refusal
    // shows. The x limits there run from 50 down to 40.
    message_scope messages;
    EXPECT_TRUE(clip_plot_to_rectangle(source, 50, 0, 40, 10, path("refused.vs6")).empty());
    EXPECT_FALSE(std::filesystem::exists(path("refused.vs6")));
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().back().find("Invalid clipping points."), std::string::npos);
    EXPECT_TRUE(clip_plot_to_rectangle(path("missing.vs6"), 0, 0, 10, 10, path("none.vs6")).empty());
    EXPECT_FALSE(std::filesystem::exists(path("none.vs6")));
}

} // namespace
