// The canvas renderer against a recording canvas: which device calls
// each primitive makes, with which points, pens and brushes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "plotfile/pattern_library.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/text_metrics.h"
#include "tests/plotfile/canvas_recording.h"
#include "tests/plotfile/plot_objects_test_support.h"

using namespace canvas_test;
using plot_objects_test::lt;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

// A renderer over a recording device of 1000 x 1000 pixels: one diagram
// unit an inch, 96 pixels an inch on both axes, the lower-left corner at
// the origin, the clip rectangle the whole device.
struct recorded {
    recording_device device{1000, 1000};
    std::unique_ptr<vsk2can_object> renderer;
    std::unique_ptr<QPainter> painter;

    explicit recorded(const std::string& patterns = plot_objects_test::pattern_file())
    {
        renderer = std::make_unique<vsk2can_object>(patterns, plot_objects_test::symbol_file());
        renderer->horizontal_scale = renderer->vertical_scale = 1;
        renderer->pixels_per_inch = 96;
        renderer->logical_pixels_per_inch = 96;
        renderer->clip_rect = {0, 0, 1000, 1000};
        painter = std::make_unique<QPainter>(&device);
        renderer->set_canvas(painter.get());
    }
    ~recorded()
    {
        renderer->set_canvas(nullptr);
        painter->end();
    }
    std::vector<device_call>& calls() { return device.calls(); }
};

QPoint dev(const vsk2can_object& r, double x, double y) { return {r.x_to_device(x), r.y_to_device(y)}; }

} // namespace

TEST(CanvasTransform, WorldToDeviceRoundsHalvesToEvenAndHoldsOverflow)
{
    struct row {
        double x, min_x, scale, offset, ppi;
        int32_t expected;
    };
    const double big = 1e12;
    const row rows[] = {
        {0, 0, 100, 0, 76, 1},               // the lower-left corner is one pixel in
        {100, 0, 100, 0, 76, 77},            // one inch
        {150, 50, 100, 0, 76, 77},           // measured from the plot's minimum
        {0, 0, 100, 1, 76, 77},              // an inch of offset
        {2.5, 0, 1, 0, 1, 3},                // 2.5 rounds to 2
        {3.5, 0, 1, 0, 1, 5},                // 3.5 rounds to 4
        {-0.5, 0, 1, 0, 1, 1},               // -0.5 rounds to 0
        {big, 0, 1, 0, 96, 1073741825},      // held at 1073741823.5, rounded to 1073741824
        {-big, 0, 1, 0, 96, -1073741823},    // held at -1073741823.5
        {nan_value, 0, 1, 0, 96, 1073741825},  // not a number: held high
        {5, 0, 0, 0, 96, 1073741825},        // zero scale: +infinity
        {-5, 0, 0, 0, 96, -1073741823},      // zero scale: -infinity
        {0, 0, 0, 0, 96, 1073741825},        // zero scale at the corner: 0/0
    };
    recorded r;
    for (const row& c : rows) {
        r.renderer->plot_min_x = c.min_x;
        r.renderer->horizontal_scale = c.scale;
        r.renderer->horizontal_offset = c.offset;
        r.renderer->pixels_per_inch = c.ppi;
        EXPECT_EQ(r.renderer->x_to_device(c.x), c.expected) << "x " << c.x << " scale " << c.scale;
    }

    // y counts down from the bottom of the clip rectangle.
    struct y_row {
        double y, scale, offset, ppi, y_ppi;
        int32_t bottom;
        int32_t expected;
    };
    const y_row y_rows[] = {
        {0, 100, 0, 76, 0, 1000, 999},
        {100, 100, 0, 76, 0, 1000, 923},
        {100, 100, 0, 76, 150, 1000, 849},  // its own pixels per inch
        {0, 100, 0.5, 76, 0, 500, 461},     // 38 pixels of offset
        {big, 1, 0, 96, 0, 1000, 1000 - 1073741824 - 1},
        {-big, 1, 0, 96, 0, 1000, 1000 + 1073741824 - 1},
    };
    for (const y_row& c : y_rows) {
        r.renderer->vertical_scale = c.scale;
        r.renderer->vertical_offset = c.offset;
        r.renderer->pixels_per_inch = c.ppi;
        r.renderer->vertical_pixels_per_inch = c.y_ppi;
        r.renderer->clip_rect = {0, 0, 1000, c.bottom};
        EXPECT_EQ(r.renderer->y_to_device(c.y), c.expected) << "y " << c.y;
    }
}

