/*
 * Assembles plots and scene documents out of files listed in a datasheet or named in options. The
 * sheet-driven loops start at row 1, resolve file cells against the project folder and pass over
 * rows without a usable file. Plots are written through a diagram_object or joined by appending
 * whole plot files, with temporary files for the stages between; scenes are merged as lines in
 * memory and written once at the end. Failures come back as io_error values, or as told_failure
 * when the context has already had the message. Registration binds the routines to their ids and
 * converts the grid to cells where a sheet is needed.
 */
#include "plotwindow/plot_montage.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/program_launch.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "plotwindow/routine_ids.h"
#include "platform/safe_file_write.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_services.h"
#include "plotfile/plot_transforms.h"
#include "scene/scene_writer.h"

namespace fs = std::filesystem;

namespace {

bool file_exists(const std::string& file)
{
    // The error_code form makes an unreachable path count as missing instead of throwing.
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

// A listed file is processed when it exists; a missing one is named in a
// message (error notification on) or on the status line and passed over.
bool listed_file_usable(const std::string& file, bool error_notification, run_context& context)
{
    if (file_exists(file)) return true;
    if (error_notification) context.error("Error: \"" + file + "\" file does not exist.");
    else context.status("The file \"" + file + "\" does not exist: it is passed over.");
    return false;
}

std::string cell_of(const datasheet_cells& sheet, int column, int row)
{
    // An unset cell callback reads as an empty cell.
    return sheet.cell ? sheet.cell(column, row) : std::string();
}

// The tag may stand anywhere in the line, so indentation does not matter, but the case must match.
// The merge treats the whole line as the tag line.
bool contains(const std::string& line, const char* tag) { return line.find(tag) != std::string::npos; }

io_result<std::vector<std::string>> read_lines(const std::string& file)
{
    // Binary mode leaves the line ends as they are in the file; the carriage return is taken off
    // below, so LF and CRLF files give the same lines.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return io_error(io_error_code::cannot_open, "Unable to open [" + file + "].");
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // fread gives 0 both at the end and on an error, so the stream's error flag has to be read
    // before it is closed.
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
        // Steps over the line feed. A final line feed adds no empty line, while one in the middle
        // does: "a\n\nb\n" gives "a", "" and "b". An empty file gives no lines.
        at = end + 1;
    }
    return lines;
}

io_error write_lines(const std::string& file, const std::vector<std::string>& lines)
{
    std::string text;
    // The last line gets its CRLF too, so a merged scene has uniform line ends whatever its
    // sources used.
    for (const std::string& line : lines) text += line + "\r\n";
    // An empty result means success; otherwise it is the reason, added to the message.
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
    // Used by both raster commands, so an image appended to a plot and one turned into a new plot
    // carry the same settings.
    raster_fields r;
    r.FileName = file;
    r.Clipped = false;
    r.Border = false;
    r.BorderLineType = TLineTypeRec{};
    r.Stretch = true;
    return r;
}

void show_plot(const std::string& file, run_context& context)
{
    if (const auto& show = plot_hooks().show_plot_window) show(file, 0.9, 0.9, 1.0);
    else context.status("2D plot saved to " + file);
}

} // namespace

std::string montage_file_of_cell(const std::string& cell)
{
    // An empty cell stays empty, so that joining it to the folder does not turn it into the path
    // of the folder itself.
    if (cell.empty() || fs::path(cell).is_absolute()) return cell;
    const std::string folder = project_folder();
    if (folder.empty()) return cell;
    // A slash is added only when the folder lacks one: "/data/p" and "/data/p/" with the cell
    // "a.txt" both give "/data/p/a.txt".
    return folder + (folder.back() == '/' ? "" : "/") + cell;
}

// ---- MONTAGE ----

