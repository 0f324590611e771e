// The utility command runners (see utility_runners.h).
#include "datasheet/utility_runners.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/grid_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "datasheet/routine_ids.h"
#include "datasheet/solid_filters.h"
#include "gridding/grid_operations.h"
#include "gridding/solid_modelling.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/solid_operations.h"
#include "gridtools/trimap.h"
#include "scene/scene_objects.h"
#include "scene/scene_writer.h"

namespace {

// ---- Options ----

// The keys of one section, read one at a time in the order the runner
// asks for them.
struct runner_section {
    const char* name;
    int i(const char* key) const { return read_setting_integer(name, key); }
    double r(const char* key) const { return read_setting_real(name, key); }
    bool b(const char* key) const { return read_setting_boolean(name, key); }
    std::string s(const char* key) const { return read_setting_string(name, key); }
    TFont3DRec font(const char* key) const
    {
        TFont3DRec f;
        read_setting_font_3d(name, key, f);
        return f;
    }
};

// A column option and its value.
using runner_column = std::pair<const char*, int>;

// True when every listed column option names a data column of the sheet;
// otherwise the first that does not is named in an error and false.
bool runner_columns_inside(const datasheet_grid& sheet, const char* section,
                           std::initializer_list<runner_column> columns)
{
    const int last = sheet.ColCount() - 1;
    for (const auto& [key, column] : columns) {
        if (column >= 1 && column <= last) continue;
        const std::string range = last >= 1 ? " (1 to " + std::to_string(last) + ")" : " (it has none)";
        message_box(dialog_kind::error, std::string(section) + " " + key + " " + std::to_string(column) +
                                            " is not a data column of the datasheet" + range + ".");
        return false;
    }
    return true;
}

std::string runner_leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A coordinate cell of the sheet: false when it is empty or no number.
bool runner_number(const datasheet_grid& sheet, int column, int row, double& value)
{
    return parse_coordinate_text(sheet.Cell(column, row), value);
}

// A cell that is not tested: 0 when it holds no number.
double runner_real_or_zero(const datasheet_grid& sheet, int column, int row)
{
    double value = 0;
    return runner_number(sheet, column, row, value) ? value : 0.0;
}

int32_t runner_integer_or_zero(const datasheet_grid& sheet, int column, int row)
{
    int32_t value = 0;
    return parse_integer_field(sheet.Cell(column, row), value) ? value : 0;
}

// ---- Grid and solid results ----

// A solid utility's end: the failure shown, or the model shown with its
// title and display kind.
void runner_show_solid(const io_error& e, const std::string& model_file, const char* title, int kind)
{
    status_done();
    if (e) {
        show_io_error(e);
        return;
    }
    show_solid_block_diagram(model_file, title, kind);
}

// ---- 3D scene objects ----

// A picture that cannot be read is refused before the scene is begun, so
// that no empty scene is written and handed to the viewer.
bool runner_picture_readable(const std::string& picture)
{
    const io_error refused = v3d_object::check_picture_file(object_file_in_project(picture));
    show_io_error(refused);
    return !refused;
}

bool runner_drape()
{
    const drape_options o = read_drape_options();
    if (!runner_picture_readable(o.image_file)) return false;
    v3d_object scene;
    return scene.write_image_drape(o);
}

bool runner_float()
{
    const runner_section s{"FLOAT"};
    floating_bitmap_options o;
    o.mask = s.b("TRANSPARENT");
    o.mask_colour = s.i("TRANSPARENT_COLOR");
    o.elevation = s.r("ELEVATION");
    o.corners[0] = {s.r("X1"), s.r("Y1")};
    o.corners[1] = {s.r("X2"), s.r("Y2")};
    o.corners[2] = {s.r("X3"), s.r("Y3")};
    o.corners[3] = {s.r("X4"), s.r("Y4")};
    o.picture_file = s.s("FILE_NAME");
    o.layer_name = s.s("LAYER_NAME");
    if (!runner_picture_readable(o.picture_file)) return false;
    v3d_object scene;
    return scene.write_floating_bitmap(o);
}

void runner_horizontal_panels(datasheet_grid& sheet)
{
    const runner_section s{"H_PANELS"};
    panel_options o;
    o.name_column = s.i("NAME_COLUMN");
    const char* const keys[4][3] = {{"X1_COLUMN", "Y1_COLUMN", "Z1_COLUMN"},
                                    {"X2_COLUMN", "Y2_COLUMN", "Z2_COLUMN"},
                                    {"X3_COLUMN", "Y3_COLUMN", "Z3_COLUMN"},
                                    {"X4_COLUMN", "Y4_COLUMN", "Z4_COLUMN"}};
    for (int k = 0; k < 4; ++k) {
        o.x_columns[k] = s.i(keys[k][0]);
        o.y_columns[k] = s.i(keys[k][1]);
        o.z_columns[k] = s.i(keys[k][2]);
    }
    o.group_name = s.s("GROUP_NAME");
    o.mask = s.b("TRANSPARENT");
    o.mask_colour = s.i("TRANSPARENT_COLOR");
    o.picture_column = s.i("FILE_COLUMN");
    for (int k = 0; k < 4; ++k)
        if (!runner_columns_inside(sheet, s.name,
                                   {{keys[k][0], o.x_columns[k]}, {keys[k][1], o.y_columns[k]},
                                    {keys[k][2], o.z_columns[k]}}))
            return;
    if (!runner_columns_inside(sheet, s.name, {{"FILE_COLUMN", o.picture_column}})) return;
    v3d_object scene;
    scene.plot_horizontal_panels(cells_of_sheet(sheet), o);
}

void runner_vertical_panels(datasheet_grid& sheet)
{
    const runner_section s{"V_PANELS"};
    panel_options o;
    o.name_column = s.i("NAME_COLUMN");
    o.x_columns[0] = s.i("X1_COLUMN");
    o.y_columns[0] = s.i("Y1_COLUMN");
    o.z_columns[0] = s.i("Z1_COLUMN");
    o.x_columns[1] = s.i("X2_COLUMN");
    o.y_columns[1] = s.i("Y2_COLUMN");
    o.z_columns[1] = s.i("Z2_COLUMN");
    o.group_name = s.s("GROUP_NAME");
    o.mask = s.b("TRANSPARENT");
    o.mask_colour = s.i("TRANSPARENT_COLOR");
    o.picture_column = s.i("FILE_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X1_COLUMN", o.x_columns[0]}, {"Y1_COLUMN", o.y_columns[0]},
                                {"Z1_COLUMN", o.z_columns[0]}, {"X2_COLUMN", o.x_columns[1]},
                                {"Y2_COLUMN", o.y_columns[1]}, {"Z2_COLUMN", o.z_columns[1]},
                                {"FILE_COLUMN", o.picture_column}}))
        return;
    v3d_object scene;
    scene.plot_vertical_panels(cells_of_sheet(sheet), o);
}

