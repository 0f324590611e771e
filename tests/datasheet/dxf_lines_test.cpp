// The DXF line import over small hand-written drawings: LINE and
// POLYLINE entities in order, the grid growing by 100 rows, old values
// kept below the last segment, coordinates that do not read, truncated
// entities, a decimal-comma locale and a missing file; and a drawing
// written by ezdxf, whose segments are read back by ezdxf itself.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "datasheet/dxf_lines.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

std::string group(int code, const std::string& value)
{
    return (code < 10 ? "  " : code < 100 ? " " : "") + std::to_string(code) + "\n" + value + "\n";
}

std::string dxf_line(const std::string& x1, const std::string& y1, const std::string& x2, const std::string& y2)
{
    return group(0, "LINE") + group(5, "2A") + group(8, "0") + group(10, x1) + group(20, y1) + group(30, "7") +
           group(11, x2) + group(21, y2) + group(31, "8");
}

std::string dxf_polyline(const std::vector<std::pair<std::string, std::string>>& vertices)
{
    std::string out = group(0, "POLYLINE") + group(8, "0") + group(66, "1") + group(10, "0") + group(20, "0") +
                      group(30, "0") + group(70, "1");
    for (const auto& [x, y] : vertices) out += group(0, "VERTEX") + group(8, "0") + group(10, x) + group(20, y) + group(30, "5");
    return out + group(0, "SEQEND");
}

std::string dxf_drawing(const std::string& entities)
{
    return group(0, "SECTION") + group(2, "ENTITIES") + entities + group(0, "ENDSEC") + group(0, "EOF");
}

struct DxfLines : sheet_fixture {
    message_scope messages;
    collecting_run_context context;
    io_error failure;
    std::string write(const std::string& text)
    {
        const std::string path = folder + "/lines.dxf";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Columns 2, 3, 5, 6 of the sheet take the segments; -1 when the import
    // failed, its reason in failure.
    int64_t import(datasheet_grid& grid, const std::string& path)
    {
        settings_store->write_integer("DXF2LINES", "X1_COLUMN", 2);
        settings_store->write_integer("DXF2LINES", "Y1_COLUMN", 3);
        settings_store->write_integer("DXF2LINES", "X2_COLUMN", 5);
        settings_store->write_integer("DXF2LINES", "Y2_COLUMN", 6);
        settings_store->write_string("DXF2LINES", "FILE_NAME", path);
        const dxf_lines_options o = read_dxf_lines_options();
        const io_result<int64_t> rows = import_dxf_lines(grid, o, context);
        failure = rows.error;
        return rows ? rows.value : -1;
    }
    static std::vector<std::string> row(const datasheet_grid& grid, int r)
    {
        return {grid.Cell(2, r), grid.Cell(3, r), grid.Cell(5, r), grid.Cell(6, r)};
    }
};

using cells = std::vector<std::string>;

TEST_F(DxfLines, LinesAndPolylineSegmentsFillRowsInOrder)
{
    const std::string path = write(dxf_drawing(
        dxf_line("1", "2", "3", "4") + dxf_line("-10.25", "20.5", "30", "40.125") +
        dxf_polyline({{"0", "0"}, {"100", "0"}, {"100", "50.5"}, {"0", "50.5"}}) + group(0, "CIRCLE") +
        group(10, "9") + group(20, "9") + group(40, "1")));
    datasheet_grid grid(7, 11);
    grid.SetCell(1, 1, "keep");
    grid.SetCell(2, 0, "X1");
    grid.SetCell(2, 6, "old");
    grid.SetCell(5, 7, "old too");
    EXPECT_EQ(import(grid, path), 5);
    EXPECT_EQ(row(grid, 1), (cells{"1.0", "2.0", "3.0", "4.0"}));
    EXPECT_EQ(row(grid, 2), (cells{"-10.25", "20.5", "30.0", "40.125"}));
    // Four vertices give three segments; the first vertex opens none.
    EXPECT_EQ(row(grid, 3), (cells{"0.0", "0.0", "100.0", "0.0"}));
    EXPECT_EQ(row(grid, 4), (cells{"100.0", "0.0", "100.0", "50.5"}));
    EXPECT_EQ(row(grid, 5), (cells{"100.0", "50.5", "0.0", "50.5"}));
    // Other columns, the titles and the rows after the last segment stay.
    EXPECT_EQ(grid.Cell(1, 1), "keep");
    EXPECT_EQ(grid.Cell(2, 0), "X1");
    EXPECT_EQ(grid.Cell(2, 6), "old");
    EXPECT_EQ(grid.Cell(5, 7), "old too");
    EXPECT_EQ(grid.Cell(4, 1), "");
    EXPECT_EQ(grid.RowCount(), 11);
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_TRUE(messages.messages.empty());
    const std::vector<std::string> status = context.texts(report_severity::status);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), "Extracting lineation endpoints from " + path + " file ...");
}

