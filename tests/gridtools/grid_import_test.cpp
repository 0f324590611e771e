// GRID_IMPORT: files made by gdal_translate (AAIGrid, GSAG, GSBG, GS7BG,
// USGSDEM) import into the grids GDAL itself reads from them; GXF files in
// all eight senses, written by python3 from one grid, give that grid; the
// XYZ, older native, Surfer, ESRI, DEM and bitmap readers' edge cases and
// bad input (named by file and line or offset); and the command's checks,
// save and map step.
#include "gridtools/grid_import.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "gridding/grid_map.h"
#include "tests/gridding/scene_capture.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;

using test_env::have_gdal;

// Single quotes make the shell take the path literally, blanks included. The text itself must hold
// no single quote, since none is escaped.
std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

// The 3 x 4 source of the GDAL fixtures: cell centres at x 10, 12, 14 and
// y 20, 22, 24, 26; -9999 is no data.
const char* const source_asc =
    "ncols 3\nnrows 4\nxllcorner 9\nyllcorner 19\ncellsize 2\nNODATA_value -9999\n"
    "10 11 12.5\n7 8 9\n4 -9999 6\n1 2 3\n";

// One line of GDAL's XYZ output; x and y are the centre of the cell, not its corner.
struct xyz_node {
    double x, y, z;
};

// GDAL writes the listing to its virtual standard output file, and the text is read in threes
// until a read fails. A command that prints no numbers gives an empty vector, which the node count
// check in expect_gdal_nodes then catches.
std::vector<xyz_node> gdal_xyz(const std::string& file)
{
    std::istringstream in(test_env::command_output("gdal_translate -q -of XYZ " + shell_quoted(file) + " /vsistdout/"));
    std::vector<xyz_node> nodes;
    xyz_node n{};
    while (in >> n.x >> n.y >> n.z) nodes.push_back(n);
    return nodes;
}

class GridImport : public ::testing::Test {
protected:
    // The slash is added here, so tests append a bare file name to the folder.
    void SetUp() override { folder = test_env::make_folder("grid_import") + "/"; }
    void TearDown() override { test_env::reset_services(); }

    // Builds an importer without the settings store, so a test sets the fields it needs by hand.
    // The default z of -777 occurs in no fixture, which makes a filled node easy to tell from one
    // that was read.
    grid_import_object importer(const std::string& file, double default_z = -777)
    {
        grid_import_object g{grid_import_object::no_settings{}};
        g.input_file = file;
        g.output_file = folder + "out.grd";
        g.default_z = default_z;
        return g;
    }
    // Reads the bytes as the format; the error's text when it fails.
    std::string read(grid_import_object& g, int32_t format, const std::string& bytes)
    {
        // Empty text means success, so callers compare the result with "" and see the reader's own
        // message when that fails.
        return g.read_bytes(format, bytes).text;
    }
    std::string folder;
};

// Every node GDAL lists lies on one of ours with the same value; GDAL's
// no-data value stands for `missing` on our side.
void expect_gdal_nodes(const grid_object& g, const std::vector<xyz_node>& nodes, double missing, const char* what)
{
    // Checked first, because the loop walks GDAL's nodes and would pass without testing anything
    // if the list were empty.
    ASSERT_EQ(nodes.size(), std::size_t(g.ncols) * g.nrows) << what;
    for (const xyz_node& n : nodes) {
        // Turns a coordinate into a node index: x 14 with xmin 10 and spacing 2 gives exactly 2.
        // The raw quotient must lie within 1e-9 of a whole number, so a grid shifted by a fraction
        // of a cell fails instead of being rounded into place.
        const double fi = (n.x - g.xmin) / g.xspacing, fj = (n.y - g.ymin) / g.yspacing;
        const int i = int(std::lround(fi)), j = int(std::lround(fj));
        ASSERT_NEAR(fi, i, 1e-9) << what;
        ASSERT_NEAR(fj, j, 1e-9) << what;
        // Must hold before the node is read below, as the indices come from GDAL's coordinates and
        // not from our own counts.
        ASSERT_TRUE(i >= 0 && j >= 0 && i < g.ncols && j < g.nrows) << what;
        // Two marks stand for no data: the -9999 of the source, and the Surfer blank value of
        // about 1.70141e38, which is why the test is "above 1.7e38" and not an equality.
        const bool no_data = n.z == -9999 || n.z > 1.7e38;
        // A no-data node must match exactly. Others may differ by a millionth of their size, which
        // leaves room for values stored as 32-bit floats or as rounded text.
        if (no_data)
            EXPECT_EQ(g.nodes[i][j], missing) << what << " " << i << "," << j;
        else
            EXPECT_NEAR(g.nodes[i][j], n.z, 1e-6 * std::fabs(n.z)) << what << " " << i << "," << j;
    }
}

