/*
 * Keeps the stratigraphy types in one global list that each load replaces whole; the two lookups
 * fill it on demand, while the plain accessor returns it as it stands.
 */
#include "commands/strat_type_cache.h"

#include "commands/command_services.h"
#include "core/number_text.h"

namespace {
std::vector<StratTypeRecord> g_cache;
} // namespace

void load_strat_type_cache()
{
    const auto& source = command_hooks().strat_types;
    g_cache = source ? source() : std::vector<StratTypeRecord>{};
}

const std::vector<StratTypeRecord>& strat_type_cache() { return g_cache; }

int32_t strat_type_id_of_name(const std::string& name)
{
    // With no types to load, the next lookup asks the source again.
    if (g_cache.empty()) load_strat_type_cache();
    for (const auto& t : g_cache)
        if (same_text_ci(t.name, name)) return t.id;
    return 0;
}

std::string strat_type_name_of_id(int32_t id)
{
    if (g_cache.empty()) load_strat_type_cache();
    for (const auto& t : g_cache)
        if (t.id == id) return t.name;
    return {};
}
