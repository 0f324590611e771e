#pragma once
// The menu-definition file Tables/menus.txt: every command's options are
// declared there as typed item lines, one block per menu. This reader
// turns one block into a plain model (item records in file order with
// their tree links, and the column boxes) that the options dialog and
// the option-tree frame show.
//
// Line classes, tested in this order:
//   [NAME] caption,topic   menu header (NAME upper case)
//   <NAME> free text       sub-block header, embedded by IMBED lines
//   END                    end of a block
//   :...   |...            comments (and any item whose kind starts so)
//   KIND,field,field,...   item line; fields are trimmed, no quoting
//
// Every message of the reading goes through message_box (plain boxes)
// or show_error_screen with code 0, and reading goes on after it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The kinds of option items, with the codes of the dialog's item records.
enum class MenuItemKind : int32_t {
    ANGLE = 1,
    BCHOICE = 2,
    BLANK = 5,
    BOOLEAN = 6,
    CHOICE = 7,
    CM = 8,
    COLUMN = 9,
    COLOR = 10,
    FOLDER = 11,
    FONTNAME = 12,
    FPICK = 13,
    FONT2D = 14,
    FONT3D = 15,
    INPUT = 16,
    INTEGER = 17,
    ITRACK = 18,
    LTYPE = 19,
    OUTPUT = 20,
    PATTERN = 21,
    SPECIAL = 22,
    PTRACK = 23,
    REAL = 24,
    STRAT = 25,
    STRING = 26,
    SYMBOL = 28,
    TABLE = 30,
    UINT = 32,
    UREAL = 33,
    INPICT = 34,
    OUTPICT = 35,
    HELP = 36,
};

// The keyword of a kind as the file writes it ("ANGLE").
const char* menu_item_kind_keyword(MenuItemKind kind);
// The kind named by an upper-case keyword; false when it names none.
bool menu_item_kind_from_keyword(const std::string& keyword, MenuItemKind& kind);
// Whether items of the kind carry a SECTION and KEY (all but BLANK, HELP).
bool menu_item_kind_has_setting(MenuItemKind kind);

// Lengths at which texts read from the file are cut (in characters).
inline constexpr int menu_name_length = 80;  // caption, section, key
inline constexpr int menu_text_length = 255; // text values
inline constexpr int menu_max_depth = 9;     // depths 0 to 9
inline constexpr int menu_dialog_item_limit = 701;
inline constexpr int menu_frame_item_limit = 101;
inline constexpr int menu_column_box_limit = 20; // per side

// One option item: the head of its line, its settings key and the
// defaults that the file gives. Fields a kind does not use keep their
// initial values.
struct MenuItemRecord {
    MenuItemKind kind = MenuItemKind::BLANK;
    int32_t image = 0;     // index in the shared icon list, 0 for none
    bool expanded = false; // node shown expanded when the tree opens
    int32_t depth = 0;     // 0 to 9, as placed in the tree
    std::string caption = "UNDEFINED";
    std::string section = "UNDEFINED";
    std::string key = "UNDEFINED";

    int32_t colour = 0;                               // COLOR
    int32_t integer_value = 0;                        // CM, COLUMN, INTEGER, ITRACK, PTRACK, STRAT, UINT
    int32_t integer_minimum = 0, integer_maximum = 0; // INTEGER
    double real_value = 0;                            // ANGLE, REAL, UREAL
    double real_minimum = 0, real_maximum = 0;        // REAL
    bool checked = false;                             // BOOLEAN
    std::string text_value = "UNDEFINED";             // the text kinds; the text field of HELP
    std::string list_file;                            // FPICK
    int32_t choice_number = 0;                        // BCHOICE, CHOICE
    int32_t current_value = 0;                        // BCHOICE, CHOICE: the default
    int32_t pattern_background = 16777215;            // PATTERN
    int32_t pattern_foreground = 0;                   // PATTERN

    // Place in the tree: item i is the i-th node of a depth-first walk.
    int parent = -1;           // index of the parent item, -1 at the top level
    int row = 0;               // position among the parent's children
    std::vector<int> children; // indexes of the child items, in order
    int line_number = 0;       // 1-based line of the file that declared the item
};

// An input- or output-column box: a list of the datasheet grid's columns
// whose 1-based column number is the integer setting section/key.
struct menu_column_box {
    std::string caption;
    std::string section;
    std::string key;
    int32_t default_column = 0;
    int line_number = 0;
};

// One block of the file, as read.
struct menu_definition {
    std::string header;     // "[NAME]" for a menu, "<NAME>" for a frame's block
    bool found = false;     // a line holds the header
    bool complete = false;  // the block was read to its end line
    std::string caption;    // of a menu header
    std::string help_topic; // of the header; a frame's block: "welcome.htm" when none
    std::vector<MenuItemRecord> items;
    std::vector<int> top_level; // indexes of the items of depth 0, in order
    std::vector<menu_column_box> input_columns;
    std::vector<menu_column_box> output_columns;
};

// The lines of one menu-definition file, read once for a load so that
// embedded sub-blocks are looked up in memory.
class menu_definition_file {
public:
    // Reads and decodes the file (UTF-8, else Windows-1252; LF or CR LF).
    // A file that cannot be read throws std::system_error naming it.
    static menu_definition_file read(const std::string& file_name);
    static menu_definition_file from_text(const std::string& file_name, const std::string& text);

    const std::string& file_name() const { return file_name_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::string file_name_;
    std::vector<std::string> lines_;
};

// program_folder + "Tables/menus.txt", each part found without regard
// to case.
std::string menu_definition_file_name();

// The options dialog's reading of the menu block "[NAME]" (the name is
// upper-cased): header caption and topic, the items of the block and of
// the sub-blocks it embeds, and the column boxes.
menu_definition read_menu_block(const menu_definition_file& file, const std::string& menu_name);
// Whether a line of the file holds the menu's header "[NAME]".
bool menu_block_present(const menu_definition_file& file, const std::string& menu_name);
// The caption of the menu's header line alone (no items read), empty when
// the file has no such block.
std::string menu_block_caption(const menu_definition_file& file, const std::string& menu_name);
// The same on the installed file, or on file_name.
menu_definition load_menu_definition(const std::string& menu_name);
menu_definition load_menu_definition(const std::string& menu_name, const std::string& file_name);

// The option-tree frame's reading of the sub-block "<NAME>" (the name is
// upper-cased) as its whole tree: the frame's kinds only (others are
// ignored without a message), underscores inside captions kept, at most
// 101 items, and embedded sub-blocks found only by a header line that is
// exactly "<" + name + ">".
menu_definition read_frame_block(const menu_definition_file& file, const std::string& block_name);
menu_definition load_frame_definition(const std::string& block_name);

// The range that the INTEGER and REAL items give their settings: the
// span the options dialog's track bar covers, by section and key as the
// items write them. Where several items name one setting, the range
// spans all of theirs. An item whose minimum or maximum is missing or no
// number gives no range. The file is read without a message.
struct menu_option_range {
    double minimum = 0;
    double maximum = 0;
    bool integer = false; // an INTEGER item's range
};
using menu_option_ranges = std::map<std::pair<std::string, std::string>, menu_option_range>;
menu_option_ranges read_option_ranges(const menu_definition_file& file);