void runner_horizontal_tanks(datasheet_grid& sheet)
{
    const runner_section s{"H_TANKS"};
    horizontal_tank_options o;
    o.x1_column = s.i("X1_COLUMN");
    o.y1_column = s.i("Y1_COLUMN");
    o.x2_column = s.i("X2_COLUMN");
    o.y2_column = s.i("Y2_COLUMN");
    o.z_column = s.i("Z_COLUMN");
    o.radius_column = s.i("RADIUS_COLUMN");
    o.colour_column = s.i("COLOR_COLUMN");
    o.group_name = s.s("GROUP_NAME");
    o.labels = s.b("PLOT_LABELS");
    o.font = s.font("FONT");
    o.title_column = s.i("ID_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column}, {"X2_COLUMN", o.x2_column},
                                {"Y2_COLUMN", o.y2_column}, {"Z_COLUMN", o.z_column},
                                {"RADIUS_COLUMN", o.radius_column}}))
        return;
    v3d_object scene;
    scene.plot_horizontal_tanks(cells_of_sheet(sheet), o);
}

void runner_vertical_tanks(datasheet_grid& sheet)
{
    const runner_section s{"V_TANKS"};
    vertical_tank_options o;
    o.x_column = s.i("X_COLUMN");
    o.y_column = s.i("Y_COLUMN");
    o.z_column = s.i("Z_COLUMN");
    o.radius_column = s.i("RADIUS_COLUMN");
    o.height_column = s.i("HEIGHT_COLUMN");
    o.colour_column = s.i("COLOR_COLUMN");
    o.group_name = s.s("GROUP_NAME");
    o.labels = s.b("PLOT_LABELS");
    o.font = s.font("FONT");
    o.title_column = s.i("ID_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column}, {"Z_COLUMN", o.z_column},
                                {"RADIUS_COLUMN", o.radius_column}, {"HEIGHT_COLUMN", o.height_column}}))
        return;
    v3d_object scene;
    scene.plot_vertical_tanks(cells_of_sheet(sheet), o);
}

void runner_picture_cubes(datasheet_grid& sheet)
{
    const picture_cube_options o = read_picture_cube_options();
    v3d_object scene;
    scene.plot_picture_cubes(cells_of_sheet(sheet), o);
}

