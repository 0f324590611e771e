// DISCMOD: the disc rows of the datasheet, every voxel's distance to the
// nearest disc checked by python3 against the geometry worked out there,
// the negated model, its scene (read back by Python's XML parser) and the
// refusals.
#include "gridtools/fracture_discs.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "core/solid_model.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

datasheet_cells cells_of(const std::vector<std::vector<std::string>>& rows)
{
    // The returned sheet refers to the caller's rows and does not copy them, so the rows must
    // outlive it. Row 0 holds the headings and column 0 the row numbers, which is why data columns
    // count from 1. A row shorter than the asked column reads as an empty cell.
    datasheet_cells sheet;
    sheet.row_count = int(rows.size());
    sheet.column_count = 7;
    sheet.cell = [&rows](int column, int row) {
        const auto& r = rows[std::size_t(row)];
        return std::size_t(column) < r.size() ? r[std::size_t(column)] : std::string();
    };
    return sheet;
}

// The fixture gives the command a project box through the service hook and a private settings
// store with all the DISCMOD keys. Tests then override just the keys they are about. The python
// check compares a saved model with distances worked out independently of the C++ code.
class FractureDiscs : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    project_dimension_values box;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        // The project box 0 .. 100 by 10 on every axis.
        core_hooks().project_dimensions.current = [this] { return &box; };
        settings_store->write_bool("PROJECT", "HARDWIRE_DIMENSIONS", true);
        settings_store->write_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        const char* keys[] = {"X_COLUMN", "Y_COLUMN", "Z_COLUMN", "DIRECTION_COLUMN", "DIP_COLUMN", "RADIUS_COLUMN"};
        // The six keys take columns 1 to 6 in the order of the array, matching the headings X, Y,
        // Z, Dir, Dip, R in the tests' rows.
        for (int n = 0; n < 6; ++n) settings_store->write_integer("DISCMOD", keys[n], n + 1);
        settings_store->write_string("DISCMOD", "SOLID_NAME", folder + "discs.mod");
        // The command reads every key as it starts.
        settings_store->write_bool("DISCMOD", "NEGATE_NODES", false);
        settings_store->write_bool("DISCMOD", "CREATE_DIAGRAM", false);
        settings_store->write_string("DISCMOD", "DIAGRAM_TITLE", "");
        settings_store->write_bool("DISCMOD", "ISOSURFACE", false);
        settings_store->write_integer("DISCMOD", "VOXEL_STYLE", 1);
        settings_store->write_bool("DISCMOD", "INCLUDE_LEGEND", false);
        settings_store->write_string("DISCMOD", "LEGEND_TITLE", "");
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // The python3 check of one disc; the largest relative difference.
    double python_check(const std::string& model, const fracture_point& d, int sign)
    {
        const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridtools/solid_disc_distances.py";
        QStringList arguments = {QString::fromStdString(script), QString::fromStdString(model)};
        // The script receives the disc and then the sign, 1 for plain distances and -1 for a
        // negated model. Seventeen significant digits carry a double over as text without loss.
        for (double v : {d.x, d.y, d.z, d.azimuth, d.inclination, d.radius, double(sign)})
            arguments << QString::number(v, 'g', 17);
        QProcess process;
        process.start("/usr/bin/python3", arguments);
        // The wait is in milliseconds, so the script may take up to two minutes before the test
        // fails.
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::istringstream out(process.readAllStandardOutput().toStdString());
        int count = 0;
        // Starting from 1 makes a silent script fail: with nothing to read, worst keeps this
        // value, far above the callers' limit of 1e-6, and count stays 0.
        double worst = 1;
        out >> count >> worst;
        // The script must report all 1331 voxels; a good result over only part of the model would
        // not count.
        EXPECT_EQ(count, 11 * 11 * 11);
        return worst;
    }
};

