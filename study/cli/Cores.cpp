/*
 * Counts the cores in the process's affinity mask, or asks hardware_concurrency if that fails,
 * then caps the count by this rank's share of the host; both results stay from 1 to 1024.
 */
#include "study/cli/Cores.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

unsigned coresAllowed() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(std::min(CPU_COUNT(&allowed), 1024));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, 1024U);
}

unsigned coresAvailable(int ranksOnHost) {
    const unsigned cores = coresAllowed();
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // With 64 cores online and 4 ranks, a share is 16, but a rank bound to 8 keeps 8.
    if (ranksOnHost > 1 && online > 0) {
        return std::min(cores, static_cast<unsigned>(std::max(1L, online / ranksOnHost)));
    }
    return cores;
}