void runner_pointers(datasheet_grid& sheet)
{
    const runner_section s{"POINTERS"};
    pointer_options o;
    o.colour_column = s.i("COLOR_COLUMN");
    o.x_column = s.i("X_COLUMN");
    o.y_column = s.i("Y_COLUMN");
    o.z_column = s.i("Z_COLUMN");
    o.direction_column = s.i("DIRECTION_COLUMN");
    o.inclination_column = s.i("INCLINATION_COLUMN");
    o.length_column = s.i("LENGTH_COLUMN");
    o.group_name = s.s("GROUP_NAME");
    o.fixed_length = s.b("FIXED_LENGTH");
    o.length = s.r("LENGTH");
    o.multiplier = s.r("MULTIPLIER");
    o.fixed_colour = s.b("FIXED_COLOR");
    o.colour = s.i("COLOR");
    o.automatic_colour = s.b("AUTOMATIC_COLOR");
    o.tube_radius = s.r("TUBE_RADIUS");
    o.cone_radius = s.r("CONE_RADIUS");
    o.cone_height = s.r("CONE_HEIGHT");
    o.labels = s.b("PLOT_LABELS");
    o.font = s.font("FONT");
    o.label_offset.x = s.r("X_OFFSET");
    o.label_offset.y = s.r("Y_OFFSET");
    o.label_offset.z = s.r("Z_OFFSET");
    o.title_column = s.i("ID_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column}, {"Z_COLUMN", o.z_column},
                                {"DIRECTION_COLUMN", o.direction_column},
                                {"INCLINATION_COLUMN", o.inclination_column}}))
        return;
    if (!o.fixed_length && !runner_columns_inside(sheet, s.name, {{"LENGTH_COLUMN", o.length_column}})) return;
    v3d_object scene;
    scene.plot_pointers(cells_of_sheet(sheet), o);
}

void runner_spheres(datasheet_grid& sheet)
{
    const runner_section s{"SPHERES"};
    sphere_options o;
    o.y_column = s.i("Y_COLUMN");
    o.z_column = s.i("Z_COLUMN");
    o.colour_column = s.i("COLOR_COLUMN");
    o.uniform_radius = s.b("UNIFORM_RADIUS");
    o.radius = s.r("RADIUS");
    o.horizontal_radius_column = s.i("HRADIUS_COLUMN");
    o.horizontal_scaler = s.r("HSCALER");
    o.vertical_radius_column = s.i("VRADIUS_COLUMN");
    // The key keeps the spelling that stored settings use.
    o.vertical_scaler = s.r("VSCACLER");
    o.group_name = s.s("GROUP_NAME");
    o.variable_colours = s.b("VARIABLE_COLORS");
    o.colour = s.i("COLOR");
    o.x_column = s.i("X_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column}, {"Z_COLUMN", o.z_column}}))
        return;
    if (!o.uniform_radius &&
        !runner_columns_inside(sheet, s.name,
                               {{"HRADIUS_COLUMN", o.horizontal_radius_column},
                                {"VRADIUS_COLUMN", o.vertical_radius_column}}))
        return;
    if (o.variable_colours && !runner_columns_inside(sheet, s.name, {{"COLOR_COLUMN", o.colour_column}})) return;
    v3d_object scene;
    scene.plot_spheres(cells_of_sheet(sheet), o);
}

void runner_triangles(datasheet_grid& sheet)
{
    const triangle_options o = read_triangle_options();
    v3d_object scene;
    scene.plot_triangles(cells_of_sheet(sheet), o);
}

void runner_tubes(datasheet_grid& sheet)
{
    const runner_section s{"TUBES"};
    tube_options o;
    o.colour_column = s.i("COLOR_COLUMN");
    o.x1_column = s.i("X1_COLUMN");
    o.y1_column = s.i("Y1_COLUMN");
    o.z1_column = s.i("Z1_COLUMN");
    o.x2_column = s.i("X2_COLUMN");
    o.y2_column = s.i("Y2_COLUMN");
    o.z2_column = s.i("Z2_COLUMN");
    o.group_name = s.s("GROUP_NAME");
    o.radius = s.r("RADIUS");
    o.title_column = s.i("ID_COLUMN");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column}, {"Z1_COLUMN", o.z1_column},
                                {"X2_COLUMN", o.x2_column}, {"Y2_COLUMN", o.y2_column},
                                {"Z2_COLUMN", o.z2_column}}))
        return;
    v3d_object scene;
    scene.plot_tubes(cells_of_sheet(sheet), o);
}

void runner_ez_map(datasheet_grid& sheet)
{
    trimap_object map;
    map.run(&sheet);
}

// ---- Grid utilities ----

