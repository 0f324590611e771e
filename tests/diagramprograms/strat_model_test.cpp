// The stratigraphic model builder over a fixture project of four vertical
// holes at the corners of a 100 x 100 box (2 x 2 grid nodes on the holes,
// so every node is the contact of one hole): the contacts of each unit,
// the unit surfaces, truncation, onlap, the baseplate, too few contacts,
// and the solid model filled with the units' G-Values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/database_reports.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "striplogs/point_extractors.h"
#include "diagramprograms/strat_model.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/gridding/solid_test_support.h"

namespace {

namespace fs = std::filesystem;

// Keeps every status line.
class status_lines : public status_panel {
public:
    status_lines()
        : previous_(current_status_monitor)
    {
        monitor_.SetPanel(this);
        current_status_monitor = &monitor_;
    }
    ~status_lines() override { current_status_monitor = previous_; }
    void set_caption(const std::string& text) override { captions.push_back(text); }
    std::string caption() const override { return captions.empty() ? std::string() : captions.back(); }
    void repaint_now() override {}
    bool has(const std::string& text) const
    {
        for (const std::string& c : captions)
            if (c == text) return true;
        return false;
    }
    std::vector<std::string> captions;

private:
    TStatusMonitor monitor_;
    TStatusMonitor* previous_;
};

struct StratModel : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::unique_ptr<status_lines> status;
    // The builder's own reports go to the context; the rules are handed in.
    collecting_run_context context;
    strat_modeling_options modeling;
    std::string folder;
    project_dimension_values box;
    std::function<project_dimension_values*()> saved_dimensions;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("StratModel");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        status = std::make_unique<status_lines>();
        ini_store& s = *settings_store;
        solid_test::write_creation_options(s);
        s.write_bool("DECLUSTER", "DECLUSTER", false);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("GRIDDING", "METHOD", 8);
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 1);
        // The project box: nodes at 0 and 100 in x and y, every 10 from
        // 0 to 100 in z.
        box = {0, 100, 100, 2, 0, 100, 100, 2, 0, 100, 10, 11};
        saved_dimensions = core_hooks().project_dimensions.current;
        core_hooks().project_dimensions.current = [this] { return &box; };
        // Listed by G-Value: Sand, Clay, Rock, then Gravel, whose contacts
        // lie in two holes only. E is disabled and would spoil every
        // surface.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 0, 0, 100, 100, 1, 1), (2, 'B', 100, 0, 100, 100, 1, 1), (3, 'C', 0, 100, 100, 100, 1, 1), "
            "(4, 'D', 100, 100, 100, 100, 1, 1), (5, 'E', 50, 50, 100, 100, 0, 1);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (3, 'Sand', 10, 1), "
            "(1, 'Clay', 20, 0), (2, 'Rock', 30, 1), (4, 'Gravel', 40, 1);"
            // Sand 0-10 everywhere; Clay 10-40, in D 30-25 (its top below
            // its base); Rock 40-100, in D 45-100; Gravel only in A and B.
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES "
            "(1, 3, 0, 10), (2, 3, 0, 10), (3, 3, 0, 10), (4, 3, 0, 10), (5, 3, 50, 60), "
            "(1, 1, 10, 40), (2, 1, 10, 40), (3, 1, 10, 40), (4, 1, 30, 25), (5, 1, 60, 70), "
            "(1, 2, 40, 100), (2, 2, 40, 100), (3, 2, 40, 100), (4, 2, 45, 100), (5, 2, 70, 80), "
            "(1, 4, 100, 100), (2, 4, 100, 100);");
    }
    void TearDown() override
    {
        status.reset();
        messages.reset();
        control_points.clear();
        core_hooks().project_dimensions.current = saved_dimensions;
        project_test::end_data_module();
    }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    std::unique_ptr<db_record_set> units() { return dm->OpenStratTypes(1, "G-Value"); }
    std::string grid_file(const std::string& unit, const std::string& word)
    {
        return folder + "/" + unit + "_" + word + ".grd";
    }
    // The four nodes (0,0), (1,0), (0,1), (1,1): holes A, B, C, D.
    std::vector<double> nodes(const std::string& unit, const std::string& word)
    {
        grid_object g;
        EXPECT_FALSE(g.load_from_file(grid_file(unit, word))) << unit << word;
        if (g.ncols != 2 || g.nrows != 2) return {};
        return {g.get_node(0, 0), g.get_node(1, 0), g.get_node(0, 1), g.get_node(1, 1)};
    }
    void write_grid(const std::string& file, double value, int32_t columns = 2)
    {
        grid_object g;
        g.set_dimensions({0, 100, 100.0 / (columns - 1), columns, 0, 100, 100, 2});
        g.initialize(value);
        ASSERT_FALSE(g.save_to_file(file));
    }
    // A status line of the builder.
    bool said(const std::string& text) const
    {
        for (const std::string& t : context.texts(report_severity::status))
            if (t == text) return true;
        return false;
    }
    bool error_said(const std::string& text) const
    {
        for (const std::string& t : context.texts(report_severity::error))
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
    bool box_said(const std::string& text) const
    {
        for (const std::string& t : messages->texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

using V = std::vector<double>;

// A step over one unit that was done, with no failure.
bool step_done(const io_result<bool>& step) { return step.ok() && step.value; }

TEST_F(StratModel, ContactsOfOneUnitInEveryMode)
{
    struct row {
        int mode;
        std::vector<double> z;  // A, B, C, D
    };
    // Clay: top 10 (elevation 90), base 40 (60); in D top 30, base 25.
    const row cases[] = {{1, {10, 10, 10, 30}}, {2, {90, 90, 90, 70}}, {3, {60, 60, 60, 75}}, {4, {30, 30, 30, 5}}};
    for (const row& c : cases) {
        point_extents e;
        ASSERT_TRUE(extract_strat_points(1, c.mode, e)) << c.mode;
        ASSERT_EQ(control_points.size(), 4u) << c.mode;
        const double xs[] = {0, 100, 0, 100}, ys[] = {0, 0, 100, 100};
        for (std::size_t n = 0; n < 4; ++n) {
            EXPECT_DOUBLE_EQ(control_points[n].x, xs[n]);
            EXPECT_DOUBLE_EQ(control_points[n].y, ys[n]);
            EXPECT_NEAR(control_points[n].z, c.z[n], 1e-9) << c.mode << " hole " << n;
        }
        EXPECT_NEAR(e.zmin, *std::min_element(c.z.begin(), c.z.end()), 1e-9);
        EXPECT_NEAR(e.zmax, *std::max_element(c.z.begin(), c.z.end()), 1e-9);
    }
    // A unit that occurs twice in a hole gives two points there.
    sql("INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 4, 90, 95);");
    point_extents e;
    ASSERT_TRUE(extract_strat_points(4, 3, e));
    ASSERT_EQ(control_points.size(), 3u);
    // In a hole the occurrences come by depth.
    EXPECT_DOUBLE_EQ(control_points[0].z, 5);
    EXPECT_DOUBLE_EQ(control_points[1].z, 0);
    EXPECT_DOUBLE_EQ(e.zmax, 5);
    // Nothing found: the unit is named and the points are gone.
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (9, 'Void', 90, 1);");
    e.xmin = 7;
    EXPECT_FALSE(extract_strat_points(9, 2, e));
    EXPECT_TRUE(control_points.empty());
    EXPECT_EQ(e.xmin, 7);
    EXPECT_TRUE(box_said("No points located for Void stratigraphy."));
}

TEST_F(StratModel, SurfacesTruncationAndTooFewContacts)
{
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    EXPECT_EQ(last_grid_dimensions().ncols, 2);
    EXPECT_EQ(last_grid_dimensions().nrows, 2);
    // The collars of the enabled holes are the points the dimensions come
    // from.
    EXPECT_EQ(last_gridding_points().size(), 4u);
    // A stale base of Gravel from an earlier build is not touched when its
    // top cannot be made.
    write_grid(grid_file("Gravel", "Base"), 1);
    const auto list = units();
    ASSERT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100}));
    EXPECT_EQ(nodes("Sand", "Base"), (V{90, 90, 90, 90}));
    EXPECT_EQ(nodes("Clay", "Top"), (V{90, 90, 90, 70}));
    // D's base (75) lay above its top (70): truncated to zero thickness.
    EXPECT_EQ(nodes("Clay", "Base"), (V{60, 60, 60, 70}));
    EXPECT_EQ(nodes("Rock", "Top"), (V{60, 60, 60, 55}));
    EXPECT_EQ(nodes("Rock", "Base"), (V{0, 0, 0, 0}));
    EXPECT_TRUE(said("Unable to generate surface for Gravel superface.  Only 2 point(s)."));
    EXPECT_TRUE(said("Truncating Clay ..."));
    EXPECT_FALSE(fs::exists(grid_file("Gravel", "Top")));
    EXPECT_EQ(nodes("Gravel", "Base"), (V{1, 1, 1, 1}));
    // Without onlap no unit was onlapped.
    EXPECT_FALSE(said("Done with onlapping."));
}

