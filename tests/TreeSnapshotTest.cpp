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
#include "console/Variant.h"
#include "web/program/CommandReport.h"
#include "web/program/TreeSnapshot.h"

namespace web {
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

// The page's text of each date: dateLines split at its line breaks.
std::vector<std::string> pageDates(const TreeSnapshot& s) {
    std::vector<std::string> dates;
    if (!s.dates.empty()) {
        std::istringstream in(dateLines(s.dates) + "\n");
        for (std::string line; std::getline(in, line);) {
            dates.push_back(line);
        }
    }
    return dates;
}

// Each node's children are the nodes whose parent it is, on their side of
// it in key order; the path runs through the marked nodes from the root.
void expectLinks(const TreeSnapshot& s) {
    const auto n = static_cast<std::int32_t>(s.dates.size());
    std::vector<std::int32_t> marked;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        for (const std::int32_t child : {s.lefts[at], s.rights[at]}) {
            if (child >= 0) {
                EXPECT_EQ(s.parents[static_cast<std::size_t>(child)], i) << i;
            }
        }
        const std::int32_t p = s.parents[at];
        if (p < 0) {
            EXPECT_EQ(s.root, i);
        } else {
            EXPECT_EQ((i < p ? s.lefts : s.rights)[static_cast<std::size_t>(p)], i) << i;
        }
        if (s.onPath[at]) {
            marked.push_back(i);
        }
    }
    std::vector<std::int32_t> path = s.path;
    std::sort(path.begin(), path.end());
    EXPECT_EQ(path, marked);
    for (std::size_t k = 0; k < s.path.size(); ++k) {
        EXPECT_EQ(s.depths[static_cast<std::size_t>(s.path[k])], static_cast<std::int32_t>(k) + 1) << k;
    }
    const std::int32_t most = s.doublings.empty() ? 0 : *std::max_element(s.doublings.begin(), s.doublings.end());
    EXPECT_EQ(s.mostDoublings, most);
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
    EXPECT_EQ(pageDates(s), listed(tree));
    expectLinks(s);
    std::vector<int> pathDepths;
    for (std::size_t i = 0; i < s.dates.size(); ++i) {
        const Date& d = s.dates[i];
        EXPECT_EQ(s.depths[i], place.at(d).depth);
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
    EXPECT_EQ(s.path.size(), 20'000U);
    EXPECT_EQ(s.rights[19'998], 19'999);
}

// What the page says of each command: only the letters it describes, in
// either case, carry words and a count.
TEST(CommandReport, EachLetterEitherCase) {
    struct Case {
        char typed;
        char letter;
        bool measuresHeight;
        const char* did;
        std::int32_t dates;
    };
    // The tree holds 7 dates; T's count or E's n is 40.
    const Case cases[] = {
        {'h', 'H', true, "the height of {dates}", 7},  {'H', 'H', true, "the height of {dates}", 7},
        {'t', 'T', false, "{dates} in and out", 40},   {'e', 'E', false, "200 trees of {dates}", 40},
        {'D', 'D', false, "{dates} listed", 7},        {'i', 'I', false, "", 7},
        {'?', '?', false, "", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const CommandReport r = reportOf(c.typed, 7, 40);
        EXPECT_EQ(r.typed, c.typed);
        EXPECT_EQ(r.letter, c.letter);
        EXPECT_EQ(r.measuresHeight, c.measuresHeight);
        EXPECT_EQ(r.did, c.did);
        EXPECT_EQ(r.dates, c.dates);
    }
}

// The summary the page shows is the one each program writes: the fast one's
// first line is its mean of all 200, the slow one's "Average Height: " line
// its mean of the first 20.
TEST(CommandReport, ExperimentSummaryAsTheProgramWritesIt) {
    Heights heights{};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        heights[i] = static_cast<int>(7 + (i * 37) % 11);
    }
    const auto lineOf = [&](const Variant& variant, const std::string& label) {
        std::ostringstream out;
        writeSummary(out, heights, variant.summary);
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(label)) {
                return line.substr(label.size());
            }
        }
        return std::string("(no line)");
    };
    const ExperimentReport fast = experimentReportOf(fastVariant, 1000, heights);
    EXPECT_EQ(fast.summaryTrees, 200U);
    EXPECT_EQ(fast.summaryMean, lineOf(fastVariant, ""));
    const ExperimentReport slow = experimentReportOf(slowVariant, 1000, heights);
    EXPECT_EQ(slow.summaryTrees, 20U);
    EXPECT_EQ(slow.summaryMean, lineOf(slowVariant, "Average Height: "));
    EXPECT_EQ(slow.summarySd, lineOf(slowVariant, "Standard Deviation: "));
    EXPECT_EQ(slow.n, 1000);
}

}  // namespace

}  // namespace web
