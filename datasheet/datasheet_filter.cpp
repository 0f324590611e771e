/*
 * Cuts a datasheet down to the rows inside chosen column ranges, by way of a file rather than in
 * the grid itself. run_filter_command leads: it offers a save, reads the settings into one
 * filter_options value and has write_filtered_datasheet build the whole text in memory and write
 * it out. Only after that write succeeds does the new name go into the settings and the file get
 * loaded back into the same grid. The rows are untouched up to that reload, so giving up at a
 * question or a failed write leaves them as they were.
 */
#include "datasheet/datasheet_filter.h"

#include <filesystem>
#include <vector>

#include "core/general_routines.h"
#include "core/global_obj.h"
#include "commands/declared_options.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/datasheet_file.h"
#include "core/utilities_datasheet.h"
#include "platform/safe_file_write.h"

namespace {
// The last column a filtered line carries.
constexpr int filter_last_column = 99;

bool same_file_name(const std::string& a, const std::string& b) { return lower_case(a) == lower_case(b); }
}  // namespace

namespace {

// The keys of one filter, '*' its letter.
constexpr option_field<row_filter> row_filter_endings[] = {
    {"FILTER_*", &row_filter::on},
    {"COLUMN_*", &row_filter::column},
    {"*_MIN", &row_filter::minimum},
    {"*_MAX", &row_filter::maximum},
};
// Letter i belongs to filters[i]: read_filter_options indexes this array up to the size of
// row_filters, so both must keep the same length.
constexpr const char* row_filter_letters[] = {"A", "B", "C", "D", "E"};

generated_option_fields<row_filter> row_filter_fields(const char* letter)
{
    generated_option_fields<row_filter> fields;
    fields.add_stemmed(letter, row_filter_endings);
    return fields;
}

struct filter_file_options {
    std::string current_file;
};
constexpr option_field<filter_file_options> filter_file_fields[] = {
    {"GENERAL", "ATD_FILE_NAME", &filter_file_options::current_file},
};

const option_table_registration filter_tables("datasheet filter", [] {
    std::vector<declared_key> keys;
    for (const char* letter : row_filter_letters) append_declared_keys(keys, row_filter_fields(letter).fields(), "FILTER");
    append_declared_keys(keys, filter_file_fields);
    return keys;
});

}  // namespace

filter_options read_filter_options()
{
    filter_options options;
    for (size_t i = 0; i < options.filters.size(); ++i)
        read_options(options.filters[i], row_filter_fields(row_filter_letters[i]).fields(), "FILTER");
    options.current_file = read_table(filter_file_fields).current_file;
    return options;
}

bool row_fails_filter(bool on, int column, double minimum, double maximum, const datasheet_grid& grid, int row)
{
    if (!on) return false;
    const std::string& text = grid.Cell(column, row);
    if (text.empty()) return true;
    const double value = str_to_real_def(text, undefined_value);
    // With the range 2 to 5, the values 2 and 5 pass and 5.1 fails. A cell that is no number takes
    // undefined_value, which lies below any ordinary minimum.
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
        // One failing filter is enough to drop the row. Filters that are off never fail, so with
        // all five off only rows without text are left out.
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
    // A bare file name has an empty parent path, so the current directory is used; otherwise the
    // name would begin with "/" and point at the root.
    if (folder.empty()) folder = ".";
    const std::string untitled = folder + "/Untitled.atd";
    // Writing over the sheet's own file would lose the rows the filter drops. With
    // "/p/Untitled.atd" as the current file, the loop below tries "/p/Untitled_1.atd", then
    // "/p/Untitled_2.atd", until a name is free.
    if (!same_file_name(current_file, untitled)) return untitled;
    for (int n = 1;; ++n) {
        const std::string name = folder + "/Untitled_" + int_to_text(n) + ".atd";
        std::error_code ec;
        if (!std::filesystem::exists(name, ec)) return name;
    }
}

filter_outcome write_filtered_datasheet(const filter_options& options, const datasheet_grid& grid,
                                        run_context& context)
{
    context.status("Extracting ...");
    std::string lost;
    const std::string text = filtered_datasheet_text(grid, options.filters, lost);
    if (!lost.empty())
        context.warn("The filtered datasheet keeps columns 1 to 99 only: the data from " + lost +
                     " on are not written.");
    const std::string output = filter_output_file_name(options.current_file);
    if (const std::string failure = write_file_safely(output, text); !failure.empty()) {
        context.error("Unable to write the filtered datasheet \"" + output + "\": " + failure);
        return {told_failure(), {}};
    }
    return {{}, output};
}

filter_run run_filter_command(datasheet_grid* grid, const std::function<bool(const std::string& menu)>& show_options,
                              run_context& context)
{
    if (!grid) return {};
    if (show_options && !show_options("FILTER")) return {};
    const dialog_result answer =
        message_dialog(dialog_kind::warning, "Do you want to save the currently displayed spreadsheet?",
                       dialog_button::yes | dialog_button::no | dialog_button::abort, dialog_result::no);
    if (answer == dialog_result::abort || answer == dialog_result::cancel) return {};
    // The reload replaces the rows, so a save that was asked for and failed ends the command
    // before unsaved data could be lost.
    if (answer == dialog_result::yes &&
        !save_datasheet_file_reporting(*grid, read_datasheet_file_options(), context))
        return {true, {}};
    // The options are read here, after the dialog may have changed them and before ATD_FILE_NAME
    // is overwritten below, because the output name is worked out from the old file name.
    const filter_outcome outcome = write_filtered_datasheet(read_filter_options(), *grid, context);
    if (outcome.failure.failed()) return {true, {}};
    const std::string& output = outcome.output;
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", output);
    context.error(load_datasheet_file(*grid, datasheet_file_options{output}, false, context));
    // Has to follow the reload, which reads the header again, and applies only when the filtered
    // grid is the utilities sheet itself.
    if (grid == &utilities_datasheet()) decode_column_types(utilities_column_kinds());
    // The rows are no longer those of any file the user chose to keep.
    grid->Tag = 1;
    return {true, output};
}
