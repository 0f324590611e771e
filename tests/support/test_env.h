#pragma once
// What every test program shares: a temporary HOME and user folder, and
// the message scope that tests collect messages with.
#include <string>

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

} // namespace test_env
