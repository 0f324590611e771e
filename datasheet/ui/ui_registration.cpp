/*
 * Connects the datasheet's forms to the hooks and routine tables of the lower layers, so that
 * those can open forms without depending on them. The single function has to run before a hook or
 * routine it fills is used.
 */
#include "datasheet/ui/ui_registration.h"

#include "core/services.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "datasheet/ui/column_computation_forms.h"
#include "datasheet/ui/dbf_exchange_forms.h"
#include "datasheet/ui/grid_dialogs.h"
#include "datasheet/ui/map_digitizer_window.h"
#include "datasheet/ui/ov99_import_form.h"
#include "datasheet/ui/setup_template_form.h"
#include "datasheet/ui/template_import_form.h"
#include "datasheet/ui/utilities_frame.h"
#include "datasheet/ui/wex_frame.h"

void register_datasheet_ui()
{
    core_ui_hooks().frames.make_utilities = [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); };
    // The main window's datasheet, while there is a main window.
    core_hooks().project_dimensions.datasheet = [] {
        // Without a main window or its frame these cells go back as constructed, with no cell
        // function set here.
        datasheet_cells cells;
        if (utilities_frame_host* qu = main_window() ? main_window()->QU() : nullptr) {
            cells.row_count = qu->row_count();
            // The function keeps a plain pointer to the frame, so the returned cells must not be
            // used after the frame is gone.
            cells.cell = [qu](int column, int row) { return qu->cell(column, row); };
        }
        return cells;
    };
    register_template_import_form();
    register_dbf_exchange_forms();
    register_ov99_import_form();
    install_grid_operation_hooks();
    register_setup_template_form();
    // The histogram range form and the column computations' dialogs.
    register_column_computation_forms();
    register_wex_text_rows_sheet();
    register_map_digitizer_routine();
}