TEST_F(FractureDiscs, RowsWithAllSixCellsAreDiscs)
{
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y", "Z", "Dir", "Dip", "R"},
        {"1", "10", "20", "30", "45", "60", "5"},
        {"2", "10", "20", "30", "45", "", "5"},      // no dip
        {"3", "10", "20", "x", "45", "60", "5"},     // Z not a number
        {"4", "1", "2", "3", "4", "5", "6"},
    };
    // Default options suffice here, as they read the same columns 1 to 6. The heading row yields
    // no disc, and a row is dropped whole if one of its six cells is empty or not a number.
    const std::vector<fracture_point> discs = extract_disc_rows(cells_of(rows), {});
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].z, 30);
    EXPECT_EQ(discs[0].azimuth, 45);
    EXPECT_EQ(discs[0].inclination, 60);
    EXPECT_EQ(discs[0].radius, 5);
    // The second disc comes from the row numbered 4: the two rejected rows leave no gap, and sheet
    // order is kept.
    EXPECT_EQ(discs[1].x, 1);
    EXPECT_EQ(discs[1].radius, 6);
}

TEST_F(FractureDiscs, EveryVoxelHoldsItsDistanceToTheDisc)
{
    // A horizontal disc and two dipping ones, each alone in a 11 x 11 x 11
    // model of spacing 10; python3 works the distances out itself.
    const fracture_point discs[] = {
        {50, 50, 50, 0, 0, 25, 0},
        {45, 52, 48, 30, 40, 20, 0},
        {50, 50, 50, 250, 75, 35, 0},
    };
    // The interpolation works on a model file, taking the grid from it and writing the distances
    // back. Each pass therefore saves an empty model of the wanted size first.
    for (const fracture_point& d : discs) {
        SCOPED_TRACE(testing::Message() << "direction " << d.azimuth << " dip " << d.inclination);
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 10, m.nx = 11, m.x_max = 100;
        m.y_min = 0, m.y_spacing = 10, m.ny = 11, m.y_max = 100;
        m.z_min = 0, m.z_spacing = 10, m.nz = 11, m.z_max = 100;
        ASSERT_FALSE(m.initialize(0));
        ASSERT_FALSE(m.save_to_file(folder + "one.mod"));
        ASSERT_FALSE(interpolate_disc_model(folder + "one.mod", {d}));
        // The limit is relative and leaves room for the voxels being stored in single precision.
        EXPECT_LT(python_check(folder + "one.mod", d, 1), 1e-6);
    }
    // The horizontal disc's centre voxel lies on it: distance 0 is kept.
    solid_model_object back;
    ASSERT_FALSE(back.load_from_file(folder + "one.mod"));
    // The file still has the 11 x 11 x 11 grid from the loop, and the distances of the last disc
    // in it are overwritten.
    ASSERT_FALSE(interpolate_disc_model(folder + "one.mod", {discs[0]}));
    ASSERT_FALSE(back.load_from_file(folder + "one.mod"));
    EXPECT_EQ(back.get_node(5, 5, 5), 0.0f);
    // Node (5, 5, 7) is at z 70, straight above the disc at z 50 and within its radius, so the
    // distance is purely vertical: 20.
    EXPECT_EQ(back.get_node(5, 5, 7), 20.0f);
    // Without a disc every voxel is null.
    ASSERT_FALSE(interpolate_disc_model(folder + "one.mod", {}));
    ASSERT_FALSE(back.load_from_file(folder + "one.mod"));
    // Interpolating with an empty list succeeds and replaces the earlier distances too. ASSERT
    // stops at the first wrong voxel instead of reporting up to 1331 of them.
    for (const float v : back.voxels) ASSERT_TRUE(is_null_value(v));
}

