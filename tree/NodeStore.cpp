#include "tree/NodeStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace {

// A link reaches 2^31 steps of 4 bytes either way, so a block may span
// 8 GiB; and its size must be a size_t.
constexpr std::size_t maxCapacity = static_cast<std::size_t>(
    std::min<std::uintmax_t>(std::uintmax_t{std::numeric_limits<std::int32_t>::max()} * 4 / sizeof(TreeNode),
                             std::numeric_limits<std::size_t>::max() / sizeof(TreeNode)));
constexpr std::size_t firstCapacity = 64;

// A block of 2 MiB or more is laid on 2 MiB boundaries and offered to the
// system as huge pages: a descent through a large tree then misses the
// address translation cache far less often. The system may decline.
constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t lineSize = 64;

std::size_t alignmentFor(std::size_t bytes) {
    return bytes >= hugePage ? hugePage : lineSize;
}

void offerHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
}

}  // namespace

NodeStore::~NodeStore() {
    release(block_, alignment_);
}

void NodeStore::release(TreeNode* block, std::size_t alignment) {
    if (block != nullptr) {
        ::operator delete(block, std::align_val_t{alignment});
    }
}

// Doubling keeps the copies few. The old block must live beside the new one
// while the nodes move, so when memory will not hold a doubled block, one
// an eighth larger may still fit.
void NodeStore::reserveOne() {
    if (hasRoom()) {
        return;
    }
    if (capacity_ == 0) {
        grow(firstCapacity);
        return;
    }
    try {
        grow(capacity_ * 2);
    } catch (const std::bad_alloc&) {
        grow(capacity_ + capacity_ / 8);
    }
}

void NodeStore::reserve(std::size_t nodes) {
    if (nodes >= maxCapacity) {
        throw std::bad_alloc();
    }
    if (capacity_ < nodes + 1) {
        grow(nodes + 1);
    }
}

TreeNode& NodeStore::take(const Date& date) {
    TreeNode* node = free_;
    if (node != nullptr) {
        free_ = node->left.get();
    } else {
        node = block_ + used_++;
    }
    ++live_;
    new (node) TreeNode;
    node->date = date;
    return *node;
}

void NodeStore::giveBack(TreeNode& node) {
    node.left.point(free_);
    free_ = &node;
    if (--live_ == 0) {
        used_ = 1;
        free_ = nullptr;
    }
}

void NodeStore::takeAllBack() {
    if (block_ != nullptr) {
        block_->left.point(nullptr);
    }
    used_ = 1;
    live_ = 0;
    free_ = nullptr;
}

// A new block for at least `atLeast` nodes, the root's included. The nodes
// are copied in place order, links as they are: each still leads to the
// node at the same place.
void NodeStore::grow(std::size_t atLeast) {
    if (capacity_ == maxCapacity) {
        throw std::bad_alloc();
    }
    std::size_t bytes = std::min(atLeast, maxCapacity) * sizeof(TreeNode);
    if (bytes >= hugePage) {
        bytes = (bytes + hugePage - 1) / hugePage * hugePage;
    }
    const std::size_t capacity = std::min(bytes / sizeof(TreeNode), maxCapacity);
    const std::size_t alignment = alignmentFor(bytes);
    auto* block = static_cast<TreeNode*>(::operator new(bytes, std::align_val_t{alignment}));
    offerHugePages(block, bytes);
    if (block_ == nullptr) {
        new (block) TreeNode;
        used_ = 1;
    }
    for (std::size_t i = 0; i < used_ && block_ != nullptr; ++i) {
        TreeNode* to = new (block + i) TreeNode;
        to->date = block_[i].date;
        to->left.steps_ = block_[i].left.steps_;
        to->right.steps_ = block_[i].right.steps_;
    }
    if (free_ != nullptr) {
        free_ = block + (free_ - block_);
    }
    release(block_, alignment_);
    block_ = block;
    capacity_ = capacity;
    alignment_ = alignment;
}
