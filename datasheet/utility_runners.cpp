// The utility command runners (see utility_runners.h).
#include "datasheet/utility_runners.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/datasheet_grid.h"
#include "core/error_object.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/solid_model.h"
#include "core/status.h"
#include "datasheet/routine_ids.h"
#include "datasheet/utility_runner_options.h"
#include "datasheet/solid_filters.h"
#include "gridding/grid_operations.h"
#include "gridding/solid_modelling.h"
#include "gridding/solid_options.h"
#include "gridtools/grid_utilities.h"
#include "gridtools/solid_operations.h"
#include "gridtools/trimap.h"
#include "scene/scene_objects.h"
#include "scene/scene_options.h"
#include "scene/scene_writer.h"

namespace {

// A column option and its value.
using runner_column = std::pair<const char*, int>;

// Nothing when every listed column option names a data column of the
// sheet; otherwise a failure that names the first that does not.
io_error runner_columns_inside(const datasheet_grid& sheet, const char* section,
                               std::initializer_list<runner_column> columns)
{
    // Column 0 is never a data column here, so the valid range starts at 1. With a ColCount of 5,
    // last is 4 and columns 1 to 4 pass, while 0, 5 and negative values are refused. With a
    // ColCount of 1 or less there is no valid column, and the message says so instead of printing
    // an empty range.
    const int last = sheet.ColCount() - 1;
    // The list is walked in the caller's order and stops at the first bad entry, so the order of
    // the pairs decides which option the user is told about.
    for (const auto& [key, column] : columns) {
        if (column >= 1 && column <= last) continue;
        const std::string range = last >= 1 ? " (1 to " + std::to_string(last) + ")" : " (it has none)";
        // With 4 as the last column, an H_TANKS Z_COLUMN of 9 gives "H_TANKS Z_COLUMN 9 is not a
        // data column of the datasheet (1 to 4)."
        return {io_error_code::bad_value, std::string(section) + " " + key + " " + std::to_string(column) +
                                              " is not a data column of the datasheet" + range + "."};
    }
    // An empty io_error tests as false, which lets callers write the check as the condition of an
    // if and return the error from its body.
    return {};
}

// Keeps messages short by dropping the folders: "models/ore/grade.mod" becomes "grade.mod".
std::string runner_leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A coordinate cell of the sheet: false when it is empty or no number.
bool runner_number(const datasheet_grid& sheet, int column, int row, double& value)
{
    // The return value must be tested before value is used; callers leave their variables
    // uninitialised and rely on that test.
    return parse_coordinate_text(sheet.Cell(column, row), value);
}

// A cell that is not tested: 0 when it holds no number.
double runner_real_or_zero(const datasheet_grid& sheet, int column, int row)
{
    // The result is chosen by the parser's verdict and not by what is left in value, so a failed
    // parse gives exactly 0.0.
    double value = 0;
    return runner_number(sheet, column, row, value) ? value : 0.0;
}

// The integer counterpart of runner_real_or_zero, used here for colour cells: an empty cell or one
// that holds no integer gives 0 and the row is still plotted.
int32_t runner_integer_or_zero(const datasheet_grid& sheet, int column, int row)
{
    int32_t value = 0;
    return parse_integer_field(sheet.Cell(column, row), value) ? value : 0;
}

// ---- 3D scene objects ----

// The end of a scene whose plotting says false when it told a failure.
io_error runner_scene_end(v3d_object& scene, bool plotted)
{
    // The scene is finished before the plotted flag is looked at, so a scene whose plotting failed
    // is closed too. A failure of finish takes precedence; told_failure stands in only when finish
    // succeeded but plotting did not, so that the command still fails without a second message
    // about a failure already told.
    const io_error e = scene.finish();
    return plotted ? e : (e.failed() ? e : told_failure());
}

// A picture that cannot be read is refused before the scene is begun, so
// that no empty scene is written and handed to the viewer.
io_error runner_drape(const drape_options& o, const scene_options& scene_settings, run_context& context)
{
    // The check is made on the path that object_file_in_project gives for the option, while the
    // scene receives the options as they were read.
    if (io_error refused = v3d_object::check_picture_file(object_file_in_project(o.image_file))) return refused;
    v3d_object scene(scene_settings, context);
    const bool written = scene.write_image_drape(o);
    return runner_scene_end(scene, written);
}

// Follows the same order as runner_drape: picture check, scene, plotting, end. The scene takes its
// own bitmap options, which the runner options build through bitmap().
io_error runner_float(const float_runner_options& o, const scene_options& scene_settings, run_context& context)
{
    if (io_error refused = v3d_object::check_picture_file(object_file_in_project(o.picture_file))) return refused;
    v3d_object scene(scene_settings, context);
    const bool written = scene.write_floating_bitmap(o.bitmap());
    return runner_scene_end(scene, written);
}

io_error runner_horizontal_panels(const panel_runner_options& o, const datasheet_grid& sheet,
                                  const scene_options& scene_settings, run_context& context)
{
    // One row of the table for each corner, so that the twelve coordinate options can be tested
    // corner by corner. If both Y1_COLUMN and X2_COLUMN are bad, Y1_COLUMN is the one named, since
    // corner 1 is tested in full before corner 2.
    const runner_column corners[4][3] = {
        {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column}, {"Z1_COLUMN", o.z1_column}},
        {{"X2_COLUMN", o.x2_column}, {"Y2_COLUMN", o.y2_column}, {"Z2_COLUMN", o.z2_column}},
        {{"X3_COLUMN", o.x3_column}, {"Y3_COLUMN", o.y3_column}, {"Z3_COLUMN", o.z3_column}},
        {{"X4_COLUMN", o.x4_column}, {"Y4_COLUMN", o.y4_column}, {"Z4_COLUMN", o.z4_column}}};
    for (const auto& c : corners)
        if (io_error e = runner_columns_inside(sheet, "H_PANELS", {c[0], c[1], c[2]})) return e;
    // The picture column is tested last, after the corners, but still before the scene exists.
    if (io_error e = runner_columns_inside(sheet, "H_PANELS", {{"FILE_COLUMN", o.picture_column}})) return e;
    // The scene is made only once every column has passed. Moving it above the checks would begin
    // a scene on runs that are then refused.
    v3d_object scene(scene_settings, context);
    scene.plot_horizontal_panels(cells_of_sheet(sheet), o.panels());
    // Plotting hands back nothing that is tested here, so the outcome of the command is what
    // finish reports. The runners that do receive a plotted flag go through runner_scene_end
    // instead.
    return scene.finish();
}

