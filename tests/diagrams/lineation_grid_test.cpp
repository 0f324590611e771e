// The lineation grids: the frequency, length and intersection grids worked
// by hand on small lattices, and whole runs that sum the weighted
// components into the output grid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "diagrams/lineation_grid.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

// A 5 x 5 lattice at 0 .. 4, spacing 1: node (i, j)'s cell is
// [i - 0.5, i + 0.5] x [j - 0.5, j + 0.5].
grid_object small_lattice()
{
    grid_dimensions d;
    d.xmin = 0, d.xmax = 4, d.xspacing = 1, d.ncols = 5;
    d.ymin = 0, d.ymax = 4, d.yspacing = 1, d.nrows = 5;
    grid_object g;
    g.set_dimensions(d);
    return g;
}

lineation_record line(double x1, double y1, double x2, double y2)
{
    return {x1, y1, x2, y2, std::hypot(x2 - x1, y2 - y1)};
}

TEST(LineationCrossingGrid, CountsEveryCellWhoseBorderTheLineCrosses)
{
    // y = 2.2 lies in row 2; the line starts inside node 0's cell and ends
    // inside node 4's, so it crosses a side of each of the five cells of
    // that row. The short line lies wholly inside node (1, 1)'s cell.
    const std::vector<lineation_record> lines = {line(0.2, 2.2, 3.7, 2.2), line(1.1, 1.1, 1.3, 1.2)};
    for (const bool lengths : {false, true}) {
        grid_object g = small_lattice();
        collecting_run_context context;
        lineation_crossing_grid(g, lines, lengths, context);
        // A step per lattice column, 0 to 4/5.
        EXPECT_EQ(context.steps, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8}));
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const double expected = j == 2 ? (lengths ? 3.5 : 1.0) : 0.0;
                EXPECT_NEAR(g.get_node(i, j), expected, 1e-12) << i << "," << j << " lengths " << lengths;
            }
    }
}

TEST(LineationIntersectionGrid, AddsOneAtTheNodeNearestEachStrictCrossing)
{
    const struct {
        const char* what;
        std::vector<lineation_record> lines;
        int column, row; // -1: every node stays 0
    } cases[] = {
        {"crossing at a node", {line(0, 3, 4, 3), line(2, 0, 2, 4)}, 2, 3},
        {"crossing between nodes", {line(0, 2.6, 4, 2.6), line(1.4, 0, 1.4, 4)}, 1, 3},
        {"touching at an end point", {line(0, 0, 2, 2), line(2, 2, 4, 0)}, -1, -1},
        {"crossing nearest a node outside the lattice", {line(4.6, 0, 4.6, 4), line(3, 1, 6, 1)}, -1, -1},
        {"one lineation", {line(0, 0, 4, 4)}, -1, -1},
    };
    for (const auto& c : cases) {
        grid_object g = small_lattice();
        collecting_run_context context;
        lineation_intersection_grid(g, c.lines, context);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                EXPECT_EQ(g.get_node(i, j), (i == c.column && j == c.row) ? 1.0 : 0.0) << c.what << " " << i << "," << j;
    }
    // Three lines through one point: each of the three pairs counts.
    grid_object g = small_lattice();
    collecting_run_context context;
    lineation_intersection_grid(g, {line(0, 2, 4, 2), line(2, 0, 2, 4), line(0, 0, 4, 4)}, context);
    EXPECT_EQ(g.get_node(2, 2), 3.0);
}

struct lineation_grid_run : diagrams_test::diagrams_fixture {
    diagrams_test::sheet sheet;
    lineation_grid_options o;
    collecting_run_context reports;

    void SetUp() override
    {
        diagrams_fixture::SetUp();
        ini_store& s = *settings_store;
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("GRIDSIZE", "DIMENSIONING_METHOD", 2);
        s.write_integer("GRIDSIZE", "NODE_DENSITY", 11);
        s.write_float("GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", 1);
        s.write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        s.write_bool("GRIDMAP", "2D", true);
        sheet.rows.push_back({"X1", "Y1", "X2", "Y2"});
        o.x1_column = 1, o.y1_column = 2, o.x2_column = 3, o.y2_column = 4;
        o.output_grid = folder + "lines.grd";
    }
    // A horizontal line in row 5 and a vertical one in column 5 of the
    // lattice 0 .. 10 (spacing 1) that their end points give; they cross
    // at (5.3, 5.2), nearest node (5, 5). Unreadable rows in between.
    void crossing_pair()
    {
        sheet.rows.push_back({"0", "5.2", "10", "5.2"});
        sheet.rows.push_back({"1", "x", "2", "2"});
        sheet.rows.push_back({"", "1", "2", "2"});
        sheet.rows.push_back({"5.3", "0", "5.3", "10"});
    }
    io_error run()
    {
        linegrid_object lg(o, reports);
        return lg.run(sheet.cells(), nullptr);
    }
    grid_object output()
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(o.output_grid));
        return g;
    }
};

