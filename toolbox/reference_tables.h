#pragma once
// The program's reference tables (tab-delimited .tab files named by the
// TABLES settings) and the state of their editor: the catalogue of table
// types, the grid with its cell editing, New, Open, Save, Save As with
// their questions and the two save checks, and the close query. Files
// are chosen through the dialogs handed in, so tests drive it without a
// window.
#include <functional>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"

enum class table_picker { none, colour, line_type, pattern, symbol };
enum class table_folder { none, user, project_setting, project, descriptors };

struct table_column {
    const char* title;
    int width;
};

struct reference_table_type {
    int type;
    std::vector<const char*> keys;
    const char* title;
    const char* open_name;
    const char* save_name;
    std::vector<table_column> columns;  // column 1 first
    int picker_column;                  // 0: none
    table_picker picker;
    bool duplicate_check;
    int blank_check;                    // columns 1..n must be filled; 0: none
    table_folder open_folder, save_folder;
    bool confirm;
};

const std::vector<reference_table_type>& reference_table_types();
// The type a TABLES key selects, or null.
const reference_table_type* reference_table_type_for_key(const std::string& key);
const reference_table_type* reference_table_type_by_number(int type);

// The keys whose tables live in the project database, with their editor.
struct lookup_table_key {
    const char* key;
    const char* lookup_table;
    const char* referencing_table;
    const char* title;
};
const std::vector<lookup_table_key>& lookup_table_keys();
const lookup_table_key* lookup_table_for_key(const std::string& key);

// The folder a dialog of the type starts in.
std::string table_dialog_folder(table_folder folder);

// What the editor asks of its window.
struct data_editor_dialogs {
    // Shows a file dialog; true and the chosen path on OK.
    std::function<bool(bool save, const std::string& title, const std::string& folder, const std::string& filter,
                       const std::string& preset, std::string& chosen)>
        choose_file;
    // The picker of a colour, line-type, pattern or symbol cell: the new
    // text of the cell on OK.
    std::function<bool(table_picker kind, std::string& cell_text)> pick_cell;
};

enum class editor_key { tab, up, down, other };

class data_editor {
public:
    data_editor(int table_type, std::string table_file);

    // FormShow: columns of the type, the file loaded, modified cleared.
    void show();
    std::string caption() const { return caption_; }
    std::string status_text() const;

    // Toolbar and menu actions.
    void start_new_file();
    void open_table();
    void save_option();
    void save_as_option();
    // FormCloseQuery: true when the window may close.
    bool close_query();
    bool save_table();

    // Cell editing. select_cell refuses row 0 and column 0.
    bool select_cell(int column, int row);
    // A key typed in the grid (Tab: nothing) or a double-click (ch = 0):
    // the cell's text replaced by the character, then the cell edited.
    // True when the in-place editor opens on the current cell.
    bool key_in_grid(char ch);
    bool double_click() { return key_in_grid(0); }
    bool edit_current_cell();
    // The in-place editor: its text committed into the current cell.
    void commit_editor(const std::string& text);
    // A key released in the in-place editor with its text.
    void editor_key_up(editor_key key, const std::string& editor_text);
    void editor_closed() { editor_open_ = false; }
    bool editor_open() const { return editor_open_; }

    // Block operations of the Edit menu (set modified).
    std::string cut();
    std::string copy() const;
    void paste(const std::string& text);
    void delete_block();
    void insert_rows(int first_row, int count);
    void delete_rows();

    datasheet_grid& grid() { return grid_; }
    const datasheet_grid& grid() const { return grid_; }
    const reference_table_type* type() const { return type_; }
    int table_type() const { return table_type_; }
    const std::string& table_file() const { return table_file_; }
    bool modified() const { return modified_; }
    // Rows filled from outside the editor (the land-grid import).
    void set_modified() { modified_ = true; }
    bool saved() const { return saved_; }
    // True once a file was opened or saved (the TABLES key is written then).
    bool file_chosen() const { return file_chosen_; }
    int current_column() const { return column_; }
    int current_row() const { return row_; }
    std::string column_title(int column) const;

    data_editor_dialogs dialogs;

private:
    void set_caption();
    void clear_cells();
    void grow_rows();
    bool confirm_default_change();
    bool check_duplicate_names();
    bool check_blank_fields(int columns);
    std::string dialog_name(bool save) const;

    int table_type_;
    const reference_table_type* type_;
    std::string table_file_;
    datasheet_grid grid_;
    bool modified_ = false, saved_ = false, file_chosen_ = false, editor_open_ = false;
    int column_ = 1, row_ = 1;
    int last_col_ = 1, last_row_ = 1;
    std::string caption_;
};
