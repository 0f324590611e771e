/*
 * Fills the option structs of the map maker from the settings, through constant tables that pair a
 * section and key with the struct member it lands in. A row that names no section takes the one
 * given to the call, so the same section name has to be passed when a table is read and when its
 * keys are registered. The readers build on one another: the layer switches come first, the other
 * map options are read over them, and the command's own options decide which grid and dimension
 * the map options are made for. The registration object lists the keys of the same tables, so a
 * new row is both read and declared without further code.
 */
#include "gridding/grid_map_options.h"

#include <vector>

#include "commands/declared_options.h"
#include "gridding/gridding_options.h"

// A namespace of its own: the tables' names cannot meet another file's in
// the library's unity batches.
namespace grid_map_option_tables {

using map_row = option_field<grid_map_options>;
// The two layers that need intervals.
constexpr map_row switch_fields[] = {
    {"COLORFILL", "INCLUDE_COLORFILL", &grid_map_options::include_colorfill},
    {"CONTOURS", "INCLUDE_CONTOURS", &grid_map_options::include_contours},
};
// Read over a struct that already holds the layer switches. The dimension, the grid file, the
// symbols and the labels have no row here, because the readers set them from arguments or from the
// command's own options.
constexpr map_row map_fields[] = {
    {"GRIDMAP", "FLAT_SURFACE", &grid_map_options::flat_surface},
    {"GRIDMAP", "FLAT_SURFACE_ELEVATION", &grid_map_options::flat_surface_elevation},
    {"GRIDMAP", "BOOLEAN_COLORS", &grid_map_options::boolean_colors},
    {"GRIDMAP", "BOOLEAN_FALSE_COLOR", &grid_map_options::boolean_false_color},
    {"GRIDMAP", "BOOLEAN_TRUE_COLOR", &grid_map_options::boolean_true_color},
    {"GRIDMAP", "SKIRT", &grid_map_options::skirt},
    {"2D_COLOR_LEGEND", "ACTIVE", &grid_map_options::legend_active},
    {"FAULTMAP", "INCLUDE", &grid_map_options::include_faults},
};

using fill_row = option_field<colorfill_scale_options>;
// Two sections are mixed here, so each row names its own and the table is read without a default
// section.
constexpr fill_row fill_fields[] = {
    {"COLORFILL", "COLOR_SCHEME", &colorfill_scale_options::color_scheme},
    {"TABLES", "COLORFILL_TABLE", &colorfill_scale_options::table},
    {"COLORFILL", "TRUE_COLOR", &colorfill_scale_options::true_color},
    {"COLORFILL", "FALSE_COLOR", &colorfill_scale_options::false_color},
    {"COLORFILL", "CONTOUR_INTERVAL", &colorfill_scale_options::contour_interval},
};

using legend_row = option_field<map_color_legend_options>;
// The fill member has no row: its keys belong to other sections and are read through fill_fields.
constexpr legend_row legend_fields[] = {
    {"WIDTH", &map_color_legend_options::width},
    {"HEIGHT", &map_color_legend_options::height},
    {"X_OFFSET", &map_color_legend_options::x_offset},
    {"Y_OFFSET", &map_color_legend_options::y_offset},
    {"BORDER_LTYPE", &map_color_legend_options::border_ltype},
    {"PLOT_TITLE", &map_color_legend_options::plot_title},
    {"TITLE", &map_color_legend_options::title},
    {"TITLE_WIDTH", &map_color_legend_options::title_width},
    {"TITLE_HEIGHT", &map_color_legend_options::title_height},
    {"CELL_WIDTH", &map_color_legend_options::cell_width},
    {"CELL_SPACING", &map_color_legend_options::cell_spacing},
    {"LEFT_MARGIN", &map_color_legend_options::left_margin},
    {"CENTER_MARGIN", &map_color_legend_options::center_margin},
    {"RIGHT_MARGIN", &map_color_legend_options::right_margin},
    {"PLOT_OUTLINES", &map_color_legend_options::plot_outlines},
    {"OUTLINE_LTYPE", &map_color_legend_options::outline_ltype},
    {"PLOT_TICKS", &map_color_legend_options::plot_ticks},
    {"TICK_LTYPE", &map_color_legend_options::tick_ltype},
    {"MANUAL_DECIMALS", &map_color_legend_options::manual_decimals},
    {"DECIMALS", &map_color_legend_options::decimals},
    {"PLOT_BORDER", &map_color_legend_options::plot_border},
};

using gridmap_row = option_field<gridmap_options>;
// Where the points come from, and whether a map is made.
constexpr gridmap_row source_fields[] = {
    {"DATAGRID_BASED", &gridmap_options::datagrid_based},
    {"MAP", "X_COLUMN", &gridmap_options::x_column},
    {"MAP", "Y_COLUMN", &gridmap_options::y_column},
    {"MAP", "Z_COLUMN", &gridmap_options::z_column},
    {"ASCII_FILE", &gridmap_options::ascii_file},
    {"ASCII_X_COLUMN", &gridmap_options::ascii_x_column},
    {"ASCII_Y_COLUMN", &gridmap_options::ascii_y_column},
    {"ASCII_Z_COLUMN", &gridmap_options::ascii_z_column},
    {"ASCII_DELIMITER", &gridmap_options::ascii_delimiter},
    {"CREATE_DIAGRAM", &gridmap_options::create_diagram},
};
// Rows with a section of their own keep it; the others fall under GRIDMAP, the default passed by
// the reader and by the registration.
constexpr gridmap_row gridmap_fields[] = {
    {"GRIDDING", "METHOD", &gridmap_options::method},
    {"2D", &gridmap_options::two_d},
    {"SYMAP", "PLOT_SYMBOLS", &gridmap_options::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &gridmap_options::plot_labels},
    {"CREATE_NEW_GRID", &gridmap_options::create_new_grid},
    {"NEW_GRID_NAME", &gridmap_options::new_grid_name},
    {"OLD_GRID_NAME", &gridmap_options::old_grid_name},
};

// A struct for a single flag, so that this key too can be declared and read through a table.
struct intervals_options {
    bool regular = false;
};
constexpr option_field<intervals_options> intervals_fields[] = {
    {"REGULAR_INTERVALS", &intervals_options::regular},
};

// Built during static initialisation, before main uses the settings. A table added above needs its
// line here as well, with the default section its reader passes.
const option_table_registration grid_map_tables("grid map", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, switch_fields);
    append_declared_keys(keys, map_fields);
    append_declared_keys(keys, fill_fields);
    append_declared_keys(keys, legend_fields, "2D_COLOR_LEGEND");
    append_declared_keys(keys, source_fields, "GRIDMAP");
    append_declared_keys(keys, gridmap_fields, "GRIDMAP");
    append_declared_keys(keys, intervals_fields, "CONTOURS");
    return keys;
});

} // namespace grid_map_option_tables


