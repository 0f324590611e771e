// The utility command runners on small datasheets, grids and models: the
// scenes of the row-walking runners (flow paths split where the path
// number changes, the perimeter curtain, discs of fixed and cell radii)
// read back line by line and validated against the viewer's DTD; the
// refusal of a column that is not in the datasheet; the solid runners'
// lattice checks and the rounding runner's output worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "datasheet/routine_ids.h"
#include "core/run_context.h"
#include "datasheet/utility_runner_options.h"
#include "datasheet/utility_runners.h"
#include "scene/scene_options.h"
#include "scene/scene_writer.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace E = routine::e3_object;

// Every runner test follows the same path: settings are written, a runner is called on a small
// sheet or on model files, and the scene files handed to the viewer and the messages shown are
// then inspected. The base Scene fixture supplies the recorded viewer calls, and message_scope
// collects the messages.
struct UtilityRunners : scene_test::Scene {
    message_scope messages;
    // This is a reference to the recorder itself, so clearing it between two runs in one test
    // really forgets the earlier scene.
    std::vector<std::string>& scene_files = viewer_calls;
    std::string folder;
    void SetUp() override
    {
        Scene::SetUp();
        scene_test::write_cage_settings(*settings_store);
        folder = test_env::make_folder("sheets");
        // The solid runners hand a scene to the viewer only with the block diagram included, so it
        // is on by default here; one test below turns it off.
        settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", true);
        settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE", false);
        settings_store->write_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE", 1);
        // Several tests call the runners through find_routine, which finds them only once they are
        // registered.
        register_utility_runner_routines();
    }
    void TearDown() override
    {
        // The routines are cleared before the base class takes down its own part, the reverse of
        // the order in SetUp.
        clear_registered_routines();
        Scene::TearDown();
    }
    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        // Values are stored as text even where the runner reads an integer or a real number. The
        // tests write boolean keys with write_bool instead.
        settings_store->write_string(section, key, value);
    }
    // Rows from row 1, cells from column 1; the sheet has `columns` data
    // columns.
    static datasheet_grid sheet(const std::vector<std::vector<std::string>>& rows, int columns = 6)
    {
        // One column and one row are added for the row numbers and the titles. Rows shorter than
        // the sheet leave their remaining cells unset, which several tests use as empty cells.
        datasheet_grid g(columns + 1, static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
        return g;
    }
    // The one scene handed to the viewer, validated, as its lines with the
    // indentation taken off.
    std::vector<std::string> scene_lines()
    {
        // Exactly one scene is expected, so a test that draws twice has to clear scene_files
        // before the second run.
        EXPECT_EQ(scene_files.size(), 1u);
        // The EXPECT above does not stop the function, so this return keeps back() from being
        // called on an empty list.
        if (scene_files.empty()) return {};
        scene_test::expect_valid(scene_files.back());
        std::vector<std::string> lines = scene_test::raw_lines(scene_files.back());
        // For a line of blanks the search returns npos, and erase(0, npos) then empties the line.
        for (std::string& l : lines) l.erase(0, l.find_first_not_of(' '));
        return lines;
    }
    // The lines of the group of that name, its head line first.
    static std::vector<std::string> group_lines(const std::vector<std::string>& lines, const std::string& name)
    {
        const auto a = std::find(lines.begin(), lines.end(), "<GROUP Name=\"" + name + "\" Enabled=\"y\">");
        // The search for the closing line starts at the head line, so a missing head makes both
        // positions the end of the list; the check then fails and an empty range is returned.
        const auto b = std::find(a, lines.end(), "</GROUP><!-- " + name + " -->");
        EXPECT_NE(b, lines.end()) << "no group " << name;
        // The closing line is left out of the range, so a group without content comes back as one
        // line, its head.
        return {a, b};
    }
    static size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix)
    {
        // Searching backwards from position 0 matches only at the start of a line. The closing
        // bracket matters in the prefixes: "<CYLINDER>" counts single cylinders and does not match
        // "<CYLINDERS".
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // The row-walking runners with their options read from the settings
    // the test wrote, through the program's run context; each succeeds.
    static void flowlines(const datasheet_grid& g)
    {
        // The options are read at the moment of the call, so a test must have written its settings
        // before it gets here.
        EXPECT_FALSE(run_flowlines(read_flowline_options(), g, read_scene_options(), program_run_context()).failed());
    }
    static void perimeter(const datasheet_grid& g)
    {
        EXPECT_FALSE(
            run_perimeter_3d(read_perimeter_options(), g, read_scene_options(), program_run_context()).failed());
    }
    static void discs(const datasheet_grid& g)
    {
        EXPECT_FALSE(run_disc_plot(read_disc_plot_options(), g, read_scene_options(), program_run_context()).failed());
    }
    void flowline_settings(const std::string& radius = "0.5")
    {
        set("FLOWLINE", "PATH_COLUMN", "1");
        set("FLOWLINE", "X_COLUMN", "2");
        set("FLOWLINE", "Y_COLUMN", "3");
        set("FLOWLINE", "Z_COLUMN", "4");
        set("FLOWLINE", "COLOR_COLUMN", "5");
        set("FLOWLINE", "RADIUS", radius);
    }
};

