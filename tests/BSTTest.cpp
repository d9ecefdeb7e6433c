#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dates/RandomDates.h"
#include "tree/BST.h"

namespace {

// Dates of January 2000, named by their day, keep the shapes readable.
Date jan(int day) {
    return Date{2000, 1, day};
}

void insertDays(BST& tree, const std::vector<int>& days) {
    for (const int d : days) {
        tree.insert(jan(d));
    }
}

// Pre-order shape, e.g. "5(3(,4),8)"; small trees only.
std::string shape(const TreeNode* node) {
    if (node == nullptr) {
        return "";
    }
    std::ostringstream s;
    s << node->date.day;
    if (node->left || node->right) {
        s << '(' << shape(node->left.get()) << ',' << shape(node->right.get()) << ')';
    }
    return s.str();
}

// Strict bounds: every date lies strictly between its ancestors' bounds.
bool isBST(const TreeNode* node, const Date* low, const Date* high) {
    if (node == nullptr) {
        return true;
    }
    if ((low && !(*low < node->date)) || (high && !(node->date < *high))) {
        return false;
    }
    return isBST(node->left.get(), low, &node->date) && isBST(node->right.get(), &node->date, high);
}

struct ShapeCase {
    std::vector<int> inserts;
    int removed;  // 0: no removal
    const char* shape;
    int height;
};

TEST(BST, ShapesAfterInsertionsAndRemovals) {
    const ShapeCase cases[] = {
        {{}, 0, "", 0},
        {{1}, 0, "1", 1},
        {{1, 2, 3}, 0, "1(,2(,3))", 3},
        {{2, 1, 3}, 0, "2(1,3)", 2},
        {{2, 1, 3, 1, 2}, 0, "2(1,3)", 2},       // duplicates are dropped
        {{5, 3, 8, 4}, 5, "4(3,8)", 2},          // two children: the predecessor moves up
        {{5, 3, 8}, 5, "3(,8)", 2},              // the predecessor is the left child itself
        {{5, 2, 8, 4, 3}, 5, "4(2(,3),8)", 3},   // the predecessor's left child takes its place
        {{5, 3, 8, 2}, 3, "5(2,8)", 2},          // left child only
        {{5, 3, 8, 9}, 8, "5(3,9)", 2},          // right child only
        {{5, 3, 8}, 8, "5(3,)", 2},              // leaf
        {{5, 3, 8}, 7, "5(3,8)", 2},             // absent
        {{}, 7, "", 0},                          // empty
        {{1}, 1, "", 0},
    };
    for (const auto& c : cases) {
        BST tree;
        insertDays(tree, c.inserts);
        if (c.removed != 0) {
            tree.remove(jan(c.removed));
        }
        EXPECT_EQ(shape(tree.root()), c.shape);
        EXPECT_EQ(tree.height(), c.height) << c.shape;
        EXPECT_EQ(tree.recomputingHeight(), c.height) << c.shape;
    }
}

TEST(BST, ListInOrderPutsABlankAfterEachDate) {
    const std::pair<std::vector<int>, const char*> cases[] = {
        {{}, "\n"},
        {{1}, "1/1/2000\n \n"},
        {{3, 1, 2}, "1/1/2000\n 1/2/2000\n 1/3/2000\n \n"},
    };
    for (const auto& [days, text] : cases) {
        BST tree;
        insertDays(tree, days);
        std::ostringstream out;
        tree.listInOrder(out);
        EXPECT_EQ(out.str(), text);
    }
}

TEST(BST, ClearEmptiesTheTree) {
    BST tree;
    insertDays(tree, {5, 3, 8, 4});
    tree.clear();
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_FALSE(tree.contains(jan(5)));
    tree.clear();  // harmless on an empty tree
    tree.insert(jan(2));
    EXPECT_TRUE(tree.contains(jan(2)));
}

// Clearing gives back every node, whatever the shape: an empty store takes
// its next node where its first one was, so a node not given back would put
// the next root elsewhere.
TEST(BST, ClearGivesBackEveryNodeOfEveryShape) {
    std::vector<Date> up, down, zigzag, random;
    for (int i = 0; i < 5000; ++i) {
        up.push_back(Date{i + 1, 1, 1});
        down.push_back(Date{5000 - i, 1, 1});
        zigzag.push_back(Date{i % 2 == 0 ? 10000 - i : i, 1, 1});
    }
    RandomEngine engine(7);
    for (int i = 0; i < 5000; ++i) {
        Date d;
        randomize(d, engine);
        random.push_back(d);
    }
    const std::vector<std::pair<std::string, std::vector<Date>>> shapes = {{"ascending", up}, {"descending", down}, {"zigzag", zigzag}, {"random", random}};
    for (const auto& [name, dates] : shapes) {
        SCOPED_TRACE(name);
        BST tree;
        for (const Date& d : dates) {
            tree.insert(d);
        }
        const TreeNode* first = tree.root();  // the first node taken, in the block as it is now
        for (std::size_t i = 0; i < dates.size(); i += 3) {
            tree.remove(dates[i]);  // nodes of every kind given back, and holes in the store
        }
        tree.clear();
        EXPECT_EQ(tree.root(), nullptr);
        tree.insert(jan(1));
        EXPECT_EQ(tree.root(), first) << "every node came back";
    }
}

// A random sequence of operations against std::set, the invariant and both
// heights checked after every step.
TEST(BST, AgreesWithStdSetOnRandomOperations) {
    for (const std::uint64_t seed : {1u, 2u, 3u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        seedRandom(seed);
        BST tree;
        std::set<Date> oracle;
        for (int step = 0; step < 3000; ++step) {
            // A small range of years makes removals and duplicates frequent.
            const Date d{nextRandom() % 8, nextRandom() % 12 + 1, nextRandom() % 28 + 1};
            switch (nextRandom() % 4) {
                case 0:
                    tree.remove(d);
                    oracle.erase(d);
                    break;
                case 1:
                    ASSERT_EQ(tree.contains(d), oracle.count(d) == 1);
                    break;
                default:
                    tree.insert(d);
                    oracle.insert(d);
            }
            ASSERT_TRUE(isBST(tree.root(), nullptr, nullptr));
            ASSERT_EQ(tree.size(), oracle.size());
            if (step % 100 == 0) {
                ASSERT_EQ(tree.height(), tree.recomputingHeight());
            }
        }
        std::ostringstream listed, expected;
        tree.listInOrder(listed);
        for (const Date& d : oracle) {
            writeToConsole(d, expected);
            expected << ' ';
        }
        expected << '\n';
        EXPECT_EQ(listed.str(), expected.str());
        EXPECT_GT(oracle.size(), 300u);
    }
}

// The tree as it was first written, a node on the heap for each date, to
// hold the store's shapes to: the same descents, the same predecessor.
struct PlainNode {
    Date date;
    std::unique_ptr<PlainNode> left, right;
};

struct PlainTree {
    std::unique_ptr<PlainNode> root;

    std::unique_ptr<PlainNode>* find(const Date& d) {
        auto* link = &root;
        while (*link && (*link)->date != d) {
            link = d < (*link)->date ? &(*link)->left : &(*link)->right;
        }
        return link;
    }
    void insert(const Date& d) {
        auto* link = find(d);
        if (!*link) {
            *link = std::make_unique<PlainNode>(PlainNode{d, nullptr, nullptr});
        }
    }
    void remove(const Date& d) {
        auto* link = find(d);
        if (!*link) {
            return;
        }
        PlainNode& node = **link;
        if (!node.left || !node.right) {
            *link = std::move(node.left ? node.left : node.right);
            return;
        }
        auto* predecessor = &node.left;
        while ((*predecessor)->right) {
            predecessor = &(*predecessor)->right;
        }
        node.date = (*predecessor)->date;
        *predecessor = std::move((*predecessor)->left);
    }
    // Unlinks before releasing, so that a chain's destructors do not nest.
    ~PlainTree() {
        std::vector<std::unique_ptr<PlainNode>> pending;
        pending.push_back(std::move(root));
        while (!pending.empty()) {
            std::unique_ptr<PlainNode> node = std::move(pending.back());
            pending.pop_back();
            if (node) {
                pending.push_back(std::move(node->left));
                pending.push_back(std::move(node->right));
            }
        }
    }
};

// Both trees walked in pre-order, empty links included: equal sequences
// are equal shapes.
template <class Node, class Children>
void preOrder(const Node* root, std::vector<Date>& out, Children children) {
    static const Date none{0, 0, 0};
    std::vector<const Node*> pending{root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        out.push_back(node == nullptr ? none : node->date);
        if (node != nullptr) {
            const auto [left, right] = children(*node);
            pending.push_back(right);
            pending.push_back(left);
        }
    }
}

bool sameShape(const BST& tree, const PlainTree& plain) {
    std::vector<Date> a, b;
    preOrder(tree.root(), a, [](const TreeNode& n) { return std::pair(n.left.get(), n.right.get()); });
    preOrder(plain.root.get(), b, [](const PlainNode& n) { return std::pair(n.left.get(), n.right.get()); });
    return a == b;
}

// Random and adversarial sequences, the shapes compared after every step
// while the trees are small and after each phase when they are large; the
// store grows and moves, and empties and starts again, on the way.
TEST(BST, ShapesAreThoseOfThePlainTree) {
    struct Step {
        bool insert;
        Date date;
    };
    const auto ascending = [](int count, bool insert) {
        std::vector<Step> steps;
        for (int i = 1; i <= count; ++i) steps.push_back({insert, Date{i, 1, 1}});
        return steps;
    };
    const auto zigzag = [](int count) {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i) steps.push_back({true, Date{i % 2 == 0 ? i : -i, 1, 1}});
        return steps;
    };
    const auto randomSteps = [](int count, std::int32_t years, std::uint64_t seed) {
        seedRandom(seed);
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i) {
            steps.push_back({nextRandom() % 3 != 0, Date{nextRandom() % years, nextRandom() % 12 + 1, nextRandom() % 28 + 1}});
        }
        return steps;
    };
    // Removing from the top of a tree with two children again and again.
    const auto rootRemovals = [](int count) {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i) steps.push_back({true, Date{(i * 7919) % count, 1, 1}});
        for (int i = 0; i < count; ++i) steps.push_back({false, Date{(i * 7919) % count, 1, 1}});
        return steps;
    };
    const std::pair<const char*, std::vector<std::vector<Step>>> cases[] = {
        {"random, small", {randomSteps(2000, 4, 1), randomSteps(2000, 4, 2)}},
        {"random, large", {randomSteps(60000, 500, 3), randomSteps(60000, 500, 4)}},
        {"ascending, then removed in order", {ascending(3000, true), ascending(3000, false), ascending(500, true)}},
        {"zigzag", {zigzag(3000)}},
        {"the top removed again and again", {rootRemovals(3000), rootRemovals(100)}},
    };
    for (const auto& [name, phases] : cases) {
        SCOPED_TRACE(name);
        BST tree;
        PlainTree plain;
        for (const std::vector<Step>& phase : phases) {
            for (const Step& step : phase) {
                step.insert ? tree.insert(step.date) : tree.remove(step.date);
                step.insert ? plain.insert(step.date) : plain.remove(step.date);
                if (tree.size() < 100) {
                    ASSERT_TRUE(sameShape(tree, plain));
                }
            }
            ASSERT_TRUE(sameShape(tree, plain));
        }
    }
}

