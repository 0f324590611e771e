/*
 * Calculates reserves in two ways, from datasheet columns gridded in 2D and from a solid grade
 * model, and writes a text report of the steps. The 2D run grids thickness into grid_name, and its
 * filters then rewrite that same grid. The solid run turns grades into a 1/0 ore model in
 * boolean_model, filters it in place and reduces it to a thickness grid at the end. Both collect
 * their text in a report string that finish() writes out. Since a filter works on what the one
 * before it left, the order of the steps affects the result.
 */
#include "gridtools/reserves.h"

#include <filesystem>
#include <string>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "core/grid_object.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "gridding/node_interpolators.h"
#include "core/solid_model.h"
#include "gridtools/pit_extraction.h"
#include "gridtools/solid_operations.h"
#include "gridtools/trimap.h"
#include "gridtools/report_files.h"
#include "platform/safe_file_write.h"

reserves_services& reserves_hooks() { return layer_services<reserves_services>(); }

// With density conversion the mass comes first and the volume follows in brackets. A volume of
// 1000 with a density factor of 1.5 gives a mass of 1500, then the 1000 cubic units. The volume
// passed in must therefore not be converted already.
std::string report_units::volume_text(double volume) const
{
    const std::string cubic = format_real(decimals, volume) + " Cubic " + length_units;
    if (!density_conversion) return cubic;
    return format_real(decimals, volume * density_factor) + " " + mass_units + " (" + cubic + ")";
}

namespace {

// Text that already has the full width is returned unchanged, so a long label is never cut and
// only pushes its number to the right.
std::string dotted(std::string text, std::size_t width)
{
    if (text.size() < width) text.append(width - text.size(), '.');
    return text;
}

// Writes the report; false (told) when it cannot be written.
bool write_report(const std::string& file, const std::string& text, run_context& context)
{
    // An empty string from write_file_safely means success; otherwise the string is the reason,
    // which goes into the message.
    const std::string failure = write_file_safely(file, text);
    if (failure.empty()) return true;
    context.error("Cannot create file \"" + file + "\". " + failure);
    return false;
}

} // namespace

std::string reserves_parameter_line(const std::string& label, int width, const std::string& number)
{
    // The width covers the indent, the label and the blank after it, but not the number. Label "X"
    // with width 8 makes five characters, gets three dots, and then a blank and the number follow.
    return dotted("   " + label + " ", std::size_t(width)) + " " + number;
}

bool ignore_missing_polygon(const std::string& file)
{
    // Unattended, the run stops: reserves are never reported without the
    // clipping that the settings ask for.
    return message_dialog(dialog_kind::warning,
                          "Unable to locate " + file + " polygon file.  " +
                              "To continue the calculation (without polygon clipping) select the Ignore option below.",
                          dialog_button::abort | dialog_button::ignore, dialog_result::abort) == dialog_result::ignore;
}

// ---- RESERVES_2D ----

grid_reserves_object::grid_reserves_object(const grid_reserves_options& options, datasheet_grid* grid,
                                           run_context& context)
    : grid_reserves_options(options), sheet(grid), context_(context)
{
}

void grid_reserves_object::line(const std::string& text)
{
    report += text;
    report += '\n';
}

void grid_reserves_object::length_line(const std::string& label, double value)
{
    line(reserves_parameter_line(label, 48, format_real(units.decimals, value)) + " " + units.length_units);
}

// Adds the statistics of grid_name as it stands on disk, so it has to be called after a filter has
// written its result. Without a report it does nothing and returns true. False means the
// statistics could not be read and the error has been told, so the caller only has to clean up and
// stop.
bool grid_reserves_object::grid_block(const std::string& title)
{
    if (!create_report) return true;
    const io_result<grid_statistics> stats = grid_file_statistics(grid_name);
    if (stats.error) {
        context_.error(stats.error);
        return false;
    }
    const grid_statistics& s = stats.value;
    // The verbose form ends the title with a colon because an underline and details follow. The
    // short form pads it with dots to 45 characters, which lines the volumes up in one column over
    // the steps.
    const std::string head = (verbose_report ? title + ":" : dotted(title + " ", 45)) + " " +
                             units.volume_text(s.volume);
    line(head);
    if (!verbose_report) return true;
    const int d = units.decimals;
    const auto value = [&](const char* label, double v) {
        line(std::string(label) + format_real(d, v) + " " + units.length_units);
    };
    // Built from the finished heading, so the underline matches its length whatever the title and
    // the volume text are.
    line(std::string(head.size(), '-'));
    value("   Minimum node value ....... ", s.zmin);
    value("   Minimum node value > 0 ... ", s.smallest_positive);
    value("   Maximum node value ....... ", s.zmax);
    value("   Mean node value .......... ", s.mean);
    value("   Sum of all node values ... ", s.sum);
    value("   Standard Deviation ....... ", s.standard_deviation);
    line("   Null nodes ............... " + int_to_text(s.null_count));
    line("");
    return true;
}

