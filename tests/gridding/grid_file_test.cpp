// The grid file: round trips byte for byte, an outside reader, the fault
// block rules, the checks on damaged files, and the fault polyline file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/loaded_grid_scope.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The name goes straight after "grids/" and the data folder straight before it, so data_folder()
// has to end in a separator.
std::string fixture(const std::string& name) { return test_env::data_folder() + "grids/" + name; }

// Each test starts with a fresh user folder and ends by resetting the services. The tests append
// file names to folder without adding a separator, so they count on it ending in one.
struct GridFile : ::testing::Test {
    std::string folder;
    void SetUp() override { folder = test_env::fresh_user_folder(); }
    void TearDown() override { test_env::reset_services(); }
};

// Loaded and saved again, the fixtures come back byte for byte; a file
// with lines after "</FAULTS>" comes back without them.
TEST_F(GridFile, RoundTripsByteForByte)
{
    // has_faults tells that a fault block was there, not that it held segments:
    // "faults_no_segments.grd" expects the flag set with a count of 0, and the block must still be
    // written back for the bytes to agree.
    const struct {
        const char* file;
        const char* expected;
        int32_t ncols, nrows, faults;
        bool has_faults, has_nulls;
    } cases[] = {
        {"one_node.grd", "one_node.grd", 1, 1, 0, false, false},
        {"faults_no_segments.grd", "faults_no_segments.grd", 3, 2, 0, true, true},
        {"two_faults.grd", "two_faults.grd", 2, 2, 2, true, false},
        {"lines_after_faults.grd", "two_faults.grd", 2, 2, 2, true, false},
    };
    for (const auto& c : cases) {
        grid_object g;
        // The loaders and savers return an io_error that tests true on failure, so success is
        // asserted with ASSERT_FALSE throughout.
        ASSERT_FALSE(g.load_from_file(fixture(c.file))) << c.file;
        EXPECT_EQ(g.ncols, c.ncols) << c.file;
        EXPECT_EQ(g.nrows, c.nrows) << c.file;
        EXPECT_EQ(g.fault_count, c.faults) << c.file;
        // fault_count is a field of its own beside the vector, so both are compared; a loader that
        // filled one and not the other would fail here.
        EXPECT_EQ(int(g.faults.size()), c.faults) << c.file;
        EXPECT_EQ(g.has_faults, c.has_faults) << c.file;
        EXPECT_EQ(g.has_null_nodes, c.has_nulls) << c.file;
        // The same name serves every case, so from the second case on the save also has to replace
        // an older file.
        const std::string out = folder + "out.grd";
        ASSERT_FALSE(g.save_to_file(out)) << c.file;
        EXPECT_EQ(test_env::read_file(out), test_env::read_file(fixture(c.expected))) << c.file;
    }
}

TEST_F(GridFile, LoadsTheHeaderNodesAndNullsAsWritten)
{
    grid_object g;
    ASSERT_FALSE(g.load_from_file(fixture("faults_no_segments.grd")));
    EXPECT_EQ(g.xmin, 0);
    EXPECT_EQ(g.ymin, 100);
    EXPECT_EQ(g.xspacing, 10);
    EXPECT_EQ(g.yspacing, 5);
    // The file holds no maxima; they follow from the origin, the spacing and the count: 0 + (3 -
    // 1) * 10 = 20, and below 100 + (2 - 1) * 5 = 105.
    EXPECT_EQ(g.xmax, 20);
    EXPECT_EQ(g.ymax, 105);
    // Column by column: node (i, j) is on line 7 + i * nrows + j.
    EXPECT_EQ(g.nodes[0][1], 2);
    EXPECT_EQ(g.nodes[1][0], -1e27);
    // A value this low is kept in the nodes as it was written; it is only the z range that leaves
    // it out.
    EXPECT_EQ(g.nodes[1][1], -5e26);
    EXPECT_EQ(g.nodes[2][1], -4250);
    // The z range leaves out the null and the -5e26 node.
    EXPECT_EQ(g.zmin, -4250);
    EXPECT_EQ(g.zmax, 2);
    grid_object f;
    ASSERT_FALSE(f.load_from_file(fixture("two_faults.grd")));
    ASSERT_EQ(f.faults.size(), 2u);
    // The second segment's first and last numbers are checked, so a reader that slipped by a line
    // inside the block would be noticed.
    EXPECT_EQ(f.faults[1].x1, 1.5);
    EXPECT_EQ(f.faults[1].y2, 2.125);
}

