#pragma once
// The main program's routine after module initialisation: splash form,
// data module, main window, message loop.
int program_body(int argc, char** argv);
