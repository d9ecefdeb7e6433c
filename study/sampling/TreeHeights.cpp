#include "study/sampling/TreeHeights.h"

#include <algorithm>
#include <array>
#include <utility>

namespace study {

namespace {

constexpr std::uint64_t lowHalf = 0xffffffff;

// Sorts by the 24-bit date code above bit 32, keeping the order of equal
// codes (the draws are in draw order already): three stable counting passes
// of 8 bits, a pass skipped where every slot has the same digit. About 2.4
// times as fast as std::sort at a million draws, slower below about 64
// (bench/HeightBench.cpp).
void sortByDateCode(std::vector<std::uint64_t>& slots, std::vector<std::uint64_t>& spare) {
    constexpr int digits = 3;
    std::array<std::array<std::size_t, 256>, digits> counts{};
    for (const std::uint64_t slot : slots) {
        for (int d = 0; d < digits; ++d) {
            ++counts[d][(slot >> (32 + 8 * d)) & 0xff];
        }
    }
    spare.resize(slots.size());
    for (int d = 0; d < digits; ++d) {
        std::array<std::size_t, 256>& at = counts[d];
        if (std::find(at.begin(), at.end(), slots.size()) != at.end()) {
            continue;
        }
        std::size_t start = 0;
        for (std::size_t& count : at) {
            start += std::exchange(count, start);
        }
        for (const std::uint64_t slot : slots) {
            spare[at[(slot >> (32 + 8 * d)) & 0xff]++] = slot;
        }
        slots.swap(spare);
    }
}

}  // namespace

std::uint64_t dateCode(const Date& date) {
    return (static_cast<std::uint64_t>(date.year) << 9) | (static_cast<std::uint64_t>(date.month) << 5) |
           static_cast<std::uint64_t>(date.day);
}

int heightFromTimes(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack) {
    // From the left: the stack holds the times of the keys so far that no
    // later key undercuts, rising; after popping those above a key's time,
    // what is left are its ancestors on the left.
    stack.clear();
    for (std::uint64_t& slot : slots) {
        const auto time = static_cast<std::uint32_t>(slot & lowHalf);
        while (!stack.empty() && stack.back() > time) {
            stack.pop_back();
        }
        slot = (static_cast<std::uint64_t>(stack.size()) << 32) | time;
        stack.push_back(time);
    }
    // From the right, the same gives the ancestors on the right.
    stack.clear();
    std::uint64_t deepest = 0;
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        const auto time = static_cast<std::uint32_t>(*slot & lowHalf);
        while (!stack.empty() && stack.back() > time) {
            stack.pop_back();
        }
        deepest = std::max<std::uint64_t>(deepest, (*slot >> 32) + stack.size() + 1);
        stack.push_back(time);
    }
    return static_cast<int>(deepest);
}

int HeightPasses::height(Keys keys, std::int64_t size, RandomEngine& engine) {
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, largestSize));
    slots_.resize(n);
    switch (keys) {
        case Keys::Permutation:
            return permutationHeight(engine);
        case Keys::Dates:
            return datesHeight(engine);
    }
    return 0;
}

int HeightPasses::permutationHeight(RandomEngine& engine) {
    // order_[i] is the key inserted i-th: key k's time is where it stands.
    randomOrder(static_cast<std::int64_t>(slots_.size()), engine, order_);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slots_[order_[i] - 1] = i;
    }
    return heightFromTimes(slots_, stack_);
}

int HeightPasses::datesHeight(RandomEngine& engine) {
    Date date;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        randomize(date, engine);
        slots_[i] = (dateCode(date) << 32) | i;
    }
    if (slots_.size() < 64) {
        return heightFromDraws(slots_, stack_);
    }
    sortByDateCode(slots_, sorted_);
    return heightFromSortedDraws(slots_, stack_);
}

int heightFromDraws(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack) {
    std::sort(slots.begin(), slots.end());
    return heightFromSortedDraws(slots, stack);
}

int heightFromSortedDraws(std::span<std::uint64_t> slots, std::vector<std::uint32_t>& stack) {
    // By (key, draw): each key's first draw comes first, and its later
    // draws, which insertion drops, are dropped.
    std::size_t kept = 0;
    std::uint64_t previous = ~std::uint64_t{0};  // no key's
    for (const std::uint64_t slot : slots) {
        const std::uint64_t key = slot >> 32;
        if (key != previous) {
            slots[kept++] = slot & lowHalf;  // kept never passes the slot read
            previous = key;
        }
    }
    return heightFromTimes(slots.first(kept), stack);
}

}  // namespace study
