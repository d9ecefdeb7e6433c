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

// The dates as D lists them, one after another, and where each begins.
void listDates(TreeSnapshot& snapshot) {
    std::ostringstream text;
    snapshot.dateStarts.reserve(snapshot.dates.size() + 1);
    for (const Date& date : snapshot.dates) {
        snapshot.dateStarts.push_back(static_cast<std::int32_t>(text.tellp()));
        writeToConsole(date, text);
    }
    snapshot.dateStarts.push_back(static_cast<std::int32_t>(text.tellp()));
    snapshot.dateText = std::move(text).str();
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
        snapshot.parents[at] =
            v.parent < 0 ? -1 : static_cast<std::int32_t>(rank[static_cast<std::size_t>(v.parent)]);
        snapshot.depths[at] = v.depth;
        snapshot.onPath[at] = onPath[i];
        snapshot.doublings[at] = doublings[i];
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
    listDates(snapshot);
    return snapshot;
}
