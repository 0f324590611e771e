#pragma once
// What the striplog forms hand the layers below them: the 2D and 3D layout
// designers to the main window's Striplogs menu and to the option items
// "2D_LOG_OPTIONS" and "3D_LOG_OPTIONS".
void register_striplogs_ui();
