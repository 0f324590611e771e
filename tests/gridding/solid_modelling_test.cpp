// Solid modelling: the eight node algorithms against hand-worked values,
// the option refusals, declustering, the logarithm, the frames of tilting
// and warping, clipping (with abort), the residual and distance passes,
// the lithology growth, resampling and the ASCII XYZG import.
#include "gridding/solid_modelling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/ini_store.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/number_text.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "gridding/nearest_point_tree.h"
#include "gridding/node_interpolators.h"
#include "gridding/routine_ids.h"
#include "core/solid_model.h"
#include "plotfile/plot_services.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using grid_nulls::null_voxel;

class SolidModelling : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        const char* off_flags[][2] = {
            {"SOLID", "SMOOTH"},           {"SOLID_SMOOTH", "REPLACE_NULLS"},   {"STRATABOUND", "UPPER_FILTER"},
            {"STRATABOUND", "LOWER_FILTER"}, {"STRATABOUND", "DEFAULT_NULL"},   {"MOD", "HIGH_FIDELITY"},
            {"MODEL_TILTING", "TILT"},     {"MODEL_WARPING", "WARP"},          {"MOD", "MAX_DISTANCE_FILTER"},
            {"MOD", "MAX_DISTANCE_NULL"},  {"MOD", "IDW_ALL_POINTS"},          {"MOD", "DECLUSTER"},
            {"LITHOMOD", "RANDOMIZE"},     {"LITHOMOD", "INTERPOLATE_OUTLIERS"},
        };
        for (const auto& f : off_flags) settings_store->write_bool(f[0], f[1], false);
        const char* numbers[][3] = {
            {"SOLID_SMOOTH", "HORIZONTAL_SIZE", "1"}, {"SOLID_SMOOTH", "VERTICAL_SIZE", "1"},
            {"SOLID_SMOOTH", "ITERATIONS", "1"},      {"STRATABOUND", "DEFAULT_G", "0"},
            {"STRATABOUND", "BUFFER_SIZE", "0"},      {"MOD", "HBIAS_VERT_CUTOFF", "100"},
            {"MOD", "HBIAS_HOR_CUTOFF", "100"},       {"MOD", "HBIAS_UNDEFINED", "-5"},
            {"MODEL_TILTING", "DIP_DIRECTION", "90"}, {"MODEL_TILTING", "DIP_AMOUNT", "10"},
            {"MOD", "MAX_DISTANCE_CUTOFF", "10"},     {"MOD", "MAX_DISTANCE_REPLACEMENT", "-1"},
            {"MOD", "IDWTB_DISTANCE_MULTIPLIER", "1"}, {"MOD", "IDWTB_MINIMUM_POINTS", "1"},
            {"MOD", "IDWTB_UNDEFINED_NODE_VALUE", "-2"}, {"MOD", "IDWTB_WEIGHTING_EXPONENT", "2"},
            {"MOD", "ALGORITHM", "6"},                {"MOD", "IDW_HORIZONTAL_EXPONENT", "2"},
            {"MOD", "IDW_VERTICAL_EXPONENT", "2"},    {"MOD", "DWEIGHT_DIRECTION", "90"},
            {"MOD", "DWEIGHT_STRENGTH", "1"},         {"MOD", "IDW_HOR_INCREMENT", "90"},
            {"MOD", "IDW_VERT_INCREMENT", "90"},      {"SOLID_RESOLUTION", "HORIZONTAL_DENSITY", "10"},
            {"SOLID_RESOLUTION", "VERTICAL_DENSITY", "10"},
        };
        for (const auto& n : numbers) settings_store->write_string(n[0], n[1], n[2]);
        for (const char* key : {"SUPERFACE_GRID", "SUBFACE_GRID"}) settings_store->write_string("STRATABOUND", key, "");
        settings_store->write_string("MODEL_WARPING", "GRID_NAME", "");
        settings_store->write_string("TABLES", "IDWTB_SECTOR_TABLE", folder + "idwtb.txt");
        test_env::write_file(folder + "idwtb.txt", "-90\t90\t0\t180\t1000\n");
    }
    void TearDown() override
    {
        set_node_thread_count(0);
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    static void set(const std::string& section, const std::string& key, const std::string& value)
    {
        settings_store->write_string(section, key, value);
    }

    // A model file of nx x ny x nz nodes from the origin, spacing 1 (z
    // spacing dz), all 0.
    std::string model_file(int32_t nx, int32_t ny, int32_t nz, double dz = 1, const std::string& name = "m.mod")
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 1, m.nx = nx, m.x_max = nx - 1;
        m.y_min = 0, m.y_spacing = 1, m.ny = ny, m.y_max = ny - 1;
        m.z_min = 0, m.z_spacing = dz, m.nz = nz, m.z_max = (nz - 1) * dz;
        EXPECT_FALSE(m.initialize(0));
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    static solid_model_object load(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m;
    }
    // A flat grid of the value over the x-y lattice of model_file.
    std::string flat_grid(int32_t nx, int32_t ny, double value, const std::string& name)
    {
        grid_object g;
        g.set_dimensions({0, double(nx - 1), 1, nx, 0, double(ny - 1), 1, ny});
        g.initialize(value);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    // Runs make_model with the algorithm and returns the model.
    solid_model_object run(const std::string& file, int32_t algorithm, bool decluster = false, bool log = false)
    {
        solid_model_object m;
        EXPECT_TRUE(m.make_model(file, run_points, algorithm, decluster, log));
        return load(file);
    }

    // The points the next run models.
    std::vector<xyzg_point> run_points;
};

TEST_F(SolidModelling, EveryAlgorithmAtANodeOnAPoint)
{
    // A point on node (1, 1, 1) gives it the point's value; algorithm 1 is
    // the distance, 0 there.
    const struct {
        int32_t algorithm;
        bool all_points;
        float expected;
    } cases[] = {{1, false, 0}, {2, false, 7}, {3, false, 7}, {4, false, 7}, {5, true, 7},
                 {5, false, 7}, {6, false, 7}, {7, false, 7}, {8, false, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.algorithm));
        settings_store->write_bool("MOD", "IDW_ALL_POINTS", c.all_points);
        const std::string file = model_file(3, 3, 3);
        run_points = {{0, 0, 0, 3}, {1, 1, 1, 7}, {2.5, 0.5, 1.5, 11}};
        message_scope messages;
        const solid_model_object m = run(file, c.algorithm);
        EXPECT_EQ(m.get_node(1, 1, 1), c.expected);
        EXPECT_TRUE(messages.messages.empty()) << messages.texts().front();
    }
}

