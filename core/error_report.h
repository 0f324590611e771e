#pragma once
// Error reporting: the error screen of the program.
#include <string>

// code -1: an information box with the text; code 0: an error box; any
// other code: the numbered error's description followed by the text.
void show_error_screen(int code, const std::string& text);
