// The plot object base: point storage, boxes, handles and the plane
// geometry of the hit tests, with values worked by hand.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

#include "plotfile/plot_object_base.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/shape_objects.h"
#include "tests/plotfile/plot_objects_test_support.h"

using namespace plot_objects_test;

namespace {

// A kind that keeps the base's behaviour wherever the base has one.
struct plain_object : TVSBase {
    using TVSBase::TVSBase;
    // These overrides do nothing, so the points, bounds, handles and moves that the tests see come
    // from TVSBase itself.
    const char* ClassName() const override { return "plain_object"; }
    bool LoadFromRecord(std::string_view) override { return true; }
    bool WriteTo(g_primal_object&) override { return false; }
    void WriteStyleDefaults(TCustomDefaults&) override {}
    void ReadStyleDefaults(TCustomDefaults&) override {}
    void Draw(vsk2can_object&) override {}
    void BeginResize(vsk2can_object&) override {}
    void DragHandle(rubber_overlay&, int, int, int) override {}
    void EndResize(int, double, double) override {}
};

} // namespace

TEST(PlotObjectBase, AddPointSkipsOnlyARepeatOfTheLastPoint)
{
    struct step {
        xy_point p;
        int result;  // the index returned
        int count;   // Count afterwards
    };
    // The rows run on one object, so each result depends on the points the earlier rows left
    // behind.
    const std::vector<step> steps = {
        {{1, 1}, 0, 1},
        {{1, 1}, 0, 1},   // the same as the last: not stored
        {{2, 1}, 1, 2},
        {{1, 1}, 2, 3},   // equal to an earlier, not the last: stored
        {{1, 1 + 1e-12}, 3, 4},  // equality is exact
    };
    plain_object o(0, nullptr);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(o.AddPoint(steps[i].p), steps[i].result) << "step " << i;
        EXPECT_EQ(o.Count, steps[i].count) << "step " << i;
    }
    // The tiny difference is kept in the stored point: 1e-12 is far above the spacing of doubles
    // near 1, so neither the comparison nor the storage rounds it away.
    EXPECT_EQ(o.GetPoint(3).y, 1 + 1e-12);
}

TEST(PlotObjectBase, PointArraysGrowGeometrically)
{
    // capacity after n points: 4, then doubling.
    const std::vector<std::pair<int, size_t>> cases = {{1, 4},     {4, 4},     {5, 8},      {64, 64},
                                                       {65, 128}, {129, 256}, {1000, 1024}};
    for (const auto& [n, capacity] : cases) {
        plain_object o(0, nullptr);
        // Each point gets its own x, because AddPoint does not store a repeat of the last point
        // and Count would stay at 1.
        for (int i = 0; i < n; ++i) o.AddPoint({static_cast<double>(i), 0});
        EXPECT_EQ(o.Count, n);
        // Points.size() is the room allocated, Count the points in use. For example the fifth
        // point doubles 4 to 8, and 1000 points need eight doublings, to 1024.
        EXPECT_EQ(o.Points.size(), capacity) << n << " points";
        EXPECT_EQ(o.GetPoint(n - 1).x, n - 1);
    }
}

TEST(PlotObjectBase, BoundsOfNoPointsOnePointAndManyPoints)
{
    TVskList owner(false);
    // The reset puts XMin at 1e27, a start value that any ordinary point lowers, so finding it
    // unchanged below shows that nothing was merged in. The owner is declared before the object
    // and so outlives it.
    owner.ResetExtents();
    plain_object o(0, &owner);
    o.UpdateBounds(1.0);
    EXPECT_EQ(o.Bounds, empty_world_rect());
    EXPECT_TRUE(o.IsEmpty());
    EXPECT_EQ(owner.XMin, 1e27) << "an empty object does not touch its owner's extents";

    o.AddPoint({5, 7});
    o.UpdateBounds(1.0);
    EXPECT_EQ(o.Bounds, (world_rect{5, 7, 5, 7}));
    EXPECT_FALSE(o.IsEmpty());
    // With a single point the box has no size and all four corners lie at (5, 7), within the
    // tolerance of 0.1.
    EXPECT_EQ(o.HitHandle(0.1, 0.1, 5, 7), 0) << "the four handles coincide; the first wins";

    o.AddPoint({-3, 10});
    o.AddPoint({8, -2});
    o.UpdateBounds(1.0);
    // A box is given as left, top, right, bottom with y growing upwards, so top is the larger y.
    // The points (5, 7), (-3, 10) and (8, -2) span x from -3 to 8 and y from -2 to 10, and
    // UpdateBounds widens the owner's extents to the same values.
    EXPECT_EQ(o.Bounds, (world_rect{-3, 10, 8, -2}));
    EXPECT_EQ(owner.XMin, -3);
    EXPECT_EQ(owner.XMax, 8);
    EXPECT_EQ(owner.YMin, -2);
    EXPECT_EQ(owner.YMax, 10);
}

