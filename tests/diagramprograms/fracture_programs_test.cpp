// The fracture programs over a project database: the disc model built
// from the Fracture rows (the plane each row's azimuth and inclination
// give, the distances inside, beyond and above the rim and on the disc,
// the negated model), its 3D model and fence scenes, the surface cut, the
// rows FRAC2GU writes into the datasheet and the lines of FRAC2TXT.
#include "diagramprograms/fracture_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/plan_maps.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "platform/record_set.h"
#include "tests/diagramprograms/e2_scene_test_support.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/striplogs/scene_validation.h"

namespace {

namespace fs = std::filesystem;

// A program's outcome as its command takes it: the failure shown, true
// for success.
bool taken(const io_error& failure)
{
    program_run_context().error(failure);
    return !failure.failed();
}

std::string frac_read_text(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FracturePrograms : e2_test::E2SceneFixture {
    std::string model;

    // The statements run, then the data module refreshed, as after a command.
    void sql(const std::string& text) { extractor_test::run_sql(text); }

    void SetUp() override
    {
        E2SceneFixture::SetUp();
        ini_store& s = *settings_store;
        extractor_test::let_every_point_through(s);
        model = project_folder() + "/fractures.mod";
        s.write_bool("FRAC_SOLID", "NEW_MODEL", true);
        s.write_string("FRAC_SOLID", "NEW_MODEL_NAME", model);
        s.write_string("FRAC_SOLID", "OLD_MODEL_NAME", model);
        s.write_bool("FRAC_SOLID", "NEGATE_NODES", false);
        s.write_bool("FRAC_SOLID", "SMOOTH", false);
        s.write_integer("SOLID_SMOOTH", "HORIZONTAL_SIZE", 1);
        s.write_integer("SOLID_SMOOTH", "VERTICAL_SIZE", 1);
        s.write_integer("SOLID_SMOOTH", "ITERATIONS", 1);
        s.write_bool("SOLID_SMOOTH", "REPLACE_NULLS", false);
        // The model over the project box: 0 .. 100 every 10 on each axis.
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        static_cast<project_dimension_values&>(*project_data) = project_dimension_values{};
        // A vertical hole at (50, 50) from 100 down, a deviated one and a
        // disabled one.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 50, 50, 100, 100, 1, 1), (2, 'B', 20, 80, 90, 60, 1, 1), (3, 'C', 70, 20, 95, 50, 0, 1);");
    }
    // The one fracture of hole A at depth 50: its disc centred on (50, 50, 50).
    void one_fracture(double azimuth, double inclination, double radius)
    {
        sql("DELETE FROM Fracture;");
        std::ostringstream q;
        q.precision(17);
        q << "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES (1, 50, " << azimuth
          << ", " << inclination << ", " << radius << ", 0.1);";
        sql(q.str());
    }
    solid_model_object built()
    {
        solid_model_object m;
        e2_object e2;
        EXPECT_TRUE(taken(e2.build_fracture_model(read_fracture_model_options(), model, program_run_context()))) << testing::PrintToString(messages->texts());
        EXPECT_FALSE(m.load_from_file(model));
        return m;
    }
    // The voxel at that offset from the centre (50, 50, 50).
    static double at(const solid_model_object& m, int dx, int dy, int dz)
    {
        return m.get_node(5 + dx / 10, 5 + dy / 10, 5 + dz / 10);
    }
    bool said(const std::string& text) const
    {
        const std::vector<std::string> all = messages->texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(FracturePrograms, EachRowsDiscLiesInThePlaneOfItsAzimuthAndInclination)
{
    // The Fracture table's azimuth a and inclination i turn the disc's
    // normal to (sin a sin i, cos a sin i, cos i); inside a wide rim the
    // distance is the height along it, worked out here by hand.
    struct plane_case {
        double azimuth, inclination;
        int dx, dy, dz;
        double distance;
    };
    const double c30 = std::cos(M_PI / 6) * 10;  // 8.660...
    const plane_case cases[] = {
        {0, 0, 0, 10, 10, 10},        {0, 0, 20, 0, -20, 20},
        {0, 30, 0, 10, 10, 5 + c30},  {0, 30, 0, -10, 10, c30 - 5},  {0, 30, 10, 0, 0, 0},
        {0, 90, 0, 10, 10, 10},       {0, 90, 10, 0, 10, 0},
        {90, 0, 10, 0, 10, 10},       {90, 0, 30, 20, 0, 0},
        {90, 30, 10, 0, 10, 5 + c30}, {90, 30, -10, 0, 10, c30 - 5}, {90, 30, 0, 10, 10, c30},
        {90, 90, 10, 0, 10, 10},      {90, 90, 0, 10, 10, 0},
    };
    for (const plane_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "azimuth " << c.azimuth << " inclination " << c.inclination << " at "
                                        << c.dx << ", " << c.dy << ", " << c.dz);
        one_fracture(c.azimuth, c.inclination, 1000);
        const solid_model_object m = built();
        EXPECT_NEAR(at(m, c.dx, c.dy, c.dz), c.distance, 1e-4);
    }
}

TEST_F(FracturePrograms, DistancesInsideBeyondAndAboveTheRimAndOnTheDisc)
{
    // A horizontal disc of radius 25 around (50, 50, 50).
    one_fracture(0, 0, 25);
    const solid_model_object m = built();
    struct rim_case {
        const char* where;
        int dx, dy, dz;
        double distance;
    };
    const rim_case cases[] = {
        {"on the disc at its centre", 0, 0, 0, 0},
        {"on the disc inside the rim", 20, 0, 0, 0},
        {"above the disc inside the rim", 10, 10, 20, 20},
        {"below the disc inside the rim", 0, 20, -30, 30},
        {"in the plane beyond the rim", 40, 0, 0, 15},
        {"above the plane beyond the rim", 40, 0, 30, std::hypot(15.0, 30.0)},
        // Higher above the plane than its offset within it: still the
        // distance to the rim circle.
        {"high above beyond the rim", 30, 0, 40, std::hypot(5.0, 40.0)},
        {"diagonally beyond the rim", 30, 30, 0, std::sqrt(1800.0) - 25},
    };
    for (const rim_case& c : cases) EXPECT_NEAR(at(m, c.dx, c.dy, c.dz), c.distance, 1e-4) << c.where;
}

TEST_F(FracturePrograms, NearestDiscWinsAndNegationPutsTheLargestValueOnADisc)
{
    // Hole A's disc at depth 50 and hole B's at depth 40 (centre 20, 80,
    // 50); the disabled hole's fracture is left out.
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius) VALUES (1, 50, 0, 0, 5), "
        "(2, 40, 0, 90, 5), (3, 10, 0, 0, 500);");
    const solid_model_object plain = built();
    // (20, 80, 50) lies on B's disc; (50, 50, 70) is 20 above A's.
    EXPECT_NEAR(plain.get_node(2, 8, 5), 0, 1e-6);
    EXPECT_NEAR(plain.get_node(5, 5, 7), 20, 1e-4);
    // (20, 80, 90) lies 40 above B's vertical disc, in its plane: 35 from
    // its rim; A's is further.
    EXPECT_NEAR(plain.get_node(2, 8, 9), 35, 1e-4);
    // The disabled hole's wide disc at elevation 85 would be nearer.
    EXPECT_GT(plain.get_node(7, 2, 8), 10);

    settings_store->write_bool("FRAC_SOLID", "NEGATE_NODES", true);
    const solid_model_object negated = built();
    double low = 0, high = 0;
    negated.scan_g_range(low, high);
    EXPECT_EQ(high, 0);
    for (int i = 0; i < plain.nx; ++i)
        for (int j = 0; j < plain.ny; ++j)
            for (int k = 0; k < plain.nz; ++k)
                ASSERT_FLOAT_EQ(negated.get_node(i, j, k), -plain.get_node(i, j, k)) << i << " " << j << " " << k;
}

TEST_F(FracturePrograms, SmoothingIsTheModelsMovingMean)
{
    one_fracture(0, 0, 1000);
    solid_model_object plain = built();
    settings_store->write_bool("FRAC_SOLID", "SMOOTH", true);
    const solid_model_object smoothed = built();
    plain.smooth(1, 1, 1);
    for (int k = 0; k < plain.nz; ++k) EXPECT_FLOAT_EQ(smoothed.get_node(3, 4, k), plain.get_node(3, 4, k)) << k;
    // The flat disc's layer is no longer 0 once its neighbours are mixed in.
    EXPECT_GT(smoothed.get_node(3, 4, 5), 1);
}

TEST_F(FracturePrograms, WithoutFracturesTheBuilderAndTheExportSaySo)
{
    settings_store->write_string("FRAC2TXT", "OUTPUT_FILE", project_folder() + "/f.txt");
    settings_store->write_integer("FRAC2TXT", "DELIMITER", 9);
    settings_store->write_integer("FRAC2TXT", "DECIMALS", 2);
    settings_store->write_bool("FRAC2TXT", "VIEW_IN_EDITOR", false);
    e2_object e2;
    EXPECT_FALSE(taken(e2.build_fracture_model(read_fracture_model_options(), model, program_run_context())));
    EXPECT_TRUE(said("Unable to extract fracture data."));
    EXPECT_FALSE(fs::exists(model));
    messages->messages.clear();
    EXPECT_FALSE(taken(e2.fractures_to_text(read_fracture_text_options(), program_run_context())));
    EXPECT_TRUE(said("Unable to extract fracture data."));
    EXPECT_FALSE(fs::exists(project_folder() + "/f.txt"));
    // The diagram programs end with the builder.
    EXPECT_FALSE(taken(e2.fracture_model(read_fracture_model_options(), read_fracture_scene_options(), program_run_context())));
    EXPECT_TRUE(viewer_calls.empty());
}

TEST_F(FracturePrograms, ModelSceneOnlyWhenTheDiagramIsIncluded)
{
    one_fracture(45, 30, 20);
    settings_store->write_bool("FRAC_MODEL", "INCLUDE_DIAGRAM", false);
    settings_store->write_string("FRAC_MODEL", "TITLE", "Discs & Distances");
    settings_store->write_bool("FRAC_MODEL", "ISOSURFACE", false);
    settings_store->write_integer("FRAC_MODEL", "VOXEL_STYLE", 2);
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_model(read_fracture_model_options(), read_fracture_scene_options(), program_run_context())));
    }
    EXPECT_TRUE(fs::exists(model));
    EXPECT_TRUE(viewer_calls.empty());

    // The old model is shown as it is, without a new build.
    fs::remove(model + ".keep");
    fs::copy_file(model, model + ".keep");
    settings_store->write_bool("FRAC_SOLID", "NEW_MODEL", false);
    settings_store->write_string("FRAC_SOLID", "OLD_MODEL_NAME", model + ".keep");
    settings_store->write_bool("FRAC_MODEL", "INCLUDE_DIAGRAM", true);
    sql("DELETE FROM Fracture;");
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_model(read_fracture_model_options(), read_fracture_scene_options(), program_run_context())));
        EXPECT_EQ(e2.model_file, model + ".keep");
    }
    ASSERT_EQ(viewer_calls.size(), 1u);
    expect_valid_scene(viewer_calls[0]);
    const std::string scene = frac_read_text(viewer_calls[0]);
    EXPECT_NE(scene.find("Discs &amp; Distances"), std::string::npos);
    EXPECT_NE(scene.find("Model_Type=\"mtPoints\""), std::string::npos) << scene.substr(0, 3000);
}

