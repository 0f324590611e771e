// The trend surfaces: the fits beside numpy.linalg.lstsq and the
// coefficient file read by python3's struct, the best order by its gains,
// the report and its "-0" rule, what each call leaves in control_points,
// and the refusals (an axis without range, a zero pivot, a foreign file).
#include "gridding/trend_surface.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "core/grid_object.h"
#include "gridding/node_interpolators.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/support/test_env.h"

namespace {

// The tests work on the globals control_points, settings_store and global_obj, so each one starts
// with no points and an empty store of its own. Several calls of trend_object leave control_points
// changed, which is why a test that makes more than one call refills them in between.
class TrendSurface : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The old store has to be moved out first: assigning the new one straight away would
        // destroy it, and TearDown would have nothing to put back.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        control_points.clear();
    }
    void TearDown() override
    {
        control_points.clear();
        global_obj.reset();
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// Scatters n points over a box extent wide and 0.7 extent high, with its corner at (x0, y0). z is
// a cubic in the scaled coordinates plus noise from 0 to 2, so the low orders cannot follow it and
// the fits keep residuals to compare. The same seed gives the same points again.
std::vector<xyz_point> trend_random_points(uint64_t seed, int n, double x0, double y0, double extent)
{
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<xyz_point> points;
    for (int k = 0; k < n; ++k) {
        // Separate declarators are evaluated in order, so x takes the first draw and y the second,
        // and the noise below takes the third.
        const double x = x0 + u(generator) * extent, y = y0 + u(generator) * extent * 0.7;
        const double sx = (x - x0) / extent, sy = (y - y0) / extent;
        points.push_back({x, y, 40 + 3 * sx - 7 * sy + 5 * sx * sy * sy + 2 * u(generator)});
    }
    return points;
}

// Writes raw doubles of 8 bytes each, with no header, so that a test can give best_order the
// correlations it wants without a fit.
void write_cof(const std::string& file, const std::vector<double>& records)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 8));
}

// Reads the 99 records of a coefficient file. The vector starts at zero, so a missing file comes
// back as 99 zeros; a test that expects zeros also needs a record that is not zero to tell the two
// apart.
std::vector<double> read_cof(const std::string& file)
{
    std::vector<double> records(99);
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(records.data()), 99 * 8);
    return records;
}

using gridding_test::joined;

} // namespace

TEST(TrendTerms, OrderAndBlocks)
{
    // Order 6 has the most terms, 7 * 8 / 2 = 28; the call for order 3 fills the first 10.
    double t[28];
    trend_terms(3, 2, 3, t);
    // With x = 2 and y = 3 the terms run by degree, and within a degree from the highest power of
    // x to the highest of y: 1, x, y, x², xy, y², x³, x²y, xy², y³.
    const double expected[10] = {1, 2, 3, 4, 6, 9, 8, 12, 18, 27};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(t[i], expected[i]) << i;
    // Order n has (n + 1)(n + 2) / 2 coefficients, and its block begins where that of the order
    // below ends: 1 + 3 = 4, 4 + 6 = 10, up to 35 + 21 = 56. Entry 0 only fills the array, as the
    // loop starts at 1.
    const int32_t starts[7] = {0, 1, 4, 10, 20, 35, 56}, counts[7] = {0, 3, 6, 10, 15, 21, 28};
    for (int32_t n = 1; n <= 6; ++n) {
        EXPECT_EQ(trend_block_start(n), starts[n]);
        EXPECT_EQ(trend_term_count(n), counts[n]);
    }
    // The last coefficient is record 83. The correlations of the six orders follow at 84 to 89 and
    // the scaling of the axes at 90 to 98, which makes 99 records.
    EXPECT_EQ(trend_block_start(6) + trend_term_count(6), 84);
}

TEST_F(TrendSurface, FitsAgreeWithNumpyAndTheFileLayoutWithStruct)
{
    // The map coordinates are large beside their extent, which strains a fit that does not
    // normalise well. The 30 points of the last case are just two more than the 28 terms of order
    // 6.
    struct {
        const char* what;
        uint64_t seed;
        int n;
        double x0, y0, extent;
    } cases[] = {{"spread", 11, 60, 0, 0, 100}, {"map coordinates", 12, 200, 512000, 6150000, 2500},
                 {"few points", 13, 30, -5, -5, 1}};
    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridding/trend_lstsq.py";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<xyz_point> points = trend_random_points(c.seed, c.n, c.x0, c.y0, c.extent);
        const std::string points_file = folder + "points.txt";
        {
            FILE* out = std::fopen(points_file.c_str(), "w");
            // 17 significant digits bring each double back unchanged, so the script fits the very
            // same points.
            for (const auto& p : points) std::fprintf(out, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
            std::fclose(out);
        }
        // The fit works on a copy, since compute_all_orders normalises control_points in place
        // while the script reads the data units.
        control_points = points;
        trend_object trend;
        ASSERT_TRUE(trend.compute_all_orders());
        QProcess process;
        process.start("/usr/bin/python3", {QString::fromStdString(script), QString::fromStdString(points_file),
                                           QString::fromStdString(trend.coefficient_file)});
        ASSERT_TRUE(process.waitForFinished(120000));
        const std::string output = process.readAllStandardOutput().toStdString() +
                                   process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 0) << output;
        // The exit code alone would also accept a script that ended early without comparing
        // anything, so its line on order 3 must be there too.
        EXPECT_NE(output.find("order 3 fitted values"), std::string::npos) << output;
    }
}