// The group is checked element by element, because a new element starts at each change of path
// number and not once for each distinct number.
TEST_F(UtilityRunners, FlowPathsSplitWhereThePathNumberChanges)
{
    flowline_settings();
    // Paths 3, 3, 5, 3: three elements, the first and the last both
    // "Path# 3"; an empty path cell is left out and joins nothing.
    const datasheet_grid g = sheet({{"3", "0", "0", "0", "255"},
                                    {"", "99", "99", "99", "0"},
                                    {"3", "10", "0", "-5", "65280"},
                                    {"5", "20", "20", "0", "0"},
                                    {"3", "30", "0", "0", "0"}});
    flowlines(g);
    const std::vector<std::string> lines = scene_lines();
    const std::vector<std::string> group = group_lines(lines, "Flowlines");
    // The elements for path 5 and for the last path 3 have one point each, so they are written
    // without a cylinder inside.
    EXPECT_EQ(count_prefix(group, "<CYLINDERS"), 3u);
    EXPECT_EQ(scene_test::count_lines(group, "<NAME>Path# 3</NAME>"), 2u);
    EXPECT_EQ(scene_test::count_lines(group, "<NAME>Path# 5</NAME>"), 1u);
    // One cylinder only: from the first row's point to the third row's,
    // in the colour of the row it ends at, of the radius.
    EXPECT_EQ(count_prefix(group, "<CYLINDER>"), 1u);
    scene_test::expect_block(group, {scene_test::vertex(0, 0, 0), scene_test::vertex(10, 0, -5)});
    EXPECT_TRUE(scene_test::contains_line(group, "<RADIUS>0.500000</RADIUS>"));
    // Colours are packed with red in the lowest byte, then green, then blue: 65280 is 255 x 256,
    // which is pure green. The 255 of row 1, pure red, is not used for this cylinder.
    EXPECT_TRUE(scene_test::contains_line(group, "<COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>")) << "row 3's colour";
    // The row with the empty path cell has a valid point, so its absence shows that the empty cell
    // alone excludes it.
    EXPECT_FALSE(scene_test::contains_line(group, scene_test::vertex(99, 99, 99)));
    // Leaving out a row for its empty path cell is silent, unlike a coordinate that cannot be
    // read, which the next test expects to be named.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(UtilityRunners, FlowPathRowsWithoutAPointAreLeftOutAndNamed)
{
    flowline_settings();
    // Row 2 has an "x" as its Y value in column 3. The fifth column, the colour, is empty in all
    // rows and brings up no message of its own, as the count of one message below confirms.
    const datasheet_grid g = sheet({{"1", "0", "0", "0"}, {"1", "5", "x", "0"}, {"1", "10", "0", "0"}});
    flowlines(g);
    const std::vector<std::string> lines = scene_lines();
    // The path goes from row 1 straight to row 3.
    EXPECT_EQ(count_prefix(lines, "<CYLINDER>"), 1u);
    scene_test::expect_block(lines, {scene_test::vertex(0, 0, 0), scene_test::vertex(10, 0, 0)});
    ASSERT_EQ(messages.texts().size(), 1u);
    // The message gives the row and column as the sheet numbers them, with both counted from 1, so
    // the user can go straight to the cell.
    EXPECT_NE(messages.texts()[0].find("row 2, column 3"), std::string::npos) << messages.texts()[0];
}

TEST_F(UtilityRunners, AnEmptyPathColumnWritesAnEmptyGroup)
{
    flowline_settings();
    flowlines(sheet({{"", "1", "2", "3"}, {"", "4", "5", "6"}}));
    const std::vector<std::string> lines = scene_lines();
    // The size of 1 is the head line alone: the group is still opened and closed although no row
    // belongs to a path.
    EXPECT_EQ(group_lines(lines, "Flowlines").size(), 1u);
    EXPECT_EQ(count_prefix(lines, "<CYLINDERS"), 0u);
}

// The curtain is a strip between Z_MIN and Z_MAX whose vertices follow the order of the rows. The
// second row has no Y value, so the strip goes from the first row straight to the third.
TEST_F(UtilityRunners, PerimeterCurtainRunsAlongTheUsableRows)
{
    set("PERIMETER_3D", "X_COLUMN", "1");
    set("PERIMETER_3D", "Y_COLUMN", "2");
    set("PERIMETER_3D", "Z_MIN", "-10");
    set("PERIMETER_3D", "Z_MAX", "25.5");
    set("PERIMETER_3D", "COLOR", "255");
    // A trailing S or W makes the coordinate negative.
    perimeter(sheet({{"0", "0"}, {"100", ""}, {"100", "50"}, {"20W", "50"}}));
    std::vector<std::string> lines = scene_lines();
    std::vector<std::string> vertices;
    // Only the vertex lines are picked out, in file order, so the comparison also catches a
    // swapped or repeated vertex.
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(vertices),
                 [](const std::string& l) { return l.rfind("<VERTEX_3D>", 0) == 0; });
    // Each usable row gives its upper vertex at 25.5 and then its lower one at -10, and "20W" is
    // read as -20. Three usable rows therefore give six vertices.
    const std::vector<std::string> want = {
        scene_test::vertex(0, 0, 25.5),    scene_test::vertex(0, 0, -10),    scene_test::vertex(100, 50, 25.5),
        scene_test::vertex(100, 50, -10), scene_test::vertex(-20, 50, 25.5), scene_test::vertex(-20, 50, -10)};
    EXPECT_EQ(vertices, want);
    EXPECT_TRUE(scene_test::contains_line(lines, "<NAME>Perimeter</NAME>"));

    // One usable row gives two vertices, a degenerate strip.
    scene_files.clear();
    // The single row (7, 8) gives its upper and lower vertex; scene_lines also checks that such a
    // short strip is still valid under the DTD.
    perimeter(sheet({{"7", "8"}}));
    lines = scene_lines();
    EXPECT_EQ(count_prefix(lines, "<VERTEX_3D>"), 2u);
}

