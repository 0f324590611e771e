#pragma once
// The program-wide cache of the project's stratigraphy types, and the
// lookups between a unit's type id and its name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/style_records.h"

struct StratTypeRecord {
    int32_t id = 0;
    std::string name;  // at most 80 characters
    TPatternFillRec pattern;
    int32_t fill_percent = 0;
    double density = 0;
    double g_value = 0;
};

// Where the types come from: every stratigraphy type of the project
// database ordered by G-Value. The borehole database installs it as
// command_hooks().strat_types; without it the cache stays empty.

void load_strat_type_cache();
const std::vector<StratTypeRecord>& strat_type_cache();
// The id of the first type whose name equals the name ignoring case; 0
// when none. Fills an empty cache first.
int32_t strat_type_id_of_name(const std::string& name);
// The name of the first type with that id; empty when none.
std::string strat_type_name_of_id(int32_t id);
