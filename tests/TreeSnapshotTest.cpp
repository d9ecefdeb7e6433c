#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dates/RandomDates.h"
#include "tree/BST.h"
#include "web/program/TreeSnapshot.h"

namespace {

// The slow height's recursion replayed, counting each node's evaluations
// and all of them (empty links included): the plain reference for the
// snapshot's doublings and total.
int replay(const TreeNode* node, std::map<Date, std::uint64_t>& times, std::uint64_t& total) {
    ++total;
    if (node == nullptr) {
        return 0;
    }
    ++times[node->date];
    const int a = replay(node->left.get(), times, total);
    const int b = replay(node->right.get(), times, total);
    return 1 + replay(a > b ? node->left.get() : node->right.get(), times, total);
}

// Each date's depth and its parent's date (none at the root), by descending
// from the root.
struct Place {
    int depth;
    const TreeNode* parent;
};

std::map<Date, Place> places(const BST& tree) {
    std::map<Date, Place> place;
    std::vector<std::pair<const TreeNode*, Place>> stack{{tree.root(), {1, nullptr}}};
    while (!stack.empty()) {
        const auto [node, at] = stack.back();
        stack.pop_back();
        if (node != nullptr) {
            place[node->date] = at;
            stack.push_back({node->left.get(), {at.depth + 1, node}});
            stack.push_back({node->right.get(), {at.depth + 1, node}});
        }
    }
    return place;
}

// The lines of D's listing: one date a line, each but the first after a blank.
std::vector<std::string> listed(const BST& tree) {
    std::ostringstream out;
    tree.listInOrder(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        if (!lines.empty() || !line.empty()) {
            lines.push_back(line.starts_with(' ') ? line.substr(1) : line);
        }
    }
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// The snapshot's text of date i, without its line break.
std::string dateOf(const TreeSnapshot& s, std::size_t i) {
    const auto from = static_cast<std::size_t>(s.dateStarts[i]);
    const auto to = static_cast<std::size_t>(s.dateStarts[i + 1]);
    EXPECT_EQ(s.dateText[to - 1], '\n') << i;
    return s.dateText.substr(from, to - from - 1);
}

void expectSnapshotOf(const BST& tree, const std::set<Date>& dates) {
    const TreeSnapshot s = snapshotOf(tree);
    ASSERT_EQ(s.dates, std::vector<Date>(dates.begin(), dates.end()));
    EXPECT_EQ(s.height, tree.height());
    const std::map<Date, Place> place = places(tree);
    std::map<Date, std::uint64_t> times;
    std::uint64_t total = 0;
    if (tree.root() != nullptr) {
        replay(tree.root()->right.get(), times, total);
        replay(tree.root()->left.get(), times, total);
    }
    std::uint64_t counted = 0;
    tree.recomputingHeight(counted);
    EXPECT_EQ(total, counted);
    EXPECT_EQ(s.evaluations, static_cast<double>(counted));
    const std::vector<std::string> lines = listed(tree);
    ASSERT_EQ(s.dateStarts.size(), s.dates.size() + 1);
    EXPECT_EQ(static_cast<std::size_t>(s.dateStarts.back()), s.dateText.size());
    ASSERT_EQ(lines.size(), s.dates.size());
    std::vector<int> pathDepths;
    for (std::size_t i = 0; i < s.dates.size(); ++i) {
        const Date& d = s.dates[i];
        EXPECT_EQ(s.depths[i], place.at(d).depth);
        EXPECT_EQ(dateOf(s, i), lines[i]) << i;
        const TreeNode* parent = place.at(d).parent;
        if (parent == nullptr) {
            EXPECT_EQ(s.parents[i], -1);
        } else {
            ASSERT_GE(s.parents[i], 0) << i;
            EXPECT_EQ(s.dates[static_cast<std::size_t>(s.parents[i])], parent->date) << i;
        }
        // The root is not evaluated itself; every other node 2^doublings times.
        if (d != tree.root()->date) {
            EXPECT_EQ(std::ldexp(1.0, s.doublings[i]), static_cast<double>(times[d])) << i;
        }
        if (s.onPath[i]) {
            pathDepths.push_back(s.depths[i]);
        }
    }
    // The path runs from the root to a deepest leaf, one node a level.
    std::sort(pathDepths.begin(), pathDepths.end());
    std::vector<int> levels(static_cast<std::size_t>(s.height));
    std::iota(levels.begin(), levels.end(), 1);
    EXPECT_EQ(pathDepths, levels);
}

TEST(TreeSnapshot, ShapesAgainstTheTreeAndTheSlowHeightReplayed) {
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    std::vector<int> ascending(12), descending(12), zigzag;
    std::iota(ascending.begin(), ascending.end(), 1);
    std::iota(descending.rbegin(), descending.rend(), 1);
    for (int i = 0; i < 6; ++i) {
        zigzag.push_back(i);
        zigzag.push_back(99 - i);
    }
    const Case cases[] = {
        {"empty", {}},
        {"one", {7}},
        {"two, right", {1, 2}},
        {"two, left", {2, 1}},
        {"a tie at every node below the root", {10, 5, 3, 2, 4, 7, 6, 11}},
        {"ascending", ascending},
        {"descending", descending},
        {"zigzag", zigzag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BST tree;
        std::set<Date> dates;
        for (const int key : c.keys) {
            tree.insert(Date{key, 1, 1});
            dates.insert(Date{key, 1, 1});
        }
        expectSnapshotOf(tree, dates);
    }
}

TEST(TreeSnapshot, RandomTreesOfRandomDates) {
    for (const unsigned seed : {1U, 2U, 3U, 4U, 5U}) {
        SCOPED_TRACE(seed);
        RandomEngine engine(seed);
        BST tree;
        std::set<Date> dates;
        for (int i = 0; i < 300; ++i) {
            Date date;
            randomize(date, engine);
            tree.insert(date);
            dates.insert(date);
        }
        expectSnapshotOf(tree, dates);
    }
}

// A chain of k below the root: the slow height's 3·2^k − 1 evaluations,
// and a tree far too tall to recurse through is still read.
TEST(TreeSnapshot, ChainsOfAnyLength) {
    BST tree;
    for (int k = 0; k < 20; ++k) {
        tree.insert(Date{2000 + k, 1, 1});
    }
    EXPECT_EQ(snapshotOf(tree).evaluations, 3 * std::ldexp(1.0, 19) - 1);
    for (int k = 20; k < 20'000; ++k) {
        tree.insert(Date{2000 + k, 1, 1});
    }
    const TreeSnapshot s = snapshotOf(tree);
    EXPECT_EQ(s.height, 20'000);
    EXPECT_EQ(s.depths.back(), 20'000);
    EXPECT_EQ(s.doublings.back(), 19'998);
    EXPECT_EQ(s.parents.back(), 19'998);
}

}  // namespace
