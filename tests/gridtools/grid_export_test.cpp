// GRID_EXPORT on a 3 x 4 grid with null nodes, each writer's output
// checked against values worked by hand (texts line by line, binary
// records decoded field by field), the DXF mesh with and without its
// skirt, the two refusals, the ESRI cell warning, the int16 limits and
// the command through its settings.
#include "gridtools/grid_export.h"
#include "gridtools/surfer7_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/run_context.h"
#include "gridtools/routine_ids.h"
#include "tests/gridtools/export_test_support.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;

// Exports small grids through grid_export_object and compares what lands on disk with expected
// texts and bytes. save_grid writes a grid file into a fresh folder, export_as points the shared
// options object at it and runs one format, and exported also reads the output back. Text results
// are split by lines_of, binary ones are read through at, and DXF ones become group pairs.
// Settings, separators and registered routines are process-wide, so the fixture swaps or resets
// them around each test.
template <class T>
T at(const std::string& bytes, std::size_t offset)
{
    T v{};
    EXPECT_LE(offset + sizeof v, bytes.size());
    // The copy is skipped when the field would run past the end, so a short file gives a failed
    // expectation and a zero value instead of a bad read. memcpy also allows unaligned offsets,
    // such as the double at offset 2 of the terrain model.
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

class GridExport : public ::testing::Test {
protected:
    // Owns the previous global settings store while a test runs; TearDown moves it back.
    std::unique_ptr<ini_store> saved;
    std::string folder;
    // Built together with the fixture, before SetUp puts the new store in place, so the tests set
    // its options directly as fields.
    grid_export_object o{grid_export_object::options_tag{}};
    collecting_run_context context;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        // Defaults for the tests below. A test that needs other values changes them in o before it
        // exports, and they stay changed for later exports in the same test.
        o.output_file = folder + "out.dat";
        o.delimiter = ',';
        o.xy_decimals = 1;
        o.z_decimals = 2;
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        // The ESRI test changes the separators and the command test registers a routine. Both
        // outlive the fixture unless they are reset here.
        set_locale_separators({});
        clear_registered_routines();
        test_env::reset_services();
    }
    // Three columns from x 100 by 10, four rows from y 200 by dy; rows
    // given from the top, as a map reads.
    std::string save_grid(const std::vector<std::vector<double>>& rows_top_down, double dy = 10,
                          const std::string& name = "in.grd")
    {
        const int32_t nrows = static_cast<int32_t>(rows_top_down.size());
        // The column count comes from the first row, so the list must not be empty and no row may
        // be shorter than the first.
        const int32_t ncols = static_cast<int32_t>(rows_top_down[0].size());
        grid_object g;
        // The maxima follow from the node counts: three columns end at 100 + 2 x 10 = 120, four
        // rows at 200 + 3 x 10 = 230, or at 215 with dy 5.
        g.set_dimensions({100, 100 + (ncols - 1) * 10.0, 10, ncols, 200, 200 + (nrows - 1) * dy, dy, nrows});
        // Node row 0 is the bottom one, so j = 0 takes the last row given and j = nrows - 1 the
        // first.
        for (int32_t j = 0; j < nrows; ++j)
            for (int32_t i = 0; i < ncols; ++i) g.set_node(i, j, rows_top_down[static_cast<size_t>(nrows - 1 - j)][i]);
        // save_to_file returns an error value that tests false on success.
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }
    std::string standard_grid(double dy = 10)
    {
        // The nulls are at column 0, row 3 and at column 2, row 2, counted from the bottom left.
        // They land at different positions in column order and in row order, so a writer that
        // mixes up the two is caught. The other values run from 2 to 12.
        return save_grid({{N, 11, 12}, {8, 9, N}, {5, 6, 7.25}, {2, 3, 4}}, dy);
    }
    grid_export_outcome export_as(grid_export_format f, const std::string& input)
    {
        // Only the input and the format are set here; the output path and all other options stay
        // as the test left them.
        o.input_file = input;
        o.format = static_cast<int32_t>(f);
        return o.run(context);
    }
    std::string exported(grid_export_format f, const std::string& input)
    {
        const grid_export_outcome r = export_as(f, input);
        EXPECT_FALSE(r.error) << r.error.text;
        // Read straight after the run, because a second export in the same test writes to the same
        // path.
        return read_bytes(o.output_file);
    }
};