io_error runner_vertical_panels(const panel_runner_options& o, const datasheet_grid& sheet,
                                const scene_options& scene_settings, run_context& context)
{
    // A vertical panel is given by two points rather than four corners, so six coordinate columns
    // and the picture column fit in one check.
    if (io_error e = runner_columns_inside(sheet, "V_PANELS",
                                           {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column},
                                            {"Z1_COLUMN", o.z1_column}, {"X2_COLUMN", o.x2_column},
                                            {"Y2_COLUMN", o.y2_column}, {"Z2_COLUMN", o.z2_column},
                                            {"FILE_COLUMN", o.picture_column}}))
        return e;
    v3d_object scene(scene_settings, context);
    scene.plot_vertical_panels(cells_of_sheet(sheet), o.panels());
    return scene.finish();
}

io_error runner_horizontal_tanks(const horizontal_tank_options& o, const datasheet_grid& sheet,
                                 const scene_options& scene_settings, run_context& context)
{
    if (io_error e = runner_columns_inside(
            sheet, "H_TANKS",
            {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column}, {"X2_COLUMN", o.x2_column},
             {"Y2_COLUMN", o.y2_column}, {"Z_COLUMN", o.z_column}, {"RADIUS_COLUMN", o.radius_column}}))
        return e;
    v3d_object scene(scene_settings, context);
    // The flag must be kept until the scene has been finished; returning early on false would
    // leave out the finish call that runner_scene_end makes in both cases.
    const bool plotted = scene.plot_horizontal_tanks(cells_of_sheet(sheet), o);
    return runner_scene_end(scene, plotted);
}

io_error runner_vertical_tanks(const vertical_tank_options& o, const datasheet_grid& sheet,
                               const scene_options& scene_settings, run_context& context)
{
    if (io_error e = runner_columns_inside(sheet, "V_TANKS",
                                           {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column},
                                            {"Z_COLUMN", o.z_column}, {"RADIUS_COLUMN", o.radius_column},
                                            {"HEIGHT_COLUMN", o.height_column}}))
        return e;
    v3d_object scene(scene_settings, context);
    // As with the horizontal tanks, a false result has already been told to the user, and
    // runner_scene_end turns it into a failure once the scene is finished.
    const bool plotted = scene.plot_vertical_tanks(cells_of_sheet(sheet), o);
    return runner_scene_end(scene, plotted);
}

io_error runner_picture_cubes(const picture_cube_options& o, const datasheet_grid& sheet,
                              const scene_options& scene_settings, run_context& context)
{
    v3d_object scene(scene_settings, context);
    scene.plot_picture_cubes(cells_of_sheet(sheet), o);
    return scene.finish();
}

io_error runner_pointers(const pointer_runner_options& o, const datasheet_grid& sheet,
                         const scene_options& scene_settings, run_context& context)
{
    if (io_error e = runner_columns_inside(sheet, "POINTERS",
                                           {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column},
                                            {"Z_COLUMN", o.z_column}, {"DIRECTION_COLUMN", o.direction_column},
                                            {"INCLINATION_COLUMN", o.inclination_column}}))
        return e;
    // The length column matters only when lengths vary. Testing it unconditionally would refuse a
    // sheet without a length column even though a fixed length was asked for.
    if (!o.fixed_length)
        if (io_error e = runner_columns_inside(sheet, "POINTERS", {{"LENGTH_COLUMN", o.length_column}})) return e;
    v3d_object scene(scene_settings, context);
    scene.plot_pointers(cells_of_sheet(sheet), o.pointers());
    return scene.finish();
}

