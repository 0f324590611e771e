// The plan and surface maps: the discrete map's standard rectangles and
// bevelled cell pieces (areas by type worked by hand for every case),
// pattern colours, tolerance and rounding; the cut of a model by a
// surface at the band edges; LITH_SURFACE and LITH_PLAN end to end; and
// ISOPACH and ISOPACH_3D over four holes at the corners of a 100 x 100 box.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "core/globals.h"
#include "core/variable_table.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/model_options.h"
#include "diagramprograms/plan_maps.h"
#include "gridding/control_points.h"
#include "gridding/solid_slices.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"
#include "tests/diagramprograms/unit_grids_test_support.h"
#include "tests/gridding/solid_test_support.h"

namespace {

namespace fs = std::filesystem;
using unit_grids_test::lattice;

// Draws maps and solids from small grids and models whose results can be worked by hand, then
// reads the output files back to check them. The discrete map tests send a grid through a file,
// draw it into a plot and replay that plot as events, from which colours, outlines and areas are
// taken. The lithology tests run whole commands on a saved model and look at the grids and plots
// they leave. The isopach tests grid contacts from a small database and check thicknesses,
// messages and the scene. Options travel through the settings store or an options struct, so they
// must be set before the call.
constexpr double gap = NULL_NODE;

// Colours of the types with G-Values 1 to 4.
constexpr int32_t type_colour[5] = {0, 255, 65280, 16711680, 65535};

// Adds the cross products of neighbouring points and halves the sum. The loop does not join the
// last point to the first, so the ring must repeat its first point at the end. The absolute value
// makes the drawing direction irrelevant.
double polygon_area(const std::vector<xy_point>& p)
{
    double twice = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) twice += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
    return std::fabs(twice) / 2;
}

struct PlanMaps : unit_grids_test::UnitGridsFixture {
    std::unique_ptr<db_record_set> types;

    void SetUp() override
    {
        UnitGridsFixture::SetUp();
        solid_test::write_creation_options(*settings_store);
        sql("INSERT INTO LithType (LithTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
            "PatternThick, ShowInLegend) VALUES (1, 'A', 1, 255, 0, 5, 2, 1, 1), (2, 'B', 2, 65280, 0, 5, 2, 1, 1), "
            "(3, 'C', 3, 16711680, 0, 5, 2, 1, 1), (4, 'D', 4, 65535, 0, 5, 2, 1, 1);");
        // Opened after the insert so that it holds the four types. A test that adds a type has to
        // open it again.
        types = dm->OpenLithTypes(1, "Name");
        set_map_options(true, false, true, true);
        settings_store->write_string("DISCRETE_MAP", "BORDER_STYLE", "SOLID/1/0");
        settings_store->write_bool("2D_LEGEND_LITHOLOGY", "ACTIVE", false);
    }
    void TearDown() override
    {
        // The record set is released before the base fixture is torn down, in the reverse of the
        // order in which SetUp made them.
        types.reset();
        UnitGridsFixture::TearDown();
    }
    void set_map_options(bool background, bool patterns, bool borders, bool bevel)
    {
        settings_store->write_bool("DISCRETE_MAP", "PLOT_BACKGROUND", background);
        settings_store->write_bool("DISCRETE_MAP", "PLOT_PATTERNS", patterns);
        settings_store->write_bool("DISCRETE_MAP", "PLOT_BORDERS", borders);
        settings_store->write_bool("DISCRETE_MAP", "BEVEL_EDGES", bevel);
    }
    // The events of the discrete map of the grid file.
    std::vector<replay_test::event> map_of(const grid_object& grid, bool* result = nullptr)
    {
        const std::string grid_file = project_folder() + "/types.grd";
        grid_object g = grid;
        EXPECT_FALSE(g.save_to_file(grid_file));
        const std::string plot = project_folder() + "/map.vsk";
        {
            // The inner block ends the diagram and the drawing object before the plot is read, so
            // nothing still holds the file when it is replayed.
            diagram_object diagram(1, plot);
            e1_object e1;
            const bool drawn =
                e1.draw_discrete_map(grid_file, *types, diagram, read_discrete_map_options(), program_run_context());
            if (result) *result = drawn;
            diagram.finish(true, false, 1);
        }
        // A cancelled map is read back in full.
        clear_cancel();
        return e2_test::replay_plot(plot);
    }
    void clear_cancel()
    {
        // The pump goes first, so that it cannot press Cancel again once the state is reset. A
        // state other than aborted is left alone.
        core_hooks().event_pump = nullptr;
        if (monitor.GetState() == TStatusState::aborted) monitor.SetState(TStatusState::reset);
    }
    // One cell of 10 x 10 with these corner values.
    static grid_object cell(double sw, double nw, double ne, double se)
    {
        return lattice(2, 2, 0, 0, 10, 10,
                       [=](int i, int j) { return i == 0 ? (j == 0 ? sw : nw) : (j == 0 ? se : ne); });
    }
    // The area drawn in each G-Value's colour.
    static std::map<int, double> area_by_type(const std::vector<replay_test::event>& events)
    {
        std::map<int, double> areas;
        // Each ring is checked to be closed before its area is taken, since polygon_area depends
        // on it. A fill in a colour of no type adds nothing, and a type that was not drawn has no
        // entry in the map.
        for (const auto& e : e2_test::events_of(events, "polyfill")) {
            EXPECT_EQ(e.pts.front().x, e.pts.back().x);
            EXPECT_EQ(e.pts.front().y, e.pts.back().y);
            for (int g = 1; g <= 4; ++g)
                if (e.colour == type_colour[g]) areas[g] += polygon_area(e.pts);
        }
        return areas;
    }
};

