/*
 * Keeps one process-wide map from routine name to a type-erased callable, which the header's
 * templates fill and cast back to the id's signature. Lookups return pointers into the map, so a
 * result holds only until that entry is replaced or removed.
 */
#include "commands/program_routines.h"

#include <map>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/status.h"

namespace {
std::map<std::string, std::any, std::less<>>& registry()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a constructed map.
    static std::map<std::string, std::any, std::less<>> routines;
    return routines;
}
} // namespace

void register_routine_any(std::string_view name, std::any routine)
{
    registry().insert_or_assign(std::string(name), std::move(routine));
}

const std::any* find_routine_any(std::string_view name)
{
    const auto& routines = registry();
    const auto it = routines.find(name);
    return it == routines.end() ? nullptr : &it->second;
}

void unregister_routine(std::string_view name)
{
    auto& routines = registry();
    const auto it = routines.find(name);
    if (it != routines.end()) routines.erase(it);
}

bool routine_registered(std::string_view name) { return find_routine_any(name) != nullptr; }

void clear_registered_routines() { registry().clear(); }

void report_not_available(const std::string& name)
{
    const std::string text = name + " is not available in this build.";
    // Unattended, message_box itself writes the line to the log.
    if (!batch_mode) status_message(text);
    message_box(dialog_kind::information, text);
}
