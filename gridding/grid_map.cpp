#include "gridding/grid_map.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/loaded_grid_scope.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/control_points.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "plotfile/diagram_writer.h"
#include "scene/scene_writer.h"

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
void layer_not_available(const char* layer, bool asked_for)
{
    const std::string text = std::string(layer) + " is not available in this build.";
    if (asked_for)
        message_box(dialog_kind::warning, text);
    else
        status_message(text);
}

} // namespace

// The map options that both entries read.
grid_map_options read_map_options(bool two_d, const std::string& grid_file)
{
    grid_map_options o;
    o.two_d = two_d;
    o.grid_file = grid_file;
    o.include_colorfill = read_setting_boolean("COLORFILL", "INCLUDE_COLORFILL");
    o.include_contours = read_setting_boolean("CONTOURS", "INCLUDE_CONTOURS");
    o.flat_surface = read_setting_boolean("GRIDMAP", "FLAT_SURFACE");
    o.flat_surface_elevation = read_setting_real("GRIDMAP", "FLAT_SURFACE_ELEVATION");
    o.boolean_colors = read_setting_boolean("GRIDMAP", "BOOLEAN_COLORS");
    o.boolean_false_color = read_setting_integer("GRIDMAP", "BOOLEAN_FALSE_COLOR");
    o.boolean_true_color = read_setting_integer("GRIDMAP", "BOOLEAN_TRUE_COLOR");
    o.skirt = read_setting_boolean("GRIDMAP", "SKIRT");
    o.legend_active = read_setting_boolean("2D_COLOR_LEGEND", "ACTIVE");
    o.include_faults = read_setting_boolean("FAULTMAP", "INCLUDE");
    return o;
}

namespace {

// The points of the datasheet grid (without one, the utilities datasheet)
// into control_points.
io_error extract_sheet_points(datasheet_grid* sheet, int x_column, int y_column, int z_column,
                              point_extents& extents)
{
    if (sheet) return extract_datasheet_points(cells_of_sheet(*sheet), x_column, y_column, z_column, extents);
    return extract_datasheet_points(x_column, y_column, z_column, extents);
}

} // namespace

grid_based_map_object::grid_based_map_object()
{
    datagrid_based = read_setting_boolean("GRIDMAP", "DATAGRID_BASED");
    x_column = read_setting_integer("MAP", "X_COLUMN");
    y_column = read_setting_integer("MAP", "Y_COLUMN");
    z_column = read_setting_integer("MAP", "Z_COLUMN");
    ascii_file = read_setting_string("GRIDMAP", "ASCII_FILE");
    ascii_x_column = read_setting_integer("GRIDMAP", "ASCII_X_COLUMN");
    ascii_y_column = read_setting_integer("GRIDMAP", "ASCII_Y_COLUMN");
    ascii_z_column = read_setting_integer("GRIDMAP", "ASCII_Z_COLUMN");
    ascii_delimiter = read_setting_integer("GRIDMAP", "ASCII_DELIMITER");
    create_diagram = read_setting_boolean("GRIDMAP", "CREATE_DIAGRAM");
}

bool grid_based_map_object::confirm_contours(bool two_d) const
{
    if (!create_diagram) return true;
    const bool colour_fill = read_setting_boolean("COLORFILL", "INCLUDE_COLORFILL");
    const bool contours = read_setting_boolean("CONTOURS", "INCLUDE_CONTOURS");
    if (!(two_d ? colour_fill || contours : colour_fill)) return true;
    const auto& confirm = grid_map_hooks().confirm_intervals;
    if (!confirm) {
        layer_not_available("The contour interval confirmation", false);
        return true;
    }
    return confirm(z_min, z_max);
}

