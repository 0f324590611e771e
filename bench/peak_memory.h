// Peak resident memory of a benchmark's own work and of the outside runs
// it waits for, reported as the counters "ours_peak_mb" and "peer_peak_mb"
// that bench/paired-benchmarks prints beside the times.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace bench_memory {

// Starts a new peak: the kernel sets the process's high-water mark back to
// its present resident size.
inline void reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The highest resident size of this process since the last reset_peak(), in MB.
inline double peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The highest resident size of any outside run this process has waited for
// so far, in MB (the kernel keeps one maximum over all of them, so a
// benchmark that starts several outside tools reports the largest).
inline double children_peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace bench_memory
