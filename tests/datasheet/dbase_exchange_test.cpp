// The datasheet to and from dBase tables: field names, the export's
// fields, values and question, and the import's checks and cells; the
// tables are read back by outside readers where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/dbase_exchange.h"
#include "platform/dbase_table.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The separators are global, and one test below sets a decimal comma; putting them back here keeps
// it from changing how later tests read numbers, even when a check fails halfway.
struct DbaseExchange : sheet_fixture {
    void TearDown() override
    {
        set_locale_separators({});
        sheet_fixture::TearDown();
    }
};

// The shell prints where the program is when it is found and nothing otherwise, so empty output
// means that the program is not installed.
bool have(const char* program) { return test_env::command_output(std::string("command -v ") + program) != ""; }

// A sheet with the titles and rows given (columns 1 on).
datasheet_grid titled_sheet(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows,
                            int cols = 100)
{
    datasheet_grid g(cols, static_cast<int>(rows.size()) + 1);
    // All titles are blanked first, so that the columns without a given title are untitled
    // whatever a new grid holds there. The export depends on this, as it ends at the last titled
    // column.
    for (int c = 1; c < cols; ++c) g.SetCell(c, 0, "");
    for (size_t c = 0; c < titles.size(); ++c) g.SetCell(static_cast<int>(c) + 1, 0, titles[c]);
    // Row 0 is for the titles and column 0 is left alone, hence the + 1 on both indices. A row may
    // be shorter than the titles; its other cells are not written.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    return g;
}

TEST_F(DbaseExchange, FieldNamesFromTitles)
{
    // The number for the next column without a title. The two empty titles take 1 and 2, which
    // leaves 3 at the end.
    int counter = 1;
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Depth (ft)", "DEPTHFT"}, {"", "UNTITLED1"},         {"2nd", "ND"},          {"ab", "AB"},
        {"", "UNTITLED2"},         {"a_b-c/d12345", "A_B-C/D123"}, {"_x", "X"},     {"9", ""},
        {"\xc3\xa9t\xc3\xa9", "T"},
    };
    // Names are in capitals, lose what stands before their first letter ("2nd" gives ND, "_x"
    // gives X) and are cut to ten characters, as in A_B-C/D123. A title such as "9" has nothing
    // left and gives an empty name; it does not draw on the counter.
    for (const auto& c : cases) EXPECT_EQ(dbf_field_name_from_title(c.title, counter), c.name) << c.title;
    EXPECT_EQ(counter, 3);
}

TEST_F(DbaseExchange, ExportWritesTheTitledColumnsAsFieldsAndTheValues)
{
    datasheet_grid grid = titled_sheet({"Depth (ft)", "", "2nd", "ab"},
                                       {{"1,234.5", "x", "2", "New York"},
                                        {"", "", "", ""},
                                        {"7", "y", "-0.25", "b"}});
    // Column 6 has text but no title. It must not lengthen the table, which ends with column 4.
    grid.SetCell(6, 1, "beyond the last titled column");
    dbf_export_state state(grid, program_run_context());
    state.fill();
    // There is one entry for each of the columns 1 to 99, so entry k describes column k + 1.
    ASSERT_EQ(state.entries.size(), 99u);
    EXPECT_EQ(state.last_titled_column, 4);
    EXPECT_EQ(state.entries[0].name + " " + state.entries[1].name + " " + state.entries[2].name + " " +
                  state.entries[3].name + " " + state.entries[4].name,
              "DEPTHFT UNTITLED1 ND AB UNTITLED2");
    // Entries start out as numeric. Columns 2 and 4 hold words, and left as numbers they would
    // bring up the question about unreadable values.
    state.entries[1].numeric = false;
    state.entries[3].numeric = false;
    state.file_name = folder + "/out.dbf";
    message_scope scope;
    ASSERT_EQ(state.ok(), dbf_export_state::outcome::written);
    // The empty cells of row 2 raise no question, because a row that is empty throughout is passed
    // over before its numbers matter.
    EXPECT_TRUE(scope.questions.empty());

    dbase_reader table;
    ASSERT_EQ(table.open(state.file_name), "");
    ASSERT_EQ(table.fields().size(), 4u);
    // Numeric columns become N fields 19 wide with 6 decimals, the others C fields of 80. The
    // untitled column 2 is kept because a titled column follows it.
    const struct {
        const char* name;
        char type;
        int width, decimals;
    } fields[] = {{"DEPTHFT", 'N', 19, 6}, {"UNTITLED1", 'C', 80, 0}, {"ND", 'N', 19, 6}, {"AB", 'C', 80, 0}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(table.fields()[k].name, fields[k].name);
        EXPECT_EQ(table.fields()[k].type, fields[k].type);
        EXPECT_EQ(table.fields()[k].width, fields[k].width);
        EXPECT_EQ(table.fields()[k].decimals, fields[k].decimals);
    }
    ASSERT_EQ(table.record_count(), 2u);  // the empty row is passed over
    // The grouping comma is gone and the number is filled up to the six decimals of the field.
    EXPECT_EQ(table.text(0, 0), "1234.500000");
    EXPECT_EQ(table.text(0, 3), "New York");
    // Record 1 is sheet row 3, since the empty row left no record.
    EXPECT_EQ(table.text(1, 2), "-0.250000");

    // Outside readers of the same table.
    if (have("dbfdump")) {
        const std::string dump = test_env::command_output("dbfdump -m '" + state.file_name + "'");
        EXPECT_NE(dump.find("DEPTHFT"), std::string::npos) << dump;
        EXPECT_NE(dump.find("1234.5"), std::string::npos) << dump;
        EXPECT_NE(dump.find("New York"), std::string::npos) << dump;
    }
    int status = 0;
    // Error output is joined to the normal output, so that a missing module shows in the text read
    // and the check can be passed over.
    const std::string read = test_env::command_output(
        "/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
        "print([(f.name,f.type,f.length,f.decimal_count) for f in t.fields]); "
        "print([list(r.values()) for r in t])\" '" + state.file_name + "' 2>&1",
        &status);
    if (read.find("No module named") == std::string::npos) {
        EXPECT_NE(read.find("('DEPTHFT', 'N', 19, 6), ('UNTITLED1', 'C', 80, 0), ('ND', 'N', 19, 6), ('AB', 'C', 80, 0)"),
                  std::string::npos)
            << read;
        EXPECT_NE(read.find("[1234.5, 'x', 2.0, 'New York'], [7.0, 'y', -0.25, 'b']"), std::string::npos) << read;
    }
}