io_result<std::string> run_plot_montage(const datasheet_cells& sheet, const montage_fields& fields,
                                        run_context& context)
{
    diagram_object destination(1, make_temp_file_name("Montage"));
    bool appended_all = true;
    for (int row = 1; row < sheet.row_count; ++row) {
        const std::string cell = cell_of(sheet, fields.file_column, row);
        if (cell.empty()) continue;
        const std::string file = montage_file_of_cell(cell);
        if (!listed_file_usable(file, fields.error_notification, context)) continue;
        context.status("Processing " + file + " file ...");
        const double x_min = str_to_real_def(cell_of(sheet, fields.x_min_column, row), undefined_value);
        const double y_min = str_to_real_def(cell_of(sheet, fields.y_min_column, row), undefined_value);
        const double x_max = str_to_real_def(cell_of(sheet, fields.x_max_column, row), undefined_value);
        const double y_max = str_to_real_def(cell_of(sheet, fields.y_max_column, row), undefined_value);
        // Each listed plot is rescaled into a temporary file of its own and that copy is appended,
        // so the listed file itself is not altered.
        const std::string transformed = make_temp_file_name("MON");
        // With by_factors false the offsets and factors 0, 1, 0, 1 are ignored; the four values
        // from the sheet are the target rectangle.
        if (!transform_plot_file(file, transformed, false, 0, 1, 0, 1, x_min, y_min, x_max, y_max)) continue;
        if (io_error e = destination.append_plot_file(transformed)) {
            context.error(e);
            appended_all = false;
        }
    }
    destination.finish(true, true, 1.0);
    // The plots that could be appended are kept and shown; a plot that
    // could not fails the command.
    if (!appended_all) return told_failure();
    return destination.file_name;
}

// ---- MONTAGE_3D ----

