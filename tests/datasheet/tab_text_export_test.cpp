// Header-less TAB tables and the delimited text export.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/number_text.h"
#include "datasheet/tab_text.h"
#include "core/run_context.h"
#include "datasheet/text_export.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Checks how a grid goes to a text file and comes back: TAB-separated tables without a header, and
// an export with a choice of four delimiters. Small grids come from sheet(), and the files they
// give are compared as whole texts, with fields() and export_text() doing the work for the export.
// Row 0 holds titles and column 0 row numbers, so data begin at cell 1, 1. Writing can change the
// grid itself, its texts or its Tag, so tests look at it afterwards or build a new one for the
// next case.
struct TabAndExport : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        folder = test_env::make_folder("tables");
    }
    void TearDown() override { test_env::reset_services(); }
};

// Text rows[r][c] lands in cell c + 1, r + 1, and the grid gets one row more than the data for the
// title row. cols counts column 0 too, so the default of 6 has room for five fields.
datasheet_grid sheet(const std::vector<std::vector<std::string>>& rows, int cols = 6)
{
    datasheet_grid g(cols, int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) g.SetCell(int(c) + 1, int(r) + 1, rows[r][c]);
    return g;
}

TEST_F(TabAndExport, ThreeByTwoRoundTripWithItsExtraField)
{
    datasheet_grid grid = sheet({{"a", "b"}, {"", ""}, {"c", "d"}, {"", ""}, {"", ""}});
    grid.SetCell(2, 2, "m");
    grid.Tag = 1;
    const std::string path = folder + "/t.tab";
    datasheet_write_report report;
    collecting_run_context context;
    ASSERT_FALSE(save_grid_as_tab_text(grid, path, report, context));
    // The used part ends at row 3, column 2, so the blank rows below are not written. A TAB
    // follows each field, the last one included, and the blank first field of row 2 stays as a
    // lone TAB.
    EXPECT_EQ(test_env::read_file(path), "a\tb\t\r\n\tm\t\r\nc\td\t\r\n");
    EXPECT_EQ(grid.Tag, 0);
    datasheet_grid back(2, 2);
    ASSERT_FALSE(load_tab_text_into_grid(back, path, context));
    // The status lines name the file written and then read.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Saving data in " + path + " file ...", "Reading data from " + path + " ..."}));
    // Two fields and the empty one after the last TAB make three, plus column 0. The 6 rows are
    // row 0, three lines, the end-of-file field's row and a spare.
    EXPECT_EQ(back.ColCount(), 4);  // the trailing TAB's empty field
    EXPECT_EQ(back.RowCount(), 6);  // the end-of-file field's row and one more
    EXPECT_EQ(back.Cell(1, 1) + back.Cell(2, 1) + back.Cell(2, 2) + back.Cell(1, 3) + back.Cell(2, 3), "abmcd");
    EXPECT_EQ(back.Cell(3, 1) + back.Cell(3, 3), "");
    EXPECT_EQ(back.Cell(0, 3), "3");
}

TEST_F(TabAndExport, TabReaderEdgeCases)
{
    // The two numbers are the expected columns and rows, the triples column, row and text. Five
    // lines ending in CR LF put the end-of-file field in row 6, and one row more makes 8, numbered
    // up to 7 in column 0.
    const std::vector<grid_case> cases = {
        {"last line without CR LF", "a\tb\r\nc\tdd", 4, 4, {{2, 2, "dd"}, {1, 2, "c"}}},
        {"empty file", "", 4, 4, {{1, 1, ""}, {2, 2, "keep"}}},
        {"wider line widens", "1\t2\t3\t4\t5\t6", 7, 4, {{6, 1, "6"}}},
        {"LF and lone CR", "x\ny\rz", 4, 5, {{1, 2, "y"}, {1, 3, "z"}}},
        {"many lines lengthen", "1\r\n2\r\n3\r\n4\r\n5\r\n", 4, 8, {{1, 5, "5"}, {0, 7, "7"}}},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.name);
        datasheet_grid grid(4, 3);
        // Cells that no field reaches keep their text: the empty file must leave this one alone,
        // while the first case overwrites it with dd.
        grid.SetCell(2, 2, "keep");
        grid.SetCell(0, 0, "title");
        collecting_run_context context;
        ASSERT_FALSE(read_tab_text_into_grid(grid, c.bytes, "t.tab", context));
        EXPECT_EQ(grid.Cell(0, 0), "title");
        expect_grid(grid, c);
    }
}