TEST_F(FractureDiscs, TheCommandNegatesAndShowsTheScene)
{
    // Two discs: the nearer one answers at each voxel.
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y", "Z", "Dir", "Dip", "R"},
        {"1", "50", "50", "50", "0", "0", "25"},
        {"2", "", "", "", "", "", ""},
        {"3", "50", "50", "90", "0", "0", "5"},
    };
    // Negating makes the voxels on a disc the highest values of the model, with everything farther
    // away lower. Voxel style 2 is the one that shows up as points in the scene further down.
    settings_store->write_bool("DISCMOD", "NEGATE_NODES", true);
    settings_store->write_bool("DISCMOD", "CREATE_DIAGRAM", true);
    settings_store->write_string("DISCMOD", "DIAGRAM_TITLE", "Discs");
    settings_store->write_bool("DISCMOD", "INCLUDE_LEGEND", true);
    settings_store->write_string("DISCMOD", "LEGEND_TITLE", "Distance");
    settings_store->write_integer("DISCMOD", "VOXEL_STYLE", 2);
    scene_capture_test::scene_capture scenes;
    collecting_run_context context;
    ASSERT_FALSE(run_disc_model(read_disc_model_options(), cells_of(rows), context).failed());
    // The two texts also fix the order: the distances are complete before the model is multiplied
    // through to its negative.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Interpolating model based on fracture discs ...",
                                        "Performing solid <-> constant math ..."}));
    // The interpolation ends at 1, before the negation's own steps.
    EXPECT_NE(std::find(context.steps.begin(), context.steps.end(), 1.0), context.steps.end());
    solid_model_object m;
    ASSERT_FALSE(m.load_from_file(folder + "discs.mod"));
    EXPECT_EQ(m.nx, 11);
    EXPECT_EQ(m.nz, 11);
    // (5, 5, 8) is 30 above the first disc and 10 below the second.
    EXPECT_EQ(m.get_node(5, 5, 8), -10.0f);
    // On the disc the distance 0 survives the negation, because -0.0f compares equal to 0.0f. Node
    // (5, 5, 3) is 20 below the first disc and 60 below the second, so the nearer one gives -20.
    EXPECT_EQ(m.get_node(5, 5, 5), 0.0f);
    EXPECT_EQ(m.get_node(5, 5, 3), -20.0f);
    // The scene: the model as points over its value range, unfiltered,
    // and its legend.
    ASSERT_EQ(scenes.count(), 1u);
    using scene_capture_test::element_of;
    using scene_capture_test::text_of;
    const std::vector<std::string> model = element_of(scenes.last(), "MODEL3D Enabled=\"y\"");
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(text_of(model, "NAME"), "Discs");
    EXPECT_EQ(text_of(model, "MODEL_NAME"), folder + "discs.mod");
    EXPECT_EQ(scene_capture_test::count_of(model, "MODEL_TYPE Model_Type=\"mtPoints\""), 1u);
    EXPECT_EQ(scene_capture_test::count_of(model, "FILTER Enabled=\"n\""), 1u);
    EXPECT_EQ(std::stod(text_of(model, "MAXIMUM_VALUE")), 0);
    // The corner (0, 0, 0) lies about 45.7 outside the first disc's rim and 50 below it, roughly
    // 67.7 away, so the minimum must be well under -50.
    EXPECT_LT(std::stod(text_of(model, "MINIMUM_VALUE")), -50);
    const std::vector<std::string> legends = element_of(scenes.last(), "LEGENDS");
    EXPECT_EQ(text_of(element_of(legends, "LEGEND Enabled=\"y\""), "NAME"), "Distance");
    scene_test::expect_valid(scenes.files[0]);

    // With one disc the negated model is checked by python3 too.
    const std::vector<std::vector<std::string>> one = {{"", "X", "Y", "Z", "Dir", "Dip", "R"},
                                                       {"1", "45", "52", "48", "30", "40", "20"}};
    // NEGATE_NODES is still set from above, so the python check is given the sign -1. The new run
    // replaces the two-disc model under the same name.
    ASSERT_FALSE(run_disc_model(read_disc_model_options(), cells_of(one), context).failed());
    EXPECT_LT(python_check(folder + "discs.mod", {45, 52, 48, 30, 40, 20, 0}, -1), 1e-6);
}

TEST_F(FractureDiscs, NoDiscRowMeansNoModel)
{
    const std::vector<std::vector<std::string>> rows = {{"", "X", "Y", "Z", "Dir", "Dip", "R"},
                                                        {"1", "50", "50", "50", "0", "0", ""}};
    message_scope messages;
    // The only data row has no radius and is skipped, which leaves nothing to interpolate. The
    // reason comes back in the result and no message is shown by the run itself.
    EXPECT_EQ(run_disc_model(read_disc_model_options(), cells_of(rows), program_run_context()).text,
              "Unable to extract any discs.");
    EXPECT_TRUE(messages.messages.empty()) << "the command branch shows it";
    EXPECT_FALSE(fs::exists(folder + "discs.mod"));
}

} // namespace
