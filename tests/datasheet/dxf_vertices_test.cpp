// The DXF vertex scanner over small hand-written drawings: the points
// each entity gives, repeated points, decimation, a handle that looks
// like a group code, vertices that do not read, the grid growing by 100
// rows, the text file in a decimal-comma locale, and missing files. The
// same commands run on a drawing written by ezdxf and checked against
// ogrinfo in tests/e2e/conversions_test.py.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/computation_options.h"
#include "datasheet/conversions.h"
#include "core/datasheet_grid.h"
#include "datasheet/dxf_vertices.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

using rows_t = std::vector<std::string>;

// Group code and value lines of one entity.
std::string entity(const std::string& name, const std::vector<std::pair<int, std::string>>& pairs)
{
    std::string out = "  0\n" + name + "\n";
    // The code is padded to three columns, so 5 becomes "  5" and 10 becomes " 10". Pairs are
    // written in the order given, and codes may repeat: a lightweight polyline needs that, since
    // its points are successive 10 and 20 pairs.
    for (const auto& [code, value] : pairs) out += (code < 10 ? "  " : code < 100 ? " " : "") + std::to_string(code) + "\n" + value + "\n";
    return out;
}

// The coordinates pass through std::to_string, so 10 is written as "10.000000". Expected rows such
// as "10.0 5.0 0.0" therefore show the scanner's own number format and not an echo of the input
// text.
std::string line(double x1, double y1, double z1, double x2, double y2, double z2, const std::string& handle = "2A")
{
    auto t = [](double v) { return std::to_string(v); };
    return entity("LINE", {{5, handle}, {8, "0"}, {10, t(x1)}, {20, t(y1)}, {30, t(z1)}, {11, t(x2)}, {21, t(y2)},
                           {31, t(z2)}});
}

// Wraps the entities in an ENTITIES section closed by ENDSEC and EOF. A few cases pass bare text
// instead, to end the input right after an entity or in the middle of one.
std::string drawing(const std::string& entities)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + entities + "  0\nENDSEC\n  0\nEOF\n";
}

