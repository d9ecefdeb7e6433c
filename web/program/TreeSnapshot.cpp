#include "web/program/TreeSnapshot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace web {

namespace {

// A node in pre-order, with what the later passes need of its place.
struct Visited {
    const TreeNode* node;
    std::int32_t parent;  // -1 at the root
    bool isLeft;
    std::int32_t depth;
};

std::vector<Visited> preOrder(const TreeNode* root) {
    std::vector<Visited> order;
    std::vector<Visited> stack;
    if (root != nullptr) {
        stack.push_back({root, -1, false, 1});
    }
    while (!stack.empty()) {
        const Visited v = stack.back();
        stack.pop_back();
        const auto index = static_cast<std::int32_t>(order.size());
        order.push_back(v);
        if (v.node->right) {
            stack.push_back({v.node->right.get(), index, false, v.depth + 1});
        }
        if (v.node->left) {
            stack.push_back({v.node->left.get(), index, true, v.depth + 1});
        }
    }
    return order;
}

// The nodes marked on the path, from the root down: a node's child on the
// path is its left one if that is marked, else its right one.
std::vector<std::int32_t> pathOf(const TreeSnapshot& s) {
    std::vector<std::int32_t> path;
    path.reserve(static_cast<std::size_t>(s.height));
    for (std::int32_t i = s.root; i >= 0;) {
        path.push_back(i);
        const std::int32_t left = s.lefts[static_cast<std::size_t>(i)];
        i = left >= 0 && s.onPath[static_cast<std::size_t>(left)] ? left : s.rights[static_cast<std::size_t>(i)];
    }
    return path;
}

// Each node's subtree height and size, and those of its left and right
// sides: children come after their parent in pre-order, so from the back.
struct Sides {
    std::vector<std::int32_t> height, size, leftHeight, rightHeight, leftSize;
};

Sides sidesOf(const std::vector<Visited>& order) {
    const std::size_t n = order.size();
    Sides s{std::vector<std::int32_t>(n, 1), std::vector<std::int32_t>(n, 1), std::vector<std::int32_t>(n, 0),
            std::vector<std::int32_t>(n, 0), std::vector<std::int32_t>(n, 0)};
    for (std::size_t i = n; i-- > 1;) {
        const auto p = static_cast<std::size_t>(order[i].parent);
        (order[i].isLeft ? s.leftHeight[p] : s.rightHeight[p]) = s.height[i];
        if (order[i].isLeft) {
            s.leftSize[p] = s.size[i];
        }
        s.height[p] = std::max(s.height[p], s.height[i] + 1);
        s.size[p] += s.size[i];
    }
    return s;
}

TreeSnapshot sized(std::size_t n, int height) {
    TreeSnapshot snapshot;
    snapshot.height = height;
    snapshot.dates.resize(n);
    snapshot.parents.resize(n);
    snapshot.lefts.assign(n, -1);
    snapshot.rights.assign(n, -1);
    snapshot.depths.resize(n);
    snapshot.onPath.resize(n);
    snapshot.doublings.resize(n);
    return snapshot;
}

// The evaluations of a node visited 2^doublings times and of its empty
// links: a node below the root is evaluated, and each of its evaluations
// evaluates its two sides and the taller once more; the root's two sides
// are evaluated once each.
double evaluationsAt(const Visited& v, std::int32_t doublings, TreeSide recomputed) {
    const bool isRoot = v.parent < 0;
    const double times = isRoot ? 1 : std::ldexp(1.0, doublings);
    const auto emptyLink = [&](TreeSide side) { return times * (!isRoot && recomputed == side ? 2 : 1); };
    double evaluations = isRoot ? 0 : times;
    if (!v.node->left) {
        evaluations += emptyLink(TreeSide::Left);
    }
    if (!v.node->right) {
        evaluations += emptyLink(TreeSide::Right);
    }
    return evaluations;
}

// Node v at its place in key order, linked to its parent's.
void place(TreeSnapshot& snapshot, std::size_t at, const Visited& v, std::int64_t parentAt) {
    snapshot.dates[at] = v.node->date;
    snapshot.depths[at] = v.depth;
    if (v.parent < 0) {
        snapshot.parents[at] = -1;
        snapshot.root = static_cast<std::int32_t>(at);
        return;
    }
    const auto p = static_cast<std::size_t>(parentAt);
    snapshot.parents[at] = static_cast<std::int32_t>(p);
    (v.isLeft ? snapshot.lefts : snapshot.rights)[p] = static_cast<std::int32_t>(at);
}

}  // namespace

TreeSnapshot snapshotOf(const BST& tree) {
    const std::vector<Visited> order = preOrder(tree.root());
    const std::size_t n = order.size();
    const Sides sides = sidesOf(order);
    TreeSnapshot snapshot = sized(n, n > 0 ? sides.height[0] : 0);
    // From the root down: each node's in-order rank, its doublings and
    // whether it is on the path.
    std::vector<std::int64_t> rank(n);
    std::vector<std::int32_t> doublings(n, 0);
    std::vector<std::uint8_t> onPath(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Visited& v = order[i];
        const auto p = static_cast<std::size_t>(std::max(v.parent, 0));
        if (v.parent < 0) {
            rank[i] = sides.leftSize[i];
            onPath[i] = 1;
        } else {
            const std::int32_t rightSize = sides.size[i] - sides.leftSize[i] - 1;
            rank[i] = v.isLeft ? rank[p] - rightSize - 1 : rank[p] + sides.leftSize[i] + 1;
            const bool taller = recomputedSide(sides.leftHeight[p], sides.rightHeight[p]) ==
                                (v.isLeft ? TreeSide::Left : TreeSide::Right);
            doublings[i] = order[p].parent < 0 ? 0 : doublings[p] + (taller ? 1 : 0);
            onPath[i] = onPath[p] && taller ? 1 : 0;
        }
        const auto at = static_cast<std::size_t>(rank[i]);
        place(snapshot, at, v, rank[p]);
        snapshot.onPath[at] = onPath[i];
        snapshot.doublings[at] = doublings[i];
        snapshot.mostDoublings = std::max(snapshot.mostDoublings, doublings[i]);
        const TreeSide recomputed = recomputedSide(sides.leftHeight[i], sides.rightHeight[i]);
        snapshot.evaluations += evaluationsAt(v, doublings[i], recomputed);
    }
    snapshot.path = pathOf(snapshot);
    return snapshot;
}

std::int32_t placeOf(const TreeSnapshot& tree, const Date& date) {
    const auto at = std::lower_bound(tree.dates.begin(), tree.dates.end(), date);
    return at != tree.dates.end() && *at == date ? static_cast<std::int32_t>(at - tree.dates.begin()) : -1;
}

std::string dateLines(const std::vector<Date>& dates) {
    std::ostringstream text;
    for (const Date& date : dates) {
        writeToConsole(date, text);
    }
    std::string lines = std::move(text).str();
    if (!lines.empty()) {
        lines.pop_back();  // the last date's line break
    }
    return lines;
}

}  // namespace web
