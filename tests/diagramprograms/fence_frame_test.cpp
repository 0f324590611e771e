// The fence frame: panel grid files numbered without overwriting, the
// panel grid cut from a model (rows, columns, nodes), the panel's group,
// outline and vertical grid in a scene that validates, the surface fence
// panel's cylinders, sides and base, and the fence location map; and
// GRID_PROFILE and GRID_FENCE, which stand on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/grid_programs.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/section_locator.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/striplogs/scene_test_support.h"

namespace {

using e2_test::events_of;
using e2_test::replay_plot;
using replay_test::event;
using scene_test::contains_line;
using scene_test::raw_lines;
using scene_test::vertex;

// Adds scene output and the surface fence to the diagram fixture. The fence is switched off but
// fully configured, so a test needs to change just the keys it is about.
struct FenceFrame : e2_test::E2Fixture {
    std::vector<std::string> viewer_calls;

    void SetUp() override
    {
        E2Fixture::SetUp();
        scene_test::write_scene_settings(*settings_store);
        // Records the scene file instead of starting a viewer, which lets a test count the
        // hand-overs and open the same file.
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
        const std::string s = "SURFACE_FENCE";
        settings_store->write_bool(s, "INCLUDE", false);
        settings_store->write_string(s, "GRID_NAME", project_folder() + "/surface.grd");
        // Colours are numbers with red in the lowest byte: 255 is red, 65280 green and 16711680
        // blue.
        settings_store->write_integer(s, "COLOR", 255);
        // The three radii differ, 10, 5 and 2.5 after scaling, so profile, sides and base can be
        // told apart in the scene by radius alone.
        settings_store->write_float(s, "RADIUS", 1);  // 1 % of 1000
        settings_store->write_integer(s, "SMOOTHING", 0);
        settings_store->write_bool(s, "PLOT_SIDES", false);
        settings_store->write_integer(s, "SIDE_COLOR", 65280);
        settings_store->write_float(s, "SIDE_RADIUS", 0.5);
        settings_store->write_bool(s, "PLOT_BASE", false);
        settings_store->write_integer(s, "BASE_COLOR", 16711680);
        settings_store->write_float(s, "BASE_RADIUS", 0.25);
        settings_store->write_bool(s, "BASE_AUTOMATIC", false);
        settings_store->write_float(s, "BASE_ELEVATION", -50);
        // Comes after the base SetUp, because the grid is saved into the project folder opened
        // there.
        write_surface_grid();
    }
    void TearDown() override
    {
        // The services are reset while the project is still open; the base class closes it
        // afterwards.
        test_env::reset_services();
        E2Fixture::TearDown();
    }

    // Five columns x = 0..40 and two rows y = 0, 10; the node of column i
    // holds 100 + 10 i (row 1 adds 1000, so a wrong row shows).
    void write_surface_grid()
    {
        grid_dimensions d;
        // The limits are node positions: 5 columns of spacing 10 run from 0 to 40.
        d.xmin = 0, d.xmax = 40, d.xspacing = 10, d.ncols = 5;
        d.ymin = 0, d.ymax = 10, d.yspacing = 10, d.nrows = 2;
        grid_object g;
        g.set_dimensions(d);
        for (int i = 0; i < 5; ++i) {
            g.set_node(i, 0, 100 + 10 * i);
            g.set_node(i, 1, 1100 + 10 * i);
        }
        ASSERT_FALSE(g.save_to_file(project_folder() + "/surface.grd"));
    }

    // Cells of 30 by 40 (half diagonal 25), 11 layers from Z 0 to 100;
    // the voxel (i, j, k) holds 1000 i + 100 j + k.
    static std::unique_ptr<solid_model_object> model_of_11_layers()
    {
        auto m = std::make_unique<solid_model_object>();
        // The last column lies at 1020, so a panel 1000 long from x = 0 stays inside the model.
        m->x_min = 0, m->x_spacing = 30, m->nx = 35, m->x_max = 34 * 30.0;
        m->y_min = 0, m->y_spacing = 40, m->ny = 3, m->y_max = 80;
        m->z_min = 0, m->z_spacing = 10, m->nz = 11, m->z_max = 100;
        EXPECT_FALSE(m->initialize(0));
        // j stays below 3 and k below 11, so a value shows its voxel by its digits: 32105 is
        // column 32, row 1, layer 5. The largest value, 34210, is still exact in a float.
        for (int i = 0; i < m->nx; ++i)
            for (int j = 0; j < m->ny; ++j)
                for (int k = 0; k < m->nz; ++k) m->set_node(i, j, k, float(1000 * i + 100 * j + k));
        return m;
    }

