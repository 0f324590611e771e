// The colour-fill layer: grid files drawn into a plot and the plot read
// back by the outside decoder. The expected triangles of the fault cuts
// were worked out by hand from the case table (inverse squared distance
// means of each part's corners at the crossing points).
#include <gtest/gtest.h>

#include <QJsonArray>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gridtools/colour_fill_layer.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

using map_layer_test::node_table;
using triangle = std::array<double, 9>;  // x, y, z of three corners

// The tests write this value into a node to make it undefined. The layer is expected to leave such
// a node out of the mean of a cell and out of the range of the grid.
constexpr double null_node = -1e27;
using map_layer_test::red;
// Colours carry blue in the highest of their three bytes, so this is blue although it would read
// as red in the order used for web colours.
constexpr int32_t blue = 0xFF0000;
// All three colour bytes are full (0xFFFFFF). A Boolean map draws no square in this colour.
constexpr int32_t white = 16777215;

// Stores a full set of colour-fill options before each test, so that a test changes just the ones
// it is about. The options are read when a layer is drawn: a test may change them after
// begin_plot, as long as it does so before the draw call.
struct ColourFillLayer : map_layer_test::layer_fixture {
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called by hand, and before the
        // setters inherited from the same base are used.
        layer_fixture::SetUp();
        // Scheme 2 gives an ordinary fill, one record of triangles. The tests of Boolean maps
        // switch to 8, which gives separate squares instead.
        set_int("COLORFILL", "COLOR_SCHEME", 2);
        set_int("COLORFILL", "TRUE_COLOR", red);
        set_int("COLORFILL", "FALSE_COLOR", blue);
        set_bool("COLORFILL", "SKIP_LOW_VALUES", false);
        set_real("COLORFILL", "LOW_CUTOFF", 0);
        set_real("COLORFILL", "CONTOUR_INTERVAL", 2.5);
        set_string("TABLES", "COLORFILL_TABLE", "rainbow.clr");
    }

    // The triangles of the plot's colour-fill records, in order; with
    // records the number of records found.
    std::vector<triangle> fill_triangles(int* records = nullptr)
    {
        // The plot is finished here, so everything has to be drawn before the call, and a test
        // that draws again begins a new plot first.
        const QJsonObject decoded = finish_and_decode();
        const std::vector<QJsonObject> fills = records_of(decoded, "color_fill");
        // The count tells a plot without a record from one whose record is empty; the list of
        // triangles is empty in both cases.
        if (records) *records = static_cast<int>(fills.size());
        std::vector<triangle> out;
        for (const QJsonObject& f : fills)
            for (const QJsonValue& t : f.value("blob").toArray()) {
                triangle v{};
                // The nine numbers run corner by corner, so k / 3 is the corner and k % 3 the
                // coordinate: k = 7 is the y of the third corner.
                for (int k = 0; k < 9; ++k) v[k] = t.toArray().at(k).toDouble();
                out.push_back(v);
            }
        return out;
    }
};

// Compares position by position, so the order of the triangles and of the corners in each one
// counts as well as their values. The tolerance of 1e-9 leaves room for rounding in the weighted
// means.
void expect_triangles(const std::vector<triangle>& actual, const std::vector<triangle>& expected,
                      const std::string& what)
{
    // Stops before the loop could index past the shorter list. It leaves this helper only, so the
    // calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t t = 0; t < expected.size(); ++t)
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(actual[t][k], expected[t][k], 1e-9) << what << ": triangle " << t << " value " << k;
}

// One cell of 2 x 2 units from (0, 0): SW 1, NW 2, NE 4, SE 8.
const node_table one_cell{{1, 2}, {8, 4}};

