/*
 * Ties setting keys to the members of the option structs through constant tables, and fills the
 * structs from them. The same tables feed the readers at the end and the registration object
 * grid_tool_tables, so a row added to a registered table is both read and declared. Rows come in
 * two forms: some name their section, others hold only key and member and get the section from the
 * caller, which must then be the same in both places. The slope maps share partial tables that
 * slope_map_fields joins for each kind.
 */
#include "gridtools/grid_tool_options.h"

#include <iterator>
#include <span>
#include <vector>

#include "commands/declared_options.h"

namespace {

using absolute_row = option_field<grid_absolute_options>;
// These rows carry their own section, so the table is read and registered without a section
// argument.
constexpr absolute_row absolute_fields[] = {
    {"GRID_ABSOLUTE", "INPUT_FILE", &grid_absolute_options::input_file},
    {"GRID_ABSOLUTE", "OUTPUT_FILE", &grid_absolute_options::output_file},
};

using density_row = option_field<grid_density_object>;
constexpr density_row density_fields[] = {
    {"GRID_DENSITY", "INPUT_GRID", &grid_density_object::input_grid},
    {"GRID_DENSITY", "DENSITY_FACTOR", &grid_density_object::density_factor},
    {"GRID_DENSITY", "OUTPUT_GRID", &grid_density_object::output_grid},
};

using min_area_row = option_field<grid_min_area_filter_object>;
// MIN_VALUE is compared with node values and MIN_AREA with the number of cells times the cell
// area, so the latter is in squared units of the grid's x and y.
constexpr min_area_row min_area_fields[] = {
    {"GRID_MIN_AREA_FILTER", "INPUT_FILE", &grid_min_area_filter_object::input_file},
    {"GRID_MIN_AREA_FILTER", "OUTPUT_FILE", &grid_min_area_filter_object::output_file},
    {"GRID_MIN_AREA_FILTER", "MIN_VALUE", &grid_min_area_filter_object::min_value},
    {"GRID_MIN_AREA_FILTER", "MIN_AREA", &grid_min_area_filter_object::min_area},
};

using limit_row = option_field<grid_limit_filter_object>;
// A LOW_PASS other than 0 keeps the smaller of the two node values, 0 the larger; the result is
// saved as GRID_C.
constexpr limit_row limit_fields[] = {
    {"GRID_LIMIT_FILTER", "GRID_A", &grid_limit_filter_object::grid_a},
    {"GRID_LIMIT_FILTER", "GRID_B", &grid_limit_filter_object::grid_b},
    {"GRID_LIMIT_FILTER", "GRID_C", &grid_limit_filter_object::grid_c},
    {"GRID_LIMIT_FILTER", "LOW_PASS", &grid_limit_filter_object::low_pass},
};

using slope_row = option_field<slope_aspect_options>;
// CALC_SLOPE and CALC_ASPECT decide whether their grids are saved. The second derivative is worked
// out when DERIV_GRID holds a name, and CALC_DERIV then decides whether it is saved. UNITS scales
// the dips, not the aspect.
constexpr slope_row slope_fields[] = {
    {"SLOPE_ASPECT", "INPUT_FILE", &slope_aspect_options::input_file},
    {"SLOPE_ASPECT", "CALC_SLOPE", &slope_aspect_options::calc_slope},
    {"SLOPE_ASPECT", "SLOPE_GRID", &slope_aspect_options::slope_grid},
    {"SLOPE_ASPECT", "CALC_ASPECT", &slope_aspect_options::calc_aspect},
    {"SLOPE_ASPECT", "ASPECT_GRID", &slope_aspect_options::aspect_grid},
    {"SLOPE_ASPECT", "CALC_DERIV", &slope_aspect_options::calc_derivative},
    {"SLOPE_ASPECT", "DERIV_GRID", &slope_aspect_options::derivative_grid},
    {"SLOPE_ASPECT", "UNITS", &slope_aspect_options::units},
};

using map_row = option_field<grid_output_map_options>;
// The key 2D of GRIDMAP also stands in morph_fields, so one stored setting feeds both structs.
constexpr map_row map_fields[] = {
    {"GRIDMAP", "CREATE_DIAGRAM", &grid_output_map_options::create_diagram},
    {"GRIDMAP", "2D", &grid_output_map_options::two_d},
};

// The slope maps: the rows every map reads, and those of some.
using slope_map_row = option_field<slope_map_options>;
// The slope map rows name no section, because the same key is looked up in a different section for
// each kind of map.
constexpr slope_map_row slope_map_input[] = {{"INPUT_FILE", &slope_map_options::input_file}};
// Left out for the strike and dip map, whose dip members then keep the defaults of the struct.
constexpr slope_map_row slope_map_dips[] = {
    {"MIN_DIP", &slope_map_options::min_dip},
    {"MAX_DIP", &slope_map_options::max_dip},
};
// Used by the downhill and uphill maps alone.
constexpr slope_map_row slope_map_length[] = {{"FIXED_LENGTH", &slope_map_options::fixed_length}};
// Used by each kind but the flow map.
constexpr slope_map_row slope_map_colours[] = {{"FIXED_COLORS", &slope_map_options::fixed_colors}};
constexpr slope_map_row slope_map_lines[] = {
    {"LINE_COLOR", &slope_map_options::line_color},
    {"LINE_THICKNESS", &slope_map_options::line_thickness},
};
// Used by the flow map alone.
constexpr slope_map_row slope_map_spacing[] = {{"SPACING", &slope_map_options::spacing}};

// Gives the section for both the reader and the registration, so the keys declared for a kind are
// the ones read for it.
const char* slope_map_section(slope_map_kind kind)
{
    switch (kind) {
    case slope_map_kind::downhill: return "DOWNHILL_MAP";
    case slope_map_kind::uphill: return "UPHILL_MAP";
    case slope_map_kind::strike_dip: return "SD_GRID_MAP";
    case slope_map_kind::flow: return "FLOW_MAP";
    }
    // Reached only by a value outside the four cases above; a new kind needs its own case or its
    // keys would go under an empty section name.
    return "";
}

// The rows of one map, in the order they were always read.
std::vector<slope_map_row> slope_map_fields(slope_map_kind kind)
{
    // Downhill and uphill get seven rows: the input file, two dips, the fixed length, the fixed
    // colours and two line rows. Strike and dip gets four: the input file, the fixed colours and
    // two line rows. Flow gets six: the input file, two dips, two line rows and the spacing.
    const bool arrows = kind == slope_map_kind::downhill || kind == slope_map_kind::uphill;
    std::vector<slope_map_row> rows(std::begin(slope_map_input), std::end(slope_map_input));
    // Taking a span lets one helper append tables of different lengths, a single row as well as
    // two.
    const auto add = [&rows](std::span<const slope_map_row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
    if (kind != slope_map_kind::strike_dip) add(slope_map_dips);
    if (arrows) add(slope_map_length);
    if (kind != slope_map_kind::flow) add(slope_map_colours);
    add(slope_map_lines);
    if (kind == slope_map_kind::flow) add(slope_map_spacing);
    return rows;
}

using depit_row = option_field<depit_options>;
constexpr depit_row depit_fields[] = {
    {"DEPIT", "INPUT_GRID", &depit_options::input_grid},
    {"DEPIT", "OUTPUT_GRID", &depit_options::output_grid},
};

using drainage_row = option_field<drainage_grid_options>;
// MIN_DIP and MAX_DIP occur in DRAINMOD and the slope map sections too; the section keeps the
// values apart, so a dip window set for one command leaves the others alone.
constexpr drainage_row drainage_fields[] = {
    {"DRAINVOL", "INPUT_GRID", &drainage_grid_options::input_grid},
    {"DRAINVOL", "OUTPUT_GRID", &drainage_grid_options::output_grid},
    {"DRAINVOL", "MIN_DIP", &drainage_grid_options::min_dip},
    {"DRAINVOL", "MAX_DIP", &drainage_grid_options::max_dip},
};

using flow_diagram_row = option_field<flow_diagram_options>;
constexpr flow_diagram_row flow_diagram_fields[] = {
    {"DRAINMOD", "GRID_FILE", &flow_diagram_options::grid_file},
    {"DRAINMOD", "MONOCHROME", &flow_diagram_options::monochrome},
    {"DRAINMOD", "REMOVE_PITS", &flow_diagram_options::remove_pits},
    {"DRAINMOD", "COLOR", &flow_diagram_options::colour},
    {"DRAINMOD", "THICKNESS", &flow_diagram_options::thickness},
    {"DRAINMOD", "SPACING", &flow_diagram_options::spacing},
    {"DRAINMOD", "MIN_SEGMENTS", &flow_diagram_options::min_segments},
    {"DRAINMOD", "MIN_DIP", &flow_diagram_options::min_dip},
    {"DRAINMOD", "MAX_DIP", &flow_diagram_options::max_dip},
};

using morph_row = option_field<grid_morph_options>;
// The last three rows reach into sections other than GRID_MORPH, so a change to those shared
// settings also changes the frames. TOTAL_FRAMES is taken as stored; morph_grids checks its range.
// The member map_source has no row here, because read_grid_morph_options fills it separately.
constexpr morph_row morph_fields[] = {
    {"GRID_MORPH", "INITIAL_GRID", &grid_morph_options::initial_grid},
    {"GRID_MORPH", "FINAL_GRID", &grid_morph_options::final_grid},
    {"GRID_MORPH", "OUTPUT_FOLDER", &grid_morph_options::output_folder},
    {"GRID_MORPH", "ROOT_NAME", &grid_morph_options::root_name},
    {"GRID_MORPH", "TOTAL_FRAMES", &grid_morph_options::total_frames},
    {"GRID_MORPH", "SAVE_GRIDS", &grid_morph_options::save_grids},
    {"GRID_MORPH", "DELAY", &grid_morph_options::delay},
    {"GRIDMAP", "2D", &grid_morph_options::two_d},
    {"SYMAP", "PLOT_SYMBOLS", &grid_morph_options::plot_symbols},
    {"RADLAB", "PLOT_LABELS", &grid_morph_options::plot_labels},
};

using grid_residuals_row = option_field<grid_residuals_object>;
// No row names a section, so the read and the registration must both pass GRID_RESIDUALS.
constexpr grid_residuals_row grid_residuals_fields[] = {
    {"X_COLUMN", &grid_residuals_object::x_column},
    {"Y_COLUMN", &grid_residuals_object::y_column},
    {"Z_COLUMN", &grid_residuals_object::z_column},
    {"Z_PREDICTED_COLUMN", &grid_residuals_object::z_predicted_column},
    {"RESIDUALS_COLUMN", &grid_residuals_object::residuals_column},
    {"GRID_NAME", &grid_residuals_object::grid_name},
};

using trend_residuals_row = option_field<trend_residuals_object>;
// X_COLUMN, Y_COLUMN, Z_COLUMN and RESIDUALS_COLUMN are spelled as in the table above, but are
// read from TREND_RESIDUALS, so the two commands keep separate column choices.
constexpr trend_residuals_row trend_residuals_fields[] = {
    {"X_COLUMN", &trend_residuals_object::x_column},
    {"Y_COLUMN", &trend_residuals_object::y_column},
    {"Z_COLUMN", &trend_residuals_object::z_column},
    {"RESIDUALS_COLUMN", &trend_residuals_object::residuals_column},
    {"ORDER", &trend_residuals_object::order},
};

using movement_row = option_field<movement_options>;
// The INCLUDE keys are plain switches next to the columns and decimals they go with; the columns
// are read whether or not their switch is on.
constexpr movement_row movement_fields[] = {
    {"X1_COLUMN", &movement_options::x1_column},
    {"Y1_COLUMN", &movement_options::y1_column},
    {"X2_COLUMN", &movement_options::x2_column},
    {"Y2_COLUMN", &movement_options::y2_column},
    {"INCLUDE_Z", &movement_options::include_z},
    {"Z1_COLUMN", &movement_options::z1_column},
    {"Z2_COLUMN", &movement_options::z2_column},
    {"INCLUDE_DATE", &movement_options::include_date},
    {"DATE_1_COLUMN", &movement_options::date_1_column},
    {"DATE_2_COLUMN", &movement_options::date_2_column},
    {"INCLUDE_DIRECTION", &movement_options::include_direction},
    {"DIRECTION_COLUMN", &movement_options::direction_column},
    {"DIRECTION_DECIMALS", &movement_options::direction_decimals},
    {"INCLUDE_INCLINATION", &movement_options::include_inclination},
    {"INCLINATION_COLUMN", &movement_options::inclination_column},
    {"INCLINATION_DECIMALS", &movement_options::inclination_decimals},
    {"INCLUDE_DISTANCE", &movement_options::include_distance},
    {"DISTANCE_COLUMN", &movement_options::distance_column},
    {"DISTANCE_DECIMALS", &movement_options::distance_decimals},
    {"INCLUDE_VELOCITY", &movement_options::include_velocity},
    {"VELOCITY_COLUMN", &movement_options::velocity_column},
    {"VELOCITY_DECIMALS", &movement_options::velocity_decimals},
};

using cell_map_row = option_field<cell_map_options>;
// INCLUDE is also a key of the fault map; only the section passed along, CELLMAP here and FAULTMAP
// there, tells the two switches apart.
constexpr cell_map_row cell_map_fields[] = {
    {"INCLUDE", &cell_map_options::include},
    {"PLOT_BORDERS", &cell_map_options::plot_borders},
    {"MONOCHROME_BORDERS", &cell_map_options::monochrome_borders},
    {"BORDER_COLOR", &cell_map_options::border_color},
    {"FONT_ANGLE", &cell_map_options::font_angle},
    {"MONOCHROME_FONT", &cell_map_options::monochrome_font},
    {"FONT_COLOR", &cell_map_options::font_color},
    {"OPAQUE", &cell_map_options::opaque},
    {"OPAQUE_COLOR", &cell_map_options::opaque_color},
    {"AUTO_DECIMALS", &cell_map_options::auto_decimals},
    {"DECIMALS", &cell_map_options::decimals},
    {"NO_ZEROES", &cell_map_options::no_zeroes},
};

using fault_map_row = option_field<fault_map_options>;
constexpr fault_map_row fault_map_fields[] = {
    {"INCLUDE", &fault_map_options::include},
    {"FAULT_LTYPE", &fault_map_options::fault_line_type},
};

using background_row = option_field<background_options>;
// The switch and the file name come from BACKGROUND, the corner coordinates from
// RECTANGLE_DIMENSIONS, so this table has to name the section in each row.
constexpr background_row background_fields[] = {
    {"BACKGROUND", "PLOT_BACKGROUND", &background_options::plot_background},
    {"BACKGROUND", "FILE_NAME", &background_options::file_name},
    {"RECTANGLE_DIMENSIONS", "X_MIN", &background_options::x_min},
    {"RECTANGLE_DIMENSIONS", "X_MAX", &background_options::x_max},
    {"RECTANGLE_DIMENSIONS", "Y_MIN", &background_options::y_min},
    {"RECTANGLE_DIMENSIONS", "Y_MAX", &background_options::y_max},
};

using colour_fill_row = option_field<colour_fill_options>;
// The table name is kept under TABLES and not under COLORFILL, which is why the section is given
// row by row.
constexpr colour_fill_row colour_fill_fields[] = {
    {"COLORFILL", "COLOR_SCHEME", &colour_fill_options::colour_scheme},
    {"COLORFILL", "TRUE_COLOR", &colour_fill_options::true_colour},
    {"COLORFILL", "FALSE_COLOR", &colour_fill_options::false_colour},
    {"COLORFILL", "SKIP_LOW_VALUES", &colour_fill_options::skip_low_values},
    {"COLORFILL", "LOW_CUTOFF", &colour_fill_options::low_cutoff},
    {"COLORFILL", "CONTOUR_INTERVAL", &colour_fill_options::contour_interval},
    {"TABLES", "COLORFILL_TABLE", &colour_fill_options::table_name},
};

// The registration walks this list. A kind added to the enumeration but not here could still be
// read, but its keys would not be declared.
constexpr slope_map_kind slope_map_kinds[] = {slope_map_kind::downhill, slope_map_kind::uphill,
                                              slope_map_kind::strike_dip, slope_map_kind::flow};

// Constructing this object at static initialization hands the list builder over, so no start-up
// routine has to call it. The lambda captures nothing and starts from an empty list each time it
// runs. A new table needs its own line in it, besides its reader below.
const option_table_registration grid_tool_tables("grid tools", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, absolute_fields);
    append_declared_keys(keys, density_fields);
    append_declared_keys(keys, min_area_fields);
    append_declared_keys(keys, limit_fields);
    append_declared_keys(keys, slope_fields);
    append_declared_keys(keys, map_fields);
    append_declared_keys(keys, depit_fields);
    append_declared_keys(keys, drainage_fields);
    append_declared_keys(keys, flow_diagram_fields);
    append_declared_keys(keys, morph_fields);
    // From here on, tables whose rows have no section need it as the third argument; it must match
    // the name their reader passes.
    append_declared_keys(keys, grid_residuals_fields, "GRID_RESIDUALS");
    append_declared_keys(keys, trend_residuals_fields, "TREND_RESIDUALS");
    append_declared_keys(keys, movement_fields, "MOVEMENT");
    append_declared_keys(keys, cell_map_fields, "CELLMAP");
    append_declared_keys(keys, fault_map_fields, "FAULTMAP");
    append_declared_keys(keys, background_fields);
    append_declared_keys(keys, colour_fill_fields);
    // The joined rows last for one pass only, but their key and section names are string literals
    // and stay valid afterwards.
    for (slope_map_kind kind : slope_map_kinds) {
        const std::vector<slope_map_row> rows = slope_map_fields(kind);
        append_declared_keys(keys, std::span<const slope_map_row>(rows), slope_map_section(kind));
    }
    return keys;
});

} // namespace

