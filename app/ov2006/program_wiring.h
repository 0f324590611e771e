#pragma once
// The one page where the main program's layers are wired: every
// subsystem's command routines, then every forms library's frames,
// pickers and dialogs, each list in floor order (lowest first).

// The command routines of every subsystem (the tests that drive commands
// register the same).
void register_program_commands();

// The forms libraries' registrations: what each hands the layers below it.
void register_program_ui();
