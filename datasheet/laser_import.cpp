/*
 * Turns comma-separated rangefinder records into coordinates on the datasheet.
 * run_laser_atlanta_import reads the options, import_records parses each line, offsets the
 * instrument position by the measured distance and angles and writes one row per good record, and
 * offer_laser_error_log then asks about the lines that were logged. Bad records are counted and
 * logged without stopping the import, whereas a missing, unreadable or foreign file ends it with
 * an error.
 */
#include "datasheet/laser_import.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_options.h"
#include "datasheet/import_rules.h"

namespace {

// The fields of one rangefinder record, taken from the front of the line.
struct laser_record_parser {
    // Shrinks as skip and read consume fields, so the order of the calls decides which field is
    // read. It views the caller's line, which must outlive the parser.
    std::string_view rest;
    std::string problem;  // what the log says after "Line number n:"

    bool skip()
    {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            problem = "  Incomplete.";
            return false;
        }
        rest.remove_prefix(comma + 1);
        return true;
    }
    bool read(const char* name, double& value)
    {
        // Only a field closed by a comma is accepted, so the inclination too needs a comma after
        // it.
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            problem = " Incomplete.";
            return false;
        }
        const std::string_view text = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
        if (!parse_file_real(text, value)) {
            problem = std::string(" ") + name + " is missing.";
            return false;
        }
        return true;
    }
};

} // namespace

TAtlanta::TAtlanta(datasheet_grid& g, const laser_import_options& o) : grid(g)
{
    file_name = o.source_file;
    x_instrument = o.x_instrument;
    y_instrument = o.y_instrument;
    z_instrument = o.z_instrument;
    x_column = o.x_column;
    y_column = o.y_column;
    z_column = o.z_column;
    id_column = o.id_column;
    save_ids = o.save_ids;
    starting_id = o.starting_id;
    symbol_column = o.symbol_column;
    save_symbol = o.save_symbol;
    symbol_number = o.symbol.number;
    symbol_colour = o.symbol.colour;
    starting_row = o.starting_row;
    decimals = o.decimals;
    show_errors = o.show_errors;
    la_format = o.la_format;
    // Without a project the log goes to the user folder, never to whatever
    // folder the program was started in.
    const std::string folder = project_folder();
    log_file = folder.empty() ? user_folder + "Untitled.Txt" : folder + "/Untitled.Txt";
}

io_result<int64_t> TAtlanta::import_records(run_context& context)
{
    std::error_code ec;
    if (file_name.empty() || !std::filesystem::is_regular_file(file_name, ec))
        return io_error{io_error_code::not_found, "Error: Unable to find " + file_name + " file."};
    int64_t errors = 0;
    {
        // The scope ends the busy state on every way out of this block, so it is over before the
        // caller shows an error or a question.
        import_busy_scope busy(context, "Reading data from " + file_name + " ...");
        io_result<std::vector<std::string>> read = read_import_lines(file_name);
        if (!read) return read.error;
        // Opened and truncated only after the input has been read, so a failed read leaves the
        // previous log in place.
        std::ofstream log(log_file, std::ios::binary | std::ios::trunc);
        log << "Error Log: File = " << file_name << "\r\n";
        // Row 0 holds the titles, so a starting row of 0 or less becomes 1.
        int row = std::max(1, starting_row);
        int64_t id = starting_id;
        const std::string symbol_text = int_to_text(symbol_number) + "/" + int_to_text(symbol_colour);
        bool first = true;
        const std::vector<std::string>& lines = read.value;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ensure_import_row(grid, row);
            const std::string& line = lines[i];
            if (line.empty()) continue;
            // Only the first non-empty line is tested for the marker, which may stand anywhere in
            // it; later lines are judged by their fields alone.
            if (first) {
                first = false;
                if (line.find("$LA1KA") == std::string::npos)
                    return io_error{io_error_code::bad_format,
                                    "Error: This is not a Laser Atlanta ASCII or Trimble Pro XL file.\r"
                                    "(Each record must begin with \"$LA1KA\".)."};
            }
            laser_record_parser p{line, {}};
            double distance = 0, azimuth = 0, inclination = 0;
            // For $LA1KA,10,M,45,D,x,80,D the calls drop the marker, take 10, drop M, take 45,
            // drop D and x, and take 80. The chain stops at the first failure, so p.problem
            // describes that field.
            if (!(p.skip() && p.read("Distance", distance) && p.skip() && p.read("Azimuth", azimuth) && p.skip() &&
                  p.skip() && p.read("Inclination", inclination))) {
                log << "Line number " << int_to_text_grouped(static_cast<int64_t>(i) + 1) << ":" << p.problem
                    << " -> " << line << "\r\n";
                ++errors;
                // Neither row nor id has advanced, so a bad record leaves no gap in the sheet or
                // in the numbering.
                continue;
            }
            // An inclination of 80 gives -10 with la_format and 10 without it; 90 gives 0 either
            // way.
            const double elevation = la_format ? inclination - 90.0 : 90.0 - inclination;
            const xyz_point point =
                offset_point_3d({x_instrument, y_instrument, z_instrument}, azimuth, elevation, distance);
            if (save_ids) set_import_integer(grid, id_column, row, id);
            if (save_symbol) grid.SetCell(symbol_column, row, symbol_text);
            set_import_real(grid, x_column, row, point.x, decimals);
            set_import_real(grid, y_column, row, point.y, decimals);
            set_import_real(grid, z_column, row, point.z, decimals);
            ++id;
            ++row;
            busy.progress(static_cast<double>(i) / static_cast<double>(lines.size()));
        }
    }
    return errors;
}

void offer_laser_error_log(const TAtlanta& importer, int64_t errors)
{
    if (errors > 0 && importer.show_errors) {
        const dialog_result answer = message_dialog(
            dialog_kind::error,
            "There were " + int_to_text_grouped(errors) + " errors in the input file.\rDo you want to view the error log?",
            dialog_button::yes | dialog_button::no, dialog_result::no);
        if (answer == dialog_result::yes)
            if (const auto* open = find_routine(routine::open_with_shell)) (*open)(importer.log_file);
    }
}

bool run_laser_atlanta_import(datasheet_grid& grid)
{
    TAtlanta importer(grid, read_laser_import_options());
    const io_result<int64_t> errors = importer.import_records(program_run_context());
    // Only a failure of the whole file returns false; an import with some unreadable records goes
    // on to the question and still returns true.
    if (!take_shown_outcome(errors.error)) return false;
    offer_laser_error_log(importer, errors.value);
    return true;
}
