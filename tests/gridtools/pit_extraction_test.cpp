// EXTRACT_SOLID: the floating cones within each apex's cone against the
// scan of every voxel, one pass against a python3 brute force written from
// the description (every apex against every voxel), hand-worked cones for
// the slopes -90, -40 and 0, benches, the optimiser's passes and its
// messages, a grid that does not lie on the model, the report and the 3D
// scene (read back by Python's XML parser).
#include "gridtools/pit_extraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class PitExtraction : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // A model over nx x ny x nz nodes from (x0, y0, z0); grade(i, j, k).
    template <class Grade>
    std::string model(const std::string& name, int32_t nx, int32_t ny, int32_t nz, double x0, double y0, double z0,
                      double dx, double dy, double dz, Grade grade)
    {
        solid_model_object m;
        m.x_min = x0, m.x_spacing = dx, m.nx = nx, m.x_max = x0 + (nx - 1) * dx;
        m.y_min = y0, m.y_spacing = dy, m.ny = ny, m.y_max = y0 + (ny - 1) * dy;
        m.z_min = z0, m.z_spacing = dz, m.nz = nz, m.z_max = z0 + (nz - 1) * dz;
        EXPECT_FALSE(m.initialize(0));
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t k = 0; k < nz; ++k) m.set_node(i, j, k, float(grade(i, j, k)));
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    template <class Height>
    std::string grid(const std::string& name, int32_t nx, int32_t ny, double x0, double y0, double dx, double dy,
                     Height height)
    {
        grid_object g;
        g.set_dimensions({x0, x0 + (nx - 1) * dx, dx, nx, y0, y0 + (ny - 1) * dy, dy, ny});
        g.initialize(0);
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t j = 0; j < ny; ++j) g.nodes[std::size_t(i)][std::size_t(j)] = height(i, j);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    grid_object load_grid(const std::string& file)
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(file)) << file;
        return g;
    }

    // The hand-worked section: three columns in a row, ore only in the
    // bottom voxel of the middle one, the ground at 10 above all.
    std::string section_model()
    {
        return model("section.mod", 3, 1, 3, 0, 0, 0, 1, 1, 1,
                     [](int i, int, int k) { return i == 1 && k == 0 ? 5.0 : 1.0; });
    }
    std::string section_ground()
    {
        return grid("section.grd", 3, 1, 0, 0, 1, 1, [](int, int) { return 10.0; });
    }
};

pit_settings ore_between(double low, double high, double slope)
{
    pit_settings s;
    s.threshold_min = low;
    s.threshold_max = high;
    s.max_slope = slope;
    return s;
}

TEST_F(PitExtraction, HandWorkedConesForThreeSlopes)
{
    const std::string m = section_model(), g = section_ground();
    struct expected {
        double slope;
        double excavated;  // voxels
        double waste;
        std::vector<double> bottoms;  // excavation nodes of the three columns
    };
    // -90: the two voxels straight above. -40: the levels above within
    // reach (one node at the first, every node at the second). 0: also the
    // two side voxels on the ore's own level, so every column is dug to
    // the bottom.
    for (const expected& e : {expected{-90, 2, 6, {10, -0.5, 10}}, expected{-40, 6, 2, {0.5, -0.5, 0.5}},
                              expected{0, 8, 0, {-0.5, -0.5, -0.5}}}) {
        SCOPED_TRACE(e.slope);
        const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", ore_between(4, 6, e.slope));
        ASSERT_EQ(run.outcome, pit_outcome::designed);
        EXPECT_EQ(run.passes, 1);
        EXPECT_DOUBLE_EQ(run.results.ore_volume, 1);
        EXPECT_DOUBLE_EQ(run.results.excavated_waste, e.excavated);
        EXPECT_DOUBLE_EQ(run.results.waste_in_place, e.waste);
        EXPECT_DOUBLE_EQ(run.results.pit_volume, 1 + e.excavated);
        EXPECT_DOUBLE_EQ(run.results.air_volume, 0);
        EXPECT_DOUBLE_EQ(run.results.stripping_ratio, e.excavated);
        EXPECT_DOUBLE_EQ(run.results.max_pit_depth, 10.5);
        grid_object pit = load_grid(folder + "pit.grd");
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(pit.nodes[std::size_t(i)][0], e.bottoms[std::size_t(i)]) << i;
    }
}

