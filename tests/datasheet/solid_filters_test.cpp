// The solid g-filter, initialisation and tube filter over small models
// whose results are worked out by hand, read back from their files; the
// block diagram they hand to the viewer; and the shared display of a
// Boolean model, which never reads the model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/random_generator.h"
#include "core/services.h"
#include "core/status.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/run_context.h"
#include "datasheet/computation_options.h"
#include "datasheet/solid_filters.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "scene/scene_writer.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace {

// Runs the solid model tools from their stored settings to their output files, and checks the
// voxels read back as well as the scene text meant for the viewer. A test writes its input files
// into the fixture's folder and its settings into settings_store, lets a read_..._options function
// collect them, runs the tool and loads the result. Settings therefore have to be complete before
// the options are read. The viewer hook keeps each scene's text in scenes instead of opening a
// window, so the size of that list tells how often a model was shown.
struct SolidFilters : sheet_fixture {
    message_scope messages;
    std::vector<std::string> scenes;
    void SetUp() override
    {
        // The base comes first: it installs the settings store and creates the folder that the
        // lines below write to.
        sheet_fixture::SetUp();
        solid_test::write_creation_options(*settings_store);
        // A project for the scene writer, as the scene tests set it up.
        scene_test::write_scene_settings(*settings_store);
        std::string project = test_env::make_folder("Project");
        // The folder path ends with a separator, which lets the tests append file names directly;
        // the project folder is given without it.
        project.pop_back();
        test_env::write_file(database_file_of(project), "");
        // An empty file at the database's path and a hook that reports success are enough to set a
        // project folder without a real database.
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // Off by default, so that a test sees a scene only if it switches the diagram on or the
        // tool shows its model regardless.
        settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", false);
        settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", false);
        settings_store->write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 1);
        // The text is read during the call, so the checks don't depend on the scene file still
        // being there or unchanged later.
        scene_hooks().start_viewer = [this](const std::string& file) { scenes.push_back(test_env::read_file(file)); };
    }
    // 2 x 2 x 3 nodes, x and y 0 and 10, z 0, 1, 2; voxel = 10 k + 5 + i.
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the project object goes before the base restores
        // the settings and services it was created under.
        global_obj.reset();
        sheet_fixture::TearDown();
    }
    // Column i = 0 holds 5, 15, 25 from bottom to top and column i = 1 holds 6, 16, 26. Changing
    // these numbers or the lattice changes the expected results of the g-filter and tube tests.
    std::string model(const std::string& name)
    {
        solid_model_object m;
        m.nx = 2, m.ny = 2, m.nz = 3;
        m.x_min = 0, m.x_spacing = 10, m.x_max = 10;
        m.y_min = 0, m.y_spacing = 10, m.y_max = 10;
        m.z_min = 0, m.z_spacing = 1, m.z_max = 2;
        EXPECT_FALSE(m.initialize(0));
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k) m.set_node(i, j, k, float(10 * k + 5 + i));
        // One null voxel at the top of the corner (1, 1). Its neighbour (1, 0, 2) still holds 26,
        // so the largest real value is unchanged.
        m.set_node(1, 1, 2, -1e27f);
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    // A flat surface at the given elevation with two nodes each way. The spacing applies to x
    // alone: with 10 the nodes coincide with the model's, with 20 the second x node lies at 20
    // instead of 10.
    std::string grid(const std::string& name, double elevation, double spacing = 10)
    {
        grid_object g;
        g.set_dimensions({0, spacing, spacing, 2, 0, 10, 10, 2});
        g.initialize(elevation);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    // Uses EXPECT because an ASSERT can't return from a function that has a result; after a failed
    // load the caller goes on with whatever the model holds.
    solid_model_object load(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m;
    }
    void gfilter(const std::string& key, const std::string& value)
    {
        settings_store->write_string("SOLID_G_FILTER_0", key, value);
    }
    // Writes every key the tests change, so the settings of one case don't leak into the next.
    // Call it first and override single keys afterwards.
    void gfilter_defaults(const std::string& solid, const std::string& grid_file)
    {
        gfilter("INPUT_SOLID", solid);
        gfilter("INPUT_GRID", grid_file);
        gfilter("OUTPUT_FILE", folder + "out.mod");
        for (const char* side : {"UPPER", "LOWER"}) {
            const std::string s = side;
            gfilter(s + "_FILTER", "0");
            gfilter(s + "_REPLACEMENT", "0");
            gfilter(s + "_SELECTIVE", "0");
            gfilter(s + "_MIN", "0");
            gfilter(s + "_MAX", "0");
        }
    }
};

