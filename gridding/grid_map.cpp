/*
 * Turns a grid model into a 2D diagram or a 3D surface scene, first making the grid from datasheet
 * or ASCII points when asked. run_grid_map is the full command: it checks the request, finds the z
 * range, has the intervals confirmed, makes the grid and calls make_map, while show_grid_map takes
 * a shorter path for a grid file that already exists. The z range must be in the map object before
 * confirm_contours and make_map, because both work from it. Extracted points travel from step to
 * step in the shared control_points. Several layers are reached through hooks, and an unfilled
 * hook leaves its layer out without failing the map.
 */
#include "gridding/grid_map.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/loaded_grid_scope.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map_options.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

// Returns a reference, so hooks are filled in place. Any of them may be empty, which is why the
// code below tests a hook before calling it.
grid_map_services& grid_map_hooks() { return layer_services<grid_map_services>(); }

io_error write_grid_map_surface(const grid_map_surface& s)
{
    v3d_object scene;
    g_scene_writer = &scene;
    grid_surface_element e;
    e.name = s.name;
    e.grid_file = s.grid_file;
    e.flat = s.flat;
    e.elevation = s.flat_elevation;
    e.boolean_colours = s.boolean_colours;
    e.false_colour = s.false_colour;
    e.true_colour = s.true_colour;
    e.fill_code = s.fill_code;
    e.scheme_code = s.scheme_code;
    e.colour_table_file = s.colour_table_file;
    e.colour1 = s.colour;
    e.minimum = s.z_min;
    e.maximum = s.z_max;
    e.skirt = s.skirt;
    e.perimeter = s.perimeter;
    const io_error written = scene.write_grid_surface(e);
    // The scene is finished even when writing the surface failed. If both steps fail, the error of
    // the first one is returned, since it is the likelier cause.
    const io_error finished = scene.finish();
    return written ? written : finished;
}

namespace {

const char* const nothing_to_do_text =
    "Sorry ... You must either elect to create a grid model \rand/or a diagram.\r\r"
    "The menu is currently configured to do neither so \rthere is nothing for the program to do.";
const char* const missing_grid_text =
    "Diagram cannot be created because specified\rgrid model does not exist. Solutions;\r\r"
    "- Change grid model name.\r\r- Activate \"Create Grid Model\" option.\r\r"
    "- Disable map options that require grid models\r    (e.g. contouring, cellmaps, 3D diagrams).";
const char* const blank_name_text = "Error: The grid model name is blank.  Please specify a file name and try again.";
const char* const flat_grid_text = "Error: Nothing to map (surface is horizontal plane).";

// A layer whose hook the program did not fill: said on the status line
// when the layer decides itself whether to draw, in a message when the
// user asked for it.
void layer_not_available(const char* layer, bool asked_for, run_context& context)
{
    const std::string text = std::string(layer) + " is not available in this build.";
    if (asked_for)
        context.warn(text);
    else
        context.status(text);
}

} // namespace

namespace {

// The points of the datasheet grid (without one, the utilities datasheet)
// into control_points.
io_error extract_sheet_points(datasheet_grid* sheet, int x_column, int y_column, int z_column,
                              point_extents& extents, run_context& context)
{
    if (sheet)
        return extract_datasheet_points(cells_of_sheet(*sheet), x_column, y_column, z_column, control_points, extents, context);
    return extract_datasheet_points(x_column, y_column, z_column, control_points, extents, context);
}

} // namespace

grid_based_map_object::grid_based_map_object() : grid_based_map_object(read_gridmap_source_options()) {}

// Takes over the point source and the layer switches only. z_min and z_max do not come from the
// options: the caller sets them before confirm_contours or make_map.
grid_based_map_object::grid_based_map_object(const gridmap_options& o)
    : datagrid_based(o.datagrid_based), x_column(o.x_column), y_column(o.y_column), z_column(o.z_column),
      ascii_file(o.ascii_file), ascii_x_column(o.ascii_x_column), ascii_y_column(o.ascii_y_column),
      ascii_z_column(o.ascii_z_column), ascii_delimiter(o.ascii_delimiter), create_diagram(o.create_diagram),
      include_colorfill(o.map.include_colorfill), include_contours(o.map.include_contours)
{
}

