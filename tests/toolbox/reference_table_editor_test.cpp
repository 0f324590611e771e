#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QApplication>
#include <QTableWidget>
#include <memory>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "datasheet/tab_text.h"
#include "diagrams/symbol_range_table.h"
#include "gridding/solid_modelling.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"
#include "toolbox/polygon_plot.h"
#include "toolbox/reference_tables.h"
#include "toolbox/ui/reference_table_editor.h"
#include "widgets/editor_platform.h"

// These tests build real widgets, which need a QApplication; a plain QCoreApplication is not
// enough for them.
QCoreApplication* make_test_application(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {

// Gives a test an empty settings store and a folder for its tables. next_file and dialog_titles
// are the two ends of the faked file dialog: the answer it gives and the record of how it was
// asked.
class ReferenceTableEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store in use is moved aside, not copied, so a key written by a test cannot reach it.
        // TearDown moves it back before resetting the services.
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        folder_ = test_env::make_folder("tables");
    }
    void TearDown() override
    {
        settings_store = std::move(saved_);
        test_env::reset_services();
    }
    // An editor shown on the file, whose file dialogs answer with next_file
    // (empty: Cancel) and record their titles.
    std::unique_ptr<data_editor> shown(int type, const std::string& file)
    {
        auto e = std::make_unique<data_editor>(type, file);
        // The callback captures the fixture and reads next_file when the dialog is asked for, so a
        // test can set or change the answer after the editor is shown. The editor must not outlive
        // the fixture.
        e->dialogs.choose_file = [this](bool save, const std::string& title, const std::string& folder,
                                        const std::string& filter, const std::string& preset, std::string& chosen) {
            // Recorded before the Cancel check, so a cancelled dialog counts as well. An empty
            // dialog_titles therefore proves that no dialog was opened.
            dialog_titles.push_back(title + " | " + folder + " | " + filter + " | " + preset);
            (void)save;
            if (next_file.empty()) return false;
            chosen = next_file;
            return true;
        };
        e->show();
        return e;
    }
    // Goes through the same steps as a person: select, open the cell editor, commit. This marks
    // the table modified. Key 0 brings no character of its own, so the cell ends up with exactly
    // the given text.
    void type_cell(data_editor& e, int column, int row, const std::string& text)
    {
        ASSERT_TRUE(e.select_cell(column, row));
        e.key_in_grid(0);
        e.commit_editor(text);
    }
    std::unique_ptr<ini_store> saved_;
    std::string folder_;
    std::string next_file;
    std::vector<std::string> dialog_titles;
};

TEST_F(ReferenceTableEditor, TablesReadAndWriteAsTabText)
{
    const std::string file = folder_ + "color_names.tab";
    // The bytes mix the forms a reader meets: surplus tabs after Red, a blank line that must keep
    // its place as row 3, a trailing tab, and a last line with more fields than the type has
    // columns. Some lines end with a bare line feed.
    test_env::write_file(file, "Black\t0\r\nRed\t255\t\t\r\n\r\nTrailing\t\nExtra\t1\t2\t3\n");
    auto e = shown(2, file);
    EXPECT_EQ(e->grid().Cell(1, 0), "Name");
    EXPECT_EQ(e->grid().Cell(2, 0), "Color");
    EXPECT_EQ(e->grid().Cell(2, 2), "255");
    EXPECT_EQ(e->grid().Cell(1, 4), "Trailing");
    // More fields than the type's columns: untitled columns, saved back.
    EXPECT_EQ(e->grid().Cell(4, 5), "3");
    EXPECT_EQ(e->grid().Cell(4, 0), "");
    EXPECT_EQ(e->caption(), "Color Name Table: " + file);
    EXPECT_FALSE(e->modified());
    type_cell(*e, 1, 2, "Rose");
    // SetCell writes straight to the grid past the cell editor. The table already counts as
    // modified through type_cell above.
    e->grid().SetCell(2, 4, "7");
    e->save_option();
    EXPECT_FALSE(e->modified());
    // Rows are saved to the width of the widest one, here four cells, with a tab after each cell
    // and a carriage return and line feed at the end. The blank row 3 becomes four tabs, so the
    // rows below keep their numbers.
    EXPECT_EQ(test_env::read_file(file), "Black\t0\t\t\t\r\nRose\t255\t\t\t\r\n\t\t\t\t\r\nTrailing\t7\t\t\t\r\n"
                                         "Extra\t1\t2\t3\t\r\n");
    // A missing file leaves the grid empty with row 1 numbered.
    auto none = shown(18, folder_ + "missing.tab");
    EXPECT_EQ(none->grid().Cell(0, 1), "1");
    EXPECT_EQ(none->grid().Cell(1, 1), "");
}

