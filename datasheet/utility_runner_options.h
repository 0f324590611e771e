#pragma once
// The options of the utility command runners (datasheet/utility_runners.h),
// one struct per settings section, each filled from its option table when
// the command starts. The structs of the scene objects that the viewer's
// writer takes as they are (tubes, tanks, spheres) are read directly; the
// others are read flat, as their sections store them, and handed on in
// the writer's shape.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "scene/scene_objects.h"

// ---- 3D scene objects ----

// DISC_PLOT.
struct disc_plot_options {
    int32_t title_column = 0, x_column = 0, y_column = 0, z_column = 0, direction_column = 0, dip_column = 0;
    int32_t radius_column = 0, aperture_column = 0, colour_column = 0;
    std::string group_name;
    bool fixed_radii = false;
    double radius = 0, radius_multiplier = 1;
    bool fixed_aperture = false;
    double aperture = 0;
    bool fixed_colour = false;
    int32_t colour = 0;
};

// FLOWLINES (section FLOWLINE).
struct flowline_options {
    int32_t path_column = 0, x_column = 0, y_column = 0, z_column = 0, colour_column = 0;
    double radius = 0;
};

// PERIMETER_3D.
struct perimeter_options {
    int32_t x_column = 0, y_column = 0;
    double z_min = 0, z_max = 0;
    int32_t colour = 0;
};

// FLOAT, as its corners are stored.
struct float_runner_options {
    bool mask = false;
    int32_t mask_colour = 0;
    double elevation = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    std::string picture_file, layer_name;

    floating_bitmap_options bitmap() const;
};

// H_PANELS (four corners) and V_PANELS (the first two), as stored.
struct panel_runner_options {
    int32_t name_column = 0;
    int32_t x1_column = 0, y1_column = 0, z1_column = 0, x2_column = 0, y2_column = 0, z2_column = 0;
    int32_t x3_column = 0, y3_column = 0, z3_column = 0, x4_column = 0, y4_column = 0, z4_column = 0;
    std::string group_name;
    bool mask = false;
    int32_t mask_colour = 0;
    int32_t picture_column = 0;

    panel_options panels() const;
};

// POINTERS, with its label offset as stored.
struct pointer_runner_options {
    int32_t colour_column = 0, x_column = 0, y_column = 0, z_column = 0;
    int32_t direction_column = 0, inclination_column = 0, length_column = 0;
    std::string group_name;
    bool fixed_length = false;
    double length = 0, multiplier = 1;
    bool fixed_colour = false;
    int32_t colour = 0;
    bool automatic_colour = false;
    double tube_radius = 0, cone_radius = 0, cone_height = 0;
    bool labels = false;
    TFont3DRec font;
    double x_offset = 0, y_offset = 0, z_offset = 0;
    int32_t title_column = 0;

    pointer_options pointers() const;
};

disc_plot_options read_disc_plot_options();
flowline_options read_flowline_options();
perimeter_options read_perimeter_options();
float_runner_options read_float_options();
panel_runner_options read_horizontal_panel_options();
panel_runner_options read_vertical_panel_options();
horizontal_tank_options read_horizontal_tank_options();
vertical_tank_options read_vertical_tank_options();
pointer_runner_options read_pointer_options();
sphere_options read_sphere_options();
tube_options read_tube_options();

// ---- Grid utilities ----

// GRIDCMATH.
struct grid_constant_math_options {
    double constant = 0;
    std::string output_file, input_file;
    int32_t operation = 0;
};

// GRID_GRID_MATH: C = A op B.
struct grid_grid_math_options {
    std::string model_c, model_b, model_a;
    int32_t operation = 0;
};

// GRID_NORMALIZE (MIN, MAX) and GRID_TO_BOOLEAN (MIN_VALUE, MAX_VALUE).
struct grid_bounds_options {
    double minimum = 0, maximum = 0;
    std::string output_file, input_file;
};

// GRID_RANGE_FILTER: the low-pass filter replaces the nodes above its
// threshold, the high-pass filter those below its threshold.
struct grid_range_filter_options {
    double low_pass_threshold = 0, low_pass_replacement = 0;
    bool high_pass_filter = false;
    double high_pass_threshold = 0, high_pass_replacement = 0;
    std::string output_file, input_file;
    bool low_pass_filter = false;
};

// GRID_POLYFILTER, with the polygon table of TABLES POLYGON_TABLE.
struct grid_polygon_filter_options {
    int32_t operation = 0;
    double inner_replacement = 0, outer_replacement = 0;
    std::string inner_grid, outer_grid, polygon_table, output_file, input_file;
};

// GRID_RESAMPLE.
struct grid_resample_options {
    std::string input_file, output_file;
    int32_t sectors = 0;
};

// GRID_ROUNDING.
struct grid_rounding_options {
    double interval = 0;
    std::string output_file, input_file;
};

// GRID_SMOOTHING.
struct grid_smoothing_options {
    int32_t iterations = 0;
    std::string output_file, input_file;
    int32_t filter_size = 0;
};

