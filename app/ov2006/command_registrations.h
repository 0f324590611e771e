#pragma once
// The command routines of every subsystem, registered once at start-up;
// the tests that drive commands register the same ones.
void register_program_commands();
