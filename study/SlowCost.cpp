/*
 * Turns counts of height evaluations into time on the machine it runs on. A rate comes from timing
 * recomputingHeight on random trees, and the counts given by expectedCosts, divided by that rate,
 * give seconds. The prediction does this for a single size. The plan does it for the rows up to a
 * cost limit, extrapolating where its exact costs stop, and either rejects a run that would take
 * too long or returns the request that measureHeights takes.
 */
#include "study/SlowCost.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "study/CostLaw.h"
#include "study/Failure.h"
#include "study/Format.h"
#include "study/Study.h"
#include "tree/BST.h"

double evaluationsPerSecond(std::int64_t size) {
    using Clock = std::chrono::steady_clock;
    RandomEngine engine;
    std::vector<Date> keys;
    double evaluations = 0;
    double seconds = 0;
    // Only the timed part counts towards the 0.2 seconds, so the call lasts longer by the time
    // spent building trees. The test on evaluations keeps the rate above zero, as callers divide
    // by it.
    for (std::uint64_t tree = 0; seconds < 0.2 || evaluations == 0; ++tree) {
        // Run seed 1 and the tree's number fix the keys, so calls with the same size go through
        // the same sequence of trees and differ only in their timing.
        engine.seed(treeSeed(1, size, static_cast<std::int64_t>(tree)));
        drawKeys(Keys::Permutation, size, engine, keys);
        BST built;
        for (const Date& key : keys) {
            built.insert(key);
        }
        std::uint64_t made = 0;
        // The clock starts once the tree is built: drawing and inserting keys would otherwise
        // lower the rate.
        const auto start = Clock::now();
        built.recomputingHeight(made);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        evaluations += static_cast<double>(made);
    }
    return evaluations / seconds;
}

std::string roughDuration(double seconds) {
    if (seconds < 1) {
        return format("%.0f ms", seconds * 1e3);
    }
    if (seconds < 120) {
        return format("%.1f s", seconds);
    }
    if (seconds < 2 * 3600) {
        return format("%.1f min", seconds / 60);
    }
    if (seconds < 2 * 86400) {
        return format("%.1f h", seconds / 3600);
    }
    return format("%.3g days", seconds / 86400);
}

// `exact` must not be empty. With exact costs up to 2000, the exponent is the slope between n =
// 200 and n = 2000 on log-log axes, and n = 4000 gets exact[2000] times 2 to that exponent.
std::vector<double> expectedOrExtrapolatedCosts(const std::vector<double>& exact,
                                                const std::vector<std::int64_t>& sizes) {
    const auto last = static_cast<std::int64_t>(exact.size()) - 1;
    // At least 1, so that index 0 is not an end of the slope: the logarithms below need a positive
    // size. With last at 1 or less there is no slope to take and the exponent is set to 3.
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

std::string slowExperimentPrediction(std::int64_t n) {
    constexpr int trees = 200;
    // The costs are indexed by n from 0, so the last one belongs to n itself.
    const double perTree = expectedCosts(n).back();
    const double total = trees * perTree;
    // Timing stops at 1000 keys to keep the wait short; the rate found there is then applied to
    // the larger n.
    const std::int64_t timed = std::min<std::int64_t>(n, 1000);
    const double rate = evaluationsPerSecond(timed);
    return format("E with n = %lld in the slow program: %d trees, about %.4g evaluations of the height "
                  "(E[C_n] = %.6g a tree)\n",
                  static_cast<long long>(n), trees, total, perTree) +
           format("recomputingHeight makes %.3g evaluations a second here (timed on random trees of %lld "
                  "keys): about %s\n",
                  rate, static_cast<long long>(timed), roughDuration(total / rate).c_str());
}

std::optional<CostPlan> planCostMeasurement(const std::vector<std::int64_t>& sizes, std::int64_t trees,
                                            std::int64_t costMax, std::int64_t workers) {
    constexpr double maxSeconds = 3600;
    // The sizes ascend, so the rows measured are the first ones.
    const auto rows = static_cast<std::size_t>(std::upper_bound(sizes.begin(), sizes.end(), costMax) - sizes.begin());
    if (rows == 0) {
        return std::nullopt;
    }
    // `rows` counts the sizes not above costMax: sizes 10, 100, 1000 with costMax 100 give rows =
    // 2 and largest = 100.
    const std::int64_t largest = sizes[rows - 1];
    CostPlan plan;
    plan.exact = expectedCosts(std::min<std::int64_t>(largest, 2000));
    const std::vector<double> expected =
        expectedOrExtrapolatedCosts(plan.exact, std::vector<std::int64_t>(sizes.begin(), sizes.begin() + rows));
    double evaluations = 0;
    for (const double perTree : expected) {
        evaluations += perTree * static_cast<double>(trees);
    }
    const double rate = evaluationsPerSecond(std::min<std::int64_t>(largest, 1000));
    // Assumes that the work divides evenly among the workers and that each one keeps the
    // single-thread rate.
    const double seconds = evaluations / rate / static_cast<double>(workers);
    const std::string bound = "--cost-max " + std::to_string(costMax) + ": ";
    const std::string estimate = "would take about " + roughDuration(seconds) + " with " +
                                 plural(workers, "thread") + " here (E[C_n] about " +
                                 format("%.3g", expected.back()) + " evaluations a tree at n = " +
                                 std::to_string(largest) + ")";
    // Checked before the time, so a run that breaks both bounds is reported for the size; the
    // estimate is in either message.
    if (largest > costLawLimit) {
        fail(bound + "the exact cost is computed up to n = " + std::to_string(costLawLimit) +
             ", and measuring up to n = " + std::to_string(largest) + " " + estimate);
    }
    if (seconds > maxSeconds) {
        fail(bound + "measuring the slow height up to n = " + std::to_string(largest) + " " + estimate +
             "; at most an hour is taken on");
    }
    // The largest measured size selects the same rows as costMax would, since no size lies between
    // the two.
    plan.request.upTo = largest;
    plan.request.expected = expected;
    plan.request.expected.resize(sizes.size(), 0);  // the rows not measured weigh nothing more
    return plan;
}
