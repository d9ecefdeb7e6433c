#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "study/math/Asymptote.h"
#include "study/math/CostLaw.h"
#include "study/math/HeightLaw.h"
#include "study/math/SizeGrid.h"
#include "study/report/Format.h"
#include "study/report/Plots.h"
#include "study/report/Rows.h"
#include "study/report/Table.h"
#include "study/sampling/Measurement.h"
#include "threads/JoinedThreads.h"
#include "tree/BST.h"

namespace study {

namespace {

// One unit of the law's fixed point: each value is rounded to it once a level.
const long double lawUnit = std::ldexp(1.0L, -lawFractionBits);

// P(H_n = h) over all n! insertion orders, by building every tree.
std::vector<long double> bruteForceDistribution(int n) {
    std::vector<std::int64_t> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), std::int64_t{1});
    std::vector<long double> mass(static_cast<std::size_t>(n) + 1, 0.0L);
    long double orders = 0;
    do {
        BST tree;
        buildTree(tree, keys);
        mass[static_cast<std::size_t>(tree.height())] += 1;
        orders += 1;
    } while (std::next_permutation(keys.begin(), keys.end()));
    for (long double& p : mass) {
        p /= orders;
    }
    return mass;
}

TEST(ExactLaw, MatchesEveryInsertionOrderUpToEight) {
    const std::vector<std::int64_t> sizes{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<HeightLaw> laws = exactHeightLaws(sizes);
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const std::vector<long double> expected = bruteForceDistribution(n);
        const HeightLaw& law = laws[static_cast<std::size_t>(n)];
        ASSERT_LE(law.mass.size(), expected.size());
        long double mean = 0;
        long double square = 0;
        for (std::size_t h = 0; h < expected.size(); ++h) {
            const double p = h < law.mass.size() ? law.mass[h] : 0;
            EXPECT_NEAR(p, static_cast<double>(expected[h]), 4 * lawUnit) << "height " << h;
            mean += static_cast<long double>(h) * expected[h];
            square += static_cast<long double>(h * h) * expected[h];
        }
        EXPECT_NEAR(static_cast<double>(law.moments.mean), static_cast<double>(mean), 32 * lawUnit);
        EXPECT_NEAR(static_cast<double>(law.moments.sd), std::sqrt(static_cast<double>(square - mean * mean)), 1e-12);
    }
}

// E[H_n] and sd[H_n] from computations of their own: n = 3 and 10 by
// brute force over every order (exact fractions), n = 100 by the recurrence
// in exact rational arithmetic, n = 1000 and 10,000 by the direct quadratic
// recurrence in 128-bit floating point. The tolerances are a few times the
// differences seen (1.7e-14 at 100, 7.9e-14 at 1000 and 5.8e-13 at 10,000
// in the mean): a law rounded by truncation instead is 7e-13 off at 100.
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
        {3, 8.0L / 3, 4 * lawUnit, 0, 0},
        {10, 6397.0L / 1134, 32 * lawUnit, 0, 0},
        {100, 13.285846442754755965L, 1e-13L, 1.5881151298019224047L, 5e-13L},
        {1000, 22.039506017823964878L, 5e-13L, 1.914745044993343463L, 2e-12L},
        {10000, 31.216590301832785688L, 3e-12L, 2.079060193643554452L, 1e-11L},
    };
    std::vector<std::int64_t> sizes;
    for (const Case& c : cases) {
        sizes.push_back(c.n);
    }
    const std::vector<HeightLaw> laws = exactHeightLaws(sizes);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.n);
        const HeightMoments& m = laws[i].moments;
        EXPECT_LE(std::fabs(m.mean - c.mean), c.meanTolerance) << static_cast<double>(m.mean);
        if (c.sd > 0) {
            EXPECT_LE(std::fabs(m.sd - c.sd), c.sdTolerance) << static_cast<double>(m.sd);
        }
    }
    // Sizes 1 and 2 have a single shape each.
    EXPECT_EQ(laws[0].moments.sd, 0);
    EXPECT_EQ(laws[1].moments.sd, 0);
}

