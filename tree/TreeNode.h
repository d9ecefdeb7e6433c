#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "dates/Date.h"

struct TreeNode;

// A child link, owning the node it leads to: every node has exactly one
// link, and goes back to its tree's store only through it. The link keeps
// the distance from itself to its node in 4-byte steps rather than an
// address, so that a node is 20 bytes and a store moved whole keeps every
// link; 0 is the empty link (no node lies at its own link). A link is never copied,
// since the copy would lead elsewhere; moving one hands its node over, as a
// unique_ptr would. Readers, given const nodes, cannot relink them.
class NodeLink {
public:
    NodeLink() = default;
    NodeLink(const NodeLink&) = delete;
    NodeLink& operator=(const NodeLink&) = delete;
    ~NodeLink() = default;

    // This link takes over `from`'s node, and `from` is left empty.
    NodeLink& operator=(NodeLink&& from) {
        if (&from != this) {
            point(from.get());
            from.reset();
        }
        return *this;
    }

    const TreeNode* get() const { return steps_ == 0 ? nullptr : static_cast<const TreeNode*>(target()); }
    TreeNode* get() { return const_cast<TreeNode*>(std::as_const(*this).get()); }
    explicit operator bool() const { return steps_ != 0; }
    // The node, as through a pointer; the link must not be empty.
    const TreeNode* operator->() const { return get(); }
    TreeNode* operator->() { return get(); }
    // Where the link leads, or the link itself when it is empty: an address
    // to prefetch without a test, never one to read as a node.
    const void* target() const { return reinterpret_cast<const char*>(this) + steps_ * step; }

    void reset() { steps_ = 0; }
    // Leads to `node`, or nowhere when null; `node` lies in the same store.
    void point(const TreeNode* node) {
        steps_ = node == nullptr ? 0
                                 : static_cast<std::int32_t>((reinterpret_cast<const char*>(node) -
                                                              reinterpret_cast<const char*>(this)) / step);
    }

private:
    friend class NodeStore;  // copies links verbatim when the block moves whole

    static constexpr std::ptrdiff_t step = 4;

    std::int32_t steps_ = 0;
};

// A stored date and its two subtrees.
struct TreeNode {
    Date date;
    NodeLink left;
    NodeLink right;
};

// 20 bytes a date: 10^6 dates in 20 MB.
static_assert(sizeof(TreeNode) == 20 && alignof(TreeNode) == 4);
