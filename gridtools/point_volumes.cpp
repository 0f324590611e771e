// EZ_VOLUME, ANOMALY_MAP and TREND_REPORT.
#include "gridtools/point_volumes.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/error_report.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/trend_surface.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/routine_ids.h"
#include "gridtools/trimap.h"
#include "gridtools/report_files.h"
#include "platform/safe_file_write.h"

namespace {

// A datasheet cell's file name inside the project folder: the folder
// joined with the cell, normalised; empty when it leads outside.
std::string project_file_of(const std::string& cell)
{
    namespace fs = std::filesystem;
    // Both paths are normalised before they are compared, so ".." steps in the cell are resolved
    // first. With the folder "/p/", the cell "sub/../a.grd" becomes "/p/a.grd" and is accepted,
    // while "../q/a.grd" becomes "/q/a.grd" and gives an empty result.
    const fs::path base = fs::path(project_report_folder()).lexically_normal();
    const fs::path candidate = (base / fs::path(cell)).lexically_normal();
    // Joining an absolute path replaces the base altogether, so such a cell is refused even when
    // it points into the project folder.
    if (fs::path(cell).is_absolute()) return {};
    // The comparison goes by whole path elements, not characters, so a sibling folder "/p2" does
    // not pass as being inside "/p".
    const auto [end, ignored] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
    (void)ignored;
    // The base ends with an empty element (its trailing "/").
    for (auto it = end; it != base.end(); ++it)
        if (!it->empty()) return {};
    return candidate.string();
}

} // namespace

// ---- EZ_VOLUME ----

double prism_volume(const triangle_record& t)
{
    // The cross product of two edges is twice the plan area; fabs makes the result independent of
    // the order in which the corners are stored.
    const double area2 =
        std::fabs((t.p2.x - t.p1.x) * (t.p3.y - t.p1.y) - (t.p3.x - t.p1.x) * (t.p2.y - t.p1.y));
    // The 6 joins the 2 of the doubled area and the 3 of the mean. Corners (0,0), (2,0), (0,3)
    // with z 1, 2, 3 give area2 = 6 and 6 * 6 / 6 = 6, which is area 3 times mean 2. A negative
    // mean z gives a negative volume.
    return area2 * (t.p1.z + t.p2.z + t.p3.z) / 6.0;
}

void sum_prism_volumes(const triangle_stream& stream, double& volume, run_context& context)
{
    // Reset here because the loop only adds; a stream with no record past 0 therefore yields 0.
    volume = 0;
    const int64_t n = triangle_count(stream);
    context.status("Adding volumes for " + int_to_text_grouped(n) + " prisms...");
    for (size_t i = 1; i < stream.size(); ++i) volume += prism_volume(stream[i]);
}

ezvolume_object::ezvolume_object(const ez_volume_options& settings, datasheet_grid* sheet, run_context& context)
    : options(settings), sheet_(sheet), context_(context)
{
}

// Reads only the members filled in by Run, so the counts, extremes, volume and weight must all be
// set before it is called.
std::string ezvolume_object::report_text() const
{
    const int d = decimals_for_range(maximum, minimum) + 1;
    std::string t;
    if (!options.primary_title.empty()) t += options.primary_title + "\n";
    if (!options.secondary_title.empty()) t += options.secondary_title + "\n";
    t += "\nVolumetric Report:\n\n";
    t += "   Total Points Used For Calculation ... " + int_to_text_grouped(points_used) + "\n";
    t += "   Points Removed By Filter ............ " + int_to_text_grouped(points_removed) + "\n";
    t += "   Minimum Thickness Value ............. " + format_real(d, minimum) + "\n";
    t += "   Maximum Thickness Value ............. " + format_real(d, maximum) + "\n";
    t += "   Volume (cubic units) ................ " + format_real(d, volume) + "\n";
    t += "   Weight (volume * density units) ..... " + format_real(d, weight) + "\n";
    t += "\nVolumetric calculations performed by Delaunay Triangulation method.\n";
    t += "Weight calculated by multiplying volume by density factor (" + format_real(6, options.density_factor) + ").\n";
    return t;
}