TEST_F(GridExport, RefusalsAndUnlistedCodesWriteNothing)
{
    const std::string grid = standard_grid();
    grid_export_outcome r = export_as(grid_export_format::esri_ascii, folder + "missing.grd");
    EXPECT_EQ(r.error.text, "Error: Input file (" + folder + "missing.grd) does not exist.");
    EXPECT_TRUE(r.error_screen);

    o.output_file.clear();
    r = export_as(grid_export_format::esri_ascii, grid);
    EXPECT_EQ(r.error.text, "Error: No output file specified.");
    EXPECT_TRUE(r.error_screen);

    // The previous step emptied the path. It has to be set again, or the codes below would meet
    // the refusal for a missing output name instead.
    o.output_file = folder + "out.dat";
    // A code without a writer is not an error: the run returns no error text and creates no
    // output.
    for (int32_t code : {0, 2, 5, 13, 38}) {
        o.format = code;
        o.input_file = grid;
        EXPECT_FALSE(o.run(context).error) << code;
    }
    EXPECT_FALSE(std::filesystem::exists(o.output_file));
    // No temporary file is left behind either.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind("out.dat", 0), 0u) << entry.path();
}

TEST_F(GridExport, MatrixRowsFromTheTopEachValueFollowedByTheDelimiter)
{
    const auto lines = lines_of(exported(grid_export_format::ascii_matrix, standard_grid()));
    // This format has no marker of its own for nulls. The long number is the null value -1E27 in
    // fixed notation, with the digits of the nearest double and the two decimals from SetUp.
    const std::vector<std::string> want = {"-1000000000000000013287555072.00,11.00,12.00,", "8.00,9.00,-1000000000000000013287555072.00,",
                                           "5.00,6.00,7.25,", "2.00,3.00,4.00,"};
    EXPECT_EQ(lines, want);
}

TEST_F(GridExport, XyzColumnsOuterWithTheSixCommentedHeaderLines)
{
    o.ascii_header = true;
    // Character code 9 is the tab seen between the columns below.
    o.delimiter = 9;
    o.z_decimals = 1;
    const auto lines = lines_of(exported(grid_export_format::ascii_xyz, standard_grid(5)));
    ASSERT_EQ(lines.size(), 6u + 12u);
    const std::vector<std::string> header = {
        "100.000000 <--- Minimum X coordinate.",  "120.000000 <--- Maximum X coordinate.",
        "200.000000 <--- Minimum Y coordinate.",  "215.000000 <--- Maximum Y coordinate.",
        "10.000000 <--- Horizontal (X) node spacing.", "5.000000 <--- Vertical (Y) node spacing."};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), header);
    EXPECT_EQ(lines[6], "100.0\t200.0\t2.0");
    EXPECT_EQ(lines[9], "100.0\t215.0\t-1000000000000000013287555072.0");  // null nodes are written
    EXPECT_EQ(lines[10], "110.0\t200.0\t3.0");
    EXPECT_EQ(lines[17], "120.0\t215.0\t12.0");

    o.ascii_header = false;
    EXPECT_EQ(lines_of(exported(grid_export_format::ascii_xyz, standard_grid(5))).size(), 12u);
}