TEST_F(SolidModelling, AlgorithmValuesWorkedByHand)
{
    // Points (0,0,0) g 1, (2,0,0) g 3, (0,-2,0) g 100; the node (0,1,0).
    // Squared distances 1, 5 and 9.
    set("MOD", "HBIAS_HOR_CUTOFF", "500");
    const double idw6 = (1 + 3.0 / 5 + 100.0 / 9) / (1 + 1.0 / 5 + 1.0 / 9);
    const struct {
        int32_t algorithm;
        double expected;
    } cases[] = {
        {1, 1},                                  // the nearest distance
        {6, idw6},                               // every point, 1 / d2
        {7, (1 + 3.0 / 5) / (1 + 1.0 / 5)},      // (0,-2,0) shares octant 0 with the nearer (0,0,0)
        {8, 1},                                  // the nearest point's value
        {3, idw6},                               // both cutoffs at 100 %: as algorithm 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.algorithm));
        const std::string file = model_file(3, 3, 1);
        run_points = {{0, 0, 0, 1}, {2, 0, 0, 3}, {0, -2, 0, 100}};
        const solid_model_object m = run(file, c.algorithm);
        EXPECT_FLOAT_EQ(m.get_node(0, 1, 0), float(c.expected));
    }
    // Algorithm 8 on a tie: the first point; the node (1,0,0) is 1 from both.
    const std::string file = model_file(3, 3, 1);
    run_points = {{0, 0, 0, 1}, {2, 0, 0, 3}};
    EXPECT_EQ(run(file, 8).get_node(1, 0, 0), 1.0f);
}

TEST_F(SolidModelling, InverseDistanceWithExponentsByInclination)
{
    // Algorithm 5 with every point: horizontal exponent 1, vertical 3. From
    // node (0,0,0): (2,0,0) g 4 weighs 1/2, (0,0,2) g 8 weighs 1/8.
    settings_store->write_bool("MOD", "IDW_ALL_POINTS", true);
    set("MOD", "IDW_HORIZONTAL_EXPONENT", "1");
    set("MOD", "IDW_VERTICAL_EXPONENT", "3");
    const std::string file = model_file(1, 1, 1);
    run_points = {{2, 0, 0, 4}, {0, 0, 2, 8}};
    EXPECT_FLOAT_EQ(run(file, 5).get_node(0, 0, 0), float((4 / 2.0 + 8 / 8.0) / (1 / 2.0 + 1 / 8.0)));

    // The sector search: a point within half the z spacing (here 1) wins
    // although a nearer one follows in the array.
    settings_store->write_bool("MOD", "IDW_ALL_POINTS", false);
    const std::string tall = model_file(1, 1, 2, 2);
    run_points = {{0.9, 0, 0, 5}, {0.5, 0, 0, 9}};
    EXPECT_EQ(run(tall, 5).get_node(0, 0, 0), 5.0f);
}

TEST_F(SolidModelling, NoUsablePointGivesTheUndefinedValues)
{
    // Algorithms 6, 7 and 8 without a point: null. Algorithm 7 whose points
    // are all null: null. Algorithm 3 outside both cutoffs: HBIAS_UNDEFINED.
    // Algorithm 4 with two entries where three are needed: the table's value.
    const struct {
        int32_t algorithm;
        std::vector<xyzg_point> points;
        float expected;
    } cases[] = {
        {6, {}, null_voxel},
        {7, {}, null_voxel},
        {8, {}, null_voxel},
        {7, {{0.5, 0.5, 0.5, -1e27}}, null_voxel},
        {3, {{5, 5, 5, 1}}, -5},
        {4, {{0.5, 0, 0, 1}, {0, 0.5, 0, 2}}, -2},
    };
    set("MOD", "HBIAS_VERT_CUTOFF", "10");
    set("MOD", "HBIAS_HOR_CUTOFF", "10");
    set("MOD", "IDWTB_MINIMUM_POINTS", "3");
    for (const auto& c : cases) {
        SCOPED_TRACE("algorithm " + std::to_string(c.algorithm));
        const std::string file = model_file(2, 2, 2);
        run_points = c.points;
        EXPECT_EQ(run(file, c.algorithm).get_node(0, 0, 0), c.expected);
    }
}

TEST_F(SolidModelling, ABoxThatMissesEveryPointSaysSoWithTheRangesItUsed)
{
    // Collars at 190 to 250 m and a lattice of 0 to 2 m: the model is
    // built, and the warning names the box and where the points lie.
    const std::string file = model_file(3, 3, 3);
    run_points = {{1, 1, 190, 5}, {2, 0, 250, 6}};
    {
        message_scope messages;
        run(file, 8);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].first, dialog_kind::warning);
        EXPECT_EQ(messages.messages[0].second,
                  "No data fell inside the model's box (X 0 to 2, Y 0 to 2, Z 0 to 2): the 2 points span X 1 to 2, Y 0 "
                  "to 1, Z 190 to 250. Check the project dimensions.");
    }
    // One point on the box's face is inside.
    run_points = {{1, 1, 190, 5}, {2, 0, 2, 6}};
    message_scope messages;
    run(file, 8);
    EXPECT_TRUE(messages.messages.empty()) << messages.texts().front();
}

TEST_F(SolidModelling, IdwtbRowsCountAPointOncePerRowItMatches)
{
    // Two rows over the same directions: the single point enters twice,
    // so three entries are reached with two points.
    test_env::write_file(folder + "idwtb.txt", "-90\t90\t0\t180\t10\r\n\r\n-90\t90\t0\t180\t10\textra\r\n");
    set("MOD", "IDWTB_MINIMUM_POINTS", "3");
    const std::string file = model_file(1, 1, 1);
    run_points = {{1, 0, 0, 2}, {0, 2, 0, 6}};
    EXPECT_FLOAT_EQ(run(file, 4).get_node(0, 0, 0), float((2 / 1.0 + 6 / 4.0) / (1 / 1.0 + 1 / 4.0)));

    // The maximum distance is multiplied: 10 x 0.15 leaves out the point at 2.
    set("MOD", "IDWTB_DISTANCE_MULTIPLIER", "0.15");
    set("MOD", "IDWTB_MINIMUM_POINTS", "1");
    run_points = {{1, 0, 0, 2}, {0, 2, 0, 6}};
    EXPECT_FLOAT_EQ(run(file, 4).get_node(0, 0, 0), 2.0f);
}

TEST_F(SolidModelling, WeightingTableLinesThatAreNotFiveNumbersAreNamed)
{
    std::vector<idwtb_row> rows;
    EXPECT_FALSE(parse_idwtb_table("0\t90\t0\t45\t1000\n\n-90\t0\t45\t90\t2\n", "t.txt", 2, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].inclination_from, -90);
    EXPECT_EQ(rows[1].azimuth_to, 90);
    EXPECT_EQ(rows[1].maximum_distance, 4);
    const io_error bad = parse_idwtb_table("0\t90\t0\t45\t1\n0\t90\tnorth\t45\t1\n", "t.txt", 1, rows);
    EXPECT_EQ(bad.text, "Line 2 of weighting table \"t.txt\" does not hold five tab-separated numbers (field 3).");
    EXPECT_TRUE(parse_idwtb_table("0\t90\t0\t45\n", "t.txt", 1, rows));

    // The run stops before any voxel is written.
    test_env::write_file(folder + "idwtb.txt", "0\t90\n");
    const std::string file = model_file(1, 1, 1);
    run_points = {{0, 0, 0, 2}};
    message_scope messages;
    solid_model_object m;
    EXPECT_FALSE(m.make_model(file, run_points, 4, false, false));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.texts().front().find("Line 1 of weighting table"), std::string::npos);
}