// The plain quadratic recurrence, F_{h+1}(n) = (1/n) sum_k F_h(k) F_h(n-1-k),
// summed in long double (its own error, about 1e-18 per sum, is far inside
// the 1e-12 the fast law is held to). Sizes are shared among threads.
std::vector<long double> directNextLevel(const std::vector<long double>& f) {
    std::vector<long double> next(f.size());
    next[0] = 1;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    auto fill = [&](unsigned offset) {
        for (std::size_t n = 1 + offset; n < f.size(); n += threads) {
            const std::size_t m = n - 1;
            long double sum = 0;
            for (std::size_t k = 0; k < m - k; ++k) {
                sum += f[k] * f[m - k];
            }
            sum *= 2;
            if (m % 2 == 0) {
                sum += f[m / 2] * f[m / 2];
            }
            next[n] = sum / static_cast<long double>(n);
        }
    };
    threads::JoinedThreads workers;
    for (unsigned t = 1; t < threads; ++t) {
        workers.start(fill, t);
    }
    fill(0);
    return next;
}

// Every level the fast sweep makes up to 20,000, against the direct
// recurrence from the same start: each F_h(n) within 2e-13 (the largest
// difference is 8.0e-14; rounding by truncation instead makes it 2.8e-12),
// and E[H_n] and sd[H_n] the same to six decimals at every size.
TEST(ExactLaw, AgreesWithTheDirectRecurrenceUpToTwentyThousand) {
    constexpr std::int64_t top = 20'000;
    std::vector<std::vector<std::uint64_t>> levels;
    sweepHeightLevels(top, [&](int, std::span<const std::uint64_t> f) { levels.emplace_back(f.begin(), f.end()); });

    std::vector<long double> direct(top + 1, 0);
    direct[0] = 1;
    std::vector<long double> first(top + 1, 0), second(top + 1, 0);
    long double worst = 0;
    for (std::size_t h = 0; h < levels.size(); ++h) {
        if (h > 0) {
            direct = directNextLevel(direct);
        }
        for (std::size_t n = 0; n <= static_cast<std::size_t>(top); ++n) {
            const long double fast = std::ldexp(static_cast<long double>(levels[h][n]), -lawFractionBits);
            worst = std::max(worst, std::fabs(fast - direct[n]));
            ASSERT_LE(std::fabs(fast - direct[n]), 2e-13L) << "F_" << h << "(" << n << ")";
            first[n] += 1 - direct[n];
            second[n] += static_cast<long double>(2 * h + 1) * (1 - direct[n]);
        }
    }
    std::cout << "largest difference from the direct recurrence: " << static_cast<double>(worst) << '\n';

    std::vector<std::int64_t> sizes(top + 1);
    std::iota(sizes.begin(), sizes.end(), std::int64_t{0});
    const std::vector<HeightLaw> laws = exactHeightLaws(sizes);
    const auto sixDecimals = [](double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", x);
        return std::string(text);
    };
    for (std::size_t n = 0; n <= static_cast<std::size_t>(top); ++n) {
        const long double sd = std::sqrt(std::max(0.0L, second[n] - first[n] * first[n]));
        ASSERT_EQ(sixDecimals(static_cast<double>(laws[n].moments.mean)), sixDecimals(static_cast<double>(first[n])))
            << n;
        ASSERT_EQ(sixDecimals(static_cast<double>(laws[n].moments.sd)), sixDecimals(static_cast<double>(sd))) << n;
    }
}

// The products are exact, so a size's law is the same in a run of any
// largest size.
TEST(ExactLaw, SmallSizesDoNotDependOnTheLargest) {
    std::vector<std::vector<std::uint64_t>> small;
    sweepHeightLevels(2'000, [&](int, std::span<const std::uint64_t> f) { small.emplace_back(f.begin(), f.end()); });
    std::size_t h = 0;
    sweepHeightLevels(50'000, [&](int level, std::span<const std::uint64_t> f) {
        if (h < small.size()) {
            ASSERT_EQ(static_cast<std::size_t>(level), h);
            for (std::size_t n = 0; n < small[h].size(); ++n) {
                ASSERT_EQ(f[n], small[h][n]) << "F_" << h << "(" << n << ")";
            }
        }
        ++h;
    });
    EXPECT_GT(h, small.size());
}

