// The grid editor's logic without a window, on small grids with values
// worked by hand: the colour ramp and its breakpoints, edit windows at the
// edges, in-place smoothing, the polygon fill (convex and concave, the
// point rule, the three-point minimum), the mode buttons and menu checks,
// zoom, the contour overlay of a plane, the control point marks, and the
// files: new, open, save, save as, the close questions, solid-slice mode,
// the settings round trip and the statistics through "untitled.grd$".
#include "gridding/grid_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "gridding/grid_dimensions.h"
#include "gridding/routine_ids.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using grid_nulls::N;

// Red sits in the low byte and blue in the third, so rgb(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 =
// 197121. Nothing is masked: each part has to lie in 0 to 255 or it spills into the next one.
int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Gives each test a fresh user folder and an empty settings store, and puts the program-wide state
// back afterwards, so that no test depends on what another one stored, remembered or registered.
class GridEditor : public ::testing::Test {
protected:
    // The tests append bare file names to this path, so it has to end with a separator.
    std::string folder;
    // Owns the store that was in place before the test, until TearDown moves it back.
    std::unique_ptr<ini_store> saved_store;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The old store is moved out first; assigning the new one straight away would destroy it.
        saved_store = std::move(settings_store);
        // An editor reads its settings from this store when it is constructed. The store starts
        // empty, so an editor has the default settings unless the test writes some first.
        settings_store = std::make_unique<ini_store>();
    }
    void TearDown() override
    {
        settings_store = std::move(saved_store);
        // The remembered dimensions outlive an editor; an empty set keeps those of the new-grid
        // test from reaching the next test.
        remember_grid_dimensions({});
        // The statistics test registers a lambda that holds references to its own local variables.
        // Left registered, it would refer to variables that are gone once the test returns.
        clear_registered_routines();
        test_env::reset_services();
    }

    // A grid of ncols x nrows nodes from (x0, y0), spacing s; values
    // column by column (south to north within a column).
    static grid_object make_grid(int32_t ncols, int32_t nrows, const std::vector<double>& values, double x0 = 0,
                                 double y0 = 0, double s = 1)
    {
        grid_object g;
        // The upper limits follow from the node count: 3 nodes from 100 at spacing 10 run from 100
        // to 120, two spacings and not three.
        g.set_dimensions({x0, x0 + (ncols - 1) * s, s, ncols, y0, y0 + (nrows - 1) * s, s, nrows});
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j)
                g.set_node(i, j, values.empty() ? 0.0 : values[static_cast<size_t>(i * nrows + j)]);
        return g;
    }

    // An editor showing the grid with the colour range zmin..zmax.
    static void show(grid_editor& e, grid_object g, double zmin, double zmax)
    {
        // Puts the grid in place without a file or a dialog. The range comes from the caller and
        // not from the nodes, so a test can have values outside it. The modified flag is left as
        // it was, which the close test relies on.
        e.grid = std::move(g);
        e.loaded = true;
        e.z_min = zmin;
        e.z_max = zmax;
        e.update_form();
    }

    // Collects (column, row) pairs. The comparison is exact, which suits values that were written
    // to the nodes unchanged but not computed means.
    static std::set<std::pair<int32_t, int32_t>> nodes_equal_to(const grid_object& g, double z)
    {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < g.ncols; ++i)
            for (int32_t j = 0; j < g.nrows; ++j)
                if (g.nodes[i][j] == z) out.insert({i, j});
        return out;
    }

    std::string write_grid(const std::string& name, const grid_object& g)
    {
        // The grid comes in as const, so the save runs on a copy. A failed save is reported but
        // does not stop the test, and the path is returned all the same.
        grid_object copy = g;
        EXPECT_FALSE(copy.save_to_file(folder + name).failed());
        return folder + name;
    }
};

