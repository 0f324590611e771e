#include "plotwindow/plot_montage.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/program_launch.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_services.h"
#include "plotfile/plot_transforms.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

bool file_exists(const std::string& file)
{
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

void missing_file_message(const std::string& file)
{
    message_box(dialog_kind::error, "Error: \"" + file + "\" file does not exist.");
}

// A listed file is processed when it exists; a missing one is named in a
// message (error notification on) or on the status line and passed over.
bool listed_file_usable(const std::string& file, bool error_notification)
{
    if (file_exists(file)) return true;
    if (error_notification) missing_file_message(file);
    else status_message("The file \"" + file + "\" does not exist: it is passed over.");
    return false;
}

std::string cell_of(const datasheet_cells& sheet, int column, int row)
{
    return sheet.cell ? sheet.cell(column, row) : std::string();
}

bool contains(const std::string& line, const char* tag) { return line.find(tag) != std::string::npos; }

io_result<std::vector<std::string>> read_lines(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return io_error(io_error_code::cannot_open, "Unable to open [" + file + "].");
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return io_error(io_error_code::cannot_read, "Unable to read [" + file + "].");
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

io_error write_lines(const std::string& file, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    const std::string failure = write_file_safely(file, text);
    if (!failure.empty()) return {io_error_code::cannot_write, "Unable to write [" + file + "]. " + failure};
    return {};
}

io_error missing_tag(const std::string& name, const char* tag)
{
    return {io_error_code::bad_format,
            "The scene file [" + name + "] has no line with " + tag + ": the scenes cannot be merged."};
}

raster_fields stretched_raster(const std::string& file)
{
    raster_fields r;
    r.FileName = file;
    r.Clipped = false;
    r.Border = false;
    r.BorderLineType = TLineTypeRec{};
    r.Stretch = true;
    return r;
}

void show_plot(const std::string& file)
{
    if (const auto& show = plot_hooks().show_plot_window) show(file, 0.9, 0.9, 1.0);
    else status_message("2D plot saved to " + file);
}

} // namespace

std::string montage_file_of_cell(const std::string& cell)
{
    if (cell.empty() || fs::path(cell).is_absolute()) return cell;
    const std::string folder = project_folder();
    if (folder.empty()) return cell;
    return folder + (folder.back() == '/' ? "" : "/") + cell;
}

// ---- MONTAGE ----

std::string run_plot_montage(const datasheet_cells& sheet, const montage_fields& fields)
{
    diagram_object destination(1, make_temp_file_name("Montage"));
    for (int row = 1; row < sheet.row_count; ++row) {
        const std::string cell = cell_of(sheet, fields.file_column, row);
        if (cell.empty()) continue;
        const std::string file = montage_file_of_cell(cell);
        if (!listed_file_usable(file, fields.error_notification)) continue;
        status_message("Processing " + file + " file ...");
        const double x_min = str_to_real_def(cell_of(sheet, fields.x_min_column, row), undefined_value);
        const double y_min = str_to_real_def(cell_of(sheet, fields.y_min_column, row), undefined_value);
        const double x_max = str_to_real_def(cell_of(sheet, fields.x_max_column, row), undefined_value);
        const double y_max = str_to_real_def(cell_of(sheet, fields.y_max_column, row), undefined_value);
        const std::string transformed = make_temp_file_name("MON");
        if (!transform_plot_file(file, transformed, false, 0, 1, 0, 1, x_min, y_min, x_max, y_max)) continue;
        if (io_error e = destination.append_plot_file(transformed)) show_io_error(e);
    }
    destination.finish(true, true, 1.0);
    return destination.file_name;
}

// ---- MONTAGE_3D ----

io_result<std::vector<std::string>> merge_scene_lines(const std::vector<std::string>& a, const std::string& a_name,
                                                      const std::vector<std::string>& b, const std::string& b_name)
{
    std::vector<std::string> c;
    size_t k = 0;
    bool a_legends = false;
    for (; k < a.size(); ++k) {
        if (contains(a[k], "<LEGENDS/>")) {
            c.push_back("<LEGENDS>");
            a_legends = true;
            break;
        }
        if (contains(a[k], "</LEGENDS>")) {
            a_legends = true;
            break;
        }
        c.push_back(a[k]);
    }
    if (!a_legends) return missing_tag(a_name, "</LEGENDS> or <LEGENDS/>");
    ++k;

    size_t m = 0;
    bool b_legends = false;
    for (; m < b.size(); ++m) {
        if (contains(b[m], "<LEGENDS/>")) {
            b_legends = true;
            ++m;
            break;
        }
        if (contains(b[m], "<LEGENDS>")) {
            b_legends = true;
            ++m;
            bool closed = false;
            for (; m < b.size(); ++m) {
                if (contains(b[m], "</LEGENDS>")) {
                    closed = true;
                    ++m;
                    break;
                }
                c.push_back(b[m]);
            }
            if (!closed) return missing_tag(b_name, "</LEGENDS>");
            break;
        }
    }
    if (!b_legends) return missing_tag(b_name, "<LEGENDS> or <LEGENDS/>");
    c.push_back("</LEGENDS>");

    bool a_end = false;
    for (; k < a.size(); ++k) {
        if (contains(a[k], "</V3D>")) {
            a_end = true;
            break;
        }
        c.push_back(a[k]);
    }
    if (!a_end) return missing_tag(a_name, "</V3D>");
    bool b_end = false;
    for (; m < b.size(); ++m) {
        if (contains(b[m], "</V3D>")) {
            b_end = true;
            break;
        }
        c.push_back(b[m]);
    }
    if (!b_end) return missing_tag(b_name, "</V3D>");
    c.push_back("</V3D>");
    return c;
}

bool run_scene_montage(const datasheet_cells& sheet, const montage_3d_fields& fields)
{
    std::vector<std::string> merged;
    bool any = false;
    for (int row = 1; row < sheet.row_count; ++row) {
        const std::string cell = cell_of(sheet, fields.file_column, row);
        if (cell.empty()) continue;
        const std::string file = montage_file_of_cell(cell);
        if (!listed_file_usable(file, fields.error_notification)) continue;
        status_message("Processing " + file + " file ...");
        io_result<std::vector<std::string>> lines = read_lines(file);
        if (!lines) {
            show_io_error(lines.error);
            return false;
        }
        if (!any) {
            merged = std::move(lines.value);
            any = true;
            continue;
        }
        io_result<std::vector<std::string>> next = merge_scene_lines(merged, fields.output_file, lines.value, file);
        if (!next) {
            show_io_error(next.error);
            return false;
        }
        merged = std::move(next.value);
    }
    if (!any) {
        status_message("No scene file was listed: nothing is written.");
        return false;
    }
    if (io_error e = write_lines(fields.output_file, merged)) {
        show_io_error(e);
        return false;
    }
    status_done();
    if (!batch_mode || read_setting_boolean("GENERAL", "3D_DISPLAY")) {
        if (const auto& start = scene_hooks().start_viewer) start(fields.output_file);
        else start_3d_viewer(fields.output_file);
    }
    return true;
}

// ---- APPEND_RASTER ----

bool append_raster(const std::string& host_file, const std::string& raster_file, const std::string& output_file,
                   bool raster_first, double x_min, double y_min, double x_max, double y_max)
{
    if (!file_exists(raster_file)) {
        message_box(dialog_kind::error, "The raster image file [" + raster_file + "] does not exist.");
        return false;
    }
    const std::string raster_plot = make_temp_file_name("ApndRstr");
    try {
        diagram_object plot(1, raster_plot);
        plot.write_raster_file(-1, x_min, y_min, x_max, y_max, stretched_raster(raster_file), true);
        plot.finish(true, false, 1.0);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return false;
    }
    const std::string combined = make_temp_file_name("ApndRstr");
    const std::string& first = raster_first ? raster_plot : host_file;
    const std::string& second = raster_first ? host_file : raster_plot;
    io_error failure = copy_file(first, combined);
    if (!failure) failure = append_plot_file(combined, second);
    // The output is replaced only by a complete copy (copy_file writes
    // beside it and renames), so a failure leaves an older output whole.
    if (!failure) failure = copy_file(combined, output_file);
    if (failure) {
        show_io_error(failure);
        return false;
    }
    show_plot(output_file);
    return true;
}

// ---- BITMAP_2_VSK ----

namespace {

struct TRaster2Vsk {
    int input_column = 1, min_x_column = 2, min_y_column = 3, max_x_column = 4, max_y_column = 5;
    bool single_file = true;
    std::string input_file;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;

    void read_settings()
    {
        const std::string s = "RASTER2VSK";
        input_column = read_setting_integer(s, "INPUT_COLUMN");
        min_x_column = read_setting_integer(s, "MIN_X_COLUMN");
        min_y_column = read_setting_integer(s, "MIN_Y_COLUMN");
        max_x_column = read_setting_integer(s, "MAX_X_COLUMN");
        max_y_column = read_setting_integer(s, "MAX_Y_COLUMN");
        single_file = read_setting_integer(s, "SINGLE_FILE") == 1;
        input_file = read_setting_string(s, "INPUT_FILE");
        x_min = read_setting_real("RECTANGLE_DIMENSIONS", "X_MIN");
        y_min = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MIN");
        x_max = read_setting_real("RECTANGLE_DIMENSIONS", "X_MAX");
        y_max = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MAX");
    }

    void run(const datasheet_cells& sheet, diagram_object& plot) const
    {
        if (single_file) {
            plot.write_raster_file(-1, x_min, y_min, x_max, y_max, stretched_raster(input_file), true);
            return;
        }
        for (int row = 1; row < sheet.row_count; ++row) {
            std::string name;
            if (!parse_text_field(cell_of(sheet, input_column, row), name)) continue;
            const std::string file = montage_file_of_cell(name);
            if (!file_exists(file)) continue;
            double a = 0, b = 0, c = 0, d = 0;
            if (!parse_coordinate_text(cell_of(sheet, min_x_column, row), a) ||
                !parse_coordinate_text(cell_of(sheet, min_y_column, row), b) ||
                !parse_coordinate_text(cell_of(sheet, max_x_column, row), c) ||
                !parse_coordinate_text(cell_of(sheet, max_y_column, row), d))
                continue;
            plot.write_raster_file(-1, a, b, c, d, stretched_raster(file), true);
        }
    }
};

} // namespace

std::string raster_to_plot(const datasheet_cells& sheet)
{
    TRaster2Vsk converter;
    converter.read_settings();
    diagram_object plot(1, "TRAS");
    try {
        converter.run(sheet, plot);
    } catch (const std::exception& e) {
        // The rows written so far are kept and shown.
        message_box(dialog_kind::error, e.what());
    }
    plot.finish(true, true, 1.0);
    return plot.file_name;
}

// ---- Registration ----

void register_plot_montage_routines()
{
    namespace R = routine;
    register_routine(R::VSK_montage_object::run, [](datasheet_grid& grid, const montage_fields& fields) {
        run_plot_montage(cells_of_sheet(grid), fields);
    });
    register_routine(R::VSK_montage_3D_object::run, [](datasheet_grid& grid, const montage_3d_fields& fields) {
        run_scene_montage(cells_of_sheet(grid), fields);
    });
    register_routine(R::append_raster_object::run,
                     [](const std::string& host, const std::string& parasite, const std::string& output,
                        bool raster_first, double x_min, double y_min, double x_max, double y_max) {
                         append_raster(host, parasite, output, raster_first, x_min, y_min, x_max, y_max);
                     });
    register_routine(R::bitmap_to_plot_file, [](datasheet_grid& grid) { raster_to_plot(cells_of_sheet(grid)); });
}
