// The FILTER command: the range test, the 99-field lines of the filtered
// file, the file it goes to and the whole run with its question.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/services.h"
#include "datasheet/datasheet_file.h"
#include "core/run_context.h"
#include "datasheet/datasheet_filter.h"
#include "core/utilities_datasheet.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {
// The data lines of an .atd file, read without the program's reader:
// the lines after "</HEADER>" split at TABs.
std::vector<std::vector<std::string>> atd_data_lines(const std::string& bytes)
{
    std::vector<std::vector<std::string>> out;
    // The tag and its CRLF are 11 bytes long, 9 and 2, so end + 11 is the first byte of the data;
    // a text without the tag is read from its start.
    const std::size_t end = bytes.find("</HEADER>\r\n");
    std::size_t at = end == std::string::npos ? 0 : end + 11;
    while (at < bytes.size()) {
        std::size_t eol = bytes.find("\r\n", at);
        // A last line without CRLF runs to the end of the text; at then lands past the end and the
        // loop stops.
        if (eol == std::string::npos) eol = bytes.size();
        std::vector<std::string> fields;
        std::size_t from = at;
        for (;;) {
            const std::size_t tab = bytes.find('\t', from);
            // A TAB beyond eol belongs to a later line, so what is left up to eol is the last
            // field. A line with 98 TABs therefore gives 99 fields, and an empty line gives one
            // empty field.
            if (tab == std::string::npos || tab > eol) {
                fields.push_back(bytes.substr(from, eol - from));
                break;
            }
            fields.push_back(bytes.substr(from, tab - from));
            from = tab + 1;
        }
        out.push_back(fields);
        at = eol + 2;
    }
    return out;
}

// Gives each test a project folder of its own, set in the global object, on top of what the sheet
// fixture prepares.
struct filter_fixture : sheet_fixture {
    std::string project;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        project = test_env::make_folder("filterproject");
        while (project.size() > 1 && project.back() == '/') project.pop_back();
        test_env::write_file(database_file_of(project), "");
        // The hook is replaced before SetProjectFolder is called, so a database opened through it
        // there succeeds although the file just written is empty.
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
    }
    void TearDown() override
    {
        // The global object goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        global_obj.reset();
        sheet_fixture::TearDown();
    }
    // Column 1 a row label, column 3 the tested values.
    datasheet_grid sheet(const std::vector<std::string>& values)
    {
        // Row 0 holds the titles, so the grid has one row more than there are values, and
        // values[i] stands in row i + 1. The 100 columns are numbered 0 to 99.
        datasheet_grid g(100, int(values.size()) + 1);
        g.SetCell(1, 0, "Name");
        g.SetCell(3, 0, "Value");
        for (std::size_t i = 0; i < values.size(); ++i) {
            g.SetCell(1, int(i) + 1, "r" + std::to_string(i + 1));
            g.SetCell(3, int(i) + 1, values[i]);
        }
        return g;
    }
};
}  // namespace

TEST_F(filter_fixture, RangeTestIsInclusiveAndFailsEmptyAndText)
{
    // Rows 1 and 2 sit exactly on the bounds 10 and 20 and pass; 9.99 and 20.01 lie just outside.
    // The -15 in row 8 would pass if its sign were lost.
    const datasheet_grid g = sheet({"10", "20", "9.99", "20.01", "abc", "", "15", "-15"});
    struct {
        int row;
        bool fails;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}, {8, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(row_fails_filter(true, 3, 10, 20, g, c.row), c.fails) << g.Cell(3, c.row);
        EXPECT_FALSE(row_fails_filter(false, 3, 10, 20, g, c.row)) << "a filter that is off passes every row";
    }
}

TEST_F(filter_fixture, FilteredFileHasHeaderAnd99FieldLinesOfPassingRows)
{
    datasheet_grid g = sheet({"10", "", "9.99", "20.01", "text", "20", "", "12"});
    g.SetRowCount(12);  // rows 9 to 11 empty
    g.SetCell(5, 8, "x");
    row_filters f;
    // Only the first filter is set: column 3 from 10 to 20. The others keep their defaults and
    // must not reject a row.
    f[0] = {true, 3, 10, 20};
    std::string lost;
    const std::string text = filtered_datasheet_text(g, f, lost);
    // rfind limited to position 0 gives 0 only when the text begins with the tag.
    EXPECT_EQ(text.rfind("<HEADER>\r\n", 0), 0u);
    const auto lines = atd_data_lines(text);
    ASSERT_EQ(lines.size(), 3u);
    // Of the eight values only 10, 20 and 12 lie in the range, in rows 1, 6 and 8; the rows
    // without a value fail the same test.
    const char* kept[] = {"r1", "r6", "r8"};
    const char* values[] = {"10", "20", "12"};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(lines[i].size(), 99u);
        // Field 0 is column 1, since column 0 is not written; the "x" of column 5 is therefore
        // looked for in field 4 below.
        EXPECT_EQ(lines[i][0], kept[i]);
        EXPECT_EQ(lines[i][2], values[i]);
    }
    EXPECT_EQ(lines[2][4], "x");
    EXPECT_TRUE(lost.empty());
}

