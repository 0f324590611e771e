#pragma once
// What the plot files' forms hand the plot writers below them: the object
// property dialogs, the colour-table search and the shell's viewer of
// written files.
void register_plotfile_ui();
