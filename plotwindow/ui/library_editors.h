#pragma once
// The pattern and symbol libraries' editors as the reference tables reach
// them. Until the library editors are built, each is a file chooser of
// the library file.
#include <string>

// Shows the chooser on the file; on OK the file becomes the one chosen
// and the result is true.
bool edit_pattern_table(std::string& file);
void edit_symbol_table(std::string& file);
