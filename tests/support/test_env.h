#pragma once
// What every test program shares: a temporary HOME and user folder, and
// a recorder of the messages that message_box shows.
#include <string>
#include <utility>
#include <vector>

#include "core/message_box.h"

namespace test_env {

// The temporary folder that is HOME for this test program.
const std::string& home();
// Makes user_folder a fresh, empty folder under HOME and returns it.
std::string fresh_user_folder();
// A new empty folder under HOME.
std::string make_folder(const std::string& name);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The folder of the checked-in fixtures (tests/data).
std::string data_folder();

// What every fixture calls when it ends: every layer's services back to
// their empty state (reset_services, core/services.h), and the program
// state (folders, modes, counters; core/globals.h) back to what it was
// when the test program started.
void reset_services();

// Records every message_box and message_dialog call while alive (as if a
// window showed it, so nothing goes to the log). messages holds both, in
// order; questions holds the message_dialog calls with their buttons.
class message_recorder {
public:
    message_recorder();
    ~message_recorder();
    std::vector<std::pair<dialog_kind, std::string>> messages;
    std::vector<std::string> texts() const;

    struct question {
        dialog_kind kind;
        std::string text;
        dialog_buttons buttons;
        dialog_result default_result;
    };
    std::vector<question> questions;
    // The answer every question gets; none answers with its default.
    dialog_result answer = dialog_result::none;
};

} // namespace test_env
