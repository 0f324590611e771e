/*
 * Writes cells into a datasheet grid that grows on demand and flags changed sheets.
 */
#include "gridtools/sheet_access.h"

#include "core/datasheet_grid.h"
#include "core/services.h"
#include "core/utilities_datasheet.h"

void write_sheet_cell(datasheet_grid& sheet, int column, int row, const std::string& text)
{
    while (sheet.RowCount() <= row) grow_datasheet_rows(sheet);
    // Rows count from 0, so row 5 needs a RowCount of 6 by now.
    sheet.SetCell(column, row, text);
}

void mark_sheet_changed(datasheet_grid& sheet)
{
    sheet.Tag = 1;
    repaint_utilities_datasheet();
}

sheet_access_services& sheet_access_hooks() { return layer_services<sheet_access_services>(); }
