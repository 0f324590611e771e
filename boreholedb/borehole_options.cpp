#include "boreholedb/borehole_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

constexpr option_field<path_resolution_options> path_resolution_fields[] = {
    {"AUTOMATIC_RESOLUTION", &path_resolution_options::automatic},
    {"AUTORES_SUBDIVISIONS", &path_resolution_options::subdivisions},
    {"RESOLUTION", &path_resolution_options::resolution},
};
constexpr const char* path_resolution_section = "LOG_OPS";

constexpr option_field<diagram_size_options> diagram_size_fields[] = {
    {"DIAGRAM_UNIT_SCHEME", &diagram_size_options::scheme},
    {"CUSTOM_DIAGRAM_SIZE", &diagram_size_options::custom_size},
};
constexpr const char* diagram_size_section = "GENERAL";

const option_table_registration borehole_database_tables("borehole database", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, path_resolution_fields, path_resolution_section);
    append_declared_keys(keys, diagram_size_fields, diagram_size_section);
    return keys;
});

} // namespace

path_resolution_options read_path_resolution_options()
{
    return read_table(path_resolution_fields, path_resolution_section);
}

diagram_size_options read_diagram_size_options()
{
    return read_table(diagram_size_fields, diagram_size_section);
}
