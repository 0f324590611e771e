// The grid utility commands on small grids: small-area removal (blobs of
// 3 and 30 nodes, diagonal contact, nodes at the minimum value, nulls,
// one blob over a 3000 x 3000 grid), the limit filter with nulls and its
// refusals, slope/aspect/second derivative with their units, borders and
// nulls, gdaldem's slope and aspect on a tilted plane, and the commands
// through their settings and registered ids.
#include "gridtools/grid_utilities.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/grid_tool_options.h"
#include "gridtools/routine_ids.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;
constexpr double rad = 3.14159265358979323846 / 180.0;

// Columns of values given as rows from the top (as a map is read).
grid_object grid_of_rows(const std::vector<std::vector<double>>& rows_top_down, double spacing = 1)
{
    const int32_t nrows = static_cast<int32_t>(rows_top_down.size());
    const int32_t ncols = static_cast<int32_t>(rows_top_down[0].size());
    grid_object g;
    g.set_dimensions({0, (ncols - 1) * spacing, spacing, ncols, 0, (nrows - 1) * spacing, spacing, nrows});
    for (int32_t j = 0; j < nrows; ++j)
        for (int32_t i = 0; i < ncols; ++i) g.set_node(i, j, rows_top_down[static_cast<size_t>(nrows - 1 - j)][i]);
    return g;
}

std::vector<std::vector<double>> rows_of(const grid_object& g)
{
    std::vector<std::vector<double>> rows(static_cast<size_t>(g.nrows), std::vector<double>(g.ncols));
    for (int32_t j = 0; j < g.nrows; ++j)
        for (int32_t i = 0; i < g.ncols; ++i) rows[static_cast<size_t>(g.nrows - 1 - j)][i] = g.nodes[i][j];
    return rows;
}

class GridUtilities : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::string folder;
    collecting_run_context context;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        clear_registered_routines();
        test_env::reset_services();
    }
    std::string save(grid_object g, const std::string& name)
    {
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    grid_object load(const std::string& file)
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(file)) << file;
        return g;
    }
    bool temporary_files_left() const
    {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".tmp" && e.path().filename().string().rfind("SLP", 0) == 0) return true;
        return false;
    }
};

// ---- Small areas ----

TEST_F(GridUtilities, SmallAreasGoAndLargeOnesStay)
{
    // A blob of 3 nodes (top left), one of 30 (a 6 x 5 block) touching a
    // lone node only at a corner; MIN_VALUE 0.5, MIN_AREA 10.
    std::vector<std::vector<double>> rows(9, std::vector<double>(10, 0));
    rows[0][0] = rows[0][1] = rows[1][0] = 2;
    for (int r = 3; r < 8; ++r)
        for (int c = 3; c < 9; ++c) rows[r][c] = 1 + r + c;
    rows[8][2] = 5;   // diagonal to the block's corner (7, 3)
    grid_object g = grid_of_rows(rows);
    grid_min_area_filter_object::filter(g, 0.5, 10, context);
    std::vector<std::vector<double>> expected(9, std::vector<double>(10, 0));
    for (int r = 3; r < 8; ++r)
        for (int c = 3; c < 9; ++c) expected[r][c] = 1 + r + c;
    EXPECT_EQ(rows_of(g), expected);

    // The area counts cell areas: at spacing 2 the 3-node blob covers 12.
    grid_object spaced = grid_of_rows(rows, 2);
    grid_min_area_filter_object::filter(spaced, 0.5, 11.9, context);
    EXPECT_EQ(rows_of(spaced)[0][1], 2);
    EXPECT_EQ(rows_of(spaced)[8][2], 0);   // the lone node: area 4
}

