#pragma once
// The options of the solid modelling engines, each declared once with its
// settings table (gridding/solid_options.cpp) and read when the command
// starts: the confining grids and the flattened frames that the value
// and the lithology models share, the value model's own, the lithology
// model's, the resampling and the ASCII import.
#include <cstdint>
#include <string>

// STRATABOUND, MODEL_TILTING and MODEL_WARPING.
struct solid_frame_options {
    bool upper_filter = false, lower_filter = false;
    std::string superface_grid, subface_grid;
    bool default_null = false;
    double default_g = 0, buffer_size = 0;
    bool tilt = false;
    double dip_direction = 0, dip_amount = 0;
    bool warp = false;
    std::string warp_grid;
};

// One value model run: the frames, SOLID SMOOTH with SOLID_SMOOTH's sizes,
// and MOD's filters, the algorithm 4 table and DECLUSTER.
struct solid_modelling_options {
    solid_frame_options frame;
    bool smooth = false;
    int32_t smooth_h = 0, smooth_v = 0, smooth_passes = 0;
    bool replace_nulls = false;
    bool decluster = false;
    bool high_fidelity = false;
    int32_t hbias_vert_cutoff = 0, hbias_hor_cutoff = 0;
    double hbias_undefined = 0;
    bool max_distance_filter = false, max_distance_null = false;
    double max_distance_cutoff = 0, max_distance_replacement = 0;
    std::string idwtb_table;
    double idwtb_multiplier = 0, idwtb_undefined = 0, idwtb_exponent = 0;
    int32_t idwtb_minimum_points = 0;
};
solid_modelling_options read_solid_modelling_options();

// One lithology model run: the frames and LITHOMOD's switches.
struct lithology_model_options {
    solid_frame_options frame;
    bool randomize = false;
    bool interpolate_outliers = false;
};
lithology_model_options read_lithology_model_options();

// SOLID_RESAMPLE.
struct solid_resample_options {
    std::string input_file, output_file;
};
solid_resample_options read_solid_resample_options();

// SOLID_IMPORT.
struct solid_import_options {
    int32_t format = 0;
    std::string input_file, output_file;
    double default_g = 0;
};
solid_import_options read_solid_import_options();

// The lattice of a new model file: PROJECT's switches and
// SOLID_RESOLUTION's densities.
struct solid_lattice_options {
    bool hardwire_dimensions = false, confirm_dimensions = false;
    int32_t horizontal_density = 0, vertical_density = 0;
};
solid_lattice_options read_solid_lattice_options();

// INSERT_GRID: INSERT_GRID_INTO_SOLID's files and SLICE ORIENTATION.
struct solid_insert_options {
    std::string input_grid, input_model, output_file;
    int32_t orientation = 1;
};
solid_insert_options read_solid_insert_options();

// EDIT_SOLID: SOLID_EDIT MODEL_NAME and SLICE ORIENTATION.
struct solid_edit_options {
    std::string model_name;
    int32_t orientation = 1;
};
solid_edit_options read_solid_edit_options();