TEST_F(PlanMaps, BevelledCellsSplitByCornerValues)
{
    struct row {
        const char* what;
        double sw, nw, ne, se;
        std::map<int, double> areas;
        std::size_t borders;
    } rows[] = {
        {"uniform", 1, 1, 1, 1, {{1, 100}}, 0},
        {"SE alone", 1, 1, 1, 2, {{1, 87.5}, {2, 12.5}}, 1},
        {"west and east halves", 1, 1, 2, 2, {{1, 50}, {2, 50}}, 1},
        {"NE alone", 1, 1, 2, 1, {{1, 87.5}, {2, 12.5}}, 1},
        {"west pair, NE and SE apart", 1, 1, 2, 3, {{1, 75}, {2, 12.5}, {3, 12.5}}, 2},
        {"SW alone", 1, 2, 2, 2, {{1, 12.5}, {2, 87.5}}, 1},
        {"south and north halves", 1, 2, 2, 1, {{1, 50}, {2, 50}}, 1},
        {"north pair, SW and SE apart", 1, 2, 2, 3, {{1, 12.5}, {2, 75}, {3, 12.5}}, 2},
        {"NW alone", 1, 2, 1, 1, {{1, 87.5}, {2, 12.5}}, 1},
        {"east pair, SW and NW apart", 1, 2, 3, 3, {{1, 12.5}, {2, 12.5}, {3, 75}}, 2},
        {"south pair, NW and NE apart", 1, 2, 3, 1, {{1, 75}, {2, 12.5}, {3, 12.5}}, 2},
        {"NW and SE joined", 1, 2, 3, 2, {{1, 12.5}, {2, 75}, {3, 12.5}}, 2},
        {"SW and NE joined", 1, 2, 1, 3, {{1, 75}, {2, 12.5}, {3, 12.5}}, 2},
        {"four values", 1, 2, 3, 4, {{1, 25}, {2, 25}, {3, 25}, {4, 25}}, 4},
        {"two opposite pairs join NW and SE", 1, 2, 1, 2, {{1, 25}, {2, 75}}, 2},
        {"a missing corner is left blank", gap, 1, 1, 1, {{1, 87.5}}, 1},
        {"corners rounded to whole types", 3.4, 2.6, 3, 3.2, {{3, 100}}, 0},
        {"halves round to even", 2.5, 1.5, 2, 2, {{2, 100}}, 0},
    };
    for (const row& r : rows) {
        const auto events = map_of(cell(r.sw, r.nw, r.ne, r.se));
        const std::map<int, double> areas = area_by_type(events);
        // Comparing the number of types first catches a type drawn that should not be there, which
        // the loop over the expected types would pass over.
        ASSERT_EQ(areas.size(), r.areas.size()) << r.what;
        for (const auto& [g, a] : r.areas) EXPECT_NEAR(areas.at(g), a, 1e-9) << r.what << " type " << g;
        EXPECT_EQ(e2_test::events_of(events, "line").size(), r.borders) << r.what;
    }
}