// The same three rows are drawn twice, first with radius, aperture and colour from the settings
// and then from the cells, to show that each switch changes where a value comes from and not which
// discs appear.
TEST_F(UtilityRunners, DiscsTakeFixedOrCellValues)
{
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"TITLE_COLUMN", "1"}, {"X_COLUMN", "2"},       {"Y_COLUMN", "3"},          {"Z_COLUMN", "4"},
        {"DIRECTION_COLUMN", "5"}, {"DIP_COLUMN", "6"}, {"RADIUS_COLUMN", "7"},     {"APERTURE_COLUMN", "8"},
        {"COLOR_COLUMN", "9"}, {"GROUP_NAME", "Fractures"}, {"RADIUS", "4"},        {"RADIUS_MULTIPLIER", "2.5"},
        {"APERTURE", "0.25"},  {"COLOR", "16711680"}};
    for (const auto& [k, v] : keys) set("DISC_PLOT", k, v);
    // Row B lacks its dip and row C lacks radius, aperture and colour. The first gap removes the
    // disc in both runs, while the others matter only when the cells are used.
    const datasheet_grid g = sheet({{"A", "1", "2", "3", "90", "30", "2", "0.5", "255"},
                                    {"B", "4", "5", "6", "180", "", "2", "0.5", "255"},
                                    {"C", "7", "8", "9", "270", "60", "", "", ""}},
                                   9);
    // The two lists hold one value for each disc in row order, so the first entry belongs to row A
    // and the second to row C.
    struct disc_case {
        const char* name;
        bool fixed;
        std::vector<std::string> radii, thicknesses;
    };
    // The fixed radius of 4 is written as it stands, without the multiplier. With cell values, row
    // A gives 2 x 2.5 = 5, while its aperture of 0.5 is not scaled.
    const std::vector<disc_case> cases = {
        {"fixed values", true, {"4.000000", "4.000000"}, {"0.250000", "0.250000"}},
        // Cell radius times the multiplier; empty cells read as 0.
        {"cell values", false, {"5.000000", "0.000000"}, {"0.500000", "0.000000"}},
    };
    for (const disc_case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_files.clear();
        // The three switches are set together, so each case is wholly fixed or wholly taken from
        // the cells.
        for (const char* k : {"FIXED_RADII", "FIXED_APERTURE", "FIXED_COLOR"})
            settings_store->write_bool("DISC_PLOT", k, c.fixed);
        discs(g);
        const std::vector<std::string> lines = group_lines(scene_lines(), "Fractures");
        // Row B has no dip: two discs.
        EXPECT_EQ(count_prefix(lines, "<DISK>"), 2u);
        EXPECT_TRUE(scene_test::contains_line(lines, "<NAME>A</NAME>"));
        EXPECT_FALSE(scene_test::contains_line(lines, "<NAME>B</NAME>"));
        // The plunge of the disc's axis is 90 - dip.
        scene_test::expect_block(lines, {scene_test::vertex(7, 8, 9), "<AZIMUTH>270.000000</AZIMUTH>",
                                         "<PLUNGE>30.000000</PLUNGE>"});
        // All radii and thicknesses are gathered in file order and compared as whole lists, so a
        // missing or additional disc fails here too.
        std::vector<std::string> radii, thicknesses;
        for (const std::string& l : lines) {
            // The tag "<RADIUS>" is 8 characters long, so the number starts at position 8 and runs
            // to the next '<'. The line below does the same with the 11 characters of
            // "<THICKNESS>".
            if (l.rfind("<RADIUS>", 0) == 0) radii.push_back(l.substr(8, l.find('<', 8) - 8));
            if (l.rfind("<THICKNESS>", 0) == 0) thicknesses.push_back(l.substr(11, l.find('<', 11) - 11));
        }
        EXPECT_EQ(radii, c.radii);
        EXPECT_EQ(thicknesses, c.thicknesses);
        // The fixed colour 16711680 is 255 x 65536, which is pure blue with blue in the third
        // byte. The cell colour 255 of row A is pure red.
        const std::string colour = c.fixed ? "<COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/>"
                                           : "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>";
        EXPECT_TRUE(scene_test::contains_line(lines, colour));
    }
}

TEST_F(UtilityRunners, AColumnOutsideTheDatasheetIsRefusedBeforeAnySceneIsWritten)
{
    // The sheet has data columns 1 to 6, so Z2_COLUMN 12 is out of range. COLOR_COLUMN 7 and
    // ID_COLUMN 0 are outside it too, yet only Z2_COLUMN is named, and the second run succeeds
    // with both unchanged.
    for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
             {"COLOR_COLUMN", "7"}, {"X1_COLUMN", "1"}, {"Y1_COLUMN", "2"}, {"Z1_COLUMN", "3"},
             {"X2_COLUMN", "4"}, {"Y2_COLUMN", "5"}, {"Z2_COLUMN", "12"}, {"GROUP_NAME", "T"},
             {"RADIUS", "1"}, {"ID_COLUMN", "0"}})
        set("TUBES", k, v);
    datasheet_grid g = sheet({{"0", "0", "0", "1", "1", "1"}});
    // The refusal fails the command.
    EXPECT_FALSE((*find_routine(E::tubes))(g));
    // The column check comes before the scene is written, so a refused command leaves nothing for
    // the viewer.
    EXPECT_TRUE(scene_files.empty());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "TUBES Z2_COLUMN 12 is not a data column of the datasheet (1 to 6).");

    // In range it draws the tube.
    messages.messages.clear();
    set("TUBES", "Z2_COLUMN", "6");
    // Only Z2_COLUMN was changed, so the success shows that it alone caused the refusal. The
    // single row then gives a tube from (0, 0, 0) to (1, 1, 1).
    EXPECT_TRUE((*find_routine(E::tubes))(g));
    const std::vector<std::string> lines = scene_lines();
    scene_test::expect_block(lines, {scene_test::vertex(0, 0, 0), scene_test::vertex(1, 1, 1)});
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(UtilityRunners, AMissingPictureIsRefusedBeforeAnySceneIsBegun)
{
    set("FLOAT", "FILE_NAME", "gone.bmp");
    set("FLOAT", "LAYER_NAME", "Floating");
    set("DRAPE", "IMAGE_NAME", "gone.bmp");
    set("DRAPE", "LAYER_NAME", "Draped");
    set("DRAPE", "GRID_NAME", "ground.grd");
    // Both commands are called without a sheet and return whether they succeeded, so one loop can
    // check them in the same way.
    for (const auto& [what, id] : std::vector<std::pair<const char*, routine_id<bool()>>>{
             {"FLOAT", E::float_image}, {"DRAPE", E::drape}}) {
        SCOPED_TRACE(what);
        messages.messages.clear();
        // The picture is looked at before the scene is begun, so the failure needs no half-written
        // file to be dropped.
        EXPECT_FALSE((*find_routine(id))());
        // No scene was begun, so none is handed to the viewer.
        EXPECT_TRUE(scene_files.empty());
        // An open scene writer would be left over for the next command, so the global must still
        // be null after the refusal.
        EXPECT_EQ(g_scene_writer, nullptr);
        // The FLOAT keys left unset are named before it.
        ASSERT_FALSE(messages.texts().empty());
        // The picture's message is the last one, after any about unset keys. The bare name
        // "gone.bmp" is completed with the project folder. For DRAPE the picture is named although
        // no ground.grd was made either.
        EXPECT_EQ(messages.texts().back(), project_folder() + "/gone.bmp is not in a format that Orvane can read.");
    }
}