TEST_F(SolidFilters, GFilterReplacesAboveThenBelowTheSurface)
{
    struct {
        const char* name;
        double elevation;
        std::vector<std::pair<std::string, std::string>> keys;
        // In the first case the surface lies at z = 1. The upper filter turns 5, 15, 25 into 5,
        // 100, 100, then the lower one sets layers 0 and 1 to 200. With the selective range 0 to
        // 50 the lower filter passes over layer 1, which already holds 100.
        float expected[3];  // layers 0, 1, 2 of column i = 0
    } cases[] = {
        // At the surface (z = 1) the upper filter replaces first, and the
        // lower filter sees the replaced value.
        {"both filters", 1, {{"UPPER_FILTER", "1"}, {"UPPER_REPLACEMENT", "100"}, {"LOWER_FILTER", "1"},
                             {"LOWER_REPLACEMENT", "200"}}, {200, 200, 100}},
        {"lower selective sees the upper result", 1,
         {{"UPPER_FILTER", "1"}, {"UPPER_REPLACEMENT", "100"}, {"LOWER_FILTER", "1"}, {"LOWER_REPLACEMENT", "200"},
          {"LOWER_SELECTIVE", "1"}, {"LOWER_MIN", "0"}, {"LOWER_MAX", "50"}},
         {200, 100, 100}},
        // Strictly between the bounds: 5 and 25 are the bounds and stay.
        {"upper selective", 0, {{"UPPER_FILTER", "1"}, {"UPPER_REPLACEMENT", "-1"}, {"UPPER_SELECTIVE", "1"},
                                {"UPPER_MIN", "5"}, {"UPPER_MAX", "25"}}, {5, -1, 25}},
        {"no filter", 1, {}, {5, 15, 25}},
    };
    const std::string solid = model("in.mod");
    for (const auto& c : cases) {
        // The same grid file is rewritten for each case, as only the elevation differs.
        gfilter_defaults(solid, grid("g.grd", c.elevation));
        for (const auto& [k, v] : c.keys) gfilter(k, v);
        // Cleared for each case so the count below is that of a single run. After the loop the
        // list still holds the scene of the last case, the one without a filter.
        scenes.clear();
        ASSERT_FALSE(run_solid_gfilt0(read_solid_gfilter_options(), program_run_context()).failed()) << c.name;
        const solid_model_object out = load(folder + "out.mod");
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out.get_node(0, 0, k), c.expected[k]) << c.name << " layer " << k;
        // The threshold lies slightly above -1e27 to allow for the rounding of a float. This voxel
        // is above or at the surface in each case, yet no replacement touches it.
        EXPECT_LE(out.get_node(1, 1, 2), -9.99999e26f) << c.name << ": a null voxel stays null";
        // Shown although the block diagram is switched off.
        EXPECT_EQ(scenes.size(), 1u) << c.name;
    }
    // The scene's range is that of the values written, nulls left out:
    // 5 to 26 without a filter.
    ASSERT_EQ(scenes.size(), 1u);
    // These checks read the scene of the unfiltered case. The minimum 5 is voxel (0, 0, 0), the
    // maximum 26 is voxel (1, 0, 2).
    EXPECT_NE(scenes[0].find("<NAME>GFilter Model</NAME>"), std::string::npos);
    EXPECT_NE(scenes[0].find("<FILTER Enabled=\"n\">"), std::string::npos);
    EXPECT_NE(scenes[0].find("<MINIMUM_VALUE>5.000000</MINIMUM_VALUE>"), std::string::npos);
    EXPECT_NE(scenes[0].find("<MAXIMUM_VALUE>26.000000</MAXIMUM_VALUE>"), std::string::npos);
}