// A Boolean map draws a square round each node instead of triangles between nodes. The squares are
// expected column by column, from south to north in each, and a null node gets the false colour
// like any value up to 0.5.
TEST_F(ColourFillLayer, BooleanGridsAreSquaresInTheTrueOrFalseColourWithWhiteLeftOut)
{
    // Nodes of 3 x 2, spacing 2 by 3 from (10, 20): 0.5 is false, just
    // above it true; a null node is false.
    const node_table nodes{{0.5, 0.51}, {1, 0}, {null_node, 7}};
    // The table is indexed by column and then row, so nodes[1][0], the value 1, lies at x = 10 + 2
    // = 12, y = 20.
    const std::string grid = write_grid("bool.grd", nodes, 10, 20, 2, 3);
    set_int("COLORFILL", "COLOR_SCHEME", 8);
    struct square {
        int i, j;
        int32_t colour;
    };
    const struct {
        int32_t false_colour;
        std::vector<square> expected;
    } cases[] = {
        {blue, {{0, 0, blue}, {0, 1, red}, {1, 0, red}, {1, 1, blue}, {2, 0, blue}, {2, 1, red}}},
        {white, {{0, 1, red}, {1, 0, red}, {2, 1, red}}},
    };
    for (const auto& c : cases) {
        const std::string what = "false colour " + std::to_string(c.false_colour);
        plot->begin_plot(folder + "bool.vs6");
        // With white as the false colour the three false nodes vanish, the null one at (2, 0)
        // among them, and three of the six squares are left.
        set_int("COLORFILL", "FALSE_COLOR", c.false_colour);
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot));
        const QJsonObject decoded = finish_and_decode();
        EXPECT_TRUE(records_of(decoded, "color_fill").empty()) << what;
        const std::vector<QJsonObject> fills = records_of(decoded, "polyfill");
        // The loop below indexes the expected squares by the same k, so a different count has to
        // end the test here.
        ASSERT_EQ(fills.size(), c.expected.size()) << what;
        for (std::size_t k = 0; k < fills.size(); ++k) {
            const square& s = c.expected[k];
            EXPECT_EQ(field(fills[k], "fill"), 1) << what;
            EXPECT_EQ(field(fills[k], "fill_colour"), s.colour) << what << " square " << k;
            const double x = 10 + 2 * s.i, y = 20 + 3 * s.j;
            // A square reaches one whole spacing to each side of its node, so neighbours overlap.
            // Node (2, 1) lies at (14, 23) and covers x 12 to 16 and y 20 to 26. The corners run
            // from the south-west by way of the north-west.
            const double corners[4][2] = {{x - 2, y - 3}, {x - 2, y + 3}, {x + 2, y + 3}, {x + 2, y - 3}};
            const QJsonArray points = fills[k].value("blob").toArray();
            ASSERT_EQ(points.size(), 4) << what;
            for (int p = 0; p < 4; ++p) {
                // Exact comparison is possible because these coordinates are small whole numbers,
                // which a double holds without rounding.
                EXPECT_EQ(points.at(p).toArray().at(0).toDouble(), corners[p][0]) << what << " square " << k;
                EXPECT_EQ(points.at(p).toArray().at(1).toDouble(), corners[p][1]) << what << " square " << k;
            }
        }
    }
}

// The height of the centre is the plain mean of the defined corners: (1 + 2 + 4 + 8) / 4 = 3.75,
// or (1 + 2 + 8) / 3 with the north-east null. Two defined corners on a diagonal share no side, so
// their mean goes unused and nothing is drawn.
TEST_F(ColourFillLayer, CellTrianglesMeetAtTheMeanOfTheDefinedCorners)
{
    // Corners SW (0, 0), NW (0, 2), NE (2, 2), SE (2, 0); the centre is
    // (1, 1). Triangles per side whose corners are both defined, in the
    // order west, north, east, south.
    const struct {
        const char* what;
        double sw, nw, ne, se;
        bool skip_low;
        // A corner at the cutoff is skipped as well as one below it. With cutoff 2 a south-west of
        // 2 drops out, the mean becomes (3 + 4 + 8) / 3 = 5, and the west and south triangles go.
        double cutoff;
        std::vector<triangle> expected;
    } cases[] = {
        {"all four defined", 1, 2, 4, 8, false, 0,
         {{1, 1, 3.75, 0, 2, 2, 0, 0, 1},
          {1, 1, 3.75, 2, 2, 4, 0, 2, 2},
          {1, 1, 3.75, 2, 0, 8, 2, 2, 4},
          {1, 1, 3.75, 0, 0, 1, 2, 0, 8}}},
        {"NE null: two triangles", 1, 2, null_node, 8, false, 0,
         {{1, 1, 11.0 / 3, 0, 2, 2, 0, 0, 1}, {1, 1, 11.0 / 3, 0, 0, 1, 2, 0, 8}}},
        {"west side only", 1, 3, null_node, null_node, false, 0, {{1, 1, 2, 0, 2, 3, 0, 0, 1}}},
        {"two corners on a diagonal", 1, null_node, 5, null_node, false, 0, {}},
        {"no corner defined", null_node, null_node, null_node, null_node, false, 0, {}},
        {"SW at the low cutoff", 2, 3, 4, 8, true, 2,
         {{1, 1, 5, 2, 2, 4, 0, 2, 3}, {1, 1, 5, 2, 0, 8, 2, 2, 4}}},
        {"SW below the low cutoff", -1, 3, 4, 8, true, 0,
         {{1, 1, 5, 2, 2, 4, 0, 2, 3}, {1, 1, 5, 2, 0, 8, 2, 2, 4}}},
        {"low values kept when not skipped", -1, 3, 4, 8, false, 0,
         {{1, 1, 3.5, 0, 2, 3, 0, 0, -1},
          {1, 1, 3.5, 2, 2, 4, 0, 2, 3},
          {1, 1, 3.5, 2, 0, 8, 2, 2, 4},
          {1, 1, 3.5, 0, 0, -1, 2, 0, 8}}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "cell.vs6");
        set_bool("COLORFILL", "SKIP_LOW_VALUES", c.skip_low);
        set_real("COLORFILL", "LOW_CUTOFF", c.cutoff);
        // The table goes by columns, each from the south up, so the south-east comes before the
        // north-east here, unlike in the fields of the case.
        const std::string grid = write_grid("cell.grd", {{c.sw, c.nw}, {c.se, c.ne}}, 0, 0, 2, 2);
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot)) << c.what;
        int records = 0;
        expect_triangles(fill_triangles(&records), c.expected, c.what);
        // A cell without triangles must give no record at all, not an empty one.
        EXPECT_EQ(records, c.expected.empty() ? 0 : 1) << c.what;
    }
}

