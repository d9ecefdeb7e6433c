#include "study/sampling/SplitHeights.h"

#include <algorithm>
#include <utility>

#include "study/math/Wide.h"
#include "study/sampling/Keys.h"

SplitTree::SplitTree(std::uint64_t runSeed, std::int64_t size, std::int64_t tree)
    : key_(treeSeed(runSeed, size, tree)), size_(size) {}

std::int64_t SplitTree::rootOf(std::int64_t lo, std::int64_t hi) const {
    const auto keys = static_cast<std::uint64_t>(hi - lo) + 1;
    // A counter-based draw: the side's interval hashed with the tree's key,
    // then mapped onto lo..hi by the high word of a 128-bit product (its
    // bias, below keys / 2^64, is far below anything a height can show).
    const std::uint64_t bits = mix64(key_ ^ (static_cast<std::uint64_t>(lo) * 0xd1b54a32d192ed03ULL +
                                          static_cast<std::uint64_t>(hi) * 0xaef17502108ef2d9ULL));
    return lo + static_cast<std::int64_t>((UInt128{bits} * keys) >> 64);
}

int SplitTree::walk(bool prune, std::vector<std::int64_t>* preOrder) {
    drawn_ = 0;
    stack_.clear();
    if (size_ > 0) {
        stack_.push_back({1, size_, 1});
    }
    int tallest = 0;
    while (!stack_.empty()) {
        Side side = stack_.back();
        stack_.pop_back();
        // Down the larger side at once, the smaller one left for later: the
        // larger is the likelier to be taller, and the sooner the tallest
        // path is found, the more is skipped. A side's deepest node is at
        // most its root's depth plus its size, less one.
        while (side.lo <= side.hi && (!prune || side.hi - side.lo + side.depth > tallest)) {
            const std::int64_t root = rootOf(side.lo, side.hi);
            ++drawn_;
            tallest = std::max(tallest, side.depth);
            if (preOrder != nullptr) {
                preOrder->push_back(root);
            }
            Side smaller{side.lo, root - 1, side.depth + 1};
            Side larger{root + 1, side.hi, side.depth + 1};
            if (smaller.hi - smaller.lo > larger.hi - larger.lo) {
                std::swap(smaller, larger);
            }
            if (smaller.lo <= smaller.hi && (!prune || smaller.hi - smaller.lo + smaller.depth > tallest)) {
                stack_.push_back(smaller);
            }
            side = larger;
        }
    }
    return tallest;
}

int SplitTree::height() {
    return walk(true, nullptr);
}

int SplitTree::heightOfWholeTree() {
    return walk(false, nullptr);
}

void SplitTree::preOrder(std::vector<std::int64_t>& keys) {
    keys.clear();
    walk(false, &keys);
}