// The table's numbers are the file form in every locale: "12.5" once read
// 125 under German separators, and "12,5" must be refused, not read 125.
TEST_F(SolidModelling, WeightingTableNumbersReadTheSameInEveryLocale)
{
    const locale_separators saved = current_locale_separators();
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        set_locale_separators(seps);
        SCOPED_TRACE("decimal " + seps.decimal);
        std::vector<idwtb_row> rows;
        EXPECT_FALSE(parse_idwtb_table("-12.5\t90\t0\t45\t1000.5\n", "t.txt", 1, rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].inclination_from, -12.5);
        EXPECT_EQ(rows[0].maximum_distance, 1000.5);
        EXPECT_TRUE(parse_idwtb_table("0\t90\t0\t45\t12,5\n", "t.txt", 1, rows));
        EXPECT_TRUE(parse_idwtb_table("0\t90\t0\t45\t1,000\n", "t.txt", 1, rows));
        std::vector<idwtb_row> installed;
        EXPECT_FALSE(read_idwtb_table(test_env::source_root() + "Tables/idwtb_sectors.tab", 1, installed));
        ASSERT_FALSE(installed.empty());
        EXPECT_EQ(installed[0].maximum_distance, 1000);
    }
    set_locale_separators(saved);
}

TEST_F(SolidModelling, DirectionalSectorsOfDirection90AndStrength1)
{
    const std::vector<dweight_sector> sectors = build_dweight_sectors(90, 1);
    auto exponent_at = [&](double azimuth) {
        for (const dweight_sector& s : sectors)
            if (s.azimuth_from <= azimuth && azimuth < s.azimuth_to) return s.exponent;
        return 0.0;
    };
    const struct {
        double azimuth, exponent;  // 0: in no sector
    } cases[] = {{70, 1.8},  {109.9, 1.8}, {250, 1.8}, {289.9, 1.8}, {65, 1.9},  {68.5, 1.9},
                 {111, 1.9}, {30, 2.0},    {200, 2.0}, {178, 2.0},   {110.5, 0}, {179.5, 0},
                 {0.5, 0},   {359.5, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(exponent_at(c.azimuth), c.exponent) << c.azimuth;
    EXPECT_EQ(sectors.size(), 10u);
    EXPECT_TRUE(build_dweight_sectors(90, 4).empty());
    // Strength 3 about north: the narrow band folds over 0 and 180.
    const std::vector<dweight_sector> north = build_dweight_sectors(0, 3);
    for (const auto& c : {std::pair{175.0, 1.8}, {5.0, 1.8}, {12.0, 1.9}, {166.0, 1.9}, {100.0, 2.2}, {355.0, 1.8}}) {
        double e = 0;
        for (const dweight_sector& s : north)
            if (s.azimuth_from <= c.first && c.first < s.azimuth_to) e = s.exponent;
        EXPECT_DOUBLE_EQ(e, c.second) << c.first;
    }
}

TEST_F(SolidModelling, DirectionalWeightingFavoursThePreferredDirection)
{
    // Node (0,0,0); a point 2 east (azimuth 90, exponent 1.8) and one 2
    // north (azimuth 0: no sector). Only the east point counts.
    const std::string file = model_file(1, 1, 1);
    run_points = {{2, 0, 0, 4}, {0, 2, 0, 8}};
    EXPECT_FLOAT_EQ(run(file, 2).get_node(0, 0, 0), 4.0f);
    // Two points of different sectors: weights d2^1.8 and d2^2.0.
    run_points = {{2, 0, 0, 4}, {1, 1.5, 0, 8}};
    const double w1 = std::pow(4.0, 1.8), w2 = std::pow(3.25, 2.0);
    EXPECT_FLOAT_EQ(run(file, 2).get_node(0, 0, 0), float((4 / w1 + 8 / w2) / (1 / w1 + 1 / w2)));
}

TEST_F(SolidModelling, OptionsWithoutMeaningAreRefusedWithTheKey)
{
    const struct {
        int32_t algorithm;
        const char* key;
        const char* value;
        const char* named;
    } cases[] = {
        {5, "IDW_HOR_INCREMENT", "9", "MOD:IDW_HOR_INCREMENT"},
        {5, "IDW_VERT_INCREMENT", "0", "MOD:IDW_VERT_INCREMENT"},
        {2, "DWEIGHT_STRENGTH", "4", "MOD:DWEIGHT_STRENGTH"},
        {2, "DWEIGHT_STRENGTH", "0", "MOD:DWEIGHT_STRENGTH"},
        {9, "ALGORITHM", "9", "MOD:ALGORITHM"},
    };
    for (const auto& c : cases) {
        set("MOD", c.key, c.value);
        const std::string file = model_file(2, 2, 2);
        const std::string before = test_env::read_file(file);
        run_points = {{0, 0, 0, 1}};
        message_scope messages;
        solid_model_object m;
        EXPECT_FALSE(m.make_model(file, run_points, c.algorithm, false, false));
        ASSERT_EQ(messages.messages.size(), 1u) << c.key;
        EXPECT_NE(messages.texts().front().find(c.named), std::string::npos) << messages.texts().front();
        EXPECT_EQ(test_env::read_file(file), before);
        set("MOD", c.key, c.key == std::string("DWEIGHT_STRENGTH") ? "1" : "90");
    }
}

TEST_F(SolidModelling, DeclusteringMergesPointsOfOneNode)
{
    // Both points round to node (0,0,0): one point of value 3 is left, so
    // every node is 3. Without declustering the far node weighs them apart.
    const std::string file = model_file(3, 1, 1);
    run_points = {{0.1, 0, 0, 2}, {0.4, 0, 0, 4}};
    const solid_model_object merged = run(file, 6, true);
    for (const float v : merged.voxels) EXPECT_EQ(v, 3.0f);
    run_points = {{0.1, 0, 0, 2}, {0.4, 0, 0, 4}};
    EXPECT_NE(run(file, 6, false).get_node(2, 0, 0), 3.0f);
}

TEST_F(SolidModelling, AModelTakesItsOwnCopyOfThePointsHandedToIt)
{
    // Declustering and the logarithm change the run's points, not the
    // caller's: the same points model the same voxels a second time.
    const std::string file = model_file(3, 1, 1);
    run_points = {{0.1, 0, 0, 2}, {0.4, 0, 0, 4}, {2, 0, 0, 8}};
    const std::vector<xyzg_point> handed = run_points;
    const std::vector<float> first = run(file, 6, true, true).voxels;
    ASSERT_EQ(run_points.size(), handed.size());
    for (std::size_t n = 0; n < handed.size(); ++n) EXPECT_EQ(run_points[n].g, handed[n].g) << n;
    EXPECT_EQ(run(file, 6, true, true).voxels, first);
    // Node 2 lies on the point of value 8.
    EXPECT_FLOAT_EQ(first[2], 8.0f);
}

TEST_F(SolidModelling, LogarithmicModelsComeBackAndStoreZeroAtOrBelowZero)
{
    // Algorithm 8: the node nearest 0.5 holds ln 0.5 < 0 and becomes 0; the
    // node nearest 10 comes back as 10.
    const std::string file = model_file(2, 1, 1);
    run_points = {{0, 0, 0, 0.5}, {1, 0, 0, 10}};
    const solid_model_object m = run(file, 8, false, true);
    EXPECT_EQ(m.get_node(0, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(m.get_node(1, 0, 0), 10.0f);
}

TEST_F(SolidModelling, ConfiningGridsClipAndMismatchesAreWarned)
{
    // Upper grid at z 1, lower at z 0.5 with a buffer of 0: layers 1 and 2
    // lie at or above the top, layer 0 at or below the bottom.
    settings_store->write_bool("STRATABOUND", "UPPER_FILTER", true);
    set("STRATABOUND", "SUPERFACE_GRID", flat_grid(2, 2, 1, "top.grd"));
    set("STRATABOUND", "DEFAULT_G", "-3");
    const std::string file = model_file(2, 2, 3);
    run_points = {{0, 0, 0, 5}};
    solid_model_object m = run(file, 8);
    EXPECT_EQ(m.get_node(1, 1, 0), 5.0f);
    EXPECT_EQ(m.get_node(1, 1, 1), -3.0f);
    EXPECT_EQ(m.get_node(1, 1, 2), -3.0f);

    settings_store->write_bool("STRATABOUND", "UPPER_FILTER", false);
    settings_store->write_bool("STRATABOUND", "LOWER_FILTER", true);
    settings_store->write_bool("STRATABOUND", "DEFAULT_NULL", true);
    set("STRATABOUND", "SUBFACE_GRID", flat_grid(2, 2, 0.5, "bottom.grd"));
    run_points = {{0, 0, 0, 5}};
    m = run(file, 8);
    EXPECT_EQ(m.get_node(0, 0, 0), null_voxel);
    EXPECT_EQ(m.get_node(0, 0, 1), 5.0f);

    // A grid of another lattice: the warning, and no clipping.
    set("STRATABOUND", "SUBFACE_GRID", flat_grid(3, 2, 0.5, "other.grd"));
    run_points = {{0, 0, 0, 5}};
    message_scope messages;
    m = run(file, 8);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.front().second, "Grid and solid dimensions do not match [m.mod,other.grd].");
    EXPECT_EQ(m.get_node(0, 0, 0), 5.0f);
}

TEST_F(SolidModelling, AbortDuringClippingWritesNothing)
{
    settings_store->write_bool("STRATABOUND", "UPPER_FILTER", true);
    set("STRATABOUND", "SUPERFACE_GRID", flat_grid(2, 2, 1, "top.grd"));
    const std::string file = model_file(2, 2, 2);
    const std::string before = test_env::read_file(file);
    // The user presses Cancel when clipping begins.
    struct cancelling_panel : status_panel {
        TStatusMonitor monitor;
        std::string shown;
        void set_caption(const std::string& text) override
        {
            shown = text;
            if (text == "Clipping model based on confining surfaces ...") monitor.SetState(TStatusState::aborted);
        }
        std::string caption() const override { return shown; }
        void repaint_now() override {}
    } panel;
    panel.monitor.SetPanel(&panel);
    TStatusMonitor* previous = current_status_monitor;
    current_status_monitor = &panel.monitor;
    run_points = {{0, 0, 0, 5}};
    solid_model_object m;
    EXPECT_FALSE(m.make_model(file, run_points, 8, false, false));
    current_status_monitor = previous;
    EXPECT_EQ(test_env::read_file(file), before);
}

TEST_F(SolidModelling, HighFidelityPutsEveryPointOnItsNode)
{
    settings_store->write_bool("MOD", "HIGH_FIDELITY", true);
    const std::string file = model_file(4, 1, 1);
    run_points = {{0.2, 0, 0, 1}, {2.9, 0, 0, 9}};
    const solid_model_object m = run(file, 6);
    EXPECT_EQ(m.get_node(0, 0, 0), 1.0f);
    EXPECT_EQ(m.get_node(3, 0, 0), 9.0f);
    // Between them the residuals are spread: the value moves off the plain
    // inverse-distance one.
    solid_model_object plain;
    settings_store->write_bool("MOD", "HIGH_FIDELITY", false);
    run_points = {{0.2, 0, 0, 1}, {2.9, 0, 0, 9}};
    EXPECT_NE(run(file, 6).get_node(1, 0, 0), m.get_node(1, 0, 0));
}

TEST_F(SolidModelling, MaximumDistanceFilterReplacesFarVoxels)
{
    // Reference length 20, cutoff 10 %: 2. The node at x 3 is 3 away.
    plot_hooks().project.diagram_size = [] { return 20.0; };
    settings_store->write_bool("MOD", "MAX_DISTANCE_FILTER", true);
    const std::string file = model_file(4, 1, 1);
    run_points = {{0, 0, 0, 1}};
    solid_model_object m = run(file, 8);
    EXPECT_EQ(m.get_node(1, 0, 0), 1.0f);
    EXPECT_EQ(m.get_node(2, 0, 0), -1.0f) << "exactly at the cutoff is not closer";
    EXPECT_EQ(m.get_node(3, 0, 0), -1.0f);
    settings_store->write_bool("MOD", "MAX_DISTANCE_NULL", true);
    run_points = {{0, 0, 0, 1}};
    m = run(file, 8);
    EXPECT_EQ(m.get_node(3, 0, 0), null_voxel);
}

TEST_F(SolidModelling, WarpingModelsInTheFlattenedFrameAndMovesBack)
{
    // A flat warp surface at 10 only shifts the frame: the nearest-point
    // model equals the one without warping.
    const std::string file = model_file(2, 2, 5);
    const std::vector<xyzg_point> points = {{0, 0, 1, 1}, {1, 1, 3, 3}};
    run_points = points;
    const solid_model_object plain = run(file, 8);
    settings_store->write_bool("MODEL_WARPING", "WARP", true);
    set("MODEL_WARPING", "GRID_NAME", flat_grid(2, 2, 10, "warp.grd"));
    run_points = points;
    const solid_model_object warped = run(file, 8);
    EXPECT_EQ(warped.nz, 5);
    EXPECT_DOUBLE_EQ(warped.z_max, 4);
    EXPECT_EQ(warped.voxels, plain.voxels);

    // A surface rising by one layer per column: the column at x 1 holds
    // the model one layer higher.
    grid_object ramp;
    ramp.set_dimensions({0, 1, 1, 2, 0, 1, 1, 2});
    ramp.initialize(0);
    ramp.set_node(1, 0, 1);
    ramp.set_node(1, 1, 1);
    ASSERT_FALSE(ramp.save_to_file(folder + "ramp.grd"));
    set("MODEL_WARPING", "GRID_NAME", folder + "ramp.grd");
    run_points = {{0, 0, 2, 5}, {1, 0, 3, 7}};
    set("STRATABOUND", "DEFAULT_G", "-8");
    const solid_model_object m = run(file, 8);
    // In the flat frame both points lie at z 2; x 1's column moves up one,
    // and its bottom layer takes the fill value.
    EXPECT_EQ(m.get_node(1, 0, 3), 7.0f);
    EXPECT_EQ(m.get_node(1, 0, 0), -8.0f);
    EXPECT_EQ(m.get_node(0, 0, 2), 5.0f);
}

TEST_F(SolidModelling, TiltAndWarpTogetherComeBackToTheTrueFrame)
{
    // A level tilt plane and a flat warp surface at 10: both frames only
    // shift, so the model equals the one in the true frame; the residual
    // pass then finds every point on its true node.
    remember_grid_dimensions({0, 1, 1, 2, 0, 1, 1, 2});
    register_routine(routine::initialize_grid, [](const std::string& grid_name, bool, int, double, double, double,
                                                  double, double, double) {
        grid_object g;
        g.set_dimensions(last_grid_dimensions());
        g.initialize(0);
        EXPECT_FALSE(g.save_to_file(grid_name));
        return true;
    });
    settings_store->write_bool("MOD", "HIGH_FIDELITY", true);
    const std::string file = model_file(2, 2, 5);
    // Point z from 1 to 3: each flattened frame is widened by 1 on each side
    // and its nodes fall on whole numbers, as the true ones do.
    const std::vector<xyzg_point> points = {{0, 0, 1, 1}, {1, 1, 3, 3}, {0.2, 1, 2, 7}};
    run_points = points;
    const solid_model_object plain = run(file, 6);
    settings_store->write_bool("MODEL_TILTING", "TILT", true);
    settings_store->write_bool("MODEL_WARPING", "WARP", true);
    set("MODEL_WARPING", "GRID_NAME", flat_grid(2, 2, 10, "warp.grd"));
    run_points = points;
    const solid_model_object both = run(file, 6);
    EXPECT_EQ(both.nz, 5);
    EXPECT_DOUBLE_EQ(both.z_min, 0);
    EXPECT_DOUBLE_EQ(both.z_max, 4);
    EXPECT_EQ(both.get_node(1, 1, 3), 3.0f);
    EXPECT_EQ(both.get_node(0, 1, 2), 7.0f);
    for (std::size_t n = 0; n < plain.voxels.size(); ++n)
        EXPECT_FLOAT_EQ(both.voxels[n], plain.voxels[n]) << n;
    unregister_routine(routine::initialize_grid.name);
}

TEST_F(SolidModelling, TiltingWritesTheInclinedPlaneThroughTheGridRoutine)
{
    // A stand-in for the grid routine records its call and writes a flat
    // plane over the gridding dimensions.
    struct call {
        std::string grid;
        bool horizontal;
        int mode;
        double default_z, dip_direction, dip_amount;
    };
    std::vector<call> calls;
    remember_grid_dimensions({0, 1, 1, 2, 0, 1, 1, 2});
    register_routine(routine::initialize_grid, [&calls](const std::string& grid_name, bool horizontal, int mode,
                                                        double default_z, double dip_direction, double dip_amount,
                                                        double, double, double) {
        calls.push_back({grid_name, horizontal, mode, default_z, dip_direction, dip_amount});
        grid_object g;
        g.set_dimensions(last_grid_dimensions());
        g.initialize(0);
        EXPECT_FALSE(g.save_to_file(grid_name));
        return true;
    });
    settings_store->write_bool("MODEL_TILTING", "TILT", true);
    const std::string file = model_file(2, 2, 3);
    run_points = {{0, 0, 1, 4}};
    const solid_model_object m = run(file, 8);
    unregister_routine(routine::initialize_grid.name);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].grid, user_folder + "TiltGrid.tmp");
    EXPECT_FALSE(calls[0].horizontal);
    EXPECT_EQ(calls[0].mode, 0);
    EXPECT_EQ(calls[0].default_z, 0);
    EXPECT_EQ(calls[0].dip_direction, 90);
    EXPECT_EQ(calls[0].dip_amount, 10);
    EXPECT_TRUE(fs::exists(user_folder + "TiltGrid.tmp"));
    EXPECT_EQ(m.nz, 3);
    EXPECT_EQ(m.get_node(1, 1, 1), 4.0f);

    // Without the routine the run stops and says so.
    run_points = {{0, 0, 1, 4}};
    message_scope messages;
    solid_model_object again;
    EXPECT_FALSE(again.make_model(file, run_points, 8, false, false));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.texts().front().find("not available"), std::string::npos);
}

