/*
 * Connects the gridding engine to its screens: sets the hook that opens a document and runs the
 * registrations of the dialogs and the grid editor.
 */
#include "gridding/ui/ui_registration.h"

#include <string>

#include "core/ui/shell_open.h"
#include "gridding/grid_dimensions.h"
#include "gridding/ui/grid_editor_view.h"
#include "gridding/ui/grid_size_dialog.h"
#include "gridding/ui/solid_slice_dialogs.h"

void register_gridding_ui()
{
    gridding_hooks().open_document = [](const std::string& file) { open_document(file); };
    register_grid_size_dialog();
    register_solid_slice_dialogs();
    register_grid_editor();
}
