// STRAT_EFENCE: every unit's top and base grids cut along every Fence
// row into one PolygonZ record per unit and panel, through the two list
// files in the project folder; and the list files and the shapefile
// fields the fence writers share.
#include "diagramprograms/shape_fences.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "boreholedb/data_module.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/real_conversion.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/shape_fence_options.h"
#include "diagramprograms/strat_model.h"
#include "diagramprograms/strat_programs.h"
#include "diagramprograms/unit_solids.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "plotfile/xy_readers.h"

namespace fs = std::filesystem;

// ---- The list files ----

std::string panel_list_name(double x1, double y1, double x2, double y2)
{
    // Built from the endpoints alone, so two panels with the same endpoints get the same name.
    return format_file_fixed(3, x1) + "," + format_file_fixed(3, y1) + " to " + format_file_fixed(3, x2) + "," +
           format_file_fixed(3, y2);
}

// Writes seven lines per unit: name, colour, top path, base path and three blank lines.
// parse_grid_list steps by the same seven, so the second unit starts at index 7; change both
// together.
std::string grid_list_text(const std::vector<grid_list_entry>& entries)
{
    std::string out;
    for (const grid_list_entry& e : entries)
        out += e.name + "\r\n" + int_to_text(e.colour) + "\r\n" + e.top_path + "\r\n" + e.base_path + "\r\n\r\n\r\n\r\n";
    return out;
}

// Writes five lines per panel with no blank separator: the name, then x1, y1, x2 and y2.
// parse_panel_list relies on this count and order.
std::string panel_list_text(const std::vector<panel_list_entry>& entries)
{
    std::string out;
    for (const panel_list_entry& e : entries) {
        out += e.name + "\r\n";
        for (const double v : {e.x1, e.y1, e.x2, e.y2}) out += format_long_real(v) + "\r\n";
    }
    return out;
}

namespace {

// The lines of a list file; false with the error for a line too long.
io_error fence_list_lines(std::string_view bytes, const std::string& file, std::vector<std::string>& lines)
{
    // Splits at line feeds and drops one carriage return before each. A final line feed adds no
    // empty line, so "a\r\nb\r\n" gives two lines, and a last line without a line feed is still
    // kept.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The length is checked after the carriage return is removed. Since lines holds only the
        // earlier lines, its size plus one is the number of the current line, counted from 1.
        if (line.size() > fence_list_line_limit)
            return {io_error_code::bad_format, file + ", line " + std::to_string(lines.size() + 1) +
                                                   ": the line is longer than " +
                                                   std::to_string(fence_list_line_limit) + " characters."};
        lines.emplace_back(line);
        start = end + 1;
    }
    return {};
}

// Blank lines after the last record end a list.
bool only_blank_lines_from(const std::vector<std::string>& lines, std::size_t first)
{
    // Also true when first is at or past the end, so callers can use it as their end-of-list test.
    for (std::size_t k = first; k < lines.size(); ++k)
        if (!lines[k].empty()) return false;
    return true;
}

// The callers pass the total line count, so the message points at the last line present and not at
// the start of the record.
io_error fence_list_short(const std::string& file, std::size_t line, const char* what)
{
    return {io_error_code::bad_format,
            file + ", line " + std::to_string(line) + ": the " + what + " record is cut short."};
}

io_error fence_list_bad_number(const std::string& file, std::size_t line, const std::string& text)
{
    return {io_error_code::bad_format, file + ", line " + std::to_string(line) + ": \"" + text + "\" is no number."};
}

} // namespace

