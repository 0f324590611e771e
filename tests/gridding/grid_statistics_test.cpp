// Grid initialisation (plane, reference point, refusals, the registry's
// argument order), the statistics report on small grids with hand-worked
// values and its "n/a" cases, node attitudes at the borders and beside
// nulls, the histogram lists, the cross-plot pairs and correlation, the
// fabric classes and weights, and the fabric table in a datasheet.
#include "gridding/grid_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/message_box.h"
#include "plotfile/plot_services.h"
#include "gridding/commands.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/routine_ids.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;
constexpr double rad = 3.14159265358979323846 / 180.0;

grid_object small_grid(int32_t ncols, int32_t nrows, const std::vector<double>& values, double dx = 1, double dy = 1,
                      double x0 = 0, double y0 = 0)
{
    grid_object g;
    g.set_dimensions({x0, x0 + (ncols - 1) * dx, dx, ncols, y0, y0 + (nrows - 1) * dy, dy, nrows});
    for (int32_t i = 0; i < ncols; ++i)
        for (int32_t j = 0; j < nrows; ++j) g.set_node(i, j, values[static_cast<size_t>(i * nrows + j)]);
    return g;
}

// The value after the label of the report's line that starts with it.
std::string report_value(const std::string& report, const std::string& label)
{
    const size_t at = report.find(label);
    if (at == std::string::npos) return "<missing>";
    const size_t end = report.find('\n', at);
    std::string line = report.substr(at + label.size(), end - at - label.size());
    const size_t dots = line.find(". ");
    return line.substr(dots + 2);
}

class GridStatistics : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        // Method 3: the larger current extent over NODE_DENSITY - 1.
        settings_store->write_string("GRIDSIZE", "DIMENSIONING_METHOD", "3");
        settings_store->write_string("GRIDSIZE", "NODE_DENSITY", "5");
        settings_store->write_string("GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", "1");
        remember_grid_dimensions({0, 40, 1, 2, 0, 30, 1, 2});
    }
    void TearDown() override
    {
        remember_grid_dimensions({});
        settings_store = std::move(saved);
        clear_registered_routines();
        test_env::reset_services();
    }
    grid_object load(const std::string& file)
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(file)) << file;
        return g;
    }
};

// ---- GRID_INIT ----

TEST_F(GridStatistics, InclinedPlaneFallsTowardTheDipDirection)
{
    const struct {
        double dip, direction;
    } cases[] = {{30, 135}, {10, 10}, {45, 270}, {5, 200}};
    for (const auto& c : cases) {
        const std::string file = folder + "plane.grd";
        const io_result<bool> done = initialize_grid(file, false, false, 0, 0, 0, c.dip, c.direction, 99, read_grid_size_options(), program_run_context());
        ASSERT_TRUE(done.ok()) << done.error.text;
        ASSERT_TRUE(done.value);
        grid_object g = load(file);
        // The current extents 0..40 x 0..30 over 4 steps: spacing 10.
        ASSERT_EQ(g.ncols, 5);
        ASSERT_EQ(g.nrows, 4);
        ASSERT_DOUBLE_EQ(g.xspacing, 10);
        const double t = std::tan(c.dip * rad);
        for (int32_t i = 0; i < g.ncols; ++i)
            for (int32_t j = 0; j < g.nrows; ++j) {
                const double x = i * 10.0, y = j * 10.0;
                const double expected = -(x * std::sin(c.direction * rad) + y * std::cos(c.direction * rad)) * t;
                EXPECT_NEAR(g.nodes[i][j], expected, 1e-9) << c.dip << "/" << c.direction << " node " << i << "," << j;
            }
        // The attitude the statistics see is the one asked for.
        node_attitude a;
        ASSERT_TRUE(attitude_of_node(g, 1, 1, -9.99999e26, a));
        EXPECT_NEAR(a.slope, c.dip, 1e-4);
        EXPECT_NEAR(a.aspect, c.direction, 1e-4);
    }
}