TEST_F(TrendSurface, FileRecordsAndPointsAfterEachCall)
{
    // z = 1 + 0.2 (x - 10) + 0.1 (y - 100) on a 7 x 7 lattice, enough
    // points for the 28 terms of order 6.
    control_points.clear();
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j) {
            const double x = 10 + 10.0 * i / 6, y = 100 + 40.0 * j / 6;
            control_points.push_back({x, y, 1 + 0.2 * (x - 10) + 0.1 * (y - 100)});
        }
    // Index 24 is 3 * 7 + 3, the middle of the lattice. Whole numbers here let the checks on the
    // normalised point ask for exactly 0.5, for example (120 - 100) / 40.
    control_points[24] = {15, 120, 4};
    const std::vector<xyz_point> original = control_points;
    trend_object trend;
    EXPECT_EQ(trend.coefficient_file, user_folder + "trend_surface_coefficients.cof");
    ASSERT_TRUE(trend.initialise_file());
    std::vector<double> r = read_cof(trend.coefficient_file);
    for (int i = 0; i < 90; ++i) EXPECT_EQ(r[i], 0.0) << i;
    // Minimum, maximum and one over the range, for x, y and z in turn. z runs from 1 to 1 + 0.2 *
    // 10 + 0.1 * 40 = 7, hence the 1/6.
    const double scaling[9] = {10, 20, 0.1, 100, 140, 1.0 / 40, 1, 7, 1.0 / 6};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r[90 + i], scaling[i]) << i;
    // Normalised in place: each axis on its own range.
    EXPECT_EQ(control_points[24].x, 0.5);
    EXPECT_EQ(control_points[24].y, 0.5);
    EXPECT_EQ(control_points[24].z, 0.5);

    // A plane: order 1 is exact, with the coefficients constant, x', y'
    // in normalised units.
    control_points = original;
    // In normalised units the slope in x is 0.2 * 10 / 6 = 2/6 and the slope in y is 0.1 * 40 / 6
    // = 4/6; the constant is 0 because z' starts at 0.
    ASSERT_TRUE(trend.compute_all_orders());
    r = read_cof(trend.coefficient_file);
    EXPECT_NEAR(r[1], 0.0, 1e-12);
    EXPECT_NEAR(r[2], 2.0 / 6, 1e-12);
    EXPECT_NEAR(r[3], 4.0 / 6, 1e-12);
    EXPECT_NEAR(r[84], 100.0, 1e-9);
    EXPECT_EQ(control_points[0].x, 0.0);

    // Residuals in data units; x and y stay as they were.
    std::vector<xyz_point> before = control_points;
    // The true says that the points are normalised already, as compute_all_orders left them. Only
    // z is replaced, by the residual.
    ASSERT_TRUE(trend.residuals_to_points(1, true));
    for (size_t k = 0; k < control_points.size(); ++k) {
        EXPECT_EQ(control_points[k].x, before[k].x);
        EXPECT_NEAR(control_points[k].z, 0.0, 1e-12);
    }
    // Points in data units are normalised on the way.
    control_points = original;
    ASSERT_TRUE(trend.residual_statistics(1, false));
    EXPECT_NEAR(trend.table[0], 0.0, 1e-12);
    // value_at takes and returns data units: 0.2 * (14 - 10) = 0.8 and 0.1 * (130 - 100) = 3.
    EXPECT_NEAR(trend.value_at(1, 14, 130), 1 + 0.8 + 3, 1e-12);

    // The grid returns the points to data units.
    control_points = original;
    const std::string grid_file = folder + "trend.grd";
    // Three columns at x = 10, 15, 20 and two rows at y = 100, 140, so nodes[2][1] lies at (20,
    // 140) and nodes[1][0] at (15, 100).
    ASSERT_TRUE(trend.grid_to_file(1, grid_file, grid_geometry{3, 2, 10, 100, 5, 40}));
    for (size_t k = 0; k < original.size(); ++k) {
        EXPECT_NEAR(control_points[k].x, original[k].x, 1e-12);
        EXPECT_NEAR(control_points[k].y, original[k].y, 1e-12);
        EXPECT_NEAR(control_points[k].z, original[k].z, 1e-12);
    }
    grid_object grid;
    // load_from_file returns false when it succeeds.
    ASSERT_FALSE(grid.load_from_file(grid_file));
    ASSERT_EQ(grid.ncols, 3);
    ASSERT_EQ(grid.nrows, 2);
    EXPECT_NEAR(grid.nodes[2][1], 1 + 0.2 * 10 + 0.1 * 40, 1e-12);
    EXPECT_NEAR(grid.nodes[1][0], 1 + 0.2 * 5, 1e-12);

    // The report leaves them normalised.
    control_points = original;
    ASSERT_TRUE(trend.write_report());
    EXPECT_EQ(control_points[0].x, 0.0);
}

