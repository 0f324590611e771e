#pragma once
// The program-wide state: set once by module_initialisation (the Cancel
// flag and the plot window counter change as the program runs), read
// everywhere. It is one struct, so that a test can put all of it back at
// once; the names below are its members, as the code reads and writes them.
#include <string>

struct program_state {
    bool abort_requested = false;  // set by the main window's Cancel, polled by long scans
    bool termination_requested = false; // a SIGTERM arrived: a command-file run ends at its next line
    bool experimental_mode = false; // "OV_EXPERIMENTAL.txt" exists in the home folder
    std::string program_folder;    // the executable's folder, ending with "/"
    std::string product_code;      // the executable's file name without extension
    std::string user_folder;       // documents folder + "/Orvane2006/System/"
    std::string command_file;      // first command-line argument, empty when none
    bool batch_mode = false;       // a command file is being run
    int plot_window_counter = 0;   // counted up by each new 2D plot window
};
program_state& program_globals();

extern bool& abort_requested;
extern bool& termination_requested;
extern bool& experimental_mode;
extern std::string& program_folder;
extern std::string& product_code;
extern std::string& user_folder;
extern std::string& command_file;
extern bool& batch_mode;
extern int& plot_window_counter;
