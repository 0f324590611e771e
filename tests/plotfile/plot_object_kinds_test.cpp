// The object kinds: hit tests at their edges and tolerance, handles,
// moves and resizes, vertex edits, polygon normalisation and the style
// defaults each kind keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "plotfile/fill_objects.h"
#include "plotfile/line_objects.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_metrics.h"
#include "plotfile/text_object.h"
#include "tests/plotfile/plot_objects_test_support.h"

using namespace plot_objects_test;

namespace {

// A style-defaults store in memory.
struct memory_defaults : TCustomDefaults {
    // Values of each type are kept as text under "section/key". A test can therefore compare, seed
    // or erase an entry directly, whatever type it was written as.
    std::map<std::string, std::string> values;
    // The map sorts its keys and holds each one once, so it cannot show the order of writing or a
    // key written twice; this list can.
    std::vector<std::string> written;  // the keys in the order of writing
    static std::string at(const std::string& s, const std::string& k) { return s + "/" + k; }
    // The four Write methods end here, so the map and the list of written keys stay in step. A
    // test that sets an entry in values directly leaves no trace in written.
    void put(const std::string& s, const std::string& k, std::string v)
    {
        values[at(s, k)] = std::move(v);
        written.push_back(at(s, k));
    }
    bool has(const std::string& s, const std::string& k) const { return values.count(at(s, k)) > 0; }
    // A key that was never stored gives back the caller's d. Reading from an empty store therefore
    // shows the default that each kind passes in.
    std::string ReadString(const std::string& s, const std::string& k, const std::string& d) override
    {
        auto it = values.find(at(s, k));
        return it == values.end() ? d : it->second;
    }
    // std::stod throws on text that does not begin with a number, so an entry seeded by hand must
    // be numeric. The same holds for std::stoi in ReadInteger.
    double ReadFloat(const std::string& s, const std::string& k, double d) override
    {
        auto it = values.find(at(s, k));
        return it == values.end() ? d : std::stod(it->second);
    }
    int ReadInteger(const std::string& s, const std::string& k, int d) override
    {
        auto it = values.find(at(s, k));
        return it == values.end() ? d : std::stoi(it->second);
    }
    // Just the text "1" reads as true; a stored "true" would read as false.
    bool ReadBool(const std::string& s, const std::string& k, bool d) override
    {
        auto it = values.find(at(s, k));
        return it == values.end() ? d : it->second == "1";
    }
    void WriteString(const std::string& s, const std::string& k, const std::string& v) override { put(s, k, v); }
    // std::to_string writes six decimals: 1.5 is stored as "1.500000" and reads back equal, but a
    // finer fraction would come back rounded. Values compared after a round trip must fit in six
    // decimals.
    void WriteFloat(const std::string& s, const std::string& k, double v) override { put(s, k, std::to_string(v)); }
    void WriteInteger(const std::string& s, const std::string& k, int v) override { put(s, k, std::to_string(v)); }
    void WriteBool(const std::string& s, const std::string& k, bool v) override { put(s, k, v ? "1" : "0"); }
};

// Builds an object the way the tests need it: points in order through AddPoint, then its box for a
// vertical exaggeration of 1. The count can end up lower than the number of points given, as with
// a line of two equal points. Setting a radius, size or text afterwards needs another
// UpdateBounds, because the box was measured without it. The owner may be null where the test
// needs neither tolerance nor extents.
template <typename T>
std::unique_ptr<T> with_points(TVskList* owner, const std::vector<xy_point>& points)
{
    auto o = std::make_unique<T>(0, owner);
    for (const xy_point& p : points) o->AddPoint(p);
    o->UpdateBounds(1.0);
    return o;
}

// A point in diagram units with the expected answer; the text names the case in a failure message.
struct hit_case {
    const char* what;
    double x, y;
    bool hit;
};

// Runs every case twice: first for the expected answer, then with the object hidden, when none may
// hit. Visible is set back at the end, so the caller can go on using the object.
void check_hits(TVSBase& o, const std::vector<hit_case>& cases, const std::string& kind)
{
    for (const hit_case& c : cases) EXPECT_EQ(o.HitTest(c.x, c.y), c.hit) << kind << ": " << c.what;
    o.Visible = false;
    for (const hit_case& c : cases) EXPECT_FALSE(o.HitTest(c.x, c.y)) << kind << " hidden: " << c.what;
    // The pointer lies exactly on a box corner and the tolerance is huge, so being hidden is what
    // has to give the -1.
    EXPECT_EQ(o.HitHandle(1e9, 1e9, o.Bounds.left, o.Bounds.top), -1) << kind << " hidden has no handles";
    // The order is left, top, right, bottom with top above bottom, because world Y grows upwards.
    // This rectangle encloses every object used here.
    EXPECT_FALSE(o.InsideRect({-1e9, 1e9, 1e9, -1e9})) << kind << " hidden is never inside a rectangle";
    o.Visible = true;
}

} // namespace

