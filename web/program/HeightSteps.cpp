#include "web/program/HeightSteps.h"

#include <algorithm>

namespace web {

namespace {

// One evaluation of the subtree at node (-1: the empty link on parent's
// side), as recomputingHeight makes it: its two sides, then the taller
// once more (recomputedSide). Returns the subtree's height.
int evaluate(const TreeSnapshot& s, std::int32_t node, std::int32_t parent, bool right,
             std::vector<std::int32_t>& steps) {
    if (node < 0) {
        steps.push_back(emptyLinkStep(parent, right));
        return 0;
    }
    steps.push_back(node);
    const auto at = static_cast<std::size_t>(node);
    const int a = evaluate(s, s.lefts[at], node, false, steps);
    const int b = evaluate(s, s.rights[at], node, true, steps);
    const bool left = recomputedSide(a, b) == TreeSide::Left;
    return 1 + evaluate(s, left ? s.lefts[at] : s.rights[at], node, !left, steps);
}

}  // namespace

std::vector<std::int32_t> visitSteps(const TreeSnapshot& tree) {
    std::vector<std::int32_t> steps;
    if (tree.root >= 0) {
        steps.push_back(tree.root);
    }
    // Each level's children, left to right, after the whole level before.
    for (std::size_t begin = 0; begin < steps.size();) {
        const std::size_t end = steps.size();
        for (std::size_t k = begin; k < end; ++k) {
            const auto at = static_cast<std::size_t>(steps[k]);
            for (const std::int32_t child : {tree.lefts[at], tree.rights[at]}) {
                if (child >= 0) {
                    steps.push_back(child);
                }
            }
        }
        begin = end;
    }
    return steps;
}

// The root is not evaluated itself: its right side, then its left, once each.
std::vector<std::int32_t> evaluationSteps(const TreeSnapshot& tree) {
    std::vector<std::int32_t> steps;
    if (tree.root < 0) {
        return steps;
    }
    steps.reserve(static_cast<std::size_t>(std::max(0.0, tree.evaluations)));
    const auto root = static_cast<std::size_t>(tree.root);
    evaluate(tree, tree.rights[root], tree.root, true, steps);
    evaluate(tree, tree.lefts[root], tree.root, false, steps);
    return steps;
}

}  // namespace web