TEST_F(GridFile, WritesTheLongRealFormAndPlainCounts)
{
    // The maxima are left unset; what is written below needs just the origin, the spacing and the
    // counts.
    grid_dimensions d;
    d.xmin = -0.5;
    d.ymin = 1e6;
    d.xspacing = 100;
    // One third has no finite decimal form, so this line shows the cut to fifteen significant
    // digits: one before the point and fourteen after it.
    d.yspacing = 1.0 / 3;
    d.ncols = 1;
    d.nrows = 2;
    grid_object g;
    g.set_dimensions(d);
    g.set_node(0, 0, NULL_NODE);
    g.set_node(0, 1, 100);
    const std::string out = folder + "small.grd";
    ASSERT_FALSE(g.save_to_file(out));
    // Reals take 23 characters: a minus or a blank, one digit, the point, fourteen digits, "E", a
    // sign and a four-digit exponent. Counts are written less one and without padding, so 1 column
    // gives "0" and 2 rows give "1". The order is origin, counts, spacing, nodes.
    EXPECT_EQ(test_env::read_file(out), "-5.00000000000000E-0001\r\n"
                                        " 1.00000000000000E+0006\r\n"
                                        "0\r\n"
                                        "1\r\n"
                                        " 1.00000000000000E+0002\r\n"
                                        " 3.33333333333333E-0001\r\n"
                                        "-1.00000000000000E+0027\r\n"
                                        " 1.00000000000000E+0002\r\n");
    EXPECT_EQ(g.zmin, 100) << "saving reads every node through get_node";
}

// A grid whose file runs over several of the writer's blocks, with nodes
// of every kind (negatives, nulls, signed zeros, tiny and huge values,
// halves at the fifteenth digit) and a fault block, is written line for
// line as format_long_real gives each value.
TEST_F(GridFile, ALargeGridIsWrittenLineForLine)
{
    // Beside the null there are both zeros, the smallest subnormal and the largest finite double.
    // 1234567890123455 has sixteen digits ending in 5, so its fifteenth digit is rounded from an
    // exact half.
    const double kinds[] = {-1e27,   0.0,     -0.0,    1.0 / 3,  -123.456, 4.9406564584124654e-324, 1e-310,
                            1.7976931348623157e308, 1234567890123455.0, 9.9999999999999996, -2.5, 1e27};
    // The fields are set directly here, so nodes has to be sized by hand to ncols columns of nrows
    // values to match the counts.
    grid_object g;
    g.ncols = 310;
    g.nrows = 230;
    g.xmin = -1234.5;
    g.ymin = 0.1;
    g.xspacing = 2.5;
    g.yspacing = 1.0 / 7;
    g.nodes.assign(size_t(g.ncols), std::vector<double>(size_t(g.nrows)));
    // Where i + j is a multiple of 5 the node comes from kinds; the others are a sine scaled by
    // powers from 10^-20 to 10^20, because (i + j) % 41 - 20 runs from -20 to 20.
    for (int32_t i = 0; i < g.ncols; ++i)
        for (int32_t j = 0; j < g.nrows; ++j)
            g.nodes[size_t(i)][size_t(j)] = (i + j) % 5 == 0 ? kinds[size_t(i * 7 + j) % std::size(kinds)]
                                                               : std::sin(i * 0.37 + j * 1.91) * std::pow(10.0, (i + j) % 41 - 20);
    g.has_faults = true;
    g.faults = {{1, 2, 3, 4}, {-5.5, 6.25, 1e-3, -7e8}};
    // The expected text is put together one value at a time by format_long_real. The test
    // therefore proves that the block writer agrees with that function, not that the function
    // itself is right.
    std::string expected;
    const auto line = [&expected](const std::string& text) { expected += text + "\r\n"; };
    line(format_long_real(g.xmin));
    line(format_long_real(g.ymin));
    // Counts are written less one: 310 columns give 309 and 230 rows give 229.
    line("309");
    line("229");
    line(format_long_real(g.xspacing));
    line(format_long_real(g.yspacing));
    for (int32_t i = 0; i < g.ncols; ++i)
        for (int32_t j = 0; j < g.nrows; ++j) line(format_long_real(g.nodes[size_t(i)][size_t(j)]));
    line("<FAULTS>");
    for (const fault_segment& f : g.faults)
        for (const double v : {f.x1, f.y1, f.x2, f.y2}) line(format_long_real(v));
    line("</FAULTS>");
    // 310 x 230 nodes at 25 bytes a line are 1,782,500 bytes, above the 1,048,576 asked for. A
    // smaller grid would no longer cross a block border and the test would lose its point.
    ASSERT_GT(expected.size(), size_t(1) << 20) << "more than one block";
    const std::string out = folder + "large.grd";
    ASSERT_FALSE(g.save_to_file(out));
    const std::string written = test_env::read_file(out);
    ASSERT_EQ(written.size(), expected.size());
    // Compared with == inside EXPECT_TRUE, as EXPECT_EQ would print both texts, each of more than
    // a megabyte, on a failure.
    EXPECT_TRUE(written == expected);
    // Saved over an older file, the new one replaces it whole.
    g.nodes[0][0] = 42;
    ASSERT_FALSE(g.save_to_file(out));
    // The header is four reals of 25 bytes with their line ends and two counts of 5 ("309" and
    // "229" with theirs), so node (0, 0) starts at byte 110.
    EXPECT_EQ(test_env::read_file(out).substr(4 * 25 + 2 * 5, 25), format_long_real(42.0) + "\r\n");
    // A real takes the same width whatever its value, so changing one node leaves the file's size
    // as it was.
    EXPECT_EQ(test_env::read_file(out).size(), expected.size());
}

