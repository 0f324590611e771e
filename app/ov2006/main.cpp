// OV2006: the main program.
#include <QApplication>

#include "app/ov2006/program_body.h"
#include "core/number_text.h"
#include "core/startup.h"
#include "core/ui/system_copy_form.h"
#include "core/ui/ui_platform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    install_termination_handler();
    install_ui_handlers();
    install_first_time_copy_form();
    read_locale_separators_from_system();
    module_initialisation(argc, argv);
    return program_body(argc, argv);
}
