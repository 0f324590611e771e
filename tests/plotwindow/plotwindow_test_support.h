#pragma once
// What the plot window's conversion tests share: their own folder, which
// holds the Python tools that make and read their files.
#include <filesystem>

namespace plotwindow_test {

inline const std::filesystem::path test_folder = std::filesystem::path(__FILE__).parent_path();

} // namespace plotwindow_test
