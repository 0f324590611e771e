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
// False when the command failed: an error was raised (also by the
// posting of the edits, after which nothing runs), the name is no
// command, the command or a routine it needs is not available in this
// build, a command it ran inside itself failed, or it failed through
// fail_command or fail_command_reported (a routine's false result or
// error, taken by the command's branch).
bool execute_subroutine(const std::string& name);

// Ends the command under way as failed for a reason the program cannot
// answer by itself (a choice that only a person in front of a window can
// make, asked for in a command file): the reason is reported as an error
// with the command's name before it, and execute_subroutine gives false,
// so that a command file counts the line as failed, never as done.
// Outside a command only the reason is reported.
void fail_command(const std::string& reason);
// Ends the command under way as failed for a reason that was reported
// already (a routine that showed its own message and gave false).
void fail_command_reported();

// The project-dimension guard: true means go on. Asks whether to set the
// dimensions first while they still read 0 to 100 on every axis; always
// true in batch mode.
bool confirm_project_dimensions();

// After new data came in: offers to edit the project dimensions (not in
// batch mode).
void offer_dimensions_update();

