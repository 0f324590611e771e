/*
 * Maps the keys of the utility commands' settings sections onto members of plain option structs,
 * and reads a section into such a struct on request. One constexpr table per key layout pairs a
 * key name with a member pointer. The same table serves twice: the registration object declares
 * its keys under a section name, and a read function passes it with that name to read_table. Table
 * and section name must therefore agree in both places. The float, panel and pointer structs are
 * filled flat first, and their bitmap(), panels() and pointers() methods then reshape them into
 * what the scene writer takes.
 */
#include "datasheet/utility_runner_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// ---- 3D scene objects ----

using disc_row = option_field<disc_plot_options>;
// A row binds a key to a member by pointer, so the order of the rows need not follow the order of
// the struct, and renaming a member leaves the key alone. Keys say COLOR where members say colour;
// the key is the outside name and must stay as it is for existing settings to be found. Radius,
// aperture and colour each come as a column, a fixed value and a FIXED_ switch, which are read
// independently of each other; choosing between them is left to the code that uses the struct.
constexpr disc_row disc_fields[] = {
    {"TITLE_COLUMN", &disc_plot_options::title_column},
    {"X_COLUMN", &disc_plot_options::x_column},
    {"Y_COLUMN", &disc_plot_options::y_column},
    {"Z_COLUMN", &disc_plot_options::z_column},
    {"DIRECTION_COLUMN", &disc_plot_options::direction_column},
    {"DIP_COLUMN", &disc_plot_options::dip_column},
    {"RADIUS_COLUMN", &disc_plot_options::radius_column},
    {"APERTURE_COLUMN", &disc_plot_options::aperture_column},
    {"COLOR_COLUMN", &disc_plot_options::colour_column},
    {"GROUP_NAME", &disc_plot_options::group_name},
    {"FIXED_RADII", &disc_plot_options::fixed_radii},
    {"RADIUS", &disc_plot_options::radius},
    {"RADIUS_MULTIPLIER", &disc_plot_options::radius_multiplier},
    {"FIXED_APERTURE", &disc_plot_options::fixed_aperture},
    {"APERTURE", &disc_plot_options::aperture},
    {"FIXED_COLOR", &disc_plot_options::fixed_colour},
    {"COLOR", &disc_plot_options::colour},
};

using flowline_row = option_field<flowline_options>;
// PATH_COLUMN, the coordinates and COLOR_COLUMN are column numbers, while RADIUS is a plain value,
// so one radius is read for the whole command rather than one per row of data.
constexpr flowline_row flowline_fields[] = {
    {"PATH_COLUMN", &flowline_options::path_column}, {"X_COLUMN", &flowline_options::x_column},
    {"Y_COLUMN", &flowline_options::y_column},       {"Z_COLUMN", &flowline_options::z_column},
    {"COLOR_COLUMN", &flowline_options::colour_column}, {"RADIUS", &flowline_options::radius},
};

using perimeter_row = option_field<perimeter_options>;
// Only X and Y come from columns. Z_MIN and Z_MAX are elevations given directly as numbers, so a
// single vertical extent covers the whole perimeter. Nothing here orders the two; a minimum above
// the maximum is passed on as read.
constexpr perimeter_row perimeter_fields[] = {
    {"X_COLUMN", &perimeter_options::x_column}, {"Y_COLUMN", &perimeter_options::y_column},
    {"Z_MIN", &perimeter_options::z_min},       {"Z_MAX", &perimeter_options::z_max},
    {"COLOR", &perimeter_options::colour},
};

using float_row = option_field<float_runner_options>;
// The four corners are stored as eight separate scalar keys, which is why they are read into x1 to
// y4 and not straight into the corner array of floating_bitmap_options; bitmap() pairs them up
// afterwards. There is one ELEVATION and no Z per corner, so the picture lies level.
constexpr float_row float_fields[] = {
    {"TRANSPARENT", &float_runner_options::mask},
    {"TRANSPARENT_COLOR", &float_runner_options::mask_colour},
    {"ELEVATION", &float_runner_options::elevation},
    {"X1", &float_runner_options::x1},
    {"Y1", &float_runner_options::y1},
    {"X2", &float_runner_options::x2},
    {"Y2", &float_runner_options::y2},
    {"X3", &float_runner_options::x3},
    {"Y3", &float_runner_options::y3},
    {"X4", &float_runner_options::x4},
    {"Y4", &float_runner_options::y4},
    {"FILE_NAME", &float_runner_options::picture_file},
    {"LAYER_NAME", &float_runner_options::layer_name},
};

