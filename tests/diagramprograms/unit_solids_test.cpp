// The unit solids: weighted sampling and smoothing of profiles, panel
// strips hung between two grids (split where a sample is missing), the
// names of clipped grids, and a unit's solid group with its volume and
// mass in a scene that validates against the DTD.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/unit_solids.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"

namespace {

namespace fs = std::filesystem;
using unit_grids_test::lattice;
using unit_grids_test::triangle_list_sizes;
using unit_grids_test::vertex_z;

// Checks the building of a unit's solid from the bottom up: single grid samples, smoothing,
// clipped names and node clipping as plain tests, then strips and whole solids on a project
// fixture. The scene tests keep one order: grids are made or saved, a v3d_object is opened, an
// e1_object writes, and finished_lines closes and validates the scene before its text is searched.
// The e1_object calls are not handed the scene, so it has to be open before they run. Expected
// numbers are worked by hand from small lattices, so changing a lattice means working them out
// again.
constexpr double M = NULL_NODE;

// 3 x 3 nodes at spacing 10 from the origin: node (i, j) = 10 i + 100 j.
grid_object ramp_grid() { return lattice(3, 3, 0, 0, 10, 10, [](int i, int j) { return 10.0 * i + 100.0 * j; }); }

// A sample needs its nearest node defined; after that, missing neighbours just drop out of the
// weighted mean. At (5, 0) the weights are 0.04, 0.04, 0.008 and 0.008, so the mean is 2.08 /
// 0.096 = 21.67; without the node of 110 it is 1.2 / 0.088 = 13.64. This differs from
// grid_value_weighted, which still gives a value when the nearest node is missing. On a node the
// distance is zero, so the node's own value is expected rather than a division by it.
TEST(UnitSolidSampling, WeightedSamplesAgainstHandWorkedMeans)
{
    grid_object g = ramp_grid();
    grid_object holed = ramp_grid();
    holed.set_node(1, 1, M);
    grid_object corner_missing = ramp_grid();
    corner_missing.set_node(0, 0, M);
    struct row {
        const char* what;
        grid_object* grid;
        double x, y, expected;
    } rows[] = {
        // 1/d2 weights of the four nodes 0, 10, 100, 110 at d2 25, 25, 125, 125.
        {"between four nodes", &g, 5, 0, 21.666666666666668},
        {"on a node", &g, 10, 10, 110},
        {"a missing neighbour is left out", &holed, 5, 0, 13.636363636363638},
        {"the nearest node missing", &corner_missing, 4, 0, M},
        // Within half a spacing of the edge the edge node is the nearest;
        // further out the grid holds no value.
        // 1/d2 weights of the nodes 0, 10, 100, 110 at d2 16, 196, 116, 296.
        {"just outside the west edge", &g, -4, 0, 16.139360542389078},
        {"past half a spacing west", &g, -6, 0, M},
        {"far north-east", &g, 500, 500, M},
        {"past half a spacing north", &g, 10, 26, M},
    };
    for (const row& r : rows) EXPECT_NEAR(sample_grid_weighted(*r.grid, r.x, r.y), r.expected, 1e-9) << r.what;
}

// Each pass replaces an inner sample by the mean of the defined values among itself and its two
// neighbours, and the end samples stay put. A gap with a defined neighbour is therefore filled:
// between 3 and 6 it becomes 4.5. A pass has to read the values of the pass before, not those it
// has just written: 0, 0, 9, 0, 0 gives 0, 3, 3, 3, 0 and then 0, 2, 3, 2, 0, while updating in
// place would already make the middle 4 in the first pass.
TEST(UnitSolidSampling, SmoothingLeavesMissingValuesOutOfTheMean)
{
    struct row {
        const char* what;
        std::vector<double> z;
        int passes;
        std::vector<double> expected;
    } rows[] = {
        {"one pass over a gap", {0, 3, M, 6, 9}, 1, {0, 1.5, 4.5, 7.5, 9}},
        {"two passes use the previous pass", {0, 0, 9, 0, 0}, 2, {0, 2, 3, 2, 0}},
        {"two samples do not change", {4, 8}, 3, {4, 8}},
        {"no defined value stays missing", {M, M, M}, 1, {M, M, M}},
        {"no passes", {0, 9, 0}, 0, {0, 9, 0}},
    };
    for (const row& r : rows) {
        profile_samples s;
        for (std::size_t i = 0; i < r.z.size(); ++i) s.push_back({double(i), 7, r.z[i]});
        // A new context for each row, so the status lines compared below come from this row's
        // passes alone.
        collecting_run_context context;
        smooth_profile(s, r.passes, context);
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i].z, r.expected[i], 1e-12) << r.what << " sample " << i;
            EXPECT_EQ(s[i].x, double(i)) << r.what;
        }
        // One status line a pass, also where there is nothing to smooth.
        std::vector<std::string> passes;
        for (int p = 1; p <= r.passes; ++p) passes.push_back("Smoothing: Pass #" + std::to_string(p));
        EXPECT_EQ(context.texts(report_severity::status), passes) << r.what;
    }
}

