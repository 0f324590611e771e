#pragma once
// The option-tree frame's state without a window: one sub-block of the
// menu-definition file as a tree of option items with their values from
// the settings store, and the write-through of every edit into the store.
// The frame never saves the settings file; its host form does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "commands/options_model.h"
#include "core/style_records.h"

// The frame's own numbering of the kinds it reads (ANGLE 1, BCHOICE 2,
// BLANK 4, BOOLEAN 5, CHOICE 6, COLOR 9, FONT2D 13, FONT3D 14, INTEGER 16,
// ITRACK 17, LTYPE 18, PATTERN 20, PTRACK 22, REAL 23, STRING 25,
// TABLE 29, UREAL 32); 0 for every kind the frame does not read.
int frame_item_code(MenuItemKind kind);
// The kind of a frame code; false when the code names none.
bool frame_item_kind(int code, MenuItemKind& kind);

// The editors the frame opens for one item. Each takes the value by
// reference and leaves the result in it; an empty function leaves the
// value as it was (the item is still written through).
struct tree_frame_editors {
    std::function<void(const std::string& caption, double& angle)> edit_angle;
    std::function<void(const std::string& caption, bool show_track_bar, int decimals, double low, double high,
                       double& value)>
        edit_real;
    std::function<void(const std::string& caption, bool show_track_bar, int32_t minimum, int32_t maximum,
                       int32_t& value)>
        edit_integer;
    std::function<void(int32_t& colour)> pick_colour;
    // kind 1 interval data, 2 point data.
    std::function<void(const std::string& caption, int kind, int32_t& type_id)> pick_data_track;
    std::function<void(std::string& font_text)> edit_font_2d;
    std::function<void(std::string& font_text)> edit_font_3d;
    std::function<void(const std::string& caption, std::string& value)> edit_string;
    std::function<void(TLineTypeRec& line_type)> edit_line_type;
    // The pattern library path and the pattern; both may come back changed.
    std::function<void(std::string& library_path, TPatternFillRec& pattern)> edit_pattern;
    // Opens the editor of the reference table named by TABLES/tables_key.
    std::function<void(const std::string& tables_key, int flag)> edit_reference_table;
};

class tree_frame_model {
public:
    // Reads the sub-block "<NAME>" (NAME upper-cased) of the installed
    // menu-definition file, or of file, and the items' current values.
    // True when the block was read to its end line. A file that cannot be
    // read is reported and leaves an empty tree.
    bool load(const std::string& block_name);
    bool load(const menu_definition_file& file, const std::string& block_name);
    bool load(const menu_definition& definition);

    int item_count() const { return static_cast<int>(model_.items().size()); }
    const std::vector<MenuItemRecord>& items() const { return model_.items(); }
    MenuItemRecord& item(int i) { return model_.items().at(static_cast<size_t>(i)); }
    const std::vector<int>& top_level() const { return model_.definition().top_level; }
    // The frame's code of item i's kind.
    int item_code(int i) const;
    // The header's text behind ">", or "welcome.htm" when it has none.
    const std::string& help_keyword() const { return help_keyword_; }
    // "Expand All: Show all (" + item count + ") menu options."
    std::string expand_hint() const { return model_.expand_hint(); }
    // The text of item i's node (as in the options dialog).
    std::string node_text(int i) const { return model_.node_text(i); }

    // A click on item i: opens its editor and writes the value into the
    // settings store at once.
    void edit_item(int i, const tree_frame_editors& editors);
    // Writes item i's value under its section and key (BLANK: nothing;
    // TABLE: nothing, its value lives under TABLES).
    void write_through(int i) const;
    // The check box or radio button of item i was set to checked. A
    // checked radio button unchecks every other item under the same
    // parent. Every item whose mark changed is written through; they are
    // returned (item i first).
    std::vector<int> set_mark(int i, bool checked);

    // "DEFINE: " + section + " " + key: the command-file line that sets
    // item i's option.
    std::string define_line(int i) const;

private:
    options_model model_;
    std::string help_keyword_ = "welcome.htm";
};
