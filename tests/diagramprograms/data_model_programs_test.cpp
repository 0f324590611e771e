// The I-Data and P-Data model programs run through their routines over a
// model named in IDATA_SOLID or PDATA_SOLID: the fence and model groups
// named by the track, the diagram left out, a cancelled contour
// confirmation, the plan slice, and the surface cut with its rule, its
// status lines and its abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "diagramprograms/data_model_programs.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/plan_maps.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "gridding/control_points.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace data_model_programs_test {

// Columns x = 0, 10, 20, one row y = 0, layers z = 0, 10, 20: voxel
// (i, 0, k) holds 100 k + i.
std::string save_data_model(const std::string& file)
{
    // Layer and column can be read back from a single value: 101 comes from layer 1, column 1. The
    // extremes are 0 at voxel (0, 0, 0) and 202 at voxel (2, 0, 2), which the range checks below
    // rely on.
    return e2_test::save_lattice_model(file, 0, 0, 0, 10, 3, 1, 3,
                                       [](int i, int, int k) { return float(100 * k + i); });
}

// Makes a one-row grid at y = 0 whose nodes start at x = 0. The values are given from west to east
// and there must be at least as many as columns, since they are indexed without a check.
grid_object surface_lattice(int columns, double spacing, const std::vector<double>& values)
{
    grid_object g;
    // The x limits, spacing and count come first, then the same for y. Three columns at spacing 10
    // give x from 0 to 20; a single column gives equal limits of 0.
    g.set_dimensions({0, (columns - 1) * spacing, spacing, columns, 0, 0, spacing, 1});
    g.initialize(0.0);
    for (int i = 0; i < columns; ++i) g.set_node(i, 0, values[std::size_t(i)]);
    return g;
}

