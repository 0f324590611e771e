#pragma once
// Facts about the running process and machine, and a hint to it about
// memory.
#include <cstddef>
#include <string>

// Full path of the running executable.
std::string executable_path();
// Memory load in per cent: 100 * (1 - MemAvailable / MemTotal) from
// /proc/meminfo, rounded; 0 when it cannot be read.
int memory_load_percent();

// Asks the kernel to back the whole 2 MB pages within a fresh block of
// memory with huge pages where it gives them on request (the
// transparent huge pages setting "madvise"): a block of many megabytes is
// then first touched in a few page faults in place of one every 4 KB. A
// hint: nothing changes where it is refused.
void ask_huge_pages(void* bytes, std::size_t size);