struct DxfVertices : sheet_fixture {
    // Collects the message boxes of one test. The list grows through the test, so a later check
    // has to count the earlier boxes too.
    message_scope messages;
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        // Binary mode keeps the line ends as given. The stream is a temporary, so the file is
        // flushed and closed before the path is handed on.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string read(const std::string& path)
    {
        // Binary mode leaves the "\r\n" line ends visible to tests that compare the whole file.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The points of the drawing as "x y z" lines of the text file.
    rows_t points(const std::string& dxf, int interval = 1)
    {
        // The same two file names serve each call. A case that expects no rows would fail on the
        // text left by the case before it if the extraction did not start its output anew.
        const std::string in = write("in.dxf", dxf);
        const std::string out = folder + "/out.txt";
        // With a null grid and the flag set to true the points go to the text file. After the
        // interval come the starting row and then the Z, Y and X columns, in that reversed order.
        const dxf_extraction_result r =
            extract_dxf_vertices(nullptr, in, true, interval, 1, 3, 2, 1, ' ', out, program_run_context());
        EXPECT_TRUE(r.ok);
        rows_t rows;
        std::istringstream text(read(out));
        for (std::string l; std::getline(text, l);) {
            // The text file ends its lines with "\r\n" and getline removes just the "\n", so the
            // "\r" has to go before the rows are compared.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            rows.push_back(l);
        }
        return rows;
    }
};

TEST_F(DxfVertices, EachEntityGivesItsPoints)
{
    // The elevation, code 38, stands once ahead of the points and becomes the Z of all three. Code
    // 90 gives the vertex count.
    const std::string lw = entity("LWPOLYLINE", {{5, "3F"}, {90, "3"}, {38, "7.5"}, {10, "1"}, {20, "2"}, {10, "3"},
                                                 {20, "4"}, {10, "5"}, {20, "6"}});
    // The second VERTEX has the X and Y of the first but Z 8 instead of 9, and is still dropped. A
    // repeat is judged by X and Y alone, and the Z of the first point stays.
    const std::string poly = entity("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}}) +
                             entity("VERTEX", {{10, "1"}, {20, "1"}, {30, "9"}}) +
                             entity("VERTEX", {{10, "1"}, {20, "1"}, {30, "8"}}) +
                             entity("VERTEX", {{10, "2"}, {20, "3"}, {30, "4"}}) + entity("SEQEND", {});
    struct row {
        const char* name;
        std::string dxf;
        int interval;
        rows_t want;
    };
    const row rows[] = {
        {"one line", drawing(line(0, 0, 0, 10, 5, 0)), 1, {"0.0 0.0 0.0", "10.0 5.0 0.0"}},
        // A handle 31 is a value, not the group code that ends the line.
        {"handle 31", drawing(line(1, 2, 3, 4, 5, 6, "31")), 1, {"1.0 2.0 3.0", "4.0 5.0 6.0"}},
        {"polyline: the repeated vertex dropped, its own point not a vertex", drawing(poly), 1,
         {"1.0 1.0 9.0", "2.0 3.0 4.0"}},
        {"lwpolyline with its elevation, then a line", drawing(lw + line(8, 9, 1, 8, 9, 2)), 1,
         {"1.0 2.0 7.5", "3.0 4.0 7.5", "5.0 6.0 7.5", "8.0 9.0 1.0"}},
        {"lwpolyline without elevation at the end of the file",
         "  0\nLWPOLYLINE\n 10\n1.25\n 20\n-2.5\n 10\n3\n 20\n4\n", 1, {"1.25 -2.5 0.0", "3.0 4.0 0.0"}},
        {"geo point", "GEO_POINT\nX\n 12.5\nY\n-3\nZ\n100\n", 1, {"12.5 -3.0 100.0"}},
        {"geo point cut short", "GEO_POINT\nX\n12.5\nY\n", 1, {}},
        // A, B, C, D distinct: every second one, the first always.
        {"interval 2", drawing(entity("LWPOLYLINE", {{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "2"},
                                                     {10, "3"}, {20, "3"}})),
         2, {"0.0 0.0 0.0", "2.0 2.0 0.0"}},
        {"interval 2 does not count a repeated point",
         drawing(entity("LWPOLYLINE", {{10, "0"}, {20, "0"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"},
                                       {20, "2"}})),
         2, {"0.0 0.0 0.0", "2.0 2.0 0.0"}},
        {"keywords are case-sensitive and whole lines", drawing(entity("line", {{10, "1"}, {20, "1"}, {30, "1"},
                                                                                {31, "1"}}) +
                                                                "  0\n LINE\n 10\n1\n 31\n1\n"),
         1, {}},
        {"no entities", "", 1, {}},
    };
    // In the last interval case the points are 0, 0, 1, 2. The repeat goes first, leaving 0, 1, 2,
    // and every second one of those is 0 and 2. Had the repeat been counted, the result would be 0
    // and 1.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The helper also expects the extraction to succeed, so an empty drawing and a cut-off
        // GEO_POINT are successes with no points, not errors.
        EXPECT_EQ(points(r.dxf, r.interval), r.want);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(DxfVertices, VerticesThatDoNotReadAreSkippedAndCounted)
{
    test_env::status_capture status;
    // Of five pairs only 2, 2 survives. "abc" is no number, 1e400 overflows a double, and "inf"
    // and "nan" are not finite. One bad coordinate drops the whole vertex, which makes the four of
    // the status line.
    EXPECT_EQ(points(drawing(entity("LWPOLYLINE", {{10, "1"}, {20, "abc"}, {10, "2"}, {20, "2"}, {10, "1e400"},
                                                   {20, "0"}, {10, "inf"}, {20, "1"}, {10, "3"}, {20, "nan"}}))),
              (rows_t{"2.0 2.0 0.0"}));
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(),
                        "4 vertices whose coordinates do not read were skipped."),
              status.lines.end());
}

TEST_F(DxfVertices, TheGridGrowsByAHundredRowsWithItsMessage)
{
    // Six columns and four rows, so the last row index is 3. Five points from row 2 need rows 2 to
    // 6, and one growth by 100 gives 104 rows.
    datasheet_grid grid(6, 4);
    grid.SetCell(1, 1, "keep");
    test_env::status_capture status;
    std::string lw;
    for (int i = 0; i < 5; ++i) lw += " 10\n" + std::to_string(1000 * i) + "\n 20\n" + std::to_string(i) + ".5\n";
    const std::string in = write("grow.dxf", "  0\nLWPOLYLINE\n 38\n-2\n" + lw);
    // Row 2 is the starting row, and 5, 4, 3 are the Z, Y and X columns. The fourth point
    // therefore has its X of 3000 in column 3 of row 5.
    const dxf_extraction_result r =
        extract_dxf_vertices(&grid, in, false, 1, 2, 5, 4, 3, ' ', {}, program_run_context());
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(grid.RowCount(), 104);
    EXPECT_EQ(grid.Cell(1, 1), "keep");
    EXPECT_EQ(grid.Cell(3, 2), "0.0");
    // Grid cells carry the thousands separator, unlike the numbers of the text file.
    EXPECT_EQ(grid.Cell(3, 5), "3,000.0");
    EXPECT_EQ(grid.Cell(4, 6), "4.5");
    EXPECT_EQ(grid.Cell(5, 6), "-2.0");
    // Row 6 is one of the added rows. The extraction does not write row numbers into column 0 of
    // the rows it adds.
    EXPECT_EQ(grid.Cell(0, 6), "");
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), "Number of rows increased to 104."),
              status.lines.end());
    EXPECT_EQ(status.lines.front(), "Extracting lineation endpoints from " + in + " file ...");
}