TEST_F(StratModel, TruncationMakesAMissingTopMissingBelow)
{
    grid_object top, base;
    top.set_dimensions({0, 100, 100, 2, 0, 100, 100, 2});
    top.initialize(50);
    top.set_node(1, 1, -1e27);  // missing
    top.set_node(0, 1, 10);     // below the base
    ASSERT_FALSE(top.save_to_file(grid_file("Sand", "Top")));
    base.set_dimensions({0, 100, 100, 2, 0, 100, 100, 2});
    base.initialize(20);
    base.set_node(1, 0, -1e27);  // a missing base stays missing
    ASSERT_FALSE(base.save_to_file(grid_file("Sand", "Base")));
    const auto list = units();
    ASSERT_TRUE(step_done(strat_model_builder::truncate_unit(3, *list, context)));
    EXPECT_EQ(nodes("Sand", "Base"), (V{20, -1e27, 10, -1e27}));
    // A unit without its grid files, or absent from the list.
    EXPECT_FALSE(step_done(strat_model_builder::truncate_unit(2, *list, context)));
    EXPECT_FALSE(step_done(strat_model_builder::truncate_unit(77, *list, context)));
}

TEST_F(StratModel, OnlapLaysEveryUnitOntoTheOneBelow)
{
    modeling.onlap = true;
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    ASSERT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    // Rock is onlapped first onto nothing below it that has a top
    // (Gravel has none); then Clay onto Rock's top, and Sand onto Clay's.
    EXPECT_EQ(nodes("Clay", "Top"), (V{90, 90, 90, 70}));
    EXPECT_EQ(nodes("Clay", "Base"), (V{60, 60, 60, 55}));
    EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100}));
    EXPECT_EQ(nodes("Sand", "Base"), (V{90, 90, 90, 70}));
    EXPECT_EQ(nodes("Rock", "Base"), (V{0, 0, 0, 0}));
    const std::string done = "Onlapping " + grid_file("Sand", "Top") + " & " + grid_file("Sand", "Base") + " onto " +
                             grid_file("Clay", "Top") + " ...";
    EXPECT_TRUE(said(done));

    // Where the unit below rises above a top, the top rises too; a
    // missing node below makes the base missing.
    grid_object clay;
    ASSERT_FALSE(clay.load_from_file(grid_file("Clay", "Top")));
    clay.set_node(0, 0, 120);
    clay.set_node(1, 0, -1e27);
    ASSERT_FALSE(clay.save_to_file(grid_file("Clay", "Top")));
    ASSERT_TRUE(step_done(strat_model_builder::onlap_unit(3, *list, context)));
    EXPECT_EQ(nodes("Sand", "Top"), (V{120, 100, 100, 100}));
    EXPECT_EQ(nodes("Sand", "Base"), (V{120, -1e27, 90, 70}));
    // The last unit has nothing to lie on.
    EXPECT_FALSE(step_done(strat_model_builder::onlap_unit(4, *list, context)));
}

