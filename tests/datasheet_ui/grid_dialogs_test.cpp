// The dialogs of the grid operations, driven offscreen, and the system
// clipboard reached through the installed hooks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

#include "core/number_text.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/insert_rows_dialog.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {
// The grid operations reach their dialogs and the clipboard through hooks, so the hooks are
// installed before any test calls an operation. Most tests run a table of cases: build a fresh
// grid, set the selection that presets the dialog, let the driver type and press a button, then
// compare the cells. The separators are fixed because "1,500" and "1,234" depend on them, and the
// shared type letters are reset on both sides.
struct GridDialogs : ::testing::Test {
    void SetUp() override
    {
        set_locale_separators({".", ","});
        install_grid_operation_hooks();
        datasheet_column_type_letters.fill('T');
    }
    void TearDown() override
    {
        datasheet_column_type_letters.fill('T');
        test_env::reset_services();
    }
};

// Cell texts name their own origin as column.row, so "1.4" found in row 2 shows that row 4 moved
// up. Row 0 takes the titles, and column 0 is left alone.
datasheet_grid titled_grid(int cols, int rows)
{
    datasheet_grid g(cols, rows);
    for (int c = 1; c < cols; ++c) g.SetCell(c, 0, "T" + std::to_string(c));
    for (int r = 1; r < rows; ++r)
        for (int c = 1; c < cols; ++c) g.SetCell(c, r, std::to_string(c) + "." + std::to_string(r));
    return g;
}

template <class Form>
Form& as(QDialog& d)
{
    auto* f = dynamic_cast<Form*>(&d);
    EXPECT_NE(f, nullptr);
    return *f;
}
}  // namespace

TEST_F(GridDialogs, GotoRowShowsTheCurrentRowGroupedAndClamps)
{
    // Rows run from 0 to 1999 with the titles in row 0, so a typed 99999 ends at 1999 and a typed
    // 0 at 1. Text that is no number also gives 1.
    datasheet_grid g(3, 2000);
    g.Row = 1500;
    const struct {
        const char* typed;
        bool ok;
        int row;
    } cases[] = {{"12", true, 12}, {"0", true, 1}, {"99999", true, 1999}, {"x", true, 1}, {"12", false, 1500}};
    for (const auto& c : cases) {
        // Puts the cursor back for each case, as the one before has moved it, and the dialog must
        // open with 1,500.
        set_current_cell(g, 1, 1500);
        form_driver driver([&](QDialog& d) {
            auto& f = as<TGetRowForm>(d);
            EXPECT_EQ(f.windowTitle(), "Goto Row #");
            EXPECT_EQ(f.RowNumber->text(), "1,500");
            f.RowNumber->setText(c.typed);
            return c.ok ? press_ok(d) : press_cancel(d);
        });
        goto_grid_row(g);
        EXPECT_EQ(g.Row, c.row) << c.typed;
    }
}

TEST_F(GridDialogs, DeleteRowsRangeIsClampedAndCancelKeepsTheRows)
{
    const struct {
        const char* first;
        const char* last;
        bool ok;
        const char* row2;  // column 1 of row 2 after
        const char* row3;
    } cases[] = {
        {"2", "3", true, "1.4", "1.5"},
        {"3", "1", true, "1.2", "1.4"},   // last below first: first alone
        {"-4", "1", true, "1.3", "1.4"},  // first below 1
        {"2", "3", false, "1.2", "1.3"},
    };
    for (const auto& c : cases) {
        datasheet_grid g = titled_grid(3, 6);
        // Columns 1 to 2 and rows 2 to 4; the rows become the two presets.
        g.Selection = {1, 2, 2, 4};
        form_driver driver([&](QDialog& d) {
            auto& f = as<TGetRowsForm>(d);
            EXPECT_EQ(f.windowTitle(), "Delete Row(s) ...");
            EXPECT_EQ(f.StartingRow->text(), "2");
            EXPECT_EQ(f.EndingRow->text(), "4");
            f.StartingRow->setText(c.first);
            f.EndingRow->setText(c.last);
            return c.ok ? press_ok(d) : press_cancel(d);
        });
        delete_grid_rows(g);
        // Worked through for 2..3: rows 2 and 3 go, so row 4 arrives in row 2 as "1.4" and row 5
        // in row 3 as "1.5".
        EXPECT_EQ(g.Cell(1, 2), c.row2) << c.first << ".." << c.last;
        EXPECT_EQ(g.Cell(1, 3), c.row3) << c.first << ".." << c.last;
        // Deleting moves the later rows up but does not shrink the grid.
        EXPECT_EQ(g.RowCount(), 6);
        // Tag becomes 1 when the sheet was changed and stays 0 after Cancel.
        EXPECT_EQ(g.Tag, c.ok ? 1 : 0);
    }
}