// A tree that cannot get the room it asks for is left as it was, and grows
// on as before.
TEST(BST, RoomRefusedLeavesTheTreeAsItWas) {
    BST tree;
    insertDays(tree, {5, 3, 8, 4});
    EXPECT_THROW(tree.reserve(static_cast<std::size_t>(-1)), std::bad_alloc);
    EXPECT_EQ(shape(tree.root()), "5(3(,4),8)");
    EXPECT_EQ(tree.size(), 4u);
    tree.reserve(1000);
    insertDays(tree, {1, 9});
    EXPECT_EQ(shape(tree.root()), "5(3(1,4),8(,9))");
}

TEST(BST, HeightsAgreeOnRandomTrees) {
    seedRandom(99);
    for (int trial = 0; trial < 20; ++trial) {
        BST tree;
        for (int i = 0; i < 600; ++i) {
            Date d;
            randomize(d);
            tree.insert(d);
        }
        EXPECT_EQ(tree.height(), tree.recomputingHeight());
        EXPECT_GE(tree.height(), 10);
    }
}

// The counts show that the optimised build really makes three evaluations
// per node: were the repeated evaluation merged with the first, a chain would
// cost 2k + 1 evaluations instead of 3·2^k − 2.
TEST(BST, RecomputingHeightMakesThreeEvaluationsPerNode) {
    for (int k = 0; k <= 16; ++k) {
        BST ascending, descending;
        for (int i = 0; i <= k; ++i) {
            ascending.insert(Date{2000 + i, 1, 1});
            descending.insert(Date{2000 - i, 1, 1});
        }
        // Below the root: a chain of k nodes (3·2^k − 2) and an empty link (1).
        const std::uint64_t expected = 3 * (std::uint64_t{1} << k) - 1;
        std::uint64_t evaluations = 0;
        EXPECT_EQ(ascending.recomputingHeight(evaluations), k + 1);
        EXPECT_EQ(evaluations, expected) << "ascending chain of " << k + 1;
        EXPECT_EQ(descending.recomputingHeight(evaluations), k + 1);
        EXPECT_EQ(evaluations, expected) << "descending chain of " << k + 1;
    }
    std::uint64_t evaluations = 1;
    EXPECT_EQ(BST().recomputingHeight(evaluations), 0);
    EXPECT_EQ(evaluations, 0u);
}