TEST_F(StratModel, OnlapRefusesGridsOnAnotherLattice)
{
    struct row {
        const char* what;
        int sand_base_columns, clay_top_columns;
        const char* box;
    } cases[] = {
        {"base", 3, 2, "Onlap Error: Upper grid and lower grid have different dimensions."},
        {"constraint", 2, 3, "Onlap Error: Upper grid and constraining grid have different dimensions."},
    };
    const auto list = units();
    for (const row& c : cases) {
        write_grid(grid_file("Sand", "Top"), 100);
        write_grid(grid_file("Sand", "Base"), 90, c.sand_base_columns);
        write_grid(grid_file("Clay", "Top"), 95, c.clay_top_columns);
        context.reports.clear();
        EXPECT_TRUE(step_done(strat_model_builder::onlap_unit(3, *list, context))) << c.what;
        EXPECT_TRUE(error_said(c.box)) << c.what;
        EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100})) << c.what;
    }
    // A missing file: nothing happens.
    fs::remove(grid_file("Clay", "Top"));
    EXPECT_FALSE(step_done(strat_model_builder::onlap_unit(3, *list, context)));
}

TEST_F(StratModel, AStaleGridOnAnotherLatticeIsToldButFailsNoModelling)
{
    // Gravel has too few contacts, so its top from an earlier build, on
    // another lattice, stays: Rock cannot be onlapped onto it. That is an
    // error told, the unit left as it was, and the modelling still done.
    write_grid(grid_file("Gravel", "Top"), 5, 3);
    modeling.onlap = true;
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    EXPECT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    EXPECT_EQ(context.texts(report_severity::error),
              std::vector<std::string>{"Onlap Error: Upper grid and constraining grid have different dimensions."});
    EXPECT_EQ(nodes("Rock", "Base"), (V{0, 0, 0, 0}));
    EXPECT_EQ(nodes("Clay", "Base"), (V{60, 60, 60, 55}));
}

