#pragma once
// What the gridding forms hand the gridding engine below them: the grid
// size, solid slice and grid editor dialogs and the shell's viewer of
// written reports.
void register_gridding_ui();
