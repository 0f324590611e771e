// The Surfer 7 grid: our file read back by GDAL (driver GS7BG, node for
// node through gdal_translate to XYZ), GDAL's own file read by us, the
// round trip of null nodes, and the bad files each reader failure names.
#include "gridtools/surfer7_grid.h"

#include <gtest/gtest.h>


#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::N;

// A 3 x 4 grid at (10, 20) with spacing 2 and 3; row 0 is the lowest y.
TSurfer7_grid sample_grid()
{
    TSurfer7_grid g;
    // For x and then y: minimum, maximum, spacing and count. The maxima are the last nodes, 10 + 2
    // * 2 = 14 and 20 + 3 * 3 = 29.
    g.set_dimensions({10, 14, 2, 3, 20, 29, 3, 4});
    // Written row by row for reading, whereas the grid stores nodes[column][row]; the loop below
    // swaps the indices.
    const double rows[4][3] = {{1, 2, 3}, {4, N, 6}, {7, 8, 9}, {10, 11, 12.5}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) g.nodes[i][j] = rows[j][i];
    // The value range is set by hand and leaves out the null node; it is written to the file as it
    // stands.
    g.zmin = 1;
    g.zmax = 12.5;
    return g;
}

using test_env::have_gdal;

struct section {
    const char* tag;
    std::string body;
};

// Appends the bytes of the value as they lie in memory, so the argument's type decides the field's
// width. That is why the callers cast their counts to int32_t.
template <class T>
void put(std::string& s, T v)
{
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    s.append(b, sizeof(T));
}

// Two 4-byte counts, rows before columns, and eight doubles: 8 + 64 = 72 bytes, the length the
// reader expects. The doubles are the lower left corner, the two spacings, the z range, the
// rotation and the blank value.
std::string grid_body(int32_t nrow, int32_t ncol)
{
    std::string b;
    put(b, nrow);
    put(b, ncol);
    for (double v : {0.0, 0.0, 1.0, 1.0, 0.0, 3.0, 0.0, SURFER_BLANK}) put(b, v);
    return b;
}

// A value equals its own position in the file, so a node read back tells which value it came from.
std::string data_body(int n)
{
    std::string b;
    for (int k = 0; k < n; ++k) put(b, double(k));
    return b;
}

// The file of the sections, each with its tag and its body's length
// (length_override replaces the length of the section of that index).
std::string s7_file(const std::vector<section>& sections, int override_index = -1, int32_t length_override = 0,
                    int32_t version = 1)
{
    // The tag, its length and the version take 12 bytes, so the first section starts at offset 12.
    // After a GRID section of 8 + 72 bytes the second one starts at 92.
    std::string f = "DSRB";
    put(f, int32_t(4));
    put(f, version);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        f += sections[k].tag;
        // Only the length field is replaced; the body keeps its real size, which lets a test
        // announce more bytes than follow. The default index of -1 matches no section.
        put(f, int(k) == override_index ? length_override : int32_t(sections[k].body.size()));
        f += sections[k].body;
    }
    return f;
}

class Surfer7Grid : public ::testing::Test {
protected:
    // The folder name ends in a slash, so tests append file names to it directly.
    void SetUp() override { folder = test_env::make_folder("surfer7") + "/"; }
    void TearDown() override { test_env::reset_services(); }
    std::string folder;
};

TEST_F(Surfer7Grid, WrittenFileIsReadByGdalNodeForNode)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    const std::string file = folder + "ours.grd";
    const auto written = sample_grid().write_file(file);
    ASSERT_TRUE(written.ok()) << written.error.text;
    // Checked apart from ok(), since an empty grid is written without an error but with the value
    // false.
    ASSERT_TRUE(written.value);

    const std::string info = test_env::command_output("gdalinfo -stats '" + file + "' 2>&1");
    EXPECT_NE(info.find("GS7BG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 3, 4"), std::string::npos) << info;
    EXPECT_NE(info.find("STATISTICS_MINIMUM=1"), std::string::npos) << info;
    EXPECT_NE(info.find("STATISTICS_MAXIMUM=12.5"), std::string::npos) << info;

    // GDAL lists cell centres from the top row down; our nodes are them.
    const std::string xyz = test_env::command_output("gdal_translate -q -of XYZ '" + file + "' /vsistdout/");
    std::istringstream in(xyz);
    // A fresh copy of the grid that was written serves as the expected values.
    TSurfer7_grid g = sample_grid();
    int count = 0;
    double x, y, z;
    // The loop ends at the first text that is not a number, so an error message in place of the
    // table would pass without comparing anything; the count of 12 below prevents that.
    while (in >> x >> y >> z) {
        const int i = count % 3, j = 3 - count / 3;
        EXPECT_DOUBLE_EQ(x, 10 + 2 * i);
        EXPECT_DOUBLE_EQ(y, 20 + 3 * j);
        if (g.nodes[i][j] == N)
            EXPECT_GT(z, 1.7e38) << "blank at " << i << "," << j;
        else
            EXPECT_DOUBLE_EQ(z, g.nodes[i][j]) << i << "," << j;
        ++count;
    }
    EXPECT_EQ(count, 12);
}

