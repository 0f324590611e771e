#pragma once
// Editing one option of the options dialog in place: the editor that
// suits its kind, the file choosers, and the command-file line that sets
// the option.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/style_records.h"

class options_model;
struct MenuItemRecord;

// Pickers and designers of the upper layers; the program installs them as
// commands_ui_hooks().pickers (commands/ui/ui_services.h). One that is not
// installed reports that it is not available.
struct option_item_services {
    std::function<bool(TLineTypeRec&)> line_type;
    // The library path may come back changed (the picker can switch files).
    std::function<bool(std::string& library, TPatternFillRec&)> pattern;
    std::function<bool(std::string& library, int32_t& number, int32_t& colour, bool colour_panel)> symbol;
    std::function<void()> striplog_2d_designer;
    std::function<void()> striplog_3d_designer;
};

// What a file chooser is opened with. Filters are "description|patterns"
// pairs separated by "|", patterns separated by ";".
struct option_file_chooser {
    enum class mode { open_file, open_picture, save_file, save_picture };
    mode kind = mode::open_file;
    std::string title;
    std::string filter;
    std::string default_extension;
    std::string file_name;     // proposed name
    std::string start_folder;
    int help_context = 0;
    bool must_exist = false;
};

// The kind of file an extension names ("Data" for an unknown one).
std::string file_kind_name(const std::string& extension);
// The lower-cased characters after the last "." of a file name ("" when
// there is none).
std::string file_extension_of(const std::string& file_name);

option_file_chooser input_file_chooser_for(const std::string& value);
option_file_chooser output_file_chooser_for(const std::string& value);
option_file_chooser input_picture_chooser();
option_file_chooser output_picture_chooser_for(const std::string& value);
// The filter in Qt's form ("description (patterns);;...").
std::string qt_file_filter(const std::string& filter);

// Runs a chooser; true with the chosen file on OK. Tests replace the
// runner (commands_ui_hooks().file_chooser); without one it is the file
// dialog.
bool run_file_chooser(const option_file_chooser& chooser, std::string& chosen);

// Edits item i of the model with the editor of its kind; title_row is the
// datasheet's row of column titles for the column picker. Nothing is
// written to the settings, but for the pickers that keep their library
// path there.
void edit_option_item(options_model& model, int i, const std::vector<std::string>& title_row);

// The three lines the right-click on an item shows.
std::string option_key_message(const std::string& menu_header, const MenuItemRecord& item);
// The help page of a menu (an undefined one shows the welcome page).
std::string option_help_page(const std::string& help_topic);
