// The fracture programs. The model holds, in every voxel, the distance
// from its centre to the nearest fracture disc of the enabled boreholes;
// the diagrams show it as the I-Data and P-Data programs show theirs.
// FRAC2GU and FRAC2TXT export the fractures as rows and as text.
#include "diagramprograms/fracture_programs.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/solid_model.h"
#include "core/run_context.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/plan_maps.h"
#include "diagramprograms/point_exports.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_slices.h"
#include "gridtools/contour_intervals.h"
#include "gridtools/fracture_discs.h"
#include "gridtools/sheet_access.h"
#include "gridtools/solid_operations.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

// Shared by the model build and the text export, the two callers of extract_fracture_points here.
const char* const fracture_no_data = "Unable to extract fracture data.";
// The track name of the fracture diagrams' groups and legends.
const char* const fracture_name = "Fracture";

// The borehole list's current row and data-aware controls, given back
// however the walk ends.
class fracture_list_walk {
public:
    // The bookmark is taken before anything moves the list. A list already at its end gives no
    // bookmark, and the destructor then leaves the cursor where the walk stopped.
    explicit fracture_list_walk(db_record_set& list) : list_(list)
    {
        if (!list_.eof()) bookmark_ = list_.bookmark();
        list_.disable_controls();
    }
    // The old row comes back before the controls are switched on again, so they never show the row
    // the walk ended on.
    ~fracture_list_walk()
    {
        if (bookmark_) list_.goto_bookmark(*bookmark_);
        list_.enable_controls();
    }
    // A copy would restore the row and enable the controls a second time for a single disable.
    fracture_list_walk(const fracture_list_walk&) = delete;
    fracture_list_walk& operator=(const fracture_list_walk&) = delete;

private:
    db_record_set& list_;
    // Empty when the list stood at its end as the walk began.
    std::optional<int64_t> bookmark_;
};

// Column 0 numbers every data row, as the datasheet shows them.
void number_fracture_rows(datasheet_grid& grid, int from)
{
    // Row 0 holds the titles, so numbering starts no lower than 1. After growth from 5 to 10 rows,
    // a call with from = 5 numbers rows 5 to 9 and leaves the earlier ones alone.
    for (int r = std::max(from, 1); r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
}

} // namespace