// ---- Solid runners ----

struct UtilitySolidRunners : UtilityRunners {
    // 2 x 2 x 2 voxels of spacing 10 from the origin; voxel values given
    // in the order i, j, k.
    std::string model(const std::string& name, const std::vector<float>& values, double x_min = 0)
    {
        // The model is built in memory and saved, since the runners take file names and load the
        // model themselves. The nodes lie at x_min and x_min + 10 in X and at 0 and 10 in Y and Z.
        solid_model_object m;
        m.nx = 2, m.ny = 2, m.nz = 2;
        m.x_min = x_min, m.x_spacing = 10, m.x_max = x_min + 10;
        m.y_min = 0, m.y_spacing = 10, m.y_max = 10;
        m.z_min = 0, m.z_spacing = 10, m.z_max = 10;
        EXPECT_FALSE(m.initialize(0));
        // k runs fastest and i slowest, so the value at position 4i + 2j + k goes to voxel (i, j,
        // k): position 1 is (0, 0, 1) and position 6 is (1, 1, 0). The list must hold at least 8
        // values.
        int n = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k) m.set_node(i, j, k, values[size_t(n++)]);
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    std::string grid(const std::string& name, double x_min)
    {
        grid_object g;
        // The grid has 2 x 2 nodes of spacing 10, like the model. With x_min 0 its nodes fall on
        // those of the model, while with x_min 5 they lie at 5 and 15 and the two no longer match.
        g.set_dimensions({x_min, x_min + 10, 10, 2, 0, 10, 10, 2});
        // All nodes get the value 5, halfway between the two model levels at 0 and 10, so every
        // voxel is clearly above or below the surface.
        g.initialize(5);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
};

// Both filters are first refused with grids shifted by half a cell and then the double filter is
// run on matching grids, so the refusals can be traced to the lattice and not to another setting.
TEST_F(UtilitySolidRunners, GridFiltersRefuseGridsOffTheModelsLattice)
{
    const std::string solid = model("in.mod", std::vector<float>(8, 1.0f));
    const std::string on = grid("on.grd", 0), off = grid("off.grd", 5);
    struct lattice_case {
        const char* name;
        std::string upper, lower, message;
    };
    // The message names the solid first, then the lower grid and then the upper one. In the first
    // case the upper grid is off.grd, and it therefore comes last.
    const std::vector<lattice_case> cases = {
        {"upper grid off", off, on, "Solid model and grids must have the same XY dimensions [in.mod,on.grd,off.grd]."},
        {"grids differ", on, off, "Solid model and grids must have the same XY dimensions [in.mod,off.grd,on.grd]."},
    };
    set("SOLID_G_FILTER_1", "INPUT_SOLID", solid);
    set("SOLID_G_FILTER_1", "INPUT_GRID", off);
    set("SOLID_G_FILTER_1", "OUTPUT_FILE", folder + "one.mod");
    // Every key is read as the command starts, before the lattice check.
    for (const char* key : {"OPERATION", "UPPER_MULTIPLIER", "LOWER_MULTIPLIER", "UPPER_VALUE", "LOWER_VALUE"})
        set("SOLID_G_FILTER_1", key, "1");
    set("SOLID_G_FILTER_2", "UPPER_MULTIPLIER", "3");
    set("SOLID_G_FILTER_2", "MIDDLE_MULTIPLIER", "5");
    set("SOLID_G_FILTER_2", "LOWER_MULTIPLIER", "7");
    // A refusal fails the command.
    EXPECT_FALSE((*find_routine(E::solid_g_filter_1))());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Solid model and grid must have the same XY dimensions [in.mod,off.grd].");
    for (const lattice_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are cleared for each case, since the count of one and the index 0 below
        // refer to this run alone.
        messages.messages.clear();
        set("SOLID_G_FILTER_2", "INPUT_SOLID", solid);
        set("SOLID_G_FILTER_2", "UPPER_INPUT_GRID", c.upper);
        set("SOLID_G_FILTER_2", "LOWER_INPUT_GRID", c.lower);
        set("SOLID_G_FILTER_2", "OUTPUT_FILE", folder + "two.mod");
        EXPECT_FALSE((*find_routine(E::solid_g_filter_2))());
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], c.message);
    }
    // The outputs must not exist even as empty files, so the check has to come before an output
    // file is opened.
    EXPECT_FALSE(std::filesystem::exists(folder + "one.mod"));
    EXPECT_FALSE(std::filesystem::exists(folder + "two.mod"));
    EXPECT_TRUE(scene_files.empty());

    // On the lattice the double filter multiplies above (z 10 > 5), and
    // below (z 0 < 5) the surfaces.
    messages.messages.clear();
    set("SOLID_G_FILTER_2", "UPPER_INPUT_GRID", on);
    set("SOLID_G_FILTER_2", "LOWER_INPUT_GRID", on);
    // Both surfaces are the same grid here, so no voxel lies between them and the middle
    // multiplier of 5 leaves no trace in the result.
    EXPECT_TRUE((*find_routine(E::solid_g_filter_2))());
    // The text after << is evaluated only when the check fails, and then the list has an entry, so
    // the index 0 is valid.
    EXPECT_TRUE(messages.messages.empty()) << messages.texts()[0];
    solid_model_object out;
    ASSERT_FALSE(out.load_from_file(folder + "two.mod"));
    // All input voxels are 1, so the result is the multiplier itself: k = 1 lies at z 10, above
    // the surface, and gives 3, while k = 0 lies at z 0, below it, and gives 7.
    EXPECT_EQ(out.get_node(1, 1, 1), 3.0f);
    EXPECT_EQ(out.get_node(1, 1, 0), 7.0f);
    ASSERT_EQ(scene_files.size(), 1u);
    EXPECT_NE(test_env::read_file(scene_files[0]).find("<NAME>Grid-Filtered Solid</NAME>"), std::string::npos);
}