TEST_F(DbaseExchange, UnreadableNumbersAskWhetherToAbort)
{
    // A row with an empty numeric cell beside other values asks with the
    // empty text; Yes ends the writing after that row, No goes on.
    for (const dialog_result answer : {dialog_result::yes, dialog_result::no}) {
        // Both columns stay numeric, so two cells cannot be read: the empty one in row 1 and "abc"
        // in row 2.
        datasheet_grid grid = titled_sheet({"A", "B"}, {{"1", ""}, {"abc", "2"}, {"3", "4"}});
        dbf_export_state state(grid, program_run_context());
        state.fill();
        state.file_name = folder + "/ask.dbf";
        message_scope scope;
        scope.answer = answer;
        // The outcome is written even after Yes: the table is closed with the records so far and
        // can be opened.
        ASSERT_EQ(state.ok(), dbf_export_state::outcome::written);
        dbase_reader table;
        ASSERT_EQ(table.open(state.file_name), "");
        if (answer == dialog_result::yes) {
            ASSERT_EQ(scope.questions.size(), 1u);
            EXPECT_EQ(scope.questions[0].text, "Unable to save \"\" as  number. Abort?");
            EXPECT_EQ(scope.questions[0].buttons, dialog_button::yes | dialog_button::no);
            // Row 1 itself is still written after Yes, with its number in A; rows 2 and 3 are not.
            EXPECT_EQ(table.record_count(), 1u);
        } else {
            // After No the writing goes on, so "abc" asks a second time. All three rows are
            // written, and a cell that could not be read becomes a blank field.
            ASSERT_EQ(scope.questions.size(), 2u);
            EXPECT_EQ(scope.questions[1].text, "Unable to save \"abc\" as  number. Abort?");
            ASSERT_EQ(table.record_count(), 3u);
            EXPECT_EQ(table.text(1, 0), "");
            EXPECT_EQ(table.text(1, 1), "2.000000");
        }
    }
}

TEST_F(DbaseExchange, NumbersAreReadInTheLocaleAfterCommasGo)
{
    // The decimal sign comes first, then the grouping sign, so "1.234,5" means 1234.5. The table
    // itself holds a decimal point whatever the locale.
    set_locale_separators({",", "."});
    datasheet_grid grid = titled_sheet({"A"}, {{"1.234,5"}});
    dbf_export_state state(grid, program_run_context());
    state.fill();
    state.file_name = folder + "/de.dbf";
    message_scope scope;
    ASSERT_EQ(state.ok(), dbf_export_state::outcome::written);
    dbase_reader table;
    ASSERT_EQ(table.open(state.file_name), "");
    // The decimal comma stays a decimal separator; the grouping goes.
    EXPECT_EQ(table.text(0, 0), "1234.500000");
}

