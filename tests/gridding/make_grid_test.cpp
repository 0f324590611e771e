// The gridding front end over small fixtures, with the default settings
// built from the installed menu definitions: every method runs on them;
// flat points; the refusals that write nothing; the densification counts;
// the logarithm and its back-transform; the polynomial enhancement; the
// smoothing against a hand-worked pass; high fidelity exact at the points;
// the maximum-distance filter against brute force; the hybrid against its
// methods' own grids; one grid read back by python3.
#include "gridding/make_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/variable_table.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/gridding_options.h"
#include "core/grid_object.h"
#include "plotfile/plot_services.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class MakeGrid : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    std::string saved_program_folder;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        saved_program_folder = program_folder;
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        fs::copy_file(test_env::data_folder() + "menus/color_names.tab", user_folder + "color_names.tab",
                      fs::copy_options::overwrite_existing);
        {
            message_scope recorder;
            ASSERT_FALSE(create_default_settings());
            ASSERT_TRUE(recorder.messages.empty()) << recorder.texts().front();
        }
        control_points.clear();
        set_lattice(0, 10, 1, 0, 10, 1);
    }
    void TearDown() override
    {
        control_points.clear();
        global_obj.reset();
        program_folder = saved_program_folder;
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    void set_lattice(double xmin, double xmax, double xspacing, double ymin, double ymax, double yspacing)
    {
        lattice = {};
        lattice.xmin = xmin;
        lattice.xmax = xmax;
        lattice.xspacing = xspacing;
        lattice.ymin = ymin;
        lattice.ymax = ymax;
        lattice.yspacing = yspacing;
    }
    // The dimensions the runs grid over.
    grid_dimensions lattice;
    static void set(const std::string& key, const std::string& value, const std::string& section = "GRIDDING")
    {
        // Flags as the store keeps them.
        settings_store->write_string(section, key, value == "T" ? "1" : value == "F" ? "0" : value);
    }
    std::string out(const std::string& name = "out.grd") const { return folder + name; }

    static grid_object load(const std::string& file)
    {
        grid_object grid;
        EXPECT_FALSE(grid.load_from_file(file)) << file;
        return grid;
    }
    // The temporary files of a prefix left in the user folder.
    int files_with_prefix(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

// Thirty-six points of a bumpy surface over the 10 x 10 lattice, enough
// for every trend order.
const std::vector<xyz_point> bumpy = [] {
    std::vector<xyz_point> points;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double x = 0.5 + 1.8 * i + 0.2 * ((j * 7) % 3), y = 0.5 + 1.8 * j + 0.15 * ((i * 5) % 4);
            points.push_back({x, y, 3 + 4 * std::sin(x) + 3 * std::cos(0.7 * y) + 0.1 * x * y});
        }
    return points;
}();

double node_tolerance(double v) { return 1e-12 * std::max(1.0, std::fabs(v)); }

TEST_F(MakeGrid, EveryMethodRunsOnTheDefaultSettingsWithoutAnUndefinedSetting)
{
    plot_hooks().project.diagram_size = [] { return 100.0; };
    for (int method = 1; method <= 12; ++method) {
        SCOPED_TRACE("METHOD " + std::to_string(method));
        control_points = bumpy;
        set("METHOD", std::to_string(method));
        message_scope recorder;
        const std::string file = out("method" + std::to_string(method) + ".grd");
        EXPECT_TRUE(make_grid(file, lattice, seeded_random(1)));
        for (const std::string& text : recorder.texts()) EXPECT_EQ(text.rfind("Error:", 0), std::string::npos) << text;
        const grid_object grid = load(file);
        EXPECT_EQ(grid.ncols, 11);
        EXPECT_EQ(grid.nrows, 11);
    }
}

TEST_F(MakeGrid, TheSubBlocksReadCompleteAndTheirDefaultsAreTheSettings)
{
    // A menu that embeds the blocks as a gridding command would.
    const menu_definition_file installed = menu_definition_file::read(menu_definition_file_name());
    std::string text;
    for (const std::string& line : installed.lines()) text += line + "\n";
    text += "[GRID_TEST] Grid Test,grid_test.htm\nIMBED,GRIDSIZE\nIMBED,DECLUSTER\nIMBED,GRIDDING\nEND\n";
    const menu_definition_file file = menu_definition_file::from_text("menus.txt", text);
    message_scope recorder;
    const menu_definition menu = read_menu_block(file, "GRID_TEST");
    EXPECT_TRUE(menu.complete);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
    std::vector<std::string> sections;
    for (const MenuItemRecord& r : menu.items) {
        if (!menu_item_kind_has_setting(r.kind)) continue;
        SCOPED_TRACE(r.section + "/" + r.key);
        EXPECT_TRUE(settings_store->value_exists(r.section, r.key));
        if (std::find(sections.begin(), sections.end(), r.section) == sections.end()) sections.push_back(r.section);
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"PROJECT", "GRIDSIZE", "DECLUSTER", "GRIDDING", "TRIGRID",
                                                  "TREND_RESIDUALS", "KRIG", "MLR", "HYBRID", "IDW"}));
    // The method words give the codes 1 to 12 in the menu's order.
    std::vector<int32_t> codes;
    for (const MenuItemRecord& r : menu.items)
        if (r.section == "GRIDDING" && r.key == "METHOD") codes.push_back(r.choice_number);
    EXPECT_EQ(codes, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(read_setting_integer("GRIDDING", "METHOD"), 2);
    EXPECT_EQ(read_setting_integer("GRIDSIZE", "DIMENSIONING_METHOD"), 2);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(MakeGrid, FlatPointsGridToTheirCommonZBeforeAnyPass)
{
    struct flat_case {
        int method;
        bool logarithmic, polyenhance, densify;
    };
    const flat_case cases[] = {{1, false, false, false},  {2, false, false, false}, {3, false, false, false},
                               {4, false, false, false},  {5, false, false, false}, {6, false, false, false},
                               {8, false, false, false},  {9, false, false, false}, {10, false, false, false},
                               {11, false, false, false}, {12, false, false, false}, {2, true, false, false},
                               {3, false, true, false},   {8, true, true, true}};
    for (const flat_case& c : cases) {
        SCOPED_TRACE("METHOD " + std::to_string(c.method) + (c.logarithmic ? " log" : "") +
                     (c.polyenhance ? " enhanced" : "") + (c.densify ? " densified" : ""));
        control_points = {{1, 1, 5}, {8, 2, 5}, {4, 9, 5}, {6, 6, 5.000001}};
        const std::vector<xyz_point> given = control_points;
        set("METHOD", std::to_string(c.method));
        set("LOGARITHMIC", c.logarithmic ? "T" : "F");
        set("POLYENHANCE", c.polyenhance ? "T" : "F");
        set("DENSIFY", c.densify ? "T" : "F");
        const std::string file = out();
        fs::remove(file);
        message_scope recorder;
        ASSERT_TRUE(make_grid(file, lattice));
        EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
        const grid_object grid = load(file);
        ASSERT_EQ(grid.ncols, 11);
        for (const auto& column : grid.nodes)
            for (double v : column) ASSERT_EQ(v, 5.0);
        EXPECT_EQ(control_points.size(), given.size());
        EXPECT_FALSE(fs::exists(folder + "original_points.tmp"));
        EXPECT_EQ(files_with_prefix("GRD"), 0);
    }
    // Distance to point measures distances: a node on a point is 0.
    control_points = {{1, 1, 5}, {8, 2, 5}};
    set("METHOD", "7");
    set("LOGARITHMIC", "F");
    set("POLYENHANCE", "F");
    set("DENSIFY", "F");
    ASSERT_TRUE(make_grid(out(), lattice));
    EXPECT_EQ(load(out()).nodes[1][1], 0.0);
}

TEST_F(MakeGrid, AFlatGridReadsBackInPython)
{
    control_points = {{1, 1, -2.5}, {3, 2, -2.5}};
    set_lattice(0, 4, 2, 0, 2, 1);
    ASSERT_TRUE(make_grid(out(), lattice));
    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridding/read_grd.py";
    std::istringstream lines(test_env::command_output("/usr/bin/python3 '" + script + "' '" + out() + "' 2>&1"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "3 3");
    std::vector<double> values;
    while (std::getline(lines, line)) values.push_back(std::stod(line));
    ASSERT_EQ(values.size(), 4u + 9u);
    EXPECT_EQ((std::vector<double>(values.begin(), values.begin() + 4)), (std::vector<double>{0, 0, 2, 1}));
    for (size_t k = 4; k < values.size(); ++k) EXPECT_EQ(values[k], -2.5);
}

TEST_F(MakeGrid, SettingsItCannotRunAreRefusedWithOneMessageAndNothingWritten)
{
    struct refusal_case {
        std::vector<std::pair<std::string, std::string>> settings;  // SECTION/KEY=value
        std::string named;
    };
    const refusal_case cases[] = {
        {{{"GRIDDING/METHOD", "13"}}, "GRIDDING METHOD is 13"},
        {{{"GRIDDING/METHOD", "0"}}, "GRIDDING METHOD is 0"},
        {{{"GRIDDING/METHOD", "10"}, {"HYBRID/TRIANGULATION", "F"}, {"HYBRID/INVERSE", "F"}}, "HYBRID"},
        {{{"GRIDDING/METHOD", "10"}, {"HYBRID/TRIANGULATION_WEIGHT", "0"}, {"HYBRID/INVERSE_WEIGHT", "0"}},
         "HYBRID"},
        {{{"GRIDDING/METHOD", "2"}, {"GRIDDING/SECTOR_SEARCH", "T"}, {"GRIDDING/TOTAL_SECTORS", "30"}},
         "GRIDDING TOTAL_SECTORS"},
        {{{"GRIDDING/METHOD", "5"}, {"KRIG/AUTOMATIC", "F"}, {"KRIG/SPOKE_INCREMENT", "5"}}, "SPOKE_INCREMENT"},
        {{{"GRIDDING/METHOD", "5"}, {"KRIG/AUTOMATIC", "F"}, {"KRIG/VARIOGRAM_TYPE", "9"}}, "VARIOGRAM_TYPE"},
        // The refusal comes before the logarithm touches the points.
        {{{"GRIDDING/METHOD", "13"}, {"GRIDDING/LOGARITHMIC", "T"}}, "GRIDDING METHOD"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.named);
        settings_store = std::make_unique<ini_store>();
        ASSERT_FALSE(create_default_settings());
        for (const auto& [path, value] : c.settings) set(path.substr(path.find('/') + 1), value, path.substr(0, path.find('/')));
        control_points = bumpy;
        message_scope recorder;
        EXPECT_FALSE(make_grid(out(), lattice));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].second.find(c.named), std::string::npos) << recorder.messages[0].second;
        EXPECT_FALSE(fs::exists(out()));
        if (c.settings.size() == 2 && c.named == "GRIDDING METHOD") EXPECT_EQ(control_points[0].z, bumpy[0].z);
    }
    // No points, and dimensions that are no lattice.
    settings_store = std::make_unique<ini_store>();
    ASSERT_FALSE(create_default_settings());
    {
        control_points.clear();
        message_scope recorder;
        EXPECT_FALSE(make_grid(out(), lattice));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].second.find("no control points"), std::string::npos);
    }
    for (double spacing : {0.0, -1.0, std::nan("")}) {
        control_points = bumpy;
        set_lattice(0, 10, spacing, 0, 10, 1);
        message_scope recorder;
        EXPECT_FALSE(make_grid(out(), lattice));
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].second.find("x runs from"), std::string::npos) << recorder.messages[0].second;
    }
    EXPECT_FALSE(fs::exists(out()));
}

