// Unit fills between grids: the node values at a point, the patterned
// polygon between two grids on a profile (its samples, point order and the
// pattern-line colour rule), the curtain between them in a scene, and both
// split where a grid node is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/grid_object.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/unit_solids.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"

namespace {

using unit_grids_test::lattice;
using unit_grids_test::triangle_list_sizes;
using unit_grids_test::vertex_z;

constexpr double missing = NULL_NODE;

TEST(UnitFillValues, NearestAndWeightedNodeValues)
{
    // 3 x 3 nodes 10 apart, node (i, j) = 10 i + 100 j; the second grid
    // lacks its south-west node.
    const grid_object g = lattice(3, 3, 0, 0, 10, 10, [](int i, int j) { return 10.0 * i + 100.0 * j; });
    const grid_object holed =
        lattice(3, 3, 0, 0, 10, 10, [](int i, int j) { return i == 0 && j == 0 ? missing : 10.0 * i + 100.0 * j; });
    const grid_object empty = lattice(2, 2, 0, 0, 10, 10, [](int, int) { return missing; });
    struct row {
        const char* what;
        const grid_object* grid;
        double x, y, nearest, weighted;
    } rows[] = {
        {"on a node", &g, 10, 10, 110, 110},
        {"between four nodes", &g, 5, 0, 0, 21.666666666666668},
        // Clamped to the north-west node; weighted over nodes 100, 200, 110
        // and 210 at their true distances.
        {"outside", &g, -100, 500, 200, 155.96327545635071},
        // The weighted value of (4, 0) from 10, 100 and 110 at d2 36, 116, 136.
        {"the nearest node missing", &holed, 4, 0, missing, 44.539600772698},
        {"nothing defined", &empty, 4, 4, missing, missing},
    };
    for (const row& r : rows) {
        EXPECT_EQ(grid_value_nearest(*r.grid, r.x, r.y), r.nearest) << r.what;
        EXPECT_NEAR(grid_value_weighted(*r.grid, r.x, r.y), r.weighted, 1e-9) << r.what;
    }
}

struct UnitFills : unit_grids_test::UnitGridsFixture {
    // Top 100 + i and base 50 over 4 x 2 nodes 10 apart: a cell diagonal
    // of 14.14, so a traverse of 28 is cut into m = 4 steps of 7.
    grid_object top = lattice(4, 2, 0, 0, 10, 10, [](int i, int) { return 100.0 + i; });
    grid_object base = lattice(4, 2, 0, 0, 10, 10, [](int, int) { return 50.0; });
    TPatternFillRec pattern = make_pattern(3, 255, 16711680, 2.5, 2);

