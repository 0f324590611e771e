// The datasheet file: the writer's exact bytes, the reader's rules, the
// modified flag, the recent list and the sheet's column kinds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/datasheet_file.h"
#include "core/utilities_datasheet.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Checks the datasheet file in both directions: some tests save a grid and compare the bytes or
// load them back, others write raw bytes and inspect the grid, the messages and the recent list.
// The file name travels through the ATD_FILE_NAME setting, so use_file must run before a save or
// load that takes its options from the settings. Column kinds travel beside the grid in the shared
// datasheet_column_type_letters array. In the grid, column 0 holds row numbers and row 0 titles,
// so counts are one above the data: two columns of data give ColCount 3.
struct DatasheetFile : sheet_fixture {
    // Only points the setting at the name and creates nothing, so a test can save to the path, or
    // load it to meet a missing file.
    std::string use_file(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", path);
        return path;
    }
    // Loads bytes written to a file; the messages collected.
    bool load(const std::string& bytes, datasheet_grid& grid, message_scope& scope, const std::string& name = "in.atd")
    {
        // The name must be set before the load, because load_datasheet_file(grid, false) is given
        // no path and takes it from the settings.
        test_env::write_file(use_file(name), bytes);
        (void)scope;
        // The scope parameter is not read here; it makes the caller hold a message_scope while the
        // load runs, so that messages can be checked afterwards.
        return load_datasheet_file(grid, false);
    }
};

// Gives the exact 14 lines of one column block, each value on its own line behind two tabs. It
// serves both as the writer's expected output and as reader input, so a change to the layout shows
// up in both kinds of test.
std::string block(int index, const std::string& title, int width, char letter)
{
    return "\t<COLUMN>\r\n\t\t<INDEX>\r\n\t\t" + std::to_string(index) + "\r\n\t\t</INDEX>\r\n\t\t<TITLE>\r\n\t\t" +
           title + "\r\n\t\t</TITLE>\r\n\t\t<WIDTH>\r\n\t\t" + std::to_string(width) +
           "\r\n\t\t</WIDTH>\r\n\t\t<TYPE>\r\n\t\t" + letter + "\r\n\t\t</TYPE>\r\n\t</COLUMN>\r\n";
}

// Compares the whole file byte for byte, so tabs, line ends and the place where the rows stop are
// all fixed.
TEST_F(DatasheetFile, WritesEveryColumnBlockAndTheRowsUpToTheLastText)
{
    datasheet_grid grid(4, 8);
    set_datasheet_column(grid, 1, "East", 80, 'T');
    set_datasheet_column(grid, 2, "Colour", 60, 'C');
    set_datasheet_column(grid, 3, "", 64, 'S');
    grid.SetCell(2, 2, "255");       // row 1 empty: a pending empty line
    grid.SetCell(1, 4, "x");         // row 3 empty between data rows
    grid.SetCell(3, 4, "1/0");       // empty cell inside the range
    // Marks the sheet as modified; a successful save must bring the flag back to 0.
    grid.Tag = 1;
    const std::string path = use_file("out.atd");
    datasheet_write_report report;
    // The returned io_error tests false on success, hence ASSERT_FALSE around a save that must
    // work.
    ASSERT_FALSE(save_datasheet_file(grid, read_datasheet_file_options(), report, program_run_context()));
    // Rows 1 to 4 become an empty line, a tab with 255, another empty line, and x, two tabs, 1/0.
    // Rows 5 to 7 hold no text and leave no lines, and no tabs follow the last text of a row.
    const std::string expected = "<HEADER>\r\n" + block(1, "East", 80, 'T') + block(2, "Colour", 60, 'C') +
                                 block(3, "", 64, 'S') + "</HEADER>\r\n" + "\r\n\t255\r\n\r\nx\t\t1/0\r\n";
    EXPECT_EQ(test_env::read_file(path), expected);
    EXPECT_EQ(grid.Tag, 0);
    EXPECT_EQ(report.warning(), "");
    EXPECT_EQ(datasheet_history(), std::vector<std::string>{path});
}