// The text must lie within one line of the scene: a tag and its value split over two lines would
// not be found.
bool scene_holds(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Both tracks start out pointing at the same saved model, so one set of expected values serves
// I-Data and P-Data. The options are read from the settings on each run, so a test changes a
// setting first and then calls run.
struct DataModelPrograms : e2_test::E2SceneFixture {
    std::string model_file;

    void SetUp() override
    {
        // The base fixture comes first, because the rest of this method writes to its settings and
        // database. TearDown goes the other way round and ends with the base.
        E2SceneFixture::SetUp();
        model_file = save_data_model(project_folder() + "/data.mod");
        ini_store& s = *settings_store;
        write_model_program_settings();
        // The profile line, the fence and the section vertices inserted below all run from (0, 0)
        // to (20, 0), along the model's only row, so every vertical cut passes through its voxels.
        store_profile_line(0, 0, 20, 0);
        for (const char* section : {"IDATA_SOLID", "PDATA_SOLID"}) {
            s.write_integer(section, "TRACK", 1);
            // With this off the programs read OLD_MODEL_NAME, the lattice saved above. The new
            // name matters only to the test that switches it on and has a model built.
            s.write_bool(section, "NEW_MODEL", false);
            s.write_string(section, "NEW_MODEL_NAME", project_folder() + "/new.mod");
            s.write_string(section, "OLD_MODEL_NAME", model_file);
        }
        for (const char* section : {"IDATA_MODEL", "PDATA_MODEL"}) {
            s.write_bool(section, "INCLUDE_DIAGRAM", true);
            s.write_bool(section, "ISOSURFACE", false);
            s.write_integer(section, "VOXEL_STYLE", 1);
        }
        // Both types get id 1 to match the TRACK setting, so the names Copper and Gamma are what
        // the titles and legends must show.
        sql("INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Copper', 0);"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma');"
            "INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 0, 20, 0);"
            "INSERT INTO Section (X, Y) VALUES (0, 0), (20, 0);");
        // The rows went in by direct SQL, so the data module is refreshed before a program looks
        // them up.
        dm->RefreshDatabase();
    }
    void TearDown() override
    {
        batch_mode = false;
        // A failed ASSERT leaves its test at once, before the test's own clean-up. Clearing the
        // pump here as well keeps it from reaching the next test.
        core_hooks().event_pump = nullptr;
        E2SceneFixture::TearDown();
    }
    static const char* section_of(data_track_kind kind)
    {
        return kind == data_track_kind::pdata ? "PDATA_SOLID" : "IDATA_SOLID";
    }

    // A program with its options read as its command reads them; what it
    // reports goes to the context.
    collecting_run_context context;
    io_error run(e2_object& e2, data_track_kind kind, data_program program, run_context* to = nullptr)
    {
        // Without a context from the caller the reports are collected in the fixture's own, where
        // a test can look at them afterwards.
        run_context& c = to ? *to : context;
        const data_model_options o = read_data_model_options(kind, program);
        const data_model_source source = data_track_source(kind);
        switch (program) {
        case data_program::fence: return run_data_fence(e2, source, o, c);
        case data_program::model: return run_data_model(e2, source, o, c);
        // Profile and section share one routine, told apart by the last argument: true cuts along
        // the profile line, false along the section. Neither takes the run context.
        case data_program::profile: return run_data_cut(e2, source, o, true);
        case data_program::section: return run_data_cut(e2, source, o, false);
        case data_program::surface: return run_data_surface(e2.e1(), source, o, c);
        // The plan needs a datasheet, which this method does not have, so it ends as a failure
        // here; run_plan is the way to run it.
        case data_program::plan: break;
        }
        return told_failure();
    }
    io_error run(data_track_kind kind, data_program program, run_context* to = nullptr)
    {
        // The object lives for this one run. A test that has to look at what the run left in it,
        // such as the model file chosen, makes its own and calls the other overload.
        e2_object e2;
        return run(e2, kind, program, to);
    }
    io_error run_plan(datasheet_grid& sheet)
    {
        e1_object e1;
        return run_data_plan(e1, data_track_source(data_track_kind::idata),
                             read_data_model_options(data_track_kind::idata, data_program::plan), sheet);
    }
};

// Track 99 has no row in either type table, so its name is empty. The groups are still written,
// with titles that begin with the blank: " Fence" and " Model".
TEST_F(DataModelPrograms, FenceAndModelGroupsAreNamedByTheTrack)
{
    struct row {
        data_track_kind kind;
        int track;
        const char* name;
    } rows[] = {
        {data_track_kind::idata, 1, "Copper"},
        {data_track_kind::pdata, 1, "Gamma"},
        {data_track_kind::idata, 99, ""},
        {data_track_kind::pdata, 99, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(section_of(r.kind)) + " " + std::to_string(r.track));
        settings_store->write_integer(section_of(r.kind), "TRACK", r.track);
        EXPECT_EQ(data_track_name(r.kind, r.track), r.name);
        // Cleared for each row, so that the fence scene is call 0 and the model scene call 1 in
        // every pass.
        viewer_calls.clear();
        ASSERT_FALSE(run(r.kind, data_program::fence));
        // Both scenes go to the one output file: each is read before the
        // next is written.
        ASSERT_EQ(viewer_calls.size(), 1u);
        expect_valid_scene(viewer_calls[0]);
        const std::vector<std::string> fence = scene_test::raw_lines(viewer_calls[0]);
        EXPECT_TRUE(scene_holds(fence, "<GROUP Name=\"" + std::string(r.name) + " Fence\""));
        EXPECT_TRUE(scene_holds(fence, "<GRID_NAME>"));
        // The legend of the model's range, titled by the track.
        EXPECT_TRUE(scene_holds(fence, "<LEGEND Enabled"));
        EXPECT_TRUE(scene_holds(fence, "<NAME>" + std::string(r.name) + "</NAME>"));
        ASSERT_FALSE(run(r.kind, data_program::model));
        ASSERT_EQ(viewer_calls.size(), 2u);
        expect_valid_scene(viewer_calls[1]);
        const std::vector<std::string> model = scene_test::raw_lines(viewer_calls[1]);
        // The enclosing brackets make this the whole text of an element, so an empty name has to
        // give exactly "> Model<" and a longer title would not match.
        EXPECT_TRUE(scene_holds(model, ">" + std::string(r.name) + " Model<"));
        EXPECT_TRUE(scene_holds(model, "<LEGEND Enabled"));
    }
}

TEST_F(DataModelPrograms, ModelElementCarriesTheRangeTheMissingValueAndTheStyle)
{
    settings_store->write_bool("IDATA_MODEL", "ISOSURFACE", true);
    settings_store->write_integer("IDATA_MODEL", "VOXEL_STYLE", 2);
    ASSERT_FALSE(run(data_track_kind::idata, data_program::model));
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::string text = test_env::read_file(viewer_calls[0]);
    // Reads the number just after the opening tag; the 2 added to the tag's length skips its angle
    // brackets, and stod stops at the closing tag. A missing tag gives NaN, which equals nothing,
    // so the comparison fails instead of the parse throwing.
    const auto value_of = [&](const std::string& tag) {
        const auto at = text.find("<" + tag + ">");
        if (at == std::string::npos) return std::nan("");
        return std::stod(text.substr(at + tag.size() + 2));
    };
    // The missing value is the model files' own: the empty voxels stay
    // out of the isosurface.
    EXPECT_DOUBLE_EQ(value_of("NULL_VALUE"), -1e27);
    EXPECT_DOUBLE_EQ(value_of("MINIMUM_VALUE"), 0);
    // The top voxel is column 2 of layer 2: 100 * 2 + 2 = 202.
    EXPECT_DOUBLE_EQ(value_of("MAXIMUM_VALUE"), 202);

    // Without the diagram the model is only chosen: no scene.
    settings_store->write_bool("IDATA_MODEL", "INCLUDE_DIAGRAM", false);
    // Held by the test, because the model file chosen is checked after the run. The viewer count
    // below stays at the one call made by the first run.
    e2_object e2;
    EXPECT_FALSE(run(e2, data_track_kind::idata, data_program::model));
    EXPECT_EQ(e2.model_file, model_file);
    EXPECT_EQ(viewer_calls.size(), 1u);
}

TEST_F(DataModelPrograms, ACancelledContourConfirmationEndsProfilesAndSections)
{
    batch_mode = false;
    settings_store->write_bool("CONTOURS", "CONFIRM", true);
    for (bool accept : {false, true}) {
        // Stands in for the user's answer. The form's flag and the return value are set alike, so
        // the outcome is the same whichever of them the caller goes by.
        gridtools_hooks().confirm_intervals = [accept](contour_options_form& form) {
            form.accepted = accept;
            return accept;
        };
        shown.clear();
        int done = 0;
        for (int program = 0; program < 4; ++program) {
            // The four passes are I-Data profile, I-Data section, P-Data profile and P-Data
            // section: the half of the range picks the track, odd or even picks the cut.
            const bool ok = !run(program < 2 ? data_track_kind::idata : data_track_kind::pdata,
                                 program % 2 == 0 ? data_program::profile : data_program::section)
                                 .failed();
            EXPECT_EQ(ok, accept) << program;
            done += ok;
        }
        // Each accepted run shows one plot, four in all, and a cancelled one shows none.
        EXPECT_EQ(shown.size(), std::size_t(accept ? 4 : 0));
        EXPECT_EQ(done, accept ? 4 : 0);
    }
}

TEST_F(DataModelPrograms, AModelOfOneValueDrawsNoFenceProfileOrSection)
{
    // Overwrites the lattice of SetUp under the same name, so the settings need no change. With 5
    // in every voxel the lowest and highest values are equal and there is no range to contour.
    e2_test::save_lattice_model(model_file, 0, 0, 0, 10, 3, 1, 3, [](int, int, int) { return 5.0f; });
    for (const auto& [kind, program] : {std::pair{data_track_kind::idata, data_program::fence},
                                        std::pair{data_track_kind::pdata, data_program::profile},
                                        std::pair{data_track_kind::pdata, data_program::section}})
        EXPECT_TRUE(run(kind, program).failed()) << int(program);
    EXPECT_TRUE(shown.empty());
    // The fence run fails without leaving a panel grid behind in the project folder.
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/Fence_1.grd"));
    // The fence's scene is finished with its group closed, and no legend.
    ASSERT_EQ(viewer_calls.size(), 1u);
    expect_valid_scene(viewer_calls[0]);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    EXPECT_TRUE(scene_holds(lines, "<GROUP Name=\"Copper Fence\""));
    EXPECT_FALSE(scene_holds(lines, "<LEGEND Enabled"));
}

TEST_F(DataModelPrograms, AModelThatCannotBeReadEndsEveryKind)
{
    // Nothing writes this file. Only the I-Data settings are pointed at it, so every run below
    // uses that track.
    const std::string missing = project_folder() + "/none.mod";
    settings_store->write_string("IDATA_SOLID", "OLD_MODEL_NAME", missing);
    settings_store->write_string("IDATA_SURFACE", "SURFACE_GRID", project_folder() + "/surface.grd");
    settings_store->write_string("IDATA_SURFACE", "GRID_NAME", project_folder() + "/cut.grd");
    // The loader's failure is given back to be shown by the command, with
    // the file named; the surface cut tells its own.
    for (data_program program :
         {data_program::fence, data_program::model, data_program::profile, data_program::section}) {
        const io_error e = run(data_track_kind::idata, program);
        EXPECT_TRUE(e.failed()) << int(program);
        EXPECT_NE(e.text.find(missing + " solid model does not exist."), std::string::npos) << e.text;
    }
    EXPECT_TRUE(run(data_track_kind::idata, data_program::surface).failed());
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(viewer_calls.empty());
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/cut.grd"));
}

TEST_F(DataModelPrograms, ANewPDataModelTakesItsRangeFromTheSamples)
{
    // Three Gamma samples down two vertical holes, from -2 to 7.
    ini_store& s = *settings_store;
    extractor_test::let_every_point_through(s);
    s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
    s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
    s.write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 4);
    s.write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 4);
    // The distance to the nearest sample: the model's own range is not
    // the samples'.
    s.write_integer("MOD", "ALGORITHM", 1);
    s.write_bool("MOD", "LOGARITHMIC", false);
    // Switches from reading the old model to building one from the samples, saved under
    // NEW_MODEL_NAME.
    s.write_bool("PDATA_SOLID", "NEW_MODEL", true);
    // Hole A is sampled at depths 5 and 25 with 7 and 3, hole B at depth 15 with -2. Taken from
    // the collars at 50 and 40, the samples lie at elevations 45, 25 and 25.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
        "(1, 'A', 10, 20, 50, 30, 1, 1), (2, 'B', 30, 60, 40, 20, 1, 1);"
        "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 5, 7.0), (2, 1, 15, -2.0),"
        " (1, 1, 25, 3.0);");
    dm->RefreshDatabase();
    {
        e2_object e2;
        ASSERT_FALSE(run(e2, data_track_kind::pdata, data_program::model));
        EXPECT_EQ(e2.model_file, project_folder() + "/new.mod");
    }
    solid_model_object built;
    ASSERT_FALSE(built.load_from_file(project_folder() + "/new.mod"));
    double low = 0, high = 0;
    built.scan_g_range(low, high);
    // Guards the checks that follow: if the built model happened to span -2 to 7 itself, they
    // could not tell the samples' range from the model's. Distances are not negative, so its low
    // end cannot be -2.
    ASSERT_TRUE(low != -2.0 || high != 7.0) << low << " " << high;
    ASSERT_EQ(viewer_calls.size(), 1u);
    const std::string text = test_env::read_file(viewer_calls[0]);
    const auto at = text.find("<MINIMUM_VALUE>");
    ASSERT_NE(at, std::string::npos);
    // 15 is the length of the opening tag, brackets included; the MAXIMUM_VALUE tag is just as
    // long.
    EXPECT_DOUBLE_EQ(std::stod(text.substr(at + 15)), -2.0);
    const auto top = text.find("<MAXIMUM_VALUE>");
    EXPECT_DOUBLE_EQ(std::stod(text.substr(top + 15)), 7.0);
}