io_error runner_spheres(const sphere_options& o, const datasheet_grid& sheet, const scene_options& scene_settings,
                        run_context& context)
{
    if (io_error e = runner_columns_inside(sheet, "SPHERES",
                                           {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column},
                                            {"Z_COLUMN", o.z_column}}))
        return e;
    // Both radius columns are needed together when the radius is not uniform; with a uniform
    // radius their options may hold any value and are not tested.
    if (!o.uniform_radius)
        if (io_error e = runner_columns_inside(sheet, "SPHERES",
                                               {{"HRADIUS_COLUMN", o.horizontal_radius_column},
                                                {"VRADIUS_COLUMN", o.vertical_radius_column}}))
            return e;
    // The colour column is tested on its own condition, independent of the radius, so a sheet can
    // have fixed radii and variable colours or the reverse.
    if (o.variable_colours)
        if (io_error e = runner_columns_inside(sheet, "SPHERES", {{"COLOR_COLUMN", o.colour_column}})) return e;
    v3d_object scene(scene_settings, context);
    scene.plot_spheres(cells_of_sheet(sheet), o);
    return scene.finish();
}

io_error runner_triangles(const triangle_options& o, const datasheet_grid& sheet, const scene_options& scene_settings,
                          run_context& context)
{
    v3d_object scene(scene_settings, context);
    scene.plot_triangles(cells_of_sheet(sheet), o);
    return scene.finish();
}

io_error runner_tubes(const tube_options& o, const datasheet_grid& sheet, const scene_options& scene_settings,
                      run_context& context)
{
    // Both ends of a tube are required, so all six columns are tested, the first end before the
    // second.
    if (io_error e = runner_columns_inside(sheet, "TUBES",
                                           {{"X1_COLUMN", o.x1_column}, {"Y1_COLUMN", o.y1_column},
                                            {"Z1_COLUMN", o.z1_column}, {"X2_COLUMN", o.x2_column},
                                            {"Y2_COLUMN", o.y2_column}, {"Z2_COLUMN", o.z2_column}}))
        return e;
    v3d_object scene(scene_settings, context);
    scene.plot_tubes(cells_of_sheet(sheet), o);
    return scene.finish();
}

// ---- Solid utilities ----

io_error runner_solid_distance_filter(const solid_distance_filter_options& o, const datasheet_grid& sheet)
{
    if (io_error e = runner_columns_inside(sheet, "SOLID_DISTANCE_FILTER",
                                           {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column}}))
        return e;
    // The columns go on as plain indexes into the sheet's cells, which is why they are tested
    // against the sheet before this call.
    return solid_distance_filter_columns(cells_of_sheet(sheet), o.x_column, o.y_column, o.input_file, o.output_file,
                                         o.cutoff);
}

io_error runner_solid_single_grid_filter(const solid_grid_filter_options& o)
{
    // The dimensions are compared from the two files before the filter is called, so a mismatch is
    // refused with both file names and the filter is not run.
    if (!grid_file_matches_solid_file(o.input_grid, o.input_solid))
        return {io_error_code::bad_value, "Solid model and grid must have the same XY dimensions [" +
                                              runner_leaf(o.input_solid) + "," + runner_leaf(o.input_grid) + "]."};
    return solid_grid_filter(o.input_solid, o.input_grid, o.output_file, o.operation, o.upper_multiplier,
                             o.lower_multiplier, o.upper_value, o.lower_value);
}

io_error runner_solid_double_grid_filter(const solid_two_grid_filter_options& o)
{
    // Two comparisons cover three files: if the lower grid matches the upper and the upper matches
    // the solid, the lower matches the solid as well. The first mismatch ends the test, so the
    // solid is not compared when the two grids already disagree.
    if (!grid_files_match(o.lower_grid, o.upper_grid) || !grid_file_matches_solid_file(o.upper_grid, o.input_solid))
        return {io_error_code::bad_value, "Solid model and grids must have the same XY dimensions [" +
                                              runner_leaf(o.input_solid) + "," + runner_leaf(o.lower_grid) + "," +
                                              runner_leaf(o.upper_grid) + "]."};
    // The filter takes the upper grid before the lower one, the reverse of the order in the test
    // and message above. The two arguments have the same role and kind, so swapping them would
    // probably compile without complaint.
    return solid_two_grid_filter(o.input_solid, o.upper_grid, o.lower_grid, o.output_file, o.upper_multiplier,
                                 o.middle_multiplier, o.lower_multiplier);
}

