#pragma once
// A real read with a decimal separator that the caller names, for
// formats that fix their own (the viewer's scene files: "."); the locale's
// conversions are in number_text.h.
#include <string>

// Reads a real written with the given decimal separator and no grouping:
// optional blanks, a sign, digits with at most one separator, an optional
// exponent, optional blanks. False for any other text.
bool convert_real_with_separator(const std::string& text, const std::string& decimal, double& value);
