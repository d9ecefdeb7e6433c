#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dates/Date.h"
#include "tree/BST.h"

// The tree as the web page draws it, read off the program's own BST: its
// nodes in key order with their parents and depths, the root-to-leaf path
// that gives the height, and how many times recomputingHeight evaluates each
// node. Walks the tree with explicit stacks, so a chain of any length is
// read safely.
struct TreeSnapshot {
    std::vector<Date> dates;              // in key order
    // Every date as D lists it (writeToConsole: "m/d/yyyy" and a line
    // break), in key order; date i starts at dateStarts[i], and
    // dateStarts[size] is the text's length.
    std::string dateText;
    std::vector<std::int32_t> dateStarts;
    std::vector<std::int32_t> parents;    // the parent's index in key order; -1 for the root
    std::vector<std::int32_t> depths;     // the root at 1
    std::vector<std::uint8_t> onPath;     // 1 on the path that gives the height
    // recomputingHeight evaluates each node 2^doublings[i] times: once more
    // at each ancestor below the root whose taller side (the right on a tie)
    // holds it.
    std::vector<std::int32_t> doublings;
    int height = 0;
    // Every evaluation, empty links included, as the counting overload of
    // recomputingHeight counts them (exact below 2^53).
    double evaluations = 0;
};

TreeSnapshot snapshotOf(const BST& tree);