// Here a node is filled only when its value is exactly a type's G-Value, with no rounding. Of the
// six nodes only (0, 0) and (1, 1), both 3, qualify.
TEST_F(PlanMaps, StandardRectanglesReachHalfASpacingBeyondTheNodes)
{
    set_map_options(true, false, true, false);
    // 3.4 and 2.6 are no type 3 in this mode; one node holds a G-Value of
    // no type, one is missing.
    const grid_object g = lattice(3, 2, 0, 0, 10, 10, [](int i, int j) {
        const double v[3][2] = {{3, 3.4}, {2.6, 3}, {9, gap}};
        return v[i][j];
    });
    const auto events = map_of(g);
    const auto fills = e2_test::events_of(events, "polyfill");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, type_colour[3]);
    // The rectangle of node (0, 0) starts half of the spacing 10 before it, at -5, and covers 10 x
    // 10 = 100. Its five points are four corners and the first one repeated.
    EXPECT_EQ(fills[0].pts.front().x, -5);
    EXPECT_EQ(fills[0].pts.front().y, -5);
    EXPECT_EQ(fills[0].pts.size(), 5u);
    EXPECT_NEAR(polygon_area(fills[1].pts), 100, 1e-9);
    // Every node is outlined, whatever it holds.
    const auto outlines = e2_test::events_of(events, "run");
    EXPECT_EQ(outlines.size(), 6u);
    for (const auto& o : outlines) EXPECT_EQ(o.pts.size(), 5u);
}

TEST_F(PlanMaps, UniformBevelledMapHasNoBorders)
{
    const auto events = map_of(lattice(3, 3, 0, 0, 10, 10, [](int, int) { return 2.0; }));
    EXPECT_TRUE(e2_test::events_of(events, "line").empty());
    EXPECT_TRUE(e2_test::events_of(events, "run").empty());
    // Bevelled pieces fill the cells between nodes and do not reach beyond the outer ones: 3 x 3
    // nodes make four cells of 100.
    EXPECT_NEAR(area_by_type(events).at(2), 400, 1e-9);
}

// Types B and E share G-Value 2, so the single node is drawn once for each. E also differs in
// pattern, thickness and Background, which lets the two fills be told apart.
TEST_F(PlanMaps, PatternsUnfilledTakeTheBackgroundAndDoubleRowsDrawTwice)
{
    set_map_options(false, true, false, false);
    sql("INSERT INTO LithType (LithTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, PatternSize, "
        "PatternThick, ShowInLegend) VALUES (5, 'E', 2, 255, 65280, 6, 3, 2, 1);");
    // The set opened in SetUp was read before type E was inserted, so it is replaced here.
    types = dm->OpenLithTypes(1, "Name");
    const grid_object one_node = lattice(1, 1, 0, 0, 10, 10, [](int, int) { return 2.0; });
    const auto fills = e2_test::events_of(map_of(one_node), "polyfill");
    ASSERT_EQ(fills.size(), 2u);
    // Type B then E (by name), each unfilled with its pattern in its
    // Background.
    EXPECT_NE(fills[0].line.find("fill=0 #00FF00 outline=0 solid/1/#000000 pattern=1 #5 solid/1/#00FF00"),
              std::string::npos)
        << fills[0].line;
    EXPECT_NE(fills[1].line.find("fill=0 #FF0000 outline=0 solid/1/#000000 pattern=1 #6 solid/2/#FF0000"),
              std::string::npos)
        << fills[1].line;
}