// One source goes through four GDAL drivers. Our reader gets the bytes of the result and GDAL
// lists the same file, so the two readings are compared with each other and not with numbers typed
// in here.
TEST_F(GridImport, GdalFixturesGiveTheGridsGdalReads)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    test_env::write_file(folder + "source.asc", source_asc);
    // GSAG appears twice because its text grid must be read both under the general Surfer 6
    // format, which takes GSBG's binary form too, and under the ASCII one. No data becomes the
    // default z in the ESRI reader but stays null in the Surfer readers.
    const struct {
        const char* driver;
        int32_t format;
        double missing;
    } cases[] = {
        {"AAIGrid", grid_import_format::esri_ascii, -777},
        {"GSAG", grid_import_format::surfer_6, N},
        {"GSAG", grid_import_format::surfer_ascii, N},
        {"GSBG", grid_import_format::surfer_6, N},
        {"GS7BG", grid_import_format::surfer_7, N},
    };
    for (const auto& c : cases) {
        const std::string file = folder + c.driver + ".grd";
        int status = 0;
        test_env::command_output("gdal_translate -q -of " + std::string(c.driver) + " " + shell_quoted(folder + "source.asc") +
                                     " " + shell_quoted(file),
                                 &status);
        // The later checks need the converted file, so a failed conversion ends the test here,
        // with the driver named.
        ASSERT_EQ(status, 0) << c.driver;
        grid_import_object g = importer(file);
        ASSERT_EQ(read(g, c.format, test_env::read_file(file)), "") << c.driver;
        ASSERT_TRUE(g.grid) << c.driver;
        EXPECT_EQ(g.grid->ncols, 3) << c.driver;
        EXPECT_EQ(g.grid->nrows, 4) << c.driver;
        // The source gives the corner of the cell, 9, while the grid keeps node positions: 9 plus
        // half of the cell size 2 is 10. The y origin goes from 19 to 20 in the same way.
        EXPECT_DOUBLE_EQ(g.grid->xmin, 10) << c.driver;
        EXPECT_DOUBLE_EQ(g.grid->ymin, 20) << c.driver;
        EXPECT_DOUBLE_EQ(g.grid->xspacing, 2) << c.driver;
        EXPECT_DOUBLE_EQ(g.grid->yspacing, 2) << c.driver;
        expect_gdal_nodes(*g.grid, gdal_xyz(file), c.missing, c.driver);
        // With the missing node null, the range covers the eleven real values, 1 to 12.5. The ESRI
        // case holds -777 in that node and is left out of this check.
        if (c.missing == N) {
            EXPECT_DOUBLE_EQ(g.grid->zmin, 1) << c.driver;
            EXPECT_DOUBLE_EQ(g.grid->zmax, 12.5) << c.driver;
        }
    }
}

// A UTM DEM of 4 profiles of 5 elevations made by GDAL from the grid
// 100 + 10 r + c (r the row from the top).
class DemImport : public GridImport {
protected:
    // Writes the grid as ESRI text and lets GDAL turn it into a DEM, with a UTM projection given
    // because the ESRI text carries none. The exit status is tested with EXPECT, since gtest's
    // ASSERT macros need a function that returns void; the path comes back either way.
    std::string make_utm_dem()
    {
        std::string asc = "ncols 4\nnrows 5\nxllcorner 500000\nyllcorner 4000000\ncellsize 30\nNODATA_value -32767\n";
        // Rows are written from the north, so 100 is the north-west cell and 143 the south-east
        // one. The tens hold the row and the units the column, which makes a swapped or mirrored
        // value visible.
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 4; ++c) asc += std::to_string(100 + 10 * r + c) + " ";
            asc += "\n";
        }
        test_env::write_file(folder + "utm.asc", asc);
        int status = 0;
        test_env::command_output("gdal_translate -q -a_srs EPSG:32611 -of USGSDEM -co PRODUCT=DEFAULT " +
                                     shell_quoted(folder + "utm.asc") + " " + shell_quoted(folder + "utm.dem") + " 2>&1",
                                 &status);
        EXPECT_EQ(status, 0);
        return folder + "utm.dem";
    }
};

TEST_F(DemImport, Utm30MetreDemGivesTheGridGdalReads)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string dem = make_utm_dem();
    grid_import_object g = importer(dem);
    // Type 2 selects the 30 metre UTM reader; the refusal test below shows its message for a file
    // of another kind.
    g.dem_type = 2;
    g.dem_metric_output = true;
    g.dem_default_method = 1;
    ASSERT_EQ(read(g, grid_import_format::dem, test_env::read_file(dem)), "");
    ASSERT_TRUE(g.grid);
    EXPECT_EQ(g.grid->ncols, 4);
    EXPECT_EQ(g.grid->nrows, 5);
    // Corner to centre again: 500000 plus half of 30, and 4000000 plus 15.
    EXPECT_DOUBLE_EQ(g.grid->xmin, 500015);
    EXPECT_DOUBLE_EQ(g.grid->ymin, 4000015);
    EXPECT_DOUBLE_EQ(g.grid->xspacing, 30);
    // GDAL's reader of the format adds a no-data row and places rows up to
    // a third of a spacing off; its valid cells match ours by x and row.
    int valid = 0;
    for (const xyz_node& n : gdal_xyz(dem)) {
        // The extra no-data row is passed over before the index is computed, as its nodes need not
        // lie inside our grid.
        if (n.z == -32767) continue;
        // Rounding absorbs the shift of up to a third of a spacing: an offset of 10 m in 30 gives
        // 0.33 and still lands on row 0.
        const int i = int(std::lround((n.x - g.grid->xmin) / 30)), j = int(std::lround((n.y - g.grid->ymin) / 30));
        ASSERT_TRUE(i >= 0 && j >= 0 && i < 4 && j < 5) << n.x << " " << n.y;
        EXPECT_EQ(g.grid->nodes[i][j], n.z) << i << "," << j;
        // Also compared with the source formula. Our rows count from the south, so the row from
        // the top is 4 - j: node (0, 0) holds 100 + 40 + 0 = 140.
        EXPECT_EQ(g.grid->nodes[i][j], 100 + 10 * (4 - j) + i) << i << "," << j;
        ++valid;
    }
    // All 4 x 5 cells must have been compared; without this count, a listing of nothing but no
    // data would pass.
    EXPECT_EQ(valid, 20);
    EXPECT_DOUBLE_EQ(g.grid->zmin, 100);
    EXPECT_DOUBLE_EQ(g.grid->zmax, 143);
}

// One DEM is made and only its unit byte is changed, so the elevations in the file are the same
// numbers in all four cases and the factor alone explains a difference.
TEST_F(DemImport, UnitConversionFollowsTheARecordAndTheOption)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    std::string bytes = test_env::read_file(make_utm_dem());
    // Makes sure the A record is there before one of its bytes is overwritten.
    ASSERT_GT(bytes.size(), 1024u);
    // A factor other than 1 applies only where the file's unit and the wanted unit differ.
    const struct {
        char unit;   // A record 540: '2' metres, '1' feet
        bool metric;
        double factor;
    } cases[] = {{'1', true, 0.3048}, {'2', false, 1 / 0.3048}, {'2', true, 1}, {'1', false, 1}};
    for (const auto& c : cases) {
        // The record's positions count from one, so byte 540 is index 539.
        bytes[539] = c.unit;
        grid_import_object g = importer("utm.dem");
        g.dem_type = 2;
        g.dem_metric_output = c.metric;
        g.dem_default_method = 3;
        ASSERT_EQ(read(g, grid_import_format::dem, bytes), "");
        // Node (0, 0) holds the south-west elevation 140, (3, 4) 103.
        EXPECT_EQ(g.grid->nodes[0][0], std::nearbyint(140 * c.factor)) << c.unit << c.metric;
        // Converted elevations are whole numbers: 103 ft gives 31.39 m, stored as 31, and 103 m
        // gives 337.93 ft, stored as 338.
        EXPECT_EQ(g.grid->nodes[3][4], std::nearbyint(103 * c.factor)) << c.unit << c.metric;
    }
}