    // Ends the scene, validates it and gives back its file name. Tests read the lines through
    // this, so they look at a completed file.
    std::string finished(v3d_object& scene)
    {
        const io_error e = scene.finish();
        EXPECT_FALSE(e) << e.text;
        expect_valid_scene(scene.scene_file());
        return scene.scene_file();
    }
};

// The first run leaves its counter at 2 after Fence_1, so the next panels become 3 and 5. The
// second run starts from 0 again, finds 1, 3 and 5 taken and fills the gaps with 2, 4 and 6.
TEST_F(FenceFrame, PanelFilesAreNumberedWithoutOverwritingEarlierRuns)
{
    // Two fence runs of three panels in a fresh project folder; each
    // run's counter starts at 0.
    std::vector<std::string> made;
    for (int run = 0; run < 2; ++run) {
        e2_object e2;
        e2.model = model_of_11_layers();
        // The scene is not passed to model_fence_panel, yet the panel is written into it, so it
        // has to exist before the call.
        v3d_object scene;
        int32_t counter = 0;
        for (int panel = 0; panel < 3; ++panel) {
            ASSERT_TRUE(e2.model_fence_panel(0, 10 * panel, 300, 10 * panel, counter, false));
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(project_folder()))
                if (entry.path().extension() == ".grd" && entry.path().filename().string().rfind("Fence_", 0) == 0)
                    files.push_back(entry.path().filename().string());
            // A directory listing has no fixed order. Adding the names not seen before after every
            // panel recovers the order in which the files were made.
            for (const std::string& f : files)
                if (std::find(made.begin(), made.end(), f) == made.end()) made.push_back(f);
        }
        // The scene is completed before the next run opens its own.
        finished(scene);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"Fence_1.grd", "Fence_3.grd", "Fence_5.grd", "Fence_2.grd",
                                              "Fence_4.grd", "Fence_6.grd"}));
}