// X, Y and the column into control_points, declustered, gridded into the
// output over the run's gridding dimensions; false when the column gave
// no points (shown) or the gridding failed.
bool grid_reserves_object::grid_column(int value_column, const std::string& output)
{
    // Filled because the extraction asks for it, then dropped: the extents of this column must not
    // alter the grid, whose dimensions were fixed from the thickness points.
    point_extents extents;
    if (io_error e = extract_datasheet_points(sheet_cells_of(sheet), x_column, y_column, value_column, control_points, extents, context_)) {
        context_.error(e);
        return false;
    }
    decluster_points(control_points, gridding.decluster, context_);
    // Using dims_ gives the new grid the same nodes as grid_name, which the node by node grid math
    // in run() depends on. The points must be extracted and declustered before this call, as it is
    // not given a point list.
    return make_grid(output, dims_, gridding, context_);
}

// The distance from every node of the gridding dimensions to the nearest
// point of the X, Y and thickness columns.
bool grid_reserves_object::distance_grid(const std::string& output)
{
    // The thickness column is extracted again because grid_column() may have put the points of an
    // overburden or attribute column into control_points in the meantime.
    point_extents extents;
    if (io_error e = extract_datasheet_points(sheet_cells_of(sheet), x_column, y_column, thickness_column, control_points, extents, context_)) {
        context_.error(e);
        return false;
    }
    decluster_points(control_points, gridding.decluster, context_);
    const grid_dimensions& g = dims_;
    // Copies the run's dimensions so that the distances fall on the nodes of grid_name and can be
    // compared with it node by node.
    grid_geometry geometry;
    geometry.ncols = g.ncols, geometry.nrows = g.nrows;
    geometry.xmin = g.xmin, geometry.ymin = g.ymin;
    geometry.xspacing = g.xspacing, geometry.yspacing = g.yspacing;
    if (io_error e = grid_by_distance_to_point(output, geometry)) {
        context_.error(e);
        return false;
    }
    return true;
}

// Ends the run on success and on failure alike. The temporary grids go first, even when no report
// is wanted, and names for which no file was ever made do no harm. The report holds whatever was
// collected so far; it is opened only if show is set and the file could be written.
void grid_reserves_object::finish(bool show)
{
    for (const std::string& t : temp_) remove_file_quietly(t);
    if (!create_report) return;
    // The name is fixed, so each run replaces the previous report. The solid run uses the same
    // name.
    report_file = user_folder + "Untitled.Txt";
    if (write_report(report_file, report, context_) && show) open_report(report_file);
}

