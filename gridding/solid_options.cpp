/*
 * Binds setting groups and keys to members of the option structs and builds a filled struct on
 * request. Each table is used twice: a reader fills a struct from it, and one of the two
 * registrations lists its keys among the declared options. The frame table is shared: the value
 * and lithology readers first read their own table into a new struct, then fill its frame member
 * from the same rows. The readers keep no state here, so a run holds its own copy of the settings
 * from the moment it was read.
 */
#include "gridding/solid_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// The member pointers belong to solid_frame_options itself, not to a model's options, so these
// rows cannot sit in modelling_fields or lithology_fields. A row added here reaches both models at
// once.
constexpr option_field<solid_frame_options> frame_fields[] = {
    {"STRATABOUND", "UPPER_FILTER", &solid_frame_options::upper_filter},
    {"STRATABOUND", "LOWER_FILTER", &solid_frame_options::lower_filter},
    {"STRATABOUND", "SUPERFACE_GRID", &solid_frame_options::superface_grid},
    {"STRATABOUND", "SUBFACE_GRID", &solid_frame_options::subface_grid},
    {"STRATABOUND", "DEFAULT_NULL", &solid_frame_options::default_null},
    {"STRATABOUND", "DEFAULT_G", &solid_frame_options::default_g},
    {"STRATABOUND", "BUFFER_SIZE", &solid_frame_options::buffer_size},
    {"MODEL_TILTING", "TILT", &solid_frame_options::tilt},
    {"MODEL_TILTING", "DIP_DIRECTION", &solid_frame_options::dip_direction},
    {"MODEL_TILTING", "DIP_AMOUNT", &solid_frame_options::dip_amount},
    {"MODEL_WARPING", "WARP", &solid_frame_options::warp},
    {"MODEL_WARPING", "GRID_NAME", &solid_frame_options::warp_grid},
};

using M = solid_modelling_options;
// Settings that work together may lie in different groups: SMOOTH is a key of SOLID while its
// sizes are in SOLID_SMOOTH, and the sector table's name is in TABLES while its multiplier and
// exponent are in MOD. The frame member has no row, because read_solid_modelling_options fills it
// separately.
constexpr option_field<M> modelling_fields[] = {
    {"SOLID", "SMOOTH", &M::smooth},
    {"SOLID_SMOOTH", "HORIZONTAL_SIZE", &M::smooth_h},
    {"SOLID_SMOOTH", "VERTICAL_SIZE", &M::smooth_v},
    {"SOLID_SMOOTH", "ITERATIONS", &M::smooth_passes},
    {"SOLID_SMOOTH", "REPLACE_NULLS", &M::replace_nulls},
    {"MOD", "DECLUSTER", &M::decluster},
    {"MOD", "HIGH_FIDELITY", &M::high_fidelity},
    {"MOD", "HBIAS_VERT_CUTOFF", &M::hbias_vert_cutoff},
    {"MOD", "HBIAS_HOR_CUTOFF", &M::hbias_hor_cutoff},
    {"MOD", "HBIAS_UNDEFINED", &M::hbias_undefined},
    {"MOD", "MAX_DISTANCE_FILTER", &M::max_distance_filter},
    {"MOD", "MAX_DISTANCE_NULL", &M::max_distance_null},
    {"MOD", "MAX_DISTANCE_CUTOFF", &M::max_distance_cutoff},
    {"MOD", "MAX_DISTANCE_REPLACEMENT", &M::max_distance_replacement},
    {"TABLES", "IDWTB_SECTOR_TABLE", &M::idwtb_table},
    {"MOD", "IDWTB_DISTANCE_MULTIPLIER", &M::idwtb_multiplier},
    {"MOD", "IDWTB_MINIMUM_POINTS", &M::idwtb_minimum_points},
    {"MOD", "IDWTB_UNDEFINED_NODE_VALUE", &M::idwtb_undefined},
    {"MOD", "IDWTB_WEIGHTING_EXPONENT", &M::idwtb_exponent},
};