using panel_row = option_field<panel_runner_options>;
// Four corners with three columns each give twelve coordinate rows. The digit in the key is the
// corner number counted from 1, whereas panels() stores the corners from index 0, so X3_COLUMN
// ends up in x_columns[2]. FILE_COLUMN fills picture_column: the picture is named per row of data,
// unlike the single FILE_NAME of the FLOAT section.
constexpr panel_row horizontal_panel_fields[] = {
    {"NAME_COLUMN", &panel_runner_options::name_column},
    {"X1_COLUMN", &panel_runner_options::x1_column},
    {"Y1_COLUMN", &panel_runner_options::y1_column},
    {"Z1_COLUMN", &panel_runner_options::z1_column},
    {"X2_COLUMN", &panel_runner_options::x2_column},
    {"Y2_COLUMN", &panel_runner_options::y2_column},
    {"Z2_COLUMN", &panel_runner_options::z2_column},
    {"X3_COLUMN", &panel_runner_options::x3_column},
    {"Y3_COLUMN", &panel_runner_options::y3_column},
    {"Z3_COLUMN", &panel_runner_options::z3_column},
    {"X4_COLUMN", &panel_runner_options::x4_column},
    {"Y4_COLUMN", &panel_runner_options::y4_column},
    {"Z4_COLUMN", &panel_runner_options::z4_column},
    {"GROUP_NAME", &panel_runner_options::group_name},
    {"TRANSPARENT", &panel_runner_options::mask},
    {"TRANSPARENT_COLOR", &panel_runner_options::mask_colour},
    {"FILE_COLUMN", &panel_runner_options::picture_column},
};
// Shares its struct with the horizontal panels but has rows for the first two corners only. The
// members x3_column to z4_column are not read for this section and keep the 0 they are initialised
// with. Code that takes the struct must know which kind of panel it holds, because no member
// records it.
constexpr panel_row vertical_panel_fields[] = {
    {"NAME_COLUMN", &panel_runner_options::name_column},
    {"X1_COLUMN", &panel_runner_options::x1_column},
    {"Y1_COLUMN", &panel_runner_options::y1_column},
    {"Z1_COLUMN", &panel_runner_options::z1_column},
    {"X2_COLUMN", &panel_runner_options::x2_column},
    {"Y2_COLUMN", &panel_runner_options::y2_column},
    {"Z2_COLUMN", &panel_runner_options::z2_column},
    {"GROUP_NAME", &panel_runner_options::group_name},
    {"TRANSPARENT", &panel_runner_options::mask},
    {"TRANSPARENT_COLOR", &panel_runner_options::mask_colour},
    {"FILE_COLUMN", &panel_runner_options::picture_column},
};

using horizontal_tank_row = option_field<horizontal_tank_options>;
// A horizontal tank is given by two end points in plan, but there is a single Z_COLUMN for both,
// so its axis is level. Keys fill the scene writer's own struct directly, with no reshaping step;
// a change to horizontal_tank_options therefore reaches this table at once. ID_COLUMN fills
// title_column, which the disc table fills from TITLE_COLUMN.
constexpr horizontal_tank_row horizontal_tank_fields[] = {
    {"X1_COLUMN", &horizontal_tank_options::x1_column},
    {"Y1_COLUMN", &horizontal_tank_options::y1_column},
    {"X2_COLUMN", &horizontal_tank_options::x2_column},
    {"Y2_COLUMN", &horizontal_tank_options::y2_column},
    {"Z_COLUMN", &horizontal_tank_options::z_column},
    {"RADIUS_COLUMN", &horizontal_tank_options::radius_column},
    {"COLOR_COLUMN", &horizontal_tank_options::colour_column},
    {"GROUP_NAME", &horizontal_tank_options::group_name},
    {"PLOT_LABELS", &horizontal_tank_options::labels},
    {"FONT", &horizontal_tank_options::font},
    {"ID_COLUMN", &horizontal_tank_options::title_column},
};

using vertical_tank_row = option_field<vertical_tank_options>;
// An upright tank needs one point plus HEIGHT_COLUMN in place of the second end point. The
// remaining keys for radius, colour, group, labels, font and title match those of the horizontal
// tanks, but the member pointers belong to another struct, so a key added to both kinds of tank
// needs a row in each table.
constexpr vertical_tank_row vertical_tank_fields[] = {
    {"X_COLUMN", &vertical_tank_options::x_column},
    {"Y_COLUMN", &vertical_tank_options::y_column},
    {"Z_COLUMN", &vertical_tank_options::z_column},
    {"RADIUS_COLUMN", &vertical_tank_options::radius_column},
    {"HEIGHT_COLUMN", &vertical_tank_options::height_column},
    {"COLOR_COLUMN", &vertical_tank_options::colour_column},
    {"GROUP_NAME", &vertical_tank_options::group_name},
    {"PLOT_LABELS", &vertical_tank_options::labels},
    {"FONT", &vertical_tank_options::font},
    {"ID_COLUMN", &vertical_tank_options::title_column},
};

using pointer_row = option_field<pointer_runner_options>;
// FONT binds one key to a whole TFont3DRec, not to a scalar. X_OFFSET, Y_OFFSET and Z_OFFSET are
// three separate keys here and become the single label_offset in pointers(). Length can come from
// LENGTH_COLUMN or from LENGTH with FIXED_LENGTH, and colour from a column, a fixed value or
// AUTOMATIC_COLOR; the table reads them side by side and settles no precedence between them.
constexpr pointer_row pointer_fields[] = {
    {"COLOR_COLUMN", &pointer_runner_options::colour_column},
    {"X_COLUMN", &pointer_runner_options::x_column},
    {"Y_COLUMN", &pointer_runner_options::y_column},
    {"Z_COLUMN", &pointer_runner_options::z_column},
    {"DIRECTION_COLUMN", &pointer_runner_options::direction_column},
    {"INCLINATION_COLUMN", &pointer_runner_options::inclination_column},
    {"LENGTH_COLUMN", &pointer_runner_options::length_column},
    {"GROUP_NAME", &pointer_runner_options::group_name},
    {"FIXED_LENGTH", &pointer_runner_options::fixed_length},
    {"LENGTH", &pointer_runner_options::length},
    {"MULTIPLIER", &pointer_runner_options::multiplier},
    {"FIXED_COLOR", &pointer_runner_options::fixed_colour},
    {"COLOR", &pointer_runner_options::colour},
    {"AUTOMATIC_COLOR", &pointer_runner_options::automatic_colour},
    {"TUBE_RADIUS", &pointer_runner_options::tube_radius},
    {"CONE_RADIUS", &pointer_runner_options::cone_radius},
    {"CONE_HEIGHT", &pointer_runner_options::cone_height},
    {"PLOT_LABELS", &pointer_runner_options::labels},
    {"FONT", &pointer_runner_options::font},
    {"X_OFFSET", &pointer_runner_options::x_offset},
    {"Y_OFFSET", &pointer_runner_options::y_offset},
    {"Z_OFFSET", &pointer_runner_options::z_offset},
    {"ID_COLUMN", &pointer_runner_options::title_column},
};