TEST_F(SolidModelling, InterpolationDoesNotDependOnTheThreadCount)
{
    auto model = [&](int32_t threads, int32_t algorithm) {
        set_node_thread_count(threads);
        const std::string file = model_file(6, 5, 8, 0.5);
        run_points.clear();
        for (int n = 0; n < 40; ++n)
            run_points.push_back({std::fmod(n * 1.37, 5.0), std::fmod(n * 0.91, 4.0), std::fmod(n * 0.53, 3.5),
                                   std::sin(n * 0.7) * 10});
        return run(file, algorithm).voxels;
    };
    for (const int32_t algorithm : {5, 6, 7})
        EXPECT_EQ(model(1, algorithm), model(4, algorithm)) << "algorithm " << algorithm;
}

TEST_F(SolidModelling, LithologyLayerWithOneDefinedVoxelIsFilledWithIt)
{
    // The points are 0.2 apart: each grows over radius 0.1, which holds
    // only the node under the first one.
    const std::string file = model_file(3, 3, 1);
    for (const bool outliers : {false, true}) {
        settings_store->write_bool("LITHOMOD", "INTERPOLATE_OUTLIERS", outliers);
        run_points = {{1, 1, 0, 4}, {1.2, 1, 0, 9}};
        solid_model_object m;
        ASSERT_TRUE(m.make_lithology_model(file, run_points));
        const solid_model_object back = load(file);
        EXPECT_EQ(back.get_node(1, 1, 0), 4.0f);
        EXPECT_EQ(back.get_node(0, 2, 0), outliers ? 4.0f : 0.0f);
    }
}

