#pragma once
// The command routines of striplogs and 3D scene output: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_striplogs_commands();