// Grids the thickness, applies the enabled filters to that grid, classifies it by distance,
// converts it to mass and maps it. From the first extraction on, every exit goes through finish(),
// which removes the temporary grids. A false result means that the run stopped early.
bool grid_reserves_object::run()
{
    for (int n = 0; n < 4; ++n) temp_[n] = make_temp_file_name("RGR" + std::to_string(n + 1));
    const datasheet_cells cells = sheet_cells_of(sheet);
    // Row 0 of an attribute's column supplies the name used in the report. Without cell access the
    // names are empty, but the filters still work, since they go by column number.
    for (int n = 0; n < 5; ++n) title[n] = cells.cell ? cells.cell(attribute[n].column, 0) : std::string();
    const int d = units.decimals;
    // For errors that have not been told yet. Where a helper has already reported its own error,
    // the code calls finish(false) directly, so the user does not see the message twice.
    const auto fail = [this](const io_error& e) {
        context_.error(e);
        finish(false);
        return false;
    };

    point_extents extents;
    if (io_error e = extract_datasheet_points(cells, x_column, y_column, thickness_column, control_points, extents, context_)) return fail(e);

    if (create_report) {
        line("Orvane 2D Volumetric Report");
        line("----------------------------");
        line("");
        if (verbose_report) {
            if (thickness_filter) length_line("Minimum acceptable thickness", thickness_cutoff);
            if (stripping_filter)
                line(reserves_parameter_line("Maximum acceptable stripping ratio", 48, format_real(d, stripping_cutoff)));
            for (int n = 0; n < 5; ++n)
                if (attribute[n].filter) {
                    line(reserves_parameter_line("Minimum acceptable " + title[n], 48, format_real(d, attribute[n].min)));
                    line(reserves_parameter_line("Maximum acceptable " + title[n], 48, format_real(d, attribute[n].max)));
                }
            if (distance_filter) length_line("Minimum acceptable distance from drill hole", distance_cutoff);
            if (distance_report) {
                length_line("\"Proven Reserves\" cutoff distance", proven_distance);
                length_line("\"Probable Reserves\" cutoff distance", probable_distance);
                length_line("\"Inferred Reserves\" cutoff distance", inferred_distance);
            }
            if (polyclip) {
                line("");
                line("   Polygon clipping based on vertices within " + polygon_file + " file.");
            }
            line("");
            line("Raw Data (XYZ Input)");
            line("--------------------");
            line("");
            length_line("X-Minimum (western-most coordinate)", extents.xmin);
            length_line("X-Maximum (eastern-most coordinate)", extents.xmax);
            length_line("Y-Minimum (southern-most coordinate)", extents.ymin);
            length_line("Y-Maximum (northern-most coordinate)", extents.ymax);
            length_line("Z-Minimum (minimum observed thickness)", extents.zmin);
            length_line("Z-Maximum (maximum observed thickness)", extents.zmax);
            line("");
        }
    }

    decluster_points(control_points, gridding.decluster, context_);
    // Working copies go into the call, so the extents of the raw data stay as they were read.
    double xmin = extents.xmin, xmax = extents.xmax, ymin = extents.ymin, ymax = extents.ymax;
    const std::optional<grid_dimensions> chosen =
        set_grid_dimensions(gridding.grid_size, context_, control_points, xmin, xmax, ymin, ymax);
    if (!chosen) {
        finish(false);
        return false;
    }
    const grid_dimensions& dims = *chosen;
    if (create_report && verbose_report) {
        line("Grid Dimensions");
        line("---------------");
        line("");
        length_line("X-Minimum (western-most node)", dims.xmin);
        length_line("X-Maximum (eastern-most node)", dims.xmax);
        length_line("X-Spacing (east/west node spacing)", dims.xspacing);
        length_line("Y-Minimum (southern-most node)", dims.ymin);
        length_line("Y-Maximum (northern-most node)", dims.ymax);
        length_line("Y-Spacing (north/south node spacing)", dims.yspacing);
        line("");
    }

    // Has to be set before the first make_grid, because grid_column() and distance_grid() also
    // take their nodes from dims_.
    dims_ = dims;
    if (!make_grid(grid_name, dims_, gridding, context_)) {
        finish(false);
        return false;
    }
    if (!grid_block("Initial Thickness Model")) return finish(false), false;

    if (thickness_filter) {
        // Sets nodes below the cutoff to 0 instead of removing them. With a cutoff of 2, a
        // thickness of 1.5 becomes 0 and one of 3 stays 3, so the node count and the grid's shape
        // do not change.
        range_filter f;
        f.lower = true;
        f.lower_cutoff = thickness_cutoff;
        f.lower_replacement = 0;
        if (io_error e = grid_range_filter(grid_name, grid_name, f)) return fail(e);
        if (!grid_block("After Applying Thickness Filter")) return finish(false), false;
    }

    const std::string& rgr1 = temp_[0];
    const std::string& rgr2 = temp_[1];
    const std::string& rgr3 = temp_[2];
    const std::string& rgr4 = temp_[3];
    // The first temporary grid serves twice: it holds the gridded overburden, and once the ratio
    // is in the second grid it is overwritten with the mask. If the overburden cannot be gridded,
    // the step is passed over and the run goes on.
    if (stripping_filter && grid_column(overburden_column, rgr1)) {
        if (io_error e = grid_grid_math(4, rgr1, grid_name, rgr2)) return fail(e);
        // Makes a mask of 1 where the ratio lies between 0 and the cutoff and 0 elsewhere.
        // Overburden 30 over thickness 5 is a ratio of 6; with a cutoff of 4 the mask is 0, and
        // the multiplication below turns that thickness into 0.
        if (io_error e = grid_boolean_filter(rgr2, rgr1, 0, stripping_cutoff)) return fail(e);
        if (io_error e = grid_grid_math(3, grid_name, rgr1, grid_name)) return fail(e);
        if (!grid_block("After Implementing Stripping Ratio Filter")) return finish(false), false;
    }

    // The attributes act together: each enabled one multiplies the grid by its own mask, so a node
    // keeps its thickness only if it is inside every range. One value out of range is enough to
    // make it 0.
    for (int n = 0; n < 5; ++n) {
        if (!attribute[n].filter || !grid_column(attribute[n].column, rgr1)) continue;
        if (io_error e = grid_boolean_filter(rgr1, rgr1, attribute[n].min, attribute[n].max)) return fail(e);
        if (io_error e = grid_grid_math(3, grid_name, rgr1, grid_name)) return fail(e);
        if (!grid_block("After Implementing " + title[n] + " Filter")) return finish(false), false;
    }

    if (polyclip) {
        if (std::filesystem::exists(polygon_file)) {
            if (io_error e = grid_polygon_clip(grid_name, grid_name, polygon_file, 2, 0, 0, "", "")) return fail(e);
            if (!grid_block("After Polygon Clipping")) return finish(false), false;
        } else if (!ignore_missing_polygon(polygon_file)) {
            // The user chose to stop, so the report is written as far as it got but not opened.
            // With Ignore the run carries on with the unclipped grid.
            finish(false);
            return false;
        }
    }

    if (distance_filter && distance_grid(rgr3)) {
        // The mask goes into the fourth temporary grid, leaving the distances in the third as they
        // are. Nodes between 0 and the cutoff away from a point keep their thickness.
        if (io_error e = grid_boolean_filter(rgr3, rgr4, 0, distance_cutoff)) return fail(e);
        if (io_error e = grid_grid_math(3, grid_name, rgr4, grid_name)) return fail(e);
        if (!grid_block("After Implementing Distance-Cutoff Filter")) return finish(false), false;
    }

    // The distances are made again here because the distance filter, which also makes them, may be
    // switched off. This step has to come before the conversion to mass below, since it needs
    // grid_name to hold thicknesses.
    if (create_report && distance_report && distance_grid(rgr3)) {
        const io_result<std::array<double, 4>> classes =
            grid_distance_qualification(grid_name, rgr3, proven_distance, probable_distance, inferred_distance);
        if (classes.error) return fail(classes.error);
        // The classes hold sums of node thickness, and one cell's area turns them into volumes. A
        // sum of 120 on a 10 by 10 spacing gives 12000, which volume_text() then converts to mass
        // if asked.
        const double area = dims.xspacing * dims.yspacing;
        line("");
        line("Distance-Qualified Reserves");
        line("---------------------------");
        line("");
        line("   Proven Reserves ..... " + units.volume_text(classes.value[0] * area));
        line("   Probable Reserves ... " + units.volume_text(classes.value[1] * area));
        line("   Inferred Reserves ... " + units.volume_text(classes.value[2] * area));
        line("   Unclassified ........ " + units.volume_text(classes.value[3] * area));
    }

    if (units.density_conversion) {
        context_.status("Converting node values from thicknesses to mass units ...");
        // Thickness times cell area times density factor gives the mass at each node: thickness 2
        // on a 10 by 10 spacing with a factor of 1.5 becomes 300. It overwrites grid_name, so any
        // step that needs thicknesses must stand above it.
        if (io_error e = grid_constant_math(3, grid_name, grid_name, units.density_factor * dims.xspacing * dims.yspacing))
            return fail(e);
    }

    const io_result<grid_z_range> range = scan_grid_z_range(grid_name);
    if (range.error) return fail(range.error);
    // A grid with the same value at every node has no contours to draw. Because the test is
    // negated, a range that is not a number also ends up here. The run still counts as successful
    // and its report is shown.
    if (!(range.value.zmax - range.value.zmin >= 1e-6)) {
        message_dialog(dialog_kind::error, "Sorry ... There is nothing to map (no reserves).", dialog_button::ok,
                       dialog_result::ok, std::nullopt, "ERROR: Nothing To Map");
    } else {
        grid_based_map_object map(map_source);
        map.z_min = range.value.zmin;
        map.z_max = range.value.zmax;
        if (map.confirm_contours(two_d_map != 0, context_)) {
            // The map options as the confirmation has left the intervals.
            grid_map_options o = read_map_options(two_d_map != 0, grid_name);
            // The symbols and labels come from the settings of this run and replace those in the
            // general map options.
            o.plot_symbols = plot_symbols;
            o.plot_labels = plot_labels;
            map.make_map(sheet, o, context_);
        }
    }
    finish(true);
    return true;
}

