#pragma once
// Small general routines shared by the whole program.
#include <string>
#include <vector>

// user_folder + the first four characters of prefix + the smallest
// number from 1 whose file does not exist + ".tmp". The name is recorded
// as one of this run's temporary files (see delete_temp_files), in memory
// and in the run's record in the user folder.
std::string make_temp_file_name(const std::string& prefix);
// The temporary file names this run has handed out, in order.
const std::vector<std::string>& temp_files_made();
// The run's record of its temporary files: user_folder + "TempFiles_" +
// process id + "_" + start time + ".lst", one name a line. It outlives a
// run that is killed, so that a later start can remove what it left.
std::string temp_files_record_name();
// Whether a file name (without folder) is that of such a record.
bool is_temp_files_record_name(const std::string& name);

// The parent folder of program_folder followed by "Help/".
std::string help_folder();

// The busy state around long jobs (hourglass, main window disabled);
// the user interface installs core_hooks().busy, without one nothing
// happens.
void begin_busy();
void end_busy();

// GENERAL/ATD_FILE_NAME := project folder + "/Untitled.atd".
void reset_datasheet_file_name();
