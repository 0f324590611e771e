#pragma once
// What the viewer's windows ask of the desktop, reached through
// viewer_ui_hooks(): the file dialogs and the modal windows, so that tests
// answer them. An empty hook uses the Qt dialog; reset_services() empties
// them.
#include <functional>
#include <string>

class QDialog;

struct viewer_file_request {
    std::string title;
    std::string filter;          // "Name (*.ext)|*.ext|..."
    std::string default_extension;
    std::string file_name;       // proposed
    std::string folder;          // initial folder
    int filter_index = 1;        // from 1; the chosen filter on return
    int help_context = 0;
};

struct viewer_ui_services {
    // The open and save dialogs: the chosen file, or empty when cancelled.
    std::function<std::string(viewer_file_request& request)> open_file;
    std::function<std::string(viewer_file_request& request)> save_file;
    // Runs a modal window (the about box, reports, the help viewer):
    // its result. Empty: exec().
    std::function<int(QDialog& dialog)> run_modal;
};
viewer_ui_services& viewer_ui_hooks();

std::string choose_open_file(viewer_file_request& request);
std::string choose_save_file(viewer_file_request& request);
int run_viewer_modal(QDialog& dialog);