TEST_F(DatasheetFile, ARowFiveOnlySheetComesBackWithFourEmptyRows)
{
    datasheet_grid grid(3, 20);
    grid.SetCell(2, 5, "only");
    use_file("five.atd");
    datasheet_write_report report;
    ASSERT_FALSE(save_datasheet_file(grid, read_datasheet_file_options(), report, program_run_context()));
    // Starts larger than the file's sheet, so the load has to shrink it: five lines plus the title
    // row give 6 rows, two columns plus the row numbers give 3.
    datasheet_grid back(10, 10);
    message_scope scope;
    ASSERT_TRUE(load_datasheet_file(back, false));
    EXPECT_EQ(back.RowCount(), 6);
    EXPECT_EQ(back.ColCount(), 3);
    // Joins both data cells, so one comparison proves the two of them empty.
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(back.Cell(1, r) + back.Cell(2, r), "") << r;
    EXPECT_EQ(back.Cell(2, 5), "only");
    EXPECT_EQ(back.Cell(0, 5), "5");
    EXPECT_EQ(back.Tag, 0);
}

TEST_F(DatasheetFile, ReaderRulesTable)
{
    // Three titled columns, the common start of most cases; with the row-number column they make
    // the expected column count of 4.
    const std::string h3 = "<HEADER>\r\n" + block(1, "A", 10, 'T') + block(2, "B", 20, 'T') + block(3, "C", 30, 'T') +
                           "</HEADER>\r\n";
    std::string wide;
    // Each field, the last too, ends in a tab. Fields f0 to f100 fill columns 1 to 101 and the
    // other 49 are dropped, which gives 102 columns in all.
    for (int i = 0; i < 150; ++i) wide += "f" + std::to_string(i) + "\t";
    // Each case holds a name, the file's bytes, the column and row counts, and cells as column,
    // row, text. The row count never falls below 2, even with no data lines. A string holding a
    // NUL needs its length spelled out, since construction from a plain literal would stop at the
    // NUL.
    const std::vector<grid_case> cases = {
        {"three fields with an empty one", h3 + "a\t\tb\t\r\n", 4, 2, {{1, 1, "a"}, {2, 1, ""}, {3, 1, "b"}}},
        {"150 fields give 101", h3 + wide + "\r\n", 102, 2, {{1, 1, "f0"}, {101, 1, "f100"}}},
        {"NUL is a blank", h3 + std::string("a\0b\r\n", 5), 4, 2, {{1, 1, "a b"}}},
        {"LF and lone CR end lines", h3 + "1\n2\r3\r\n", 4, 4, {{1, 1, "1"}, {1, 2, "2"}, {1, 3, "3"}}},
        {"last line without its end", h3 + "x\ty", 4, 2, {{2, 1, "y"}}},
        {"header names 1-3", h3, 4, 2, {{1, 0, "A"}, {3, 0, "C"}, {0, 1, "1"}}},
        {"header without its end", "<HEADER>\r\n" + block(2, "B", 5, 'T'), 3, 2, {{1, 0, "1"}, {2, 0, "B"}}},
        {"data widens and is titled", h3 + "1\t2\t3\t4\t5\r\n", 6, 2, {{5, 1, "5"}, {5, 0, "5"}, {4, 0, "4"}}},
        {"indented header tag is not a header", " <HEADER>\r\nq\r\n", 2, 3, {}},
        {"grouped row numbers", h3 + std::string(1200, '\n'), 4, 1201, {{0, 1200, int_to_text_grouped(1200)}}},
    };
    for (const grid_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Thirty by thirty lies between the smallest and largest results, so the cases make the
        // loader both shrink and grow the grid.
        datasheet_grid grid(30, 30);
        message_scope scope;
        // The name is set again for each case because a load without a header can replace the
        // setting, as ModifiedFlagAndProjectQuestion shows.
        test_env::write_file(use_file("t.atd"), c.bytes);
        settings_store->write_bool("TEMPLATE", "IMPORT", false);
        EXPECT_TRUE(load_datasheet_file(grid, false));
        expect_grid(grid, c);
    }
}

// The 1200 data lines are enough for the row numbers to need grouping; the expected texts come
// from int_to_text_grouped, so the test does not depend on which separator it uses.
TEST_F(DatasheetFile, RowNumbersAreGroupedAndTheTotalIsRowCount)
{
    std::string bytes = "<HEADER>\r\n" + block(1, "A", 10, 'T') + "</HEADER>\r\n";
    for (int i = 0; i < 1200; ++i) bytes += "v\r\n";
    datasheet_grid grid;
    message_scope scope;
    test_env::status_capture status;
    ASSERT_TRUE(load(bytes, grid, scope));
    EXPECT_EQ(grid.Cell(0, 1200), int_to_text_grouped(1200));
    // The total is the last status line; the frame or the command that
    // loaded the sheet ends the status line after it.
    ASSERT_GE(status.lines.size(), 2u);
    // The total counts the title row as well, so 1200 data lines are reported as 1201.
    EXPECT_EQ(status.lines.back(), "Total Rows = " + int_to_text_grouped(1201));
}