TEST_F(StratModel, BaseplateGivesTheChosenUnitAFlatBase)
{
    modeling.baseplate = true;
    modeling.baseplate_unit = 2;
    modeling.baseplate_elevation = 5;
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    ASSERT_TRUE(step_done(strat_model_builder::grid_unit_surfaces(2, 2, *list, modeling, true, last_grid_dimensions(), context)));
    EXPECT_EQ(nodes("Rock", "Base"), (V{5, 5, 5, 5}));
    // Not allowed by the caller: the base contacts are gridded.
    ASSERT_TRUE(step_done(strat_model_builder::grid_unit_surfaces(2, 2, *list, modeling, false, last_grid_dimensions(), context)));
    EXPECT_EQ(nodes("Rock", "Base"), (V{0, 0, 0, 0}));
    // Upper and lower units differ: the top of the one, the base of the
    // other.
    ASSERT_TRUE(step_done(strat_model_builder::grid_unit_surfaces(3, 1, *list, modeling, true, last_grid_dimensions(), context)));
    EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100}));
    EXPECT_EQ(nodes("Clay", "Base"), (V{60, 60, 60, 75}));
    EXPECT_FALSE(step_done(strat_model_builder::grid_unit_surfaces(77, 77, *list, modeling, true, last_grid_dimensions(), context)));
}