// The ramp has five parts of 256 steps: magenta, blue, cyan, green, yellow, red. Each part
// includes both its end colours, so 255 and 256 are both blue. Step 300 is 44 into the second
// part, hence green 44. Steps outside 0 to 1279 have no colour.
TEST_F(GridEditor, RampBreakpoints)
{
    struct row {
        int c;
        std::optional<int32_t> colour;
    };
    const row rows[] = {
        {0, rgb(255, 0, 255)},   {255, rgb(0, 0, 255)},     {256, rgb(0, 0, 255)},   {300, rgb(0, 44, 255)},
        {511, rgb(0, 255, 255)}, {512, rgb(0, 255, 255)},   {767, rgb(0, 255, 0)},   {768, rgb(0, 255, 0)},
        {1023, rgb(255, 255, 0)}, {1024, rgb(255, 255, 0)}, {1279, rgb(255, 0, 0)},  {-1, std::nullopt},
        {1280, std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(grid_editor_ramp_colour(r.c), r.colour) << r.c;
}

TEST_F(GridEditor, CellColoursFollowTheRangeAndLeaveOutValuesBeyondIt)
{
    grid_editor e;
    // Column 0: 0, 10, 5; column 1: null, 11, -0.001.
    show(e, make_grid(2, 3, {0, 10, 5, N, 11, -0.001}), 0, 10);
    // The ends of the range land on the ends of the ramp: 0 gives step 0, magenta, and 10 gives
    // step 1279, red.
    EXPECT_EQ(e.cell_colour(0, 0), rgb(255, 0, 255));
    EXPECT_EQ(e.cell_colour(0, 1), rgb(255, 0, 0));
    // t = 0.5: step Trunc(639.5) = 639, on the cyan-green ramp: blue 255 - 127.
    EXPECT_EQ(e.cell_colour(0, 2), rgb(0, 255, 128));
    // A null is drawn white, while a value too far above the range gets no colour at all: 11 gives
    // t = 1.1 and step 1406, past the last step 1279.
    EXPECT_EQ(e.cell_colour(1, 0), rgb(255, 255, 255));
    EXPECT_EQ(e.cell_colour(1, 1), std::nullopt);
    // A step of -0.13 truncates to 0.
    EXPECT_EQ(e.cell_colour(1, 2), rgb(255, 0, 255));

    // A flat range shows every cell white.
    show(e, make_grid(2, 2, {3, 3, 3, 3.00000001}), 3, 3.00000001);
    // The two limits differ by 1e-8 and still count as flat, so a plain test for equal limits
    // would not be enough here.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) EXPECT_EQ(e.cell_colour(i, j), rgb(255, 255, 255));
}

TEST_F(GridEditor, TheNorthernmostRowIsAtTheTop)
{
    grid_editor e;
    show(e, make_grid(2, 4, {}), 0, 1);
    // Screen rows count from the top and node rows from the south. With four rows the conversion
    // is 3 - row, which is its own inverse, so it serves in both directions.
    EXPECT_EQ(e.node_row(0), 3);
    EXPECT_EQ(e.node_row(3), 0);
}

TEST_F(GridEditor, EditWindowsChangeOnlyTheNodesInsideTheGrid)
{
    struct row {
        // The number of nodes reached on each side of the clicked one, so the full window is 2w +
        // 1 nodes wide: w = 1 is 3 x 3.
        int w;
        int32_t i, j;
        int32_t c0, c1, r0, r1;  // the nodes expected to change
    };
    // The grid is 5 x 4, so columns end at 4 and rows at 3. For w = 1 at (4, 3) the window spans
    // columns 3 to 5 and rows 2 to 4, and is cut to 3 to 4 and 2 to 3. The last case is larger
    // than the grid and covers all of it.
    const row rows[] = {
        {0, 2, 2, 2, 2, 2, 2}, {1, 0, 0, 0, 1, 0, 1}, {1, 4, 3, 3, 4, 2, 3}, {1, 2, 1, 1, 3, 0, 2},
        {2, 0, 0, 0, 2, 0, 2}, {2, 4, 0, 2, 4, 0, 2}, {4, 2, 2, 0, 4, 0, 3},
    };
    for (const row& r : rows) {
        grid_editor e;
        // The nodes start at 0, so a 7 can only come from the edit.
        show(e, make_grid(5, 4, {}), 0, 1);
        e.settings.replacement_size = r.w;
        e.settings.replacement_z = 7;
        // The mode has to be on before the click; without it edit_at selects the cell and writes
        // nothing.
        e.mode_button_click(grid_edit_mode::node_editing);
        e.edit_at(r.i, r.j);
        std::set<std::pair<int32_t, int32_t>> expected;
        for (int32_t a = r.c0; a <= r.c1; ++a)
            for (int32_t b = r.r0; b <= r.r1; ++b) expected.insert({a, b});
        EXPECT_EQ(nodes_equal_to(e.grid, 7), expected) << "w " << r.w << " at " << r.i << "," << r.j;
        EXPECT_TRUE(e.modified);
        EXPECT_EQ(e.current_column, r.i);
        EXPECT_EQ(e.current_row, r.j);
    }
}

TEST_F(GridEditor, ModeNoneOnlySelectsTheCell)
{
    grid_editor e;
    show(e, make_grid(3, 3, {}), 0, 1);
    e.settings.replacement_z = 7;
    e.edit_at(1, 2);
    EXPECT_TRUE(nodes_equal_to(e.grid, 7).empty());
    // Selecting a cell sets the modified flag even though no node changed. The open test uses this
    // to bring up the question about saving.
    EXPECT_TRUE(e.modified);
    EXPECT_EQ(e.current_row, 2);
}

TEST_F(GridEditor, RightClickCopiesTheValueThatTheNextLeftClickWrites)
{
    grid_editor e;
    show(e, make_grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 1, 9);
    e.mode_button_click(grid_edit_mode::node_editing);
    // Node (2, 1) holds value 2 * 3 + 1 = 7 of the list, which is 8. The call returns the text and
    // also sets the replacement value, as the click that follows shows.
    EXPECT_EQ(e.pick_value(2, 1), "8.0");
    e.edit_at(0, 0);
    EXPECT_EQ(e.grid.nodes[0][0], 8);
    // The two nodes are the source (2, 1) and the target (0, 0). The count depends on the default
    // edit window of a single node.
    EXPECT_EQ(nodes_equal_to(e.grid, 8).size(), 2u);
    // The text for NodeValue keeps the value's decimals.
    e.grid.nodes[1][1] = 1.23456789;
    EXPECT_EQ(e.pick_value(1, 1), "1.23456789");
}

TEST_F(GridEditor, ReleasingAfterAValueBeyondTheRangeWidensItAndNeverShrinksIt)
{
    struct row {
        grid_edit_mode mode;
        double written, zmin, zmax;
    };
    // Writing 5 removes the only 0 from the grid, yet the range stays 0 to 10. In smoothing mode
    // the replacement value 20 is not written, so it must not widen the range either. The last
    // value is the null, which would otherwise stretch the range beyond use.
    const row rows[] = {
        {grid_edit_mode::node_editing, 20, 0, 20},
        {grid_edit_mode::node_editing, -5, -5, 10},
        {grid_edit_mode::node_editing, 5, 0, 10},
        {grid_edit_mode::node_smoothing, 20, 0, 10},
        {grid_edit_mode::node_editing, -1.7e308, 0, 10},
    };
    for (const row& r : rows) {
        grid_editor e;
        show(e, make_grid(2, 2, {0, 10, 5, 5}), 0, 10);
        e.mode_button_click(r.mode);
        e.settings.replacement_z = r.written;
        e.edit_at(0, 0);
        // The range is compared after the release, the step that follows the edit when the mouse
        // button comes up.
        e.left_release();
        EXPECT_EQ(e.z_min, r.zmin) << r.written;
        EXPECT_EQ(e.z_max, r.zmax) << r.written;
        // The width of the range has to follow its limits, as it would otherwise belong to the old
        // ones.
        EXPECT_EQ(e.colour_range, r.zmax - r.zmin);
    }
}

// The filter size f is used twice: it sets how far from the clicked node smoothing reaches, and
// how far around each of those nodes the mean is taken. Each result is stored at once and enters
// the next mean, so the order of the nodes matters.
TEST_F(GridEditor, SmoothingReplacesNodesInPlaceWithTheMeanOfTheirDefinedNeighbours)
{
    struct row {
        std::vector<double> values;  // one row of nodes, west to east
        int f;
        int32_t at;
        std::vector<double> expected;
    };
    // Second case: node 0 has only the 3 and becomes 3, node 1 gives (3 + 3 + 6) / 3 = 4, node 2
    // gives (4 + 6) / 2 = 5. Last case: (0 + 10 + 20) / 3 = 10, then (10 + 10 + 20 + 30) / 4 =
    // 17.5, then (10 + 17.5 + 20 + 30 + 40) / 5 = 23.5, and so on eastwards.
    const row rows[] = {
        // (0 + 3) / 2, then (1.5 + 3 + 6) / 3 with the new west value.
        {{0, 3, 6}, 1, 0, {1.5, 3.5, 6}},
        // The null takes no part; it is filled from its defined neighbour.
        {{N, 3, 6}, 1, 1, {3, 4, 5}},
        // With nothing defined around it a node stays null.
        {{N, N, 6, 9}, 1, 0, {N, 6, 6, 9}},
        // f = 2 reaches the whole row from the middle.
        {{0, 10, 20, 30, 40}, 2, 2, {10, 17.5, 23.5, 27.75, 30.4166666666667}},
    };
    for (const row& r : rows) {
        grid_editor e;
        const int32_t n = static_cast<int32_t>(r.values.size());
        show(e, make_grid(n, 1, r.values), 0, 40);
        e.settings.filter_size = r.f;
        e.mode_button_click(grid_edit_mode::node_smoothing);
        e.edit_at(r.at, 0);
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(e.grid.nodes[i][0], r.expected[i], 1e-9) << i;
    }
}

// Pins the order of the nodes: south to north within a column, then the next column. Going along
// the rows first would give 7.5 at (1, 0) and 7.375 at (0, 1).
TEST_F(GridEditor, SmoothingInTwoDimensionsTakesTheClippedSquare)
{
    grid_editor e;
    // 2 x 2: 0 and 4 in column 0, 8 and 12 in column 1.
    show(e, make_grid(2, 2, {0, 4, 8, 12}), 0, 12);
    e.settings.filter_size = 1;
    e.mode_button_click(grid_edit_mode::node_smoothing);
    e.edit_at(0, 0);
    // Every node sees all four; each takes the mean of the values as they
    // are then: 6, then (6+4+8+12)/4 = 7.5, (6+7.5+8+12)/4 = 8.375,
    // (6+7.5+8.375+12)/4 = 8.46875.
    EXPECT_DOUBLE_EQ(e.grid.nodes[0][0], 6);
    EXPECT_DOUBLE_EQ(e.grid.nodes[0][1], 7.5);
    EXPECT_DOUBLE_EQ(e.grid.nodes[1][0], 8.375);
    EXPECT_DOUBLE_EQ(e.grid.nodes[1][1], 8.46875);
}

TEST_F(GridEditor, PolygonFillsTheNodesInsideBySegmentParity)
{
    grid_editor e;
    show(e, make_grid(7, 7, {}), 0, 1);
    e.settings.replacement_z = 9;
    e.mode_button_click(grid_edit_mode::polygon);
    EXPECT_TRUE(e.poly_done_visible());
    EXPECT_EQ(e.mode_status, "Polygon Mode");
    // In polygon mode a click adds a corner and leaves the node values alone until finish_polygon.
    // The second (5, 1) stands for a click repeated on the same node.
    for (const auto& [i, j] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {5, 1}, {5, 1}, {5, 5}, {1, 5}})
        e.edit_at(i, j);
    // The repeated node is stored once.
    EXPECT_EQ(e.polygon_points().size(), 4u);
    EXPECT_EQ(e.mode_status, "Polygon Points = 4");
    e.finish_polygon();
    // Rays half a row above the node: columns 1 to 4 of rows 1 to 4 lie
    // inside (a node on the western edge counts, one on the eastern edge
    // does not), and the points themselves.
    std::set<std::pair<int32_t, int32_t>> expected{{5, 1}, {5, 5}, {1, 5}};
    // Corner (1, 1) comes in through this loop, the other three do not. Row 5 is out by parity
    // because its ray at 5.5 passes above the shape, and row 0 because its ray at 0.5 passes
    // below.
    for (int32_t i = 1; i <= 4; ++i)
        for (int32_t j = 1; j <= 4; ++j) expected.insert({i, j});
    EXPECT_EQ(nodes_equal_to(e.grid, 9), expected);
    // Finishing drops the points and releases the button and the menu check together, so that the
    // next polygon starts empty.
    EXPECT_TRUE(e.polygon_points().empty());
    EXPECT_FALSE(e.button_down(grid_edit_mode::polygon));
    EXPECT_FALSE(e.menu_checked(grid_edit_mode::polygon));
    EXPECT_EQ(e.mode, grid_edit_mode::none);
    EXPECT_FALSE(e.poly_done_visible());
}

TEST_F(GridEditor, PolygonParityLeavesTheNotchOfAConcaveShape)
{
    grid_editor e;
    show(e, make_grid(8, 8, {}), 0, 1);
    e.settings.replacement_z = 9;
    // Enters the mode through the menu, where the test before used the button; both have to lead
    // to the same state.
    e.mode_menu_click(grid_edit_mode::polygon);
    // An L shape: a bar along the south and an arm up the west side. The edge from the last point
    // back to the first is not clicked and has to be supplied by the fill.
    for (const auto& [i, j] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}})
        e.edit_at(i, j);
    e.finish_polygon();
    const struct {
        int32_t i, j;
        bool inside;
    } probes[] = {{1, 4}, {4, 1}, {1, 1}, {4, 4}, {5, 5}, {3, 3}, {7, 1}, {1, 7}};
    // Matches the probes by position. The ray for (1, 4) runs at 4.5 and meets the edges at
    // columns 0 and 2, one on each side of the node, so it is inside. For (4, 4) both crossings
    // lie to the west, an even count, so it is in the notch and stays unfilled.
    const bool want[] = {true, true, true, false, false, false, false, false};
    for (size_t k = 0; k < std::size(probes); ++k)
        EXPECT_EQ(e.grid.nodes[probes[k].i][probes[k].j] == 9, want[k]) << probes[k].i << "," << probes[k].j;
}