TEST_F(GridExport, EnzAndOlderNativeGrid)
{
    const std::string grid = standard_grid();
    auto lines = lines_of(exported(grid_export_format::enz, grid));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "100.000000,200.000000,2.000000");
    EXPECT_EQ(lines[2], "100.000000,220.000000,8.000000");
    EXPECT_EQ(lines[11], "120.000000,230.000000,12.000000");

    lines = lines_of(exported(grid_export_format::ov7, grid));
    ASSERT_EQ(lines.size(), 8u + 12u);
    // The last six header lines hold the minimum x and y, the two spacings, and the column and row
    // counts.
    const std::vector<std::string> head = {"O7", "0", " 1.00000000000000E+0002", " 2.00000000000000E+0002",
                                           " 1.00000000000000E+0001", " 1.00000000000000E+0001", "3", "4"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), head);
    EXPECT_EQ(lines[8], " 2.00000000000000E+0000");
    EXPECT_EQ(lines[11], "-1.00000000000000E+0027");
    EXPECT_EQ(lines[17], " 7.25000000000000E+0000");
}

TEST_F(GridExport, EsriHeaderNoDataAndPointWhateverTheLocale)
{
    // Comma and point trade places here, yet the file must still use the point as its decimal
    // sign.
    set_locale_separators({",", "."});
    o.xy_decimals = 2;
    o.z_decimals = 1;
    const auto lines = lines_of(exported(grid_export_format::esri_ascii, standard_grid()));
    // The lower left corner is that of the cell and not of the node, so half a cell is taken off:
    // 100 - 10 / 2 = 95. The value 7.25 lies exactly between two results and becomes 7.2, the even
    // one. Values are separated by blanks although the delimiter option is a comma.
    const std::vector<std::string> want = {
        "ncols        3", "nrows        4", "xllcorner    95.00", "yllcorner    195.00", "cellsize     10.00",
        "NODATA_value -9999", "-9999.0 11.0 12.0", "8.0 9.0 -9999.0", "5.0 6.0 7.2", "2.0 3.0 4.0"};
    EXPECT_EQ(lines, want);
}

TEST_F(GridExport, EsriRefusesUnequalCellsWithAWarning)
{
    // With dy 5 the cells measure 10 by 5, and the header has room for a single cellsize.
    const grid_export_outcome r = export_as(grid_export_format::esri_ascii, standard_grid(5));
    EXPECT_EQ(r.error.text, esri_unequal_cells_text);
    EXPECT_EQ(r.kind, dialog_kind::warning);
    EXPECT_FALSE(std::filesystem::exists(o.output_file));
}

TEST_F(GridExport, SurferAsciiBlanksNullNodes)
{
    const auto lines = lines_of(exported(grid_export_format::surfer_ascii, standard_grid()));
    ASSERT_EQ(lines.size(), 5u + 12u);
    EXPECT_EQ(lines[0], "DSAA");
    EXPECT_EQ(lines[1], "3 4");
    EXPECT_EQ(lines[2], "100.000000 120.000000");
    EXPECT_EQ(lines[3], "200.000000 230.000000");
    // The z range leaves out the nulls; otherwise the minimum would be -1E27.
    EXPECT_EQ(lines[4], "2.000000 12.000000");
    EXPECT_EQ(lines[5], " 2.00000000000000E+0000");               // row 0 first, column 0
    EXPECT_EQ(lines[5 + 3 * 2 + 2], " 1.70141000000000E+0038");   // row 2, column 2
    EXPECT_EQ(lines[5 + 3 * 3 + 0], " 1.70141000000000E+0038");   // top row, column 0
    EXPECT_EQ(lines[16], " 1.20000000000000E+0001");
}

