#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "dates/Date.h"
#include "tree/NodeStore.h"
#include "tree/TreeNode.h"

// An unbalanced binary search tree of distinct dates: its shape is whatever
// the order of insertions and removals makes it, so ascending input builds a
// chain as tall as the tree is large. Every operation but recomputingHeight
// loops (or keeps an explicit stack) instead of recursing to the depth.
// Each operation costs time proportional to the depth it descends to.
// The nodes live in the tree's own store (NodeStore). An operation that
// cannot get memory throws std::bad_alloc and leaves the tree as it was;
// clear and destruction never need any.
class BST {
public:
    BST() = default;
    BST(const BST&) = delete;
    BST& operator=(const BST&) = delete;
    // Gives every node back as clear does.
    ~BST();

    // Adds the date unless an equal one is present.
    void insert(Date date);
    // Removes the equal date if present; a node with two children takes its
    // in-order predecessor's date.
    void remove(Date date);
    bool contains(Date date) const;
    // Number of dates stored.
    std::size_t size() const { return size_; }
    // Gives every node back, in post-order; it cannot fail and needs no
    // memory, however deep the tree.
    void clear();
    // Room for `dates` stored dates in all, so that insertions up to that
    // many need no more memory. Throws std::bad_alloc with the tree as it was.
    void reserve(std::size_t dates);
    // Each date by writeToConsole followed by one blank, then a line break.
    void listInOrder(std::ostream& out) const;

    // Number of nodes on the longest root-to-leaf path; 0 when empty.
    // Visits every node once.
    int height() const;
    // Same value as height, exponential in the height by design: every node
    // evaluates its taller subtree a second time. The overload reports how
    // many subtree evaluations (empty links included) were made.
    int recomputingHeight() const;
    int recomputingHeight(std::uint64_t& evaluations) const;

    const TreeNode* root() const;

private:
    NodeStore store_;
    std::size_t size_ = 0;
};

enum class TreeSide { Left, Right };

// The side recomputingHeight evaluates a second time at a node, given the
// heights of its two: the left one only when it is strictly taller, so a
// tie goes right. Whatever replays the slow height asks it here.
constexpr TreeSide recomputedSide(int leftHeight, int rightHeight) {
    return leftHeight > rightHeight ? TreeSide::Left : TreeSide::Right;
}