io_result<std::vector<std::string>> merge_scene_lines(const std::vector<std::string>& a, const std::string& a_name,
                                                      const std::vector<std::string>& b, const std::string& b_name)
{
    // k and m are the read positions in a and b and carry over from loop to loop. As an example, a
    // with the lines HEAD, LEGENDS, L1, /LEGENDS, A1, /V3D and b with HEAD, LEGENDS, L2, /LEGENDS,
    // B1, /V3D give HEAD, LEGENDS, L1, L2, /LEGENDS, A1, B1, /V3D.
    std::vector<std::string> c;
    size_t k = 0;
    bool a_legends = false;
    for (; k < a.size(); ++k) {
        if (contains(a[k], "<LEGENDS/>")) {
            // An empty legends element is opened up here so that the legends of b can go inside
            // it; the closing line pushed after them serves both forms.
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
    // Both breaks leave k on the tag line, which has been dealt with, so the body of a starts one
    // further on.
    ++k;

    size_t m = 0;
    bool b_legends = false;
    // Lines of b before its legends are dropped, since the heading of the merged document comes
    // from a alone.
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
            // The inner loop moves the same m, which ends up on the first body line of b. Running
            // out of lines means the element was never closed.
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
        // The closing line of a is held back, because the body of b must still go inside the
        // document. Whatever follows the closing line in a or b is not copied.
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

io_error run_scene_montage(const datasheet_cells& sheet, const montage_3d_fields& fields, run_context& context)
{
    std::vector<std::string> merged;
    bool any = false;
    for (int row = 1; row < sheet.row_count; ++row) {
        const std::string cell = cell_of(sheet, fields.file_column, row);
        if (cell.empty()) continue;
        const std::string file = montage_file_of_cell(cell);
        if (!listed_file_usable(file, fields.error_notification, context)) continue;
        context.status("Processing " + file + " file ...");
        io_result<std::vector<std::string>> lines = read_lines(file);
        if (!lines) return lines.error;
        // The first usable scene is taken over whole, without a look at its tags. When it is the
        // only one, it is written with just its line ends made uniform.
        if (!any) {
            merged = std::move(lines.value);
            any = true;
            continue;
        }
        // What has been merged so far stands as document a. A merge result again has a legends
        // closing line and a final V3D closing line, so it can take the next scene, and the bodies
        // follow one another in row order.
        io_result<std::vector<std::string>> next = merge_scene_lines(merged, fields.output_file, lines.value, file);
        if (!next) return next.error;
        merged = std::move(next.value);
    }
    if (!any) {
        context.status("No scene file was listed: nothing is written.");
        return told_failure();
    }
    if (io_error e = write_lines(fields.output_file, merged)) return e;
    if (fields.show_scene) {
        // A viewer hook, when set, takes the place of the built-in start.
        if (const auto& start = scene_hooks().start_viewer) start(fields.output_file);
        else start_3d_viewer(fields.output_file);
    }
    return {};
}

// ---- APPEND_RASTER ----

io_error append_raster(const append_raster_options& options, run_context& context)
{
    const std::string& host_file = options.host_file;
    const std::string& raster_file = options.raster_file;
    const plot_rectangle& box = options.box;
    if (!file_exists(raster_file))
        return {io_error_code::not_found, "The raster image file [" + raster_file + "] does not exist."};
    const std::string raster_plot = make_temp_file_name("ApndRstr");
    // The plot writer reports trouble by exceptions; they are turned into an io_error here so that
    // callers have one kind of failure to handle.
    try {
        // The image first becomes a plot of its own, because the joining step below works on whole
        // plot files. The writer lives only inside the try block and is gone before its file is
        // read.
        diagram_object plot(1, raster_plot);
        plot.write_raster_file(-1, box.x_min, box.y_min, box.x_max, box.y_max, stretched_raster(raster_file), true);
        plot.finish(true, false, 1.0);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, e.what()};
    }
    const std::string combined = make_temp_file_name("ApndRstr");
    // The plot copied first lies underneath and the appended one over it: with raster_first the
    // host is drawn over the image.
    const std::string& first = options.raster_first ? raster_plot : host_file;
    const std::string& second = options.raster_first ? host_file : raster_plot;
    // Each step runs only when the one before succeeded, so the first failure is the one returned.
    // Appending goes to the temporary copy, so the host plot is not extended in place.
    io_error failure = copy_file(first, combined);
    if (!failure) failure = append_plot_file(combined, second);
    // The output is replaced only by a complete copy (copy_file writes
    // beside it and renames), so a failure leaves an older output whole.
    if (!failure) failure = copy_file(combined, options.output_file);
    if (failure) return failure;
    show_plot(options.output_file, context);
    return {};
}

// ---- BITMAP_2_VSK ----

namespace {

// The rasters of the options written into the plot.
void write_rasters(const raster_to_plot_options& o, const datasheet_cells& sheet, diagram_object& plot)
{
    // Only the value 1 selects the single image with the rectangle of the options; any other value
    // reads the sheet.
    if (o.single_file == 1) {
        const plot_rectangle& b = o.box;
        plot.write_raster_file(-1, b.x_min, b.y_min, b.x_max, b.y_max, stretched_raster(o.input_file), true);
        return;
    }
    for (int row = 1; row < sheet.row_count; ++row) {
        std::string name;
        if (!parse_text_field(cell_of(sheet, o.input_column, row), name)) continue;
        const std::string file = montage_file_of_cell(name);
        if (!file_exists(file)) continue;
        // The order is minimum x, minimum y, maximum x, maximum y, as write_raster_file takes
        // them. One coordinate that does not parse skips the row, so no image is placed in a
        // half-read rectangle.
        double a = 0, b = 0, c = 0, d = 0;
        if (!parse_coordinate_text(cell_of(sheet, o.min_x_column, row), a) ||
            !parse_coordinate_text(cell_of(sheet, o.min_y_column, row), b) ||
            !parse_coordinate_text(cell_of(sheet, o.max_x_column, row), c) ||
            !parse_coordinate_text(cell_of(sheet, o.max_y_column, row), d))
            continue;
        plot.write_raster_file(-1, a, b, c, d, stretched_raster(file), true);
    }
}

} // namespace

io_result<std::string> raster_to_plot(const datasheet_cells& sheet, const raster_to_plot_options& options,
                                      run_context& context)
{
    diagram_object plot(1, "TRAS");
    bool written = true;
    // The try block surrounds the whole row loop, so an exception ends the rows, while finish
    // below still runs and closes the plot with what it has.
    try {
        write_rasters(options, sheet, plot);
    } catch (const std::exception& e) {
        // The rows written so far are kept and shown.
        context.error(e.what());
        written = false;
    }
    plot.finish(true, true, 1.0);
    if (!written) return told_failure();
    // The name is read back from the writer rather than repeated from the constructor argument,
    // since the file actually used can differ.
    return plot.file_name;
}

// ---- Registration ----

void register_plot_montage_routines()
{
    namespace R = routine;
    // The plot montage and the raster conversion return a file name together with their error;
    // only the error is passed on here. append_raster needs no sheet and is registered without a
    // wrapper.
    register_routine(R::VSK_montage_object::run,
                     [](datasheet_grid& grid, const montage_fields& fields, run_context& context) {
                         return run_plot_montage(cells_of_sheet(grid), fields, context).error;
                     });
    register_routine(R::VSK_montage_3D_object::run,
                     [](datasheet_grid& grid, const montage_3d_fields& fields, run_context& context) {
                         return run_scene_montage(cells_of_sheet(grid), fields, context);
                     });
    register_routine(R::append_raster_object::run, append_raster);
    register_routine(R::bitmap_to_plot_file,
                     [](datasheet_grid& grid, const raster_to_plot_options& options, run_context& context) {
                         return raster_to_plot(cells_of_sheet(grid), options, context).error;
                     });
}