bool grid_based_map_object::grid_source_points(datasheet_grid* sheet, const std::string& output_file,
                                               const point_extents* extracted) const
{
    point_extents extents;
    if (extracted) {
        extents = *extracted;
    } else if (const io_error e = datagrid_based ? extract_sheet_points(sheet, x_column, y_column, z_column, extents)
                                                 : extract_ascii_points(ascii_file, ascii_x_column, ascii_y_column,
                                                                        ascii_z_column, ascii_delimiter, extents)) {
        show_io_error(e);
        return false;
    }
    if (!decluster_points()) return false;
    if (!set_grid_dimensions(extents.xmin, extents.xmax, extents.ymin, extents.ymax)) return false;
    if (!make_grid(output_file)) return false;
    status_done();
    return true;
}

bool grid_based_map_object::draw_map_layers(g_object& plot, datasheet_grid* sheet,
                                            const grid_map_options& o) const
{
    const grid_map_services& hooks = grid_map_hooks();
    // 1. The background picture.
    if (hooks.background)
        hooks.background(plot);
    else
        layer_not_available("The background layer", false);
    // 2. The colour fill over the map's z range.
    if (o.include_colorfill) {
        if (!hooks.colour_fill) {
            layer_not_available("The colour fill layer", true);
        } else if (!hooks.colour_fill(o.grid_file, plot, z_min, z_max)) {
            message_box(dialog_kind::error, "colorfill failed");
            return false;
        }
    }
    // 3. The contour lines.
    if (o.include_contours) {
        if (!hooks.contours) {
            layer_not_available("The contour layer", true);
        } else {
            const io_result<bool> traced = hooks.contours(o.grid_file, plot);
            if (!traced.ok()) show_io_error(traced.error);
            if (!traced.ok() || !traced.value) {
                message_box(dialog_kind::error, "contouring failed");
                return false;
            }
        }
    }
    // 4. The faults; a grid without faults leaves the map as it is.
    if (o.include_faults) {
        if (hooks.fault_map)
            hooks.fault_map(o.grid_file, plot);
        else
            layer_not_available("The fault layer", true);
    }
    // 5. The node values (CELLMAP INCLUDE decides); an abort fails the map.
    if (hooks.cell_map) {
        if (!hooks.cell_map(o.grid_file, plot)) return false;
    } else {
        layer_not_available("The cell map layer", false);
    }
    // 6. The datasheet's points.
    if (o.plot_symbols || o.plot_labels) {
        if (!hooks.point_layer || !sheet) {
            layer_not_available("The point layer", true);
        } else if (!hooks.point_layer(*sheet, plot, x_column, y_column)) {
            return false;
        }
    }
    // 7. The border, 8. the legend of the colour fill.
    plot.write_map_border();
    if (o.include_colorfill && o.legend_active) write_map_color_legend(plot, z_min, z_max);
    return true;
}

bool grid_based_map_object::make_map(datasheet_grid* sheet, const grid_map_options& o) const
{
    if (!create_diagram) return true;
    if (o.two_d) {
        std::unique_ptr<diagram_object> plot;
        try {
            plot = std::make_unique<diagram_object>(1, "GridMap");
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
            return false;
        }
        const bool drawn = draw_map_layers(*plot, sheet, o);
        if (drawn)
            plot->finish(true, true, 1.0);
        else
            plot->finish(false, false, 1.0);
        return drawn;
    }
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
    if (written) {
        show_io_error(written);
        return false;
    }
    return true;
}

colour_scale_fields colorfill_scale(double z_min, double z_max)
{
    colour_scale_fields scale;
    scale.ColorScheme = read_setting_integer("COLORFILL", "COLOR_SCHEME");
    scale.TableName = read_setting_string("TABLES", "COLORFILL_TABLE");
    scale.TrueColor = read_setting_integer("COLORFILL", "TRUE_COLOR");
    scale.FalseColor = read_setting_integer("COLORFILL", "FALSE_COLOR");
    scale.ContourInterval = read_setting_real("COLORFILL", "CONTOUR_INTERVAL");
    scale.ZMin = z_min;
    scale.ZMax = z_max;
    return scale;
}

