// Slope maps and drainage on small surfaces, checked by hand: arrows and
// strike and dip symbols on a plane dipping 30 degrees east (read back by
// decode_plot.py), the flow tracer's stops (last column taken, column 0
// refused, reversal, dip window, 100 steps, no memory between seeds),
// path smoothing, pit removal (single pit, column 1, nulls, a flat floor
// that stops at the pass limit), the drainage count grid of a plane, the
// 3D diagram's paths, read back from its scene by Python's XML parser, and
// the commands through their settings.
#include "gridtools/slope_maps.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/run_context.h"
#include "gridtools/drainage.h"
#include "gridtools/grid_tool_options.h"
#include "gridtools/routine_ids.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

using map_layer_test::node_table;

const double tan30 = std::tan(30 * 3.14159265358979323846 / 180);

// A plane falling 30 degrees toward the azimuth (90 east, 270 west),
// ncols x nrows nodes at the spacing from (0, 0).
node_table plane(int ncols, int nrows, double spacing, double azimuth = 90)
{
    const double a = azimuth * 3.14159265358979323846 / 180;
    node_table t(static_cast<size_t>(ncols), std::vector<double>(static_cast<size_t>(nrows)));
    for (int i = 0; i < ncols; ++i)
        for (int j = 0; j < nrows; ++j)
            t[i][j] = 1000 - tan30 * (i * spacing * std::sin(a) + j * spacing * std::cos(a));
    return t;
}

grid_object grid_of(const node_table& nodes, double spacing = 1)
{
    grid_object g;
    const int32_t ncols = static_cast<int32_t>(nodes.size()), nrows = static_cast<int32_t>(nodes[0].size());
    g.set_dimensions({0, (ncols - 1) * spacing, spacing, ncols, 0, (nrows - 1) * spacing, spacing, nrows});
    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) g.set_node(i, j, nodes[i][j]);
    return g;
}

node_table constant(int ncols, int nrows, double v)
{
    return node_table(static_cast<size_t>(ncols), std::vector<double>(static_cast<size_t>(nrows), v));
}

struct SlopeMaps : map_layer_test::layer_fixture {
    collecting_run_context context;
    void TearDown() override
    {
        clear_registered_routines();
        layer_fixture::TearDown();
    }
    slope_map_options options(const std::string& grid)
    {
        slope_map_options o;
        o.input_file = grid;
        o.min_dip = 0;
        o.max_dip = 90;
        o.fixed_length = true;
        o.fixed_colors = true;
        o.line_color = 255;
        o.line_thickness = 2;
        return o;
    }
};

// ---- Arrow and strike and dip maps ----

TEST_F(SlopeMaps, ArrowsPointDownhillOrUphillCentredOnTheirNodes)
{
    const std::string grid = write_grid("plane.grd", plane(5, 4, 10), 0, 0, 10, 10);
    for (const bool uphill : {false, true}) {
        SCOPED_TRACE(uphill ? "uphill" : "downhill");
        plot = std::make_unique<g_object>((map_layer_test::source_root() / "System/ov_pat.pat").string(),
                                          (map_layer_test::source_root() / "System/ov_sym.sym").string());
        plot->begin_plot(folder + (uphill ? "up.vs6" : "down.vs6"));
        slopemap_object map;
        ASSERT_FALSE(map.load_slope_aspect(grid, context));
        EXPECT_NEAR(map.slope_minimum, 30, 1e-4);
        map.write_arrow_map(*plot, options(grid), uphill, context);
        const QJsonObject decoded = finish_and_decode();
        const auto lines = records_of(decoded, "line");
        const auto heads = records_of(decoded, "polyfill");
        ASSERT_EQ(lines.size(), 20u);
        ASSERT_EQ(heads.size(), 20u);
        const double direction = uphill ? -1 : 1;
        size_t k = 0;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j, ++k) {
                // The tail 4 units (0.4 spacings) behind the node, the tip
                // 4 ahead, due east (west uphill); a head of 1 unit.
                EXPECT_NEAR(field(lines[k], "x1"), 10 * i - 4 * direction, 1e-4);
                EXPECT_NEAR(field(lines[k], "y1"), 10 * j, 1e-4);
                EXPECT_NEAR(field(lines[k], "x2"), 10 * i + 3 * direction, 1e-4);
                EXPECT_NEAR(field(lines[k], "y2"), 10 * j, 1e-4);
                const QJsonArray tip = heads[k].value("blob").toArray()[2].toArray();
                EXPECT_NEAR(tip[0].toDouble(), 10 * i + 4 * direction, 1e-4);
                EXPECT_NEAR(tip[1].toDouble(), 10 * j, 1e-4);
                EXPECT_EQ(lines[k].value("fields").toObject().value("line_type.width").toInt(), 2);
            }
    }
}

