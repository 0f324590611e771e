#pragma once
// Temporary files of the viewer. They all live in one private folder of
// this run (mode 0700, made on first use under TMPDIR or /tmp), so no
// other user can see, replace or pre-create them.
#include <string>

// The private folder with its trailing "/"; empty when it cannot be made.
std::string viewer_temp_folder();

// Creates a new empty file (exclusively: an existing name is never
// reused) named from the first three characters of the prefix, a
// hexadecimal number and ".tmp", and returns its path; empty text when
// no file can be created.
std::string temp_file_name(const std::string& prefix);

// The first name without a file: folder + stem + extension, then
// folder + stem + i + extension for i = 0, 1, ... 999999 in lower-case
// hexadecimal. No file is created; empty text when all are taken or the
// folder cannot be made.
std::string unique_temp_file_name(const std::string& stem, const std::string& extension);

// Removes the private folder with everything in it (the program calls it
// at close, and it runs at exit in the process that made the folder; a
// later call makes a new folder).
void remove_viewer_temp_folder();