TEST(CanvasTransform, PenWidthsScaleByMulDiv)
{
    struct row {
        int32_t width;
        double y_ppi;
        int32_t logical;
        int32_t expected;
    };
    const row rows[] = {
        {1, 96, 96, 1},   {1, 300, 96, 3},  // 3.125
        {5, 300, 96, 16},                    // 15.625
        {3, 48, 96, 2},                      // 1.5: halves away from zero
        {1, 48, 96, 1},                      // 0.5 gives 1
        {0, 300, 96, 1},                     // at least one pixel
        {-3, 48, 96, 1},                     // -2, then at least 1
        {4, 96, 0, 1},                       // no logical resolution: MulDiv fails with -1
        {2147483647, 600, 96, 1},            // the product does not fit: -1
    };
    recorded r;
    for (const row& c : rows) {
        r.renderer->pixels_per_inch = c.y_ppi;
        r.renderer->logical_pixels_per_inch = c.logical;
        EXPECT_EQ(r.renderer->device_pen_width(c.width), c.expected) << c.width << " at " << c.y_ppi;
    }
}

TEST(CanvasTransform, AReplayTakesTheClipRectangleFromTheCanvasOnlyWhenAsked)
{
    const std::string folder = test_env::make_folder("canvas_clip");
    const std::string plot = folder + "one_line.vs6";
    {
        g_primal_object w(plot_objects_test::pattern_file(), plot_objects_test::symbol_file());
        w.begin_plot(plot);
        w.write_line(0, lt(0, 1, 255), 0, 0, 1, 1, true);
        w.finish();
    }
    recording_device device(640, 480);
    QPainter painter(&device);
    vsk2can_object renderer(plot_objects_test::pattern_file(), plot_objects_test::symbol_file());
    renderer.set_canvas(&painter);
    EXPECT_EQ(renderer.clip_rect.top, -99) << "taken from the canvas by default";
    renderer.file_name = plot;
    EXPECT_FALSE(renderer.replay());
    EXPECT_EQ(renderer.clip_rect, (device_rect{0, 0, 640, 480}));
    EXPECT_EQ(renderer.plot_min_x, 0) << "the file's lower-left corner";

    renderer.clip_rect = {10, 20, 300, 200};
    EXPECT_FALSE(renderer.replay());
    EXPECT_EQ(renderer.clip_rect, (device_rect{10, 20, 300, 200})) << "a caller's rectangle is kept";
    EXPECT_EQ(renderer.y_to_device(0), 199);
    renderer.set_canvas(nullptr);
    painter.end();
}

