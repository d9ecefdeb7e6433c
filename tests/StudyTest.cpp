#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>
#include <vector>

#include "study/HeightLaw.h"
#include "study/Study.h"
#include "tree/BST.h"

namespace {

// P(H_n = h) over all n! insertion orders, by building every tree.
std::vector<long double> bruteForceDistribution(int n) {
    std::vector<int> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), 1);
    std::vector<long double> mass(static_cast<std::size_t>(n) + 1, 0.0L);
    long double orders = 0;
    do {
        BST tree;
        for (const int key : keys) {
            tree.insert(Date{key, 1, 1});
        }
        mass[static_cast<std::size_t>(tree.height())] += 1;
        orders += 1;
    } while (std::next_permutation(keys.begin(), keys.end()));
    for (long double& p : mass) {
        p /= orders;
    }
    return mass;
}

TEST(ExactLaw, MatchesEveryInsertionOrderUpToEight) {
    const std::vector<HeightMoments> moments = exactHeightMoments(8);
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const std::vector<long double> expected = bruteForceDistribution(n);
        const std::vector<long double> law = exactHeightDistribution(n);
        ASSERT_EQ(law.size(), expected.size());
        long double mean = 0;
        long double square = 0;
        for (std::size_t h = 0; h < law.size(); ++h) {
            EXPECT_NEAR(static_cast<double>(law[h]), static_cast<double>(expected[h]), 1e-16) << "height " << h;
            mean += static_cast<long double>(h) * expected[h];
            square += static_cast<long double>(h * h) * expected[h];
        }
        EXPECT_NEAR(static_cast<double>(moments[static_cast<std::size_t>(n)].mean), static_cast<double>(mean), 1e-15);
        EXPECT_NEAR(static_cast<double>(moments[static_cast<std::size_t>(n)].sd),
                    std::sqrt(static_cast<double>(square - mean * mean)), 1e-12);
    }
}

TEST(ExactLaw, KnownValues) {
    struct Case {
        std::int64_t n;
        long double mean;
        long double meanTolerance;
        long double sd;  // 0: not checked
        long double sdTolerance;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0},
        {2, 2, 0, 0, 0},
        {3, 8.0L / 3, 1e-18L, 0, 0},
        {10, 6397.0L / 1134, 1e-17L, 0, 0},
        {100, 13.285846442755L, 1e-12L, 0, 0},
        {1000, 22.039506L, 1e-6L, 1.914745L, 1e-6L},
        {10000, 31.216590L, 1e-6L, 2.079060L, 1e-6L},
    };
    const std::vector<HeightMoments> moments = exactHeightMoments(exactSizeLimit, 4);
    ASSERT_EQ(moments.size(), static_cast<std::size_t>(exactSizeLimit) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const HeightMoments& m = moments[static_cast<std::size_t>(c.n)];
        EXPECT_LE(std::fabs(m.mean - c.mean), c.meanTolerance) << static_cast<double>(m.mean);
        if (c.sd > 0) {
            EXPECT_LE(std::fabs(m.sd - c.sd), c.sdTolerance) << static_cast<double>(m.sd);
        }
    }
    // Sizes 1 and 2 have a single shape each.
    EXPECT_EQ(moments[1].sd, 0);
    EXPECT_EQ(moments[2].sd, 0);
}

TEST(ExactLaw, SameFiguresWhateverTheThreadCount) {
    const auto one = exactHeightMoments(4000, 1);
    const auto several = exactHeightMoments(4000, 7);
    ASSERT_EQ(one.size(), several.size());
    for (std::size_t n = 0; n < one.size(); ++n) {
        ASSERT_EQ(one[n].mean, several[n].mean) << n;
        ASSERT_EQ(one[n].sd, several[n].sd) << n;
    }
}

TEST(RandomDates, AnEngineOfOnesOwnDrawsAsTheProgramsDo) {
    for (const std::uint64_t seed : {0ULL, 1ULL, 0x9e3779b97f4a7c15ULL}) {
        RandomEngine engine(seed);
        seedRandom(seed);
        for (int i = 0; i < 1000; ++i) {
            Date own;
            Date shared;
            randomize(own, engine);
            randomize(shared);
            ASSERT_EQ(own, shared) << "seed " << seed << ", date " << i;
        }
    }
}