// The row type of the table fixes which struct read_table fills, so each reader needs no more than
// its table.
grid_absolute_options read_grid_absolute_options() { return read_table(absolute_fields); }
grid_density_object read_grid_density_options() { return read_table(density_fields); }
grid_min_area_filter_object read_grid_min_area_options() { return read_table(min_area_fields); }
grid_limit_filter_object read_grid_limit_options() { return read_table(limit_fields); }
slope_aspect_options read_slope_aspect_options() { return read_table(slope_fields); }
grid_output_map_options read_grid_output_map_options() { return read_table(map_fields); }
depit_options read_depit_options() { return read_table(depit_fields); }
drainage_grid_options read_drainage_grid_options() { return read_table(drainage_fields); }
flow_diagram_options read_flow_diagram_options() { return read_table(flow_diagram_fields); }

// The rows are joined at run time, so they are read into an existing struct. Members without a row
// for this kind keep their defaults: for the strike and dip map these are the dip limits, the
// fixed length and the spacing.
slope_map_options read_slope_map_options(slope_map_kind kind)
{
    slope_map_options o;
    const std::vector<slope_map_row> rows = slope_map_fields(kind);
    read_options(o, std::span<const slope_map_row>(rows), slope_map_section(kind));
    return o;
}
grid_morph_options read_grid_morph_options()
{
    grid_morph_options o = read_table(morph_fields);
    // The order matters: this assignment replaces the whole of map_source, so the layer switches
    // have to be put into its map member afterwards or they would be lost.
    o.map_source = read_gridmap_source_options();
    o.map_source.map = read_map_layer_switches();
    return o;
}
// The section repeats the one given at registration; if the two differed, the keys read would not
// be the keys declared.
grid_residuals_object read_grid_residuals_options() { return read_table(grid_residuals_fields, "GRID_RESIDUALS"); }
trend_residuals_object read_trend_residuals_options() { return read_table(trend_residuals_fields, "TREND_RESIDUALS"); }
movement_options read_movement_options() { return read_table(movement_fields, "MOVEMENT"); }
cell_map_options read_cell_map_options() { return read_table(cell_map_fields, "CELLMAP"); }
fault_map_options read_fault_map_options() { return read_table(fault_map_fields, "FAULTMAP"); }
background_options read_background_options() { return read_table(background_fields); }
colour_fill_options read_colour_fill_options() { return read_table(colour_fill_fields); }
