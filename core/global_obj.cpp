#include "core/global_obj.h"

#include <filesystem>
#include <stdexcept>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/startup.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

std::unique_ptr<TGlobalObj> global_obj;

namespace {

db_connection* project_connection_ = nullptr;

const project_database_services& database_services() { return core_hooks().project_database; }

bool folder_usable(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    return fs::create_directories(folder, ec) && !ec;
}

bool any_bh_file(const std::string& folder)
{
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        std::string ext = item.path().extension().string();
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".bh" && item.is_regular_file(ec)) return true;
    }
    return false;
}
} // namespace

std::string project_folder() { return global_obj ? global_obj->ProjectFolder() : std::string(); }

std::string database_file_of(const std::string& folder)
{
    const auto slash = folder.find_last_of('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    return folder + "/" + last + ".sqlite";
}

TGlobalObj::TGlobalObj()
{
    std::string folder = settings_store->read_string("GENERAL", "PROJECT_FOLDER", "");
    if (!folder_usable(folder)) {
        // Tried once: when the fallback cannot be made either, it stays in
        // the setting and the switch reports the failure. A first start
        // opens the sample project Millbrook that the samples copy holds,
        // rather than an empty project of the samples folder itself.
        const std::string sample = samples_folder() + "/Millbrook";
        std::error_code found;
        folder = fs::is_regular_file(database_file_of(sample), found) ? sample : samples_folder();
        settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder);
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    full_screen_ = settings_store->read_bool("GENERAL", "MAIN_MENU_FULLSCREEN", true);
}

std::string TGlobalObj::GetDatabaseFile() const { return database_file_of(project_folder_); }

std::string TGlobalObj::GetBackupFolder() const
{
    const std::string folder = project_folder_ + "/Backup";
    std::error_code ec;
    if (!fs::is_directory(folder, ec) && !(fs::create_directories(folder, ec) && !ec))
        throw std::runtime_error("Cannot create Backup folder.");
    return folder;
}

bool TGlobalObj::OpenProjectDatabase()
{
    if (!database_services().open_database) return false;
    const std::string file = GetDatabaseFile();
    if (database_services().open_database(file)) return true;
    // Repair the structure once on a connection of its own, then try again.
    if (database_services().check_database_structure) {
        begin_busy();
        try {
            database_services().check_database_structure(file);
        } catch (...) {
            end_busy();
            throw;
        }
        end_busy();
    }
    return database_services().open_database(file);
}

void TGlobalObj::SetProjectFolder(const std::string& folder)
{
    if (folder == project_folder_) return;
    std::string fresh = folder;
    if (fresh.size() > 1 && fresh.back() == '/') fresh.pop_back();
    const std::string previous = project_folder_;
    // Undoing a switch re-opens the previous project's database, which the
    // failed open may have closed.
    auto back_to_previous = [&] {
        project_folder_ = previous;
        if (!previous.empty() && database_services().open_database) database_services().open_database(GetDatabaseFile());
    };
    project_folder_ = fresh;
    try {
        if (database_services().save_project_dimensions) database_services().save_project_dimensions();
        const std::string file = GetDatabaseFile();
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            const std::string created = database_services().create_database ? database_services().create_database(file) : "";
            if (created.empty()) {
                // The previous project stays open rather than the program
                // ending: the user may pick another folder.
                error_obj().Report(TErrorSeverity::error, "Database could not be created!\r\n" + file, -1);
                back_to_previous();
            } else if (!OpenProjectDatabase()) {
                error_obj().Report(TErrorSeverity::error, "Database created, but could not be opened! \r\n" + created, -1);
                back_to_previous();
            } else if (any_bh_file(project_folder_) && database_services().import_bh_files) {
                database_services().import_bh_files();
            }
        } else if (!OpenProjectDatabase()) {
            back_to_previous();
        }
    } catch (...) {
        project_folder_ = previous;
        throw;
    }
    // Replacements that programs killed part way left beside the
    // project's files go once their process has died.
    if (project_folder_ == fresh) remove_dead_replacement_temporaries(project_folder_);
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", project_folder_);
}

db_connection* project_connection()
{
    return project_connection_ && project_connection_->is_open() ? project_connection_ : nullptr;
}

void set_project_connection(db_connection* connection) { project_connection_ = connection; }

void forget_project_connection(const db_connection* connection)
{
    if (project_connection_ == connection) project_connection_ = nullptr;
}