TEST(CanvasLines, CoincidentEndsAreAPixelBelowWidthEightAndADiscFromIt)
{
    struct row {
        int32_t width;
        int32_t radius;  // 0: one pixel
    };
    const row rows[] = {{1, 0}, {7, 0}, {8, 1}, {15, 1}, {16, 2}, {40, 5}};
    for (const row& c : rows) {
        recorded r;
        r.renderer->draw_line(0, lt(0, c.width, 0x0000FF), 2, 3, 2, 3);
        const QPoint p = dev(*r.renderer, 2, 3);
        ASSERT_EQ(r.calls().size(), 1u) << "width " << c.width;
        const device_call& call = r.calls()[0];
        if (c.radius == 0) {
            EXPECT_EQ(call.kind, "points");
            EXPECT_EQ(call.points, std::vector<QPoint>{p});
            EXPECT_EQ(call.pen.color(), QColor(255, 0, 0));
            EXPECT_EQ(call.pen.width(), 1);
        } else {
            EXPECT_EQ(call.kind, "ellipse") << "width " << c.width;
            EXPECT_EQ(call.rect, QRect(p.x() - c.radius, p.y() - c.radius, 2 * c.radius, 2 * c.radius));
            EXPECT_EQ(call.brush.style(), Qt::SolidPattern);
            EXPECT_EQ(call.brush.color(), QColor(255, 0, 0));
        }
        EXPECT_EQ(r.painter->pen().color(), QColor(Qt::black)) << "the pen goes back to black";
        EXPECT_EQ(r.painter->pen().width(), 1);
        EXPECT_EQ(r.painter->brush().style(), Qt::NoBrush);
    }
}

TEST(CanvasLines, LinesRunThereAndBackAndPointRunsEndOnTheirLastPixel)
{
    recorded r;
    r.renderer->draw_line(0, lt(1, 2, 0x00FF00), 1, 1, 4, 2);
    ASSERT_EQ(r.calls().size(), 1u);
    const QPoint a = dev(*r.renderer, 1, 1), b = dev(*r.renderer, 4, 2);
    EXPECT_EQ(r.calls()[0].kind, "polyline");
    EXPECT_EQ(r.calls()[0].points, (std::vector<QPoint>{a, b, a}));
    EXPECT_EQ(r.calls()[0].pen.style(), Qt::DashLine);
    EXPECT_EQ(r.calls()[0].pen.width(), 2);

    // A run of points: lines in order, then back to the one before the last.
    r.calls().clear();
    for (int i = 0; i < 5; ++i) r.renderer->points.Add({double(i), double(i % 2)});
    r.renderer->draw_point_run(lt(0, 1, 0), 1, 4);
    ASSERT_EQ(r.calls().size(), 1u);
    std::vector<QPoint> expected;
    for (int i = 1; i <= 4; ++i) expected.push_back(dev(*r.renderer, i, i % 2));
    expected.push_back(dev(*r.renderer, 3, 1));
    EXPECT_EQ(r.calls()[0].points, expected);
}

TEST(CanvasShapes, CirclesTallerThanWideAreDrawnRoundAtTheHorizontalDiameter)
{
    recorded r;
    r.renderer->vertical_scale = 0.5;  // twice as tall as wide
    r.renderer->draw_circle(0, {3, 3}, circle_fields{.Radius = 1, .Filled = true, .Border = false}, 0x00FFFF);
    ASSERT_EQ(r.calls().size(), 1u);
    const device_call& round = r.calls()[0];
    const int width = r.renderer->x_to_device(4) - r.renderer->x_to_device(2);
    EXPECT_EQ(round.kind, "ellipse");
    EXPECT_EQ(round.rect.width(), width);
    EXPECT_EQ(round.rect.height(), width) << "squared about its centre";
    const int centre = (r.renderer->y_to_device(4) + r.renderer->y_to_device(2)) / 2;
    EXPECT_EQ(round.rect.top(), centre - width / 2);
    EXPECT_EQ(round.brush.color(), QColor(255, 255, 0));
    EXPECT_EQ(round.pen.color(), QColor(255, 255, 0)) << "no border: the pen is the fill colour";

    r.calls().clear();
    r.renderer->vertical_scale = 2;  // wider than tall: stays an ellipse
    r.renderer->draw_circle(0, {3, 3}, circle_fields{.Radius = 1, .Filled = false, .Border = true,
                                                     .BorderStyle = lt(0, 3, 0)}, 0x00FFFF);
    ASSERT_EQ(r.calls().size(), 1u);
    EXPECT_EQ(r.calls()[0].rect.width(), width);
    EXPECT_EQ(r.calls()[0].rect.height(), r.renderer->y_to_device(2) - r.renderer->y_to_device(4));
    EXPECT_EQ(r.calls()[0].brush.style(), Qt::NoBrush);
    EXPECT_EQ(r.calls()[0].pen.width(), 3);
}

