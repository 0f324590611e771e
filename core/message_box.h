#pragma once
// The program's one message routine. Interactively it shows a dialog
// through the handler that the user interface installs; in batch mode,
// or when no handler is installed (no window, tests), it writes the text
// to the status line and log with the kind as prefix and never waits.
#include <functional>
#include <string>

enum class dialog_kind { warning, error, information, confirmation, custom };

void message_box(dialog_kind kind, const std::string& text);

// The prefix a message of this kind gets in the log: "WARNING: ", ...
const char* message_box_prefix(dialog_kind kind);

using message_box_handler = std::function<void(dialog_kind, const std::string&)>;
// Installed by the user interface at start-up; an empty handler removes it.
void set_message_box_handler(message_box_handler handler);
