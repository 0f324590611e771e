#pragma once
// What the layers above hand the command framework at start-up, in one
// struct reached through command_hooks(). reset_services() (core/services.h)
// empties it with every other layer's. The routines that commands run are
// registered in the routine table (commands/program_routines.h), not here.
#include <functional>
#include <vector>

#include "commands/kcl_processor.h"
#include "commands/options_model.h"
#include "commands/strat_type_cache.h"

// The calls go up because the progress window and the options dialogs are
// forms of commands/ui and the type names live in the project database
// (boreholedb/), which this library may not include.
struct command_services {
    // What command-file runs use of the windows and the project database.
    kcl_services kcl;
    // Names of the project database's interval and point types.
    option_name_sources option_names;
    // Every stratigraphy type of the project database ordered by G-Value;
    // without it the cache stays empty.
    std::function<std::vector<StratTypeRecord>()> strat_types;
};
command_services& command_hooks();