TEST_F(FracturePrograms, FenceGroupLogsAndLegendFollowTheEngine)
{
    one_fracture(0, 30, 20);
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    settings_store->write_bool("FENCELOC", "SNAP", false);
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    sql("INSERT INTO Fence (X1, Y1, X2, Y2) VALUES (0, 50, 100, 50);");
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_fence(read_fracture_model_options(), program_run_context())));
    }
    ASSERT_EQ(viewer_calls.size(), 1u);
    expect_valid_scene(viewer_calls[0]);
    const std::string scene = frac_read_text(viewer_calls[0]);
    EXPECT_NE(scene.find("<GROUP Name=\"Fracture Fence\""), std::string::npos);
    EXPECT_NE(scene.find("<GRID_NAME>"), std::string::npos);
    EXPECT_NE(scene.find("<NAME>Fracture</NAME>"), std::string::npos) << "the legend";

    // A model the engine refuses (every voxel equal): the group is still
    // closed, the legend still written, and the result is true.
    solid_model_object flat;
    flat.x_min = 0, flat.x_spacing = 10, flat.nx = 11, flat.x_max = 100;
    flat.y_min = 0, flat.y_spacing = 10, flat.ny = 11, flat.y_max = 100;
    flat.z_min = 0, flat.z_spacing = 10, flat.nz = 3, flat.z_max = 20;
    ASSERT_FALSE(flat.initialize(4));
    ASSERT_FALSE(flat.save_to_file(project_folder() + "/flat.mod"));
    settings_store->write_bool("FRAC_SOLID", "NEW_MODEL", false);
    settings_store->write_string("FRAC_SOLID", "OLD_MODEL_NAME", project_folder() + "/flat.mod");
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_fence(read_fracture_model_options(), program_run_context())));
    }
    ASSERT_EQ(viewer_calls.size(), 2u);
    expect_valid_scene(viewer_calls[1]);
    const std::string refused = frac_read_text(viewer_calls[1]);
    EXPECT_NE(refused.find("<GROUP Name=\"Fracture Fence\""), std::string::npos);
    EXPECT_EQ(refused.find("<GRID_NAME>"), std::string::npos);
    EXPECT_NE(refused.find("<NAME>Fracture</NAME>"), std::string::npos);
}

