#pragma once
// Small general routines shared by the whole program.
#include <string>
#include <vector>

// user_folder + the first four characters of prefix + the smallest
// number from 1 whose file does not exist + ".tmp". The name is recorded
// as one of this run's temporary files (see delete_temp_files).
std::string make_temp_file_name(const std::string& prefix);
// The temporary file names this run has handed out, in order.
const std::vector<std::string>& temp_files_made();

// The parent folder of program_folder followed by "Help/".
std::string help_folder();

// The busy state around long jobs (hourglass, main window disabled);
// the user interface installs the handler, without one nothing happens.
void begin_busy();
void end_busy();
void set_busy_handler(void (*handler)(bool busy));

// GENERAL/ATD_FILE_NAME := project folder + "/Untitled.atd".
void reset_datasheet_file_name();
