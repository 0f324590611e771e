// EZ_VOLUME (prism volumes, the thickness filter, the report),
// ANOMALY_MAP (absolute z-scores, weights, the cut below 1, skipped rows)
// and TREND_REPORT, on datasheet fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridtools/point_volumes.h"
#include "tests/support/test_env.h"

namespace {

using rows = std::vector<std::vector<std::string>>;

// Shared fixture for the three tools, which read the same fake datasheet. A test fills sheet after
// SetUp, and the cell hook reads it through this at call time, so a test can swap the rows between
// two runs without installing the hook again.
struct PointVolumes : ::testing::Test {
    // Holds the global settings store while a test runs on its own empty one. TearDown moves it
    // back, so settings written here don't reach other tests.
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string folder;
    rows sheet;
    std::vector<std::string> opened;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        messages = std::make_unique<message_scope>();
        core_hooks().project_dimensions.datasheet = [this] {
            datasheet_cells c;
            // One more than the data rows because row 0 is the title row, which reads as blank
            // here: five rows in sheet give a count of 6, and data row 1 is sheet[0].
            c.row_count = int(sheet.size()) + 1;
            c.column_count = 4;
            c.cell = [this](int column, int row) -> std::string {
                if (row < 1 || row > int(sheet.size()) || column < 1) return "";
                const auto& r = sheet[size_t(row - 1)];
                // A row shorter than the requested column reads as blank, so the two-cell
                // ANOMALY_MAP rows can share this hook with the three-cell point rows.
                return size_t(column) <= r.size() ? r[size_t(column - 1)] : "";
            };
            return c;
        };
        // Records the path of each document the tools ask to open, so a test can check which one
        // it was, or that there was none.
        gridding_hooks().open_document = [this](const std::string& file) { opened.push_back(file); };
        ini_store& s = *settings_store;
        s.write_bool("DECLUSTER", "DECLUSTER", false);
        s.write_integer("EZVOLUME", "X_COLUMN", 1);
        s.write_integer("EZVOLUME", "Y_COLUMN", 2);
        s.write_integer("EZVOLUME", "THICKNESS_COLUMN", 3);
        s.write_float("EZVOLUME", "DENSITY_FACTOR", 2.5);
        s.write_bool("EZVOLUME", "FILTER", false);
        // The range 0 to 0 would throw out the thickness 1 points of the first volume test. It has
        // no effect while FILTER is false, which that test confirms with its count of 0 removed
        // points.
        s.write_float("EZVOLUME", "FILTER_Z_MIN", 0);
        s.write_float("EZVOLUME", "FILTER_Z_MAX", 0);
        s.write_string("EZVOLUME", "PRIMARY_TITLE", "Pit 4");
        s.write_string("EZVOLUME", "SECONDARY_TITLE", "");
        // These tools share columns 1 and 2 with EZ_VOLUME, but here a row means a grid file name
        // and its weight instead of X and Y.
        s.write_integer("ANOMALY_MAP", "GRID_COLUMN", 1);
        s.write_integer("ANOMALY_MAP", "WEIGHT_COLUMN", 2);
        s.write_string("ANOMALY_MAP", "GRID_NAME", folder + "anomaly.grd");
        s.write_bool("ANOMALY_MAP", "FILTER", false);
        s.write_float("ANOMALY_MAP", "MIN_VALUE", 1);
        s.write_float("ANOMALY_MAP", "MIN_AREA", 0);
        s.write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        s.write_bool("GRIDMAP", "2D", true);
        s.write_integer("TRENDREP", "X_COLUMN", 1);
        s.write_integer("TRENDREP", "Y_COLUMN", 2);
        s.write_integer("TRENDREP", "Z_COLUMN", 3);
    }
    void TearDown() override
    {
        messages.reset();
        control_points.clear();
        // The datasheet and open_document hooks capture this fixture, so nothing may call them
        // after it is destroyed.
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }
    static std::string read(const std::string& file)
    {
        // A file that can't be opened gives an empty string, not an error, so a missing report
        // shows up as a failed text check in the caller.
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A 4 x 3 grid of the values, column by column.
    std::string write_grid(const std::string& name, const std::vector<double>& values)
    {
        grid_object g;
        grid_dimensions d;
        d.ncols = 4;
        d.nrows = 3;
        // The maxima have to agree with the counts and the spacing: (4 - 1) x 10 = 30 and (3 - 1)
        // x 10 = 20. One node stands for 10 x 10 = 100 of area, which the minimum area test relies
        // on.
        d.xspacing = d.yspacing = 10;
        d.xmax = 30;
        d.ymax = 20;
        g.set_dimensions(d);
        // Node (i, j) takes values[3 i + j], so node (1, 2) gets values[5] and node (3, 2) gets
        // the last value. The vector must hold at least 12 values.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) g.set_node(i, j, values[size_t(i * 3 + j)]);
        EXPECT_FALSE(g.save_to_file(folder + name).failed());
        return folder + name;
    }
    // Flattens the nodes in the same column by column order that write_grid uses, so an index
    // means the same node on both sides and back() is node (3, 2), where both layers have their
    // outlier.
    std::vector<double> nodes_of(const std::string& file)
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(file).failed());
        std::vector<double> out;
        for (int i = 0; i < g.ncols; ++i)
            for (int j = 0; j < g.nrows; ++j) out.push_back(g.nodes[size_t(i)][size_t(j)]);
        return out;
    }
};