TEST_F(FracturePrograms, ProfileAndSectionCutTheNewModelAfterTheIntervalsAreConfirmed)
{
    one_fracture(0, 30, 20);
    settings_store->write_integer("FENCELOC", "STYLE", 1);
    settings_store->write_bool("FENCELOC", "SHOW_MAP", false);
    settings_store->write_bool("FENCELOC", "SNAP", false);
    settings_store->write_bool("PROFILE_MAP", "INCLUDE", false);
    settings_store->write_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    settings_store->write_bool("CONTOURS", "REGULAR_INTERVALS", true);
    settings_store->write_bool("CONTOURS", "CONFIRM", true);
    ini_store& s = *settings_store;
    s.write_integer("COLORFILL", "COLOR_SCHEME", 2);
    s.write_bool("COLORFILL", "CONFIRM_INTERVAL", false);
    s.write_float("COLORFILL", "CONTOUR_INTERVAL", 5);
    s.write_string("TABLES", "COLORFILL_TABLE", "");
    s.write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
    s.write_bool("CONTOURS", "INCLUDE_LABELS", false);
    s.write_float("CONTOURS", "CONTOUR_INTERVAL", 5);
    s.write_float("CONTOURS", "LABELING_INTERVAL", 25);
    s.write_string("CONTOURS", "UNLABELED_LTYPE", "SOLID/1/0");
    s.write_integer("CONTOURS", "SMOOTHING_FACTOR", 0);
    store_profile_line(0, 50, 100, 50);
    sql("INSERT INTO Section (X, Y) VALUES (0, 0), (50, 50), (100, 50);");
    int asked = 0;
    bool answer = false;
    gridtools_hooks().confirm_intervals = [&](contour_options_form& form) {
        ++asked;
        form.accepted = answer;
        return answer;
    };
    // Cancelled: the model is built, but no plot.
    {
        e2_object e2;
        EXPECT_FALSE(taken(e2.fracture_profile(read_fracture_cut_options(), program_run_context())));
        EXPECT_FALSE(taken(e2.fracture_section(read_fracture_cut_options(), program_run_context())));
    }
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(fs::exists(model));
    EXPECT_TRUE(shown.empty());

    answer = true;
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_profile(read_fracture_cut_options(), program_run_context())));
    }
    EXPECT_TRUE(status_shows("Creating profile from solid model (" + model + ") ..."));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(fs::path(shown[0].file).stem().string().rfind("Prof", 0), 0u) << shown[0].file;
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_section(read_fracture_cut_options(), program_run_context())));
    }
    EXPECT_TRUE(status_shows("Creating section from solid model (" + model + ") ..."));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(fs::path(shown[1].file).stem().string().rfind("Sect", 0), 0u) << shown[1].file;
    EXPECT_EQ(asked, 4);
}

