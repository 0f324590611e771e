#include "core/globals.h"

bool abort_requested = false;
bool experimental_mode = false;
std::string program_folder;
std::string product_code;
std::string user_folder;
std::string command_file;
bool batch_mode = false;
int plot_window_counter = 0;
