/*
 * Puts the two designers' show functions into the menu and picker hooks, so the layers that own
 * those hooks can open a designer through a stored call; the handle size is set from the screen
 * first.
 */
#include "striplogs/ui/ui_registration.h"

#include "commands/ui/ui_services.h"
#include "core/ui/main_menu.h"
#include "core/ui/ui_services.h"
#include "striplogs/ui/striplog_2d_designer.h"
#include "striplogs/ui/striplog_3d_designer.h"

void register_striplogs_ui()
{
    set_handle_size_from_screen();
    core_ui_hooks().main_menu.show_striplog_2d_designer = &show_striplog_2d_designer;
    core_ui_hooks().main_menu.show_striplog_3d_designer = &show_striplog_3d_designer;
    // The option items open the designers and take no result.
    commands_ui_hooks().pickers.striplog_2d_designer = [] { show_striplog_2d_designer(); };
    commands_ui_hooks().pickers.striplog_3d_designer = [] { show_striplog_3d_designer(); };
}