TEST(CanvasShapes, PolygonsOfMoreThan16384PointsAreFilledAsTriangles)
{
    for (const int n : {16384, 16385}) {
        recorded r;
        // A circle of radius 4 inches: 384 pixels, every point distinct.
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            r.renderer->points.Add({5 + 4 * std::cos(a), 5 + 4 * std::sin(a)});
        }
        r.renderer->draw_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .BackgroundColour = 0xFF,
                                                                  .Border = true});
        const std::vector<device_call> polygons = r.device.of_kind("polygon");
        const std::vector<device_call> outlines = r.device.of_kind("polyline");
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(outlines[0].points.size(), size_t(n) + 1) << "the outline closes on its first point";
        EXPECT_EQ(r.renderer->points.Count(), 0) << "the point list is cleared";
        if (n == 16384) {
            ASSERT_EQ(polygons.size(), 1u);
            EXPECT_EQ(polygons[0].points.size(), 16384u);
            EXPECT_TRUE(polygons[0].odd_even) << "the alternate fill rule";
            continue;
        }
        // The points are rounded to pixels, so some become collinear: no
        // triangle from them, but the triangles still cover the polygon.
        ASSERT_GT(polygons.size(), 1000u);
        double area = 0;
        for (const device_call& t : polygons) {
            ASSERT_EQ(t.points.size(), 3u);
            EXPECT_EQ(t.brush.color(), QColor(255, 0, 0));
            const QPoint &a = t.points[0], &b = t.points[1], &c = t.points[2];
            area += std::fabs(double(b.x() - a.x()) * (c.y() - a.y()) - double(b.y() - a.y()) * (c.x() - a.x())) / 2;
        }
        double ring = 0;
        const std::vector<QPoint>& o = outlines[0].points;
        for (size_t i = 0; i + 1 < o.size(); ++i) ring += double(o[i].x()) * o[i + 1].y() - double(o[i + 1].x()) * o[i].y();
        EXPECT_NEAR(area, std::fabs(ring) / 2, 1e-6);
    }
}

TEST(CanvasShapes, FillsOutlinesAndCulling)
{
    {
        // Two points: no fill, but the outline there and back.
        recorded r;
        r.renderer->points.Add({1, 1});
        r.renderer->points.Add({2, 2});
        r.renderer->draw_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .Border = true});
        ASSERT_EQ(r.calls().size(), 1u);
        EXPECT_EQ(r.calls()[0].kind, "polyline");
        EXPECT_EQ(r.calls()[0].points,
                  (std::vector<QPoint>{dev(*r.renderer, 1, 1), dev(*r.renderer, 2, 2), dev(*r.renderer, 1, 1)}));
    }
    {
        // A rectangle always gets its border, even filled.
        recorded r;
        r.renderer->draw_rectangle(0, 1, 1, 3, 2, rectangle_fields{.LineType = lt(0, 2, 0xFF0000), .FillBackground = true,
                                                                   .BackgroundColour = 0x00FF00});
        ASSERT_EQ(r.calls().size(), 2u);
        EXPECT_EQ(r.calls()[0].kind, "polygon");
        EXPECT_EQ(r.calls()[0].points.size(), 5u);
        EXPECT_EQ(r.calls()[0].brush.color(), QColor(0, 255, 0));
        EXPECT_EQ(r.calls()[1].kind, "polyline");
        EXPECT_EQ(r.calls()[1].points.size(), 6u);
        EXPECT_EQ(r.calls()[1].pen.color(), QColor(0, 0, 255));
        EXPECT_EQ(r.renderer->points.Count(), 0);
    }
    {
        // Outline only: the solid fill is skipped.
        recorded r;
        r.renderer->outline_only = true;
        r.renderer->draw_rectangle(0, 1, 1, 3, 2, rectangle_fields{.FillBackground = true});
        ASSERT_EQ(r.calls().size(), 1u);
        EXPECT_EQ(r.calls()[0].kind, "polyline");
    }
    // Polygons and rasters wholly outside the clip rectangle draw nothing.
    struct box {
        double x0, y0, x1, y1;
        bool drawn;
    };
    const box boxes[] = {
        {1, 1, 2, 2, true},
        {20, 1, 30, 2, false},    // right of it
        {-30, 1, -20, 2, false},  // left
        {1, 20, 2, 30, false},    // above
        {1, -30, 2, -20, false},  // below
        {-5, -5, 50, 50, true},   // around it
    };
    for (const box& b : boxes) {
        recorded r;
        r.renderer->draw_rectangle(0, b.x0, b.y0, b.x1, b.y1, rectangle_fields{.FillBackground = true});
        EXPECT_EQ(!r.calls().empty(), b.drawn) << b.x0 << " " << b.y0;
        r.calls().clear();
        r.renderer->raster_stream = "not a picture";
        r.renderer->draw_raster(0, b.x0, b.y0, b.x1, b.y1, raster_fields{.Border = true});
        EXPECT_EQ(!r.calls().empty(), b.drawn) << "raster " << b.x0 << " " << b.y0;
    }
}