// A cell cut by a fault has no centre point: each part is split into triangles between its own
// corners and the two crossing points. A lone corner gives 1 + 3 triangles, a cut through opposite
// sides 2 + 2.
TEST_F(ColourFillLayer, AFaultAcrossTwoSidesCutsTheCellInTheSixWays)
{
    // Each crossing point has one height per part, which makes the step at the fault. In the first
    // case the west side is crossed at (0, 0.5). The part of the lone south-west corner has height
    // 1 there; the other part weighs 2, 4 and 8 by 1/2.25, 1/6.25 and 1/4.25, which gives 4.0623.
    const struct {
        const char* what;
        // The two ends as x, y, x, y. They lie outside the cell so that the segment runs right
        // through it: (-1, 1.5) to (1.5, -1) meets the west side at y = 0.5 and the south side at
        // x = 0.5.
        fault_segment fault;
        std::vector<triangle> expected;
    } cases[] = {
        {"west and south: SW alone", {-1, 1.5, 1.5, -1},
         {{0.5, 0.0, 1.0, 0.0, 0.5, 1.0, 0.0, 0.0, 1.0},
          {0.5, 0.0, 5.556662515566625, 0.0, 2.0, 2.0, 0.0, 0.5, 4.062266500622665},
          {2.0, 0.0, 8.0, 0.0, 2.0, 2.0, 0.5, 0.0, 5.556662515566625},
          {2.0, 2.0, 4.0, 0.0, 2.0, 2.0, 2.0, 0.0, 8.0}}},
        {"west and north: NW alone", {-1, 0.5, 1.5, 3},
         {{0.5, 2.0, 2.0, 0.0, 1.5, 2.0, 0.0, 2.0, 2.0},
          {0.0, 0.0, 1.0, 0.5, 2.0, 3.9215442092154422, 0.0, 1.5, 3.1743462017434614},
          {2.0, 2.0, 4.0, 0.5, 2.0, 3.9215442092154422, 0.0, 0.0, 1.0},
          {2.0, 0.0, 8.0, 2.0, 2.0, 4.0, 0.0, 0.0, 1.0}}},
        {"north and east: NE alone", {1, 2.5, 2.5, 1},
         {{2.0, 1.5, 4.0, 1.5, 2.0, 4.0, 2.0, 2.0, 4.0},
          {2.0, 0.0, 8.0, 0.0, 2.0, 2.0, 0.0, 0.0, 1.0},
          {1.5, 2.0, 3.4906600249066004, 0.0, 2.0, 2.0, 2.0, 0.0, 8.0},
          {2.0, 1.5, 4.98505603985056, 1.5, 2.0, 3.4906600249066004, 2.0, 0.0, 8.0}}},
        {"east and south: SE alone", {1, -0.5, 2.5, 1},
         {{2.0, 0.5, 8.0, 1.5, 0.0, 8.0, 2.0, 0.0, 8.0},
          {2.0, 2.0, 4.0, 0.0, 2.0, 2.0, 0.0, 0.0, 1.0},
          {1.5, 0.0, 2.0311332503113326, 2.0, 2.0, 4.0, 0.0, 0.0, 1.0},
          {2.0, 0.5, 2.7783312577833126, 2.0, 2.0, 4.0, 1.5, 0.0, 2.0311332503113326}}},
        {"west and east", {-1, 0, 3, 2},
         {{2.0, 2.0, 4.0, 0.0, 2.0, 2.0, 0.0, 0.5, 2.5294117647058822},
          {2.0, 1.5, 3.8888888888888884, 2.0, 2.0, 4.0, 0.0, 0.5, 2.5294117647058822},
          {2.0, 1.5, 6.147058823529411, 0.0, 0.5, 1.388888888888889, 0.0, 0.0, 1.0},
          {2.0, 0.0, 8.0, 2.0, 1.5, 6.147058823529411, 0.0, 0.0, 1.0}}},
        {"north and south", {0.25, 2.5, 1.75, -0.5},
         {{0.5, 2.0, 1.9444444444444442, 0.0, 2.0, 2.0, 0.0, 0.0, 1.0},
          {1.5, 0.0, 1.2647058823529411, 0.5, 2.0, 1.9444444444444442, 0.0, 0.0, 1.0},
          {2.0, 2.0, 4.0, 0.5, 2.0, 5.0588235294117645, 1.5, 0.0, 7.777777777777777},
          {2.0, 0.0, 8.0, 2.0, 2.0, 4.0, 1.5, 0.0, 7.777777777777777}}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "cut.vs6");
        const std::string grid = write_grid("cut.grd", one_cell, 0, 0, 2, 2, {c.fault});
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot)) << c.what;
        expect_triangles(fill_triangles(), c.expected, c.what);
    }
}

