#pragma once
// Start-up and shutdown of the main program: the start-up globals, the
// global-variables file and the temporary files of the run.
#include <string>

// Sets the start-up globals from the executable's path and the command
// line, makes the user folder, starts the execution log and logs the two
// folders. Runs once, before anything else.
void module_initialisation(int argc, char** argv);

// The 101-byte record of the global-variables file (user_folder +
// product_code + ".CN1"); the datasheet's source is installed at start-up
// as core_hooks().global_variables.
std::string global_variables_file_name();
// Writes the global-variables file. A failure is reported and the caller
// goes on; the result says whether the file was written.
bool save_global_variables();

// Marks the user folder as used by this run: a shared lock on
// user_folder + "Instances.lock", held until the process ends (the system
// lets it go when the process dies in any way). When no other run holds
// the folder, the temporary files that earlier runs left there when they
// were killed are removed first: replacements of files cut off part way
// (".<name>.XXXXXX") and the files named in the runs' records of their
// temporary files. A run that starts while others live removes only the
// replacements whose process has died (their names say whose they are),
// so nothing another run still uses is touched; it also removes them in
// every folder that the runs' records name (replacements made beside
// files anywhere, set_replacement_folder_record). Called once at start,
// before anything is written to the folder.
void claim_user_folder();

// Deletes the temporary files that this run made in the user folder, and
// the run's record of them.
void delete_temp_files();
// Deletes every file of folder whose name matches mask ("*" and "?").
void delete_matching_files(const std::string& folder, const std::string& mask);

// The user's documents folder (QStandardPaths, falling back to
// $HOME/Documents), without a trailing "/".
std::string documents_folder();
// The user's home folder ($HOME), without a trailing "/"; where the
// experimental switch file OV_EXPERIMENTAL.txt and the land-grid record
// files live.
std::string home_folder();
// The samples folder beside the user folder: the parent of user_folder +
// "Samples", without a trailing "/".
std::string samples_folder();
