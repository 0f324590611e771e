#pragma once
// Files, programs and the shell.
#include <string>

// Erases the file when it exists; a failure is reported through the
// error screen and the caller goes on.
void delete_file(const std::string& file);