TEST_F(SolidModelling, LithologyGrowthAndFills)
{
    // A point without a horizontal neighbour fills its whole layer; the
    // empty layer between takes the nearer defined layer of its column,
    // the lower one on a tie.
    settings_store->write_bool("LITHOMOD", "INTERPOLATE_OUTLIERS", true);
    const std::string file = model_file(2, 2, 4);
    run_points = {{0, 0, 0, 4}, {1, 1, 2, 8}};
    solid_model_object m;
    ASSERT_TRUE(m.make_lithology_model(file, run_points));
    const solid_model_object back = load(file);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            EXPECT_EQ(back.get_node(i, j, 0), 4.0f);
            EXPECT_EQ(back.get_node(i, j, 1), 4.0f);
            EXPECT_EQ(back.get_node(i, j, 2), 8.0f);
            EXPECT_EQ(back.get_node(i, j, 3), 8.0f);
        }

    // Two points in one layer each take the nodes nearer than half their
    // distance; the outlier fill gives the rest the nearest defined voxel.
    const std::string row = model_file(5, 1, 1);
    run_points = {{0, 0, 0, 1}, {4, 0, 0, 2}};
    ASSERT_TRUE(m.make_lithology_model(row, run_points));
    const solid_model_object grown = load(row);
    // Radius 2 from each end: column 2 goes to the first point (earlier).
    EXPECT_EQ(grown.voxels, (std::vector<float>{1, 1, 1, 2, 2}));
}

