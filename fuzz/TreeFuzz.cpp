// The tree alone against std::set<Date> as its model. The bytes are read two
// at a time as insertions, removals, look-ups and clears; after every step
// the look-up, the size and the in-order sequence must agree with the model,
// and the fast and slow heights with each other and with the deepest node.
// Any disagreement aborts with a line naming it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "tree/BST.h"

namespace {

// The slow height is compared only up to this height: it costs up to
// 3^height evaluations, which would end the fuzzer's speed long before a
// tall tree ends its search.
constexpr int slowHeightUpTo = 10;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "tree and model disagree: %s\n", what);
        std::abort();
    }
}

// 13 bits of key spread over all three fields, so that the order is decided
// by the year, the month or the day in turn; 8192 dates leave room for
// repeats and misses.
Date dateOf(std::uint8_t high, std::uint8_t low) {
    const unsigned key = (static_cast<unsigned>(high >> 3) << 8) | low;
    return Date{static_cast<std::int32_t>(key >> 7), static_cast<std::int32_t>((key >> 4) & 7),
                static_cast<std::int32_t>(key & 15)};
}

// Walks the tree in order beside the model and returns the depth of the
// deepest node, counted in nodes as height counts them.
int checkInOrder(const BST& tree, const std::set<Date>& model) {
    std::vector<std::pair<const TreeNode*, int>> pending;
    const TreeNode* node = tree.root();
    int depth = 1;
    int deepest = 0;
    auto expected = model.begin();
    while (node != nullptr || !pending.empty()) {
        for (; node != nullptr; node = node->left.get(), ++depth) {
            pending.emplace_back(node, depth);
        }
        const auto [visited, at] = pending.back();
        pending.pop_back();
        check(expected != model.end() && *expected == visited->date, "in-order sequence");
        ++expected;
        deepest = deepest > at ? deepest : at;
        node = visited->right.get();
        depth = at + 1;
    }
    check(expected == model.end(), "in-order sequence ends early");
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BST tree;
    std::set<Date> model;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i];
        const Date date = dateOf(op, data[i + 1]);
        if (op == 0xFF) {
            tree.clear();
            model.clear();
        } else if (op % 8 < 4) {
            tree.insert(date);
            model.insert(date);
        } else if (op % 8 < 6) {
            tree.remove(date);
            model.erase(date);
        }
        check(tree.contains(date) == (model.count(date) == 1), "contains");
        check(tree.size() == model.size(), "size");
        const int deepest = checkInOrder(tree, model);
        const int height = tree.height();
        check(height == deepest, "height");
        if (height <= slowHeightUpTo) {
            check(tree.recomputingHeight() == height, "recomputingHeight");
        }
    }
    // The listing as the programs write it, once per input: it formats
    // every date.
    std::ostringstream listed, expected;
    tree.listInOrder(listed);
    for (const Date& date : model) {
        expected << date.month << '/' << date.day << '/' << date.year << "\n ";
    }
    expected << '\n';
    check(listed.str() == expected.str(), "listInOrder");
    return 0;
}
