#pragma once
// What the layers above hand the core's forms at start-up, in one struct
// reached through core_ui_hooks(). reset_services() (core/services.h)
// empties it with every other layer's.
#include <functional>
#include <string>

#include "core/ui/hosted_frames.h"
#include "core/ui/main_menu.h"
#include "core/ui/project_dimensions_frame.h"

// The calls go up because the hosted frames, the menu items' commands and
// the command-file processor belong to the upper floors' libraries, which
// core/ui may not include.
struct core_ui_services {
    // The frames of the upper layers that the main window hosts.
    main_window_frames frames;
    // What the main window's menu items and buttons run.
    main_window_command_services main_menu;
    // What the Project Dimensions dialog needs of the main window (the
    // main window fills it in while it exists).
    project_dimensions_window_services project_dimensions_window;
    // Runs a command file (the command-file processor); the main window
    // runs the command line's file through it.
    std::function<void(const std::string& file, bool ignore_prompts)> run_command_file;
    // Opens the editor of the reference table named by TABLES/<key>.
    std::function<void(const std::string& key, int flag)> edit_reference_table;
    // Answers the Cancel Options dialog in place of a window (tests and
    // unattended runs): 1 abort, 0 resume, -1 terminate.
    std::function<int()> confirm_abort_answer;
};
core_ui_services& core_ui_hooks();