TEST_F(FracturePrograms, PlanSliceAndSurfaceCutGoToTheirGrids)
{
    one_fracture(0, 0, 1000);
    const std::string plan = project_folder() + "/plan.grd", cut = project_folder() + "/cut.grd";
    settings_store->write_string("FRAC_PLAN", "GRID_NAME", plan);
    settings_store->write_bool("GRIDMAP", "2D", true);
    // The picker takes layer 7 (elevation 70, 20 above the disc).
    solid_slice_hooks().pick_slice = [](pick_slice_form& form) {
        form.slice = 7;
        return true;
    };
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_plan(read_fracture_model_options(), read_fracture_plan_options(), program_run_context())));
    }
    grid_object slice;
    ASSERT_FALSE(slice.load_from_file(plan));
    EXPECT_NEAR(slice.get_node(3, 8), 20, 1e-4);
    const std::size_t maps = shown.size();
    EXPECT_GE(maps, 1u) << "the map of the slice";
    // With the picker cancelled no slice is written, and the older grid
    // is not shown as the map.
    solid_slice_hooks().pick_slice = [](pick_slice_form&) { return false; };
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_plan(read_fracture_model_options(), read_fracture_plan_options(), program_run_context())))
            << "no slice taken is no failure";
    }
    EXPECT_EQ(shown.size(), maps);

    // The surface at 75 everywhere: layer 6 (z 60) is the highest whose
    // z + 10 lies at or below it.
    grid_object surface;
    surface.set_dimensions({0, 100, 10, 11, 0, 100, 10, 11});
    surface.initialize(75);
    ASSERT_FALSE(surface.save_to_file(project_folder() + "/surface.grd"));
    settings_store->write_string("FRAC_SURFACE", "SURFACE_GRID", project_folder() + "/surface.grd");
    settings_store->write_string("FRAC_SURFACE", "GRID_NAME", cut);
    settings_store->write_integer("GRIDMAP", "2D", 1);
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fracture_surface(read_fracture_model_options(), read_fracture_surface_options(), program_run_context())));
    }
    EXPECT_TRUE(status_shows("Clipping model ..."));
    EXPECT_TRUE(status_shows("Generating fracture map ..."));
    grid_object out;
    ASSERT_FALSE(out.load_from_file(cut));
    EXPECT_EQ(out.ncols, 11);
    EXPECT_NEAR(out.get_node(4, 4), 10, 1e-4);

    // A surface grid that cannot be read ends the program with its message
    // and leaves the old grid.
    settings_store->write_string("FRAC_SURFACE", "SURFACE_GRID", project_folder() + "/missing.grd");
    messages->messages.clear();
    {
        e2_object e2;
        EXPECT_FALSE(taken(e2.fracture_surface(read_fracture_model_options(), read_fracture_surface_options(), program_run_context())));
    }
    EXPECT_FALSE(messages->texts().empty());
    ASSERT_FALSE(out.load_from_file(cut));
    EXPECT_NEAR(out.get_node(4, 4), 10, 1e-4);
}