TEST_F(TrendSurface, BestOrderByTheGains)
{
    // The order chosen is the one below the largest gain in correlation, at most 3. In the first
    // case the gain from 1 to 2 is 19.5 and the next 2.5, which gives 1. In the last case the
    // correlation never rises, which gives -99.
    struct {
        std::vector<double> r;
        int32_t best;
    } cases[] = {
        {{62.0, 81.5, 84.0, 84.5, 84.6, 84.7}, 1},
        {{50, 51, 52, 53, 54, 90}, 3},   // the largest gain from 5 to 6: 5, lowered to 3
        {{50, 51, 60, 61, 62, 63}, 2},
        {{50, 60, 70, 71, 72, 73}, 1},   // equal gains: the earlier
        {{50, 50.5, 51, 60, 61, 62}, 3},
        {{80, 80, 70, 70, 60, 60}, -99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        trend_object trend;
        std::vector<double> records(99, 0.0);
        for (int k = 0; k < 6; ++k) records[size_t(84 + k)] = c.r[size_t(k)];
        write_cof(trend.coefficient_file, records);
        message_scope scope;
        EXPECT_EQ(trend.best_order(), c.best);
        if (c.best == -99) {
            EXPECT_NE(joined(scope).find("Best Order = 0"), std::string::npos);
            // These points have a range on each axis, so what is refused below is order 0 and not
            // a flat axis.
            control_points = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
            EXPECT_EQ(trend.value_at(0, 1, 1), 0.0);
            EXPECT_FALSE(trend.residuals_to_points(0, false));
        } else {
            EXPECT_TRUE(scope.messages.empty()) << joined(scope);
        }
    }
}

TEST_F(TrendSurface, ReportColumnsAndNegativeZero)
{
    // A project folder takes the report.
    open_settings();
    const std::string project = test_env::make_folder("TrendProject");
    std::string project_path = project;
    // make_folder ends its path with a separator, which the file names below need and the project
    // path must not have.
    project_path.pop_back();
    test_env::write_file(database_file_of(project_path), "");
    // The database file is empty, so the hook answers for the opening of the project in place of a
    // real database.
    core_hooks().project_database.open_database = [](const std::string&) { return true; };
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->SetProjectFolder(project_path);

    // A plane with a tiny bump: order 1 leaves residuals that round to
    // -0 at the decimals of their range.
    control_points.clear();
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 6; ++j)
            control_points.push_back({double(i), double(j), 1000 + 2.0 * i + 3.0 * j + ((i * 7 + j * 3) % 5) * 1e-4});
    trend_object trend;
    ASSERT_TRUE(trend.write_report());
    const std::string text = test_env::read_file(project + "TRENDREP.TXT");
    std::istringstream lines(text);
    std::vector<std::string> l;
    for (std::string line; std::getline(lines, line);) l.push_back(line);
    // Six lines of title and headings come before the six orders, so order n stands in l[n + 5].
    ASSERT_EQ(l.size(), 12u) << text;
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "Trend Surface Analysis Report");
    EXPECT_EQ(l[3], "   Polynomial Correlation  Minimum    Maximum    Sum Of");
    EXPECT_EQ(l[4], "     Order    Coefficient  Residual   Residual  Residuals");
    EXPECT_EQ(l[5], "   ---------- ----------- ---------- ---------- ----------");
    EXPECT_EQ(l[6].substr(0, 17), "       1st       ");
    EXPECT_EQ(l[11].substr(0, 17), "       6th       ");
    EXPECT_EQ(l[6].substr(17, 7), "100" + current_locale_separators().decimal + "0  ");
    for (size_t k = 6; k < 12; ++k) {
        // The order takes 17 characters, the correlation 7, and the two residual columns and the
        // sum 11 each.
        EXPECT_EQ(l[k].size(), 17u + 7u + 33u) << l[k];
        EXPECT_EQ(l[k].find("-0 "), std::string::npos) << l[k];
        EXPECT_NE(l[k].substr(l[k].size() - 11).find_first_not_of(' '), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists("TRENDREP.TXT"));
}

