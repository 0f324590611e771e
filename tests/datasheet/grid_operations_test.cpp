// The editing operations of a datasheet grid, run without a window: the
// clipboard, the editor and the dialogs are test doubles in the hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/number_text.h"
#include "datasheet/grid_dialog_forms.h"
#include "datasheet/grid_operations.h"
#include "tests/datasheet/sheet_fixture.h"

namespace {
// Stands in for the in-place cell editor. It records the calls and changes neither its text nor
// the clipboard, so a test can tell whether the editor or the grid handled a command.
struct fake_editor : grid_cell_editor {
    bool shown = true;
    std::string selected;
    std::vector<std::string> calls;
    bool visible() const override { return shown; }
    bool has_selected_text() const override { return !selected.empty(); }
    void copy_selection() override { calls.push_back("copy"); }
    void cut_selection() override { calls.push_back("cut"); }
    void paste_at_caret(const std::string& text) override { calls.push_back("paste " + text); }
};

// Replaces the system clipboard by a string member. The hooks capture this fixture, so they must
// not be called once the test object is gone.
struct GridOperations : sheet_fixture {
    std::string clipboard;
    bool clipboard_has_text = true;
    void SetUp() override
    {
        sheet_fixture::SetUp();
        set_locale_separators({".", ","});
        auto& h = datasheet_grid_hooks();
        // The text is filled in even when the hook reports that there is none, so the operation
        // has to go by the return value.
        h.clipboard_text = [this](std::string& text) {
            text = clipboard;
            return clipboard_has_text;
        };
        h.set_clipboard_text = [this](const std::string& text) {
            clipboard = text;
            return true;
        };
    }
    void TearDown() override
    {
        set_locale_separators({".", ","});
        sheet_fixture::TearDown();
    }
};

// A grid whose data cells read "c,r" and whose row numbers are written.
datasheet_grid numbered_grid(int cols, int rows)
{
    datasheet_grid g(cols, rows);
    for (int r = 1; r < rows; ++r) {
        g.SetCell(0, r, std::to_string(r));
        // The text names its own place: "2:3" is column 2, row 3. A moved or overwritten cell can
        // be recognised by it. Row 0, the titles, stays empty.
        for (int c = 1; c < cols; ++c) g.SetCell(c, r, std::to_string(c) + ":" + std::to_string(r));
    }
    return g;
}
}  // namespace

TEST_F(GridOperations, CopiedBlockTextIsExactBytesInBothLocales)
{
    // A cell that reads as a number loses its thousands separators, so "1,234" is copied as
    // "1234", and so is "1.234" under a decimal comma. "A,B" is no number and keeps its comma. The
    // empty cell below gives an empty field before the tab.
    const struct {
        const char* decimal;
        const char* thousand;
        const char* number;
        const char* expected;
    } cases[] = {
        {".", ",", "1,234", "1234\ta\r\n\tx\r\n"},
        {",", ".", "1.234", "1234\ta\r\n\tx\r\n"},
        {".", ",", "A,B", "A,B\ta\r\n\tx\r\n"},
        {".", ",", "12,345.6", "12345.6\ta\r\n\tx\r\n"},
    };
    for (const auto& c : cases) {
        set_locale_separators({c.decimal, c.thousand});
        datasheet_grid g(5, 5);
        g.SetCell(2, 2, c.number);
        g.SetCell(3, 2, "a");
        g.SetCell(3, 3, "x");
        // A selection holds left, top, right, bottom. Here the corners are swapped, and the copy
        // still has to run from column 2, row 2.
        g.Selection = {3, 3, 2, 2};  // dragged from the bottom right
        clipboard.clear();
        copy_grid_block(g);
        EXPECT_EQ(clipboard, c.expected) << c.number;
        EXPECT_EQ(g.Tag, 0) << "copying does not modify";
    }
}

TEST_F(GridOperations, CopyThatCannotBeStoredShowsTheBoxAndKeepsTheGrid)
{
    datasheet_grid g = numbered_grid(4, 4);
    g.Selection = {1, 1, 3, 3};
    // Replaces the fixture's hook with one that reports failure.
    datasheet_grid_hooks().set_clipboard_text = [](const std::string&) { return false; };
    message_scope messages;
    copy_grid_block(g);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("The selection is too large to be copied."), std::string::npos);
    EXPECT_EQ(g.Cell(2, 2), "2:2");
    EXPECT_EQ(g.Tag, 0);
}

