// The solid g-filter, initialisation and tube filter (see solid_filters.h).
#include "datasheet/solid_filters.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/random_generator.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/computation_options.h"
#include "datasheet/routine_ids.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "scene/scene_writer.h"

namespace {

// Cuts off the folders, so that the mismatch message names the two files without their full paths.
std::string solid_filter_leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The scene of a model: the model element and its legend, then the
// writer is freed, which writes the scene and starts the viewer.
void write_solid_scene(const block_diagram_options& options, const std::string& model_file, const std::string& title,
                       int kind, double low, double high, bool filter, double filter_min, double filter_max,
                       run_context& context)
{
    v3d_object scene;
    solid_model_element m;
    m.model_file = model_file;
    m.name = title;
    m.isosurface = options.isosurface;
    m.model_type = options.voxel_style;
    m.scheme_code = 2;
    m.minimum = low;
    m.maximum = high;
    m.filter = filter;
    m.filter_minimum = filter_min;
    m.filter_maximum = filter_max;
    m.null_value = -1e27;
    context.error(scene.write_solid_model(m));
    scene.write_model_legend("", 2, "", low, high, kind);
}

// The model of the file; a file that does not load is told.
bool load_solid_or_report(solid_model_object& model, const std::string& file, run_context& context)
{
    const io_error e = model.load_from_file(file);
    if (!e) return true;
    context.error(e);
    return false;
}

} // namespace

void show_solid_block_diagram(const block_diagram_options& options, const std::string& model_file,
                              const std::string& title, int kind, run_context& context)
{
    if (!options.include) return;
    if (kind == 31) {
        write_solid_scene(options, model_file, title, kind, 0.0, 1.0, true, 0.1, 1.0, context);
        return;
    }
    double g_min = 0, g_max = 0;
    {
        // The model is held in its own block, so it is released before the scene is built; only
        // the two ends of its range are kept.
        solid_model_object model;
        context.error(model.load_from_file(model_file));
        g_min = model.g_min;
        g_max = model.g_max;
    }
    // The voxel filter is off here, so the range passed again as filter limits just fills those
    // fields.
    write_solid_scene(options, model_file, title, kind, g_min, g_max, false, g_min, g_max, context);
}

void show_solid_block_diagram(const std::string& model_file, const std::string& title, int kind)
{
    show_solid_block_diagram(read_block_diagram_options(), model_file, title, kind, program_run_context());
}

// Draws a point in the square from -1 to 1 until it falls inside the unit circle, then scales u1
// by a factor that depends on s alone. With u1 0.6 and u2 0, s is 0.36 and the factor about 2.382,
// so the deviate is about 1.429; mean 10 and deviation 2 then give about 12.86. The loop's limit s
// < 1 also keeps the logarithm negative and the root real. The second deviate that u2 could give
// is not kept, so no state passes between calls.
double normal_deviate(double mean, double deviation)
{
    double u1 = 0, u2 = 0, s = 0;
    do {
        u1 = 2 * random_fraction() - 1;
        u2 = 2 * random_fraction() - 1;
        s = u1 * u1 + u2 * u2;
        // s of 0 would divide by 0 below: it is drawn again.
    } while (s >= 1 || s == 0);
    return mean + deviation * u1 * std::sqrt(-2 * std::log(s) / s);
}

// Takes the grid value at each XY node as the elevation of a surface and compares the voxel layers
// of that column with it. The changes are made in memory and saved to output_file, and the value
// range for the display is gathered in the same pass.
io_error run_solid_gfilt0(const solid_gfilter_options& o, run_context& context)
{
    const std::string& input_solid = o.input_solid;
    const std::string& input_grid = o.input_grid;
    const std::string& output_file = o.output_file;
    const bool upper_filter = o.upper_filter;
    const double upper_replacement = o.upper_replacement;
    const bool upper_selective = o.upper_selective;
    const double upper_min = o.upper_min;
    const double upper_max = o.upper_max;
    const bool lower_filter = o.lower_filter;
    const double lower_replacement = o.lower_replacement;
    const bool lower_selective = o.lower_selective;
    const double lower_min = o.lower_min;
    const double lower_max = o.lower_max;
    // The limits start the wrong way round, so that the first voxel stored sets both.
    double low = 1e27, high = -1e27;
    {
        solid_model_object model;
        if (!load_solid_or_report(model, input_solid, context)) return told_failure();
        grid_object grid;
        const io_error ge = grid.load_from_file(input_grid);
        if (ge) return ge;
        // Grid and model are read with the same i and j below, so their XY dimensions have to
        // agree before the loops start.
        if (!grid_matches_solid(grid, model)) {
            context.error("The solid model and grid must have the same XY dimensions [" +
                          solid_filter_leaf(input_solid) + "," + solid_filter_leaf(input_grid) + "].");
            return told_failure();
        }
        context.status("Performing g-filtering ...");
        for (int32_t i = 0; i < model.nx; ++i) {
            for (int32_t j = 0; j < model.ny; ++j) {
                const double g = grid.get_node(i, j);
                for (int32_t k = 0; k < model.nz; ++k) {
                    double v = model.get_node(i, j, k);
                    // Null voxels stay null and are kept out of the displayed range.
                    if (is_null_value(v)) continue;
                    const double z = model.z_of_layer(k);
                    // The two filters run in turn, and the lower one sees the value the upper one
                    // left. Both include z equal to g: with g 100, replacements 0 (upper) and 5
                    // (lower) and neither selective, a voxel at 100 becomes 0 and then 5. The
                    // selective limits are exclusive, so a value equal to upper_min is not
                    // replaced.
                    if (upper_filter && z >= g && (!upper_selective || (upper_min < v && v < upper_max)))
                        v = upper_replacement;
                    if (lower_filter && z <= g && (!lower_selective || (lower_min < v && v < lower_max)))
                        v = lower_replacement;
                    // The range is taken from the value narrowed to float, because that is what
                    // the model receives; a range in double could end slightly off the stored
                    // values.
                    const float stored = static_cast<float>(v);
                    model.set_node(i, j, k, stored);
                    low = std::min(low, static_cast<double>(stored));
                    high = std::max(high, static_cast<double>(stored));
                }
            }
            context.progress(static_cast<double>(i) / model.nx);
        }
        // The save has to come before the display, which is given the model by its file name.
        if (const io_error se = model.save_to_file(output_file)) return se;
    }
    // Shown whatever GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM says.
    write_solid_scene(o.diagram, output_file, "GFilter Model", 33, low, high, false, low, high, context);
    return {};
}

