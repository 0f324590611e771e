#include "datasheet/datasheet_filter.h"

#include <filesystem>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/datasheet_file.h"
#include "core/utilities_datasheet.h"
#include "platform/safe_file_write.h"

namespace {
// The last column a filtered line carries.
constexpr int filter_last_column = 99;

bool same_file_name(const std::string& a, const std::string& b) { return lower_case(a) == lower_case(b); }
}  // namespace

row_filters read_row_filters()
{
    row_filters filters;
    const char letters[] = "ABCDE";
    for (int i = 0; i < 5; ++i) {
        const std::string l(1, letters[i]);
        filters[i].on = read_setting_boolean("FILTER", "FILTER_" + l);
        filters[i].column = read_setting_integer("FILTER", "COLUMN_" + l);
        filters[i].minimum = read_setting_real("FILTER", l + "_MIN");
        filters[i].maximum = read_setting_real("FILTER", l + "_MAX");
    }
    return filters;
}

bool row_fails_filter(bool on, int column, double minimum, double maximum, const datasheet_grid& grid, int row)
{
    if (!on) return false;
    const std::string& text = grid.Cell(column, row);
    if (text.empty()) return true;
    const double value = str_to_real_def(text, undefined_value);
    return value < minimum || value > maximum;
}

std::string filtered_datasheet_text(const datasheet_grid& grid, const row_filters& filters,
                                    std::string& first_lost_cell)
{
    first_lost_cell.clear();
    datasheet_write_report report;
    std::string out;
    append_datasheet_header(out, grid, report);
    for (int r = 1; r < grid.RowCount(); ++r) {
        bool fails = false;
        for (const row_filter& f : filters)
            if (row_fails_filter(f.on, f.column, f.minimum, f.maximum, grid, r)) {
                fails = true;
                break;
            }
        if (fails) continue;
        bool has_text = false;
        for (int c = 1; c <= filter_last_column && !has_text; ++c) has_text = !grid.Cell(c, r).empty();
        if (!has_text) continue;
        if (first_lost_cell.empty())
            for (int c = filter_last_column + 1; c < grid.ColCount(); ++c)
                if (!grid.Cell(c, r).empty()) {
                    first_lost_cell = "column " + int_to_text(c) + ", row " + int_to_text(r);
                    break;
                }
        for (int c = 1; c <= filter_last_column; ++c) {
            out += cell_text_for_line(grid.Cell(c, r), report.changed_cells);
            out += c < filter_last_column ? "\t" : "\r\n";
        }
    }
    return out;
}

std::string filter_output_file_name(const std::string& current_file)
{
    std::string folder = project_folder();
    // Without a project the file goes beside the sheet's own file.
    if (folder.empty()) folder = std::filesystem::path(current_file).parent_path().string();
    if (folder.empty()) folder = ".";
    const std::string untitled = folder + "/Untitled.atd";
    if (!same_file_name(current_file, untitled)) return untitled;
    for (int n = 1;; ++n) {
        const std::string name = folder + "/Untitled_" + int_to_text(n) + ".atd";
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

void run_filter_command(datasheet_grid* grid, const std::function<bool(const std::string& menu)>& show_options)
{
    if (!grid) return;
    if (show_options && !show_options("FILTER")) return;
    const dialog_result answer =
        message_dialog(dialog_kind::warning, "Do you want to save the currently displayed spreadsheet?",
                       dialog_button::yes | dialog_button::no | dialog_button::abort, dialog_result::no);
    if (answer == dialog_result::abort || answer == dialog_result::cancel) return;
    if (answer == dialog_result::yes && !save_datasheet_file_reporting(*grid)) {
        status_done();
        return;
    }
    status_message("Extracting ...");
    const row_filters filters = read_row_filters();
    std::string lost;
    const std::string text = filtered_datasheet_text(*grid, filters, lost);
    if (!lost.empty())
        message_box(dialog_kind::warning, "The filtered datasheet keeps columns 1 to 99 only: the data from " + lost +
                                              " on are not written.");
    const std::string output = filter_output_file_name(read_setting_string("GENERAL", "ATD_FILE_NAME"));
    if (const std::string failure = write_file_safely(output, text); !failure.empty()) {
        message_box(dialog_kind::error, "Unable to write the filtered datasheet \"" + output + "\": " + failure);
        status_done();
        return;
    }
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", output);
    load_datasheet_file(*grid, false);
    if (grid == &utilities_datasheet()) decode_column_types(utilities_column_kinds());
    // The rows are no longer those of any file the user chose to keep.
    grid->Tag = 1;
    status_done();
    status_message("Filtered rows written to " + output);
}
