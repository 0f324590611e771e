// A benchmark's user folder: the system's temporary folder. The temporary
// files the run makes there, and the run's record of them, go when the
// program ends, as they do when OV2006 ends.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "core/globals.h"
#include "core/startup.h"

inline void use_temp_user_folder()
{
    user_folder = std::filesystem::temp_directory_path().string() + "/";
    static const bool removed_at_exit = std::atexit(delete_temp_files) == 0;
    (void)removed_at_exit;
}
