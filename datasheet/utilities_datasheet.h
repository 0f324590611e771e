#pragma once
// The utilities datasheet's program routines (core/utilities_datasheet.h
// holds the sheet itself).

// Registers the utilities sheet's routines: TQU.Grid, column_kinds,
// new_datasheet, clear_rows, both type codings, set_modified_flag,
// load_datasheet, refresh_grid, setup_datasheet_layout and the export.
void register_utilities_datasheet_routines();