// The point tables hold their numbers in the file form: the editor shows
// them, and takes what is typed, in the locale's form, and writes the file
// form back, so the readers take the same values in every locale.
TEST_F(ReferenceTableEditor, PointTablesShowTheLocaleAndSaveTheFileForm)
{
    // Stays in scope to the end of the test, because the separators are changed three times below
    // and are not set back by hand.
    const test_locales::separators_kept kept;
    struct locale_case {
        locale_separators seps;
        std::vector<std::string> shown;  // row 1 and 2, columns 1 to 4
        const char* typed_x;             // typed into row 3 ...
        const char* typed_y;
    };
    // The separators are given as decimal, then grouping. Both cases start from the same bytes and
    // must save the same bytes; what differs is the text shown and the text typed.
    const locale_case cases[] = {
        {{",", "."}, {"1000,5", "2000,25", "1,234", "-0,5", "12,5", "7", "", "x"}, "1.250,75", "0,125"},
        {{".", ","}, {"1000.5", "2000.25", "1.234", "-0.5", "12.5", "7", "", "x"}, "1,250.75", "0.125"},
    };
    for (const locale_case& c : cases) {
        SCOPED_TRACE(c.seps.decimal);
        set_locale_separators(c.seps);
        const std::string file = folder_ + "pairs.tab";
        // Row 2 as an older editor wrote it under a comma locale; "x" is no
        // number and stays as it is.
        test_env::write_file(file, "1000.5\t2000.25\t1.234\t-0.5\r\n12,5\t7\t\tx\r\n");
        // The editor is created after the separators are set, since the file's numbers are turned
        // into the locale's form when the table is read.
        auto e = shown(25, file);
        // i runs through both rows: i = 5 gives column 1 + 5 % 4 = 2 and row 1 + 5 / 4 = 2, which
        // holds the 7.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(e->grid().Cell(1 + i % 4, 1 + i / 4), c.shown[static_cast<size_t>(i)]) << i;
        // The typed X carries a grouping mark. "1.250,75" under the comma locale and "1,250.75"
        // under the point locale both have to be saved as 1250.75.
        type_cell(*e, 1, 3, c.typed_x);
        type_cell(*e, 2, 3, c.typed_y);
        type_cell(*e, 3, 3, "3");
        type_cell(*e, 4, 3, "4");
        // Fills the blank and the "x" of row 2, so that the row is complete and numeric when it is
        // saved.
        e->grid().SetCell(3, 2, "5");
        e->grid().SetCell(4, 2, "6");
        e->save_option();
        EXPECT_FALSE(e->modified());
        // One expected text for both locales is the point of the test. The old "12,5" is saved as
        // 12.5 as well, so a save also brings older rows into the file form.
        EXPECT_EQ(test_env::read_file(file),
                  "1000.5\t2000.25\t1.234\t-0.5\t\r\n12.5\t7\t5\t6\t\r\n1250.75\t0.125\t3\t4\t\r\n");
        // The grid goes on showing what was typed.
        EXPECT_EQ(e->grid().Cell(1, 3), c.typed_x);
    }
    // The same for the point table's two columns; a table without numbers
    // keeps its cells as typed.
    set_locale_separators({",", "."});
    const std::string points = folder_ + "points.tab";
    // The third field lies beyond the two number columns. It must keep its comma, or a note that
    // contains a number would be altered by opening and saving it.
    test_env::write_file(points, "1.5\t2,5\tnote 1,5\r\n");
    auto xy = shown(24, points);
    EXPECT_EQ(xy->grid().Cell(1, 1), "1,5");
    EXPECT_EQ(xy->grid().Cell(2, 1), "2,5");
    EXPECT_EQ(xy->grid().Cell(3, 1), "note 1,5");
    xy->save_option();
    EXPECT_EQ(test_env::read_file(points), "1.5\t2.5\tnote 1,5\t\r\n");
    const std::string descriptors = folder_ + "descriptors.tab";
    // Type 6 is not handled as a table of numbers, so "2,7" passes through reading and saving
    // unchanged, even though it looks like a number in this locale.
    test_env::write_file(descriptors, "Granite\t2,7\r\n");
    auto other = shown(6, descriptors);
    EXPECT_EQ(other->grid().Cell(2, 1), "2,7");
    other->save_option();
    EXPECT_EQ(test_env::read_file(descriptors), "Granite\t2,7\t\r\n");
}

