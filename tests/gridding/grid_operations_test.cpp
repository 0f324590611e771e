// The grid file operations on small grids with hand-worked values: each
// operation's null handling, the refusals and load failures that write
// nothing, the four polygon clip modes on a square, grid math and its
// mismatch warning, the filters at their borders, the statistics, the
// centroid, the fault copy, the distance classes, smoothing with and
// without a fault, and resampling by sectors (also with 1 and 4 threads).
#include "gridding/grid_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;

// Runs the grid operations from file to file and compares the nodes they write with values worked
// out by hand. Each test gets a fresh folder, writes its inputs with write_grid, runs an operation
// on the paths and reads the result back through load or values_of. Node lists run column by
// column throughout, both in the inputs and in the expected values. The derived fixture for
// resampling adds the project dimensions that define the output lattice. The thread count and the
// services are shared by the whole process, so TearDown puts them back after each test.
class GridOperations : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override { folder = test_env::fresh_user_folder(); }
    void TearDown() override
    {
        set_node_thread_count(0);
        test_env::reset_services();
    }

    std::string path(const std::string& name) const { return folder + name; }

    // A grid of ncols x nrows nodes from (0, 0) with the given spacings;
    // values column by column.
    std::string write_grid(const std::string& name, int32_t ncols, int32_t nrows, const std::vector<double>& values,
                           double xspacing = 1, double yspacing = 1, const std::vector<fault_segment>& faults = {})
    {
        grid_object g;
        // The members go in as xmin, xmax, x spacing, columns, then the same for y. Three columns
        // at spacing 1 give xmax 2; a single row gives ymax 0.
        g.set_dimensions({0, (ncols - 1) * xspacing, xspacing, ncols, 0, (nrows - 1) * yspacing, yspacing, nrows});
        // Node (i, j) is entry i * nrows + j, so with four rows node (1, 2) is entry 6. The list
        // must hold ncols * nrows entries, since the index is not checked.
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j) g.set_node(i, j, values[static_cast<size_t>(i * nrows + j)]);
        g.faults = faults;
        // The count and the flag are separate fields that do not follow the list by themselves, so
        // all three are set together before saving.
        g.fault_count = static_cast<int32_t>(faults.size());
        g.has_faults = !faults.empty();
        // The error converts to true on failure. EXPECT is needed rather than ASSERT, because
        // ASSERT returns without a value and cannot be used in a function that returns one.
        EXPECT_FALSE(g.save_to_file(path(name)));
        return path(name);
    }

    grid_object load(const std::string& file) const
    {
        grid_object g;
        // A failed load is recorded as a test failure, but the grid is still returned and the
        // caller goes on with it.
        EXPECT_FALSE(g.load_from_file(file)) << file;
        return g;
    }

    // The nodes column by column.
    std::vector<double> values_of(const std::string& file) const
    {
        std::vector<double> out;
        for (const auto& column : load(file).nodes) out.insert(out.end(), column.begin(), column.end());
        return out;
    }
};

void expect_nodes(const std::vector<double>& actual, const std::vector<double>& expected, const std::string& what)
{
    // The sizes must agree before the loop indexes both lists. ASSERT leaves only this helper; the
    // calling test continues.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k) {
        // Nulls have to match exactly. Other values may differ by 1e-12, scaled up by the expected
        // value once that exceeds 1 in size.
        if (expected[k] == N) EXPECT_EQ(actual[k], N) << what << " node " << k;
        else EXPECT_NEAR(actual[k], expected[k], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << what << " node " << k;
    }
}

