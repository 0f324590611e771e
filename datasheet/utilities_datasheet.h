#pragma once
// The utilities datasheet's program routines (core/utilities_datasheet.h
// holds the sheet itself).

class datasheet_grid;

// After a routine filled a grid: the utilities datasheet is repainted (any
// other grid paints itself). The caller that shows the sheet ends the
// status line's progress: a command's ends with it.
void refresh_datasheet_view(datasheet_grid& grid);

// Registers the utilities sheet's routines: TQU.Grid, column_kinds,
// new_datasheet, clear_rows, both type codings, set_modified_flag,
// load_datasheet, setup_datasheet_layout and the export.
void register_utilities_datasheet_routines();
