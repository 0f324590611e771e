/*
 * Checks that cell texts outlast the growth of a sheet but not the loss of their column, that
 * indices out of range do no harm, and that setting up a column also changes the type letters kept
 * outside the grid.
 */
#include <gtest/gtest.h>

#include "core/datasheet_grid.h"

TEST(DatasheetGrid, CellsSurviveResizingAndOutOfRangeIsHarmless)
{
    datasheet_grid grid(3, 2);
    grid.SetCell(2, 1, "b");
    grid.SetColCount(5);
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Cell(2, 1), "b");
    grid.SetColCount(2);
    EXPECT_EQ(grid.Cell(2, 1), "");
    grid.SetCell(9, 9, "ignored");
    EXPECT_EQ(grid.Cell(9, 9), "");
    EXPECT_EQ(grid.Cell(-1, 0), "");
}

TEST(DatasheetGrid, SetColumnWritesTitleWidthAndLetter)
{
    datasheet_grid grid(5, 3);
    set_datasheet_column(grid, 3, "Easting", 90, 'C');
    EXPECT_EQ(grid.Cell(3, 0), "Easting");
    EXPECT_EQ(grid.ColWidth(3), 90);
    EXPECT_EQ(datasheet_column_type_letters[2], 'C');
    EXPECT_EQ(datasheet_column_type_record().size(), 101u);
    EXPECT_EQ(datasheet_column_type_record()[2], 'C');
    // The letters outlive this grid, so they are all set back to T for later tests.
    datasheet_column_type_letters.fill('T');
}