// Each node-by-node operation on one null node and two defined ones.
TEST_F(GridOperations, NodeByNodeOperationsTable)
{
    // Three columns of one row, spacings 1 and 2 (cell area 2).
    const std::string in = write_grid("in.grd", 3, 1, {N, -2, 4}, 1, 2);
    // The zero in the middle meets -2 of the first grid and so exercises the division by 0, while
    // the null of the first grid meets a defined 1.
    const std::string b = write_grid("b.grd", 3, 1, {1, 0, 2}, 1, 2);
    const std::string out = path("out.grd");
    const double sd = std::sqrt(18.0);  // mean 1: ((-3)^2 + 3^2) / (2 - 1)
    struct row {
        const char* what;
        std::function<io_error()> run;
        std::vector<double> expected;
    };
    // The lambdas run only in the loop below and hold the paths by reference. The input has range
    // -2..4 and mean 1, so normalizing to 10..40 gives 10 and 40. Rounding to 3 takes -2 / 3 to -1
    // and so to -3. Density multiplies by the factor and the cell area: -2 x 3 x 2 = -12. An
    // unknown operation number gives 0 on defined nodes, and a null in either grid gives null;
    // only the boolean filter turns a null into 0.
    const std::vector<row> rows = {
        {"normalize 0..1", [&] { return grid_object().normalize_file(in, out, 0, 1); }, {N, 0, 1}},
        {"normalize 1..0", [&] { return grid_object().normalize_file(in, out, 1, 0); }, {N, 1, 0}},
        {"normalize 10..40", [&] { return grid_object().normalize_file(in, out, 10, 40); }, {N, 10, 40}},
        {"standardize", [&] { return grid_object().standardize_file(in, out, false, false, 0); }, {N, -3 / sd, 3 / sd}},
        {"standardize absolute", [&] { return grid_object().standardize_file(in, out, true, false, 0); },
         {N, 3 / sd, 3 / sd}},
        {"standardize cut-off 0", [&] { return grid_object().standardize_file(in, out, false, true, 0); },
         {N, 0, 3 / sd}},
        {"round to 3", [&] { return round_grid_file(in, out, 3); }, {N, -3, 3}},
        {"constant +1", [&] { return grid_constant_math(1, in, out, 1); }, {N, -1, 5}},
        {"constant -1", [&] { return grid_constant_math(2, in, out, 1); }, {N, -3, 3}},
        {"constant x2", [&] { return grid_constant_math(3, in, out, 2); }, {N, -4, 8}},
        {"constant /2", [&] { return grid_constant_math(4, in, out, 2); }, {N, -1, 2}},
        {"constant op 5", [&] { return grid_constant_math(5, in, out, 2); }, {N, 0, 0}},
        {"grid +", [&] { return grid_grid_math(1, in, b, out); }, {N, -2, 6}},
        {"grid -", [&] { return grid_grid_math(2, in, b, out); }, {N, -2, 2}},
        {"grid x", [&] { return grid_grid_math(3, in, b, out); }, {N, 0, 8}},
        {"grid / (0 gives 0)", [&] { return grid_grid_math(4, in, b, out); }, {N, 0, 2}},
        {"grid null in B", [&] { return grid_grid_math(1, b, in, out); }, {N, -2, 6}},
        {"grid op 0", [&] { return grid_grid_math(0, in, b, out); }, {N, 0, 0}},
        {"absolute", [&] { return grid_absolute_values(in, out); }, {N, 2, 4}},
        {"density x3 (cell 2)", [&] { return grid_density_conversion(in, out, 3); }, {N, -12, 24}},
        {"range both", [&] { return grid_range_filter(in, out, {true, 3, 100, true, -1, -50}); }, {N, -50, 100}},
        // The lower test sees the value the upper step left.
        {"range lower after upper", [&] { return grid_range_filter(in, out, {true, 3, -10, true, -5, -99}); },
         {N, -2, -99}},
        {"range at the cut-offs", [&] { return grid_range_filter(in, out, {true, 4, 100, true, -2, -50}); },
         {N, -2, 4}},
        {"boolean -2..4 (borders in)", [&] { return grid_boolean_filter(in, out, -2, 4); }, {0, 1, 1}},
        {"boolean -1.9..3.9", [&] { return grid_boolean_filter(in, out, -1.9, 3.9); }, {0, 0, 0}},
    };
    for (const row& r : rows) {
        // Without this, an operation that wrote nothing would be judged by the file of the row
        // before.
        std::filesystem::remove(out);
        ASSERT_FALSE(r.run()) << r.what;
        expect_nodes(values_of(out), r.expected, r.what);
    }
}

TEST_F(GridOperations, RoundingTiesGoToEven)
{
    // Rounding halves away from zero would give 1, 2, 3, -3 instead, so three of the four nodes
    // tell the two rules apart.
    const std::string in = write_grid("in.grd", 4, 1, {0.5, 1.5, 2.5, -2.5});
    ASSERT_FALSE(round_grid_file(in, path("out.grd"), 1));
    expect_nodes(values_of(path("out.grd")), {0, 2, 2, -2}, "round");
}

