#pragma once
// The command routines of grid maps and grid and solid utilities: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_gridtools_commands();

// Registers the solid tools' scene outputs and the grid tools' access to
// datasheet grids.
void register_gridtools_outputs();
