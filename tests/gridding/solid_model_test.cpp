// The solid model: node access and coordinates, the model file in both
// directions (layout, number form, nulls, damaged files) and the lattice
// comparisons with grids and other models.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "tests/support/test_env.h"

namespace {

// Builds small models, writes them as text and reads them back, comparing file bytes and error
// messages exactly, and checks index rounding and lattice comparisons. SetUp puts a filled store
// in place of the global settings_store, which must happen before a test makes a model, since the
// constructor reads its options from there. lattice gives only the geometry; initialize has to
// follow before nodes are set or a file is saved. Loading and saving return an error that tests as
// false on success, hence the ASSERT_FALSE around calls that should work.
struct SolidModel : ::testing::Test {
    std::string folder;
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Ten settings are written in all, as many as the messages a model made from an empty
        // store raises. With them in place the tests can make models without such messages.
        for (const char* key : {"ALGORITHM", "DWEIGHT_DIRECTION", "DWEIGHT_STRENGTH", "IDW_HOR_INCREMENT",
                                "IDW_VERT_INCREMENT"})
            settings_store->write_integer("MOD", key, 0);
        settings_store->write_string("MOD", "IDW_HORIZONTAL_EXPONENT", "2");
        settings_store->write_string("MOD", "IDW_VERTICAL_EXPONENT", "2");
        settings_store->write_bool("MOD", "IDW_ALL_POINTS", false);
        settings_store->write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 0);
        settings_store->write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 0);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // No voxels are made here, which is enough for comparing lattices. With spacing 1 from 0, each
    // maximum equals the index of the last node.
    static solid_model_object lattice(int32_t nx, int32_t ny, int32_t nz)
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 1, m.nx = nx, m.x_max = nx - 1;
        m.y_min = 0, m.y_spacing = 1, m.ny = ny, m.y_max = ny - 1;
        m.z_min = 0, m.z_spacing = 1, m.nz = nz, m.z_max = nz - 1;
        return m;
    }
};

TEST_F(SolidModel, CreationReadsTheModellingOptions)
{
    settings_store->write_integer("MOD", "ALGORITHM", 3);
    settings_store->write_integer("MOD", "IDW_HOR_INCREMENT", 45);
    settings_store->write_bool("MOD", "IDW_ALL_POINTS", true);
    settings_store->write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 7);
    // The options are read during construction, so the writes above have to come first.
    const solid_model_object m;
    EXPECT_EQ(m.algorithm, 3);
    EXPECT_EQ(m.horizontal_increment, 45);
    EXPECT_TRUE(m.all_points);
    EXPECT_EQ(m.vertical_density, 7);
    EXPECT_DOUBLE_EQ(m.horizontal_exponent, 2);

    // With an empty store each missing setting is reported, starting with MOD:ALGORITHM, and the
    // model is still made, with algorithm 0.
    settings_store = std::make_unique<ini_store>();
    message_scope scope;
    const solid_model_object bare;
    EXPECT_EQ(bare.algorithm, 0);
    ASSERT_EQ(scope.messages.size(), 10u);
    EXPECT_NE(scope.messages.front().second.find("MOD:ALGORITHM"), std::string::npos);
}

TEST_F(SolidModel, WritesHeaderThenLayersBottomFirstXFastest)
{
    solid_model_object m = lattice(2, 2, 2);
    ASSERT_FALSE(m.initialize(0));
    // The value spells out the position: 110 is layer 1, row 1, column 0, so a wrong loop order
    // shows directly in the text.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) m.set_node(i, j, k, float(100 * k + 10 * j + i));
    const std::string file = folder + "cube.mod";
    ASSERT_FALSE(m.save_to_file(file));
    // Each axis takes four lines: minimum, maximum, spacing and the index of the last node, so 2
    // nodes are written as 1. The voxels follow as 0, 1, 10, 11, 100 and so on. A positive number
    // has a space where the minus sign would be.
    const std::string expected =
        " 0.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n1\r\n"
        " 0.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n1\r\n"
        " 0.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n1\r\n"
        " 0.00000000000000E+0000\r\n 1.00000000000000E+0000\r\n 1.00000000000000E+0001\r\n"
        " 1.10000000000000E+0001\r\n 1.00000000000000E+0002\r\n 1.01000000000000E+0002\r\n"
        " 1.10000000000000E+0002\r\n 1.11000000000000E+0002\r\n";
    EXPECT_EQ(test_env::read_file(file), expected);

    solid_model_object back;
    ASSERT_FALSE(back.load_from_file(file));
    EXPECT_TRUE(solids_match(m, back));
    // solids_match looks at the lattice, so the values need their own comparison.
    EXPECT_EQ(back.voxels, m.voxels);
    // The file holds no value range; loading has to find it from the voxels.
    EXPECT_DOUBLE_EQ(back.g_min, 0);
    EXPECT_DOUBLE_EQ(back.g_max, 111);
    EXPECT_DOUBLE_EQ(back.x_max, 1);
}