// Operations on the input grid itself keep its faults; those that build
// a new grid have none.
TEST_F(GridOperations, FaultsKeptOnlyWhereTheInputIsSaved)
{
    const std::string in = write_grid("in.grd", 3, 1, {1, 2, 4}, 1, 1, {{0.5, -1, 0.5, 1}});
    const std::string out = path("out.grd");
    ASSERT_FALSE(grid_absolute_values(in, out));
    EXPECT_EQ(load(out).faults.size(), 1u);
    ASSERT_FALSE(grid_object().normalize_file(in, out, 0, 1));
    EXPECT_EQ(load(out).faults.size(), 1u);
    // From here on the output is a newly built grid: it has the same lattice, but the fault of the
    // input is not carried over.
    ASSERT_FALSE(grid_constant_math(1, in, out, 1));
    EXPECT_TRUE(load(out).faults.empty());
    ASSERT_FALSE(grid_boolean_filter(in, out, 0, 1));
    EXPECT_TRUE(load(out).faults.empty());
}

// Values the arithmetic cannot take, and inputs that do not load, are
// refused with a text naming them; the output file is not touched.
TEST_F(GridOperations, RefusalsAndLoadFailuresWriteNothing)
{
    // Two equal values leave a z range of 0 to divide by, and a deviation of 0.
    const std::string flat = write_grid("flat.grd", 2, 1, {5, 5});
    // One defined node leaves n - 1 = 0 as the divisor of the variance, which is reported as a
    // deviation of 0.
    const std::string one = write_grid("one.grd", 2, 1, {N, 5});
    // This grid loads and has distinct values, so a refusal on it comes from the other argument:
    // the constant, increment, sector count or second file.
    const std::string good = write_grid("good.grd", 2, 1, {1, 2});
    const std::string missing = path("missing.grd");
    const std::string out = path("out.grd");
    struct row {
        const char* what;
        std::function<io_error()> run;
        const char* named;
    };
    const std::vector<row> rows = {
        {"normalize flat", [&] { return grid_object().normalize_file(flat, out, 0, 1); }, "flat"},
        {"standardize flat", [&] { return grid_object().standardize_file(flat, out, false, false, 0); },
         "standard deviation of 0"},
        {"standardize one node", [&] { return grid_object().standardize_file(one, out, false, false, 0); },
         "standard deviation of 0"},
        {"divide by 0", [&] { return grid_constant_math(4, good, out, 0); }, "constant of 0"},
        {"round by 0", [&] { return round_grid_file(good, out, 0); }, "increment"},
        {"sectors 0", [&] { return resample_grid_file(good, out, 0); }, "sector count of 1 to 360, not 0"},
        {"sectors 361", [&] { return resample_grid_file(good, out, 361); }, "sector count of 1 to 360, not 361"},
        {"missing normalize", [&] { return grid_object().normalize_file(missing, out, 0, 1); }, "missing.grd"},
        {"missing round", [&] { return round_grid_file(missing, out, 1); }, "missing.grd"},
        {"missing constant", [&] { return grid_constant_math(1, missing, out, 1); }, "missing.grd"},
        {"missing grid B", [&] { return grid_grid_math(1, good, missing, out); }, "missing.grd"},
        {"missing absolute", [&] { return grid_absolute_values(missing, out); }, "missing.grd"},
        {"missing density", [&] { return grid_density_conversion(missing, out, 1); }, "missing.grd"},
        {"missing range", [&] { return grid_range_filter(missing, out, {}); }, "missing.grd"},
        {"missing boolean", [&] { return grid_boolean_filter(missing, out, 0, 1); }, "missing.grd"},
        {"missing smooth", [&] { return grid_smooth_file(missing, out, 1, 1); }, "missing.grd"},
        {"missing clip grid", [&] { return grid_polygon_clip(good, out, path("square.txt"), 3, 0, 0, missing, ""); },
         "missing.grd"},
        {"missing polygon", [&] { return grid_polygon_clip(good, out, path("none.txt"), 1, 0, 0, "", ""); },
         "none.txt"},
    };
    // The polygon has to exist before the rows run, so that the clip row with a missing grid fails
    // on the grid and not on the polygon.
    test_env::write_file(path("square.txt"), "0\t0\n1\t0\n1\t1\n0\t1\n");
    // The text is not a grid; any attempt to create or overwrite the output would change it.
    test_env::write_file(out, "old");
    for (const row& r : rows) {
        const io_error e = r.run();
        ASSERT_TRUE(e.failed()) << r.what;
        EXPECT_NE(e.text.find(r.named), std::string::npos) << r.what << ": " << e.text;
        EXPECT_EQ(test_env::read_file(out), "old") << r.what;
    }
    EXPECT_FALSE(grid_file_statistics(missing).ok());
    EXPECT_FALSE(scan_grid_z_range(missing).ok());
    EXPECT_FALSE(grid_distance_qualification(missing, good, 1, 2, 3).ok());
}