TEST_F(DatasheetFile, HeaderValuesAndWhatIsIgnored)
{
    const std::string bytes = "junk\r\n<HEADER>\r\n\t\t<TITLE>\r\n\t\tearly\r\n" + block(2, "\t  Padded", 77, 'T') +
                              "\t\t<INDEX>\r\n\t\t99999\r\n\t\t<TITLE>\r\n\t\tlost\r\n" +
                              "\t\t<INDEX>\r\n3\r\n\t\t<TYPE>\r\n\t\tColour\r\n\t\t<INDEX>\r\n4\r\n\t\t<TYPE>\r\n\r\n"
                              "</HEADER>\r\nd\r\n";
    // The letters array counts from 0, so entry 3 belongs to column 4. Starting from 'S' proves
    // that the load itself sets 'T' for the empty type value.
    datasheet_column_type_letters[3] = 'S';
    datasheet_grid grid;
    grid.SetColWidth(1, 33);
    message_scope scope;
    ASSERT_TRUE(load(bytes, grid, scope));
    // The highest valid index in the header, 4, sets the width; the single data field does not
    // reduce it.
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Cell(2, 0), "Padded");
    EXPECT_EQ(grid.ColWidth(2), 77);
    // Columns without a title of their own show their number instead.
    EXPECT_EQ(grid.Cell(1, 0), "1");
    EXPECT_EQ(grid.Cell(4, 0), "4");
    // Column 3 has the whole word Colour as its type, and the letter kept for it is C.
    EXPECT_EQ(datasheet_column_type_letters[2], 'C');
    EXPECT_EQ(datasheet_column_type_letters[3], 'T');
    ASSERT_FALSE(scope.messages.empty());
    EXPECT_EQ(scope.messages[0].first, dialog_kind::warning);
    // The ignored values are gathered into one warning, so all three texts are looked for in the
    // same message.
    const std::string& text = scope.messages[0].second;
    EXPECT_NE(text.find("in.atd, line 3: <TITLE> belongs to no column index"), std::string::npos) << text;
    EXPECT_NE(text.find("line 20: the column index 99999 lies outside 1 to 250"), std::string::npos) << text;
    EXPECT_NE(text.find("line 21: <TITLE> belongs to no column index"), std::string::npos) << text;
}

// An empty file is a successful load and a missing one is a failure, yet both leave a cleared
// sheet of the smallest size, with no old text or rows.
TEST_F(DatasheetFile, EmptyFilesAndMissingFiles)
{
    for (const std::string bytes : {std::string(), std::string("<HEADER>\r\n</HEADER>\r\n")}) {
        datasheet_grid grid(9, 9);
        grid.SetCell(3, 3, "old");
        message_scope scope;
        EXPECT_TRUE(load(bytes, grid, scope));
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.ColCount(), 2);
        EXPECT_EQ(grid.Cell(0, 1), "1");
        EXPECT_EQ(grid.Cell(1, 1), "");
    }
    datasheet_grid grid(9, 9);
    message_scope scope;
    const std::string path = use_file("absent.atd");
    EXPECT_FALSE(load_datasheet_file(grid, false));
    EXPECT_EQ(grid.RowCount(), 2);
    // The grid must be visible again on the failure path too.
    EXPECT_TRUE(grid.Visible);
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"Error: Unable to locate \"" + path + "\"."});
}