void insertMiddleFirst(BST& tree, int low, int high) {
    if (low > high) {
        return;
    }
    const int middle = (low + high) / 2;
    tree.insert(Date{middle, 1, 1});
    insertMiddleFirst(tree, low, middle - 1);
    insertMiddleFirst(tree, middle + 1, high);
}

TEST(BST, RecomputingHeightOnPerfectTrees) {
    std::uint64_t power = 1;  // 3^h
    for (int h = 1; h <= 9; ++h) {
        power *= 3;
        BST tree;
        insertMiddleFirst(tree, 1, (1 << h) - 1);
        // Two perfect subtrees of height h − 1 below the root: 2·(3^h − 1)/2.
        std::uint64_t evaluations = 0;
        EXPECT_EQ(tree.recomputingHeight(evaluations), h);
        EXPECT_EQ(evaluations, power - 1) << "perfect tree of height " << h;
        EXPECT_EQ(tree.height(), h);
    }
}

// On a tie the right side is evaluated again. Chains and perfect trees cost
// the same under either rule, and so does a random tree on average (a tree
// costs under one rule what its mirror image costs under the other); this
// tree does not: the root's subtrees are both of height 3, of other shapes.
TEST(BST, RecomputingHeightEvaluatesTheRightSideAgainOnATie) {
    BST tree;
    for (const int key : {10, 5, 3, 2, 4, 7, 6, 11}) {
        tree.insert(Date{2000, 1, key});
    }
    std::uint64_t evaluations = 0;
    EXPECT_EQ(tree.recomputingHeight(evaluations), 4);
    EXPECT_EQ(evaluations, 38u) << "41 would mean that ties go to the left";
}