TEST_F(GridOperations, SingleValueOrBlock)
{
    // A single value has no tab and at most one line end, at its very end, where "\r\n" counts as
    // one. "7\r\n" qualifies but "7\n8\n" does not. Empty text counts as a single value too.
    const struct {
        std::string text;
        bool single;
    } cases[] = {
        {"7", true},      {"7\r\n", true},       {"7\r", true},       {"7\n", true},
        {"7\r\n8\r\n", false}, {"7\t8", false}, {"\t", false},       {"7\n8\n", false},
        {"", true},       {"a\rb\r", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_single_value_text(c.text), c.single) << c.text;
}

TEST_F(GridOperations, PastedSingleValueFillsTheSelection)
{
    for (const std::string text : {"7", "7\r\n"}) {
        datasheet_grid g(6, 7);
        g.Selection = {2, 2, 4, 5};  // 3 columns by 4 rows
        clipboard = text;
        paste_clipboard_into_grid(g);
        // Counts over the whole grid, row 0 and column 0 included. Exactly 3 * 4 = 12 matches mean
        // the selection was filled and nothing outside it was touched.
        int sevens = 0;
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c) sevens += g.Cell(c, r) == "7";
        EXPECT_EQ(sevens, 12) << text;
        EXPECT_EQ(g.Cell(4, 5), "7");
        EXPECT_EQ(g.Tag, 1);
    }
    datasheet_grid g(6, 7);
    g.Selection = {2, 2, 4, 5};
    // Two lines are a block, which is written from the top left corner of the selection and not
    // repeated to fill it.
    clipboard = "7\r\n8\r\n";
    paste_clipboard_into_grid(g);
    EXPECT_EQ(g.Cell(2, 2), "7");
    EXPECT_EQ(g.Cell(2, 3), "8");
    EXPECT_EQ(g.Cell(3, 2), "");
    EXPECT_EQ(g.Cell(2, 4), "");
}

