#include "study/sampling/SplitHeights.h"

#include <algorithm>
#include <utility>

#include "study/math/Wide.h"
#include "study/sampling/Keys.h"

namespace study {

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
    // The sides left for later, as a plain array with its top: one waits
    // beside each node of the path being explored, so the path's length
    // bounds them (grown when a tree is taller than it has room for).
    std::size_t top = 0;
    const auto push = [&](const Side& side, bool keep) {
        if (top == stack_.size()) {
            stack_.resize(std::max<std::size_t>(64, 2 * stack_.size()));
        }
        stack_[top] = side;
        top += keep ? 1 : 0;  // written whether kept or not: no branch to guess
    };
    if (size_ > 0) {
        push({1, size_, 1}, true);
    }
    int tallest = 0;
    while (top > 0) {
        Side side = stack_[--top];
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
            // The two sides' ends, picked without branches: the left side is
            // lo..root-1, the right root+1..hi.
            const bool leftLarger = root - side.lo > side.hi - root;
            const Side smaller{leftLarger ? root + 1 : side.lo, leftLarger ? side.hi : root - 1, side.depth + 1};
            const Side larger{leftLarger ? side.lo : root + 1, leftLarger ? root - 1 : side.hi, side.depth + 1};
            push(smaller, smaller.lo <= smaller.hi && (!prune || smaller.hi - smaller.lo + smaller.depth > tallest));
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

}  // namespace study