// An ore filter of the Boolean model; a surface grid off the model's
// lattice is said and the filter runs without it.
io_error runner_ore_filter(const solid_ore_filter_options& o, run_context& context)
{
    // Starts as false so that a filter which returns without setting it raises no warning.
    bool mismatch = false;
    const io_error e = solid_ore_filter(o.input_model, o.output_model, o.mode, o.cutoff, o.use_surface_grid,
                                        o.surface_grid, &mismatch);
    // The warning does not decide the outcome: a run with a mismatched surface grid can still
    // succeed, and a failure in e is returned whether or not the warning was given.
    if (mismatch) context.warn("Solid and grid have different dimensions.");
    return e;
}

io_error runner_solid_polygon_filter(const solid_polygon_filter_options& o)
{
    // The callers expect an io_error and not an exception, so a thrown std::exception is turned
    // into one with its text kept. A failure that the clip returns in the ordinary way passes
    // through unchanged.
    try {
        return solid_polygon_clip(o.input_file, o.output_file, o.polygon_table, o.zero_interior);
    } catch (const std::exception& failure) {
        // The polygon table could not be read.
        return {io_error_code::cannot_open, failure.what()};
    }
}

io_error runner_solid_rounding(const solid_rounding_options& o)
{
    // The model is loaded, rounded in memory and then saved. The output file is touched only by
    // the last step, so a failed load or a refused interval returns before anything is saved.
    solid_model_object model;
    if (io_error e = model.load_from_file(o.input_file)) return e;
    // A zero or undefined interval rounds nothing: no copy is written.
    if (!model.round_nodes(o.interval))
        return {io_error_code::bad_value, "The rounding interval is 0 or undefined: the model was not rounded."};
    return model.save_to_file(o.output_file);
}

io_error runner_solid_smooth(const solid_smooth_options& o)
{
    solid_model_object model;
    if (io_error e = model.load_from_file(o.input_model)) return e;
    // Smoothing changes the model held in memory, so it has to come after the load and before the
    // save. The run context is passed along to it, unlike in the rounding runner.
    model.smooth(o.horizontal_size, o.vertical_size, o.iterations, o.replace_nulls, program_run_context());
    return model.save_to_file(o.output_model);
}

// ---- The branches ----

// A scene runner's branch over the sheet: its options and the scene's
// read as the command starts; a refusal or a failure of the scene is
// shown and fails the command.
template <class O, class E>
bool scene_branch(O (*read)(), E engine, datasheet_grid& sheet)
{
    // O is deduced from the reader, so the engine must accept that same options type as its first
    // argument; a mismatched pair fails to compile. The command's own options are read first,
    // before the scene options are read for the engine call.
    const O options = read();
    return take_shown_outcome(engine(options, sheet, read_scene_options(), program_run_context()));
}

// A grid utility's branch: the failure shown, or the output grid mapped
// when GRIDMAP CREATE_DIAGRAM is set.
bool grid_branch(const io_error& e, datasheet_grid& sheet, const std::string& output)
{
    // Called on failure as well as on success, since it receives the error itself and shows it.
    // The result below depends on e alone, so a problem that arises while mapping does not change
    // it.
    finish_and_map(e, sheet, output);
    return take_routine_outcome(!e.failed());
}

// A solid utility's branch: the failure shown, or the model shown with
// its title and display kind. The status line ends with the command.
bool solid_branch(const io_error& e, const std::string& model_file, const char* title, int kind)
{
    // A failed utility stops here, so the display is never given the name of an output that the
    // utility did not complete.
    if (!take_shown_outcome(e)) return false;
    // In the calls below, kind 31 goes with the title "Boolean Solid" and 33 with every other
    // title. A new solid command has to pick the kind that suits the values its model holds.
    show_solid_block_diagram(model_file, title, kind);
    return true;
}

bool branch_ez_map(datasheet_grid& sheet)
{
    // The tool lives for one run only: it is a local object, works on the sheet through a pointer,
    // and its own result is returned as the command's without passing through the outcome helpers
    // used by the other branches.
    trimap_object map;
    return map.run(&sheet);
}

bool branch_grid_normalize(datasheet_grid& sheet)
{
    const grid_bounds_options o = read_grid_normalize_options();
    // Declared outside the block so that the error outlives the grid. The inner braces destroy the
    // grid_object before grid_branch maps the output file, so the grid's memory is not held while
    // the map is made.
    io_error e;
    {
        grid_object grid;
        e = grid.normalize_file(o.input_file, o.output_file, o.minimum, o.maximum);
    }
    return grid_branch(e, sheet, o.output_file);
}

bool branch_grid_range_filter(datasheet_grid& sheet)
{
    const grid_range_filter_options o = read_grid_range_filter_options();
    // The names cross over: a low-pass filter lets low values through, so its threshold is the
    // upper cutoff, and a high-pass threshold is the lower one. A low-pass threshold of 100
    // becomes upper_cutoff 100, and a high-pass threshold of 5 becomes lower_cutoff 5.
    range_filter f;
    f.upper = o.low_pass_filter;
    f.upper_cutoff = o.low_pass_threshold;
    f.upper_replacement = o.low_pass_replacement;
    f.lower = o.high_pass_filter;
    f.lower_cutoff = o.high_pass_threshold;
    f.lower_replacement = o.high_pass_replacement;
    return grid_branch(grid_range_filter(o.input_file, o.output_file, f), sheet, o.output_file);
}

