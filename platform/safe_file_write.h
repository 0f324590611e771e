#pragma once
// Files the user keeps are written to a temporary name in the same folder
// and renamed over the old file, so that a failed write never loses it;
// and whole files read in one go.
#include <string>
#include <string_view>

// Writes the bytes to path. Returns an empty text on success, otherwise
// the reason of the failure; the old file is then left as it was.
std::string write_file_safely(const std::string& path, std::string_view bytes);

// Reads the whole file into bytes with one allocation of its size; false
// when it cannot be opened or read to its end.
bool read_whole_file(const std::string& path, std::string& bytes);
