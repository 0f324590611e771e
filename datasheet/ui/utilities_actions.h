#pragma once
// The actions of the utilities mode as data: one row per action of the
// utilities frame, in the order of the main-window menus that show them.
// The frame builds its menus, its popup menu and its tool-bar actions
// from these rows; tests walk the same rows.
#include <string_view>
#include <vector>

// How an action runs.
enum class utilities_action_run {
    heading,             // a menu or submenu caption: does nothing
    options_run,         // the options dialog of the menu; on OK the dispatcher with the command
    run,                 // the dispatcher with the command at once (the command shows its own form)
    preset_then_options, // the current column into preset_section/preset_key, then as options_run
    operation,           // an operation of the frame on its datasheet grid
};

struct utilities_action_def {
    std::string_view name;     // the object name of the action
    std::string_view category; // the category (as a rule the menu in which the action stands)
    int depth;                 // 0 a top-level menu, 1 its items, 2 items of their submenus, ...
    std::string_view caption;  // "&" before the accelerator, "&&" for a literal ampersand
    std::string_view hint;     // the help topic: the menu path of the action
    utilities_action_run run;
    std::string_view menu;     // the options block handed to the options dialog
    std::string_view command;  // the dispatcher's command name, or the operation's name
    std::string_view preset_section{}, preset_key{};
};

// Every action, in menu order; an action of depth d stands in the
// submenu of the nearest earlier action of depth d - 1.
const std::vector<utilities_action_def>& utilities_actions();
const utilities_action_def* find_utilities_action(std::string_view name);

// The operations that the operation rows name, in table order, each once.
std::vector<std::string_view> utilities_operation_names();