TEST_F(SlopeMaps, ArrowLengthsAndTheDipWindow)
{
    // Columns 0 to 3 fall at 30 degrees, then at about 16.1 (half the fall
    // per spacing) to column 7, and column 8 is level with 7. A node's
    // slope is that toward the next column: 30 on columns 0 to 2, 16.1 on
    // 3 to 6, 0 on 7 and 8 (the last column looks back).
    node_table t = plane(9, 3, 10);
    const double half = std::atan(tan30 / 2) * 180 / 3.14159265358979323846;
    for (int i = 4; i < 9; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = t[3][j] - (i - 3) * 10 * tan30 / 2;
    for (int j = 0; j < 3; ++j) t[8][j] = t[7][j];
    const std::string grid = write_grid("kinked.grd", t, 0, 0, 10, 10);
    slopemap_object map;
    ASSERT_FALSE(map.load_slope_aspect(grid, context));
    slope_map_options o = options(grid);
    o.fixed_length = false;
    // The flat column (slope 0) is outside a window from 1 degree.
    o.min_dip = 1;
    map.write_arrow_map(*plot, o, false, context);
    const auto lines = records_of(finish_and_decode(), "line");
    ASSERT_EQ(lines.size(), 7u * 3);
    for (size_t k = 0; k < lines.size(); ++k) {
        // The line stops at the head's base, a head size (1) short.
        const double length = field(lines[k], "x2") - field(lines[k], "x1") + 1;
        EXPECT_NEAR(length, k < 9 ? 8 : 8 * half / 30, 1e-3) << k;
    }
}

TEST_F(SlopeMaps, ArrowsOnOneSlopeEverywhereAreFullLength)
{
    const std::string grid = write_grid("plane.grd", plane(3, 3, 10), 0, 0, 10, 10);
    slopemap_object map;
    ASSERT_FALSE(map.load_slope_aspect(grid, context));
    slope_map_options o = options(grid);
    o.fixed_length = false;
    o.fixed_colors = false;
    map.write_arrow_map(*plot, o, false, context);
    const auto lines = records_of(finish_and_decode(), "line");
    ASSERT_EQ(lines.size(), 9u);
    for (const auto& l : lines) EXPECT_NEAR(field(l, "x2") - field(l, "x1"), 7, 1e-6);
}

TEST_F(SlopeMaps, StrikeAndDipAtEveryNodeWithASlope)
{
    node_table t = plane(4, 3, 10);
    t[3][2] = NULL_NODE;   // its node and the two nodes whose planes use it have no slope
    const std::string grid = write_grid("plane.grd", t, 0, 0, 10, 10);
    slopemap_object map;
    ASSERT_FALSE(map.load_slope_aspect(grid, context));
    slope_map_options o = options(grid);
    o.min_dip = 80;   // no dip window here
    map.write_strike_dip_map(*plot, o, context);
    const auto lines = records_of(finish_and_decode(), "line");
    ASSERT_EQ(lines.size(), 2u * (12 - 3));
    // The first node: strike north-south 4 units each way, the dip tick
    // 3 units east.
    EXPECT_NEAR(field(lines[0], "x1"), 0, 1e-4);
    EXPECT_NEAR(field(lines[0], "y1"), -4, 1e-4);
    EXPECT_NEAR(field(lines[0], "y2"), 4, 1e-4);
    EXPECT_NEAR(field(lines[1], "x2"), 3, 1e-4);
    EXPECT_NEAR(field(lines[1], "y2"), 0, 1e-4);
}

// ---- The flow tracer ----

struct flow_surface {
    grid_object slope, aspect;
    flow_surface(int ncols, int nrows, double slope_value, double aspect_value)
        : slope(grid_of(constant(ncols, nrows, slope_value), 10)),
          aspect(grid_of(constant(ncols, nrows, aspect_value), 10))
    {
    }
};

TEST_F(SlopeMaps, FlowStopsAtTheBordersAndTheDipWindow)
{
    flow_surface east(6, 4, 30, 90), west(6, 4, 30, 270);
    const flow_tracer to_east(east.slope, east.aspect, 0, 90), to_west(west.slope, west.aspect, 0, 90);
    // East from column 1: the steps ending on columns 2 to 5 (the last
    // column) are taken, the next one would leave the grid.
    const std::vector<flow_step> steps = to_east.trace(1, 1);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_NEAR(steps[0].x1, 10, 1e-9);
    EXPECT_NEAR(steps[3].x2, 50, 1e-9);
    EXPECT_NEAR(steps[3].y2, 10, 1e-9);
    // West: a step ending on column 0 is not taken.
    EXPECT_TRUE(to_west.trace(1, 1).empty());
    EXPECT_EQ(to_west.trace(3, 2).size(), 2u);
    // Outside the dip window nothing moves.
    EXPECT_TRUE(flow_tracer(east.slope, east.aspect, 31, 90).trace(1, 1).empty());
    EXPECT_TRUE(flow_tracer(east.slope, east.aspect, 0, 29).trace(1, 1).empty());
    // A null node ends the path.
    east.slope.nodes[3][1] = NULL_NODE;
    EXPECT_EQ(to_east.trace(1, 1).size(), 2u);
}

TEST_F(SlopeMaps, FlowReversalAndTheStepLimit)
{
    // Column 1 flows east, column 2 back west: one step, then the walk
    // would return to where that step started.
    flow_surface s(5, 3, 30, 90);
    for (int j = 0; j < 3; ++j) s.aspect.nodes[2][j] = 270;
    const flow_tracer tracer(s.slope, s.aspect, 0, 90);
    EXPECT_EQ(tracer.trace(1, 1).size(), 1u);
    EXPECT_TRUE(smoothed_flow_path(tracer.trace(1, 1)).empty());

    // A long slope: a path ends after 100 steps.
    flow_surface wide(150, 3, 10, 90);
    EXPECT_EQ(flow_tracer(wide.slope, wide.aspect, 0, 90).trace(1, 1).size(), 100u);
}

TEST_F(SlopeMaps, EachSeedStartsWithoutTheLastPathsMemory)
{
    // The path from column 1 last stepped from column 4; a fresh path from
    // column 3 first steps to column 4 and goes on.
    flow_surface east(6, 4, 30, 90);
    const flow_tracer tracer(east.slope, east.aspect, 0, 90);
    ASSERT_EQ(tracer.trace(1, 1).size(), 4u);
    EXPECT_EQ(tracer.trace(3, 1).size(), 2u);
}

TEST_F(SlopeMaps, SmoothedPathsAndSeeds)
{
    const std::vector<flow_step> steps = {{0, 0, 3, 0}, {3, 0, 3, 3}, {3, 3, 6, 3}};
    const std::vector<xy_point> path = smoothed_flow_path(steps);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_NEAR(path[0].x, 2, 1e-12);
    EXPECT_NEAR(path[0].y, 1, 1e-12);
    EXPECT_NEAR(path[1].x, 4, 1e-12);
    EXPECT_NEAR(path[1].y, 2, 1e-12);
    EXPECT_TRUE(smoothed_flow_path({steps[0], steps[1]}).empty());

    const grid_object g = grid_of(constant(6, 4, 0));
    std::vector<std::pair<int, int>> seeds;
    for_each_flow_seed(g, 2, [&seeds](int32_t i, int32_t j) { seeds.push_back({i, j}); });
    EXPECT_EQ(seeds, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {3, 1}, {3, 3}, {5, 1}, {5, 3}}));
    seeds.clear();
    for_each_flow_seed(g, 0, [&seeds](int32_t i, int32_t j) { seeds.push_back({i, j}); });
    EXPECT_EQ(seeds.size(), 15u);
}