TEST_F(GridOperations, GridMathMismatchWarnsAndWritesNothing)
{
    const std::string a = write_grid("a.grd", 2, 2, {1, 2, 3, 4});
    // The node counts are equal and only the x spacing differs, 2 against 1, so comparing the
    // array sizes would not be enough to refuse the pair.
    const std::string b = write_grid("b.grd", 2, 2, {1, 2, 3, 4}, 2, 1);
    const io_error e = grid_grid_math(1, a, b, path("out.grd"));
    ASSERT_TRUE(e.failed());
    // The message names the files without their folder.
    EXPECT_EQ(e.text, "Grid dimensions must match [a.grd,b.grd].");
    EXPECT_FALSE(std::filesystem::exists(path("out.grd")));
}

// A square polygon around the four inner nodes (1..2, 1..2) of a 4 x 4
// grid; the node values are 10 i + j.
TEST_F(GridOperations, PolygonClipModes)
{
    std::vector<double> base, others;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            base.push_back(10 * i + j);
            others.push_back(100 + 10 * i + j);
        }
    // The fault at y = 3.5 lies outside the polygon and above the last row. It is there only to
    // show that clipping saves the input's faults.
    const std::string in = write_grid("in.grd", 4, 4, base, 1, 1, {{0, 3.5, 3, 3.5}});
    const std::string other = write_grid("other.grd", 4, 4, others);
    const std::string polygon = path("square.txt");
    test_env::write_file(polygon, "0.5\t0.5\n2.5\t0.5\n2.5\t2.5\n0.5\t2.5\n");
    // Turns the list index back into column and row: k = 6 is node (1, 2), inside. The inner nodes
    // are 5, 6, 9 and 10.
    const auto inside = [](size_t k) {
        const size_t i = k / 4, j = k % 4;
        return i >= 1 && i <= 2 && j >= 1 && j <= 2;
    };
    for (int mode = 1; mode <= 4; ++mode) {
        const std::string out = path("clip" + std::to_string(mode) + ".grd");
        // Both constants are passed in every mode, so using the wrong one would show up as -7 or
        // -8 in the nodes. A second grid is named only for the mode that reads it: the first name
        // for mode 3, the second for mode 4.
        ASSERT_FALSE(grid_polygon_clip(in, out, polygon, mode, -7, -8, mode == 3 ? other : "", mode == 4 ? other : ""))
            << mode;
        std::vector<double> expected = base;
        // Modes 1 and 3 change the inside, modes 2 and 4 the outside; 1 and 2 write a constant, 3
        // and 4 take the node of the other grid. The remaining nodes keep their input value.
        for (size_t k = 0; k < expected.size(); ++k) {
            if (inside(k) && mode == 1) expected[k] = -7;
            if (!inside(k) && mode == 2) expected[k] = -8;
            if (inside(k) && mode == 3) expected[k] = others[k];
            if (!inside(k) && mode == 4) expected[k] = others[k];
        }
        expect_nodes(values_of(out), expected, "mode " + std::to_string(mode));
        EXPECT_EQ(load(out).faults.size(), 1u) << mode;
    }
    const std::string small = write_grid("small.grd", 2, 2, {1, 2, 3, 4});
    EXPECT_EQ(grid_polygon_clip(in, path("x.grd"), polygon, 4, 0, 0, "", small).text,
              "Grid dimensions must match [in.grd,small.grd].");
}