TEST_F(lineation_grid_run, SumsTheComponentsAfterTheirOwnOperationAndWeight)
{
    crossing_pair();
    o.include_frequency = true, o.frequency_op = 1, o.frequency_weight = 2; // normalised: 1 at (5,5), 0.5 on the lines
    o.include_length = true, o.length_op = 0;                               // 20 at (5,5), 10 on the lines
    o.include_intersection = true, o.intersection_op = 0, o.intersection_weight = 3; // 1 at (5,5)
    const struct {
        double length_weight, at_crossing, on_line;
    } cases[] = {
        {1.0005, 2 + 20 + 3, 1 + 10}, // within 0.001 of 1: not applied
        {1.002, 2 + 20 * 1.002 + 3, 1 + 10 * 1.002},
    };
    for (const auto& c : cases) {
        o.length_weight = c.length_weight;
        run();
        grid_object g = output();
        ASSERT_EQ(g.ncols, 11);
        ASSERT_EQ(g.nrows, 11);
        EXPECT_NEAR(g.xmin, 0, 1e-9);
        EXPECT_NEAR(g.xspacing, 1, 1e-9);
        EXPECT_NEAR(g.get_node(5, 5), c.at_crossing, 1e-9) << c.length_weight;
        for (const auto& [i, j] : {std::pair{0, 5}, {10, 5}, {5, 0}, {5, 10}, {3, 5}})
            EXPECT_NEAR(g.get_node(i, j), c.on_line, 1e-9) << i << "," << j;
        for (const auto& [i, j] : {std::pair{0, 0}, {4, 4}, {10, 10}, {6, 4}}) EXPECT_EQ(g.get_node(i, j), 0.0);
    }
    EXPECT_FALSE(std::filesystem::exists(user_folder + "LG001.TMP"));
    // The two lines' four ends sized the grid.
    EXPECT_EQ(last_gridding_points().size(), 4u);
}

TEST_F(lineation_grid_run, StandardisedComponentHasMeanZero)
{
    crossing_pair();
    o.include_frequency = true, o.frequency_op = 2, o.frequency_weight = 1;
    run();
    grid_object g = output();
    double sum = 0;
    for (int i = 0; i < g.ncols; ++i)
        for (int j = 0; j < g.nrows; ++j) sum += g.get_node(i, j);
    EXPECT_NEAR(sum / (g.ncols * g.nrows), 0, 1e-9);
    EXPECT_GT(g.get_node(5, 5), g.get_node(0, 5));
    EXPECT_GT(g.get_node(0, 5), g.get_node(0, 0));
}

TEST_F(lineation_grid_run, WithoutReadableLinesNothingIsWrittenAndTheCommandFails)
{
    sheet.rows.push_back({"1", "x", "2", "2"});
    o.include_frequency = true;
    EXPECT_TRUE(run().failed());
    EXPECT_EQ(reports.texts(report_severity::error), std::vector<std::string>{"No lines were found in the data set."});
    EXPECT_FALSE(std::filesystem::exists(o.output_grid));
}

TEST_F(lineation_grid_run, AnOutputGridThatCannotBeWrittenFailsWithItsError)
{
    crossing_pair();
    o.include_frequency = true;
    o.output_grid = folder + "no such folder/lines.grd";
    const io_error e = run();
    ASSERT_TRUE(e.failed());
    EXPECT_NE(e.text.find("lines.grd"), std::string::npos) << e.text;
    // The temporary component is gone.
    EXPECT_FALSE(std::filesystem::exists(user_folder + "LG001.TMP"));
}

TEST_F(lineation_grid_run, CancelledDimensionsWriteNothing)
{
    crossing_pair();
    o.include_frequency = true;
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    gridding_hooks().confirm_dimensions = [](grid_size_form&) { return false; };
    EXPECT_FALSE(run().failed());
    EXPECT_FALSE(std::filesystem::exists(o.output_grid));
}

TEST_F(lineation_grid_run, AFlatResultIsNotMapped)
{
    expect_messages = true;
    crossing_pair();
    sheet.rows.erase(sheet.rows.begin() + 1, sheet.rows.end() - 1); // only the vertical line: no crossing
    o.include_intersection = true;
    o.create_diagram = true;
    EXPECT_FALSE(run().failed());
    ASSERT_EQ(messages->questions.size(), 1u);
    EXPECT_EQ(messages->questions[0].caption, "ERROR: Nothing To Map");
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Sorry ... There is nothing to map."});
    EXPECT_TRUE(std::filesystem::exists(o.output_grid));
}

TEST_F(lineation_grid_run, WithNoComponentTheOutputIsNotWritten)
{
    crossing_pair();
    run();
    EXPECT_FALSE(std::filesystem::exists(o.output_grid));
}

} // namespace