// The cut step is half the diagonal of a 30 by 40 cell, 25, so 1000 gives 40 steps and 41 columns.
// Column 1 at distance 25 takes model column 1 (0.83 rounded) and column 6 at 150 takes column 5.
// Column 39 at 975 falls on 32.5, which rounds to the even 32, so its node in row 5 is 32105.
// Column 40 takes column 33.
TEST_F(FenceFrame, ModelPanelGridHasARowPerLayerAndItsLastColumnAtThePanelEnd)
{
    e2_object e2;
    e2.model = model_of_11_layers();
    e2.model_file = project_folder() + "/model.mod";
    e2.g_min = 0;
    e2.g_max = 34010;
    // Under a comma locale the names in the scene keep the file-number text.
    scene_test::comma_locale german;
    v3d_object scene;
    int32_t counter = 0;
    // 1000 long along y = 40, cut in steps of 25.
    ASSERT_TRUE(e2.model_fence_panel(0, 40, 1000, 40, counter, false));
    // From 0 the panel took number 1 and left the counter one past it.
    EXPECT_EQ(counter, 2);
    const std::string file = project_folder() + "/Fence_1.grd";
    EXPECT_TRUE(status_shows("Extracting " + file + " for fence panel ..."));
    grid_object g;
    ASSERT_FALSE(g.load_from_file(file));
    EXPECT_EQ(g.ncols, 41);
    EXPECT_DOUBLE_EQ(g.xmin, 0);
    EXPECT_DOUBLE_EQ(g.xspacing, 25);
    EXPECT_DOUBLE_EQ(g.xmax, 1000);
    EXPECT_EQ(g.nrows, 11);
    // The grid's Y axis is the model's Z, so its limits are the lowest and the highest layer.
    EXPECT_DOUBLE_EQ(g.ymin, 0);
    EXPECT_DOUBLE_EQ(g.ymax, 100);
    // The nearest voxel: distance 25 c lies in column round(25 c / 30),
    // row 1 (y = 40), layer r.
    for (int c : {0, 1, 6, 39, 40})
        for (int r : {0, 5, 10})
            EXPECT_DOUBLE_EQ(g.get_node(c, r), 1000 * std::nearbyint(25.0 * c / 30) + 100 + r) << c << " " << r;

    const std::vector<std::string> lines = raw_lines(finished(scene));
    // The group is named by the end points with 3 decimals, "." and no
    // grouping, so that it reads back as four numbers.
    EXPECT_TRUE(contains_line(lines, "      <GROUP Name=\"0.000,40.000,1000.000,40.000\" Enabled=\"y\">"));
    // Corners and outline at the grid's first and last rows.
    scene_test::expect_block(lines, {"            <CORNERS>", "               " + vertex(0, 40, 100),
                                     "               " + vertex(1000, 40, 0), "            </CORNERS>"});
    // The outline goes up the first side, along the top, down the other side and back along the
    // bottom. The first point is repeated to close it, which makes five vertices.
    std::vector<std::string> outline;
    for (const xyz_point& p : {xyz_point{0, 40, 0}, xyz_point{0, 40, 100}, xyz_point{1000, 40, 100},
                               xyz_point{1000, 40, 0}, xyz_point{0, 40, 0}})
        outline.push_back("            " + vertex(p.x, p.y, p.z));
    scene_test::expect_block(lines, outline);
    EXPECT_TRUE(contains_line(lines, "            <NAME>Outline</NAME>"));
    // A solid model: the grid by file name, cold to hot.
    EXPECT_TRUE(contains_line(lines, "            <NAME>Fence_1.grd</NAME>"));
    // The scene names the grid without its folder, although the status line shows the full path.
    EXPECT_TRUE(contains_line(lines, "            <GRID_NAME>Fence_1.grd</GRID_NAME>"));
    EXPECT_TRUE(contains_line(lines, "            <COLOR_SCHEME Scheme=\"gcCold2Hot\">"));
}

// The last argument of model_fence_panel selects lithology. It changes the status text, the name
// of the grid in the scene and the colour scheme, while the file numbering stays the same.
TEST_F(FenceFrame, LithologyPanelIsNamedByItsPathAndColouredByLithology)
{
    e2_object e2;
    e2.model = model_of_11_layers();
    // No such file is written in this test. The model is already in memory, and the name is needed
    // for the status line.
    e2.model_file = project_folder() + "/lith.mod";
    v3d_object scene;
    int32_t counter = 0;
    ASSERT_TRUE(e2.model_fence_panel(0, 0, 300, 0, counter, true));
    const std::string file = project_folder() + "/Fence_1.grd";
    EXPECT_TRUE(status_shows("Extracting " + file + " grid model from " + e2.model_file + " solid model ..."));
    const std::vector<std::string> lines = raw_lines(finished(scene));
    EXPECT_TRUE(contains_line(lines, "            <NAME>" + file + "</NAME>"));
    EXPECT_TRUE(contains_line(lines, "            <COLOR_SCHEME Scheme=\"gcLithology\">"));
}

// The number is used up before the length is found to be zero: the call fails, but the counter
// moves from 0 to 2 as it does for a panel that is drawn.
TEST_F(FenceFrame, APanelOfNoLengthWritesNothingButTakesItsNumber)
{
    e2_object e2;
    e2.model = model_of_11_layers();
    v3d_object scene;
    int32_t counter = 0;
    EXPECT_FALSE(e2.model_fence_panel(5, 5, 5, 5, counter, false));
    EXPECT_EQ(counter, 2);
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_1.grd"));
    const std::vector<std::string> lines = raw_lines(finished(scene));
    // A group is named by its end points, so one for this panel would begin with 5.
    for (const std::string& l : lines) EXPECT_EQ(l.find("GROUP Name=\"5"), std::string::npos) << l;
}

