#pragma once
// The grid map maker: a grid model file turned into a 2D map in a new
// plot (background, colour fill, contours, faults, cell values, point
// symbols and labels, border and colour legend, in that order) or into a
// 3D grid surface in a scene. run_grid_map is the GRIDMAP command, which
// may grid datasheet columns or a point file first; show_grid_map is how
// every grid-producing command shows its result.
//
// The map layers and the point layer live in layers above this one; they
// are reached through grid_map_hooks(), which the map layers (gridtools)
// and the point layer (diagrams) fill at start-up. A layer whose hook is
// empty is left out with a message saying that it is not available in
// this build. The 3D surface goes straight to the scene writer.
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"
#include "core/style_records.h"
#include "plotfile/plot_format.h"

struct point_extents;

class datasheet_grid;
class g_object;

// A grid surface for the 3D scene: the group name, the grid, its z range
// and how it is drawn (the scene writer's grid surface element).
struct grid_map_surface {
    std::string name;
    std::string grid_file;
    double z_min = 0;
    double z_max = 0;
    bool skirt = false;
    bool flat = false;
    double flat_elevation = 0;
    bool boolean_colours = false;
    int32_t false_colour = 0;
    int32_t true_colour = 0;
    // A plain surface: solid fill, red as the scheme's first colour, no
    // colour table, the cold-to-hot scheme, no perimeter.
    int fill_code = 0;
    int32_t colour = 255;
    std::string colour_table_file;
    int scheme_code = 2;
    bool perimeter = false;
};

// What the map maker is handed at start-up; reset_services()
// (core/services.h) empties it. Every call goes up to a layer above this
// one, which this layer cannot name, and no caller of the map maker can
// name it either (the command branch lives in this layer too), so none of
// them can be an argument:
// - confirm_intervals is the interval dialog of the contour layer
//   (gridtools, its form in gridtools/ui); it stores the intervals it
//   settles on in the settings, which the layers and the colour legend
//   read after it.
// - background, colour_fill, contours, fault_map and cell_map are the map
//   layers of gridtools, point_layer the point symbols and labels of
//   diagrams; each draws into the plot with its own options.
struct grid_map_services {
    // Suggests and confirms the contour, labelling and colour intervals
    // for the z range; false when the user cancels.
    std::function<bool(double z_min, double z_max)> confirm_intervals;
    // The background picture (it decides itself whether to draw).
    std::function<bool(g_object& plot)> background;
    // The colour fill over the caller's z range; false on abort.
    std::function<bool(const std::string& grid_file, g_object& plot, double z_min, double z_max)> colour_fill;
    // The contour lines; false on abort, an error when nothing was drawn.
    std::function<io_result<bool>(const std::string& grid_file, g_object& plot)> contours;
    // The grid's faults; false for a grid without faults.
    std::function<bool(const std::string& grid_file, g_object& plot)> fault_map;
    // The node values (it reads CELLMAP INCLUDE itself); false on abort.
    std::function<bool(const std::string& grid_file, g_object& plot)> cell_map;
    // The datasheet's points as symbols and labels over the X and Y
    // columns; false on failure.
    std::function<bool(datasheet_grid& sheet, g_object& plot, int x_column, int y_column)> point_layer;
};
grid_map_services& grid_map_hooks();

// Writes the surface into a new current scene and finishes the scene
// (which starts the viewer); the scene's failure is returned.
io_error write_grid_map_surface(const grid_map_surface& surface);

// The colours of a colour fill: COLORFILL COLOR_SCHEME, TRUE_COLOR,
// FALSE_COLOR and CONTOUR_INTERVAL, and TABLES COLORFILL_TABLE.
struct colorfill_scale_options {
    int32_t color_scheme = 0;
    int32_t true_color = 0;
    int32_t false_color = 0;
    double contour_interval = 0;
    std::string table;
};

// The colour legend of a colour-filled map (section 2D_COLOR_LEGEND): its
// box in per cent of the plot extents, its look, and the fill's colours.
struct map_color_legend_options {
    double width = 0, height = 0, x_offset = 0, y_offset = 0;
    TLineTypeRec border_ltype;
    bool plot_title = false;
    std::string title;
    double title_width = 0, title_height = 0;
    double cell_width = 0, cell_spacing = 0;
    double left_margin = 0, center_margin = 0, right_margin = 0;
    bool plot_outlines = false;
    TLineTypeRec outline_ltype;
    bool plot_ticks = false;
    TLineTypeRec tick_ltype;
    bool manual_decimals = false;
    int32_t decimals = 0;
    bool plot_border = false;
    colorfill_scale_options fill;
};

// The options of one map.
struct grid_map_options {
    bool two_d = true;
    bool skirt = false;
    int32_t boolean_true_color = 0;
    int32_t boolean_false_color = 0;
    bool boolean_colors = false;
    double flat_surface_elevation = 0;
    bool flat_surface = false;
    std::string grid_file;
    std::string picture_name;  // taken and not used
    bool include_faults = false;
    bool plot_labels = false;
    bool plot_symbols = false;
    bool include_contours = false;
    bool legend_active = false;
    bool include_colorfill = false;
};

