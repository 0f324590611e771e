#pragma once
// The one place where the main program wires its layers together: the
// lower ones reach the upper ones only through the services structs that
// this object fills in (core_hooks(), core_ui_hooks(), command_hooks(),
// commands_ui_hooks(), plot_hooks(), plotfile_ui_hooks()). It is made at
// the start of the program body and clears what it set when it goes.
class TOV;

class program_services {
public:
    program_services();
    ~program_services();
    program_services(const program_services&) = delete;
    program_services& operator=(const program_services&) = delete;

    // The main window whose datasheet the services read; null while there
    // is none (the datasheet then reads as empty).
    void set_main_window(TOV* window) { main_window_ = window; }

private:
    TOV* main_window_ = nullptr;
};
