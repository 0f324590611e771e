/*
 * Binds routine ids to the import functions that carry them out, so that a command can start an
 * import by id alone. Most of the functions already have the signature register_routine takes and
 * are passed directly; nothing is imported until a routine is run.
 */
#include "datasheet/field_imports.h"

#include "commands/program_routines.h"
#include "core/run_context.h"
#include "datasheet/ascii_import.h"
#include "datasheet/em38_import.h"
#include "datasheet/gps_import.h"
#include "datasheet/hypack_import.h"
#include "datasheet/laser_import.h"
#include "datasheet/magnetometer_import.h"
#include "datasheet/modpath_import.h"
#include "datasheet/routine_ids.h"
#include "diagramprograms/routine_ids.h"

void register_field_import_routines()
{
    namespace R = routine;
    register_routine(R::import_ascii_to_datasheet, run_ascii_import);
    register_routine(R::import_laser_survey, run_laser_atlanta_import);
    register_routine(R::e1_object::delorme_import, run_delorme_import);
    register_routine(R::e1_object::garmin_text_import, run_garmin_text_import);
    // This routine is handed two file names along with the grid, and its reader also needs a run
    // context. The lambda fetches the context on each call, not once at registration.
    register_routine(R::import_em38_lines,
                     [](const std::string& data_file, const std::string& line_file, datasheet_grid& grid) {
                         return run_em38_import(data_file, line_file, grid, program_run_context());
                     });
    register_routine(R::e1_object::em38_import, run_geonics_em38_import);
    register_routine(R::import_gsm19, run_gsm19_import);
    register_routine(R::import_scintrex, run_scintrex_import);
    register_routine(R::import_hypack, run_hypack_import);
    register_routine(R::import_modpath, run_modpath_import);
}