TEST_F(FracturePrograms, SurfaceCutTakesTheHighestLayerOneSpacingBelowTheSurface)
{
    // Layers z = 0, 10, 20, 30 holding 100 + k; columns x = 0, 10, 20, 30.
    solid_model_object m;
    m.x_min = 0, m.x_spacing = 10, m.nx = 4, m.x_max = 30;
    m.y_min = 0, m.y_spacing = 10, m.ny = 1, m.y_max = 0;
    m.z_min = 0, m.z_spacing = 10, m.nz = 4, m.z_max = 30;
    ASSERT_FALSE(m.initialize(0));
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) m.set_node(i, 0, k, float(100 + k));
    struct cut_case {
        double surface;
        double value;
    };
    // The surface over every column alike; the output node's value.
    const cut_case cases[] = {
        {9.999, 0},    // below the lowest layer plus one spacing: left at 0
        {10, 100},     // exactly z(0) + dz
        {29.99, 101},  // not yet z(2) + dz
        {30, 102},     {45, 103}, {1000, 103},
    };
    for (const cut_case& c : cases) {
        grid_object surface;
        surface.set_dimensions({-5, 35, 10, 5, 0, 0, 10, 1});
        surface.initialize(c.surface);
        grid_object output;
        output.set_dimensions({0, 30, 10, 4, 0, 0, 10, 1});
        output.initialize(0.0);
        ASSERT_TRUE(cut_model_at_surface(m, surface, output, surface_cut_rule::below_surface));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(output.get_node(i, 0), c.value) << "surface " << c.surface << " column " << i;
    }
    // A surface that covers only the west half leaves the east at 0.
    grid_object half;
    half.set_dimensions({0, 10, 10, 2, 0, 0, 10, 1});
    half.initialize(50);
    grid_object output;
    output.set_dimensions({0, 30, 10, 4, 0, 0, 10, 1});
    output.initialize(0.0);
    ASSERT_TRUE(cut_model_at_surface(m, half, output, surface_cut_rule::below_surface));
    EXPECT_EQ(output.get_node(0, 0), 103);
    EXPECT_EQ(output.get_node(1, 0), 103);
    EXPECT_EQ(output.get_node(3, 0), 0);
}

