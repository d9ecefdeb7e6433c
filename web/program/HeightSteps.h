#pragma once

#include <cstdint>
#include <vector>

#include "web/program/TreeSnapshot.h"

namespace web {

// What each height does, step by step, on a tree small enough to watch it
// done, as places in the snapshot's key order: the fast height visits each
// node once, level by level; the slow height evaluates in the order
// recomputingHeight does, each step a node or an empty link, as many steps
// as its counting overload reports.

// An empty link as a step: -1 - (2 · parent + side), side 0 left, 1 right.
constexpr std::int32_t emptyLinkStep(std::int32_t parent, bool right) {
    return -1 - (2 * parent + (right ? 1 : 0));
}

std::vector<std::int32_t> visitSteps(const TreeSnapshot& tree);

// Recurses to the tree's height: a tree of height h makes at least
// 2^(h-1) - 1 evaluations, so the caller bounds the depth by asking this
// only of a tree whose snapshot counts few.
std::vector<std::int32_t> evaluationSteps(const TreeSnapshot& tree);

}  // namespace web
