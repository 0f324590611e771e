#pragma once
// What the symbol and pattern library dialogs share: the library editors
// as the reference tables reach them, and the file and number prompts of
// the dialogs, which tests can replace.
#include <functional>
#include <string>

// The pattern library dialog on the file; on OK the file becomes the one
// the dialog ended with and the result is true.
bool edit_pattern_table(std::string& file);
// The symbol library dialog on the file; the file becomes the one the
// dialog ended with when it closes with OK.
void edit_symbol_table(std::string& file);

// A file dialog of the library dialogs. filter in the form "Text
// (*.ext)|*.ext|All Files (*.*)|*.*"; save asks before replacing a file.
// The chosen name, or empty when cancelled.
struct library_file_request {
    std::string caption;
    std::string filter;
    std::string default_suffix;
    std::string start;  // the file or folder to start in
    bool save = false;
};
std::string choose_library_file(const library_file_request& request);

// A one-line text prompt: false when cancelled, else text holds the
// answer (preset with its value on entry).
bool library_input_query(const std::string& caption, const std::string& prompt, std::string& text);

// Replacements of the two prompts for tests; empty members mean the
// platform's dialogs. reset_services() (core/services.h) empties them.
struct library_dialog_services {
    std::function<std::string(const library_file_request&)> choose_file;
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)> input_query;
};
library_dialog_services& library_dialog_hooks();