TEST_F(PitExtraction, OreAboveTheGroundIsAirAndGradesComeBack)
{
    // A column of ore from the bottom to the top, the ground at 1.2: the
    // top voxel (centre 2) is air and 0 in the output, the others keep
    // their grades.
    const std::string m = model("col.mod", 1, 1, 3, 0, 0, 0, 1, 1, 1, [](int, int, int k) { return 3.0 + k; });
    const std::string g = grid("col.grd", 1, 1, 0, 0, 1, 1, [](int, int) { return 1.2; });
    const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", ore_between(0, 10, -45));
    EXPECT_DOUBLE_EQ(run.results.ore_volume, 2);
    EXPECT_DOUBLE_EQ(run.results.air_volume, 1);
    EXPECT_DOUBLE_EQ(run.results.stripping_ratio, -1);  // no overburden
    solid_model_object out;
    ASSERT_FALSE(out.load_from_file(folder + "out.mod"));
    EXPECT_EQ(out.voxels, (std::vector<float>{3, 4, 0}));
}

TEST_F(PitExtraction, BufferRingStaysInsideTheModelAndReachesBelowTheDepth)
{
    // Ore in the corner column (0, 0) at the bottom level; the neighbours'
    // ground is higher, so with a maximum depth of 10 their bottom voxels
    // are below the depth, yet the buffer makes them excavated waste.
    const std::string m = model("corner.mod", 3, 3, 2, 0, 0, 0, 1, 1, 1,
                                [](int i, int j, int k) { return i == 0 && j == 0 && k == 0 ? 5.0 : 0.0; });
    const std::string g = grid("corner.grd", 3, 3, 0, 0, 1, 1,
                               [](int i, int j) { return i == 0 && j == 0 ? 9.0 : 10.5; });
    pit_settings s = ore_between(4, 6, -90);
    s.max_depth_filter = true;
    s.max_depth = 10;
    s.add_buffer = true;
    const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", s);
    // Buffer: (1,0), (0,1), (1,1) at level 0 only (three of the eight
    // neighbours lie inside); with -90 their cones add the voxels above;
    // the ore's own column adds one.
    EXPECT_DOUBLE_EQ(run.results.ore_volume, 1);
    EXPECT_DOUBLE_EQ(run.results.excavated_waste, 3 * 2 + 1);
    grid_object pit = load_grid(folder + "pit.grd");
    EXPECT_DOUBLE_EQ(pit.nodes[1][1], -0.5);
    EXPECT_DOUBLE_EQ(pit.nodes[2][2], 10.5);
    // The deepest column: 10.5 - (-0.5), deeper than the maximum depth.
    EXPECT_DOUBLE_EQ(run.results.max_pit_depth, 11);
}

