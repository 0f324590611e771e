#pragma once
// The command routines of the borehole database: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_boreholedb_commands();

// What the project object asks of the project database, the current
// project dimensions, and the program routines of the data module and its
// borehole list under their ids (commands/program_routines.h,
// boreholedb/routine_ids.h): each acts on current_data_module()
// (boreholedb/data_module.h). register_boreholedb_commands() calls it;
// tests that make a data module without the commands call it alone.
void register_data_module_services();