TEST_F(GridEditor, APolygonOfFewerThanThreePointsChangesNothingButTheMode)
{
    grid_editor e;
    show(e, make_grid(4, 4, {}), 0, 1);
    e.settings.replacement_z = 9;
    e.mode_button_click(grid_edit_mode::polygon);
    e.edit_at(0, 0);
    e.edit_at(3, 3);
    // Taken after the two clicks, so the comparison below covers just what finish_polygon does.
    const grid_object before = e.grid;
    // Records the messages shown while it is in scope, so it has to exist before the call that
    // reports the error.
    message_scope messages;
    e.finish_polygon();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: At least 3 points required for polygons."});
    EXPECT_EQ(e.grid.nodes, before.nodes);
    // The rejected polygon is dropped and the mode ends; the user has to start again rather than
    // add a third point.
    EXPECT_EQ(e.mode, grid_edit_mode::none);
    EXPECT_TRUE(e.polygon_points().empty());
}

// The buttons are separate switches and not a group where one releases the others. Several can be
// down, and the mode is worked out from all of them on each click.
TEST_F(GridEditor, ModeButtonsAndMenuChecksFollowEachOther)
{
    using M = grid_edit_mode;
    grid_editor e;
    EXPECT_EQ(e.mode, M::none);
    e.mode_button_click(M::node_smoothing);
    EXPECT_EQ(e.mode, M::node_smoothing);
    EXPECT_TRUE(e.menu_checked(M::node_smoothing));
    EXPECT_EQ(e.mode_status, "Node Smoothing Mode");
    EXPECT_EQ(e.cursor, grid_edit_cursor::hand_point);
    // With several down, editing wins over polygon, polygon over smoothing.
    e.mode_menu_click(M::polygon);
    EXPECT_TRUE(e.button_down(M::polygon));
    EXPECT_EQ(e.mode, M::polygon);
    EXPECT_EQ(e.cursor, grid_edit_cursor::cross);
    e.mode_button_click(M::node_editing);
    EXPECT_EQ(e.mode, M::node_editing);
    EXPECT_EQ(e.mode_status, "Node Editing Mode");
    // A menu click flips the same state as the button, so this releases editing. Polygon is still
    // down from before and takes over.
    e.mode_menu_click(M::node_editing);
    EXPECT_FALSE(e.button_down(M::node_editing));
    EXPECT_EQ(e.mode, M::polygon);
    // Releasing polygon leaves smoothing down from the start of the test, so a second click is
    // needed to get back to no mode.
    e.mode_button_click(M::polygon);
    e.mode_button_click(M::node_smoothing);
    EXPECT_EQ(e.mode, M::none);
    EXPECT_EQ(e.mode_status, "");
    EXPECT_EQ(e.cursor, grid_edit_cursor::standard);
}