// ---- Pit removal ----

TEST_F(SlopeMaps, PitRemoval)
{
    const struct {
        const char* what;
        int column, row;
        bool filled;
    } cases[] = {
        {"inner pit", 3, 3, true},
        {"pit on column 1", 1, 3, false},
        {"pit on row 1", 3, 1, false},
        {"pit on the second last column", 5, 3, true},
        {"pit on the last column", 6, 3, false},
    };
    for (const auto& c : cases) {
        const node_table base = plane(7, 7, 1);
        node_table t = base;
        t[c.column][c.row] -= 5;
        grid_object g = grid_of(t);
        EXPECT_TRUE(remove_grid_pits(g)) << c.what;
        double mean = 0;
        for (int di = -1; di <= 1 && c.filled; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                if (di || dj) mean += t[c.column + di][c.row + dj] / 8;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j) {
                const double expected = (i == c.column && j == c.row) ? (c.filled ? mean : t[i][j]) : t[i][j];
                EXPECT_NEAR(g.nodes[i][j], expected, 1e-9) << c.what << " node " << i << "," << j;
            }
    }
}

TEST_F(SlopeMaps, PitRemovalLeavesNullsAndStopsOnFlatFloors)
{
    // A pit beside a null node stays; the null stays.
    node_table t = plane(7, 7, 1);
    t[3][3] -= 5;
    t[4][4] = NULL_NODE;
    grid_object g = grid_of(t);
    EXPECT_TRUE(remove_grid_pits(g));
    EXPECT_EQ(g.nodes[3][3], t[3][3]);
    EXPECT_EQ(g.nodes[4][4], NULL_NODE);

    // A flat grid has no pit.
    grid_object flat = grid_of(constant(7, 7, 2));
    EXPECT_TRUE(remove_grid_pits(flat));
    EXPECT_EQ(flat.nodes[3][3], 2);

    // A wide basin fills toward its rim and is cut off at the pass limit;
    // every node stays between the floor and the rim.
    node_table basin = constant(12, 12, 10);
    for (int i = 3; i <= 8; ++i)
        for (int j = 3; j <= 8; ++j) basin[i][j] = 0;
    grid_object b = grid_of(basin);
    EXPECT_FALSE(remove_grid_pits(b, 5));
    EXPECT_GT(b.nodes[3][3], 0);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) EXPECT_LE(b.nodes[i][j], 10);
}

