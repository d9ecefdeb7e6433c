#pragma once

#include <cstdint>
#include <vector>

namespace study {

// Heights of random binary search trees of the keys 1..n (all n! insertion
// orders equally likely) drawn by recursive splitting, without the keys: the
// root's rank is uniform over the keys, and its two sides are independent
// random trees of the keys left and right of it. A side too small to be
// taller than the tallest path found so far (its root's depth plus its size,
// less one, at most that path's length) is never drawn. That is exact: each
// side's split is drawn from a hash of what the side is (the run's seed, the
// tree's size and number, the side's key interval), not from a stream that
// skipping would shift, so a tree is fixed by its seed whatever is skipped
// and whichever thread walks it. It holds only the path being explored.
class SplitTree {
public:
    SplitTree(std::uint64_t runSeed, std::int64_t size, std::int64_t tree);

    // The height (nodes on the longest root-to-leaf path), by the pruned walk.
    int height();
    // The height by walking every node: as many steps as there are keys.
    int heightOfWholeTree();
    // The keys in pre-order: inserted in this order, a BST takes this shape.
    void preOrder(std::vector<std::int64_t>& keys);

    // The nodes the last height() drew.
    std::uint64_t nodesDrawn() const { return drawn_; }

private:
    // The key at the root of the side holding the keys lo..hi.
    std::int64_t rootOf(std::int64_t lo, std::int64_t hi) const;
    int walk(bool prune, std::vector<std::int64_t>* preOrder);

    struct Side {
        std::int64_t lo;
        std::int64_t hi;
        int depth;  // of its root; the tree's root is at 1
    };

    std::uint64_t key_;
    std::int64_t size_;
    std::vector<Side> stack_;
    std::uint64_t drawn_ = 0;
};

}  // namespace study
