// Solid model operations on small fixture models: the ore and waste
// interval filters on single columns, solid math with nulls and zeros,
// constant math, boolean, range and grid filters, the ore-thickness and
// overburden grids, the polygon clip, the distance filters and reserves
// (the k-d tree against the full scan), and the statistics report.
#include "gridtools/solid_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using grid_nulls::null_voxel;

// Each test runs with its own user folder and its own global settings_store, so nothing is carried
// from one test to the next. The helpers write small models and grids as real files, because the
// operations under test mostly take and produce file paths; a test then reads the output back and
// compares it with values worked out by hand.
class SolidOperations : public ::testing::Test {
protected:
    // Joined to file names by plain concatenation, so the string must already end in a path
    // separator.
    std::string folder;
    // Owns the settings store that was installed before the test, until TearDown puts it back.
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // The old store has to be moved out first; assigning the new one straight away would
        // destroy it.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Writes into the store installed just above, so it cannot come earlier.
        solid_test::write_creation_options(*settings_store);
    }
    void TearDown() override
    {
        // Moving the saved store back also destroys the one the test used, along with all it wrote
        // there.
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // An nx x ny x nz model at spacing 1 (z spacing dz) from (0, 0, 0),
    // voxels in index order (i outermost, k innermost).
    std::string model(const std::string& name, int32_t nx, int32_t ny, int32_t nz, const std::vector<float>& v,
                      double dz = 1)
    {
        solid_model_object m;
        // The maximum is the position of the last node, not the far edge of the last cell: 4
        // layers at dz 2 give z_max 6.
        m.x_min = 0, m.x_spacing = 1, m.nx = nx, m.x_max = nx - 1;
        m.y_min = 0, m.y_spacing = 1, m.ny = ny, m.y_max = ny - 1;
        m.z_min = 0, m.z_spacing = dz, m.nz = nz, m.z_max = (nz - 1) * dz;
        // Initializing sizes the voxel array from nx, ny and nz, which lets the next check catch a
        // value list of the wrong length. Errors convert to true on failure, hence EXPECT_FALSE
        // for success here and throughout.
        EXPECT_FALSE(m.initialize(0));
        EXPECT_EQ(v.size(), m.voxels.size());
        m.voxels = v;
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    // Reloads the model from disk, so comparisons cover what was actually written. A failed load
    // is reported with the file name, and the test carries on with whatever the object holds.
    std::vector<float> voxels(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m.voxels;
    }
    // Writes an nx by ny grid at spacing 1 from (0, 0). Values run with j fastest, node (i, j) at
    // i * ny + j, which is the column order of model(): for a 1 x 2 grid, {2.5, 4} puts 2.5 at y 0
    // and 4 at y 1.
    std::string grid(const std::string& name, int32_t nx, int32_t ny, const std::vector<double>& nodes)
    {
        grid_object g;
        g.set_dimensions({0, double(nx - 1), 1, nx, 0, double(ny - 1), 1, ny});
        g.initialize(0);
        for (int32_t i = 0; i < nx; ++i)
            for (int32_t j = 0; j < ny; ++j) g.nodes[std::size_t(i)][std::size_t(j)] = nodes[std::size_t(i * ny + j)];
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
};

// Nulls compare by the null test; other voxels exactly.
void expect_voxels(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    // A fatal assertion, since the loop indexes got by the size of want. It leaves only this
    // helper; the calling test continues.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t n = 0; n < want.size(); ++n) {
        // The expected value decides which check applies, so a null in the result where a number
        // is wanted fails the exact comparison.
        if (is_null_value(want[n]))
            EXPECT_TRUE(is_null_value(got[n])) << what << " voxel " << n << ": " << got[n];
        else
            EXPECT_EQ(got[n], want[n]) << what << " voxel " << n;
    }
}

TEST(SolidOreIntervals, RunsFromTheTopWithAirSkipped)
{
    // Layers bottom (k 0) to top: ore, waste, waste, ore, air.
    const float c[] = {1, 0, 0, 1, -1};
    std::vector<ore_interval> ore, waste;
    column_intervals(c, 5, ore, waste);
    // An interval is {top layer, bottom layer}, and the list runs from the top down: the ore at
    // layer 3 comes before the ore at layer 0.
    EXPECT_EQ(ore, (std::vector<ore_interval>{{3, 3}, {0, 0}}));
    EXPECT_EQ(waste, (std::vector<ore_interval>{{2, 1}}));
    // Waste below the lowest ore is not listed; a column without ore has
    // no waste intervals.
    const float d[] = {0, 0, 1, 0};
    // The same two vectors are passed again while still holding the earlier results, so the call
    // has to replace their contents, not append.
    column_intervals(d, 4, ore, waste);
    EXPECT_EQ(ore, (std::vector<ore_interval>{{2, 2}}));
    EXPECT_EQ(waste, (std::vector<ore_interval>{{3, 3}}));
    const float e[] = {0, 0, 0};
    column_intervals(e, 3, ore, waste);
    EXPECT_TRUE(ore.empty());
    EXPECT_TRUE(waste.empty());
}

TEST(SolidOreIntervals, TheSixModesOnSingleColumns)
{
    struct mode_case {
        const char* what;
        int mode;
        double cutoff;
        std::vector<float> column;    // bottom (k 0) to top
        std::vector<float> expected;
        // Last and defaulted, so a case names the layer thickness only when it differs from 1.
        double dz = 1;
    };
    // Thickness is layers times dz and the limits are inclusive: at dz 1.5 a two-layer run is 3
    // thick and meets a minimum of 3. Ratios must exceed the cut-off to remove ore. In mode 2 the
    // column {1,1,0,1,0,0,0} has 3 over 1 for the upper run, above 2, and 1 over 2 for the lower
    // one. In mode 3 the lower run counts all 4 waste layers above it, 4 / 2 = 2, so it goes at
    // 1.5 and stays at 2.5.
    const mode_case cases[] = {
        {"min ore 3: the two-layer run goes, the three-layer run stays", 4, 3,
         {0, 1, 1, 0, 1, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 1, 0}},
        {"min ore 3 at z spacing 1.5: both runs stay", 4, 3, {0, 1, 1, 0, 1, 1, 1, 0}, {0, 1, 1, 0, 1, 1, 1, 0}, 1.5},
        {"stripping ratio 1, no ore: nothing changes", 1, 0, {0, 0, 0}, {0, 0, 0}},
        {"stripping ratio 1: 3 of waste over 1 of ore above 2", 1, 2, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {"stripping ratio 1: 3 over 1 is not above 3", 1, 3, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"stripping ratio 2: each ore run against the waste right above", 2, 2, {1, 1, 0, 1, 0, 0, 0},
         {1, 1, 0, 0, 0, 0, 0}},
        {"stripping ratio 3: all the waste above each run", 3, 1.5, {1, 1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        {"stripping ratio 3 at 2.5: the lower run (4 over 2) stays", 3, 2.5, {1, 1, 0, 1, 0, 0, 0},
         {1, 1, 0, 0, 0, 0, 0}},
        {"minimum total ore 3: 2 of ore goes", 5, 3, {1, 0, 1}, {0, 0, 0}},
        {"minimum total ore 2: 2 of ore stays", 5, 2, {1, 0, 1}, {1, 0, 1}},
        {"maximum waste 2: the one-layer waste becomes ore", 6, 2, {1, 0, 0, 1, 0, 1}, {1, 0, 0, 1, 1, 1}},
    };
    for (const mode_case& c : cases) {
        // The filter rewrites the column in place, so it gets a copy of the constant case.
        std::vector<float> column = c.column;
        ore_filter_column(column.data(), int32_t(column.size()), c.dz, c.mode, c.cutoff);
        EXPECT_EQ(column, c.expected) << c.what;
    }
}

TEST_F(SolidOperations, OreFilterClipsAboveTheSurfaceAndGivesTheAirBackAsWaste)
{
    // Two columns of five layers (z 0 .. 4); the surface at 2.5 and 4.
    // Column 0: ore at 0 .. 1, waste 2, ore 3 .. 4 above the surface.
    // With the surface the top ore is air while filtering: only the
    // bottom run counts and is kept by min total ore 2; it becomes waste.
    const std::string in = model("in.mod", 1, 2, 5, {1, 1, 0, 1, 1, 0, 0, 0, 0, 1});
    const std::string surface = grid("s.grd", 1, 2, {2.5, 4});
    ASSERT_FALSE(solid_ore_filter(in, folder + "out.mod", 5, 2, true, surface));
    // Column 0 is left with exactly 2 of ore, which meets the minimum. In column 1 the ore at z 4
    // lies on the surface and is not clipped, but 1 of ore is below the minimum and is removed.
    expect_voxels(voxels(folder + "out.mod"), {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "clipped");
    // A surface of other dimensions: flagged, and the filter runs without
    // it (column 1 holds 1 of ore: removed; column 0 keeps its 4).
    const std::string other = grid("o.grd", 2, 2, {0, 0, 0, 0});
    bool mismatch = false;
    // The mismatch is reported through the last argument while the call itself succeeds, so a
    // caller who wants to know has to pass the flag.
    ASSERT_FALSE(solid_ore_filter(in, folder + "out2.mod", 5, 2, true, other, &mismatch));
    EXPECT_TRUE(mismatch);
    expect_voxels(voxels(folder + "out2.mod"), {1, 1, 0, 1, 1, 0, 0, 0, 0, 0}, "unclipped");
}

TEST_F(SolidOperations, SolidMathWithNullsAndZeros)
{
    // The four voxel pairs cover two numbers, a null on the left, a null on the right, and a zero
    // on the right. A null on either side gives null in all four operations.
    const std::string a = model("a.mod", 4, 1, 1, {1, null_voxel, 4, 6});
    const std::string b = model("b.mod", 4, 1, 1, {2, 3, null_voxel, 0});
    struct math_case {
        int operation;
        std::vector<float> expected;
    };
    const math_case cases[] = {
        {1, {3, null_voxel, null_voxel, 6}},
        {2, {-1, null_voxel, null_voxel, 6}},
        {3, {2, null_voxel, null_voxel, 0}},
        {4, {0.5f, null_voxel, null_voxel, null_voxel}},  // B = 0 gives null
    };
    for (const math_case& c : cases) {
        const std::string out = folder + "c" + std::to_string(c.operation) + ".mod";
        ASSERT_FALSE(solid_solid_math(c.operation, a, b, out));
        expect_voxels(voxels(out), c.expected, "operation " + std::to_string(c.operation));
    }
    const std::string other = model("other.mod", 2, 2, 1, {1, 2, 3, 4});
    const io_error e = solid_solid_math(1, a, other, folder + "none.mod");
    // The message names the files without their folder.
    EXPECT_EQ(e.text, "Solid model dimensions must match [a.mod,other.mod].");
    // The dimensions are compared before anything is written, so a refused operation leaves no
    // output file.
    EXPECT_FALSE(fs::exists(folder + "none.mod"));
}

TEST_F(SolidOperations, ConstantMathKeepsNullsAndRefusesDivisionByZero)
{
    // These values and constants are exact in binary floating point, which is why the results can
    // be compared without a tolerance.
    const std::string in = model("in.mod", 3, 1, 1, {2, null_voxel, -4});
    const struct {
        int operation;
        double constant;
        std::vector<float> expected;
    } cases[] = {
        {1, 0.5, {2.5f, null_voxel, -3.5f}},
        {2, 1, {1, null_voxel, -5}},
        {3, -2, {-4, null_voxel, 8}},
        {4, 4, {0.5f, null_voxel, -1}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(solid_constant_math(c.operation, in, folder + "out.mod", c.constant));
        expect_voxels(voxels(folder + "out.mod"), c.expected, "operation " + std::to_string(c.operation));
    }
    // A zero constant is an error for the whole model, unlike a zero voxel in solid_solid_math,
    // which nulls just that voxel.
    const io_error e = solid_constant_math(4, in, folder + "zero.mod", 0);
    EXPECT_TRUE(e.failed());
    EXPECT_NE(e.text.find("division by 0"), std::string::npos) << e.text;
    EXPECT_FALSE(fs::exists(folder + "zero.mod"));
    // Density: value x factor x voxel volume (1 x 1 x 2).
    const std::string d = model("d.mod", 2, 1, 1, {3, null_voxel}, 2);
    ASSERT_FALSE(solid_density_conversion(d, folder + "dens.mod", 1.5));
    // 3 x 1.5 x 2 = 9; the null stays null.
    expect_voxels(voxels(folder + "dens.mod"), {9, null_voxel}, "density");
}

TEST_F(SolidOperations, BooleanAndRangeFilters)
{
    const std::string in = model("in.mod", 5, 1, 1, {0, 1, 2, null_voxel, -5});
    ASSERT_FALSE(solid_boolean_filter(in, folder + "bool.mod", 1, 1));
    // The result is 1 inside the range, both ends included, and 0 elsewhere. A null becomes 0
    // here, whereas the math operations and the range filter keep it.
    expect_voxels(voxels(folder + "bool.mod"), {0, 1, 0, 0, 0}, "boolean 1 .. 1");
    ASSERT_FALSE(solid_boolean_filter(in, folder + "bool2.mod", -10, 1.5));
    expect_voxels(voxels(folder + "bool2.mod"), {1, 1, 0, 0, 1}, "boolean -10 .. 1.5");

    const std::string r = model("r.mod", 5, 1, 1, {-5, 5, 15, null_voxel, 10});
    struct range_case {
        bool lo, hi;
        std::vector<float> expected;
    };
    // lo switches on the replacement of values above the first limit, hi that of values below the
    // second. Each limit is followed by its replacement value, here equal to the limit, so the
    // filter clips.
    const range_case cases[] = {
        {true, true, {0, 5, 10, null_voxel, 10}},   // clipped into 0 .. 10
        {true, false, {-5, 5, 10, null_voxel, 10}},
        {false, true, {0, 5, 15, null_voxel, 10}},
        {false, false, {-5, 5, 15, null_voxel, 10}},
    };
    for (const range_case& c : cases) {
        ASSERT_FALSE(solid_range_filter(r, folder + "range.mod", c.lo, 10, 10, c.hi, 0, 0));
        expect_voxels(voxels(folder + "range.mod"), c.expected, std::string("lo ") + (c.lo ? "on" : "off") +
                                                                     " hi " + (c.hi ? "on" : "off"));
    }
    // The low pass replaces first; the high pass sees the replaced value.
    ASSERT_FALSE(solid_range_filter(r, folder + "chain.mod", true, 4, -1, true, 0, 7));
    // The 5, 15 and 10 are above 4 and become -1; that is below 0, so they become 7 in the second
    // step. The -5 skips the first step and is replaced in the second.
    expect_voxels(voxels(folder + "chain.mod"), {7, 7, 7, null_voxel, 7}, "chained");
}

TEST_F(SolidOperations, GridFiltersCompareEachLayerWithTheSurface)
{
    // One column, layers at z 0 .. 3, surface at 1 (column 0) and 2.
    const std::string in = model("in.mod", 2, 1, 4, {1, 1, 1, 1, 2, 2, null_voxel, 2});
    const std::string s = grid("s.grd", 2, 1, {1, 2});
    ASSERT_FALSE(solid_grid_filter(in, s, folder + "g1.mod", 1, 10, 0.5, 0, 0));
    // Operation 1 multiplies: by 10 from the surface upward, by 0.5 below it. A layer exactly on
    // the surface counts as above, so the voxel at z 1 in column 0 becomes 10. The null stays
    // null.
    expect_voxels(voxels(folder + "g1.mod"), {0.5f, 10, 10, 10, 1, 1, null_voxel, 20}, "operation 1");
    // Operation 2 changes only voxels strictly above the surface.
    ASSERT_FALSE(solid_grid_filter(in, s, folder + "g2.mod", 2, 0, 0, -7, 0));
    expect_voxels(voxels(folder + "g2.mod"), {1, 1, -7, -7, 2, 2, null_voxel, -7}, "operation 2");
    ASSERT_FALSE(solid_grid_filter(in, s, folder + "g3.mod", 3, 0, 0, 0, 9));
    // Operation 3 sets voxels strictly below the surface to the last argument; the layer on the
    // surface keeps its value.
    expect_voxels(voxels(folder + "g3.mod"), {9, 1, 1, 1, 9, 9, null_voxel, 2}, "operation 3");
    // Two grids: upper 2 and 3, lower 1 and 1.
    const std::string upper = grid("u.grd", 2, 1, {2, 3});
    const std::string lower = grid("l.grd", 2, 1, {1, 1});
    // The factors are for above, between and below the two surfaces. A layer on the upper grid
    // counts as above and one on the lower grid as between: in column 0, z 0 takes 0, z 1 takes
    // 10, and z 2 and z 3 take 100.
    ASSERT_FALSE(solid_two_grid_filter(in, upper, lower, folder + "two.mod", 100, 10, 0));
    expect_voxels(voxels(folder + "two.mod"), {0, 10, 100, 100, 0, 20, null_voxel, 200}, "two grids");
    const std::string wrong = grid("w.grd", 3, 1, {0, 0, 0});
    // A grid of the wrong size is an error here, while the ore filter flags it and goes on without
    // the surface.
    EXPECT_EQ(solid_grid_filter(in, wrong, folder + "none.mod", 1, 1, 1, 0, 0).text,
              "Solid and grid have different dimensions.");
    EXPECT_FALSE(fs::exists(folder + "none.mod"));
}

TEST_F(SolidOperations, OreThicknessAndOverburdenGrids)
{
    // z spacing 2; column 0 (bottom to top): ore, waste, ore, waste;
    // column 1: waste only.
    const std::string in = model("in.mod", 1, 2, 4, {1, 0, 1, 0, 0, 0, 0, 0}, 2);
    ASSERT_FALSE(solid_ore_thickness_grid(in, folder + "ore.grd"));
    grid_object g;
    ASSERT_FALSE(g.load_from_file(folder + "ore.grd"));
    EXPECT_EQ(g.ncols, 1);
    EXPECT_EQ(g.nrows, 2);
    // Two ore layers of thickness 2, added up although waste lies between them.
    EXPECT_EQ(g.nodes[0][0], 4);
    EXPECT_EQ(g.nodes[0][1], 0);
    // Overburden: the lowest ore layer is 0; the layers at or below the
    // surface (5: layers at z 0, 2, 4) above it with waste: layer 1 (z 2)
    // = one layer of 2. Column 1 has no ore: 0.
    const std::string s = grid("s.grd", 1, 2, {5, 5});
    ASSERT_FALSE(solid_overburden_grid(s, in, folder + "ob.grd"));
    ASSERT_FALSE(g.load_from_file(folder + "ob.grd"));
    // Layer 2 is ore, so it does not count, and layer 3 at z 6 is above the surface at 5.
    EXPECT_EQ(g.nodes[0][0], 2);
    EXPECT_EQ(g.nodes[0][1], 0);
}

TEST_F(SolidOperations, PolygonClipZeroesInsideOrOutside)
{
    // 4 x 4 columns of one layer, all 5; a triangle around (0.5, 0.5).
    const std::string in = model("in.mod", 4, 4, 1, std::vector<float>(16, 5));
    {
        // The inner block closes the stream, so the polygon is flushed to disk before the clip
        // reads it. Three vertices suffice; the first is not repeated at the end.
        std::ofstream out(folder + "poly.txt");
        out << "-0.5\t-0.5\n2.2\t-0.5\n-0.5\t2.2\n";
    }
    // The last argument picks the side that is zeroed: false clears the columns outside the
    // polygon, true those inside.
    ASSERT_FALSE(solid_polygon_clip(in, folder + "out.mod", folder + "poly.txt", false));
    const std::vector<float> kept = voxels(folder + "out.mod");
    ASSERT_FALSE(solid_polygon_clip(in, folder + "in_zero.mod", folder + "poly.txt", true));
    const std::vector<float> zeroed = voxels(folder + "in_zero.mod");
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) {
            // Inside: x + y < 1.7 with both above -0.5.
            const bool inside = i + j <= 1;
            EXPECT_EQ(kept[std::size_t(i * 4 + j)], inside ? 5.0f : 0.0f) << i << " " << j;
            EXPECT_EQ(zeroed[std::size_t(i * 4 + j)], inside ? 0.0f : 5.0f) << i << " " << j;
        }
    {
        std::ofstream out(folder + "empty.txt");
        out << "no polygon here\n";
    }
    // A file that yields no polygon makes the clip fail instead of clearing or copying the model.
    EXPECT_TRUE(solid_polygon_clip(in, folder + "bad.mod", folder + "empty.txt", false).failed());
    EXPECT_FALSE(fs::exists(folder + "bad.mod"));
}

TEST_F(SolidOperations, DistanceFilterByDatasheetColumnsKeepsColumnsWithinTheCutoff)
{
    // 11 x 1 columns at x 0 .. 10; points at x 0 and (10, 3) from the
    // sheet; cut-off 3: columns 0 .. 3 keep (x 3 exactly at 3), column 10
    // keeps (3 away), the rest become 0.
    const std::string in = model("in.mod", 11, 1, 2, std::vector<float>(22, 1));
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y"}, {"1", "0", "0"}, {"2", "text", "1"}, {"3", "10", "3"}, {"4", "", ""}};
    datasheet_cells sheet;
    sheet.row_count = int(rows.size());
    sheet.column_count = 3;
    // Takes the column first, while rows is indexed by row first. It captures rows by reference,
    // so rows must outlive the sheet.
    sheet.cell = [&rows](int column, int row) { return rows[std::size_t(row)][std::size_t(column)]; };
    // Column numbers count from 0: 1 is X and 2 is Y.
    ASSERT_FALSE(solid_distance_filter_columns(sheet, 1, 2, in, folder + "out.mod", 3));
    const std::vector<float> v = voxels(folder + "out.mod");
    for (int32_t i = 0; i < 11; ++i) {
        // Column 9 is sqrt(1 + 9), about 3.16, from the point (10, 3) and so just misses the
        // cut-off.
        const float want = i <= 3 || i == 10 ? 1.0f : 0.0f;
        // The distance is measured in plan, so both layers of a column, at 2 * i and 2 * i + 1,
        // share one outcome.
        EXPECT_EQ(v[std::size_t(2 * i)], want) << i;
        EXPECT_EQ(v[std::size_t(2 * i + 1)], want) << i;
    }
    datasheet_cells empty;
    // A sheet without points is an error and writes nothing, unlike an empty list passed to
    // solid_distance_filter_points.
    const io_error e = solid_distance_filter_columns(empty, 1, 2, in, folder + "none.mod", 3);
    EXPECT_TRUE(e.failed());
    EXPECT_FALSE(fs::exists(folder + "none.mod"));
}

TEST_F(SolidOperations, DistanceFilterByPointsIsThreeDimensional)
{
    // 3 x 1 x 3 voxels; one point at (0, 0, 0), cut-off 1: the voxels at
    // distance 0 and 1 keep, those at sqrt 2 and beyond become 0.
    const std::string in = model("in.mod", 3, 1, 3, std::vector<float>(9, 2));
    ASSERT_FALSE(solid_distance_filter_points({{0, 0, 0, 0}, {100, 100, 100, 0}}, in, folder + "out.mod", 1));
    // Index is i * 3 + k, so the kept voxels 0, 1 and 3 are the point itself, the one above it and
    // the one beside it. The second point is too far away to keep anything.
    expect_voxels(voxels(folder + "out.mod"), {2, 2, 0, 2, 0, 0, 0, 0, 0}, "one point near");
    // With no points nothing is within reach, so the call succeeds and every voxel becomes 0.
    ASSERT_FALSE(solid_distance_filter_points({}, in, folder + "none.mod", 1));
    expect_voxels(voxels(folder + "none.mod"), std::vector<float>(9, 0), "no points");
}

TEST_F(SolidOperations, DistanceReservesTheTreeAgreesWithTheFullScan)
{
    solid_model_object m;
    m.x_min = 0, m.x_spacing = 2, m.nx = 20, m.x_max = 38;
    m.y_min = 0, m.y_spacing = 2, m.ny = 15, m.y_max = 28;
    m.z_min = 0, m.z_spacing = 1, m.nz = 10, m.z_max = 9;
    ASSERT_FALSE(m.initialize(0));
    // A fixed seed makes runs repeatable, but the standard leaves the algorithm of
    // uniform_real_distribution open. The checks therefore compare the two searches with each
    // other and not with fixed totals.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (float& v : m.voxels) v = unit(random) < 0.7 ? 1.0f : 0.0f;
    std::vector<xyzg_point> points;
    for (int n = 0; n < 60; ++n) points.push_back({unit(random) * 38, unit(random) * 28, unit(random) * 9, 0});
    // Points on nodes make distances that sit exactly on a class limit.
    points.push_back({4, 4, 3, 0});
    // The last argument selects the k-d tree; false scans all the points.
    const distance_reserves tree = classify_distance_reserves(m, points, 2, 4, 6, true);
    const distance_reserves scan = classify_distance_reserves(m, points, 2, 4, 6, false);
    EXPECT_EQ(tree.proven, scan.proven);
    EXPECT_EQ(tree.probable, scan.probable);
    EXPECT_EQ(tree.inferred, scan.inferred);
    EXPECT_EQ(tree.unclassified, scan.unclassified);
    EXPECT_GT(tree.proven, 0);
    EXPECT_GT(tree.probable, 0);
    // Each voxel has a volume of 2 x 2 x 1 = 4. Every ore voxel must land in exactly one of the
    // four classes, so the classes add up to the ore volume, and whole multiples of 4 add without
    // rounding.
    const double ore = std::count(m.voxels.begin(), m.voxels.end(), 1.0f) * 4.0;
    EXPECT_EQ(tree.proven + tree.probable + tree.inferred + tree.unclassified, ore);

    // Through the file; no point is a failure.
    const std::string file = model("one.mod", 3, 1, 1, {1, 1, 0.005f});
    // The voxels are 0, 1 and 2 away from the point. The second sits exactly on the limit 1 and is
    // still probable, so class limits are inclusive.
    const io_result<distance_reserves> r = solid_distance_reserves({{0, 0, 0, 0}}, file, 0.5, 1, 1.5);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.proven, 1);
    EXPECT_EQ(r.value.probable, 1);
    EXPECT_EQ(r.value.inferred, 0);  // the third voxel is not above 0.01
    EXPECT_TRUE(solid_distance_reserves({}, file, 1, 2, 3).error.failed());
}

TEST_F(SolidOperations, StatisticsReportLinesByHand)
{
    // 2 x 1 x 2 voxels of spacing 2, 3 and 0.5 (voxel volume 3):
    // 4, null, 0, -2.
    solid_model_object m;
    m.x_min = 10, m.x_spacing = 2, m.nx = 2, m.x_max = 12;
    m.y_min = 20, m.y_spacing = 3, m.ny = 1, m.y_max = 20;
    m.z_min = 0, m.z_spacing = 0.5, m.nz = 2, m.z_max = 0.5;
    ASSERT_FALSE(m.initialize(0));
    // In index order, 4 and the null are the two layers at x 10, and 0 and -2 those at x 12.
    m.voxels = {4, null_voxel, 0, -2};
    const solid_statistics s = solid_model_statistics(m, "m.mod", 50);
    EXPECT_EQ(s.null_count, 1);
    EXPECT_EQ(s.defined_count, 3);
    EXPECT_EQ(s.sum, 2);
    // The null is left out of the divisor as well as the sum: (4 + 0 - 2) / 3.
    EXPECT_DOUBLE_EQ(s.mean, 2.0 / 3);
    EXPECT_EQ(s.minimum, -2);
    EXPECT_EQ(s.maximum, 4);
    EXPECT_EQ(s.minimum_above_zero, 4);
    // Counts the 4 alone; the -2 is not included, so the volume below is that of one voxel.
    EXPECT_EQ(s.non_zero_count, 1);
    EXPECT_EQ(s.non_zero_volume, 3);
    EXPECT_EQ(s.voxel_area, 6);
    // 3 x 50 x (4 + 0 - 2) x 0.01
    EXPECT_DOUBLE_EQ(s.material_volume, 3.0);

    const std::string text = solid_statistics_text(m, "m.mod", true, 50);
    // Returns the rest of the line after a label. A missing label gives a visible marker, so the
    // failed comparison shows what went wrong; a last line without a newline is returned up to the
    // end of the text.
    const auto line = [&text](const std::string& label) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return std::string("(missing)");
        const std::size_t end = text.find('\n', at);
        return text.substr(at + label.size(), end - at - label.size());
    };
    EXPECT_EQ(text.substr(0, 46), "Solid Model Statistics\n----------------------\n");
    EXPECT_EQ(line("   Model Name ............................. "), "m.mod");
    EXPECT_EQ(line("   X-Nodes (east/west points) ............. "), "2");
    EXPECT_EQ(line("   Total Voxels ........................... "), "4");
    // Four voxels of volume 3, the null one included.
    EXPECT_EQ(line("   Model Volume ........................... "), format_real(6, 12));
    EXPECT_EQ(line("   Null Voxels............................. "), "1");
    EXPECT_EQ(line("   Minimum node value > 0 ................. "), format_real(6, 4));
    EXPECT_EQ(line("   Material Volume ........................ "), format_real(6, 3));
    EXPECT_EQ(line("   Non-zero nodes ......................... "), "1");
    // First and last occurrence coincide, so the line appears once; the check above has already
    // shown that it is present.
    EXPECT_EQ(text.find("Material Volume"), text.rfind("Material Volume"));
    EXPECT_EQ(solid_statistics_text(m, "m.mod", false, 50).find("Material Volume"), std::string::npos);

    // No voxel above zero: "n/a"; values summing to zero: no centre ("NA").
    m.voxels = {0, null_voxel, 1, -1};
    const std::string flat = solid_statistics_text(m, "m.mod", false, 1);
    EXPECT_NE(flat.find("   Minimum node value > 0 ................. " + format_real(6, 1)), std::string::npos);
    EXPECT_NE(flat.find("   Center of Mass (x y z).................. NA\n"), std::string::npos) << flat;
    m.voxels = {0, null_voxel, 0, -1};
    EXPECT_NE(solid_statistics_text(m, "m.mod", false, 1).find("   Minimum node value > 0 ................. n/a\n"),
              std::string::npos);
}

TEST_F(SolidOperations, StatisticsReportIsWrittenAndOpened)
{
    const std::string file = model("m.mod", 2, 1, 1, {1, 3});
    std::string opened;
    // The lambda records the path instead of opening a viewer. It refers to a local variable, so
    // it must not be called once the test body has ended.
    gridding_hooks().open_document = [&opened](const std::string& f) { opened = f; };
    // The command takes its input from the settings store, so the keys must be written before
    // read_solid_statistics_options runs.
    settings_store->write_string("MODSTATS", "INPUT_FILE", file);
    settings_store->write_bool("MODSTATS", "OUTPUT_PERCENT", false);
    settings_store->write_float("MODSTATS", "CONVERSION_FACTOR", 1);
    collecting_run_context context;
    EXPECT_FALSE(run_solid_statistics(read_solid_statistics_options(), context).failed());
    // Checked before the second run below, which uses the same context.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Evaluating " + file + " model statistics...", "Computing total voxels ...",
                                        "Generating report ..."}));
    EXPECT_EQ(opened, folder + "Untitled.Txt");
    const std::string text = test_env::read_file(folder + "Untitled.Txt");
    // The centre is weighted by voxel value: (0 x 1 + 1 x 3) / 4 = 0.75 in x, and 0 in y and z,
    // which have a single layer.
    EXPECT_NE(text.find("   Center of Mass (x y z).................. " + format_real(6, 0.75) + "  " +
                        format_real(6, 0) + "  " + format_real(6, 0)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   Mean node value ........................ " + format_real(6, 2)), std::string::npos);
    EXPECT_FALSE(solid_statistics_report(folder + "missing.mod", false, 1).ok());
    // The command fails with the file named.
    settings_store->write_string("MODSTATS", "INPUT_FILE", folder + "missing.mod");
    const io_error missing = run_solid_statistics(read_solid_statistics_options(), context);
    EXPECT_NE(missing.text.find("missing.mod"), std::string::npos) << missing.text;
}

} // namespace