TEST(PitBenches, LargestMultipleNotAbove)
{
    const struct {
        double elevation, height, want;
    } cases[] = {{107, 10, 100}, {100, 10, 100}, {-3, 10, -10}, {0, 10, 0}, {-20, 10, -20}, {-0.5, 5, -5}, {12.5, 2.5, 12.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(bench_elevation(c.elevation, c.height), c.want, 1e-12) << c.elevation << " / " << c.height;
}

TEST_F(PitExtraction, BenchesOnlyWhereOverburdenIsDug)
{
    // Column 1 holds ore at the bottom with the ground in the top voxel;
    // with slope -90 only column 1 has overburden.
    const std::string m = model("b.mod", 3, 1, 4, 0, 0, 100, 1, 1, 2.5,
                                [](int i, int, int k) { return i == 1 && k == 0 ? 5.0 : 0.0; });
    const std::string g = grid("b.grd", 3, 1, 0, 0, 1, 1, [](int, int) { return 108.0; });
    pit_settings s = ore_between(4, 6, -90);
    s.add_benches = true;
    s.bench_height = 10;
    extract_pit(g, m, folder + "pit.grd", folder + "out.mod", s);
    grid_object pit = load_grid(folder + "pit.grd");
    // The bottom of the ore voxel is 98.75: benched to 90. The other
    // columns keep the ground, 108, unbenched.
    EXPECT_DOUBLE_EQ(pit.nodes[1][0], 90);
    EXPECT_DOUBLE_EQ(pit.nodes[0][0], 108);
    EXPECT_DOUBLE_EQ(pit.nodes[2][0], 108);
}

// Random classes: ore and buffer 1 in 20 each, some voxels below the
// depth, the rest waste.
pit_lattice random_lattice(std::mt19937& random, int nx, int ny, int nz, double dx, double dy, double dz)
{
    pit_lattice l;
    l.nx = nx, l.ny = ny, l.nz = nz;
    l.x_min = 1000.5, l.y_min = -20, l.z_min = 7.25;
    l.x_spacing = dx, l.y_spacing = dy, l.z_spacing = dz;
    l.classes.resize(std::size_t(nx * ny * nz));
    std::uniform_int_distribution<int> pick(0, 19);
    for (uint8_t& c : l.classes) {
        const int r = pick(random);
        c = r == 0 ? pit_target : r == 1 ? pit_buffer : r == 2 ? pit_too_deep : pit_waste;
    }
    return l;
}

// Lattices of several shapes: the cones within their boxes give the
// classes of the full scan.
TEST(PitCones, BoundedConesEqualTheFullScan)
{
    std::mt19937 random(42);
    const struct {
        int nx, ny, nz;
        double dx, dy, dz;
    } lattices[] = {{9, 7, 6, 1, 1, 1}, {8, 11, 5, 10, 10, 5}, {6, 6, 9, 2.5, 4, 1.25}, {12, 1, 4, 3, 3, 3}};
    for (const auto& shape : lattices)
        for (double slope : {-90.0, -89.5, -60.0, -45.0, -30.0, -10.0, 0.0}) {
            pit_lattice l = random_lattice(random, shape.nx, shape.ny, shape.nz, shape.dx, shape.dy, shape.dz);
            pit_lattice full = l;
            ASSERT_TRUE(mark_floating_cones(l, slope, true));
            ASSERT_TRUE(mark_floating_cones(full, slope, false));
            EXPECT_EQ(l.classes, full.classes) << shape.nx << "x" << shape.ny << "x" << shape.nz << " slope " << slope;
        }
}

// A lattice large enough that the apexes of a slice run on threads.
TEST(PitCones, ThreadedConesEqualTheFullScan)
{
    std::mt19937 random(7);
    for (double slope : {-70.0, -45.0}) {
        pit_lattice l = random_lattice(random, 50, 40, 25, 10, 10, 5);
        pit_lattice full = l;
        ASSERT_TRUE(mark_floating_cones(l, slope, true));
        ASSERT_TRUE(mark_floating_cones(full, slope, false));
        EXPECT_EQ(l.classes, full.classes) << slope;
    }
}

TEST(PitCones, StopBetweenSlices)
{
    pit_lattice l;
    l.nx = 4, l.ny = 2, l.nz = 2;
    l.classes.assign(16, pit_target);
    int slices = 0;
    EXPECT_FALSE(mark_floating_cones(l, -45, true, [&slices](double) { return ++slices == 2; }));
    EXPECT_EQ(slices, 2);
}

// The python3 brute force of one pass against the program's files.
class PitBruteForce : public PitExtraction {
protected:
    std::map<std::string, double> brute_force(const pit_settings& s)
    {
        const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridtools/pit_brute_force.py";
        std::ostringstream command;
        command.precision(17);
        command << "/usr/bin/python3 " << script << " " << ground << " " << grades << " " << folder << "pit.grd "
                << folder << "out.mod " << s.threshold_min << " " << s.threshold_max << " "
                << (s.max_depth_filter ? 1 : 0) << " " << s.max_depth << " " << s.max_slope << " "
                << (s.add_benches ? 1 : 0) << " " << s.bench_height << " " << (s.add_buffer ? 1 : 0);
        int status = -1;
        std::istringstream out(test_env::command_output(command.str(), &status));
        EXPECT_EQ(status, 0);
        std::map<std::string, double> values;
        std::string key;
        double value = 0;
        while (out >> key >> value) values[key] = value;
        return values;
    }
    void SetUp() override
    {
        PitExtraction::SetUp();
        // An ore lens at depth under a tilted ground, a small second body
        // reaching above the ground in one corner, and a few null voxels.
        grades = model("lens.mod", 12, 10, 16, 1000, 2000, 0, 10, 10, 5, [](int i, int j, int k) -> double {
            if (i == 3 && j == 7 && k == 2) return -1e27;
            if (i >= 10 && j <= 1 && k >= 13) return 2.5;  // the body in the ground's low corner
            const double r = std::hypot((i - 5.5) / 3.0, (j - 4.0) / 2.5, (k - 5.0) / 2.0);
            return 4.0 - 2.0 * r;
        });
        ground = grid("ground.grd", 12, 10, 1000, 2000, 10, 10,
                      [](int i, int j) { return i >= 10 && j <= 1 ? 66.0 : 78.3 - 0.4 * i + 0.7 * j; });
    }
    std::string grades, ground;
};

TEST_F(PitBruteForce, OnePassAgreesWithTheFullScan)
{
    struct named_case {
        const char* name;
        pit_settings settings;
    };
    std::vector<named_case> cases;
    cases.push_back({"slope -45", ore_between(1.5, 10, -45)});
    cases.push_back({"slope -90", ore_between(1.5, 10, -90)});
    cases.push_back({"slope 0", ore_between(1.5, 10, 0)});
    pit_settings buffered = ore_between(1.5, 10, -50);
    buffered.add_buffer = true;
    buffered.max_depth_filter = true;
    buffered.max_depth = 55;
    cases.push_back({"buffer and depth", buffered});
    pit_settings benched = ore_between(2, 3, -35);
    benched.add_benches = true;
    benched.bench_height = 7;
    cases.push_back({"benches of 7", benched});
    for (const named_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pit_run run = extract_pit(ground, grades, folder + "pit.grd", folder + "out.mod", c.settings);
        ASSERT_EQ(run.outcome, pit_outcome::designed);
        std::map<std::string, double> want = brute_force(c.settings);
        ASSERT_TRUE(want.count("mismatched_nodes"));
        EXPECT_GT(want["ore_count"], 0);
        EXPECT_GT(want["excavated_count"], 0);
        EXPECT_EQ(want["mismatched_nodes"], 0);
        EXPECT_EQ(want["mismatched_voxels"], 0);
        EXPECT_DOUBLE_EQ(run.results.ore_volume, want["ore_volume"]);
        EXPECT_DOUBLE_EQ(run.results.excavated_waste, want["excavated_waste"]);
        EXPECT_DOUBLE_EQ(run.results.waste_in_place, want["waste_in_place"]);
        EXPECT_DOUBLE_EQ(run.results.air_volume, want["air_volume"]);
        EXPECT_DOUBLE_EQ(run.results.pit_volume, want["pit_volume"]);
        EXPECT_DOUBLE_EQ(run.results.stripping_ratio, want["stripping_ratio"]);
        EXPECT_DOUBLE_EQ(run.results.max_pit_depth, want["max_pit_depth"]);
    }
}

TEST_F(PitExtraction, OptimiserShrinksTheDepthUntilTheRatioIsMet)
{
    // Ore at two depths under flat ground at 10 (slope -90, so each ore
    // voxel's overburden is its column): a shallow voxel (k 8) and a
    // deep one (k 1). Pass 1 digs both: 1 + 8 excavated over 2 ore, 4.5;
    // its depth 9.5 minus 2 gives 7.5, which leaves the deep ore out: 1
    // excavated over 1 ore, accepted at 1.
    const std::string m = model("two.mod", 2, 1, 10, 0, 0, 0, 1, 1, 1, [](int i, int, int k) {
        return (i == 0 && k == 8) || (i == 1 && k == 1) ? 5.0 : 0.0;
    });
    const std::string g = grid("two.grd", 2, 1, 0, 0, 1, 1, [](int, int) { return 10.0; });
    pit_settings s = ore_between(4, 6, -90);
    s.optimize = true;
    s.max_stripping_ratio = 1;
    s.depth_increment = 2;
    message_scope messages;
    const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", s);
    EXPECT_EQ(run.outcome, pit_outcome::designed);
    EXPECT_EQ(run.passes, 2);
    EXPECT_DOUBLE_EQ(run.results.ore_volume, 1);
    EXPECT_DOUBLE_EQ(run.results.stripping_ratio, 1);
    EXPECT_DOUBLE_EQ(run.results.max_pit_depth, 2.5);
    EXPECT_TRUE(messages.messages.empty());
    // The files are the second pass's: the deep ore is below the depth.
    solid_model_object out;
    ASSERT_FALSE(out.load_from_file(folder + "out.mod"));
    EXPECT_EQ(out.get_node(1, 0, 1), 0.0f);
    EXPECT_EQ(out.get_node(0, 0, 8), 5.0f);

    // An increment that leaves no depth after the first pass: the
    // message, and the first pass remains.
    s.depth_increment = 20;
    const pit_run none = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", s);
    EXPECT_EQ(none.outcome, pit_outcome::no_model);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_EQ(messages.texts().back(), "Sorry ... There is no model that meets your criteria.");
    EXPECT_EQ(none.passes, 1);
    EXPECT_DOUBLE_EQ(none.results.stripping_ratio, 4.5);
    EXPECT_DOUBLE_EQ(none.results.max_pit_depth, 9.5);
    EXPECT_TRUE(fs::exists(folder + "out.mod"));
}

TEST_F(PitExtraction, OptimiserWithoutOreStopsAfterOnePass)
{
    const std::string m = section_model(), g = section_ground();
    pit_settings s = ore_between(100, 200, -45);
    s.optimize = true;
    s.max_stripping_ratio = 0;
    s.depth_increment = 1;
    const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", s);
    EXPECT_EQ(run.outcome, pit_outcome::designed);
    EXPECT_EQ(run.passes, 1);
    EXPECT_DOUBLE_EQ(run.results.stripping_ratio, -1);
}

TEST_F(PitExtraction, RefusedInputsComputeNothing)
{
    const std::string m = section_model(), g = section_ground();
    {
        message_scope messages;
        const pit_run run = extract_pit(g, m, folder + "pit.grd", folder + "out.mod", ore_between(4, 6, 5));
        EXPECT_EQ(run.outcome, pit_outcome::slope_refused);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Error: Maximum slope must be negative."});
    }
    // A grid of another spacing does not lie on the model.
    const std::string other = grid("other.grd", 3, 1, 0, 0, 2, 1, [](int, int) { return 10.0; });
    const pit_run mismatch = extract_pit(other, m, folder + "pit.grd", folder + "out.mod", ore_between(4, 6, -45));
    EXPECT_EQ(mismatch.outcome, pit_outcome::failed);
    EXPECT_NE(mismatch.error.text.find("does not lie on"), std::string::npos) << mismatch.error.text;
    const pit_run missing =
        extract_pit(folder + "none.grd", m, folder + "pit.grd", folder + "out.mod", ore_between(4, 6, -45));
    EXPECT_EQ(missing.outcome, pit_outcome::failed);
    EXPECT_FALSE(fs::exists(folder + "pit.grd"));
    EXPECT_FALSE(fs::exists(folder + "out.mod"));
}

TEST(PitReport, LinesInOrder)
{
    pit_results r;
    r.ore_volume = 1500;
    r.excavated_waste = 4500.4;
    r.pit_volume = 6000.4;
    r.stripping_ratio = 3.0002666;
    r.max_pit_depth = 42.26;
    pit_settings s = ore_between(0.5, 99, -45);
    s.add_benches = true;
    s.bench_height = 10;
    pit_report_settings p{"Ore", "Pit", "Feet", "Tons", "Percent", 2.5};
    const std::string want = "\n"
                             " Solid Extraction Statistics\n"
                             " ---------------------------\n"
                             "\n"
                             "   Ore:\n"
                             "\n"
                             "      Volume ... 1,500 Cubic Feet\n"
                             "      Mass ..... 3,750.0 Tons\n"
                             "\n"
                             "   Overburden:\n"
                             "\n"
                             "      Volume ... 4,500 Cubic Feet\n"
                             "      Mass ..... 11,251.0 Tons\n"
                             "\n"
                             "   Pit:\n"
                             "\n"
                             "      Volume ... 6,000 Cubic Feet\n"
                             "      Mass ..... 15,001.0 Tons\n"
                             "\n"
                             "   Stripping Ratio: 3.0:1\n"
                             "\n"
                             "   Maximum Pit Depth: 42.3 Feet\n"
                             "\n"
                             "   Stripping Ratio: 3.0:1\n"
                             "\n"
                             "   Assumptions:\n"
                             "\n"
                             "      - No maximum pit depth specified.\n"
                             "\n"
                             "      - Maximum Slope = -45.0 degrees.\n"
                             "\n"
                             "      - Maximum Bench Height = 10.0 Feet\n"
                             "\n"
                             "      - Ore volume based on the following cutoff values;\n"
                             "           Minimum Ore Value: 0.5 Percent\n"
                             "           Maximum Ore Value: 99.0 Percent\n"
                             "\n"
                             "      - Density Conversion Factor: 2.5 Tons Per Cubic Feet\n";
    EXPECT_EQ(pit_report_text(r, s, p), want);

    // Without ore: "Infinite" twice; the depth filter as entered.
    pit_results empty;
    empty.stripping_ratio = -1;
    s.max_depth_filter = true;
    s.max_depth = 30;
    const std::string text = pit_report_text(empty, s, p);
    std::size_t infinite = 0;
    for (std::size_t at = text.find("   Stripping Ratio: Infinite\n"); at != std::string::npos;
         at = text.find("   Stripping Ratio: Infinite\n", at + 1))
        ++infinite;
    EXPECT_EQ(infinite, 2u);
    EXPECT_NE(text.find("      - Maximum User-Defined Depth: 30.0 Feet\n"), std::string::npos);
}

TEST_F(PitExtraction, RunWritesTheReportInTheUserFolderAndTheScene)
{
    section_model();
    section_ground();
    ini_store& st = *settings_store;
    st.write_string("EXTRACT", "INPUT_GRID", folder + "section.grd");
    st.write_string("EXTRACT", "INPUT_MODEL", folder + "section.mod");
    st.write_string("EXTRACT", "OUTPUT_GRID", folder + "pit.grd");
    st.write_string("EXTRACT", "OUTPUT_MODEL", folder + "out.mod");
    st.write_string("EXTRACT", "THRESHOLD_MIN", "4");
    st.write_string("EXTRACT", "THRESHOLD_MAX", "6");
    st.write_string("EXTRACT", "MAX_SLOPE", "-40");
    st.write_string("EXTRACT", "DENSITY", "2");
    st.write_string("EXTRACT", "TARGET_NAME", "Ore");
    st.write_string("EXTRACT", "PIT_NAME", "Pit");
    st.write_string("EXTRACT", "LENGTH_UNITS", "Meters");
    st.write_string("EXTRACT", "MASS_UNITS", "Tonnes");
    for (const char* key : {"MAX_DEPTH_FILTER", "ADD_BENCHES", "ADD_BUFFER", "OPTIMIZE"})
        st.write_bool("EXTRACT", key, false);
    for (const char* key : {"MAX_DEPTH", "BENCH_HEIGHT", "MAX_STRIPPING_RATIO", "DEPTH_INCREMENT"})
        st.write_string("EXTRACT", key, "0");
    st.write_string("EXTRACT", "CUTOFF_UNITS", "%");
    st.write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    st.write_bool("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", true);
    st.write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 1);
    st.write_bool("GRIDMAP", "SKIRT", true);
    st.write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
    st.write_bool("GRIDMAP", "2D", true);
    scene_capture_test::scene_capture scenes;
    extraction_object extraction(read_extract_solid_options());
    EXPECT_EQ(extraction.Run(program_run_context()), folder + "Untitled.Txt");
    // The scene: the output model as the isosurface "Solid" at the lower
    // threshold, and the excavation grid as the surface "Excavation" with
    // its skirt.
    ASSERT_EQ(scenes.count(), 1u);
    using scene_capture_test::element_of;
    using scene_capture_test::text_of;
    const std::vector<std::string> solid = element_of(scenes.last(), "ISOSURFACE Enabled=\"y\"");
    EXPECT_EQ(text_of(solid, "NAME"), "Solid");
    EXPECT_EQ(text_of(solid, "MODEL_NAME"), folder + "out.mod");
    EXPECT_EQ(text_of(solid, "ISOLEVEL"), "4.000000");
    EXPECT_EQ(text_of(solid, "MAXIMUM_VALUE"), "6.000000");
    const std::vector<std::string> pit = element_of(scenes.last(), "GROUP Name=\"Excavation\" Enabled=\"y\"");
    EXPECT_EQ(text_of(pit, "GRID_NAME"), folder + "pit.grd");
    EXPECT_FALSE(element_of(pit, "GROUP Name=\"Skirt\" Enabled=\"y\"").empty());
    scene_test::expect_valid(scenes.files[0]);
    const std::string report = test_env::read_file(folder + "Untitled.Txt");
    EXPECT_NE(report.find("      Volume ... 6 Cubic Meters\n      Mass ..... 12.0 Tonnes\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("   Stripping Ratio: 6.0:1\n"), std::string::npos);

    // A positive slope: the message and no report.
    fs::remove(folder + "Untitled.Txt");
    st.write_string("EXTRACT", "MAX_SLOPE", "10");
    message_scope messages;
    extraction_object refused(read_extract_solid_options());
    EXPECT_EQ(refused.Run(program_run_context()), "");
    EXPECT_FALSE(fs::exists(folder + "Untitled.Txt"));
    // The command fails then, its reason told already.
    const io_error failed = run_extract_solid(read_extract_solid_options(), program_run_context());
    EXPECT_TRUE(failed.failed());
    EXPECT_TRUE(failed.text.empty());
}

} // namespace
