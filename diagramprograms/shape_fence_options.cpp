/*
 * Reads the STRAT_EFENCE settings into one struct, using two field tables with the locator's
 * reader called between them, and declares the keys of both tables at start-up.
 */
#include "diagramprograms/shape_fence_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

// Split from strat_unit_fields so that the locator's options can be read between the two groups.
constexpr option_field<strat_efence_options> strat_efence_fields[] = {
    {"STRAT_EFENCE", "SMOOTHING", &strat_efence_options::smoothing_passes},
    {"STRAT_EFENCE", "ESRI_FILE", &strat_efence_options::shape_file},
};
// Read after the locator's, in the order the program takes them.
constexpr option_field<strat_efence_options> strat_unit_fields[] = {
    {"STRATMOD", "INTERPOLATE_SURFACES", &strat_efence_options::interpolate_surfaces},
    {"GENERAL", "REMINDERS", &strat_efence_options::reminders},
};

const option_table_registration strat_efence_tables("strat efence", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, strat_efence_fields);
    append_declared_keys(keys, strat_unit_fields);
    return keys;
});

} // namespace

strat_efence_options read_strat_efence_options()
{
    strat_efence_options o;
    read_options(o, strat_efence_fields);
    o.locator = read_section_locator_options();
    read_options(o, strat_unit_fields);
    // Needs interpolate_surfaces from the table read just above; when it is false, modeling keeps
    // its defaults.
    if (o.interpolate_surfaces) o.modeling = read_strat_modeling_options();
    return o;
}
