/*
 * Counts cores from the affinity mask, or from the hardware if that fails, and divides them among
 * ranks.
 */
#include "study/run/Cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace study {

unsigned coresAllowed() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(std::min(CPU_COUNT(&allowed), 1024));
    }
    // hardware_concurrency may return 0 for unknown, which becomes 1.
    return std::clamp(std::thread::hardware_concurrency(), 1U, 1024U);
}

unsigned coresAvailable(const Host& host) {
    // Rounds down: 8 cores for 3 ranks give 2.
    return std::max(1U, coresAllowed() / static_cast<unsigned>(std::max(host.ranksOnSameCores, 1)));
}

}  // namespace study
