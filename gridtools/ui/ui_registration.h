#pragma once
// What the grid tools' forms hand the grid tools below them: the contour
// options and bench cut-out forms, and the main window's minimising before
// a solid export's viewer starts.
void register_gridtools_ui();
