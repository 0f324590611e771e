#pragma once
// How the grid utilities reach the cells of a datasheet grid, which lives
// in a higher layer: the program hands these routines in at start-up
// (reset_services() empties them). A command that finds them missing
// reports that it is not available in this build.
#include <functional>
#include <string>

class datasheet_grid;

struct sheet_access_services {
    // The rows of the grid, titles (row 0) included.
    std::function<int(datasheet_grid& sheet)> row_count;
    std::function<std::string(datasheet_grid& sheet, int column, int row)> cell;
    // Writes a cell; rows beyond the grid are added first.
    std::function<void(datasheet_grid& sheet, int column, int row, const std::string& text)> set_cell;
    // Marks the sheet as changed (its tag 1) and repaints it.
    std::function<void(datasheet_grid& sheet)> mark_changed;
    // Offers to save the sheet, then sets up the columns of a named
    // layout; false when the user cancels.
    std::function<bool(datasheet_grid& sheet, const std::string& layout)> setup_layout;
    // Plays the pictures listed in the sheet (PICSHOW FILE_COLUMN and
    // DELAY_COLUMN).
    std::function<void(datasheet_grid& sheet)> slide_show;
};
sheet_access_services& sheet_access_hooks();

// True when row count, cell and set_cell are handed in; otherwise the
// command's name is reported as not available.
bool sheet_access_ready(const std::string& command);
