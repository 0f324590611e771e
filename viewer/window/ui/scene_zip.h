#pragma once
// Zip archives of a scene and its linked files, on libzip.
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"

// Writes the archive: each entry (its name in the archive, the file that
// holds its bytes) deflated at level 9. The archive is written to a new
// name in its folder and renamed over the target, so a failure leaves an
// older archive as it was.
io_error write_zip_archive(const std::string& zip_file,
                           const std::vector<std::pair<std::string, std::string>>& entries);
