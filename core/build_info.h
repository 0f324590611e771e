#pragma once
// The build's version and date (the file version information of the
// executables).
#include <string>

std::string program_version();     // "2006.1.0"
std::string program_build_date();  // "YYYY-MM-DD"
// The build date as year - 2000, month and day joined by "." without
// leading zeros, for example "26.12.15".
std::string program_revision_text();