// Only exactly two crossed sides cut a cell. With any other number tried here the cell is drawn as
// if it had no fault, with the mean of all four corners at its centre.
TEST_F(ColourFillLayer, OneThreeOrFourCrossedSidesLeaveTheCellUncut)
{
    const std::vector<triangle> plain{{1, 1, 3.75, 0, 2, 2, 0, 0, 1},
                                      {1, 1, 3.75, 2, 2, 4, 0, 2, 2},
                                      {1, 1, 3.75, 2, 0, 8, 2, 2, 4},
                                      {1, 1, 3.75, 0, 0, 1, 2, 0, 8}};
    const struct {
        const char* what;
        // The crossed sides are counted over all faults together. In the second case the first
        // fault alone would cut off the south-west corner, but the other one crosses the north
        // side too, which makes three.
        std::vector<fault_segment> faults;
    } cases[] = {
        {"west only", {{-1, 1, 1, 1}}},
        {"west, south and north", {{-1, 1.5, 1.5, -1}, {1, 1.5, 1, 3}}},
        {"all four", {{-1, 1, 3, 1}, {1, -1, 1, 3}}},
        {"a fault beside the cell", {{3, -1, 3, 3}}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "uncut.vs6");
        const std::string grid = write_grid("uncut.grd", one_cell, 0, 0, 2, 2, c.faults);
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot)) << c.what;
        expect_triangles(fill_triangles(), plain, c.what);
    }
}

// A null corner takes no part in the crossing values of its side of the
// cut (a weighted mean with -1e27 would give a large negative value that
// is no longer null and would be coloured); a side whose corners are all
// null gives null crossing values, and its triangles are dropped.
TEST_F(ColourFillLayer, NullCornersTakeNoPartInTheCrossingValues)
{
    const struct {
        const char* what;
        // With the north-west null, the upper part has just the north-east to go by, so both its
        // crossing heights are 4 and the triangle that needs the null corner is dropped. The lower
        // part keeps the values it has in the cell without nulls.
        node_table nodes;
        fault_segment fault;
        std::vector<triangle> expected;
    } cases[] = {
        {"west and east, NW null", {{1, null_node}, {8, 4}}, {-1, 0, 3, 2},
         {{2.0, 1.5, 4.0, 2.0, 2.0, 4.0, 0.0, 0.5, 4.0},
          {2.0, 1.5, 6.147058823529411, 0.0, 0.5, 1.388888888888889, 0.0, 0.0, 1.0},
          {2.0, 0.0, 8.0, 2.0, 1.5, 6.147058823529411, 0.0, 0.0, 1.0}}},
        {"north and south, the west part null", {{null_node, null_node}, {8, 4}}, {0.25, 2.5, 1.75, -0.5},
         {{2.0, 2.0, 4.0, 0.5, 2.0, 5.0588235294117645, 1.5, 0.0, 7.777777777777777},
          {2.0, 0.0, 8.0, 2.0, 2.0, 4.0, 1.5, 0.0, 7.777777777777777}}},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "nullcut.vs6");
        const std::string grid = write_grid("nullcut.grd", c.nodes, 0, 0, 2, 2, {c.fault});
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot)) << c.what;
        expect_triangles(fill_triangles(), c.expected, c.what);
    }
}

