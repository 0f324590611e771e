// The solid g-filter, initialisation and tube filter (see solid_filters.h).
#include "datasheet/solid_filters.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/random_generator.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "gridding/solid_slices.h"
#include "scene/scene_writer.h"

namespace {

std::string solid_filter_leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The scene of a model: the model element and its legend, then the
// writer is freed, which writes the scene and starts the viewer.
void write_solid_scene(const std::string& model_file, const std::string& title, int kind, double low, double high,
                       bool filter, double filter_min, double filter_max)
{
    v3d_object scene;
    solid_model_element m;
    m.model_file = model_file;
    m.name = title;
    m.isosurface = read_setting_boolean("GENERIC_BLOCK_DIAGRAM", "ISOSURFACE");
    m.model_type = read_setting_integer("GENERIC_BLOCK_DIAGRAM", "VOXEL_STYLE");
    m.scheme_code = 2;
    m.minimum = low;
    m.maximum = high;
    m.filter = filter;
    m.filter_minimum = filter_min;
    m.filter_maximum = filter_max;
    m.null_value = -1e27;
    const io_error e = scene.write_solid_model(m);
    if (e) show_io_error(e);
    scene.write_model_legend("", 2, "", low, high, kind);
}

bool load_solid_or_report(solid_model_object& model, const std::string& file)
{
    const io_error e = model.load_from_file(file);
    if (!e) return true;
    show_io_error(e);
    status_done();
    return false;
}

} // namespace

void show_solid_block_diagram(const std::string& model_file, const std::string& title, int kind)
{
    if (!read_setting_boolean("GENERIC_BLOCK_DIAGRAM", "INCLUDE_BLOCK_DIAGRAM")) return;
    if (kind == 31) {
        write_solid_scene(model_file, title, kind, 0.0, 1.0, true, 0.1, 1.0);
        return;
    }
    double g_min = 0, g_max = 0;
    {
        solid_model_object model;
        const io_error e = model.load_from_file(model_file);
        if (e) show_io_error(e);
        g_min = model.g_min;
        g_max = model.g_max;
    }
    write_solid_scene(model_file, title, kind, g_min, g_max, false, g_min, g_max);
}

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

bool run_solid_gfilt0()
{
    const std::string s = "SOLID_G_FILTER_0";
    const std::string input_solid = read_setting_string(s, "INPUT_SOLID");
    const std::string input_grid = read_setting_string(s, "INPUT_GRID");
    const std::string output_file = read_setting_string(s, "OUTPUT_FILE");
    const bool upper_filter = read_setting_boolean(s, "UPPER_FILTER");
    const double upper_replacement = read_setting_real(s, "UPPER_REPLACEMENT");
    const bool upper_selective = read_setting_boolean(s, "UPPER_SELECTIVE");
    const double upper_min = read_setting_real(s, "UPPER_MIN");
    const double upper_max = read_setting_real(s, "UPPER_MAX");
    const bool lower_filter = read_setting_boolean(s, "LOWER_FILTER");
    const double lower_replacement = read_setting_real(s, "LOWER_REPLACEMENT");
    const bool lower_selective = read_setting_boolean(s, "LOWER_SELECTIVE");
    const double lower_min = read_setting_real(s, "LOWER_MIN");
    const double lower_max = read_setting_real(s, "LOWER_MAX");
    double low = 1e27, high = -1e27;
    {
        solid_model_object model;
        if (!load_solid_or_report(model, input_solid)) return false;
        grid_object grid;
        const io_error ge = grid.load_from_file(input_grid);
        if (ge) {
            show_io_error(ge);
            status_done();
            return false;
        }
        if (!grid_matches_solid(grid, model)) {
            message_box(dialog_kind::error, "The solid model and grid must have the same XY dimensions [" +
                                                solid_filter_leaf(input_solid) + "," + solid_filter_leaf(input_grid) +
                                                "].");
            status_done();
            return false;
        }
        status_message("Performing g-filtering ...");
        for (int32_t i = 0; i < model.nx; ++i) {
            for (int32_t j = 0; j < model.ny; ++j) {
                const double g = grid.get_node(i, j);
                for (int32_t k = 0; k < model.nz; ++k) {
                    double v = model.get_node(i, j, k);
                    if (is_null_value(v)) continue;
                    const double z = model.z_of_layer(k);
                    if (upper_filter && z >= g && (!upper_selective || (upper_min < v && v < upper_max)))
                        v = upper_replacement;
                    if (lower_filter && z <= g && (!lower_selective || (lower_min < v && v < lower_max)))
                        v = lower_replacement;
                    const float stored = static_cast<float>(v);
                    model.set_node(i, j, k, stored);
                    low = std::min(low, static_cast<double>(stored));
                    high = std::max(high, static_cast<double>(stored));
                }
            }
            status_progress(static_cast<double>(i) / model.nx);
        }
        const io_error se = model.save_to_file(output_file);
        if (se) {
            show_io_error(se);
            status_done();
            return false;
        }
    }
    // Shown whatever GENERIC_BLOCK_DIAGRAM INCLUDE_BLOCK_DIAGRAM says.
    write_solid_scene(output_file, "GFilter Model", 33, low, high, false, low, high);
    status_done();
    return true;
}

