// The delimited text import and the rules every datasheet import shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/ascii_import.h"
#include "datasheet/import_options.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_rules.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

// Cell takes the column first and then the row. Column 0 holds the row number, so an expected row
// begins with its own number as text.
strings row_of(const datasheet_grid& g, int row, int columns)
{
    strings cells;
    for (int c = 0; c < columns; ++c) cells.push_back(g.Cell(c, row));
    return cells;
}

struct AsciiImport : sheet_fixture {
    // Eight columns and three rows, counting the title row 0 and the row number column 0.
    datasheet_grid grid{8, 3};
    collecting_run_context context;
    // Calls that keep the default name overwrite the same file, so a path from an earlier call
    // then leads to the newer bytes.
    std::string file(const std::string& bytes, const std::string& name = "in.txt")
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, bytes);
        return path;
    }
    // The order of the parameters differs from import_file, where the delimiter comes before the
    // header flags. The returned io_error tests true on failure, so ASSERT_FALSE around a call
    // means that the import succeeded.
    io_error run(const std::string& path, int format, bool header = false, bool process = false, int interval = 1,
                 const std::string& delimiter = "")
    {
        AsciiImportObject importer;
        return importer.import_file(grid, path, format, delimiter, header, process, interval, context);
    }
};

} // namespace

