#pragma once
// The command routines of borehole data exchange: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_exchange_commands();