TEST_F(GridEditor, ZoomStepsByFourAndStopsAtFour)
{
    // Zooming out subtracts 4 and then holds the result at 4 or more: 5 would become 1 and is
    // raised to 4. A size of 4 stays where it is, so cells cannot vanish.
    const struct {
        int size;
        bool in;
        int after;
    } rows[] = {{12, true, 16}, {12, false, 8}, {8, false, 4}, {4, false, 4}, {5, false, 4}, {4, true, 8}};
    for (const auto& r : rows) {
        grid_editor e;
        e.settings.cell_size = r.size;
        e.zoom(r.in);
        EXPECT_EQ(e.settings.cell_size, r.after) << r.size << (r.in ? " in" : " out");
    }
}

TEST_F(GridEditor, ComboTextsAndPointSizes)
{
    EXPECT_EQ(edit_window_size_texts(), (std::vector<std::string>{"1 x 1", "3 x 3", "5 x 5", "7 x 7", "9 x 9"}));
    // Starts at 3 x 3, since the mean over a single node would leave it unchanged. The position in
    // this list is therefore one less than the filter size, while in the edit window list it
    // equals the size.
    EXPECT_EQ(filter_size_texts(), (std::vector<std::string>{"3 x 3", "5 x 5", "7 x 7", "9 x 9"}));
    // Pairs of point size and list position. The sizes 3 and 0 are not offered and fall back to
    // the middle entry.
    const int sizes[][2] = {{2, 0}, {4, 1}, {6, 2}, {3, 1}, {0, 1}};
    for (const auto& s : sizes) EXPECT_EQ(point_size_index(s[0]), s[1]) << s[0];
    EXPECT_EQ(point_size_of_index(0), 2);
    EXPECT_EQ(point_size_of_index(2), 6);
}