// The map options of the settings for the grid file: colour fill,
// contours, flat surface, Boolean colours, skirt, colour legend and
// faults (GRIDMAP, COLORFILL, CONTOURS, 2D_COLOR_LEGEND, FAULTMAP, read
// through the tables of grid_map_options.h).
grid_map_options read_map_options(bool two_d, const std::string& grid_file);
map_color_legend_options read_map_color_legend_options();
colorfill_scale_options read_colorfill_scale_options();

struct gridmap_options;
struct gridding_context;
class run_context;

class grid_based_map_object {
public:
    // The GRIDMAP options' source (DATAGRID_BASED, ASCII_FILE,
    // ASCII_X_COLUMN, ASCII_Y_COLUMN, ASCII_Z_COLUMN, ASCII_DELIMITER, MAP
    // X_COLUMN, Y_COLUMN and Z_COLUMN), CREATE_DIAGRAM and the map's
    // colour fill and contour switches.
    explicit grid_based_map_object(const gridmap_options& options);
    // The same read from the settings store (the callers in other folders
    // that have not read the options themselves).
    grid_based_map_object();

    // With CREATE_DIAGRAM and a layer that needs intervals (2D: colour
    // fill or contours; 3D: colour fill) the intervals are confirmed for
    // the map's z range; false when the user cancels.
    bool confirm_contours(bool two_d, run_context& context) const;
    bool confirm_contours(bool two_d) const;  // with the program's run context
    // Extracts the points (datasheet or point file), declusters them, sets
    // the gridding dimensions from their x and y ranges and grids them
    // into the file with the gridding options. False as soon as a step
    // fails (told through the context) or is cancelled. With extracted
    // given, control_points already hold the points of the same source and
    // columns, with these ranges, and are not read again.
    bool grid_source_points(datasheet_grid* sheet, const std::string& output_file, const point_extents* extracted,
                            const gridding_context& gridding, run_context& context) const;
    // Nothing (true) without CREATE_DIAGRAM. 2D: the plot "GridMap" with
    // the layers, shown when they all succeed (else saved and not shown);
    // 3D: the grid surface "Surface" in a new scene. The result is the
    // layers' (2D) or the scene's (3D), a failure told through the
    // context.
    bool make_map(datasheet_grid* sheet, const grid_map_options& options, run_context& context) const;
    bool make_map(datasheet_grid* sheet, const grid_map_options& options) const;  // the program's run context
    // The 2D layers in their order into the plot; false when one that
    // fails the map failed (its message told).
    bool draw_map_layers(g_object& plot, datasheet_grid* sheet, const grid_map_options& options,
                         run_context& context) const;

    bool datagrid_based = false;
    int x_column = 0, y_column = 0, z_column = 0;
    std::string ascii_file;
    int ascii_x_column = 0, ascii_y_column = 0, ascii_z_column = 0, ascii_delimiter = 0;
    bool create_diagram = false;
    bool include_colorfill = false, include_contours = false;
    double z_min = 0;
    double z_max = 0;
};

// The GRIDMAP command over the datasheet grid (null: the utilities
// datasheet through the core's services). False when a check refused the
// run or a step failed, the reason told through the context; a cancel of
// the intervals ends the command without failing it.
bool run_grid_map(datasheet_grid* sheet, const gridmap_options& options, run_context& context);
// Shows a grid file as a 2D map or 3D surface with the map options (the
// grid file and 2D among them), without point symbols or labels; the
// intervals are confirmed with regular_intervals. False when the grid
// cannot be read or the map failed.
bool show_grid_map(datasheet_grid* sheet, grid_map_options options, bool regular_intervals, run_context& context);
// The same with the map settings and the program's run context: the
// callers in other folders that have not read the options themselves.
void show_grid_map(datasheet_grid* sheet, bool two_d, const std::string& grid_file);
// A new plot "MAP" holding only the message in a frame, finished and
// shown.
void show_map_error(const std::string& message, run_context& context);
void show_map_error(const std::string& message);  // with the program's run context

// The colour legend of a colour-filled map, beside the plot: its box from
// X_OFFSET, Y_OFFSET, WIDTH and HEIGHT (per cent of the plot extents), its
// look from the other legend options, its colours from the fill's over the
// z range.
void write_map_color_legend(g_object& plot, double z_min, double z_max, const map_color_legend_options& options);
// The same with the settings' options (the callers in other folders).
void write_map_color_legend(g_object& plot, double z_min, double z_max);
// The colours of a colour fill over the z range.
colour_scale_fields colorfill_scale(double z_min, double z_max, const colorfill_scale_options& options);
// The same with the settings' options (the callers in other folders).
colour_scale_fields colorfill_scale(double z_min, double z_max);
