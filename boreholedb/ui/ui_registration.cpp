/*
 * Connects the hooks of lower layers to this program's windows. One call registers the sheet forms
 * and then assigns four callbacks: the data type lists, the file chooser, and the opening and
 * closing of the progress window. Nothing is shown at registration; the callbacks do their work
 * when a hook is invoked.
 */
#include "boreholedb/ui/ui_registration.h"

#include <QApplication>
#include <string>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/ui_services.h"
#include "core/error_object.h"
#include "core/io_error.h"
#include "core/ui/status_form.h"

void register_boreholedb_ui()
{
    register_database_sheet_forms();
    // The lists of the I-Data and P-Data type pickers: the project's types.
    commands_ui_hooks().data_types = [](int kind) {
        std::vector<data_type_record> records;
        // A failure is shown here and not passed on to the picker, which then gets the records
        // gathered so far. With no data module the list is empty.
        try {
            if (Tdm* m = current_data_module())
                for (const data_type_name& t : data_type_names(*m, kind == 1))
                    records.push_back({static_cast<int32_t>(t.id), t.name});
        } catch (const std::exception& e) {
            show_io_error({io_error_code::cannot_read, e.what()});
        }
        return records;
    };
    data_module_hooks().choose_file = [](const database_file_dialog& dialog, std::string& chosen) {
        option_file_chooser chooser;
        chooser.title = dialog.title;
        chooser.filter = dialog.filter;
        chooser.default_extension = dialog.default_extension;
        chooser.start_folder = dialog.start_folder;
        chooser.must_exist = dialog.must_exist;
        return run_file_chooser(chooser, chosen);
    };
    // The progress window of a whole-project coordinate recomputation;
    // the status monitor's end puts the cursor back.
    xyz_calculation_hooks().show_progress_window = [](const std::string& title) {
        show_status_form(title);
        // Qt stacks override cursors, so each call here needs one matching restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    xyz_calculation_hooks().close_progress_window = [] { close_status_form(); };
}