void runner_grid_constant_math(datasheet_grid& sheet)
{
    const runner_section s{"GRIDCMATH"};
    const double constant = s.r("CONSTANT");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    const int operation = s.i("OPERATION");
    finish_and_map(grid_constant_math(operation, input, output, constant), sheet, output);
}

void runner_grid_grid_math(datasheet_grid& sheet)
{
    const runner_section s{"GRID_GRID_MATH"};
    const std::string c = s.s("MODEL_C");
    const std::string b = s.s("MODEL_B");
    const std::string a = s.s("MODEL_A");
    const int operation = s.i("OPERATION");
    finish_and_map(grid_grid_math(operation, a, b, c), sheet, c);
}

void runner_grid_normalize(datasheet_grid& sheet)
{
    const runner_section s{"GRID_NORMALIZE"};
    const double minimum = s.r("MIN");
    const double maximum = s.r("MAX");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    io_error e;
    {
        grid_object grid;
        e = grid.normalize_file(input, output, minimum, maximum);
    }
    finish_and_map(e, sheet, output);
}

void runner_grid_to_boolean(datasheet_grid& sheet)
{
    const runner_section s{"GRID_TO_BOOLEAN"};
    const double minimum = s.r("MIN_VALUE");
    const double maximum = s.r("MAX_VALUE");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    finish_and_map(grid_boolean_filter(input, output, minimum, maximum), sheet, output);
}

void runner_grid_range_filter(datasheet_grid& sheet)
{
    // The low-pass filter replaces the nodes above its threshold, the
    // high-pass filter those below its threshold.
    const runner_section s{"GRID_RANGE_FILTER"};
    range_filter f;
    f.upper_cutoff = s.r("LOW_PASS_THRESHOLD");
    f.upper_replacement = s.r("LOW_PASS_REPLACEMENT");
    f.lower = s.b("HIGH_PASS_FILTER");
    f.lower_cutoff = s.r("HIGH_PASS_THRESHOLD");
    f.lower_replacement = s.r("HIGH_PASS_REPLACEMENT");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    f.upper = s.b("LOW_PASS_FILTER");
    finish_and_map(grid_range_filter(input, output, f), sheet, output);
}

void runner_grid_polygon_filter(datasheet_grid& sheet)
{
    const runner_section s{"GRID_POLYFILTER"};
    const int operation = s.i("OPERATION");
    const double inner = s.r("INNER_REPLACEMENT");
    const double outer = s.r("OUTER_REPLACEMENT");
    const std::string inner_grid = s.s("INNER_GRID");
    const std::string outer_grid = s.s("OUTER_GRID");
    const std::string polygon = read_setting_string("TABLES", "POLYGON_TABLE");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    finish_and_map(grid_polygon_clip(input, output, polygon, operation, inner, outer, inner_grid, outer_grid), sheet,
                   output);
}