std::string tableFor(const std::vector<std::int64_t>& sizes, std::int64_t trees, std::uint64_t seed,
                     unsigned threads) {
    Progress progress;
    const auto counts = measureHeights(sizes, trees, seed, threads, progress);
    EXPECT_EQ(progress.treesDone.load(), static_cast<std::int64_t>(sizes.size()) * trees);
    const auto exact = exactHeightMoments(sizes.back());
    std::vector<Row> rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        rows.push_back(summarizeRow(sizes[i], counts[i], exact[static_cast<std::size_t>(sizes[i])]));
    }
    std::ostringstream out;
    writeTable(out, rows);
    writeCsv(out, rows, seed);
    return out.str();
}

TEST(MeasureHeights, SameSeedSameTableWithOneThreadOrEight) {
    const std::vector<std::int64_t> sizes{1, 2, 10, 300, 2000};
    const std::string one = tableFor(sizes, 200, 20261222, 1);
    EXPECT_EQ(one, tableFor(sizes, 200, 20261222, 8));
    EXPECT_NE(one, tableFor(sizes, 200, 20261223, 8));
}

TEST(MeasureHeights, MeansAgreeWithTheExactLaw) {
    // Four standard errors of a mean of 200 heights of size 1000.
    const double bound = 4 * 1.9147 / std::sqrt(200.0);
    for (const std::uint64_t seed : {1, 2, 3, 4, 5}) {
        Progress progress;
        const auto counts = measureHeights({1000}, 200, seed, 4, progress);
        const Row row = summarizeRow(1000, counts[0], std::nullopt);
        EXPECT_EQ(row.trees, 200);
        EXPECT_LE(std::fabs(row.mean - 22.0395), bound) << "seed " << seed << ", mean " << row.mean;
    }
}

TEST(SummarizeRow, FiguresOfAKnownSetOfHeights) {
    // Eight trees of height 1 and one of 5: mean 13/9, variance 1152/729.
    // The tall one lies sqrt(8) = 2.83 deviations out: outside 2, inside 3.
    const Row row = summarizeRow(50, HeightCounts{0, 8, 0, 0, 0, 1}, HeightMoments{1.5L, 0.5L});
    EXPECT_EQ(row.trees, 9);
    EXPECT_DOUBLE_EQ(row.mean, 13.0 / 9);
    EXPECT_DOUBLE_EQ(row.sd, std::sqrt(1152.0 / 729));
    EXPECT_EQ(row.min, 1);
    EXPECT_EQ(row.max, 5);
    EXPECT_DOUBLE_EQ(row.within2, 8.0 / 9);
    EXPECT_DOUBLE_EQ(row.within3, 1.0);
    EXPECT_DOUBLE_EQ(row.z, -1.0 / 3);
    EXPECT_DOUBLE_EQ(row.asymptote, reedAlpha * std::log(50.0) - reedBeta * std::log(std::log(50.0)));
}

TEST(SummarizeRow, SizesWithOneShapeHaveNoSpread) {
    // Two draws of the same date leave a tree of one node, below the law's
    // only height for two dates.
    EXPECT_EQ(summarizeRow(2, HeightCounts{0, 0, 7}, HeightMoments{2, 0}).z, 0);
    EXPECT_EQ(summarizeRow(2, HeightCounts{0, 1, 6}, HeightMoments{2, 0}).z, -INFINITY);
    EXPECT_TRUE(std::isnan(summarizeRow(1, HeightCounts{0, 3}, HeightMoments{1, 0}).asymptote));
}

TEST(LogSpacedSizes, GridFromTheFirstSizeUpToTheLast) {
    struct Case {
        std::int64_t from, to;
        int perDecade;
        std::vector<std::int64_t> sizes;
    };
    const Case cases[] = {
        {10, 1'000'000, 3, {10, 22, 46, 100, 215, 464, 1000, 2154, 4642, 10000, 21544, 46416, 100000, 215443,
                            464159, 1000000}},
        {1, 10, 10, {1, 2, 3, 4, 5, 6, 8, 10}},
        {5, 7, 3, {5}},
        {7, 7, 1, {7}},
        {3, 299, 1, {3, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(logSpacedSizes(c.from, c.to, c.perDecade), c.sizes) << c.from << ".." << c.to;
    }
}

}  // namespace