TEST(PlotObjectBase, HitTestsHandlesAndRectanglesAtTheEdges)
{
    plain_object o(0, nullptr);
    o.AddPoint({0, 0});
    o.AddPoint({10, 20});
    o.UpdateBounds(1.0);
    struct hit {
        double x, y;
        bool inside;
    };
    // Points on the border count as inside, and the test has no tolerance: 0.0001 beyond an edge
    // is a miss.
    for (const hit& h : std::vector<hit>{{0, 0, true}, {10, 20, true}, {5, 10, true}, {10, 0, true},
                                        {10.0001, 5, false}, {5, -0.0001, false}, {-1, 25, false}})
        EXPECT_EQ(o.HitTest(h.x, h.y), h.inside) << h.x << ", " << h.y;

    struct handle {
        double x, y;
        int index;
    };
    // Handles run from top left over top right and bottom right to bottom left. The tolerance
    // holds on each axis and includes its limit: (0.5, 19.5) still hits handle 0, while x = 0.6
    // misses. The middle of an edge has no handle.
    for (const handle& h : std::vector<handle>{{0, 20, 0}, {10, 20, 1}, {10, 0, 2}, {0, 0, 3}, {0.5, 19.5, 0},
                                               {10.5, -0.5, 2}, {0.6, 20, -1}, {5, 20, -1}, {0, 10, -1}})
        EXPECT_EQ(o.HitHandle(0.5, 0.5, h.x, h.y), h.index) << h.x << ", " << h.y;

    EXPECT_TRUE(o.InsideRect({0, 20, 10, 0})) << "edges included";
    EXPECT_FALSE(o.InsideRect({0, 19.9, 10, 0}));

    // A hidden object answers no to each of these questions, even for a rectangle that holds it
    // completely.
    o.Visible = false;
    EXPECT_FALSE(o.HitTest(5, 10));
    EXPECT_EQ(o.HitHandle(0.5, 0.5, 0, 20), -1);
    EXPECT_FALSE(o.InsideRect({-100, 100, 100, -100}));
}

// The box is 1 wide and the tolerance in x is 2, so x = 0.5 is near both columns. Handle 0 wins
// over 1 at the top and 3 over 2 at the bottom, so the search cannot simply take the lowest index.
TEST(PlotObjectBase, ANarrowBoxPrefersTheLeftColumnOfHandles)
{
    plain_object o(0, nullptr);
    o.AddPoint({0, 0});
    o.AddPoint({1, 10});
    o.UpdateBounds(1.0);
    EXPECT_EQ(o.HitHandle(2, 0.5, 0.5, 10), 0);
    EXPECT_EQ(o.HitHandle(2, 0.5, 0.5, 0), 3);
}

TEST(PlotObjectBase, CursorsAndMoves)
{
    plain_object o(0, nullptr);
    // HandleCursor also reports through this variable what a drag from there would do: resize on a
    // handle, move for -1.
    int mode = 0;
    EXPECT_EQ(o.HandleCursor(0, mode), plot_cursor::size_nwse);
    EXPECT_EQ(mode, drag_mode_resize);
    EXPECT_EQ(o.HandleCursor(3, mode), plot_cursor::size_nesw);
    EXPECT_EQ(o.HandleCursor(-1, mode), plot_cursor::arrow);
    EXPECT_EQ(mode, drag_mode_move);

    o.AddPoint({1, 2});
    o.AddPoint({3, 5});
    o.UpdateBounds(1.0);
    // The offset is subtracted from each point: (1, 2) becomes (11, -2) and (3, 5) becomes (13,
    // 1). Bounds is right afterwards without another UpdateBounds call.
    o.EndMove(-10, 4);  // start minus end: the object goes 10 right and 4 down
    EXPECT_EQ(o.Bounds, (world_rect{11, 1, 13, -2}));
}