void runner_grid_resample(datasheet_grid& sheet)
{
    const runner_section s{"GRID_RESAMPLE"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const int sectors = s.i("SECTORS");
    finish_and_map(resample_grid_file(input, output, sectors), sheet, output);
}

void runner_grid_rounding(datasheet_grid& sheet)
{
    const runner_section s{"GRID_ROUNDING"};
    const double interval = s.r("INTERVAL");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    finish_and_map(round_grid_file(input, output, interval), sheet, output);
}

void runner_grid_smoothing(datasheet_grid& sheet)
{
    const runner_section s{"GRID_SMOOTHING"};
    const int passes = s.i("ITERATIONS");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    const int size = s.i("FILTER_SIZE");
    finish_and_map(grid_smooth_file(input, output, size, passes), sheet, output);
}

void runner_grid_standardize(datasheet_grid& sheet)
{
    const runner_section s{"GRID_STANDARDIZE"};
    const bool absolutes = s.b("ABSOLUTES");
    const bool background_to_zero = s.b("BACKGROUND_TO_ZERO");
    const double threshold = s.r("BACKGROUND_THRESHOLD");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    io_error e;
    {
        grid_object grid;
        e = grid.standardize_file(input, output, absolutes, background_to_zero, threshold);
    }
    finish_and_map(e, sheet, output);
}

// ---- Solid utilities ----

void runner_solid_boolean_filter()
{
    const runner_section s{"SOLID_BOOLEAN_FILTER"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const double lower = s.r("LOWER_THRESHOLD");
    const double upper = s.r("UPPER_THRESHOLD");
    runner_show_solid(solid_boolean_filter(input, output, lower, upper), output, "Boolean Solid", 31);
}

void runner_solid_constant_math()
{
    const runner_section s{"SOLID_CONSTANT_MATH"};
    const std::string input = s.s("INPUT_FILE");
    const double constant = s.r("CONSTANT");
    const std::string output = s.s("OUTPUT_FILE");
    const int operation = s.i("OPERATION");
    runner_show_solid(solid_constant_math(operation, input, output, constant), output,
                      "Solid and Constant Math Output", 33);
}

void runner_solid_density()
{
    const runner_section s{"SOLID_DENSITY"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const double factor = s.r("DENSITY_FACTOR");
    runner_show_solid(solid_density_conversion(input, output, factor), output, "Density Model", 33);
}

void runner_solid_distance_filter(datasheet_grid& sheet)
{
    const runner_section s{"SOLID_DISTANCE_FILTER"};
    const int x_column = s.i("X_COLUMN");
    const int y_column = s.i("Y_COLUMN");
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const double cutoff = s.r("CUTOFF");
    if (!runner_columns_inside(sheet, s.name, {{"X_COLUMN", x_column}, {"Y_COLUMN", y_column}})) return;
    runner_show_solid(solid_distance_filter_columns(cells_of_sheet(sheet), x_column, y_column, input, output, cutoff),
                      output, "Distance-Filtered Solid", 33);
}

void runner_solid_single_grid_filter()
{
    const runner_section s{"SOLID_G_FILTER_1"};
    const std::string solid = s.s("INPUT_SOLID");
    const std::string grid = s.s("INPUT_GRID");
    if (!grid_file_matches_solid_file(grid, solid)) {
        message_box(dialog_kind::error, "Solid model and grid must have the same XY dimensions [" +
                                            runner_leaf(solid) + "," + runner_leaf(grid) + "].");
        return;
    }
    const std::string output = s.s("OUTPUT_FILE");
    const int operation = s.i("OPERATION");
    const double upper_multiplier = s.r("UPPER_MULTIPLIER");
    const double lower_multiplier = s.r("LOWER_MULTIPLIER");
    const double upper_value = s.r("UPPER_VALUE");
    const double lower_value = s.r("LOWER_VALUE");
    runner_show_solid(solid_grid_filter(solid, grid, output, operation, upper_multiplier, lower_multiplier,
                                        upper_value, lower_value),
                      output, "Grid-Filtered Solid", 33);
}

void runner_solid_double_grid_filter()
{
    const runner_section s{"SOLID_G_FILTER_2"};
    const std::string solid = s.s("INPUT_SOLID");
    const std::string upper = s.s("UPPER_INPUT_GRID");
    const std::string lower = s.s("LOWER_INPUT_GRID");
    if (!grid_files_match(lower, upper) || !grid_file_matches_solid_file(upper, solid)) {
        message_box(dialog_kind::error, "Solid model and grids must have the same XY dimensions [" +
                                            runner_leaf(solid) + "," + runner_leaf(lower) + "," +
                                            runner_leaf(upper) + "].");
        return;
    }
    const std::string output = s.s("OUTPUT_FILE");
    const double upper_multiplier = s.r("UPPER_MULTIPLIER");
    const double middle_multiplier = s.r("MIDDLE_MULTIPLIER");
    const double lower_multiplier = s.r("LOWER_MULTIPLIER");
    runner_show_solid(
        solid_two_grid_filter(solid, upper, lower, output, upper_multiplier, middle_multiplier, lower_multiplier),
        output, "Grid-Filtered Solid", 33);
}

// An ore filter of the Boolean model and its display; a surface grid off
// the model's lattice is said and the filter runs without it.
void runner_ore_filter(const std::string& input, const std::string& output, int mode, double cutoff,
                       bool use_surface, const std::string& surface)
{
    bool mismatch = false;
    const io_error e = solid_ore_filter(input, output, mode, cutoff, use_surface, surface, &mismatch);
    if (mismatch) message_box(dialog_kind::warning, "Solid and grid have different dimensions.");
    runner_show_solid(e, output, "Boolean Solid", 31);
}

// The ore and waste thickness filters: SOLID_MINORE (mode 4),
// SOLID_MINTORE (5) and SOLID_MAXWSTE (6), each from its own section.
void runner_solid_ore_filter(const char* section, int mode)
{
    const runner_section s{section};
    const std::string input = s.s("INPUT_MODEL");
    const std::string output = s.s("OUTPUT_MODEL");
    const double cutoff = s.r("THICKNESS_CUTOFF");
    const bool use_surface = s.b("USE_SURFACE_GRID");
    const std::string surface = s.s("SURFACE_GRID");
    runner_ore_filter(input, output, mode, cutoff, use_surface, surface);
}

void runner_solid_stripping_ratio()
{
    const runner_section s{"SOLID_STRIPPING_RATIO"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const int method = s.i("METHOD");
    const double ratio = s.r("MAX_STRIPPING_RATIO");
    const bool use_surface = s.b("USE_SURFACE_GRID");
    const std::string surface = s.s("SURFACE_GRID");
    runner_ore_filter(input, output, method, ratio, use_surface, surface);
}

void runner_solid_ore_to_grid(datasheet_grid& sheet)
{
    const runner_section s{"SOLID_ORE_TO_GRID"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    finish_and_map(solid_ore_thickness_grid(input, output), sheet, output);
}

void runner_solid_waste_to_grid(datasheet_grid& sheet)
{
    const runner_section s{"SOLID_WASTE_TO_GRID"};
    const std::string grid = s.s("INPUT_GRID");
    const std::string model = s.s("INPUT_MODEL");
    const std::string output = s.s("OUTPUT_FILE");
    finish_and_map(solid_overburden_grid(grid, model, output), sheet, output);
}

void runner_solid_polygon_filter()
{
    const runner_section s{"SOLID_POLYGON_FILTER"};
    const bool zero_interior = s.b("ZERO_INTERIOR");
    const std::string polygon = read_setting_string("TABLES", "POLYGON_TABLE");
    const std::string output = s.s("OUTPUT_FILE");
    const std::string input = s.s("INPUT_FILE");
    io_error e;
    try {
        e = solid_polygon_clip(input, output, polygon, zero_interior);
    } catch (const std::exception& failure) {
        // The polygon table could not be read.
        e = {io_error_code::cannot_open, failure.what()};
    }
    runner_show_solid(e, output, "Polygon-Clipped Solid", 33);
}

void runner_solid_range_filter()
{
    const runner_section s{"SOLID_RANGE_FILTER"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const bool lo_pass = s.b("LO_PASS_FILTER");
    const double lo_threshold = s.r("LO_PASS_THRESHOLD");
    const double lo_replacement = s.r("LO_PASS_REPLACEMENT");
    const bool hi_pass = s.b("HI_PASS_FILTER");
    const double hi_threshold = s.r("HI_PASS_THRESHOLD");
    const double hi_replacement = s.r("HI_PASS_REPLACEMENT");
    runner_show_solid(solid_range_filter(input, output, lo_pass, lo_threshold, lo_replacement, hi_pass, hi_threshold,
                                         hi_replacement),
                      output, "Range Filtered Model", 33);
}

void runner_solid_resample()
{
    const runner_section s{"SOLID_RESAMPLE"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    // The resampler shows its own failure.
    if (!resample_solid_file(input, output)) return;
    runner_show_solid({}, output, "Resampled Model", 33);
}

void runner_solid_rounding()
{
    const runner_section s{"SOLID_ROUNDING_FILTER"};
    const std::string input = s.s("INPUT_FILE");
    const std::string output = s.s("OUTPUT_FILE");
    const double interval = s.r("INTERVAL");
    solid_model_object model;
    if (io_error e = model.load_from_file(input)) {
        runner_show_solid(e, output, "", 33);
        return;
    }
    if (!model.round_nodes(interval)) return;
    runner_show_solid(model.save_to_file(output), output, "Rounded Model", 33);
}

void runner_solid_smooth()
{
    const runner_section s{"SOLID_SMOOTH"};
    const std::string input = s.s("INPUT_MODEL");
    const std::string output = s.s("OUTPUT_MODEL");
    const int horizontal = s.i("HORIZONTAL_SIZE");
    const int vertical = s.i("VERTICAL_SIZE");
    const int passes = s.i("ITERATIONS");
    solid_model_object model;
    if (io_error e = model.load_from_file(input)) {
        runner_show_solid(e, output, "", 33);
        return;
    }
    if (model.smooth(horizontal, vertical, passes) == 0) return;
    runner_show_solid(model.save_to_file(output), output, "Smoothed Model", 33);
}

void runner_solid_solid_math()
{
    const runner_section s{"SOLID_SOLID_MATH"};
    const std::string a = s.s("INPUT_FILE_A");
    const std::string b = s.s("INPUT_FILE_B");
    const std::string output = s.s("OUTPUT_FILE");
    const int operation = s.i("OPERATION");
    runner_show_solid(solid_solid_math(operation, a, b, output), output, "Solid and Constant Math Output", 33);
}

} // namespace

// ---- The runners that walk the rows ----

void run_disc_plot(const datasheet_grid& sheet)
{
    const runner_section s{"DISC_PLOT"};
    const int title_column = s.i("TITLE_COLUMN");
    const int x_column = s.i("X_COLUMN");
    const int y_column = s.i("Y_COLUMN");
    const int z_column = s.i("Z_COLUMN");
    const int direction_column = s.i("DIRECTION_COLUMN");
    const int dip_column = s.i("DIP_COLUMN");
    const int radius_column = s.i("RADIUS_COLUMN");
    const int aperture_column = s.i("APERTURE_COLUMN");
    const int colour_column = s.i("COLOR_COLUMN");
    const std::string group = s.s("GROUP_NAME");
    const bool fixed_radii = s.b("FIXED_RADII");
    const double radius = s.r("RADIUS");
    const double radius_multiplier = s.r("RADIUS_MULTIPLIER");
    const bool fixed_aperture = s.b("FIXED_APERTURE");
    const double aperture = s.r("APERTURE");
    const bool fixed_colour = s.b("FIXED_COLOR");
    const int32_t colour = s.i("COLOR");
    if (!runner_columns_inside(sheet, s.name,
                               {{"X_COLUMN", x_column}, {"Y_COLUMN", y_column}, {"Z_COLUMN", z_column},
                                {"DIRECTION_COLUMN", direction_column}, {"DIP_COLUMN", dip_column}}))
        return;
    if (!fixed_radii && !runner_columns_inside(sheet, s.name, {{"RADIUS_COLUMN", radius_column}})) return;
    if (!fixed_aperture && !runner_columns_inside(sheet, s.name, {{"APERTURE_COLUMN", aperture_column}})) return;
    if (!fixed_colour && !runner_columns_inside(sheet, s.name, {{"COLOR_COLUMN", colour_column}})) return;

    v3d_object scene;
    scene.begin_group(group);
    for (int row = 1; row < sheet.RowCount(); ++row) {
        double x, y, z, direction, dip;
        if (!runner_number(sheet, x_column, row, x) || !runner_number(sheet, y_column, row, y) ||
            !runner_number(sheet, z_column, row, z) || !runner_number(sheet, direction_column, row, direction) ||
            !runner_number(sheet, dip_column, row, dip))
            continue;
        disk_element d;
        d.name = sheet.Cell(title_column, row);
        d.centre = {x, y, z};
        d.azimuth = direction;
        d.dip = dip;
        d.radius = fixed_radii ? radius : runner_real_or_zero(sheet, radius_column, row) * radius_multiplier;
        d.thickness = fixed_aperture ? aperture : runner_real_or_zero(sheet, aperture_column, row);
        d.colour = fixed_colour ? colour : runner_integer_or_zero(sheet, colour_column, row);
        scene.write_disk(d);
    }
    scene.end_group(group);
}

void run_flowlines(const datasheet_grid& sheet)
{
    const runner_section s{"FLOWLINE"};
    const int path_column = s.i("PATH_COLUMN");
    const int x_column = s.i("X_COLUMN");
    const int y_column = s.i("Y_COLUMN");
    const int z_column = s.i("Z_COLUMN");
    const int colour_column = s.i("COLOR_COLUMN");
    const double radius = s.r("RADIUS");
    if (!runner_columns_inside(sheet, s.name,
                               {{"PATH_COLUMN", path_column}, {"X_COLUMN", x_column}, {"Y_COLUMN", y_column},
                                {"Z_COLUMN", z_column}, {"COLOR_COLUMN", colour_column}}))
        return;

    status_message("Processing flowpath data ...");
    v3d_object scene;
    scene.begin_group("Flowlines");
    int32_t previous_path = -1;
    bool path_open = false;
    xyz_point previous{};
    int skipped = 0;
    std::string first_skipped;
    for (int row = 1; row < sheet.RowCount(); ++row) {
        std::string path_text = sheet.Cell(path_column, row);
        trim_text(path_text);
        if (path_text.empty()) continue;
        xyz_point p;
        const std::pair<int, double*> cells[] = {{x_column, &p.x}, {y_column, &p.y}, {z_column, &p.z}};
        int bad_column = 0;
        for (const auto& [column, value] : cells)
            if (!bad_column && !runner_number(sheet, column, row, *value)) bad_column = column;
        if (bad_column) {
            // A point that is not there would join its neighbours through
            // a vertex at no place; the row is left out.
            if (skipped++ == 0)
                first_skipped = "row " + std::to_string(row) + ", column " + std::to_string(bad_column);
            continue;
        }
        const int32_t path = str_to_int_def(path_text, 0);
        const int32_t colour = runner_integer_or_zero(sheet, colour_column, row);
        if (path_open && path == previous_path) {
            scene.write_cylinder(colour, previous, p, radius);
        } else {
            if (path_open) scene.end_cylinders("Path# " + int_to_text_grouped(previous_path));
            scene.begin_cylinders("Path# " + int_to_text_grouped(path), true);
            path_open = true;
        }
        previous_path = path;
        previous = p;
    }
    if (path_open) scene.end_cylinders("Path# " + int_to_text_grouped(previous_path));
    scene.end_group("Flowlines");
    status_done();
    if (skipped)
        message_box(dialog_kind::warning, "FLOWLINES left out " + std::to_string(skipped) +
                                              " row(s) whose X, Y or Z is not a number; the first is " +
                                              first_skipped + ".");
}

void run_perimeter_3d(const datasheet_grid& sheet)
{
    const runner_section s{"PERIMETER_3D"};
    const int x_column = s.i("X_COLUMN");
    const int y_column = s.i("Y_COLUMN");
    const double z_min = s.r("Z_MIN");
    const double z_max = s.r("Z_MAX");
    const int32_t colour = s.i("COLOR");
    if (!runner_columns_inside(sheet, s.name, {{"X_COLUMN", x_column}, {"Y_COLUMN", y_column}})) return;

    status_message("Creating 3D perimeter ...");
    v3d_object scene;
    scene.begin_triangle_list("Perimeter", colour);
    for (int row = 1; row < sheet.RowCount(); ++row) {
        double x, y;
        if (!runner_number(sheet, x_column, row, x) || !runner_number(sheet, y_column, row, y)) continue;
        scene.write_vertex({x, y, z_max});
        scene.write_vertex({x, y, z_min});
    }
    scene.end_triangle_list("Perimeter");
    status_done();
}

void register_utility_runner_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::disc_plot, [](datasheet_grid& g) { run_disc_plot(g); });
    register_routine(E::drape, runner_drape);
    register_routine(E::float_image, runner_float);
    register_routine(E::flowlines, [](datasheet_grid& g) { run_flowlines(g); });
    register_routine(E::h_panels, runner_horizontal_panels);
    register_routine(E::v_panels, runner_vertical_panels);
    register_routine(E::h_tanks, runner_horizontal_tanks);
    register_routine(E::v_tanks, runner_vertical_tanks);
    register_routine(E::perimeter_3d, [](datasheet_grid& g) { run_perimeter_3d(g); });
    register_routine(E::picture_cube, runner_picture_cubes);
    register_routine(E::pointers, runner_pointers);
    register_routine(E::spheres, runner_spheres);
    register_routine(E::triangles_3d, runner_triangles);
    register_routine(E::tubes, runner_tubes);
    register_routine(E::ez_map, runner_ez_map);

    register_routine(E::grid_constant_math, runner_grid_constant_math);
    register_routine(E::grid_grid_math, runner_grid_grid_math);
    register_routine(E::grid_normalize, runner_grid_normalize);
    register_routine(E::grid_to_boolean, runner_grid_to_boolean);
    register_routine(E::grid_range_filter, runner_grid_range_filter);
    register_routine(E::grid_polygon_filter, runner_grid_polygon_filter);
    register_routine(E::grid_resample, runner_grid_resample);
    register_routine(E::grid_rounding, runner_grid_rounding);
    register_routine(E::grid_smoothing, runner_grid_smoothing);
    register_routine(E::grid_standardize, runner_grid_standardize);

    register_routine(E::solid_boolean_filter, runner_solid_boolean_filter);
    register_routine(E::solid_constant_math, runner_solid_constant_math);
    register_routine(E::solid_density, runner_solid_density);
    register_routine(E::solid_distance_filter, runner_solid_distance_filter);
    register_routine(E::solid_g_filter_1, runner_solid_single_grid_filter);
    register_routine(E::solid_g_filter_2, runner_solid_double_grid_filter);
    register_routine(E::solid_min_ore_filter, [] { runner_solid_ore_filter("SOLID_MIN_ORE_FILTER", 4); });
    register_routine(E::solid_min_total_ore, [] { runner_solid_ore_filter("SOLID_MIN_TOTAL_ORE", 5); });
    register_routine(E::solid_max_waste_filter, [] { runner_solid_ore_filter("SOLID_MAX_WASTE_FILTER", 6); });
    register_routine(E::solid_stripping_ratio, runner_solid_stripping_ratio);
    register_routine(E::solid_ore_to_grid, runner_solid_ore_to_grid);
    register_routine(E::solid_waste_to_grid, runner_solid_waste_to_grid);
    register_routine(E::solid_polygon_filter, runner_solid_polygon_filter);
    register_routine(E::solid_range_filter, runner_solid_range_filter);
    register_routine(E::solid_resample, runner_solid_resample);
    register_routine(E::solid_rounding_filter, runner_solid_rounding);
    register_routine(E::solid_smooth, runner_solid_smooth);
    register_routine(E::solid_solid_math, runner_solid_solid_math);
}