TEST_F(SolidModelling, LithologyRandomRadiiComeFromTheInjectedSource)
{
    settings_store->write_bool("LITHOMOD", "RANDOMIZE", true);
    const std::string file = model_file(9, 1, 1);
    std::vector<int32_t> caps;
    solid_model_object m;
    m.random_integer = [&caps](int32_t upper) {
        caps.push_back(upper);
        return 10;  // radius = 10 % of the neighbour distance
    };
    run_points = {{0, 0, 0, 1}, {8, 0, 0, 2}};
    ASSERT_TRUE(m.make_lithology_model(file, run_points));
    // Sixteen passes of caps 50 to 200, one draw per point each.
    ASSERT_EQ(caps.size(), 32u);
    EXPECT_EQ(caps.front(), 50);
    EXPECT_EQ(caps[2], 60);
    EXPECT_EQ(caps.back(), 200);
    // Radius 0.8: only the nodes under the points; the rest become 0.
    const solid_model_object back = load(file);
    EXPECT_EQ(back.get_node(0, 0, 0), 1.0f);
    EXPECT_EQ(back.get_node(1, 0, 0), 0.0f);
    EXPECT_EQ(back.get_node(7, 0, 0), 0.0f);
}

// The nearest level neighbour of every point by visiting every other
// point: the reference the searched distances must equal exactly.
std::vector<double> every_pair_level_distances(const std::vector<xyzg_point>& points)
{
    std::vector<double> out(points.size(), -1);
    for (std::size_t n = 0; n < points.size(); ++n) {
        double best = 1e27;
        bool found = false;
        for (std::size_t o = 0; o < points.size(); ++o) {
            if (o == n) continue;
            double azimuth = 0, inclination = 0, length = 0;
            azimuth_inclination_length(points[o].x - points[n].x, points[o].y - points[n].y,
                                       points[o].z - points[n].z, azimuth, inclination, length);
            if (std::fabs(inclination) < 5 && length < best) {
                best = length;
                found = true;
            }
        }
        if (found) out[n] = best;
    }
    return out;
}

TEST(LithologyNeighbours, SearchedDistancesEqualTheEveryPairScan)
{
    std::mt19937 random(20261217);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    struct project {
        const char* name;
        std::vector<xyzg_point> points;
    };
    std::vector<project> projects;
    // Holes sampled down at one interval from collars of random heights,
    // some holes sharing a place, some points coincident, one point far
    // above every other (no level neighbour).
    {
        project p{"random holes", {}};
        for (int hole = 0; hole < 60; ++hole) {
            const double x = hole % 7 == 3 ? 50 : std::floor(uniform(0, 1000));
            const double y = hole % 7 == 3 ? 50 : std::floor(uniform(0, 1000));
            const double collar = uniform(90, 110);
            const int samples = 5 + int(uniform(0, 20));
            for (int n = 0; n < samples; ++n) p.points.push_back({x, y, collar - n * 2.5, double(hole % 5)});
            if (hole % 11 == 0) p.points.push_back(p.points.back());
        }
        p.points.push_back({500, 500, 5000, 1});
        projects.push_back(std::move(p));
    }
    // Scattered points in a thin slab, each at a place of its own: many
    // candidates at every distance; and one point high above the slab,
    // level with none of the more than a thousand places.
    {
        project p{"scattered slab", {}};
        for (int n = 0; n < 1200; ++n) p.points.push_back({uniform(0, 100), uniform(0, 100), uniform(0, 3), 1});
        p.points.push_back({50, 50, 1000, 2});
        projects.push_back(std::move(p));
    }
    // Points on the 5 degree line itself and just either side of it.
    {
        project p{"at the angle", {}};
        const double t = std::tan(5 * 3.14159265358979323846 / 180);
        p.points = {{0, 0, 0, 1}, {100, 0, 100 * t, 2}, {0, 100, 100 * t * (1 - 1e-12), 3},
                    {-100, 0, 100 * t * (1 + 1e-12), 4}, {0, -101, 0.5, 5}};
        projects.push_back(std::move(p));
    }
    std::vector<std::vector<double>> references;
    std::size_t with = 0, without = 0;
    for (const project& p : projects) {
        references.push_back(every_pair_level_distances(p.points));
        for (const double d : references.back()) ++(d < 0 ? without : with);
    }
    // The projects hold points both with and without a level neighbour.
    EXPECT_GT(with, 0u);
    EXPECT_GT(without, 0u);
    for (const int32_t threads : {1, 3}) {
        set_node_thread_count(threads);
        for (std::size_t t = 0; t < projects.size(); ++t) {
            const project& p = projects[t];
            std::vector<double> searched;
            ASSERT_TRUE(level_neighbour_distances(p.points, searched, program_run_context())) << p.name;
            ASSERT_EQ(searched.size(), references[t].size()) << p.name;
            std::size_t differing = 0;
            // Bit for bit: the same length from the same routine.
            for (std::size_t n = 0; n < searched.size(); ++n)
                if (std::memcmp(&searched[n], &references[t][n], sizeof(double)) != 0) ++differing;
            EXPECT_EQ(differing, 0u) << p.name << " with " << threads << " threads";
        }
    }
    // One tall column beside a single far point: the points level with it
    // come only after the whole column, the others have none. The column's
    // points see each other straight up or down, so the only level pairs
    // are those with the far point: the 174 at half-integer heights within
    // 1000 tan 5 degrees = 87.49 of it, and the far point itself.
    std::vector<xyzg_point> column;
    for (int n = 0; n < 4300; ++n) column.push_back({0, 0, double(n), 1});
    column.push_back({1000, 0, 2150.5, 2});
    std::vector<double> expected(column.size(), -1);
    double far_best = 1e27;
    for (std::size_t n = 0; n + 1 < column.size(); ++n) {
        double azimuth = 0, inclination = 0, length = 0;
        azimuth_inclination_length(1000, 0, 2150.5 - column[n].z, azimuth, inclination, length);
        if (std::fabs(inclination) < 5) expected[n] = length, far_best = std::min(far_best, length);
    }
    expected.back() = far_best;
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](double d) { return d > 0; }), 174 + 1);
    std::vector<double> searched;
    ASSERT_TRUE(level_neighbour_distances(column, searched, program_run_context()));
    EXPECT_EQ(searched, expected);

    set_node_thread_count(0);
    // No point, or one, has no neighbour.
    std::vector<double> none;
    ASSERT_TRUE(level_neighbour_distances({}, none, program_run_context()));
    EXPECT_TRUE(none.empty());
    ASSERT_TRUE(level_neighbour_distances({{1, 2, 3, 4}}, none, program_run_context()));
    EXPECT_EQ(none, std::vector<double>{-1});
}

