#pragma once
// The command routines of the borehole database: each reads its
// command's options and runs its program routines.

// Registers them under their command rows' ids (commands/command_table.h).
void register_boreholedb_commands();

class Tdm;
// The program routines of the data module and its borehole list, under
// their ids (commands/program_routines.h, boreholedb/routine_ids.h), for
// as long as the module lives.
void register_data_module_routines(Tdm& module);
void unregister_data_module_routines();
