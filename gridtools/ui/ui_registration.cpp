/*
 * Fills the hooks through which the grid tools reach their forms; the main window is looked up at
 * each minimise call, not at registration.
 */
#include "gridtools/ui/ui_registration.h"

#include "core/ui/main_window.h"
#include "gridtools/solid_export.h"
#include "gridtools/ui/bench_cutout.h"
#include "gridtools/ui/contour_options_dialog.h"

void register_gridtools_ui()
{
    register_contour_options_dialog();
    register_cutout_form();
    solid_export_hooks().minimise_main_window = [] {
        if (TOV* window = main_window(); window && window->isVisible()) window->showMinimized();
    };
}
