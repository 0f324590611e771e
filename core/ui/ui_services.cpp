/*
 * Gives access to the one struct that holds this layer's hooks.
 */
#include "core/ui/ui_services.h"

#include "core/services.h"

core_ui_services& core_ui_hooks() { return layer_services<core_ui_services>(); }
