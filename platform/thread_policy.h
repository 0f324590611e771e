#pragma once
// How the program's parallel loops share the machine: threads that wait
// without spinning, and no more threads than cores the process may run on.

// The number of cores this process may run on (its affinity mask), at
// least 1.
int usable_cores();

// When OMP_WAIT_POLICY is not set, sets it to PASSIVE and starts the
// program again in the same process (the OpenMP runtime reads it only
// when it is loaded, before main): threads that wait at the end of a
// parallel loop then sleep instead of spinning, which on a loaded machine
// takes cores from the threads still working. Returns only when the
// setting was already there or the restart failed.
void restart_with_passive_thread_waits(char** argv);