TEST_F(UtilitySolidRunners, RoundingSavesAndShowsOnlyALoadedModel)
{
    // Halves go to the even multiple: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
    const std::string in = model("in.mod", {2.5f, 3.5f, -2.5f, 0.74f, 1.26f, 7.0f, -1e27f, 10.5f});
    set("SOLID_ROUNDING_FILTER", "INPUT_FILE", in);
    set("SOLID_ROUNDING_FILTER", "OUTPUT_FILE", folder + "round.mod");
    struct rounding_case {
        const char* interval;
        std::vector<float> want;
    };
    // With 0.5, the value 0.74 is 1.48 intervals and becomes 0.5, and 1.26 is 2.52 intervals and
    // becomes 1.5. With 1, both become 1, and 10.5 goes to the even 10. The null value -1e27 stays
    // unchanged in both cases.
    const std::vector<rounding_case> cases = {
        {"0.5", {2.5f, 3.5f, -2.5f, 0.5f, 1.5f, 7.0f, -1e27f, 10.5f}},
        {"1", {2.0f, 4.0f, -2.0f, 1.0f, 1.0f, 7.0f, -1e27f, 10.0f}},
    };
    for (const rounding_case& c : cases) {
        SCOPED_TRACE(c.interval);
        set("SOLID_ROUNDING_FILTER", "INTERVAL", c.interval);
        (*find_routine(E::solid_rounding_filter))();
        // The result is loaded back from the file, so the check covers the saving as well as the
        // rounding. Both runs write the same file, and the second replaces the first.
        solid_model_object out;
        ASSERT_FALSE(out.load_from_file(folder + "round.mod"));
        int n = 0;
        // The loops run in the order in which model() filled the voxels, and n moves with k, so
        // each voxel is compared with the value at its own place in the list.
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k, ++n) EXPECT_EQ(out.get_node(i, j, k), c.want[size_t(n)]) << n;
    }
    // Each of the two runs hands over one scene. The list is not cleared in between, so the count
    // also serves as the base for the refusals below, which must leave it at 2.
    ASSERT_EQ(scene_files.size(), 2u);
    EXPECT_NE(test_env::read_file(scene_files[1]).find("<NAME>Rounded Model</NAME>"), std::string::npos);

    // A model that does not load is named; nothing is written or shown.
    set("SOLID_ROUNDING_FILTER", "INPUT_FILE", folder + "missing.mod");
    set("SOLID_ROUNDING_FILTER", "OUTPUT_FILE", folder + "never.mod");
    EXPECT_FALSE((*find_routine(E::solid_rounding_filter))());
    // A model that fails to load must stop the command before the save, or an empty model would be
    // written under the output name.
    EXPECT_FALSE(std::filesystem::exists(folder + "never.mod"));
    EXPECT_EQ(scene_files.size(), 2u);
    ASSERT_FALSE(messages.texts().empty());
    EXPECT_NE(messages.texts().back().find("missing.mod"), std::string::npos);

    // An interval of 0 rounds nothing: the line fails and no copy is written.
    set("SOLID_ROUNDING_FILTER", "INPUT_FILE", in);
    set("SOLID_ROUNDING_FILTER", "INTERVAL", "0");
    // The input is the good model again and the output is still never.mod, so the missing file can
    // only come from the interval of 0.
    EXPECT_FALSE((*find_routine(E::solid_rounding_filter))());
    EXPECT_FALSE(std::filesystem::exists(folder + "never.mod"));
    EXPECT_EQ(scene_files.size(), 2u);
    EXPECT_NE(messages.texts().back().find("rounding interval is 0"), std::string::npos);
}

