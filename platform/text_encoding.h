#pragma once
// Text in memory is UTF-8. Files from Windows machines are often in
// code page 1252; a file text that is not valid UTF-8 is decoded as such.
#include <string>
#include <string_view>

bool is_valid_utf8(std::string_view bytes);
std::string cp1252_to_utf8(std::string_view bytes);
// The bytes as they stand when they are valid UTF-8, otherwise decoded
// from Windows-1252.
std::string decode_file_text(std::string_view bytes);