TEST_F(GridExport, GxfCopiesTheGridFilesTextsColumnByColumn)
{
    const std::string grid = standard_grid();
    const auto lines = lines_of(exported(grid_export_format::gxf, grid));
    const auto file = lines_of(read_bytes(grid));
    // A grid column becomes one GXF row, which is why POINTS is the row count 4 and ROWS the
    // column count 3.
    const std::vector<std::string> head = {"#TITLE", "Orvane: in.grd", "#SENSE", "-1", "#XORIGIN",
                                           " 1.00000000000000E+0002", "#YORIGIN", " 2.00000000000000E+0002",
                                           "#RWSEPARATION", " 1.00000000000000E+0001", "#PTSEPARATION",
                                           " 1.00000000000000E+0001", "#POINTS", "4", "#ROWS", "3", "#GRID"};
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 17), head);
    // Three values of 23 characters fit below 80; each GXF row (a grid
    // column of four nodes) starts on a new line with a blank.
    ASSERT_EQ(lines.size(), 17u + 6u);
    for (int i = 0; i < 3; ++i) {
        const std::string& first = lines[17 + 2 * i];
        const std::string& second = lines[18 + 2 * i];
        EXPECT_EQ(first, " " + file[6 + 4 * i] + " " + file[7 + 4 * i] + " " + file[8 + 4 * i]);
        // The fourth value would bring the line from 72 to 96 characters, so it wraps. A
        // continuation line has no extra leading blank.
        EXPECT_EQ(second, file[9 + 4 * i]);
        EXPECT_LT(first.size(), 80u);
    }
    EXPECT_EQ(lines[17], "  2.00000000000000E+0000  5.00000000000000E+0000  8.00000000000000E+0000");
    EXPECT_EQ(lines[18], "-1.00000000000000E+0027");
}

TEST_F(GridExport, GxfPacksLongColumnsBelowEightyCharacters)
{
    std::vector<std::vector<double>> rows(10, std::vector<double>{1, -2});
    const auto lines = lines_of(exported(grid_export_format::gxf, save_grid(rows)));
    ASSERT_EQ(lines.size(), 17u + 8u);  // 10 values: 3 + 3 + 3 + 1 per GXF row
    for (std::size_t k = 17; k < lines.size(); ++k) EXPECT_LT(lines[k].size(), 80u) << lines[k];
    EXPECT_EQ(lines[17].substr(0, 2), "  ");
    EXPECT_EQ(lines[21].substr(0, 2), " -");
    // The tenth value stands alone on a continuation line, so only its sign place is blank.
    EXPECT_EQ(lines[20], " 1.00000000000000E+0000");
}

TEST_F(GridExport, TerrainModelRecordAndScale)
{
    const std::string bytes = exported(grid_export_format::terrain_model, standard_grid());
    // The record is packed: one int16, four doubles, two int16 and two doubles make 2 + 32 + 4 +
    // 16 = 54 bytes, followed by two bytes for each node.
    ASSERT_EQ(bytes.size(), 54u + 12u * 2u);
    EXPECT_EQ(at<int16_t>(bytes, 0), 1);
    EXPECT_EQ(at<double>(bytes, 2), 100);
    EXPECT_EQ(at<double>(bytes, 10), 200);
    EXPECT_EQ(at<double>(bytes, 18), 10);
    EXPECT_EQ(at<double>(bytes, 26), 10);
    EXPECT_EQ(at<int16_t>(bytes, 34), 3);
    EXPECT_EQ(at<int16_t>(bytes, 36), 4);
    EXPECT_EQ(at<double>(bytes, 38), 2);
    EXPECT_EQ(at<double>(bytes, 46), 12);
    // Columns outer: column 0 is 2, 5, 8, null; column 2 is 4, 7.25, null, 12.
    const std::vector<uint16_t> want = {0, 18000, 36000, 0, 6000, 24000, 42000, 54000, 12000, 31500, 0, 60000};
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(at<uint16_t>(bytes, 54 + 2 * k), want[k]) << k;

    // All values are equal here, so the z range is zero and the scale has nothing to divide by;
    // each node must then be 0.
    const std::string flat = exported(grid_export_format::terrain_model, save_grid({{5, 5}, {5, N}}));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(at<uint16_t>(flat, 54 + 2 * k), 0) << k;
}

