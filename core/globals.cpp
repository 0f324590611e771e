/*
 * Holds the single program state and binds the global names to its members, so a write through
 * either route is seen by the other.
 */
#include "core/globals.h"

namespace {
program_state g_program_state;
} // namespace

program_state& program_globals() { return g_program_state; }

// References cannot be rebound, so resetting means assigning to the struct.
bool& abort_requested = g_program_state.abort_requested;
bool& termination_requested = g_program_state.termination_requested;
bool& experimental_mode = g_program_state.experimental_mode;
std::string& program_folder = g_program_state.program_folder;
std::string& product_code = g_program_state.product_code;
std::string& user_folder = g_program_state.user_folder;
std::string& command_file = g_program_state.command_file;
bool& batch_mode = g_program_state.batch_mode;
int& plot_window_counter = g_program_state.plot_window_counter;
