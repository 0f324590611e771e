/*
 * Registers the object dialogs and fills two plot_hooks() entries, so that the plot code can open
 * a file or ask for a colour table without including any dialog header.
 */
#include "plotfile/ui/ui_registration.h"

#include <string>

#include "commands/ui/option_item_editors.h"
#include "core/ui/shell_open.h"
#include "plotfile/plot_services.h"
#include "plotfile/ui/property_dialog.h"

void register_plotfile_ui()
{
    register_plot_object_dialogs();
    plot_hooks().open_document = [](const std::string& file) { open_document(file); };
    // The result goes back to find_colour_table, where false or an empty path leaves the file name
    // as it was.
    plot_hooks().colour_table_search = [](const colour_table_search& search, std::string& chosen) {
        option_file_chooser chooser;
        chooser.title = "Open";
        chooser.filter = search.filter;
        chooser.file_name = search.file_name;
        chooser.start_folder = search.initial_folder;
        chooser.must_exist = search.must_exist;
        return run_file_chooser(chooser, chosen);
    };
}
