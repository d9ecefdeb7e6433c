#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dates/Date.h"
#include "tree/BST.h"

namespace web {

// The tree as the web page draws it, read off the program's own BST: its
// nodes in key order with their links and depths, the root-to-leaf path
// that gives the height, and how many times recomputingHeight evaluates each
// node. Walks the tree with explicit stacks, so a chain of any length is
// read safely. Every index is a node's place in key order; -1 is none.
struct TreeSnapshot {
    std::vector<Date> dates;              // in key order
    std::vector<std::int32_t> parents;    // -1 for the root
    std::vector<std::int32_t> lefts;      // each node's left child
    std::vector<std::int32_t> rights;     // each node's right child
    std::vector<std::int32_t> depths;     // the root at 1
    std::vector<std::uint8_t> onPath;     // 1 on the path that gives the height
    // That path from the root down, into the side recomputedSide picks.
    std::vector<std::int32_t> path;
    // recomputingHeight evaluates each node 2^doublings[i] times: once more
    // at each ancestor below the root whose side recomputedSide picks holds it.
    std::vector<std::int32_t> doublings;
    std::int32_t mostDoublings = 0;       // of any node
    std::int32_t root = -1;
    int height = 0;
    // Every evaluation, empty links included, as the counting overload of
    // recomputingHeight counts them (exact below 2^53).
    double evaluations = 0;
};

TreeSnapshot snapshotOf(const BST& tree);

// The date's place in the snapshot's key order, or -1 if it is not there.
std::int32_t placeOf(const TreeSnapshot& tree, const Date& date);

// The dates as D writes each one, a line each, without a line break after
// the last: what the page shows of each node.
std::string dateLines(const std::vector<Date>& dates);

}  // namespace web
