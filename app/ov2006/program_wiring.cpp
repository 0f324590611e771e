/*
 * Gathers the registration calls of the separate libraries into two plain sequences, one for
 * commands and one for forms, so a program can take the first without the second. Both functions
 * run straight through, with no state, return value or repeat guard here, so each call runs its
 * whole list again.
 */
#include "app/ov2006/program_wiring.h"

#include "boreholedb/commands.h"
#include "boreholedb/ui/ui_registration.h"
#include "boreholemanager/commands.h"
#include "boreholemanager/ui/ui_registration.h"
#include "commands/framework_commands.h"
#include "commands/ui/ui_registration.h"
#include "core/ui/ui_registration.h"
#include "datasheet/commands.h"
#include "datasheet/ui/ui_registration.h"
#include "diagramprograms/commands.h"
#include "diagramprograms/ui/ui_registration.h"
#include "diagrams/commands.h"
#include "exchange/commands.h"
#include "exchange/ui/ui_registration.h"
#include "gridding/commands.h"
#include "gridding/ui/ui_registration.h"
#include "gridtools/commands.h"
#include "gridtools/ui/ui_registration.h"
#include "hydrosurvey/commands.h"
#include "hydrosurvey/ui/ui_registration.h"
#include "plotfile/ui/ui_registration.h"
#include "plotwindow/commands.h"
#include "plotwindow/ui/ui_registration.h"
#include "striplogs/commands.h"
#include "striplogs/ui/ui_registration.h"
#include "toolbox/ui/ui_registration.h"

// Framework commands go first, ahead of the subsystems. A new subsystem needs its header included
// above and its call placed here by its layer. Diagrams appears in this list alone.
void register_program_commands()
{
    register_framework_commands();
    register_boreholedb_commands();
    register_gridding_commands();
    register_gridtools_commands();
    register_striplogs_commands();
    register_diagramprograms_commands();
    register_plotwindow_commands();
    register_boreholemanager_commands();
    register_exchange_commands();
    register_diagrams_commands();
    register_datasheet_commands();
    register_hydrosurvey_commands();
}

// Not a mirror of the command list: core, plotfile and toolbox have calls only here, so compare
// both when adding or moving a library.
void register_program_ui()
{
    register_core_ui();
    register_commands_ui();
    register_plotfile_ui();
    register_boreholedb_ui();
    register_gridding_ui();
    register_gridtools_ui();
    register_striplogs_ui();
    register_diagramprograms_ui();
    register_plotwindow_ui();
    register_boreholemanager_ui();
    register_exchange_ui();
    register_datasheet_ui();
    register_hydrosurvey_ui();
    register_toolbox_ui();
}
