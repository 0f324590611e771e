/*
 * Runs the two form registrations, then stores the address of run_jeff_grid in the main menu's
 * hooks.
 */
#include "hydrosurvey/ui/ui_registration.h"

#include "core/ui/ui_services.h"
#include "hydrosurvey/land_grid_files.h"
#include "hydrosurvey/ui/drawdown_form.h"
#include "hydrosurvey/ui/get_lines_form.h"

void register_hydrosurvey_ui()
{
    register_drawdown_form();
    register_get_lines_form();
    core_ui_hooks().main_menu.run_jeff_grid = &run_jeff_grid;
}