TEST_F(SlopeMaps, DepitThroughItsRoutine)
{
    node_table t = plane(6, 6, 1);
    t[2][3] -= 3;
    const std::string in = write_grid("pit.grd", t);
    register_drainage_routines();
    EXPECT_FALSE((*find_routine(routine::depit_grid))({in, folder + "nopit.grd"}, context));
    grid_object out;
    ASSERT_FALSE(out.load_from_file(folder + "nopit.grd"));
    EXPECT_NEAR(out.nodes[2][3], (t[1][2] + t[2][2] + t[3][2] + t[1][3] + t[3][3] + t[1][4] + t[2][4] + t[3][4]) / 8,
                1e-9);
    EXPECT_NEAR(out.nodes[1][1], t[1][1], 1e-9);

    const io_error e = (*find_routine(routine::depit_grid))({folder + "missing.grd", folder + "none.grd"}, context);
    EXPECT_TRUE(e.failed());
    EXPECT_NE(e.text.find("missing.grd"), std::string::npos) << e.text;
    EXPECT_FALSE(std::filesystem::exists(folder + "none.grd"));
}

// ---- Drainage grid and the 3D diagram ----

TEST_F(SlopeMaps, DrainageCountsOnAPlane)
{
    // Every node of columns 1 to 5 and rows 1 to 3 flows east to the last
    // column: node (k, r) is reached from the k - 1 seeds west of it.
    drainage_grid_options o;
    o.input_grid = write_grid("plane.grd", plane(6, 4, 10), 0, 0, 10, 10);
    o.output_grid = folder + "count.grd";
    o.min_dip = 0;
    o.max_dip = 90;
    ASSERT_FALSE(make_drainage_grid(o, context));
    grid_object count;
    ASSERT_FALSE(count.load_from_file(o.output_grid));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(count.nodes[i][j], (j == 0 || i < 2) ? 0 : i - 1) << i << "," << j;
}

TEST_F(SlopeMaps, FlowDiagramPaths)
{
    flow_diagram_options o;
    o.grid_file = write_grid("plane.grd", plane(8, 4, 10), 0, 0, 10, 10);
    o.min_dip = 0;
    o.max_dip = 90;
    o.spacing = 1;
    o.min_segments = 4;
    o.thickness = 3;
    int32_t next_colour = 100;
    const auto colours = [&next_colour] { return next_colour++; };
    io_result<std::vector<drainage_path>> paths = flow_diagram_paths(o, context, colours);
    ASSERT_TRUE(paths.ok());
    // Seeds on columns 1 to 3 make 6, 5 and 4 steps, column 4 only 3.
    ASSERT_EQ(paths.value.size(), 9u);
    const drainage_path& first = paths.value[0];
    EXPECT_EQ(first.colour, 100);
    EXPECT_EQ(paths.value[8].colour, 108);
    EXPECT_EQ(first.width, 3);
    ASSERT_EQ(first.vertices.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(first.vertices[k].x, 20 + 10.0 * k, 1e-3);
        EXPECT_NEAR(first.vertices[k].y, 10, 1e-3);
        EXPECT_NEAR(first.vertices[k].z, 1000 - tan30 * (20 + 10.0 * k), 1e-6);
    }

    // Monochrome; with pit removal the elevations come from the pit-free
    // grid while the paths follow the grid as given.
    node_table t = plane(8, 4, 10);
    t[4][2] -= 50;
    o.grid_file = write_grid("pit.grd", t, 0, 0, 10, 10);
    o.monochrome = true;
    o.colour = 7;
    o.min_segments = 0;
    o.remove_pits = true;
    paths = flow_diagram_paths(o, context, colours);
    ASSERT_TRUE(paths.ok());
    ASSERT_FALSE(paths.value.empty());
    for (const drainage_path& p : paths.value) {
        EXPECT_EQ(p.colour, 7);
        for (const xyz_point& v : p.vertices) EXPECT_GT(v.z, 1000 - tan30 * 80 - 1) << v.x << "," << v.y;
    }
}