// Every table of numbers is saved in the file form from what a person
// types under a comma locale, and its own reader, which takes the file
// form only, reads the typed values back.
TEST_F(ReferenceTableEditor, TablesOfNumbersAreSavedForTheirReaders)
{
    const test_locales::separators_kept kept;
    set_locale_separators({",", "."});
    struct table_case {
        int type;
        const char* bytes;
        int column;          // a cell typed into row 1
        const char* typed;
        const char* saved;
    };
    // In each case one cell is retyped in the comma form, and the saved line may differ from the
    // original in that cell and the closing tab alone. This also shows that the untouched numbers
    // survive the way to the locale's form and back with their digits intact: 640.00 does not
    // become 640.
    const table_case cases[] = {
        {17, "0\t10\t14/Green\t0.1\r\n", 4, "0,15", "0\t10\t14/Green\t0.15\t\r\n"},
        {11, "0\t90\t0\t45\t1000\r\n", 5, "1.250,5", "0\t90\t0\t45\t1250.5\t\r\n"},
        {0, "0\t0.5\t10\r\n", 2, "0,75", "0\t0.75\t10\t\r\n"},
        {4, "100.5\tSOLID/1/Blue\tTop\r\n", 1, "-0,5", "-0.5\tSOLID/1/Blue\tTop\t\r\n"},
        {7, "0\t0\t90\r\n", 3, "88,5", "0\t0\t88.5\t\r\n"},
        // The land grid's corners and its point stream, a list of numbers.
        {12, "1W\t1N\t31\t-104.1\t40\t-104.1\t40.01\t-104.09\t40.01\t-104.09\t40\t640.00\t2\t-104.1 40 \r\n", 14,
         "-104,113256 40,01449 -104,09 40,0 ",
         "1W\t1N\t31\t-104.1\t40\t-104.1\t40.01\t-104.09\t40.01\t-104.09\t40\t640.00\t2\t"
         "-104.113256 40.01449 -104.09 40.0 \t\r\n"},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string file = folder_ + "numbers.tab";
        test_env::write_file(file, c.bytes);
        auto e = shown(c.type, file);
        // For the land grid's column 14 the cell is a list, and each number in it is converted by
        // itself. "40,0" becomes "40.0" and the space after the last number stays, so the list is
        // not rebuilt from parsed values.
        type_cell(*e, c.column, 1, c.typed);
        e->save_option();
        EXPECT_EQ(test_env::read_file(file), c.saved);
    }
    // What the land-grid import puts into the grid in the locale's form is
    // saved in the file form too.
    test_env::write_file(folder_ + "land.tab", "");
    auto land = shown(12, folder_ + "land.tab");
    const char* imported[] = {"1W", "1N", "31", "-104,1", "40,0", "-104,1", "40,01", "-104,09", "40,01", "-104,09",
                              "40,0", "640,0", "1", "-104,1 40,0 "};
    // Fills the fourteen columns directly, as an import would. The grid counts columns from 1 and
    // the array from 0.
    for (int c = 1; c <= 14; ++c) land->grid().SetCell(c, 1, imported[c - 1]);
    // The cells were set without the cell editor, so the change is flagged here before saving.
    land->set_modified();
    land->save_option();
    EXPECT_EQ(test_env::read_file(folder_ + "land.tab"),
              "1W\t1N\t31\t-104.1\t40.0\t-104.1\t40.01\t-104.09\t40.01\t-104.09\t40.0\t640.0\t1\t-104.1 40.0 \t\r\n");
    // The readers of the symbol range and sector tables take the file form
    // alone: what the editor saved reads as typed.
    test_env::write_file(folder_ + "range.tab", "0\t10\t14/Green\t0.1\r\n");
    auto range = shown(17, folder_ + "range.tab");
    type_cell(*range, 4, 1, "0,15");
    range->save_option();
    // Closes the circle: the bytes just saved go to the table's own reader. "0,15" typed under the
    // comma locale has to come back as the number 0.15, and not as 0 or 15.
    const symbol_ranges ranges = read_symbol_range_table(test_env::read_file(folder_ + "range.tab"));
    ASSERT_EQ(ranges.entries.size(), 1u);
    EXPECT_EQ(ranges.entries[0].size, 0.15);
    test_env::write_file(folder_ + "sectors.tab", "0\t90\t0\t45\t1000\r\n");
    auto sectors = shown(11, folder_ + "sectors.tab");
    type_cell(*sectors, 5, 1, "1.250,5");
    sectors->save_option();
    std::vector<idwtb_row> rows;
    // The result is false when the table is accepted. The typed "1.250,5" has to arrive as 1250.5;
    // had the grouping mark been taken for the decimal point, the distance would be about a
    // thousand times too small.
    EXPECT_FALSE(parse_idwtb_table(test_env::read_file(folder_ + "sectors.tab"), "sectors.tab", 1, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].maximum_distance, 1250.5);
}

TEST_F(ReferenceTableEditor, SaveChecksInOrderWithTheirTexts)
{
    // An empty message means that the save is expected to go through without a question.
    struct row {
        int type;
        std::string bytes;
        std::string message;  // empty: saved
    };
    // Duplicates are found without regard to case, and the message quotes the spelling of the
    // earlier row. One save reports one problem: in the first case Red in rows 1 and 3 is named,
    // and the blue pair in rows 2 and 4 is not. The duplicate text speaks of a Stratigraphy table
    // whatever the type, so the expected strings repeat that wording.
    const row rows[] = {
        {2, "Red\t1\r\nBlue\t2\r\nred\t3\r\nblue\t4\r\n",
         "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = 1 + 3: Red"},
        // The double loop meets row 2 + 4 before 3 + 5.
        {2, "a\t1\r\nb\t1\r\nc\t1\r\nB\t1\r\nC\t1\r\n",
         "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = 2 + 4: b"},
        // D comes before B.
        {1, "5\t\r\n5\tx\r\n", "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = 1 + 2: 5"},
        {1, "5\tred\r\n6\t\r\n", "Cannot have a blank field.\n\nRow = 2, Column = Caption"},
        // A row with an empty first cell is skipped by both checks.
        {1, "5\tred\r\n\tx\r\n\ty\r\n", ""},
        {10, "1\t2\t3\t4\r\n1\t2\t3\r\n", "Cannot have a blank field.\n\nRow = 2, Column = Y2"},
        {4, "1\ta\r\n1\tb\r\n", "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = 1 + 2: 1"},
        {5, "Granite\t2.7\r\ngranite\t2.6\r\n",
         "Cannot save a Stratigraphy table with a duplicate formation name:\n\n  Row = 1 + 2: Granite"},
        {9, "1\t1\r\n1\t\r\n", ""},  // the endpoint table has no checks
        {0, "1\t\r\n1\t\r\n", ""},
    };
    for (const row& r : rows) {
        const std::string file = folder_ + "check.tab";
        test_env::write_file(file, r.bytes);
        auto e = shown(r.type, file);
        // An empty cell far below the data. It must not turn up in the messages as a row with a
        // blank field.
        e->grid().SetCell(3, 10, "");
        // Types the cell's own text back, which marks the table modified while the data stay as
        // the case gives them. Without this the check on modified() after a refused save would
        // prove nothing.
        type_cell(*e, 1, 1, e->grid().Cell(1, 1) + "");
        // Opened after the edit, so it collects only what the save asks, and anew for each case,
        // so the counts start from zero.
        message_scope scope;
        e->save_option();
        if (r.message.empty()) {
            EXPECT_TRUE(scope.questions.empty()) << r.bytes;
            EXPECT_TRUE(e->saved()) << r.bytes;
            EXPECT_FALSE(e->modified());
        } else {
            ASSERT_EQ(scope.questions.size(), 1u) << r.bytes;
            EXPECT_EQ(scope.questions[0].text, r.message);
            EXPECT_EQ(scope.questions[0].kind, dialog_kind::warning);
            // A refused save must leave the table modified, or a later close would drop the edits
            // without asking.
            EXPECT_TRUE(e->modified());
            EXPECT_EQ(test_env::read_file(file), r.bytes) << "nothing written";
        }
    }
}