// The search ignores case and keeps the extension as it was typed. It looks at the file name only,
// so the .grd of a folder such as old.grd is passed over, and a name without the extension gets
// the suffix at its end.
TEST(UnitSolidSampling, ClippedNamesGoInFrontOfTheFirstGrdOfTheFileName)
{
    const struct {
        const char* file;
        const char* expected;
    } rows[] = {
        {"/p/Sand_Top.grd", "/p/Sand_Top_clipped.grd"},
        {"/p/Sand_TOP.GRD", "/p/Sand_TOP_clipped.GRD"},
        {"/p/a.grd.grd", "/p/a_clipped.grd.grd"},
        {"/p/old.grd/Sand_Base.grd", "/p/old.grd/Sand_Base_clipped.grd"},
        {"/p/noext", "/p/noext_clipped"},
    };
    for (const auto& r : rows) EXPECT_EQ(clipped_grid_name(r.file), r.expected) << r.file;
}

// A node is clipped, set to missing in both grids, when its thickness is below the cutoff. The
// result tells whether a node counted as thin, not whether a value changed: two missing values
// differ by 0, which is below 0.1 but not below 0. A node missing on one side does not count, and
// its other side keeps its value.
TEST(UnitSolidSampling, ClippingCountsNodesMissingInBothGrids)
{
    struct row {
        const char* what;
        double top, base, cutoff;
        bool clipped;
    } rows[] = {
        {"thin node", 10, 9.5, 1, true},
        {"thick node", 10, 5, 1, false},
        {"both missing at a positive cutoff", M, M, 0.1, true},
        {"both missing at cutoff 0", M, M, 0, false},
        {"one side missing", 10, M, 1, false},
    };
    for (const row& r : rows) {
        // Node (1, 0) is 100 thick in each row, so it must come through whatever happens to the
        // node under test.
        grid_object top = lattice(2, 1, 0, 0, 1, 1, [&](int i, int) { return i == 0 ? r.top : 100.0; });
        grid_object base = lattice(2, 1, 0, 0, 1, 1, [&](int i, int) { return i == 0 ? r.base : 0.0; });
        EXPECT_EQ(clip_thin_nodes(top, base, r.cutoff), r.clipped) << r.what;
        // Both sides are missing afterwards either because the node was clipped or because it came
        // in that way, as in the row with cutoff 0.
        EXPECT_EQ(is_null_value(top.get_node(0, 0)) && is_null_value(base.get_node(0, 0)),
                  r.clipped || (is_null_value(r.top) && is_null_value(r.base)))
            << r.what;
        EXPECT_EQ(top.get_node(1, 0), 100.0) << r.what;
    }
}