// Expected counts 0.1, 0.4, 30, 40, 25, 4 and 0.5 for 100 trees: the low
// tail joins the first full cell, the high tail (4.5) the one before it.
TEST(ChiSquare, TailsArePooledIntoCellsOfFiveExpected) {
    const std::vector<double> mass{0.001, 0.004, 0.3, 0.4, 0.25, 0.04, 0.005};
    EXPECT_EQ(pooledCells(mass, 100), (std::vector<std::size_t>{0, 3, 4}));
    EXPECT_EQ(pooledCells(mass, 16.8), (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(pooledCells(mass, 4), (std::vector<std::size_t>{0}));
    // A cell closes at exactly 5 expected.
    EXPECT_EQ(pooledCells({0.5, 0.5}, 10), (std::vector<std::size_t>{0, 1}));
    // Four keys, 12 trees: heights 3 and 4 expect 8 and 4, so the short last
    // cell joins the first and there is nothing to test.
    const std::vector<double> four{0, 0, 0, 2.0 / 3, 1.0 / 3};
    EXPECT_EQ(pooledCells(four, 12), (std::vector<std::size_t>{0}));
    EXPECT_FALSE(chiSquareTest({0, 0, 0, 9, 3}, four));

    // Cells hold 30.5, 40 and 29.5 expected; a height beyond the law's last
    // (9) counts in the last cell.
    const std::vector<std::int64_t> counts{0, 1, 30, 38, 25, 4, 1, 0, 0, 1};
    const std::optional<GoodnessOfFit> fit = chiSquareTest(counts, mass);
    ASSERT_TRUE(fit);
    const double chi = 0.5 * 0.5 / 30.5 + 2.0 * 2.0 / 40 + 1.5 * 1.5 / 29.5;
    EXPECT_NEAR(fit->chiSquare, chi, 1e-12);
    EXPECT_EQ(fit->degreesOfFreedom, 2);
    // With two degrees of freedom the tail is exp(-x/2).
    EXPECT_NEAR(fit->pValue, std::exp(-chi / 2), 1e-12);

    // One degree: the tail is erfc(sqrt(x/2)).
    const std::optional<GoodnessOfFit> coin = chiSquareTest({0, 0, 60, 40}, {0, 0, 0.5, 0.5});
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->degreesOfFreedom, 1);
    EXPECT_NEAR(coin->chiSquare, 4.0, 1e-12);
    EXPECT_NEAR(coin->pValue, std::erfc(std::sqrt(2.0)), 1e-12);

    EXPECT_FALSE(chiSquareTest({0, 0, 3}, {0, 0, 1}));
}

// Permutation mode: every key once, in an order that differs by seed.
TEST(DrawKeys, PermutationHoldsEveryKeyOnce) {
    std::vector<Date> keys;
    std::vector<Date> other;
    RandomEngine engine(3);
    drawKeys(Keys::Permutation, 1000, engine, keys);
    drawKeys(Keys::Permutation, 1000, engine, other);
    EXPECT_NE(keys, other);
    std::sort(keys.begin(), keys.end());
    for (std::int32_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(keys[static_cast<std::size_t>(i)], (Date{i + 1, 1, 1}));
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

MeasurementPlan planOf(const std::vector<std::int64_t>& sizes, std::int64_t trees, std::uint64_t seed,
                       unsigned threads, Keys keys = Keys::Dates) {
    MeasurementPlan plan;
    plan.sampling.sizes = sizes;
    plan.sampling.treesPerSize = trees;
    plan.sampling.threadsPerProcess = threads;
    plan.sampling.keys = keys;
    plan.seed = seed;
    return plan;
}

std::string tableFor(const std::vector<std::int64_t>& sizes, std::int64_t trees, std::uint64_t seed,
                     unsigned threads) {
    Progress progress;
    MeasurementPlan plan = planOf(sizes, trees, seed, threads);
    plan.cost = planCostMeasurement(sizes, trees, 300);  // the slow height's cost on the rows up to 300
    const Measurement measurement = measureHeights(plan, progress);
    EXPECT_EQ(progress.treesDone.load(), static_cast<std::int64_t>(sizes.size()) * trees);
    const std::vector<Row> rows =
        summarizeRows(sizes, measurement, exactHeightLawTable(sizes), plan.cost->upTo, expectedCosts(300));
    std::ostringstream out;
    writeTable(out, rows);
    writeCsv(out, rows, {seed, Keys::Dates, Method::Passes, "test"});
    return out.str();
}

TEST(MeasureHeights, SameSeedSameTableWithOneThreadOrEight) {
    const std::vector<std::int64_t> sizes{1, 2, 10, 300, 2000};
    const std::string one = tableFor(sizes, 200, 20261222, 1);
    EXPECT_EQ(one, tableFor(sizes, 200, 20261222, 8));
    EXPECT_NE(one, tableFor(sizes, 200, 20261223, 8));
}

// The cost sums are those of the trees themselves, rebuilt here one by one
// from their seeds, in both key models.
TEST(MeasureHeights, CostsAreThoseOfEachTreeBuilt) {
    constexpr std::int64_t trees = 40;
    const std::vector<std::int64_t> sizes{0, 1, 7, 60, 61};
    for (const Keys keys : {Keys::Dates, Keys::Permutation}) {
        Progress progress;
        MeasurementPlan plan = planOf(sizes, trees, 99, 3, keys);
        plan.cost = planCostMeasurement(sizes, trees, 60);
        const Measurement measurement = measureHeights(plan, progress);
        const auto& counts = measurement.counts;
        ASSERT_EQ(measurement.costs.size(), sizes.size());
        for (std::size_t row = 0; row < sizes.size(); ++row) {
            SCOPED_TRACE(sizes[row]);
            CostSums expected;
            if (plan.costed(sizes[row])) {
                expected.evaluations.assign(counts[row].size(), 0);
                expected.squares.assign(counts[row].size(), 0);
                for (std::int64_t t = 0; t < trees; ++t) {
                    RandomEngine engine(treeSeed(99, sizes[row], t));
                    std::vector<Date> drawn;
                    drawKeys(keys, sizes[row], engine, drawn);
                    BST tree;
                    buildTree(tree, drawn);
                    std::uint64_t evaluations = 0;
                    const auto h = static_cast<std::size_t>(tree.recomputingHeight(evaluations));
                    expected.evaluations[h] += evaluations;
                    expected.squares[h] += UInt128{evaluations} * evaluations;
                }
            }
            EXPECT_TRUE(measurement.costs[row].evaluations == expected.evaluations);
            EXPECT_TRUE(measurement.costs[row].squares == expected.squares);
        }
    }
}

// A job's processes each measure their share of the trees; the shares add
// up to the whole run's counts and cost sums for any number of parts, more
// parts than trees included, with the passes and with splitting.
TEST(MeasureHeights, SharesAddUpToTheWholeRun) {
    for (const auto& [keys, method] : {std::pair{Keys::Dates, Method::Passes},
                                      std::pair{Keys::Permutation, Method::Split}}) {
        MeasurementPlan plan = planOf({1, 7, 60, 500}, 7, 5, 2, keys);
        plan.sampling.method = method;
        plan.cost = planCostMeasurement(plan.sampling.sizes, 7, 60);
        Progress whole;
        const Measurement expected = measureHeights(plan, whole);
        for (const std::int64_t parts : {2, 3, 8}) {
            SCOPED_TRACE(parts);
            Measurement sum;
            std::int64_t treesDone = 0;
            for (std::int64_t part = 0; part < parts; ++part) {
                plan.share = {part, parts};
                Progress progress;
                const Measurement share = measureHeights(plan, progress);
                treesDone += progress.treesDone;
                addInto(sum, share);
            }
            plan.share = {};
            EXPECT_EQ(treesDone, whole.treesDone);
            EXPECT_EQ(sum.counts, expected.counts);
            for (std::size_t row = 0; row < plan.sampling.sizes.size(); ++row) {
                EXPECT_TRUE(sum.costs[row].evaluations == expected.costs[row].evaluations);
                EXPECT_TRUE(sum.costs[row].squares == expected.costs[row].squares);
            }
        }
    }
}

// 200 trees: 190 of height 3 costing 10 each, 8 of height 5 costing 100 and
// 2 of height 9 costing 1000. The tallest 1% are the two of height 9.
TEST(SummarizeCosts, FiguresOfAKnownSetOfCosts) {
    HeightCounts counts{0, 0, 0, 190, 0, 8, 0, 0, 0, 2};
    CostSums sums;
    sums.evaluations = {0, 0, 0, 1900, 0, 800, 0, 0, 0, 2000};
    sums.squares = {0, 0, 0, 19000, 0, 80000, 0, 0, 0, 2000000};
    const CostFigures c = summarizeCosts(counts, sums, 20);
    EXPECT_DOUBLE_EQ(c.mean, 23.5);
    const double variance = (2099000 - 200 * 23.5 * 23.5) / 199;
    EXPECT_DOUBLE_EQ(c.se, std::sqrt(variance / 200));
    EXPECT_DOUBLE_EQ(c.topShare, 2000.0 / 4700);
    EXPECT_EQ(c.exact, 20);
    // Three trees of 300: the 1% is one tree, half of the tallest height's two.
    counts = {0, 0, 0, 297, 0, 0, 0, 0, 0, 3};
    sums.evaluations = {0, 0, 0, 2970, 0, 0, 0, 0, 0, 3000};
    sums.squares = {0, 0, 0, 29700, 0, 0, 0, 0, 0, 3000000};
    EXPECT_DOUBLE_EQ(summarizeCosts(counts, sums, 20).topShare, 3000.0 / 5970);

    std::vector<Row> rows(3);
    rows[0].size = 10;
    rows[0].cost = CostFigures{.exact = 100};
    rows[1].size = 20;  // no cost: skipped
    rows[2].size = 100;
    rows[2].cost = CostFigures{.exact = 100'000};
    addCostExponents(rows);
    EXPECT_TRUE(std::isnan(rows[0].cost->exponent));
    EXPECT_DOUBLE_EQ(rows[2].cost->exponent, 3);
}

// What a caller's tick throws (the Python module's Ctrl-C) ends the
// measurement soon: the workers stop after their tree, not after the run.
TEST(MeasureHeights, ATickThatThrowsStopsTheWorkers) {
    struct Interrupted {};
    constexpr std::int64_t trees = 100'000;  // tens of seconds in all
    Progress progress;
    EXPECT_THROW(measureHeights(planOf({10'000}, trees, 1, 2), progress, [] { throw Interrupted{}; }), Interrupted);
    EXPECT_LT(progress.treesDone.load(), trees / 2);
}

TEST(MeasureHeights, MeansAgreeWithTheExactLaw) {
    // Four standard errors of a mean of 200 heights of size 1000, around
    // E[H_1000] (sd[H_1000] = 1.9147, both from ExactLaw.KnownValues).
    const double bound = 4 * 1.9147 / std::sqrt(200.0);
    for (const std::uint64_t seed : {1, 2, 3, 4, 5}) {
        Progress progress;
        const Measurement measurement = measureHeights(planOf({1000}, 200, seed, 4), progress);
        const Row row = summarizeRow(1000, measurement.counts[0], nullptr);
        EXPECT_EQ(row.trees, 200);
        EXPECT_LE(std::fabs(row.mean - 22.0395), bound) << "seed " << seed << ", mean " << row.mean;
    }
}

TEST(SummarizeRow, FiguresOfAKnownSetOfHeights) {
    // Eight trees of height 1 and one of 5: mean 13/9, variance 1152/729.
    // The tall one lies sqrt(8) = 2.83 deviations out: outside 2, inside 3.
    const HeightLaw law{{1.5L, 0.5L}, {}};
    const Row row = summarizeRow(50, HeightCounts{0, 8, 0, 0, 0, 1}, &law);
    EXPECT_EQ(row.trees, 9);
    EXPECT_DOUBLE_EQ(row.mean, 13.0 / 9);
    EXPECT_DOUBLE_EQ(row.sd, std::sqrt(1152.0 / 729));
    EXPECT_EQ(row.min, 1);
    EXPECT_EQ(row.max, 5);
    EXPECT_DOUBLE_EQ(row.within2, 8.0 / 9);
    EXPECT_DOUBLE_EQ(row.within3, 1.0);
    EXPECT_DOUBLE_EQ(row.z, -1.0 / 3);
    EXPECT_DOUBLE_EQ(row.asymptote, reedAlpha * std::log(50.0) - reedBeta * std::log(std::log(50.0)));
    // The sample variance, 1152/81 over 8, for the mean's standard error.
    const double se = std::sqrt(1152.0 / 81 / 8 / 9);
    EXPECT_DOUBLE_EQ(row.se, se);
    EXPECT_DOUBLE_EQ(row.offset, 13.0 / 9 - row.asymptote);

    // The offset plot draws it with its 95% interval: 1.96 standard errors.
    std::ostringstream script;
    writeOffsetPlotScript(script, PlotFrame{}, {row}, HeightLawTable{});
    std::ostringstream point;
    point << "\n50 " << csvNumber(row.offset) << ' ' << csvNumber(1.96 * se) << '\n';
    EXPECT_NE(script.str().find("$measured << EOD" + point.str()), std::string::npos) << script.str();
}

TEST(SummarizeRow, SizesWithOneShapeHaveNoSpread) {
    // Two draws of the same date leave a tree of one node, below the law's
    // only height for two dates.
    const HeightLaw two{{2, 0}, {0, 0, 1}};
    const HeightLaw one{{1, 0}, {0, 1}};
    EXPECT_EQ(summarizeRow(2, HeightCounts{0, 0, 7}, &two).z, 0);
    EXPECT_EQ(summarizeRow(2, HeightCounts{0, 1, 6}, &two).z, -INFINITY);
    EXPECT_TRUE(std::isnan(summarizeRow(1, HeightCounts{0, 3}, &one).asymptote));
    // One height: no cells to compare, and every tree within 2 and 3 sd.
    const Row same = summarizeRow(2, HeightCounts{0, 0, 7}, &two);
    EXPECT_FALSE(same.fit);
    EXPECT_EQ(same.within2, 1);
    EXPECT_EQ(same.within3, 1);
}

// Only a size beyond the law's reach says so; one whose law was skipped
// leaves its columns blank.
TEST(WriteTable, SaysWhereTheLawIsOutOfReach) {
    std::ostringstream beyond, skipped;
    writeTable(beyond, {summarizeRow(exactLawLimit + 1, HeightCounts{0, 0, 3}, nullptr)});
    writeTable(skipped, {summarizeRow(exactLawLimit, HeightCounts{0, 0, 3}, nullptr)});
    EXPECT_NE(beyond.str().find("exact law not computed"), std::string::npos) << beyond.str();
    EXPECT_EQ(skipped.str().find("exact law"), std::string::npos) << skipped.str();
}

// The plots' curves: both ends, the sizes asked for, nothing outside.
TEST(CurveSizes, FromTheFirstSizeToTheLastWithTheExtras) {
    const std::vector<std::int64_t> curve = curveSizes(10, 100000, {7, 10, 333, 100000, 200000});
    EXPECT_EQ(curve.front(), 10);
    EXPECT_EQ(curve.back(), 100000);
    EXPECT_LE(curve.size(), 302U);
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
    EXPECT_TRUE(std::adjacent_find(curve.begin(), curve.end()) == curve.end());
    EXPECT_TRUE(std::binary_search(curve.begin(), curve.end(), 333));
    EXPECT_EQ(curveSizes(5, 5, {5, 6}), std::vector<std::int64_t>{5});
    EXPECT_EQ(curveSizes(1, 2, {}), (std::vector<std::int64_t>{1, 2}));
    EXPECT_TRUE(curveSizes(6, 5, {5}).empty());
}

// Every row within the law's reach gets its law, with or without each plot;
// the height plot adds its curve's points, the cost plot its own.
TEST(LawSizesWanted, EveryRowWithinReachWhateverThePlots) {
    const std::vector<std::int64_t> sizes{10, 100, 100'000, exactLawLimit, exactLawLimit + 1};
    const std::vector<std::int64_t> costRows{10, 100};
    for (const bool heightPlot : {false, true}) {
        for (const bool costPlot : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "height plot " << heightPlot << ", cost plot " << costPlot);
            const std::vector<std::int64_t> wanted =
                lawSizesWanted(sizes, heightPlot, costPlot ? costRows : std::vector<std::int64_t>{});
            for (const std::int64_t n : sizes) {
                EXPECT_EQ(std::binary_search(wanted.begin(), wanted.end(), n), n <= exactLawLimit) << n;
            }
            EXPECT_EQ(std::binary_search(wanted.begin(), wanted.end(), 11), heightPlot || costPlot);
            EXPECT_EQ(std::any_of(wanted.begin(), wanted.end(),
                                  [](std::int64_t n) { return n > 100'000 && n < exactLawLimit; }),
                      heightPlot);
        }
    }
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
        EXPECT_EQ(sizesPerDecade(c.from, c.to, c.perDecade), c.sizes) << c.from << ".." << c.to;
    }
}

}  // namespace

}  // namespace study
