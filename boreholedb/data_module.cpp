#include "boreholedb/data_module.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"

std::unique_ptr<Tdm> dm;

namespace fs = std::filesystem;

namespace {
// The base address of the maker's online help pages.
constexpr const char* online_help_address = "https://help.quenmark.example/orvane2006/";
} // namespace

Tdm::Tdm()
{
    connection_.close();
    show_io_error(open_settings());

    project_database_services& hooks = core_hooks().project_database;
    // The project object asks for a database by name and is told only
    // whether it opened: a failure is reported here, on its behalf.
    hooks.open_database = [this](const std::string& file) {
        const io_error failure = OpenDatabase(file);
        report_io_error(failure, TErrorSeverity::error);
        return !failure;
    };
    hooks.create_database = [](const std::string& file) { return TdmDict::CreateDatabase(file); };
    hooks.check_database_structure = [](const std::string& file) {
        db_connection repair;
        if (!repair.open(file, db_connection::open_mode::existing)) return std::vector<std::string>{};
        return TdmDict::CheckDatabaseStructure(repair);
    };
    hooks.save_project_dimensions = [] { save_project_dimensions(); };
    core_hooks().project_dimensions.current = []() -> project_dimension_values* { return project_data.get(); };

    global_obj = std::make_unique<TGlobalObj>();
    global_obj->help_folder_text = help_folder();
    global_obj->online_help_base = online_help_address;
    global_obj->SetProjectFolder(read_setting_string("GENERAL", "PROJECT_FOLDER"));
    if (batch_mode) error_obj().SetMode(TErrorMode::log_file);
}

Tdm::~Tdm()
{
    project_database_services& hooks = core_hooks().project_database;
    hooks.open_database = nullptr;
    hooks.create_database = nullptr;
    hooks.check_database_structure = nullptr;
    hooks.save_project_dimensions = nullptr;
    core_hooks().project_dimensions.current = nullptr;
    global_obj.reset();
    free_project_dimensions();
    connection_.close();
}

io_error Tdm::OpenDatabase(const std::string& file)
{
    connection_.close();
    std::string why;
    if (!connection_.open(file, db_connection::open_mode::existing)) {
        why = connection_.last_error();
    } else if (const auto missing = TdmDict::MissingTables(connection_); !missing.empty()) {
        // The data module's queries need every table of the dictionary.
        why = "no such table: " + missing.front();
        connection_.close();
    }
    if (!why.empty()) return {io_error_code::cannot_open, "Unable to open the project database " + file + "\r" + why};
    RefreshDatabase();
    return {};
}

void Tdm::CloseDatabase() { connection_.close(); }

std::string Tdm::GetBackupFileName(const std::string& database_file)
{
    const fs::path file(database_file);
    const std::string folder = global_obj ? global_obj->GetBackupFolder() : file.parent_path().string() + "/Backup";
    const std::string extension = file.extension().string();
    const std::string stem = file.stem().string();
    std::string name;
    for (int n = 0; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%3.3d", n);
        name = folder + "/" + stem + number + extension;
        std::error_code ec;
        if (!fs::exists(name, ec)) break;
    }
    return name;
}

io_error Tdm::BackupDatabase(const std::string& target)
{
    const std::string database = global_obj ? global_obj->GetDatabaseFile() : std::string();
    std::string destination = target;
    try {
        if (destination.empty()) destination = GetBackupFileName(database);
        else if (const auto folder = fs::path(destination).parent_path(); !folder.empty())
            fs::create_directories(folder);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, std::string("Unable to create the backup file. ") + e.what()};
    }
    // The copy is made under a temporary name beside the destination and
    // renamed over it only once it is complete, so a failed backup leaves
    // an older file of that name as it was and no partial copy or used-up
    // backup number behind. The temporary name lies in a private folder
    // of this backup: VACUUM INTO writes only a new (or empty) file, and
    // so makes it with the permissions of any new file.
    const fs::path destination_path(destination);
    const fs::path folder = destination_path.has_parent_path() ? destination_path.parent_path() : fs::path(".");
    std::string scratch = (folder / ("." + destination_path.filename().string() + ".XXXXXX")).string();
    if (!::mkdtemp(scratch.data()))
        return {io_error_code::cannot_write,
                "Unable to create the backup file " + destination + ". " + std::strerror(errno)};
    const std::string copy_file = scratch + "/" + destination_path.filename().string();
    std::string failure;
    {
        db_statement copy = connection_.prepare("VACUUM INTO ?1");
        if (!copy.valid() || !copy.bind(1, copy_file).run())
            failure = "Unable to create the backup file. Make sure the database is not open by some other "
                      "application\r" + connection_.last_error();
    }
    if (failure.empty() && std::rename(copy_file.c_str(), destination.c_str()) != 0)
        failure = "Unable to create the backup file " + destination + ". " + std::strerror(errno);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (!failure.empty()) return {io_error_code::cannot_write, failure};
    message_box(dialog_kind::custom,
                (target.empty() ? "A backup was saved as : \n" : "A database was saved as : \n") + destination);
    return {};
}

int Tdm::RefreshDatabase()
{
    rebuild_project_dimensions(connection_);
    Notify();
    return 1;
}