TEST_F(GridStatistics, ReferencePointShiftsThePlaneOrWarns)
{
    const std::string file = folder + "ref.grd";
    {
        message_scope messages;
        // Node (2, 1) at (20, 10) carries the reference z.
        ASSERT_TRUE(initialize_grid(file, false, true, 100, 11, 19, 20, 90, 0, read_grid_size_options(), program_run_context()).ok());
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        grid_object g = load(file);
        EXPECT_NEAR(g.nodes[2][1], 100, 1e-9);
        EXPECT_NEAR(g.nodes[3][1], 100 - 10 * std::tan(20 * rad), 1e-9);
        EXPECT_NEAR(g.nodes[2][3], 100, 1e-9);
    }
    {
        std::filesystem::remove(file);
        message_scope messages;
        ASSERT_TRUE(initialize_grid(file, false, true, 100, 500, 19, 20, 90, 0, read_grid_size_options(), program_run_context()).ok());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_NE(messages.texts()[0].find("Reference point is not within grid."), std::string::npos);
        grid_object g = load(file);   // saved all the same, through z 0 at the origin
        EXPECT_NEAR(g.nodes[0][0], 0, 1e-12);
        EXPECT_NEAR(g.nodes[4][0], -40 * std::tan(20 * rad), 1e-9);
    }
    {
        message_scope messages;
        ASSERT_TRUE(initialize_grid(file, true, false, 100, 10, 20, 20, 90, 7.5, read_grid_size_options(), program_run_context()).ok());
        for (const auto& column : load(file).nodes)
            for (double v : column) EXPECT_EQ(v, 7.5);
    }
}

