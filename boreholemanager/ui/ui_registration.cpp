#include "boreholemanager/ui/ui_registration.h"

#include <string>

#include "boreholedb/db_sheets.h"
#include "boreholemanager/ui/bh_file_import_dialog.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/raster_log_calibrator.h"
#include "boreholemanager/ui/status_map.h"
#include "core/services.h"
#include "core/ui/ui_services.h"

void register_boreholemanager_ui()
{
    core_ui_hooks().frames.make_borehole_manager = [](QWidget* parent) -> borehole_manager_frame_host* {
        return new TBM(parent);
    };
    // The main window's small map picture opens the borehole status map.
    core_ui_hooks().main_menu.show_borehole_status_map = [] { show_borehole_status_map(); };
    // A new project folder that holds borehole text files offers their import.
    core_hooks().project_database.import_bh_files = import_bh_files;
    db_sheet_hooks().raster_calibrator = [](const std::string& file, double& top, double& base, int& header,
                                            int& footer) {
        return show_raster_log_calibrator(file, false, top, base, header, footer);
    };
}
