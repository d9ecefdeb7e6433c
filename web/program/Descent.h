#pragma once

#include <cstdint>
#include <vector>

#include "dates/Date.h"
#include "tree/BST.h"

namespace web {

// The way I, R and S go down the tree for a date, read off the tree before
// the command changes it: the nodes whose dates are compared, from the root,
// and at each the side the descent takes, or that the date is there. A date
// found at a node with two children is what R replaces with its in-order
// predecessor's (tree/BST.h): the walk to it goes left once, then right to
// the end. Dates rather than nodes, so that it outlives the change.
struct Descent {
    enum class Turn : std::int8_t { Left = -1, Here = 0, Right = 1 };

    Date date;
    std::vector<Date> compared;         // root first
    std::vector<Turn> turns;            // one per compared date
    bool found = false;                 // the last compared date is the date
    std::vector<Date> toPredecessor;    // found with two children: its left child, then rightwards
};

Descent descentOf(const BST& tree, const Date& date);

}  // namespace web