// Adds two units and an open unit table to the scene fixture. The context gathers messages over a
// whole test, so a test that makes several calls finds the messages of all of them in it.
struct UnitSolids : unit_grids_test::UnitGridsFixture {
    std::unique_ptr<db_record_set> units;
    collecting_run_context context;

    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        // Sand (G 10) over Clay (G 20); Clay has no density.
        sql("INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
            "PatternThick, Density, ShowInLegend) VALUES (1, 'Sand', 10, 255, 0, 3, 2.5, 1, 2.0, 1), "
            "(2, 'Clay', 20, 65280, 0, 4, 2.5, 1, NULL, 1);");
        // Opened after the insert, so that the record set holds both units.
        units = dm->OpenStratTypes(1, "G-Value");
    }
    void TearDown() override
    {
        // The record set is let go before the base class resets the services it was opened from.
        units.reset();
        UnitGridsFixture::TearDown();
    }
    std::string unit_file(const std::string& name) { return project_folder() + "/" + name + ".grd"; }
    // A failed ASSERT leaves only this helper: the test is marked as failed but runs on without
    // the grid.
    void save(const std::string& name, grid_object g) { ASSERT_FALSE(g.save_to_file(unit_file(name))); }
    // Sand's top at 100 and base at 90 over 3 x 3 nodes 10 apart, the base
    // at 99.5 in the south-west corner and both missing in the north-east.
    void write_sand()
    {
        // These numbers fix the volume expected below: seven nodes of 10 and one of 0.5 make 70.5,
        // times a cell of 100 gives 7050. The north-east node adds nothing.
        save("Sand_Top", lattice(3, 3, 0, 0, 10, 10, [](int i, int j) { return i == 2 && j == 2 ? M : 100.0; }));
        save("Sand_Base", lattice(3, 3, 0, 0, 10, 10, [](int i, int j) {
                 return i == 2 && j == 2 ? M : i == 0 && j == 0 ? 99.5 : 90.0;
             }));
    }
    // Drawn, with no failure to give back.
    static bool drawn(const io_result<bool>& solid) { return solid.ok() && solid.value; }
    // Nothing to draw is a success holding false, which is kept apart from a grid that could not
    // be read.
    static bool passed_over(const io_result<bool>& solid) { return solid.ok() && !solid.value; }
    static bool has(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
};

// Each sample gives two vertices, the top and then the base, so a list's size is twice its
// samples: 2 samples make 4 vertices and 4 make 8. The end is added even when the last step
// already falls on it, hence the repeated point at 20.
TEST_F(UnitSolids, PanelStripSamplesEveryStepAndTheEnd)
{
    // Top 100 + i, base 50, over 4 x 4 nodes 10 apart: the step is 10.
    const grid_object top = lattice(4, 4, 0, 0, 10, 10, [](int i, int) { return 100.0 + i; });
    const grid_object base = lattice(4, 4, 0, 0, 10, 10, [](int, int) { return 50.0; });
    const TPatternFillRec fill = make_pattern(1, 255, 0, 1, 1);
    v3d_object scene;
    e1_object e1;
    // Shorter than a step: the start and the end only.
    EXPECT_TRUE(e1.write_panel_strip("Short", top, base, 0, 0, 5, 0, fill, 0));
    // An exact multiple of the step: 0, 10, 20, and the end again.
    EXPECT_TRUE(e1.write_panel_strip("Exact", top, base, 0, 0, 20, 0, fill, 0));
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_EQ(triangle_list_sizes(lines), (std::vector<int>{4, 8}));
    const std::string in_list = "         ";
    // At x 5 columns 0 and 1 weigh the same, so the top is the mean of 100 and 101.
    scene_test::expect_block(lines, {in_list + scene_test::vertex(0, 0, 100), in_list + scene_test::vertex(0, 0, 50),
                                     in_list + scene_test::vertex(5, 0, 100.5), in_list + scene_test::vertex(5, 0, 50)});
    // The fill colour 255 is pure red: red sits in the lowest byte of the number.
    EXPECT_TRUE(scene_test::contains_line(lines, "         <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>"));
}

TEST_F(UnitSolids, PanelStripIsSplitWhereASampleIsMissing)
{
    // Column 1 of the top is missing: samples at 0, 10, 20, 30 and 30.
    const grid_object top =
        lattice(4, 4, 0, 0, 10, 10, [](int i, int) { return i == 1 ? M : 100.0; });
    // The base has no hole, so a value missing on one side is enough to break the strip.
    const grid_object base = lattice(4, 4, 0, 0, 10, 10, [](int, int) { return 50.0; });
    v3d_object scene;
    e1_object e1;
    e1.write_panel_strip("Holed", top, base, 0, 0, 30, 0, make_pattern(1, 255, 0, 1, 1), 0);
    const std::vector<std::string> lines = finished_lines(scene);
    // The single sample at 0 makes no strip; 20, 30, 30 make one.
    EXPECT_EQ(triangle_list_sizes(lines), (std::vector<int>{6}));
    for (const double z : vertex_z(lines)) EXPECT_GT(z, -1e26);
}

