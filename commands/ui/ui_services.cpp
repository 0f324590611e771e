/*
 * Returns the hooks struct by reference, so that assignments install hooks.
 */
#include "commands/ui/ui_services.h"

#include "core/services.h"

commands_ui_services& commands_ui_hooks() { return layer_services<commands_ui_services>(); }