TEST_F(Surfer7Grid, ReadsGdalsFileAndRestoresNulls)
{
    if (!have_gdal()) GTEST_SKIP() << "gdal-bin is not installed";
    // The corner given is that of the cell and not its centre, so with cell size 2 the first node
    // is at 9 + 1 = 10 and 18.5 + 1 = 19.5. The rows are listed from the top down, the reverse of
    // the expected table below.
    test_env::write_file(folder + "a.asc",
                         "ncols 3\nnrows 4\nxllcorner 9\nyllcorner 18.5\ncellsize 2\nNODATA_value -9999\n"
                         "10 11 12.5\n7 8 9\n4 -9999 6\n1 2 3\n");
    int status = 0;
    test_env::command_output("gdal_translate -q -of GS7BG '" + folder + "a.asc' '" + folder + "gdal.grd'", &status);
    ASSERT_EQ(status, 0);

    TSurfer7_grid g;
    const auto read = g.read_file(folder + "gdal.grd");
    ASSERT_TRUE(read.ok()) << read.error.text;
    ASSERT_TRUE(read.value);
    EXPECT_EQ(g.version, 1);
    EXPECT_EQ(g.ncols, 3);
    EXPECT_EQ(g.nrows, 4);
    EXPECT_DOUBLE_EQ(g.xmin, 10);
    EXPECT_DOUBLE_EQ(g.ymin, 19.5);
    EXPECT_DOUBLE_EQ(g.xspacing, 2);
    EXPECT_DOUBLE_EQ(g.yspacing, 2);
    // Reading leaves the file's blank value in the nodes; this call turns it into our null, and
    // the comparison with N relies on it.
    g.blank_to_null(N);
    const double rows[4][3] = {{1, 2, 3}, {4, N, 6}, {7, 8, 9}, {10, 11, 12.5}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g.nodes[i][j], rows[j][i]) << i << "," << j;
}

TEST_F(Surfer7Grid, RoundTripKeepsLatticeAndNullNodes)
{
    const std::string file = folder + "round.grd";
    const TSurfer7_grid original = sample_grid();
    ASSERT_TRUE(original.write_file(file).value);
    TSurfer7_grid g;
    ASSERT_TRUE(g.read_file(file).value);
    EXPECT_EQ(g.blank_value, SURFER_BLANK);
    EXPECT_EQ(g.rotation, 0.0);
    EXPECT_DOUBLE_EQ(g.zmin, 1);
    EXPECT_DOUBLE_EQ(g.zmax, 12.5);
    EXPECT_DOUBLE_EQ(g.xmax, 14);
    EXPECT_DOUBLE_EQ(g.ymax, 29);
    // Still the blank value at this point, because the null was written as the blank and reading
    // does not convert it back.
    EXPECT_EQ(g.nodes[1][1], SURFER_BLANK);
    g.blank_to_null(N);
    // An exact comparison of the whole array: doubles are stored in full, so nothing may be lost
    // to rounding.
    EXPECT_EQ(g.nodes, original.nodes);
}

TEST_F(Surfer7Grid, WritesTheSectionLengthsOfTheLayout)
{
    const std::string b = sample_grid().file_bytes();
    // The header, the GRID section with its tag and length (8 + 72), the DATA tag and length, and
    // 12 nodes of 8 bytes. The size is asserted first because the lines below read at fixed
    // offsets.
    ASSERT_EQ(b.size(), 12u + 80u + 8u + 12u * 8u);
    int32_t grid_length = 0, data_length = 0;
    // A length follows its section's 4-byte tag, so the tags at 12 and 92 put the lengths at 16
    // and 96.
    std::memcpy(&grid_length, b.data() + 16, 4);
    std::memcpy(&data_length, b.data() + 96, 4);
    EXPECT_EQ(b.substr(0, 4), "DSRB");
    EXPECT_EQ(b.substr(12, 4), "GRID");
    EXPECT_EQ(grid_length, 72);
    EXPECT_EQ(b.substr(92, 4), "DATA");
    EXPECT_EQ(data_length, 96);
}