std::optional<std::string> fracture_delimiter_text(int code)
{
    // Surrogate codes have no valid UTF-8 form, and a negative code would become a huge one in the
    // cast below. Code 9 passes as a tab and 44 as a comma; 10, 13 and 0xD800 give no delimiter.
    if (code <= 0 || code == '\n' || code == '\r' || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    std::string s;
    append_utf8(s, static_cast<uint32_t>(code));
    return s;
}

std::string fracture_text_line(const fracture_point& p, const std::string& delimiter, int decimals)
{
    std::string line;
    // The export writes no heading line, so this order is all that tells a reader of the file
    // which column is which.
    const double fields[] = {p.x, p.y, p.z, p.azimuth, p.inclination, p.radius, p.aperture};
    for (double v : fields) {
        // An empty line marks the first field, which gets no delimiter before it; this relies on a
        // formatted number having at least one character.
        if (!line.empty()) line += delimiter;
        line += format_file_fixed(decimals, v);
    }
    return line;
}

// The stages hand the model on through the file and not in memory: create, fill, smooth, negate. A
// failure part way leaves the file as the last finished stage wrote it. told_failure stands for a
// failure the user has already heard of, while other errors carry their reason to the caller.
io_error e2_object::build_fracture_model(const fracture_model_options& options, const std::string& file,
                                         run_context& context)
{
    point_extents e;
    std::vector<fracture_point> discs;
    // Fills both the disc list and the extents, which the new model file needs, so it has to come
    // first.
    if (!extract_fracture_points(discs, e, context)) {
        context.inform(fracture_no_data);
        return told_failure();
    }
    if (!init_solid_model_file(file, e.xmin, e.xmax, e.ymin, e.ymax, e.zmin, e.zmax, 0.0)) return told_failure();
    context.progress(0);
    // Loads the model, fills every voxel and saves it.
    if (io_error err = interpolate_disc_model(file, std::move(discs))) return err;
    if (options.smooth) {
        // The filled model exists only on disk at this point, so it is loaded again, smoothed and
        // saved under the same name.
        solid_model_object m;
        if (io_error err = m.load_from_file(file)) return err;
        m.smooth(options.smooth_horizontal, options.smooth_vertical, options.smooth_passes);
        if (io_error err = m.save_to_file(file)) return err;
    }
    // Runs last, so smoothing works on the plain distances. The file is both input and output, and
    // the result replaces the model.
    if (options.negate_nodes) return solid_constant_math(3, file, file, -1.0);
    return {};
}

// Sets model_file whether or not a model is built, because the diagrams read the file under that
// name afterwards. An existing model is not checked here; a missing one shows up when the caller
// first reads it.
io_error e2_object::choose_fracture_model(const fracture_model_options& options, run_context& context)
{
    model_file = options.model_file();
    return options.builds_model() ? build_fracture_model(options, model_file, context) : io_error{};
}

io_error e2_object::fracture_fence(const fracture_model_options& options, run_context& context)
{
    // Asked before the model is built, so a cancelled locator costs no long build and leaves an
    // existing model file untouched.
    if (!locate_lines_for("FRAC_FENCE")) return told_failure();
    if (io_error e = choose_fracture_model(options, context)) return e;
    double low = 0, high = 0;
    // The range is read back from the file, so it fits a reused model as well as one just built,
    // smoothed or negated.
    if (!scan_solid_file_g_range(model_file, low, high)) return told_failure();
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene;
        // A writer that could not start says why when it is freed.
        if (!scene.is_open()) return told_failure();
        const std::string group = std::string(fracture_name) + " Fence";
        scene.begin_group(group);
        // The fence's own result does not decide: the group is closed and
        // the logs and legend are added whatever it gave.
        model_fence();
        scene.end_group(group);
        // Added after the group is closed, so the logs and the legend stand outside the fence's
        // group.
        add_3d_logs();
        scene.write_idata_legend(fracture_name, low, high);
    }
    return {};
}

io_error e2_object::fracture_model(const fracture_model_options& options, const fracture_scene_options& diagram,
                                   run_context& context)
{
    if (io_error e = choose_fracture_model(options, context)) return e;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return told_failure();
    // Tested only after the build and the range scan: a run without a diagram still makes the
    // model and still fails if it cannot be read.
    if (!diagram.include_diagram) return {};
    v3d_object scene;
    // A writer that could not start says why when it is freed.
    if (!scene.is_open()) return told_failure();
    solid_model_element element;
    element.model_file = model_file;
    element.name = diagram.title;
    element.isosurface = diagram.isosurface;
    element.model_type = diagram.voxel_style;
    element.scheme_code = 2;
    element.minimum = low;
    element.maximum = high;
    // The filter is off, and its limits below simply repeat the model's full range.
    element.filter = false;
    element.filter_minimum = low;
    element.filter_maximum = high;
    element.null_value = -1e27;
    // A model the scene cannot hold is told at once; the scene is still
    // finished, and the command fails.
    const io_error written = scene.write_solid_model(element);
    context.error(written);
    add_3d_logs();
    scene.write_idata_legend(diagram.title, low, high);
    // The error was handed to the context above, so the caller gets told_failure instead of the
    // error itself and does not show it twice.
    return written ? told_failure() : io_error{};
}

io_error e2_object::fracture_profile(const fracture_model_options& options, run_context& context)
{
    if (!locate_lines_for("FRAC_PROFILE")) return told_failure();
    if (io_error e = choose_fracture_model(options, context)) return e;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return told_failure();
    // Needs the range of the finished model, so it cannot move ahead of the build. A refusal draws
    // nothing, but the model file stays.
    if (!confirm_contour_intervals(options.intervals, low, high)) return told_failure();
    return model_profile() ? io_error{} : told_failure();
}