// The voxel lines are formatted on several threads, a line copied from the
// one before when the voxel has the same bits: every line must still be
// the voxel's own number, whatever runs, signs of zero and non-numbers the
// layers hold, and however the layers fall to the threads.
TEST_F(SolidModel, EveryVoxelLineIsItsOwnNumberAcrossRunsAndLayers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Neighbours here test the copying of lines: 0 and -0 compare equal but print differently, and
    // a NaN is not equal even to itself, so only a comparison of bits tells when a line can be
    // reused.
    const std::vector<float> palette = {3.0f, 3.0f, 0.0f, -0.0f, -0.0f, nan, nan, inf, -inf, 1e-45f, 0.1f, -1e27f};
    for (const int32_t layers : {1, 2, 7, 19}) {
        solid_model_object m = lattice(5, 3, layers);
        ASSERT_FALSE(m.initialize(0));
        std::size_t n = 0;
        // n / 2 gives each entry to two voxels in a row, and adding k shifts the start from layer
        // to layer. In layer 0 the first four voxels are all 3, as the palette begins with 3
        // twice.
        for (int32_t k = 0; k < layers; ++k)
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t i = 0; i < 5; ++i, ++n) m.set_node(i, j, k, palette[(n / 2 + std::size_t(k)) % palette.size()]);
        const std::string file = folder + "runs.mod";
        ASSERT_FALSE(m.save_to_file(file));
        // The expected text is built in plain file order on one thread, so it does not depend on
        // how the writer shares out the layers.
        std::string expected;
        const auto line = [&expected](const std::string& s) { expected += s + "\r\n"; };
        // The order is x, y, z, each with minimum 0, its maximum, spacing 1 and last index; 5
        // columns give 0, 4, 1 and 4.
        for (const int32_t count : {5, 3, layers}) {
            line(format_long_real(0));
            line(format_long_real(count - 1));
            line(format_long_real(1));
            line(std::to_string(count - 1));
        }
        for (int32_t k = 0; k < layers; ++k)
            for (int32_t j = 0; j < 3; ++j)
                for (int32_t i = 0; i < 5; ++i) line(format_long_real(m.get_node(i, j, k)));
        // The text is compared instead of a model read back, because the loader refuses infinities
        // and other non-finite values.
        EXPECT_EQ(test_env::read_file(file), expected) << layers << " layers";
    }
}

TEST_F(SolidModel, SinglePrecisionValuesAndNullsRoundTrip)
{
    solid_model_object m = lattice(3, 1, 1);
    ASSERT_FALSE(m.initialize(0.1f));
    m.set_node(2, 0, 0, float(-1e27));
    const std::string file = folder + "values.mod";
    ASSERT_FALSE(m.save_to_file(file));
    const std::string text = test_env::read_file(file);
    // The digits past 0.1 are those of the single-precision value widened to double, which is what
    // the writer must print. The null below shows the same: -1e27 is not exact in single
    // precision.
    EXPECT_NE(text.find("\r\n 1.00000001490116E-0001\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n-9.99999988484155E+0026\r\n"), std::string::npos);

    solid_model_object back;
    ASSERT_FALSE(back.load_from_file(file));
    EXPECT_EQ(back.get_node(0, 0, 0), 0.1f);
    EXPECT_TRUE(is_null_value(back.get_node(2, 0, 0)));
    // The range leaves the null out: the minimum would be near -1e27 if node 2 counted.
    EXPECT_FLOAT_EQ(float(back.g_min), 0.1f);
    EXPECT_FLOAT_EQ(float(back.g_max), 0.1f);

    solid_model_object empty = lattice(2, 1, 1);
    ASSERT_FALSE(empty.initialize(float(-1e27)));
    ASSERT_FALSE(empty.save_to_file(file));
    ASSERT_FALSE(back.load_from_file(file));
    // With nothing but nulls the range stays inverted, minimum above maximum, which is how a
    // caller can tell that there are no values.
    EXPECT_EQ(back.g_min, 1e27);
    EXPECT_EQ(back.g_max, -1e27);
    double lo = 0, hi = 0;
    // lo and hi start at 0 to show that the scan overwrites them even when it finds no value.
    back.scan_g_range(lo, hi);
    EXPECT_EQ(lo, 1e27);
    EXPECT_EQ(hi, -1e27);
}