using sphere_row = option_field<sphere_options>;
// Horizontal and vertical radius have their own column and scaler, which allows flattened or
// stretched shapes, while UNIFORM_RADIUS and RADIUS describe the plain case. The colour switch is
// phrased the opposite way to that of discs and pointers: VARIABLE_COLORS turns varying colours
// on, where FIXED_COLOR turns them off. Take care when moving logic between these commands.
constexpr sphere_row sphere_fields[] = {
    {"Y_COLUMN", &sphere_options::y_column},
    {"Z_COLUMN", &sphere_options::z_column},
    {"COLOR_COLUMN", &sphere_options::colour_column},
    {"UNIFORM_RADIUS", &sphere_options::uniform_radius},
    {"RADIUS", &sphere_options::radius},
    {"HRADIUS_COLUMN", &sphere_options::horizontal_radius_column},
    {"HSCALER", &sphere_options::horizontal_scaler},
    {"VRADIUS_COLUMN", &sphere_options::vertical_radius_column},
    // The key keeps the spelling that stored settings use.
    {"VSCACLER", &sphere_options::vertical_scaler},
    {"GROUP_NAME", &sphere_options::group_name},
    {"VARIABLE_COLORS", &sphere_options::variable_colours},
    {"COLOR", &sphere_options::colour},
    {"X_COLUMN", &sphere_options::x_column},
};

using tube_row = option_field<tube_options>;
// Each tube runs between two full 3D points, so unlike the horizontal tanks it has a Z column for
// either end. RADIUS is a value shared by the whole command, not a column.
constexpr tube_row tube_fields[] = {
    {"COLOR_COLUMN", &tube_options::colour_column}, {"X1_COLUMN", &tube_options::x1_column},
    {"Y1_COLUMN", &tube_options::y1_column},        {"Z1_COLUMN", &tube_options::z1_column},
    {"X2_COLUMN", &tube_options::x2_column},        {"Y2_COLUMN", &tube_options::y2_column},
    {"Z2_COLUMN", &tube_options::z2_column},        {"GROUP_NAME", &tube_options::group_name},
    {"RADIUS", &tube_options::radius},              {"ID_COLUMN", &tube_options::title_column},
};

// ---- Grid utilities ----

using grid_constant_math_row = option_field<grid_constant_math_options>;
// OPERATION is read as a bare integer, and no range check is made here; the code that carries out
// the arithmetic has to deal with a number it does not know.
constexpr grid_constant_math_row grid_constant_math_fields[] = {
    {"CONSTANT", &grid_constant_math_options::constant},
    {"OUTPUT_FILE", &grid_constant_math_options::output_file},
    {"INPUT_FILE", &grid_constant_math_options::input_file},
    {"OPERATION", &grid_constant_math_options::operation},
};

using grid_grid_math_row = option_field<grid_grid_math_options>;
// MODEL_C receives the result and MODEL_A and MODEL_B are the operands. For an operation that is
// not commutative, such as a difference or a quotient, swapping the A and B rows would change the
// result without any compile error, since both members are strings.
constexpr grid_grid_math_row grid_grid_math_fields[] = {
    {"MODEL_C", &grid_grid_math_options::model_c},
    {"MODEL_B", &grid_grid_math_options::model_b},
    {"MODEL_A", &grid_grid_math_options::model_a},
    {"OPERATION", &grid_grid_math_options::operation},
};

using grid_bounds_row = option_field<grid_bounds_options>;
// Shares grid_bounds_options with the boolean conversion below. Two tables are needed because the
// same two members are stored under different keys: MIN and MAX here, MIN_VALUE and MAX_VALUE
// there.
constexpr grid_bounds_row grid_normalize_fields[] = {
    {"MIN", &grid_bounds_options::minimum},
    {"MAX", &grid_bounds_options::maximum},
    {"OUTPUT_FILE", &grid_bounds_options::output_file},
    {"INPUT_FILE", &grid_bounds_options::input_file},
};
// Fills the same members as the normalize table, but from the _VALUE spellings. Reading the
// GRID_TO_BOOLEAN section with the other table would look for MIN and MAX, which are not the keys
// declared for it.
constexpr grid_bounds_row grid_to_boolean_fields[] = {
    {"MIN_VALUE", &grid_bounds_options::minimum},
    {"MAX_VALUE", &grid_bounds_options::maximum},
    {"OUTPUT_FILE", &grid_bounds_options::output_file},
    {"INPUT_FILE", &grid_bounds_options::input_file},
};