bool branch_grid_standardize(datasheet_grid& sheet)
{
    const grid_standardize_options o = read_grid_standardize_options();
    // Scoped as in branch_grid_normalize: the error is kept, while the grid is released before the
    // output is mapped.
    io_error e;
    {
        grid_object grid;
        e = grid.standardize_file(o.input_file, o.output_file, o.absolutes, o.background_to_zero,
                                  o.background_threshold);
    }
    return grid_branch(e, sheet, o.output_file);
}

bool branch_solid_resample()
{
    const solid_resample_options o = read_solid_resample_options();
    // The resampler tells its own failure.
    if (!resample_solid_file(o, program_run_context())) return take_routine_outcome(false);
    // The empty braces are an io_error without failure, so solid_branch goes straight on to
    // showing the model.
    return solid_branch({}, o.output_file, "Resampled Model", 33);
}

} // namespace

// ---- The runners that walk the rows ----

io_error run_disc_plot(const disc_plot_options& o, const datasheet_grid& sheet, const scene_options& scene_settings,
                       run_context& context)
{
    // These five columns are needed whatever the other options say. The radius, aperture and
    // colour columns are each tested below only if the matching fixed option is off, and the same
    // three flags choose the values inside the row loop.
    if (io_error e = runner_columns_inside(sheet, "DISC_PLOT",
                                           {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column},
                                            {"Z_COLUMN", o.z_column}, {"DIRECTION_COLUMN", o.direction_column},
                                            {"DIP_COLUMN", o.dip_column}}))
        return e;
    if (!o.fixed_radii)
        if (io_error e = runner_columns_inside(sheet, "DISC_PLOT", {{"RADIUS_COLUMN", o.radius_column}})) return e;
    if (!o.fixed_aperture)
        if (io_error e = runner_columns_inside(sheet, "DISC_PLOT", {{"APERTURE_COLUMN", o.aperture_column}}))
            return e;
    if (!o.fixed_colour)
        if (io_error e = runner_columns_inside(sheet, "DISC_PLOT", {{"COLOR_COLUMN", o.colour_column}})) return e;

    v3d_object scene(scene_settings, context);
    // The group is closed after the loop under the same name; the two calls must stay paired, also
    // when no row gives a disc.
    scene.begin_group(o.group_name);
    // Row 0 is not read as data: a RowCount of 5 gives rows 1 to 4.
    for (int row = 1; row < sheet.RowCount(); ++row) {
        // Left uninitialised on purpose of the test that follows: the chain stops at the first
        // cell that is no number and the row is skipped, so past it all five values have been set.
        double x, y, z, direction, dip;
        if (!runner_number(sheet, o.x_column, row, x) || !runner_number(sheet, o.y_column, row, y) ||
            !runner_number(sheet, o.z_column, row, z) || !runner_number(sheet, o.direction_column, row, direction) ||
            !runner_number(sheet, o.dip_column, row, dip))
            continue;
        disk_element d;
        d.name = sheet.Cell(o.title_column, row);
        d.centre = {x, y, z};
        d.azimuth = direction;
        d.dip = dip;
        // The multiplier applies only to radii read from the sheet: a cell of 2.5 with a
        // multiplier of 10 gives 25, whereas a fixed radius is used as it stands. A blank cell
        // gives radius 0, and the disc is still written.
        d.radius = o.fixed_radii ? o.radius : runner_real_or_zero(sheet, o.radius_column, row) * o.radius_multiplier;
        d.thickness = o.fixed_aperture ? o.aperture : runner_real_or_zero(sheet, o.aperture_column, row);
        // Unlike the coordinates, an unreadable colour does not drop the row; it becomes colour 0.
        d.colour = o.fixed_colour ? o.colour : runner_integer_or_zero(sheet, o.colour_column, row);
        scene.write_disk(d);
    }
    scene.end_group(o.group_name);
    return scene.finish();
}