// Without a diagram there is nothing to confirm, so the answer is yes. Otherwise the current layer
// switches go into a copy, which leaves this const object with the switches it was built with, and
// the other overload decides.
bool grid_based_map_object::confirm_contours(bool two_d) const
{
    if (!create_diagram) return true;
    // The layer switches as the settings have them now.
    grid_based_map_object map = *this;
    const grid_map_options switches = read_map_layer_switches();
    map.include_colorfill = switches.include_colorfill;
    map.include_contours = switches.include_contours;
    return map.confirm_contours(two_d, program_run_context());
}

bool grid_based_map_object::confirm_contours(bool two_d, run_context& context) const
{
    if (!create_diagram) return true;
    // In 2D either the colour fill or the contours need intervals. The 3D path of make_map draws
    // no contour lines, so there only the colour fill counts; a 3D map with contours on and fill
    // off returns true without asking.
    if (!(two_d ? include_colorfill || include_contours : include_colorfill)) return true;
    const auto& confirm = grid_map_hooks().confirm_intervals;
    // A missing hook counts as confirmed. Returning false here would look like a cancel to the
    // callers, and no map would be drawn.
    if (!confirm) {
        layer_not_available("The contour interval confirmation", false, context);
        return true;
    }
    return confirm(z_min, z_max);
}

// Extracts the points, declusters them, settles the dimensions and writes the grid to output_file,
// stopping with false at the first step that fails. A non-null extracted says that control_points
// already holds the points and gives their extents, so the caller must not touch control_points
// between its own extraction and this call.
bool grid_based_map_object::grid_source_points(datasheet_grid* sheet, const std::string& output_file,
                                               const point_extents* extracted, const gridding_context& gridding,
                                               run_context& context) const
{
    point_extents extents;
    if (extracted) {
        extents = *extracted;
    } else if (const io_error e =
                   datagrid_based ? extract_sheet_points(sheet, x_column, y_column, z_column, extents, context)
                                  : extract_ascii_points(ascii_file, ascii_x_column, ascii_y_column, ascii_z_column,
                                                         ascii_delimiter, control_points, extents, context)) {
        context.error(e);
        return false;
    }
    // Has to come before set_grid_dimensions and make_grid, which work on the declustered points.
    // The extents passed on below are still those of the extraction; they are not computed again.
    if (!decluster_points(control_points, gridding.decluster, context)) return false;
    const std::optional<grid_dimensions> dims = set_grid_dimensions(
        gridding.grid_size, context, control_points, extents.xmin, extents.xmax, extents.ymin, extents.ymax);
    if (!dims) return false;
    if (!make_grid(output_file, *dims, gridding, context)) return false;
    return true;
}

// Writes the layers in a fixed order, background first and legend last. A false from the colour
// fill, contour, cell map or point hook ends the drawing at once, and make_map then finishes the
// partly drawn plot as a failed one. The background and fault layers cannot fail the map.
bool grid_based_map_object::draw_map_layers(g_object& plot, datasheet_grid* sheet, const grid_map_options& o,
                                            run_context& context) const
{
    const grid_map_services& hooks = grid_map_hooks();
    // 1. The background picture.
    if (hooks.background)
        hooks.background(plot);
    else
        layer_not_available("The background layer", false, context);
    // 2. The colour fill over the map's z range.
    if (o.include_colorfill) {
        if (!hooks.colour_fill) {
            layer_not_available("The colour fill layer", true, context);
        } else if (!hooks.colour_fill(o.grid_file, plot, z_min, z_max)) {
            context.error("colorfill failed");
            return false;
        }
    }
    // 3. The contour lines.
    if (o.include_contours) {
        if (!hooks.contours) {
            layer_not_available("The contour layer", true, context);
        } else {
            const io_result<bool> traced = hooks.contours(o.grid_file, plot);
            // Contouring can fail in two ways: with an error of its own, which is reported first,
            // or with a plain false value. Both then give the general message, so the first way
            // produces two messages.
            if (!traced.ok()) context.error(traced.error);
            if (!traced.ok() || !traced.value) {
                context.error("contouring failed");
                return false;
            }
        }
    }
    // 4. The faults; a grid without faults leaves the map as it is.
    if (o.include_faults) {
        if (hooks.fault_map)
            hooks.fault_map(o.grid_file, plot);
        else
            layer_not_available("The fault layer", true, context);
    }
    // 5. The node values (CELLMAP INCLUDE decides); an abort fails the map.
    if (hooks.cell_map) {
        if (!hooks.cell_map(o.grid_file, plot)) return false;
    } else {
        layer_not_available("The cell map layer", false, context);
    }
    // 6. The datasheet's points.
    if (o.plot_symbols || o.plot_labels) {
        // This layer needs the datasheet itself as well as its hook. Without either one the
        // message is shown and the map goes on to its border.
        if (!hooks.point_layer || !sheet) {
            layer_not_available("The point layer", true, context);
        } else if (!hooks.point_layer(*sheet, plot, x_column, y_column)) {
            return false;
        }
    }
    // 7. The border, 8. the legend of the colour fill.
    plot.write_map_border();
    // The legend's options are read here, after the intervals were
    // confirmed: the confirmation stores the colour interval it settled on.
    if (o.include_colorfill && o.legend_active)
        write_map_color_legend(plot, z_min, z_max, read_map_color_legend_options());
    return true;
}

