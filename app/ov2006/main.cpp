// OV2006: the main program.
#include <QApplication>
#include <clocale>
#include <cstdio>

#include "app/ov2006/batch_platform.h"
#include "app/ov2006/program_body.h"
#include "core/number_text.h"
#include "core/startup.h"
#include "core/status.h"
#include "core/ui/system_copy_form.h"
#include "widgets/ui_platform.h"

int main(int argc, char** argv)
{
    // Without a display a command file still runs; the choice is made
    // before Qt tries to open one.
    const batch_platform_choice platform = choose_batch_platform(argc, argv);
    if (!platform.runnable) {
        std::fprintf(stderr, "%s\n", platform.message.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // Qt has set the C library's locale from the environment. The user's
    // separators are read from that locale into our own record, the one
    // source of the numbers shown; the C library then goes back to "C" for
    // numbers, so that what it formats and reads (the log, the files other
    // machines read) keeps "." on every machine.
    read_locale_separators_from_system();
    std::setlocale(LC_NUMERIC, "C");
    install_termination_handler();
    install_ui_handlers();
    install_first_time_copy_form();
    module_initialisation(argc, argv);
    if (!platform.message.empty()) status_message(platform.message);
    return program_body(argc, argv);
}
