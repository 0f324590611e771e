#include "datasheet/laser_import.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/style_records.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_rules.h"

namespace {

// The fields of one rangefinder record, taken from the front of the line.
struct laser_record_parser {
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

TAtlanta::TAtlanta(datasheet_grid& g) : grid(g)
{
    const std::string s = "LA_IMPORT";
    file_name = read_setting_string(s, "SOURCE_FILE");
    x_instrument = read_setting_real(s, "X_INSTRUMENT");
    y_instrument = read_setting_real(s, "Y_INSTRUMENT");
    z_instrument = read_setting_real(s, "Z_INSTRUMENT");
    x_column = read_setting_integer(s, "X_COLUMN");
    y_column = read_setting_integer(s, "Y_COLUMN");
    z_column = read_setting_integer(s, "Z_COLUMN");
    id_column = read_setting_integer(s, "ID_COLUMN");
    save_ids = read_setting_boolean(s, "SAVE_IDS");
    starting_id = read_setting_integer(s, "STARTING_ID");
    symbol_column = read_setting_integer(s, "SYMBOL_COLUMN");
    save_symbol = read_setting_boolean(s, "SAVE_SYMBOL");
    symbol_value symbol;
    read_setting_symbol(s, "SYMBOL", symbol);
    symbol_number = symbol.number;
    symbol_colour = symbol.colour;
    starting_row = read_setting_integer(s, "STARTING_ROW");
    decimals = read_setting_integer(s, "DECIMALS");
    show_errors = read_setting_boolean(s, "SHOW_ERRORS");
    la_format = read_setting_boolean(s, "LA_FORMAT");
    // Without a project the log goes to the user folder, never to whatever
    // folder the program was started in.
    const std::string folder = project_folder();
    log_file = folder.empty() ? user_folder + "Untitled.Txt" : folder + "/Untitled.Txt";
}

void TAtlanta::import_records()
{
    std::error_code ec;
    if (file_name.empty() || !std::filesystem::is_regular_file(file_name, ec)) {
        message_box(dialog_kind::error, "Error: Unable to find " + file_name + " file.");
        return;
    }
    int64_t errors = 0;
    {
        import_busy_scope busy("Reading data from " + file_name + " ...");
        io_result<std::vector<std::string>> read = read_import_lines(file_name);
        if (!read) {
            show_io_error(read.error);
            return;
        }
        std::ofstream log(log_file, std::ios::binary | std::ios::trunc);
        log << "Error Log: File = " << file_name << "\r\n";
        int row = std::max(1, starting_row);
        int64_t id = starting_id;
        const std::string symbol_text = int_to_text(symbol_number) + "/" + int_to_text(symbol_colour);
        bool first = true;
        const std::vector<std::string>& lines = read.value;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ensure_import_row(grid, row);
            const std::string& line = lines[i];
            if (line.empty()) continue;
            if (first) {
                first = false;
                if (line.find("$LA1KA") == std::string::npos) {
                    message_box(dialog_kind::error,
                                "Error: This is not a Laser Atlanta ASCII or Trimble Pro XL file.\r"
                                "(Each record must begin with \"$LA1KA\".).");
                    break;
                }
            }
            laser_record_parser p{line, {}};
            double distance = 0, azimuth = 0, inclination = 0;
            if (!(p.skip() && p.read("Distance", distance) && p.skip() && p.read("Azimuth", azimuth) && p.skip() &&
                  p.skip() && p.read("Inclination", inclination))) {
                log << "Line number " << int_to_text_grouped(static_cast<int64_t>(i) + 1) << ":" << p.problem
                    << " -> " << line << "\r\n";
                ++errors;
                continue;
            }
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
    if (errors > 0 && show_errors) {
        const dialog_result answer = message_dialog(
            dialog_kind::error,
            "There were " + int_to_text_grouped(errors) + " errors in the input file.\rDo you want to view the error log?",
            dialog_button::yes | dialog_button::no, dialog_result::no);
        if (answer == dialog_result::yes)
            if (const auto* open = find_routine(routine::open_with_shell)) (*open)(log_file);
    }
}

void run_laser_atlanta_import(datasheet_grid& grid)
{
    TAtlanta importer(grid);
    importer.import_records();
}