TEST_F(TabAndExport, HiddenGridMissingFileAndEmptyGrid)
{
    datasheet_grid hidden(3, 3);
    hidden.Visible = false;
    collecting_run_context context;
    ASSERT_FALSE(read_tab_text_into_grid(hidden, "a\r\nb\r\n", "t.tab", context));
    // A hidden grid is left as it was, without an error: not even the row number is written in
    // column 0.
    EXPECT_EQ(hidden.Cell(0, 1), "");
    datasheet_grid grid(3, 3);
    grid.SetCell(1, 2, "x");
    // A missing file is no error either. The row numbers are written, while the texts and the
    // number of rows stay.
    ASSERT_FALSE(load_tab_text_into_grid(grid, folder + "/missing.tab", context));
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 2), "x");
    EXPECT_EQ(grid.RowCount(), 3);
    datasheet_grid empty(5, 5);
    datasheet_write_report report;
    ASSERT_FALSE(save_grid_as_tab_text(empty, folder + "/e.tab", report, context));
    EXPECT_EQ(test_env::read_file(folder + "/e.tab"), "");
    // Starting from -1 shows that both results are set; left alone they would add to -2.
    int last_row = -1, last_col = -1;
    grid_used_extent(empty, last_row, last_col);
    EXPECT_EQ(last_row + last_col, 0);
}

TEST_F(TabAndExport, TabWriterBlanksLineBreaksAndRefusesHugeTables)
{
    datasheet_grid grid = sheet({{"a\tb", "c\nd"}});
    datasheet_write_report report;
    // TAB and line break divide the file, so one inside a cell becomes a blank and the cell counts
    // as changed.
    EXPECT_EQ(tab_text_of_grid(grid, report), "a b\tc d\t\r\n");
    EXPECT_EQ(report.changed_cells, 2);
    datasheet_grid big(2, 2);
    // One line of 20,000 fields and 2,000 more lines: 40 million cells.
    const std::string lines = std::string(20000, '\t') + std::string(2000, '\n');
    collecting_run_context context;
    const io_error e = read_tab_text_into_grid(big, lines, "wide.tab", context);
    EXPECT_EQ(e.code, io_error_code::too_large);
    EXPECT_NE(e.text.find("wide.tab"), std::string::npos);
    // The refusal comes before the grid grows, so it keeps its 2 columns.
    EXPECT_EQ(big.ColCount(), 2);
}

// QU2TXT's options: the file, its delimiter, titles and commas, no editor.
text_export_options export_options(const std::string& path, int delimiter, bool titles = false,
                                   bool remove_commas = false)
{
    text_export_options o;
    o.output_file = path;
    o.delimiter = delimiter;
    o.export_titles = titles;
    o.remove_commas = remove_commas;
    return o;
}

std::string export_text(datasheet_grid& grid, int delimiter, bool titles, bool remove_commas,
                        const std::string& path)
{
    datasheet_write_report report;
    collecting_run_context context;
    const io_error e =
        export_datasheet_text(grid, export_options(path, delimiter, titles, remove_commas), report, context);
    // The status line names the file.
    EXPECT_EQ(context.texts(report_severity::status),
              std::vector<std::string>{"Exporting data to " + path + " file ..."});
    EXPECT_FALSE(e) << e.text;
    return test_env::read_file(path);
}

// The expected line has 99 fields whatever the width of the grid, with 98 separators and none at
// the end. Three given texts leave 96 fields to fill with the empty text, which is a pair of
// quotes in the comma form.
std::string fields(const std::vector<std::string>& first, char separator, const std::string& empty = "")
{
    std::string line;
    for (int c = 0; c < 99; ++c) {
        if (c) line += separator;
        line += c < int(first.size()) ? first[c] : empty;
    }
    return line + "\r\n";
}

TEST_F(TabAndExport, ExportFormsTable)
{
    struct row {
        int delimiter;
        bool remove_commas;
        std::string expected;
    };
    // Delimiter 1 is a comma, with quoted fields and doubled inner quotes; 2 is a blank and 3 a
    // TAB, both without quotes. Delimiter 4, tested below, puts each field on a line of its own.
    const std::vector<row> cases = {
        {1, false, fields({"\"1,234\"", "\"say \"\"hi\"\"\"", "\"a b\""}, ',', "\"\"")},
        {1, true, fields({"\"1234\"", "\"say \"\"hi\"\"\"", "\"a b\""}, ',', "\"\"")},
        {2, false, fields({"1,234", "say \"hi\"", "a b"}, ' ')},
        {3, false, fields({"1,234", "say \"hi\"", "a b"}, '\t')},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.delimiter);
        datasheet_grid grid = sheet({{"1,234", "say \"hi\"", "a b"}});
        EXPECT_EQ(export_text(grid, c.delimiter, false, c.remove_commas, folder + "/x.txt"), c.expected);
    }
    datasheet_grid grid = sheet({{"p", "q"}});
    std::string one_per_line = "p\r\nq\r\n";
    for (int i = 2; i < 99; ++i) one_per_line += "\r\n";
    EXPECT_EQ(export_text(grid, 4, false, false, folder + "/y.txt"), one_per_line);
}