io_error run_flowlines(const flowline_options& o, const datasheet_grid& sheet, const scene_options& scene_settings,
                       run_context& context)
{
    // The colour column is always required here, since flowlines have no fixed-colour option.
    if (io_error e = runner_columns_inside(sheet, "FLOWLINE",
                                           {{"PATH_COLUMN", o.path_column}, {"X_COLUMN", o.x_column},
                                            {"Y_COLUMN", o.y_column}, {"Z_COLUMN", o.z_column},
                                            {"COLOR_COLUMN", o.colour_column}}))
        return e;

    context.status("Processing flowpath data ...");
    v3d_object scene(scene_settings, context);
    scene.begin_group("Flowlines");
    // Only a starting value. Whether a path is in progress is told by path_open, so a first row
    // whose path really is -1 still opens its own list of cylinders.
    int32_t previous_path = -1;
    bool path_open = false;
    xyz_point previous{};
    int skipped = 0;
    std::string first_skipped;
    for (int row = 1; row < sheet.RowCount(); ++row) {
        std::string path_text = sheet.Cell(o.path_column, row);
        // Trimming comes before the test so that a cell of blanks counts as empty. Such rows are
        // passed over without being counted as skipped, and they do not end the path in progress.
        trim_text(path_text);
        if (path_text.empty()) continue;
        xyz_point p;
        // Pairs each column with the member of p that it fills, so one loop can read the three
        // coordinates and also know which column failed.
        const std::pair<int, double*> cells[] = {{o.x_column, &p.x}, {o.y_column, &p.y}, {o.z_column, &p.z}};
        int bad_column = 0;
        // Once a bad column is found the remaining ones are not parsed, so the first of X, Y and Z
        // is reported. Using 0 for "none" works because the check at the top admits only columns
        // from 1 upwards.
        for (const auto& [column, value] : cells)
            if (!bad_column && !runner_number(sheet, column, row, *value)) bad_column = column;
        if (bad_column) {
            // A point that is not there would join its neighbours through
            // a vertex at no place; the row is left out.
            if (skipped++ == 0)
                first_skipped = "row " + std::to_string(row) + ", column " + std::to_string(bad_column);
            // previous and previous_path stay as they were, so the path continues across the gap.
            // If rows 3, 4 and 5 belong to path 7 and row 4 is bad, one cylinder runs from the
            // point of row 3 to that of row 5.
            continue;
        }
        // Path text that is no integer falls back to 0, so consecutive rows with such labels are
        // taken as one path numbered 0.
        const int32_t path = str_to_int_def(path_text, 0);
        const int32_t colour = runner_integer_or_zero(sheet, o.colour_column, row);
        // The first point of a path draws nothing and is only remembered, so a run of n points
        // gives n - 1 cylinders, each in the colour of the row at its far end. Only neighbouring
        // rows are compared: paths listed as 1, 1, 2, 1 open "Path# 1" twice, so rows should be
        // grouped by path.
        if (path_open && path == previous_path) {
            scene.write_cylinder(colour, previous, p, o.radius);
        } else {
            // The old list is closed under its own number before the new one is begun, so path
            // lists never nest. This relies on previous_path not yet having been updated for the
            // current row.
            if (path_open) scene.end_cylinders("Path# " + int_to_text_grouped(previous_path));
            scene.begin_cylinders("Path# " + int_to_text_grouped(path), true);
            path_open = true;
        }
        // Both branches end here, so the point that opens a path also becomes the start of that
        // path's first cylinder.
        previous_path = path;
        previous = p;
    }
    // The loop closes a path only when the next one begins, so the last path is closed here. With
    // no usable row nothing was opened, and nothing is closed.
    if (path_open) scene.end_cylinders("Path# " + int_to_text_grouped(previous_path));
    scene.end_group("Flowlines");
    // One warning covers all the rows left out, naming only the first. It leaves the outcome
    // alone: the scene is still finished, and its result is returned.
    if (skipped)
        context.warn("FLOWLINES left out " + std::to_string(skipped) +
                     " row(s) whose X, Y or Z is not a number; the first is " + first_skipped + ".");
    return scene.finish();
}

io_error run_perimeter_3d(const perimeter_options& o, const datasheet_grid& sheet,
                          const scene_options& scene_settings, run_context& context)
{
    if (io_error e = runner_columns_inside(sheet, "PERIMETER_3D", {{"X_COLUMN", o.x_column}, {"Y_COLUMN", o.y_column}}))
        return e;

    context.status("Creating 3D perimeter ...");
    v3d_object scene(scene_settings, context);
    scene.begin_triangle_list("Perimeter", o.colour);
    for (int row = 1; row < sheet.RowCount(); ++row) {
        double x, y;
        // Rows without a readable X and Y are passed over silently, and the perimeter goes on with
        // the next usable row.
        if (!runner_number(sheet, o.x_column, row, x) || !runner_number(sheet, o.y_column, row, y)) continue;
        // Each usable row gives two vertices at the same place, the top first. With z_max 100 and
        // z_min 50, a row at 10, 20 writes 10, 20, 100 and then 10, 20, 50. Keeping this order
        // makes the list alternate between top and bottom throughout, also across skipped rows.
        scene.write_vertex({x, y, o.z_max});
        scene.write_vertex({x, y, o.z_min});
    }
    scene.end_triangle_list("Perimeter");
    return scene.finish();
}

