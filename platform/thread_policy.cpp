/*
 * Settles how many cores parallel work may use and how its waiting threads behave.
 */
#include "platform/thread_policy.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

int usable_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? int(online) : 1;
    }
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

void restart_with_passive_thread_waits(char** argv)
{
    // The restarted program finds the variable set and returns here; without this check it would
    // restart forever.
    if (std::getenv("OMP_WAIT_POLICY")) return;
    if (setenv("OMP_WAIT_POLICY", "PASSIVE", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // The restart failed: go on with the runtime's own waiting.
}