bool grid_based_map_object::make_map(datasheet_grid* sheet, const grid_map_options& o) const
{
    return make_map(sheet, o, program_run_context());
}

// True means that nothing went wrong, which includes the case where no diagram was wanted and
// nothing was drawn. A 2D map is built layer by layer on a plot; a 3D map is a single surface
// handed to write_grid_map_surface.
bool grid_based_map_object::make_map(datasheet_grid* sheet, const grid_map_options& o, run_context& context) const
{
    if (!create_diagram) return true;
    if (o.two_d) {
        // Held by pointer so that construction can sit inside the try block while the plot lives
        // on after it. Only an exception from the constructor is caught here; one thrown by a
        // layer passes on to the caller.
        std::unique_ptr<diagram_object> plot;
        try {
            plot = std::make_unique<diagram_object>(1, "GridMap");
        } catch (const std::exception& e) {
            context.error(std::string(e.what()));
            return false;
        }
        const bool drawn = draw_map_layers(*plot, sheet, o, context);
        if (drawn)
            plot->finish(true, true, 1.0);
        else
            plot->finish(false, false, 1.0);
        return drawn;
    }
    // Only the fields assigned below come from the map. The others, such as the colour table file
    // and the perimeter, keep the values grid_map_surface starts with.
    grid_map_surface s;
    s.name = "Surface";
    s.grid_file = o.grid_file;
    s.z_min = z_min;
    s.z_max = z_max;
    s.skirt = o.skirt;
    s.flat = o.flat_surface;
    s.flat_elevation = o.flat_surface_elevation;
    s.boolean_colours = o.boolean_colors;
    s.false_colour = o.boolean_false_color;
    s.true_colour = o.boolean_true_color;
    const io_error written = write_grid_map_surface(s);
    // Called after a successful write too, so this overload of error has to accept an io_error
    // that holds no error.
    context.error(written);
    return !written;
}

colour_scale_fields colorfill_scale(double z_min, double z_max, const colorfill_scale_options& o)
{
    colour_scale_fields scale;
    scale.ColorScheme = o.color_scheme;
    scale.TableName = o.table;
    scale.TrueColor = o.true_color;
    scale.FalseColor = o.false_color;
    scale.ContourInterval = o.contour_interval;
    scale.ZMin = z_min;
    scale.ZMax = z_max;
    return scale;
}

// Reads the stored options at the time of the call, so a scale wanted with newly confirmed
// intervals must be asked for after the confirmation.
colour_scale_fields colorfill_scale(double z_min, double z_max)
{
    return colorfill_scale(z_min, z_max, read_colorfill_scale_options());
}