// The panel runs from x = 0 to 40 along y = 0, which lies on both the model and the surface grid,
// so both parts have something to draw.
TEST_F(FenceFrame, PanelCarriesTheSurfaceFenceWhenIncluded)
{
    settings_store->write_bool("SURFACE_FENCE", "INCLUDE", true);
    e2_object e2;
    e2.model = model_of_11_layers();
    v3d_object scene;
    int32_t counter = 0;
    ASSERT_TRUE(e2.model_fence_panel(0, 0, 40, 0, counter, false));
    const std::vector<std::string> lines = raw_lines(finished(scene));
    // Inside the panel's group, after its vertical grid.
    const auto vertgrid = std::find(lines.begin(), lines.end(), "         </VERTGRID>");
    const auto cylinders = std::find(lines.begin(), lines.end(), "            <NAME>Surface Profile</NAME>");
    // Finds the first group closed at this indentation; the tags of deeper groups start further
    // in.
    const auto group_end = std::find_if(lines.begin(), lines.end(),
                                        [](const std::string& l) { return l.rfind("      </GROUP>", 0) == 0; });
    // Both have to be found before their order means anything, since a missing one would stand at
    // the end of the lines.
    ASSERT_NE(vertgrid, lines.end());
    ASSERT_NE(cylinders, lines.end());
    EXPECT_LT(vertgrid, cylinders);
    EXPECT_LT(cylinders, group_end);
}

// Draws the same panel twice, with a fixed base at -50 and with the automatic one at -7. Just the
// base changes, so the profile and the tops of the sides are expected to be the same both times.
TEST_F(FenceFrame, SurfaceFenceCylindersFollowTheGridAndTheSidesReachItsEnds)
{
    settings_store->write_bool("SURFACE_FENCE", "PLOT_SIDES", true);
    settings_store->write_bool("SURFACE_FENCE", "PLOT_BASE", true);
    struct row {
        const char* what;
        bool automatic;
        double z_base;
    };
    // BASE_AUTOMATIC takes the project's Z minimum as it is at the moment
    // of drawing, whatever BASE_ELEVATION holds.
    for (const row& c : {row{"base elevation", false, -50}, row{"automatic base", true, -7}}) {
        settings_store->write_bool("SURFACE_FENCE", "BASE_AUTOMATIC", c.automatic);
        e2_object e2;
        // Set after e2 has copied the project extents, so a base taken from that copy would miss
        // the -7.
        project_data->Zmin = -7;
        v3d_object scene;
        // From x = 5 to x = 35 along row 0: the grid values at both ends.
        ASSERT_TRUE(e2.plot_surface_fence_panel(5, 0, 35, 0)) << c.what;
        const std::vector<std::string> lines = raw_lines(finished(scene));
        // Length 30 over cells of 10 x 10 (half diagonal 7.07) takes 5
        // steps of 6: 6 samples, 5 cylinders of radius 10 (1 % of 1000),
        // then the two sides and the base.
        std::size_t cylinders = 0, radius_10 = 0;
        // Adding the comparison counts the matching lines. The radius of 10 belongs to the profile
        // alone, so it separates those five cylinders from the three others.
        for (const std::string& l : lines) {
            cylinders += l == "         <CYLINDER>";
            radius_10 += l == "            <RADIUS>10.000000</RADIUS>";
        }
        EXPECT_EQ(radius_10, 5u) << c.what;
        EXPECT_EQ(cylinders, 5u + 3u) << c.what;
        // The nearest nodes of the samples at x = 5, 11, .. 35 (halves to
        // even: 0.5 is column 0, 3.5 column 4).
        std::vector<std::string> profile;
        // A sample between two cylinders appears twice, as the end of one and the start of the
        // next, so 5 cylinders give 10 vertices. The sample at 17 lies at 1.7 columns and takes
        // column 2, which holds 120; the one at 23 lies at 2.3 and takes the same node.
        for (const auto& [x, z] : std::vector<std::pair<double, double>>{
                 {5, 100}, {11, 110}, {11, 110}, {17, 120}, {17, 120}, {23, 120}, {23, 120}, {29, 130}, {29, 130}, {35, 140}})
            profile.push_back("            " + vertex(x, 0, z));
        const auto first = std::find(lines.begin(), lines.end(), profile[0]);
        ASSERT_NE(first, lines.end()) << c.what;
        std::vector<std::string> written;
        // Picks the vertex lines and passes over the tags and radii between them, stopping after
        // ten so that the sides are not included.
        for (auto at = first; at != lines.end() && written.size() < profile.size(); ++at)
            if (at->find("<VERTEX_3D>") != std::string::npos) written.push_back(*at);
        EXPECT_EQ(written, profile) << c.what;
        // Sides from the base to the grid values at the two ends, and the
        // base between them.
        scene_test::expect_block(lines, {"         <NAME>Side 1</NAME>", "         <TRANSPARENCY>1.0</TRANSPARENCY>",
                                         "         <CAPPED Enabled=\"y\"/>", "         <CYLINDER>",
                                         "            <COLOR Red=\"0\" Green=\"255\" Blue=\"0\"/>",
                                         "            " + vertex(5, 0, c.z_base), "            " + vertex(5, 0, 100),
                                         "            <RADIUS>5.000000</RADIUS>"});
        // The second side stands at the far end and reaches 140, the value of column 4.
        scene_test::expect_block(lines, {"            " + vertex(35, 0, c.z_base), "            " + vertex(35, 0, 140)});
        // The base joins the feet of both sides, so its two ends share one elevation.
        scene_test::expect_block(lines, {"            " + vertex(5, 0, c.z_base), "            " + vertex(35, 0, c.z_base),
                                         "            <RADIUS>2.500000</RADIUS>"});
    }
}