TEST_F(SolidFilters, GFilterRefusesAGridOffTheModelsLattice)
{
    const std::string solid = model("in.mod");
    gfilter_defaults(solid, grid("wide.grd", 1, 20));
    EXPECT_TRUE(run_solid_gfilt0(read_solid_gfilter_options(), program_run_context()).failed());
    // The refusal has to come before anything is written, so no output file may exist.
    EXPECT_FALSE(std::filesystem::exists(folder + "out.mod"));
    EXPECT_TRUE(scenes.empty());
    const std::vector<std::string> t = messages.texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "The solid model and grid must have the same XY dimensions [in.mod,wide.grd]."),
              t.end());
    // A missing model fails in the same way, even with a grid that would match.
    gfilter_defaults(folder + "absent.mod", grid("g.grd", 1));
    EXPECT_TRUE(run_solid_gfilt0(read_solid_gfilter_options(), program_run_context()).failed());
    EXPECT_FALSE(std::filesystem::exists(folder + "out.mod"));
}

TEST_F(SolidFilters, InitializeFillsTheProjectLatticeWithOneOrRandomValues)
{
    project_dimension_values dims;
    dims.Xmin = 0, dims.Xmax = 3, dims.Xspacing = 1, dims.Xnodes = 4;
    dims.Ymin = 0, dims.Ymax = 3, dims.Yspacing = 1, dims.Ynodes = 4;
    dims.Zmin = 0, dims.Zmax = 4, dims.Zspacing = 1, dims.Znodes = 5;
    // The hook hands out a pointer to the local dims, which is valid only until this test returns.
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
    const std::string s = "SOLID_INITIALIZE", file = folder + "init.mod";
    settings_store->write_string(s, "FILE_NAME", file);
    settings_store->write_bool(s, "UNIFORM", true);
    settings_store->write_float(s, "DEFAULT_G", 7.5);
    settings_store->write_bool(s, "NORMAL", false);
    // Highest below lowest: the values still start at the lowest.
    settings_store->write_float(s, "MIN_VALUE", 20);
    settings_store->write_float(s, "MAX_VALUE", 10);
    settings_store->write_float(s, "MEAN", 0);
    settings_store->write_float(s, "DEVIATION", 1);
    // A fixed clock seed keeps the random fills below the same from run to run.
    random_clock_seed_source() = [] { return 12345u; };
    // Any seed would do here: the uniform fill must leave it as it is, which is checked after the
    // run.
    set_random_seed(99);
    ASSERT_FALSE(run_solid_init(read_solid_init_options(), program_run_context()).failed());
    solid_model_object m = load(file);
    // 4 x 4 x 5 nodes; the statistics further down divide by this count.
    ASSERT_EQ(m.nx * m.ny * m.nz, 80);
    for (int k = 0; k < m.nz; ++k) EXPECT_EQ(m.get_node(3, 2, k), 7.5f);
    EXPECT_EQ(random_seed(), 99u) << "no random number drawn";

    settings_store->write_bool(s, "UNIFORM", false);
    ASSERT_FALSE(run_solid_init(read_solid_init_options(), program_run_context()).failed());
    m = load(file);
    bool varied = false;
    for (int i = 0; i < m.nx; ++i)
        for (int j = 0; j < m.ny; ++j)
            for (int k = 0; k < m.nz; ++k) {
                // The values run from the lowest, 20, over the absolute width |10 - 20|, so they
                // lie in 20 to 30 with 30 left out. A step is 10 / 10000 = 0.001, so (v - 20) *
                // 1000 must be whole: 23.457 gives 3457. Storing v as a float shifts it by up to
                // about 0.000001, which the factor 1000 raises to just under the tolerance.
                const double v = m.get_node(i, j, k);
                EXPECT_GE(v, 20);
                EXPECT_LT(v, 30);
                // Steps of a ten-thousandth of the width 10.
                EXPECT_NEAR(std::remainder((v - 20) * 1000, 1.0), 0, 1e-3) << v;
                varied = varied || v != m.get_node(0, 0, 0);
            }
    EXPECT_TRUE(varied);

    // Normal values: mean 0 and deviation 1 over the 80 voxels, loosely.
    settings_store->write_bool(s, "NORMAL", true);
    ASSERT_FALSE(run_solid_init(read_solid_init_options(), program_run_context()).failed());
    m = load(file);
    double sum = 0, squares = 0;
    for (int i = 0; i < m.nx; ++i)
        for (int j = 0; j < m.ny; ++j)
            for (int k = 0; k < m.nz; ++k) sum += m.get_node(i, j, k), squares += double(m.get_node(i, j, k)) * m.get_node(i, j, k);
    // The deviation comes from the mean of the squares less the square of the mean. Over 80 voxels
    // the mean scatters by about 1 / sqrt(80) = 0.11 and the deviation by about 0.08, so the
    // limits leave four to five times that.
    const double mean = sum / 80, sd = std::sqrt(squares / 80 - mean * mean);
    EXPECT_LT(std::fabs(mean), 0.5);
    EXPECT_GT(sd, 0.6);
    EXPECT_LT(sd, 1.4);
}