TEST_F(DbaseExchange, ATableThatCannotBeWrittenFailsAndKeepsTheOldOne)
{
    // Each record takes 19 + 80 bytes of field data, so 200 rows need nearly 20,000 bytes, far
    // more than the 512 allowed below. The writing must fail partway.
    std::vector<std::vector<std::string>> rows(200, std::vector<std::string>{"12.5", "a name"});
    datasheet_grid grid = titled_sheet({"Depth", "Name"}, rows);
    const std::string old = folder + "/old.dbf";
    test_env::write_file(old, "old");
    collecting_run_context context;
    dbf_export_state state(grid, context);
    state.fill();
    state.entries[1].numeric = false;
    state.file_name = old;
    dbf_export_state::outcome outcome;
    {
        // The limit holds only inside this block, so the checks after it run without it; outcome
        // is declared outside for that reason.
        file_size_limit limit(512);
        outcome = state.ok();
    }
    EXPECT_EQ(outcome, dbf_export_state::outcome::failed);
    ASSERT_EQ(context.texts(report_severity::error).size(), 1u);
    // The error goes to the run context and must name the table the user asked for.
    EXPECT_NE(context.texts(report_severity::error)[0].find("old.dbf"), std::string::npos)
        << context.texts(report_severity::error)[0];
    EXPECT_EQ(test_env::read_file(old), "old");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no scratch table stays beside the old one";
}