// A gauge whose progress lets the event pump press Cancel.
class cancelling_gauge : public status_gauge {
public:
    int position() const override { return position_; }
    void set_position(int percent) override { position_ = percent; }
    void repaint_now() override {}

private:
    int position_ = -1;
};

// The event pump presses Cancel on the monitor.
TStatusMonitor* cancelled_monitor = nullptr;
void press_cancel()
{
    if (cancelled_monitor) cancelled_monitor->SetState(TStatusState::aborted);
}

// Result starts as true, so the false checked at the end must come from the drawing call.
TEST_F(PlanMaps, CancelDuringTheMapEndsItWithFalse)
{
    cancelling_gauge gauge;
    monitor.SetGauge(&gauge);
    cancelled_monitor = &monitor;
    set_map_options(true, false, false, false);
    core_hooks().event_pump = press_cancel;
    bool result = true;
    const auto events = map_of(lattice(3, 3, 0, 0, 10, 10, [](int, int) { return 2.0; }), &result);
    // The gauge is a local object, so the monitor must let go of it before the test returns.
    monitor.SetGauge(nullptr);
    cancelled_monitor = nullptr;
    EXPECT_FALSE(result);
    // Cancel is seen after a column: whole columns of three nodes are
    // drawn, not all three.
    const std::size_t drawn = e2_test::events_of(events, "polyfill").size();
    EXPECT_LT(drawn, 9u);
    // Each column adds three fills, so a remainder would mean that the map stopped inside a
    // column.
    EXPECT_EQ(drawn % 3, 0u);
}

TEST_F(PlanMaps, TheInstalledMenusDeclareEveryOptionTheMapsAndFillsRead)
{
    // The defaults built from Tables/menus.txt: the discrete map, the unit
    // fill and the isopach programs' own options read without a message.
    unit_grids_test::build_installed_defaults();
    // The libraries of the test's own system folder.
    settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
    messages->messages.clear();
    map_of(cell(1, 1, 2, 2));
    {
        e2_object e2;
        e2.diagram = std::make_unique<diagram_object>(1, project_folder() + "/fill.vsk");
        const grid_object g = lattice(2, 2, 0, 0, 10, 10, [](int, int) { return 1.0; });
        double offset = 0;
        e2.fill_between_grids(offset, g, 0, 0, 10, 0, g, make_pattern(1, 0, 0, 1, 1), 0, read_unit_fill_options());
    }
    // These keys are looked up directly, because the two drawings above do not run the programs
    // that use them. The first entry names std::pair so that the type of the list can be deduced;
    // the others are bare braces.
    for (const auto& [section, key] : {std::pair{"LITH_PLAN", "GRID_NAME"}, {"LITH_SURFACE", "SURFACE_GRID"},
                                       {"LITH_SURFACE", "GRID_NAME"}, {"ISOPACH", "SAVE_GRID"},
                                       {"ISOPACH", "GRID_NAME"}, {"ISOPACH", "SUPERFACE"}, {"ISOPACH", "SUBFACE"},
                                       {"PEEKABOO_MODE", "ACTIVE"}, {"PEEKABOO_MODE", "CUTOFF"}})
        EXPECT_TRUE(settings_store->value_exists(section, key)) << section << " " << key;
    EXPECT_EQ(messages->texts(), std::vector<std::string>{});
}

