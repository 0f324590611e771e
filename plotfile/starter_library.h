#pragma once
// The pattern and symbol libraries that come with the program
// (System/ov_pat.pat and System/ov_sym.sym are these records, written by
// plotfile/tools/make_starter_library).
#include <string>
#include <vector>

#include "plotfile/library_records.h"

// One named entry of a starter library.
struct starter_entry {
    int number;
    std::string name;
};

// All 251 pattern records; the ones not listed by starter_pattern_names
// are empty (plain fill).
std::vector<TPatternRec> starter_patterns();
std::vector<starter_entry> starter_pattern_names();

// All 326 symbol records; the ones not listed by starter_symbol_names
// are empty.
std::vector<TSymbolRec> starter_symbols();
std::vector<starter_entry> starter_symbol_names();
