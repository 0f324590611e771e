/*
 * Reads the borehole database's options through tables that pair a settings key with a struct
 * member. Where one option decides which others matter, it is read first from its own table, and
 * its value picks the further table read into the same struct. The same tables are registered as
 * declared keys, so the keys declared and the keys read come from one place.
 */
#include "boreholedb/borehole_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// The switch, then only the key of the increment it picks: a store
// without the other key is not told of it.
constexpr option_field<path_resolution_options> path_resolution_switch_field[] = {
    {"AUTOMATIC_RESOLUTION", &path_resolution_options::automatic},
};
constexpr option_field<path_resolution_options> path_subdivisions_field[] = {
    {"AUTORES_SUBDIVISIONS", &path_resolution_options::subdivisions},
};
constexpr option_field<path_resolution_options> path_fixed_resolution_field[] = {
    {"RESOLUTION", &path_resolution_options::resolution},
};
constexpr const char* path_resolution_section = "LOG_OPS";

// The scheme, then the custom size only for the custom scheme.
constexpr option_field<diagram_size_options> diagram_scheme_field[] = {
    {"DIAGRAM_UNIT_SCHEME", &diagram_size_options::scheme},
};
constexpr option_field<diagram_size_options> diagram_custom_size_field[] = {
    {"CUSTOM_DIAGRAM_SIZE", &diagram_size_options::custom_size},
};
constexpr int32_t custom_diagram_scheme = 3;
constexpr const char* diagram_size_section = "GENERAL";

constexpr option_field<locate_borehole_options> locate_borehole_fields[] = {
    {"EASTING", &locate_borehole_options::easting},
    {"NORTHING", &locate_borehole_options::northing},
};
constexpr const char* locate_borehole_section = "LOCATE_BOREHOLE";

// Lists both sides of every choice, because which one is read is known only at run time. A table
// added above has to be appended here too.
const option_table_registration borehole_database_tables("borehole database", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, path_resolution_switch_field, path_resolution_section);
    append_declared_keys(keys, path_subdivisions_field, path_resolution_section);
    append_declared_keys(keys, path_fixed_resolution_field, path_resolution_section);
    append_declared_keys(keys, diagram_scheme_field, diagram_size_section);
    append_declared_keys(keys, diagram_custom_size_field, diagram_size_section);
    append_declared_keys(keys, locate_borehole_fields, locate_borehole_section);
    return keys;
});

} // namespace

path_resolution_options read_path_resolution_options()
{
    path_resolution_options options = read_table(path_resolution_switch_field, path_resolution_section);
    // Both tables must keep the same length: arrays of different sizes would decay to pointers in
    // the conditional and lose their count.
    read_options(options, options.automatic ? path_subdivisions_field : path_fixed_resolution_field,
                 path_resolution_section);
    return options;
}

diagram_size_options read_diagram_size_options()
{
    diagram_size_options options = read_table(diagram_scheme_field, diagram_size_section);
    // With scheme 1 the custom key is not read; only scheme 3 looks it up.
    if (options.scheme == custom_diagram_scheme) read_options(options, diagram_custom_size_field, diagram_size_section);
    return options;
}

locate_borehole_options read_locate_borehole_options()
{
    return read_table(locate_borehole_fields, locate_borehole_section);
}
