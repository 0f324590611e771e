#pragma once
// Handing documents and web pages to the desktop's default programs.
// Only http and https addresses and local files of a document type are
// handed on (check_shell_target); anything else is refused with a
// message, so a name from a file or a datasheet cell never starts a
// program or a script.
#include <string>

// Opens the document or web page with its default program, minimising
// the main window first when asked. A refused target or a failed open
// shows "Unable to load "<target>"" (with the reason for a target
// refused for its kind).
void open_document(const std::string& target, bool minimise_first = false);

// Opens the file with its default program; failures show the message
// of the open action's result (shell_error_text) or the reason of the
// refusal.
void open_with_shell(const std::string& file);