// Samples at -10 and 40 lie a full spacing off the grids, past the half spacing an edge node
// reaches, so they count as missing and end the strip there.
TEST_F(UnitSolids, PanelStripIsDrawnOnlyWhereTheGridsLie)
{
    // Grids from x 0 to 30; the panel runs from -40 to 60: only the samples
    // at 0 ... 30 lie on them, so the strip holds those four pairs.
    const grid_object top = lattice(4, 4, 0, 0, 10, 10, [](int, int) { return 100.0; });
    const grid_object base = lattice(4, 4, 0, 0, 10, 10, [](int, int) { return 50.0; });
    v3d_object scene;
    e1_object e1;
    e1.write_panel_strip("Across", top, base, -40, 0, 60, 0, make_pattern(1, 255, 0, 1, 1), 0);
    // Wholly beyond the grids: nothing at all.
    e1.write_panel_strip("Beyond", top, base, 100, 0, 200, 0, make_pattern(1, 255, 0, 1, 1), 0);
    const std::vector<std::string> lines = finished_lines(scene);
    // One list for two calls: the panel beyond the grids did not leave even an empty one.
    EXPECT_EQ(triangle_list_sizes(lines), (std::vector<int>{8}));
}

TEST_F(UnitSolids, UnitSolidGroupHoldsSurfacesSidesAndTheVolume)
{
    write_sand();
    v3d_object scene;
    e1_object e1;
    ASSERT_TRUE(drawn(e1.write_unit_solid(1, 1, *units, false, 0, context)));
    const std::vector<std::string> lines = finished_lines(scene);
    for (const char* group : {"Sand", "Top", "Base", "Sides"})
        EXPECT_TRUE(has(lines, std::string("<GROUP Name=\"") + group + "\"")) << group;
    std::vector<std::string> strips;
    // The name of a strip stands on the line after its opening tag, so the loop stops one short of
    // the end to keep i + 1 in range.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find("<TRI_LIST") != std::string::npos) strips.push_back(lines[i + 1]);
    // Stops the test before strips is indexed; the sides are expected in the order west, north,
    // east, south.
    ASSERT_EQ(strips.size(), 4u);
    EXPECT_NE(strips[0].find("West"), std::string::npos);
    EXPECT_NE(strips[1].find("North"), std::string::npos);
    EXPECT_NE(strips[2].find("East"), std::string::npos);
    EXPECT_NE(strips[3].find("South"), std::string::npos);
    EXPECT_TRUE(has(lines, "<GRID_NAME>Sand_Top.grd</GRID_NAME>"));
    EXPECT_TRUE(has(lines, "<GRID_NAME>Sand_Base.grd</GRID_NAME>"));
    // Seven nodes 10 thick and one 0.5 thick, each of 10 x 10.
    EXPECT_TRUE(has(lines, "<INFO>Volume = " + format_real(0, 7050) + "</INFO>"));
    // The volume of 7050 times Sand's density of 2.0.
    EXPECT_TRUE(has(lines, "<INFO>Mass   = " + format_real(0, 14100) + "</INFO>"));
    for (const double z : vertex_z(lines)) EXPECT_GT(z, -1e26);
    EXPECT_FALSE(fs::exists(unit_file("Sand_Top_clipped")));
}

// At cutoff 0 no node is thin and no file is written. At 0.1 the 0.5 corner is still thick enough,
// yet the node missing in both grids counts, so the files are written. At 1 the corner is clipped
// too, which would bring the volume down to 7000 if it were taken from the clipped grids.
TEST_F(UnitSolids, ClippingWritesClippedGridsButTheVolumeIgnoresIt)
{
    struct row {
        double cutoff;
        bool written;
    } rows[] = {{0, false}, {0.1, true}, {1, true}};
    for (const row& r : rows) {
        write_sand();
        // The rows share one project folder, so files left by the row before would hide that
        // nothing was written. Removing a file that is not there is no error.
        fs::remove(unit_file("Sand_Top_clipped"));
        fs::remove(unit_file("Sand_Base_clipped"));
        v3d_object scene;
        e1_object e1;
        ASSERT_TRUE(drawn(e1.write_unit_solid(1, 1, *units, true, r.cutoff, context)));
        const std::vector<std::string> lines = finished_lines(scene);
        EXPECT_EQ(fs::exists(unit_file("Sand_Top_clipped")), r.written) << r.cutoff;
        EXPECT_EQ(fs::exists(unit_file("Sand_Base_clipped")), r.written) << r.cutoff;
        EXPECT_EQ(has(lines, "<GRID_NAME>Sand_Top_clipped.grd</GRID_NAME>"), r.written) << r.cutoff;
        EXPECT_TRUE(has(lines, "<INFO>Volume = " + format_real(0, 7050) + "</INFO>")) << r.cutoff;
        if (r.cutoff == 1) {
            grid_object clipped;
            ASSERT_FALSE(clipped.load_from_file(unit_file("Sand_Base_clipped")));
            EXPECT_TRUE(is_null_value(clipped.get_node(0, 0)));
            EXPECT_EQ(clipped.get_node(1, 0), 90.0);
        }
    }
}