TEST_F(ReferenceTableEditor, NewAndOpenKeepTheEditsWhenTheirSaveFails)
{
    const std::string file = folder_ + "colors.tab";
    // "Red" and "red" are duplicates, so a save of this table is refused from the start. Answering
    // yes to the offer to save is thereby turned into a failed save.
    test_env::write_file(file, "Red\t1\r\nred\t2\r\n");
    auto e = shown(2, file);
    type_cell(*e, 1, 1, "RED");
    {
        message_scope scope;
        scope.answer = dialog_result::yes;  // save first: the duplicate check refuses
        e->start_new_file();
        // At least two messages: the question about saving first, then the warning from the
        // refused save.
        ASSERT_GE(scope.questions.size(), 2u);
        EXPECT_EQ(scope.questions[0].text, "Do you want to save the current table before starting a new one?");
        EXPECT_EQ(scope.questions[0].caption, "Warning!");
        EXPECT_EQ(scope.questions[0].kind, dialog_kind::error);
    }
    EXPECT_EQ(e->grid().Cell(1, 1), "RED");
    EXPECT_EQ(e->table_file(), file);
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        // A file is ready as the dialog's answer, so an open that went on after the failed save
        // would load it. The empty dialog_titles below shows that the dialog was not reached.
        next_file = folder_ + "other.tab";
        e->open_table();
        EXPECT_EQ(scope.questions[0].text, "Do you want to save the modified data?");
    }
    EXPECT_EQ(e->grid().Cell(1, 1), "RED");
    EXPECT_EQ(e->table_file(), file);
    EXPECT_TRUE(dialog_titles.empty());
    // Cancel stops New; No starts it without saving.
    {
        message_scope scope;
        // The table is still modified after the two failed saves, so New asks again. The same
        // editor is used throughout, and the cell, still "RED", shows that nothing was lost on the
        // way.
        scope.answer = dialog_result::cancel;
        e->start_new_file();
    }
    EXPECT_EQ(e->grid().Cell(1, 1), "RED");
    {
        message_scope scope;
        scope.answer = dialog_result::no;
        e->start_new_file();
    }
    EXPECT_EQ(e->grid().Cell(1, 1), "");
    EXPECT_EQ(e->table_file(), "");
    // A new table counts as modified at once, although it is empty and has no file name.
    EXPECT_TRUE(e->modified());
    EXPECT_EQ(e->caption(), "Color Name Table: Untitled");
    // The file still holds its first bytes: neither the refused saves nor the answer no wrote to
    // it.
    EXPECT_EQ(test_env::read_file(file), "Red\t1\r\nred\t2\r\n");
}

TEST_F(ReferenceTableEditor, OpenAndSaveAsAskBeforeChangingTheDefault)
{
    const std::string first = folder_ + "a.tab", second = folder_ + "b.tab";
    test_env::write_file(first, "1\t2\r\n");
    test_env::write_file(second, "3\t4\r\n5\t6\r\n");
    auto e = shown(18, first);
    // Set before the first attempt, so that the answer no, and not a missing file name, is what
    // stops the open.
    next_file = second;
    {
        message_scope scope;
        scope.answer = dialog_result::no;
        e->open_table();
        ASSERT_EQ(scope.questions.size(), 1u);
        // The table is unmodified, so this is the single question; there is no offer to save in
        // front of it.
        EXPECT_EQ(scope.questions[0].text, "This operation will change the default Polygon Table file. Continue?");
    }
    EXPECT_TRUE(dialog_titles.empty());
    EXPECT_EQ(e->grid().Cell(1, 1), "1");
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        e->open_table();
    }
    ASSERT_EQ(dialog_titles.size(), 1u);
    // The four parts are title, folder, filter and preset. Open starts in the user folder with no
    // preset, unlike Save As further down, which has an empty folder and the full path of the
    // current file as its preset.
    EXPECT_EQ(dialog_titles[0], "Open Polygon Table ... | " + user_folder + " | Polygon Table (*.tab) | ");
    EXPECT_EQ(e->grid().Cell(1, 2), "5");
    EXPECT_EQ(e->table_file(), second);
    // Tells the caller that a file was picked in a dialog, which decides whether the settings key
    // is rewritten after the window closes.
    EXPECT_TRUE(e->file_chosen());

    // Save As of a type that does not confirm: straight to the dialog,
    // preset to the file shown; the survey table's Save As has its name.
    const std::string three = folder_ + "three.tab";
    test_env::write_file(three, "1\t2\t3\r\n");
    auto survey = shown(7, three);
    next_file = folder_ + "survey.tab";
    {
        message_scope scope;
        // Saves without an edit before it: Save As writes the file although nothing was modified.
        survey->save_as_option();
        EXPECT_TRUE(scope.questions.empty());
    }
    EXPECT_EQ(dialog_titles.back(), "Save Survey Data as ... |  | Survey Data (*.tab) | " + three);
    EXPECT_EQ(test_env::read_file(folder_ + "survey.tab"), "1\t2\t3\t\r\n");
    // The caption has moved to the new file, so a later plain save would go there and not to
    // three.tab.
    EXPECT_EQ(survey->caption(), "Down-Hole Survey Data: " + folder_ + "survey.tab");
}

