// RESERVES_2D and IDATA_VOLUME on fixtures: a datasheet whose points sit
// on the grid nodes (closest-point gridding keeps their values, so every
// volume is worked out by hand), the filters in order with their titles,
// density on and off, distance classes, the missing polygon, the
// nothing-to-map box, and the solid steps with golden report lines.
#include "gridtools/reserves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "core/solid_model.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Rows 1 on: X, Y, thickness (1 + i + j), overburden (2 i), Cu (10 j)
// over the nodes of a 5 x 4 lattice at spacing 10.
std::vector<std::vector<std::string>> lattice_rows()
{
    // The last row, i = 4 and j = 3, is 40, 30, 8, 8, 30. The thickness values are the base of the
    // expected volumes, so changing this lattice means working out the report lines again.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            rows.push_back({std::to_string(10 * i), std::to_string(10 * j), std::to_string(1 + i + j),
                            std::to_string(2 * i), std::to_string(10 * j)});
    return rows;
}

// Runs the 2D reserves tool on the lattice with its filters off; a test switches on what it needs
// before it reads the options. The members are protected because the solid model fixture below
// builds on the same folder, store and message capture.
class Reserves : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::unique_ptr<message_scope> messages;
    std::string folder;
    // Filled before SetUp runs. The datasheet hook reads it at call time, so a test may replace it
    // up to the moment it runs the tool.
    std::vector<std::vector<std::string>> sheet = lattice_rows();
    std::vector<std::string> opened;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The global store is put aside here and moved back in TearDown, so each test works on
        // settings of its own.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        messages = std::make_unique<message_scope>();
        core_hooks().project_dimensions.datasheet = [this] {
            datasheet_cells c;
            c.row_count = int(sheet.size()) + 1;
            c.column_count = 5;
            c.cell = [this](int column, int row) -> std::string {
                // The blank entry at index 0 lets the column number, which starts at 1, index the
                // titles directly. The title of column 5 ends up in the report line "After
                // Implementing Cu Filter".
                static const char* const titles[] = {"", "X", "Y", "Thick", "OB", "Cu"};
                if (row == 0) return column >= 1 && column <= 5 ? titles[column] : "";
                if (row > int(sheet.size()) || column < 1) return "";
                const auto& r = sheet[size_t(row - 1)];
                return size_t(column) <= r.size() ? r[size_t(column - 1)] : "";
            };
            return c;
        };
        gridding_hooks().open_document = [this](const std::string& file) { opened.push_back(file); };
        ini_store& s = *settings_store;
        // Called before the other writes, so that the values set below win where both write the
        // same key.
        solid_test::write_creation_options(s);
        s.write_bool("DECLUSTER", "DECLUSTER", false);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        // Together with the gridding method these settings have to give a grid of 5 x 4 nodes at
        // spacing 10 that lie exactly on the points. If the nodes moved, the values would no
        // longer be those of the sheet and the expected volumes would not hold.
        s.write_integer("GRIDSIZE", "DIMENSIONING_METHOD", 2);
        s.write_integer("GRIDSIZE", "NODE_DENSITY", 5);
        s.write_integer("GRIDDING", "METHOD", 8);
        s.write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        s.write_bool("GRIDMAP", "2D", true);
        s.write_bool("SYMAP", "PLOT_SYMBOLS", false);
        s.write_bool("RADLAB", "PLOT_LABELS", false);
        const std::string r = "RES2D";
        s.write_integer(r, "X_COLUMN", 1);
        s.write_integer(r, "Y_COLUMN", 2);
        s.write_integer(r, "THICKNESS_COLUMN", 3);
        s.write_integer(r, "OVERBURDEN_COLUMN", 4);
        s.write_integer(r, "A_COLUMN", 5);
        // Switches off each optional step, so a report line beyond the initial model comes from a
        // setting the test itself turned on.
        for (const char* key : {"THICKNESS_FILTER", "STRIPPING_FILTER", "FILTER_A", "FILTER_B", "FILTER_C", "FILTER_D",
                                "FILTER_E", "POLYCLIP", "DISTANCE_FILTER", "VERBOSE_REPORT", "DISTANCE_REPORT",
                                "DENSITY_CONVERSION"})
            s.write_bool(r, key, false);
        s.write_bool(r, "CREATE_REPORT", true);
        s.write_string(r, "GRID_NAME", folder + "reserves.grd");
        s.write_integer(r, "DECIMALS", 1);
        s.write_string(r, "LENGTH_UNITS", "Feet");
        s.write_string(r, "MASS_UNITS", "Tons");
        // Has no effect until DENSITY_CONVERSION is true. Then a volume of 9,000.0 is reported as
        // 18,000.0 Tons with the volume in brackets.
        s.write_float(r, "DENSITY_FACTOR", 2);
        // Just the path is set. SetUp does not create the file, and the polygon test depends on it
        // being absent in its first two runs.
        s.write_string("TABLES", "POLYGON_TABLE", folder + "polygon.tab");
    }
    void TearDown() override
    {
        messages.reset();
        control_points.clear();
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // Takes the volume from the saved grid file and not from the object in memory, so it also
    // checks what was written. A read error is recorded, but the function still returns a value.
    double grid_volume(const std::string& file)
    {
        const io_result<grid_statistics> s = grid_file_statistics(file);
        EXPECT_FALSE(s.error) << s.error.text;
        return s.value.volume;
    }
    // Searches every message captured so far, not just the latest, so a text from an earlier run
    // in the same test also counts as shown.
    bool shown(const std::string& text) const
    {
        for (const std::string& t : messages->texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

// The opening of a 2D report that is not verbose. It is a plain pointer, so the tests wrap it in
// std::string before they append the expected lines.
const char* const head = "Orvane 2D Volumetric Report\n----------------------------\n\n";

TEST_F(Reserves, NoFilterReportsTheInitialVolumeAndMapsTheSameGrid)
{
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    ASSERT_TRUE(r.run());
    // The thickness values sum to 90 over cells of 10 x 10.
    EXPECT_EQ(r.report, std::string(head) + "Initial Thickness Model ..................... 9,000.0 Cubic Feet\n");
    // 90 x 100 = 9,000: with no filter on, the mapped grid must hold the same volume that the
    // report gives.
    EXPECT_DOUBLE_EQ(grid_volume(folder + "reserves.grd"), 9000);
    EXPECT_EQ(test_env::read_file(folder + "Untitled.Txt"), r.report);
    // Comparing the whole list checks that the report was opened exactly once and that nothing
    // else was.
    EXPECT_EQ(opened, std::vector<std::string>{folder + "Untitled.Txt"});
    EXPECT_FALSE(shown("nothing to map"));
    // The temporary grids are gone.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("RGR", 0), 0u) << entry.path();
}

TEST_F(Reserves, FiltersInOrderWithMassAndDistanceClasses)
{
    ini_store& s = *settings_store;
    const std::string r2 = "RES2D";
    s.write_bool(r2, "THICKNESS_FILTER", true);
    // A node equal to the cutoff stays. The nodes (0, 0), (0, 1) and (1, 0), with 1 + 2 + 2 = 5,
    // are lost and those of thickness 3 are kept, so the sum falls from 90 to 85 and the volume to
    // 8,500.
    s.write_float(r2, "THICKNESS_CUTOFF", 3);
    s.write_bool(r2, "STRIPPING_FILTER", true);
    // The ratio is above 1 where i > 1 + j, which takes six nodes: 3 + 4 + 5 + 5 + 6 + 7 = 30,
    // leaving 55. A ratio of exactly 1, as at node (2, 1) with 4 over 4, is kept.
    s.write_float(r2, "STRIPPING_CUTOFF", 1);
    s.write_bool(r2, "FILTER_A", true);
    s.write_float(r2, "FILTER_A_MIN", 10);
    // Both limits are inclusive, so the rows j = 1 and j = 2 stay. Row j = 0 is outside the range
    // too, but the two filters before it have already emptied it. Row j = 3 takes 4 + 5 + 6 + 7 +
    // 8 = 30, leaving 25.
    s.write_float(r2, "FILTER_A_MAX", 20);
    s.write_bool(r2, "DISTANCE_REPORT", true);
    // Each node coincides with a data point, so its distance is 0 and it falls in the first class
    // whatever positive limits are set. The other classes must still be printed, with zeros.
    s.write_float(r2, "PROVEN_DISTANCE", 5);
    s.write_float(r2, "PROBABLE_DISTANCE", 10);
    s.write_float(r2, "INFERRED_DISTANCE", 20);
    // Changes two things: the report lines lead with mass, and the saved grid holds mass instead
    // of thickness.
    s.write_bool(r2, "DENSITY_CONVERSION", true);
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    ASSERT_TRUE(r.run());
    // Thickness: the nodes of 1 and 2 (sum 5) go. Stripping: overburden /
    // thickness above 1 where 2 i > 1 + i + j (sum 30 more). Cu outside
    // 10 to 20: the row j = 3 (sum 30). Every node is a point: all proven.
    EXPECT_EQ(r.report, std::string(head) +
                            "Initial Thickness Model ..................... 18,000.0 Tons (9,000.0 Cubic Feet)\n"
                            "After Applying Thickness Filter ............. 17,000.0 Tons (8,500.0 Cubic Feet)\n"
                            "After Implementing Stripping Ratio Filter ... 11,000.0 Tons (5,500.0 Cubic Feet)\n"
                            "After Implementing Cu Filter ................ 5,000.0 Tons (2,500.0 Cubic Feet)\n"
                            "\n"
                            "Distance-Qualified Reserves\n"
                            "---------------------------\n"
                            "\n"
                            "   Proven Reserves ..... 5,000.0 Tons (2,500.0 Cubic Feet)\n"
                            "   Probable Reserves ... 0.0 Tons (0.0 Cubic Feet)\n"
                            "   Inferred Reserves ... 0.0 Tons (0.0 Cubic Feet)\n"
                            "   Unclassified ........ 0.0 Tons (0.0 Cubic Feet)\n");
    // Each node now holds the mass of its cell: (1 + 1 + 1) x 2 x 100 at
    // node (1, 1); node (3, 2) kept 6; node (4, 3) went with j = 3.
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "reserves.grd"));
    EXPECT_DOUBLE_EQ(g.nodes[1][1], 600);
    EXPECT_DOUBLE_EQ(g.nodes[3][2], 1200);
    EXPECT_DOUBLE_EQ(g.nodes[4][3], 0);
}

TEST_F(Reserves, StrippingCutoffZeroKeepsOnlyBareOrEmptyNodes)
{
    ini_store& s = *settings_store;
    s.write_bool("RES2D", "STRIPPING_FILTER", true);
    // Only a ratio of 0 passes. Each column from i = 1 on has an overburden of at least 2, so its
    // nodes go, and the sum of 10 left in column 0 gives 1,000.
    s.write_float("RES2D", "STRIPPING_CUTOFF", 0);
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    ASSERT_TRUE(r.run());
    // Overburden 0 only in the column i = 0: thickness 1 + 2 + 3 + 4.
    EXPECT_NE(r.report.find("After Implementing Stripping Ratio Filter ... 1,000.0 Cubic Feet\n"), std::string::npos)
        << r.report;
}

TEST_F(Reserves, NothingLeftReportsZeroAndShowsTheBox)
{
    settings_store->write_bool("RES2D", "THICKNESS_FILTER", true);
    // The thickest node is 8, so this cutoff empties the grid.
    settings_store->write_float("RES2D", "THICKNESS_CUTOFF", 100);
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    // An empty result is not a failure: the run returns true and the report carries a zero line,
    // while the user is told by a message box.
    ASSERT_TRUE(r.run());
    EXPECT_NE(r.report.find("After Applying Thickness Filter ............. 0.0 Cubic Feet\n"), std::string::npos)
        << r.report;
    ASSERT_FALSE(messages->questions.empty());
    EXPECT_EQ(messages->questions.back().text, "Sorry ... There is nothing to map (no reserves).");
    EXPECT_EQ(messages->questions.back().caption, "ERROR: Nothing To Map");
}

TEST_F(Reserves, PolygonClipAndTheMissingFile)
{
    settings_store->write_bool("RES2D", "POLYCLIP", true);
    {
        // Missing: unattended the answer is Abort; the report is written
        // but not opened.
        grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
        // The abort answer ends the run as failed, and the clipping line checked further down is
        // never added to the report.
        EXPECT_FALSE(r.run());
        ASSERT_FALSE(messages->questions.empty());
        EXPECT_NE(messages->questions.back().text.find("Unable to locate " + folder + "polygon.tab polygon file."),
                  std::string::npos);
        EXPECT_EQ(messages->questions.back().given, dialog_result::abort);
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(r.report.find("After Polygon Clipping"), std::string::npos);
    }
    {
        // With ignore the run goes on past the missing file and succeeds. The answer stays set for
        // the last run, which finds its polygon.
        messages->answer = dialog_result::ignore;
        grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
        EXPECT_TRUE(r.run());
        // The count is 1 because the aborted run before it opened nothing.
        EXPECT_EQ(opened.size(), 1u);
    }
    // A polygon around the columns i = 0 to 2: thickness 10 + 14 + 18.
    test_env::write_file(folder + "polygon.tab", "-5\t-5\n25\t-5\n25\t35\n-5\t35\n");
    // The edges at -5, 25 and 35 fall halfway between nodes, so no node lies on the boundary and
    // the result doesn't depend on how such a node is treated. The sum of 42 over cells of 100
    // gives 4,200.
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    ASSERT_TRUE(r.run());
    EXPECT_NE(r.report.find("After Polygon Clipping ...................... 4,200.0 Cubic Feet\n"), std::string::npos)
        << r.report;
}

TEST_F(Reserves, VerboseBlocksAndParameters)
{
    ini_store& s = *settings_store;
    s.write_bool("RES2D", "VERBOSE_REPORT", true);
    s.write_bool("RES2D", "THICKNESS_FILTER", true);
    // Below the smallest thickness of 1, so the filter removes nothing. It is on so that its
    // cutoff appears among the listed parameters.
    s.write_float("RES2D", "THICKNESS_CUTOFF", 0.5);
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    ASSERT_TRUE(r.run());
    const std::string& t = r.report;
    EXPECT_NE(t.find("   Minimum acceptable thickness ................ 0.5 Feet\n"), std::string::npos) << t;
    // The extent comes from the points: the last column lies at 4 x 10 = 40.
    EXPECT_NE(t.find("   X-Maximum (eastern-most coordinate) ......... 40.0 Feet\n"), std::string::npos) << t;
    EXPECT_NE(t.find("   Y-Spacing (north/south node spacing) ........ 10.0 Feet\n"), std::string::npos) << t;
    // The values 1 + i + j: mean 4.5, sample deviation 1.8496...
    const std::string block = "Initial Thickness Model: 9,000.0 Cubic Feet\n"
                              "-------------------------------------------\n"
                              "   Minimum node value ....... 1.0 Feet\n"
                              "   Minimum node value > 0 ... 1.0 Feet\n"
                              "   Maximum node value ....... 8.0 Feet\n"
                              "   Mean node value .......... 4.5 Feet\n"
                              "   Sum of all node values ... 90.0 Feet\n"
                              "   Standard Deviation ....... 1.8 Feet\n"
                              "   Null nodes ............... 0\n"
                              "\n";
    // The population variance is 2 for i plus 1.25 for j, so 3.25. Scaled by 20 / 19 for the
    // sample it is about 3.42, whose root prints as 1.8 with one decimal.
    EXPECT_NE(t.find(block), std::string::npos) << t;
}

TEST_F(Reserves, NoReadablePointsEndsTheRun)
{
    // Replaces the lattice by one row without a number in it. The titles come from the hook and
    // not from sheet, so they stay as they were.
    sheet = {{"a", "b", "c"}};
    grid_reserves_object r(read_grid_reserves_options(), nullptr, program_run_context());
    EXPECT_FALSE(r.run());
    EXPECT_TRUE(shown("Not enough readable data"));
    // The run must stop before the output grid is written, so that a failed run leaves no grid
    // that looks like a result.
    EXPECT_FALSE(fs::exists(folder + "reserves.grd"));
    EXPECT_TRUE(opened.empty());
}

// ---- IDATA_VOLUME ----

class SolidReserves : public Reserves {
protected:
    void SetUp() override
    {
        // Must come first: it creates the folder, the settings store and the message capture that
        // the lines below use.
        Reserves::SetUp();
        ini_store& s = *settings_store;
        const std::string r = "RESERVES";
        s.write_string(r, "SURFACE_GRID", "");
        s.write_string(r, "BOOLEAN_MODEL", folder + "ore.mod");
        s.write_string(r, "GRID_NAME", folder + "ore.grd");
        // The ore voxels, of grade 3, fall inside 2 to 5 and the 0.5 of the other voxels falls
        // outside, so the four voxels set below are the ore: 4 x 500 = 2,000.
        s.write_float(r, "MIN_GRADE", 2);
        s.write_float(r, "MAX_GRADE", 5);
        for (const char* key : {"INTERBURDEN_FILTER", "ZONE_THICKNESS_FILTER", "TOTAL_ORE_FILTER",
                                "STRIPPING_RATIO_FILTER", "POLYGON_CLIPPING", "DISTANCE_FILTER", "DENSITY_CONVERSION",
                                "VERBOSE_REPORT", "DISTANCE_QUALIFICATIONS"})
            s.write_bool(r, key, false);
        s.write_bool(r, "CREATE_REPORT", true);
        s.write_integer(r, "DECIMALS", 1);
        s.write_string(r, "LENGTH_UNITS", "Meters");
        s.write_string(r, "MASS_UNITS", "Tonnes");
        s.write_float(r, "DENSITY_FACTOR", 2);
        s.write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", false);
        s.write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 1);
        s.write_bool("SAMPLING_METHOD", "RESAMPLE", false);
        s.write_float("SAMPLING_METHOD", "RESAMPLE_INTERVAL", 1);
        // A 3 x 2 x 4 grade model at 10 x 10 x 5: ore (grade 3) in the
        // bottom three voxels of column (0, 0) and the top voxel of
        // column (1, 0); voxel volume 500.
        solid_model_object m;
        // The maxima are node positions, so 3 nodes at spacing 10 end at 20. Volumes count whole
        // voxels around the nodes instead: 3 x 2 x 4 voxels of 500 make 12,000, not the volume
        // between the outer nodes.
        m.x_min = 0, m.x_spacing = 10, m.nx = 3, m.x_max = 20;
        m.y_min = 0, m.y_spacing = 10, m.ny = 2, m.y_max = 10;
        m.z_min = 0, m.z_spacing = 5, m.nz = 4, m.z_max = 15;
        // Gives each voxel the grade 0.5. It is above zero on purpose: the verbose report of the
        // original model shows it as the smallest value above 0.
        ASSERT_FALSE(m.initialize(0.5f));
        // The nodes k = 0 to 2 lie at z = 0, 5 and 10, so column (0, 0) holds 3 x 5 = 15 of ore.
        // Column (1, 0) gets a single voxel of 5, thin enough for a thickness filter to drop.
        for (int k = 0; k < 3; ++k) m.set_node(0, 0, k, 3);
        m.set_node(1, 0, 3, 3);
        // The tool is given the grade model by file name, so it has to be on disk before a test
        // runs.
        ASSERT_FALSE(m.save_to_file(folder + "grades.mod"));
        // One sample at the centre of voxel (0, 0, 1).
        reserves_hooks().extract_idata_points = [this](int64_t track, bool resample, double,
                                                       std::vector<xyzg_point>& points) {
            asked_track = track;
            asked_resample = resample;
            // The values are x, y, z and grade. At z = 5 the sample is at distance 0 from the
            // middle ore voxel of column (0, 0) and 5 from the voxels above and below it.
            points = {{0, 0, 5, 3}};
            return true;
        };
    }
    // The options are read when this is called, so a test must write its settings first; later
    // changes to the store would not reach the returned object.
    solid_reserves_object reserves()
    {
        solid_reserves_object r(read_solid_reserves_options(), program_run_context());
        r.track = 7;
        r.grade_model = folder + "grades.mod";
        return r;
    }
    int64_t asked_track = 0;
    // Starts as true, the opposite of the RESAMPLE setting, so finding it false afterwards shows
    // that the hook was really called with that setting.
    bool asked_resample = true;
};