void write_map_color_legend(g_object& plot, double z_min, double z_max, const map_color_legend_options& o)
{
    // Size and offsets are relative to the plot's extent, so the legend keeps its proportion to
    // the map whatever the map's coordinates are.
    const plot_rect box = plot.extent_box_percent(o.width, o.height, o.x_offset, o.y_offset);
    plot_color_legend_payload legend;
    legend.layer = -1;
    legend.x_min = box.x_min;
    legend.y_min = box.y_min;
    legend.x_max = box.x_max;
    legend.y_max = box.y_max;
    legend.BorderLtype = o.border_ltype;
    legend.PlotTitle = o.plot_title;
    legend.Title = o.title;
    legend.TitleWidth = o.title_width;
    legend.TitleHeight = o.title_height;
    legend.CellWidth = o.cell_width;
    legend.CellSpacing = o.cell_spacing;
    legend.LeftMargin = o.left_margin;
    legend.CenterMargin = o.center_margin;
    legend.RightMargin = o.right_margin;
    legend.PlotRectangles = o.plot_outlines;
    legend.RectangleLtype = o.outline_ltype;
    legend.PlotTicks = o.plot_ticks;
    legend.TickLtype = o.tick_ltype;
    legend.ManualDecimals = o.manual_decimals;
    legend.Decimals = o.decimals;
    legend.PlotBorder = o.plot_border;
    // These fill settings and the z range below must be the ones the colour fill was drawn with,
    // or the legend's colours would not match the map.
    legend.ColorScheme = o.fill.color_scheme;
    legend.ContourInterval = o.fill.contour_interval;
    legend.FalseColor = o.fill.false_color;
    legend.TrueColor = o.fill.true_color;
    legend.TableName = o.fill.table;
    legend.ZMin = z_min;
    legend.ZMax = z_max;
    plot.write_color_legend(legend, true);
}

void write_map_color_legend(g_object& plot, double z_min, double z_max)
{
    write_map_color_legend(plot, z_min, z_max, read_map_color_legend_options());
}

void show_map_error(const std::string& message) { show_map_error(message, program_run_context()); }

// The message becomes the diagram: a plot holding only the text takes the place of the map. If
// that plot cannot be made or finished, the exception's text is reported through the context
// instead.
void show_map_error(const std::string& message, run_context& context)
{
    try {
        diagram_object plot(1, "MAP");
        plot.write_message(message);
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        context.error(std::string(e.what()));
    }
}

void show_grid_map(datasheet_grid* sheet, bool two_d, const std::string& grid_file)
{
    show_grid_map(sheet, read_map_options(two_d, grid_file), read_regular_intervals(), program_run_context());
}

// False means that the grid could not be read or the map failed. A flat grid and a cancelled
// confirmation both return true, as they are dealt with here. The options are taken by value
// because the point switches are changed below.
bool show_grid_map(datasheet_grid* sheet, grid_map_options o, bool regular_intervals, run_context& context)
{
    const std::string& grid_file = o.grid_file;
    const bool two_d = o.two_d;
    // The file is read once for the range and every layer.
    const loaded_grid_scope read_once(grid_file);
    const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
    if (!range.ok()) {
        // Nothing to map: the grid cannot be read.
        context.error(range.error);
        return false;
    }
    // A grid from 100 to 100.0000005 has a range of 5e-7, below 1e-6, and counts as flat; one from
    // 100 to 100.001 is mapped. 3D maps and boolean colours go on even with a flat grid.
    if (two_d && std::fabs(range.value.zmax - range.value.zmin) < 1e-6 && !o.boolean_colors) {
        show_map_error(flat_grid_text, context);
        return true;
    }
    gridmap_options source;
    source.map = o;
    // Needed because confirm_contours and make_map both return true at once, doing nothing, when
    // this is off.
    source.create_diagram = true;
    grid_based_map_object map(source);
    map.z_min = range.value.zmin;
    map.z_max = range.value.zmax;
    if (regular_intervals && !map.confirm_contours(two_d, context)) return true;
    // make_map reads the switches from the o it is given, not from the copy in source, so clearing
    // them here is enough. The point layer would also need the X and Y columns, which are not set
    // in source.
    o.plot_symbols = false;
    o.plot_labels = false;
    return map.make_map(sheet, o, context);
}