TEST_F(ReferenceTableEditor, CloseQuery)
{
    const std::string file = folder_ + "xy.tab";
    test_env::write_file(file, "1\t2\r\n");
    auto e = shown(24, file);
    // An unmodified table closes without a question, so no message_scope is needed here.
    EXPECT_TRUE(e->close_query());
    // Row 1 is emptied completely, which the blank field check passes over. Row 2 then has an X
    // without a Y, so it is the row that makes the save fail.
    type_cell(*e, 1, 1, "");
    type_cell(*e, 2, 1, "");
    type_cell(*e, 1, 2, "7");  // row 2 lacks its Y
    struct step {
        dialog_result answer;
        bool closes;
    };
    // Both answers keep the window open for different reasons: cancel because the user asked for
    // it, yes because the save is refused. Neither may change the table, since the next step
    // completes the same row.
    for (const step s : {step{dialog_result::cancel, false}, step{dialog_result::yes, false}}) {
        message_scope scope;
        scope.answer = s.answer;
        EXPECT_EQ(e->close_query(), s.closes);
    }
    type_cell(*e, 2, 2, "8");
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        EXPECT_TRUE(e->close_query());
    }
    // The emptied first row is written as two bare tabs and not dropped, so row 2 stays row 2 when
    // the file is read again.
    EXPECT_EQ(test_env::read_file(file), "\t\t\r\n7\t8\t\r\n");
    // Untitled: Yes goes through Save As; Cancel there keeps the window.
    auto untitled = shown(24, "");
    type_cell(*untitled, 1, 1, "1");
    type_cell(*untitled, 2, 1, "1");
    // The row above is complete, so the save checks pass and the window can be kept open only by
    // the cancelled dialog.
    next_file.clear();
    message_scope scope;
    scope.answer = dialog_result::yes;
    EXPECT_FALSE(untitled->close_query());
    // The same scope serves both attempts: the answer is looked up when the question is asked, so
    // changing it here is enough.
    scope.answer = dialog_result::no;
    EXPECT_TRUE(untitled->close_query());
}

TEST_F(ReferenceTableEditor, CellEditingGrowsAndWraps)
{
    // Without a file the grid has the title row and one data row, and four columns beside the row
    // numbers.
    auto e = shown(10, "");
    EXPECT_EQ(e->grid().RowCount(), 2);
    EXPECT_EQ(e->grid().ColCount(), 5);
    EXPECT_FALSE(e->select_cell(0, 1));
    EXPECT_FALSE(e->select_cell(1, 0));
    // Editing in the last row adds 100 numbered rows first.
    ASSERT_TRUE(e->select_cell(1, 1));
    // Row 1 is the last of two rows, so the grid grows to 2 + 100 = 102 rows before the character
    // goes in, and the new last row is numbered 101. The typed 4 starts the cell's text.
    EXPECT_TRUE(e->key_in_grid('4'));
    EXPECT_EQ(e->grid().RowCount(), 102);
    EXPECT_EQ(e->grid().Cell(0, 101), "101");
    EXPECT_EQ(e->grid().Cell(1, 1), "4");
    EXPECT_TRUE(e->modified());
    // A key that does not move the cell copies the editor's text into the grid, so the grid keeps
    // up with the typing.
    e->editor_key_up(editor_key::other, "42");
    EXPECT_EQ(e->grid().Cell(1, 1), "42");
    // Tab to the next column, from the last column to the next row.
    e->editor_key_up(editor_key::tab, "42");
    EXPECT_EQ(e->current_column(), 2);
    // Going to the last row and editing there repeats the growth: row 101 of 102 leads to 202
    // rows, and row 201 leads to 302.
    ASSERT_TRUE(e->select_cell(4, 101));
    e->edit_current_cell();
    EXPECT_EQ(e->grid().RowCount(), 202);
    ASSERT_TRUE(e->select_cell(4, 201));
    e->edit_current_cell();
    ASSERT_EQ(e->grid().RowCount(), 302);
    // Row 301 is selected but not opened for editing, so the grid does not grow and Tab has no
    // next row to go to. It stores the "x" and wraps from the last column of the last row to
    // column 1, row 1.
    ASSERT_TRUE(e->select_cell(4, 301));
    e->editor_key_up(editor_key::tab, "x");
    EXPECT_EQ(e->current_column(), 1);
    EXPECT_EQ(e->current_row(), 1);
    EXPECT_EQ(e->grid().Cell(4, 301), "x");
    // Down from the last row wraps to row 1; Up stops at row 1.
    ASSERT_TRUE(e->select_cell(2, 301));
    e->editor_key_up(editor_key::down, "");
    EXPECT_EQ(e->current_row(), 1);
    // The cell is opened again before each further key, since the key is handled by the cell
    // editor and not by the grid.
    e->edit_current_cell();
    e->editor_key_up(editor_key::up, "");
    EXPECT_EQ(e->current_row(), 1);
    e->edit_current_cell();
    e->editor_key_up(editor_key::down, "");
    EXPECT_EQ(e->current_row(), 2);
}