// A geographic DEM by hand: corners in arc-seconds, profiles 3 arc-seconds
// apart, one elevation each per 3 arc-seconds.
std::string geographic_dem(const std::vector<std::vector<int>>& profiles, const char* resolution = "3.0 ",
                           int planimetric = 0)
{
    // The A record is 1024 blanks with the fields written over them, so a field that is not put
    // stays blank.
    std::string a(1024, ' ');
    // Takes positions counted from one, as the record layout does, and overwrites in place so that
    // the record keeps its length.
    const auto put = [&a](std::size_t first, const std::string& text) { a.replace(first - 1, text.size(), text); };
    // Right-justifies a number in its column. The text must not be longer than the width, because
    // the difference is an unsigned length.
    const auto field = [](const std::string& s, std::size_t width) { return std::string(width - s.size(), ' ') + s; };
    put(157, field(std::to_string(planimetric), 6));
    // Unit code 2, metres. Padded to six characters from 535 it ends at position 540, the byte
    // that the unit test above changes.
    put(535, field("2", 6));
    // The row count comes from the first profile and sets the northern corner, so the profiles
    // given should be of equal length.
    const int ncols = int(profiles.size()), nrows = int(profiles[0].size());
    // The D exponent is Fortran's form of E. The south-west corner is 3600 by 7200 arc-seconds,
    // which is 1 by 2 degrees.
    put(547, field("3.600000000000000D+03", 24));
    put(571, field("7.200000000000000D+03", 24));
    // The north-east corner follows from the counts at 3 arc-seconds a step: three profiles put it
    // at 3600 + 6 = 3606. The other two corners stay blank.
    put(643, field(std::to_string(3600 + 3 * (ncols - 1)) + ".0", 24));
    put(667, field(std::to_string(7200 + 3 * (nrows - 1)) + ".0", 24));
    put(816, resolution);
    put(853, field("1", 6));
    put(859, field(std::to_string(ncols), 6));
    std::string f = a;
    for (int p = 0; p < ncols; ++p) {
        // The profile header is four fields of six characters and 120 blanks, 144 in all, with the
        // elevations straight after it. The third field is the number of elevations.
        f += field("1", 6) + field(std::to_string(p + 1), 6) + field(std::to_string(profiles[p].size()), 6) +
             field("1", 6) + std::string(120, ' ');
        for (int z : profiles[p]) f += field(std::to_string(z), 6);
        f += "\n";
    }
    return f;
}

TEST_F(DemImport, VoidTakesTheFirstOfTheNearestElevations)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    std::string bytes = test_env::read_file(make_utm_dem());
    // GDAL pads every record to 1024 bytes; the second elevation of the
    // second profile (node 1, 1; 131) becomes a void.
    ASSERT_EQ(bytes.substr(2048 + 144, 12), "   141   131");
    // The offset is 2048 for the A record and the first profile, 144 for the profile header and 6
    // for the first elevation. The new text is six characters wide as well, so nothing after it
    // moves.
    bytes.replace(2048 + 150, 6, "-32767");
    // Method 1 takes a nearest elevation and method 2 the average of the grid.
    for (int method : {1, 2}) {
        grid_import_object g = importer("utm.dem");
        g.dem_type = 2;
        g.dem_metric_output = true;
        g.dem_default_method = method;
        // 2430 is the sum of all twenty elevations: 20 x 100, then 4 x 10 x (0 + 1 + 2 + 3 + 4) =
        // 400 for the rows and 5 x (0 + 1 + 2 + 3) = 30 for the columns. Without the void, 2299 /
        // 19 = 121.
        ASSERT_EQ(read(g, grid_import_format::dem, bytes), "");
        // Four elevations 30 m away: (0, 1) 130 comes first in reading
        // order. The average leaves the void out: (2430 - 131) / 19.
        if (method == 1) EXPECT_EQ(g.grid->nodes[1][1], 130);
        else EXPECT_DOUBLE_EQ(g.grid->nodes[1][1], (2430.0 - 131) / 19);
    }
}

TEST_F(DemImport, GeographicDemAndTheThreeFillMethods)
{
    // 3 profiles of 3 elevations; the centre is a void.
    const std::string bytes = geographic_dem({{10, 20, 30}, {40, -32767, 60}, {70, 80, 90}});
    for (int method : {1, 2, 3}) {
        // The default z of 5 is the result of none of the three methods, so it would show at once
        // if it were used for the void.
        grid_import_object g = importer("geo.dem", 5);
        g.dem_type = 3;
        g.dem_metric_output = true;
        g.dem_default_method = method;
        ASSERT_EQ(read(g, grid_import_format::dem, bytes), "") << method;
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->ncols, 3);
        EXPECT_EQ(g.grid->nrows, 3);
        EXPECT_DOUBLE_EQ(g.grid->xmin, 1.0);
        EXPECT_DOUBLE_EQ(g.grid->ymin, 2.0);
        // The file counts in arc-seconds and the grid in degrees, hence the division by 3600.
        EXPECT_DOUBLE_EQ(g.grid->xspacing, 3.0 / 3600);
        EXPECT_EQ(g.grid->nodes[0][0], 10);
        // Profiles are columns and run from the south, so this is the second elevation of the
        // third profile.
        EXPECT_EQ(g.grid->nodes[2][1], 80);
        // Average of the eight elevations: 50. Method 3 keeps the void
        // value the file gave.
        // The four nearest lie at one spacing (equal only up to rounding
        // here; the tie rule is checked on the metre grid).
        const double centre = g.grid->nodes[1][1];
        if (method == 1)
            EXPECT_TRUE(centre == 20 || centre == 40 || centre == 60 || centre == 80) << centre;
        else
            EXPECT_EQ(centre, method == 2 ? 50 : -32767) << method;
        // Method 3 leaves -32767 in the grid, so no lowest value is expected of it here.
        if (method != 3) EXPECT_DOUBLE_EQ(g.grid->zmin, 10) << method;
    }
}