TEST_F(SlopeMaps, FlowMapPolylineSlots)
{
    const std::string grid = write_grid("plane.grd", plane(6, 3, 10), 0, 0, 10, 10);
    slopemap_object map;
    ASSERT_FALSE(map.load_slope_aspect(grid, context));
    slope_map_options o = options(grid);
    o.spacing = 1;
    map.write_flow_map(*plot, o, context);
    const auto lines = records_of(finish_and_decode(), "polyline");
    // Rows 1 and 2; columns 1 (4 steps) and 2 (3 steps).
    ASSERT_EQ(lines.size(), 4u);
    const QJsonObject f = lines[0].value("fields").toObject();
    EXPECT_EQ(f.value("caption").toString(), "");
    EXPECT_EQ(f.value("caption_height").toDouble(), 1.0);
    EXPECT_EQ(f.value("caption_opaque").toInt(), 1);
    EXPECT_EQ(f.value("caption_spacing").toDouble(), 100.0);
    EXPECT_EQ(f.value("embellishment_size").toDouble(), 1.0);
    EXPECT_EQ(f.value("embellishment_spacing").toDouble(), 10.0);
    EXPECT_EQ(f.value("symbol_number").toInt(), 14);
    const QJsonArray points = lines[0].value("blob").toArray();
    ASSERT_EQ(points.size(), 3);
    EXPECT_NEAR(points[0].toArray()[0].toDouble(), 20, 1e-9);
    EXPECT_NEAR(points[2].toArray()[0].toDouble(), 40, 1e-9);
}

TEST_F(SlopeMaps, FlowDiagramWritesItsPathsIntoAScene)
{
    using scene_capture_test::count_of;
    register_drainage_routines();
    scene_capture_test::scene_capture scenes;
    set_string("DRAINMOD", "GRID_FILE", write_grid("plane.grd", plane(6, 4, 10), 0, 0, 10, 10));
    set_bool("DRAINMOD", "MONOCHROME", true);
    set_bool("DRAINMOD", "REMOVE_PITS", false);
    set_int("DRAINMOD", "COLOR", 5);
    set_int("DRAINMOD", "THICKNESS", 2);
    set_int("DRAINMOD", "SPACING", 2);
    set_int("DRAINMOD", "MIN_SEGMENTS", 3);
    set_real("DRAINMOD", "MIN_DIP", 0);
    set_real("DRAINMOD", "MAX_DIP", 90);
    const io_error e = (*find_routine(routine::run_flow_diagram))(read_flow_diagram_options(), context);
    EXPECT_FALSE(e) << e.text;
    EXPECT_TRUE(message_texts().empty()) << message_texts()[0];
    ASSERT_EQ(scenes.count(), 1u);
    // Seeds (1, 1) and (1, 3): 4 steps each; (3, r) and (5, r) too few.
    const std::vector<std::string> group =
        scene_capture_test::element_of(scenes.last(), "GROUP Name=\"Drainage\" Enabled=\"y\"");
    EXPECT_EQ(count_of(group, "POLYLINE Enabled=\"y\""), 2u);
    EXPECT_EQ(count_of(group, "NAME = Path"), 2u);
    EXPECT_EQ(count_of(group, "COLOR Red=\"5\" Green=\"0\" Blue=\"0\""), 2u);
    EXPECT_EQ(count_of(group, "LINE_WIDTH = 2"), 2u);
    // The first path's smoothed points down the plane, east along row 1.
    const std::vector<std::string> first = scene_capture_test::element_of(group, "POLYLINE Enabled=\"y\"");
    std::vector<double> x, y, z;
    for (const std::string& line : first) {
        const std::string element = scene_capture_test::unindented(line);
        for (auto [axis, values] : {std::pair{"X = ", &x}, std::pair{"Y = ", &y}, std::pair{"Z = ", &z}})
            if (element.rfind(axis, 0) == 0) values->push_back(std::stod(element.substr(4)));
    }
    ASSERT_EQ(x.size(), 3u);
    ASSERT_EQ(z.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(x[k], 20 + 10.0 * k, 1e-3);
        EXPECT_NEAR(y[k], 10, 1e-3);
        EXPECT_NEAR(z[k], 1000 - tan30 * (20 + 10.0 * k), 1e-5);
    }
}

} // namespace