// The loader takes its file from its options and tells its steps to the
// run context; a file that cannot be read comes back as its failure,
// naming the file, and the loader shows nothing itself.
TEST_F(DatasheetFile, TheLoaderReturnsItsFailureAndTellsItsStepsToTheContext)
{
    message_scope scope;
    struct failing_case {
        std::string path;
        io_error_code code;
        std::string text;
    };
    // The second case passes the folder itself: it exists, so it is not "not found", but it cannot
    // be read as a file.
    const failing_case cases[] = {
        {folder + "/absent.atd", io_error_code::not_found, "Error: Unable to locate \"" + folder + "/absent.atd\"."},
        {folder, io_error_code::cannot_read, "Error: Unable to read \"" + folder + "\"."},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.path);
        datasheet_grid grid(9, 9);
        grid.SetCell(3, 3, "old");
        collecting_run_context context;
        // This overload takes the path from its options and returns an io_error, where the
        // two-argument one returns true on success.
        const io_error e = load_datasheet_file(grid, datasheet_file_options{c.path}, false, context);
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.Cell(3, 3), "");
        EXPECT_TRUE(grid.Visible);
        // The opening step is the only one reported, so a failed read stops before the header scan
        // and the row total.
        EXPECT_EQ(context.texts(report_severity::status),
                  std::vector<std::string>{"Reading data from " + c.path + " ..."});
    }
    EXPECT_TRUE(scope.texts().empty());

    // A header with an index out of range: the read goes on, the ignored
    // value is a warning naming the file's line.
    const std::string path = folder + "/two.atd";
    test_env::write_file(path, "<HEADER>\r\n<INDEX>\r\n0\r\n" + block(1, "A", 5, 'T') + "</HEADER>\r\nx\r\n");
    datasheet_grid grid;
    collecting_run_context context;
    ASSERT_FALSE(load_datasheet_file(grid, datasheet_file_options{path}, false, context));
    EXPECT_EQ(grid.Cell(1, 1), "x");
    EXPECT_EQ(grid.Cell(1, 0), "A");
    // The whole list is compared, so the order of the steps counts as well as their wording. The
    // total of 2 is the title row plus the row with x.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Reading data from " + path + " ...", "Scanning for header ...",
                                        "Header found.", "Done with header.", "Loading cell data ...",
                                        "Total Rows = 2"}));
    EXPECT_EQ(context.texts(report_severity::warning),
              std::vector<std::string>{path + ", line 3: the column index 0 lies outside 1 to 250 and was ignored."});
    // A successful load also enters the recent list, newest first.
    EXPECT_EQ(datasheet_history().front(), path);
}

// The same grid goes through both loads, so the flag's change from 0 to 1 comes from the second,
// headerless one. Each block has its own message_scope to keep the first load's question apart.
TEST_F(DatasheetFile, ModifiedFlagAndProjectQuestion)
{
    datasheet_grid grid;
    {
        message_scope scope;
        ASSERT_TRUE(load("<HEADER>\r\n" + block(1, "A", 5, 'T') + "</HEADER>\r\n1\r\n", grid, scope));
        EXPECT_EQ(grid.Tag, 0);
        ASSERT_EQ(scope.questions.size(), 1u);
        EXPECT_EQ(scope.questions[0].text, "The data file's path does not match the current Project Folder.\r\n"
                                           "Do you want to change the Project Folder?");
        EXPECT_EQ(scope.questions[0].default_result, dialog_result::no);
    }
    {
        message_scope scope;
        settings_store->write_bool("TEMPLATE", "IMPORT", false);
        ASSERT_TRUE(load("1\t2\r\n", grid, scope));
        EXPECT_EQ(grid.Tag, 1);
        EXPECT_EQ(grid.Cell(2, 1), "2");
        EXPECT_EQ(grid.Cell(2, 0), "2");
        // No longer tied to the headerless file.
        EXPECT_NE(read_setting_string("GENERAL", "ATD_FILE_NAME").find("Untitled.atd"), std::string::npos);
    }
}

TEST_F(DatasheetFile, AFailedWriteKeepsTheFlagAndTheList)
{
    datasheet_grid grid(3, 3);
    grid.SetCell(1, 1, "x");
    grid.Tag = 1;
    // The parent folders do not exist, so the file cannot be opened for writing.
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", folder + "/no/such/folder/x.atd");
    datasheet_write_report report;
    const io_error e = save_datasheet_file(grid, read_datasheet_file_options(), report, program_run_context());
    EXPECT_EQ(e.code, io_error_code::cannot_write);
    EXPECT_NE(e.text.find("x.atd"), std::string::npos);
    // The flag may only be cleared after a successful write; otherwise unsaved changes would look
    // saved.
    EXPECT_EQ(grid.Tag, 1);
    // The name of a file that was not written must not enter the recent list, so the list's own
    // file is not even created.
    EXPECT_FALSE(std::filesystem::exists(datasheet_history_file_name()));
}

