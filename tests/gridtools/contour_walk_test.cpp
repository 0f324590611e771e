// The cell walk of one level: triangle steps with their entry and exit
// codes, border starts, thinning, smoothing and fault cuts.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/gridtools/contour_test_support.h"

namespace {

using contour_test::make_grid;
using pts = std::vector<std::pair<double, double>>;

// One cell, corners SW, NW, NE, SE on unit spacing.
grid_object cell_grid(double sw, double nw, double ne, double se) { return make_grid({{sw, nw}, {se, ne}}); }

TEST(contour_walk, triangle_steps_give_the_exit_codes_of_the_meeting_table)
{
    struct row {
        const char* what;
        double sw, nw, ne, se, centre, level;
        int32_t entry, exit;
        double ex, ey, xx, xy;  // entry and exit points
    };
    // Worked by hand: the middle vertex M, the edge the line comes in by
    // and the one it leaves by.
    const row rows[] = {
        // West (C, SW, NW): M is the centre, opposite the outer edge; the
        // level below it leaves by SW-C (into South), above it by C-NW.
        {"west below centre", 0, 4, 4, 0, 2, 1, 10, 41, 0, 0.25, 0.25, 0.25},
        {"west above centre", 0, 4, 4, 0, 2, 3, 10, 22, 0, 0.75, 0.25, 0.75},
        // North (C, NW, NE) entered across C-NE: the entry edge holds M,
        // so the line leaves by the outer edge.
        {"north from east", 0, 4, 0, 0, 2, 1, 21, 60, 0.75, 0.75, 0.75, 1},
        // East (C, NE, SE): a level equal to M leaves by B-M, at M.
        {"east at the middle", 0, 0, 0, 4, 2, 2, 30, 21, 1, 0.5, 0.5, 0.5},
        // South (C, SE, SW) from its outer edge, level above the centre:
        // out across C-SE into East.
        {"south above centre", 0, 0, 0, 4, 1, 3, 40, 31, 0.75, 0, 5.0 / 6, 1.0 / 6},
        // And with SW the high corner: out across C-SW into West.
        {"south towards west", 4, 0, 0, 0, 2, 3, 40, 12, 0.25, 0, 0.25, 0.25},
        // South entered across C-SE with SW the middle value, opposite
        // the entry edge: in on SE-C, out by the outer edge below M.
        {"south from east", 2, 0, 0, 0, 4, 1, 42, 80, 0.875, 0.125, 0.5, 0},
    };
    for (const row& r : rows) {
        const grid_object g = cell_grid(r.sw, r.nw, r.ne, r.se);
        contour_level_tracer t(g, {});
        t.level = r.level;
        t.set_cell(0, 0, r.centre);
        int32_t code = r.entry;
        t.trace_triangle(code);
        EXPECT_EQ(code, r.exit) << r.what;
        ASSERT_EQ(t.vertex_buffer.size(), 2u) << r.what;
        EXPECT_NEAR(t.vertex_buffer[0].x, r.ex, 1e-12) << r.what;
        EXPECT_NEAR(t.vertex_buffer[0].y, r.ey, 1e-12) << r.what;
        EXPECT_NEAR(t.vertex_buffer[1].x, r.xx, 1e-12) << r.what;
        EXPECT_NEAR(t.vertex_buffer[1].y, r.xy, 1e-12) << r.what;
    }
}

TEST(contour_walk, a_triangle_with_an_equal_outer_edge_crosses_its_inner_edges)
{
    // South (C, SE, SW) with SE = SW = 0 below a centre of 2: entered
    // across C-SE (code 42) it leaves across C-SW into West (12), at the
    // level's place on C-SW.
    const grid_object g = cell_grid(0, 5, 5, 0);
    contour_level_tracer t(g, {});
    t.level = 1;
    t.set_cell(0, 0, 2);
    int32_t code = 10;  // a first step in West sets the previous exit
    t.trace_triangle(code);
    ASSERT_EQ(code, 41);  // into South across C-SW
    code = 42;
    t.trace_triangle(code);
    EXPECT_EQ(code, 12);
    EXPECT_NEAR(t.vertex_buffer.back().x, 0.25, 1e-12);
    EXPECT_NEAR(t.vertex_buffer.back().y, 0.25, 1e-12);
    // Flat within 1e-8: the step does nothing and the code stays.
    const grid_object flat = cell_grid(1, 1, 1, 1);
    contour_level_tracer f(flat, {});
    f.level = 1;
    f.set_cell(0, 0, 1 + 1e-9);
    code = 42;
    f.trace_triangle(code);
    EXPECT_EQ(code, 42);
    EXPECT_TRUE(f.vertex_buffer.empty());
}

TEST(contour_walk, border_starts_take_a_level_equal_to_the_upper_node)
{
    // SW 1, NW 2, NE 3, SE 2: the start test is min < L <= max per
    // border segment, in the order left, top, right, bottom.
    const grid_object g = cell_grid(1, 2, 3, 2);
    struct row {
        double level;
        std::vector<int32_t> codes;
    };
    const row rows[] = {
        {2, {10, 40}},   // left and bottom reach up to 2; top and right start at it
        {3, {20, 30}},   // top and right reach up to 3
        {1, {}},         // 1 is nobody's upper node
        {1.5, {10, 40}},
    };
    for (const row& r : rows) {
        contour_level_tracer t(g, {});
        t.level = r.level;
        t.find_edge_starts();
        std::vector<int32_t> codes;
        for (const auto& s : t.starts) codes.push_back(s.entry_code);
        EXPECT_EQ(codes, r.codes) << r.level;
    }
}

TEST(contour_walk, close_crossings_within_a_line_are_thinned)
{
    const grid_object g = cell_grid(0, 0, 0, 0);
    contour_level_tracer::settings s;
    s.minimum_step_squared = 0.01;
    contour_level_tracer t(g, s);
    t.add_crossing(0, 0, 0.05, 0);    // the first crossing keeps both points
    t.add_crossing(0.05, 0, 0.1, 0);  // 0.05 from its own entry: dropped
    t.add_crossing(0.1, 0, 0.5, 0);   // kept
    t.add_crossing(0.5, 0, 0.55, 0.05);
    ASSERT_EQ(t.vertex_buffer.size(), 3u);
    EXPECT_EQ(t.vertex_buffer[1].x, 0.05);
    EXPECT_EQ(t.vertex_buffer[2].x, 0.5);
}

pts vertices_of(const contour_polystream_object& p)
{
    pts out;
    for (const auto& v : p.vertices()) out.push_back({v.x, v.y});
    return out;
}

void expect_points(const pts& got, const pts& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].first, want[k].first, 1e-12) << what << " vertex " << k;
        EXPECT_NEAR(got[k].second, want[k].second, 1e-12) << what << " vertex " << k;
    }
}

