#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <numeric>
#include <vector>

#include "study/math/GoodnessOfFit.h"
#include "study/math/HeightLaw.h"
#include "study/sampling/Measurement.h"
#include "study/sampling/SplitHeights.h"
#include "tree/BST.h"

namespace study {

namespace {

// The pruned walk skips only what cannot be taller: the whole tree, walked
// node by node, has the same height; and its pre-order holds each key once
// and builds, by insertion, a BST of that height.
TEST(SplitTree, PrunedWholeAndBuiltHeightsAgree) {
    std::vector<std::int64_t> keys;
    for (const std::int64_t size : {0, 1, 2, 3, 7, 64, 1000, 100'000}) {
        const int trees = size <= 1000 ? 200 : 5;
        for (int t = 0; t < trees; ++t) {
            SCOPED_TRACE(::testing::Message() << "size " << size << ", tree " << t);
            SplitTree split(20261224, size, t);
            const int height = split.height();
            ASSERT_EQ(split.heightOfWholeTree(), height);
            split.preOrder(keys);
            ASSERT_EQ(static_cast<std::int64_t>(keys.size()), size);
            BST tree;
            buildTree(tree, keys);
            ASSERT_EQ(tree.height(), height);
            std::sort(keys.begin(), keys.end());
            for (std::int64_t i = 0; i < size; ++i) {
                ASSERT_EQ(keys[static_cast<std::size_t>(i)], i + 1);
            }
        }
    }
}

// A tree is fixed by the run's seed, its size and its number; the seed
// changes it.
TEST(SplitTree, FixedBySeedSizeAndNumber) {
    std::vector<std::int64_t> a, b;
    SplitTree(3, 5000, 7).preOrder(a);
    SplitTree(3, 5000, 7).preOrder(b);
    EXPECT_EQ(a, b);
    SplitTree(4, 5000, 7).preOrder(b);
    EXPECT_NE(a, b);
    SplitTree(3, 5000, 8).preOrder(b);
    EXPECT_NE(a, b);
}

// The larger side first finds the tallest path soonest, so the pruning
// skips the most: about 0.16 nodes drawn a key at n = 1000 (0.25 when the
// smaller side goes first), on a seeded set of trees.
TEST(SplitTree, PruningDrawsFewNodesPerKey) {
    constexpr std::int64_t size = 1000;
    constexpr int trees = 2000;
    double drawn = 0;
    for (int t = 0; t < trees; ++t) {
        SplitTree split(20261224, size, t);
        split.height();
        drawn += static_cast<double>(split.nodesDrawn());
    }
    const double perKey = drawn / trees / size;
    std::cout << "nodes drawn per key at n = " << size << ": " << perKey << '\n';
    EXPECT_LT(perKey, 0.19);
}

// 20,000 trees a size against the exact law (the test's own chi-square);
// seeded, so the p-values are fixed: a wrong split law shows as p near 0.
TEST(SplitTree, HeightsFollowTheExactLaw) {
    const std::vector<std::int64_t> sizes{3, 10, 100, 1000};
    const std::vector<HeightLaw> laws = exactHeightLaws(sizes);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        HeightCounts counts;
        for (int t = 0; t < 20'000; ++t) {
            const auto h = static_cast<std::size_t>(SplitTree(11, sizes[i], t).height());
            counts.resize(std::max(counts.size(), h + 1));
            ++counts[h];
        }
        const std::optional<GoodnessOfFit> fit = chiSquareTest(counts, laws[i].mass);
        ASSERT_TRUE(fit);
        EXPECT_GT(fit->pValue, 0.001) << "size " << sizes[i] << ": chi2 " << fit->chiSquare << ", df "
                                      << fit->degreesOfFreedom;
    }
}

// Through the measurement: the same counts for one thread or eight, each
// row's first tree checked against its BST, and every tree with verify.
TEST(SplitTree, MeasuredTheSameOnAnyThreads) {
    MeasurementPlan plan;
    plan.sampling = {{1, 2, 50, 3000, 10'000'000}, 16, 1, Keys::Permutation, Method::Split, true};
    plan.seed = 9;
    Progress one, eight;
    const Measurement single = measureHeights(plan, one);
    plan.sampling.threadsPerProcess = 8;
    const Measurement many = measureHeights(plan, eight);
    EXPECT_EQ(single.counts, many.counts);
    EXPECT_EQ(single.counts[1], (HeightCounts{0, 0, 16}));
    // Every tree but those of 10^7 keys, beyond the check's reach.
    EXPECT_EQ(single.treesChecked, 4 * 16);
    EXPECT_EQ(many.treesChecked, 4 * 16);
}

}  // namespace

}  // namespace study
