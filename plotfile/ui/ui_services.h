#pragma once
// What the layers above hand the plot object dialogs at start-up, in one
// struct reached through plotfile_ui_hooks(). reset_services()
// (core/services.h) empties it with every other layer's.
#include "plotfile/ui/table_dialogs.h"

// The call goes up because the rows grid is the datasheet's (datasheet/ui),
// which plotfile/ui may not include.
struct plotfile_ui_services {
    // Makes the grid that the text table dialog edits its rows in (the
    // datasheet's); without it the dialog has no rows grid.
    text_rows_sheet_factory text_rows_sheet;
};
plotfile_ui_services& plotfile_ui_hooks();
