/*
 * Runs the six install functions of the exchange forms in one call, so that their routines and
 * dialog hooks are set up together.
 */
#include "exchange/ui/ui_registration.h"

#include "exchange/ui/import_block_mapper_dialog.h"
#include "exchange/ui/las_import_dialog.h"
#include "exchange/ui/sx_export_dialog.h"
#include "exchange/ui/sx_import_wizard.h"
#include "exchange/ui/xls_locations_form.h"

void register_exchange_ui()
{
    install_las_import_dialog();
    install_sx_export_dialog();
    install_sx_import_wizard();
    install_exchange_forms();
    install_xls_locations_form();
    install_exchange_open_dialog();
}
