/*
 * Fills the SURFACEOBJ options from the settings through one table of keys and members. The same
 * table registers the keys, so a row added to it is both declared and read.
 */
#include "striplogs/surfaceobj_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

using surfaceobj_row = option_field<surfaceobj_options>;
constexpr surfaceobj_row surfaceobj_fields[] = {
    {"INPUT", &surfaceobj_options::input},
    {"WARP", &surfaceobj_options::warp},
    {"SURFACE", &surfaceobj_options::surface},
    {"ELEVATION", &surfaceobj_options::elevation},
};

const option_table_registration surfaceobj_table("surface objects command", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, surfaceobj_fields, "SURFACEOBJ");
    return keys;
});

} // namespace

surfaceobj_options read_surfaceobj_options()
{
    // Starts from the defaults in the struct, over which the settings are read.
    surfaceobj_options o;
    read_options(o, surfaceobj_fields, "SURFACEOBJ");
    return o;
}