TEST_F(DxfLines, TheSheetGrowsByAHundredRowsAndIsRenumbered)
{
    std::string entities;
    for (int i = 1; i <= 150; ++i) entities += dxf_line(std::to_string(i), "0", std::to_string(i), "1");
    const std::string path = write(dxf_drawing(entities));
    datasheet_grid grid(7, 101);
    EXPECT_EQ(import(grid, path), 150);
    EXPECT_EQ(grid.RowCount(), 201);
    EXPECT_EQ(grid.Cell(2, 150), "150.0");
    EXPECT_EQ(grid.Cell(0, 200), "200");
    EXPECT_EQ(grid.Cell(0, 101), "101");
    int grown = 0;
    for (const std::string& l : context.texts(report_severity::status))
        if (l.rfind("Number of rows", 0) == 0) {
            ++grown;
            EXPECT_EQ(l, "Number of rows increased to 201.");
        }
    EXPECT_EQ(grown, 1);
}

TEST_F(DxfLines, TheReaderTakesLinesNotPairs)
{
    struct {
        const char* name;
        std::string entities;
        int64_t rows;
        cells first;
    } cases[] = {
        // A group code written with blanks around it still reads.
        {"padded codes", group(0, "LINE") + "10  \n5\n 20\n6\n\t11\n7\n21 \n8\n", 1,
         {"5.0", "6.0", "7.0", "8.0"}},
        // A value that reads 20 is taken as a code: the next line is y.
        {"a value that looks like a code", group(0, "LINE") + group(8, "20") + "9\n" + group(10, "1") +
                                               group(11, "3") + group(21, "4"),
         1, {"1.0", "9.0", "3.0", "4.0"}},
        // A coordinate that does not read is written as the undefined value.
        {"unreadable", dxf_line("abc", "2", "3", "1,5"), 1,
         {format_real(6, undefined_value), "2.0", "3.0", format_real(6, undefined_value)}},
        // "LINE" with blanks is not the entity name.
        {"name with blanks", " LINE\n" + group(10, "1") + group(20, "2") + group(11, "3") + group(21, "4"), 0, {}},
        // A polyline without vertices and one with a single vertex give no row.
        {"short polylines", dxf_polyline({}) + dxf_polyline({{"1", "1"}}), 0, {}},
        // Truncated entities end at the end of the file without a row.
        {"truncated line", group(0, "LINE") + group(10, "1") + group(20, "2") + group(11, "3") + " 21\n", 0, {}},
        {"truncated polyline", group(0, "POLYLINE") + group(0, "VERTEX") + group(10, "1") + group(20, "2") +
                                   group(10, "3") + group(20, "4") + group(10, "5"),
         1, {"1.0", "2.0", "3.0", "4.0"}},
    };
    for (const auto& c : cases) {
        // Written raw: the truncated cases must end where they end.
        const std::string path = write(c.entities);
        datasheet_grid grid(7, 5);
        EXPECT_EQ(import(grid, path), c.rows) << c.name;
        if (c.rows > 0) {
            EXPECT_EQ(row(grid, 1), c.first) << c.name;
        }
        else {
            EXPECT_EQ(row(grid, 1), (cells{"", "", "", ""})) << c.name;
        }
    }
}