TEST_F(ReferenceTableEditor, PickerColumnOpensThePicker)
{
    auto e = shown(1, "");
    std::vector<table_picker> asked;
    e->dialogs.pick_cell = [&](table_picker kind, std::string& text) {
        asked.push_back(kind);
        EXPECT_EQ(text, "7");  // the typed character replaced the cell first
        text = "255";
        return true;
    };
    ASSERT_TRUE(e->select_cell(1, 1));
    // False means that the key was dealt with by the picker and no cell editor is left open for
    // it. In column 2 below the same call returns true and the picker is not asked again.
    EXPECT_FALSE(e->key_in_grid('7'));
    EXPECT_EQ(asked, std::vector<table_picker>{table_picker::colour});
    EXPECT_EQ(e->grid().Cell(1, 1), "255");
    ASSERT_TRUE(e->select_cell(2, 1));
    EXPECT_TRUE(e->key_in_grid('R'));
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ReferenceTableEditor, BlockOperationsSetModified)
{
    const std::string file = folder_ + "xy.tab";
    test_env::write_file(file, "1\t2\r\n3\t4\r\n5\t6\r\n");
    auto e = shown(24, file);
    // The selection is left, top, right, bottom, so this takes columns 1 and 2 of rows 1 and 2.
    // Copy ends its rows without the closing tab that a saved file has.
    e->grid().Selection = {1, 1, 2, 2};
    EXPECT_EQ(e->copy(), "1\t2\r\n3\t4\r\n");
    EXPECT_FALSE(e->modified());
    // Cut empties the cells but leaves the rows in place. Row 3 with 5 and 6 does not move up, and
    // the paste below lands on it.
    EXPECT_EQ(e->cut(), "1\t2\r\n3\t4\r\n");
    EXPECT_TRUE(e->modified());
    EXPECT_EQ(e->grid().Cell(2, 2), "");
    e->grid().Selection = {1, 3, 1, 3};
    // A one-cell selection is enough: the pasted block spreads from it to the right and down, past
    // the type's two columns and into a fourth row.
    e->paste("a\tb\tc\r\nd\r\n");
    EXPECT_EQ(e->grid().Cell(3, 3), "c");
    EXPECT_EQ(e->grid().Cell(1, 4), "d");
    // Follows the "a" from row 3. Two rows inserted at row 1 push it to row 5, and deleting rows 1
    // to 4 brings it up to row 1.
    e->insert_rows(1, 2);
    EXPECT_EQ(e->grid().Cell(1, 5), "a");
    e->grid().Selection = {1, 1, 1, 4};
    e->delete_rows();
    EXPECT_EQ(e->grid().Cell(1, 1), "a");
}

TEST_F(ReferenceTableEditor, EndpointTableHasOneHundredUntitledColumns)
{
    auto e = shown(9, "");
    // One hundred data columns and the column of row numbers.
    EXPECT_EQ(e->grid().ColCount(), 101);
    EXPECT_EQ(e->grid().Cell(1, 0), "");
    EXPECT_EQ(e->caption(), "Endpoint Table: Untitled");
    // The editor has no file name, so the plain save below turns into a Save As and takes this
    // answer.
    next_file = folder_ + "ends.tab";
    type_cell(*e, 1, 1, "1");
    e->save_option();
    EXPECT_EQ(dialog_titles.back(), "Save Endpoint Table as ... | " + user_folder + " | Endpoint Table (*.tab) | ");
    EXPECT_EQ(e->caption(), "Endpoint Table: " + folder_ + "ends.tab");
    // A single cell is written although the grid has a hundred columns: the width comes from what
    // is filled in, not from the type.
    EXPECT_EQ(test_env::read_file(folder_ + "ends.tab"), "1\t\r\n");
}

TEST_F(ReferenceTableEditor, CatalogueOfKeys)
{
    struct row { const char* key; int type; };
    const row rows[] = {{"IDATA_3_SCALE_TABLE", 0}, {"COLOR_INDEX_TABLE", 1}, {"COLORFILL_TABLE", 3},
                        {"ENDPOINT_TABLE", 9}, {"LAND_GRID_TABLE", 12}, {"POLYGON_TABLE", 18},
                        {"WELL_STATUS_TABLE", 23}, {"XY_PAIR_TABLE", 25}};
    // The numbers are stored nowhere but in the catalogue, so a changed number here would open a
    // table with another type's columns and checks.
    for (const row& r : rows) {
        const reference_table_type* t = reference_table_type_for_key(r.key);
        ASSERT_NE(t, nullptr) << r.key;
        EXPECT_EQ(t->type, r.type);
    }
    // A key without a text table gives null. A caller has to test for it and may then ask
    // lookup_table_for_key, which knows STRATIGRAPHY_TYPE_TABLE.
    EXPECT_EQ(reference_table_type_for_key("PATTERN_TABLE"), nullptr);
    EXPECT_EQ(reference_table_type_for_key("STRATIGRAPHY_TYPE_TABLE"), nullptr);
    EXPECT_STREQ(lookup_table_for_key("STRATIGRAPHY_TYPE_TABLE")->lookup_table, "StratType");
    EXPECT_EQ(reference_table_type_by_number(12)->columns.size(), 14u);
    for (int unused : {14, 15, 19, 20, 22}) EXPECT_EQ(reference_table_type_by_number(unused), nullptr);
}