using grid_range_filter_row = option_field<grid_range_filter_options>;
// The low and high filters have a switch, a threshold and a replacement each, and the switches are
// independent, so either, both or neither may be on. Thresholds and replacements are read whether
// or not their switch is set; a consumer must test the switch before using them.
constexpr grid_range_filter_row grid_range_filter_fields[] = {
    {"LOW_PASS_THRESHOLD", &grid_range_filter_options::low_pass_threshold},
    {"LOW_PASS_REPLACEMENT", &grid_range_filter_options::low_pass_replacement},
    {"HIGH_PASS_FILTER", &grid_range_filter_options::high_pass_filter},
    {"HIGH_PASS_THRESHOLD", &grid_range_filter_options::high_pass_threshold},
    {"HIGH_PASS_REPLACEMENT", &grid_range_filter_options::high_pass_replacement},
    {"OUTPUT_FILE", &grid_range_filter_options::output_file},
    {"INPUT_FILE", &grid_range_filter_options::input_file},
    {"LOW_PASS_FILTER", &grid_range_filter_options::low_pass_filter},
};

using grid_polygon_filter_row = option_field<grid_polygon_filter_options>;
// The POLYGON_TABLE row has three parts: it names its own section, TABLES, instead of taking the
// one passed to read_table. The polygon table is thus a setting that other commands reading the
// same key share, while the other rows belong to GRID_POLYFILTER. Inside and outside each have
// both a replacement value and a replacement grid, and OPERATION is read alongside them.
constexpr grid_polygon_filter_row grid_polygon_filter_fields[] = {
    {"OPERATION", &grid_polygon_filter_options::operation},
    {"INNER_REPLACEMENT", &grid_polygon_filter_options::inner_replacement},
    {"OUTER_REPLACEMENT", &grid_polygon_filter_options::outer_replacement},
    {"INNER_GRID", &grid_polygon_filter_options::inner_grid},
    {"OUTER_GRID", &grid_polygon_filter_options::outer_grid},
    {"TABLES", "POLYGON_TABLE", &grid_polygon_filter_options::polygon_table},
    {"OUTPUT_FILE", &grid_polygon_filter_options::output_file},
    {"INPUT_FILE", &grid_polygon_filter_options::input_file},
};

using grid_resample_row = option_field<grid_resample_options>;
// SECTORS is a whole number and is handed on as read, including 0 or a negative value.
constexpr grid_resample_row grid_resample_fields[] = {
    {"INPUT_FILE", &grid_resample_options::input_file},
    {"OUTPUT_FILE", &grid_resample_options::output_file},
    {"SECTORS", &grid_resample_options::sectors},
};

using grid_rounding_row = option_field<grid_rounding_options>;
// INTERVAL is a double, so steps below 1 can be given. It also starts at 0 in the struct, and a
// consumer that divides by it must handle that case itself.
constexpr grid_rounding_row grid_rounding_fields[] = {
    {"INTERVAL", &grid_rounding_options::interval},
    {"OUTPUT_FILE", &grid_rounding_options::output_file},
    {"INPUT_FILE", &grid_rounding_options::input_file},
};

using grid_smoothing_row = option_field<grid_smoothing_options>;
// One FILTER_SIZE describes the smoothing window of a grid; the solid counterpart further down
// needs two sizes because it has a vertical direction as well. Both counts are integers and are
// not limited here.
constexpr grid_smoothing_row grid_smoothing_fields[] = {
    {"ITERATIONS", &grid_smoothing_options::iterations},
    {"OUTPUT_FILE", &grid_smoothing_options::output_file},
    {"INPUT_FILE", &grid_smoothing_options::input_file},
    {"FILTER_SIZE", &grid_smoothing_options::filter_size},
};

using grid_standardize_row = option_field<grid_standardize_options>;
// BACKGROUND_THRESHOLD goes with the BACKGROUND_TO_ZERO switch but is read regardless of it, and
// ABSOLUTES is a separate switch that can be combined with it.
constexpr grid_standardize_row grid_standardize_fields[] = {
    {"ABSOLUTES", &grid_standardize_options::absolutes},
    {"BACKGROUND_TO_ZERO", &grid_standardize_options::background_to_zero},
    {"BACKGROUND_THRESHOLD", &grid_standardize_options::background_threshold},
    {"OUTPUT_FILE", &grid_standardize_options::output_file},
    {"INPUT_FILE", &grid_standardize_options::input_file},
};

// ---- Solid utilities ----

using solid_boolean_filter_row = option_field<solid_boolean_filter_options>;
// The two limits are LOWER_THRESHOLD and UPPER_THRESHOLD here, not the MIN_VALUE and MAX_VALUE of
// the grid version, so the grid table cannot be reused for this section.
constexpr solid_boolean_filter_row solid_boolean_filter_fields[] = {
    {"INPUT_FILE", &solid_boolean_filter_options::input_file},
    {"OUTPUT_FILE", &solid_boolean_filter_options::output_file},
    {"LOWER_THRESHOLD", &solid_boolean_filter_options::lower_threshold},
    {"UPPER_THRESHOLD", &solid_boolean_filter_options::upper_threshold},
};

using solid_constant_math_row = option_field<solid_constant_math_options>;
// Holds the same four keys as the constant arithmetic on grids. The struct is separate, so the
// member pointers differ and the two tables cannot be exchanged.
constexpr solid_constant_math_row solid_constant_math_fields[] = {
    {"INPUT_FILE", &solid_constant_math_options::input_file},
    {"CONSTANT", &solid_constant_math_options::constant},
    {"OUTPUT_FILE", &solid_constant_math_options::output_file},
    {"OPERATION", &solid_constant_math_options::operation},
};