// Refills the shared control_points list, so whatever an earlier command left there is lost. A
// false return has several exits: too few points, failed declustering or an unwritable report.
bool ezvolume_object::Run()
{
    const ez_volume_options& o = options;
    context_.status("Extracting data from spreadsheet into memory stream ...");
    const datasheet_cells sheet = sheet_cells_of(sheet_);
    control_points.clear();
    // The max keeps a negative row count from turning into a huge size_t.
    control_points.reserve(size_t(std::max(sheet.row_count, 0)));
    points_used = points_removed = 0;
    // Starting values beyond any expected thickness, so the first accepted point replaces both.
    minimum = 1e27;
    maximum = -1e27;
    for (int row = 1; row < sheet.row_count; ++row) {
        if (!sheet.cell) break;
        // A row with any unreadable cell is skipped silently and is not counted in points_removed,
        // which covers the filter alone.
        double x = 0, y = 0, z = 0;
        if (!parse_coordinate_text(sheet.cell(o.x_column, row), x) ||
            !parse_coordinate_text(sheet.cell(o.y_column, row), y) ||
            !parse_coordinate_text(sheet.cell(o.thickness_column, row), z))
            continue;
        // Both limits are inclusive: with a range of 2 to 10, thicknesses 2 and 10 stay and 10.1
        // is removed.
        if (o.filter && (z < o.filter_z_min || z > o.filter_z_max)) {
            ++points_removed;
            continue;
        }
        control_points.push_back({x, y, z});
        minimum = std::min(minimum, z);
        maximum = std::max(maximum, z);
    }
    control_points.shrink_to_fit();
    // Only a note, although it goes through error(): the run carries on with the remaining points.
    if (o.filter && points_removed > 0) {
        reset_screen_cursor();
        context_.error("Note: " + int_to_text_grouped(points_removed) + " points will be ignored " +
                                            "because they lie outside of the user-defined range.");
    }
    if (control_points.size() < 4) {
        context_.error("Not enough readable data has been found.  This program requires at least "
                       "four points to create maps.");
        return false;
    }
    if (!decluster_points(control_points, read_decluster_switch_options(), context_)) return false;
    // Counted after declustering and before triangulation, so the figure leaves out the
    // super-triangle points that are removed from the list further down.
    points_used = int64_t(control_points.size());
    triangle_stream stream;
    triangulate_points(control_points, stream, random);
    remove_super_triangle_points(control_points);
    sum_prism_volumes(stream, volume, context_);
    weight = volume * o.density_factor;

    context_.status("Creating volumetric report ...");
    report_file = project_report_folder() + "Untitled.Txt";
    const std::string failure = write_file_safely(report_file, report_text());
    if (!failure.empty()) {
        context_.error("Cannot create file \"" + report_file + "\". " + failure);
        return false;
    }
    open_report(report_file);
    return true;
}

// ---- ANOMALY_MAP ----

