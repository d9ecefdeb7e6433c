#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "study/sampling/Keys.h"

namespace study {

// Heights of the trees that inserting random keys builds, read off the keys'
// ranks and insertion times by sequential passes, without building them.
// The tree is the Cartesian tree of the keys in key order with their times
// as priorities (the earliest at the root): a key's ancestors on its left
// are the keys before it whose time is below every time between them and it,
// which is what a monotonic stack holds after a pass from the left reaches
// it; the same from the right.

// The height of the tree built by inserting keys in the order of their
// times, from slots[i] = the time of the i-th smallest key, in the low 32
// bits (times distinct). The high 32 bits are overwritten; `stack` is scratch.
int heightFromTimes(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack);

// A random date (years 0..32767, months 1..12, days 1..31) in 24 bits,
// ordered as the dates are.
std::uint64_t dateCode(const Date& date);

// The height of the tree built by inserting draws of keys one after the
// other, a repeated key dropped: slots[i] = (key << 32) | i for the i-th draw,
// keys below 2^32, in any order. Sorts the slots (std::sort) and overwrites them.
int heightFromDraws(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack);
// The same from slots already sorted.
int heightFromSortedDraws(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack);

// One worker's arrays, reused from tree to tree: 16 bytes a key in dates
// mode (the draws and the radix sort's second buffer), 12 in permutation
// mode, and the stack (as deep as the tree is tall).
class HeightPasses {
public:
    // The largest size the passes take: times are 32-bit.
    static constexpr std::int64_t largestSize = 0xffffffff;

    // The height of the tree that inserting drawKeys(keys, size, engine)
    // builds, drawing the same numbers from `engine`.
    int height(Keys keys, std::int64_t size, RandomEngine& engine);

private:
    // The height of the tree of slots_.size() keys of each model.
    int permutationHeight(RandomEngine& engine);
    int datesHeight(RandomEngine& engine);

    std::vector<std::uint64_t> slots_;
    std::vector<std::uint64_t> sorted_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> stack_;
};

}  // namespace study
