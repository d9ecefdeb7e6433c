#pragma once

#include <cstddef>

#include "tree/TreeNode.h"

// Where one tree's nodes live: one block of 20-byte nodes, each taken one at
// a time and given back one at a time onto a free list. The block's first
// node holds no date; its left link is the tree's root link, so that every
// link lies in the block and the block can move whole when it grows.
// When the last node comes back the next ones are taken from the block's
// start again, in order, as for a new tree: the tree's top, inserted first,
// then lies together.
class NodeStore {
public:
    NodeStore() = default;
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;
    ~NodeStore();

    // The root link; null until the block is first made.
    NodeLink* rootLink() { return block_ == nullptr ? nullptr : &block_->left; }
    const NodeLink* rootLink() const { return block_ == nullptr ? nullptr : &block_->left; }

    // Room for one more node, so that the next take cannot fail. Growing
    // moves the block, so links held as addresses must be found again after
    // it. Throws std::bad_alloc, with the store as it was, when the system
    // gives no more memory.
    void reserveOne();
    bool hasRoom() const { return free_ != nullptr || (block_ != nullptr && used_ < capacity_); }
    // Room for `nodes` live nodes in all, the same way.
    void reserve(std::size_t nodes);
    // A node with `date` and empty links; reserveOne must have made room.
    TreeNode& take(const Date& date);
    void giveBack(TreeNode& node);
    // Every node back at once, as when the last one comes back.
    void takeAllBack();

private:
    void grow(std::size_t atLeast);
    static void release(TreeNode* block, std::size_t alignment);

    TreeNode* block_ = nullptr;
    std::size_t capacity_ = 0;  // nodes in the block, the root's included
    std::size_t alignment_ = 0;
    std::size_t used_ = 0;      // nodes ever taken since the block was last empty, the root's included
    std::size_t live_ = 0;      // nodes taken and not given back
    TreeNode* free_ = nullptr;  // the last node given back; its left link leads to the one before
};
