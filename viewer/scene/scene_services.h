#pragma once
// What the viewer's window hands the scene library at start-up, reached
// through scene_hooks(), and the scene library's own state of the run,
// reached through scene_state(); reset_services() empties both.
#include <functional>
#include <string>
#include <vector>

struct scene_services {
    // The scene DTD; empty: "Vistrex3D2006.dtd" in the program folder.
    std::string dtd_file;
    // The file-open dialog of locate_linked_file (filter, proposed file
    // name, initial folder): the chosen file, or empty when cancelled.
    // Empty: no file is chosen.
    std::function<std::string(const std::string& filter, const std::string& file_name, const std::string& folder)>
        choose_linked_file;
    // The XML error window: its caption, the error lines, and the folder
    // where "XMLErrors.Txt" is offered. Empty: the lines are not shown.
    std::function<void(const std::string& caption, const std::vector<std::string>& lines, const std::string& folder)>
        show_xml_errors;
};
scene_services& scene_hooks();

struct scene_run_state {
    // The folder of the scene file last opened; linked files named without
    // a folder lie there.
    std::string scene_folder;
};
scene_run_state& scene_state();

// The DTD that validates every scene document.
std::string scene_dtd_file();

// Finds a file that an object links (image, grid, model, colour table).
// A name without a folder is joined to the scene folder. When the file is
// missing the user is asked whether to browse for it (Yes, No), and the
// file dialog (scene_hooks().choose_linked_file) offers the filter; the
// chosen path replaces the name. False for an empty name, No or Cancel.
bool locate_linked_file(std::string& file_name, const std::string& filter);
