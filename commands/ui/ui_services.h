#pragma once
// What the layers above hand the command framework's forms at start-up,
// in one struct reached through commands_ui_hooks(). reset_services()
// (core/services.h) empties it with every other layer's.
#include <functional>
#include <string>
#include <vector>

#include "commands/ui/option_item_editors.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_form.h"

// The calls go up because the pickers, designers and value-box drawings
// belong to the plot-object and striplog forms and the data types to the
// project database, libraries that commands/ui may not include.
struct commands_ui_services {
    // The pickers and designers that option items open.
    option_item_services pickers;
    // How the value boxes of line-type, pattern and symbol items are drawn.
    value_box_painters painters;
    // Row 0 of the utilities datasheet grid (the utilities frame).
    std::function<std::vector<std::string>()> utilities_title_row;
    // Runs a file chooser in place of the file dialog (tests); true with
    // the chosen file on OK.
    std::function<bool(const option_file_chooser& chooser, std::string& chosen)> file_chooser;
    // The interval (kind 1) or point (kind 2) data types of the project
    // database; without it the lists are empty.
    std::function<std::vector<data_type_record>(int kind)> data_types;
};
commands_ui_services& commands_ui_hooks();