// The search from a hint finds the point the plain search finds, the
// earlier of equal distances, from any hint: points on a small integer
// lattice, many at equal distances and some repeated.
TEST(LithologyNeighbours, SearchFromAHintFindsTheNearestOfTheScan)
{
    std::mt19937 random(88);
    std::uniform_int_distribution<int> place(0, 12);
    for (const std::size_t count : {1u, 2u, 9u, 40u, 300u}) {
        std::vector<xyz_point> points;
        for (std::size_t n = 0; n < count; ++n) points.push_back({double(place(random)), double(place(random)), 0});
        const nearest_point_tree tree(points);
        std::uniform_int_distribution<uint32_t> hint(0, uint32_t(count - 1));
        for (int x = -2; x <= 14; ++x)
            for (int y = -2; y <= 14; ++y) {
                near_point scan{1e300, 0};
                for (std::size_t n = 0; n < count; ++n) {
                    const double dx = points[n].x - x, dy = points[n].y - y;
                    const near_point c{dx * dx + dy * dy, uint32_t(n)};
                    if (c < scan) scan = c;
                }
                const near_point found = tree.nearest_from(x, y, hint(random));
                EXPECT_EQ(found.index, scan.index) << count << " points at " << x << ", " << y;
                EXPECT_EQ(found.d2, scan.d2);
            }
    }
}

TEST(LithologyNeighbours, OutlierFillEqualsTheScanOfEveryDefinedNode)
{
    std::mt19937 random(1217);
    for (const double defined_share : {0.002, 0.05, 0.5, 0.97}) {
        solid_model_object m;
        m.nx = 37, m.ny = 23, m.nz = 2;
        m.x_spacing = m.y_spacing = m.z_spacing = 1;
        m.x_max = m.nx - 1, m.y_max = m.ny - 1, m.z_max = 1;
        ASSERT_FALSE(m.initialize(null_voxel));
        std::bernoulli_distribution defined(defined_share);
        // Few codes, so that nodes at equal distances mostly differ.
        for (int32_t i = 0; i < m.nx; ++i)
            for (int32_t j = 0; j < m.ny; ++j)
                if (defined(random)) m.set_node(i, j, 1, float(1 + (i * 7 + j * 3) % 50));
        // The first defined node in column-then-row order at the least
        // index distance, every undefined node from the layer as it was.
        std::vector<float> expected(m.voxels.size());
        for (int32_t i = 0; i < m.nx; ++i)
            for (int32_t j = 0; j < m.ny; ++j) {
                float value = m.get_node(i, j, 1);
                if (value < -1e26) {
                    int64_t best = -1;
                    for (int32_t a = 0; a < m.nx; ++a)
                        for (int32_t b = 0; b < m.ny; ++b) {
                            const float v = m.get_node(a, b, 1);
                            const int64_t d2 = int64_t(a - i) * (a - i) + int64_t(b - j) * (b - j);
                            if (v >= -1e26 && (best < 0 || d2 < best)) best = d2, value = v;
                        }
                }
                expected[m.index_of(i, j, 1)] = value;
                expected[m.index_of(i, j, 0)] = null_voxel;
            }
        fill_layer_outliers(m, 1);
        fill_layer_outliers(m, 0);  // an empty layer stays empty
        EXPECT_EQ(m.voxels, expected) << "share " << defined_share;
    }
}

TEST_F(SolidModelling, LithologyRunThatReachesNoVoxelKeepsTheOldModel)
{
    // The old model holds codes; the points lie above every layer.
    const std::string file = model_file(3, 3, 2);
    solid_model_object old = load(file);
    old.voxels.assign(old.voxels.size(), 6.0f);
    ASSERT_FALSE(old.save_to_file(file));
    const std::string before = test_env::read_file(file);
    run_points = {{1, 1, 40, 3}, {2, 1, 40, 4}};
    message_scope messages;
    solid_model_object m;
    EXPECT_FALSE(m.make_lithology_model(file, run_points));
    EXPECT_EQ(test_env::read_file(file), before);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.texts().front().find("None of the 2 lithology points reaches a voxel"), std::string::npos)
        << messages.texts().front();
    EXPECT_NE(messages.texts().front().find("was left as it was"), std::string::npos);
}

TEST_F(SolidModelling, LithologyRunRefusesPointsThatAreNoNumbersAndStopsWhenAsked)
{
    struct stop_case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // empty: stopped without a message
    };
    const double inf = std::numeric_limits<double>::infinity();
    const stop_case cases[] = {
        {"infinite depth", [this] { run_points[1].z = std::numeric_limits<double>::infinity(); }, "not a finite number"},
        {"no number", [this] { run_points[0].x = std::nan(""); }, "not a finite number"},
        {"infinite code", [this, inf] { run_points[0].g = inf; }, "not a finite number"},
        {"SIGTERM", [] { termination_requested = true; }, ""},
        {"Cancel", [] { abort_requested = true; }, ""},
    };
    for (const stop_case& c : cases) {
        const std::string file = model_file(3, 3, 2);
        const std::string before = test_env::read_file(file);
        run_points = {{0, 0, 0, 3}, {2, 2, 0, 4}};
        c.arrange();
        message_scope messages;
        solid_model_object m;
        EXPECT_FALSE(m.make_lithology_model(file, run_points)) << c.name;
        const bool terminated = termination_requested, aborted = abort_requested;
        termination_requested = abort_requested = false;
        EXPECT_EQ(test_env::read_file(file), before) << c.name << ": the model file was written";
        if (*c.message) {
            ASSERT_EQ(messages.messages.size(), 1u) << c.name;
            EXPECT_NE(messages.texts().front().find(c.message), std::string::npos) << messages.texts().front();
        } else {
            EXPECT_TRUE(messages.messages.empty()) << c.name;
            // The request stays for the command-file run to answer.
            EXPECT_EQ(terminated, std::string(c.name) == "SIGTERM");
            EXPECT_EQ(aborted, std::string(c.name) == "Cancel");
        }
    }
}