TEST(PlotObjectGeometry, CollinearityPolygonsAndLineDistances)
{
    EXPECT_TRUE(points_collinear({0, 0}, {1, 1}, {2, 2}, 0));
    EXPECT_FALSE(points_collinear({0, 0}, {1, 1}, {2, 2.001}, 0.0009));  // twice the area is 0.001
    EXPECT_TRUE(points_collinear({0, 0}, {1, 1}, {2, 2.001}, 0.0011));

    const xy_point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The same square with its vertices in the opposite direction; the answers must not depend on
    // the winding.
    const xy_point reversed[] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    struct inside {
        xy_point p;
        bool in;
    };
    // Edges are not treated alike: a point on the lower edge, y = 0, is inside and one on the
    // upper edge, y = 10, is outside, in both windings.
    for (const inside& c : std::vector<inside>{{{5, 5}, true}, {{-1, 5}, false}, {{11, 5}, false},
                                              {{5, 10}, false}, {{5, 0}, true}, {{0.001, 9.999}, true}}) {
        EXPECT_EQ(point_in_polygon(c.p, square, 4), c.in) << c.p.x << ", " << c.p.y;
        EXPECT_EQ(point_in_polygon(c.p, reversed, 4), c.in) << "reversed " << c.p.x << ", " << c.p.y;
    }
    EXPECT_FALSE(point_in_polygon({5, 5}, square, 2)) << "fewer than three vertices";

    // The line y = x: the point (0, 2) lies sqrt(2) from it, on the left.
    EXPECT_NEAR(line_distance({0, 0}, {1, 1}, {0, 2}), std::sqrt(2.0), 1e-12);
    // Swapping the ends turns the line round, so the same point is now on its right and the
    // distance is negative.
    EXPECT_NEAR(line_distance({1, 1}, {0, 0}, {0, 2}), -std::sqrt(2.0), 1e-12);
    // The square root of 2 is about 1.41421, between the two tolerances tried here.
    EXPECT_TRUE(point_near_line({0, 0}, {1, 1}, {0, 2}, 1.4143));
    EXPECT_FALSE(point_near_line({0, 0}, {1, 1}, {0, 2}, 1.4142));
    EXPECT_FALSE(point_near_line({3, 3}, {3, 3}, {3, 3}, 1)) << "a segment of no length is never near";
}

TEST(PlotObjectGeometry, SegmentSpansOfFlatSteepAndSlantedSegments)
{
    struct span {
        xy_point a, b, p;
        bool within;
    };
    // This asks just whether the point lies alongside the segment, not how far off it is: (50, 40)
    // passes though it is far from the line. The distance is the job of point_near_line. On a
    // slanted segment both axes count, so (5, 11) fails by its y, and the end points are included.
    const std::vector<span> cases = {
        {{0, 0}, {100, 5}, {50, 40}, true},     // nearly horizontal: only x counts
        {{0, 0}, {100, 5}, {101, 2}, false},
        {{0, 0}, {5, 100}, {40, 50}, true},     // nearly vertical: only y counts
        {{0, 0}, {5, 100}, {2, -1}, false},
        {{0, 0}, {10, 10}, {5, 5}, true},       // slanted: both
        {{0, 0}, {10, 10}, {5, 11}, false},
        {{0, 0}, {10, 10}, {10, 10}, true},
    };
    for (const span& s : cases) EXPECT_EQ(point_within_segment_span(s.a, s.b, s.p), s.within) << s.p.x << ", " << s.p.y;
}

TEST(PlotObjectBase, AHandleMarkDrawnTwiceLeavesTheCanvasAsItWas)
{
    image_renderer r(60, 60, 0, 0, 96);  // one diagram unit per pixel
    // A coloured page with a black line gives the mark more than a plain white ground to restore.
    r.image.fill(QColor(30, 140, 200));
    QPainter& p = *r.painter;
    p.setPen(Qt::black);
    p.drawLine(0, 30, 59, 30);
    // A copy with its own pixels, which the painting that follows leaves alone. Each pass restores
    // the image, so the one picture serves all four combinations of vertex and first.
    const QImage before = r.image.copy();
    plain_object o(0, nullptr);
    for (bool vertex : {false, true})
        for (bool first : {false, true}) {
            o.DrawHandleMark(*r.renderer, {29, 29}, first, vertex);
            EXPECT_NE(r.image, before) << "the mark shows";
            o.DrawHandleMark(*r.renderer, {29, 29}, first, vertex);
            EXPECT_EQ(r.image, before) << "vertex " << vertex << " first " << first;
        }
}