// One solid command and one grid command depend on the same polygon table. Each must stop with a
// single message naming the table, and leave neither an output file nor a scene.
TEST_F(UtilitySolidRunners, APolygonTableThatCannotBeReadIsNamedAndNothingIsWritten)
{
    const std::string missing = folder + "no_such_polygon.tab";
    // The table is found through its path in the settings, and no file is made at that path.
    settings_store->write_string("TABLES", "POLYGON_TABLE", missing);
    set("SOLID_POLYGON_FILTER", "INPUT_FILE", model("in.mod", std::vector<float>(8, 1.0f)));
    set("SOLID_POLYGON_FILTER", "OUTPUT_FILE", folder + "clipped.mod");
    settings_store->write_bool("SOLID_POLYGON_FILTER", "ZERO_INTERIOR", false);
    (*find_routine(E::solid_polygon_filter))();

    // This one grid serves as the input and as the inner and outer grid, so all files except the
    // polygon table can be read.
    grid("in.grd", 0);
    set("GRID_POLYFILTER", "INPUT_FILE", folder + "in.grd");
    set("GRID_POLYFILTER", "OUTPUT_FILE", folder + "clipped.grd");
    // The remaining keys are given values so that the table is the only thing left to complain
    // about.
    for (const char* key : {"OPERATION", "INNER_REPLACEMENT", "OUTER_REPLACEMENT"}) set("GRID_POLYFILTER", key, "1");
    set("GRID_POLYFILTER", "INNER_GRID", folder + "in.grd");
    set("GRID_POLYFILTER", "OUTER_GRID", folder + "in.grd");
    settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
    settings_store->write_integer("GRIDMAP", "2D", 1);  // read with CREATE_DIAGRAM as the map options
    // The grid command takes a sheet as its argument, while the solid command above takes none.
    datasheet_grid sheet(2, 2);
    (*find_routine(E::grid_polygon_filter))(sheet);

    const std::vector<std::string> texts = messages.texts();
    // The count of two means one message from each command; a second complaint from either would
    // fail here.
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& t : texts) EXPECT_NE(t.find(missing), std::string::npos) << t;
    EXPECT_FALSE(std::filesystem::exists(folder + "clipped.mod"));
    EXPECT_FALSE(std::filesystem::exists(folder + "clipped.grd"));
    EXPECT_TRUE(scene_files.empty());
}

TEST_F(UtilitySolidRunners, WithoutTheBlockDiagramTheModelIsWrittenAndNothingIsShown)
{
    // This overrides the value set by the fixture. It turns off the showing alone: the output
    // model must still be written, as the load below confirms.
    settings_store->write_bool("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM", false);
    set("SOLID_CONSTANT_MATH", "INPUT_FILE", model("in.mod", {1, 2, 3, 4, 5, 6, -1e27f, 8}));
    set("SOLID_CONSTANT_MATH", "CONSTANT", "2");
    set("SOLID_CONSTANT_MATH", "OUTPUT_FILE", folder + "times.mod");
    set("SOLID_CONSTANT_MATH", "OPERATION", "3");
    (*find_routine(E::solid_constant_math))();
    solid_model_object out;
    ASSERT_FALSE(out.load_from_file(folder + "times.mod"));
    // Voxel (0, 0, 1) is position 1 of the list and holds 2, which with the constant 2 gives 4.
    // Voxel (1, 1, 0) is position 6, the null value, and must pass through the operation
    // untouched.
    EXPECT_EQ(out.get_node(0, 0, 1), 4.0f);
    EXPECT_EQ(out.get_node(1, 1, 0), -1e27f) << "a null voxel stays null";
    EXPECT_TRUE(scene_files.empty());
    EXPECT_TRUE(messages.messages.empty());
}

// ---- Options ----