TEST_F(SolidModelling, ResamplingTakesTheProjectLatticeAndQuadrantMeans)
{
    project_dimension_values dims;
    dims.Xmin = 0, dims.Xmax = 2, dims.Xspacing = 2, dims.Xnodes = 2;
    dims.Ymin = 0, dims.Ymax = 0, dims.Yspacing = 1, dims.Ynodes = 1;
    dims.Zmin = 0, dims.Zmax = 0, dims.Zspacing = 1, dims.Znodes = 1;
    core_hooks().project_dimensions.current = [&dims] { return &dims; };
    // The input: nodes x 0, 1, 3 (spacing 1, 4 columns, one null).
    solid_model_object in;
    in.x_min = 0, in.x_max = 3, in.x_spacing = 1, in.nx = 4;
    in.y_min = 0, in.y_max = 0, in.y_spacing = 1, in.ny = 1;
    in.z_min = 0, in.z_max = 0, in.z_spacing = 1, in.nz = 1;
    ASSERT_FALSE(in.initialize(0));
    in.voxels = {2, 4, null_voxel, 8};
    ASSERT_FALSE(in.save_to_file(folder + "in.mod"));
    solid_resample_options resample;
    resample.input_file = folder + "in.mod";
    resample.output_file = folder + "out.mod";
    ASSERT_TRUE(resample_solid_file(resample, program_run_context()));
    const solid_model_object out = load(folder + "out.mod");
    EXPECT_EQ(out.nx, 2);
    EXPECT_DOUBLE_EQ(out.x_max, 2);
    EXPECT_EQ(test_env::read_file(folder + "out.mod").substr(0, 50),
              " 0.00000000000000E+0000\r\n 2.00000000000000E+0000\r\n");
    EXPECT_EQ(out.get_node(0, 0, 0), 2.0f) << "on a point";
    // Node x 2: west (azimuth 270) the nearest is x 1 (s = 1), east (90)
    // x 3 (s = 1): the mean of 4 and 8.
    EXPECT_FLOAT_EQ(out.get_node(1, 0, 0), 6.0f);

    core_hooks().project_dimensions.current = nullptr;
    message_scope messages;
    EXPECT_FALSE(resample_solid_file(resample, program_run_context()));
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(SolidModelling, AsciiImportPlacesPointsOnTheirNodes)
{
    // x 0 .. 10 by 1: 11 columns; the point at x 10 lands in the last one,
    // a later point overwrites an earlier one, points off the lattice are
    // left out.
    const std::string text = "0\n10\n0\n1\n0\n2\n1\n1\n2 header comment\n"
                             "10 1 2 5.5\n3\t0\t0\t1 tail\n3 0 0 2\n-1 0 0 7\n0 0\n2 9\n";
    solid_model_object m;
    ASSERT_FALSE(m.import_ascii_text(text, "in.txt", -9));
    EXPECT_EQ(m.nx, 11);
    EXPECT_EQ(m.ny, 2);
    EXPECT_EQ(m.nz, 2);
    EXPECT_EQ(m.get_node(10, 1, 1), 5.5f);
    EXPECT_EQ(m.get_node(3, 0, 0), 2.0f);
    EXPECT_EQ(m.get_node(0, 0, 1), 9.0f) << "the four numbers may cross lines";
    EXPECT_EQ(m.get_node(1, 0, 0), -9.0f);
}

TEST_F(SolidModelling, AsciiImportErrorsNameTheLineAndWriteNothing)
{
    const std::string header = "0\n10\n0\n1\n0\n2\n1\n1\n2\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {header + "1 1 1 1\n1 x 1 1\n", "Line 11 of ASCII XYZG file \"in.txt\" is not a number: \"x\"."},
        {header + "1 1 1\n", "ASCII XYZG file \"in.txt\" ends at line 11 before all of its values were read."},
        {header + "1 1 1 1e39\n", "Line 10 of ASCII XYZG file \"in.txt\" holds a value beyond single precision."},
        {header + "1 1 1 nan\n", "Line 10 of ASCII XYZG file \"in.txt\" holds a value that is not a finite number."},
        {"0\n10\n0\n", "ASCII XYZG file \"in.txt\" ends at line 4 before all of its values were read."},
        {"0\n10\n0\n1\n0\n2\n0\n1\n2\n",
         "The header of ASCII XYZG file \"in.txt\" gives no x lattice: the spacing must be above 0 and the maximum "
         "at or above the minimum."},
        {"0\n1e9\n0\n1e9\n0\n1\n1\n1\n1\n",
         "ASCII XYZG file \"in.txt\" asks for 1,000,000,001 x 1,000,000,001 x 2 nodes, more than 2,147,483,648."},
    };
    for (const auto& c : cases) {
        solid_model_object m;
        EXPECT_EQ(m.import_ascii_text(c.text, "in.txt", 0).text, c.message);
        EXPECT_FALSE(m.has_voxels());
    }
    test_env::write_file(folder + "bad.txt", header + "1 1 1 1\n1 x 1 1\n");
    solid_model_object m;
    const io_error failure = m.import_ascii(folder + "bad.txt", folder + "bad.mod", 0);
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(failure.text,
              "Line 11 of ASCII XYZG file \"" + folder +
                  "bad.txt\" is not a number: \"x\". -  Error importing a solid model, check the file format.");
    EXPECT_FALSE(fs::exists(folder + "bad.mod"));
}

TEST_F(SolidModelling, ImportCommandRunsOnlyFormatOne)
{
    test_env::write_file(folder + "in.txt", "0\n1\n0\n1\n0\n1\n1\n1\n1\n1 1 1 0.1\n");
    set("SOLID_IMPORT", "INPUT_FILE", folder + "in.txt");
    set("SOLID_IMPORT", "OUTPUT_FILE", folder + "out.mod");
    set("SOLID_IMPORT", "DEFAULT_G", "-1e27");
    set("SOLID_IMPORT", "FORMAT", "2");
    collecting_run_context context;
    EXPECT_TRUE(import_solid_model(read_solid_import_options(), context));
    EXPECT_FALSE(fs::exists(folder + "out.mod"));
    set("SOLID_IMPORT", "FORMAT", "1");
    EXPECT_TRUE(import_solid_model(read_solid_import_options(), context));
    EXPECT_TRUE(context.texts(report_severity::error).empty());
    // A damaged file fails the import with its file and line, and leaves
    // the model it would have replaced as it was.
    const std::string before = test_env::read_file(folder + "out.mod");
    test_env::write_file(folder + "in.txt", "0\n1\n0\n1\n0\n1\n1\n1\n1\n1 1 one 0.1\n");
    EXPECT_FALSE(import_solid_model(read_solid_import_options(), context));
    EXPECT_EQ(context.texts(report_severity::error),
              std::vector<std::string>{"Line 10 of ASCII XYZG file \"" + folder +
                                       "in.txt\" is not a number: \"one\". -  Error importing a solid model, check "
                                       "the file format."});
    EXPECT_EQ(test_env::read_file(folder + "out.mod"), before);
    const solid_model_object m = load(folder + "out.mod");
    EXPECT_EQ(m.get_node(1, 1, 1), 0.1f);
    EXPECT_EQ(m.get_node(0, 0, 0), null_voxel);
}

} // namespace

namespace {

TEST(SolidModellingTables, TheSampleWeightingTableCoversEveryDirectionOnce)
{
    // Algorithm 4 folds azimuths of 180 and more onto 0 .. 180: the sample
    // must hold every folded direction below straight up in one row.
    std::vector<idwtb_row> rows;
    ASSERT_FALSE(read_idwtb_table(std::string(OV_SOURCE_DIR) + "/Tables/idwtb_sectors.tab", 1, rows));
    ASSERT_FALSE(rows.empty());
    for (double azimuth = 0; azimuth < 180; azimuth += 7.5)
        for (double inclination = -90; inclination < 90; inclination += 7.5) {
            int matches = 0;
            for (const idwtb_row& r : rows)
                matches += r.inclination_from <= inclination && inclination < r.inclination_to &&
                           r.azimuth_from <= azimuth && azimuth < r.azimuth_to;
            EXPECT_EQ(matches, 1) << azimuth << ", " << inclination;
        }
}

} // namespace
