/*
 * Plugs the toolbox frame and the table editor into the core hooks and the routine registry, so
 * callers reach them without including these headers.
 */
#include "toolbox/ui/ui_registration.h"

#include "commands/program_routines.h"
#include "core/ui/ui_services.h"
#include "toolbox/ui/reference_table_editor.h"
#include "toolbox/ui/toolbox_frame.h"

void register_toolbox_ui()
{
    core_ui_hooks().frames.make_toolbox = [](QWidget* parent) -> toolbox_frame_host* {
        return new TToolBoxFrame(parent);
    };
    core_ui_hooks().edit_reference_table = &edit_reference_table;
    register_routine(routine::edit_reference_table, &edit_reference_table);
}