// Records are gathered in a local vector and moved out at the end, so after any error entries is
// empty and never half filled.
io_error parse_grid_list(std::string_view bytes, const std::string& file, std::vector<grid_list_entry>& entries)
{
    entries.clear();
    std::vector<std::string> lines;
    if (io_error e = fence_list_lines(bytes, file, lines)) return e;
    std::vector<grid_list_entry> read;
    for (std::size_t i = 0; i < lines.size() && !only_blank_lines_from(lines, i); i += 7) {
        if (i + 4 > lines.size()) return fence_list_short(file, lines.size(), "grid");
        grid_list_entry e;
        e.name = lines[i];
        std::string colour = lines[i + 1];
        trim_text(colour);
        double value = 0;
        // The colour is parsed as a double and must be whole and within the int32_t range before
        // the cast, which would otherwise be undefined. NaN fails because it is unequal to itself,
        // and an infinity fails the range test.
        if (!convert_real_with_separator(colour, ".", value) || value != std::nearbyint(value) || value < -2147483648.0 ||
            value > 2147483647.0)
            return fence_list_bad_number(file, i + 2, lines[i + 1]);
        e.colour = static_cast<int32_t>(value);
        e.top_path = lines[i + 2];
        e.base_path = lines[i + 3];
        read.push_back(std::move(e));
    }
    entries = std::move(read);
    return {};
}

// Works like parse_grid_list, but with five lines per record, all of them required. Here too
// entries stays empty after an error.
io_error parse_panel_list(std::string_view bytes, const std::string& file, std::vector<panel_list_entry>& entries)
{
    entries.clear();
    std::vector<std::string> lines;
    if (io_error e = fence_list_lines(bytes, file, lines)) return e;
    std::vector<panel_list_entry> read;
    for (std::size_t i = 0; i < lines.size() && !only_blank_lines_from(lines, i); i += 5) {
        if (i + 5 > lines.size()) return fence_list_short(file, lines.size(), "panel");
        panel_list_entry e;
        e.name = lines[i];
        // The pointers follow the order in which panel_list_text writes the coordinates.
        double* values[] = {&e.x1, &e.y1, &e.x2, &e.y2};
        for (std::size_t k = 0; k < 4; ++k) {
            std::string text = lines[i + 1 + k];
            trim_text(text);
            if (!convert_real_with_separator(text, ".", *values[k]) || !std::isfinite(*values[k]))
                return fence_list_bad_number(file, i + 2 + k, lines[i + 1 + k]);
        }
        read.push_back(std::move(e));
    }
    entries = std::move(read);
    return {};
}

// ---- The fence shapefiles ----

TShapeDBFHeader fence_shape_fields(const std::string& first, const std::string& second)
{
    // Two text columns of 20 characters each. Their order matters, because write_panel_shape
    // passes its values by position, panel name first.
    TShapeDBFHeader fields;
    fields.AddField(1, first, 'C', 20, 0);
    fields.AddField(1, second, 'C', 20, 0);
    return fields;
}

std::string upper_grid_name(const std::string& top_path)
{
    // Cuts at the first dot and not the last: "Clay_Top.grd" gives "Clay_Top", while "A.1_Top.grd"
    // gives "A". A name without a dot is kept whole.
    const std::string name = fs::path(top_path).filename().string();
    return name.substr(0, name.find('.'));
}

// ---- The grid fence writer ----

namespace {

io_error read_fence_list_file(const std::string& file, std::string& bytes)
{
    if (read_whole_file(file, bytes)) return {};
    return {io_error_code::cannot_read, "Error: " + file + " could not be read."};
}

bool fence_grid_exists(const std::string& path, run_context& context)
{
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; such a path is treated as
    // missing and leads to the warning.
    if (fs::is_regular_file(path, ec)) return true;
    context.status("Warning: " + path + " does not exist.");
    return false;
}

} // namespace

