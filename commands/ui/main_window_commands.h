#pragma once
// Binds the main window's menu items and tool buttons to the command
// framework: the options dialog, the dispatcher and the routines of upper
// layers that some items open.

// Fills in the command framework's members of core_ui_hooks().main_menu.
void bind_main_window_commands();