TEST_F(TrendSurface, AxisWithoutRangeIsRefusedAndNothingWritten)
{
    struct {
        std::vector<xyz_point> points;
        const char* axis;
    } cases[] = {{{{1, 0, 1}, {1, 1, 2}, {1, 2, 3}}, "no range in x"},
                 {{{0, 4, 1}, {1, 4, 2}, {2, 4, 3}}, "no range in y"},
                 {{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, "no range in z"},
                 {{}, "there are none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        control_points = c.points;
        trend_object trend;
        // An earlier run of the loop or another test must not have left the file, or the check
        // below would not show what these calls wrote.
        std::filesystem::remove(trend.coefficient_file);
        message_scope scope;
        EXPECT_FALSE(trend.compute_all_orders());
        EXPECT_FALSE(trend.grid_to_file(1, folder + "never.grd", grid_geometry{2, 2, 0, 0, 1, 1}));
        EXPECT_NE(joined(scope).find(c.axis), std::string::npos) << joined(scope);
        EXPECT_FALSE(std::filesystem::exists(trend.coefficient_file));
        EXPECT_FALSE(std::filesystem::exists(folder + "never.grd"));
        ASSERT_EQ(control_points.size(), c.points.size());
        // A refusal on a later axis must not leave an earlier one scaled. In the y case x runs
        // from 0 to 2, so a scaled x would show 0.5 where 1 belongs.
        for (size_t k = 0; k < c.points.size(); ++k) EXPECT_EQ(control_points[k].x, c.points[k].x);
    }
}

TEST_F(TrendSurface, ZeroPivotShowsError1040AndKeepsTheOrdersBefore)
{
    // The text of error 1040 is looked up under the program folder, which is the source tree here.
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    std::string title, description;
    lookup_error_text(1040, "", title, description);
    EXPECT_EQ(title, "Trend Surface Cannot Be Fitted");
    {
        // The entry fits the error screen with its detail.
        message_scope shown;
        EXPECT_NE(error_screen_text(1040, "Order 6, row 28.").find("Order 6, row 28."), std::string::npos);
        EXPECT_TRUE(shown.messages.empty());
    }

    // Four points on a 2 x 2 lattice fit order 1; the 6 terms of order 2
    // meet a zero pivot.
    control_points = {{0, 0, 1}, {1, 0, 2}, {0, 1, 4}, {1, 1, 3}};
    // Each coordinate is 0 or 1, so x² equals x at all four points and order 2 cannot tell the two
    // terms apart.
    trend_object trend;
    message_scope scope;
    EXPECT_FALSE(trend.compute_all_orders());
    ASSERT_FALSE(scope.messages.empty());
    EXPECT_NE(joined(scope).find("Trend Surface Cannot Be Fitted"), std::string::npos) << joined(scope);
    EXPECT_NE(joined(scope).find("Order 2"), std::string::npos) << joined(scope);
    const std::vector<double> r = read_cof(trend.coefficient_file);
    // Order 1 stayed: z' = 1/6 + 0 x' + 2/3 y' by least squares.
    EXPECT_NEAR(r[1], 1.0 / 6, 1e-12);
    EXPECT_NEAR(r[2], 0.0, 1e-12);
    EXPECT_NEAR(r[3], 2.0 / 3, 1e-12);
    // Record 84 is the correlation of order 1; record 85, that of order 2, still holds the zero
    // the file was initialised with.
    EXPECT_GT(r[84], 0.0);
    EXPECT_EQ(r[85], 0.0);
}

TEST_F(TrendSurface, ForeignCoefficientFileIsNamedNotRead)
{
    trend_object trend;
    // A proper file has 99 * 8 = 792 bytes. The size one byte above that would pass a check that
    // only asked for enough bytes.
    for (size_t size : {0, 100, 99 * 8 + 1, 4096}) {
        SCOPED_TRACE(size);
        test_env::write_file(trend.coefficient_file, std::string(size, '\x7f'));
        message_scope scope;
        EXPECT_FALSE(trend.load_order(1));
        EXPECT_EQ(trend.best_order(), -99);
        EXPECT_NE(joined(scope).find(trend.coefficient_file), std::string::npos) << joined(scope);
    }
    std::filesystem::remove(trend.coefficient_file);
    message_scope scope;
    EXPECT_FALSE(trend.load_order(2));
    EXPECT_NE(joined(scope).find("trend_surface_coefficients.cof"), std::string::npos);
}