TEST(ObjectKinds, HitTestsAtEdgesAndTolerance)
{
    TVskList owner(false);
    // Objects take the hit tolerance from their owner. A value of 1 lets the cases below be read
    // directly as distances in diagram units.
    owner.HitTolerance = 1.0;

    auto line = with_points<TVSLine>(&owner, {{0, 0}, {100, 0}});
    // The tolerance is inclusive across the line (1.0 hits, 1.01 does not) but does not lengthen
    // it: 0.5 beyond the end along the line already misses.
    check_hits(*line, {{"on the line", 50, 0, true},
                       {"within the tolerance above", 50, 1.0, true},
                       {"just beyond the tolerance", 50, 1.01, false},
                       {"at an end", 100, 0.5, true},
                       {"just beyond an end along the line", 100.5, 0, false}},
               "line");

    auto polyline = with_points<TVSPolyline>(&owner, {{0, 0}, {10, 10}, {20, 0}});
    // The second segment lies on x + y = 20. The point (15.7, 5) is 0.7 / sqrt(2), about 0.49,
    // away from it and hits; (10, 5) is about 3.5 from both segments and misses although it lies
    // in the box.
    check_hits(*polyline, {{"on the second segment", 15, 5, true},
                           {"near the second segment", 15.7, 5, true},
                           {"in the notch between the segments", 10, 5, false},
                           {"beside the box", 21.5, 0, false}},
               "polyline");

    auto polygon = with_points<TVSPolyfill>(&owner, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A polygon is hit on its area and edge without any tolerance: 10.5 is within 1 of the side
    // and still misses.
    check_hits(*polygon, {{"inside", 5, 5, true},
                          {"on the bottom edge", 5, 0, true},
                          {"outside by a hair", 10.001, 5, false},
                          {"within the tolerance outside", 10.5, 5, false}},
               "polygon");

    auto triangle = with_points<TVSPolyfill>(&owner, {{0, 0}, {10, 0}, {0, 10}});
    // The point (8, 8) lies in the box 0..10 but beyond the long side x + y = 10, so a plain box
    // test would wrongly accept it.
    check_hits(*triangle, {{"in the box, outside the triangle", 8, 8, false}, {"inside", 2, 2, true}},
               "triangle polygon");

    auto rectangle = with_points<TVSRectangle>(&owner, {{0, 10}, {20, 0}});
    // Only the frame of a rectangle is hit, not its middle. The right side is at 20, so 20.8 is
    // within the tolerance of 1 and 21.2 is not.
    check_hits(*rectangle, {{"on the top edge", 10, 10, true},
                            {"just outside the box within the tolerance", 20.8, 5, true},
                            {"in the middle", 10, 5, false},
                            {"beyond the tolerance", 21.2, 5, false}},
               "rectangle");

    // The single point of a circle is its centre. The radius is set after with_points has measured
    // the box, hence the second UpdateBounds.
    auto circle = with_points<TVSCircle>(&owner, {{0, 0}});
    circle->Radius = 5;
    circle->UpdateBounds(1.0);
    // The hit test uses the box and not the round outline: (5, 5) is about 7.07 from the centre,
    // beyond the radius of 5, and still hits. No tolerance is added, so 5.1 misses.
    check_hits(*circle, {{"centre", 0, 0, true}, {"box corner", 5, 5, true}, {"outside", 5.1, 0, false}}, "circle");

    auto symbol = with_points<TVSSymbol>(&owner, {{10, 10}});
    symbol->Width = 4;
    symbol->Height = 6;
    symbol->UpdateBounds(1.0);
    // Width 4 and height 6 around (10, 10) give a box of 8..12 by 7..13. Its edges belong to it,
    // and 12.1 is outside because no tolerance applies.
    check_hits(*symbol, {{"box edge", 12, 13, true}, {"outside", 12.1, 10, false}}, "symbol");

    auto raster = with_points<TVSRaster>(&owner, {{0, 10}, {10, 0}});
    // The point at 11 is exactly one tolerance away from the right side, which would be a hit for
    // a line but is a miss for a raster.
    check_hits(*raster, {{"middle", 5, 5, true}, {"outside", 11, 5, false}}, "raster");

    auto text = with_points<TVsText>(&owner, {{0, 0}});
    text->Text = "Sample";
    text->TextHeight = 10;
    text->UpdateBounds(1.0);
    // With the default alignment the text hangs below its anchor, so a point 0.5 above it misses
    // even though the tolerance is 1.
    check_hits(*text, {{"inside the box", 1, -1, true}, {"above the anchor", 1, 0.5, false}}, "text");

    TVSColorFill fill(0, &owner);
    // The third number of each corner is the value at that corner, not a coordinate; it plays no
    // part in the box.
    fill.AddTriangle({{0, 0, 1}, {10, 0, 2}, {0, 10, 3}});
    fill.UpdateBounds(1.0);
    // The point (9, 9) is in the box but outside the only triangle, and it hits: the fill is
    // tested by its box.
    check_hits(fill, {{"inside the box", 9, 9, true}, {"outside", 11, 1, false}}, "colour fill");
    EXPECT_EQ(fill.HitHandle(1, 1, 0, 0), -1) << "a colour fill has no handles";

    // This kind cannot be picked at all: a point inside the triangle, a corner with a wide
    // tolerance and an enclosing rectangle all give nothing, although the object is visible.
    auto passive = with_points<TVSTriangleFill>(&owner, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_FALSE(passive->HitTest(1, 1));
    EXPECT_EQ(passive->HitHandle(1, 1, 0, 0), -1);
    EXPECT_FALSE(passive->InsideRect({-100, 100, 100, -100}));
}

TEST(ObjectKinds, LineHandlesAreTheVerticesAndTheCursorFollows)
{
    auto polyline = with_points<TVSPolyline>(nullptr, {{0, 0}, {10, 10}, {20, 0}});
    // The first two arguments are the tolerance in X and Y, the next two the pointer. The pointer
    // is 0.4 from vertex 1 in both directions and hits; in the next line it is 0.6 away in X,
    // which is enough to miss.
    EXPECT_EQ(polyline->HitHandle(0.5, 0.5, 10.4, 9.6), 1);
    EXPECT_EQ(polyline->HitHandle(0.5, 0.5, 10.6, 10), -1);
    int mode = 0;
    EXPECT_EQ(polyline->HandleCursor(2, mode), plot_cursor::size_all);
    EXPECT_EQ(mode, drag_mode_resize);
    // Three vertices give handles 0 to 2. Both -1, the "no handle" answer of HitHandle, and the
    // count itself must fall back to the arrow and a move.
    for (int outside : {-1, 3}) {
        EXPECT_EQ(polyline->HandleCursor(outside, mode), plot_cursor::arrow);
        EXPECT_EQ(mode, drag_mode_move);
    }
}

TEST(ObjectKinds, DeletingVerticesKeepsAtLeastTwo)
{
    auto line = with_points<TVSPolyline>(nullptr, {{0, 0}, {10, 10}});
    // Deleting here would leave a single vertex, so the call changes nothing.
    line->DeleteVertex(0);
    EXPECT_EQ(line->Count, 2);

    auto triangle = with_points<TVSPolyfill>(nullptr, {{0, 0}, {10, 0}, {0, 10}});
    // With three vertices the valid indexes are 0 to 2; 3 and -1 are ignored instead of reaching
    // outside the points.
    triangle->DeleteVertex(3);
    triangle->DeleteVertex(-1);
    EXPECT_EQ(triangle->Count, 3);
    // The later vertices move down by one, so the former vertex 1 at (10, 0) is now the first.
    triangle->DeleteVertex(0);
    EXPECT_EQ(triangle->Count, 2);
    EXPECT_EQ(triangle->GetPoint(0).x, 10);
    g_primal_object w(pattern_file(), symbol_file());
    // The lower limit of two vertices is shared with the lines. A polygon can therefore be edited
    // down to a state that it refuses to write, and callers have to check the result of WriteTo.
    EXPECT_FALSE(triangle->WriteTo(w)) << "two vertices are no polygon";
}

TEST(ObjectKinds, PolygonsDropCollinearAndClosingVertices)
{
    struct polygon_case {
        const char* what;
        std::vector<xy_point> points;
        int count;
    };
    // In the third case one (10, 0) is a repeat and (10, 1e-8) lies on the side up to (10, 10),
    // which leaves the corners (0, 0), (10, 0) and (10, 10). In the last case the points differ by
    // 1e-9 at most, and nothing is kept, not even one vertex.
    const std::vector<polygon_case> cases = {
        {"a closing vertex", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 4},
        {"a midpoint of the first side", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 4},
        {"repeated vertices", {{0, 0}, {10, 0}, {10, 0}, {10, 1e-8}, {10, 10}}, 3},
        {"all at one point", {{3, 3}, {3, 3}, {3, 3 + 1e-9}}, 0},
    };
    for (const polygon_case& c : cases) {
        auto p = with_points<TVSPolyfill>(nullptr, c.points);
        EXPECT_EQ(p->Count, c.count) << c.what;
        if (c.count == 0) {
            EXPECT_TRUE(p->IsEmpty()) << c.what;
        }
    }
}

TEST(ObjectKinds, MovesShiftEveryKindByStartMinusEnd)
{
    struct move_case {
        const char* what;
        // A function that makes the object, not the object itself: a vector filled from a braced
        // list copies its elements, and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<TVSBase>()> make;
    };
    const std::vector<move_case> cases = {
        {"line", [] { return std::unique_ptr<TVSBase>(with_points<TVSLine>(nullptr, {{0, 0}, {4, 2}})); }},
        {"polygon",
         [] { return std::unique_ptr<TVSBase>(with_points<TVSPolyfill>(nullptr, {{0, 0}, {4, 0}, {4, 2}})); }},
        {"circle",
         [] {
             // The centre (2, 1) with radius 1 gives a box that is known only after the second
             // UpdateBounds; without it the comparison below would start from the box measured
             // before the radius was set.
             auto c = with_points<TVSCircle>(nullptr, {{2, 1}});
             c->Radius = 1;
             c->UpdateBounds(1.0);
             return std::unique_ptr<TVSBase>(std::move(c));
         }},
        {"rectangle", [] { return std::unique_ptr<TVSBase>(with_points<TVSRectangle>(nullptr, {{0, 2}, {4, 0}})); }},
        {"scale bar", [] { return std::unique_ptr<TVSBase>(with_points<TVSScalebar>(nullptr, {{0, 0}, {40, 0}})); }},
        {"symbol",
         [] {
             auto s = with_points<TVSSymbol>(nullptr, {{2, 1}});
             s->Width = 2;
             s->Height = 3;
             s->UpdateBounds(1.0);
             return std::unique_ptr<TVSBase>(std::move(s));
         }},
        {"text",
         [] {
             auto t = with_points<TVsText>(nullptr, {{2, 1}});
             t->Text = "Moved";
             t->TextHeight = 5;
             t->UpdateBounds(1.0);
             return std::unique_ptr<TVSBase>(std::move(t));
         }},
        {"colour legend",
         [] { return std::unique_ptr<TVSBase>(with_points<TVSColorLegend>(nullptr, {{0, 2}, {4, 0}})); }},
        {"text table", [] { return std::unique_ptr<TVSBase>(with_points<TVSTextTable>(nullptr, {{0, 2}, {4, 0}})); }},
        {"colour fill",
         [] {
             auto f = std::make_unique<TVSColorFill>(0, nullptr);
             f->AddTriangle({{0, 0, 7}, {4, 0, 8}, {4, 2, 9}});
             f->UpdateBounds(1.0);
             return std::unique_ptr<TVSBase>(std::move(f));
         }},
    };
    for (const move_case& c : cases) {
        std::unique_ptr<TVSBase> o = c.make();
        // A copy, since EndMove changes the object's own box.
        const world_rect before = o->Bounds;
        o->EndMove(-10, 5);  // released 10 right and 5 down of the start
        // The offset is start minus end, so it is subtracted: -10 moves right by 10 and 5 moves
        // down by 5. The line's box with left 0, top 2, right 4, bottom 0 becomes 10, -3, 14, -5.
        EXPECT_EQ(o->Bounds, (world_rect{before.left + 10, before.top - 5, before.right + 10, before.bottom - 5}))
            << c.what;
    }
    TVSColorFill fill(0, nullptr);
    fill.AddTriangle({{0, 0, 7}, {4, 0, 8}, {4, 2, 9}});
    fill.EndMove(1, 1);
    // A move shifts X and Y of the three corners; the third number is a data value, and shifting
    // it would change the colours.
    EXPECT_EQ(fill.Triangles[0].p3.z, 9) << "values stay";
}

TEST(ObjectKinds, ResizesOfEveryKind)
{
    // Offsets are start minus end in diagram units; the line kinds get
    // the new vertex position.
    auto line = with_points<TVSPolyline>(nullptr, {{0, 0}, {10, 0}, {20, 5}});
    // Vertex 1 goes to (11, 3), which is inside the box spanned by the other two vertices, so the
    // box keeps its size.
    line->EndResize(1, 11, 3);
    EXPECT_EQ(line->GetPoint(1).x, 11);
    EXPECT_EQ(line->Bounds, (world_rect{0, 5, 20, 0}));
    auto bar = with_points<TVSScalebar>(nullptr, {{0, 0}, {40, 0}});
    // Handle 1 is the end point. It is placed at (50, 10) as given, without being held to the
    // level of the start point, so the box gains a height of 10.
    bar->EndResize(1, 50, 10);
    EXPECT_EQ(bar->Bounds, (world_rect{0, 10, 50, 0})) << "a scale bar's end point goes where it is released";
    bar->DeleteVertex(0);
    EXPECT_EQ(bar->Count, 2) << "a scale bar keeps both end points";

    struct corner_case {
        int handle;
        double sx, sy;
        world_rect expected;  // of a box 0..10 x 0..20
    };
    // The handles run clockwise from the top left: 0 top-left, 1 top-right, 2 bottom-right, 3
    // bottom-left. For handle 2 with (-2, 3) the right side becomes 10 + 2 = 12 and the bottom 0 -
    // 3 = -3. In the last row the right side becomes 10 - 15 = -5, left of 0, and the two sides
    // change places.
    const std::vector<corner_case> corners = {
        {0, 2, -3, {-2, 23, 10, 0}},  // top-left dragged left and up
        {1, -2, -3, {0, 23, 12, 0}},
        {2, -2, 3, {0, 20, 12, -3}},
        {3, 2, 3, {-2, 20, 10, -3}},
        {2, 15, 0, {-5, 20, 0, 0}},  // past the opposite corner: the box is still true
    };
    for (const corner_case& c : corners) {
        // The six kinds defined by two corner points must give the same boxes. A new object is
        // made for each case because EndResize alters it.
        for (int kind = 0; kind < 6; ++kind) {
            std::unique_ptr<TVSBase> o;
            if (kind == 0) o = with_points<TVSRectangle>(nullptr, {{0, 20}, {10, 0}});
            else if (kind == 1) o = with_points<TVSRaster>(nullptr, {{0, 20}, {10, 0}});
            else if (kind == 2) o = with_points<TVSGrid>(nullptr, {{0, 20}, {10, 0}});
            else if (kind == 3) o = with_points<TVSTextTable>(nullptr, {{0, 20}, {10, 0}});
            else if (kind == 4) o = with_points<TVSPatternLegend>(nullptr, {{0, 20}, {10, 0}});
            else o = with_points<TVSColorLegend>(nullptr, {{0, 20}, {10, 0}});
            o->EndResize(c.handle, c.sx, c.sy);
            EXPECT_EQ(o->Bounds, c.expected) << o->ClassName() << " handle " << c.handle;
        }
    }

    struct circle_case {
        int handle;
        double sx, sy;
        double radius;  // from 10
    };
    // The radius changes by half the sum of both distances, and for a diagonal drag the vertical
    // direction gives the sign. Right 2 and up 4 on the top-left handle is (2 + 4) / 2 = 3
    // outward, giving 13. In the last row 30 / 2 = 15 exceeds the radius of 10, so 10 / 5 = 2 is
    // used.
    const std::vector<circle_case> circles = {
        {0, 2, 0, 11},     // top-left dragged left: grows
        {0, -2, 4, 7},     // right and down: shrinks by (2 + 4) / 2
        {0, -2, -4, 13},   // right and up: up is outward, grows
        {2, -4, 0, 12},
        {2, 30, 0, 2},     // shrinking past zero leaves a fifth of the old radius
    };
    for (const circle_case& c : circles) {
        auto o = with_points<TVSCircle>(nullptr, {{0, 0}});
        o->Radius = 10;
        o->UpdateBounds(1.0);
        o->EndResize(c.handle, c.sx, c.sy);
        EXPECT_EQ(o->Radius, c.radius) << "handle " << c.handle << " " << c.sx << ", " << c.sy;
    }

    auto symbol = with_points<TVSSymbol>(nullptr, {{0, 0}});
    symbol->Width = 4;
    symbol->Height = 6;
    // The offsets are start minus end: the width becomes 4 + 2 = 6 and the height 6 + 1 = 7.
    symbol->EndResize(1, -2, -1);  // top-right dragged 2 right and 1 up
    EXPECT_EQ(symbol->Width, 6);
    EXPECT_EQ(symbol->Height, 7);
    EXPECT_EQ(symbol->GetPoint(0).x, 0) << "the centre stays";
}

TEST(ObjectKinds, RubberBandsOfResizes)
{
    image_renderer r(200, 200, 0, 0, 96);
    auto symbol = with_points<TVSSymbol>(nullptr, {{100, 100}});
    symbol->Width = 20;
    symbol->Height = 20;
    symbol->UpdateBounds(1.0);
    // BeginResize must come first: it stores the box in device pixels as StartRect, from which the
    // expected rubber bands below are derived.
    symbol->BeginResize(*r.renderer);
    const device_rect s = symbol->StartRect;
    // The handle number stands between the X and Y distances, whereas EndResize takes it first.
    // Here the distances are pointer movement in pixels, positive to the right and downwards, not
    // start minus end.
    symbol->DragHandle(r.renderer->overlay, 5, 2, 3);  // bottom-right dragged out
    EXPECT_EQ(symbol->DragRect, (device_rect{s.left - 5, s.top - 3, s.right + 5, s.bottom + 3}))
        << "a symbol grows on both sides";
    // Moving in by 30 on both sides would turn the 20 wide symbol inside out; the band stops at 4
    // pixels.
    symbol->DragHandle(r.renderer->overlay, -30, 2, 0);
    EXPECT_EQ(symbol->DragRect.right - symbol->DragRect.left, 4);

    auto circle = with_points<TVSCircle>(nullptr, {{100, 100}});
    circle->Radius = 10;
    circle->UpdateBounds(1.0);
    circle->BeginResize(*r.renderer);
    // The symbol used the same overlay just before, so a count of one also shows that none of its
    // figures remain.
    ASSERT_EQ(r.renderer->overlay.figures().size(), 1u);
    EXPECT_EQ(r.renderer->overlay.figures()[0].kind, rubber_figure::ellipse);
    const device_rect c = circle->StartRect;
    // The sideways distance of 4 points inward and the upward distance of 2 points outward. The
    // vertical direction decides although it is the smaller one, and (4 + 2) / 2 = 3 is added on
    // every side.
    circle->DragHandle(r.renderer->overlay, 4, 0, -2);  // top-left: right but up, grows by 3
    EXPECT_EQ(circle->DragRect, (device_rect{c.left - 3, c.top - 3, c.right + 3, c.bottom + 3}));

    auto polygon = with_points<TVSPolyfill>(nullptr, {{10, 10}, {50, 10}, {30, 40}});
    polygon->BeginResize(*r.renderer);
    EXPECT_EQ(r.renderer->overlay.figures().size(), 3u) << "two segments and the closing one";
    // Vertex 0 belongs to two segments, the first one and the closing one, so both have to follow
    // the pointer. A segment's start is kept in the left of its figure and its end in the right.
    polygon->DragHandle(r.renderer->overlay, 7, 0, 0);
    const std::vector<rubber_figure>& f = r.renderer->overlay.figures();
    ASSERT_EQ(f.size(), 3u);
    const device_point v0 = polygon->DragPoints[0];
    EXPECT_EQ(v0.x, polygon->StartPoints[0].x + 7);
    EXPECT_EQ(f[0].rect.left, v0.x) << "the segment to vertex 1 starts at the dragged vertex";
    EXPECT_EQ(f[2].rect.right, v0.x) << "the closing segment from the last vertex ends there";
    polygon->EndResize(0, 12, 10);
    // The point lists live for one drag; EndResize clears them, so StartPoints and DragPoints must
    // not be read after it.
    EXPECT_TRUE(polygon->StartPoints.empty());
    EXPECT_TRUE(polygon->DragPoints.empty());

    auto rect = with_points<TVSRectangle>(nullptr, {{10, 40}, {50, 10}});
    rect->BeginResize(*r.renderer);
    const device_rect rs = rect->StartRect;
    rect->DragHandle(r.renderer->overlay, 3, 3, 4);  // bottom-left
    // Only the two sides that meet at the bottom-left handle move. Device Y grows downwards, so 4
    // is added to the bottom.
    EXPECT_EQ(rect->DragRect, (device_rect{rs.left + 3, rs.top, rs.right, rs.bottom + 4}));
}

TEST(ObjectKinds, TextBoxesFollowTheMeasuringFont)
{
    const plot_measuring_font& font = plot_measuring_font::instance();
    // The expected numbers below come from this font, so there is nothing to compare if it did not
    // load.
    ASSERT_TRUE(font.ok()) << font.error();
    // Height 10: measured at em round(10 * 256 / 9) = 284.
    const int em = 284;
    // Device units per diagram unit before rounding, about 28.44. The sizes are measured at the
    // rounded em of 284 but divided by this unrounded factor; using 28.4 instead would miss the
    // 1e-9 tolerance.
    const double m = 256.0 / 9.0;
    const device_text_metrics dm = font.metrics(em);
    // Both leadings are taken off the ascent, so the box is lower than the full line height of the
    // font.
    const double ascent = (dm.ascent - dm.internal_leading - dm.external_leading) / m;
    const double width = static_cast<double>(font.text_width("Clay", em)) / m;
    double l, t, r, b;
    // An angle of 90 is text that reads from left to right, not rotated text. With both alignments
    // 0 the anchor is the top left corner, so the bottom is negative. The four sides come back
    // through the last arguments.
    rotated_text_box("Arial", 0, 10, 90, 0, 0, "Clay", 0, 0, 1.0, l, t, r, b);
    EXPECT_DOUBLE_EQ(l, 0);
    EXPECT_DOUBLE_EQ(t, 0);
    EXPECT_NEAR(r, width, 1e-9);
    EXPECT_NEAR(b, -ascent, 1e-9);

    // Upright text (angle 0) runs upwards with its letters right of the anchor.
    rotated_text_box("Arial", 0, 10, 0, 0, 0, "Clay", 0, 0, 1.0, l, t, r, b);
    // The box is turned by a quarter: the ascent is now the horizontal size and the text width the
    // vertical one.
    EXPECT_NEAR(l, 0, 1e-9);
    EXPECT_NEAR(r, ascent, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);
    EXPECT_NEAR(t, width, 1e-9);

    // Centred and base-line alignment: the box is centred on the anchor
    // and sits on it.
    rotated_text_box("Arial", 0, 10, 90, 1, 2, "Clay", 100, 50, 1.0, l, t, r, b);
    // Horizontal alignment 1 puts half the width on each side of X = 100. Vertical alignment 2
    // makes the anchor the bottom of the box, so it reaches from 50 up to 50 + ascent.
    EXPECT_NEAR(l, 100 - width / 2, 1e-9);
    EXPECT_NEAR(r, 100 + width / 2, 1e-9);
    EXPECT_NEAR(b, 50, 1e-9);
    EXPECT_NEAR(t, 50 + ascent, 1e-9);

    // Scales: above 1 a top-aligned box keeps its top, below 1 a
    // left-aligned box its left edge.
    rotated_text_box("Arial", 0, 10, 90, 0, 0, "Clay", 0, 0, 2.0, l, t, r, b);
    // With a scale of 2 the height is halved and the top stays on the anchor.
    EXPECT_NEAR(t, 0, 1e-9);
    EXPECT_NEAR(b, -ascent / 2, 1e-9);
    rotated_text_box("Arial", 0, 10, 90, 0, 0, "Clay", 0, 0, 0.5, l, t, r, b);
    // With a scale of 0.5 it is the width that is halved, with the left edge kept on the anchor.
    EXPECT_NEAR(l, 0, 1e-9);
    EXPECT_NEAR(r, width / 2, 1e-9);
}

TEST(ObjectKinds, LargeTextHeightsAreReducedAgainstTheScreenAndScaledBack)
{
    // Heights above a tenth of the screen height are measured smaller and scaled back. If the
    // screen were 1080 high, the limit would be 108 and the two heights below 97.2 and 972, one on
    // each side of it.
    const double limit = measuring_screen_height() / 10.0;
    double l1, t1, r1, b1, l2, t2, r2, b2;
    rotated_text_box("Arial", 0, limit * 0.9, 90, 0, 0, "Borehole", 0, 0, 1.0, l1, t1, r1, b1);
    rotated_text_box("Arial", 0, limit * 9, 90, 0, 0, "Borehole", 0, 0, 1.0, l2, t2, r2, b2);
    // The tolerance is relative because the box grows with the screen height. The bottom is
    // negative below the anchor, hence the fabs in the next line.
    EXPECT_NEAR(r2, 10 * r1, 1e-6 * r2) << "ten times the height, ten times the width";
    EXPECT_NEAR(b2, 10 * b1, 1e-6 * std::fabs(b2));
}

TEST(ObjectKinds, DraggingATextsTopHandleMakesItTaller)
{
    TVsText text(0, nullptr);
    text.AddPoint({0, 0});
    text.Text = "Depth";
    text.TextHeight = 10;
    text.UpdateBounds(1.0);
    // The height grows by the drag, 10 + 3 = 13. The anchor sits on the top edge, so it has to
    // rise by 3 as well for the bottom to stay where it was.
    text.EndResize(0, 0, -3);  // top handle dragged 3 units up
    EXPECT_DOUBLE_EQ(text.TextHeight, 13);
    EXPECT_DOUBLE_EQ(text.GetPoint(0).y, 3) << "a top-aligned anchor follows its edge";

    TVsText centred(0, nullptr);
    centred.AddPoint({5, 5});
    centred.Text = "Depth";
    centred.TextHeight = 10;
    centred.HAlign = 1;
    centred.VAlign = 1;
    centred.UpdateBounds(1.0);
    // The release is 2 below the start, which makes the text 2 taller. With both alignments
    // centred, the anchor must not move.
    centred.EndResize(2, 0, 2);
    EXPECT_DOUBLE_EQ(centred.TextHeight, 12);
    EXPECT_EQ(centred.GetPoint(0).x, 5);
    EXPECT_EQ(centred.GetPoint(0).y, 5) << "a centred text keeps its anchor";
}

TEST(ObjectKinds, TextResizesReduceTheAngleByNinetiesWithoutLooping)
{
    // The handle drag's offset is weighed by the sine or cosine of the
    // angle brought into 0..90. Angles from a file may be huge or
    // infinite; the resize must still end.
    struct resize_case {
        double angle;
        double expected_height;  // after the bottom-right handle moved (2, 3)
    };
    // The larger of sine and cosine weighs its own offset. At 30 degrees the cosine, 0.866, wins,
    // and the height is 10 + 0.866 * 2, about 11.73. At 90 the sine is 1 and the full Y offset of
    // 3 is added.
    const resize_case cases[] = {
        {30, 10 + std::cos(30 * std::numbers::pi / 180) * 2},  // cosine larger: the X offset
        {210, 10 + std::cos(30 * std::numbers::pi / 180) * 2},  // 210 - 90 - 90 = 30
        {450, 10 + 3},                                          // reduced to 90: the Y offset
        {INFINITY, 10 + 2},                                     // no angle: the X offset
        {NAN, 10 + 2},
    };
    for (const resize_case& c : cases) {
        TVsText text(0, nullptr);
        text.AddPoint({0, 0});
        text.Text = "Depth";
        text.TextHeight = 10;
        text.Angle = c.angle;
        text.UpdateBounds(1.0);
        text.EndResize(2, 2, 3);
        EXPECT_NEAR(text.TextHeight, c.expected_height, 1e-9) << c.angle;
    }
    TVsText huge(0, nullptr);
    huge.AddPoint({0, 0});
    huge.Text = "Depth";
    huge.TextHeight = 10;
    // Near 1e300 neighbouring doubles are far more than 90 apart, so subtracting 90 changes
    // nothing, and a loop that only subtracts would never end.
    huge.Angle = 1e300;
    huge.UpdateBounds(1.0);
    huge.EndResize(2, 2, 3);
    EXPECT_TRUE(std::isfinite(huge.TextHeight));
    // The reduced angle is not predicted, just the range of the result. Up to 45 degrees the
    // cosine weighs the 2 and gives at least 1.41; above that the sine weighs the 3 and gives at
    // most 3. The height must lie between about 11.41 and 13.
    EXPECT_GE(huge.TextHeight, 10 + 2 * std::cos(45 * std::numbers::pi / 180) - 1e-9);
    EXPECT_LE(huge.TextHeight, 10 + 3);
}

TEST(ObjectKinds, TextRubberBandsGrowCentredTextsOnBothSides)
{
    image_renderer r(400, 400, 0, 0, 96);
    TVsText text(0, nullptr);
    text.AddPoint({100, 100});
    text.Text = "Centred";
    text.TextHeight = 30;
    // Only the horizontal alignment is centred. The band therefore widens on both sides, while
    // vertically it moves at the dragged top edge alone.
    text.HAlign = 1;
    text.UpdateBounds(1.0);
    text.BeginResize(*r.renderer);
    const device_rect s = text.StartRect;
    text.DragHandle(r.renderer->overlay, 6, 1, -4);
    EXPECT_EQ(text.DragRect, (device_rect{s.left - 6, s.top - 4, s.right + 6, s.bottom}));
    text.DragHandle(r.renderer->overlay, 0, 0, 1000);  // far below its bottom
    // A band pulled past its opposite edge keeps a height of 8 pixels instead of turning over.
    EXPECT_EQ(text.DragRect.bottom - text.DragRect.top, 8);
    EXPECT_EQ(text.DragRect.bottom, s.bottom) << "the top moves to keep 8 pixels";
}

TEST(ObjectKinds, StyleDefaultsRoundTripAndTheirExceptions)
{
    // All kinds share this store. Each writes under its own class name, so equal key names such as
    // Title do not collide.
    memory_defaults store;

    TVSPolyfill polygon(0, nullptr);
    // Nothing is stored yet, so this read sets the values of a new polygon.
    polygon.ReadStyleDefaults(store);
    EXPECT_TRUE(polygon.Border);
    EXPECT_EQ(polygon.BackgroundColour, 65535);
    EXPECT_EQ(polygon.PatternSize, 3.0);
    polygon.LineType = lt(2, 3, 0x123456);
    polygon.PatternNumber = 9;
    polygon.WriteStyleDefaults(store);
    EXPECT_EQ(store.values.at("TVSPolyfill/LineStyle"), line_type_to_text(lt(2, 3, 0x123456)));
    // A second object is read, because the first would show the values it was given even if
    // nothing had been stored.
    TVSPolyfill next(0, nullptr);
    next.ReadStyleDefaults(store);
    EXPECT_EQ(next.LineType.width, 3);
    EXPECT_EQ(next.LineType.colour, 0x123456);
    EXPECT_EQ(next.PatternNumber, 9);

    TVSPolyline polyline(0, nullptr);
    // These three belong to one polyline and not to its style. They are set to other values first,
    // so that a read which left them alone would be noticed.
    polyline.Caption = "Old";
    polyline.Smoothing = 3;
    polyline.AppendageType = 4;
    polyline.ReadStyleDefaults(store);
    EXPECT_EQ(polyline.Caption, "");
    EXPECT_EQ(polyline.Smoothing, 0);
    EXPECT_EQ(polyline.AppendageType, 0);
    EXPECT_EQ(polyline.CaptionFontSize, 25.0);

    TVSScalebar bar(0, nullptr);
    // Tick size and title are changed to show that they do not carry over to the next scale bar,
    // while the end caption does.
    bar.TickSize = 3;
    bar.Title = "Depth";
    bar.EndCaption = "ft";
    bar.WriteStyleDefaults(store);
    TVSScalebar new_bar(0, nullptr);
    new_bar.ReadStyleDefaults(store);
    EXPECT_EQ(new_bar.TickSize, 1.5);
    EXPECT_EQ(new_bar.Title, "Title");
    EXPECT_EQ(new_bar.EndCaption, "ft");

    TVSGrid grid(0, nullptr);
    // The flag is switched off before writing, yet "1" is stored: a new grid starts with automatic
    // intervals whatever the last one used.
    grid.AutoIntervals = false;
    // The colour 7 serves as a marker: it shows which key receives this line type and that reading
    // takes it from the same key.
    grid.VertMinorLineType = lt(1, 1, 7);
    grid.WriteStyleDefaults(store);
    EXPECT_EQ(store.values.at("TVSGrid/AutoIntervals"), "1");
    TVSGrid new_grid(0, nullptr);
    new_grid.ReadStyleDefaults(store);
    EXPECT_TRUE(new_grid.AutoIntervals);
    EXPECT_EQ(new_grid.VertMinorLineType.colour, 7) << "kept under MinorHorz";
    EXPECT_EQ(store.values.at("TVSGrid/MinorHorz"), line_type_to_text(lt(1, 1, 7)));
    EXPECT_EQ(new_grid.HorzMajorLineType.width, 2);

    // The title of a pattern legend is left out of its style and a new legend starts with
    // "Legend". The colour legend further down does store its title.
    TVSPatternLegend legend(0, nullptr);
    legend.Title = "Rocks";
    legend.WriteStyleDefaults(store);
    EXPECT_FALSE(store.has("TVSPatternLegend", "Title"));
    TVSPatternLegend new_legend(0, nullptr);
    new_legend.ReadStyleDefaults(store);
    EXPECT_EQ(new_legend.Title, "Legend");

    TVSColorLegend colours(0, nullptr);
    colours.ReadStyleDefaults(store);
    EXPECT_EQ(colours.Title, "Color Legend");
    EXPECT_EQ(colours.ColorScheme, 2);
    EXPECT_EQ(colours.FalseColor, 255);
    colours.Title = "Heights";
    colours.WriteStyleDefaults(store);
    TVSColorLegend new_colours(0, nullptr);
    new_colours.ReadStyleDefaults(store);
    EXPECT_EQ(new_colours.Title, "Heights");

    TVSCircle circle(0, nullptr);
    circle.ReadStyleDefaults(store);
    // The qualified name makes sure that the member of the base class is read, whatever the circle
    // itself declares under that name.
    EXPECT_EQ(circle.TVSBase::Background, 16711680);
    EXPECT_TRUE(circle.Filled);

    TVsText text(0, nullptr);
    text.ReadStyleDefaults(store);
    EXPECT_EQ(text.Angle, 90);
    EXPECT_EQ(text.Background, 16777215);

    TVSRaster raster(0, nullptr);
    raster.ReadStyleDefaults(store);
    EXPECT_EQ(raster.ClippingRect.right, 100);
    EXPECT_TRUE(raster.Stretch);

    // Each new key makes the map larger, so an unchanged size shows that the fill added none.
    const size_t before = store.values.size();
    TVSColorFill fill(0, nullptr);
    fill.WriteStyleDefaults(store);
    EXPECT_EQ(store.values.size(), before) << "a colour fill has no style";
}

TEST(ObjectKinds, TextTableStyleDefaultsUseTheirKeysAndCutTheTitle)
{
    // A store of its own, because the whole map is compared below and entries of other kinds would
    // break that comparison.
    memory_defaults store;
    TVSTextTable fresh(0, nullptr);
    // The flag and the title start with values other than the defaults, so the read has to replace
    // them to pass.
    fresh.PlotTitle = false;
    fresh.Title = "Old";
    fresh.ReadStyleDefaults(store);
    EXPECT_TRUE(fresh.PlotTitle) << "a missing key gives a new table's value";
    EXPECT_EQ(fresh.Title, "Title");
    EXPECT_EQ(fresh.RightJustify, 2);
    EXPECT_EQ(fresh.LeftJustify, 0);
    EXPECT_EQ(fresh.BorderLtype.width, 1);

    TVSTextTable table(0, nullptr);
    table.PlotTitle = false;
    table.PlotVertDividers = false;
    table.PlotBorder = true;
    table.PlotHorzDividers = false;
    table.RightJustify = 1;
    table.LeftJustify = 2;
    table.HorzDividerLtype = lt(1, 2, 0x111111);
    table.VertDividerLtype = lt(2, 3, 0x222222);
    table.BorderLtype = lt(3, 4, 0x333333);
    table.Title = "Well log";
    table.TitleColor = 0x444444;
    table.RightColor = 0x555555;
    table.LeftColor = 0x666666;
    table.WriteStyleDefaults(store);
    // The whole map is compared, so an extra, renamed or lost key fails as well as a wrong value.
    // Colours are stored as decimal numbers: 0x444444 becomes "4473924".
    const std::map<std::string, std::string> expected = {
        {"TVSTextTable/PlotTitle", "0"},
        {"TVSTextTable/PlotVertDividers", "0"},
        {"TVSTextTable/PlotBorder", "1"},
        {"TVSTextTable/PlotHorzDividers", "0"},
        {"TVSTextTable/RightJustify", "1"},
        {"TVSTextTable/LeftJustify", "2"},
        {"TVSTextTable/HorzDividerLtype", line_type_to_text(lt(1, 2, 0x111111))},
        {"TVSTextTable/VertDividerLtype", line_type_to_text(lt(2, 3, 0x222222))},
        {"TVSTextTable/BorderLtype", line_type_to_text(lt(3, 4, 0x333333))},
        {"TVSTextTable/Title", "Well log"},
        {"TVSTextTable/TitleColor", std::to_string(0x444444)},
        {"TVSTextTable/RightColor", std::to_string(0x555555)},
        {"TVSTextTable/LeftColor", std::to_string(0x666666)},
    };
    EXPECT_EQ(store.values, expected);

    TVSTextTable next(0, nullptr);
    next.ReadStyleDefaults(store);
    EXPECT_FALSE(next.PlotTitle);
    EXPECT_FALSE(next.PlotVertDividers);
    EXPECT_FALSE(next.PlotHorzDividers);
    EXPECT_EQ(next.RightJustify, 1);
    EXPECT_EQ(next.LeftJustify, 2);
    EXPECT_EQ(next.HorzDividerLtype.colour, 0x111111);
    EXPECT_EQ(next.VertDividerLtype.width, 3);
    EXPECT_EQ(next.BorderLtype.style, 3);
    EXPECT_EQ(next.Title, "Well log");
    EXPECT_EQ(next.TitleColor, 0x444444);
    EXPECT_EQ(next.RightColor, 0x555555);
    EXPECT_EQ(next.LeftColor, 0x666666);

    // A stored title longer than a record holds is cut to its 255 bytes.
    store.values["TVSTextTable/Title"] = std::string(300, 'T');
    // The cut happens while reading: the store still holds 300 characters, and the table gets the
    // first 255.
    next.ReadStyleDefaults(store);
    EXPECT_EQ(next.Title, std::string(255, 'T'));
}

// The keys the symbol and rectangle styles have always had, in their
// order; the size is not part of the style, and a symbol index above the
// range of a signed 16-bit value stays as it is.
TEST(ObjectKinds, SymbolAndRectangleStylesKeepTheirKeysOrderAndDefaults)
{
    memory_defaults store;

    TVSSymbol symbol(0, nullptr);
    // Index and width are both set before the read. The index must return to 1 and the width must
    // stay, which separates what belongs to the style from what does not.
    symbol.Index = 9;
    symbol.Width = 7;
    symbol.ReadStyleDefaults(store);
    EXPECT_EQ(symbol.Index, 1);
    EXPECT_EQ(symbol.Angle, 0);
    EXPECT_EQ(symbol.Width, 7) << "not read from the style";
    // As a signed 16-bit value 40000 would turn into -25536, so the index has to be held and
    // stored in a wider type.
    symbol.Index = 40000;
    symbol.Line = lt(1, 2, 0x00FF00);
    symbol.Angle = 45;
    symbol.Height = 8;
    symbol.WriteStyleDefaults(store);
    EXPECT_EQ(store.written, (std::vector<std::string>{"TVSSymbol/Line", "TVSSymbol/Index", "TVSSymbol/Angle"}));
    EXPECT_EQ(store.values.at("TVSSymbol/Index"), "40000");
    EXPECT_EQ(store.values.at("TVSSymbol/Line"), line_type_to_text(lt(1, 2, 0x00FF00)));
    TVSSymbol next_symbol(0, nullptr);
    next_symbol.ReadStyleDefaults(store);
    EXPECT_EQ(next_symbol.Index, 40000);
    EXPECT_EQ(next_symbol.Angle, 45);
    EXPECT_EQ(next_symbol.Line.colour, 0x00FF00);
    // The first symbol had a height of 8 when it was written; the 0 here shows that the size was
    // not passed on.
    EXPECT_EQ(next_symbol.Height, 0);

    // The list still holds the symbol's keys; without clearing it the exact comparison below would
    // fail. The stored values can stay, since the rectangle has its own section.
    store.written.clear();
    TVSRectangle rectangle(0, nullptr);
    rectangle.ReadStyleDefaults(store);
    EXPECT_FALSE(rectangle.FillBackground);
    EXPECT_FALSE(rectangle.PatternFill);
    EXPECT_EQ(rectangle.PatternNumber, 1);
    EXPECT_EQ(rectangle.PatternSize, 3.0);
    EXPECT_EQ(rectangle.BackgroundColour, 16777215);
    // Every style value except PatternFill is changed, so that one must come back as false while
    // the others come back as set here.
    rectangle.LineType = lt(3, 4, 0x0000FF);
    rectangle.FillBackground = true;
    rectangle.PatternNumber = 12;
    rectangle.PatternLineType = lt(0, 2, 0x808080);
    rectangle.PatternSize = 1.5;
    rectangle.BackgroundColour = 0x102030;
    rectangle.WriteStyleDefaults(store);
    EXPECT_EQ(store.written, (std::vector<std::string>{"TVSRectangle/LineType", "TVSRectangle/FillBG",
                                                        "TVSRectangle/Pattern", "TVSRectangle/Pat_Number",
                                                        "TVSRectangle/Pat_LType", "TVSRectangle/Pat_Size",
                                                        "TVSRectangle/FillBGColor"}));
    EXPECT_EQ(store.values.at("TVSRectangle/FillBGColor"), std::to_string(0x102030));
    TVSRectangle next_rectangle(0, nullptr);
    next_rectangle.ReadStyleDefaults(store);
    EXPECT_TRUE(next_rectangle.FillBackground);
    EXPECT_FALSE(next_rectangle.PatternFill);
    EXPECT_EQ(next_rectangle.PatternNumber, 12);
    EXPECT_EQ(next_rectangle.PatternLineType.width, 2);
    EXPECT_EQ(next_rectangle.PatternSize, 1.5);
    EXPECT_EQ(next_rectangle.LineType.style, 3);
    EXPECT_EQ(next_rectangle.BackgroundColour, 0x102030);
}

TEST(ObjectKinds, ObjectsWithTooFewPointsWriteNothing)
{
    g_primal_object w(pattern_file(), symbol_file());
    const std::string file = test_env::make_folder("few_points") + "few.vs6";
    // The plot is opened first so that anything an object wrote in spite of returning false would
    // end up in the file and be counted at the end.
    w.begin_plot(file);
    auto single = with_points<TVSLine>(nullptr, {{1, 1}, {1, 1}});
    EXPECT_EQ(single->Count, 1) << "a line of two equal points holds one";
    EXPECT_FALSE(single->WriteTo(w));
    EXPECT_FALSE(with_points<TVSPolyline>(nullptr, {{1, 1}})->WriteTo(w));
    EXPECT_FALSE(with_points<TVSCircle>(nullptr, {})->WriteTo(w));
    // The table has its two corners, so it is the lack of rows that keeps it from being written.
    TVSTextTable table(0, nullptr);
    table.AddPoint({0, 10});
    table.AddPoint({10, 0});
    EXPECT_FALSE(table.WriteTo(w)) << "a table without rows";
    TVsText empty(0, nullptr);
    EXPECT_FALSE(empty.WriteTo(w));
    TVSColorFill fill(0, nullptr);
    EXPECT_FALSE(fill.WriteTo(w));
    // The plot has to be finished before the file is walked. The count of two then confirms that
    // the refused objects left no partial records behind.
    w.finish();
    EXPECT_EQ(walk(file).size(), 2u) << "extents and the Default layer only";
}

TEST(ObjectKinds, TextBoxesFollowANewVerticalExaggerationWhenHandlesAreDrawn)
{
    image_renderer r(200, 200, 0, 0, 96);
    TVskList owner(false);
    TVsText text(0, &owner);
    text.AddPoint({10, 100});
    text.Text = "Depth";
    text.TextHeight = 10;
    text.UpdateBounds(1.0);
    // The extents go back to their start values, XMin to 1e27. Any later measuring by the text
    // lowers XMin, which makes it visible from outside.
    owner.ResetExtents();
    text.DrawHandles(*r.renderer, false);
    EXPECT_EQ(owner.XMin, 1e27) << "the same exaggeration: the box is not measured again";
    // The text was measured for an exaggeration of 1. The changed value makes its box out of date,
    // and DrawHandles is expected to notice this by itself.
    r.renderer->vertical_exaggeration = 2;
    text.DrawHandles(*r.renderer, false);
    EXPECT_EQ(text.CachedExaggeration, 2);
    // The text is aligned to the left at X = 10, so its left edge becomes the smallest X of the
    // owner.
    EXPECT_EQ(owner.XMin, 10) << "measured again, the owner's extents are widened";
}

// The keys the raster, grid and legend styles have always had, written in
// their order; the raster's clip rectangle is four keys.
TEST(ObjectKinds, RasterGridAndLegendStylesKeepTheirKeysInOrder)
{
    // The names are passed by value, so the function can put the class name in front of each one
    // and return the same list.
    auto keys = [](const std::string& kind, std::vector<std::string> names) {
        for (std::string& n : names) n = kind + "/" + n;
        return names;
    };
    struct style_case {
        std::unique_ptr<TVSBase> object;
        std::vector<std::string> written;
    };
    // Filled with push_back because each case owns its object: a braced list would have to copy
    // the unique_ptr, which does not compile.
    std::vector<style_case> cases;
    cases.push_back({std::make_unique<TVSRaster>(0, nullptr),
                     keys("TVSRaster", {"Border", "Clipped", "BorderLType", "ClippingRect.Left", "ClippingRect.Top",
                                        "ClippingRect.Right", "ClippingRect.Bottom", "Stretch"})});
    cases.push_back({std::make_unique<TVSGrid>(0, nullptr),
                     keys("TVSGrid", {"PlotMinorHorz", "AutoIntervals", "PlotMajorHorz", "PlotMinorVert",
                                      "PlotMajorVert", "MinorHorz", "MajorHorz", "MinorVert", "MajorVert"})});
    cases.push_back({std::make_unique<TVSPatternLegend>(0, nullptr),
                     keys("TVSPatternLegend", {"FillBG", "PlotBorder", "BorderLtype", "PlotTitle", "TitleWidth",
                                               "TitleHeight", "CellWidth", "CellSpacing", "LeftMargin",
                                               "CenterMargin", "RightMargin", "PlotPatterns", "PlotDividers"})});
    cases.push_back({std::make_unique<TVSColorLegend>(0, nullptr),
                     keys("TVSColorLegend",
                          {"PlotBorder", "BorderLtype", "PlotTitle", "TitleWidth", "TitleHeight", "CellWidth",
                           "CellSpacing", "LeftMargin", "CenterMargin", "RightMargin", "Title", "ZMin", "ZMax",
                           "ColorScheme", "ContourInterval", "FalseColor", "TrueColor", "TableName", "PlotRectangles",
                           "RectangleLtype", "PlotTicks", "TickLtype", "ManualDecimals", "Decimals"})});
    for (style_case& c : cases) {
        SCOPED_TRACE(c.object->ClassName());
        // A new store for each kind, so that the list of written keys holds nothing from the kind
        // before.
        memory_defaults store;
        c.object->WriteStyleDefaults(store);
        // Order and number of keys count here, not just their presence. A key added to a style, or
        // moved within it, has to be changed in the list above too.
        EXPECT_EQ(store.written, c.written);
    }

    memory_defaults store;
    TVSRaster raster(0, nullptr);
    raster.ClippingRect = {3, 4, 50, 60};
    raster.WriteStyleDefaults(store);
    EXPECT_EQ(store.values.at("TVSRaster/ClippingRect.Bottom"), "60");
    // One of the four clip keys is taken away while the others stay, which shows that each side
    // falls back by itself: the top becomes 0, not 4, and the other three keep their stored
    // numbers.
    store.values.erase("TVSRaster/ClippingRect.Top");
    TVSRaster next(0, nullptr);
    next.ReadStyleDefaults(store);
    EXPECT_EQ(next.ClippingRect.left, 3);
    EXPECT_EQ(next.ClippingRect.top, 0) << "a missing key gives a new raster's value";
    EXPECT_EQ(next.ClippingRect.right, 50);
    EXPECT_EQ(next.ClippingRect.bottom, 60);

    // A new colour legend's scale.
    TVSColorLegend legend(0, nullptr);
    // These values come from the constructor alone; no style has been read into this legend.
    EXPECT_EQ(legend.ZMax, 100);
    EXPECT_EQ(legend.ContourInterval, 10);
    EXPECT_EQ(legend.TrueColor, 16711680);
    EXPECT_EQ(legend.Title, "Color Legend");
}
