// The model sources of the diagram programs: a lithology model over the
// project box sampled at its own Z spacing, I-Data and P-Data models over
// the points' extents with the value range handed out, the messages when
// no point is found and a cancelled dimensions form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/section_options.h"
#include "gridding/control_points.h"
#include "gridding/solid_slices.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/extractor_test_support.h"
#include "tests/support/test_env.h"

namespace {

struct ModelSources : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::string folder;
    e1_object e1;
    int dimension_forms = 0;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Models");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        ini_store& s = *settings_store;
        extractor_test::let_every_point_through(s);
        s.write_bool("SHOWFILTER", "ACTIVE", true);
        s.write_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        s.write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 10);
        s.write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 6);
        s.write_integer("MOD", "ALGORITHM", 6);
        s.write_bool("MOD", "LOGARITHMIC", false);
        s.write_bool("SAMPLING_METHOD", "RESAMPLE", false);
        s.write_float("SAMPLING_METHOD", "RESAMPLE_INTERVAL", 1);
        // Two vertical holes (A at 10, 20 and B at 30, 60) in a project box
        // much larger than their data.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'A', 10, 20, 50, 30, 1, 1), (2, 'B', 30, 60, 40, 20, 1, 1);"
            "INSERT INTO LithType (LithTypeId, Name, \"G-Value\") VALUES (1, 'Clay', 1), (2, 'Sand', 2);"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 10), (1, 2, 10, 30),"
            " (2, 2, 0, 20);"
            "INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0), (2, 'Zn', 0);"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (1, 1, 0, 10, 1.5),"
            " (2, 1, 10, 20, 4.5);"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 5, 7.0), (2, 1, 15, -2.0),"
            " (1, 1, 25, 3.0);");
        ASSERT_NE(project_data, nullptr);
        project_dimension_values& box = *project_data;
        box.Xmin = 0, box.Xmax = 200, box.Ymin = -100, box.Ymax = 100, box.Zmin = 0, box.Zmax = 60;
        solid_slice_hooks().confirm_dimensions = [this](solid_dimensions_form&) {
            ++dimension_forms;
            return false;  // closed with Cancel: form.confirmed stays false
        };
    }
    void TearDown() override
    {
        messages.reset();
        project_test::end_data_module();
    }
    void sql(const std::string& text) { extractor_test::run_sql(text); }
    bool shown(const std::string& text) const
    {
        const std::vector<std::string> all = messages->texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    bool shown_part(const std::string& part) const
    {
        for (const std::string& t : messages->texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    solid_model_object load(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m;
    }
};

TEST_F(ModelSources, LithologyModelSpansTheProjectBoxAtItsZSpacing)
{
    // Z spacing 60 / 6 = 10: A sampled at 0, 10, 20, 30 and B at 0, 10, 20.
    const std::string file = folder + "/lith.sol";
    ASSERT_TRUE(e1.build_lith_model(file));
    EXPECT_TRUE(shown_part("   7 points will be included"));
    const solid_model_object m = load(file);
    EXPECT_EQ(m.x_min, 0);
    EXPECT_EQ(m.x_max, 200);
    EXPECT_EQ(m.y_min, -100);
    EXPECT_EQ(m.z_max, 60);
    EXPECT_EQ(m.z_spacing, 10);

    // A finer vertical spacing (5) gives more points per hole.
    settings_store->write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 12);
    messages->messages.clear();
    ASSERT_TRUE(e1.build_lith_model(file));
    EXPECT_TRUE(shown_part("   12 points will be included"));
}

TEST_F(ModelSources, ABoxThatMissesThePointsIsSaidAndKeepsTheOldModel)
{
    const std::string file = folder + "/lith.sol";
    ASSERT_TRUE(e1.build_lith_model(file));
    EXPECT_FALSE(shown_part("None of the lithology points")) << "the box holds the points";
    const std::string old_model = test_env::read_file(file);
    // The project's Z range above every collar (the holes reach 20 to 50):
    // a model of no lithology is not written over the old one.
    project_data->Zmin = 100, project_data->Zmax = 200;
    messages->messages.clear();
    EXPECT_FALSE(e1.build_lith_model(file));
    EXPECT_TRUE(shown_part("None of the lithology points lies in the model's box (X 0 to 200, Y -100 to 100, "
                           "Z 100 to 200, the project dimensions): the points span X 10 to 30, Y 20 to 60"));
    EXPECT_TRUE(shown_part("lithology points reaches a voxel of the model"));
    EXPECT_EQ(test_env::read_file(file), old_model);
}

TEST_F(ModelSources, LithologyModelWithoutPointsKeepsTheOldModel)
{
    const std::string file = folder + "/lith.sol";
    ASSERT_TRUE(e1.build_lith_model(file));
    const std::string old_model = test_env::read_file(file);
    // No lithology left, or one depth that is no usable depth: the run
    // says why and the file stays as it was.
    for (const char* change : {"UPDATE Lithology SET Depth2 = 9e999 WHERE BhId = 2;", "DELETE FROM Lithology;"}) {
        sql(change);
        messages->messages.clear();
        EXPECT_FALSE(e1.build_lith_model(file)) << change;
        EXPECT_TRUE(shown_part("No points available")) << change;
        EXPECT_EQ(test_env::read_file(file), old_model) << change;
    }
}

TEST_F(ModelSources, LithologySourceBuildsOrNames)
{
    ini_store& s = *settings_store;
    s.write_string("LITHOMOD", "NEW_MODEL_NAME", folder + "/new.sol");
    s.write_string("LITHOMOD", "OLD_MODEL_NAME", folder + "/missing.sol");
    s.write_bool("LITHOMOD", "CREATE_NEW_MODEL", false);
    std::string model;
    // An old model is only named: a missing file fails when it is loaded.
    EXPECT_TRUE(e1.get_lith_model(model));
    EXPECT_EQ(model, folder + "/missing.sol");
    EXPECT_FALSE(std::filesystem::exists(folder + "/new.sol"));
    s.write_bool("LITHOMOD", "CREATE_NEW_MODEL", true);
    EXPECT_TRUE(e1.get_lith_model(model));
    EXPECT_EQ(model, folder + "/new.sol");
    EXPECT_TRUE(std::filesystem::exists(model));
}

TEST_F(ModelSources, ANewLithologyModelIsMadeUnderTheCommandsContext)
{
    ini_store& s = *settings_store;
    s.write_string("LITHOMOD", "NEW_MODEL_NAME", folder + "/new.sol");
    s.write_bool("LITHOMOD", "CREATE_NEW_MODEL", true);
    const lith_model_source_options options = read_lith_model_source_options();
    collecting_run_context context;
    std::string model;
    ASSERT_TRUE(lith_model_source(options, *project_data, context, model));
    EXPECT_TRUE(std::filesystem::exists(model));
    // The modelling's own lines and progress reach the command's context.
    const std::vector<std::string> status = context.texts(report_severity::status);
    EXPECT_NE(std::find(status.begin(), status.end(), "Interpolating voxel values ..."), status.end())
        << testing::PrintToString(status);
    EXPECT_FALSE(context.steps.empty());
}

TEST_F(ModelSources, DataModelsSpanTheirPoints)
{
    const std::string idata = folder + "/cu.sol";
    ASSERT_TRUE(e1.build_idata_model(1, idata));
    // Midpoints (10, 20, 45) and (30, 60, 25).
    solid_model_object m = load(idata);
    EXPECT_EQ(m.x_min, 10);
    EXPECT_EQ(m.x_max, 30);
    EXPECT_EQ(m.y_min, 20);
    EXPECT_EQ(m.y_max, 60);
    EXPECT_EQ(m.z_min, 25);
    EXPECT_EQ(m.z_max, 45);

    const std::string pdata = folder + "/gamma.sol";
    double low = 0, high = 0;
    ASSERT_TRUE(e1.build_pdata_model(1, pdata, low, high));
    EXPECT_EQ(low, -2.0);
    EXPECT_EQ(high, 7.0);
    m = load(pdata);
    EXPECT_EQ(m.z_min, 25);  // B at 15 below 40
    EXPECT_EQ(m.z_max, 45);  // A at 5 below 50
}

TEST_F(ModelSources, NoPointsAndCancelledDimensions)
{
    ini_store& s = *settings_store;
    const std::string file = folder + "/m.sol";
    double low = 11, high = 12;
    // Track 2 has no data in either kind.
    EXPECT_FALSE(e1.build_idata_model(2, file));
    EXPECT_TRUE(shown("Error: Zero points extracted.  Check data and filter options."));
    messages->messages.clear();
    EXPECT_FALSE(e1.build_pdata_model(2, file, low, high));
    EXPECT_TRUE(shown("Error: Zero points extracted.  Check data and filter options."));
    EXPECT_EQ(low, 11);
    EXPECT_EQ(high, 12);
    s.write_bool("XYZG_FILTER", "FILTER", true);
    s.write_bool("XYZG_FILTER", "G_FILTER", true);
    s.write_float("XYZG_FILTER", "G_MIN", 100);
    s.write_float("XYZG_FILTER", "G_MAX", 200);
    messages->messages.clear();
    EXPECT_FALSE(e1.build_lith_model(file));
    EXPECT_TRUE(shown("Error: No points available.  Check data and filter options."));
    s.write_bool("XYZG_FILTER", "FILTER", false);
    EXPECT_EQ(dimension_forms, 0);

    // A cancelled form: the data models stop after extracting, the
    // lithology model before extracting (no filter summary); no file is
    // written.
    std::filesystem::remove(file);
    s.write_bool("PROJECT", "CONFIRM_DIMENSIONS", true);
    EXPECT_FALSE(e1.build_idata_model(1, file));
    EXPECT_FALSE(e1.build_pdata_model(1, file, low, high));
    EXPECT_EQ(dimension_forms, 2);
    messages->messages.clear();
    EXPECT_FALSE(e1.build_lith_model(file));
    EXPECT_EQ(dimension_forms, 3);
    EXPECT_FALSE(shown_part("points will be included"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
