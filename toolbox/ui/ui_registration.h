#pragma once
// What the toolbox forms hand the layers below them: the toolbox frame of
// the main window and the reference-table editor of the Tables page and of
// the commands.
void register_toolbox_ui();