TEST_F(DxfLines, CrLfFilesAndADecimalCommaLocaleReadTheSame)
{
    std::string text = dxf_drawing(dxf_line("1.5", "-2.25", "1000.5", "4") + dxf_polyline({{"0.5", "0"}, {"2", "3"}}));
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    set_locale_separators({",", "."});
    const std::string path = write(crlf);
    datasheet_grid grid(7, 5);
    EXPECT_EQ(import(grid, path), 2);
    // Cells follow the locale, the file's numbers do not.
    EXPECT_EQ(row(grid, 1), (cells{"1,5", "-2,25", "1.000,5", "4,0"}));
    EXPECT_EQ(row(grid, 2), (cells{"0,5", "0,0", "2,0", "3,0"}));
    set_locale_separators({".", ","});
}

TEST_F(DxfLines, AMissingFileIsReportedAndWritesNothing)
{
    datasheet_grid grid(7, 5);
    grid.SetCell(2, 1, "old");
    EXPECT_EQ(import(grid, folder + "/absent.dxf"), -1);
    EXPECT_EQ(grid.Cell(2, 1), "old");
    EXPECT_EQ(failure.code, io_error_code::cannot_open);
    EXPECT_NE(failure.text.find("absent.dxf"), std::string::npos) << failure.text;
    EXPECT_EQ(import(grid, folder), -1) << "a folder is no file";
    EXPECT_TRUE(messages.messages.empty()) << "the engine shows nothing itself";
}

// ezdxf writes an R12 drawing with lines and a 2D polyline; ezdxf reads
// it back and prints the segments with 6 decimals, trailing zeros cut as
// the sheet's cells are, which must be what the import put in the sheet.
TEST_F(DxfLines, ADrawingWrittenByEzdxfGivesTheSegmentsEzdxfReads)
{
    const std::string script = folder + "/make.py";
    test_env::write_file(script, R"(import sys, ezdxf
path = sys.argv[1] + '/ez.dxf'
doc = ezdxf.new('R12')
msp = doc.modelspace()
msp.add_line((1.5, 2.25), (-3.125, 4))
msp.add_polyline2d([(0, 0), (10, 0.5), (10, 20), (-5.75, 20)])
msp.add_circle((0, 0), 3)
msp.add_line((1e5, 2e5), (3e5, 4e5))
doc.saveas(path)
doc = ezdxf.readfile(path)
def f(v):
    t = ('%.6f' % v).rstrip('0')
    return t + '0' if t.endswith('.') else t
def seg(a, b):
    print(' '.join(f(v) for v in (a[0], a[1], b[0], b[1])))
for e in doc.modelspace():
    if e.dxftype() == 'LINE':
        seg(e.dxf.start, e.dxf.end)
    elif e.dxftype() == 'POLYLINE':
        p = [v.dxf.location for v in e.vertices]
        for a, b in zip(p, p[1:]):
            seg(a, b)
)");
    int status = 0;
    const std::string out = test_env::command_output("/usr/bin/python3 '" + script + "' '" + folder + "' 2>&1", &status);
    if (out.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(status, 0) << out;
    datasheet_grid grid(7, 5);
    const int64_t rows = import(grid, folder + "/ez.dxf");
    std::string sheet;
    for (int r = 1; r <= rows; ++r) {
        cells v = row(grid, r);
        for (std::string& t : v) t = remove_thousand_separators(t);
        sheet += v[0] + " " + v[1] + " " + v[2] + " " + v[3] + "\n";
    }
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(sheet, out);
}

} // namespace