// Two ways to fail are tried in one scene: a line beside the grid, then a line over it with the
// grid file missing. Both return false.
TEST_F(FenceFrame, SurfaceFenceOffTheGridOrWithoutItDrawsNothing)
{
    e2_object e2;
    v3d_object scene;
    EXPECT_FALSE(e2.plot_surface_fence_panel(500, 500, 600, 600));
    // The object already exists here, and this line would succeed on the first grid. The failure
    // shows that the grid name is read when the panel is drawn.
    settings_store->write_string("SURFACE_FENCE", "GRID_NAME", project_folder() + "/none.grd");
    EXPECT_FALSE(e2.plot_surface_fence_panel(0, 0, 40, 0));
    const std::vector<std::string> lines = raw_lines(finished(scene));
    for (const std::string& l : lines) EXPECT_EQ(l.find("CYLINDER"), std::string::npos) << l;
}

// The map takes its panels from the Fence table. The two rows meet at (100, 0) but are still drawn
// as separate lines.
TEST_F(FenceFrame, LocationMapDrawsEveryPanelRedWithoutLabels)
{
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 100, 0), (100, 0, 100, 50);");
    e2_object e2;
    e2.plot_fence_location_map();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(shown[0].scale, 1.0);
    const std::vector<event> all = replay_plot(shown[0].file);
    const std::vector<event> lines = events_of(all, "line");
    ASSERT_EQ(lines.size(), 2u);
    // The settings hold a dashed traverse of width 2 and ask for labelled end points; the fence
    // map uses neither, which the solid line of width 3 and the absence of text show.
    EXPECT_EQ(lines[0].line, "line L0 solid/3/#FF0000 (0, 0) (100, 0)");
    EXPECT_EQ(lines[1].line, "line L0 solid/3/#FF0000 (100, 0) (100, 50)");
    EXPECT_TRUE(events_of(all, "text").empty());
}

