#pragma once
// The command routines of the shell and the command framework: the
// settings export and import, the command files, the topic browser, the
// dimension scans, the execution log, and the routine of the known names
// that only run the frame.

// Registers them under their command rows' ids (commands/command_table.h).
void register_framework_commands();
