#pragma once
// The periodic table of the elements 1 to 105, built in.
#include <string>

struct element_row {
    const char* name;
    const char* symbol;
    const char* weight;  // unstable elements in parentheses: "(227)"
    const char* valence;
    const char* melting;  // degrees Celsius
    const char* boiling;
    const char* density[3];
    const char* abundance;  // average amount in crustal rocks
    char state;             // G, L, S or - when unknown
};

// The row of an atomic number; null outside 1..105.
const element_row* element_of(int atomic_number);
// The atomic number of a symbol; 0 for none.
int atomic_number_of(const std::string& symbol);
// "Gas", "Liquid" or "Solid" for G, L or S in either case; empty otherwise.
std::string state_name(char letter);