// The expected values fit a band for each layer from half a spacing below it to a full spacing
// above it, both edges included. Surface 5 lies in the bands of layer 0 (-5 to 10) and layer 1 (5
// to 20), and the higher one wins. Surface 30 is the top edge of layer 2's band, so 30.5 finds no
// layer and gives 0.
TEST_F(PlanMaps, SurfaceCutTakesTheHighestLayerWhoseBandHoldsTheSurface)
{
    // One column of three layers at 0, 10 and 20; voxel k holds 100 + k.
    solid_model_object model;
    model.x_min = 0, model.x_spacing = 10, model.nx = 2, model.x_max = 10;
    model.y_min = 0, model.y_spacing = 10, model.ny = 1, model.y_max = 0;
    model.z_min = 0, model.z_spacing = 10, model.nz = 3, model.z_max = 20;
    ASSERT_FALSE(model.initialize(0));
    for (int k = 0; k < 3; ++k) {
        model.set_node(0, 0, k, float(100 + k));
        // Column 1 holds values of its own, so reading it by mistake would show up as 200 or more.
        model.set_node(1, 0, k, float(200 + k));
    }
    struct row {
        const char* what;
        double surface, expected;
    } rows[] = {
        {"half a spacing above layer 0 takes layer 1", 5, 101},
        {"a full spacing above the top layer", 30, 102},
        {"above every band", 30.5, 0},
        {"the bottom of the lowest band", -5, 100},
        {"below the lowest band", -5.5, 0},
        {"missing", gap, 0},
    };
    for (const row& r : rows) {
        // The surface covers column 0 only: column 1 lies outside it.
        const grid_object surface = lattice(1, 1, 0, 0, 1, 1, [&](int, int) { return r.surface; });
        grid_object out = lattice(2, 1, 0, 0, 10, 10, [](int, int) { return 0.0; });
        EXPECT_TRUE(cut_model_at_surface(model, surface, out));
        EXPECT_EQ(out.get_node(0, 0), r.expected) << r.what;
        EXPECT_EQ(out.get_node(1, 0), 0.0) << r.what;
    }
}

TEST_F(PlanMaps, LithologySurfaceAndPlanMapsFromAModel)
{
    // Two columns 10 apart, layers at 0 and 10: the west column is type 1
    // below and 2 above, the east column type 3 and 4.
    const std::string model_file = project_folder() + "/lith.mod";
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 10, m.nx = 2, m.x_max = 10;
        m.y_min = 0, m.y_spacing = 10, m.ny = 1, m.y_max = 0;
        m.z_min = 0, m.z_spacing = 10, m.nz = 2, m.z_max = 10;
        ASSERT_FALSE(m.initialize(0));
        m.set_node(0, 0, 0, 1), m.set_node(0, 0, 1, 2), m.set_node(1, 0, 0, 3), m.set_node(1, 0, 1, 4);
        ASSERT_FALSE(m.save_to_file(model_file));
    }
    // With no new model to be made, the commands take the one saved above, so the grid values can
    // be traced to its voxels.
    settings_store->write_bool("LITHOMOD", "CREATE_NEW_MODEL", false);
    settings_store->write_string("LITHOMOD", "OLD_MODEL_NAME", model_file);
    // One row of nodes has no cell with four corners to bevel, so the map is drawn as standard
    // rectangles, one fill for each of the two nodes.
    set_map_options(true, false, false, false);
    // The surface at 2 in the west (layer 0) and 12 in the east (layer 1).
    grid_object surface = lattice(2, 1, 0, 0, 10, 10, [](int i, int) { return i == 0 ? 2.0 : 12.0; });
    ASSERT_FALSE(surface.save_to_file(project_folder() + "/surface.grd"));
    settings_store->write_string("LITH_SURFACE", "SURFACE_GRID", project_folder() + "/surface.grd");
    settings_store->write_string("LITH_SURFACE", "GRID_NAME", project_folder() + "/cut.grd");
    EXPECT_FALSE(e1_object().lith_surface(read_surface_map_options("LITH_SURFACE"), program_run_context()).failed());
    grid_object cut;
    ASSERT_FALSE(cut.load_from_file(project_folder() + "/cut.grd"));
    // Surface 2 meets the west column in layer 0, type 1, and surface 12 meets the east column in
    // layer 1, type 4.
    EXPECT_EQ(cut.get_node(0, 0), 1);
    EXPECT_EQ(cut.get_node(1, 0), 4);
    ASSERT_EQ(shown.size(), 1u);
    auto fills = e2_test::events_of(e2_test::replay_plot(shown[0].file), "polyfill");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, type_colour[1]);
    EXPECT_EQ(fills[1].colour, type_colour[4]);
    EXPECT_EQ(shown[0].scale, 1.0);

    // The plan map of the upper layer, picked in the slice picker.
    solid_slice_hooks().pick_slice = [](pick_slice_form& form) {
        form.slice = 1;
        return true;
    };
    settings_store->write_string("LITH_PLAN", "GRID_NAME", project_folder() + "/plan.grd");
    EXPECT_FALSE(e1_object().lith_plan(read_plan_map_options("LITH_PLAN"), program_run_context()).failed());
    ASSERT_EQ(shown.size(), 2u);
    fills = e2_test::events_of(e2_test::replay_plot(shown[1].file), "polyfill");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, type_colour[2]);
    EXPECT_EQ(fills[1].colour, type_colour[4]);

    // Unattended nobody picks the slice: the command fails, and the grid
    // of the run before is not mapped as if it were this one's.
    batch_mode = true;
    const io_error unattended = e1_object().lith_plan(read_plan_map_options("LITH_PLAN"), program_run_context());
    batch_mode = false;
    EXPECT_TRUE(unattended.failed());
    // The count stays at the two maps shown earlier, although plan.grd still exists from the
    // attended run.
    EXPECT_EQ(shown.size(), 2u);
}

