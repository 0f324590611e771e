#pragma once
// Start-up globals: set once by module_initialisation, read everywhere.
#include <string>

extern bool abort_requested;      // set by the main window's Cancel, polled by long scans
extern bool experimental_mode;    // "OV_EXPERIMENTAL.txt" exists in the home folder
extern std::string program_folder; // the executable's folder, ending with "/"
extern std::string product_code;   // the executable's file name without extension
extern std::string user_folder;    // documents folder + "/Orvane2006/System/"
extern std::string command_file;   // first command-line argument, empty when none
extern bool batch_mode;            // a command file is being run
extern int plot_window_counter;    // counted up by each new 2D plot window