io_error run_reserves_2d(const grid_reserves_options& options, datasheet_grid& sheet, run_context& context)
{
    grid_reserves_object reserves(options, &sheet, context);
    // run() has already shown what went wrong, so the caller gets a failure marked as told and not
    // a second message.
    return reserves.run() ? io_error{} : told_failure();
}

// ---- IDATA_VOLUME ----

solid_reserves_object::solid_reserves_object(const solid_reserves_options& options, run_context& context)
    : solid_reserves_options(options), context_(&context)
{
}

void solid_reserves_object::line(const std::string& text)
{
    report += text;
    report += '\n';
}

// Kind 0 a count, 1 a length, 2 an area, 3 a volume.
void solid_reserves_object::parameter(const std::string& label, double value, int kind)
{
    static const char* const suffix[] = {"", " ", " Square ", " Cubic "};
    std::string text = reserves_parameter_line(label, 58, format_real(units.decimals, value));
    if (kind > 0) text += suffix[kind] + units.length_units;
    line(text);
}

// Loads the model from its file each time, because the filters write their results to disk and no
// copy is kept in memory. Like grid_block(), it returns true at once without a report, and false
// only after the error has been told.
bool solid_reserves_object::solid_block(const std::string& title, bool with_volume, const std::string& file)
{
    if (!create_report) return true;
    solid_model_object m;
    if (io_error e = m.load_from_file(file)) {
        context_->error(e);
        return false;
    }
    const solid_statistics s = solid_model_statistics(m, file, 1, *context_);
    const int d = units.decimals;
    std::string head = verbose_report ? title + ":" : dotted(title + " ", 61);
    // Left out for the original grade model, where the non-zero nodes are not yet an amount of
    // ore.
    if (with_volume) head += " " + units.volume_text(s.non_zero_volume);
    line(head);
    if (!verbose_report) return true;
    line(std::string(head.size(), '-'));
    line("");
    line("   Minimum node value ....... " + format_real(d, s.minimum));
    // A value above 1e26 is taken to mean that no node is greater than zero, as in a model with
    // all ore filtered out, and "n/a" is printed for it.
    line("   Minimum node value > 0 ... " + (s.minimum_above_zero > 1e26 ? std::string("n/a")
                                                                         : format_real(d, s.minimum_above_zero)));
    line("   Maximum node value ....... " + format_real(d, s.maximum));
    line("   Mean node value .......... " + format_real(d, s.mean));
    line("   Sum of all node values ... " + format_real(d, s.sum));
    line("   Non-zero nodes ........... " + int_to_text_grouped(s.non_zero_count));
    line("   Non-Zero Volume .......... " + format_real(d, s.non_zero_volume) + " Cubic " + units.length_units);
    line("   Null Voxels .............. " + int_to_text(s.null_count));
    line("");
    return true;
}