TEST_F(DxfVertices, TheTextFileKeepsItsPointAndDelimiterInACommaLocale)
{
    // The separators are shared by the whole process, which is why the test sets the point and
    // comma again at its end.
    set_locale_separators({",", "."});
    const std::string in = write("line.dxf", drawing(line(1234.5, -0.25, 0, 2, 3, 4)));
    settings_store->write_string("DXF2XYZ_ASCII", "INPUT_FILE", in);
    settings_store->write_string("DXF2XYZ_ASCII", "ASCII_FILE", folder + "/line.txt");
    settings_store->write_integer("DXF2XYZ_ASCII", "DECIMATION_INTERVAL", 1);
    // The delimiter is stored as its character code, not as text.
    settings_store->write_integer("DXF2XYZ_ASCII", "DELIMITER", ';');
    datasheet_grid grid(6, 4);
    // Conversion 9 takes its options from the DXF2XYZ_ASCII section and writes the text file. The
    // grid is passed along but stays unmarked, so Tag is still 0.
    run_datasheet_conversion(9, read_conversion_options(9), grid, program_run_context());
    EXPECT_EQ(read(folder + "/line.txt"), "1234.5;-0.25;0.0\r\n2.0;3.0;4.0\r\n");
    EXPECT_EQ(grid.Tag, 0);

    settings_store->write_string("DXF2XYZ", "INPUT_FILE", in);
    for (const auto& [k, v] : {std::pair{"X_COLUMN", 1}, {"Y_COLUMN", 2}, {"Z_COLUMN", 3}, {"STARTING_ROW", 1},
                               {"DECIMATION_INTERVAL", 1}})
        settings_store->write_integer("DXF2XYZ", k, v);
    // Conversion 8 reads the DXF2XYZ section and fills the grid. The same 1234.5 that the file
    // holds with a point appears here as "1.234,5", and Tag becomes 1.
    run_datasheet_conversion(8, read_conversion_options(8), grid, program_run_context());
    EXPECT_EQ(grid.Cell(1, 1), "1.234,5");
    EXPECT_EQ(grid.Cell(2, 1), "-0,25");
    EXPECT_EQ(grid.Cell(3, 2), "4,0");
    EXPECT_EQ(grid.Tag, 1);
    set_locale_separators({".", ","});
}

TEST_F(DxfVertices, MissingFilesAreReportedAndWriteNothing)
{
    datasheet_grid grid(6, 4);
    grid.SetCell(1, 1, "keep");
    const dxf_extraction_result r =
        extract_dxf_vertices(&grid, folder + "/none.dxf", false, 1, 1, 3, 2, 1, ' ', {}, program_run_context());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(grid.Cell(1, 1), "keep");
    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find("none.dxf"), std::string::npos);

    // An output that cannot be created leaves an older file as it was.
    const std::string in = write("a.dxf", drawing(line(0, 0, 0, 1, 1, 1)));
    const dxf_extraction_result w =
        extract_dxf_vertices(nullptr, in, true, 1, 1, 3, 2, 1, ' ', folder + "/no/such/folder/out.txt",
                             program_run_context());
    EXPECT_FALSE(w.ok);
    // The box for the missing input is still in the list, so the failed output is the second one,
    // at index 1.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_NE(messages.messages[1].second.find("out.txt"), std::string::npos);
}

} // namespace