TEST_F(GridUtilities, SmallAreaBordersNullsAndTheMinimumValue)
{
    const struct {
        const char* what;
        std::vector<std::vector<double>> in;
        double min_value, min_area;
        std::vector<std::vector<double>> out;
    } cases[] = {
        // Nodes equal to the minimum join and count (area 3 > 2.5) but become 0.
        {"at the minimum", {{0, 1, 1, 3}}, 1, 2.5, {{0, 0, 0, 3}}},
        // Without them the single node has area 1.
        {"below the minimum", {{0, 0.9, 0.9, 3}}, 1, 2.5, {{0, 0, 0, 0}}},
        // A node at the minimum starts no area by itself.
        {"no start", {{1, 1, 1}}, 1, 0, {{0, 0, 0}}},
        // MIN_AREA 0 keeps every node above the minimum value.
        {"zero area", {{2, 0, 2}, {0, 2, 0}}, 0.5, 0, {{2, 0, 2}, {0, 2, 0}}},
        // Nulls stay null and do not join areas.
        {"nulls", {{2, N, 2}, {2, N, 2}}, 0.5, 2.5, {{0, N, 0}, {0, N, 0}}},
        {"nulls below", {{2, N, 2}, {2, 2, 2}}, -1e30, 4.5, {{2, N, 2}, {2, 2, 2}}},
    };
    for (const auto& c : cases) {
        grid_object g = grid_of_rows(c.in);
        grid_min_area_filter_object::filter(g, c.min_value, c.min_area, context);
        EXPECT_EQ(rows_of(g), c.out) << c.what;
    }
}

TEST_F(GridUtilities, OneAreaOverThreeThousandSquaredNodes)
{
    // Nine million nodes in one area (a serpentine would be as deep): the
    // search must not recurse.
    grid_object g;
    g.set_dimensions({0, 2999, 1, 3000, 0, 2999, 1, 3000});
    g.initialize(1);
    g.nodes[1500][1500] = 0;   // a hole that stays 0
    grid_min_area_filter_object::filter(g, 0.5, 100, context);
    EXPECT_EQ(g.nodes[0][0], 1);
    EXPECT_EQ(g.nodes[2999][2999], 1);
    EXPECT_EQ(g.nodes[1500][1500], 0);
}

TEST_F(GridUtilities, MinAreaCommandThroughItsSettings)
{
    const std::string in = save(grid_of_rows({{2, 0, 2, 2}}), "in.grd");
    const std::string s = "GRID_MIN_AREA_FILTER";
    settings_store->write_string(s, "INPUT_FILE", in);
    settings_store->write_string(s, "OUTPUT_FILE", folder + "out.grd");
    settings_store->write_float(s, "MIN_VALUE", 0.5);
    settings_store->write_float(s, "MIN_AREA", 1.5);
    register_grid_utility_routines();
    datasheet_grid sheet;
    EXPECT_FALSE((*find_routine(routine::grid_min_area_filter))(read_grid_min_area_options(), context));
    EXPECT_EQ(rows_of(load(folder + "out.grd")), (std::vector<std::vector<double>>{{0, 0, 2, 2}}));

    // An input that does not load: its message, no output.
    settings_store->write_string(s, "INPUT_FILE", folder + "missing.grd");
    settings_store->write_string(s, "OUTPUT_FILE", folder + "none.grd");
    const io_error e = (*find_routine(routine::grid_min_area_filter))(read_grid_min_area_options(), context);
    EXPECT_TRUE(e.failed());
    EXPECT_NE(e.text.find("missing.grd"), std::string::npos) << e.text;
    EXPECT_FALSE(std::filesystem::exists(folder + "none.grd"));
}

// ---- Limit filter ----

TEST_F(GridUtilities, LimitFilterTakesTheSmallerOrLarger)
{
    const std::string a = save(grid_of_rows({{1, 5, 3}}), "a.grd");
    const std::string b = save(grid_of_rows({{2, 4, N}}), "b.grd");
    grid_limit_filter_object f{a, b, folder + "c.grd", true};
    ASSERT_FALSE(f.run(context));
    EXPECT_EQ(rows_of(load(folder + "c.grd")), (std::vector<std::vector<double>>{{1, 4, N}}));
    f.low_pass = false;
    ASSERT_FALSE(f.run(context));
    EXPECT_EQ(rows_of(load(folder + "c.grd")), (std::vector<std::vector<double>>{{2, 5, 3}}));
}

TEST_F(GridUtilities, LimitFilterRefusals)
{
    const std::string a = save(grid_of_rows({{1, 5, 3}}), "a.grd");
    const std::string wide = save(grid_of_rows({{1, 5, 3, 4}}), "wide.grd");
    const std::string spaced = save(grid_of_rows({{1, 5, 3}}, 2), "spaced.grd");
    for (const std::string& b : {wide, spaced, folder + "missing.grd"}) {
        const io_error e = grid_limit_filter_object{a, b, folder + "c.grd", true}.run(context);
        EXPECT_TRUE(e.failed()) << b;
        EXPECT_FALSE(std::filesystem::exists(folder + "c.grd")) << b;
    }
    EXPECT_EQ((grid_limit_filter_object{a, wide, folder + "c.grd", true}.run(context).text),
              "Grid dimensions must match [a.grd,wide.grd].");
}