contour_polystream_object line_of(const pts& points)
{
    contour_polystream_object p;
    for (const auto& [x, y] : points) p.add_vertex(0, x, y);
    return p;
}

TEST(contour_walk, smoothing_keeps_open_ends_and_closed_joins)
{
    auto open = line_of({{0, 0}, {1, 3}, {2, 0}, {3, 3}});
    open.smooth(1);
    expect_points(vertices_of(open), {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "open");

    // A square: the first vertex takes the mean of itself, the second and
    // the one before the last; the last follows the first.
    auto closed = line_of({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    closed.smooth(1);
    const double a = 2.0 / 3, b = 4.0 / 3;
    expect_points(vertices_of(closed), {{a, a}, {b, a}, {b, b}, {a, b}, {a, a}}, "closed");
    closed.smooth(3);
    EXPECT_EQ(closed.vertices().front().x, closed.vertices().back().x);
    EXPECT_EQ(closed.vertices().front().y, closed.vertices().back().y);

    auto two = line_of({{0, 0}, {1, 1}});
    two.smooth(5);
    expect_points(vertices_of(two), {{0, 0}, {1, 1}}, "two points");
    auto none = line_of({{0, 0}, {1, 3}, {2, 0}});
    none.smooth(0);
    expect_points(vertices_of(none), {{0, 0}, {1, 3}, {2, 0}}, "no passes");
}

TEST(contour_walk, lines_are_cut_where_they_snap_onto_faults)
{
    grid_object g = cell_grid(0, 0, 0, 0);
    g.has_faults = true;
    g.faults = {{5, -10, 5, 10}};  // x = 5
    struct row {
        const char* what;
        pts line;
        bool extend;
        std::vector<pts> pieces;
    };
    pts across;
    for (int x = 0; x <= 10; ++x) across.push_back({x, 0});
    // Snap distance 1.5: the vertices at x 4, 5 and 6 move onto (5, 0).
    const row rows[] = {
        {"across, extended", across, true,
         {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}}},
        {"across, omitted", across, false, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{7, 0}, {8, 0}, {9, 0}, {10, 0}}}},
        {"ending at the fault", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true,
         {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}},
        // One traced vertex on each side and one extension each: nothing.
        {"too short", {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}, true, {}},
        {"too short, omitted", {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}, false, {}},
        // The foot must lie within the segment: beyond its end nothing snaps.
        {"past the fault's end", {{4, 20}, {5, 20}, {6, 20}}, true, {{{4, 20}, {5, 20}, {6, 20}}}},
    };
    for (const row& r : rows) {
        contour_level_tracer::settings s;
        s.fault_snap_distance = 1.5;
        s.extend_to_faults = r.extend;
        contour_level_tracer t(g, s);
        auto line = line_of(r.line);
        t.split_at_faults(line);
        ASSERT_EQ(t.lines.size(), r.pieces.size()) << r.what;
        for (std::size_t k = 0; k < r.pieces.size(); ++k) {
            pts got;
            for (const auto& p : t.lines[k].points) got.push_back({p.x, p.y});
            expect_points(got, r.pieces[k], std::string(r.what) + " piece " + std::to_string(k));
        }
    }
    // Without faults the line is one piece.
    grid_object plain = cell_grid(0, 0, 0, 0);
    contour_level_tracer t(plain, {});
    auto line = line_of(across);
    t.split_at_faults(line);
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines[0].points.size(), across.size());
}

} // namespace