void write_map_color_legend(g_object& plot, double z_min, double z_max)
{
    const std::string s = "2D_COLOR_LEGEND";
    const plot_rect box = plot.extent_box_percent(read_setting_real(s, "WIDTH"), read_setting_real(s, "HEIGHT"),
                                                  read_setting_real(s, "X_OFFSET"), read_setting_real(s, "Y_OFFSET"));
    plot_color_legend_payload legend;
    legend.layer = -1;
    legend.x_min = box.x_min;
    legend.y_min = box.y_min;
    legend.x_max = box.x_max;
    legend.y_max = box.y_max;
    read_setting_line_type(s, "BORDER_LTYPE", legend.BorderLtype);
    legend.PlotTitle = read_setting_boolean(s, "PLOT_TITLE");
    legend.Title = read_setting_string(s, "TITLE");
    legend.TitleWidth = read_setting_real(s, "TITLE_WIDTH");
    legend.TitleHeight = read_setting_real(s, "TITLE_HEIGHT");
    legend.CellWidth = read_setting_real(s, "CELL_WIDTH");
    legend.CellSpacing = read_setting_real(s, "CELL_SPACING");
    legend.LeftMargin = read_setting_real(s, "LEFT_MARGIN");
    legend.CenterMargin = read_setting_real(s, "CENTER_MARGIN");
    legend.RightMargin = read_setting_real(s, "RIGHT_MARGIN");
    legend.PlotRectangles = read_setting_boolean(s, "PLOT_OUTLINES");
    read_setting_line_type(s, "OUTLINE_LTYPE", legend.RectangleLtype);
    legend.PlotTicks = read_setting_boolean(s, "PLOT_TICKS");
    read_setting_line_type(s, "TICK_LTYPE", legend.TickLtype);
    legend.ManualDecimals = read_setting_boolean(s, "MANUAL_DECIMALS");
    legend.Decimals = read_setting_integer(s, "DECIMALS");
    legend.PlotBorder = read_setting_boolean(s, "PLOT_BORDER");
    legend.ColorScheme = read_setting_integer("COLORFILL", "COLOR_SCHEME");
    legend.ContourInterval = read_setting_real("COLORFILL", "CONTOUR_INTERVAL");
    legend.FalseColor = read_setting_integer("COLORFILL", "FALSE_COLOR");
    legend.TrueColor = read_setting_integer("COLORFILL", "TRUE_COLOR");
    legend.TableName = read_setting_string("TABLES", "COLORFILL_TABLE");
    legend.ZMin = z_min;
    legend.ZMax = z_max;
    plot.write_color_legend(legend, true);
}