// The range is passed on to the record for colouring and does not filter the triangles: the count
// stays 8 even where the caller's 0 to 5 leaves out nodes such as -4 and 12.
TEST_F(ColourFillLayer, TheRecordCarriesTheOptionsAndTheGridsOrTheCallersRange)
{
    // 3 x 3 nodes from -4 to 12 with one null node.
    const std::string grid = write_grid("range.grd", {{-4, 0, 2}, {1, null_node, 3}, {5, 9, 12}}, 100, 200, 10, 10);
    const struct {
        const char* what;
        // When this is false, z_min and z_max are not passed to the layer; they are just the range
        // expected from the grid, with the null node left out.
        bool caller_range;
        double z_min, z_max;
    } cases[] = {
        {"the grid's range", false, -4, 12},
        {"a narrower range of the caller", true, 0, 5},
        {"a wider range of the caller", true, -100, 100},
    };
    for (const auto& c : cases) {
        plot->begin_plot(folder + "range.vs6");
        EXPECT_TRUE(c.caller_range ? draw_grid_color_fill_range(grid, *plot, c.z_min, c.z_max)
                                   : draw_grid_color_fill(grid, *plot));
        const std::vector<QJsonObject> fills = records_of(finish_and_decode(), "color_fill");
        ASSERT_EQ(fills.size(), 1u) << c.what;
        const QJsonObject& f = fills[0];
        EXPECT_EQ(field(f, "z_min"), c.z_min) << c.what;
        EXPECT_EQ(field(f, "z_max"), c.z_max) << c.what;
        EXPECT_EQ(field(f, "scheme"), 2) << c.what;
        EXPECT_EQ(field(f, "contour_interval"), 2.5) << c.what;
        EXPECT_EQ(field(f, "true_colour"), red) << c.what;
        EXPECT_EQ(field(f, "false_colour"), blue) << c.what;
        // The table name is text, so it is taken from the decoded fields directly and not through
        // the helper used for the numbers.
        EXPECT_EQ(f.value("fields").toObject().value("table_name").toString(), "rainbow.clr") << c.what;
        // The four cells round the null node keep the triangles of the
        // sides without it: 2 each.
        EXPECT_EQ(f.value("blob").toArray().size(), 8) << c.what;
        // The box spans the whole grid: three nodes 10 apart run from 100 to 120 in x and from 200
        // to 220 in y.
        EXPECT_EQ(field(f, "box.x_min"), 100) << c.what;
        EXPECT_EQ(field(f, "box.y_max"), 220) << c.what;
    }
}

TEST_F(ColourFillLayer, AGridThatDoesNotLoadIsReportedAndGivesNoFill)
{
    const std::string missing = folder + "missing.grd";
    // The last line holds a word where the others hold numbers, so this file exists but cannot be
    // read as a grid. The other case has no file at all.
    test_env::write_file(folder + "bad.grd", "0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n5\r\nfive\r\n");
    for (const std::string& grid : {missing, folder + "bad.grd"}) {
        messages->messages.clear();
        plot->begin_plot(folder + "none.vs6");
        // A grid that fails to load still gives true, since false stands for an abort. The failure
        // shows in the message, which has to name the file.
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot));
        ASSERT_EQ(messages->messages.size(), 1u) << grid;
        EXPECT_NE(messages->messages[0].second.find(grid), std::string::npos) << messages->messages[0].second;
        EXPECT_TRUE(records_of(finish_and_decode(), "color_fill").empty()) << grid;
    }
}

// Both draws go into the same plot, so the decoded result at the end covers the ordinary fill and
// the Boolean map together.
TEST_F(ColourFillLayer, AnAbortEndsTheLayerWithFalse)
{
    const std::string grid = write_grid("abort.grd", {{1, 2}, {3, 4}, {5, 6}});
    map_layer_test::cancel_at_every_event cancel;
    // An ordinary fill writes its record at the end: none.
    EXPECT_FALSE(draw_grid_color_fill(grid, *plot));
    // The triangles gathered before the abort must be gone from the plot's list as well, or a
    // later record could pick them up.
    EXPECT_EQ(plot->triangles.Count(), 0);
    // A Boolean map keeps the squares written so far: the first.
    set_int("COLORFILL", "COLOR_SCHEME", 8);
    // All six nodes are above 0.5 and would give a square each; one is written before the abort
    // takes hold.
    EXPECT_FALSE(draw_grid_color_fill(grid, *plot));
    const QJsonObject decoded = finish_and_decode();
    EXPECT_TRUE(records_of(decoded, "color_fill").empty());
    EXPECT_EQ(records_of(decoded, "polyfill").size(), 1u);
}

} // namespace