// The grid programs with the options read as a command reads them.
struct GridPrograms : FenceFrame {
    // Collects what grid_fence reports; grid_profile takes no context.
    collecting_run_context context;
    // GRID_PROFILE's options are read in one pass as it starts, also when
    // its grid turns out to be missing.
    void SetUp() override
    {
        FenceFrame::SetUp();
        settings_store->write_integer("GRID_PROFILE", "SMOOTHING_PASSES", 0);
        settings_store->write_string("GRID_PROFILE", "LINE_TYPE", "SOLID/2/255");
    }
    // Builds a new object for the run, so settings written earlier in the test take effect. The
    // object is gone when this returns, and the tests go on from the files and the returned error.
    io_error run_grid_profile()
    {
        e2_object e2;
        return grid_profile(e2, read_grid_profile_options());
    }
    io_error run_grid_fence()
    {
        e2_object e2;
        return grid_fence(e2, read_grid_fence_options(), context);
    }
};

// Both programs run before the loop body starts, so the checks after the loop cover the two
// together.
TEST_F(GridPrograms, AMissingGridIsNamedAndNothingIsMade)
{
    const std::string missing = project_folder() + "/none.grd";
    settings_store->write_string("GRID_PROFILE", "GRID_NAME", missing);
    settings_store->write_string("SURFACE_FENCE", "GRID_NAME", missing);
    // The failure is given back to be shown by the command, not shown here.
    for (const io_error& e : {run_grid_profile(), run_grid_fence()}) {
        EXPECT_EQ(e.code, io_error_code::not_found);
        EXPECT_EQ(e.text, "Error: Grid (" + missing + ") file does not exist.");
    }
    // The streamed text is evaluated when the check fails, so the index is not used on an empty
    // list.
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];
    EXPECT_TRUE(context.reports.empty());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(viewer_calls.empty());
}

// The stored line reaches 20 beyond the grid at both ends, and the profile is expected to cover
// the 40 in between.
TEST_F(GridPrograms, GridProfileIsClippedToTheGridAndDrawnAtScaleOne)
{
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    settings_store->write_bool("FENCELOC", "SNAP", false);
    settings_store->write_string("GRID_PROFILE", "GRID_NAME", project_folder() + "/surface.grd");
    settings_store->write_integer("GRID_PROFILE", "SMOOTHING_PASSES", 0);
    settings_store->write_string("GRID_PROFILE", "LINE_TYPE", "SOLID/2/255");
    // Exaggeration, title and labels are set to values that would show in the plot, so the scale
    // of 1 and the missing text prove that this program ignores them.
    settings_store->write_float("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION", 4);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_TITLE", true);
    settings_store->write_bool("PROFILE_OPTIONS", "PLOT_LABELS", true);
    settings_store->write_bool("PROFILE_MAP", "LABEL_ENDPOINTS", false);
    write_border_off();
    // From x = -20 to 60 along y = 0: the part over the grid is 0 .. 40.
    settings_store->write_float("PROFILE", "X1", -20);
    settings_store->write_float("PROFILE", "Y1", 0);
    settings_store->write_float("PROFILE", "X2", 60);
    settings_store->write_float("PROFILE", "Y2", 0);
    // The map shows the grid's extents, without swath or boreholes.
    std::vector<section_map_request> maps;
    // Takes the place of the map and returns true, so the program goes on with the stored line.
    // The request is copied because the reference is good for the call alone.
    section_locator_hooks().show_map = [&](section_map_request& r) {
        maps.push_back(r);
        return true;
    };
    ASSERT_FALSE(run_grid_profile());
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ((std::vector<double>{maps[0].x_min, maps[0].y_min, maps[0].x_max, maps[0].y_max}),
              (std::vector<double>{0, 0, 40, 10}));
    EXPECT_FALSE(maps[0].show_swath || maps[0].show_boreholes);
    // The profile comes first and the location map second.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_DOUBLE_EQ(shown[0].scale, 1.0) << "no exaggeration";
    const std::vector<event> all = replay_plot(shown[0].file);
    EXPECT_TRUE(events_of(all, "text").empty()) << "no annotation or title";
    const std::vector<event> runs = events_of(all, "run");
    ASSERT_EQ(runs.size(), 1u);
    // Distance is counted from where the line enters the grid. Counted from the stored start at
    // -20, the first point would lie at 20. The heights are the grid's own values in columns 0 and
    // 4.
    EXPECT_DOUBLE_EQ(runs[0].pts.front().x, 0);
    EXPECT_DOUBLE_EQ(runs[0].pts.front().y, 100);
    EXPECT_DOUBLE_EQ(runs[0].pts.back().x, 40);
    EXPECT_DOUBLE_EQ(runs[0].pts.back().y, 140);
    // The location map shows the clipped traverse.
    const std::vector<event> map_lines = events_of(replay_plot(shown[1].file), "line");
    ASSERT_EQ(map_lines.size(), 1u);
    EXPECT_EQ(map_lines[0].line, "line L0 solid/3/#FF0000 (0, 0) (40, 0)");
}