bool run_solid_init()
{
    const std::string s = "SOLID_INITIALIZE";
    const std::string file_name = read_setting_string(s, "FILE_NAME");
    const bool uniform = read_setting_boolean(s, "UNIFORM");
    const double default_g = read_setting_real(s, "DEFAULT_G");
    const bool normal = read_setting_boolean(s, "NORMAL");
    const double min_value = read_setting_real(s, "MIN_VALUE");
    const double max_value = read_setting_real(s, "MAX_VALUE");
    const double mean = read_setting_real(s, "MEAN");
    const double deviation = read_setting_real(s, "DEVIATION");
    // A cancelled dimensions form writes no file: there is nothing to fill.
    if (!init_solid_model_file(file_name, 0, 100, 0, 100, 0, 100, default_g)) return false;
    if (uniform) return true;
    const double width = std::fabs(max_value - min_value);
    seed_random_from_clock();
    solid_model_object model;
    if (!load_solid_or_report(model, file_name)) return false;
    status_message("Generating random voxel values ...");
    status_progress(0);
    for (int32_t k = 0; k < model.nz; ++k) {
        for (int32_t j = 0; j < model.ny; ++j)
            for (int32_t i = 0; i < model.nx; ++i) {
                const double value =
                    normal ? normal_deviate(mean, deviation) : min_value + random_below(10000) / 10000.0 * width;
                model.set_node(i, j, k, static_cast<float>(value));
            }
        status_progress(static_cast<double>(k) / model.nz);
        if (status_aborted()) {
            status_done();
            return false;
        }
    }
    const io_error e = model.save_to_file(file_name);
    status_done();
    if (e) {
        show_io_error(e);
        return false;
    }
    return true;
}

bool run_tube_filter(const datasheet_grid& grid)
{
    const std::string s = "TUBE_FILTER";
    int columns[6];
    const char* const keys[6] = {"X1_COLUMN", "Y1_COLUMN", "Z1_COLUMN", "X2_COLUMN", "Y2_COLUMN", "Z2_COLUMN"};
    for (int c = 0; c < 6; ++c) columns[c] = read_setting_integer(s, keys[c]);
    const std::string input_file = read_setting_string(s, "INPUT_FILE");
    const std::string output_file = read_setting_string(s, "OUTPUT_FILE");
    const double cutoff = read_setting_real(s, "CUTOFF_DISTANCE");
    const bool nullify_interior = read_setting_boolean(s, "NULLIFY_INTERIOR");
    const double null_value = read_setting_real(s, "NULL_VALUE");
    struct segment {
        xyz_point a, b;
    };
    std::vector<segment> segments;
    for (int row = 1; row < grid.RowCount(); ++row) {
        double v[6];
        bool all = true;
        for (int c = 0; c < 6 && all; ++c) all = parse_coordinate_text(grid.Cell(columns[c], row), v[c]);
        if (all) segments.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
    }
    {
        solid_model_object model;
        if (!load_solid_or_report(model, input_file)) return false;
        status_message("Tube Filter ...");
        status_progress(0);
        const float replacement = static_cast<float>(null_value);
        for (int32_t k = 0; k < model.nz; ++k) {
            const double z = model.z_of_layer(k);
            for (int32_t j = 0; j < model.ny; ++j) {
                const double y = model.y_of_row(j);
                for (int32_t i = 0; i < model.nx; ++i) {
                    const xyz_point p{model.x_of_column(i), y, z};
                    bool inside = false;
                    for (const segment& g : segments)
                        if (point_near_segment_3d(g.a, g.b, p, cutoff)) {
                            inside = true;
                            break;
                        }
                    if (inside == nullify_interior) model.set_node(i, j, k, replacement);
                }
            }
            status_progress(static_cast<double>(k) / model.nz);
        }
        const io_error e = model.save_to_file(output_file);
        if (e) {
            show_io_error(e);
            status_done();
            return false;
        }
    }
    show_solid_block_diagram(output_file, "Tube Filtered Model", 33);
    status_done();
    return true;
}

void register_solid_filter_routines()
{
    namespace E = routine::e3_object;
    register_routine(E::solid_g_filter_0, [] { run_solid_gfilt0(); });
    register_routine(E::solid_initialize, [] { run_solid_init(); });
    register_routine(E::tube_filter, [](datasheet_grid& grid) { run_tube_filter(grid); });
}
