#pragma once
// The Borehole Manager's action list: every action's name, category,
// caption, hint and what it runs. The frame makes one QAction of each
// entry, and the main window links its Borehole Manager menus and tool
// buttons to them by name.
#include <cstdint>
#include <string_view>
#include <vector>

enum class bm_action_run : uint8_t {
    heading,          // a menu heading: the handler does nothing
    nothing,          // an empty handler
    clipboard,        // the standard cut, copy and paste of the focused edit
    options_command,  // show_menu_options(menu); when confirmed, the command
    command,          // the command at once, without options
    import_run,       // show_menu_options(menu); when confirmed TBM.RunImport(command, status)
    export_run,       // the same with TBM.RunExport
    frame,            // a handler of the frame's own
};

struct bm_action_def {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    bm_action_run run;
    const char* menu;     // the options menu, "" for none
    const char* command;  // the command name, "" for none
    const char* status;   // the status text of an import or export run
};

// The 151 actions in the list's order.
const std::vector<bm_action_def>& bm_actions();
// The entry of that name (case included), or null.
const bm_action_def* find_bm_action(std::string_view name);
// The shortcut of an action in Qt's portable text ("Ctrl+X"), "" for none.
const char* bm_action_shortcut(std::string_view name);