TEST(CanvasShapes, TriangleAndQuadFillsHaveNoOutline)
{
    recorded r;
    r.renderer->draw_triangle_fill(0x123456, 0, 0, 0, 1, 0, 0, 1);
    r.renderer->draw_quad_fill(0x654321, 0, 0, 0, 1, 0, 1, 1, 0, 1);
    ASSERT_EQ(r.calls().size(), 2u);
    EXPECT_EQ(r.calls()[0].points.size(), 3u);
    EXPECT_EQ(r.calls()[0].pen.style(), Qt::NoPen);
    EXPECT_EQ(r.calls()[0].brush.color(), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(r.calls()[1].points.size(), 4u);
    EXPECT_EQ(r.calls()[1].points[2], dev(*r.renderer, 1, 1));
    EXPECT_EQ(r.painter->pen().style(), Qt::SolidLine);
    EXPECT_EQ(r.painter->brush().style(), Qt::NoBrush);
}

namespace {

// A pattern library of three records: 0 empty, 1 one horizontal stroke
// across a 10 x 10 cell, 2 a cell of no width.
std::string hatch_library()
{
    const std::string file = test_env::make_folder("canvas_hatch") + "hatch.pat";
    std::vector<TPatternRec> records(3);
    records[1].segment_count = 1;
    records[1].cell_width = records[1].cell_height = 10;
    records[1].segments[0] = {0, 0, 10, 0};
    records[2] = records[1];
    records[2].cell_width = 0;
    save_pattern_library(file, records);
    return file;
}

// The square (0, 0) - (95, 95) hatched with the pattern; one diagram unit
// is 4 pixels, the plot 300 x 400 units (a diagonal of 500).
std::vector<device_call> hatch_lines(int pattern, double density, double exaggeration = 1)
{
    recorded r(hatch_library());
    r.renderer->horizontal_scale = r.renderer->vertical_scale = 1;
    r.renderer->pixels_per_inch = 4;
    r.renderer->extents.x_min = 0;
    r.renderer->extents.x_max = 300;
    r.renderer->extents.y_min = 0;
    r.renderer->extents.y_max = 400;
    r.renderer->vertical_exaggeration = exaggeration;
    for (const xy_point p : {xy_point{0, 0}, xy_point{95, 0}, xy_point{95, 95}, xy_point{0, 95}})
        r.renderer->points.Add(p);
    r.renderer->draw_polyfill(0, lt(0, 1, 0), polyfill_fields{.Border = false, .PatternFill = true,
                                                              .PatternNumber = int16_t(pattern),
                                                              .PatternLineType = lt(0, 1, 0x0000FF),
                                                              .PatternSize = density});
    return r.device.of_kind("polyline");
}

} // namespace

TEST(CanvasHatching, PatternCellsAreLaidInWorldUnitsAndClippedToThePolygon)
{
    // Density 1: a pattern unit is 0.002 * 500 = 1 world unit, a cell 10.
    // Rows start 0.51 of a cell below the polygon: y = -5.1 (outside),
    // 4.9, ..., 94.9; cells at x = 0, 10, ..., 90, the last cut at 95.
    const std::vector<device_call> lines = hatch_lines(1, 1);
    ASSERT_EQ(lines.size(), 100u);
    recorded r;
    r.renderer->pixels_per_inch = 4;
    EXPECT_EQ(lines.front().points[0], dev(*r.renderer, 0, 4.9));
    EXPECT_EQ(lines.front().points[1], dev(*r.renderer, 10, 4.9));
    EXPECT_EQ(lines.back().points[0], dev(*r.renderer, 90, 94.9));
    EXPECT_EQ(lines.back().points[1], dev(*r.renderer, 95, 94.9)) << "clipped at the polygon's edge";
    EXPECT_EQ(lines.front().pen.color(), QColor(255, 0, 0));

    // An exaggeration of 2 halves the cell height: rows 4.95 units apart...
    EXPECT_EQ(hatch_lines(1, 1, 2).size(), 190u);  // 19 rows (2.45 .. 92.45) of 10 cells
    // ...and no hatching when one cell is larger than the polygon, the
    // number is outside 0..250 or beyond the library, the pattern is
    // empty or its cell has no width.
    EXPECT_TRUE(hatch_lines(1, 1000).empty());
    EXPECT_TRUE(hatch_lines(251, 1).empty());
    EXPECT_TRUE(hatch_lines(-1, 1).empty());
    EXPECT_TRUE(hatch_lines(7, 1).empty());
    EXPECT_TRUE(hatch_lines(0, 1).empty());
    EXPECT_TRUE(hatch_lines(2, 1).empty());
    EXPECT_TRUE(hatch_lines(1, 0).empty()) << "a density of 0 gives cells of no size";
}

TEST(CanvasText, BearingsTurnTheTextAndAlignmentsMoveItAlongItsLine)
{
    const plot_measuring_font& font = plot_measuring_font::instance();
    ASSERT_TRUE(font.ok()) << font.error();
    struct row {
        double bearing;
        QPointF direction;  // of the baseline on the device
    };
    const row rows[] = {{90, {1, 0}}, {0, {0, -1}}, {180, {0, 1}}};
    for (const row& c : rows)
        for (const int align : {0, 1, 2}) {
            recorded r;
            // Vertical alignment 3 leaves the anchor where it is.
            r.renderer->draw_text(0, align, 4, 5, 0.25, c.bearing, 3, 0x0000FF, false, 0, "Clay");
            const std::vector<device_call> texts = r.device.of_kind("text");
            ASSERT_EQ(texts.size(), 1u);
            const device_call& t = texts[0];
            EXPECT_EQ(t.text, "Clay");
            const QPointF origin = t.transform.map(QPointF(0, 0));
            EXPECT_EQ(origin, QPointF(dev(*r.renderer, 4, 5))) << "bearing " << c.bearing;
            const QPointF along = t.transform.map(QPointF(1, 0)) - origin;
            EXPECT_NEAR(along.x(), c.direction.x(), 1e-9) << "bearing " << c.bearing;
            EXPECT_NEAR(along.y(), c.direction.y(), 1e-9) << "bearing " << c.bearing;
            // 0.25 inch at 96 pixels: 24, drawn at round(24 - 0.5) = 24.
            EXPECT_EQ(t.font.pixelSize(), 24);
            const double width = double(font.text_width("Clay", 24));
            EXPECT_DOUBLE_EQ(t.text_position.x(), -width * align / 2) << "alignment " << align;
            EXPECT_DOUBLE_EQ(t.text_position.y(), font.metrics(24).ascent) << "the anchor is the cell's top";
            EXPECT_EQ(t.pen.color(), QColor(255, 0, 0));
        }

    // An alignment outside 0..2 keeps the one last set.
    recorded r;
    r.renderer->draw_text(0, 2, 4, 5, 0.25, 90, 3, 0, false, 0, "Clay");
    r.renderer->draw_text(0, 7, 4, 5, 0.25, 90, 3, 0, false, 0, "Clay");
    const std::vector<device_call> texts = r.device.of_kind("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].text_position.x(), texts[0].text_position.x());
}

TEST(CanvasText, OnlyTextsThatReachTheDeviceAreDrawn)
{
    // The device is 1000 pixels square, 96 pixels an inch from the lower
    // left: about 10.4 diagram units across. "Clay" at 0.25 is about 40
    // pixels wide; bearing 90 runs to the right, 0 upwards.
    struct row {
        const char* what;
        double x, y, bearing;
        bool drawn;
    };
    const row rows[] = {
        {"inside", 4, 5, 90, true},
        {"crossing the left edge", -0.2, 5, 90, true},
        {"crossing the top edge, turned upwards", 4, 10.3, 0, true},
        {"wholly left of the device", -2, 5, 90, false},
        {"wholly above it", 4, 12, 90, false},
        {"wholly right of it, turned", 12, 5, 45, false},
    };
    for (const row& c : rows) {
        recorded r;
        r.renderer->draw_text(0, 0, c.x, c.y, 0.25, c.bearing, 3, 0, true, 0xFFFFFF, "Clay");
        EXPECT_EQ(r.device.of_kind("text").size(), c.drawn ? 1u : 0u) << c.what;
    }
}

TEST(CanvasText, HeightsFollowTheChosenScaleAndTheExaggeration)
{
    struct row {
        double x_scale, y_scale, exaggeration;
        bool by_x;
        int pixels;
    };
    // t = 96 * height / scale (divided by an exaggeration below 1); the
    // font takes round(t * k - 0.5), k = (96 / y scale) / (96 / x scale)
    // when that is below 1.
    const row rows[] = {
        {1, 1, 1, false, 24},    // t 24
        {0.5, 1, 1, false, 12},  // k 0.5: round(11.5) = 12
        {0.5, 1, 1, true, 24},   // t 48, k 0.5: round(23.5) = 24
        {1, 0.5, 1, false, 48},  // t 48, k 1
        {1, 1, 0.5, false, 48},  // an exaggeration below 1 enlarges
        {1, 1, 4, false, 24},    // above 1 it does not change the height
    };
    for (const row& c : rows) {
        recorded r;
        r.renderer->horizontal_scale = c.x_scale;
        r.renderer->vertical_scale = c.y_scale;
        r.renderer->vertical_exaggeration = c.exaggeration;
        r.renderer->text_height_by_x_scale = c.by_x;
        r.renderer->draw_text(0, 0, 1, 1, 0.25, 90, 0, 0, true, 0xFFFFFF, "Sand");
        const std::vector<device_call> texts = r.device.of_kind("text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].font.pixelSize(), c.pixels) << c.x_scale << " " << c.y_scale << " " << c.exaggeration;
        EXPECT_FALSE(r.device.of_kind("rects").empty() && r.device.of_kind("path").empty() &&
                     r.device.of_kind("polygon").empty())
            << "an opaque text fills its cell";
    }
}

TEST(CanvasText, ATextWhoseHeightRoundsToNothingIsSkipped)
{
    // At 96 pixels a unit the font takes round(96 * height - 0.5) pixels:
    // a caption of no height would otherwise be laid out letter by letter
    // at one pixel, and an opaque one would fill its cell.
    struct row {
        double height;
        int pixels;  // 0: nothing drawn
    };
    const row rows[] = {
        {1.6 / 96, 1},   // round(1.1) = 1
        {1.5 / 96, 1},   // round(1.0) = 1
        {1.0 / 96, 0},   // round(0.5) = 0, halves to even
        {0.3 / 96, 0},
        {1e-12, 0},
        {0.25, 24},
    };
    for (const row& c : rows) {
        recorded r;
        r.renderer->draw_text(0, 0, 4, 5, c.height, 90, 0, 0, true, 0x0000FF, "A caption of no height");
        const std::vector<device_call> texts = r.device.of_kind("text");
        if (c.pixels == 0) {
            EXPECT_TRUE(texts.empty()) << c.height;
            EXPECT_TRUE(r.device.of_kind("rects").empty()) << "no cell is filled " << c.height;
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.height;
            EXPECT_EQ(texts[0].font.pixelSize(), c.pixels) << c.height;
        }
    }
}

TEST(CanvasBadInput, AnyValueDrawsWithoutFailing)
{
    // Onto a real image: every sink with values no plot should hold.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    vsk2can_object renderer(plot_objects_test::pattern_file(), plot_objects_test::symbol_file());
    renderer.set_canvas(&painter);
    renderer.extents.x_min = renderer.extents.y_min = 0;
    renderer.extents.x_max = renderer.extents.y_max = 10;
    const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
    for (const double scale : {1.0, 0.0, -1.0, nan_value, 1e-300, huge})
        for (const double v : {0.0, nan_value, huge, -huge, inf, -inf}) {
            renderer.horizontal_scale = renderer.vertical_scale = scale;
            renderer.draw_line(0, lt(3, 5, 0), v, 0, 1, v);
            renderer.draw_line(0, lt(0, 2147483647, 0), v, v, v, v);
            renderer.draw_circle(0, {v, v}, circle_fields{.Radius = v}, 0);
            renderer.draw_circle(0, {1, 1}, circle_fields{.Radius = huge, .BorderStyle = lt(0, 100000, 0)}, 0);
            renderer.draw_text(0, 1, v, 1, v, v, 1, 0, true, 0, "x");
            renderer.draw_text(0, 1, 1, 1, 1e6, 45, 2, 0, true, 0, "big");
            renderer.draw_triangle_fill(0, 0, v, 0, 1, v, v, v);
            renderer.draw_quad_fill(0, 0, v, 0, 1, v, v, v, 0, 0);
            for (int i = 0; i < 4; ++i) renderer.points.Add({i == 1 ? v : 1.0 * i, i == 2 ? v : 1.0});
            renderer.draw_point_run(lt(0, 1, 0), -5, 100);
            renderer.draw_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .PatternFill = true,
                                                                  .PatternNumber = 3, .PatternSize = v});
            for (const int pattern : {-32768, 0, 250, 251, 32767})
                renderer.draw_rectangle(0, 0, 0, v, 5, rectangle_fields{.FillBackground = true, .PatternFill = true,
                                                                        .PatternNumber = pattern, .PatternSize = 1});
            renderer.raster_stream = std::string("\x89PNG\r\n\x1a\n broken", 16);
            renderer.draw_raster(0, 0, 0, v, v, raster_fields{.Clipped = true, .ClippingRect = {-5, 7, 1 << 30, -3}});
            renderer.raster_stream = "BM";
            renderer.draw_raster(0, -v, -v, v, v, raster_fields{});
        }
    renderer.horizontal_scale = renderer.vertical_scale = 0.01;
    // A self-crossing polygon of 40,000 random points, filled and hatched.
    uint64_t seed = 12345;
    const auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    for (int i = 0; i < 40000; ++i) renderer.points.Add({10 * next(), 10 * next()});
    renderer.draw_polyfill(0, lt(0, 1, 0), polyfill_fields{.FillBackground = true, .Border = true, .PatternFill = true,
                                                          .PatternNumber = 3, .PatternSize = 3});
    renderer.set_canvas(nullptr);
    painter.end();
    SUCCEED();
}
