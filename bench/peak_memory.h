// Peak resident memory of a benchmark's own work and of the outside runs
// it starts, reported as the counters "ours_peak_mb" and "peer_peak_mb"
// that bench/paired-benchmarks prints beside the times.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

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

// An outside run started through GNU time, which forks it from its own
// small process and writes the run's peak resident size into a file of
// its own (the kernel's figure for this process's children counts from
// the fork, and so includes our own size): run time_program() with
// arguments() followed by the program and its arguments, then read
// peak_mb().
class measured_run {
public:
    explicit measured_run(const std::string& report_file) : report_(report_file) {}
    measured_run(const measured_run&) = delete;
    measured_run& operator=(const measured_run&) = delete;
    ~measured_run() { std::remove(report_.c_str()); }

    static const char* time_program() { return "/usr/bin/time"; }
    std::vector<std::string> arguments() const { return {"-f", "%M", "-o", report_}; }
    // The same as the start of a shell command line.
    std::string command_prefix() const { return std::string(time_program()) + " -f %M -o '" + report_ + "' "; }
    // The same in a process class's list of strings (QStringList).
    template <class List> List argument_list() const {
        List list;
        for (const std::string& a : arguments()) list << List::value_type::fromStdString(a);
        return list;
    }

    // The peak in MB, 0 when the run wrote no report.
    double peak_mb() const {
        std::ifstream in(report_);
        double kilobytes = 0;
        return in >> kilobytes ? kilobytes / 1024.0 : 0;
    }

private:
    std::string report_;
};

}  // namespace bench_memory
