#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "dates/RandomDates.h"
#include "tree/BST.h"
#include "web/program/Descent.h"
#include "web/program/HeightSteps.h"
#include "web/program/TreeSnapshot.h"

namespace web {
namespace {

Date day(int k) { return Date{2000 + k / 336, 1 + (k / 28) % 12, 1 + k % 28}; }

void fill(BST& tree, const std::vector<int>& keys) {
    for (const int k : keys) {
        tree.insert(day(k));
    }
}

// Each compared date is the root or the child of the one before on the
// side its turn took, and the date lies on that side of each.
void expectWalk(const BST& tree, const Descent& d) {
    ASSERT_EQ(d.compared.size(), d.turns.size());
    const TreeNode* node = tree.root();
    for (std::size_t k = 0; k < d.compared.size(); ++k) {
        ASSERT_NE(node, nullptr) << k;
        EXPECT_EQ(node->date, d.compared[k]) << k;
        switch (d.turns[k]) {
            case Descent::Turn::Left:
                EXPECT_LT(d.date, node->date) << k;
                node = node->left.get();
                break;
            case Descent::Turn::Right:
                EXPECT_GT(d.date, node->date) << k;
                node = node->right.get();
                break;
            case Descent::Turn::Here:
                EXPECT_EQ(d.date, node->date) << k;
                EXPECT_EQ(k + 1, d.compared.size());
                return;
        }
    }
    EXPECT_EQ(node, nullptr) << "a missing date's descent ends at an empty link";
}

// The node a descent ends at, or the last it compared.
const TreeNode* endOf(const BST& tree, const Descent& d) {
    const TreeNode* node = tree.root();
    for (std::size_t k = 0; k + 1 < d.compared.size(); ++k) {
        node = d.turns[k] == Descent::Turn::Left ? node->left.get() : node->right.get();
    }
    return node;
}

// Each I, S and R on random trees: the descent against the tree, and what
// the command then does there. A new date becomes the child of the last
// compared on its turn's side; R of a date with two children leaves its
// predecessor's date in its node, the walk's last date, gone from the tree.
TEST(Descent, WhatEachCommandComparesAndDoes) {
    for (const unsigned seed : {1U, 2U, 3U}) {
        SCOPED_TRACE(seed);
        RandomEngine engine(seed);
        BST tree;
        std::set<Date> model;
        int twoChildren = 0;
        for (int i = 0; i < 600; ++i) {
            Date date;
            randomize(date, engine);
            date.year = 2000 + date.year % 3;  // a few years, so that dates repeat
            const bool removal = i % 3 == 2;
            if (removal && i % 2 == 0 && !model.empty()) {
                // Mostly a date in the tree: removals that find their date.
                date = *std::next(model.begin(), nextRandom(engine) % static_cast<std::int32_t>(model.size()));
            }
            const Descent d = descentOf(tree, date);
            expectWalk(tree, d);
            EXPECT_EQ(d.found, model.contains(date));
            if (!removal) {
                tree.insert(date);
                model.insert(date);
                if (!d.found && !d.compared.empty()) {
                    const TreeNode* parent = endOf(tree, d);
                    const TreeNode* leaf = d.turns.back() == Descent::Turn::Left ? parent->left.get() : parent->right.get();
                    ASSERT_NE(leaf, nullptr);
                    EXPECT_EQ(leaf->date, date);
                }
                continue;
            }
            const TreeNode* at = d.found ? endOf(tree, d) : nullptr;
            const bool both = at != nullptr && at->left && at->right;
            EXPECT_EQ(!d.toPredecessor.empty(), both);
            if (both) {
                EXPECT_EQ(d.toPredecessor.front(), at->left->date) << "left once";
            }
            tree.remove(date);
            model.erase(date);
            if (both) {
                ++twoChildren;
                const Date predecessor = d.toPredecessor.back();
                EXPECT_EQ(*std::prev(model.lower_bound(date)), predecessor);
                EXPECT_EQ(endOf(tree, d)->date, predecessor) << "its node now holds the predecessor's date";
            }
        }
        EXPECT_GT(twoChildren, 30);
    }
}

TEST(Descent, EmptyTreeAndChains) {
    const Descent none = descentOf(BST{}, day(1));
    EXPECT_TRUE(none.compared.empty());
    EXPECT_FALSE(none.found);
    BST chain;
    fill(chain, {1, 2, 3, 4});
    const Descent past = descentOf(chain, day(9));
    EXPECT_EQ(past.compared.size(), 4U);
    EXPECT_EQ(past.turns.back(), Descent::Turn::Right);
    const Descent root = descentOf(chain, day(1));
    EXPECT_EQ(root.compared, std::vector<Date>{day(1)});
    EXPECT_TRUE(root.toPredecessor.empty()) << "one child only";
}

// The slow height's recursion, replayed on the tree itself: each step's
// node, or the parent and side of an empty link, in the order it makes them.
int replay(const TreeNode* node, const TreeNode* parent, bool right, std::vector<std::pair<const TreeNode*, int>>& out) {
    out.push_back(node ? std::pair{node, -1} : std::pair{parent, right ? 1 : 0});
    if (node == nullptr) {
        return 0;
    }
    const int a = replay(node->left.get(), node, false, out);
    const int b = replay(node->right.get(), node, true, out);
    const bool left = a > b;
    return 1 + replay(left ? node->left.get() : node->right.get(), node, !left, out);
}

void expectEvaluationSteps(const BST& tree) {
    const TreeSnapshot s = snapshotOf(tree);
    const std::vector<std::int32_t> steps = evaluationSteps(s);
    std::uint64_t counted = 0;
    tree.recomputingHeight(counted);
    ASSERT_EQ(steps.size(), counted);
    std::vector<std::pair<const TreeNode*, int>> expected;
    if (tree.root() != nullptr) {
        replay(tree.root()->right.get(), tree.root(), true, expected);
        replay(tree.root()->left.get(), tree.root(), false, expected);
    }
    std::map<std::int32_t, double> times;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto [node, side] = expected[k];
        if (side < 0) {
            ASSERT_GE(steps[k], 0) << k;
            EXPECT_EQ(s.dates[static_cast<std::size_t>(steps[k])], node->date) << k;
            ++times[steps[k]];
        } else {
            const std::int32_t parent = placeOf(s, node->date);
            EXPECT_EQ(steps[k], emptyLinkStep(parent, side == 1)) << k;
        }
    }
    for (const auto& [i, n] : times) {
        EXPECT_EQ(n, std::ldexp(1.0, s.doublings[static_cast<std::size_t>(i)])) << i;
    }
}

TEST(HeightSteps, EvaluationsInTheSlowHeightsOrder) {
    std::vector<int> chain(12);
    std::iota(chain.begin(), chain.end(), 0);
    for (const std::vector<int>& keys : {std::vector<int>{}, std::vector<int>{5}, chain,
                                         std::vector<int>{10, 5, 3, 2, 4, 7, 6, 11, 15, 12, 20, 1}}) {
        BST tree;
        fill(tree, keys);
        expectEvaluationSteps(tree);
    }
    RandomEngine engine(7);
    BST random;
    for (int i = 0; i < 31; ++i) {
        Date date;
        randomize(date, engine);
        random.insert(date);
    }
    expectEvaluationSteps(random);
    // A chain of 12: 3 · 2^11 - 1 steps.
    BST tall;
    fill(tall, chain);
    EXPECT_EQ(evaluationSteps(snapshotOf(tall)).size(), 3U * 2048 - 1);
}

// The fast height's visits: every node once, each level before the next.
TEST(HeightSteps, VisitsEachNodeOnceLevelByLevel) {
    BST tree;
    fill(tree, {10, 5, 3, 2, 4, 7, 6, 11, 15, 12, 20, 1});
    const TreeSnapshot s = snapshotOf(tree);
    const std::vector<std::int32_t> steps = visitSteps(s);
    ASSERT_EQ(steps.size(), s.dates.size());
    EXPECT_EQ(std::set<std::int32_t>(steps.begin(), steps.end()).size(), steps.size());
    for (std::size_t k = 1; k < steps.size(); ++k) {
        EXPECT_LE(s.depths[static_cast<std::size_t>(steps[k - 1])], s.depths[static_cast<std::size_t>(steps[k])]) << k;
    }
    EXPECT_TRUE(visitSteps(snapshotOf(BST{})).empty());
}

}  // namespace
}  // namespace web
