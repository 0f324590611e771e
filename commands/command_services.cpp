/*
 * Gives access to the single command_services struct held by layer_services.
 */
#include "commands/command_services.h"

#include "core/services.h"

command_services& command_hooks() { return layer_services<command_services>(); }