TEST_F(StratModel, AUnitGridThatCannotBeWrittenFailsTheModellingAndIsNamed)
{
    // A folder where Rock's flat base goes: the plate cannot be saved. The
    // other units are modelled all the same, and the outcome fails with
    // the reason told once as an error.
    modeling.baseplate = true;
    modeling.baseplate_unit = 2;
    fs::create_directory(grid_file("Rock", "Base"));
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    EXPECT_TRUE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context).failed());
    const std::vector<std::string> errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(grid_file("Rock", "Base")), std::string::npos) << errors[0];
    // The step itself gives back its failure, told already.
    context.reports.clear();
    const io_result<bool> plate = strat_model_builder::grid_unit_surfaces(2, 2, *list, modeling, true, last_grid_dimensions(), context);
    EXPECT_FALSE(plate.ok());
    EXPECT_TRUE(plate.error.text.empty());
    EXPECT_EQ(context.texts(report_severity::error).size(), 1u);
    EXPECT_EQ(nodes("Clay", "Base"), (V{60, 60, 60, 70}));
    // The build fails too.
    context.reports.clear();
    EXPECT_TRUE(strat_model_builder::build_strat_model(true, folder + "/strat.mod", modeling, context).failed());
    EXPECT_EQ(context.texts(report_severity::error).size(), 1u);
    // Without the folder in the way both succeed.
    fs::remove(grid_file("Rock", "Base"));
    context.reports.clear();
    EXPECT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    EXPECT_TRUE(context.texts(report_severity::error).empty());
}

TEST_F(StratModel, SubfaceWithTooFewContacts)
{
    // Sand's top from four holes, Gravel's base from two: a new top and no
    // base (the old one deleted).
    write_grid(grid_file("Gravel", "Base"), 1);
    write_grid(grid_file("Sand", "Top"), 1);
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    EXPECT_FALSE(step_done(strat_model_builder::grid_unit_surfaces(3, 4, *list, modeling, true, last_grid_dimensions(), context)));
    EXPECT_TRUE(said("Unable to generate surface for Gravel subface.  Only 2 point(s)."));
    EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100}));
    EXPECT_FALSE(fs::exists(grid_file("Gravel", "Base")));
}

TEST_F(StratModel, UnitGridFilesAreFoundWhateverTheirCase)
{
    EXPECT_EQ(strat_model_builder::unit_grid_file("Sand", "Top"), grid_file("Sand", "Top"));
    // Characters a file name cannot hold are dropped.
    EXPECT_EQ(strat_model_builder::unit_grid_file("Sa/nd:", "Base"), grid_file("Sand", "Base"));
    write_grid(folder + "/sand_top.grd", 1);
    EXPECT_EQ(strat_model_builder::unit_grid_file("Sand", "Top"), folder + "/sand_top.grd");
}

