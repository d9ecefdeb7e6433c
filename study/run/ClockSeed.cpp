/*
 * Hashes the wall-clock time together with the process id into a seed.
 */
#include "study/run/ClockSeed.h"

#include <unistd.h>

#include <chrono>

#include "study/sampling/Keys.h"

namespace study {

std::uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // The id tells apart processes that read the same time; the shift leaves 64 - 11 = 53 bits.
    return mix64(mix64(static_cast<std::uint64_t>(nanoseconds)) ^ static_cast<std::uint64_t>(getpid())) >> 11;
}

}  // namespace study
