/*
 * Gathers the command registrations of twelve subsystems behind one call, the framework's first,
 * so that whoever needs the commands gets the same set without knowing the subsystems; a further
 * subsystem joins by adding its header and its call here.
 */
#include "app/ov2006/command_registrations.h"

#include "boreholedb/commands.h"
#include "boreholemanager/commands.h"
#include "commands/framework_commands.h"
#include "datasheet/commands.h"
#include "diagramprograms/commands.h"
#include "diagrams/commands.h"
#include "exchange/commands.h"
#include "gridding/commands.h"
#include "gridtools/commands.h"
#include "hydrosurvey/commands.h"
#include "plotwindow/commands.h"
#include "striplogs/commands.h"

void register_program_commands()
{
    register_framework_commands();
    register_boreholedb_commands();
    register_gridding_commands();
    register_gridtools_commands();
    register_diagramprograms_commands();
    register_striplogs_commands();
    register_plotwindow_commands();
    register_boreholemanager_commands();
    register_exchange_commands();
    register_diagrams_commands();
    register_datasheet_commands();
    register_hydrosurvey_commands();
}
