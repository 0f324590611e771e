/*
 * Turns a tab-separated template into column titles, widths and type letters of a grid and, with
 * the strat flag, into the text of a stratigraphy table. apply_old_template does the parsing and
 * hands its warnings and table text back; template_import_state shows the messages and writes the
 * table file. import_old_template either passes the work to a registered form or runs the state
 * directly, where accept may follow only a successful ok.
 */
#include "datasheet/old_template.h"

#include <algorithm>
#include <filesystem>

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/routine_ids.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

namespace {

// Cuts the text up to the next TAB off line; found tells whether a TAB
// ended it.
std::string next_template_field(std::string_view& line, bool& found)
{
    // For "Sand<TAB>80" this returns "Sand", leaves "80" in line and sets found. The next call
    // returns "80", empties line and clears found, and further calls keep returning empty text, so
    // short lines need no special handling.
    const std::size_t tab = line.find('\t');
    found = tab != std::string_view::npos;
    std::string field(line.substr(0, found ? tab : line.size()));
    line = found ? line.substr(tab + 1) : std::string_view{};
    return field;
}

std::string digits_of(const std::string& text)
{
    // "a12b3" gives "123"; text without digits gives an empty string.
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

} // namespace

std::string duplicate_unit_warning(const std::string& name)
{
    return "The stratigraphic unit, \"" + name + "\", is a  duplicate.\r\n\r\n"
           "Cancel and edit the stratigraphic names in Orvane 99 or\r\n"
           "or edit the stratigraphy table after the import is done.";
}

io_result<old_template_result> apply_old_template(datasheet_grid& grid, std::string_view bytes,
                                                  const std::string& file_name, bool strat_flag)
{
    old_template_result result;
    std::string text(bytes);
    // NUL bytes become blanks before the text is decoded and split into lines.
    std::replace(text.begin(), text.end(), '\0', ' ');
    const std::vector<std::string> lines = split_lines(decode_file_text(text));
    std::vector<std::string> units;
    int i = 1;
    for (std::size_t k = 1; k < lines.size(); ++k, ++i) {
        // The limit is tested before the line touches the grid, so the columns already set stay
        // and the result is still a success with a warning.
        if (i > datasheet_max_column_index) {
            result.warnings.push_back(file_name + ", line " + int_to_text(int64_t(k) + 1) +
                                      ": a sheet holds no more than " + int_to_text(datasheet_max_column_index) +
                                      " columns; the rest of the template was ignored.");
            break;
        }
        std::string_view rest = lines[k];
        bool tab = false;
        const std::string title = next_template_field(rest, tab);
        const std::string width = next_template_field(rest, tab);
        const std::string type = next_template_field(rest, tab);
        // Three fields are already cut off, so rest starts at the fourth, the marker. Lines
        // without it still set their column but add nothing to the table.
        if (strat_flag && !rest.empty() && (rest[0] == 'T' || rest[0] == 't')) {
            next_template_field(rest, tab);  // the marker
            std::string f[4];
            for (std::string& field : f) field = next_template_field(rest, tab);
            bool f9_tab = false;
            const std::string f9 = next_template_field(rest, f9_tab);
            // Titles are compared exactly, so names differing only in case count as different
            // units. A duplicate adds a warning, yet its table line is written all the same.
            bool listed = false;
            for (const std::string& u : units) listed = listed || u == title;
            if (listed)
                result.warnings.push_back(duplicate_unit_warning(title));
            else
                units.push_back(title);
            // Title "Sand" in column 5 with the fields 1, 2, 3, 4 and "x" followed by a TAB gives
            // Sand, 1/2/3/4, x, 1.0 and 5, each followed by a TAB.
            result.stratigraphy_table += title + "\t" + f[0] + "/" + f[1] + "/" + digits_of(f[2]) + "/" +
                                         digits_of(f[3]) + "\t" + f9 + (f9_tab ? "\t" : "") + "1.0\t" +
                                         int_to_text(i) + "\t\r\n";
        }
        if (i >= grid.ColCount()) grid.SetColCount(i + 1);
        grid.SetCell(i, 0, title);
        grid.SetColWidth(i, str_to_int_def(width, 0));
        // The letters are indexed from 0, so column 1 uses entry 0. Columns beyond
        // datasheet_letter_count get a title and width but no letter.
        if (i <= datasheet_letter_count) datasheet_column_type_letters[i - 1] = type.empty() ? 'T' : type[0];
    }
    // On both ways out of the loop i is one past the last column set: three column lines give 4,
    // which counts column 0 as well.
    result.column_count = i;
    return result;
}

template_import_state::template_import_state(datasheet_grid& grid, bool strat_flag)
    : import_checked(read_setting_boolean("TEMPLATE", "IMPORT")),
      template_file(read_setting_string("TEMPLATE", "FILE_NAME")), grid_(grid), strat_flag_(strat_flag)
{
    // The strat flag overrides the stored setting, so ok cannot take the branch without a template
    // unless import_checked is changed later.
    if (strat_flag) {
        import_checked = true;
        import_enabled = false;
    }
}

bool template_import_state::ok()
{
    // Without a template the columns are titled with their own numbers, and the grid keeps its
    // size.
    if (!import_checked) {
        for (int c = 1; c < grid_.ColCount(); ++c) grid_.SetCell(c, 0, int_to_text(c));
        column_count = grid_.ColCount();
        return true;
    }
    std::string bytes;
    if (template_file.empty() || !read_whole_file(template_file, bytes)) {
        message_box(dialog_kind::error, "Error: The data file \"" + template_file + "\" does not exist.");
        return false;
    }
    status_message("Importing column data from " + template_file + " file...");
    io_result<old_template_result> applied = apply_old_template(grid_, bytes, template_file, strat_flag_);
    if (!applied) {
        message_box(dialog_kind::error, applied.error.text);
        return false;
    }
    for (const std::string& w : applied.value.warnings) message_box(dialog_kind::warning, w);
    // By now the grid's columns are set. A failed table write is shown, but ok still returns true.
    if (strat_flag_) {
        const std::string table = read_setting_string("TABLES", "STRATIGRAPHY_TABLE");
        const std::string failure = write_file_safely(table, applied.value.stratigraphy_table);
        if (!failure.empty())
            message_box(dialog_kind::error, "Unable to write the stratigraphy table \"" + table + "\": " + failure);
    }
    column_count = applied.value.column_count;
    status_message("Done importing column data.");
    return true;
}

void template_import_state::accept()
{
    if (settings_store) {
        settings_store->write_bool("TEMPLATE", "IMPORT", import_checked);
        settings_store->write_string("TEMPLATE", "FILE_NAME", template_file);
    }
    grid_.Tag = 1;
}

int import_old_template(datasheet_grid& grid, bool strat_flag)
{
    // The form is used only outside batch mode and when one is registered; otherwise the stored
    // settings stand in for the user's choices. A return of 0 means that nothing was accepted.
    if (!batch_mode)
        if (const auto* form = find_routine(routine::show_template_import_form)) return (*form)(grid, strat_flag);
    template_import_state state(grid, strat_flag);
    if (!state.ok()) return 0;
    state.accept();
    return state.column_count;
}
