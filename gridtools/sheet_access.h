#pragma once
// How the grid utilities write the cells of a datasheet grid: cells go
// straight into the grid (rows beyond it added first, the way the
// utilities datasheet grows), and a changed sheet is marked and repainted.
// Setting up a named column layout belongs to the datasheet layer above,
// which hands it in when its commands are registered (reset_services()
// empties it).
#include <functional>
#include <string>

class datasheet_grid;

// Writes a cell; while the row lies beyond the grid, rows are added
// (grow_datasheet_rows) first.
void write_sheet_cell(datasheet_grid& sheet, int column, int row, const std::string& text);
// Marks the sheet as changed (its tag 1) and repaints the utilities
// datasheet.
void mark_sheet_changed(datasheet_grid& sheet);

// The call goes up because the layouts and their save question are
// datasheet/'s, which gridtools/ may not include.
struct sheet_access_services {
    // Offers to save the sheet, then sets up the columns of a named
    // layout; false when the user cancels.
    std::function<bool(datasheet_grid& sheet, const std::string& layout)> setup_layout;
};
sheet_access_services& sheet_access_hooks();