TEST_F(Surfer7Grid, EmptyGridWritesNothingAndMissingFileIsNoError)
{
    TSurfer7_grid empty;
    const auto w = empty.write_file(folder + "empty.grd");
    // There being nothing to write or read is told by the value alone: ok() stays true and value
    // is false, for an empty grid as for a missing file.
    EXPECT_TRUE(w.ok());
    EXPECT_FALSE(w.value);
    EXPECT_FALSE(std::filesystem::exists(folder + "empty.grd"));

    TSurfer7_grid g;
    const auto r = g.read_file(folder + "missing.grd");
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.value);
}

TEST_F(Surfer7Grid, FltiSectionIsSkippedAndAnEarlyEndIsFalse)
{
    TSurfer7_grid g;
    // The 13 bytes of the FLTI body put the nodes at an offset that is not a multiple of 8, so the
    // reader cannot count on aligned doubles.
    const auto r = g.read_bytes(
        s7_file({{"GRID", grid_body(2, 3)}, {"FLTI", std::string(13, 'x')}, {"DATA", data_body(6)}}), "f.grd");
    ASSERT_TRUE(r.ok()) << r.error.text;
    ASSERT_TRUE(r.value);
    EXPECT_EQ(g.nodes[2][1], 5.0); // row 1, column 2 is the sixth value
    EXPECT_EQ(g.nodes[0][1], 3.0);

    TSurfer7_grid only_grid;
    // The bytes end after a sound GRID section. Without a DATA section there is no grid to return,
    // but this is not reported as an error.
    const auto early = only_grid.read_bytes(s7_file({{"GRID", grid_body(2, 3)}}), "f.grd");
    EXPECT_TRUE(early.ok());
    EXPECT_FALSE(early.value);
}

TEST_F(Surfer7Grid, BadFilesFailWithTheirMessages)
{
    const std::string grid = grid_body(2, 3);
    // The tag of the older Surfer 6 binary grid, so a related format has to be turned down too.
    std::string not_surfer = "DSBB";
    put(not_surfer, int32_t(4));
    put(not_surfer, int32_t(1));
    // The offset is that of the section at fault: 12 for the first, 92 for the second, and 8 for
    // the version field. In the huge-counts case 2^30 * 2^30 nodes of 8 bytes make 2^63, one more
    // than a signed 64-bit size can hold; the case must end as a bad data length and not as an
    // attempt to allocate.
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
        std::size_t offset;
    } cases[] = {
        {"other tag", not_surfer, "f.grd - This is not a Surfer 7/8 grid file.", 0},
        {"too short for a tag", "DS", "f.grd - This is not a Surfer 7/8 grid file.", 0},
        {"version 2", s7_file({}, -1, 0, 2), "f.grd - Only reads Version 1 of Surfer 7/8 grid file.", 8},
        {"data first", s7_file({{"DATA", data_body(6)}, {"GRID", grid}}),
         "f.grd - The Grid Section must precede the Data Section.", 12},
        {"grid length 80 in a sound file", s7_file({{"GRID", grid + std::string(8, '\0')}, {"DATA", data_body(6)}}),
         "ERROR: Invalid Grid Section.", 12},
        {"grid section cut short", s7_file({{"GRID", grid.substr(0, 40)}}, 0, 72),
         "ERROR: Invalid Grid Section.", 12},
        {"zero rows", s7_file({{"GRID", grid_body(0, 3)}, {"DATA", ""}}), "ERROR: Invalid Grid Section.", 12},
        {"data longer than the nodes", s7_file({{"GRID", grid}, {"DATA", data_body(7)}}),
         "ERROR: Invalid Data Section.", 92},
        {"data shorter than the nodes", s7_file({{"GRID", grid}, {"DATA", data_body(5)}}),
         "ERROR: Invalid Data Section.", 92},
        {"data length beyond the file", s7_file({{"GRID", grid}, {"DATA", data_body(3)}}, 1, 48),
         "ERROR: Invalid Data Section.", 92},
        {"huge counts", s7_file({{"GRID", grid_body(1 << 30, 1 << 30)}, {"DATA", data_body(2)}}),
         "ERROR: Invalid Data Section.", 92},
        {"unknown tag", s7_file({{"GRID", grid}, {"XXXX", ""}}),
         "f.grd - The data in this Surfer 7/8 file has been corrupted.", 92},
        {"FLTI beyond the file", s7_file({{"GRID", grid}, {"FLTI", "abc"}}, 1, 100),
         "f.grd - The data in this Surfer 7/8 file has been corrupted.", 92},
    };
    // The bytes in memory, and the same bytes as a file read in pieces.
    for (const auto& c : cases) {
        const std::string file = folder + "f.grd";
        test_env::write_file(file, c.bytes);
        for (const bool from_file : {false, true}) {
            TSurfer7_grid g;
            const auto r = from_file ? g.read_file(file) : g.read_bytes(c.bytes, "f.grd");
            const std::string name = from_file ? file : "f.grd";
            ASSERT_FALSE(r.ok()) << c.what << (from_file ? " (file)" : "");
            EXPECT_EQ(r.error.code, io_error_code::bad_format) << c.what;
            std::string message = c.message;
            // Messages that begin with the file name carry it in front, and for a file read from
            // disk that is the full path. The ones that begin with ERROR have the name put before
            // the offset instead, as in "(f.grd, at byte offset 12)".
            if (message.rfind("f.grd", 0) == 0) message.replace(0, 5, name);
            const std::string place = c.message.rfind("ERROR", 0) == 0 ? name + ", " : "";
            EXPECT_EQ(r.error.text, message + " (" + place + "at byte offset " + std::to_string(c.offset) + ")")
                << c.what;
            // A failed read leaves no partly filled nodes behind, even when the GRID section
            // before the fault was sound.
            EXPECT_TRUE(g.nodes.empty()) << c.what;
        }
    }
}