// Creates the file with one value first and, unless a uniform model is wanted, loads it again,
// overwrites each voxel with a random value and saves it under the same name.
io_error run_solid_init(const solid_init_options& o, run_context& context)
{
    const std::string& file_name = o.file_name;
    const bool uniform = o.uniform != 0;
    const double default_g = o.default_g;
    const bool normal = o.normal != 0;
    const double min_value = o.min_value;
    const double max_value = o.max_value;
    const double mean = o.mean;
    const double deviation = o.deviation;
    // A cancelled dimensions form writes no file: there is nothing to fill.
    if (!init_solid_model_file(file_name, 0, 100, 0, 100, 0, 100, default_g)) return told_failure();
    // The file just created already holds the single value, so a uniform model is finished here.
    if (uniform) return {};
    const double width = std::fabs(max_value - min_value);
    seed_random_from_clock();
    solid_model_object model;
    if (!load_solid_or_report(model, file_name, context)) return told_failure();
    context.status("Generating random voxel values ...");
    context.progress(0);
    for (int32_t k = 0; k < model.nz; ++k) {
        for (int32_t j = 0; j < model.ny; ++j)
            for (int32_t i = 0; i < model.nx; ++i) {
                // The flat distribution has 10000 steps and does not reach its upper end: with
                // limits 10 and 20 a draw of 2500 gives 12.5 and the largest draw, 9999, gives
                // 19.999.
                const double value =
                    normal ? normal_deviate(mean, deviation) : min_value + random_below(10000) / 10000.0 * width;
                model.set_node(i, j, k, static_cast<float>(value));
            }
        context.progress(static_cast<double>(k) / model.nz);
        // Checked once per layer. The random values are still only in memory, so a cancelled run
        // leaves the file as it was created above.
        if (context.cancelled()) return told_failure();
    }
    return model.save_to_file(file_name);
}

// Reads the segments from the datasheet first, then tests the centre line of each against every
// voxel position and replaces the voxels on the side that is not wanted.
io_error run_tube_filter(const tube_filter_options& o, const datasheet_grid& grid, run_context& context)
{
    const int columns[6] = {o.x1_column, o.y1_column, o.z1_column, o.x2_column, o.y2_column, o.z2_column};
    const std::string& input_file = o.input_file;
    const std::string& output_file = o.output_file;
    const double cutoff = o.cutoff;
    const bool nullify_interior = o.nullify_interior;
    const double null_value = o.null_value;
    struct segment {
        xyz_point a, b;
    };
    std::vector<segment> segments;
    // Row 0 is not read. A row counts only when all six cells parse as coordinates; the inner loop
    // stops at the first that does not, and the row is passed over without a message.
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v[6];
        bool all = true;
        for (int c = 0; c < 6 && all; ++c) all = parse_coordinate_text(grid.Cell(columns[c], row), v[c]);
        if (all) segments.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    }
    {
        solid_model_object model;
        if (!load_solid_or_report(model, input_file, context)) return told_failure();
        context.status("Tube Filter ...");
        context.progress(0);
        const float replacement = static_cast<float>(null_value);
        for (int32_t k = 0; k < model.nz; ++k) {
            const double z = model.z_of_layer(k);
            for (int32_t j = 0; j < model.ny; ++j) {
                const double y = model.y_of_row(j);
                for (int32_t i = 0; i < model.nx; ++i) {
                    const xyz_point p{model.x_of_column(i), y, z};
                    bool inside = false;
                    // One segment within the cutoff is enough, so the search stops at the first.
                    // The work grows with voxels times segments.
                    for (const segment& g : segments)
                        if (point_near_segment_3d(g.a, g.b, p, cutoff)) {
                            inside = true;
                            break;
                        }
                    // With nullify_interior set the voxels near a segment are replaced, otherwise
                    // all the others. Without any valid segment no voxel is inside: the whole
                    // model is then replaced when the flag is off and left as it was when it is
                    // on.
                    if (inside == nullify_interior) model.set_node(i, j, k, replacement);
                }
            }
            context.progress(static_cast<double>(k) / model.nz);
        }
        if (const io_error e = model.save_to_file(output_file)) return e;
    }
    // Runs after the save and after the model above is released, because the display loads the
    // output file again for its colour range. Unlike the g-filter's display, it obeys the include
    // option.
    show_solid_block_diagram(o.diagram, output_file, "Tube Filtered Model", 33, context);
    return {};
}

void register_solid_filter_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::solid_g_filter_0, run_solid_gfilt0);
    register_routine(E::solid_initialize, run_solid_init);
    // The lambda only adapts the signature: the routine is registered with a modifiable grid,
    // while the filter takes it as const.
    register_routine(E::tube_filter, [](const tube_filter_options& o, datasheet_grid& grid, run_context& context) {
        return run_tube_filter(o, grid, context);
    });
}
