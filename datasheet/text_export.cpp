/*
 * Turns the datasheet rows that hold text into one delimited string and writes it to the file in a
 * single step at the end. write_file() keeps the chosen options in members, from which cell_text()
 * decides how each field is formed, and both add to the report. export_datasheet_text() runs this
 * from an options record and hands the report back even when the export failed.
 */
#include "datasheet/text_export.h"

#include "commands/program_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/safe_file_write.h"

// Relies on the options that write_file() stored last, and counts changed cells in the shared
// report, so calling it twice for a cell can count that cell twice.
std::string export_object::cell_text(const datasheet_grid& grid, int column, int row)
{
    std::string text = cell_text_for_line(grid.Cell(column, row), report.changed_cells);
    // A number loses its grouping and keeps its decimal separator, as "."
    // (a decimal comma removed would make 12,5 read 125); any other text
    // loses every comma.
    if (remove_commas_ && !typed_number_as_file_text(text, text)) remove_chars(text, ",");
    if (delimiter_ != 1) return text;
    // Doubling lets a reader tell an inner quote from the closing one: 5" pipe becomes "5"" pipe".
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

io_error export_object::write_file(datasheet_grid& grid, const std::string& file_name, bool edit_file,
                                   bool remove_commas, bool export_titles, int delimiter, run_context& context)
{
    // Reset before the delimiter is checked, so a refused export does not show the figures of an
    // earlier one.
    report = {};
    report.column_limit = export_field_count;
    if (delimiter < 1 || delimiter > 4)
        return {io_error_code::bad_value,
                "The DELIMITER " + int_to_text(delimiter) + " is not one of 1 (comma), 2 (blank), 3 (TAB) and "
                "4 (one cell per line); nothing was exported."};
    remove_commas_ = remove_commas;
    delimiter_ = delimiter;
    context.status("Exporting data to " + file_name + " file ...");
    const char separator = delimiter == 1 ? ',' : delimiter == 2 ? ' ' : '\t';
    std::string out;
    for (int r = export_titles ? 0 : 1; r < grid.RowCount(); ++r) {
        bool has_text = false;
        // The scan stops at the first cell with text, so cells to the right of it are not trimmed
        // here.
        for (int c = 1; c <= export_field_count && !has_text; ++c) {
            std::string text = grid.Cell(c, r);
            trim_text(text);
            // Storing only a real difference keeps an already trimmed sheet from being marked as
            // modified.
            if (text != grid.Cell(c, r)) {
                grid.SetCell(c, r, text);
                grid.Tag = 1;
            }
            has_text = !text.empty();
        }
        if (!has_text) continue;
        // Only the first cell beyond the limit is recorded; once it is found, later rows are no
        // longer searched.
        if (report.first_lost_cell.empty())
            for (int c = export_field_count + 1; c < grid.ColCount(); ++c)
                if (!grid.Cell(c, r).empty()) {
                    report.first_lost_cell = "column " + int_to_text(c) + ", row " + int_to_text(r);
                    break;
                }
        for (int c = 1; c <= export_field_count; ++c) {
            out += cell_text(grid, c, r);
            // Field 99 ends the line instead of taking a separator, so a line has 98 separators.
            // With delimiter 4 every field, empty ones included, takes its own line, which makes
            // 99 lines per row.
            if (delimiter == 4 || c == export_field_count)
                out += "\r\n";
            else
                out += separator;
        }
    }
    const std::string failure = write_file_safely(file_name, out);
    if (!failure.empty())
        return {io_error_code::cannot_write, "Unable to write \"" + file_name + "\": " + failure};
    // Reached only once the file is written; without a registered opener the export still
    // succeeds.
    if (edit_file)
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file_name);
    return {};
}

io_error export_datasheet_text(datasheet_grid& grid, const text_export_options& options,
                               datasheet_write_report& report, run_context& context)
{
    export_object exporter;
    const io_error error = exporter.write_file(grid, options.output_file, options.edit_file, options.remove_commas,
                                               options.export_titles, options.delimiter, context);
    report = exporter.report;
    return error;
}