// Takes the same steps in the same order as fracture_profile and differs only in the locator's
// program name and the final drawing call.
io_error e2_object::fracture_section(const fracture_model_options& options, run_context& context)
{
    if (!locate_lines_for("FRAC_SECTION")) return told_failure();
    if (io_error e = choose_fracture_model(options, context)) return e;
    double low = 0, high = 0;
    if (!scan_solid_file_g_range(model_file, low, high)) return told_failure();
    if (!confirm_contour_intervals(options.intervals, low, high)) return told_failure();
    return model_section() ? io_error{} : told_failure();
}

io_error e2_object::fracture_plan(const fracture_model_options& options, const fracture_map_options& map,
                                  run_context& context)
{
    if (io_error e = choose_fracture_model(options, context)) return e;
    // A slice not taken (the picker cancelled, or no picker in a batch run)
    // writes no grid: an older file of that name is not shown as this map.
    const auto written_at = [&map] {
        // The error_code form keeps a missing grid from throwing; the earliest possible time
        // stands for "no such file".
        std::error_code e;
        const auto t = std::filesystem::last_write_time(map.grid_name, e);
        return e ? std::filesystem::file_time_type::min() : t;
    };
    // Must be read before the slice is taken, as it is the only record of an older grid with this
    // name.
    const auto before = written_at();
    extract_solid_slice_to_grid(model_file, map.grid_name, 1);
    // With no file before and one now, the times differ and the map is shown. An old grid left
    // alone has equal times, and a file still missing gives the minimum; both end without a map.
    const auto after = written_at();
    // No slice taken is no failure: the user chose none.
    if (after == std::filesystem::file_time_type::min() || after == before) return {};
    show_grid_map(nullptr, map.map_2d != 0, map.grid_name);
    return {};
}

io_error e2_object::fracture_surface(const fracture_model_options& options, const fracture_map_options& map,
                                     run_context& context)
{
    if (io_error e = choose_fracture_model(options, context)) return e;
    // The cut reports its own success, so no file times are compared as in fracture_plan.
    // Returning here also keeps an older grid of that name from being shown.
    if (!cut_model_file_at_surface(model_file, map.surface_grid, map.grid_name, surface_cut_rule::below_surface))
        return told_failure();
    context.status("Generating fracture map ...");
    show_grid_map(nullptr, map.map_2d == 1, map.grid_name);
    return {};
}

io_error e2_object::fractures_to_sheet(datasheet_grid& grid, const fracture_sheet_options& options)
{
    const int decimals = options.decimals;
    // One title row and four data rows to start with; the loop below adds more as needed. The 11
    // columns are the row number and ten values.
    grid.SetRowCount(5);
    grid.SetColCount(11);
    const char* const titles[] = {"Borehole",  "Depth", "Easting", "Northing", "Elevation",
                                  "Direction", "Dip-Angle", "Color", "Radius",  "Aperture"};
    for (int c = 1; c <= 10; ++c) grid.SetCell(c, 0, titles[c - 1]);
    number_fracture_rows(grid, 1);
    // Marks the sheet changed on every way out from here, failures included, because the size and
    // titles have already been altered.
    struct sheet_changed {
        datasheet_grid& grid;
        ~sheet_changed() { mark_sheet_changed(grid); }
    } changed{grid};
    if (!dm || !dm->qLocation.active()) return {io_error_code::not_found, "The project database is not open."};
    db_record_set& list = dm->qLocation;
    db_record_set& rows = dm->qFractureValues;
    // A null field becomes an empty cell, so a missing value cannot be mistaken for a real 0.
    const auto real = [decimals](const db_field& f) {
        return f.is_null() ? std::string() : format_real(decimals, f.as_real());
    };
    try {
        // Lives inside the try block, so an exception restores the list before the handler runs.
        fracture_list_walk walk(list);
        // Counts across all boreholes, so their fractures follow one another without gaps.
        int r = 1;
        for (list.first(); !list.eof(); list.next()) {
            const db_field enabled = list.field("Enabled");
            // A borehole whose Enabled field is null counts as enabled; only an explicit false
            // skips it.
            if (!enabled.is_null() && !enabled.as_boolean()) continue;
            const std::string name = list.field("Name").as_text();
            // Throwing leaves both loops at once, and the handler below returns the text as the
            // reason. Rows already written stay in the sheet.
            if (!dm->OpenForBorehole(rows, list.field("BhId").as_integer()))
                throw std::runtime_error("The fractures of " + name + " could not be read: " + rows.last_error());
            for (rows.first(); !rows.eof(); rows.next()) {
                // With 5 rows, the fifth fracture arrives at r = 5 and the sheet grows to 10.
                if (r >= grid.RowCount()) {
                    const int old = grid.RowCount();
                    grid.SetRowCount(old + 5);
                    number_fracture_rows(grid, old);
                }
                const db_field colour = rows.field("Color");
                // Must keep the order of titles, since both arrays are indexed by c - 1.
                const std::string cells[] = {name,
                                             real(rows.field("Depth")),
                                             real(rows.field("X")),
                                             real(rows.field("Y")),
                                             real(rows.field("Z")),
                                             real(rows.field("Azimuth")),
                                             real(rows.field("Inclination")),
                                             colour.is_null() ? std::string() : int_to_text(colour.as_integer()),
                                             real(rows.field("Radius")),
                                             real(rows.field("Aperture"))};
                for (int c = 1; c <= 10; ++c) grid.SetCell(c, r, cells[c - 1]);
                ++r;
            }
        }
    } catch (const std::exception& e) {
        return {io_error_code::cannot_read, e.what()};
    }
    return {};
}