TEST_F(SolidModel, ReadsNumbersOnePerLineWhateverTheSpacing)
{
    // Counts of 0 give one node; blank lines, tabs and text after a number
    // are passed over; the last line needs no line end.
    solid_model_object m;
    // The first twelve numbers are the header, four to an axis: x at 5, y at 6 and z at 7, each
    // with spacing 1 and last index 0. The thirteenth is the only voxel.
    ASSERT_FALSE(m.load_from_text("5\n5\n1\n0 x count\n\n\t6\r\n6\r\n1\r\n0\n7\n7\n1\n0\n  42.5 tail", "one.mod"));
    EXPECT_EQ(m.nx, 1);
    EXPECT_EQ(m.ny, 1);
    EXPECT_EQ(m.nz, 1);
    EXPECT_DOUBLE_EQ(m.y_min, 6);
    EXPECT_EQ(m.get_node(0, 0, 0), 42.5f);
}

TEST_F(SolidModel, DamagedFilesAreNamedAndLeaveNoVoxels)
{
    const std::string header = "0\n1\n1\n1\n0\n1\n1\n0\n0\n1\n1\n0\n";
    // The file stores the last index, so -2 is reported as a count of -1. The model of 2,000,001
    // nodes a side has about 8e18 nodes, so it must be refused by counting lines, not by trying to
    // allocate it. 1e39 is a fine double but exceeds the single-precision maximum of about 3.4e38.
    // The infinite spacing in the last case is reported even though the text also stops after the
    // first axis.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"0\n1\n", "Solid model file \"bad.mod\" ends at line 3 before all of its values were read."},
        {"0\n1\nwide\n", "Line 3 of solid model file \"bad.mod\" is not a number: \"wide\"."},
        {"0\n1\n1\n1.5\n", "Line 4 of solid model file \"bad.mod\" is not an integer: \"1.5\"."},
        {"0\n1\n1\n-2\n", "Line 4 of solid model file \"bad.mod\" gives a node count of -1; a model has at least "
                          "one and fewer than 2,147,483,647."},
        {"0\n1\n1\n2000000\n0\n1\n1\n2000000\n0\n1\n1\n2000000\n1\n",
         "Solid model file \"bad.mod\" is short: its header asks for 2,000,001 x 2,000,001 x 2,000,001 nodes, and 1 "
         "lines follow it."},
        {header + "1\n", "Solid model file \"bad.mod\" is short: its header asks for 2 x 1 x 1 nodes, and 1 lines "
                         "follow it."},
        {header + "1\nnan?\n", "Line 14 of solid model file \"bad.mod\" is not a number: \"nan?\"."},
        {header + "1\ninf\n", "Line 14 of solid model file \"bad.mod\" holds a value that is not a finite number."},
        {header + "1e39\n1\n", "Line 13 of solid model file \"bad.mod\" holds a value beyond single precision."},
        {"0\n1\ninf\n1\n", "The header of solid model file \"bad.mod\" holds a value that is not a finite number."},
    };
    for (const auto& c : cases) {
        solid_model_object m;
        // The second argument only names the file in messages; the text itself comes from memory.
        const io_error e = m.load_from_text(c.text, "bad.mod");
        EXPECT_EQ(e.code, io_error_code::bad_format) << c.text;
        EXPECT_EQ(e.text, c.message);
        // This holds also when the first voxel was good and the second was not: a half-read model
        // must not pass for a whole one.
        EXPECT_FALSE(m.has_voxels()) << c.text;
    }

    // A file that does not exist is a different case from a damaged one: the model already in
    // memory keeps its voxels.
    solid_model_object kept = lattice(1, 1, 1);
    ASSERT_FALSE(kept.initialize(5));
    const io_error missing = kept.load_from_file(folder + "none.mod");
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_EQ(missing.text, "Error: " + folder + "none.mod solid model does not exist.");
    EXPECT_EQ(kept.get_node(0, 0, 0), 5.0f);
}