TEST_F(GridDialogs, InsertRowsPresetsClampingAndCountsBelowOne)
{
    // The grid has 6 rows, the last being row 5. A row of 0 is raised to 1 and 50 is lowered to 5;
    // a count of 0 or less inserts nothing and leaves the current row where it was.
    const struct {
        const char* row;
        const char* count;
        bool ok;
        int rows_after;
        int current_row;
    } cases[] = {
        {"2", "3", true, 9, 2}, {"0", "1", true, 7, 1}, {"50", "2", true, 8, 5}, {"2", "0", true, 6, 1},
        {"2", "-2", true, 6, 1}, {"2", "3", false, 6, 1},
    };
    for (const auto& c : cases) {
        datasheet_grid g = titled_grid(3, 6);
        // Rows 3 to 4 are selected: the first becomes the preset row and their number, 2, the
        // preset count.
        g.Selection = {1, 3, 1, 4};
        g.Row = 1;
        form_driver driver([&](QDialog& d) {
            auto& f = as<TInsertRowsForm>(d);
            EXPECT_EQ(f.windowTitle(), "Insert Row(s) ...");
            EXPECT_EQ(f.RowNumber->text(), "3");
            EXPECT_EQ(f.Insertions->text(), "2");
            f.RowNumber->setText(c.row);
            f.Insertions->setText(c.count);
            return c.ok ? press_ok(d) : press_cancel(d);
        });
        insert_grid_rows(g);
        EXPECT_EQ(g.RowCount(), c.rows_after) << c.row << "+" << c.count;
        EXPECT_EQ(g.Row, c.current_row);
    }
    // Cancel still clamps the row handed back.
    datasheet_grid g(3, 6);
    // Row 40 lies beyond the last row, 5, and comes back as 5 even though the answer is false.
    int row = 40, count = 0;
    form_driver driver([](QDialog& d) { return press_cancel(d); });
    EXPECT_FALSE(ask_insert_rows(g, row, count));
    EXPECT_EQ(row, 5);
}

TEST_F(GridDialogs, DeleteColumnsCombosListTitlesAndCancelKeepsColumns)
{
    for (const bool ok : {true, false}) {
        datasheet_grid g = titled_grid(6, 3);
        // A column without a title is listed as "Column 2", by its number.
        g.SetCell(2, 0, "");
        // The selection runs backwards, from column 4 to column 2. The presets come out in order:
        // list index 1 is column 2 and index 3 is column 4.
        g.Selection = {4, 1, 2, 2};
        form_driver driver([&](QDialog& d) {
            auto& f = as<TDeleteColumnForm>(d);
            EXPECT_EQ(f.windowTitle(), "Delete Column(s) ...");
            EXPECT_EQ(f.StartingColumn->count(), 5);
            EXPECT_EQ(f.StartingColumn->itemText(1), "Column 2");
            EXPECT_EQ(f.StartingColumn->currentIndex(), 1);
            EXPECT_EQ(f.EndingColumn->currentIndex(), 3);
            // Index 2 is column 3, so columns 2 and 3 are deleted; T4 moves to column 2, and
            // column 4 ends up without a title.
            f.EndingColumn->setCurrentIndex(2);
            return ok ? press_ok(d) : press_cancel(d);
        });
        delete_grid_columns(g);
        EXPECT_EQ(g.Cell(2, 0), ok ? "T4" : "");
        EXPECT_EQ(g.Cell(4, 0), ok ? "" : "T4");
    }
}

TEST_F(GridDialogs, InsertColumnPresetsTheCurrentColumn)
{
    for (const bool ok : {true, false}) {
        datasheet_grid g = titled_grid(5, 3);
        // Column 3 is preselected as list index 2. The new column takes its place, and T3 moves on
        // to column 4.
        set_current_cell(g, 3, 1);
        form_driver driver([&](QDialog& d) {
            auto& f = as<TInsertColumnForm>(d);
            EXPECT_EQ(f.windowTitle(), "Insert Column ...");
            EXPECT_EQ(f.Column->currentIndex(), 2);
            EXPECT_EQ(f.Column->itemText(0), "T1");
            return ok ? press_ok(d) : press_cancel(d);
        });
        insert_grid_column(g);
        EXPECT_EQ(g.ColCount(), ok ? 6 : 5);
        EXPECT_EQ(g.Cell(3, 0), ok ? "Untitled" : "T3");
        EXPECT_EQ(g.Cell(4, 0), ok ? "T3" : "T4");
    }
}

TEST_F(GridDialogs, BlocksGoThroughTheSystemClipboard)
{
    datasheet_grid g = titled_grid(4, 4);
    g.SetCell(1, 1, "1,234");
    g.Selection = {1, 1, 2, 2};
    copy_grid_block(g);
    // Cells are parted by TABs and each row, the last one too, ends in CR LF. The grouping comma
    // is dropped, so "1,234" is copied as 1234.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "1234\t2.1\r\n1.2\t2.2\r\n");
    QGuiApplication::clipboard()->setText("a\tb\r\nc\td\r\n");
    // One selected cell is enough: the block's size comes from the clipboard, and its 2 by 2 cells
    // fill columns 2 to 3 and rows 2 to 3.
    g.Selection = {2, 2, 2, 2};
    paste_clipboard_into_grid(g);
    EXPECT_EQ(g.Cell(2, 2), "a");
    EXPECT_EQ(g.Cell(3, 3), "d");
}
