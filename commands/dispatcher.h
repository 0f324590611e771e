#pragma once
// The dispatcher: the one way from a command name to its program routine,
// for the menus, the tool bar and the command files alike.
#include <functional>
#include <string>

// Runs the command of exactly this name (case included). Around every
// command it posts pending database edits, keeps the borehole list on its
// row, logs "Executing Subroutine: " + name, and at the end, also after
// an error, puts the list back and the status line into its done state.
// An error raised by the command is reported; it never leaves here.
void execute_subroutine(const std::string& name);

// The project-dimension guard: true means go on. Asks whether to set the
// dimensions first while they still read 0 to 100 on every axis; always
// true in batch mode.
bool confirm_project_dimensions();

// After new data came in: offers to edit the project dimensions (not in
// batch mode).
void offer_dimensions_update();