TEST_F(FracturePrograms, TextLinesHoldSevenFixedFieldsBetweenTheDelimiter)
{
    // Hole B (20, 80, collar 90): a fracture at depth 12.5.
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES "
        "(2, 12.5, 135, 60.25, 3, 0.0125), (1, 5, 0, 0, 1, 2), (3, 1, 1, 1, 1, 1);");
    const std::string file = project_folder() + "/fractures.txt";
    settings_store->write_string("FRAC2TXT", "OUTPUT_FILE", file);
    settings_store->write_bool("FRAC2TXT", "VIEW_IN_EDITOR", true);
    std::vector<std::string> opened;
    gridding_hooks().open_document = [&opened](const std::string& f) { opened.push_back(f); };
    struct text_case {
        int delimiter, decimals;
        const char* text;
    };
    // Boreholes in name order, each by depth; the disabled one is left out.
    const text_case cases[] = {
        {9, 2, "50.00\t50.00\t95.00\t0.00\t0.00\t1.00\t2.00\r\n20.00\t80.00\t77.50\t135.00\t60.25\t3.00\t0.01\r\n"},
        {44, 3, "50.000,50.000,95.000,0.000,0.000,1.000,2.000\r\n20.000,80.000,77.500,135.000,60.250,3.000,0.013\r\n"},
        {59, 0, "50;50;95;0;0;1;2\r\n20;80;78;135;60;3;0\r\n"},
    };
    for (const text_case& c : cases) {
        settings_store->write_integer("FRAC2TXT", "DELIMITER", c.delimiter);
        settings_store->write_integer("FRAC2TXT", "DECIMALS", c.decimals);
        e2_object e2;
        ASSERT_TRUE(taken(e2.fractures_to_text(read_fracture_text_options(), program_run_context())));
        EXPECT_EQ(frac_read_text(file), c.text) << "delimiter " << c.delimiter;
    }
    EXPECT_EQ(opened, std::vector<std::string>(3, file));
    EXPECT_TRUE(status_shows("Creating " + file));

    // Never opened in an unattended run.
    opened.clear();
    batch_mode = true;
    {
        e2_object e2;
        EXPECT_TRUE(taken(e2.fractures_to_text(read_fracture_text_options(), program_run_context())));
    }
    batch_mode = false;
    EXPECT_TRUE(opened.empty());
}

TEST_F(FracturePrograms, TextExportTakesItsOptionsAndTellsOnlyItsContext)
{
    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES (1, 5, 0, 0, 1, 2);");
    // The settings say otherwise: the program goes by the options it is given.
    settings_store->write_integer("FRAC2TXT", "DELIMITER", 10);
    settings_store->write_string("FRAC2TXT", "OUTPUT_FILE", project_folder() + "/settings.txt");
    fracture_text_options options;
    options.output_file = project_folder() + "/options.txt";
    options.delimiter = 59;
    options.decimals = 1;
    collecting_run_context context;
    e2_object e2;
    EXPECT_FALSE(e2.fractures_to_text(options, context).failed());
    EXPECT_EQ(frac_read_text(options.output_file), "50.0;50.0;95.0;0.0;0.0;1.0;2.0\r\n");
    EXPECT_FALSE(fs::exists(project_folder() + "/settings.txt"));
    const std::vector<std::string> lines = context.texts(report_severity::status);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Creating " + options.output_file), lines.end());

    // Each failure comes back with its text, for the command to show.
    struct failure_case {
        int delimiter;
        std::string file, text;
    };
    const std::string unwritable = project_folder() + "/no folder/f.txt";
    const failure_case cases[] = {
        {10, options.output_file, "The delimiter code 10 is not a field separator."},
        {59, unwritable, "Unable to create " + unwritable + ". "},
    };
    for (const failure_case& c : cases) {
        options.delimiter = c.delimiter;
        options.output_file = c.file;
        const io_error failure = e2.fractures_to_text(options, context);
        EXPECT_TRUE(failure.failed()) << c.text;
        EXPECT_EQ(failure.text.substr(0, c.text.size()), c.text);
    }
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    EXPECT_TRUE(messages->texts().empty()) << "nothing shown past the context";
}