// The window: driven through run_modal_form, the TABLES key written
// only when a file was opened or saved.
TEST_F(ReferenceTableEditor, EditReferenceTableWritesTheKeyAfterASave)
{
    const std::string file = folder_ + "poly.tab";
    test_env::write_file(file, "1\t2\r\n");
    settings_store->write_string("TABLES", "POLYGON_TABLE", file);
    std::string seen_title;
    // The hook takes the place of running the dialog, so the body acts as the user while
    // edit_reference_table is still on the stack. Its return value is the dialog's result.
    widgets_hooks().run_modal_form = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TDataEditorForm&>(dialog);
        seen_title = form.windowTitle().toStdString();
        // The widget's items count from 0 and leave out the titles and row numbers, so item(0, 1)
        // is the editor's cell in column 2, row 1.
        EXPECT_EQ(form.grid()->item(0, 1)->text(), "2");
        EXPECT_EQ(form.grid()->horizontalHeaderItem(0)->text(), "X(Easting)");
        EXPECT_TRUE(form.action("PlotPolygonOption")->isVisible());
        EXPECT_FALSE(form.action("ImportLandGrid")->isVisible());
        // New clears the file name but opens and saves nothing, so the key checked below must keep
        // its old path.
        form.editor().start_new_file();
        return static_cast<int>(QDialog::Rejected);
    };
    edit_reference_table("POLYGON_TABLE", 1);
    EXPECT_EQ(seen_title, "Polygon Table: " + file);
    EXPECT_EQ(settings_store->read_string("TABLES", "POLYGON_TABLE", ""), file);

    // A second run with a fresh form, which replaces the hook set above. It loads the table again
    // from the path still held by the key.
    widgets_hooks().run_modal_form = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TDataEditorForm&>(dialog);
        form.editor().grid().SetCell(1, 1, "5");
        form.editor().grid().SetCell(2, 1, "6");
        form.editor().dialogs.choose_file = [&](bool, const std::string&, const std::string&, const std::string&,
                                                const std::string&, std::string& chosen) {
            chosen = folder_ + "saved.tab";
            return true;
        };
        message_scope scope;
        // Save As of a polygon table first asks whether the default file may change, so without a
        // yes the file dialog would not be reached.
        scope.answer = dialog_result::yes;
        form.editor().save_as_option();
        return static_cast<int>(QDialog::Accepted);
    };
    edit_reference_table("POLYGON_TABLE", 1);
    EXPECT_EQ(settings_store->read_string("TABLES", "POLYGON_TABLE", ""), folder_ + "saved.tab");
    EXPECT_EQ(test_env::read_file(folder_ + "saved.tab"), "5\t6\t\r\n");
}

TEST_F(ReferenceTableEditor, KeysWithoutATextTable)
{
    // Neither key opens a window. The first is unknown to both catalogues; the second belongs to a
    // lookup table in the project database and stops at the missing database, which shows that it
    // took the other route.
    message_scope scope;
    edit_reference_table("NO_SUCH_TABLE", 1);
    edit_reference_table("LITHOLOGY_TYPE_TABLE", 1);
    const std::vector<std::string> texts = scope.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Error: undefined table type (\"NO_SUCH_TABLE\") ..."), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "No project database is open.") << "the lookup editor needs the project database";
    // The failed call must not leave an empty entry behind for the unknown key.
    EXPECT_FALSE(settings_store->value_exists("TABLES", "NO_SUCH_TABLE"));
}

TEST_F(ReferenceTableEditor, WindowEditsThroughTheCellEditor)
{
    const std::string file = folder_ + "names.tab";
    test_env::write_file(file, "Black\t0\r\n");
    TDataEditorForm form(5, file);
    // The form's handlers count like the editor, column then row from 1, so (2, 1) is the widget's
    // item(0, 1).
    form.DataGridSelectCell(2, 1);
    form.DataGridKeyPress('2');
    EXPECT_TRUE(form.editor().editor_open());
    EXPECT_EQ(form.cell_editor()->text(), "2");
    form.cell_editor()->setText("25");
    // Leaving the cell editor is what commits its text to the grid. Until then the changed text is
    // in the line edit.
    form.GEditExit();
    EXPECT_EQ(form.grid()->item(0, 1)->text(), "25");
    EXPECT_TRUE(form.editor().modified());
    ASSERT_TRUE(form.save());
    EXPECT_EQ(test_env::read_file(file), "Black\t25\t\r\n");
}

TEST_F(ReferenceTableEditor, TheDatasheetColumnOperationsWorkOnTheTable)
{
    const std::string file = folder_ + "values.tab";
    test_env::write_file(file, "Black\t-3\r\nWhite\t4.5\r\n");
    // The operation takes its columns from the settings and not from the selection. Input and
    // output are both column 2, so the values are replaced in place, and one decimal turns -3 into
    // "3.0".
    settings_store->write_integer("COLUMN_ABSOLUTE", "INPUT_COLUMN", 2);
    settings_store->write_integer("COLUMN_ABSOLUTE", "OUTPUT_COLUMN", 2);
    settings_store->write_integer("COLUMN_ABSOLUTE", "DECIMALS", 1);
    TDataEditorForm form(5, file);
    QAction* absolute = form.findChild<QAction*>("AbsoluteColumn");
    ASSERT_NE(absolute, nullptr);
    absolute->trigger();
    EXPECT_EQ(form.grid()->item(0, 1)->text(), "3.0");
    EXPECT_EQ(form.grid()->item(1, 1)->text(), "4.5");
    EXPECT_TRUE(form.editor().modified());
}

