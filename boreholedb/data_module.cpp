#include "boreholedb/data_module.h"

#include "boreholedb/data_dictionary.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/settings_store.h"

std::unique_ptr<Tdm> dm;

namespace {
// The base address of the maker's online help pages.
constexpr const char* online_help_address = "https://help.quenmark.example/orvane2006/";
} // namespace

Tdm::Tdm()
{
    connection_.close();
    open_settings();

    project_database_services& hooks = project_database_hooks();
    hooks.open_database = [this](const std::string& file) { return OpenDatabase(file); };
    hooks.create_database = [](const std::string& file) { return TdmDict::CreateDatabase(file); };
    hooks.check_database_structure = [](const std::string& file) {
        db_connection repair;
        if (!repair.open(file, db_connection::open_mode::existing)) return std::vector<std::string>{};
        return TdmDict::CheckDatabaseStructure(repair);
    };
    hooks.save_project_dimensions = [] { save_project_dimensions(); };
    project_dimensions_hooks().current = []() -> project_dimension_values* { return project_data.get(); };

    global_obj = std::make_unique<TGlobalObj>();
    global_obj->help_folder_text = help_folder();
    global_obj->online_help_base = online_help_address;
    global_obj->SetProjectFolder(read_setting_string("GENERAL", "PROJECT_FOLDER"));
    if (batch_mode) error_obj().SetMode(2);
}

Tdm::~Tdm()
{
    project_database_services& hooks = project_database_hooks();
    hooks.open_database = nullptr;
    hooks.create_database = nullptr;
    hooks.check_database_structure = nullptr;
    hooks.save_project_dimensions = nullptr;
    project_dimensions_hooks().current = nullptr;
    global_obj.reset();
    free_project_dimensions();
    connection_.close();
}

bool Tdm::OpenDatabase(const std::string& file)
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
    if (!why.empty()) {
        error_obj().Report(4, "Unable to open the project database " + file + "\r" + why, -1);
        return false;
    }
    RefreshDatabase();
    return true;
}

void Tdm::CloseDatabase() { connection_.close(); }

int Tdm::RefreshDatabase()
{
    rebuild_project_dimensions(connection_);
    Notify();
    return 1;
}