using solid_density_row = option_field<solid_density_options>;
// DENSITY_FACTOR is a single number for the whole model, not a column or a second model.
constexpr solid_density_row solid_density_fields[] = {
    {"INPUT_FILE", &solid_density_options::input_file},
    {"OUTPUT_FILE", &solid_density_options::output_file},
    {"DENSITY_FACTOR", &solid_density_options::density_factor},
};

using solid_distance_filter_row = option_field<solid_distance_filter_options>;
// Mixes two kinds of input: the model comes from a file, whereas the points come from datasheet
// columns. There is no Z column, so the points carry only a plan position for the filter.
constexpr solid_distance_filter_row solid_distance_filter_fields[] = {
    {"X_COLUMN", &solid_distance_filter_options::x_column},
    {"Y_COLUMN", &solid_distance_filter_options::y_column},
    {"INPUT_FILE", &solid_distance_filter_options::input_file},
    {"OUTPUT_FILE", &solid_distance_filter_options::output_file},
    {"CUTOFF", &solid_distance_filter_options::cutoff},
};

using solid_grid_filter_row = option_field<solid_grid_filter_options>;
// The upper and lower sides each get a multiplier and a replacement value, and all four numbers
// are read together with OPERATION. The input keys are INPUT_SOLID and INPUT_GRID rather than
// INPUT_FILE, because the command takes two input files of different kinds.
constexpr solid_grid_filter_row solid_grid_filter_fields[] = {
    {"INPUT_SOLID", &solid_grid_filter_options::input_solid},
    {"INPUT_GRID", &solid_grid_filter_options::input_grid},
    {"OUTPUT_FILE", &solid_grid_filter_options::output_file},
    {"OPERATION", &solid_grid_filter_options::operation},
    {"UPPER_MULTIPLIER", &solid_grid_filter_options::upper_multiplier},
    {"LOWER_MULTIPLIER", &solid_grid_filter_options::lower_multiplier},
    {"UPPER_VALUE", &solid_grid_filter_options::upper_value},
    {"LOWER_VALUE", &solid_grid_filter_options::lower_value},
};

using solid_two_grid_filter_row = option_field<solid_two_grid_filter_options>;
// Two grids divide the solid into three zones, hence three multipliers: upper, middle and lower.
// In contrast to the one-grid filter there are no replacement values and no OPERATION key. The
// keys UPPER_INPUT_GRID and LOWER_INPUT_GRID fill members with shorter names, upper_grid and
// lower_grid.
constexpr solid_two_grid_filter_row solid_two_grid_filter_fields[] = {
    {"INPUT_SOLID", &solid_two_grid_filter_options::input_solid},
    {"UPPER_INPUT_GRID", &solid_two_grid_filter_options::upper_grid},
    {"LOWER_INPUT_GRID", &solid_two_grid_filter_options::lower_grid},
    {"OUTPUT_FILE", &solid_two_grid_filter_options::output_file},
    {"UPPER_MULTIPLIER", &solid_two_grid_filter_options::upper_multiplier},
    {"MIDDLE_MULTIPLIER", &solid_two_grid_filter_options::middle_multiplier},
    {"LOWER_MULTIPLIER", &solid_two_grid_filter_options::lower_multiplier},
};

using solid_ore_filter_row = option_field<solid_ore_filter_options>;
// Serves three sections that store the same keys. There is deliberately no row for mode: these
// sections have no key for it, and read_solid_thickness_filter_options() sets it from its
// argument. SURFACE_GRID is read even when USE_SURFACE_GRID is off.
constexpr solid_ore_filter_row solid_thickness_filter_fields[] = {
    {"INPUT_MODEL", &solid_ore_filter_options::input_model},
    {"OUTPUT_MODEL", &solid_ore_filter_options::output_model},
    {"THICKNESS_CUTOFF", &solid_ore_filter_options::cutoff},
    {"USE_SURFACE_GRID", &solid_ore_filter_options::use_surface_grid},
    {"SURFACE_GRID", &solid_ore_filter_options::surface_grid},
};
// Fills the same struct as the thickness filters from other keys: INPUT_FILE instead of
// INPUT_MODEL, and MAX_STRIPPING_RATIO instead of THICKNESS_CUTOFF. The member cutoff therefore
// holds a thickness or a ratio depending on the section it came from. Here mode is a stored
// setting, read from METHOD.
constexpr solid_ore_filter_row solid_stripping_ratio_fields[] = {
    {"INPUT_FILE", &solid_ore_filter_options::input_model},
    {"OUTPUT_FILE", &solid_ore_filter_options::output_model},
    {"METHOD", &solid_ore_filter_options::mode},
    {"MAX_STRIPPING_RATIO", &solid_ore_filter_options::cutoff},
    {"USE_SURFACE_GRID", &solid_ore_filter_options::use_surface_grid},
    {"SURFACE_GRID", &solid_ore_filter_options::surface_grid},
};
// The sections of the thickness filters.
constexpr const char* thickness_filter_sections[] = {"SOLID_MIN_ORE_FILTER", "SOLID_MIN_TOTAL_ORE",
                                                     "SOLID_MAX_WASTE_FILTER"};

using solid_file_row = option_field<solid_file_options>;
// The plainest layout, a model in and a file out, with nothing tied to one command in the table
// itself; the section name given at the call decides whose settings are read.
constexpr solid_file_row solid_file_fields[] = {
    {"INPUT_FILE", &solid_file_options::input_file},
    {"OUTPUT_FILE", &solid_file_options::output_file},
};