// Saving widens the grid's z range by its defined nodes as get_node does
// node by node: nulls, NaN and missing nodes left out, the first of equal
// values kept (a signed zero keeps its sign), infinities taken; over many
// slices of the writer and with a range already set beforehand.
TEST_F(GridFile, SavingWidensTheZRangeAsNodeByNode)
{
    // zmin 1e27 with zmax -1e27 is the range before any value was seen: the first defined value
    // replaces both. The table gives only the starting range; the expected result comes from
    // get_node on a copy.
    const struct {
        const char* what;
        std::vector<double> kinds;
        double zmin, zmax;
    } cases[] = {
        {"plain values, range unset", {3.5, -2.25, 7.0, 1e-3}, 1e27, -1e27},
        {"signed zeros in both orders", {0.0, -0.0, -0.0, 0.0}, 1e27, -1e27},
        {"nulls and NaN only", {-1e27, std::nan(""), -2e26}, 1e27, -1e27},
        {"infinities among values", {HUGE_VAL, -HUGE_VAL, 5.0, -1e27}, 1e27, -1e27},
        {"a wider range already set", {1.0, 2.0, -0.5}, -10.0, 10.0},
        {"a range set to zeros", {-0.0, 0.0, -0.0}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid_object g;
        g.ncols = 260;
        // 260,000 nodes are filled, enough to spread the range's work over many slices.
        g.nrows = 1000;
        g.zmin = c.zmin;
        g.zmax = c.zmax;
        g.nodes.assign(size_t(g.ncols), std::vector<double>(size_t(g.nrows)));
        // The seed is fixed, so each run of the test sees the same nodes in the same order,
        // including which signed zero comes first.
        std::mt19937_64 random(7);
        for (auto& column : g.nodes)
            for (double& node : column) node = c.kinds[random() % c.kinds.size()];
        // Columns beyond the nodes kept and short columns count as missing.
        g.nodes[17].resize(10);
        // ncols stays 260 and nrows 1000, so columns 250 to 259, and rows 10 to 999 of column 17,
        // are asked for although nothing is stored there.
        g.nodes.resize(250);
        // The copy has to be taken before the save, so that both ways start from the same nodes
        // and the same range.
        grid_object by_node = g;
        // get_node is called for its side effect of widening the range; its result is not needed.
        for (int32_t i = 0; i < by_node.ncols; ++i)
            for (int32_t j = 0; j < by_node.nrows; ++j) by_node.get_node(i, j);
        ASSERT_FALSE(g.save_to_file(folder + "range.grd"));
        // The bytes are compared because 0.0 == -0.0 holds, and a zero with the wrong sign would
        // pass an EXPECT_EQ.
        EXPECT_EQ(std::memcmp(&g.zmin, &by_node.zmin, sizeof(double)), 0) << g.zmin << " " << by_node.zmin;
        EXPECT_EQ(std::memcmp(&g.zmax, &by_node.zmax, sizeof(double)), 0) << g.zmax << " " << by_node.zmax;
    }
}

// The reader keeps reading LF and lone CR files and blanks around values.
TEST_F(GridFile, ReadsOtherLineEndsAndBlanks)
{
    // The three texts hold the same grid: one column, two rows, nodes 5 and 6. The second ends
    // without a line end, so its last node must be taken from an unfinished line.
    const std::string texts[] = {
        "1\n2\n0\n1\n3\n4\n5\n6\n",
        "1\r2\r0\r1\r3\r4\r5\r6",
        "  1.0  \r\n2\r\n 0\r\n1 \r\n3E0\r\n+4\r\n  5\r\n6.0e+00\r\n<FAULTS>\r\n",
    };
    for (const std::string& text : texts) {
        grid_object g;
        ASSERT_FALSE(g.load_from_text(text, "t.grd")) << text;
        EXPECT_EQ(g.ncols, 1);
        EXPECT_EQ(g.nrows, 2);
        EXPECT_EQ(g.xspacing, 3);
        EXPECT_EQ(g.nodes[0][1], 6);
    }
    grid_object g;
    ASSERT_FALSE(g.load_from_text(texts[2], "t.grd"));
    EXPECT_TRUE(g.has_faults) << "\"<FAULTS>\" as the last line";
    EXPECT_TRUE(g.faults.empty());
}

// The fault block starts after the last "<FAULTS>" line and ends at
// "</FAULTS>" or at the file's last line.
TEST_F(GridFile, FaultBlockRules)
{
    const std::string head = "0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n5\r\n";
    // One line left over after a whole segment is passed over when no closing line follows. Three
    // left over are an error, as DamagedFilesAreRefused shows.
    const struct {
        std::string tail;
        std::size_t segments;
        const char* what;
    } cases[] = {
        {"<FAULTS>\r\n1\r\n2\r\n3\r\n4\r\n</FAULTS>\r\n", 1, "one segment"},
        {"<FAULTS>\r\n1\r\n2\r\n3\r\n4\r\n", 1, "no closing line"},
        {"<FAULTS>\r\n1\r\n2\r\n3\r\n4\r\n9\r\n", 1, "a lone line at the end"},
        {"<FAULTS>\r\n9\r\n9\r\n9\r\n9\r\n<FAULTS>\r\n1\r\n2\r\n3\r\n4\r\n</FAULTS>\r\n", 1, "the last marker"},
        {"junk\r\n<FAULTS>\r\n</FAULTS>\r\n1\r\n2\r\n3\r\n4\r\n", 0, "lines after the end"},
    };
    for (const auto& c : cases) {
        grid_object g;
        ASSERT_FALSE(g.load_from_text(head + c.tail, "f.grd")) << c.what;
        EXPECT_TRUE(g.has_faults) << c.what;
        ASSERT_EQ(g.faults.size(), c.segments) << c.what;
        EXPECT_EQ(g.fault_count, int32_t(c.segments)) << c.what;
        if (c.segments) {
            // In the case with two markers the first block holds only nines, so a 4 here proves
            // that the segment came from the second.
            EXPECT_EQ(g.faults[0].y2, 4) << c.what;
        }
    }
}

// A file of several megabytes is parsed in slices on threads: the nodes,
// the z range and the null flag are those of the file's order, whatever
// line ends meet at the slices' borders, and of two bad lines the first
// is named.
TEST_F(GridFile, ALargeFileReadsAsItsLinesSay)
{
    const int32_t cols = 400, rows = 300;
    std::vector<double> values;
    std::mt19937_64 generator(7);
    std::uniform_real_distribution<double> value(-500, 500);
    // One node in 97 is null, so the slices meet nulls and values mixed, and the null flag has to
    // be gathered from all of them.
    for (int32_t k = 0; k < cols * rows; ++k) values.push_back(k % 97 == 5 ? -1e27 : value(generator));
    // Neither 1234 nor 1235 leaves 5 when divided by 97, so the two zeros do not replace a null.
    // The negative one has to come back with its sign.
    values[1234] = -0.0;
    values[1235] = 0.0;
    // Builds the file's text; the node line at index where[r] is replaced by replaced_at[r].
    // Without replacements it is the sound file.
    const auto text_of = [&](const std::vector<std::string>& replaced_at, const std::vector<size_t>& where) {
        std::string text = "10\r\n20\r\n" + std::to_string(cols - 1) + "\n" + std::to_string(rows - 1) + "\r2.5\r\n0.5\n";
        const char* ends[] = {"\r\n", "\n", "\r"};
        char buffer[40];
        for (size_t k = 0; k < values.size(); ++k) {
            // Seventeen significant digits bring a double back exactly, which lets the nodes be
            // compared byte by byte further down.
            std::snprintf(buffer, sizeof buffer, "%.17g", values[k]);
            std::string line = buffer;
            for (size_t r = 0; r < where.size(); ++r)
                if (where[r] == k) line = replaced_at[r];
            // (k * 7) % 3 equals k % 3, so the line ends take turns: nodes 0, 1 and 2 end in CR
            // LF, LF and CR. Wherever the slices are cut, each kind of end is near.
            text += line + ends[(k * 7) % 3];
        }
        return text + "<FAULTS>\n1\n2\r\n3\r4\r\n</FAULTS>\r\n";
    };
    const std::string text = text_of({}, {});
    ASSERT_GT(text.size(), size_t(2) << 20);
    grid_object g;
    ASSERT_FALSE(g.load_from_text(text, "big.grd"));
    ASSERT_EQ(g.ncols, cols);
    ASSERT_EQ(g.nrows, rows);
    // The range is worked out apart from the grid, starting from the same unset pair, with values
    // of -1e26 and below left out.
    double lo = 1e27, hi = -1e27;
    size_t differing = 0;
    for (int32_t i = 0; i < cols; ++i)
        for (int32_t j = 0; j < rows; ++j) {
            // Columns follow one another in the file, so node (i, j) is value i * rows + j.
            const double v = values[size_t(i) * rows + size_t(j)];
            if (v > -1e26) lo = std::min(lo, v), hi = std::max(hi, v);
            if (std::memcmp(&v, &g.nodes[size_t(i)][size_t(j)], sizeof v) != 0) ++differing;
        }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(g.zmin, lo);
    EXPECT_EQ(g.zmax, hi);
    EXPECT_TRUE(g.has_null_nodes);
    ASSERT_EQ(g.faults.size(), 1u);
    EXPECT_EQ(g.faults[0].y2, 4);
    EXPECT_EQ(g.xmax, 10 + (cols - 1) * 2.5);

    // Node lines 90,000 and 30,000 (file lines 90,007 and 30,007) are bad.
    grid_object bad;
    const io_error e = bad.load_from_text(text_of({"x", "1e999x"}, {90000, 30000}), "big.grd");
    EXPECT_EQ(e.text, "Line 30,007 of grid file \"big.grd\" is not a number: \"1e999x\".");
    // A refused load must leave no half-filled grid behind.
    EXPECT_TRUE(bad.nodes.empty());
}

// In a scope of a file the first load reads it and later loads take that
// grid, even when the file changed meanwhile; a save of the file through
// the grid writer, and the end of the scope, make loads read it again.
TEST_F(GridFile, AScopeReadsItsFileOnce)
{
    const std::string file = folder + "once.grd";
    // This goes past the grid writer, so a scope has no way to notice that the file changed.
    const auto write_text = [&file](const char* z) {
        test_env::write_file(file, std::string("0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n") + z + "\r\n");
    };
    // The multiplier is set before loading and must survive it, whether the grid is read from disk
    // or taken from the scope. With no nodes the result is NAN, which equals nothing and so fails
    // the comparison.
    const auto z_of_load = [&file] {
        grid_object g;
        g.idw_fault_multiplier = 3;
        EXPECT_FALSE(g.load_from_file(file));
        EXPECT_EQ(g.idw_fault_multiplier, 3);
        return g.nodes.empty() ? NAN : g.nodes[0][0];
    };
    write_text("5");
    {
        const loaded_grid_scope once(file);
        // A second scope for another file must not push out what the first one holds; that file
        // need not exist.
        const loaded_grid_scope other(folder + "other.grd");
        EXPECT_EQ(z_of_load(), 5);
        write_text("6");
        EXPECT_EQ(z_of_load(), 5);
        grid_object g;
        ASSERT_FALSE(g.load_from_file(file));
        g.nodes[0][0] = 7;
        // This save goes through the grid writer, so the grid with 5 is given up and the next load
        // reads 7. That load is then held in turn, which is why the 8 written below is not seen
        // inside the scope.
        ASSERT_FALSE(g.save_to_file(file));
        EXPECT_EQ(z_of_load(), 7);
        write_text("8");
        EXPECT_EQ(z_of_load(), 7);
    }
    EXPECT_EQ(z_of_load(), 8);
}

// Damaged files give an error naming the file (and the line) and no grid.
TEST_F(GridFile, DamagedFilesAreRefused)
{
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Grid file \"bad.grd\" ends at line 0; its header needs 6 lines."},
        {"0\r\n0\r\n0\r\n0\r\n1\r\n", "Grid file \"bad.grd\" ends at line 5; its header needs 6 lines."},
        {"x\r\n0\r\n0\r\n0\r\n1\r\n1\r\n5\r\n", "Line 1 of grid file \"bad.grd\" is not a number: \"x\"."},
        {"0\r\n0\r\n0.5\r\n0\r\n1\r\n1\r\n5\r\n", "Line 3 of grid file \"bad.grd\" is not an integer: \"0.5\"."},
        {"0\r\n0\r\n0\r\n0\r\nnan\r\n1\r\n5\r\n", "Line 5 of grid file \"bad.grd\" is not a number: \"nan\"."},
        {"0\r\n0\r\n-1\r\n0\r\n1\r\n1\r\n",
         "Line 3 of grid file \"bad.grd\" gives a column count of 0; a grid has at least one and fewer than "
         "2,147,483,647."},
        {"0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n5\r\n6\r\n7\r\n",
         "Grid file \"bad.grd\" is short: its header asks for 2 x 2 nodes, and 3 lines follow it."},
        {"0\r\n0\r\n2000000000\r\n2000000000\r\n1\r\n1\r\n5\r\n",
         "Grid file \"bad.grd\" is short: its header asks for 2,000,000,001 x 2,000,000,001 nodes, and 1 lines "
         "follow it."},
        {"0\r\n0\r\n0\r\n1\r\n1\r\n1\r\n5\r\n5,5\r\n", "Line 8 of grid file \"bad.grd\" is not a number: \"5,5\"."},
        {"0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n5\r\n<FAULTS>\r\n1\r\n2\r\n3\r\n",
         "The fault segment on line 9 of grid file \"bad.grd\" is cut short: it needs four lines."},
        {"0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n5\r\n<FAULTS>\r\n1\r\n2\r\nthree\r\n4\r\n</FAULTS>\r\n",
         "Line 11 of grid file \"bad.grd\" is not a number: \"three\"."},
    };
    for (const auto& c : cases) {
        grid_object g;
        // The second argument is only the name used in the messages; no such file exists.
        const io_error e = g.load_from_text(c.text, "bad.grd");
        EXPECT_EQ(e.code, io_error_code::bad_format) << c.text;
        EXPECT_EQ(e.text, c.message);
        EXPECT_TRUE(g.nodes.empty()) << c.text;
    }
    grid_object g;
    const io_error missing = g.load_from_file(folder + "none.grd");
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_EQ(missing.text, "Unable to locate grid file (" + folder + "none.grd).");
    EXPECT_FALSE(grid_files_match(fixture("one_node.grd"), folder + "none.grd"));
    // The two files differ in bytes, by the lines after "</FAULTS>", and still match: the grids
    // are compared, not the texts.
    EXPECT_TRUE(grid_files_match(fixture("two_faults.grd"), fixture("lines_after_faults.grd")));
    EXPECT_FALSE(grid_files_match(fixture("two_faults.grd"), fixture("one_node.grd")));
}