TEST_F(GridEditor, ContoursOfAPlaneAreStraightLinesAtTheirLevels)
{
    grid_editor e;
    // z = 10 x column over 3 x 3 nodes: levels 0, 4, ... 20 by 4.
    show(e, make_grid(3, 3, {0, 0, 0, 10, 10, 10, 20, 20, 20}), 0, 20);
    e.settings.contour_interval = 4;
    // Keyed by the whole number k and not by the level, because levels recovered from coordinates
    // carry rounding errors and would split into several keys.
    std::map<long, double> length_at;  // level / 4 -> total length
    for (const grid_editor_segment& s : e.contour_segments()) {
        const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        // Segments without length have no direction to check and would add nothing to the sum.
        if (length < 1e-12) continue;
        // Every line runs north-south at column = level / 10.
        EXPECT_NEAR(s.x1, s.x2, 1e-12);
        // Segments are in node units, not pixels. A line at column 0.4 therefore lies at z = 4,
        // which is k = 1.
        const double level = s.x1 * 10;
        const long k = std::lround(level / 4);
        EXPECT_NEAR(level, k * 4.0, 1e-9);
        // The sum over both cell rows is compared, so it does not matter in what order or in how
        // many pieces a line arrives. Levels 0 and 20 fall on the edge of the grid and are not
        // compared.
        length_at[k] += length;
    }
    // Each interior level crosses both cell rows: a length of 2 rows.
    for (long k = 1; k <= 4; ++k) EXPECT_NEAR(length_at[k], 2, 1e-9) << k * 4;

    // A cell with a null corner draws nothing; none without an interval.
    show(e, make_grid(2, 2, {0, N, 10, 10}), 0, 10);
    EXPECT_TRUE(e.contour_segments().empty());
    show(e, make_grid(2, 2, {0, 0, 10, 10}), 0, 10);
    EXPECT_FALSE(e.contour_segments().empty());
    e.settings.contour_interval = 0;
    EXPECT_TRUE(e.contour_segments().empty());
}