// Runs `body` on a thread with a deliberately small stack, so that anything
// recursing once per level of a long chain overflows it and crashes the test.
void onSmallStack(void (*body)()) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* f) -> void* {
                      reinterpret_cast<void (*)()>(f)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

struct ChainReport {
    bool containsLast = false, containsRemoved = true;
    int height = 0, heightAfterRemovals = 0;
    std::size_t listedLines = 0;
    bool emptyAfterClear = false;
} chainReport;

TEST(BST, DeepChainsNeedNoDeepStack) {
    onSmallStack([] {
        const int n = 50000;
        BST tree;
        for (int i = 0; i < n; ++i) {
            tree.insert(Date{i + 1, 1, 1});
        }
        chainReport.containsLast = tree.contains(Date{n, 1, 1});
        chainReport.height = tree.height();
        std::ostringstream out;
        tree.listInOrder(out);
        const std::string text = out.str();
        chainReport.listedLines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        tree.remove(Date{n, 1, 1});      // the deepest leaf
        tree.remove(Date{n / 2, 1, 1});  // a link in the middle
        tree.remove(Date{1, 1, 1});      // the root
        chainReport.containsRemoved = tree.contains(Date{n / 2, 1, 1});
        chainReport.heightAfterRemovals = tree.height();
        tree.clear();
        chainReport.emptyAfterClear = tree.root() == nullptr;

        // A left-leaning chain, released by the destructor.
        BST descending;
        for (int i = 20000; i > 0; --i) {
            descending.insert(Date{i, 1, 1});
        }
        descending.remove(Date{10000, 1, 1});
    });
    EXPECT_TRUE(chainReport.containsLast);
    EXPECT_FALSE(chainReport.containsRemoved);
    EXPECT_EQ(chainReport.height, 50000);
    EXPECT_EQ(chainReport.listedLines, 50001u);
    EXPECT_EQ(chainReport.heightAfterRemovals, 49997);
    EXPECT_TRUE(chainReport.emptyAfterClear);
}

}  // namespace
