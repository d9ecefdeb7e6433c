#pragma once

#include <cstdint>

namespace study {

// A seed of a run drawn from the clock and this process's id, below 2^53,
// so that readers that hold every number as a double (R, JavaScript) keep
// it exact.
std::uint64_t clockSeed();

}  // namespace study