TEST_F(SolidReserves, StepsWithTheirTitlesAndDistanceClasses)
{
    ini_store& s = *settings_store;
    s.write_bool("RESERVES", "TOTAL_ORE_FILTER", true);
    // Column (0, 0) with 15 of ore stays and column (1, 0) with 5 goes, which takes one voxel of
    // 500 off the 2,000.
    s.write_float("RESERVES", "TOTAL_ORE_FILTER_MIN", 10);
    s.write_bool("RESERVES", "DISTANCE_FILTER", true);
    // Far larger than any distance in this small model, so the step adds its report line but
    // leaves the 1,500 unchanged.
    s.write_float("RESERVES", "DISTANCE_CUTOFF", 100);
    s.write_bool("RESERVES", "DISTANCE_QUALIFICATIONS", true);
    // The limits are set around the sample distances of 0 and 5: one voxel is within 4, and two
    // more are beyond 4 but within 8, so the classes hold 500 and 1,000.
    s.write_float("RESERVES", "PROVEN_DISTANCE", 4);
    s.write_float("RESERVES", "PROBABLE_DISTANCE", 8);
    s.write_float("RESERVES", "INFERRED_DISTANCE", 20);
    s.write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
    // Has to exist before the run, because the diagram is drawn during it.
    scene_capture_test::scene_capture scenes;
    solid_reserves_object r = reserves();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(asked_track, 7);
    EXPECT_FALSE(asked_resample);
    // The total-ore filter drops column (1, 0) (5 thick); the sample lies
    // on the middle ore voxel: it is proven, the two beside it (5 away)
    // probable.
    EXPECT_EQ(r.report,
              "Ore (1) vs Non-Ore (0) Statistics (2.0 to 5.0) .............. 2,000.0 Cubic Meters\n"
              "After Removing Ore Where Total Ore Thickness is less than 10.0  1,500.0 Cubic Meters\n"
              "After distance (100.0) filter ............................... 1,500.0 Cubic Meters\n"
              "\n"
              "Distance-Qualified Reserves\n"
              "---------------------------\n"
              "\n"
              "   Proven Reserves ..... 500.0 Cubic Meters\n"
              "   Probable Reserves ... 1,000.0 Cubic Meters\n"
              "   Inferred Reserves ... 0.0 Cubic Meters\n"
              "   Unclassified ........ 0.0 Cubic Meters\n"
              "\n"
              "   Proven Reserve Cutoff Distance ..... 4.0 Meters\n"
              "   Probable Reserve Cutoff Distance ... 8.0 Meters\n"
              "   Inferred Reserve Cutoff Distance ... 20.0 Meters\n");
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "ore.grd"));
    // Without density conversion the saved grid holds the ore thickness of each column: three
    // voxels of 5 make 15. The column dropped by the filter is stored as 0.
    EXPECT_DOUBLE_EQ(g.nodes[0][0], 15);
    EXPECT_DOUBLE_EQ(g.nodes[1][0], 0);
    // The Boolean ore model as the isosurface "Solid" at 0.5.
    ASSERT_EQ(scenes.count(), 1u);
    const std::vector<std::string> ore = scene_capture_test::element_of(scenes.last(), "ISOSURFACE Enabled=\"y\"");
    EXPECT_EQ(scene_capture_test::text_of(ore, "NAME"), "Solid");
    EXPECT_EQ(scene_capture_test::text_of(ore, "MODEL_NAME"), folder + "ore.mod");
    EXPECT_EQ(scene_capture_test::text_of(ore, "ISOLEVEL"), "0.500000");
    EXPECT_EQ(opened, std::vector<std::string>{folder + "Untitled.Txt"});
}