TEST_F(SolidModel, IndicesClampAndNodesOutsideAreIgnored)
{
    solid_model_object m = lattice(4, 3, 2);
    m.x_min = 10;
    ASSERT_FALSE(m.initialize(1));
    // Columns lie at 10, 11, 12 and 13. A position goes to the nearest one, halves to even: 10.5
    // is 0.5 columns in and gives 0, 11.5 is 1.5 and gives 2. Positions beyond either end give the
    // end column, and a NaN gives 0.
    const struct {
        double x;
        int32_t column;
    } cases[] = {{-1e9, 0}, {1e9, 3}, {10.5, 0}, {11.5, 2}, {12.4, 2}, {12.6, 3}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(m.column_of_x(c.x), c.column) << c.x;
    EXPECT_EQ(m.layer_of_z(0.5), 0);
    EXPECT_EQ(m.row_of_y(7), 2);
    // Going back from column to x does no rounding: 10 + 2.5 * 1 = 12.5.
    EXPECT_DOUBLE_EQ(m.x_of_column(2.5), 12.5);

    // Every node holds 1, so a 0 shows that an index outside is not clamped to the nearest node,
    // unlike a coordinate.
    EXPECT_EQ(m.get_node(-1, 0, 0), 0.0f);
    EXPECT_EQ(m.get_node(0, 0, 2), 0.0f);
    // Column 4 and row 3 are each one past the end. Unchecked, such a write could land on another
    // node of the flat voxel array or beyond it.
    m.set_node(4, 0, 0, 9);
    m.set_node(0, 3, 0, 9);
    for (const float v : m.voxels) EXPECT_EQ(v, 1.0f);
    m.set_node(3, 2, 1, 9);
    EXPECT_EQ(m.get_node(3, 2, 1), 9.0f);
    EXPECT_EQ(m.voxels.back(), 9.0f);
}

TEST_F(SolidModel, LatticesMatchGridsAndModelsWithinOneTenMillionth)
{
    grid_object grid;
    grid.set_dimensions({0, 3, 1, 4, 0, 4, 2, 3});
    // The numbers are changes to a lattice that fits the grid: 5e-8 lies within the tolerance of
    // 1e-7, 2e-7 outside it. Node counts must agree exactly.
    const struct {
        double dxmin, dymin, dxs, dys;
        int32_t dnx, dny;
        bool match;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, true},      {5e-8, 0, 0, 0, 0, 0, true},  {2e-7, 0, 0, 0, 0, 0, false},
        {0, -2e-7, 0, 0, 0, 0, false}, {0, 0, 5e-8, 0, 0, 0, true}, {0, 0, 0, 3e-7, 0, 0, false},
        {0, 0, 0, 0, 1, 0, false},     {0, 0, 0, 0, 0, -1, false},
    };
    for (const auto& c : cases) {
        solid_model_object s = lattice(4 + c.dnx, 3 + c.dny, 7);
        // y_spacing is assigned, not added to, since lattice gives 1 and the grid has 2. y_max
        // stays at 2 where the grid has 4, and the match still holds, so it rests on minimum,
        // spacing and count.
        s.x_min += c.dxmin, s.y_min += c.dymin, s.x_spacing += c.dxs, s.y_spacing = 2 + c.dys;
        EXPECT_EQ(grid_matches_solid(grid, s), c.match) << c.dxmin << " " << c.dymin << " " << c.dxs << " " << c.dys;
    }

    solid_model_object a = lattice(4, 3, 7), b = lattice(4, 3, 7);
    EXPECT_TRUE(solids_match(a, b));
    b.z_min += 5e-8;
    EXPECT_TRUE(solids_match(a, b));
    // The shift of z_min stays in place and is tolerated; the spacing alone breaks the match.
    b.z_spacing += 2e-7;
    EXPECT_FALSE(solids_match(a, b));
    // A fresh lattice clears both shifts, leaving the layer count as the only difference.
    b = lattice(4, 3, 8);
    EXPECT_FALSE(solids_match(a, b));
}

TEST_F(SolidModel, GridAndSolidFilesMatchOnlyWhenBothLoad)
{
    // two_faults.grd: 2 x 2 nodes from (1, 2), spacings 0.5 and 0.25.
    const std::string grid_file = test_env::data_folder() + "grids/two_faults.grd";
    // Only x and y have to agree with the grid; the three layers in z are free.
    solid_model_object s;
    s.x_min = 1, s.x_spacing = 0.5, s.nx = 2, s.x_max = 1.5;
    s.y_min = 2, s.y_spacing = 0.25, s.ny = 2, s.y_max = 2.25;
    s.z_min = 0, s.z_spacing = 1, s.nz = 3, s.z_max = 2;
    ASSERT_FALSE(s.initialize(0));
    const std::string solid_file = folder + "match.mod";
    ASSERT_FALSE(s.save_to_file(solid_file));
    EXPECT_TRUE(s.matches_grid_file(grid_file));
    EXPECT_TRUE(grid_file_matches_solid_file(grid_file, solid_file));
    // A file that cannot be loaded, on either side, counts as no match.
    EXPECT_FALSE(grid_file_matches_solid_file(grid_file, folder + "none.mod"));
    EXPECT_FALSE(grid_file_matches_solid_file(folder + "none.grd", solid_file));
    // Only the model in memory changes here, and matches_grid_file compares that one, not the file
    // saved above.
    s.nx = 3;
    EXPECT_FALSE(s.matches_grid_file(grid_file));
}

} // namespace
