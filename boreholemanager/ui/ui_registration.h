#pragma once
// What the Borehole Manager's forms hand the layers below them: the frame
// the main window hosts, the borehole status map of its small map picture,
// the borehole-file import of a new project folder and the raster log
// calibrator of the database sheets.
void register_boreholemanager_ui();