// A gauge for the progress steps; the user's abort comes through the
// event pump that every step runs.
struct quiet_gauge : status_gauge {
    int position_ = 0;
    int position() const override { return position_; }
    void set_position(int percent) override { position_ = percent; }
    // There is no window to paint, so a progress step has nothing to do here.
    void repaint_now() override {}
};

TEST_F(SolidFilters, AnAbortedRandomFillLeavesTheInitialValues)
{
    project_dimension_values dims;
    dims.Xmin = 0, dims.Xmax = 1, dims.Xspacing = 1, dims.Xnodes = 2;
    dims.Ymin = 0, dims.Ymax = 1, dims.Yspacing = 1, dims.Ynodes = 2;
    dims.Zmin = 0, dims.Zmax = 2, dims.Zspacing = 1, dims.Znodes = 3;
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
    settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
    const std::string s = "SOLID_INITIALIZE", file = folder + "init.mod";
    settings_store->write_string(s, "FILE_NAME", file);
    settings_store->write_bool(s, "UNIFORM", false);
    // -3 lies outside the random range 0 to 1, so a voxel that had received a random value would
    // show up in the final loop.
    settings_store->write_float(s, "DEFAULT_G", -3);
    settings_store->write_bool(s, "NORMAL", false);
    for (const char* key : {"MIN_VALUE", "MEAN", "DEVIATION"}) settings_store->write_float(s, key, 0);
    settings_store->write_float(s, "MAX_VALUE", 1);
    TStatusMonitor monitor;
    quiet_gauge gauge;
    monitor.SetGauge(&gauge);
    // Static locals can be used in the pump's lambda without a capture. They are assigned anew
    // below because a static keeps its value if the test is repeated in the same process.
    static TStatusMonitor* aborted_monitor;
    static bool inside;
    aborted_monitor = &monitor;
    inside = false;
    core_hooks().event_pump = [] {
        // Aborts once, at the first pump while the monitor is running. The inside flag stops the
        // lambda from entering itself should SetState run the pump again.
        if (inside || aborted_monitor->GetState() != TStatusState::running) return;
        inside = true;
        aborted_monitor->SetState(TStatusState::aborted);
        inside = false;
    };
    // The monitor lives on this test's stack, so the global pointer has to be put back before the
    // test ends. That happens straight after the run, ahead of any check.
    TStatusMonitor* const previous = current_status_monitor;
    current_status_monitor = &monitor;
    const io_error outcome = run_solid_init(read_solid_init_options(), program_run_context());
    current_status_monitor = previous;
    // The cancelled run fails, with nothing more to tell.
    EXPECT_TRUE(outcome.failed());
    EXPECT_TRUE(outcome.text.empty());
    // The run failed, yet its file exists and loads: the model keeps the default value in all 12
    // voxels, with no partial random fill.
    const solid_model_object m = load(file);
    for (int i = 0; i < m.nx; ++i)
        for (int j = 0; j < m.ny; ++j)
            for (int k = 0; k < m.nz; ++k) EXPECT_EQ(m.get_node(i, j, k), -3.0f);
}