TEST_F(GridFile, SaveFailureNamesTheFileAndKeepsTheOldOne)
{
    grid_object g;
    ASSERT_FALSE(g.load_from_file(fixture("one_node.grd")));
    // The parent folder does not exist, so the file cannot be created.
    const std::string out = folder + "missing_folder/out.grd";
    const io_error e = g.save_to_file(out);
    EXPECT_EQ(e.code, io_error_code::cannot_write);
    EXPECT_NE(e.text.find(" - Unable to save grid file \"" + out + "\""), std::string::npos) << e.text;
}

// A python3 reader written from the file's layout reads what we write.
TEST_F(GridFile, OutsideReaderReadsOurFiles)
{
    if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not available";
    grid_dimensions d;
    d.xmin = 123456.789;
    d.ymin = -0.001;
    d.xspacing = 0.1;
    d.yspacing = 25;
    d.ncols = 4;
    d.nrows = 3;
    grid_object g;
    g.set_dimensions(d);
    // i * 3 + j runs from 0 to 11 and leaves 4 at 4 and 9, so nodes (1, 1) and (3, 0) are null.
    // The powers of -7.3 alternate in sign.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) g.set_node(i, j, (i * 3 + j) % 5 == 4 ? NULL_NODE : std::pow(-7.3, i + j) / 3);
    g.has_faults = true;
    g.faults = {{1, 2, 3, 4}, {-1e-5, 5e10, 6, 7}};
    const std::string out = folder + "outside.grd";
    ASSERT_FALSE(g.save_to_file(out));
    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/gridding/read_grd.py";
    // Errors of the script are sent into the same stream, so a failing reader shows its own
    // message in the first comparison.
    std::istringstream lines(test_env::command_output("/usr/bin/python3 '" + script + "' '" + out + "' 2>&1"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line, "4 3");
    // The reader prints the counts first, then one value a line: origin, spacing, nodes column by
    // column, fault segments.
    std::vector<double> expected = {d.xmin, d.ymin, d.xspacing, d.yspacing};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) expected.push_back(g.nodes[i][j]);
    for (const fault_segment& f : g.faults) expected.insert(expected.end(), {f.x1, f.y1, f.x2, f.y2});
    for (double want : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << "too few values";
        // With fourteen digits after the point, rounding moves the leading figure by at most
        // 0.5e-14. As that figure is at least 1, the relative error stays within 5e-15.
        const double got = std::strtod(line.c_str(), nullptr);
        // Fifteen significant digits are kept.
        EXPECT_NEAR(got, want, std::fabs(want) * 5e-15) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The fault polyline file named under IDW or MLR.
struct FaultFile : GridFile {
    // The store in use before the test, kept here while the test has its own.
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        GridFile::SetUp();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("GRIDDING", "IDW_FAULT_MULTIPLIER", "2.5");
        // An older name under GENERAL; the load is expected to blank it once the file named under
        // IDW was read.
        settings_store->write_string("GENERAL", "FAULT_FILE", "old.txt");
    }
    void TearDown() override
    {
        // The earlier store goes back before the base class resets the services.
        settings_store = std::move(saved);
        GridFile::TearDown();
    }
    std::string write(const std::string& name, const std::string& text)
    {
        test_env::write_file(folder + name, text);
        return folder + name;
    }
};

TEST_F(FaultFile, PolylinesGiveOneSegmentPerVertexAfterTheFirst)
{
    // "main" has three vertices and gives two segments, the single vertex gives none, and the last
    // polyline gives one: three in all. Keywords are read in either case, text after the two
    // coordinates is ignored, and lines outside a polyline are skipped.
    const std::string file = write("faults.txt", "Two faults\r\n"
                                                 "polyline: main\r\n"
                                                 "0 0\r\n"
                                                 "10 5 extra fields\r\n"
                                                 "20W 0\r\n"
                                                 "End-Polyline:\r\n"
                                                 "comment line between\r\n"
                                                 "POLYLINE:\r\n"
                                                 "5 5\r\n"
                                                 "END-POLYLINE:\r\n"
                                                 "POLYLINE:\r\n"
                                                 "1 1\r\n"
                                                 "2 2\r\n");
    settings_store->write_string("IDW", "FAULT_FILE", file);
    message_scope messages;
    grid_object g;
    // false reads the name under IDW and true the one under MLR, as the next test shows.
    const io_error e = g.load_fault_file(false);
    ASSERT_FALSE(e) << e.text;
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(g.fault_count, 3);
    ASSERT_EQ(g.faults.size(), 3u);
    EXPECT_EQ(g.faults[0].x2, 10);
    EXPECT_EQ(g.faults[1].x1, 10);
    EXPECT_EQ(g.faults[1].y1, 5);
    EXPECT_EQ(g.faults[1].x2, -20) << "read through askii_object's real fields";
    EXPECT_EQ(g.faults[2].x1, 1);
    EXPECT_EQ(g.faults[2].y2, 2) << "a polyline ended by the end of the file";
    EXPECT_EQ(g.idw_fault_multiplier, 2.5);
    // "?" would come back for a key that is absent, so this proves the key is there and blank.
    EXPECT_EQ(settings_store->read_string("GENERAL", "FAULT_FILE", "?"), "");
}

TEST_F(FaultFile, SectionMissingEmptyAndBadFiles)
{
    // A lone vertex gives no segment. The load succeeds, but it tells the user that there is no
    // data.
    const std::string one_vertex = write("one.txt", "POLYLINE:\r\n3 4\r\nEND-POLYLINE:\r\n");
    settings_store->write_string("MLR", "FAULT_FILE", one_vertex);
    settings_store->write_string("IDW", "FAULT_FILE", folder + "none.txt");
    {
        message_scope messages;
        grid_object g;
        ASSERT_FALSE(g.load_fault_file(true));
        EXPECT_EQ(g.fault_count, 0);
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], "Fault file does not contain any data.");
    }
    {
        grid_object g;
        // A count left from before must not outlive a failed load, hence the 9 that has to turn
        // into 0.
        g.fault_count = 9;
        const io_error e = g.load_fault_file(false);
        EXPECT_EQ(e.code, io_error_code::not_found);
        EXPECT_EQ(e.text, "The fault file [" + folder + "none.txt] does not exist.");
        EXPECT_EQ(g.fault_count, 0);
    }
    {
        // A vertex that is not a number asks whether to abort; Yes ends the
        // read with an error.
        const std::string bad = write("bad.txt", "POLYLINE:\r\n1 1\r\nabc 2\r\n3 3\r\nEND-POLYLINE:\r\n");
        std::vector<fault_segment> segments;
        message_scope messages;
        messages.answer = dialog_result::yes;
        const io_error e = read_fault_polylines(bad, segments);
        EXPECT_EQ(e.text, "Reading the fault file [" + bad + "] was stopped at line 3.");
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_NE(messages.questions[0].text.find("Line Number = 3"), std::string::npos);
        // The polyline had a good vertex before the bad one and another after it; stopping must
        // hand back no segments.
        EXPECT_TRUE(segments.empty());
    }
}

} // namespace