// ---- Prisms ----

TEST(PrismVolume, PlanAreaTimesMeanThickness)
{
    struct prism_case {
        triangle_record t;
        double volume;
    };
    // The last case has legs of 4 and 3, so area 6 at thickness -1 gives -6: a negative thickness
    // keeps its sign, while the winding of the triangle must not change the result.
    const prism_case cases[] = {
        {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 0.5},
        {{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, 0.5},    // clockwise: the same
        {{{0, 0, 0}, {2, 0, 3}, {0, 2, 6}}, 6.0},    // area 2, mean 3
        {{{5, 5, 2}, {5, 5, 2}, {9, 9, 2}}, 0.0},    // no area
        {{{10, 20, -1}, {14, 20, -1}, {10, 23, -1}}, -6.0},
    };
    for (const prism_case& c : cases) EXPECT_DOUBLE_EQ(prism_volume(c.t), c.volume);
    // Were the leading record counted, its area of 90 x 90 / 2 = 4,050 at thickness 9 would add
    // 36,450 to the expected 0.5 + 6.0. The status text must leave it out of its count too.
    triangle_stream stream = {triangle_record{{9, 9, 9}, {99, 9, 9}, {9, 99, 9}}, cases[0].t, cases[2].t};
    // Starts at a wrong value on purpose: a sum that added to the caller's variable instead of
    // setting it would end at 5.5.
    double volume = -1;
    collecting_run_context context;
    sum_prism_volumes(stream, volume, context);
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Adding volumes for 2 prisms..."});
    EXPECT_DOUBLE_EQ(volume, 6.5);  // the leading record is not a triangle
}

// ---- EZ_VOLUME ----

TEST_F(PointVolumes, UnitSquareOfThicknessOneHoldsOne)
{
    // The fifth row has no readable X or Y. It must drop out without being counted as used, and
    // without being counted as removed by the filter.
    sheet = {{"0", "0", "1"}, {"1", "0", "1"}, {"1", "1", "1"}, {"0", "1", "1"}, {"x", "", "2"}};
    ezvolume_object v(read_ez_volume_options(), nullptr, program_run_context());
    // A fixed seed makes the jitter of the network the same on every run, so the tolerances below
    // can't fail by chance.
    v.random = seeded_random(1);
    ASSERT_TRUE(v.Run());
    EXPECT_NEAR(v.volume, 1.0, 1e-4);  // the network's z jitter is 1e-5 of the range at most
    // Volume 1 times the density factor 2.5. An error in the volume is multiplied as well, up to
    // 2.5e-4 here, hence the wider tolerance.
    EXPECT_NEAR(v.weight, 2.5, 1e-3);
    EXPECT_EQ(v.points_used, 4);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + "Untitled.Txt");
    const std::string report = read(opened[0]);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the report begins with the title.
    EXPECT_EQ(report.rfind("Pit 4\n\nVolumetric Report:\n\n", 0), 0u) << report;
    // Decimals: those of the range plus one.
    EXPECT_NE(report.find("   Total Points Used For Calculation ... 4\n"), std::string::npos) << report;
    EXPECT_NE(report.find("   Points Removed By Filter ............ 0\n"), std::string::npos);
    EXPECT_NE(report.find("Weight calculated by multiplying volume by density factor (2.5).\n"),
              std::string::npos);
}