// With none of its section's keys stored, each runner names every key it
// reads, in its order and with its kind ("Error: SECTION:KEY integer
// setting is undefined."): the order and kinds of the command tables.
TEST_F(UtilityRunners, EachRunnerReadsItsKeysInOrderAndOfTheirKinds)
{
    // The sheet is almost empty because the runs are not expected to draw; only the messages about
    // undefined keys matter.
    datasheet_grid sheet(3, 2);
    // The sheet is captured by reference and must outlive the table of cases, while the id is
    // copied because the returned function runs long after this call has ended. The routine is
    // looked up only when the case runs.
    const auto grid_call = [&sheet](const E::runner_routine& id) {
        return std::function<void()>([&sheet, id] { (*find_routine(id))(sheet); });
    };
    // This is the same wrapper for the commands that take no sheet; the auto parameter lets it
    // accept ids of whatever type these have.
    const auto plain_call = [](const auto& id) {
        return std::function<void()>([id] { (*find_routine(id))(); });
    };
    // The keys are written as one string of "KEY letter" pairs joined by commas, with i for
    // integer, r for real, s for string, b for boolean and f for the 3D font. Swapping two reads
    // in a runner changes the string, and so does reading a key as another kind.
    struct order_case {
        const char* section;
        std::function<void()> run;
        std::string keys;
    };
    // The key names are compared letter by letter with what the runner asks for, so they must be
    // kept exactly as the settings files spell them, VSCACLER included.
    const std::vector<order_case> cases = {
        {"DISC_PLOT", grid_call(E::disc_plot),
         "TITLE_COLUMN i,X_COLUMN i,Y_COLUMN i,Z_COLUMN i,DIRECTION_COLUMN i,DIP_COLUMN i,RADIUS_COLUMN i,"
         "APERTURE_COLUMN i,COLOR_COLUMN i,GROUP_NAME s,FIXED_RADII b,RADIUS r,RADIUS_MULTIPLIER r,FIXED_APERTURE b,"
         "APERTURE r,FIXED_COLOR b,COLOR i"},
        {"FLOAT", plain_call(E::float_image),
         "TRANSPARENT b,TRANSPARENT_COLOR i,ELEVATION r,X1 r,Y1 r,X2 r,Y2 r,X3 r,Y3 r,X4 r,Y4 r,FILE_NAME s,"
         "LAYER_NAME s"},
        {"FLOWLINE", grid_call(E::flowlines), "PATH_COLUMN i,X_COLUMN i,Y_COLUMN i,Z_COLUMN i,COLOR_COLUMN i,RADIUS r"},
        {"H_PANELS", grid_call(E::h_panels),
         "NAME_COLUMN i,X1_COLUMN i,Y1_COLUMN i,Z1_COLUMN i,X2_COLUMN i,Y2_COLUMN i,Z2_COLUMN i,X3_COLUMN i,"
         "Y3_COLUMN i,Z3_COLUMN i,X4_COLUMN i,Y4_COLUMN i,Z4_COLUMN i,GROUP_NAME s,TRANSPARENT b,"
         "TRANSPARENT_COLOR i,FILE_COLUMN i"},
        {"H_TANKS", grid_call(E::h_tanks),
         "X1_COLUMN i,Y1_COLUMN i,X2_COLUMN i,Y2_COLUMN i,Z_COLUMN i,RADIUS_COLUMN i,COLOR_COLUMN i,GROUP_NAME s,"
         "PLOT_LABELS b,FONT f,ID_COLUMN i"},
        {"PERIMETER_3D", grid_call(E::perimeter_3d), "X_COLUMN i,Y_COLUMN i,Z_MIN r,Z_MAX r,COLOR i"},
        {"POINTERS", grid_call(E::pointers),
         "COLOR_COLUMN i,X_COLUMN i,Y_COLUMN i,Z_COLUMN i,DIRECTION_COLUMN i,INCLINATION_COLUMN i,LENGTH_COLUMN i,"
         "GROUP_NAME s,FIXED_LENGTH b,LENGTH r,MULTIPLIER r,FIXED_COLOR b,COLOR i,AUTOMATIC_COLOR b,TUBE_RADIUS r,"
         "CONE_RADIUS r,CONE_HEIGHT r,PLOT_LABELS b,FONT f,X_OFFSET r,Y_OFFSET r,Z_OFFSET r,ID_COLUMN i"},
        {"SPHERES", grid_call(E::spheres),
         "Y_COLUMN i,Z_COLUMN i,COLOR_COLUMN i,UNIFORM_RADIUS b,RADIUS r,HRADIUS_COLUMN i,HSCALER r,"
         "VRADIUS_COLUMN i,VSCACLER r,GROUP_NAME s,VARIABLE_COLORS b,COLOR i,X_COLUMN i"},
        {"TUBES", grid_call(E::tubes),
         "COLOR_COLUMN i,X1_COLUMN i,Y1_COLUMN i,Z1_COLUMN i,X2_COLUMN i,Y2_COLUMN i,Z2_COLUMN i,GROUP_NAME s,"
         "RADIUS r,ID_COLUMN i"},
        {"V_PANELS", grid_call(E::v_panels),
         "NAME_COLUMN i,X1_COLUMN i,Y1_COLUMN i,Z1_COLUMN i,X2_COLUMN i,Y2_COLUMN i,Z2_COLUMN i,GROUP_NAME s,"
         "TRANSPARENT b,TRANSPARENT_COLOR i,FILE_COLUMN i"},
        {"V_TANKS", grid_call(E::v_tanks),
         "X_COLUMN i,Y_COLUMN i,Z_COLUMN i,RADIUS_COLUMN i,HEIGHT_COLUMN i,COLOR_COLUMN i,GROUP_NAME s,"
         "PLOT_LABELS b,FONT f,ID_COLUMN i"},
        {"GRIDCMATH", grid_call(E::grid_constant_math), "CONSTANT r,OUTPUT_FILE s,INPUT_FILE s,OPERATION i"},
        {"GRID_GRID_MATH", grid_call(E::grid_grid_math), "MODEL_C s,MODEL_B s,MODEL_A s,OPERATION i"},
        {"GRID_NORMALIZE", grid_call(E::grid_normalize), "MIN r,MAX r,OUTPUT_FILE s,INPUT_FILE s"},
        {"GRID_TO_BOOLEAN", grid_call(E::grid_to_boolean), "MIN_VALUE r,MAX_VALUE r,OUTPUT_FILE s,INPUT_FILE s"},
        {"GRID_RANGE_FILTER", grid_call(E::grid_range_filter),
         "LOW_PASS_THRESHOLD r,LOW_PASS_REPLACEMENT r,HIGH_PASS_FILTER b,HIGH_PASS_THRESHOLD r,"
         "HIGH_PASS_REPLACEMENT r,OUTPUT_FILE s,INPUT_FILE s,LOW_PASS_FILTER b"},
        {"GRID_POLYFILTER", grid_call(E::grid_polygon_filter),
         "OPERATION i,INNER_REPLACEMENT r,OUTER_REPLACEMENT r,INNER_GRID s,OUTER_GRID s,OUTPUT_FILE s,INPUT_FILE s"},
        {"GRID_RESAMPLE", grid_call(E::grid_resample), "INPUT_FILE s,OUTPUT_FILE s,SECTORS i"},
        {"GRID_ROUNDING", grid_call(E::grid_rounding), "INTERVAL r,OUTPUT_FILE s,INPUT_FILE s"},
        {"GRID_SMOOTHING", grid_call(E::grid_smoothing), "ITERATIONS i,OUTPUT_FILE s,INPUT_FILE s,FILTER_SIZE i"},
        {"GRID_STANDARDIZE", grid_call(E::grid_standardize),
         "ABSOLUTES b,BACKGROUND_TO_ZERO b,BACKGROUND_THRESHOLD r,OUTPUT_FILE s,INPUT_FILE s"},
        {"SOLID_BOOLEAN_FILTER", plain_call(E::solid_boolean_filter),
         "INPUT_FILE s,OUTPUT_FILE s,LOWER_THRESHOLD r,UPPER_THRESHOLD r"},
        {"SOLID_CONSTANT_MATH", plain_call(E::solid_constant_math),
         "INPUT_FILE s,CONSTANT r,OUTPUT_FILE s,OPERATION i"},
        {"SOLID_DENSITY", plain_call(E::solid_density), "INPUT_FILE s,OUTPUT_FILE s,DENSITY_FACTOR r"},
        {"SOLID_DISTANCE_FILTER", grid_call(E::solid_distance_filter),
         "X_COLUMN i,Y_COLUMN i,INPUT_FILE s,OUTPUT_FILE s,CUTOFF r"},
        // The grid filters read every key as the command starts, also
        // when the lattice check then refuses the files.
        {"SOLID_G_FILTER_1", plain_call(E::solid_g_filter_1),
         "INPUT_SOLID s,INPUT_GRID s,OUTPUT_FILE s,OPERATION i,UPPER_MULTIPLIER r,LOWER_MULTIPLIER r,UPPER_VALUE r,"
         "LOWER_VALUE r"},
        {"SOLID_G_FILTER_2", plain_call(E::solid_g_filter_2),
         "INPUT_SOLID s,UPPER_INPUT_GRID s,LOWER_INPUT_GRID s,OUTPUT_FILE s,UPPER_MULTIPLIER r,MIDDLE_MULTIPLIER r,"
         "LOWER_MULTIPLIER r"},
        {"SOLID_MIN_ORE_FILTER", plain_call(E::solid_min_ore_filter),
         "INPUT_MODEL s,OUTPUT_MODEL s,THICKNESS_CUTOFF r,USE_SURFACE_GRID b,SURFACE_GRID s"},
        {"SOLID_MIN_TOTAL_ORE", plain_call(E::solid_min_total_ore),
         "INPUT_MODEL s,OUTPUT_MODEL s,THICKNESS_CUTOFF r,USE_SURFACE_GRID b,SURFACE_GRID s"},
        {"SOLID_MAX_WASTE_FILTER", plain_call(E::solid_max_waste_filter),
         "INPUT_MODEL s,OUTPUT_MODEL s,THICKNESS_CUTOFF r,USE_SURFACE_GRID b,SURFACE_GRID s"},
        {"SOLID_STRIPPING_RATIO", plain_call(E::solid_stripping_ratio),
         "INPUT_FILE s,OUTPUT_FILE s,METHOD i,MAX_STRIPPING_RATIO r,USE_SURFACE_GRID b,SURFACE_GRID s"},
        {"SOLID_ORE_TO_GRID", grid_call(E::solid_ore_to_grid), "INPUT_FILE s,OUTPUT_FILE s"},
        {"SOLID_WASTE_TO_GRID", grid_call(E::solid_waste_to_grid), "INPUT_GRID s,INPUT_MODEL s,OUTPUT_FILE s"},
        {"SOLID_POLYGON_FILTER", plain_call(E::solid_polygon_filter), "ZERO_INTERIOR b,OUTPUT_FILE s,INPUT_FILE s"},
        {"SOLID_RANGE_FILTER", plain_call(E::solid_range_filter),
         "INPUT_FILE s,OUTPUT_FILE s,LO_PASS_FILTER b,LO_PASS_THRESHOLD r,LO_PASS_REPLACEMENT r,HI_PASS_FILTER b,"
         "HI_PASS_THRESHOLD r,HI_PASS_REPLACEMENT r"},
        {"SOLID_ROUNDING_FILTER", plain_call(E::solid_rounding_filter), "INPUT_FILE s,OUTPUT_FILE s,INTERVAL r"},
        {"SOLID_SMOOTH", plain_call(E::solid_smooth),
         "INPUT_MODEL s,OUTPUT_MODEL s,HORIZONTAL_SIZE i,VERTICAL_SIZE i,ITERATIONS i,REPLACE_NULLS b"},
        {"SOLID_SOLID_MATH", plain_call(E::solid_solid_math), "INPUT_FILE_A s,INPUT_FILE_B s,OUTPUT_FILE s,OPERATION i"},
    };
    // The map diagram is switched off for the whole loop. Messages about other sections would not
    // disturb the comparison, since the loop below keeps only those of the section under test.
    settings_store->write_bool("GRIDMAP", "CREATE_DIAGRAM", false);
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.section);
        // Without clearing, the messages of earlier cases would stay in the list and be read again
        // in each later one.
        messages.messages.clear();
        c.run();
        const std::string prefix = std::string("Error: ") + c.section + ":";
        std::string read;
        for (const std::string& t : messages.texts()) {
            // A runner may also name keys of shared sections or report other trouble; a text that
            // does not start with this section's prefix is passed over.
            if (t.rfind(prefix, 0) != 0) continue;
            const std::string rest = t.substr(prefix.size());
            // The first blank ends the key. In "X_COLUMN integer setting is undefined." it is at 8
            // and " setting" at 16, so the kind is the 16 - 8 - 1 = 7 characters "integer".
            const std::size_t blank = rest.find(' ');
            const std::string kind = rest.substr(blank + 1, rest.find(" setting") - blank - 1);
            // The kind "3D font" would give the digit 3 as its first character, so it is mapped to
            // f by hand; the other kinds use their own first letter.
            const char letter = kind == "3D font" ? 'f' : kind[0];
            read += (read.empty() ? "" : ",") + rest.substr(0, blank) + " " + letter;
        }
        // This is an EXPECT, so a difference in one section does not keep the remaining sections
        // from being compared, and SCOPED_TRACE names the section that failed.
        EXPECT_EQ(read, c.keys);
    }
}

} // namespace