    void set_fill_options(bool background, bool patterns, bool outlines, int width)
    {
        settings_store->write_bool("STRAT_PROFILE", "FILL_BACKGROUND", background);
        settings_store->write_bool("STRAT_PROFILE", "PLOT_PATTERNS", patterns);
        settings_store->write_bool("STRAT_PROFILE", "PLOT_OUTLINES", outlines);
        settings_store->write_integer("STRAT_PROFILE", "OUTLINE_WIDTH", width);
    }
    // The polyfills of the fill drawn into a new plot.
    std::vector<replay_test::event> fills_of(const std::function<void(e2_object&)>& draw)
    {
        e2_object e2;
        const std::string file = project_folder() + "/fill.vsk";
        e2.diagram = std::make_unique<diagram_object>(1, file);
        draw(e2);
        e2.diagram->finish(true, false, 1);
        e2.diagram.reset();
        return e2_test::events_of(e2_test::replay_plot(file), "polyfill");
    }
};

TEST_F(UnitFills, PolygonRunsAlongTheTopAndBackAlongTheBase)
{
    set_fill_options(true, true, true, 2);
    double offset = 100;
    bool result = false;
    const auto fills = fills_of([&](e2_object& e2) {
        result = e2.fill_between_grids(offset, top, 0, 0, 28, 0, base, pattern, 0, read_unit_fill_options());
    });
    EXPECT_TRUE(result);
    EXPECT_DOUBLE_EQ(offset, 128);
    ASSERT_EQ(fills.size(), 1u);
    // Nearest nodes at 0, 7, 14, 21 and the end 28: columns 0, 1, 1, 2, 3.
    const std::vector<xy_point> expected = {{100, 100}, {107, 101}, {114, 101}, {121, 102}, {128, 103}, {128, 50},
                                            {121, 50},  {114, 50},  {107, 50},  {100, 50},  {100, 100}};
    ASSERT_EQ(fills[0].pts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(fills[0].pts[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(fills[0].pts[i].y, expected[i].y, 1e-9) << i;
    }
    EXPECT_NE(fills[0].line.find("fill=1 #FF0000 outline=1 solid/2/#000000 pattern=1 #3 solid/2/#0000FF"),
              std::string::npos)
        << fills[0].line;
}

TEST_F(UnitFills, PatternLinesTakeTheBackgroundOnlyWhenPatternsAreDrawnUnfilled)
{
    struct row {
        bool background, patterns;
        const char* expected;
    } rows[] = {
        {true, true, "fill=1 #FF0000 outline=0 solid/1/#000000 pattern=1 #3 solid/2/#0000FF"},
        {false, true, "fill=0 #FF0000 outline=0 solid/1/#000000 pattern=1 #3 solid/2/#FF0000"},
        {true, false, "fill=1 #FF0000 outline=0 solid/1/#000000 pattern=0 #3 solid/2/#0000FF"},
        {false, false, "fill=0 #FF0000 outline=0 solid/1/#000000 pattern=0 #3 solid/2/#0000FF"},
    };
    for (const row& r : rows) {
        set_fill_options(r.background, r.patterns, false, 1);
        double offset = 0;
        const auto fills =
            fills_of([&](e2_object& e2) { e2.fill_between_grids(offset, top, 0, 0, 28, 0, base, pattern, 0, read_unit_fill_options()); });
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_NE(fills[0].line.find(r.expected), std::string::npos) << fills[0].line;
    }
}

TEST_F(UnitFills, ShortTraverseFailsAndLeavesTheOffset)
{
    set_fill_options(true, false, false, 1);
    double offset = 5;
    bool result = true;
    const auto fills =
        fills_of([&](e2_object& e2) { result = e2.fill_between_grids(offset, top, 3, 3, 3, 3, base, pattern, 0, read_unit_fill_options()); });
    EXPECT_FALSE(result);
    EXPECT_EQ(offset, 5);
    EXPECT_TRUE(fills.empty());
}

TEST_F(UnitFills, AquiferFillReadsItsPatternAndSmoothsOnce)
{
    set_fill_options(true, true, false, 1);
    settings_store->write_string("AQ_PROFILE", "PATTERN", "7/4/255/65280/1");
    double offset = 0;
    const auto fills =
        fills_of([&](e2_object& e2) { EXPECT_TRUE(e2.fill_aquifer_profile(offset, top, 0, 0, 28, 0, base)); });
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NE(fills[0].line.find("pattern=1 #7 solid/1/#00FF00"), std::string::npos) << fills[0].line;
    EXPECT_TRUE(status_shows("Smoothing: Pass #1"));
    // One pass: 101 at 7 becomes the mean of 100, 101 and 101.
    EXPECT_NEAR(fills[0].pts[1].y, 302.0 / 3, 1e-9);
}

TEST_F(UnitFills, MissingNodesSplitFillsAndCurtains)
{
    // Column 2 of the top (x = 20) and columns 2 and 3 of the base are
    // missing.
    const grid_object holed_top =
        lattice(4, 2, 0, 0, 10, 10, [](int i, int) { return i == 2 ? missing : 100.0 + i; });
    const grid_object holed_base = lattice(4, 2, 0, 0, 10, 10, [](int i, int) { return i >= 2 ? missing : 50.0; });
    set_fill_options(true, false, true, 1);
    double offset = 0;
    // Samples 0, 7, 14 are defined, 21 (column 2) and 28 (column 3) not.
    const auto fills = fills_of(
        [&](e2_object& e2) { e2.fill_between_grids(offset, holed_top, 0, 0, 28, 0, holed_base, pattern, 0, read_unit_fill_options()); });
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].pts.size(), 7u);
    for (const auto& f : fills)
        for (const xy_point& p : f.pts) EXPECT_GT(p.y, -1e26);

    // The curtain's weighted values: only at 28 (twice) is the base's
    // whole window (columns 2 and 3) missing; at 21 column 1 is left.
    v3d_object scene;
    e2_object e2;
    EXPECT_EQ(e2.write_panel_between_grids("Curtain", holed_top, 0, 0, 28, 0, holed_base, 255, 0), 1);
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_EQ(triangle_list_sizes(lines), (std::vector<int>{8}));
    for (const double z : vertex_z(lines)) EXPECT_GT(z, -1e26);
}

TEST_F(UnitFills, OutsideReadersFindNoVertexAtTheMissingValue)
{
    // Holes in both grids, drawn as a fill, a curtain and a panel strip;
    // the plot decoder and Python's own reading of the scene give the
    // lowest vertex.
    const grid_object holed_top = lattice(5, 3, 0, 0, 10, 10, [](int i, int j) {
        return i == 2 || (i == 4 && j == 1) ? missing : 100.0 + i;
    });
    const grid_object holed_base = lattice(5, 3, 0, 0, 10, 10, [](int i, int) { return i == 1 ? missing : 40.0; });
    set_fill_options(true, true, true, 1);
    const std::string plot = project_folder() + "/fill.vsk";
    double offset = 0;
    fills_of([&](e2_object& e2) { e2.fill_between_grids(offset, holed_top, 0, 10, 40, 10, holed_base, pattern, 1, read_unit_fill_options()); });
    {
        v3d_object scene;
        e2_object e2;
        e2.write_panel_between_grids("Curtain", holed_top, 0, 20, 40, 0, holed_base, 255, 1);
        e1_object e1;
        e1.write_panel_strip("Strip", holed_top, holed_base, 0, 10, 40, 10, pattern, 2);
        finished_lines(scene);
        int status = 0;
        const std::string lowest_vertex = scene_test::run_command(
            "/usr/bin/python3 -c \"import re, sys; print(min(float(z) for z in re.findall('<Z>([^<]*)</Z>', "
            "open(sys.argv[1], encoding='iso-8859-1').read())))\" " + scene_test::quoted(scene.scene_file()),
            status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::stod(lowest_vertex), 40) << lowest_vertex;
    }
    int status = 0;
    const std::string lowest_point = scene_test::run_command(
        "/usr/bin/python3 " + scene_test::quoted(test_env::source_root() + "tests/plotfile/decode_plot.py") + " " +
            scene_test::quoted(plot) +
            " | /usr/bin/python3 -c \"import json, sys; d = json.load(sys.stdin); "
            "print(min(p[1] for r in d['records'] if r.get('kind') == 'polyfill' for p in r['blob']))\"",
        status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::stod(lowest_point), 40) << lowest_point;
}

TEST_F(UnitFills, CurtainRecordsTheEndTwiceWhenTheStepsReachIt)
{
    v3d_object scene;
    e2_object e2;
    // Steps of 7 reach 28 exactly: 0, 7, 14, 21, 28, then the end again.
    e2.write_panel_between_grids("Panel", top, 0, 0, 28, 0, base, 65280, 0);
    // No length: nothing.
    e2.write_panel_between_grids("Point", top, 5, 5, 5, 5, base, 65280, 0);
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_EQ(triangle_list_sizes(lines), (std::vector<int>{12}));
    const std::vector<double> z = vertex_z(lines);
    ASSERT_EQ(z.size(), 12u);
    // The end point twice: the top there is 102.8 (weights of columns 2, 3).
    EXPECT_EQ(z[8], z[10]);
    EXPECT_EQ(z[9], 50);
}

} // namespace