// REMOVE_COMMAS takes the grouping out of numbers and keeps their decimal
// separator: under a decimal-comma locale 12,5 once became 125.
TEST_F(TabAndExport, RemovingCommasKeepsTheDecimalSeparatorInEveryLocale)
{
    // The separators are shared by the process. The checks before the restore are EXPECT, so a
    // failed one cannot leave the function early.
    const locale_separators saved = current_locale_separators();
    struct row {
        locale_separators seps;
        std::vector<std::string> cells, written;
    };
    // The first pair is decimal sign and grouping sign. With a decimal comma, 1.234,5 loses its
    // point and is written 1234.5; both locales write a decimal point. The text a,b is no number
    // and simply loses its comma.
    const row cases[] = {
        {{",", "."}, {"12,5", "1.234,5", "-0,25", "a,b"}, {"12.5", "1234.5", "-0.25", "ab"}},
        {{".", ","}, {"12.5", "1,234.5", "-0.25", "a,b"}, {"12.5", "1234.5", "-0.25", "ab"}},
    };
    for (const row& c : cases) {
        set_locale_separators(c.seps);
        SCOPED_TRACE("decimal " + c.seps.decimal);
        datasheet_grid grid = sheet({c.cells});
        EXPECT_EQ(export_text(grid, 3, false, true, folder + "/c.txt"), fields(c.written, '\t'));
    }
    set_locale_separators(saved);
}

TEST_F(TabAndExport, ExportTrimsTitlesAndSkipsBlankRows)
{
    datasheet_grid grid = sheet({{"   ", "\t"}, {" v ", " w"}});
    grid.SetCell(1, 0, " T1 ");
    grid.SetCell(2, 0, "T2");
    grid.Tag = 0;
    const std::string text = export_text(grid, 3, true, false, folder + "/t.txt");
    EXPECT_EQ(text, fields({"T1", "T2"}, '\t') + fields({"v", " w"}, '\t'));
    EXPECT_EQ(grid.Cell(1, 1) + grid.Cell(2, 1), "");  // blank row emptied
    EXPECT_EQ(grid.Cell(1, 2), "v");                   // trimmed up to the first text
    EXPECT_EQ(grid.Cell(2, 2), " w");                  // after it, left alone
    // Trimming changed the grid, and the export marks that with Tag 1; the clean grid below has
    // nothing to trim and stays at 0.
    EXPECT_EQ(grid.Tag, 1);
    datasheet_grid clean = sheet({{"v"}});
    export_text(clean, 3, false, false, folder + "/c.txt");
    EXPECT_EQ(clean.Tag, 0);
}

TEST_F(TabAndExport, ExportRefusesABadDelimiterAndWarnsOfColumnsBeyond99)
{
    datasheet_grid grid = sheet({{"a"}}, 102);
    // The accepted values run from 1 to 4, so 0 and 5 lie just outside. The refusal must come
    // before the file is created.
    for (int d : {0, 5, -1}) {
        datasheet_write_report report;
        collecting_run_context context;
        const io_error e = export_datasheet_text(grid, export_options(folder + "/bad.txt", d), report, context);
        EXPECT_EQ(e.code, io_error_code::bad_value);
        EXPECT_FALSE(std::filesystem::exists(folder + "/bad.txt"));
    }
    // Column 100 is the first one the 99 written fields cannot hold. The export still succeeds and
    // names the lost cell in its report.
    grid.SetCell(100, 1, "hidden");
    datasheet_write_report report;
    collecting_run_context context;
    ASSERT_FALSE(export_datasheet_text(grid, export_options(folder + "/w.txt", 3), report, context));
    EXPECT_EQ(report.first_lost_cell, "column 100, row 1");
    EXPECT_NE(report.warning().find("beyond column 99"), std::string::npos);
}

} // namespace