TEST_F(StratModel, NamesThatCleanToOneFileNameGetFilesOfTheirOwn)
{
    // In StratTypeId order: Sand (3) keeps its name, so SAND (12) differs
    // only in case and takes "_2"; Sand/Clay (10) loses its "/" and keeps
    // it, so SandClay (11) takes "_2".
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (10, 'Sand/Clay', 50, 1), "
        "(11, 'SandClay', 60, 1), (12, 'SAND', 70, 1);");
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    const auto list = units();
    ASSERT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    const struct {
        const char* unit;
        const char* file;
    } rows[] = {
        {"Sand", "Sand_Top.grd"},
        {"SAND", "SAND_2_Top.grd"},
        {"Sand/Clay", "SandClay_Top.grd"},
        {"SandClay", "SandClay_2_Top.grd"},
        {"Clay", "Clay_Top.grd"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(fs::path(strat_model_builder::unit_grid_file(r.unit, "Top")).filename().string(), r.file) << r.unit;
    // The log says which files hold the renamed units.
    EXPECT_TRUE(said("SAND: grids SAND_2_Top.grd and SAND_2_Base.grd"));
    EXPECT_TRUE(said("SandClay: grids SandClay_2_Top.grd and SandClay_2_Base.grd"));
    EXPECT_FALSE(said("Sand/Clay: grids SandClay_Top.grd and SandClay_Base.grd"));
    // Sand's own grids are still its own.
    EXPECT_EQ(nodes("Sand", "Top"), (V{100, 100, 100, 100}));
}

TEST_F(StratModel, BuildFillsTheSolidModelWithTheUnits)
{
    struct row {
        const char* what;
        bool fill;
    } cases[] = {{"filled", true}, {"empty", false}};
    for (const row& c : cases) {
        const std::string model_file = folder + "/strat.mod";
        ASSERT_FALSE(strat_model_builder::build_strat_model(c.fill, model_file, modeling, context)) << c.what;
        solid_model_object m;
        ASSERT_FALSE(m.load_from_file(model_file)) << c.what;
        // The lattice is the project box's.
        ASSERT_EQ(m.nx, 2);
        ASSERT_EQ(m.ny, 2);
        ASSERT_EQ(m.nz, 11);
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t j = 0; j < 2; ++j)
                for (int32_t k = 0; k < 11; ++k) {
                    const double z = 10.0 * k;
                    const bool d = i == 1 && j == 1;
                    // Worked from the contacts: Sand 90-100, Clay 60-90 (D
                    // 70-70), Rock 0-60 (D 0-55); a voxel on a shared
                    // surface holds the upper unit. D at 60 lies in no
                    // unit (between Clay's 70 and Rock's 55).
                    float want = 30;
                    if (z >= 90) want = 10;
                    else if (!d && z >= 60) want = 20;
                    else if (d && z == 70) want = 20;
                    else if (d && z > 55) want = 0;
                    if (!c.fill) want = 0;
                    EXPECT_EQ(m.get_node(i, j, k), want) << c.what << " " << i << j << " z " << z;
                }
    }
    // Gravel's grids never existed.
    EXPECT_TRUE(said("Gravel does not exist in this project."));
}

TEST_F(StratModel, FillTakesTheGridsAtEachVoxelsOwnPlace)
{
    // Sand has no contacts, so the build keeps the grids given here, on a
    // wider and finer lattice than the model's 2 x 2 nodes on the holes:
    // x from -100 every 100 (4 columns), y every 50 (3 rows). Its top is
    // 100, but 80 at D (100, 100); its base 60. Each model column must take
    // the node at its own x and y: grid node (1, 1) lies at (0, 50), where
    // the top is 100.
    sql("DELETE FROM Stratigraphy WHERE StratTypeId = 3;");
    grid_object top, base;
    top.set_dimensions({-100, 200, 100, 4, 0, 100, 50, 3});
    base.set_dimensions({-100, 200, 100, 4, 0, 100, 50, 3});
    top.initialize(100);
    top.set_node(2, 2, 80);
    base.initialize(60);
    ASSERT_FALSE(top.save_to_file(grid_file("Sand", "Top")));
    ASSERT_FALSE(base.save_to_file(grid_file("Sand", "Base")));
    const std::string model_file = folder + "/strat.mod";
    ASSERT_FALSE(strat_model_builder::build_strat_model(true, model_file, modeling, context));
    solid_model_object m;
    ASSERT_FALSE(m.load_from_file(model_file));
    ASSERT_EQ(m.nx, 2);
    ASSERT_EQ(m.ny, 2);
    // At 90 Sand everywhere but at D, where no unit reaches (Clay's top
    // is 70 there); at 70 Sand at D too.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            const bool d = i == 1 && j == 1;
            EXPECT_EQ(m.get_node(i, j, 9), d ? 0.0f : 10.0f) << i << j;
            EXPECT_EQ(m.get_node(i, j, 7), 10.0f) << i << j;
        }
    // Grids of other counts than the model's are no failure.
    EXPECT_FALSE(box_said("node failure"));
}