using solid_waste_to_grid_row = option_field<solid_waste_to_grid_options>;
// Needs an INPUT_GRID besides the model, and stores the model under INPUT_MODEL, so the two-key
// table above does not fit.
constexpr solid_waste_to_grid_row solid_waste_to_grid_fields[] = {
    {"INPUT_GRID", &solid_waste_to_grid_options::input_grid},
    {"INPUT_MODEL", &solid_waste_to_grid_options::input_model},
    {"OUTPUT_FILE", &solid_waste_to_grid_options::output_file},
};

using solid_polygon_filter_row = option_field<solid_polygon_filter_options>;
// As in the grid polygon filter, the polygon table comes from the TABLES section and not from the
// filter's own. A single switch, ZERO_INTERIOR, replaces the operation and replacement values that
// the grid version has.
constexpr solid_polygon_filter_row solid_polygon_filter_fields[] = {
    {"ZERO_INTERIOR", &solid_polygon_filter_options::zero_interior},
    {"TABLES", "POLYGON_TABLE", &solid_polygon_filter_options::polygon_table},
    {"OUTPUT_FILE", &solid_polygon_filter_options::output_file},
    {"INPUT_FILE", &solid_polygon_filter_options::input_file},
};

using solid_range_filter_row = option_field<solid_range_filter_options>;
// The keys are shortened to LO_PASS and HI_PASS, while the grid range filter uses LOW_PASS and
// HIGH_PASS. The spellings must not be unified, or settings stored under one of them would no
// longer be matched.
constexpr solid_range_filter_row solid_range_filter_fields[] = {
    {"INPUT_FILE", &solid_range_filter_options::input_file},
    {"OUTPUT_FILE", &solid_range_filter_options::output_file},
    {"LO_PASS_FILTER", &solid_range_filter_options::lo_pass_filter},
    {"LO_PASS_THRESHOLD", &solid_range_filter_options::lo_pass_threshold},
    {"LO_PASS_REPLACEMENT", &solid_range_filter_options::lo_pass_replacement},
    {"HI_PASS_FILTER", &solid_range_filter_options::hi_pass_filter},
    {"HI_PASS_THRESHOLD", &solid_range_filter_options::hi_pass_threshold},
    {"HI_PASS_REPLACEMENT", &solid_range_filter_options::hi_pass_replacement},
};

using solid_rounding_row = option_field<solid_rounding_options>;
// Same keys as for rounding a grid, bound to the struct for solids.
constexpr solid_rounding_row solid_rounding_fields[] = {
    {"INPUT_FILE", &solid_rounding_options::input_file},
    {"OUTPUT_FILE", &solid_rounding_options::output_file},
    {"INTERVAL", &solid_rounding_options::interval},
};

using solid_smooth_row = option_field<solid_smooth_options>;
// Horizontal and vertical window sizes are separate, so a solid can be smoothed more strongly
// along its layers than across them. Input and output use the _MODEL keys, not the _FILE keys of
// most neighbouring tables.
constexpr solid_smooth_row solid_smooth_fields[] = {
    {"INPUT_MODEL", &solid_smooth_options::input_model},
    {"OUTPUT_MODEL", &solid_smooth_options::output_model},
    {"HORIZONTAL_SIZE", &solid_smooth_options::horizontal_size},
    {"VERTICAL_SIZE", &solid_smooth_options::vertical_size},
    {"ITERATIONS", &solid_smooth_options::iterations},
    {"REPLACE_NULLS", &solid_smooth_options::replace_nulls},
};

using solid_solid_math_row = option_field<solid_solid_math_options>;
// The operands are INPUT_FILE_A and INPUT_FILE_B, where the grid version says MODEL_A and MODEL_B.
// Their order matters for operations that are not commutative.
constexpr solid_solid_math_row solid_solid_math_fields[] = {
    {"INPUT_FILE_A", &solid_solid_math_options::input_file_a},
    {"INPUT_FILE_B", &solid_solid_math_options::input_file_b},
    {"OUTPUT_FILE", &solid_solid_math_options::output_file},
    {"OPERATION", &solid_solid_math_options::operation},
};