io_error e2_object::fractures_to_text(const fracture_text_options& options, run_context& context)
{
    const std::string& file = options.output_file;
    const std::optional<std::string> delimiter = fracture_delimiter_text(options.delimiter);
    // Checked first, so a bad code ends the export before any data is read or a file is touched.
    if (!delimiter)
        return {io_error_code::bad_value,
                "The delimiter code " + int_to_text(options.delimiter) + " is not a field separator."};
    point_extents e;
    std::vector<fracture_point> points;
    if (!extract_fracture_points(points, e, context)) {
        context.inform(fracture_no_data);
        return told_failure();
    }
    context.status("Creating " + file);
    std::string text;
    // The whole text is built in memory and written in one call; each line, the last included,
    // ends in CR LF.
    for (const fracture_point& p : points) text += fracture_text_line(p, *delimiter, options.decimals) + "\r\n";
    const std::string failure = write_file_safely(file, text);
    // An empty string means success; otherwise it holds the reason, which is added to the message.
    if (!failure.empty()) return {io_error_code::cannot_write, "Unable to create " + file + ". " + failure};
    // Only the file just written, and never in an unattended run.
    if (options.view_in_editor && !batch_mode && gridding_hooks().open_document)
        gridding_hooks().open_document(file);
    return {};
}

void register_fracture_programs()
{
    namespace E = routine::e2_object;
    using model = const fracture_model_options&;
    // Each runs once the boreholes' coordinates are current.
    register_routine(E::fracture_fence, [](model o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_fence(o, c); });
    });
    register_routine(E::fracture_model, [](model o, const fracture_scene_options& d, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_model(o, d, c); });
    });
    register_routine(E::fracture_profile, [](model o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_profile(o, c); });
    });
    register_routine(E::fracture_section, [](model o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_section(o, c); });
    });
    register_routine(E::fracture_plan, [](model o, const fracture_map_options& m, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_plan(o, m, c); });
    });
    register_routine(E::fracture_surface, [](model o, const fracture_map_options& m, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fracture_surface(o, m, c); });
    });
    // This routine is called without a run context, so the program's own is used for the
    // coordinate update.
    register_routine(E::fractures_to_sheet, [](datasheet_grid& grid, const fracture_sheet_options& o) {
        return run_on_current_coordinates(program_run_context(),
                                          [&](e2_object& e) { return e.fractures_to_sheet(grid, o); });
    });
    register_routine(E::fractures_to_text, [](const fracture_text_options& o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.fractures_to_text(o, c); });
    });
}