// Samples both grids along the panel's line and writes the area between them as closed rings. A
// panel with no run of defined samples adds no record, and the result is still true.
bool e1_object::write_panel_shape(const std::string& panel_name, const std::string& grid_name, const grid_object& top,
                                  const grid_object& base, double x1, double y1, double x2, double y2,
                                  int smoothing_passes, TShapeFile& shapefile)
{
    // The finer of the top grid's two spacings sets the sampling distance; the base grid is
    // sampled at that step too.
    const double step = std::min(top.xspacing, top.yspacing);
    // The sine of the azimuth gives the x step and the cosine the y step, so the angle runs from
    // the y axis: a panel running along positive x has an azimuth of 90 degrees and moves by a
    // full step in x and none in y.
    const double azimuth = degrees_to_radians(azimuth_from_deltas(x2 - x1, y2 - y1));
    const double length = distance_2d(x1, y1, x2, y2);
    // A zero, negative or non-finite step, or a non-finite length, makes the call below pass -1 in
    // place of the length.
    const bool steps = step > 0 && std::isfinite(step) && std::isfinite(length);
    profile_samples top_samples, base_samples;
    sample_segment(top, base, grid_value_nearest, x1, y1, x2, y2, steps ? length : -1, step, step * std::sin(azimuth),
                   step * std::cos(azimuth), smoothing_passes, top_samples, base_samples);
    // A missing node would put a vertex at -1e27: the ring is split at
    // missing samples, one record per defined run, with the same names.
    for (const auto& [first, end] : defined_runs(top_samples, base_samples)) {
        std::vector<xy_point> points;
        std::vector<double> z;
        const auto add = [&](const xyz_point& p) {
            points.push_back({p.x, p.y});
            z.push_back(p.z);
        };
        // Forward along the top, back along the base, then the first top point again to close the
        // ring. A run from 2 to 5 takes top 2, 3, 4, base 4, 3, 2 and top 2, seven points in all.
        for (std::size_t k = first; k < end; ++k) add(top_samples[k]);
        // The decrement sits inside the test so that the unsigned index can reach 0 without
        // wrapping when first is 0.
        for (std::size_t k = end; k-- > first;) add(base_samples[k]);
        add(top_samples[first]);
        shapefile.AddShape(15, points, z, static_cast<int>(points.size()), {panel_name, grid_name});
    }
    return true;
}

// The shapefile is created before either list is read, so an unreadable or malformed list returns
// its error with the shapefile already begun and Finish not called. A unit with a missing or
// unloadable grid is skipped and the rest continue.
io_error e1_object::write_grid_fence_shapes(const std::string& grid_list_file, const std::string& panel_list_file,
                                            const std::string& shape_file, int smoothing_passes, run_context& context)
{
    context.status("Creating Dbf fields.");
    const TShapeDBFHeader fields = fence_shape_fields("Panel_Name", "Upper_Grid");
    context.status("Creating Shape files - " + shape_file);
    TShapeFile shapes(shape_file, fields);
    if (shapes.creation_error()) return shapes.creation_error();
    shapes.WriteHeader(5);

    context.status("Opening grid list (" + grid_list_file + ") ...");
    std::string bytes;
    if (io_error e = read_fence_list_file(grid_list_file, bytes)) return e;
    std::vector<grid_list_entry> units;
    if (io_error e = parse_grid_list(bytes, grid_list_file, units)) return e;
    std::vector<panel_list_entry> panels;
    bool panels_read = false;
    for (const grid_list_entry& unit : units) {
        // The test stops at the first missing file, so a unit lacking both grids gives one
        // warning, for its top.
        if (!fence_grid_exists(unit.top_path, context) || !fence_grid_exists(unit.base_path, context)) continue;
        grid_object top, base;
        // A grid that does not load is told and its unit left out.
        if (io_error e = top.load_from_file(unit.top_path)) {
            context.error(e);
            continue;
        }
        if (io_error e = base.load_from_file(unit.base_path)) {
            context.error(e);
            continue;
        }
        context.status("Opening endpoint list (" + panel_list_file + ") ...");
        // The panel list is read once, at the first unit whose grids both load, and reused for
        // later units. If no unit gets this far it is not read at all, and an error in it goes
        // unreported. Reusing bytes is fine because the parsed units own copies of their text.
        if (!panels_read) {
            if (io_error e = read_fence_list_file(panel_list_file, bytes)) return e;
            if (io_error e = parse_panel_list(bytes, panel_list_file, panels)) return e;
            panels_read = true;
        }
        const std::string grid_name = upper_grid_name(unit.top_path);
        for (const panel_list_entry& p : panels)
            write_panel_shape(p.name, grid_name, top, base, p.x1, p.y1, p.x2, p.y2, smoothing_passes, shapes);
    }
    return shapes.Finish();
}