TEST_F(GridEditor, OverlayPixelsSitOnTheCellCentres)
{
    grid_editor e;
    show(e, make_grid(3, 3, {}, 100, 200, 10), 0, 1);
    e.settings.cell_size = 10;
    // x is (column - first_column + 0.5) * 10. y runs downwards and first_row counts from the top:
    // (2 - first_row - row + 0.5) * 10. For node (2, 0) scrolled by one each way, both give 15.
    const struct {
        double column, row;
        int first_column, first_row;
        double x, y;
    } rows[] = {{0, 0, 0, 0, 5, 25}, {2, 2, 0, 0, 25, 5}, {1, 0.5, 0, 0, 15, 20}, {2, 0, 1, 1, 15, 15}};
    for (const auto& r : rows) {
        const grid_editor_pixel p = e.contour_pixel(r.column, r.row, r.first_column, r.first_row);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
    }

    // Control points on the nodes (100, 200) and (120, 220) and one
    // between them; a row that holds no coordinates is left out.
    const std::vector<std::vector<std::string>> cells{
        {"", "X", "Y"}, {"1", "100", "200"}, {"2", "120", "220"}, {"3", "abc", "210"}, {"4", "105", "215"}};
    datasheet_cells sheet;
    sheet.row_count = static_cast<int>(cells.size());
    sheet.column_count = 3;
    // The sheet asks for column first and then row, while the table is stored by rows, hence the
    // swapped indices. The lambda holds its own copy of the table.
    sheet.cell = [cells](int c, int r) { return cells[r][c]; };
    // Column numbers start at 0, and column 0 holds the labels here.
    e.settings.x_column = 1;
    e.settings.y_column = 2;
    const std::vector<grid_editor_pixel> marks = e.control_point_pixels(sheet, 0, 0);
    // Five sheet rows give three marks: the heading and the row with "abc" drop out. The marks
    // close up, so marks[2] belongs to the row labelled 4.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].x, 5);
    EXPECT_EQ(marks[0].y, 25);
    EXPECT_EQ(marks[1].x, 25);
    EXPECT_EQ(marks[1].y, 5);
    // The point (105, 215) is at column 0.5 and row 1.5, so x = (0.5 + 0.5) * 10 = 10 and y = (2 -
    // 1.5 + 0.5) * 10 = 10.
    EXPECT_EQ(marks[2].x, 10);
    EXPECT_EQ(marks[2].y, 10);
    // They agree with the contour overlay's place for the same node.
    const grid_editor_pixel node = e.contour_pixel(2, 2, 1, 0);
    const std::vector<grid_editor_pixel> shifted = e.control_point_pixels(sheet, 1, 0);
    EXPECT_EQ(shifted[1].x, node.x);
    EXPECT_EQ(shifted[1].y, node.y);
}

TEST_F(GridEditor, NodeCaption)
{
    grid_editor e;
    show(e, make_grid(2, 2, {1, 2, 3, 4.25}, 100, 200, 10), 1, 4.25);
    // Node (1, 1) lies one spacing from the origin, at 100 + 10 and 200 + 10. Whole numbers keep
    // one decimal, and z keeps the decimals it has.
    EXPECT_EQ(e.node_caption(1, 1), "Grid Editor:  x=110.0 y=210.0 z=4.25");
}

TEST_F(GridEditor, NewGridTakesTheConfirmedDimensionsAndRestoresTheSettings)
{
    // These stored choices belong to the user. The new-grid command may work with another method
    // while its form is open, but has to put them back.
    settings_store->write_string("GRIDSIZE", "DIMENSIONING_METHOD", "2");
    settings_store->write_string("GRIDSIZE", "NODE_DENSITY", "5");
    // Method 3 steps over the current gridding dimensions.
    remember_grid_dimensions({0, 40, 10, 5, 0, 20, 10, 3});
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
    int asked = 0;
    // Stands in for the dialog: it fills in the form's text fields and returns true for OK. The
    // count shows that the form comes up once.
    gridding_hooks().confirm_dimensions = [&asked](grid_size_form& form) {
        ++asked;
        // The form arrives filled from the remembered dimensions, whose spacing is 10.
        EXPECT_EQ(form.Xspacing, "10.0");
        form.Xmin = "0";
        form.Xmax = "40";
        form.Xspacing = "10";
        form.Ymin = "0";
        form.Ymax = "20";
        form.Yspacing = "10";
        return true;
    };
    grid_editor e;
    // A null as replacement value would make a grid without a single defined node.
    e.settings.replacement_z = -1.7e308;
    ASSERT_TRUE(e.file_new());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(e.grid.ncols, 5);
    EXPECT_EQ(e.grid.nrows, 3);
    EXPECT_EQ(nodes_equal_to(e.grid, 0).size(), 15u);  // a null value gives 0
    EXPECT_TRUE(e.loaded);
    EXPECT_TRUE(e.modified);
    EXPECT_TRUE(e.file_name.empty());
    EXPECT_EQ(e.z_min, 0);
    EXPECT_EQ(e.z_max, 0);
    EXPECT_EQ(settings_store->read_string("GRIDSIZE", "DIMENSIONING_METHOD", ""), "2");
    // The test did not store this key, so restoring has to leave it absent and not write a
    // default.
    EXPECT_FALSE(settings_store->value_exists("PROJECT", "CONFIRM_DIMENSIONS"));

    // With 4 as the replacement value, a grid created in spite of the cancelled form would no
    // longer hold fifteen zeros.
    e.settings.replacement_z = 4;
    gridding_hooks().confirm_dimensions = [](grid_size_form&) { return false; };
    e.modified = false;
    EXPECT_FALSE(e.file_new());
    EXPECT_EQ(nodes_equal_to(e.grid, 0).size(), 15u);
    EXPECT_FALSE(e.modified);
}

