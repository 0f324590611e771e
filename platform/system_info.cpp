/*
 * Answers small questions about the process and machine through Linux's /proc, and passes a memory
 * hint to the kernel.
 */
#include "platform/system_info.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"

std::string executable_path()
{
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

int memory_load_percent()
{
    std::ifstream in("/proc/meminfo");
    double total = 0, available = -1;
    std::string line;
    while (read_text_line(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double kb = 0;
        fields >> name >> kb;
        if (name == "MemTotal:") total = kb;
        else if (name == "MemAvailable:") available = kb;
    }
    // A total of 0 or an available of -1 means that field was not found. With 16000 kB in total
    // and 4000 available, the load is 75.
    if (total <= 0 || available < 0)
        return 0;
    const double load = 100.0 * (1.0 - available / total);
    return static_cast<int>(std::nearbyint(std::clamp(load, 0.0, 100.0)));
}

void ask_huge_pages(void* bytes, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    // The start rounds up and the end down, so memory outside the block is never advised. A 4 MB
    // block at address 3 MB leaves 4 to 6 MB.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(bytes) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(huge - 1);
    if (end > begin) (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)bytes;
    (void)size;
#endif
}
