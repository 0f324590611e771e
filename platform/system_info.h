#pragma once
// Facts about the running process and machine.
#include <string>

// Full path of the running executable.
std::string executable_path();
// Memory load in per cent: 100 * (1 - MemAvailable / MemTotal) from
// /proc/meminfo, rounded; 0 when it cannot be read.
int memory_load_percent();