TEST_F(GridEditor, OpenAsksForAModifiedGridAndKeepsTheGridWhenTheFileDoesNotLoad)
{
    const std::string good = write_grid("good.grd", make_grid(3, 2, {N, 5, 0, 100, 7, 8}));
    test_env::write_file(folder + "bad.grd", "not a grid\n");
    // The dialog stub holds a reference to this variable, so changing it later makes the same
    // editor pick another file.
    std::string next = good;
    grid_editor e;
    e.dialogs.open_file = [&next](const std::string&, const std::string&) { return std::optional<std::string>(next); };

    ASSERT_TRUE(e.file_open());
    EXPECT_EQ(e.caption, "Grid Editor: " + good);
    EXPECT_EQ(e.z_min, 0);  // the null node is not part of the range
    EXPECT_EQ(e.z_max, 100);
    // 100 / 15 divisions: the larger interval of the row for 5 to 10.
    EXPECT_EQ(e.settings.contour_interval, 50);
    EXPECT_FALSE(e.modified);

    // No mode is on, so this click changes no node and serves just to set the modified flag.
    e.edit_at(0, 0);
    ASSERT_TRUE(e.modified);
    {
        message_scope answers;
        answers.answer = dialog_result::cancel;
        EXPECT_FALSE(e.file_open());
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_EQ(answers.questions[0].text, "The current grid model has not been saved.  Do you want to save it?");
        EXPECT_EQ(answers.questions[0].kind, dialog_kind::warning);
        EXPECT_TRUE(e.modified);
    }
    next = folder + "bad.grd";
    {
        message_scope answers;
        answers.answer = dialog_result::no;
        EXPECT_FALSE(e.file_open());
        // The list holds the question as well as the error, so the error that names the file is
        // the second entry.
        ASSERT_EQ(answers.messages.size(), 2u);
        EXPECT_NE(answers.messages[1].second.find("bad.grd"), std::string::npos) << answers.messages[1].second;
    }
    // Answering no gives up the changes, but the file name and the grid stay in place because the
    // new file could not be read.
    EXPECT_EQ(e.file_name, good);
    EXPECT_EQ(e.grid.ncols, 3);
}

TEST_F(GridEditor, SaveAndSaveAsWriteTheGrid)
{
    grid_editor e;
    // Empty stands for a cancelled dialog. The stub reads it at each call, so the test can switch
    // from cancelling to choosing a file.
    std::optional<std::string> chosen;
    std::string start_folder;
    e.dialogs.save_file = [&](const std::string& f, const std::string&) {
        start_folder = f;
        return chosen;
    };
    show(e, make_grid(2, 2, {1, 2, 3, 4}), 1, 4);
    e.modified = true;
    // No name yet: Save runs Save As; a cancelled dialog keeps it modified.
    EXPECT_FALSE(e.file_save());
    EXPECT_TRUE(e.modified);
    // Without a file name the dialog starts in the user folder.
    EXPECT_EQ(start_folder, folder);
    chosen = folder + "edited.grd";
    ASSERT_TRUE(e.file_save());
    EXPECT_FALSE(e.modified);
    EXPECT_EQ(e.file_name, folder + "edited.grd");
    e.mode_button_click(grid_edit_mode::node_editing);
    e.settings.replacement_z = 9;
    e.edit_at(1, 1);
    ASSERT_TRUE(e.file_save());
    grid_object back;
    // Reads the file back to check what is on disk and not just in memory: the edited node holds 9
    // and its neighbour is untouched.
    ASSERT_FALSE(back.load_from_file(folder + "edited.grd").failed());
    EXPECT_EQ(back.nodes[1][1], 9);
    EXPECT_EQ(back.nodes[0][1], 2);
}

TEST_F(GridEditor, CloseQuestionsOfAModifiedGrid)
{
    const struct {
        dialog_result answer;
        bool save_dialog_ok;
        bool may_close;
        bool written;
    } rows[] = {
        {dialog_result::no, false, true, false},
        {dialog_result::cancel, true, false, false},
        {dialog_result::yes, true, true, true},
        {dialog_result::yes, false, false, false},
    };
    for (const auto& r : rows) {
        // Removes what an earlier row wrote; otherwise the check for the file could pass or fail
        // because of that row.
        fs::remove(folder + "closed.grd");
        grid_editor e;
        show(e, make_grid(2, 2, {1, 2, 3, 4}), 1, 4);
        e.dialogs.save_file = [&r, this](const std::string&, const std::string&) {
            return r.save_dialog_ok ? std::optional<std::string>(folder + "closed.grd") : std::nullopt;
        };
        EXPECT_TRUE(e.close_query());  // unmodified: no question
        e.modified = true;
        message_scope answers;
        answers.answer = r.answer;
        EXPECT_EQ(e.close_query(), r.may_close) << static_cast<int>(r.answer);
        ASSERT_EQ(answers.questions.size(), 1u);
        EXPECT_EQ(answers.questions[0].text, "Modified grid model has not been saved.  Save it?");
        EXPECT_EQ(fs::exists(folder + "closed.grd"), r.written);
    }
}