TEST_F(DemImport, SpacingOfSevenAndAHalfLeavesNodesToTheFill)
{
    // The profiles still lie 3 arc-seconds apart and hold elevations at that step; only the
    // resolution field differs from the other files.
    const std::string bytes = geographic_dem({{10, 20}, {30, 40}}, "7.5 ");
    grid_import_object g = importer("geo.dem", 5);
    g.dem_type = 1;
    g.dem_metric_output = true;
    g.dem_default_method = 3;
    ASSERT_EQ(read(g, grid_import_format::dem, bytes), "");
    EXPECT_DOUBLE_EQ(g.grid->xspacing, 0.75 / 3600);
    // The corners are 3 arc-seconds apart and the nodes 0.75, so 3 / 0.75 + 1 = 5 nodes each way.
    // The four elevations land on the grid's corners, and the nodes between them have no reading.
    EXPECT_EQ(g.grid->ncols, 5);
    EXPECT_EQ(g.grid->nrows, 5);
    EXPECT_EQ(g.grid->nodes[0][0], 10);
    EXPECT_EQ(g.grid->nodes[0][4], 20);
    EXPECT_EQ(g.grid->nodes[4][4], 40);
    // Node (1, 1) lies between the elevations and takes the default z, unlike a void in the file,
    // which method 3 keeps as -32767.
    EXPECT_EQ(g.grid->nodes[1][1], 5);
}

TEST_F(DemImport, BadDemsAreRefused)
{
    std::string bad_elevation = geographic_dem({{10, 20}, {30, 40}});
    // The last match is the last elevation, while an earlier one could lie in a header. "4x"
    // starts with a digit, so a reader that stopped at the first bad character would wrongly
    // accept it as 4.
    bad_elevation.replace(bad_elevation.rfind("40"), 2, "4x");
    std::string huge_profile = geographic_dem({{10, 20}, {30, 40}});
    // The first profile starts at 1024 and its count is the third field, 12 characters in. The
    // leading blank keeps the field six wide.
    huge_profile.replace(1024 + 12, 6, " 99999");
    const struct {
        const char* what;
        int type;
        std::string bytes;
        // How the message must begin; the rest of it is not compared.
        std::string start;
    } cases[] = {
        {"UTM reader on geographic", 2, geographic_dem({{1, 2}}), "Error: geo.dem is not a valid 30M DEM."},
        {"geographic reader on UTM", 3, geographic_dem({{1, 2}}, "3.0 ", 1),
         "The file [geo.dem] is not a valid 3 Second DEM."},
        {"unreadable elevation", 3, bad_elevation, "Error in column 2, row 1 (geo.dem, line 2)"},
        {"profile longer than the file", 3, huge_profile, "Error: Profile 1 of geo.dem gives 99999 elevations"},
        {"no profile count", 3, std::string(900, ' '), "Error: The A record of geo.dem holds no elevation unit code"},
    };
    for (const auto& c : cases) {
        grid_import_object g = importer("geo.dem");
        g.dem_type = c.type;
        g.dem_default_method = 1;
        const std::string e = read(g, grid_import_format::dem, c.bytes);
        // substr stops at the end of a shorter string, so an empty message, meaning the file was
        // accepted, fails the comparison instead of throwing.
        EXPECT_EQ(e.substr(0, c.start.size()), c.start) << c.what << ": " << e;
        EXPECT_FALSE(g.grid) << c.what;
    }
}

TEST_F(GridImport, GxfInAllEightSensesGivesTheOneGrid)
{
    int status = 0;
    // The script writes one file for every sense into the test folder; OV_SOURCE_DIR locates it
    // whatever the working directory.
    test_env::command_output("/usr/bin/python3 " + shell_quoted(std::string(OV_SOURCE_DIR) + "/tests/gridtools/write_gxf_senses.py") +
                                 " " + shell_quoted(folder),
                             &status);
    ASSERT_EQ(status, 0);
    for (int sense : {1, 2, 3, 4, -1, -2, -3, -4}) {
        // The sign is part of the name, as in "sense-1.gxf".
        const std::string file = folder + "sense" + std::to_string(sense) + ".gxf";
        grid_import_object g = importer(file);
        ASSERT_EQ(read(g, grid_import_format::gxf, test_env::read_file(file)), "") << sense;
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->ncols, 3) << sense;
        EXPECT_EQ(g.grid->nrows, 4) << sense;
        EXPECT_DOUBLE_EQ(g.grid->xmin, 100) << sense;
        EXPECT_DOUBLE_EQ(g.grid->ymin, 200) << sense;
        EXPECT_DOUBLE_EQ(g.grid->xspacing, 10) << sense;
        EXPECT_DOUBLE_EQ(g.grid->yspacing, 5) << sense;
        // The value holds the column in its tens and the row in its units: node (2, 3) is 23.5.
        // With unequal counts and spacings as well, a swapped or mirrored axis cannot pass.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(g.grid->nodes[i][j], 10 * i + j + 0.5) << sense << " " << i << "," << j;
    }
}

// The header must end in a line feed, since the #GRID keyword has to start a line of its own.
std::string gxf(const std::string& header, const std::string& values)
{
    return header + "#GRID\n" + values;
}