TEST_F(GridOperations, BlockPasteWritesFieldsAndKeepsCellsBeyondThem)
{
    datasheet_grid g = numbered_grid(6, 8);
    g.Selection = {2, 2, 2, 2};
    // An empty field blanks its cell, a TAB at the end adds nothing, an
    // empty line writes nothing but takes its row.
    clipboard = "a\t\tc\r\n\r\nd\te\t\r\n";
    // Pasting starts at column 2, row 2. The first line blanks column 3 through its empty field,
    // the second passes over row 3, and the last writes "d" and "e" while its closing tab leaves
    // "4:4" in column 4.
    paste_clipboard_into_grid(g);
    const struct {
        int col, row;
        const char* text;
    } cells[] = {
        {2, 2, "a"}, {3, 2, ""}, {4, 2, "c"}, {5, 2, "5:2"}, {1, 2, "1:2"},
        {2, 3, "2:3"}, {3, 3, "3:3"},
        {2, 4, "d"}, {3, 4, "e"}, {4, 4, "4:4"},
        {2, 5, "2:5"},
    };
    for (const auto& c : cells) EXPECT_EQ(g.Cell(c.col, c.row), c.text) << c.col << "," << c.row;
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(GridOperations, LoneCarriageReturnsAndLineFeedsEndLines)
{
    // The third text has no line end after its last line, which must still be written. The other
    // two end in one, which must not produce a further row.
    for (const std::string text : {std::string("p\tq\rr\ts\r"), std::string("p\tq\nr\ts\n"),
                                   std::string("p\tq\r\nr\ts")}) {
        datasheet_grid g(5, 5);
        g.Selection = {1, 1, 1, 1};
        clipboard = text;
        paste_clipboard_into_grid(g);
        EXPECT_EQ(g.Cell(1, 1), "p");
        EXPECT_EQ(g.Cell(2, 1), "q");
        EXPECT_EQ(g.Cell(1, 2), "r");
        EXPECT_EQ(g.Cell(2, 2), "s");
        EXPECT_EQ(g.Cell(1, 3), "");
    }
}

TEST_F(GridOperations, BlockPasteNearTheEndGrowsOnceByAHundredNumberedRows)
{
    datasheet_grid g(4, 10);
    // Row 8 of 10. Five lines need rows 8 to 12, past the last index 9, so 100 rows are added, and
    // the new rows 10 to 109 get their numbers in column 0.
    g.Selection = {1, g.RowCount() - 2, 1, g.RowCount() - 2};
    clipboard = "1\r\n2\r\n3\r\n4\r\n5\r\n";
    paste_clipboard_into_grid(g);
    EXPECT_EQ(g.RowCount(), 110);
    EXPECT_EQ(g.Cell(1, 8), "1");
    EXPECT_EQ(g.Cell(1, 12), "5");
    EXPECT_EQ(g.Cell(0, 10), "10");
    EXPECT_EQ(g.Cell(0, 109), "109");

    // 150 lines from row 1 of a 10-row grid: two growths.
    datasheet_grid big(3, 10);
    big.Selection = {1, 1, 1, 1};
    clipboard.clear();
    for (int k = 1; k <= 150; ++k) clipboard += "v" + std::to_string(k) + "\tw\r\n";
    paste_clipboard_into_grid(big);
    EXPECT_EQ(big.RowCount(), 210);
    EXPECT_EQ(big.Cell(1, 150), "v150");
    EXPECT_EQ(big.Cell(2, 150), "w");
    EXPECT_EQ(big.Cell(1, 151), "");
}

TEST_F(GridOperations, FieldsBeyondColumnNinetyNineAreDroppedWithOneBoxPerPaste)
{
    // Ten fields from column 95 would reach column 104, so the last five are dropped. Five fields
    // end exactly at 99 and bring no box. Three long lines still bring one box, not three.
    const struct {
        int left, fields, lines;
        size_t boxes;
        int last_written;
    } cases[] = {
        {95, 10, 1, 1, 99}, {95, 10, 3, 1, 99}, {95, 5, 2, 0, 99}, {1, 120, 2, 1, 99}, {1, 99, 1, 0, 99},
    };
    for (const auto& c : cases) {
        datasheet_grid g(102, 5);
        // The grid has 102 columns, so column 100 exists and would take a field. That it keeps its
        // text shows that the limit is 99 and not the width of the grid.
        g.SetCell(100, 1, "kept");
        g.Selection = {c.left, 1, c.left, 1};
        clipboard.clear();
        for (int l = 0; l < c.lines; ++l) {
            // Each field holds the number of the column it is meant for, so column 99 must read
            // "99".
            for (int f = 0; f < c.fields; ++f) clipboard += (f ? "\t" : "") + std::to_string(f + c.left);
            clipboard += "\r\n";
        }
        message_scope messages;
        paste_clipboard_into_grid(g);
        ASSERT_EQ(messages.texts().size(), c.boxes) << c.left << " " << c.fields;
        if (c.boxes) EXPECT_NE(messages.texts()[0].find("This program can only read up to 99 data columns."), std::string::npos);
        for (int l = 1; l <= c.lines; ++l) EXPECT_EQ(g.Cell(c.last_written, l), std::to_string(c.last_written));
        EXPECT_EQ(g.Cell(100, 1), "kept");
        EXPECT_EQ(g.Cell(c.left, 1), std::to_string(c.left));
    }
}

TEST_F(GridOperations, OutsideClipboardTextIsPastedOrRefusedNeverCrashes)
{
    // NULs, 500 fields on a line, a lone CR at the very end.
    datasheet_grid g(101, 5);
    g.Selection = {1, 1, 1, 1};
    // The explicit length of 6 keeps the NUL and what follows it; from the literal alone the
    // string would end after "a".
    clipboard = std::string("a\0b\tc\r", 6);
    for (int f = 0; f < 500; ++f) clipboard += "x\t";
    message_scope messages;
    paste_clipboard_into_grid(g);
    EXPECT_EQ(g.Cell(1, 1), std::string("a\0b", 3));
    EXPECT_EQ(g.Cell(99, 2), "x");
    EXPECT_EQ(messages.texts().size(), 1u);

    // Ten megabytes of empty lines would need more rows than a sheet holds.
    datasheet_grid sheet(101, 100);
    sheet.Selection = {1, 1, 1, 1};
    // Each line feed would take a row even though it writes nothing. The paste is refused as a
    // whole: the row count stays at 100 and one box is shown.
    clipboard.assign(10'000'000, '\n');
    message_scope refused;
    paste_clipboard_into_grid(sheet);
    EXPECT_EQ(sheet.RowCount(), 100);
    ASSERT_EQ(refused.texts().size(), 1u);

    // Nothing happens when the clipboard holds no text.
    clipboard_has_text = false;
    datasheet_grid untouched(3, 3);
    paste_clipboard_into_grid(untouched);
    EXPECT_EQ(untouched.Tag, 0);
}

TEST_F(GridOperations, EditorFirstRulesOfCopyCutAndPaste)
{
    fake_editor editor;
    // The hook hands out a pointer to one editor object. Later assignments replace its contents in
    // place, so the pointer stays valid.
    datasheet_grid_hooks().cell_editor = [&](const datasheet_grid&) -> grid_cell_editor* { return &editor; };
    datasheet_grid g = numbered_grid(4, 4);
    g.Selection = {1, 1, 2, 1};
    const std::string grid_text = "1:1\t2:1\r\n";

    // Copying goes to the editor when it is both visible and has selected text. If either is
    // missing, the block of the grid is copied.
    const struct {
        bool shown;
        const char* selected;
        const char* editor_call;  // "" when the grid's block is used
    } cases[] = {
        {true, "sel", "copy"}, {true, "", ""}, {false, "sel", ""},
    };
    for (const auto& c : cases) {
        editor = fake_editor{};
        editor.shown = c.shown;
        editor.selected = c.selected;
        clipboard = "before";
        copy_grid_block(g);
        if (*c.editor_call) {
            EXPECT_EQ(editor.calls, std::vector<std::string>{c.editor_call});
            EXPECT_EQ(clipboard, "before");
        } else {
            EXPECT_TRUE(editor.calls.empty());
            EXPECT_EQ(clipboard, grid_text);
        }
    }

    // Cut into the editor leaves the cells; cut from the grid blanks them.
    editor = fake_editor{};
    editor.selected = "sel";
    cut_grid_block(g);
    EXPECT_EQ(editor.calls, std::vector<std::string>{"cut"});
    EXPECT_EQ(g.Cell(1, 1), "1:1");
    // A cut inside the editor marks the sheet as modified although the cells still hold their old
    // text.
    EXPECT_EQ(g.Tag, 1);
    // The editor is still visible, but without selected text the cut falls to the grid.
    editor.selected.clear();
    g.Tag = 0;
    cut_grid_block(g);
    EXPECT_EQ(clipboard, grid_text);
    EXPECT_EQ(g.Cell(1, 1), "");
    EXPECT_EQ(g.Cell(2, 1), "");
    EXPECT_EQ(g.Cell(3, 1), "3:1");
    EXPECT_EQ(g.Tag, 1);

    // With the editor shown, paste goes to the editor whatever its selection.
    editor = fake_editor{};
    clipboard = "p\tq\r\n";
    g.Tag = 0;
    paste_clipboard_into_grid(g);
    // Unlike copy and cut, paste needs no selected text in the editor. The text arrives whole,
    // with its tab and line end, and is not split into cells.
    EXPECT_EQ(editor.calls, std::vector<std::string>{"paste p\tq\r\n"});
    EXPECT_EQ(g.Cell(1, 1), "");
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(GridOperations, DeleteLooksAtTheFocusedControl)
{
    int edit_deletes = 0;
    // The hook reads this variable at the time of the call, so changing it between deletes moves
    // the focus from nothing to an edit control and then to the grid.
    focused_control::kind_t kind = focused_control::none;
    datasheet_grid_hooks().active_control = [&] {
        focused_control c;
        c.kind = kind;
        c.delete_selection_or_next_character = [&] { ++edit_deletes; };
        return c;
    };
    datasheet_grid g = numbered_grid(4, 4);
    g.Selection = {2, 2, 3, 3};
    delete_grid_block(g);
    EXPECT_EQ(g.Cell(2, 2), "2:2");
    kind = focused_control::edit_control;
    delete_grid_block(g);
    EXPECT_EQ(edit_deletes, 1);
    EXPECT_EQ(g.Cell(2, 2), "2:2");
    // The delete inside the edit control neither blanked cells nor marked the sheet.
    EXPECT_EQ(g.Tag, 0);
    kind = focused_control::string_grid;
    delete_grid_block(g);
    EXPECT_EQ(g.Cell(2, 2), "");
    EXPECT_EQ(g.Cell(3, 3), "");
    EXPECT_EQ(g.Cell(1, 2), "1:2");
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(GridOperations, DeletingRowsKeepsTheRowCount)
{
    // Deleting 3 to 4 moves row 5 up to row 3 and leaves two blank rows at the end. With 4 to 3
    // just row 4 goes. The range 8 to 20 is cut to 8 and 9, and 0 to 1 comes down to row 1.
    const struct {
        int first, last;
        std::vector<std::string> column1;  // rows 1..9 after
    } cases[] = {
        {3, 4, {"1", "2", "5", "6", "7", "8", "9", "", ""}},
        {4, 3, {"1", "2", "3", "5", "6", "7", "8", "9", ""}},   // last below first: one row
        {8, 20, {"1", "2", "3", "4", "5", "6", "7", "", ""}},   // clamped to the end
        {0, 1, {"2", "3", "4", "5", "6", "7", "8", "9", ""}},   // first below 1
    };
    for (const auto& c : cases) {
        datasheet_grid g(3, 10);
        for (int r = 1; r < 10; ++r) {
            // A wrong row number on purpose, so the check of column 0 shows that the delete writes
            // the numbers afresh.
            g.SetCell(0, r, "x");
            g.SetCell(1, r, std::to_string(r));
        }
        delete_grid_rows(g, c.first, c.last);
        EXPECT_EQ(g.RowCount(), 10);
        for (int r = 1; r < 10; ++r) {
            EXPECT_EQ(g.Cell(1, r), c.column1[r - 1]) << c.first << ".." << c.last << " row " << r;
            EXPECT_EQ(g.Cell(0, r), std::to_string(r));
        }
        EXPECT_EQ(g.Tag, 1);
    }
}

TEST_F(GridOperations, DeletingRowsAsksForTheRangeAndCancelChangesNothing)
{
    std::string caption;
    bool ok = false;
    datasheet_grid_hooks().ask_grid_row_range = [&](datasheet_grid& grid, const std::string& c, int& first, int& last) {
        caption = c;
        // The real form is built inside the hook, to check its presets from the grid's selection.
        // Dragged from row 3 up to row 2, the selection is still offered as 2 to 3.
        get_rows_form form(grid, c);
        EXPECT_EQ(form.StartingRow, "2");
        EXPECT_EQ(form.EndingRow, "3");
        // The range is filled in even when the answer is cancel, so the operation must look at the
        // returned flag before it uses the numbers.
        form.result(grid, first, last);
        return ok;
    };
    datasheet_grid g = numbered_grid(3, 6);
    g.Selection = {1, 3, 1, 2};
    delete_grid_rows(g);
    EXPECT_EQ(caption, "Delete Row(s) ...");
    EXPECT_EQ(g.Cell(1, 2), "1:2");
    EXPECT_EQ(g.Tag, 0);
    ok = true;
    delete_grid_rows(g);
    // With rows 2 and 3 gone, the old row 4 stands in row 2 and the old row 5 in row 3, which
    // leaves row 4 blank.
    EXPECT_EQ(g.Cell(1, 2), "1:4");
    EXPECT_EQ(g.Cell(1, 4), "");
}

TEST_F(GridOperations, InsertingRowsMovesRowsDownAndBelowOneInsertsNothing)
{
    // Inserting adds to the row count, unlike deleting, which keeps it. Two rows at row 2 turn 5
    // rows into 7. Row 9 is clamped to 4, so the blank row comes before the last one. A count of 0
    // or less leaves the grid as it was.
    const struct {
        int row, count;
        int rows_after;
        std::vector<std::string> column1;  // rows 1..6 after
    } cases[] = {
        {2, 2, 7, {"1", "", "", "2", "3", "4"}},
        {1, 1, 6, {"", "1", "2", "3", "4", ""}},
        {0, 1, 6, {"", "1", "2", "3", "4", ""}},   // row clamped to 1
        {9, 1, 6, {"1", "2", "3", "", "4", ""}},   // row clamped to RowCount-1
        {2, 0, 5, {"1", "2", "3", "4", "", ""}},
        {2, -3, 5, {"1", "2", "3", "4", "", ""}},
    };
    for (const auto& c : cases) {
        datasheet_grid g(3, 5);
        for (int r = 1; r < 5; ++r) g.SetCell(1, r, std::to_string(r));
        insert_grid_rows(g, c.row, c.count);
        EXPECT_EQ(g.RowCount(), c.rows_after) << c.row << "+" << c.count;
        // Row 6 lies past the end of the smaller results, so the loop relies on Cell giving an
        // empty text there.
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(g.Cell(1, r), c.column1[r - 1]) << c.row << "+" << c.count << " row " << r;
        if (c.count > 0) {
            EXPECT_EQ(g.Cell(0, g.RowCount() - 1), std::to_string(g.RowCount() - 1));
            EXPECT_EQ(g.Col, 1);
            // The cursor goes to the first inserted row, in column 1. The 4 is the last row index
            // before the insertion.
            EXPECT_EQ(g.Row, std::clamp(c.row, 1, 4));
        }
    }
}

TEST_F(GridOperations, DeletingColumnsMovesTitlesWidthsAndLetters)
{
    const struct {
        int first, last;
        const char* titles;  // columns 1..6 after, one letter each ('.' empty)
        const char* letters;
    } cases[] = {
        {2, 3, "ADEF..", "ADEFTT"},
        {3, 2, "ABDEF.", "ABDEFT"},   // ending column left of the starting one: once
        {6, 6, "ABCDE.", "ABCDET"},
        {1, 6, "......", "TTTTTT"},
    };
    for (const auto& c : cases) {
        // The column letters are one array shared by the program and not part of the grid, so each
        // case sets them first. Column c has its letter at index c - 1.
        datasheet_column_type_letters.fill('T');
        datasheet_grid g(7, 3);
        for (int col = 1; col <= 6; ++col) {
            const char name = char('A' + col - 1);
            g.SetCell(col, 0, std::string(1, name));
            g.SetCell(col, 1, std::string(1, name) + "1");
            g.SetColWidth(col, 10 * col);
            datasheet_column_type_letters[col - 1] = name;
        }
        delete_grid_columns(g, c.first, c.last);
        EXPECT_EQ(g.ColCount(), 7);
        for (int col = 1; col <= 6; ++col) {
            const char t = c.titles[col - 1];
            EXPECT_EQ(g.Cell(col, 0), t == '.' ? "" : std::string(1, t)) << c.first << ".." << c.last << " col " << col;
            EXPECT_EQ(g.Cell(col, 1), t == '.' ? "" : std::string(1, t) + "1");
            // Widths start as 10 times the column, so a moved column can be traced by its title:
            // "D" came from column 4 and brings 40. Columns left vacant at the end get the default
            // width and the letter 'T'.
            EXPECT_EQ(g.ColWidth(col), t == '.' ? datasheet_grid::DefaultColWidth : 10 * (t - 'A' + 1));
            EXPECT_EQ(datasheet_column_type_letters[col - 1], c.letters[col - 1]) << col;
        }
        EXPECT_EQ(g.Tag, 1);
    }
}

TEST_F(GridOperations, InsertingAColumnAtOneShiftsLettersUpToColumnHundred)
{
    datasheet_grid g(102, 3);
    for (int c = 1; c <= 101; ++c) {
        g.SetCell(c, 0, "t" + std::to_string(c));
        g.SetCell(c, 2, "d" + std::to_string(c));
        g.SetColWidth(c, c);
        // Neighbouring columns get different letters, so a shift by one place shows.
        datasheet_column_type_letters[c - 1] = char('A' + c % 26);
    }
    // A copy, since the insertion changes the shared array in place.
    const auto before = datasheet_column_type_letters;
    insert_grid_column(g, 1);
    EXPECT_EQ(g.ColCount(), 103);
    EXPECT_EQ(g.Cell(1, 0), "Untitled");
    EXPECT_EQ(g.Cell(1, 2), "");
    EXPECT_EQ(g.ColWidth(1), datasheet_grid::DefaultColWidth);
    EXPECT_EQ(datasheet_column_type_letters[0], 'T');
    // Titles, cells and widths move for every column up to the new last one, 102, whereas the
    // letters stop moving at column 100.
    for (int c = 2; c <= 102; ++c) {
        EXPECT_EQ(g.Cell(c, 0), "t" + std::to_string(c - 1));
        EXPECT_EQ(g.Cell(c, 2), "d" + std::to_string(c - 1));
        EXPECT_EQ(g.ColWidth(c), c - 1);
    }
    for (int c = 2; c <= 100; ++c) EXPECT_EQ(datasheet_column_type_letters[c - 1], before[c - 2]) << c;
    // Column 101 started with 'X' and column 100 with 'W'. A shift past column 100 would have put
    // the 'W' here.
    EXPECT_EQ(datasheet_column_type_letters[100], before[100]) << "column 101 keeps its letter";
    EXPECT_EQ(g.Tag, 1);
}

TEST_F(GridOperations, ColumnDialogsPresetsAndResults)
{
    datasheet_grid g(5, 4);
    g.SetCell(1, 0, "East");
    g.SetCell(3, 0, "Z");
    g.Selection = {4, 1, 2, 1};
    delete_column_form del(g);
    // The list leaves out column 0, so item k stands for column k + 1. Columns without a title are
    // listed by number.
    EXPECT_EQ(del.items, (std::vector<std::string>{"East", "Column 2", "Z", "Column 4"}));
    // The selection runs from column 4 back to column 2. The form puts it in order and presets
    // items 1 and 3, which result turns back into columns 2 and 4.
    EXPECT_EQ(del.StartingColumn, 1);
    EXPECT_EQ(del.EndingColumn, 3);
    int first = 0, last = 0;
    EXPECT_TRUE(del.result(g, first, last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    del.StartingColumn = -1;  // nothing chosen: the column stays as handed in
    first = 9;
    EXPECT_FALSE(del.result(g, first, last));

    g.Col = 9;  // beyond the list: the last item
    insert_column_form ins(g);
    EXPECT_EQ(ins.Column, 3);
    EXPECT_EQ(ins.result(g), 4);
    ins.Column = 0;
    EXPECT_EQ(ins.result(g), 1);
}

TEST_F(GridOperations, GotoClampsAtBothEnds)
{
    // Rows 1 to 19 can be reached. Text that is no number goes to row 1, while "1,000" is read
    // with its separator as a number too large and goes to 19.
    const struct {
        const char* typed;
        int row;
    } cases[] = {{"0", 1}, {"-5", 1}, {"abc", 1}, {"7", 7}, {"19", 19}, {"20", 19}, {"1,000", 19}};
    datasheet_grid g(4, 20);
    g.Col = 3;
    for (const auto& c : cases) {
        std::string caption;
        // The hook is set anew in each round because it refers to that round's caption and case.
        datasheet_grid_hooks().ask_grid_row = [&](datasheet_grid& grid, const std::string& cap, int& row) {
            caption = cap;
            get_row_form form(grid, cap);
            form.RowNumber = c.typed;
            row = form.result(grid);
            return true;
        };
        goto_grid_row(g);
        EXPECT_EQ(caption, "Goto Row #");
        EXPECT_EQ(g.Row, c.row) << c.typed;
        EXPECT_EQ(g.Col, 3);
        // The jump keeps the column and shrinks the selection to the one cell it lands on.
        EXPECT_EQ(g.Selection, (grid_selection{3, c.row, 3, c.row}));
    }
    goto_first_grid_row(g);
    EXPECT_EQ(g.Row, 1);
    goto_last_grid_row(g);
    EXPECT_EQ(g.Row, 19);
}

TEST_F(GridOperations, CopyAndCutAllTakeEveryDataCell)
{
    datasheet_grid g(6, 20);
    g.SetCell(5, 19, "corner");
    copy_all_grid_cells(g);
    // Nineteen data rows of five columns have four tabs and a "\r\n" each, 19 * 6 = 114
    // characters, and "corner" adds 6.
    EXPECT_EQ(clipboard.size(), size_t(19 * (4 + 2)) + 6);
    cut_all_grid_cells(g);
    EXPECT_EQ(g.Cell(5, 19), "");
}

TEST_F(GridOperations, ANarrowGridGrowsToTakeThePastedFields)
{
    datasheet_grid g(3, 3);
    g.Selection = {2, 1, 2, 1};
    clipboard = "a\tb\tc\r\n";
    paste_clipboard_into_grid(g);
    // Three fields from column 2 take columns 2 to 4, so with column 0 the grid needs five. Width
    // grows to just what is needed, not by a fixed step as rows do.
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.Cell(4, 1), "c");
}