TEST_F(GridEditor, SolidSliceModeLoadsModEditAndSavesItOnCloseWithoutAsking)
{
    // The file and the stored cell size have to exist before the editor is constructed, since the
    // constructor reads both.
    write_grid("ModEdit.tmp", make_grid(2, 3, {N, 1, 2, 3, 4, 5}));
    settings_store->write_integer("GRIDEDIT", "CELL_SIZE", 20);
    grid_editor e(1);
    EXPECT_TRUE(e.solid_slice);
    EXPECT_EQ(e.caption, "Solid Model Editor");
    EXPECT_EQ(e.file_name, folder + "ModEdit.tmp");
    ASSERT_TRUE(e.loaded);
    // The null node is left out, so the range starts at 1.
    EXPECT_EQ(e.z_min, 1);
    EXPECT_EQ(e.z_max, 5);
    EXPECT_EQ(e.settings.contour_interval, 2);  // 4 / 15: the row for 0.25 to 0.5
    EXPECT_EQ(e.settings.cell_size, 20);

    e.update_form();
    e.mode_button_click(grid_edit_mode::node_editing);
    e.settings.replacement_z = 42;
    // Node (0, 0) was null; an edit gives it a value like any other node.
    e.edit_at(0, 0);
    // A copy saved elsewhere leaves the slice to be written on close.
    e.dialogs.save_file = [this](const std::string&, const std::string&) {
        return std::optional<std::string>(folder + "copy.grd");
    };
    ASSERT_TRUE(e.file_save_as());
    // Save As normally takes over the new name and clears the flag. Here both stay, because
    // otherwise the close would skip the slice or write it to the copy.
    EXPECT_TRUE(e.modified);
    EXPECT_EQ(e.file_name, folder + "ModEdit.tmp");
    message_scope answers;
    // close_query writes the file itself and permits the close; the recorder shows that no
    // question came up on the way.
    EXPECT_TRUE(e.close_query());
    EXPECT_TRUE(answers.questions.empty());
    grid_object back;
    ASSERT_FALSE(back.load_from_file(folder + "ModEdit.tmp").failed());
    EXPECT_EQ(back.nodes[0][0], 42);
}

TEST_F(GridEditor, TheSettingsComeBackAfterClose)
{
    {
        grid_editor e;
        // Settings that could easily be mixed up get different values, such as 3 and 4 for the two
        // window sizes, 77 and 88 for the colours and 4, 5, 6 for the columns, so swapped keys
        // would show.
        e.settings.cell_size = 24;
        e.settings.cell_borders = false;
        e.settings.border_color = rgb(1, 2, 3);
        e.settings.replacement_z = -12.5;
        e.settings.replacement_size = 3;
        e.settings.filter_size = 4;
        e.settings.contour_interval = 2.5;
        e.settings.contour_color = 77;
        e.settings.point_color = 88;
        e.settings.point_size = 6;
        e.settings.x_column = 4;
        e.settings.y_column = 5;
        e.settings.z_column = 6;
        // Closing writes the settings to the store. The second editor is built from the same store
        // and has to find them there.
        e.close();
    }
    grid_editor e;
    const grid_editor_settings& s = e.settings;
    EXPECT_EQ(s.cell_size, 24);
    EXPECT_FALSE(s.cell_borders);
    EXPECT_EQ(s.border_color, rgb(1, 2, 3));
    EXPECT_EQ(s.replacement_z, -12.5);
    EXPECT_EQ(s.replacement_size, 3);
    EXPECT_EQ(s.filter_size, 4);
    EXPECT_EQ(s.contour_interval, 2.5);
    EXPECT_EQ(s.contour_color, 77);
    EXPECT_EQ(s.point_color, 88);
    EXPECT_EQ(s.point_size, 6);
    EXPECT_EQ(s.x_column, 4);
    EXPECT_EQ(s.y_column, 5);
    EXPECT_EQ(s.z_column, 6);
}

TEST_F(GridEditor, StatisticsOfAnUnsavedGridGoThroughUntitledGrdAndRemoveIt)
{
    std::vector<std::string> reported;
    std::vector<int> columns_read;
    // Stands in for the statistics report. It loads the file during the call, because the editor
    // removes a temporary file as soon as the routine returns.
    register_routine(routine::grid_statistics_report,
                     [&](const std::string& file, bool deviation, bool directional) {
                         EXPECT_TRUE(deviation);
                         EXPECT_TRUE(directional);
                         grid_object g;
                         EXPECT_FALSE(g.load_from_file(file).failed()) << file;
                         columns_read.push_back(g.ncols);
                         reported.push_back(file);
                         return io_error{};
                     });
    grid_editor e;
    {
        message_scope messages;
        // Without a grid the command stops at the warning and does not reach the routine; the
        // count of one report further down confirms it.
        e.model_statistics();
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{"You must open an existing grid model or create a new grid model first."});
        EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
    }
    show(e, make_grid(4, 2, {}), 0, 1);
    e.model_statistics();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], folder + "untitled.grd$");
    EXPECT_EQ(columns_read[0], 4);
    EXPECT_FALSE(fs::exists(folder + "untitled.grd$"));

    // A file of that name that the program did not make stays as it was.
    test_env::write_file(folder + "untitled.grd$", "mine");
    e.model_statistics();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1], folder + "untitled.grd$");
    EXPECT_FALSE(fs::exists(reported[1]));
    EXPECT_EQ(test_env::read_file(folder + "untitled.grd$"), "mine");

    // A grid with a file: the file on disk.
    e.file_name = write_grid("saved.grd", make_grid(3, 3, {}));
    e.model_statistics();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[2], folder + "saved.grd");
    EXPECT_TRUE(fs::exists(folder + "saved.grd"));

    // Without the statistics routine the command says so.
    clear_registered_routines();
    // Clearing the name sends the command back to the temporary file, so the check at the end
    // shows that a failed run leaves no partial file behind.
    e.file_name.clear();
    message_scope messages;
    e.model_statistics();
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("GRID_STATS"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "untitled.grd$.tmp"));
}

} // namespace
