#pragma once
// What the plot window's conversion tests share: their own folder, which
// holds the Python tools that make and read their files.
#include <filesystem>

#include "tests/support/test_env.h"

namespace plotwindow_test {

inline const std::filesystem::path test_folder = std::filesystem::path(test_env::source_root()) / "tests" / "plotwindow";

} // namespace plotwindow_test
