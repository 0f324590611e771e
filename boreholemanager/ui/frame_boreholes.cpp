// New and deleted boreholes, the borehole symbol and the optional
// Location fields.
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "commands/program_routines.h"

void TBM::btnNewLogClick() { report_not_available("New Log"); }
void TBM::btnDeleteLogClick() { report_not_available("Erase Log"); }
void TBM::SymbolImageDblClick() { report_not_available("The borehole symbol picker"); }
void TBM::pmiChooseOptionalFieldsClick() { report_not_available("Optional Fields"); }