TEST_F(GridImport, GxfHeaderKeywordsAndRefusals)
{
    // Sense 3, origin (100, 200), spacing 10: 5 points by 4 rows.
    grid_import_object g3 = importer("g.gxf");
    std::string twenty;
    // Lines break after every seventh value while a row has five points, so the reader has to
    // count values and not lines.
    for (int k = 0; k < 20; ++k) twenty += std::to_string(k) + (k % 7 == 6 ? "\n" : " ");
    ASSERT_EQ(read(g3, grid_import_format::gxf,
                   gxf("#POINTS\n5\n#ROWS\n4\n#PTSEPARATION\n10\n#RWSEPARATION\n10\n#XORIGIN\n100\n#YORIGIN\n200\n"
                       "#SENSE\n3\n",
                       twenty)),
              "");
    // The origin is where the first point lies, here the upper right corner. The lower left one is
    // 4 steps of 10 to the left, 100 - 40 = 60, and 3 steps down, 200 - 30 = 170.
    EXPECT_DOUBLE_EQ(g3.grid->xmin, 60);
    EXPECT_DOUBLE_EQ(g3.grid->ymin, 170);
    EXPECT_EQ(g3.grid->nodes[4][3], 0);   // the first point: upper right
    EXPECT_EQ(g3.grid->nodes[0][0], 19);  // the last: lower left

    // Transform 2, 10; unit length 0.3048; dummy "*" to DEFAULT_Z.
    grid_import_object gt = importer("g.gxf", -5);
    ASSERT_EQ(read(gt, grid_import_format::gxf,
                   gxf("#POINTS\n2\n#ROWS\n1\n#TRANSFORM\n2, 10\n#UNIT_LENGTH\nfeet, 0.3048\n#DUMMY\n*\n#XORIGIN\n7\n",
                       "3 *\n")),
              "");
    // The transform is a scale and then an offset: 3 x 2 + 10 = 16. The dummy beside it becomes
    // the default z without being transformed.
    EXPECT_EQ(gt.grid->nodes[0][0], 16);
    EXPECT_EQ(gt.grid->nodes[1][0], -5);
    // No separation is given, so the spacing is 1 x 0.3048. The origin of 7 stays 7: the unit
    // length scales the spacing and not the position.
    EXPECT_DOUBLE_EQ(gt.grid->xspacing, 0.3048);
    EXPECT_DOUBLE_EQ(gt.grid->xmin, 7);

    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"compressed", gxf("#POINTS\n1\n#ROWS\n1\n#GTYPE\n1\n", "1\n"), "Cannot interpret compressed GXF files. (g.gxf, line 6)"},
        {"no #GRID", "#POINTS\n1\n#ROWS\n1\n", "Error reading g.gxf: no #GRID line"},
        {"no #ROWS", gxf("#POINTS\n1\n", "1\n"), "Error reading g.gxf: no #ROWS"},
        {"bad sense", gxf("#POINTS\n1\n#ROWS\n1\n#SENSE\n0\n", "1\n"), "Error reading g.gxf: #SENSE \"0\""},
        {"counts beyond the file", gxf("#POINTS\n100000\n#ROWS\n100000\n", "1 2\n"),
         "Error reading g.gxf: #POINTS x #ROWS (100000 x 100000) is more than the file holds"},
        {"values run out", gxf("#POINTS\n2\n#ROWS\n2\n", "1 2\n3\n"), "Invalid format in g.gxf: 3 of 4 values"},
        {"not a number", gxf("#POINTS\n2\n#ROWS\n1\n", "1\n2a\n"),
         "Invalid format in g.gxf: \"2a\" is not a number (g.gxf, line 7)"},
    };
    for (const auto& c : cases) {
        grid_import_object g = importer("g.gxf");
        const std::string e = read(g, grid_import_format::gxf, c.bytes);
        EXPECT_EQ(e.substr(0, c.text.size()), c.text) << c.what << ": " << e;
        EXPECT_FALSE(g.grid) << c.what;
    }
}

TEST_F(GridImport, EsriTokensCommasAndMessages)
{
    // Upper and mixed case keywords stand here and lower case ones in the cases below; both are
    // accepted.
    const std::string header = "NCOLS 2\nNROWS 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
    grid_import_object g = importer("e.asc", -5);
    // The first data line is the top row, which is j = 1 in the grid. No data is matched by its
    // text, so "-9999.0" counts as a number although its value is the same.
    ASSERT_EQ(read(g, grid_import_format::esri_ascii, header + "-9999 -9999.0\n1,5 2\n"), "");
    EXPECT_EQ(g.grid->nodes[0][1], -5);        // the no-data text
    EXPECT_EQ(g.grid->nodes[1][1], -9999.0);   // a number that is not the text
    EXPECT_EQ(g.grid->nodes[0][0], 1.5);       // decimal comma
    // Half a cell is added to the corner, 0 + 0.5.
    EXPECT_DOUBLE_EQ(g.grid->xmin, 0.5);

    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"short", "ncols 2\nnrows 2\n", "Error: not a valid ESRI ASCIIGRID (e.asc)"},
        {"no data lines", header, "Error: not a valid ESRI ASCIIGRID (e.asc)"},
        {"line 3", "ncols 2\nnrows 2\nxll 0\nyllcorner 0\ncellsize 1\nnodata_value -9999\n1 2\n",
         "Error: Line 3, missing xllcorner (e.asc)"},
        {"line 6", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata -9999\n1 2\n",
         "Error: Line 6, missing nodata_value (e.asc)"},
        {"not a number", header + "1 2\n3 x4\n", "Error: Line 8, \"x4\" is not a number (e.asc)"},
        {"counts beyond the file", "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value 0\n1\n",
         "Error: Line 1, ncols x nrows (100000 x 100000) is more than the file holds (e.asc)"},
    };
    for (const auto& c : cases) {
        grid_import_object bad = importer("e.asc");
        EXPECT_EQ(read(bad, grid_import_format::esri_ascii, c.bytes), c.text) << c.what;
        EXPECT_FALSE(bad.grid) << c.what;
    }
}

