/*
 * Reads a text file of particle path points and writes each ten-number record as one grid row of
 * seven values. A record is parsed completely into local variables before its first cell is set,
 * so a bad record leaves no half-filled row. The column titles are written only after the last
 * record has been read.
 */
#include "datasheet/modpath_import.h"

#include <filesystem>

#include "commands/command_table.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_options.h"
#include "core/run_context.h"
#include "datasheet/import_rules.h"

io_error import_modpath_pathlines(const modpath_options& o, datasheet_grid& grid, run_context& context)
{
    std::error_code ec;
    if (o.input_file.empty() || !std::filesystem::exists(o.input_file, ec))
        return {io_error_code::not_found, "Error: Unable to find " + o.input_file + " file."};
    import_busy_scope busy(context, "Reading data from " + o.input_file + " ...");
    io_result<std::vector<std::string>> read = read_import_lines(o.input_file);
    if (!read) return read.error;
    import_token_reader tokens(read.value, 1);
    int row = 1;
    while (!tokens.at_end()) {
        // Positions 1 and 7 to 10 are integers, 2 to 6 reals.
        int64_t path = 0, unused_int = 0;
        double v[5] = {0, 0, 0, 0, 0};
        std::string_view t;
        for (int k = 0; k < 10; ++k) {
            // Index 0 is the path and 1 to 5 go to v[0] to v[4], so v holds X, Y, local Z, Z and
            // time. The last four integers are parsed only to check the record; each overwrites
            // the one before.
            const bool ok = tokens.next(t) && (k == 0   ? parse_file_integer(t, path)
                                               : k <= 5 ? parse_file_real(t, v[k - 1])
                                                        : parse_file_integer(t, unused_int));
            if (!ok)
                return {io_error_code::bad_format,
                        import_place(o.input_file, tokens.line_number()) +
                            ": a pathline record of ten numbers was expected (path, X, Y, local Z, Z, time and "
                            "four integers)."};
        }
        tokens.skip_rest_of_line();
        const double time = v[4];
        ensure_import_row(grid, row);
        set_import_integer(grid, 1, row, path, true);
        set_import_real(grid, 2, row, v[0] + o.x_offset, o.xy_decimals);
        set_import_real(grid, 3, row, v[1] + o.y_offset, o.xy_decimals);
        // Z comes from v[3]; the local Z in v[2] is not written to the sheet.
        set_import_real(grid, 4, row, v[3] + o.z_offset, o.z_decimals);
        set_import_real(grid, 5, row, time, o.time_decimals);
        // The colour runs against time: with max_time 100, a point at time 30 is looked up as 70
        // on the range 0 to 100, and the start of a path sits at the upper end.
        set_import_integer(grid, 6, row, spectrum_colour(o.max_time - time, 0, o.max_time));
        set_import_real(grid, 7, row, o.sphere_size, 6);
        ++row;
    }
    set_import_titles(grid, 1, {"Path", "X", "Y", "Z", "Time", "Color", "Size"});
    return {};
}

bool run_modpath_import(datasheet_grid& grid)
{
    return take_shown_outcome(import_modpath_pathlines(read_modpath_options(), grid, program_run_context()));
}