// A layer at z counts when the surface minus z is at least the spacing of 10. At 29.5 layer 1
// passes with 19.5 and layer 2 fails with 9.5, so the node gets 100. At exactly 10 layer 0 passes;
// at 9.999 none does.
TEST_F(DataModelPrograms, SurfaceCutTakesTheHighestLayerAtLeastOneSpacingBelowTheSurface)
{
    // One model column with layers z = 0, 10, 20 of values 0, 100, 200.
    solid_model_object model;
    ASSERT_FALSE(model.load_from_file(model_file));
    struct row {
        const char* what;
        double surface, expected;
    } rows[] = {
        {"exactly one spacing above layer 0", 10, 0 + 0.0},
        {"just below one spacing above layer 0", 9.999, -1},
        {"one spacing above layer 1: layer 1 overwrites layer 0", 20, 100},
        {"between: still layer 1", 29.5, 100},
        {"one spacing above the top layer", 30, 200},
        {"far above", 1000, 200},
        {"below the lowest layer", -50, -1},
        {"missing", -1e27, -1},
    };
    for (const row& r : rows) {
        // The surface covers column 0 only: columns 1 and 2 lie outside.
        const grid_object surface = surface_lattice(1, 5, {r.surface});
        // The output starts at -1, a value the model does not hold, so a node the cut left
        // untouched can be told from one that received layer 0's value of 0.
        grid_object out = surface_lattice(3, 10, {-1, -1, -1});
        // The cut reports success even when no layer qualifies, as for the surface at -50; false
        // is not a sign of an empty result.
        EXPECT_TRUE(cut_model_at_surface(model, surface, out, surface_cut_rule::below_surface));
        EXPECT_EQ(out.get_node(0, 0), r.expected) << r.what;
        EXPECT_EQ(out.get_node(1, 0), -1) << r.what;
        EXPECT_EQ(out.get_node(2, 0), -1) << r.what;
    }
}