TEST_F(DatasheetFile, LineBreaksInCellsAndDataBeyondTheFileColumns)
{
    // Gives data columns 1 to 103, two more than the 101 the file can hold.
    datasheet_grid grid(104, 3);
    grid.SetCell(1, 1, "a\tb");
    grid.SetCell(2, 1, "line\r\nbreak");
    grid.SetCell(101, 1, "c101");
    grid.SetCell(100, 2, "c100");
    grid.SetCell(103, 2, "lost");
    use_file("wide.atd");
    datasheet_write_report report;
    // Altered and lost cells do not make the save fail; they are told through the report alone.
    ASSERT_FALSE(save_datasheet_file(grid, read_datasheet_file_options(), report, program_run_context()));
    // Counts the two cells whose text had to change, the tab and the line break; the cell in
    // column 103 is reported separately as lost.
    EXPECT_EQ(report.changed_cells, 2);
    EXPECT_EQ(report.first_lost_cell, "column 103, row 2");
    EXPECT_NE(report.warning().find("2 cell(s)"), std::string::npos);
    datasheet_grid back;
    message_scope scope;
    ASSERT_TRUE(load_datasheet_file(back, false));
    EXPECT_EQ(back.Cell(1, 1), "a b");
    // CR and LF each become a blank, so the break leaves two.
    EXPECT_EQ(back.Cell(2, 1), "line  break");
    EXPECT_EQ(back.Cell(101, 1), "c101");
    EXPECT_EQ(back.Cell(100, 2), "c100");
    EXPECT_EQ(back.RowCount(), 3);
}

TEST_F(DatasheetFile, KindTenIsWrittenAsTextAndKindsRoundTrip)
{
    datasheet_column_kinds kinds{};
    const std::vector<std::pair<int, char>> table = {{3, 'T'}, {4, 'P'}, {5, 'S'}, {6, 'C'}, {7, 'L'},
                                                     {8, 'F'}, {9, 'H'}, {10, 'T'}, {11, 'D'}, {0, 'T'}};
    // Kinds are counted from 1 by column while the letters start at 0, hence the i + 1 here and
    // the plain i below.
    for (std::size_t i = 0; i < table.size(); ++i) kinds[i + 1] = table[i].first;
    encode_column_types(kinds);
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(datasheet_column_type_letters[i], table[i].second) << i;
    datasheet_grid grid(12, 2);
    use_file("kinds.atd");
    datasheet_write_report report;
    ASSERT_FALSE(save_datasheet_file(grid, read_datasheet_file_options(), report, program_run_context()));
    // Overwrites the shared letters, so that the kinds decoded after the load can only have come
    // from the file.
    datasheet_column_type_letters.fill('X');
    message_scope scope;
    ASSERT_TRUE(load_datasheet_file(grid, false));
    datasheet_column_kinds back{};
    decode_column_types(back);
    // Kinds 10 and 0 share the letter T with kind 3, so they come back as 3; the other kinds have
    // letters of their own and survive.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(back[i + 1], table[i].first == 10 || table[i].first == 0 ? 3 : table[i].first) << i;
}

// The third name equals the first apart from case, so it replaces that entry, takes the front
// place and keeps the newer spelling.
TEST_F(DatasheetFile, TheRecentListHoldsANameOnceIgnoringCase)
{
    ASSERT_FALSE(add_to_datasheet_history("/data/A.atd"));
    ASSERT_FALSE(add_to_datasheet_history("/data/b.atd"));
    ASSERT_FALSE(add_to_datasheet_history("/DATA/a.ATD"));
    EXPECT_EQ(datasheet_history(), (std::vector<std::string>{"/DATA/a.ATD", "/data/b.atd"}));
    EXPECT_EQ(test_env::read_file(datasheet_history_file_name()), "/DATA/a.ATD\r\n/data/b.atd\r\n");
}

TEST_F(DatasheetFile, HugeOrBrokenInputGivesASheetOrAMessage)
{
    // The first index is too large for a 32-bit int. The second input asks for 251 columns and, as
    // each lone CR ends a line, about 200,000 rows, some 50 million cells. The third ends before
    // the index value.
    const std::vector<std::string> inputs = {
        "<HEADER>\r\n<INDEX>\r\n2147483647999\r\n<TITLE>\r\n",
        "<HEADER>\r\n<INDEX>\r\n250\r\n</HEADER>\r\n" + std::string(200000, '\r'),
        "<HEADER>\r\n<INDEX>\r\n",
        std::string("\x00\xff\xfe<HEADER>\x01\r\n\x80\x81", 12),
    };
    for (const std::string& bytes : inputs) {
        datasheet_grid grid;
        message_scope scope;
        settings_store->write_bool("TEMPLATE", "IMPORT", false);
        // The result is left unchecked since either outcome is accepted; what must hold is a sheet
        // of usable size.
        load(bytes, grid, scope);
        EXPECT_GE(grid.RowCount(), 2);
        // The cast comes before the multiplication, so the product is formed in long long and
        // cannot overflow an int.
        EXPECT_LE(static_cast<long long>(grid.RowCount()) * grid.ColCount(), datasheet_max_cells);
    }
}

} // namespace