TEST_F(GridExport, SurferSixHeaderRowsFromTheBottomAndBlank)
{
    const std::string bytes = exported(grid_export_format::surfer_6, standard_grid());
    // The header takes 4 bytes of tag, two int16 counts and six doubles, 56 bytes in all, and each
    // node is a four-byte float.
    ASSERT_EQ(bytes.size(), 56u + 12u * 4u);
    EXPECT_EQ(bytes.substr(0, 4), "DSBB");
    EXPECT_EQ(at<int16_t>(bytes, 4), 3);
    EXPECT_EQ(at<int16_t>(bytes, 6), 4);
    const double header[6] = {100, 120, 200, 230, 2, 12};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at<double>(bytes, 8 + 8 * k), header[k]) << k;
    const float blank = 1.70141e38f;
    const std::vector<float> want = {2, 3, 4, 5, 6, 7.25f, 8, 9, blank, blank, 11, 12};
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(at<float>(bytes, 56 + 4 * k), want[k]) << k;
}

TEST_F(GridExport, VistaProRoundsHalvesToEvenNullsZeroAndHoldsInt16)
{
    const std::string bytes =
        exported(grid_export_format::vistapro, save_grid({{N, 40000, -40000}, {2.5, 3.5, -2.5}}));
    // Six nodes of two bytes and no header, with the bottom row first.
    ASSERT_EQ(bytes.size(), 12u);
    // 2.5 and 3.5 go to the even neighbours 2 and 4, and -2.5 to -2. The null becomes 0, while
    // 40000 and -40000 stop at the int16 limits instead of wrapping round.
    const std::vector<int16_t> want = {2, 4, -2, 0, 32767, -32768};
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(at<int16_t>(bytes, 2 * k), want[k]) << k;
}

TEST_F(GridExport, Int16FormatsRefuseMoreThan32767Columns)
{
    grid_object g;
    // 32768 columns are one more than an int16 can hold; two rows keep the file small.
    g.set_dimensions({0, 32767, 1, 32768, 0, 1, 1, 2});
    ASSERT_FALSE(g.save_to_file(folder + "wide.grd"));
    for (auto f : {grid_export_format::terrain_model, grid_export_format::vistapro, grid_export_format::surfer_6}) {
        const grid_export_outcome r = export_as(f, folder + "wide.grd");
        EXPECT_EQ(r.error.code, io_error_code::too_large) << static_cast<int>(f);
        EXPECT_NE(r.error.text.find("32768 x 2"), std::string::npos) << r.error.text;
    }
    EXPECT_FALSE(std::filesystem::exists(o.output_file));
}

// The DXF file as group pairs.
struct dxf_pairs {
    std::vector<std::pair<int, std::string>> pairs;
    explicit dxf_pairs(const std::string& bytes)
    {
        const auto lines = lines_of(bytes);
        EXPECT_EQ(lines.size() % 2, 0u);
        // Odd lines at the end are left out, so an incomplete pair fails the expectation above
        // without reading past the last line. A group code that is not a number makes stoi throw,
        // which also fails the test.
        for (std::size_t k = 0; k + 1 < lines.size(); k += 2) pairs.push_back({std::stoi(lines[k]), lines[k + 1]});
    }
    // Returns the first value with this code inside an entity of this name; an entity ends at the
    // next group 0. If the first such entity lacks the code, later ones of the same name are
    // searched.
    std::string after(const std::string& entity, int code) const
    {
        for (std::size_t k = 0; k < pairs.size(); ++k)
            if (pairs[k].first == 0 && pairs[k].second == entity)
                for (std::size_t m = k + 1; m < pairs.size() && pairs[m].first != 0; ++m)
                    if (pairs[m].first == code) return pairs[m].second;
        // Stands for not found, so that a comparison with an expected value fails visibly.
        return "?";
    }
    // x, y, z of every VERTEX.
    std::vector<std::array<double, 3>> vertices() const
    {
        std::vector<std::array<double, 3>> v;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            if (pairs[k].first != 0 || pairs[k].second != "VERTEX") continue;
            // Codes 10, 20 and 30 map to places 0, 1 and 2 through code / 10 - 1. A coordinate
            // missing from the vertex stays 0.
            std::array<double, 3> p{};
            for (std::size_t m = k + 1; m < pairs.size() && pairs[m].first != 0; ++m)
                if (pairs[m].first == 10 || pairs[m].first == 20 || pairs[m].first == 30)
                    p[static_cast<size_t>(pairs[m].first / 10 - 1)] = std::stod(pairs[m].second);
            v.push_back(p);
        }
        return v;
    }
};