// Four holes at the corners of a 100 x 100 box, on the 2 x 2 nodes of the
// hardwired project lattice, gridded by the closest point.
struct Isopach : unit_grids_test::BoxGriddingFixture {
    // The unit ids do not follow the G-Values: Sand is id 3 with G-Value 10, Clay id 1 with
    // G-Value 20. A mix-up of the two numbers would therefore change the results. F has Silt only,
    // so it does not add to the four Sand contacts.
    void SetUp() override
    {
        BoxGriddingFixture::SetUp();
        ini_store& s = *settings_store;
        s.write_bool("BASEPLATE", "ACTIVE", false);
        s.write_integer("BASEPLATE", "STRAT_UNIT", 0);
        s.write_float("BASEPLATE", "ELEVATION", 0);
        s.write_bool("ISOPACH", "SAVE_GRID", true);
        s.write_string("ISOPACH", "GRID_NAME", project_folder() + "/thick.grd");
        // Sand 0-10 everywhere, Clay 10-40 (in D 10-25); Gravel only in A
        // and B; Silt in A, in F close beside it, and in D.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 0, 0, 100, 100, 1, 1), (2, 'B', 100, 0, 100, 100, 1, 1), (3, 'C', 0, 100, 100, 100, 1, 1), "
            "(4, 'D', 100, 100, 100, 100, 1, 1), (6, 'F', 2, 2, 100, 100, 1, 1);"
            "INSERT INTO StratType (StratTypeId, Name, [G-Value], Background, Foreground, PatternTypeId, "
            "PatternSize, PatternThick, Density, ShowInLegend) VALUES (3, 'Sand', 10, 255, 0, 1, 1, 1, 2, 1), "
            "(1, 'Clay', 20, 65280, 0, 1, 1, 1, 3, 1), (4, 'Gravel', 40, 0, 0, 1, 1, 1, 1, 1), "
            "(5, 'Silt', 50, 0, 0, 1, 1, 1, 1, 1);"
            "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES "
            "(1, 3, 0, 10), (2, 3, 0, 10), (3, 3, 0, 10), (4, 3, 0, 10), "
            "(1, 1, 10, 40), (2, 1, 10, 40), (3, 1, 10, 40), (4, 1, 10, 25), "
            "(1, 4, 50, 60), (2, 4, 50, 60), (1, 5, 60, 70), (6, 5, 60, 70), (4, 5, 60, 70);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // The engine tells the user through its context, never in a box.
    bool box_said(const std::string& text) const
    {
        for (const std::string& t : messages->texts()) EXPECT_NE(t, text);
        for (const std::string& t : context.texts(report_severity::information))
            if (t == text) return true;
        return false;
    }
    bool status_said(const std::string& text) const
    {
        for (const std::string& t : context.texts(report_severity::status))
            if (t == text) return true;
        return false;
    }
    // The two arguments are StratTypeIds, for example 3 for Sand and 1 for Clay: the top of the
    // first and the base of the second bound the thickness. Reports gather in context over all
    // calls of one test.
    io_error isopach(int32_t superface, int32_t subface)
    {
        isopach_options o;
        o.superface = superface;
        o.subface = subface;
        o.save_grid = true;
        o.grid_name = project_folder() + "/thick.grd";
        return e1_object().isopach(o, context);
    }
    collecting_run_context context;
};

// At D the top is 100 and Clay's base lies at 100 - 25 = 75, which leaves 25; elsewhere 100 - 60 =
// 40. Each node has a borehole exactly on it, so gridding by the closest point gives whole values
// that can be compared exactly.
TEST_F(Isopach, ThicknessFromTheUpperTopToTheLowerBase)
{
    EXPECT_FALSE(isopach(3, 1).failed());
    grid_object g;
    ASSERT_FALSE(g.load_from_file(project_folder() + "/thick.grd"));
    ASSERT_EQ(g.ncols, 2);
    ASSERT_EQ(g.nrows, 2);
    // Tops at 100, Clay's base at 60 (D: 75); nodes A, B, C, D.
    EXPECT_EQ(g.get_node(0, 0), 40);
    EXPECT_EQ(g.get_node(1, 0), 40);
    EXPECT_EQ(g.get_node(0, 1), 40);
    EXPECT_EQ(g.get_node(1, 1), 25);
    EXPECT_TRUE(status_said("Sand population = 4"));
    EXPECT_TRUE(status_said("Extracting xyz data for Clay subface ..."));
}

TEST_F(Isopach, TooFewContactsStopWithAMessage)
{
    struct row {
        int64_t superface, subface;
        const char* message;
    } rows[] = {
        {4, 1, "Unable to generate surface for Gravel superface.  Only 2 point(s)."},
        {5, 1, "Unable to generate surface for Silt superface.  Only 2 point(s) after declustering."},
        {3, 4, "Unable to generate surface for Gravel subface.  Only 2 point(s)."},
    };
    for (const row& r : rows) {
        // The grid is removed before each run, so finding none afterwards shows that the failed
        // run did not write one. Removing a file that does not exist is no error.
        fs::remove(project_folder() + "/thick.grd");
        EXPECT_TRUE(isopach(int32_t(r.superface), int32_t(r.subface)).failed()) << r.message;
        EXPECT_TRUE(box_said(r.message)) << r.message;
        EXPECT_FALSE(fs::exists(project_folder() + "/thick.grd")) << r.message;
    }
}

TEST_F(Isopach, SolidBetweenTwoUnitsWithItsVolume)
{
    settings_store->write_bool("DECLUSTER", "DECLUSTER", false);
    isopach_3d_options o;
    o.superface = 3;
    o.subface = 1;
    o.remove_thin_parts = true;
    // Three nodes are 40 thick and D is 25, so a cutoff of 30 affects D alone.
    o.cutoff = 30;
    EXPECT_FALSE(e1_object().isopach_3d(o, context).failed());
    ASSERT_EQ(viewer_calls.size(), 1u);
    expect_valid_scene(viewer_calls[0]);
    const std::vector<std::string> lines = scene_test::raw_lines(viewer_calls[0]);
    // Looks for the text anywhere within a single line of the scene, so indentation does not
    // matter, but a text split over two lines would not be found.
    const auto has = [&](const std::string& part) {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("<GROUP Name=\"Sand\""));
    // (40 + 40 + 40 + 25) x 100 x 100, unclipped; Sand's density 2.
    EXPECT_TRUE(has("<INFO>Volume = " + format_real(0, 1450000) + "</INFO>"));
    EXPECT_TRUE(has("<INFO>Mass   = " + format_real(0, 2900000) + "</INFO>"));
    // The node 25 thick is thinner than 30: clipped grids are written and
    // shown.
    EXPECT_TRUE(fs::exists(project_folder() + "/Sand_Top_clipped.grd"));
    EXPECT_TRUE(fs::exists(project_folder() + "/Clay_Base_clipped.grd"));
    // The scene names the grid by its file name alone, without the project folder.
    EXPECT_TRUE(has("<GRID_NAME>Sand_Top_clipped.grd</GRID_NAME>"));
}

} // namespace