// The first id picks the unit whose top, colour and density are used, the second the unit whose
// base closes the solid. Thickness keeps its sign, so crossed grids give a negative volume instead
// of being dropped.
TEST_F(UnitSolids, TwoUnitsTakeTheUpperColourAndItsDensity)
{
    // From Clay's top at 80 down to Sand's base at 90: the base lies above
    // the top at all four nodes of 10 x 10, a volume of 4 x -10 x 100.
    save("Clay_Top", lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 80.0; }));
    save("Sand_Base", lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 90.0; }));
    v3d_object scene;
    e1_object e1;
    ASSERT_TRUE(drawn(e1.write_unit_solid(2, 1, *units, false, 0, context)));
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_TRUE(has(lines, "<GROUP Name=\"Clay\""));
    EXPECT_TRUE(has(lines, "<INFO>Volume = " + format_real(0, -4000) + "</INFO>"));
    EXPECT_TRUE(has(lines, "<INFO>Mass   = missing density value</INFO>"));
    EXPECT_TRUE(has(lines, "<COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>"));
    double volume = 0, mass = 0;
    // A missing density does not make the call fail: the volume is still given, and the mass comes
    // back as the marker -1.7e308.
    ASSERT_TRUE(e1.compute_unit_volume(2, 1, volume, mass, *units, context));
    EXPECT_EQ(volume, -4000);
    EXPECT_EQ(mass, -1.7e308);
}

TEST_F(UnitSolids, AMissingGridWritesNothingAndTheVolumeWarns)
{
    save("Sand_Top", lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 80.0; }));
    v3d_object scene;
    e1_object e1;
    EXPECT_TRUE(passed_over(e1.write_unit_solid(1, 1, *units, false, 0, context)));
    // No unit has the id 9; that too is passed over without an error.
    EXPECT_TRUE(passed_over(e1.write_unit_solid(9, 1, *units, false, 0, context)));
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_FALSE(has(lines, "<GROUP Name=\"Sand\""));
    // Odd starting values show that a failed call leaves both outputs untouched.
    double volume = 7, mass = 8;
    EXPECT_FALSE(e1.compute_unit_volume(1, 1, volume, mass, *units, context));
    EXPECT_EQ(volume, 7);
    EXPECT_EQ(mass, 8);
    const std::vector<std::string> texts = context.texts(report_severity::status);
    const auto at = std::find(texts.begin(), texts.end(), "WARNING: No grid created for -");
    ASSERT_NE(at, texts.end());
    // The two file names are read from the entries after the warning, so both have to exist before
    // at[1] and at[2] are used.
    ASSERT_GE(texts.end() - at, 3);
    EXPECT_EQ(at[1], "  Sand_Top.grd or");
    EXPECT_EQ(at[2], "  Sand_Base.grd");
}

TEST_F(UnitSolids, AGridThatDoesNotReadIsGivenBackNamedAndNothingIsWritten)
{
    write_sand();
    {
        // The inner block closes the stream, so the damaged text is on disk before the solid reads
        // it. The top grid stays readable, which shows that one bad grid is enough to keep the
        // whole group out of the scene.
        std::ofstream damaged(unit_file("Sand_Base"), std::ios::trunc);
        damaged << "DSAA\n3 3\nnot a number\n";
    }
    v3d_object scene;
    e1_object e1;
    const io_result<bool> solid = e1.write_unit_solid(1, 1, *units, false, 0, context);
    ASSERT_FALSE(solid.ok());
    EXPECT_NE(solid.error.text.find("Sand_Base.grd"), std::string::npos) << solid.error.text;
    // The caller shows it: the solid told nothing itself.
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    const std::vector<std::string> lines = finished_lines(scene);
    EXPECT_FALSE(has(lines, "<GROUP Name=\"Sand\""));
}

} // namespace