TEST_F(SolidFilters, NormalDeviatesHaveTheirMeanAndDeviation)
{
    set_random_seed(7);
    const int n = 20000;
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        const double v = normal_deviate(10, 2);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / n, sd = std::sqrt(squares / n - mean * mean);
    // With 20000 draws the mean scatters by about 2 / sqrt(20000) = 0.014 and the deviation by
    // about 0.01, so 0.1 is wide for both. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(mean, 10, 0.1);
    EXPECT_NEAR(sd, 2, 0.1);
}

TEST_F(SolidFilters, TubeFilterKeepsOrNullsTheVoxelsNearTheSegments)
{
    // One segment along x at y = 0, z = 1 from x = -1 to x = 5: only the
    // voxels (0, 0, 1) lies beside it within 0.5; (10, 0, 1) lies beyond
    // its end.
    const std::string solid = model("in.mod");
    // Seven columns give 1 to 6 for the two end points beside column 0; row 3 stays blank and must
    // be passed over like the unreadable row 2.
    datasheet_grid sheet(7, 4);
    const char* row1[] = {"-1", "0", "1", "5", "0", "1"};
    const char* row2[] = {"1", "x", "1", "5", "0", "1"};  // not a segment
    for (int c = 0; c < 6; ++c) sheet.SetCell(c + 1, 1, row1[c]), sheet.SetCell(c + 1, 2, row2[c]);
    const std::string s = "TUBE_FILTER";
    const char* keys[] = {"X1_COLUMN", "Y1_COLUMN", "Z1_COLUMN", "X2_COLUMN", "Y2_COLUMN", "Z2_COLUMN"};
    for (int c = 0; c < 6; ++c) settings_store->write_integer(s, keys[c], c + 1);
    settings_store->write_string(s, "INPUT_FILE", solid);
    settings_store->write_string(s, "OUTPUT_FILE", folder + "tube.mod");
    // The layers are 1 apart, so with 0.5 the voxels directly above and below (0, 0, 1) fall
    // outside the tube.
    settings_store->write_float(s, "CUTOFF_DISTANCE", 0.5);
    settings_store->write_float(s, "NULL_VALUE", -99);
    // Both runs start from the same input model and overwrite the same output file, so the second
    // doesn't build on the first.
    for (bool interior : {false, true}) {
        settings_store->write_bool(s, "NULLIFY_INTERIOR", interior);
        ASSERT_FALSE(run_tube_filter(read_tube_filter_options(), sheet, program_run_context()).failed());
        const solid_model_object m = load(folder + "tube.mod");
        int nulled = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 3; ++k) nulled += m.get_node(i, j, k) == -99.0f;
        if (interior) {
            EXPECT_EQ(m.get_node(0, 0, 1), -99.0f);
            // The model's own null voxel lies outside the tube; it keeps its old null and isn't
            // counted here.
            EXPECT_EQ(nulled, 1);
        } else {
            EXPECT_EQ(m.get_node(0, 0, 1), 15.0f);
            // Every other voxel, the null one included, takes the null value.
            EXPECT_EQ(nulled, 11);
        }
    }
    EXPECT_TRUE(scenes.empty()) << "the block diagram is switched off";
    // Unlike the g-filter, this tool obeys the switch, so the same run now adds exactly one scene.
    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    ASSERT_FALSE(run_tube_filter(read_tube_filter_options(), sheet, program_run_context()).failed());
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_NE(scenes[0].find("<NAME>Tube Filtered Model</NAME>"), std::string::npos);
}

TEST_F(SolidFilters, ABooleanModelIsShownThroughItsFixedFilter)
{
    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    // No file of this name exists, so the scene can't take its range from the voxels: the limits
    // 0.1 and 1.0 must be fixed ones. They leave out the zeros of a Boolean model.
    show_solid_block_diagram(folder + "never_written.mod", "Boolean Solid", 31);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_NE(scenes[0].find("<FILTER Enabled=\"y\">"), std::string::npos);
    EXPECT_NE(scenes[0].find("<MINIMUM_VALUE>0.100000</MINIMUM_VALUE>"), std::string::npos);
    EXPECT_NE(scenes[0].find("<MAXIMUM_VALUE>1.000000</MAXIMUM_VALUE>"), std::string::npos);
}

} // namespace