TEST_F(DataModelPrograms, SurfaceMapSavesTheCutWithItsStatusLines)
{
    // The surface at 15 in the west (layer 0), 25 in the middle (layer 1)
    // and 5 in the east (no layer: 0).
    ASSERT_FALSE(surface_lattice(3, 10, {15, 25, 5}).save_to_file(project_folder() + "/surface.grd"));
    for (const char* section : {"IDATA_SURFACE", "PDATA_SURFACE"}) {
        settings_store->write_string(section, "SURFACE_GRID", project_folder() + "/surface.grd");
        // The section's name becomes the file name, so each track saves its own grid and cannot
        // pass on the one left by the other.
        settings_store->write_string(section, "GRID_NAME", project_folder() + "/" + section + ".grd");
    }
    for (data_track_kind kind : {data_track_kind::idata, data_track_kind::pdata}) {
        const bool p = kind == data_track_kind::pdata;
        SCOPED_TRACE(p ? "P-Data" : "I-Data");
        // The clipping caption is the same for both tracks, so without this the second pass could
        // find the one from the first.
        status.captions.clear();
        // The program's context: its status line goes where the cut's do.
        EXPECT_FALSE(run(kind, data_program::surface, &program_run_context()));
        grid_object cut;
        ASSERT_FALSE(cut.load_from_file(project_folder() + (p ? "/PDATA_SURFACE.grd" : "/IDATA_SURFACE.grd")));
        EXPECT_EQ(cut.ncols, 3);
        EXPECT_EQ(cut.nrows, 1);
        EXPECT_DOUBLE_EQ(cut.get_node(0, 0), 0);
        // The surface at 25 is 15 above layer 1 but only 5 above layer 2, so column 1 of layer 1
        // is taken: 101. The zeros on either side differ in origin: the west is layer 0's own
        // value, the east a node no layer reached.
        EXPECT_DOUBLE_EQ(cut.get_node(1, 0), 101);
        EXPECT_DOUBLE_EQ(cut.get_node(2, 0), 0);
        const auto clip = std::find(status.captions.begin(), status.captions.end(), "Clipping model ...");
        const auto map = std::find(status.captions.begin(), status.captions.end(),
                                   p ? "Generating P-Data Surface Map ..." : "Generating I-Data Surface Map ...");
        // Both captions must have been found before their positions are compared; the end iterator
        // would make the order meaningless.
        ASSERT_NE(clip, status.captions.end());
        ASSERT_NE(map, status.captions.end());
        EXPECT_LT(clip, map);
    }
}