// False means that an error ended the command; true covers a finished map and a cancel by the
// user. The intervals are confirmed before the grid is made, so a cancel leaves no new grid file
// behind.
bool run_grid_map(datasheet_grid* sheet, const gridmap_options& options, run_context& context)
{
    const int method = options.method;
    const bool datagrid_based = options.datagrid_based;
    const int x_column = options.x_column, y_column = options.y_column, z_column = options.z_column;
    const bool create_diagram = options.create_diagram;
    const bool two_d = options.two_d;
    const bool create_new_grid = options.create_new_grid;
    const std::string& grid_file = options.grid_file();
    const grid_map_options& o = options.map;

    // 1. Something to do.
    if (!create_new_grid && !create_diagram) {
        context.error(nothing_to_do_text);
        return false;
    }
    // 2. An existing grid that a 3D map, a colour fill or contours need.
    std::error_code ec;
    if (!create_new_grid && !std::filesystem::exists(grid_file, ec) &&
        (!two_d || o.include_colorfill || o.include_contours)) {
        context.error(missing_grid_text);
        return false;
    }
    // 3. The grid file's folder (a bare name lies in the current folder).
    const std::filesystem::path folder = std::filesystem::path(grid_file).parent_path();
    // For "models/top.grd" the folder "models" must exist; for "top.grd" the parent path is empty
    // and the test is skipped. A blank name passes here for the same reason and is caught in step
    // 6.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        context.error("The output model's path [" + grid_file + "] is invalid.");
        return false;
    }
    // 4. The map's z range.
    // An existing grid file is read once for the range and every layer.
    const loaded_grid_scope read_once(grid_file);
    double z_min = 1e27, z_max = -1e27;
    point_extents source_extents;
    // Becomes true only when the points read for the z range can also serve the grid. It stays
    // false for method 12, which reads no points in this step, so grid_source_points extracts them
    // itself.
    bool source_read = false;
    if (!create_new_grid) {
        // A missing grid (a 2D map without fill or contours) keeps the
        // empty range; the layers that load it say so. A grid that is
        // there but cannot be read (cut short, damaged) ends the command
        // with the reader's message, which names the file.
        if (std::filesystem::exists(grid_file, ec)) {
            const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
            if (!range.ok()) {
                context.error(range.error);
                return false;
            }
            z_min = range.value.zmin;
            z_max = range.value.zmax;
        }
    } else if (method == 12) {
        // Point density grids count points per cell.
        z_min = 0;
        z_max = 5;
    } else {
        // Without contours or colour fill the sheet is read with -1 in place of its Z column. With
        // z_column 3 that makes z_read differ from it, source_read stays false and
        // grid_source_points reads the sheet again with column 3. ASCII points are read with their
        // Z column either way, so they can be reused.
        const int z_read = o.include_contours || o.include_colorfill ? z_column : -1;
        const io_error extracted =
            datagrid_based ? extract_sheet_points(sheet, x_column, y_column, z_read, source_extents, context)
                           : extract_ascii_points(options.ascii_file, options.ascii_x_column, options.ascii_y_column,
                                                  options.ascii_z_column, options.ascii_delimiter, control_points, source_extents,
                                                  context);
        if (extracted) {
            context.error(extracted);
            return false;
        }
        z_min = source_extents.zmin;
        z_max = source_extents.zmax;
        // The points read for the range are those the grid is made of
        // unless the sheet's Z column was left out for the range alone.
        source_read = !datagrid_based || z_read == z_column;
    }
    // 5. The intervals for that range; a cancel ends the command.
    grid_based_map_object map(options);
    map.z_min = z_min;
    map.z_max = z_max;
    // Returns true because a cancel is not an error.
    if (!map.confirm_contours(two_d, context)) return true;
    // 6. A name to write or read.
    if (grid_file.empty()) {
        context.error(blank_name_text);
        return false;
    }
    // 7. The new grid, 8. the map.
    if (create_new_grid &&
        !map.grid_source_points(sheet, grid_file, source_read ? &source_extents : nullptr, options.gridding, context))
        return false;
    // For a new grid the map keeps the range of step 4, that of the source points or 0 to 5 for
    // method 12; the finished grid is not scanned for its own range.
    return map.make_map(sheet, o, context);
}