TEST_F(GridStatistics, RefusedInitialisationWritesNothing)
{
    const std::string file = folder + "none.grd";
    for (double dip : {90.0, -90.0, 120.0, std::nan("")}) {
        const io_result<bool> done = initialize_grid(file, false, false, 0, 0, 0, dip, 45, 0, read_grid_size_options(), program_run_context());
        EXPECT_FALSE(done.ok()) << dip;
        EXPECT_NE(done.error.text.find("DIP_AMOUNT"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // Dimensions that cannot be stepped are refused by their own message.
    remember_grid_dimensions({});
    message_scope messages;
    const io_result<bool> done = initialize_grid(file, true, false, 0, 0, 0, 0, 0, 1, read_grid_size_options(), program_run_context());
    EXPECT_TRUE(done.ok());
    EXPECT_FALSE(done.value);
    EXPECT_FALSE(messages.texts().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(GridStatistics, RegisteredInitialisationTakesTheRegistryOrder)
{
    register_gridding_commands();
    const auto* routine = find_routine(routine::initialize_grid);
    ASSERT_NE(routine, nullptr);
    const std::string file = folder + "registry.grd";
    message_scope messages;
    // grid, horizontal, mode, default z, dip direction, dip amount, x, y, z.
    (*routine)(file, false, 1, 5, 180, 30, 40, 30, -3);
    grid_object g = load(file);
    EXPECT_NEAR(g.nodes[4][3], -3, 1e-9);   // the reference node (40, 30)
    // Dip 30 toward the south: z rises 10 tan 30 per row northward.
    EXPECT_NEAR(g.nodes[4][2], -3 - 10 * std::tan(30 * rad), 1e-9);
    EXPECT_NEAR(g.nodes[0][3], -3, 1e-9);
    // Mode 0: no reference point; horizontal takes the default z.
    (*routine)(file, true, 0, 5, 180, 30, 40, 30, -3);
    EXPECT_EQ(load(file).nodes[2][2], 5);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(GridStatistics, TheGridInitCommandShowsTheMapOnlyOfAGridItWrote)
{
    register_gridding_commands();
    datasheet_grid sheet(5, 5);
    register_routine(routine::TQU::Grid, [&sheet]() -> datasheet_grid& { return sheet; });
    std::vector<std::string> shown;
    register_routine(routine::show_grid_map,
                     [&shown](datasheet_grid&, bool, const std::string& file) { shown.push_back(file); });
    const std::string file = folder + "command.grd";
    settings_store->write_string("GRID_INIT", "GRID_NAME", file);
    settings_store->write_bool("GRID_INIT", "HORIZONTAL", false);
    for (const char* key : {"DEFAULT_Z", "DIP_DIRECTION", "REFERENCE_X", "REFERENCE_Y", "REFERENCE_Z"})
        settings_store->write_string("GRID_INIT", key, "0");
    settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", true);
    settings_store->write_bool("GRIDMAP", "2D", true);
    message_scope messages;
    // A dip of 95 degrees cannot be initialised: the message, no grid, no map.
    settings_store->write_string("GRID_INIT", "DIP_AMOUNT", "95");
    execute_subroutine("GRID_INIT");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(shown.empty());
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().front().find("DIP_AMOUNT"), std::string::npos) << messages.texts().front();
    // A dip of 20 is written and shown.
    settings_store->write_string("GRID_INIT", "DIP_AMOUNT", "20");
    execute_subroutine("GRID_INIT");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(shown, std::vector<std::string>{file});
}

// ---- Node attitudes ----

TEST_F(GridStatistics, AttitudesAtTheBordersAndBesideNulls)
{
    // z = 2x on the left two columns, then a kink: the last column's plane
    // is the one toward the previous column.
    grid_object g = small_grid(3, 3, {0, 0, 0, 2, 2, 2, 3, 3, N});
    node_attitude a;
    ASSERT_TRUE(attitude_of_node(g, 0, 0, -9.99999e26, a));
    EXPECT_NEAR(a.slope, std::atan(2) / rad, 1e-4);
    EXPECT_NEAR(a.aspect, 270, 1e-4);   // falls toward the west
    EXPECT_NEAR(std::remainder(a.strike, 180.0), 0, 1e-4);   // 360 reduced by 180
    ASSERT_TRUE(attitude_of_node(g, 2, 0, -9.99999e26, a));
    EXPECT_NEAR(a.slope, 45, 1e-4);     // 3 - 2 over one column
    // Row 1 of the last column: its next row is the null node.
    EXPECT_FALSE(attitude_of_node(g, 2, 1, -9.99999e26, a));
    // The last row looks back at the row before: node (2, 2) is itself null.
    EXPECT_FALSE(attitude_of_node(g, 2, 2, -9.99999e26, a));
    // Node (1, 2) uses (2, 2) as its next column.
    EXPECT_FALSE(attitude_of_node(g, 1, 2, -9.99999e26, a));
    grid_object single = small_grid(1, 3, {1, 2, 3});
    EXPECT_FALSE(attitude_of_node(single, 0, 0, -9.99999e26, a));
}

TEST_F(GridStatistics, HistogramListsByDataType)
{
    grid_object g = small_grid(2, 2, {0, 1, 1, N});
    EXPECT_EQ(grid_histogram_values(g, 1), (std::vector<double>{0, 1, 1}));
    // Only node (0, 0) has its neighbours (1, 0) and (0, 1) defined.
    ASSERT_EQ(grid_histogram_values(g, 2).size(), 1u);
    EXPECT_NEAR(grid_histogram_values(g, 2)[0], std::atan(std::sqrt(2.0)) / rad, 1e-4);
    EXPECT_NEAR(grid_histogram_values(g, 3)[0], 225, 1e-4);
    EXPECT_NEAR(grid_histogram_values(g, 4)[0], 135, 1e-4);
    EXPECT_TRUE(grid_histogram_values(g, 5).empty());
}

// ---- GRID_STATS ----

TEST_F(GridStatistics, ReportValuesWorkedByHand)
{
    // 3 x 2 nodes, spacing 2 by 1, one null; defined 4, -1, 0, 3, 6.
    grid_object g = small_grid(3, 2, {4, -1, 0, N, 3, 6}, 2, 1, 10, 20);
    const std::string t = grid_statistics_text(g, "small.grd", true, false);
    EXPECT_EQ(t.rfind("Grid Model Statistics\n---------------------\n\n   Grid Name ..", 0), 0u) << t;
    EXPECT_EQ(report_value(t, "   Grid Name "), "small.grd");
    EXPECT_EQ(report_value(t, "      X-Minimum "), format_real(6, 10));
    EXPECT_EQ(report_value(t, "      Y-Maximum "), format_real(6, 21));
    EXPECT_EQ(report_value(t, "      X-Nodes "), "3");
    EXPECT_EQ(report_value(t, "      Total Nodes "), "6");
    EXPECT_EQ(report_value(t, "      Minimum node value ....."), format_real(6, -1));
    EXPECT_EQ(report_value(t, "      Maximum node value "), format_real(6, 6));
    EXPECT_EQ(report_value(t, "      Minimum node value > 0 "), format_real(6, 3));
    // The mean over the five defined nodes: 12 / 5.
    EXPECT_EQ(report_value(t, "      Mean node value "), format_real(6, 2.4));
    const double squares = 1.6 * 1.6 + 3.4 * 3.4 + 2.4 * 2.4 + 0.6 * 0.6 + 3.6 * 3.6;
    EXPECT_EQ(report_value(t, "      Standard deviation "), format_real(6, std::sqrt(squares / 4)));
    EXPECT_EQ(report_value(t, "      Non-zero nodes "), "4");
    EXPECT_EQ(report_value(t, "      Sum of all node values "), format_real(6, 12));
    // Centre of mass: x = (10*3 + 12*0 + 14*9) / 12 = 13, y = (20*7 + 21*5) / 12.
    EXPECT_EQ(report_value(t, "      Center of Mass (x,y) "), format_real(6, 13) + "  " + format_real(6, 245.0 / 12));
    EXPECT_EQ(report_value(t, "      Null Values (z = -1.0e27) "), "1");
    EXPECT_EQ(report_value(t, "      Cell Area "), format_real(6, 2));
    EXPECT_EQ(report_value(t, "      Map Area (X*Y) "), format_real(6, 4));
    EXPECT_EQ(report_value(t, "      Grid Area (Sum(Cell Area))."), format_real(6, 12));
    EXPECT_EQ(report_value(t, "      Model Volume "), format_real(6, 24));
    EXPECT_EQ(report_value(t, "      Non-Zero node area "), format_real(6, 8));
    EXPECT_EQ(t.find("   Slope:"), std::string::npos);
    // Without the deviation its line is left out.
    EXPECT_EQ(grid_statistics_text(g, "small.grd", false, false).find("Standard deviation"), std::string::npos);
}

TEST_F(GridStatistics, ReportNotApplicableCases)
{
    grid_object negative = small_grid(2, 1, {-1, -2});
    EXPECT_EQ(report_value(grid_statistics_text(negative, "n", false, false), "      Minimum node value > 0 "), "n/a");
    grid_object balanced = small_grid(2, 1, {-3, 3});
    EXPECT_EQ(report_value(grid_statistics_text(balanced, "b", false, false), "      Center of Mass (x,y) "), "n/a");
    // A large count is grouped, the null count is not.
    grid_object large;
    large.set_dimensions({0, 1999, 1, 2000, 0, 1, 1, 2});
    large.initialize(NULL_NODE);
    const std::string t = grid_statistics_text(large, "l", false, false);
    EXPECT_EQ(report_value(t, "      Total Nodes "), int_to_text_grouped(4000));
    EXPECT_EQ(report_value(t, "      Null Values (z = -1.0e27) "), "4000");
    EXPECT_EQ(report_value(t, "      Minimum node value ....."), "n/a");
    EXPECT_EQ(report_value(t, "      Maximum node value "), "n/a");
}

TEST_F(GridStatistics, DirectionalBlocksThroughTheUnivariateHook)
{
    std::vector<size_t> sizes;
    grid_statistics_hooks().univariate = [&sizes](const std::vector<double>& values, univariate_summary& s) {
        sizes.push_back(values.size());
        s = {values.front(), values.back(), 1.25, 2, 3, 0.125, -1.5};
        return true;
    };
    grid_object g = small_grid(3, 3, {0, 1, 2, 1, 2, 3, 2, 3, 4});
    const std::string t = grid_statistics_text(g, "d", false, true);
    EXPECT_EQ(sizes, (std::vector<size_t>{9, 9, 9}));
    const size_t slope = t.find("   Slope:\n\n"), aspect = t.find("   Aspect:\n\n"), strike = t.find("   Strike:\n\n");
    ASSERT_NE(slope, std::string::npos);
    ASSERT_LT(slope, aspect);
    ASSERT_LT(aspect, strike);
    EXPECT_EQ(report_value(t.substr(slope), "      Minimum "), format_real(1, std::atan(std::sqrt(2.0)) / rad));
    EXPECT_EQ(report_value(t.substr(aspect), "      Maximum "), format_real(1, 225));
    EXPECT_EQ(report_value(t.substr(strike), "      Skewness "), format_real(2, 0.125));
    EXPECT_EQ(report_value(t.substr(strike), "      Kurtosis "), format_real(2, -1.5));
    EXPECT_EQ(t.substr(t.size() - 1), "\n");
    EXPECT_NE(t.substr(t.size() - 2), "\n\n");
}

TEST_F(GridStatistics, ReportFileAndAGridThatDoesNotLoad)
{
    std::vector<std::string> opened;
    gridding_hooks().open_document = [&opened](const std::string& f) { opened.push_back(f); };
    grid_object small;
    small.set_dimensions({0, 10, 10, 2, 0, 10, 10, 2});
    small.initialize(1.5);
    ASSERT_FALSE(small.save_to_file(folder + "small.grd"));
    collecting_run_context context;
    const io_result<std::string> done = grid_statistics_report(folder + "small.grd", false, false, context);
    ASSERT_TRUE(done.ok()) << done.error.text;
    EXPECT_EQ(opened, std::vector<std::string>{done.value});
    EXPECT_EQ(report_value(test_env::read_file(done.value), "      Total Nodes "), "4");
    EXPECT_EQ(std::filesystem::path(done.value).filename(), "Untitled.Txt");
    EXPECT_EQ(context.texts(report_severity::status).front(), "Evaluating " + folder + "small.grd grid statistics...");

    // A grid that does not load makes no report of an empty grid: the
    // loader's failure, naming the file, is the outcome, and nothing is
    // shown or opened here.
    std::filesystem::remove(done.value);
    collecting_run_context missing_context;
    const io_result<std::string> missing =
        grid_statistics_report(folder + "missing.grd", false, false, missing_context);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error.text.find("missing.grd"), std::string::npos) << missing.error.text;
    EXPECT_TRUE(missing_context.texts(report_severity::error).empty());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(done.value));
}

// ---- GRID_KGRAM ----

TEST_F(GridStatistics, CrossPlotPairsAndCorrelation)
{
    // Nodes 0..3 over x 0..3 (one row); rows of x, y, z.
    grid_object g = small_grid(4, 1, {0, 10, N, 30});
    const std::vector<std::vector<std::string>> rows = {
        {"x", "y", "z"}, {"0.2", "0", "1"}, {"1", "0", "12"}, {"2", "0", "5"},   // null node: skipped
        {"abc", "0", "5"},                                                      // not a number
        {"9", "0", "5"},                                                        // outside the grid
        {"2.9", "0.3", "29"},
    };
    datasheet_cells sheet;
    sheet.row_count = static_cast<int>(rows.size());
    sheet.cell = [&rows](int column, int row) { return rows[row][column - 1]; };
    const kgram_pairs k = grid_kgram_pairs(g, sheet, 1, 2, 3);
    ASSERT_EQ(k.pairs.size(), 3u);
    EXPECT_EQ(k.pairs[1], (std::array<double, 2>{12, 10}));
    // Pearson r of (1, 12, 29) against (0, 10, 30), worked by hand.
    const double mo = 14, mm = 40.0 / 3;
    const double sxy = (1 - mo) * (0 - mm) + (12 - mo) * (10 - mm) + (29 - mo) * (30 - mm);
    const double sxx = 13 * 13 + 2 * 2 + 15 * 15;
    const double syy = (mm) * (mm) + (10 - mm) * (10 - mm) + (30 - mm) * (30 - mm);
    EXPECT_NEAR(k.correlation, sxy / std::sqrt(sxx * syy), 1e-12);
    // One pair, or a constant side, has no correlation.
    sheet.row_count = 2;
    EXPECT_EQ(grid_kgram_pairs(g, sheet, 1, 2, 3).correlation, 0);
}

// ---- FABRIC_ANALYSIS ----

TEST_F(GridStatistics, FabricClassesOfCellTriangles)
{
    // z = x: every triangle dips 45 toward the west (strike direction 180,
    // class 0); z = y: strike direction 90 or 270, class 90.
    grid_object east = small_grid(2, 2, {0, 0, 1, 1});
    EXPECT_EQ(cell_strike_classes(east, 0, 0), (std::array<int32_t, 4>{0, 0, 0, 0}));
    grid_object north = small_grid(2, 2, {0, 1, 0, 1});
    EXPECT_EQ(cell_strike_classes(north, 0, 0), (std::array<int32_t, 4>{90, 90, 90, 90}));
    // Flatter than 5 degrees: no class; a null corner voids the cell.
    grid_object flat = small_grid(2, 2, {0, 0, 0.05, 0.05});
    EXPECT_EQ(cell_strike_classes(flat, 0, 0), (std::array<int32_t, 4>{-1, -1, -1, -1}));
    grid_object hole = small_grid(2, 2, {0, 0, 1, N});
    EXPECT_EQ(cell_strike_classes(hole, 0, 0), (std::array<int32_t, 4>{-1, -1, -1, -1}));
}

TEST_F(GridStatistics, FabricOfAnObliquePlane)
{
    // z = 2x + y, spacing 10: the plane falls toward azimuth 243.43, so
    // every triangle strikes 153.43 and falls in class 153.
    grid_object g;
    g.set_dimensions({0, 40, 10, 5, 0, 30, 10, 4});
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 4; ++j) g.set_node(i, j, 20.0 * i + 10 * j);
    const fabric_result f = grid_fabric_counts(g);
    EXPECT_EQ(f.counts[153], 48);
    EXPECT_NEAR(f.weights[153], 179 / std::sqrt(180.0), 1e-9);
}

TEST_F(GridStatistics, FabricWeights)
{
    // Two cells of z = x: 8 triangles in class 0, the other 179 empty.
    grid_object g = small_grid(3, 2, {0, 0, 1, 1, 2, 2});
    const fabric_result f = grid_fabric_counts(g);
    EXPECT_EQ(f.counts[0], 8);
    const double mean = 8.0 / 180;
    const double sd = std::sqrt((std::pow(8 - mean, 2) + 179 * mean * mean) / 179);
    EXPECT_NEAR(f.weights[0], (8 - mean) / sd, 1e-12);
    EXPECT_NEAR(f.weights[0], 179 / std::sqrt(180.0), 1e-9);   // the most a single class can weigh
    EXPECT_NEAR(f.weights[1], mean / sd, 1e-12);
    // Flat everywhere: every counter 0, every weight 0.
    grid_object flat = small_grid(2, 2, {1, 1, 1, 1});
    for (double w : grid_fabric_counts(flat).weights) EXPECT_EQ(w, 0);
}

TEST_F(GridStatistics, TheFabricTableGoesIntoTheSheet)
{
    // The two cells of z = x from above: class 0 weighs 179 / sqrt(180),
    // every other class mean / sd of the counts (8 / 180 over 0.5963).
    grid_object g = small_grid(3, 2, {0, 0, 1, 1, 2, 2}, 10, 10);
    ASSERT_FALSE(g.save_to_file(folder + "fabric.grd"));
    const std::string source = OV_SOURCE_DIR;
    settings_store->write_string("TABLES", "PATTERN_TABLE", source + "/System/ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", source + "/System/ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source + "/System/color_names.tab");
    std::vector<std::string> shown;
    plot_hooks().show_plot_window = [&shown](const std::string& file, double, double, double) {
        shown.push_back(file);
    };
    // A sheet shorter than the table's 181 rows grows by the datasheet's
    // step; the cells beside the table are left alone.
    datasheet_grid sheet(4, 3);
    sheet.SetCell(3, 1, "keep");
    message_scope messages;
    grid_fabric_analysis(folder + "fabric.grd", sheet, program_run_context());
    EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
    EXPECT_EQ(sheet.RowCount(), 1003);
    EXPECT_EQ(sheet.Cell(1, 0), "Strike");
    EXPECT_EQ(sheet.Cell(2, 0), "Weight");
    EXPECT_EQ(sheet.Cell(1, 1), "0");
    EXPECT_EQ(sheet.Cell(2, 1), format_real(2, 13.34));
    EXPECT_EQ(sheet.Cell(1, 2), "1");
    EXPECT_EQ(sheet.Cell(2, 2), format_real(2, 0.07));
    EXPECT_EQ(sheet.Cell(1, 180), "179");
    EXPECT_EQ(sheet.Cell(1, 181), "");
    EXPECT_EQ(sheet.Cell(3, 1), "keep");
    EXPECT_EQ(sheet.Tag, 1);
    EXPECT_EQ(shown.size(), 1u) << "the plot FabricMap";
}

} // namespace