// The engine runs on the options it is handed and reads no setting: with
// the options read first and an empty store it still grids, and its
// refusals and status lines go to its run context, none to a dialog.
TEST_F(MakeGrid, TheEngineRunsOnItsOptionsAndTellsItsContext)
{
    const gridding_context read = read_gridding_context();
    settings_store = std::make_unique<ini_store>();
    control_points = bumpy;
    for (int32_t method : {1, 8}) {
        SCOPED_TRACE(method);
        gridding_context options = read;
        options.method = method;
        options.random = seeded_random(5);
        message_scope recorder;
        collecting_run_context context;
        ASSERT_TRUE(make_grid(out(), lattice, options, context));
        EXPECT_TRUE(recorder.messages.empty()) << recorder.texts().front();
        EXPECT_TRUE(context.texts(report_severity::error).empty());
        EXPECT_EQ(context.texts(report_severity::status).front(), "Checking for flat surface ...");
        grid_object grid;
        ASSERT_FALSE(grid.load_from_file(out()));
        EXPECT_EQ(grid.ncols, 11);
        fs::remove(out());
    }
    gridding_context hybrid = read;
    hybrid.method = 10;
    hybrid.hybrid = {};
    hybrid.hybrid.trend = true;  // enabled with a weight of 0
    message_scope recorder;
    collecting_run_context context;
    EXPECT_FALSE(make_grid(out(), lattice, hybrid, context));
    EXPECT_TRUE(recorder.messages.empty());
    ASSERT_EQ(context.texts(report_severity::error).size(), 1u);
    EXPECT_EQ(context.texts(report_severity::error)[0].rfind("HYBRID: the enabled methods' weights add up to 0", 0), 0u)
        << context.texts(report_severity::error)[0];
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(MakeGrid, TheNodeCountsFollowTheExtentsAndSpacings)
{
    control_points = bumpy;
    set_lattice(0, 10, 2.5, 0, 10, 4);  // 10 / 4 = 2.5 rounds to the even 2
    lattice.ncols = 99;
    lattice.nrows = 1;
    ASSERT_TRUE(make_grid(out(), lattice));
    const grid_object grid = load(out());
    EXPECT_EQ(grid.ncols, 5);
    EXPECT_EQ(grid.nrows, 3);
}

TEST_F(MakeGrid, DensificationAppendsTheCentroidsOfTrianglesOfAtLeastOneCell)
{
    // One triangle of area 50; its centroid splits it into three of 50 / 3.
    struct densify_case {
        double spacing;
        int passes;
        size_t points;
    };
    for (const densify_case& c : {densify_case{1, 2, 7}, densify_case{5, 2, 4}, densify_case{5, 1, 4},
                                  densify_case{8, 3, 3}, densify_case{4, 1, 4}}) {
        SCOPED_TRACE("spacing " + std::to_string(c.spacing) + ", " + std::to_string(c.passes) + " passes");
        control_points = {{0, 0, 0}, {10, 0, 3}, {0, 10, 6}};
        set_lattice(0, 10, c.spacing, 0, 10, c.spacing);
        set("METHOD", "8");
        set("DENSIFY", "T");
        set("DENSIFICATION_PASSES", std::to_string(c.passes));
        set("SAVE_DENSIFICATION_POINTS", "T");
        set("DENSIFICATION_FILE", folder + "dense.txt");
        ASSERT_TRUE(make_grid(out(), lattice, seeded_random(3)));
        EXPECT_EQ(control_points.size(), c.points);
        std::istringstream file(test_env::read_file(folder + "dense.txt"));
        std::string line;
        size_t lines = 0;
        while (std::getline(file, line)) ++lines;
        EXPECT_EQ(lines, c.points);
        if (c.points > 3) {
            // The first centroid: the mean of the three corners (the z
            // jitter is at most a hundred-thousandth of the z range).
            EXPECT_NEAR(control_points[3].x, 10.0 / 3, 1e-12);
            EXPECT_NEAR(control_points[3].y, 10.0 / 3, 1e-12);
            EXPECT_NEAR(control_points[3].z, 3.0, 6e-5);
        }
    }
    // The first line in full: fixed notation, six decimals, TAB-separated.
    std::istringstream file(test_env::read_file(folder + "dense.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(file, line));
    EXPECT_EQ(line.substr(0, 18), "0.000000\t0.000000\t");
}

TEST_F(MakeGrid, DensificationPointsAreWrittenAsPrintfWritesThemInEveryLocale)
{
    // Negatives, a half at the sixth decimal each way, large and tiny
    // values; the file is the same under both locales and is what "%.6f"
    // writes under "C", except that a negative that rounds to zero is
    // written without its sign.
    const std::vector<xyz_point> points = {
        {-1234.5678905, -2.5e-7, -0.1}, {1e9 + 0.5, 0.0000015, 1.0}, {0.0000025, 98765.4321, 2.0}};
    const auto written = [&] {
        control_points = points;
        set_lattice(0, 10, 8, 0, 10, 8);
        set("METHOD", "8");
        set("DENSIFY", "T");
        set("DENSIFICATION_PASSES", "1");
        set("SAVE_DENSIFICATION_POINTS", "T");
        set("DENSIFICATION_FILE", folder + "dense.txt");
        EXPECT_TRUE(make_grid(out(), lattice, seeded_random(3)));
        return test_env::read_file(folder + "dense.txt");
    };
    const auto [point_file, comma_file] = test_locales::read_in_both_locales(written);
    EXPECT_EQ(comma_file, point_file);

    // The x and y of the points as they stand (z may carry the jitter):
    // -1234.5678905 is a little below the half in binary.
    EXPECT_EQ(point_file.substr(0, 22), "-1234.567890\t0.000000\t");
    EXPECT_NE(point_file.find("\n1000000000.500000\t0.000002\t"), std::string::npos) << point_file;
    EXPECT_NE(point_file.find("\n0.000003\t98765.432100\t"), std::string::npos) << point_file;
    std::string expected;
    for (const xyz_point& p : control_points) {
        char line[400];
        std::snprintf(line, sizeof line, "%.6f\t%.6f\t%.6f\n", p.x, p.y, p.z);
        expected += line;
    }
    const std::string printf_start = "-1234.567890\t-0.000000\t";
    ASSERT_EQ(expected.substr(0, printf_start.size()), printf_start);
    EXPECT_EQ(point_file, "-1234.567890\t0.000000\t" + expected.substr(printf_start.size()));
}

TEST_F(MakeGrid, LogarithmicGridsTheLogarithmsAndTransformsThemBack)
{
    // Closest point: each node takes the ln-value of its nearest point. A
    // point at or below 0 grids as the smallest z above 0 (0.5 here): never
    // 0, never 1 by accident.
    const double e2 = std::exp(2.0);
    control_points = {{0, 0, 0}, {10, 0, e2}, {0, 10, 0.5}, {10, 10, -4}};
    set("METHOD", "8");
    set("LOGARITHMIC", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    const grid_object grid = load(out());
    EXPECT_NEAR(grid.nodes[0][0], 0.5, 1e-15);
    EXPECT_NEAR(grid.nodes[10][0], e2, node_tolerance(e2));
    EXPECT_NEAR(grid.nodes[0][10], 0.5, 1e-15);
    EXPECT_NEAR(grid.nodes[10][10], 0.5, 1e-15);
    // The points keep their logarithms.
    ASSERT_EQ(control_points.size(), 4u);
    EXPECT_NEAR(control_points[0].z, std::log(0.5), 1e-15);
    EXPECT_NEAR(control_points[1].z, 2.0, 1e-15);
    EXPECT_NEAR(control_points[3].z, std::log(0.5), 1e-15);
    // ... unless high fidelity reloads the saved ones.
    control_points = {{0, 0, 0}, {10, 0, e2}, {0, 10, 1}, {10, 10, -4}};
    set("HIGH_FIDELITY", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    EXPECT_EQ(control_points[1].z, e2);
    EXPECT_EQ(control_points[3].z, -4.0);
}

TEST_F(MakeGrid, LogarithmicWithoutAPositiveZIsRefusedAndWritesNothing)
{
    control_points = {{0, 0, 0}, {10, 0, -1}, {0, 10, -3}};
    set("METHOD", "8");
    set("LOGARITHMIC", "T");
    message_scope recorder;
    EXPECT_FALSE(make_grid(out(), lattice));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.texts().front().find("LOGARITHMIC"), std::string::npos);
    EXPECT_FALSE(fs::exists(out()));
    EXPECT_EQ(control_points[1].z, -1.0);
}

TEST_F(MakeGrid, LogarithmicDataBelowOneGridWithinTheirRangeAsPythonReadsThem)
{
    // 200 values in (0.01, 0.9), whose logarithms are all negative, on
    // lattice nodes of a 20 x 20 lattice; inverse distance puts each back
    // on its own node.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> value(0.01, 0.9);
    std::vector<std::pair<int, int>> nodes;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) nodes.emplace_back(i, j);
    std::shuffle(nodes.begin(), nodes.end(), random);
    nodes.resize(200);
    std::vector<xyz_point> points;
    for (const auto& [i, j] : nodes) points.push_back({double(i), double(j), value(random)});
    control_points = points;
    set_lattice(0, 20, 1, 0, 20, 1);
    set("METHOD", "2");
    set("LOGARITHMIC", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    double low = 1, high = 0;
    for (const xyz_point& p : points) low = std::min(low, p.z), high = std::max(high, p.z);

    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridding/read_grd.py";
    std::istringstream lines(test_env::command_output("/usr/bin/python3 '" + script + "' '" + out() + "' 2>&1"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "21 21");
    std::vector<double> values;
    while (std::getline(lines, line)) values.push_back(std::stod(line));
    ASSERT_EQ(values.size(), 4u + 21u * 21u);
    // Nodes column by column: node (i, j) at 4 + i * 21 + j.
    for (size_t k = 4; k < values.size(); ++k) {
        EXPECT_GE(values[k], low * (1 - 1e-12)) << k;
        EXPECT_LE(values[k], high * (1 + 1e-12)) << k;
    }
    for (const xyz_point& p : points)
        EXPECT_NEAR(values[4 + size_t(p.x) * 21 + size_t(p.y)], p.z, 1e-9) << p.x << "," << p.y;
}

// A progress bar whose user presses Cancel right after the second report.
class cancelling_gauge : public status_gauge {
public:
    explicit cancelling_gauge(TStatusMonitor& monitor) : monitor_(monitor) {}
    int position() const override { return position_; }
    void set_position(int percent) override
    {
        position_ = percent;
        if (++reports == 2) monitor_.SetState(TStatusState::aborted);
    }
    void repaint_now() override {}
    int reports = 0;

private:
    TStatusMonitor& monitor_;
    int position_ = 0;
};

TEST_F(MakeGrid, ACancelBetweenProgressReportsStopsTheRunWithItsEndSteps)
{
    // Inverse distance over 201 x 201 nodes reports progress block by
    // block; the Cancel after the second report must survive the reports
    // that follow it.
    TStatusMonitor monitor;
    TStatusMonitor* previous = current_status_monitor;
    current_status_monitor = &monitor;
    cancelling_gauge gauge(monitor);
    monitor.SetGauge(&gauge);
    struct restore_monitor {
        TStatusMonitor* previous;
        ~restore_monitor() { current_status_monitor = previous; }
    } restore{previous};
    control_points = bumpy;
    set_lattice(0, 10, 0.05, 0, 10, 0.05);
    set("METHOD", "2");
    set("LOGARITHMIC", "T");
    EXPECT_FALSE(make_grid(out(), lattice));
    EXPECT_GE(gauge.reports, 2);
    EXPECT_EQ(monitor.GetState(), TStatusState::aborted);
    EXPECT_FALSE(fs::exists(out()));
    EXPECT_EQ(files_with_prefix("GRD"), 0);
    monitor.SetGauge(nullptr);
}

TEST_F(MakeGrid, PolynomialEnhancementRestoresThePlaneThatClosestPointWouldStep)
{
    // Points on z = 1 + 2x + 3y: the trend takes the plane, the residuals
    // are 0, so every node lies on the plane.
    std::vector<xyz_point> plane;
    for (const xyz_point& p : bumpy) plane.push_back({p.x, p.y, 1 + 2 * p.x + 3 * p.y});
    control_points = plane;
    set("METHOD", "8");
    set("POLYENHANCE", "T");
    set("POLYENHANCE_ORDER", "1");
    ASSERT_TRUE(make_grid(out(), lattice));
    const grid_object grid = load(out());
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) ASSERT_NEAR(grid.nodes[i][j], 1 + 2 * i + 3 * j, 1e-9) << i << "," << j;
    EXPECT_EQ(files_with_prefix("GRD"), 0);
    // The points hold their residuals.
    for (const xyz_point& p : control_points) EXPECT_NEAR(p.z, 0.0, 1e-9);
    // Without the enhancement, closest point steps.
    control_points = plane;
    set("POLYENHANCE", "F");
    ASSERT_TRUE(make_grid(out(), lattice));
    EXPECT_NEAR(load(out()).nodes[0][0], plane[0].z, 1e-12);
}

TEST_F(MakeGrid, ResidualsMethodIgnoresTheEnhancement)
{
    std::vector<xyz_point> points;
    for (const xyz_point& p : bumpy) points.push_back({p.x, p.y, 1 + 2 * p.x + 3 * p.y + p.z});
    set("METHOD", "4");
    set("ORDER", "1", "TREND_RESIDUALS");
    control_points = points;
    ASSERT_TRUE(make_grid(out("plain.grd"), lattice));
    const std::vector<xyz_point> plain_points = control_points;
    control_points = points;
    set("POLYENHANCE", "T");
    ASSERT_TRUE(make_grid(out("enhanced.grd"), lattice));
    const grid_object plain = load(out("plain.grd")), enhanced = load(out("enhanced.grd"));
    EXPECT_EQ(plain.nodes, enhanced.nodes);
    // The points are back in data units with their residuals.
    for (size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(control_points[k].x, points[k].x, 1e-12);
        EXPECT_NEAR(control_points[k].y, points[k].y, 1e-12);
        EXPECT_EQ(control_points[k].z, plain_points[k].z);
    }
    // The residuals of a plane fit sum to about 0.
    double sum = 0;
    for (const xyz_point& p : control_points) sum += p.z;
    EXPECT_NEAR(sum, 0.0, 1e-9);
}

TEST_F(MakeGrid, SmoothingWeighsTheNeighboursAndEveryControlPoint)
{
    // Three nodes in a row; closest point gives 0, 6, 6. One pass of
    // filter size 1 (reach 1 node: 2 x 1.1^2 = 2.42) worked by hand:
    //   node 0: nodes 0 (w 1), 6 (w 1); points 0 (w 1), 6 (d2 4, w 1/4)  = 7.5 / 3.25
    //   node 1: nodes 0, 6, 6 (w 1);    points 0 (w 1), 6 (w 1)          = 18 / 5
    //   node 2: nodes 6, 6 (w 1);       points 0 (w 1/4), 6 (w 1)        = 18 / 3.25
    set_lattice(0, 2, 1, 0, 0, 1);
    control_points = {{0, 0, 0}, {1.9, 0, 6}};
    set("METHOD", "8");
    set("SMOOTH", "T");
    set("SMOOTHING_FILTER_SIZE", "1");
    set("SMOOTHING_PASSES", "1");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid_object grid = load(out());
    ASSERT_EQ(grid.ncols, 3);
    ASSERT_EQ(grid.nrows, 1);
    const double expected[3] = {7.5 / 3.25, 18.0 / 5, 18.0 / 3.25};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(grid.nodes[i][0], expected[i], node_tolerance(expected[i])) << i;
    // A second pass starts from the first pass's nodes.
    set("SMOOTHING_PASSES", "2");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid = load(out());
    const double a = expected[0], b = expected[1], c = expected[2];
    const double second[3] = {(a + b + 1.5) / 3.25, (a + b + c + 6) / 5, (b + c + 6) / 3.25};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(grid.nodes[i][0], second[i], node_tolerance(second[i])) << i;
}

TEST_F(MakeGrid, HighFidelityPutsEveryPointsZOnItsNearestNode)
{
    // Off-node points, two sharing the node (3, 3) (the later wins), one
    // outside the lattice (left alone).
    const std::vector<xyz_point> points = {{0.4, 0.3, 3},  {9.2, 0.6, 7}, {0.7, 9.6, 1}, {9.4, 9.1, 12},
                                           {5.3, 4.8, 4},  {2.9, 3.2, 9}, {3.1, 2.8, 2}, {7.7, 6.2, 10},
                                           {14, 5, 100}};
    for (const char* method : {"2", "6", "9"}) {
        SCOPED_TRACE(std::string("METHOD ") + method);
        control_points = points;
        set("METHOD", method);
        set("HIGH_FIDELITY", "T");
        message_scope recorder;
        ASSERT_TRUE(make_grid(out(), lattice));
        const grid_object grid = load(out());
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            if (k == 5) continue;  // overwritten by the next point
            const int i = static_cast<int>(std::nearbyint(points[k].x)), j = static_cast<int>(std::nearbyint(points[k].y));
            EXPECT_EQ(grid.nodes[i][j], points[k].z) << k;
        }
        EXPECT_EQ(grid.nodes[3][3], 2.0);
        EXPECT_EQ(control_points.size(), points.size());
    }
    // Without it the inverse distance nodes near the points are not the points' z.
    control_points = points;
    set("METHOD", "2");
    set("HIGH_FIDELITY", "F");
    ASSERT_TRUE(make_grid(out(), lattice));
    EXPECT_NE(load(out()).nodes[5][5], 4.0);
}

TEST_F(MakeGrid, HighFidelityLeavesNullNodesOutOfTheCorrections)
{
    // The network covers the points' hull; nodes outside it are null, and
    // the corner points' nearest nodes lie outside. Such a node gives no
    // residual (it would be some 1e27 and swamp every node) and takes no
    // correction; at the end it takes its point's z.
    set("DEFAULT_Z", "-1e27", "TRIGRID");
    const std::vector<xyz_point> points = {{0.4, 0.4, 3}, {9.6, 0.4, 7}, {5, 9.6, 1}, {5, 4, 4}};
    control_points = points;
    set("METHOD", "1");
    set("HIGH_FIDELITY", "T");
    ASSERT_TRUE(make_grid(out(), lattice, seeded_random(5)));
    const grid_object grid = load(out());
    // The points keep the triangulation's z jitter (at most 6e-5 here).
    EXPECT_NEAR(grid.nodes[0][0], 3.0, 1e-4);
    EXPECT_NEAR(grid.nodes[10][0], 7.0, 1e-4);
    EXPECT_NEAR(grid.nodes[5][10], 1.0, 1e-4);
    EXPECT_NEAR(grid.nodes[5][4], 4.0, 1e-4);
    // The file keeps 15 significant digits.
    for (const xyz_point& p : control_points)
        EXPECT_NEAR(grid.nodes[size_t(std::nearbyint(p.x))][size_t(std::nearbyint(p.y))], p.z, node_tolerance(p.z));
    int nulls = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const double v = grid.nodes[i][j];
            if (v == NULL_NODE) {
                ++nulls;
                continue;
            }
            EXPECT_GE(v, 0.9) << i << "," << j;
            EXPECT_LE(v, 7.1) << i << "," << j;
        }
    EXPECT_GT(nulls, 10);
}

TEST_F(MakeGrid, AfterTheEnhancementTheGridPassesSeeThePointsValuesNotTheirResiduals)
{
    // Points on the gentle plane z = 100 + 0.2 x + 0.3 y with bumps.
    std::vector<xyz_point> points;
    for (const xyz_point& p : bumpy) points.push_back({p.x, p.y, 100 + 0.2 * p.x + 0.3 * p.y + 0.1 * p.z});
    set("METHOD", "8");
    set("POLYENHANCE", "T");
    set("POLYENHANCE_ORDER", "1");
    // Smoothing pulls every node towards the points: towards values near
    // 100, not towards residuals near 0.
    control_points = points;
    set("SMOOTH", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid_object grid = load(out());
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            ASSERT_GT(grid.nodes[i][j], 99.0) << i << "," << j;
            ASSERT_LT(grid.nodes[i][j], 108.0) << i << "," << j;
        }
    // High fidelity puts the points' own z on their nodes.
    control_points = points;
    set("SMOOTH", "F");
    set("HIGH_FIDELITY", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid = load(out());
    for (const xyz_point& p : points) {
        const int i = static_cast<int>(std::nearbyint(p.x)), j = static_cast<int>(std::nearbyint(p.y));
        bool later = false;  // a later point on the same node wins
        for (const xyz_point& q : points)
            later = later || (&q > &p && std::nearbyint(q.x) == i && std::nearbyint(q.y) == j);
        if (!later) EXPECT_NEAR(grid.nodes[i][j], p.z, node_tolerance(p.z)) << p.x << "," << p.y;
    }
    EXPECT_EQ(control_points.size(), points.size());
    EXPECT_EQ(control_points[7].z, points[7].z);
}

TEST_F(MakeGrid, MaximumDistanceNullsTheNodesFartherThanTheCutOffFromEveryPoint)
{
    // MAX_DISTANCE_CUTOFF 10 % of a diagram size of 500: 50.
    plot_hooks().project.diagram_size = [] { return 500.0; };
    set_lattice(0, 200, 10, 0, 200, 10);
    control_points = {{0, 0, 1}, {200, 200, 2}, {120, 40, 3}};
    set("METHOD", "8");
    set("MAX_DISTANCE_FILTER", "T");
    set("MAX_DISTANCE_CUTOFF", "10");
    set("MAX_DISTANCE_NULL", "T");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid_object grid = load(out());
    EXPECT_EQ(grid.nodes[5][0], 1.0);    // exactly 50 from (0, 0)
    EXPECT_EQ(grid.nodes[3][4], 1.0);    // (30, 40): exactly 50
    EXPECT_EQ(grid.nodes[4][4], NULL_NODE);  // (40, 40): 56.6
    EXPECT_EQ(grid.nodes[10][10], NULL_NODE);
    // The replacement instead of null.
    set("MAX_DISTANCE_NULL", "F");
    set("MAX_DISTANCE_REPLACEMENT", "-5");
    ASSERT_TRUE(make_grid(out(), lattice));
    grid = load(out());
    EXPECT_EQ(grid.nodes[4][4], -5.0);
    EXPECT_EQ(grid.nodes[12][4], 3.0);
}

TEST_F(MakeGrid, MaximumDistanceAgreesWithEveryPointMeasured)
{
    plot_hooks().project.diagram_size = [] { return 100.0; };
    std::mt19937_64 generator(11);
    std::uniform_real_distribution<double> place(0, 50);
    std::vector<xyz_point> points;
    for (int k = 0; k < 300; ++k) points.push_back({place(generator), place(generator), double(k % 7)});
    // Points on nodes and stacked points too.
    points.push_back({10, 10, 1});
    points.push_back({10, 10, 2});
    set_lattice(0, 50, 1, 0, 50, 1);
    for (const char* cutoff : {"1.5", "3", "0"}) {
        SCOPED_TRACE(cutoff);
        control_points = points;
        set("METHOD", "8");
        set("MAX_DISTANCE_FILTER", "T");
        set("MAX_DISTANCE_CUTOFF", cutoff);
        set("MAX_DISTANCE_NULL", "T");
        ASSERT_TRUE(make_grid(out(), lattice));
        const grid_object grid = load(out());
        const double r = 100 * std::stod(cutoff) * 0.01;
        int nulls = 0;
        for (int i = 0; i < grid.ncols; ++i)
            for (int j = 0; j < grid.nrows; ++j) {
                bool near = false;
                for (const xyz_point& p : points)
                    near = near || distance_2d(grid.x_of_column(i), grid.y_of_row(j), p.x, p.y) <= r;
                ASSERT_EQ(grid.nodes[i][j] == NULL_NODE, !near) << i << "," << j;
                nulls += !near;
            }
        EXPECT_GT(nulls, 0);
    }
}

TEST_F(MakeGrid, TheHybridIsTheWeightedMeanOfItsMethodsGrids)
{
    // Triangulation (null outside the network) weight 1, inverse distance
    // weight 3: (t + 3 v) / 4 where both are defined, null elsewhere.
    // The triangulation jitters the points' z before inverse distance
    // runs, so v is gridded from the jittered points as the hybrid does.
    set("DEFAULT_Z", "-1e27", "TRIGRID");
    const std::vector<xyz_point> points = {{1, 1, 3}, {9, 2, 7}, {2, 9, 1}, {8, 8, 12}, {5, 4, 4}};
    control_points = points;
    set("METHOD", "1");
    ASSERT_TRUE(make_grid(out("t.grd"), lattice, seeded_random(7)));
    set("METHOD", "2");
    ASSERT_TRUE(make_grid(out("v.grd"), lattice));
    control_points = points;
    set("METHOD", "10");
    set("TRIANGULATION_WEIGHT", "1", "HYBRID");
    set("INVERSE_WEIGHT", "3", "HYBRID");
    ASSERT_TRUE(make_grid(out("h.grd"), lattice, seeded_random(7)));
    const grid_object t = load(out("t.grd")), v = load(out("v.grd")), h = load(out("h.grd"));
    int defined = 0, nulls = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            if (t.nodes[i][j] == NULL_NODE) {
                EXPECT_EQ(h.nodes[i][j], NULL_NODE) << i << "," << j;
                ++nulls;
                continue;
            }
            const double want = (t.nodes[i][j] + 3 * v.nodes[i][j]) / 4;
            EXPECT_NEAR(h.nodes[i][j], want, 1e-13 * std::max(1.0, std::fabs(want))) << i << "," << j;
            ++defined;
        }
    EXPECT_GT(defined, 20);
    EXPECT_GT(nulls, 10);
    EXPECT_EQ(files_with_prefix("HY01"), 1);
    EXPECT_EQ(files_with_prefix("HY02"), 1);
    EXPECT_EQ(files_with_prefix("HY00"), 0);
}

TEST_F(MakeGrid, AHybridMethodThatFailsAddsNeitherGridNorWeight)
{
    // Kriging refuses its class settings; the hybrid is inverse distance
    // alone.
    control_points = bumpy;
    set("METHOD", "2");
    ASSERT_TRUE(make_grid(out("v.grd"), lattice));
    control_points = bumpy;
    set("METHOD", "10");
    set("TRIANGULATION", "F", "HYBRID");
    set("KRIGING", "T", "HYBRID");
    set("KRIGING_WEIGHT", "5", "HYBRID");
    set("AUTOMATIC", "F", "KRIG");
    set("SPOKE_INCREMENT", "5", "KRIG");
    message_scope recorder;
    ASSERT_TRUE(make_grid(out("h.grd"), lattice));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].second.find("SPOKE_INCREMENT"), std::string::npos);
    const grid_object v = load(out("v.grd")), h = load(out("h.grd"));
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_NEAR(h.nodes[i][j], v.nodes[i][j], node_tolerance(v.nodes[i][j]));
}

}  // namespace