constexpr option_field<lithology_model_options> lithology_fields[] = {
    {"LITHOMOD", "RANDOMIZE", &lithology_model_options::randomize},
    {"LITHOMOD", "INTERPOLATE_OUTLIERS", &lithology_model_options::interpolate_outliers},
};

constexpr option_field<solid_resample_options> resample_fields[] = {
    {"SOLID_RESAMPLE", "INPUT_FILE", &solid_resample_options::input_file},
    {"SOLID_RESAMPLE", "OUTPUT_FILE", &solid_resample_options::output_file},
};

constexpr option_field<solid_import_options> import_fields[] = {
    {"SOLID_IMPORT", "FORMAT", &solid_import_options::format},
    {"SOLID_IMPORT", "INPUT_FILE", &solid_import_options::input_file},
    {"SOLID_IMPORT", "OUTPUT_FILE", &solid_import_options::output_file},
    {"SOLID_IMPORT", "DEFAULT_G", &solid_import_options::default_g},
};

// The densities are divisors: solid_model_lattice divides the data extent by them. A density of 0
// therefore gives no finite spacing, and the lattice is refused there.
constexpr option_field<solid_lattice_options> lattice_fields[] = {
    {"PROJECT", "HARDWIRE_DIMENSIONS", &solid_lattice_options::hardwire_dimensions},
    {"SOLID_RESOLUTION", "HORIZONTAL_DENSITY", &solid_lattice_options::horizontal_density},
    {"SOLID_RESOLUTION", "VERTICAL_DENSITY", &solid_lattice_options::vertical_density},
    {"PROJECT", "CONFIRM_DIMENSIONS", &solid_lattice_options::confirm_dimensions},
};

constexpr option_field<solid_insert_options> insert_fields[] = {
    {"INSERT_GRID_INTO_SOLID", "INPUT_GRID", &solid_insert_options::input_grid},
    {"INSERT_GRID_INTO_SOLID", "INPUT_MODEL", &solid_insert_options::input_model},
    {"INSERT_GRID_INTO_SOLID", "OUTPUT_FILE", &solid_insert_options::output_file},
    {"SLICE", "ORIENTATION", &solid_insert_options::orientation},
};

constexpr option_field<solid_edit_options> edit_fields[] = {
    {"SOLID_EDIT", "MODEL_NAME", &solid_edit_options::model_name},
    {"SLICE", "ORIENTATION", &solid_edit_options::orientation},
};

// A namespace-scope object, so its constructor runs during program start. The tables are constexpr
// and thus complete by then, whatever the order of initialization. A new slice table must be
// appended here too, or its keys stay out of this list.
const option_table_registration solid_slice_tables("solid slices", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, lattice_fields);
    append_declared_keys(keys, insert_fields);
    append_declared_keys(keys, edit_fields);
    return keys;
});

// frame_fields is appended once although two readers use it.
const option_table_registration solid_modelling_tables("solid modelling", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, frame_fields);
    append_declared_keys(keys, modelling_fields);
    append_declared_keys(keys, lithology_fields);
    append_declared_keys(keys, resample_fields);
    append_declared_keys(keys, import_fields);
    return keys;
});

} // namespace

solid_modelling_options read_solid_modelling_options()
{
    // This creates the whole struct, so it has to come before the frame is filled; in the other
    // order the frame would be overwritten.
    solid_modelling_options o = read_table(modelling_fields);
    read_options(o.frame, frame_fields);
    return o;
}

lithology_model_options read_lithology_model_options()
{
    lithology_model_options o = read_table(lithology_fields);
    read_options(o.frame, frame_fields);
    return o;
}

solid_resample_options read_solid_resample_options() { return read_table(resample_fields); }

solid_import_options read_solid_import_options() { return read_table(import_fields); }

solid_lattice_options read_solid_lattice_options() { return read_table(lattice_fields); }

solid_insert_options read_solid_insert_options() { return read_table(insert_fields); }

solid_edit_options read_solid_edit_options() { return read_table(edit_fields); }