TEST_F(DbaseExchange, AnInvalidPathKeepsTheDialogAndAnOldTable)
{
    datasheet_grid grid = titled_sheet({"A"}, {{"1"}});
    dbf_export_state state(grid, program_run_context());
    state.fill();
    // An empty name, a file in a folder that does not exist, and a path that is itself a folder
    // each give the one message and leave the dialog open.
    for (const std::string bad : {std::string(), folder + "/no such folder/x.dbf", folder}) {
        state.file_name = bad;
        message_scope scope;
        EXPECT_EQ(state.ok(), dbf_export_state::outcome::stay_open) << bad;
        EXPECT_EQ(scope.texts(), std::vector<std::string>{"The DBF output path is not valid."}) << bad;
    }
    // An old table is replaced only once the new one is complete, and no
    // scratch file stays beside it.
    const std::string old = folder + "/old.dbf";
    test_env::write_file(old, "old");
    state.file_name = old;
    message_scope scope;
    ASSERT_EQ(state.ok(), dbf_export_state::outcome::written);
    dbase_reader table;
    EXPECT_EQ(table.open(old), "");
    // Only the new old.dbf may be left in the folder; a second file would be a leftover of the
    // writing.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A table of five fields, two of them dates, ten records.
std::string five_field_table(const std::string& path)
{
    dbase_writer w;
    // The writer returns an empty text on success and the reason otherwise, here and in close.
    EXPECT_EQ(w.create(path, {{"NAME", 'C', 12, 0},
                              {"BORN", 'D', 8, 0},
                              {"DEPTH", 'N', 10, 2},
                              {"SEEN", 'D', 8, 0},
                              {"A_VERY_LON", 'C', 30, 0}}),
              "");
    for (int r = 1; r <= 10; ++r) {
        // A record must be appended before its fields are set; the setters take the field's index,
        // counted from 0, and fill that record.
        w.append_record();
        w.set_text(0, "well " + int_to_text(r));
        w.set_text(1, "20200101");
        // Record 10 holds 15, which the import test below expects as "15.00".
        w.set_number(2, r * 1.5);
        w.set_text(3, "20210101");
        w.set_text(4, "a long text " + int_to_text(r));
    }
    EXPECT_EQ(w.close(), "");
    return path;
}

TEST_F(DbaseExchange, ScanChecksCharacterAndNumberFieldsOnly)
{
    datasheet_grid grid(100, 5);
    dbf_import_state state(grid, {}, program_run_context());
    state.file_name = five_field_table(folder + "/five.dbf");
    ASSERT_TRUE(state.scan());
    ASSERT_EQ(state.entries.size(), 5u);
    std::string checks;
    // One character for each field, its type when checked and a dash when not. The two date fields
    // start unchecked, which gives C-N-C.
    for (const auto& e : state.entries) checks += e.checked ? e.type : '-';
    EXPECT_EQ(checks, "C-N-C");
    EXPECT_EQ(state.entries[2].length, 10);
    EXPECT_EQ(state.entries[2].decimals, 2);
    // A second scan of another table lists only its fields.
    dbase_writer w;
    ASSERT_EQ(w.create(folder + "/one.dbf", {{"ONLY", 'N', 5, 0}}), "");
    ASSERT_EQ(w.close(), "");
    state.file_name = folder + "/one.dbf";
    ASSERT_TRUE(state.scan());
    // The list is replaced, not added to: one entry, not six.
    ASSERT_EQ(state.entries.size(), 1u);
    EXPECT_EQ(state.entries[0].name, "ONLY");
}

TEST_F(DbaseExchange, ImportWritesCheckedFieldsTitlesAndWidths)
{
    // The sheet has only three rows, so the ten records force it to grow to at least 11 with the
    // title row. "keep" stands in column 4, just right of the three columns the import fills.
    datasheet_grid grid = titled_sheet({}, {{"", "", "", "keep"}, {}}, 100);
    ASSERT_EQ(grid.ColWidth(4), datasheet_grid::DefaultColWidth);
    grid.SetColWidth(1, 10);
    grid.SetColWidth(3, 500);
    // The sheet is unmodified: no save question.
    dbf_import_state state(grid, [](const std::string& text) { return static_cast<int>(text.size()) * 10; },
                           program_run_context());
    state.file_name = five_field_table(folder + "/five.dbf");
    ASSERT_TRUE(state.scan());
    message_scope scope;
    EXPECT_EQ(state.ok(), dbf_import_state::outcome::closed);
    EXPECT_TRUE(scope.questions.empty());
    // The unchecked date fields leave no gap: the three checked ones fill columns 1 to 3 in the
    // order of the table.
    EXPECT_EQ(grid.Cell(1, 0) + "|" + grid.Cell(2, 0) + "|" + grid.Cell(3, 0), "NAME|DEPTH|A_VERY_LON");
    EXPECT_GE(grid.RowCount(), 11);
    EXPECT_EQ(grid.Cell(1, 10), "well 10");
    // The number keeps the two decimals of its field.
    EXPECT_EQ(grid.Cell(2, 10), "15.00");
    EXPECT_EQ(grid.Cell(3, 1), "a long text 1");
    // The cell the import does not write keeps its text.
    EXPECT_EQ(grid.Cell(4, 1), "keep");
    // 6/5 of the row-1 text's width when wider than the column was.
    EXPECT_EQ(grid.ColWidth(1), 72);   // "well 1": 60 px
    EXPECT_EQ(grid.ColWidth(3), 500);  // wider already
    EXPECT_EQ(grid.ColWidth(4), datasheet_grid::DefaultColWidth);  // "keep": 40 px, 48 < 64
    // The imported data is not saved yet, so the sheet now counts as modified.
    EXPECT_EQ(grid.Tag, 1);
}

TEST_F(DbaseExchange, ImportChecksKeepTheDialogOpen)
{
    // Five columns put the upper limit of the check at 4, so one to three fields may be selected.
    datasheet_grid grid(5, 3);
    dbf_import_state state(grid, {}, program_run_context());
    {
        message_scope scope;
        state.file_name = folder + "/missing.dbf";
        EXPECT_EQ(state.ok(), dbf_import_state::outcome::stay_open);
        // Exactly one message: a missing file ends the checks before the number of selected fields
        // is looked at.
        EXPECT_EQ(scope.texts(), std::vector<std::string>{"The selected DBF file doesn't exist."});
    }
    state.file_name = five_field_table(folder + "/five.dbf");
    ASSERT_TRUE(state.scan());
    // The count must lie above 0 and below the column count less 1 (4).
    for (const int checked : {0, 4, 5}) {
        state.check_all(false);
        for (int k = 0; k < checked; ++k) state.entries[static_cast<size_t>(k)].checked = true;
        message_scope scope;
        EXPECT_EQ(state.ok(), dbf_import_state::outcome::stay_open) << checked;
        EXPECT_EQ(scope.texts(), std::vector<std::string>{
                                     "The number of fields selected must be greater than 0 and less than 4"});
        // The dialog is told to put the focus on the field list, where the mistake is.
        EXPECT_TRUE(state.focus_list);
    }
    // A modified sheet asks first; Cancel closes without importing.
    state.check_all(false);
    state.entries[0].checked = true;
    // Tag 1 marks the sheet as modified, which brings up the save question; with one field checked
    // the selection itself is valid.
    grid.Tag = 1;
    grid.SetCell(1, 1, "mine");
    message_scope scope;
    scope.answer = dialog_result::cancel;
    // Cancel gives closed and not stay_open, yet neither the cell nor the modified mark has
    // changed.
    EXPECT_EQ(state.ok(), dbf_import_state::outcome::closed);
    ASSERT_EQ(scope.questions.size(), 1u);
    EXPECT_EQ(scope.questions[0].text, "Do you want to save the modified data?");
    EXPECT_EQ(grid.Cell(1, 1), "mine");
    EXPECT_EQ(grid.Tag, 1);
}

} // namespace
