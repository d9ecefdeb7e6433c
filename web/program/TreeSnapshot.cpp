#include "web/program/TreeSnapshot.h"

#include <algorithm>
#include <cmath>
#include <sstream>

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

}  // namespace

TreeSnapshot snapshotOf(const BST& tree) {
    const std::vector<Visited> order = preOrder(tree.root());
    const std::size_t n = order.size();
    // Children come after their parent in pre-order: heights and sizes from
    // the back, the subtree heights of each node's two sides kept.
    std::vector<std::int32_t> height(n, 1), size(n, 1), leftHeight(n, 0), rightHeight(n, 0), leftSize(n, 0);
    for (std::size_t i = n; i-- > 1;) {
        const auto p = static_cast<std::size_t>(order[i].parent);
        (order[i].isLeft ? leftHeight[p] : rightHeight[p]) = height[i];
        if (order[i].isLeft) {
            leftSize[p] = size[i];
        }
        height[p] = std::max(height[p], height[i] + 1);
        size[p] += size[i];
    }
    TreeSnapshot snapshot;
    snapshot.height = n > 0 ? height[0] : 0;
    snapshot.dates.resize(n);
    snapshot.parents.resize(n);
    snapshot.lefts.assign(n, -1);
    snapshot.rights.assign(n, -1);
    snapshot.depths.resize(n);
    snapshot.onPath.resize(n);
    snapshot.doublings.resize(n);
    // From the root down: each node's in-order rank, its doublings and
    // whether it is on the path; then the empty links' evaluations.
    std::vector<std::int64_t> rank(n);
    std::vector<std::int32_t> doublings(n, 0);
    std::vector<std::uint8_t> onPath(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Visited& v = order[i];
        if (v.parent < 0) {
            rank[i] = leftSize[i];
            onPath[i] = 1;
        } else {
            const auto p = static_cast<std::size_t>(v.parent);
            const std::int32_t rightSize = size[i] - leftSize[i] - 1;
            rank[i] = v.isLeft ? rank[p] - rightSize - 1 : rank[p] + leftSize[i] + 1;
            // The right side is the taller one on a tie.
            const bool taller = v.isLeft ? leftHeight[p] > rightHeight[p] : rightHeight[p] >= leftHeight[p];
            doublings[i] = order[p].parent < 0 ? 0 : doublings[p] + (taller ? 1 : 0);
            onPath[i] = onPath[p] && taller ? 1 : 0;
        }
        const auto at = static_cast<std::size_t>(rank[i]);
        snapshot.dates[at] = v.node->date;
        if (v.parent < 0) {
            snapshot.parents[at] = -1;
            snapshot.root = static_cast<std::int32_t>(at);
        } else {
            const auto p = static_cast<std::size_t>(rank[static_cast<std::size_t>(v.parent)]);
            snapshot.parents[at] = static_cast<std::int32_t>(p);
            (v.isLeft ? snapshot.lefts : snapshot.rights)[p] = static_cast<std::int32_t>(at);
        }
        snapshot.depths[at] = v.depth;
        snapshot.onPath[at] = onPath[i];
        snapshot.doublings[at] = doublings[i];
        snapshot.mostDoublings = std::max(snapshot.mostDoublings, doublings[i]);
        // A node below the root is evaluated, and each of its evaluations
        // evaluates its two sides and the taller once more; the root's two
        // sides are evaluated once each.
        const double times = v.parent < 0 ? 1 : std::ldexp(1.0, doublings[i]);
        if (v.parent >= 0) {
            snapshot.evaluations += times;
        }
        const bool rightTaller = rightHeight[i] >= leftHeight[i];
        const double sideTimes = v.parent < 0 ? 1 : times;
        if (!v.node->left) {
            snapshot.evaluations += sideTimes * (v.parent >= 0 && !rightTaller ? 2 : 1);
        }
        if (!v.node->right) {
            snapshot.evaluations += sideTimes * (v.parent >= 0 && rightTaller ? 2 : 1);
        }
    }
    snapshot.path = pathOf(snapshot);
    return snapshot;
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
