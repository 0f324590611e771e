/*
 * Ties the option table keys to the fields of strat_modeling_options in one list, which serves
 * both to declare the keys and to read their values, so a key added there is declared and read
 * alike.
 */
#include "diagramprograms/strat_model_options.h"

#include <vector>

#include "commands/declared_options.h"

namespace {

constexpr option_field<strat_modeling_options> strat_modeling_fields[] = {
    {"STRAT_MODELING", "ONLAP", &strat_modeling_options::onlap},
    {"BASEPLATE", "ACTIVE", &strat_modeling_options::baseplate},
    {"BASEPLATE", "STRAT_UNIT", &strat_modeling_options::baseplate_unit},
    {"BASEPLATE", "ELEVATION", &strat_modeling_options::baseplate_elevation},
};

const option_table_registration strat_modeling_table("strat modeling", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, strat_modeling_fields);
    return keys;
});

} // namespace

strat_modeling_options read_strat_modeling_options() { return read_table(strat_modeling_fields); }