// A namespace-scope object whose constructor registers the tables during static initialisation, so
// no startup routine has to call into this file. The lambda captures nothing and uses only
// constexpr tables, which are constant-initialised and hence ready whatever order the program's
// static objects are built in. A new table needs a line here as well as a read function, with the
// same section name in both.
const option_table_registration utility_runner_tables("utility runners", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, disc_fields, "DISC_PLOT");
    append_declared_keys(keys, flowline_fields, "FLOWLINE");
    append_declared_keys(keys, perimeter_fields, "PERIMETER_3D");
    append_declared_keys(keys, float_fields, "FLOAT");
    append_declared_keys(keys, horizontal_panel_fields, "H_PANELS");
    append_declared_keys(keys, vertical_panel_fields, "V_PANELS");
    append_declared_keys(keys, horizontal_tank_fields, "H_TANKS");
    append_declared_keys(keys, vertical_tank_fields, "V_TANKS");
    append_declared_keys(keys, pointer_fields, "POINTERS");
    append_declared_keys(keys, sphere_fields, "SPHERES");
    append_declared_keys(keys, tube_fields, "TUBES");
    append_declared_keys(keys, grid_constant_math_fields, "GRIDCMATH");
    append_declared_keys(keys, grid_grid_math_fields, "GRID_GRID_MATH");
    append_declared_keys(keys, grid_normalize_fields, "GRID_NORMALIZE");
    append_declared_keys(keys, grid_to_boolean_fields, "GRID_TO_BOOLEAN");
    append_declared_keys(keys, grid_range_filter_fields, "GRID_RANGE_FILTER");
    append_declared_keys(keys, grid_polygon_filter_fields, "GRID_POLYFILTER");
    append_declared_keys(keys, grid_resample_fields, "GRID_RESAMPLE");
    append_declared_keys(keys, grid_rounding_fields, "GRID_ROUNDING");
    append_declared_keys(keys, grid_smoothing_fields, "GRID_SMOOTHING");
    append_declared_keys(keys, grid_standardize_fields, "GRID_STANDARDIZE");
    append_declared_keys(keys, solid_boolean_filter_fields, "SOLID_BOOLEAN_FILTER");
    append_declared_keys(keys, solid_constant_math_fields, "SOLID_CONSTANT_MATH");
    append_declared_keys(keys, solid_density_fields, "SOLID_DENSITY");
    append_declared_keys(keys, solid_distance_filter_fields, "SOLID_DISTANCE_FILTER");
    append_declared_keys(keys, solid_grid_filter_fields, "SOLID_G_FILTER_1");
    append_declared_keys(keys, solid_two_grid_filter_fields, "SOLID_G_FILTER_2");
    // The three thickness sections share one table, so its five rows are declared once for each
    // section name. Adding a name to thickness_filter_sections is enough to declare another
    // section with this layout.
    for (const char* section : thickness_filter_sections) append_declared_keys(keys, solid_thickness_filter_fields, section);
    append_declared_keys(keys, solid_stripping_ratio_fields, "SOLID_STRIPPING_RATIO");
    append_declared_keys(keys, solid_file_fields, "SOLID_ORE_TO_GRID");
    append_declared_keys(keys, solid_waste_to_grid_fields, "SOLID_WASTE_TO_GRID");
    append_declared_keys(keys, solid_polygon_filter_fields, "SOLID_POLYGON_FILTER");
    append_declared_keys(keys, solid_range_filter_fields, "SOLID_RANGE_FILTER");
    append_declared_keys(keys, solid_rounding_fields, "SOLID_ROUNDING_FILTER");
    append_declared_keys(keys, solid_smooth_fields, "SOLID_SMOOTH");
    append_declared_keys(keys, solid_solid_math_fields, "SOLID_SOLID_MATH");
    return keys;
});

} // namespace

// Copies the flat settings into the writer's struct and pairs the corner scalars. The numbers in
// the keys count from 1 and the array from 0: X2 = 50 and Y2 = 20 become corners[1] = {50, 20}.
// The corner order is kept as stored, since it decides which corner of the picture goes where. The
// source struct is left unchanged.
floating_bitmap_options float_runner_options::bitmap() const
{
    floating_bitmap_options o;
    o.mask = mask;
    o.mask_colour = mask_colour;
    o.elevation = elevation;
    o.corners[0] = {x1, y1};
    o.corners[1] = {x2, y2};
    o.corners[2] = {x3, y3};
    o.corners[3] = {x4, y4};
    o.picture_file = picture_file;
    o.layer_name = layer_name;
    return o;
}

// Turns the per-corner members into one array per axis, which is the shape the writer takes. It
// works for both panel kinds: after a V_PANELS read the third and fourth corners are still 0 and
// are copied as such.
panel_options panel_runner_options::panels() const
{
    panel_options o;
    o.name_column = name_column;
    // One row per corner, one column per axis. The loop below reads it crosswise: with X3_COLUMN =
    // 8, corners[2][0] is 8 and goes to x_columns[2]. Swapping two entries would compile, as they
    // are all int32_t, but would mix up axes or corners.
    const int32_t corners[4][3] = {{x1_column, y1_column, z1_column},
                                   {x2_column, y2_column, z2_column},
                                   {x3_column, y3_column, z3_column},
                                   {x4_column, y4_column, z4_column}};
    for (int k = 0; k < 4; ++k) {
        o.x_columns[k] = corners[k][0];
        o.y_columns[k] = corners[k][1];
        o.z_columns[k] = corners[k][2];
    }
    o.group_name = group_name;
    o.mask = mask;
    o.mask_colour = mask_colour;
    o.picture_column = picture_column;
    return o;
}

// Copies member by member because the two structs differ in one place, the label offset. A member
// added to both must also be copied here, otherwise the writer sees only its default.
pointer_options pointer_runner_options::pointers() const
{
    pointer_options o;
    o.colour_column = colour_column;
    o.x_column = x_column;
    o.y_column = y_column;
    o.z_column = z_column;
    o.direction_column = direction_column;
    o.inclination_column = inclination_column;
    o.length_column = length_column;
    o.group_name = group_name;
    o.fixed_length = fixed_length;
    o.length = length;
    o.multiplier = multiplier;
    o.fixed_colour = fixed_colour;
    o.colour = colour;
    o.automatic_colour = automatic_colour;
    o.tube_radius = tube_radius;
    o.cone_radius = cone_radius;
    o.cone_height = cone_height;
    o.labels = labels;
    o.font = font;
    // The three offset keys become one value in the order x, y, z.
    o.label_offset = {x_offset, y_offset, z_offset};
    o.title_column = title_column;
    return o;
}