TEST_F(StratModel, BuildExtentsComeFromTheTopContacts)
{
    // Without fixed dimensions the model spans the top contacts of the
    // units that have them, also of those with too few for a surface:
    // x and y 0 to 100, z 0 (Gravel in A and B) to 100.
    settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
    // A unit without any contact stops nothing.
    sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (9, 'Void', 5, 1);");
    // A model file in a folder that does not exist goes to the project.
    ASSERT_FALSE(strat_model_builder::build_strat_model(false, folder + "/missing/strat.mod", modeling, context));
    solid_model_object m;
    ASSERT_FALSE(m.load_from_file(folder + "/strat.mod"));
    EXPECT_DOUBLE_EQ(m.x_min, 0);
    EXPECT_DOUBLE_EQ(m.y_min, 0);
    EXPECT_DOUBLE_EQ(m.z_min, 0);
    EXPECT_GE(m.x_max, 100);
    EXPECT_GE(m.z_max, 100);
    EXPECT_TRUE(box_said("No points located for Void stratigraphy."));
    EXPECT_TRUE(fs::exists(grid_file("Rock", "Base")));
}

} // namespace

namespace {

// Three holes, A (0, 0), B (200, 0) and C (0, 200), on a lattice of 3 x 3
// nodes 100 apart; the channel (5 m thick in A and B) is not logged in C.
struct LackingUnit : StratModel {
    void SetUp() override
    {
        StratModel::SetUp();
        box = {0, 200, 100, 3, 0, 200, 100, 3, 0, 100, 10, 11};
        sql("DELETE FROM Stratigraphy; DELETE FROM StratType; DELETE FROM Location;"
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 0, 0, 100, 100, 1, 1), (2, 'B', 200, 0, 100, 100, 1, 1), (3, 'C', 0, 200, 100, 100, 1, 1);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], ShowInLegend) VALUES (1, 'Soil', 1, 1), "
            "(2, 'Channel', 2, 1), (3, 'Till', 3, 1);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES "
            "(1, 1, 0, 5), (2, 1, 0, 5), (3, 1, 0, 5), (1, 2, 5, 10), (2, 2, 5, 10), "
            "(1, 3, 10, 100), (2, 3, 10, 100), (3, 3, 5, 100);");
    }
    double thickness(int column, int row)
    {
        grid_object top, base;
        EXPECT_FALSE(top.load_from_file(grid_file("Channel", "Top")));
        EXPECT_FALSE(base.load_from_file(grid_file("Channel", "Base")));
        return top.get_node(column, row) - base.get_node(column, row);
    }
};

TEST_F(LackingUnit, TwoHolesAreTooFewForTheUnitUntilTheFillGivesTheThirdNoThickness)
{
    const auto list = units();
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    ASSERT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    EXPECT_TRUE(said("Unable to generate surface for Channel superface.  Only 2 point(s)."));
    EXPECT_FALSE(fs::exists(grid_file("Channel", "Top")));

    // The fill gives C the channel at the top of the till, with no
    // thickness; the unit then pinches out from A and B towards C.
    report_lines lines;
    FillStratigraphy(*dm, true, lines);
    ASSERT_EQ(dm->RefreshDatabase(), 1);
    ASSERT_TRUE(strat_model_builder::prepare_borehole_gridding(program_run_context()).has_value());
    ASSERT_FALSE(strat_model_builder::apply_strat_modeling(modeling, true, *list, last_grid_dimensions(), context));
    EXPECT_DOUBLE_EQ(thickness(0, 0), 5.0);
    EXPECT_DOUBLE_EQ(thickness(2, 0), 5.0);
    EXPECT_DOUBLE_EQ(thickness(0, 2), 0.0);
    // Away from the holes each node takes its nearest hole's (gridding
    // method 8): none next to C, the channel's thickness next to B.
    EXPECT_DOUBLE_EQ(thickness(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(thickness(2, 1), 5.0);
}

} // namespace
