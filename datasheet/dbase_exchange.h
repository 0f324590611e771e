#pragma once
// The utilities datasheet to and from dBase tables: the state and steps of
// the two dialogs (GU_2_DBF writes the titled columns as a new table,
// DBF_2_GU reads checked fields of a table into the sheet), kept apart
// from the forms so that the tests drive them without a window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"

class dbase_reader;
class run_context;

// The field name for a column title: an empty title gives "UNTITLED" and
// the counter (which then advances); otherwise the title upper-cased, its
// first character kept only when a letter A to Z, every further one when
// a letter, a digit, "-", "/" or "_", and at most 10 characters.
std::string dbf_field_name_from_title(const std::string& title, int& untitled_counter);

struct dbf_export_entry {
    std::string name;
    bool numeric = true;  // checked: an N 19.6 field; unchecked: C 80
};

class dbf_export_state {
public:
    // The status lines, progress and failures go to the context.
    dbf_export_state(datasheet_grid& grid, run_context& context) : grid_(grid), context_(context) {}

    // The entries of columns 1 to 99, all checked, and the last titled
    // column among them.
    void fill();
    void clear() { entries.clear(); }

    // The export of OK: stay_open when the path is not valid (the message
    // has been told through the context); failed when the table cannot be
    // written (told there too; the dialog closes as after a written one).
    // The table is written beside the file under a temporary name and
    // renamed over it once complete, so a failed export leaves any old
    // file as it was and no empty one.
    enum class outcome { stay_open, written, failed };
    outcome ok();

    std::vector<dbf_export_entry> entries;
    int last_titled_column = 0;
    int untitled_counter = 1;
    std::string file_name;

private:
    datasheet_grid& grid_;
    run_context& context_;
};

struct dbf_import_entry {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    bool checked = false;
};

class dbf_import_state {
public:
    // The pixel width of a text in the sheet's font (column widths after
    // the import).
    using text_width = std::function<int(const std::string&)>;

    // The status lines, progress and failures go to the context.
    dbf_import_state(datasheet_grid& grid, text_width width, run_context& context);
    ~dbf_import_state();

    // Opens the table named by file_name and lists its fields (C and N
    // fields checked). False with the reason told when it cannot be read;
    // the list is then empty.
    bool scan();
    void check_all(bool checked);
    void close();

    enum class outcome { stay_open, closed };
    // The import of OK: the file and field-count checks keep the dialog
    // open; the save question's Cancel closes it without importing.
    outcome ok();

    std::string file_name;
    std::vector<dbf_import_entry> entries;
    // What the list's focus should go to after stay_open (the count check).
    bool focus_list = false;

private:
    datasheet_grid& grid_;
    text_width width_;
    run_context& context_;
    std::unique_ptr<dbase_reader> table_;
};