// ---- STRAT_EFENCE ----

io_error e2_object::strat_efence(const strat_efence_options& options, run_context& context)
{
    const std::string folder = project_folder();
    const std::string grid_list_file = (fs::path(folder) / "GridList.tmp").string();
    const std::string panel_list_file = (fs::path(folder) / "PanelList.tmp").string();
    if (io_error e = locate_lines_for("STRAT_EFENCE", options.locator, context)) return e;
    if (!strat_types) return told_failure();
    // Has to run before the loop below, which looks for the grid files on disk and so picks up the
    // rebuilt ones.
    if (io_error e = rebuild_unit_surfaces(options.interpolate_surfaces, options.modeling, context)) return e;

    // Gathers the units that have both grids on disk. One that lacks a grid is passed over, or,
    // with REMINDERS, the user decides whether the run goes on.
    std::vector<grid_list_entry> units;
    bool cancelled = false;
    for (strat_types->first(); !strat_types->eof(); strat_types->next()) {
        const std::string name = strat_types->field("Name").as_text();
        const std::string top = strat_model_builder::unit_grid_file(name, "Top");
        const std::string base = strat_model_builder::unit_grid_file(name, "Base");
        std::error_code ec;
        const bool have_top = fs::exists(top, ec), have_base = fs::exists(base, ec);
        if (have_top && have_base) {
            units.push_back({name, static_cast<int32_t>(strat_types->field("Background").as_integer()), top, base});
            continue;
        }
        // Without REMINDERS the unit is left out silently.
        if (options.reminders && !continue_without_unit(have_top ? base : top)) {
            // The prompt names the missing file: the base if the top exists, otherwise the top,
            // also when both are missing. The flag delays the exit until the list has been
            // written.
            cancelled = true;
            break;
        }
    }
    // The list is written as far as it got, also when the run ends here.
    if (std::string e = write_file_safely(grid_list_file, grid_list_text(units)); !e.empty())
        return {io_error_code::cannot_write, "Error: " + grid_list_file + " could not be written: " + e};
    if (cancelled) return told_failure();

    std::vector<panel_list_entry> panels;
    for (const xy_pair& p : fence_segments())
        panels.push_back({panel_list_name(p.x1, p.y1, p.x2, p.y2), p.x1, p.y1, p.x2, p.y2});
    // Without units or panels the shapefile holds its headers only: the
    // user is told why.
    if (panels.empty())
        tell_nothing_made("STRAT_EFENCE", "fence", no_fence_panels_reason, context);
    else if (units.empty())
        tell_nothing_made("STRAT_EFENCE", "fence", why_no_unit_grids(static_cast<size_t>(strat_types->record_count())),
                          context);
    // An empty list is written too, since the writer below takes its input from the files and
    // would otherwise find an earlier run's panels.
    if (std::string e = write_file_safely(panel_list_file, panel_list_text(panels)); !e.empty())
        return {io_error_code::cannot_write, "Error: " + panel_list_file + " could not be written: " + e};
    // Units and panels reach the writer through the two files just written, not in memory, so both
    // writes have to succeed first.
    return e1().write_grid_fence_shapes(grid_list_file, panel_list_file, options.shape_file, options.smoothing_passes,
                                        context);
}

void register_shape_fences()
{
    // Each call makes its own e2_object, so no member state carries over from one run to the next.
    register_routine(routine::e2_object::strat_efence, [](const strat_efence_options& options, run_context& context) {
        e2_object e2;
        return e2.strat_efence(options, context);
    });
}
