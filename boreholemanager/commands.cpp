/*
 * Ties the command name BH_SUMMARY to its routine, as a plain command.
 */
#include "boreholemanager/commands.h"

#include "boreholemanager/routine_ids.h"
#include "commands/command_table.h"

namespace R = routine;

void register_boreholemanager_commands()
{
    register_command_routines({
        {"BH_SUMMARY", plain_command(R::TBM::BhSummary_Execute)},
    });
}