TEST_F(SolidReserves, DensityGivesMassTextsAndCellMasses)
{
    // No filter is on, so both ore columns count and the mass is 2,000 x 2 = 4,000.
    settings_store->write_bool("RESERVES", "DENSITY_CONVERSION", true);
    solid_reserves_object r = reserves();
    ASSERT_TRUE(r.run());
    EXPECT_EQ(r.report, "Ore (1) vs Non-Ore (0) Statistics (2.0 to 5.0) .............. 4,000.0 Tonnes (2,000.0 Cubic "
                        "Meters)\n");
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "ore.grd"));
    // 15 thick x 2 x 100 square.
    EXPECT_DOUBLE_EQ(g.nodes[0][0], 3000);
    // The single ore voxel of this column: 5 x 2 x 100.
    EXPECT_DOUBLE_EQ(g.nodes[1][0], 1000);
}

TEST_F(SolidReserves, VerboseWithoutOreShowsNotAvailable)
{
    ini_store& s = *settings_store;
    s.write_bool("RESERVES", "VERBOSE_REPORT", true);
    // No grade in the model is above 3, so the range matches nothing and the ore model is 0
    // throughout. The run still succeeds and writes its full report.
    s.write_float("RESERVES", "MIN_GRADE", 50);
    s.write_float("RESERVES", "MAX_GRADE", 60);
    solid_reserves_object r = reserves();
    ASSERT_TRUE(r.run());
    const std::string& t = r.report;
    EXPECT_EQ(t.rfind("Model Dimensions\n----------------\n\n", 0), 0u) << t;
    // The DECIMALS setting applies to node counts in this block as well, hence 3.0 and not 3.
    EXPECT_NE(t.find("   X-Nodes (east/west points) ............................ 3.0\n"), std::string::npos) << t;
    EXPECT_NE(t.find("   Voxel Volume .......................................... 500.0 Cubic Meters\n"),
              std::string::npos)
        << t;
    // 24 voxels of 500, whether they are ore or not.
    EXPECT_NE(t.find("   Model Volume .......................................... 12,000.0 Cubic Meters\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Original Model Statistics:\n--------------------------\n\n"
                     "   Minimum node value ....... 0.5\n"
                     "   Minimum node value > 0 ... 0.5\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Ore (1) vs Non-Ore (0) Statistics (50.0 to 60.0): 0.0 Cubic Meters\n"), std::string::npos) << t;
    // With no node above 0 there is no such minimum, so the report has to say n/a instead of
    // printing a number. The original model block has 0.5 on its line, so this text can only come
    // from the ore model.
    EXPECT_NE(t.find("   Minimum node value > 0 ... n/a\n"), std::string::npos) << t;
    EXPECT_NE(t.find("   Non-zero nodes ........... 0\n"), std::string::npos) << t;
}

TEST_F(SolidReserves, BlankNamesAreRefused)
{
    const struct {
        const char* key;
        const char* start;
    } cases[] = {{"BOOLEAN_MODEL", "Error: The name of the solid model that is to be created is blank."},
                 {"GRID_NAME", "Error: The name of the grid model that is to be created is blank."}};
    for (const auto& c : cases) {
        // Both names are set again on each pass before one is blanked; otherwise the name blanked
        // in the first pass would still be blank in the second.
        settings_store->write_string("RESERVES", "BOOLEAN_MODEL", folder + "ore.mod");
        settings_store->write_string("RESERVES", "GRID_NAME", folder + "ore.grd");
        settings_store->write_string("RESERVES", c.key, "");
        solid_reserves_object r = reserves();
        EXPECT_FALSE(r.run());
        // The messages of both passes collect in one list, but the two texts differ, so the second
        // check can't be met by the message of the first.
        EXPECT_TRUE(shown(c.start)) << c.key;
        // A blank grid name must stop the run before the solid model is written too, although the
        // model's own name is valid in that pass.
        EXPECT_FALSE(fs::exists(folder + "ore.mod"));
        EXPECT_FALSE(fs::exists(folder + "Untitled.Txt"));
    }
}

} // namespace