TEST_F(GridImport, EsriValuesRunInOrderAcrossLinesAndAShortFileIsRefused)
{
    // 4 x 3 nodes holding 1 ... 12 row by row from the top, broken over the
    // lines in three ways; GDAL reads each file the same.
    const std::string header = "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
    const struct {
        const char* what;
        // The last layout also has an empty line, a carriage return before a line feed and no line
        // feed at the end, none of which may count as a value or end the data.
        std::string data;
    } layouts[] = {
        {"a grid row a line", "1 2 3 4\n5 6 7 8\n9 10 11 12\n"},
        {"one value a line", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
        {"rows wrapped over lines", "1 2 3\n4 5\n6 7 8 9 10\n\n11\r\n12"},
    };
    for (const auto& l : layouts) {
        const std::string file = folder + "wrapped.asc";
        test_env::write_file(file, header + l.data);
        grid_import_object g = importer(file);
        ASSERT_EQ(read(g, grid_import_format::esri_ascii, header + l.data), "") << l.what;
        // Text rows run from the top and grid rows from the bottom, hence 2 - row. The value 7 is
        // row 1, column 2 of the text and belongs in node (2, 1).
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(g.grid->nodes[col][2 - row], 1 + row * 4 + col) << l.what << " " << col << "," << row;
        // Only the comparison needs GDAL; the checks above run without it.
        if (have_gdal()) expect_gdal_nodes(*g.grid, gdal_xyz(file), -777, l.what);
    }

    // Six values of twelve: refused at the line of the last one (GDAL
    // refuses it too), with no grid left.
    const std::string short_data = header + "1.5 2.5 3.5\n4.5 5.5\n\n6.5\n\n";
    grid_import_object g = importer("short.asc");
    EXPECT_EQ(read(g, grid_import_format::esri_ascii, short_data),
              "Error: Line 10, the data end after 6 of the 12 values of 4 x 3 nodes (short.asc)");
    EXPECT_FALSE(g.grid);
    if (have_gdal()) {
        test_env::write_file(folder + "short.asc", short_data);
        int status = 0;
        test_env::command_output("gdal_translate -q -of XYZ " + shell_quoted(folder + "short.asc") + " " +
                                     shell_quoted(folder + "short.xyz") + " 2>&1",
                                 &status);
        EXPECT_NE(status, 0) << "GDAL finds the file short as well";
    }
}

TEST_F(GridImport, XyzPointsInsideTheHeaderExtent)
{
    // The number at the start of a line is what counts, and the words after it are ignored. The
    // extent 0 to 20 by 0 to 10 at spacing 10 gives 3 x 2 nodes.
    const std::string header = "0.000000 <--- Minimum X coordinate.\n20.000000 <--- Maximum X coordinate.\n"
                               "0.000000 <--- Minimum Y coordinate.\n10.000000 <--- Maximum Y coordinate.\n"
                               "10.000000 <--- Horizontal (X) node spacing.\n10.000000 <--- Vertical (Y) node spacing.\n";
    grid_import_object g = importer("p.xyz", -5);
    // Blanks, commas and tabs all separate the numbers, and text after the third is dropped. The
    // points at x 30 and x -10 lie outside the extent and must be left out without an error.
    ASSERT_EQ(read(g, grid_import_format::ascii_xyz,
                   header + "0 0 1\n10,0,2\n20\t10 3 trailing words\n30 0 99\n-10 0 98\n10 0 4\n"),
              "");
    EXPECT_EQ(g.grid->ncols, 3);
    EXPECT_EQ(g.grid->nrows, 2);
    EXPECT_EQ(g.grid->nodes[0][0], 1);
    EXPECT_EQ(g.grid->nodes[1][0], 4);   // a later point replaces the earlier one
    EXPECT_EQ(g.grid->nodes[2][1], 3);
    // No point was given for this node, so it keeps the default z.
    EXPECT_EQ(g.grid->nodes[0][1], -5);
    // The range comes from the points: neither the default of -5 nor the 98 and 99 outside the
    // extent may enter it.
    EXPECT_DOUBLE_EQ(g.grid->zmin, 1);
    EXPECT_DOUBLE_EQ(g.grid->zmax, 4);

    // One object serves three failing reads, so an error must not hinder the next call.
    grid_import_object bad = importer("p.xyz");
    EXPECT_EQ(read(bad, grid_import_format::ascii_xyz, header + "0 0 1\n5 5 z\n"),
              "Error: \"z\" is not a number (p.xyz, line 8)");
    // The counts follow from the extent: 1e9 / 1 + 1 = 1000000001 each way. The check has to come
    // before memory is taken for such a grid.
    EXPECT_EQ(read(bad, grid_import_format::ascii_xyz, "0\n1e9\n0\n1e9\n1\n1\n"),
              "Error: The XYZ header of p.xyz gives 1000000001 x 1000000001 nodes, more than a file of its size "
              "describes.");
    EXPECT_EQ(read(bad, grid_import_format::ascii_xyz, "0\n10\nzero\n"),
              "Error: p.xyz does not begin with the six header lines of an XYZ grid (p.xyz, line 3)");
}

TEST_F(GridImport, OlderNativeGridAndSurferRefusals)
{
    grid_import_object g = importer("o.txt");
    // The last two header numbers are the counts, 2 columns and 3 rows, and the six node values
    // follow them.
    ASSERT_EQ(read(g, grid_import_format::ov7, "O7\n0\n5\n6\n1\n2\n2\n3\n1\n2\n3\n4\n5\n6\n"), "");
    EXPECT_DOUBLE_EQ(g.grid->xmin, 5);
    EXPECT_DOUBLE_EQ(g.grid->yspacing, 2);
    // Value k of the list, counted from 0, belongs in column k / 3 and row k % 3, so the third
    // value ends column 0 and the fourth starts column 1.
    EXPECT_EQ(g.grid->nodes[0][2], 3);   // columns outer, rows inner
    EXPECT_EQ(g.grid->nodes[1][0], 4);

    // The Surfer 7 bytes are given with an explicit length, because a plain C string would end at
    // the first zero byte. "DSBB" and one byte more make the 5 bytes that the short header message
    // names.
    const struct {
        const char* what;
        int32_t format;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"O7 flag", grid_import_format::ov7, "O8\n", "Error: Header does not contain \"O7\" flag. (o.txt, line 1)"},
        {"O7 short", grid_import_format::ov7, "O7\n0\n5\n6\n1\n2\n2\n2\n1\n2\n3\n",
         "Error: o.txt ends after 3 of its 4 node values."},
        {"not Surfer", grid_import_format::surfer_6, "DSRB", "o.txt is not a valid surfer grid."},
        {"DSAA counts", grid_import_format::surfer_6, "DSAA\n3000 3000\n0 1\n0 1\n0 1\n1 2 3\n",
         "o.txt: the Surfer header gives 3000 x 3000 nodes, more than the file holds (o.txt, line 2)"},
        {"DSBB short", grid_import_format::surfer_6, "DSBB\x03", "o.txt: the Surfer header ends at byte offset 5 of its 56."},
        {"Surfer 7 early end", grid_import_format::surfer_7, std::string("DSRB\4\0\0\0\1\0\0\0", 12),
         "o.txt ends before both its GRID and DATA sections were read."},
        {"unknown format", 3, "", "Error: Grid import format 3 is not known."},
    };
    for (const auto& c : cases) {
        grid_import_object bad = importer("o.txt");
        EXPECT_EQ(read(bad, c.format, c.bytes), c.text) << c.what;
        EXPECT_FALSE(bad.grid) << c.what;
    }

    // A binary header whose counts outrun the data.
    std::string dsbb(56, '\0');
    std::memcpy(dsbb.data(), "DSBB", 4);
    const int16_t n[2] = {300, 300};
    // The two 16-bit counts follow the four signature characters, which is the byte offset 4 that
    // the message reports.
    std::memcpy(dsbb.data() + 4, n, 4);
    grid_import_object bad = importer("o.txt");
    // 300 x 300 nodes of four bytes need 360000 bytes and only 40 follow the header, so the counts
    // must be checked against the size before the nodes are read.
    EXPECT_EQ(read(bad, grid_import_format::surfer_6, dsbb + std::string(40, '\0')),
              "o.txt: the Surfer header gives 300 x 300 nodes, more than the file holds (byte offset 4)");
}