// The first line misses the grid altogether. The second lies on it but has equal end points, so it
// fails for its length.
TEST_F(GridPrograms, AGridProfileBesideTheGridOrOfNoLengthMakesNoPlot)
{
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    settings_store->write_bool("FENCELOC", "SNAP", false);
    settings_store->write_string("GRID_PROFILE", "GRID_NAME", project_folder() + "/surface.grd");
    settings_store->write_integer("GRID_PROFILE", "SMOOTHING_PASSES", 0);
    settings_store->write_string("GRID_PROFILE", "LINE_TYPE", "SOLID/2/255");
    for (const std::vector<double>& line : {std::vector<double>{100, 100, 200, 150}, std::vector<double>{5, 5, 5, 5}}) {
        settings_store->write_float("PROFILE", "X1", line[0]);
        settings_store->write_float("PROFILE", "Y1", line[1]);
        settings_store->write_float("PROFILE", "X2", line[2]);
        settings_store->write_float("PROFILE", "Y2", line[3]);
        // Built here and not through run_grid_profile, because the check on diagram needs the
        // object after the program has returned.
        e2_object e2;
        // A failure told on the status line: nothing more to show.
        const io_error e = grid_profile(e2, read_grid_profile_options());
        // The error is set but carries no text, which tells the caller that there is nothing left
        // to display.
        EXPECT_TRUE(e.failed()) << line[0];
        EXPECT_TRUE(e.text.empty()) << line[0];
        EXPECT_EQ(e2.diagram, nullptr);
        EXPECT_TRUE(shown.empty()) << line[0];
    }
}

// The loop over the panels ends at the first one that cannot be drawn. In the second case the
// third panel lies on the grid but is not reached, so one profile is left, the run fails and no
// location map is made. The scene still goes to the viewer with what it has.
TEST_F(GridPrograms, GridFenceStopsAtThePanelOffTheGridAndHandsOverTheRest)
{
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    settings_store->write_bool("FENCELOC", "SNAP", false);
    struct row {
        const char* what;
        const char* panels;
        bool result;
        std::size_t profiles, maps;
    };
    const row cases[] = {
        {"all on the grid", "(0, 0, 40, 0), (0, 10, 40, 10)", true, 2, 1},
        {"the second off the grid", "(0, 0, 40, 0), (500, 500, 600, 500), (0, 10, 40, 10)", false, 1, 0},
    };
    for (const row& c : cases) {
        // The table is emptied first, or the panels of the previous case would be drawn again.
        sql("DELETE FROM Fence;");
        sql(std::string("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES ") + c.panels + ";");
        // Both lists grow over the whole test and are cleared so that the counts below belong to
        // one case.
        shown.clear();
        viewer_calls.clear();
        EXPECT_EQ(!run_grid_fence().failed(), c.result) << c.what;
        // Has to hold before the first entry is used as the scene file.
        ASSERT_EQ(viewer_calls.size(), 1u) << c.what;
        expect_valid_scene(viewer_calls[0]);
        const std::vector<std::string> lines = raw_lines(viewer_calls[0]);
        EXPECT_TRUE(contains_line(lines, "      <GROUP Name=\"Surface Profiles\" Enabled=\"y\">")) << c.what;
        // Every panel drawn adds one entry of this name, so the count is the number of panels. The
        // expected number is cast because std::count returns a signed type.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "            <NAME>Surface Profile</NAME>"),
                  std::ptrdiff_t(c.profiles))
            << c.what;
        EXPECT_EQ(shown.size(), c.maps) << c.what;
    }
}

} // namespace
