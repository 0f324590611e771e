#pragma once
// What the plot window's forms hand the layers below them: the plot window
// itself, the imagery tools, the line-type, pattern and symbol pickers and
// their value-box pictures, and the plot tools' way back to the main
// window's datasheet and borehole list.
void register_plotwindow_ui();