// ---- Slope, aspect, second derivative ----

TEST_F(GridUtilities, SlopeAspectAndSecondDerivativeInEachUnit)
{
    // Along x the dips are 5, 15, 25, 35 and 45 degrees (spacing 1), so
    // the slope grid rises by 10 per unit: its own dip is atan(10).
    std::vector<double> z{0};
    for (int c = 0; c < 5; ++c) z.push_back(z.back() + std::tan((5 + 10 * c) * rad));
    const std::string in = save(grid_of_rows(std::vector<std::vector<double>>(3, z)), "steps.grd");
    const double second = std::atan(10) / rad;
    const struct {
        int units;
        double factor, second_factor;
    } cases[] = {
        {1, 1, 1},
        // Per cent of 90 degrees: the slope by 0.9, the second derivative by 90.
        {2, 1 / 0.9, 1.0 / 90},
        {3, rad, rad},
        {0, 1, 1},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(compute_slope_aspect_grids(
            {in, true, folder + "s.grd", true, folder + "a.grd", true, folder + "d.grd", c.units}, context));
        const auto s = rows_of(load(folder + "s.grd")), a = rows_of(load(folder + "a.grd"));
        const auto d = rows_of(load(folder + "d.grd"));
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 6; ++col) {
                const double dip = 5 + 10 * std::min(col, 4);   // the last column looks back
                EXPECT_NEAR(s[r][col], dip * c.factor, 1e-4 * dip * c.factor) << c.units << " " << col;
                EXPECT_NEAR(a[r][col], 270, 1e-4) << c.units;
            }
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(d[r][col], second * c.second_factor, 1e-4 * second * c.second_factor) << c.units;
        }
        EXPECT_FALSE(temporary_files_left());
    }
}

TEST_F(GridUtilities, SlopeAtTheBordersBesideNullsAndWhatIsSaved)
{
    // Columns: 0, 1, 3 (a kink before the last); the last column's slope is
    // toward the previous column (2 per unit), the one before likewise.
    const std::string in = save(grid_of_rows({{0, 1, 3}, {0, 1, 3}, {0, N, 3}}), "kink.grd");
    std::filesystem::remove(folder + "d.grd");
    ASSERT_FALSE(compute_slope_aspect_grids(
        {in, true, folder + "s.grd", false, folder + "a.grd", false, folder + "d.grd", 1}, context));
    const auto s = rows_of(load(folder + "s.grd"));
    EXPECT_NEAR(s[0][0], 45, 1e-4);                     // 0 -> 1
    EXPECT_NEAR(s[0][1], std::atan(2) / rad, 1e-4);     // 1 -> 3
    EXPECT_NEAR(s[0][2], std::atan(2) / rad, 1e-4);     // 3 back to 1
    EXPECT_EQ(s[2][1], N);    // the null node
    EXPECT_EQ(s[2][0], N);    // its next column is null
    EXPECT_NEAR(s[1][1], std::atan(2) / rad, 1e-4);   // its next row is the top row
    EXPECT_FALSE(std::filesystem::exists(folder + "a.grd"));
    EXPECT_FALSE(std::filesystem::exists(folder + "d.grd"));   // CALC_DERIV off
    EXPECT_FALSE(temporary_files_left());
    EXPECT_TRUE(compute_slope_aspect_grids({folder + "missing.grd", true, folder + "x.grd", false, "", false, "", 1},
                                           context)
                    .failed());
    EXPECT_FALSE(std::filesystem::exists(folder + "x.grd"));
}

