#pragma once
// The exchange data module's runs that the Borehole Manager starts: the
// deletion of boreholes from a new project's database, the borehole text
// file import and export. install_manager_exchange_runs() hands them to
// boreholemanager_hooks() at start-up.
#include <cstdint>
#include <string>
#include <vector>

// Each borehole deleted with TdmLoad::DeleteBorehole on the database file.
void delete_boreholes_in(const std::string& database_file, const std::vector<int64_t>& boreholes);
// TdmLoad::ImportBhFiles on the database file; true when the module's
// connection was still open at its end.
bool import_bh_files_into(const std::string& database_file, const std::vector<std::string>& files);
// TdmLoad::ExportBhFiles of the database file into the folder.
void export_bh_files_of(const std::string& database_file, const std::string& folder);

void install_manager_exchange_runs();