TEST_F(GridImport, BitmapPixelsBottomRowFirstAndNormalised)
{
    // Qt's 32-bit format with alpha, so the small numbers set below are whole pixel values. PNG
    // keeps the colour of transparent pixels, which lets 0 to 5 survive the save.
    QImage image(3, 2, QImage::Format_ARGB32);
    // Top row 0..2, bottom row 3..5 (as 32-bit values with alpha 0).
    for (int x = 0; x < 3; ++x) {
        image.setPixel(x, 0, uint32_t(x));
        image.setPixel(x, 1, uint32_t(3 + x));
    }
    const std::string file = folder + "p.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    for (bool normalize : {false, true}) {
        grid_import_object g = importer(file);
        // The limits are the positions of the outer nodes, not of the pixel edges: (30 - 10) / (3
        // - 1) = 10 and (6 - 5) / (2 - 1) = 1.
        g.x_min = 10, g.x_max = 30, g.y_min = 5, g.y_max = 6;
        g.normalize = normalize;
        g.normalize_min = 100, g.normalize_max = 200;
        g.first_value = true;
        // Takes the path in input_file, unlike read_bytes, which is handed the content.
        ASSERT_EQ(g.import_bitmap().text, "");
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->ncols, 3);
        EXPECT_EQ(g.grid->nrows, 2);
        EXPECT_DOUBLE_EQ(g.grid->xspacing, 10);
        EXPECT_DOUBLE_EQ(g.grid->yspacing, 1);
        EXPECT_DOUBLE_EQ(g.grid->x_of_column(2), 30);
        EXPECT_DOUBLE_EQ(g.grid->y_of_row(1), 6);
        // Normalising maps 0 to 5 onto 100 to 200, 20 a step: pixel 3 becomes 160 and pixel 2
        // becomes 140. Node row 0 is the bottom row of the image.
        EXPECT_EQ(g.grid->nodes[0][0], normalize ? 160 : 3) << normalize;
        EXPECT_EQ(g.grid->nodes[2][1], normalize ? 140 : 2) << normalize;
        EXPECT_EQ(g.grid->nodes[2][0], normalize ? 200 : 5) << normalize;
        EXPECT_EQ(g.grid->nodes[0][1], normalize ? 100 : 0) << normalize;
    }
    grid_import_object none = importer(folder + "missing.png");
    // The text before the path is 28 characters long, so 30 characters take in the first two of
    // the path.
    EXPECT_EQ(none.import_bitmap().text.substr(0, 30), "ERROR: Unable to load file [" + folder.substr(0, 2));
}

TEST_F(GridImport, SetNodeTrackedBoundsAndRange)
{
    grid_import_object g = importer("x");
    g.grid = std::make_unique<grid_object>();
    g.grid->set_dimensions({0, 1, 1, 2, 0, 1, 1, 2});
    g.grid->initialize(-5);
    // Makes the next node start the range, so that 7 becomes both its lowest and its highest value
    // although the grid is filled with -5.
    g.first_value = true;
    g.set_node_tracked(0, 0, 7);
    EXPECT_EQ(g.grid->zmin, 7);
    EXPECT_EQ(g.grid->zmax, 7);
    g.set_node_tracked(1, 0, N);   // a null leaves the range
    g.set_node_tracked(5, 0, 100); // outside: ignored
    g.set_node_tracked(0, -1, 100);
    // Widens the range downwards to 3, while the two values of 100 outside the grid must not have
    // raised the upper end.
    g.set_node_tracked(1, 1, 3);
    EXPECT_EQ(g.grid->zmin, 3);
    EXPECT_EQ(g.grid->zmax, 7);
    // The null is left out of the range but still stored in its node.
    EXPECT_EQ(g.grid->nodes[1][0], N);
}

// The command through its settings: file checks, the save and the map.
class GridImportRun : public GridImport {
protected:
    // Holds the store that was in place before the test, until TearDown puts it back.
    std::unique_ptr<ini_store> saved;
    // Collects the scenes the map step makes, so a test can count them and read their text.
    std::unique_ptr<scene_capture_test::scene_capture> scenes;

