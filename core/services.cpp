/*
 * Runs the enrolled reset functions in the order their structs were first reached, then passes
 * null as the project connection.
 */
#include "core/services.h"

#include <vector>

namespace {
std::vector<void (*)()>& service_resets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
} // namespace

void enrol_services_reset(void (*reset)()) { service_resets().push_back(reset); }

void reset_services()
{
    for (void (*reset)() : service_resets()) reset();
    set_project_connection(nullptr);
}

core_services& core_hooks() { return layer_services<core_services>(); }
