#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <numeric>
#include <vector>

#include "study/math/CostLaw.h"
#include "study/math/Failure.h"
#include "study/sampling/Keys.h"
#include "tree/BST.h"

namespace study {

namespace {

// The sum of recomputingHeight's evaluations over all n! insertion orders,
// by building every tree; the ascending order, the only chain leaning right,
// checked against its formula on the way.
std::uint64_t totalCostOfEveryOrder(int n) {
    std::vector<std::int64_t> keys(static_cast<std::size_t>(n));
    std::iota(keys.begin(), keys.end(), std::int64_t{1});
    std::uint64_t total = 0;
    bool first = true;
    do {
        BST tree;
        buildTree(tree, keys);
        std::uint64_t evaluations = 0;
        tree.recomputingHeight(evaluations);
        if (first && n > 0) {
            // A chain of n - 1 below the root and an empty link.
            EXPECT_EQ(evaluations, 3 * (std::uint64_t{1} << (n - 1)) - 1) << "chain of " << n;
            first = false;
        }
        total += evaluations;
    } while (std::next_permutation(keys.begin(), keys.end()));
    return total;
}

TEST(CostLaw, MatchesEveryInsertionOrderUpToEight) {
    const std::vector<double> costs = expectedCosts(8);
    // E[C_n] as fractions, for the sizes where they are known.
    const std::pair<std::uint64_t, std::uint64_t> known[] = {{0, 1},   {2, 1},   {5, 1},     {10, 1},
                                                             {17, 1},  {133, 5}, {389, 10}, {1142, 21}};
    double orders = 1;  // n!
    for (int n = 0; n <= 8; ++n) {
        SCOPED_TRACE(n);
        orders *= std::max(n, 1);
        const double brute = static_cast<double>(totalCostOfEveryOrder(n)) / orders;
        EXPECT_NEAR(costs[static_cast<std::size_t>(n)], brute, 1e-13 * brute);
        if (n < static_cast<int>(std::size(known))) {
            const auto [numerator, denominator] = known[n];
            EXPECT_NEAR(brute, static_cast<double>(numerator) / static_cast<double>(denominator), 1e-12);
        }
    }
}

// The plain recurrence over the joint law of a subtree's height and cost:
// for each root rank and each pair of subtree heights (a, b), the mass
// P(a) P(b) and the cost 1 + e(L) + e(R) + e(the taller, R on a tie).
// Cubic in n (times the heights squared); long double.
std::vector<long double> jointRecurrenceCosts(int top) {
    std::vector<std::vector<long double>> mass{{1.0L}}, cost{{1.0L}};  // [n][h]: P(H = h), E[e 1{H = h}]
    for (int n = 1; n <= top; ++n) {
        std::vector<long double> p(static_cast<std::size_t>(n) + 1, 0), e(static_cast<std::size_t>(n) + 1, 0);
        for (int k = 1; k <= n; ++k) {
            const auto& pl = mass[static_cast<std::size_t>(k - 1)];
            const auto& el = cost[static_cast<std::size_t>(k - 1)];
            const auto& pr = mass[static_cast<std::size_t>(n - k)];
            const auto& er = cost[static_cast<std::size_t>(n - k)];
            for (std::size_t a = 0; a < pl.size(); ++a) {
                for (std::size_t b = 0; b < pr.size(); ++b) {
                    const long double both = pl[a] * pr[b];
                    if (both == 0) {
                        continue;
                    }
                    const std::size_t h = 1 + std::max(a, b);
                    const long double left = el[a] * pr[b];
                    const long double right = pl[a] * er[b];
                    p[h] += both / n;
                    e[h] += (both + left + right + (a > b ? left : right)) / n;
                }
            }
        }
        mass.push_back(p);
        cost.push_back(e);
    }
    std::vector<long double> whole(static_cast<std::size_t>(top) + 1, 0);
    long double sum = 0;  // of E[e_k] for k < n
    for (int n = 1; n <= top; ++n) {
        const auto& e = cost[static_cast<std::size_t>(n - 1)];
        sum += std::accumulate(e.begin(), e.end(), 0.0L);
        whole[static_cast<std::size_t>(n)] = 2 * sum / n;
    }
    return whole;
}

// The level-by-level sweep against the plain recurrence, in a sweep that goes
// on far past the sizes compared: within 1e-14 relative (the largest
// difference seen is 6.7e-16).
TEST(CostLaw, AgreesWithTheJointRecurrence) {
    constexpr int top = 120;
    const std::vector<long double> plain = jointRecurrenceCosts(top);
    const std::vector<double> fast = expectedCosts(3000);
    const std::vector<double> small = expectedCosts(top);
    double worst = 0;
    for (std::size_t n = 1; n <= top; ++n) {
        const double expected = static_cast<double>(plain[n]);
        worst = std::max({worst, std::fabs(fast[n] / expected - 1), std::fabs(small[n] / expected - 1)});
        ASSERT_NEAR(fast[n], expected, 1e-14 * expected) << n;
        ASSERT_NEAR(small[n], expected, 1e-14 * expected) << n;
    }
    std::cout << "largest relative difference from the joint recurrence: " << worst << '\n';
}

// E[C_n] by the joint recurrence (above) run in 128-bit floating point up to
// 1000, once; the sweep agrees to 1.3e-15 relative.
TEST(CostLaw, KnownValuesAndRange) {
    const std::vector<double> costs = expectedCosts(1000);
    EXPECT_NEAR(costs[10], 122.92711640211640212, 1e-14 * 122.93);
    EXPECT_NEAR(costs[100], 56424.693654782062757, 1e-14 * 56425);
    EXPECT_NEAR(costs[1000], 43714733.411559211880, 1e-14 * 4.3715e7);
    EXPECT_EQ(expectedCosts(0), std::vector<double>{0});
    EXPECT_THROW(expectedCosts(-1), Failure);
    EXPECT_THROW(expectedCosts(costLawLimit + 1), Failure);
}

}  // namespace

}  // namespace study