    void SetUp() override
    {
        // Has to come first, because the paths written to the settings below use the folder made
        // there.
        GridImport::SetUp();
        test_env::fresh_user_folder();
        // The old store is moved aside before a fresh one takes its place, so the settings written
        // here do not touch it.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        auto& s = *settings_store;
        // These and the map, contour and legend keys below are for the map that follows a saved
        // import; optional parts are switched off to keep the scene small.
        for (const char* k : {"DATAGRID_BASED", "2D", "FLAT_SURFACE", "BOOLEAN_COLORS", "SKIRT"})
            s.write_bool("GRIDMAP", k, false);
        s.write_bool("GRIDMAP", "CREATE_DIAGRAM", true);
        for (const char* k : {"ASCII_X_COLUMN", "ASCII_Y_COLUMN", "ASCII_Z_COLUMN", "ASCII_DELIMITER",
                              "BOOLEAN_FALSE_COLOR", "BOOLEAN_TRUE_COLOR"})
            s.write_integer("GRIDMAP", k, 1);
        s.write_string("GRIDMAP", "ASCII_FILE", "");
        s.write_float("GRIDMAP", "FLAT_SURFACE_ELEVATION", 0);
        for (const char* k : {"X_COLUMN", "Y_COLUMN", "Z_COLUMN"}) s.write_integer("MAP", k, 1);
        s.write_bool("COLORFILL", "INCLUDE_COLORFILL", true);
        s.write_bool("CONTOURS", "INCLUDE_CONTOURS", false);
        s.write_bool("2D_COLOR_LEGEND", "ACTIVE", false);
        s.write_bool("FAULTMAP", "INCLUDE", false);
        const std::string g = "GRID_IMPORT";
        // Both paths lie in the test's own folder. The input file does not exist yet; the tests
        // write it.
        s.write_string(g, "INPUT_FILE", folder + "in.asc");
        s.write_string(g, "OUTPUT_FILE", folder + "out.grd");
        s.write_integer(g, "INPUT_FORMAT", grid_import_format::esri_ascii);
        for (const char* k : {"X_MIN", "X_MAX", "Y_MIN", "Y_MAX"}) s.write_float("RECTANGLE_DIMENSIONS", k, 0);
        // The bitmap and DEM options are filled in too, although the tests of this fixture import
        // ESRI text.
        s.write_bool(g, "BITMAP_NORMALIZE", false);
        s.write_float(g, "BITMAP_NORMALIZE_MIN", 0);
        s.write_float(g, "BITMAP_NORMALIZE_MAX", 1);
        s.write_integer(g, "DEM_TYPE", 2);
        s.write_bool(g, "DEM_METRIC_OUTPUT", true);
        s.write_integer(g, "DEM_DEFAULT_METHOD", 1);
        s.write_float(g, "DEFAULT_Z", -5);
        // Answers yes in place of the user, so no question can hold up the run.
        grid_map_hooks().confirm_intervals = [](double, double) { return true; };
        scenes = std::make_unique<scene_capture_test::scene_capture>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the capture goes first, then the old store returns, and the
        // base class resets the services last.
        scenes.reset();
        settings_store = std::move(saved);
        GridImport::TearDown();
    }
};

TEST_F(GridImportRun, SavesTheGridAndMapsIt)
{
    // One real value and one no-data cell, so that the default z of -5 from the settings also
    // reaches the saved file.
    test_env::write_file(folder + "in.asc", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 2\n"
                                            "nodata_value -9999\n3 -9999\n");
    message_scope messages;
    EXPECT_TRUE(run_grid_import(nullptr, read_grid_import_options()));
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.texts().front();
    grid_object g;
    // Reads the saved file back, so the checks cover what was written and not the grid in memory.
    ASSERT_FALSE(g.load_from_file(folder + "out.grd").failed());
    EXPECT_EQ(g.ncols, 2);
    EXPECT_EQ(g.nodes[0][0], 3);
    EXPECT_EQ(g.nodes[1][0], -5);
    // The 3D map of the saved grid over its z range.
    ASSERT_EQ(scenes->count(), 1u);
    // Compared as normalised paths, so a doubled slash or similar does not matter.
    EXPECT_EQ(std::filesystem::path(scene_capture_test::text_of(scenes->last(), "GRID_NAME")),
              std::filesystem::path(folder + "out.grd").lexically_normal());
    // The filled node counts in the map's range, so the lowest value is -5 and not 3.
    EXPECT_EQ(scene_capture_test::text_of(scenes->last(), "MINIMUM_VALUE"), "-5.000000");
    EXPECT_EQ(scene_capture_test::text_of(scenes->last(), "MAXIMUM_VALUE"), "3.000000");
}

TEST_F(GridImportRun, RefusalsWriteNothingAndMapNothing)
{
    // The input text decides how far the run gets: no file at all, a file but no output name, then
    // a file that the reader turns down after one header line.
    const struct {
        const char* what;
        const char* input;   // written when not null
        std::string output;
        std::string message;
    } cases[] = {
        {"missing input", nullptr, "out.grd", "Error: Input file (" + folder + "in.asc) does not exist."},
        {"no output", "x", "", "Error: No output file specified."},
        {"reader failure", "ncols 2\n", "out.grd", "Error: not a valid ESRI ASCIIGRID (" + folder + "in.asc)"},
    };
    for (const auto& c : cases) {
        // Removed on every pass, so a case without input does not find the file of another one.
        std::filesystem::remove(folder + "in.asc");
        if (c.input) test_env::write_file(folder + "in.asc", c.input);
        // An empty name must stay empty; with the folder in front it would no longer count as
        // missing.
        settings_store->write_string("GRID_IMPORT", "OUTPUT_FILE", c.output.empty() ? "" : folder + c.output);
        message_scope messages;
        // The options are read anew on each pass, as the output setting has just changed.
        EXPECT_FALSE(run_grid_import(nullptr, read_grid_import_options())) << c.what;
        // Stops here unless there is exactly one message, because the next check reads the first
        // one.
        ASSERT_EQ(messages.messages.size(), 1u) << c.what;
        EXPECT_NE(messages.texts()[0].find(c.message), std::string::npos) << c.what << ": " << messages.texts()[0];
        // A refused import must leave no output file behind, and the scene count below shows that
        // the map step did not run either.
        EXPECT_FALSE(std::filesystem::exists(folder + "out.grd")) << c.what;
        EXPECT_EQ(scenes->count(), 0u) << c.what;
    }
}

} // namespace
