/*
 * Fills the core's hooks with calls into the main window and the document opener. The window hooks
 * ask main_window() anew at each call; when there is none they do nothing, or answer false for the
 * borehole page.
 */
#include "core/ui/ui_registration.h"

#include <string>

#include "core/services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_open.h"
#include "core/ui/ui_services.h"

void register_core_ui()
{
    core_hooks().view_import_errors = [](const std::string& file) { open_document(file); };
    core_hooks().application_hint = [](const std::string& hint) {
        if (TOV* window = main_window()) window->ShowHint(hint);
    };
    project_dimensions_window_services& dimensions = core_ui_hooks().project_dimensions_window;
    dimensions.borehole_page_active = [] {
        const TOV* window = main_window();
        return window && window->current_page() == TOV::bm_page;
    };
    dimensions.refresh_dimensions = [] {
        if (TOV* window = main_window()) window->RefreshDimensions();
    };
}