TEST_F(GridOperations, StatisticsAndZRange)
{
    // Spacings 1 and 2; 1e-9 is not above 1e-8, so 4 is the smallest
    // value above it.
    const std::string in = write_grid("in.grd", 2, 2, {N, -2, 4, 1e-9}, 1, 2);
    const io_result<grid_statistics> s = grid_file_statistics(in);
    ASSERT_TRUE(s.ok());
    // The sum is divided by the three defined nodes, not by all four.
    const double mean = (2 + 1e-9) / 3;
    const double squares = (-2 - mean) * (-2 - mean) + (4 - mean) * (4 - mean) + (1e-9 - mean) * (1e-9 - mean);
    EXPECT_DOUBLE_EQ(s.value.sum, 2 + 1e-9);
    EXPECT_EQ(s.value.null_count, 1);
    EXPECT_EQ(s.value.node_count, 3);
    EXPECT_DOUBLE_EQ(s.value.cell_area, 2);
    EXPECT_DOUBLE_EQ(s.value.volume, 2 * (2 + 1e-9));
    EXPECT_DOUBLE_EQ(s.value.mean, mean);
    // The squares are divided by n - 1 = 2, the sample form of the deviation.
    EXPECT_DOUBLE_EQ(s.value.standard_deviation, std::sqrt(squares / 2));
    EXPECT_DOUBLE_EQ(s.value.zmin, -2);
    EXPECT_DOUBLE_EQ(s.value.zmax, 4);
    EXPECT_DOUBLE_EQ(s.value.smallest_positive, 4);

    const io_result<grid_z_range> r = scan_grid_z_range(in);
    ASSERT_TRUE(r.ok());
    EXPECT_DOUBLE_EQ(r.value.zmin, -2);
    EXPECT_DOUBLE_EQ(r.value.zmax, 4);

    // A grid of nulls still succeeds: with no values to divide by, mean and deviation are reported
    // as 0.
    const io_result<grid_statistics> nulls = grid_file_statistics(write_grid("nulls.grd", 2, 1, {N, N}));
    ASSERT_TRUE(nulls.ok());
    EXPECT_EQ(nulls.value.node_count, 0);
    EXPECT_EQ(nulls.value.mean, 0);
    EXPECT_EQ(nulls.value.standard_deviation, 0);
}

TEST_F(GridOperations, CentroidCopyFaultsAndAssignNodes)
{
    grid_object g;
    double x = -1, y = -1;
    EXPECT_FALSE(g.centroid(x, y));  // no nodes
    g.set_dimensions({10, 12, 2, 2, 20, 21, 1, 2});
    // Nodes (10, 20) = 1, (10, 21) = null, (12, 20) = 3, (12, 21) = 0.
    ASSERT_TRUE(g.assign_nodes({{1, N}, {3, 0}}));
    ASSERT_TRUE(g.centroid(x, y));
    // Each node weighs its position by its value and the null adds nothing: (10 + 36) / 4 = 11.5.
    // Only the first row has nonzero weight, so y is 20.
    EXPECT_DOUBLE_EQ(x, (1 * 10 + 3 * 12) / 4.0);
    EXPECT_DOUBLE_EQ(y, 20);
    // The 0 counts as a defined value and lowers the minimum, while the null leaves the range
    // alone.
    EXPECT_EQ(g.zmin, 0);
    EXPECT_EQ(g.zmax, 3);
    ASSERT_TRUE(g.assign_nodes({{1, N}, {-1, 0}}));
    EXPECT_FALSE(g.centroid(x, y));  // the values sum to 0
    // One column does not fit the lattice of two, so the call is refused and the nodes assigned
    // before stay, as the next check shows.
    EXPECT_FALSE(g.assign_nodes({{1, 2}}));
    EXPECT_EQ(g.nodes[1][0], -1);

    grid_object source;
    // A source without faults copies nothing, reports false and leaves the target's flag unset.
    EXPECT_FALSE(g.copy_faults(source));
    EXPECT_FALSE(g.has_faults);
    source.faults = {{0, 0, 1, 1}, {1, 1, 2, 0}};
    source.fault_count = 2;
    source.idw_fault_multiplier = 4;
    source.has_faults = true;
    ASSERT_TRUE(g.copy_faults(source));
    EXPECT_TRUE(g.has_faults);
    EXPECT_EQ(g.fault_count, 2);
    EXPECT_EQ(g.idw_fault_multiplier, 4);
    ASSERT_EQ(g.faults.size(), 2u);
    EXPECT_EQ(g.faults[1].x2, 2);
}