TEST_F(PointVolumes, FilterKeepsTheRangeAndNotesTheRest)
{
    // Exactly 5 is kept when the range is 5 to 5; suffixes read as signs.
    sheet = {{"0", "0", "5"}, {"10E", "0", "5"}, {"10", "10N", "5"}, {"0", "10", "5"},
             {"3", "3S", "4.999"}, {"4W", "4", "6"}};
    settings_store->write_bool("EZVOLUME", "FILTER", true);
    settings_store->write_float("EZVOLUME", "FILTER_Z_MIN", 5);
    // Equal limits test that both ends are inclusive: 4.999 falls just below the range and 6 lies
    // above it, which gives the two removed points.
    settings_store->write_float("EZVOLUME", "FILTER_Z_MAX", 5);
    ezvolume_object v(read_ez_volume_options(), nullptr, program_run_context());
    v.random = seeded_random(2);
    ASSERT_TRUE(v.Run());
    EXPECT_EQ(v.points_removed, 2);
    // Counts four only if "10E" and "10N" were read as 10; an unread coordinate would lose a
    // corner of the square.
    EXPECT_EQ(v.points_used, 4);
    EXPECT_DOUBLE_EQ(v.minimum, 5);
    EXPECT_DOUBLE_EQ(v.maximum, 5);
    // The kept points are the corners of a 10 x 10 square at thickness 5, so the volume is 500.
    EXPECT_NEAR(v.volume, 500, 0.01);
    ASSERT_FALSE(messages->texts().empty());
    EXPECT_EQ(messages->texts().front(),
              "Note: 2 points will be ignored because they lie outside of the user-defined range.");
}

TEST_F(PointVolumes, FewerThanFourPointsWriteNoReport)
{
    // The thickness "abc" is not a number, which leaves three usable points, one below the minimum
    // of four.
    sheet = {{"0", "0", "1"}, {"1", "0", "1"}, {"1", "1", "1"}, {"0", "1", "abc"}};
    ezvolume_object v(read_ez_volume_options(), nullptr, program_run_context());
    EXPECT_FALSE(v.Run());
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "Untitled.Txt"));
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(messages->texts()[0],
              "Not enough readable data has been found.  This program requires at least four points to create maps.");
}

// ---- ANOMALY_MAP ----

const std::vector<double> layer_a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 40};
// The -20 checks that scores are taken as absolute values: it is far below the mean of 0, yet must
// raise the last node just as the 40 in layer_a does.
const std::vector<double> layer_b = {9, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, -20};

TEST_F(PointVolumes, SingleLayerIgnoresItsWeight)
{
    write_grid("a.grd", layer_a);
    std::vector<std::vector<double>> results;
    // A single layer is scored again after weighting, and that second scoring divides out any
    // positive factor. A blank weight must give the same nodes as well.
    for (const char* weight : {"", "1", "2", "0.25"}) {
        sheet = {{"a.grd", weight}};
        weirdmap_object map;
        ASSERT_TRUE(map.Run(read_anomaly_map_options(), nullptr, program_run_context())) << weight;
        EXPECT_EQ(map.layers, 1);
        // Read at once, because the next pass writes the same anomaly.grd.
        results.push_back(nodes_of(folder + "anomaly.grd"));
    }
    for (size_t k = 1; k < results.size(); ++k)
        for (size_t i = 0; i < results[0].size(); ++i) EXPECT_NEAR(results[k][i], results[0][i], 1e-9);
    // Only the outlier stands more than one deviation from the mean.
    int kept = 0;
    for (double v : results[0]) {
        EXPECT_TRUE(v == 0 || v >= 1) << v;
        kept += v >= 1;
    }
    EXPECT_EQ(kept, 1);
    EXPECT_GE(results[0].back(), 1);
}

