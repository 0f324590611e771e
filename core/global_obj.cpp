#include "core/global_obj.h"

#include <filesystem>

#include "core/globals.h"
#include "core/settings_store.h"

namespace fs = std::filesystem;

std::unique_ptr<TGlobalObj> global_obj;

std::string project_folder() { return global_obj ? global_obj->ProjectFolder() : std::string(); }

namespace {
bool folder_usable(const std::string& folder)
{
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    return fs::create_directories(folder, ec) && !ec;
}

// The parent of the user folder + "Samples".
std::string samples_folder()
{
    fs::path p(user_folder);
    if (!p.has_filename()) p = p.parent_path(); // drop the trailing "/"
    return (p.parent_path() / "Samples").string();
}
} // namespace

TGlobalObj::TGlobalObj()
{
    std::string folder = settings_store->read_string("GENERAL", "PROJECT_FOLDER", "");
    if (!folder_usable(folder)) {
        // Tried once: when the fallback cannot be created either, it stays
        // in the setting and the switch reports the failure.
        folder = samples_folder();
        settings_store->write_string("GENERAL", "PROJECT_FOLDER", folder);
        std::error_code ec;
        fs::create_directories(folder, ec);
    }
    full_screen_ = settings_store->read_bool("GENERAL", "MAIN_MENU_FULLSCREEN", true);
}

void TGlobalObj::SetProjectFolder(const std::string& folder)
{
    if (folder == project_folder_) return;
    std::string fresh = folder;
    if (fresh.size() > 1 && fresh.back() == '/') fresh.pop_back();
    project_folder_ = fresh;
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", project_folder_);
}
