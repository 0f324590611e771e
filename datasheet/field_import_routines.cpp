#include "datasheet/field_imports.h"

#include "commands/program_routines.h"
#include "datasheet/ascii_import.h"
#include "datasheet/routine_ids.h"

void register_field_import_routines()
{
    namespace R = routine;
    register_routine(R::import_ascii_to_datasheet, [](datasheet_grid& grid) { run_ascii_import(grid); });
}