// GRID_STANDARDIZE.
struct grid_standardize_options {
    bool absolutes = false, background_to_zero = false;
    double background_threshold = 0;
    std::string output_file, input_file;
};

grid_constant_math_options read_grid_constant_math_options();
grid_grid_math_options read_grid_grid_math_options();
grid_bounds_options read_grid_normalize_options();
grid_bounds_options read_grid_to_boolean_options();
grid_range_filter_options read_grid_range_filter_options();
grid_polygon_filter_options read_grid_polygon_filter_options();
grid_resample_options read_grid_resample_options();
grid_rounding_options read_grid_rounding_options();
grid_smoothing_options read_grid_smoothing_options();
grid_standardize_options read_grid_standardize_options();

// ---- Solid utilities ----

// SOLID_BOOLEAN_FILTER.
struct solid_boolean_filter_options {
    std::string input_file, output_file;
    double lower_threshold = 0, upper_threshold = 0;
};

// SOLID_CONSTANT_MATH.
struct solid_constant_math_options {
    std::string input_file;
    double constant = 0;
    std::string output_file;
    int32_t operation = 0;
};

// SOLID_DENSITY.
struct solid_density_options {
    std::string input_file, output_file;
    double density_factor = 0;
};

// SOLID_DISTANCE_FILTER.
struct solid_distance_filter_options {
    int32_t x_column = 0, y_column = 0;
    std::string input_file, output_file;
    double cutoff = 0;
};

// SOLID_G_FILTER_1: one grid.
struct solid_grid_filter_options {
    std::string input_solid, input_grid, output_file;
    int32_t operation = 0;
    double upper_multiplier = 0, lower_multiplier = 0, upper_value = 0, lower_value = 0;
};

// SOLID_G_FILTER_2: an upper and a lower grid.
struct solid_two_grid_filter_options {
    std::string input_solid, upper_grid, lower_grid, output_file;
    double upper_multiplier = 0, middle_multiplier = 0, lower_multiplier = 0;
};

// SOLID_MIN_ORE_FILTER, SOLID_MIN_TOTAL_ORE, SOLID_MAX_WASTE_FILTER (the
// thickness cutoff and the filter's mode) and SOLID_STRIPPING_RATIO (its
// METHOD and MAX_STRIPPING_RATIO in their place).
struct solid_ore_filter_options {
    std::string input_model, output_model;
    int32_t mode = 0;
    double cutoff = 0;
    bool use_surface_grid = false;
    std::string surface_grid;
};

// SOLID_ORE_TO_GRID and SOLID_RESAMPLE: a model in, a file out.
struct solid_file_options {
    std::string input_file, output_file;
};

// SOLID_WASTE_TO_GRID.
struct solid_waste_to_grid_options {
    std::string input_grid, input_model, output_file;
};

// SOLID_POLYGON_FILTER, with the polygon table of TABLES POLYGON_TABLE.
struct solid_polygon_filter_options {
    bool zero_interior = false;
    std::string polygon_table, output_file, input_file;
};

// SOLID_RANGE_FILTER.
struct solid_range_filter_options {
    std::string input_file, output_file;
    bool lo_pass_filter = false;
    double lo_pass_threshold = 0, lo_pass_replacement = 0;
    bool hi_pass_filter = false;
    double hi_pass_threshold = 0, hi_pass_replacement = 0;
};

// SOLID_ROUNDING_FILTER.
struct solid_rounding_options {
    std::string input_file, output_file;
    double interval = 0;
};

// SOLID_SMOOTH.
struct solid_smooth_options {
    std::string input_model, output_model;
    int32_t horizontal_size = 0, vertical_size = 0, iterations = 0;
    bool replace_nulls = false;
};

// SOLID_SOLID_MATH.
struct solid_solid_math_options {
    std::string input_file_a, input_file_b, output_file;
    int32_t operation = 0;
};

solid_boolean_filter_options read_solid_boolean_filter_options();
solid_constant_math_options read_solid_constant_math_options();
solid_density_options read_solid_density_options();
solid_distance_filter_options read_solid_distance_filter_options();
solid_grid_filter_options read_solid_grid_filter_options();
solid_two_grid_filter_options read_solid_two_grid_filter_options();
// The thickness filters of the section SOLID_MIN_ORE_FILTER (mode 4),
// SOLID_MIN_TOTAL_ORE (5) or SOLID_MAX_WASTE_FILTER (6).
solid_ore_filter_options read_solid_thickness_filter_options(const std::string& section, int32_t mode);
solid_ore_filter_options read_solid_stripping_ratio_options();
solid_file_options read_solid_ore_to_grid_options();
solid_waste_to_grid_options read_solid_waste_to_grid_options();
solid_polygon_filter_options read_solid_polygon_filter_options();
solid_range_filter_options read_solid_range_filter_options();
solid_rounding_options read_solid_rounding_options();
solid_smooth_options read_solid_smooth_options();
solid_solid_math_options read_solid_solid_math_options();