TEST_F(FracturePrograms, DelimiterCodesThatSeparateNoFieldsAreRefused)
{
    EXPECT_EQ(fracture_delimiter_text(9), "\t");
    EXPECT_EQ(fracture_delimiter_text(44), ",");
    EXPECT_EQ(fracture_delimiter_text(0xA7), "\xC2\xA7");
    for (int code : {0, -1, 10, 13, 0xD800, 0x110000}) EXPECT_FALSE(fracture_delimiter_text(code)) << code;

    sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture) VALUES (1, 5, 0, 0, 1, 2);");
    const std::string file = project_folder() + "/refused.txt";
    settings_store->write_string("FRAC2TXT", "OUTPUT_FILE", file);
    settings_store->write_integer("FRAC2TXT", "DELIMITER", 10);
    settings_store->write_integer("FRAC2TXT", "DECIMALS", 2);
    settings_store->write_bool("FRAC2TXT", "VIEW_IN_EDITOR", false);
    e2_object e2;
    EXPECT_FALSE(taken(e2.fractures_to_text(read_fracture_text_options(), program_run_context())));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FracturePrograms, SheetRowsGrowByFiveAndTheBoreholeListReturns)
{
    settings_store->write_integer("FRAC2GU", "DECIMALS", 1);
    struct sheet_case {
        int fractures, rows;
    };
    const sheet_case cases[] = {{0, 5}, {4, 5}, {5, 10}, {10, 15}};
    for (const sheet_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fractures << " fractures");
        sql("DELETE FROM Fracture;");
        for (int n = 0; n < c.fractures; ++n)
            // X, Y, Z stored at the hole's path position (A at 50, 50 from
            // 100; B at 20, 80 from 90).
            sql("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Radius, Aperture, Color, X, Y, Z) VALUES (" +
                std::string(n % 2 ? "1" : "2") + ", " + std::to_string(n + 1) + ", 10, 20, 3, 0.26, 255, " +
                std::string(n % 2 ? "50, 50, " : "20, 80, ") + std::to_string((n % 2 ? 100 : 90) - (n + 1)) + ");");
        db_record_set& list = dm->qLocation;
        list.first();
        list.next();  // the second borehole in name order
        const int64_t before = list.bookmark();
        datasheet_grid grid(3, 3);
        e2_object e2;
        ASSERT_TRUE(taken(e2.fractures_to_sheet(grid, read_fracture_sheet_options())));
        EXPECT_EQ(grid.RowCount(), c.rows);
        EXPECT_EQ(grid.ColCount(), 11);
        EXPECT_EQ(grid.Cell(1, 0), "Borehole");
        EXPECT_EQ(grid.Cell(7, 0), "Dip-Angle");
        EXPECT_EQ(grid.Cell(10, 0), "Aperture");
        int filled = 0;
        for (int r = 1; r < grid.RowCount(); ++r) filled += grid.Cell(1, r).empty() ? 0 : 1;
        EXPECT_EQ(filled, c.fractures);
        EXPECT_EQ(grid.Cell(0, c.rows - 1), std::to_string(c.rows - 1));
        EXPECT_EQ(list.bookmark(), before);
        EXPECT_FALSE(list.controls_disabled());
        EXPECT_EQ(grid.Tag, 1);
    }
    // The last case: A's fractures first (by depth), then B's; A at 50,
    // 50 from elevation 100.
    datasheet_grid grid;
    e2_object e2;
    ASSERT_TRUE(taken(e2.fractures_to_sheet(grid, read_fracture_sheet_options())));
    // The reals as the datasheet shows them, with the locale's decimal sign.
    const auto r1 = [](double v) { return format_real(1, v); };
    const std::vector<std::string> row1 = {"A",     r1(2),  r1(50), r1(50),  r1(98),
                                           r1(10),  r1(20), "255",  r1(3),   r1(0.3)};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(grid.Cell(c, 1), row1[std::size_t(c - 1)]) << c;
    EXPECT_EQ(grid.Cell(1, 6), "B");
}

TEST_F(FracturePrograms, SheetErrorStillReturnsTheBoreholeList)
{
    sql("DROP TABLE Fracture;");
    db_record_set& list = dm->qLocation;
    list.first();
    list.next();
    const int64_t before = list.bookmark();
    datasheet_grid grid;
    e2_object e2;
    EXPECT_FALSE(taken(e2.fractures_to_sheet(grid, read_fracture_sheet_options())));
    EXPECT_FALSE(messages->texts().empty());
    EXPECT_EQ(list.bookmark(), before);
    EXPECT_FALSE(list.controls_disabled());
    EXPECT_EQ(grid.Cell(1, 0), "Borehole");
}

} // namespace
