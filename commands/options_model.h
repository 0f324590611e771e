#pragma once
// The options dialog's state without a window: the items of one menu
// block with their current values from the settings store, the node texts
// the tree shows, and the column boxes bound to a datasheet's columns.
#include <functional>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "core/style_records.h"

// Names that the options need of the project database; the borehole
// database installs these as command_hooks().option_names
// (commands/command_services.h).
struct option_name_sources {
    std::function<std::string(int id)> interval_type_name;
    std::function<std::string(int id)> point_type_name;
};

// A PATTERN item's fill: number, density, colours and line width are kept
// in the item's integer, real, pattern colour and choice fields.
TPatternFillRec item_pattern(const MenuItemRecord& item);
void set_item_pattern(MenuItemRecord& item, const TPatternFillRec& pattern);

// The start of the command-file line that sets the item:
// "DEFINE: " + section + " " + key.
std::string option_define_line(const MenuItemRecord& item);

// A text result as an item keeps it: its first 255 characters (UTF-8
// sequences kept whole).
std::string cut_option_text(const std::string& text);

struct column_box_state {
    menu_column_box box;
    int column = 0;  // the selected column number
};

class options_model {
public:
    // Reads the menu block and the current values. title_row is row 0 of
    // the datasheet grid whose columns the column boxes list (column 0
    // first).
    bool load(const std::string& menu_name, std::vector<std::string> title_row);
    bool load(const menu_definition& definition, std::vector<std::string> title_row);

    const menu_definition& definition() const { return definition_; }
    std::vector<MenuItemRecord>& items() { return definition_.items; }
    const std::vector<MenuItemRecord>& items() const { return definition_.items; }
    // "[" + upper-cased menu name + "]".
    const std::string& menu_header() const { return menu_header_; }
    // The header's caption + " ...", or "TreeForm" when none was found.
    std::string window_caption() const;
    const std::string& help_topic() const { return definition_.help_topic; }
    std::string expand_hint() const;

    // The text of item i's node.
    std::string node_text(int i) const;
    // The caption part of a node text (through the ":" and the character
    // after it) and its value part (the rest).
    static void split_node_text(const std::string& text, std::string& caption_part, std::string& value_part);
    // Radio rule: checking item i unchecks every other item under its parent.
    void check_radio(int i);

    // The file check from the top level: true when every INPUT, TABLE and
    // INPICT item under checked (or unmarked) nodes names an existing file
    // and every OUTPUT and OUTPICT folder exists or could be made. On
    // failure the failing item and the message to show.
    bool check_file_items(int& failing_item, std::string& message) const;
    // Writes every value and column binding under its section and key.
    void write_values() const;
    // The text of MenuSummary.txt: the readable listing or, in the command
    // file form, "DEFINE:" lines (numbers there with "." and no grouping,
    // so that a command file replays them in any locale).
    std::string menu_summary_text(bool kcl_format, bool with_variables) const;

    std::vector<column_box_state>& input_boxes() { return input_boxes_; }
    std::vector<column_box_state>& output_boxes() { return output_boxes_; }
    const std::vector<std::string>& title_row() const { return title_row_; }
    std::string column_title(int column) const;

private:
    void read_values();
    bool check_nodes(const std::vector<int>& nodes, int& failing_item, std::string& message) const;
    menu_definition definition_;
    std::string menu_header_;
    std::vector<std::string> title_row_;
    std::vector<column_box_state> input_boxes_, output_boxes_;
};