// gdaldem reads the grid as an ESRI ASCII grid with cell centres on our
// nodes; on a plane its slope and aspect are exact, as are ours.
TEST_F(GridUtilities, SlopeAndAspectAgreeWithGdaldem)
{
    if (QStandardPaths::findExecutable("gdaldem").isEmpty()) GTEST_SKIP() << "gdaldem is not installed";
    const int32_t nc = 12, nr = 9;
    const double spacing = 25, a = 0.3, b = -0.45;
    grid_object g;
    g.set_dimensions({1000, 1000 + (nc - 1) * spacing, spacing, nc, 5000, 5000 + (nr - 1) * spacing, spacing, nr});
    for (int32_t i = 0; i < nc; ++i)
        for (int32_t j = 0; j < nr; ++j) g.set_node(i, j, 50 + a * i * spacing + b * j * spacing);
    const std::string in = save(g, "tilted.grd");
    ASSERT_FALSE(compute_slope_aspect_grids(in, folder + "s.grd", folder + "a.grd", context));

    FILE* out = std::fopen((folder + "tilted.asc").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "ncols %d\nnrows %d\nxllcenter %.17g\nyllcenter %.17g\ncellsize %.17g\n", nc, nr, g.xmin, g.ymin,
                 spacing);
    for (int32_t j = nr - 1; j >= 0; --j) {
        for (int32_t i = 0; i < nc; ++i) std::fprintf(out, "%.17g ", g.nodes[i][j]);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
    int status = 0;
    for (const char* mode : {"slope", "aspect"}) {
        test_env::command_output(std::string("gdaldem ") + mode + " -q -of AAIGrid '" + folder + "tilted.asc' '" +
                                     folder + mode + ".asc' 2>&1",
                                 &status);
        ASSERT_EQ(status, 0) << mode;
    }
    const auto read_asc = [](const std::string& text) {
        std::vector<double> values;
        size_t line_start = 0;
        int line = 0;
        while (line_start < text.size()) {
            size_t end = text.find('\n', line_start);
            if (end == std::string::npos) end = text.size();
            const std::string l = text.substr(line_start, end - line_start);
            if (!l.empty() && (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '-' || l[0] == ' ')) {
                size_t p = 0;
                while (p < l.size()) {
                    size_t q = l.find(' ', p);
                    if (q == std::string::npos) q = l.size();
                    if (q > p) values.push_back(std::strtod(l.substr(p, q - p).c_str(), nullptr));
                    p = q + 1;
                }
            }
            line_start = end + 1;
            ++line;
        }
        return values;
    };
    const std::vector<double> slope = read_asc(test_env::read_file(folder + "slope.asc"));
    const std::vector<double> aspect = read_asc(test_env::read_file(folder + "aspect.asc"));
    ASSERT_EQ(slope.size(), static_cast<size_t>(nc * nr));
    ASSERT_EQ(aspect.size(), static_cast<size_t>(nc * nr));
    grid_object s = load(folder + "s.grd"), as = load(folder + "a.grd");
    // gdaldem leaves the border cells without a value; compare inside.
    for (int32_t j = 1; j + 1 < nr; ++j)
        for (int32_t i = 1; i + 1 < nc; ++i) {
            const size_t k = static_cast<size_t>((nr - 1 - j) * nc + i);
            EXPECT_NEAR(s.nodes[i][j], slope[k], 1e-3) << i << "," << j;
            EXPECT_NEAR(as.nodes[i][j], aspect[k], 1e-3) << i << "," << j;
        }
    // And the hand-worked value: atan(|gradient|), falling toward -grad.
    EXPECT_NEAR(s.nodes[3][3], std::atan(std::hypot(a, b)) / rad, 1e-4);
    EXPECT_NEAR(as.nodes[3][3], std::atan2(-a, -b) / rad + 360, 1e-4);
}

TEST_F(GridUtilities, AbsoluteAndDensityCommands)
{
    const std::string in = save(grid_of_rows({{-2, N, 3}}, 2), "in.grd");
    register_grid_utility_routines();
    settings_store->write_string("GRID_ABSOLUTE", "INPUT_FILE", in);
    settings_store->write_string("GRID_ABSOLUTE", "OUTPUT_FILE", folder + "abs.grd");
    EXPECT_FALSE((*find_routine(routine::grid_absolute))(read_grid_absolute_options(), context));
    EXPECT_EQ(rows_of(load(folder + "abs.grd")), (std::vector<std::vector<double>>{{2, N, 3}}));
    settings_store->write_string("GRID_DENSITY", "INPUT_GRID", in);
    settings_store->write_float("GRID_DENSITY", "DENSITY_FACTOR", 0.5);
    settings_store->write_string("GRID_DENSITY", "OUTPUT_GRID", folder + "density.grd");
    EXPECT_FALSE((*find_routine(routine::grid_density))(read_grid_density_options(), context));
    // Cell area 2 x 1 (one row: y spacing 2 as given) times 0.5.
    const grid_object d = load(folder + "density.grd");
    EXPECT_EQ(rows_of(d), (std::vector<std::vector<double>>{{-2 * d.xspacing * d.yspacing * 0.5, N,
                                                              3 * d.xspacing * d.yspacing * 0.5}}));
}

} // namespace
