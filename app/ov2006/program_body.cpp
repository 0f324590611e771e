#include "app/ov2006/program_body.h"

#include <QApplication>

#include "app/ov2006/program_services.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/ui/main_window.h"
#include "core/ui/splash_screen.h"
#include "widgets/ui_platform.h"
#include "plotwindow/style_defaults.h"

int program_body(int argc, char** argv)
{
    install_zoom_cursor();
    program_services services;

    auto* splash = new TSplashScreen;
    if (display_is_visible()) splash->show();
    QCoreApplication::processEvents();

    QApplication::setApplicationName("Orvane/2006");
    QApplication::setApplicationDisplayName("Orvane/2006");

    check_data_access_components();
    dm = std::make_unique<Tdm>();
    int rc = 0;
    {
        auto main_window = std::make_unique<TOV>(dm.get());
        plot_defaults_store = std::make_unique<TIniDefaults>();
        services.set_main_window(main_window.get());
        splash->hide();
        delete splash;
        main_window->show();
        set_termination_target(main_window.get());
        rc = QApplication::exec();
        services.set_main_window(nullptr);
        plot_defaults_store.reset();
    }
    dm.reset();
    // The dictionary writes back what changed before the program ends.
    free_data_dictionary();
    return rc;
}