bool weirdmap_object::Run(const anomaly_map_options& o, datasheet_grid* sheet, run_context& context)
{
    const std::string& grid_name = o.grid_name;
    const datasheet_cells cells = sheet_cells_of(sheet);
    const std::string work = make_temp_file_name("wgrid");
    // Shared exit for a failed step: deletes the work file, ignoring the error if it was never
    // created, reports the failure and returns false for Run to pass on.
    const auto failed = [&work, &context](const io_error& e) {
        std::error_code ignored;
        std::filesystem::remove(work, ignored);
        context.error(e);
        return false;
    };
    grid_object grids;
    layers = 0;
    for (int row = 1; row < cells.row_count && cells.cell; ++row) {
        const std::string cell = cells.cell(o.grid_column, row);
        if (cell.empty()) continue;
        const std::string file = project_file_of(cell);
        if (file.empty()) {
            context.status("Warning: " + cell + " lies outside the project folder.");
            continue;
        }
        if (!std::filesystem::exists(file)) {
            context.status("Warning: " + file + " does not exist.");
            continue;
        }
        // An empty weight cell means 1, but an unreadable one drops the whole grid instead of
        // falling back to 1.
        const std::string weight_cell = cells.cell(o.weight_column, row);
        double weight = 1;
        if (!weight_cell.empty() && !try_str_to_real(weight_cell, weight)) {
            context.status("Warning: the weight \"" + weight_cell + "\" of " + file + " is not a number.");
            continue;
        }
        // The first usable grid is written straight to the result file; each later one goes to the
        // work file and is then combined into the result. Since layers rises only after a grid is
        // complete, skipped rows ahead of the first usable grid do not upset this choice.
        const std::string target = layers == 0 ? grid_name : work;
        if (io_error e = grids.standardize_file(file, target, true, false, 0)) return failed(e);
        if (io_error e = grid_constant_math(3, target, target, weight)) return failed(e);
        if (layers > 0)
            if (io_error e = grid_grid_math(1, grid_name, work, grid_name)) return failed(e);
        ++layers;
    }
    std::error_code ignored;
    std::filesystem::remove(work, ignored);
    // A weighted combination of standardised grids is in general no longer standardised itself, so
    // the result is standardised once more, in place. This has to wait until the last grid is in.
    if (io_error e = grids.standardize_file(grid_name, grid_name, true, true, 1.0)) return failed(e);
    // Runs after the final standardisation, so min_value is compared with z-scores and not with
    // the units of the input grids.
    if (o.filter) {
        grid_min_area_filter_object area;
        area.input_file = area.output_file = grid_name;
        area.min_value = o.min_value;
        area.min_area = o.min_area;
        if (io_error e = area.run()) return failed(e);
    }
    if (o.create_diagram) show_grid_map(sheet, o.two_d != 0, grid_name);
    return true;
}

// ---- The commands ----

io_error run_ez_volume(const ez_volume_options& options, datasheet_grid* sheet, run_context& context)
{
    ezvolume_object volume(options, sheet, context);
    // Run has already reported its failure, so only the told_failure marker is returned.
    return volume.Run() ? io_error{} : told_failure();
}

io_error run_anomaly_map(const anomaly_map_options& options, datasheet_grid* sheet, run_context& context)
{
    weirdmap_object map;
    return map.Run(options, sheet, context) ? io_error{} : told_failure();
}

io_error run_trend_report(const trend_report_options& o, datasheet_grid* sheet)
{
    point_extents extents;
    // Fills the shared control_points, which the declustering then thins; the || below skips
    // trend_report when declustering fails.
    if (io_error e = extract_datasheet_points(sheet_cells_of(sheet), o.x_column, o.y_column, o.z_column, control_points, extents, program_run_context()))
        return e;
    // Both show their own failure.
    if (!decluster_points(control_points, read_decluster_switch_options(), program_run_context()) || !trend_report())
        return told_failure();
    open_report(project_report_folder() + "TRENDREP.TXT");
    return {};
}

void register_point_volume_routines()
{
    namespace R = routine;
    register_routine(R::ez_volume, [](const ez_volume_options& options, datasheet_grid& sheet, run_context& context) {
        return run_ez_volume(options, &sheet, context);
    });
    register_routine(R::run_anomaly_map,
                     [](const anomaly_map_options& options, datasheet_grid& sheet, run_context& context) {
                         return run_anomaly_map(options, &sheet, context);
                     });
    // The context is left unnamed because run_trend_report works through program_run_context()
    // instead.
    register_routine(R::run_trend_report, [](const trend_report_options& options, datasheet_grid& sheet, run_context&) {
        return run_trend_report(options, &sheet);
    });
}
