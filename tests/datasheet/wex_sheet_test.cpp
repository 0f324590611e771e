/*
 * Drives wex_sheet through its own calls and checks the grid, flags and widths it leaves behind.
 * Row 0 of the grid holds titles and column 0 the row numbers, so data starts at (1, 1). Each test
 * builds a fresh sheet, but the locale separators outlive it, so the tests that set them save the
 * old ones first and put them back last.
 */
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "datasheet/wex_sheet.h"

TEST(WexSheet, RenumberingWritesPlainNumbersWithoutGrouping)
{
    const locale_separators saved = current_locale_separators();
    // A comma for grouping makes the check tell: a grouped row 1000 would read "1,000" instead of
    // "1000".
    set_locale_separators({".", ","});
    wex_sheet sheet;
    sheet.Grid.SetRowCount(1200);
    sheet.renumber_rows();
    EXPECT_EQ(sheet.Grid.Cell(0, 0), "") << "the corner cell is left alone";
    EXPECT_EQ(sheet.Grid.Cell(0, 1), "1");
    EXPECT_EQ(sheet.Grid.Cell(0, 1000), "1000");
    EXPECT_EQ(sheet.Grid.Cell(0, 1199), "1199");
    set_locale_separators(saved);
}

TEST(WexSheet, SelectingTheLastRowAppendsAGroupedRowUnlessRowsAreFixed)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({".", ","});
    struct select_case {
        const char* what;
        int rows;
        bool fixed;
        int col, row;
        bool selectable;
        int rows_after;
        const char* new_number;  // column 0 of the last row afterwards
    };
    // With 1000 rows the last index is 999; selecting it appends index 1000, whose number is
    // grouped, unlike those renumber_rows writes.
    const select_case cases[] = {
        {"a middle row", 5, false, 1, 2, true, 5, ""},
        {"the last row", 5, false, 2, 4, true, 6, "5"},
        {"the last row with fixed rows", 5, true, 2, 4, true, 5, ""},
        {"the title row", 5, false, 1, 0, false, 5, ""},
        {"the row-number column", 5, false, 0, 4, false, 5, ""},
        {"outside the grid", 5, false, 9, 1, false, 5, ""},
        {"the thousandth row", 1000, false, 1, 999, true, 1001, "1,000"},
    };
    for (const select_case& c : cases) {
        wex_sheet sheet;
        sheet.Grid.SetRowCount(c.rows);
        sheet.fixed_rows = c.fixed;
        // Starts as true so that the cases without a new row show select_cell clearing it.
        bool appended = true;
        EXPECT_EQ(sheet.select_cell(c.col, c.row, appended), c.selectable) << c.what;
        EXPECT_EQ(sheet.Grid.RowCount(), c.rows_after) << c.what;
        EXPECT_EQ(appended, c.rows_after != c.rows) << c.what;
        // The sheet is not renumbered here, so column 0 stays empty unless an appended row brought
        // its number.
        EXPECT_EQ(sheet.Grid.Cell(0, sheet.Grid.RowCount() - 1), c.new_number) << c.what;
    }
    set_locale_separators(saved);
}

TEST(WexSheet, EditingADataCellMarksTheSheetModified)
{
    wex_sheet sheet;
    sheet.edit_cell(1, 1, "");
    EXPECT_EQ(sheet.Grid.Tag, 0) << "the same text is no change";
    sheet.edit_cell(0, 1, "x");
    sheet.edit_cell(1, 0, "x");
    EXPECT_EQ(sheet.Grid.Tag, 0) << "titles and row numbers are not data";
    EXPECT_EQ(sheet.Grid.Cell(1, 0), "");
    sheet.edit_cell(2, 3, "basalt");
    EXPECT_EQ(sheet.Grid.Cell(2, 3), "basalt");
    EXPECT_EQ(sheet.Grid.Tag, 1);
}

TEST(WexSheet, TheEditorsMovesWrapToRowOne)
{
    // Columns 1..3 and rows 1..4 of data.
    wex_sheet sheet;
    sheet.Grid.SetColCount(4);
    sheet.Grid.SetRowCount(5);
    struct move_case {
        int col, row;
        bool backward;
        int want_col, want_row;
    };
    // Forward from (3, 1) goes to (1, 2), and from the last cell (3, 4) to (1, 1). Backward from
    // (1, 1) ends at (3, 1): it stays in row 1 and does not wrap to row 4.
    const move_case tabs[] = {
        {1, 1, false, 2, 1}, {3, 1, false, 1, 2}, {3, 4, false, 1, 1},
        {2, 3, true, 1, 3},  {1, 3, true, 3, 2},  {1, 1, true, 3, 1},
    };
    for (const move_case& m : tabs) {
        int col = m.col, row = m.row;
        sheet.cell_after_tab(col, row, m.backward);
        EXPECT_EQ(col, m.want_col) << m.col << "," << m.row << (m.backward ? " back" : "");
        EXPECT_EQ(row, m.want_row) << m.col << "," << m.row << (m.backward ? " back" : "");
    }
    EXPECT_EQ(sheet.row_after_enter(2), 3);
    EXPECT_EQ(sheet.row_after_enter(4), 1);
    EXPECT_EQ(wex_sheet::row_above(3), 2);
    EXPECT_EQ(wex_sheet::row_above(1), 1);
}

TEST(WexSheet, NarrowingStopsAtTenPixels)
{
    wex_sheet sheet;
    EXPECT_EQ(sheet.default_width(), 64);
    sheet.widen_columns();
    EXPECT_EQ(sheet.default_width(), 74);
    // Six steps of 10 take 74 to 14; a seventh would give 4 and is held at 10.
    for (int i = 0; i < 6; ++i) sheet.narrow_columns();
    EXPECT_EQ(sheet.default_width(), 14);
    sheet.narrow_columns();
    EXPECT_EQ(sheet.default_width(), 10);
    sheet.narrow_columns();
    EXPECT_EQ(sheet.default_width(), 10);
}