TEST_F(GridOperations, DistanceClassesAtTheirLimits)
{
    // Values 1, 2, 4, 8, 16 and -5 and null (which count 0); distances at
    // and just beyond the limits 1, 2 and 3.
    const std::string values = write_grid("v.grd", 7, 1, {1, 2, 4, 8, 16, -5, N});
    // The limits belong to the lower class: 1 falls in the first, 1.5 and 2 in the second, 3 in
    // the third, 3.5 in the last. The -5 and the null sit at distance 0, so they would disturb the
    // first sum if they were counted.
    const std::string distances = write_grid("d.grd", 7, 1, {1, 1.5, 2, 3, 3.5, 0, 0});
    const auto sums = grid_distance_qualification(values, distances, 1, 2, 3);
    ASSERT_TRUE(sums.ok());
    EXPECT_EQ(sums.value[0], 1);
    EXPECT_EQ(sums.value[1], 2 + 4);
    EXPECT_EQ(sums.value[2], 8);
    EXPECT_EQ(sums.value[3], 16);
    const std::string other = write_grid("o.grd", 6, 1, {1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(grid_distance_qualification(values, other, 1, 2, 3).ok());
}

// Filter size 1 on a row of three nodes: reach 2 x 1.1^2 = 2.42 takes the
// side neighbours (distance 1) only.
TEST_F(GridOperations, SmoothingPassesNullsAndFaults)
{
    const std::string in = write_grid("in.grd", 3, 1, {0, 3, N});
    ASSERT_FALSE(grid_smooth_file(in, path("one.grd"), 1, 1));
    // Every node becomes the mean of itself and its defined neighbours, and the null is filled
    // from its neighbour 3. The pass reads the old values throughout: working in place, the middle
    // node would be (1.5 + 3) / 2 = 2.25 instead of 1.5.
    expect_nodes(values_of(path("one.grd")), {1.5, 1.5, 3}, "one pass");
    ASSERT_FALSE(grid_smooth_file(in, path("two.grd"), 1, 2));
    // The second pass starts from 1.5, 1.5, 3: the middle is 6 / 3 = 2 and the last (1.5 + 3) / 2
    // = 2.25.
    expect_nodes(values_of(path("two.grd")), {1.5, 2, 2.25}, "two passes");
    ASSERT_FALSE(grid_smooth_file(in, path("none.grd"), 1, 0));
    // With no passes the input is still written, nulls included.
    expect_nodes(values_of(path("none.grd")), {0, 3, N}, "no pass");

    // A fault between the second and third node: the null node sees no
    // neighbour and stays null; the fault is saved with the grid.
    const std::string faulted = write_grid("f.grd", 3, 1, {0, 3, N}, 1, 1, {{1.5, -1, 1.5, 1}});
    ASSERT_FALSE(grid_smooth_file(faulted, path("fs.grd"), 1, 1));
    expect_nodes(values_of(path("fs.grd")), {1.5, 1.5, N}, "faulted");
    EXPECT_EQ(load(path("fs.grd")).faults.size(), 1u);
}

class Resampling : public GridOperations {
protected:
    project_dimension_values dims;

    void SetUp() override
    {
        // This override replaces the base version, which creates the folder the paths are built
        // on, so it has to be called explicitly.
        GridOperations::SetUp();
        // The hook hands out a pointer to this fixture's own member, so later changes by
        // set_output are seen at once. It must not be used after the test object is gone.
        core_hooks().project_dimensions.current = [this] { return &dims; };
    }
    void set_output(double xmin, double ymin, int32_t nx, int32_t ny, double spacing)
    {
        dims.Xmin = xmin;
        dims.Ymin = ymin;
        dims.Xnodes = nx;
        dims.Ynodes = ny;
        dims.Xspacing = dims.Yspacing = spacing;
        // The far edges are derived from the counts: two nodes from 1 at spacing 1 end at 2.
        dims.Xmax = xmin + (nx - 1) * spacing;
        dims.Ymax = ymin + (ny - 1) * spacing;
    }
};

// Input nodes on a 3 x 3 lattice, defined at (0, 1) = 10 (azimuth 270 from
// (1, 1), squared distance 1), (2, 1) = 20 (azimuth 90, 1) and (2, 2) = 40
// (azimuth 45, 2). Output nodes (1, 1) and (2, 1), the second on an input
// node.
TEST_F(Resampling, BySectors)
{
    const std::string in = write_grid("in.grd", 3, 3, {N, 10, N, N, N, N, N, 20, 40});
    set_output(1, 1, 2, 1, 1);
    // The nearest input node of each sector counts, weighted by 1 over its squared distance, so 40
    // weighs a half and the others 1. Two sectors drop 40, because 20 is nearer in the same half:
    // 30 / 2 = 15. Four sectors keep all three: (20 + 20 + 10) / 2.5 = 20. For seven, 360 / 7 is
    // cut to a width of 51.
    struct row {
        int32_t sectors;
        double expected;
    } const rows[] = {
        {1, 10},                                // one sector: the first of the two nearest
        {2, (20 + 10) / 2.0},                   // 0..179 and 180..359
        {4, (40 / 2.0 + 20 + 10) / 2.5},        // 0..89, 90..179, 270..359
        {360, (40 / 2.0 + 20 + 10) / 2.5},      // one degree each
        {7, (40 / 2.0 + 20 + 10) / 2.5},        // width 51: 0..50, 51..101, 255..305
    };
    for (const row& r : rows) {
        ASSERT_FALSE(resample_grid_file(in, path("out.grd"), r.sectors)) << r.sectors;
        const grid_object out = load(path("out.grd"));
        ASSERT_EQ(out.ncols, 2);
        ASSERT_EQ(out.nrows, 1);
        EXPECT_DOUBLE_EQ(out.xmin, 1);
        EXPECT_NEAR(out.nodes[0][0], r.expected, 1e-12) << r.sectors;
        // This output node lies on a defined input node and takes its value unchanged, whatever
        // the sector count.
        EXPECT_EQ(out.nodes[1][0], 20) << r.sectors;
    }
    // An input with no defined node gives null nodes.
    const std::string empty = write_grid("empty.grd", 2, 1, {N, N});
    ASSERT_FALSE(resample_grid_file(empty, path("e.grd"), 4));
    expect_nodes(values_of(path("e.grd")), {N, N}, "empty");
    // No project dimensions: refused.
    core_hooks().project_dimensions.current = nullptr;
    EXPECT_TRUE(resample_grid_file(in, path("n.grd"), 4).failed());
    EXPECT_FALSE(std::filesystem::exists(path("n.grd")));
}

// The parallel loops (resampling, smoothing) give the same file with one
// thread and with four.
TEST_F(Resampling, SameResultWithOneAndFourThreads)
{
    // The fixed seed repeats the same values from run to run with the same library.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> z(-50, 50);
    std::vector<double> values;
    // Every seventh value is null. Columns have 12 rows, so the nulls shift from column to column
    // instead of lining up.
    for (int k = 0; k < 15 * 12; ++k) values.push_back(k % 7 == 3 ? N : z(random));
    const std::string in = write_grid("in.grd", 15, 12, values, 2, 3, {{5, 0, 9, 30}});
    // The input spans 0..28 by 0..33. The output runs to x = 0.5 + 22 x 1.3 = 29.1, so its last
    // column lies beyond the input's edge.
    set_output(0.5, 0.7, 23, 19, 1.3);
    std::string files[2][2];
    for (int t = 0; t < 2; ++t) {
        set_node_thread_count(t == 0 ? 1 : 4);
        const std::string r = path("r" + std::to_string(t) + ".grd"), s = path("s" + std::to_string(t) + ".grd");
        ASSERT_FALSE(resample_grid_file(in, r, 8));
        ASSERT_FALSE(grid_smooth_file(in, s, 2, 2));
        files[t][0] = test_env::read_file(r);
        files[t][1] = test_env::read_file(s);
    }
    // The files are compared as a whole, so even a rounding difference from adding values in
    // another order would fail if it reached the saved numbers.
    EXPECT_EQ(files[0][0], files[1][0]);
    EXPECT_EQ(files[0][1], files[1][1]);
}

} // namespace