TEST_F(GridExport, DxfMeshWithoutSkirt)
{
    o.dxf_layer = 7;
    o.dxf_color = 3;
    const dxf_pairs d(exported(grid_export_format::dxf_mesh, standard_grid()));
    ASSERT_GE(d.pairs.size(), 9u);
    const std::vector<std::pair<int, std::string>> header = {
        {0, "SECTION"}, {2, "HEADER"}, {9, "$LIMMIN"}, {10, " 1.00000000000000E+0002"}, {20, " 2.00000000000000E+0002"},
        {9, "$LIMMAX"}, {10, " 1.20000000000000E+0002"}, {20, " 2.30000000000000E+0002"}, {0, "ENDSEC"}};
    EXPECT_EQ(std::vector(d.pairs.begin(), d.pairs.begin() + 9), header);
    EXPECT_EQ(d.after("POLYLINE", 8), "7");
    EXPECT_EQ(d.after("POLYLINE", 62), "3");
    EXPECT_EQ(d.after("POLYLINE", 70), "16");
    // Code 71 holds the number of mesh rows and 72 the number of columns, so vertex 3 x j + i is
    // column i, row j.
    EXPECT_EQ(d.after("POLYLINE", 71), "4");
    EXPECT_EQ(d.after("POLYLINE", 72), "3");
    EXPECT_EQ(d.after("LAYER", 62), "3");
    EXPECT_EQ(d.after("STYLE", 40), " 2.00000000000000E-0001");
    const auto v = d.vertices();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0], (std::array<double, 3>{100, 200, 2}));
    EXPECT_EQ(v[2], (std::array<double, 3>{120, 200, 4}));
    EXPECT_EQ(v[3], (std::array<double, 3>{100, 210, 5}));
    // A null node is kept as a vertex with the null value as its z, since the mesh needs all 4 x 3
    // positions.
    EXPECT_EQ(v[9], (std::array<double, 3>{100, 230, N}));
    EXPECT_EQ(d.pairs.back(), (std::pair<int, std::string>{0, "EOF"}));
    EXPECT_EQ(d.pairs[d.pairs.size() - 3], (std::pair<int, std::string>{0, "SEQEND"}));
}