// The event pump presses Cancel on the monitor it is handed.
TStatusMonitor* data_model_cancelled_monitor = nullptr;
// Takes no argument, so the monitor to cancel is handed over in the variable above. While that is
// null the pump does nothing.
void data_model_press_cancel()
{
    if (data_model_cancelled_monitor) data_model_cancelled_monitor->SetState(TStatusState::aborted);
}

TEST_F(DataModelPrograms, AnAbortedSurfaceCutSavesNoGrid)
{
    ASSERT_FALSE(surface_lattice(3, 10, {15, 25, 5}).save_to_file(project_folder() + "/surface.grd"));
    settings_store->write_string("IDATA_SURFACE", "SURFACE_GRID", project_folder() + "/surface.grd");
    settings_store->write_string("IDATA_SURFACE", "GRID_NAME", project_folder() + "/cut.grd");
    // Set before the pump is installed, so that the first call already finds a monitor to abort.
    data_model_cancelled_monitor = &monitor;
    core_hooks().event_pump = data_model_press_cancel;
    EXPECT_TRUE(run(data_track_kind::idata, data_program::surface).failed());
    core_hooks().event_pump = nullptr;
    data_model_cancelled_monitor = nullptr;
    // The abort would otherwise stay on the fixture's monitor after the run.
    monitor.SetState(TStatusState::reset);
    EXPECT_FALSE(std::filesystem::exists(project_folder() + "/cut.grd"));
    EXPECT_FALSE(status_shows("Generating I-Data Surface Map ..."));
    // This run was given the fixture's collecting context, so a line told by the program itself
    // would turn up here. None does, because the abort ends it before the map is generated.
    EXPECT_TRUE(context.reports.empty());
}

TEST_F(DataModelPrograms, PlanMapsOnlyTheSliceJustPicked)
{
    const std::string grid = project_folder() + "/plan.grd";
    settings_store->write_string("IDATA_PLAN", "GRID_NAME", grid);
    datasheet_grid sheet(5, 2);
    // No picker (batch mode): no slice, no grid, no map, and a failure.
    EXPECT_TRUE(run_plan(sheet).failed());
    EXPECT_FALSE(std::filesystem::exists(grid));
    EXPECT_TRUE(shown.empty());

    // The picker takes layer 2.
    solid_slice_hooks().pick_slice = [](pick_slice_form& form) {
        // Slices count from 0: slice 2 is the layer at z = 20, whose nodes hold 200 to 202.
        // Counted from 1 it would give 100 at the first node.
        form.slice = 2;
        return true;
    };
    EXPECT_FALSE(run_plan(sheet)) << "a slice saved and mapped";
    grid_object g;
    ASSERT_FALSE(g.load_from_file(grid));
    EXPECT_DOUBLE_EQ(g.get_node(0, 0), 200);
    EXPECT_DOUBLE_EQ(g.get_node(2, 0), 202);
}

} // namespace data_model_programs_test