TEST_F(PointVolumes, LayersAddInEitherOrderAndBadRowsAreSkipped)
{
    write_grid("a.grd", layer_a);
    write_grid("b.grd", layer_b);
    // The folder is made and c.grd really saved in it, so the row that names it is skipped for its
    // location and not because the file is missing.
    std::filesystem::create_directories(folder + "../outside");
    write_grid("../outside/c.grd", layer_a);
    sheet = {{"a.grd", "1"}, {"b.grd", "3"}};
    ASSERT_TRUE(weirdmap_object().Run(read_anomaly_map_options(), nullptr, program_run_context()));
    const std::vector<double> forward = nodes_of(folder + "anomaly.grd");
    // The other order, with rows that are skipped: a missing file, a
    // weight that is not a number, a file outside the project folder and
    // an empty grid cell.
    sheet = {{"missing.grd", ""}, {"b.grd", "3"}, {"a.grd", "heavy"}, {"../outside/c.grd", "1"}, {"", "5"},
             {"a.grd", ""}};
    weirdmap_object map;
    ASSERT_TRUE(map.Run(read_anomaly_map_options(), nullptr, program_run_context()));
    // Of the six rows four are skipped, leaving b.grd with weight 3 and the last a.grd row, whose
    // blank weight has to act as the 1 of the first run for the results to agree.
    EXPECT_EQ(map.layers, 2);
    const std::vector<double> backward = nodes_of(folder + "anomaly.grd");
    for (size_t i = 0; i < forward.size(); ++i) EXPECT_NEAR(forward[i], backward[i], 1e-9);
    // Worked by numpy: |z(|z(a)| + 3 |z(b)|)| cut below 1, with the
    // deviation of the grid statistics (divided by n - 1).
    const double want_last = 2.97452;
    // The first node is the close one: its 9 in layer_b scores about 1.34 in that layer, but the
    // combined score is about 0.82, so it is cut to 0 with the rest.
    for (size_t i = 0; i + 1 < forward.size(); ++i) EXPECT_EQ(forward[i], 0) << i;
    EXPECT_NEAR(forward.back(), want_last, 1e-5);
    // No work grid is left behind in the user folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("wgrid"), std::string::npos) << entry.path();
}

TEST_F(PointVolumes, MinimumAreaFilterRunsOnTheResult)
{
    write_grid("a.grd", layer_a);
    sheet = {{"a.grd", ""}};
    settings_store->write_bool("ANOMALY_MAP", "FILTER", true);
    settings_store->write_float("ANOMALY_MAP", "MIN_VALUE", 1);
    settings_store->write_float("ANOMALY_MAP", "MIN_AREA", 150);  // larger than one node's 100
    ASSERT_TRUE(weirdmap_object().Run(read_anomaly_map_options(), nullptr, program_run_context()));
    // Without the filter the outlier node would survive, as in the single layer test. Alone it
    // covers 100, less than 150, so it is cleared as well.
    for (double v : nodes_of(folder + "anomaly.grd")) EXPECT_EQ(v, 0);
}

// ---- TREND_REPORT ----

TEST_F(PointVolumes, TrendReportIsWrittenAndOpened)
{
    for (int i = 0; i < 30; ++i) {
        // Multiplying by 37 and 61 modulo 100 scatters the points without a random source: i = 3
        // gives (11, 83). Neither factor shares a divisor with 100, so the 30 x values are
        // distinct, and so are the y values.
        const double x = (i * 37) % 100, y = (i * 61) % 100;
        sheet.push_back({std::to_string(x), std::to_string(y), std::to_string(3 + 0.5 * x - 0.2 * y + 0.01 * x * y)});
    }
    EXPECT_FALSE(run_trend_report(read_trend_report_options(), nullptr).failed());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], folder + "TRENDREP.TXT");
    EXPECT_TRUE(std::filesystem::exists(opened[0]));
    // With no rows the hook reports just the title row. The list of opened documents is cleared
    // too, so the check after the second run can't be confused by the first.
    sheet.clear();
    opened.clear();
    const io_error none = run_trend_report(read_trend_report_options(), nullptr);
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(none.text.find("Not enough readable data"), std::string::npos) << none.text;
}

} // namespace