// There are no temporary files to remove here. The report is opened whenever it could be written,
// also after a run that stopped early, and then shows the steps up to that point.
void solid_reserves_object::finish()
{
    if (!create_report) return;
    report_file = user_folder + "Untitled.Txt";
    if (write_report(report_file, report, *context_)) open_report(report_file);
}

// Builds the ore model from the grades, filters it, and derives the thickness grid, the distance
// classes and the diagrams from the result. The blank name checks and the loading of the grade
// model come before anything is reported, so a failure there leaves no report file. Later failures
// go through finish().
bool solid_reserves_object::run()
{
    if (boolean_model.empty()) {
        context_->error(
                    "Error: The name of the solid model that is to be created is blank.  Please specify a name for "
                    "the solid model to be created and try again.");
        return false;
    }
    if (grid_name.empty()) {
        context_->error(
                    "Error: The name of the grid model that is to be created is blank.  Please specify a name for "
                    "the grid model to be created and try again.");
        return false;
    }
    // The I-Data samples that the distance filter and the distance
    // classes measure from; none when the extraction found nothing.
    std::vector<xyzg_point> samples;
    {
        const auto& extract = reserves_hooks().extract_idata_points;
        // A failed extraction may have left some points behind; clearing them keeps the distance
        // steps from measuring to an incomplete set.
        if (!extract || !extract(track, resample, resample_interval, samples)) samples.clear();
    }
    const int d = units.decimals;
    const auto fail = [this](const io_error& e) {
        context_->error(e);
        finish();
        return false;
    };

    solid_model_object grade;
    if (io_error e = grade.load_from_file(grade_model)) {
        context_->error(e);
        return false;
    }
    if (create_report && verbose_report) {
        const solid_model_object& m = grade;
        line("Model Dimensions");
        line("----------------");
        line("");
        parameter("X-Minimum (western-most node)", m.x_min, 1);
        parameter("X-Maximum (eastern-most node)", m.x_max, 1);
        parameter("X-Spacing (east/west node spacing)", m.x_spacing, 1);
        parameter("X-Nodes (east/west points)", m.nx, 0);
        parameter("Y-Minimum (southern-most node)", m.y_min, 1);
        parameter("Y-Maximum (northern-most node)", m.y_max, 1);
        parameter("Y-Spacing (north/south node spacing)", m.y_spacing, 1);
        parameter("Y-Nodes (north/south points)", m.ny, 0);
        parameter("Z-Minimum (lowest node)", m.z_min, 1);
        parameter("Z-Maximum (highest node)", m.z_max, 1);
        parameter("Z-Spacing (vertical)", m.z_spacing, 1);
        parameter("Z-Nodes (vertical points)", m.nz, 0);
        const double voxel = m.x_spacing * m.y_spacing * m.z_spacing;
        // Multiplied as doubles because node counts soon exceed a 32-bit integer: 2000 by 2000 by
        // 1000 nodes are already 4,000,000,000.
        const double total = double(m.nx) * double(m.ny) * double(m.nz);
        parameter("Voxel Volume", voxel, 3);
        parameter("Total Voxels", total, 0);
        parameter("Model Volume", voxel * total, 3);
        line("");
        if (!solid_block("Original Model Statistics", false, grade_model)) return finish(), false;
    }

    // Nodes with a grade from min_grade to max_grade become 1 and the others 0. The result goes to
    // boolean_model, so the grade model stays unchanged while all later filters read and rewrite
    // the new file.
    if (io_error e = solid_boolean_filter(grade_model, boolean_model, min_grade, max_grade, *context_)) return fail(e);
    if (!solid_block("Ore (1) vs Non-Ore (0) Statistics (" + format_real(d, min_grade) + " to " +
                         format_real(d, max_grade) + ")",
                     true, boolean_model))
        return finish(), false;

    // Lives outside the lambda so that it is shared by the filters below. They all use the same
    // surface grid, and one warning about its dimensions is enough.
    bool warned = false;
    // Runs one ore filter over boolean_model in place and reports the result. The surface grid is
    // used only if one is named. On false the error has been told and finish() has run, so the
    // callers below simply return.
    const auto ore_filter = [&](int mode, double cutoff, const std::string& title) {
        bool mismatch = false;
        if (io_error e = solid_ore_filter(boolean_model, boolean_model, mode, cutoff, !surface_grid.empty(),
                                          surface_grid, &mismatch, *context_))
            return fail(e);
        if (mismatch && !warned) {
            context_->warn("Solid and grid have different dimensions.");
            warned = true;
        }
        // finish() is called only when the block fails; after a success the report stays open for
        // the next step.
        return solid_block(title, true, boolean_model) || (finish(), false);
    };
    // Thin interburden is turned into ore before thin ore is removed, and the order matters. Two
    // ore zones of 3 with 0.5 between them join into one of 6.5, which passes a zone cutoff of 5;
    // the other way round, both would be lost as waste.
    if (interburden_filter &&
        !ore_filter(6, max_interbed_thickness,
                    "After Converting Thin (< " + format_real(6, max_interbed_thickness) + ") Interburden Units To Ore"))
        return false;
    if (zone_thickness_filter &&
        !ore_filter(4, waste_cutoff, "After Removing Thin (<= " + format_real(d, waste_cutoff) + ") Ore Zones To Waste"))
        return false;
    if (total_ore_filter &&
        !ore_filter(5, total_ore_filter_min,
                    "After Removing Ore Where Total Ore Thickness is less than " + format_real(d, total_ore_filter_min)))
        return false;
    // The mode is the method the user picked, unlike the fixed modes of the three filters above.
    // It comes after them, so the ratio is worked out on the ore that they have left.
    if (stripping_ratio_filter &&
        !ore_filter(stripping_ratio_method, max_stripping_ratio,
                    "After implementing " + format_real(6, max_stripping_ratio) +
                        ":1 overburden/interburden (stripping ratio) filter"))
        return false;

    if (polygon_clipping) {
        if (std::filesystem::exists(polygon_file)) {
            if (io_error e = solid_polygon_clip(boolean_model, boolean_model, polygon_file, false, *context_)) return fail(e);
            if (!solid_block("After Polygon Clipping", true, boolean_model)) return finish(), false;
        } else if (!ignore_missing_polygon(polygon_file)) {
            finish();
            return false;
        }
    }

    if (distance_filter) {
        // Uses the samples extracted at the start of the run, the same points that the distance
        // classes below measure from.
        if (io_error e = solid_distance_filter_points(samples, boolean_model, boolean_model, distance_cutoff, *context_))
            return fail(e);
        if (!solid_block("After distance (" + format_real(6, distance_cutoff) + ") filter", true, boolean_model))
            return finish(), false;
    }

    // Made only now, from the fully filtered model, so the grid needs no filtering of its own.
    if (io_error e = solid_ore_thickness_grid(boolean_model, grid_name, *context_)) return fail(e);

    if (units.density_conversion) {
        context_->status("Converting node values from thicknesses to mass units ...");
        // Loaded only for its node spacing, which gives the cell area. As in the 2D run, each
        // thickness is multiplied by that area and the density factor.
        solid_model_object ore;
        if (io_error e = ore.load_from_file(boolean_model)) return fail(e);
        if (io_error e = grid_constant_math(3, grid_name, grid_name,
                                            units.density_factor * ore.x_spacing * ore.y_spacing))
            return fail(e);
    }

    if (create_report && distance_qualifications) {
        const io_result<distance_reserves> r =
            solid_distance_reserves(samples, boolean_model, proven_distance, probable_distance, inferred_distance,
                                    *context_);
        if (r.error) return fail(r.error);
        line("");
        line("Distance-Qualified Reserves");
        line("---------------------------");
        line("");
        line("   Proven Reserves ..... " + units.volume_text(r.value.proven));
        line("   Probable Reserves ... " + units.volume_text(r.value.probable));
        line("   Inferred Reserves ... " + units.volume_text(r.value.inferred));
        line("   Unclassified ........ " + units.volume_text(r.value.unclassified));
        line("");
        line("   Proven Reserve Cutoff Distance ..... " + format_real(d, proven_distance) + " " + units.length_units);
        line("   Probable Reserve Cutoff Distance ... " + format_real(d, probable_distance) + " " + units.length_units);
        line("   Inferred Reserve Cutoff Distance ... " + format_real(d, inferred_distance) + " " + units.length_units);
    }

    if (create_diagram) show_grid_map(sheet, two_d_map != 0, grid_name);
    if (include_block_diagram) {
        ore_scene_request request;
        request.model_file = boolean_model;
        request.voxel_style = voxel_style;
        // A failed scene is told but does not fail the run, since the models and the grid are
        // finished by then. The report is still written.
        if (io_error e = show_ore_scene(request)) context_->error(e);
    }
    finish();
    return true;
}

io_error run_idata_volume(const solid_reserves_options& options, datasheet_grid& sheet, int track,
                          const std::string& model, run_context& context)
{
    solid_reserves_object reserves(options, context);
    // The constructor takes only the options and the context. The sheet, the track and the grade
    // model must be set before run(), which reads all three.
    reserves.sheet = &sheet;
    reserves.track = track;
    reserves.grade_model = model;
    return reserves.run() ? io_error{} : told_failure();
}
