#pragma once
// Old template files (.tem): the column titles, widths and type letters
// of a datasheet file that has no header. The first line is skipped;
// every further line describes one column from column 1 on, as TAB
// fields: title, width, type (its first character), and, for the
// previous-generation import (the strat flag), a stratigraphy marker
// ("T" or "t") with the unit's five properties.
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"
#include "core/datasheet_grid.h"

// What applying a template wrote besides the columns.
struct old_template_result {
    // The last column number used plus one.
    int column_count = 0;
    // The stratigraphy table's bytes (strat flag only).
    std::string stratigraphy_table;
    // The duplicate-unit warnings, in order.
    std::vector<std::string> warnings;
};

// The warning for a stratigraphic unit named twice.
std::string duplicate_unit_warning(const std::string& name);

// Sets the grid's columns from the template text (adding columns as
// needed, at most to the largest column index a sheet holds).
io_result<old_template_result> apply_old_template(datasheet_grid& grid, std::string_view bytes,
                                                  const std::string& file_name, bool strat_flag);

// The state and logic of the "Import Old Template Data ..." dialog,
// without the window.
class template_import_state {
public:
    // Filled from TEMPLATE/IMPORT and TEMPLATE/FILE_NAME; with the strat
    // flag the box is checked and cannot be changed.
    template_import_state(datasheet_grid& grid, bool strat_flag);

    // The template file button shows only while the box is checked.
    bool template_button_visible() const { return import_checked; }
    // OK: true when the dialog closes with OK (column_count is then set);
    // false when the template file does not exist (message shown).
    bool ok();
    // After OK: the settings written and the sheet marked modified.
    void accept();

    bool import_checked = false;
    bool import_enabled = true;
    std::string template_file;
    int column_count = 0;

private:
    datasheet_grid& grid_;
    bool strat_flag_;
};

// The old template import: the dialog (in batch mode, or without a
// window, its OK with the stored settings). The sheet's new column count,
// 0 when cancelled or the template file does not exist.
int import_old_template(datasheet_grid& grid, bool strat_flag);
