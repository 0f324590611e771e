#include "gridtools/sheet_access.h"

#include "commands/program_routines.h"
#include "core/services.h"

sheet_access_services& sheet_access_hooks() { return layer_services<sheet_access_services>(); }

bool sheet_access_ready(const std::string& command)
{
    const sheet_access_services& h = sheet_access_hooks();
    if (h.row_count && h.cell && h.set_cell) return true;
    report_not_available(command);
    return false;
}
