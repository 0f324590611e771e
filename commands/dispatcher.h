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

// The routines of the shell's windows that commands run today; the
// program hands them over at start-up.
struct shell_command_routines {
    std::function<void(const std::string& file)> open_with_shell{};
    std::function<bool(const std::string& topic_list_path)> show_topic_browser{};
    std::function<void(const std::string& tables_key, int flag)> edit_reference_table{};
    std::function<void()> show_project_dimensions{};
    std::function<void()> scan_enabled_boreholes_dimensions{};
    std::function<void()> scan_all_boreholes_dimensions{};
    std::function<void()> scan_datasheet_dimensions{};
};
// Registers the routines that exist in this build and are not registered
// by their own subsystems: the shell's, and the execution-log viewer of
// HISTORY.
void register_available_commands(const shell_command_routines& shell);
