#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Caps on the work that typed input can ask for. The programs run without
// caps; a fuzzer sets them so that every input, however long, ends quickly
// (the slow height is exponential in the height by design).
struct Limits {
    std::int32_t count = std::numeric_limits<std::int32_t>::max();  // E's n, T's count
    // I stores a date only while the tree holds fewer than this many.
    std::size_t storedDates = std::numeric_limits<std::size_t>::max();
};
