#pragma once
// Where the grid and solid utilities write their text reports, and how a
// finished report is shown.
#include <string>

// The project folder with a trailing "/", or the user folder without a
// project.
std::string project_report_folder();

// Hands the report to the desktop's open action (through gridding's hook).
void open_report(const std::string& file);

// Removes the file if it is there; a file that cannot be removed is left.
void remove_file_quietly(const std::string& file);