TEST(PlotObjectBase, HandleMarksTakeTheirColoursAndShapes)
{
    // On black, not-xor shows the inverse of the mark's colour.
    image_renderer r(60, 60, 0, 0, 96);
    // Not-xor with black, which is 0, leaves the inverse of the mark's colour: red (255, 0, 0)
    // shows as (0, 255, 255). The three marks stand apart, since an overlap would combine their
    // colours.
    r.image.fill(Qt::black);
    plain_object o(0, nullptr);
    o.DrawHandleMark(*r.renderer, {20, 20}, false, false);
    const int cx = r.renderer->x_to_device(20), cy = r.renderer->y_to_device(20);
    EXPECT_EQ(r.image.pixelColor(cx, cy), QColor(0, 255, 255)) << "red, inverted";
    // The corner of the mark tells the two shapes apart: the centre is filled in both, but an
    // ellipse does not reach its corner.
    EXPECT_EQ(r.image.pixelColor(cx - handle_half_size, cy - handle_half_size), QColor(0, 255, 255))
        << "a rectangle fills its corner";
    o.DrawHandleMark(*r.renderer, {40, 40}, false, true);
    const int vx = r.renderer->x_to_device(40), vy = r.renderer->y_to_device(40);
    EXPECT_EQ(r.image.pixelColor(vx, vy), QColor(255, 0, 255)) << "green, inverted";
    EXPECT_EQ(r.image.pixelColor(vx - handle_half_size, vy - handle_half_size), QColor(Qt::black))
        << "an ellipse leaves its corner";
    // A first vertex: red xor 0xFFFF is green (Windows order), inverted.
    o.DrawHandleMark(*r.renderer, {20, 45}, true, false);
    EXPECT_EQ(r.image.pixelColor(r.renderer->x_to_device(20), r.renderer->y_to_device(45)), QColor(255, 0, 255));
}

TEST(PlotObjectBase, HandlesAreTheFourCornersInOrderAndNoneWhenEmptyOrHidden)
{
    image_renderer r(100, 100, 0, 0, 96);
    r.image.fill(Qt::black);
    plain_object o(0, nullptr);
    o.DrawHandles(*r.renderer, false);
    // Looks through the whole image for the colour a red mark gives on black, so a handle drawn
    // anywhere would be found.
    EXPECT_TRUE(plotfile_test::pixels_of(r.image, QColor(0, 255, 255)).empty()) << "no points, no handles";
    o.AddPoint({20, 20});
    o.AddPoint({70, 60});
    o.UpdateBounds(1.0);
    o.Visible = false;
    o.DrawHandles(*r.renderer, false);
    EXPECT_TRUE(plotfile_test::pixels_of(r.image, QColor(0, 255, 255)).empty()) << "hidden, no handles";
    o.Visible = true;
    o.DrawHandles(*r.renderer, false);
    // The corners of the box 20..70 by 20..60, top left first. They go through the renderer's own
    // mapping from diagram units to pixels.
    for (const xy_point& corner : std::vector<xy_point>{{20, 60}, {70, 60}, {70, 20}, {20, 20}})
        EXPECT_EQ(r.image.pixelColor(r.renderer->x_to_device(corner.x), r.renderer->y_to_device(corner.y)),
                  QColor(0, 255, 255));
}

TEST(PlotObjectBase, RubberBandsOfAMove)
{
    image_renderer r(100, 100, 0, 0, 96);
    plain_object o(0, nullptr);
    o.AddPoint({10, 10});
    o.AddPoint({30, 40});
    o.UpdateBounds(1.0);
    o.BeginMove(*r.renderer);
    // Device y grows downwards, so the top of the rectangle comes from the larger diagram y, 40,
    // and the bottom from 10.
    const device_rect start{r.renderer->x_to_device(10), r.renderer->y_to_device(40), r.renderer->x_to_device(30),
                            r.renderer->y_to_device(10)};
    EXPECT_EQ(o.StartRect, start);
    ASSERT_EQ(r.renderer->overlay.figures().size(), 1u);
    // The shift is in device pixels and counts from StartRect: 5 to the right and 3 up, with the
    // size unchanged.
    o.DragMove(r.renderer->overlay, 5, -3);
    ASSERT_EQ(r.renderer->overlay.figures().size(), 1u) << "the old band is replaced";
    const device_rect moved{start.left + 5, start.top - 3, start.right + 5, start.bottom - 3};
    EXPECT_EQ(r.renderer->overlay.figures()[0].rect, moved);
    EXPECT_EQ(o.DragRect, moved);
}