TEST_F(ReferenceTableEditor, WindowShowsTheDatasheetFontAndDrawsThePickerColumn)
{
    const std::string system = test_env::data_folder() + "/../../System/";
    // The font text holds name, size and colour. Colours keep red in the lowest byte: 65280 is
    // pure green here, 16711680 in the table below is pure blue and 255 is pure red.
    settings_store->write_string("GENERAL", "DATASHEET_FONT", "Arial/14/65280");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    const std::string colours = folder_ + "colours.tab";
    test_env::write_file(colours, "16711680\tBlue\r\n");
    TDataEditorForm colour_form(1, colours);
    EXPECT_EQ(colour_form.grid()->font().pointSize(), 14);
    EXPECT_EQ(colour_form.grid()->verticalHeader()->defaultSectionSize(), 28) << "twice the point size";
    EXPECT_EQ(colour_form.grid()->palette().color(QPalette::Text), QColor(0, 255, 0));
    colour_form.show();
    // Lets the window lay itself out and paint. The cell rectangles and the grabbed image are not
    // dependable before that.
    QApplication::processEvents();
    // visualItemRect is in viewport coordinates, so the image is taken from the viewport and not
    // from the whole grid, whose headers would shift it. The centre is probed to keep clear of the
    // grid lines.
    const QRect swatch = colour_form.grid()->visualItemRect(colour_form.grid()->item(0, 0));
    const QImage shown = colour_form.grid()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(swatch.center()), QColor(0, 0, 255)) << "the colour cell is its swatch";

    // The range table's symbol column draws the symbol in its colour.
    const std::string ranges = folder_ + "ranges.tab";
    test_env::write_file(ranges, "0\t10\t5/255\t2\r\n");
    TDataEditorForm range_form(17, ranges);
    range_form.show();
    QApplication::processEvents();
    const QImage sheet = range_form.grid()->viewport()->grab().toImage();
    // Counts the pixels that are exactly red and passes over smoothed edges. The expected count is
    // just more than 3, so the symbol's size in the cell may change without breaking the test.
    auto red_pixels = [&sheet](const QRect& cell) {
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) n += sheet.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    EXPECT_GT(red_pixels(range_form.grid()->visualItemRect(range_form.grid()->item(0, 2))), 3);
    EXPECT_EQ(red_pixels(range_form.grid()->visualItemRect(range_form.grid()->item(1, 2))), 0)
        << "an empty symbol cell draws nothing";
    EXPECT_EQ(range_form.grid()->item(0, 2)->text(), "5/255") << "the text stays in the cell";
}

}  // namespace

namespace {

// The polygon plot read back by the outside decoder of the plot format.
class PolygonPlot : public ::testing::Test {
protected:
    // The plot needs the pattern and symbol files besides the table, so their paths go into the
    // fresh settings before a test runs.
    void SetUp() override
    {
        saved_ = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        folder_ = test_env::fresh_user_folder();
        const std::string system = test_env::data_folder() + "/../../System/";
        settings_store->write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    }
    void TearDown() override
    {
        settings_store = std::move(saved_);
        test_env::reset_services();
    }
    // Returns the script's text whether or not it succeeded, so the caller's checks can print it.
    // A nonzero exit is already counted as a failure here.
    std::string decode(const std::string& plot)
    {
        int status = 0;
        const std::string out = test_env::command_output(
            "/usr/bin/python3 '" + test_env::data_folder() + "/../plotfile/decode_plot.py' '" + plot + "'", &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    std::unique_ptr<ini_store> saved_;
    std::string folder_;
};

TEST_F(PolygonPlot, TableBecomesOnePolygonFill)
{
    const std::string table = folder_ + "poly.tab";
    // Five rows with a blank one in the middle. The blank row is skipped and does not split the
    // outline, so one polygon with four points is expected.
    test_env::write_file(table, "0\t0\t\r\n100\t0\t\r\n\t\t\r\n100\t50\t\r\n0\t50\t\r\n");
    TLineTypeRec line_type;
    line_type.colour = 255;
    // White is the special case: 16777215 must give fill 0, and another colour such as 65280 gives
    // fill 1. The fill colour itself is recorded in both cases.
    for (const int32_t colour : {65280, 16777215}) {
        const std::string plot = folder_ + "poly_" + std::to_string(colour) + ".vs6";
        ASSERT_FALSE(plot_polygon_table(table, line_type, colour, plot).failed());
        const std::string json = decode(plot);
        ASSERT_NE(json.find("\"error\": null"), std::string::npos) << json;
        const size_t fill = json.find("\"kind\": \"polyfill\"");
        ASSERT_NE(fill, std::string::npos) << json;
        // Cuts out the polygon's own record, up to the next "kind", so that a value from a
        // neighbouring record cannot satisfy the checks. The + 10 steps past the record's own
        // "kind"; with no later one the cut runs to the end of the text.
        const std::string record = json.substr(fill, json.find("\"kind\"", fill + 10) - fill);
        EXPECT_NE(record.find(colour == 16777215 ? "\"fill\": 0," : "\"fill\": 1,"), std::string::npos) << record;
        EXPECT_NE(record.find("\"fill_colour\": " + std::to_string(colour)), std::string::npos) << record;
        EXPECT_NE(record.find("\"outline\": 1,"), std::string::npos) << record;
        EXPECT_NE(record.find("\"outline_type.colour\": 255"), std::string::npos) << record;
        EXPECT_NE(record.find("\"blob_size\": 64"), std::string::npos) << "four points of 16 bytes: " << record;
    }
    // A missing table is reported in the returned text, with the full path in it, and does not
    // throw.
    EXPECT_EQ(plot_polygon_table(folder_ + "none.tab", line_type, 0, folder_ + "x.vs6").text,
              "The " + folder_ + "none.tab file does not exist.");
}

}  // namespace