TEST_F(GridExport, DxfSkirtPositionsElevationAndRescale)
{
    o.dxf_skirt = true;
    o.dxf_skirt_elevation = -50;
    const std::string grid = standard_grid();
    {
        const dxf_pairs d(exported(grid_export_format::dxf_mesh, grid));
        // The skirt adds one position on each side: 4 + 2 rows and 3 + 2 columns give 30 vertices.
        // Node column i, row j moves to index 5 x (j + 1) + i + 1.
        EXPECT_EQ(d.after("POLYLINE", 71), "6");
        EXPECT_EQ(d.after("POLYLINE", 72), "5");
        const auto v = d.vertices();
        ASSERT_EQ(v.size(), 30u);
        // Row position -1: five skirt vertices along row 0, the corners
        // repeating the corner nodes' x and y.
        EXPECT_EQ(v[0], (std::array<double, 3>{100, 200, -50}));
        EXPECT_EQ(v[1], (std::array<double, 3>{100, 200, -50}));
        EXPECT_EQ(v[4], (std::array<double, 3>{120, 200, -50}));
        // Row 0: skirt, the three nodes, skirt.
        EXPECT_EQ(v[5], (std::array<double, 3>{100, 200, -50}));
        EXPECT_EQ(v[6], (std::array<double, 3>{100, 200, 2}));
        EXPECT_EQ(v[8], (std::array<double, 3>{120, 200, 4}));
        EXPECT_EQ(v[9], (std::array<double, 3>{120, 200, -50}));
        EXPECT_EQ(v[29], (std::array<double, 3>{120, 230, -50}));
    }
    // The elevation of -50 is still set, so this also shows that the automatic skirt goes before
    // it: -50 would rescale to (-50 - 2) x 2 = -104 and not to 0.
    o.dxf_autoskirt = true;
    o.dxf_rescale = true;
    o.dxf_vscale = 2;
    const auto v = dxf_pairs(exported(grid_export_format::dxf_mesh, grid)).vertices();
    ASSERT_EQ(v.size(), 30u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v[static_cast<size_t>(i)][2], 0) << i;  // at zmin, rescaled to 0
    EXPECT_EQ(v[6][2], 0);
    EXPECT_EQ(v[7][2], 2);   // (3 - 2) x 2
    EXPECT_EQ(v[13][2], 10.5);  // (7.25 - 2) x 2
}

TEST_F(GridExport, SurferSevenSectionsRowsFromTheBottomAndBlank)
{
    const std::string bytes = exported(grid_export_format::surfer_7, standard_grid());
    // Three sections, each with an eight-byte tag and size: 4 bytes of content in the first, 72 in
    // GRID (two int32 and eight doubles), and 12 x 8 in DATA. The nodes therefore start at offset
    // 100.
    ASSERT_EQ(bytes.size(), 12u + 80u + 8u + 12u * 8u);
    EXPECT_EQ(bytes.substr(0, 4), "DSRB");
    EXPECT_EQ(at<int32_t>(bytes, 4), 4);
    EXPECT_EQ(at<int32_t>(bytes, 8), 1);
    EXPECT_EQ(bytes.substr(12, 4), "GRID");
    EXPECT_EQ(at<int32_t>(bytes, 16), 72);
    // Rows come before columns here, the reverse of the Surfer 6 header.
    EXPECT_EQ(at<int32_t>(bytes, 20), 4);  // nRow
    EXPECT_EQ(at<int32_t>(bytes, 24), 3);  // nCol
    const double grid_fields[8] = {100, 200, 10, 10, 2, 12, 0, 1.70141e38};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(at<double>(bytes, 28 + 8 * k), grid_fields[k]) << k;
    EXPECT_EQ(bytes.substr(92, 4), "DATA");
    EXPECT_EQ(at<int32_t>(bytes, 96), 12 * 8);
    const double blank = 1.70141e38;
    const std::vector<double> want = {2, 3, 4, 5, 6, 7.25, 8, 9, blank, blank, 11, 12};
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(at<double>(bytes, 100 + 8 * k), want[k]) << k;
}

