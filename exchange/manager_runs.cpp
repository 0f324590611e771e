/*
 * Runs deletion, text import and export for the Borehole Manager on a database file named by its
 * path, each with a TdmLoad of its own that lives only for the call.
 */
#include "exchange/manager_runs.h"

#include "boreholemanager/project_maintenance.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "exchange/load_data_module.h"

void delete_boreholes_in(const std::string& database_file, const std::vector<int64_t>& boreholes)
{
    TdmLoad load;
    load.set_connection_string(database_file);
    // The outer transaction makes the list all or nothing: if one DeleteBorehole throws, commit is
    // never reached and the earlier deletions are taken back too. Declared after load, it ends
    // before the module is destroyed.
    TdmLoad::transaction work(load);
    for (int64_t id : boreholes) load.DeleteBorehole(static_cast<int>(id));
    work.commit();
    load.close_connection();
}

bool import_bh_files_into(const std::string& database_file, const std::vector<std::string>& files)
{
    TdmLoad load;
    if (load.connection_open()) load.close_connection();
    load.set_connection_string(database_file);
    // The manager asks whether the module stays connected; a failure has
    // been told in the run's log and summary.
    (void)load.ImportBhFiles(files, read_bh_import_options(), program_run_context());
    return load.connection_open();
}

void export_bh_files_of(const std::string& database_file, const std::string& folder)
{
    TdmLoad load;
    load.set_connection_string(database_file);
    load.ExportBhFiles(folder, program_run_context());
}

void install_manager_exchange_runs()
{
    boreholemanager_services& hooks = boreholemanager_hooks();
    hooks.delete_boreholes = delete_boreholes_in;
    hooks.import_bh_files = import_bh_files_into;
    hooks.export_bh_files = export_bh_files_of;
}
