#pragma once
// The command routines of the 2D plot window and plot tools: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_plotwindow_commands();