TEST_F(filter_fixture, AllFiltersOffDropsEmptyRowsAndReportsColumn100)
{
    // Columns run from 0 to 101 here, so 100 and 101 lie beyond the 99 fields of a line. Row 3 has
    // text on both sides of that border: it is written, and its cell in column 100 is reported as
    // lost.
    datasheet_grid g(102, 6);
    g.SetCell(1, 1, "a");
    g.SetCell(2, 3, "b");
    g.SetCell(100, 3, "lost");
    g.SetCell(101, 5, "only beyond");  // no text in 1..99: not written
    std::string lost;
    const auto lines = atd_data_lines(filtered_datasheet_text(g, row_filters{}, lost));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0], "a");
    EXPECT_EQ(lines[1][1], "b");
    EXPECT_EQ(lines[1].size(), 99u);
    // Row 5 is dropped as empty, and its text in column 101 is not named in the report.
    EXPECT_EQ(lost, "column 100, row 3");
}

TEST_F(filter_fixture, OutputNeverReplacesTheSheetsOwnUntitledFile)
{
    EXPECT_EQ(filter_output_file_name(project + "/data.atd"), project + "/Untitled.atd");
    // The names are compared without regard to case, so UNTITLED.ATD counts as the sheet's own
    // file and the output takes the next name.
    EXPECT_EQ(filter_output_file_name(project + "/UNTITLED.ATD"), project + "/Untitled_1.atd");
    test_env::write_file(project + "/Untitled_1.atd", "x");
    // Untitled.atd is the sheet's own and Untitled_1.atd is on disk, so the number goes up to 2.
    EXPECT_EQ(filter_output_file_name(project + "/Untitled.atd"), project + "/Untitled_2.atd");
}

TEST_F(filter_fixture, RunAsksWritesReloadsAndMarksModified)
{
    settings_store->write_bool("FILTER", "FILTER_A", true);
    settings_store->write_integer("FILTER", "COLUMN_A", 3);
    settings_store->write_float("FILTER", "A_MIN", 10);
    settings_store->write_float("FILTER", "A_MAX", 20);
    const std::string own = project + "/data.atd";
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", own);
    test_env::write_file(own, "original");

    // Abort stops the run before anything is written, No filters without saving the sheet, and Yes
    // saves the sheet to its own file first and then filters.
    struct {
        dialog_result answer;
        bool filtered;
        bool saved;
    } cases[] = {{dialog_result::abort, false, false}, {dialog_result::no, true, false}, {dialog_result::yes, true, true}};
    for (const auto& c : cases) {
        // A run that filters leaves the setting pointing at its output, and Yes rewrites the
        // sheet's own file, so each case puts both back and removes the earlier output.
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", own);
        test_env::write_file(own, "original");
        std::filesystem::remove(project + "/Untitled.atd");
        datasheet_grid g = sheet({"10", "9.99", "20", "abc"});
        g.Tag = 1;
        message_scope messages;
        messages.answer = c.answer;
        int dialogs = 0;
        collecting_run_context context;
        const filter_run run = run_filter_command(
            &g,
            [&](const std::string& menu) {
                EXPECT_EQ(menu, "FILTER");
                ++dialogs;
                return true;
            },
            context);
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(run.ran, c.filtered);
        EXPECT_EQ(run.output, c.filtered ? project + "/Untitled.atd" : "");
        EXPECT_TRUE(context.texts(report_severity::error).empty());
        ASSERT_FALSE(messages.questions.empty());
        EXPECT_EQ(messages.questions[0].text, "Do you want to save the currently displayed spreadsheet?");
        EXPECT_EQ(test_env::read_file(own) != "original", c.saved) << int(c.answer);
        if (!c.filtered) {
            // Four values and the title row: the sheet was not reloaded.
            EXPECT_EQ(g.RowCount(), 5);
            EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), own);
            continue;
        }
        EXPECT_EQ(read_setting_string("GENERAL", "ATD_FILE_NAME"), project + "/Untitled.atd");
        const auto lines = atd_data_lines(test_env::read_file(project + "/Untitled.atd"));
        ASSERT_EQ(lines.size(), 2u);
        // Rows 1 and 3 passed, and after the reload they stand together as rows 1 and 2.
        EXPECT_EQ(g.Cell(3, 1), "10");
        EXPECT_EQ(g.Cell(3, 2), "20");
        EXPECT_EQ(g.Cell(1, 0), "Name");
        EXPECT_EQ(g.Tag, 1) << "the reloaded rows are not those of a file the user kept";
    }
}

TEST_F(filter_fixture, CancelledDialogAndNoGridChangeNothing)
{
    datasheet_grid g = sheet({"1"});
    message_scope messages;
    collecting_run_context context;
    // A refused dialog ends the run before the save question is put; so does a missing grid, even
    // with a dialog that would accept.
    EXPECT_FALSE(run_filter_command(&g, [](const std::string&) { return false; }, context).ran);
    EXPECT_FALSE(run_filter_command(nullptr, [](const std::string&) { return true; }, context).ran);
    EXPECT_TRUE(messages.questions.empty());
    EXPECT_EQ(g.Cell(3, 1), "1");
    EXPECT_FALSE(std::filesystem::exists(project + "/Untitled.atd"));
}