// Binds each routine id to a callable that takes either the sheet or nothing. The options are read
// inside the callables, so they hold the values in force when a command runs and not those at
// registration.
void register_utility_runner_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::disc_plot,
                     [](datasheet_grid& g) { return scene_branch(read_disc_plot_options, run_disc_plot, g); });
    // Drape and float use no sheet, so they do not fit scene_branch and repeat its steps here: own
    // options first, then scene options, then the shown outcome.
    register_routine(E::drape, [] {
        const drape_options o = read_drape_options();
        return take_shown_outcome(runner_drape(o, read_scene_options(), program_run_context()));
    });
    register_routine(E::float_image, [] {
        const float_runner_options o = read_float_options();
        return take_shown_outcome(runner_float(o, read_scene_options(), program_run_context()));
    });
    register_routine(E::flowlines, [](datasheet_grid& g) {
        return scene_branch(read_flowline_options, run_flowlines, g);
    });
    register_routine(E::h_panels, [](datasheet_grid& g) {
        return scene_branch(read_horizontal_panel_options, runner_horizontal_panels, g);
    });
    register_routine(E::v_panels, [](datasheet_grid& g) {
        return scene_branch(read_vertical_panel_options, runner_vertical_panels, g);
    });
    register_routine(E::h_tanks, [](datasheet_grid& g) {
        return scene_branch(read_horizontal_tank_options, runner_horizontal_tanks, g);
    });
    register_routine(E::v_tanks, [](datasheet_grid& g) {
        return scene_branch(read_vertical_tank_options, runner_vertical_tanks, g);
    });
    register_routine(E::perimeter_3d, [](datasheet_grid& g) {
        return scene_branch(read_perimeter_options, run_perimeter_3d, g);
    });
    register_routine(E::picture_cube, [](datasheet_grid& g) {
        return scene_branch(read_picture_cube_options, runner_picture_cubes, g);
    });
    register_routine(E::pointers,
                     [](datasheet_grid& g) { return scene_branch(read_pointer_options, runner_pointers, g); });
    register_routine(E::spheres,
                     [](datasheet_grid& g) { return scene_branch(read_sphere_options, runner_spheres, g); });
    register_routine(E::triangles_3d,
                     [](datasheet_grid& g) { return scene_branch(read_triangle_options, runner_triangles, g); });
    register_routine(E::tubes, [](datasheet_grid& g) { return scene_branch(read_tube_options, runner_tubes, g); });
    // The branch already has the signature of a sheet routine, so it is registered directly
    // without a lambda.
    register_routine(E::ez_map, branch_ez_map);

    // The operation is an argument of grid_branch, so it has run to its end before the branch
    // begins. The output name given to the branch must be the one the operation wrote, or a
    // different grid would be mapped.
    register_routine(E::grid_constant_math, [](datasheet_grid& g) {
        const grid_constant_math_options o = read_grid_constant_math_options();
        return grid_branch(grid_constant_math(o.operation, o.input_file, o.output_file, o.constant), g, o.output_file);
    });
    // Model A and model B are the inputs and model C is the output, so C is the grid handed on for
    // mapping.
    register_routine(E::grid_grid_math, [](datasheet_grid& g) {
        const grid_grid_math_options o = read_grid_grid_math_options();
        return grid_branch(grid_grid_math(o.operation, o.model_a, o.model_b, o.model_c), g, o.model_c);
    });
    register_routine(E::grid_normalize, branch_grid_normalize);
    // Shares the options type of grid_normalize, a minimum and a maximum with two files, but fills
    // it through its own reader.
    register_routine(E::grid_to_boolean, [](datasheet_grid& g) {
        const grid_bounds_options o = read_grid_to_boolean_options();
        return grid_branch(grid_boolean_filter(o.input_file, o.output_file, o.minimum, o.maximum), g, o.output_file);
    });
    register_routine(E::grid_range_filter, branch_grid_range_filter);
    register_routine(E::grid_polygon_filter, [](datasheet_grid& g) {
        const grid_polygon_filter_options o = read_grid_polygon_filter_options();
        return grid_branch(grid_polygon_clip(o.input_file, o.output_file, o.polygon_table, o.operation,
                                             o.inner_replacement, o.outer_replacement, o.inner_grid, o.outer_grid),
                           g, o.output_file);
    });
    register_routine(E::grid_resample, [](datasheet_grid& g) {
        const grid_resample_options o = read_grid_resample_options();
        return grid_branch(resample_grid_file(o.input_file, o.output_file, o.sectors), g, o.output_file);
    });
    register_routine(E::grid_rounding, [](datasheet_grid& g) {
        const grid_rounding_options o = read_grid_rounding_options();
        return grid_branch(round_grid_file(o.input_file, o.output_file, o.interval), g, o.output_file);
    });
    register_routine(E::grid_smoothing, [](datasheet_grid& g) {
        const grid_smoothing_options o = read_grid_smoothing_options();
        return grid_branch(grid_smooth_file(o.input_file, o.output_file, o.filter_size, o.iterations), g,
                           o.output_file);
    });
    register_routine(E::grid_standardize, branch_grid_standardize);

    register_routine(E::solid_boolean_filter, [] {
        const solid_boolean_filter_options o = read_solid_boolean_filter_options();
        return solid_branch(solid_boolean_filter(o.input_file, o.output_file, o.lower_threshold, o.upper_threshold),
                            o.output_file, "Boolean Solid", 31);
    });
    register_routine(E::solid_constant_math, [] {
        const solid_constant_math_options o = read_solid_constant_math_options();
        return solid_branch(solid_constant_math(o.operation, o.input_file, o.output_file, o.constant), o.output_file,
                            "Solid and Constant Math Output", 33);
    });
    register_routine(E::solid_density, [] {
        const solid_density_options o = read_solid_density_options();
        return solid_branch(solid_density_conversion(o.input_file, o.output_file, o.density_factor), o.output_file,
                            "Density Model", 33);
    });
    // The one solid filter here that takes the sheet, because its X and Y points come from the
    // sheet's columns and not from a file.
    register_routine(E::solid_distance_filter, [](datasheet_grid& g) {
        const solid_distance_filter_options o = read_solid_distance_filter_options();
        return solid_branch(runner_solid_distance_filter(o, g), o.output_file, "Distance-Filtered Solid", 33);
    });
    register_routine(E::solid_g_filter_1, [] {
        const solid_grid_filter_options o = read_solid_grid_filter_options();
        return solid_branch(runner_solid_single_grid_filter(o), o.output_file, "Grid-Filtered Solid", 33);
    });
    register_routine(E::solid_g_filter_2, [] {
        const solid_two_grid_filter_options o = read_solid_two_grid_filter_options();
        return solid_branch(runner_solid_double_grid_filter(o), o.output_file, "Grid-Filtered Solid", 33);
    });
    // Shared by the four ore commands, which differ only in how their options are read. The
    // registered lambdas capture it by value because they are called after this function has
    // returned; a reference to this local would dangle.
    const auto ore_filter = [](const solid_ore_filter_options& o) {
        return solid_branch(runner_ore_filter(o, program_run_context()), o.output_model, "Boolean Solid", 31);
    };
    // The section name and the number passed to the reader are what tell this command from the
    // next two; the runner, title and display kind are the same.
    register_routine(E::solid_min_ore_filter,
                     [ore_filter] { return ore_filter(read_solid_thickness_filter_options("SOLID_MIN_ORE_FILTER", 4)); });
    register_routine(E::solid_min_total_ore,
                     [ore_filter] { return ore_filter(read_solid_thickness_filter_options("SOLID_MIN_TOTAL_ORE", 5)); });
    register_routine(E::solid_max_waste_filter, [ore_filter] {
        return ore_filter(read_solid_thickness_filter_options("SOLID_MAX_WASTE_FILTER", 6));
    });
    register_routine(E::solid_stripping_ratio, [ore_filter] { return ore_filter(read_solid_stripping_ratio_options()); });
    // The input is a solid but the output is a grid, so this command ends in grid_branch, and it
    // takes the sheet because that branch needs it for mapping.
    register_routine(E::solid_ore_to_grid, [](datasheet_grid& g) {
        const solid_file_options o = read_solid_ore_to_grid_options();
        return grid_branch(solid_ore_thickness_grid(o.input_file, o.output_file), g, o.output_file);
    });
    register_routine(E::solid_waste_to_grid, [](datasheet_grid& g) {
        const solid_waste_to_grid_options o = read_solid_waste_to_grid_options();
        return grid_branch(solid_overburden_grid(o.input_grid, o.input_model, o.output_file), g, o.output_file);
    });
    register_routine(E::solid_polygon_filter, [] {
        const solid_polygon_filter_options o = read_solid_polygon_filter_options();
        return solid_branch(runner_solid_polygon_filter(o), o.output_file, "Polygon-Clipped Solid", 33);
    });
    register_routine(E::solid_range_filter, [] {
        const solid_range_filter_options o = read_solid_range_filter_options();
        return solid_branch(solid_range_filter(o.input_file, o.output_file, o.lo_pass_filter, o.lo_pass_threshold,
                                               o.lo_pass_replacement, o.hi_pass_filter, o.hi_pass_threshold,
                                               o.hi_pass_replacement),
                            o.output_file, "Range Filtered Model", 33);
    });
    // Registered by name since the resampler returns a bool and not an io_error, and its branch
    // has to treat a failure differently.
    register_routine(E::solid_resample, branch_solid_resample);
    register_routine(E::solid_rounding_filter, [] {
        const solid_rounding_options o = read_solid_rounding_options();
        return solid_branch(runner_solid_rounding(o), o.output_file, "Rounded Model", 33);
    });
    register_routine(E::solid_smooth, [] {
        const solid_smooth_options o = read_solid_smooth_options();
        return solid_branch(runner_solid_smooth(o), o.output_model, "Smoothed Model", 33);
    });
    register_routine(E::solid_solid_math, [] {
        const solid_solid_math_options o = read_solid_solid_math_options();
        return solid_branch(solid_solid_math(o.operation, o.input_file_a, o.input_file_b, o.output_file),
                            o.output_file, "Solid and Constant Math Output", 33);
    });
}
