#include "app/ov2006/program_body.h"

#include <QApplication>

#include "boreholedb/data_module.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_open.h"
#include "core/variable_table.h"
#include "core/ui/splash_screen.h"
#include "core/ui/ui_platform.h"
#include "datasheet/datasheet_grid.h"
#include "datasheet/ui/utilities_frame.h"
#include "plotwindow/style_defaults.h"
#include "toolbox/ui/toolbox_frame.h"

namespace {
// The program's own wiring of the layers: the lower ones reach the upper
// ones only through what is registered here.
void register_services()
{
    set_global_variables_source(&datasheet_column_type_record);
    set_write_global_variables_hook([] { save_global_variables(); });
    set_create_default_settings_hook(&create_default_settings);
    set_import_errors_viewer([](const std::string& file) { open_document(file); });
    set_main_window_frames({
        [](QWidget* parent) -> borehole_manager_frame_host* { return new TBM(parent); },
        [](QWidget* parent) -> utilities_frame_host* { return new TQU(parent); },
        [](QWidget* parent) -> toolbox_frame_host* { return new TToolBoxFrame(parent); },
    });
}
} // namespace

int program_body(int argc, char** argv)
{
    install_zoom_cursor();
    register_services();

    auto* splash = new TSplashScreen;
    if (display_is_visible()) splash->show();
    QCoreApplication::processEvents();

    QApplication::setApplicationName("Orvane/2006");
    QApplication::setApplicationDisplayName("Orvane/2006");

    dm = std::make_unique<Tdm>();
    int rc = 0;
    {
        auto main_window = std::make_unique<TOV>(dm.get());
        plot_defaults_store = std::make_unique<TIniDefaults>();
        splash->hide();
        delete splash;
        main_window->show();
        set_termination_target(main_window.get());
        rc = QApplication::exec();
        plot_defaults_store.reset();
    }
    dm.reset();
    return rc;
}
