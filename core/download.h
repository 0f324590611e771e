#pragma once
// Downloading one file over http or https (the update check's version
// file). Nothing downloaded is ever run.
#include <string>

// The largest reply taken: a version file is a few lines.
inline constexpr long long download_size_limit = 1 << 20;

// The User-Agent of every request: "Orvane2006/" and the program version.
std::string download_user_agent();

// Fetches address into file, replacing it only when the transfer ends.
// An address that cannot be reached, or any scheme other than http and
// https, leaves an empty file and returns true: the caller judges the
// contents. A reply longer than download_size_limit is stopped as soon as
// its length shows and returns false with the reason in error_text; the
// file stays as it was. A file that cannot be written returns false with
// the reason in error_text. The transfer gives up after timeout_ms.
bool download_url_to_file(const std::string& address, const std::string& file, std::string* error_text = nullptr,
                          int timeout_ms = 30000);