colorfill_scale_options read_colorfill_scale_options() { return read_table(grid_map_option_tables::fill_fields); }

map_color_legend_options read_map_color_legend_options()
{
    // Members without a row keep their initial values, so the fill is still at its defaults until
    // the next statement.
    map_color_legend_options o = read_table(grid_map_option_tables::legend_fields, "2D_COLOR_LEGEND");
    o.fill = read_colorfill_scale_options();
    return o;
}

grid_map_options read_map_layer_switches() { return read_table(grid_map_option_tables::switch_fields); }

grid_map_options read_map_options(bool two_d, const std::string& grid_file)
{
    // The switches create the struct and read_options then adds to it; starting again with
    // read_table would lose them.
    grid_map_options o = read_map_layer_switches();
    read_options(o, grid_map_option_tables::map_fields);
    o.two_d = two_d;
    o.grid_file = grid_file;
    return o;
}

gridmap_options read_gridmap_source_options()
{
    return read_table(grid_map_option_tables::source_fields, "GRIDMAP");
}

gridmap_options read_gridmap_options()
{
    // The order matters: two_d and the names behind grid_file() are set by the second table, and
    // the map options below need both. With CREATE_NEW_GRID on, a new name a.grd and an old name
    // b.grd, the map is made for a.grd.
    gridmap_options o = read_gridmap_source_options();
    read_options(o, grid_map_option_tables::gridmap_fields, "GRIDMAP");
    o.map = read_map_options(o.two_d, o.grid_file());
    o.map.plot_symbols = o.plot_symbols;
    o.map.plot_labels = o.plot_labels;
    // Only a new grid is gridded: an existing one needs no gridding options.
    if (o.create_new_grid) o.gridding = read_gridding_context();
    return o;
}

bool read_regular_intervals() { return read_table(grid_map_option_tables::intervals_fields, "CONTOURS").regular; }