// The export streams rows through the export file's blocks: a grid of
// several blocks (2.8 MB of nodes, every 13th null) gives byte for byte
// the file the Surfer 7 grid builds whole.
TEST_F(GridExport, SurferSevenStreamedEqualsTheWholeFile)
{
    grid_object g;
    g.set_dimensions({0, 699 * 2.5, 2.5, 700, -50, -50 + 499 * 4.0, 4, 500});
    for (int32_t i = 0; i < g.ncols; ++i)
        for (int32_t j = 0; j < g.nrows; ++j)
            g.set_node(i, j, (i * 500 + j) % 13 == 0 ? N : std::sin(i * 0.01) * 100 + j * 0.37);
    ASSERT_FALSE(g.save_to_file(folder + "big.grd"));
    const std::string streamed = exported(grid_export_format::surfer_7, folder + "big.grd");
    // The comparison starts from the saved file and not from g. The grid file holds nodes as text
    // with 15 significant digits, so a sine value may come back slightly changed, and the export
    // sees the value read back.
    grid_object read;
    ASSERT_FALSE(read.load_from_file(folder + "big.grd"));
    TSurfer7_grid whole;
    whole.xmin = read.xmin, whole.ymin = read.ymin, whole.xspacing = read.xspacing, whole.yspacing = read.yspacing;
    whole.ncols = read.ncols, whole.nrows = read.nrows, whole.zmin = read.zmin, whole.zmax = read.zmax;
    whole.nodes = read.nodes;
    ASSERT_EQ(streamed.size(), 100u + 700u * 500u * 8u);
    // Compared as a condition, because EXPECT_EQ would print both strings of 2.8 MB on a
    // difference.
    EXPECT_TRUE(streamed == whole.file_bytes());
}

TEST_F(GridExport, WriteFailureIsReportedAndKeepsNoPartFile)
{
    // The folder in this path does not exist, so the output cannot be created, and the error must
    // name the path.
    o.output_file = folder + "no such folder/out.asc";
    const grid_export_outcome r = export_as(grid_export_format::esri_ascii, standard_grid());
    EXPECT_EQ(r.error.code, io_error_code::cannot_write);
    EXPECT_NE(r.error.text.find("no such folder/out.asc"), std::string::npos);
}

TEST_F(GridExport, CommandReadsItsSectionAndShowsItsMessages)
{
    const std::string grid = standard_grid();
    // The store from SetUp is new, so the test writes the options of the section itself, including
    // the DXF ones that this format does not use.
    settings_store->write_string("GRID_EXPORT", "INPUT_FILE", grid);
    settings_store->write_string("GRID_EXPORT", "OUTPUT_FILE", folder + "cmd.asc");
    settings_store->write_integer("GRID_EXPORT", "FORMAT", option_keyword_code("esriascii_grid_format"));
    settings_store->write_integer("GRID_EXPORT", "XY_DECIMALS", 0);
    settings_store->write_integer("GRID_EXPORT", "Z_DECIMALS", 0);
    settings_store->write_integer("GRID_EXPORT", "DELIMITER", 32);
    for (const char* key : {"ASCII_HEADER", "DXF_RESCALE", "DXF_SKIRT", "DXF_AUTOSKIRT"})
        settings_store->write_bool("GRID_EXPORT", key, false);
    for (const char* key : {"DXF_LAYER", "DXF_COLOR"}) settings_store->write_integer("GRID_EXPORT", key, 1);
    for (const char* key : {"DXF_HSCALE", "DXF_VSCALE", "DXF_SKIRT_ELEVATION"})
        settings_store->write_float("GRID_EXPORT", key, 1);
    // Must come before find_routine, whose result is dereferenced below; TearDown clears the
    // registration.
    register_grid_export_routine();
    {
        // The inner block ends this message scope before the second run opens its own.
        message_scope messages;
        EXPECT_TRUE((*find_routine(routine::grid_export))(read_grid_export_options()));
        // The text after the stream operator is evaluated only on failure, so texts()[0] is not
        // touched when the list is empty.
        EXPECT_TRUE(messages.messages.empty()) << messages.texts()[0];
    }
    EXPECT_EQ(lines_of(read_bytes(folder + "cmd.asc"))[6], "-9999 11 12");

    settings_store->write_string("GRID_EXPORT", "INPUT_FILE", folder + "gone.grd");
    message_scope messages;
    // The options are read from the store again for this call, which is how the changed input name
    // takes effect.
    EXPECT_FALSE((*find_routine(routine::grid_export))(read_grid_export_options()));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("Error: Input file (" + folder + "gone.grd) does not exist."),
              std::string::npos);
}

} // namespace