// A grid large enough to be read on several threads, with a last band of
// rows shorter than the others and a FLTI section before the nodes: the
// nodes of the file and of its bytes are those a plain walk of the file's
// rows gives, and the blanks become nulls at the same nodes.
TEST_F(Surfer7Grid, LargeGridReadsNodeForNodeAsThePlainRowWalk)
{
    // 301 * 517 = 155,617 nodes, about 1.2 MB. The two counts differ so that exchanged rows and
    // columns cannot go unnoticed.
    const int32_t ncols = 301, nrows = 517;
    std::string data;
    data.reserve(std::size_t(ncols) * nrows * 8);
    // j stays below 1000, so a value that is not blank names its column and row, and a node put in
    // the wrong place shows up. The eighths are exact in binary. The blanks run slantwise through
    // the grid, two or three to a row.
    for (int32_t j = 0; j < nrows; ++j)
        for (int32_t i = 0; i < ncols; ++i)
            put(data, (i * 7 + j * 3) % 101 == 0 ? SURFER_BLANK : i * 1000.0 + j + 0.125 * ((i ^ j) & 7));
    const std::string bytes =
        s7_file({{"GRID", grid_body(nrows, ncols)}, {"FLTI", std::string(20, 'f')}, {"DATA", data}});
    const std::string file = folder + "large.grd";
    test_env::write_file(file, bytes);

    // The plain walk: row j, column i is the (j * ncols + i)th value.
    const auto node = [&](int32_t i, int32_t j) {
        double v = 0;
        // Copied out with memcpy because the string's bytes need not be aligned for a double.
        std::memcpy(&v, data.data() + (std::size_t(j) * ncols + std::size_t(i)) * 8, 8);
        return v;
    };
    for (const bool from_file : {false, true}) {
        TSurfer7_grid g;
        const auto r = from_file ? g.read_file(file) : g.read_bytes(bytes, "large.grd");
        ASSERT_TRUE(r.ok()) << r.error.text;
        ASSERT_TRUE(r.value);
        ASSERT_EQ(g.nodes.size(), std::size_t(ncols));
        // Differences are counted and checked once, so a misread band gives one number and not
        // thousands of failures. The comparison is by bytes, before the blanks are converted.
        int32_t differing = 0;
        for (int32_t i = 0; i < ncols; ++i) {
            ASSERT_EQ(g.nodes[std::size_t(i)].size(), std::size_t(nrows));
            for (int32_t j = 0; j < nrows; ++j)
                if (std::memcmp(&g.nodes[std::size_t(i)][std::size_t(j)], &data[(std::size_t(j) * ncols + i) * 8], 8))
                    ++differing;
        }
        EXPECT_EQ(differing, 0) << (from_file ? "file" : "bytes");
        g.blank_to_null(N);
        int32_t nulls = 0, wrong = 0;
        for (int32_t i = 0; i < ncols; ++i)
            for (int32_t j = 0; j < nrows; ++j) {
                // Taken from the file's own data and not from the grid, so a blank converted at
                // the wrong node and a blank left unconverted both count as wrong.
                const bool blank = node(i, j) == SURFER_BLANK;
                nulls += blank;
                wrong += g.nodes[std::size_t(i)][std::size_t(j)] != (blank ? N : node(i, j));
            }
        // Makes sure that the data did contain blanks; without them the check of the conversion
        // would prove nothing.
        EXPECT_GT(nulls, 0);
        EXPECT_EQ(wrong, 0) << (from_file ? "file" : "bytes");
    }
}

} // namespace