TEST(CommaText, SplitsLikeTheCommaRules)
{
    // Blanks and control characters separate fields just as commas do, and double quotes keep them
    // inside a field. A doubled quote inside quotes stands for one quote, and an unclosed one runs
    // to the end of the text. A comma at the very end adds an empty field, but a comma followed by
    // a blank does not.
    const struct {
        const char* text;
        strings fields;
    } cases[] = {
        {"1,New York,3", {"1", "New", "York", "3"}},
        {"1,\"New York\",3", {"1", "New York", "3"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"  \t a ,  b", {"a", "b"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"a,b\" c", {"a,b", "c"}},
        {"\"open to the end", {"open to the end"}},
        {"x\x01y", {"x", "y"}},
        {",", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_comma_text(c.text), c.fields) << c.text;
}

TEST(SeparatedText, CutsAtEverySeparatorAndDropsOnlyAnEmptyLastField)
{
    // Unlike the comma rules, each separator cuts here, so two blanks enclose an empty field. Only
    // one empty field is dropped at the end: "1;;" cuts into "1", "" and "", and loses the last.
    const struct {
        const char* line;
        char separator;
        strings fields;
    } cases[] = {
        {"1  2", ' ', {"1", "", "2"}},
        {"  1", ' ', {"", "", "1"}},
        {"1\t2\t", '\t', {"1", "2"}},
        {"1;;", ';', {"1", ""}},
        {"a b", '\t', {"a b"}},
        {"", ' ', {}},
    };
    for (const auto& c : cases) {
        strings got;
        for (std::string_view f : split_separated_line(c.line, c.separator)) got.emplace_back(f);
        EXPECT_EQ(got, c.fields) << c.line;
    }
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += std::to_string(i) + ",";
    const auto fields = split_separated_line(wide, ',');
    // The line holds 150 numbers, but the split stops at 101 fields, 0 to 100. The rest is
    // discarded and not joined to the last field, which is still "100". The check is fatal because
    // back() needs a field.
    ASSERT_EQ(fields.size(), 101u);
    EXPECT_EQ(fields.back(), "100");
}

TEST_F(AsciiImport, CommaLinesFillFromColumnOneAndClearTheRestOfTheRow)
{
    grid.SetRowCount(5);
    // Fills the whole second row, so the empty cells expected after its last field prove that the
    // import cleared them.
    for (int c = 0; c < 8; ++c) grid.SetCell(c, 2, "old");
    const std::string path = file("1,New York,3\n1,\"New York\",3\r\n7,,9\n");
    ASSERT_FALSE(run(path, 1));
    EXPECT_EQ(grid.RowCount(), 4);  // three lines + 1, whatever it was before
    EXPECT_EQ(row_of(grid, 1, 6), (strings{"1", "1", "New", "York", "3", ""}));
    EXPECT_EQ(row_of(grid, 2, 6), (strings{"2", "1", "New York", "3", "", ""}));
    // An empty field between two commas is stored as a single blank, whereas the separated formats
    // store an empty string.
    EXPECT_EQ(row_of(grid, 3, 5), (strings{"3", "7", " ", "9", ""}));
}

TEST_F(AsciiImport, SeparatedLinesLeaveNoOldCellPastTheirLastField)
{
    // Format 2 splits at blanks, 3 at tabs and 4 at the first character of the delimiter, so ";x"
    // cuts only at the semicolon. In "a;b c;;" the blank stays inside its field, and the two
    // semicolons at the end leave only empty cells.
    const struct {
        int format;
        std::string delimiter, line;
        strings row;
    } cases[] = {
        {2, "", "1  2", {"1", "1", "", "2", "", ""}},
        {3, "", "a\tb\tc", {"1", "a", "b", "c", "", ""}},
        {4, ";x", "a;b c;;", {"1", "a", "b c", "", "", ""}},
    };
    for (const auto& c : cases) {
        grid.SetRowCount(3);
        for (int col = 1; col <= 5; ++col) grid.SetCell(col, 1, "o" + std::to_string(col));
        ASSERT_FALSE(run(file(c.line + "\n"), c.format, false, false, 1, c.delimiter)) << c.format;
        EXPECT_EQ(row_of(grid, 1, 6), c.row) << c.format;
        EXPECT_EQ(grid.RowCount(), 2) << c.format;
    }
}

TEST_F(AsciiImport, AShorterFileReplacesALongerSheetWhole)
{
    // Five water samples, then a file of two: no third sample survives
    // below the new rows, in any format.
    for (int format : {1, 2, 3}) {
        grid.SetRowCount(6);
        for (int r = 1; r <= 5; ++r)
            for (int c = 0; c < 6; ++c) grid.SetCell(c, r, "old" + std::to_string(r));
        const std::string sep = format == 1 ? "," : format == 2 ? " " : "\t";
        ASSERT_FALSE(run(file("A" + sep + "7\nB" + sep + "8\n"), format)) << format;
        // Two lines plus the title row give three rows, although the sheet had six.
        EXPECT_EQ(grid.RowCount(), 3) << format;
        EXPECT_EQ(row_of(grid, 1, 4), (strings{"1", "A", "7", ""})) << format;
        EXPECT_EQ(row_of(grid, 2, 4), (strings{"2", "B", "8", ""})) << format;
        // Row 3 now lies past the end of the sheet, and reading it gives an empty string and not
        // the old sample.
        EXPECT_EQ(grid.Cell(1, 3), "") << format;
    }
}

TEST_F(AsciiImport, UnsavedChangesAreOfferedASaveAndCancelKeepsTheSheet)
{
    ascii_import_options options;
    options.input_file = file("a,b\n");
    grid.SetRowCount(3);
    grid.SetCell(1, 2, "unsaved");
    // A Tag of 1 marks the sheet as changed, which is what makes the import ask before it replaces
    // the data.
    grid.Tag = 1;
    {
        message_scope scope;
        scope.answer = dialog_result::cancel;
        // Cancel returns an io_error that does not count as a failure, so a caller cannot tell
        // from it alone that nothing was imported.
        EXPECT_FALSE(run_ascii_import(options, grid, context)) << "Cancel is no failure";
        ASSERT_EQ(scope.questions.size(), 1u);
        EXPECT_EQ(scope.questions[0].text, "Do you want to save the modified data?");
    }
    EXPECT_EQ(grid.Cell(1, 2), "unsaved");
    {
        message_scope scope;
        // Answering No discards the changes and goes on with the import, leaving the one line of
        // the file and the title row.
        scope.answer = dialog_result::no;
        ASSERT_FALSE(run_ascii_import(options, grid, context));
    }
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(1, 1), "a");
}

TEST_F(AsciiImport, FieldsPastTheLastColumnAreDropped)
{
    // Column 0 is taken by the row number, so a sheet of three columns has room for two fields.
    // Both the comma path and the separated path must stop there.
    datasheet_grid narrow(3, 2);
    AsciiImportObject importer;
    ASSERT_FALSE(importer.import_file(narrow, file("a,b,c,d\n"), 1, "", false, false, 1, context));
    EXPECT_EQ(row_of(narrow, 1, 3), (strings{"1", "a", "b"}));
    ASSERT_FALSE(importer.import_file(narrow, file("a b c d\n"), 2, "", false, false, 1, context));
    EXPECT_EQ(row_of(narrow, 1, 3), (strings{"1", "a", "b"}));
}

TEST_F(AsciiImport, DecimationTakesTheFirstLineThenEveryNth)
{
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "v" + std::to_string(i) + "\n";
    ASSERT_FALSE(run(file(text), 2, false, false, 3));
    EXPECT_EQ(grid.RowCount(), 5) << "the rows taken and no more";
    const strings expected = {"v1", "v4", "v7", "v10"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(grid.Cell(0, r), std::to_string(r));
        EXPECT_EQ(grid.Cell(1, r), expected[r - 1]);
    }
}

TEST_F(AsciiImport, TheTitleLineIsSkippedOrBecomesRowZero)
{
    // Gives row 0 known titles, so that a skipped title line can be told from one that was
    // imported.
    for (int c = 0; c < 8; ++c) grid.SetCell(c, 0, "T" + std::to_string(c));
    const std::string path = file("X,Y,Name\n1,2,a\n");
    ASSERT_FALSE(run(path, 1, true, false));
    EXPECT_EQ(row_of(grid, 0, 4), (strings{"T0", "T1", "T2", "T3"}));
    EXPECT_EQ(row_of(grid, 1, 4), (strings{"1", "1", "2", "a"}));
    EXPECT_EQ(grid.RowCount(), 2) << "the skipped title line makes no row";

    ASSERT_FALSE(run(path, 1, true, true));
    // The comma form clears the title cells after its last field, so the old "T4" in column 4 is
    // gone.
    EXPECT_EQ(row_of(grid, 0, 5), (strings{"row#", "X", "Y", "Name", ""}));
    ASSERT_FALSE(run(file("X\tY\n1\t2\n"), 3, true, true));
    EXPECT_EQ(row_of(grid, 0, 4), (strings{"row#", "X", "Y", "Name"}));  // the tab form keeps later cells

    // One line that is a title: no data, two rows.
    grid.SetRowCount(50);
    ASSERT_FALSE(run(file("X,Y\n"), 1, true, false));
    // The sheet keeps one empty data row under the titles when the file has no data, so the count
    // is 2 and not 1.
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST_F(AsciiImport, BadOptionsAndUnreadableFilesLeaveTheSheetAlone)
{
    const std::string path = file("1,2\n");
    grid.SetCell(1, 1, "keep");
    const struct {
        int format;
        std::string delimiter;
        // Refused are formats outside 1 to 4, format 4 without a delimiter, and a decimation
        // interval below 1.
        int interval;
    } refused[] = {{0, "", 1}, {5, "", 1}, {4, "", 1}, {1, "", 0}, {2, "", -3}};
    for (const auto& c : refused) {
        const io_error e = run(path, c.format, false, false, c.interval, c.delimiter);
        EXPECT_EQ(e.code, io_error_code::bad_value) << c.format << " " << c.interval;
        EXPECT_FALSE(e.text.empty());
    }
    const io_error missing = run(folder + "/absent.txt", 1);
    EXPECT_EQ(missing.code, io_error_code::not_found);
    EXPECT_NE(missing.text.find("absent.txt"), std::string::npos);
    // A folder exists but cannot be read as a file, so its code differs from that of a missing
    // file. An empty path counts as missing.
    EXPECT_EQ(run(folder, 1).code, io_error_code::cannot_open);
    EXPECT_EQ(run("", 1).code, io_error_code::not_found);
    // Still the three rows the fixture made, so all the failures above were found before the sheet
    // was touched.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 1), "keep");
}

TEST_F(AsciiImport, TheCommandReadsItsSettingsMarksTheSheetAndReportsFailures)
{
    settings_store->write_string("ASCII2ATD", "INPUT_FILE", file("a|b\nc|d\n"));
    settings_store->write_integer("ASCII2ATD", "INPUT_FORMAT", 4);
    settings_store->write_string("ASCII2ATD", "DELIMITER", "|");
    // An interval of 2 takes the first line and skips "c|d", which is why row 2 is expected to be
    // empty further down.
    settings_store->write_integer("ASCII2ATD", "DECIMATION_INTERVAL", 2);
    settings_store->write_bool("ASCII2ATD", "INCLUDES_HEADER", false);
    settings_store->write_bool("ASCII2ATD", "PROCESS_HEADER", false);
    test_env::status_capture status;
    {
        message_scope scope;
        ASSERT_FALSE(run_ascii_import(read_ascii_import_options(), grid, context));
        for (const auto& m : scope.messages) ADD_FAILURE() << m.second;
    }
    EXPECT_EQ(grid.Tag, 1);
    EXPECT_EQ(row_of(grid, 1, 3), (strings{"1", "a", "b"}));
    EXPECT_EQ(grid.Cell(1, 2), "");
    // The status line goes to the import's context, not past it.
    const std::vector<std::string> lines = context.texts(report_severity::status);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Reading data from " + folder + "/in.txt ...");
    EXPECT_TRUE(status.lines.empty());

    // Cleared so that the failing import asks no question about unsaved data, and so that the last
    // check can show it did not mark the sheet.
    grid.Tag = 0;
    settings_store->write_string("ASCII2ATD", "INPUT_FILE", folder + "/gone.txt");
    message_scope scope;
    const io_error gone = run_ascii_import(read_ascii_import_options(), grid, context);
    ASSERT_TRUE(gone.failed());
    EXPECT_NE(gone.text.find("gone.txt"), std::string::npos) << gone.text;
    EXPECT_TRUE(scope.messages.empty()) << "the engine shows nothing itself";
    EXPECT_EQ(grid.Tag, 0);
}

TEST_F(AsciiImport, BinaryBytesAndLongLinesAreReadWithoutHarm)
{
    // The length is passed because a plain C string would end at the NUL inside. Nine bytes are
    // the eight written ones and the literal's closing NUL, which therefore opens the second line.
    // The comma rules skip it like a leading blank, so the cell below holds exactly the two
    // million letters.
    std::string bytes("1,\0\xff\x80,3\n", 9);
    bytes += std::string(2'000'000, 'x') + "\n";
    ASSERT_FALSE(run(file(bytes), 1));
    EXPECT_EQ(grid.Cell(1, 1), "1");
    EXPECT_EQ(grid.Cell(1, 2).size(), 2'000'000u);
}

// ---- The shared rules ----

TEST_F(AsciiImport, RowsPastTheEndGrowTheSheetByAThousandAndRenumber)
{
    grid.Tag = 0;
    // Row 2 is the last of the fixture's three rows, so nothing grows and the sheet is not marked
    // as changed.
    EXPECT_FALSE(ensure_import_row(grid, 2));
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_TRUE(ensure_import_row(grid, 3));
    EXPECT_EQ(grid.RowCount(), 1003);
    EXPECT_EQ(grid.Tag, 1);
    // Added rows get their number in column 0, written with the thousands separator.
    EXPECT_EQ(grid.Cell(0, 1002), "1,002");
    EXPECT_TRUE(ensure_import_row(grid, 3500));
    // Growth goes in steps of 1000 from the present count until the row fits: 1003, 2003, 3003,
    // then 4003, the first count above 3500.
    EXPECT_EQ(grid.RowCount(), 4003);
}

TEST_F(AsciiImport, NumbersAreWrittenRoundedWithTheLocaleAndFieldsReadOrUndefined)
{
    // The separators are global to the process. They are saved here and put back at the end,
    // because other tests read and write numbers with them.
    const locale_separators saved = current_locale_separators();
    const struct {
        locale_separators seps;
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {{".", ","}, 1.5, 6, "1.5"},   {{".", ","}, 2, 2, "2.0"},
        {{".", ","}, 1234567.891, 2, "1,234,567.89"}, {{",", "."}, 1234.5, 3, "1.234,5"},
        {{".", ","}, 1234.6, 0, "1,235"},
    };
    for (const auto& c : cases) {
        set_locale_separators(c.seps);
        set_import_real(grid, 1, 1, c.value, c.decimals);
        EXPECT_EQ(grid.Cell(1, 1), c.text);
    }
    set_locale_separators({".", ","});
    // The last argument turns on the thousands separators; left out, the digits are written plain.
    set_import_integer(grid, 2, 1, 1234567, true);
    EXPECT_EQ(grid.Cell(2, 1), "1,234,567");
    set_import_integer(grid, 2, 1, 1234567);
    EXPECT_EQ(grid.Cell(2, 1), "1234567");
    EXPECT_EQ(import_real_field("12.5"), 12.5);
    // Text that is no number gives the value that stands for undefined, not zero, so it cannot
    // pass for a measurement.
    EXPECT_EQ(import_real_field("abc"), -1.7e308);
    set_locale_separators(saved);
}
