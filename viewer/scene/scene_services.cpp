// The scene library's services, its run state and the search for moved
// linked files.
#include "viewer/scene/scene_services.h"

#include <filesystem>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"

namespace fs = std::filesystem;

// Gives access to the shared services and run state, and resolves linked file names through them.
// A bare name is completed from the run state's folder and tested on disk; failing that, the user
// and the services' file dialog decide.
scene_services& scene_hooks() { return layer_services<scene_services>(); }
scene_run_state& scene_state() { return layer_services<scene_run_state>(); }

std::string scene_dtd_file()
{
    const std::string& configured = scene_hooks().dtd_file;
    return configured.empty() ? program_folder + "Vistrex3D2006.dtd" : configured;
}

bool locate_linked_file(std::string& file_name, const std::string& filter)
{
    if (file_name.empty()) return false;
    // Scenes written on Windows name their folders with backslashes.
    if (file_name.find_first_of("/\\") == std::string::npos) {
        const std::string& folder = scene_state().scene_folder;
        // The caller's name is changed here even if the search then fails.
        if (!folder.empty()) file_name = (fs::path(folder) / file_name).string();
    }
    // With an error_code the tests do not throw; a path that cannot be examined counts as missing.
    std::error_code ec;
    if (fs::exists(file_name, ec) && !fs::is_directory(file_name, ec)) return true;
    const dialog_result answer =
        message_dialog(dialog_kind::warning, file_name + " has been moved. Do you want to browse for this file?",
                       dialog_button::yes | dialog_button::no, dialog_result::no);
    if (answer != dialog_result::yes) return false;
    const auto& choose = scene_hooks().choose_linked_file;
    if (!choose) return false;
    const fs::path old(file_name);
    // The filter serves as both label and mask, as in *.bmp|*.bmp.
    const std::string chosen =
        choose(filter + "|" + filter, old.filename().string(), old.has_parent_path() ? old.parent_path().string() : "");
    if (chosen.empty()) return false;
    file_name = chosen;
    return true;
}
