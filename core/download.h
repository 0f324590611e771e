#pragma once
// Downloading one file over http or https (the update check's version
// file). Nothing downloaded is ever run.
#include <string>

// Fetches address into file, replacing it only when the transfer ends.
// An address that cannot be reached, or any scheme other than http and
// https, leaves an empty file and returns true: the caller judges the
// contents. A file that cannot be written returns false with the reason
// in error_text. The transfer gives up after timeout_ms.
bool download_url_to_file(const std::string& address, const std::string& file, std::string* error_text = nullptr,
                          int timeout_ms = 30000);
