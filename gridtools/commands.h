#pragma once
// The command routines of grid maps and grid and solid utilities: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h),
// and the map layers of the grid map maker.
void register_gridtools_commands();
