/*
 * Binds settings keys to members of plain option structs through constexpr tables, and fills a
 * struct by handing its table to read_table. The same tables, except the one holding only the
 * switch, also feed the key list registered under "gridding engines", so a row added to one of
 * them is both read and declared. Rows without a section get it at the call; the grid size rows
 * carry their own because they span two sections.
 */
#include "gridding/engine_options.h"

#include <vector>

#include "commands/declared_options.h"

// A namespace of its own: the tables' names cannot meet another file's in
// the library's unity batches.
namespace engine_option_tables {

// The switch, and what is read only when it is on.
using decluster_row = option_field<decluster_options>;
// Left out of the registration below: its one key is already in decluster_fields, and appending
// both tables would list it twice.
constexpr decluster_row decluster_switch_fields[] = {
    {"DECLUSTER", &decluster_options::decluster},
};
constexpr decluster_row decluster_fields[] = {
    {"DECLUSTER", &decluster_options::decluster},
    {"RESOLUTION", &decluster_options::resolution},
    {"SHOW_STATS", &decluster_options::show_stats},
};

using idw_fault_row = option_field<idw_fault_options>;
constexpr idw_fault_row idw_fault_fields[] = {
    {"IDW_FAULTED", &idw_fault_options::faulted},
    {"IDW_FAULT_MULTIPLIER", &idw_fault_options::multiplier},
};

using grid_size_row = option_field<grid_size_options>;
constexpr grid_size_row grid_size_fields[] = {
    {"GRIDSIZE", "AVE_MIN_DISTANCE_SCALER", &grid_size_options::scaler},
    {"GRIDSIZE", "NODE_DENSITY", &grid_size_options::density},
    {"PROJECT", "CONFIRM_DIMENSIONS", &grid_size_options::confirm},
    {"GRIDSIZE", "DIMENSIONING_METHOD", &grid_size_options::method},
    {"PROJECT", "HARDWIRE_DIMENSIONS", &grid_size_options::hardwire},
};

using grid_histogram_row = option_field<grid_histogram_options>;
constexpr grid_histogram_row grid_histogram_fields[] = {
    {"INPUT_FILE", &grid_histogram_options::input_file},
    {"DATA_TYPE", &grid_histogram_options::data_type},
};

using grid_kgram_row = option_field<grid_kgram_options>;
constexpr grid_kgram_row grid_kgram_fields[] = {
    {"X_COLUMN", &grid_kgram_options::x_column},
    {"Y_COLUMN", &grid_kgram_options::y_column},
    {"Z_COLUMN", &grid_kgram_options::z_column},
    {"GRID_NAME", &grid_kgram_options::grid_name},
    {"SYMBOL", &grid_kgram_options::symbol},
    {"SYMBOL_SIZE", &grid_kgram_options::symbol_size},
};

// The section names given here have to match those in the read functions below, or a key would be
// declared under one section and read from another.
const option_table_registration engine_tables("gridding engines", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, decluster_fields, "DECLUSTER");
    append_declared_keys(keys, idw_fault_fields, "GRIDDING");
    append_declared_keys(keys, grid_size_fields);
    append_declared_keys(keys, grid_histogram_fields, "GRID_HISTOGRAM");
    append_declared_keys(keys, grid_kgram_fields, "KGRAM");
    return keys;
});

} // namespace engine_option_tables

decluster_options read_decluster_options() { return read_table(engine_option_tables::decluster_fields, "DECLUSTER"); }

decluster_options read_decluster_switch_options()
{
    // With the switch off, the other two keys are not looked up at all. With it on, the second
    // read replaces the whole struct rather than adding to it.
    decluster_options o = read_table(engine_option_tables::decluster_switch_fields, "DECLUSTER");
    if (o.decluster) o = read_decluster_options();
    return o;
}

idw_fault_options read_idw_fault_options() { return read_table(engine_option_tables::idw_fault_fields, "GRIDDING"); }

grid_size_options read_grid_size_options() { return read_table(engine_option_tables::grid_size_fields); }

grid_histogram_options read_grid_histogram_options()
{
    return read_table(engine_option_tables::grid_histogram_fields, "GRID_HISTOGRAM");
}

grid_kgram_options read_grid_kgram_options() { return read_table(engine_option_tables::grid_kgram_fields, "KGRAM"); }
