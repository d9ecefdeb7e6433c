#include "tree/BST.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// In a large tree every level of a descent waits for memory. Asking for both
// children while the dates are compared starts the next level's load early,
// whichever side the descent takes; prefetching an empty link is harmless.
void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#endif
}

void prefetchChildren(const TreeNode& node) {
    prefetch(node.left.target());
    prefetch(node.right.target());
}

// The link at which `date` is stored, or the empty link where it would go.
// One descent for all: `L` is `const NodeLink` for contains.
template <class L>
L* findLink(L& root, const Date& date) {
    L* link = &root;
    while (auto* node = link->get()) {
        prefetchChildren(*node);
        if (date < node->date) {
            link = &node->left;
        } else if (node->date < date) {
            link = &node->right;
        } else {
            break;
        }
    }
    return link;
}

// Unlinks the node held by `link` and gives it back. A node with two
// children keeps its place and takes the date of the rightmost node of its
// left subtree (never the successor), which has no right child and so
// unlinks like the simple cases.
void removeNodeAt(NodeLink& link, NodeStore& store) {
    TreeNode& node = *link.get();
    if (!node.left) {
        link = std::move(node.right);
        store.giveBack(node);
    } else if (!node.right) {
        link = std::move(node.left);
        store.giveBack(node);
    } else {
        NodeLink* predecessor = &node.left;
        while (predecessor->get()->right) {
            predecessor = &predecessor->get()->right;
        }
        TreeNode& moved = *predecessor->get();
        node.date = moved.date;
        *predecessor = std::move(moved.left);
        store.giveBack(moved);
    }
}

// The evaluation tally is a side effect, and it is what keeps the repeated
// calls below from being merged: an optimiser may fold two calls of a
// function that only reads memory into one (clang does at -O2), which would
// quietly make the slow height fast. A call that writes the tally cannot be
// folded, so the three evaluations per node survive any compiler.
//
// Two shapes keep each evaluation cheap without removing any: an empty link
// (half of all evaluations) is counted inline instead of by a call, and the
// third evaluation adds the node's own level through `above`, so it is a tail
// call that the compiler turns into a jump. clang, given the node's part
// inline, saves registers before the empty-link test and so undoes the
// first; g++ inlines it well and is faster for it (1.5x).
#if defined(__clang__)
#define NODE_PART [[gnu::noinline]]
#else
#define NODE_PART
#endif
NODE_PART int recomputedNodeHeight(const TreeNode& node, std::uint64_t& evaluations, int above);

// One evaluation of the subtree at `node`: `above` plus its height.
inline int recomputedSubtreeHeight(const TreeNode* node, std::uint64_t& evaluations, int above) {
    ++evaluations;
    return node == nullptr ? above : recomputedNodeHeight(*node, evaluations, above);
}

NODE_PART int recomputedNodeHeight(const TreeNode& node, std::uint64_t& evaluations, int above) {
    const TreeNode* left = node.left.get();
    const TreeNode* right = node.right.get();
    const int a = recomputedSubtreeHeight(left, evaluations, 0);
    const int b = recomputedSubtreeHeight(right, evaluations, 0);
    // The taller side once more.
    return recomputedSubtreeHeight(recomputedSide(a, b) == TreeSide::Left ? left : right, evaluations, above + 1);
}

// Gives the subtree's nodes back one at a time in post-order (left subtree,
// right subtree, then the node) in constant memory, so that it cannot fail
// however deep the tree. On the way down, the link to the child being
// released is turned to lead back to its parent; a node left by its right
// link has an empty left link, its left subtree being released already, so
// on the way up the non-empty link is the way back. The top's way back is
// empty: its parent is the link the subtree hangs from, emptied first.
void releaseSubtree(NodeLink& link, NodeStore& store) noexcept {
    TreeNode* const top = link.get();
    link.reset();
    TreeNode* node = top;
    TreeNode* parent = nullptr;
    while (node != nullptr) {
        NodeLink& down = node->left ? node->left : node->right;
        if (TreeNode* child = down.get()) {
            prefetchChildren(*child);
            down.point(parent);
            parent = node;
            node = child;
            continue;
        }
        store.giveBack(*node);
        node = parent;
        if (node != nullptr && node != top) {
            NodeLink& back = node->left ? node->left : node->right;
            parent = back.get();
            back.reset();
        } else {
            parent = nullptr;
        }
    }
}

}  // namespace

const TreeNode* BST::root() const {
    const NodeLink* root = store_.rootLink();
    return root == nullptr ? nullptr : root->get();
}

// The store may have to grow, which moves every node: then the place for
// the new one is found again.
void BST::insert(Date date) {
    NodeLink* root = store_.rootLink();
    NodeLink* link = root == nullptr ? nullptr : findLink(*root, date);
    if (link != nullptr && *link) {
        return;
    }
    if (!store_.hasRoom()) {
        store_.reserveOne();
        link = findLink(*store_.rootLink(), date);
    }
    link->point(&store_.take(date));
    ++size_;
}

void BST::remove(Date date) {
    if (NodeLink* root = store_.rootLink()) {
        NodeLink* link = findLink(*root, date);
        if (*link) {
            removeNodeAt(*link, store_);
            --size_;
        }
    }
}

bool BST::contains(Date date) const {
    const NodeLink* root = store_.rootLink();
    return root != nullptr && *findLink(*root, date);
}

BST::~BST() {
    clear();
}

void BST::clear() {
    if (NodeLink* root = store_.rootLink()) {
        releaseSubtree(*root, store_);
    }
    size_ = 0;
}

void BST::reserve(std::size_t dates) {
    store_.reserve(dates);
}

void BST::listInOrder(std::ostream& out) const {
    std::vector<const TreeNode*> pending;
    const TreeNode* node = root();
    while (node != nullptr || !pending.empty()) {
        for (; node != nullptr; node = node->left.get()) {
            pending.push_back(node);
        }
        node = pending.back();
        pending.pop_back();
        writeToConsole(node->date, out);
        out << ' ';
        node = node->right.get();
    }
    out << std::endl;
}

// Level by level: the height is the number of levels.
int BST::height() const {
    constexpr std::size_t prefetchDistance = 16;
    std::vector<const TreeNode*> level;
    std::vector<const TreeNode*> next;
    if (const TreeNode* top = root()) {
        level.push_back(top);
    }
    int levels = 0;
    while (!level.empty()) {
        ++levels;
        next.clear();
        for (std::size_t i = 0; i < level.size(); ++i) {
            // Nodes of one level are independent: ask for those a little
            // ahead, so that many are on their way from memory at once.
            if (i + prefetchDistance < level.size()) {
                prefetch(level[i + prefetchDistance]);
            }
            const TreeNode* node = level[i];
            if (node->left) {
                next.push_back(node->left.get());
            }
            if (node->right) {
                next.push_back(node->right.get());
            }
        }
        level.swap(next);
    }
    return levels;
}

int BST::recomputingHeight() const {
    std::uint64_t evaluations = 0;
    return recomputingHeight(evaluations);
}

// The root is not re-evaluated: its right subtree, then its left, once each.
int BST::recomputingHeight(std::uint64_t& evaluations) const {
    evaluations = 0;
    const TreeNode* top = root();
    if (top == nullptr) {
        return 0;
    }
    const int right = recomputedSubtreeHeight(top->right.get(), evaluations, 0);
    const int left = recomputedSubtreeHeight(top->left.get(), evaluations, 0);
    return 1 + std::max(left, right);
}
