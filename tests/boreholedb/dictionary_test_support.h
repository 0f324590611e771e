#pragma once
// The shipped dictionary files (System/ of the checkout) in the user
// folder, and what the dictionary and structure tests share.
#include <string>
#include <vector>

namespace dictionary_test {

// The checkout's System/ folder, ending with "/".
std::string system_folder();
// Copies the eight dictionary files and their DTD into the folder
// (default: the user folder).
void install_dictionary_files(const std::string& folder = {});
// Runs a command, returning its standard output and (through status) its exit status.
std::string run_command(const std::string& command, int* status = nullptr);
// The text with shell quotes around it.
std::string shell_quoted(const std::string& text);

} // namespace dictionary_test
