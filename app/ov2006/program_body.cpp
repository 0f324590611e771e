#include "app/ov2006/program_body.h"

#include <QApplication>

#include "app/ov2006/program_wiring.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/value_sheets.h"
#include "core/run_context.h"
#include "core/ui/about_box.h"
#include "core/ui/main_window.h"
#include "core/ui/splash_screen.h"
#include "widgets/ui_platform.h"
#include "plotwindow/style_defaults.h"

int program_body(int argc, char** argv)
{
    install_zoom_cursor();
    register_program_commands();
    register_program_ui();

    auto* splash = new TSplashScreen;
    if (display_is_visible()) splash->show();
    QCoreApplication::processEvents();

    // The name only: a display name would be appended to every window
    // title, and the titles are the forms' own captions.
    QApplication::setApplicationName("Orvane/2006");
    QApplication::setWindowIcon(program_icon());

    // The program goes on with an old library; the error has been shown.
    check_data_access_components(program_run_context());
    // The data module and the dictionary go before program_body returns,
    // also when an error ends it early (a user folder removed meanwhile
    // fails the data module's construction): left to the end of the
    // process, the dictionary would write back and log after the log's
    // and the record's names had been destroyed, into files named by
    // freed memory.
    struct data_teardown {
        ~data_teardown()
        {
            dm.reset();
            // The dictionary writes back what changed before the program ends.
            free_data_dictionary();
        }
    } teardown;
    dm = std::make_unique<Tdm>();
    bind_location_rules(*dm);
    bind_type_list_rules(*dm);
    int rc = 0;
    {
        auto main_window = std::make_unique<TOV>(dm.get());
        plot_defaults_store = std::make_unique<TIniDefaults>();
        splash->hide();
        delete splash;
        // The program ends with its main window, whatever other window
        // is still open.
        QObject::connect(main_window.get(), &TOV::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        main_window->show();
        set_termination_target(main_window.get());
        rc = QApplication::exec();
        plot_defaults_store.reset();
    }
    return rc;
}