// This and the following read functions build a new struct from the settings on each call, so a
// caller gets its own copy and should read again when a command starts rather than keep an old
// one. The section name has to match the one in the registration above.
disc_plot_options read_disc_plot_options() { return read_table(disc_fields, "DISC_PLOT"); }
flowline_options read_flowline_options() { return read_table(flowline_fields, "FLOWLINE"); }
perimeter_options read_perimeter_options() { return read_table(perimeter_fields, "PERIMETER_3D"); }
float_runner_options read_float_options() { return read_table(float_fields, "FLOAT"); }
panel_runner_options read_horizontal_panel_options() { return read_table(horizontal_panel_fields, "H_PANELS"); }
// Returns the same type as the horizontal reader, so the caller has to remember which of the two
// it called.
panel_runner_options read_vertical_panel_options() { return read_table(vertical_panel_fields, "V_PANELS"); }
horizontal_tank_options read_horizontal_tank_options() { return read_table(horizontal_tank_fields, "H_TANKS"); }
vertical_tank_options read_vertical_tank_options() { return read_table(vertical_tank_fields, "V_TANKS"); }
pointer_runner_options read_pointer_options() { return read_table(pointer_fields, "POINTERS"); }
sphere_options read_sphere_options() { return read_table(sphere_fields, "SPHERES"); }
tube_options read_tube_options() { return read_table(tube_fields, "TUBES"); }

grid_constant_math_options read_grid_constant_math_options()
{
    return read_table(grid_constant_math_fields, "GRIDCMATH");
}
grid_grid_math_options read_grid_grid_math_options() { return read_table(grid_grid_math_fields, "GRID_GRID_MATH"); }
// Normalize and boolean conversion return the same struct; only the table and the section differ,
// and these must be changed as a pair.
grid_bounds_options read_grid_normalize_options() { return read_table(grid_normalize_fields, "GRID_NORMALIZE"); }
grid_bounds_options read_grid_to_boolean_options() { return read_table(grid_to_boolean_fields, "GRID_TO_BOOLEAN"); }
grid_range_filter_options read_grid_range_filter_options()
{
    return read_table(grid_range_filter_fields, "GRID_RANGE_FILTER");
}
grid_polygon_filter_options read_grid_polygon_filter_options()
{
    return read_table(grid_polygon_filter_fields, "GRID_POLYFILTER");
}
grid_resample_options read_grid_resample_options() { return read_table(grid_resample_fields, "GRID_RESAMPLE"); }
grid_rounding_options read_grid_rounding_options() { return read_table(grid_rounding_fields, "GRID_ROUNDING"); }
grid_smoothing_options read_grid_smoothing_options() { return read_table(grid_smoothing_fields, "GRID_SMOOTHING"); }
grid_standardize_options read_grid_standardize_options()
{
    return read_table(grid_standardize_fields, "GRID_STANDARDIZE");
}

solid_boolean_filter_options read_solid_boolean_filter_options()
{
    return read_table(solid_boolean_filter_fields, "SOLID_BOOLEAN_FILTER");
}
solid_constant_math_options read_solid_constant_math_options()
{
    return read_table(solid_constant_math_fields, "SOLID_CONSTANT_MATH");
}
solid_density_options read_solid_density_options() { return read_table(solid_density_fields, "SOLID_DENSITY"); }
solid_distance_filter_options read_solid_distance_filter_options()
{
    return read_table(solid_distance_filter_fields, "SOLID_DISTANCE_FILTER");
}
solid_grid_filter_options read_solid_grid_filter_options()
{
    return read_table(solid_grid_filter_fields, "SOLID_G_FILTER_1");
}
solid_two_grid_filter_options read_solid_two_grid_filter_options()
{
    return read_table(solid_two_grid_filter_fields, "SOLID_G_FILTER_2");
}
// Takes the section from the caller because three filters share this layout. The name should be
// one of thickness_filter_sections, as only those are declared with this table, and mode must be
// the one that belongs to it: SOLID_MIN_TOTAL_ORE goes with 5, for instance. The function does not
// compare the two.
solid_ore_filter_options read_solid_thickness_filter_options(const std::string& section, int32_t mode)
{
    solid_ore_filter_options o = read_table(solid_thickness_filter_fields, section);
    // Must follow the read, which replaces the whole struct. The table has no row for mode, so
    // without this line it would stay 0 for each of the three filters.
    o.mode = mode;
    return o;
}
// Takes no mode argument, unlike the thickness reader, because its table reads mode from METHOD.
solid_ore_filter_options read_solid_stripping_ratio_options()
{
    return read_table(solid_stripping_ratio_fields, "SOLID_STRIPPING_RATIO");
}
solid_file_options read_solid_ore_to_grid_options() { return read_table(solid_file_fields, "SOLID_ORE_TO_GRID"); }
solid_waste_to_grid_options read_solid_waste_to_grid_options()
{
    return read_table(solid_waste_to_grid_fields, "SOLID_WASTE_TO_GRID");
}
solid_polygon_filter_options read_solid_polygon_filter_options()
{
    return read_table(solid_polygon_filter_fields, "SOLID_POLYGON_FILTER");
}
solid_range_filter_options read_solid_range_filter_options()
{
    return read_table(solid_range_filter_fields, "SOLID_RANGE_FILTER");
}
solid_rounding_options read_solid_rounding_options()
{
    return read_table(solid_rounding_fields, "SOLID_ROUNDING_FILTER");
}
solid_smooth_options read_solid_smooth_options() { return read_table(solid_smooth_fields, "SOLID_SMOOTH"); }
solid_solid_math_options read_solid_solid_math_options()
{
    return read_table(solid_solid_math_fields, "SOLID_SOLID_MATH");
}
