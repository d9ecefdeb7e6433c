/*
 * Estimates the work of the slow height from two separate figures: a rate timed on this machine
 * and an expected number of evaluations taken from expectedCosts. planCostMeasurement picks the
 * rows to measure, takes exact costs up to a cap, extrapolates for larger sizes and sums the work
 * over the trees. CostPlan::seconds then divides that sum by a rate and a number of threads.
 */
#include "study/sampling/SlowCost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "study/math/CostLaw.h"
#include "study/sampling/Keys.h"
#include "tree/BST.h"

namespace study {

double evaluationsPerSecond(std::int64_t size) {
    using Clock = std::chrono::steady_clock;
    RandomEngine engine;
    std::vector<Date> keys;
    double evaluations = 0;
    double seconds = 0;
    // Only recomputingHeight runs inside the clock, so drawing and building make the call last
    // longer than the 0.2 seconds counted. The size must be one whose trees need evaluations, as
    // the loop goes on until some are made.
    for (std::uint64_t tree = 0; seconds < 0.2 || evaluations == 0; ++tree) {
        engine.seed(treeSeed(1, size, static_cast<std::int64_t>(tree)));
        drawKeys(Keys::Permutation, size, engine, keys);
        BST built;
        buildTree(built, keys);
        std::uint64_t made = 0;
        const auto start = Clock::now();
        built.recomputingHeight(made);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        evaluations += static_cast<double>(made);
    }
    return evaluations / seconds;
}

std::int64_t timedSize(std::int64_t size) {
    return std::min<std::int64_t>(size, 1000);
}

std::vector<double> expectedOrExtrapolatedCosts(const std::vector<double>& exact,
                                                const std::vector<std::int64_t>& sizes) {
    const auto last = static_cast<std::int64_t>(exact.size()) - 1;
    const std::int64_t tenth = std::max<std::int64_t>(last / 10, 1);
    // The local exponent over the last decade: it grows slowly with n, so
    // the extrapolation errs low.
    const double exponent = last > tenth ? std::log(exact[static_cast<std::size_t>(last)] /
                                                    exact[static_cast<std::size_t>(tenth)]) /
                                               std::log(static_cast<double>(last) / static_cast<double>(tenth))
                                         : 3;
    std::vector<double> costs;
    for (const std::int64_t n : sizes) {
        costs.push_back(n <= last ? exact[static_cast<std::size_t>(n)]
                                  : exact[static_cast<std::size_t>(last)] *
                                        std::pow(static_cast<double>(n) / static_cast<double>(last), exponent));
    }
    return costs;
}

double CostPlan::seconds(double rate, std::int64_t workers) const {
    return evaluations / rate / static_cast<double>(workers);
}

std::optional<CostPlan> planCostMeasurement(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                            std::int64_t costMax) {
    // The sizes ascend, so the rows measured are the first ones.
    const auto rows = static_cast<std::size_t>(std::upper_bound(sizes.begin(), sizes.end(), costMax) - sizes.begin());
    // With sizes 100, 1000, 10000 and costMax 1000, upper_bound stops at 10000, so rows is 2 and
    // upTo becomes 1000.
    if (rows == 0) {
        return std::nullopt;
    }
    CostPlan plan;
    plan.rows = rows;
    plan.upTo = sizes[rows - 1];
    plan.exact = expectedCosts(std::min<std::int64_t>(plan.upTo, 2000));
    plan.expected =
        expectedOrExtrapolatedCosts(plan.exact, std::vector<std::int64_t>(sizes.begin(), sizes.begin() + rows));
    for (const double perTree : plan.expected) {
        plan.evaluations += perTree * static_cast<double>(trees);
    }
    plan.expected.resize(sizes.size(), 0);  // the rows not measured weigh nothing more
    return plan;
}

SlowExperiment slowExperiment(std::int64_t n) {
    SlowExperiment experiment;
    experiment.size = n;
    // The costs are indexed by n from 0, so the last one is E[C_n].
    experiment.perTree = expectedCosts(n).back();
    experiment.evaluations = experiment.trees * experiment.perTree;
    return experiment;
}

}  // namespace study