void show_map_error(const std::string& message)
{
    try {
        diagram_object plot(1, "MAP");
        plot.write_message(message);
        plot.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void show_grid_map(datasheet_grid* sheet, bool two_d, const std::string& grid_file)
{
    grid_map_options o = read_map_options(two_d, grid_file);
    const bool regular_intervals = read_setting_boolean("CONTOURS", "REGULAR_INTERVALS");
    // The file is read once for the range and every layer.
    const loaded_grid_scope read_once(grid_file);
    const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
    if (!range.ok()) {
        // Nothing to map: the grid cannot be read.
        show_io_error(range.error);
        return;
    }
    if (two_d && std::fabs(range.value.zmax - range.value.zmin) < 1e-6 && !o.boolean_colors) {
        show_map_error(flat_grid_text);
        return;
    }
    grid_based_map_object map;
    map.z_min = range.value.zmin;
    map.z_max = range.value.zmax;
    map.create_diagram = true;
    if (regular_intervals && !map.confirm_contours(two_d)) return;
    o.plot_symbols = false;
    o.plot_labels = false;
    map.make_map(sheet, o);
}

void run_grid_map(datasheet_grid* sheet)
{
    // 1. The options.
    const int method = read_setting_integer("GRIDDING", "METHOD");
    const bool datagrid_based = read_setting_boolean("GRIDMAP", "DATAGRID_BASED");
    const int x_column = read_setting_integer("MAP", "X_COLUMN");
    const int y_column = read_setting_integer("MAP", "Y_COLUMN");
    const int z_column = read_setting_integer("MAP", "Z_COLUMN");
    const std::string ascii_file = read_setting_string("GRIDMAP", "ASCII_FILE");
    const int ascii_x_column = read_setting_integer("GRIDMAP", "ASCII_X_COLUMN");
    const int ascii_y_column = read_setting_integer("GRIDMAP", "ASCII_Y_COLUMN");
    const int ascii_z_column = read_setting_integer("GRIDMAP", "ASCII_Z_COLUMN");
    const int ascii_delimiter = read_setting_integer("GRIDMAP", "ASCII_DELIMITER");
    const bool create_diagram = read_setting_boolean("GRIDMAP", "CREATE_DIAGRAM");
    const bool two_d = read_setting_boolean("GRIDMAP", "2D");
    const bool plot_symbols = read_setting_boolean("SYMAP", "PLOT_SYMBOLS");
    const bool plot_labels = read_setting_boolean("RADLAB", "PLOT_LABELS");
    const bool create_new_grid = read_setting_boolean("GRIDMAP", "CREATE_NEW_GRID");
    const std::string grid_file =
        read_setting_string("GRIDMAP", create_new_grid ? "NEW_GRID_NAME" : "OLD_GRID_NAME");
    grid_map_options o = read_map_options(two_d, grid_file);
    o.plot_symbols = plot_symbols;
    o.plot_labels = plot_labels;

    // 2. Something to do.
    if (!create_new_grid && !create_diagram) {
        message_box(dialog_kind::error, nothing_to_do_text);
        return;
    }
    // 3. An existing grid that a 3D map, a colour fill or contours need.
    std::error_code ec;
    if (!create_new_grid && !std::filesystem::exists(grid_file, ec) &&
        (!two_d || o.include_colorfill || o.include_contours)) {
        message_box(dialog_kind::error, missing_grid_text);
        return;
    }
    // 4. The grid file's folder (a bare name lies in the current folder).
    const std::filesystem::path folder = std::filesystem::path(grid_file).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        message_box(dialog_kind::error, "The output model's path [" + grid_file + "] is invalid.");
        return;
    }
    // 5. The map's z range.
    // An existing grid file is read once for the range and every layer.
    const loaded_grid_scope read_once(grid_file);
    double z_min = 1e27, z_max = -1e27;
    point_extents source_extents;
    bool source_read = false;
    if (!create_new_grid) {
        // A missing grid (a 2D map without fill or contours) keeps the
        // empty range; the layers that load it say so. A grid that is
        // there but cannot be read (cut short, damaged) ends the command
        // with the reader's message, which names the file.
        if (std::filesystem::exists(grid_file, ec)) {
            const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
            if (!range.ok()) {
                show_io_error(range.error);
                return;
            }
            z_min = range.value.zmin;
            z_max = range.value.zmax;
        }
    } else if (method == 12) {
        // Point density grids count points per cell.
        z_min = 0;
        z_max = 5;
    } else {
        const int z_read = o.include_contours || o.include_colorfill ? z_column : -1;
        const io_error extracted =
            datagrid_based ? extract_sheet_points(sheet, x_column, y_column, z_read, source_extents)
                           : extract_ascii_points(ascii_file, ascii_x_column, ascii_y_column, ascii_z_column,
                                                  ascii_delimiter, source_extents);
        if (extracted) {
            show_io_error(extracted);
            return;
        }
        z_min = source_extents.zmin;
        z_max = source_extents.zmax;
        // The points read for the range are those the grid is made of
        // unless the sheet's Z column was left out for the range alone.
        source_read = !datagrid_based || z_read == z_column;
    }
    // 6. The intervals for that range.
    grid_based_map_object map;
    map.z_min = z_min;
    map.z_max = z_max;
    if (!map.confirm_contours(two_d)) return;
    // 7. A name to write or read.
    if (grid_file.empty()) {
        message_box(dialog_kind::error, blank_name_text);
        return;
    }
    // 8. The new grid, 9. the map.
    if (create_new_grid && !map.grid_source_points(sheet, grid_file, source_read ? &source_extents : nullptr)) return;
    map.make_map(sheet, o);
}
