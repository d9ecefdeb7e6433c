#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sessions/spawn/Spawn.h"

// The limits a contained program (bst-check's) runs under, set by the kernel
// (setrlimit) in the program's process before it starts, and how a run
// that a limit stopped is named.

namespace sessions {

struct Limits {
    std::uint64_t memory = 2ULL << 30;    // bytes of writable memory (RLIMIT_DATA); 0: none
    std::uint64_t cpuSeconds = 300;       // CPU time (RLIMIT_CPU); 0: none
    std::uint64_t fileSize = 64ULL << 20; // bytes in any file it writes (RLIMIT_FSIZE); 0: none
    std::uint64_t processes = 64;         // processes and threads it may start (RLIMIT_NPROC); 0: none
    // The kernel counts every process of the user against that limit: a
    // program's is the count when it starts, and `processes` for it and
    // for each of the other runs at once.
    std::uint64_t runsAtOnce = 1;
};

// "2 GiB", "64 MiB", "300 s"; "none" for 0.
std::string bytesText(std::uint64_t bytes);
std::string secondsText(std::uint64_t seconds);
// "2G", "512M", "64k", "1000" (bytes) or "none"; nothing when it is not one.
std::optional<std::uint64_t> parseSize(const std::string& text);

// The values to set, worked out before the program's process is made (the
// count of its user's processes cannot be read safely after that).
ResourceLimits resourceLimits(const Limits& limits);

// How a run ended, as its process's parent saw it.
struct Ended {
    int waitStatus = 0;        // as wait4 gives it
    double cpuSeconds = 0;     // user and system time, its children's included
    std::uint64_t peakBytes = 0;  // the largest resident set of it or a child
};

// The limit that stopped the run, in words ("stopped at its memory limit of
// 2 GiB"), or nothing. A run that ended otherwise than with status 0 or 1
// and reached half its memory limit, or said it was out of memory, was
// stopped by that limit: the kernel refuses the allocation, and the
// program then fails as it may.
std::optional<std::string> limitThatStopped(const Ended& ended, const Limits& limits, const std::string& errors);

}  // namespace sessions
