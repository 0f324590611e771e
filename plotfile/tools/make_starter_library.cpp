// Writes the pattern and symbol libraries that come with the program:
//   make_starter_library FOLDER
// makes FOLDER/ov_pat.pat and FOLDER/ov_sym.sym. The files in System/
// are its output; a test keeps them equal to it.
#include <exception>
#include <iostream>
#include <string>

#include "plotfile/pattern_library.h"
#include "plotfile/starter_library.h"
#include "plotfile/symbol_library.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_starter_library FOLDER\n";
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';
    try {
        save_pattern_library(folder + "ov_pat.pat", starter_patterns());
        save_symbol_library(folder + "ov_sym.sym", starter_symbols());
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
